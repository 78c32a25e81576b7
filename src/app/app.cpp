// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the command line, the application object, its title, the one
// window, the savegame given on the command line (or the newest found), the
// loop.

#include "application.h"
#include "format/codepage.h"
#include "main.h"
#include "search/savegamesearch.h"
#include "startoptions.h"
#include "starttext.h"
#include "system/programarguments.h"
#include "systemfilename.h"
#include "version.h"

#ifdef MM9_FIRST_PAINT_PROBE
#include "firstpaintprobe.h"
#endif

#include <QApplication>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    const TStartOptions options = ParseStartOptions(ProgramArguments(argc, argv), ProjectVersion);
    if (options.exitStatus) {
        ShowStartText(*options.exitStatus == 0 ? TStartTextStream::Output : TStartTextStream::Error, options.text);
        return *options.exitStatus;
    }
    codepage::SetGivenPage(options.codePage);
    std::string fileName = options.fileName;
    if (options.newest) {
        // Before the window: the player asked for this savegame, and the
        // search reads only folder listings and *.hdr files.
        const savegamesearch::TSearchResult found = savegamesearch::Search(savegamesearch::UsualPlaces());
        if (const savegamesearch::TSavegame *newest = savegamesearch::Newest(found))
            fileName = newest->path;
    }
    // The application object sees the program's name and the toolkit's
    // options that were taken, and nothing else: not a FILE that looks
    // like one of its other options. It keeps these words for its life.
    std::vector<std::string> toolkitWords{argc > 0 ? argv[0] : "mm9edit"};
    toolkitWords.insert(toolkitWords.end(), options.toolkitArguments.begin(), options.toolkitArguments.end());
    std::vector<char *> toolkitArgv;
    for (std::string &word : toolkitWords)
        toolkitArgv.push_back(word.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = int(toolkitWords.size());
    TApplication application(toolkitArgc, toolkitArgv.data());
    InitApplication();
    const auto window = std::make_unique<TForm1>();
    Form1 = window.get();
#ifdef MM9_FIRST_PAINT_PROBE
    WatchFirstPaint(window.get());
#endif
    window->show();
    if (!fileName.empty()) {
        // Once the loop runs, so that a failure's box stands over the window.
        const QString name = FromSystemFileName(fileName);
        QTimer::singleShot(0, window.get(), [&window, name] {
            window->Guarded([&window, &name] { window->OpenSaveGame(name); }, OpenAgain);
        });
    }
    application.exec();
    return 0;
}
