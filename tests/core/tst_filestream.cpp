// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/savegame.h"
#include "otherprocess.h"
#include "savefixture.h"
#include "streamdoubles.h"
#include "system/failures.h"
#include "system/filestream.h"
#include "system/readfile.h"
#include "systemfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#ifndef Q_OS_WIN
#include "system/filelock.h"
#include "system/plainfiles.h"
#include "system/standardstreams.h"

#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A descriptor closed when the test ends, however it ends.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};
} // namespace
#endif

class TestFileStream : public QObject {
    Q_OBJECT
private slots:
    void init();
    void wholeFileReadsGiveNothingForWhatIsNoReadableFile_data();
    void wholeFileReadsGiveNothingForWhatIsNoReadableFile();
    void seekBeforeTheStartKeepsThePosition();
    void readAtTheEndCopiesNothing();
    void openNeverCreatesOrTruncates_data();
    void openNeverCreatesOrTruncates();
    void saveRefusesFileWithoutWriteBits();
    void fileHeldElsewhereIsRefused_data();
    void fileHeldElsewhereIsRefused();
    void secondStreamIsRefusedWhileOneIsOpen();
    void sharedReadGoesBesideOtherReaders_data();
    void sharedReadGoesBesideOtherReaders();
    void sharedReadWaitsForASaverAndLeavesItsHold();
    void nonRegularFilesAreRefused();
    void failuresNameTheirCause_data();
    void failuresNameTheirCause();
    void requestsAreContinuedUntilDone_data();
    void requestsAreContinuedUntilDone();
#ifndef Q_OS_WIN
    // Linux keeps others out with a lock and a lease, whose answers are
    // judged here; Windows' share mode 0 is a single yes or no.
    void lockAndLeaseAnswersMeanWhatTheySay_data();
    void lockAndLeaseAnswersMeanWhatTheySay();
    void aFileOpenElsewhereIsTriedAgainWithinTheBound_data();
    void aFileOpenElsewhereIsTriedAgainWithinTheBound();
    void holdLeavesOnTheFileWhatItHad_data();
    void holdLeavesOnTheFileWhatItHad();
    void closeReportsOnlyARefusalAfterWrites_data();
    void closeReportsOnlyARefusalAfterWrites();
    void descriptorZeroIsADescriptor_data();
    void descriptorZeroIsADescriptor();
    void rootIsToldToGiveAnyonesFileItsWriteBitsBack();
    void aWholeFileWriteCutShortIsReported_data();
    void aWholeFileWriteCutShortIsReported();
    void aTemporaryThatCannotBeMadeIsReported();
    void aReplacedFileLeavesNoDescriptorOpen_data();
    void aReplacedFileLeavesNoDescriptorOpen();
    void aRefusalWithEpermSaysSo_data();
    void aRefusalWithEpermSaysSo();
    void aWholeFileWriteAnsweredSoReportsIt_data();
    void aWholeFileWriteAnsweredSoReportsIt();
    void aFlushReportsOnlyARefusal_data();
    void aFlushReportsOnlyARefusal();
    void aNamedTemporaryMayBeDescriptorZero_data();
    void aNamedTemporaryMayBeDescriptorZero();
    void aSharedReadThatMeetsALeaseAtEveryTryGivesUp();
    void standardOutputReportsWhatTheSystemRefused_data();
    void standardOutputReportsWhatTheSystemRefused();
    void aClosedStandardDescriptorTakesNoFile_data();
    void aClosedStandardDescriptorTakesNoFile();
#endif

private:
    std::string path() const { return dir_->filePath("file.hdr").toStdString(); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestFileStream::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    writeBytes(path(), Bytes{1, 2, 3, 4, 5, 6, 7, 8});
}

// What the name holds: "file" (the fixture's eight bytes), "one byte", "missing",
// "folder" or "special".
void TestFileStream::wholeFileReadsGiveNothingForWhatIsNoReadableFile_data()
{
    QTest::addColumn<QString>("holds");
    QTest::addColumn<qint64>("maxSize");
    QTest::addColumn<bool>("read");
    QTest::newRow("a file") << "file" << qint64(8) << true;
    QTest::newRow("a file larger than the bound") << "file" << qint64(7) << false;
    QTest::newRow("a file of one byte, read at one go") << "one byte" << qint64(8) << true;
    QTest::newRow("nothing") << "missing" << qint64(100) << false;
    QTest::newRow("a folder") << "folder" << qint64(100) << false;
    QTest::newRow("a special file") << "special" << qint64(100) << false;
}

void TestFileStream::wholeFileReadsGiveNothingForWhatIsNoReadableFile()
{
    QFETCH(QString, holds);
    QFETCH(qint64, maxSize);
    QFETCH(bool, read);
    std::string name = path();
    if (holds == "missing")
        name = dir_->filePath("missing.hdr").toStdString();
    else if (holds == "folder")
        name = dir_->path().toStdString();
    else if (holds == "special")
        name = MakeSpecialFile(*dir_);
    std::string held = "\x01\x02\x03\x04\x05\x06\x07\x08";
    if (holds == "one byte") {
        held = "\x01";
        name = dir_->filePath("one.hdr").toStdString();
        QFile one(QString::fromStdString(name));
        QVERIFY(one.open(QIODevice::WriteOnly) && one.write(held.data(), 1) == 1);
    }
    QVERIFY(!name.empty());
    const std::optional<std::string> bytes = os::ReadWholeFile(name, maxSize);
    QCOMPARE(bytes.has_value(), read);
    if (read)
        QCOMPARE(*bytes, held);
}

void TestFileStream::seekBeforeTheStartKeepsThePosition()
{
    TFileStream stream(path(), TFileMode::OpenRead);
    QCOMPARE(stream.Seek(5, TSeekOrigin::Beginning), 5);
    QCOMPARE(stream.Seek(-6, TSeekOrigin::Current), 5);
    QCOMPARE(stream.Seek(-5, TSeekOrigin::Current), 0);
    QCOMPARE(stream.Seek(100, TSeekOrigin::Current), 100); // past the end is allowed
    QCOMPARE(stream.Position(), 100);
    stream.MoveTo(-1); // nor does a move before the start
    QCOMPARE(stream.Position(), 100);
    stream.MoveTo(0);
    QCOMPARE(stream.Position(), 0);
}

void TestFileStream::readAtTheEndCopiesNothing()
{
    TFileStream stream(path(), TFileMode::OpenRead);
    std::uint8_t buffer[4] = {9, 9, 9, 9};
    stream.Seek(6, TSeekOrigin::Beginning);
    QCOMPARE(stream.Read(buffer, 4), 2); // cut by the end
    QCOMPARE(buffer[0], 7);
    QCOMPARE(buffer[2], 9);
    QCOMPARE(stream.Read(buffer, 4), 0);
    stream.Seek(50, TSeekOrigin::Beginning);
    QCOMPARE(stream.Read(buffer, 4), 0);
    QCOMPARE(buffer[0], 7);
}

void TestFileStream::openNeverCreatesOrTruncates_data()
{
    QTest::addColumn<bool>("readWrite");
    QTest::newRow("read") << false;
    QTest::newRow("read and write") << true;
}

void TestFileStream::openNeverCreatesOrTruncates()
{
    QFETCH(bool, readWrite);
    const TFileMode mode = readWrite ? TFileMode::OpenReadWrite : TFileMode::OpenRead;
    const std::string missing = dir_->filePath("missing.hdr").toStdString();
    try {
        TFileStream stream(missing, mode);
        QFAIL("opened a missing file");
    } catch (const EFOpenError &e) {
        QCOMPARE(QString(e.what()), QString::fromStdString("Cannot open file " + missing));
    }
    QVERIFY(!QFileInfo::exists(QString::fromStdString(missing)));
    {
        TFileStream stream(path(), mode);
    }
    QCOMPARE(readBytes(path()).size(), 8u);
}

// Root writes through permission bits; a save marked read-only stays so.
void TestFileStream::saveRefusesFileWithoutWriteBits()
{
    QVERIFY(MarkReadOnly(QString::fromStdString(path()), true));
    {
        TFileStream reading(path(), TFileMode::OpenRead);
    }
    QVERIFY_THROWS_EXCEPTION(EFOpenError, TFileStream(path(), TFileMode::OpenReadWrite));
    QVERIFY(MarkReadOnly(QString::fromStdString(path()), false));
    TFileStream writing(path(), TFileMode::OpenReadWrite);
}

void TestFileStream::fileHeldElsewhereIsRefused_data()
{
    QTest::addColumn<bool>("byLock");
#ifndef Q_OS_WIN
    // Windows has no advisory lock beside share mode 0, which the next row is.
    QTest::newRow("another editor holds the lock") << true;
#endif
    QTest::newRow("another program has it open") << false;
}

void TestFileStream::fileHeldElsewhereIsRefused()
{
    QFETCH(bool, byLock);
    // Without a lease (not the owner, a network file system) only locking
    // programs are kept out.
    const bool leaseHere = byLock || TFileStream(path(), TFileMode::OpenRead).KeepsOthersOut();
    TOtherProcess other(QString::fromStdString(path()),
                        byLock ? TOtherProcess::OpenAndLocked : TOtherProcess::OpenOnly);
    if (leaseHere) {
        for (TFileMode mode : {TFileMode::OpenRead, TFileMode::OpenReadWrite}) {
            try {
                TFileStream stream(path(), mode);
                QFAIL("opened a file another process holds");
            } catch (const EFOpenError &e) {
                QCOMPARE(QString(e.what()), QString::fromStdString("Cannot open file " + path()));
            }
        }
    }
    other.Release();
    TFileStream stream(path(), TFileMode::OpenReadWrite); // free again
    if (!leaseHere)
        QSKIP("no lease on this file system: only the lock keeps others out");
}

void TestFileStream::sharedReadGoesBesideOtherReaders_data()
{
    QTest::addColumn<bool>("byLock"); // another editor's lock beside the open
    QTest::addColumn<bool>("opens");
#ifndef Q_OS_WIN
    // A lock is held for as long as an editor has the file open: the reader
    // gives up rather than open it and break the editor's lease.
    QTest::newRow("another editor holds the lock") << true << false;
    QTest::newRow("another program reads it") << false << true;
#endif
}

void TestFileStream::sharedReadGoesBesideOtherReaders()
{
#ifdef Q_OS_WIN
    QSKIP("the other program here holds the file with share mode 0");
#endif
    QFETCH(bool, byLock);
    QFETCH(bool, opens);
    TOtherProcess other(QString::fromStdString(path()), byLock ? TOtherProcess::OpenAndLocked : TOtherProcess::OpenOnly);
    QCOMPARE(other.Answer(), QStringLiteral("held"));
    if (!opens) {
        QElapsedTimer waited;
        waited.start();
        try {
            TFileStream stream(path(), TFileMode::SharedRead);
            QFAIL("opened a file another editor holds");
        } catch (const EFOpenError &e) {
            QCOMPARE(e.Kind(), TFailureKind::HeldElsewhere);
        }
        QVERIFY(waited.elapsed() >= SharedReadWaitMilliseconds);
        return;
    }
    TFileStream stream(path(), TFileMode::SharedRead);
    std::uint8_t bytes[8] = {};
    QCOMPARE(stream.Read(bytes, 8), 8);
    QCOMPARE(bytes[7], std::uint8_t(8));
}

// A saver holds the file for a moment; a reader that comes meanwhile waits
// for it without breaking its hold (on Linux the open would start the
// break of the saver's lease), then reads.
void TestFileStream::sharedReadWaitsForASaverAndLeavesItsHold()
{
    auto saver = std::make_unique<TFileStream>(path(), TFileMode::OpenReadWrite);
    if (!saver->KeepsOthersOut())
        QSKIP("no lease on this file system: nothing keeps a reader out");
    std::atomic<bool> released{false};
    std::atomic<bool> openedAfterRelease{false};
    std::atomic<bool> read{false};
    std::thread reader([&] {
        try {
            TFileStream stream(path(), TFileMode::SharedRead);
            openedAfterRelease = released.load();
            std::uint8_t bytes[8] = {};
            read = stream.Read(bytes, 8) == 8;
        } catch (const EFailure &) {
        }
    });
    // The saver's moment: well within what the reader waits for.
    QElapsedTimer holding;
    holding.start();
    bool heldThroughout = true;
    while (holding.elapsed() < SharedReadWaitMilliseconds / 4)
        heldThroughout = heldThroughout && saver->HoldNow().hold == THold::Held;
    released = true;
    saver.reset();
    reader.join();
    QVERIFY(heldThroughout);
    QVERIFY(openedAfterRelease);
    QVERIFY(read);
}

void TestFileStream::secondStreamIsRefusedWhileOneIsOpen()
{
    TFileStream first(path(), TFileMode::OpenRead);
    QVERIFY_THROWS_EXCEPTION(EFOpenError, TFileStream(path(), TFileMode::OpenRead));
}

void TestFileStream::nonRegularFilesAreRefused()
{
    const std::string special = MakeSpecialFile(*dir_);
    QVERIFY(!special.empty());
    QVERIFY_THROWS_EXCEPTION(EFOpenError, TFileStream(special, TFileMode::OpenRead));
    QVERIFY_THROWS_EXCEPTION(EFOpenError, TFileStream(dir_->path().toStdString(), TFileMode::OpenRead));
}

namespace {
enum TSituation {
    Missing,
    MarkedReadOnly,
    HeldElsewhere,
    Special,
    Directory,
    ReadIOError
};
} // namespace

Q_DECLARE_METATYPE(TFailureKind)

void TestFileStream::failuresNameTheirCause_data()
{
    QTest::addColumn<int>("situation");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("cause");
    // What the failure's advice is chosen by.
    QTest::addColumn<TFailureKind>("kind");
    QTest::newRow("missing") << int(Missing) << "Cannot open file" << SystemText(TSystemErrorKind::NoSuchFile)
                             << TFailureKind::SystemRefused;
    QTest::newRow("marked read-only") << int(MarkedReadOnly) << "Cannot open file" << ReadOnlyCause << ReadOnlyKind;
    QTest::newRow("held by another program") << int(HeldElsewhere) << "Cannot open file"
                                             << "another program has the file open" << TFailureKind::HeldElsewhere;
    QTest::newRow(SpecialFileKind) << int(Special) << "Cannot open file"
                                   << "not a regular file" << TFailureKind::NotAFile;
    QTest::newRow("directory") << int(Directory) << "Cannot open file"
                               << "not a regular file" << TFailureKind::NotAFile;
    QTest::newRow("read I/O error") << int(ReadIOError) << "Cannot read from file"
                                    << SystemText(TSystemErrorKind::DeviceFault) << TFailureKind::SystemRefused;
}

// Every way a savegame can be out of reach reads differently, and names the
// file it is about.
void TestFileStream::failuresNameTheirCause()
{
    QFETCH(int, situation);
    QFETCH(QString, message);
    QFETCH(QString, cause);
    QFETCH(TFailureKind, kind);
    std::string target = path();
    std::unique_ptr<TOtherProcess> other;
    switch (situation) {
    case Missing:
        target = dir_->filePath("missing.hdr").toStdString();
        break;
    case MarkedReadOnly:
        QVERIFY(MarkReadOnly(QString::fromStdString(target), true));
        break;
    case HeldElsewhere:
        if (!TFileStream(target, TFileMode::OpenRead).KeepsOthersOut())
            QSKIP("no lease on this file system: only the lock keeps others out");
        other = std::make_unique<TOtherProcess>(QString::fromStdString(target), TOtherProcess::OpenOnly);
        break;
    case Special:
        target = MakeSpecialFile(*dir_);
        QVERIFY(!target.empty());
        break;
    case Directory:
        target = dir_->path().toStdString();
        break;
    }
    try {
        TFileStream file(target, situation == Directory ? TFileMode::OpenRead : TFileMode::OpenReadWrite);
        FaultyStream stream(file, 1, TFault::Error, SystemError(TSystemErrorKind::DeviceFault));
        TCharacterTable table;
        savegame::ReadParty(stream, table);
        QFAIL("no failure");
    } catch (const EFailure &failure) {
        QCOMPARE(QString(failure.what()), message + " " + QString::fromStdString(target));
        QCOMPARE(QString::fromStdString(failure.Cause()), cause);
        QCOMPARE(failure.Kind(), kind);
        QCOMPARE(QString::fromStdString(MessageWithCause(failure)),
                 message + " " + QString::fromStdString(target) + ": " + cause);
    }
}

namespace {

// A stream whose system answers as scripted: each request gets the next
// answer (bytes moved, or a negative errno), and moves what it says.
class TScriptedStream : public TStream {
public:
    explicit TScriptedStream(std::vector<std::int64_t> answers) : answers_(std::move(answers)) {}

