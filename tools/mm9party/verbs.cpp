// SPDX-License-Identifier: GPL-3.0-or-later
#include "verbs.h"

#include "partyjson.h"
#include "samplefile.h"
#include "standardoutput.h"
#include "system/plainfiles.h"
#include "system/showntext.h"

#include "format/characterfields.h"
#include "format/codepage.h"
#include "format/codepagerules.h"
#include "format/savegame.h"
#include "samplesave.h"
#include "search/savegamesearch.h"
#include "system/failures.h"
#include "system/fileinfo.h"
#include "system/filestream.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The help of --seed in Verbs() states this number by hand, so the two have to change together.
constexpr std::uint32_t DefaultSeed = 9;

// These promises are kept by samplefile::WriteNew and samplefile::Replace; a change to what they
// refuse or preserve has to be carried over here by hand.
const char *const SampleHelp =
    "Writes a synthetic savegame to OUT.hdr: random bytes wherever the editor\n"
    "owns nothing, and a believable party of four. The same seed always gives\n"
    "the same file.\n"
    "\n"
    "An existing OUT.hdr is left alone unless --force is given. Then it is\n"
    "replaced as a whole through a temporary file beside it, which gets the\n"
    "old file's owner and mode before it is renamed over the old name. Still\n"
    "refused, and left alone: a file without any write permission bit (even\n"
    "for root), a file whose owner could not be kept, anything but a regular\n"
    "file, and a symbolic link (give the name of the file it points to).";

// The same words for every verb that shows names, and for mm9edit's help.
std::string WithCodePageHelp(const std::string &help)
{
    // The help passed in must end without a line break, since the empty line between the two parts
    // is added here.
    return help + "\n\n" + std::string(codepage::RulesHelp());
}

// Every verb that shows names takes it: the list of verbs leaves it out.
const TOption CodePageOption = {"codepage", "N", "Show names in code page N: 874, 1250 to 1258.", false};

// --codepage, for every name shown from here on.
void TakeCodePage(const TCommand &command)
{
    // Without the option nothing is set, and codepage::ChoiceFor is left to choose a page for each
    // file.
    const std::optional<std::string> text = command.Value(CodePageOption.name);
    if (!text)
        return;
    // The code after a UsageError counts on it not returning: from the next statement on, page is
    // known to hold a value.
    const std::optional<int> page = codepage::ParsePage(*text);
    if (!page)
        UsageError("--codepage takes one of " + codepage::PageList() + ", not '" + Excerpt(*text) + "'");
    // This is state shared by the whole program, not a value handed on. A verb therefore has to
    // call TakeCodePage before its first codepage::ChoiceFor or search, or the page given would
    // come too late.
    codepage::SetGivenPage(page);
}

// The verbs' helps are wrapped at most this wide.
constexpr std::size_t HelpWidth = 74;

// "Might, Magic, Endurance, Accuracy, Speed, Luck": the field's elements,
// as their own names call them.
std::string ElementSubjects(std::size_t field)
{
    const TElementNames &names = CharacterFields[field].names;
    std::string text;
    for (std::size_t i = 0; i < names.subjects.size(); ++i) {
        if (i != 0)
            text += ", ";
        text += names.subjects[i];
    }
    return text;
}

// "0 Normal, 1 Expert, ...": the ranks by the numbers that stand for them.
std::string NumberedRanks()
{
    // The position in RankNames is the number that a savegame stores for the rank, so the list can
    // be read as a key to the values dump prints.
    std::string text;
    for (std::size_t rank = 0; rank < RankNames.size(); ++rank)
        text += (rank == 0 ? "" : ", ") + std::to_string(rank) + " " + std::string(RankNames[rank]);
    return text;
}

// What dump's list of keys says about a field in brackets, where its key
// alone does not tell enough; most fields need nothing.
std::string KeyNote(std::size_t field)
{
    // Case labels are compile-time constants, so the fields are found by their keys wherever they
    // stand in the table, and moving a field needs no change here.
    switch (field) {
    case FieldIndex("Stats"):
    case FieldIndex("Resistances"): return ElementSubjects(field);
    case FieldIndex("PotionFlags"): return "one per stat";
    case FieldIndex("SkillRanks"):
        // The count and the ranks both come from the tables, so the note follows them when a skill
        // or a rank is added.
        return std::to_string(CharacterFields[field].count) + " skills in the window's order; ranks " + NumberedRanks();
    default: return {};
    }
}

// A field without a note whose elements the next field names alike goes
// with it, under its note: "SkillLevels and SkillRanks (23 skills ...)".
bool ListedWithNext(std::size_t field)
{
    // The bound is tested first because the field at field + 1 is read below. A field with a note
    // of its own is never joined to the next one, or its note would be lost.
    if (field + 1 >= CharacterFields.size() || !KeyNote(field).empty())
        return false;
    const TElementNames &names = CharacterFields[field].names;
    const TElementNames &next = CharacterFields[field + 1].names;
    // Two fields without element names would compare as equal, so an empty list is ruled out
    // first; otherwise neighbouring single numbers would be run together as one entry.
    return !names.subjects.empty() && std::ranges::equal(names.subjects, next.subjects);
}

