// SPDX-License-Identifier: GPL-3.0-or-later
#include "inputhelp.h"

#include "format/characterfields.h"
#include "format/party.h"

#include <QStringList>

namespace {

// Puts together the sentences about an input from its layout row and its field. InputPlace finds
// the input's row, then the parent's row for the group, and adds the label and the word that tells
// two boxes apart; Takes describes the accepted values. InputHelp and UpdateFailureDetails both
// draw on Takes, so the tip and the error agree on the range. Parent gives nullptr for a row
// placed directly in Form1, which has no row of its own.
const TComponent *Parent(const TComponent &row) { return ComponentNamed(QLatin1String(row.parent)); }

QString LabelOf(const TComponent &row)
{
    const char *caption = AccessibleNameOf(row);
    return caption ? QString::fromLatin1(caption) : QString();
}

// "Normal, Expert, Master, GM or N/A"
QString Alternatives(QStringList items)
{
    // items is a copy, so takeLast leaves the shared list from RankItems or ClassItems whole. It
    // must not be empty.
    const QString last = items.takeLast();
    return items.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}

// What Changes > Update takes from the input, by its kind of control;
// empty for the name box, which is never stored, and for a check box.
QString Takes(const TInput &input)
{
    const TCharacterField &field = input.element.Field();
    switch (field.control) {
    case TControlKind::NumberBox:
        return QStringLiteral("a whole number from 0 to %1, in decimal (12) or hexadecimal ($10 or 0x10)")
            .arg(field.maximum);
    case TControlKind::RankBox:
        return QStringLiteral("%1, written exactly so: capitals matter").arg(Alternatives(RankItems()));
    case TControlKind::ClassBox:
        return QStringLiteral("%1, written exactly so: capitals matter").arg(Alternatives(ClassItems()));
    default: return {};
    }
}

} // namespace

const TComponent *ComponentNamed(const QString &name)
{
    for (const TComponent &row : WindowLayout())
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

QString InputPlace(const TInput &input)
{
    const TComponent &row = ComponentOf(input);
    const TComponent *group = Parent(row);
    // For Edit_Dodge this gives "Defence, Dodge", and the next step adds "level".
    QString place = group ? QString::fromLatin1(group->caption) + QLatin1String(", ") + LabelOf(row) : LabelOf(row);
    if (*input.which)
        place += QLatin1Char(' ') + QLatin1String(input.which);
    return place;
}

QString InputHelp(const TComponent &row)
{
    const TInput *input = InputOf(row);
    if (!input)
        return {};
    const QString holds = QString::fromStdString(WhatItHolds(*input));
    switch (input->element.Field().control) {
    case TControlKind::NameBox: return QStringLiteral("%1\nShown only: the editor does not store changes to it.").arg(holds);
    case TControlKind::FlagBox: return QStringLiteral("%1\nTicked or clear; Changes > Update stores it.").arg(holds);
    // Both texts go into one arg call, so a percent sign in the first is not taken for a place
    // marker.
    default: return QStringLiteral("%1\nTakes %2.\nChanges > Update stores it.").arg(holds, Takes(*input));
    }
}

QString UpdateFailureDetails(const QString &character, const TInput &input, bool partyRead)
{
    QString details =
        QStringLiteral("%1, %2: this box takes %3.").arg(character, InputPlace(input), Takes(input));
    if (!partyRead)
        details += QLatin1String("\nNo savegame is open yet: choose File > Open first.");
    return details;
}
