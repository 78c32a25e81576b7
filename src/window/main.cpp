// SPDX-License-Identifier: GPL-3.0-or-later
#include "main.h"

#include "comboedit.h"
#include "errorbox.h"
#include "filestream.h"
#include "groupbox.h"
#include "inputhelp.h"
#include "layouttable.h"
#include "opendialog.h"
#include "party.h"
#include "savegame.h"
#include "tabcontrol.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

TForm1 *Form1 = nullptr;

namespace {

constexpr int ClientWidth = 721;
constexpr int ClientHeight = 569;

// "MS Sans Serif" where it exists; otherwise the nearest sans-serif face
// found on Windows and Linux desktops. Fonts name only the first of these
// that is installed: given the whole list, Qt would ask the system about
// each missing face in turn, at start-up, to draw with the same face.
const QString &WindowFace()
{
    static const QString face = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char *candidate :
             {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Arial", "Liberation Sans",
              "Nimbus Sans", "Helvetica", "DejaVu Sans"}) {
            if (installed.contains(QLatin1String(candidate), Qt::CaseInsensitive))
                return QString::fromLatin1(candidate);
        }
        return QString(); // Qt's own choice of a sans-serif face
    }();
    return face;
}

QFont SansSerif(int pixelSize)
{
    QFont font;
    if (!WindowFace().isEmpty())
        font.setFamilies({WindowFace()});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// The window's item lists are its own copies of the party's vocabularies,
// made from them so the two cannot disagree.
template <std::size_t N> QStringList ItemList(const std::array<std::string_view, N> &names)
{
    QStringList items;
    for (const std::string_view name : names)
        items << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return items;
}

const QStringList &RankItems()
{
    static const QStringList items = ItemList(RankNames);
    return items;
}

const QStringList &ClassItems()
{
    static const QStringList items = ItemList(ClassNames);
    return items;
}

QString Caption(const TComponent &row) { return QString::fromLatin1(row.caption); }

// Builders, one per kind of control; Place then puts the control where its
// row says. Nothing is laid out by Qt: controls keep their places and sizes
// however the window is resized.

QWidget *TabStrip(const TComponent &row, QWidget *parent)
{
    auto *tabs = new TTabControl(parent);
    for (const QString &tab : Caption(row).split(QLatin1Char('|')))
        tabs->addTab(tab);
    return tabs;
}

QWidget *Edit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QWidget *Combo(const TComponent &row, QWidget *parent, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    MakeCompletingComboBox(box);
    box->addItems(items);
    box->setEditText(Caption(row));
    return box;
}

QWidget *HiddenCombo(const TComponent &row, QWidget *parent)
{
    QWidget *box = Combo(row, parent, RankItems());
    box->setFocusPolicy(Qt::NoFocus);
    box->hide();
    return box;
}

QWidget *MakeControl(const TComponent &row, QWidget *parent)
{
    switch (row.kind) {
    case TKind::TabStrip: return TabStrip(row, parent);
    case TKind::GroupBox: return new TGroupBox(Caption(row), parent);
    case TKind::Label: return new QLabel(Caption(row), parent);
    case TKind::Edit: return Edit(parent);
    case TKind::RankList: return Combo(row, parent, RankItems());
    case TKind::ClassList: return Combo(row, parent, ClassItems());
    case TKind::HiddenRankList: return HiddenCombo(row, parent);
    case TKind::CheckBox: return new QCheckBox(parent);
    default: return nullptr;
    }
}

// The window font comes from the client area; a control of another size
// gets its own.
void Place(QWidget *control, const TComponent &row)
{
    if (row.font != WindowFont)
        control->setFont(SansSerif(row.font));
    if (row.kind == TKind::Label) {
        // Labels size themselves to their captions in whatever face was found.
        control->move(row.left, row.top);
        control->resize(control->sizeHint());
    } else {
        control->setGeometry(row.left, row.top, row.width, row.height);
    }
    if (const char *name = AccessibleNameOf(row))
        control->setAccessibleName(QString::fromLatin1(name));
    if (const QString help = InputHelp(row); !help.isEmpty()) {
        control->setToolTip(help);
        control->setAccessibleDescription(help);
    }
}

// Menus and the dialog have no place; controls go where the row says.
QObject *MakeComponent(TForm1 &form, const TComponent &row, QObject *parent)
{
    switch (row.kind) {
    case TKind::MainMenu: return form.menuBar();
    case TKind::Menu: return static_cast<QMenuBar *>(parent)->addMenu(Caption(row));
    case TKind::MenuItem: return static_cast<QMenu *>(parent)->addAction(Caption(row));
    case TKind::OpenDialog: return new TOpenDialog(&form);
    default: {
        QWidget *control = MakeControl(
            row, parent == &form ? form.centralWidget() : static_cast<QWidget *>(parent));
        Place(control, row);
        return control;
    }
    }
}

bool TakesFocus(TKind kind)
{
    return kind == TKind::TabStrip || kind == TKind::Edit || kind == TKind::RankList ||
           kind == TKind::ClassList || kind == TKind::CheckBox;
}

// The component a row describes, as its member holds it.
QObject *ComponentOf(const TForm1 &form, const TComponent &row)
{
    return std::visit([&form](auto member) -> QObject * { return form.*member; }, row.member);
}

void Keep(TForm1 &form, const TComponent &row, QObject *component)
{
    std::visit(
        [&form, component](auto member) {
            using TType = std::remove_reference_t<decltype(form.*member)>;
            form.*member = static_cast<TType>(component);
        },
        row.member);
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel's Might & Magic 9 Savegame Editor v") + QString::fromLatin1(ProjectVersion));
    CreateComponents();
    SetKeyboardOrder();
    ConnectHandlers();
    resize(ClientWidth, ClientHeight + MainMenu1->sizeHint().height());
    move(193, 109);
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateComponents()
{
    // The client area carries the window font; the menu bar keeps the
    // system's. Beyond the tab strip it shows bare background.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFont(SansSerif(WindowFont));
    setCentralWidget(client);

    // Rows name their parents, which always come before them.
    std::vector<std::pair<std::string_view, QObject *>> built = {{"Form1", this}};
    for (const TComponent &row : WindowLayout()) {
        QObject *parent = std::find_if(built.begin(), built.end(), [&row](const auto &entry) {
                              return entry.first == row.parent;
                          })->second;
        QObject *component = MakeComponent(*this, row, parent);
        component->setObjectName(QLatin1String(row.name));
        Keep(*this, row, component);
        built.emplace_back(row.name, component);
    }
}

void TForm1::SetKeyboardOrder()
{
    QWidget *previous = nullptr;
    for (const TComponent &row : WindowLayout()) {
        if (!TakesFocus(row.kind))
            continue;
        auto *control = static_cast<QWidget *>(ComponentOf(*this, row));
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
}

void TForm1::ConnectHandlers()
{
    connect(Open1, &QAction::triggered, this,
            [this] { Guarded([this] { Open1Click(Open1); }, OpenAgain); });
    connect(Save1, &QAction::triggered, this,
            [this] { Guarded([this] { Save1Click(Save1); }, SaveAgain); });
    connect(Quit1, &QAction::triggered, this, [this] { Guarded([this] { Quit1Click(Quit1); }); });
    connect(TabControl1, &QTabBar::currentChanged, this,
            [this] { Guarded([this] { TabControl1Change(TabControl1); }); });
    connect(Update1, &QAction::triggered, this,
            [this] { Guarded([this] { Update1Click(Update1); }); });
    connect(Restore1, &QAction::triggered, this,
            [this] { Guarded([this] { Restore1Click(Restore1); }); });
}

void TForm1::ShowFailure(const std::exception &failure, const TAdviceContext &context) noexcept
{
    ShowFailureBox(this, failure, context);
}

namespace {

// Puts a command's stream into SaveStream for one walk and closes the file
// when the command ends, also when the walk fails: the file is closed before
// the error box shows, so the user can go straight to it.
class TSaveStreamScope {
public:
    TSaveStreamScope(std::unique_ptr<TStream> &slot, const QString &fileName, TFileMode mode)
        : slot_(slot)
    {
        slot_ = std::make_unique<TFileStream>(QFile::encodeName(fileName).toStdString(), mode);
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
    TabUpdate();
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

void TForm1::WriteSaveGame() { savegame::SaveParty(*SaveStream, Characters, PartyBytes); }

void TForm1::Restore1Click(QObject * /*Sender*/) { TabUpdate(); }

void TForm1::Update1Click(QObject * /*Sender*/) { ValueUpdate(); }

void TForm1::Quit1Click(QObject * /*Sender*/) { QCoreApplication::quit(); }
