// SPDX-License-Identifier: GPL-3.0-or-later
// The file stream on Linux and other POSIX systems: pread/pwrite at the
// stream's own position, kept to ourselves by a lock and a lease.
#include "system/filestream.h"

#include "system/failures.h"
#include "system/filelock.h"
#include "system/interrupted.h"
#include "system/systemerror.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <utility>

std::string SystemErrorText(int error) { return std::strerror(error); }

bool Interrupted(int error) { return error == EINTR; }

std::vector<int> SystemErrorCodes(TSystemErrorKind kind)
{
    switch (kind) {
    case TSystemErrorKind::NoSuchFile:
        return {ENOENT, ENOTDIR};
    case TSystemErrorKind::IsFolder:
        return {EISDIR};
    case TSystemErrorKind::AccessDenied:
        return {EACCES, EPERM};
    case TSystemErrorKind::ReadOnlyDisk:
        return {EROFS};
    case TSystemErrorKind::DiskFull:
        return {ENOSPC, EDQUOT};
    case TSystemErrorKind::DeviceFault:
        return {EIO};
    case TSystemErrorKind::HeldElsewhere:
        return {};
    }
    return {};
}

namespace {

// Whoever took every write bit off a savegame meant it to stay as it is;
// root would otherwise write through the permission bits.
bool MarkedReadOnly(const struct stat &info) { return (info.st_mode & 0222) == 0; }

// Only the owner, or root, can give the file its write bits back.
TFailureReason NoWriteBitsFor(const struct stat &info)
{
    return Because(::geteuid() == 0 || info.st_uid == ::geteuid() ? TFailureKind::NoWriteBits
                                                                  : TFailureKind::NoWriteBitsNotOwner);
}

// Why a savegame could not be opened, where the errno alone would mislead:
// a normal user is refused a file without write bits by open itself, and
// that is the same cause root meets below.
TFailureReason OpenFailureReason(const std::string &fileName, TFileMode mode, int error)
{
    // A regular file's open "would block" only while another program holds
    // a lease on it.
    if (error == EWOULDBLOCK)
        return Because(TFailureKind::HeldElsewhere);
    struct stat info {};
    if (error == EACCES && mode == TFileMode::OpenReadWrite && ::stat(fileName.c_str(), &info) == 0 &&
        MarkedReadOnly(info))
        return NoWriteBitsFor(info);
    return SystemRefusal(error);
}

// Whether a lock or lease is listed on the file: another editor's, or
// another program's lease. A name that cannot be looked at is not held:
// the open that follows says why.
bool HeldByAnother(const std::string &fileName)
{
    struct stat info {};
    return ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ListedAsHeld(info.st_dev, info.st_ino);
}

// One try at the file: the open, its checks and the hold. Returns the held
// descriptor, or -1, closed again, where only another descriptor kept the
// lease away and nothing is listed on the file; throws for anything else.
int OpenHeld(const std::string &fileName, TFileMode mode, bool &hasLease)
{
    // Look before opening: on Linux any open of a file another program
    // holds a lease on starts that lease's break, even an open that is then
    // refused, and would cost the other program its save.
    if (HeldByAnother(fileName))
        throw EFOpenError(fileName, Because(TFailureKind::HeldElsewhere));
    const int access = mode == TFileMode::OpenRead ? O_RDONLY : O_RDWR;
    // O_NONBLOCK so that a FIFO typed into the dialog cannot hang the editor;
    // it is cleared again below once we know this is a regular file. It also
    // makes an open refused by another program's lease fail at once.
    const std::int64_t opened = AskedUntilAnswered(
        [&] { return PosixAnswer(::open(fileName.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)); });
    if (opened < 0)
        throw EFOpenError(fileName, OpenFailureReason(fileName, mode, int(-opened)));
    const int file = int(opened);

    auto refuse = [&](TFailureReason reason) {
        ::close(file);
        throw EFOpenError(fileName, std::move(reason));
    };
    struct stat info {};
    if (::fstat(file, &info) != 0)
        refuse(SystemRefusal(errno));
    if (!S_ISREG(info.st_mode))
        refuse(Because(TFailureKind::NotAFile));
    if (mode == TFileMode::OpenReadWrite && MarkedReadOnly(info))
        refuse(NoWriteBitsFor(info));
    if (::fcntl(file, F_SETFL, 0) != 0)
        refuse(SystemRefusal(errno));
    const TExclusive exclusive = AcquireExclusive(file);
    switch (exclusive.result) {
    case TExclusiveResult::Lease:
    case TExclusiveResult::LockOnly:
        hasLease = exclusive.result == TExclusiveResult::Lease;
        return file;
    case TExclusiveResult::OpenElsewhere:
        if (ListedAsHeld(info.st_dev, info.st_ino))
            refuse(Because(TFailureKind::HeldElsewhere));
        ::close(file);
        return -1;
    case TExclusiveResult::InUse:
        refuse(Because(TFailureKind::HeldElsewhere));
        break;
    case TExclusiveResult::Failed:
        refuse(SystemRefusal(exclusive.error));
        break;
    }
    return -1;
}

// Opens the file for a shared read, or gives -1 where the open found a
// lease taken after the look (it is refused at once, O_NONBLOCK) and should
// wait and look again. Throws for anything else.
int OpenShared(const std::string &fileName)
{
    const std::int64_t opened = AskedUntilAnswered(
        [&] { return PosixAnswer(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)); });
    if (opened < 0 && int(-opened) == EWOULDBLOCK)
        return -1;
    if (opened < 0)
        throw EFOpenError(fileName, OpenFailureReason(fileName, TFileMode::SharedRead, int(-opened)));
    const int file = int(opened);
    struct stat info {};
    TFailureReason refusal;
    if (::fstat(file, &info) != 0)
        refusal = SystemRefusal(errno);
    else if (!S_ISREG(info.st_mode))
        refusal = Because(TFailureKind::NotAFile);
    else if (::fcntl(file, F_SETFL, 0) != 0)
        refusal = SystemRefusal(errno);
    else
        return file;
    ::close(file);
    throw EFOpenError(fileName, std::move(refusal));
}

