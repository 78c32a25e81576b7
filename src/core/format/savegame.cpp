// SPDX-License-Identifier: GPL-3.0-or-later
#include "format/savegame.h"

#include "format/codepage.h"
#include "format/savegamelayout.h"
#include "system/failures.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace savegame {

namespace {

using Buffer = std::array<std::uint8_t, MaxFieldWidth>;

// "Character2's Level": a field as a message names it.
std::string FieldTitle(std::size_t k, const TFieldName &name) { return CharacterName(k) + "'s " + name.Text(); }

// One figure for a short file, whichever walk meets it: the first field
// that does not fit, and where it ends.
[[noreturn]] void ThrowIncomplete(TStream &stream, std::size_t k, const TFieldName &name, std::int64_t fieldEnd,
                                  std::int64_t size)
{
    throw ESaveGameError("The file " + stream.FileName() + " is not a complete savegame",
                         {TFailureKind::NotASavegame, "the file has " + std::to_string(size) + " bytes, but " +
                                                          FieldTitle(k, name) + " ends at byte " +
                                                          std::to_string(fieldEnd)});
}

[[noreturn]] void ThrowReadError(const TStream &stream)
{
    throw EReadError("Cannot read from file " + stream.FileName(), SystemRefusal(stream.LastError()));
}

// Reads a whole field at the stream's position. A read the system refuses
// is a read error; one the file's end cuts short means the file is short.
void ReadExactly(TStream &stream, std::size_t k, const TFieldName &name, std::uint8_t *bytes, std::int32_t width)
{
    const std::int64_t start = stream.Position();
    if (stream.Read(bytes, width) == width)
        return;
    if (stream.LastError() != 0)
        ThrowReadError(stream);
    ThrowIncomplete(stream, k, name, start + width, stream.Size());
}

// Reads every field into the record and turns each block's ranks into
// editor form once they are read; keeps the bytes of every field read.
class TReadVisitor {
public:
    TReadVisitor(TStream &stream, TCharacterTable &table, TPartyBytes &found)
        : stream_(stream), table_(table), found_(found)
    {
        stream_.MoveTo(PartyOffset);
    }
    void Block(std::size_t k) { k_ = k; }
    void Editable(const TField &field) { ReadInto(field); }
    void Counter(const TField &field) { ReadInto(field); }
    void Skip(std::int32_t length) { stream_.Seek(length, TSeekOrigin::Current); }
    void BeforeRanks(std::size_t) {}
    void AfterRanks(std::size_t k) { RanksFromFile(table_, k); }

private:
    void ReadInto(const TField &field)
    {
        TFieldBytes &kept = found_.emplace_back();
        kept.offset = stream_.Position();
        kept.bytes.resize(std::size_t(field.Width()));
        ReadExactly(stream_, k_, field.Name(), kept.bytes.data(), field.Width());
        field.Load(kept.bytes.data());
    }

    TStream &stream_;
    TCharacterTable &table_;
    TPartyBytes &found_;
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
    TFieldName name;
    bool holdsNumbers;
    Buffer original{};
    Buffer wanted{};

