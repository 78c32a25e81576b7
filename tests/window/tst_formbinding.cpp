// SPDX-License-Identifier: GPL-3.0-or-later
// The form binding: filling the controls from the selected character and
// storing them back, row by row, with the failures and what they leave.

#include "errorbox.h"
#include "tabcontrol.h"
#include "windowtest.h"

#include "format/party.h"
#include "system/failures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <functional>

namespace {

// Checks the two directions in which the window and the character table exchange data: TabUpdate
// fills the controls from the selected record, and ValueUpdate stores them back. A table of rows,
// in the order the form visits its controls, pairs a control's name with accessors to its field;
// the kind below decides which widget is looked up and how a value turns into text. The tests put
// a known record into the global Characters, fill or store through the form, and compare row by
// row with what Shown predicts from the record alone. Because both directions stop at their first
// failure, a row's position in the table tells which fields or boxes must have changed.
enum class Kind {
    Name,
    Number,
    Class,
    Rank,
    Flag
};

// One control and the field it stands for. Exactly one accessor is set, according to kind, and
// neither for the name row; calling an empty std::function throws, so code that walks the rows
// tests kind before it uses number or flag.
struct Row {
    // The widget's object name, matched by findChild with regard to case: the body building level
    // is Edit_Bodybuild but its rank is ComboBox_BodyBuild.
    QString control;
    Kind kind;
    // Returns a reference into the record passed in, so the same accessor serves for reading the
    // field and for setting it up. Class and rank rows use it too, as those fields hold an index.
    std::function<std::uint32_t &(TCharacter &)> number;
    // Separate from number because a potion flag is a single byte, to which a std::uint32_t
    // reference cannot be bound.
    std::function<std::uint8_t &(TCharacter &)> flag;
};

// The return type is spelled out because a lambda without one would return the field by value, and
// the accessor could then no longer write into the record.
#define FIELD(expr) [](TCharacter &c) -> std::uint32_t & { return c.expr; }
#define NUMBER(name, expr) (Row{name, Kind::Number, FIELD(expr), {}})
#define RANK(name, skill) (Row{name, Kind::Rank, FIELD(SkillRanks[skill]), {}})
#define FLAG(name, stat) \
    (Row{name, Kind::Flag, {}, [](TCharacter &c) -> std::uint8_t & { return c.PotionFlags[stat]; }})

// The binding in visit order, written from the record's point of view:
// Stats and PotionFlags run Might, Magic, Endurance, Accuracy, Speed, Luck;
// Resistances Elemental, Dark, Light, Spirit, Physical; skills by index.
const std::vector<Row> &Bindings()
{
    // The position of a row matters as much as its content: the failure tests expect rows before a
    // failing one to be handled and those from it on to be untouched. A row moved here without the
    // same move in the form makes them fail.
    static const std::vector<Row> rows = {
        Row{"Edit_Name", Kind::Name, {}, {}},
        NUMBER("Edit_Level", Level),
        NUMBER("Edit_XP", Experience),
        NUMBER("Edit_HP", HitPoints),
        Row{"ComboBox_Class", Kind::Class, FIELD(ClassIndex), {}},
        NUMBER("Edit_Skillpoints", SkillPoints),
        NUMBER("Edit_Might", Stats[0]),
        NUMBER("Edit_Magic", Stats[1]),
        NUMBER("Edit_Endurance", Stats[2]),
        NUMBER("Edit_Accuracy", Stats[3]),
        NUMBER("Edit_Speed", Stats[4]),
        NUMBER("Edit_Luck", Stats[5]),
        FLAG("CheckBox_Might", 0),
        FLAG("CheckBox_Magic", 1),
        FLAG("CheckBox_Endurance", 2),
        FLAG("CheckBox_Accuracy", 3),
        FLAG("CheckBox_Speed", 4),
        FLAG("CheckBox_Luck", 5),
        NUMBER("Edit_Resistance_Elemental", Resistances[0]),
        NUMBER("Edit_Resistance_Dark", Resistances[1]),
        NUMBER("Edit_Resistance_Light", Resistances[2]),
        NUMBER("Edit_Resistance_Spirit", Resistances[3]),
        NUMBER("Edit_Resistance_Physical", Resistances[4]),
        NUMBER("Edit_Elemental", SkillLevels[9]),
        NUMBER("Edit_Dark", SkillLevels[10]),
        NUMBER("Edit_Light", SkillLevels[11]),
        NUMBER("Edit_Spirit", SkillLevels[12]),
        RANK("ComboBox_Elemental", 9),
        RANK("ComboBox_Dark", 10),
        RANK("ComboBox_Light", 11),
        RANK("ComboBox_Spirit", 12),
        NUMBER("Edit_Armor", SkillLevels[6]),
        NUMBER("Edit_Dodge", SkillLevels[7]),
        NUMBER("Edit_Shield", SkillLevels[8]),
        RANK("ComboBox_Armor", 6),
        RANK("ComboBox_Dodge", 7),
        RANK("ComboBox_Shield", 8),
        NUMBER("Edit_Blade", SkillLevels[0]),
        NUMBER("Edit_Cudgel", SkillLevels[1]),
        NUMBER("Edit_Bow", SkillLevels[2]),
        NUMBER("Edit_Spear", SkillLevels[3]),
        NUMBER("Edit_Throw", SkillLevels[4]),
        NUMBER("Edit_Unarmed", SkillLevels[5]),
        RANK("ComboBox_Blade", 0),
        RANK("ComboBox_Cudgel", 1),
        RANK("ComboBox_Bow", 2),
        RANK("ComboBox_Spear", 3),
        RANK("ComboBox_Throw", 4),
        RANK("ComboBox_Unarmed", 5),
        NUMBER("Edit_Armsmaster", SkillLevels[13]),
        NUMBER("Edit_Disarm", SkillLevels[14]),
        NUMBER("Edit_Merchant", SkillLevels[15]),
        NUMBER("Edit_Perception", SkillLevels[16]),
        NUMBER("Edit_Repair", SkillLevels[17]),
        NUMBER("Edit_IDItem", SkillLevels[18]),
        NUMBER("Edit_IDMonster", SkillLevels[19]),
        NUMBER("Edit_Bodybuild", SkillLevels[20]),
        NUMBER("Edit_Learning", SkillLevels[21]),
        NUMBER("Edit_Meditation", SkillLevels[22]),
        RANK("ComboBox_Armsmaster", 13),
        RANK("ComboBox_Disarm", 14),
        RANK("ComboBox_Merchant", 15),
        RANK("ComboBox_Perception", 16),
        RANK("ComboBox_Repair", 17),
        RANK("ComboBox_IDItem", 18),
        RANK("ComboBox_IDMonster", 19),
        RANK("ComboBox_BodyBuild", 20),
        RANK("ComboBox_Learning", 21),
        RANK("ComboBox_Meditation", 22),
    };
    return rows;
}

// Gives a control's position in visit order. A name that is not in the table is a mistake in the
// test itself, so qFatal ends the program instead of returning an index that would be used to
// subscript the table.
int RowOf(const QString &control)
{
    const auto &rows = Bindings();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].control == control)
            return static_cast<int>(i);
    qFatal("no binding for %s", qPrintable(control));
}

