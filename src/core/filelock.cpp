// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>

namespace {

// The kernel tells a lease holder about a waiting opener with SIGIO, whose
// default action ends the process. The save asks the kernel about its lease
// itself (LeaseStillHeld), so the signal only needs to be survived.
void IgnoreLeaseBreakSignal()
{
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = [](int) {};
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(SIGIO, &action, nullptr);
        return true;
    }();
    (void)installed;
}

int TakeLock(int fd)
{
    int error;
    do
        error = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    while (error == EINTR);
    return error;
}

int TakeLease(int fd) { return fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 0 : errno; }

} // namespace

TExclusive JudgeExclusive(int lockError, int leaseError)
{
    if (lockError == EWOULDBLOCK)
        return {TExclusiveResult::InUse};
    if (lockError != 0)
        return {TExclusiveResult::Failed, lockError};
    switch (leaseError) {
    case 0:
        return {TExclusiveResult::Lease};
    case EAGAIN:
    case EBUSY: // another descriptor is open on the file
        return {TExclusiveResult::InUse};
    case EACCES:
    case EPERM: // not the file's owner
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP: // a file system without leases
        return {TExclusiveResult::LockOnly};
    default:
        return {TExclusiveResult::Failed, leaseError};
    }
}

TExclusive AcquireExclusive(int fd)
{
    IgnoreLeaseBreakSignal();
    const int locking = TakeLock(fd);
    const TExclusive judged = JudgeExclusive(locking, locking == 0 ? TakeLease(fd) : 0);
    if (locking == 0 && judged.result != TExclusiveResult::Lease && judged.result != TExclusiveResult::LockOnly)
        flock(fd, LOCK_UN);
    return judged;
}

void ReleaseExclusive(int fd, bool hasLease)
{
    if (hasLease)
        fcntl(fd, F_SETLEASE, F_UNLCK);
    flock(fd, LOCK_UN);
}

// While another opener waits, the kernel already reports the lease as what
// it is being broken to; once the break time has passed, it is gone.
bool LeaseStillHeld(int fd) { return fcntl(fd, F_GETLEASE) == F_WRLCK; }
