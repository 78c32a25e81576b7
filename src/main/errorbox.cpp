/*
 * Shows a failure message in a modal box.
 */
#include "errorbox.h"

#include "application.h"

#include <QMessageBox>

QString ErrorBoxText(const QString &message)
{
    // Any last character coded at or below '.', such as '!' or ')', also prevents the added stop.
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message),
                    QMessageBox::Ok, parent);
    box.exec();
}
