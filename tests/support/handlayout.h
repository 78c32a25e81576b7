// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The character block's layout counted by hand, independent of the walk
// code, for the tests and the fuzzer to check the walks against.

#include "format/party.h"

#include <cstdint>
#include <utility>
#include <vector>

// Block offsets: X = 125 + 28A, Y = X + 50 + 30B, Z = Y + 64 + 30M.
struct TAnchors {
    std::int64_t x, y, z, length;
    TAnchors(std::int64_t a, std::int64_t b, std::int64_t m)
        : x(125 + 28 * a), y(x + 50 + 30 * b), z(y + 64 + 30 * m), length(z + 341)
    {
    }
};

inline std::int64_t markerCount(const TCharacter &c)
{
    std::int64_t m = 0;
    for (auto word : c.SlotMarkers)
        m += word == 1;
    return m;
}

// The byte ranges [begin, end) a save writes in one block, from the anchors.
inline std::vector<std::pair<std::int64_t, std::int64_t>> editableRanges(std::int64_t blockStart,
                                                                         const TAnchors &at)
{
    const auto b = blockStart;
    return {{b + 0, b + 73},                   // name, level, experience
            {b + 77, b + 81},                  // hit points
            {b + at.x, b + at.x + 20},         // resistances
            {b + at.z + 4, b + at.z + 8},      // class
            {b + at.z + 60, b + at.z + 64},    // skill points
            {b + at.z + 78, b + at.z + 108},   // stats and potion flags
            {b + at.z + 157, b + at.z + 341}}; // skill levels and ranks
}
