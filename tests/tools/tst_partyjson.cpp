// SPDX-License-Identifier: GPL-3.0-or-later
// The party as JSON: what dump prints for each field, and which edits apply
// accepts or refuses, checked without any file.

#include "partyjson.h"
#include "samplesave.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

#include <functional>

using namespace partyjson;

using TChange = std::function<void(TCharacterTable &)>;
// Registers the callable with Qt's metatype system, through which addColumn and QFETCH carry
// column values. That lets a table row hold an edit of the party as code, next to the JSON or
// message it belongs to.
Q_DECLARE_METATYPE(TChange)

namespace {

// Dumps the whole table, then picks entry k of "characters". QJson lookups give undefined values
// instead of failing, so an absent character comes back as an empty object and shows up in the
// caller's comparison.
QJsonObject dumpedCharacter(const TCharacterTable &table, int k, TDumpKeys keys = TDumpKeys::All)
{
    return PartyToJson(table, keys).object().value("characters").toArray().at(k).toObject();
}

// An element that is no integer becomes -1, a value none of the compared records hold, and a value
// that is no array becomes an empty list. A wrong type in the dump therefore fails the comparison.
QList<qint64> numbers(const QJsonValue &value)
{
    QList<qint64> out;
    for (const QJsonValue &v : value.toArray())
        out << v.toInteger(-1);
    return out;
}

// Widens a record's array to the type the JSON overload returns, so both sides compare as signed
// 64-bit numbers and 4294967295 stays positive.
template <class T, std::size_t N>
QList<qint64> numbers(const std::array<T, N> &values)
{
    return QList<qint64>(values.begin(), values.end());
}

// Fills a name field the way a record holds it: input past NameLength is cut and the rest of the
// field stays zero. Input of the full length leaves no terminating zero.
std::array<std::uint8_t, NameLength> nameOf(const QByteArray &bytes)
{
    std::array<std::uint8_t, NameLength> name{};
    std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), NameLength), name.begin());
    return name;
}

// Fills all of the field with nonzero bytes. Setting the low bit keeps each byte odd even after
// the cut to 8 bits: at i = 7 with seed 0, 259 becomes 3. Seeds 0 and 1 differ at i = 1, giving 37
// and 39.
QByteArray sampleName(int seedOfNoise)
{
    QByteArray bytes(NameLength, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 37 + seedOfNoise) | 1);
    return bytes;
}

} // namespace

// Qt Test runs each private slot as one test, and a slot with a partner named _data once per row
// of that table. The tests go through PartyToJson, ParseEdits, ApplyEdits and the three Describe
// functions. Each builds its own tables, so the tests share no state and their order does not
// matter.
class TestPartyJson : public QObject {
    Q_OBJECT

private slots:
    void dumpPutsEveryFieldUnderItsOwnKey();
    void dumpEditableOnlyLeavesOutWhatApplyRefuses();
    void nameIsDecodedAsWindows1252_data();
    void nameIsDecodedAsWindows1252();
    void nameIsShownInTheChosenCodePage();
    void editsFromADumpRestoreEveryEditableField();
    void acceptedEdits_data();
    void acceptedEdits();
    void refusedEdits_data();
    void refusedEdits();
    void valuesTheRecordHoldsAreKeptOutsideTheRange_data();
    void valuesTheRecordHoldsAreKeptOutsideTheRange();
    void changesAreListedValueByValue();
    void differencesAreListedInTheDumpsOrder();
    void differencesInWords_data();
    void differencesInWords();
    void differencesInWordsFollowTheTablesOrder();
    void namesDifferByTheirBytesAndShowInTheirOwnCodePage();
};

// Every field gets a value no other field has, in a record other than the
// first, so a swapped key, a misplaced element or a wrong record shows.
void TestPartyJson::dumpPutsEveryFieldUnderItsOwnKey()
{
    TCharacterTable table;
    // Edits go through this reference into record 2, while the neighbouring records keep their
    // default values for the check at the end.
    TCharacter &c = table[2];
    c.Name = nameOf(QByteArray("\xAB\xCD\xEF", 3));
    c.Level = 1001;
    c.Experience = 1002;
    c.HitPoints = 1003;
    c.ClassIndex = 1004;
    c.SkillPoints = 1005;
    // Each array starts at its own thousand, so an element found under a wrong key is recognisable
    // by its size. The potion flags are single bytes and start at 10 instead, which gives 10 to 15
    // for the six of them.
    for (std::size_t i = 0; i < StatCount; ++i) {
        c.Stats[i] = 2000 + i;
        c.PotionFlags[i] = std::uint8_t(10 + i);
    }
    for (std::size_t i = 0; i < ResistanceCount; ++i)
        c.Resistances[i] = 3000 + i;
    for (std::size_t i = 0; i < SkillCount; ++i) {
        c.SkillLevels[i] = 4000 + i;
        c.SkillRanks[i] = 5000 + i;
    }
    c.SkillListCount = 6000;
    for (std::size_t i = 0; i < MarkerCount; ++i)
        c.SlotMarkers[i] = 7000 + i;
    c.SlotMarkers[15] = 4294967295u; // the largest u32 must come out exact

    const QJsonObject json = dumpedCharacter(table, 2);
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order of fields in the record. Comparing the full list catches an extra key as well as a
    // missing one.
    QCOMPARE(json.keys(), QStringList({"ClassIndex", "Experience", "HitPoints", "Level", "Name", "NameBytes",
                                       "PotionFlags", "Resistances", "SkillLevels", "SkillListCount",
                                       "SkillPoints", "SkillRanks", "SlotMarkers", "Stats"}));
    QCOMPARE(json["Name"].toString(), QString::fromUtf8("\u00AB\u00CD\u00EF"));
    // NameBytes is the entire field in lowercase hex, two digits a byte, including the zeros after
    // the text. The three bytes set above give "abcdef", and every remaining byte gives "00".
    QCOMPARE(json["NameBytes"].toString(), QString("abcdef") + QString("00").repeated(NameLength - 3));
    QCOMPARE(json["Level"].toInteger(), 1001);
    QCOMPARE(json["Experience"].toInteger(), 1002);
    QCOMPARE(json["HitPoints"].toInteger(), 1003);
    QCOMPARE(json["ClassIndex"].toInteger(), 1004);
    QCOMPARE(json["SkillPoints"].toInteger(), 1005);
    // The expected side is read back from the record, so an element moved by one place shows as a
    // difference between neighbouring numbers.
    QCOMPARE(numbers(json["Stats"]), numbers(c.Stats));
    QCOMPARE(numbers(json["PotionFlags"]), numbers(c.PotionFlags));
    QCOMPARE(numbers(json["Resistances"]), numbers(c.Resistances));
    QCOMPARE(numbers(json["SkillLevels"]), numbers(c.SkillLevels));
    QCOMPARE(numbers(json["SkillRanks"]), numbers(c.SkillRanks));
    QCOMPARE(json["SkillListCount"].toInteger(), 6000);
    QCOMPARE(numbers(json["SlotMarkers"]), numbers(c.SlotMarkers));

    // The printed text, not just Qt's reading of it, carries the exact value.
    QVERIFY(PartyToJson(table).toJson().contains("4294967295"));
    // Record 1 was not touched. A dump that repeated one record for all entries would show 1001
    // here.
    QCOMPARE(dumpedCharacter(table, 1)["Level"].toInteger(), 0);
}