    bool Changes() const
    {
        return !isCounter && !std::equal(original.begin(), original.begin() + width, wanted.begin());
    }
    // "Character2's Level"
    std::string Title() const { return FieldTitle(block, name); }
};

struct TSavePlan {
    std::int64_t fileSize = 0;
    std::vector<TPlannedField> fields; // in file order
    TCharacterTable table;             // the records once saved: counters as the file holds them
};

// A field's value as a message shows it: a number, a flag's byte, or a name
// in the file's code page.
std::string ValueText(bool holdsNumbers, std::int32_t width, const std::uint8_t *bytes, int page)
{
    if (holdsNumbers)
        return std::to_string(DecodeLE32(bytes));
    if (width == FlagWidth)
        return std::to_string(bytes[0]);
    // Appended, not "\"" + text: GCC 12 warns falsely (-Wrestrict) about the
    // copy that operator+ makes of a literal in front of a string.
    std::string quoted = "\"";
    quoted += codepage::ShownNameToUtf8(page, {bytes, std::size_t(width)});
    quoted += '"';
    return quoted;
}

std::string HexByte(std::uint8_t byte)
{
    constexpr const char *Digits = "0123456789ABCDEF";
    return {Digits[byte >> 4], Digits[byte & 15]};
}

// A name shows only its text up to the end mark; when that reads the same,
// the bytes that differ are what changed: each with its offset, in hex.
std::string DescribeHiddenNameBytes(const TPlannedField &field, const std::uint8_t *then, const std::uint8_t *now,
                                    int page)
{
    std::string changed;
    for (std::int32_t i = 0; i < field.width; ++i)
        if (then[i] != now[i])
            changed += (changed.empty() ? "" : ", ") + std::string("byte ") + std::to_string(field.offset + i) +
                       " was " + HexByte(then[i]) + " and is " + HexByte(now[i]);
    return field.Title() + " at byte " + std::to_string(field.offset) + " shows " +
           ValueText(false, field.width, now, page) + " as when the file was opened, but bytes after its text changed (" +
           changed + ", in hex)";
}

// Where a field that holds other bytes than when the party was read differs
// first, in words a player can check: for a field of several numbers, the
// number that differs.
std::string DescribeDifference(const TPlannedField &field, const std::uint8_t *then, const std::uint8_t *now, int page)
{
    std::string title = field.Title();
    std::int64_t offset = field.offset;
    std::int32_t width = field.width;
    if (field.holdsNumbers) {
        const auto at = std::mismatch(then, then + field.width, now).first - then;
        const auto number = at / NumberWidth;
        if (field.width > NumberWidth)
            title += ", number " + std::to_string(number + 1) + ",";
        then += number * NumberWidth;
        now += number * NumberWidth;
        offset += number * NumberWidth;
        width = NumberWidth;
    } else if (codepage::DecodeName(page, {then, std::size_t(width)}) ==
               codepage::DecodeName(page, {now, std::size_t(width)})) {
        // The text itself: an escape in the message could read as the
        // characters it is written with.
        return DescribeHiddenNameBytes(field, then, now, page);
    }
    return title + " at byte " + std::to_string(offset) + " was " + ValueText(field.holdsNumbers, width, then, page) +
           " when the file was opened and is " + ValueText(field.holdsNumbers, width, now, page) + " now";
}

constexpr const char *OpenAgain = "open it again to edit what it holds now; nothing was written";

[[noreturn]] void ThrowChangedSinceOpened(const TStream &stream, const std::string &difference)
{
    throw ESaveGameError("The file " + stream.FileName() + " changed since it was opened",
                         {TFailureKind::ChangedSinceOpened, difference + "; " + OpenAgain});
}

// Follows the save's path through the file without writing: reads the
// counters where the save will read them, and the current bytes of every
// field it will write, each checked to lie inside the file and, when the
// party's own bytes are known, to be the bytes it was read from.
class TPlanVisitor {
public:
    TPlanVisitor(TStream &stream, TSavePlan &plan, const TPartyBytes *asRead, int namePage)
        : stream_(stream), plan_(plan), asRead_(asRead), namePage_(namePage)
    {
        plan_.fileSize = stream_.Size();
        stream_.MoveTo(PartyOffset);
    }
    void Block(std::size_t k) { k_ = k; }
    void Editable(const TField &field) { field.Store(Take(field, false).wanted.data()); }
    void Counter(const TField &field) { field.Load(Take(field, true).original.data()); }
    void Skip(std::int32_t length) { stream_.Seek(length, TSeekOrigin::Current); }
    void BeforeRanks(std::size_t k) { RanksToFile(plan_.table, k); }
    void AfterRanks(std::size_t k) { RanksFromFile(plan_.table, k); }

private:
    TPlannedField &Take(const TField &field, bool isCounter)
    {
        TPlannedField planned{isCounter, k_, stream_.Position(), field.Width(), field.Name(), field.HoldsNumbers()};
        const TFieldBytes *then = asRead_ ? &asRead_->at(plan_.fields.size()) : nullptr;
        if (planned.offset + planned.width > plan_.fileSize) {
            if (then)
                ThrowChangedSinceOpened(stream_, "it now ends at byte " + std::to_string(plan_.fileSize) +
                                                     (plan_.fileSize > planned.offset ? ", inside " : ", before ") +
                                                     planned.Title() + " (bytes " + std::to_string(planned.offset) +
                                                     " to " + std::to_string(planned.offset + planned.width - 1) +
                                                     ")");
            ThrowIncomplete(stream_, k_, planned.name, planned.offset + planned.width, plan_.fileSize);
        }
        ReadExactly(stream_, k_, planned.name, planned.original.data(), planned.width);
        // The walks agree on every field before this one, counters included,
        // so the two stand at the same offset.
        if (then && !std::equal(then->bytes.begin(), then->bytes.end(), planned.original.begin()))
            ThrowChangedSinceOpened(stream_,
                                    DescribeDifference(planned, then->bytes.data(), planned.original.data(), namePage_));
        plan_.fields.push_back(planned);
        return plan_.fields.back();
    }

