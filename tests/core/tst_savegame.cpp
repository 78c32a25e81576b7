// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparisons.h"
#include "format/codepage.h"
#include "format/savegame.h"
#include "memorystream.h"
#include "partyedits.h"
#include "processend.h"
#include "savefixture.h"
#include "streamdoubles.h"
#include "system/failures.h"
#include "systemfile.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <utility>

#ifdef Q_OS_WIN
#include "otherprocess.h"
#else
#include <csignal>
#include <sys/resource.h>
#endif

using comparisons::FirstDifference;
using savegame::PartyOffset;

Q_DECLARE_METATYPE(TFault)
Q_DECLARE_METATYPE(THold)

namespace {

constexpr std::array<std::uint32_t, MarkerCount> NoMarkers{};

std::string incompleteText() { return "is not a complete savegame"; }

// A save that another program writes while it is read: before the chosen
// requests (length requests, which start each read of the party, and
// single reads, counted from 1 across the whole run) one byte of a party
// field changes, or the file grows while the party stays.
class TWrittenMeanwhile : public ForwardingStream {
public:
    TWrittenMeanwhile(TMemoryStream &file, std::int64_t fieldOffset, QList<int> beforeLengths, QList<int> beforeReads,
                      bool grows)
        : ForwardingStream(file), file_(file), fieldOffset_(fieldOffset), beforeLengths_(std::move(beforeLengths)),
          beforeReads_(std::move(beforeReads)), grows_(grows)
    {
    }
    std::int64_t SizeNow() override
    {
        if (beforeLengths_.contains(++lengths_))
            Write();
        return ForwardingStream::SizeNow();
    }
    std::int64_t ReadAt(void *buffer, std::int64_t count, std::int64_t offset) override
    {
        if (beforeReads_.contains(++reads_))
            Write();
        return ForwardingStream::ReadAt(buffer, count, offset);
    }

private:
    void Write()
    {
        std::vector<std::uint8_t> &bytes = file_.Bytes();
        if (grows_)
            bytes.push_back(0);
        else
            bytes[std::size_t(fieldOffset_ - file_.Base())] ^= std::uint8_t(++writes_);
    }

    TMemoryStream &file_;
    std::int64_t fieldOffset_;
    QList<int> beforeLengths_;
    QList<int> beforeReads_;
    bool grows_;
    int lengths_ = 0;
    int reads_ = 0;
    int writes_ = 0;
};

QString Device() { return SystemText(TSystemErrorKind::DeviceFault); }

} // namespace

class TestSaveGame : public QObject {
    Q_OBJECT
private slots:
    void init();

    void readsWhatTheBuilderWrote_data();
    void readsWhatTheBuilderWrote();
    void saveWithoutEditsKeepsEveryByte_data();
    void saveWithoutEditsKeepsEveryByte();
    void rankFourIsWrittenBackAsMinusOne();

    void plainBlocksTouchOnlyThePartyRange();
    void blockOf726BytesHasItsFieldsWhereCounted();
    void onlyMarkerWordsEqualToOneCount_data();
    void onlyMarkerWordsEqualToOneCount();
    void negativeEntryCountIsCorrupt();

    void layoutCountChecksOnRead_data() { addLayoutCountRows(); }
    void layoutCountChecksOnRead();
    void layoutCountChecksOnSave_data() { addLayoutCountRows(); }
    void layoutCountChecksOnSave();

    void shortFileIsRefusedByRead_data() { addShortFileRows(); }
    void shortFileIsRefusedByRead();
    void shortFileIsRefusedBySave_data() { addShortFileRows(); }
    void shortFileIsRefusedBySave();
    void fileCutShortSinceItWasReadIsAChange_data() { addShortFileRows(); }
    void fileCutShortSinceItWasReadIsAChange();
    void fileEndingAtItsLastFieldIsSaved_data();
    void fileEndingAtItsLastFieldIsSaved();

    // A save's steps (savegame.cpp): the plan (PlanSave, WriteRuns) ...
    void saveChangesOnlyTheEditableFields_data();
    void saveChangesOnlyTheEditableFields();
    void saveFollowsCountersChangedSinceTheRead();
    void saveWritesOnlyWhatDiffers_data();
    void saveWritesOnlyWhatDiffers();
    void keptBytesFollowTheSave();
    void changedNameIsShownInTheCallersCodePage_data();
    void changedNameIsShownInTheCallersCodePage();
    void changedNumberIsNamedWithItsOwnByte_data();
    void changedNumberIsNamedWithItsOwnByte();

    // ... the writes under the hold (THeldWrites) and the read-back
    // (ReadBackWrites), each request failed in turn ...
    void failedSaveIsRolledBackAtEveryRequest_data();
    void failedSaveIsRolledBackAtEveryRequest();
    void shortWriteOnARealFileIsRolledBack();
    void writeTheSystemTookNothingOfIsNamedSo();
    void saveStopsOnceAnotherProgramGetsIn_data();
    void saveStopsOnceAnotherProgramGetsIn();

    // ... and the rollback (TRollBack).
    void fileChangedDuringTheSaveIsRestored_data();
    void fileChangedDuringTheSaveIsRestored();
    void fileCutShortBeforeTheReadBackIsNotVerified();
    void fileCutShortToWhereTheSaveBeganNeedsNoFlush();
    void failedRestoreNamesThePartialRange_data();
    void failedRestoreNamesThePartialRange();
    void rollbackLeavesWhatAnotherProgramWrote_data();
    void rollbackLeavesWhatAnotherProgramWrote();
#ifdef Q_OS_WIN
    // Windows lets no other program in while the stream holds the file, so
    // there is no lease to break: the other program is refused instead.
    void anotherProgramIsKeptOutDuringTheSave();
#else
    void otherOpenersWaitForTheSave_data();
    void otherOpenersWaitForTheSave();
#endif
    void failedCloseAfterAVerifiedSaveIsANote();

