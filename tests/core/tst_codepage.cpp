// SPDX-License-Identifier: GPL-3.0-or-later
// The code pages names are shown in: each byte of each page against the
// system's own tables (glibc's iconv on Linux, MultiByteToWideChar on
// Windows), the names of each edition's players, and which page a savegame
// gets: from --codepage, a Wine or Proton prefix's system.reg, or the
// locale's language.

#include "format/codepage.h"
#include "format/codepagerules.h"
#include "systemfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <set>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <iconv.h>
#endif

using codepage::TChoice;
using codepage::TSource;

// Lets a page's source be a column of a data table: savegameTakesItsPrefixsPage_data() stores one
// TSource per row and the test takes it back with QFETCH. The macro specialises a Qt template, so
// it has to stand outside any namespace.
Q_DECLARE_METATYPE(codepage::TSource)

namespace {

// Negative, like NoConverter, so that neither can be mistaken for a character.
constexpr int Undefined = -1;
// Kept apart from Undefined: a page the system has no converter for would otherwise read as a page
// that defines no byte at all.
constexpr int NoConverter = -2;

// The system's own table, an outside reference for ours: the character of
// one byte, or Undefined for a byte it leaves undefined.
#ifdef Q_OS_WIN
int outsideDecoder(int page, std::uint8_t byte)
{
    // One byte without a terminator; its length goes to the call below as 1.
    const char in[1] = {char(byte)};
    // Room for two, so that a byte giving two characters returns 2, which the last line turns into
    // Undefined, and does not fail for want of space.
    wchar_t out[2] = {};
    // MB_ERR_INVALID_CHARS makes an undefined byte fail; without it the call would put some
    // replacement character there and report success.
    const int n = MultiByteToWideChar(UINT(page), MB_ERR_INVALID_CHARS, in, 1, out, 2);
    // ERROR_NO_UNICODE_TRANSLATION is the failure the flag asks for, an undefined byte. Any other
    // error, such as a page that is not installed, is about the converter and not about the byte.
    if (n == 0 && GetLastError() != ERROR_NO_UNICODE_TRANSLATION)
        return NoConverter;
    return n == 1 ? int(out[0]) : Undefined;
}
#else
// Opens a converter for one byte and closes it again, so no shift state or letter held back
// reaches the next call. The character is read from the number of bytes iconv wrote and from their
// values.
int outsideDecoder(int page, std::uint8_t byte)
{
    // The byte order is part of the name because glibc's plain UTF-32 writes a byte order mark
    // first, and the check for exactly four bytes would then fail for every character.
    const iconv_t convert = iconv_open("UTF-32LE", ("CP" + std::to_string(page)).c_str());
    // iconv_open reports failure as -1 cast to its handle type, not as a null pointer.
    if (convert == iconv_t(-1))
        return NoConverter;
    char in[1] = {char(byte)};
    unsigned char out[8] = {};
    // iconv moves the pointers and counts the lengths down as it goes, so it gets copies that may
    // change, and the arrays keep their start.
    char *from = in;
    char *to = reinterpret_cast<char *>(out);
    std::size_t inLeft = 1, outLeft = sizeof out;
    // 1255 and 1258 hold a letter back for a combining mark that may
    // follow: the second call lets it out.
    const bool done = iconv(convert, &from, &inLeft, &to, &outLeft) != std::size_t(-1) &&
                      iconv(convert, nullptr, nullptr, &to, &outLeft) != std::size_t(-1);
    // Closed before the result is judged, so that no return below can leak the converter; the
    // bytes are already in out.
    iconv_close(convert);
    // One UTF-32 character is four bytes. Nothing written, or two characters in eight bytes,
    // counts as Undefined.
    const bool one = sizeof out - outLeft == 4;
    // Puts the little-endian bytes together; the fourth is zero for every Unicode character. Byte
    // 0xC0 of page 1251 comes as 10 04 00 00, which gives 0x10 | 0x04 << 8 = 0x0410, the Cyrillic
    // А.
    return done && one ? int(out[0] | out[1] << 8 | out[2] << 16) : Undefined;
}
#endif

// Where the sources disagree: what ours holds, and what the system's table
// says on each platform (Wine's tables on Windows under Wine, as on Windows).
struct TDifference {
    // Page and byte together are the key by which everyByteAsTheSystemDecodesIt() finds that a
    // byte is listed here and leaves it to the other test.
    int page;
    int byte;
    // What ToUnicode() must return on every platform; only the two columns after it depend on the
    // system.
    int ours;
    int glibc;
    int windows;
    // Becomes part of the test row's name, so it shows in the report when the row fails.
    const char *why;
};

// The list is built on the first call and shared after that. Callers may take begin() and end()
// from two separate calls only because both return a reference to the same vector.
const std::vector<TDifference> &Differences()
{
    static const std::vector<TDifference> list = {
        {1255, 0xCA, 0x05BA, Undefined, 0x05BA,
         "Windows' HOLAM HASER FOR VAV, where glibc and Python's charts leave the byte undefined"},
        {874, 0xDB, 0x00DB, Undefined, 0xF8C1, "undefined: its own number, not Windows' private-use character"},
        {874, 0xFF, 0x00FF, Undefined, 0xF8C8, "undefined: its own number, not Windows' private-use character"},
        {1253, 0xAA, 0x00AA, Undefined, 0xF8F9, "undefined: its own number, not Windows' private-use character"},
        {1253, 0xD2, 0x00D2, Undefined, 0xF8FA, "undefined: its own number, not Windows' private-use character"},
        {1253, 0xFF, 0x00FF, Undefined, 0xF8FB, "undefined: its own number, not Windows' private-use character"},
        {1255, 0xD9, 0x00D9, Undefined, 0xF88D, "undefined: its own number, not Windows' private-use character"},
        {1255, 0xFF, 0x00FF, Undefined, 0xF896, "undefined: its own number, not Windows' private-use character"},
        {1257, 0xA1, 0x00A1, Undefined, 0xF8FC, "undefined: its own number, not Windows' private-use character"},
        {1257, 0xA5, 0x00A5, Undefined, 0xF8FD, "undefined: its own number, not Windows' private-use character"},
    };
    return list;
}

// The private use area of the first 65536 characters, both ends included. Undefined and
// NoConverter are negative and so fall outside it.
bool IsPrivateUse(int c) { return c >= 0xE000 && c <= 0xF8FF; }

// Ours for a byte outside the table of differences: the system's character,
// or for a byte it leaves undefined the byte's own number.
int expectedCharacter(int outside, int byte)
{
    // If the system leaves 0x81 undefined, 0x81 itself is expected; if it says 0x0410 for 0xC0,
    // that is expected unchanged. NoConverter would pass through as -2, so callers rule it out
    // first.
    return outside == Undefined ? byte : outside;
}

// One key of a system.reg. The newline in front makes the key begin a line whatever the text
// before ended with, and the blank line at the end closes the key. The caller gives the key with
// its brackets, and each value with its own newline.
QByteArray systemRegLine(const QByteArray &key, const QByteArray &values)
{
    return "\n" + key + " 1797597959\n#time=1dd8eedbb4e6698\n" + values + "\n";
}

// A prefix's system.reg as Wine writes it: a header, the keys before the
// Codepage key (up to about keyAt bytes), the key with its values, and the
// keys after it, so that the key's line starts keyToEnd bytes before the
// file's end (when that is more than the key's own length).
QByteArray systemReg(const QByteArray &codepageValues, int keyAt, int keyToEnd)
{
    const QByteArray filler = "[Software\\\\Wine\\\\Filler] 1797597959\n\"Value\"=\"xxxxxxxxxxxxxxxx\"\n\n";
    QByteArray text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n";
    // Stops at the first size that reaches keyAt, so the key can start up to one filler late. With
    // 0 no filler is added, as the header alone is longer.
    while (text.size() < keyAt)
        text += filler;
    // One past the end of the text, because systemRegLine() starts with a newline: this is the
    // offset of the key's bracket, from which keyToEnd is counted.
    const qsizetype keyStart = text.size() + 1;
    // The values under test stand between others of the same key, so a reader has to pass over
    // unrelated lines first and must not take OEMCP's 866 for the ACP. An empty codepageValues
    // gives a key without an ACP.
    text += systemRegLine("[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage]",
                          "\"10000\"=\"c_10000.nls\"\n\"1250\"=\"c_1250.nls\"\n" + codepageValues +
                              "\"MACCP\"=\"10000\"\n\"OEMCP\"=\"866\"\n");
    // The rest in comment lines about as long as a registry's: the file is
    // searched a line at a time.
    for (qsizetype rest = keyToEnd - (text.size() - keyStart); rest > 2;) {
        // A rest of up to 160 bytes becomes one line, so no remainder is left that is too short
        // for a line: 161 splits into 80 and 81. The lengths add up exactly, which the rows about
        // piece borders depend on.
        const qsizetype line = rest > 160 ? 80 : rest;
        // The semicolon, line - 2 letters and the newline make exactly line bytes.
        text += ";" + QByteArray(line - 2, 'x') + "\n";
        rest -= line;
    }
    return text;
}

// A whole value line with its newline, ready to be put among a key's values or straight after a
// key's line.
const QByteArray Acp1251 = "\"ACP\"=\"1251\"\n";

// Makes the folders above the file first; if that fails, opening the file fails too and the result
// is false. The file is closed on return, so the code under test reads all of its bytes.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name without it, which then runs once per row, with
// cleanup() after each run.
class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void everyByteAsTheSystemDecodesIt_data();
    void everyByteAsTheSystemDecodesIt();
    void whereTheSystemsTablesDiffer_data();
    void whereTheSystemsTablesDiffer();
    void namesOfEachEdition_data();
    void namesOfEachEdition();
    void messagesEscapeWhatATerminalTakesForCommands_data();
    void messagesEscapeWhatATerminalTakesForCommands();
    void commandLineTakesOnlySinglebytePages_data();
    void commandLineTakesOnlySinglebytePages();
    void localeGivesItsLanguagesPage_data();
    void localeGivesItsLanguagesPage();
    void rulesHelpGivesEachLanguageItsPage();
    void codepageKeyOfSystemReg_data();
    void codepageKeyOfSystemReg();
    void savegameTakesItsPrefixsPage_data();
    void savegameTakesItsPrefixsPage();
    void givenPageComesFirst();
};

