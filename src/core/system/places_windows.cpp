// SPDX-License-Identifier: GPL-3.0-or-later
// Where a player's files lie on Windows: the fixed drives, the
// environment's folders and where the registry says Steam is. Names are
// UTF-8 inside, UTF-16 at the system.
#include "system/places.h"

#include "system/widetext.h"

#include <iterator>

#include <windows.h>

namespace os {

namespace {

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

} // namespace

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

} // namespace os
