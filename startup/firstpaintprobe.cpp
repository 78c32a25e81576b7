// SPDX-License-Identifier: GPL-3.0-or-later
#include "firstpaintprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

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
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("first-paint-ns %lld maxrss-kb %ld\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    usage.ru_maxrss);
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