// Runs after every row, also after a failed one. The given page holds for the whole process and
// goes before every other source, so one left set would answer for every later savegame.
void TestCodePage::cleanup() { codepage::SetGivenPage(std::nullopt); }

void TestCodePage::everyByteAsTheSystemDecodesIt_data()
{
    QTest::addColumn<int>("page");
    // The rows come from the program's own list, so a page added there is checked against the
    // system without a change here.
    for (const int page : codepage::Pages)
        QTest::addRow("%d", page) << page;
}

// One character per byte, every byte apart from every other: no byte is
// lost and every name stays distinguishable.
void TestCodePage::everyByteAsTheSystemDecodesIt()
{
    QFETCH(int, page);
    // Tried first with a letter, so that a missing converter is reported as such and not as a
    // wrong character at byte 0.
    QVERIFY2(outsideDecoder(page, 'A') != NoConverter, "no converter for this code page in the system");
    std::set<char16_t> seen;
    // An int, because an std::uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t ours = codepage::ToUnicode(page, std::uint8_t(byte));
        // insert() says false in second when the character is already there. This catches an
        // undefined byte whose own number is also the character of another byte, which would make
        // two different names look alike.
        QVERIFY2(seen.insert(ours).second, qPrintable(QString("0x%1 repeats a character").arg(byte, 2, 16)));
        const bool differs = std::any_of(Differences().begin(), Differences().end(),
                                         [&](const TDifference &d) { return d.page == page && d.byte == byte; });
        const int outside = outsideDecoder(page, std::uint8_t(byte));
        // Two cases are passed over: a byte listed in Differences(), and any byte for which the
        // system gives a private-use character while ours keeps the byte's number. A private-use
        // character on the system's side with anything else on ours still fails below.
        if (differs || (IsPrivateUse(outside) && int(ours) == byte))
            continue; // whereTheSystemsTablesDiffer
        if (int(ours) != expectedCharacter(outside, byte))
            QFAIL(qPrintable(QString("byte 0x%1: ours U+%2, the system's U+%3")
                                 .arg(byte, 2, 16, QChar('0'))
                                 .arg(int(ours), 4, 16, QChar('0'))
                                 .arg(outside, 4, 16, QChar('0'))));
    }
}

