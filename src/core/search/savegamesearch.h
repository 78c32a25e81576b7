// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Every Might and Magic 9 savegame on the machine: the places where Wine,
// Proton, the launchers and Windows keep games, searched within bounds, and
// each *.hdr file found there read with the editor's own read walk.

#include "format/codepage.h"
#include "format/party.h"
#include "system/places.h"

#include <cstdint>
#include <string>
#include <vector>

namespace savegamesearch {

// How far below a place's folder the search goes: deep enough for
// drive_c\Program Files (x86)\GOG Galaxy\Games\Might and Magic 9\Saves
// inside a launcher's folder of prefixes.
constexpr int MaxDepth = 10;
// Below a Windows drive's root, where a whole disk of the player's own files
// may lie, only as deep as a store's folder of games goes:
// D:\Games\GOG\Might and Magic 9\Saves.
constexpr int DriveRootDepth = 5;

// A folder to search.
struct TPlace {
    std::string path;
    // The root of a Windows drive: its system folders are passed over
    // (every drive_c of a prefix is treated so, wherever it lies).
    bool driveRoot = false;
    // A Program Files folder whose writes Windows redirects: the name under
    // which %LOCALAPPDATA%\VirtualStore mirrors it ("Program Files (x86)").
    std::string virtualStoreName;
    // %LOCALAPPDATA%\VirtualStore itself.
    bool virtualStore = false;
    // Named on the command line: one that cannot be searched is reported.
    bool given = false;
    // How many folders deep the search goes below path.
    int depth = MaxDepth;
};

struct TSavegame {
    std::string path;
    std::int64_t written = 0; // nanoseconds since 1970-01-01 UTC
    TCharacterTable party;
    // The page its names are shown in: a search may meet prefixes of
    // several languages.
    codepage::TChoice codePage;
    // On a file under Program Files that Windows redirects: the VirtualStore
    // copy that the game loads instead. "" when the file is the game's.
    std::string shadowedBy;
    // On that VirtualStore copy: the file under Program Files it stands for.
    std::string shadows;
    // Why the party is not shown, where another program kept it from being
    // read (it held the file longer than a reader waits, or kept writing
    // it); "" when the party was read. Such a save is still listed, and can
    // be the newest: it is the one the player played last.
    std::string note;
};

// A place whose search stopped short: folders lay below its depth.
struct TStoppedShort {
    std::string place; // resolved, as in TSearchResult::searched
    int depth = 0;     // the depth it stopped at
};

struct TSearchResult {
    std::vector<TSavegame> savegames;  // newest first
    std::vector<std::string> searched; // the places that exist, resolved
    std::vector<std::string> missing;  // given places that cannot be searched
    std::vector<TStoppedShort> stoppedShort;
};

// The usual places of a Linux system and of a Windows system.
std::vector<TPlace> LinuxPlaces(const os::TLinuxFacts &facts);
std::vector<TPlace> WindowsPlaces(const os::TWindowsFacts &facts);
// This system's.
std::vector<TPlace> UsualPlaces();
// Folders named by the player.
std::vector<TPlace> GivenPlaces(const std::vector<std::string> &folders);

TSearchResult Search(const std::vector<TPlace> &places);

// The newest savegame the game loads (never a shadowed file), or nullptr.
const TSavegame *Newest(const TSearchResult &result);

// A party read by the walk that is one the game wrote: four names of 1 to
// 64 bytes from 0x20 up (0x7F aside: printable in every code page), each
// ending in a zero byte. The walk has already checked the layout counters
// against the file.
bool LooksLikeParty(const TCharacterTable &party);

// "Aria (Crusader, level 12)", the name in that code page; a class the
// editor does not name shows as its number.
std::string CharacterSummary(const TCharacter &character, int page);

} // namespace savegamesearch
