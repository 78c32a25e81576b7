// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1252.h"
#include "failures.h"
#include "party.h"

#include <QTest>

class TestParty : public QObject {
    Q_OBJECT
private slots:
    void nameToIndex_data();
    void nameToIndex();
    void rankConversions_data();
    void rankConversions();
    void indexPastThePartyIsRefused();
    void windows1252Specials_data();
    void windows1252Specials();
};

void TestParty::nameToIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("Normal") << "Normal" << 0;
    QTest::newRow("GM") << "GM" << 3;
    QTest::newRow("N/A") << "N/A" << 4;
    QTest::newRow("Fighter") << "Fighter" << 0;
    QTest::newRow("Palladin as spelled") << "Palladin" << 6;
    QTest::newRow("Druid, last class") << "Druid" << 13;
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
    RanksToFile(table, 2);
    for (auto rank : table[2].SkillRanks)
        QCOMPARE(rank, writtenBack);
    QVERIFY(table[1] == TCharacter{}); // other records untouched
}

void TestParty::indexPastThePartyIsRefused()
{
    TCharacterTable table;
    QVERIFY_THROWS_EXCEPTION(ERangeError, table[4]);
    QVERIFY_THROWS_EXCEPTION(ERangeError, RanksFromFile(table, 4));
    QVERIFY_THROWS_EXCEPTION(ERangeError, RanksToFile(table, 7));
    try {
        table[4];
    } catch (const ERangeError &e) {
        QCOMPARE(QString(e.what()), "Range check error");
    }
}

// The 32 bytes where Windows-1252 differs from Latin-1, as the code page's
// chart gives them; the five it leaves undefined stay their C1 control.
void TestParty::windows1252Specials_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    const int chart[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
    };
    for (int i = 0; i < 32; ++i)
        QTest::addRow("0x%02X is U+%04X", 0x80 + i, chart[i]) << 0x80 + i << chart[i];
}

void TestParty::windows1252Specials()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    QCOMPARE(int(cp1252::ToUnicode(std::uint8_t(byte))), unicode);
    const std::uint8_t name[] = {'A', std::uint8_t(byte), 0, 'z'};
    QCOMPARE(cp1252::DecodeName(name), (std::u16string{u'A', char16_t(unicode)}));
}

QTEST_GUILESS_MAIN(TestParty)
#include "tst_party.moc"