void TestCodePage::whereTheSystemsTablesDiffer_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("ours");
    QTest::addColumn<int>("system");
#ifdef Q_OS_WIN
    constexpr bool windows = true;
#else
    constexpr bool windows = false;
#endif
    // The expected system value is chosen by the platform the test is built for, while the page,
    // the byte and our value are the same on each.
    for (const TDifference &d : Differences())
        QTest::addRow("%d 0x%02X: %s", d.page, d.byte, d.why) << d.page << d.byte << d.ours << (windows ? d.windows : d.glibc);
}

// Holds both sides to the recorded values: ours, and the system's. If a system's table changes,
// its row fails here and shows that the entry in Differences() needs another look.
void TestCodePage::whereTheSystemsTablesDiffer()
{
    QFETCH(int, page);
    QFETCH(int, byte);
    QFETCH(int, ours);
    QFETCH(int, system);
    QCOMPARE(int(codepage::ToUnicode(page, std::uint8_t(byte))), ours);
    const int outside = outsideDecoder(page, std::uint8_t(byte));
    // Wine's tables hold the private-use character too, but its
    // MultiByteToWideChar refuses the byte under MB_ERR_INVALID_CHARS.
    if (IsPrivateUse(system) && outside == Undefined)
        return;
    QCOMPARE(outside, system);
}

