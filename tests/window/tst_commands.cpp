// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open, File > Save and Quit, driven through the window's menus on
// savegames made by the sample builder; the test answers the open dialog
// and reads the error box through their stand-ins.

#include "windowtest.h"

#include "comparisons.h"
#include "format/codepage.h"
#include "format/party.h"
#include "format/savegame.h"
#include "opendialog.h"
#include "otherprocess.h"
#include "samplesave.h"
#include "savefixture.h"
#include "system/failures.h"
#include "system/filestream.h"
#include "systemfile.h"
#include "systemfilename.h"
#include "tabcontrol.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using TNames = std::array<QByteArray, CharacterCount>;
Q_DECLARE_METATYPE(TNames)

namespace {

constexpr std::uint32_t Seed = 17;

TCharacterTable readParty(const QString &path)
{
    TFileStream stream(SystemFileName(path), TFileMode::OpenRead);
    TCharacterTable table;
    savegame::ReadParty(stream, table);
    return table;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void saveBeforeAnyOpenDoesNothing();
    void cancelOnTheFirstOpenDoesNothing();
    void cancelAfterAnOpenReadsNothing();
    void dialogListsSavegamesInAnyLetterCase();
    void openUpdateSaveWritesOnlyStoredFields_data();
    void openUpdateSaveWritesOnlyStoredFields();
    void readOnlyFileOpensButDoesNotSave();
    void refusedSaveUnderProgramFilesNamesTheGamesCopy();
    void fileHeldByAnotherProgramIsRefused();
    void failedOpenKeepsWindowAndRecords();
    void saveAddressesTheFileThePartyCameFrom_data();
    void saveAddressesTheFileThePartyCameFrom();
    void saveRefusesAFileChangedSinceItWasOpened_data();
    void saveRefusesAFileChangedSinceItWasOpened();
    void fileGivenAtStartIsOpenedAsIfChosen();
    void fileGivenAtStartThatFailsShowsTheBox();
    void fileIsClosedBeforeTheErrorBoxShows();
    void failureOutsideAHandlerReachesTheBox();
    void quitEndsAtOnce_data();
    void quitEndsAtOnce();
    void namesShowInTheCodePageTheirGameRanUnder_data();
    void namesShowInTheCodePageTheirGameRanUnder();
    void namesShowInTheSystemsAnsiCodePage();

private:
    void open(const TAnswer &answer);
    QString savePath() const { return dir_->filePath("party.hdr"); }

    TNoModalLoops noModalLoops_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    savegame::TSampleParty party_;
};

void TestCommands::init()
{
    Characters = TCharacterTable{};
    dir_ = std::make_unique<QTemporaryDir>();
    party_ = savegame::MakeSampleParty(Seed);
    writeFile(savePath(), toQByteArray(savegame::BuildSaveImage(party_, Seed)));
    form_ = ShownWindow();
}

void TestCommands::cleanup()
{
    codepage::SetGivenPage(std::nullopt);
    form_.reset();
    Characters = TCharacterTable{};
}

void TestCommands::open(const TAnswer &answer)
{
    TDialogAnswers dialog{answer};
    form_->Open1->trigger();
    QCOMPARE(dialog.asked, 1);
}

void TestCommands::saveBeforeAnyOpenDoesNothing()
{
    TErrorBoxes box;
    TDialogAnswers dialog;
    form_->Save1->trigger();
    QCOMPARE(box.count, 0);
    QCOMPARE(dialog.asked, 0);
    QCOMPARE(Characters, TCharacterTable{});
}

void TestCommands::cancelOnTheFirstOpenDoesNothing()
{
    TErrorBoxes box;
    open(Cancel);
    QCOMPARE(box.count, 0);
    QCOMPARE(Characters, TCharacterTable{});
    QCOMPARE(form_->Edit_Level->text(), QString());
    QCOMPARE(form_->ComboBox_Class->currentText(), "Class");
    QVERIFY(form_->OpenDialog1->FileName.isEmpty());
}

// Re-reading the earlier file on Cancel would throw away stored edits.
void TestCommands::cancelAfterAnOpenReadsNothing()
{
    open(savePath());
    form_->Edit_Level->setText("33");
    form_->Update1->trigger();

    TDialogAnswers dialog{Cancel};
    form_->Open1->trigger();
    QCOMPARE(dialog.offered, savePath()); // the dialog comes up on the current file
    QCOMPARE(Characters[0].Level, 33u);
    QCOMPARE(form_->Edit_Level->text(), "33");
    QCOMPARE(form_->OpenDialog1->FileName, savePath());

    form_->Save1->trigger(); // still addresses the same file
    TCharacterTable expected = party_.table;
    expected[0].Level = 33;
    auto edited = party_;
    edited.table = expected;
    QCOMPARE(readFile(savePath()), toQByteArray(savegame::BuildSaveImage(edited, Seed)));
}

void TestCommands::dialogListsSavegamesInAnyLetterCase()
{
    for (const char *name : {"a.HDR", "b.Hdr", "c.hdr", "d.txt", "e.hdr.bak"})
        writeFile(dir_->filePath(name), "x");
    QStringList listed;
    TDialogAnswers dialog{Cancel};
    QStringList filters;
    // The system dialog as Open sets it up, shown beside the window.
    dialog.whileAsked = [&](const TOpenDialog &asked) {
        const std::unique_ptr<QFileDialog> shown = asked.SystemDialog();
        shown->show();
        filters = shown->nameFilters();
        shown->setDirectory(dir_->path());
        auto *model = shown->findChild<QFileSystemModel *>();
        QVERIFY(model);
        const QModelIndex root = model->index(dir_->path());
        // The model lists the directory in the background.
        QVERIFY(QTest::qWaitFor([&] { return model->rowCount(root) >= 3; }, 3000));
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            if (model->flags(index).testFlag(Qt::ItemIsEnabled))
                listed << index.data().toString();
        }
    };
    form_->Open1->trigger();
    QCOMPARE(dialog.asked, 1);
    listed.sort();
    QCOMPARE(listed, QStringList({"a.HDR", "b.Hdr", "c.hdr", "party.hdr"}));
    // Windows' own dialog matches "*.HDR" in any letter case, and would take
    // brackets literally; other systems' dialogs get the any-case spelling.
    const QString pattern = SystemDialogMatchesAnyCase ? "*.HDR" : "*.[hH][dD][rR]";
    QCOMPARE(filters, QStringList("MM9 savegames (*.hdr) (" + pattern + ")"));
}

