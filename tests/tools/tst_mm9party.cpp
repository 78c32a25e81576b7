// SPDX-License-Identifier: GPL-3.0-or-later
// mm9party end to end: the built binary run on real files in a temporary
// directory, checked byte by byte against the core's sample builder.

#include "format/characterfields.h"
#include "format/codepage.h"
#include "format/savegame.h"
#include "otherprocess.h"
#include "partyjson.h"
#include "processend.h"
#include "samplesave.h"
#include "savefixture.h"
#include "system/filestream.h"
#include "version.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <QElapsedTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves the declaration of environ to the program. runRaw passes it to posix_spawn, so that
// the child sees the same environment as this test.
extern char **environ;
#endif

namespace {

// This must equal the seed mm9party takes when no --seed is given: makeSample and the "default
// seed" row run the tool without the option and compare its file with the sample of this seed.
constexpr std::uint32_t DefaultSeed = 9;

// The exit code stays -1 when the program did not start, crashed or overran its time. The rows
// expect 0, 1 or 2, so such a run fails the comparison of the exit code.
struct TRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

#ifdef _WIN32
// The child without a console of its own: Wine starts a console host for
// one, which holds on to the child's folder and files for a while after
// the child has ended, so that the test could not remove them.
void withoutConsole(QProcess &process, HANDLE standardOutput = nullptr)
{
    // The modifier runs when QProcess creates the child, so this has to be called before start().
    // CREATE_NO_WINDOW would still give the child a console, one without a window;
    // DETACHED_PROCESS gives it none.
    process.setCreateProcessArgumentsModifier([standardOutput](QProcess::CreateProcessArguments *arguments) {
        arguments->flags = (arguments->flags & ~DWORD(CREATE_NO_WINDOW)) | DETACHED_PROCESS;
        // A handle put in the start-up information is of use to the child only if handles are
        // inherited. The handle must also have been made inheritable, as runRaw does for its pipe.
        if (standardOutput) {
            arguments->startupInfo->hStdOutput = standardOutput;
            arguments->inheritHandles = true;
        }
    });
}
#endif

// A run that came back without a result says why in the test's log, so that
// the failing check that follows names its cause: the child never started,
// did not end in time, or ended by an exception (on Windows, an exit code
// from 0x80000000 up, which QProcess takes for a crash).
bool endedNormally(QProcess &process, bool ended, const QStringList &arguments)
{
    QString what;
    if (process.error() == QProcess::FailedToStart)
        what = QStringLiteral("did not start: %1").arg(process.errorString());
    else if (!ended)
        what = QStringLiteral("did not end in time");
    else if (process.exitStatus() != QProcess::NormalExit)
        what = QStringLiteral("crashed with exit code 0x%1").arg(quint32(process.exitCode()), 8, 16, QChar('0'));
    else
        return true;
    qWarning().noquote() << "mm9party" << what << "on" << arguments.join(' ').toUtf8().toPercentEncoding(" -_./:=\"'");
    return false;
}

TRun runTool(const QStringList &arguments, const QByteArray &input = {},
             const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
#ifdef _WIN32
    withoutConsole(process);
#endif
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(MM9PARTY_BINARY), arguments);
    if (!process.waitForStarted()) {
        endedNormally(process, false, arguments);
        return {};
    }
    process.write(input);
    process.closeWriteChannel();
    if (!endedNormally(process, WaitForProcessEnd(process, 60000), arguments))
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), QString::fromUtf8(process.readAllStandardError())};
}

// A step that finds nothing gives an empty value in Qt's JSON classes. Output that is not JSON, or
// has too few characters, therefore ends as an empty object here, and the caller's comparison
// fails instead of the test crashing.
QJsonObject character(const QByteArray &dump, int k)
{
    return QJsonDocument::fromJson(dump).object().value("characters").toArray().at(k).toObject();
}

// Where a field lies in the file, worked out from the block layout itself
// rather than through the walks: block start, then the anchors X (the
// resistances) and Z (the tail after the marker entries).
enum class TAnchor {
    Block,
    X,
    Z
};

// With 2 entries, 3 listed skills and 1 marker, X is 125 + 56 = 181, Y is 181 + 50 + 90 = 321 and
// Z is 321 + 64 + 30 = 415. An offset of 4 from Z then lies 419 bytes into the block. The party
// passed in must be the one the file was built from, because its counts move the anchors.
qint64 fieldOffset(const savegame::TSampleParty &party, int k, TAnchor anchor, int offset)
{
    const std::int64_t start = savegame::BlockOffsets(party)[std::size_t(k)];
    const TCharacter &c = party.table[std::size_t(k)];
    // A marker word adds a 30-byte entry when it is exactly 1. Other values, zero or not, add
    // none.
    int m = 0;
    for (std::uint32_t word : c.SlotMarkers)
        m += word == 1;
    // The count is widened before it is multiplied, so the sum is done in 64 bits throughout.
    const qint64 x = 125 + 28 * qint64(party.entryCounts[std::size_t(k)]);
    const qint64 y = x + 50 + 30 * qint64(c.SkillListCount);
    const qint64 z = y + 64 + 30 * qint64(m);
    // Fields before the first variable list count from the block's start, which is why
    // TAnchor::Block adds nothing.
    return start + offset + (anchor == TAnchor::X ? x : (anchor == TAnchor::Z ? z : 0));
}

// Where the child's standard output goes.
enum class TOutputTo {
    // The output goes to a file named "out" in the captures directory, which runRaw reads back
    // after the child has ended.
    Captured,
    FullDevice, // /dev/full: every write fails with ENOSPC
    ClosedPipe, // a pipe nobody reads: every write fails
};

// What standard input reads when a case gives it nothing.
const QByteArray NullInput = QProcess::nullDevice().toUtf8();

// The system's words for the failures the cases provoke: the platform's
// codes, since Wine's texts are not Windows' own.
#ifdef _WIN32
const QByteArray ClosedPipeText = QByteArray::fromStdString(SystemErrorText(ERROR_NO_DATA));
const QString NoSuchFileText = QString::fromStdString(SystemErrorText(ERROR_FILE_NOT_FOUND));
#else
// These are the C library's English words for EPIPE and ENOENT, which the expected messages
// contain as they stand.
const QByteArray ClosedPipeText("Broken pipe");
const QString NoSuchFileText("No such file or directory");
#endif

struct TRawRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

#ifdef _WIN32
// Runs mm9party in a directory with arguments in UTF-8, which become the
// Unicode command line; standard input from a file named relative to it.
TRawRun runRaw(const std::string &directory, const QByteArrayList &arguments, TOutputTo outputTo,
               const std::string &input, const std::string &captures)
{
    QStringList words;
    for (const QByteArray &argument : arguments)
        words << QString::fromUtf8(argument);
    const QDir in(QString::fromStdString(directory));
    const QString outFile = QString::fromStdString(captures + "/out");
    const QString errFile = QString::fromStdString(captures + "/err");
    QFile::remove(outFile);

    QProcess process;
    process.setWorkingDirectory(in.path());
    process.setStandardInputFile(in.filePath(QString::fromStdString(input)));
    process.setStandardErrorFile(errFile);
    HANDLE pipeWriteEnd = nullptr;
    if (outputTo == TOutputTo::Captured) {
        process.setStandardOutputFile(outFile);
        withoutConsole(process);
    } else {
        // QProcess has no closed pipe to offer: one is made here, its read
        // end closed before the child can write, and handed to the child.
        process.setStandardOutputFile(QProcess::nullDevice());
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE readEnd = nullptr;
        if (!CreatePipe(&readEnd, &pipeWriteEnd, &inherited, 0))
            return {};
        CloseHandle(readEnd);
        withoutConsole(process, pipeWriteEnd);
    }
    process.start(QStringLiteral(MM9PARTY_BINARY), words);
    const bool ended = endedNormally(process, WaitForProcessEnd(process, 120000), words);
    if (pipeWriteEnd)
        CloseHandle(pipeWriteEnd);
    if (!ended)
        return {};
    return {process.exitCode(), readFile(outFile), readFile(errFile)};
}

#else
// Runs the program words[0] with the words as its arguments, arranged by
// actions (which it destroys), and waits for it; its exit code, or -1 where
// it did not start or did not exit.
int spawnAndWait(std::vector<std::string> words, posix_spawn_file_actions_t &actions)
{
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<std::string> commandLine(std::vector<std::string> words, const QByteArrayList &arguments)
{
    for (const QByteArray &argument : arguments)
        words.push_back(argument.toStdString());
    return words;
}

// Runs mm9party in a directory with arguments as raw bytes, which QProcess
// would decode; standard input from a file named relative to it.
TRawRun runRaw(const std::string &directory, const QByteArrayList &arguments, TOutputTo outputTo,
               const std::string &input, const std::string &captures)
{
    const std::string outFile = captures + "/out";
    const std::string errFile = captures + "/err";
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    if (outputTo == TOutputTo::Captured)
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    else if (outputTo == TOutputTo::FullDevice)
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    else if (::pipe2(pipeEnds, O_CLOEXEC) == 0) {
        ::close(pipeEnds[0]); // closed before the child can write
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    const int exitCode = spawnAndWait(commandLine({MM9PARTY_BINARY}, arguments), actions);
    if (pipeEnds[1] >= 0)
        ::close(pipeEnds[1]);
    if (exitCode < 0)
        return {};
    const auto slurp = [](const std::string &path) { return toQByteArray(readBytes(path)); };
    return {exitCode, slurp(outFile), slurp(errFile)};
}

// Runs mm9party on a pseudo-terminal (tests/support/onterminal.cpp), its
// output and error both there: every byte the terminal got.
TRawRun runOnTerminal(const QByteArrayList &arguments, const std::string &captures)
{
    const std::string outFile = captures + "/terminal";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int exitCode = spawnAndWait(commandLine({ONTERMINAL_BINARY, MM9PARTY_BINARY}, arguments), actions);
    if (exitCode < 0)
        return {};
    return {exitCode, toQByteArray(readBytes(outFile)), {}};
}

#endif

// What a terminal would take for a command: each control character but
// newline (below U+0020, U+007F, U+0080 to U+009F), and one more for text
// that is not UTF-8, whose stray bytes a terminal may read as C1 controls.
int rawControls(const QByteArray &shown)
{
    int count = shown.isValidUtf8() ? 0 : 1;
    for (const QChar c : QString::fromUtf8(shown))
        if (c != QLatin1Char('\n') && (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)))
            ++count;
    return count;
}

#ifdef _WIN32
// The directory's names in UTF-8, dot files included.
QByteArrayList namesIn(const std::string &directory)
{
    QByteArrayList names;
    const auto all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString &name : QDir(QString::fromStdString(directory)).entryList(all))
        names << name.toUtf8();
    std::sort(names.begin(), names.end());
    return names;
}

// A missing file gives INVALID_FILE_ATTRIBUTES, in which every bit is set, the read-only one too.
// The case that tests that bit checks the directory's names as well.
DWORD attributesOf(const std::string &path)
{
    return GetFileAttributesW(QString::fromStdString(path).toStdWString().c_str());
}
#else
// The mask drops the file type and keeps the permission bits with set-id and sticky, so a regular
// file of mode 0100640 gives "640". A file that cannot be looked up gives "none", which equals no
// mode.
std::string octalMode(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? QByteArray::number(st.st_mode & 07777, 8).toStdString() : "none";
}

