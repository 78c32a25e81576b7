// SPDX-License-Identifier: GPL-3.0-or-later
// mm9party: the editor's party data from the command line. Writes the demo
// savegame, prints a savegame's party as JSON, and applies JSON edits in
// place through the same save path as the editor's File > Save.

#include "partyjson.h"

#include "failures.h"
#include "filestream.h"
#include "samplesave.h"
#include "savegame.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

// Exit statuses. Usage means nothing was done to any savegame.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

constexpr std::uint32_t DefaultSeed = 9;

// A command line, or an input beside the savegame, that cannot be used.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void usageError(const QString &message) { throw EUsageError(message.toStdString()); }

void printOut(const QByteArray &text) { std::fwrite(text.constData(), 1, size_t(text.size()), stdout); }
void printOut(const QString &text) { printOut(text.toUtf8()); }

void printError(const QString &message)
{
    std::fprintf(stderr, "mm9party: %s\n", message.toLocal8Bit().constData());
}

std::string localPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

const char *const GeneralHelp =
    "Usage: mm9party <verb> [options] [arguments]\n"
    "\n"
    "Reads and edits the party of a Might & Magic 9 savegame (*.hdr): the four\n"
    "characters that the mm9edit window shows.\n"
    "\n"
    "Verbs:\n"
    "  sample OUT.hdr [--seed N] [--force]  Write a synthetic demo savegame.\n"
    "  dump FILE.hdr [--editable]           Print the four characters as JSON.\n"
    "  apply FILE.hdr EDITS.json            Change the fields given in EDITS.json\n"
    "                                       and save them into FILE.hdr in place.\n"
    "  help [verb]                          Show this help, or a verb's.\n"
    "\n"
    "Run 'mm9party <verb> --help' for the details of a verb.\n"
    "\n"
    "Exit status: 0 done; 1 the savegame could not be opened, read or saved;\n"
    "2 bad command line or bad edits (no savegame was opened).\n";

const char *const SampleHelp =
    "Writes a synthetic savegame to OUT.hdr: random bytes wherever the editor\n"
    "owns nothing, and a believable party of four. The same seed always gives\n"
    "the same file. An existing file is left alone unless --force is given;\n"
    "then it is replaced as a whole, through a temporary file beside it.";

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
    "all 65 bytes in hexadecimal. The file is only read.";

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
    "PotionFlags 0 to 255, everything else 0 to 2147483647. Name, NameBytes,\n"
    "SkillListCount and SlotMarkers cannot be changed ('dump --editable'\n"
    "leaves them out). All edits are checked before the savegame is opened;\n"
    "on any fault nothing is written. The changed values are listed.";

struct TVerb {
    const char *name;
    const char *syntax; // positional arguments, for the usage line
    const char *help;
    std::function<void(QCommandLineParser &)> addOptions;
    int positionalCount;
    std::function<void(const QCommandLineParser &, const QStringList &)> run;
};

QByteArray readEdits(const QString &path)
{
    QFile file;
    const bool opened = path == QLatin1String("-") ? file.open(stdin, QIODevice::ReadOnly)
                                                   : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened)
        usageError(QStringLiteral("cannot read edits %1: %2").arg(path, file.errorString()));
    QByteArray json = file.readAll();
    if (file.error() != QFileDevice::NoError)
        usageError(QStringLiteral("cannot read edits %1: %2").arg(path, file.errorString()));
    return json;
}

std::uint32_t parseSeed(const QString &text)
{
    bool ok = false;
    const qulonglong seed = text.toULongLong(&ok, 10);
    if (!ok || seed > 0xFFFFFFFFu)
        usageError(QStringLiteral("--seed needs a whole number from 0 to 4294967295, not '%1'").arg(text));
    return static_cast<std::uint32_t>(seed);
}

void writeSample(const QString &path, const QByteArray &bytes, bool force)
{
    if (force) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            throw std::runtime_error(QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString()).toStdString());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QFileInfo info(path);
        if (info.exists() || info.isSymLink())
            usageError(QStringLiteral("%1 already exists; add --force to replace it").arg(path));
        throw std::runtime_error(QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()).toStdString());
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString reason = file.errorString();
        file.remove(); // a part of a savegame is worse than none
        throw std::runtime_error(QStringLiteral("Cannot write file %1: %2").arg(path, reason).toStdString());
    }
}

void runSample(const QCommandLineParser &parser, const QStringList &arguments)
{
    const std::uint32_t seed = parser.isSet(QStringLiteral("seed"))
                                   ? parseSeed(parser.value(QStringLiteral("seed")))
                                   : DefaultSeed;
    const std::vector<std::uint8_t> image = savegame::MakeSampleSave(seed);
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
    writeSample(arguments[0], bytes, parser.isSet(QStringLiteral("force")));
}

void runDump(const QCommandLineParser &parser, const QStringList &arguments)
{
    TCharacterTable table;
    {
        TFileStream stream(localPath(arguments[0]), TFileMode::OpenRead);
        savegame::ReadParty(stream, table);
    }
    const auto keys = parser.isSet(QStringLiteral("editable")) ? partyjson::TDumpKeys::EditableOnly
                                                               : partyjson::TDumpKeys::All;
    printOut(partyjson::PartyToJson(table, keys).toJson(QJsonDocument::Indented));
}

