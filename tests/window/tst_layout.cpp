// SPDX-License-Identifier: GPL-3.0-or-later
// The window as start-up leaves it, held against a reference layout written
// out below: every component's kind, parent, place, size, font and text, the
// item lists, the menus, the keyboard order and what a screen reader calls
// each input.

#include "opendialog.h"
#include "tabcontrol.h"
#include "version.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

// The window as it is meant to be, written out by hand and kept apart from
// the layout table the window is built from: one section per parent,
// components in creation order. Columns: component | kind |
// caption or initial text | left | top | width | height | tab order among
// its siblings ("-": never focused) | character height in pixels.
// A label's width and height are those it had in the original face ("MS
// Sans Serif"); here labels size themselves to their captions, so only their left and top
// are compared. "Form1" is the window's client area.
const char *const ReferenceLayout = R"(
Inside Form1:
TabControl1               | tab strip                    | tabs "Character1", "Character2", "Character3", "Character4" | 0 | 0 | 721 | 569 | 0 | 11
ComboBox_SkillTraining    | combo box, rank list, hidden | "ComboBox_SkillTraining" | 312 |   8 | 145 |  21 |  1 | 11

Inside TabControl1:
GroupBox1                 | group box                    | "General Info"           |   8 |  32 | 209 | 161 |  0 | 11
GroupBox2                 | group box                    | "Resistances"            |   8 | 200 | 161 | 161 |  1 | 11
GroupBox3                 | group box                    | "Skills"                 | 224 |  32 | 489 | 449 |  2 | 11
GroupBox8                 | group box                    | "Stats"                  |   8 | 368 | 201 | 193 |  3 | 11

Inside GroupBox1:
Label1                    | label                        | "Name"                   |   8 |  16 |  42 |  20 |  - | 16
Label2                    | label                        | "Level"                  |   8 |  40 |  37 |  20 |  - | 16
Label3                    | label                        | "XP"                     |   8 |  64 |  21 |  20 |  - | 16
Label4                    | label                        | "HP"                     |   8 |  88 |  22 |  20 |  - | 16
Label5                    | label                        | "Class"                  |   8 | 112 |  39 |  20 |  - | 16
Label6                    | label                        | "Skillpoints"            |   8 | 136 |  71 |  20 |  - | 16
Edit_Name                 | edit box                     | (empty)                  |  96 |  16 | 105 |  21 |  0 | 11
Edit_Level                | edit box                     | (empty)                  |  96 |  40 |  57 |  21 |  1 | 11
Edit_XP                   | edit box                     | (empty)                  |  96 |  64 |  73 |  21 |  2 | 11
Edit_HP                   | edit box                     | (empty)                  |  96 |  88 |  57 |  21 |  3 | 11
Edit_Skillpoints          | edit box                     | (empty)                  |  96 | 136 |  57 |  21 |  4 | 11
ComboBox_Class            | combo box, class list        | "Class"                  |  96 | 112 | 105 |  21 |  5 | 11

Inside GroupBox2:
Label7                    | label                        | "Elemental"              |   8 |  24 |  71 |  20 |  - | 16
Label8                    | label                        | "Dark"                   |   8 |  48 |  34 |  20 |  - | 16
Label9                    | label                        | "Light"                  |   8 |  72 |  35 |  20 |  - | 16
Label10                   | label                        | "Spirit"                 |   8 |  96 |  36 |  20 |  - | 16
Label11                   | label                        | "Physical"               |   8 | 120 |  57 |  20 |  - | 16
Edit_Resistance_Elemental | edit box                     | (empty)                  |  96 |  24 |  57 |  21 |  0 | 11
Edit_Resistance_Dark      | edit box                     | (empty)                  |  96 |  48 |  57 |  21 |  3 | 11
Edit_Resistance_Light     | edit box                     | (empty)                  |  96 |  72 |  57 |  21 |  2 | 11
Edit_Resistance_Spirit    | edit box                     | (empty)                  |  96 |  96 |  57 |  21 |  1 | 11
Edit_Resistance_Physical  | edit box                     | (empty)                  |  96 | 120 |  57 |  21 |  4 | 11

Inside GroupBox3:
GroupBox4                 | group box                    | "Defence"                |   8 |  16 | 225 | 105 |  0 | 11
GroupBox5                 | group box                    | "Offence"                |   8 | 264 | 225 | 177 |  1 | 11
GroupBox6                 | group box                    | "Magic"                  |   8 | 128 | 225 | 129 |  2 | 11
GroupBox7                 | group box                    | "General"                | 240 |  16 | 241 | 273 |  3 | 11

Inside GroupBox4:
Label16                   | label                        | "Armor"                  |   8 |  24 |  43 |  20 |  - | 16
Label17                   | label                        | "Dodge"                  |   8 |  48 |  48 |  20 |  - | 16
Label18                   | label                        | "Shield"                 |   8 |  72 |  44 |  20 |  - | 16
ComboBox_Armor            | combo box, rank list         | "Normal"                 |  96 |  24 |  65 |  21 |  0 | 11
ComboBox_Dodge            | combo box, rank list         | "Normal"                 |  96 |  48 |  65 |  21 |  1 | 11
ComboBox_Shield           | combo box, rank list         | "Normal"                 |  96 |  72 |  65 |  21 |  2 | 11
Edit_Armor                | edit box                     | (empty)                  | 168 |  24 |  49 |  21 |  3 | 16
Edit_Dodge                | edit box                     | (empty)                  | 168 |  48 |  49 |  21 |  4 | 16
Edit_Shield               | edit box                     | (empty)                  | 168 |  72 |  49 |  21 |  5 | 16

