// Typing completion in the window's combo boxes, and the lists staying as
// they were designed whatever is typed.

#include "windowtest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

class TestCompletion : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typing_data();
    void typing();
    void backspaceCompletesNothing();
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

void TestCompletion::typing_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("start");     // the box's text before typing
    QTest::addColumn<int>("selectFrom");    // selection start, or -1 for none
    QTest::addColumn<int>("caret");         // caret position when nothing is selected
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");

    // Typed case is kept; the rest of the item follows, selected.
    QTest::newRow("e over selected Normal gives expert")
        << "ComboBox_Armor" << "Normal" << 0 << 0 << "e" << "expert" << "xpert";
    QTest::newRow("search is the text before the selection")
        << "ComboBox_Armor" << "" << -1 << 0 << "Ma" << "Master" << "ster";
    QTest::newRow("first item in list order: N is Normal, not N/A")
        << "ComboBox_Armor" << "" << -1 << 0 << "N" << "Normal" << "ormal";
    QTest::newRow("going on typing reaches the later item")
        << "ComboBox_Armor" << "" << -1 << 0 << "N/" << "N/A" << "A";
    QTest::newRow("whole item typed in other case leaves nothing selected")
        << "ComboBox_Spirit" << "" << -1 << 0 << "gm" << "gm" << "";
    QTest::newRow("class list completes from its own items")
        << "ComboBox_Class" << "Class" << 0 << 0 << "pal" << "palladin" << "ladin";
    QTest::newRow("class list, first of several: M is Mercenary before Mage")
        << "ComboBox_Class" << "Class" << 0 << 0 << "M" << "Mercenary" << "ercenary";
    // Without a selection the search is the whole text plus the key,
    // wherever the caret stands; no match inserts at the caret.
    QTest::newRow("no match inserts at the end")
        << "ComboBox_Armor" << "Normal" << -1 << 6 << "x" << "Normalx" << "";
    QTest::newRow("no match inserts at the caret")
        << "ComboBox_Armor" << "GM" << -1 << 0 << "e" << "eGM" << "";
    QTest::newRow("no match replaces the selection")
        << "ComboBox_Armor" << "Normal" << 0 << 0 << "z" << "z" << "";
    QTest::newRow("selection in the middle: search is what stands before it")
        << "ComboBox_Armor" << "Mxyz" << 1 << 0 << "A" << "MAster" << "ster";
    QTest::newRow("a digit matches nothing") << "ComboBox_Armor" << "" << -1 << 0 << "1" << "1"
                                            << "";
}

void TestCompletion::typing()
{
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

    QTest::keyClicks(combo, keys);

    QCOMPARE(combo->currentText(), text);
    QCOMPARE(combo->lineEdit()->selectedText(), selected);
    if (!selected.isEmpty())
        QCOMPARE(combo->lineEdit()->selectionEnd(), text.size());
    QCOMPARE(combo->count(), items);
    QCOMPARE(combo->currentIndex(), index);
}

void TestCompletion::backspaceCompletesNothing()
{
    QComboBox *combo = form->ComboBox_Armor;
    combo->setFocus(Qt::OtherFocusReason);
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo, Qt::Key_E);
    QCOMPARE(combo->currentText(), "expert");
    QTest::keyClick(combo, Qt::Key_Backspace); // deletes the completed rest
    QCOMPARE(combo->currentText(), "e");
    QVERIFY(combo->lineEdit()->selectedText().isEmpty());
    QTest::keyClick(combo, Qt::Key_Backspace);
    QCOMPARE(combo->currentText(), "");

    combo->setEditText("Mast");
    combo->lineEdit()->setCursorPosition(4);
    QTest::keyClick(combo, Qt::Key_Backspace); // "Mas" would complete to Master
    QCOMPARE(combo->currentText(), "Mas");
    QVERIFY(combo->lineEdit()->selectedText().isEmpty());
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