// The expected object is derived from the full dump by taking out the four keys that apply refuses
// to change. An editable key that got lost, or a value that differs between the two modes, fails
// as surely as a read-only key left in.
void TestPartyJson::dumpEditableOnlyLeavesOutWhatApplyRefuses()
{
    const TCharacterTable table = savegame::MakeSampleParty(5).table;
    for (int k = 0; k < int(CharacterCount); ++k) {
        QJsonObject full = dumpedCharacter(table, k);
        for (const char *key : {"Name", "NameBytes", "SkillListCount", "SlotMarkers"})
            full.remove(key);
        QCOMPARE(dumpedCharacter(table, k, TDumpKeys::EditableOnly), full);
    }
    // Without names, no code page either: the output is as it always was.
    QCOMPARE(PartyToJson(table, TDumpKeys::EditableOnly).object().keys(), QStringList{"characters"});
}

// Each row gives raw bytes and the text they must decode to. The rows concentrate on 0x80 to 0x9F,
// where Windows-1252 and Latin-1 part ways, and on where the name ends.
void TestPartyJson::nameIsDecodedAsWindows1252_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");

    // The length is passed explicitly because the constructor from a C string would stop at the
    // zero and drop the leftovers this row is about.
    QTest::newRow("ASCII up to the zero, leftovers ignored")
        << QByteArray("Sylvie\0\x93junk", 11) << QString("Sylvie");
    // The letter a is written as \x61 because a hex escape takes in every hex digit that follows:
    // "\xE9a" would be read as one longer escape.
    QTest::newRow("Latin-1 letter") << QByteArray("L\xE9\x61") << QString::fromUtf8("Léa");
    // In Latin-1 byte 0x80 is a control character, so a plain Latin-1 conversion would pass the
    // row above and fail this one.
    QTest::newRow("euro sign") << QByteArray("\x80") << QString(QChar(0x20AC));
    QTest::newRow("curly quotes around trade mark")
        << QByteArray("\x93\x99\x94") << QString::fromUtf8("“™”");
    QTest::newRow("S caron and Y diaeresis") << QByteArray("\x8A\x9F") << QString::fromUtf8("ŠŸ");
    // Windows-1252 assigns no character to these five bytes. They come out as the code points of
    // the same number, so 0x81 becomes U+0081 and distinct bytes stay distinct in the text.
    QTest::newRow("undefined bytes keep their number")
        << QByteArray("\x81\x8D\x8F\x90\x9D")
        << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("no-break space and y diaeresis") << QByteArray("\xA0\xFF") << QString::fromUtf8("\u00A0ÿ");
    // A zero in first place ends the name at once, whatever the bytes after it hold.
    QTest::newRow("empty name") << QByteArray("\0Zed", 4) << QString();
    // With no terminator in the field, decoding has to stop at the field's end and not run into
    // the data behind it.
    QTest::newRow("no zero byte: all 65 bytes") << QByteArray(NameLength, 'A') << QString(NameLength, 'A');
}

void TestPartyJson::nameIsDecodedAsWindows1252()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    TCharacterTable table;
    table[0].Name = nameOf(bytes);
    // No code page is passed to PartyToJson here, so these rows also fix Windows-1252 as its
    // default.
    QCOMPARE(dumpedCharacter(table, 0)["Name"].toString(), name);
}

// The dump says which code page and why, beside the characters.
void TestPartyJson::nameIsShownInTheChosenCodePage()
{
    TCharacterTable table;
    // In Windows-1252 the same seven bytes would read "Àëåêñåé", so the result shows which table
    // was used.
    table[1].Name = nameOf(QByteArray("\xC0\xEB\xE5\xEA\xF1\xE5\xE9"));
    const QJsonObject dump = PartyToJson(table, TDumpKeys::All, {1251, codepage::TSource::Prefix}).object();
    QCOMPARE(dump["characters"].toArray()[1].toObject()["Name"].toString(), QString::fromUtf8("Алексей"));
    // The code page stands beside "characters", once for the whole dump, and holds exactly these
    // two keys. The source of the choice is written as a word.
    QCOMPARE(dump["codePage"].toObject(), (QJsonObject{{"number", 1251}, {"from", "prefix"}}));
}

// The dump's editable values, applied to another party, make its editable
// fields equal to the dumped party's and leave the rest alone.
void TestPartyJson::editsFromADumpRestoreEveryEditableField()
{
    // Two seeds give two parties, so a field that the edits fail to carry over keeps the target's
    // value and shows.
    const TCharacterTable source = savegame::MakeSampleParty(1).table;
    const TCharacterTable original = savegame::MakeSampleParty(2).table;
    TCharacterTable target = original;
    // These names fill the field without a terminator. Code that decoded a name and wrote it back,
    // or tidied the bytes after a zero, would be caught by the comparison below.
    for (std::size_t k = 0; k < CharacterCount; ++k)
        target[k].Name = nameOf(sampleName(int(k)));
    const TCharacterTable named = target;

    // The full round trip: record to JSON text, text to parsed edits, edits into the other party.
    // The dump has no "index" key, so each entry finds its character by its position in the array.
    ApplyEdits(ParseEdits(PartyToJson(source, TDumpKeys::EditableOnly).toJson()), target);

    for (std::size_t k = 0; k < CharacterCount; ++k) {
        // Starts from the source, then puts back what the target held before in the three fields
        // apply may not write. Comparing whole records this way also covers any editable field
        // that this test does not name.
        TCharacter expected = source[k];
        expected.Name = named[k].Name;
        expected.SkillListCount = original[k].SkillListCount;
        expected.SlotMarkers = original[k].SlotMarkers;
        QVERIFY2(target[k] == expected, qPrintable(QString("character %1").arg(k)));
    }

    // The same values once more change nothing.
    TCharacterTable again = target;
    ApplyEdits(ParseEdits(PartyToJson(target, TDumpKeys::EditableOnly).toJson()), again);
    QVERIFY(again == target);
}

