// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard output with every write checked: a full disk or a reader that
// went away must end the program with a message and a failing status, not
// lose the output without a word.

#include <stdexcept>
#include <string_view>

// Standard output refused a write, a flush or its close.
// Error() is the system's code, for SystemErrorText.
class EOutputError : public std::runtime_error {
public:
    explicit EOutputError(int error);
    int Error() const { return error_; }

private:
    int error_;
};

namespace standardoutput {

// Writes and flushes the text; throws EOutputError when the system refuses,
// after which standard output is closed.
void Write(std::string_view text);

// Closes standard output, so that a failure the last flush could not see
// still shows; throws EOutputError. Later calls do nothing.
void Close();

} // namespace standardoutput
