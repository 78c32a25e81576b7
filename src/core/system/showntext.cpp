// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/showntext.h"

#include <algorithm>
#include <cstdint>

namespace shown {

namespace {

// Rewrites text so that no control character reaches a terminal raw. Each public function walks
// its input through NextUnit, which cuts off one well-formed UTF-8 character or one stray byte at
// a time, and chooses per unit whether to copy or escape it. ShellQuoted builds shell syntax,
// while the others write JSON-style escapes. TerminalMessage joins the two: paths it finds go
// through ShellQuoted, the text between them through EscapedControls. Nothing is kept between
// calls.
constexpr const char *HexDigits = "0123456789abcdef";

// One character of UTF-8 text, or one byte that is not part of any.
struct TUnit {
    std::string_view bytes;
    // For an invalid unit this is the byte's own value, which EscapedControls prints as two hex
    // digits.
    char32_t code = 0;
    bool valid = false;
};

// The well-formed UTF-8 sequence at the start of text (no overlong form,
// no surrogate, nothing past U+10FFFF), else its first byte alone.
TUnit NextUnit(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {text.substr(0, 1), lead, true};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // C0 and C1 could only begin overlong forms and F5 upwards only codes past U+10FFFF, so they
    // keep length 0, as does a continuation byte standing alone.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    }
    if (length == 0 || text.size() < length)
        return {text.substr(0, 1), lead, false};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {text.substr(0, 1), lead, false};
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // E0 80 80 decodes to 0, below the least 0x800, so only E0 is returned as invalid and the next
    // call starts at the first 80.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {text.substr(0, 1), lead, false};
    return {text.substr(0, length), code, true};
}

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code < 0xA0); }

// Shown as the terminal would take it: a control, or a byte outside UTF-8.
bool IsUnprintable(const TUnit &unit) { return !unit.valid || IsControl(unit.code); }

template <typename Each> void ForEachUnit(std::string_view text, Each each)
{
    // A unit holds at least one byte, so the loop ends, and the units joined give back the text
    // exactly.
    while (!text.empty()) {
        const TUnit unit = NextUnit(text);
        each(unit);
        text.remove_prefix(unit.bytes.size());
    }
}

// Characters the shell gives a meaning of their own, wherever they stand.
bool IsShellSpecial(char c)
{
    return std::string_view(" !\"$&()*;<=>?[\\^`|'\t\n").find(c) != std::string_view::npos;
}

// Whether a name needs quoting at all: ls shows "a.hdr" as it is.
bool NeedsQuotes(std::string_view path)
{
    if (path.empty())
        return true;
    // '#' and '~' matter to the shell only at the start of a word, braces here only as the whole
    // name.
    if (path.front() == '#' || path.front() == '~' || path == "{" || path == "}")
        return true;
    bool needs = false;
    ForEachUnit(path, [&](const TUnit &unit) {
        needs = needs || IsUnprintable(unit) || (unit.bytes.size() == 1 && IsShellSpecial(unit.bytes[0]));
    });
    return needs;
}

// A character that means the same between double quotes in C and in the
// shell: ls then quotes "it's" rather than 'it'\''s'.
bool IsDoubleQuotable(const TUnit &unit, bool first)
{
    if (IsUnprintable(unit))
        return false;
    if (unit.code >= 0x80)
        return true;
    const char c = static_cast<char>(unit.code);
    // A later '#' or '~' is refused, so such a name falls back to single quotes.
    if (c == ' ' || c == '\'' || ((c == '#' || c == '~') && first))
        return true;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    return std::string_view("%+,-./:]_@").find(c) != std::string_view::npos;
}

bool OnlyDoubleQuotable(std::string_view path)
{
    bool all = true;
    bool first = true;
    ForEachUnit(path, [&](const TUnit &unit) {
        all = all && IsDoubleQuotable(unit, first);
        first = false;
    });
    return all;
}

// The escape of one unprintable byte inside $'...'.
void AppendShellEscape(std::string &out, unsigned char byte)
{
    // Named and Letters run in parallel: the position found in one picks the letter from the
    // other.
    constexpr std::string_view Named = "\a\b\f\n\r\t\v";
    constexpr std::string_view Letters = "abfnrtv";
    out += '\\';
    if (const std::size_t named = Named.find(static_cast<char>(byte)); named != std::string_view::npos) {
        out += Letters[named];
        return;
    }
    // Always three octal digits, so a digit that follows in the name is not taken into the escape:
    // 0x1B gives \033.
    out += char('0' + (byte >> 6));
    out += char('0' + ((byte >> 3) & 7));
    out += char('0' + (byte & 7));
}

