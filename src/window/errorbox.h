// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a failure reaches the user: a modal box with the failure's message.

#include "failureadvice.h"

#include <QString>

#include <exception>

class QWidget;

// The message as the box shows it: a message whose last character has a
// code above 46 (the full stop) gains a full stop; every character outside
// ASCII counts as above. An empty message stays empty.
QString ErrorBoxText(const QString &message);

// Shows the message, completed by ErrorBoxText, in a modal box captioned
// with the application title, with the error icon and a single OK button,
// which stays the one Return presses. Details, where there are any, go
// behind the box's Show Details... button.
void ShowErrorBox(QWidget *parent, const QString &message, const QString &details = {});

// The box for a failure: its message, and as details its cause and, where
// the context names the command to run again, what to do about it.
void ShowFailureBox(QWidget *parent, const std::exception &failure, const TAdviceContext &context = {});

// The details ShowFailureBox shows: the cause, then the advice, each on a
// line of its own.
QString FailureDetails(const std::exception &failure, const TAdviceContext &context);
