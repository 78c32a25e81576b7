// SPDX-License-Identifier: GPL-3.0-or-later
#include "starttext.h"

#include "system/showntext.h"
#include "system/standardstreams.h"

#include <cstdio>

void ShowStartText(TStartTextStream stream, const std::string &text)
{
    const bool toOutput = stream == TStartTextStream::Output;
    // What the user typed is escaped already; this keeps any control
    // character from a terminal whatever the text holds.
    const bool terminal = toOutput ? os::StandardOutputIsTerminal() : os::StandardErrorIsTerminal();
    const std::string shownText = terminal ? shown::TerminalMessage(text) : text;
    std::fputs(shownText.c_str(), toOutput ? stdout : stderr);
}

bool IsSystemHelpWord(std::string_view /*word*/) { return false; }