// The directory's names as bytes, dot files included.
QByteArrayList namesIn(const std::string &directory)
{
    QByteArrayList names;
    // A directory that cannot be opened gives an empty list, which then differs from the names a
    // case expects.
    if (DIR *dir = ::opendir(directory.c_str())) {
        while (const dirent *entry = ::readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        ::closedir(dir);
    }
    // readdir gives the entries in no set order, so they are sorted before a case compares them.
    std::sort(names.begin(), names.end());
    return names;
}

#endif

// Reads the party back from the disk through the core's own reader, so a check sees what was
// really saved and not only what mm9party reported.
TCharacterTable partyOf(const std::string &path)
{
    TCharacterTable table;
    TFileStream stream(path, TFileMode::OpenRead);
    savegame::ReadParty(stream, table);
    return table;
}

// The cases build these bytes once for the file and again for the comparison, so they rely on the
// builder giving the same bytes for the same seed.
Bytes sampleBytes(std::uint32_t seed = DefaultSeed) { return savegame::MakeSampleSave(seed); }

// The default sample with values no window could type, as another program
// might have left them.
Bytes oddSample()
{
    // The values lie beyond what an edit may set: 2147483648 is one above the largest level, class
    // 14 is already refused, and a rank goes up to 4 for N/A. The same function builds both the
    // file and the expected bytes.
    savegame::TSampleParty party = savegame::MakeSampleParty(DefaultSeed);
    party.table[1].Experience = 4294967295u;
    party.table[1].Level = 2147483648u;
    party.table[2].ClassIndex = 99;
    party.table[3].SkillRanks[5] = 7;
    party.table[0].Stats[4] = 3000000000u;
    return savegame::BuildSaveImage(party, DefaultSeed);
}

// The default sample with two values changed through the core, so exactly
// these two differ from it.
savegame::TSampleParty changedParty()
{
    // The tests rely on these two edits: the diff cases expect exactly two lines, for
    // characters[1].Level and characters[3].Stats[2]. A further change here would have to be added
    // to them.
    savegame::TSampleParty party = savegame::MakeSampleParty(DefaultSeed);
    party.table[1].Level = 77;
    party.table[3].Stats[2] = 55;
    return party;
}

// Files in the case's directory before the run, and what must hold after
// it (an empty text when all is well). Both get the directory's path with a
// trailing slash.
using TPrepare = std::function<void(const std::string &)>;
using TCheck = std::function<QString(const std::string &, const TRawRun &)>;

// The bytes FF and FE occur nowhere in valid UTF-8, so a program that decoded this name on the way
// would lose it.
constexpr const char *NonUtf8Name = "\xff\xfe.hdr";

// Its signature is that of TPrepare, so a row can use it directly when the sample as a.hdr is all
// it needs.
void putSample(const std::string &dir) { writeBytes(dir + "a.hdr", sampleBytes()); }

// Success is an empty text, so several checks can be joined with +: the sum is empty when each of
// them passed, and otherwise holds the texts of those that did not.
QString expect(bool ok, const QString &what) { return ok ? QString() : what; }

QString unchanged(const std::string &path, const Bytes &bytes)
{
    return expect(readBytes(path) == bytes, QString::fromStdString(path) + " changed");
}

// A name no ANSI code page holds whole, in UTF-8.
constexpr const char *UnicodeName = "Grüße-竜.hdr";

// Files of UTF-8 names, which the system takes as such on both platforms.
void putNamed(const std::string &path, const Bytes &bytes)
{
    // QVERIFY in a helper records the failure and returns from the helper alone. The calling case
    // goes on, but the row still counts as failed.
    QVERIFY(writeFile(QString::fromStdString(path), toQByteArray(bytes)));
}
// The path goes through QString, which keeps a UTF-8 name intact on Windows. The narrow name that
// readBytes hands to the standard stream would be taken in the ANSI code page there.
QByteArray namedBytes(const std::string &path) { return readFile(QString::fromStdString(path)); }

// Makes a file one that may not be written: no write permission bits on
// Linux, the read-only attribute on Windows. The cause the core gives.
#ifdef _WIN32
void makeReadOnly(const std::string &path)
{
    // The call sets the whole attribute word. Before the file can be removed or written again, the
    // attribute has to be taken off, as removeBoth does in the VirtualStore case.
    QVERIFY(SetFileAttributesW(QString::fromStdString(path).toStdWString().c_str(), FILE_ATTRIBUTE_READONLY));
}
const QByteArray ReadOnlyCause("the file is marked read-only");
#else
void makeReadOnly(const std::string &path)
{
    // Root may write to a file in spite of mode 0444. For the case to pass under root too, the
    // refusal has to come from the program looking at the mode, not from the system's open.
    QVERIFY(::chmod(path.c_str(), 0444) == 0);
}
const QByteArray ReadOnlyCause("the file has no write permission bits");
#endif

// A file another program keeps open until the case has run: on Windows
// with share mode 0, held by this test, which is another program to
// mm9party; on Linux by a shell, as a game would.
#ifdef _WIN32
class THeldFile {
public:
    // Share mode 0 refuses other opens of the file until the handle is closed, for reading as well
    // as for writing. The file has to be written before it is held.
    explicit THeldFile(const std::string &path)
        : handle_(CreateFileW(QString::fromStdString(path).toStdWString().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~THeldFile() { CloseHandle(handle_); }
    // Two copies would close the same handle twice, so the class cannot be copied.
    THeldFile(const THeldFile &) = delete;
    THeldFile &operator=(const THeldFile &) = delete;
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};
#else
class THeldFile : public TOtherProcess {
public:
    // The base class starts the shell and waits up to 5 seconds for its first words, so the file
    // is normally open before mm9party runs. Its destructor ends the shell by closing the shell's
    // standard input.
    explicit THeldFile(const std::string &path) : TOtherProcess(QString::fromStdString(path), OpenOnly) {}
    bool Held() const { return true; }
};
#endif
// The holder outlives the prepare function that made it, because the file has to stay held while
// mm9party runs. unixConventions lets it go straight after the run and before the checks, which
// could not read the file on Windows otherwise.
std::unique_ptr<THeldFile> heldFile;

// Who else has the newest save while mm9party reads.
enum class TOtherHolder {
    Reader, // another program reads it, sharing it as readers do
    Editor, // an editor has it open, and keeps it to itself
};

// A reader that shares the file: on Windows with share modes read and
// write, held by this test, which is another program to mm9party; on Linux
// by a shell.
#ifdef _WIN32
class TSharingReader {
public:
    explicit TSharingReader(const std::string &path)
        : handle_(CreateFileW(QString::fromStdString(path).toStdWString().c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr))
    {
    }
    ~TSharingReader() { CloseHandle(handle_); }
    TSharingReader(const TSharingReader &) = delete;
    TSharingReader &operator=(const TSharingReader &) = delete;
    bool Held() { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};
#else
class TSharingReader : public TOtherProcess {
public:
    explicit TSharingReader(const std::string &path) : TOtherProcess(QString::fromStdString(path), OpenOnly) {}
    bool Held() { return Answer() == QStringLiteral("held"); }
};
#endif

void holdFile(const std::string &path)
{
    heldFile = std::make_unique<THeldFile>(path);
    QVERIFY(heldFile->Held());
}

} // namespace

Q_DECLARE_METATYPE(TAnchor)
Q_DECLARE_METATYPE(TOutputTo)
Q_DECLARE_METATYPE(TPrepare)
Q_DECLARE_METATYPE(TCheck)
Q_DECLARE_METATYPE(TOtherHolder)

class TestMm9Party : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each row of a table, not once for each function, so no
    // row sees the files of another.
    void init();
    void cleanup();

    // Qt Test pairs a function with its table by name: the slot ending in _data fills the rows,
    // and the slot without the ending runs once for each of them. A renamed test needs both names
    // changed.
    void sampleThenDumpGivesTheSampleParty_data();
    void sampleThenDumpGivesTheSampleParty();
    void sampleRefusesToOverwriteWithoutForce();

    void applyChangesExactlyTheEditedField_data();
    void applyChangesExactlyTheEditedField();
    void copyBringsTheCharactersValues_data();
    void copyBringsTheCharactersValues();
    void copyRefusesAndLeavesTheTarget_data();
    void copyRefusesAndLeavesTheTarget();
    void copyTakesAValuePastTheListThatTheTargetHolds();
    void applyRefusesBadEditsAndLeavesTheFile_data();
    void applyRefusesBadEditsAndLeavesTheFile();

    void savegameFailuresExitOne_data();
    void savegameFailuresExitOne();

    void commandLine_data();
    void commandLine();
    void everyKeyIsListedWhereDumpIsDescribed_data();
    void everyKeyIsListedWhereDumpIsDescribed();
    void helpDumpNotesWhatAKeyAloneDoesNotTell_data();
    void helpDumpNotesWhatAKeyAloneDoesNotTell();
    void helpDumpWrapsTheKeysAtItsWidth();
    void completionOffersWhatTheHelpNames();

    void unixConventions_data();
    void unixConventions();

    void findListsTheSavegamesFound_data();
    void findListsTheSavegamesFound();
    void namesShowInTheCodePageTheirGameRanUnder_data();
    void namesShowInTheCodePageTheirGameRanUnder();
    void namesShowInTheSystemsAnsiCodePage();
    void readersGoBesideOtherPrograms_data();
    void readersGoBesideOtherPrograms();
#ifndef _WIN32
    void sampleKilledLeavesNothingBehind();
#else
    void sampleRemovesWhatAKilledSampleLeft_data();
    void sampleRemovesWhatAKilledSampleLeft();
#endif

    void nothingRawReachesATerminal_data();
    void nothingRawReachesATerminal();
    void jsonHoldsEveryNameByteOfEveryCodePage_data();
    void jsonHoldsEveryNameByteOfEveryCodePage();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    // Gives the full path of a name in the row's directory, without creating anything there.
    QString path(const QString &name) const { return dir_->filePath(name); }
    // The demo file of the default seed, written by mm9party itself.
    bool makeSample(const QString &file);
};

void TestMm9Party::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // When this fails in init, Qt Test does not run the test function for the row.
    QVERIFY(dir_->isValid());
}

// Out of the directory before it goes: Windows removes no folder that is
// a program's current one.
void TestMm9Party::cleanup()
{
    QDir::setCurrent(QDir::tempPath());
    // Destroying the QTemporaryDir removes the directory with all that the row left in it.
    dir_.reset();
}

bool TestMm9Party::makeSample(const QString &file)
{
    // Compares the file as well as the exit code, so a case that starts from it knows each byte.
    // Expected offsets can then be worked out from MakeSampleParty with the same seed.
    return runTool({"sample", file}).exitCode == 0 && readFile(file) == toQByteArray(savegame::MakeSampleSave(DefaultSeed));
}

void TestMm9Party::sampleThenDumpGivesTheSampleParty_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("default seed") << QStringList() << quint32(DefaultSeed);
    QTest::newRow("seed 1") << QStringList({"--seed", "1"}) << quint32(1);
    QTest::newRow("largest seed") << QStringList({"--seed", "4294967295"}) << quint32(4294967295u);
    // Finding no file to replace leaves errno set; the new file is still
    // written and closed without a failure.
    QTest::newRow("--force where no file is yet") << QStringList({"--force"}) << quint32(DefaultSeed);
}

void TestMm9Party::sampleThenDumpGivesTheSampleParty()
{
    QFETCH(QStringList, options);
    QFETCH(quint32, seed);
    const QString file = path("demo.hdr");

    const TRun sample = runTool(QStringList({"sample", file}) + options);
    QCOMPARE(sample.exitCode, 0);
    QCOMPARE(readFile(file), toQByteArray(savegame::MakeSampleSave(seed)));

    const TRun dump = runTool({"dump", file});
    QCOMPARE(dump.exitCode, 0);
    QJsonParseError error{};
    const QJsonDocument dumped = QJsonDocument::fromJson(dump.out, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(dumped.object().value("characters").toArray().size(), 4);
    // Its names in the code page this system gives the file, as the
    // program, started with this process's environment, chose it.
    QCOMPARE(dumped, partyjson::PartyToJson(savegame::MakeSampleParty(seed).table, partyjson::TDumpKeys::All,
                                            codepage::ChoiceFor(QFile::encodeName(file).toStdString())));
    QCOMPARE(readFile(file), toQByteArray(savegame::MakeSampleSave(seed))); // dump only reads
}

void TestMm9Party::sampleRefusesToOverwriteWithoutForce()
{
    const QString file = path("mine.hdr");
    // The content is no savegame at all: the refusal has to rest on the name being taken, not on
    // what the file holds.
    const QByteArray precious("a savegame someone cares about");
    QVERIFY(writeFile(file, precious));

    const TRun refused = runTool({"sample", file});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains(QDir::toNativeSeparators(file) + " already exists"), qPrintable(refused.err));
    QCOMPARE(readFile(file), precious);

    // Seed 2 differs from the default, so the bytes that follow show that both --force and --seed
    // were taken.
    const TRun forced = runTool({"sample", file, "--force", "--seed", "2"});
    QCOMPARE(forced.exitCode, 0);
    QCOMPARE(readFile(file), toQByteArray(savegame::MakeSampleSave(2)));
    // The replacement went through a temporary file, which is gone again.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"mine.hdr"}));
}

void TestMm9Party::applyChangesExactlyTheEditedField_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("element"); // -1 for a single number
    QTest::addColumn<quint32>("value");
    QTest::addColumn<TAnchor>("anchor");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("stored"); // as the file holds it
    QTest::addColumn<QString>("said");   // apply's line, with the old value left out

    QTest::newRow("Level of character 1") << 1 << "Level" << -1 << 77u << TAnchor::Block << 65 << 4 << 77u << "Character2: Level: * -> 77";
    QTest::newRow("Experience at the top of the range")
        << 0 << "Experience" << -1 << 2147483647u << TAnchor::Block << 69 << 4 << 2147483647u << "Character1: Experience: * -> 2147483647";
    QTest::newRow("HitPoints of character 3") << 3 << "HitPoints" << -1 << 4321u << TAnchor::Block << 77 << 4 << 4321u << "Character4: Hit Points: * -> 4321";
    QTest::newRow("Spirit resistance of character 2")
        << 2 << "Resistances" << 3 << 99u << TAnchor::X << 12 << 4 << 99u << "Character3: Spirit resistance: * -> 99";
    QTest::newRow("ClassIndex of character 3") << 3 << "ClassIndex" << -1 << 13u << TAnchor::Z << 4 << 4 << 13u << "Character4: Class: * -> Druid";
    QTest::newRow("SkillPoints of character 1") << 1 << "SkillPoints" << -1 << 250u << TAnchor::Z << 60 << 4 << 250u << "Character2: Skill Points: * -> 250";
    QTest::newRow("Luck of character 0") << 0 << "Stats" << 5 << 1000u << TAnchor::Z << 78 + 25 << 4 << 1000u << "Character1: Luck: * -> 1000";
    QTest::newRow("Speed potion flag of character 1")
        << 1 << "PotionFlags" << 4 << 1u << TAnchor::Z << 82 + 20 << 1 << 1u << "Character2: Speed potion flag: * -> 1";
    QTest::newRow("Meditation level of character 2")
        << 2 << "SkillLevels" << 22 << 60u << TAnchor::Z << 157 + 88 << 4 << 60u << "Character3: Meditation skill level: * -> 60";
    QTest::newRow("Blade rank to N/A, stored as -1")
        << 0 << "SkillRanks" << 0 << 4u << TAnchor::Z << 249 << 4 << 0xFFFFFFFFu << "Character1: Blade rank: * -> N/A";
    QTest::newRow("Bow rank from N/A to GM") << 2 << "SkillRanks" << 2 << 3u << TAnchor::Z << 249 + 8 << 4 << 3u << "Character3: Bow rank: N/A -> GM";
}

