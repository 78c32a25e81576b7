// SPDX-License-Identifier: GPL-3.0-or-later
#include "startoptions.h"

#include "starttext.h"

#include "format/codepage.h"
#include "format/codepagerules.h"
#include "system/showntext.h"

#include <string>
#include <string_view>

namespace {

// Turns the command line's words into a TStartOptions in one pass from left to right, opening no
// file and printing nothing itself. The small helpers each judge a single word, and
// ParseStartOptions tries them in a fixed order, stepping on to the next word when an option's
// value is not attached with '='. Help, the version and usage errors leave the loop at once with
// exitStatus and text set, for the caller to show. Otherwise exitStatus stays unset and the caller
// goes on to open the window.
constexpr const char *Usage =
    "Usage: mm9edit [--codepage N] [FILE]\n"
    "       mm9edit [--codepage N] --newest\n"
    "Edits the party of a Might and Magic 9 savegame (*.hdr) in a window.\n"
    "\n"
    "FILE is opened at start, as if chosen with File > Open.\n"
    "\n"
    "      --newest      open the newest savegame that 'mm9party find' finds in\n"
    "                    the usual places (the window alone when there is none)\n"
    "      --codepage N  show the characters' names in Windows code page N: 874,\n"
    "                    1250 to 1258\n"
    "  -h, --help        show this help and exit\n"
    "      --version     show the version and exit\n"
    "\n"
    "The toolkit's options of the look and the display system, as every Qt\n"
    "program takes them:\n"
    "  -style NAME          the widgets' style, such as Fusion or Windows\n"
    "  -platform NAME       the display system's plugin, such as xcb or wayland\n"
    "  -platformtheme NAME  the desktop's theme plugin, such as gtk3\n";

// The code-page rules in mm9party's words, so that the two programs say
// them alike.
std::string Help()
{
    return std::string(Usage) + "\n" + std::string(codepage::RulesHelp()) +
           "\n\nThe name box's tool tip says which one, and why.\n";
}

// An argument as a usage error shows it, as mm9party echoes its words.
std::string Excerpt(std::string_view argument) { return shown::Excerpt(argument); }

TStartOptions UsageError(const std::string &what)
{
    // The braces fill fileName, exitStatus and text by position, so this depends on the order of
    // the members in TStartOptions. The fresh object drops whatever options were gathered so far.
    return {{}, 2, "mm9edit: " + what + "\nRun 'mm9edit --help' for usage.\n"};
}

bool AsksForHelp(std::string_view argument)
{
    return argument == "--help" || argument == "-h" || IsSystemHelpWord(argument);
}

// "--codepage N" or "--codepage=N": the value, else nothing.
std::optional<std::string_view> CodePageValue(std::string_view argument)
{
    constexpr std::string_view Option = "--codepage";
    if (argument.substr(0, Option.size()) != Option)
        return std::nullopt;
    argument.remove_prefix(Option.size());
    // "--codepage" alone gives an empty value, and so does "--codepage="; the caller tells them
    // apart by looking for the '='.
    if (argument.empty())
        return argument;
    // A longer word such as "--codepages" is not this option and ends up reported as unknown.
    if (argument.front() != '=')
        return std::nullopt;
    return argument.substr(1);
}

// The toolkit's options that change only the look or the display system.
// Those that change the window's layout (its size and place, the layout's
// direction, style sheets, fonts) stay unknown options.
constexpr std::string_view ToolkitOptions[] = {"style", "platform", "platformtheme"};

// Both members are views: value points into the caller's argument, which must outlive it.
struct TToolkitOption {
    std::string_view name;                 // "style"
    std::optional<std::string_view> value; // given after '=', else the next word
};

// "-style", "--style", "-style=NAME" or "--style=NAME": the option, else nothing.
std::optional<TToolkitOption> ToolkitOption(std::string_view argument)
{
    // The two dashes are tested first, since the one-dash test would match them too. A bare "--"
    // leaves an empty name, which matches no option, so the parser still sees it as the end of the
    // options.
    if (argument.substr(0, 2) == "--")
        argument.remove_prefix(2);
    else if (argument.substr(0, 1) == "-")
        argument.remove_prefix(1);
    else
        return std::nullopt;
    const std::size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    for (std::string_view known : ToolkitOptions)
        if (name == known)
            return TToolkitOption{known, equals == std::string_view::npos
                                             ? std::nullopt
                                             : std::optional<std::string_view>(argument.substr(equals + 1))};
    return std::nullopt;
}

} // namespace

// The specific options must be tried before the general test for a leading dash, which would
// refuse them as unknown.
TStartOptions ParseStartOptions(const std::vector<std::string> &arguments, const char *version)
{
    TStartOptions options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        const std::optional<std::string_view> codePage = optionsEnded ? std::nullopt : CodePageValue(argument);
        if (codePage) {
            std::string_view value = *codePage;
            if (argument.find('=') == std::string_view::npos) {
                // Stepping i here consumes the value, so the loop does not read "1251" again as a
                // FILE. The next word is taken even if it begins with a dash.
                if (++i == arguments.size())
                    return UsageError("--codepage needs a value: one of " + codepage::PageList());
                value = arguments[i];
            }
            options.codePage = codepage::ParsePage(value);
            if (!options.codePage)
                return UsageError("--codepage takes one of " + codepage::PageList() + ", not '" + Excerpt(value) + "'");
        } else if (const std::optional<TToolkitOption> toolkit = optionsEnded ? std::nullopt : ToolkitOption(argument)) {
            std::string_view value = toolkit->value.value_or(std::string_view());
            // Qt's own spelling, "-style"; appended, not added up: GCC 12 at
            // -O3 warns falsely (-Wrestrict) about "-" + a string.
            std::string option = "-";
            option += toolkit->name;
            if (!toolkit->value) {
                if (++i == arguments.size())
                    return UsageError(option + " needs a name");
                value = arguments[i];
            }
            // Catches both "-style=" and an empty word after "-style".
            if (value.empty())
                return UsageError(option + " needs a name");
            // "--style=Fusion" and "-style Fusion" both end as the two words "-style" and
            // "Fusion".
            options.toolkitArguments.push_back(option);
            options.toolkitArguments.emplace_back(value);
        } else if (!optionsEnded && argument == "--") {
            // From here each word is a FILE, even "-x" or a second "--".
            optionsEnded = true;
        } else if (!optionsEnded && AsksForHelp(argument)) {
            // Words after this one are not looked at, but an error before it wins: "--bogus
            // --help" ends with status 2.
            return {{}, 0, Help()};
        } else if (!optionsEnded && argument == "--version") {
            return {{}, 0, std::string("mm9edit ") + version + "\n"};
        } else if (!optionsEnded && argument == "--newest") {
            options.newest = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            // The size test lets a lone "-" through as a file name.
            return UsageError("unknown option '" + Excerpt(argument) + "'");
        } else if (!options.fileName.empty()) {
            return UsageError("only one savegame can be opened");
        } else {
            options.fileName = argument;
        }
    }
    // Checked after the loop because --newest and FILE may come in either order.
    if (options.newest && !options.fileName.empty())
        return UsageError("--newest opens a savegame of its own; give it no FILE");
    return options;
}