    const std::string &FileName() const override { return name_; }
    std::int64_t ReadAt(void *buffer, std::int64_t count, std::int64_t offset) override
    {
        const std::int64_t n = answer(count, offset);
        for (std::int64_t i = 0; i < n; ++i)
            static_cast<std::uint8_t *>(buffer)[i] = std::uint8_t(offset + i);
        return n;
    }
    std::int64_t WriteAt(const void *, std::int64_t count, std::int64_t offset) override
    {
        return answer(count, offset);
    }
    int SyncToDevice() override { return 0; }
    std::int64_t SizeNow() override { return 0; }

    std::vector<std::pair<std::int64_t, std::int64_t>> asked; // count, offset

private:
    std::int64_t answer(std::int64_t count, std::int64_t offset)
    {
        asked.emplace_back(count, offset);
        const std::int64_t n = next_ < answers_.size() ? answers_[next_++] : 0;
        return std::min(n, count);
    }

    std::vector<std::int64_t> answers_;
    std::size_t next_ = 0;
    std::string name_ = "scripted";
};

} // namespace

using TAnswers = std::vector<std::int64_t>;
Q_DECLARE_METATYPE(TAnswers)

void TestFileStream::requestsAreContinuedUntilDone_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<TAnswers>("answers");
    QTest::addColumn<int>("moved");
    QTest::addColumn<int>("lastError");
    QTest::addColumn<int>("requests");
    const int deviceFault = SystemError(TSystemErrorKind::DeviceFault);
    const int diskFull = SystemError(TSystemErrorKind::DiskFull);
    for (const bool write : {false, true}) {
        const char *verb = write ? "write" : "read";
        QTest::addRow("%s: all at once", verb) << write << TAnswers{10} << 10 << 0 << 1;
        QTest::addRow("%s: short requests continued", verb) << write << TAnswers{3, 4, 3} << 10 << 0 << 3;
#ifndef Q_OS_WIN
        // Windows breaks off no request before it has done anything.
        QTest::addRow("%s: EINTR asked again", verb) << write << TAnswers{-EINTR, 6, -EINTR, 4} << 10 << 0 << 4;
#endif
        QTest::addRow("%s: no progress ends it", verb) << write << TAnswers{4, 0, 6} << 4 << 0 << 2;
        QTest::addRow("%s: a refusal ends it, errno kept", verb)
            << write << TAnswers{5, -deviceFault, 5} << 5 << deviceFault << 2;
        QTest::addRow("%s: refused at once", verb) << write << TAnswers{-diskFull} << 0 << diskFull << 1;
        // EPERM's code, as a security module refuses.
        QTest::addRow("%s: refused with code 1", verb) << write << TAnswers{2, -1} << 2 << 1 << 2;
    }
}

