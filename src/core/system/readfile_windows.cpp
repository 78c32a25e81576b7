// SPDX-License-Identifier: GPL-3.0-or-later
// Shared reads on Windows: CreateFileW sharing everything, ReadFile at an
// OVERLAPPED offset.
#include "system/readfile.h"

#include "system/widetext.h"

#include <algorithm>

#include <windows.h>

namespace os {

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

TSharedReadFile::TSharedReadFile(const std::string &path)
{
    const std::optional<std::wstring> name = SystemName(path);
    if (!name)
        return;
    // The other program may be writing it: share everything, take what is
    // there.
    const HANDLE file = CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size)) {
        CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    size_ = std::int64_t(size.QuadPart);
}

TSharedReadFile::~TSharedReadFile()
{
    if (IsOpen())
        CloseHandle(AsHandle(handle_));
}

std::size_t TSharedReadFile::ReadUpTo(char *to, std::size_t count, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = std::uint64_t(offset) + done;
        OVERLAPPED position{};
        position.Offset = DWORD(at & 0xFFFFFFFFu);
        position.OffsetHigh = DWORD(at >> 32);
        DWORD got = 0;
        // One request moves at most what a DWORD counts.
        const DWORD length = DWORD(std::min<std::size_t>(count - done, 1u << 30));
        if (!ReadFile(AsHandle(handle_), to + done, length, &got, &position) || got == 0)
            break;
        done += got;
    }
    return done;
}

} // namespace os
