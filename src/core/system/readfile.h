// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading a file another program may be writing at the same time (a
// launcher's settings, a Wine prefix's registry): opened for reading only,
// shared with everyone, read at offsets. One source file per platform
// (readfile_posix.cpp, readfile_windows.cpp). Names are the system's: bytes
// on Linux, UTF-8 on Windows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace os {

class TSharedReadFile {
public:
    // Opens a regular file (on Windows, a file on a disk); anything else,
    // or a refused open, leaves it closed (IsOpen false).
    explicit TSharedReadFile(const std::string &path);
    ~TSharedReadFile();
    TSharedReadFile(const TSharedReadFile &) = delete;
    TSharedReadFile &operator=(const TSharedReadFile &) = delete;

    bool IsOpen() const { return handle_ != -1; }
    // The length when it was opened.
    std::int64_t Size() const { return size_; }
    // Reads up to count bytes at offset, continuing a short read until the
    // file ends or the system refuses; the bytes read.
    std::size_t ReadUpTo(char *to, std::size_t count, std::int64_t offset);

private:
    // A descriptor, or a Windows HANDLE; -1 (INVALID_HANDLE_VALUE) for none.
    std::intptr_t handle_ = -1;
    std::int64_t size_ = 0;
};

// The whole of a regular file as it is now; nothing when it cannot be read
// or is larger than maxSize.
std::optional<std::string> ReadWholeFile(const std::string &path, std::int64_t maxSize);

} // namespace os
