// SPDX-License-Identifier: GPL-3.0-or-later
// Typing completion in the window's combo boxes, with the list closed or
// dropped down; stepping with Up, Down and the wheel; and the lists staying
// as they are whatever is typed.

#include "windowtest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QWheelEvent>

namespace {

// Drops the list as a user does; the keyboard then talks to the list.
void Drop(QComboBox *combo)
{
    combo->showPopup();
    QTRY_VERIFY(combo->view()->isVisible());
    QCOMPARE(QApplication::focusWidget(), combo->view());
}

// Where a key goes: the focused widget, which is the list while it is down.
QWidget *KeyTarget() { return QApplication::focusWidget(); }

// Turns the wheel over pos (in the box's coordinates) by notches (positive:
// away from the user), delivered as the window system's wheel is: to the
// innermost widget there, then to its parents while it is ignored. Qt passes
// on only spontaneous wheel events, so the walk is done here.
void Wheel(QComboBox *combo, QPoint pos, int notches)
{
    const QPoint global = combo->mapToGlobal(pos);
    QWidget *target = combo->childAt(pos) ? combo->childAt(pos) : combo;
    for (; target; target = target->isWindow() ? nullptr : target->parentWidget()) {
        const QPointF local = target->mapFromGlobal(QPointF(global));
        QWheelEvent event(local, QPointF(global), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        if (event.isAccepted())
            return;
    }
}

// Counts the wheel events that reach a widget.
class TWheelCount : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            ++count;
        return false;
    }
};

// A widget that, as it is destroyed, sends its parent an event: a list view
// given one receives it halfway through its own destruction, no longer a
// view but only a widget, as Qt 6.8's ~QWidget sends events of its own.
class TLastWords : public QWidget {
public:
    using QWidget::QWidget;
    ~TLastWords() override
    {
        QEvent event(QEvent::User);
        QApplication::sendEvent(parentWidget(), &event);
    }
};

} // namespace

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void backspaceCompletesNothing_data();
    void backspaceCompletesNothing();
    void droppedListFollowsTheTyping();
    void replacedListIsLetGoAndTheNewOneFollows();
    void wheelOverAnUnfocusedBoxChangesNothing_data();
    void wheelOverAnUnfocusedBoxChangesNothing();
    void stepsStartAtTheShownItem_data();
    void stepsStartAtTheShownItem();
    void returnAndFocusLossKeepTextAndList_data();
    void returnAndFocusLossKeepTextAndList();
    void pickingFromTheListSetsTheItemExactly_data();
    void pickingFromTheListSetsTheItemExactly();

private:
    QComboBox *Box(const QString &name) { return form->findChild<QComboBox *>(name); }

    std::unique_ptr<TForm1> form;
};

void TestCompletion::initTestCase() { InitApplication(); }

void TestCompletion::init() { form = ShownWindow(); }

void TestCompletion::cleanup() { form.reset(); }

namespace {

struct TTypingCase {
    const char *name;
    const char *box;
    const char *start; // the box's text before typing
    int selectFrom;    // selection start, or -1 for none
    int caret;         // caret position when nothing is selected
    const char *keys;
    const char *text;
    const char *selected;
};

constexpr TTypingCase TypingCases[] = {
    // Typed case is kept; the rest of the item follows, selected.
    {"e over selected Normal gives expert", "ComboBox_Armor", "Normal", 0, 0, "e", "expert",
     "xpert"},
    {"search is the text before the selection", "ComboBox_Armor", "", -1, 0, "Ma", "Master",
     "ster"},
    {"first item in list order: N is Normal, not N/A", "ComboBox_Armor", "", -1, 0, "N",
     "Normal", "ormal"},
    {"going on typing reaches the later item", "ComboBox_Armor", "", -1, 0, "N/", "N/A", "A"},
    {"whole item typed in other case leaves nothing selected", "ComboBox_Spirit", "", -1, 0,
     "gm", "gm", ""},
    {"class list completes from its own items", "ComboBox_Class", "Class", 0, 0, "pal",
     "palladin", "ladin"},
    {"class list, first of several: M is Mercenary before Mage", "ComboBox_Class", "Class", 0,
     0, "M", "Mercenary", "ercenary"},
    // Without a selection the search is the whole text plus the key,
    // wherever the caret stands; no match inserts at the caret.
    {"no match inserts at the end", "ComboBox_Armor", "Normal", -1, 6, "x", "Normalx", ""},
    {"no match inserts at the caret", "ComboBox_Armor", "GM", -1, 0, "e", "eGM", ""},
    {"no match replaces the selection", "ComboBox_Armor", "Normal", 0, 0, "z", "z", ""},
    {"selection in the middle: search is what stands before it", "ComboBox_Armor", "Mxyz", 1, 0,
     "A", "MAster", "ster"},
    {"a digit matches nothing", "ComboBox_Armor", "", -1, 0, "1", "1", ""},
};

} // namespace