void TestCommands::openUpdateSaveWritesOnlyStoredFields_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain name") << "party.hdr";
    // Beyond ASCII and beyond any one ANSI code page: on Windows the name
    // must reach the system as UTF-16, on Linux as its own bytes.
    QTest::newRow("name beyond ASCII") << QString::fromUtf8("Grüße-竜.hdr");
}

void TestCommands::openUpdateSaveWritesOnlyStoredFields()
{
    QFETCH(QString, fileName);
    const QString path = dir_->filePath(fileName);
    if (path != savePath())
        QVERIFY(QFile::rename(savePath(), path));
    open(path);
    QCOMPARE(form_->Edit_Level->text(), QString::number(party_.table[0].Level));

    form_->TabControl1->setCurrentIndex(1);
    form_->Edit_Level->setText("77");
    form_->Edit_HP->setText("$7B");
    form_->ComboBox_Spear->setCurrentText("N/A");
    // The save's walk visits the name among the fields it writes: what keeps
    // the name as the file holds it is that Update never stores it.
    form_->Edit_Name->setText("Renamed");
    form_->Update1->trigger();
    form_->Edit_XP->setText("999999"); // typed, never stored
    TErrorBoxes box;
    form_->Save1->trigger();
    QCOMPARE(box.count, 0);

    auto expected = party_;
    expected.table[1].Level = 77;
    expected.table[1].HitPoints = 123;
    expected.table[1].SkillRank(TSkill::Spear) = RankNotAvailable;
    QCOMPARE(readFile(path), toQByteArray(savegame::BuildSaveImage(expected, Seed)));
    QCOMPARE(form_->Edit_XP->text(), "999999"); // Save refreshes nothing
}

