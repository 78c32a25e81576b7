// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the system says about where a player's files lie, one source file
// per platform (places_posix.cpp, places_windows.cpp): on Linux the
// environment's answers about the home, on Windows the drives, the
// environment's folders and the registry's Steam. The savegame search's
// tables (search/savegamesearch.h) turn them into folders to search. Names
// are the system's: bytes on Linux, UTF-8 on Windows.

#include <optional>
#include <string>
#include <vector>

namespace os {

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

// This system's facts, as the platform finds them.
struct TSystemFacts {
    std::optional<TLinuxFacts> linuxFacts;
    std::optional<TWindowsFacts> windowsFacts;
};
TSystemFacts Facts();

} // namespace os
