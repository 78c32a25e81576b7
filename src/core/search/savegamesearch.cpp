// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/savegamesearch.h"

#include "format/codepage.h"
#include "format/savegame.h"
#include "search/launcherconfig.h"
#include "system/directory.h"
#include "system/fileinfo.h"
#include "system/filestream.h"
#include "system/readfile.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <unordered_set>

namespace savegamesearch {

namespace {

using os::Separator;
using os::TEntryKind;

std::string Join(const std::string &folder, std::string_view name)
{
    std::string path = folder;
    if (path.empty() || path.back() != Separator)
        path += Separator;
    path += name;
    return path;
}

// ASCII only: the names compared here (drive_c, windows, Program Files,
// .hdr) are ASCII, and Windows folds their case so.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower;
}

bool IsCandidate(std::string_view name)
{
    constexpr std::string_view Extension = ".hdr";
    return name.size() > Extension.size() && Lower(name.substr(name.size() - Extension.size())) == Extension;
}

// The subfolders of a folder, by full name.
std::vector<std::string> Subfolders(const std::string &folder)
{
    std::vector<std::string> found;
    os::ListFolder(folder, [&](std::string_view name, TEntryKind kind) {
        if (kind == TEntryKind::Folder)
            found.push_back(Join(folder, name));
    });
    return found;
}

// The files of a folder whose names end in the extension, by full name.
std::vector<std::string> FilesEndingIn(const std::string &folder, std::string_view extension)
{
    std::vector<std::string> found;
    os::ListFolder(folder, [&](std::string_view name, TEntryKind kind) {
        if (kind == TEntryKind::File && name.size() > extension.size() &&
            name.substr(name.size() - extension.size()) == extension)
            found.push_back(Join(folder, name));
    });
    return found;
}

// The last part of a name: "Program Files (x86)".
std::string FolderName(std::string path)
{
    while (!path.empty() && path.back() == Separator)
        path.pop_back();
    const std::size_t last = path.find_last_of(Separator);
    return last == std::string::npos ? path : path.substr(last + 1);
}

TPlace PlaceAt(const std::string &path)
{
    TPlace place;
    place.path = path;
    return place;
}

// Settings that may hold a whole library's list, but not more.
constexpr std::int64_t MaxConfigSize = 16 << 20;

std::string Configuration(const std::string &path) { return os::ReadWholeFile(path, MaxConfigSize).value_or(""); }

// "~/Games" as the launchers write it.
std::string WithHome(const std::string &path, const std::string &home)
{
    if (path == "~")
        return home;
    if (path.size() > 1 && path[0] == '~' && path[1] == '/')
        return home + path.substr(1);
    return path;
}

class TPlaceList {
public:
    void Add(const std::string &path) { places_.push_back(PlaceAt(path)); }
    void Add(const TPlace &place) { places_.push_back(place); }
    void AddEach(const std::vector<std::string> &paths)
    {
        for (const std::string &path : paths)
            Add(path);
    }
    std::vector<TPlace> Take() { return std::move(places_); }

private:
    std::vector<TPlace> places_;
};

// Every Steam library that the installations at these roots know: the
// roots themselves and what their libraryfolders.vdf lists (a second disk,
// an SD card).
std::vector<std::string> SteamLibraries(const std::vector<std::string> &roots)
{
    std::vector<std::string> libraries;
    std::set<std::string> seen; // ~/.steam/steam is a link to one of the others
    for (const std::string &root : roots) {
        const std::optional<std::string> resolved = os::ResolvedFolder(root);
        if (!resolved || !seen.insert(*resolved).second)
            continue;
        libraries.push_back(root);
        for (const char *list : {"steamapps", "config"}) {
            const std::string vdf = Configuration(Join(Join(root, list), "libraryfolders.vdf"));
            for (const std::string &path : launcherconfig::SteamLibraryPaths(vdf))
                libraries.push_back(path);
        }
    }
    return libraries;
}

} // namespace

