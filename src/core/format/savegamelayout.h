// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place that knows the savegame format: where the party starts, the
// width of every field of a character block, and the walk that visits those
// fields in file order. Readers, writers, checkers and the sample builder
// are visitors of this walk, so they cannot disagree about an offset.

#include "format/characterfields.h"
#include "format/party.h"
#include "system/failures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace savegame {

constexpr std::int64_t PartyOffset = 120088; // 0x1D518, the first character block

constexpr std::int32_t NumberWidth = 4;
constexpr std::int32_t FlagWidth = 1;
constexpr std::int32_t CounterFieldWidth = 5;
constexpr std::int32_t EntryWidth = 28;          // entries counted by A
constexpr std::int32_t SkillListEntryWidth = 30; // entries counted by B
constexpr std::int32_t SlotEntryWidth = 30;      // entries counted by M

// Stretches nobody has interpreted; the walks pass over them untouched.
constexpr std::int32_t GapAfterExperience = 4;
constexpr std::int32_t GapAfterHitPoints = 4;
constexpr std::int32_t GapBeforeEntries = 30;
constexpr std::int32_t GapAfterResistances = 26;
constexpr std::int32_t GapBeforeClass = 4;
constexpr std::int32_t GapAfterClass = 52;
constexpr std::int32_t GapAfterSkillPoints = 14;
constexpr std::int32_t GapAfterStats = 49;

// Block length with A, B and M all zero.
constexpr std::int64_t FixedBlockLength =
    NameLength + 2 * NumberWidth + GapAfterExperience + NumberWidth + GapAfterHitPoints +
    2 * CounterFieldWidth + GapBeforeEntries + ResistanceCount * NumberWidth +
    GapAfterResistances + NumberWidth + MarkerCount * NumberWidth + GapBeforeClass +
    NumberWidth + GapAfterClass + NumberWidth + GapAfterSkillPoints +
    StatCount * (NumberWidth + FlagWidth) + GapAfterStats + 2 * SkillCount * NumberWidth;
static_assert(FixedBlockLength == 580);

// The walk's own state that outlives one block: the two 5-byte counter
// fields. Only the first four bytes of the first one mean anything (A).
struct TCounterBuffers {
    std::array<std::uint8_t, CounterFieldWidth> first{};
    std::array<std::uint8_t, CounterFieldWidth> second{};
};

