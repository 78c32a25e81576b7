// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenfit.h"

#include <algorithm>

TScreenFit FitOnScreen(const QRect &area, QPoint askedPlace, QSize clientSize, const QMargins &frame, int scrollBar)
{
    const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize whole = clientSize + frameExtra;
    const bool tooWide = whole.width() > area.width();
    const bool tooHigh = whole.height() > area.height();
    QSize fitted = clientSize;
    if (tooWide || tooHigh) {
        // Room for the scroll bar where there is room: scrolling one way
        // need not take the other with it.
        const QSize wanted = clientSize + QSize(tooHigh ? scrollBar : 0, tooWide ? scrollBar : 0);
        fitted = QSize(std::min(wanted.width(), area.width() - frameExtra.width()),
                       std::min(wanted.height(), area.height() - frameExtra.height()));
    }
    const QSize fittedWhole = fitted + frameExtra;
    // The top and left edges win over the bottom and right ones: the title
    // bar and the window's menu are there.
    const int left = std::max(area.left(), std::min(askedPlace.x(), area.right() + 1 - fittedWhole.width()));
    const int top = std::max(area.top(), std::min(askedPlace.y(), area.bottom() + 1 - fittedWhole.height()));
    return {fitted, QPoint(left, top), tooWide || tooHigh};
}
