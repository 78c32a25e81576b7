// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// mm9party's command line: verbs, GNU-style options, the help a verb
// prints, and the exit statuses.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Exit statuses. Usage means nothing was written to any file; diff says
// "the parties differ" with ExitFailure and any trouble with ExitUsage.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// A command line that cannot be used. The message is followed by a pointer
// to the help.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An input beside the command line that cannot be used (the edits file);
// exits like a usage error, without the pointer to the help.
class EInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws EUsageError.
[[noreturn]] void UsageError(const std::string &message);

// Command-line text echoed in a message, cut to a readable length.
std::string Excerpt(const std::string &text);

// "mm9party: message" on standard error. On a terminal, each of the
// command's file and folder names (SetShownPaths) and of paths that the
// message holds is shown quoted as ls quotes it, and any other control
// character escaped; elsewhere the message goes out as it is.
void PrintError(const std::string &message, const std::vector<std::string> &paths = {});

// The file and folder names the command was given, which its messages may
// hold.
void SetShownPaths(const std::vector<std::string> &paths);

// A path for standard output: quoted as ls quotes it when that is a
// terminal, else its bytes as they are, for a script to use.
std::string ShownPath(const std::string &path);

// A message of ours for standard output (a note on a savegame found, say):
// on a terminal, the paths it holds quoted as ShownPath quotes them and any
// other control character escaped; elsewhere as it is.
std::string ShownMessage(const std::string &message, const std::vector<std::string> &paths);

// What a command line asked of a verb.
struct TCommand {
    std::vector<std::string> arguments;                       // positional, in order
    std::vector<std::pair<std::string, std::string>> options; // name and value ("" for a flag)

    bool IsSet(std::string_view name) const
    {
        return std::any_of(options.begin(), options.end(), [&](const auto &o) { return o.first == name; });
    }
    // The last value given wins, as usual for options.
    std::optional<std::string> Value(std::string_view name) const
    {
        for (auto it = options.rbegin(); it != options.rend(); ++it)
            if (it->first == name)
                return it->second;
        return std::nullopt;
    }
};

struct TOption {
    const char *name;      // without the leading "--"
    const char *valueName; // nullptr for a flag
    const char *help;
    bool inSummary = true; // named in the general help's list of verbs
    bool required = false; // the verb needs it: listed without brackets
};

// A verb that takes any number of arguments, none included.
inline constexpr std::size_t AnyArgumentCount = std::size_t(-1);

struct TVerb {
    const char *name;
    const char *syntax;        // positional arguments, for the usage line
    std::size_t argumentCount; // or AnyArgumentCount
    std::vector<TOption> options;
    const char *help;
    const char *summary; // one sentence for the general help's list of verbs
    int (*run)(const TCommand &);
    int troubleStatus; // the exit status of a failure
    // Whether it saves into an existing savegame, which a failure's advice
    // mentions ("Nothing was written").
    bool writesSavegame = false;
};

// The verb of that name; throws EUsageError for one that does not exist.
const TVerb &FindVerb(const std::vector<TVerb> &verbs, const std::string &name);

// Appends piece to text's last line after a blank where the line stays
// within width, else on a new line that starts with indent blanks.
void AppendOnLine(std::string &text, std::string_view piece, std::size_t width, std::size_t indent = 0);

// Appends words (separated by single blanks) to text: the first where text
// ends, each other on the line as AppendOnLine puts it.
void AppendWrapped(std::string &text, std::string_view words, std::size_t width, std::size_t indent = 0);

// "Usage: mm9party VERB ...", the verb's help and its options.
std::string VerbHelp(const TVerb &verb);

// The general help's list of verbs, one entry each: its name, syntax and
// options in summary, and its summary in a column beside them, wrapped.
std::string VerbList(const std::vector<TVerb> &verbs);

// GNU style: options and arguments in any order, "--name value" or
// "--name=value", "--" ends the options, and "-" alone is an argument.
// Returns nothing when the verb's help was asked for.
std::optional<TCommand> ParseCommand(const TVerb &verb, const std::vector<std::string> &words);