    TStream &stream_;
    TSavePlan &plan_;
    const TPartyBytes *asRead_;
    int namePage_; // the page the caller shows names in, for a changed name
    std::size_t k_ = 0;
};

TSavePlan PlanSave(TStream &stream, const TCharacterTable &table, const TPartyBytes *asRead, int namePage)
{
    TSavePlan plan;
    plan.table = table;
    plan.fields.reserve(asRead ? asRead->size() : 0);
    TPlanVisitor visitor(stream, plan, asRead, namePage);
    WalkParty(plan.table, visitor);
    return plan;
}

// The bytes the file holds once the plan is saved, field by field.
TPartyBytes SavedBytes(const TSavePlan &plan)
{
    TPartyBytes saved;
    saved.reserve(plan.fields.size());
    for (const TPlannedField &field : plan.fields) {
        const Buffer &bytes = field.isCounter ? field.original : field.wanted;
        saved.push_back({field.offset, {bytes.begin(), bytes.begin() + field.width}});
    }
    return saved;
}

// Fields that change and lie next to each other in the file, written with
// one request: their bytes as the file held them and as the save wants them.
struct TWriteRun {
    std::int64_t offset = 0;
    std::string title; // the first field's, for messages
    std::vector<std::uint8_t> original;
    std::vector<std::uint8_t> wanted;
    std::int64_t moved = 0; // bytes the system took; only these can have changed

    std::int64_t End() const { return offset + std::int64_t(wanted.size()); }
    std::string Range() const
    {
        return "bytes " + std::to_string(offset) + " to " + std::to_string(End() - 1) + " (" + title + ")";
    }
    void Append(const TPlannedField &field)
    {
        if (wanted.empty()) {
            offset = field.offset;
            title = field.Title();
        }
        original.insert(original.end(), field.original.begin(), field.original.begin() + field.width);
        wanted.insert(wanted.end(), field.wanted.begin(), field.wanted.begin() + field.width);
    }
};

// The writes a plan needs, in file order.
std::vector<TWriteRun> WriteRuns(const TSavePlan &plan)
{
    std::vector<TWriteRun> runs;
    bool joinsLast = false;
    for (const TPlannedField &field : plan.fields) {
        if (!field.Changes()) {
            joinsLast = false;
            continue;
        }
        if (!joinsLast || runs.back().End() != field.offset)
            runs.emplace_back();
        runs.back().Append(field);
        joinsLast = true;
    }
    return runs;
}

// The requests every step of a save makes.

// Writes length bytes at offset; throws when the system takes fewer.
// `moved`, when given, learns how many it took, also when that throws.
void WriteAll(TStream &stream, std::int64_t offset, const std::uint8_t *bytes, std::int64_t length,
              std::int64_t *moved = nullptr)
{
    stream.MoveTo(offset);
    const std::int64_t took = stream.Write(bytes, length);
    if (moved)
        *moved = took;
    if (took == length)
        return;
    const std::string part = std::to_string(took) + " of " + std::to_string(length) + " bytes";
    if (stream.LastError() == 0)
        throw EWriteError("Cannot write to file " + stream.FileName(),
                          {TFailureKind::Unspecified, "the system wrote only " + part + " and gave no reason"});
    TFailureReason refusal = SystemRefusal(stream.LastError());
    if (took != 0)
        refusal.cause += " after " + part;
    throw EWriteError("Cannot write to file " + stream.FileName(), refusal);
}

// Reads length bytes at offset; a refused read throws, a short one (the
// file cut meanwhile) gives fewer bytes.
std::vector<std::uint8_t> ReadBack(TStream &stream, std::int64_t offset, std::int64_t length)
{
    std::vector<std::uint8_t> found(std::size_t(length), 0);
    stream.MoveTo(offset);
    const std::int64_t got = stream.Read(found.data(), length);
    if (got != length && stream.LastError() != 0)
        ThrowReadError(stream);
    found.resize(std::size_t(got));
    return found;
}

// How far the writes got: the rollback's starting point.
struct TWritten {
    std::size_t asked = 0;     // the first `asked` runs may have changed the file
    std::size_t confirmed = 0; // the first `confirmed` runs were written while the file was ours
};

// The save's writes under the hold. Whatever can be checked is checked
// before the first write, so that the writes follow one another with
// nothing in between: a save cut off by a crash or a kill has the least
// chance to leave some fields old and some new. The only request between
// two writes asks whether the file is still ours: nothing is written once it
// may not be. After the writes the file is checked again and flushed.
class THeldWrites {
public:
    THeldWrites(TStream &stream, const TSavePlan &plan, std::vector<TWriteRun> &runs, TWritten &written)
        : stream_(stream), plan_(plan), runs_(runs), written_(written)
    {
    }

