/*
 * Builds the editor's main window and runs its commands. The constructor creates the controls,
 * chains their keyboard order and connects the signals, in that order, because the later steps use
 * the pointers set by the first. Open reads a file into Characters and then calls TabUpdate,
 * Update calls ValueUpdate, and Save writes Characters to the file named by PartyFileName.
 * SaveStream is filled for the length of one Open or Save command, so ProcessSaveGame and
 * WriteSaveGame need a caller that has opened it.
 */
#include "main.h"

#include "comboedit.h"
#include "errorbox.h"
#include "filestream.h"
#include "groupbox.h"
#include "opendialog.h"
#include "party.h"
#include "savegame.h"
#include "tabcontrol.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include <limits>

// Null until a window is assigned; the destructor sets it back to null so that it does not dangle.
TForm1 *Form1 = nullptr;

namespace {

// Size in pixels of the area below the menu bar, which the tab control fills completely. The
// groups keep a margin of 8: GroupBox3 ends at 224 + 489 = 713 of 721 across, and GroupBox8 at 368
// + 193 = 561 of 569 down.
constexpr int ClientWidth = 721;
constexpr int ClientHeight = 569;

// "MS Sans Serif" where it exists; otherwise the nearest sans-serif faces
// found on Windows and Linux desktops, at the same pixel height.
QFont SansSerif(int pixelSize)
{
    QFont font;
    // Qt tries the families in list order, so a closer match has to stand before a more general
    // one.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Tahoma"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    // The hint guides Qt's choice when none of the listed families is installed.
    font.setStyleHint(QFont::SansSerif);
    // Pixels rather than points, because the layout is in fixed pixels too: a point size would
    // grow with the screen's DPI while the edits stayed 21 high.
    font.setPixelSize(pixelSize);
    return font;
}

// The window's item lists are its own copies of the party's vocabularies,
// made from them so the two cannot disagree.
template <std::size_t N> QStringList ItemList(const std::array<std::string_view, N> &names)
{
    QStringList items;
    // A string_view need not end in a null character, so the length is passed along with the
    // pointer.
    for (const std::string_view name : names)
        items << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return items;
}

const QStringList &RankItems()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and all rank combo boxes are filled from one list.
    static const QStringList items = ItemList(RankNames);
    return items;
}

const QStringList &ClassItems()
{
    static const QStringList items = ItemList(ClassNames);
    return items;
}

// Builders for the layout below: each makes one component at its designed
// place, named like the member that holds it. Nothing is laid out by Qt:
// controls keep their places and sizes however the window is resized.

QGroupBox *Group(QWidget *parent, const char *name, const char *caption, int x, int y, int w,
                 int h)
{
    auto *box = new TGroupBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(x, y, w, h);
    return box;
}

// Labels size themselves to their captions in whatever face was found.
QLabel *Label(QWidget *parent, const char *name, const char *caption, int x, int y,
              const QFont *font)
{
    auto *label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QLatin1String(name));
    // A null font leaves the label with the one it inherits from its parent.
    if (font)
        label->setFont(*font);
    // The size is taken after the font is set, since sizeHint measures the caption in the current
    // font; the other way round, a label in the big font could be cut off.
    label->move(x, y);
    label->resize(label->sizeHint());
    return label;
}

QLineEdit *Edit(QWidget *parent, const char *name, int x, int y, int w, const QFont *font)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // Lifts Qt's default limit of 32767 characters, so the edit itself does not cut a long text.
    edit->setMaxLength(std::numeric_limits<int>::max());
    if (font)
        edit->setFont(*font);
    edit->setGeometry(x, y, w, 21);
    return edit;
}

QComboBox *Combo(QWidget *parent, const char *name, int x, int y, int w,
                 const QStringList &items, const QString &text)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The box must be editable before setEditText, which has no effect on a box without an edit
    // field.
    MakeCompletingComboBox(box);
    box->addItems(items);
    // Set after the items are added: the first items put into an empty box make item 0 current and
    // would overwrite the text.
    box->setEditText(text);
    box->setGeometry(x, y, w, 21);
    return box;
}