    void steadyReadNeverMixesTwoStates_data();
    void steadyReadNeverMixesTwoStates();

private:
    static void addLayoutCountRows();
    static void addShortFileRows();
    std::string path() const { return dir_->filePath("party.hdr").toStdString(); }
    void writeSample(const savegame::TSampleParty &party, std::uint32_t seed = 7)
    {
        image_ = savegame::BuildSaveImage(party, seed);
        writeBytes(path(), image_);
    }
    TCharacterTable read()
    {
        TCharacterTable table;
        TFileStream stream(path(), TFileMode::OpenRead);
        savegame::ReadParty(stream, table);
        return table;
    }
    void save(TCharacterTable &table)
    {
        TFileStream stream(path(), TFileMode::OpenReadWrite);
        savegame::SaveParty(stream, table);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    Bytes image_;
};

void TestSaveGame::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

// Seeded random parties with different layouts in every block.
void TestSaveGame::readsWhatTheBuilderWrote_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 42u, 2024u, 99999u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestSaveGame::readsWhatTheBuilderWrote()
{
    QFETCH(quint32, seed);
    const auto party = savegame::MakeSampleParty(seed);
    writeSample(party, seed);
    QCOMPARE(read(), party.table);
}

void TestSaveGame::saveWithoutEditsKeepsEveryByte_data() { readsWhatTheBuilderWrote_data(); }

void TestSaveGame::saveWithoutEditsKeepsEveryByte()
{
    QFETCH(quint32, seed);
    writeSample(savegame::MakeSampleParty(seed), seed);
    TCharacterTable table = read();
    const TCharacterTable before = table;
    save(table);
    QCOMPARE(readBytes(path()), image_);
    QCOMPARE(table, before); // ranks back in editor form, counters as read
}

void TestSaveGame::rankFourIsWrittenBackAsMinusOne()
{
    const auto party = shapedParty(5, 1, 2, NoMarkers);
    writeSample(party);
    const TAnchors at(1, 2, 0);
    const std::int64_t block2 = PartyOffset + 2 * at.length;
    const std::int64_t rankOffset = block2 + at.z + 249 + 4 * 3; // Spear's rank
    putLE32(image_, rankOffset, 4);
    writeBytes(path(), image_);

    TCharacterTable table = read();
    QCOMPARE(table[2].SkillRank(TSkill::Spear), RankNotAvailable);
    save(table);

    Bytes expected = image_;
    putLE32(expected, rankOffset, 0xFFFFFFFFu);
    QVERIFY(readBytes(path()) == expected);
}

void TestSaveGame::plainBlocksTouchOnlyThePartyRange()
{
    writeSample(shapedParty(11, 0, 0, NoMarkers));
    TCharacterTable table;
    for (bool writing : {false, true}) {
        TFileStream file(path(), writing ? TFileMode::OpenReadWrite : TFileMode::OpenRead);
        RecordingStream stream(file);
        if (writing) {
            EditEveryField(table, 11);
            savegame::SaveParty(stream, table);
            QVERIFY(!stream.of(TAccess::Write).empty());
        } else {
            savegame::ReadParty(stream, table);
        }
        QVERIFY(!stream.accesses.empty());
        for (const TAccess &access : stream.accesses) {
            if (access.kind == TAccess::Sync || access.kind == TAccess::Size)
                continue;
            QVERIFY2(access.offset >= 120088 && access.offset + access.length <= 122408,
                     qPrintable(QString("access at %1+%2").arg(access.offset).arg(access.length)));
        }
    }
}

void TestSaveGame::blockOf726BytesHasItsFieldsWhereCounted()
{
    std::array<std::uint32_t, MarkerCount> markers{};
    markers[3] = 1;
    markers[15] = 1;
    writeSample(shapedParty(3, 2, 1, markers));
    TFileStream file(path(), TFileMode::OpenRead);
    RecordingStream stream(file);
    TCharacterTable table;
    savegame::ReadParty(stream, table);

    auto readAt = [&](std::int64_t blockOffset, std::int64_t length) {
        for (const TAccess &a : stream.of(TAccess::Read))
            if (a.offset == PartyOffset + blockOffset && a.length == length)
                return true;
        return false;
    };
    QVERIFY(readAt(181, 4));  // Elemental resistance
    QVERIFY(readAt(261, 64)); // marker words
    QVERIFY(readAt(389, 4));  // class
    QVERIFY(readAt(445, 4));  // skill points
    QVERIFY(readAt(463, 4));  // Might
    QVERIFY(readAt(542, 4));  // first skill level
    QVERIFY(readAt(634, 4));  // first skill rank
    QVERIFY(readAt(726, 65)); // the next block's name
}

void TestSaveGame::onlyMarkerWordsEqualToOneCount_data()
{
    QTest::addColumn<quint32>("word");
    QTest::addColumn<int>("classOffset");
    // With A = B = 0 the markers start at 175; the class follows 4 bytes
    // after the marker words and the 30-byte entries they count.
    QTest::newRow("0") << 0u << 243;
    QTest::newRow("2") << 2u << 243;
    QTest::newRow("257") << 257u << 243;
    QTest::newRow("4294967295") << 4294967295u << 243;
    QTest::newRow("sixteen ones skip 480") << 1u << 243 + 480;
}

void TestSaveGame::onlyMarkerWordsEqualToOneCount()
{
    QFETCH(quint32, word);
    QFETCH(int, classOffset);
    std::array<std::uint32_t, MarkerCount> markers;
    markers.fill(word);
    writeSample(shapedParty(4, 0, 0, markers));
    TFileStream file(path(), TFileMode::OpenRead);
    RecordingStream stream(file);
    TCharacterTable table;
    savegame::ReadParty(stream, table);
    const auto reads = stream.of(TAccess::Read);
    const auto classRead = std::find_if(reads.begin(), reads.end(), [&](const TAccess &a) {
        return a.offset == PartyOffset + classOffset && a.length == 4;
    });
    QVERIFY(classRead != reads.end());
    QCOMPARE(table[0].ClassIndex, getLE32(image_, PartyOffset + classOffset));
}

// A negative A would send the walks backwards to read and write resistances
// inside other fields; it is refused by both.
void TestSaveGame::negativeEntryCountIsCorrupt()
{
    writeSample(shapedParty(8, 0, 0, NoMarkers));
    putLE32(image_, PartyOffset + 85, 0xFFFFFFFFu);
    writeBytes(path(), image_);
    TCharacterTable table;
    {
        TFileStream file(path(), TFileMode::OpenReadWrite);
        QVERIFY_THROWS_EXCEPTION(ERangeError, savegame::ReadParty(file, table));
        QVERIFY_THROWS_EXCEPTION(ERangeError, savegame::SaveParty(file, table));
    }
    QCOMPARE(readBytes(path()), image_);
}

void TestSaveGame::addLayoutCountRows()
{
    QTest::addColumn<bool>("isA");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("message");
    const QString incomplete = QString::fromStdString(incompleteText());
    QTest::newRow("A 76695844 passes, then runs past the end") << true << 76695844u << incomplete;
    QTest::newRow("A -76695844 is corrupt") << true << quint32(-76695844) << "Range check error";
    QTest::newRow("A -1 is corrupt") << true << 0xFFFFFFFFu << "Range check error";
    QTest::newRow("A 76695845 overflows") << true << 76695845u << "Integer overflow";
    QTest::newRow("A -76695845 overflows") << true << quint32(-76695845) << "Integer overflow";
    QTest::newRow("B 71582788 passes, then runs past the end") << false << 71582788u << incomplete;
    QTest::newRow("B 71582789 overflows") << false << 71582789u << "Integer overflow";
    QTest::newRow("B 4223384507 overflows") << false << 4223384507u << "Integer overflow";
    QTest::newRow("B 4223384508 is out of range") << false << 4223384508u << "Range check error";
    QTest::newRow("B 4294967295 is out of range") << false << 4294967295u << "Range check error";
}

namespace {
// Puts a layout count into block k of a file of plain blocks (A = B = M = 0).
void patchCount(Bytes &bytes, std::size_t k, bool isA, std::uint32_t value)
{
    const TAnchors at(0, 0, 0);
    const std::int64_t block = PartyOffset + std::int64_t(k) * at.length;
    putLE32(bytes, block + (isA ? 85 : at.x + 46), value);
}
} // namespace

void TestSaveGame::layoutCountChecksOnRead()
{
    QFETCH(bool, isA);
    QFETCH(quint32, value);
    QFETCH(QString, message);
    writeSample(shapedParty(21, 0, 0, NoMarkers));
    patchCount(image_, 2, isA, value);
    writeBytes(path(), image_);

    TCharacterTable table;
    table[3].Level = 1234; // whatever the editor held before
    const TCharacterTable before = table;
    try {
        TFileStream stream(path(), TFileMode::OpenRead);
        savegame::ReadParty(stream, table);
        QFAIL("read walk accepted the count");
    } catch (const EFailure &e) {
        QVERIFY2(QString(e.what()).contains(message), e.what());
        QVERIFY2(QString::fromStdString(e.Cause()).contains("Character3"), e.Cause().c_str());
    }
    QCOMPARE(table, before); // a failed read changes no record
}

void TestSaveGame::layoutCountChecksOnSave()
{
    QFETCH(bool, isA);
    QFETCH(quint32, value);
    QFETCH(QString, message);
    writeSample(shapedParty(22, 0, 0, NoMarkers));
    TCharacterTable table = read();
    for (std::size_t k = 0; k < CharacterCount; ++k)
        table[k].Level += 1;
    const TCharacterTable before = table;
    patchCount(image_, 1, isA, value); // the file changed behind the editor's back
    writeBytes(path(), image_);
    try {
        save(table);
        QFAIL("save accepted the count");
    } catch (const std::exception &e) {
        QVERIFY2(QString(e.what()).contains(message), e.what());
    }
    QCOMPARE(readBytes(path()), image_); // not even the first block was written
    QCOMPARE(table, before);
}

void TestSaveGame::addShortFileRows()
{
    QTest::addColumn<qint64>("length");
    QTest::addColumn<QString>("field"); // the first that does not fit, and where it ends
    const TAnchors at(0, 0, 0);
    const QString name = QString("Character1's Name ends at byte %1").arg(PartyOffset + 65);
    QTest::newRow("empty") << qint64(0) << name;
    QTest::newRow("a few bytes") << qint64(100) << name;
    QTest::newRow("one short of the party") << qint64(PartyOffset - 1) << name;
    QTest::newRow("ends where the party starts") << qint64(PartyOffset) << name;
    QTest::newRow("ends inside the second block")
        << qint64(PartyOffset + at.length + 300)
        << QString("Character2's Skill Points ends at byte %1").arg(PartyOffset + at.length + at.z + 64);
    QTest::newRow("one byte short of the last rank")
        << qint64(PartyOffset + 4 * at.length - 1)
        << QString("Character4's Meditation rank ends at byte %1").arg(PartyOffset + 4 * at.length);
}

void TestSaveGame::shortFileIsRefusedByRead()
{
    QFETCH(qint64, length);
    QFETCH(QString, field);
    writeSample(shapedParty(31, 0, 0, NoMarkers));
    image_.resize(std::size_t(length));
    writeBytes(path(), image_);
    TCharacterTable table;
    table[0].Level = 77;
    const TCharacterTable before = table;
    try {
        TFileStream stream(path(), TFileMode::OpenRead);
        savegame::ReadParty(stream, table);
        QFAIL("short file accepted");
    } catch (const ESaveGameError &e) {
        QVERIFY2(QString(e.what()).contains(QString::fromStdString(path())), e.what());
        QVERIFY2(QString(e.what()).contains("is not a complete savegame"), e.what());
        QCOMPARE(e.Kind(), TFailureKind::NotASavegame);
        QCOMPARE(QString::fromStdString(e.Cause()), QString("the file has %1 bytes, but %2").arg(length).arg(field));
    }
    QCOMPARE(table, before);
}

// The save refuses the same file as the read, with the same figure.
void TestSaveGame::shortFileIsRefusedBySave()
{
    QFETCH(qint64, length);
    writeSample(shapedParty(32, 0, 0, NoMarkers));
    TCharacterTable table = read();
    table[3].Experience = 5;
    const TCharacterTable before = table;
    image_.resize(std::size_t(length));
    writeBytes(path(), image_);
    std::string readCause;
    try {
        read();
    } catch (const ESaveGameError &e) {
        readCause = e.Cause();
    }
    try {
        save(table);
        QFAIL("short file saved");
    } catch (const ESaveGameError &e) {
        QCOMPARE(QString::fromStdString(e.Cause()), QString::fromStdString(readCause));
        const QString size = QString(" has %1 bytes").arg(length);
        QVERIFY2(QString::fromStdString(e.Cause()).contains(size), e.Cause().c_str());
    }
    QCOMPARE(readBytes(path()), image_); // never lengthened, never touched
    QCOMPARE(table, before);
}

// With the bytes as read kept, a file cut short since is another
// program's change, not a file that never was a savegame.
void TestSaveGame::fileCutShortSinceItWasReadIsAChange()
{
    QFETCH(qint64, length);
    writeSample(shapedParty(33, 0, 0, NoMarkers));
    TMemoryStream memory(image_);
    TCharacterTable table;
    savegame::TPartyBytes kept = savegame::ReadParty(memory, table);
    table[3].Experience = 5;
    memory.Bytes().resize(std::size_t(length));
    const Bytes cut = memory.Bytes();
    try {
        savegame::SaveParty(memory, table, kept, codepage::DefaultPage);
        QFAIL("a file cut short since it was read was saved into");
    } catch (const ESaveGameError &refusal) {
        QCOMPARE(refusal.Kind(), TFailureKind::ChangedSinceOpened);
        const QString cause = QString::fromStdString(refusal.Cause());
        QVERIFY2(cause.startsWith(QString("it now ends at byte %1, ").arg(length)), qPrintable(cause));
    }
    QVERIFY(memory.Bytes() == cut);
}

void TestSaveGame::saveChangesOnlyTheEditableFields_data() { readsWhatTheBuilderWrote_data(); }

void TestSaveGame::saveChangesOnlyTheEditableFields()
{
    QFETCH(quint32, seed);
    const auto party = savegame::MakeSampleParty(seed);
    writeSample(party, seed);
    TCharacterTable table = read();

    EditEveryField(table, seed);
    const TCharacterTable edited = table;
    save(table);

    const Bytes after = readBytes(path());
    QCOMPARE(after.size(), image_.size());
    const auto offsets = savegame::BlockOffsets(party);
    std::vector<bool> editable(after.size(), false);
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        const TCharacter &c = party.table[k];
        const TAnchors at(party.entryCounts[k], c.SkillListCount, markerCount(c));
        QCOMPARE(offsets[k + 1] - offsets[k], at.length);
        for (auto [begin, end] : editableRanges(offsets[k], at))
            for (auto i = begin; i < end; ++i)
                editable[std::size_t(i)] = true;
    }
    for (std::size_t i = 0; i < after.size(); ++i)
        if (!editable[i])
            QVERIFY2(after[i] == image_[i], qPrintable(QString("byte %1 changed").arg(i)));
    QCOMPARE(read(), edited);
}

