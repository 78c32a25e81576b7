// SPDX-License-Identifier: GPL-3.0-or-later
// The savegame format checked against a reference counted by hand from the
// format's description, docs/format.md: where every field and layout counter
// of a block lies, for layouts at the edges of the three counts. Each row of
// the reference names the row of format.md's block table it was counted from. The fixtures here are
// laid out byte by byte from that table, not by the walk they check, so a
// walk that visits two fields in the wrong order cannot agree with them.

#include "format/savegame.h"
#include "format/savegamelayout.h"
#include "handlayout.h"
#include "memorystream.h"

#include <QTest>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t FirstBlock = 120088;

// Where a block's variable parts put the fields after them.
enum class TAnchor {
    Block, // the block's first byte
    X,     // 125 + 28 A: the resistances
    Y,     // X + 50 + 30 B: the marker words
    Z,     // Y + 64 + 30 M: the tail
};

enum class TKind {
    Number, // 4 bytes, little-endian
    Flag,   // 1 byte
    Name,   // 65 raw bytes
};

// One editable field: where it lies and which member of the record holds it.
struct TReferenceField {
    std::string name;
    TAnchor anchor;
    std::int64_t offset;
    TKind kind;
    std::uint32_t *(*number)(TCharacter &, std::size_t);
    std::size_t index = 0;
};

template <auto Member> std::uint32_t *member(TCharacter &c, std::size_t) { return &(c.*Member); }
template <auto Member> std::uint32_t *element(TCharacter &c, std::size_t i) { return &(c.*Member)[i]; }

// Counted from format.md's block table, field by field; the comment on each
// row is the table's row.
std::vector<TReferenceField> referenceFields()
{
    std::vector<TReferenceField> fields = {
        {"Name", TAnchor::Block, 0, TKind::Name, nullptr},                                            // F1
        {"Level", TAnchor::Block, 65, TKind::Number, member<&TCharacter::Level>},                     // F2
        {"Experience", TAnchor::Block, 69, TKind::Number, member<&TCharacter::Experience>},           // F3
        {"HitPoints", TAnchor::Block, 77, TKind::Number, member<&TCharacter::HitPoints>},             // F5
        {"Elemental resistance", TAnchor::X, 0, TKind::Number, element<&TCharacter::Resistances>, 0}, // F11
        {"Dark resistance", TAnchor::X, 4, TKind::Number, element<&TCharacter::Resistances>, 1},      // F11
        {"Light resistance", TAnchor::X, 8, TKind::Number, element<&TCharacter::Resistances>, 2},     // F11
        {"Spirit resistance", TAnchor::X, 12, TKind::Number, element<&TCharacter::Resistances>, 3},   // F11
        {"Physical resistance", TAnchor::X, 16, TKind::Number, element<&TCharacter::Resistances>, 4}, // F11
        {"Class", TAnchor::Z, 4, TKind::Number, member<&TCharacter::ClassIndex>},                     // F18
        {"SkillPoints", TAnchor::Z, 60, TKind::Number, member<&TCharacter::SkillPoints>},             // F20
        {"Might", TAnchor::Z, 78, TKind::Number, element<&TCharacter::Stats>, 0},                     // F22
        {"Might potion", TAnchor::Z, 82, TKind::Flag, nullptr, 0},                                    // F22
        {"Magic", TAnchor::Z, 83, TKind::Number, element<&TCharacter::Stats>, 1},                     // F22
        {"Magic potion", TAnchor::Z, 87, TKind::Flag, nullptr, 1},                                    // F22
        {"Endurance", TAnchor::Z, 88, TKind::Number, element<&TCharacter::Stats>, 2},                 // F22
        {"Endurance potion", TAnchor::Z, 92, TKind::Flag, nullptr, 2},                                // F22
        {"Accuracy", TAnchor::Z, 93, TKind::Number, element<&TCharacter::Stats>, 3},                  // F22
        {"Accuracy potion", TAnchor::Z, 97, TKind::Flag, nullptr, 3},                                 // F22
        {"Speed", TAnchor::Z, 98, TKind::Number, element<&TCharacter::Stats>, 4},                     // F22
        {"Speed potion", TAnchor::Z, 102, TKind::Flag, nullptr, 4},                                   // F22
        {"Luck", TAnchor::Z, 103, TKind::Number, element<&TCharacter::Stats>, 5},                     // F22
        {"Luck potion", TAnchor::Z, 107, TKind::Flag, nullptr, 5},                                    // F22
    };
    for (std::size_t s = 0; s < 23; ++s) // F24
        fields.push_back({"skill level " + std::to_string(s), TAnchor::Z, 157 + 4 * std::int64_t(s), TKind::Number,
                          element<&TCharacter::SkillLevels>, s});
    for (std::size_t s = 0; s < 23; ++s) // F25
        fields.push_back({"skill rank " + std::to_string(s), TAnchor::Z, 249 + 4 * std::int64_t(s), TKind::Number,
                          element<&TCharacter::SkillRanks>, s});
    return fields;
}

