// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's failures. Every failure is an exception whose what() is the
// exact text the user sees in the error box (before the full-stop rule),
// and which may carry its cause: the system's error text, or whatever else
// says why. The window shows the cause as the box's details; mm9party
// prints "message: cause".

#include <exception>
#include <string>

// Why a failure happened, as far as that changes what a player can do about
// it. What to advise is chosen by the kind (failureadvice.cpp), never by the
// words of the message or the cause, so rewording a text keeps its advice.
enum class TFailureKind {
    Unspecified,         // the message and its cause say all there is
    SystemRefused,       // the system refused a request; SystemError() has its code
    HeldElsewhere,       // another program has the file open
    NoWriteBits,         // the file has no write permission bits
    NoWriteBitsNotOwner, // the same, and another user owns the file
    ReadOnlyAttribute,   // Windows' read-only attribute
    NotAFile,            // a folder, a device: anything but a regular file
    NotASavegame,        // the file ends before the character data does
    ChangedSinceOpened,  // the file holds other fields than Open read from it
    OtherProgramGotIn,   // another program opened or changed the file during the save
    NotClosed,           // closing the file failed after writes; its own report
};

// A failure's kind, the text of its cause, and the system's code where the
// system refused (errno or GetLastError(), see systemerror.h; 0 for none).
struct TFailureReason {
    TFailureKind kind = TFailureKind::Unspecified;
    std::string cause;
    int systemError = 0;
};

// The system refused with this code: its text, and SystemRefused (or
// Unspecified for 0, a refusal without a reason).
TFailureReason SystemRefusal(int error);

class EFailure : public std::exception {
public:
    explicit EFailure(std::string message, std::string cause = {});
    EFailure(std::string message, TFailureReason reason);

    const char *what() const noexcept override { return message_.c_str(); }
    const std::string &Cause() const noexcept { return reason_.cause; }
    TFailureKind Kind() const noexcept { return reason_.kind; }
    // The system's code for a SystemRefused failure (and for NotClosed).
    int SystemError() const noexcept { return reason_.systemError; }
    // All three, for a failure that turns this one into another.
    const TFailureReason &Reason() const noexcept { return reason_; }
    // Adds to the cause what happened after the failure (the outcome of a
    // rollback, say). The kind stays.
    void AppendToCause(const std::string &more);

private:
    std::string message_;
    TFailureReason reason_;
};

// "message: cause", or the message alone when there is no cause.
std::string MessageWithCause(const std::exception &failure);

// "Range check error": an index or value outside what its field may hold.
class ERangeError : public EFailure {
public:
    explicit ERangeError(std::string cause = {});
};

// "'%s' is not a valid integer value": a number box whose text is no integer.
class EConvertError : public EFailure {
public:
    explicit EConvertError(const std::string &text);
};

// "Integer overflow": a layout count whose byte length leaves 32 bits.
class EIntOverflow : public EFailure {
public:
    explicit EIntOverflow(std::string cause = {});
};

// Causes of EFOpenError that are the editor's own words, not the system's.
inline constexpr const char *InUseCause = "another program has the file open";
inline constexpr const char *NoWriteBitsCause = "the file has no write permission bits";
// The same for a file whose mode only its owner (or root) may change.
inline constexpr const char *NoWriteBitsNotOwnerCause =
    "the file has no write permission bits, and another user owns it";
// Windows' read-only attribute, which keeps every user from writing.
inline constexpr const char *ReadOnlyAttributeCause = "the file is marked read-only";
inline constexpr const char *NotAFileCause = "not a regular file";
// The system let another program at the file while a save held it.
inline constexpr const char *OtherProgramGotInCause = "another program opened the file during the save";
// The system would not say whether the file is still held; its error follows.
inline constexpr const char *HoldUnknownCause =
    "the system could not tell whether another program opened the file during the save";

// A failure of one of those kinds, with its text above.
TFailureReason Because(TFailureKind kind);

// "Cannot open file %s": the savegame could not be opened, or could not be
// had to ourselves. The cause says which.
class EFOpenError : public EFailure {
public:
    EFOpenError(const std::string &fileName, std::string cause);
    EFOpenError(const std::string &fileName, TFailureReason reason);
    const std::string &FileName() const noexcept { return fileName_; }

private:
    std::string fileName_;
};

// A savegame that ends before the character data does, a file of another
// kind, or one that changed while a save ran.
class ESaveGameError : public EFailure {
public:
    using EFailure::EFailure;
};

// A read the system refused. The message names the file, the cause is the
// system's error text.
class EReadError : public EFailure {
public:
    using EFailure::EFailure;
};

// A write, flush or read-back that did not do what was asked.
class EWriteError : public EFailure {
public:
    using EFailure::EFailure;
};

// Not a failure of the save: the file holds the new party, written, flushed
// and read back, and only the close that followed was refused. Shown as a
// note, and mm9party does not fail for it. Its kind is NotClosed, with the
// system's code.
class ESavedButNotClosed : public EFailure {
public:
    using EFailure::EFailure;
};