// What the walks ask for is what the file sees: a request the system takes
// in parts is continued where the last part ended.
void TestFileStream::requestsAreContinuedUntilDone()
{
    QFETCH(bool, write);
    QFETCH(TAnswers, answers);
    QFETCH(int, moved);
    QFETCH(int, lastError);
    QFETCH(int, requests);
    TScriptedStream stream(answers);
    stream.MoveTo(100);
    std::uint8_t buffer[10] = {};
    QCOMPARE(write ? stream.Write(buffer, 10) : stream.Read(buffer, 10), std::int64_t(moved));
    QCOMPARE(stream.LastError(), lastError);
    QCOMPARE(stream.Position(), std::int64_t(100 + moved));
    QCOMPARE(int(stream.asked.size()), requests);
    std::int64_t done = 0;
    for (std::size_t i = 0; i < stream.asked.size(); ++i) {
        QCOMPARE(stream.asked[i], std::make_pair(std::int64_t(10 - done), std::int64_t(100 + done)));
        done += std::max<std::int64_t>(answers[i], 0);
    }
    if (!write)
        for (int i = 0; i < moved; ++i)
            QCOMPARE(int(buffer[i]), 100 + i);
}

#ifndef Q_OS_WIN
Q_DECLARE_METATYPE(TExclusiveResult)

