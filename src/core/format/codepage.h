// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character names are raw bytes as the game stores them, in the Windows
// code page the game ran under: 1251 in a Russian edition, 1250 in a Polish
// or Czech one, 1252 in a Western one. The window and the tools show them
// as text in the code page chosen for the savegame's file (ChoiceFor).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace codepage {

// The single-byte code pages of Windows, the only ones a name can be in:
// each byte is one character.
inline constexpr std::array<int, 10> Pages = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
inline constexpr int DefaultPage = 1252;

bool IsSinglebytePage(int page);

// "874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258"
std::string PageList();

// The page a command line names ("1251"), or nothing for any other text.
std::optional<int> ParsePage(std::string_view text);

// One byte of a page as a Unicode character, as Windows decodes it. A byte
// the page leaves undefined becomes the character with the byte's own
// number (0x81 in 1252 is U+0081), where Windows gives some of them
// private-use characters: one character per byte, so no byte is lost and
// every name stays distinguishable. The page must be one of Pages.
char16_t ToUnicode(int page, std::uint8_t byte);

// The bytes before the first zero byte (all of them if there is none).
std::u16string DecodeName(int page, std::span<const std::uint8_t> bytes);

// The same name as UTF-8.
std::string DecodeNameToUtf8(int page, std::span<const std::uint8_t> bytes);

// The same name as UTF-8 for messages and lines a terminal shows: a control
// character (U+0080 to U+009F, from a byte the page leaves undefined) is
// written as an escape ("\u009d"), as the JSON of the edits' messages does.
std::string ShownNameToUtf8(int page, std::span<const std::uint8_t> bytes);

// Where the page for a savegame came from, in the order the rules apply.
enum class TSource {
    Option,  // --codepage
    System,  // Windows: the system's ANSI code page
    Prefix,  // Linux: the ACP of the Wine or Proton prefix the file lies in
    Locale,  // Linux: the code page Windows gives the locale's language
    Default, // none of these: 1252
};

struct TChoice {
    int page = DefaultPage;
    TSource source = TSource::Default;

    bool operator==(const TChoice &) const = default;
};

// "option", "system", "prefix", "locale", "default": the source in the
// dump's JSON.
std::string_view SourceKey(TSource source);

// "Shown in code page 1251, from the game's Wine prefix."
std::string ChoiceSentence(const TChoice &choice);

// The page --codepage gave, which every later choice takes; nothing goes
// back to the rules.
void SetGivenPage(std::optional<int> page);

// The page the names of the savegame at path are shown in: --codepage; on
// Windows the system's ANSI code page; on Linux the code page of the Wine
// or Proton prefix the file lies in, else the locale's language's; else
// 1252. A prefix's system.reg is read once per process.
TChoice ChoiceFor(const std::string &path);

// The rules after --codepage: the system's own code page where it has one
// (Windows), else a prefix's, else the locale's.
TChoice SystemChoice(const std::string &path);

// The steps of the Linux rules, on their own.

// The code page Windows gives the language of a locale name
// ("ru_RU.UTF-8": 1251, "sr_RS@latin": 1250), or nothing.
std::optional<int> PageOfLocale(std::string_view locale);

// The locale that decides the character set: the first of LC_ALL, LC_CTYPE
// and LANG that is set and not empty, from the environment as it is (a
// locale that is not generated on this system still counts).
std::string EnvironmentLocale();

// The ACP of a prefix's system.reg, given the file's text from some point
// before its Codepage key to the end: nothing when the key is not there,
// its ACP line is missing or damaged, or names a page that is not one of
// Pages.
std::optional<int> AnsiPageInRegistry(std::string_view text);

// Linux: the ACP of the system.reg at path, read backwards a piece at a
// time until its Codepage key turns up, then as AnsiPageInRegistry reads
// the text from there on; nothing when the file cannot be read.
std::optional<int> AnsiPageInRegistryFile(const std::string &path);

// Where the Codepage key's line starts in text, or npos.
std::size_t CodepageKeyAt(std::string_view text);

} // namespace codepage
