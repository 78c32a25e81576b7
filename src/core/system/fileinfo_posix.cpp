// SPDX-License-Identifier: GPL-3.0-or-later
// What the system knows of a name on POSIX systems: stat and realpath.
#include "system/fileinfo.h"

#include <cstdlib>
#include <ctime>

#include <sys/stat.h>

namespace os {

// Answers each question with a fresh stat or realpath call and keeps nothing between calls. Any
// refusal, be it a missing name or a denied folder, becomes None or nullopt, without its errno.
// ResolvedFolder combines the other two lookups.
TFileKind KindOf(const std::string &path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return TFileKind::None;
    return S_ISDIR(status.st_mode) ? TFileKind::Folder : S_ISREG(status.st_mode) ? TFileKind::File
                                                                                 : TFileKind::Other;
}

std::optional<std::int64_t> LastWriteTime(const std::string &path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    // Widened before multiplying, so the product is 64-bit even where time_t is narrower: 2 s and
    // 5 ns give 2000000005.
    return std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

std::string LocalTimeText(std::int64_t nanoseconds)
{
    const std::time_t seconds = std::time_t(nanoseconds / 1000000000);
    std::tm local{};
    // Stays empty when localtime_r fails, and so does the result.
    char text[32] = "";
    if (::localtime_r(&seconds, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::optional<std::string> ResolvedPath(const std::string &path)
{
    // Given a null buffer, realpath allocates the result, which must be freed once copied.
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string name = resolved;
    std::free(resolved);
    return name;
}

std::optional<std::string> ResolvedFolder(const std::string &path)
{
    std::optional<std::string> name = ResolvedPath(path);
    if (!name || KindOf(*name) != TFileKind::Folder)
        return std::nullopt;
    return name;
}

} // namespace os
