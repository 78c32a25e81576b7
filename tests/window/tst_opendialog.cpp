// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file dialog as a user meets it: what it offers when it comes up,
// and what a path typed into its name box opens, wherever the dialog stands.

#include "windowtest.h"

#include "format/party.h"
#include "opendialog.h"
#include "samplesave.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

savegame::TSampleParty WriteSave(const QString &path, std::uint32_t seed)
{
    QDir().mkpath(QFileInfo(path).path());
    const savegame::TSampleParty party = savegame::MakeSampleParty(seed);
    const std::vector<std::uint8_t> image = savegame::BuildSaveImage(party, seed);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(reinterpret_cast<const char *>(image.data()), qsizetype(image.size()));
    return party;
}

QLineEdit *NameBox(QFileDialog *dialog)
{
    return dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// Plays the user at the dialog: once it is up, notes what it offers and runs
// the user's part; if the dialog is still up afterwards, notes that and
// cancels it. A message box the dialog raises meanwhile is noted and closed.
class TDialogUser : public TModalWatch {
public:
    explicit TDialogUser(std::function<void(QFileDialog *)> act) : act_(std::move(act)) {}

    QString offeredName;   // the name box as the dialog came up
    QString offeredFolder; // the folder it came up in
    bool stayed = false;
    QString folderLeftIn;
    QString messageShown;

private:
    void Poll() override
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            messageShown = box->text();
            box->accept();
            return;
        }
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return;
        if (!acted_) {
            acted_ = true;
            offeredName = NameBox(dialog)->text();
            offeredFolder = dialog->directory().absolutePath();
            // Not from this timer's own call: a box the act raises must
            // find the timer free to close it.
            acting_ = true;
            QTimer::singleShot(0, dialog, [this, dialog] {
                act_(dialog);
                acting_ = false;
            });
            return;
        }
        // Until the act has ended, the dialog is still up because the act
        // has not yet run (on a busy machine this timer may come round
        // again first) or waits in the event loop (for the dialog's
        // activation), not because it left the dialog where it was.
        if (acting_)
            return;
        stayed = true;
        folderLeftIn = dialog->directory().absolutePath();
        dialog->reject();
    }

    std::function<void(QFileDialog *)> act_;
    bool acted_ = false;
    bool acting_ = false;
};

enum class TStand {
    AsItComes,
    InTheFilesFolder,
    InASibling,
    AtTheRoot
};

} // namespace

Q_DECLARE_METATYPE(TStand)

class TestOpenDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedFullPathOpensTheFile_data();
    void typedFullPathOpensTheFile();
    void typedFullPathThatIsNoFile_data();
    void typedFullPathThatIsNoFile();
    void comesUpOnTheCurrentFilesFullPath();

private:
    // Types text into the name box key by key and presses Return. With
    // active, the dialog is the active window and the box has the focus;
    // without, the keys arrive all the same (as they do when the window
    // system gives them to a dialog it has not activated).
    static void TypeIntoNameBox(QFileDialog *dialog, const QString &text, bool active);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
};

void TestOpenDialog::initTestCase() { QVERIFY(QDir::isAbsolutePath(QDir::tempPath())); }

void TestOpenDialog::init()
{
    Characters = TCharacterTable{};
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(dir_->path()).mkpath("sibling"));
    form_ = ShownWindow();
}

void TestOpenDialog::cleanup()
{
    form_.reset();
    Characters = TCharacterTable{};
}

void TestOpenDialog::TypeIntoNameBox(QFileDialog *dialog, const QString &text, bool active)
{
    QLineEdit *box = NameBox(dialog);
    if (active) {
        QVERIFY(Activate(dialog));
        box->setFocus(Qt::OtherFocusReason);
        QVERIFY(box->hasFocus());
    } else {
        DeactivateAll();
        QVERIFY(!box->hasFocus());
    }
    box->selectAll();
    QTest::keyClicks(box, text);
    // The dialog's completer shows its list once the file system model has
    // read a folder the typing names, which on a busy machine (and under
    // Wine) can be by the last key; a Return then goes to that list, not to
    // the dialog. A person would close the list first.
    if (QCompleter *completer = box->completer(); completer && completer->popup()->isVisible())
        completer->popup()->hide();
    QTest::keyClick(box, Qt::Key_Return);
}

