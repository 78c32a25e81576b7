// SPDX-License-Identifier: GPL-3.0-or-later
// The form binding: one table of (control, field, kind) rows, walked in
// order to fill the controls from the selected character (TabUpdate) or to
// store them into it (ValueUpdate). Both stop at the first failure and
// leave everything before it done, so the row order is part of the
// behaviour.

#include "inputhelp.h"
#include "main.h"
#include "tabcontrol.h"

#include "cp1252.h"
#include "failures.h"
#include "numbers.h"
#include "party.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <array>
#include <cstdint>
#include <string>

namespace {

enum class TBindingKind {
    Name,
    Number,
    Class,
    Rank,
    Flag
};

using TNumberField = std::uint32_t &(*)(TCharacter &);
using TFlagField = std::uint8_t &(*)(TCharacter &);

template <std::uint32_t TCharacter::*Member> std::uint32_t &Scalar(TCharacter &c)
{
    return c.*Member;
}
template <TStat S> std::uint32_t &Stat(TCharacter &c) { return c.stat(S); }
template <TResistance R> std::uint32_t &Resistance(TCharacter &c) { return c.resistance(R); }
template <TSkill S> std::uint32_t &SkillLevel(TCharacter &c) { return c.skillLevel(S); }
template <TSkill S> std::uint32_t &SkillRank(TCharacter &c) { return c.skillRank(S); }
template <TStat S> std::uint8_t &Potion(TCharacter &c)
{
    return c.PotionFlags[static_cast<std::size_t>(S)];
}

struct TBindingRow {
    TBindingKind kind;
    QLineEdit *TForm1::*edit = nullptr;  // name and number rows
    QComboBox *TForm1::*combo = nullptr; // class and rank rows
    QCheckBox *TForm1::*check = nullptr; // flag rows
    TNumberField number = nullptr;       // number, class and rank rows
    TFlagField flag = nullptr;           // flag rows
};

constexpr TBindingRow NameRow(QLineEdit *TForm1::*edit)
{
    return {TBindingKind::Name, edit, nullptr, nullptr, nullptr, nullptr};
}
constexpr TBindingRow NumberRow(QLineEdit *TForm1::*edit, TNumberField field)
{
    return {TBindingKind::Number, edit, nullptr, nullptr, field, nullptr};
}
constexpr TBindingRow ClassRow(QComboBox *TForm1::*combo, TNumberField field)
{
    return {TBindingKind::Class, nullptr, combo, nullptr, field, nullptr};
}
constexpr TBindingRow RankRow(QComboBox *TForm1::*combo, TNumberField field)
{
    return {TBindingKind::Rank, nullptr, combo, nullptr, field, nullptr};
}
constexpr TBindingRow FlagRow(QCheckBox *TForm1::*check, TFlagField field)
{
    return {TBindingKind::Flag, nullptr, nullptr, check, nullptr, field};
}

using F = TForm1;

// Visit order: general values, statistics, potion flags, resistances, then
// the skill groups Magic, Defence, Offence and General, levels before ranks.
// The first row (the name) is only ever filled.
constexpr std::array<TBindingRow, 69> Bindings = {{
    NameRow(&F::Edit_Name),
    NumberRow(&F::Edit_Level, Scalar<&TCharacter::Level>),
    NumberRow(&F::Edit_XP, Scalar<&TCharacter::Experience>),
    NumberRow(&F::Edit_HP, Scalar<&TCharacter::HitPoints>),
    ClassRow(&F::ComboBox_Class, Scalar<&TCharacter::ClassIndex>),
    NumberRow(&F::Edit_Skillpoints, Scalar<&TCharacter::SkillPoints>),
    NumberRow(&F::Edit_Might, Stat<TStat::Might>),
    NumberRow(&F::Edit_Magic, Stat<TStat::Magic>),
    NumberRow(&F::Edit_Endurance, Stat<TStat::Endurance>),
    NumberRow(&F::Edit_Accuracy, Stat<TStat::Accuracy>),
    NumberRow(&F::Edit_Speed, Stat<TStat::Speed>),
    NumberRow(&F::Edit_Luck, Stat<TStat::Luck>),
    FlagRow(&F::CheckBox_Might, Potion<TStat::Might>),
    FlagRow(&F::CheckBox_Magic, Potion<TStat::Magic>),
    FlagRow(&F::CheckBox_Endurance, Potion<TStat::Endurance>),
    FlagRow(&F::CheckBox_Accuracy, Potion<TStat::Accuracy>),
    FlagRow(&F::CheckBox_Speed, Potion<TStat::Speed>),
    FlagRow(&F::CheckBox_Luck, Potion<TStat::Luck>),
    NumberRow(&F::Edit_Resistance_Elemental, Resistance<TResistance::Elemental>),
    NumberRow(&F::Edit_Resistance_Dark, Resistance<TResistance::Dark>),
    NumberRow(&F::Edit_Resistance_Light, Resistance<TResistance::Light>),
    NumberRow(&F::Edit_Resistance_Spirit, Resistance<TResistance::Spirit>),
    NumberRow(&F::Edit_Resistance_Physical, Resistance<TResistance::Physical>),
    NumberRow(&F::Edit_Elemental, SkillLevel<TSkill::Elemental>),
    NumberRow(&F::Edit_Dark, SkillLevel<TSkill::Dark>),
    NumberRow(&F::Edit_Light, SkillLevel<TSkill::Light>),
    NumberRow(&F::Edit_Spirit, SkillLevel<TSkill::Spirit>),
    RankRow(&F::ComboBox_Elemental, SkillRank<TSkill::Elemental>),
    RankRow(&F::ComboBox_Dark, SkillRank<TSkill::Dark>),
    RankRow(&F::ComboBox_Light, SkillRank<TSkill::Light>),
    RankRow(&F::ComboBox_Spirit, SkillRank<TSkill::Spirit>),
    NumberRow(&F::Edit_Armor, SkillLevel<TSkill::Armor>),
    NumberRow(&F::Edit_Dodge, SkillLevel<TSkill::Dodge>),
    NumberRow(&F::Edit_Shield, SkillLevel<TSkill::Shield>),
    RankRow(&F::ComboBox_Armor, SkillRank<TSkill::Armor>),
    RankRow(&F::ComboBox_Dodge, SkillRank<TSkill::Dodge>),
    RankRow(&F::ComboBox_Shield, SkillRank<TSkill::Shield>),
    NumberRow(&F::Edit_Blade, SkillLevel<TSkill::Blade>),
    NumberRow(&F::Edit_Cudgel, SkillLevel<TSkill::Cudgel>),
    NumberRow(&F::Edit_Bow, SkillLevel<TSkill::Bow>),
    NumberRow(&F::Edit_Spear, SkillLevel<TSkill::Spear>),
    NumberRow(&F::Edit_Throw, SkillLevel<TSkill::Throw>),
    NumberRow(&F::Edit_Unarmed, SkillLevel<TSkill::Unarmed>),
    RankRow(&F::ComboBox_Blade, SkillRank<TSkill::Blade>),
    RankRow(&F::ComboBox_Cudgel, SkillRank<TSkill::Cudgel>),
    RankRow(&F::ComboBox_Bow, SkillRank<TSkill::Bow>),
    RankRow(&F::ComboBox_Spear, SkillRank<TSkill::Spear>),
    RankRow(&F::ComboBox_Throw, SkillRank<TSkill::Throw>),
    RankRow(&F::ComboBox_Unarmed, SkillRank<TSkill::Unarmed>),
    NumberRow(&F::Edit_Armsmaster, SkillLevel<TSkill::Armsmaster>),
    NumberRow(&F::Edit_Disarm, SkillLevel<TSkill::DisarmTrap>),
    NumberRow(&F::Edit_Merchant, SkillLevel<TSkill::Merchant>),
    NumberRow(&F::Edit_Perception, SkillLevel<TSkill::Perception>),
    NumberRow(&F::Edit_Repair, SkillLevel<TSkill::RepairItem>),
    NumberRow(&F::Edit_IDItem, SkillLevel<TSkill::IDItem>),
    NumberRow(&F::Edit_IDMonster, SkillLevel<TSkill::IDMonster>),
    NumberRow(&F::Edit_Bodybuild, SkillLevel<TSkill::BodyBuilding>),
    NumberRow(&F::Edit_Learning, SkillLevel<TSkill::Learning>),
    NumberRow(&F::Edit_Meditation, SkillLevel<TSkill::Meditation>),
    RankRow(&F::ComboBox_Armsmaster, SkillRank<TSkill::Armsmaster>),
    RankRow(&F::ComboBox_Disarm, SkillRank<TSkill::DisarmTrap>),
    RankRow(&F::ComboBox_Merchant, SkillRank<TSkill::Merchant>),
    RankRow(&F::ComboBox_Perception, SkillRank<TSkill::Perception>),
    RankRow(&F::ComboBox_Repair, SkillRank<TSkill::RepairItem>),
    RankRow(&F::ComboBox_IDItem, SkillRank<TSkill::IDItem>),
    RankRow(&F::ComboBox_IDMonster, SkillRank<TSkill::IDMonster>),
    RankRow(&F::ComboBox_BodyBuild, SkillRank<TSkill::BodyBuilding>),
    RankRow(&F::ComboBox_Learning, SkillRank<TSkill::Learning>),
    RankRow(&F::ComboBox_Meditation, SkillRank<TSkill::Meditation>),
}};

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
                          QString::fromStdString(UIntToStr(row.number(character))));
            break;
        case TBindingKind::Class:
            ShowFromStart(this->*row.combo, ListEntry(ComboBox_Class, row.number(character)));
            break;
        case TBindingKind::Rank:
            ShowFromStart(this->*row.combo,
                          ListEntry(ComboBox_SkillTraining, row.number(character)));
            break;
        case TBindingKind::Flag:
            (this->*row.check)->setChecked(row.flag(character) != 0);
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
        row.number(Selected(form.TabControl1)) = value;
        break;
    }
    case TBindingKind::Class:
    case TBindingKind::Rank: {
        const std::uint32_t value = NonNegative(NameToIndex(Text((form.*row.combo)->currentText())));
        row.number(Selected(form.TabControl1)) = value;
        break;
    }
    case TBindingKind::Flag: {
        const std::uint8_t value = (form.*row.check)->isChecked() ? 0xFF : 0x00;
        row.flag(Selected(form.TabControl1)) = value;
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