// A name's position is the number kept in the record, so 0 is Normal and 4 is N/A; the same holds
// for the class names, from 0 for Fighter to 13 for Druid. Reordering either list changes what the
// tests expect of a stored number.
const QStringList RankNames = {"Normal", "Expert", "Master", "GM", "N/A"};
const QStringList ClassNames = {"Fighter", "Mercenary", "Crusader", "Assassin", "Gladiator",
                                "Ranger", "Palladin", "Initiate", "Scholar", "Healer",
                                "Mage", "Lich", "Priest", "Druid"};

// Replaces the whole name: the array is zeroed first so that no end of a longer earlier name
// remains. The bytes must fit in the array, as the copy has no bound of its own; bytes that fill
// it leave no terminating zero.
void SetName(TCharacter &c, const QByteArray &bytes)
{
    c.Name.fill(0);
    std::memcpy(c.Name.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A record in which every shown field has a value of its own, so a control
// bound to the wrong field shows.
TCharacter Distinct()
{
    TCharacter c;
    SetName(c, "Brom Ironhand");
    c.Name[20] = 'x'; // after the terminating zero: never shown
    c.Level = 11;
    c.Experience = 12;
    c.HitPoints = 13;
    c.ClassIndex = 7;
    c.SkillPoints = 15;
    for (std::size_t i = 0; i < StatCount; ++i)
        c.Stats[i] = 20 + static_cast<std::uint32_t>(i);
    // Three different non-zero bytes, as any of them must show as a tick, while storing a tick
    // writes 0xFF whatever the byte was before.
    c.PotionFlags = {0xFF, 0x00, 0x01, 0x00, 0x80, 0x00};
    for (std::size_t i = 0; i < ResistanceCount; ++i)
        c.Resistances[i] = 30 + static_cast<std::uint32_t>(i);
    for (std::size_t i = 0; i < SkillCount; ++i) {
        c.SkillLevels[i] = 40 + static_cast<std::uint32_t>(i);
        // Gives 1, 4, 3, 2 and then the same again, so skills next to each other differ: skill 6
        // has 18 % 4 + 1 = 3, GM, and skill 8 has 24 % 4 + 1 = 1, Expert.
        c.SkillRanks[i] = static_cast<std::uint32_t>(i * 3 % 4 + 1); // never the initial Normal
    }
    // These two fields have no row in the table; values other than zero let a test see whether
    // storing leaves them alone.
    c.SkillListCount = 3;
    c.SlotMarkers.fill(9);
    return c;
}

// What a control shows for its row of record c.
QString Shown(const Row &row, TCharacter c)
{
    // The record is taken by value because the accessors need a non-const one, so callers can pass
    // a const record.
    switch (row.kind) {
    case Kind::Name:
        // Reads up to the first zero byte, so the name must have one; a name that fills its array
        // cannot be passed here. Latin-1 is enough for the plain ASCII names used with this
        // function; other bytes have a test of their own.
        return QString::fromLatin1(reinterpret_cast<const char *>(c.Name.data()));
    case Kind::Number:
        return QString::number(row.number(c));
    case Kind::Class:
        return ClassNames.value(static_cast<int>(row.number(c)));
    case Kind::Rank:
        // QList::value gives an empty string for an index outside the list, which is also what the
        // form is expected to show for a rank of 5 or a class of 14.
        return RankNames.value(static_cast<int>(row.number(c)));
    case Kind::Flag:
        return row.flag(c) ? "ticked" : "clear";
    }
    return {};
}

} // namespace

// Qt Test runs init and cleanup around each data row as well as each plain test, so a test starts
// with a zeroed table and a new window that nothing has filled yet. A slot ending in _data
// supplies the rows for the slot of the same name without that ending.
class TestFormBinding : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fillShowsTheSelectedRecord();
    void filledBoxesShowTheirStart();
    void storeWritesEveryRowOfTheSelectedRecordOnly();
    void storeStopsAtTheFirstFailure_data();
    void storeStopsAtTheFirstFailure();
    void storedNumberTexts_data();
    void storedNumberTexts();
    void eitherVocabularyInEitherBox_data();
    void eitherVocabularyInEitherBox();
    void valuesPastTheListsShowEmpty_data();
    void valuesPastTheListsShowEmpty();
    void negativeClassOrRankStopsTheFill_data();
    void negativeClassOrRankStopsTheFill();
    void fieldAboveTheSignedRangeShowsButCannotBeStored();
    void names_data();
    void names();
    void nameIsNeverStored();

    void updateBeforeAnyFileFailsAtTheLevelBox();
    void updateFailureDetails_data();
    void updateFailureDetails();
    void refillBeforeAnyFileShowsAZeroRecord_data();
    void refillBeforeAnyFileShowsAZeroRecord();
    void fillFailureReachesTheErrorBoxAndTheEditorGoesOn();
    void typedValuesLiveUntilTheNextRefill();

private:
    // Reads a row's control as text in the form that Shown produces, so the two can be compared
    // directly. The lookup is not checked for null: a row whose name matches no widget of the
    // right type crashes here.
    QString Showing(const Row &row) const
    {
        if (row.kind == Kind::Flag)
            return form->findChild<QCheckBox *>(row.control)->isChecked() ? "ticked" : "clear";
        if (row.kind == Kind::Class || row.kind == Kind::Rank)
            return form->findChild<QComboBox *>(row.control)->currentText();
        return form->findChild<QLineEdit *>(row.control)->text();
    }
    // Sets the control's content directly, without key events. For a check box the text "ticked"
    // ticks it and any other text clears it, the reverse of what Showing returns.
    void Type(const Row &row, const QString &text)
    {
        if (row.kind == Kind::Flag)
            form->findChild<QCheckBox *>(row.control)->setChecked(text == "ticked");
        else if (row.kind == Kind::Class || row.kind == Kind::Rank)
            form->findChild<QComboBox *>(row.control)->setEditText(text);
        else
            form->findChild<QLineEdit *>(row.control)->setText(text);
    }
    // Every row's control, from the window's own initial texts.
    QStringList InitialTexts() const
    {
        // Texts are collected in row order, so the entry at i belongs to row i. To be of use as
        // the initial state this must run before anything fills the window.
        QStringList texts;
        for (const Row &row : Bindings())
            texts << Showing(row);
        return texts;
    }
    // A click goes through the tab control's own handling, as a user's would: a failing fill then
    // ends in the error box instead of an exception in the test, and a click on the tab already
    // selected refills nothing.
    void ClickTab(int index)
    {
        QTest::mouseClick(form->TabControl1, Qt::LeftButton, {},
                          form->TabControl1->tabRect(index).center());
    }
    // Stores without going through the menu command, so the failure arrives here as an exception
    // and its bare message can be compared, with no box shown. An empty string means that the
    // store ran to its end. FillFailure does the same for filling.
    QString StoreFailure()
    {
        try {
            form->ValueUpdate();
        } catch (const std::exception &failure) {
            return QString::fromUtf8(failure.what());
        }
        return {};
    }
    QString FillFailure()
    {
        try {
            form->TabUpdate();
        } catch (const std::exception &failure) {
            return QString::fromUtf8(failure.what());
        }
        return {};
    }

    TNoModalLoops noModalLoops_;
    // Owned by the fixture and replaced for each test; cleanup destroys the window before the next
    // init resets the table.
    std::unique_ptr<TForm1> form;
};

