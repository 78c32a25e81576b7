// SPDX-License-Identifier: GPL-3.0-or-later
#include "filestream.h"

#include "failures.h"
#include "filelock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string SystemErrorText(int error) { return std::strerror(error); }

// One request is continued until it is done. `request(done)` asks the
// system for the rest from `done` on; it answers as pread/pwrite do. EINTR
// is asked again; a refusal, or no progress (the end of the file, or a
// write the system took nothing of), ends it.
template <class Request>
std::int64_t TStream::ContinueRequest(std::int64_t count, Request request)
{
    std::int64_t done = 0;
    lastError_ = 0;
    while (done < count) {
        const std::int64_t n = request(done);
        if (n == -EINTR)
            continue;
        if (n < 0)
            lastError_ = int(-n);
        if (n <= 0)
            break;
        done += n;
    }
    position_ += done;
    return done;
}

std::int64_t TStream::Read(void *buffer, std::int64_t count)
{
    auto *bytes = static_cast<std::uint8_t *>(buffer);
    return ContinueRequest(count, [&](std::int64_t done) {
        return ReadAt(bytes + done, count - done, position_ + done);
    });
}

std::int64_t TStream::Write(const void *buffer, std::int64_t count)
{
    const auto *bytes = static_cast<const std::uint8_t *>(buffer);
    return ContinueRequest(count, [&](std::int64_t done) {
        return WriteAt(bytes + done, count - done, position_ + done);
    });
}

std::int64_t TStream::Seek(std::int32_t offset, TSeekOrigin origin)
{
    const std::int64_t target = (origin == TSeekOrigin::Beginning ? 0 : position_) + offset;
    if (target >= 0)
        position_ = target;
    return position_;
}

void TStream::MoveTo(std::int64_t position)
{
    if (position >= 0)
        position_ = position;
}

std::int64_t TStream::Size()
{
    const std::int64_t size = SizeNow();
    if (size < 0)
        throw EReadError("Cannot read the length of file " + FileName(),
                         SystemErrorText(int(-size)));
    return size;
}

void TStream::Flush()
{
    int error;
    do
        error = SyncToDevice();
    while (error == EINTR);
    if (error != 0)
        throw EWriteError("Cannot flush file " + FileName() + " to disk", SystemErrorText(error));
}

namespace {

// Whoever took every write bit off a savegame meant it to stay as it is;
// root would otherwise write through the permission bits.
bool MarkedReadOnly(const struct stat &info) { return (info.st_mode & 0222) == 0; }

std::int64_t ResultOrError(std::int64_t result) { return result < 0 ? -errno : result; }

// Why a savegame could not be opened, where the errno alone would mislead:
// a normal user is refused a file without write bits by open itself, and
// that is the same cause root meets below.
std::string OpenFailureCause(const std::string &fileName, TFileMode mode, int error)
{
    struct stat info {};
    if (error == EACCES && mode == TFileMode::OpenReadWrite && ::stat(fileName.c_str(), &info) == 0 &&
        MarkedReadOnly(info))
        return NoWriteBitsCause;
    return SystemErrorText(error);
}

} // namespace

TFileStream::TFileStream(const std::string &fileName, TFileMode mode) : fileName_(fileName)
{
    const int access = mode == TFileMode::OpenRead ? O_RDONLY : O_RDWR;
    // O_NONBLOCK so that a FIFO typed into the dialog cannot hang the editor;
    // it is cleared again below once we know this is a regular file.
    do
        fd_ = ::open(fileName.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0)
        throw EFOpenError(fileName, OpenFailureCause(fileName, mode, errno));

    auto refuse = [&](const std::string &cause) {
        ::close(fd_);
        throw EFOpenError(fileName, cause);
    };
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        refuse(SystemErrorText(errno));
    if (!S_ISREG(info.st_mode))
        refuse("not a regular file");
    if (mode == TFileMode::OpenReadWrite && MarkedReadOnly(info))
        refuse(NoWriteBitsCause);
    if (::fcntl(fd_, F_SETFL, 0) != 0)
        refuse(SystemErrorText(errno));
    const TExclusive exclusive = AcquireExclusive(fd_);
    if (exclusive.result == TExclusiveResult::InUse)
        refuse(InUseCause);
    if (exclusive.result == TExclusiveResult::Failed)
        refuse(SystemErrorText(exclusive.error));
    hasLease_ = exclusive.result == TExclusiveResult::Lease;
}

TFileStream::~TFileStream() { CloseDescriptor(); }

int TFileStream::CloseDescriptor() noexcept
{
    if (fd_ < 0)
        return 0;
    ReleaseExclusive(fd_, hasLease_);
    // close is not retried: Linux frees the descriptor even when it reports
    // EINTR, and a second close could hit a descriptor opened meanwhile.
    const int error = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return error;
}

void TFileStream::Close()
{
    const int error = CloseDescriptor();
    if (error != 0 && error != EINTR && written_)
        throw EWriteError("Cannot close file " + fileName_, SystemErrorText(error));
}

std::int64_t TFileStream::ReadAt(void *buffer, std::int64_t count, std::int64_t offset)
{
    return ResultOrError(::pread(fd_, buffer, std::size_t(count), off_t(offset)));
}

std::int64_t TFileStream::WriteAt(const void *buffer, std::int64_t count, std::int64_t offset)
{
    written_ = true;
    return ResultOrError(::pwrite(fd_, buffer, std::size_t(count), off_t(offset)));
}

int TFileStream::SyncToDevice() { return ::fsync(fd_) == 0 ? 0 : errno; }

std::int64_t TFileStream::SizeNow()
{
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? std::int64_t(info.st_size) : -errno;
}

void TFileStream::DropCache(std::int64_t offset, std::int64_t length)
{
    ::posix_fadvise(fd_, off_t(offset), off_t(length), POSIX_FADV_DONTNEED);
}

bool TFileStream::StillHeld() { return !hasLease_ || LeaseStillHeld(fd_); }