void TestFileStream::lockAndLeaseAnswersMeanWhatTheySay_data()
{
    QTest::addColumn<int>("lockError");
    QTest::addColumn<int>("leaseError");
    QTest::addColumn<TExclusiveResult>("result");
    QTest::addColumn<int>("error");
    QTest::newRow("both granted") << 0 << 0 << TExclusiveResult::Lease << 0;
    QTest::newRow("lock would block: another editor") << EWOULDBLOCK << 0 << TExclusiveResult::InUse << 0;
    QTest::newRow("lock: I/O error") << EIO << 0 << TExclusiveResult::Failed << EIO;
    QTest::newRow("lock: no locks left") << ENOLCK << 0 << TExclusiveResult::Failed << ENOLCK;
    QTest::newRow("lease: another descriptor open") << 0 << EAGAIN << TExclusiveResult::OpenElsewhere << 0;
    QTest::newRow("lease: busy") << 0 << EBUSY << TExclusiveResult::OpenElsewhere << 0;
    QTest::newRow("lease: not the owner") << 0 << EACCES << TExclusiveResult::LockOnly << 0;
    QTest::newRow("lease: not supported here") << 0 << EINVAL << TExclusiveResult::LockOnly << 0;
    QTest::newRow("lease: I/O error") << 0 << EIO << TExclusiveResult::Failed << EIO;
    QTest::newRow("lease: out of memory") << 0 << ENOMEM << TExclusiveResult::Failed << ENOMEM;
}