struct TLayout {
    std::int32_t a;
    std::uint32_t b;
    int m; // marker words equal to 1, among the 16
};

// A block's absolute places: its start, and the anchors of format.md's
// counters section (F10, F14 and F16 are the lists between them; F26 the
// block's end), counted by handlayout.h.
struct TBlockPlace {
    std::int64_t start, x, y, z, end;

    TBlockPlace(std::int64_t blockStart, const TLayout &layout)
        : TBlockPlace(blockStart, TAnchors(layout.a, layout.b, layout.m))
    {
    }
    TBlockPlace(std::int64_t blockStart, const TAnchors &anchors)
        : start(blockStart), x(start + anchors.x), y(start + anchors.y), z(start + anchors.z), end(start + anchors.length)
    {
    }
    std::int64_t at(const TReferenceField &field) const
    {
        switch (field.anchor) {
        case TAnchor::Block: return start + field.offset;
        case TAnchor::X: return x + field.offset;
        case TAnchor::Y: return y + field.offset;
        case TAnchor::Z: return z + field.offset;
        }
        return -1;
    }
};

void put32(Bytes &image, std::int64_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[std::size_t(at + i)] = std::uint8_t(value >> (8 * i));
}

std::uint32_t get32(const Bytes &image, std::int64_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(image[std::size_t(at + i)]) << (8 * i);
    return value;
}

// A value no other field of the party holds: block, field and a salt.
std::uint32_t distinctive(std::size_t k, std::size_t f, std::uint32_t salt)
{
    return 0x01000000u * std::uint32_t(k + 1) + 0x100u * std::uint32_t(f + 1) + salt;
}

// A rank as the file holds it: 0 to 3, or -1 for "N/A".
std::uint32_t fileRank(std::size_t k, std::size_t s)
{
    const std::uint32_t rank = std::uint32_t(k + s) % 5;
    return rank == 4 ? 0xFFFFFFFFu : rank;
}

bool isRank(const TReferenceField &field) { return field.name.starts_with("skill rank"); }

// A savegame laid out from the reference: junk everywhere the format does
// not place a field, the layout counts, and a distinctive value in every
// field. `expected` receives the party a reader must find.
Bytes layOut(const TLayout &layout, TCharacterTable &expected, std::vector<TBlockPlace> &places)
{
    const auto fields = referenceFields();
    Bytes image(std::size_t(FirstBlock + 4 * TBlockPlace(0, layout).end + 333));
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = std::uint8_t(0xC3 ^ (i * 131 >> 3)); // never a field's value by accident
    std::int64_t start = FirstBlock;
    for (std::size_t k = 0; k < 4; ++k) {
        const TBlockPlace place(start, layout);
        places.push_back(place);
        TCharacter &c = expected[k];
        put32(image, place.start + 85, std::uint32_t(layout.a)); // F7
        // F8, the second 5-byte field, means nothing: a value that would break
        // the layout if it were taken for A.
        put32(image, place.start + 90, 0x7FFFFFF0u);
        put32(image, place.x + 46, layout.b); // F13
        c.SkillListCount = layout.b;
        for (int w = 0; w < 16; ++w) { // F15
            const std::uint32_t word = w < layout.m ? 1u : std::uint32_t(w % 3 == 0 ? 0 : 2 + w);
            put32(image, place.y + 4 * w, word);
            c.SlotMarkers[std::size_t(w)] = word;
        }
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const TReferenceField &field = fields[f];
            const std::int64_t at = place.at(field);
            switch (field.kind) {
            case TKind::Name:
                for (std::size_t i = 0; i < NameLength; ++i)
                    image[std::size_t(at) + i] = c.Name[i] = std::uint8_t('A' + (k * 7 + i) % 26);
                break;
            case TKind::Flag:
                image[std::size_t(at)] = c.PotionFlags[field.index] = std::uint8_t(0x10 * (k + 1) + f);
                break;
            case TKind::Number: {
                const std::uint32_t value = isRank(field) ? fileRank(k, field.index) : distinctive(k, f, 7);
                put32(image, at, value);
                *field.number(c, field.index) = isRank(field) && value == 0xFFFFFFFFu ? 4 : value;
                break;
            }
            }
        }
        start = place.end;
    }
    return image;
}

} // namespace

Q_DECLARE_METATYPE(TLayout)

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    void fieldsAreReadFromTheirCountedPlaces_data() { addLayouts(); }
    void fieldsAreReadFromTheirCountedPlaces();
    void fieldsAreSavedIntoTheirCountedPlaces_data() { addLayouts(); }
    void fieldsAreSavedIntoTheirCountedPlaces();
    void numbersTakeFourBytesLowFirst_data();
    void numbersTakeFourBytesLowFirst();

private:
    static void addLayouts();
};

