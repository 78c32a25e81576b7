// SPDX-License-Identifier: GPL-3.0-or-later
#include "cp1252.h"

#include <algorithm>
#include <array>

namespace cp1252 {

namespace {

// 0x80-0x9F; every other byte is the Latin-1 code point of the same number.
constexpr std::array<char16_t, 32> Specials = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

} // namespace

char16_t ToUnicode(std::uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return Specials[byte - 0x80];
    return byte;
}

std::u16string DecodeName(std::span<const std::uint8_t> bytes)
{
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    std::u16string text;
    text.reserve(static_cast<std::size_t>(end - bytes.begin()));
    for (auto it = bytes.begin(); it != end; ++it)
        text.push_back(ToUnicode(*it));
    return text;
}

std::string DecodeNameToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string text;
    // Every character of the code page lies below U+10000: one to three bytes.
    for (const char16_t c : DecodeName(bytes)) {
        if (c < 0x80) {
            text.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (c >> 6)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xE0 | (c >> 12)));
            text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return text;
}

} // namespace cp1252
