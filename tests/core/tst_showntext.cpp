// SPDX-License-Identifier: GPL-3.0-or-later
// Text as a terminal shows it: paths quoted as GNU ls quotes them for a
// terminal (the rows are what ls --quoting-style=shell-escape printed), and
// on Linux pasted back into bash to give the very bytes; names, typed words
// and JSON with their control characters escaped.

#include "system/showntext.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Every byte a file name may hold but '/' (and zero, which none may).
std::string EveryNameByte()
{
    std::string bytes;
    // The counter is an int because a char could not reach 256 to end the loop. Counting from 1
    // leaves out zero, so the result holds 254 bytes in rising order. In that order no byte from
    // 0x80 up is followed by what would complete a UTF-8 character, so each of them stands there
    // as an invalid byte.
    for (int byte = 1; byte < 256; ++byte)
        if (byte != '/')
            bytes += char(byte);
    return bytes;
}

// The characters a terminal takes for commands, and the bytes that are
// not UTF-8 (a lone 0x9b is CSI to a terminal that reads bytes): how many
// the text holds, tab and newline aside when keepLines.
int RawControls(const std::string &text, bool keepLines = false)
{
    // Decoding puts U+FFFD in place of bytes that are not UTF-8, which is how such bytes get
    // counted below. The size is passed so that a zero byte would not end the text early.
    const QString decoded = QString::fromUtf8(text.data(), qsizetype(text.size()));
    int count = 0;
    for (const QChar c : decoded) {
        const char16_t u = c.unicode();
        if (keepLines && (u == '\n' || u == '\t'))
            continue;
        // Counts C0 controls, DEL with the C1 controls, and the replacement character. The bytes
        // C2 90 decode to U+0090 and count once; U+00A0 is just past the range and does not count.
        // A U+FFFD that was really in the text would count as well.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xFFFD)
            ++count;
    }
    return count;
}

} // namespace

// Qt Test runs each private slot as a test and fills its table first from the slot of the same
// name ending in _data. The test body then runs once per row, and QFETCH finds the values by
// column name and type, so a column renamed or retyped in one slot must change in the other too.
class TestShownText : public QObject {
    Q_OBJECT

private slots:
    void pathsAreQuotedAsLsQuotesThem_data();
    void pathsAreQuotedAsLsQuotesThem();
    void quotedPathsHoldNoControlAndPasteBack_data();
    void quotedPathsHoldNoControlAndPasteBack();
    void namesAndTypedWordsShowTheirControlsEscaped_data();
    void namesAndTypedWordsShowTheirControlsEscaped();
    void excerptsAreCutWithoutHalfACharacter_data();
    void excerptsAreCutWithoutHalfACharacter();
    void jsonEscapesWhatItsWriterLeavesRaw_data();
    void jsonEscapesWhatItsWriterLeavesRaw();
    void messagesForATerminalQuoteTheirPaths_data();
    void messagesForATerminalQuoteTheirPaths();
};

