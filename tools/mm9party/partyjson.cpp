// SPDX-License-Identifier: GPL-3.0-or-later
#include "partyjson.h"

#include "format/characterfields.h"
#include "jsonscanner.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace partyjson {

namespace {

// Turns JSON edits into a list of field values, checks and applies that list to a table of
// characters, and renders tables the other way, as a JSON dump or as lines of differences.
// ParseEdits scans the raw text first, gives Qt the scan's rewritten copy, and then judges numbers
// by the scan's map, so the paths built here must be spelled as the scanner spells them. It
// touches no table: CheckEdits holds the values against the records, and ApplyEdits runs it before
// the first write. The CharacterFields table drives both directions, and a field's use decides
// whether it is edited, only shown, or refused.
constexpr const char *LayoutCounterRefusal =
    "it is a layout counter of the savegame, which a save never writes";

// The name is shown but never written back, as in the editor. The dump
// gives it as text under the field's key and as its bytes under NameBytesKey.
constexpr const char *NameRefusal = "the editor never changes a character's name";

// Ends in EEditError, which main answers with the usage status. Because it does not return,
// callers go on after a failed test without an else and may rely on what the test established.
[[noreturn]] void Fail(const QString &message) { throw EEditError(message.toStdString()); }

// For keys that are known but fixed; a key nobody knows gets its own message in ParseCharacter,
// with the list of keys that are taken.
[[noreturn]] void Refuse(const QString &fieldPath, const char *reason)
{
    Fail(QStringLiteral("%1 cannot be changed: %2; leave it out (dump --editable prints only "
                        "what can be changed)")
             .arg(fieldPath, QLatin1String(reason)));
}

// The result is a lookup key as well as text for messages: WholeNumber finds a number in the
// scan's map by this spelling. The position counts entries of the edits' array from 0 and is not
// the number of the character when the entry has an index.
QString CharacterPath(qsizetype position) { return QStringLiteral("characters[%1]").arg(position); }

// "characters[1].Stats": a field of the character at that position.
QString KeyPath(qsizetype position, const QString &key) { return CharacterPath(position) + QLatin1Char('.') + key; }

QString ElementPath(const QString &path, std::size_t i) { return QStringLiteral("%1[%2]").arg(path).arg(i); }

// Only a boolean is given by its value; the rest are named by kind, since a number here is the
// scan's 0 and not what was typed. QJsonObject::value gives Undefined for an absent key, so a
// missing "characters" reads as "found nothing".
QString Describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// Takes the number as text because some have no integer to print: 1e400 is shown as typed, while
// CheckEdits passes digits it made from the value.
[[noreturn]] void OutOfRange(const QString &path, const QString &number, std::uint32_t maximum)
{
    Fail(QStringLiteral("%1: %2 is out of range (0 to %3)").arg(path, number).arg(maximum));
}

// Any value a record can hold; the field's own range (maximum, named in the
// messages) is checked against the record later. The number is judged by
// its text, as typed: as a double, 60.0000000000000001 would read 60 and
// 9007199254740993 ...992.
std::uint32_t WholeNumber(const QJsonValue &value, const QString &path, std::uint32_t maximum,
                          const TTypedNumbers &typed)
{
    // This test comes before the lookup because a string, null or array has no entry in the map;
    // without it, a plain mistake in the edits would end in the logic_error below.
    if (!value.isDouble())
        Fail(QStringLiteral("%1: expected a whole number from 0 to %2, found %3")
                 .arg(path)
                 .arg(maximum)
                 .arg(Describe(value)));
    // The QJsonValue itself cannot be read for the number: the scan wrote a 0 in its place. A path
    // missing from the map means that the scanner and this code disagree, which is no error in the
    // edits, hence logic_error and not Fail.
    const auto number = typed.constFind(path);
    if (number == typed.cend())
        throw std::logic_error("the scan saw no number at " + path.toStdString());
    // 60.5 stops here. -1 and 1e400 are whole but carry no value, so they stop at the next test as
    // out of range. 300 gets through even where the maximum is 200, and the caller has to deal
    // with it.
    if (!number->whole)
        Fail(QStringLiteral("%1: %2 is not a whole number").arg(path, number->typed));
    if (!number->value)
        OutOfRange(path, number->typed, maximum);
    return *number->value;
}

QString EscapeControls(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0))
            escaped += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

