// SPDX-License-Identifier: GPL-3.0-or-later
// A second yardstick for start-up: a window with as many stock Qt controls
// as the editor has (tab bar, menu bar, 8 group boxes, 41 labels, 38 line
// edits, 24 editable combo boxes with five items, 6 check boxes), built the
// plainest way. What the editor costs beyond this is its own doing.

#include "firstpaintprobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTabBar>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    auto *client = new QWidget;
    window.setCentralWidget(client);
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Open"));
    window.menuBar()->addMenu(QStringLiteral("Changes"))->addAction(QStringLiteral("Update"));
    auto *tabs = new QTabBar(client);
    for (int i = 1; i <= 4; ++i)
        tabs->addTab(QStringLiteral("Character%1").arg(i));
    for (int i = 0; i < 8; ++i)
        (new QGroupBox(QStringLiteral("Group"), client))->setGeometry(8 + 5 * i, 32 + 5 * i, 200, 200);
    const auto column = [](int i) { return 8 + (i % 4) * 176; };
    const auto row = [](int i) { return 40 + (i / 4) * 24; };
    for (int i = 0; i < 41; ++i)
        (new QLabel(QStringLiteral("Label"), client))->move(column(i), row(i));
    for (int i = 0; i < 38; ++i)
        (new QLineEdit(client))->setGeometry(column(i) + 60, row(i), 50, 21);
    for (int i = 0; i < 24; ++i) {
        auto *box = new QComboBox(client);
        box->setEditable(true);
        box->addItems({QStringLiteral("Normal"), QStringLiteral("Expert"), QStringLiteral("Master"),
                       QStringLiteral("GM"), QStringLiteral("N/A")});
        box->setGeometry(column(i) + 112, row(i), 60, 21);
    }
    for (int i = 0; i < 6; ++i)
        (new QCheckBox(client))->move(690, row(4 * i));
    return RunReferenceWindow(window);
}
