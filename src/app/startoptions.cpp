// SPDX-License-Identifier: GPL-3.0-or-later
#include "startoptions.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr const char *Help =
    "Usage: mm9edit [FILE]\n"
    "       mm9edit --newest\n"
    "Edits the party of a Might and Magic 9 savegame (*.hdr) in a window.\n"
    "\n"
    "FILE is opened at start, as if chosen with File > Open.\n"
    "\n"
    "      --newest   open the newest savegame that 'mm9party find' finds in\n"
    "                 the usual places (the window alone when there is none)\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n";

TStartOptions UsageError(const std::string &what)
{
    std::fprintf(stderr, "mm9edit: %s\nRun 'mm9edit --help' for usage.\n", what.c_str());
    return {{}, 2};
}

} // namespace

TStartOptions ParseStartOptions(const std::vector<std::string> &arguments, const char *version)
{
    TStartOptions options;
    bool optionsEnded = false;
    for (const std::string_view argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            std::fputs(Help, stdout);
            return {{}, 0};
        } else if (!optionsEnded && argument == "--version") {
            std::printf("mm9edit %s\n", version);
            return {{}, 0};
        } else if (!optionsEnded && argument == "--newest") {
            options.newest = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            return UsageError("unknown option '" + std::string(argument) + "'");
        } else if (!options.fileName.empty()) {
            return UsageError("only one savegame can be opened");
        } else {
            options.fileName = argument;
        }
    }
    if (options.newest && !options.fileName.empty())
        return UsageError("--newest opens a savegame of its own; give it no FILE");
    return options;
}
