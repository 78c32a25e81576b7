// SPDX-License-Identifier: GPL-3.0-or-later
#include "numbers.h"

#include "hexdigit.h"
#include "system/failures.h"

#include <optional>

// Turns numbers into text and typed text back into signed 32-bit values. StrToInt skips leading
// spaces, lets the prefix choose between the hexadecimal and decimal parser, and turns an empty
// result from either into one exception.
std::string UIntToStr(std::uint32_t value) { return std::to_string(value); }

namespace {

std::size_t HexPrefixLength(std::string_view s)
{
    if (s.starts_with("0x") || s.starts_with("0X"))
        return 2;
    if (s.starts_with('$') || s.starts_with('x') || s.starts_with('X'))
        return 1;
    return 0;
}

std::optional<std::int32_t> parseHex(std::string_view digits)
{
    if (digits.empty())
        return std::nullopt;
    std::uint32_t pattern = 0;
    int significant = 0;
    for (char c : digits) {
        const int v = HexDigitValue(c);
        if (v < 0)
            return std::nullopt;
        // Leading zeros are not counted, so "$000000001" passes, while a ninth significant digit
        // is refused before the shift could drop high bits.
        if (significant > 0 || v != 0)
            ++significant;
        if (significant > 8)
            return std::nullopt;
        pattern = (pattern << 4) | static_cast<std::uint32_t>(v);
    }
    // "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(pattern);
}

std::optional<std::int32_t> parseDecimal(std::string_view s)
{
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return std::nullopt;
    // The negative side reaches one further, so "-2147483648" parses; checking after each digit
    // keeps the 64-bit magnitude from overflowing.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

std::int32_t StrToInt(std::string_view text)
{
    std::string_view s = text;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    // A sign hides the prefix: "-$10" goes to parseDecimal and fails at "$".
    const std::size_t prefix = HexPrefixLength(s);
    const std::optional<std::int32_t> value =
        prefix > 0 ? parseHex(s.substr(prefix)) : parseDecimal(s);
    if (!value)
        throw EConvertError(std::string(text));
    return *value;
}
