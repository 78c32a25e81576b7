// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for start-up measurements: an empty Qt main window of the
// editor's size, started the way the editor starts.

#include "firstpaintprobe.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    return RunReferenceWindow(window);
}
