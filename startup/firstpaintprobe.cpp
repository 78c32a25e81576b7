// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstpaintprobe.h"

#include "peakmemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

class TFirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // The window's own paint event opens the frame; its children
            // paint right after in the same pass. A zero timer fires once
            // the whole frame is done.
            QTimer::singleShot(0, this, &TFirstPaintProbe::Report);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Report()
    {
        // The wall clock, which the script that launched us reads too
        // (under Wine as well: it is the host's).
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::printf("first-paint-ns %lld maxrss-kb %lld\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
                    static_cast<long long>(PeakMemoryKiB()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    bool seen_ = false;
};

} // namespace

void WatchFirstPaint(QWidget *window)
{
    if (qEnvironmentVariableIsSet("MM9_EXIT_AFTER_FIRST_PAINT"))
        window->installEventFilter(new TFirstPaintProbe(window));
}

int RunReferenceWindow(QWidget &window)
{
    window.resize(721, 590);
    window.move(193, 109);
    WatchFirstPaint(&window);
    window.show();
    QCoreApplication::exec();
    return 0;
}
