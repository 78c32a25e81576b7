// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's open-file dialog as a component: it keeps its settings and
// the chosen file name between uses, and builds the system dialog only while
// it is shown, so the window costs nothing for it at start-up.

#include <QObject>
#include <QString>

class QFileDialog;
class QWidget;

class TOpenDialog : public QObject {
    Q_OBJECT

public:
    enum TOpenOption {
        ofHideReadOnly = 0x1,
        ofFileMustExist = 0x2,
        ofEnableSizing = 0x4,
    };
    Q_DECLARE_FLAGS(TOpenOptions, TOpenOption)

    explicit TOpenDialog(QWidget *owner);

    // "Description|pattern;pattern|Description|pattern..."
    QString Filter;
    int FilterIndex = 1;
    TOpenOptions Options = TOpenOptions(ofHideReadOnly) | ofEnableSizing;
    // Empty until the user confirms a file; a cancelled dialog keeps it.
    QString FileName;

    // Shows the dialog modally over the owner; true when a file was confirmed.
    bool Execute();

private:
    void OfferCurrentFile(QFileDialog &dialog) const;

    QWidget *owner_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenDialog::TOpenOptions)
