// SPDX-License-Identifier: GPL-3.0-or-later
// Windows decodes a program's text in its ANSI code page, and so did the
// game: names are shown in it wherever the savegame lies.
#include "format/codepage.h"

#include <windows.h>

namespace codepage {

TChoice SystemChoice(const std::string & /*path*/)
{
    const int page = int(GetACP());
    if (IsSinglebytePage(page))
        return {page, TSource::System};
    return {}; // a system in UTF-8, or in a code page of two-byte characters
}

} // namespace codepage
