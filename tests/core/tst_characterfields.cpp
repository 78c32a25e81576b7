// SPDX-License-Identifier: GPL-3.0-or-later
// The description of a character's fields held against the walk, which
// visits them in the savegame: every described element is visited once, as
// a counter exactly when it is one, under the name the description gives
// it; and the sample party stays within the limits a player has.

#include "format/characterfields.h"
#include "format/savegamelayout.h"
#include "samplesave.h"

#include <QStringList>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace savegame;

namespace {

// A record in which every element holds a value of its own, from 1, small
// enough for the byte fields; the walk's own counters hold 0.
TCharacter Numbered()
{
    TCharacter c;
    std::uint32_t value = 1;
    for (const TCharacterField &field : CharacterFields)
        for (std::size_t i = 0; i < field.count; ++i)
            field.set(c, i, value++);
    return c;
}

struct TElement {
    std::size_t field;
    std::size_t element;
};

// What the walk made of each element of a Numbered() record.
struct TWalked {
    std::vector<std::vector<QStringList>> names; // per field, per element: each visit's name
    std::vector<std::vector<bool>> asCounter;    // per field, per element
    QStringList undescribed;                     // editable fields the description lacks
};

class TNamesVisitor {
public:
    explicit TNamesVisitor(TWalked &walked) : walked_(walked)
    {
        for (std::size_t f = 0; f < CharacterFields.size(); ++f)
            for (std::size_t i = 0; i < CharacterFields[f].count; ++i)
                elements_.push_back({f, i});
    }

    void Editable(const TField &field) { Visit(field, false); }
    void Counter(const TField &field) { Visit(field, true); }
    void Skip(std::int32_t) {}
    void Block(std::size_t) {}
    void BeforeRanks(std::size_t) {}
    void AfterRanks(std::size_t) {}

private:
    void Visit(const TField &field, bool counter)
    {
        std::array<std::uint8_t, MaxFieldWidth> bytes{};
        field.Store(bytes.data());
        const std::int32_t step = field.HoldsNumbers() ? NumberWidth : 1;
        const QString name = QString::fromStdString(field.Name().Text());
        for (std::int32_t at = 0; at < field.Width(); at += step) {
            const std::uint32_t value = field.HoldsNumbers() ? DecodeLE32(bytes.data() + at) : bytes[at];
            if (value == 0 || value > elements_.size()) {
                if (!counter)
                    walked_.undescribed << name;
                continue;
            }
            const TElement &e = elements_[value - 1];
            walked_.names[e.field][e.element] << name;
            walked_.asCounter[e.field][e.element] = counter;
        }
    }

    TWalked &walked_;
    std::vector<TElement> elements_; // by value - 1
};

TWalked WalkNumbered()
{
    TWalked walked;
    for (const TCharacterField &field : CharacterFields) {
        walked.names.emplace_back(field.count);
        walked.asCounter.emplace_back(field.count, false);
    }
    TCharacter c = Numbered();
    TCounterBuffers counters;
    TNamesVisitor visitor(walked);
    WalkBlock(0, c, counters, visitor);
    return walked;
}

} // namespace

class TestCharacterFields : public QObject {
    Q_OBJECT
private slots:
    void everyElementIsWalkedOnceUnderItsName_data();
    void everyElementIsWalkedOnceUnderItsName();
    void theWalkEditsOnlyDescribedFields();
    void everyMemberIsDescribed();
    void theSampleStaysWithinThePlayersLimits();
};

void TestCharacterFields::everyElementIsWalkedOnceUnderItsName_data()
{
    QTest::addColumn<QStringList>("walkedNames");
    QTest::addColumn<bool>("walkedAsCounter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("counter");
    const TWalked walked = WalkNumbered();
    for (std::size_t f = 0; f < CharacterFields.size(); ++f) {
        const TCharacterField &field = CharacterFields[f];
        for (std::size_t i = 0; i < field.count; ++i)
            QTest::addRow("%s[%zu]", field.key.data(), i)
                << walked.names[f][i] << bool(walked.asCounter[f][i])
                << QString::fromStdString(field.PersonName(i)) << (field.use == TFieldUse::LayoutCounter);
    }
}

void TestCharacterFields::everyElementIsWalkedOnceUnderItsName()
{
    QFETCH(QStringList, walkedNames);
    QFETCH(bool, walkedAsCounter);
    QFETCH(QString, name);
    QFETCH(bool, counter);
    QCOMPARE(walkedNames, QStringList{name});
    QCOMPARE(walkedAsCounter, counter);
}

void TestCharacterFields::theWalkEditsOnlyDescribedFields()
{
    QCOMPARE(WalkNumbered().undescribed, QStringList{});
}

// Clearing every described element of a record filled with ones gives the
// empty record only if no member of it is missing from the description.
void TestCharacterFields::everyMemberIsDescribed()
{
    TCharacter c;
    std::fill_n(reinterpret_cast<unsigned char *>(&c), sizeof c, 0xFF);
    for (const TCharacterField &field : CharacterFields)
        for (std::size_t i = 0; i < field.count; ++i)
            field.set(c, i, 0);
    QVERIFY(c == TCharacter{});
}

// The demo file opens in the window and saves again as it is only if every
// value is one a player could have typed.
void TestCharacterFields::theSampleStaysWithinThePlayersLimits()
{
    for (std::uint32_t seed : {0u, 9u, 20260101u, 4294967295u}) {
        const TSampleParty party = MakeSampleParty(seed);
        for (std::size_t k = 0; k < CharacterCount; ++k)
            for (const TCharacterField &field : CharacterFields) {
                if (field.use != TFieldUse::Editable)
                    continue;
                for (std::size_t i = 0; i < field.count; ++i)
                    QVERIFY2(field.get(party.table[k], i) <= field.maximum,
                             ("seed " + std::to_string(seed) + ", " + CharacterName(k) + " " +
                              field.PersonName(i))
                                 .c_str());
            }
    }
}

QTEST_GUILESS_MAIN(TestCharacterFields)
#include "tst_characterfields.moc"
