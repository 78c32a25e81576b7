// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the readers of the launchers' settings, twice:
// as the text of a file of each (Steam's libraryfolders.vdf, a Lutris
// game's YAML, Heroic's JSON), and as folder names, written the way each
// launcher writes them (Heroic's JSON by Qt's writer), which must read back
// as the same names.

#include "search/launcherconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using TFolders = std::vector<std::string>;

void CheckValues(const TFolders &folders)
{
    for (const std::string &folder : folders)
        if (folder.empty())
            std::abort(); // an empty value is no folder to search
}

// Names separated by zero bytes, the way no file name holds one.
TFolders FolderNames(std::string_view bytes)
{
    TFolders folders;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        if (end > start)
            folders.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// As Steam writes libraryfolders.vdf: a backslash and a quote escaped.
std::string SteamVdf(const TFolders &folders)
{
    std::string vdf = "\"libraryfolders\"\n{\n";
    for (std::size_t i = 0; i < folders.size(); ++i) {
        std::string path;
        for (const char c : folders[i]) {
            if (c == '\\' || c == '"')
                path += '\\';
            path += c;
        }
        vdf += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + path +
               "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"1\"\n\t\t}\n\t}\n";
    }
    return vdf + "}\n";
}

// As Heroic keeps its games' settings: a prefix and a folder per game.
std::string HeroicJson(const TFolders &folders)
{
    QJsonObject games;
    for (std::size_t i = 0; i < folders.size(); ++i)
        games.insert(QStringLiteral("game%1").arg(i, 3, 10, QLatin1Char('0')),
                     QJsonObject{{"winePrefix", QString::fromStdString(folders[i])}, {"wineVersion", QJsonObject{}}});
    return QJsonDocument(games).toJson().toStdString();
}

// Names Qt's JSON keeps as they are: valid UTF-8.
bool IsUtf8(const std::string &text)
{
    return QString::fromStdString(text).toStdString() == text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    CheckValues(launcherconfig::SteamLibraryPaths(text));
    CheckValues(launcherconfig::LutrisPrefixes(text));
    CheckValues(launcherconfig::HeroicPaths(text));

    const TFolders folders = FolderNames(text);
    if (launcherconfig::SteamLibraryPaths(SteamVdf(folders)) != folders)
        std::abort(); // Steam's libraries read back as other folders
    TFolders utf8;
    for (const std::string &folder : folders)
        if (IsUtf8(folder))
            utf8.push_back(folder);
    // QJsonObject keeps its keys in order: game000, game001 ...
    if (utf8.size() <= 1000 && launcherconfig::HeroicPaths(HeroicJson(utf8)) != utf8)
        std::abort(); // Heroic's prefixes read back as other folders
    return 0;
}