// Whoever marked the file read-only meant it, root included.
void TestCommands::readOnlyFileOpensButDoesNotSave()
{
    const QByteArray original = readFile(savePath());
    QVERIFY(MarkReadOnly(savePath(), true));
    open(savePath());
    QCOMPARE(Characters[2].Level, party_.table[2].Level);
    form_->Edit_Level->setText("5");
    form_->Update1->trigger();
    const TCharacterTable stored = Characters;

    TErrorBoxes box;
    form_->Save1->trigger();
    QCOMPARE(box.count, 1);
    QCOMPARE(box.text, "Cannot open file " + ShownPath(savePath()) + ".");
#ifdef Q_OS_WIN
    QCOMPARE(box.detail, "the file is marked read-only\nTo save into it, clear its Read-only attribute (in "
                         "Explorer: the file's Properties, or attrib -r on the file), then choose File > Save "
                         "again. Nothing was written.");
#else
    // The same cause for root, who passes the system's permission check, and
    // for a normal user, whose open the system refuses first.
    QCOMPARE(box.detail, "the file has no write permission bits\nThe file is marked read-only. To save "
                         "into it, give it write permission (for example chmod u+w on the file), then "
                         "choose File > Save again. Nothing was written.");
#endif
    QCOMPARE(readFile(savePath()), original);
    QCOMPARE(Characters, stored); // kept for a retry

    QVERIFY(MarkReadOnly(savePath(), false));
    form_->Save1->trigger();
    QCOMPARE(box.count, 1);
    QVERIFY(readFile(savePath()) != original);
}

// Windows redirects an older game's writes under Program Files into the
// player's VirtualStore and loads its saves from there: a player who finds
// the save under Program Files is told which copy the game loads. Here the
// read-only mark and a copy made by the test stand in for the redirection.
void TestCommands::refusedSaveUnderProgramFilesNamesTheGamesCopy()
{
    const QString programFiles = qEnvironmentVariable("ProgramFiles");
    const QString localData = qEnvironmentVariable("LOCALAPPDATA");
    if (programFiles.isEmpty() || localData.isEmpty())
        QSKIP("only Windows redirects writes under Program Files into a VirtualStore");
    const QString game = QDir::fromNativeSeparators(programFiles) + "/mm9edit-test-" +
                         QString::number(QCoreApplication::applicationPid()) + "/Saves";
    const QString copy = QDir::fromNativeSeparators(localData) + "/VirtualStore" + game.mid(2) + "/party.hdr";
    const auto removeBoth = qScopeGuard([&] {
        MarkReadOnly(game + "/party.hdr", false);
        QDir(QFileInfo(game).path()).removeRecursively();
        QDir(QFileInfo(copy).path()).removeRecursively();
    });
    QVERIFY(QDir().mkpath(game) && QDir().mkpath(QFileInfo(copy).path()));
    QVERIFY(QFile::copy(savePath(), game + "/party.hdr") && QFile::copy(savePath(), copy));
    QVERIFY(MarkReadOnly(game + "/party.hdr", true));
    const QByteArray original = readFile(game + "/party.hdr");
    open(game + "/party.hdr");
    form_->Edit_Level->setText("5");
    form_->Update1->trigger();

    TErrorBoxes box;
    form_->Save1->trigger();
    QCOMPARE(box.count, 1);
    QCOMPARE(box.text, "Cannot open file " + ShownPath(game + "/party.hdr") + ".");
    QCOMPARE(box.detail, QString(ReadOnlyCause) + "\nWindows keeps the game's own copy of this savegame in " +
                             ShownPath(copy) + ": that copy is the one the game loads. Edit that one instead. "
                                               "Nothing was written.");
    QCOMPARE(readFile(game + "/party.hdr"), original);
}

void TestCommands::fileHeldByAnotherProgramIsRefused()
{
    {
        TFileStream probe(SystemFileName(savePath()), TFileMode::OpenRead);
        if (!probe.KeepsOthersOut())
            QSKIP("no lease on this file system: only other editors are kept out");
    }
    TOtherProcess holder(savePath(), TOtherProcess::OpenOnly);
    TErrorBoxes box;
    open(savePath());
    QCOMPARE(box.count, 1);
    QCOMPARE(box.text, "Cannot open file " + ShownPath(savePath()) + ".");
    QCOMPARE(box.detail, "another program has the file open\nClose the game, or the other program that has "
                         "the file open, then choose File > Open again.");
    QCOMPARE(Characters, TCharacterTable{});
    form_->Save1->trigger(); // no party was read: nothing to save, nothing said
    QCOMPARE(box.count, 1);

    holder.Release();
    open(savePath());
    form_->Save1->trigger();
    QCOMPARE(box.count, 1);
    QCOMPARE(Characters, party_.table);
}