void TestShownText::pathsAreQuotedAsLsQuotesThem_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("plain") << QByteArray("/home/me/Saves/a.hdr") << QByteArray("/home/me/Saves/a.hdr");
    QTest::newRow("letters beyond ASCII") << QByteArray("Spielst\xC3\xA4nde") << QByteArray("Spielst\xC3\xA4nde");
    QTest::newRow("nothing") << QByteArray("") << QByteArray("''");
    QTest::newRow("a space") << QByteArray("My Saves") << QByteArray("'My Saves'");
    // Plain runs go in '...' and control bytes in $'...', where bash reads the escapes.
    // Neighbouring controls share one $'...': BEL and ESC become $'\a\033' here. The pieces touch,
    // so the shell joins them into one word.
    QTest::newRow("an escape sequence") << QByteArray("Saves\x1B]0;PWNED\a\x1B[2J")
                                        << QByteArray("'Saves'$'\\033'']0;PWNED'$'\\a\\033''[2J'");
    // A control at the start is preceded by an empty '' pair, while one at the end, as in the next
    // row, has nothing after it.
    QTest::newRow("a control at the start") << QByteArray("\nlead") << QByteArray("''$'\\n''lead'");
    QTest::newRow("a control at the end") << QByteArray("tail\n") << QByteArray("'tail'$'\\n'");
    QTest::newRow("a tab") << QByteArray("x\ty") << QByteArray("'x'$'\\t''y'");
    // The literal is split because a hex escape takes every hex digit that follows: "\x7Fb" would
    // be read as one escape, not as DEL and a letter b.
    QTest::newRow("DEL") << QByteArray("a\x7F"
                                       "b")
                         << QByteArray("'a'$'\\177''b'");
    // Valid UTF-8, yet both of its bytes are written in octal, since the character they form is a
    // control.
    QTest::newRow("U+0090, a C1 control") << QByteArray("a\xC2\x90"
                                                        "b")
                                          << QByteArray("'a'$'\\302\\220''b'");
    QTest::newRow("a byte that is not UTF-8") << QByteArray("bad\xFFname") << QByteArray("'bad'$'\\377''name'");
    QTest::newRow("a lone 0x9b") << QByteArray("c1raw\x9Bx") << QByteArray("'c1raw'$'\\233''x'");
    // Double quotes serve only if nothing in the path keeps a special meaning inside them. The
    // dollar in the next row would still expand there, so that path takes single quotes, with each
    // ' written as '\'': close, escaped quote, reopen.
    QTest::newRow("a quote alone: double quotes") << QByteArray("it's") << QByteArray("\"it's\"");
    QTest::newRow("a quote and a dollar") << QByteArray("it's $x") << QByteArray("'it'\\''s $x'");
    QTest::newRow("a quote and a control") << QByteArray("x'y\nz") << QByteArray("'x'\\''y'$'\\n''z'");
    QTest::newRow("a double quote") << QByteArray("q\"x") << QByteArray("'q\"x'");
    QTest::newRow("a backslash") << QByteArray("a\\b") << QByteArray("'a\\b'");
    // A # starts a comment, and a ~ a home directory, only at the start of a word, so the same
    // characters further in need no quotes.
    QTest::newRow("# at the start") << QByteArray("#x") << QByteArray("'#x'");
    QTest::newRow("# inside") << QByteArray("a#b") << QByteArray("a#b");
    QTest::newRow("~ at the start") << QByteArray("~home") << QByteArray("'~home'");
    QTest::newRow("~ inside") << QByteArray("a~b") << QByteArray("a~b");
    QTest::newRow("an equals sign") << QByteArray("x=y") << QByteArray("'x=y'");
    QTest::newRow("braces inside") << QByteArray("a{b}") << QByteArray("a{b}");
    QTest::newRow("a brace alone") << QByteArray("{") << QByteArray("'{'");
    QTest::newRow("a quote and a brace") << QByteArray("it's{") << QByteArray("'it'\\''s{'");
    // The digits and letters at both ends of their ranges must all count as harmless inside double
    // quotes, which catches a range test that is off by one.
    QTest::newRow("a quote, digits and letters at their ends")
        << QByteArray("it's 09AZaz") << QByteArray("\"it's 09AZaz\"");
    // A leading ~ or # does not rule out double quotes, but a ~ after the start does, as the row
    // with it's~ expects.
    QTest::newRow("a quote and a ~ at the start: double quotes") << QByteArray("~it's") << QByteArray("\"~it's\"");
    QTest::newRow("a quote and a # at the start: double quotes") << QByteArray("#it's") << QByteArray("\"#it's\"");
    QTest::newRow("a quote and a dollar at the start") << QByteArray("$it's") << QByteArray("'$it'\\''s'");
    QTest::newRow("a quote and a ~ not at the start") << QByteArray("it's~") << QByteArray("'it'\\''s~'");
    QTest::newRow("a quote and a bracket") << QByteArray("it's[") << QByteArray("'it'\\''s['");
    QTest::newRow("a quote and a backtick") << QByteArray("it's`") << QByteArray("'it'\\''s`'");
    QTest::newRow("a wildcard") << QByteArray("a*b") << QByteArray("'a*b'");
    QTest::newRow("a question mark") << QByteArray("a?b") << QByteArray("'a?b'");
    QTest::newRow("an exclamation mark") << QByteArray("a!b") << QByteArray("'a!b'");
    QTest::newRow("a caret") << QByteArray("a^b") << QByteArray("'a^b'");
    QTest::newRow("portable punctuation") << QByteArray("a%b+c,d-e.f:g@h]i_j") << QByteArray("a%b+c,d-e.f:g@h]i_j");
}