// The edit goes in as JSON with the character named by "index" and every
// other value of an array as it was; exactly the field's bytes change.
void TestMm9Party::applyChangesExactlyTheEditedField()
{
    QFETCH(int, k);
    QFETCH(QString, key);
    QFETCH(int, element);
    QFETCH(quint32, value);
    QFETCH(TAnchor, anchor);
    QFETCH(int, offset);
    QFETCH(int, width);
    QFETCH(quint32, stored);
    QFETCH(QString, said);

    const QString file = path("party.hdr");
    QVERIFY(makeSample(file));
    const QByteArray before = readFile(file);
    const savegame::TSampleParty party = savegame::MakeSampleParty(DefaultSeed);

    QJsonObject edit{{"index", k}};
    if (element < 0) {
        edit.insert(key, qint64(value));
    } else {
        QJsonArray values = character(runTool({"dump", file}).out, k).value(key).toArray();
        QVERIFY(element < values.size());
        values[element] = qint64(value);
        edit.insert(key, values);
    }
    const QString edits = path("edits.json");
    QVERIFY(writeFile(edits, QJsonDocument(QJsonObject{{"characters", QJsonArray{edit}}}).toJson()));

    const TRun apply = runTool({"apply", file, edits});
    QCOMPARE(apply.exitCode, 0);
    // In the window's words; "*" stands for the sample's old value.
    const QStringList lines = QString::fromUtf8(apply.out).split('\n');
    const QRegularExpression line('^' + QRegularExpression::escape(said).replace("\\*", "[^ ]+") + '$');
    QVERIFY2(lines.size() == 3 && line.match(lines[0]).hasMatch(), apply.out.constData());

    const QByteArray after = readFile(file);
    QCOMPARE(after.size(), before.size());
    const qint64 at = fieldOffset(party, k, anchor, offset);
    QByteArray expected(width, '\0');
    for (int i = 0; i < width; ++i)
        expected[i] = char(stored >> (8 * i));
    QVERIFY2(before.mid(at, width) != expected, "the row must change the field");
    QCOMPARE(after.mid(at, width), expected);
    for (qint64 i = 0; i < after.size(); ++i)
        if (i < at || i >= at + width)
            QVERIFY2(after[i] == before[i], qPrintable(QString("byte %1 changed").arg(i)));

    const QJsonValue shown = character(runTool({"dump", file}).out, k).value(key);
    QCOMPARE((element < 0 ? shown : shown.toArray().at(element)).toInteger(), qint64(value));
}

// A party of the default seed with one value past what a player may type.
QByteArray partyWithClass(int k, std::uint32_t classIndex)
{
    savegame::TSampleParty party = savegame::MakeSampleParty(DefaultSeed);
    party.table[std::size_t(k)].ClassIndex = classIndex;
    return toQByteArray(savegame::BuildSaveImage(party, DefaultSeed));
}

void TestMm9Party::copyBringsTheCharactersValues_data()
{
    QTest::addColumn<bool>("sameFile");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("fields"); // empty: no --fields
    QTest::newRow("every editable field, Character1 into Character3") << false << 1 << 3 << "";
    QTest::newRow("every editable field, Character4 into Character1") << false << 4 << 1 << "";
    QTest::newRow("--fields Stats,SkillLevels,SkillRanks") << false << 2 << 2 << "Stats,SkillLevels,SkillRanks";
    QTest::newRow("--fields ClassIndex alone") << false << 3 << 4 << "ClassIndex";
    QTest::newRow("within one save, Character2 into Character4") << true << 2 << 4 << "";
}

// Checked field by field against 'dump --editable' of the source: each
// copied field holds the source's values, every other value of the target
// (its name, its other characters, the fields left out) stays as it was.
void TestMm9Party::copyBringsTheCharactersValues()
{
    QFETCH(bool, sameFile);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, fields);

    const QString target = path("target.hdr");
    QVERIFY(makeSample(target));
    const QString source = sameFile ? target : path("source.hdr");
    if (!sameFile)
        QCOMPARE(runTool({"sample", source, "--seed", "3"}).exitCode, 0);
    const QJsonObject copied = character(runTool({"dump", "--editable", source}).out, from - 1);
    const QByteArray before = runTool({"dump", target}).out;

    QStringList arguments{"copy", source, target, "--from", QString::number(from), "--to", QString::number(to)};
    if (!fields.isEmpty())
        arguments << "--fields" << fields;
    const TRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.endsWith("Saved " + QDir::toNativeSeparators(target).toUtf8() + ".\n"), run.out.constData());

    const QByteArray after = runTool({"dump", target}).out;
    const QStringList named = fields.isEmpty() ? copied.keys() : fields.split(',');
    int checked = 0;
    for (int k = 0; k < int(CharacterCount); ++k) {
        const QJsonObject was = character(before, k);
        const QJsonObject now = character(after, k);
        for (const QString &key : was.keys()) {
            const bool copiedHere = k == to - 1 && named.contains(key);
            QVERIFY2(now.value(key) == (copiedHere ? copied.value(key) : was.value(key)),
                     qPrintable(QString("Character%1 %2").arg(k + 1).arg(key)));
            checked += copiedHere ? 1 : 0;
        }
    }
    QCOMPARE(checked, named.size());
}

void TestMm9Party::copyRefusesAndLeavesTheTarget_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    const QByteArray sample = toQByteArray(savegame::MakeSampleSave(DefaultSeed));
    const QByteArray pastTheList = partyWithClass(0, 14);
    QTest::newRow("Character 0") << sample << sample << QStringList{"--from", "0", "--to", "1"} << 2
                                 << "--from needs a character from 1 to 4, not '0'";
    QTest::newRow("Character 5") << sample << sample << QStringList{"--from", "1", "--to", "5"} << 2
                                 << "--to needs a character from 1 to 4, not '5'";
    QTest::newRow("a character counted from 0 as apply's index is") << sample << sample
                                                                    << QStringList{"--from", "01", "--to", "1"} << 2
                                                                    << "--from needs a character from 1 to 4";
    QTest::newRow("no --to") << sample << sample << QStringList{"--from", "1"} << 2
                             << "--to is required: a character from 1 to 4";
    QTest::newRow("an unknown field") << sample << sample
                                      << QStringList{"--from", "1", "--to", "2", "--fields", "Stats,Charm"} << 2
                                      << "--fields: 'Charm' is no field that copy takes";
    QTest::newRow("the name, which a save never writes")
        << sample << sample << QStringList{"--from", "1", "--to", "2", "--fields", "Name"} << 2
        << "--fields: 'Name' is no field that copy takes";
    QTest::newRow("a layout counter") << sample << sample
                                      << QStringList{"--from", "1", "--to", "2", "--fields", "SlotMarkers"} << 2
                                      << "--fields: 'SlotMarkers' is no field";
    QTest::newRow("a class past the list") << pastTheList << sample << QStringList{"--from", "1", "--to", "2"} << 2
                                           << "characters[1].ClassIndex: 14 is out of range";
    QTest::newRow("a class past the list, alone")
        << pastTheList << sample << QStringList{"--from", "1", "--to", "2", "--fields", "ClassIndex"} << 2
        << "characters[1].ClassIndex: 14 is out of range";
}

// Nothing of the target changes, and the message says why.
void TestMm9Party::copyRefusesAndLeavesTheTarget()
{
    QFETCH(QByteArray, source);
    QFETCH(QByteArray, target);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QVERIFY(writeFile(path("source.hdr"), source));
    QVERIFY(writeFile(path("target.hdr"), target));
    const TRun run = runTool(QStringList{"copy", path("source.hdr"), path("target.hdr")} + options);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(readFile(path("target.hdr")), target);
}

// As apply does: what the target's character holds already is no new value.
void TestMm9Party::copyTakesAValuePastTheListThatTheTargetHolds()
{
    QVERIFY(writeFile(path("source.hdr"), partyWithClass(0, 14)));
    QVERIFY(writeFile(path("target.hdr"), partyWithClass(1, 14)));
    const TRun run = runTool({"copy", path("source.hdr"), path("target.hdr"), "--from", "1", "--to", "2"});
    QCOMPARE(run.exitCode, 0);
    const QJsonObject source = character(runTool({"dump", "--editable", path("source.hdr")}).out, 0);
    QCOMPARE(character(runTool({"dump", "--editable", path("target.hdr")}).out, 1), source);
    QCOMPARE(source.value("ClassIndex").toInt(), 14);
}

void TestMm9Party::applyRefusesBadEditsAndLeavesTheFile_data()
{
    QTest::addColumn<QByteArray>("edits"); // empty: no edits file at all
    QTest::addColumn<QString>("message");

    QTest::newRow("level out of range")
        << QByteArray(R"({"characters": [{"Level": 2147483648}]})") << "characters[0].Level: 2147483648 is out of range";
    QTest::newRow("class out of range after a good edit")
        << QByteArray(R"({"characters": [{"Level": 3}, {"ClassIndex": 14}]})") << "characters[1].ClassIndex: 14";
    QTest::newRow("bad JSON") << QByteArray("{\"characters\": [\n  {\"Level\": 1}") << "edits.json: line 2, column 15";
    QTest::newRow("name") << QByteArray(R"({"characters": [{"Name": "Zed"}]})") << "Name cannot be changed";
    QTest::newRow("the name's bytes") << QByteArray(R"({"characters": [{"NameBytes": "5a656400"}]})")
                                      << "NameBytes cannot be changed";
    // The open's own refusal, not what reading a descriptor never had says.
    QTest::newRow("missing edits file") << QByteArray() << "edits.json: " + NoSuchFileText;
    QTest::newRow("a key twice in a character")
        << QByteArray(R"({"characters": [{"Level": 5, "Le\u0076el": 6}]})")
        << R"(characters[0]: the key "Level" appears twice)";
    QTest::newRow("the characters twice")
        << QByteArray(R"({"characters": [{"Level": 5}], "characters": []})")
        << R"(the top level: the key "characters" appears twice)";
    QTest::newRow("a number beyond 2^53, as typed")
        << QByteArray(R"({"characters": [{}, {"Stats": [1, 2, 3, 4, 5, 9007199254740993]}]})")
        << "characters[1].Stats[5]: 9007199254740993 is out of range";
}

void TestMm9Party::applyRefusesBadEditsAndLeavesTheFile()
{
    QFETCH(QByteArray, edits);
    QFETCH(QString, message);
    const QString file = path("party.hdr");
    QVERIFY(makeSample(file));
    const QString editsFile = path("edits.json");
    // With empty edits no file is made, and apply gets the name of one that does not exist.
    if (!edits.isEmpty())
        QVERIFY(writeFile(editsFile, edits));

    const TRun apply = runTool({"apply", file, editsFile});
    // Bad edits give exit code 2 and a savegame that fails gives 1, so a script can tell the two
    // apart.
    QCOMPARE(apply.exitCode, 2);
    QVERIFY2(apply.err.contains(message), qPrintable(apply.err));
    QCOMPARE(readFile(file), toQByteArray(savegame::MakeSampleSave(DefaultSeed)));
}

void TestMm9Party::savegameFailuresExitOne_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<qint64>("length");   // of the savegame; -1 for no file
    QTest::addColumn<QString>("message"); // FILE: the savegame's path
    QTest::addColumn<bool>("held");       // by another editor, this test, for the length of the run

    // The entry after the last character's is where the fourth block ends, so a file of end - 1
    // bytes lacks just the last byte of the party.
    const qint64 end = savegame::BlockOffsets(savegame::MakeSampleParty(DefaultSeed))[CharacterCount];
    // The message and its cause on one line; a short file's figure is where
    // the first field that does not fit ends.
    const auto incomplete = [](qint64 size, const char *field, qint64 fieldEnd) {
        // Each arg() call fills the lowest marker still left, so the order of the calls is the
        // order of %1, %2 and %3.
        return QString("The file FILE is not a complete savegame: the file has %1 bytes, "
                       "but %2 ends at byte %3\n")
            .arg(size)
            .arg(field)
            .arg(fieldEnd);
    };
    // The first block starts at byte 120088 and the name is 65 bytes long, which makes 120153. The
    // next row, one byte short of the party, has to name the same field.
    QTest::newRow("dump: 1000 bytes")
        << "dump" << qint64(1000) << incomplete(1000, "Character1's Name", 120153) << false;
    QTest::newRow("dump: one byte before the party")
        << "dump" << qint64(120087) << incomplete(120087, "Character1's Name", 120153) << false;
    QTest::newRow("dump: ends inside the fourth block")
        << "dump" << end - 1 << incomplete(end - 1, "Character4's Meditation rank", end) << false;
    // A file failure is followed by what to do about it.
    QTest::newRow("dump: missing file")
        << "dump" << qint64(-1)
        << "Cannot open file FILE: " + NoSuchFileText + "\nmm9party: Check that the file is still where it was (it may have been moved, renamed or deleted), then run the command again.\n"
        << false;
    // apply reads the party before it writes, so it must give the same message as dump and leave
    // the short file as it is.
    QTest::newRow("apply: ends inside the fourth block")
        << "apply" << end - 1 << incomplete(end - 1, "Character4's Meditation rank", end) << false;
    QTest::newRow("apply: missing file")
        << "apply" << qint64(-1)
        << "Cannot open file FILE: " + NoSuchFileText + "\nmm9party: Check that the file is still where it was (it may have been moved, renamed or deleted), then run the command again. Nothing was written.\n"
        << false;
    // Two savers: the one that has the file keeps it, undisturbed (on Linux,
    // the refused one looks before it opens, so the holder's lease stays
    // whole); the other is told why.
    QTest::newRow("apply: another editor has the file")
        << "apply" << qint64(120088 * 2)
        << "Cannot open file FILE: another program has the file open\nmm9party: Close the game, or the other program that has the file open, then run the command again. Nothing was written.\n"
        << true;
    // The core's read-write stream keeps a second mm9party out even when it wants to read, on
    // Linux too. The content does not matter, since the run is refused at the open; left() takes
    // 240176 bytes of the sample, or all of it if it is shorter.
    QTest::newRow("dump: another editor has the file")
        << "dump" << qint64(120088 * 2)
        << "Cannot open file FILE: another program has the file open\nmm9party: Close the game, or the other program that has the file open, then run the command again.\n"
        << true;
}

