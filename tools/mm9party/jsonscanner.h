// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A second look at the edits' JSON text, beside Qt's parser, for what Qt's
// parser does not keep: keys that appear twice, and numbers as typed.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace partyjson {

// Numbers as the edits spell them, by path ("characters[0].Level").
using TTypedNumbers = QHash<QString, QString>;

// Scans well-formed JSON text; throws EEditError for a key that appears
// twice in one object. Returns every number as it was typed.
TTypedNumbers ScanJson(const QByteArray &text);

} // namespace partyjson
