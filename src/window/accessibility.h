// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a screen reader sees of the window where Qt's own accessible
// interfaces fall short: the controls on the tab strip, the names of the
// combo boxes, and the never-shown rank list.

// Installs the interfaces, once; before the window is made, so that no
// control gets Qt's own interface first.
void InstallAccessibleInterfaces();
