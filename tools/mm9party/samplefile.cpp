// SPDX-License-Identifier: GPL-3.0-or-later
#include "samplefile.h"

#include "system/plainfiles.h"

#include "system/failures.h"
#include "system/systemerror.h"

namespace samplefile {

namespace {

// Removes the named file when the scope ends, unless told to keep it.
class TRemoveUnlessKept {
public:
    // The name is looked at when the scope ends: a temporary may get it
    // only once it is complete.
    explicit TRemoveUnlessKept(const std::string &path) : path_(path) {}
    ~TRemoveUnlessKept()
    {
        // An empty path means the file never got a name, so there is nothing to remove. The result
        // of the removal is dropped, because a destructor may run while another error is already
        // on its way out.
        if (!kept_ && !path_.empty())
            os::RemoveFile(path_);
    }
    TRemoveUnlessKept(const TRemoveUnlessKept &) = delete;
    TRemoveUnlessKept &operator=(const TRemoveUnlessKept &) = delete;
    void Keep() { kept_ = true; }

private:
    // A reference, not a copy: the string has to outlive this object, and a name filled in later
    // is seen here.
    const std::string &path_;
    bool kept_ = false;
};

[[noreturn]] void Fail(const std::string &message, int error)
{
    throw EFailure(message, IsSystemError(error, TSystemErrorKind::HeldElsewhere) ? InUseCause : SystemErrorText(error));
}

} // namespace

void WriteNew(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    os::TOutputFile file;
    // The guard below is made only after this succeeds, so a file that was already there is never
    // removed.
    if (const int error = file.CreateNew(path); error != 0) {
        if (os::FileExists(error))
            throw ERefusedFile(path + " already exists; add --force to replace it");
        Fail("Cannot create file " + path, error);
    }
    TRemoveUnlessKept created(path); // a part of a savegame is worse than none
    int error = file.WriteAll(bytes);
    // Closed even after a failed write, so that the file is no longer open when the guard removes
    // it. The first error is the one reported.
    const int closeError = file.Close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        Fail("Cannot write file " + path, error);
    created.Keep();
}

void Replace(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    using TKind = os::TExistingFile::TKind;
    os::TExistingFile old;
    if (const int error = os::Inspect(path, old); error != 0)
        Fail("Cannot replace file " + path, error);
    // WriteNew still refuses a name that turns up between the inspection and the creation.
    if (old.kind == TKind::None)
        return WriteNew(path, bytes);
    if (old.kind == TKind::SymbolicLink)
        throw ERefusedFile(path + " is a symbolic link; it is left alone (name the file it points to)");
    if (old.kind != TKind::RegularFile)
        throw ERefusedFile(path + " is not a regular file; it is left alone");
    if (!old.readOnly.empty())
        throw ERefusedFile(path + " " + old.readOnly + "; it is left alone");

    os::TOutputFile file;
    std::string temporary;
    if (const int error = file.CreateTemporaryBeside(path, temporary); error != 0)
        Fail("Cannot create a temporary file beside " + path, error);
    TRemoveUnlessKept made(temporary);
    os::KeepOwnerAndMode(file, old, path);
    int error = file.WriteAll(bytes);
    // Flushed before the rename, so that the old name is not given to bytes that have yet to reach
    // the device.
    if (error == 0)
        error = file.FlushToDevice();
    if (error == 0)
        error = file.NameTemporaryBeside(path, temporary);
    const int closeError = file.Close();
    if (error == 0)
        error = closeError;
    if (error != 0)
        Fail("Cannot write file " + path, error);
    // Up to here the old file is untouched, and a failure of any step above leaves it as it was.
    if (const int replaceError = os::ReplaceWith(temporary, path); replaceError != 0)
        Fail("Cannot replace file " + path, replaceError);
    // The temporary's name has become the real file's, so there is nothing left to clean up.
    made.Keep();
}

} // namespace samplefile
