// SPDX-License-Identifier: GPL-3.0-or-later
// mm9party: the editor's party data from the command line. Writes the demo
// savegame, prints a savegame's party as JSON, compares two parties,
// applies JSON edits in place through the same save path as the editor's
// File > Save, and finds every savegame on the machine.
//
// File names are used and shown as given: on Linux the bytes of argv, where
// a name that is not valid UTF-8 is still a name; on Windows the Unicode
// command line, in UTF-8. Hence no QCoreApplication and no
// QCommandLineParser, which would decode the bytes.

#include "commandline.h"
#include "partyjson.h"
#include "samplefile.h"
#include "standardoutput.h"
#include "system/standardstreams.h"
#include "verbs.h"

#include "system/failureadvice.h"
#include "system/failures.h"
#include "system/programarguments.h"
#include "version.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

const char *const GeneralHelpHead =
    "Usage: mm9party VERB [options] [--] ARGUMENTS...\n"
    "       mm9party --help | --version\n"
    "\n"
    "Finds, reads, compares and edits the party of a Might and Magic 9 savegame\n"
    "(*.hdr): the four characters that the mm9edit window shows.\n"
    "\n"
    "Verbs:\n";

// After the list of verbs, which comes from the verbs themselves.
const char *const GeneralHelpTail =
    "\n"
    "Options:\n"
    "  -h, --help     Show this help; after a verb, the verb's help.\n"
    "  --version      Show the version.\n"
    "  --             End the options: every argument after it is a file name.\n"
    "\n"
    "Run 'mm9party VERB --help' for the details of a verb. File names are\n"
#ifdef _WIN32
    "used as given, in Unicode.\n"
#else
    "used byte for byte as given.\n"
#endif
    "\n"
    "Exit status:\n"
    "  0  done (diff: the parties are the same; apply: also when the save\n"
    "     succeeded but its report could not be written).\n"
    "  1  a savegame could not be opened, read or saved, or standard output\n"
    "     could not be written (diff: the parties differ; find: none found).\n"
    "  2  bad command line, bad edits, or a file sample will not replace;\n"
    "     nothing was written (diff: any trouble at all).\n";

const char *const VersionText =
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// What a failure of the verb being run means: its exit status, and whether
// its advice may say that nothing was written.
struct TFailureContext {
    int status = ExitFailure;
    bool writes = false;
};

int Run(const std::vector<std::string> &words, TFailureContext &failure)
{
    if (words.empty())
        UsageError("no verb given");
    const std::string &first = words[0];
    if (first == "help" || first == "--help" || first == "-h") {
        if (words.size() > 2)
            UsageError("help takes at most one verb");
        standardoutput::Write(words.size() == 2 ? VerbHelp(FindVerb(Verbs(), words[1]))
                                                : GeneralHelpHead + VerbList(Verbs()) + GeneralHelpTail);
        return ExitSuccess;
    }
    if (first == "--version") {
        standardoutput::Write(std::string("mm9party ") + ProjectVersion + "\n" + VersionText);
        return ExitSuccess;
    }
    if (first.size() > 1 && first[0] == '-')
        UsageError("unknown option '" + Excerpt(first) + "'; a verb comes first");
    const TVerb &verb = FindVerb(Verbs(), first);
    failure = {verb.troubleStatus, verb.writesSavegame};
    const std::optional<TCommand> command = ParseCommand(verb, {words.begin() + 1, words.end()});
    if (!command) {
        standardoutput::Write(VerbHelp(verb));
        return ExitSuccess;
    }
    SetShownPaths(command->arguments);
    return verb.run(*command);
}

} // namespace

int main(int argc, char **argv)
{
    os::PrepareStandardStreams();
    const std::vector<std::string> words = ProgramArguments(argc, argv);
    TFailureContext failure;
    try {
        const int status = Run(words, failure);
        standardoutput::Close();
        return status;
    } catch (const EUsageError &error) {
        PrintError(error.what());
        os::WriteStandardError("Run 'mm9party --help' for usage.\n");
        return ExitUsage;
    } catch (const EInputError &error) {
        PrintError(error.what());
        return ExitUsage;
    } catch (const partyjson::EEditError &error) {
        PrintError(error.what());
        return ExitUsage;
    } catch (const samplefile::ERefusedFile &error) {
        PrintError(error.what());
        return ExitUsage;
    } catch (const std::exception &error) {
        PrintError(MessageWithCause(error));
        if (const std::string advice = FailureAdvice(error, {"run the command again", failure.writes});
            !advice.empty())
            PrintError(advice);
        return failure.status;
    }
}
