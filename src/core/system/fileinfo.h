// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the system knows of a name: its kind, the time it was last written,
// its resolved form. One source file per platform (fileinfo_posix.cpp,
// fileinfo_windows.cpp). Names are the system's: bytes on Linux, UTF-8 on
// Windows.

#include <cstdint>
#include <optional>
#include <string>

namespace os {

enum class TFileKind {
    None, // nothing there, or nothing the system will tell of
    Folder,
    File, // a regular file
    Other,
};

// What the name leads to, links followed.
TFileKind KindOf(const std::string &path);

// The time a file was last written, in nanoseconds since 1970-01-01 UTC.
std::optional<std::int64_t> LastWriteTime(const std::string &path);

// That time as the player's clock shows it: "2024-05-01 14:03".
std::string LocalTimeText(std::int64_t nanoseconds);

// The name with every link and "." or ".." resolved (Linux), or made
// absolute and plain (Windows); nothing when the name leads nowhere.
std::optional<std::string> ResolvedPath(const std::string &path);
// The same for a folder; nothing for a name that is not one.
std::optional<std::string> ResolvedFolder(const std::string &path);

} // namespace os