    void Run()
    {
        CheckLength();
        for (TWriteRun &run : runs_) {
            CheckStillOurs();
            ++written_.asked;
            WriteAll(stream_, run.offset, run.wanted.data(), std::int64_t(run.wanted.size()), &run.moved);
        }
        CheckStillOurs();
        CheckCounters();
        CheckLength();
        stream_.Flush();
        CheckStillOurs();
    }

private:
    [[noreturn]] void ThrowChanged(const std::string &what) const
    {
        throw ESaveGameError("The file " + stream_.FileName() + " changed during the save",
                             {TFailureKind::OtherProgramGotIn, what});
    }

    // With a lease, the kernel tells us when another program asks to open
    // the file, and lets it in once the lease-break time has passed: from
    // then on nothing we write is safe from it. Until then the file is still
    // ours alone, whoever asked (even an opener that was refused and went
    // away, which starts the break all the same): the save goes on, and the
    // one that asked waits for it. A hold still ours vouches for every
    // write before it.
    void CheckStillOurs()
    {
        const THoldState state = stream_.HoldNow();
        if (state.hold == THold::Held || state.hold == THold::Wanted) {
            written_.confirmed = written_.asked;
            return;
        }
        if (state.hold == THold::Lost)
            throw EWriteError("Cannot write to file " + stream_.FileName(), Because(TFailureKind::OtherProgramGotIn));
        // The system would not say: its refusal is the reason, and its kind
        // the advice's.
        TFailureReason unknown = SystemRefusal(state.error);
        unknown.cause = std::string(HoldUnknownCause) + ": " + unknown.cause;
        throw EWriteError("Cannot write to file " + stream_.FileName(), unknown);
    }

    // A file cut short meanwhile must not grow a hole where its end was.
    void CheckLength()
    {
        const std::int64_t size = stream_.Size();
        if (size != plan_.fileSize)
            ThrowChanged("it had " + std::to_string(plan_.fileSize) + " bytes when the save began and has " +
                         std::to_string(size) + " now");
    }

    void CheckCounters()
    {
        Buffer now;
        for (const TPlannedField &field : plan_.fields) {
            if (!field.isCounter)
                continue;
            stream_.MoveTo(field.offset);
            ReadExactly(stream_, field.block, field.name, now.data(), field.width);
            if (!std::equal(now.begin(), now.begin() + field.width, field.original.begin()))
                ThrowChanged("the layout count of " + CharacterName(field.block) + " at byte " +
                             std::to_string(field.offset) + " is not what it was when the save began");
        }
    }

    TStream &stream_;
    const TSavePlan &plan_;
    std::vector<TWriteRun> &runs_;
    TWritten &written_;
};

// The writes read back once flushed. The cached copy is dropped first so
// that the read-back comes from the device, where the file system has one.
void ReadBackWrites(TStream &stream, const std::vector<TWriteRun> &runs)
{
    const std::int64_t first = runs.front().offset;
    stream.DropCache(first, runs.back().End() - first);
    for (const TWriteRun &run : runs) {
        const std::vector<std::uint8_t> found = ReadBack(stream, run.offset, std::int64_t(run.wanted.size()));
        const auto differs = std::mismatch(found.begin(), found.end(), run.wanted.begin());
        if (differs.first != found.end() || found.size() != run.wanted.size())
            throw EWriteError("The save of " + stream.FileName() + " could not be verified",
                              "byte " + std::to_string(run.offset + (differs.first - found.begin())) +
                                  " reads back other than written");
    }
}

// What putting the file back did, run by run, in file order.
struct TRestore {
    std::vector<std::string> leftAlone;   // another program's bytes now
    std::vector<std::string> mixed;       // written when the file may no longer have been ours
    std::vector<std::string> notAsBefore; // put back, but read back otherwise

