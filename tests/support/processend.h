// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for another process in the event loop, where QProcess hears of
// its end from its own notifier, never with QProcess::waitForFinished or
// waitForReadyRead.
//
// On Windows those two poll the process handle themselves; once it is
// signalled they delete the QWinEventNotifier that watches the same handle
// through a thread-pool wait. Qt first stops that wait (SetThreadpoolWait
// with no handle, then WaitForThreadpoolWaitCallbacks), which on Windows
// means no callback can run any more. Wine's thread pool (ntdll's wait
// queue thread, Wine 8 at least) can still queue the callback when it saw
// the handle signalled just before the wait was stopped: the callback then
// posts an event to the deleted notifier, and the test crashes in a
// thread-pool worker (0xc0000005 in QCoreApplication::postEvent), one run
// in a dozen on a busy machine. Heard of in the event loop, the end comes
// through that callback itself, which has run by then.

#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QTimer>

// Runs the event loop until holds() is true, the process has ended, or
// `milliseconds` have passed (a bound, not a delay: the loop ends as soon
// as the state comes). Returns holds().
template <typename Condition>
bool WaitForProcessState(QProcess &process, Condition holds, int milliseconds)
{
    if (holds() || process.state() == QProcess::NotRunning)
        return holds();
    QEventLoop loop;
    const auto check = [&] {
        if (holds() || process.state() == QProcess::NotRunning)
            loop.quit();
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, check);
    QObject::connect(&process, &QProcess::finished, &loop, check);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, check);
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return holds();
}

// The process has ended (or never started), within `milliseconds`.
inline bool WaitForProcessEnd(QProcess &process, int milliseconds)
{
    return WaitForProcessState(
        process, [&process] { return process.state() == QProcess::NotRunning; },
        milliseconds);
}

// The process has a whole line on its standard output, within `milliseconds`.
inline bool WaitForProcessLine(QProcess &process, int milliseconds)
{
    return WaitForProcessState(
        process, [&process] { return process.canReadLine(); }, milliseconds);
}