void TestSaveGame::saveFollowsCountersChangedSinceTheRead()
{
    auto party = shapedParty(41, 1, 1, NoMarkers);
    writeSample(party);
    TCharacterTable table = read();
    table[1].SkillPoints = 4321;
    table[3].SkillPoints = 8765;

    // The game saves again meanwhile: block 1's list grows by one entry and
    // a slot gets marked, so everything behind them moves.
    party.table[1].SkillListCount = 2;
    party.table[1].SlotMarkers[2] = 1;
    writeSample(party);

    save(table);
    QCOMPARE(table[1].SkillListCount, 2u);
    QCOMPARE(table[1].SlotMarkers[2], 1u);
    const Bytes after = readBytes(path());
    QCOMPARE(after.size(), image_.size());
    const TAnchors moved(1, 2, 1);
    QCOMPARE(getLE32(after, PartyOffset + TAnchors(1, 1, 0).length + moved.z + 60), 4321u);
    QCOMPARE(read(), table);
}

namespace {

Bytes sampleImage(std::uint32_t seed)
{
    return savegame::BuildSaveImage(savegame::MakeSampleParty(seed), seed);
}

TCharacterTable readFrom(const Bytes &image)
{
    TMemoryStream stream(image);
    TCharacterTable table;
    savegame::ReadParty(stream, table);
    return table;
}

// What a save that nothing disturbs makes of the file.
Bytes cleanlySaved(const Bytes &image, TCharacterTable table)
{
    TMemoryStream stream(image);
    savegame::SaveParty(stream, table);
    return stream.Bytes();
}

// The requests of a save that nothing disturbs, in order.
std::vector<TAccess> cleanRequests(const Bytes &image, TCharacterTable table)
{
    TMemoryStream memory(image);
    RecordingStream stream(memory);
    savegame::SaveParty(stream, table);
    return stream.accesses;
}

int firstRequestOf(const std::vector<TAccess> &requests, TAccess::Kind kind, int from = 0)
{
    for (int i = from; i < int(requests.size()); ++i)
        if (requests[std::size_t(i)].kind == kind)
            return i + 1; // requests count from 1
    return 0;
}

enum TEdit {
    NoEdit,
    OneField,
    EveryField
};

} // namespace

void TestSaveGame::saveWritesOnlyWhatDiffers_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("writes");
    QTest::addColumn<int>("syncs");
    QTest::newRow("no value changed") << int(NoEdit) << 0 << 0;
    QTest::newRow("one level") << int(OneField) << 1 << 1;
    // Fields that lie next to each other go in one write: seven stretches a
    // block, the last of each running on into the next block's name.
    QTest::newRow("every field") << int(EveryField) << 4 * 7 - 3 << 1;
}

