// SPDX-License-Identifier: GPL-3.0-or-later
// Linux has no code page of its own: a savegame inside a Wine or Proton
// prefix takes the one its prefix last ran under, any other the one Windows
// gives the locale's language.
#include "format/codepage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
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

bool IsKind(const std::string &path, mode_t kind)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && (status.st_mode & S_IFMT) == kind;
}

// A Wine prefix: system.reg beside drive_c.
bool IsPrefix(const std::string &folder)
{
    return IsKind(folder + "/system.reg", S_IFREG) && IsKind(folder + "/drive_c", S_IFDIR);
}

// The file's name with every link resolved, so that a save reached through
// dosdevices/c: or a linked library finds the prefix it really lies in.
std::string Resolved(const std::string &path)
{
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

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

class TDescriptor {
public:
    explicit TDescriptor(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~TDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Reads count bytes at offset into to; false on any shortfall.
bool ReadAt(int fd, char *to, std::size_t count, off_t offset)
{
    while (count > 0) {
        const ssize_t got = ::pread(fd, to, count, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        to += got;
        count -= std::size_t(got);
        offset += got;
    }
    return true;
}

} // namespace

std::optional<int> AnsiPageInRegistryFile(const std::string &path)
{
    const TDescriptor file(path);
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0)
        return std::nullopt;
    const std::size_t size = std::size_t(status.st_size);
    const std::size_t first = size > MaxSearched ? size - MaxSearched : 0;
    // What has been read, from start to the file's end; most often a single
    // piece.
    std::string text;
    std::size_t start = size;
    while (start > first) {
        const std::size_t piece = std::min(PieceSize, start - first);
        start -= piece;
        std::string read(piece, '\0');
        if (!ReadAt(file.Get(), read.data(), piece, off_t(start)))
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
    if (const std::optional<std::string> prefix = PrefixAbove(path))
        if (const std::optional<int> page = PrefixPage(*prefix))
            return {*page, TSource::Prefix};
    if (const std::optional<int> page = PageOfLocale(EnvironmentLocale()))
        return {*page, TSource::Locale};
    return {};
}

} // namespace codepage