// "A, B and C".
std::string InWords(const std::vector<std::string> &items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The separator is chosen before each item but the first. With three items, i = 1 gives ",
        // " and i = 2, the last, gives " and ", which makes "A, B and C"; two items get only " and
        // ", and a single one gets nothing.
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// "Each character has the keys Name, NameBytes, ..., SkillListCount and
// SlotMarkers.": every key dump prints, in its order.
std::string DumpKeysSentence()
{
    std::vector<std::string> entries;
    for (std::size_t f = 0; f < CharacterFields.size(); ++f) {
        // Taken before the inner loop moves f on, so that it speaks of the entry's first field.
        const bool shown = CharacterFields[f].use == TFieldUse::Shown;
        std::string entry(CharacterFields[f].key);
        // This loop advances the outer loop's own f, so a field joined here does not get an entry
        // of its own as well. With SkillLevels at f and SkillRanks next, the entry becomes
        // "SkillLevels and SkillRanks" and f stands on SkillRanks, whose note is then the one
        // added below.
        while (ListedWithNext(f))
            entry += " and " + std::string(CharacterFields[++f].key);
        if (const std::string note = KeyNote(f); !note.empty())
            entry += " (" + note + ")";
        entries.push_back(entry);
        // The raw bytes are no field of the table, so their key is put in by hand, right after the
        // field that is shown as text.
        if (shown)
            entries.emplace_back(partyjson::NameBytesKey);
    }
    return "Each character has the keys " + InWords(entries) + ".";
}

// The list of keys comes from the field table: a new field is listed
// without a word here. The rest of its paragraph is wrapped by hand: its
// first line goes on the list's last line where there is room for it.
const std::string &DumpHelp()
{
    // Built on the first call and kept until the program ends, so references and c_str() pointers
    // to it stay good.
    static const std::string help = [] {
        std::string text = "Prints the four characters of FILE.hdr as JSON:\n"
                           "  {\"characters\": [{...}, {...}, {...}, {...}]}\n";
        AppendWrapped(text, DumpKeysSentence(), HelpWidth);
        // The text so far ends in the middle of a line, which is why the part added below begins
        // with a line break.
        AppendOnLine(text, "Name is the text before the first zero byte, one", HelpWidth);
        return text +
               "\n"
               "character per byte in the code page chosen for the file (see below; a\n"
               "byte the code page leaves undefined appears as the character of its own\n"
               "number, U+0081 for 0x81); NameBytes is all 65 bytes in hexadecimal.\n"
               "\"codePage\" says which code page that was and why:\n"
               "  \"codePage\": {\"number\": 1251, \"from\": \"prefix\"}\n"
               "The file is only read.\n"
               "\n"
               "With --editable the output applies back to the same file unchanged:\n"
               "'mm9party apply FILE.hdr -' accepts it as it is. It has no names and no\n"
               "\"codePage\".";
    }();
    return help;
}

// Edits are a few kilobytes; the limit only stops a runaway input.
constexpr std::size_t MaxEditsMiB = 16;
// Shifting by 20 turns MiB into bytes: 16 << 20 is 16777216. The help and the refusal print
// MaxEditsMiB, so all three follow one number.
constexpr std::size_t MaxEditsSize = MaxEditsMiB << 20;

// "Limits: ClassIndex 13, PotionFlags 255, SkillRanks 4, others 2147483647.":
// each editable field's largest value, from the field table, on one line a
// script can read (scripts/fault-save.sh does).
std::string LimitsLine()
{
    std::string line = "Limits:";
    // Only editable fields whose limit differs from the common one are named; the rest are covered
    // by "others" at the end.
    for (const TCharacterField &field : CharacterFields)
        if (field.use == TFieldUse::Editable && field.maximum != MaxNumber) {
            // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict)
            // about a chain of string additions here.
            line += ' ';
            line += field.key;
            line += ' ';
            line += std::to_string(field.maximum);
            // Each named field brings its own comma, so the closing " others " fits after the last
            // of them and equally well directly after "Limits:" when no field is named.
            line += ',';
        }
    line += " others ";
    line += std::to_string(MaxNumber);
    line += '.';
    return line;
}

// The ranges and the size limit come from the constants that enforce them.
const std::string &ApplyHelp()
{
    // A static string, for Verbs() hands out a pointer into it. LimitsLine() has to keep a line to
    // itself in this text, with a line break on either side, because a script picks it out.
    static const std::string help =
        "Reads the party of FILE.hdr, changes the fields given in EDITS.json ('-'\n"
        "reads standard input) and saves the party into FILE.hdr in place, as the\n"
        "editor's File > Save does: the save is planned to fit the file first,\n"
        "only the fields whose values differ are written, the file is flushed to\n"
        "disk and the written fields are read back; a save that fails after its\n"
        "first write puts the file back as it was and says so.\n"
        "\n"
        "EDITS.json has the shape that dump prints, with any subset of fields:\n"
        "  {\"characters\": [{\"index\": 2, \"Level\": 30, \"Stats\": [50,50,50,50,50,50]}]}\n"
        "A character object edits the character at its position in the array, or\n"
        "the one its \"index\" (0 to " +
        std::to_string(CharacterCount - 1) +
        ") names. Arrays must have their full length.\n"
        "Values must be whole numbers: ClassIndex 0 to " +
        std::to_string(MaxClassIndex) + ", SkillRanks 0 to " + std::to_string(MaxRank) +
        ",\n"
        "PotionFlags 0 to " +
        std::to_string(MaxPotionFlag) + ", everything else 0 to " + std::to_string(MaxNumber) +
        "; a value equal to\n"
        "the one the file holds is accepted even outside these ranges, so what\n"
        "'dump --editable' prints applies back unchanged. Name, NameBytes,\n"
        "SkillListCount and SlotMarkers cannot be changed ('dump --editable'\n"
        "leaves them out). A key may appear only once in an object. A number is\n"
        "judged as written: 60.0 and 6e1 are 60, 60.0000000000000001 is no whole\n"
        "number; 007, 0x10 and 60. are not JSON and are refused. EDITS.json\n"
        "may have at most " +
        std::to_string(MaxEditsMiB) +
        " MiB. All edits are checked before anything is\n"
        "written; on any fault nothing is written.\n" +
        LimitsLine() +
        "\n"
        "\n"
        "The changed values are listed on standard output in diff's words\n"
        "(Character1: Might: 15 -> 30); when no value changes,\n"
        "nothing is written and the report says so. When the save\n"
        "succeeded but that list could not be written, or only closing the file\n"
        "failed after the save was verified, a note on standard error says so\n"
        "and the exit status is still 0.";
    return help;
}

// The range 1 to 4 is written out here, as it is in the messages of ParseCharacterNumber and the
// options in Verbs(), so a change of CharacterCount would have to be made in each of these by
// hand.
const char *const CopyHelp =
    "Copies every editable value of character N of SOURCE.hdr into character\n"
    "M of TARGET.hdr and saves TARGET.hdr in place, as apply saves it. N and M\n"
    "count from 1 to 4, as the window's tabs Character1 to Character4 do\n"
    "(apply's \"index\" counts from 0). SOURCE.hdr is only read; it may be\n"
    "TARGET.hdr itself. The name stays as it is: a save never writes a name.\n"
    "\n"
    "The values pass apply's checks: one past what a player may type is\n"
    "refused unless the target's character already holds it, and then\n"
    "nothing is written. The changed values are listed as apply lists them.\n"
    "\n"
    "With --fields, only the fields named are copied, for example\n"
    "  --fields Stats,SkillLevels,SkillRanks";

// The exit statuses promised here are made in two places: RunDiff returns 0 or 1, and the entry in
// Verbs() gives ExitUsage as its status for trouble, where other verbs give ExitFailure.
const char *const DiffHelp =
    "Reads the parties of A.hdr and B.hdr (both files are only read) and\n"
    "prints one line for each value that differs, read-only fields included,\n"
    "character by character in the order of the editor's window, with the\n"
    "names its tabs and labels use:\n"
    "  Character2: Dodge rank: Normal -> Master\n"
    "  Character4: Endurance: 40 -> 50\n"
    "The value of A.hdr comes first. A class or rank past the editor's lists\n"
    "shows its number; texts are quoted as in JSON. Names are compared by\n"
    "their bytes, and each is shown in its own file's code page.\n"
    "\n"
    "With --keys, each line names the value by dump's keys and order instead,\n"
    "for programs: characters[1].Stats[2]: 40 50\n"
    "\n"
    "Exit status as diff(1): 0 when the parties are the same, 1 when they\n"
    "differ, 2 on any trouble (a file that cannot be read, a bad command\n"
    "line, output that cannot be written).";

// The places, the depths and the one second of waiting are stated by hand and are not taken from
// the search's constants, so a change in savegamesearch has to be repeated here.
const char *const FindHelp =
    "Lists every Might and Magic 9 savegame found, newest first: its path,\n"
    "when it was last written, and its party (each character's name, class\n"
    "and level). A savegame is a *.hdr file (any letter case) that the\n"
    "editor's read walk accepts and whose four names are printable text; any\n"
    "other *.hdr (an image's header, a file cut short) is left out. Files are\n"
    "only read.\n"
    "\n"
    "Without FOLDER the usual places are searched. On Linux: $WINEPREFIX,\n"
    "~/.wine, ~/.local/share/wineprefixes/*; every Steam library (native,\n"
    "Flatpak, Snap, and those its libraryfolders.vdf lists, SD cards too) with\n"
    "steamapps/common and each Proton prefix in steamapps/compatdata; Lutris's\n"
    "prefixes and ~/Games; Heroic's prefixes and games and ~/Games/Heroic;\n"
    "Bottles (native and Flatpak), CrossOver and PlayOnLinux. On Windows:\n"
    "Program Files and Program Files (x86) and the folders at the root of\n"
    "every fixed drive, every Steam library, and %LOCALAPPDATA%\\VirtualStore.\n"
    "Folders given on the command line are searched instead.\n"
    "\n"
    "The search goes at most 10 folders deep (5 below a Windows drive's root),\n"
    "follows no link, passes over the windows and ProgramData folders of a\n"
    "prefix's drive_c (and the system's folders at a Windows drive's root) and\n"
    "any folder it may not read. When nothing is found and folders were left\n"
    "below that depth, the message says so.\n"
    "\n"
    "A game under Program Files that is not run as an administrator saves into\n"
    "%LOCALAPPDATA%\\VirtualStore instead, and loads what it finds there: a file\n"
    "under Program Files with such a copy is marked \"shadowed\", and its copy\n"
    "as the one the game loads. --newest never picks a shadowed file.\n"
    "\n"
    "A savegame is read beside any program that reads it too. One that another\n"
    "program keeps writing, or holds for longer than a second (another editor\n"
    "has it open), is listed with that reason in place of its party (\"note\"\n"
    "in the JSON); --newest still picks it when it is the newest.\n"
    "\n"
    "With --newest only the path of the newest savegame is printed, so that\n"
    "  mm9edit \"$(mm9party find --newest)\"\n"
    "opens it. --json prints the list as JSON (times in UTC), with the places\n"
    "searched and each savegame's \"codePage\" as dump gives it; names that\n"
    "are not valid UTF-8 show U+FFFD there. Each savegame's party is shown in\n"
    "its own code page: a Russian and a Western prefix on one machine both\n"
    "read right.\n"
    "\n"
    "Exit status: 0 when a savegame was found, 1 when none was (standard\n"
    "error names the places searched; --json still prints the document, with\n"
    "an empty list), 2 for a bad command line.";

// "2024-05-01T12:03:22Z"
std::string UtcText(std::int64_t nanoseconds)
{
    using namespace std::chrono;
    // The count starts at 1970-01-01 UTC. The cast drops the fraction of a second, so 1.9 seconds
    // become 1.
    const sys_seconds seconds{duration_cast<std::chrono::seconds>(std::chrono::nanoseconds(nanoseconds))};
    // Rounded down, not toward zero, so that a time before 1970 still falls on the right day: -1
    // second gives the day before the epoch, and the rest is 86399 seconds, 23:59:59. A plain cast
    // would give day 0 and a negative time of day.
    const auto day = floor<days>(seconds);
    const year_month_day date{day};
    const hh_mm_ss time{seconds - day};
    // The text takes 20 characters and its closing zero. The year cannot grow past four digits,
    // since 64 bits of nanoseconds reach only from 1677 to 2262.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()));
    return text;
}

// The length is passed along, so a zero byte does not end the text early. Bytes that are not valid
// UTF-8 become U+FFFD, which means that such a path in the JSON cannot be used to open the file.
QString Text(const std::string &bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// Each name is decoded in the page chosen for its own savegame, so one listing can mix pages.
std::string PartyLine(const savegamesearch::TSavegame &savegame)
{
    std::string line;
    for (const TCharacter &character : savegame.party.entries)
        line += (line.empty() ? "" : ", ") + savegamesearch::CharacterSummary(character, savegame.codePage.page);
    return line;
}

// Each savegame takes two lines, the path and then the time with the party, and a further line for
// either side of a shadowed pair. The indented lines belong to the path above them.
std::string FoundText(const std::vector<const savegamesearch::TSavegame *> &savegames)
{
    std::string text;
    for (const savegamesearch::TSavegame *savegame : savegames) {
        // A note stands where the party would, since a savegame that has one could not be read in
        // the usual way. The path goes to ShownMessage with the note, because the note may mention
        // it.
        text += ShownPath(savegame->path) + "\n  written " + os::LocalTimeText(savegame->written) + ": " +
                (savegame->note.empty() ? PartyLine(*savegame) : ShownMessage(savegame->note, {savegame->path})) + "\n";
        // The two marks are the two ends of one pair: the file that is passed over names its copy,
        // and the copy names the file it stands in for.
        if (!savegame->shadowedBy.empty())
            text += "  shadowed: the game loads " + ShownPath(savegame->shadowedBy) + " instead\n";
        if (!savegame->shadows.empty())
            text += "  the copy the game loads, in place of " + ShownPath(savegame->shadows) + "\n";
    }
    return text;
}

std::string FoundJson(const std::vector<const savegamesearch::TSavegame *> &savegames,
                      const std::vector<std::string> &searched)
{
    QJsonArray list;
    for (const savegamesearch::TSavegame *savegame : savegames) {
        QJsonArray party;
        for (const TCharacter &character : savegame->party.entries) {
            // A class number past the list would read beyond ClassNames, so it gets an empty
            // "Class"; "ClassIndex" beside it still carries the number as stored.
            const QString className = character.ClassIndex < ClassNames.size()
                                          ? Text(std::string(ClassNames[character.ClassIndex]))
                                          : QString();
            party.append(QJsonObject{{"Name", Text(codepage::DecodeNameToUtf8(savegame->codePage.page, character.Name))},
                                     {"Class", className},
                                     {"ClassIndex", qint64(character.ClassIndex)},
                                     {"Level", qint64(character.Level)}});
        }
        QJsonObject entry{{"path", Text(savegame->path)},
                          {"written", Text(UtcText(savegame->written))},
                          {"party", party},
                          {partyjson::CodePageKey, partyjson::CodePageJson(savegame->codePage)}};
        // The three optional keys are left out when they have nothing to say, so a program reading
        // the list has to test for the key and not for an empty text.
        if (!savegame->shadowedBy.empty())
            entry.insert("shadowedBy", Text(savegame->shadowedBy));
        if (!savegame->shadows.empty())
            entry.insert("shadows", Text(savegame->shadows));
        if (!savegame->note.empty())
            entry.insert("note", Text(savegame->note));
        list.append(entry);
    }
    // The places are listed even when no savegame was found, so the document alone tells an empty
    // result from a search that had nowhere to look.
    QJsonArray places;
    for (const std::string &place : searched)
        places.append(Text(place));
    return shown::JsonWithEscapedControls(
        QJsonDocument(QJsonObject{{"savegames", list}, {"searched", places}}).toJson().toStdString());
}

// Where the search stopped short, for the line that says nothing was found:
// the depth alone when every place stopped at the same one.
std::string StoppedShortNote(const savegamesearch::TSearchResult &result)
{
    const std::vector<savegamesearch::TStoppedShort> &stopped = result.stoppedShort;
    if (stopped.empty())
        return "";
    // Reading front() here relies on the return above for an empty list.
    const bool oneDepth = std::all_of(stopped.begin(), stopped.end(), [&](const auto &s) {
        return s.depth == stopped.front().depth;
    });
    // One common depth is not enough for the short wording; every place searched must also have
    // stopped short. With three places searched and two of them stopped at 10, the short form
    // would wrongly cover the third, so the two are named instead.
    if (oneDepth && stopped.size() == result.searched.size())
        return "; folders more than " + std::to_string(stopped.front().depth) + " deep were not searched";
    std::string note;
    for (const savegamesearch::TStoppedShort &place : stopped) {
        // Places stopped at 10 in /a and at 5 in /b give "; folders more than 10 deep in /a, more
        // than 5 deep in /b were not searched". The leading "; " lets the caller append the note
        // to its sentence as it is, and an empty note adds nothing.
        note += note.empty() ? "; folders more than " : ", more than ";
        note += std::to_string(place.depth);
        note += " deep in ";
        note += place.place;
    }
    return note + " were not searched";
}

// Nothing found: where we looked, on one line.
std::string NothingFound(const savegamesearch::TSearchResult &result, bool given)
{
    std::string places;
    for (const std::string &place : result.searched)
        places += (places.empty() ? "" : ", ") + place;
    // An empty list means that no place could be searched at all, which calls for different advice
    // depending on whether the user named the folders.
    if (places.empty())
        return given ? "no savegame found: none of the folders given can be searched"
                     : "no savegame found: none of the usual places exists; name the folder to search: "
                       "mm9party find FOLDER";
    return "no savegame found in " + places + StoppedShortNote(result);
}

// The edits as bytes, from a file or '-' (standard input). Read in pieces up
// to just past the limit, so an endless input ends the read at once.
QByteArray ReadEdits(const std::string &path, const std::string &shownName)
{
    // One stream serves both sources, so the size limit and the error handling below hold for a
    // file and for standard input alike.
    os::TInputFile input;
    if (path == "-")
        input.OpenStandardInput();
    else if (const int error = input.Open(path); error != 0)
        throw EInputError("cannot read edits " + shownName + ": " + SystemErrorText(error));
    QByteArray json;
    std::vector<char> piece(64 * 1024);
    // The loop goes on while the size is at the limit or below it, so going over is what proves
    // the input too large. Exactly 16 MiB passes, because one more read then reports the end. The
    // buffer can overshoot by at most one piece of 64 KiB.
    while (std::size_t(json.size()) <= MaxEditsSize) {
        const std::int64_t got = input.Read(piece.data(), piece.size());
        // A negative result is the system's error code with its sign turned, so it is turned back
        // for the message. Zero is the end of the input, and a short read is no end.
        if (got < 0)
            throw EInputError("cannot read edits " + shownName + ": " + SystemErrorText(int(-got)));
        if (got == 0)
            break;
        json.append(piece.data(), qsizetype(got));
    }
    if (std::size_t(json.size()) > MaxEditsSize)
        throw EInputError(shownName + ": the edits are larger than " + std::to_string(MaxEditsMiB) +
                          " MiB; nothing was written");
    return json;
}

std::uint32_t ParseSeed(const std::string &text)
{
    // Ten digits are enough for 4294967295, and even 9999999999 fits into unsigned long long, so
    // std::stoull cannot throw. The digits are checked here because std::stoull alone would also
    // take leading spaces, a sign, or digits followed by other text.
    const bool digits = !text.empty() && text.size() <= 10 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const unsigned long long seed = digits ? std::stoull(text) : 0;
    // The range is checked on the wide type, before the cast: 4294967296 would otherwise quietly
    // become seed 0.
    if (!digits || seed > 0xFFFFFFFFu)
        UsageError("--seed needs a whole number from 0 to 4294967295, not '" + Excerpt(text) + "'");
    return static_cast<std::uint32_t>(seed);
}

// The stream lives only inside this call, so the file is let go before the caller opens the next
// one. That is what lets diff and copy be given the same file twice.
TCharacterTable ReadParty(const std::string &path)
{
    TCharacterTable table;
    TFileStream stream(path, TFileMode::SharedRead);
    savegame::ReadPartySteadily(stream, table);
    return table;
}

int RunSample(const TCommand &command)
{
    // The seed is checked and the whole image is made in memory before the disk is touched, so a
    // bad option leaves OUT.hdr alone.
    const std::optional<std::string> seedText = command.Value("seed");
    const std::uint32_t seed = seedText ? ParseSeed(*seedText) : DefaultSeed;
    const std::vector<std::uint8_t> image = savegame::MakeSampleSave(seed);
    if (command.IsSet("force"))
        samplefile::Replace(command.arguments[0], image);
    else
        samplefile::WriteNew(command.arguments[0], image);
    return ExitSuccess;
}

int RunDump(const TCommand &command)
{
    TakeCodePage(command);
    const std::string &path = command.arguments[0];
    const auto keys = command.IsSet("editable") ? partyjson::TDumpKeys::EditableOnly : partyjson::TDumpKeys::All;
    // Read to the end before anything is printed, so a file that cannot be read leaves standard
    // output empty instead of holding half a document.
    const TCharacterTable party = ReadParty(path);
    standardoutput::Write(shown::JsonWithEscapedControls(
        partyjson::PartyToJson(party, keys, codepage::ChoiceFor(path)).toJson().toStdString()));
    return ExitSuccess;
}

// Checks the edits against the save's values, saves them with the
// editor's checked and verified save and reports what changed. fromEdits
// names the edits' source in a refusal.
template <typename TFromEdits>
void SaveEdits(const std::string &savePath, const partyjson::TPartyEdits &edits, const TFromEdits &fromEdits)
{
    // One stream from the read to the save: the file stays ours throughout,
    // so nobody can change it between the two walks.
    TFileStream stream(savePath, TFileMode::OpenReadWrite);
    TCharacterTable table;
    // The bytes as read are kept apart from the decoded table and handed to SaveParty together
    // with the edited one, so the save can tell what the file held from what is wanted now.
    savegame::TPartyBytes asRead = savegame::ReadParty(stream, table);
    // The page dump would show the names in: the save's messages show a
    // name the same way.
    const codepage::TChoice namePage = codepage::ChoiceFor(savePath);
    // A copy from before the edits. The report compares it with the table afterwards, so it lists
    // real changes and not every edit asked for.
    const TCharacterTable before = table;
    // A fault leaves through here before SaveParty is reached, so the file has not been written
    // to. The wrapper adds where the values came from, which only the calling verb knows.
    try {
        partyjson::ApplyEdits(edits, table); // the ranges, now that the current values are known
    } catch (const partyjson::EEditError &error) {
        throw fromEdits(error);
    }
    savegame::SaveParty(stream, table, asRead, namePage.page);
    // Only the case of a finished save whose file failed to close is turned into a note; any other
    // failure passes on to the caller. The report below still follows.
    try {
        savegame::CloseSavedFile(stream);
    } catch (const ESavedButNotClosed &note) {
        PrintError(MessageWithCause(note));
    }

    const QStringList changes = partyjson::DescribeChanges(before, table);
    const std::string report = changes.isEmpty()
                                   ? "No value changed; nothing was written to " + ShownPath(savePath) + ".\n"
                                   : changes.join(QLatin1Char('\n')).toStdString() + "\nSaved " + ShownPath(savePath) + ".\n";
    // The save is done and stays done; a reader that went away (say,
    // 'mm9party apply ... | head -0') is no reason to report a failure.
    try {
        // The close belongs inside the try as well: it can bring up an error that the write did
        // not see. Once it has run, a later standardoutput::Close() does nothing, so the same
        // failure is not reported twice.
        standardoutput::Write(report);
        standardoutput::Close();
    } catch (const EOutputError &error) {
        PrintError(savePath + " was saved, but the report could not be written: " + SystemErrorText(error.Error()));
    }
}

int RunApply(const TCommand &command)
{
    TakeCodePage(command);
    const std::string &savePath = command.arguments[0];
    const std::string &editsPath = command.arguments[1];
    // Messages cannot sensibly call the source "-", so standard input gets a name in words.
    // ReadEdits still receives the path as given, since it looks for the "-".
    const std::string editsName = editsPath == "-" ? std::string("standard input") : editsPath;
    const auto fromEdits = [&](const partyjson::EEditError &error) {
        return partyjson::EEditError(editsName + ": " + error.what());
    };
    partyjson::TPartyEdits edits;
    try {
        // The edits are read and parsed in full before SaveEdits opens the savegame. Waiting for
        // standard input therefore does not hold the file, and a fault in the text is found
        // without opening it.
        edits = partyjson::ParseEdits(ReadEdits(editsPath, editsName), editsName);
    } catch (const partyjson::EEditsTextError &) {
        // This handler has to stand before the one for EEditError, its base class; the other way
        // round the name would be put in front of a message that already has it.
        throw; // names the edits already
    } catch (const partyjson::EEditError &error) {
        throw fromEdits(error);
    }

    SaveEdits(savePath, edits, fromEdits);
    return ExitSuccess;
}

// --from and --to: a character as the window's tabs count them, 1 to 4.
std::size_t ParseCharacterNumber(const TCommand &command, const char *option)
{
    const std::optional<std::string> text = command.Value(option);
    std::string message = "--";
    message.append(option);
    if (!text)
        UsageError(message.append(" is required: a character from 1 to 4"));
    // Testing for a single character refuses "14", "+1" and " 1" along with the empty text. The
    // upper bound is '0' + CharacterCount, which is '4' for four characters.
    if (text->size() != 1 || (*text)[0] < '1' || (*text)[0] > char('0' + CharacterCount))
        UsageError(message.append(" needs a character from 1 to 4, not '").append(Excerpt(*text)).append("'"));
    // From here on characters count from 0: '1' becomes 0 and '4' becomes 3, which fits the
    // positions in TCharacterTable.
    return std::size_t((*text)[0] - '1');
}

// The fields --fields names, by their keys; without it, every editable one.
std::vector<std::size_t> CopiedFields(const TCommand &command)
{
    std::vector<std::size_t> fields;
    const std::optional<std::string> list = command.Value("fields");
    // Without --fields the editable fields are taken in the table's order; with it this loop adds
    // nothing, and the order is the one the user gave.
    for (std::size_t f = 0; f < CharacterFields.size(); ++f)
        if (!list && CharacterFields[f].use == TFieldUse::Editable)
            fields.push_back(f);
    if (!list)
        return fields;
    std::size_t start = 0;
    // The end itself counts as a start, so the text after a last comma is looked at too. For
    // "Stats,Level", find gives 5 and start moves to 6; then there is no comma, end becomes 11,
    // and start = 12 ends the loop. "Stats," and an empty list both yield an empty key, which is
    // refused.
    while (start <= list->size()) {
        const std::size_t end = std::min(list->find(',', start), list->size());
        const std::string key = list->substr(start, end - start);
        const auto field = std::find_if(CharacterFields.begin(), CharacterFields.end(),
                                        [&](const TCharacterField &f) { return f.key == key; });
        // A field that exists but is read-only is refused in the same words as an unknown key, and
        // the message lists the ones that would do.
        if (field == CharacterFields.end() || field->use != TFieldUse::Editable)
            UsageError(std::string("--fields: '")
                           .append(Excerpt(key))
                           .append("' is no field that copy takes; it takes ")
                           .append(partyjson::EditableKeys().toStdString()));
        const std::size_t f = std::size_t(field - CharacterFields.begin());
        // A key given twice is taken once, so there is at most one edit for each field.
        if (std::find(fields.begin(), fields.end(), f) == fields.end())
            fields.push_back(f);
        start = end + 1;
    }
    return fields;
}

int RunCopy(const TCommand &command)
{
    TakeCodePage(command);
    const std::string &sourcePath = command.arguments[0];
    const std::string &targetPath = command.arguments[1];
    // Both numbers and the list of fields are checked before either file is opened, so a mistake
    // on the command line is reported first.
    const std::size_t from = ParseCharacterNumber(command, "from");
    const std::size_t to = ParseCharacterNumber(command, "to");
    const std::vector<std::size_t> fields = CopiedFields(command);
    // The source is only read, as dump reads it; its values then go through
    // apply's checks and save as edits of the target's character.
    const TCharacterTable source = ReadParty(sourcePath);
    partyjson::TPartyEdits edits;
    for (const std::size_t f : fields) {
        // The target's number goes in twice: as the character to change, and as the entry that
        // asked for it, which ApplyEdits uses for the place in its messages.
        partyjson::TFieldEdit edit{to, to, f, {}};
        // All elements of the field are copied, so an array has its full length, as it must in
        // edits read from JSON.
        for (std::size_t i = 0; i < CharacterFields[f].count; ++i)
            edit.values.push_back(CharacterFields[f].get(source[from], i));
        edits.push_back(std::move(edit));
    }
    // The values came from the source, so a refusal names that file and its character, counted
    // from 1 as on the command line. The message of the check follows.
    SaveEdits(targetPath, edits, [&](const partyjson::EEditError &error) {
        std::string message = sourcePath;
        message.append(": Character").append(std::to_string(from + 1)).append(": ").append(error.what());
        return partyjson::EEditError(message);
    });
    return ExitSuccess;
}

int RunDiff(const TCommand &command)
{
    // One file after the other: each stream holds its file to itself, and
    // both names may well be the same file.
    TakeCodePage(command);
    const TCharacterTable left = ReadParty(command.arguments[0]);
    const TCharacterTable right = ReadParty(command.arguments[1]);
    // TShownParty refers to its table and does not copy it, so left and right have to stay alive
    // until the lines have been made. The code page is chosen for each file by itself.
    const partyjson::TShownParty a{left, codepage::ChoiceFor(command.arguments[0])};
    const partyjson::TShownParty b{right, codepage::ChoiceFor(command.arguments[1])};
    const QStringList lines = command.IsSet("keys") ? partyjson::DescribeDifferences(a, b)
                                                    : partyjson::DescribeDifferencesInWords(a, b);
    // Equal parties print nothing at all, and the status alone says so.
    if (lines.isEmpty())
        return ExitSuccess;
    standardoutput::Write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toStdString());
    // Not a failure here but the answer "they differ", as the status 1 of diff(1).
    return ExitFailure;
}

int RunFind(const TCommand &command)
{
    TakeCodePage(command);
    const bool given = !command.arguments.empty();
    // Folders on the command line take the place of the usual ones and are not added to them.
    const savegamesearch::TSearchResult result =
        savegamesearch::Search(given ? savegamesearch::GivenPlaces(command.arguments) : savegamesearch::UsualPlaces());
    // A folder that cannot be searched is only reported. The search has gone on with the others,
    // and the exit status depends on what was found there.
    for (const std::string &folder : result.missing)
        PrintError("cannot search " + folder + ": not a folder that can be read", {folder});

    // Pointers into result.savegames: result has to outlive this list and stay unchanged while it
    // is used.
    std::vector<const savegamesearch::TSavegame *> shown;
    if (command.IsSet("newest")) {
        // Newest returns null when it has nothing to offer. The list then stays empty and is
        // treated below as nothing found.
        if (const savegamesearch::TSavegame *newest = savegamesearch::Newest(result))
            shown.push_back(newest);
    } else {
        for (const savegamesearch::TSavegame &savegame : result.savegames)
            shown.push_back(&savegame);
    }
    // A program reading the JSON gets a document whatever was found.
    if (command.IsSet("json"))
        standardoutput::Write(FoundJson(shown, result.searched));
    else if (!shown.empty())
        standardoutput::Write(command.IsSet("newest") ? ShownPath(shown.front()->path) + "\n" : FoundText(shown));
    // Checked after the output, so that with --json the document with its empty list is written
    // first. The explanation goes through PrintError, away from the output a script reads.
    if (shown.empty()) {
        PrintError(NothingFound(result, given), result.searched);
        return ExitFailure;
    }
    return ExitSuccess;
}

} // namespace