void TestSaveGame::saveWritesOnlyWhatDiffers()
{
    QFETCH(int, edit);
    QFETCH(int, writes);
    QFETCH(int, syncs);
    const Bytes image = sampleImage(61);
    TCharacterTable table = readFrom(image);
    if (edit == OneField)
        table[2].Level += 1;
    if (edit == EveryField)
        EditEveryField(table, 61);
    const TCharacterTable edited = table;

    TMemoryStream memory(image);
    RecordingStream stream(memory);
    savegame::SaveParty(stream, table);
    QCOMPARE(int(stream.of(TAccess::Write).size()), writes);
    QCOMPARE(int(stream.of(TAccess::Sync).size()), syncs);
    QVERIFY(readFrom(memory.Bytes()) == edited);

    // After the flush, every write is read back: the same ranges, in order.
    const auto flushed = std::find_if(stream.accesses.begin(), stream.accesses.end(),
                                      [](const TAccess &a) { return a.kind == TAccess::Sync; });
    std::vector<TAccess> readBack(flushed == stream.accesses.end() ? flushed : flushed + 1, stream.accesses.end());
    const std::vector<TAccess> written = stream.of(TAccess::Write);
    QCOMPARE(readBack.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        QCOMPARE(readBack[i].kind, TAccess::Read);
        QCOMPARE(readBack[i].offset, written[i].offset);
        QCOMPARE(readBack[i].length, written[i].length);
    }
}

// One failing request of an all-fields save, at every position in turn.
// The party may be all the file holds: one that ends right after the last
// rank, or a byte later, is as complete as any.
void TestSaveGame::fileEndingAtItsLastFieldIsSaved_data()
{
    QTest::addColumn<qint64>("past"); // bytes after the last rank
    QTest::newRow("ends with the last rank") << qint64(0);
    QTest::newRow("one byte after the last rank") << qint64(1);
}

void TestSaveGame::fileEndingAtItsLastFieldIsSaved()
{
    QFETCH(qint64, past);
    writeSample(shapedParty(33, 0, 0, NoMarkers));
    const TAnchors at(0, 0, 0);
    const qint64 length = PartyOffset + 4 * at.length + past;
    image_.resize(std::size_t(length));
    writeBytes(path(), image_);
    TCharacterTable table = read();
    table[3].Experience = 5;
    table[3].SkillRanks.back() = table[3].SkillRanks.back() == 1 ? 2 : 1;
    save(table);
    QCOMPARE(read(), table);
    QCOMPARE(qint64(readBytes(path()).size()), length);
}

void TestSaveGame::failedSaveIsRolledBackAtEveryRequest_data()
{
    QTest::addColumn<TFault>("fault");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("outcome"); // "fails", "succeeds" or "garbled" (see below)
    QTest::newRow("refused: I/O error") << TFault::Error << SystemError(TSystemErrorKind::DeviceFault) << "fails";
    QTest::newRow("cut short, then no space") << TFault::Short << SystemError(TSystemErrorKind::DiskFull) << "fails";
#ifndef Q_OS_WIN
    // Windows breaks off no request before it has done anything.
    QTest::newRow("interrupted: retried") << TFault::Interrupted << EINTR << "succeeds";
#endif
    // A garbled read before the writes only changes what the plan believes:
    // the save then either writes the same result or finds the difference.
    // After the writes it must fail: a layout count that reads otherwise is
    // a changed file, a read-back that does is a save not verified. Writes
    // and the flush are not garbled, so there the save succeeds.
    QTest::newRow("read gives other bytes") << TFault::Corrupt << 0 << "garbled";
}

void TestSaveGame::failedSaveIsRolledBackAtEveryRequest()
{
    QFETCH(TFault, fault);
    QFETCH(int, error);
    QFETCH(QString, outcome);
    const Bytes original = sampleImage(62);
    TCharacterTable edited = readFrom(original);
    EditEveryField(edited, 62);
    const Bytes saved = cleanlySaved(original, edited);
    const auto requests = cleanRequests(original, edited);
    const int firstWrite = firstRequestOf(requests, TAccess::Write);

    const int sync = firstRequestOf(requests, TAccess::Sync);
    for (int n = 1; n <= int(requests.size()); ++n) {
        const QByteArray where = "request " + QByteArray::number(n) + " of " +
                                 QByteArray::number(qsizetype(requests.size()));
        QString expected = outcome;
        if (outcome == "garbled")
            expected = n < firstWrite                                       ? "either"
                       : requests[std::size_t(n - 1)].kind == TAccess::Read ? "fails"
                                                                            : "succeeds";
        TMemoryStream memory(original);
        FaultyStream stream(memory, n, fault, error);
        TCharacterTable table = edited;
        try {
            savegame::SaveParty(stream, table);
            QVERIFY2(expected != "fails", where + ": a failed request went unreported");
            QVERIFY2(memory.Bytes() == saved, where + ": " + FirstDifference(memory.Bytes(), saved).c_str());
        } catch (const EFailure &failure) {
            QVERIFY2(expected != "succeeds", where + ": " + MessageWithCause(failure).c_str());
            if (outcome == "garbled" && n > sync)
                QVERIFY2(QString(failure.what()).contains("could not be verified"), where + ": " + failure.what());
            QVERIFY2(memory.Bytes() == original, where + ": " + MessageWithCause(failure).c_str() + "; " +
                                                     FirstDifference(memory.Bytes(), original).c_str());
            QVERIFY2(table == edited, where); // the records are as they were
            if (n > firstWrite)
                QVERIFY2(QString::fromStdString(failure.Cause()).contains("the file was restored"),
                         where + ": " + failure.Cause().c_str());
        }
        QVERIFY2(stream.Fired(), where);
    }
}

namespace {
// A system that takes nothing of a write and names no error for it.
class TWriteTakesNothing : public ForwardingStream {
public:
    using ForwardingStream::ForwardingStream;
    std::int64_t WriteAt(const void *, std::int64_t, std::int64_t) override { return 0; }
};
} // namespace

// No error to name: the cause says what the system did.
void TestSaveGame::writeTheSystemTookNothingOfIsNamedSo()
{
    const Bytes original = sampleImage(71);
    TCharacterTable table = readFrom(original);
    EditEveryField(table, 71);
    TMemoryStream memory(original);
    TWriteTakesNothing stream(memory);
    try {
        savegame::SaveParty(stream, table);
        QFAIL("a write that took nothing went unreported");
    } catch (const EWriteError &failure) {
        QCOMPARE(QString(failure.what()), "Cannot write to file memory.hdr");
        const QString cause = QString::fromStdString(failure.Cause());
        QVERIFY2(cause.contains(QRegularExpression("^the system wrote only 0 of \\d+ bytes and gave no reason; ")),
                 qPrintable(cause));
    }
    QCOMPARE(memory.Bytes(), original);
}