// A reader opens nothing while a lock or lease is listed on the file: the
// open alone would start the break of a saver's lease and spoil its save.
// It waits for the saver to finish instead, and gives up after the bound
// rather than disturb a program that keeps its hold longer (another
// editor with the file open).
int OpenSharedWhenFree(const std::string &fileName)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(SharedReadWaitMilliseconds);
    for (;;) {
        if (!HeldByAnother(fileName))
            if (const int file = OpenShared(fileName); file >= 0)
                return file;
        if (Clock::now() >= deadline)
            throw EFOpenError(fileName, Because(TFailureKind::HeldElsewhere));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

TFileStream::TFileStream(const std::string &fileName, TFileMode mode) : fileName_(fileName)
{
    if (mode == TFileMode::SharedRead) {
        file_ = OpenSharedWhenFree(fileName);
        return;
    }
    const bool had = TryWhileOpenElsewhere(
        [&] {
            file_ = OpenHeld(fileName, mode, keepsOthersOut_);
            return file_ >= 0;
        },
        [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
    if (!had)
        throw EFOpenError(fileName, Because(TFailureKind::HeldElsewhere));
}

TFileStream::~TFileStream() { CloseDescriptor(); }

int TFileStream::CloseDescriptor() noexcept
{
    if (file_ < 0)
        return 0;
    ReleaseExclusive(Descriptor(), keepsOthersOut_);
    // close is not retried: Linux frees the descriptor even when it reports
    // EINTR, and a second close could hit a descriptor opened meanwhile.
    const int error = ::close(Descriptor()) == 0 ? 0 : errno;
    file_ = -1;
    return error;
}

void TFileStream::Close()
{
    const int error = CloseDescriptor();
    if (error != 0 && error != EINTR && written_)
        throw EWriteError("Cannot close file " + fileName_,
                          TFailureReason{TFailureKind::NotClosed, SystemErrorText(error), error});
}

std::int64_t TFileStream::ReadAt(void *buffer, std::int64_t count, std::int64_t offset)
{
    return PosixAnswer(::pread(Descriptor(), buffer, std::size_t(count), off_t(offset)));
}

std::int64_t TFileStream::WriteAt(const void *buffer, std::int64_t count, std::int64_t offset)
{
    written_ = true;
    return PosixAnswer(::pwrite(Descriptor(), buffer, std::size_t(count), off_t(offset)));
}

int TFileStream::SyncToDevice() { return ::fsync(Descriptor()) == 0 ? 0 : errno; }

std::int64_t TFileStream::SizeNow()
{
    struct stat info {};
    return ::fstat(Descriptor(), &info) == 0 ? std::int64_t(info.st_size) : -errno;
}

void TFileStream::DropCache(std::int64_t offset, std::int64_t length)
{
    ::posix_fadvise(Descriptor(), off_t(offset), off_t(length), POSIX_FADV_DONTNEED);
}

THoldState TFileStream::HoldNow() { return keepsOthersOut_ ? LeaseHold(Descriptor()) : THoldState{}; }
