// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/programarguments.h"

#include "system/widetext.h"

#include <algorithm>
#include <windows.h>

#include <shellapi.h>

// Splits the process's wide command line and converts each word after the first to UTF-8; argv
// serves only when the split fails.
std::vector<std::string> ProgramArguments(int argc, const char *const argv[])
{
    int count = 0;
    LPWSTR *words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words)
        return {argv + std::min(argc, 1), argv + argc};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8FromWide(words[i]));
    // The array and its strings are one block, freed once the words are copied.
    LocalFree(words);
    return arguments;
}

std::string NativeFileName(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}
