// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's title, apart from the application object that sets it, so
// that the error box can carry it without depending on that object.

#include <QCoreApplication>
#include <QString>

// Names the running editor outside its window and captions its error boxes:
// the application name, set once at start-up by InitApplication.
inline QString ApplicationTitle() { return QCoreApplication::applicationName(); }
