#pragma once
// A thin stream over a POSIX file descriptor: no buffering of its own, one
// system call per request, so what the walks ask for is what the file sees.

#include <cstdint>
#include <string>

enum class TSeekOrigin { Beginning, Current };

// What the walks need of a stream. Read and Write report the bytes moved and
// never throw; a refused request reports 0 and leaves its errno in LastError.
class TStream {
public:
    virtual ~TStream() = default;

    // Copies up to count bytes; at or past the end copies nothing.
    virtual std::int64_t Read(void *buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void *buffer, std::int64_t count) = 0;
    // A seek that would end before the start leaves the position alone.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual std::int64_t Position() const = 0;
    virtual std::int64_t Size() const = 0;
    // Pushes written data to the disk; throws EWriteError when it cannot.
    virtual void Flush() = 0;
    virtual const std::string &FileName() const = 0;
    virtual int LastError() const = 0;
};

enum class TFileMode { OpenRead, OpenReadWrite };

// An existing regular file, opened without creating or truncating it, and
// held to ourselves for the stream's lifetime (see filelock.h). Opening
// fails with EFOpenError "Cannot open file <name>".
class TFileStream final : public TStream {
public:
    TFileStream(const std::string &fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Position() const override;
    std::int64_t Size() const override;
    void Flush() override;
    const std::string &FileName() const override { return fileName_; }
    int LastError() const override { return lastError_; }

    // True when the kernel granted a lease (other openers are kept out),
    // false when only the advisory lock could be had.
    bool HasLease() const { return hasLease_; }

private:
    std::string fileName_;
    int fd_ = -1;
    std::int64_t position_ = 0;
    int lastError_ = 0;
    bool hasLease_ = false;
};

// The system's text for an errno value.
std::string SystemErrorText(int error);
