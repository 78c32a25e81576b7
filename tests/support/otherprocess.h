// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another program that keeps a file open, and optionally locked as another
// editor would, until it is told to let go. On Linux a shell holds the
// file; on Windows the tests' own holdfile.exe opens it with share mode 0,
// and there is no lock beside that (OpenAndLocked is Linux only).

#include "processend.h"

#include <QDir>
#include <QProcess>
#include <QString>

class TOtherProcess {
public:
    enum THold {
        OpenOnly,
        OpenAndLocked
    };

    TOtherProcess(const QString &path, THold hold)
    {
#ifdef Q_OS_WIN
        Q_UNUSED(hold);
        process_.start(QStringLiteral(MM9_HOLDFILE_BINARY), {QDir::toNativeSeparators(path)});
        // A Wine process takes a while to start on a busy machine.
        WaitForProcessLine(process_, 30000);
#else
        const QString script = hold == OpenAndLocked
                                   ? QStringLiteral("exec 3<\"$0\"; flock 3; echo held; read line")
                                   : QStringLiteral("exec 3<\"$0\"; echo held; read line");
        process_.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, path});
        WaitForProcessLine(process_, 30000); // a bound: a shell starts late on a busy machine too
#endif
    }
    ~TOtherProcess() { Release(); }
    TOtherProcess(const TOtherProcess &) = delete;
    TOtherProcess &operator=(const TOtherProcess &) = delete;

    // What it said once it tried the file: "held", or on Windows
    // "refused <code>" for a file it could not open.
    QString Answer()
    {
        if (answer_.isEmpty())
            answer_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
        return answer_;
    }

    void Release()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        WaitForProcessEnd(process_, 30000);
    }

private:
    QProcess process_;
    QString answer_;
};
