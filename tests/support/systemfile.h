// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the file tests ask of the system they run on, kept in one place so
// that the tests themselves read the same on Linux and Windows: error codes
// and texts by kind, a file marked read-only the way this system marks one
// (and the cause the stream gives for it), a file that is not a regular
// one, and a file replaced under its name by another.

#include "system/failures.h"
#include "system/systemerror.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

#ifdef Q_OS_WIN
#include <QDir>

#include <windows.h>

inline std::wstring NativeName(const QString &path) { return QDir::toNativeSeparators(path).toStdWString(); }
#else
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// Descriptor 0 free for a while, as in a program started with its standard
// input closed: the next descriptor opened is 0, which is a descriptor like
// any other.
class TDescriptorZeroFree {
public:
    TDescriptorZeroFree() : saved_(::dup(0)) { ::close(0); }
    ~TDescriptorZeroFree()
    {
        if (saved_ >= 0) {
            ::dup2(saved_, 0);
            ::close(saved_);
        }
    }
    TDescriptorZeroFree(const TDescriptorZeroFree &) = delete;
    TDescriptorZeroFree &operator=(const TDescriptorZeroFree &) = delete;

private:
    int saved_;
};

// The descriptor this process holds the file by, found the way the system
// lists it; -1 for none.
inline int DescriptorOf(const std::string &path)
{
    const QFileInfo wanted(QString::fromStdString(path));
    for (const QFileInfo &entry : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (QFileInfo(entry.symLinkTarget()) == wanted)
            return entry.fileName().toInt();
    return -1;
}
#endif

// This system's first code of a kind (EIO, ENOSPC... on Linux; ERROR_CRC,
// ERROR_DISK_FULL... on Windows), and its text as causes carry it.
inline int SystemError(TSystemErrorKind kind) { return SystemErrorCodes(kind).front(); }

inline QString SystemText(TSystemErrorKind kind)
{
    return QString::fromStdString(SystemErrorText(SystemError(kind)));
}

// Linux: every write bit off, which root writes through and the stream
// refuses for everyone. Windows: the read-only attribute, which keeps every
// user out. Clearing the mark gives the file back its write permission.
inline bool MarkReadOnly(const QString &path, bool readOnly)
{
#ifdef Q_OS_WIN
    return SetFileAttributesW(NativeName(path).c_str(), readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
#else
    return chmod(QFile::encodeName(path).constData(), readOnly ? 0444 : 0644) == 0;
#endif
}

// The cause an open for writing gives for a file so marked, and its kind.
#ifdef Q_OS_WIN
inline constexpr const char *ReadOnlyCause = ReadOnlyAttributeCause;
inline constexpr TFailureKind ReadOnlyKind = TFailureKind::ReadOnlyAttribute;
#else
inline constexpr const char *ReadOnlyCause = NoWriteBitsCause;
inline constexpr TFailureKind ReadOnlyKind = TFailureKind::NoWriteBits;
#endif

// A name that opens something other than a file on a disk: a FIFO on Linux,
// the null device on Windows (which has no FIFOs in its file system).
#ifdef Q_OS_WIN
inline constexpr const char *SpecialFileKind = "device";
inline std::string MakeSpecialFile(const QTemporaryDir &) { return "NUL"; }
#else
inline constexpr const char *SpecialFileKind = "FIFO";
inline std::string MakeSpecialFile(const QTemporaryDir &dir)
{
    const std::string fifo = QFile::encodeName(dir.filePath("pipe.hdr")).toStdString();
    return mkfifo(fifo.c_str(), 0644) == 0 ? fifo : std::string();
}
#endif

// Puts `from` in the place of `to` in one step, as a program that saves
// through a copy does: the old file is gone, the name holds the new one.
inline bool RenameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(NativeName(from).c_str(), NativeName(to).c_str(), MOVEFILE_REPLACE_EXISTING);
#else
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}
