// The baseline for start-up measurements: an empty Qt main window of the
// editor's size, started the way the editor starts.

#include "firstpaintprobe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(721, 590);
    window.move(193, 109);
    WatchFirstPaint(&window);
    window.show();
    application.exec();
    return 0;
}
