// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeping other programs out of a savegame while one walk runs.
//
// Linux has no share modes. The nearest thing is a write lease: the kernel
// grants it only while no other descriptor is open on the file, and while it
// is held other openers wait. It needs the file's owner (or CAP_LEASE) and a
// local file system, so an advisory exclusive lock, which another editor
// respects, is taken as well and stands alone where no lease can be had.

#include "system/filestream.h"

#include <chrono>
#include <functional>

enum class TExclusiveResult {
    Lease,         // lease and lock held: nobody else has the file open
    LockOnly,      // no lease possible here; lock held
    InUse,         // another editor holds the lock
    OpenElsewhere, // the lease is refused: another descriptor is open on the file
    Failed,        // the system refused for another reason, named by its errno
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

// Two savers started at the same instant both open the file before either
// asks for its lease, and a lease is refused while another descriptor is
// open: each would refuse the other. So where the lease is refused and no
// lock or lease is listed on the file, the other descriptor may be a saver
// about to give up, and the open is tried again after a short random wait.
// A program that keeps the file open without a lock (the game, under Wine
// too) is refused once the waits reach OpenRetryBound in all.
inline constexpr std::chrono::milliseconds OpenRetryBound{250};

// attempt() tries the file once: true when it has it, false when only
// another descriptor stands in the way, with nothing listed; it throws for
// anything else. Between tries, wait() is asked for the random while.
// Returns whether the file was had.
bool TryWhileOpenElsewhere(const std::function<bool()> &attempt,
                           const std::function<void(std::chrono::milliseconds)> &wait);
