// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a failure reaches the user: a modal box with the failure's message.

#include <QString>

#include <exception>

class QWidget;

// The message as the box shows it: a message whose last character has a
// code above 46 (the full stop) gains a full stop; every character outside
// ASCII counts as above. An empty message stays empty.
QString ErrorBoxText(const QString &message);

// Shows the message, completed by ErrorBoxText, in a modal box captioned
// with the application title, with the error icon and a single OK button.
// A cause, where known, goes into the box's details.
void ShowErrorBox(QWidget *parent, const QString &message, const QString &cause = {});

// The box for a failure: its message, and its cause where it has one.
void ShowFailureBox(QWidget *parent, const std::exception &failure);
