// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouttable.h"

#include "format/party.h"
#include "main.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

namespace {

using enum TKind;

// The member and the object name of a row, written once.
#define MEMBER(name) &TForm1::name, #name

// clang-format off
constexpr TComponent Layout[] = {
    // member, name                       kind            parent        caption                   left  top  width        height       font
    {MEMBER(MainMenu1),                   MainMenu,       "Form1",      "",                          0,   0,           0,           0, 0},
    {MEMBER(File1),                       Menu,           "MainMenu1",  "File",                      0,   0,           0,           0, 0},
    {MEMBER(Open1),                       MenuItem,       "File1",      "Open",                      0,   0,           0,           0, 0},
    {MEMBER(Save1),                       MenuItem,       "File1",      "Save",                      0,   0,           0,           0, 0},
    {MEMBER(Quit1),                       MenuItem,       "File1",      "Quit",                      0,   0,           0,           0, 0},
    {MEMBER(Changes1),                    Menu,           "MainMenu1",  "Changes",                   0,   0,           0,           0, 0},
    {MEMBER(Update1),                     MenuItem,       "Changes1",   "Update :)",                 0,   0,           0,           0, 0},
    {MEMBER(Restore1),                    MenuItem,       "Changes1",   "Restore",                   0,   0,           0,           0, 0},
    {MEMBER(OpenDialog1),                 OpenDialog,     "Form1",      "",                          0,   0,           0,           0, 0},

    {MEMBER(TabControl1),                 TabStrip,       "Form1",      "Character1|Character2|Character3|Character4",
                                                                                                     0,   0,         721,         569, WindowFont},
    // Only its item list is used, to name ranks when the controls are filled.
    {MEMBER(ComboBox_SkillTraining),      HiddenRankList, "Form1",      "ComboBox_SkillTraining",  312,   8,         145,          21, WindowFont},

    {MEMBER(GroupBox1),                   GroupBox,       "TabControl1", "General Info",             8,  32,         209,         161, WindowFont},
    {MEMBER(Label1),                      Label,          "GroupBox1",  "Name",                      8,  16, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label2),                      Label,          "GroupBox1",  "Level",                     8,  40, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label3),                      Label,          "GroupBox1",  "XP",                        8,  64, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label4),                      Label,          "GroupBox1",  "HP",                        8,  88, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label5),                      Label,          "GroupBox1",  "Class",                     8, 112, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label6),                      Label,          "GroupBox1",  "Skillpoints",               8, 136, FitsCaption, FitsCaption, LargeFont},
    // The class box stands above the skill points but is visited after them.
    {MEMBER(Edit_Name),                   Edit,           "GroupBox1",  "",                         96,  16,         105,          21, WindowFont},
    {MEMBER(Edit_Level),                  Edit,           "GroupBox1",  "",                         96,  40,          57,          21, WindowFont},
    {MEMBER(Edit_XP),                     Edit,           "GroupBox1",  "",                         96,  64,          73,          21, WindowFont},
    {MEMBER(Edit_HP),                     Edit,           "GroupBox1",  "",                         96,  88,          57,          21, WindowFont},
    {MEMBER(Edit_Skillpoints),            Edit,           "GroupBox1",  "",                         96, 136,          57,          21, WindowFont},
    {MEMBER(ComboBox_Class),              ClassList,      "GroupBox1",  "Class",                    96, 112,         105,          21, WindowFont},

    {MEMBER(GroupBox2),                   GroupBox,       "TabControl1", "Resistances",              8, 200,         161,         161, WindowFont},
    {MEMBER(Label7),                      Label,          "GroupBox2",  "Elemental",                 8,  24, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label8),                      Label,          "GroupBox2",  "Dark",                      8,  48, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label9),                      Label,          "GroupBox2",  "Light",                     8,  72, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label10),                     Label,          "GroupBox2",  "Spirit",                    8,  96, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label11),                     Label,          "GroupBox2",  "Physical",                  8, 120, FitsCaption, FitsCaption, LargeFont},
    // Visited Elemental, Spirit, Light, Dark, Physical: not top to bottom.
    {MEMBER(Edit_Resistance_Elemental),   Edit,           "GroupBox2",  "",                         96,  24,          57,          21, WindowFont},
    {MEMBER(Edit_Resistance_Spirit),      Edit,           "GroupBox2",  "",                         96,  96,          57,          21, WindowFont},
    {MEMBER(Edit_Resistance_Light),       Edit,           "GroupBox2",  "",                         96,  72,          57,          21, WindowFont},
    {MEMBER(Edit_Resistance_Dark),        Edit,           "GroupBox2",  "",                         96,  48,          57,          21, WindowFont},
    {MEMBER(Edit_Resistance_Physical),    Edit,           "GroupBox2",  "",                         96, 120,          57,          21, WindowFont},

    // The skill groups are visited Defence, Offence, Magic, General; on the
    // screen Magic stands between Defence and Offence.
    {MEMBER(GroupBox3),                   GroupBox,       "TabControl1", "Skills",                 224,  32,         489,         449, WindowFont},
    {MEMBER(GroupBox4),                   GroupBox,       "GroupBox3",  "Defence",                   8,  16,         225,         105, WindowFont},
    {MEMBER(GroupBox5),                   GroupBox,       "GroupBox3",  "Offence",                   8, 264,         225,         177, WindowFont},
    {MEMBER(GroupBox6),                   GroupBox,       "GroupBox3",  "Magic",                     8, 128,         225,         129, WindowFont},
    {MEMBER(GroupBox7),                   GroupBox,       "GroupBox3",  "General",                 240,  16,         241,         273, WindowFont},

    {MEMBER(Label16),                     Label,          "GroupBox4",  "Armor",                     8,  24, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label17),                     Label,          "GroupBox4",  "Dodge",                     8,  48, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label18),                     Label,          "GroupBox4",  "Shield",                    8,  72, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(ComboBox_Armor),              RankList,       "GroupBox4",  "Normal",                   96,  24,          65,          21, WindowFont},
    {MEMBER(ComboBox_Dodge),              RankList,       "GroupBox4",  "Normal",                   96,  48,          65,          21, WindowFont},
    {MEMBER(ComboBox_Shield),             RankList,       "GroupBox4",  "Normal",                   96,  72,          65,          21, WindowFont},
    {MEMBER(Edit_Armor),                  Edit,           "GroupBox4",  "",                        168,  24,          49,          21, LargeFont},
    {MEMBER(Edit_Dodge),                  Edit,           "GroupBox4",  "",                        168,  48,          49,          21, LargeFont},
    {MEMBER(Edit_Shield),                 Edit,           "GroupBox4",  "",                        168,  72,          49,          21, LargeFont},

    {MEMBER(Label19),                     Label,          "GroupBox5",  "Blade",                     8,  24, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label20),                     Label,          "GroupBox5",  "Cudgel",                    8,  48, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label21),                     Label,          "GroupBox5",  "Bow",                       8,  72, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label22),                     Label,          "GroupBox5",  "Spear",                     8,  96, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label23),                     Label,          "GroupBox5",  "Throw",                     8, 120, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label24),                     Label,          "GroupBox5",  "Unarmed",                   8, 144, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(ComboBox_Blade),              RankList,       "GroupBox5",  "Normal",                   96,  24,          65,          21, WindowFont},
    {MEMBER(ComboBox_Cudgel),             RankList,       "GroupBox5",  "Normal",                   96,  48,          65,          21, WindowFont},
    {MEMBER(ComboBox_Bow),                RankList,       "GroupBox5",  "Normal",                   96,  72,          65,          21, WindowFont},
    {MEMBER(ComboBox_Spear),              RankList,       "GroupBox5",  "Normal",                   96,  96,          65,          21, WindowFont},
    {MEMBER(ComboBox_Throw),              RankList,       "GroupBox5",  "Normal",                   96, 120,          65,          21, WindowFont},
    {MEMBER(ComboBox_Unarmed),            RankList,       "GroupBox5",  "Normal",                   96, 144,          65,          21, WindowFont},
    {MEMBER(Edit_Blade),                  Edit,           "GroupBox5",  "",                        168,  24,          49,          21, LargeFont},
    {MEMBER(Edit_Cudgel),                 Edit,           "GroupBox5",  "",                        168,  48,          49,          21, LargeFont},
    {MEMBER(Edit_Bow),                    Edit,           "GroupBox5",  "",                        168,  72,          49,          21, LargeFont},
    {MEMBER(Edit_Spear),                  Edit,           "GroupBox5",  "",                        168,  96,          49,          21, LargeFont},
    {MEMBER(Edit_Throw),                  Edit,           "GroupBox5",  "",                        168, 120,          49,          21, LargeFont},
    {MEMBER(Edit_Unarmed),                Edit,           "GroupBox5",  "",                        168, 144,          49,          21, LargeFont},

    // Here the level boxes come before the rank boxes.
    {MEMBER(Label12),                     Label,          "GroupBox6",  "Elemental",                 8,  24, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label13),                     Label,          "GroupBox6",  "Dark",                      8,  48, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label14),                     Label,          "GroupBox6",  "Light",                     8,  72, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label15),                     Label,          "GroupBox6",  "Spirit",                    8,  96, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Edit_Elemental),              Edit,           "GroupBox6",  "",                        168,  24,          49,          21, LargeFont},
    {MEMBER(Edit_Dark),                   Edit,           "GroupBox6",  "",                        168,  48,          49,          21, LargeFont},
    {MEMBER(Edit_Light),                  Edit,           "GroupBox6",  "",                        168,  72,          49,          21, LargeFont},
    {MEMBER(Edit_Spirit),                 Edit,           "GroupBox6",  "",                        168,  96,          49,          21, LargeFont},
    {MEMBER(ComboBox_Elemental),          RankList,       "GroupBox6",  "Normal",                   96,  24,          65,          21, WindowFont},
    {MEMBER(ComboBox_Dark),               RankList,       "GroupBox6",  "Normal",                   96,  48,          65,          21, WindowFont},
    {MEMBER(ComboBox_Light),              RankList,       "GroupBox6",  "Normal",                   96,  72,          65,          21, WindowFont},
    {MEMBER(ComboBox_Spirit),             RankList,       "GroupBox6",  "Normal",                   96,  96,          65,          21, WindowFont},

    // Longer captions: rank and level boxes 16 pixels further right.
    {MEMBER(Label25),                     Label,          "GroupBox7",  "Armsmaster",                8,  24, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label26),                     Label,          "GroupBox7",  "Disarm Trap",               8,  48, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label27),                     Label,          "GroupBox7",  "Merchant",                  8,  72, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label28),                     Label,          "GroupBox7",  "Perception",                8,  96, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label29),                     Label,          "GroupBox7",  "Repair Item",               8, 120, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label30),                     Label,          "GroupBox7",  "ID Item",                   8, 144, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label31),                     Label,          "GroupBox7",  "ID Monster",                8, 168, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label32),                     Label,          "GroupBox7",  "Body Building",             8, 192, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label33),                     Label,          "GroupBox7",  "Learning",                  8, 216, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label34),                     Label,          "GroupBox7",  "Meditation",                8, 240, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(ComboBox_Armsmaster),         RankList,       "GroupBox7",  "Normal",                  112,  24,          65,          21, WindowFont},
    {MEMBER(ComboBox_Disarm),             RankList,       "GroupBox7",  "Normal",                  112,  48,          65,          21, WindowFont},
    {MEMBER(ComboBox_Merchant),           RankList,       "GroupBox7",  "Normal",                  112,  72,          65,          21, WindowFont},
    {MEMBER(ComboBox_Perception),         RankList,       "GroupBox7",  "Normal",                  112,  96,          65,          21, WindowFont},
    {MEMBER(ComboBox_Repair),             RankList,       "GroupBox7",  "Normal",                  112, 120,          65,          21, WindowFont},
    {MEMBER(ComboBox_IDItem),             RankList,       "GroupBox7",  "Normal",                  112, 144,          65,          21, WindowFont},
    {MEMBER(ComboBox_IDMonster),          RankList,       "GroupBox7",  "Normal",                  112, 168,          65,          21, WindowFont},
    {MEMBER(ComboBox_BodyBuild),          RankList,       "GroupBox7",  "Normal",                  112, 192,          65,          21, WindowFont},
    {MEMBER(ComboBox_Learning),           RankList,       "GroupBox7",  "Normal",                  112, 216,          65,          21, WindowFont},
    {MEMBER(ComboBox_Meditation),         RankList,       "GroupBox7",  "Normal",                  112, 240,          65,          21, WindowFont},
    {MEMBER(Edit_Armsmaster),             Edit,           "GroupBox7",  "",                        184,  24,          49,          21, LargeFont},
    {MEMBER(Edit_Disarm),                 Edit,           "GroupBox7",  "",                        184,  48,          49,          21, LargeFont},
    {MEMBER(Edit_Merchant),               Edit,           "GroupBox7",  "",                        184,  72,          49,          21, LargeFont},
    {MEMBER(Edit_Perception),             Edit,           "GroupBox7",  "",                        184,  96,          49,          21, LargeFont},
    {MEMBER(Edit_Repair),                 Edit,           "GroupBox7",  "",                        184, 120,          49,          21, LargeFont},
    {MEMBER(Edit_IDItem),                 Edit,           "GroupBox7",  "",                        184, 144,          49,          21, LargeFont},
    {MEMBER(Edit_IDMonster),              Edit,           "GroupBox7",  "",                        184, 168,          49,          21, LargeFont},
    {MEMBER(Edit_Bodybuild),              Edit,           "GroupBox7",  "",                        184, 192,          49,          21, LargeFont},
    {MEMBER(Edit_Learning),               Edit,           "GroupBox7",  "",                        184, 216,          49,          21, LargeFont},
    {MEMBER(Edit_Meditation),             Edit,           "GroupBox7",  "",                        184, 240,          49,          21, LargeFont},

    // A row reads label, value box, potion box; the potion boxes are visited first.
    {MEMBER(GroupBox8),                   GroupBox,       "TabControl1", "Stats",                    8, 368,         201,         193, WindowFont},
    {MEMBER(Label35),                     Label,          "GroupBox8",  "Might",                     8,  40, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label36),                     Label,          "GroupBox8",  "Magic",                     8,  64, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label37),                     Label,          "GroupBox8",  "Endurance",                 8,  88, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label38),                     Label,          "GroupBox8",  "Accuracy",                  8, 112, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label39),                     Label,          "GroupBox8",  "Speed",                     8, 136, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label40),                     Label,          "GroupBox8",  "Luck",                      8, 160, FitsCaption, FitsCaption, LargeFont},
    {MEMBER(Label41),                     Label,          "GroupBox8",  "Potion",                  160,  16, FitsCaption, FitsCaption, WindowFont},
    {MEMBER(CheckBox_Might),              CheckBox,       "GroupBox8",  "",                        176,  40,          17,          17, WindowFont},
    {MEMBER(CheckBox_Magic),              CheckBox,       "GroupBox8",  "",                        176,  64,          17,          17, WindowFont},
    {MEMBER(CheckBox_Endurance),          CheckBox,       "GroupBox8",  "",                        176,  88,          17,          17, WindowFont},
    {MEMBER(CheckBox_Accuracy),           CheckBox,       "GroupBox8",  "",                        176, 112,          17,          17, WindowFont},
    {MEMBER(CheckBox_Speed),              CheckBox,       "GroupBox8",  "",                        176, 136,          17,          17, WindowFont},
    {MEMBER(CheckBox_Luck),               CheckBox,       "GroupBox8",  "",                        176, 160,          17,          17, WindowFont},
    {MEMBER(Edit_Might),                  Edit,           "GroupBox8",  "",                        104,  40,          57,          21, WindowFont},
    {MEMBER(Edit_Magic),                  Edit,           "GroupBox8",  "",                        104,  64,          57,          21, WindowFont},
    {MEMBER(Edit_Endurance),              Edit,           "GroupBox8",  "",                        104,  88,          57,          21, WindowFont},
    {MEMBER(Edit_Accuracy),               Edit,           "GroupBox8",  "",                        104, 112,          57,          21, WindowFont},
    {MEMBER(Edit_Speed),                  Edit,           "GroupBox8",  "",                        104, 136,          57,          21, WindowFont},
    {MEMBER(Edit_Luck),                   Edit,           "GroupBox8",  "",                        104, 160,          57,          21, WindowFont},
};
// clang-format on

