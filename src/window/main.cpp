// SPDX-License-Identifier: GPL-3.0-or-later
#include "main.h"

#include "errorbox.h"
#include "screenfit.h"
#include "tabcontrol.h"
#include "version.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QWindow>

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
    // Once, when the window first comes up: it is not on the screen yet.
    if (!placedOnScreen_ && !event->spontaneous()) {
        placedOnScreen_ = true;
        KeepOnScreen();
    }
}

// An X11 window manager frames the window only once it is shown, and the
// frame's size becomes known when it moves, resizes or activates the
// window. Placed with a frame of nothing, a window as high as the screen
// would have its title bar above it; it is placed once more with the real
// frame, once: a frame that changes later is the player's business.
bool TForm1::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ActivationChange)
        PlaceWithRealFrame();
    return handled;
}

void TForm1::PlaceWithRealFrame()
{
    if (placedOnScreen_ && !placedWithRealFrame_ && FrameMargins() != placedWithFrame_) {
        placedWithRealFrame_ = true;
        KeepOnScreen();
    }
}

QMargins TForm1::FrameMargins() const
{
    const QWindow *native = windowHandle();
    return native ? native->frameMargins() : QMargins();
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
    placedWithFrame_ = FrameMargins();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QSize clientSize = qobject_cast<QScrollArea *>(centralWidget()) ? unscrolledSize_ : size();
    const TScreenFit fit = FitOnScreen(area, frameGeometry().topLeft(), clientSize, placedWithFrame_, bar);
    if (fit.scrolls) {
        LetClientAreaScroll();
        resize(fit.clientSize);
    }
    // The client's own place: with the frame's, a window manager that frames
    // the window later may count it from the client's corner.
    const QRect client(fit.framePlace + QPoint(placedWithFrame_.left(), placedWithFrame_.top()), size());
    if (client.topLeft() != geometry().topLeft())
        setGeometry(client);
}

// The client area keeps its size and place of controls; the window shows
// what fits of it, with scroll bars for the rest.
void TForm1::LetClientAreaScroll()
{
    QWidget *client = centralWidget();
    if (!client || qobject_cast<QScrollArea *>(client))
        return;
    unscrolledSize_ = size();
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
