// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplefile.h"

#include "failures.h"
#include "filestream.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace samplefile {

namespace {

// Removes the named file when the scope ends, unless told to keep it.
class TRemoveUnlessKept {
public:
    explicit TRemoveUnlessKept(std::string path) : path_(std::move(path)) {}
    ~TRemoveUnlessKept()
    {
        if (!kept_)
            ::unlink(path_.c_str());
    }
    TRemoveUnlessKept(const TRemoveUnlessKept &) = delete;
    TRemoveUnlessKept &operator=(const TRemoveUnlessKept &) = delete;
    void Keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

// Closes the descriptor when the scope ends unless Close() did.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : fd_(fd) {}
    ~TDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return fd_; }
    // The errno of a refused close, or 0.
    int Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

[[noreturn]] void Fail(const std::string &message, int error)
{
    throw EFailure(message, SystemErrorText(error));
}

// The errno of the first refused write, or 0 when all bytes went out.
int WriteAll(int fd, const std::vector<std::uint8_t> &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t moved = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return moved < 0 ? errno : EIO;
        done += std::size_t(moved);
    }
    return 0;
}

// The directory part of a name, with its slash ("" for a bare name), so
// the temporary file lands on the same file system as the name.
std::string DirectoryOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string Octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// The old file's owner and mode on the new one. The owner first: a change
// of owner clears the set-id bits that the mode may then put back.
void TakeOwnerAndMode(int fd, const struct stat &old, const std::string &path)
{
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        Fail("Cannot replace file " + path, errno);
    if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0)
        Fail("Cannot replace file " + path + " without changing its owner", errno);
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        Fail("Cannot replace file " + path + " without changing its mode", errno);
}

// Makes a rename durable; a directory that cannot be synced is no reason
// to report a failure after the file was replaced.
void SyncDirectory(const std::string &directory)
{
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void WriteNew(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    TDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (file.Get() < 0) {
        if (errno == EEXIST)
            throw ERefusedFile(path + " already exists; add --force to replace it");
        Fail("Cannot create file " + path, errno);
    }
    TRemoveUnlessKept created(path); // a part of a savegame is worse than none
    int error = WriteAll(file.Get(), bytes);
    const int closeError = file.Close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        Fail("Cannot write file " + path, error);
    created.Keep();
}

void Replace(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    struct stat old {};
    if (::lstat(path.c_str(), &old) != 0) {
        if (errno == ENOENT)
            return WriteNew(path, bytes);
        Fail("Cannot replace file " + path, errno);
    }
    if (S_ISLNK(old.st_mode))
        throw ERefusedFile(path + " is a symbolic link; it is left alone (name the file it points to)");
    if (!S_ISREG(old.st_mode))
        throw ERefusedFile(path + " is not a regular file; it is left alone");
    // The bits, not access(): root may write anywhere, yet a file its owner
    // made read-only is one somebody meant to keep.
    if ((old.st_mode & 0222) == 0)
        throw ERefusedFile(path + " is read-only (mode " + Octal(old.st_mode) + "); it is left alone");

    const std::string directory = DirectoryOf(path);
    std::string temporary = directory + ".mm9party-XXXXXX";
    TDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0)
        Fail("Cannot create a temporary file beside " + path, errno);
    TRemoveUnlessKept made(temporary);
    TakeOwnerAndMode(file.Get(), old, path);
    int error = WriteAll(file.Get(), bytes);
    if (error == 0 && ::fsync(file.Get()) != 0)
        error = errno;
    const int closeError = file.Close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        Fail("Cannot write file " + path, error);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        Fail("Cannot replace file " + path, errno);
    made.Keep();
    SyncDirectory(directory);
}

} // namespace samplefile