void TestCodePage::namesOfEachEdition_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");

    // The letter a is written as \x61 because a hex escape takes in every hex digit that follows:
    // \x9Da would be read as one number too large for a byte.
    QTest::newRow("1250 Czech, with the t caron 1252 leaves undefined")
        << 1250 << QByteArray("\x8A\x9D\x61stn\xFD") << QString::fromUtf8("Šťastný");
    QTest::newRow("1250 Czech e caron") << 1250 << QByteArray("Zden\xECk") << QString::fromUtf8("Zdeněk");
    QTest::newRow("1250 Polish") << 1250 << QByteArray("\xA3ucja \xAF\xF3\xB3\xE6") << QString::fromUtf8("Łucja Żółć");
    QTest::newRow("1251 Russian") << 1251 << QByteArray("\xC0\xEB\xE5\xEA\xF1\xE5\xE9") << QString::fromUtf8("Алексей");
    QTest::newRow("1251 Russian with yo")
        << 1251 << QByteArray("\xCC\xE0\xF0\xE8\xFF \xA8\xEB\xEA\xE8\xED\xE0") << QString::fromUtf8("Мария Ёлкина");
    QTest::newRow("1253 Greek") << 1253 << QByteArray("\xC1\xEB\xDD\xEE\xE1\xED\xE4\xF1\xEF\xF2")
                                << QString::fromUtf8("Αλέξανδρος");
    QTest::newRow("1254 Turkish") << 1254 << QByteArray("\xDE\xFCkr\xFC A\xF0\x61o\xF0lu")
                                  << QString::fromUtf8("Şükrü Ağaoğlu");
    QTest::newRow("1252 Western") << 1252 << QByteArray("L\xE9\x61") << QString::fromUtf8("Léa");
    // All three bytes lie between 0x80 and 0x9F, where 1252 has printable characters and Latin-1
    // has controls, so decoding as Latin-1 would fail here.
    QTest::newRow("1252 curly quotes around trade mark") << 1252 << QByteArray("\x93\x99\x94") << QString::fromUtf8("“™”");
    QTest::newRow("1257 Lithuanian") << 1257 << QByteArray("\xD0\x61r\xFBnas") << QString::fromUtf8("Šarūnas");
    QTest::newRow("1255 Hebrew") << 1255 << QByteArray("\xE3\xE5\xE3") << QString::fromUtf8("דוד");
    QTest::newRow("1256 Arabic") << 1256 << QByteArray("\xDA\xE1\xED") << QString::fromUtf8("علي");
    QTest::newRow("874 Thai") << 874 << QByteArray("\xCA\xC1\xAA\xD2\xC2") << QString::fromUtf8("สมชาย");
    // 0xEC is the combining acute accent U+0301. It must stay a character of its own after U+01B0:
    // composing the two into one letter would break the rule of one character per byte.
    QTest::newRow("1258 Vietnamese, a combining accent as its own character")
        << 1258 << QByteArray("\xD0\xFD\xEC\x63") << QString::fromUtf16(u"\u0110\u01B0\u0301c");
    QTest::newRow("1252 undefined bytes keep their number")
        << 1252 << QByteArray("\x81\x8D\x8F\x90\x9D") << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("1251 undefined 0x98 keeps its number") << 1251 << QByteArray("a\x98z") << QString::fromUtf16(u"a\u0098z");
    // The length is given because the literal holds a zero byte, at which QByteArray would
    // otherwise stop. The bytes are C0 00 C1 C2, and only the first may appear in the name.
    QTest::newRow("up to the zero, leftovers ignored") << 1251 << QByteArray("\xC0\0\xC1\xC2", 4) << QString::fromUtf8("А");
    // With no zero to stop at, decoding has to end where the span ends.
    QTest::newRow("no zero byte: all 65 bytes") << 1253 << QByteArray(65, '\xC1') << QString(65, QChar(0x0391));
}

void TestCodePage::namesOfEachEdition()
{
    QFETCH(int, page);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    // A view of the row's bytes without a copy, so bytes has to outlive it. The cast to unsigned
    // makes 0xC0 the number 192 and not a negative char.
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                            std::size_t(bytes.size()));
    QCOMPARE(QString::fromStdU16String(codepage::DecodeName(page, raw)), name);
    // The UTF-8 form must say the same as the UTF-16 one, undefined bytes included: here they are
    // still characters, and only ShownNameToUtf8() makes them escapes.
    QCOMPARE(QString::fromStdString(codepage::DecodeNameToUtf8(page, raw)), name);
}

// The bytes a page leaves undefined give the C1 controls, which a terminal
// may take for commands (0x9B is CSI): in messages and find's lines they
// are escapes.
void TestCodePage::messagesEscapeWhatATerminalTakesForCommands_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // In 1250 these bytes spell Šťastný, but 1252 has nothing at 0x9D, so it appears as a
    // backslash, a u and four lower-case hex digits. The literal is split so that the a after \x9D
    // is not read as part of the escape.
    QTest::newRow("a Czech name in 1252, which leaves 0x9D undefined")
        << 1252 << QByteArray("\x8A\x9D"
                              "astn\xFD")
        << QString::fromUtf8("\xC5\xA0\\u009dastn\xC3\xBD");
    QTest::newRow("874 has no character for 0x9B, a terminal's CSI")
        << 874 << QByteArray("A\x9B"
                             "2J")
        << "A\\u009b2J";
    QTest::newRow("1251 undefined 0x98 between letters") << 1251 << QByteArray("a\x98z") << "a\\u0098z";
    QTest::newRow("letters of every edition as they are")
        << 1251 << QByteArray("\xCC\xE0\xF0\xE8\xFF") << QString::fromUtf8("Мария");
    QTest::newRow("DEL, the control just below the C1 ones") << 1252 << QByteArray("a\x7Fz") << "a\\u007fz";
    // The control characters on both sides are escaped, while the space, 0x20 and so right after
    // 0x1F, is left as it is.
    QTest::newRow("ESC and 0x1F, the last C0 control, around a space that stays")
        << 1252 << QByteArray("\x1B[2J \x1F") << "\\u001b[2J \\u001f";
    // Six bytes: four letters, the zero and 0x9D. What follows the zero is neither shown nor
    // escaped.
    QTest::newRow("up to the zero") << 1252 << QByteArray("Aria\0\x9D", 6) << "Aria";
}