#undef MEMBER

// Checks on the table, made by the compiler so that a wrong row never builds.

template <class T> constexpr bool Holds(const TComponent &row)
{
    // The variant got its alternative from the member pointer that MEMBER wrote, so this asks for
    // the declared type of the window's member. It is settled while compiling, before any TForm1
    // exists.
    return std::holds_alternative<TMemberOf<T>>(row.member);
}

// The member's type must be the one the kind makes.
constexpr bool MemberFitsKind(const TComponent &row)
{
    // Each kind is tied to one class, so code that goes by the kind may fetch the member as that
    // class. There is no default: a kind without a case ends at the return false below, and the
    // assertion over the table then stops the build at the first row that uses it.
    switch (row.kind) {
    case MainMenu: return Holds<QMenuBar>(row);
    case Menu: return Holds<QMenu>(row);
    case MenuItem: return Holds<QAction>(row);
    case OpenDialog: return Holds<TOpenDialog>(row);
    case TabStrip: return Holds<TTabControl>(row);
    case GroupBox: return Holds<QGroupBox>(row);
    case Label: return Holds<QLabel>(row);
    case Edit: return Holds<QLineEdit>(row);
    // Three kinds share one class, so this check cannot tell them apart: a ClassList row written
    // as RankList would pass here. For inputs that mix-up is caught in InputFitsLayout, which
    // compares the row's kind with the one the field asks for.
    case RankList:
    case ClassList:
    case HiddenRankList: return Holds<QComboBox>(row);
    case CheckBox: return Holds<QCheckBox>(row);
    }
    return false;
}