inline std::uint32_t DecodeLE32(const std::uint8_t *bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

inline void EncodeLE32(std::uint32_t value, std::uint8_t *bytes)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A field of the record as the file holds it: raw bytes, or 32-bit numbers
// stored little-endian.
class TField {
public:
    TField(std::uint32_t &number, TFieldName name) : numbers_(&number), width_(NumberWidth), name_(name) {}
    template <std::size_t N>
    TField(std::array<std::uint32_t, N> &numbers, TFieldName name)
        : numbers_(numbers.data()), width_(static_cast<std::int32_t>(N) * NumberWidth), name_(name)
    {
    }
    TField(std::uint8_t &byte, TFieldName name) : raw_(&byte), width_(1), name_(name) {}
    template <std::size_t N>
    TField(std::array<std::uint8_t, N> &bytes, TFieldName name) : raw_(bytes.data()), width_(N), name_(name)
    {
    }

    std::int32_t Width() const { return width_; }
    // Numbers, as opposed to raw bytes (the name, a potion flag).
    bool HoldsNumbers() const { return numbers_ != nullptr; }
    const TFieldName &Name() const { return name_; }
    void Load(const std::uint8_t *bytes) const
    {
        if (!numbers_)
            std::memcpy(raw_, bytes, static_cast<std::size_t>(width_));
        else
            for (std::int32_t i = 0; i < width_ / NumberWidth; ++i)
                numbers_[i] = DecodeLE32(bytes + i * NumberWidth);
    }
    void Store(std::uint8_t *bytes) const
    {
        if (!numbers_)
            std::memcpy(bytes, raw_, static_cast<std::size_t>(width_));
        else
            for (std::int32_t i = 0; i < width_ / NumberWidth; ++i)
                EncodeLE32(numbers_[i], bytes + i * NumberWidth);
    }

private:
    std::uint32_t *numbers_ = nullptr;
    std::uint8_t *raw_ = nullptr;
    std::int32_t width_;
    TFieldName name_;
};

// Largest field of a block, for visitors' scratch buffers.
constexpr std::size_t MaxFieldWidth =
    std::max(std::size_t{NameLength}, std::size_t{MarkerCount * NumberWidth});

// "Character3": a block as the window's tabs name it.
inline std::string CharacterName(std::size_t k) { return "Character" + std::to_string(k + 1); }

// count x width as a skip. The count is taken as a signed number and the
// product must stay in 32 bits. A negative count would send the walk
// backwards into fields it has already passed, so it is refused as corrupt.
// `what` names the count for the failure's cause.
inline std::int32_t CheckedListLength(std::int32_t count, std::int32_t width,
                                      const std::string &what)
{
    const std::int64_t product = std::int64_t(count) * width;
    const auto cause = [&] { return what + " is " + std::to_string(count); };
    if (product > std::numeric_limits<std::int32_t>::max() ||
        product < std::numeric_limits<std::int32_t>::min())
        throw EIntOverflow(cause());
    if (product < 0)
        throw ERangeError(cause());
    return static_cast<std::int32_t>(product);
}

// 28 x A, A being the first four bytes of the first counter field.
inline std::int32_t EntryListLength(const TCounterBuffers &counters, std::size_t k)
{
    return CheckedListLength(static_cast<std::int32_t>(DecodeLE32(counters.first.data())),
                             EntryWidth,
                             CharacterName(k) + "'s count of 28-byte entries (A, at block offset 85)");
}

// 30 x B. B is held unsigned but checked as a signed number.
inline std::int32_t SkillListLength(std::uint32_t b, std::size_t k)
{
    return CheckedListLength(static_cast<std::int32_t>(b), SkillListEntryWidth,
                             CharacterName(k) +
                                 "'s count of 30-byte entries after the resistances (B)");
}

// 30 x M, where M counts the marker words that are exactly 1.
inline std::int32_t SlotListLength(const std::array<std::uint32_t, MarkerCount> &markers)
{
    std::int32_t m = 0;
    for (std::uint32_t word : markers)
        if (word == 1)
            ++m;
    return m * SlotEntryWidth;
}

// A visitor provides:
//   Editable(TField)       a field the editor owns
//   Counter(TField)        a layout counter, read from the file by every walk
//   Skip(std::int32_t n)   a stretch passed over, never read or written
//   Block(k)               before the first field of block k
//   BeforeRanks(k) / AfterRanks(k)   around the block's skill ranks
template <class Visitor>
void WalkBlock(std::size_t k, TCharacter &c, TCounterBuffers &counters, Visitor &v)
{
    v.Block(k);
    v.Editable({c.Name, ElementName(FieldIndex("Name"))});
    v.Editable({c.Level, ElementName(FieldIndex("Level"))});
    v.Editable({c.Experience, ElementName(FieldIndex("Experience"))});
    v.Skip(GapAfterExperience);
    v.Editable({c.HitPoints, ElementName(FieldIndex("HitPoints"))});
    v.Skip(GapAfterHitPoints);

    v.Counter({counters.first, {"first counter field", "(A)"}});
    v.Counter({counters.second, {"second counter field"}});
    v.Skip(GapBeforeEntries);
    v.Skip(EntryListLength(counters, k));

    for (std::size_t r = 0; r < ResistanceCount; ++r)
        v.Editable({c.Resistances[r], ElementName(FieldIndex("Resistances"), r)});
    v.Skip(GapAfterResistances);

    v.Counter({c.SkillListCount, {"count of 30-byte entries", "(B)"}});
    v.Skip(SkillListLength(c.SkillListCount, k));

    v.Counter({c.SlotMarkers, {"slot markers", "(M)"}});
    v.Skip(SlotListLength(c.SlotMarkers));

    v.Skip(GapBeforeClass);
    v.Editable({c.ClassIndex, ElementName(FieldIndex("ClassIndex"))});
    v.Skip(GapAfterClass);
    v.Editable({c.SkillPoints, ElementName(FieldIndex("SkillPoints"))});
    v.Skip(GapAfterSkillPoints);

    for (std::size_t s = 0; s < StatCount; ++s) {
        v.Editable({c.Stats[s], ElementName(FieldIndex("Stats"), s)});
        v.Editable({c.PotionFlags[s], ElementName(FieldIndex("PotionFlags"), s)});
    }
    v.Skip(GapAfterStats);

    for (std::size_t s = 0; s < SkillCount; ++s)
        v.Editable({c.SkillLevels[s], ElementName(FieldIndex("SkillLevels"), s)});
    v.BeforeRanks(k);
    for (std::size_t s = 0; s < SkillCount; ++s)
        v.Editable({c.SkillRanks[s], ElementName(FieldIndex("SkillRanks"), s)});
    v.AfterRanks(k);
}

// All four blocks, one after the other with no gap, from PartyOffset.
template <class Visitor>
void WalkParty(TCharacterTable &table, Visitor &v)
{
    TCounterBuffers counters;
    for (std::size_t k = 0; k < CharacterCount; ++k)
        WalkBlock(k, table[k], counters, v);
}

} // namespace savegame
