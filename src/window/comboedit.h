// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The edit field of the window's combo boxes, and the keeper of how the box
// answers the keyboard and the wheel.
//
// Typing a character completes the text from the box's item list: the text
// before the selection plus the typed character, if an item begins with it
// regardless of case, is kept as typed and followed by the rest of the first
// such item, which is selected. Anything else is ordinary line editing. The
// same holds while the list is dropped down: typing goes to this field, and
// the list highlights the item the text has reached.
//
// Up, Down and the wheel step from the item that the shown text names (the
// first item when it names none), and the wheel turns only a focused box.

#include <QLineEdit>
#include <QPointer>

#include <optional>

class QAbstractItemView;
class QComboBox;

class TComboEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TComboEdit(QComboBox *box);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct TSelection {
        int start;
        int length;
        int cursor;
    };

    bool Complete(const QString &typed);
    bool BoxEvent(QEvent *event);
    bool ListEvent(QEvent *event);
    void WatchList();
    void StartStepAtShownItem();
    void HighlightShownItem();
    TSelection Selection() const;
    void Restore(const TSelection &selection);

    QComboBox *box_;
    // The box's list once it is watched. Its events keep coming while it is
    // destroyed (~QWidget sends some), when it is no longer a view: it is
    // only ever compared as the object it is, and the view is the box's.
    QPointer<QObject> watchedList_;
    // What was selected when the box gave its focus to its own list.
    std::optional<TSelection> beforeList_;
};

// Makes box an editable combo box with a TComboEdit, no completer and no
// insertion, so its item list never changes while the editor runs.
void MakeCompletingComboBox(QComboBox *box);