void TestCommands::failedOpenKeepsWindowAndRecords()
{
    open(savePath());
    form_->TabControl1->setCurrentIndex(3);
    const TCharacterTable before = Characters;
    const QString shownLevel = form_->Edit_Level->text();

    const QString shortFile = dir_->filePath("short.hdr");
    writeFile(shortFile, readFile(savePath()).left(120088 + 1000));
    TErrorBoxes box;
    open(shortFile);
    QCOMPARE(box.count, 1);
    QVERIFY2(box.text.contains("is not a complete savegame"), qPrintable(box.text));
    QVERIFY(box.text.contains(ShownPath(shortFile)));
    QCOMPARE(Characters, before);
    QCOMPARE(form_->Edit_Level->text(), shownLevel);
    // The dialog names the file the window holds, the one Save writes into.
    QCOMPARE(form_->OpenDialog1->FileName, savePath());

    // Save still addresses the file the records came from.
    form_->Edit_Level->setText("44");
    form_->Update1->trigger();
    const QByteArray shortBytes = readFile(shortFile);
    form_->Save1->trigger();
    QCOMPARE(box.count, 1);
    QCOMPARE(readFile(shortFile), shortBytes);
    QCOMPARE(readParty(savePath())[3].Level, 44u);
}

void TestCommands::saveAddressesTheFileThePartyCameFrom_data()
{
    QTest::addColumn<bool>("openedBefore");
    QTest::newRow("after an Open of another file") << true;
    QTest::newRow("before any Open") << false;
}

// A failed Open of a file another program holds must not make it the file
// that Save writes the earlier party into, once that program lets go.
void TestCommands::saveAddressesTheFileThePartyCameFrom()
{
    QFETCH(bool, openedBefore);
    const QString other = dir_->filePath("other.hdr");
    const auto otherParty = savegame::MakeSampleParty(Seed + 1);
    writeFile(other, toQByteArray(savegame::BuildSaveImage(otherParty, Seed + 1)));
    {
        TFileStream probe(SystemFileName(other), TFileMode::OpenRead);
        if (!probe.KeepsOthersOut())
            QSKIP("no lease on this file system: only other editors are kept out");
    }
    const QByteArray otherBytes = readFile(other);
    const QByteArray firstBytes = readFile(savePath());
    if (openedBefore) {
        open(savePath());
        form_->Edit_Level->setText("45");
        form_->Update1->trigger();
    }
    TErrorBoxes box;
    {
        TOtherProcess holder(other, TOtherProcess::OpenOnly);
        open(other);
        QCOMPARE(box.count, 1);
    }
    form_->Save1->trigger();
    QCOMPARE(box.count, 1);
    QCOMPARE(readFile(other), otherBytes);
    if (openedBefore)
        QCOMPARE(readParty(savePath())[0].Level, 45u);
    else
        QCOMPARE(readFile(savePath()), firstBytes);
}

namespace {

// What another program does to the file between the window's Open and Save.
enum TMeanwhile {
    ReplacedByAnotherParty, // a copy of another savegame renamed over it
    OneFieldRewritten,      // written in place: Character3's experience
    CutShort,
    CutInsideAField,     // the last byte of the file is inside Character2's level
    NameBytesRewritten,  // bytes after Character3's name, which shows the same
    NameRewritten,       // Character3's name, written in place with other text
    ReplacedBySameParty, // a copy whose party bytes are all the same
    SavedBefore,         // not another program: the window's own first Save
};

} // namespace

