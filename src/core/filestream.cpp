#include "filestream.h"

#include "failures.h"
#include "filelock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string SystemErrorText(int error) { return std::strerror(error); }

namespace {

// Whoever took every write bit off a savegame meant it to stay as it is;
// root would otherwise write through the permission bits.
bool markedReadOnly(const struct stat &info) { return (info.st_mode & 0222) == 0; }

} // namespace

TFileStream::TFileStream(const std::string &fileName, TFileMode mode) : fileName_(fileName)
{
    const int access = mode == TFileMode::OpenRead ? O_RDONLY : O_RDWR;
    // O_NONBLOCK so that a FIFO typed into the dialog cannot hang the editor;
    // it is cleared again below once we know this is a regular file.
    fd_ = ::open(fileName.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        throw EFOpenError(fileName);

    struct stat info {};
    const bool usable = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) &&
                        !(mode == TFileMode::OpenReadWrite && markedReadOnly(info)) &&
                        ::fcntl(fd_, F_SETFL, 0) == 0;
    const TExclusiveResult exclusive =
        usable ? AcquireExclusive(fd_) : TExclusiveResult::InUse;
    if (exclusive == TExclusiveResult::InUse) {
        ::close(fd_);
        throw EFOpenError(fileName);
    }
    hasLease_ = exclusive == TExclusiveResult::Lease;
}

TFileStream::~TFileStream()
{
    ReleaseExclusive(fd_, hasLease_);
    ::close(fd_);
}

std::int64_t TFileStream::Read(void *buffer, std::int64_t count)
{
    ssize_t n;
    do
        n = ::read(fd_, buffer, static_cast<std::size_t>(count));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        lastError_ = errno;
        return 0;
    }
    position_ += n;
    return n;
}

std::int64_t TFileStream::Write(const void *buffer, std::int64_t count)
{
    ssize_t n;
    do
        n = ::write(fd_, buffer, static_cast<std::size_t>(count));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        lastError_ = errno;
        return 0;
    }
    if (n < count)
        lastError_ = ENOSPC; // a short write to a regular file means the disk is full
    position_ += n;
    return n;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    // lseek refuses a position before the start and leaves the offset alone.
    const off_t moved = ::lseek(fd_, offset, origin == TSeekOrigin::Beginning ? SEEK_SET : SEEK_CUR);
    if (moved >= 0)
        position_ = moved;
    else
        lastError_ = errno;
    return position_;
}

std::int64_t TFileStream::Position() const { return position_; }

std::int64_t TFileStream::Size() const
{
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? info.st_size : 0;
}

void TFileStream::Flush()
{
    if (::fsync(fd_) != 0) {
        lastError_ = errno;
        throw EWriteError("Cannot flush file " + fileName_ + " to disk: " +
                          SystemErrorText(lastError_));
    }
}
