// SPDX-License-Identifier: GPL-3.0-or-later
// The file stream on Windows: CreateFileW with share mode 0, so that no other
// program can open the file while we hold it, and ReadFile/WriteFile at an
// OVERLAPPED offset, so that no file pointer can misplace a request.
#include "system/filestream.h"

#include "system/failures.h"
#include "system/systemerror.h"
#include "system/widetext.h"

#include <algorithm>
#include <windows.h>

std::string SystemErrorText(int error)
{
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
    wchar_t text[512];
    // English, as on Linux, whatever the player's language: causes are
    // compared with these texts and looked up by people.
    DWORD length = FormatMessageW(flags, nullptr, DWORD(error), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                  text, DWORD(std::size(text)), nullptr);
    if (length == 0)
        length = FormatMessageW(flags, nullptr, DWORD(error), 0, text, DWORD(std::size(text)), nullptr);
    if (length == 0)
        return "system error " + std::to_string(error);
    std::string message = Utf8FromWide(std::wstring_view(text, length));
    // The system's sentence ends with a full stop and spaces; ours goes on.
    while (!message.empty() && (message.back() == ' ' || message.back() == '.' || message.back() == '\r' ||
                                message.back() == '\n'))
        message.pop_back();
    return message;
}

bool Interrupted(int /*error*/) { return false; }

std::vector<int> SystemErrorCodes(TSystemErrorKind kind)
{
    switch (kind) {
    case TSystemErrorKind::NoSuchFile:
        return {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME, ERROR_BAD_NETPATH};
    case TSystemErrorKind::IsFolder:
        return {ERROR_DIRECTORY};
    case TSystemErrorKind::AccessDenied:
        return {ERROR_ACCESS_DENIED};
    case TSystemErrorKind::ReadOnlyDisk:
        return {ERROR_WRITE_PROTECT};
    case TSystemErrorKind::DiskFull:
        return {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL};
    case TSystemErrorKind::DeviceFault:
        return {ERROR_CRC, ERROR_IO_DEVICE, ERROR_DEV_NOT_EXIST, ERROR_NETNAME_DELETED, ERROR_UNEXP_NET_ERR};
    case TSystemErrorKind::HeldElsewhere:
        return {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION};
    }
    return {};
}

namespace {

HANDLE Handle(std::intptr_t file) { return reinterpret_cast<HANDLE>(file); }

// Why CreateFileW refused, in the editor's words where the system's would
// mislead: a share-mode clash is another program holding the file, and a
// read-only file is refused write access for every user alike.
TFailureReason OpenFailureReason(const std::wstring &name, TFileMode mode, DWORD error)
{
    if (IsSystemError(int(error), TSystemErrorKind::HeldElsewhere))
        return Because(TFailureKind::HeldElsewhere);
    if (error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Because(TFailureKind::NotAFile);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            mode == TFileMode::OpenReadWrite)
            return Because(TFailureKind::ReadOnlyAttribute);
    }
    return SystemRefusal(int(error));
}

OVERLAPPED At(std::int64_t offset)
{
    OVERLAPPED at{};
    at.Offset = DWORD(std::uint64_t(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(std::uint64_t(offset) >> 32);
    return at;
}

// One request moves at most what a DWORD counts; the stream continues it.
DWORD RequestLength(std::int64_t count) { return DWORD(std::min<std::int64_t>(count, 1 << 30)); }

} // namespace

TFileStream::TFileStream(const std::string &fileName, TFileMode mode) : fileName_(fileName)
{
    std::wstring name;
    try {
        name = WideFromUtf8(fileName);
    } catch (const EConvertText &failure) {
        throw EFOpenError(fileName, failure.what());
    }
    const DWORD access = mode == TFileMode::OpenReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // Share mode 0: nobody else may open the file while we hold it. A shared
    // read lets others read and write beside it, and is let in beside any
    // program that shares the same.
    const DWORD share = mode == TFileMode::SharedRead ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    auto open = [&] {
        return CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE handle = open();
    // A saver keeps everyone out for the milliseconds of its save: a reader
    // waits for it, within the same bound as on Linux.
    for (int waited = 0; mode == TFileMode::SharedRead && handle == INVALID_HANDLE_VALUE &&
                         GetLastError() == ERROR_SHARING_VIOLATION && waited < SharedReadWaitMilliseconds;
         waited += 5) {
        Sleep(5);
        handle = open();
    }
    if (handle == INVALID_HANDLE_VALUE)
        throw EFOpenError(fileName, OpenFailureReason(name, mode, GetLastError()));
    file_ = reinterpret_cast<std::intptr_t>(handle);
    keepsOthersOut_ = mode != TFileMode::SharedRead;

    // Only a file on a disk: a pipe or a device (CON, \\.\pipe\...) has no
    // offsets, and reading one could wait for ever.
    BY_HANDLE_FILE_INFORMATION info{};
    const bool isDiskFile = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                            !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!isDiskFile) {
        CloseDescriptor();
        throw EFOpenError(fileName, Because(TFailureKind::NotAFile));
    }
    // Windows refuses write access to a read-only file by itself; Wine run
    // as root does not, and the attribute still means "keep this file".
    if (mode == TFileMode::OpenReadWrite && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        CloseDescriptor();
        throw EFOpenError(fileName, Because(TFailureKind::ReadOnlyAttribute));
    }
}

TFileStream::~TFileStream() { CloseDescriptor(); }

int TFileStream::CloseDescriptor() noexcept
{
    if (file_ == -1)
        return 0;
    const int error = CloseHandle(Handle(file_)) ? 0 : int(GetLastError());
    file_ = -1;
    return error;
}

void TFileStream::Close()
{
    const int error = CloseDescriptor();
    if (error != 0 && written_)
        throw EWriteError("Cannot close file " + fileName_,
                          TFailureReason{TFailureKind::NotClosed, SystemErrorText(error), error});
}

std::int64_t TFileStream::ReadAt(void *buffer, std::int64_t count, std::int64_t offset)
{
    OVERLAPPED at = At(offset);
    DWORD moved = 0;
    if (ReadFile(Handle(file_), buffer, RequestLength(count), &moved, &at))
        return moved;
    const DWORD error = GetLastError();
    // Reading at or past the end is the end of the file, not a failure.
    return error == ERROR_HANDLE_EOF ? 0 : -std::int64_t(error);
}

std::int64_t TFileStream::WriteAt(const void *buffer, std::int64_t count, std::int64_t offset)
{
    written_ = true;
    OVERLAPPED at = At(offset);
    DWORD moved = 0;
    if (WriteFile(Handle(file_), buffer, RequestLength(count), &moved, &at))
        return moved;
    return -std::int64_t(GetLastError());
}

int TFileStream::SyncToDevice() { return FlushFileBuffers(Handle(file_)) ? 0 : int(GetLastError()); }

std::int64_t TFileStream::SizeNow()
{
    LARGE_INTEGER size{};
    return GetFileSizeEx(Handle(file_), &size) ? std::int64_t(size.QuadPart) : -std::int64_t(GetLastError());
}

// Windows has no hint to drop one file's cached pages; the read-back reads
// the cache, as it does on Linux where no hint is taken.
void TFileStream::DropCache(std::int64_t, std::int64_t) {}

// Share mode 0 holds for as long as the handle is open: it cannot be lost.
THoldState TFileStream::HoldNow() { return {}; }
