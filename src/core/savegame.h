#pragma once
// Reading and writing the party's four character blocks in a savegame.
//
// Every operation here either completes or throws and leaves the records as
// they were; a save writes nothing unless the whole walk fits the file.

#include "filestream.h"
#include "party.h"

namespace savegame {

// Fills the four records from the file. On any failure (a bad layout count,
// a file that ends too soon) the table is left exactly as it was.
void ReadParty(TStream &stream, TCharacterTable &table);

// Walks the file as a save would, without writing: throws what the save
// would meet (bad layout counts, fields past the end of the file).
void CheckPartyWrite(TStream &stream, const TCharacterTable &table);

// Writes the editable fields of the four records in place, then flushes the
// file to disk. Checked first with CheckPartyWrite; every write must move all
// its bytes. On success the records' layout counters hold what the file holds.
void WriteParty(TStream &stream, TCharacterTable &table);

// Reads the written fields back and throws EWriteError on any difference.
void VerifyParty(TStream &stream, const TCharacterTable &table);

} // namespace savegame

namespace savegame {
// What Save does: WriteParty, then VerifyParty.
void SaveParty(TStream &stream, TCharacterTable &table);
}