// Each row pairs an edit in JSON with the same change written in C++. The change lists everything
// that may differ afterwards.
void TestPartyJson::acceptedEdits_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<TChange>("change");

    QTest::newRow("no characters, no change") << QByteArray(R"({"characters": []})") << TChange([](auto &) {});
    // The code page is accepted so that a dump can be edited and applied without removing it
    // first. It has no effect on the records: Level is the one thing that changes.
    QTest::newRow("the dump's code page is taken and left alone")
        << QByteArray(R"({"codePage": {"number": 1251, "from": "prefix"}, "characters": [{"Level": 3}]})")
        << TChange([](TCharacterTable &t) { t[0].Level = 3; });
    // The empty objects are placeholders that move the third entry to character 2. An entry
    // without fields is allowed and changes nothing.
    QTest::newRow("position picks the character")
        << QByteArray(R"({"characters": [{}, {}, {"ClassIndex": 13}]})")
        << TChange([](TCharacterTable &t) { t[2].ClassIndex = 13; });
    QTest::newRow("index picks the character")
        << QByteArray(R"({"characters": [{"index": 3, "HitPoints": 7}]})")
        << TChange([](TCharacterTable &t) { t[3].HitPoints = 7; });
    // An entry without "index" takes its place in the array, not the number after the previous
    // entry's index. The second entry is therefore character 1 and not character 4.
    QTest::newRow("index and position side by side")
        << QByteArray(R"({"characters": [{"index": 3, "Level": 1}, {"Level": 2}]})")
        << TChange([](TCharacterTable &t) { t[3].Level = 1; t[1].Level = 2; });
    // Both ends are inclusive. The upper one is 2^31 - 1, although the records can hold larger
    // unsigned values.
    QTest::newRow("top and bottom of the number range")
        << QByteArray(R"({"characters": [{"Experience": 2147483647, "SkillPoints": 0}]})")
        << TChange([](TCharacterTable &t) { t[0].Experience = 2147483647; t[0].SkillPoints = 0; });
    QTest::newRow("whole number with a fraction part or an exponent")
        << QByteArray(R"({"characters": [{"Level": 12.0, "HitPoints": 1e3}]})")
        << TChange([](TCharacterTable &t) { t[0].Level = 12; t[0].HitPoints = 1000; });
    // The array needs exactly SkillCount elements, 23 here, because an array of any other length
    // is refused.
    QTest::newRow("every rank N/A")
        << QByteArray(R"({"characters": [{"SkillRanks": [4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4,4]}]})")
        << TChange([](TCharacterTable &t) { t[0].SkillRanks.fill(RankNotAvailable); });
    QTest::newRow("potion flags are whole bytes")
        << QByteArray(R"({"characters": [{"PotionFlags": [255, 0, 1, 0, 0, 128]}]})")
        << TChange([](TCharacterTable &t) { t[0].PotionFlags = {255, 0, 1, 0, 0, 128}; });
    // Judged by the decimal text, not by the double it rounds to.
    QTest::newRow("whole numbers in every form JSON writes them")
        << QByteArray(R"({"characters": [{"Level": 60.0, "HitPoints": 6e1, "SkillPoints": 600e-1, "Experience": -0,
                          "ClassIndex": 1E+1, "Stats": [0.6e2, 60000000000e-9, 6.000E1, 0e400, -0.0e-99999999999,
                          2147483.647e3]}]})")
        << TChange([](TCharacterTable &t) {
               // 6e1 and 600e-1 are both 60, so an exponent may move the point either way as long
               // as no fraction remains.
               t[0].Level = t[0].HitPoints = t[0].SkillPoints = 60;
               // A minus sign does not make zero negative: -0 is accepted as 0, while -1 is out of
               // range.
               t[0].Experience = 0;
               t[0].ClassIndex = 10;
               // 60000000000e-9 is 60 again, and a zero stays zero under any exponent, even 400 or
               // -99999999999, which a double cannot represent for other digits. 2147483.647e3
               // lands exactly on the upper limit.
               t[0].Stats = {60, 60, 60, 0, 0, 2147483647};
           });
    QTest::newRow("resistances in their order")
        << QByteArray(R"({"characters": [{"index": 1, "Resistances": [1, 2, 3, 4, 5]}]})")
        << TChange([](TCharacterTable &t) { t[1].Resistances = {1, 2, 3, 4, 5}; });
}

void TestPartyJson::acceptedEdits()
{
    QFETCH(QByteArray, json);
    QFETCH(TChange, change);
    TCharacterTable expected = savegame::MakeSampleParty(3).table;
    // The copy is taken before the change is made to the expected party. Taken afterwards, it
    // would already contain the change, and the test would pass even if ApplyEdits did nothing.
    TCharacterTable table = expected;
    change(expected);
    ApplyEdits(ParseEdits(json), table);
    // Whole tables are compared, so a stray write to another field or another character fails too.
    QVERIFY(table == expected);
}

