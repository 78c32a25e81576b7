// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "tabcontrol.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPointer>

namespace {

// One tab of the strip. The strip draws its tabs itself, so a tab has no
// widget of its own to stand for it.
class TTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TTabAccessible(TTabControl *strip, int index) : strip_(strip), index_(index) {}

    bool isValid() const override { return strip_ && index_ < strip_->count(); }
    QObject *object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(strip_.data());
    }
    QAccessibleInterface *child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface * /*child*/) const override { return -1; }
    QAccessibleInterface *childAt(int /*x*/, int /*y*/) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? strip_->tabText(index_) : QString();
    }
    void setText(QAccessible::Text /*t*/, const QString & /*text*/) override {}

    QRect rect() const override
    {
        if (!isValid() || !strip_->isVisible())
            return {};
        const QRect tab = strip_->tabRect(index_);
        return tab.translated(strip_->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QAccessible::State strip = parent()->state();
        state.invisible = strip.invisible;
        state.offscreen = strip.offscreen;
        state.disabled = strip.disabled || !strip_->isTabEnabled(index_);
        state.focusable = strip.focusable;
        state.selectable = true;
        state.selected = index_ == strip_->currentIndex();
        state.focused = state.selected && strip.focused;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (isValid() && action == pressAction())
            strip_->setCurrentIndex(index_);
    }
    QStringList keyBindingsForAction(const QString & /*action*/) const override { return {}; }

private:
    QPointer<TTabControl> strip_;
    int index_;
};

// The tab strip as a list of page tabs, as Qt offers a tab bar, followed by
// the controls on it, which Qt's tab bar leaves out: the strip is also the
// page they stand on. The tabs come first so that the strip's own focus and
// selection events, which name a tab by its index, find it.
class TTabControlAccessible : public QAccessibleWidget {
public:
    explicit TTabControlAccessible(TTabControl *strip)
        : QAccessibleWidget(strip, QAccessible::PageTabList)
    {
    }
    ~TTabControlAccessible() override
    {
        for (const QAccessible::Id id : std::as_const(tabs_))
            QAccessible::deleteAccessibleInterface(id);
    }
    TTabControlAccessible(const TTabControlAccessible &) = delete;
    TTabControlAccessible &operator=(const TTabControlAccessible &) = delete;

    int childCount() const override { return Tabs() + QAccessibleWidget::childCount(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index >= Tabs())
            return QAccessibleWidget::child(index - Tabs());
        if (const QAccessible::Id id = tabs_.value(index))
            return QAccessible::accessibleInterface(id);
        auto *tab = new TTabAccessible(Strip(), index);
        tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (!child->object()) {
            for (auto tab = tabs_.cbegin(); tab != tabs_.cend(); ++tab)
                if (QAccessible::accessibleInterface(tab.value()) == child)
                    return tab.key();
            return -1;
        }
        const int control = QAccessibleWidget::indexOfChild(child);
        return control < 0 ? -1 : Tabs() + control;
    }

    // Like Qt's tab bar: the strip is called after its selected tab.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && Strip()->currentIndex() >= 0)
            return Strip()->tabText(Strip()->currentIndex());
        return QAccessibleWidget::text(t);
    }

    QAccessibleInterface *focusChild() const override
    {
        if (Strip()->hasFocus() && Strip()->currentIndex() >= 0)
            return child(Strip()->currentIndex());
        return QAccessibleWidget::focusChild();
    }

private:
    TTabControl *Strip() const { return static_cast<TTabControl *>(widget()); }
    int Tabs() const { return Strip()->count(); }

    mutable QHash<int, QAccessible::Id> tabs_;
};

// Qt on Linux names a combo box after its text and leaves its label to a
// relation. Every other input here is named after its label, so the combo
// boxes are too: a screen reader says "Armor", then the rank. A combo box
// without a name of its own keeps Qt's naming.
//
// A combo box that is hidden offers nothing inside it: its list and its
// edit would read as showing and focusable though they are never seen.
class TComboBoxAccessible : public QAccessibleWidget {
public:
    explicit TComboBoxAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    int childCount() const override
    {
        if (Box()->isHidden())
            return 0;
        return Box()->isEditable() ? 2 : 1;
    }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return QAccessible::queryAccessibleInterface(Parts().at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child || !child->object() || childCount() == 0)
            return -1;
        return static_cast<int>(Parts().indexOf(child->object()));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && !Box()->accessibleName().isEmpty())
            return Box()->accessibleName();
        if (t == QAccessible::Name || t == QAccessible::Value) {
            const QString shown = Box()->currentText();
            if (!shown.isEmpty())
                return shown;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (Box()->view()->isVisible())
            Box()->hidePopup();
        else
            Box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString & /*action*/) const override { return {}; }

private:
    QComboBox *Box() const { return static_cast<QComboBox *>(widget()); }
    // The drop-down list, then the edit of an editable box.
    QObjectList Parts() const
    {
        QObjectList parts{Box()->view()};
        if (Box()->isEditable())
            parts << Box()->lineEdit();
        return parts;
    }
};

QAccessibleInterface *WindowInterfaces(const QString &className, QObject *object)
{
    if (className == QLatin1String("TTabControl"))
        return new TTabControlAccessible(static_cast<TTabControl *>(object));
    if (className == QLatin1String("QComboBox"))
        return new TComboBoxAccessible(static_cast<QComboBox *>(object));
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(WindowInterfaces);
        return true;
    }();
    (void)installed;
}
