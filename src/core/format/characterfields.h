// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fields of a character record, described once for everyone who lists
// them: the window's binding, mm9party's JSON, the tests' comparisons and
// editors. Each field has its JSON key, its member, its element count,
// whether a player may change it and up to what, and what a person calls
// each element. Where a field sits in a savegame is the walk's business
// (savegamelayout.h); a core test holds the walk and this table together.

#include "format/party.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

enum class TFieldUse {
    Shown,         // shown and saved as it was read, never changed: the name
    Editable,      // a player may store 0 to the field's maximum
    LayoutCounter, // tells the walk how long the block is; a save never writes it
};

// What a person calls one field element in a message: "Might" and
// "potion flag" make "Might potion flag". Both parts point at static text.
struct TFieldName {
    std::string_view subject;
    std::string_view aspect = {};

    std::string Text() const
    {
        std::string text(subject);
        if (!aspect.empty())
            text.append(" ").append(aspect);
        return text;
    }
};

// What a person calls the elements of a field: one subject for all of them
// ("slot markers") or one each ("Might", "Magic", ...), then the aspect.
// The names are a span, never tested as a pointer: GCC's UBSan cannot decide
// at compile time whether an inline array's address is null, and every
// static_assert over the table would stop compiling.
struct TElementNames {
    constexpr TElementNames(std::string_view subject, std::string_view aspect = {})
        : subject(subject), aspect(aspect)
    {
    }
    template <std::size_t N>
    constexpr TElementNames(const std::array<std::string_view, N> &subjects, std::string_view aspect = {})
        : subjects(subjects), aspect(aspect)
    {
    }

    // Element i's name.
    constexpr TFieldName Of(std::size_t element) const
    {
        return {subjects.empty() ? subject : subjects[element], aspect};
    }

    std::string_view subject;
    std::span<const std::string_view> subjects; // empty where all share the subject
    std::string_view aspect;
};

// The control that shows a field's elements in the window, one each, and
// takes what a player enters there.
enum class TControlKind {
    None,      // not shown: a layout counter
    NameBox,   // a text box filled from the name's bytes; never stored
    NumberBox, // a text box taking a whole number from 0 to the maximum
    ClassBox,  // a box of class names; the field holds the name's index
    RankBox,   // a box of rank names; the field holds the name's index
    FlagBox,   // a check box: 255 when ticked, 0 when clear
};

struct TCharacterField {
    std::string_view key; // as mm9party's JSON names it
    TFieldUse use;
    std::uint32_t maximum; // the largest value a player may store; 0 unless editable
    TControlKind control;
    std::size_t count; // elements; 1 for a single number
    bool isArray;
    TElementNames names;
    std::uint32_t (*get)(const TCharacter &, std::size_t element);
    void (*set)(TCharacter &, std::size_t element, std::uint32_t value);

    // "Blade skill level": element i as a message names it.
    std::string PersonName(std::size_t element) const { return names.Of(element).Text(); }
};

// A row of the table below, with the count and the accessors read off the
// member's type.
template <auto Member>
constexpr TCharacterField DescribeField(std::string_view key, TFieldUse use, std::uint32_t maximum,
                                        TControlKind control, TElementNames names)
{
    using T = std::remove_cvref_t<decltype(std::declval<TCharacter &>().*Member)>;
    if constexpr (std::is_same_v<T, std::uint32_t>) {
        return {key, use, maximum, control, 1, false, names,
                [](const TCharacter &c, std::size_t) { return c.*Member; },
                [](TCharacter &c, std::size_t, std::uint32_t value) { c.*Member = value; }};
    } else {
        return {key, use, maximum, control, std::tuple_size_v<T>, true, names,
                [](const TCharacter &c, std::size_t i) -> std::uint32_t { return (c.*Member)[i]; },
                [](TCharacter &c, std::size_t i, std::uint32_t value) {
                    (c.*Member)[i] = static_cast<typename T::value_type>(value);
                }};
    }
}

// The name: shown in a name box, never changed.
template <auto Member>
constexpr TCharacterField ShownField(std::string_view key, TElementNames names)
{
    return DescribeField<Member>(key, TFieldUse::Shown, 0, TControlKind::NameBox, names);
}

