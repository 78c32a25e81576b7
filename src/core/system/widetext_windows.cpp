// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/widetext.h"

#include <windows.h>

std::wstring WideFromUtf8(std::string_view text)
{
    // MultiByteToWideChar fails on a length of 0, so without this an empty text would throw.
    if (text.empty())
        return {};
    // The first call only measures; the flag makes it return 0 on malformed bytes. With the length
    // passed in, no terminating null is counted.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        throw EConvertText();
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return {};
    // A failed measurement leaves an empty string; nothing is thrown.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(std::size_t(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

// An empty path gives an empty name, not nullopt.
std::optional<std::wstring> SystemName(const std::string &path)
{
    try {
        return WideFromUtf8(path);
    } catch (const EConvertText &) {
        return std::nullopt;
    }
}