void TestMm9Party::savegameFailuresExitOne()
{
    QFETCH(QString, verb);
    QFETCH(qint64, length);
    QFETCH(QString, message);
    QFETCH(bool, held);
    const QString file = path("cut.hdr");
    const QByteArray bytes = toQByteArray(savegame::MakeSampleSave(DefaultSeed)).left(length);
    // A length of -1 leaves the file out, and the end of the test checks that the run did not
    // create it.
    if (length >= 0)
        QVERIFY(writeFile(file, bytes));
    const QString edits = path("edits.json");
    // The edits are good, so a failure of apply can only come from the savegame.
    QVERIFY(writeFile(edits, R"({"characters": [{"Level": 2}]})"));

    std::unique_ptr<TFileStream> editor;
    if (held)
        editor = std::make_unique<TFileStream>(file.toStdString(), TFileMode::OpenReadWrite);
    const TRun run = runTool(verb == "dump" ? QStringList({"dump", file}) : QStringList({"apply", file, edits}));
    // Asked after the run and before the stream is closed: the refused program must not have cost
    // the holder its file.
    if (editor)
        QVERIFY(editor->StillHeld());
    // The holder has to go before the file is read back below, as its hold would be in the way on
    // Windows.
    editor.reset();
    QCOMPARE(run.exitCode, 1);
    // The path as the system writes it ("\\" on Windows).
    QVERIFY2(run.err.contains(QString(message).replace("FILE", QDir::toNativeSeparators(file))), qPrintable(run.err));
    // A run that fails must print nothing on standard output, not even the characters read before
    // the failure.
    QVERIFY(run.out.isEmpty());
    if (length >= 0)
        QCOMPARE(readFile(file), bytes);
    else
        QVERIFY(!QFile::exists(file));
}

namespace {

// The keys dump prints, in its order: the field table's, with the name's
// bytes after the name.
QStringList dumpKeys()
{
    QStringList keys;
    for (const TCharacterField &field : CharacterFields) {
        // The key is passed with its length and is not taken to end in a zero.
        keys << QString::fromLatin1(field.key.data(), qsizetype(field.key.size()));
        if (field.use == TFieldUse::Shown)
            keys << QStringLiteral("NameBytes");
    }
    return keys;
}

// The text between the first `from` and the next `to` after it.
QString between(const QString &text, const QString &from, const QString &to)
{
    // The result starts with `from` itself and stops before `to`. If either is missing it is
    // empty, which the test using it treats as a failure, so a reworded heading does not pass
    // unnoticed.
    const qsizetype start = text.indexOf(from);
    const qsizetype end = start < 0 ? -1 : text.indexOf(to, start + from.size());
    return start < 0 || end < 0 ? QString() : text.mid(start, end - start);
}

// A file that cannot be read gives an empty text, and the description cut from it is then empty
// too.
QString sourceText(const QString &file) { return QString::fromUtf8(readFile(QStringLiteral(MM9_SOURCE_DIR "/") + file)); }

} // namespace

void TestMm9Party::everyKeyIsListedWhereDumpIsDescribed_data()
{
    QTest::addColumn<QString>("description");
    // The program runs while the table is built. If it could not be started, the description is
    // empty and the row fails.
    QTest::newRow("help dump") << QString::fromUtf8(runTool({"help", "dump"}).out);
    QTest::newRow("the manual page") << between(sourceText("docs/man/mm9party.1.in"), ".BI \"dump \"", ".BI \"apply \"");
    QTest::newRow("the README") << between(sourceText("README.md"), "`dump` prints", "`apply` takes");
}

// A key added to the field table is a key dump prints: every text that
// lists the keys names each once, in dump's order.
void TestMm9Party::everyKeyIsListedWhereDumpIsDescribed()
{
    QFETCH(QString, description);
    QVERIFY(!description.isEmpty());
    qsizetype after = 0;
    for (const QString &key : dumpKeys()) {
        // The word boundaries keep "Name" from being found inside "NameBytes", and "Level" inside
        // "SkillLevels".
        const QRegularExpression word("\\b" + key + "\\b");
        // The search begins where the key before was found to end, so a key that is listed too
        // early counts as missing.
        const QRegularExpressionMatch found = word.match(description, after);
        QVERIFY2(found.hasMatch(), qPrintable(key + " is not listed, or not in dump's order"));
        after = found.capturedEnd();
    }
}

namespace {

// The words after help dump's list of keys, to the end of their line.
const QString AfterTheKeys = QStringLiteral("Name is the text before the first zero byte, one");

// help dump's paragraph from its list of keys to the end of the line after
// it, as it is wrapped.
QString dumpKeysParagraph()
{
    const QString help = QString::fromUtf8(runTool({"help", "dump"}).out).remove('\r');
    const QString from = "\nEach character has the keys ";
    const qsizetype start = help.indexOf(from);
    const qsizetype end = start < 0 ? -1 : help.indexOf(AfterTheKeys + "\ncharacter per byte", start);
    return end < 0 ? QString() : help.mid(start + 1, end + AfterTheKeys.size() - start - 1);
}

} // namespace

// Words a key leaves unsaid, wherever the lines break.
void TestMm9Party::helpDumpNotesWhatAKeyAloneDoesNotTell_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("the stats by name") << R"(Stats \(Might, Magic, Endurance, Accuracy, Speed, Luck\), )";
    QTest::newRow("a potion flag for each stat") << R"(, PotionFlags \(one per stat\), )";
    QTest::newRow("the resistances by name") << R"(, Resistances \(Elemental, Dark, Light, Spirit, Physical\), )";
    QTest::newRow("skill levels and ranks under one note")
        << R"(, SkillLevels and SkillRanks \(23 skills in the window's order; ranks 0 Normal, 1 Expert, 2 Master, 3 GM, 4 N/A\), )";
    QTest::newRow("the name's bytes after it") << R"(the keys Name, NameBytes, )";
    QTest::newRow("the last key after 'and'") << R"(, \w+ and \w+\. Name is the text before)";
}

void TestMm9Party::helpDumpNotesWhatAKeyAloneDoesNotTell()
{
    QFETCH(QString, pattern);
    const QString paragraph = dumpKeysParagraph().replace('\n', ' ');
    QVERIFY2(QRegularExpression(pattern).match(paragraph).hasMatch(), qPrintable(paragraph));
}

// The list is wrapped as the hand-wrapped text around it: no line wider
// than 74 columns, each as full as the next line's first word lets it be,
// and the line after the list, whole, on the list's last line where it fits.
void TestMm9Party::helpDumpWrapsTheKeysAtItsWidth()
{
    constexpr qsizetype width = 74;
    const QString paragraph = dumpKeysParagraph();
    QVERIFY(paragraph.endsWith(AfterTheKeys));
    QStringList lines = paragraph.chopped(AfterTheKeys.size()).split('\n');
    const bool afterOnItsOwnLine = lines.last().isEmpty();
    if (afterOnItsOwnLine)
        lines.removeLast();
    else
        lines.last().chop(1); // the blank before the words after the list
    QVERIFY(lines.size() > 1);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QVERIFY2(lines[i].size() <= width, qPrintable(lines[i]));
        QVERIFY2(!lines[i].endsWith(' ') && !lines[i].startsWith(' '), qPrintable(lines[i]));
        if (i + 1 < lines.size())
            QVERIFY2(lines[i].size() + 1 + lines[i + 1].section(' ', 0, 0).size() > width,
                     qPrintable(lines[i] + " | " + lines[i + 1]));
    }
    QCOMPARE(lines.last().size() + 1 + AfterTheKeys.size() > width, afterOnItsOwnLine);
}

namespace {

// The words of the first capture of pattern in text, split at blanks and bars.
QStringList capturedWords(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch found = QRegularExpression(pattern).match(text);
    return found.hasMatch() ? found.captured(1).split(QRegularExpression("[ |]+"), Qt::SkipEmptyParts) : QStringList();
}

// A verb's options as its help lists them ("seed", "force"); with values,
// only those that take a value.
QStringList helpOptions(const QString &verb, bool withValues)
{
    const QString help = QString::fromUtf8(runTool({"help", verb}).out);
    QStringList options;
    const QRegularExpression line(withValues ? "^  --([a-z]+) [A-Z]" : "^  --([a-z]+)",
                                  QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(help.mid(help.indexOf("\nOptions:\n"))); it.hasNext();)
        options << "--" + it.next().captured(1);
    return options;
}

} // namespace

// The bash completion is written by hand: it offers the verbs the general
// help lists (which come from the verbs' own table), each verb's options
// as its help lists them, and the code pages --codepage takes.
void TestMm9Party::completionOffersWhatTheHelpNames()
{
    const QString script = sourceText("res/bash-completion/mm9party");
    QVERIFY(!script.isEmpty());
    const QString help = QString::fromUtf8(runTool({"help"}).out);
    QStringList verbs;
    for (const QString &line : between(help, "Verbs:\n", "\n\n").split('\n'))
        if (line.startsWith("  ") && line.size() > 2 && line[2] != ' ')
            verbs << line.mid(2).section(' ', 0, 0);
    QVERIFY(verbs.contains("help"));
    QCOMPARE(capturedWords(script, "compgen -W '((?:[a-z]+ )+help)'"), verbs);
    QStringList helpTakes = verbs;
    helpTakes.removeAll("help");
    QCOMPARE(capturedWords(script, "help\\)\\s*\\(\\(arguments == 0\\)\\) &&\\s*mapfile -t COMPREPLY < <\\(compgen -W '([a-z ]+)'"),
             helpTakes);

    QStringList valueOptions;
    for (const QString &verb : std::as_const(helpTakes)) {
        const QRegularExpression entry("\\n\\s+((?:[a-z]+ \\| )*" + verb + "(?: \\| [a-z]+)*)\\) options=\"([^\"]*)\\$options\"");
        const QRegularExpressionMatch found = entry.match(script);
        const QStringList offered = found.hasMatch() ? found.captured(2).split(' ', Qt::SkipEmptyParts) : QStringList();
        QCOMPARE(offered, helpOptions(verb, false));
        for (const QString &option : helpOptions(verb, true))
            if (!valueOptions.contains(option))
                valueOptions << option;
    }
    QStringList taking = capturedWords(script, "== @\\(([-a-z|]+)\\) \\]\\]; then\\s*\\(\\(i\\+\\+\\)\\)");
    taking.sort();
    valueOptions.sort();
    QCOMPARE(taking, valueOptions);

    QStringList pages;
    for (const int page : codepage::Pages)
        pages << QString::number(page);
    QCOMPARE(capturedWords(script, "prev == --codepage \\]\\]; then\\s*mapfile -t COMPREPLY < <\\(compgen -W '([0-9 ]+)'"),
             pages);
}

void TestMm9Party::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // expected in stdout on success, stderr otherwise

    QTest::newRow("--help names every verb") << QStringList({"--help"}) << 0 << "sample OUT.hdr";
    QTest::newRow("help") << QStringList({"help"}) << 0 << "apply FILE.hdr EDITS.json";
    QTest::newRow("help apply") << QStringList({"help", "apply"}) << 0
                                << "Usage: mm9party apply [options] [--] FILE.hdr EDITS.json";
    // scripts/fault-save.sh reads this line to make edits apply takes.
    QTest::newRow("help apply gives the limits on one line")
        << QStringList({"help", "apply"}) << 0
        << "\nLimits: ClassIndex 13, PotionFlags 255, SkillRanks 4, others 2147483647.\n";
    QTest::newRow("help wraps a summary in its column")
        << QStringList({"help"}) << 0
        << "  apply FILE.hdr EDITS.json            Change the fields given in EDITS.json\n"
           "                                       and save them into FILE.hdr in place.\n";
    QTest::newRow("help names what a verb needs without brackets, its summary below a long usage")
        << QStringList({"help"}) << 0
        << "  copy SOURCE.hdr TARGET.hdr --from N --to M [--fields KEYS]\n"
           "                                       Copy one character's editable values\n";
    QTest::newRow("help names diff and the exit statuses") << QStringList({"-h"}) << 0 << "diff A.hdr B.hdr";
    QTest::newRow("diff --help") << QStringList({"diff", "--help"}) << 0 << "Exit status as diff(1)";
    QTest::newRow("unknown option before the verb") << QStringList({"--all"}) << 2 << "Run 'mm9party --help' for usage.";
    QTest::newRow("dump --help gives the order of the code pages")
        << QStringList({"dump", "--help"}) << 0 << "A name is shown in the first code page that applies";
    QTest::newRow("find --help too") << QStringList({"find", "--help"}) << 0 << "--codepage N";
    QTest::newRow("a code page of two-byte characters")
        << QStringList({"dump", "--codepage", "932", "a.hdr"}) << 2
        << "--codepage takes one of 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, not '932'";
    QTest::newRow("--codepage without its value") << QStringList({"diff", "a.hdr", "b.hdr", "--codepage"}) << 2
                                                  << "--codepage needs a value";
    QTest::newRow("sample shows no names") << QStringList({"sample", "--codepage=1251", "x.hdr"}) << 2
                                           << "unknown option '--codepage=1251' for sample";
    QTest::newRow("sample --help") << QStringList({"sample", "--help"}) << 0 << "--force";
    QTest::newRow("no verb") << QStringList() << 2 << "no verb given";
    QTest::newRow("unknown verb") << QStringList({"edit", "x.hdr"}) << 2 << "unknown verb 'edit'";
    QTest::newRow("help for an unknown verb") << QStringList({"help", "edit"}) << 2 << "unknown verb 'edit'";
    QTest::newRow("dump without a file") << QStringList({"dump"}) << 2 << "dump takes FILE.hdr";
    QTest::newRow("dump with two files") << QStringList({"dump", "a.hdr", "b.hdr"}) << 2 << "dump takes FILE.hdr";
    QTest::newRow("apply without edits") << QStringList({"apply", "a.hdr"}) << 2 << "apply takes FILE.hdr EDITS.json";
    QTest::newRow("unknown option") << QStringList({"dump", "--all", "a.hdr"}) << 2 << "all";
    QTest::newRow("seed not a number") << QStringList({"sample", "x.hdr", "--seed", "ten"}) << 2 << "--seed";
    QTest::newRow("seed above 32 bits") << QStringList({"sample", "x.hdr", "--seed", "4294967296"}) << 2 << "--seed";
    QTest::newRow("seed negative") << QStringList({"sample", "x.hdr", "--seed", "-1"}) << 2 << "--seed";
    QTest::newRow("help find") << QStringList({"help", "find"}) << 0 << "Usage: mm9party find [options] [--] [FOLDER...]";
    QTest::newRow("find with an unknown option") << QStringList({"find", "--all"}) << 2 << "unknown option '--all' for find";
}

