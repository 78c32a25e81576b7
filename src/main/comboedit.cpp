#include "comboedit.h"

#include <QComboBox>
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
    box->setLineEdit(new TComboEdit(box)); // also makes the box editable
    // setLineEdit installs a whole-text completer of its own, which also
    // makes Return pick items case-insensitively; completion is ours.
    box->setCompleter(nullptr);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setMaxVisibleItems(8);
}
