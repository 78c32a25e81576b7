// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/failures.h"

#include "system/systemerror.h"

#include <utility>

// Builds the reasons that failures carry and the texts shown for them. SystemRefusal and Because
// make a TFailureReason from a system code or a kind, and EFailure stores it beside the message.
// The derived classes only fix the message's wording and hand the cause or reason on.
// MessageWithCause later joins the two halves.
TFailureReason SystemRefusal(int error)
{
    if (error == 0)
        return {};
    return {TFailureKind::SystemRefused, SystemErrorText(error), error};
}

TFailureReason Because(TFailureKind kind)
{
    switch (kind) {
    case TFailureKind::HeldElsewhere: return {kind, InUseCause};
    case TFailureKind::NoWriteBits: return {kind, NoWriteBitsCause};
    case TFailureKind::NoWriteBitsNotOwner: return {kind, NoWriteBitsNotOwnerCause};
    case TFailureKind::ReadOnlyAttribute: return {kind, ReadOnlyAttributeCause};
    case TFailureKind::NotAFile: return {kind, NotAFileCause};
    case TFailureKind::OtherProgramGotIn: return {kind, OtherProgramGotInCause};
    // A kind without a fixed text, such as NotClosed, is kept but gets an empty cause.
    default: return {kind, {}};
    }
}

// A cause given as bare text says nothing of its kind, so Kind() answers Unspecified.
EFailure::EFailure(std::string message, std::string cause)
    : EFailure(std::move(message), TFailureReason{TFailureKind::Unspecified, std::move(cause)})
{
}

EFailure::EFailure(std::string message, TFailureReason reason)
    : message_(std::move(message)), reason_(std::move(reason))
{
}

void EFailure::AppendToCause(const std::string &more)
{
    // Adding "b" to "a" gives "a; b"; an empty cause becomes "b", with no stray separator.
    reason_.cause += reason_.cause.empty() ? more : "; " + more;
}

std::string MessageWithCause(const std::exception &failure)
{
    // The pointer cast yields null for exceptions outside EFailure, which then show what() alone.
    const auto *withCause = dynamic_cast<const EFailure *>(&failure);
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

EFOpenError::EFOpenError(const std::string &fileName, TFailureReason reason)
    : EFailure("Cannot open file " + fileName, std::move(reason)), fileName_(fileName)
{
}