// Only these four kinds may be named as a parent. An action, a label or an input in the parent
// column makes ParentComesFirst fail, even if its row stands earlier in the table.
constexpr bool HoldsChildren(TKind kind)
{
    return kind == MainMenu || kind == Menu || kind == TabStrip || kind == GroupBox;
}

// A parent is the window or a container built before the row.
constexpr bool ParentComesFirst(std::size_t index)
{
    // Held as a string_view so that == compares characters. Two plain char pointers would be
    // compared as addresses, which need not be equal for equal literals.
    const std::string_view parent = Layout[index].parent;
    // The window itself has no row in the table, so its name needs a case of its own; the search
    // below would find nothing and refuse the row.
    if (parent == "Form1")
        return true;
    // Stopping at index keeps out the row itself and everything after it, so a walk from top to
    // bottom meets a container before its contents, and no two rows can contain each other.
    // GroupBox4 names GroupBox3, which is found earlier and is a GroupBox: true. Were the row of
    // GroupBox4 moved above it, the loop would end without a match: false.
    for (std::size_t i = 0; i < index; ++i)
        if (Layout[i].name == parent)
            return HoldsChildren(Layout[i].kind);
    return false;
}

// Looks only at earlier rows, which is enough because EveryRow asks it for each index: if rows 3
// and 7 had the same name, 3 would pass and 7 would fail. RowNamed and ComponentNamed return the
// first match, so under a repeated name the later row could not be found through them.
constexpr bool NameIsUnique(std::size_t index)
{
    for (std::size_t i = 0; i < index; ++i)
        if (std::string_view(Layout[i].name) == Layout[index].name)
            return false;
    return true;
}