void TestMm9Party::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QVERIFY(QDir::setCurrent(dir_->path())); // any file a bad command made would land here

    const TRun run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Help goes to standard output because it was asked for; usage errors go to standard error. A
    // text in the wrong stream fails the row.
    const QString shown = exitCode == 0 ? QString::fromUtf8(run.out) : run.err;
    QVERIFY2(shown.contains(output), qPrintable(shown));
    // Several rows name x.hdr as the output of sample with a bad option, and the file must not
    // have been started before the options were checked.
    QVERIFY(QDir(dir_->path()).isEmpty());
}

void TestMm9Party::unixConventions_data()
{
    QTest::addColumn<TPrepare>("prepare");
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<QByteArray>("input"); // standard input, named relative to the directory
    QTest::addColumn<TOutputTo>("outputTo");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("err"); // in standard error; empty: nothing there
    QTest::addColumn<TCheck>("check");

    const QByteArray none(NullInput);
    const TCheck nothingElse = [](const std::string &, const TRawRun &) { return QString(); };
    const TCheck sampleUnchanged = [](const std::string &dir, const TRawRun &) {
        return unchanged(dir + "a.hdr", sampleBytes());
    };
    const auto editsOf = [](const char *json) {
        return [json](const std::string &dir) {
            putSample(dir);
            writeBytes(dir + "edits.json", Bytes(json, json + std::strlen(json)));
        };
    };

    // Standard output that cannot be written.
#ifndef _WIN32 // no device of Windows refuses writes for want of space as /dev/full does
    QTest::newRow("dump to a full device")
        << TPrepare(putSample) << QByteArrayList{"dump", "a.hdr"} << none << TOutputTo::FullDevice << 1
        << QByteArray("mm9party: cannot write to standard output: No space left on device\n") << sampleUnchanged;
    QTest::newRow("diff to a full device is trouble")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               writeBytes(dir + "b.hdr", sampleBytes(2));
           })
        << QByteArrayList{"diff", "a.hdr", "b.hdr"} << none << TOutputTo::FullDevice << 2
        << QByteArray("No space left on device") << sampleUnchanged;
#endif
    QTest::newRow("dump to a closed pipe")
        << TPrepare(putSample) << QByteArrayList{"dump", "a.hdr"} << none << TOutputTo::ClosedPipe << 1
        << "mm9party: cannot write to standard output: " + ClosedPipeText + "\n"
        << sampleUnchanged;
    QTest::newRow("diff to a closed pipe is trouble")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               writeBytes(dir + "b.hdr", sampleBytes(2));
           })
        << QByteArrayList{"diff", "a.hdr", "b.hdr"} << none << TOutputTo::ClosedPipe << 2 << ClosedPipeText
        << sampleUnchanged;
    QTest::newRow("apply whose reader is gone still saves")
        << TPrepare(editsOf(R"({"characters": [{}, {"Level": 77}]})")) << QByteArrayList{"apply", "a.hdr", "edits.json"}
        << none << TOutputTo::ClosedPipe << 0
        << "mm9party: a.hdr was saved, but the report could not be written: " + ClosedPipeText + "\n"
        << TCheck([](const std::string &dir, const TRawRun &) {
               return expect(partyOf(dir + "a.hdr")[1].Level == 77, "the level was not saved");
           });

    // Edits that are no text of edits name the file, and no place in it.
    QTest::newRow("an empty edits file")
        << TPrepare(editsOf("")) << QByteArrayList{"apply", "a.hdr", "edits.json"} << none << TOutputTo::Captured << 2
        << QByteArray("mm9party: edits.json is empty\n") << sampleUnchanged;
    QTest::newRow("UTF-16 edits on standard input")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               writeBytes(dir + "edits.json", Bytes{0xFF, 0xFE, '{', 0, '}', 0});
           })
        << QByteArrayList{"apply", "a.hdr", "-"} << QByteArray("edits.json") << TOutputTo::Captured << 2
        << QByteArray("mm9party: standard input is UTF-16 text; save it as UTF-8\n") << sampleUnchanged;
    QTest::newRow("a number in the edits that is no JSON")
        << TPrepare(editsOf(R"({"characters": [{"Level": 007}]})")) << QByteArrayList{"apply", "a.hdr", "edits.json"}
        << none << TOutputTo::Captured << 2
        << QByteArray("mm9party: edits.json: line 1, column 27: a number may not start with 0 (write 7, not 007)\n")
        << sampleUnchanged;

    // Edits too large to be edits: refused before the savegame is opened.
    QTest::newRow("edits file above 16 MiB")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               // Valid JSON when read whole: only the limit refuses it.
               Bytes json(16u * 1024 * 1024 + 1, ' ');
               const std::string body = R"({"characters": [{"Level": 1}]})";
               std::copy(body.begin(), body.end(), json.begin());
               writeBytes(dir + "big.json", json);
           })
        << QByteArrayList{"apply", "a.hdr", "big.json"} << none << TOutputTo::Captured << 2
        << QByteArray("mm9party: big.json: the edits are larger than 16 MiB; nothing was written\n") << sampleUnchanged;
#ifndef _WIN32 // Windows has no endless device such as /dev/zero
    QTest::newRow("endless edits on standard input")
        << TPrepare(putSample) << QByteArrayList{"apply", "a.hdr", "-"} << QByteArray("/dev/zero")
        << TOutputTo::Captured << 2
        << QByteArray("mm9party: standard input: the edits are larger than 16 MiB; nothing was written\n")
        << sampleUnchanged;

    // Names that are not UTF-8, used and shown byte for byte; Windows names
    // are UTF-16, which holds no such name.
    QTest::newRow("sample to a non-UTF-8 name")
        << TPrepare([](const std::string &) {}) << QByteArrayList{"sample", NonUtf8Name} << none
        << TOutputTo::Captured << 0 << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &) {
               return expect(namesIn(dir) == QByteArrayList{NonUtf8Name} && readBytes(dir + NonUtf8Name) == sampleBytes(),
                             "not exactly the name given: " + namesIn(dir).join(' ').toHex(' '));
           });
    QTest::newRow("dump of a non-UTF-8 name")
        << TPrepare([](const std::string &dir) { writeBytes(dir + NonUtf8Name, sampleBytes()); })
        << QByteArrayList{"dump", NonUtf8Name} << none << TOutputTo::Captured << 0 << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &run) {
               const codepage::TChoice choice = codepage::ChoiceFor(dir + NonUtf8Name);
               return expect(QJsonDocument::fromJson(run.out) ==
                                 partyjson::PartyToJson(savegame::MakeSampleParty(DefaultSeed).table,
                                                        partyjson::TDumpKeys::All, choice),
                             "not the sample's party");
           });
    QTest::newRow("apply to a non-UTF-8 name")
        << TPrepare([](const std::string &dir) {
               writeBytes(dir + NonUtf8Name, sampleBytes());
               const std::string json = R"({"characters": [{}, {"Level": 77}]})";
               writeBytes(dir + "\xfe.json", Bytes(json.begin(), json.end()));
           })
        << QByteArrayList{"apply", NonUtf8Name, "\xfe.json"} << none << TOutputTo::Captured << 0 << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &run) {
               return expect(run.out.endsWith(QByteArray("\nSaved ") + NonUtf8Name + ".\n") &&
                                 partyOf(dir + NonUtf8Name)[1].Level == 77,
                             "not saved under the name given: " + QString::fromLatin1(run.out.toHex(' ')));
           });
    QTest::newRow("diff of non-UTF-8 names")
        << TPrepare([](const std::string &dir) {
               writeBytes(dir + NonUtf8Name, sampleBytes());
               writeBytes(dir + "\xfe.hdr", savegame::BuildSaveImage(changedParty(), DefaultSeed));
           })
        << QByteArrayList{"diff", NonUtf8Name, "\xfe.hdr"} << none << TOutputTo::Captured << 1 << QByteArray()
        << TCheck([](const std::string &, const TRawRun &run) { return expect(run.out.count('\n') == 2, run.out); });
    QTest::newRow("missing non-UTF-8 name in the message as given")
        << TPrepare([](const std::string &) {}) << QByteArrayList{"dump", NonUtf8Name} << none << TOutputTo::Captured
        << 1 << QByteArray("mm9party: Cannot open file \xff\xfe.hdr: No such file or directory\nmm9party: Check that the file is still where it was (it may have been moved, renamed or deleted), then run the command again.\n") << nothingElse;
#endif

    // Names outside any ANSI code page: the Unicode command line on Windows.
    QTest::newRow("sample to a Unicode name")
        << TPrepare([](const std::string &) {}) << QByteArrayList{"sample", UnicodeName} << none << TOutputTo::Captured
        << 0 << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &) {
               return expect(namesIn(dir) == QByteArrayList{UnicodeName} &&
                                 namedBytes(dir + UnicodeName) == toQByteArray(sampleBytes()),
                             "not exactly the name given: " + namesIn(dir).join(' ').toHex(' '));
           });
    QTest::newRow("apply to a Unicode name")
        << TPrepare([](const std::string &dir) {
               putNamed(dir + UnicodeName, sampleBytes());
               const std::string json = R"({"characters": [{}, {"Level": 77}]})";
               putNamed(dir + "édits.json", Bytes(json.begin(), json.end()));
           })
        << QByteArrayList{"apply", UnicodeName, "édits.json"} << none << TOutputTo::Captured << 0 << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &run) {
               return expect(run.out.endsWith(QByteArray("\nSaved ") + UnicodeName + ".\n") &&
                                 partyOf(dir + UnicodeName)[1].Level == 77,
                             "not saved under the name given: " + QString::fromLatin1(run.out.toHex(' ')));
           });
    QTest::newRow("missing Unicode name in the message as given")
        << TPrepare([](const std::string &) {}) << QByteArrayList{"dump", UnicodeName} << none << TOutputTo::Captured
        << 1 << QByteArray("mm9party: Cannot open file ") + UnicodeName + ": " + NoSuchFileText.toUtf8() + "\n"
        << nothingElse;

    // What 'dump --editable' printed applies back, whatever the file holds.
    QTest::newRow("editable dump of values no window could type applies back")
        << TPrepare([](const std::string &dir) {
               writeBytes(dir + "a.hdr", oddSample());
               const TRawRun dump =
                   runRaw(dir, {"dump", "--editable", "a.hdr"}, TOutputTo::Captured, NullInput.toStdString(), dir + "..");
               writeBytes(dir + "edits.json", Bytes(dump.out.begin(), dump.out.end()));
           })
        << QByteArrayList{"apply", "a.hdr", "-"} << QByteArray("edits.json") << TOutputTo::Captured << 0 << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &run) {
               if (run.out != "No value changed; nothing was written to a.hdr.\n")
                   return QString::fromUtf8(run.out);
               return unchanged(dir + "a.hdr", oddSample());
           });

    // A savegame that may not be written, or that another program holds.
    QTest::newRow("apply to a read-only file")
        << TPrepare([editsOf](const std::string &dir) {
               editsOf(R"({"characters": [{"Level": 3}]})")(dir);
               makeReadOnly(dir + "a.hdr");
           })
        << QByteArrayList{"apply", "a.hdr", "edits.json"} << none << TOutputTo::Captured << 1
        << "mm9party: Cannot open file a.hdr: " + ReadOnlyCause + "\n"
        << sampleUnchanged;
    QTest::newRow("apply to a file another program has open")
        << TPrepare([editsOf](const std::string &dir) {
               editsOf(R"({"characters": [{"Level": 3}]})")(dir);
               holdFile(dir + "a.hdr");
           })
        << QByteArrayList{"apply", "a.hdr", "edits.json"} << none << TOutputTo::Captured << 1
        << QByteArray("mm9party: Cannot open file a.hdr: another program has the file open\n") << sampleUnchanged;
