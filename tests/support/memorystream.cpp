// SPDX-License-Identifier: GPL-3.0-or-later
#include "memorystream.h"

#include <algorithm>
#include <cstring>

TMemoryStream::TMemoryStream(std::vector<std::uint8_t> bytes, std::int64_t base, std::string name)
    : bytes_(std::move(bytes)), base_(base), name_(std::move(name))
{
}

std::int64_t TMemoryStream::ReadAt(void *buffer, std::int64_t count, std::int64_t offset)
{
    // With a base of 100 and 50 held bytes the size is 150, so a read of 20 at 140 moves 10 bytes
    // and one at 150 returns 0.
    const std::int64_t end = std::min(offset + count, SizeNow());
    if (offset >= end)
        return 0;
    auto *out = static_cast<std::uint8_t *>(buffer);
    // With a base of 100, a read of 30 at 80 gives 20 zeros, then 10 held bytes.
    const std::int64_t zeros = std::clamp(base_ - offset, std::int64_t(0), end - offset);
    std::memset(out, 0, std::size_t(zeros));
    const std::int64_t from = offset + zeros;
    std::memcpy(out + zeros, bytes_.data() + (from - base_), std::size_t(end - from));
    return end - offset;
}

std::int64_t TMemoryStream::WriteAt(const void *buffer, std::int64_t count, std::int64_t offset)
{
    if (offset < base_) { // the zeros before the base become real bytes
        bytes_.insert(bytes_.begin(), std::size_t(base_ - offset), 0);
        base_ = offset;
    }
    // The base may just have moved down, so the new length is counted from its present value.
    if (offset + count > SizeNow())
        bytes_.resize(std::size_t(offset + count - base_), 0);
    std::memcpy(bytes_.data() + (offset - base_), buffer, std::size_t(count));
    return count;
}
