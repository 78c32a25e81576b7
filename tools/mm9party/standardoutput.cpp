// SPDX-License-Identifier: GPL-3.0-or-later
#include "standardoutput.h"

#include "filestream.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

EOutputError::EOutputError(int error)
    : std::runtime_error("cannot write to standard output: " + SystemErrorText(error)), error_(error)
{
}

namespace standardoutput {

namespace {
bool closed = false;
}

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

void Write(std::string_view text)
{
    if (closed)
        throw EOutputError(EBADF);
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
        return;
    const int error = errno != 0 ? errno : EIO;
    // This error is the one to report; closing must not report it again.
    closed = true;
    std::fclose(stdout);
    throw EOutputError(error);
}

void Close()
{
    if (closed)
        return;
    closed = true;
    errno = 0;
    const bool failedBefore = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 || failedBefore)
        throw EOutputError(errno != 0 ? errno : EIO);
}

} // namespace standardoutput
