// SPDX-License-Identifier: GPL-3.0-or-later
// What a failed Open or Save advises the player to do.

#include "system/failureadvice.h"
#include "system/failures.h"
#include "systemfile.h"

#include <QTest>

#include <cerrno>
#include <memory>

namespace {

// The exception a failure comes as.
enum class TFailureClass {
    // Always about party.hdr: MakeFailure() gives this exception a file name and no message, so
    // its rows leave the message empty.
    Open,
    Read,
    Write,
    SaveGame,
    // Stands for a failure that has nothing to do with a file; only the text of the cause goes
    // into it.
    Range
};

// Builds the exception a row describes. It is returned through its base class but keeps its own
// type, so FailureAdvice() can tell a failed opening from a failed write. The message is used for
// Read, Write and SaveGame only.
std::unique_ptr<EFailure> MakeFailure(TFailureClass kind, const std::string &message, const TFailureReason &reason)
{
    switch (kind) {
    case TFailureClass::Open: return std::make_unique<EFOpenError>("party.hdr", reason);
    case TFailureClass::Read: return std::make_unique<EReadError>(message, reason);
    case TFailureClass::Write: return std::make_unique<EWriteError>(message, reason);
    case TFailureClass::SaveGame: return std::make_unique<ESaveGameError>(message, reason);
    case TFailureClass::Range: return std::make_unique<ERangeError>(reason.cause);
    }
    // Reached only by a value that is no enumerator, as each of the five returns above.
    return nullptr;
}

// The system refused with its first code of that kind; `more` is what the
// cause says after the system's text.
TFailureReason System(TSystemErrorKind kind, const std::string &more = {})
{
    // The code for the kind is looked up on the running system, so the same row works on Linux and
    // on Windows.
    TFailureReason reason = SystemRefusal(SystemError(kind));
    // Only the words grow; the kind and the code stay, so advice that compared the whole text
    // would fail in rows with more to say.
    reason.cause += more;
    return reason;
}

// A reason made of a kind and words, with no system error code given.
TFailureReason Said(TFailureKind kind, const std::string &cause) { return {kind, cause}; }

// A system failure the editor has no advice for: too many open files.
#ifdef Q_OS_WIN
TFailureReason Unadvised()
{
    return SystemRefusal(ERROR_TOO_MANY_OPEN_FILES);
}
#else
TFailureReason Unadvised()
{
    return SystemRefusal(EMFILE);
}
#endif

} // namespace

// Both types are columns of advice_data(), and QFETCH needs them known to Qt. The macro cannot
// stand inside the unnamed namespace above.
Q_DECLARE_METATYPE(TFailureClass)
Q_DECLARE_METATYPE(TFailureReason)

class TestFailureAdvice : public QObject {
    Q_OBJECT
private slots:
    void advice_data();
    void advice();
    void otherExceptionsGetNone();
    void systemRefusalIsNamedByItsCode_data();
    void systemRefusalIsNamedByItsCode();
};

