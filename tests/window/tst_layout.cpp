// The window as start-up leaves it: components, places, fonts, texts,
// lists, menus and the keyboard order.

#include "opendialog.h"
#include "tabcontrol.h"
#include "windowtest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

const QStringList RankNames = {"Normal", "Expert", "Master", "GM", "N/A"};
const QStringList ClassNames = {"Fighter",  "Mercenary", "Crusader", "Assassin", "Gladiator",
                                "Ranger",   "Palladin",  "Initiate", "Scholar",  "Healer",
                                "Mage",     "Lich",      "Priest",   "Druid"};

// Every focusable control, in the order the Tab key visits them.
const QStringList KeyboardOrder = {
    "TabControl1",
    "Edit_Name", "Edit_Level", "Edit_XP", "Edit_HP", "Edit_Skillpoints", "ComboBox_Class",
    "Edit_Resistance_Elemental", "Edit_Resistance_Spirit", "Edit_Resistance_Light",
    "Edit_Resistance_Dark", "Edit_Resistance_Physical",
    "ComboBox_Armor", "ComboBox_Dodge", "ComboBox_Shield", "Edit_Armor", "Edit_Dodge",
    "Edit_Shield",
    "ComboBox_Blade", "ComboBox_Cudgel", "ComboBox_Bow", "ComboBox_Spear", "ComboBox_Throw",
    "ComboBox_Unarmed", "Edit_Blade", "Edit_Cudgel", "Edit_Bow", "Edit_Spear", "Edit_Throw",
    "Edit_Unarmed",
    "Edit_Elemental", "Edit_Dark", "Edit_Light", "Edit_Spirit", "ComboBox_Elemental",
    "ComboBox_Dark", "ComboBox_Light", "ComboBox_Spirit",
    "ComboBox_Armsmaster", "ComboBox_Disarm", "ComboBox_Merchant", "ComboBox_Perception",
    "ComboBox_Repair", "ComboBox_IDItem", "ComboBox_IDMonster", "ComboBox_BodyBuild",
    "ComboBox_Learning", "ComboBox_Meditation", "Edit_Armsmaster", "Edit_Disarm",
    "Edit_Merchant", "Edit_Perception", "Edit_Repair", "Edit_IDItem", "Edit_IDMonster",
    "Edit_Bodybuild", "Edit_Learning", "Edit_Meditation",
    "CheckBox_Might", "CheckBox_Magic", "CheckBox_Endurance", "CheckBox_Accuracy",
    "CheckBox_Speed", "CheckBox_Luck", "Edit_Might", "Edit_Magic", "Edit_Endurance",
    "Edit_Accuracy", "Edit_Speed", "Edit_Luck",
};

const QStringList NonFocusable = {
    "MainMenu1", "File1", "Open1", "Save1", "Quit1", "OpenDialog1", "Changes1", "Update1",
    "Restore1", "ComboBox_SkillTraining",
    "GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "GroupBox5", "GroupBox6", "GroupBox7",
    "GroupBox8",
};

QStringList LabelNames()
{
    QStringList names;
    for (int i = 1; i <= 41; ++i)
        names << QStringLiteral("Label%1").arg(i);
    return names;
}

QStringList RankBoxNames()
{
    QStringList names;
    for (const QString &name : KeyboardOrder)
        if (name.startsWith("ComboBox_") && name != "ComboBox_Class")
            names << name;
    return names;
}

QStringList ComboItems(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyComponentIsFoundByItsName();
    void startsWithTheLayoutsTexts();
    void itemLists();
    void hiddenRankListIsNeverShownNorFocused();
    void menus();
    void windowPlaceAndClientSize();
    void geometry_data();
    void geometry();
    void labelsFitTheirCaptionsWithoutOverlap();
    void fonts_data();
    void fonts();
    void controlsStayPutWhenTheWindowIsResized();
    void icon();
    void tabWalksTheKeyboardOrderAndWraps();
    void shiftTabWalksItBackwards();
    void editBoxesSelectAllOnKeyboardFocusOnly();

private:
    template <class T> T *Find(const QString &name)
    {
        auto *object = form->findChild<T *>(name);
        if (!object)
            qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
        return object;
    }
    QString FocusName() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("(none)");
    }

    std::unique_ptr<TForm1> form;
};

void TestLayout::initTestCase() { InitApplication(); }

void TestLayout::init() { form = ShownWindow(); }

void TestLayout::cleanup() { form.reset(); }

