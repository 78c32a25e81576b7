// SPDX-License-Identifier: GPL-3.0-or-later
// A POSIX system has locales, and no code page of its own.
#include "system/ansicodepage.h"

namespace os {

std::optional<int> AnsiCodePage() { return std::nullopt; }

} // namespace os