#ifdef _WIN32
    // A Windows session names its Program Files and its local application
    // data (a Wine prefix still being made may not yet).
    if (!qEnvironmentVariable("ProgramFiles").isEmpty() && !qEnvironmentVariable("LOCALAPPDATA").isEmpty()) {
        // Windows redirects an older game's writes under Program Files into
        // the player's VirtualStore; a save refused there names the copy the
        // game loads. The read-only mark stands in for the redirection.
        const QString game = qEnvironmentVariable("ProgramFiles") + "\\mm9party-test-" +
                             QString::number(QCoreApplication::applicationPid());
        const QString copy = qEnvironmentVariable("LOCALAPPDATA") + "\\VirtualStore" + game.mid(2);
        const auto removeBoth = [game, copy] {
            SetFileAttributesW((game + "\\a.hdr").toStdWString().c_str(), FILE_ATTRIBUTE_NORMAL);
            return QDir(game).removeRecursively() && QDir(copy).removeRecursively();
        };
        QTest::newRow("apply refused under Program Files names the VirtualStore copy")
            << TPrepare([editsOf, game, copy](const std::string &dir) {
                   editsOf(R"({"characters": [{"Level": 3}]})")(dir);
                   QDir().mkpath(game);
                   QDir().mkpath(copy);
                   writeBytes((game + "\\a.hdr").toStdString(), sampleBytes());
                   writeBytes((copy + "\\a.hdr").toStdString(), sampleBytes());
                   makeReadOnly((game + "\\a.hdr").toStdString());
               })
            << QByteArrayList{"apply", (game + "\\a.hdr").toUtf8(), "edits.json"} << none << TOutputTo::Captured
            << 1
            << ("mm9party: Cannot open file " + game + "\\a.hdr: " + ReadOnlyCause +
                "\nmm9party: Windows keeps the game's own copy of this savegame in " + copy +
                "\\a.hdr: that copy is the one the game loads. Edit that one instead. Nothing was written.\n")
                   .toUtf8()
            << TCheck([game, removeBoth](const std::string &, const TRawRun &) {
                   const QString problem = unchanged((game + "\\a.hdr").toStdString(), sampleBytes());
                   return removeBoth() ? problem : "could not remove " + game;
               });
    }
#endif
#ifdef _WIN32 // on Linux a file open elsewhere may still be read, and renamed over
    QTest::newRow("dump of a file another program has open")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               holdFile(dir + "a.hdr");
           })
        << QByteArrayList{"dump", "a.hdr"} << none << TOutputTo::Captured << 1
        << QByteArray("mm9party: Cannot open file a.hdr: another program has the file open\n") << sampleUnchanged;
    QTest::newRow("sample --force over a file another program has open")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               holdFile(dir + "a.hdr");
           })
        << QByteArrayList{"sample", "--force", "--seed", "2", "a.hdr"} << none << TOutputTo::Captured << 1
        << QByteArray("mm9party: Cannot replace file a.hdr: another program has the file open\n")
        << TCheck([](const std::string &dir, const TRawRun &) {
               return expect(namesIn(dir) == QByteArrayList{"a.hdr"}, "a temporary file remains") +
                      unchanged(dir + "a.hdr", sampleBytes());
           });
#endif

    // sample --force: replaced as a whole, with owner and mode kept, or left alone.
#ifdef _WIN32
    QTest::newRow("sample --force over a file marked read-only")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               makeReadOnly(dir + "a.hdr");
           })
        << QByteArrayList{"sample", "--force", "--seed", "2", "a.hdr"} << none << TOutputTo::Captured << 2
        << QByteArray("mm9party: a.hdr is marked read-only; it is left alone\n")
        << TCheck([](const std::string &dir, const TRawRun &) {
               return expect((attributesOf(dir + "a.hdr") & FILE_ATTRIBUTE_READONLY) && namesIn(dir) == QByteArrayList{"a.hdr"},
                             "attribute or names changed") +
                      unchanged(dir + "a.hdr", sampleBytes());
           });
#else // the modes, the owner and the links that Windows does not have, or Wine cannot make
    QTest::newRow("sample --force over a read-only file")
        << TPrepare([](const std::string &dir) {
               writeBytes(dir + "a.hdr", sampleBytes());
               ::chmod((dir + "a.hdr").c_str(), 0444);
           })
        << QByteArrayList{"sample", "--force", "--seed", "2", "a.hdr"} << none << TOutputTo::Captured << 2
        << QByteArray("mm9party: a.hdr is read-only (mode 0444); it is left alone\n")
        << TCheck([](const std::string &dir, const TRawRun &) {
               return expect(octalMode(dir + "a.hdr") == "444" && namesIn(dir) == QByteArrayList{"a.hdr"},
                             "mode or names changed") +
                      unchanged(dir + "a.hdr", sampleBytes());
           });
    QTest::newRow("sample --force over a 0640 file keeps mode and owner")
        << TPrepare([](const std::string &dir) {
               writeBytes(dir + "a.hdr", sampleBytes());
               ::chmod((dir + "a.hdr").c_str(), 0640);
               if (::geteuid() == 0) // only root can hand a file to somebody else
                   QVERIFY(::chown((dir + "a.hdr").c_str(), 1234, 5678) == 0);
           })
        << QByteArrayList{"sample", "--force", "--seed", "2", "a.hdr"} << none << TOutputTo::Captured << 0
        << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &) {
               struct stat st {};
               ::stat((dir + "a.hdr").c_str(), &st);
               const bool owner = ::geteuid() == 0 ? st.st_uid == 1234 && st.st_gid == 5678 : st.st_uid == ::geteuid();
               return expect(octalMode(dir + "a.hdr") == "640" && owner, "mode or owner not kept") +
                      expect(namesIn(dir) == QByteArrayList{"a.hdr"}, "a temporary file remains") +
                      unchanged(dir + "a.hdr", sampleBytes(2));
           });
    // The new file gets the group root is in already: only its owner is to
    // be given back.
    QTest::newRow("sample --force over another user's file of our own group keeps its owner")
        << TPrepare([](const std::string &dir) {
               writeBytes(dir + "a.hdr", sampleBytes());
               if (::geteuid() == 0)
                   QVERIFY(::chown((dir + "a.hdr").c_str(), 1234, ::getegid()) == 0);
           })
        << QByteArrayList{"sample", "--force", "--seed", "2", "a.hdr"} << none << TOutputTo::Captured << 0
        << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &) {
               struct stat st {};
               ::stat((dir + "a.hdr").c_str(), &st);
               const uid_t owner = ::geteuid() == 0 ? 1234 : ::geteuid();
               return expect(st.st_uid == owner && st.st_gid == ::getegid(), "owner not kept") +
                      unchanged(dir + "a.hdr", sampleBytes(2));
           });
    QTest::newRow("sample --force through a symbolic link")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               QVERIFY(::symlink("a.hdr", (dir + "link.hdr").c_str()) == 0);
           })
        << QByteArrayList{"sample", "--force", "--seed", "2", "link.hdr"} << none << TOutputTo::Captured << 2
        << QByteArray("mm9party: link.hdr is a symbolic link; it is left alone") << sampleUnchanged;
#endif
    QTest::newRow("a file named --force after --")
        << TPrepare([](const std::string &) {}) << QByteArrayList{"sample", "--", "--force"} << none
        << TOutputTo::Captured << 0 << QByteArray()
        << TCheck([](const std::string &dir, const TRawRun &) { return unchanged(dir + "--force", sampleBytes()); });

    // diff's statuses are diff(1)'s.
    QTest::newRow("diff of equal parties")
        << TPrepare([](const std::string &dir) {
               putSample(dir);
               writeBytes(dir + "b.hdr", sampleBytes());
           })
        << QByteArrayList{"diff", "a.hdr", "b.hdr"} << none << TOutputTo::Captured << 0 << QByteArray()
        << TCheck([](const std::string &, const TRawRun &run) { return expect(run.out.isEmpty(), run.out); });
    // The sample against it with two values changed; the expected lines
    // take the sample's values for %1 and %2.
    const TPrepare sampleAndChanged = [](const std::string &dir) {
        putSample(dir);
        writeBytes(dir + "b.hdr", savegame::BuildSaveImage(changedParty(), DefaultSeed));
    };
    const auto linesOfTheChange = [](const char *lines) {
        return TCheck([lines](const std::string &, const TRawRun &run) {
            const TCharacterTable sample = savegame::MakeSampleParty(DefaultSeed).table;
            const QByteArray expected = QString(lines).arg(sample[1].Level).arg(sample[3].Stats[2]).toUtf8();
            return expect(run.out == expected, run.out);
        });
    };
    QTest::newRow("diff of different parties, in words")
        << sampleAndChanged << QByteArrayList{"diff", "a.hdr", "b.hdr"} << none << TOutputTo::Captured << 1
        << QByteArray() << linesOfTheChange("Character2: Level: %1 -> 77\nCharacter4: Endurance: %2 -> 55\n");
    QTest::newRow("diff --keys of different parties, as scripts read it")
        << sampleAndChanged << QByteArrayList{"diff", "--keys", "a.hdr", "b.hdr"} << none << TOutputTo::Captured << 1
        << QByteArray() << linesOfTheChange("characters[1].Level: %1 77\ncharacters[3].Stats[2]: %2 55\n");
    QTest::newRow("diff with a missing file")
        << TPrepare(putSample) << QByteArrayList{"diff", "a.hdr", "none.hdr"} << none << TOutputTo::Captured << 2
        << "mm9party: Cannot open file none.hdr: " + NoSuchFileText.toUtf8() + "\nmm9party: Check that the file is still where it was (it may have been moved, renamed or deleted), then run the command again.\n"
        << nothingElse;

    QTest::newRow("--version")
        << TPrepare([](const std::string &) {}) << QByteArrayList{"--version"} << none << TOutputTo::Captured << 0
        << QByteArray()
        << TCheck([](const std::string &, const TRawRun &run) {
               return expect(run.out.startsWith(QByteArray("mm9party ") + ProjectVersion + "\n"), run.out);
           });
}

