// SPDX-License-Identifier: GPL-3.0-or-later
// The form binding: one table of (control, kind, field element) rows, walked
// in order to fill the controls from the selected character (TabUpdate) or
// to store them into it (ValueUpdate). Both stop at the first failure and
// leave everything before it done, so the row order is part of the
// behaviour. The fields are the core's CharacterFields, and the table is
// checked against them when it compiles.

#include "inputhelp.h"
#include "main.h"
#include "tabcontrol.h"

#include "characterfields.h"
#include "cp1252.h"
#include "failures.h"
#include "numbers.h"
#include "party.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

enum class TBindingKind {
    Name,
    Number,
    Class,
    Rank,
    Flag
};

// One element of the record: CharacterFields[field], element index.
struct TFieldElement {
    std::size_t field;
    std::size_t index = 0;

    constexpr bool operator==(const TFieldElement &) const = default;
};

consteval TFieldElement Scalar(std::string_view key) { return {FieldIndex(key)}; }
consteval TFieldElement Stat(TStat s) { return {FieldIndex("Stats"), static_cast<std::size_t>(s)}; }
consteval TFieldElement Potion(TStat s) { return {FieldIndex("PotionFlags"), static_cast<std::size_t>(s)}; }
consteval TFieldElement Resistance(TResistance r)
{
    return {FieldIndex("Resistances"), static_cast<std::size_t>(r)};
}
consteval TFieldElement SkillLevel(TSkill s) { return {FieldIndex("SkillLevels"), static_cast<std::size_t>(s)}; }
consteval TFieldElement SkillRank(TSkill s) { return {FieldIndex("SkillRanks"), static_cast<std::size_t>(s)}; }

struct TBindingRow {
    TBindingKind kind;
    QLineEdit *TForm1::*edit = nullptr;  // name and number rows
    QComboBox *TForm1::*combo = nullptr; // class and rank rows
    QCheckBox *TForm1::*check = nullptr; // flag rows
    TFieldElement element;
};

constexpr TBindingRow NameRow(QLineEdit *TForm1::*edit)
{
    return {TBindingKind::Name, edit, nullptr, nullptr, Scalar("Name")};
}
constexpr TBindingRow NumberRow(QLineEdit *TForm1::*edit, TFieldElement element)
{
    return {TBindingKind::Number, edit, nullptr, nullptr, element};
}
constexpr TBindingRow ClassRow(QComboBox *TForm1::*combo, TFieldElement element)
{
    return {TBindingKind::Class, nullptr, combo, nullptr, element};
}
constexpr TBindingRow RankRow(QComboBox *TForm1::*combo, TFieldElement element)
{
    return {TBindingKind::Rank, nullptr, combo, nullptr, element};
}
constexpr TBindingRow FlagRow(QCheckBox *TForm1::*check, TFieldElement element)
{
    return {TBindingKind::Flag, nullptr, nullptr, check, element};
}

using F = TForm1;

