// SPDX-License-Identifier: GPL-3.0-or-later
// Folder listings on POSIX systems: directory streams with the entry types
// the kernel hands out (no stat per entry).
#include "system/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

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

} // namespace os