QComboBox *RankCombo(QWidget *parent, const char *name, int x, int y)
{
    // Starts on the first rank, so the rank list must not be empty. The width of 65 fits the
    // columns: a box at 96 ends at 161, and the edit beside it starts at 168.
    return Combo(parent, name, x, y, 65, RankItems(), RankItems().front());
}

// The box has no caption of its own; a label at the left of the row and a heading above the column
// tell what it stands for.
QCheckBox *Check(QWidget *parent, const char *name, int x, int y)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(x, y, 17, 17);
    return box;
}

QAction *Item(QMenu *menu, const char *name, const char *caption)
{
    // The menu owns the action it creates, so nobody has to delete it.
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel's Might & Magic 9 Savegame Editor v1.0.0.7"));
    CreateComponents();
    SetKeyboardOrder();
    // Connected last on purpose: adding the first tab in CreateComponents makes it current and
    // emits currentChanged, which would otherwise call TabUpdate before the controls exist.
    ConnectHandlers();
    // A main window's height includes its menu bar, so the bar's height is added to keep the full
    // client area. With a bar of 22 pixels the window becomes 569 + 22 = 591 high.
    resize(ClientWidth, ClientHeight + MainMenu1->sizeHint().height());
    move(193, 109);
}

TForm1::~TForm1()
{
    // Cleared only if it still names this window; a pointer to another window is left alone.
    if (Form1 == this)
        Form1 = nullptr;
}

