// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command-line program's standard streams, one source file per platform
// (standardstreams_posix.cpp, standardstreams_windows.cpp). A request
// answers with the system's error code, 0 when it was done: errno on Linux,
// GetLastError() on Windows, either of which SystemErrorText puts into
// words.

#include <string_view>

namespace os {

// Readies the standard streams before any file is opened. Linux: a closed
// pipe fails a write with EPIPE instead of killing the program, and a
// descriptor 0, 1 or 2 the caller closed is filled, so that a savegame
// never becomes "standard output". Windows: the streams carry bytes as
// they are (no "\r\n" for "\n"), and a console shows UTF-8.
void PrepareStandardStreams();

// Writes all of text to standard output and flushes it; the error code of
// the refusal, or 0.
int WriteStandardOutput(std::string_view text);
// Writes a message to standard error, as the console shows it; a refusal
// has nowhere left to be told.
void WriteStandardError(std::string_view text);

// Whether standard output, or standard error, is a terminal (on Windows a
// console) rather than a file or a pipe: a person reads it, and a name's
// control characters must be shown escaped, not sent.
bool StandardOutputIsTerminal();
bool StandardErrorIsTerminal();

// Closes standard output, so that a failure the last flush could not see
// still shows; the error code, or 0.
int CloseStandardOutput();
// The error code of a write to standard output once it is closed.
int StandardOutputClosedError();

} // namespace os
