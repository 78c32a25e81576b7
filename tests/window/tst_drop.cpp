// SPDX-License-Identifier: GPL-3.0-or-later
// A savegame dragged onto the window, on any of its parts: one local file is
// opened as the command line opens one; anything else is refused and no box
// takes it as text. The test sends the drag's events itself.

#include "windowtest.h"

#include "comparisons.h"
#include "format/party.h"
#include "samplesave.h"
#include "savefixture.h"
#include "system/failures.h"
#include "systemfile.h"
#include "tabcontrol.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

constexpr std::uint32_t Seed = 23;

// What a drag carries, made once the test's folder is known.
enum class TCargo {
    ThisFile,
    MissingFile,
    Text,
    TwoFiles,
    Folder,
    RemoteFile
};

// The texts of every box, in the window's order.
QStringList BoxTexts(const TForm1 &form)
{
    QStringList texts;
    for (const QLineEdit *box : form.findChildren<QLineEdit *>())
        texts << box->text();
    return texts;
}

// Lets every event already queued run: a drop's open waits for the loop.
bool SettleQueuedEvents()
{
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    return QTest::qWaitFor([&ran] { return ran; });
}

} // namespace

class TestDrop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void oneSavegameIsOpened_data();
    void oneSavegameIsOpened();
    void anythingElseIsRefused_data();
    void anythingElseIsRefused();
    void aMissingFileShowsTheBoxAndKeepsTheEarlierFile();
    void typedEditsGoAsWithFileOpen();

private:
    struct TDragResult {
        bool entered = false;
        bool moved = false;
        bool dropped = false;
    };
    QWidget *target(const QByteArray &name) const;
    TDragResult drag(QWidget *onto, TCargo cargo);
    std::unique_ptr<QMimeData> cargo(TCargo kind) const;
    QString savePath() const { return dir_->filePath("party.hdr"); }
    QString otherPath() const { return dir_->filePath("other.hdr"); }

    TNoModalLoops noModalLoops_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TForm1> form_;
    savegame::TSampleParty party_;
    savegame::TSampleParty otherParty_;
};

void TestDrop::init()
{
    Characters = TCharacterTable{};
    dir_ = std::make_unique<QTemporaryDir>();
    party_ = savegame::MakeSampleParty(Seed);
    otherParty_ = savegame::MakeSampleParty(Seed + 1);
    QVERIFY(writeFile(savePath(), toQByteArray(savegame::BuildSaveImage(party_, Seed))));
    QVERIFY(writeFile(otherPath(), toQByteArray(savegame::BuildSaveImage(otherParty_, Seed + 1))));
    form_ = ShownWindow();
}

void TestDrop::cleanup()
{
    form_.reset();
    Characters = TCharacterTable{};
}

// The part of the window a drag is let go over: the window itself, a rank
// box (its edit), the name box, a tab.
QWidget *TestDrop::target(const QByteArray &name) const
{
    if (name == "window")
        return form_.get();
    if (name == "rank box")
        return form_->ComboBox_Dodge->lineEdit();
    if (name == "name box")
        return form_->Edit_Name;
    return form_->TabControl1;
}

std::unique_ptr<QMimeData> TestDrop::cargo(TCargo kind) const
{
    auto data = std::make_unique<QMimeData>();
    switch (kind) {
    case TCargo::ThisFile:
        data->setUrls({QUrl::fromLocalFile(otherPath())});
        break;
    case TCargo::MissingFile:
        data->setUrls({QUrl::fromLocalFile(dir_->filePath("missing.hdr"))});
        break;
    case TCargo::Text:
        data->setText(otherPath());
        break;
    case TCargo::TwoFiles:
        data->setUrls({QUrl::fromLocalFile(otherPath()), QUrl::fromLocalFile(savePath())});
        break;
    case TCargo::Folder:
        data->setUrls({QUrl::fromLocalFile(dir_->path())});
        break;
    case TCargo::RemoteFile:
        data->setUrls({QUrl(QStringLiteral("sftp://host.invalid/saves/other.hdr"))});
        break;
    }
    return data;
}

