#include "savegame.h"

#include "failures.h"
#include "savegamelayout.h"

#include <algorithm>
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
    plan.fields.reserve(CharacterCount * 80);
    PlanVisitor visitor(stream, plan);
    WalkParty(plan.table, visitor);
    return plan;
}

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
        for (const TPlannedField &field : plan_.fields) {
            if (field.isCounter)
                checkCounter(field);
            else if (field.Changes())
                write(field);
        }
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
    struct TWritten {
        const TPlannedField *field;
        std::int64_t moved; // bytes the system took; only these can have changed
    };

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

    void write(const TPlannedField &field)
    {
        const std::int64_t size = stream_.Size();
        if (size != plan_.fileSize)
            throwChanged("it had " + std::to_string(plan_.fileSize) + " bytes when the save began and has " +
                         std::to_string(size) + " now");
        stream_.MoveTo(field.offset);
        written_.push_back({&field, 0});
        written_.back().moved = stream_.Write(field.wanted.data(), field.width);
        if (written_.back().moved != field.width)
            throw EWriteError("Cannot write to file " + stream_.FileName(),
                              shortWriteCause(written_.back().moved, field.width));
    }

    std::string shortWriteCause(std::int64_t moved, std::int32_t width) const
    {
        const std::string part = std::to_string(moved) + " of " + std::to_string(width) + " bytes";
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
        const std::int64_t first = written_.front().field->offset;
        const TPlannedField &last = *written_.back().field;
        stream_.DropCache(first, last.offset + last.width - first);
        for (const TWritten &written : written_) {
            const TPlannedField &field = *written.field;
            Buffer found{};
            stream_.MoveTo(field.offset);
            if (stream_.Read(found.data(), field.width) != field.width && stream_.LastError() != 0)
                throwReadError(stream_);
            for (std::int32_t i = 0; i < field.width; ++i)
                if (found[std::size_t(i)] != field.wanted[std::size_t(i)])
                    throw EWriteError("The save of " + stream_.FileName() + " could not be verified",
                                      "byte " + std::to_string(field.offset + i) +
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
            const TPlannedField &field = *it->field;
            const std::int64_t length = std::min(it->moved, size - field.offset);
            if (length <= 0)
                continue;
            stream_.MoveTo(field.offset);
            const std::int64_t moved = stream_.Write(field.original.data(), length);
            if (moved != length)
                throw EWriteError("Cannot write to file " + stream_.FileName(),
                                  shortWriteCause(moved, std::int32_t(length)));
        }
        stream_.Flush();
    }

    std::string partialRange() const
    {
        std::int64_t first = written_.front().field->offset;
        std::int64_t last = first;
        for (const TWritten &written : written_) {
            first = std::min(first, written.field->offset);
            last = std::max(last, written.field->offset + written.field->width - 1);
        }
        return "bytes " + std::to_string(first) + " to " + std::to_string(last);
    }

    TStream &stream_;
    const TSavePlan &plan_;
    std::vector<TWritten> written_;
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