std::vector<TPlace> LinuxPlaces(const os::TLinuxFacts &facts)
{
    const std::string &home = facts.home;
    const auto at = [&](std::string_view relative) { return Join(home, relative); };
    const std::string flatpaks = at(".var/app");
    TPlaceList places;

    // Plain Wine: the prefix the environment names, the default one, and
    // winetricks' folder of prefixes.
    if (!facts.winePrefix.empty())
        places.Add(facts.winePrefix);
    places.Add(at(".wine"));
    places.AddEach(Subfolders(Join(facts.dataHome, "wineprefixes")));

    // Steam, native (~/.steam/steam and ~/.steam/root are links to the
    // installation, Debian's package keeps its own), Flatpak and Snap. In
    // every library: the games' folders, and Proton's prefix for each game.
    const std::vector<std::string> steamRoots = {
        at(".steam/steam"),
        at(".steam/root"),
        at(".steam/debian-installation"),
        Join(facts.dataHome, "Steam"),
        at(".local/share/Steam"),
        Join(flatpaks, "com.valvesoftware.Steam/.local/share/Steam"),
        Join(flatpaks, "com.valvesoftware.Steam/data/Steam"),
        at("snap/steam/common/.local/share/Steam"),
    };
    for (const std::string &library : SteamLibraries(steamRoots)) {
        places.Add(Join(library, "steamapps/common"));
        for (const std::string &game : Subfolders(Join(library, "steamapps/compatdata")))
            places.Add(Join(game, "pfx"));
    }

    // Lutris: each game's configuration names its prefix; new games go to
    // ~/Games by default. Its configurations moved from ~/.config to
    // ~/.local/share, and the Flatpak keeps both inside its own folder.
    for (const std::string &folder :
         {Join(facts.configHome, "lutris/games"), Join(facts.dataHome, "lutris/games"),
          Join(flatpaks, "net.lutris.Lutris/config/lutris/games"), Join(flatpaks, "net.lutris.Lutris/data/lutris/games")})
        for (const std::string &file : FilesEndingIn(folder, ".yml"))
            for (const std::string &prefix : launcherconfig::LutrisPrefixes(Configuration(file)))
                places.Add(WithHome(prefix, home));
    places.Add(at("Games"));

    // Heroic, native and Flatpak: the prefixes and installation folders in
    // its settings, each game's settings and its stores' lists of installed
    // games; by default everything lies in ~/Games/Heroic.
    for (const std::string &heroic : {Join(facts.configHome, "heroic"), Join(flatpaks, "com.heroicgameslauncher.hgl/config/heroic")}) {
        std::vector<std::string> files = FilesEndingIn(Join(heroic, "GamesConfig"), ".json");
        for (const char *file : {"config.json", "gog_store/installed.json", "legendaryConfig/legendary/installed.json",
                                 "nile_config/nile/installed.json", "sideload_apps/library.json"})
            files.push_back(Join(heroic, file));
        for (const std::string &file : files)
            for (const std::string &path : launcherconfig::HeroicPaths(Configuration(file)))
                places.Add(WithHome(path, home));
    }
    places.Add(at("Games/Heroic"));

    // Bottles, native and Flatpak: one prefix per bottle.
    places.AddEach(Subfolders(Join(facts.dataHome, "bottles/bottles")));
    places.AddEach(Subfolders(Join(flatpaks, "com.usebottles.bottles/data/bottles/bottles")));
    // CrossOver: one prefix per bottle.
    places.AddEach(Subfolders(at(".cxoffice")));
    // PlayOnLinux: one prefix per program.
    places.AddEach(Subfolders(at(".PlayOnLinux/wineprefix")));
    return places.Take();
}

std::vector<TPlace> WindowsPlaces(const os::TWindowsFacts &facts)
{
    TPlaceList places;
    // Games are installed into Program Files on any disk, and other stores
    // (GOG, Ubisoft, old CD installers) put theirs into a folder at a
    // drive's root.
    for (const std::string &drive : facts.fixedDrives) {
        TPlace root = PlaceAt(drive);
        root.driveRoot = true;
        root.depth = DriveRootDepth;
        places.Add(root);
        places.Add(Join(drive, "Program Files"));
        places.Add(Join(drive, "Program Files (x86)"));
    }
    // The system's own Program Files: a game there that is not run as an
    // administrator writes its saves into VirtualStore, which mirrors the
    // folder under its own name.
    for (const std::string &programFiles : facts.programFiles) {
        TPlace place = PlaceAt(programFiles);
        place.virtualStoreName = FolderName(programFiles);
        places.Add(place);
    }
    if (!facts.localAppData.empty()) {
        TPlace place = PlaceAt(Join(facts.localAppData, "VirtualStore"));
        place.virtualStore = true;
        places.Add(place);
    }
    // Steam keeps its games in steamapps\common of every library.
    for (const std::string &library : SteamLibraries(facts.steamPaths))
        places.Add(Join(Join(library, "steamapps"), "common"));
    return places.Take();
}

