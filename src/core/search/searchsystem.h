// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The savegame search's requests to the system, one source file per
// platform (searchsystem_posix.cpp, searchsystem_windows.cpp): folder
// listings, file times, the launchers' configuration files, and the facts
// from which the usual places follow. Names are the system's: bytes on
// Linux, UTF-8 on Windows.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace searchsystem {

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

// The time a file was last written, in nanoseconds since 1970-01-01 UTC.
std::optional<std::int64_t> LastWriteTime(const std::string &path);

// That time as the player's clock shows it: "2024-05-01 14:03".
std::string LocalTimeText(std::int64_t nanoseconds);

// The name with every link and "." or ".." resolved (Linux), or made
// absolute and plain (Windows); nothing when the name leads nowhere.
std::optional<std::string> ResolvedFolder(const std::string &path);

// A launcher's configuration file, whole; nothing when it cannot be read or
// is larger than anyone's configuration.
std::optional<std::string> ReadConfigFile(const std::string &path);

// Where the usual places lie on a Linux system: the environment's answers.
struct TLinuxFacts {
    std::string home;
    std::string winePrefix; // $WINEPREFIX, "" when unset
    std::string dataHome;   // $XDG_DATA_HOME, or ~/.local/share
    std::string configHome; // $XDG_CONFIG_HOME, or ~/.config
};

// On Windows: the system's answers.
struct TWindowsFacts {
    std::vector<std::string> fixedDrives;  // "C:\", one per fixed drive
    std::vector<std::string> programFiles; // the system's Program Files folders
    std::string localAppData;              // %LOCALAPPDATA%
    std::vector<std::string> steamPaths;   // where the registry says Steam is
};

// This system's usual places, as the platform finds them; the shared
// tables (savegamesearch.h) turn either into folders to search.
struct TSystemFacts {
    std::optional<TLinuxFacts> linuxFacts;
    std::optional<TWindowsFacts> windowsFacts;
};
TSystemFacts Facts();

} // namespace searchsystem
