// SPDX-License-Identifier: GPL-3.0-or-later
#include "partyedits.h"

#include "format/characterfields.h"

#include <random>

void EditEveryField(TCharacterTable &table, std::uint32_t seed)
{
    std::mt19937 random(seed);
    // Numbers take any other 32-bit value, as a save writes whatever the
    // record holds: adding 1 to 2^31 never gives back the same value. A
    // class, rank or flag stays within its limits, so that a rank survives
    // the editor's N/A conversion and a flag fits its byte.
    const auto other = [&](std::uint32_t value, std::uint32_t maximum) -> std::uint32_t {
        if (maximum == MaxNumber)
            return value + 1 + random() % 0x7FFFFFFFu;
        return (value + 1 + random() % maximum) % (maximum + 1);
    };
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        TCharacter &c = table[k];
        for (const TCharacterField &field : CharacterFields) {
            if (field.use == TFieldUse::Shown) {
                // The last byte, past the terminating zero: the shown name stays.
                const std::size_t last = field.count - 1;
                field.set(c, last, field.get(c, last) ^ 0x5A);
            } else if (field.use == TFieldUse::Editable) {
                for (std::size_t i = 0; i < field.count; ++i)
                    field.set(c, i, other(field.get(c, i), field.maximum));
            }
        }
    }
}
