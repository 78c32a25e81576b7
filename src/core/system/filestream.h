// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The savegame's file stream: no buffering of its own and no shared file
// offset. The stream keeps its position itself and reads and writes at it,
// so a seek is arithmetic and cannot fail, and what the walks ask for is
// what the file sees.

#include "system/systemerror.h"

#include <cstdint>
#include <string>

// How a file stands towards other programs while a stream holds it.
enum class THold {
    Held,    // ours alone
    Wanted,  // another program asked to open it and is kept out (it waits,
             // or was refused); nobody got in, so it is still ours alone
             // until the system's break time has passed
    Lost,    // the system let other programs at it, or may have
    Unknown, // the system could not tell; the error says why
};

struct THoldState {
    THold hold = THold::Held;
    int error = 0; // the system's code, for Unknown
};

enum class TSeekOrigin {
    Beginning,
    Current
};

class TStream {
public:
    virtual ~TStream() = default;

    // Copies up to count bytes at the position and moves the position on by
    // what was copied. A short request is continued until it is done, the
    // file ends or the system refuses; LastError() then holds the refusal's
    // code (see systemerror.h; 0 when the request was done or the file
    // ended). An interrupted request is asked again.
    std::int64_t Read(void *buffer, std::int64_t count);
    // The same for writing. A request that moves fewer bytes than asked
    // with LastError() 0 was cut short by the system without a reason.
    std::int64_t Write(const void *buffer, std::int64_t count);
    // Moves the position by a signed 32-bit offset; a seek that would end
    // before the start leaves the position where it is. Past the end is fine.
    std::int64_t Seek(std::int32_t offset, TSeekOrigin origin);
    // Puts the position at an absolute offset (not before the start).
    void MoveTo(std::int64_t position);
    std::int64_t Position() const { return position_; }
    int LastError() const { return lastError_; }

    // The file's length now; throws EReadError when the system cannot tell.
    std::int64_t Size();
    // Pushes written data to the device; throws EWriteError when it cannot.
    void Flush();
    // Closes the file; after writes, a refused close throws EWriteError.
    virtual void Close() {}

    virtual const std::string &FileName() const = 0;

    // The system requests the operations above are made of, one call each,
    // with the conventions of pread/pwrite/fsync/fstat: bytes moved, or the
    // system's error code negated.
    virtual std::int64_t ReadAt(void *buffer, std::int64_t count, std::int64_t offset) = 0;
    virtual std::int64_t WriteAt(const void *buffer, std::int64_t count, std::int64_t offset) = 0;
    virtual int SyncToDevice() = 0;
    virtual std::int64_t SizeNow() = 0;
    // Asks the system to forget its cached copy of a range, so the next read
    // comes from the device where there is one. Only a hint.
    virtual void DropCache(std::int64_t /*offset*/, std::int64_t /*length*/) {}
    // Whether the file is still ours alone: asked before every write of a
    // save, so it must be quick.
    virtual THoldState HoldNow() { return {}; }
    // True while nobody else asked for the file since it was opened.
    bool StillHeld() { return HoldNow().hold == THold::Held; }

private:
    template <class Request> std::int64_t ContinueRequest(std::int64_t count, Request request);

    std::int64_t position_ = 0;
    int lastError_ = 0;
};

enum class TFileMode {
    OpenRead,
    OpenReadWrite,
    // Reading beside other programs, for a look that edits nothing: no
    // lock and no lease on Linux, share modes read and write on Windows.
    SharedRead
};

// How long a shared read waits for a lock or lease another program holds
// on the file (a save takes milliseconds) before it gives up rather than
// open the file and break that program's lease.
inline constexpr int SharedReadWaitMilliseconds = 1000;

// An existing regular file, opened without creating or truncating it, and
// held to ourselves for the stream's lifetime: on Windows with share mode 0,
// on Linux with a lock and a lease (see filelock.h). SharedRead holds
// nothing: other programs may read and write beside it, so what it reads
// may change under it (savegame::ReadPartySteadily copes). Opening fails with
// EFOpenError "Cannot open file <name>", whose cause says why. The name is
// the system's: bytes on Linux, UTF-8 on Windows.
class TFileStream final : public TStream {
public:
    TFileStream(const std::string &fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    void Close() override;
    const std::string &FileName() const override { return fileName_; }

    std::int64_t ReadAt(void *buffer, std::int64_t count, std::int64_t offset) override;
    std::int64_t WriteAt(const void *buffer, std::int64_t count, std::int64_t offset) override;
    int SyncToDevice() override;
    std::int64_t SizeNow() override;
    void DropCache(std::int64_t offset, std::int64_t length) override;
    THoldState HoldNow() override;

    // True when the system keeps other openers out: always on Windows, on
    // Linux when the kernel granted a lease. False when only the advisory
    // lock could be had.
    bool KeepsOthersOut() const { return keepsOthersOut_; }

private:
    // Lets go of the file; the error code of a refused close, or 0.
    int CloseDescriptor() noexcept;
    int Descriptor() const { return int(file_); }

    std::string fileName_;
    // A descriptor, or a Windows HANDLE; -1 (INVALID_HANDLE_VALUE) for none.
    std::intptr_t file_ = -1;
    bool keepsOthersOut_ = false;
    bool written_ = false;
};