std::vector<TPlace> UsualPlaces()
{
    const os::TSystemFacts facts = os::Facts();
    std::vector<TPlace> places;
    if (facts.linuxFacts)
        places = LinuxPlaces(*facts.linuxFacts);
    if (facts.windowsFacts) {
        std::vector<TPlace> more = WindowsPlaces(*facts.windowsFacts);
        places.insert(places.end(), more.begin(), more.end());
    }
    return places;
}

std::vector<TPlace> GivenPlaces(const std::vector<std::string> &folders)
{
    std::vector<TPlace> places;
    for (const std::string &folder : folders) {
        TPlace place = PlaceAt(folder);
        place.given = true;
        places.push_back(place);
    }
    return places;
}

bool LooksLikeParty(const TCharacterTable &party)
{
    return std::all_of(party.entries.begin(), party.entries.end(), [](const TCharacter &character) {
        const auto end = std::find(character.Name.begin(), character.Name.end(), std::uint8_t(0));
        // Any code page's letters: every byte from 0x20 up but DEL. A
        // control byte, or no zero within the name's bytes, is not a name.
        return end != character.Name.begin() && end != character.Name.end() &&
               std::all_of(character.Name.begin(), end, [](std::uint8_t byte) { return byte >= 0x20 && byte != 0x7F; });
    });
}

std::string CharacterSummary(const TCharacter &character, int page)
{
    const std::string className = character.ClassIndex < ClassNames.size()
                                      ? std::string(ClassNames[character.ClassIndex])
                                      : "class " + std::to_string(character.ClassIndex);
    return codepage::ShownNameToUtf8(page, character.Name) + " (" + className + ", level " +
           std::to_string(character.Level) + ")";
}

namespace {

// A *.hdr file met on the way, and the name under which VirtualStore would
// hold it ("" when none applies).
struct TCandidate {
    std::string path;
    std::string mirrorKey;
    bool inVirtualStore = false;
};

// The folders a Windows drive, or a prefix's drive_c, keeps for the system:
// large, and never where a game is installed.
bool IsSystemFolder(std::string_view name)
{
    static const std::set<std::string, std::less<>> names = {
        "windows",
        "programdata",
        "users",
        "$recycle.bin",
        "system volume information",
        "recovery",
        "perflogs",
    };
    return names.count(Lower(name)) != 0;
}

class TWalk {
public:
    explicit TWalk(std::unordered_set<std::string> roots) : roots_(std::move(roots)) {}

    // Whether folders were left unvisited below the place's depth.
    bool Place(const TPlace &place, const std::string &root)
    {
        place_ = &place;
        stoppedShort_ = false;
        Folder(root, place.virtualStoreName, 0, place.driveRoot, false);
        return stoppedShort_;
    }

    std::vector<TCandidate> Take() { return std::move(candidates_); }

private:
    // mirror: the name below the drive's root under which VirtualStore
    // would hold this folder ("" for none).
    void Folder(const std::string &path, const std::string &mirror, int depth, bool driveRoot, bool inPrefix)
    {
        std::vector<std::string> subfolders;
        os::ListFolder(path, [&](std::string_view name, TEntryKind kind) {
            if (kind == TEntryKind::File && IsCandidate(name)) {
                TCandidate candidate;
                candidate.path = Join(path, name);
                if (!mirror.empty())
                    candidate.mirrorKey = Lower(Join(mirror, name));
                candidate.inVirtualStore = place_->virtualStore;
                candidates_.push_back(std::move(candidate));
            } else if (kind == TEntryKind::Folder && !(driveRoot && SkippedAtRoot(name, inPrefix))) {
                if (depth < place_->depth)
                    subfolders.emplace_back(name);
                else if (roots_.count(Join(path, name)) == 0)
                    stoppedShort_ = true;
            }
        });
        for (const std::string &name : subfolders) {
            const std::string child = Join(path, name);
            // Another place, searched on its own.
            if (roots_.count(child) != 0)
                continue;
            const bool isDriveC = Lower(name) == "drive_c";
            const std::string childMirror =
                !mirror.empty() ? Join(mirror, name) : (place_->virtualStore && depth == 0 ? name : std::string());
            Folder(child, childMirror, depth + 1, isDriveC, inPrefix || isDriveC);
        }
    }

