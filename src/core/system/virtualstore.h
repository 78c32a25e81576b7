// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows keeps programs that are not run as administrator from writing
// under Program Files: an older game that saves there has its writes
// redirected into the player's own VirtualStore folder
// (%LOCALAPPDATA%\VirtualStore\Program Files (x86)\...), and from then on
// reads its savegames from that copy. The file a player finds under
// Program Files may then be one the game no longer loads. One file per
// platform; Linux has no such redirection.

#include <string>

// The VirtualStore copy of a file under Program Files or Program Files
// (x86), when one exists; "" otherwise.
std::string VirtualStoreCopy(const std::string &fileName);
