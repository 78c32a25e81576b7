// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the command line, the application object, its title, the one
// window, the savegame given on the command line, the loop.

#include "application.h"
#include "main.h"
#include "programarguments.h"
#include "startoptions.h"
#include "starttext.h"
#include "systemfilename.h"
#include "version.h"

#ifdef MM9_FIRST_PAINT_PROBE
#include "firstpaintprobe.h"
#endif

#include <QApplication>
#include <QTimer>

#include <memory>

int main(int argc, char *argv[])
{
    const TStartOptions options = ParseStartOptions(ProgramArguments(argc, argv), ProjectVersion);
    if (options.exitStatus) {
        ShowStartText(*options.exitStatus == 0 ? TStartTextStream::Output : TStartTextStream::Error, options.text);
        return *options.exitStatus;
    }
    TApplication application(argc, argv);
    InitApplication();
    const auto window = std::make_unique<TForm1>();
    Form1 = window.get();
#ifdef MM9_FIRST_PAINT_PROBE
    WatchFirstPaint(window.get());
#endif
    window->show();
    if (!options.fileName.empty()) {
        // Once the loop runs, so that a failure's box stands over the window.
        const QString fileName = FromSystemFileName(options.fileName);
        QTimer::singleShot(0, window.get(), [&window, fileName] {
            window->Guarded([&window, &fileName] { window->OpenSaveGame(fileName); }, OpenAgain);
        });
    }
    application.exec();
    return 0;
}
