// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Savegame files on disk for tests, made by the project's own sample builder.

#include "format/savegamelayout.h"
#include "handlayout.h"
#include "samplesave.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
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

// A sample savegame with these four names (each up to its first zero, or
// cut to the name's width).
inline Bytes namedSave(std::uint32_t seed, const std::array<QByteArray, CharacterCount> &names)
{
    savegame::TSampleParty party = savegame::MakeSampleParty(seed);
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        party.table[k].Name.fill(0);
        std::copy_n(names[k].begin(), std::min<qsizetype>(names[k].size(), NameLength), party.table[k].Name.begin());
    }
    return savegame::BuildSaveImage(party, seed);
}

// Parties as the Czech (1250), Russian (1251) and Greek (1253) editions
// wrote them: Šťastný, Ťapka, Žofie, Zdeněk (0x9D and 0x8D are letters 1252
// leaves undefined); Алексей, Мария, Дмитрий, Ольга; Ελένη, Νίκος, Γιώργος,
// Αλέξανδρος.
inline const std::array<QByteArray, CharacterCount> CzechParty = {"\x8A\x9D"
                                                                  "astn\xFD",
                                                                  "\x8D"
                                                                  "apka",
                                                                  "\x8E"
                                                                  "ofie",
                                                                  "Zden\xEC"
                                                                  "k"};
inline const std::array<QByteArray, CharacterCount> RussianParty = {
    "\xC0\xEB\xE5\xEA\xF1\xE5\xE9", "\xCC\xE0\xF0\xE8\xFF", "\xC4\xEC\xE8\xF2\xF0\xE8\xE9", "\xCE\xEB\xFC\xE3\xE0"};
inline const std::array<QByteArray, CharacterCount> GreekParty = {
    "\xC5\xEB\xDD\xED\xE7", "\xCD\xDF\xEA\xEF\xF2", "\xC3\xE9\xFE\xF1\xE3\xEF\xF2", "\xC1\xEB\xDD\xEE\xE1\xED\xE4\xF1\xEF\xF2"};

// The part of a Wine prefix's system.reg that says its ANSI code page, as
// Wine writes it at each start.
inline QByteArray systemRegWithAnsiPage(int page)
{
    return "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
           "[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage] 1797597959\n#time=1dd8eedbb4e6698\n"
           "\"ACP\"=\"" +
           QByteArray::number(page) + "\"\n\"MACCP\"=\"10000\"\n\"OEMCP\"=\"866\"\n\n";
}

// A Wine prefix at folder (system.reg beside drive_c) that last ran under
// that code page.
inline bool makePrefix(const QString &folder, int page)
{
    return QDir().mkpath(folder + "/drive_c") && writeFile(folder + "/system.reg", systemRegWithAnsiPage(page));
}