// HiddenRankList is left out although it is a combo box: it has no label beside it and no row in
// Inputs, so counting it as an input would make the label assertion fail.
constexpr bool IsInput(TKind kind)
{
    return kind == Edit || kind == RankList || kind == ClassList || kind == CheckBox;
}

// The label on an input's row: in the same parent, to its left (the
// nearest one), its top within half the input's height of the input's top.
constexpr const char *LabelOnRowOf(const TComponent &input)
{
    // Only an input is matched with a label. Menu rows have zero for their position and size, so
    // the test below would have nothing to go by.
    if (!IsInput(input.kind))
        return nullptr;
    const TComponent *label = nullptr;
    // The whole table is searched, so a label may stand before or after its input. The parent has
    // to match because positions repeat from group to group: without that test Edit_Armor, at left
    // 168 and top 24, would take "Potion" from the Stats group, at left 160 and top 16, instead of
    // "Armor" at left 8.
    for (const TComponent &row : Layout) {
        // A distance without sign, as a label may sit a little higher or a little lower than its
        // box.
        const int offset = row.top > input.top ? row.top - input.top : input.top - row.top;
        // Doubling the offset avoids a division that would round: for a box 21 high an offset of
        // 10 passes (20 < 21) and 11 does not (22). Rows in a group are 24 apart, so only the
        // input's own row qualifies. CheckBox_Might, 17 high at left 176 and top 40, passes over
        // "Potion" at left 160, whose top of 16 is too far off (48 against 17), and takes "Might"
        // at left 8.
        if (row.kind == Label && std::string_view(row.parent) == input.parent &&
            row.left < input.left && 2 * offset < input.height &&
            (!label || row.left > label->left))
            label = &row;
    }
    // The pointer leads to a string literal of the table, so it stays valid as long as the program
    // runs. Of two labels with the same left edge the one earlier in the table is kept, because a
    // later one must be strictly further right to replace it.
    return label ? label->caption : nullptr;
}

