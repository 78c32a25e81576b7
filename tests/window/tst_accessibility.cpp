// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a screen reader meets it: walked from the window's accessible
// interface down through child(i), as the AT-SPI bridge walks it, every
// control is there once, with its role, its name and its states.

#include "windowtest.h"

#include "errorbox.h"
#include "layouttable.h"
#include "tabcontrol.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

namespace {

QAccessibleInterface *InterfaceOf(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

// Every interface under root, depth first, as the bridge reaches them.
QList<QAccessibleInterface *> Tree(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> found;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *child = root->child(i)) {
            found << child;
            found << Tree(child);
        }
    }
    return found;
}

// What a screen reader reads of a tree: the names and values shown.
QStringList Texts(QAccessibleInterface *root)
{
    QStringList texts;
    for (QAccessibleInterface *found : Tree(root)) {
        if (found->state().invisible)
            continue;
        texts << found->text(QAccessible::Name) << found->text(QAccessible::Value);
        if (QAccessibleTextInterface *text = found->textInterface())
            texts << text->text(0, text->characterCount());
    }
    return texts;
}

// Where a screen reader asking "what is at this point" lands, starting at
// the window and going down as long as a child answers.
QAccessibleInterface *HitTest(QAccessibleInterface *root, QPoint global)
{
    QAccessibleInterface *at = root;
    while (QAccessibleInterface *child = at->childAt(global.x(), global.y()))
        at = child;
    return at;
}

QAccessible::Role RoleOf(TKind kind)
{
    switch (kind) {
    case TKind::Edit: return QAccessible::EditableText;
    case TKind::RankList:
    case TKind::ClassList: return QAccessible::ComboBox;
    case TKind::CheckBox: return QAccessible::CheckBox;
    case TKind::GroupBox: return QAccessible::Grouping;
    default: return QAccessible::NoRole;
    }
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyControlIsReachedOnce_data();
    void everyControlIsReachedOnce();
    void navigationAgreesBothWays();
    void theTabStripOffersItsTabs();
    void theHiddenRankListIsNotOffered();
    void focusIsOnTheNamedInput();
    void theErrorBoxReadsOut();
    void theOpenDialogOffersItsNameBox();

private:
    QAccessibleInterface *Window() const { return InterfaceOf(form.get()); }

    TNoModalLoops noModalLoops_;
    std::unique_ptr<TForm1> form;
    QHash<QObject *, int> reached; // how often the walk met each object
};

void TestAccessibility::initTestCase()
{
    InitApplication();
    form = ShownWindow();
    for (QAccessibleInterface *found : Tree(Window()))
        if (found->object())
            ++reached[found->object()];
}

void TestAccessibility::cleanupTestCase() { form.reset(); }

// The inputs and the frames around them, by their object names.
void TestAccessibility::everyControlIsReachedOnce_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    for (const TComponent &row : WindowLayout()) {
        const QAccessible::Role role = RoleOf(row.kind);
        if (role == QAccessible::NoRole)
            continue;
        const char *name = row.kind == TKind::GroupBox ? row.caption : AccessibleNameOf(row);
        QTest::newRow(row.name) << int(role) << QString::fromLatin1(name);
    }
}

void TestAccessibility::everyControlIsReachedOnce()
{
    QFETCH(int, role);
    QFETCH(QString, name);
    auto *control = form->findChild<QWidget *>(QTest::currentDataTag());
    QVERIFY(control);
    QCOMPARE(reached.value(control), 1);

    QAccessibleInterface *found = InterfaceOf(control);
    QCOMPARE(int(found->role()), role);
    QCOMPARE(found->text(QAccessible::Name), name);
    const bool input = role != QAccessible::Grouping;
    QVERIFY(!found->state().invisible);
    QCOMPARE(bool(found->state().focusable), input);

    // Asking what is at the control's centre lands on it, or on a part of it
    // (a combo box's edit).
    QAccessibleInterface *hit = HitTest(Window(), found->rect().center());
    while (hit && hit->object() != control && hit->object() != form.get())
        hit = hit->parent();
    QVERIFY(hit);
    QCOMPARE(hit->object(), control);
}

// From any child, parent() leads back, and indexOfChild() gives its place.
void TestAccessibility::navigationAgreesBothWays()
{
    QAccessibleInterface *strip = InterfaceOf(form->TabControl1);
    QList<QAccessibleInterface *> containers = {Window(), strip};
    for (QGroupBox *box : form->findChildren<QGroupBox *>())
        containers << InterfaceOf(box);
    for (QAccessibleInterface *container : containers) {
        for (int i = 0; i < container->childCount(); ++i) {
            QAccessibleInterface *child = container->child(i);
            QVERIFY(child);
            QCOMPARE(child->parent(), container);
            QCOMPARE(container->indexOfChild(child), i);
        }
    }
    QCOMPARE(InterfaceOf(form->GroupBox1)->parent(), strip);
}