Inside GroupBox5:
Label19                   | label                        | "Blade"                  |   8 |  24 |  41 |  20 |  - | 16
Label20                   | label                        | "Cudgel"                 |   8 |  48 |  50 |  20 |  - | 16
Label21                   | label                        | "Bow"                    |   8 |  72 |  31 |  20 |  - | 16
Label22                   | label                        | "Spear"                  |   8 |  96 |  43 |  20 |  - | 16
Label23                   | label                        | "Throw"                  |   8 | 120 |  43 |  20 |  - | 16
Label24                   | label                        | "Unarmed"                |   8 | 144 |  66 |  20 |  - | 16
ComboBox_Blade            | combo box, rank list         | "Normal"                 |  96 |  24 |  65 |  21 |  0 | 11
ComboBox_Cudgel           | combo box, rank list         | "Normal"                 |  96 |  48 |  65 |  21 |  1 | 11
ComboBox_Bow              | combo box, rank list         | "Normal"                 |  96 |  72 |  65 |  21 |  2 | 11
ComboBox_Spear            | combo box, rank list         | "Normal"                 |  96 |  96 |  65 |  21 |  3 | 11
ComboBox_Throw            | combo box, rank list         | "Normal"                 |  96 | 120 |  65 |  21 |  4 | 11
ComboBox_Unarmed          | combo box, rank list         | "Normal"                 |  96 | 144 |  65 |  21 |  5 | 11
Edit_Blade                | edit box                     | (empty)                  | 168 |  24 |  49 |  21 |  6 | 16
Edit_Cudgel               | edit box                     | (empty)                  | 168 |  48 |  49 |  21 |  7 | 16
Edit_Bow                  | edit box                     | (empty)                  | 168 |  72 |  49 |  21 |  8 | 16
Edit_Spear                | edit box                     | (empty)                  | 168 |  96 |  49 |  21 |  9 | 16
Edit_Throw                | edit box                     | (empty)                  | 168 | 120 |  49 |  21 | 10 | 16
Edit_Unarmed              | edit box                     | (empty)                  | 168 | 144 |  49 |  21 | 11 | 16

Inside GroupBox6:
Label12                   | label                        | "Elemental"              |   8 |  24 |  71 |  20 |  - | 16
Label13                   | label                        | "Dark"                   |   8 |  48 |  34 |  20 |  - | 16
Label14                   | label                        | "Light"                  |   8 |  72 |  35 |  20 |  - | 16
Label15                   | label                        | "Spirit"                 |   8 |  96 |  36 |  20 |  - | 16
Edit_Elemental            | edit box                     | (empty)                  | 168 |  24 |  49 |  21 |  0 | 16
Edit_Dark                 | edit box                     | (empty)                  | 168 |  48 |  49 |  21 |  1 | 16
Edit_Light                | edit box                     | (empty)                  | 168 |  72 |  49 |  21 |  2 | 16
Edit_Spirit               | edit box                     | (empty)                  | 168 |  96 |  49 |  21 |  3 | 16
ComboBox_Elemental        | combo box, rank list         | "Normal"                 |  96 |  24 |  65 |  21 |  4 | 11
ComboBox_Dark             | combo box, rank list         | "Normal"                 |  96 |  48 |  65 |  21 |  5 | 11
ComboBox_Light            | combo box, rank list         | "Normal"                 |  96 |  72 |  65 |  21 |  6 | 11
ComboBox_Spirit           | combo box, rank list         | "Normal"                 |  96 |  96 |  65 |  21 |  7 | 11

Inside GroupBox7:
Label25                   | label                        | "Armsmaster"             |   8 |  24 |  86 |  20 |  - | 16
Label26                   | label                        | "Disarm Trap"            |   8 |  48 |  86 |  20 |  - | 16
Label27                   | label                        | "Merchant"               |   8 |  72 |  67 |  20 |  - | 16
Label28                   | label                        | "Perception"             |   8 |  96 |  76 |  20 |  - | 16
Label29                   | label                        | "Repair Item"            |   8 | 120 |  83 |  20 |  - | 16
Label30                   | label                        | "ID Item"                |   8 | 144 |  53 |  20 |  - | 16
Label31                   | label                        | "ID Monster"             |   8 | 168 |  79 |  20 |  - | 16
Label32                   | label                        | "Body Building"          |   8 | 192 |  96 |  20 |  - | 16
Label33                   | label                        | "Learning"               |   8 | 216 |  62 |  20 |  - | 16
Label34                   | label                        | "Meditation"             |   8 | 240 |  74 |  20 |  - | 16
ComboBox_Armsmaster       | combo box, rank list         | "Normal"                 | 112 |  24 |  65 |  21 |  0 | 11
ComboBox_Disarm           | combo box, rank list         | "Normal"                 | 112 |  48 |  65 |  21 |  1 | 11
ComboBox_Merchant         | combo box, rank list         | "Normal"                 | 112 |  72 |  65 |  21 |  2 | 11
ComboBox_Perception       | combo box, rank list         | "Normal"                 | 112 |  96 |  65 |  21 |  3 | 11
ComboBox_Repair           | combo box, rank list         | "Normal"                 | 112 | 120 |  65 |  21 |  4 | 11
ComboBox_IDItem           | combo box, rank list         | "Normal"                 | 112 | 144 |  65 |  21 |  5 | 11
ComboBox_IDMonster        | combo box, rank list         | "Normal"                 | 112 | 168 |  65 |  21 |  6 | 11
ComboBox_BodyBuild        | combo box, rank list         | "Normal"                 | 112 | 192 |  65 |  21 |  7 | 11
ComboBox_Learning         | combo box, rank list         | "Normal"                 | 112 | 216 |  65 |  21 |  8 | 11
ComboBox_Meditation       | combo box, rank list         | "Normal"                 | 112 | 240 |  65 |  21 |  9 | 11
Edit_Armsmaster           | edit box                     | (empty)                  | 184 |  24 |  49 |  21 | 10 | 16
Edit_Disarm               | edit box                     | (empty)                  | 184 |  48 |  49 |  21 | 11 | 16
Edit_Merchant             | edit box                     | (empty)                  | 184 |  72 |  49 |  21 | 12 | 16
Edit_Perception           | edit box                     | (empty)                  | 184 |  96 |  49 |  21 | 13 | 16
Edit_Repair               | edit box                     | (empty)                  | 184 | 120 |  49 |  21 | 14 | 16
Edit_IDItem               | edit box                     | (empty)                  | 184 | 144 |  49 |  21 | 15 | 16
Edit_IDMonster            | edit box                     | (empty)                  | 184 | 168 |  49 |  21 | 16 | 16
Edit_Bodybuild            | edit box                     | (empty)                  | 184 | 192 |  49 |  21 | 17 | 16
Edit_Learning             | edit box                     | (empty)                  | 184 | 216 |  49 |  21 | 18 | 16
Edit_Meditation           | edit box                     | (empty)                  | 184 | 240 |  49 |  21 | 19 | 16

