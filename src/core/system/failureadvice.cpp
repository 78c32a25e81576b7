// SPDX-License-Identifier: GPL-3.0-or-later
#include "system/failureadvice.h"

#include "system/failures.h"

#include "system/systemerror.h"
#include "system/virtualstore.h"

namespace {

// The system refused, with a code of that kind. A close refused after the
// writes (NotClosed) carries the system's code too, but is a report of its
// own after a verified save: it gets no advice.
bool SystemSaid(const EFailure &failure, TSystemErrorKind kind)
{
    return failure.Kind() == TFailureKind::SystemRefused && IsSystemError(failure.SystemError(), kind);
}

// A savegame under Program Files that Windows will not let us write, of a
// game whose writes Windows redirects: the copy it loads is elsewhere.
std::string VirtualStoreAdvice(const EFOpenError &failure, const TAdviceContext &context)
{
    if (!context.writes || (failure.Kind() != TFailureKind::ReadOnlyAttribute &&
                            !SystemSaid(failure, TSystemErrorKind::AccessDenied)))
        return {};
    const std::string copy = VirtualStoreCopy(failure.FileName());
    if (copy.empty())
        return {};
    return "Windows keeps the game's own copy of this savegame in " + copy +
           ": that copy is the one the game loads. Edit that one instead. Nothing was written.";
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
std::string OpenAdvice(const EFOpenError &failure, const TAdviceContext &context)
{
    if (std::string advice = VirtualStoreAdvice(failure, context); !advice.empty())
        return advice;
    const std::string again(context.again);
    const std::string nothingWritten = context.writes ? " Nothing was written." : "";
    switch (failure.Kind()) {
    case TFailureKind::HeldElsewhere:
        return "Close the game, or the other program that has the file open, then " + again + "." +
               nothingWritten;
    case TFailureKind::ReadOnlyAttribute:
        return "To save into it, clear its Read-only attribute (in Explorer: the file's Properties, or "
               "attrib -r on the file), then " +
               again + "." + nothingWritten;
    case TFailureKind::NoWriteBitsNotOwner:
        return NotOwnerAdvice(context);
    case TFailureKind::NoWriteBits:
        return "The file is marked read-only. To save into it, give it write permission (for example "
               "chmod u+w on the file), then " +
               again + "." + nothingWritten;
    case TFailureKind::NotAFile:
        return "Choose the savegame file itself (a *.hdr file), not a folder or a device.";
    default:
        break;
    }
    if (SystemSaid(failure, TSystemErrorKind::IsFolder))
        return "Choose the savegame file itself (a *.hdr file), not a folder or a device.";
    if (SystemSaid(failure, TSystemErrorKind::NoSuchFile))
        return "Check that the file is still where it was (it may have been moved, renamed or deleted), then " +
               again + "." + nothingWritten;
    if (SystemSaid(failure, TSystemErrorKind::AccessDenied))
        return "Your user may not open this file" + std::string(context.writes ? " for writing" : "") +
               ": ask the file's owner, or change its permissions, then " + again + "." + nothingWritten;
    if (SystemSaid(failure, TSystemErrorKind::ReadOnlyDisk))
        return "The disk that holds the file is mounted read-only: make it writable, then " + again + "." +
               nothingWritten;
    return {};
}

// Advice for a read or write the system refused once the file was ours.
std::string TransferAdvice(const EFailure &failure, const TAdviceContext &context)
{
    const std::string again(context.again);
    if (SystemSaid(failure, TSystemErrorKind::DiskFull))
        return "Free some space on the disk that holds the file, then " + again + ".";
    if (SystemSaid(failure, TSystemErrorKind::DeviceFault))
        return "The disk or its connection reported a fault: copy your savegames to another disk before "
               "you try again.";
    if (SystemSaid(failure, TSystemErrorKind::AccessDenied))
        return "Your user may not write this file: ask the file's owner, or change its permissions, then " +
               again + ".";
    return {};
}

} // namespace

std::string FailureAdvice(const std::exception &failure, const TAdviceContext &context)
{
    const auto *withKind = dynamic_cast<const EFailure *>(&failure);
    if (!withKind)
        return {};
    if (const auto *open = dynamic_cast<const EFOpenError *>(&failure))
        return OpenAdvice(*open, context);
    if (withKind->Kind() == TFailureKind::OtherProgramGotIn)
        return "Another program wrote to the file while it was being saved: close the game or the other "
               "editor, then open the file again to see what it holds.";
    if (dynamic_cast<const EReadError *>(&failure) || dynamic_cast<const EWriteError *>(&failure))
        return TransferAdvice(*withKind, context);
    return {};
}
