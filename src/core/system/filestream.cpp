// SPDX-License-Identifier: GPL-3.0-or-later
// The stream's platform-free half: positions, continued requests, and the
// failures that name the file. The system requests are in
// filestream_posix.cpp and filestream_windows.cpp.
#include "system/filestream.h"

#include "system/failures.h"
#include "system/interrupted.h"
#include "system/systemerror.h"

#include <algorithm>

bool IsSystemError(int error, TSystemErrorKind kind)
{
    const std::vector<int> codes = SystemErrorCodes(kind);
    return std::find(codes.begin(), codes.end(), error) != codes.end();
}

// One request is continued until it is done. `request(done)` asks the
// system for the rest from `done` on; it answers as pread/pwrite do. An
// interrupted request is asked again (AskedUntilAnswered); a refusal, or no
// progress (the end of the file, or a write the system took nothing of),
// ends it.
template <class Request>
std::int64_t TStream::ContinueRequest(std::int64_t count, Request request)
{
    std::int64_t done = 0;
    lastError_ = 0;
    while (done < count) {
        const std::int64_t n = AskedUntilAnswered([&] { return request(done); });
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
        throw EReadError("Cannot read the length of file " + FileName(), SystemRefusal(int(-size)));
    return size;
}

void TStream::Flush()
{
    const int error = int(-AskedUntilAnswered([this] { return -std::int64_t(SyncToDevice()); }));
    if (error != 0)
        throw EWriteError("Cannot flush file " + FileName() + " to disk", SystemRefusal(error));
}
