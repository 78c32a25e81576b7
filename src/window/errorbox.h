// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a failure reaches the user: a modal box with the failure's message.

#include "system/failureadvice.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// The message as the box shows it: a message whose last character has a
// code above 46 (the full stop) gains a full stop; every character outside
// ASCII counts as above. An empty message stays empty.
QString ErrorBoxText(const QString &message);

// Shows the message, completed by ErrorBoxText, in a modal box captioned
// with the application title, with the error icon and a single OK button,
// which stays the one Return presses. Details, where there are any, go
// behind the box's Show Details... button. Where a stand-in is set, the
// box is handed to it instead of being shown.
void ShowErrorBox(QWidget *parent, const QString &message, const QString &details = {});

// The box ShowErrorBox shows, built but not shown.
std::unique_ptr<QMessageBox> ErrorBox(QWidget *parent, const QString &message, const QString &details = {});

// Takes the box in place of the user, without the box's modal loop: what it
// would have shown, and that it was shown at all. Set by tests only; an
// empty one puts the modal box back. Returns the one set before.
using TErrorBoxStandIn = std::function<void(QMessageBox &)>;
TErrorBoxStandIn SetErrorBoxStandIn(TErrorBoxStandIn standIn);

// The box for a failure: its message, and as details its cause and, where
// the context names the command to run again, what to do about it.
void ShowFailureBox(QWidget *parent, const std::exception &failure, const TAdviceContext &context = {});

// The details ShowFailureBox shows: the cause, then the advice, each on a
// line of its own.
QString FailureDetails(const std::exception &failure, const TAdviceContext &context);
