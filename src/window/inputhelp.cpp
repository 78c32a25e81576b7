// SPDX-License-Identifier: GPL-3.0-or-later
#include "inputhelp.h"

#include "party.h"

#include <QStringList>

#include <string_view>

namespace {

using enum TKind;

const TComponent *Parent(const TComponent &row) { return ComponentNamed(QLatin1String(row.parent)); }

// The four skill groups sit inside "Skills"; their rows hold a rank box and
// a level box for the same label.
bool InSkillGroup(const TComponent &row)
{
    const TComponent *group = Parent(row);
    return group && std::string_view(group->parent) == "GroupBox3";
}

QString LabelOf(const TComponent &row)
{
    const char *caption = AccessibleNameOf(row);
    return caption ? QString::fromLatin1(caption) : QString();
}

// "Normal, Expert, Master, GM or N/A"
QString Alternatives(QStringList items)
{
    const QString last = items.takeLast();
    return items.join(QLatin1String(", ")) + QLatin1String(" or ") + last;
}

// What the input holds, as a heading for its help.
QString Holds(const TComponent &row)
{
    const QString label = LabelOf(row);
    switch (row.kind) {
    case RankList: return label + QLatin1String(" skill rank");
    case CheckBox: return label + QLatin1String(" potion flag");
    case Edit: break;
    default: return label;
    }
    if (InSkillGroup(row))
        return label + QLatin1String(" skill level");
    const std::string_view group = Parent(row)->name;
    if (group == "GroupBox2")
        return label + QLatin1String(" resistance");
    if (label == QLatin1String("XP"))
        return QStringLiteral("XP (experience points)");
    if (label == QLatin1String("HP"))
        return QStringLiteral("HP (hit points)");
    return label;
}

// What Changes > Update takes from the input; empty for the name box,
// which is never stored.
QString Takes(const TComponent &row)
{
    switch (row.kind) {
    case Edit:
        if (std::string_view(row.name) == "Edit_Name")
            return {};
        return QStringLiteral("a whole number from 0 to %1, in decimal (12) or hexadecimal ($10 or 0x10)")
            .arg(MaxNumber);
    case RankList:
        return QStringLiteral("%1, written exactly so: capitals matter").arg(Alternatives(RankItems()));
    case ClassList:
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

QString InputPlace(const TComponent &row)
{
    const TComponent *group = Parent(row);
    QString place = group ? QString::fromLatin1(group->caption) + QLatin1String(", ") + LabelOf(row) : LabelOf(row);
    if (row.kind == RankList && InSkillGroup(row))
        return place + QLatin1String(" rank");
    if (row.kind == Edit && InSkillGroup(row))
        return place + QLatin1String(" level");
    if (row.kind == CheckBox)
        return place + QLatin1String(" potion");
    return place;
}

QString InputHelp(const TComponent &row)
{
    if (!AccessibleNameOf(row))
        return {};
    if (std::string_view(row.name) == "Edit_Name")
        return QStringLiteral("Name\nShown only: the editor does not store changes to it.");
    if (row.kind == CheckBox)
        return QStringLiteral("%1\nTicked or clear; Changes > Update stores it.").arg(Holds(row));
    return QStringLiteral("%1\nTakes %2.\nChanges > Update stores it.").arg(Holds(row), Takes(row));
}

QString UpdateFailureDetails(const QString &character, const TComponent &row, bool partyRead)
{
    QString details = QStringLiteral("%1, %2: this box takes %3.").arg(character, InputPlace(row), Takes(row));
    if (!partyRead)
        details += QLatin1String("\nNo savegame is open yet: choose File > Open first.");
    return details;
}