// A JSON string literal, for texts in the lines of a diff.
QString Quoted(const QString &text)
{
    // Backslashes are doubled first. Done after the quotes, the backslash put before each quote
    // would be doubled too and the quote would end the literal. The control characters come last
    // for the same reason, as their escapes bring backslashes of their own.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + EscapeControls(escaped) + QLatin1Char('"');
}

// The result points at the key's own characters and copies nothing, so it is good only as long as
// they are. The length is passed along, so the key needs no zero at its end.
QLatin1String KeyOf(const TCharacterField &field)
{
    return QLatin1String(field.key.data(), qsizetype(field.key.size()));
}

// The key of the name, the one field the dump shows as text.
QLatin1String NameKey()
{
    // Relies on the field table holding a Shown field, and takes the first one: the search result
    // is used without a test.
    const auto name = std::find_if(CharacterFields.begin(), CharacterFields.end(),
                                   [](const TCharacterField &field) { return field.use == TFieldUse::Shown; });
    return KeyOf(*name);
}

// A name as the game keeps it: the bytes before the first zero.
QByteArray NameBytes(const TCharacter &character)
{
    // With no zero in the array, find gives its end and the whole array is the name. The bytes 41
    // 6E 6E 00 7A give the three bytes of "Ann"; the 7A after the zero is left to HexOf.
    const auto end = std::find(character.Name.begin(), character.Name.end(), std::uint8_t{0});
    return QByteArray(reinterpret_cast<const char *>(character.Name.data()), qsizetype(end - character.Name.begin()));
}

// A name as the dump shows it, in the file's code page.
QString ShownName(const codepage::TChoice &choice, const TCharacter &character)
{
    return QString::fromStdU16String(codepage::DecodeName(choice.page, character.Name));
}

// All the name's bytes, as the dump's NameBytes shows them.
QString HexOf(const TCharacter &character)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(character.Name.data()), qsizetype(character.Name.size())).toHex());
}

// "Character2", as the window's tabs name the character at that position.
QString CharacterWord(std::size_t position) { return QStringLiteral("Character%1").arg(position + 1); }

QString Word(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// A value as its control shows it: a class or rank by its name, anything
// past those lists (a save may hold it) by its number.
QString WordedValue(const TCharacterField &field, std::uint32_t value)
{
    if (field.control == TControlKind::ClassBox && value < ClassNames.size())
        return Word(ClassNames[value]);
    if (field.control == TControlKind::RankBox && value < RankNames.size())
        return Word(RankNames[value]);
    return QString::number(value);
}

// "Dodge rank", or "slot markers (M)[15]" where all elements share a name.
QString WordedElement(const TCharacterField &field, std::size_t element)
{
    const QString name = QString::fromStdString(field.PersonName(element));
    return field.isArray && field.names.subjects.empty() ? ElementPath(name, element) : name;
}

// "Character2: Dodge rank: Normal -> Master".
QString WordedLine(std::size_t position, const QString &what, const QString &old, const QString &now)
{
    return QStringLiteral("%1: %2: %3 -> %4").arg(CharacterWord(position), what, old, now);
}

// The lines of one field whose values differ, element by element.
void AddWordedValues(QStringList &lines, std::size_t position, const TCharacterField &field, const TCharacter &a,
                     const TCharacter &b)
{
    // Each element is compared by itself, so an array with one changed value gives one line and
    // equal fields give none.
    for (std::size_t i = 0; i < field.count; ++i) {
        const std::uint32_t old = field.get(a, i);
        const std::uint32_t now = field.get(b, i);
        if (old != now)
            lines << WordedLine(position, WordedElement(field, i), WordedValue(field, old), WordedValue(field, now));
    }
}

} // namespace

