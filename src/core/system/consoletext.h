// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text for a person at a Windows console. A console shows bytes through its
// code page (437 or 850 on many systems), which garbles a name like
// "Spielstände\Grüße.hdr"; its wide-character output shows any name as it
// is. A file or a pipe gets the UTF-8 bytes unchanged. Built on Windows only.

#include <cstdint>
#include <string_view>

// True when the handle is a console's screen, not a file or a pipe.
bool IsConsole(std::intptr_t handle);

// Writes all of the UTF-8 text to the handle: as UTF-16 to a console, as
// bytes elsewhere. 0, or the system's error code.
int WriteText(std::intptr_t handle, std::string_view text);

// Writes all of the bytes to a file or a pipe, in as many requests as it
// takes. 0, or the system's error code.
int WriteBytes(std::intptr_t handle, std::string_view bytes);
