// SPDX-License-Identifier: GPL-3.0-or-later
// The editor on Windows' own platform (not the tests' offscreen one): it
// looks like a Windows program of its time, in Windows' Vista style, which
// a static Qt has only when the style is linked in.

#include "application.h"
#include "main.h"

#include <QStyle>
#include <QTest>

class TestSystemLook : public QObject {
    Q_OBJECT
private slots:
    void windowsVistaStyle()
    {
        QCOMPARE(QGuiApplication::platformName(), "windows");
        TForm1 form;
        QCOMPARE(form.style()->name(), "windowsvista");
    }
};

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    InitApplication();
    TestSystemLook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_systemlook.moc"
