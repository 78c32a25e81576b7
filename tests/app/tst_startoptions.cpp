// SPDX-License-Identifier: GPL-3.0-or-later
// mm9edit's command line: the toolkit's options it hands on, those it
// refuses, and what a usage error echoes of the words.

#include "startoptions.h"

#include <QTest>

#include <string>
#include <vector>

// Feeds lists of command-line words to ParseStartOptions and compares the resulting options with
// what each table row expects. Three pairs of slots share the work: Qt Test calls a _data slot
// first to fill a table, then runs the slot of the same name once for each row. The first pair
// covers command lines that parse, checking the words handed on to the toolkit and the file name.
// The other two cover usage errors, checking the exit status and the complete message. No state
// passes between rows, so each one stands alone.
class TestStartOptions : public QObject {
    Q_OBJECT
private slots:
    void toolkitOptionsOfTheLookAreHandedOn_data();
    void toolkitOptionsOfTheLookAreHandedOn();
    void toolkitOptionsOfTheLayoutAreRefused_data();
    void toolkitOptionsOfTheLayoutAreRefused();
    void usageErrorsEchoWordsAsATerminalShowsThem_data();
    void usageErrorsEchoWordsAsATerminalShowsThem();
};

namespace {

// Converts to UTF-8, so a character beyond ASCII becomes several bytes in its word.
std::vector<std::string> Words(const QStringList &arguments)
{
    std::vector<std::string> words;
    for (const QString &argument : arguments)
        words.push_back(argument.toStdString());
    return words;
}

// The way back from Words(), reading the bytes as UTF-8. With both sides as QStringList, a failed
// QCOMPARE can report the index at which they differ.
QStringList Strings(const std::vector<std::string> &words)
{
    QStringList strings;
    for (const std::string &word : words)
        strings << QString::fromStdString(word);
    return strings;
}

} // namespace

// Each in the one form the application object takes, and never the FILE:
// the toolkit sees only these words.
void TestStartOptions::toolkitOptionsOfTheLookAreHandedOn_data()
{
    // Rows stream their values in the order of these columns, and QFETCH finds a column by name
    // and type, so a renamed or retyped column must change in the test slot too.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("toolkit");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("-style NAME before FILE") << QStringList{"-style", "Fusion", "a.hdr"}
                                             << QStringList{"-style", "Fusion"} << "a.hdr";
    QTest::newRow("--style NAME after FILE") << QStringList{"a.hdr", "--style", "Fusion"}
                                             << QStringList{"-style", "Fusion"} << "a.hdr";
    // The option and its name arrive as one word and leave as two. With no FILE among the words,
    // the file name is empty.
    QTest::newRow("-style=NAME") << QStringList{"-style=Fusion"} << QStringList{"-style", "Fusion"} << "";
    QTest::newRow("--style=NAME") << QStringList{"--style=Windows", "a.hdr"} << QStringList{"-style", "Windows"}
                                  << "a.hdr";
    QTest::newRow("-platform NAME") << QStringList{"-platform", "xcb", "a.hdr"} << QStringList{"-platform", "xcb"}
                                    << "a.hdr";
    // Only the first '=' divides option from name: the second one, in "fontengine=freetype", stays
    // part of the name.
    QTest::newRow("--platform=NAME with the plugin's own options")
        << QStringList{"--platform=offscreen:fontengine=freetype"}
        << QStringList{"-platform", "offscreen:fontengine=freetype"} << "";
    QTest::newRow("-platformtheme NAME") << QStringList{"-platformtheme", "gtk3", "a.hdr"}
                                         << QStringList{"-platformtheme", "gtk3"} << "a.hdr";
    QTest::newRow("all three, in the order given")
        << QStringList{"-platform", "wayland", "-platformtheme", "qt6ct", "-style", "Fusion", "a.hdr"}
        << QStringList{"-platform", "wayland", "-platformtheme", "qt6ct", "-style", "Fusion"} << "a.hdr";
    // The word after -style is taken as its name without a look at its dashes, so "--newest"
    // raises no unknown-option error.
    QTest::newRow("a name that looks like an option is the name")
        << QStringList{"-style", "--newest", "a.hdr"} << QStringList{"-style", "--newest"} << "a.hdr";
    // The "--" itself is neither handed on nor taken as the FILE.
    QTest::newRow("after '--' a FILE, whatever it looks like")
        << QStringList{"--", "-style"} << QStringList{} << "-style";
    QTest::newRow("a FILE named like a style") << QStringList{"Fusion"} << QStringList{} << "Fusion";
}