Inside GroupBox8:
Label35                   | label                        | "Might"                  |   8 |  40 |  39 |  20 |  - | 16
Label36                   | label                        | "Magic"                  |   8 |  64 |  42 |  20 |  - | 16
Label37                   | label                        | "Endurance"              |   8 |  88 |  78 |  20 |  - | 16
Label38                   | label                        | "Accuracy"               |   8 | 112 |  65 |  20 |  - | 16
Label39                   | label                        | "Speed"                  |   8 | 136 |  47 |  20 |  - | 16
Label40                   | label                        | "Luck"                   |   8 | 160 |  34 |  20 |  - | 16
Label41                   | label                        | "Potion"                 | 160 |  16 |  30 |  13 |  - | 11
CheckBox_Might            | check box                    | (no caption), clear      | 176 |  40 |  17 |  17 |  0 | 11
CheckBox_Magic            | check box                    | (no caption), clear      | 176 |  64 |  17 |  17 |  1 | 11
CheckBox_Endurance        | check box                    | (no caption), clear      | 176 |  88 |  17 |  17 |  2 | 11
CheckBox_Accuracy         | check box                    | (no caption), clear      | 176 | 112 |  17 |  17 |  3 | 11
CheckBox_Speed            | check box                    | (no caption), clear      | 176 | 136 |  17 |  17 |  4 | 11
CheckBox_Luck             | check box                    | (no caption), clear      | 176 | 160 |  17 |  17 |  5 | 11
Edit_Might                | edit box                     | (empty)                  | 104 |  40 |  57 |  21 |  6 | 11
Edit_Magic                | edit box                     | (empty)                  | 104 |  64 |  57 |  21 |  7 | 11
Edit_Endurance            | edit box                     | (empty)                  | 104 |  88 |  57 |  21 |  8 | 11
Edit_Accuracy             | edit box                     | (empty)                  | 104 | 112 |  57 |  21 |  9 | 11
Edit_Speed                | edit box                     | (empty)                  | 104 | 136 |  57 |  21 | 10 | 11
Edit_Luck                 | edit box                     | (empty)                  | 104 | 160 |  57 |  21 | 11 | 11
)";

// Both lists are compared whole with ComboItems(), so order, spelling and length all count. The
// same rank list is expected of the 23 skill boxes and of the hidden box.
const QStringList ReferenceRankNames = {"Normal", "Expert", "Master", "GM", "N/A"};
// Compared item by item with what ComboBox_Class holds. "Palladin" is the spelling expected both
// here and in the class tool tip tested near the end, so a change to the wording has to be made in
// both places.
const QStringList ReferenceClassNames = {"Fighter", "Mercenary", "Crusader", "Assassin", "Gladiator",
                                         "Ranger", "Palladin", "Initiate", "Scholar", "Healer",
                                         "Mage", "Lich", "Priest", "Druid"};

// The components that have no place in the window.
const QStringList Unplaced = {"MainMenu1", "File1", "Open1", "Save1", "Quit1",
                              "Changes1", "Update1", "Restore1", "OpenDialog1"};

// One parsed line of ReferenceLayout. ReadReference() fills it by brace initialisation in field
// order, so reordering or inserting a field here means changing the append() there as well.
struct TReferenceRow {
    QString name;
    // Holds more than the class of widget: "combo box, rank list, hidden" also says which items to
    // expect and that the box is not shown. The tests therefore match it by whole text, by
    // beginning, by content or by ending as needed.
    QString kind;
    // The object name of the parent, except that "Form1" stands for the window's central widget
    // and not for the window object.
    QString parent;
    QString caption;
    // In the parent's coordinates, the same as QWidget::geometry(), so GroupBox4 at 8, 16 is
    // measured from the corner of GroupBox3.
    QRect rect;
    int tabOrder; // -1: never focused
    // Character height in pixels, compared with QFont::pixelSize().
    int font;
};

// Turns the table into rows in the order written. The section heading last seen supplies the
// parent of each row below it, so a row must stand under the right heading.
QList<TReferenceRow> ReadReference()
{
    QList<TReferenceRow> rows;
    QString parent;
    for (const QString &line : QString::fromUtf8(ReferenceLayout).split(QLatin1Char('\n'))) {
        // "Inside GroupBox1:" loses its first seven characters, "Inside " with the space, and then
        // the closing colon, which leaves "GroupBox1".
        if (line.startsWith("Inside ")) {
            parent = line.mid(7).chopped(1);
            continue;
        }
        // Eight bars give nine cells: name, kind, caption, left, top, width, height, tab order,
        // font. Blank lines give one cell and are skipped. A row with a bar too many or too few is
        // skipped just as silently; the count of 129 names in everyComponentIsFoundByItsName() is
        // what brings that to light. A caption must not contain a bar.
        const QStringList cells = line.split(QLatin1Char('|'));
        if (cells.size() != 9)
            continue;
        // toInt() gives 0 for text that is not a number, so a mistyped cell is not reported here
        // but turns up later as a value that does not match the window.
        const auto number = [&cells](int i) { return cells[i].trimmed().toInt(); };
        // The dash needs its own case: toInt() would make it 0, which is a real tab position, and
        // labels would then count as the first stop among their siblings.
        const QString tab = cells[7].trimmed();
        rows.append({cells[0].trimmed(), cells[1].trimmed(), parent, cells[2].trimmed(),
                     QRect(number(3), number(4), number(5), number(6)),
                     tab == "-" ? -1 : tab.toInt(), number(8)});
    }
    return rows;
}

