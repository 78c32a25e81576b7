// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Character names are raw bytes as the game stores them, in the Windows code
// page the game runs under (1252). The window and the tools show them as text.

#include <cstdint>
#include <span>
#include <string>

namespace cp1252 {

// One byte as a Unicode character. Bytes 0x80-0x9F are the code page's
// typographic specials (euro sign, curly quotes, ...). The five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
// control with the same number, as Windows itself converts them: one
// character per byte, so no byte is lost and every name stays distinguishable.
char16_t ToUnicode(std::uint8_t byte);

// The bytes before the first zero byte (all of them if there is none).
std::u16string DecodeName(std::span<const std::uint8_t> bytes);

// The same name as UTF-8, for messages.
std::string DecodeNameToUtf8(std::span<const std::uint8_t> bytes);

} // namespace cp1252
