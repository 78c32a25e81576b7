// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparisons that say where two values part: QCOMPARE of two character
// tables names the first field that differs, of two byte buffers the first
// byte. FirstDifference gives the same text for QVERIFY2 messages.

#include "format/characterfields.h"
#include "format/party.h"
#include "format/savegamelayout.h"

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

// "Stats[Might]": an element as the comparisons name it; the name and the
// slot markers are numbered.
inline std::string ElementLabel(const TCharacterField &field, std::size_t i)
{
    if (!field.isArray)
        return std::string(field.key);
    const TElementNames &names = field.names;
    const std::string element = !names.subjects.empty() ? std::string(names.subjects[i]) : std::to_string(i);
    return std::string(field.key) + "[" + element + "]";
}

// The first element, in the order of CharacterFields, where a and b differ.
inline std::pair<TFieldValue, TFieldValue> FirstFieldDifference(const TCharacterTable &a,
                                                                const TCharacterTable &b)
{
    for (std::size_t k = 0; k < CharacterCount; ++k)
        for (const TCharacterField &field : CharacterFields)
            for (std::size_t i = 0; i < field.count; ++i) {
                const std::uint32_t u = field.get(a[k], i);
                const std::uint32_t v = field.get(b[k], i);
                if (u == v)
                    continue;
                const std::string name = savegame::CharacterName(k) + " " + ElementLabel(field, i);
                return {{name, std::to_string(u)}, {name, std::to_string(v)}};
            }
    return {};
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

// The message carries both sides itself: the overload that takes them as
// callbacks is deprecated from Qt 6.8 on, and its replacement is not in 6.4.
inline bool qCompare(const TCharacterTable &t1, const TCharacterTable &t2, const char *actual,
                     const char *expected, const char *file, int line)
{
    if (t1 == t2)
        return compare_helper(true, "The character tables differ", actual, expected, file, line);
    const auto [x, y] = comparisons::FirstFieldDifference(t1, t2);
    const std::string message = std::string("The character tables differ\n   Actual   (") + actual +
                                "): " + x.field + " = " + x.value + "\n   Expected (" + expected +
                                "): " + y.field + " = " + y.value;
    return compare_helper(false, message.c_str(), actual, expected, file, line);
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
