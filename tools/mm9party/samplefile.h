// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing a whole file for 'mm9party sample'. Names are as given on the
// command line (bytes on Linux, UTF-8 on Windows). No half-written file and
// no temporary file is ever left behind: a failure removes what it made.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace samplefile {

// A file that sample will not write over; nothing was changed.
class ERefusedFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Creates the file, refusing any name that exists (a dangling symbolic
// link included). Failures of the system throw EFailure.
void WriteNew(const std::string &path, const std::vector<std::uint8_t> &bytes);

// Replaces the file as a whole, or creates it when there is none: the bytes
// go to a temporary file beside it, which is flushed to the device and put
// in the old file's place, keeping its owner and mode (on Windows its
// attributes and security). Refused: a symbolic link (the link is left
// alone; name the file it points to), anything but a regular file, a file
// without any write permission bit or with the read-only attribute, and a
// file whose owner this process cannot give to another file.
void Replace(const std::string &path, const std::vector<std::uint8_t> &bytes);

} // namespace samplefile
