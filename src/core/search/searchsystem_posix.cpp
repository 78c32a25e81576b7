// SPDX-License-Identifier: GPL-3.0-or-later
// The savegame search's system requests on Linux: directory streams with
// the entry types the kernel hands out (no stat per entry), and the
// environment's answers about the player's home.
#include "search/searchsystem.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace searchsystem {

const char Separator = '/';

namespace {

// The kind of an entry whose type the file system does not tell in the
// listing (some network and older file systems).
TEntryKind KindByStat(int folder, const char *name)
{
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return TEntryKind::Other;
    return S_ISDIR(info.st_mode) ? TEntryKind::Folder : S_ISREG(info.st_mode) ? TEntryKind::File
                                                                              : TEntryKind::Other;
}

std::string Environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// Settings that may hold a whole library's list, but not more.
constexpr off_t MaxConfigSize = 16 << 20;

} // namespace

bool ListFolder(const std::string &path, const std::function<void(std::string_view name, TEntryKind kind)> &found)
{
    // O_NOFOLLOW: a place's folders are entered only as folders, never
    // through a link that leads out of it or round in a loop.
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return false;
    DIR *stream = ::fdopendir(folder);
    if (!stream) {
        ::close(folder);
        return false;
    }
    while (const dirent *entry = ::readdir(stream)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        TEntryKind kind = TEntryKind::Other;
        switch (entry->d_type) {
        case DT_DIR:
            kind = TEntryKind::Folder;
            break;
        case DT_REG:
            kind = TEntryKind::File;
            break;
        case DT_UNKNOWN:
            kind = KindByStat(folder, name);
            break;
        default:
            break;
        }
        found(name, kind);
    }
    ::closedir(stream);
    return true;
}

std::optional<std::int64_t> LastWriteTime(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

std::string LocalTimeText(std::int64_t nanoseconds)
{
    const std::time_t seconds = std::time_t(nanoseconds / 1000000000);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&seconds, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::optional<std::string> ResolvedFolder(const std::string &path)
{
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string name = resolved;
    std::free(resolved);
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return name;
}

std::optional<std::string> ReadConfigFile(const std::string &path)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (file < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= MaxConfigSize) {
        std::string bytes(std::size_t(info.st_size), '\0');
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = ::read(file, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += std::size_t(got);
        }
        bytes.resize(done);
        text = std::move(bytes);
    }
    ::close(file);
    return text;
}

TSystemFacts Facts()
{
    TLinuxFacts facts;
    facts.home = Environment("HOME");
    if (facts.home.empty())
        if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir)
            facts.home = user->pw_dir;
    facts.winePrefix = Environment("WINEPREFIX");
    // The XDG base directories, as the launchers take them: only an
    // absolute name counts.
    facts.dataHome = Environment("XDG_DATA_HOME");
    if (facts.dataHome.empty() || facts.dataHome[0] != '/')
        facts.dataHome = facts.home + "/.local/share";
    facts.configHome = Environment("XDG_CONFIG_HOME");
    if (facts.configHome.empty() || facts.configHome[0] != '/')
        facts.configHome = facts.home + "/.config";
    TSystemFacts system;
    if (!facts.home.empty())
        system.linuxFacts = facts;
    return system;
}

} // namespace searchsystem