// Visit order: general values, statistics, potion flags, resistances, then
// the skill groups Magic, Defence, Offence and General, levels before ranks.
// The first row (the name) is only ever filled.
constexpr auto Bindings = std::to_array<TBindingRow>({
    NameRow(&F::Edit_Name),
    NumberRow(&F::Edit_Level, Scalar("Level")),
    NumberRow(&F::Edit_XP, Scalar("Experience")),
    NumberRow(&F::Edit_HP, Scalar("HitPoints")),
    ClassRow(&F::ComboBox_Class, Scalar("ClassIndex")),
    NumberRow(&F::Edit_Skillpoints, Scalar("SkillPoints")),
    NumberRow(&F::Edit_Might, Stat(TStat::Might)),
    NumberRow(&F::Edit_Magic, Stat(TStat::Magic)),
    NumberRow(&F::Edit_Endurance, Stat(TStat::Endurance)),
    NumberRow(&F::Edit_Accuracy, Stat(TStat::Accuracy)),
    NumberRow(&F::Edit_Speed, Stat(TStat::Speed)),
    NumberRow(&F::Edit_Luck, Stat(TStat::Luck)),
    FlagRow(&F::CheckBox_Might, Potion(TStat::Might)),
    FlagRow(&F::CheckBox_Magic, Potion(TStat::Magic)),
    FlagRow(&F::CheckBox_Endurance, Potion(TStat::Endurance)),
    FlagRow(&F::CheckBox_Accuracy, Potion(TStat::Accuracy)),
    FlagRow(&F::CheckBox_Speed, Potion(TStat::Speed)),
    FlagRow(&F::CheckBox_Luck, Potion(TStat::Luck)),
    NumberRow(&F::Edit_Resistance_Elemental, Resistance(TResistance::Elemental)),
    NumberRow(&F::Edit_Resistance_Dark, Resistance(TResistance::Dark)),
    NumberRow(&F::Edit_Resistance_Light, Resistance(TResistance::Light)),
    NumberRow(&F::Edit_Resistance_Spirit, Resistance(TResistance::Spirit)),
    NumberRow(&F::Edit_Resistance_Physical, Resistance(TResistance::Physical)),
    NumberRow(&F::Edit_Elemental, SkillLevel(TSkill::Elemental)),
    NumberRow(&F::Edit_Dark, SkillLevel(TSkill::Dark)),
    NumberRow(&F::Edit_Light, SkillLevel(TSkill::Light)),
    NumberRow(&F::Edit_Spirit, SkillLevel(TSkill::Spirit)),
    RankRow(&F::ComboBox_Elemental, SkillRank(TSkill::Elemental)),
    RankRow(&F::ComboBox_Dark, SkillRank(TSkill::Dark)),
    RankRow(&F::ComboBox_Light, SkillRank(TSkill::Light)),
    RankRow(&F::ComboBox_Spirit, SkillRank(TSkill::Spirit)),
    NumberRow(&F::Edit_Armor, SkillLevel(TSkill::Armor)),
    NumberRow(&F::Edit_Dodge, SkillLevel(TSkill::Dodge)),
    NumberRow(&F::Edit_Shield, SkillLevel(TSkill::Shield)),
    RankRow(&F::ComboBox_Armor, SkillRank(TSkill::Armor)),
    RankRow(&F::ComboBox_Dodge, SkillRank(TSkill::Dodge)),
    RankRow(&F::ComboBox_Shield, SkillRank(TSkill::Shield)),
    NumberRow(&F::Edit_Blade, SkillLevel(TSkill::Blade)),
    NumberRow(&F::Edit_Cudgel, SkillLevel(TSkill::Cudgel)),
    NumberRow(&F::Edit_Bow, SkillLevel(TSkill::Bow)),
    NumberRow(&F::Edit_Spear, SkillLevel(TSkill::Spear)),
    NumberRow(&F::Edit_Throw, SkillLevel(TSkill::Throw)),
    NumberRow(&F::Edit_Unarmed, SkillLevel(TSkill::Unarmed)),
    RankRow(&F::ComboBox_Blade, SkillRank(TSkill::Blade)),
    RankRow(&F::ComboBox_Cudgel, SkillRank(TSkill::Cudgel)),
    RankRow(&F::ComboBox_Bow, SkillRank(TSkill::Bow)),
    RankRow(&F::ComboBox_Spear, SkillRank(TSkill::Spear)),
    RankRow(&F::ComboBox_Throw, SkillRank(TSkill::Throw)),
    RankRow(&F::ComboBox_Unarmed, SkillRank(TSkill::Unarmed)),
    NumberRow(&F::Edit_Armsmaster, SkillLevel(TSkill::Armsmaster)),
    NumberRow(&F::Edit_Disarm, SkillLevel(TSkill::DisarmTrap)),
    NumberRow(&F::Edit_Merchant, SkillLevel(TSkill::Merchant)),
    NumberRow(&F::Edit_Perception, SkillLevel(TSkill::Perception)),
    NumberRow(&F::Edit_Repair, SkillLevel(TSkill::RepairItem)),
    NumberRow(&F::Edit_IDItem, SkillLevel(TSkill::IDItem)),
    NumberRow(&F::Edit_IDMonster, SkillLevel(TSkill::IDMonster)),
    NumberRow(&F::Edit_Bodybuild, SkillLevel(TSkill::BodyBuilding)),
    NumberRow(&F::Edit_Learning, SkillLevel(TSkill::Learning)),
    NumberRow(&F::Edit_Meditation, SkillLevel(TSkill::Meditation)),
    RankRow(&F::ComboBox_Armsmaster, SkillRank(TSkill::Armsmaster)),
    RankRow(&F::ComboBox_Disarm, SkillRank(TSkill::DisarmTrap)),
    RankRow(&F::ComboBox_Merchant, SkillRank(TSkill::Merchant)),
    RankRow(&F::ComboBox_Perception, SkillRank(TSkill::Perception)),
    RankRow(&F::ComboBox_Repair, SkillRank(TSkill::RepairItem)),
    RankRow(&F::ComboBox_IDItem, SkillRank(TSkill::IDItem)),
    RankRow(&F::ComboBox_IDMonster, SkillRank(TSkill::IDMonster)),
    RankRow(&F::ComboBox_BodyBuild, SkillRank(TSkill::BodyBuilding)),
    RankRow(&F::ComboBox_Learning, SkillRank(TSkill::Learning)),
    RankRow(&F::ComboBox_Meditation, SkillRank(TSkill::Meditation)),
});