// Parents are made before their children, and positions are relative to the parent. Qt's parent
// links own everything created here, so the members are plain pointers that are never deleted by
// hand.
void TForm1::CreateComponents()
{
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    File1->setObjectName(QStringLiteral("File1"));
    Open1 = Item(File1, "Open1", "Open");
    Save1 = Item(File1, "Save1", "Save");
    Quit1 = Item(File1, "Quit1", "Quit");
    // One dialog object serves every Open, so its FileName survives between commands and the next
    // dialog starts with that file selected.
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));

    // The client area carries the window font; the menu bar keeps the
    // system's. Beyond the tab strip it shows bare background.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // Set before any child is made: a label that inherits this font is measured once, on creation,
    // and would not resize itself if the font changed later.
    client->setFont(SansSerif(11));
    setCentralWidget(client);
    const QFont big = SansSerif(16);
    const QFont *const window = nullptr; // inherited from the client area

    TabControl1 = new TTabControl(client);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    for (const char *tab : {"Character1", "Character2", "Character3", "Character4"})
        TabControl1->addTab(QString::fromLatin1(tab));
    TabControl1->setGeometry(0, 0, ClientWidth, ClientHeight);

    // The groups stand on the tab control itself, not on one page per tab. A single set of
    // controls therefore serves all four tabs, and a tab change calls TabUpdate instead of showing
    // other widgets. Starting at 32 leaves room for the tab strip above.
    GroupBox1 = Group(TabControl1, "GroupBox1", "General Info", 8, 32, 209, 161);
    Label1 = Label(GroupBox1, "Label1", "Name", 8, 16, &big);
    Label2 = Label(GroupBox1, "Label2", "Level", 8, 40, &big);
    Label3 = Label(GroupBox1, "Label3", "XP", 8, 64, &big);
    Label4 = Label(GroupBox1, "Label4", "HP", 8, 88, &big);
    Label5 = Label(GroupBox1, "Label5", "Class", 8, 112, &big);
    Label6 = Label(GroupBox1, "Label6", "Skillpoints", 8, 136, &big);
    Edit_Name = Edit(GroupBox1, "Edit_Name", 96, 16, 105, window);
    Edit_Level = Edit(GroupBox1, "Edit_Level", 96, 40, 57, window);
    Edit_XP = Edit(GroupBox1, "Edit_XP", 96, 64, 73, window);
    Edit_HP = Edit(GroupBox1, "Edit_HP", 96, 88, 57, window);
    Edit_Skillpoints = Edit(GroupBox1, "Edit_Skillpoints", 96, 136, 57, window);
    // Starts with the literal text "Class", where the rank boxes start with their first item.
    ComboBox_Class = Combo(GroupBox1, "ComboBox_Class", 96, 112, 105, ClassItems(),
                           QStringLiteral("Class"));

    GroupBox2 = Group(TabControl1, "GroupBox2", "Resistances", 8, 200, 161, 161);
    // Rows in the groups are 24 pixels apart, so the third row here is at 24 + 2 * 24 = 72. Edits
    // and combo boxes are 21 high, which leaves 3 pixels between rows.
    Label7 = Label(GroupBox2, "Label7", "Elemental", 8, 24, &big);
    Label8 = Label(GroupBox2, "Label8", "Dark", 8, 48, &big);
    Label9 = Label(GroupBox2, "Label9", "Light", 8, 72, &big);
    Label10 = Label(GroupBox2, "Label10", "Spirit", 8, 96, &big);
    Label11 = Label(GroupBox2, "Label11", "Physical", 8, 120, &big);
    Edit_Resistance_Elemental = Edit(GroupBox2, "Edit_Resistance_Elemental", 96, 24, 57, window);
    Edit_Resistance_Dark = Edit(GroupBox2, "Edit_Resistance_Dark", 96, 48, 57, window);
    Edit_Resistance_Light = Edit(GroupBox2, "Edit_Resistance_Light", 96, 72, 57, window);
    Edit_Resistance_Spirit = Edit(GroupBox2, "Edit_Resistance_Spirit", 96, 96, 57, window);
    Edit_Resistance_Physical = Edit(GroupBox2, "Edit_Resistance_Physical", 96, 120, 57, window);

    GroupBox3 = Group(TabControl1, "GroupBox3", "Skills", 224, 32, 489, 449);
    // The four skill groups are children of GroupBox3, so their positions count from its corner:
    // GroupBox5 at (8, 264) lies at (232, 296) on the tab control.
    GroupBox4 = Group(GroupBox3, "GroupBox4", "Defence", 8, 16, 225, 105);
    GroupBox5 = Group(GroupBox3, "GroupBox5", "Offence", 8, 264, 225, 177);
    // Created after GroupBox5 but placed above it: it ends at 128 + 129 = 257, and GroupBox5
    // starts at 264.
    GroupBox6 = Group(GroupBox3, "GroupBox6", "Magic", 8, 128, 225, 129);
    GroupBox7 = Group(GroupBox3, "GroupBox7", "General", 240, 16, 241, 273);

    Label16 = Label(GroupBox4, "Label16", "Armor", 8, 24, &big);
    Label17 = Label(GroupBox4, "Label17", "Dodge", 8, 48, &big);
    Label18 = Label(GroupBox4, "Label18", "Shield", 8, 72, &big);
    ComboBox_Armor = RankCombo(GroupBox4, "ComboBox_Armor", 96, 24);
    ComboBox_Dodge = RankCombo(GroupBox4, "ComboBox_Dodge", 96, 48);
    ComboBox_Shield = RankCombo(GroupBox4, "ComboBox_Shield", 96, 72);
    Edit_Armor = Edit(GroupBox4, "Edit_Armor", 168, 24, 49, &big);
    Edit_Dodge = Edit(GroupBox4, "Edit_Dodge", 168, 48, 49, &big);
    Edit_Shield = Edit(GroupBox4, "Edit_Shield", 168, 72, 49, &big);

    Label19 = Label(GroupBox5, "Label19", "Blade", 8, 24, &big);
    Label20 = Label(GroupBox5, "Label20", "Cudgel", 8, 48, &big);
    Label21 = Label(GroupBox5, "Label21", "Bow", 8, 72, &big);
    Label22 = Label(GroupBox5, "Label22", "Spear", 8, 96, &big);
    Label23 = Label(GroupBox5, "Label23", "Throw", 8, 120, &big);
    Label24 = Label(GroupBox5, "Label24", "Unarmed", 8, 144, &big);
    ComboBox_Blade = RankCombo(GroupBox5, "ComboBox_Blade", 96, 24);
    ComboBox_Cudgel = RankCombo(GroupBox5, "ComboBox_Cudgel", 96, 48);
    ComboBox_Bow = RankCombo(GroupBox5, "ComboBox_Bow", 96, 72);
    ComboBox_Spear = RankCombo(GroupBox5, "ComboBox_Spear", 96, 96);
    ComboBox_Throw = RankCombo(GroupBox5, "ComboBox_Throw", 96, 120);
    ComboBox_Unarmed = RankCombo(GroupBox5, "ComboBox_Unarmed", 96, 144);
    Edit_Blade = Edit(GroupBox5, "Edit_Blade", 168, 24, 49, &big);
    Edit_Cudgel = Edit(GroupBox5, "Edit_Cudgel", 168, 48, 49, &big);
    Edit_Bow = Edit(GroupBox5, "Edit_Bow", 168, 72, 49, &big);
    Edit_Spear = Edit(GroupBox5, "Edit_Spear", 168, 96, 49, &big);
    Edit_Throw = Edit(GroupBox5, "Edit_Throw", 168, 120, 49, &big);
    Edit_Unarmed = Edit(GroupBox5, "Edit_Unarmed", 168, 144, 49, &big);

    Label12 = Label(GroupBox6, "Label12", "Elemental", 8, 24, &big);
    Label13 = Label(GroupBox6, "Label13", "Dark", 8, 48, &big);
    Label14 = Label(GroupBox6, "Label14", "Light", 8, 72, &big);
    Label15 = Label(GroupBox6, "Label15", "Spirit", 8, 96, &big);
    // This group makes its edits before its combo boxes, and SetKeyboardOrder visits them in that
    // order too; the other skill groups have the combo boxes first.
    Edit_Elemental = Edit(GroupBox6, "Edit_Elemental", 168, 24, 49, &big);
    Edit_Dark = Edit(GroupBox6, "Edit_Dark", 168, 48, 49, &big);
    Edit_Light = Edit(GroupBox6, "Edit_Light", 168, 72, 49, &big);
    Edit_Spirit = Edit(GroupBox6, "Edit_Spirit", 168, 96, 49, &big);
    ComboBox_Elemental = RankCombo(GroupBox6, "ComboBox_Elemental", 96, 24);
    ComboBox_Dark = RankCombo(GroupBox6, "ComboBox_Dark", 96, 48);
    ComboBox_Light = RankCombo(GroupBox6, "ComboBox_Light", 96, 72);
    ComboBox_Spirit = RankCombo(GroupBox6, "ComboBox_Spirit", 96, 96);

    Label25 = Label(GroupBox7, "Label25", "Armsmaster", 8, 24, &big);
    Label26 = Label(GroupBox7, "Label26", "Disarm Trap", 8, 48, &big);
    Label27 = Label(GroupBox7, "Label27", "Merchant", 8, 72, &big);
    Label28 = Label(GroupBox7, "Label28", "Perception", 8, 96, &big);
    Label29 = Label(GroupBox7, "Label29", "Repair Item", 8, 120, &big);
    Label30 = Label(GroupBox7, "Label30", "ID Item", 8, 144, &big);
    Label31 = Label(GroupBox7, "Label31", "ID Monster", 8, 168, &big);
    Label32 = Label(GroupBox7, "Label32", "Body Building", 8, 192, &big);
    Label33 = Label(GroupBox7, "Label33", "Learning", 8, 216, &big);
    Label34 = Label(GroupBox7, "Label34", "Meditation", 8, 240, &big);
    // The longer captions of this group push the columns 16 pixels to the right, from 96 and 168
    // to 112 and 184.
    ComboBox_Armsmaster = RankCombo(GroupBox7, "ComboBox_Armsmaster", 112, 24);
    ComboBox_Disarm = RankCombo(GroupBox7, "ComboBox_Disarm", 112, 48);
    ComboBox_Merchant = RankCombo(GroupBox7, "ComboBox_Merchant", 112, 72);
    ComboBox_Perception = RankCombo(GroupBox7, "ComboBox_Perception", 112, 96);
    ComboBox_Repair = RankCombo(GroupBox7, "ComboBox_Repair", 112, 120);
    ComboBox_IDItem = RankCombo(GroupBox7, "ComboBox_IDItem", 112, 144);
    ComboBox_IDMonster = RankCombo(GroupBox7, "ComboBox_IDMonster", 112, 168);
    ComboBox_BodyBuild = RankCombo(GroupBox7, "ComboBox_BodyBuild", 112, 192);
    ComboBox_Learning = RankCombo(GroupBox7, "ComboBox_Learning", 112, 216);
    ComboBox_Meditation = RankCombo(GroupBox7, "ComboBox_Meditation", 112, 240);
    Edit_Armsmaster = Edit(GroupBox7, "Edit_Armsmaster", 184, 24, 49, &big);
    Edit_Disarm = Edit(GroupBox7, "Edit_Disarm", 184, 48, 49, &big);
    Edit_Merchant = Edit(GroupBox7, "Edit_Merchant", 184, 72, 49, &big);
    Edit_Perception = Edit(GroupBox7, "Edit_Perception", 184, 96, 49, &big);
    Edit_Repair = Edit(GroupBox7, "Edit_Repair", 184, 120, 49, &big);
    Edit_IDItem = Edit(GroupBox7, "Edit_IDItem", 184, 144, 49, &big);
    Edit_IDMonster = Edit(GroupBox7, "Edit_IDMonster", 184, 168, 49, &big);
    // The name is spelled "Bodybuild" here but "BodyBuild" in the combo box. Both follow their
    // members, and a lookup by object name is case-sensitive.
    Edit_Bodybuild = Edit(GroupBox7, "Edit_Bodybuild", 184, 192, 49, &big);
    Edit_Learning = Edit(GroupBox7, "Edit_Learning", 184, 216, 49, &big);
    Edit_Meditation = Edit(GroupBox7, "Edit_Meditation", 184, 240, 49, &big);

    GroupBox8 = Group(TabControl1, "GroupBox8", "Stats", 8, 368, 201, 193);
    Label35 = Label(GroupBox8, "Label35", "Might", 8, 40, &big);
    Label36 = Label(GroupBox8, "Label36", "Magic", 8, 64, &big);
    Label37 = Label(GroupBox8, "Label37", "Endurance", 8, 88, &big);
    Label38 = Label(GroupBox8, "Label38", "Accuracy", 8, 112, &big);
    Label39 = Label(GroupBox8, "Label39", "Speed", 8, 136, &big);
    Label40 = Label(GroupBox8, "Label40", "Luck", 8, 160, &big);
    // Heading of the check box column, in the small window font unlike the row labels. Each check
    // box shares its y with the edit of its row.
    Label41 = Label(GroupBox8, "Label41", "Potion", 160, 16, window);
    CheckBox_Might = Check(GroupBox8, "CheckBox_Might", 176, 40);
    CheckBox_Magic = Check(GroupBox8, "CheckBox_Magic", 176, 64);
    CheckBox_Endurance = Check(GroupBox8, "CheckBox_Endurance", 176, 88);
    CheckBox_Accuracy = Check(GroupBox8, "CheckBox_Accuracy", 176, 112);
    CheckBox_Speed = Check(GroupBox8, "CheckBox_Speed", 176, 136);
    CheckBox_Luck = Check(GroupBox8, "CheckBox_Luck", 176, 160);
    Edit_Might = Edit(GroupBox8, "Edit_Might", 104, 40, 57, window);
    Edit_Magic = Edit(GroupBox8, "Edit_Magic", 104, 64, 57, window);
    Edit_Endurance = Edit(GroupBox8, "Edit_Endurance", 104, 88, 57, window);
    Edit_Accuracy = Edit(GroupBox8, "Edit_Accuracy", 104, 112, 57, window);
    Edit_Speed = Edit(GroupBox8, "Edit_Speed", 104, 136, 57, window);
    Edit_Luck = Edit(GroupBox8, "Edit_Luck", 104, 160, 57, window);

    // Lives on the client area, never shown: only its item list is used,
    // to name ranks when the controls are filled.
    ComboBox_SkillTraining = Combo(client, "ComboBox_SkillTraining", 312, 8, 145, RankItems(),
                                   QStringLiteral("ComboBox_SkillTraining"));
    ComboBox_SkillTraining->setFocusPolicy(Qt::NoFocus);
    // Needed explicitly, because a child that was never hidden is shown together with its window.
    ComboBox_SkillTraining->hide();

    Changes1 = MainMenu1->addMenu(QStringLiteral("Changes"));
    Changes1->setObjectName(QStringLiteral("Changes1"));
    Update1 = Item(Changes1, "Update1", "Update :)");
    Restore1 = Item(Changes1, "Restore1", "Restore");
}

