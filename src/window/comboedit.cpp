// SPDX-License-Identifier: GPL-3.0-or-later
#include "comboedit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>

#include <limits>

namespace {

bool IsPlainCharacter(const QKeyEvent *event)
{
    const QString typed = event->text();
    return typed.size() == 1 && typed.front().isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Keys that edit the text, as opposed to keys that move through the list.
bool IsTyping(const QKeyEvent *event)
{
    if (IsPlainCharacter(event))
        return true;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return !(event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
    default:
        return false;
    }
}

// Keys with which the closed box moves to the previous or next item. With
// Alt, Down drops the list; with Control, Up and Down belong to the edit.
bool IsStep(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    default:
        return false;
    }
}

bool IsReturn(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

TComboEdit::TComboEdit(QComboBox *box) : QLineEdit(box), box_(box)
{
    setMaxLength(std::numeric_limits<int>::max());
}

void TComboEdit::keyPressEvent(QKeyEvent *event)
{
    if (IsPlainCharacter(event) && Complete(event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool TComboEdit::Complete(const QString &typed)
{
    const QString search = (hasSelectedText() ? text().left(selectionStart()) : text()) + typed;
    for (int i = 0; i < box_->count(); ++i) {
        const QString item = box_->itemText(i);
        if (item.startsWith(search, Qt::CaseInsensitive)) {
            const QString rest = item.mid(search.size());
            setText(search + rest);
            setSelection(static_cast<int>(search.size()), static_cast<int>(rest.size()));
            return true;
        }
    }
    return false;
}

bool TComboEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == box_)
        return BoxEvent(event);
    if (watchedList_ && watched == watchedList_.data())
        return ListEvent(event);
    return QLineEdit::eventFilter(watched, event);
}

bool TComboEdit::BoxEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel:
        // A wheel turned to scroll past the box must not change a value.
        // Ignored, the event goes on to the parents.
        if (!box_->hasFocus()) {
            event->ignore();
            return true;
        }
        StartStepAtShownItem();
        break;
    case QEvent::KeyPress:
        WatchList();
        if (IsStep(static_cast<QKeyEvent *>(event)))
            StartStepAtShownItem();
        break;
    case QEvent::FocusIn:
        beforeList_.reset();
        WatchList();
        break;
    case QEvent::MouseButtonPress:
        WatchList();
        break;
    case QEvent::FocusOut:
        // Dropping the list takes the focus from the box, and with it the
        // edit's selection, which the typing that follows completes from.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason)
            beforeList_ = Selection();
        break;
    default:
        break;
    }
    return false;
}

bool TComboEdit::ListEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (beforeList_) {
            Restore(*beforeList_);
            beforeList_.reset();
        }
        HighlightShownItem();
        break;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (IsTyping(key)) {
            QCoreApplication::sendEvent(this, key);
            HighlightShownItem();
            return true;
        }
        break;
    }
    case QEvent::ShortcutOverride:
        // Return picks the highlighted item; with none, it closes the list
        // on the typed text instead of leaving the list open.
        if (IsReturn(static_cast<QKeyEvent *>(event)) && !box_->view()->currentIndex().isValid()) {
            box_->hidePopup();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

// The list and its view exist only once the box has been dropped down or
// asked for them; asking at start-up would build 70 of them for nothing.
// Any input that can drop the list comes to the box first.
void TComboEdit::WatchList()
{
    if (watchedList_)
        return;
    QAbstractItemView *list = box_->view();
    list->installEventFilter(this);
    watchedList_ = list;
}

// The box keeps an index of its own that setting the text does not move, and
// steps from it. Make it the item the shown text names, or the first item.
void TComboEdit::StartStepAtShownItem()
{
    const int named = box_->findText(text());
    if (named >= 0) {
        box_->setCurrentIndex(named);
        return;
    }
    box_->setCurrentIndex(0);
    box_->setEditText(box_->itemText(0));
}

// The dropped list marks the item the text spells, whatever its case, so
// that Return picks it; a text that spells none marks nothing.
void TComboEdit::HighlightShownItem()
{
    const int item = box_->findText(text(), Qt::MatchFixedString);
    const QModelIndex index =
        item >= 0 ? box_->model()->index(item, box_->modelColumn(), box_->rootModelIndex())
                  : QModelIndex();
    QAbstractItemView *list = box_->view();
    list->setCurrentIndex(index);
    if (index.isValid())
        list->scrollTo(index);
}

TComboEdit::TSelection TComboEdit::Selection() const
{
    return {selectionStart(), selectionLength(), cursorPosition()};
}

void TComboEdit::Restore(const TSelection &selection)
{
    if (selection.length == 0)
        setCursorPosition(selection.cursor);
    else if (selection.cursor == selection.start)
        setSelection(selection.start + selection.length, -selection.length);
    else
        setSelection(selection.start, selection.length);
}

void MakeCompletingComboBox(QComboBox *box)
{
    // setLineEdit gives an edit without a completer a whole-text completer
    // over the item list (which also makes Return pick items regardless of
    // case). Completion is ours: the edit arrives with a bare placeholder,
    // so none is built, and dropping it deletes it (the edit owns it).
    auto *edit = new TComboEdit(box);
    edit->setCompleter(new QCompleter(edit));
    box->setLineEdit(edit); // also makes the box editable
    edit->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(8);
    // Not WheelFocus: a wheel over the box neither focuses nor changes it.
    box->setFocusPolicy(Qt::StrongFocus);
    box->installEventFilter(edit);
}
