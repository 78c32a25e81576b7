// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/virtualstore.h"

#include "system/widetext.h"

#include <windows.h>

#include <array>
#include <cwctype>

namespace {

// Returns an empty string for an unset variable, since the call then reports length 0.
std::wstring Environment(const wchar_t *name)
{
    std::wstring value(MAX_PATH, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    // On success the length leaves out the terminating null and is below the buffer size; for a
    // buffer too small it is the size needed, null included, so the second call fits.
    if (length >= value.size()) {
        value.resize(length);
        length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
    }
    // Cuts the unused tail; a value that grew between the two calls gives an empty string.
    value.resize(length < value.size() ? length : 0);
    return value;
}

std::wstring FullPath(const std::wstring &name)
{
    // Asked with no buffer, the call counts the terminating null; the second call does not, so the
    // resize drops it.
    const DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return {};
    std::wstring full(length, L'\0');
    full.resize(GetFullPathNameW(name.c_str(), length, full.data(), nullptr));
    return full;
}

// Folder names compare in any letter case on Windows.
bool InFolder(const std::wstring &path, std::wstring folder)
{
    if (folder.empty())
        return false;
    // The closing backslash keeps "C:\Program Files" from matching "C:\Program Files (x86)\Game".
    if (folder.back() != L'\\')
        folder += L'\\';
    // The folder itself is not inside it, and the loop below may index path up to the folder's
    // length.
    if (path.size() <= folder.size())
        return false;
    for (std::size_t i = 0; i < folder.size(); ++i)
        if (std::towlower(path[i]) != std::towlower(folder[i]))
            return false;
    return true;
}

bool IsFile(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

std::string VirtualStoreCopy(const std::string &fileName)
{
    try {
        const std::wstring path = FullPath(WideFromUtf8(fileName));
        const std::wstring localData = Environment(L"LOCALAPPDATA");
        // "C:\Program Files (x86)\Game\Saves\a.hdr" is redirected to
        // "%LOCALAPPDATA%\VirtualStore\Program Files (x86)\Game\Saves\a.hdr".
        const std::array<std::wstring, 2> redirected = {Environment(L"ProgramFiles"),
                                                        Environment(L"ProgramFiles(x86)")};
        for (const std::wstring &folder : redirected) {
            // Only a path with a drive letter will do, because the next step cuts off its first
            // two characters.
            if (localData.empty() || !InFolder(path, folder) || path.size() < 3 || path[1] != L':')
                continue;
            const std::wstring copy = localData + L"\\VirtualStore" + path.substr(2);
            if (IsFile(copy))
                return Utf8FromWide(copy);
        }
    } catch (const EConvertText &) {
    }
    return {};
}
