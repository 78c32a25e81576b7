// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/codepagerules.h"

namespace codepage {

// The view points at a string literal, so it stays valid for the whole run. The text is written by
// hand: a change to the order of choices in SystemChoice, or to the pages it accepts, has to be
// made here too.
std::string_view RulesHelp()
{
    return "A name is shown in the first code page that applies: --codepage N\n"
           "(\"option\"); on Windows the system's ANSI code page when it is one of 874\n"
           "and 1250 to 1258 (\"system\"); on Linux, for a file inside a Wine or\n"
           "Proton prefix, the code page the prefix last ran under (the ACP in its\n"
           "system.reg, \"prefix\"); on Linux otherwise the one Windows gives the\n"
           "language of the first of LC_ALL, LC_CTYPE and LANG that is set\n"
           "(\"locale\": ru, uk, be, bg, sr, mk, kk, ky, tt, mn 1251; pl, cs, sk, hu,\n"
           "sl, hr, ro, bs, sq, sr@latin 1250; el 1253; tr, az 1254; he 1255; ar, fa,\n"
           "ur 1256; et, lv, lt 1257; vi 1258; th 874); else 1252 (\"default\").";
}

} // namespace codepage
