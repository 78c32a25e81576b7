// SPDX-License-Identifier: GPL-3.0-or-later
// Files read from their start and files written whole on POSIX systems:
// descriptors, errno, and names that are bytes.
#include "system/plainfiles.h"

#include "system/failures.h"
#include "system/interrupted.h"
#include "system/systemerror.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

int Descriptor(std::intptr_t handle) { return int(handle); }

// The directory part of a name, with its slash ("" for a bare name).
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

TInputFile::~TInputFile()
{
    if (owned_)
        ::close(Descriptor(handle_));
}

int TInputFile::Open(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno;
    handle_ = fd;
    owned_ = true;
    return 0;
}

void TInputFile::OpenStandardInput() { handle_ = STDIN_FILENO; }

std::int64_t TInputFile::Read(char *buffer, std::size_t count)
{
    return AskedUntilAnswered([&] { return PosixAnswer(::read(Descriptor(handle_), buffer, count)); });
}

TOutputFile::~TOutputFile() { Close(); }

int TOutputFile::CreateNew(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return errno;
    handle_ = fd;
    return 0;
}

// The unnamed file of O_TMPFILE: if the process is killed while it writes,
// the file goes with its last descriptor and no half-written file is left
// beside the save. -1 with errno where the system has none.
int OpenUnnamedBeside(const std::string &path)
{
#ifdef O_TMPFILE
    const std::string directory = DirectoryOf(path).empty() ? std::string(".") : DirectoryOf(path);
    return int(AskedUntilAnswered(
        [&] { return PosixAnswer(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)); }));
#else
    (void)path;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// The answers of a file system without unnamed files (vfat and exFAT, an
// older kernel): a named temporary does instead.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

int TOutputFile::CreateTemporaryBeside(const std::string &path, std::string &temporary)
{
    const int unnamed = OpenUnnamedBeside(path);
    if (unnamed >= 0) {
        temporary.clear();
        handle_ = unnamed;
        return 0;
    }
    if (!NoUnnamedFiles(-unnamed))
        return -unnamed;
    temporary = DirectoryOf(path) + ".mm9party-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    handle_ = fd;
    return 0;
}

int TOutputFile::NameTemporaryBeside(const std::string &path, std::string &temporary)
{
    if (!temporary.empty())
        return 0;
    // linkat through /proc/self/fd needs no privilege, unlike AT_EMPTY_PATH.
    const std::string self = "/proc/self/fd/" + std::to_string(Descriptor(handle_));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = DirectoryOf(path) + ".mm9party-XXXXXX";
        // mkstemp's letters, without its file: the name is taken by linkat.
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        static thread_local std::minstd_rand random{std::random_device{}()};
        for (std::size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = letters[std::uniform_int_distribution<std::size_t>(0, sizeof letters - 2)(random)];
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            temporary = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

int TOutputFile::WriteAll(const std::vector<std::uint8_t> &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::int64_t moved = AskedUntilAnswered(
            [&] { return PosixAnswer(::write(Descriptor(handle_), bytes.data() + done, bytes.size() - done)); });
        if (moved <= 0)
            return moved < 0 ? int(-moved) : EIO;
        done += std::size_t(moved);
    }
    return 0;
}

int TOutputFile::FlushToDevice() { return ::fsync(Descriptor(handle_)) == 0 ? 0 : errno; }

int TOutputFile::Close()
{
    if (handle_ < 0)
        return 0;
    const int fd = Descriptor(handle_);
    handle_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
}

bool FileExists(int error) { return error == EEXIST; }

void RemoveFile(const std::string &path) { ::unlink(path.c_str()); }

int Inspect(const std::string &path, TExistingFile &existing)
{
    struct stat old {};
    if (::lstat(path.c_str(), &old) != 0) {
        existing.kind = TExistingFile::TKind::None;
        return errno == ENOENT ? 0 : errno;
    }
    using TKind = TExistingFile::TKind;
    existing.kind = S_ISLNK(old.st_mode) ? TKind::SymbolicLink : S_ISREG(old.st_mode) ? TKind::RegularFile
                                                                                      : TKind::Other;
    // The bits, not access(): root may write anywhere, yet a file its owner
    // made read-only is one somebody meant to keep.
    existing.readOnly = (old.st_mode & 0222) == 0 ? "is read-only (mode " + Octal(old.st_mode) + ")" : "";
    existing.owner = old.st_uid;
    existing.group = old.st_gid;
    existing.mode = old.st_mode;
    return 0;
}

// The owner first: a change of owner clears the set-id bits that the mode
// may then put back.
void KeepOwnerAndMode(TOutputFile &temporary, const TExistingFile &old, const std::string &path)
{
    const int fd = Descriptor(temporary.Handle());
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        throw EFailure("Cannot replace file " + path, SystemErrorText(errno));
    if ((now.st_uid != old.owner || now.st_gid != old.group) && ::fchown(fd, old.owner, old.group) != 0)
        throw EFailure("Cannot replace file " + path + " without changing its owner", SystemErrorText(errno));
    if (::fchmod(fd, old.mode & 07777) != 0)
        throw EFailure("Cannot replace file " + path + " without changing its mode", SystemErrorText(errno));
}

int ReplaceWith(const std::string &temporary, const std::string &path)
{
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        return errno;
    SyncDirectory(DirectoryOf(path));
    return 0;
}

} // namespace os
