// SPDX-License-Identifier: GPL-3.0-or-later
// Times the read walk and the save on a sample savegame, and mm9party's
// parse of 16 MiB of edits of shapes no edits have.
//   bench_walks [--benchmark options]
//   bench_walks --once read|save FILE   (one read, or one read and an
//                                        all-fields save, for strace -c)

#include "format/savegame.h"
#include "partyedits.h"
#include "partyjson.h"
#include "samplesave.h"
#include "streamdoubles.h"
#include "system/filestream.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string samplePath()
{
    static const std::string path = [] {
        std::string p = "/tmp/mm9bench-" + std::to_string(getpid()) + ".hdr";
        const auto image = savegame::MakeSampleSave(9);
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char *>(image.data()), std::streamsize(image.size()));
        return p;
    }();
    return path;
}

// The walk alone, on an open stream.
void BM_ReadWalk(benchmark::State &state)
{
    TFileStream stream(samplePath(), TFileMode::OpenRead);
    TCharacterTable table;
    for (auto _ : state)
        savegame::ReadParty(stream, table);
}

// Passes everything on but the flush, to time the save apart from the disk.
class NoSyncStream : public ForwardingStream {
public:
    using ForwardingStream::ForwardingStream;
    int SyncToDevice() override { return 0; }
};

TCharacterTable sampleTable()
{
    TCharacterTable table;
    TFileStream stream(samplePath(), TFileMode::OpenRead);
    savegame::ReadParty(stream, table);
    return table;
}

enum TSaveKind {
    Unchanged,
    OneField,
    AllFields
};

using TTablePair = std::array<TCharacterTable, 2>;

// Two parties that differ in as many fields as the kind says; saved in
// turn, every save writes those fields. Made before the save's stream is
// opened, which keeps every other stream out.
TTablePair tablesFor(TSaveKind kind)
{
    TTablePair tables = {sampleTable(), sampleTable()};
    if (kind == OneField)
        tables[1][2].Level += 1;
    if (kind == AllFields)
        EditEveryField(tables[1], 9);
    return tables;
}

void saveLoop(benchmark::State &state, TStream &stream, TTablePair &tables)
{
    int turn = 0;
    for (auto _ : state)
        savegame::SaveParty(stream, tables[std::size_t(turn ^= 1)]);
}

void BM_Save(benchmark::State &state)
{
    TTablePair tables = tablesFor(TSaveKind(state.range(0)));
    TFileStream file(samplePath(), TFileMode::OpenReadWrite);
    NoSyncStream stream(file);
    saveLoop(state, stream, tables);
}

// The same with fsync: mostly the disk's time, not the editor's.
void BM_SaveWithFsync(benchmark::State &state)
{
    TTablePair tables = tablesFor(TSaveKind(state.range(0)));
    TFileStream stream(samplePath(), TFileMode::OpenReadWrite);
    saveLoop(state, stream, tables);
}

// The whole Open command's file work: open, lock, walk, close.
void BM_OpenCommand(benchmark::State &state)
{
    TCharacterTable table;
    for (auto _ : state) {
        TFileStream stream(samplePath(), TFileMode::OpenRead);
        savegame::ReadParty(stream, table);
    }
}

// 16 MiB of edits, just under mm9party's limit, in shapes that cannot be
// edits: each must be refused while it is scanned, long before Qt's parser
// could build it (a second or more, and gigabytes, for 8 M numbers).
enum TEditsShape {
    NumbersInAField, // {"characters":[{"SkillLevels":[1,1,1,...
    NumbersAtTheTop, // [1,1,1,...
    Nested,          // {"characters":[{"Stats":[[[[...
    ManyKeys,        // {"characters":[{"k0":1,"k1":1,...
    ManyCharacters,  // {"characters":[{},{},{},...
};

QByteArray bigEdits(TEditsShape shape)
{
    constexpr qsizetype Size = 16 << 20;
    QByteArray text;
    text.reserve(Size + 64);
    const char *start[] = {R"({"characters":[{"SkillLevels":[)", "[", R"({"characters":[{"Stats":)",
                           R"({"characters":[{)", R"({"characters":[)"};
    text += start[shape];
    for (int i = 0; text.size() < Size; ++i) {
        if (shape == Nested)
            text += '[';
        else if (shape == ManyKeys)
            text += "\"k" + QByteArray::number(i) + "\":1,";
        else if (shape == ManyCharacters)
            text += "{},";
        else
            text += "1,";
    }
    return text;
}

void BM_RefuseBigEdits(benchmark::State &state)
{
    const QByteArray text = bigEdits(TEditsShape(state.range(0)));
    for (auto _ : state) {
        try {
            partyjson::ParseEdits(text);
            state.SkipWithError("a shape no edits have was taken");
        } catch (const partyjson::EEditError &) {
        }
    }
}

void saveKinds(benchmark::internal::Benchmark *b)
{
    b->ArgName("unchanged0_one1_all2")->Arg(Unchanged)->Arg(OneField)->Arg(AllFields);
}

BENCHMARK(BM_ReadWalk)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_OpenCommand)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_Save)->Apply(saveKinds)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_SaveWithFsync)->Apply(saveKinds)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_RefuseBigEdits)
    ->ArgName("field0_top1_nested2_keys3_characters4")
    ->DenseRange(NumbersInAField, ManyCharacters)
    ->Unit(benchmark::kMillisecond);

int runOnce(const char *walk, const char *path)
{
    TCharacterTable table;
    {
        TFileStream stream(path, TFileMode::OpenRead);
        savegame::ReadParty(stream, table);
    }
    if (std::strcmp(walk, "save") == 0) {
        EditEveryField(table, 9);
        TFileStream stream(path, TFileMode::OpenReadWrite);
        savegame::SaveParty(stream, table);
        stream.Close();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0)
        return runOnce(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(samplePath().c_str());
}