void TestCommands::saveRefusesAFileChangedSinceItWasOpened_data()
{
    QTest::addColumn<int>("meanwhile");
    QTest::addColumn<QString>("detail"); // empty: the save goes ahead
    QTest::newRow("replaced by a renamed copy with another party")
        << int(ReplacedByAnotherParty) << "Character1's ";
    QTest::newRow("rewritten in place with one changed field")
        << int(OneFieldRewritten) << "Character3's Experience at byte %1 was %2 when the file was opened and is %3 now";
    QTest::newRow("cut short") << int(CutShort) << "it now ends at byte 121088, before Character2's";
    QTest::newRow("cut short inside a field")
        << int(CutInsideAField) << "it now ends at byte %1, inside Character2's Level (bytes %2 to %3)";
    QTest::newRow("a name that shows the same, with other bytes after its text")
        << int(NameBytesRewritten)
        << "as when the file was opened, but bytes after its text changed (byte %1 was %2 and is %3, in hex)";
    QTest::newRow("a name rewritten with other text")
        << int(NameRewritten) << "Character3's Name at byte %1 was \"%2\" when the file was opened and is \"Zed\" now";
    QTest::newRow("replaced by a copy with an identical party") << int(ReplacedBySameParty) << QString();
    QTest::newRow("saved twice in a row") << int(SavedBefore) << QString();
}

// A player who keeps the editor open while the game saves into the same
// slot must not lose the game's newer party to a Save of the older one.
void TestCommands::saveRefusesAFileChangedSinceItWasOpened()
{
    QFETCH(int, meanwhile);
    QFETCH(QString, detail);
    open(savePath());
    form_->TabControl1->setCurrentIndex(1);
    form_->Edit_Level->setText("46");
    form_->Update1->trigger();
    const TCharacterTable stored = Characters;

    QByteArray image = readFile(savePath());
    const std::int64_t experience = savegame::BlockOffsets(party_)[2] + 65 + 4;
    const QString replacement = dir_->filePath("copy.hdr");
    switch (meanwhile) {
    case ReplacedByAnotherParty:
        image = toQByteArray(savegame::BuildSaveImage(savegame::MakeSampleParty(Seed + 5), Seed + 5));
        break;
    case OneFieldRewritten: {
        QFile file(savePath());
        QVERIFY(file.open(QIODevice::ReadWrite)); // in place: no truncation, same inode
        QVERIFY(file.seek(experience));
        const std::uint32_t now = party_.table[2].Experience + 1000;
        QCOMPARE(file.write(reinterpret_cast<const char *>(&now), 4), 4);
        file.close();
        detail = detail.arg(experience).arg(party_.table[2].Experience).arg(now);
        image = readFile(savePath());
        break;
    }
    case CutShort:
        image = image.left(120088 + 1000);
        break;
    case CutInsideAField: {
        const std::int64_t level = savegame::BlockOffsets(party_)[1] + 65;
        image = image.left(level + 2);
        detail = detail.arg(level + 2).arg(level).arg(level + 3);
        break;
    }
    case NameBytesRewritten: {
        const auto last = qsizetype(savegame::BlockOffsets(party_)[2] + 64); // behind any name's end mark
        const auto was = std::uint8_t(image[last]);
        const auto now = std::uint8_t(was ^ 0x5A);
        image[last] = char(now);
        const auto hex = [](std::uint8_t byte) { return QString::number(byte, 16).rightJustified(2, '0').toUpper(); };
        detail = detail.arg(last).arg(hex(was), hex(now));
        break;
    }
    case NameRewritten: {
        const auto name = qsizetype(savegame::BlockOffsets(party_)[2]);
        const char *bytes = reinterpret_cast<const char *>(party_.table[2].Name.data());
        const QByteArray was(bytes, qsizetype(qstrnlen(bytes, NameLength))); // up to its end mark
        image.replace(name, 4, QByteArray("Zed\0", 4));
        detail = detail.arg(name).arg(QString::fromLatin1(was));
        break;
    }
    case ReplacedBySameParty: // the bytes outside the party differ
        image[20] = char(image[20] ^ 0x55);
        image[image.size() - 1] = char(image[image.size() - 1] ^ 0x55);
        break;
    case SavedBefore:
        form_->Save1->trigger();
        image = readFile(savePath());
        break;
    }
    if (meanwhile != OneFieldRewritten && meanwhile != SavedBefore) {
        QVERIFY(writeFile(replacement, image));
        QVERIFY(RenameOver(replacement, savePath()));
    }

    form_->Edit_Level->setText("47");
    form_->Update1->trigger();
    TErrorBoxes box;
    form_->Save1->trigger();
    if (detail.isEmpty()) {
        QCOMPARE(box.count, 0);
        QCOMPARE(readParty(savePath())[1].Level, 47u);
        const QByteArray saved = readFile(savePath());
        QCOMPARE(saved.left(savegame::PartyOffset), image.left(savegame::PartyOffset));
        return;
    }
    QCOMPARE(box.count, 1);
    QCOMPARE(box.text, "The file " + ShownPath(savePath()) + " changed since it was opened.");
    QVERIFY2(box.detail.contains(detail), qPrintable(box.detail));
    QVERIFY2(box.detail.contains("open it again to edit what it holds now; nothing was written"),
             qPrintable(box.detail));
    QCOMPARE(readFile(savePath()), image);
    // The window keeps what the player stored, and Open is still there.
    TCharacterTable expected = stored;
    expected[1].Level = 47;
    QCOMPARE(Characters, expected);
    QCOMPARE(form_->Edit_Level->text(), "47");
}