// The table is parsed on the first call and kept for the whole run, so the reference handed out
// stays valid while WalkKeyboardOrder() calls itself in the middle of a loop over it.
const QList<TReferenceRow> &ReferenceRows()
{
    static const QList<TReferenceRow> rows = ReadReference();
    return rows;
}

// The texts between double quotes in a caption cell; none for "(empty)".
QStringList Quoted(const QString &caption)
{
    QStringList texts;
    // The group leaves out the quotes themselves: the caption of TabControl1 gives the four texts
    // Character1 to Character4, a label's caption gives one. A caption therefore cannot hold a
    // double quote of its own.
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    for (const QRegularExpressionMatch &match : quoted.globalMatch(caption))
        texts << match.captured(1);
    return texts;
}

// Group boxes have a tab order but never take the focus themselves.
bool Focusable(const TReferenceRow &row)
{
    // Three things drop out: labels, whose tab order is -1; group boxes, which only order their
    // contents; and ComboBox_SkillTraining, which has tab order 1 but a kind ending in "hidden".
    return row.tabOrder >= 0 && row.kind != "group box" && !row.kind.endsWith("hidden");
}

// The kinds whose children the keyboard walk descends into. Another kind of container would have
// to be added here, or the controls inside it would be missing from KeyboardOrder().
bool HoldsControls(const TReferenceRow &row)
{
    return row.kind == "tab strip" || row.kind == "group box";
}

// Depth first from the window: a component, then its children by their
// tab order.
void WalkKeyboardOrder(const QString &parent, QStringList &order)
{
    // Collected afresh for each parent, because tab order numbers start at 0 again inside every
    // container and mean nothing across two of them.
    QList<TReferenceRow> children;
    for (const TReferenceRow &row : ReferenceRows())
        if (row.parent == parent && row.tabOrder >= 0)
            children << row;
    // The table lists components as they were created, which is not always how they are visited:
    // in GroupBox2 the boxes stand as Elemental, Dark, Light, Spirit, Physical but carry 0, 3, 2,
    // 1, 4, so the walk gives Elemental, Spirit, Light, Dark, Physical. A stable sort would leave
    // equal numbers in the order of the table.
    std::stable_sort(children.begin(), children.end(), [](const auto &a, const auto &b) {
        return a.tabOrder < b.tabOrder;
    });
    for (const TReferenceRow &child : children) {
        // The two tests are independent. The tab strip passes both, so it is named before its
        // contents; a group box passes only the second, so its contents appear without it; an
        // input passes only the first.
        if (Focusable(child))
            order << child.name;
        if (HoldsControls(child))
            WalkKeyboardOrder(child.name, order);
    }
}

// The expected focus order, worked out once from the reference alone and never from the window. It
// begins with TabControl1, goes on to Edit_Name and ends with Edit_Luck, since GroupBox8 is the
// last child of the strip and its check boxes (0 to 5) come before its edit boxes (6 to 11).
const QStringList &KeyboardOrder()
{
    static const QStringList order = [] {
        QStringList names;
        WalkKeyboardOrder("Form1", names);
        return names;
    }();
    return order;
}

// The list entries only. The text in the edit part of a combo box is separate and need not be
// among them, which is why the tests check currentText() on its own.
QStringList ComboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

// Qt Test runs the slots one by one, with init() before and cleanup() after each test and each
// data row. Every one of them thus starts from a newly shown window, so a test may type, resize or
// move the focus without undoing it. A slot ending in _data supplies the rows for the slot of the
// same name.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyComponentIsFoundByItsName();
    void everyComponentMatchesTheReference_data();
    void everyComponentMatchesTheReference();
    void startsWithTheLayoutsTexts();
    void itemLists();
    void hiddenRankListIsNeverShownNorFocused();
    void menus();
    void windowPlaceAndClientSize();
    void labelsFitTheirCaptionsWithoutOverlap();
    void oneFaceThroughout();
    void controlsStayPutWhenTheWindowIsResized();
    void icon();
    void tabWalksTheKeyboardOrderAndWraps();
    void shiftTabWalksItBackwards();
    void editBoxesSelectAllOnKeyboardFocusOnly();
    void inputsAreNamedAfterTheirLabels_data();
    void inputsAreNamedAfterTheirLabels();
    void toolTipsSayWhatAnInputTakes_data();
    void toolTipsSayWhatAnInputTakes();

private:
    // Looks through all descendants of the window for an object with this name that is also a T,
    // so an object of the wrong class counts as not found. It never returns null: a miss ends the
    // whole test program through qFatal(), and callers use the result unchecked. QVERIFY would not
    // do here, because on failure it returns without a value.
    template <class T> T *Find(const QString &name)
    {
        auto *object = form->findChild<T *>(name);
        if (!object)
            qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return object;
    }
    // The placeholder lets a lost focus appear in a list of visited names as an ordinary mismatch.
    QString FocusName() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }
    // The controls the window shows, wherever they are: the children of the
    // client area, the tab strip and the group boxes, but not the parts of
    // which Qt makes a control (a combo box's edit, the tab strip's scroll
    // buttons).
    QList<QWidget *> PlacedComponents() const;

    // Owned here and set only between init() and cleanup(). The _data slots run before init(), so
    // they must not touch it.
    std::unique_ptr<TForm1> form;
};

// Runs once, ahead of the first init(), so that the application's settings are in place before any
// window is made.
void TestLayout::initTestCase() { InitApplication(); }

// For data-driven tests this happens once per row: the comparison with the reference alone opens
// 120 windows, one for each component.
void TestLayout::init() { form = ShownWindow(); }

// Qt Test calls this after a failed test too, so the window is destroyed even when a QCOMPARE left
// the test early.
void TestLayout::cleanup() { form.reset(); }

QList<QWidget *> TestLayout::PlacedComponents() const
{
    QList<QWidget *> placed;
    // Searches at every depth, because most controls sit two to four levels down. Hidden widgets
    // are found as well, so ComboBox_SkillTraining is part of the result.
    for (QWidget *widget : form->centralWidget()->findChildren<QWidget *>()) {
        QWidget *parent = widget->parentWidget();
        // The direct parent decides. The edit inside a combo box has the combo box as its parent
        // and so falls out. The group boxes are children of the tab strip itself, as are the
        // strip's own scroll buttons, and those are told apart by being tool buttons.
        if (parent == form->centralWidget() || qobject_cast<QGroupBox *>(parent) ||
            (qobject_cast<QTabBar *>(parent) && !widget->inherits("QToolButton")))
            placed << widget;
    }
    return placed;
}

