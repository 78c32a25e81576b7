// SPDX-License-Identifier: GPL-3.0-or-later
// The error box: which messages gain a full stop, and which key closes it.

#include "errorbox.h"
#include "windowtest.h"

#include <QPushButton>
#include <QTest>

// Checks how ErrorBoxText ends a message and that a single Return closes the box ShowErrorBox puts
// up. The first is a plain table of inputs and expected texts. The second needs a watch, because
// ShowErrorBox does not return while its box is up: a TReturnWatch is created first, its Poll
// finds the box, presses the key and counts its looks, and the test reads the counts afterwards.
class TestErrorText : public QObject {
    Q_OBJECT
private slots:
    void fullStopRule_data();
    void fullStopRule();
    void returnPressesOk_data();
    void returnPressesOk();
};

void TestErrorText::fullStopRule_data()
{
    // The last character alone decides: one with a code above the full stop's 0x2E gains a full
    // stop. So "/" at 0x2F gains one, while "-" at 0x2D and the full stop itself do not.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // One row a line.
    // clang-format off
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("letter") << "Range check error" << "Range check error.";
    QTest::newRow("digit") << "Cannot open file save7" << "Cannot open file save7.";
    QTest::newRow("colon") << "Reason:" << "Reason:.";
    QTest::newRow("question mark") << "Why?" << "Why?.";
    QTest::newRow("slash, just above the full stop") << "/a/b/" << "/a/b/.";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
    QTest::newRow("closing parenthesis") << "(twice)" << "(twice)";
    QTest::newRow("blank") << "trailing " << "trailing ";
    // The apostrophes inside do not count. The text ends in the letter e, so it gains the full
    // stop.
    QTest::newRow("apostrophe") << "'12 ' is not a valid integer value"
                                << "'12 ' is not a valid integer value.";
    QTest::newRow("ends in apostrophe") << "it is 'x'" << "it is 'x'";
    QTest::newRow("hyphen") << "dash-" << "dash-";
    QTest::newRow("comma") << "list," << "list,";
    QTest::newRow("control character") << "line\n" << "line\n";
    QTest::newRow("accented letter") << QStringLiteral("L\u00E9") << QStringLiteral("L\u00E9.");
    QTest::newRow("euro sign") << QStringLiteral("5 \u20AC") << QStringLiteral("5 \u20AC.");
    QTest::newRow("no-break space counts as above") << QStringLiteral("a\u00A0")
                                                    << QStringLiteral("a\u00A0.");
    // clang-format on
}

void TestErrorText::fullStopRule()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorBoxText(message), shown);
}

namespace {

// Presses Return in the box as a user would, on whatever has the focus,
// after opening its details first where asked. A box still up at the next
// look did not close on Return; it is then closed, and counted.
class TReturnWatch : public TModalWatch {
public:
    explicit TReturnWatch(bool showDetails) : showDetails_(showDetails) {}
    int looks = 0;
    bool detailsShown = false;

private:
    void Poll() override
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The first look sends Return, so a second look means the box outlived it. Rejecting it
        // lets ShowErrorBox return, and the test fails on the count instead of hanging.
        if (++looks > 1) {
            box->reject();
            return;
        }
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        // With the details open, Return goes to the details button, which could take the key as
        // its own press instead of leaving it to OK.
        if (showDetails_) {
            for (auto *button : box->findChildren<QPushButton *>()) {
                if (button->text().startsWith(QLatin1String("Show Details"))) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    button->setFocus(); // where a click leaves it on a desktop
                    focus = button;
                }
            }
            // The details widget is recognised by class name, and isVisible holds only once the
            // box has really unfolded it.
            for (const auto *details : box->findChildren<QWidget *>())
                detailsShown = detailsShown || (details->inherits("QTextEdit") && details->isVisible());
        }
        QTest::keyClick(focus, Qt::Key_Return);
    }
    bool showDetails_;
};

} // namespace

void TestErrorText::returnPressesOk_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("showDetails");
    QTest::newRow("no details") << QString() << false;
    QTest::newRow("details hidden") << "another program has the file open" << false;
    QTest::newRow("after Show Details...") << "another program has the file open" << true;
}

void TestErrorText::returnPressesOk()
{
    QFETCH(QString, details);
    QFETCH(bool, showDetails);
    TReturnWatch watch(showDetails);
    ShowErrorBox(nullptr, QStringLiteral("Cannot open file party.hdr"), details);
    // 1 means Return closed the box, 2 that it stayed up, 0 that no box was seen.
    QCOMPARE(watch.looks, 1);
    QCOMPARE(watch.detailsShown, showDetails);
}

QTEST_MAIN(TestErrorText)
#include "tst_errortext.moc"
