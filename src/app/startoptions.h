// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// mm9edit's command line: `mm9edit [FILE]`, `--newest`, `--codepage N`,
// `--help`, `--version`, and the toolkit's options of the look and the
// display system: `-style NAME`, `-platform NAME`, `-platformtheme NAME`. Read
// before the application object exists, so that --help and --version work
// without a display.

#include <optional>
#include <string>
#include <vector>

struct TStartOptions {
    std::string fileName;          // the savegame to open at start, as given; empty for none
    std::optional<int> exitStatus; // set when the program is to end at once
    std::string text;              // what to tell before ending: the help, the version, the usage error
    bool newest = false;           // open the newest savegame found (mm9party find --newest)
    std::optional<int> codePage{}; // the code page names are shown in, whatever the file's place
    // The toolkit's options that were given, each as two words ("-style",
    // "Fusion"), for the application object; no other word reaches it.
    std::vector<std::string> toolkitArguments{};
};

// Parses the arguments and says what to tell: the help, the version or what
// is wrong with the command line, with exitStatus set (0, or 2 for a usage
// error, whose text is meant for standard error). The arguments are the
// words after the program's name (ProgramArguments).
TStartOptions ParseStartOptions(const std::vector<std::string> &arguments, const char *version);