    std::string Outcome() const
    {
        if (mixed.empty() && notAsBefore.empty()) {
            std::string outcome = "the file was restored to what it held before the save";
            if (!leftAlone.empty())
                outcome += ", except " + Join(leftAlone) + (leftAlone.size() == 1 ? ", which" : ", which all") +
                           " another program changed during the save and which were left as it wrote them";
            return outcome;
        }
        std::string outcome = "the file could not be restored to what it held before the save";
        if (!mixed.empty())
            outcome += ": " + Join(mixed) +
                       " were written when another program may already have had the file, so they may hold a "
                       "mix of this save's and the other program's writes, and what the other program wrote "
                       "there may be lost";
        if (!notAsBefore.empty())
            outcome += (mixed.empty() ? ": " : "; ") + Join(notAsBefore) + " read back other than before the save";
        if (!leftAlone.empty())
            outcome += "; " + Join(leftAlone) + (leftAlone.size() == 1 ? ", which" : ", which all") +
                       " another program changed during the save, were left as it wrote them";
        return outcome;
    }

    static std::string Join(const std::vector<std::string> &ranges)
    {
        std::string joined;
        for (std::size_t i = 0; i < ranges.size(); ++i)
            joined += (i == 0 ? "" : i + 1 == ranges.size() ? " and "
                                                            : ", ") +
                      ranges[i];
        return joined;
    }
};

// Putting the file back after a failure that came after the first write.
class TRollBack {
public:
    TRollBack(TStream &stream, const std::vector<TWriteRun> &runs, TWritten written)
        : stream_(stream), runs_(runs), written_(written)
    {
    }

    // Adds the outcome to the failure's cause.
    void Run(EFailure &failure)
    {
        if (written_.asked == 0) {
            failure.AppendToCause("nothing was written");
            return;
        }
        // Whatever failed, a hold that is still ours vouches for every write.
        const THold hold = stream_.HoldNow().hold;
        if (hold == THold::Held || hold == THold::Wanted)
            written_.confirmed = written_.asked;
        TRestore restore;
        std::string trouble;
        try {
            restore = RestoreWrittenBytes();
        } catch (const EFailure &restoreFailure) {
            trouble = restoreFailure.what() + (": " + restoreFailure.Cause());
        }
        if (!trouble.empty()) {
            failure.AppendToCause("restoring the file failed too (" + trouble + "), so " + PartialRange() +
                                  " may hold a partial save");
            return;
        }
        failure.AppendToCause(restore.Outcome());
    }

private:
    // Writes back the bytes each write may have changed, where that is
    // safe: only runs that a hold check after them vouches for, and only
    // where the file still holds what the save left there (each byte either
    // what the save wrote or, where the write did not reach, what was there
    // before). A run that holds anything else was written over by another
    // program since: it is that program's, and is left alone. A run written
    // when the file may no longer have been ours is left as it is: what it
    // holds cannot be told apart. Runs past where the file now ends are not
    // written (a file cut short meanwhile is not lengthened). Then flushes
    // and reads the restored runs back; throws the first failure.
    TRestore RestoreWrittenBytes()
    {
        TRestore restore;
        std::vector<const TWriteRun *> restored;
        const std::int64_t size = stream_.Size();
        for (std::size_t i = 0; i < written_.asked; ++i) {
            const TWriteRun &run = runs_[i];
            const std::int64_t length = std::min(run.moved, size - run.offset);
            if (run.moved <= 0)
                continue;
            if (i >= written_.confirmed) {
                restore.mixed.push_back(run.Range());
                continue;
            }
            if (length <= 0)
                continue;
            const std::vector<std::uint8_t> found = ReadBack(stream_, run.offset, length);
            if (std::int64_t(found.size()) != length || !StillOurs(run, found)) {
                restore.leftAlone.push_back(run.Range());
                continue;
            }
            WriteAll(stream_, run.offset, run.original.data(), length);
            restored.push_back(&run);
        }
        if (restored.empty())
            return restore;
        stream_.Flush();
        stream_.DropCache(restored.front()->offset, restored.back()->End() - restored.front()->offset);
        for (const TWriteRun *run : restored) {
            const std::int64_t length = std::min(run->moved, size - run->offset);
            const std::vector<std::uint8_t> found = ReadBack(stream_, run->offset, length);
            if (!std::equal(found.begin(), found.end(), run->original.begin(), run->original.begin() + length))
                restore.notAsBefore.push_back(run->Range());
        }
        return restore;
    }