// Each row pairs a text with a piece of the message its refusal must contain. Paths in the
// messages count entries in the array, as in characters[1], and do not use the entry's "index".
void TestPartyJson::refusedEdits_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    // Wraps fields into a single character object. The wrapper is 17 characters long, so the
    // fields start at column 18 and the value after "Level": at column 27, the column many rows
    // below expect.
    const auto one = [](const char *fields) {
        return QByteArray(R"({"characters": [{)") + fields + "}]}";
    };

    // Not JSON: the place is given as line and column, counted in characters.
    QTest::newRow("JSON cut off")
        << QByteArray("{\"characters\": [\n  {\"index\": 0},\n  {\"Level\": 1}")
        << "line 3, column 15: ";
    // The é takes two bytes but one column. The reported place is the brace just after the second
    // comma, character 13 of the line; counted in bytes it would be column 14.
    QTest::newRow("JSON stray comma after a non-ASCII key")
        << QByteArray("{\"characters\": [\n  {\"L\xC3\xA9\": 1,,}]}")
        << "line 2, column 13: ";
    QTest::newRow("empty text") << QByteArray() << "EDITS.json is empty";
    QTest::newRow("only blanks") << QByteArray(" \n\t\r\n") << "EDITS.json is empty";
    QTest::newRow("a byte order mark and nothing more") << QByteArray("\xEF\xBB\xBF\n") << "EDITS.json is empty";
    // The length is explicit because the text contains zero bytes. The two bytes of the mark and
    // two UTF-16 units make six.
    QTest::newRow("UTF-16 with its byte order mark")
        << QByteArray("\xFF\xFE{\0}\0", 6) << "EDITS.json is UTF-16 text; save it as UTF-8";
    // There is no mark to go by here, so the encoding has to be recognised from the bytes of the
    // text itself.
    QTest::newRow("UTF-16, big-endian, without one")
        << QByteArray("\0{\0}", 4) << "EDITS.json is UTF-16 text; save it as UTF-8";

    // Numbers as other languages write them, at the place they start.
    QTest::newRow("a leading zero") << one(R"("Level": 007)")
                                    << "line 1, column 27: a number may not start with 0 (write 7, not 007)";
    // The suggested number keeps the sign and the fraction and drops just the surplus zero.
    QTest::newRow("leading zeros of a negative fraction")
        << one(R"("Level": -00.5)") << "line 1, column 27: a number may not start with 0 (write -0.5, not -00.5)";
    QTest::newRow("a leading zero on a later line")
        << QByteArray("{\"characters\": [\n  {\"Level\": 1},\n  {\"Level\": 012}]}")
        << "line 3, column 13: a number may not start with 0 (write 12, not 012)";
    QTest::newRow("hexadecimal")
        << one(R"("Level": 0x10)") << "line 1, column 27: numbers are written in decimal (16, not 0x10)";
    // The sign belongs to the number, so the place is that of the minus and the suggestion is -31,
    // from 1f = 16 + 15.
    QTest::newRow("hexadecimal, negative, in an array")
        << one(R"("Stats": [1, -0X1f, 3, 4, 5, 6])") << "line 1, column 31: numbers are written in decimal (-31, not -0X1f)";
    // Twenty hex digits are 80 bits, more than a 64-bit integer holds, so the message falls back
    // on a fixed example instead of converting what was typed.
    QTest::newRow("hexadecimal too long to turn into decimal")
        << one(R"("Level": 0xFFFFFFFFFFFFFFFFFFFF)") << "line 1, column 27: numbers are written in decimal (16, not 0x10)";
    QTest::newRow("a point with no digit after it")
        << one(R"("Level": 60.)") << "line 1, column 27: a decimal point needs a digit on each side (write 60.0, not 60.)";
    QTest::newRow("a point with no digit before it")
        << one(R"("Level": -.5e1)") << "line 1, column 27: a decimal point needs a digit on each side (write -0.5e1, not -.5e1)";
    // With no digits after the exponent there is no number to suggest, so the message quotes the
    // text as typed.
    QTest::newRow("an exponent with no digits") << one(R"("Level": 1e+)") << "line 1, column 27: 1e+ is not a number";
    QTest::newRow("a minus sign alone") << one(R"("Level": -)") << "line 1, column 27: - is not a number";

    // Shape.
    QTest::newRow("top level is an array") << QByteArray("[]") << "must be a JSON object";
    QTest::newRow("unknown top-level key")
        << QByteArray(R"({"characters": [], "party": 1})") << "unknown key \"party\" at the top level";
    // Although nothing in the code page is used, its shape is still checked: an array in place of
    // the number is refused.
    QTest::newRow("the dump's code page goes no deeper than dump prints it")
        << QByteArray(R"({"codePage": {"number": [1251]}, "characters": []})")
        << "codePage.number: expected a whole number, found an array; the edits go no deeper";
    QTest::newRow("no characters") << QByteArray("{}") << "characters: expected an array of character objects";
    QTest::newRow("characters is an object")
        << QByteArray(R"({"characters": {}})") << "characters: expected an array";
    QTest::newRow("five characters")
        << QByteArray(R"({"characters": [{}, {}, {}, {}, {}]})") << "5 entries, but the party has 4";
    QTest::newRow("character is a number") << QByteArray(R"({"characters": [{}, 1]})")
                                           << "characters[1]: expected a character object, found a number";
    QTest::newRow("unknown key") << one(R"("Lvl": 1)") << "characters[0]: unknown key \"Lvl\"";
    // Keys are matched with their case. A near miss is refused and not skipped, so a mistyped edit
    // cannot go unnoticed.
    QTest::newRow("key in the wrong case") << one(R"("level": 1)") << "unknown key \"level\"";
    // Of the 5000 letters the message shows 40 and an ellipsis, then still goes on to list what a
    // character takes.
    QTest::newRow("long key is cut")
        << one(qPrintable(QString("\"%1\": 1").arg(QString(5000, 'K'))))
        << QString("characters[0]: unknown key \"%1...\"; a character takes index,").arg(QString(40, 'K'));
    QTest::newRow("control character in a key is escaped")
        << one("\"a\\u001b[2Jb\": 1") << "unknown key \"a\\u001b[2Jb\"";
    // This text also lacks "characters", but the unknown key is what gets reported.
    QTest::newRow("long top-level key is cut")
        << QByteArray("{\"") + QByteArray(100, 'p') + "\": 1}"
        << QString("unknown key \"%1...\" at the top level").arg(QString(40, 'p'));

    // Fields the editor never writes.
    QTest::newRow("Name") << one(R"("Name": "Bob")") << "characters[0].Name cannot be changed";
    QTest::newRow("NameBytes") << one(R"("NameBytes": "00")") << "characters[0].NameBytes cannot be changed";
    QTest::newRow("SkillListCount") << one(R"("SkillListCount": 2)")
                                    << "characters[0].SkillListCount cannot be changed";
    // Sixteen numbers are the right shape for this field, so the refusal can come from the key
    // alone and not from the value.
    QTest::newRow("SlotMarkers") << one(R"("SlotMarkers": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0])")
                                 << "characters[0].SlotMarkers cannot be changed";

    // Out of range, one of each kind.
    QTest::newRow("plain number above 2147483647")
        << one(R"("Level": 2147483648)") << "characters[0].Level: 2147483648 is out of range (0 to 2147483647)";
    QTest::newRow("plain number negative") << one(R"("Experience": -1)") << "-1 is out of range";
    // This fits the 32-bit field but not the editable range, so the limit is not that of the
    // storage.
    QTest::newRow("u32 that the window cannot type") << one(R"("HitPoints": 4294967295)")
                                                     << "4294967295 is out of range (0 to 2147483647)";
    QTest::newRow("class 14") << one(R"("ClassIndex": 14)") << "ClassIndex: 14 is out of range (0 to 13)";
    // The path names the element, counted from 0, so 22 is the last of the 23 ranks. The highest
    // rank accepted is 4, which stands for N/A.
    QTest::newRow("rank 5")
        << one(R"("SkillRanks": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,5])")
        << "characters[0].SkillRanks[22]: 5 is out of range (0 to 4)";
    // In the JSON N/A is written as 4, and -1 is not taken as another spelling of it.
    QTest::newRow("rank -1, the file's N/A")
        << one(R"("SkillRanks": [-1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0])")
        << "SkillRanks[0]: -1 is out of range (0 to 4)";
    QTest::newRow("potion flag 256") << one(R"("PotionFlags": [0, 0, 0, 256, 0, 0])")
                                     << "PotionFlags[3]: 256 is out of range (0 to 255)";
    QTest::newRow("stat element above range") << one(R"("Stats": [1, 2, 3, 4, 5, 3000000000])")
                                              << "Stats[5]: 3000000000 is out of range";
    // The valid Level in the entry before must not be written either; the check of the table in
    // refusedEdits covers that.
    QTest::newRow("fault in a later character")
        << QByteArray(R"({"characters": [{"Level": 5}, {"SkillPoints": -3}]})")
        << "characters[1].SkillPoints: -3 is out of range";

    // Wrong types.
    QTest::newRow("fraction") << one(R"("Level": 1.5)") << "characters[0].Level: 1.5 is not a whole number";
    QTest::newRow("fraction in an array") << one(R"("Resistances": [0, 0, 0.25, 0, 0])")
                                          << "Resistances[2]: 0.25 is not a whole number";
    // As a double this is exactly 60, so a check made after conversion would accept it. The
    // decimal text decides.
    QTest::newRow("a fraction a double rounds away") << one(R"("Level": 60.0000000000000001)")
                                                     << "characters[0].Level: 60.0000000000000001 is not a whole number";
    // The nearest double is 1, which would otherwise pass as a whole number.
    QTest::newRow("a fraction a double rounds up") << one(R"("Level": 0.99999999999999999)")
                                                   << "Level: 0.99999999999999999 is not a whole number";
    // The nearest double is 0, which lies inside the range, so a converted value would be accepted
    // without a word.
    QTest::newRow("a fraction too small for a double") << one(R"("Level": 1e-400)")
                                                       << "Level: 1e-400 is not a whole number";
    QTest::newRow("a fraction written with an exponent") << one(R"("Level": 600e-3)")
                                                         << "Level: 600e-3 is not a whole number";
    // Both complaints would be true of -0.5. Whether the number is whole is settled before its
    // range.
    QTest::newRow("a negative fraction is no whole number first")
        << one(R"("Level": -0.5)") << "Level: -0.5 is not a whole number";
    // The message shows the first 40 characters, "60." and 37 zeros. The 1 that makes it a
    // fraction comes later in the text, so the judgement uses all of the digits and not the
    // shortened form.
    QTest::newRow("a fraction past what a message shows")
        << one(qPrintable("\"Level\": 60." + QString(60, '0') + "1"))
        << "Level: 60." + QString(37, '0') + "... is not a whole number";
    // A double would overflow to infinity here. The number is still whole, so the refusal names
    // the range and quotes the text as typed.
    QTest::newRow("too large for a double") << one(R"("Level": 1e400)") << "Level: 1e400 is out of range (0 to 2147483647)";
    // The exponent itself is larger than a 32-bit integer, so its own value must not wrap into a
    // small one when it is read.
    QTest::newRow("too large for a double, in an array")
        << one(R"("Stats": [1, 2, 3, 4, 5, 12e99999999999])") << "Stats[5]: 12e99999999999 is out of range";
    // This is 2^32. Cut to 32 bits it would become 0, a valid level, so the range has to be
    // checked before the value is narrowed.
    QTest::newRow("one past what a record holds") << one(R"("Level": 4294967296)")
                                                  << "Level: 4294967296 is out of range (0 to 2147483647)";
    QTest::newRow("one past what a record holds, with an exponent")
        << one(R"("Level": 4.294967296e9)") << "Level: 4.294967296e9 is out of range (0 to 2147483647)";
    QTest::newRow("a whole negative number with an exponent")
        << one(R"("Level": -1e2)") << "Level: -1e2 is out of range (0 to 2147483647)";
    // A string is not converted, even if it holds nothing but digits.
    QTest::newRow("number as a string") << one(R"("Level": "12")")
                                        << "Level: expected a whole number from 0 to 2147483647, found a string";
    QTest::newRow("bool") << one(R"("ClassIndex": true)") << "ClassIndex: expected a whole number from 0 to 13, found true";
    QTest::newRow("null") << one(R"("SkillPoints": null)") << "found null";
    QTest::newRow("array for a number") << one(R"("Level": [1])") << "Level: expected a whole number";
    QTest::newRow("number for an array") << one(R"("Stats": 50)")
                                         << "characters[0].Stats: expected an array of 6 whole numbers, found a number";
    QTest::newRow("string in an array") << one(R"("PotionFlags": [0, 0, 0, 0, 0, "1"])")
                                        << "PotionFlags[5]: expected a whole number from 0 to 255, found a string";

    // Wrong lengths.
    QTest::newRow("five stats") << one(R"("Stats": [1, 2, 3, 4, 5])") << "Stats: expected 6 values, found 5";
    QTest::newRow("24 skill levels")
        << one(R"("SkillLevels": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0])")
        << "SkillLevels: expected 23 values, found 24";
    // An empty array does not mean "leave this field alone"; each array has to come with its full
    // length.
    QTest::newRow("empty resistances") << one(R"("Resistances": [])") << "expected 5 values, found 0";

    // Which character.
    QTest::newRow("index 4") << one(R"("index": 4, "Level": 1)") << "characters[0].index: 4 is out of range (0 to 3)";
    // A negative index does not count from the end of the party.
    QTest::newRow("index -1") << one(R"("index": -1)") << "index: -1 is out of range";
    QTest::newRow("index as a string") << one(R"("index": "1")") << "index: expected a whole number from 0 to 3";
    QTest::newRow("index 1.5") << one(R"("index": 1.5)") << "index: 1.5 is not a whole number";
    // A byte order mark first changes nothing: repeated keys and numbers
    // as typed are judged as without it.
    QTest::newRow("byte order mark, then a repeated key")
        << QByteArray("\xEF\xBB\xBF"
                      R"({"characters":[{"index":1,"index":2,"Level":7}]})")
        << "characters[0]: the key \"index\" appears twice";
    // This is 2^53 + 1, which a double rounds to 9007199254740992. The message has to end in 3, so
    // the digits come from the text, and the byte order mark must not upset that lookup.
    QTest::newRow("byte order mark, then a number a double cannot hold")
        << QByteArray("\xEF\xBB\xBF"
                      R"({"characters":[{"Level":9007199254740993}]})")
        << "characters[0].Level: 9007199254740993 is out of range";
    // The place is the closing brace after the comma, the third character. The mark is not
    // counted; if it were, this would be column 4.
    QTest::newRow("byte order mark, then not JSON: columns as the user sees them")
        << QByteArray("\xEF\xBB\xBF{,}") << "line 1, column 3: ";

    // Shapes no edits have, refused while the text is scanned.
    QTest::newRow("ten characters")
        << QByteArray(R"({"characters": [{}, {}, {}, {}, {}, {}, {}, {}, [], 1]})") << "10 entries, but the party has 4";
    QTest::newRow("a character that is an array")
        << QByteArray(R"({"characters": [[1, 2]]})") << "characters[0]: expected a character object, found an array";
    // Twenty-nine times "1," and a last 1 make 30 values. The limit of 23 is the longest field,
    // and it is reported ahead of the unknown key.
    QTest::newRow("an array under an unknown key, longer than any field")
        << one(qPrintable("\"Stat\": [" + QString("1,").repeated(29) + "1]"))
        << "characters[0].Stat: an array of 30 values, where no field takes more than 23";
    QTest::newRow("an array inside a field's array")
        << one(R"("Stats": [[1], 2, 3, 4, 5, 6])")
        << "characters[0].Stats[0]: expected a whole number, found an array; the edits go no deeper";
    QTest::newRow("an object for a field")
        << one(R"("Level": {"value": 1})")
        << "characters[0].Level: expected a whole number or an array of them, found an object";
    // An unknown key in the path of a message, as the message shows it.
    QTest::newRow("an object under an unknown key that holds a control character")
        << one(R"("Lev\u0007el": {})")
        << R"(characters[0].Lev\u0007el: expected a whole number or an array of them, found an object)";
    // Keys in a path are shortened like keys in other messages: 40 of the 60 letters, an ellipsis,
    // then the element's index.
    QTest::newRow("an array inside an array under a long unknown key")
        << one(qPrintable("\"" + QString(60, 'k') + "\": [[1]]"))
        << "characters[0]." + QString(40, 'k') + "...[0]: expected a whole number, found an array";
    // Seventeen keys, sixteen of them unknown. The message names the first unknown key and does
    // not complain about how many there are.
    QTest::newRow("more keys than a character takes")
        << one(R"("Level": 1, "k1": 1, "k2": 1, "k3": 1, "k4": 1, "k5": 1, "k6": 1, "k7": 1, "k8": 1, "k9": 1,
                  "k10": 1, "k11": 1, "k12": 1, "k13": 1, "k14": 1, "k15": 1, "k16": 1})")
        << "characters[0]: unknown key \"k1\"";
    // The first entry reaches character 1 by its index, the second by its position. The clash is
    // refused instead of letting the later entry win, and the message names both entries.
    QTest::newRow("two entries for one character")
        << QByteArray(R"({"characters": [{"index": 1, "Level": 1}, {"Level": 2}]})")
        << "characters[1]: character 1 is already edited by characters[0]";
}

