// SPDX-License-Identifier: GPL-3.0-or-later
// The window as it first comes up on a screen of a given size and scale
// (the offscreen platform's screen comes from the command line, one screen
// per run, as on a player's monitor at 96, 144 or 192 DPI): wholly inside
// the screen's free area, moved up and left no more than needed, and every
// control reachable, by scrolling where the screen is smaller than the
// window.

#include "screenfit.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <cmath>

namespace {

// Where the window asks to stand, before the screen has a say.
constexpr QPoint AskedPlace(193, 109);

QString Describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace

class TestScreenFit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void insideTheScreensFreeArea();
    void movedNoMoreThanNeeded();
    void everyInputCanBeReached();
    void titleBarStaysOnTheScreen_data();
    void titleBarStaysOnTheScreen();

private:
    QRect FreeArea() const { return form_->screen()->availableGeometry(); }

    std::unique_ptr<TForm1> form_;
};

void TestScreenFit::init()
{
    form_ = ShownWindow();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    qInfo("screen %s at %g DPI; window frame %s", qPrintable(Describe(form_->screen()->geometry())),
          form_->screen()->logicalDotsPerInch(), qPrintable(Describe(form_->frameGeometry())));
}

void TestScreenFit::cleanup() { form_.reset(); }

void TestScreenFit::insideTheScreensFreeArea()
{
    QVERIFY2(FreeArea().contains(form_->frameGeometry()),
             qPrintable(Describe(form_->frameGeometry()) + " in " + Describe(FreeArea())));
}

// A window that fits where it asks to stand stays there; one that does
// not is moved only until its right or bottom edge meets the screen's, or
// it fills the screen's width or height.
void TestScreenFit::movedNoMoreThanNeeded()
{
    const QRect frame = form_->frameGeometry();
    const QRect area = FreeArea();
    // At a fractional scale the window keeps one pixel from the edge, which
    // rounding could otherwise pass.
    const qreal ratio = form_->screen()->devicePixelRatio();
    const int slack = ratio == std::floor(ratio) ? 0 : 1;
    if (frame.x() != AskedPlace.x()) {
        QVERIFY(frame.x() < AskedPlace.x());
        QVERIFY2(area.right() - frame.right() <= slack || area.width() - frame.width() <= slack,
                 qPrintable(Describe(frame)));
    }
    if (frame.y() != AskedPlace.y()) {
        QVERIFY(frame.y() < AskedPlace.y());
        QVERIFY2(area.bottom() - frame.bottom() <= slack || area.height() - frame.height() <= slack,
                 qPrintable(Describe(frame)));
    }
}

void TestScreenFit::everyInputCanBeReached()
{
    auto *scroller = qobject_cast<QScrollArea *>(form_->centralWidget());
    QWidget *client = scroller ? scroller->widget() : form_->centralWidget();
    QCOMPARE(client->objectName(), "ClientArea");
    QCOMPARE(client->size(), QSize(721, 569)); // the layout's own size, at any scale
    const QSize whole = form_->frameGeometry().size();
    QVERIFY2(scroller || (FreeArea().width() >= whole.width() && FreeArea().height() >= whole.height()),
             "a window larger than the screen must scroll");

    QList<QWidget *> inputs;
    for (QWidget *widget : client->findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget) ||
            qobject_cast<QAbstractButton *>(widget))
            if (!widget->objectName().isEmpty() && widget->isVisibleTo(client))
                inputs << widget;
    QVERIFY(inputs.size() > 60);
    for (QWidget *input : inputs) {
        QWidget *view = form_.get();
        if (scroller) {
            // The whole box, not only its text cursor (ensureWidgetVisible).
            const QRect inClient(input->mapTo(client, QPoint(0, 0)), input->size());
            scroller->ensureVisible(inClient.center().x(), inClient.center().y(), inClient.width() / 2 + 1,
                                    inClient.height() / 2 + 1);
            view = scroller->viewport();
        }
        const QRect shown(input->mapTo(view, QPoint(0, 0)), input->size());
        QVERIFY2(view->rect().contains(shown),
                 qPrintable(input->objectName() + " at " + Describe(shown) + " in " + Describe(view->rect())));
    }
}

// The frame a window manager draws, in window pixels: at a scale of 1.5 a
// title bar of 20 device pixels is 13 of them. Its size is known only once
// the window is framed, so the window is placed with it given.
void TestScreenFit::titleBarStaysOnTheScreen_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QPoint>("place"); // the frame's top-left corner
    QTest::addColumn<QSize>("size");   // the window without its frame
    QTest::addColumn<bool>("scrolls");

    // 1280 x 800 at 1.5 is 853 x 533 window pixels, one less at a
    // fractional scale; the window is 721 x 591 with its menu.
    QTest::newRow("1280x800 at 1.5, 20 px title bar: shrinks below it")
        << QRect(0, 0, 852, 532) << QMargins(1, 13, 1, 3) << QPoint(113, 0) << QSize(737, 516) << true;
    QTest::newRow("1280x800 at 1.5, frame not known yet: the whole height")
        << QRect(0, 0, 852, 532) << QMargins() << QPoint(115, 0) << QSize(737, 532) << true;
    QTest::newRow("1280x800 at 1.25, 20 px title bar: fits, moved up to its bottom")
        << QRect(0, 0, 1023, 639) << QMargins(1, 16, 1, 4) << QPoint(193, 28) << QSize(721, 591) << false;
    QTest::newRow("1280x1024, 20 px title bar: fits where it asks")
        << QRect(0, 0, 1280, 1024) << QMargins(1, 20, 1, 5) << QPoint(193, 109) << QSize(721, 591) << false;
    QTest::newRow("a panel above: the title bar below the panel")
        << QRect(0, 30, 852, 502) << QMargins(1, 13, 1, 3) << QPoint(113, 30) << QSize(737, 486) << true;
    QTest::newRow("a panel on the left, a narrow screen: the left border beside it")
        << QRect(48, 0, 700, 1000) << QMargins(4, 20, 4, 4) << QPoint(48, 109) << QSize(692, 607) << true;
}

void TestScreenFit::titleBarStaysOnTheScreen()
{
    QFETCH(QRect, area);
    QFETCH(QMargins, frame);
    QFETCH(QPoint, place);
    QFETCH(QSize, size);
    QFETCH(bool, scrolls);
    const TScreenFit fit = FitOnScreen(area, AskedPlace, QSize(721, 591), frame, 16);
    QCOMPARE(fit.framePlace, place);
    QCOMPARE(fit.clientSize, size);
    QCOMPARE(fit.scrolls, scrolls);
    const QRect whole(fit.framePlace, fit.clientSize.grownBy(frame));
    QVERIFY2(area.contains(whole), qPrintable(Describe(whole) + " in " + Describe(area)));
}

int main(int argc, char **argv)
{
    TApplication application(argc, argv);
    InitApplication();
    TestScreenFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenfit.moc"