// Each check over the whole table is its own constant evaluation: clang
// limits the steps of one, and all four together pass that limit.
template <class Check> constexpr bool EveryRow(Check check)
{
    // Hands over the index instead of the row, since two of the checks have to look at the rows
    // before it. The first failing row ends the walk. Because Check is a template parameter, plain
    // functions and lambdas both fit.
    for (std::size_t i = 0; i < std::size(Layout); ++i)
        if (!check(i))
            return false;
    return true;
}

// The lambda turns the index into the row that MemberFitsKind takes. A wrong type would otherwise
// show only at run time: Control in the form binding uses std::get, which throws
// std::bad_variant_access when the variant holds another alternative.
static_assert(EveryRow([](std::size_t i) { return MemberFitsKind(Layout[i]); }),
              "a row names a member of the wrong type for its kind");
static_assert(EveryRow(ParentComesFirst), "a row names an unknown or later parent");
// Unique names let the name serve as the key between Layout and Inputs: RowNamed, InputOf and
// ComponentNamed all search by it.
static_assert(EveryRow(NameIsUnique), "a row repeats a name");
// Rows that are no inputs pass by the first half. For an input, the pointer from LabelOnRowOf
// counts as true when a label was found, so AccessibleNameOf does not return nullptr for any input
// of this table. A box 21 high that is moved 11 pixels down without its label stops the build
// here.
static_assert(EveryRow([](std::size_t i) { return !IsInput(Layout[i].kind) || LabelOnRowOf(Layout[i]); }),
              "an input has no label on its row");

// The field elements of the input table, named as a person reads them.
consteval TFieldElement Scalar(std::string_view key) { return {FieldIndex(key)}; }
// consteval moves the search for the key into the build, so none is left at run time. The
// enumerator's number becomes the element's index within the field, and InputFitsLayout checks it
// against the field's count.
consteval TFieldElement Stat(TStat s) { return {FieldIndex("Stats"), static_cast<std::size_t>(s)}; }
// Takes the same TStat as Stat but names another field: the elements of Edit_Might and
// CheckBox_Might have equal indexes and differ in the field alone.
consteval TFieldElement Potion(TStat s) { return {FieldIndex("PotionFlags"), static_cast<std::size_t>(s)}; }
// Naming the element by its enumerator frees the order of the input rows from the order of the
// numbers: rows can be moved without changing which element each one reads and stores.
consteval TFieldElement Resistance(TResistance r)
{
    return {FieldIndex("Resistances"), static_cast<std::size_t>(r)};
}
// A skill's level and rank are two elements with the same index in two fields. Mixing up the two
// helpers does not build: Edit_Dodge with SkillRank would ask for a RankList row, while the layout
// has an Edit under that name.
consteval TFieldElement SkillLevel(TSkill s) { return {FieldIndex("SkillLevels"), static_cast<std::size_t>(s)}; }
consteval TFieldElement SkillRank(TSkill s) { return {FieldIndex("SkillRanks"), static_cast<std::size_t>(s)}; }

// Defined again for the second table, as the first definition ends with the layout. Both tables
// spell a control through the member's own name, so an input and its layout row carry the same
// text and the same member pointer, and a name that is no member of TForm1 fails to compile. Case
// counts: the level box is Edit_Bodybuild, the rank box ComboBox_BodyBuild.
#define MEMBER(name) &TForm1::name, #name