void TestMm9Party::unixConventions()
{
    QFETCH(TPrepare, prepare);
    QFETCH(QByteArrayList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(TOutputTo, outputTo);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, err);
    QFETCH(TCheck, check);
    // The case gets a folder of its own inside the row's directory. The out and err files lie one
    // level up, so the checks that list the names see just what the preparation and mm9party made.
    const std::string dir = path("case").toStdString() + "/";
    QVERIFY(QDir().mkpath(QString::fromStdString(dir)));
    prepare(dir);

    const TRawRun run = runRaw(dir, arguments, outputTo, input.toStdString(), dir_->path().toStdString());
    // The held file is let go here, before any comparison can end the function and before the
    // checks read it.
    heldFile.reset();
    QCOMPARE(run.exitCode, exitCode);
    // An empty expectation is a strict one: the run must have said nothing at all on standard
    // error.
    if (err.isEmpty())
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    else
        QVERIFY2(run.err.contains(err), run.err.constData());
    // Per line: the system's own words for a cause are longer on Windows.
    // A Windows path counts as one word: the VirtualStore's are long.
    static const QRegularExpression windowsPath(QStringLiteral("[A-Z]:\\\\\\S*"));
    // Each line is measured by itself, so a message with advice may have several lines, each under
    // 200 characters.
    for (const QByteArray &line : run.err.split('\n'))
        QVERIFY2(QString::fromUtf8(line).replace(windowsPath, "PATH").size() < 200,
                 "a message that long is not a short one");
    const QString problem = check(dir, run);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestMm9Party::findListsTheSavegamesFound_data()
{
    QTest::addColumn<QStringList>("savegames"); // AGE:PATH, written AGE minutes ago; PATH relative to the folder
    QTest::addColumn<QStringList>("arguments"); // @DIR@ is the folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output"); // a pattern; @DIR@ is the folder, with the system's separators
    QTest::addColumn<QString>("errors"); // the same, for standard error

    const QString saves = "home/.wine/drive_c/GOG Games/Might and Magic 9/Saves/";
    const QString party = R"(\n  written \d{4}-\d\d-\d\d \d\d:\d\d: [^\n]+ \(\w+, level \d+\), [^\n]+\n)";
    // The usual places of a Linux home; Windows' (every fixed drive) are
    // tried in process by tst_savegamesearch.
#ifndef _WIN32
    QTest::newRow("the usual places: newest first, each with its party")
        << QStringList{"20:" + saves + "old.hdr", "10:" + saves + "new.hdr"} << QStringList{"find"} << 0
        << "^@DIR@/" + saves + "new.hdr" + party + "@DIR@/" + saves + "old.hdr" + party + "$"
        << "^$";
    QTest::newRow("--newest prints the newest path alone")
        << QStringList{"20:" + saves + "old.hdr", "10:" + saves + "new.hdr"} << QStringList{"find", "--newest"} << 0
        << "^@DIR@/" + saves + "new.hdr\n$"
        << "^$";
    QTest::newRow("nothing found: exit 1, naming the places searched")
        << QStringList{"0:home/.wine/drive_c/readme.txt"} << QStringList{"find"} << 1 << "^$"
        << "^mm9party: no savegame found in @DIR@/home/.wine, @DIR@/home/Games\n$";
#endif
    QTest::newRow("--json: the list, times in UTC, and the places searched")
        << QStringList{"10:other/a.hdr"} << QStringList{"find", "--json", "@DIR@/other"} << 0
        << R"(\{\s*"savegames": \[\s*\{\s*"codePage": \{\s*"from": "\w+",\s*"number": \d+\s*\},\s*)"
           R"("party": \[\s*\{\s*"Class": "\w+",\s*"ClassIndex": \d+,\s*"Level": \d+,\s*"Name": "[^"]+")"
           R"(.*"path": "@JSONDIR@[\\/]+other[\\/]+a.hdr",\s*"written": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\s*\}\s*\],\s*"searched": \[\s*"@JSONDIR@[\\/]+other"\s*\]\s*\}\s*$)"
        << "^$";
    // A program reading the JSON gets a document even when nothing is found.
    QTest::newRow("--json that finds nothing: an empty list, exit 1")
        << QStringList{"0:other/readme.txt"} << QStringList{"find", "--json", "@DIR@/other"} << 1
        << R"(^\{\s*"savegames": \[\s*\],\s*"searched": \[\s*"@JSONDIR@[\\/]+other"\s*\]\s*\}\s*$)"
        << "^mm9party: no savegame found in @DIR@.other\n$";
    QTest::newRow("--json --newest where no folder given can be searched")
        << QStringList{} << QStringList{"find", "--json", "--newest", "@DIR@/nowhere"} << 1
        << R"(^\{\s*"savegames": \[\s*\],\s*"searched": \[\s*\]\s*\}\s*$)"
        << "^mm9party: cannot search @DIR@.nowhere: not a folder that can be read\n"
           "mm9party: no savegame found: none of the folders given can be searched\n$";
    QTest::newRow("a search that stopped short says at which depth")
        << QStringList{"0:deep/1/2/3/4/5/6/7/8/9/10/11/a.hdr"} << QStringList{"find", "@DIR@/deep"} << 1 << "^$"
        << "^mm9party: no savegame found in @DIR@.deep; folders more than 10 deep were not searched\n$";
    QTest::newRow("of two places, the one that stopped short is named")
        << QStringList{"0:deep/1/2/3/4/5/6/7/8/9/10/11/a.hdr", "0:flat/readme.txt"}
        << QStringList{"find", "@DIR@/flat", "@DIR@/deep"} << 1 << "^$"
        << "^mm9party: no savegame found in @DIR@.flat, @DIR@.deep; folders more than 10 deep in @DIR@.deep were "
           "not searched\n$";
    QTest::newRow("folders given are searched instead of the usual places")
        << QStringList{"10:" + saves + "a.hdr", "20:other/b.HDR"} << QStringList{"find", "--newest", "@DIR@/other"} << 0
        << "^@DIR@.other.b.HDR\n$"
        << "^$";
    QTest::newRow("a folder given that does not exist")
        << QStringList{} << QStringList{"find", "@DIR@/nowhere"} << 1 << "^$"
        << "^mm9party: cannot search @DIR@.nowhere: not a folder that can be read\n"
           "mm9party: no savegame found: none of the folders given can be searched\n$";
}

void TestMm9Party::findListsTheSavegamesFound()
{
    QFETCH(QStringList, savegames);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, errors);

    // The folder as the program names it: resolved, in the system's form.
    const QString dir = QDir::toNativeSeparators(QDir(dir_->path()).canonicalPath());
    for (const QString &savegame : savegames) {
        // Cuts at the first colon: the age comes before it and the path is all that follows.
        const QString file = path(savegame.section(':', 1));
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        const bool isSave = file.endsWith("hdr", Qt::CaseInsensitive);
        // The seed comes from a hash of the path, between 0 and 99, so files at different paths
        // can hold different parties.
        QVERIFY(writeFile(file, isSave ? toQByteArray(savegame::MakeSampleSave(qHash(file) % 100)) : "text"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadWrite));
        // The time is set after the content is written, since writing would set it to the present
        // again. An age of 20 puts it 1200 seconds back. QFile sets times only on an open file.
        QVERIFY(written.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * savegame.section(':', 0, 0).toInt()),
                                    QFileDevice::FileModificationTime));
    }
    QVERIFY(QDir().mkpath(path("home/.wine")));
    QVERIFY(QDir().mkpath(path("home/Games")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The usual places are found from the home folder, so this turns the search to the test's own.
    // The variables removed next could lead it to the real folders of the user running the tests.
    environment.insert("HOME", path("home"));
    for (const char *name : {"WINEPREFIX", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
        environment.remove(name);
    arguments.replaceInStrings("@DIR@", dir);

    const TRun run = runTool(arguments, {}, environment);
    const auto pattern = [&](QString text) {
        // In JSON a Windows path has its backslashes doubled, so the folder is doubled first and
        // then escaped for the pattern. In the other order the pattern's own escapes would be
        // doubled too.
        QString json = dir;
        json.replace("\\", "\\\\");
        return QRegularExpression(text.replace("@JSONDIR@", QRegularExpression::escape(json))
                                      .replace("@DIR@", QRegularExpression::escape(dir)),
                                  QRegularExpression::DotMatchesEverythingOption);
    };
    QCOMPARE(run.exitCode, exitCode);
    // The patterns start with ^ and end with $, so additional output fails as well, and "^$" asks
    // for none.
    QVERIFY2(pattern(output).match(QString::fromUtf8(run.out)).hasMatch(), run.out.constData());
    QVERIFY2(pattern(errors).match(run.err).hasMatch(), qPrintable(run.err));
}

void TestMm9Party::namesShowInTheCodePageTheirGameRanUnder_data()
{
    QTest::addColumn<QStringList>("arguments"); // @DIR@: the test's folder
    QTest::addColumn<QString>("locale");        // LC_ALL; "" for none of LC_ALL, LC_CTYPE, LANG
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("shown"); // each in standard output
    QTest::addColumn<bool>("linuxOnly");    // Windows takes its own ANSI code page instead

    const QString ru = "@DIR@/ru/pfx/drive_c/Saves/save.hdr";
    const QString cz = "@DIR@/cz/pfx/drive_c/Saves/save.hdr";
    QTest::newRow("find: a Czech and a Russian prefix, each in its own code page")
        << QStringList{"find", "@DIR@/ru", "@DIR@/cz"} << "en_US.UTF-8" << 0
        << QStringList{"Šťastný (", "Ťapka (", "Žofie (", "Zdeněk (", "Алексей (", "Мария (", "Ольга ("} << true;
    QTest::newRow("find --codepage 1252 on the Czech party: its undefined 0x9D as an escape")
        << QStringList{"find", "--codepage", "1252", "@DIR@/cz"} << "" << 0
        << QStringList{"\xC5\xA0\\u009dastn\xC3\xBD (", "\\u008dapka ("} << false;
    QTest::newRow("find: a game in no prefix, under a Greek locale")
        << QStringList{"find", "--json", "@DIR@/common/gr"} << "el_GR.UTF-8" << 0
        << QStringList{"\"Name\": \"Γιώργος\"", "\"from\": \"locale\"", "\"number\": 1253"} << true;
    QTest::newRow("dump in a Russian prefix, under a Western locale")
        << QStringList{"dump", ru} << "de_DE.UTF-8" << 0
        << QStringList{"\"Name\": \"Алексей\"", "\"from\": \"prefix\"", "\"number\": 1251"} << true;
    QTest::newRow("dump --codepage over the prefix")
        << QStringList{"dump", "--codepage", "1252", ru} << "" << 0
        << QStringList{"\"Name\": \"Àëåêñåé\"", "\"from\": \"option\"", "\"number\": 1252"} << false;
    QTest::newRow("dump in no prefix, under a Russian locale")
        << QStringList{"dump", "@DIR@/common/ru.hdr"} << "ru_RU.UTF-8" << 0
        << QStringList{"\"Name\": \"Алексей\"", "\"from\": \"locale\"", "\"number\": 1251"} << true;
    QTest::newRow("diff: the same bytes in a Russian prefix and outside any are the same names")
        << QStringList{"diff", ru, "@DIR@/common/ru.hdr"} << "C.UTF-8" << 0 << QStringList{} << true;
    QTest::newRow("diff: a Czech and a Russian party, each in its own code page")
        << QStringList{"diff", cz, ru} << "" << 1 << QStringList{"Character1: Name: \"Šťastný\" -> \"Алексей\"\n"}
        << true;
}

void TestMm9Party::namesShowInTheCodePageTheirGameRanUnder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, locale);
    QFETCH(int, exitCode);
    QFETCH(QStringList, shown);
    QFETCH(bool, linuxOnly);
#ifdef _WIN32
    if (linuxOnly)
        QSKIP("Windows shows names in its own ANSI code page, wherever the file lies");
#else
    Q_UNUSED(linuxOnly);
#endif
    const QString ru = path("ru/pfx/drive_c/Saves");
    const QString cz = path("cz/pfx/drive_c/Saves");
    // The system.reg written here is what tells the program that a folder was run under 1251 or
    // 1250.
    QVERIFY(makePrefix(path("ru/pfx"), 1251) && makePrefix(path("cz/pfx"), 1250));
    QVERIFY(QDir().mkpath(ru) && QDir().mkpath(cz) && QDir().mkpath(path("common/gr")));
    writeBytes(QFile::encodeName(ru + "/save.hdr").toStdString(), namedSave(1, RussianParty));
    // The same seed and names as in the Russian prefix give the same bytes, which the diff row
    // relies on.
    writeBytes(QFile::encodeName(path("common/ru.hdr")).toStdString(), namedSave(1, RussianParty));
    writeBytes(QFile::encodeName(cz + "/save.hdr").toStdString(), namedSave(1, CzechParty));
    writeBytes(QFile::encodeName(path("common/gr/save.hdr")).toStdString(), namedSave(3, GreekParty));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The locale of the user running the tests must not leak in. LC_ALL outranks the other two, so
    // setting it alone is enough for the rows that name a locale.
    for (const char *name : {"LC_ALL", "LC_CTYPE", "LANG"})
        environment.remove(name);
    if (!locale.isEmpty())
        environment.insert("LC_ALL", locale);
    // The path is resolved first, so that a link in the temporary folder's path does not come
    // between the arguments and the folders the program finds.
    arguments.replaceInStrings("@DIR@", QDir(dir_->path()).canonicalPath());
    const TRun run = runTool(arguments, {}, environment);
    QCOMPARE(run.exitCode, exitCode);
    const QString output = QString::fromUtf8(run.out);
    for (const QString &text : shown)
        QVERIFY2(output.contains(text), qPrintable(output));
    if (shown.isEmpty())
        QCOMPARE(output, QString());
}

// Windows, and Wine started under a locale, have an ANSI code page, and
// names show in it wherever the file lies. Run by the entries that start
// Wine under a Russian and a Western locale (tests/tools/CMakeLists.txt),
// which say the code page that locale gives.
void TestMm9Party::namesShowInTheSystemsAnsiCodePage()
{
#ifndef _WIN32
    QSKIP("Linux has no ANSI code page of its own");
#else
    const QByteArray page = qgetenv("MM9_TEST_ANSI_PAGE");
    if (page.isEmpty())
        QSKIP("run under a given locale only");
    // Checks the set-up before the program: if the locale did not give the code page the entry
    // names, the comparison of the name below would mean nothing.
    QCOMPARE(QByteArray::number(uint(GetACP())), page);
    writeBytes(QFile::encodeName(path("ru.hdr")).toStdString(), namedSave(1, RussianParty));
    const TRun run = runTool({"dump", path("ru.hdr")});
    QCOMPARE(run.exitCode, 0);
    // The file holds the name's bytes as code page 1251 writes them. Under the Western page each
    // byte is still a letter, but a Latin one.
    const QString name = page == "1251" ? QString::fromUtf8("Алексей") : QString::fromUtf8("Àëåêñåé");
    const QJsonObject dump = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(dump["characters"].toArray()[0].toObject()["Name"].toString(), name);
    // The dump also has to say where the page came from: the system, not a prefix, a locale or an
    // option.
    QCOMPARE(dump["codePage"].toObject(), (QJsonObject{{"number", page.toInt()}, {"from", "system"}}));
#endif
}

namespace {

// What ls shows of the first characters of EveryControl(), pasted from a
// terminal.
const QByteArray EveryControlShown = "Saves'$'\\001\\002\\003\\004\\005\\006\\a\\b\\t\\n\\v\\f\\r\\016";

#ifndef _WIN32
// A folder name with every control character: C0 but zero, DEL, the C1
// controls in UTF-8, and a lone 0x9b (CSI to a terminal reading bytes).
QByteArray EveryControl()
{
    QByteArray name = "Saves";
    for (char c = 1; c < 0x20; ++c)
        name += c;
    name += '\x7F';
    for (char16_t c = 0x80; c < 0xA0; ++c)
        name += QString(QChar(c)).toUtf8();
    return name + "\x9B" + "end";
}

// Names with the bytes code page 1252 leaves undefined: U+0081, U+008D,
// U+008F, U+0090 and U+009D, the last two DCS and OSC to a terminal.
const std::array<QByteArray, CharacterCount> UndefinedIn1252 = {"A\x81\x8D", "B\x8F", "C\x90", "D\x9D"};

Bytes toBytes(const QByteArray &bytes) { return Bytes(bytes.begin(), bytes.end()); }
#endif

} // namespace

void TestMm9Party::nothingRawReachesATerminal_data()
{
    // @DIR@: a folder named EveryControl() holding a.hdr (the names above),
    // b.hdr (the sample), edits.json, bad.json, an empty folder "none" and
    // a file "plain".
    QTest::addColumn<QByteArrayList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArrayList>("onTerminal"); // each in what the terminal got
    QTest::addColumn<QByteArrayList>("onPipe");     // each in standard output or error
    const QByteArray names = "A\\u0081\\u008d";
    const QByteArrayList page{"--codepage", "1252"};
    QTest::newRow("find") << QByteArrayList{"find", "@DIR@"} + page << 0
                          << QByteArrayList{EveryControlShown, names} << QByteArrayList{"@DIR@/a.hdr\n", names};
    QTest::newRow("find --newest") << QByteArrayList{"find", "--newest", "@DIR@"} << 0
                                   << QByteArrayList{EveryControlShown} << QByteArrayList{"@DIR@/"};
    QTest::newRow("find --json") << QByteArrayList{"find", "--json", "@DIR@"} + page << 0
                                 << QByteArrayList{"\\u0081\\u008d", "\\u001b"}
                                 << QByteArrayList{"\\u0081\\u008d", "\\u001b"};
    QTest::newRow("find: nothing found") << QByteArrayList{"find", "@DIR@/none"} << 1
                                         << QByteArrayList{"no savegame found in '/"} << QByteArrayList{"@DIR@/none"};
    QTest::newRow("find: not a folder") << QByteArrayList{"find", "@DIR@/plain", "@DIR@"} << 0
                                        << QByteArrayList{"cannot search '/", EveryControlShown}
                                        << QByteArrayList{"cannot search @DIR@/plain"};
    QTest::newRow("dump") << QByteArrayList{"dump", "--codepage", "1252", "@DIR@/a.hdr"} << 0
                          << QByteArrayList{names} << QByteArrayList{names};
    QTest::newRow("dump: no such file") << QByteArrayList{"dump", "@DIR@/x\x1B[2J.hdr"} << 1
                                        << QByteArrayList{"Cannot open file '/", "'$'\\033''[2J.hdr'"}
                                        << QByteArrayList{"Cannot open file @DIR@/x\x1B[2J.hdr"};
    QTest::newRow("diff") << QByteArrayList{"diff", "--codepage", "1252", "@DIR@/a.hdr", "@DIR@/b.hdr"} << 1
                          << QByteArrayList{"\"A\\u0081\\u008d\""} << QByteArrayList{"\"A\\u0081\\u008d\""};
    QTest::newRow("apply") << QByteArrayList{"apply", "@DIR@/a.hdr", "@DIR@/edits.json"} << 0
                           << QByteArrayList{"Saved '/", EveryControlShown} << QByteArrayList{"Saved @DIR@/a.hdr."};
    QTest::newRow("apply: bad edits") << QByteArrayList{"apply", "@DIR@/a.hdr", "@DIR@/bad.json"} << 2
                                      << QByteArrayList{EveryControlShown} << QByteArrayList{"@DIR@/bad.json: "};
    QTest::newRow("sample over a savegame") << QByteArrayList{"sample", "@DIR@/b.hdr"} << 2
                                            << QByteArrayList{EveryControlShown} << QByteArrayList{"@DIR@/b.hdr"};
    QTest::newRow("an unknown option") << QByteArrayList{"dump", "--x\x1B]0;PWNED\a"} << 2
                                       << QByteArrayList{"'--x\\u001b]0;PWNED\\u0007'"}
                                       << QByteArrayList{"'--x\\u001b]0;PWNED\\u0007'"};
}

void TestMm9Party::nothingRawReachesATerminal()
{
#ifdef _WIN32
    QSKIP("Windows has no pseudo-terminal to show, and no control character in a file name");
#else
    QFETCH(QByteArrayList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArrayList, onTerminal);
    QFETCH(QByteArrayList, onPipe);
    const QByteArray folder = QFile::encodeName(QDir(dir_->path()).canonicalPath()) + "/" + EveryControl();
    const std::string base = folder.toStdString();
    // QTemporaryDir cannot name a folder that is not UTF-8 to remove it.
    const std::unique_ptr<const std::string, void (*)(const std::string *)> removed(
        &base, [](const std::string *name) { std::filesystem::remove_all(*name); });
    QVERIFY(::mkdir(base.c_str(), 0700) == 0 && ::mkdir((base + "/none").c_str(), 0700) == 0);
    writeBytes(base + "/a.hdr", namedSave(1, UndefinedIn1252));
    writeBytes(base + "/b.hdr", savegame::MakeSampleSave(DefaultSeed));
    writeBytes(base + "/edits.json", toBytes(R"({"characters": [{"Level": 12}]})"));
    writeBytes(base + "/bad.json", toBytes("{"));
    writeBytes(base + "/plain", toBytes("x"));
    for (QByteArrayList *texts : {&arguments, &onPipe})
        for (QByteArray &text : *texts)
            text.replace("@DIR@", folder);
    // Each run on a savegame of its own: apply changes a.hdr.
    const Bytes before = readBytes(base + "/a.hdr");

    const TRawRun shown = runOnTerminal(arguments, dir_->path().toStdString());
    QCOMPARE(shown.exitCode, exitCode);
    QVERIFY2(rawControls(shown.out) == 0, shown.out.constData());
    for (const QByteArray &text : onTerminal)
        QVERIFY2(shown.out.contains(text), shown.out.constData());

    writeBytes(base + "/a.hdr", before);
    const TRawRun piped = runRaw(dir_->path().toStdString(), arguments, TOutputTo::Captured, NullInput.toStdString(),
                                 dir_->path().toStdString());
    QCOMPARE(piped.exitCode, exitCode);
    for (const QByteArray &text : onPipe)
        QVERIFY2(piped.out.contains(text) || piped.err.contains(text), (piped.out + piped.err).constData());
    if (arguments.contains("--newest"))
        QCOMPARE(piped.out, folder + "/a.hdr\n"); // the path itself, for mm9edit "$(mm9party find --newest)"
#endif
}

void TestMm9Party::jsonHoldsEveryNameByteOfEveryCodePage_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<int>("page");
    for (const int page : codepage::Pages) {
        QTest::addRow("dump, code page %d", page) << "dump" << page;
        QTest::addRow("find --json, code page %d", page) << "find" << page;
    }
}