void TestFailureAdvice::advice_data()
{
    QTest::addColumn<TFailureClass>("failureClass");
    QTest::addColumn<QString>("message");
    QTest::addColumn<TFailureReason>("reason");
    // True for a Save and false for an Open; it changes the wording for the same reason, as the
    // rows for AccessDenied show.
    QTest::addColumn<bool>("writes");
    // Empty: no advice at all. Otherwise the advice must hold this text.
    QTest::addColumn<QString>("advice");
    using enum TFailureClass;
    using K = TFailureKind;
    using enum TSystemErrorKind;
    const QString write = QStringLiteral("Cannot write to file party.hdr");
    const QString read = QStringLiteral("Cannot read from file party.hdr");
    const QString changedDuring = QStringLiteral("The file party.hdr changed during the save");
    // clang-format off
    QTest::newRow("held, on Save") << Open << "" << Because(K::HeldElsewhere) << true
        << "Close the game, or the other program that has the file open, then try again. Nothing was written.";
    // The text sought is also the start of the row before, so finding it proves little; the last
    // check in advice() is what makes sure that nothing is said about writing.
    QTest::newRow("held, on Open: nothing to say about writing") << Open << "" << Because(K::HeldElsewhere) << false
        << "Close the game, or the other program that has the file open, then try again.";
    QTest::newRow("no write bits") << Open << "" << Because(K::NoWriteBits) << true << "chmod u+w";
    // Only the owner of a file, or root, may change its mode, so chmod would be useless advice to
    // anyone else.
    QTest::newRow("no write bits, another user's file: no chmod") << Open << "" << Because(K::NoWriteBitsNotOwner)
        << true << "ask its owner";
    QTest::newRow("read-only attribute") << Open << "" << Because(K::ReadOnlyAttribute) << true << "attrib -r";
    QTest::newRow("not a regular file") << Open << "" << Because(K::NotAFile) << false << "not a folder or a device";
    // The system's own refusal of a folder must lead to the same advice as the editor's kind
    // NotAFile in the row above.
    QTest::newRow("a folder") << Open << "" << System(IsFolder) << false << "not a folder or a device";
    QTest::newRow("gone") << Open << "" << System(NoSuchFile) << true << "moved, renamed or deleted";
    QTest::newRow("not ours, for writing") << Open << "" << System(AccessDenied) << true << "may not open this file for writing";
    // The colon matters: it follows "file" directly, so the text does not match the advice for
    // writing, which goes on with "for writing".
    QTest::newRow("not ours, for reading") << Open << "" << System(AccessDenied) << false << "may not open this file:";
    QTest::newRow("read-only disk") << Open << "" << System(ReadOnlyDisk) << true << "mounted read-only";
    QTest::newRow("disk full, with what followed") << Write << write
        << System(DiskFull, "; the file was restored to what it held before the save") << true << "Free some space";
    QTest::newRow("short write with the count") << Write << write << System(DiskFull, " after 2 of 4 bytes") << true
        << "Free some space";
    QTest::newRow("device fault on write") << Write << write << System(DeviceFault) << true << "copy your savegames";
    QTest::newRow("device fault on read") << Read << read << System(DeviceFault) << false << "copy your savegames";
    QTest::newRow("changed during the save") << SaveGame << changedDuring
        << Said(K::OtherProgramGotIn, "it had 9 bytes when the save began and has 8 now") << true << "open the file again";
    QTest::newRow("another program let in during the save") << Write << write
        << Said(K::OtherProgramGotIn, "another program opened the file during the save; nothing was written") << true
        << "open the file again";
    QTest::newRow("changed since it was opened: the cause says it") << SaveGame
        << "The file party.hdr changed since it was opened"
        << Said(K::ChangedSinceOpened, "Character1's Level at byte 120153 was 5 when the file was opened and is 6 now; "
                                    "open it again to edit what it holds now; nothing was written") << true << "";
    // Carries the code of a device fault, which gives advice when the kind is SystemRefused. With
    // NotClosed it gives none, so the kind is looked at before the code.
    QTest::newRow("close after a verified save: reported elsewhere") << Write << "Cannot close file party.hdr"
        << TFailureReason{K::NotClosed, SystemText(DeviceFault).toStdString(), SystemError(DeviceFault)} << true << "";
    QTest::newRow("short savegame: the cause says it") << SaveGame << "The file party.hdr is not a complete savegame"
        << Said(K::NotASavegame, "the file has 9 bytes, but Character1's Name ends at byte 120153") << false << "";
    QTest::newRow("unknown system error") << Open << "" << Unadvised() << false << "";
    QTest::newRow("no cause") << Write << write << TFailureReason{} << true << "";
    QTest::newRow("no file failure") << Range << "" << TFailureReason{} << true << "";
    // The advice follows the kind, whatever the words say.
    QTest::newRow("held, in other words") << Open << "" << Said(K::HeldElsewhere, "in use elsewhere") << false
        << "Close the game";
    // The words are none of the system's, yet the code is still that of a full disk, and the
    // advice comes from the code.
    QTest::newRow("a system error reworded") << Write << write << TFailureReason{K::SystemRefused, "the disk is full", SystemError(DiskFull)}
        << true << "Free some space";
    // The reverse of the two rows above: the right words without a kind or a code must give
    // nothing.
    QTest::newRow("the words of a held file, of no kind") << Open << "" << Said(K::Unspecified, InUseCause) << true << "";
    QTest::newRow("the words of a system error, of no kind") << Write << write
        << Said(K::Unspecified, SystemText(DiskFull).toStdString()) << true << "";
    QTest::newRow("changed during the save, in other words") << SaveGame << "The file party.hdr was changed"
        << Said(K::OtherProgramGotIn, "") << true << "open the file again";
    // clang-format on
}

void TestFailureAdvice::advice()
{
    QFETCH(TFailureClass, failureClass);
    QFETCH(QString, message);
    QFETCH(TFailureReason, reason);
    QFETCH(bool, writes);
    QFETCH(QString, advice);
    const auto failure = MakeFailure(failureClass, message.toStdString(), reason);
    const QString given = QString::fromStdString(FailureAdvice(*failure, {"try again", writes}));
    // An empty text would be found in any advice, so rows that expect none are compared exactly
    // and end here.
    if (advice.isEmpty()) {
        QCOMPARE(given, QString());
        return;
    }
    QVERIFY2(given.contains(advice), qPrintable(given));
    // The advice is shown as whole sentences, so it starts with a capital and ends with a full
    // stop. front() needs a text that is not empty, which the check before guarantees.
    QVERIFY2(given.front().isUpper() && given.endsWith(QLatin1Char('.')), qPrintable(given));
    // The sentence must be there exactly when opening the file failed during a save. A full disk
    // on Write never has it, even with writes true, since part of the file may have been written
    // by then.
    QCOMPARE(given.contains(QLatin1String("Nothing was written")),
             failureClass == TFailureClass::Open && writes && !given.contains(QLatin1String("not a folder")));
}

// A code of 0 is no refusal at all; every other code, the lowest too, is
// the system's, named in its words.
void TestFailureAdvice::systemRefusalIsNamedByItsCode_data()
{
    QTest::addColumn<int>("error");
    QTest::newRow("0: no reason") << 0;
    // Guards the border next to 0: a test such as error > 1 would lose this code.
    QTest::newRow("1, the lowest code") << 1;
    QTest::newRow("a device fault") << SystemError(TSystemErrorKind::DeviceFault);
}

void TestFailureAdvice::systemRefusalIsNamedByItsCode()
{
    QFETCH(int, error);
    const TFailureReason reason = SystemRefusal(error);
    // Zero gives an unspecified kind with an empty cause; any other code gives SystemRefused with
    // the system's text for it. The code itself is kept in both cases.
    QCOMPARE(reason.kind, error == 0 ? TFailureKind::Unspecified : TFailureKind::SystemRefused);
    QCOMPARE(reason.cause, error == 0 ? std::string() : SystemErrorText(error));
    QCOMPARE(reason.systemError, error);
}

void TestFailureAdvice::otherExceptionsGetNone()
{
    // The words are those of a refused access, but the exception is a plain std::runtime_error
    // with no reason in it, so the words alone must not bring advice.
    QCOMPARE(FailureAdvice(std::runtime_error("Permission denied"), {"try again", true}), std::string());
}

// Runs without an application object, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestFailureAdvice)
#include "tst_failureadvice.moc"
