// SPDX-License-Identifier: GPL-3.0-or-later
#include "tabcontrol.h"

#include <QMouseEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <QWheelEvent>

TTabControl::TTabControl(QWidget *parent) : QTabBar(parent)
{
    // Tabs as wide as their captions, not spread over the whole strip, and
    // no base line: the page frame below is drawn here instead.
    setExpanding(false);
    setDrawBase(false);
}

void TTabControl::paintEvent(QPaintEvent * /*event*/)
{
    if (count() == 0)
        return;
    QStylePainter painter(this);
    const QRect tabs = tabRect(0).united(tabRect(count() - 1));

    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    frame.rect = rect().adjusted(0, tabs.height() - overlap, 0, 0);
    frame.shape = shape();
    frame.tabBarSize = tabs.size();
    frame.tabBarRect = tabs;
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);

    // Styles may paint a selected tab a little past its own rectangle,
    // expecting a separate tab bar widget to cut it off; here the page
    // lies below, so the tabs are clipped to their row. The selected tab
    // goes last so it overlaps its neighbours.
    painter.setClipRect(QRect(0, 0, width(), tabs.bottom() + 1));
    for (int i = 0; i < count(); ++i) {
        if (i == currentIndex())
            continue;
        QStyleOptionTab tab;
        initStyleOption(&tab, i);
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    }
    if (currentIndex() >= 0) {
        QStyleOptionTab tab;
        initStyleOption(&tab, currentIndex());
        painter.drawControl(QStyle::CE_TabBarTab, tab);
    }
}

void TTabControl::mousePressEvent(QMouseEvent *event)
{
    // A click on a tab takes the focus, as keyboard users expect after
    // picking a character; a click on the bare page below does not.
    if (event->button() == Qt::LeftButton && tabAt(event->position().toPoint()) >= 0)
        setFocus(Qt::MouseFocusReason);
    QTabBar::mousePressEvent(event);
}

void TTabControl::wheelEvent(QWheelEvent *event)
{
    // Wheel events from the controls on the page bubble up to the strip;
    // scrolling over a group box must not switch characters.
    event->ignore();
}