// clang-format off
constexpr TInput Inputs[] = {
    // member, name                       field element                        which box of     what its help says it holds,
    //                                                                          the label's row  where the field's name is not it
    {MEMBER(Edit_Name),                   Scalar("Name"),                       ""},
    {MEMBER(Edit_Level),                  Scalar("Level"),                      ""},
    {MEMBER(Edit_XP),                     Scalar("Experience"),                 "",       "XP (experience points)"},
    {MEMBER(Edit_HP),                     Scalar("HitPoints"),                  "",       "HP (hit points)"},
    {MEMBER(ComboBox_Class),              Scalar("ClassIndex"),                 ""},
    {MEMBER(Edit_Skillpoints),            Scalar("SkillPoints"),                "",       "Skillpoints"},
    // statistics, then their potion flags
    {MEMBER(Edit_Might),                  Stat(TStat::Might),                   ""},
    {MEMBER(Edit_Magic),                  Stat(TStat::Magic),                   ""},
    {MEMBER(Edit_Endurance),              Stat(TStat::Endurance),               ""},
    {MEMBER(Edit_Accuracy),               Stat(TStat::Accuracy),                ""},
    {MEMBER(Edit_Speed),                  Stat(TStat::Speed),                   ""},
    {MEMBER(Edit_Luck),                   Stat(TStat::Luck),                    ""},
    {MEMBER(CheckBox_Might),              Potion(TStat::Might),                 "potion"},
    {MEMBER(CheckBox_Magic),              Potion(TStat::Magic),                 "potion"},
    {MEMBER(CheckBox_Endurance),          Potion(TStat::Endurance),             "potion"},
    {MEMBER(CheckBox_Accuracy),           Potion(TStat::Accuracy),              "potion"},
    {MEMBER(CheckBox_Speed),              Potion(TStat::Speed),                 "potion"},
    {MEMBER(CheckBox_Luck),               Potion(TStat::Luck),                  "potion"},
    // resistances
    {MEMBER(Edit_Resistance_Elemental),   Resistance(TResistance::Elemental),   ""},
    {MEMBER(Edit_Resistance_Dark),        Resistance(TResistance::Dark),        ""},
    {MEMBER(Edit_Resistance_Light),       Resistance(TResistance::Light),       ""},
    {MEMBER(Edit_Resistance_Spirit),      Resistance(TResistance::Spirit),      ""},
    {MEMBER(Edit_Resistance_Physical),    Resistance(TResistance::Physical),    ""},
    // skills: Magic, Defence, Offence, General; levels before ranks
    {MEMBER(Edit_Elemental),              SkillLevel(TSkill::Elemental),        "level"},
    {MEMBER(Edit_Dark),                   SkillLevel(TSkill::Dark),             "level"},
    {MEMBER(Edit_Light),                  SkillLevel(TSkill::Light),            "level"},
    {MEMBER(Edit_Spirit),                 SkillLevel(TSkill::Spirit),           "level"},
    {MEMBER(ComboBox_Elemental),          SkillRank(TSkill::Elemental),         "rank",   "Elemental skill rank"},
    {MEMBER(ComboBox_Dark),               SkillRank(TSkill::Dark),              "rank",   "Dark skill rank"},
    {MEMBER(ComboBox_Light),              SkillRank(TSkill::Light),             "rank",   "Light skill rank"},
    {MEMBER(ComboBox_Spirit),             SkillRank(TSkill::Spirit),            "rank",   "Spirit skill rank"},
    {MEMBER(Edit_Armor),                  SkillLevel(TSkill::Armor),            "level"},
    {MEMBER(Edit_Dodge),                  SkillLevel(TSkill::Dodge),            "level"},
    {MEMBER(Edit_Shield),                 SkillLevel(TSkill::Shield),           "level"},
    {MEMBER(ComboBox_Armor),              SkillRank(TSkill::Armor),             "rank",   "Armor skill rank"},
    {MEMBER(ComboBox_Dodge),              SkillRank(TSkill::Dodge),             "rank",   "Dodge skill rank"},
    {MEMBER(ComboBox_Shield),             SkillRank(TSkill::Shield),            "rank",   "Shield skill rank"},
    {MEMBER(Edit_Blade),                  SkillLevel(TSkill::Blade),            "level"},
    {MEMBER(Edit_Cudgel),                 SkillLevel(TSkill::Cudgel),           "level"},
    {MEMBER(Edit_Bow),                    SkillLevel(TSkill::Bow),              "level"},
    {MEMBER(Edit_Spear),                  SkillLevel(TSkill::Spear),            "level"},
    {MEMBER(Edit_Throw),                  SkillLevel(TSkill::Throw),            "level"},
    {MEMBER(Edit_Unarmed),                SkillLevel(TSkill::Unarmed),          "level"},
    {MEMBER(ComboBox_Blade),              SkillRank(TSkill::Blade),             "rank",   "Blade skill rank"},
    {MEMBER(ComboBox_Cudgel),             SkillRank(TSkill::Cudgel),            "rank",   "Cudgel skill rank"},
    {MEMBER(ComboBox_Bow),                SkillRank(TSkill::Bow),               "rank",   "Bow skill rank"},
    {MEMBER(ComboBox_Spear),              SkillRank(TSkill::Spear),             "rank",   "Spear skill rank"},
    {MEMBER(ComboBox_Throw),              SkillRank(TSkill::Throw),             "rank",   "Throw skill rank"},
    {MEMBER(ComboBox_Unarmed),            SkillRank(TSkill::Unarmed),           "rank",   "Unarmed skill rank"},
    {MEMBER(Edit_Armsmaster),             SkillLevel(TSkill::Armsmaster),       "level"},
    {MEMBER(Edit_Disarm),                 SkillLevel(TSkill::DisarmTrap),       "level"},
    {MEMBER(Edit_Merchant),               SkillLevel(TSkill::Merchant),         "level"},
    {MEMBER(Edit_Perception),             SkillLevel(TSkill::Perception),       "level"},
    {MEMBER(Edit_Repair),                 SkillLevel(TSkill::RepairItem),       "level"},
    {MEMBER(Edit_IDItem),                 SkillLevel(TSkill::IDItem),           "level"},
    {MEMBER(Edit_IDMonster),              SkillLevel(TSkill::IDMonster),        "level"},
    {MEMBER(Edit_Bodybuild),              SkillLevel(TSkill::BodyBuilding),     "level"},
    {MEMBER(Edit_Learning),               SkillLevel(TSkill::Learning),         "level"},
    {MEMBER(Edit_Meditation),             SkillLevel(TSkill::Meditation),       "level"},
    {MEMBER(ComboBox_Armsmaster),         SkillRank(TSkill::Armsmaster),        "rank",   "Armsmaster skill rank"},
    {MEMBER(ComboBox_Disarm),             SkillRank(TSkill::DisarmTrap),        "rank",   "Disarm Trap skill rank"},
    {MEMBER(ComboBox_Merchant),           SkillRank(TSkill::Merchant),          "rank",   "Merchant skill rank"},
    {MEMBER(ComboBox_Perception),         SkillRank(TSkill::Perception),        "rank",   "Perception skill rank"},
    {MEMBER(ComboBox_Repair),             SkillRank(TSkill::RepairItem),        "rank",   "Repair Item skill rank"},
    {MEMBER(ComboBox_IDItem),             SkillRank(TSkill::IDItem),            "rank",   "ID Item skill rank"},
    {MEMBER(ComboBox_IDMonster),          SkillRank(TSkill::IDMonster),         "rank",   "ID Monster skill rank"},
    {MEMBER(ComboBox_BodyBuild),          SkillRank(TSkill::BodyBuilding),      "rank",   "Body Building skill rank"},
    {MEMBER(ComboBox_Learning),           SkillRank(TSkill::Learning),          "rank",   "Learning skill rank"},
    {MEMBER(ComboBox_Meditation),         SkillRank(TSkill::Meditation),        "rank",   "Meditation skill rank"},
};
// clang-format on