void runApply(const QCommandLineParser &, const QStringList &arguments)
{
    const QString &savePath = arguments[0];
    const QString &editsPath = arguments[1];
    partyjson::TPartyEdits edits;
    try {
        edits = partyjson::ParseEdits(readEdits(editsPath));
    } catch (const partyjson::EEditError &error) {
        throw partyjson::EEditError(localPath(editsPath) + ": " + error.what());
    }

    // One stream from the read to the save: the file stays ours throughout,
    // so nobody can change it between the two walks.
    TFileStream stream(localPath(savePath), TFileMode::OpenReadWrite);
    TCharacterTable table;
    savegame::ReadParty(stream, table);
    const TCharacterTable before = table;
    partyjson::ApplyEdits(edits, table);
    savegame::SaveParty(stream, table);
    stream.Close();

    const QStringList changes = partyjson::DescribeChanges(before, table);
    printOut(changes.isEmpty() ? QStringLiteral("No value changed; %1 saved.\n").arg(savePath)
                               : changes.join(QLatin1Char('\n')) + QStringLiteral("\nSaved %1.\n").arg(savePath));
}

const std::vector<TVerb> &verbs()
{
    static const std::vector<TVerb> list = {
        {"sample", "OUT.hdr", SampleHelp,
         [](QCommandLineParser &p) {
             p.addPositionalArgument(QStringLiteral("OUT.hdr"), QStringLiteral("The savegame to write."));
             p.addOption({QStringLiteral("seed"),
                          QStringLiteral("Which sample to make (default %1).").arg(DefaultSeed),
                          QStringLiteral("N")});
             p.addOption({QStringLiteral("force"), QStringLiteral("Replace OUT.hdr if it exists.")});
         },
         1, runSample},
        {"dump", "FILE.hdr", DumpHelp,
         [](QCommandLineParser &p) {
             p.addPositionalArgument(QStringLiteral("FILE.hdr"), QStringLiteral("The savegame to read."));
             p.addOption({QStringLiteral("editable"),
                          QStringLiteral("Print only the fields that apply accepts.")});
         },
         1, runDump},
        {"apply", "FILE.hdr EDITS.json", ApplyHelp,
         [](QCommandLineParser &p) {
             p.addPositionalArgument(QStringLiteral("FILE.hdr"), QStringLiteral("The savegame to change."));
             p.addPositionalArgument(QStringLiteral("EDITS.json"), QStringLiteral("The edits ('-' for standard input)."));
         },
         2, runApply},
    };
    return list;
}

const TVerb *findVerb(const QString &name)
{
    for (const TVerb &verb : verbs())
        if (name == QLatin1String(verb.name))
            return &verb;
    return nullptr;
}

// The parser's usage line reads "mm9party [options] <verb> ...": the verb
// is declared as the first positional argument.
void setUpParser(QCommandLineParser &parser, const TVerb &verb)
{
    parser.setApplicationDescription(QString::fromUtf8(verb.help));
    parser.addPositionalArgument(QLatin1String(verb.name), QStringLiteral("The verb."), QLatin1String(verb.name));
    parser.addHelpOption();
    verb.addOptions(parser);
}

int verbHelp(const TVerb &verb)
{
    QCommandLineParser parser;
    setUpParser(parser, verb);
    // The parser names the program by the path it was started with.
    QString text = parser.helpText();
    const QString usage = QStringLiteral("Usage: ");
    const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
    if (text.startsWith(usage) && options > 0)
        text.replace(usage.size(), options - usage.size(), QStringLiteral("mm9party"));
    printOut(text);
    return 0;
}

int run(const QStringList &arguments)
{
    if (arguments.size() < 2)
        usageError(QStringLiteral("no verb given"));
    const QString &name = arguments[1];
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        if (arguments.size() > 2) {
            const TVerb *verb = findVerb(arguments[2]);
            if (!verb)
                usageError(QStringLiteral("unknown verb '%1'").arg(arguments[2]));
            return verbHelp(*verb);
        }
        printOut(QByteArray(GeneralHelp));
        return 0;
    }
    const TVerb *verb = findVerb(name);
    if (!verb)
        usageError(QStringLiteral("unknown verb '%1'").arg(name));

    QCommandLineParser parser;
    setUpParser(parser, *verb);
    if (!parser.parse(arguments.mid(0, 1) + arguments.mid(2)))
        usageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return verbHelp(*verb);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != verb->positionalCount)
        usageError(QStringLiteral("%1 takes %2, given %3 argument(s)")
                       .arg(QLatin1String(verb->name), QLatin1String(verb->syntax))
                       .arg(positional.size()));
    verb->run(parser, positional);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mm9party"));
    try {
        return run(QCoreApplication::arguments());
    } catch (const EUsageError &error) {
        printError(QString::fromLocal8Bit(error.what()));
        std::fprintf(stderr, "Run 'mm9party --help' for usage.\n");
        return ExitUsage;
    } catch (const partyjson::EEditError &error) {
        printError(QString::fromLocal8Bit(error.what()));
        return ExitUsage;
    } catch (const std::exception &error) {
        printError(QString::fromLocal8Bit(MessageWithCause(error)));
        return ExitFailure;
    }
}
