// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One hexadecimal digit's value: the launchers' settings escape characters
// as four hex digits, and the window's number boxes take hex numbers.

// The value of one hexadecimal digit (either case), or -1 for another character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
