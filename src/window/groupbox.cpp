// SPDX-License-Identifier: GPL-3.0-or-later
#include "groupbox.h"

#include <QPainter>
#include <qdrawutil.h>

namespace {
constexpr int CaptionLeft = 8;
constexpr int CaptionPadding = 2;
} // namespace

TGroupBox::TGroupBox(const QString &caption, QWidget *parent) : QGroupBox(caption, parent)
{
    // Qt would name a group inside another group after the outer one's
    // caption; a screen reader must read each group's own.
    setAccessibleName(caption);
}

void TGroupBox::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const QRect caption(CaptionLeft, 0,
                        metrics.horizontalAdvance(title()) + 2 * CaptionPadding, metrics.height());

    // An etched frame line, the classic look, in the style's own colours.
    painter.save();
    painter.setClipRegion(QRegion(rect()).subtracted(caption));
    qDrawShadeRect(&painter, rect().adjusted(0, metrics.height() / 2, 0, 0), palette(), true);
    painter.restore();

    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}