void TestFormBinding::initTestCase()
{
    InitApplication();
    // One name, 38 numbers, one class, 23 ranks and 6 flags. The count catches a row lost from or
    // added to the table, which the loops over it would not notice.
    QCOMPARE(static_cast<int>(Bindings().size()), 69);
}

void TestFormBinding::init()
{
    // The table is a global that outlives the window, so records set by an earlier test would
    // otherwise still be there for the next fill.
    Characters = TCharacterTable{};
    form = ShownWindow();
}

void TestFormBinding::cleanup() { form.reset(); }

void TestFormBinding::fillShowsTheSelectedRecord()
{
    Characters[2] = Distinct();
    // The record is in place before the tab changes, because the change itself triggers the fill;
    // this copy then shows that filling writes nothing back.
    const TCharacterTable before = Characters;
    form->TabControl1->setCurrentIndex(2);
    for (const Row &row : Bindings())
        QCOMPARE(Showing(row), Shown(row, Characters[2]));
    QCOMPARE(form->Edit_Name->text(), "Brom Ironhand");
    QVERIFY(Characters == before);
}

// A number wider than its box must not read as a smaller one: 2147483647
// in "XP" showing its tail reads 147483647.
void TestFormBinding::filledBoxesShowTheirStart()
{
    TCharacter wide = Distinct();
    // The longest name, with no terminating zero, to give the name box as wide a text as it can
    // get.
    SetName(wide, QByteArray(NameLength, 'W'));
    for (const Row &row : Bindings())
        if (row.kind == Kind::Number)
            row.number(wide) = 2147483647;
    Characters[1] = wide;
    // The cursor where typing leaves it, at the end of each box.
    for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        // findChildren also returns the line edits inside the combo boxes, so those start with
        // their cursor at the end as well.
        edit->setText(edit->text() + "123456789");
        edit->end(false);
    }
    // The fill must bring the start into view in the box that has the focus too, not just in the
    // others.
    form->Edit_XP->setFocus(Qt::OtherFocusReason);

    form->TabControl1->setCurrentIndex(1);

    QCOMPARE(form->Edit_XP->text(), "2147483647");
    // Whether a text overflows depends on the font; where the cursor stands
    // decides which end shows when it does.
    for (const Row &row : Bindings()) {
        if (row.kind == Kind::Flag)
            continue;
        const auto *combo = form->findChild<QComboBox *>(row.control);
        // A number or name row finds no combo box under its name and falls back to the line edit;
        // a class or rank row is judged by the edit inside its box.
        const QLineEdit *edit =
            combo ? combo->lineEdit() : form->findChild<QLineEdit *>(row.control);
        QVERIFY2(edit->cursorPosition() == 0, qPrintable(row.control));
        QVERIFY2(!edit->hasSelectedText(), qPrintable(row.control));
    }
}

