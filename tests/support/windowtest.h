// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the window tests.

#include "application.h"
#include "errorbox.h"
#include "main.h"
#include "opendialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

// A path as the window shows it: in the system's own form ("\\" on Windows).
inline QString ShownPath(const QString &path) { return QDir::toNativeSeparators(path); }

// Makes a window the active one, as a click on it would, and waits until
// it is: the platform reports the activation as an event. Under Wine on a
// busy machine that event has taken longer than QTest's 5 s, and the late
// activation of the window shown before (the main window, under a dialog
// that has just come up) can take it back: so it is asked again while it is
// not, as a person clicks again. The wait only runs out when something is
// wrong.
inline bool Activate(QWidget *window)
{
    return QTest::qWaitFor(
        [window] {
            if (QApplication::activeWindow() == window)
                return true;
            window->activateWindow();
            return false;
        },
        60000);
}

// Takes the activation from every window of the editor, as a click on
// another program's window would. Qt 6.5 deprecates the one call that does
// this and names only activateWindow(), which needs a window to activate.
inline void DeactivateAll()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(nullptr);
    QT_WARNING_POP
}

// A window as start-up makes it, shown and active.
inline std::unique_ptr<TForm1> ShownWindow()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    Activate(form.get());
    return form;
}

// Looks for a modal window while a command runs. A modal window runs its
// own loop, so the watch is a timer polling for it; Poll sees what is up.
// Only the tests of the dialog and the box themselves need one; the others
// answer through the stand-ins below.
class TModalWatch : public QObject {
public:
    TModalWatch()
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }

protected:
    virtual void Poll() = 0;

private:
    QTimer timer_;
};

// The answer the open dialog gives: a file, or Cancel.
using TAnswer = std::optional<QString>;
inline const TAnswer Cancel = std::nullopt;

// For tests whose subject is what the window does with an answer: while it
// lives, neither the open dialog nor the error box runs a modal loop, and
// either, when no TDialogAnswers or TErrorBoxes takes it, fails the test
// by name and goes on as after Cancel or OK.
class TNoModalLoops {
public:
    TNoModalLoops()
    {
        TOpenDialog::SetStandIn([](const TOpenDialog &) -> TAnswer {
            QTest::qFail("the open dialog was asked for a file, and the test gave it no answer", __FILE__, __LINE__);
            return Cancel;
        });
        SetErrorBoxStandIn([](QMessageBox &box) {
            QTest::qFail(qPrintable("an error box the test did not expect: " + box.text()), __FILE__, __LINE__);
        });
    }
    ~TNoModalLoops()
    {
        TOpenDialog::SetStandIn({});
        SetErrorBoxStandIn({});
    }
    TNoModalLoops(const TNoModalLoops &) = delete;
    TNoModalLoops &operator=(const TNoModalLoops &) = delete;
};

// Answers the open dialog in place of the user while it lives, with the
// queued answers in turn; asked once they are used up, it fails the test
// and cancels. Notes what the window asked with.
class TDialogAnswers {
public:
    explicit TDialogAnswers(std::initializer_list<TAnswer> answers = {})
        : queued_(answers), before_(TOpenDialog::SetStandIn([this](const TOpenDialog &dialog) { return Answer(dialog); }))
    {
    }
    ~TDialogAnswers() { TOpenDialog::SetStandIn(std::move(before_)); }
    TDialogAnswers(const TDialogAnswers &) = delete;
    TDialogAnswers &operator=(const TDialogAnswers &) = delete;

    int asked = 0;
    QString offered; // the file the dialog came up on: the current one
    // Runs as the dialog is asked, before it answers.
    std::function<void(const TOpenDialog &)> whileAsked;

private:
    TAnswer Answer(const TOpenDialog &dialog)
    {
        ++asked;
        offered = dialog.FileName;
        if (whileAsked)
            whileAsked(dialog);
        if (queued_.empty()) {
            QTest::qFail("the open dialog was asked for a file, and the test had no answer left", __FILE__, __LINE__);
            return Cancel;
        }
        const TAnswer answer = queued_.front();
        queued_.pop_front();
        return answer;
    }

    std::deque<TAnswer> queued_;
    TOpenDialog::TStandIn before_; // put back when this one goes
};

// Notes every error box the window shows while it lives, in place of the
// user, and what the last one shows, without its modal loop: the box as
// built, never shown.
class TErrorBoxes {
public:
    TErrorBoxes() : before_(SetErrorBoxStandIn([this](QMessageBox &box) { Note(box); })) {}
    ~TErrorBoxes() { SetErrorBoxStandIn(std::move(before_)); }
    TErrorBoxes(const TErrorBoxes &) = delete;
    TErrorBoxes &operator=(const TErrorBoxes &) = delete;

    int count = 0;
    QString title;
    QString text;
    QString detail; // the cause, in the box's details
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0; // the answers; Show Details... is none
    bool okButton = false;
    bool modal = false;
    // Runs as the box would show.
    std::function<void(QMessageBox &)> whileShown;

private:
    void Note(QMessageBox &box)
    {
        ++count;
        title = box.windowTitle();
        text = box.text();
        detail = box.detailedText();
        icon = box.icon();
        buttons = 0;
        for (QAbstractButton *button : box.buttons())
            buttons += box.buttonRole(button) != QMessageBox::ActionRole;
        okButton = box.button(QMessageBox::Ok) != nullptr;
        modal = box.isModal();
        if (whileShown)
            whileShown(box);
    }

    TErrorBoxStandIn before_; // put back when this one goes
};
