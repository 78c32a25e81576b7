// SPDX-License-Identifier: GPL-3.0-or-later
#include "savegame.h"

#include "failures.h"
#include "savegamelayout.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace savegame {

namespace {

using Buffer = std::array<std::uint8_t, MaxFieldWidth>;

// One figure for a short file, whichever walk meets it: where the first
// field that does not fit ends.
[[noreturn]] void throwIncomplete(TStream &stream, std::size_t k, std::int64_t fieldEnd,
                                  std::int64_t size)
{
    throw ESaveGameError("The file " + stream.FileName() + " is not a complete savegame",
                         "the file has " + std::to_string(size) + " bytes, but a field of " +
                             CharacterName(k) + " ends at byte " + std::to_string(fieldEnd));
}

[[noreturn]] void throwReadError(const TStream &stream)
{
    throw EReadError("Cannot read from file " + stream.FileName(),
                     SystemErrorText(stream.LastError()));
}

// Reads a whole field at the stream's position. A read the system refuses
// is a read error; one the file's end cuts short means the file is short.
void readExactly(TStream &stream, std::size_t k, std::uint8_t *bytes, std::int32_t width)
{
    const std::int64_t start = stream.Position();
    if (stream.Read(bytes, width) == width)
        return;
    if (stream.LastError() != 0)
        throwReadError(stream);
    throwIncomplete(stream, k, start + width, stream.Size());
}

// Reads every field into the record and turns each block's ranks into
// editor form once they are read.
class ReadVisitor {
public:
    ReadVisitor(TStream &stream, TCharacterTable &table) : stream_(stream), table_(table)
    {
        stream_.MoveTo(PartyOffset);
    }
    void block(std::size_t k) { k_ = k; }
    void editable(const TField &field) { readInto(field); }
    void counter(const TField &field) { readInto(field); }
    void skip(std::int32_t length) { stream_.Seek(length, TSeekOrigin::Current); }
    void beforeRanks(std::size_t) {}
    void afterRanks(std::size_t k) { RanksFromFile(table_, k); }

private:
    void readInto(const TField &field)
    {
        Buffer bytes;
        readExactly(stream_, k_, bytes.data(), field.width());
        field.load(bytes.data());
    }

    TStream &stream_;
    TCharacterTable &table_;
    std::size_t k_ = 0;
};

// A field on the save's path: a layout counter, which the save only reads,
// or an editable field with the bytes the file holds and the bytes the save
// wants there.
struct TPlannedField {
    bool isCounter;
    std::size_t block;
    std::int64_t offset;
    std::int32_t width;
    Buffer original{};
    Buffer wanted{};

    bool Changes() const
    {
        return !isCounter && !std::equal(original.begin(), original.begin() + width, wanted.begin());
    }
};

struct TSavePlan {
    std::int64_t fileSize = 0;
    std::vector<TPlannedField> fields; // in file order
    TCharacterTable table;             // the records once saved: counters as the file holds them
};

// Follows the save's path through the file without writing: reads the
// counters where the save will read them, and the current bytes of every
// field it will write, each checked to lie inside the file.
class PlanVisitor {
public:
    PlanVisitor(TStream &stream, TSavePlan &plan) : stream_(stream), plan_(plan)
    {
        plan_.fileSize = stream_.Size();
        stream_.MoveTo(PartyOffset);
    }
    void block(std::size_t k) { k_ = k; }
    void editable(const TField &field) { field.store(take(field, false).wanted.data()); }
    void counter(const TField &field) { field.load(take(field, true).original.data()); }
    void skip(std::int32_t length) { stream_.Seek(length, TSeekOrigin::Current); }
    void beforeRanks(std::size_t k) { RanksToFile(plan_.table, k); }
    void afterRanks(std::size_t k) { RanksFromFile(plan_.table, k); }

private:
    TPlannedField &take(const TField &field, bool isCounter)
    {
        TPlannedField planned{isCounter, k_, stream_.Position(), field.width()};
        if (planned.offset + planned.width > plan_.fileSize)
            throwIncomplete(stream_, k_, planned.offset + planned.width, plan_.fileSize);
        readExactly(stream_, k_, planned.original.data(), planned.width);
        plan_.fields.push_back(planned);
        return plan_.fields.back();
    }

    TStream &stream_;
    TSavePlan &plan_;
    std::size_t k_ = 0;
};

TSavePlan PlanSave(TStream &stream, const TCharacterTable &table)
{
    TSavePlan plan;
    plan.table = table;
    PlanVisitor visitor(stream, plan);
    WalkParty(plan.table, visitor);
    return plan;
}

// Fields that change and lie next to each other in the file, written with
// one request: their bytes as the file held them and as the save wants them.
struct TRun {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> original;
    std::vector<std::uint8_t> wanted;
    std::int64_t moved = 0; // bytes the system took; only these can have changed

    std::int64_t End() const { return offset + std::int64_t(wanted.size()); }
    void Append(const TPlannedField &field)
    {
        if (wanted.empty())
            offset = field.offset;
        original.insert(original.end(), field.original.begin(), field.original.begin() + field.width);
        wanted.insert(wanted.end(), field.wanted.begin(), field.wanted.begin() + field.width);
    }
};

// Carries out a plan: writes the fields that change, flushes, reads them
// back; and on failure puts back what it wrote.
class TSaveRun {
public:
    TSaveRun(TStream &stream, const TSavePlan &plan) : stream_(stream), plan_(plan)
    {
        written_.reserve(plan.fields.size());
    }