// A real file and a real short write: the size limit cuts a write inside
// the second block's name, and the write that continues it is refused.
void TestSaveGame::shortWriteOnARealFileIsRolledBack()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no file size limit to cut a write short with; the doubles' short writes stand in");
#else
    writeSample(savegame::MakeSampleParty(63), 63);
    TCharacterTable table = read();
    EditEveryField(table, 63);
    const auto blocks = savegame::BlockOffsets(savegame::MakeSampleParty(63));

    struct rlimit before {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = before;
    limited.rlim_cur = rlim_t(blocks[1] + 10);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString cause;
    TFailureKind kind = TFailureKind::Unspecified;
    try {
        save(table);
    } catch (const EWriteError &failure) {
        cause = QString::fromStdString(failure.Cause());
        kind = failure.Kind();
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY2(cause.contains(QString::fromStdString(SystemErrorText(EFBIG))), qPrintable(cause));
    QVERIFY2(cause.contains(QRegularExpression("after \\d+ of \\d+ bytes")), qPrintable(cause));
    QCOMPARE(kind, TFailureKind::SystemRefused);
    QVERIFY2(cause.contains("the file was restored"), qPrintable(cause));
    QCOMPARE(readBytes(path()), image_);
#endif
}

void TestSaveGame::fileChangedDuringTheSaveIsRestored_data()
{
    QTest::addColumn<bool>("cutShort");
    QTest::newRow("a later block's layout count changes") << false;
    QTest::newRow("the file is cut short behind the party") << true;
}

// Another program changes the file while the save runs (possible where only
// the advisory lock could be had): the save stops before its next write and
// puts back what it wrote; nothing else of the file is touched.
void TestSaveGame::fileChangedDuringTheSaveIsRestored()
{
    QFETCH(bool, cutShort);
    auto party = shapedParty(64, 0, 0, NoMarkers);
    const Bytes original = savegame::BuildSaveImage(party, 64);
    TCharacterTable table = readFrom(original);
    EditEveryField(table, 64);
    const TCharacterTable edited = table;
    const auto requests = cleanRequests(original, table);
    const int firstWrite = firstRequestOf(requests, TAccess::Write);

    TMemoryStream memory(original);
    Bytes expected = original;
    const TAnchors at(0, 0, 0);
    const std::int64_t lastBlockB = PartyOffset + 3 * at.length + at.x + 46;
    if (cutShort)
        expected.resize(expected.size() - 100);
    else
        putLE32(expected, lastBlockB, 1);
    // Cut short after the first writes; the count changes before them.
    const int changeAt = cutShort ? firstRequestOf(requests, TAccess::Read, firstWrite) : firstWrite;
    FaultyStream stream(memory, 0, TFault::Error);
    stream.beforeRequest = [&](int n) {
        if (n != changeAt)
            return;
        if (cutShort)
            memory.Bytes().resize(expected.size());
        else
            putLE32(memory.Bytes(), lastBlockB, 1);
    };
    try {
        savegame::SaveParty(stream, table);
        QFAIL("a save went on in a file that changed under it");
    } catch (const ESaveGameError &failure) {
        QVERIFY2(QString(failure.what()).contains("changed during the save"), failure.what());
        QVERIFY2(QString::fromStdString(failure.Cause()).contains("the file was restored"),
                 failure.Cause().c_str());
        QCOMPARE(failure.Kind(), TFailureKind::OtherProgramGotIn);
    }
    QCOMPARE(memory.Bytes(), expected);
    QCOMPARE(table, edited);
}

// A read-back the file's end cuts short is no device's refusal: the save
// was not verified, and says so rather than naming a read error.
void TestSaveGame::fileCutShortBeforeTheReadBackIsNotVerified()
{
    const Bytes original = sampleImage(66);
    TCharacterTable table = readFrom(original);
    EditEveryField(table, 66);
    const auto requests = cleanRequests(original, table);
    const int readBack = firstRequestOf(requests, TAccess::Read, firstRequestOf(requests, TAccess::Sync));
    TMemoryStream memory(original);
    FaultyStream stream(memory, 0, TFault::Error);
    stream.beforeRequest = [&](int n) {
        if (n == readBack) // into the first run: Character1's Name
            memory.Bytes().resize(std::size_t(PartyOffset + 4));
    };
    try {
        savegame::SaveParty(stream, table);
        QFAIL("a save cut short went unreported");
    } catch (const EWriteError &failure) {
        QVERIFY2(QString(failure.what()).contains("could not be verified"), MessageWithCause(failure).c_str());
    }
}

namespace {
// A device that refuses every flush; before the first, another program cuts
// the file short where the save's first write began.
class TCutAtTheFlushThatFails : public ForwardingStream {
public:
    TCutAtTheFlushThatFails(TMemoryStream &file, std::int64_t cutAt) : ForwardingStream(file), file_(file), cutAt_(cutAt)
    {
    }
    int SyncToDevice() override
    {
        file_.Bytes().resize(std::size_t(cutAt_ - file_.Base()));
        return SystemErrorCodes(TSystemErrorKind::DeviceFault).front();
    }

private:
    TMemoryStream &file_;
    std::int64_t cutAt_;
};
} // namespace

// Every byte the save wrote is gone with the file's end: the rollback has
// nothing to put back, and so no flush of its own that could fail too.
void TestSaveGame::fileCutShortToWhereTheSaveBeganNeedsNoFlush()
{
    const Bytes original = sampleImage(67);
    TCharacterTable table = readFrom(original);
    EditEveryField(table, 67);
    const auto requests = cleanRequests(original, table);
    const std::int64_t firstWrite = requests[std::size_t(firstRequestOf(requests, TAccess::Write) - 1)].offset;
    TMemoryStream memory(original);
    TCutAtTheFlushThatFails stream(memory, firstWrite);
    try {
        savegame::SaveParty(stream, table);
        QFAIL("a failed flush went unreported");
    } catch (const EWriteError &failure) {
        QCOMPARE(QString(failure.what()), "Cannot flush file memory.hdr to disk");
        const QString cause = QString::fromStdString(failure.Cause());
        QVERIFY2(cause.endsWith("; the file was restored to what it held before the save"), qPrintable(cause));
    }
    QCOMPARE(memory.Bytes(), Bytes(original.begin(), original.begin() + firstWrite));
}

void TestSaveGame::failedRestoreNamesThePartialRange_data()
{
    QTest::addColumn<QString>("second"); // which request of the rollback fails too
    QTest::addColumn<TFault>("fault");
    QTest::addColumn<QString>("trouble"); // what "restoring the file failed too" names; empty: it did not fail
    QTest::newRow("the device dies: every request from then on refused") << "" << TFault::Error << "";
    QTest::newRow("the rollback's own length request is refused")
        << "length" << TFault::Error << "Cannot read the length of file memory.hdr: " + Device();
    QTest::newRow("a restore write is cut short")
        << "write" << TFault::Short << "Cannot write to file memory.hdr: " + Device() + " after 36 of 73 bytes";
    QTest::newRow("a restore write is refused outright")
        << "write" << TFault::Error << "Cannot write to file memory.hdr: " + Device();
    QTest::newRow("the restore's flush fails")
        << "flush" << TFault::Error << "Cannot flush file memory.hdr to disk: " + Device();
    QTest::newRow("a restore write claims bytes it never wrote") << "write" << TFault::Claimed << "";
    QTest::newRow("the restore's read-back differs") << "read-back" << TFault::Corrupt << "";
    QTest::newRow("the restore's read-back is refused")
        << "read-back" << TFault::Error << "Cannot read from file memory.hdr: " + Device();
}

// When putting the bytes back fails too, the failure says which bytes may
// hold a partial save; a restore that reads back otherwise is no restore,
// and says which bytes are not as they were.
void TestSaveGame::failedRestoreNamesThePartialRange()
{
    QFETCH(QString, second);
    QFETCH(TFault, fault);
    QFETCH(QString, trouble);
    const Bytes original = sampleImage(65);
    TCharacterTable table = readFrom(original);
    EditEveryField(table, 65);
    const auto requests = cleanRequests(original, table);
    const int sync = firstRequestOf(requests, TAccess::Sync);
    int failAt = sync;
    if (second.isEmpty()) { // the tenth write fails, and everything after it
        failAt = firstRequestOf(requests, TAccess::Write);
        for (int i = 0; i < 9; ++i)
            failAt = firstRequestOf(requests, TAccess::Write, failAt);
    }
    int lastWritten = failAt - 1;
    while (requests[std::size_t(lastWritten)].kind != TAccess::Write)
        --lastWritten;
    const TAccess &lastTried = requests[std::size_t(lastWritten)];

    // The rollback's requests, once the flush has failed.
    TMemoryStream rehearsal(original);
    FaultyStream failing(rehearsal, sync, TFault::Error);
    RecordingStream recorded(failing);
    TCharacterTable copy = table;
    QVERIFY_THROWS_EXCEPTION(EWriteError, savegame::SaveParty(recorded, copy));
    const auto &rollback = recorded.accesses;
    const int restoreSync = firstRequestOf(rollback, TAccess::Sync, sync);
    int lastRestore = restoreSync - 1; // the last run put back: its first bytes change
    while (rollback[std::size_t(lastRestore - 1)].kind != TAccess::Write)
        --lastRestore;
    const TAccess &restored = rollback[std::size_t(lastRestore - 1)];
    const int thenFailAt = second == "length"  ? firstRequestOf(rollback, TAccess::Size, sync)
                           : second == "write" ? (fault == TFault::Claimed ? lastRestore
                                                                           : firstRequestOf(rollback, TAccess::Write, sync))
                           : second == "flush" ? restoreSync
                                               : firstRequestOf(rollback, TAccess::Read, restoreSync);

    TMemoryStream memory(original);
    FaultyStream stream(memory, failAt, second.isEmpty() ? fault : TFault::Error);
    if (second.isEmpty()) {
        stream.refuseFromThenOn = true;
    } else {
        stream.thenFailAt = thenFailAt;
        stream.thenFault = fault;
    }
    QString cause;
    try {
        savegame::SaveParty(stream, table);
        QFAIL("the save succeeded on a failing device");
    } catch (const EWriteError &failure) {
        cause = QString::fromStdString(failure.Cause());
    }
    const QString partial = QString("), so bytes %1 to %2 may hold a partial save")
                                .arg(PartyOffset)
                                .arg(lastTried.offset + lastTried.length - 1);
    if (second.isEmpty())
        QVERIFY2(cause.contains("restoring the file failed too (") && cause.endsWith(partial), qPrintable(cause));
    else if (!trouble.isEmpty())
        QVERIFY2(cause.endsWith("restoring the file failed too (" + trouble + partial), qPrintable(cause));
    else if (fault == TFault::Claimed)
        QVERIFY2(cause.contains(QString("the file could not be restored to what it held before the save: bytes %1 "
                                        "to %2 (")
                                    .arg(restored.offset)
                                    .arg(restored.offset + restored.length - 1)) &&
                     cause.endsWith(") read back other than before the save"),
                 qPrintable(cause));
    else // the first run put back reads back garbled
        QVERIFY2(cause.endsWith(QString("the file could not be restored to what it held before the save: bytes %1 "
                                        "to %2 (Character1's Name) read back other than before the save")
                                    .arg(PartyOffset)
                                    .arg(rollback[std::size_t(firstRequestOf(rollback, TAccess::Write, sync) - 1)]
                                             .length +
                                         PartyOffset - 1)),
                 qPrintable(cause));
}

// What Save compares the file with next time is what it has just saved:
// Save, then Save again, works, and the kept bytes are what a fresh read
// would find.
void TestSaveGame::keptBytesFollowTheSave()
{
    const Bytes original = sampleImage(66);
    TMemoryStream memory(original);
    TCharacterTable table;
    savegame::TPartyBytes kept = savegame::ReadParty(memory, table);
    for (std::uint32_t level : {70u, 71u}) {
        table[1].Level = level;
        savegame::SaveParty(memory, table, kept, codepage::DefaultPage);
        TCharacterTable again;
        QCOMPARE(kept, savegame::ReadParty(memory, again));
        QCOMPARE(again[1].Level, level);
    }
}

void TestSaveGame::changedNameIsShownInTheCallersCodePage_data()
{
    QTest::addColumn<int>("page"); // the one the caller shows names in
    QTest::addColumn<QString>("was");
    QTest::addColumn<QString>("now");
    // The memory stream's name lies in no prefix: a page taken from the
    // file's place would be the locale's, whatever the caller showed.
    QTest::newRow("Russian") << 1251 << QString::fromUtf8("Алексей") << QString::fromUtf8("Мария");
    QTest::newRow("Western") << 1252 << QString::fromUtf8("Àëåêñåé") << QString::fromUtf8("Ìàðèÿ");
    // 0xFF is no letter in 1253: it shows as the character of its number.
    QTest::newRow("Greek") << 1253 << QString::fromUtf8("ΐλεκρει") << QString::fromUtf8("Μΰπθÿ");
}

// Another program put the second name first: the refusal names both as the
// caller showed them.
void TestSaveGame::changedNameIsShownInTheCallersCodePage()
{
    QFETCH(int, page);
    QFETCH(QString, was);
    QFETCH(QString, now);
    TMemoryStream memory(namedSave(68, RussianParty));
    TCharacterTable table;
    savegame::TPartyBytes kept = savegame::ReadParty(memory, table);
    const Bytes before = memory.Bytes();
    std::fill_n(memory.Bytes().begin() + PartyOffset, NameLength, std::uint8_t{0});
    std::copy(RussianParty[1].begin(), RussianParty[1].end(), memory.Bytes().begin() + PartyOffset);
    const Bytes changed = memory.Bytes();
    table[2].Level += 1;
    try {
        savegame::SaveParty(memory, table, kept, page);
        QFAIL("a file changed since it was read was saved into");
    } catch (const ESaveGameError &refusal) {
        QCOMPARE(refusal.Kind(), TFailureKind::ChangedSinceOpened);
        const QString cause = QString::fromStdString(refusal.Cause());
        const QString expected = QString("Character1's Name at byte %1 was \"%2\" when the file was opened and is "
                                         "\"%3\" now")
                                     .arg(PartyOffset)
                                     .arg(was, now);
        QVERIFY2(cause.startsWith(expected), qPrintable(cause));
    }
    QVERIFY(memory.Bytes() == changed);
    QVERIFY(before != changed);
}

void TestSaveGame::changedNumberIsNamedWithItsOwnByte_data()
{
    const TAnchors at(0, 0, 0);
    QTest::addColumn<int>("changed");   // the byte another program changes, from the block's start
    QTest::addColumn<int>("number");    // where the number that holds it starts
    QTest::addColumn<QString>("title"); // the refusal's name for it
    QTest::newRow("Level, a field of one number") << 65 << 65 << "Character1's Level";
    // The slot markers are one field of sixteen numbers; a word that stays
    // other than 1 leaves the layout as it was.
    QTest::newRow("the first slot marker") << int(at.y) << int(at.y) << "Character1's slot markers (M), number 1,";
    QTest::newRow("the fourth slot marker, in its second byte")
        << int(at.y + 13) << int(at.y + 12) << "Character1's slot markers (M), number 4,";
}

// Another program changed one number of a field that holds several: the
// refusal names that number and its own byte, not the field's first.
void TestSaveGame::changedNumberIsNamedWithItsOwnByte()
{
    QFETCH(int, changed);
    QFETCH(int, number);
    QFETCH(QString, title);
    // Markers that differ from one another and from the bytes before them,
    // so that a value read from another number than the changed one shows.
    std::array<std::uint32_t, MarkerCount> markers{};
    for (std::size_t i = 0; i < MarkerCount; ++i)
        markers[i] = std::uint32_t(0x200 + i);
    TMemoryStream memory(savegame::BuildSaveImage(shapedParty(69, 0, 0, markers), 69));
    TCharacterTable table;
    savegame::TPartyBytes kept = savegame::ReadParty(memory, table);
    const std::uint32_t was = getLE32(memory.Bytes(), PartyOffset + number);
    memory.Bytes()[std::size_t(PartyOffset + changed)] ^= 0x40;
    const std::uint32_t now = getLE32(memory.Bytes(), PartyOffset + number);
    const Bytes changedFile = memory.Bytes();
    table[2].Level += 1;
    try {
        savegame::SaveParty(memory, table, kept, codepage::DefaultPage);
        QFAIL("a file changed since it was read was saved into");
    } catch (const ESaveGameError &refusal) {
        QCOMPARE(refusal.Kind(), TFailureKind::ChangedSinceOpened);
        const QString cause = QString::fromStdString(refusal.Cause());
        const QString expected = QString("%1 at byte %2 was %3 when the file was opened and is %4 now; ")
                                     .arg(title)
                                     .arg(PartyOffset + number)
                                     .arg(was)
                                     .arg(now);
        QVERIFY2(cause.startsWith(expected), qPrintable(cause));
    }
    QVERIFY(memory.Bytes() == changedFile);
}

void TestSaveGame::saveStopsOnceAnotherProgramGetsIn_data()
{
    QTest::addColumn<THold>("hold");
    QTest::addColumn<int>("afterWrites"); // how many writes the hold lasts; -1 for all
    QTest::addColumn<bool>("afterTheFlush");
    QTest::addColumn<bool>("lastWriteRefused"); // the last write the hold lasts for is refused
    QTest::newRow("let in before the first write") << THold::Lost << 0 << false << false;
    QTest::newRow("let in after the first write") << THold::Lost << 1 << false << false;
    QTest::newRow("let in before a middle write") << THold::Lost << 12 << false << false;
    QTest::newRow("let in before the last write") << THold::Lost << 24 << false << false;
    QTest::newRow("let in after the last write") << THold::Lost << -1 << false << false;
    QTest::newRow("let in during the flush") << THold::Lost << -1 << true << false;
    // A write that was refused moved nothing: it cannot have mixed with the
    // other program's, and the rest is put back.
    QTest::newRow("let in during a middle write, which is refused") << THold::Lost << 12 << false << true;
    // Asked and kept out (it waits, or was refused): nobody got in, the save goes on.
    QTest::newRow("another program asked and is kept waiting: saved") << THold::Wanted << 12 << false << false;
    QTest::newRow("the lease query fails") << THold::Unknown << 12 << false << false;
}

// The system let another program in (a lease broken after the break time):
// from then on nothing the save writes is safe from it. The writes before
// the last hold check that vouched for them are put back; the one after it
// may have landed over the other program's and is named, never "restored".
void TestSaveGame::saveStopsOnceAnotherProgramGetsIn()
{
    QFETCH(THold, hold);
    QFETCH(int, afterWrites);
    QFETCH(bool, afterTheFlush);
    QFETCH(bool, lastWriteRefused);
    const Bytes original = sampleImage(67);
    TCharacterTable table = readFrom(original);
    EditEveryField(table, 67);
    const Bytes saved = cleanlySaved(original, table);
    const auto requests = cleanRequests(original, table);
    std::vector<TAccess> writes;
    for (const TAccess &a : requests)
        if (a.kind == TAccess::Write)
            writes.push_back(a);
    QCOMPARE(int(writes.size()), 25);
    const int lasted = afterWrites < 0 ? int(writes.size()) : afterWrites;

    int refusedAt = 0; // the request number of the refused write
    for (int n = 1, seen = 0; lastWriteRefused && refusedAt == 0; ++n)
        if (requests[std::size_t(n - 1)].kind == TAccess::Write && ++seen == lasted)
            refusedAt = n;

    TMemoryStream memory(original);
    FaultyStream faulty(memory, refusedAt, TFault::Error);
    faulty.hold = {hold, hold == THold::Unknown ? SystemError(TSystemErrorKind::DeviceFault) : 0};
    if (afterTheFlush)
        faulty.beforeRequest = [&, sync = firstRequestOf(requests, TAccess::Sync)](int n) {
            if (n == sync)
                faulty.loseHoldAfterWrites = 0;
        };
    else
        faulty.loseHoldAfterWrites = lasted;
    RecordingStream stream(faulty);
    Bytes expected = original;
    QString outcome = "the file was restored to what it held before the save";
    QString range; // the run written when the file may no longer have been ours
    if (lasted == 0) {
        outcome = "nothing was written";
    } else if (hold != THold::Wanted && !afterTheFlush && !lastWriteRefused) {
        const TAccess &mixed = writes[std::size_t(lasted - 1)];
        std::copy_n(saved.begin() + mixed.offset, mixed.length, expected.begin() + mixed.offset);
        range = QString("the file could not be restored to what it held before the save: bytes %1 to %2 (")
                    .arg(mixed.offset)
                    .arg(mixed.offset + mixed.length - 1);
        outcome = ") were written when another program may already have had the file, so they may hold a mix of "
                  "this save's and the other program's writes, and what the other program wrote there may be lost";
    }
    if (hold == THold::Wanted) {
        savegame::SaveParty(stream, table);
        QCOMPARE(memory.Bytes(), saved);
        return;
    }
    const QString reason = lastWriteRefused      ? Device()
                           : hold == THold::Lost ? "another program opened the file during the save"
                                                 : "the system could not tell whether another program opened the "
                                                   "file during the save: " +
                                                       Device();
    try {
        savegame::SaveParty(stream, table);
        QFAIL("the save went on in a file another program may write");
    } catch (const EWriteError &failure) {
        const QString cause = QString::fromStdString(failure.Cause());
        QVERIFY2(cause.startsWith(reason + "; " + range), qPrintable(cause));
        QVERIFY2(cause.endsWith(outcome), qPrintable(cause));
    }
    QCOMPARE(memory.Bytes(), expected);
    // Nothing is written once the hold is gone: no run after the one it failed after.
    if (!afterTheFlush && hold != THold::Wanted)
        for (std::size_t i = std::size_t(lasted); i < writes.size(); ++i)
            for (const TAccess &w : stream.of(TAccess::Write))
                QVERIFY2(w.offset != writes[i].offset, "a write after the hold was gone");
}

// Rollback puts back only bytes that still hold what the save wrote. A run
// that another program wrote over meanwhile is that program's now: it stays
// and the cause names it.
void TestSaveGame::rollbackLeavesWhatAnotherProgramWrote_data()
{
    QTest::addColumn<int>("changedRuns");   // the first runs the other program writes over
    QTest::addColumn<bool>("lastByteOnly"); // it changes only the last byte of each
    QTest::addColumn<bool>("restoreFails"); // the first run put back reads back otherwise
    QTest::newRow("one run") << 1 << false << false;
    QTest::newRow("two runs, named together") << 2 << false << false;
    // A run is the other program's once any of its bytes is neither ours
    // nor what was there before, not only its first.
    QTest::newRow("only the last byte of one run") << 1 << true << false;
    // A restore that went wrong still names what it left alone.
    QTest::newRow("one run, and the restore reads back otherwise") << 1 << false << true;
    QTest::newRow("two runs, and the restore reads back otherwise") << 2 << false << true;
}

void TestSaveGame::rollbackLeavesWhatAnotherProgramWrote()
{
    QFETCH(int, changedRuns);
    QFETCH(bool, lastByteOnly);
    QFETCH(bool, restoreFails);
    const Bytes original = sampleImage(68);
    TCharacterTable table = readFrom(original);
    EditEveryField(table, 68);
    const Bytes saved = cleanlySaved(original, table);
    const auto requests = cleanRequests(original, table);
    std::vector<TAccess> runs;
    for (int n = firstRequestOf(requests, TAccess::Write); int(runs.size()) < changedRuns;
         n = firstRequestOf(requests, TAccess::Write, n))
        runs.push_back(requests[std::size_t(n - 1)]);
    const int sync = firstRequestOf(requests, TAccess::Sync);

    // What the other program writes: bytes neither the save's nor the old ones.
    std::vector<std::pair<std::size_t, std::uint8_t>> theirs;
    for (const TAccess &run : runs)
        for (std::int64_t i = lastByteOnly ? run.length - 1 : 0; i < run.length; ++i) {
            const std::size_t at = std::size_t(run.offset + i);
            std::uint8_t other = 0xA5;
            while (other == original[at] || other == saved[at])
                ++other;
            theirs.emplace_back(at, other);
        }

    TMemoryStream memory(original);
    Bytes expected = original;
    for (const TAccess &run : runs) // a run left alone keeps what the save wrote
        std::copy_n(saved.begin() + run.offset, run.length, expected.begin() + run.offset);
    for (const auto &[at, other] : theirs)
        expected[at] = other;
    const auto otherProgramWrites = [&](TMemoryStream &file) {
        for (const auto &[at, other] : theirs)
            file.Bytes()[at] = other;
    };
    int restoreReadBack = 0; // the rollback's first read after its flush
    if (restoreFails) {
        TMemoryStream rehearsal(original);
        FaultyStream failing(rehearsal, sync, TFault::Error);
        failing.beforeRequest = [&](int n) {
            if (n == sync)
                otherProgramWrites(rehearsal);
        };
        RecordingStream recorded(failing);
        TCharacterTable copy = table;
        QVERIFY_THROWS_EXCEPTION(EWriteError, savegame::SaveParty(recorded, copy));
        restoreReadBack = firstRequestOf(recorded.accesses, TAccess::Read,
                                         firstRequestOf(recorded.accesses, TAccess::Sync, sync));
        QVERIFY(restoreReadBack > 0);
    }
    FaultyStream stream(memory, sync, TFault::Error);
    stream.thenFailAt = restoreReadBack;
    stream.thenFault = TFault::Corrupt;
    stream.beforeRequest = [&](int n) {
        if (n == sync) // the other program writes, and then the flush fails
            otherProgramWrites(memory);
    };
    try {
        savegame::SaveParty(stream, table);
        QFAIL("a failed flush went unreported");
    } catch (const EWriteError &failure) {
        const QString cause = QString::fromStdString(failure.Cause());
        QString named = QString(restoreFails ? ") read back other than before the save; bytes %1 to %2 (Character1's Name)"
                                             : "the file was restored to what it held before the save, except bytes %1 "
                                               "to %2 (Character1's Name)")
                            .arg(runs[0].offset)
                            .arg(runs[0].offset + runs[0].length - 1);
        if (changedRuns == 2)
            named += QString(" and bytes %1 to %2 (").arg(runs[1].offset).arg(runs[1].offset + runs[1].length - 1);
        const QString which = QString(changedRuns == 1 ? ", which another" : ", which all another") +
                              (restoreFails ? " program changed during the save, were left as it wrote them"
                                            : " program changed during the save and which were left as it wrote them");
        if (restoreFails)
            QVERIFY2(cause.contains("the file could not be restored to what it held before the save: "),
                     qPrintable(cause));
        if (changedRuns == 1)
            named += which;
        QVERIFY2(cause.contains(named) && cause.contains(which), qPrintable(cause));
    }
    QCOMPARE(memory.Bytes(), expected);
}

#ifdef Q_OS_WIN
// Share mode 0 at work: another process that asks to open the file while
// the save holds it is refused, and the save goes on undisturbed.
void TestSaveGame::anotherProgramIsKeptOutDuringTheSave()
{
    writeSample(savegame::MakeSampleParty(69), 69);
    TCharacterTable table = read();
    table[0].Level += 1;
    TFileStream file(path(), TFileMode::OpenReadWrite);
    {
        TOtherProcess opener(QString::fromStdString(path()), TOtherProcess::OpenOnly);
        QCOMPARE(opener.Answer(), QString("refused %1").arg(ERROR_SHARING_VIOLATION));
    }
    QVERIFY(file.StillHeld());
    savegame::SaveParty(file, table);
    file.Close();
    QCOMPARE(read(), table);
}
#else
void TestSaveGame::otherOpenersWaitForTheSave_data()
{
    QTest::addColumn<QString>("opener");
    QTest::newRow("an opener that waits") << "exec 3<\"$0\"; echo opened";
    // A refused non-blocking open starts the lease's break all the same.
    QTest::newRow("an opener refused at once") << "dd if=\"$0\" of=/dev/null count=0 iflag=nonblock status=none";
    // Another editor looks at /proc/locks before it opens, and stays away.
    QTest::newRow("another editor") << "";
}

// The kernel's own lease break: another process asks to open the file while
// the save holds it. Until the break time has passed nobody gets in, so the
// save goes on and the opener waits for it (or was refused); an opener that
// looks first never starts a break at all.
void TestSaveGame::otherOpenersWaitForTheSave()
{
    QFETCH(QString, opener);
    writeSample(savegame::MakeSampleParty(69), 69);
    TCharacterTable table = read();
    table[0].Level += 1;
    TFileStream file(path(), TFileMode::OpenReadWrite);
    if (!file.KeepsOthersOut())
        QSKIP("no lease on this file system: only other editors are kept out");
    QProcess other;
    if (opener.isEmpty()) {
        try {
            TFileStream second(path(), TFileMode::OpenRead);
            QFAIL("a second editor got the file");
        } catch (const EFOpenError &failure) {
            QCOMPARE(failure.Cause(), std::string(InUseCause));
        }
        QVERIFY(file.StillHeld());
    } else {
        other.start("sh", {"-c", opener, QString::fromStdString(path())});
        QVERIFY(other.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!file.StillHeld(), 20000); // the opener asked
        QCOMPARE(file.HoldNow().hold, THold::Wanted);
    }
    savegame::SaveParty(file, table);
    file.Close();
    // let go of, the file is the opener's
    QVERIFY(WaitForProcessEnd(other, 20000));
    if (opener.startsWith("exec"))
        QCOMPARE(other.readAllStandardOutput(), "opened\n");
    QCOMPARE(read(), table);
}
#endif

namespace {

class TCloseRefusingStream : public ForwardingStream {
public:
    using ForwardingStream::ForwardingStream;
    void Close() override
    {
        // As the file stream reports a close refused after writes.
        throw EWriteError("Cannot close file " + FileName(),
                          TFailureReason{TFailureKind::NotClosed, SystemText(TSystemErrorKind::DeviceFault).toStdString(),
                                         SystemError(TSystemErrorKind::DeviceFault)});
    }
};

} // namespace

// The save was written, flushed and read back; only the close failed. That
// is said as what it is, not as a failed save.
void TestSaveGame::failedCloseAfterAVerifiedSaveIsANote()
{
    const Bytes original = sampleImage(70);
    TMemoryStream memory(original);
    TCloseRefusingStream stream(memory);
    TCharacterTable table;
    savegame::TPartyBytes kept = savegame::ReadParty(stream, table);
    table[3].Level += 1;
    const TCharacterTable edited = table;
    savegame::SaveParty(stream, table, kept, codepage::DefaultPage);
    try {
        savegame::CloseSavedFile(stream);
        QFAIL("a refused close went unsaid");
    } catch (const ESavedButNotClosed &note) {
        QCOMPARE(QString::fromStdString(MessageWithCause(note)),
                 "The party was saved into memory.hdr: it was written, flushed and read back before closing "
                 "the file failed: " +
                     SystemText(TSystemErrorKind::DeviceFault));
        QCOMPARE(note.Kind(), TFailureKind::NotClosed);
        QCOMPARE(note.SystemError(), SystemError(TSystemErrorKind::DeviceFault));
    }
    QCOMPARE(readFrom(memory.Bytes()), edited);
}

void TestSaveGame::steadyReadNeverMixesTwoStates_data()
{
    QTest::addColumn<QList<int>>("beforeLengths"); // which reads of the party start after a write
    QTest::addColumn<QList<int>>("beforeReads");   // which single reads come after a write
    QTest::addColumn<bool>("grows");               // the write lengthens the file, the party stays
    QTest::addColumn<bool>("settles");             // the read ends with the file's last state

    QTest::newRow("nobody writes") << QList<int>{} << QList<int>{} << false << true;
    QTest::newRow("written once, between two reads") << QList<int>{2} << QList<int>{} << false << true;
    QTest::newRow("written inside the first read") << QList<int>{} << QList<int>{40} << false << true;
    QTest::newRow("written twice, then left alone") << QList<int>{2, 3} << QList<int>{} << false << true;
    QTest::newRow("written between every two reads") << QList<int>{2, 3, 4} << QList<int>{} << false << false;
    QTest::newRow("lengthened between every two reads, the party the same")
        << QList<int>{2, 3, 4} << QList<int>{} << true << false;
}

// A read beside a writer gives one state of the file, whole, or says that
// it could not have one.
void TestSaveGame::steadyReadNeverMixesTwoStates()
{
    QFETCH(QList<int>, beforeLengths);
    QFETCH(QList<int>, beforeReads);
    QFETCH(bool, grows);
    QFETCH(bool, settles);
    TMemoryStream file(savegame::BuildSaveImage(savegame::MakeSampleParty(7), 7));
    TCharacterTable plain;
    // A field late in the party, so that a write inside the first read
    // lands behind where that read has got to.
    const savegame::TPartyBytes before = savegame::ReadParty(file, plain);
    const std::int64_t late = before[before.size() * 3 / 4].offset;
    TWrittenMeanwhile stream(file, late, beforeLengths, beforeReads, grows);

    TCharacterTable table;
    if (!settles) {
        std::string message;
        try {
            savegame::ReadPartySteadily(stream, table);
        } catch (const savegame::EChangedWhileRead &failure) {
            message = failure.what();
        }
        QCOMPARE(message, std::string("memory.hdr changed while it was read: another program is writing it. Run "
                                      "the command again when it has finished."));
        QVERIFY(table == TCharacterTable{});
        return;
    }
    const savegame::TPartyBytes read = savegame::ReadPartySteadily(stream, table);
    TCharacterTable last;
    QVERIFY(read == savegame::ReadParty(file, last));
    QVERIFY(table == last);
}

QTEST_GUILESS_MAIN(TestSaveGame)
#include "tst_savegame.moc"