// `mm9edit FILE`: start-up opens FILE through the same path as the dialog,
// a relative name made whole as the dialog would.
void TestCommands::fileGivenAtStartIsOpenedAsIfChosen()
{
    // Back out afterwards: Windows cannot remove the folder a program stands in.
    const auto leave = qScopeGuard([previous = QDir::currentPath()] { QDir::setCurrent(previous); });
    QDir::setCurrent(dir_->path());
    form_->Guarded([&] { form_->OpenSaveGame("party.hdr"); });
    QCOMPARE(Characters, party_.table);
    QCOMPARE(form_->OpenDialog1->FileName, savePath());

    form_->Edit_Level->setText("47");
    form_->Update1->trigger();
    form_->Save1->trigger();
    QCOMPARE(readParty(savePath())[0].Level, 47u);

    TDialogAnswers dialog{Cancel};
    form_->Open1->trigger();
    QCOMPARE(dialog.offered, savePath());
}

void TestCommands::fileGivenAtStartThatFailsShowsTheBox()
{
    const QString missing = dir_->filePath("missing.hdr");
    TErrorBoxes box;
    form_->Guarded([&] { form_->OpenSaveGame(missing); }, OpenAgain); // as at start-up
    QCOMPARE(box.count, 1);
    QCOMPARE(box.text, "Cannot open file " + ShownPath(missing) + ".");
    QCOMPARE(box.detail, SystemText(TSystemErrorKind::NoSuchFile) +
                             "\nCheck that the file is still where it was (it may have been moved, renamed or "
                             "deleted), then choose File > Open again.");
    QCOMPARE(Characters, TCharacterTable{});
}

void TestCommands::fileIsClosedBeforeTheErrorBoxShows()
{
    const QString shortFile = dir_->filePath("short.hdr");
    writeFile(shortFile, QByteArray(5000, 'x'));
    bool reopened = false;
    TErrorBoxes box;
    box.whileShown = [&](QMessageBox &) {
        try {
            TFileStream again(SystemFileName(shortFile), TFileMode::OpenReadWrite);
            reopened = true;
        } catch (const EFOpenError &) {
        }
    };
    open(shortFile);
    QCOMPARE(box.count, 1);
    QVERIFY(reopened);
}

namespace {
class TThrowingObject : public QObject {
public:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            throw ERangeError();
        return QObject::event(event);
    }
};
} // namespace

void TestCommands::failureOutsideAHandlerReachesTheBox()
{
    TThrowingObject object;
    TErrorBoxes box;
    QEvent event(QEvent::User);
    QCoreApplication::sendEvent(&object, &event);
    QCOMPARE(box.count, 1);
    QCOMPARE(box.text, "Range check error.");
}

void TestCommands::quitEndsAtOnce_data()
{
    QTest::addColumn<bool>("byMenu");
    QTest::newRow("File > Quit") << true;
    QTest::newRow("closing the window") << false;
}

void TestCommands::quitEndsAtOnce()
{
    QFETCH(bool, byMenu);
    open(savePath());
    form_->Edit_Level->setText("1"); // unsaved, unstored: no question is asked
    form_->Update1->trigger();
    TErrorBoxes box;
    QTimer::singleShot(0, form_.get(), [&] {
        if (byMenu)
            form_->Quit1->trigger();
        else
            form_->close();
    });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(1); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(box.count, 0);
}

