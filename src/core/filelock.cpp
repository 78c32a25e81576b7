// SPDX-License-Identifier: GPL-3.0-or-later
#include "filelock.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>

namespace {

// The kernel tells a lease holder about a waiting opener with SIGIO, whose
// default action ends the process. We release within a walk anyway, so the
// signal only needs to be survived.
void ignoreLeaseBreakSignal()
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

} // namespace

TExclusiveResult AcquireExclusive(int fd)
{
    ignoreLeaseBreakSignal();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return TExclusiveResult::InUse;
    if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0)
        return TExclusiveResult::Lease;
    if (errno == EAGAIN || errno == EBUSY) {
        flock(fd, LOCK_UN);
        return TExclusiveResult::InUse;
    }
    return TExclusiveResult::LockOnly; // not the owner, or a network file system
}

void ReleaseExclusive(int fd, bool hasLease)
{
    if (hasLease)
        fcntl(fd, F_SETLEASE, F_UNLCK);
    flock(fd, LOCK_UN);
}