// A field a player may change, up to its maximum, in a control of that kind.
template <auto Member>
constexpr TCharacterField EditableField(std::string_view key, std::uint32_t maximum, TControlKind control,
                                        TElementNames names)
{
    return DescribeField<Member>(key, TFieldUse::Editable, maximum, control, names);
}

template <auto Member>
constexpr TCharacterField CounterField(std::string_view key, TElementNames names)
{
    return DescribeField<Member>(key, TFieldUse::LayoutCounter, 0, TControlKind::None, names);
}

// In the order a person reads them, as the window and mm9party list them.
inline constexpr std::array CharacterFields = {
    ShownField<&TCharacter::Name>("Name", {"Name"}),
    EditableField<&TCharacter::Level>("Level", MaxNumber, TControlKind::NumberBox, {"Level"}),
    EditableField<&TCharacter::Experience>("Experience", MaxNumber, TControlKind::NumberBox, {"Experience"}),
    EditableField<&TCharacter::HitPoints>("HitPoints", MaxNumber, TControlKind::NumberBox, {"Hit Points"}),
    EditableField<&TCharacter::ClassIndex>("ClassIndex", MaxClassIndex, TControlKind::ClassBox, {"Class"}),
    EditableField<&TCharacter::SkillPoints>("SkillPoints", MaxNumber, TControlKind::NumberBox, {"Skill Points"}),
    EditableField<&TCharacter::Stats>("Stats", MaxNumber, TControlKind::NumberBox, {StatNames}),
    EditableField<&TCharacter::PotionFlags>("PotionFlags", MaxPotionFlag, TControlKind::FlagBox, {StatNames, "potion flag"}),
    EditableField<&TCharacter::Resistances>("Resistances", MaxNumber, TControlKind::NumberBox,
                                            {ResistanceNames, "resistance"}),
    EditableField<&TCharacter::SkillLevels>("SkillLevels", MaxNumber, TControlKind::NumberBox,
                                            {SkillNames, "skill level"}),
    EditableField<&TCharacter::SkillRanks>("SkillRanks", MaxRank, TControlKind::RankBox, {SkillNames, "rank"}),
    CounterField<&TCharacter::SkillListCount>(
        "SkillListCount", {"count of 30-byte entries", "(B)"}),
    CounterField<&TCharacter::SlotMarkers>("SlotMarkers", {"slot markers", "(M)"}),
};

// The position of the field with that key; a key that names no field does
// not compile.
consteval std::size_t FieldIndex(std::string_view key)
{
    for (std::size_t f = 0; f < CharacterFields.size(); ++f)
        if (CharacterFields[f].key == key)
            return f;
    throw "no character field has this key";
}

// What a control of that kind stores at most, where a player edits the
// field: a number box takes what a signed 32-bit number holds and refuses
// negatives, a check box stores 255.
consteval bool ControlStoresUpTo(TControlKind control, std::uint32_t maximum)
{
    switch (control) {
    case TControlKind::NumberBox: return maximum == MaxNumber;
    case TControlKind::ClassBox: return maximum == MaxClassIndex;
    case TControlKind::RankBox: return maximum == MaxRank;
    case TControlKind::FlagBox: return maximum == MaxPotionFlag;
    default: return false;
    }
}

// The control suits the field's use, and stores what mm9party would accept.
consteval bool ControlFitsField(const TCharacterField &field)
{
    switch (field.use) {
    case TFieldUse::Shown: return field.control == TControlKind::NameBox;
    case TFieldUse::LayoutCounter: return field.control == TControlKind::None;
    case TFieldUse::Editable: return ControlStoresUpTo(field.control, field.maximum);
    }
    return false;
}

// Per-element names come one for each element, no two fields share a key,
// and each field's control fits it.
consteval bool FieldsConsistent()
{
    for (std::size_t f = 0; f < CharacterFields.size(); ++f) {
        const TCharacterField &field = CharacterFields[f];
        if (!field.names.subjects.empty() && field.names.subjects.size() != field.count)
            return false;
        if (FieldIndex(field.key) != f)
            return false;
        if (!ControlFitsField(field))
            return false;
    }
    return true;
}
static_assert(FieldsConsistent());

// What the field with that key calls its element: the walk names its fields
// by this, so a message names a field as the window and mm9party do.
constexpr TFieldName ElementName(std::size_t field, std::size_t element = 0)
{
    return CharacterFields[field].names.Of(element);
}