void TestMm9Party::jsonHoldsEveryNameByteOfEveryCodePage()
{
    QFETCH(QString, verb);
    QFETCH(int, page);
    // dump shows any name; find lists only names of bytes from 0x20 up but
    // DEL. Each name holds up to 64 of the bytes, in order.
    QByteArray bytes;
    for (int byte = verb == "dump" ? 1 : 0x20; byte < 256; ++byte)
        if (verb == "dump" || byte != 0x7F)
            bytes += char(byte);
    std::array<QByteArray, CharacterCount> names;
    for (std::size_t k = 0; k < CharacterCount; ++k)
        names[k] = bytes.mid(qsizetype(k) * 64, 64);
    QVERIFY(QDir().mkpath(path("saves")));
    writeBytes(QFile::encodeName(path("saves/a.hdr")).toStdString(), namedSave(1, names));

    const QString pageText = QString::number(page);
    const TRun run = verb == "dump" ? runTool({"dump", "--codepage", pageText, path("saves/a.hdr")})
                                    : runTool({"find", "--json", "--codepage", pageText, path("saves")});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(rawControls(run.out), 0);
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(run.out, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonArray characters =
        verb == "dump" ? document["characters"].toArray() : document["savegames"][0]["party"].toArray();
    QCOMPARE(characters.size(), qsizetype(CharacterCount));
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        const QByteArray &name = names[k];
        const std::string expected = codepage::DecodeNameToUtf8(
            page, {reinterpret_cast<const std::uint8_t *>(name.constData()), std::size_t(name.size())});
        QCOMPARE(characters[qsizetype(k)]["Name"].toString(), QString::fromStdString(expected));
    }
}

void TestMm9Party::readersGoBesideOtherPrograms_data()
{
    QTest::addColumn<TOtherHolder>("holder");   // of new.hdr, the newest of old.hdr and new.hdr
    QTest::addColumn<QStringList>("arguments"); // @DIR@ is the folder
    QTest::addColumn<QString>("output");        // a pattern; @DIR@ is the folder, with the system's separators

    const QString party = R"(\n  written \d{4}-\d\d-\d\d \d\d:\d\d: [^\n]+ \(\w+, level \d+\), [^\n]+\n)";
    QTest::newRow("dump of a save another program reads")
        << TOtherHolder::Reader << QStringList{"dump", "@DIR@/new.hdr"} << R"(^\{\s*"characters": \[)";
    QTest::newRow("diff of a save another program reads")
        << TOtherHolder::Reader << QStringList{"diff", "@DIR@/new.hdr", "@DIR@/new.hdr"} << "^$";
    QTest::newRow("find lists a save another program reads")
        << TOtherHolder::Reader << QStringList{"find", "@DIR@"}
        << "^@DIR@.new.hdr" + party + "@DIR@.old.hdr" + party + "$";
    QTest::newRow("find --newest picks a save another program reads")
        << TOtherHolder::Reader << QStringList{"find", "--newest", "@DIR@"} << "^@DIR@.new.hdr\n$";
    // The newest is the one the player played last: the window's Open then
    // says who holds it, rather than an older save being opened.
    QTest::newRow("find lists a save an editor holds, with a note")
        << TOtherHolder::Editor << QStringList{"find", "@DIR@"}
        << "^@DIR@.new.hdr\n  written [^\n]+: another program has the file open\n@DIR@.old.hdr" + party + "$";
    QTest::newRow("find --newest picks a save an editor holds")
        << TOtherHolder::Editor << QStringList{"find", "--newest", "@DIR@"} << "^@DIR@.new.hdr\n$";
}

void TestMm9Party::readersGoBesideOtherPrograms()
{
    QFETCH(TOtherHolder, holder);
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const QString dir = QDir::toNativeSeparators(QDir(dir_->path()).canonicalPath());
    for (const auto &[name, age] : {std::pair{"old.hdr", 20}, std::pair{"new.hdr", 10}}) {
        const QString file = path(name);
        QVERIFY(writeFile(file, toQByteArray(savegame::MakeSampleSave(std::uint32_t(age)))));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadWrite));
        QVERIFY(written.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * age), QFileDevice::FileModificationTime));
    }
    const std::string newest = path("new.hdr").toStdString();
    std::unique_ptr<TSharingReader> reader;
    std::unique_ptr<TFileStream> editor;
    if (holder == TOtherHolder::Reader) {
        reader = std::make_unique<TSharingReader>(newest);
        QVERIFY(reader->Held());
    } else {
        editor = std::make_unique<TFileStream>(newest, TFileMode::OpenReadWrite);
    }
    arguments.replaceInStrings("@DIR@", dir);
    const TRun run = runTool(arguments);
    // The editor's hold stays whole: nothing started to take it away.
    if (editor)
        QVERIFY(editor->StillHeld());
    QCOMPARE(run.exitCode, 0);
    const QRegularExpression pattern(output.replace("@DIR@", QRegularExpression::escape(dir)));
    QVERIFY2(pattern.match(QString::fromUtf8(run.out)).hasMatch(), run.out.constData());
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
}

#ifndef _WIN32
// sample --force killed at any moment of its write: the old file or the new
// one stands at the name, whole. The file is written unnamed and is named
// only once complete, for the two calls that put it in place: a kill that
// lands between those leaves a whole save under the temporary name, and no
// kill leaves part of one. A named temporary written in place, killed
// while it writes, leaves part of a save in about every fifth kill.
void TestMm9Party::sampleKilledLeavesNothingBehind()
{
    const QString file = path("a.hdr");
    const QByteArray seeds[] = {toQByteArray(savegame::MakeSampleSave(1)), toQByteArray(savegame::MakeSampleSave(2))};
    QVERIFY(writeFile(file, seeds[0]));
    // How long a whole run takes here, so that the kills spread over it.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runTool({"sample", "--force", "--seed", "2", file}).exitCode, 0);
    const qint64 runNanoseconds = std::max<qint64>(timer.nsecsElapsed(), 1'000'000);
    std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<qint64> delay(0, runNanoseconds);
    constexpr int Kills = 40;
    int leftBehind = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral(MM9PARTY_BINARY), {"sample", "--force", "--seed", QString::number(1 + kill % 2), file});
        QVERIFY(process.waitForStarted());
        // The moment of the kill is what is under test.
        std::this_thread::sleep_for(std::chrono::nanoseconds(delay(random)));
        process.kill();
        QVERIFY(process.waitForFinished(60000));
        const QByteArray now = readFile(file);
        QVERIFY2(now == seeds[0] || now == seeds[1], qPrintable(QString("kill %1: a.hdr is neither save").arg(kill)));
        for (const QString &name :
             QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name == "a.hdr")
                continue;
            QVERIFY2(name.startsWith(".mm9party-"), qPrintable(name));
            const QByteArray left = readFile(path(name));
            QVERIFY2(left == seeds[0] || left == seeds[1], qPrintable("kill " + QString::number(kill) + " left part of a save in " + name));
            ++leftBehind;
            QVERIFY(QFile::remove(path(name)));
        }
    }
    // The two calls are a few microseconds of a run of milliseconds: a
    // whole save left under the temporary name is rare (2 in 480 kills
    // here), and the bound leaves room for a busy machine, where a kill
    // may land there more often; what no kill may leave is part of a save.
    QVERIFY2(leftBehind <= Kills / 4, qPrintable(QString("%1 of %2 kills left a file behind").arg(leftBehind).arg(Kills)));
}
#else
void TestMm9Party::sampleRemovesWhatAKilledSampleLeft_data()
{
    QTest::addColumn<QString>("name"); // beside a.hdr before sample --force
    QTest::addColumn<int>("minutesOld");
    QTest::addColumn<bool>("removed");

    QTest::newRow("a killed sample's temporary") << ".mm9party-1a2b-0" << 2 << true;
    QTest::newRow("one that may still be written") << ".mm9party-1a2b-0" << 0 << false;
    QTest::newRow("a name of the same start, not sample's") << ".mm9party-notes.txt" << 2 << false;
    QTest::newRow("no count after the process") << ".mm9party-1a2b-" << 2 << false;
}

// Windows has no unnamed files: a sample killed while it writes leaves its
// temporary, and the next one into the folder clears it away.
void TestMm9Party::sampleRemovesWhatAKilledSampleLeft()
{
    QFETCH(QString, name);
    QFETCH(int, minutesOld);
    QFETCH(bool, removed);
    const QString file = path("a.hdr");
    QVERIFY(writeFile(file, toQByteArray(savegame::MakeSampleSave(1))));
    const QString left = path(name);
    QVERIFY(writeFile(left, "part of a save"));
    {
        QFile written(left);
        QVERIFY(written.open(QIODevice::ReadWrite));
        QVERIFY(written.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesOld),
                                    QFileDevice::FileModificationTime));
    }
    QCOMPARE(runTool({"sample", "--force", file}).exitCode, 0);
    QCOMPARE(QFile::exists(left), !removed);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), removed ? 1 : 2);
}
#endif

// The tests start a program and compare files, so an application object without a window system is
// enough and they run without a display.
QTEST_GUILESS_MAIN(TestMm9Party)
#include "tst_mm9party.moc"
