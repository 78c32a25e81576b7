// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers shared by the window tests.

#include "application.h"
#include "main.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

// A path as the window shows it: in the system's own form ("\\" on Windows).
inline QString ShownPath(const QString &path) { return QDir::toNativeSeparators(path); }

// Makes a window the active one, as a click on it would, and waits until
// it is: the platform reports the activation as an event.
inline bool Activate(QWidget *window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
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

// Watches for the modal error box, notes what it shows, and closes it with
// its OK button as a user would.
class TErrorBoxWatch : public TModalWatch {
public:
    int count = 0;
    QString title;
    QString text;
    QString detail; // the cause, in the box's details
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0; // the answers; Show Details... is none
    bool okButton = false;
    bool modal = false;
    // Runs while the box is up, before OK is pressed.
    std::function<void()> whileShown;

private:
    void Poll() override
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        ++count;
        title = box->windowTitle();
        text = box->text();
        detail = box->detailedText();
        icon = box->icon();
        buttons = 0;
        for (QAbstractButton *button : box->buttons())
            buttons += box->buttonRole(button) != QMessageBox::ActionRole;
        modal = box->isModal();
        if (whileShown)
            whileShown();
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        okButton = ok != nullptr;
        if (ok)
            ok->click();
        else
            box->reject();
    }
};

// Answers the open-file dialog as a user would: with a file, or with Cancel.
class TDialogWatch : public TModalWatch {
public:
    explicit TDialogWatch(QString answer) : answer_(std::move(answer)) {}
    int count = 0;
    QString shownWith; // the file the dialog offered when it came up
    std::function<void(QFileDialog *)> whileShown;

private:
    void Poll() override
    {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++count;
        const QStringList selected = dialog->selectedFiles();
        shownWith = selected.isEmpty() ? QString() : selected.front();
        if (whileShown)
            whileShown(dialog);
        if (answer_.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(answer_);
            // selectFile leaves a name box that has the focus as it is (Qt 6.8
            // gives the box the focus once the dialog is active): the answer
            // is typed in, as a player would.
            if (auto *name = dialog->findChild<QLineEdit *>("fileNameEdit"))
                name->setText(answer_);
            static_cast<QDialog *>(dialog)->accept(); // what the Open button does
        }
    }
    QString answer_;
};
