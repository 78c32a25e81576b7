// SPDX-License-Identifier: GPL-3.0-or-later
// Building the window from its layout table: a control for every row, put
// where the row says, and the keyboard order the rows give.
#include "main.h"

#include "comboedit.h"
#include "format/party.h"
#include "groupbox.h"
#include "inputhelp.h"
#include "layouttable.h"
#include "opendialog.h"
#include "tabcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace {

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

QString Caption(const TComponent &row) { return QString::fromLatin1(row.caption); }

// Builders, one per kind of control; PlaceControl then puts the control where its
// row says. Nothing is laid out by Qt: controls keep their places and sizes
// however the window is resized.

QWidget *MakeTabStrip(const TComponent &row, QWidget *parent)
{
    auto *tabs = new TTabControl(parent);
    for (const QString &tab : Caption(row).split(QLatin1Char('|')))
        tabs->addTab(tab);
    return tabs;
}

QWidget *MakeEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(std::numeric_limits<int>::max());
    return edit;
}

QWidget *MakeComboBox(const TComponent &row, QWidget *parent, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    MakeCompletingComboBox(box);
    box->addItems(items);
    box->setEditText(Caption(row));
    return box;
}

QWidget *MakeHiddenComboBox(const TComponent &row, QWidget *parent)
{
    QWidget *box = MakeComboBox(row, parent, RankItems());
    box->setFocusPolicy(Qt::NoFocus);
    box->hide();
    return box;
}

QWidget *MakeControl(const TComponent &row, QWidget *parent)
{
    switch (row.kind) {
    case TKind::TabStrip: return MakeTabStrip(row, parent);
    case TKind::GroupBox: return new TGroupBox(Caption(row), parent);
    case TKind::Label: return new QLabel(Caption(row), parent);
    case TKind::Edit: return MakeEdit(parent);
    case TKind::RankList: return MakeComboBox(row, parent, RankItems());
    case TKind::ClassList: return MakeComboBox(row, parent, ClassItems());
    case TKind::HiddenRankList: return MakeHiddenComboBox(row, parent);
    case TKind::CheckBox: return new QCheckBox(parent);
    default: return nullptr;
    }
}

// The window font comes from the client area; a control of another size
// gets its own.
void PlaceControl(QWidget *control, const TComponent &row)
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
        PlaceControl(control, row);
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

void KeepComponent(TForm1 &form, const TComponent &row, QObject *component)
{
    std::visit(
        [&form, component](auto member) {
            using TType = std::remove_reference_t<decltype(form.*member)>;
            form.*member = static_cast<TType>(component);
        },
        row.member);
}

} // namespace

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
        KeepComponent(*this, row, component);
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