    // A prefix's users folder is small, and a VirtualStore of its own may
    // one day be there; only a real drive's is passed over.
    static bool SkippedAtRoot(std::string_view name, bool inPrefix)
    {
        if (inPrefix) {
            const std::string lower = Lower(name);
            return lower == "windows" || lower == "programdata";
        }
        return IsSystemFolder(name);
    }

    std::unordered_set<std::string> roots_;
    const TPlace *place_ = nullptr;
    bool stoppedShort_ = false;
    std::vector<TCandidate> candidates_;
};

// The places that exist, each once under its resolved name; a folder named
// twice keeps what either naming says of it.
std::vector<std::pair<TPlace, std::string>> Resolved(const std::vector<TPlace> &places, TSearchResult &result)
{
    std::vector<std::pair<TPlace, std::string>> resolved;
    for (const TPlace &place : places) {
        const std::optional<std::string> path = os::ResolvedFolder(place.path);
        if (!path) {
            if (place.given)
                result.missing.push_back(place.path);
            continue;
        }
        const auto same = std::find_if(resolved.begin(), resolved.end(), [&](const auto &r) { return r.second == *path; });
        if (same == resolved.end()) {
            resolved.emplace_back(place, *path);
            continue;
        }
        TPlace &kept = same->first;
        kept.driveRoot = kept.driveRoot || place.driveRoot;
        kept.virtualStore = kept.virtualStore || place.virtualStore;
        kept.depth = std::max(kept.depth, place.depth);
        if (kept.virtualStoreName.empty())
            kept.virtualStoreName = place.virtualStoreName;
    }
    return resolved;
}

} // namespace

TSearchResult Search(const std::vector<TPlace> &places)
{
    TSearchResult result;
    const auto resolved = Resolved(places, result);
    std::unordered_set<std::string> roots;
    for (const auto &place : resolved)
        roots.insert(place.second);

    TWalk walk(roots);
    for (const auto &[place, path] : resolved) {
        if (walk.Place(place, path))
            result.stoppedShort.push_back({path, place.depth});
        result.searched.push_back(path);
    }
    const std::vector<TCandidate> candidates = walk.Take();

    // What VirtualStore holds, by the name it mirrors.
    std::map<std::string, std::string> mirrored;
    for (const TCandidate &candidate : candidates)
        if (candidate.inVirtualStore && !candidate.mirrorKey.empty())
            mirrored.emplace(candidate.mirrorKey, candidate.path);
    std::map<std::string, std::string> shadowing; // VirtualStore copy -> the file it stands for
    std::map<std::string, std::string> shadowedBy;
    for (const TCandidate &candidate : candidates) {
        if (candidate.inVirtualStore || candidate.mirrorKey.empty())
            continue;
        if (const auto copy = mirrored.find(candidate.mirrorKey); copy != mirrored.end()) {
            shadowedBy[candidate.path] = copy->second;
            shadowing[copy->second] = candidate.path;
        }
    }

    for (const TCandidate &candidate : candidates) {
        TSavegame savegame;
        savegame.path = candidate.path;
        try {
            TFileStream stream(candidate.path, TFileMode::SharedRead);
            savegame::ReadPartySteadily(stream, savegame.party);
        } catch (const EFOpenError &failure) {
            if (failure.Kind() != TFailureKind::HeldElsewhere)
                continue; // cannot be read: nothing to open
            savegame.note = failure.Cause();
        } catch (const savegame::EChangedWhileRead &failure) {
            savegame.note = failure.what();
        } catch (const std::exception &) {
            continue; // not a savegame, or one that cannot be read: nothing to open
        }
        const std::optional<std::int64_t> written = os::LastWriteTime(candidate.path);
        if ((savegame.note.empty() && !LooksLikeParty(savegame.party)) || !written)
            continue;
        savegame.written = *written;
        savegame.codePage = codepage::ChoiceFor(candidate.path);
        if (const auto copy = shadowedBy.find(candidate.path); copy != shadowedBy.end())
            savegame.shadowedBy = copy->second;
        if (const auto original = shadowing.find(candidate.path); original != shadowing.end())
            savegame.shadows = original->second;
        result.savegames.push_back(std::move(savegame));
    }
    std::sort(result.savegames.begin(), result.savegames.end(), [](const TSavegame &a, const TSavegame &b) {
        return a.written != b.written ? a.written > b.written : a.path < b.path;
    });
    return result;
}

const TSavegame *Newest(const TSearchResult &result)
{
    for (const TSavegame &savegame : result.savegames)
        if (savegame.shadowedBy.empty())
            return &savegame;
    return nullptr;
}

} // namespace savegamesearch