void TestLayout::everyComponentIsFoundByItsName()
{
    const QStringList names = KeyboardOrder + NonFocusable + LabelNames();
    QCOMPARE(names.size(), 129);
    QCOMPARE(form->objectName(), "Form1");
    for (const QString &name : names)
        QVERIFY2(form->findChildren<QObject *>(name).size() == 1, qPrintable(name));
    QCOMPARE(Find<QObject>("OpenDialog1"), static_cast<QObject *>(form->OpenDialog1));
    QCOMPARE(Find<QComboBox>("ComboBox_BodyBuild"), form->ComboBox_BodyBuild);
    QCOMPARE(Find<QLineEdit>("Edit_Bodybuild"), form->Edit_Bodybuild);
}

void TestLayout::startsWithTheLayoutsTexts()
{
    QCOMPARE(form->windowTitle(), "Quorvel's Might & Magic 9 Savegame Editor v1.0.0.7");
    QCOMPARE(ApplicationTitle(), "Quorvel's Might & Magic Savegame Editor");
    QCOMPARE(QCoreApplication::applicationVersion(), "1.0.0.7");

    QTabBar *tabs = Find<QTabBar>("TabControl1");
    QCOMPARE(tabs->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(tabs->tabText(i), QStringLiteral("Character%1").arg(i + 1));
    QCOMPARE(tabs->currentIndex(), 0);

    for (const QString &name : KeyboardOrder)
        if (name.startsWith("Edit_"))
            QVERIFY2(Find<QLineEdit>(name)->text().isEmpty(), qPrintable(name));
    QCOMPARE(Find<QComboBox>("ComboBox_Class")->currentText(), "Class");
    const QStringList rankBoxes = RankBoxNames();
    QCOMPARE(rankBoxes.size(), 23);
    for (const QString &name : rankBoxes)
        QCOMPARE(Find<QComboBox>(name)->currentText(), "Normal");
    for (QCheckBox *box : form->findChildren<QCheckBox *>()) {
        QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(box->text().isEmpty());
    }

    const QStringList groups = {"General Info", "Resistances", "Skills", "Defence",
                                "Offence",      "Magic",       "General", "Stats"};
    for (int i = 0; i < groups.size(); ++i)
        QCOMPARE(Find<QGroupBox>(QStringLiteral("GroupBox%1").arg(i + 1))->title(), groups[i]);
    QCOMPARE(Find<QLabel>("Label32")->text(), "Body Building");
    QCOMPARE(Find<QLabel>("Label41")->text(), "Potion");
}

void TestLayout::itemLists()
{
    QComboBox *classBox = Find<QComboBox>("ComboBox_Class");
    QCOMPARE(ComboItems(classBox), ClassNames);
    QVERIFY(classBox->isEditable());
    const QStringList rankLists = RankBoxNames() << "ComboBox_SkillTraining";
    for (const QString &name : rankLists) {
        QComboBox *box = Find<QComboBox>(name);
        QCOMPARE(ComboItems(box), RankNames);
        QVERIFY(box->isEditable());
        QCOMPARE(box->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(box->maxVisibleItems(), 8);
    }
}

void TestLayout::hiddenRankListIsNeverShownNorFocused()
{
    QComboBox *hidden = Find<QComboBox>("ComboBox_SkillTraining");
    QVERIFY(!hidden->isVisible());
    QCOMPARE(hidden->parentWidget(), form->centralWidget());
    QCOMPARE(hidden->geometry(), QRect(312, 8, 145, 21));
    QCOMPARE(hidden->currentText(), "ComboBox_SkillTraining");
    hidden->setFocus(Qt::OtherFocusReason);
    QVERIFY(!hidden->hasFocus());
}

void TestLayout::menus()
{
    QMenuBar *bar = Find<QMenuBar>("MainMenu1");
    QCOMPARE(bar, form->menuBar());
    const QList<QAction *> menus = bar->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->menu(), Find<QMenu>("File1"));
    QCOMPARE(menus[1]->menu(), Find<QMenu>("Changes1"));
    QCOMPARE(form->File1->title(), "File");
    QCOMPARE(form->Changes1->title(), "Changes");

    const QList<QPair<QMenu *, QStringList>> items = {
        {form->File1, {"Open1", "Open", "Save1", "Save", "Quit1", "Quit"}},
        {form->Changes1, {"Update1", "Update :)", "Restore1", "Restore"}}};
    for (const auto &[menu, expected] : items) {
        QStringList seen;
        for (QAction *action : menu->actions()) {
            seen << action->objectName() << action->text();
            QVERIFY(action->isEnabled());
            QVERIFY(!action->isCheckable());
            QVERIFY(!action->isSeparator());
            QVERIFY(action->shortcut().isEmpty());
        }
        QCOMPARE(seen, expected);
    }
}

void TestLayout::windowPlaceAndClientSize()
{
    QCOMPARE(form->pos(), QPoint(193, 109));
    QCOMPARE(form->centralWidget()->size(), QSize(721, 569));
    QCOMPARE(form->centralWidget()->y(), form->menuBar()->height());
    QCOMPARE(form->height(), form->menuBar()->height() + 569);
    QVERIFY(!form->isMaximized() && !form->isMinimized());
    QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
}

void TestLayout::geometry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    // A few per group; the tab strip's children are placed from its top.
    QTest::newRow("tab strip") << "TabControl1" << "ClientArea" << QRect(0, 0, 721, 569);
    QTest::newRow("General Info") << "GroupBox1" << "TabControl1" << QRect(8, 32, 209, 161);
    QTest::newRow("Resistances") << "GroupBox2" << "TabControl1" << QRect(8, 200, 161, 161);
    QTest::newRow("Skills") << "GroupBox3" << "TabControl1" << QRect(224, 32, 489, 449);
    QTest::newRow("Stats") << "GroupBox8" << "TabControl1" << QRect(8, 368, 201, 193);
    QTest::newRow("Defence") << "GroupBox4" << "GroupBox3" << QRect(8, 16, 225, 105);
    QTest::newRow("Offence") << "GroupBox5" << "GroupBox3" << QRect(8, 264, 225, 177);
    QTest::newRow("Magic") << "GroupBox6" << "GroupBox3" << QRect(8, 128, 225, 129);
    QTest::newRow("General") << "GroupBox7" << "GroupBox3" << QRect(240, 16, 241, 273);
    QTest::newRow("name box") << "Edit_Name" << "GroupBox1" << QRect(96, 16, 105, 21);
    QTest::newRow("XP box") << "Edit_XP" << "GroupBox1" << QRect(96, 64, 73, 21);
    QTest::newRow("class box") << "ComboBox_Class" << "GroupBox1" << QRect(96, 112, 105, 21);
    QTest::newRow("skill points box") << "Edit_Skillpoints" << "GroupBox1"
                                      << QRect(96, 136, 57, 21);
    QTest::newRow("resistance Dark") << "Edit_Resistance_Dark" << "GroupBox2"
                                     << QRect(96, 48, 57, 21);
    QTest::newRow("Shield rank") << "ComboBox_Shield" << "GroupBox4" << QRect(96, 72, 65, 21);
    QTest::newRow("Armor level") << "Edit_Armor" << "GroupBox4" << QRect(168, 24, 49, 21);
    QTest::newRow("Unarmed level") << "Edit_Unarmed" << "GroupBox5" << QRect(168, 144, 49, 21);
    QTest::newRow("Spirit rank") << "ComboBox_Spirit" << "GroupBox6" << QRect(96, 96, 65, 21);
    QTest::newRow("General rank column") << "ComboBox_BodyBuild" << "GroupBox7"
                                         << QRect(112, 192, 65, 21);
    QTest::newRow("General level column") << "Edit_Meditation" << "GroupBox7"
                                          << QRect(184, 240, 49, 21);
    QTest::newRow("potion box") << "CheckBox_Luck" << "GroupBox8" << QRect(176, 160, 17, 17);
    QTest::newRow("statistic box") << "Edit_Might" << "GroupBox8" << QRect(104, 40, 57, 21);
    QTest::newRow("label place") << "Label26" << "GroupBox7" << QRect(8, 48, -1, -1);
    QTest::newRow("Potion label place") << "Label41" << "GroupBox8" << QRect(160, 16, -1, -1);
}

