// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Another program that keeps a file open, and optionally locked as another
// editor would, until it is told to let go.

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
        const QString script = hold == OpenAndLocked
                                   ? QStringLiteral("exec 3<\"$0\"; flock 3; echo held; read line")
                                   : QStringLiteral("exec 3<\"$0\"; echo held; read line");
        process_.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, path});
        process_.waitForReadyRead(5000);
    }
    ~TOtherProcess() { Release(); }
    TOtherProcess(const TOtherProcess &) = delete;
    TOtherProcess &operator=(const TOtherProcess &) = delete;

    void Release()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.closeWriteChannel();
        process_.waitForFinished(5000);
    }

private:
    QProcess process_;
};
