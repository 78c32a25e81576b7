// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's error codes, as the file stream reports them: errno values on
// Linux, GetLastError() codes on Windows. Code outside the file stream's
// platform files names kinds of failure, never a platform's code.

#include <string>
#include <vector>

// The system's text for one of its error codes: strerror on Linux, the
// English FormatMessage text (without its final full stop) on Windows.
std::string SystemErrorText(int error);

// True for the code of a request the system broke off before it did
// anything, which is asked again (EINTR; Windows has none).
bool Interrupted(int error);

// Failures the editor tells apart.
enum class TSystemErrorKind {
    NoSuchFile,   // the file or a folder on its way is not there
    IsFolder,     // a folder where a file was expected
    AccessDenied, // this user may not
    ReadOnlyDisk, // the disk is mounted, or shared, read-only
    DiskFull,     // no space, or the user's quota is used up
    DeviceFault,  // the disk or its connection failed
    // Another program has the file to itself: Windows' share modes. Linux
    // has none; there the lock and the lease tell (filelock.h).
    HeldElsewhere,
};

// This platform's codes of that kind.
std::vector<int> SystemErrorCodes(TSystemErrorKind kind);

// Whether a code is one of that kind.
bool IsSystemError(int error, TSystemErrorKind kind);