// Only a lock that would block, or a lease that another descriptor stands
// in the way of, means another program has the file. Anything else is the
// system's own trouble and is named as such; a lease that merely cannot be
// had here leaves the lock alone to keep other editors out.
void TestFileStream::lockAndLeaseAnswersMeanWhatTheySay()
{
    QFETCH(int, lockError);
    QFETCH(int, leaseError);
    QFETCH(TExclusiveResult, result);
    QFETCH(int, error);
    const TExclusive judged = JudgeExclusive(lockError, leaseError);
    QCOMPARE(judged.result, result);
    QCOMPARE(judged.error, error);
}

// What a hold leaves listed on the file, where other programs look
// (/proc/locks): had, the lock stands beside the lease, for other editors
// and for where no lease can be had; refused because another descriptor is
// open, nothing, or the next try would take its own lock for another
// editor's.
void TestFileStream::holdLeavesOnTheFileWhatItHad_data()
{
    QTest::addColumn<bool>("otherDescriptor");
    QTest::addColumn<TExclusiveResult>("result");
    QTest::newRow("alone: lock and lease") << false << TExclusiveResult::Lease;
    QTest::newRow("another descriptor open: nothing held") << true << TExclusiveResult::OpenElsewhere;
}

void TestFileStream::holdLeavesOnTheFileWhatItHad()
{
    QFETCH(bool, otherDescriptor);
    QFETCH(TExclusiveResult, result);
    TDescriptor file(::open(path().c_str(), O_RDWR | O_CLOEXEC));
    QVERIFY(file.Get() >= 0);
    TDescriptor other(otherDescriptor ? ::open(path().c_str(), O_RDONLY | O_CLOEXEC) : -1);
    struct stat info {};
    QCOMPARE(::fstat(file.Get(), &info), 0);
    const TExclusive exclusive = AcquireExclusive(file.Get());
    if (exclusive.result == TExclusiveResult::LockOnly) {
        ReleaseExclusive(file.Get(), false);
        QSKIP("no lease on this file system: the lock is all there is");
    }
    QCOMPARE(exclusive.result, result);
    const bool had = result == TExclusiveResult::Lease;
    if (had)
        QCOMPARE(::fcntl(file.Get(), F_SETLEASE, F_UNLCK), 0); // the lease alone let go
    QCOMPARE(ListedAsHeld(info.st_dev, info.st_ino), had);
    if (had)
        ReleaseExclusive(file.Get(), false);
    QVERIFY(!ListedAsHeld(info.st_dev, info.st_ino));
}

// Root may chmod any file, so the advice for a file without write bits is
// the owner's, whoever owns it.
void TestFileStream::rootIsToldToGiveAnyonesFileItsWriteBitsBack()
{
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user; a normal user meets the other advice");
    QCOMPARE(::chown(path().c_str(), 65534, 65534), 0);
    QVERIFY(MarkReadOnly(QString::fromStdString(path()), true));
    try {
        TFileStream stream(path(), TFileMode::OpenReadWrite);
        QFAIL("a file without write bits was opened for writing");
    } catch (const EFOpenError &failure) {
        QCOMPARE(failure.Kind(), TFailureKind::NoWriteBits);
    }
}

Q_DECLARE_METATYPE(TFileMode)

// Descriptor 0, and errno left at EINTR by something before, which only a
// failed open may be judged by: one descriptor, and none once closed.
void TestFileStream::descriptorZeroIsADescriptor_data()
{
    QTest::addColumn<TFileMode>("mode");
    QTest::newRow("open for writing") << TFileMode::OpenReadWrite;
    QTest::newRow("open for reading") << TFileMode::OpenRead;
    QTest::newRow("a shared read") << TFileMode::SharedRead;
}

void TestFileStream::descriptorZeroIsADescriptor()
{
    QFETCH(TFileMode, mode);
    TDescriptorZeroFree zeroFree;
    {
        errno = EINTR;
        TFileStream stream(path(), mode);
        QCOMPARE(DescriptorOf(path()), 0);
        std::uint8_t byte = 0;
        QCOMPARE(stream.Read(&byte, 1), 1);
        QCOMPARE(byte, std::uint8_t(1));
    }
    QCOMPARE(DescriptorOf(path()), -1);
}

// errno is only read after a close the system refused: a close that
// succeeds is no failure whatever errno held before, and a refused close
// matters only once something was written.
void TestFileStream::closeReportsOnlyARefusalAfterWrites_data()
{
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("refused"); // the descriptor taken away behind the stream's back
    QTest::addColumn<bool>("reported");
    QTest::newRow("written and closed, errno left at EIO") << true << false << false;
    QTest::newRow("written, and the close refused") << true << true << true;
    QTest::newRow("only read, and the close refused") << false << true << false;
}

void TestFileStream::closeReportsOnlyARefusalAfterWrites()
{
    QFETCH(bool, written);
    QFETCH(bool, refused);
    QFETCH(bool, reported);
    TFileStream stream(path(), TFileMode::OpenReadWrite);
    const std::uint8_t byte = 9;
    if (written)
        QCOMPARE(stream.Write(&byte, 1), 1);
    if (refused) {
        const int fd = DescriptorOf(path());
        QVERIFY(fd >= 0);
        QCOMPARE(::close(fd), 0);
    }
    errno = EIO;
    try {
        stream.Close();
        QVERIFY2(!reported, "a refused close went unreported");
    } catch (const EWriteError &failure) {
        QVERIFY2(reported, failure.what());
        QCOMPARE(QString(failure.what()), QString::fromStdString("Cannot close file " + path()));
        QCOMPARE(failure.Cause(), SystemErrorText(EBADF));
    }
    stream.Close(); // nothing left to close: no failure
}