void TestAccessibility::theTabStripOffersItsTabs()
{
    QAccessibleInterface *strip = InterfaceOf(form->TabControl1);
    QCOMPARE(strip->role(), QAccessible::PageTabList);
    QCOMPARE(strip->text(QAccessible::Name), "Character1");

    const QStringList captions = {"Character1", "Character2", "Character3", "Character4"};
    for (int i = 0; i < captions.size(); ++i) {
        QAccessibleInterface *tab = strip->child(i);
        QCOMPARE(tab->role(), QAccessible::PageTab);
        QCOMPARE(tab->text(QAccessible::Name), captions[i]);
        QCOMPARE(bool(tab->state().selected), i == 0);
        QVERIFY(!tab->state().invisible);
        QCOMPARE(HitTest(Window(), tab->rect().center()), tab);
    }

    // A screen reader picks a tab with its press action; the focus, on the
    // strip, is on the selected tab.
    strip->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(form->TabControl1->currentIndex(), 2);
    QVERIFY(strip->child(2)->state().selected);
    form->TabControl1->setFocus(Qt::TabFocusReason);
    QCOMPARE(strip->focusChild(), strip->child(2));
    QVERIFY(strip->child(2)->state().focused);
    form->TabControl1->setCurrentIndex(0);
}

// The rank list the window keeps for the form binding is never seen: it is
// there, but neither it nor anything in it is showing or focusable.
void TestAccessibility::theHiddenRankListIsNotOffered()
{
    QComboBox *hidden = form->ComboBox_SkillTraining;
    QAccessibleInterface *found = InterfaceOf(hidden);
    QCOMPARE(reached.value(hidden), 1);
    QVERIFY(found->state().invisible);
    QVERIFY(!found->state().focusable);
    QCOMPARE(found->childCount(), 0);
    QCOMPARE(reached.value(hidden->lineEdit()), 0);
    QCOMPARE(reached.value(hidden->view()), 0);
}

// What the bridge reports as focused as the Tab key walks the window: the
// control that took the focus, by its name. Offscreen, Qt sends no
// accessibility events, so the focus is asked for rather than heard.
void TestAccessibility::focusIsOnTheNamedInput()
{
    form->TabControl1->setFocus(Qt::OtherFocusReason);
    const QStringList walk = {"Character1", "Name", "Level", "XP", "HP",
                              "Skillpoints", "Class", "Elemental", "Spirit", "Light"};
    for (const QString &name : walk) {
        QAccessibleInterface *focused = Window()->focusChild();
        while (focused && focused->focusChild() && focused->focusChild() != focused)
            focused = focused->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->text(QAccessible::Name), name);
        QVERIFY(focused->state().focused);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
}

// The box as the window shows it, shown beside the window without its
// modal loop.
void TestAccessibility::theErrorBoxReadsOut()
{
    TErrorBoxes watch;
    QStringList shown;
    QStringList detailsShown;
    watch.whileShown = [&](QMessageBox &box) {
        box.show();
        shown = Texts(InterfaceOf(&box));
        for (QAbstractButton *button : box.buttons())
            if (box.buttonRole(button) == QMessageBox::ActionRole)
                button->click(); // "Show Details..."
        detailsShown = Texts(InterfaceOf(&box));
    };
    ShowErrorBox(form.get(), "Range check error", "the file is in use");
    QCOMPARE(watch.count, 1);
    QVERIFY2(shown.contains("Range check error."), qPrintable(shown.join(" | ")));
    QVERIFY(!shown.contains("the file is in use"));
    QVERIFY2(detailsShown.contains("the file is in use"), qPrintable(detailsShown.join(" | ")));
}

// The system dialog as Open sets it up, shown beside the window.
void TestAccessibility::theOpenDialogOffersItsNameBox()
{
    TDialogAnswers watch{Cancel};
    bool inTree = false;
    QString nameBoxName;
    watch.whileAsked = [&](const TOpenDialog &asked) {
        const std::unique_ptr<QFileDialog> dialog = asked.SystemDialog();
        dialog->show();
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        QAccessibleInterface *nameBox = InterfaceOf(edit);
        nameBoxName = nameBox->text(QAccessible::Name);
        inTree = Tree(InterfaceOf(dialog.get())).contains(nameBox);
    };
    form->Open1->trigger();
    QCOMPARE(watch.asked, 1);
    QVERIFY(inTree);
    QCOMPARE(nameBoxName, "File name:");
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