void TestFormat::addLayouts()
{
    QTest::addColumn<TLayout>("layout");
    QTest::newRow("no entries: A 0, B 0, M 0") << TLayout{0, 0, 0};
    QTest::newRow("one of each: A 1, B 1, M 1") << TLayout{1, 1, 1};
    QTest::newRow("format.md's worked example: A 2, B 1, M 2") << TLayout{2, 1, 2};
    QTest::newRow("every marker set: A 0, B 0, M 16") << TLayout{0, 0, 16};
    QTest::newRow("long lists: A 37, B 12, M 15") << TLayout{37, 12, 15};
}

void TestFormat::fieldsAreReadFromTheirCountedPlaces()
{
    QFETCH(TLayout, layout);
    TCharacterTable expected;
    std::vector<TBlockPlace> places;
    const Bytes image = layOut(layout, expected, places);

    TMemoryStream stream(image);
    TCharacterTable table;
    QVERIFY_THROWS_NO_EXCEPTION(savegame::ReadParty(stream, table));
    const auto fields = referenceFields();
    for (std::size_t k = 0; k < 4; ++k) {
        for (const TReferenceField &field : fields) {
            const QByteArray where = QByteArray("Character") + QByteArray::number(int(k + 1)) + " " +
                                     field.name.c_str() + " at " + QByteArray::number(places[k].at(field));
            switch (field.kind) {
            case TKind::Name: QVERIFY2(table[k].Name == expected[k].Name, where); break;
            case TKind::Flag:
                QVERIFY2(table[k].PotionFlags[field.index] == expected[k].PotionFlags[field.index], where);
                break;
            case TKind::Number:
                QVERIFY2(*field.number(table[k], field.index) == *field.number(expected[k], field.index), where);
                break;
            }
        }
    }
    QCOMPARE(table, expected); // the layout counts too
}

// Every field of every block gets a new value through a save, and each new
// value must turn up exactly at its counted place, nothing else changing.
void TestFormat::fieldsAreSavedIntoTheirCountedPlaces()
{
    QFETCH(TLayout, layout);
    TCharacterTable table;
    std::vector<TBlockPlace> places;
    const Bytes image = layOut(layout, table, places);
    const auto fields = referenceFields();

    Bytes expected = image;
    for (std::size_t k = 0; k < 4; ++k) {
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const TReferenceField &field = fields[f];
            const std::int64_t at = places[k].at(field);
            switch (field.kind) {
            case TKind::Name: // the editor keeps names as they were read
                break;
            case TKind::Flag:
                table[k].PotionFlags[field.index] = std::uint8_t(0x80 + 0x10 * k + f);
                expected[std::size_t(at)] = std::uint8_t(0x80 + 0x10 * k + f);
                break;
            case TKind::Number: {
                const std::uint32_t rank = std::uint32_t(k + field.index + 1) % 5; // editor form
                const std::uint32_t value = isRank(field) ? rank : distinctive(k, f, 0x55);
                *field.number(table[k], field.index) = value;
                put32(expected, at, isRank(field) && rank == 4 ? 0xFFFFFFFFu : value);
                break;
            }
            }
        }
    }

    TMemoryStream stream(image);
    QVERIFY_THROWS_NO_EXCEPTION(savegame::SaveParty(stream, table));
    const Bytes &saved = stream.Bytes();
    QCOMPARE(saved.size(), expected.size());
    for (std::size_t k = 0; k < 4; ++k)
        for (const TReferenceField &field : fields)
            if (field.kind == TKind::Number) {
                const std::int64_t at = places[k].at(field);
                QVERIFY2(get32(saved, at) == get32(expected, at),
                         qPrintable(QString("Character%1 %2 at %3: %4, not %5")
                                        .arg(k + 1)
                                        .arg(field.name.c_str())
                                        .arg(at)
                                        .arg(get32(saved, at))
                                        .arg(get32(expected, at))));
            }
    for (std::size_t i = 0; i < saved.size(); ++i)
        QVERIFY2(saved[i] == expected[i], qPrintable(QString("byte %1 is %2, not %3").arg(i).arg(saved[i]).arg(expected[i])));
}

void TestFormat::numbersTakeFourBytesLowFirst_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("zero") << 0u << QByteArray::fromHex("00000000");
    QTest::newRow("one byte's worth") << 0x7Fu << QByteArray::fromHex("7f000000");
    QTest::newRow("every byte different") << 0x12345678u << QByteArray::fromHex("78563412");
    QTest::newRow("the largest") << 0xFFFFFFFFu << QByteArray::fromHex("ffffffff");
}

// A number is stored over the bytes of its own field only: the bytes on
// either side belong to the neighbouring fields.
void TestFormat::numbersTakeFourBytesLowFirst()
{
    QFETCH(quint32, value);
    QFETCH(QByteArray, stored);
    constexpr std::uint8_t Neighbour = 0xEE;
    std::array<std::uint8_t, 6> bytes{};
    bytes.fill(Neighbour);
    savegame::EncodeLE32(value, bytes.data() + 1);
    QCOMPARE(bytes.front(), Neighbour);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes.data() + 1), 4), stored);
    QCOMPARE(bytes.back(), Neighbour);
    QCOMPARE(savegame::DecodeLE32(bytes.data() + 1), value);
}

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