    void Run()
    {
        TRun pending;
        for (const TPlannedField &field : plan_.fields) {
            const bool joins = !field.isCounter && field.Changes() &&
                               (pending.wanted.empty() || pending.End() == field.offset);
            if (joins) {
                pending.Append(field);
                continue;
            }
            writeRun(pending);
            if (field.isCounter)
                checkCounter(field);
            else if (field.Changes())
                pending.Append(field);
        }
        writeRun(pending);
        if (written_.empty())
            return;
        stream_.Flush();
        verify();
    }

    // Adds the outcome to the failure's cause. Does nothing when no write
    // was asked for: then the file is as it was.
    void RollBack(EFailure &failure)
    {
        if (written_.empty())
            return;
        std::string trouble;
        try {
            restoreWrittenBytes();
        } catch (const EFailure &restoreFailure) {
            trouble = restoreFailure.what() + (": " + restoreFailure.Cause());
        }
        if (trouble.empty())
            failure.AppendToCause("the file was restored to what it held before the save");
        else
            failure.AppendToCause("restoring the file failed too (" + trouble + "), so " +
                                  partialRange() + " may hold a partial save");
    }

private:
    [[noreturn]] void throwChanged(const std::string &what) const
    {
        throw ESaveGameError("The file " + stream_.FileName() + " changed during the save", what);
    }

    void checkCounter(const TPlannedField &field)
    {
        Buffer now;
        stream_.MoveTo(field.offset);
        readExactly(stream_, field.block, now.data(), field.width);
        if (!std::equal(now.begin(), now.begin() + field.width, field.original.begin()))
            throwChanged("the layout count of " + CharacterName(field.block) + " at byte " +
                         std::to_string(field.offset) + " is not what it was when the save began");
    }

    // Writes a run and empties it. The file's length is checked first: a
    // file cut short meanwhile must not grow a hole where its end was.
    void writeRun(TRun &run)
    {
        if (run.wanted.empty())
            return;
        const std::int64_t size = stream_.Size();
        if (size != plan_.fileSize)
            throwChanged("it had " + std::to_string(plan_.fileSize) +
                         " bytes when the save began and has " + std::to_string(size) + " now");
        stream_.MoveTo(run.offset);
        written_.push_back(std::move(run));
        run = TRun();
        TRun &written = written_.back();
        const auto length = std::int64_t(written.wanted.size());
        written.moved = stream_.Write(written.wanted.data(), length);
        if (written.moved != length)
            throw EWriteError("Cannot write to file " + stream_.FileName(),
                              shortWriteCause(written.moved, length));
    }

    std::string shortWriteCause(std::int64_t moved, std::int64_t length) const
    {
        const std::string part = std::to_string(moved) + " of " + std::to_string(length) + " bytes";
        if (stream_.LastError() == 0)
            return "the system wrote only " + part + " and gave no reason";
        if (moved == 0)
            return SystemErrorText(stream_.LastError());
        return SystemErrorText(stream_.LastError()) + " after " + part;
    }

    // After the flush, the cached copy is dropped so that the read-back
    // comes from the device, where the file system has one.
    void verify()
    {
        const std::int64_t first = written_.front().offset;
        stream_.DropCache(first, written_.back().End() - first);
        std::vector<std::uint8_t> found;
        for (const TRun &run : written_) {
            found.assign(run.wanted.size(), 0);
            stream_.MoveTo(run.offset);
            const auto length = std::int64_t(found.size());
            if (stream_.Read(found.data(), length) != length && stream_.LastError() != 0)
                throwReadError(stream_);
            const auto differs = std::mismatch(found.begin(), found.end(), run.wanted.begin());
            if (differs.first != found.end())
                throw EWriteError("The save of " + stream_.FileName() + " could not be verified",
                                  "byte " + std::to_string(run.offset + (differs.first - found.begin())) +
                                      " reads back other than written");
        }
    }

    // Writes back the bytes each write may have changed, up to where the
    // file now ends (a file cut short meanwhile is not lengthened), and
    // flushes them. Throws the first failure it meets.
    void restoreWrittenBytes()
    {
        const std::int64_t size = stream_.Size();
        for (auto it = written_.rbegin(); it != written_.rend(); ++it) {
            const std::int64_t length = std::min(it->moved, size - it->offset);
            if (length <= 0)
                continue;
            stream_.MoveTo(it->offset);
            const std::int64_t moved = stream_.Write(it->original.data(), length);
            if (moved != length)
                throw EWriteError("Cannot write to file " + stream_.FileName(),
                                  shortWriteCause(moved, length));
        }
        stream_.Flush();
    }

    std::string partialRange() const
    {
        std::int64_t first = written_.front().offset;
        std::int64_t last = first;
        for (const TRun &run : written_) {
            first = std::min(first, run.offset);
            last = std::max(last, run.End() - 1);
        }
        return "bytes " + std::to_string(first) + " to " + std::to_string(last);
    }

    TStream &stream_;
    const TSavePlan &plan_;
    std::vector<TRun> written_;
};

} // namespace

void ReadParty(TStream &stream, TCharacterTable &table)
{
    TCharacterTable scratch = table;
    ReadVisitor visitor(stream, scratch);
    WalkParty(scratch, visitor);
    table = scratch;
}

void SaveParty(TStream &stream, TCharacterTable &table)
{
    TSavePlan plan = PlanSave(stream, table);
    TSaveRun run(stream, plan);
    try {
        run.Run();
    } catch (EFailure &failure) {
        run.RollBack(failure);
        throw;
    }
    table = plan.table;
}

} // namespace savegame