void TestCompletion::typing_data()
{
    QTest::addColumn<bool>("dropped"); // typed with the list dropped down
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");

    // Dropping the list down changes nothing in how typing completes.
    for (const bool dropped : {false, true}) {
        for (const TTypingCase &c : TypingCases) {
            QTest::addRow("%s, %s", dropped ? "list dropped" : "list closed", c.name)
                << dropped << c.box << c.start << c.selectFrom << c.caret << c.keys << c.text
                << c.selected;
        }
    }
}

void TestCompletion::typing()
{
    QFETCH(bool, dropped);
    QFETCH(QString, box);
    QFETCH(QString, start);
    QFETCH(int, selectFrom);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);

    QComboBox *combo = Box(box);
    const int items = combo->count();
    const int index = combo->currentIndex();
    combo->setFocus(Qt::OtherFocusReason);
    combo->setEditText(start);
    if (selectFrom >= 0)
        combo->lineEdit()->setSelection(selectFrom, static_cast<int>(start.size()) - selectFrom);
    else
        combo->lineEdit()->setCursorPosition(caret);
    if (dropped)
        Drop(combo);

    QTest::keyClicks(KeyTarget(), keys);

    QCOMPARE(combo->currentText(), text);
    QCOMPARE(combo->lineEdit()->selectedText(), selected);
    if (!selected.isEmpty())
        QCOMPARE(combo->lineEdit()->selectionEnd(), text.size());
    QCOMPARE(combo->count(), items);
    // Dropping the list ends the edit, and Qt then moves the index to an item
    // that the text names exactly ("GM"); typing itself never moves it.
    if (!dropped)
        QCOMPARE(combo->currentIndex(), index);
    QCOMPARE(combo->view()->isVisible(), dropped);
}

void TestCompletion::backspaceCompletesNothing_data()
{
    QTest::addColumn<bool>("dropped");
    QTest::newRow("list closed") << false;
    QTest::newRow("list dropped") << true;
}

void TestCompletion::backspaceCompletesNothing()
{
    QFETCH(bool, dropped);
    QComboBox *combo = form->ComboBox_Armor;
    combo->setFocus(Qt::OtherFocusReason);
    combo->lineEdit()->selectAll();
    if (dropped)
        Drop(combo);
    QTest::keyClick(KeyTarget(), Qt::Key_E);
    QCOMPARE(combo->currentText(), "expert");
    QTest::keyClick(KeyTarget(), Qt::Key_Backspace); // deletes the completed rest
    QCOMPARE(combo->currentText(), "e");
    QVERIFY(combo->lineEdit()->selectedText().isEmpty());
    QTest::keyClick(KeyTarget(), Qt::Key_Backspace);
    QCOMPARE(combo->currentText(), "");

    combo->setEditText("Mast");
    combo->lineEdit()->setCursorPosition(4);
    QTest::keyClick(KeyTarget(), Qt::Key_Backspace); // "Mas" would complete to Master
    QCOMPARE(combo->currentText(), "Mas");
    QVERIFY(combo->lineEdit()->selectedText().isEmpty());
    QCOMPARE(combo->view()->isVisible(), dropped);
}

