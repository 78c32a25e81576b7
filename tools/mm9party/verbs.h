// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// mm9party's verbs: sample, dump, apply and diff, each with its help.

#include "commandline.h"

#include <vector>

const std::vector<TVerb> &Verbs();
