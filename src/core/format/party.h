// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The party: the four character records the editor holds, and the rank and
// class vocabularies through which the window names ranks and classes.

#include <array>
#include <cstdint>
#include <string_view>

constexpr unsigned CharacterCount = 4;
constexpr std::size_t NameLength = 65;
constexpr std::size_t StatCount = 6;
constexpr std::size_t ResistanceCount = 5;
constexpr std::size_t SkillCount = 23;
constexpr std::size_t MarkerCount = 16;

// A rank in editor form is an index into RankNames; the savegame stores
// "N/A" as -1, the editor as RankNotAvailable so it can index the list.
constexpr std::uint32_t RankNotAvailable = 4;
constexpr std::uint32_t FileRankNotAvailable = 0xFFFFFFFFu;

// The skills stay grouped as the window shows them.
// clang-format off
enum class TStat : std::size_t { Might, Magic, Endurance, Accuracy, Speed, Luck };
enum class TResistance : std::size_t { Elemental, Dark, Light, Spirit, Physical };

// The order in which records and savegame hold skill levels and ranks.
enum class TSkill : std::size_t {
    Blade, Cudgel, Bow, Spear, Throw, Unarmed,
    Armor, Dodge, Shield,
    Elemental, Dark, Light, Spirit,
    Armsmaster, DisarmTrap, Merchant, Perception, RepairItem, IDItem, IDMonster,
    BodyBuilding, Learning, Meditation
};
// clang-format on

inline constexpr std::array<std::string_view, SkillCount> SkillNames = {
    "Blade", "Cudgel", "Bow", "Spear", "Throw", "Unarmed",
    "Armor", "Dodge", "Shield",
    "Elemental", "Dark", "Light", "Spirit",
    "Armsmaster", "Disarm Trap", "Merchant", "Perception", "Repair Item", "ID Item",
    "ID Monster", "Body Building", "Learning", "Meditation"};

// As the window's labels name them, in the order of TStat and TResistance.
inline constexpr std::array<std::string_view, StatCount> StatNames = {
    "Might", "Magic", "Endurance", "Accuracy", "Speed", "Luck"};
inline constexpr std::array<std::string_view, ResistanceCount> ResistanceNames = {
    "Elemental", "Dark", "Light", "Spirit", "Physical"};

inline constexpr std::array<std::string_view, 5> RankNames = {"Normal", "Expert", "Master",
                                                              "GM", "N/A"};

inline constexpr std::array<std::string_view, 14> ClassNames = {
    "Fighter", "Mercenary", "Crusader", "Assassin", "Gladiator", "Ranger", "Palladin",
    "Initiate", "Scholar", "Healer", "Mage", "Lich", "Priest", "Druid"};

// What a player may store, in the window and with mm9party alike: numbers
// are typed as signed 32-bit and negatives are refused; class and rank are
// indexes into their vocabularies; a potion flag is one byte.
constexpr std::uint32_t MaxNumber = 2147483647;
constexpr std::uint32_t MaxClassIndex = ClassNames.size() - 1;
constexpr std::uint32_t MaxRank = RankNames.size() - 1;
constexpr std::uint32_t MaxPotionFlag = 255;

struct TCharacter {
    std::array<std::uint8_t, NameLength> Name{};
    std::array<std::uint32_t, StatCount> Stats{};
    std::array<std::uint32_t, ResistanceCount> Resistances{};
    std::uint32_t HitPoints = 0;
    std::uint32_t Experience = 0;
    std::uint32_t Level = 0;
    std::uint32_t ClassIndex = 0;
    std::uint32_t SkillPoints = 0;
    std::array<std::uint32_t, SkillCount> SkillLevels{};
    std::array<std::uint32_t, SkillCount> SkillRanks{};
    std::uint32_t SkillListCount = 0;
    std::array<std::uint32_t, MarkerCount> SlotMarkers{};
    std::array<std::uint8_t, StatCount> PotionFlags{};

    bool operator==(const TCharacter &) const = default;

    std::uint32_t &Stat(TStat s) { return Stats[static_cast<std::size_t>(s)]; }
    std::uint32_t &Resistance(TResistance r) { return Resistances[static_cast<std::size_t>(r)]; }
    std::uint32_t &SkillLevel(TSkill s) { return SkillLevels[static_cast<std::size_t>(s)]; }
    std::uint32_t &SkillRank(TSkill s) { return SkillRanks[static_cast<std::size_t>(s)]; }
};

// The four records, indexed by the selected tab. Indexing past the party
// fails with "Range check error" rather than touching memory it does not own.
class TCharacterTable {
public:
    TCharacter &operator[](std::size_t index);
    const TCharacter &operator[](std::size_t index) const;
    bool operator==(const TCharacterTable &) const = default;

    std::array<TCharacter, CharacterCount> entries{};
};

// The editor's one table; zero at start and never cleared.
extern TCharacterTable Characters;

// Index of a rank name (0..4) or class name (0..13); -1 for anything else.
// Exact and case-sensitive; either vocabulary is accepted for any box.
std::int32_t NameToIndex(std::string_view text);

// Rank conversions between savegame form (-1 for "N/A") and editor form (4).
void RanksFromFile(TCharacterTable &table, std::size_t index);
void RanksToFile(TCharacterTable &table, std::size_t index);
