// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Streams for tests that sit between the walks and a real stream, at the
// level of single system requests: one that records where each request
// landed, and one that fails a chosen request the way a system can.

#include "system/filestream.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TAccess {
    enum Kind {
        Read,
        Write,
        Sync,
        Size
    } kind;
    std::int64_t offset;
    std::int64_t length;
};

// Passes every request on to another stream; doubles override what they change.
class ForwardingStream : public TStream {
public:
    explicit ForwardingStream(TStream &inner) : inner_(inner) {}

    const std::string &FileName() const override { return inner_.FileName(); }
    void Close() override { inner_.Close(); }
    std::int64_t ReadAt(void *buffer, std::int64_t count, std::int64_t offset) override
    {
        return inner_.ReadAt(buffer, count, offset);
    }
    std::int64_t WriteAt(const void *buffer, std::int64_t count, std::int64_t offset) override
    {
        return inner_.WriteAt(buffer, count, offset);
    }
    int SyncToDevice() override { return inner_.SyncToDevice(); }
    std::int64_t SizeNow() override { return inner_.SizeNow(); }
    void DropCache(std::int64_t offset, std::int64_t length) override { inner_.DropCache(offset, length); }
    THoldState HoldNow() override { return inner_.HoldNow(); }

private:
    TStream &inner_;
};

// Logs every request it passes on.
class RecordingStream : public ForwardingStream {
public:
    using ForwardingStream::ForwardingStream;

    std::int64_t ReadAt(void *buffer, std::int64_t count, std::int64_t offset) override
    {
        accesses.push_back({TAccess::Read, offset, count});
        return ForwardingStream::ReadAt(buffer, count, offset);
    }
    std::int64_t WriteAt(const void *buffer, std::int64_t count, std::int64_t offset) override
    {
        accesses.push_back({TAccess::Write, offset, count});
        return ForwardingStream::WriteAt(buffer, count, offset);
    }
    int SyncToDevice() override
    {
        accesses.push_back({TAccess::Sync, 0, 0});
        return ForwardingStream::SyncToDevice();
    }
    std::int64_t SizeNow() override
    {
        accesses.push_back({TAccess::Size, 0, 0});
        return ForwardingStream::SizeNow();
    }

    std::vector<TAccess> of(TAccess::Kind kind) const
    {
        std::vector<TAccess> found;
        for (const TAccess &a : accesses)
            if (a.kind == kind)
                found.push_back(a);
        return found;
    }

    std::vector<TAccess> accesses;
};

// How the chosen request fails.
enum class TFault {
    Error,       // refused with the given errno, nothing moved
    Short,       // moves half its bytes; the request that continues it is refused
    Interrupted, // EINTR before anything moved: retrying must succeed (Linux only)
    Corrupt,     // a read that hands back other bytes than the file holds
    Claimed,     // a write that reports half its bytes written and writes none;
                 // the request that continues it goes through
};

// Fails request number `failAt` (counting reads, writes, syncs and length
// requests from 1) once, as `fault` says, with this system's code `error` (a
// device fault unless told), and `thenFailAt` the same way when set; every
// other request goes through. A length request can only be refused: the
// other faults pass it. beforeRequest,
// when set, runs before each request with its number: a test can change
// the file there, as another program would.
class FaultyStream : public ForwardingStream {
public:
    FaultyStream(TStream &inner, int failAt, TFault fault,
                 int error = SystemErrorCodes(TSystemErrorKind::DeviceFault).front())
        : ForwardingStream(inner), failAt_(failAt), fault_(fault), error_(error)
    {
    }

    std::int64_t ReadAt(void *buffer, std::int64_t count, std::int64_t offset) override
    {
        switch (next()) {
        case Pass:
        case Claim:
            return ForwardingStream::ReadAt(buffer, count, offset);
        case Refuse:
            return -error_;
        case Interrupt:
            return -EINTR;
        case Halve:
            return halve(count) ? ForwardingStream::ReadAt(buffer, count / 2, offset) : -error_;
        case Garble: {
            const std::int64_t n = ForwardingStream::ReadAt(buffer, count, offset);
            if (n > 0)
                static_cast<std::uint8_t *>(buffer)[0] ^= 0x5A;
            return n;
        }
        }
        return -EIO;
    }
    std::int64_t WriteAt(const void *buffer, std::int64_t count, std::int64_t offset) override
    {
        ++writes_;
        switch (next()) {
        case Pass:
        case Garble:
            return ForwardingStream::WriteAt(buffer, count, offset);
        case Claim:
            return count / 2;
        case Refuse:
            return -error_;
        case Interrupt:
            return -EINTR;
        case Halve:
            return halve(count) ? ForwardingStream::WriteAt(buffer, count / 2, offset) : -error_;
        }
        return -EIO;
    }
    std::int64_t SizeNow() override
    {
        switch (next()) {
        case Refuse:
        case Halve:
            return -error_;
        case Pass:
        case Garble:
        case Interrupt:
        case Claim:
            break;
        }
        return ForwardingStream::SizeNow();
    }
    int SyncToDevice() override
    {
        switch (next()) {
        case Pass:
        case Garble:
        case Claim:
            return ForwardingStream::SyncToDevice();
        case Interrupt:
            return EINTR;
        case Refuse:
        case Halve:
            return error_;
        }
        return EIO;
    }

    THoldState HoldNow() override
    {
        if (loseHoldAfterWrites >= 0 && writes_ >= loseHoldAfterWrites)
            return hold;
        return ForwardingStream::HoldNow();
    }

    bool Fired() const { return fired_; }

    // What the hold check says once loseHoldAfterWrites writes have been
    // asked for (0: from the start; set it from beforeRequest, say): the
    // system no longer keeps the file to us, or another program asked for it.
    int loseHoldAfterWrites = -1;
    THoldState hold{THold::Lost};
    int thenFailAt = 0;
    TFault thenFault = TFault::Error;

    std::function<void(int)> beforeRequest;
    // Refuses every request from failAt on, not only that one: a device
    // that has gone away.
    bool refuseFromThenOn = false;

private:
    enum Action {
        Pass,
        Refuse,
        Interrupt,
        Halve,
        Garble,
        Claim
    };

    // A request of one byte cannot be cut short: it is refused instead.
    bool halve(std::int64_t count)
    {
        refuseNext_ = count > 1;
        return refuseNext_;
    }

    Action next()
    {
        ++count_;
        if (beforeRequest)
            beforeRequest(count_);
        if (refuseFromThenOn && failAt_ > 0 && count_ > failAt_)
            return Refuse;
        if (count_ == failAt_ || (thenFailAt > 0 && count_ == thenFailAt)) {
            fired_ = true;
            switch (count_ == failAt_ ? fault_ : thenFault) {
            case TFault::Error: return Refuse;
            case TFault::Short: return Halve;
            case TFault::Interrupted: return Interrupt;
            case TFault::Corrupt: return Garble;
            case TFault::Claimed: return Claim;
            }
        }
        if (refuseNext_) {
            refuseNext_ = false;
            return Refuse;
        }
        return Pass;
    }

    int failAt_;
    TFault fault_;
    int error_;
    int count_ = 0;
    int writes_ = 0;
    bool fired_ = false;
    bool refuseNext_ = false;
};
