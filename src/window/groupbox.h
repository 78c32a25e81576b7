// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A group box whose frame runs through the middle of its caption line, so
// controls placed from the caption line down (as the window's layout
// places them) sit inside the frame rather than on it.

#include <QGroupBox>

class TGroupBox : public QGroupBox {
    Q_OBJECT

public:
    TGroupBox(const QString &caption, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
