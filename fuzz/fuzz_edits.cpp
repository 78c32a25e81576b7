// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to mm9party's edits: the scan, the parse and the
// apply onto a sample party. Whatever the text, a refusal is an EEditError
// whose message a terminal shows as it is (no control character, no flood);
// an apply that fails changes nothing, one that succeeds stores exactly the
// values asked for; and what dump --editable prints of the result applies
// back to the same party unchanged.

#include "format/characterfields.h"
#include "format/savegame.h"
#include "format/savegamelayout.h"
#include "memorystream.h"
#include "partyjson.h"
#include "samplesave.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Longer than any message names: a path of the edits' levels with every
// key cut to an excerpt, and the list of a character's keys.
constexpr std::size_t MaxMessage = 4096;

bool Printable(std::string_view message)
{
    for (std::size_t i = 0; i < message.size(); ++i) {
        const auto byte = std::uint8_t(message[i]);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F in UTF-8.
        if (byte == 0xC2 && i + 1 < message.size() && std::uint8_t(message[i + 1]) < 0xA0)
            return false;
    }
    return true;
}

void CheckRefusal(const partyjson::EEditError &error)
{
    const std::string_view message = error.what();
    if (message.empty() || message.size() > MaxMessage)
        std::abort(); // a message nobody can read
    if (!Printable(message))
        std::abort(); // a control character from the edits reaches the terminal
}

const TCharacterTable &SampleParty()
{
    static const TCharacterTable party = [] {
        TCharacterTable table;
        TMemoryStream stream(savegame::MakeSampleSave(3));
        savegame::ReadParty(stream, table);
        return table;
    }();
    return party;
}

// Every edit is stored, and nothing else changed.
void CheckApplied(const partyjson::TPartyEdits &edits, const TCharacterTable &before, const TCharacterTable &after)
{
    TCharacterTable expected = before;
    for (const partyjson::TFieldEdit &edit : edits) {
        const TCharacterField &field = CharacterFields.at(edit.field);
        if (edit.character >= CharacterCount || field.use != TFieldUse::Editable || edit.values.size() != field.count)
            std::abort(); // an edit the parse should have refused
        for (std::size_t i = 0; i < field.count; ++i)
            field.set(expected[edit.character], i, edit.values[i]);
    }
    if (after != expected)
        std::abort(); // the apply stored something else than the edits
    for (const partyjson::TFieldEdit &edit : edits)
        for (std::size_t i = 0; i < edit.values.size(); ++i)
            if (CharacterFields[edit.field].get(after[edit.character], i) != edit.values[i])
                std::abort(); // a value the field cannot hold was let through
}

// What dump --editable prints applies to the same party as no change.
void CheckDumpAppliesBack(const TCharacterTable &party)
{
    const QByteArray dump = partyjson::PartyToJson(party, partyjson::TDumpKeys::EditableOnly).toJson();
    TCharacterTable again = party;
    try {
        partyjson::ApplyEdits(partyjson::ParseEdits(dump), again);
    } catch (const partyjson::EEditError &) {
        std::abort(); // the dump of a party is refused as its own edits
    }
    if (again != party)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    partyjson::TPartyEdits edits;
    try {
        edits = partyjson::ParseEdits(text);
    } catch (const partyjson::EEditError &error) {
        CheckRefusal(error);
        return 0;
    }
    TCharacterTable party = SampleParty();
    try {
        partyjson::ApplyEdits(edits, party);
    } catch (const partyjson::EEditError &error) {
        CheckRefusal(error);
        if (party != SampleParty())
            std::abort(); // a refused apply left some of its edits behind
        return 0;
    }
    CheckApplied(edits, SampleParty(), party);
    CheckDumpAppliesBack(party);
    return 0;
}
