// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An edit of every field a save writes, each to a value other than the one
// it held, so that a save of the result must write all of them.

#include "format/party.h"

#include <cstdint>

void EditEveryField(TCharacterTable &table, std::uint32_t seed);
