// Times the read and the write walk on a sample savegame.
//   bench_walks [--benchmark options]
//   bench_walks --once read|save FILE   (one walk, for strace -c)

#include "filestream.h"
#include "samplesave.h"
#include "savegame.h"
#include "streamdoubles.h"

#include <benchmark/benchmark.h>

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

// Passes everything on but the flush, to time the walk apart from the disk.
class NoSyncStream : public ForwardingStream {
public:
    using ForwardingStream::ForwardingStream;
    void Flush() override {}
};

TCharacterTable sampleTable()
{
    TCharacterTable table;
    TFileStream stream(samplePath(), TFileMode::OpenRead);
    savegame::ReadParty(stream, table);
    return table;
}

// The save's walks: check, write and read back, without the flush to disk.
void BM_WriteWalk(benchmark::State &state)
{
    TCharacterTable table = sampleTable();
    TFileStream file(samplePath(), TFileMode::OpenReadWrite);
    NoSyncStream stream(file);
    for (auto _ : state)
        savegame::SaveParty(stream, table);
}

// The same with fsync: mostly the disk's time, not the editor's.
void BM_WriteWalkWithFsync(benchmark::State &state)
{
    TCharacterTable table = sampleTable();
    TFileStream stream(samplePath(), TFileMode::OpenReadWrite);
    for (auto _ : state)
        savegame::SaveParty(stream, table);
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

BENCHMARK(BM_ReadWalk)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_WriteWalk)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_WriteWalkWithFsync)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_OpenCommand)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly();

int runOnce(const char *walk, const char *path)
{
    TCharacterTable table;
    {
        TFileStream stream(path, TFileMode::OpenRead);
        savegame::ReadParty(stream, table);
    }
    if (std::strcmp(walk, "save") == 0) {
        TFileStream stream(path, TFileMode::OpenReadWrite);
        savegame::SaveParty(stream, table);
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
