// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the editor tells the system about itself at start-up.

#include "applicationtitle.h"

// Sets the application's title, version and icon. Call once the
// QApplication exists, before the window is made.
void InitApplication();

#include <QApplication>

// The editor's application object. Every handler catches its own failures;
// this is only the net under them: a failure that still reaches the event
// loop is shown in the same error box instead of ending the editor.
class TApplication : public QApplication {
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
