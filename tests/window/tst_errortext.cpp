// SPDX-License-Identifier: GPL-3.0-or-later
// The error box's text: which messages gain a full stop.

#include "errorbox.h"

#include <QTest>

class TestErrorText : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data();
    void fullStopRule();
};

void TestErrorText::fullStopRule_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // One row a line.
    // clang-format off
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("letter") << "Range check error" << "Range check error.";
    QTest::newRow("digit") << "Cannot open file save7" << "Cannot open file save7.";
    QTest::newRow("colon") << "Reason:" << "Reason:.";
    QTest::newRow("question mark") << "Why?" << "Why?.";
    QTest::newRow("slash, just above the full stop") << "/a/b/" << "/a/b/.";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
    QTest::newRow("closing parenthesis") << "(twice)" << "(twice)";
    QTest::newRow("blank") << "trailing " << "trailing ";
    QTest::newRow("apostrophe") << "'12 ' is not a valid integer value"
                                << "'12 ' is not a valid integer value.";
    QTest::newRow("ends in apostrophe") << "it is 'x'" << "it is 'x'";
    QTest::newRow("hyphen") << "dash-" << "dash-";
    QTest::newRow("comma") << "list," << "list,";
    QTest::newRow("control character") << "line\n" << "line\n";
    QTest::newRow("accented letter") << QStringLiteral("L\u00E9") << QStringLiteral("L\u00E9.");
    QTest::newRow("euro sign") << QStringLiteral("5 \u20AC") << QStringLiteral("5 \u20AC.");
    QTest::newRow("no-break space counts as above") << QStringLiteral("a\u00A0")
                                                    << QStringLiteral("a\u00A0.");
    // clang-format on
}

void TestErrorText::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

QTEST_APPLESS_MAIN(TestErrorText)
#include "tst_errortext.moc"
