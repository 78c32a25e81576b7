// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A tab strip whose tabs own no pages: one set of child controls sits on the
// strip itself, below the tab row, and serves every tab. Changing the tab
// only changes the selection; the window refills the controls itself.

#include <QTabBar>

class TTabControl : public QTabBar {
    Q_OBJECT

public:
    explicit TTabControl(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
