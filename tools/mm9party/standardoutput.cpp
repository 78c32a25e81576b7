// SPDX-License-Identifier: GPL-3.0-or-later
#include "standardoutput.h"

#include "system/standardstreams.h"

#include "system/systemerror.h"

EOutputError::EOutputError(int error)
    : std::runtime_error("cannot write to standard output: " + SystemErrorText(error)), error_(error)
{
}

namespace standardoutput {

namespace {
bool closed = false;
}

void Write(std::string_view text)
{
    if (closed)
        throw EOutputError(os::StandardOutputClosedError());
    const int error = os::WriteStandardOutput(text);
    if (error == 0)
        return;
    // This error is the one to report; closing must not report it again.
    closed = true;
    os::CloseStandardOutput();
    throw EOutputError(error);
}

void Close()
{
    if (closed)
        return;
    closed = true;
    if (const int error = os::CloseStandardOutput(); error != 0)
        throw EOutputError(error);
}

} // namespace standardoutput
