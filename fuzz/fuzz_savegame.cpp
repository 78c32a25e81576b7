// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the walks as a savegame held in memory: read it,
// edit every record, save it, with one request of the save failing in a way
// the input chooses. Whatever the bytes and the fault, a save that succeeds
// changes only the editable fields, never the length, and gives what a save
// without the fault gives; a save that fails leaves every byte as it was.

#include "format/savegame.h"
#include "format/savegamelayout.h"
#include "handlayout.h"
#include "memorystream.h"
#include "partyedits.h"
#include "streamdoubles.h"
#include "system/failures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t PartyStart = 120088;

// The file is `base` zero bytes followed by `tail`; only the tail is held.
struct TImage {
    std::int64_t base;
    const Bytes &tail;

    std::int64_t size() const { return base + std::int64_t(tail.size()); }
    std::uint32_t le32(std::int64_t at) const
    {
        std::uint8_t bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = at + i < base ? 0 : tail[std::size_t(at + i - base)];
        return savegame::DecodeLE32(bytes);
    }
};

// The tail's bytes a save may change, worked out from the hand-counted
// layout rather than by the walk code: nullopt when no save may happen.
std::optional<std::vector<bool>> editableBytes(const TImage &file)
{
    const auto size = file.size();
    std::vector<bool> editable(file.tail.size(), false);
    std::int64_t block = PartyStart;
    for (int k = 0; k < 4; ++k) {
        if (block + 95 > size)
            return std::nullopt;
        const auto a = std::int64_t(std::int32_t(file.le32(block + 85)));
        if (a < 0 || 28 * a > INT32_MAX)
            return std::nullopt;
        const std::int64_t x = TAnchors(a, 0, 0).x;
        if (block + x + 50 > size)
            return std::nullopt;
        const auto b = std::int64_t(std::int32_t(file.le32(block + x + 46)));
        if (b < 0 || 30 * b > INT32_MAX)
            return std::nullopt;
        const std::int64_t y = TAnchors(a, b, 0).y;
        if (block + y + 64 > size)
            return std::nullopt;
        std::int64_t m = 0;
        for (int w = 0; w < 16; ++w)
            m += file.le32(block + y + 4 * w) == 1;
        const TAnchors at(a, b, m);
        for (auto [begin, end] : editableRanges(block, at)) {
            if (end > size)
                return std::nullopt;
            // Every editable byte lies at or after the party's start, and
            // the held tail starts there or earlier.
            std::fill(editable.begin() + (begin - file.base), editable.begin() + (end - file.base), true);
        }
        block += at.length;
    }
    return editable;
}

// The input's first four bytes: a flag byte, whose lowest bit makes the rest
// the whole file (for short and foreign files) rather than what follows the
// bytes before the party; the fault (none, refused, cut short, interrupted,
// garbled read); and the number of the request it hits, little-endian.
struct TFaultChoice {
    bool wholeFile;
    std::optional<TFault> fault;
    int request;
};

TFaultChoice chooseFault(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return {true, std::nullopt, 0};
    static constexpr TFault Faults[] = {TFault::Error, TFault::Short, TFault::Interrupted,
                                        TFault::Corrupt};
    const int kind = data[1] % 5;
    return {(data[0] & 1) != 0, kind == 0 ? std::nullopt : std::optional(Faults[kind - 1]),
            data[2] | data[3] << 8};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TFaultChoice choice = chooseFault(data, size);
    const std::size_t skip = size < 4 ? 0 : 4;
    const Bytes tail(data + skip, data + size);
    const TImage file{choice.wholeFile ? 0 : PartyStart, tail};

    TCharacterTable table;
    try {
        TMemoryStream stream(tail, file.base);
        savegame::ReadParty(stream, table);
    } catch (const EFailure &) {
    }
    EditEveryField(table, std::uint32_t(size * 2654435761u));

    TMemoryStream memory(tail, file.base);
    FaultyStream stream(memory, choice.fault ? choice.request : 0,
                        choice.fault.value_or(TFault::Error), EIO);
    bool saved = false;
    try {
        TCharacterTable copy = table;
        savegame::SaveParty(stream, copy);
        saved = true;
    } catch (const EFailure &) {
    }
    const bool faultCounts = stream.Fired() && choice.fault != TFault::Interrupted;

    // The same save without a fault, for what the faulty one must match:
    // needed only where the fault did not decide the outcome.
    TMemoryStream clean(tail, file.base);
    bool cleanSaved = false;
    if (saved || !faultCounts) {
        try {
            savegame::SaveParty(clean, table);
            cleanSaved = true;
        } catch (const EFailure &) {
        }
    }

    const Bytes &after = memory.Bytes();

    if (memory.Base() != file.base || after.size() != tail.size())
        std::abort(); // the file grew or shrank
    const auto editable = editableBytes(file);
    if (!faultCounts && cleanSaved != editable.has_value())
        std::abort(); // saved where no save fits, or refused a sound file
    if (!faultCounts && saved != cleanSaved)
        std::abort(); // a retried or unused fault changed the outcome
    if (!saved) {
        if (after != tail)
            std::abort(); // a failed save left something behind
        return 0;
    }
    if (!editable || after != clean.Bytes())
        std::abort(); // the fault changed what a successful save wrote
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (after[i] != tail[i] && !(*editable)[i])
            std::abort(); // a byte the editor does not own changed
    return 0;
}
