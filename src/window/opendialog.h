// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's open-file dialog as a component: it keeps its settings and
// the chosen file name between uses, and builds the system dialog only while
// it is shown, so the window costs nothing for it at start-up.
//
// Tests of what the window does with a chosen file put a stand-in where
// the user would answer: the window asks through Execute either way.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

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

    // Shows the dialog modally over the owner, or asks the stand-in if one
    // is set; true when a file was confirmed.
    bool Execute();

    // The system dialog as Execute shows it: every setting applied and the
    // current file offered, not yet shown.
    std::unique_ptr<QFileDialog> SystemDialog() const;

    // Answers in place of the user: given the dialog as the window set it
    // up, the file confirmed, or nothing for Cancel. Set by tests only; an
    // empty one puts the system dialog back. Returns the one set before.
    using TStandIn = std::function<std::optional<QString>(const TOpenDialog &)>;
    static TStandIn SetStandIn(TStandIn standIn);

private:
    void OfferCurrentFile(QFileDialog &dialog) const;
    static TStandIn &StandIn();

    QWidget *owner_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TOpenDialog::TOpenOptions)
