// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the window shows numbers and reads back what the user typed.

#include <cstdint>
#include <string>
#include <string_view>

// The value as an unsigned decimal: digits only, "0" for zero.
std::string UIntToStr(std::uint32_t value);

// Parses the whole text as a signed 32-bit integer: leading spaces, then a
// decimal number with optional sign, or a hexadecimal number behind "$",
// "x", "X", "0x" or "0X" (at most eight significant digits, taken as a
// 32-bit pattern). Nothing may follow the digits. Anything else throws
// EConvertError quoting the whole text.
std::int32_t StrToInt(std::string_view text);
