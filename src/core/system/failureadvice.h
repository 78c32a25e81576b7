// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a player can do about a failed Open or Save. The failure says what
// happened and why; this says what to do next, in one sentence, for the
// window's error box details and for mm9party's messages alike.

#include <exception>
#include <string>
#include <string_view>

// The words the advice needs from the program that shows it.
struct TAdviceContext {
    // How to run the failed command again: "choose File > Save again",
    // "run the command again".
    std::string_view again;
    // The command writes into the file, so "nothing was written" is worth
    // saying when it was refused before the first byte.
    bool writes = false;
};

// The advice for a failure: a sentence beginning with a capital letter and
// ending with a full stop. Empty where there is nothing useful to add, or
// where the failure's cause already says what to do.
std::string FailureAdvice(const std::exception &failure, const TAdviceContext &context);
