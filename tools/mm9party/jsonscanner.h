// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A first look at the edits' JSON text, before Qt's parser builds anything:
// what Qt's parser does not keep (keys that appear twice, numbers as typed),
// and a document whose shape cannot be edits, refused while it is scanned,
// so that a large one costs neither time nor memory.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace partyjson {

// Numbers as the edits spell them, by path ("characters[0].Level"); a long
// one cut as Excerpt cuts it.
using TTypedNumbers = QHash<QString, QString>;

// Throws EEditError for a key that appears twice in one object, and for a
// shape no edits have: a top level that is no object or has another key
// than "characters" and the dump's "codePage", more than four characters, a character that is an
// array or has an unknown key, an array longer than its field, or more
// levels than the edits use. Stops quietly at text that is not JSON, for
// Qt's parser to say where. Returns every number as it was typed.
TTypedNumbers ScanEdits(const QByteArray &text);

} // namespace partyjson
