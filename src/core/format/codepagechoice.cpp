// SPDX-License-Identifier: GPL-3.0-or-later
// The code page of a savegame's names when --codepage gives none. Windows
// decodes a program's text in its ANSI code page, and so did the game: names
// are shown in it wherever the savegame lies. Linux has no code page of its
// own: a savegame inside a Wine or Proton prefix takes the one its prefix
// last ran under, any other the one Windows gives the locale's language.
#include "format/codepage.h"

#include "system/ansicodepage.h"
#include "system/fileinfo.h"
#include "system/readfile.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace codepage {

namespace {

// Wine keeps the Codepage key within the last few dozen kilobytes of a
// system.reg of 1.5 to 2 MB: the file is read backwards, a piece at a time,
// until the key turns up. A file far larger than any prefix's is not
// searched to its start.
constexpr std::size_t PieceSize = 64 * 1024;
constexpr std::size_t MaxSearched = 32 * 1024 * 1024;
// More than the key's name is long.
constexpr std::size_t KeyLineReach = 256;

// A Wine prefix: system.reg beside drive_c.
bool IsPrefix(const std::string &folder)
{
    return os::KindOf(folder + "/system.reg") == os::TFileKind::File &&
           os::KindOf(folder + "/drive_c") == os::TFileKind::Folder;
}

// The file's name with every link resolved, so that a save reached through
// dosdevices/c: or a linked library finds the prefix it really lies in.
std::string Resolved(const std::string &path) { return os::ResolvedPath(path).value_or(path); }

std::optional<std::string> PrefixAbove(const std::string &path)
{
    std::string folder = Resolved(path);
    for (std::size_t slash = folder.rfind('/'); slash != std::string::npos && slash > 0; slash = folder.rfind('/')) {
        folder.resize(slash);
        if (IsPrefix(folder))
            return folder;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> AnsiPageInRegistryFile(const std::string &path)
{
    os::TSharedReadFile file(path);
    if (!file.IsOpen())
        return std::nullopt;
    const std::size_t size = std::size_t(file.Size());
    const std::size_t first = size > MaxSearched ? size - MaxSearched : 0;
    // What has been read, from start to the file's end; most often a single
    // piece.
    std::string text;
    std::size_t start = size;
    while (start > first) {
        const std::size_t piece = std::min(PieceSize, start - first);
        start -= piece;
        std::string read(piece, '\0');
        if (file.ReadUpTo(read.data(), piece, std::int64_t(start)) != piece)
            return std::nullopt;
        text.insert(0, read);
        // Only the file's start is known to start a line: the text's first
        // line may go on in the piece before, and is looked at once that
        // is read.
        const std::size_t newline = text.find('\n');
        if (start > 0 && newline == std::string::npos)
            continue;
        const std::size_t lineStart = start == 0 ? 0 : newline + 1;
        if (lineStart > piece)
            continue;
        // The new piece's lines, and enough past it for a key's line that
        // crosses into the piece read before.
        const std::string_view lines = std::string_view(text).substr(lineStart);
        if (CodepageKeyAt(lines.substr(0, piece - lineStart + KeyLineReach)) != std::string_view::npos)
            return AnsiPageInRegistry(lines);
    }
    return std::nullopt;
}

namespace {

// Once per prefix: a search meets many savegames in one.
std::optional<int> PrefixPage(const std::string &prefix)
{
    static std::mutex guard;
    static std::map<std::string, std::optional<int>> known;
    const std::lock_guard lock(guard);
    const auto found = known.find(prefix);
    if (found != known.end())
        return found->second;
    return known[prefix] = AnsiPageInRegistryFile(prefix + "/system.reg");
}

} // namespace

TChoice SystemChoice(const std::string &path)
{
    // A system with a code page of its own takes it; one in UTF-8, or in a
    // code page of two-byte characters, has none a name can be in.
    if (const std::optional<int> ansi = os::AnsiCodePage())
        return IsSinglebytePage(*ansi) ? TChoice{*ansi, TSource::System} : TChoice{};
    if (const std::optional<std::string> prefix = PrefixAbove(path))
        if (const std::optional<int> page = PrefixPage(*prefix))
            return {*page, TSource::Prefix};
    if (const std::optional<int> page = PageOfLocale(EnvironmentLocale()))
        return {*page, TSource::Locale};
    return {};
}

} // namespace codepage