void TestCodePage::messagesEscapeWhatATerminalTakesForCommands()
{
    QFETCH(int, page);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                            std::size_t(bytes.size()));
    QCOMPARE(QString::fromStdString(codepage::ShownNameToUtf8(page, raw)), shown);
}

void TestCodePage::commandLineTakesOnlySinglebytePages_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page"); // 0: refused
    QTest::newRow("1251") << "1251" << 1251;
    QTest::newRow("874") << "874" << 874;
    QTest::newRow("932, two-byte characters") << "932" << 0;
    QTest::newRow("65001, UTF-8") << "65001" << 0;
    QTest::newRow("437, a DOS code page") << "437" << 0;
    // Read as a number this would be 1251; only the plain spelling is accepted.
    QTest::newRow("a leading zero") << "01251" << 0;
    // Four characters, as many as 1251 has, so a check of the length alone would let it pass.
    QTest::newRow("a leading zero, four digits") << "0874" << 0;
    QTest::newRow("a sign") << "+1251" << 0;
    // The colon comes right after 9 in ASCII and the slash of the next row right before 0, so
    // these two rows test both ends of the digit check.
    QTest::newRow("a colon after the page") << "874:" << 0;
    QTest::newRow("a slash after the page") << "874/" << 0;
    QTest::newRow("a name") << "cp1251" << 0;
    QTest::newRow("nothing") << "" << 0;
}

void TestCodePage::commandLineTakesOnlySinglebytePages()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    // A refusal becomes 0, which is no page, so one column holds both outcomes.
    QCOMPARE(codepage::ParsePage(text.toStdString()).value_or(0), page);
}

void TestCodePage::localeGivesItsLanguagesPage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("page"); // 0: none, the default follows
    QTest::newRow("ru_RU.UTF-8") << "ru_RU.UTF-8" << 1251;
    QTest::newRow("uk_UA") << "uk_UA" << 1251;
    QTest::newRow("bg_BG.UTF-8") << "bg_BG.UTF-8" << 1251;
    QTest::newRow("sr_RS.UTF-8, Serbian in Cyrillic") << "sr_RS.UTF-8" << 1251;
    // The modifier after the @ decides for Serbian: the same language and country without it give
    // 1251. The next row has a character set in between, which must not hide it.
    QTest::newRow("sr_RS@latin") << "sr_RS@latin" << 1250;
    QTest::newRow("sr_RS.UTF-8@latin") << "sr_RS.UTF-8@latin" << 1250;
    QTest::newRow("kk_KZ.UTF-8") << "kk_KZ.UTF-8" << 1251;
    QTest::newRow("pl_PL.UTF-8") << "pl_PL.UTF-8" << 1250;
    QTest::newRow("cs_CZ.UTF-8") << "cs_CZ.UTF-8" << 1250;
    QTest::newRow("hu_HU") << "hu_HU" << 1250;
    QTest::newRow("sq_AL.UTF-8") << "sq_AL.UTF-8" << 1250;
    QTest::newRow("el_GR.UTF-8") << "el_GR.UTF-8" << 1253;
    QTest::newRow("tr_TR.UTF-8") << "tr_TR.UTF-8" << 1254;
    QTest::newRow("az_AZ.UTF-8") << "az_AZ.UTF-8" << 1254;
    QTest::newRow("he_IL.UTF-8") << "he_IL.UTF-8" << 1255;
    QTest::newRow("fa_IR.UTF-8") << "fa_IR.UTF-8" << 1256;
    QTest::newRow("lt_LT.UTF-8") << "lt_LT.UTF-8" << 1257;
    QTest::newRow("vi_VN") << "vi_VN" << 1258;
    QTest::newRow("th_TH.UTF-8") << "th_TH.UTF-8" << 874;
    QTest::newRow("a language alone") << "ru" << 1251;
    // A and Z are the two ends of the alphabet, so a folding to lower case that misses either
    // letter fails here.
    QTest::newRow("a language in capitals, A to Z") << "AZ_AZ.UTF-8" << 1254;
    QTest::newRow("de_DE.UTF-8, a Western language") << "de_DE.UTF-8" << 0;
    QTest::newRow("C.UTF-8") << "C.UTF-8" << 0;
    QTest::newRow("POSIX") << "POSIX" << 0;
    QTest::newRow("nothing set") << "" << 0;
    // The page comes from hr; the modifier has a meaning only together with sr.
    QTest::newRow("sr@latin is no language of its own beside others") << "hr_HR@latin" << 1250;
}