void TestFormBinding::storeWritesEveryRowOfTheSelectedRecordOnly()
{
    // The selected record differs from the typed one in the fields that must survive the store:
    // the name, the list count (5 against 3) and the slot markers (6 against 9).
    TCharacter layout;
    SetName(layout, "Sylvie");
    layout.SkillListCount = 5;
    layout.SlotMarkers.fill(6);
    Characters[1] = layout;
    Characters[3] = Distinct();
    form->TabControl1->setCurrentIndex(1);

    const TCharacter typed = Distinct();
    for (const Row &row : Bindings())
        Type(row, Shown(row, typed));
    form->ValueUpdate();

    TCharacter expected = typed;
    expected.Name = layout.Name; // shown only
    expected.SkillListCount = layout.SkillListCount;
    expected.SlotMarkers = layout.SlotMarkers;
    // The typed record had 0x01 and 0x80 in the third and fifth place; both passed through the
    // window as a mere tick and come back as 0xFF.
    expected.PotionFlags = {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}; // a tick stores 0xFF
    QVERIFY(Characters[1] == expected);
    QVERIFY(Characters[0] == TCharacter{});
    QVERIFY(Characters[2] == TCharacter{});
    QVERIFY(Characters[3] == Distinct());
}

void TestFormBinding::storeStopsAtTheFirstFailure_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Expected where a text reads as an integer but is below zero, and where a class or rank text
    // matches no known name. A text that is no 32-bit integer gets the other message, which quotes
    // it as typed, blanks included.
    const QString range = "Range check error";
    // One row a line.
    // clang-format off
    QTest::newRow("empty level box, first stored row")
        << "Edit_Level" << "" << "'' is not a valid integer value";
    QTest::newRow("minus one") << "Edit_HP" << "-1" << range;
    // Hexadecimal digits are taken as the 32 bits of a signed number, so this reads as -1 and
    // fails like the row above, whereas decimal 2147483648 further down is no integer at all.
    QTest::newRow("hex all ones is -1") << "Edit_Skillpoints" << "$FFFFFFFF" << range;
    QTest::newRow("smallest integer") << "Edit_Might" << "-2147483648" << range;
    QTest::newRow("past the integer range") << "Edit_Luck" << "2147483648"
                                            << "'2147483648' is not a valid integer value";
    QTest::newRow("class box initial text") << "ComboBox_Class" << "Class" << range;
    QTest::newRow("empty class box") << "ComboBox_Class" << "" << range;
    QTest::newRow("rank in lower case") << "ComboBox_Armor" << "normal" << range;
    QTest::newRow("rank with a blank after it") << "ComboBox_Elemental" << "GM " << range;
    QTest::newRow("trailing blank quoted") << "Edit_Bodybuild" << "12 "
                                           << "'12 ' is not a valid integer value";
    QTest::newRow("leading blanks quoted") << "Edit_Resistance_Light" << "  x"
                                           << "'  x' is not a valid integer value";
    QTest::newRow("minus before hex") << "Edit_Dark" << "-$10"
                                      << "'-$10' is not a valid integer value";
    QTest::newRow("accented text quoted") << "Edit_XP" << QStringLiteral("d\u00E9j\u00E0")
                                          << QStringLiteral("'d\u00E9j\u00E0' is not a valid "
                                                            "integer value");
    QTest::newRow("last row") << "ComboBox_Meditation" << "Expert " << range;
    // Failing at each row in turn pins down the whole visit order.
    for (const Row &row : Bindings()) {
        const QByteArray name = "each row: " + row.control.toLatin1();
        // Name and flag rows are left out: the name is not stored, and a check box has no state
        // that could fail.
        if (row.kind == Kind::Number)
            QTest::newRow(name) << row.control << "x" << "'x' is not a valid integer value";
        else if (row.kind == Kind::Class || row.kind == Kind::Rank)
            QTest::newRow(name) << row.control << "none" << range;
    }
    // clang-format on
}

