// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeping other programs out of a savegame while one walk runs.
//
// Linux has no share modes. The nearest thing is a write lease: the kernel
// grants it only while no other descriptor is open on the file, and while it
// is held other openers wait. It needs the file's owner (or CAP_LEASE) and a
// local file system, so an advisory exclusive lock, which another editor
// respects, is taken as well and stands alone where no lease can be had.

#include "filestream.h"

enum class TExclusiveResult {
    Lease,    // lease and lock held: nobody else has the file open
    LockOnly, // no lease possible here; lock held
    InUse,    // another descriptor or another editor holds the file
    Failed,   // the system refused for another reason, named by its errno
};

struct TExclusive {
    TExclusiveResult result;
    int error = 0; // for Failed
};

// What the lock and the lease requests' answers (0 or an errno; the lease is
// asked only once the lock is had) mean for the file.
TExclusive JudgeExclusive(int lockError, int leaseError);

// Takes the lock and, where it can be had, the lease. Anything but Lease
// and LockOnly leaves nothing held.
TExclusive AcquireExclusive(int fd);
void ReleaseExclusive(int fd, bool hasLease);

// Whether the lease is still ours: with no other opener (Held), with one
// kept waiting or refused (Wanted), or taken back (Lost). A query the
// system refuses gives Unknown and its errno.
THoldState LeaseHold(int fd);

// Whether /proc/locks lists a lock or lease on the file with this device
// and inode: someone holds it. Reading that list opens nothing, so unlike an
// open it does not start the break of another program's lease. False where
// the list cannot be read.
bool ListedAsHeld(unsigned long long device, unsigned long long inode);