QString EditableKeys()
{
    QStringList keys;
    for (const TCharacterField &field : CharacterFields)
        if (field.use == TFieldUse::Editable)
            keys << KeyOf(field);
    return keys.join(QStringLiteral(", "));
}

// These are the keys an entry may carry without being refused. The name, its bytes and the layout
// counters are left out on purpose: ParseCharacter knows them but turns them down with a reason.
QString CharacterKeys()
{
    QStringList keys{QString::fromLatin1(IndexKey)};
    for (const TCharacterField &field : CharacterFields)
        if (field.use == TFieldUse::Editable)
            keys << KeyOf(field);
    return keys.join(QStringLiteral(", "));
}

namespace {

// Gets the scan's copy of the text, not the typed one. The error offset still fits what the user
// typed, because the copy keeps the line and column of every place.
QJsonDocument ParseDocument(const QByteArray &json)
{
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        const auto [line, column] = LineAndColumn(json, error.offset);
        Fail(QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(error.errorString()));
    }
    return document;
}

// A text that holds no edits at all, or edits in another encoding.
void CheckText(const QByteArray &text, const std::string &name)
{
    // Blanks alone are empty to whoever wrote them (echo > edits.json).
    const bool blank = std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    // all_of is also true when there are no bytes at all, so an empty text ends here too.
    if (blank)
        throw EEditsTextError(name + " is empty");
    // JSON begins with a character below U+0080: in UTF-16, one of its two
    // bytes is 0.
    const bool utf16 = text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF") ||
                       (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'));
    // An opening brace is 7B 00 in little-endian and 00 7B in big-endian UTF-16, so texts without
    // a byte order mark are caught as well. This has to come before the scan, which would only
    // complain about a place in the text.
    if (utf16)
        throw EEditsTextError(name + " is UTF-16 text; save it as UTF-8");
}

// The edit arrives with its values empty, is filled here and then moved to the list. The values
// stand in element order, and CheckEdits and ApplyEdits take a value's place as its element
// number.
void ParseField(const QJsonValue &value, const QString &path, TFieldEdit edit, TPartyEdits &edits,
                const TTypedNumbers &typed)
{
    const TCharacterField &field = CharacterFields[edit.field];
    if (!field.isArray) {
        edit.values.push_back(WholeNumber(value, path, field.maximum, typed));
    } else {
        if (!value.isArray())
            Fail(QStringLiteral("%1: expected an array of %2 whole numbers, found %3")
                     .arg(path)
                     .arg(field.count)
                     .arg(Describe(value)));
        const QJsonArray array = value.toArray();
        // The count must match exactly because value i goes to element i. To change one element,
        // the edits repeat the others as they are.
        if (static_cast<std::size_t>(array.size()) != field.count)
            Fail(QStringLiteral("%1: expected %2 values, found %3").arg(path).arg(field.count).arg(array.size()));
        for (std::size_t i = 0; i < field.count; ++i)
            edit.values.push_back(
                WholeNumber(array[static_cast<qsizetype>(i)], ElementPath(path, i), field.maximum, typed));
    }
    edits.push_back(std::move(edit));
}

// The position is the entry's place in the edits, used for paths; the character is the record to
// change. In [{"index": 2, "Level": 60}] they are 0 and 2, and the number is looked up as
// characters[0].Level. QJsonObject walks its keys sorted, so with several bad keys the first in
// that order is reported, not the first typed.
void ParseCharacter(const QJsonObject &object, std::size_t position, std::size_t character, TPartyEdits &edits,
                    const TTypedNumbers &typed)
{
    const QString path = CharacterPath(qsizetype(position));
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString key = it.key();
        const QString fieldPath = KeyPath(qsizetype(position), key);
        // ParseEdits has already read the index and turned it into the character passed in.
        if (key == QLatin1String(IndexKey))
            continue;
        // The dump adds this key beside those of the field table, so it is tested before the
        // lookup, to be refused with the name's reason and not as an unknown key.
        if (key == QLatin1String(NameBytesKey))
            Refuse(fieldPath, NameRefusal);
        const auto field = std::find_if(CharacterFields.begin(), CharacterFields.end(),
                                        [&](const TCharacterField &f) { return key == KeyOf(f); });
        // Keys are compared with case, so "level" is not "Level". All three texts go into one arg
        // call: the key is the user's own, and with chained calls a "%3" inside it would be
        // replaced as well.
        if (field == CharacterFields.end())
            Fail(QStringLiteral("%1: unknown key \"%2\"; a character takes %3").arg(path, Excerpt(key), CharacterKeys()));
        if (field->use == TFieldUse::Shown)
            Refuse(fieldPath, NameRefusal);
        if (field->use == TFieldUse::LayoutCounter)
            Refuse(fieldPath, LayoutCounterRefusal);
        // The distance from the table's start is the field's index, by which CheckEdits and
        // ApplyEdits find the field again.
        ParseField(it.value(), fieldPath,
                   {character, position, static_cast<std::size_t>(field - CharacterFields.begin()), {}}, edits,
                   typed);
    }
}

} // namespace

