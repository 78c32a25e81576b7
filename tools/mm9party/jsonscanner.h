// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A first look at the edits' JSON text, before Qt's parser builds anything:
// what Qt's parser does not keep (keys that appear twice, numbers as typed),
// and a document whose shape cannot be edits, refused while it is scanned,
// so that a large one costs neither time nor memory.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace partyjson {

// A number as the edits spell it, judged by its decimal text rather than by
// the double a parser rounds it to: 60.0000000000000001 is no whole number.
struct TTypedNumber {
    QString typed;      // as typed; a long one cut as Excerpt cuts it
    bool whole = false; // its text names a whole number: 60, 60.0, 6e1, -0
    // A whole number from 0 to 4294967295; none for one beyond (1e400, -1).
    std::optional<std::uint32_t> value;
};

// By path: "characters[0].Level".
using TTypedNumbers = QHash<QString, TTypedNumber>;

struct TScannedEdits {
    TTypedNumbers numbers;
    // The text for Qt's parser: each number the scan judged is written as
    // a 0 padded with blanks to its length, so that no double is made of
    // it (1e400 would make none) and every place keeps its line and column.
    QByteArray forParser;
    // Where the scan met text that is not JSON, for Qt's parser to say what
    // is wrong there; none when the scan read the whole text.
    std::optional<qsizetype> notJsonAt;
};

// Throws EEditError for a key that appears twice in one object, for a
// shape no edits have (a top level that is no object or has another key
// than "characters" and the dump's "codePage", more than four characters, a
// character that is an array or has an unknown key, an array longer than its
// field, or more levels than the edits use) and for a number JSON does not
// write (007, 0x10, 60.), with its line and column. Stops quietly at other
// text that is not JSON, for Qt's parser to say where.
TScannedEdits ScanEdits(const QByteArray &text);

// Line and column (both from 1, the column in characters) of a byte offset
// into UTF-8 text.
std::pair<qsizetype, qsizetype> LineAndColumn(const QByteArray &text, qsizetype offset);

} // namespace partyjson