// The table that ties each verb to its arguments, options, help and function. It is built on the
// first call, and later calls return the same list. The Run functions read command.arguments by
// position without checking how many there are, so the count given here must cover each position
// they use.
const std::vector<TVerb> &Verbs()
{
    // Laid out by hand: clang-format would put each verb on one long line.
    static const std::string dumpHelp = WithCodePageHelp(DumpHelp());
    // The list below receives c_str() pointers into these strings. They are static for that
    // reason, and they stand before the list because it is built from them.
    static const std::string diffHelp = WithCodePageHelp(DiffHelp);
    static const std::string findHelp = WithCodePageHelp(FindHelp);
    // clang-format off
    static const std::vector<TVerb> list = {
        {"sample", "OUT.hdr", 1,
         {{"seed", "N", "Which sample to make, 0 to 4294967295 (default 9)."},
          {"force", nullptr, "Replace OUT.hdr if it exists, keeping its owner and mode."}},
         SampleHelp, "Write a synthetic demo savegame.", RunSample, ExitFailure},
        {"dump", "FILE.hdr", 1, {{"editable", nullptr, "Print only the fields that apply accepts."}, CodePageOption},
         dumpHelp.c_str(), "Print the four characters as JSON.", RunDump, ExitFailure},
        {"apply", "FILE.hdr EDITS.json", 2, {CodePageOption}, ApplyHelp().c_str(),
         "Change the fields given in EDITS.json and save them into FILE.hdr in place.", RunApply, ExitFailure, true},
        {"copy", "SOURCE.hdr TARGET.hdr", 2,
         {{"from", "N", "SOURCE.hdr's character to copy, 1 to 4.", true, true},
          {"to", "M", "TARGET.hdr's character it goes into, 1 to 4.", true, true},
          {"fields", "KEYS", "Copy only these fields (dump's keys, by commas)."},
          CodePageOption},
         CopyHelp, "Copy one character's editable values into another save's character.", RunCopy, ExitFailure,
         true},
        {"diff", "A.hdr B.hdr", 2,
         {{"keys", nullptr, "Name the values by dump's keys, as programs read them."}, CodePageOption}, diffHelp.c_str(), "List the values that differ.", RunDiff,
         ExitUsage},
        {"find", "[FOLDER...]", AnyArgumentCount,
         {{"newest", nullptr, "Print only the path of the newest savegame the game loads."},
          {"json", nullptr, "Print the list as JSON."},
          CodePageOption},
         findHelp.c_str(), "List every savegame found, newest first, with its party.", RunFind, ExitFailure},
    };
    // clang-format on
    return list;
}
