// Start-up: the application object, its title, the one window, the loop.

#include "application.h"
#include "firstpaintprobe.h"
#include "main.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    TApplication application(argc, argv);
    InitApplication();
    const auto window = std::make_unique<TForm1>();
    Form1 = window.get();
    WatchFirstPaint(window.get());
    window->show();
    application.exec();
    return 0;
}
