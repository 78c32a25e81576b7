// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// File names between Qt and the core's file stream, which takes them as the
// system does: bytes on Linux (Qt's own encoding of names, which keeps even
// names that are not UTF-8), UTF-8 on Windows, where the stream hands them
// on to the wide (UTF-16) functions.

#include <QDir>
#include <QFile>
#include <QString>

#include <string>

// Qt writes "/" on every system; a Windows player reads and types "\\".
inline std::string SystemFileName(const QString &name)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(name).toStdString();
#else
    return QFile::encodeName(name).toStdString();
#endif
}

inline QString FromSystemFileName(const std::string &name)
{
#ifdef Q_OS_WIN
    return QString::fromStdString(name);
#else
    return QFile::decodeName(name.c_str());
#endif
}

// Windows' file dialog lists names in any letter case for a pattern; the
// others may not.
#ifdef Q_OS_WIN
inline constexpr bool SystemDialogMatchesAnyCase = true;
#else
inline constexpr bool SystemDialogMatchesAnyCase = false;
#endif
