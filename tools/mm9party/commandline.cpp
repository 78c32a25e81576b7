// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "partyjson.h"
#include "system/programarguments.h"
#include "system/showntext.h"
#include "system/standardstreams.h"

#include <cstdio>

// Turns the words after a verb into a TCommand, builds the help from the same TVerb and TOption
// tables, and fits messages to a terminal or a pipe. ParseCommand walks the words once and looks
// each long option up with FindOption; words it cannot use leave through UsageError as an
// exception, so a returned command is complete. The one state kept between calls is shownPaths:
// SetShownPaths has to run before PrintError for those names to be quoted in its message.
[[noreturn]] void UsageError(const std::string &message) { throw EUsageError(message); }

std::string Excerpt(const std::string &text) { return shown::Excerpt(text); }

namespace {
std::vector<std::string> shownPaths;
}

// Replaces the whole list, so names from an earlier call are forgotten.
void SetShownPaths(const std::vector<std::string> &paths) { shownPaths = paths; }

void PrintError(const std::string &message, const std::vector<std::string> &paths)
{
    std::string line = "mm9party: " + message + "\n";
    if (os::StandardErrorIsTerminal()) {
        // A copy, so that paths given for this one message do not stay in shownPaths.
        std::vector<std::string> known = shownPaths;
        known.insert(known.end(), paths.begin(), paths.end());
        line = shown::TerminalMessage(line, known);
    }
    os::WriteStandardError(line);
}

std::string ShownPath(const std::string &path)
{
    return os::StandardOutputIsTerminal() ? shown::ShellQuoted(path) : path;
}

std::string ShownMessage(const std::string &message, const std::vector<std::string> &paths)
{
    return os::StandardOutputIsTerminal() ? shown::TerminalMessage(message, paths) : message;
}

namespace {

// Matches whole names only, with no abbreviations. The result points into verb.options and lives
// no longer than the verb; given is the word as typed, used only in the message.
const TOption &FindOption(const TVerb &verb, std::string_view name, const std::string &given)
{
    for (const TOption &option : verb.options)
        if (name == option.name)
            return option;
    UsageError("unknown option '" + Excerpt(given) + "' for " + verb.name);
}

} // namespace

const TVerb &FindVerb(const std::vector<TVerb> &verbs, const std::string &name)
{
    for (const TVerb &verb : verbs)
        if (name == verb.name)
            return verb;
    UsageError("unknown verb '" + Excerpt(name) + "'");
}

std::string VerbHelp(const TVerb &verb)
{
    std::string text = std::string("Usage: mm9party ") + verb.name + (verb.options.empty() ? "" : " [options]") +
                       " [--] " + verb.syntax + "\n\n" + verb.help + "\n\nOptions:\n";
    for (const TOption &option : verb.options) {
        std::string name = std::string("  --") + option.name + (option.valueName ? std::string(" ") + option.valueName : "");
        // Pads to 16 columns but keeps at least two blanks before the help: "  --out FILE" has 12
        // characters and grows to 16, while a name of 15 grows to 17.
        name.resize(std::max<std::size_t>(name.size() + 2, 16), ' ');
        text += name + option.help + "\n";
    }
    text += "  -h, --help    Show this help.\n";
    return text;
}

void AppendOnLine(std::string &text, std::string_view piece, std::size_t width, std::size_t indent)
{
    const std::size_t lastBreak = text.rfind('\n');
    // Counts from after the last line break: "ab\ncd" has size 5 and its break at 2, so the line
    // length is 2.
    const std::size_t lineLength = text.size() - (lastBreak == std::string::npos ? 0 : lastBreak + 1);
    // The 1 is the blank before the piece. At width 76, a line of 70 takes a piece of 5 but not
    // one of 6. A piece wider than the line is never split.
    if (lineLength + 1 + piece.size() > width)
        text.append("\n").append(indent, ' ');
    else
        text += ' ';
    text += piece;
}

