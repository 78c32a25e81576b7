// SPDX-License-Identifier: GPL-3.0-or-later
// File > Open and File > Save: which file they address, the stream each
// holds for one walk, and the walks they run.
#include "inputhelp.h"
#include "main.h"

#include "format/party.h"
#include "format/savegame.h"
#include "opendialog.h"
#include "system/filestream.h"
#include "systemfilename.h"

#include <QFileInfo>
#include <QLineEdit>

#include <exception>
#include <memory>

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
