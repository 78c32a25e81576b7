// SPDX-License-Identifier: GPL-3.0-or-later
#include "main.h"

#include "errorbox.h"
#include "tabcontrol.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>

#include <algorithm>
#include <cmath>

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
    LetDropsReachTheWindow();
    resize(ClientWidth, ClientHeight + MainMenu1->sizeHint().height());
    move(193, 109);
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once, when the window first comes up: its frame is known by then,
    // and it is not on the screen yet.
    if (!placedOnScreen_ && !event->spontaneous()) {
        placedOnScreen_ = true;
        KeepOnScreen();
    }
}

// The window's place and size are counted in pixels of 96 DPI; at a larger
// scale (144 or 192 DPI) it grows, and from where it stands it may reach
// past the screen's edge. It is moved up and left as little as needed to
// lie wholly inside the screen's free area (the taskbar aside); on a screen
// smaller than the window itself, the window takes the whole area and its
// controls scroll.
void TForm1::KeepOnScreen()
{
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    QRect area = shownOn->availableGeometry();
    // At a fractional scale (150%) the screen's size in window pixels is
    // rounded; one pixel less keeps the rounding from putting the frame's
    // last row of device pixels past the edge.
    if (shownOn->devicePixelRatio() != std::floor(shownOn->devicePixelRatio()))
        area.adjust(0, 0, -1, -1);
    const QRect frame = frameGeometry();
    const QSize frameExtra = frame.size() - size();
    const bool tooWide = frame.width() > area.width();
    const bool tooHigh = frame.height() > area.height();
    if (tooWide || tooHigh) {
        LetClientAreaScroll();
        // Room for the scroll bar where there is room: scrolling one way
        // need not take the other with it.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const QSize wanted = size() + QSize(tooHigh ? bar : 0, tooWide ? bar : 0);
        resize(std::min(wanted.width(), area.width() - frameExtra.width()),
               std::min(wanted.height(), area.height() - frameExtra.height()));
    }
    const QSize fitted = size() + frameExtra;
    const int left = std::max(area.left(), std::min(frame.left(), area.right() + 1 - fitted.width()));
    const int top = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - fitted.height()));
    if (QPoint(left, top) != frame.topLeft())
        move(left, top);
}

// The client area keeps its size and place of controls; the window shows
// what fits of it, with scroll bars for the rest.
void TForm1::LetClientAreaScroll()
{
    QWidget *client = centralWidget();
    if (!client || qobject_cast<QScrollArea *>(client))
        return;
    client->setMinimumSize(client->size());
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("ClientScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidget(takeCentralWidget());
    setCentralWidget(scroller);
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
