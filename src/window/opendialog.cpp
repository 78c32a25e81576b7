// SPDX-License-Identifier: GPL-3.0-or-later
#include "opendialog.h"

#include "systemfilename.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

#include <utility>

namespace {

// Windows' own dialog matches patterns in any letter case itself, and takes
// brackets literally; elsewhere a platform's dialog (GTK's) may match case-
// sensitively, so a pattern written for any letter case ("*.hdr" ->
// "*.[hH][dD][rR]") lists the same files there as Qt's own dialog does.
QString AnyCasePattern(const QString &pattern)
{
    if (SystemDialogMatchesAnyCase)
        return pattern;
    QString result;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toLower() != c.toUpper())
            result += QLatin1Char('[') + c.toLower() + c.toUpper() + QLatin1Char(']');
        else
            result += c;
    }
    return result;
}

// "Description|*.A;*.B" becomes "Description (pattern pattern)" entries.
QStringList QtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << AnyCasePattern(p.trimmed());
        result << parts[i] + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

// The name box of Qt's own dialog; a platform's native dialog has none of ours.
QLineEdit *NameBox(const QFileDialog &dialog)
{
    return dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

// While a path is typed into the name box, Qt's dialog selects in its file
// list each existing file or folder that the text names on the way ("/",
// "/home", ...) and unselects the one before only if the name box has the
// keyboard focus, which it lacks whenever the dialog is not the active
// window (typed into all the same). Its answer is the list's selection
// before the typed text, and with "/" selected first Open moved to "/" and
// emptied the box instead of opening the file.
class TFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        if (QItemSelectionModel *selection = ListSelection()) {
            const QLineEdit *name = NameBox(*this);
            // A full path typed into the box is the answer wherever the
            // dialog stands; even a missing one, which the dialog refuses.
            if (name && QDir::isAbsolutePath(name->text()))
                selection->clearSelection();
            else
                DropFoldersOnTheWay(*selection);
        }
        QFileDialog::accept();
    }

private:
    QItemSelectionModel *ListSelection() const
    {
        const auto *list = findChild<QAbstractItemView *>(QStringLiteral("listView"));
        return list ? list->selectionModel() : nullptr;
    }

    // Unselects every selected folder that another selected entry lies in,
    // leaving the deepest: what the typing reached.
    static void DropFoldersOnTheWay(QItemSelectionModel &selection)
    {
        const QModelIndexList rows = selection.selectedRows();
        QStringList paths;
        for (const QModelIndex &row : rows)
            paths << row.data(QFileSystemModel::FilePathRole).toString();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString inside = paths[i].endsWith(QLatin1Char('/'))
                                       ? paths[i]
                                       : paths[i] + QLatin1Char('/');
            for (qsizetype j = 0; j < rows.size(); ++j) {
                if (j != i && paths[j].startsWith(inside)) {
                    selection.select(rows[i],
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
                    break;
                }
            }
        }
    }
};

} // namespace

// The dialog opens in the current file's folder with that file chosen; its
// name box shows the whole path, as the file was chosen (Qt's shows only the
// name).
void TOpenDialog::OfferCurrentFile(QFileDialog &dialog) const
{
    // A system dialog given only a path to select stands in the program's
    // own folder (Windows'); its list must show the file's.
    dialog.setDirectory(QFileInfo(FileName).absolutePath());
    dialog.selectFile(FileName);
    if (QLineEdit *name = NameBox(dialog))
        name->setText(FileName);
}

TOpenDialog::TOpenDialog(QWidget *owner) : QObject(owner), owner_(owner) {}

std::unique_ptr<QFileDialog> TOpenDialog::SystemDialog() const
{
    auto dialog = std::make_unique<TFileDialog>(owner_);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(Options.testFlag(ofFileMustExist) ? QFileDialog::ExistingFile
                                                          : QFileDialog::AnyFile);
    // The descriptions already say which files are listed; the bracketed
    // any-case patterns are not for the user's eyes.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = QtNameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        dialog->selectNameFilter(filters.value(FilterIndex - 1, filters.front()));
    }
    if (!Options.testFlag(ofEnableSizing))
        dialog->setSizeGripEnabled(false);
    if (!FileName.isEmpty())
        OfferCurrentFile(*dialog);
    return dialog;
}

TOpenDialog::TStandIn &TOpenDialog::StandIn()
{
    static TStandIn standIn;
    return standIn;
}

TOpenDialog::TStandIn TOpenDialog::SetStandIn(TStandIn standIn) { return std::exchange(StandIn(), std::move(standIn)); }

bool TOpenDialog::Execute()
{
    if (const TStandIn &standIn = StandIn()) {
        const std::optional<QString> answer = standIn(*this);
        if (!answer)
            return false;
        FileName = *answer;
        return true;
    }
    const std::unique_ptr<QFileDialog> dialog = SystemDialog();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    FileName = dialog->selectedFiles().front();
    return true;
}
