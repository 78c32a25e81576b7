// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one place where a request the system broke off is asked again. Every
// system request of the editor and its tools that can be interrupted goes
// through AskedUntilAnswered.

#include "system/systemerror.h"

#include <cerrno>
#include <cstdint>

// Asks request() again for as long as the system answers that it broke the
// request off before doing anything (Interrupted). request() answers as the
// stream's requests do: a count or result (0 or more), or the system's
// error code negated; that answer is given back.
template <class Request> std::int64_t AskedUntilAnswered(Request request)
{
    for (;;) {
        const std::int64_t answer = request();
        if (answer >= 0 || !Interrupted(int(-answer)))
            return answer;
    }
}

// A POSIX call's result in that form: -1 becomes errno negated.
inline std::int64_t PosixAnswer(std::int64_t result) { return result < 0 ? -std::int64_t(errno) : result; }
