// SPDX-License-Identifier: GPL-3.0-or-later
#include "characterfields.h"

std::string TCharacterField::PersonName(std::size_t element) const
{
    std::string text(names.subjects ? names.subjects[element] : names.subject);
    if (!names.aspect.empty())
        text.append(" ").append(names.aspect);
    return text;
}
