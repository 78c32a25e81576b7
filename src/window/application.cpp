// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "accessibility.h"
#include "errorbox.h"
#include "version.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QIcon>

#include <exception>

namespace {

// A build that brings its own copy of the face the layout is measured with
// (the portable one, for systems that may not have it) keeps it in
// share/mm9edit/fonts beside its programs' folder; an installed package has
// no such folder and draws with the system's fonts.
void LoadOwnFonts()
{
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/mm9edit/fonts"));
    for (const QString &name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(name));
}

} // namespace

void InitApplication()
{
    // The title goes into the application name, not the display name: on
    // X11 Qt appends a display name to every window caption, and the
    // window's caption must stay exactly its own.
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel's Might & Magic Savegame Editor"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ProjectVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ApplicationId));
    // The menu bar stays in the window, even on desktops with a global
    // menu; not asking for one also spares a D-Bus probe before the first
    // paint.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAINICON.xpm")));
    LoadOwnFonts();
    InstallAccessibleInterfaces();
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &failure) {
        ShowFailureBox(activeWindow(), failure);
    } catch (...) {
        ShowErrorBox(activeWindow(), QString());
    }
    return false;
}
