// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words a program was started with, after the program's own name, as
// the file stream takes names: the bytes of argv on Linux; on Windows the
// wide command line in UTF-8, since argv there is in the ANSI code page and
// loses every character that page lacks.

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int argc, const char *const argv[]);

// A file name in the system's own form, as its users read and type it: on
// Windows with "\\" where "/" was given (the system takes either); on Linux
// the bytes as given.
std::string NativeFileName(std::string name);
