// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplesave.h"

#include "format/savegamelayout.h"

#include <algorithm>
#include <string_view>

namespace savegame {

namespace {

using TRandom = std::mt19937;

std::uint32_t Between(TRandom &random, std::uint32_t low, std::uint32_t high)
{
    return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
}

void AppendRandom(std::vector<std::uint8_t> &out, std::size_t count, TRandom &random)
{
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(static_cast<std::uint8_t>(Between(random, 0, 255)));
}

// Appends what a walk would visit; skipped stretches get random bytes.
class TBuildVisitor {
public:
    TBuildVisitor(std::vector<std::uint8_t> &out, TCharacterTable &table, TRandom &random)
        : out_(out), table_(table), random_(random)
    {
    }
    void Editable(const TField &field) { Append(field); }
    void Counter(const TField &field) { Append(field); }
    void Skip(std::int32_t length) { AppendRandom(out_, static_cast<std::size_t>(length), random_); }
    void Block(std::size_t) {}
    void BeforeRanks(std::size_t k) { RanksToFile(table_, k); }
    void AfterRanks(std::size_t k) { RanksFromFile(table_, k); }

private:
    void Append(const TField &field)
    {
        std::array<std::uint8_t, MaxFieldWidth> bytes{};
        field.Store(bytes.data());
        out_.insert(out_.end(), bytes.begin(), bytes.begin() + field.Width());
    }

    std::vector<std::uint8_t> &out_;
    TCharacterTable &table_;
    TRandom &random_;
};

// Windows-1252 bytes; "Léa" carries an accented letter above 127.
constexpr std::array<std::string_view, CharacterCount> SampleNames = {
    "Zenofex", "L\xE9\x61 Brightwater", "Brom Ironhand", "Sylvie"};

void SetName(TCharacter &c, std::string_view name, TRandom &random)
{
    // Leftover bytes after the terminating zero, as a game leaves them.
    for (std::uint8_t &byte : c.Name)
        byte = static_cast<std::uint8_t>(Between(random, 0, 255));
    std::copy(name.begin(), name.end(), c.Name.begin());
    c.Name[name.size()] = 0;
}

// Draws in a fixed order, so that a seed keeps giving the same file; a core
// test keeps every value within what a player may store.
TCharacter SampleCharacter(std::size_t index, TRandom &random)
{
    TCharacter c;
    SetName(c, SampleNames[index], random);
    c.Level = Between(random, 5, 60);
    c.Experience = c.Level * c.Level * 1000 + Between(random, 0, 999);
    c.HitPoints = c.Level * Between(random, 5, 12);
    c.ClassIndex = Between(random, 0, MaxClassIndex);
    c.SkillPoints = Between(random, 0, 40);
    for (std::size_t s = 0; s < StatCount; ++s) {
        c.Stats[s] = Between(random, 8, 80);
        c.PotionFlags[s] = Between(random, 0, 2) == 0 ? 0xFF : 0x00;
    }
    for (std::uint32_t &r : c.Resistances)
        r = Between(random, 0, 50);
    for (std::size_t s = 0; s < SkillCount; ++s) {
        const bool available = Between(random, 0, 3) != 0;
        c.SkillRanks[s] = available ? Between(random, 0, 3) : RankNotAvailable;
        c.SkillLevels[s] = available ? Between(random, 1, 20) : 0;
    }
    // A different layout in every block: B grows with the index, and block
    // k has k + 1 marker words equal to 1 among words that count for nothing.
    c.SkillListCount = static_cast<std::uint32_t>(3 * index + Between(random, 0, 2));
    constexpr std::array<std::uint32_t, 4> uncounted = {0, 2, 257, 0xFFFFFFFFu};
    for (std::uint32_t &marker : c.SlotMarkers)
        marker = uncounted[Between(random, 0, 3)];
    std::array<std::size_t, MarkerCount> slots{};
    for (std::size_t i = 0; i < MarkerCount; ++i)
        slots[i] = i;
    std::shuffle(slots.begin(), slots.end(), random);
    for (std::size_t m = 0; m <= index; ++m)
        c.SlotMarkers[slots[m]] = 1;
    return c;
}

} // namespace

TSampleParty MakeSampleParty(std::uint32_t seed)
{
    TRandom random(seed);
    TSampleParty party;
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        party.table[k] = SampleCharacter(k, random);
        party.entryCounts[k] = static_cast<std::int32_t>(3 * k + Between(random, 0, 2));
    }
    party.tailLength = Between(random, 200, 4000);
    return party;
}

std::vector<std::uint8_t> BuildSaveImage(const TSampleParty &party, std::uint32_t seed)
{
    TRandom random(seed ^ 0x9E3779B9u);
    std::vector<std::uint8_t> out;
    AppendRandom(out, PartyOffset, random);
    TCharacterTable table = party.table;
    TBuildVisitor visitor(out, table, random);
    TCounterBuffers counters;
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        // A in the first counter field; its fifth byte and the whole second
        // field mean nothing, so they get noise.
        EncodeLE32(static_cast<std::uint32_t>(party.entryCounts[k]), counters.first.data());
        counters.first[4] = static_cast<std::uint8_t>(Between(random, 0, 255));
        for (std::uint8_t &byte : counters.second)
            byte = static_cast<std::uint8_t>(Between(random, 0, 255));
        WalkBlock(k, table[k], counters, visitor);
    }
    AppendRandom(out, party.tailLength, random);
    return out;
}

std::array<std::int64_t, CharacterCount + 1> BlockOffsets(const TSampleParty &party)
{
    std::array<std::int64_t, CharacterCount + 1> offsets{};
    offsets[0] = PartyOffset;
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        const TCharacter &c = party.table[k];
        offsets[k + 1] = offsets[k] + FixedBlockLength + std::int64_t(EntryWidth) * party.entryCounts[k] +
                         std::int64_t(SkillListEntryWidth) * c.SkillListCount +
                         SlotListLength(c.SlotMarkers);
    }
    return offsets;
}

std::vector<std::uint8_t> MakeSampleSave(std::uint32_t seed)
{
    return BuildSaveImage(MakeSampleParty(seed), seed);
}

} // namespace savegame
