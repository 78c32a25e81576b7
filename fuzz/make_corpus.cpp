// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the seed inputs of every fuzz target, each into the folder of its
// name under the one given (which must exist): sample savegames from the
// project's own builder, their dumps as edits, their names, and settings
// files as Wine and the launchers write them.
#include "format/codepage.h"
#include "format/savegame.h"
#include "format/savegamelayout.h"
#include "partyjson.h"
#include "samplesave.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

class TCorpus {
public:
    TCorpus(const std::string &root, const std::string &target) : folder_(root + "/" + target)
    {
        std::filesystem::create_directories(folder_);
    }

    void Add(const std::string &name, const std::string &text) { Add(name, Bytes(text.begin(), text.end())); }
    void Add(const std::string &name, const Bytes &bytes)
    {
        std::ofstream out(folder_ + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }

private:
    std::string folder_;
};

Bytes PartyArea(std::uint32_t seed)
{
    Bytes image = savegame::MakeSampleSave(seed);
    image.erase(image.begin(), image.begin() + savegame::PartyOffset);
    return image;
}

TCharacterTable SampleParty(std::uint32_t seed)
{
    return savegame::MakeSampleParty(seed).table;
}

// Four control bytes (party area only; a fault chosen by the seed, at a
// request spread over the save), then the party area of a sample savegame
// (the fuzzer puts the prefix back itself).
void SavegameSeeds(const std::string &root)
{
    TCorpus corpus(root, "fuzz_savegame");
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        Bytes image = PartyArea(seed);
        const unsigned request = seed * 97;
        const std::uint8_t control[] = {0, std::uint8_t(seed % 5), std::uint8_t(request),
                                        std::uint8_t(request >> 8)};
        image.insert(image.begin(), std::begin(control), std::end(control));
        corpus.Add("sample" + std::to_string(seed), image);
    }
}

// What dump prints, whole and --editable, and edits as a player writes them.
void EditsSeeds(const std::string &root)
{
    TCorpus corpus(root, "fuzz_edits");
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const TCharacterTable party = SampleParty(seed);
        const codepage::TChoice choice{codepage::Pages[seed], codepage::TSource::Prefix};
        corpus.Add("dump" + std::to_string(seed),
                   partyjson::PartyToJson(party, partyjson::TDumpKeys::All, choice).toJson().toStdString());
        corpus.Add("editable" + std::to_string(seed),
                   partyjson::PartyToJson(party, partyjson::TDumpKeys::EditableOnly)
                       .toJson(QJsonDocument::Compact)
                       .toStdString());
    }
    corpus.Add("level", std::string("{\"characters\": [{\"index\": 2, \"Level\": 20}]}"));
    corpus.Add("two", std::string("\xEF\xBB\xBF{\"characters\": [{\"Level\": 5, \"Stats\": [1, 2, 3, 4, 5, 6]}, "
                                  "{\"index\": 3, \"Level\": 1e1}], \"codePage\": {\"number\": 1251}}"));
}

// A page's number, then a name of a sample party, an edition's name, a
// locale, a system.reg.
void CodepageSeeds(const std::string &root, const std::vector<std::string> &registries)
{
    TCorpus corpus(root, "fuzz_codepage");
    const TCharacterTable party = SampleParty(5);
    for (std::size_t k = 0; k < CharacterCount; ++k)
        corpus.Add("name" + std::to_string(k), std::string(1, char(k)) +
                                                   std::string(party[k].Name.begin(), party[k].Name.end()));
    corpus.Add("russian", std::string("\x02\xC0\xEB\xE5\xEA\xF1\xE5\xE9"));
    corpus.Add("czech", std::string("\x01\x8A\x9D"
                                    "astn\xFD"));
    corpus.Add("page", std::string("\x00"
                                   "1251",
                                   5));
    corpus.Add("locale", std::string("\x00sr_RS.UTF-8@latin", 19));
    corpus.Add("registry", std::string(1, '\0') + registries.front());
}

// A prefix's system.reg as Wine writes it: the machine's keys, then the
// Codepage key with its values, and more keys after it.
std::string SystemReg(int page, int keysBefore, int keysAfter)
{
    std::string text = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
    const auto keys = [&](int count) {
        for (int i = 0; i < count; ++i)
            text += "[Software\\\\Classes\\\\CLSID\\\\{" + std::to_string(10000000 + i) +
                    "}] 1797597959\n#time=1dd8eedbb4e6698\n@=\"Object " + std::to_string(i) + "\"\n\n";
    };
    keys(keysBefore);
    text += "[System\\\\CurrentControlSet\\\\Control\\\\Nls\\\\Codepage] 1797597959\n#time=1dd8eedbb4e6698\n"
            "\"ACP\"=\"" +
            std::to_string(page) + "\"\n\"MACCP\"=\"10000\"\n\"OEMCP\"=\"866\"\n\n";
    keys(keysAfter);
    return text;
}