void TestStartOptions::toolkitOptionsOfTheLookAreHandedOn()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, toolkit);
    QFETCH(QString, fileName);
    const TStartOptions options = ParseStartOptions(Words(arguments), "1.0");
    // An empty exit status means that parsing found no reason to end the program.
    QCOMPARE(options.exitStatus, std::nullopt);
    QCOMPARE(Strings(options.toolkitArguments), toolkit);
    QCOMPARE(QString::fromStdString(options.fileName), fileName);
}

// The window's size, place, direction and face are its own: the toolkit's
// options for them, and its others, stay unknown options.
void TestStartOptions::toolkitOptionsOfTheLayoutAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // the line after "mm9edit: "

    QTest::newRow("-geometry") << QStringList{"-geometry", "800x600", "a.hdr"} << "unknown option '-geometry'";
    QTest::newRow("-qwindowgeometry") << QStringList{"-qwindowgeometry", "800x600"}
                                      << "unknown option '-qwindowgeometry'";
    QTest::newRow("-reverse") << QStringList{"-reverse", "a.hdr"} << "unknown option '-reverse'";
    // Begins with the letters of -style, so matching options by prefix would wrongly accept it.
    QTest::newRow("-stylesheet") << QStringList{"-stylesheet", "dark.qss"} << "unknown option '-stylesheet'";
    // An unknown option is echoed as the whole word, with '=' and what follows it.
    QTest::newRow("-stylesheet=FILE") << QStringList{"-stylesheet=dark.qss"} << "unknown option '-stylesheet=dark.qss'";
    QTest::newRow("-font") << QStringList{"-font", "Sans 20"} << "unknown option '-font'";
    QTest::newRow("-platformpluginpath") << QStringList{"-platformpluginpath", "/tmp"}
                                         << "unknown option '-platformpluginpath'";
    QTest::newRow("-styles, one letter more") << QStringList{"-styles", "Fusion"} << "unknown option '-styles'";
    // One or two dashes introduce an option; a third makes it unknown, and the message keeps all
    // three.
    QTest::newRow("---style, one dash more") << QStringList{"---style", "Fusion"} << "unknown option '---style'";
    QTest::newRow("-style at the end") << QStringList{"a.hdr", "-style"} << "-style needs a name";
    // An empty word counts as no name, just like a missing one.
    QTest::newRow("-platform with an empty name") << QStringList{"-platform", ""} << "-platform needs a name";
    QTest::newRow("-platformtheme= with nothing after it") << QStringList{"-platformtheme="}
                                                           << "-platformtheme needs a name";
}

void TestStartOptions::toolkitOptionsOfTheLayoutAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const TStartOptions options = ParseStartOptions(Words(arguments), "1.0");
    QCOMPARE(options.exitStatus, std::optional<int>(2));
    // Compares the complete text, so the hint at --help and the final line break are fixed as
    // well.
    QCOMPARE(QString::fromStdString(options.text), "mm9edit: " + message + "\nRun 'mm9edit --help' for usage.\n");
}

// A word goes to standard error cut short and with its control characters
// escaped, as mm9party echoes its words: an escape sequence would act on
// the terminal, a stray megabyte flood it.
void TestStartOptions::usageErrorsEchoWordsAsATerminalShowsThem_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // the line after "mm9edit: "

    QTest::newRow("an escape sequence as an option")
        << QStringList{"--\x1B[2J"} << R"(unknown option '--\u001b[2J')";
    // The two bytes C2 9B are the UTF-8 form of the single character U+009B. The echo must
    // therefore decode the word first: escaping byte by byte would give two escapes instead of
    // one.
    QTest::newRow("a C1 control character as an option")
        << QStringList{QString::fromUtf8("--\xC2\x9B")} << R"(unknown option '--\u009b')";
    // The dashes count towards the limit: of 62 characters, 2 dashes and 38 letters make up the 40
    // kept, and "..." comes on top.
    QTest::newRow("a long option, cut after 40 characters")
        << QStringList{"--" + QString(60, 'a')} << "unknown option '--" + QString(38, 'a') + "...'";
    QTest::newRow("a code page with a line break in it")
        << QStringList{"--codepage", "12\n51"}
        << R"(--codepage takes one of 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, not '12\u000a51')";
    // Here the option is known and only its value is wrong, so the message quotes 932 alone.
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

// The guiless main creates a QCoreApplication, so the test needs no display; styles and platforms
// named in the rows are only compared as text, never loaded.
QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
