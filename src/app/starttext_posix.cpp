// SPDX-License-Identifier: GPL-3.0-or-later
#include "starttext.h"

#include <cstdio>

// Writes the text as it stands, adding no line end, so callers supply their own.
void ShowStartText(TStartTextStream stream, const std::string &text)
{
    std::fputs(text.c_str(), stream == TStartTextStream::Output ? stdout : stderr);
}

bool IsSystemHelpWord(std::string_view /*word*/) { return false; }
