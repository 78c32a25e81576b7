// SPDX-License-Identifier: GPL-3.0-or-later
// The standard streams on POSIX systems: descriptors 0, 1 and 2, and errno.
#include "system/standardstreams.h"

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace os {

namespace {

// Makes sure descriptors 0, 1 and 2 are open before any file is. A missing
// one is filled with /dev/null opened the wrong way round, which makes
// every use of it fail as it would have (EBADF).
void GuardDescriptors()
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open() takes the lowest free number, which is fd itself.
        const int filler = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (filler >= 0 && filler != fd)
            ::close(filler);
    }
}

} // namespace

void PrepareStandardStreams()
{
    std::signal(SIGPIPE, SIG_IGN);
    GuardDescriptors();
}

int WriteStandardOutput(std::string_view text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return 0;
    return errno != 0 ? errno : EIO;
}

void WriteStandardError(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); }

bool StandardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

int CloseStandardOutput()
{
    errno = 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 || failedBefore)
        return errno != 0 ? errno : EIO;
    return 0;
}

int StandardOutputClosedError() { return EBADF; }

} // namespace os
