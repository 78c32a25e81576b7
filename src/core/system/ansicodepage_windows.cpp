// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/ansicodepage.h"

#include <windows.h>

namespace os {

std::optional<int> AnsiCodePage() { return int(GetACP()); }

} // namespace os