// The kind of row that suits a field: its limits say which control takes it.
constexpr TBindingKind KindFor(const TCharacterField &field)
{
    if (field.use == TFieldUse::Shown)
        return TBindingKind::Name;
    switch (field.maximum) {
    case MaxClassIndex: return TBindingKind::Class;
    case MaxRank: return TBindingKind::Rank;
    case MaxPotionFlag: return TBindingKind::Flag;
    default: return TBindingKind::Number;
    }
}

// Every element a player may edit has exactly one row, the name one row
// for all its bytes, a layout counter none; and each row's kind suits its
// field.
consteval bool BindingsCoverTheRecord()
{
    for (const TBindingRow &row : Bindings)
        if (row.element.field >= CharacterFields.size() ||
            row.element.index >= CharacterFields[row.element.field].count ||
            row.kind != KindFor(CharacterFields[row.element.field]))
            return false;
    for (std::size_t f = 0; f < CharacterFields.size(); ++f) {
        const TCharacterField &field = CharacterFields[f];
        for (std::size_t i = 0; i < field.count; ++i) {
            const bool bound = field.use == TFieldUse::Editable || (field.use == TFieldUse::Shown && i == 0);
            const auto rows = std::count_if(Bindings.begin(), Bindings.end(), [&](const TBindingRow &row) {
                return row.element == TFieldElement{f, i};
            });
            if (rows != (bound ? 1 : 0))
                return false;
        }
    }
    return true;
}
static_assert(BindingsCoverTheRecord(), "the window binds each editable element of a character once");

std::uint32_t ValueOf(const TBindingRow &row, const TCharacter &character)
{
    return CharacterFields[row.element.field].get(character, row.element.index);
}

void StoreValue(const TBindingRow &row, TCharacter &character, std::uint32_t value)
{
    CharacterFields[row.element.field].set(character, row.element.index, value);
}

// The name bytes up to the first zero, or all of them when none is zero.
QString NameText(const std::array<std::uint8_t, NameLength> &name)
{
    return QString::fromStdU16String(cp1252::DecodeName(name));
}

// The selected tab's record, looked up afresh for every row.
TCharacter &Selected(const TTabControl *tabs)
{
    return Characters[static_cast<std::size_t>(tabs->currentIndex())];
}