void TestShownText::pathsAreQuotedAsLsQuotesThem()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, shown);
    // The fetched variable named shown does not hide the namespace: a name before :: is looked up
    // among namespaces and types only.
    QCOMPARE(QByteArray::fromStdString(shown::ShellQuoted(path.toStdString())), shown);
}

void TestShownText::quotedPathsHoldNoControlAndPasteBack_data()
{
    QTest::addColumn<QByteArray>("path");
    const std::string every = EveryNameByte();
    QTest::newRow("every byte a name may hold") << QByteArray::fromStdString(every);
    // The leading it's brings a single quote in early, so the other bytes are also tried in a path
    // that has to escape one.
    QTest::newRow("every byte, after a quote") << QByteArray::fromStdString("it's" + every);
    // Each byte is tried in the middle, at the end and at the start, as quoting depends on
    // position. The row names go through unsigned char because a signed char would be widened with
    // its sign, and 0x9b would print as ffffff9b.
    for (const char byte : every) {
        const QByteArray one(1, byte);
        QTest::addRow("byte %02x between letters", unsigned(static_cast<unsigned char>(byte))) << "a" + one + "b";
        QTest::addRow("byte %02x after a quote", unsigned(static_cast<unsigned char>(byte))) << "it's" + one;
        QTest::addRow("byte %02x first", unsigned(static_cast<unsigned char>(byte))) << one + "x";
    }
    // The C1 controls as proper two-byte characters, C2 80 to C2 9F. The rows above hold no such
    // pair, only single bytes that fail to decode.
    for (char16_t c = 0x80; c < 0xA0; ++c)
        QTest::addRow("U+%04x", unsigned(c)) << QString(QChar(c)).toUtf8();
}

void TestShownText::quotedPathsHoldNoControlAndPasteBack()
{
    QFETCH(QByteArray, path);
    const std::string quoted = shown::ShellQuoted(path.toStdString());
    // Newline and tab count here too, since keepLines is left false: a quoted path must fit on one
    // line.
    QCOMPARE(RawControls(quoted), 0);
#ifdef Q_OS_WIN
    QSKIP("no POSIX shell to paste into");
#else
    const QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string script = dir.filePath("paste.sh").toStdString();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // bash opens the script. %s prints its argument without reading backslashes or adding a
    // newline. Were the quoting to split at a space, printf would join the words without it and
    // the comparison below would fail.
    std::ofstream(script, std::ios::binary) << "printf %s " << quoted << "\n";
    QProcess bash;
    bash.start("bash", {QString::fromStdString(script)});
    // False on a timeout and also when bash could not be started, so a machine without bash fails
    // here.
    QVERIFY(bash.waitForFinished(60000));
    QCOMPARE(bash.exitCode(), 0);
    QCOMPARE(bash.readAllStandardOutput(), path);
#endif
}