// Checks names in both directions: whatever the reference lists exists exactly once, and whatever
// is placed on the window is in the reference.
void TestLayout::everyComponentIsFoundByItsName()
{
    // The unplaced names go first on purpose; further down they are cut off again by their number.
    QStringList referenceNames = Unplaced;
    for (const TReferenceRow &row : ReferenceRows())
        referenceNames << row.name;
    // 9 unplaced names and 120 table rows. This also guards the parser: a malformed row that
    // ReadReference() passed over would make the sum 128 and would otherwise just go untested.
    QCOMPARE(referenceNames.size(), 129);
    QCOMPARE(form->objectName(), "Form1");
    // Exactly one, not at least one: Find() takes the first match, so with two objects of the same
    // name the other tests could be looking at the wrong one. The search is for QObject because
    // the menu commands and the dialog have to be found too.
    for (const QString &name : referenceNames)
        QVERIFY2(form->findChildren<QObject *>(name).size() == 1, qPrintable(name));

    // Nothing on the window beyond the reference.
    QStringList placed;
    for (QWidget *widget : PlacedComponents())
        placed << widget->objectName();
    // Both lists are sorted since the table goes section by section while findChildren() follows
    // the object tree. Sorting keeps duplicates, so a control placed twice still fails.
    placed.sort();
    QStringList expected = referenceNames.mid(Unplaced.size());
    expected.sort();
    QCOMPARE(placed, expected);

    // The window's members have to point at the very objects that carry these names. The cast only
    // gives both sides of QCOMPARE the same type. The next two names differ in the case of one
    // letter, BodyBuild and Bodybuild, and lookups by object name are case-sensitive.
    QCOMPARE(Find<QObject>("OpenDialog1"), static_cast<QObject *>(form->OpenDialog1));
    QCOMPARE(Find<QComboBox>("ComboBox_BodyBuild"), form->ComboBox_BodyBuild);
    QCOMPARE(Find<QLineEdit>("Edit_Bodybuild"), form->Edit_Bodybuild);
}

// One row per component, tagged with its name, so a failure says which component is wrong and the
// others are still checked. Tab order is not passed on, because the two keyboard tests cover it.
void TestLayout::everyComponentMatchesTheReference_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<int>("font");
    for (const TReferenceRow &row : ReferenceRows())
        QTest::newRow(qPrintable(row.name))
            << row.kind << row.parent << row.caption << row.rect << row.font;
}

void TestLayout::everyComponentMatchesTheReference()
{
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QString, caption);
    QFETCH(QRect, rect);
    QFETCH(int, font);
    // The row's tag is the component's object name, so the tag doubles as the key for the lookup.
    QWidget *widget = Find<QWidget>(QTest::currentDataTag());
    const QStringList texts = Quoted(caption);

    // "Form1" needs its own case: Find() searches below the window and would not find the window
    // itself, and the components stand on its central widget in any event.
    QWidget *expectedParent =
        parent == "Form1" ? form->centralWidget() : Find<QWidget>(parent);
    QCOMPARE(widget->parentWidget(), expectedParent);
    if (kind == "label")
        QCOMPARE(widget->pos(), rect.topLeft()); // the size follows the font
    else
        QCOMPARE(widget->geometry(), rect);
    // pixelSize() is -1 for a font whose size was set in points, so this also requires sizes to be
    // set in pixels, independent of the screen's resolution.
    QCOMPARE(widget->font().pixelSize(), font);
    // isVisible() is true only when every ancestor is shown as well, so this holds for a component
    // only while the strip and group boxes around it are visible too.
    QCOMPARE(widget->isVisible(), !kind.endsWith("hidden"));

    // From here on each kind is checked for its class and its contents. The class is verified
    // before the pointer is used.
    if (kind == "tab strip") {
        auto *tabs = qobject_cast<QTabBar *>(widget);
        QVERIFY(tabs);
        QStringList shown;
        for (int i = 0; i < tabs->count(); ++i)
            shown << tabs->tabText(i);
        // Comparing whole lists checks the number of tabs and their order along with their texts.
        QCOMPARE(shown, texts);
    } else if (kind == "group box") {
        auto *box = qobject_cast<QGroupBox *>(widget);
        QVERIFY(box);
        // value(0) gives an empty string when the caption has no quoted text, where indexing an
        // empty list would be an error.
        QCOMPARE(box->title(), texts.value(0));
    } else if (kind == "label") {
        auto *label = qobject_cast<QLabel *>(widget);
        QVERIFY(label);
        QCOMPARE(label->text(), texts.value(0));
    } else if (kind == "edit box") {
        auto *edit = qobject_cast<QLineEdit *>(widget);
        QVERIFY(edit);
        // Checks the reference rather than the window: an edit box row with any other caption
        // would be a mistake in the table, and the tests below would not notice it.
        QCOMPARE(caption, "(empty)");
        QVERIFY(edit->text().isEmpty());
        // QLineEdit stops at 32767 characters unless told otherwise, so this shows that the limit
        // has been lifted on purpose.
        QCOMPARE(edit->maxLength(), std::numeric_limits<int>::max());
    } else if (kind.startsWith("combo box")) {
        // Matched by its beginning, since the kind goes on with the list it uses and, for one box,
        // with "hidden".
        auto *box = qobject_cast<QComboBox *>(widget);
        QVERIFY(box);
        QVERIFY(box->isEditable());
        // The starting text is checked apart from the items because it need not be one of them:
        // ComboBox_Class starts with "Class", which is not a class name in the list.
        QCOMPARE(box->currentText(), texts.value(0));
        QCOMPARE(ComboItems(box), kind.contains("class list") ? ReferenceClassNames : ReferenceRankNames);
    } else if (kind == "check box") {
        auto *box = qobject_cast<QCheckBox *>(widget);
        QVERIFY(box);
        QCOMPARE(caption, "(no caption), clear");
        QVERIFY(box->text().isEmpty());
        QVERIFY(!box->isChecked());
    } else {
        // A kind misspelt in the table, or a new one without a branch above, fails here instead of
        // passing with only its position and font checked.
        QFAIL(qPrintable("unknown kind " + kind));
    }
}

