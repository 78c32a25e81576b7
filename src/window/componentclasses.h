// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The classes of the window's components, declared for whoever names them
// without using them: the window's members and the layout table.

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class TForm1;
class TOpenDialog;
class TTabControl;