void TestFormBinding::storeStopsAtTheFirstFailure()
{
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, message);
    const TCharacter shown = Distinct();
    Characters[0] = shown;
    form->TabUpdate();
    // The window is filled from one record and then a different one is slipped underneath without
    // a refill. After the failed store, a field's value tells whether it was written from the
    // window or left as it was.
    TCharacter old;
    old.SkillRanks.fill(4);
    // 0x01 is neither of the two bytes a store writes, so a flag that was not reached can be told
    // from one stored as ticked or clear.
    old.PotionFlags.fill(0x01);
    Characters[0] = old;

    const int failing = RowOf(control);
    Type(Bindings()[failing], text);
    QCOMPARE(StoreFailure(), message);

    // Starts past row 0, the name, which has no number accessor and is checked at the end. With
    // Edit_HP failing at row 3, rows 1 and 2 must hold the window's 11 and 12, and the hit points
    // and what follows the old values.
    for (int i = 1; i < static_cast<int>(Bindings().size()); ++i) {
        const Row &row = Bindings()[i];
        TCharacter &record = Characters[0];
        TCharacter source = i < failing ? shown : old;
        if (row.kind == Kind::Flag) {
            const std::uint8_t expected = i >= failing ? 0x01 : (row.flag(source) ? 0xFF : 0x00);
            QVERIFY2(row.flag(record) == expected, qPrintable(row.control));
        } else {
            QVERIFY2(row.number(record) == row.number(source), qPrintable(row.control));
        }
        // The window keeps everything, the failing text included.
        QCOMPARE(Showing(row), i == failing ? text : Shown(row, shown));
    }
    QVERIFY(Characters[0].Name == old.Name);
}

void TestFormBinding::storedNumberTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("stored");
    QTest::newRow("leading blank") << " 12" << 12u;
    QTest::newRow("plus sign") << "+7" << 7u;
    QTest::newRow("minus zero") << "-0" << 0u;
    QTest::newRow("hex behind 0x") << "0x10" << 16u;
    // Fields are 32 bits without a sign but are stored through a signed integer, so this is the
    // upper limit, 2^31 - 1.
    QTest::newRow("largest storable") << "$7FFFFFFF" << 2147483647u;
}

void TestFormBinding::storedNumberTexts()
{
    QFETCH(QString, text);
    QFETCH(quint32, stored);
    form->TabUpdate(); // zero record: every row storable
    form->Edit_XP->setText(text);
    form->ValueUpdate();
    QCOMPARE(Characters[0].Experience, stored);
}

void TestFormBinding::eitherVocabularyInEitherBox_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<quint32>("stored");
    QTest::addColumn<QString>("refilled");
    // clang-format off
    QTest::newRow("class name in a rank box") << "ComboBox_Cudgel" << "Fighter" << 0u << "Normal";
    QTest::newRow("rank name in the class box") << "ComboBox_Class" << "GM" << 3u << "Assassin";
    // Druid is class 13, but the rank list ends at 4, so the stored 13 comes back as an empty box.
    QTest::newRow("class past the rank list") << "ComboBox_Light" << "Druid" << 13u << "";
    QTest::newRow("N/A") << "ComboBox_Repair" << "N/A" << 4u << "N/A";
    QTest::newRow("Normal in the class box") << "ComboBox_Class" << "Normal" << 0u << "Fighter";
    // clang-format on
}

