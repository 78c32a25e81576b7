// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeping other programs out of a savegame while one walk runs.
//
// Linux has no share modes. The nearest thing is a write lease: the kernel
// grants it only while no other descriptor is open on the file, and while it
// is held other openers wait. It needs the file's owner (or CAP_LEASE) and a
// local file system, so an advisory exclusive lock, which another editor
// respects, is taken as well and stands alone where no lease can be had.

#include <string>

enum class TExclusiveResult {
    Lease,    // lease and lock held: nobody else has the file open
    LockOnly, // no lease possible here; lock held
    InUse,    // another descriptor or another editor holds the file
};

TExclusiveResult AcquireExclusive(int fd);
void ReleaseExclusive(int fd, bool hasLease);
