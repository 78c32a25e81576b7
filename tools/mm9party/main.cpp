// SPDX-License-Identifier: GPL-3.0-or-later
// mm9party: the editor's party data from the command line. Writes the demo
// savegame, prints a savegame's party as JSON, compares two parties, and
// applies JSON edits in place through the same save path as the editor's
// File > Save.
//
// File names are the bytes of argv, used and shown as given: a name that is
// not valid UTF-8 is still a name. Hence no QCoreApplication and no
// QCommandLineParser, which would decode them.

#include "partyjson.h"
#include "samplefile.h"
#include "standardoutput.h"

#include "failureadvice.h"
#include "failures.h"
#include "filestream.h"
#include "samplesave.h"
#include "savegame.h"
#include "version.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Exit statuses. Usage means nothing was written to any file; diff says
// "the parties differ" with ExitFailure and any trouble with ExitUsage.
constexpr int ExitSuccess = 0;
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr std::uint32_t DefaultSeed = 9;

// Edits are a few kilobytes; the limit only stops a runaway input.
constexpr std::size_t MaxEditsSize = 16u << 20;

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

[[noreturn]] void usageError(const std::string &message) { throw EUsageError(message); }

// Command-line text echoed in a message, cut to a readable length.
std::string excerpt(const std::string &text)
{
    return partyjson::Excerpt(QString::fromUtf8(text.data(), qsizetype(text.size()))).toStdString();
}

