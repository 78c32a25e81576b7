// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where mm9edit's few words before its window go (the help, the version,
// a usage error): one file per platform. On Linux, standard output and
// standard error. On Windows the editor is a window program, which no
// console waits for and which has no standard streams of its own: it
// writes into the console of the program that started it, or into the
// file or pipe its output was sent to, and started from Explorer (a file
// dropped on it) it shows the words in a message box.

#include <string>
#include <string_view>

enum class TStartTextStream {
    Output,
    Error
};

void ShowStartText(TStartTextStream stream, const std::string &text);

// A word that asks for the help in the system's own fashion ("/?" on
// Windows); none on Linux, where it would name a file.
bool IsSystemHelpWord(std::string_view word);
