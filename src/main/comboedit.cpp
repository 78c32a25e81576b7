#include "comboedit.h"

#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>

#include <limits>

TComboEdit::TComboEdit(QComboBox *box) : QLineEdit(box), box_(box)
{
    setMaxLength(std::numeric_limits<int>::max());
}

void TComboEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    const bool plainCharacter = typed.size() == 1 && typed.front().isPrint() &&
                                !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                                        Qt::MetaModifier));
    if (plainCharacter && Complete(typed)) {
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
}