void TestLayout::geometry()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    QWidget *widget = Find<QWidget>(name);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    if (rect.width() < 0)
        QCOMPARE(widget->pos(), rect.topLeft()); // labels size to their captions
    else
        QCOMPARE(widget->geometry(), rect);
}

void TestLayout::labelsFitTheirCaptionsWithoutOverlap()
{
    for (const QString &name : LabelNames()) {
        QLabel *label = Find<QLabel>(name);
        const QFontMetrics metrics(label->font());
        QVERIFY2(label->width() >= metrics.horizontalAdvance(label->text()), qPrintable(name));
        QVERIFY2(label->height() >= metrics.height(), qPrintable(name));
        for (QWidget *sibling : label->parentWidget()->findChildren<QWidget *>(
                 QString(), Qt::FindDirectChildrenOnly)) {
            if (sibling == label || qobject_cast<QLabel *>(sibling) || !sibling->isVisible())
                continue;
            QVERIFY2(!label->geometry().intersects(sibling->geometry()),
                     qPrintable(name + " overlaps " + sibling->objectName()));
        }
        QVERIFY2(label->parentWidget()->rect().contains(label->geometry()), qPrintable(name));
    }
}

void TestLayout::fonts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("label") << "Label1" << 16;
    QTest::newRow("General label") << "Label32" << 16;
    QTest::newRow("Potion label") << "Label41" << 11;
    QTest::newRow("General Info edit") << "Edit_Name" << 11;
    QTest::newRow("resistance edit") << "Edit_Resistance_Spirit" << 11;
    QTest::newRow("statistic edit") << "Edit_Luck" << 11;
    QTest::newRow("skill level edit") << "Edit_Bodybuild" << 16;
    QTest::newRow("Magic level edit") << "Edit_Elemental" << 16;
    QTest::newRow("rank box") << "ComboBox_Armor" << 11;
    QTest::newRow("class box") << "ComboBox_Class" << 11;
    QTest::newRow("check box") << "CheckBox_Speed" << 11;
    QTest::newRow("group box") << "GroupBox7" << 11;
    QTest::newRow("tab strip") << "TabControl1" << 11;
}

