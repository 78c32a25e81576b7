// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Folder listings, one source file per platform (directory_posix.cpp,
// directory_windows.cpp). Names are the system's: bytes on Linux, UTF-8 on
// Windows.

#include <functional>
#include <string>
#include <string_view>

namespace os {

// What separates the parts of a name here: '/' or '\\'.
extern const char Separator;

enum class TEntryKind {
    Folder,
    File,  // a regular file
    Other, // a link (never followed), a device, a pipe ...
};

// Calls found for every entry of a folder but "." and "..", without
// following links. False when the folder cannot be listed.
bool ListFolder(const std::string &path, const std::function<void(std::string_view name, TEntryKind kind)> &found);

} // namespace os