// What each try finds: the file had, or only another descriptor in the
// lease's way ("open"), or a refusal it throws ("locked": another editor's
// lock, listed on the file).
using TTries = QStringList;

void TestFileStream::aFileOpenElsewhereIsTriedAgainWithinTheBound_data()
{
    QTest::addColumn<TTries>("tries");
    QTest::addColumn<bool>("had");
    QTest::addColumn<int>("attempts"); // 0: as many as the bound allows
    QTest::newRow("had at once") << TTries{"had"} << true << 1;
    QTest::newRow("two savers at the same instant: the other gave up")
        << TTries{"open", "had"} << true << 2;
    QTest::newRow("two savers at the same instant: the other got in")
        << TTries{"open", "open", "locked"} << false << 3;
    QTest::newRow("another editor's lock: no second try") << TTries{"locked"} << false << 1;
    QTest::newRow("a program that keeps the file open") << TTries{} << false << 0;
}

// Two savers started together both open the file before either asks for
// the lease, and each stands in the other's way: the one that tries again
// a moment later has it, and the other is told. Something that keeps the
// file open is still refused, within the bound.
void TestFileStream::aFileOpenElsewhereIsTriedAgainWithinTheBound()
{
    QFETCH(TTries, tries);
    QFETCH(bool, had);
    QFETCH(int, attempts);
    int tried = 0;
    std::chrono::milliseconds waited{0};
    bool result = false;
    try {
        result = TryWhileOpenElsewhere(
            [&] {
                const QString found = tried < tries.size() ? tries[tried] : QStringLiteral("open");
                ++tried;
                if (found == "locked")
                    throw EFOpenError("file.hdr", Because(TFailureKind::HeldElsewhere));
                return found == "had";
            },
            [&](std::chrono::milliseconds pause) {
                QVERIFY(pause > std::chrono::milliseconds(0));
                waited += pause;
            });
    } catch (const EFOpenError &refused) {
        QCOMPARE(refused.Kind(), TFailureKind::HeldElsewhere);
    }
    QCOMPARE(result, had);
    if (attempts != 0)
        QCOMPARE(tried, attempts);
    else
        QVERIFY2(tried > 2, "tried once or twice only");
    QVERIFY(waited <= OpenRetryBound);
}

// A write the file size limit cuts short is continued, and the refusal of
// the rest is the answer; also where the part let in is a single byte.
void TestFileStream::aWholeFileWriteCutShortIsReported_data()
{
    QTest::addColumn<int>("limit"); // bytes the file may hold
    QTest::newRow("cut short after 100 bytes") << 100;
    QTest::newRow("cut short after one byte") << 1;
}

void TestFileStream::aWholeFileWriteCutShortIsReported()
{
    QFETCH(int, limit);
    const std::string written = dir_->filePath("whole.bin").toStdString();
    os::TOutputFile file;
    QCOMPARE(file.CreateNew(written), 0);
    struct rlimit before {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = rlim_t(limit);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const int answer = file.WriteAll(std::vector<std::uint8_t>(1000, 7));
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    QCOMPARE(answer, EFBIG);
    QCOMPARE(QFileInfo(QString::fromStdString(written)).size(), limit);
}

// /proc has no unnamed files, nor room for a named one: the refusal of the
// named one is the answer, and no descriptor is taken for it.
void TestFileStream::aTemporaryThatCannotBeMadeIsReported()
{
    os::TOutputFile file;
    std::string temporary;
    QVERIFY(file.CreateTemporaryBeside("/proc/a.hdr", temporary) != 0);
    QCOMPARE(file.Handle(), std::intptr_t(-1));
}

// The folder opened to make the rename durable is closed again, also where
// it gets descriptor 0.
void TestFileStream::aReplacedFileLeavesNoDescriptorOpen_data()
{
    QTest::addColumn<bool>("zeroFree");
    QTest::newRow("descriptors as they are") << false;
    QTest::newRow("descriptor 0 free") << true;
}

void TestFileStream::aReplacedFileLeavesNoDescriptorOpen()
{
    QFETCH(bool, zeroFree);
    std::optional<TDescriptorZeroFree> zero;
    if (zeroFree)
        zero.emplace();
    const auto open = [] { return QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot); };
    const std::string temporary = dir_->filePath("new.hdr").toStdString();
    writeBytes(temporary, Bytes{9});
    const QStringList before = open();
    QCOMPARE(os::ReplaceWith(temporary, path()), 0);
    QCOMPARE(open(), before);
    QCOMPARE(readBytes(path()), Bytes{9});
}

// Runs body in a child of its own, whose descriptors and state it may
// spoil; the child's exit code, or -1.
template <typename Body> int ExitCodeInChild(Body body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A filter that answers the system call `call` with answer (0, or an
// errno) where its argument arg has one of the bits; every other call passes.
using TFilter = std::array<sock_filter, 6>;
TFilter AnswerCall(unsigned call, unsigned arg, unsigned bits, unsigned answer)
{
    return {{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, unsigned(offsetof(seccomp_data, args) + arg * sizeof(__u64))),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | answer),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    }};
}