QJsonObject CodePageJson(const codepage::TChoice &choice)
{
    const std::string_view from = codepage::SourceKey(choice.source);
    return {{QLatin1String("number"), choice.page},
            {QLatin1String("from"), QString::fromLatin1(from.data(), qsizetype(from.size()))}};
}

// With EditableOnly the result can go straight back through ParseEdits; with All it would be
// refused at the name. No index is written: an entry's place in the array is its character, which
// is also what ParseEdits assumes when there is none.
QJsonDocument PartyToJson(const TCharacterTable &table, TDumpKeys keys, const codepage::TChoice &choice)
{
    QJsonArray characters;
    for (const TCharacter &c : table.entries) {
        QJsonObject object;
        for (const TCharacterField &field : CharacterFields) {
            if (field.use != TFieldUse::Editable && keys == TDumpKeys::EditableOnly)
                continue;
            if (field.use == TFieldUse::Shown) {
                object.insert(KeyOf(field), QString::fromStdU16String(codepage::DecodeName(choice.page, c.Name)));
                const QByteArray raw(reinterpret_cast<const char *>(c.Name.data()), static_cast<qsizetype>(c.Name.size()));
                object.insert(QLatin1String(NameBytesKey), QString::fromLatin1(raw.toHex()));
            } else if (!field.isArray) {
                // Widened to qint64 because QJsonValue has no unsigned constructor, and an int
                // would turn values from 2147483648 up negative.
                object.insert(KeyOf(field), qint64(field.get(c, 0)));
            } else {
                QJsonArray values;
                for (std::size_t i = 0; i < field.count; ++i)
                    values.append(qint64(field.get(c, i)));
                object.insert(KeyOf(field), values);
            }
        }
        characters.append(object);
    }
    QJsonObject party{{QLatin1String("characters"), characters}};
    if (keys == TDumpKeys::All)
        party.insert(QLatin1String(CodePageKey), CodePageJson(choice));
    return QJsonDocument(party);
}

