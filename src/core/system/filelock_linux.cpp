// SPDX-License-Identifier: GPL-3.0-or-later
// Linux alone has leases (F_SETLEASE) and /proc/locks: a port to another
// system gives its own version of filelock.h.
#include "system/filelock.h"

#include "system/interrupted.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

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
    return int(-AskedUntilAnswered([fd] { return PosixAnswer(flock(fd, LOCK_EX | LOCK_NB)); }));
}

int TakeLease(int fd) { return fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 0 : errno; }

// /proc/locks names a file as "major:minor:inode", the first two in hex.
std::string LocksKey(unsigned long long device, unsigned long long inode)
{
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(dev_t(device)), minor(dev_t(device)), inode);
    return key;
}

// The words of each line of /proc/locks that names the file, for example
// {"1:", "LEASE", "BREAKING", "UNLCK", "4711", "fe:01:1234", "0", "EOF"}.
// A process waiting for a lock has its own line, with "->" after the number.
std::vector<std::vector<std::string>> LocksOn(unsigned long long device, unsigned long long inode)
{
    const std::string key = LocksKey(device, inode);
    std::vector<std::vector<std::string>> found;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        for (const std::string &word : words)
            if (word == key) {
                found.push_back(words);
                break;
            }
    }
    return found;
}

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
        return {TExclusiveResult::OpenElsewhere};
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

// While another opener waits (or once one was refused: a refused open starts
// the break too), the kernel reports the lease as what it is being broken
// to, and /proc/locks lists it as BREAKING: nobody has got in yet. Once the
// break time has passed, the lease is gone or only a read lease, and the
// opener is in.
THoldState LeaseHold(int fd)
{
    const int lease = fcntl(fd, F_GETLEASE);
    if (lease == F_WRLCK)
        return {THold::Held};
    if (lease < 0)
        return {THold::Unknown, errno};
    struct stat info {};
    if (fstat(fd, &info) != 0)
        return {THold::Unknown, errno};
    for (const auto &words : LocksOn(info.st_dev, info.st_ino))
        if (words.size() > 2 && words[1] == "LEASE" && words[2] == "BREAKING")
            return {THold::Wanted};
    return {THold::Lost};
}

bool ListedAsHeld(unsigned long long device, unsigned long long inode) { return !LocksOn(device, inode).empty(); }

bool TryWhileOpenElsewhere(const std::function<bool()> &attempt,
                           const std::function<void(std::chrono::milliseconds)> &wait)
{
    // Each saver draws its own waits, so that two that collided once
    // are unlikely to collide again.
    static thread_local std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<int> pause(5, 30);
    std::chrono::milliseconds waited{0};
    while (!attempt()) {
        const std::chrono::milliseconds next{pause(random)};
        if (waited + next > OpenRetryBound)
            return false;
        wait(next);
        waited += next;
    }
    return true;
}
