// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/programarguments.h"

#include <algorithm>

// Copies the words of argv after the first; std::min(argc, 1) leaves an empty range when argc is
// 0.
std::vector<std::string> ProgramArguments(int argc, const char *const argv[])
{
    return {argv + std::min(argc, 1), argv + argc};
}

std::string NativeFileName(std::string name) { return name; }
