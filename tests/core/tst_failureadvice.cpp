// SPDX-License-Identifier: GPL-3.0-or-later
// What a failed Open or Save advises the player to do.

#include "failureadvice.h"
#include "failures.h"
#include "systemfile.h"

#include <QTest>

#include <cerrno>
#include <memory>

namespace {

enum class TFailureKind {
    Open,
    Read,
    Write,
    SaveGame,
    Range
};

std::unique_ptr<EFailure> MakeFailure(TFailureKind kind, const std::string &message, const std::string &cause)
{
    switch (kind) {
    case TFailureKind::Open: return std::make_unique<EFOpenError>("party.hdr", cause);
    case TFailureKind::Read: return std::make_unique<EReadError>(message, cause);
    case TFailureKind::Write: return std::make_unique<EWriteError>(message, cause);
    case TFailureKind::SaveGame: return std::make_unique<ESaveGameError>(message, cause);
    case TFailureKind::Range: return std::make_unique<ERangeError>(cause);
    }
    return nullptr;
}

QString System(TSystemErrorKind kind) { return SystemText(kind); }

// A system failure the editor has no advice for: too many open files.
#ifdef Q_OS_WIN
QString UnadvisedSystemText()
{
    return QString::fromStdString(SystemErrorText(ERROR_TOO_MANY_OPEN_FILES));
}
#else
QString UnadvisedSystemText()
{
    return QString::fromStdString(SystemErrorText(EMFILE));
}
#endif

} // namespace

Q_DECLARE_METATYPE(TFailureKind)

class TestFailureAdvice : public QObject {
    Q_OBJECT
private slots:
    void advice_data();
    void advice();
    void otherExceptionsGetNone();
};

void TestFailureAdvice::advice_data()
{
    QTest::addColumn<TFailureKind>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("writes");
    // Empty: no advice at all. Otherwise the advice must hold this text.
    QTest::addColumn<QString>("advice");
    using enum TFailureKind;
    using enum TSystemErrorKind;
    const QString write = QStringLiteral("Cannot write to file party.hdr");
    const QString read = QStringLiteral("Cannot read from file party.hdr");
    // clang-format off
    QTest::newRow("held, on Save") << Open << "" << "another program has the file open" << true
        << "Close the game, or the other program that has the file open, then try again. Nothing was written.";
    QTest::newRow("held, on Open: nothing to say about writing") << Open << "" << "another program has the file open" << false
        << "Close the game, or the other program that has the file open, then try again.";
    QTest::newRow("no write bits") << Open << "" << "the file has no write permission bits" << true << "chmod u+w";
    QTest::newRow("no write bits, another user's file: no chmod") << Open << ""
        << "the file has no write permission bits, and another user owns it" << true << "ask its owner";
    QTest::newRow("read-only attribute") << Open << "" << "the file is marked read-only" << true << "attrib -r";
    QTest::newRow("not a regular file") << Open << "" << "not a regular file" << false << "not a folder or a device";
    QTest::newRow("a folder") << Open << "" << System(IsFolder) << false << "not a folder or a device";
    QTest::newRow("gone") << Open << "" << System(NoSuchFile) << true << "moved, renamed or deleted";
    QTest::newRow("not ours, for writing") << Open << "" << System(AccessDenied) << true << "may not open this file for writing";
    QTest::newRow("not ours, for reading") << Open << "" << System(AccessDenied) << false << "may not open this file:";
    QTest::newRow("read-only disk") << Open << "" << System(ReadOnlyDisk) << true << "mounted read-only";
    QTest::newRow("disk full, with what followed") << Write << write
        << System(DiskFull) + "; the file was restored to what it held before the save" << true << "Free some space";
    QTest::newRow("short write with the count") << Write << write << System(DiskFull) + " after 2 of 4 bytes" << true
        << "Free some space";
    QTest::newRow("device fault on write") << Write << write << System(DeviceFault) << true << "copy your savegames";
    QTest::newRow("device fault on read") << Read << read << System(DeviceFault) << false << "copy your savegames";
    QTest::newRow("changed during the save") << SaveGame << "The file party.hdr changed during the save"
        << "it had 9 bytes when the save began and has 8 now" << true << "open the file again";
    QTest::newRow("another program let in during the save") << Write << write
        << "another program opened the file during the save; nothing was written" << true << "open the file again";
    QTest::newRow("changed since it was opened: the cause says it") << SaveGame
        << "The file party.hdr changed since it was opened"
        << "Character1's Level at byte 120153 was 5 when the file was opened and is 6 now; open it again to edit "
           "what it holds now; nothing was written" << true << "";
    QTest::newRow("close after a verified save: reported elsewhere") << Write << "Cannot close file party.hdr"
        << System(DeviceFault) << true << "";
    QTest::newRow("short savegame: the cause says it") << SaveGame << "The file party.hdr is not a complete savegame"
        << "the file has 9 bytes, but a field of Character1 ends at byte 120100" << false << "";
    QTest::newRow("unknown system text") << Open << "" << UnadvisedSystemText() << false << "";
    QTest::newRow("no cause") << Write << write << "" << true << "";
    QTest::newRow("no file failure") << Range << "" << "" << true << "";
    // clang-format on
}

void TestFailureAdvice::advice()
{
    QFETCH(TFailureKind, kind);
    QFETCH(QString, message);
    QFETCH(QString, cause);
    QFETCH(bool, writes);
    QFETCH(QString, advice);
    const auto failure = MakeFailure(kind, message.toStdString(), cause.toStdString());
    const QString given = QString::fromStdString(FailureAdvice(*failure, {"try again", writes}));
    if (advice.isEmpty()) {
        QCOMPARE(given, QString());
        return;
    }
    QVERIFY2(given.contains(advice), qPrintable(given));
    QVERIFY2(given.front().isUpper() && given.endsWith(QLatin1Char('.')), qPrintable(given));
    QCOMPARE(given.contains(QLatin1String("Nothing was written")),
             kind == TFailureKind::Open && writes && !given.contains(QLatin1String("not a folder")));
}

void TestFailureAdvice::otherExceptionsGetNone()
{
    QCOMPARE(FailureAdvice(std::runtime_error("Permission denied"), {"try again", true}), std::string());
}

QTEST_APPLESS_MAIN(TestFailureAdvice)
#include "tst_failureadvice.moc"