// Gives back the edits without having seen a savegame, so field values may still be past their
// maximum and need CheckEdits. Any failure throws and no partial list comes out. An empty
// "characters" array, or entries without fields, give an empty list, which is no error.
TPartyEdits ParseEdits(const QByteArray &json, const std::string &name)
{
    // A byte order mark, as some Windows editors write one, is no part of
    // the edits: the scan and the parse both start after it.
    const QByteArray text = json.startsWith("\xEF\xBB\xBF") ? json.mid(3) : json;
    CheckText(text, name);
    const TScannedEdits scanned = ScanEdits(text);
    const QJsonDocument document = ParseDocument(scanned.forParser);
    // Reached only when Qt accepted the text, as ParseDocument throws otherwise. Going on is no
    // choice: the scan stopped at this place, so numbers after it may be missing from its map.
    if (scanned.notJsonAt) {
        // Qt's parser took what the scan did not: the scan has the last word.
        const auto [line, column] = LineAndColumn(text, *scanned.notJsonAt);
        Fail(QStringLiteral("line %1, column %2: illegal value").arg(line).arg(column));
    }
    const TTypedNumbers &typed = scanned.numbers;
    const QString shape = EditsShape;
    if (!document.isObject())
        Fail(QStringLiteral("the edits must be a JSON object of the form %1").arg(shape));
    const QJsonObject top = document.object();
    for (auto it = top.begin(); it != top.end(); ++it)
        // What dump says of its names is no edit: taken and left alone.
        if (it.key() != QLatin1String("characters") && it.key() != QLatin1String(CodePageKey))
            Fail(QStringLiteral("unknown key \"%1\" at the top level; the edits have the form %2")
                     .arg(Excerpt(it.key()), shape));
    const QJsonValue list = top.value(QLatin1String("characters"));
    if (!list.isArray())
        Fail(QStringLiteral("characters: expected an array of character objects, found %1").arg(Describe(list)));
    const QJsonArray characters = list.toArray();
    // Fewer entries than characters are fine. The upper limit also keeps a position usable as a
    // character number, which it becomes below when an entry has no index.
    if (characters.size() > qsizetype(CharacterCount))
        Fail(QStringLiteral("characters: %1 entries, but the party has %2 characters")
                 .arg(characters.size())
                 .arg(CharacterCount));

    TPartyEdits edits;
    std::array<qsizetype, CharacterCount> editedBy;
    // -1 stands for "no entry yet", since 0 is a real position; the array has no defined content
    // before this.
    editedBy.fill(-1);
    for (qsizetype position = 0; position < characters.size(); ++position) {
        const QString path = CharacterPath(position);
        if (!characters[position].isObject())
            Fail(QStringLiteral("%1: expected a character object, found %2").arg(path, Describe(characters[position])));
        const QJsonObject object = characters[position].toObject();
        std::size_t character = static_cast<std::size_t>(position);
        if (object.contains(QLatin1String(IndexKey))) {
            const QString indexPath = path + QLatin1String(".index");
            character = WholeNumber(object.value(QLatin1String(IndexKey)), indexPath, CharacterCount - 1, typed);
            // WholeNumber only names the maximum in its messages and would return 7 for an index
            // of 7. No later check looks at the index, and it is about to subscript editedBy, so
            // the range is enforced here.
            if (character >= CharacterCount)
                OutOfRange(indexPath, QString::number(character), CharacterCount - 1);
        }
        // Two entries for one record would make the result depend on their order.
        if (editedBy[character] >= 0)
            Fail(QStringLiteral("%1: character %2 is already edited by %3")
                     .arg(path)
                     .arg(character)
                     .arg(CharacterPath(editedBy[character])));
        editedBy[character] = position;
        ParseCharacter(object, static_cast<std::size_t>(position), character, edits, typed);
    }
    return edits;
}

// A value past the maximum passes if the record already holds it, so a savegame with odd values
// can be dumped and applied again. With a maximum of 200 and 300 in the record, 300 is accepted
// and 301 is not. Messages use the entry's position, the comparison the character it edits.
void CheckEdits(const TPartyEdits &edits, const TCharacterTable &table)
{
    for (const TFieldEdit &edit : edits) {
        const TCharacterField &field = CharacterFields[edit.field];
        const QString path = KeyPath(qsizetype(edit.position), KeyOf(field));
        for (std::size_t i = 0; i < edit.values.size(); ++i) {
            const std::uint32_t value = edit.values[i];
            if (value > field.maximum && value != field.get(table[edit.character], i))
                OutOfRange(!field.isArray ? path : ElementPath(path, i), QString::number(value), field.maximum);
        }
    }
}

// The whole list is checked before anything is written, so a refused value leaves the table as it
// was.
void ApplyEdits(const TPartyEdits &edits, TCharacterTable &table)
{
    CheckEdits(edits, table);
    for (const TFieldEdit &edit : edits)
        for (std::size_t i = 0; i < edit.values.size(); ++i)
            CharacterFields[edit.field].set(table[edit.character], i, edit.values[i]);
}