void TestLayout::startsWithTheLayoutsTexts()
{
    // The version is the release's own, from the build.
    const QString version = QString::fromLatin1(ProjectVersion);
    // Four groups of digits with dots between them, nothing before or after. Checking the form
    // first keeps the two comparisons with this string below from passing on an empty or malformed
    // version.
    QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(version).hasMatch());
    // The window title carries the game's number and the version; the application title below has
    // neither, so the two are compared separately.
    QCOMPARE(form->windowTitle(), "Quorvel's Might & Magic 9 Savegame Editor v" + version);
    QCOMPARE(ApplicationTitle(), "Quorvel's Might & Magic Savegame Editor");
    QCOMPARE(QCoreApplication::applicationVersion(), version);
    QCOMPARE(form->TabControl1->currentIndex(), 0);
}

void TestLayout::itemLists()
{
    QComboBox *classBox = Find<QComboBox>("ComboBox_Class");
    // With an editable box, Qt's default policy adds typed text to the list when Enter is pressed.
    // NoInsert keeps the list as it was whatever the user types.
    QCOMPARE(classBox->insertPolicy(), QComboBox::NoInsert);
    // Qt shows ten by default. With eight, the 14 classes scroll while the five ranks all fit.
    QCOMPARE(classBox->maxVisibleItems(), 8);
    int rankLists = 0;
    // Goes through every combo box in the window rather than a list of names, so an added box is
    // held to the rank list too and also upsets the count below.
    for (QComboBox *box : form->findChildren<QComboBox *>()) {
        if (box == classBox)
            continue;
        QCOMPARE(ComboItems(box), ReferenceRankNames);
        QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(box->maxVisibleItems(), 8);
        ++rankLists;
    }
    QCOMPARE(rankLists, 24); // 23 skills and the hidden list
}

void TestLayout::hiddenRankListIsNeverShownNorFocused()
{
    QComboBox *hidden = Find<QComboBox>("ComboBox_SkillTraining");
    QVERIFY(!hidden->isVisible());
    // Qt does not give the focus to a hidden widget even when asked outright; it only remembers
    // the wish for when the widget is shown. So as long as the box stays hidden, code that calls
    // setFocus() on it cannot take the focus there.
    hidden->setFocus(Qt::OtherFocusReason);
    QVERIFY(!hidden->hasFocus());
}

void TestLayout::menus()
{
    QMenuBar *bar = Find<QMenuBar>("MainMenu1");
    // The bar found by name must be the one installed in the window, and below, each menu found by
    // name must be the one hanging in the bar at that place.
    QCOMPARE(bar, form->menuBar());
    const QList<QAction *> menus = bar->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->menu(), Find<QMenu>("File1"));
    QCOMPARE(menus[1]->menu(), Find<QMenu>("Changes1"));
    // title() and text() return an ampersand if one marks a shortcut letter, so these comparisons
    // also require plain captions: "&File" would fail.
    QCOMPARE(form->File1->title(), "File");
    QCOMPARE(form->Changes1->title(), "Changes");

    // Each list alternates object name and caption, in menu order. The loop builds the same shape
    // from the real menu, so a missing, extra or moved command makes the lists differ.
    const QList<QPair<QMenu *, QStringList>> items = {
        {form->File1, {"Open1", "Open", "Save1", "Save", "Quit1", "Quit"}},
        {form->Changes1, {"Update1", "Update :)", "Restore1", "Restore"}}};
    for (const auto &[menu, expected] : items) {
        QStringList seen;
        for (QAction *action : menu->actions()) {
            seen << action->objectName() << action->text();
            QVERIFY(action->isEnabled());
            QVERIFY(!action->isCheckable());
            QVERIFY(!action->isSeparator());
            QVERIFY(action->shortcut().isEmpty());
        }
        QCOMPARE(seen, expected);
    }
}

void TestLayout::windowPlaceAndClientSize()
{
    // pos() is the corner of the window including its frame, whereas the sizes below are those of
    // the area inside it.
    QCOMPARE(form->pos(), QPoint(193, 109));
    QCOMPARE(form->centralWidget()->size(), QSize(721, 569));
    // The client area begins directly under the menu bar, and together they make up the full
    // height. With a bar 22 pixels high the window would be 591. Nothing else, such as a status
    // bar, may take up room, and the bar's own height is left to the system.
    QCOMPARE(form->centralWidget()->y(), form->menuBar()->height());
    QCOMPARE(form->height(), form->menuBar()->height() + 569);
    QVERIFY(!form->isMaximized() && !form->isMinimized());
    QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// Labels size themselves to their text in whatever face is in use, so their width is not fixed.
// This test sets the bounds: large enough for the caption, small enough to stay clear of the
// inputs beside it. "Body Building" starts at 8 and its combo box at 112, so it can be at most 104
// pixels wide.
void TestLayout::labelsFitTheirCaptionsWithoutOverlap()
{
    const QList<QLabel *> labels = form->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 41);
    for (QLabel *label : labels) {
        const QString name = label->objectName();
        // Made from the label's own font, since Label41 uses 11 pixels and the other labels use
        // 16.
        const QFontMetrics metrics(label->font());
        QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), qPrintable(name));
        QVERIFY2(label->height() >= metrics.height(), qPrintable(name));
        // Only direct children of the same parent: geometry() is relative to the parent, so
        // rectangles from two different parents cannot be compared.
        for (QWidget *sibling : label->parentWidget()->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            // Other labels are passed over here, so only overlaps with visible controls are
            // reported.
            if (sibling == label || qobject_cast<QLabel *>(sibling) || !sibling->isVisible())
                continue;
            QVERIFY2(!label->geometry().intersects(sibling->geometry()),
                     qPrintable(name + " overlaps " + sibling->objectName()));
        }
        // rect() is the parent's area in its own coordinates, the system the label's geometry
        // uses. A label running past the edge of its group box would be cut off.
        QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(name));
    }
}

