#include "savegame.h"

#include "failures.h"
#include "savegamelayout.h"

#include <algorithm>

namespace savegame {

namespace {

using Buffer = std::array<std::uint8_t, MaxFieldWidth>;

// Refuses a file that ends before `end`: it is not a complete savegame.
void requireUpTo(const TStream &stream, std::int64_t size, std::int64_t end,
                 const std::string &consequence = {})
{
    if (end > size)
        throw ESaveGameError("The file " + stream.FileName() +
                             " is not a complete savegame: its character data runs to byte " +
                             std::to_string(end) + ", but the file has only " +
                             std::to_string(size) + " bytes" + consequence);
}

// A layout counter as a save reads it: a read that comes back short is an
// I/O failure here, since the file was checked to hold it.
void readCounter(TStream &stream, const TField &field)
{
    Buffer bytes;
    if (stream.Read(bytes.data(), field.width()) != field.width())
        throw EWriteError("Cannot read from file " + stream.FileName() + ": " +
                          SystemErrorText(stream.LastError()));
    field.load(bytes.data());
}

void seekTo(TStream &stream, std::int64_t position)
{
    if (stream.Position() != position)
        stream.Seek(position, TSeekOrigin::Beginning);
}

// Reads a field into the record, refusing a file that ends before it, and
// turns each block's ranks into editor form once they are read.
class ReadVisitor {
public:
    ReadVisitor(TStream &stream, TCharacterTable &table)
        : stream_(stream), table_(table), size_(stream.Size())
    {
        requireUpTo(stream_, size_, PartyOffset);
        stream_.Seek(PartyOffset, TSeekOrigin::Beginning);
    }
    void editable(const TField &field) { readInto(field); }
    void counter(const TField &field) { readInto(field); }
    void skip(std::int32_t length)
    {
        requireUpTo(stream_, size_, stream_.Position() + length);
        stream_.Seek(length, TSeekOrigin::Current);
    }
    void beforeRanks(std::size_t) {}
    void afterRanks(std::size_t k) { RanksFromFile(table_, k); }

private:
    void readInto(const TField &field)
    {
        Buffer bytes;
        const std::int64_t start = stream_.Position();
        // A read that comes back short ends where the file (or what can be
        // read of it) ends; that is short of the field either way.
        const std::int64_t got = stream_.Read(bytes.data(), field.width());
        if (got != field.width())
            requireUpTo(stream_, start + got, start + field.width());
        field.load(bytes.data());
    }

    TStream &stream_;
    TCharacterTable &table_;
    std::int64_t size_;
};

// Follows a save's path through the file without writing: reads the layout
// counters where the save will read them and checks that every field the
// save will write lies inside the file.
class PlanVisitor {
public:
    explicit PlanVisitor(TStream &stream) : stream_(stream), size_(stream.Size()) {}
    void editable(const TField &field)
    {
        requireUpTo(stream_, size_, position_ + field.width(), NothingWritten);
        position_ += field.width();
    }
    void counter(const TField &field)
    {
        requireUpTo(stream_, size_, position_ + field.width(), NothingWritten);
        seekTo(stream_, position_);
        readCounter(stream_, field);
        position_ += field.width();
    }
    void skip(std::int32_t length) { position_ += length; }
    void beforeRanks(std::size_t) {}
    void afterRanks(std::size_t) {}

private:
    static constexpr const char *NothingWritten = "; nothing was written";

    TStream &stream_;
    std::int64_t size_;
    std::int64_t position_ = PartyOffset;
};

// Writes the editable fields, every write checked for all its bytes.
class WriteVisitor {
public:
    WriteVisitor(TStream &stream, TCharacterTable &table) : stream_(stream), table_(table)
    {
        stream_.Seek(PartyOffset, TSeekOrigin::Beginning);
    }
    void editable(const TField &field)
    {
        Buffer bytes;
        field.store(bytes.data());
        if (stream_.Write(bytes.data(), field.width()) != field.width())
            throw EWriteError("Cannot write to file " + stream_.FileName() + ": " +
                              SystemErrorText(stream_.LastError()));
    }
    void counter(const TField &field) { readCounter(stream_, field); }
    void skip(std::int32_t length) { stream_.Seek(length, TSeekOrigin::Current); }
    void beforeRanks(std::size_t k) { RanksToFile(table_, k); }
    void afterRanks(std::size_t k) { RanksFromFile(table_, k); }

private:
    TStream &stream_;
    TCharacterTable &table_;
};

// Reads every written field back and compares it with what was meant.
class VerifyVisitor {
public:
    VerifyVisitor(TStream &stream, TCharacterTable &expected)
        : stream_(stream), expected_(expected)
    {
        stream_.Seek(PartyOffset, TSeekOrigin::Beginning);
    }
    void editable(const TField &field)
    {
        Buffer wanted;
        Buffer found;
        field.store(wanted.data());
        const std::int64_t offset = stream_.Position();
        if (stream_.Read(found.data(), field.width()) != field.width() ||
            !std::equal(wanted.begin(), wanted.begin() + field.width(), found.begin()))
            throw EWriteError("The save of " + stream_.FileName() +
                              " could not be verified: the file differs at byte " +
                              std::to_string(offset) + " from what was written");
    }
    void counter(const TField &field) { readCounter(stream_, field); }
    void skip(std::int32_t length) { stream_.Seek(length, TSeekOrigin::Current); }
    void beforeRanks(std::size_t k) { RanksToFile(expected_, k); }
    void afterRanks(std::size_t k) { RanksFromFile(expected_, k); }

private:
    TStream &stream_;
    TCharacterTable &expected_;
};

} // namespace

void ReadParty(TStream &stream, TCharacterTable &table)
{
    TCharacterTable scratch = table;
    ReadVisitor visitor(stream, scratch);
    WalkParty(scratch, visitor);
    table = scratch;
}

void CheckPartyWrite(TStream &stream, const TCharacterTable &table)
{
    TCharacterTable scratch = table;
    PlanVisitor visitor(stream);
    WalkParty(scratch, visitor);
}

void WriteParty(TStream &stream, TCharacterTable &table)
{
    CheckPartyWrite(stream, table);
    TCharacterTable scratch = table;
    WriteVisitor visitor(stream, scratch);
    WalkParty(scratch, visitor);
    stream.Flush();
    table = scratch;
}

void VerifyParty(TStream &stream, const TCharacterTable &table)
{
    TCharacterTable expected = table;
    VerifyVisitor visitor(stream, expected);
    WalkParty(expected, visitor);
}

void SaveParty(TStream &stream, TCharacterTable &table)
{
    WriteParty(stream, table);
    VerifyParty(stream, table);
}

} // namespace savegame