void TestCommands::namesShowInTheCodePageTheirGameRanUnder_data()
{
    QTest::addColumn<int>("prefixPage"); // the ACP of the prefix the file lies in
    QTest::addColumn<int>("givenPage");  // --codepage; 0: none
    QTest::addColumn<TNames>("names");
    QTest::addColumn<QString>("first"); // the first two names as the window shows them
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<bool>("linuxOnly"); // Windows takes its own ANSI code page instead

    QTest::newRow("a Russian prefix's party")
        << 1251 << 0 << RussianParty << QString::fromUtf8("Алексей") << QString::fromUtf8("Мария")
        << "Shown in code page 1251, from the game's Wine prefix." << true;
    QTest::newRow("a Czech prefix's party")
        << 1250 << 0 << CzechParty << QString::fromUtf8("Šťastný") << QString::fromUtf8("Ťapka")
        << "Shown in code page 1250, from the game's Wine prefix." << true;
    QTest::newRow("--codepage over the prefix")
        << 1251 << 1253 << GreekParty << QString::fromUtf8("Ελένη") << QString::fromUtf8("Νίκος")
        << "Shown in code page 1253, as --codepage asks." << false;
}

// The name box shows the name and says in which code page, and a save's
// message shows a name the same way.
void TestCommands::namesShowInTheCodePageTheirGameRanUnder()
{
    QFETCH(int, prefixPage);
    QFETCH(int, givenPage);
    QFETCH(TNames, names);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, sentence);
    QFETCH(bool, linuxOnly);
#ifdef Q_OS_WIN
    if (linuxOnly)
        QSKIP("Windows shows names in its own ANSI code page, wherever the file lies");
#else
    Q_UNUSED(linuxOnly);
#endif
    const QString prefix = dir_->filePath("pfx");
    QVERIFY(makePrefix(prefix, prefixPage));
    const QString save = prefix + "/drive_c/save.hdr";
    QVERIFY(writeFile(save, toQByteArray(namedSave(Seed, names))));
    if (givenPage)
        codepage::SetGivenPage(givenPage);
    const QString before = form_->Edit_Name->toolTip();
    open(save);
    QCOMPARE(form_->Edit_Name->text(), first);
    // The window's own face has the letters: none drawn from another font.
    const QFontMetrics metrics(form_->Edit_Name->font());
    for (const QChar letter : first)
        QVERIFY2(metrics.inFont(letter), qPrintable(QString("%1 is not in %2").arg(letter, QFontInfo(form_->Edit_Name->font()).family())));
    QCOMPARE(form_->Edit_Name->toolTip(), before + "\n" + sentence);
    QCOMPARE(form_->Edit_Name->accessibleDescription(), form_->Edit_Name->toolTip());

    // Another program puts the second name first: the save names both.
    TNames changed = names;
    changed[0] = names[1];
    QVERIFY(writeFile(save, toQByteArray(namedSave(Seed, changed))));
    TErrorBoxes box;
    form_->Save1->trigger();
    QCOMPARE(box.count, 1);
    const QString detail = QString("Character1's Name at byte %1 was \"%2\" when the file was opened and is \"%3\" now")
                               .arg(savegame::PartyOffset)
                               .arg(first, second);
    QVERIFY2(box.detail.contains(detail), qPrintable(box.detail));
}

// Windows, and Wine started under a locale: the window shows names in the
// system's ANSI code page, and says so. Run by the entries that start Wine
// under a Russian and a Western locale (tests/window/CMakeLists.txt).
void TestCommands::namesShowInTheSystemsAnsiCodePage()
{
#ifndef Q_OS_WIN
    QSKIP("Linux has no ANSI code page of its own");
#else
    const QByteArray page = qgetenv("MM9_TEST_ANSI_PAGE");
    if (page.isEmpty())
        QSKIP("run under a given locale only");
    QCOMPARE(QByteArray::number(uint(GetACP())), page);
    const QString save = dir_->filePath("ru.hdr");
    QVERIFY(writeFile(save, toQByteArray(namedSave(Seed, RussianParty))));
    open(save);
    QCOMPARE(form_->Edit_Name->text(),
             page == "1251" ? QString::fromUtf8("Алексей") : QString::fromUtf8("Àëåêñåé"));
    QVERIFY(form_->Edit_Name->toolTip().endsWith("\nShown in code page " + page + ", the system's."));
#endif
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    InitApplication();
    TestCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commands.moc"