// The list entry a class or rank value names, or the empty text past the
// end of the list. Values that are negative as signed numbers are refused
// before the control is touched.
QString ListEntry(const QComboBox *list, std::uint32_t value)
{
    if (value > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
        throw ERangeError();
    return list->itemText(static_cast<int>(value));
}

// setText leaves the cursor at the end, and a box too narrow for its text
// shows the cursor's end of it: 2147483647 in "XP" would read 147483647.
// A filled box shows its text from the first character.
void ShowFromStart(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    edit->setCursorPosition(0);
}

void ShowFromStart(QComboBox *combo, const QString &text)
{
    combo->setEditText(text);
    combo->lineEdit()->setCursorPosition(0);
}

std::string Text(const QString &text) { return text.toUtf8().toStdString(); }

// A number box is parsed as a signed 32-bit integer and refuses negatives:
// exactly the range the core lets a player store.
static_assert(MaxNumber == std::uint32_t(std::numeric_limits<std::int32_t>::max()));

std::uint32_t NonNegative(std::int32_t value)
{
    if (value < 0)
        throw ERangeError();
    return static_cast<std::uint32_t>(value);
}

} // namespace

void TForm1::TabUpdate()
{
    for (const TBindingRow &row : Bindings) {
        TCharacter &character = Selected(TabControl1);
        switch (row.kind) {
        case TBindingKind::Name:
            ShowFromStart(this->*row.edit, NameText(character.Name));
            break;
        case TBindingKind::Number:
            ShowFromStart(this->*row.edit,
                          QString::fromStdString(UIntToStr(ValueOf(row, character))));
            break;
        case TBindingKind::Class:
            ShowFromStart(this->*row.combo, ListEntry(ComboBox_Class, ValueOf(row, character)));
            break;
        case TBindingKind::Rank:
            ShowFromStart(this->*row.combo,
                          ListEntry(ComboBox_SkillTraining, ValueOf(row, character)));
            break;
        case TBindingKind::Flag:
            (this->*row.check)->setChecked(ValueOf(row, character) != 0);
            break;
        }
    }
}

namespace {

// Stores one row's control into the selected record; the name row is never
// stored.
void StoreRow(TForm1 &form, const TBindingRow &row)
{
    switch (row.kind) {
    case TBindingKind::Name:
        break;
    case TBindingKind::Number: {
        const std::uint32_t value = NonNegative(StrToInt(Text((form.*row.edit)->text())));
        StoreValue(row, Selected(form.TabControl1), value);
        break;
    }
    case TBindingKind::Class:
    case TBindingKind::Rank: {
        const std::uint32_t value = NonNegative(NameToIndex(Text((form.*row.combo)->currentText())));
        StoreValue(row, Selected(form.TabControl1), value);
        break;
    }
    case TBindingKind::Flag: {
        const std::uint32_t value = (form.*row.check)->isChecked() ? 0xFF : 0x00;
        StoreValue(row, Selected(form.TabControl1), value);
        break;
    }
    }
}

QWidget *ControlOf(const TForm1 &form, const TBindingRow &row)
{
    if (row.edit)
        return form.*row.edit;
    if (row.combo)
        return form.*row.combo;
    return form.*row.check;
}

} // namespace

void TForm1::ValueUpdate()
{
    for (const TBindingRow &row : Bindings) {
        try {
            StoreRow(*this, row);
        } catch (EFailure &failure) {
            // Not handled here: the failure only learns which box it came
            // from and what that box takes, for the error box's details.
            const TComponent *component = ComponentNamed(ControlOf(*this, row)->objectName());
            failure.AppendToCause(
                UpdateFailureDetails(TabControl1->tabText(TabControl1->currentIndex()), *component,
                                     !PartyFileName.isEmpty())
                    .toStdString());
            throw;
        }
    }
}