    static bool StillOurs(const TWriteRun &run, const std::vector<std::uint8_t> &found)
    {
        for (std::size_t i = 0; i < found.size(); ++i)
            if (found[i] != run.wanted[i] && found[i] != run.original[i])
                return false;
        return true;
    }

    std::string PartialRange() const
    {
        return "bytes " + std::to_string(runs_.front().offset) + " to " +
               std::to_string(runs_[written_.asked - 1].End() - 1);
    }

    TStream &stream_;
    const std::vector<TWriteRun> &runs_;
    TWritten written_;
};

// A save in its four steps: the plan, the writes under the hold, the read
// back, and on any failure after the plan, the rollback.
void Save(TStream &stream, TCharacterTable &table, TPartyBytes *asRead, int namePage)
{
    TSavePlan plan = PlanSave(stream, table, asRead, namePage);
    std::vector<TWriteRun> runs = WriteRuns(plan);
    if (!runs.empty()) {
        TWritten written;
        try {
            THeldWrites(stream, plan, runs, written).Run();
            ReadBackWrites(stream, runs);
        } catch (EFailure &failure) {
            TRollBack(stream, runs, written).Run(failure);
            throw;
        }
    }
    table = plan.table;
    if (asRead)
        *asRead = SavedBytes(plan);
}

} // namespace

TPartyBytes ReadParty(TStream &stream, TCharacterTable &table)
{
    TCharacterTable scratch = table;
    TPartyBytes found;
    TReadVisitor visitor(stream, scratch, found);
    WalkParty(scratch, visitor);
    table = scratch;
    return found;
}

namespace {

// One read of the party as the file stands: what was read, or the failure
// the read met, with the file's length beside it.
struct TReadState {
    std::int64_t size = -1;
    TCharacterTable table;
    TPartyBytes bytes;
    std::exception_ptr failure;
    std::string failureText;

    bool SameAs(const TReadState &other) const
    {
        return size == other.size && bytes == other.bytes && failureText == other.failureText;
    }
};

TReadState ReadState(TStream &stream, const TCharacterTable &start)
{
    TReadState state;
    state.table = start;
    try {
        state.size = stream.Size();
        state.bytes = ReadParty(stream, state.table);
    } catch (const std::exception &failure) {
        state.failure = std::current_exception();
        state.failureText = failure.what();
    }
    return state;
}

} // namespace

std::string FileChangedWhileRead(const std::string &fileName)
{
    return fileName + " changed while it was read: another program is writing it. Run the command again when it "
                      "has finished.";
}

TPartyBytes ReadPartySteadily(TStream &stream, TCharacterTable &table)
{
    TReadState before = ReadState(stream, table);
    for (int tries = 0; tries < SteadyReadTries; ++tries) {
        TReadState after = ReadState(stream, table);
        if (after.SameAs(before)) {
            if (after.failure)
                std::rethrow_exception(after.failure);
            table = std::move(after.table);
            return std::move(after.bytes);
        }
        before = std::move(after);
    }
    throw EChangedWhileRead(FileChangedWhileRead(stream.FileName()));
}

void SaveParty(TStream &stream, TCharacterTable &table, TPartyBytes &asRead, int namePage)
{
    Save(stream, table, &asRead, namePage);
}

// Without the bytes read, no message compares a name: any page will do.
void SaveParty(TStream &stream, TCharacterTable &table) { Save(stream, table, nullptr, codepage::DefaultPage); }

void CloseSavedFile(TStream &stream)
{
    try {
        stream.Close();
    } catch (const EFailure &failure) {
        throw ESavedButNotClosed("The party was saved into " + stream.FileName() +
                                     ": it was written, flushed and read back before closing the file failed",
                                 failure.Reason());
    }
}

} // namespace savegame
