// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a window stands and how big it is, so that its whole frame, title
// bar and borders included, lies inside a screen's free area.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

struct TScreenFit {
    QSize clientSize;  // the window without its frame
    QPoint framePlace; // the frame's top-left corner
    bool scrolls;      // the client area is smaller than its controls
};

// The window asks for clientSize with its frame's top-left at askedPlace;
// frame is what the window manager adds around it (nothing where the frame
// is not known yet). A window that fits is moved up and left as little as
// needed; one that does not shrinks to the area, leaving scrollBar pixels
// for a scroll bar where there is room, with its frame's top and left edges
// inside the area, so that its title bar can be reached.
TScreenFit FitOnScreen(const QRect &area, QPoint askedPlace, QSize clientSize, const QMargins &frame, int scrollBar);
