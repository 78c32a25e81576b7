// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to find's test of a *.hdr file: the party area of a
// savegame (the bytes before it are zeros), read by the walk, then taken for
// a party or not. A party it takes has four names of printable bytes, and
// the line find prints of it, in every code page, is text a terminal shows
// as it is: UTF-8 without a control character.

#include "format/codepage.h"
#include "format/savegame.h"
#include "format/savegamelayout.h"
#include "memorystream.h"
#include "search/savegamesearch.h"
#include "system/failures.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool IsName(const TCharacter &character)
{
    const auto end = std::find(character.Name.begin(), character.Name.end(), std::uint8_t(0));
    return end != character.Name.begin() && end != character.Name.end() &&
           std::none_of(character.Name.begin(), end, [](std::uint8_t byte) { return byte < 0x20 || byte == 0x7F; });
}

bool ShowsAsItIs(const std::string &line)
{
    const QString text = QString::fromUtf8(line.data(), qsizetype(line.size()));
    if (text.toStdString() != line)
        return false; // not UTF-8
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TCharacterTable party;
    try {
        TMemoryStream stream(std::vector<std::uint8_t>(data, data + size), savegame::PartyOffset);
        savegame::ReadParty(stream, party);
    } catch (const EFailure &) {
        return 0; // find passes over it
    }
    const bool taken = savegamesearch::LooksLikeParty(party);
    if (taken != std::all_of(party.entries.begin(), party.entries.end(), IsName))
        std::abort(); // a party of other names than the game writes
    if (!taken)
        return 0;
    for (const int page : codepage::Pages)
        for (const TCharacter &character : party.entries)
            if (const std::string line = savegamesearch::CharacterSummary(character, page); !ShowsAsItIs(line)) {
                std::fprintf(stderr, "code page %d: %s\n", page, QByteArray::fromStdString(line).toHex(' ').data());
                std::abort(); // find's line carries what a terminal takes for a command
            }
    return 0;
}
