// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorbox.h"

#include "application.h"
#include "failures.h"

#include <QMessageBox>

QString ErrorBoxText(const QString &message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void ShowErrorBox(QWidget *parent, const QString &message, const QString &cause)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message),
                    QMessageBox::Ok, parent);
    if (!cause.isEmpty())
        box.setDetailedText(cause);
    box.exec();
}

void ShowFailureBox(QWidget *parent, const std::exception &failure)
{
    const auto *withCause = dynamic_cast<const EFailure *>(&failure);
    ShowErrorBox(parent, QString::fromUtf8(failure.what()),
                 withCause ? QString::fromUtf8(withCause->Cause()) : QString());
}