#undef MEMBER

// Serves the compiler and the running program alike: InputFitsLayout calls it within an assertion,
// ComponentOf at run time. As name is a string_view, == compares the characters, case included.
// nullptr says that the layout has no such row.
constexpr const TComponent *RowNamed(std::string_view name)
{
    for (const TComponent &row : Layout)
        if (name == row.name)
            return &row;
    return nullptr;
}

// The layout's kind of control for a field's control kind.
constexpr TKind LayoutKindOf(TControlKind control)
{
    // This closes the chain from a field to the type of its control. The field of Edit_XP asks for
    // a NumberBox, which is an Edit here; MemberFitsKind has established that Edit rows hold a
    // QLineEdit, so Control<QLineEdit> finds the alternative it expects in that input.
    switch (control) {
    // The name and the numbers share a plain line edit, so the layout does not tell them apart.
    // The field's control kind does, and the form binding switches on it: the name is only shown,
    // a number is parsed and stored.
    case TControlKind::NameBox:
    case TControlKind::NumberBox: return Edit;
    case TControlKind::ClassBox: return ClassList;
    case TControlKind::RankBox: return RankList;
    case TControlKind::FlagBox: return CheckBox;
    case TControlKind::None: break;
    }
    // An input that named the hidden list itself, for a field without a control, would match in
    // kind here. It is refused all the same, because LabelOnRowOf gives that row no label.
    return HiddenRankList; // no input is one
}

// The input is a control of the layout, of the kind its field asks for, on
// a row whose label begins what its help says it holds.
constexpr bool InputFitsLayout(const TInput &input)
{
    // The object name is the only link between the two tables. A member that the window has but
    // the layout lacks gives nullptr, which the next test refuses.
    const TComponent *row = RowNamed(input.name);
    // The order of these tests matters. The row must exist before its kind is read, and the field
    // number must be in range before Field() is asked for a count and a control kind. Both numbers
    // count from zero: with a count of 4, indexes 0 to 3 pass and 4 fails.
    if (!row || input.element.field >= CharacterFields.size() ||
        input.element.index >= input.element.Field().count || row->kind != LayoutKindOf(input.element.Field().control))
        return false;
    // The text beside the box, not the row's own caption: that is empty for the edits and "Normal"
    // for the rank lists.
    const char *label = LabelOnRowOf(*row);
    // A row without words of its own is judged by the subject that ElementName gives for its
    // element. "XP (experience points)" begins with the label "XP", and "Elemental skill rank"
    // with "Elemental". The match is exact, spaces and case included: "Skill points" would be
    // refused beside the label "Skillpoints".
    const std::string_view holds =
        input.holds ? input.holds : ElementName(input.element.field, input.element.index).subject;
    // label is tested first because starts_with must not be given a null pointer.
    return label && holds.starts_with(label);
}

