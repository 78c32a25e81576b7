// SPDX-License-Identifier: GPL-3.0-or-later
#include "failures.h"

#include <utility>

// Keeps a failure's message and its cause apart, so that a cause can grow while the failure is
// passed on. The derived types word the message and hand both to EFailure; MessageWithCause joins
// them for display.
EFailure::EFailure(std::string message, std::string cause)
    : message_(std::move(message)), cause_(std::move(cause))
{
}

void EFailure::AppendToCause(const std::string &more)
{
    // "a" then "b" gives "a; b"; an empty cause takes the text without a separator.
    cause_ += cause_.empty() ? more : "; " + more;
}

std::string MessageWithCause(const std::exception &failure)
{
    const auto *withCause = dynamic_cast<const EFailure *>(&failure);
    // Exceptions of other types, and failures without a cause, give their message alone, with no
    // trailing colon.
    if (!withCause || withCause->Cause().empty())
        return failure.what();
    return std::string(failure.what()) + ": " + withCause->Cause();
}

ERangeError::ERangeError(std::string cause) : EFailure("Range check error", std::move(cause)) {}

EConvertError::EConvertError(const std::string &text)
    : EFailure("'" + text + "' is not a valid integer value")
{
}

EIntOverflow::EIntOverflow(std::string cause) : EFailure("Integer overflow", std::move(cause)) {}

EFOpenError::EFOpenError(const std::string &fileName, std::string cause)
    : EFailure("Cannot open file " + fileName, std::move(cause)), fileName_(fileName)
{
}