// While the list is down it marks the item the text spells (the typing's
// item, in the item's case), so that Return takes it exactly; a text that
// spells none closes the list as it is.
void TestCompletion::droppedListFollowsTheTyping()
{
    QComboBox *combo = form->ComboBox_Class;
    QAbstractItemView *list = combo->view();
    combo->setFocus(Qt::OtherFocusReason);
    combo->setEditText("Assassin"); // as a fill leaves it, the box's index on Fighter
    Drop(combo);
    QCOMPARE(list->currentIndex().row(), 3);
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo->currentText(), "Assassin");

    combo->lineEdit()->selectAll();
    Drop(combo);
    QTest::keyClicks(KeyTarget(), "gla");
    QCOMPARE(combo->currentText(), "gladiator");
    QCOMPARE(list->currentIndex().row(), 4);
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo->currentText(), "Gladiator");

    combo->lineEdit()->selectAll();
    Drop(combo);
    QTest::keyClicks(KeyTarget(), "Gladiatrix");
    QVERIFY(!list->currentIndex().isValid());
    QTest::keyClick(KeyTarget(), Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo->currentText(), "Gladiatrix");
    QCOMPARE(combo->count(), 14);
}

// The box's list, once watched, may be destroyed and replaced: its last
// events are let be (a sanitizer build stops on any use of it as a view
// then), and the new list is watched from the box's next focus on.
void TestCompletion::replacedListIsLetGoAndTheNewOneFollows()
{
    QComboBox *combo = form->ComboBox_Class;
    combo->setFocus(Qt::OtherFocusReason);
    Drop(combo);
    QTest::keyClick(KeyTarget(), Qt::Key_Escape);
    QTRY_VERIFY(!combo->view()->isVisible());
    new TLastWords(combo->view());

    auto *list = new QListView;
    combo->setView(list); // deletes the old list
    QCOMPARE(combo->view(), list);
    combo->clearFocus();
    combo->setFocus(Qt::OtherFocusReason);
    combo->lineEdit()->selectAll();
    Drop(combo);
    QTest::keyClicks(KeyTarget(), "gla");
    QCOMPARE(combo->currentText(), "gladiator");
    QCOMPARE(list->currentIndex().row(), 4);
}

void TestCompletion::wheelOverAnUnfocusedBoxChangesNothing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("overArrow"); // else over the text
    QTest::addColumn<int>("notches");    // positive: away from the user

    QTest::newRow("rank box, text, towards the user") << "ComboBox_Shield" << false << -1;
    QTest::newRow("rank box, arrow, towards the user") << "ComboBox_Shield" << true << -1;
    QTest::newRow("rank box, arrow, away") << "ComboBox_Shield" << true << 1;
    QTest::newRow("class box, text, towards the user") << "ComboBox_Class" << false << -1;
    QTest::newRow("class box, arrow, away") << "ComboBox_Class" << true << 1;
}

