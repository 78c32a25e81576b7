// SPDX-License-Identifier: GPL-3.0-or-later
#include "partyedits.h"

#include <random>

void EditEveryField(TCharacterTable &table, std::uint32_t seed)
{
    std::mt19937 random(seed);
    // Adding 1 to 2^31 never gives back the same 32-bit value.
    auto other = [&](std::uint32_t value) { return value + 1 + random() % 0x7FFFFFFFu; };
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        TCharacter &c = table[k];
        c.Name.back() ^= 0x5A; // past the terminating zero: the shown name stays
        c.Level = other(c.Level);
        c.Experience = other(c.Experience);
        c.HitPoints = other(c.HitPoints);
        c.ClassIndex = other(c.ClassIndex);
        c.SkillPoints = other(c.SkillPoints);
        for (auto &v : c.Resistances) v = other(v);
        for (auto &v : c.Stats) v = other(v);
        for (auto &f : c.PotionFlags) f = std::uint8_t(f ^ (1 + random() % 255));
        for (auto &v : c.SkillLevels) v = other(v);
        for (auto &r : c.SkillRanks) r = (r + 1 + random() % 4) % 5; // 0..4, never the same
    }
}