// "MS Sans Serif" or, where it is missing, one similar face for everything
// in the client area, in both sizes; the menu bar keeps the system's font.
void TestLayout::oneFaceThroughout()
{
    // QFontInfo tells which family is really used after substitution. QFont::family() would only
    // repeat the name asked for, and would look right even where that face is not installed.
    const QString face = QFontInfo(form->centralWidget()->font()).family();
    for (QWidget *widget : PlacedComponents()) {
        const QFont font = widget->font();
        QVERIFY2(QFontInfo(font).family() == face, qPrintable(widget->objectName()));
        QCOMPARE(font.weight(), QFont::Normal);
        QVERIFY(!font.italic());
    }
}

// Positions are fixed: a larger window shows empty space and a smaller one cuts off the view, but
// nothing moves or stretches with it.
void TestLayout::controlsStayPutWhenTheWindowIsResized()
{
    const QList<QWidget *> placed = PlacedComponents();
    // Runs parallel to placed: entry i is the rectangle of widget i, so the same list of widgets
    // must be used for the comparison afterwards.
    QList<QRect> before;
    for (QWidget *widget : placed)
        before << widget->geometry();
    // One size larger and one smaller than the 721 by 569 client area. The smaller one is kept
    // only if no minimum size stands in the way, which the check of form->size() makes certain.
    for (const QSize size : {QSize(1100, 900), QSize(300, 200)}) {
        form->resize(size);
        // Delivers the pending resize and layout events first; without it, a control that does
        // move might be measured before it has done so.
        QCoreApplication::processEvents();
        QCOMPARE(form->size(), size);
        for (int i = 0; i < placed.size(); ++i)
            QVERIFY2(placed[i]->geometry() == before[i], qPrintable(placed[i]->objectName()));
    }
}

void TestLayout::icon()
{
    // Loaded from the resources built into the program. An image that failed to load has size 0 by
    // 0 and so fails the next line.
    const QImage image(QStringLiteral(":/MAINICON.xpm"));
    QCOMPARE(image.size(), QSize(32, 32));
    // Collects the distinct colours of all pixels that are not fully transparent. The transparent
    // background is left out so that it does not use up one of the 16.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                colours.insert(image.pixel(x, y));
    QVERIFY(colours.size() <= 16);
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(!form->windowIcon().isNull());
}