void TestLayout::fonts()
{
    QFETCH(QString, name);
    QFETCH(int, pixelSize);
    const QFont font = Find<QWidget>(name)->font();
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.families().value(0), "MS Sans Serif");
    QVERIFY(font.families().size() > 1); // a similar face where it is missing
    QCOMPARE(font.weight(), QFont::Normal);
    QVERIFY(!font.italic());
}

void TestLayout::controlsStayPutWhenTheWindowIsResized()
{
    const QStringList probes = {"TabControl1", "GroupBox3", "GroupBox7", "Edit_Meditation",
                                "ComboBox_Class", "CheckBox_Luck", "Label41"};
    QList<QRect> before;
    for (const QString &name : probes)
        before << Find<QWidget>(name)->geometry();
    for (const QSize size : {QSize(1100, 900), QSize(300, 200)}) {
        form->resize(size);
        QCoreApplication::processEvents();
        QCOMPARE(form->size(), size);
        for (int i = 0; i < probes.size(); ++i)
            QCOMPARE(Find<QWidget>(probes[i])->geometry(), before[i]);
    }
}

void TestLayout::icon()
{
    const QImage image(QStringLiteral(":/MAINICON"));
    QCOMPARE(image.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                colours.insert(image.pixel(x, y));
    QVERIFY(colours.size() <= 16);
    QVERIFY(!QApplication::windowIcon().isNull());
    QVERIFY(!form->windowIcon().isNull());
}

void TestLayout::tabWalksTheKeyboardOrderAndWraps()
{
    form->TabControl1->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    for (int i = 0; i <= KeyboardOrder.size(); ++i) {
        visited << FocusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, KeyboardOrder + QStringList{"TabControl1"});
}

void TestLayout::shiftTabWalksItBackwards()
{
    form->TabControl1->setFocus(Qt::OtherFocusReason);
    QStringList visited;
    for (int i = 0; i <= KeyboardOrder.size(); ++i) {
        visited << FocusName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QStringList expected = {"TabControl1"};
    for (auto it = KeyboardOrder.crbegin(); it != KeyboardOrder.crend(); ++it)
        expected << *it;
    QCOMPARE(visited, expected);
}

void TestLayout::editBoxesSelectAllOnKeyboardFocusOnly()
{
    form->Edit_Level->setText("42");
    form->Edit_XP->setText("1000");
    form->Edit_Elemental->setText("7");

    form->Edit_Name->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form->Edit_Name, Qt::Key_Tab);
    QCOMPARE(FocusName(), "Edit_Level");
    QCOMPARE(form->Edit_Level->selectedText(), "42");

    QTest::keyClick(form->Edit_Level, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(form->Edit_Name, Qt::Key_Tab);
    QCOMPARE(form->Edit_Level->selectedText(), "42");

    // A click puts the caret where it lands and selects nothing.
    QTest::mouseClick(form->Edit_XP, Qt::LeftButton, {}, QPoint(3, 10));
    QCOMPARE(FocusName(), "Edit_XP");
    QVERIFY(form->Edit_XP->selectedText().isEmpty());
    QTest::mouseClick(form->Edit_Elemental, Qt::LeftButton, {}, QPoint(3, 10));
    QVERIFY(form->Edit_Elemental->selectedText().isEmpty());
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
