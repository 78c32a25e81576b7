#pragma once
// Streams for tests: one that records where each request landed, and one
// that fails after a number of written bytes (a full disk, a pulled stick).

#include "failures.h"
#include "filestream.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

struct TAccess {
    enum Kind { Read, Write } kind;
    std::int64_t offset;
    std::int64_t length;
};

// Passes every request on to another stream; doubles override what they change.
class ForwardingStream : public TStream {
public:
    explicit ForwardingStream(TStream &inner) : inner_(inner) {}

    std::int64_t Read(void *buffer, std::int64_t count) override { return inner_.Read(buffer, count); }
    std::int64_t Write(const void *buffer, std::int64_t count) override
    {
        return inner_.Write(buffer, count);
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override
    {
        return inner_.Seek(offset, origin);
    }
    std::int64_t Position() const override { return inner_.Position(); }
    std::int64_t Size() const override { return inner_.Size(); }
    void Flush() override { inner_.Flush(); }
    const std::string &FileName() const override { return inner_.FileName(); }
    int LastError() const override { return inner_.LastError(); }

private:
    TStream &inner_;
};

// Logs every read and write it passes on.
class RecordingStream : public ForwardingStream {
public:
    using ForwardingStream::ForwardingStream;

    std::int64_t Read(void *buffer, std::int64_t count) override
    {
        accesses.push_back({TAccess::Read, Position(), count});
        return ForwardingStream::Read(buffer, count);
    }
    std::int64_t Write(const void *buffer, std::int64_t count) override
    {
        accesses.push_back({TAccess::Write, Position(), count});
        return ForwardingStream::Write(buffer, count);
    }

    std::vector<TAccess> accesses;

    std::vector<TAccess> of(TAccess::Kind kind) const
    {
        std::vector<TAccess> found;
        for (const TAccess &a : accesses)
            if (a.kind == kind)
                found.push_back(a);
        return found;
    }
};

// Lets `budget` bytes of writes through, then cuts writes short with the
// given errno; optionally fails Flush, or silently corrupts what it writes.
class FailingStream : public RecordingStream {
public:
    FailingStream(TStream &inner, std::int64_t budget, int error = ENOSPC)
        : RecordingStream(inner), budget_(budget), error_(error)
    {
    }

    std::int64_t Write(const void *buffer, std::int64_t count) override
    {
        if (corruptWrites) {
            std::vector<std::uint8_t> flipped(static_cast<const std::uint8_t *>(buffer),
                                              static_cast<const std::uint8_t *>(buffer) + count);
            for (auto &byte : flipped)
                byte ^= 0x5A;
            return RecordingStream::Write(flipped.data(), count);
        }
        const std::int64_t allowed = budget_ < count ? budget_ : count;
        budget_ -= allowed;
        if (allowed <= 0) {
            lastError_ = error_;
            return 0;
        }
        const std::int64_t written = RecordingStream::Write(buffer, allowed);
        if (written < count)
            lastError_ = error_;
        return written;
    }
    void Flush() override
    {
        if (failFlush) {
            lastError_ = EIO;
            throw EWriteError("Cannot flush file " + FileName() + " to disk: " +
                              SystemErrorText(EIO));
        }
        RecordingStream::Flush();
    }
    int LastError() const override { return lastError_ ? lastError_ : RecordingStream::LastError(); }

    bool failFlush = false;
    bool corruptWrites = false;

private:
    std::int64_t budget_;
    int error_;
    int lastError_ = 0;
};
