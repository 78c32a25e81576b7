// SPDX-License-Identifier: GPL-3.0-or-later
// onterminal PROGRAM [ARGUMENT...]: runs the program with a pseudo-terminal
// as its standard input, output and error, and copies every byte it sends
// there to our standard output, unchanged (the terminal is raw: no "\r"
// before "\n"). Exits with the program's status, 125 when it could not be
// run. QProcess offers pipes only, and a program that asks whether it
// writes to a terminal must be told yes.
#include <cerrno>
#include <cstdio>

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int CannotRun = 125;

bool WriteAll(const char *bytes, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= written;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs("usage: onterminal PROGRAM [ARGUMENT...]\n", stderr);
        return CannotRun;
    }
    termios raw{};
    ::cfmakeraw(&raw);
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, &raw, nullptr);
    if (child < 0) {
        std::perror("onterminal: forkpty");
        return CannotRun;
    }
    if (child == 0) {
        ::execv(argv[1], argv + 1);
        std::perror("onterminal: exec");
        _exit(CannotRun);
    }
    // The program's end closes the terminal's last other side: the read
    // then fails with EIO, after everything it wrote has been read.
    char piece[4096];
    for (;;) {
        const ssize_t got = ::read(terminal, piece, sizeof piece);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || !WriteAll(piece, got))
            break;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return CannotRun;
    return WIFEXITED(status) ? WEXITSTATUS(status) : CannotRun;
}
