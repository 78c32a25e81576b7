// SPDX-License-Identifier: GPL-3.0-or-later
#include "failureadvice.h"

#include "failures.h"

#include "systemerror.h"

namespace {

bool StartsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// A cause begins with the system's error text where the system refused;
// more may follow it (how many bytes were written, what the rollback did).
bool SystemSaid(std::string_view cause, TSystemErrorKind kind)
{
    for (const int error : SystemErrorCodes(kind))
        if (StartsWith(cause, SystemErrorText(error)))
            return true;
    return false;
}

// A file without write bits that another user owns: only its owner can
// give them back, so chmod is no advice here.
std::string NotOwnerAdvice(const TAdviceContext &context)
{
    return "The file is marked read-only and another user owns it: ask its owner to give it write permission, "
           "or copy it to a folder of your own and open the copy." +
           std::string(context.writes ? " Nothing was written." : "");
}

// Advice for a file the system or the editor would not let us have. Nothing
// of it was read or written.
std::string OpenAdvice(std::string_view cause, const TAdviceContext &context)
{
    const std::string again(context.again);
    const std::string nothingWritten = context.writes ? " Nothing was written." : "";
    if (cause == InUseCause)
        return "Close the game, or the other program that has the file open, then " + again + "." +
               nothingWritten;
    if (cause == ReadOnlyAttributeCause)
        return "To save into it, clear its Read-only attribute (in Explorer: the file's Properties, or "
               "attrib -r on the file), then " +
               again + "." + nothingWritten;
    if (cause == NoWriteBitsNotOwnerCause)
        return NotOwnerAdvice(context);
    if (cause == NoWriteBitsCause)
        return "The file is marked read-only. To save into it, give it write permission (for example "
               "chmod u+w on the file), then " +
               again + "." + nothingWritten;
    if (cause == "not a regular file" || SystemSaid(cause, TSystemErrorKind::IsFolder))
        return "Choose the savegame file itself (a *.hdr file), not a folder or a device.";
    if (SystemSaid(cause, TSystemErrorKind::NoSuchFile))
        return "Check that the file is still where it was (it may have been moved, renamed or deleted), then " +
               again + "." + nothingWritten;
    if (SystemSaid(cause, TSystemErrorKind::AccessDenied))
        return "Your user may not open this file" + std::string(context.writes ? " for writing" : "") +
               ": ask the file's owner, or change its permissions, then " + again + "." + nothingWritten;
    if (SystemSaid(cause, TSystemErrorKind::ReadOnlyDisk))
        return "The disk that holds the file is mounted read-only: make it writable, then " + again + "." +
               nothingWritten;
    return {};
}

// Advice for a read or write the system refused once the file was ours.
std::string TransferAdvice(std::string_view cause, const TAdviceContext &context)
{
    const std::string again(context.again);
    if (SystemSaid(cause, TSystemErrorKind::DiskFull))
        return "Free some space on the disk that holds the file, then " + again + ".";
    if (SystemSaid(cause, TSystemErrorKind::DeviceFault))
        return "The disk or its connection reported a fault: copy your savegames to another disk before "
               "you try again.";
    if (SystemSaid(cause, TSystemErrorKind::AccessDenied))
        return "Your user may not write this file: ask the file's owner, or change its permissions, then " +
               again + ".";
    return {};
}

} // namespace

std::string FailureAdvice(const std::exception &failure, const TAdviceContext &context)
{
    const auto *withCause = dynamic_cast<const EFailure *>(&failure);
    if (!withCause)
        return {};
    const std::string_view message = failure.what();
    const std::string_view cause = withCause->Cause();
    if (dynamic_cast<const EFOpenError *>(&failure))
        return OpenAdvice(cause, context);
    // After a save that was verified, closing the file is its own report.
    if (StartsWith(message, "Cannot close file"))
        return {};
    const bool otherProgramGotIn = StartsWith(cause, OtherProgramGotInCause) ||
                                   (dynamic_cast<const ESaveGameError *>(&failure) &&
                                    message.find("changed during the save") != message.npos);
    if (otherProgramGotIn)
        return "Another program wrote to the file while it was being saved: close the game or the other "
               "editor, then open the file again to see what it holds.";
    if (dynamic_cast<const EReadError *>(&failure) || dynamic_cast<const EWriteError *>(&failure))
        return TransferAdvice(cause, context);
    return {};
}
