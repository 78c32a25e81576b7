// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The rules that choose the code page of a savegame's names (ChoiceFor), in
// the words the programs' help gives them: mm9edit's --help and mm9party's
// verbs that show names print this one text.

#include <string_view>

namespace codepage {

// One paragraph in lines of at most 76 characters, without a final line
// break. The words in quotes are the sources as dump's JSON names them
// (SourceKey).
std::string_view RulesHelp();

} // namespace codepage
