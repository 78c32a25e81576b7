// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/virtualstore.h"

std::string VirtualStoreCopy(const std::string & /*fileName*/) { return {}; }