// Every control listed must already exist. ComboBox_SkillTraining is left out because it is never
// shown. As an example of the designed order, Resistances are visited as Elemental, Spirit, Light,
// Dark, Physical, though Dark stands second on screen and Spirit fourth.
void TForm1::SetKeyboardOrder()
{
    // Group by group: General Info, Resistances, then the skill groups in
    // the order Defence, Offence, Magic, General, and Stats last. Within a
    // group the order is the designed one, not the order on screen.
    QWidget *const order[] = {
        TabControl1,
        Edit_Name, Edit_Level, Edit_XP, Edit_HP, Edit_Skillpoints, ComboBox_Class,
        Edit_Resistance_Elemental, Edit_Resistance_Spirit, Edit_Resistance_Light,
        Edit_Resistance_Dark, Edit_Resistance_Physical,
        ComboBox_Armor, ComboBox_Dodge, ComboBox_Shield, Edit_Armor, Edit_Dodge, Edit_Shield,
        ComboBox_Blade, ComboBox_Cudgel, ComboBox_Bow, ComboBox_Spear, ComboBox_Throw,
        ComboBox_Unarmed, Edit_Blade, Edit_Cudgel, Edit_Bow, Edit_Spear, Edit_Throw,
        Edit_Unarmed,
        Edit_Elemental, Edit_Dark, Edit_Light, Edit_Spirit, ComboBox_Elemental, ComboBox_Dark,
        ComboBox_Light, ComboBox_Spirit,
        ComboBox_Armsmaster, ComboBox_Disarm, ComboBox_Merchant, ComboBox_Perception,
        ComboBox_Repair, ComboBox_IDItem, ComboBox_IDMonster, ComboBox_BodyBuild,
        ComboBox_Learning, ComboBox_Meditation, Edit_Armsmaster, Edit_Disarm, Edit_Merchant,
        Edit_Perception, Edit_Repair, Edit_IDItem, Edit_IDMonster, Edit_Bodybuild,
        Edit_Learning, Edit_Meditation,
        CheckBox_Might, CheckBox_Magic, CheckBox_Endurance, CheckBox_Accuracy, CheckBox_Speed,
        CheckBox_Luck, Edit_Might, Edit_Magic, Edit_Endurance, Edit_Accuracy, Edit_Speed,
        Edit_Luck,
    };
    // Each call places one control directly after its predecessor, so the pairs must run from
    // front to back: first with second, then second with third. The last entry has no successor,
    // hence the bound i + 1.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Passing this as the context object ends the connections together with the window, so no lambda
// runs on a destroyed form. Every handler is called through Guarded: file commands can throw, and
// Qt does not support exceptions that leave a slot.
void TForm1::ConnectHandlers()
{
    connect(Open1, &QAction::triggered, this, [this] { Guarded([this] { Open1Click(Open1); }); });
    connect(Save1, &QAction::triggered, this, [this] { Guarded([this] { Save1Click(Save1); }); });
    connect(Quit1, &QAction::triggered, this, [this] { Guarded([this] { Quit1Click(Quit1); }); });
    // The signal also comes when code changes the tab, as the accessible press action does through
    // setCurrentIndex, so the controls follow in that case too.
    connect(TabControl1, &QTabBar::currentChanged, this,
            [this] { Guarded([this] { TabControl1Change(TabControl1); }); });
    connect(Update1, &QAction::triggered, this,
            [this] { Guarded([this] { Update1Click(Update1); }); });
    connect(Restore1, &QAction::triggered, this,
            [this] { Guarded([this] { Restore1Click(Restore1); }); });
}

// As it is noexcept, an exception escaping from the box itself would end the program.
void TForm1::ShowFailure(const std::exception &failure) noexcept
{
    ShowFailureBox(this, failure);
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
        // The stream is constructed before the slot is assigned. If opening throws, the slot keeps
        // its earlier value and the destructor does not run, since the scope never came into
        // being. encodeName turns the name into the bytes the platform uses for file names.
        slot_ = std::make_unique<TFileStream>(QFile::encodeName(fileName).toStdString(), mode);
    }
    ~TSaveStreamScope() { slot_.reset(); }
    // A copy would empty the same slot when it ended and take the stream away from a command still
    // using it.
    TSaveStreamScope(const TSaveStreamScope &) = delete;
    TSaveStreamScope &operator=(const TSaveStreamScope &) = delete;

private:
    // A reference, so the slot must outlive the scope; SaveStream does, being a member of the form
    // whose method is running.
    std::unique_ptr<TStream> &slot_;
};

} // namespace