void AppendWrapped(std::string &text, std::string_view words, std::size_t width, std::size_t indent)
{
    for (std::size_t at = 0; at < words.size();) {
        // The last word has no blank after it, so find gives npos and min turns that into the end
        // of words.
        const std::size_t end = std::min(words.find(' ', at), words.size());
        const std::string_view word = words.substr(at, end - at);
        // The first word gets no blank and no width check, which keeps a summary exactly at the
        // column ListEntry has padded to.
        if (at == 0)
            text += word;
        else
            AppendOnLine(text, word, width, indent);
        at = end + 1;
    }
}

namespace {

constexpr std::size_t SummaryColumn = 39;
constexpr std::size_t LineWidth = 76;

// "  dump FILE.hdr [--editable]           Print the four characters as JSON."
std::string ListEntry(const std::string &usage, const std::string &summary)
{
    std::string text = "  " + usage;
    // A usage too long for its column has the summary on the next line.
    if (text.size() + 1 > SummaryColumn)
        text += "\n";
    // Pads the last line to SummaryColumn. Without a break, rfind gives npos and npos + 1 wraps to
    // 0, so the whole text counts. A usage of 36 characters makes 38 and gets one blank; one of 37
    // has been given a new line and gets 39. The check above keeps this from ever cutting text.
    text.resize(text.size() + SummaryColumn - (text.size() - (text.rfind('\n') + 1)), ' ');
    AppendWrapped(text, summary, LineWidth, SummaryColumn);
    return text + "\n";
}

} // namespace

std::string VerbList(const std::vector<TVerb> &verbs)
{
    std::string text;
    for (const TVerb &verb : verbs) {
        std::string usage = std::string(verb.name) + " " + verb.syntax;
        for (const TOption &option : verb.options)
            if (option.inSummary) {
                const std::string named =
                    std::string("--") + option.name + (option.valueName ? std::string(" ") + option.valueName : std::string());
                usage += option.required ? " " + named : " [" + named + "]";
            }
        text += ListEntry(usage, verb.summary);
    }
    return text + ListEntry("help [VERB]", "Show this help, or a verb's.");
}

std::optional<TCommand> ParseCommand(const TVerb &verb, const std::vector<std::string> &words)
{
    TCommand command;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        // The size test lets "-" and an empty word through as arguments.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            // Every argument of every verb names a file.
            command.arguments.push_back(NativeFileName(word));
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns before later words and the argument count are looked at, but an error in an
        // earlier word still wins.
        if (word == "-h" || word == "--help")
            return std::nullopt;
        if (word.compare(0, 2, "--") != 0)
            UsageError("unknown option '" + Excerpt(word) + "' for " + verb.name);
        const std::size_t equals = word.find('=');
        // Splits at the first '=' only: "--out=a=b" gives the name "out" and the value "a=b".
        // Without one, equals is npos and the name runs to the end.
        const std::string_view name = std::string_view(word).substr(2, equals == std::string::npos ? equals : equals - 2);
        const TOption &option = FindOption(verb, name, word);
        std::string value;
        if (equals != std::string::npos) {
            if (!option.valueName)
                UsageError(std::string("--") + option.name + " takes no value");
            value = word.substr(equals + 1);
        } else if (option.valueName) {
            // The next word is the value whatever it looks like, even "--"; advancing i keeps the
            // loop from reading it again.
            if (++i == words.size())
                UsageError(std::string("--") + option.name + " needs a value");
            value = words[i];
        }
        // Repeated options are all kept in the order given, which TCommand::Value relies on to
        // find the last one.
        command.options.emplace_back(option.name, value);
    }
    if (verb.argumentCount != AnyArgumentCount && command.arguments.size() != verb.argumentCount)
        UsageError(std::string(verb.name) + " takes " + verb.syntax + ", given " +
                   std::to_string(command.arguments.size()) + " argument(s)");
    return command;
}
