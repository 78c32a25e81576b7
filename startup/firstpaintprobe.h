// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For start-up measurements: with MM9_EXIT_AFTER_FIRST_PAINT set, the
// program prints when its window's first frame was painted, and its peak
// memory, then quits. Without the variable nothing is installed.

class QWidget;

void WatchFirstPaint(QWidget *window);

// The reference windows' common end: the editor's size and place, the
// probe, and the event loop. Returns the exit code.
int RunReferenceWindow(QWidget &window);
