// SPDX-License-Identifier: GPL-3.0-or-later
// mm9edit's command line: what a usage error echoes of the words.

#include "startoptions.h"

#include <QTest>

#include <string>
#include <vector>

class TestStartOptions : public QObject {
    Q_OBJECT
private slots:
    void usageErrorsEchoWordsAsATerminalShowsThem_data();
    void usageErrorsEchoWordsAsATerminalShowsThem();
};

// A word goes to standard error cut short and with its control characters
// escaped, as mm9party echoes its words: an escape sequence would act on
// the terminal, a stray megabyte flood it.
void TestStartOptions::usageErrorsEchoWordsAsATerminalShowsThem_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // the line after "mm9edit: "

    QTest::newRow("an escape sequence as an option")
        << QStringList{"--\x1B[2J"} << R"(unknown option '--\u001b[2J')";
    QTest::newRow("a C1 control character as an option")
        << QStringList{QString::fromUtf8("--\xC2\x9B")} << R"(unknown option '--\u009b')";
    QTest::newRow("a long option, cut after 40 characters")
        << QStringList{"--" + QString(60, 'a')} << "unknown option '--" + QString(38, 'a') + "...'";
    QTest::newRow("a code page with a line break in it")
        << QStringList{"--codepage", "12\n51"}
        << R"(--codepage takes one of 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, not '12\u000a51')";
    QTest::newRow("a code page given with '=', as typed")
        << QStringList{"--codepage=932"}
        << "--codepage takes one of 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, not '932'";
}

void TestStartOptions::usageErrorsEchoWordsAsATerminalShowsThem()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    std::vector<std::string> words;
    for (const QString &argument : arguments)
        words.push_back(argument.toStdString());
    const TStartOptions options = ParseStartOptions(words, "1.0");
    QCOMPARE(options.exitStatus, std::optional<int>(2));
    QCOMPARE(QString::fromStdString(options.text), "mm9edit: " + message + "\nRun 'mm9edit --help' for usage.\n");
}

QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
