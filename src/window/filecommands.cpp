// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open, a dropped savegame and File > Save: which file they address,
// the stream each holds for one walk, and the walks they run.
#include "inputhelp.h"
#include "main.h"

#include "format/party.h"
#include "format/savegame.h"
#include "opendialog.h"
#include "system/filestream.h"
#include "systemfilename.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <exception>
#include <memory>
#include <optional>

namespace {

// Puts a command's stream into SaveStream for one walk and closes the file
// when the command ends, also when the walk fails: the file is closed before
// the error box shows, so the user can go straight to it.
class TSaveStreamScope {
public:
    TSaveStreamScope(std::unique_ptr<TStream> &slot, const QString &fileName, TFileMode mode)
        : slot_(slot)
    {
        slot_ = std::make_unique<TFileStream>(SystemFileName(fileName), mode);
    }
    ~TSaveStreamScope() { slot_.reset(); }
    TSaveStreamScope(const TSaveStreamScope &) = delete;
    TSaveStreamScope &operator=(const TSaveStreamScope &) = delete;

private:
    std::unique_ptr<TStream> &slot_;
};

// The open dialog names the file the window holds, the one Save writes
// into. An Open that fails leaves the window with its earlier file, so the
// dialog goes back to that one.
class TDialogNameScope {
public:
    TDialogNameScope(TOpenDialog &dialog, const QString &heldFile)
        : dialog_(dialog), heldFile_(heldFile), failuresBefore_(std::uncaught_exceptions())
    {
    }
    ~TDialogNameScope()
    {
        if (std::uncaught_exceptions() > failuresBefore_)
            dialog_.FileName = heldFile_;
    }
    TDialogNameScope(const TDialogNameScope &) = delete;
    TDialogNameScope &operator=(const TDialogNameScope &) = delete;

private:
    TOpenDialog &dialog_;
    const QString &heldFile_;
    int failuresBefore_;
};

} // namespace

void TForm1::Open1Click(QObject * /*Sender*/)
{
    OpenDialog1->Filter = QStringLiteral("MM9 savegames (*.hdr)|*.HDR");
    OpenDialog1->Options = TOpenDialog::ofFileMustExist;
    // A cancelled dialog reads nothing, not even the file chosen before:
    // re-reading it would silently drop edits stored but not yet saved.
    if (!OpenDialog1->Execute() || OpenDialog1->FileName.isEmpty())
        return;
    OpenSaveGame(OpenDialog1->FileName);
}

void TForm1::OpenSaveGame(const QString &fileName)
{
    // As if chosen in the dialog: once it is read, Save writes into it and
    // the dialog comes up on it next time.
    TDialogNameScope dialogName(*OpenDialog1, PartyFileName);
    OpenDialog1->FileName = QFileInfo(fileName).absoluteFilePath();
    TSaveStreamScope stream(SaveStream, OpenDialog1->FileName, TFileMode::OpenRead);
    ProcessSaveGame();
}

void TForm1::ProcessSaveGame()
{
    PartyBytes = savegame::ReadParty(*SaveStream, Characters);
    // From here on the records are this file's, and Save writes into it;
    // a failed Open leaves them, and Save, with the file they came from.
    PartyFileName = OpenDialog1->FileName;
    NameCodePage = codepage::ChoiceFor(SaveStream->FileName());
    ShowNameCodePage();
    TabUpdate();
}

// The name box says which code page shows the name, and why: a name that
// reads wrong has its cure in --codepage.
void TForm1::ShowNameCodePage()
{
    const QString help = InputHelp(*ComponentNamed(Edit_Name->objectName())) + QLatin1Char('\n') +
                         QString::fromStdString(codepage::ChoiceSentence(NameCodePage));
    Edit_Name->setToolTip(help);
    Edit_Name->setAccessibleDescription(help);
}

void TForm1::TabControl1Change(QObject * /*Sender*/) { TabUpdate(); }

void TForm1::Save1Click(QObject * /*Sender*/)
{
    if (PartyFileName.isEmpty())
        return; // no party was read yet: there is nothing of a file's to save
    TSaveStreamScope stream(SaveStream, PartyFileName, TFileMode::OpenReadWrite);
    WriteSaveGame();
    savegame::CloseSavedFile(*SaveStream);
}

// A changed name in the save's message reads as the name box showed it.
void TForm1::WriteSaveGame() { savegame::SaveParty(*SaveStream, Characters, PartyBytes, NameCodePage.page); }

namespace {

// The one local file a drag carries, else nothing: text, several files, a
// folder or a file elsewhere are no savegame to open. A file that is missing
// is taken, so that its failure box says why.
std::optional<QString> DraggedSaveGame(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    const QString fileName = urls.front().toLocalFile();
    if (fileName.isEmpty() || QFileInfo(fileName).isDir())
        return std::nullopt;
    return fileName;
}

void TakeOrRefuse(QDropEvent *event)
{
    if (DraggedSaveGame(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore(); // the no-drop cursor
    }
}

} // namespace

// A box takes dropped text by default: a dropped file would be typed into it
// as its path. Without that, the drag passes on to the window.
void TForm1::LetDropsReachTheWindow()
{
    setAcceptDrops(true);
    for (QWidget *part : findChildren<QWidget *>())
        part->setAcceptDrops(false);
}

void TForm1::dragEnterEvent(QDragEnterEvent *event) { TakeOrRefuse(event); }

void TForm1::dragMoveEvent(QDragMoveEvent *event) { TakeOrRefuse(event); }

void TForm1::dropEvent(QDropEvent *event)
{
    const std::optional<QString> fileName = DraggedSaveGame(event->mimeData());
    if (!fileName) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Once the drag has ended, as the command line's file is opened once the
    // loop runs: a failure's box stands over the window, and the program the
    // file came from is not held waiting for the box to be answered.
    QTimer::singleShot(0, this, [this, name = *fileName] { Guarded([this, &name] { OpenSaveGame(name); }, OpenAgain); });
}
