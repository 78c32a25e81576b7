// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparisons that say where two values part: QCOMPARE of two character
// tables names the first field that differs, of two byte buffers the first
// byte. FirstDifference gives the same text for QVERIFY2 messages.

#include "party.h"

#include <QByteArray>
#include <QTest>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace comparisons {

// "Character2 Level: 5", or "Character2 SkillRanks[Blade]: 4".
struct TFieldValue {
    std::string field;
    std::string value;
};

inline std::string CharacterLabel(std::size_t k) { return "Character" + std::to_string(k + 1); }

// names: one per element, or nullptr to number them.
template <std::size_t N, class T>
bool firstInArray(const std::array<T, N> &a, const std::array<T, N> &b, const std::string &field,
                  const std::string_view *names, std::pair<TFieldValue, TFieldValue> &out)
{
    for (std::size_t i = 0; i < N; ++i)
        if (a[i] != b[i]) {
            const std::string index = names ? std::string(names[i]) : std::to_string(i);
            const std::string name = field + "[" + index + "]";
            out = {{name, std::to_string(a[i])}, {name, std::to_string(b[i])}};
            return true;
        }
    return false;
}

// The first field, in the record's order, where a and b differ.
inline std::pair<TFieldValue, TFieldValue> FirstFieldDifference(const TCharacterTable &a,
                                                                const TCharacterTable &b)
{
    static constexpr std::array<std::string_view, StatCount> Stats = {"Might", "Magic", "Endurance",
                                                                      "Accuracy", "Speed", "Luck"};
    static constexpr std::array<std::string_view, ResistanceCount> Resistances = {
        "Elemental", "Dark", "Light", "Spirit", "Physical"};
    std::pair<TFieldValue, TFieldValue> out;
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        const TCharacter &x = a[k];
        const TCharacter &y = b[k];
        const std::string who = CharacterLabel(k) + " ";
        const auto number = [&](const char *name, std::uint32_t u, std::uint32_t v) {
            if (u == v)
                return false;
            out = {{who + name, std::to_string(u)}, {who + name, std::to_string(v)}};
            return true;
        };
        if (firstInArray(x.Name, y.Name, who + "Name", nullptr, out) ||
            number("Level", x.Level, y.Level) || number("Experience", x.Experience, y.Experience) ||
            number("HitPoints", x.HitPoints, y.HitPoints) ||
            firstInArray(x.Resistances, y.Resistances, who + "Resistances", Resistances.data(), out) ||
            number("SkillListCount", x.SkillListCount, y.SkillListCount) ||
            firstInArray(x.SlotMarkers, y.SlotMarkers, who + "SlotMarkers", nullptr, out) ||
            number("ClassIndex", x.ClassIndex, y.ClassIndex) ||
            number("SkillPoints", x.SkillPoints, y.SkillPoints) ||
            firstInArray(x.Stats, y.Stats, who + "Stats", Stats.data(), out) ||
            firstInArray(x.PotionFlags, y.PotionFlags, who + "PotionFlags", Stats.data(), out) ||
            firstInArray(x.SkillLevels, y.SkillLevels, who + "SkillLevels", SkillNames.data(), out) ||
            firstInArray(x.SkillRanks, y.SkillRanks, who + "SkillRanks", SkillNames.data(), out))
            return out;
    }
    return out;
}

inline std::string FirstDifference(const TCharacterTable &a, const TCharacterTable &b)
{
    if (a == b)
        return "no difference";
    const auto [x, y] = FirstFieldDifference(a, b);
    return x.field + ": " + x.value + " against " + y.value;
}

// The first byte where a and b differ, or where the shorter one ends.
inline std::string FirstDifference(const char *a, std::size_t sizeA, const char *b, std::size_t sizeB)
{
    std::size_t i = 0;
    while (i < sizeA && i < sizeB && a[i] == b[i])
        ++i;
    if (i == sizeA && i == sizeB)
        return "no difference";
    const auto at = [](const char *bytes, std::size_t size, std::size_t i) {
        return i < size ? std::to_string(std::uint8_t(bytes[i])) : std::string("the end");
    };
    return "byte " + std::to_string(i) + ": " + at(a, sizeA, i) + " against " + at(b, sizeB, i) +
           " (" + std::to_string(sizeA) + " and " + std::to_string(sizeB) + " bytes)";
}

inline std::string FirstDifference(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b)
{
    return FirstDifference(reinterpret_cast<const char *>(a.data()), a.size(),
                           reinterpret_cast<const char *>(b.data()), b.size());
}

inline std::string FirstDifference(const QByteArray &a, const QByteArray &b)
{
    return FirstDifference(a.constData(), std::size_t(a.size()), b.constData(), std::size_t(b.size()));
}

} // namespace comparisons

namespace QTest {

// Each side shows only where the two part.
inline char *toString(const comparisons::TFieldValue &side)
{
    return qstrdup((side.field + " = " + side.value).c_str());
}

inline bool qCompare(const TCharacterTable &t1, const TCharacterTable &t2, const char *actual,
                     const char *expected, const char *file, int line)
{
    const auto [x, y] = comparisons::FirstFieldDifference(t1, t2);
    return compare_helper(
        t1 == t2, "The character tables differ", [&x] { return toString(x); },
        [&y] { return toString(y); }, actual, expected, file, line);
}

inline bool bytesCompare(const std::string &difference, bool same, const char *actual,
                         const char *expected, const char *file, int line)
{
    const std::string message = "The bytes differ first at " + difference;
    return compare_helper(same, message.c_str(), actual, expected, file, line);
}

inline bool qCompare(const std::vector<std::uint8_t> &t1, const std::vector<std::uint8_t> &t2,
                     const char *actual, const char *expected, const char *file, int line)
{
    return bytesCompare(t1 == t2 ? std::string() : comparisons::FirstDifference(t1, t2), t1 == t2,
                        actual, expected, file, line);
}

inline bool qCompare(const QByteArray &t1, const QByteArray &t2, const char *actual,
                     const char *expected, const char *file, int line)
{
    return bytesCompare(t1 == t2 ? std::string() : comparisons::FirstDifference(t1, t2), t1 == t2,
                        actual, expected, file, line);
}

} // namespace QTest