void AppendJsonEscape(std::string &out, char32_t code)
{
    // Two hex digits are enough because callers pass only controls, all below 0xA0; a larger code
    // than 0xFF would index past HexDigits.
    out += "\\u00";
    out += HexDigits[code >> 4];
    out += HexDigits[code & 15];
}

} // namespace

std::string ShellQuoted(std::string_view path)
{
    if (!NeedsQuotes(path))
        return std::string(path);
    if (path.find('\'') != std::string_view::npos && OnlyDoubleQuotable(path))
        return '"' + std::string(path) + '"';
    std::string out = "'";
    bool escaping = false; // inside $'...'
    // One quote is always open between units. For a, newline, b the output grows as 'a then '$'\n
    // then ''b, and the final quote gives 'a'$'\n''b'.
    ForEachUnit(path, [&](const TUnit &unit) {
        if (IsUnprintable(unit)) {
            if (!escaping)
                out += "'$'";
            escaping = true;
            for (const char byte : unit.bytes)
                AppendShellEscape(out, static_cast<unsigned char>(byte));
        } else if (unit.bytes == "'") {
            // Closes whichever quote is open, adds an escaped quote and opens a plain one, hence
            // escaping ends here.
            out += "'\\''";
            escaping = false;
        } else {
            if (escaping)
                out += "''";
            escaping = false;
            out += unit.bytes;
        }
    });
    return out + "'";
}

std::string EscapedControls(std::string_view text, bool keepLines)
{
    std::string out;
    ForEachUnit(text, [&](const TUnit &unit) {
        if (!unit.valid) {
            out += "\\x";
            out += HexDigits[unit.code >> 4];
            out += HexDigits[unit.code & 15];
        } else if (IsControl(unit.code) && !(keepLines && (unit.code == '\n' || unit.code == '\t'))) {
            AppendJsonEscape(out, unit.code);
        } else {
            out += unit.bytes;
        }
    });
    return out;
}

std::string Excerpt(std::string_view typed)
{
    std::string kept;
    std::size_t length = 0; // in UTF-16 units, as a text box would count
    bool cut = false;
    ForEachUnit(typed, [&](const TUnit &unit) {
        const std::size_t width = unit.valid && unit.code >= 0x10000 ? 2 : 1;
        // Once cut, it stays cut: at length 39 a two-unit character is refused, and a narrower one
        // after it must not slip in.
        if (cut || length + width > MaxExcerpt) {
            cut = true;
            return;
        }
        length += width;
        kept += unit.valid ? std::string(unit.bytes) : std::string("\xEF\xBF\xBD"); // U+FFFD
    });
    // Escaping comes after the cut, so the limit counts typed characters and the result can be
    // longer than MaxExcerpt.
    return EscapedControls(kept) + (cut ? "..." : "");
}

std::string JsonWithEscapedControls(std::string_view json)
{
    std::string out;
    ForEachUnit(json, [&](const TUnit &unit) {
        // Controls below U+0020 pass unchanged, since newlines between JSON tokens may not become
        // escapes.
        if (unit.valid && unit.code >= 0x7F && unit.code < 0xA0)
            AppendJsonEscape(out, unit.code);
        else
            out += unit.bytes;
    });
    return out;
}

std::string TerminalMessage(std::string_view message, std::span<const std::string> paths)
{
    std::string out;
    std::size_t plainFrom = 0;
    // Copies the pending text from plainFrom up to to, escaped but with its lines kept.
    const auto flushPlain = [&](std::size_t to) {
        out += EscapedControls(message.substr(plainFrom, to - plainFrom), true);
    };
    for (std::size_t at = 0; at < message.size();) {
        const std::string *longest = nullptr;
        // An empty path would match everywhere and advance at by nothing, so it is skipped to let
        // the loop end.
        for (const std::string &path : paths)
            if (!path.empty() && message.substr(at, path.size()) == path &&
                (!longest || path.size() > longest->size()))
                longest = &path;
        // A path that needs no quotes stays in the pending text, and the search goes on one byte
        // further.
        if (!longest || ShellQuoted(*longest) == *longest) {
            ++at;
            continue;
        }
        flushPlain(at);
        out += ShellQuoted(*longest);
        at += longest->size();
        // The quoted path is already in out, so the next plain run starts behind it and its bytes
        // are not escaped twice.
        plainFrom = at;
    }
    flushPlain(message.size());
    return out;
}

} // namespace shown