// Refused by the parse or, for a range, by the check against the records;
// either way no record changes, not even by an edit before the fault.
void TestPartyJson::refusedEdits()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    const TCharacterTable original = savegame::MakeSampleParty(3).table;
    TCharacterTable table = original;
    try {
        // Parsing and applying sit in one try block, because a row may be refused by either step
        // and the test does not tell them apart.
        ApplyEdits(ParseEdits(json), table);
        QFAIL("the edits were accepted");
    } catch (const EEditError &error) {
        const QString what = QString::fromUtf8(error.what());
        // The message is matched in part, so a row fixes just what matters to it. For texts that
        // are not JSON that is the line and column, leaving the wording after them open.
        QVERIFY2(what.contains(message), qPrintable("message: " + what));
    }
    QVERIFY(table == original);
}

// A value outside the range is accepted if the same element of the same character already holds
// exactly that value. Without this rule, the dump of a record with odd values could not be applied
// back to it.
void TestPartyJson::valuesTheRecordHoldsAreKeptOutsideTheRange_data()
{
    QTest::addColumn<TChange>("held"); // what the record holds before the edits
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message"); // empty: accepted

    // Gives four fields of character 1 values past their limits: the largest u32, class 99 where
    // 13 is the last, rank 7 where 4 is the last, and a stat one above 2147483647.
    const TChange oddRecord([](TCharacterTable &t) {
        t[1].Experience = 4294967295u;
        t[1].ClassIndex = 99;
        t[1].SkillRanks[5] = 7;
        t[1].Stats[0] = 2147483648u;
    });
    QTest::newRow("every value as held")
        << oddRecord
        << QByteArray(R"({"characters": [{"index": 1, "Experience": 4294967295, "ClassIndex": 99,
                       "SkillRanks": [0,0,0,0,0,7,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],
                       "Stats": [2147483648, 0, 0, 0, 0, 0]}]})")
        << QString();
    // One less than the value held is still outside the range and is not held, so it is refused.
    QTest::newRow("another value outside the range")
        << oddRecord << QByteArray(R"({"characters": [{"index": 1, "Experience": 4294967294}]})")
        << "characters[0].Experience: 4294967294 is out of range (0 to 2147483647)";
    // Without an index the entry means character 0, whose class is not 99. What character 1 holds
    // does not count.
    QTest::newRow("held by another character")
        << oddRecord << QByteArray(R"({"characters": [{"ClassIndex": 99}]})")
        << "characters[0].ClassIndex: 99 is out of range (0 to 13)";
    // Stats[0] of this character holds the number, but the edit puts it in Stats[1], so holding is
    // judged element by element.
    QTest::newRow("held by another element")
        << oddRecord << QByteArray(R"({"characters": [{}, {"Stats": [0, 2147483648, 0, 0, 0, 0]}]})")
        << "characters[1].Stats[1]: 2147483648 is out of range (0 to 2147483647)";
    // The held value is 2^32 - 1 and this is one more. No 32-bit field can hold it, so it has to
    // be compared at full width, before any narrowing.
    QTest::newRow("above 32 bits is never held")
        << oddRecord << QByteArray(R"({"characters": [{"index": 1, "Experience": 4294967296}]})")
        << "characters[0].Experience: 4294967296 is out of range (0 to 2147483647)";
}