void printError(const std::string &message)
{
    const std::string line = "mm9party: " + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

const char *const GeneralHelp =
    "Usage: mm9party VERB [options] [--] ARGUMENTS...\n"
    "       mm9party --help | --version\n"
    "\n"
    "Reads, compares and edits the party of a Might and Magic 9 savegame (*.hdr):\n"
    "the four characters that the mm9edit window shows.\n"
    "\n"
    "Verbs:\n"
    "  sample OUT.hdr [--seed N] [--force]  Write a synthetic demo savegame.\n"
    "  dump FILE.hdr [--editable]           Print the four characters as JSON.\n"
    "  apply FILE.hdr EDITS.json            Change the fields given in EDITS.json\n"
    "                                       and save them into FILE.hdr in place.\n"
    "  diff A.hdr B.hdr                     List the values that differ.\n"
    "  help [VERB]                          Show this help, or a verb's.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help; after a verb, the verb's help.\n"
    "  --version      Show the version.\n"
    "  --             End the options: every argument after it is a file name.\n"
    "\n"
    "Run 'mm9party VERB --help' for the details of a verb. File names are\n"
    "used byte for byte as given.\n"
    "\n"
    "Exit status:\n"
    "  0  done (diff: the parties are the same; apply: also when the save\n"
    "     succeeded but its report could not be written).\n"
    "  1  a savegame could not be opened, read or saved, or standard output\n"
    "     could not be written (diff: the parties differ).\n"
    "  2  bad command line, bad edits, or a file sample will not replace;\n"
    "     nothing was written (diff: any trouble at all).\n";

const char *const VersionText =
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

const char *const SampleHelp =
    "Writes a synthetic savegame to OUT.hdr: random bytes wherever the editor\n"
    "owns nothing, and a believable party of four. The same seed always gives\n"
    "the same file.\n"
    "\n"
    "An existing OUT.hdr is left alone unless --force is given. Then it is\n"
    "replaced as a whole through a temporary file beside it, which gets the\n"
    "old file's owner and mode before it is renamed over the old name. Still\n"
    "refused, and left alone: a file without any write permission bit (even\n"
    "for root), a file whose owner could not be kept, anything but a regular\n"
    "file, and a symbolic link (give the name of the file it points to).";

const char *const DumpHelp =
    "Prints the four characters of FILE.hdr as JSON:\n"
    "  {\"characters\": [{...}, {...}, {...}, {...}]}\n"
    "Each character has the keys Name, NameBytes, Level, Experience, HitPoints,\n"
    "ClassIndex, SkillPoints, Stats (Might, Magic, Endurance, Accuracy, Speed,\n"
    "Luck), PotionFlags (one per stat), Resistances (Elemental, Dark, Light,\n"
    "Spirit, Physical), SkillLevels and SkillRanks (23 skills in the window's\n"
    "order; ranks 0 Normal, 1 Expert, 2 Master, 3 GM, 4 N/A), SkillListCount\n"
    "and SlotMarkers. Name is the text before the first zero byte, read as\n"
    "Windows-1252 (the five bytes that code page leaves undefined appear as the\n"
    "control characters U+0081, U+008D, U+008F, U+0090, U+009D); NameBytes is\n"
    "all 65 bytes in hexadecimal. The file is only read.\n"
    "\n"
    "With --editable the output applies back to the same file unchanged:\n"
    "'mm9party apply FILE.hdr -' accepts it as it is.";

const char *const ApplyHelp =
    "Reads the party of FILE.hdr, changes the fields given in EDITS.json ('-'\n"
    "reads standard input) and saves the party into FILE.hdr in place, as the\n"
    "editor's File > Save does: the save is planned to fit the file first,\n"
    "only the fields whose values differ are written, the file is flushed to\n"
    "disk and the written fields are read back; a save that fails after its\n"
    "first write puts the file back as it was and says so.\n"
    "\n"
    "EDITS.json has the shape that dump prints, with any subset of fields:\n"
    "  {\"characters\": [{\"index\": 2, \"Level\": 30, \"Stats\": [50,50,50,50,50,50]}]}\n"
    "A character object edits the character at its position in the array, or\n"
    "the one its \"index\" (0 to 3) names. Arrays must have their full length.\n"
    "Values must be whole numbers: ClassIndex 0 to 13, SkillRanks 0 to 4,\n"
    "PotionFlags 0 to 255, everything else 0 to 2147483647; a value equal to\n"
    "the one the file holds is accepted even outside these ranges, so what\n"
    "'dump --editable' prints applies back unchanged. Name, NameBytes,\n"
    "SkillListCount and SlotMarkers cannot be changed ('dump --editable'\n"
    "leaves them out). EDITS.json may have at most 16 MiB. All edits are\n"
    "checked before anything is written; on any fault nothing is written.\n"
    "\n"
    "The changed values are listed on standard output. When the save\n"
    "succeeded but that list could not be written, a note on standard error\n"
    "says so and the exit status is still 0.";

const char *const DiffHelp =
    "Reads the parties of A.hdr and B.hdr (both files are only read) and\n"
    "prints one line for each value that differs, in the keys and order of\n"
    "dump, read-only fields included:\n"
    "  characters[1].Stats[2]: 40 50\n"
    "The value of A.hdr comes first; texts are quoted as in JSON.\n"
    "\n"
    "Exit status as diff(1): 0 when the parties are the same, 1 when they\n"
    "differ, 2 on any trouble (a file that cannot be read, a bad command\n"
    "line, output that cannot be written).";

// What a command line asked of a verb.
struct TCommand {
    std::vector<std::string> arguments;                       // positional, in order
    std::vector<std::pair<std::string, std::string>> options; // name and value ("" for a flag)

    bool isSet(std::string_view name) const
    {
        return std::any_of(options.begin(), options.end(), [&](const auto &o) { return o.first == name; });
    }
    // The last value given wins, as usual for options.
    std::optional<std::string> value(std::string_view name) const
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
};

struct TVerb {
    const char *name;
    const char *syntax; // positional arguments, for the usage line
    std::size_t argumentCount;
    std::vector<TOption> options;
    const char *help;
    int (*run)(const TCommand &);
    int troubleStatus; // the exit status of a failure
};

// The edits as bytes, from a file or '-' (standard input). Read in pieces up
// to just past the limit, so an endless input ends the read at once.
QByteArray readEdits(const std::string &path, const std::string &shownName)
{
    const bool fromStdin = path == "-";
    const int fd = fromStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw EInputError("cannot read edits " + shownName + ": " + SystemErrorText(errno));
    QByteArray json;
    std::vector<char> piece(64 * 1024);
    int error = 0;
    while (std::size_t(json.size()) <= MaxEditsSize) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        json.append(piece.data(), qsizetype(got));
    }
    if (!fromStdin)
        ::close(fd);
    if (error != 0)
        throw EInputError("cannot read edits " + shownName + ": " + SystemErrorText(error));
    if (std::size_t(json.size()) > MaxEditsSize)
        throw EInputError(shownName + ": the edits are larger than 16 MiB; nothing was written");
    return json;
}

std::uint32_t parseSeed(const std::string &text)
{
    const bool digits = !text.empty() && text.size() <= 10 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const unsigned long long seed = digits ? std::stoull(text) : 0;
    if (!digits || seed > 0xFFFFFFFFu)
        usageError("--seed needs a whole number from 0 to 4294967295, not '" + excerpt(text) + "'");
    return static_cast<std::uint32_t>(seed);
}

