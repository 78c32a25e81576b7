// SPDX-License-Identifier: GPL-3.0-or-later
// The tests' other program on Windows, where there is no shell to hold a
// file with: it opens the file named on its command line with share mode 0,
// as the game holds a savegame, says "held", and keeps the file until its
// standard input closes. A file it cannot have it answers "refused <code>"
// for, so that a test can see that the editor's own stream keeps it out.
#include <windows.h>

#include <cstdio>
#include <shellapi.h>

int main()
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 2) {
        std::fputs("usage: holdfile FILE\n", stderr);
        return 2;
    }
    const HANDLE file = CreateFileW(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("refused %lu\n", GetLastError());
        return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    CloseHandle(file);
    return 0;
}