void TestPartyJson::valuesTheRecordHoldsAreKeptOutsideTheRange()
{
    QFETCH(TChange, held);
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    TCharacterTable table;
    // The record gets its odd values before the snapshot, so the comparison at the end is against
    // what the edits found.
    held(table);
    const TCharacterTable before = table;
    try {
        ApplyEdits(ParseEdits(json), table);
        // Reached when the edits went through, which is right just for a row without a message.
        QVERIFY2(message.isEmpty(), "the edits were accepted");
    } catch (const EEditError &error) {
        // The whole message is compared here, not a part of it. If a row that should be accepted
        // is refused, its empty message fails this line.
        QCOMPARE(QString::fromUtf8(error.what()), message);
    }
    // Holds for both outcomes: refused edits write nothing, and accepted ones write the values
    // already there.
    QVERIFY(table == before);
}

// DescribeChanges covers what the editor can write and counts characters from 1, so record 1
// appears as Character2. The exact list proves that the name and the counter, changed as well,
// leave no line.
void TestPartyJson::changesAreListedValueByValue()
{
    const TCharacterTable before = savegame::MakeSampleParty(4).table;
    TCharacterTable after = before;
    after[1].Level = before[1].Level + 1;
    after[3].Stats[2] = before[3].Stats[2] + 5;
    // Flipping a bit changes the byte whatever the sample party put there.
    after[2].Name[0] ^= 0x20;     // never written, so never listed
    after[0].SkillListCount += 1; // a layout counter, likewise
    QCOMPARE(DescribeChanges(before, after),
             QStringList({QString("Character2: Level: %1 -> %2").arg(before[1].Level).arg(after[1].Level),
                          QString("Character4: Endurance: %1 -> %2").arg(before[3].Stats[2]).arg(after[3].Stats[2])}));
    QVERIFY(DescribeChanges(before, before).isEmpty());
}

