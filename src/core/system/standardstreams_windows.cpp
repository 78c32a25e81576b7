// SPDX-License-Identifier: GPL-3.0-or-later
// The standard streams on Windows: their handles, written in UTF-16 to a
// console and as bytes to a file or a pipe.
#include "system/standardstreams.h"

#include "system/consoletext.h"

#include <cstdio>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace os {

namespace {

std::intptr_t Number(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

HANDLE standardOutput = INVALID_HANDLE_VALUE;

} // namespace

void PrepareStandardStreams()
{
    // Messages on standard error end in "\n" as on Linux, not "\r\n": the
    // same bytes on both, and a console starts a new line for either.
    // Both streams are written by handle, past the C library anyway, and a
    // console is written in UTF-16 (WriteText), whatever its code page.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
}

int WriteStandardOutput(std::string_view text)
{
    return WriteText(Number(standardOutput), text);
}

void WriteStandardError(std::string_view text) { WriteText(Number(GetStdHandle(STD_ERROR_HANDLE)), text); }

bool StandardOutputIsTerminal() { return IsConsole(Number(standardOutput)); }

bool StandardErrorIsTerminal() { return IsConsole(Number(GetStdHandle(STD_ERROR_HANDLE))); }

// WriteFile has confirmed every byte by the time it returns, whether to a
// file, a pipe or a console; a close has nothing more to say, and the C
// library closes the handle at exit.
int CloseStandardOutput()
{
    standardOutput = INVALID_HANDLE_VALUE;
    return 0;
}

int StandardOutputClosedError() { return ERROR_INVALID_HANDLE; }

} // namespace os
