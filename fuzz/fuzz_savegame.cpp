// Feeds arbitrary bytes to the walks as a savegame: read it, edit every
// record, save it. Whatever the bytes, the save must either change nothing
// at all or change only the editable fields, and never grow the file.

#include "failures.h"
#include "filestream.h"
#include "handlayout.h"
#include "savegame.h"
#include "savegamelayout.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::int64_t PartyStart = 120088;

std::uint32_t le32(const Bytes &b, std::int64_t at) { return savegame::DecodeLE32(b.data() + at); }

// The bytes a save may change, worked out from the hand-counted layout
// rather than by the walk code: nullopt when no save may happen at all.
std::optional<std::vector<bool>> editableBytes(const Bytes &file)
{
    const auto size = std::int64_t(file.size());
    std::vector<bool> editable(file.size(), false);
    std::int64_t block = PartyStart;
    for (int k = 0; k < 4; ++k) {
        if (block + 95 > size)
            return std::nullopt;
        const auto a = std::int64_t(std::int32_t(le32(file, block + 85)));
        if (a < 0 || 28 * a > INT32_MAX)
            return std::nullopt;
        const std::int64_t x = TAnchors(a, 0, 0).x;
        if (block + x + 50 > size)
            return std::nullopt;
        const auto b = std::int64_t(std::int32_t(le32(file, block + x + 46)));
        if (b < 0 || 30 * b > INT32_MAX)
            return std::nullopt;
        const std::int64_t y = TAnchors(a, b, 0).y;
        if (block + y + 64 > size)
            return std::nullopt;
        std::int64_t m = 0;
        for (int w = 0; w < 16; ++w)
            m += le32(file, block + y + 4 * w) == 1;
        const TAnchors at(a, b, m);
        for (auto [begin, end] : editableRanges(block, at)) {
            if (end > size)
                return std::nullopt;
            std::fill(editable.begin() + begin, editable.begin() + end, true);
        }
        block += at.length;
    }
    return editable;
}

void editEverything(TCharacterTable &table, std::uint32_t seed)
{
    std::uint32_t state = seed | 1;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (TCharacter &c : table.entries) {
        for (auto &v : c.Stats) v = next();
        for (auto &v : c.Resistances) v = next();
        for (auto &v : c.SkillLevels) v = next();
        for (auto &v : c.SkillRanks) v = next() % 6;
        for (auto &f : c.PotionFlags) f = std::uint8_t(next());
        c.Level = next();
        c.ClassIndex = next() % 20;
    }
}

Bytes readAll(const std::string &path, std::size_t expected)
{
    Bytes bytes(expected + 1);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char *>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // tmpfs keeps the save's fsync cheap, so the fuzzer spends its time in the walks.
    static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/mm9fuzz-" + std::to_string(getpid()) + ".hdr";
    // Most inputs describe the party area; an odd first byte makes the input
    // the whole file, for short and foreign files.
    Bytes file;
    if (size > 0 && (data[0] & 1) == 0)
        file.assign(PartyStart, 0);
    file.insert(file.end(), data, data + size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    }

    TCharacterTable table;
    try {
        TFileStream stream(path, TFileMode::OpenRead);
        savegame::ReadParty(stream, table);
    } catch (const std::exception &) {
    }
    editEverything(table, std::uint32_t(size * 2654435761u));

    bool saved = false;
    try {
        TFileStream stream(path, TFileMode::OpenReadWrite);
        savegame::SaveParty(stream, table);
        saved = true;
    } catch (const std::exception &) {
    }

    const Bytes after = readAll(path, file.size());
    if (after.size() != file.size())
        std::abort(); // the file grew or shrank
    const auto editable = editableBytes(file);
    if (saved != editable.has_value())
        std::abort(); // saved where no save fits, or refused a sound file
    // Nothing before the party is editable; compare it in one go, since the
    // instrumented byte loop would otherwise dominate every run.
    const std::size_t prefix = std::min<std::size_t>(file.size(), PartyStart);
    if (std::memcmp(after.data(), file.data(), prefix) != 0)
        std::abort();
    for (std::size_t i = prefix; i < file.size(); ++i)
        if (after[i] != file[i] && !(editable && (*editable)[i]))
            std::abort(); // a byte the editor does not own changed
    return 0;
}