// Read-only fields too, in the dump's key order; texts quoted as in JSON.
void TestPartyJson::differencesAreListedInTheDumpsOrder()
{
    const TCharacterTable left = savegame::MakeSampleParty(4).table;
    TCharacterTable right = left;
    // The last character is changed first, so the sorted result has to come from
    // DescribeDifferences and not from the order of the edits.
    right[3].Stats[2] = left[3].Stats[2] + 5;
    // Covers the three things the quoted output must escape: the quote, the backslash, and byte
    // 0x81, which decodes to the control character U+0081.
    right[1].Name = nameOf(QByteArray("Bo\"b\\\x81"));
    right[1].Level = left[1].Level + 1;
    right[0].SlotMarkers[15] = 4294967295u;
    right[0].Name = left[0].Name;
    right[0].Name[NameLength - 1] ^= 1; // past the zero: only the bytes differ
    const QString leftName = dumpedCharacter(left, 1)["Name"].toString();
    const auto hex = [](const TCharacter &c) {
        return QByteArray(reinterpret_cast<const char *>(c.Name.data()), NameLength).toHex();
    };
    // Here characters and elements count from 0, as in the JSON path, and the two values stand
    // side by side without an arrow. A name whose text changes gives two lines, Name and
    // NameBytes; for character 0 the text is the same, so there is just NameBytes.
    QCOMPARE(DescribeDifferences({left, {}}, {right, {}}),
             QStringList({QString("characters[0].NameBytes: \"%1\" \"%2\"").arg(hex(left[0]), hex(right[0])),
                          QString("characters[0].SlotMarkers[15]: %1 4294967295").arg(left[0].SlotMarkers[15]),
                          QString("characters[1].Level: %1 %2").arg(left[1].Level).arg(right[1].Level),
                          QString("characters[1].Name: \"%1\" \"Bo\\\"b\\\\\\u0081\"").arg(leftName),
                          QString("characters[1].NameBytes: \"%1\" \"%2\"").arg(hex(left[1]), hex(right[1])),
                          QString("characters[3].Stats[2]: %1 %2").arg(left[3].Stats[2]).arg(right[3].Stats[2])}));
    QVERIFY(DescribeDifferences({left, {}}, {left, {}}).isEmpty());
}

// Each kind of field in the words a player reads: a class or rank by its
// name while it has one, by its number past the list.
void TestPartyJson::differencesInWords_data()
{
    // The edit is applied to the left side of the comparison, so the row's own value stands before
    // the arrow and the fixed value of the right party after it.
    QTest::addColumn<TChange>("edit");
    QTest::addColumn<QString>("line");
    QTest::newRow("a class by its name")
        << TChange([](TCharacterTable &t) { t[1].ClassIndex = 2; }) << "Character2: Class: Crusader -> Druid";
    // 13 is the last class with a name, so 14 is the first number shown as it is.
    QTest::newRow("a class past the list by its number")
        << TChange([](TCharacterTable &t) { t[1].ClassIndex = 14; }) << "Character2: Class: 14 -> Druid";
    QTest::newRow("a rank by its name")
        << TChange([](TCharacterTable &t) { t[1].SkillRanks[7] = 0; }) << "Character2: Dodge rank: Normal -> Master";
    QTest::newRow("a rank past the list by its number")
        << TChange([](TCharacterTable &t) { t[1].SkillRanks[7] = 9; }) << "Character2: Dodge rank: 9 -> Master";
    // 4 is the last rank with a name. Together with the row for 9 this marks the end of the list.
    QTest::newRow("the last rank")
        << TChange([](TCharacterTable &t) { t[1].SkillRanks[7] = 4; }) << "Character2: Dodge rank: N/A -> Master";
    QTest::newRow("a stat") << TChange([](TCharacterTable &t) { t[0].Stats[0] = 15; }) << "Character1: Might: 15 -> 30";
    QTest::newRow("a potion flag as a number")
        << TChange([](TCharacterTable &t) { t[2].PotionFlags[5] = 0; }) << "Character3: Luck potion flag: 0 -> 255";
    QTest::newRow("a resistance")
        << TChange([](TCharacterTable &t) { t[3].Resistances[4] = 1; }) << "Character4: Physical resistance: 1 -> 7";
    QTest::newRow("a skill level")
        << TChange([](TCharacterTable &t) { t[0].SkillLevels[0] = 3; }) << "Character1: Blade skill level: 3 -> 8";
    // 4000000000 is above 2147483647 and would turn negative if it were printed as a signed 32-bit
    // number.
    QTest::newRow("a number")
        << TChange([](TCharacterTable &t) { t[0].SkillPoints = 1; }) << "Character1: Skill Points: 1 -> 4000000000";
    QTest::newRow("a layout counter")
        << TChange([](TCharacterTable &t) { t[2].SkillListCount = 3; })
        << "Character3: count of 30-byte entries (B): 3 -> 5";
    QTest::newRow("a slot marker by its index")
        << TChange([](TCharacterTable &t) { t[0].SlotMarkers[15] = 4; }) << "Character1: slot markers (M)[15]: 4 -> 6";
    // One line is expected although the bytes differ too: when the texts differ, the words show
    // the name alone, unlike DescribeDifferences, which lists the bytes as well.
    QTest::newRow("a name, quoted and escaped")
        << TChange([](TCharacterTable &t) { t[1].Name = nameOf(QByteArray("Bo\"b\\\x81")); })
        << "Character2: Name: \"Bo\\\"b\\\\\\u0081\" -> \"Ann\"";
    // Both names read "Ann", so the bytes are what is left to show. On the left, three letters,
    // NameLength - 4 zero bytes and the final 01 fill the field; on the right, zeros follow the
    // letters to the end.
    QTest::newRow("a name's bytes past its zero")
        << TChange([](TCharacterTable &t) { t[1].Name[NameLength - 1] = 1; })
        << "Character2: Name bytes: \"416e6e" + QString(2 * (NameLength - 4), '0') + "01\" -> \"416e6e" +
               QString(2 * (NameLength - 3), '0') + "\"";
}

