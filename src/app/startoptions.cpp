// SPDX-License-Identifier: GPL-3.0-or-later
#include "startoptions.h"

#include "starttext.h"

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
    return {{}, 2, "mm9edit: " + what + "\nRun 'mm9edit --help' for usage.\n"};
}

bool AsksForHelp(std::string_view argument)
{
    return argument == "--help" || argument == "-h" || IsSystemHelpWord(argument);
}

} // namespace

TStartOptions ParseStartOptions(const std::vector<std::string> &arguments, const char *version)
{
    TStartOptions options;
    bool optionsEnded = false;
    for (const std::string_view argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && AsksForHelp(argument)) {
            return {{}, 0, Help};
        } else if (!optionsEnded && argument == "--version") {
            return {{}, 0, std::string("mm9edit ") + version + "\n"};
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
