// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Synthetic savegames made from scratch: the editor's demo file and the
// tests' fixtures. Every stretch the editor does not own is filled with
// random bytes, so a walk that strays by one byte shows.

#include "format/party.h"

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace savegame {

// One block's layout besides what the record holds: A, the count of 28-byte
// entries (the record itself carries B in SkillListCount and the marker
// words in SlotMarkers).
struct TSampleParty {
    TCharacterTable table;                                  // ranks in editor form
    std::array<std::int32_t, CharacterCount> entryCounts{}; // A per block
    std::size_t tailLength = 0;                             // bytes after the fourth block
};

// A believable party: names, levels, classes, skills with some "N/A" ranks,
// potion flags, and different A, B and marker counts in every block.
TSampleParty MakeSampleParty(std::uint32_t seed);

// The file image of a party: PartyOffset random bytes, the four blocks, and
// the tail. Deterministic for a given seed.
std::vector<std::uint8_t> BuildSaveImage(const TSampleParty &party, std::uint32_t seed);

// Offsets of the four blocks in BuildSaveImage's output, and where the
// fourth ends.
std::array<std::int64_t, CharacterCount + 1> BlockOffsets(const TSampleParty &party);

// A whole demo savegame.
std::vector<std::uint8_t> MakeSampleSave(std::uint32_t seed);

} // namespace savegame