// Covers the editable fields only, in the order of the field table. An edit that sets a value the
// record already had gives no line.
QStringList DescribeChanges(const TCharacterTable &before, const TCharacterTable &after)
{
    QStringList lines;
    for (std::size_t k = 0; k < CharacterCount; ++k)
        for (const TCharacterField &field : CharacterFields)
            if (field.use == TFieldUse::Editable)
                AddWordedValues(lines, k, field, before[k], after[k]);
    return lines;
}

// Unlike DescribeChanges, this takes in the layout counters and the name, since two savegames may
// differ in those as well.
QStringList DescribeDifferencesInWords(const TShownParty &left, const TShownParty &right)
{
    QStringList lines;
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        const TCharacter &a = left.table[k];
        const TCharacter &b = right.table[k];
        for (const TCharacterField &field : CharacterFields) {
            if (field.use != TFieldUse::Shown) {
                AddWordedValues(lines, k, field, a, b);
                continue;
            }
            // The same bytes are the same name, whatever each file's code
            // page makes of them; bytes past the zero differ only as bytes.
            const QString what = QString::fromStdString(field.PersonName(0));
            // Each name is decoded with its own file's code page, so two names with different
            // bytes may still print alike. Names that differ here get this line alone, without the
            // one for the bytes.
            if (NameBytes(a) != NameBytes(b))
                lines << WordedLine(k, what, Quoted(ShownName(left.choice, a)),
                                    Quoted(ShownName(right.choice, b)));
            else if (a.Name != b.Name)
                lines << WordedLine(k, what + QStringLiteral(" bytes"), Quoted(HexOf(a)), Quoted(HexOf(b)));
        }
    }
    return lines;
}

// Compares the two parties as dumps, so every path in a line is one the dump prints. Both are made
// with All and so have the same keys. When the names differ, the line for NameBytesKey follows as
// well, because that key is compared like any other string; it is also where bytes after the zero
// show up. The code pages themselves are not compared.
QStringList DescribeDifferences(const TShownParty &left, const TShownParty &right)
{
    // Arrays are taken apart before this is called, so it meets only the strings and whole numbers
    // that PartyToJson writes.
    const auto shown = [](const QJsonValue &value) {
        return value.isString() ? Quoted(value.toString()) : QString::number(value.toInteger());
    };
    const QJsonArray lefts =
        PartyToJson(left.table, TDumpKeys::All, left.choice).object().value(QLatin1String("characters")).toArray();
    const QJsonArray rights =
        PartyToJson(right.table, TDumpKeys::All, right.choice).object().value(QLatin1String("characters")).toArray();
    const QString nameKey = NameKey();
    QStringList lines;
    for (qsizetype k = 0; k < lefts.size(); ++k) {
        const QJsonObject a = lefts[k].toObject();
        const QJsonObject b = rights[k].toObject();
        // A QJsonObject walks its keys in the order the dump prints them.
        for (auto it = a.begin(); it != a.end(); ++it) {
            const QString path = KeyPath(k, it.key());
            const QJsonValue other = b.value(it.key());
            if (it.key() == nameKey) {
                // The same bytes are the same name, whatever each file's
                // code page makes of them.
                if (NameBytes(left.table[std::size_t(k)]) != NameBytes(right.table[std::size_t(k)]))
                    lines << QStringLiteral("%1: %2 %3").arg(path, shown(it.value()), shown(other));
                continue;
            }
            if (!it.value().isArray()) {
                if (it.value() != other)
                    lines << QStringLiteral("%1: %2 %3").arg(path, shown(it.value()), shown(other));
                continue;
            }
            const QJsonArray as = it.value().toArray();
            const QJsonArray bs = other.toArray();
            // Both arrays were written with the same field's count, so the left one's size is good
            // for both.
            for (qsizetype i = 0; i < as.size(); ++i)
                if (as[i] != bs[i])
                    lines << QStringLiteral("%1: %2 %3").arg(ElementPath(path, std::size_t(i)), shown(as[i]), shown(bs[i]));
        }
    }
    return lines;
}

QString Excerpt(const QString &text) { return QString::fromStdString(shown::Excerpt(text.toStdString())); }

} // namespace partyjson
