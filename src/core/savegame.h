// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing the party's four character blocks in a savegame.
//
// Every operation here either completes or throws and leaves the records as
// they were. A save writes nothing unless the whole walk fits the file, and
// a save that fails after its first write puts the file back as it was.

#include "filestream.h"
#include "party.h"

namespace savegame {

// Fills the four records from the file. On any failure (a bad layout count,
// a file that ends too soon, a read the system refuses) the table is left
// exactly as it was.
void ReadParty(TStream &stream, TCharacterTable &table);

// Writes the editable fields of the four records into the file in place.
//
// First the whole save is planned: the layout counters are read where the
// file holds them, every field is checked to lie inside the file, and the
// current bytes of every editable field are read and kept. Then only the
// fields whose bytes differ are written, the counters are read again on the
// way and must not have changed, the file is flushed to the device and the
// written fields are read back. A failure after the first write restores the
// kept bytes of every field written so far; the failure's cause says whether
// that worked. On success the records' layout counters hold what the file
// holds.
void SaveParty(TStream &stream, TCharacterTable &table);

} // namespace savegame