void TestPartyJson::differencesInWords()
{
    QFETCH(TChange, edit);
    QFETCH(QString, line);
    TCharacterTable right;
    right[1].Name = nameOf(QByteArray("Ann"));
    right[0].Stats[0] = 30;
    right[0].SkillLevels[0] = 8;
    right[0].SkillPoints = 4000000000u;
    right[0].SlotMarkers[15] = 6;
    right[1].ClassIndex = 13;
    right[1].SkillRanks[7] = 2;
    right[2].PotionFlags[5] = 255;
    right[2].SkillListCount = 5;
    right[3].Resistances[4] = 7;
    // Copied once the right party is complete, so the row's edit is the single difference and
    // exactly one line can result.
    TCharacterTable left = right;
    edit(left);
    QCOMPARE(DescribeDifferencesInWords({left, {}}, {right, {}}), QStringList{line});
}

// Character by character, then in the field table's order within each,
// read-only fields included; dump's alphabetical order would put Stats
// after SkillRanks and Level after HitPoints.
void TestPartyJson::differencesInWordsFollowTheTablesOrder()
{
    const TCharacterTable left = savegame::MakeSampleParty(4).table;
    TCharacterTable right = left;
    right[3].Stats[2] = left[3].Stats[2] + 5;
    // Picks 1 if the rank is 0 and 0 otherwise. The new rank is thus different and still has a
    // name in RankNames.
    right[1].SkillRanks[0] = left[1].SkillRanks[0] == 0 ? 1 : 0;
    right[1].Stats[1] = left[1].Stats[1] + 1;
    right[1].Level = left[1].Level + 1;
    right[1].HitPoints = left[1].HitPoints + 1;
    right[0].SlotMarkers[2] = left[0].SlotMarkers[2] + 1;
    // Builds the text from pointer and length, so the name needs no terminating zero. The index
    // must lie within RankNames, which is why the changed rank above stays at 0 or 1.
    const auto rank = [](std::uint32_t r) { return QString::fromUtf8(RankNames[r].data(), qsizetype(RankNames[r].size())); };
    QCOMPARE(DescribeDifferencesInWords({left, {}}, {right, {}}),
             QStringList({QString("Character1: slot markers (M)[2]: %1 -> %2").arg(left[0].SlotMarkers[2]).arg(right[0].SlotMarkers[2]),
                          QString("Character2: Level: %1 -> %2").arg(left[1].Level).arg(right[1].Level),
                          QString("Character2: Hit Points: %1 -> %2").arg(left[1].HitPoints).arg(right[1].HitPoints),
                          QString("Character2: Magic: %1 -> %2").arg(left[1].Stats[1]).arg(right[1].Stats[1]),
                          QString("Character2: Blade rank: %1 -> %2").arg(rank(left[1].SkillRanks[0]), rank(right[1].SkillRanks[0])),
                          QString("Character4: Endurance: %1 -> %2").arg(left[3].Stats[2]).arg(right[3].Stats[2])}));
    QVERIFY(DescribeDifferencesInWords({left, {}}, {left, {}}).isEmpty());
}

// The same bytes read in two code pages are the same name; different bytes
// show each in its own file's code page.
void TestPartyJson::namesDifferByTheirBytesAndShowInTheirOwnCodePage()
{
    TCharacterTable russian;
    russian[0].Name = nameOf(QByteArray("\xC0\xEB\xE5\xEA\xF1\xE5\xE9"));
    // A copy of the same bytes, so at first the two sides differ in nothing but the code page they
    // are read in.
    TCharacterTable western = russian;
    const codepage::TChoice fromPrefix{1251, codepage::TSource::Prefix};
    const codepage::TChoice fromLocale{1252, codepage::TSource::Locale};
    // Compared as text, "Алексей" and "Àëåêñåé" would differ. The bytes decide, and the differing
    // code pages do not produce a line of their own.
    QVERIFY(DescribeDifferences({russian, fromPrefix}, {western, fromLocale}).isEmpty());
    western[0].Name = nameOf(QByteArray("L\xE9\x61"));
    // Each side is decoded with its own choice: the left in 1251, the right in 1252. One code page
    // for both would garble one of the names.
    QCOMPARE(DescribeDifferences({russian, fromPrefix}, {western, fromLocale}).first(),
             QString::fromUtf8("characters[0].Name: \"Алексей\" \"Léa\""));
}

// Generates a main without an application object, which is enough since the tests use no event
// loop. The class with Q_OBJECT lives in this .cpp, so the moc output has to be included after it.
QTEST_APPLESS_MAIN(TestPartyJson)
#include "tst_partyjson.moc"