void TestFormBinding::eitherVocabularyInEitherBox()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(quint32, stored);
    QFETCH(QString, refilled);
    // Puts valid texts into the boxes first; in a new window the store would already stop at the
    // empty level box.
    form->TabUpdate();
    const Row &row = Bindings()[RowOf(control)];
    Type(row, typed);
    form->ValueUpdate();
    QCOMPARE(row.number(Characters[0]), stored);
    form->TabUpdate();
    QCOMPARE(Showing(row), refilled);
}

void TestFormBinding::valuesPastTheListsShowEmpty_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<quint32>("value");
    // The first index past the 14 classes, as 5 below is the first past the 5 ranks. Up to
    // 2147483647 such an index is shown as an empty box; from 2147483648 on it counts as negative
    // and fails the fill.
    QTest::newRow("class 14") << "ComboBox_Class" << 14u;
    QTest::newRow("class 2147483647") << "ComboBox_Class" << 2147483647u;
    QTest::newRow("rank 5") << "ComboBox_Dodge" << 5u;
    QTest::newRow("rank 13, a class index") << "ComboBox_Meditation" << 13u;
}

void TestFormBinding::valuesPastTheListsShowEmpty()
{
    QFETCH(QString, control);
    QFETCH(quint32, value);
    const Row &row = Bindings()[RowOf(control)];
    Characters[0] = Distinct();
    row.number(Characters[0]) = value;

    form->TabUpdate();
    QCOMPARE(Showing(row), "");
    for (const Row &other : Bindings()) // the fill went on past the box
        if (other.control != control)
            QCOMPARE(Showing(other), Shown(other, Characters[0]));

    // Left empty, the box fails the next Update at its own row.
    Characters[0] = TCharacter{};
    QCOMPARE(StoreFailure(), "Range check error");
    const int failing = RowOf(control);
    // Level comes before the class and rank rows, so it was stored from the window before the
    // store stopped.
    QCOMPARE(Characters[0].Level, 11u);
    // The record was zeroed after the fill, and the window holds non-zero values for these rows,
    // so a zero proves that the store did not get this far. Flags are skipped because they have no
    // number accessor; the name row lies before any row that can fail here.
    for (int i = failing; i < static_cast<int>(Bindings().size()); ++i)
        if (Bindings()[i].kind != Kind::Flag)
            QCOMPARE(Bindings()[i].number(Characters[0]), 0u);
}

void TestFormBinding::negativeClassOrRankStopsTheFill_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<quint32>("value");
    QTest::newRow("class 2147483648") << "ComboBox_Class" << 2147483648u;
    QTest::newRow("first rank, all bits set") << "ComboBox_Elemental" << 0xFFFFFFFFu;
    QTest::newRow("a savegame rank of -2") << "ComboBox_Learning" << 0xFFFFFFFEu;
    // 0x80000000 is the smallest negative number when read as signed. Placed in each class and
    // rank field in turn, it fixes the order in which the fill visits them.
    for (const Row &row : Bindings())
        if (row.kind == Kind::Class || row.kind == Kind::Rank)
            QTest::newRow("each row: " + row.control.toLatin1()) << row.control << 0x80000000u;
}

void TestFormBinding::negativeClassOrRankStopsTheFill()
{
    QFETCH(QString, control);
    QFETCH(quint32, value);
    // Taken before the fill, as the failing row and those after it must still show exactly these
    // texts.
    const QStringList initial = InitialTexts();
    const Row &failingRow = Bindings()[RowOf(control)];
    Characters[0] = Distinct();
    failingRow.number(Characters[0]) = value;

    QCOMPARE(FillFailure(), "Range check error");
    const int failing = RowOf(control);
    for (int i = 0; i < static_cast<int>(Bindings().size()); ++i) {
        const Row &row = Bindings()[i];
        QCOMPARE(Showing(row), i < failing ? Shown(row, Characters[0]) : initial[i]);
    }
}

void TestFormBinding::fieldAboveTheSignedRangeShowsButCannotBeStored()
{
    form->TabUpdate();
    Characters[0].Resistances[4] = 4294967295u;
    form->TabUpdate();
    // The fill writes the field as an unsigned number, while the store reads the text as a signed
    // one and refuses it. The field therefore keeps its value when the window is stored without
    // any change.
    QCOMPARE(form->Edit_Resistance_Physical->text(), "4294967295");
    QCOMPARE(StoreFailure(), "'4294967295' is not a valid integer value");
    QCOMPARE(Characters[0].Resistances[4], 4294967295u);
}