void TestCodePage::localeGivesItsLanguagesPage()
{
    QFETCH(QString, locale);
    QFETCH(int, page);
    QCOMPARE(codepage::PageOfLocale(locale.toStdString()).value_or(0), page);
}

// The help both programs print names the languages of the locale rule with
// the pages the rule gives them, and the sources by their JSON keys.
void TestCodePage::rulesHelpGivesEachLanguageItsPage()
{
    // Built from data and size, so the test does not rely on a zero after the text.
    const QString help = QString::fromUtf8(codepage::RulesHelp().data(), qsizetype(codepage::RulesHelp().size()));
    for (const QString &line : help.split('\n'))
        QVERIFY2(line.size() <= 76, qPrintable(line));
    QVERIFY(!help.endsWith('\n'));
    // This list is written by hand: a source added to TSource is checked only once it is added
    // here too.
    for (const TSource source : {TSource::Option, TSource::System, TSource::Prefix, TSource::Locale, TSource::Default})
        QVERIFY2(help.contains('"' + QString::fromLatin1(codepage::SourceKey(source)) + '"'),
                 codepage::SourceKey(source).data());

    // Undoes the wrapping of the lines, so that a rule broken over two lines can be searched and
    // split as one.
    const QString flat = QString(help).replace('\n', ' ');
    const qsizetype from = flat.indexOf("\"locale\": ");
    const qsizetype to = flat.indexOf("); else", from);
    QVERIFY(from >= 0 && to > from);
    // The loop checks only the languages the help names; the count is what reveals one that is
    // missing from it.
    int languages = 0;
    // The 10 is the length of the label searched for above, quotes, colon and blank included. What
    // remains are groups such as "pl, cs 1250", parted by semicolons.
    for (const QString &group : flat.mid(from + 10, to - from - 10).split("; ")) {
        // The last blank parts the languages from their page, since the blanks before it follow
        // commas.
        const qsizetype blank = group.lastIndexOf(' ');
        const int page = group.mid(blank + 1).toInt();
        QVERIFY2(codepage::IsSinglebytePage(page), qPrintable(group));
        for (const QString &language : group.left(blank).split(", ")) {
            // Each language goes back through the rule itself, so the help cannot name a page that
            // the rule does not give.
            QCOMPARE(codepage::PageOfLocale(language.toStdString()).value_or(0), page);
            ++languages;
        }
    }
    QCOMPARE(languages, 32); // the 31 languages the rule knows, and sr@latin
}

void TestCodePage::codepageKeyOfSystemReg_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("page"); // 0: none
    QTest::newRow("ACP 1251") << systemReg(Acp1251, 0, 0) << 1251;
    QTest::newRow("ACP 1250 with Windows line ends")
        << systemReg("\"ACP\"=\"1250\"\n", 0, 0).replace("\n", "\r\n") << 1250;
    QTest::newRow("ACP 932, two-byte characters") << systemReg("\"ACP\"=\"932\"\n", 0, 0) << 0;
    QTest::newRow("ACP 65001, UTF-8") << systemReg("\"ACP\"=\"65001\"\n", 0, 0) << 0;
    QTest::newRow("a damaged ACP line") << systemReg("\"ACP\"=\"12\n", 0, 0) << 0;
    // The hex number is 4 * 256 + 14 * 16 + 3 = 1251, a page that would be accepted as text, so
    // the row shows that the type of the value counts.
    QTest::newRow("an ACP that is no text") << systemReg("\"ACP\"=dword:000004e3\n", 0, 0) << 0;
    QTest::newRow("no ACP in the key") << systemReg("", 0, 0) << 0;
    QTest::newRow("an ACP in another key only")
        << QByteArray("[Software\\\\Other\\\\Nls\\\\Codepage] 1\n\"ACP\"=\"1251\"\n\n") << 0;
    QTest::newRow("the key's name inside a longer key's")
        << systemRegLine("[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage\\\\More]", Acp1251) << 0;
    // The first key has no ACP and ends where the next bracket begins. A search that ran on would
    // take the 1251 of the Language key.
    QTest::newRow("an ACP past the key's end")
        << systemRegLine("[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage]", "\"OEMCP\"=\"866\"\n") +
               systemRegLine("[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Language]", Acp1251)
        << 0;
    QTest::newRow("no key at all") << QByteArray("WINE REGISTRY Version 2\n") << 0;
    // The file is read backwards in pieces: a piece may begin with the key.
    QTest::newRow("the key first in the text")
        << QByteArray("[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage] 1797597959\n" + Acp1251) << 1251;
    QTest::newRow("the key's line without its time")
        << QByteArray("\n[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage]\n" + Acp1251) << 1251;
    QTest::newRow("the key's line without its time, with Windows line ends")
        << QByteArray("\r\n[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage]\r\n\"ACP\"=\"1250\"\r\n") << 1250;
}

