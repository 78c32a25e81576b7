// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/party.h"
#include "system/failures.h"

#include <QTest>

// Checks how rank and class names map to list indexes, how skill ranks convert between file and
// editor form, and that a character index past the party throws. Qt Test runs each slot once per
// row of its _data partner, so a new case is usually just a new row.
class TestParty : public QObject {
    Q_OBJECT
private slots:
    void nameToIndex_data();
    void nameToIndex();
    void rankConversions_data();
    void rankConversions();
    void indexPastThePartyIsRefused();
};

void TestParty::nameToIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    // Ranks and classes share this one lookup, so an index alone is ambiguous: both "Normal" and
    // "Fighter" give 0.
    QTest::newRow("Normal") << "Normal" << 0;
    QTest::newRow("GM") << "GM" << 3;
    QTest::newRow("N/A") << "N/A" << 4;
    QTest::newRow("Fighter") << "Fighter" << 0;
    QTest::newRow("Palladin as spelled") << "Palladin" << 6;
    QTest::newRow("Druid, last class") << "Druid" << 13;
    // Matching is exact: a change of case, a stray blank or an unlisted spelling gives -1.
    QTest::newRow("gm lower case") << "gm" << -1;
    QTest::newRow("GM with blank after") << "GM " << -1;
    QTest::newRow("GM with blank before") << " GM" << -1;
    QTest::newRow("expert lower case") << "expert" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("class box initial text") << "Class" << -1;
    QTest::newRow("Paladin spelled right") << "Paladin" << -1;
}

void TestParty::nameToIndex()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(NameToIndex(text.toStdString()), index);
}

void TestParty::rankConversions_data()
{
    QTest::addColumn<quint32>("inFile");
    QTest::addColumn<quint32>("inEditor");
    QTest::addColumn<quint32>("writtenBack");
    QTest::newRow("-1 is N/A") << 0xFFFFFFFFu << 4u << 0xFFFFFFFFu;
    // The round trip is not an identity: -1 and 4 both become 4 in the editor, and 4 goes back as
    // -1.
    QTest::newRow("4 also reads as N/A, written as -1") << 4u << 4u << 0xFFFFFFFFu;
    QTest::newRow("GM unchanged") << 3u << 3u << 3u;
    QTest::newRow("7 passes through") << 7u << 7u << 7u;
    QTest::newRow("-2 passes through") << 0xFFFFFFFEu << 0xFFFFFFFEu << 0xFFFFFFFEu;
}

void TestParty::rankConversions()
{
    QFETCH(quint32, inFile);
    QFETCH(quint32, inEditor);
    QFETCH(quint32, writtenBack);
    TCharacterTable table;
    table[2].SkillRanks.fill(inFile);
    RanksFromFile(table, 2);
    for (auto rank : table[2].SkillRanks)
        QCOMPARE(rank, inEditor);
    // Runs on the ranks just converted, so this checks the round trip rather than a fresh table.
    RanksToFile(table, 2);
    for (auto rank : table[2].SkillRanks)
        QCOMPARE(rank, writtenBack);
    QVERIFY(table[1] == TCharacter{}); // other records untouched
}

void TestParty::indexPastThePartyIsRefused()
{
    TCharacterTable table;
    QVERIFY_THROWS_EXCEPTION(ERangeError, table[4]);
    // The window and the dump read through the const table: the same bound.
    const TCharacterTable &readOnly = table;
    // Comparing addresses shows that const access reaches the same record, not a copy.
    QCOMPARE(&readOnly[3], &table[3]);
    QVERIFY_THROWS_EXCEPTION(ERangeError, readOnly[4]);
    QVERIFY_THROWS_EXCEPTION(ERangeError, RanksFromFile(table, 4));
    QVERIFY_THROWS_EXCEPTION(ERangeError, RanksToFile(table, 7));
    // The macro checks only the exception's type; catching it here lets the message be compared
    // too.
    try {
        table[4];
    } catch (const ERangeError &e) {
        QCOMPARE(QString(e.what()), "Range check error");
    }
}

QTEST_GUILESS_MAIN(TestParty)
#include "tst_party.moc"