void TestFormBinding::names_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    // The length is given because a QByteArray made from a C string alone would end at the first
    // zero and so lose the very bytes under test.
    QTest::newRow("first byte zero") << QByteArray("\0Brom", 5) << "";
    QTest::newRow("bytes after the zero are not shown") << QByteArray("Sylvie\0xyz", 10)
                                                        << "Sylvie";
    // The last letter is written as \x61 because a plain a after \xE9 is a hexadecimal digit and
    // would be read as part of the same escape.
    QTest::newRow("Latin-1 range") << QByteArray("L\xE9\x61") << QStringLiteral("L\u00E9a");
    QTest::newRow("Windows-1252 specials")
        << QByteArray("\x80\x8A\x9F\x99") << QStringLiteral("\u20AC\u0160\u0178\u2122");
    QTest::newRow("unassigned 1252 byte stays one character") << QByteArray("a\x81z")
                                                              << QStringLiteral("a\u0081z");
    // Here no zero ends the name, so the fill has to stop at the end of the array by itself.
    QTest::newRow("65 bytes without a zero") << QByteArray(65, 'W') << QString(65, 'W');
}

void TestFormBinding::names()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    // Copies over a record that init has zeroed, so shorter names are still followed by zeros. The
    // array must have room for the longest row, 65 bytes.
    std::memcpy(Characters[3].Name.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    form->TabControl1->setCurrentIndex(3);
    QCOMPARE(form->Edit_Name->text(), shown);
}

void TestFormBinding::nameIsNeverStored()
{
    SetName(Characters[0], "Zenofex");
    form->TabUpdate();
    form->Edit_Name->setText("Renamed");
    form->ValueUpdate();
    // The lambda builds a whole name array, so the comparison covers the bytes after the text too.
    QVERIFY(Characters[0].Name == [] { TCharacter c; SetName(c, "Zenofex"); return c.Name; }());
    form->TabUpdate();
    QCOMPARE(form->Edit_Name->text(), "Zenofex");
}

void TestFormBinding::updateBeforeAnyFileFailsAtTheLevelBox()
{
    TErrorBoxes watch;
    form->Update1->trigger();
    QCOMPARE(watch.count, 1);
    QCOMPARE(watch.title, "Quorvel's Might & Magic Savegame Editor");
    // The box ends the failure's message with a full stop, which the exception's own text, as
    // StoreFailure returns it, does not have.
    QCOMPARE(watch.text, "'' is not a valid integer value.");
    QCOMPARE(watch.icon, QMessageBox::Critical);
    QCOMPARE(watch.buttons, 1);
    QVERIFY(watch.okButton);
    QVERIFY(watch.modal);
    QVERIFY(Characters == TCharacterTable{});
    QCOMPARE(form->ComboBox_Class->currentText(), "Class"); // the window is as it was

    // The editor goes on: the next command runs normally.
    QVERIFY(Activate(form.get()));
    // Restore fills from the table, which is still zero, so the level box that was empty now reads
    // 0 and no second box comes up.
    form->Restore1->trigger();
    QCOMPARE(form->Edit_Level->text(), "0");
    QCOMPARE(watch.count, 1);
}

void TestFormBinding::updateFailureDetails_data()
{
    QTest::addColumn<int>("tab"); // -1: the fresh window, never filled
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    const QString number = "a whole number from 0 to 2147483647, in decimal (12) or hexadecimal ($10 or 0x10).";
    const QString ranks = "Normal, Expert, Master, GM or N/A, written exactly so: capitals matter.";
    // Expected at the end of the details just for the window that was never filled; the other rows
    // run with a file name set.
    const QString noSavegame = "\nNo savegame is open yet: choose File > Open first.";
    // clang-format off
    QTest::newRow("fresh window") << -1 << "Edit_Level" << ""
        << "Character1, General Info, Level: this box takes " + number + noSavegame;
    QTest::newRow("rank typed in lower case") << 1 << "ComboBox_Dodge" << "expert"
        << "Character2, Defence, Dodge rank: this box takes " + ranks;
    QTest::newRow("skill level") << 2 << "Edit_Elemental" << "ten"
        << "Character3, Magic, Elemental level: this box takes " + number;
    QTest::newRow("resistance below zero") << 3 << "Edit_Resistance_Elemental" << "-1"
        << "Character4, Resistances, Elemental: this box takes " + number;
    QTest::newRow("statistic") << 0 << "Edit_Luck" << "2147483648"
        << "Character1, Stats, Luck: this box takes " + number;
    QTest::newRow("general skill with a blank in its label") << 0 << "ComboBox_BodyBuild" << "GM "
        << "Character1, General, Body Building rank: this box takes " + ranks;
    QTest::newRow("class") << 1 << "ComboBox_Class" << "Class"
        << "Character2, General Info, Class: this box takes Fighter, Mercenary, Crusader, Assassin, Gladiator, "
           "Ranger, Palladin, Initiate, Scholar, Healer, Mage, Lich, Priest or Druid, written exactly so: "
           "capitals matter.";
    // clang-format on
}