void TestShownText::namesAndTypedWordsShowTheirControlsEscaped_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("keepLines");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("an escape sequence") << QByteArray("x\x1B[2J") << false << QByteArray("x\\u001b[2J");
    QTest::newRow("tab and newline") << QByteArray("a\tb\nc") << false << QByteArray("a\\u0009b\\u000ac");
    // keepLines spares only tab and newline; a carriage return is still escaped.
    QTest::newRow("tab and newline kept") << QByteArray("a\tb\nc\r") << true << QByteArray("a\tb\nc\\u000d");
    QTest::newRow("DEL") << QByteArray("\x7F") << false << QByteArray("\\u007f");
    QTest::newRow("the first C1 control") << QByteArray("\xC2\x80") << false << QByteArray("\\u0080");
    QTest::newRow("the last C1 control") << QByteArray("\xC2\x9F") << false << QByteArray("\\u009f");
    QTest::newRow("no-break space stays") << QByteArray("\xC2\xA0") << false << QByteArray("\xC2\xA0");
    QTest::newRow("letters stay") << QByteArray("\xC5\xA0\xC5\xA5") << false << QByteArray("\xC5\xA0\xC5\xA5");
    QTest::newRow("a byte that is not UTF-8") << QByteArray("a\x9B"
                                                            "b")
                                              << false << QByteArray("a\\x9bb");
    // A lax decoder would read C0 9B as 0x1B, which is ESC. The overlong form is invalid, so each
    // byte is shown by itself.
    QTest::newRow("an overlong form of ESC") << QByteArray("\xC0\x9B") << false << QByteArray("\\xc0\\x9b");
    QTest::newRow("an overlong form of U+07FF") << QByteArray("\xE0\x9F\xBF") << false
                                                << QByteArray("\\xe0\\x9f\\xbf");
    QTest::newRow("an overlong form of U+FFFF") << QByteArray("\xF0\x8F\xBF\xBF") << false
                                                << QByteArray("\\xf0\\x8f\\xbf\\xbf");
    QTest::newRow("a cut sequence") << QByteArray("\xE2\x82") << false << QByteArray("\\xe2\\x82");
    QTest::newRow("U+07FF, the last of two bytes, stays") << QByteArray("\xDF\xBF") << false << QByteArray("\xDF\xBF");
    QTest::newRow("U+0800, the first of three bytes, stays")
        << QByteArray("\xE0\xA0\x80") << false << QByteArray("\xE0\xA0\x80");
    QTest::newRow("U+D7FF, the last before the surrogates, stays")
        << QByteArray("\xED\x9F\xBF") << false << QByteArray("\xED\x9F\xBF");
    QTest::newRow("U+D800, the first surrogate") << QByteArray("\xED\xA0\x80") << false
                                                 << QByteArray("\\xed\\xa0\\x80");
    QTest::newRow("U+DFFF, the last surrogate") << QByteArray("\xED\xBF\xBF") << false
                                                << QByteArray("\\xed\\xbf\\xbf");
    QTest::newRow("U+E000, the first after the surrogates, stays")
        << QByteArray("\xEE\x80\x80") << false << QByteArray("\xEE\x80\x80");
    QTest::newRow("U+10FFFF, the last, stays") << QByteArray("\xF4\x8F\xBF\xBF") << false
                                               << QByteArray("\xF4\x8F\xBF\xBF");
    // F4 90 80 80 would work out to 0x110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false
                                   << QByteArray("\\xf4\\x90\\x80\\x80");
}

void TestShownText::namesAndTypedWordsShowTheirControlsEscaped()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, keepLines);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(shown::EscapedControls(text.toStdString(), keepLines)), shown);
}

void TestShownText::excerptsAreCutWithoutHalfACharacter_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("shown");
    const QByteArray forty(40, 'x');
    QTest::newRow("short") << QByteArray("--bogus") << QByteArray("--bogus");
    QTest::newRow("forty") << forty << forty;
    // The limit is forty UTF-16 units, and the dots come on top of it.
    QTest::newRow("forty-one") << forty + "y" << forty + "...";
    // The cut comes before the escaping: 39 letters and two ESC make 41 units, the first ESC is
    // the fortieth and stays, and only then grows into six characters.
    QTest::newRow("controls escaped, counted as one each") << QByteArray(39, 'x') + "\x1B\x1B"
                                                           << QByteArray(39, 'x') + "\\u001b...";
    // 39 and two units make 41. A cut at forty would leave half a surrogate pair, so the whole
    // character goes and 39 letters remain.
    QTest::newRow("a character of two units at the cut") << QByteArray(39, 'x') + "\xF0\x9F\x98\x80"
                                                         << QByteArray(39, 'x') + "...";
    QTest::newRow("a character of two units before the cut")
        << QByteArray(38, 'x') + "\xF0\x9F\x98\x80" << QByteArray(38, 'x') + "\xF0\x9F\x98\x80";
    QTest::newRow("U+FFFF, the last of one unit, at the cut")
        << QByteArray(39, 'x') + "\xEF\xBF\xBF" << QByteArray(39, 'x') + "\xEF\xBF\xBF";
    QTest::newRow("U+10000, the first of two units, at the cut")
        << QByteArray(39, 'x') + "\xF0\x90\x80\x80" << QByteArray(39, 'x') + "...";
    // Unlike EscapedControls, which writes \xff for this byte, an excerpt shows the replacement
    // character U+FFFD.
    QTest::newRow("a byte that is not UTF-8") << QByteArray("a\xFF") << QByteArray("a\xEF\xBF\xBD");
}

