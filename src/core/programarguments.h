// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The words a program was started with, after the program's own name, as
// the file stream takes names: the bytes of argv on Linux; on Windows the
// wide command line in UTF-8, since argv there is in the ANSI code page and
// loses every character that page lacks.

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments(int argc, const char *const argv[]);
