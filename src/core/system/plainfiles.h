// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files a command-line program reads from their start, or writes whole and
// puts in another's place, one source file per platform (plainfiles_posix.cpp,
// plainfiles_windows.cpp). A request answers with the system's error code,
// 0 when it was done: errno on Linux, GetLastError() on Windows, either of
// which SystemErrorText puts into words.

#include <cstdint>
#include <string>
#include <vector>

namespace os {

// A file read from its start, or standard input; closed (but never
// standard input) when the scope ends.
class TInputFile {
public:
    TInputFile() = default;
    ~TInputFile();
    TInputFile(const TInputFile &) = delete;
    TInputFile &operator=(const TInputFile &) = delete;

    // The error code, or 0.
    int Open(const std::string &path);
    void OpenStandardInput();
    // Bytes read, 0 at the end, or minus the error code.
    std::int64_t Read(char *buffer, std::size_t count);

private:
    std::intptr_t handle_ = -1;
    bool owned_ = false;
};

// A file being written; closed when the scope ends unless Close() did.
class TOutputFile {
public:
    TOutputFile() = default;
    ~TOutputFile();
    TOutputFile(const TOutputFile &) = delete;
    TOutputFile &operator=(const TOutputFile &) = delete;

    // Creates the file, refusing any name that exists (FileExists tells).
    int CreateNew(const std::string &path);
    // Creates a file of a new name in the folder of path, so that it lies
    // on the same disk, and gives that name. Its bytes go to the device
    // before FlushToDevice returns.
    // On Linux the file is unnamed where the file system allows (temporary
    // is then ""), so that a process killed while it writes leaves nothing
    // behind; NameTemporaryBeside names it once it is complete.
    int CreateTemporaryBeside(const std::string &path, std::string &temporary);
    // Gives an unnamed temporary a new name beside path; nothing for one
    // that has its name already. The error code, or 0.
    int NameTemporaryBeside(const std::string &path, std::string &temporary);
    int WriteAll(const std::vector<std::uint8_t> &bytes);
    int FlushToDevice();
    // The error code of the close, or 0; nothing when already closed.
    int Close();

    std::intptr_t Handle() const { return handle_; }

private:
    std::intptr_t handle_ = -1;
};

// True for the error of CreateNew on a name that exists.
bool FileExists(int error);

// Removes a file; a failure is not reported (only what we made is removed).
void RemoveFile(const std::string &path);

// What is found at a name that sample --force is to replace.
struct TExistingFile {
    enum class TKind {
        None, // nothing there
        RegularFile,
        SymbolicLink, // a symbolic link, or on Windows a junction
        Other,        // a folder, a device, a pipe ...
    };
    TKind kind = TKind::None;
    // Why the file is read-only, after its name ("is read-only (mode
    // 0444)"), or "" for a file that may be written.
    std::string readOnly;
    // The owner and mode the replacement takes over on Linux.
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;
};

// Looks at the name without following a link; the error code, or 0 (also
// when there is nothing there).
int Inspect(const std::string &path, TExistingFile &existing);

// Gives the temporary file what the old one had that the swap would lose:
// on Linux its owner and mode. Throws EFailure naming path.
void KeepOwnerAndMode(TOutputFile &temporary, const TExistingFile &old, const std::string &path);

// Puts the temporary file in the place of path, as one step the disk keeps;
// the error code, or 0. The temporary name is gone on success.
int ReplaceWith(const std::string &temporary, const std::string &path);

} // namespace os