void TestShownText::excerptsAreCutWithoutHalfACharacter()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(shown::Excerpt(typed.toStdString())), shown);
}

void TestShownText::jsonEscapesWhatItsWriterLeavesRaw_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("DEL") << QByteArray("{\"Name\": \"a\x7F\"}") << QByteArray("{\"Name\": \"a\\u007f\"}");
    QTest::newRow("U+0090 and U+009D") << QByteArray("[\"\xC2\x90\xC2\x9D\"]") << QByteArray("[\"\\u0090\\u009d\"]");
    QTest::newRow("U+00A0 and U+0100 stay") << QByteArray("[\"\xC2\xA0\xC4\x80\"]")
                                            << QByteArray("[\"\xC2\xA0\xC4\x80\"]");
    // The doubled backslashes put the escapes into the JSON as plain text. They must pass
    // unchanged, for a second escaping would alter the value a parser reads.
    QTest::newRow("escapes already there stay") << QByteArray("[\"\\u001b\\n\"]") << QByteArray("[\"\\u001b\\n\"]");
}

void TestShownText::jsonEscapesWhatItsWriterLeavesRaw()
{
    QFETCH(QByteArray, json);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(shown::JsonWithEscapedControls(json.toStdString())), shown);
}

void TestShownText::messagesForATerminalQuoteTheirPaths_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArrayList>("paths");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("a path with an escape sequence")
        << QByteArray("Cannot open file x\x1B[2J.hdr: No such file\n") << QByteArrayList{"x\x1B[2J.hdr"}
        << QByteArray("Cannot open file 'x'$'\\033''[2J.hdr': No such file\n");
    // The shorter path comes first in the list and also matches at the same place. Taking it would
    // give 'a b'/c, so the length of the match must decide, not the order of the list.
    QTest::newRow("the longest of two paths that start alike")
        << QByteArray("cannot search a b/c\n") << QByteArrayList{"a b", "a b/c"} << QByteArray("cannot search 'a b/c'\n");
    // A newline inside a known path is quoted with it, while one outside any path stays a line
    // break, as the rows around this one show.
    QTest::newRow("a path twice") << QByteArray("a\nb and a\nb") << QByteArrayList{"a\nb"}
                                  << QByteArray("'a'$'\\n''b' and 'a'$'\\n''b'");
    QTest::newRow("a path that needs no quotes") << QByteArray("Saved a.hdr.\n") << QByteArrayList{"a.hdr"}
                                                 << QByteArray("Saved a.hdr.\n");
    QTest::newRow("controls outside any path") << QByteArray("a\x1B[2J\tb\n") << QByteArrayList{}
                                               << QByteArray("a\\u001b[2J\tb\n");
    QTest::newRow("a name's C1 control") << QByteArray("\xC2\x9D\n") << QByteArrayList{} << QByteArray("\\u009d\n");
}

void TestShownText::messagesForATerminalQuoteTheirPaths()
{
    QFETCH(QByteArray, message);
    QFETCH(QByteArrayList, paths);
    QFETCH(QByteArray, shown);
    std::vector<std::string> known;
    for (const QByteArray &path : paths)
        known.push_back(path.toStdString());
    QCOMPARE(QByteArray::fromStdString(shown::TerminalMessage(message.toStdString(), known)), shown);
}

QTEST_GUILESS_MAIN(TestShownText)
#include "tst_showntext.moc"