void TestLayout::tabWalksTheKeyboardOrderAndWraps()
{
    // The tab strip and 69 inputs. Pinning the number guards the walk over the reference: if it
    // lost a whole group box, the expected list would merely be shorter.
    QCOMPARE(KeyboardOrder().size(), 70);
    form->TabControl1->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    // One step more than there are stops. The name is noted before the key is pressed, so 71 names
    // are recorded: the 70 stops and then the first again, which proves the wrap from Edit_Luck to
    // TabControl1.
    for (int i = 0; i <= KeyboardOrder().size(); ++i) {
        visited << FocusName();
        // The key goes to whichever widget has the focus now, as with a real keyboard, so each
        // press continues from where the last one led.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, KeyboardOrder() + QStringList{"TabControl1"});
}

// Starts at the strip, so the first step back already wraps to Edit_Luck, and the last of the 71
// names is TabControl1 again.
void TestLayout::shiftTabWalksItBackwards()
{
    form->TabControl1->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    for (int i = 0; i <= KeyboardOrder().size(); ++i) {
        visited << FocusName();
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still
        // set, so both are sent.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QStringList expected = {"TabControl1"};
    // The reversed order ends in TabControl1, since the strip comes first in KeyboardOrder(). With
    // the starting entry, the name stands at both ends of the list.
    for (auto it = KeyboardOrder().crbegin(); it != KeyboardOrder().crend(); ++it)
        expected << *it;
    QCOMPARE(visited, expected);
}

void TestLayout::editBoxesSelectAllOnKeyboardFocusOnly()
{
    // The boxes need text, because selecting everything in an empty box cannot be told from
    // selecting nothing.
    form->Edit_Level->setText("42");
    form->Edit_XP->setText("1000");
    form->Edit_Elemental->setText("7");

    // Edit_Name comes right before Edit_Level in the keyboard order, so a single Tab from there
    // arrives by keyboard, the case under test. Setting the focus directly on Edit_Level would
    // give a different focus reason.
    form->Edit_Name->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form->Edit_Name, Qt::Key_Tab);
    QCOMPARE(FocusName(), "Edit_Level");
    QCOMPARE(form->Edit_Level->selectedText(), "42");

    // Leaves the box and comes back, so that selecting happens on each arrival by keyboard and not
    // just on the first.
    QTest::keyClick(form->Edit_Level, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(form->Edit_Name, Qt::Key_Tab);
    QCOMPARE(form->Edit_Level->selectedText(), "42");

    // A click puts the caret where it lands and selects nothing.
    QTest::mouseClick(form->Edit_XP, Qt::LeftButton, {}, QPoint(3, 10));
    QCOMPARE(FocusName(), "Edit_XP");
    QVERIFY(form->Edit_XP->selectedText().isEmpty());
    // A second box, in another group box and with the larger font, taken with the focus coming
    // from an edit box that was itself clicked.
    QTest::mouseClick(form->Edit_Elemental, Qt::LeftButton, {}, QPoint(3, 10));
    QVERIFY(form->Edit_Elemental->selectedText().isEmpty());
}

// A screen reader names each input after the label on its row: a skill's
// rank and level boxes both after the skill, a potion box after its
// statistic.
void TestLayout::inputsAreNamedAfterTheirLabels_data()
{
    QTest::addColumn<QString>("name");
    // Grouped by label text, not by label object: "Elemental" stands both in the resistances and
    // in the magic skills, so it names three inputs in two group boxes.
    const QList<QPair<const char *, QStringList>> labelled = {
        {"Name", {"Edit_Name"}},
        {"Level", {"Edit_Level"}},
        {"XP", {"Edit_XP"}},
        {"HP", {"Edit_HP"}},
        {"Class", {"ComboBox_Class"}},
        {"Skillpoints", {"Edit_Skillpoints"}},
        {"Elemental", {"Edit_Resistance_Elemental", "ComboBox_Elemental", "Edit_Elemental"}},
        {"Dark", {"Edit_Resistance_Dark", "ComboBox_Dark", "Edit_Dark"}},
        {"Light", {"Edit_Resistance_Light", "ComboBox_Light", "Edit_Light"}},
        {"Spirit", {"Edit_Resistance_Spirit", "ComboBox_Spirit", "Edit_Spirit"}},
        {"Physical", {"Edit_Resistance_Physical"}},
        {"Armor", {"ComboBox_Armor", "Edit_Armor"}},
        {"Dodge", {"ComboBox_Dodge", "Edit_Dodge"}},
        {"Shield", {"ComboBox_Shield", "Edit_Shield"}},
        {"Blade", {"ComboBox_Blade", "Edit_Blade"}},
        {"Cudgel", {"ComboBox_Cudgel", "Edit_Cudgel"}},
        {"Bow", {"ComboBox_Bow", "Edit_Bow"}},
        {"Spear", {"ComboBox_Spear", "Edit_Spear"}},
        {"Throw", {"ComboBox_Throw", "Edit_Throw"}},
        {"Unarmed", {"ComboBox_Unarmed", "Edit_Unarmed"}},
        {"Armsmaster", {"ComboBox_Armsmaster", "Edit_Armsmaster"}},
        {"Disarm Trap", {"ComboBox_Disarm", "Edit_Disarm"}},
        {"Merchant", {"ComboBox_Merchant", "Edit_Merchant"}},
        {"Perception", {"ComboBox_Perception", "Edit_Perception"}},
        {"Repair Item", {"ComboBox_Repair", "Edit_Repair"}},
        {"ID Item", {"ComboBox_IDItem", "Edit_IDItem"}},
        {"ID Monster", {"ComboBox_IDMonster", "Edit_IDMonster"}},
        {"Body Building", {"ComboBox_BodyBuild", "Edit_Bodybuild"}},
        {"Learning", {"ComboBox_Learning", "Edit_Learning"}},
        {"Meditation", {"ComboBox_Meditation", "Edit_Meditation"}},
        {"Might", {"Edit_Might", "CheckBox_Might"}},
        {"Magic", {"Edit_Magic", "CheckBox_Magic"}},
        {"Endurance", {"Edit_Endurance", "CheckBox_Endurance"}},
        {"Accuracy", {"Edit_Accuracy", "CheckBox_Accuracy"}},
        {"Speed", {"Edit_Speed", "CheckBox_Speed"}},
        {"Luck", {"Edit_Luck", "CheckBox_Luck"}},
    };
    // Turned round so that each input leads to its label text. If an input were listed under two
    // labels, the later one would win.
    QHash<QString, QString> nameOf;
    for (const auto &[name, inputs] : labelled)
        for (const QString &input : inputs)
            nameOf.insert(input, QString::fromLatin1(name));
    // Every input of the reference, so that one without a label here fails.
    for (const TReferenceRow &row : ReferenceRows())
        if (Focusable(row) && row.kind != "tab strip")
            QTest::newRow(qPrintable(row.name)) << nameOf.value(row.name);
}

void TestLayout::inputsAreNamedAfterTheirLabels()
{
    QFETCH(QString, name);
    // Checked first because an unlisted input would otherwise pass the tool tip check: every
    // string contains the empty string.
    QVERIFY2(!name.isEmpty(), "an input without a label in the list above");
    const auto *input = Find<QWidget>(QTest::currentDataTag());
    QCOMPARE(input->accessibleName(), name);
    // Every input explains itself, on the screen and to a screen reader alike.
    QVERIFY(input->toolTip().contains(name, Qt::CaseInsensitive));
    QCOMPARE(input->accessibleDescription(), input->toolTip());
}

void TestLayout::toolTipsSayWhatAnInputTakes_data()
{
    QTest::addColumn<QString>("toolTip");
    // Shared by the numeric boxes below, each of which puts its own first line before it. The
    // upper limit is the largest signed 32-bit number; $10 and 0x10 are two spellings of 16.
    const QString number = "Takes a whole number from 0 to 2147483647, in decimal (12) or hexadecimal ($10 or 0x10).\n"
                           "Changes > Update stores it.";
    // clang-format off
    QTest::newRow("Edit_Name") << "Name\nShown only: the editor does not store changes to it.";
    QTest::newRow("Edit_XP") << "XP (experience points)\n" + number;
    QTest::newRow("Edit_Resistance_Dark") << "Dark resistance\n" + number;
    QTest::newRow("Edit_Bodybuild") << "Body Building skill level\n" + number;
    QTest::newRow("Edit_Luck") << "Luck\n" + number;
    QTest::newRow("ComboBox_Dodge") << "Dodge skill rank\nTakes Normal, Expert, Master, GM or N/A, written exactly so: "
                                       "capitals matter.\nChanges > Update stores it.";
    // Spells out the same 14 names as ReferenceClassNames by hand, so a change to the class list
    // has to be repeated here.
    QTest::newRow("ComboBox_Class") << "Class\nTakes Fighter, Mercenary, Crusader, Assassin, Gladiator, Ranger, "
                                       "Palladin, Initiate, Scholar, Healer, Mage, Lich, Priest or Druid, written "
                                       "exactly so: capitals matter.\nChanges > Update stores it.";
    QTest::newRow("CheckBox_Might") << "Might potion flag\nTicked or clear; Changes > Update stores it.";
    // clang-format on
}

void TestLayout::toolTipsSayWhatAnInputTakes()
{
    QFETCH(QString, toolTip);
    QCOMPARE(Find<QWidget>(QTest::currentDataTag())->toolTip(), toolTip);
}

// Supplies main(), which creates the QApplication the widgets need and then runs the slots of
// TestLayout. The class is declared in a source file, so its generated meta-object code has to be
// included after it.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
