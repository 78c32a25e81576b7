// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows speaks UTF-16 (the W functions); the editor's strings are UTF-8.
// Built on Windows only.

#include <optional>
#include <string>
#include <string_view>

// Throws EConvertText on bytes that are not UTF-8, so that no name is
// silently changed on its way to the system.
std::wstring WideFromUtf8(std::string_view text);
// A name the system can take; nothing for one that is not UTF-8.
std::optional<std::wstring> SystemName(const std::string &path);

// Unpaired surrogates, which Windows file names may hold, become U+FFFD.
std::string Utf8FromWide(std::wstring_view text);

class EConvertText : public std::exception {
public:
    const char *what() const noexcept override { return "the name is not valid UTF-8"; }
};