// The box's message stays the failure's own; its details say where and what.
void TestFormBinding::updateFailureDetails()
{
    QFETCH(int, tab);
    QFETCH(QString, control);
    QFETCH(QString, text);
    QFETCH(QString, details);
    if (tab >= 0) {
        form->PartyFileName = QStringLiteral("party.hdr"); // as after an Open
        // Choosing tab 0 in a new window is no change and so fills nothing, which is why the test
        // then triggers Restore whichever tab is wanted.
        form->TabControl1->setCurrentIndex(tab);
        form->Restore1->trigger(); // every box valid but the one typed into
    }
    const Row &row = Bindings()[RowOf(control)];
    Type(row, text);
    const QString message = StoreFailure(); // the same failure, unshown
    Type(row, text);
    TErrorBoxes watch;
    QVERIFY(Activate(form.get()));
    form->Update1->trigger();
    QCOMPARE(watch.count, 1);
    // The expected text is made from the message caught above, so the test holds the box to the
    // same failure without repeating its wording.
    QCOMPARE(watch.text, ErrorBoxText(message));
    QCOMPARE(watch.detail, details);
}

void TestFormBinding::refillBeforeAnyFileShowsAZeroRecord_data()
{
    QTest::addColumn<bool>("byTab");
    QTest::newRow("selecting Character3") << true;
    QTest::newRow("Changes > Restore") << false;
}

void TestFormBinding::refillBeforeAnyFileShowsAZeroRecord()
{
    QFETCH(bool, byTab);
    TErrorBoxes watch;
    if (byTab)
        ClickTab(2);
    else
        form->Restore1->trigger();
    QCOMPARE(form->TabControl1->currentIndex(), byTab ? 2 : 0);
    for (const Row &row : Bindings()) {
        // What a zero field looks like depends on the row: 0 is also the index of Fighter and of
        // Normal, while a name starting with a zero byte is empty.
        QString zero = "0";
        if (row.kind == Kind::Name)
            zero = "";
        else if (row.kind == Kind::Class)
            zero = "Fighter";
        else if (row.kind == Kind::Rank)
            zero = "Normal";
        else if (row.kind == Kind::Flag)
            zero = "clear";
        QCOMPARE(Showing(row), zero);
    }
    // After a refill the boxes hold valid texts, so the Update that fails in a new window now
    // succeeds and writes back the zeros it read.
    form->Update1->trigger();
    QCOMPARE(watch.count, 0);
    QVERIFY(Characters == TCharacterTable{});
}

void TestFormBinding::fillFailureReachesTheErrorBoxAndTheEditorGoesOn()
{
    Characters[1] = Distinct();
    // Dodge's rank is visited after the skill levels of its group and Armor's rank, but before
    // Shield's rank and the weapon skills.
    Characters[1].SkillRanks[7] = 0x80000000u; // Dodge
    TErrorBoxes watch;
    ClickTab(1);
    QCOMPARE(watch.count, 1);
    QCOMPARE(watch.text, "Range check error.");
    QCOMPARE(watch.title, ApplicationTitle());
    QCOMPARE(form->TabControl1->currentIndex(), 1); // the selection stays moved
    // Up to the failing box the controls show the character, after it as before.
    QCOMPARE(form->Edit_Shield->text(), "48");
    QCOMPARE(form->ComboBox_Armor->currentText(), "GM");
    // The record has Expert here, since skill 8 has rank 1; Normal is the box's initial text, left
    // because the fill never reached it. In the same way the Blade level stays empty instead of
    // showing 40.
    QCOMPARE(form->ComboBox_Shield->currentText(), "Normal");
    QCOMPARE(form->Edit_Blade->text(), "");

    QVERIFY(Activate(form.get()));
    ClickTab(0);
    QCOMPARE(watch.count, 1);
    // The next fill starts from the first row again and runs through, so the boxes skipped before
    // now show the zero record.
    QCOMPARE(form->Edit_Blade->text(), "0");
}

void TestFormBinding::typedValuesLiveUntilTheNextRefill()
{
    Characters[0].Level = 5;
    form->TabUpdate();
    form->Edit_Level->setText("99");

    ClickTab(0); // already selected: no change event, nothing refilled
    QCOMPARE(form->Edit_Level->text(), "99");

    // Leaving the tab does not store the typed 99: record 1 is shown, and on the way back the
    // level is read from record 0 again as 5.
    ClickTab(1);
    QCOMPARE(form->Edit_Level->text(), "0");
    form->TabControl1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->TabControl1, Qt::Key_Left); // arrow keys move the selection too
    QCOMPARE(form->TabControl1->currentIndex(), 0);
    QCOMPARE(form->Edit_Level->text(), "5");

    form->Edit_Level->setText("99");
    form->Restore1->trigger();
    QCOMPARE(form->Edit_Level->text(), "5");
    // Neither a change of tab nor Restore writes to the record; the typed value lived in the box
    // alone.
    QCOMPARE(Characters[0].Level, 5u);
}

// Supplies main, which creates the application and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestFormBinding)
#include "tst_formbinding.moc"