void TestCodePage::codepageKeyOfSystemReg()
{
    QFETCH(QByteArray, text);
    QFETCH(int, page);
    QCOMPARE(codepage::AnsiPageInRegistry(text.toStdString()).value_or(0), page);
}

void TestCodePage::savegameTakesItsPrefixsPage_data()
{
    QTest::addColumn<QString>("save");   // relative to the home
    QTest::addColumn<QString>("prefix"); // where system.reg lies, "" for nowhere
    QTest::addColumn<QByteArray>("reg");
    QTest::addColumn<QString>("locale"); // LC_ALL
    QTest::addColumn<int>("page");
    QTest::addColumn<TSource>("source");
    QTest::addColumn<bool>("driveC"); // beside the prefix's system.reg

    const QString proton = "steamapps/compatdata/19050/pfx";
    const QString save = "/drive_c/GOG Games/Might and Magic 9/Saves/save000.hdr";
    // Wine's own system.reg is 1.7 MB with the key 31 kB before its end.
    const QByteArray wines = systemReg(Acp1251, 1677191, 30913);
    QTest::newRow("a Proton prefix's ACP, over the locale")
        << proton + save << proton << wines << "de_DE.UTF-8" << 1251 << TSource::Prefix << true;
    QTest::newRow("~/.wine's ACP 1250") << ".wine" + save << ".wine" << systemReg("\"ACP\"=\"1250\"\n", 1600000, 30000)
                                        << "C.UTF-8" << 1250 << TSource::Prefix << true;
    // The key's line starts 20 bytes before the last 64 kB of the file, so the border between the
    // pieces cuts through the key's name.
    QTest::newRow("a key crossing where two pieces of the file meet")
        << ".wine" + save << ".wine" << systemReg(Acp1251, 1000000, 64 * 1024 + 20) << "" << 1251 << TSource::Prefix << true;
    // The file is read from its end in pieces of 64 kB; the last piece
    // here starts with the key's name, which only the line it continues
    // makes no key.
    QByteArray lastPiece = "[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage] 1797597959\n" + Acp1251 + "\n";
    // Fills the text up to exactly 64 * 1024 bytes: the 2 taken off are the semicolon and the
    // newline. One byte more or less would move the key's name away from the start of the last
    // piece.
    lastPiece += ";" + QByteArray(64 * 1024 - lastPiece.size() - 2, 'x') + "\n";
    QTest::newRow("the key's name inside a line that starts in the piece before: the locale")
        << ".wine" + save << ".wine"
        << "WINE REGISTRY Version 2\n\n[Software\\\\Wine] 1797597959\n\"Note\"=\"moved to " + lastPiece << "pl_PL.UTF-8"
        << 1250 << TSource::Locale << true;
    // Three million bytes are about 46 pieces of 64 kB, so the search has to go on through many
    // pieces without the key.
    QTest::newRow("a key near the start of a long file")
        << ".wine" + save << ".wine" << systemReg(Acp1251, 0, 3000000) << "" << 1251 << TSource::Prefix << true;
    // A file far larger than a prefix's is searched only in its last
    // 32 MiB: a key whose line starts one byte inside them is found, one
    // whose line starts at their first byte, with the line it ends in the
    // part not read, is not.
    constexpr int Searched = 32 * 1024 * 1024;
    // The first byte searched is then the newline before the key, which is enough to tell that the
    // key begins a line.
    QTest::newRow("a huge file's key one byte inside the part searched")
        << ".wine" + save << ".wine" << systemReg(Acp1251, 0, Searched - 1) << "pl_PL.UTF-8" << 1251 << TSource::Prefix
        << true;
    // Here the first byte searched is the key's bracket. Nothing read tells whether a line begins
    // there, so the 1251 is not taken and the Polish locale gives 1250.
    QTest::newRow("a huge file's key at the start of the part searched: the locale")
        << ".wine" + save << ".wine" << systemReg(Acp1251, 0, Searched) << "pl_PL.UTF-8" << 1250 << TSource::Locale
        << true;
    // There is no drive_c in this path: c: is a link to it, made by the test below, and system.reg
    // lies in .wine above both.
    QTest::newRow("a save reached through the prefix's c: drive")
        << ".wine/dosdevices/c:/GOG Games/Might and Magic 9/Saves/save000.hdr"
        << ".wine" << wines << "" << 1251
        << TSource::Prefix << true;
    QTest::newRow("a prefix without system.reg: the locale")
        << ".wine" + save << "" << QByteArray() << "pl_PL.UTF-8" << 1250 << TSource::Locale << true;
    QTest::newRow("ACP 932, two-byte characters: the locale")
        << ".wine" + save << ".wine" << systemReg("\"ACP\"=\"932\"\n", 0, 0) << "cs_CZ.UTF-8" << 1250 << TSource::Locale << true;
    QTest::newRow("a damaged ACP line: the locale")
        << ".wine" + save << ".wine" << systemReg("\"ACP\"=\"125\n", 0, 0) << "el_GR.UTF-8" << 1253 << TSource::Locale << true;
    QTest::newRow("a damaged ACP line and a Western locale: the default")
        << ".wine" + save << ".wine" << systemReg("\"ACP\"=\"125\n", 0, 0) << "en_US.UTF-8" << 1252 << TSource::Default << true;
    // The system.reg says 1251, but only a drive_c beside it would make the folder a prefix.
    QTest::newRow("a system.reg without drive_c beside it is no prefix: the locale")
        << "Games/mm9/save000.hdr"
        << "Games" << wines << "pl_PL.UTF-8" << 1250 << TSource::Locale << false;
    QTest::newRow("a native Steam library's game, in no prefix: the locale")
        << "steamapps/common/Might and Magic 9/Saves/save000.hdr"
        << "" << QByteArray() << "ru_RU.UTF-8" << 1251 << TSource::Locale << true;
    QTest::newRow("no prefix and no locale: the default")
        << "Games/save000.hdr"
        << "" << QByteArray() << "" << 1252 << TSource::Default << true;
}

