// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Savegame files on disk for tests, made by the project's own sample builder.

#include "handlayout.h"
#include "samplesave.h"
#include "savegamelayout.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// The same, for tests that name files and hold bytes the Qt way.
inline QByteArray toQByteArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline void writeBytes(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void putLE32(Bytes &bytes, std::int64_t offset, std::uint32_t value)
{
    savegame::EncodeLE32(value, bytes.data() + offset);
}

inline std::uint32_t getLE32(const Bytes &bytes, std::int64_t offset)
{
    return savegame::DecodeLE32(bytes.data() + offset);
}

// A sample party with every layout count set by the caller.
inline savegame::TSampleParty shapedParty(std::uint32_t seed, std::int32_t a, std::uint32_t b,
                                          std::array<std::uint32_t, MarkerCount> markers)
{
    savegame::TSampleParty party = savegame::MakeSampleParty(seed);
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        party.entryCounts[k] = a;
        party.table[k].SkillListCount = b;
        party.table[k].SlotMarkers = markers;
    }
    return party;
}
