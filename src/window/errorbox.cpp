// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorbox.h"

#include "applicationtitle.h"
#include "system/failures.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

#include <utility>

QString ErrorBoxText(const QString &message)
{
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

namespace {

TErrorBoxStandIn &StandIn()
{
    static TErrorBoxStandIn standIn;
    return standIn;
}

} // namespace

std::unique_ptr<QMessageBox> ErrorBox(QWidget *parent, const QString &message, const QString &details)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, ApplicationTitle(), ErrorBoxText(message),
                                             QMessageBox::Ok, parent);
    if (!details.isEmpty()) {
        box->setDetailedText(details);
        // Show Details... is an auto-default button: once pressed it keeps
        // the focus and would take Return for itself, toggling the details
        // instead of closing the box.
        for (QAbstractButton *button : box->buttons())
            if (auto *push = qobject_cast<QPushButton *>(button))
                push->setAutoDefault(false);
    }
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

TErrorBoxStandIn SetErrorBoxStandIn(TErrorBoxStandIn standIn) { return std::exchange(StandIn(), std::move(standIn)); }

void ShowErrorBox(QWidget *parent, const QString &message, const QString &details)
{
    const std::unique_ptr<QMessageBox> box = ErrorBox(parent, message, details);
    // An empty std::function tests false, which is the state StandIn starts in.
    if (const TErrorBoxStandIn &standIn = StandIn())
        standIn(*box);
    else
        box->exec();
}

QString FailureDetails(const std::exception &failure, const TAdviceContext &context)
{
    QStringList lines;
    // For an exception that is no EFailure the cast gives null, and no cause line is added.
    if (const auto *withCause = dynamic_cast<const EFailure *>(&failure); withCause && !withCause->Cause().empty())
        lines << QString::fromStdString(withCause->Cause());
    // The advice is asked for only when there is a command to repeat. With neither line the result
    // is empty, and ErrorBox then adds no details button.
    if (!context.again.empty())
        if (const std::string advice = FailureAdvice(failure, context); !advice.empty())
            lines << QString::fromStdString(advice);
    return lines.join(QLatin1Char('\n'));
}

void ShowFailureBox(QWidget *parent, const std::exception &failure, const TAdviceContext &context)
{
    ShowErrorBox(parent, QString::fromUtf8(failure.what()), FailureDetails(failure, context));
}