void TForm1::Open1Click(QObject * /*Sender*/)
{
    // Description and pattern are separated by '|'. The dialog widens "*.HDR" to "*.[hH][dD][rR]",
    // so files in any letter case are listed.
    OpenDialog1->Filter = QStringLiteral("MM9 savegames (*.hdr)|*.HDR");
    // Assigns the whole set, so every other option is off; without ofEnableSizing the dialog gets
    // no size grip.
    OpenDialog1->Options = TOpenDialog::ofFileMustExist;
    // A cancelled dialog reads nothing, not even the file chosen before:
    // re-reading it would silently drop edits stored but not yet saved.
    if (!OpenDialog1->Execute() || OpenDialog1->FileName.isEmpty())
        return;
    // Must stay a named local: it keeps SaveStream open until ProcessSaveGame has returned, and a
    // temporary would close the file at the end of this line.
    TSaveStreamScope stream(SaveStream, OpenDialog1->FileName, TFileMode::OpenRead);
    ProcessSaveGame();
}

// Needs SaveStream open. The dialog's FileName already names the new file while PartyFileName
// still names the old one. If A.hdr was read and reading B.hdr then throws, PartyFileName remains
// A.hdr and TabUpdate is not reached.
void TForm1::ProcessSaveGame()
{
    savegame::ReadParty(*SaveStream, Characters);
    // From here on the records are this file's, and Save writes into it;
    // a failed Open leaves them, and Save, with the file they came from.
    PartyFileName = OpenDialog1->FileName;
    // Comes after the read, so that it works on the new records.
    TabUpdate();
}

void TForm1::TabControl1Change(QObject * /*Sender*/) { TabUpdate(); }

void TForm1::Save1Click(QObject * /*Sender*/)
{
    if (PartyFileName.isEmpty())
        return; // no party was read yet: there is nothing of a file's to save
    // Uses PartyFileName and not the dialog's FileName, which may name a file whose reading
    // failed.
    TSaveStreamScope stream(SaveStream, PartyFileName, TFileMode::OpenReadWrite);
    WriteSaveGame();
    // Closed while the command can still pass on an error; the scope's destructor is implicitly
    // noexcept and could not let one out.
    SaveStream->Close();
}

// Needs SaveStream open. Writes Characters as they stand, without calling ValueUpdate first.
void TForm1::WriteSaveGame() { savegame::SaveParty(*SaveStream, Characters); }

// Runs the same TabUpdate as a tab change and does not read the file again.
void TForm1::Restore1Click(QObject * /*Sender*/) { TabUpdate(); }

// Does not write the file; that takes a separate Save.
void TForm1::Update1Click(QObject * /*Sender*/) { ValueUpdate(); }

// Asks the application to leave its event loop, without saving first.
void TForm1::Quit1Click(QObject * /*Sender*/) { QCoreApplication::quit(); }
