// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing the party's four character blocks in a savegame.
//
// Every operation here either completes or throws and leaves the records as
// they were. A save writes nothing unless the whole walk fits the file, and
// a save that fails after its first write puts the file back as it was.

#include "format/party.h"
#include "system/failures.h"
#include "system/filestream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace savegame {

// One field as a read walk found it: where it lies and the bytes it held.
struct TFieldBytes {
    std::int64_t offset = 0;
    std::vector<std::uint8_t> bytes;

    bool operator==(const TFieldBytes &) const = default;
};

// Every field a read walk visited, layout counters included, in file order:
// what the party was read from, so that a later save can tell whether the
// file still holds it.
using TPartyBytes = std::vector<TFieldBytes>;

// Fills the four records from the file and returns the bytes it read. On
// any failure (a bad layout count, a file that ends too soon, a read the
// system refuses) the table is left exactly as it was.
TPartyBytes ReadParty(TStream &stream, TCharacterTable &table);

// ReadParty for a file that other programs may write while it is read (a
// shared read): the party and the file's length are read twice and must
// agree, so that no party is made of two states of the file. After three
// tries that disagree, throws EChangedWhileRead "FILE changed while it was
// read: ..." (FileChangedWhileRead). A failure the two reads agree on is
// thrown as ReadParty throws it.
class EChangedWhileRead : public ESaveGameError {
public:
    using ESaveGameError::ESaveGameError;
};
TPartyBytes ReadPartySteadily(TStream &stream, TCharacterTable &table);
inline constexpr int SteadyReadTries = 3;
std::string FileChangedWhileRead(const std::string &fileName);

// Writes the editable fields of the four records into the file in place.
//
// First the whole save is planned: the layout counters are read where the
// file holds them, every field is checked to lie inside the file, and the
// current bytes of every editable field are read and kept. When asRead is
// given, those bytes must be the ones the party was read from: a file that
// changed since (another program saved into it, or put another file in its
// place) is refused before anything is written. Then the fields whose bytes
// differ are written back to back, with a check before each that the file
// is still held (nothing is written once it may not be); the file's length,
// the layout counters and the hold are checked again; the file is flushed to
// the device and the written fields are read back. A failure after the first
// write restores the kept bytes of the writes made while the file was held,
// wherever the file still holds what the save wrote, and reads them back;
// the failure's cause says how that went, and names any range that may hold
// a mix of this save's and another program's writes.
//
// namePage is the code page the caller shows the party's names in (one of
// codepage::Pages): the message about a name that changed since shows it in
// the same page, as the player saw it.
//
// On success the records' layout counters hold what the file holds, and
// asRead holds the bytes now saved, ready for the next save.
void SaveParty(TStream &stream, TCharacterTable &table, TPartyBytes &asRead, int namePage);

// The same for a caller that has held the file to itself since it read the
// party, or that never read it: nothing to compare with.
void SaveParty(TStream &stream, TCharacterTable &table);

// Closes a file that SaveParty has just saved. A close the system refuses
// then is not a failed save: the save was written, flushed and read back.
// It throws ESavedButNotClosed, which says so.
void CloseSavedFile(TStream &stream);

} // namespace savegame
