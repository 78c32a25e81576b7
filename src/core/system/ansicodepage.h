// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's own code page for programs' text, one source file per
// platform (ansicodepage_posix.cpp, ansicodepage_windows.cpp).

#include <optional>

namespace os {

// Windows' ANSI code page (GetACP), which may be UTF-8 or one of two-byte
// characters; nothing on a system that has none (Linux).
std::optional<int> AnsiCodePage();

} // namespace os