void TestOpenDialog::typedFullPathOpensTheFile_data()
{
    QTest::addColumn<QString>("folder"); // the file's, in the temporary folder
    QTest::addColumn<TStand>("stand");   // where the dialog stands when the path is typed
    QTest::addColumn<bool>("active");

    QTest::newRow("one-letter folder, dialog as it comes up")
        << "x" << TStand::AsItComes << false;
    QTest::newRow("one-letter folder, dialog at the root") << "x" << TStand::AtTheRoot << false;
    QTest::newRow("one-letter folder, dialog in a sibling") << "x" << TStand::InASibling << false;
    QTest::newRow("one-letter folder, dialog in it") << "x" << TStand::InTheFilesFolder << false;
    QTest::newRow("one-letter folders, two deep") << "x/y" << TStand::InASibling << false;
    QTest::newRow("longer folder names") << "saves/game" << TStand::AsItComes << false;
    QTest::newRow("one-letter folder, dialog active") << "x" << TStand::InASibling << true;
    QTest::newRow("dialog active, as it comes up") << "saves" << TStand::AsItComes << true;
}

void TestOpenDialog::typedFullPathOpensTheFile()
{
    QFETCH(QString, folder);
    QFETCH(TStand, stand);
    QFETCH(bool, active);
    const QString path = dir_->filePath(folder + "/party.hdr");
    const savegame::TSampleParty party = WriteSave(path, 5);

    TDialogUser user([&](QFileDialog *dialog) {
        switch (stand) {
        case TStand::AsItComes:
            break;
        case TStand::InTheFilesFolder:
            dialog->setDirectory(dir_->filePath(folder));
            break;
        case TStand::InASibling:
            dialog->setDirectory(dir_->filePath("sibling"));
            break;
        case TStand::AtTheRoot:
            dialog->setDirectory(QDir::rootPath());
            break;
        }
        TypeIntoNameBox(dialog, path, active);
    });
    TErrorBoxes box; // the dialog is real, the error box is not this test's
    form_->Open1->trigger();

    QVERIFY2(!user.stayed, qPrintable("the dialog stayed in " + user.folderLeftIn));
    QCOMPARE(box.count, 0);
    QCOMPARE(form_->OpenDialog1->FileName, path);
    QVERIFY(Characters == party.table);
}

void TestOpenDialog::typedFullPathThatIsNoFile_data()
{
    QTest::addColumn<QString>("typed");  // in the temporary folder
    QTest::addColumn<bool>("message");   // the dialog says it found no such file
    QTest::addColumn<QString>("folder"); // where the dialog stays, in the temporary folder

    QTest::newRow("a missing file in a one-letter folder") << "x/none.hdr" << true << "";
    QTest::newRow("a folder: the dialog goes there") << "x" << false << "x";
}

// The dialog keeps refusing a name that names no file; what it refuses must
// not be taken from a folder the typing passed through.
void TestOpenDialog::typedFullPathThatIsNoFile()
{
    QFETCH(QString, typed);
    QFETCH(bool, message);
    QFETCH(QString, folder);
    WriteSave(dir_->filePath("x/party.hdr"), 5);
    const QString path = dir_->filePath(typed);

    TDialogUser user([&](QFileDialog *dialog) {
        dialog->setDirectory(dir_->filePath("sibling"));
        TypeIntoNameBox(dialog, path, false);
    });
    form_->Open1->trigger();

    QVERIFY(user.stayed);
    QCOMPARE(!user.messageShown.isEmpty(), message);
    if (!folder.isEmpty())
        QCOMPARE(user.folderLeftIn, dir_->filePath(folder));
    QVERIFY(form_->OpenDialog1->FileName.isEmpty());
    QVERIFY(Characters == TCharacterTable{});
}

// The second Open offers the current file by its whole path, and Return on
// that offer opens it again, changes made to it since included.
void TestOpenDialog::comesUpOnTheCurrentFilesFullPath()
{
    const QString path = dir_->filePath("x/party.hdr");
    WriteSave(path, 5);
    {
        TDialogUser first([&](QFileDialog *dialog) { TypeIntoNameBox(dialog, path, false); });
        form_->Open1->trigger();
        QCOMPARE(form_->OpenDialog1->FileName, path);
    }
    const savegame::TSampleParty changed = WriteSave(path, 6);

    TDialogUser second([&](QFileDialog *dialog) {
        QCOMPARE(NameBox(dialog)->selectedText(), path); // typing replaces it
        QTest::keyClick(NameBox(dialog), Qt::Key_Return);
    });
    form_->Open1->trigger();

    QCOMPARE(second.offeredName, path);
    QCOMPARE(second.offeredFolder, dir_->filePath("x"));
    QVERIFY(!second.stayed);
    QCOMPARE(form_->OpenDialog1->FileName, path);
    QVERIFY(Characters == changed.table);
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    InitApplication();
    TestOpenDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_opendialog.moc"
