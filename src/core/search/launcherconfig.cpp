// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/launcherconfig.h"

#include "hexdigit.h"

#include <algorithm>
#include <cstdint>

namespace launcherconfig {

namespace {

// Pulls chosen string values out of launcher settings text by scanning for keys, without building
// a tree of the document. The Steam and Heroic readers share one scan over quoted strings, which
// resolves escapes and matches keys at any nesting depth. The Lutris reader instead goes line by
// line through YAML. Results come back in text order with duplicates kept and empty values
// dropped, and no state outlives a call.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the caller's text, so it lives only as long as that text; a string of
// nothing but spaces gives an empty view.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The code's size picks one to four bytes: 0x20AC takes the three-byte branch and becomes E2 82
// AC.
void AppendUtf8(std::string &text, std::uint32_t code)
{
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xC0 | code >> 6);
        text += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += char(0xE0 | code >> 12);
        text += char(0x80 | (code >> 6 & 0x3F));
        text += char(0x80 | (code & 0x3F));
    } else {
        text += char(0xF0 | code >> 18);
        text += char(0x80 | (code >> 12 & 0x3F));
        text += char(0x80 | (code >> 6 & 0x3F));
        text += char(0x80 | (code & 0x3F));
    }
}

// Four hexadecimal digits at text[at]; -1 when they are not.
int HexQuad(std::string_view text, std::size_t at)
{
    if (at + 4 > text.size())
        return -1;
    int value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return -1;
        // The first digit weighs most: "00e9" gives 14 * 16 + 9 = 233.
        value = value * 16 + digit;
    }
    return value;
}

// The quoted string that starts at text[at] (a '"'), its escapes resolved
// (JSON's, which cover VDF's \\ and \"); `end` is set past the closing
// quote, or to npos for a string that never ends.
std::string QuotedString(std::string_view text, std::size_t at, std::size_t &end)
{
    std::string value;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            end = i + 1;
            return value;
        }
        if (c != '\\' || i + 1 == text.size()) {
            value += c;
            continue;
        }
        const char escaped = text[++i];
        switch (escaped) {
        case 'b':
            value += '\b';
            break;
        case 'f':
            value += '\f';
            break;
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case 't':
            value += '\t';
            break;
        case 'u': {
            int code = HexQuad(text, i + 1);
            if (code < 0) {
                value += 'u';
                break;
            }
            i += 4;
            // A pair of surrogates is one character.
            if (code >= 0xD800 && code < 0xDC00 && text.substr(i + 1, 2) == "\\u") {
                const int low = HexQuad(text, i + 3);
                if (low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
            }
            AppendUtf8(value, std::uint32_t(code));
            break;
        }
        default: // \\ \" \/ and VDF's own
            value += escaped;
        }
    }
    end = std::string_view::npos;
    return value;
}

// A path the system can take as it stands: a NUL in it (a byte of the file,
// or a decoded \u0000) would end it there, and "/\u0000x" name the root.
bool IsWholePath(std::string_view value) { return !value.empty() && value.find('\0') == std::string_view::npos; }

// Every string value that follows one of the keys: "key" value (VDF) or
// "key": value (JSON).
std::vector<std::string> ValuesOf(std::string_view text, const std::vector<std::string_view> &keys)
{
    std::vector<std::string> values;
    std::size_t at = text.find('"');
    while (at != std::string_view::npos) {
        std::size_t end = 0;
        const std::string key = QuotedString(text, at, end);
        if (end == std::string_view::npos)
            break;
        std::size_t next = end;
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
            while (next < text.size() && (IsSpace(text[next]) || text[next] == ':'))
                ++next;
            if (next < text.size() && text[next] == '"') {
                std::string value = QuotedString(text, next, end);
                if (end == std::string_view::npos)
                    break;
                if (IsWholePath(value))
                    values.push_back(std::move(value));
                next = end;
            }
        }
        at = text.find('"', next);
    }
    return values;
}

} // namespace

std::vector<std::string> SteamLibraryPaths(std::string_view vdf) { return ValuesOf(vdf, {"path"}); }

std::vector<std::string> HeroicPaths(std::string_view json)
{
    return ValuesOf(json, {"winePrefix", "defaultWinePrefix", "install_path", "defaultInstallPath"});
}

std::vector<std::string> LutrisPrefixes(std::string_view yaml)
{
    std::vector<std::string> prefixes;
    constexpr std::string_view Key = "prefix:";
    std::size_t start = 0;
    while (start < yaml.size()) {
        std::size_t end = yaml.find('\n', start);
        if (end == std::string_view::npos)
            end = yaml.size();
        const std::string_view line = Trimmed(yaml.substr(start, end - start));
        start = end + 1;
        if (line.substr(0, Key.size()) != Key)
            continue;
        std::string_view value = Trimmed(line.substr(Key.size()));
        if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (IsWholePath(value) && value != "null" && value != "~")
            prefixes.emplace_back(value);
    }
    return prefixes;
}

} // namespace launcherconfig
