// SPDX-License-Identifier: GPL-3.0-or-later
#include "main.h"

#include "errorbox.h"
#include "tabcontrol.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

TForm1 *Form1 = nullptr;

namespace {

constexpr int ClientWidth = 721;
constexpr int ClientHeight = 569;

} // namespace

TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel's Might & Magic 9 Savegame Editor v") + QString::fromLatin1(ProjectVersion));
    CreateComponents();
    SetKeyboardOrder();
    ConnectHandlers();
    resize(ClientWidth, ClientHeight + MainMenu1->sizeHint().height());
    move(193, 109);
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::ConnectHandlers()
{
    connect(Open1, &QAction::triggered, this,
            [this] { Guarded([this] { Open1Click(Open1); }, OpenAgain); });
    connect(Save1, &QAction::triggered, this,
            [this] { Guarded([this] { Save1Click(Save1); }, SaveAgain); });
    connect(Quit1, &QAction::triggered, this, [this] { Guarded([this] { Quit1Click(Quit1); }); });
    connect(TabControl1, &QTabBar::currentChanged, this,
            [this] { Guarded([this] { TabControl1Change(TabControl1); }); });
    connect(Update1, &QAction::triggered, this,
            [this] { Guarded([this] { Update1Click(Update1); }); });
    connect(Restore1, &QAction::triggered, this,
            [this] { Guarded([this] { Restore1Click(Restore1); }); });
}

void TForm1::ShowFailure(const std::exception &failure, const TAdviceContext &context) noexcept
{
    ShowFailureBox(this, failure, context);
}

void TForm1::Restore1Click(QObject * /*Sender*/) { TabUpdate(); }

void TForm1::Update1Click(QObject * /*Sender*/) { ValueUpdate(); }

void TForm1::Quit1Click(QObject * /*Sender*/) { QCoreApplication::quit(); }
