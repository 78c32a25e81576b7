// SPDX-License-Identifier: GPL-3.0-or-later
// The integer parse behind every number box, and the number display.

#include "numbers.h"
#include "system/failures.h"

#include <QTest>

// Runs StrToInt and UIntToStr over tables of text and values. Qt Test calls each _data slot first,
// then runs the slot of the same name once per row it added. Accepted text is compared with its
// int value, refused text with the message of the EConvertError it raises, and unsigned values
// with their decimal text. QFETCH finds a column by name and type, so both halves of a pair must
// agree on these.
class TestStrToInt : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void display_data();
    void display();
};

void TestStrToInt::parses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QByteArray("12") << 12;
    QTest::newRow("leading blanks skipped") << QByteArray("  12") << 12;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("minus zero") << QByteArray("-0") << 0;
    QTest::newRow("minus one parses; the box refuses it later") << QByteArray("-1") << -1;
    QTest::newRow("leading zeros are not octal") << QByteArray("007") << 7;
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // The literal 2147483648 does not fit an int, so the smallest value is built from two steps
    // that do.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
    QTest::newRow("many leading zeros") << QByteArray("0000000000000042") << 42;
    QTest::newRow("dollar hex") << QByteArray("$10") << 16;
    QTest::newRow("x hex") << QByteArray("x10") << 16;
    QTest::newRow("X hex") << QByteArray("X10") << 16;
    QTest::newRow("0x hex") << QByteArray("0x10") << 16;
    QTest::newRow("0X hex") << QByteArray("0X10") << 16;
    QTest::newRow("hex digits either case") << QByteArray("$aBcD") << 0xABCD;
    QTest::newRow("hex after blanks") << QByteArray(" $10") << 16;
    QTest::newRow("hex largest positive") << QByteArray("$7FFFFFFF") << 2147483647;
    // Hex digits fill the 32 bits as they stand, so a set top bit makes the value negative;
    // decimal text past 2147483647 is refused instead.
    QTest::newRow("hex all ones is -1") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hex leading zeros do not count") << QByteArray("$000000000FFFFFFFF") << -1;
    QTest::newRow("lone zero") << QByteArray("0") << 0;
}

void TestStrToInt::parses()
{
    QFETCH(QByteArray, text);
    QFETCH(int, value);
    QCOMPARE(StrToInt(text.toStdString()), value);
}

void TestStrToInt::refuses_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("blanks only") << QByteArray("   ");
    QTest::newRow("trailing blank") << QByteArray("12 ");
    QTest::newRow("tab is no blank") << QByteArray("\t12");
    QTest::newRow("sign alone") << QByteArray("-");
    QTest::newRow("prefix alone") << QByteArray("$");
    QTest::newRow("0x alone") << QByteArray("0x");
    // A sign and a hex prefix do not combine; -1 in hex is $FFFFFFFF.
    QTest::newRow("minus before hex") << QByteArray("-$10");
    QTest::newRow("plus before hex") << QByteArray("+0x10");
    QTest::newRow("one past the largest") << QByteArray("2147483648");
    QTest::newRow("one below the smallest") << QByteArray("-2147483649");
    QTest::newRow("far too large") << QByteArray("99999999999999999999");
    QTest::newRow("nine hex digits") << QByteArray("$100000000");
    // The display test expects UIntToStr to write this very text, so not every displayed number
    // can be parsed back.
    QTest::newRow("unsigned 32-bit maximum") << QByteArray("4294967295");
    QTest::newRow("letter after digits") << QByteArray("12a");
    QTest::newRow("hex letter in decimal") << QByteArray("1F");
    QTest::newRow("non-hex letter in hex") << QByteArray("$1G");
    QTest::newRow("two signs") << QByteArray("+-1");
    QTest::newRow("blank after sign") << QByteArray("- 1");
    QTest::newRow("digit grouping") << QByteArray("1,000");
    QTest::newRow("decimal point") << QByteArray("1.0");
    QTest::newRow("h suffix") << QByteArray("10h");
}

void TestStrToInt::refuses()
{
    QFETCH(QByteArray, text);
    try {
        StrToInt(text.toStdString());
        // Reached only when StrToInt returns; it marks the row as failed.
        QFAIL("no failure");
    } catch (const EConvertError &failure) {
        // The message quotes the text uncut, blanks included: '12 ' keeps its trailing one.
        QCOMPARE(QByteArray(failure.what()), "'" + text + "' is not a valid integer value");
    }
}

void TestStrToInt::display_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0u << QByteArray("0");
    QTest::newRow("no grouping") << 1234567u << QByteArray("1234567");
    // Would come out negative if the value passed through a signed int on its way to text.
    QTest::newRow("above the signed range") << 2147483648u << QByteArray("2147483648");
    QTest::newRow("all bits set") << 4294967295u << QByteArray("4294967295");
}

void TestStrToInt::display()
{
    QFETCH(quint32, value);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(UIntToStr(value)), text);
}

QTEST_APPLESS_MAIN(TestStrToInt)
#include "tst_strtoint.moc"