// Two bytes place a piece's edge in the text, a filler byte, one or two
// pieces; then the text.
void SystemRegSeeds(const std::string &root, const std::vector<std::string> &registries)
{
    TCorpus corpus(root, "fuzz_systemreg");
    for (std::size_t i = 0; i < registries.size(); ++i) {
        const std::size_t edge = registries[i].find("[System") + i * 7;
        const std::string control = {char(edge), char(edge >> 8), i % 2 ? '\n' : ' ', char(i)};
        corpus.Add("system" + std::to_string(i), control + registries[i]);
    }
}

// Settings as Steam, Lutris and Heroic write them, and folder names.
void LauncherSeeds(const std::string &root)
{
    TCorpus corpus(root, "fuzz_launchers");
    corpus.Add("libraryfolders.vdf",
               std::string("\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"/home/deck/.local/share/Steam\"\n"
                           "\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n"
                           "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"D:\\\\SteamLibrary\"\n\t}\n}\n"));
    corpus.Add("lutris.yml", std::string("game:\n  exe: /home/p/Games/mm9/drive_c/GOG Games/MM9/mm9.exe\n"
                                         "  prefix: '/home/p/Games/mm9'\nsystem: {}\nwine:\n  version: lutris-7.2\n"));
    const QJsonObject heroic{
        {"defaultSettings", QJsonObject{{"defaultInstallPath", "/home/p/Games/Heroic"},
                                        {"defaultWinePrefix", "/home/p/Games/Heroic/Prefixes/default"}}},
        {"1207658933", QJsonObject{{"winePrefix", QString::fromUtf8("/home/p/Pr\xc3\xa9\x66ixes/\"mm9\"")},
                                   {"install_path", "C:\\GOG Games\\Might and Magic 9"}}},
        {"installed", QJsonArray{QJsonObject{{"install_path", "/home/p/Games/Heroic/MM9\t\x01"}}}}};
    corpus.Add("config.json", QJsonDocument(heroic).toJson().toStdString());
    corpus.Add("folders", std::string("/home/p/.steam/steam\0D:\\Steam \"Library\"\0/home/p/Pr\xc3\xa9\x66ixes", 52));
}

// The party areas of sample savegames, the first with the names of an
// edition.
void PartyCheckSeeds(const std::string &root)
{
    TCorpus corpus(root, "fuzz_partycheck");
    for (std::uint32_t seed = 1; seed <= 4; ++seed)
        corpus.Add("sample" + std::to_string(seed), PartyArea(seed));
    savegame::TSampleParty party = savegame::MakeSampleParty(9);
    const std::string names[] = {"\xC0\xEB\xE5\xEA\xF1\xE5\xE9", "\x8A\x9D"
                                                                 "astn\xFD",
                                 "\xC5\xEB\xDD\xED\xE7", "Aria"};
    for (std::size_t k = 0; k < CharacterCount; ++k) {
        party.table[k].Name.fill(0);
        std::copy(names[k].begin(), names[k].end(), party.table[k].Name.begin());
    }
    Bytes image = savegame::BuildSaveImage(party, 9);
    image.erase(image.begin(), image.begin() + savegame::PartyOffset);
    corpus.Add("editions", image);
}

// Command lines of both programs: a byte for the program (0 mm9edit,
// 1 mm9party), then the words, each ended by a zero byte.
void CommandLineSeeds(const std::string &root)
{
    TCorpus corpus(root, "fuzz_commandlines");
    const auto words = [](char program, std::initializer_list<std::string> list) {
        std::string text(1, program);
        for (const std::string &word : list)
            text += word + '\0';
        return text;
    };
    corpus.Add("mm9edit", words(0, {"--codepage", "1251", "save000.hdr"}));
    corpus.Add("mm9edit-newest", words(0, {"--codepage=1250", "--newest", "--", "-x"}));
    corpus.Add("dump", words(1, {"dump", "--editable", "--codepage=1252", "save000.hdr"}));
    corpus.Add("apply", words(1, {"apply", "save000.hdr", "-", "--codepage", "874"}));
    corpus.Add("find", words(1, {"find", "--json", "--newest", "/home/p/Games"}));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    const std::string root = argv[1];
    const std::vector<std::string> registries = {SystemReg(1251, 3, 2), SystemReg(1250, 0, 0),
                                                 SystemReg(874, 20, 10), SystemReg(1253, 0, 30)};
    SavegameSeeds(root);
    EditsSeeds(root);
    CodepageSeeds(root, registries);
    SystemRegSeeds(root, registries);
    LauncherSeeds(root);
    PartyCheckSeeds(root);
    CommandLineSeeds(root);
}
