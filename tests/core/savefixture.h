#pragma once
// Savegame files on disk for tests, made by the project's own sample builder.

#include "samplesave.h"
#include "savegamelayout.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline void writeBytes(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void putLE32(Bytes &bytes, std::int64_t offset, std::uint32_t value)
{
    savegame::EncodeLE32(value, bytes.data() + offset);
}

inline std::uint32_t getLE32(const Bytes &bytes, std::int64_t offset)
{
    return savegame::DecodeLE32(bytes.data() + offset);
}

// Block offsets of the hand-counted layout, independent of the walk code:
// X = 125 + 28A, Y = X + 50 + 30B, Z = Y + 64 + 30M.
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
    return {{b + 0, b + 73},               // name, level, experience
            {b + 77, b + 81},              // hit points
            {b + at.x, b + at.x + 20},     // resistances
            {b + at.z + 4, b + at.z + 8},  // class
            {b + at.z + 60, b + at.z + 64}, // skill points
            {b + at.z + 78, b + at.z + 108}, // stats and potion flags
            {b + at.z + 157, b + at.z + 341}}; // skill levels and ranks
}

// A sample party with every layout count set by the caller.
inline savegame::TSampleParty shapedParty(std::uint32_t seed, std::int32_t a, std::uint32_t b,
                                          std::array<std::uint32_t, MarkerCount> markers)
{
    savegame::TSampleParty party = savegame::MakeSampleParty(seed);
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        party.entryCounts[k] = a;
        party.table[k].SkillListCount = b;
        party.table[k].SlotMarkers = markers;
    }
    return party;
}
