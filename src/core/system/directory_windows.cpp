// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listings on Windows: FindFirstFileExW, whose entries come with
// their attributes. Names are UTF-8 inside, UTF-16 at the system.
#include "system/directory.h"

#include "system/widetext.h"

#include <windows.h>

namespace os {

const char Separator = '\\';

namespace {

// Symbolic links and junctions lead elsewhere, and are not followed; other
// reparse points (a cloud service's files kept on demand) are what they seem.
bool LeadsElsewhere(const WIN32_FIND_DATAW &data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

} // namespace

bool ListFolder(const std::string &path, const std::function<void(std::string_view name, TEntryKind kind)> &found)
{
    const std::optional<std::wstring> folder = SystemName(path);
    if (!folder)
        return false;
    std::wstring pattern = *folder;
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data{};
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        TEntryKind kind = TEntryKind::File;
        if (LeadsElsewhere(data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE))
            kind = TEntryKind::Other;
        else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            kind = TEntryKind::Folder;
        found(Utf8FromWide(name), kind);
    } while (FindNextFileW(search, &data));
    FindClose(search);
    return true;
}

} // namespace os