void TestCompletion::wheelOverAnUnfocusedBoxChangesNothing()
{
    QFETCH(QString, box);
    QFETCH(bool, overArrow);
    QFETCH(int, notches);
    QComboBox *combo = Box(box);
    combo->setEditText(combo->itemText(2));
    form->Edit_Level->setFocus(Qt::OtherFocusReason);
    TWheelCount parent;
    combo->parentWidget()->installEventFilter(&parent);

    const QPoint pos(overArrow ? combo->width() - 4 : 8, combo->height() / 2);
    Wheel(combo, pos, notches);

    QCOMPARE(combo->currentText(), combo->itemText(2));
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(parent.count, 1); // passed on, for whatever scrolls around the box
    // A real wheel focuses a box whose policy takes wheel focus before the
    // box sees it, and the box would then step; the wheel sent here skips
    // that part of Qt's delivery, so the policy is checked instead.
    QVERIFY((combo->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    QVERIFY(combo->focusPolicy() & Qt::TabFocus);
    QVERIFY(form->Edit_Level->hasFocus());

    combo->setFocus(Qt::OtherFocusReason); // the same wheel on the focused box steps
    Wheel(combo, pos, notches);
    QCOMPARE(combo->currentText(), combo->itemText(2 - notches));
}

void TestCompletion::stepsStartAtTheShownItem_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("index"); // the box's own index before the text is set
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key"); // 0: the wheel towards the user; -1: away
    QTest::addColumn<QString>("text");

    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    // The fill sets the text only; the box's own index stays where it was.
    QTest::newRow("Assassin, Down") << "ComboBox_Class" << 0 << "Assassin" << down << "Gladiator";
    QTest::newRow("Assassin, Up") << "ComboBox_Class" << 0 << "Assassin" << up << "Crusader";
    QTest::newRow("Assassin, Page Down")
        << "ComboBox_Class" << 0 << "Assassin" << int(Qt::Key_PageDown) << "Gladiator";
    QTest::newRow("Assassin, wheel towards the user")
        << "ComboBox_Class" << 0 << "Assassin" << 0 << "Gladiator";
    QTest::newRow("Assassin, wheel away")
        << "ComboBox_Class" << 0 << "Assassin" << -1 << "Crusader";
    QTest::newRow("Assassin over Priest, Down")
        << "ComboBox_Class" << 12 << "Assassin" << down << "Gladiator";
    QTest::newRow("GM, Down") << "ComboBox_Meditation" << 0 << "GM" << down << "N/A";
    QTest::newRow("last item, Down stays") << "ComboBox_Meditation" << 0 << "N/A" << down
                                           << "N/A";
    // A text that names nothing steps from the first item.
    QTest::newRow("Class, Down") << "ComboBox_Class" << 0 << "Class" << down << "Mercenary";
    QTest::newRow("Class, Up gives the first")
        << "ComboBox_Class" << 0 << "Class" << up << "Fighter";
    QTest::newRow("other case names nothing")
        << "ComboBox_Armor" << 0 << "master" << down << "Expert";
    QTest::newRow("names nothing, index on GM") << "ComboBox_Armor" << 3 << "Bogus" << down
                                                << "Expert";
    QTest::newRow("empty, wheel towards the user")
        << "ComboBox_Armor" << 2 << "" << 0 << "Expert";
}

void TestCompletion::stepsStartAtTheShownItem()
{
    QFETCH(QString, box);
    QFETCH(int, index);
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(QString, text);
    QComboBox *combo = Box(box);
    combo->setFocus(Qt::OtherFocusReason);
    combo->setCurrentIndex(index);
    combo->setEditText(start);

    if (key > 0)
        QTest::keyClick(KeyTarget(), Qt::Key(key));
    else
        Wheel(combo, QPoint(8, combo->height() / 2), key == 0 ? -1 : 1);

    QCOMPARE(combo->currentText(), text);
    QCOMPARE(combo->count(), combo == form->ComboBox_Class ? 14 : 5);
}

void TestCompletion::returnAndFocusLossKeepTextAndList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a text no item has") << "Bogus";
    QTest::newRow("an item in other case") << "expert";
    QTest::newRow("an item with a blank after it") << "GM ";
    QTest::newRow("empty") << "";
}

void TestCompletion::returnAndFocusLossKeepTextAndList()
{
    QFETCH(QString, typed);
    QComboBox *combo = form->ComboBox_Dodge;
    combo->setFocus(Qt::OtherFocusReason);
    combo->setEditText(typed);
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(combo->currentText(), typed);
    form->Edit_Dodge->setFocus(Qt::TabFocusReason);
    QCOMPARE(combo->currentText(), typed);
    QCOMPARE(combo->count(), 5);
    QCOMPARE(combo->currentIndex(), 0);
    for (int i = 0; i < combo->count(); ++i)
        QCOMPARE(combo->itemText(i), form->ComboBox_SkillTraining->itemText(i));
}

void TestCompletion::pickingFromTheListSetsTheItemExactly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("pick");
    QTest::addColumn<QString>("text");
    QTest::newRow("another item") << "exp" << 2 << "Master";
    QTest::newRow("the current item over a typed text") << "expert" << 0 << "Normal";
}

void TestCompletion::pickingFromTheListSetsTheItemExactly()
{
    QFETCH(QString, typed);
    QFETCH(int, pick);
    QFETCH(QString, text);
    QComboBox *combo = form->ComboBox_Blade;
    combo->setFocus(Qt::OtherFocusReason);
    combo->setEditText(typed);
    combo->showPopup();
    QAbstractItemView *list = combo->view();
    QTRY_VERIFY(list->isVisible());
    list->setCurrentIndex(combo->model()->index(pick, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo->currentText(), text);
    QCOMPARE(combo->count(), 5);
}

QTEST_MAIN(TestCompletion)
#include "tst_completion.moc"
