// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the game launchers' configuration files say about where games and
// prefixes lie. Only the few values the savegame search needs are taken;
// everything else in the files is passed over, so a launcher's new keys
// break nothing.

#include <string>
#include <string_view>
#include <vector>

namespace launcherconfig {

// Steam's libraryfolders.vdf: the "path" of every library, SD cards and
// second disks included.
std::vector<std::string> SteamLibraryPaths(std::string_view vdf);

// A Lutris game's YAML: the value of its "prefix:" lines.
std::vector<std::string> LutrisPrefixes(std::string_view yaml);

// Heroic's JSON files (config.json, GamesConfig/*.json, installed.json ...):
// every Wine prefix and installation folder they name.
std::vector<std::string> HeroicPaths(std::string_view json);

} // namespace launcherconfig