TCharacterTable readParty(const std::string &path)
{
    TCharacterTable table;
    TFileStream stream(path, TFileMode::OpenRead);
    savegame::ReadParty(stream, table);
    return table;
}

int runSample(const TCommand &command)
{
    const std::optional<std::string> seedText = command.value("seed");
    const std::uint32_t seed = seedText ? parseSeed(*seedText) : DefaultSeed;
    const std::vector<std::uint8_t> image = savegame::MakeSampleSave(seed);
    if (command.isSet("force"))
        samplefile::Replace(command.arguments[0], image);
    else
        samplefile::WriteNew(command.arguments[0], image);
    return ExitSuccess;
}

int runDump(const TCommand &command)
{
    const auto keys = command.isSet("editable") ? partyjson::TDumpKeys::EditableOnly : partyjson::TDumpKeys::All;
    standardoutput::Write(partyjson::PartyToJson(readParty(command.arguments[0]), keys).toJson().toStdString());
    return ExitSuccess;
}

int runApply(const TCommand &command)
{
    const std::string &savePath = command.arguments[0];
    const std::string &editsPath = command.arguments[1];
    const std::string editsName = editsPath == "-" ? std::string("standard input") : editsPath;
    const auto fromEdits = [&](const partyjson::EEditError &error) {
        return partyjson::EEditError(editsName + ": " + error.what());
    };
    partyjson::TPartyEdits edits;
    try {
        edits = partyjson::ParseEdits(readEdits(editsPath, editsName));
    } catch (const partyjson::EEditError &error) {
        throw fromEdits(error);
    }

    // One stream from the read to the save: the file stays ours throughout,
    // so nobody can change it between the two walks.
    TFileStream stream(savePath, TFileMode::OpenReadWrite);
    TCharacterTable table;
    savegame::ReadParty(stream, table);
    const TCharacterTable before = table;
    try {
        partyjson::ApplyEdits(edits, table); // the ranges, now that the current values are known
    } catch (const partyjson::EEditError &error) {
        throw fromEdits(error);
    }
    savegame::SaveParty(stream, table);
    stream.Close();

    const QStringList changes = partyjson::DescribeChanges(before, table);
    const std::string report = changes.isEmpty()
                                   ? "No value changed; " + savePath + " saved.\n"
                                   : changes.join(QLatin1Char('\n')).toStdString() + "\nSaved " + savePath + ".\n";
    // The save is done and stays done; a reader that went away (say,
    // 'mm9party apply ... | head -0') is no reason to report a failure.
    try {
        standardoutput::Write(report);
        standardoutput::Close();
    } catch (const EOutputError &error) {
        printError(savePath + " was saved, but the report could not be written: " + SystemErrorText(error.Error()));
    }
    return ExitSuccess;
}

int runDiff(const TCommand &command)
{
    // One file after the other: each stream holds its file to itself, and
    // both names may well be the same file.
    const TCharacterTable left = readParty(command.arguments[0]);
    const TCharacterTable right = readParty(command.arguments[1]);
    const QStringList lines = partyjson::DescribeDifferences(left, right);
    if (lines.isEmpty())
        return ExitSuccess;
    standardoutput::Write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
    return ExitFailure;
}

const std::vector<TVerb> &verbs()
{
    // Laid out by hand: clang-format would put each verb on one long line.
    // clang-format off
    static const std::vector<TVerb> list = {
        {"sample", "OUT.hdr", 1,
         {{"seed", "N", "Which sample to make, 0 to 4294967295 (default 9)."},
          {"force", nullptr, "Replace OUT.hdr if it exists, keeping its owner and mode."}},
         SampleHelp, runSample, ExitFailure},
        {"dump", "FILE.hdr", 1, {{"editable", nullptr, "Print only the fields that apply accepts."}}, DumpHelp, runDump,
         ExitFailure},
        {"apply", "FILE.hdr EDITS.json", 2, {}, ApplyHelp, runApply, ExitFailure},
        {"diff", "A.hdr B.hdr", 2, {}, DiffHelp, runDiff, ExitUsage},
    };
    // clang-format on
    return list;
}

const TVerb &findVerb(const std::string &name)
{
    for (const TVerb &verb : verbs())
        if (name == verb.name)
            return verb;
    usageError("unknown verb '" + excerpt(name) + "'");
}

