// SPDX-License-Identifier: GPL-3.0-or-later
// Shared reads on POSIX systems: a descriptor read with pread.
#include "system/readfile.h"

#include "system/interrupted.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

TSharedReadFile::TSharedReadFile(const std::string &path)
{
    // O_NONBLOCK: a FIFO where a file was expected cannot hang the reader.
    const std::int64_t opened = AskedUntilAnswered(
        [&] { return PosixAnswer(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)); });
    if (opened < 0)
        return;
    struct stat info {};
    if (::fstat(int(opened), &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(int(opened));
        return;
    }
    handle_ = opened;
    size_ = std::int64_t(info.st_size);
}

TSharedReadFile::~TSharedReadFile()
{
    if (IsOpen())
        ::close(int(handle_));
}

std::size_t TSharedReadFile::ReadUpTo(char *to, std::size_t count, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t got = AskedUntilAnswered(
            [&] { return PosixAnswer(::pread(int(handle_), to + done, count - done, off_t(offset + done))); });
        if (got <= 0)
            break;
        done += std::size_t(got);
    }
    return done;
}

} // namespace os
