// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The party as JSON: the dump of the four records, and edits written in the
// same shape, checked against the rules the editor's window enforces before
// anything is written to a savegame.
//
// Shape: {"characters": [{"Level": 12, "Stats": [..6..], ...}, ...],
//         "codePage": {"number": 1251, "from": "prefix"}}
// A character object may carry "index" (0..3) to say which record it edits;
// otherwise its position in the array says so.

#include "format/codepage.h"
#include "format/party.h"
#include "system/showntext.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace partyjson {

// Edits that cannot be applied. The message says where (a JSON path such as
// characters[1].Stats[2], or a line and column) and what is wrong.
class EEditError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A fault of the edits' text as a whole (empty, not UTF-8): the message
// names the edits itself, and no place in them.
class EEditsTextError : public EEditError {
public:
    using EEditError::EEditError;
};

// Keys of a character object besides its fields'.
constexpr const char *IndexKey = "index";
constexpr const char *NameBytesKey = "NameBytes";
// The edits' shape, as messages give it.
inline const QString EditsShape = QStringLiteral("{\"characters\": [{...}, ...]}");

// The keys a character object takes, for messages: "index, Level, ...".
QString CharacterKeys();
// The keys of the fields a player may change: "Level, Experience, ...".
QString EditableKeys();

enum class TDumpKeys {
    All,          // every field, read-only ones included
    EditableOnly, // only what apply accepts, so the output can be edited and applied
};

// The code page the names were shown in, and why: in the dump beside the
// characters; apply accepts it and ignores it.
inline constexpr const char *CodePageKey = "codePage";
QJsonObject CodePageJson(const codepage::TChoice &choice);

// The names in the choice's code page. EditableOnly has no names, and no
// code page either.
QJsonDocument PartyToJson(const TCharacterTable &table, TDumpKeys keys = TDumpKeys::All,
                          const codepage::TChoice &choice = {});

// One field of one record set to new values (one value for a single number).
struct TFieldEdit {
    std::size_t character = 0;
    std::size_t position = 0; // the entry of "characters" that asked for it, for messages
    std::size_t field = 0;    // position in CharacterFields
    std::vector<std::uint32_t> values;
};
using TPartyEdits = std::vector<TFieldEdit>;

// Parses the edits and checks their shape; throws EEditError on the first
// fault. Any whole number from 0 to 4294967295 passes here: whether a value
// fits its field depends on the record (see CheckEdits). A number is whole
// when its decimal text is: 60.0 and 6e1 are, 60.0000000000000001 is not.
// name: the edits as an EEditsTextError names them.
TPartyEdits ParseEdits(const QByteArray &json, const std::string &name = "EDITS.json");

// Throws EEditError for the first value outside its field's range. A value
// equal to the one the record holds now is accepted even then, so that
// what 'dump --editable' printed applies back to the same file unchanged.
void CheckEdits(const TPartyEdits &edits, const TCharacterTable &table);

// Checks the edits against the records, then stores them; on a fault
// nothing is stored.
void ApplyEdits(const TPartyEdits &edits, TCharacterTable &table);

// One line per editable value that differs, in the words of the field
// table and in its order: "Character1: Level: 12 -> 20".
QStringList DescribeChanges(const TCharacterTable &before, const TCharacterTable &after);

// A party read from a file, with the code page for its names.
struct TShownParty {
    const TCharacterTable &table;
    codepage::TChoice choice;
};

// One line per value, read-only ones included, that differs between two
// parties, in the dump's keys and order: "characters[1].Stats[2]: 40 50".
// Texts are quoted as in JSON. A name differs when its bytes do, and each
// side shows its own in its own code page.
QStringList DescribeDifferences(const TShownParty &left, const TShownParty &right);

// The same differences as a player reads them, character by character in
// the field table's order: "Character2: Dodge rank: Normal -> Master". A
// class or rank past its list shows its number; names are quoted as above.
QStringList DescribeDifferencesInWords(const TShownParty &left, const TShownParty &right);

// Text from the user's input as a message may show it: control characters
// escaped as in JSON and anything past MaxExcerpt characters cut off, so a
// stray megabyte key cannot flood the terminal.
constexpr qsizetype MaxExcerpt = qsizetype(shown::MaxExcerpt);
QString Excerpt(const QString &text);

} // namespace partyjson
