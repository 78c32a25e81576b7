// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's components as one table: every component TForm1 owns, with
// its kind, parent, text, place, size and font. The window is built from it
// row by row, and its focusable controls take the keyboard focus in the
// table's order. Adding or moving a control is one row.
//
// Beside it, the inputs as one table: for every control that shows a field
// element of the character, that element and the words of its help. The
// form binding, the tool tips and a failed Update's details are made from
// it; the kind of control is the field's own (characterfields.h).

#include "format/characterfields.h"
// The window the table describes and the classes of its components: the
// table names their members but needs nothing else of them.
#include "componentclasses.h"

#include <QStringList>

#include <cstddef>
#include <span>
#include <string>
#include <variant>

enum class TKind {
    MainMenu,       // the window's menu bar
    Menu,           // a menu on the bar
    MenuItem,       // a command in a menu
    OpenDialog,     // the open-file dialog; no place in the window
    TabStrip,       // caption: the tabs' captions, separated by '|'
    GroupBox,       // caption: the frame's caption
    Label,          // caption: its text; it sizes itself to it
    Edit,           // starts empty
    RankList,       // editable combo box over the rank names; caption: its text
    ClassList,      // editable combo box over the class names; caption: its text
    HiddenRankList, // the rank names for the form binding, never shown
    CheckBox,       // no caption, starts clear
};

// Where a row's component is kept in the window.
template <class T> using TMemberOf = T *TForm1::*;
using TMember = std::variant<TMemberOf<QMenuBar>, TMemberOf<QMenu>, TMemberOf<QAction>,
                             TMemberOf<TOpenDialog>, TMemberOf<TTabControl>,
                             TMemberOf<QGroupBox>, TMemberOf<QLabel>, TMemberOf<QLineEdit>,
                             TMemberOf<QComboBox>, TMemberOf<QCheckBox>>;

// Character heights in pixels: the window font, and the larger one of the
// labels and the skill level boxes.
constexpr int WindowFont = 11;
constexpr int LargeFont = 16;

// Width and height of a label, which measures its caption in whatever
// face the system has.
constexpr int FitsCaption = 0;

struct TComponent {
    TMember member;
    const char *name; // the Qt object name, equal to the member's name
    TKind kind;
    // "Form1" is the window: its client area for controls. Otherwise an
    // earlier row's name.
    const char *parent;
    const char *caption;
    // Pixels from the parent's top-left corner (for the controls on the
    // tab strip, from the strip's top, above its tab row).
    int left;
    int top;
    int width;
    int height;
    int font; // WindowFont or LargeFont; 0 where nothing is drawn
};

// Every component, parents before their children, focusable controls in
// keyboard order.
std::span<const TComponent> WindowLayout();

// The items of the rank and class boxes: the window's own copies of the
// party's vocabularies, made from them so the two cannot disagree.
const QStringList &RankItems();
const QStringList &ClassItems();

// What a screen reader calls an input: the caption of the label on its row
// (same parent, to its left, top within half the input's height); nullptr
// for a row that is no input.
const char *AccessibleNameOf(const TComponent &row);

// One element of a character record: CharacterFields[field], element index.
struct TFieldElement {
    std::size_t field;
    std::size_t index = 0;

    constexpr bool operator==(const TFieldElement &) const = default;
    constexpr const TCharacterField &Field() const { return CharacterFields[field]; }
};

// A control that shows a field element: a row of the layout table, the
// element, and what its help says it holds. Its kind is the field's control.
struct TInput {
    TMember member;
    const char *name; // the control's object name, a row of the layout table
    TFieldElement element;
    // Which box of its label's row it is, where the row has two: "rank",
    // "level" or "potion"; "" where the label is its alone.
    const char *which;
    // What it holds, as its help's heading, where the field's name for the
    // element is not that ("Dodge skill rank", not "Dodge rank"); nullptr
    // where it is.
    const char *holds = nullptr;
};

// Every input, in the order the form binding visits them: the general
// values, statistics, potion flags, resistances, then the skill groups
// Magic, Defence, Offence and General, levels before ranks. The order is
// part of what a failed Update leaves behind.
std::span<const TInput> WindowInputs();

// What an input holds, as its help's heading: "Dodge skill rank", "Might".
std::string WhatItHolds(const TInput &input);

// The input a layout row is; nullptr for a row that is no input.
const TInput *InputOf(const TComponent &row);

// The layout row of an input.
const TComponent &ComponentOf(const TInput &input);
