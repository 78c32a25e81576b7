#pragma once
// What the editor tells the system about itself at start-up.

#include <QString>

// Names the running editor outside its window and captions its error boxes.
QString ApplicationTitle();

// Sets the application's title, version and icon. Call once the
// QApplication exists, before the window is made.
void InitApplication();