// Enters, moves over and lets go on the middle of a part, as the platform
// delivers a drag: each event goes to the part under the pointer.
TestDrop::TDragResult TestDrop::drag(QWidget *onto, TCargo kind)
{
    const std::unique_ptr<QMimeData> data = cargo(kind);
    const QPointF middle = QRectF(onto->rect()).center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    TDragResult result;
    QDragEnterEvent enter(middle.toPoint(), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &enter);
    result.entered = enter.isAccepted();
    QDragMoveEvent move(middle.toPoint(), offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &move);
    result.moved = move.isAccepted();
    QDropEvent drop(middle, offered, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(onto, &drop);
    result.dropped = drop.isAccepted();
    return result;
}

void TestDrop::oneSavegameIsOpened_data()
{
    QTest::addColumn<QByteArray>("part");
    for (const char *part : {"window", "rank box", "name box", "tab"})
        QTest::newRow(part) << QByteArray(part);
}

void TestDrop::oneSavegameIsOpened()
{
    QFETCH(QByteArray, part);
    form_->Guarded([this] { form_->OpenSaveGame(savePath()); }, OpenAgain);
    QCOMPARE(Characters, party_.table);

    const TDragResult result = drag(target(part), TCargo::ThisFile);
    QVERIFY(result.entered);
    QVERIFY(result.moved);
    QVERIFY(result.dropped);
    QTRY_COMPARE(form_->PartyFileName, otherPath());
    QCOMPARE(Characters, otherParty_.table);
    QCOMPARE(form_->OpenDialog1->FileName, otherPath()); // Open's dialog comes up on it
    // The boxes show the dropped file's party, as if it had been opened.
    const QStringList shown = BoxTexts(*form_);
    form_->Guarded([this] { form_->OpenSaveGame(otherPath()); }, OpenAgain);
    QCOMPARE(BoxTexts(*form_), shown);
}

void TestDrop::anythingElseIsRefused_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<TCargo>("cargo");
    const std::pair<const char *, TCargo> cargos[] = {{"text", TCargo::Text},
                                                      {"two files", TCargo::TwoFiles},
                                                      {"a folder", TCargo::Folder},
                                                      {"a remote file", TCargo::RemoteFile}};
    for (const char *part : {"window", "rank box", "name box", "tab"})
        for (const auto &[name, kind] : cargos)
            QTest::addRow("%s on the %s", name, part) << QByteArray(part) << kind;
}

void TestDrop::anythingElseIsRefused()
{
    QFETCH(QByteArray, part);
    QFETCH(TCargo, cargo);
    form_->Guarded([this] { form_->OpenSaveGame(savePath()); }, OpenAgain);
    const QStringList before = BoxTexts(*form_);

    const TDragResult result = drag(target(part), cargo);
    QVERIFY(!result.entered); // the no-drop cursor
    QVERIFY(!result.moved);
    QVERIFY(!result.dropped);
    QVERIFY(SettleQueuedEvents());
    QCOMPARE(BoxTexts(*form_), before);
    QCOMPARE(form_->PartyFileName, savePath());
    QCOMPARE(Characters, party_.table);
}

void TestDrop::aMissingFileShowsTheBoxAndKeepsTheEarlierFile()
{
    form_->Guarded([this] { form_->OpenSaveGame(savePath()); }, OpenAgain);
    const QString missing = dir_->filePath("missing.hdr");
    TErrorBoxes box;
    const TDragResult result = drag(form_->Edit_Level, TCargo::MissingFile);
    QVERIFY(result.entered); // a file: what is wrong with it, its box says
    QVERIFY(result.dropped);
    QTRY_COMPARE(box.count, 1);
    QCOMPARE(box.text, "Cannot open file " + ShownPath(missing) + ".");
    QCOMPARE(box.detail, SystemText(TSystemErrorKind::NoSuchFile) +
                             "\nCheck that the file is still where it was (it may have been moved, renamed or "
                             "deleted), then choose File > Open again.");
    QCOMPARE(form_->PartyFileName, savePath());
    QCOMPARE(form_->OpenDialog1->FileName, savePath());
    QCOMPARE(Characters, party_.table);
}

// Open reads the file afresh: a typed value not yet stored is gone, and one
// stored but not saved is gone too; the file on disk is untouched.
void TestDrop::typedEditsGoAsWithFileOpen()
{
    form_->Guarded([this] { form_->OpenSaveGame(savePath()); }, OpenAgain);
    const QByteArray onDisk = readFile(savePath());
    form_->Edit_Level->setText("47");
    form_->Update1->trigger();
    form_->Edit_Level->setText("48");

    drag(form_.get(), TCargo::ThisFile);
    QTRY_COMPARE(form_->PartyFileName, otherPath());
    QCOMPARE(Characters, otherParty_.table);
    QCOMPARE(form_->Edit_Level->text(), QString::number(otherParty_.table[0].Level));
    QCOMPARE(readFile(savePath()), onDisk);
}

QTEST_MAIN(TestDrop)
#include "tst_drop.moc"
