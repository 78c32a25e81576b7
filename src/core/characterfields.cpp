// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterfields.h"

#include "savegamelayout.h"

// Worded as the walk words its fields, by the same join.
std::string TCharacterField::PersonName(std::size_t element) const
{
    return savegame::TFieldName{names.subjects ? names.subjects[element] : names.subject, names.aspect}.Text();
}
