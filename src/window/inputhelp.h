// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What each input holds and what it takes, in the words its tool tip, its
// accessible description and a failed Changes > Update use alike: made from
// the input table (layouttable.h) and the kind of control of its field.

#include "layouttable.h"

#include <QString>

// The input as a player finds it on the window: its group and its label,
// and for a skill which of its two boxes ("Defence, Dodge rank").
QString InputPlace(const TInput &input);

// The tool tip of an input: what it holds, what it takes and how it is
// stored. Empty for a component that is no input.
QString InputHelp(const TComponent &row);

// The details of a failed Changes > Update at an input: the character, the
// input and what it takes, and whether a savegame is open at all.
QString UpdateFailureDetails(const QString &character, const TInput &input, bool partyRead);

// The layout row of the component with this object name; nullptr if none.
const TComponent *ComponentNamed(const QString &name);