void TestCodePage::savegameTakesItsPrefixsPage()
{
#ifdef Q_OS_WIN
    QSKIP("Windows shows names in its own ANSI code page, wherever the file lies");
#else
    QFETCH(QString, save);
    QFETCH(QString, prefix);
    QFETCH(QByteArray, reg);
    QFETCH(QString, locale);
    QFETCH(int, page);
    QFETCH(TSource, source);
    QFETCH(bool, driveC);

    // A fresh home for every row: a prefix is read once per process.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString wine = home.filePath(".wine");
    QVERIFY(QDir().mkpath(wine + "/drive_c/GOG Games/Might and Magic 9/Saves"));
    QVERIFY(QDir().mkpath(wine + "/dosdevices"));
    // The target is relative to dosdevices, as in a prefix made by Wine. The link has to exist
    // before the savegame is written: otherwise writeFile() would make a real folder named c: and
    // the row would no longer test the link.
    QVERIFY(QFile::link("../drive_c", wine + "/dosdevices/c:"));
    QVERIFY(writeFile(home.filePath(save), "a savegame"));
    if (!prefix.isEmpty()) {
        QVERIFY(QDir().mkpath(home.filePath(driveC ? prefix + "/drive_c" : prefix)));
        QVERIFY(writeFile(home.filePath(prefix + "/system.reg"), reg));
    }
    qputenv("LC_ALL", locale.toUtf8());
    qputenv("LC_CTYPE", "ru_RU.UTF-8"); // passed over: LC_ALL is set, or set to nothing
    qputenv("LANG", "ru_RU.UTF-8");
    // In rows without a locale no variable may name a language, so that only the prefix or the
    // default can answer.
    if (locale.isEmpty()) {
        qunsetenv("LC_CTYPE");
        qunsetenv("LANG");
    }
    // In a program started with its standard input closed: system.reg
    // comes as descriptor 0.
    const TChoice choice = [&] {
        // The lambda is called on the spot to limit the guard's life to this one call; it is gone
        // before the checks below run.
        TDescriptorZeroFree zeroFree;
        return codepage::ChoiceFor(QFile::encodeName(home.filePath(save)).toStdString());
    }();
    // Unset before the first check, because a failing QCOMPARE returns from the function at once
    // and would leave the variables to the rows after it.
    qunsetenv("LC_ALL");
    qunsetenv("LC_CTYPE");
    qunsetenv("LANG");
    QCOMPARE(choice.page, page);
    QCOMPARE(choice.source, source);
    if (!prefix.isEmpty()) // read, and closed again
        QCOMPARE(DescriptorOf(QFile::encodeName(home.filePath(prefix + "/system.reg")).toStdString()), -1);
#endif
}

// --codepage over everything, even a prefix that says otherwise.
void TestCodePage::givenPageComesFirst()
{
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath("pfx/drive_c")));
    // The prefix says 1251, so the 1253 below can come only from the given page.
    QVERIFY(writeFile(home.filePath("pfx/system.reg"), systemReg(Acp1251, 0, 0)));
    QVERIFY(writeFile(home.filePath("pfx/drive_c/save.hdr"), "a savegame"));
    codepage::SetGivenPage(1253);
    // The parentheses around the expected value keep the comma inside its braces from being taken
    // as one between the macro's arguments.
    QCOMPARE(codepage::ChoiceFor(QFile::encodeName(home.filePath("pfx/drive_c/save.hdr")).toStdString()),
             (TChoice{1253, TSource::Option}));
    QCOMPARE(codepage::ChoiceSentence({1253, TSource::Option}), "Shown in code page 1253, as --codepage asks.");
}

// Sets up a QCoreApplication and no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
