// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/party.h"

#include "system/failures.h"

TCharacterTable Characters;

TCharacter &TCharacterTable::operator[](std::size_t index)
{
    // The index is unsigned, so a negative number converted to it becomes huge and fails this same
    // check.
    if (index >= CharacterCount)
        throw ERangeError();
    return entries[index];
}

const TCharacter &TCharacterTable::operator[](std::size_t index) const
{
    if (index >= CharacterCount)
        throw ERangeError();
    return entries[index];
}

// The result does not tell which list matched: "Expert" and "Mercenary" both give 1. No name is in
// both lists, so searching ranks first hides no class.
std::int32_t NameToIndex(std::string_view text)
{
    for (std::size_t i = 0; i < RankNames.size(); ++i)
        if (RankNames[i] == text)
            return static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < ClassNames.size(); ++i)
        if (ClassNames[i] == text)
            return static_cast<std::int32_t>(i);
    return -1;
}

namespace {
// Ranks other than from stay as they are, even those outside RankNames.
void ReplaceRanks(TCharacter &character, std::uint32_t from, std::uint32_t to)
{
    for (std::uint32_t &rank : character.SkillRanks)
        if (rank == from)
            rank = to;
}
} // namespace

void RanksFromFile(TCharacterTable &table, std::size_t index)
{
    ReplaceRanks(table[index], FileRankNotAvailable, RankNotAvailable);
}

// The save calls this on its plan's copy of the table, then RanksFromFile after the ranks, so the
// copy is back in editor form before it replaces the caller's table.
void RanksToFile(TCharacterTable &table, std::size_t index)
{
    ReplaceRanks(table[index], RankNotAvailable, FileRankNotAvailable);
}
