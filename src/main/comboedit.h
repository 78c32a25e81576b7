#pragma once
// The edit field of the window's combo boxes. Typing a character completes
// the text from the box's item list: the text before the selection plus the
// typed character, if an item begins with it regardless of case, is kept as
// typed and followed by the rest of the first such item, which is selected.
// Anything else is ordinary line editing.

#include <QLineEdit>

class QComboBox;

class TComboEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TComboEdit(QComboBox *box);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool Complete(const QString &typed);

    QComboBox *box_;
};

// Makes box an editable combo box with a TComboEdit, no completer and no
// insertion, so its item list never changes while the editor runs.
void MakeCompletingComboBox(QComboBox *box);
