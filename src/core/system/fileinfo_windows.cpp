// SPDX-License-Identifier: GPL-3.0-or-later
// What the system knows of a name on Windows: its attributes, and the final
// name of a handle opened on it. Names are UTF-8 inside, UTF-16 at the
// system.
#include "system/fileinfo.h"

#include "system/widetext.h"

#include <cstdio>
#include <iterator>

#include <windows.h>

namespace os {

namespace {

std::int64_t Ticks(const FILETIME &time) { return std::int64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

// FILETIME counts 100 ns from 1601-01-01.
constexpr std::int64_t TicksFrom1601To1970 = 116444736000000000;

// The name resolved, for any name or (folderOnly) only for a folder's.
std::optional<std::string> Resolved(const std::string &path, bool folderOnly)
{
    const std::optional<std::wstring> name = SystemName(path);
    if (!name)
        return std::nullopt;
    // Opening the name itself (backup semantics, which folders need) gives
    // its final name: links resolved, the letter case the disk has.
    const HANDLE file = CreateFileW(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool isFolder =
        GetFileInformationByHandle(file, &information) && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    wchar_t finalName[32768];
    const DWORD length = GetFinalPathNameByHandleW(file, finalName, DWORD(std::size(finalName)), VOLUME_NAME_DOS);
    CloseHandle(file);
    if (folderOnly && !isFolder)
        return std::nullopt;
    std::wstring resolved;
    if (length > 0 && length < std::size(finalName)) {
        resolved.assign(finalName, length);
        // "\\?\C:\..." and "\\?\UNC\server\..." as a player writes them.
        if (resolved.rfind(L"\\\\?\\UNC\\", 0) == 0)
            resolved = L"\\\\" + resolved.substr(8);
        else if (resolved.rfind(L"\\\\?\\", 0) == 0)
            resolved = resolved.substr(4);
    } else {
        wchar_t full[32768];
        const DWORD fullLength = GetFullPathNameW(name->c_str(), DWORD(std::size(full)), full, nullptr);
        if (fullLength == 0 || fullLength >= std::size(full))
            return std::nullopt;
        resolved.assign(full, fullLength);
    }
    if (resolved.size() > 3 && resolved.back() == L'\\')
        resolved.pop_back();
    return Utf8FromWide(resolved);
}

} // namespace

TFileKind KindOf(const std::string &path)
{
    const std::optional<std::wstring> name = SystemName(path);
    const DWORD attributes = name ? GetFileAttributesW(name->c_str()) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return TFileKind::None;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? TFileKind::Folder
           : (attributes & FILE_ATTRIBUTE_DEVICE)  ? TFileKind::Other
                                                   : TFileKind::File;
}

std::optional<std::int64_t> LastWriteTime(const std::string &path)
{
    const std::optional<std::wstring> name = SystemName(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!name || !GetFileAttributesExW(name->c_str(), GetFileExInfoStandard, &data))
        return std::nullopt;
    return (Ticks(data.ftLastWriteTime) - TicksFrom1601To1970) * 100;
}

std::string LocalTimeText(std::int64_t nanoseconds)
{
    const std::int64_t ticks = nanoseconds / 100 + TicksFrom1601To1970;
    FILETIME time{DWORD(ticks & 0xFFFFFFFF), DWORD(ticks >> 32)};
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    if (!FileTimeToSystemTime(&time, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        return "";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", unsigned(local.wYear), unsigned(local.wMonth),
                  unsigned(local.wDay), unsigned(local.wHour), unsigned(local.wMinute));
    return text;
}

std::optional<std::string> ResolvedPath(const std::string &path) { return Resolved(path, false); }

std::optional<std::string> ResolvedFolder(const std::string &path) { return Resolved(path, true); }

} // namespace os