std::string verbHelp(const TVerb &verb)
{
    std::string text = std::string("Usage: mm9party ") + verb.name + (verb.options.empty() ? "" : " [options]") +
                       " [--] " + verb.syntax + "\n\n" + verb.help + "\n\nOptions:\n";
    for (const TOption &option : verb.options) {
        std::string name = std::string("  --") + option.name + (option.valueName ? std::string(" ") + option.valueName : "");
        name.resize(std::max<std::size_t>(name.size() + 2, 16), ' ');
        text += name + option.help + "\n";
    }
    text += "  -h, --help    Show this help.\n";
    return text;
}

const TOption &findOption(const TVerb &verb, std::string_view name, const std::string &given)
{
    for (const TOption &option : verb.options)
        if (name == option.name)
            return option;
    usageError("unknown option '" + excerpt(given) + "' for " + verb.name);
}

// GNU style: options and arguments in any order, "--name value" or
// "--name=value", "--" ends the options, and "-" alone is an argument.
// Returns nothing when the verb's help was asked for.
std::optional<TCommand> parseCommand(const TVerb &verb, const std::vector<std::string> &words)
{
    TCommand command;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            command.arguments.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "-h" || word == "--help")
            return std::nullopt;
        if (word.compare(0, 2, "--") != 0)
            usageError("unknown option '" + excerpt(word) + "' for " + verb.name);
        const std::size_t equals = word.find('=');
        const std::string_view name = std::string_view(word).substr(2, equals == std::string::npos ? equals : equals - 2);
        const TOption &option = findOption(verb, name, word);
        std::string value;
        if (equals != std::string::npos) {
            if (!option.valueName)
                usageError(std::string("--") + option.name + " takes no value");
            value = word.substr(equals + 1);
        } else if (option.valueName) {
            if (++i == words.size())
                usageError(std::string("--") + option.name + " needs a value");
            value = words[i];
        }
        command.options.emplace_back(option.name, value);
    }
    if (command.arguments.size() != verb.argumentCount)
        usageError(std::string(verb.name) + " takes " + verb.syntax + ", given " +
                   std::to_string(command.arguments.size()) + " argument(s)");
    return command;
}

int run(const std::vector<std::string> &words, int &failureStatus)
{
    if (words.empty())
        usageError("no verb given");
    const std::string &first = words[0];
    if (first == "help" || first == "--help" || first == "-h") {
        if (words.size() > 2)
            usageError("help takes at most one verb");
        standardoutput::Write(words.size() == 2 ? verbHelp(findVerb(words[1])) : GeneralHelp);
        return ExitSuccess;
    }
    if (first == "--version") {
        standardoutput::Write(std::string("mm9party ") + ProjectVersion + "\n" + VersionText);
        return ExitSuccess;
    }
    if (first.size() > 1 && first[0] == '-')
        usageError("unknown option '" + excerpt(first) + "'; a verb comes first");
    const TVerb &verb = findVerb(first);
    failureStatus = verb.troubleStatus;
    const std::optional<TCommand> command = parseCommand(verb, {words.begin() + 1, words.end()});
    if (!command) {
        standardoutput::Write(verbHelp(verb));
        return ExitSuccess;
    }
    return verb.run(*command);
}

} // namespace

int main(int argc, char **argv)
{
    // A closed pipe then fails the write with EPIPE, which is reported,
    // instead of killing the program halfway through.
    std::signal(SIGPIPE, SIG_IGN);
    standardoutput::GuardDescriptors();
    const std::vector<std::string> words(argv + std::min(argc, 1), argv + argc);
    int failureStatus = ExitFailure;
    try {
        const int status = run(words, failureStatus);
        standardoutput::Close();
        return status;
    } catch (const EUsageError &error) {
        printError(error.what());
        std::fputs("Run 'mm9party --help' for usage.\n", stderr);
        return ExitUsage;
    } catch (const EInputError &error) {
        printError(error.what());
        return ExitUsage;
    } catch (const partyjson::EEditError &error) {
        printError(error.what());
        return ExitUsage;
    } catch (const samplefile::ERefusedFile &error) {
        printError(error.what());
        return ExitUsage;
    } catch (const std::exception &error) {
        printError(MessageWithCause(error));
        // Only apply writes into a savegame.
        const bool writes = !words.empty() && words[0] == "apply";
        if (const std::string advice = FailureAdvice(error, {"run the command again", writes}); !advice.empty())
            printError(advice);
        return failureStatus;
    }
}