// Every element a player may edit has exactly one input, the name one for
// all its bytes, a layout counter none.
constexpr bool InputsCoverTheRecord()
{
    // Goes from the record to the inputs, the opposite way to InputFitsLayout, and so finds what a
    // check of the input rows alone cannot: an element that has no box.
    for (std::size_t f = 0; f < CharacterFields.size(); ++f) {
        const TCharacterField &field = CharacterFields[f];
        for (std::size_t i = 0; i < field.count; ++i) {
            // In a Shown field only element 0 expects an input, which then stands for the whole
            // field; its elements from 1 up must have none. In an Editable field each element
            // expects its own. A field of neither use expects no input at all.
            const bool shown = field.use == TFieldUse::Editable || (field.use == TFieldUse::Shown && i == 0);
            int inputs = 0;
            // Each comparison adds 0 or 1, so a missing input counts 0 and a doubled one 2. Both
            // are wrong for an editable element: with two boxes for one element, ValueUpdate would
            // store the earlier box's value and then overwrite it with the later one's.
            for (const TInput &input : Inputs)
                inputs += input.element == TFieldElement{f, i};
            // This also refuses an input on an element that should have none, since the count is
            // then 1 instead of 0.
            if (inputs != (shown ? 1 : 0))
                return false;
        }
    }
    return true;
}

// Each input is judged by itself against the layout and needs no index, so std::all_of can run
// over the rows directly. ComponentOf relies on the result: it follows the row it finds without a
// test.
static_assert(std::all_of(std::begin(Inputs), std::end(Inputs), InputFitsLayout),
              "an input names no control of the layout, or one of the wrong kind, or help that misses its label");
// A new editable field in CharacterFields, or a larger count for an existing one, stops the build
// here until Inputs has a row for each added element.
static_assert(InputsCoverTheRecord(), "the window shows each editable element of a character once");

} // namespace

// The span points into an array with static storage, so it stays valid as long as the program runs
// and copies nothing. Rows come in table order, in which a parent is met before its children.
std::span<const TComponent> WindowLayout() { return Layout; }

// An input goes by the label beside it, as an edit has no caption and the "Normal" of a rank list
// names no skill. The result is nullptr for everything that is not an input, even for labels and
// groups that do have a caption.
const char *AccessibleNameOf(const TComponent &row) { return LabelOnRowOf(row); }

// Callers get the rows in the order they take effect. With a bad number in Edit_HP, ValueUpdate
// has already stored the level and the XP, while the class, the skill points and everything
// further down keep their old values.
std::span<const TInput> WindowInputs() { return Inputs; }

// Words given in the input's own row win over the name its field has for the element: Edit_HP
// gives "HP (hit points)", while Edit_Level, which has none, gets the field's. The result is a
// string of its own, independent of the table.
std::string WhatItHolds(const TInput &input)
{
    return input.holds ? input.holds : input.element.Field().PersonName(input.element.index);
}

// The way back from a layout row to its input. Labels, groups, menus and the hidden rank list have
// no input and get nullptr, from which InputHelp makes an empty help text.
const TInput *InputOf(const TComponent &row)
{
    for (const TInput &input : Inputs)
        if (std::string_view(input.name) == row.name)
            return &input;
    return nullptr;
}

// Follows the pointer without a null test, because the assertion on Inputs has established that
// each of its rows names a layout row. So input has to come from that table, through WindowInputs
// or InputOf; for a name that the layout lacks, this would dereference a null pointer.
const TComponent &ComponentOf(const TInput &input) { return *RowNamed(input.name); }

namespace {

// N is deduced from the array, so one template serves both name tables, whatever their lengths.
template <std::size_t N> QStringList ItemList(const std::array<std::string_view, N> &names)
{
    QStringList items;
    // The length is passed along because a string_view need not end in a zero byte, and the cast
    // turns its unsigned size into the signed qsizetype that Qt takes. The order is kept: the name
    // at index 2 of the array is the item at index 2 of the list.
    for (const std::string_view name : names)
        items << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    return items;
}

} // namespace

const QStringList &RankItems()
{
    // Built on the first call and shared from then on; the language makes the initialisation of a
    // local static thread-safe. The reference stays good until the program's statics are
    // destroyed. The list is const, so a caller that wants to change it has to work on a copy, as
    // Alternatives does.
    static const QStringList items = ItemList(RankNames);
    return items;
}

const QStringList &ClassItems()
{
    // Kept in the order of ClassNames. The help text of the class box is made from this list, so a
    // class added to ClassNames turns up there without a change here.
    static const QStringList items = ItemList(ClassNames);
    return items;
}