// Runs body in a child whose system calls pass the filter, which cannot be
// taken back; the child's exit code, or -1.
bool InstallFilter(TFilter &filter)
{
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

template <typename Body> int ExitCodeUnderFilter(TFilter filter, Body body)
{
    return ExitCodeInChild([&] {
        if (!InstallFilter(filter))
            return 100;
        return body();
    });
}

enum class TRefused {
    SharedReadOpen,
    ReadOpen,
    WriteOpen,
    Length,
    LeaseQuery
};
Q_DECLARE_METATYPE(TRefused)

// A security module may refuse a request with EPERM, whose code is 1 and so
// -1 as the request's answer: the refusal still names that cause, and is
// never taken for a descriptor or a length, nor a lease query's refusal for
// a lease taken back.
void TestFileStream::aRefusalWithEpermSaysSo_data()
{
    QTest::addColumn<TRefused>("refused");
    QTest::newRow("the open of a shared read") << TRefused::SharedReadOpen;
    QTest::newRow("an open for reading") << TRefused::ReadOpen;
    QTest::newRow("an open for writing") << TRefused::WriteOpen;
    QTest::newRow("the look at the file's length") << TRefused::Length;
    QTest::newRow("the look at the lease") << TRefused::LeaseQuery;
}

void TestFileStream::aRefusalWithEpermSaysSo()
{
    QFETCH(TRefused, refused);
    const std::string name = path();
    std::optional<TFileStream> opened;
    TFilter filter = AnswerCall(SYS_openat, 2, ~0u, EPERM);
    // fstat is newfstatat with AT_EMPTY_PATH in one C library, its own call
    // in another: both are refused.
    TFilter alsoFstat = AnswerCall(SYS_fstat, 0, ~0u, EPERM);
    if (refused == TRefused::Length) {
        opened.emplace(name, TFileMode::OpenRead);
        filter = AnswerCall(SYS_newfstatat, 3, AT_EMPTY_PATH, EPERM);
    }
    // Only the query is refused (and any fcntl sharing one of its bits, none
    // of which is asked here); the fstat that a refusal mistaken for an
    // answer would go on to passes.
    const TDescriptor looked(refused == TRefused::LeaseQuery ? ::open(name.c_str(), O_RDONLY | O_CLOEXEC) : -1);
    if (refused == TRefused::LeaseQuery)
        filter = AnswerCall(SYS_fcntl, 1, unsigned(F_GETLEASE), EPERM);
    QCOMPARE(ExitCodeUnderFilter(filter,
                                 [&] {
                                     try {
                                         switch (refused) {
                                         case TRefused::SharedReadOpen:
                                             TFileStream(name, TFileMode::SharedRead);
                                             break;
                                         case TRefused::ReadOpen:
                                             TFileStream(name, TFileMode::OpenRead);
                                             break;
                                         case TRefused::WriteOpen:
                                             TFileStream(name, TFileMode::OpenReadWrite);
                                             break;
                                         case TRefused::Length:
                                             if (!InstallFilter(alsoFstat))
                                                 return 100;
                                             opened->Size();
                                             break;
                                         case TRefused::LeaseQuery: {
                                             const THoldState state = LeaseHold(looked.Get());
                                             return state.hold == THold::Unknown && state.error == EPERM ? 0 : 1;
                                         }
                                         }
                                     } catch (const EFailure &failure) {
                                         return failure.Cause() == SystemErrorText(EPERM) ? 0 : 1;
                                     }
                                     return 2;
                                 }),
             0);
}

// A write that takes nothing, as a file system may answer, is a failure,
// not the end of the bytes; a refusal is reported with its own code, EPERM
// (-1 as the write's answer) too.
void TestFileStream::aWholeFileWriteAnsweredSoReportsIt_data()
{
    QTest::addColumn<int>("answer"); // 0, or the errno
    QTest::addColumn<int>("reported");
    QTest::newRow("nothing taken") << 0 << EIO;
    QTest::newRow("refused with EPERM") << EPERM << EPERM;
    QTest::newRow("refused with ENOSPC") << ENOSPC << ENOSPC;
}

void TestFileStream::aWholeFileWriteAnsweredSoReportsIt()
{
    QFETCH(int, answer);
    QFETCH(int, reported);
    const std::string written = dir_->filePath("whole.bin").toStdString();
    os::TOutputFile file;
    QCOMPARE(file.CreateNew(written), 0);
    const TFilter answered = AnswerCall(SYS_write, 2, ~0u, unsigned(answer));
    QCOMPARE(ExitCodeUnderFilter(answered, [&] { return file.WriteAll(std::vector<std::uint8_t>(10, 7)); }), reported);
}

// errno is only read after a flush the system refused: one that succeeds
// is no failure whatever errno held before.
void TestFileStream::aFlushReportsOnlyARefusal_data()
{
    QTest::addColumn<int>("refusal"); // the errno fsync answers, and the flush too; 0: it succeeds
    QTest::newRow("flushed, errno left at ENOSPC") << 0;
    QTest::newRow("refused with EIO") << EIO;
    QTest::newRow("refused with EPERM") << EPERM;
}

void TestFileStream::aFlushReportsOnlyARefusal()
{
    QFETCH(int, refusal);
    const std::string written = dir_->filePath("whole.bin").toStdString();
    os::TOutputFile file;
    QCOMPARE(file.CreateNew(written), 0);
    QCOMPARE(file.WriteAll(std::vector<std::uint8_t>(10, 7)), 0);
    TFilter answered = AnswerCall(SYS_fsync, 0, ~0u, unsigned(refusal));
    QCOMPARE(ExitCodeInChild([&] {
                 if (refusal != 0 && !InstallFilter(answered))
                     return 100;
                 errno = ENOSPC;
                 return file.FlushToDevice();
             }),
             refusal);
}

// A file system without unnamed files, and descriptor 0 free: the named
// temporary is descriptor 0. Such a file system answers the unnamed open
// in one of three ways; any other refusal is the folder's, and reported.
void TestFileStream::aNamedTemporaryMayBeDescriptorZero_data()
{
    QTest::addColumn<int>("answer");   // to the open of an unnamed file
    QTest::addColumn<int>("reported"); // by CreateTemporaryBeside; 0: a named temporary instead
    QTest::newRow("no unnamed files here (EOPNOTSUPP)") << EOPNOTSUPP << 0;
    QTest::newRow("an older kernel (EISDIR)") << EISDIR << 0;
    QTest::newRow("an older kernel (EINVAL)") << EINVAL << 0;
    QTest::newRow("a folder we may not write (EACCES)") << EACCES << EACCES;
}

void TestFileStream::aNamedTemporaryMayBeDescriptorZero()
{
    QFETCH(int, answer);
    QFETCH(int, reported);
    const std::string beside = path();
    const TFilter noUnnamedFiles = AnswerCall(SYS_openat, 2, unsigned(O_TMPFILE & ~O_DIRECTORY), unsigned(answer));
    QCOMPARE(ExitCodeUnderFilter(noUnnamedFiles,
                                 [&] {
                                     ::close(0);
                                     os::TOutputFile file;
                                     std::string temporary;
                                     const int given = file.CreateTemporaryBeside(beside, temporary);
                                     if (!temporary.empty())
                                         ::unlink(temporary.c_str());
                                     if (reported != 0)
                                         return given == reported && temporary.empty() ? 0 : 1;
                                     return given == 0 && file.Handle() == 0 && !temporary.empty() ? 0 : 1;
                                 }),
             0);
}

// An open refused by a lease taken after the look is tried again, until
// the bound (the wait is at least that long: a read that gave up at once
// would refuse a file whose lease is let go a moment later); never taken
// for a descriptor.
void TestFileStream::aSharedReadThatMeetsALeaseAtEveryTryGivesUp()
{
    const std::string name = path();
    const TFilter leaseEveryTime = AnswerCall(SYS_openat, 2, O_NONBLOCK, EWOULDBLOCK);
    QCOMPARE(ExitCodeUnderFilter(leaseEveryTime,
                                 [&] {
                                     QElapsedTimer waited;
                                     waited.start();
                                     try {
                                         TFileStream stream(name, TFileMode::SharedRead);
                                     } catch (const EFOpenError &failure) {
                                         if (waited.elapsed() < SharedReadWaitMilliseconds)
                                             return 3;
                                         return failure.Kind() == TFailureKind::HeldElsewhere ? 0 : 1;
                                     }
                                     return 2;
                                 }),
             0);
}

// What the system refuses of standard output is reported with its own
// code: a write refused with EPERM, whose code is 1, and a close refused
// where nothing failed before, as a file system may report a delayed write
// only when the file is closed.
void TestFileStream::standardOutputReportsWhatTheSystemRefused_data()
{
    QTest::addColumn<bool>("closing"); // else writing
    QTest::addColumn<unsigned>("call");
    QTest::addColumn<int>("reported");
    QTest::newRow("a write refused with EPERM") << false << unsigned(SYS_write) << EPERM;
    QTest::newRow("the close refused with EIO") << true << unsigned(SYS_close) << EIO;
}

void TestFileStream::standardOutputReportsWhatTheSystemRefused()
{
    QFETCH(bool, closing);
    QFETCH(unsigned, call);
    QFETCH(int, reported);
    std::fflush(stdout);
    // Standard output's descriptor, 1, has the lowest bit.
    const TFilter refuse = AnswerCall(call, 0, unsigned(STDOUT_FILENO), unsigned(reported));
    QCOMPARE(ExitCodeUnderFilter(refuse,
                                 [&] { return closing ? os::CloseStandardOutput() : os::WriteStandardOutput("x"); }),
             reported);
}
// A program started with a standard descriptor closed: were that number
// free, the savegame opened next would take it, and what the program then
// writes to that stream would go into the save. Once the streams are
// prepared, the number is taken, and using the stream still fails.
void TestFileStream::aClosedStandardDescriptorTakesNoFile_data()
{
    QTest::addColumn<int>("closed");
    QTest::newRow("standard input") << STDIN_FILENO;
    QTest::newRow("standard output") << STDOUT_FILENO;
    QTest::newRow("standard error") << STDERR_FILENO;
}

void TestFileStream::aClosedStandardDescriptorTakesNoFile()
{
    QFETCH(int, closed);
    const std::string name = path();
    const Bytes before = readBytes(name);
    std::fflush(nullptr);
    QCOMPARE(ExitCodeInChild([&] {
                 ::close(closed);
                 os::PrepareStandardStreams();
                 if (::fcntl(closed, F_GETFD) == -1)
                     return 1;
                 TFileStream stream(name, TFileMode::OpenReadWrite);
                 char byte = 'x';
                 const ssize_t moved = closed == STDIN_FILENO ? ::read(closed, &byte, 1) : ::write(closed, &byte, 1);
                 if (moved != -1 || errno != EBADF)
                     return 2;
                 return 0;
             }),
             0);
    QCOMPARE(readBytes(name), before);
}

#endif

QTEST_GUILESS_MAIN(TestFileStream)
#include "tst_filestream.moc"
