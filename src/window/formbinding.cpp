// SPDX-License-Identifier: GPL-3.0-or-later
// The form binding: the window's input table (layouttable.h), walked in
// order to fill the controls from the selected character (TabUpdate) or to
// store them into it (ValueUpdate), each input as its field's control kind
// says. Both stop at the first failure and leave everything before it done,
// so the table's order is part of the behaviour.

#include "inputhelp.h"
#include "layouttable.h"
#include "main.h"
#include "tabcontrol.h"

#include "format/characterfields.h"
#include "format/codepage.h"
#include "format/party.h"
#include "numbers.h"
#include "system/failures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <variant>

namespace {

std::uint32_t ValueOf(const TInput &input, const TCharacter &character)
{
    return input.element.Field().get(character, input.element.index);
}

void StoreValue(const TInput &input, TCharacter &character, std::uint32_t value)
{
    input.element.Field().set(character, input.element.index, value);
}

// The input's control, of the type its kind makes (checked when the input
// table compiles).
template <class T> T *Control(const TForm1 &form, const TInput &input)
{
    return form.*std::get<TMemberOf<T>>(input.member);
}

// The name bytes up to the first zero, or all of them when none is zero.
QString NameText(const std::array<std::uint8_t, NameLength> &name, const codepage::TChoice &choice)
{
    return QString::fromStdU16String(codepage::DecodeName(choice.page, name));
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
    for (const TInput &input : WindowInputs()) {
        TCharacter &character = Selected(TabControl1);
        switch (input.element.Field().control) {
        case TControlKind::NameBox:
            ShowFromStart(Control<QLineEdit>(*this, input), NameText(character.Name, NameCodePage));
            break;
        case TControlKind::NumberBox:
            ShowFromStart(Control<QLineEdit>(*this, input),
                          QString::fromStdString(UIntToStr(ValueOf(input, character))));
            break;
        case TControlKind::ClassBox:
            ShowFromStart(Control<QComboBox>(*this, input), ListEntry(ComboBox_Class, ValueOf(input, character)));
            break;
        case TControlKind::RankBox:
            ShowFromStart(Control<QComboBox>(*this, input),
                          ListEntry(ComboBox_SkillTraining, ValueOf(input, character)));
            break;
        case TControlKind::FlagBox:
            Control<QCheckBox>(*this, input)->setChecked(ValueOf(input, character) != 0);
            break;
        case TControlKind::None:
            break;
        }
    }
}

namespace {

// Stores one input's control into the selected record; the name is never
// stored.
void StoreInput(TForm1 &form, const TInput &input)
{
    switch (input.element.Field().control) {
    case TControlKind::NameBox:
    case TControlKind::None:
        break;
    case TControlKind::NumberBox: {
        const std::uint32_t value = NonNegative(StrToInt(Text(Control<QLineEdit>(form, input)->text())));
        StoreValue(input, Selected(form.TabControl1), value);
        break;
    }
    case TControlKind::ClassBox:
    case TControlKind::RankBox: {
        const std::uint32_t value = NonNegative(NameToIndex(Text(Control<QComboBox>(form, input)->currentText())));
        StoreValue(input, Selected(form.TabControl1), value);
        break;
    }
    case TControlKind::FlagBox: {
        const std::uint32_t value = Control<QCheckBox>(form, input)->isChecked() ? 0xFF : 0x00;
        StoreValue(input, Selected(form.TabControl1), value);
        break;
    }
    }
}

} // namespace

void TForm1::ValueUpdate()
{
    for (const TInput &input : WindowInputs()) {
        try {
            StoreInput(*this, input);
        } catch (EFailure &failure) {
            // Not handled here: the failure only learns which box it came
            // from and what that box takes, for the error box's details.
            failure.AppendToCause(UpdateFailureDetails(TabControl1->tabText(TabControl1->currentIndex()), input,
                                                       !PartyFileName.isEmpty())
                                      .toStdString());
            throw;
        }
    }
}
