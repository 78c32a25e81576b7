// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1252.h"
#include "failures.h"
#include "party.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <iconv.h>
#endif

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
namespace {

// The system's own Windows-1252 table, an outside reference for ours: the
// character of one byte, or -1 for a byte it leaves undefined (glibc leaves
// five; Windows gives them their C1 control).
#ifdef Q_OS_WIN
int outsideDecoder(std::uint8_t byte)
{
    const char in[1] = {char(byte)};
    wchar_t out[2] = {};
    const int n = MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS, in, 1, out, 2);
    if (n == 0 && GetLastError() != ERROR_NO_UNICODE_TRANSLATION)
        return -2;
    return n == 1 ? int(out[0]) : -1;
}
#else
int outsideDecoder(std::uint8_t byte)
{
    const iconv_t convert = iconv_open("UTF-32LE", "CP1252");
    if (convert == iconv_t(-1))
        return -2;
    char in[1] = {char(byte)};
    unsigned char out[4] = {};
    char *from = in;
    char *to = reinterpret_cast<char *>(out);
    std::size_t inLeft = 1, outLeft = 4;
    const bool done = iconv(convert, &from, &inLeft, &to, &outLeft) != std::size_t(-1);
    iconv_close(convert);
    return done ? int(out[0] | out[1] << 8 | out[2] << 16) : -1;
}
#endif

} // namespace

void TestParty::windows1252Specials_data()
{
    QTest::addColumn<int>("byte");
    for (int byte = 0x80; byte <= 0x9F; ++byte)
        QTest::addRow("0x%02X", byte) << byte;
    QTest::newRow("0xA0, Latin-1 from here on") << 0xA0;
    QTest::newRow("0xFF") << 0xFF;
}

// Where glibc leaves a byte undefined, the C1 control of the same number
// keeps one character per byte, as Windows converts it.
void TestParty::windows1252Specials()
{
    QFETCH(int, byte);
    const int outside = outsideDecoder(std::uint8_t(byte));
    QVERIFY2(outside != -2, "no CP1252 converter in the system");
    const int unicode = outside == -1 ? byte : outside;
    QCOMPARE(int(cp1252::ToUnicode(std::uint8_t(byte))), unicode);
    const std::uint8_t name[] = {'A', std::uint8_t(byte), 0, 'z'};
    QCOMPARE(cp1252::DecodeName(name), (std::u16string{u'A', char16_t(unicode)}));
}

QTEST_GUILESS_MAIN(TestParty)
#include "tst_party.moc"
