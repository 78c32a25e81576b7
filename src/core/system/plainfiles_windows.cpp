// SPDX-License-Identifier: GPL-3.0-or-later
// Files read from their start and files written whole on Windows: handles,
// GetLastError() codes, and names that are UTF-8 inside the program and
// UTF-16 at the system.
#include "system/plainfiles.h"

#include "system/consoletext.h"
#include "system/systemerror.h"
#include "system/widetext.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <windows.h>

namespace os {

namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t Number(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// A name the system can take. Names come from the wide command line, so
// they always convert; a name that does not is one Windows could not hold.
bool WideName(const std::string &path, std::wstring &name)
{
    try {
        name = WideFromUtf8(path);
        return true;
    } catch (const EConvertText &) {
        return false;
    }
}

// The folder part of a name, with its separator ("" for a bare name);
// "C:name" is in the current folder of drive C.
std::string DirectoryOf(const std::string &path)
{
    const std::size_t end = path.find_last_of("/\\:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// A request moves at most what a DWORD counts.
DWORD RequestLength(std::size_t count) { return DWORD(std::min<std::size_t>(count, 1u << 30)); }

} // namespace

TInputFile::~TInputFile()
{
    if (owned_)
        CloseHandle(AsHandle(handle_));
}

int TInputFile::Open(const std::string &path)
{
    std::wstring name;
    if (!WideName(path, name))
        return ERROR_INVALID_NAME;
    // Others may read the edits along with us, but not change them.
    const HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    handle_ = Number(handle);
    owned_ = true;
    return 0;
}

void TInputFile::OpenStandardInput() { handle_ = Number(GetStdHandle(STD_INPUT_HANDLE)); }

std::int64_t TInputFile::Read(char *buffer, std::size_t count)
{
    DWORD got = 0;
    if (ReadFile(AsHandle(handle_), buffer, RequestLength(count), &got, nullptr))
        return got;
    const DWORD error = GetLastError();
    // A pipe whose writer has finished is at its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        return 0;
    return -std::int64_t(error);
}

TOutputFile::~TOutputFile() { Close(); }

int TOutputFile::CreateNew(const std::string &path)
{
    std::wstring name;
    if (!WideName(path, name))
        return ERROR_INVALID_NAME;
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    handle_ = Number(handle);
    return 0;
}

namespace {

// ".mm9party-" and then the hex process number, '-' and a count, as
// CreateTemporaryBeside names them.
bool TemporaryName(const std::wstring &name)
{
    const std::wstring prefix = L".mm9party-";
    if (name.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::size_t dash = name.find(L'-', prefix.size());
    if (dash == std::wstring::npos || dash == prefix.size() || dash + 1 == name.size())
        return false;
    const auto hex = [](wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'); };
    const auto digit = [](wchar_t c) { return c >= L'0' && c <= L'9'; };
    return std::all_of(name.begin() + std::ptrdiff_t(prefix.size()), name.begin() + std::ptrdiff_t(dash), hex) &&
           std::all_of(name.begin() + std::ptrdiff_t(dash) + 1, name.end(), digit);
}

// Windows has no unnamed files, so a sample killed while it wrote leaves
// its temporary behind. The next one into the folder removes those: a
// temporary a minute old belongs to no sample still running (one writes
// for milliseconds).
void RemoveStaleTemporaries(const std::string &directory)
{
    std::wstring folder;
    if (!WideName(directory, folder))
        return;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((folder + L".mm9party-*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FILETIME nowTime{};
    GetSystemTimeAsFileTime(&nowTime);
    const auto ticks = [](const FILETIME &time) {
        return (std::uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    const std::uint64_t minute = 60ull * 10'000'000ull; // in 100 ns ticks
    do {
        const bool file = !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        if (file && TemporaryName(found.cFileName) && ticks(nowTime) > ticks(found.ftLastWriteTime) + minute)
            DeleteFileW((folder + found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

int TOutputFile::CreateTemporaryBeside(const std::string &path, std::string &temporary)
{
    // A name nobody else picks: this process's number and a count, tried
    // until one is free (CREATE_NEW never opens a file that exists).
    const std::string directory = DirectoryOf(path);
    RemoveStaleTemporaries(directory);
    const unsigned long process = GetCurrentProcessId();
    DWORD error = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0; attempt < 100 && (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS);
         ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%lx-%u", process, attempt);
        temporary = directory + ".mm9party-" + suffix;
        std::wstring name;
        if (!WideName(temporary, name))
            return ERROR_INVALID_NAME;
        const HANDLE handle = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            handle_ = Number(handle);
            return 0;
        }
        error = GetLastError();
    }
    return int(error);
}

// Windows has no unnamed files: the temporary was named when it was made.
int TOutputFile::NameTemporaryBeside(const std::string &, std::string &) { return 0; }

int TOutputFile::WriteAll(const std::vector<std::uint8_t> &bytes)
{
    return WriteBytes(handle_, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

int TOutputFile::FlushToDevice() { return FlushFileBuffers(AsHandle(handle_)) ? 0 : int(GetLastError()); }

int TOutputFile::Close()
{
    if (handle_ == -1)
        return 0;
    const HANDLE handle = AsHandle(handle_);
    handle_ = -1;
    return CloseHandle(handle) ? 0 : int(GetLastError());
}

bool FileExists(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

void RemoveFile(const std::string &path)
{
    std::wstring name;
    if (WideName(path, name))
        DeleteFileW(name.c_str());
}

int Inspect(const std::string &path, TExistingFile &existing)
{
    using TKind = TExistingFile::TKind;
    std::wstring name;
    if (!WideName(path, name))
        return ERROR_INVALID_NAME;
    // The attributes of the name itself: a link is not followed.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        existing.kind = TKind::None;
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : int(error);
    }
    const DWORD attributes = data.dwFileAttributes;
    existing.kind = TKind::RegularFile;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Only the reparse points that lead elsewhere are links: a file
        // that a cloud service keeps on demand is a reparse point too.
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW(name.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE)
            return int(GetLastError());
        FindClose(search);
        if (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT)
            existing.kind = TKind::SymbolicLink;
    }
    if (existing.kind == TKind::RegularFile && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        existing.kind = TKind::Other;
    // The attribute, even though an administrator could write past it: a
    // file marked read-only is one somebody meant to keep.
    existing.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) ? "is marked read-only" : "";
    return 0;
}

// ReplaceFileW gives the new file the old one's attributes and security;
// where only MoveFileExW can do it, the new file has those of its folder,
// as any file newly saved there would.
void KeepOwnerAndMode(TOutputFile &, const TExistingFile &, const std::string &) {}

int ReplaceWith(const std::string &temporary, const std::string &path)
{
    std::wstring from;
    std::wstring to;
    if (!WideName(temporary, from) || !WideName(path, to))
        return ERROR_INVALID_NAME;
    if (ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        return 0;
    const DWORD error = GetLastError();
    // A file another program holds cannot be replaced by any means, and the
    // system's answer for it varies (Wine says "the directory name is
    // invalid"): whether it is held, an open that shares everything tells.
    const HANDLE probe = CreateFileW(to.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE && IsSystemError(int(GetLastError()), TSystemErrorKind::HeldElsewhere))
        return ERROR_SHARING_VIOLATION;
    if (probe != INVALID_HANDLE_VALUE)
        CloseHandle(probe);
    // The old file may not go: a move would be refused too.
    if (error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_ACCESS_DENIED)
        return int(error);
    // Some file systems (FAT, some network shares) have no ReplaceFileW;
    // the move also completes a replace that stopped after the old file
    // went (ERROR_UNABLE_TO_MOVE_REPLACEMENT).
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return int(GetLastError());
}

} // namespace os
