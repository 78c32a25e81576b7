// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A savegame held in memory: the stream the fuzzer and the fault tests use,
// so no file system is in the loop. Reads and writes behave as pread and
// pwrite on a regular file (a write past the end lengthens it with zeros).
//
// The stream may hold only the bytes from Base() on and treat the ones
// before as zeros; the fuzzer uses that to leave out the long stretch
// before the party, which no walk reads.

#include "system/filestream.h"

#include <cstdint>
#include <string>
#include <vector>

class TMemoryStream : public TStream {
public:
    explicit TMemoryStream(std::vector<std::uint8_t> bytes, std::int64_t base = 0,
                           std::string name = "memory.hdr");

    // The file's bytes from Base() on.
    std::vector<std::uint8_t> &Bytes() { return bytes_; }
    std::int64_t Base() const { return base_; }
    const std::string &FileName() const override { return name_; }

    std::int64_t ReadAt(void *buffer, std::int64_t count, std::int64_t offset) override;
    std::int64_t WriteAt(const void *buffer, std::int64_t count, std::int64_t offset) override;
    int SyncToDevice() override { return 0; }
    std::int64_t SizeNow() override { return base_ + std::int64_t(bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t base_;
    std::string name_;
};
