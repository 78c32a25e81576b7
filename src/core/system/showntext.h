// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text as a terminal may safely show it. A file or folder name can hold any
// byte but '/' and zero, and a party name any character its code page has:
// printed raw, an escape sequence in either could clear the screen, retitle
// the window or worse. These functions only rewrite text; whether a stream
// is a terminal is for standardstreams.h to say.
//
// The characters escaped are the controls: below U+0020, U+007F, and U+0080
// to U+009F (the C1 controls, which a terminal also takes for commands).

#include <span>
#include <string>
#include <string_view>

namespace shown {

// A path quoted as GNU ls quotes it for a terminal (its "shell-escape"
// style), so that it can be pasted back into a shell: as it is when nothing
// in it needs quoting, else in single quotes, with each control character
// and each byte that is not UTF-8 written as $'\033', $'\n', $'\377'.
std::string ShellQuoted(std::string_view path);

// UTF-8 text with each control character written as \u001b, as in JSON;
// tab and newline too unless keepLines. A byte that is not UTF-8 becomes
// \xff.
std::string EscapedControls(std::string_view text, bool keepLines = false);

// What the user typed, as a message quotes it: controls escaped as in JSON
// and anything past MaxExcerpt UTF-16 units cut off with "...", never in
// the middle of a character, so that a stray megabyte or an escape
// sequence never reaches the terminal.
inline constexpr std::size_t MaxExcerpt = 40;
std::string Excerpt(std::string_view typed);

// JSON text (UTF-8) with U+007F to U+009F written as \u007f to \u009f: a
// JSON writer leaves them raw, and a terminal takes them for commands. Raw,
// they can only stand inside a string, where the escape means the same.
std::string JsonWithEscapedControls(std::string_view json);

// A message for a terminal: each of paths found in it quoted as ShellQuoted
// does, the longest first where two start at one place, and every other
// control character but tab and newline escaped.
std::string TerminalMessage(std::string_view message, std::span<const std::string> paths = {});

} // namespace shown
