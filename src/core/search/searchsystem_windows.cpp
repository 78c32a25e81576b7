// SPDX-License-Identifier: GPL-3.0-or-later
// The savegame search's system requests on Windows: FindFirstFileExW
// listings (the entry's attributes come with it), the registry's Steam, the
// fixed drives and the environment's folders. Names are UTF-8 inside, UTF-16
// at the system.
#include "search/searchsystem.h"

#include "system/widetext.h"

#include <cstdio>
#include <iterator>

#include <windows.h>

namespace searchsystem {

const char Separator = '\\';

namespace {

// A name the system can take; nothing for one that is not UTF-8.
std::optional<std::wstring> Wide(const std::string &path)
{
    try {
        return WideFromUtf8(path);
    } catch (const EConvertText &) {
        return std::nullopt;
    }
}

// Symbolic links and junctions lead elsewhere, and are not followed; other
// reparse points (a cloud service's files kept on demand) are what they seem.
bool LeadsElsewhere(const WIN32_FIND_DATAW &data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK || data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

std::int64_t Ticks(const FILETIME &time) { return std::int64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime; }

// FILETIME counts 100 ns from 1601-01-01.
constexpr std::int64_t TicksFrom1601To1970 = 116444736000000000;

std::string Environment(const wchar_t *name)
{
    wchar_t value[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(name, value, DWORD(std::size(value)));
    if (length == 0 || length >= std::size(value))
        return "";
    return Utf8FromWide(std::wstring_view(value, length));
}

std::string RegistryText(HKEY root, const wchar_t *key, const wchar_t *value)
{
    wchar_t text[MAX_PATH * 2];
    DWORD size = sizeof text;
    if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return "";
    std::string path = Utf8FromWide(text);
    // Steam writes its own path with slashes.
    for (char &c : path)
        if (c == '/')
            c = '\\';
    return path;
}

// Settings that may hold a whole library's list, but not more.
constexpr LONGLONG MaxConfigSize = 16 << 20;

} // namespace

bool ListFolder(const std::string &path, const std::function<void(std::string_view name, TEntryKind kind)> &found)
{
    const std::optional<std::wstring> folder = Wide(path);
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

std::optional<std::int64_t> LastWriteTime(const std::string &path)
{
    const std::optional<std::wstring> name = Wide(path);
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

std::optional<std::string> ResolvedFolder(const std::string &path)
{
    const std::optional<std::wstring> name = Wide(path);
    if (!name)
        return std::nullopt;
    // Opening the folder itself (backup semantics) gives its final name:
    // links resolved, the letter case the disk has.
    const HANDLE folder = CreateFileW(name->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool isFolder =
        GetFileInformationByHandle(folder, &information) && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    wchar_t finalName[32768];
    const DWORD length = GetFinalPathNameByHandleW(folder, finalName, DWORD(std::size(finalName)), VOLUME_NAME_DOS);
    CloseHandle(folder);
    if (!isFolder)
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

std::optional<std::string> ReadConfigFile(const std::string &path)
{
    const std::optional<std::wstring> name = Wide(path);
    if (!name)
        return std::nullopt;
    // The launcher may be writing it: share everything, take what is there.
    const HANDLE file = CreateFileW(name->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::optional<std::string> text;
    LARGE_INTEGER size{};
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart <= MaxConfigSize) {
        std::string bytes(std::size_t(size.QuadPart), '\0');
        std::size_t done = 0;
        DWORD got = 0;
        while (done < bytes.size() && ReadFile(file, bytes.data() + done, DWORD(bytes.size() - done), &got, nullptr) &&
               got > 0)
            done += got;
        bytes.resize(done);
        text = std::move(bytes);
    }
    CloseHandle(file);
    return text;
}

TSystemFacts Facts()
{
    TWindowsFacts facts;
    const DWORD drives = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        if (!(drives & (1u << letter)))
            continue;
        const wchar_t root[] = {wchar_t(L'A' + letter), L':', L'\\', L'\0'};
        if (GetDriveTypeW(root) == DRIVE_FIXED)
            facts.fixedDrives.push_back(Utf8FromWide(root));
    }
    for (const wchar_t *name : {L"ProgramFiles", L"ProgramFiles(x86)", L"ProgramW6432"})
        if (std::string folder = Environment(name); !folder.empty())
            facts.programFiles.push_back(folder);
    facts.localAppData = Environment(L"LOCALAPPDATA");
    // Steam's client writes where it is for the user; its installer for the machine.
    for (const std::string &steam :
         {RegistryText(HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath"),
          RegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Valve\\Steam", L"InstallPath"),
          RegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Valve\\Steam", L"InstallPath")})
        if (!steam.empty())
            facts.steamPaths.push_back(steam);
    TSystemFacts system;
    system.windowsFacts = facts;
    return system;
}

} // namespace searchsystem
