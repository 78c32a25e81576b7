// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's one window: its components, the form binding that moves one
// character between the controls and Characters, and the event handlers.

#include "componentclasses.h"
#include "format/codepage.h"
#include "format/savegame.h"
#include "system/failureadvice.h"

#include <QMainWindow>
#include <QMargins>

#include <exception>
#include <memory>
#include <utility>

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    void Open1Click(QObject *Sender);
    // Opens a savegame as if the user had chosen it in the open dialog.
    void OpenSaveGame(const QString &fileName);
    void ProcessSaveGame();
    void TabUpdate();
    void ValueUpdate();
    void TabControl1Change(QObject *Sender);
    void Save1Click(QObject *Sender);
    void WriteSaveGame();
    void Restore1Click(QObject *Sender);
    void Update1Click(QObject *Sender);
    void Quit1Click(QObject *Sender);

    // Runs one event handler. A failure ends the handler where it arose and
    // is shown in the error box; the editor then goes on. No exception may
    // unwind through Qt's frames, so every handler runs through here: this
    // is where failures are caught. TApplication::notify catches too, only
    // as a net for a failure raised outside any handler (it would arrive
    // there through Qt's frames, which is what Guarded is for).
    // The context lets a file failure's details say what to do about it.
    template <class F> void Guarded(F &&handler, const TAdviceContext &context = {}) noexcept;

    // The components. Each object's Qt name equals its member name.
    QMenuBar *MainMenu1;
    QMenu *File1;
    QAction *Open1;
    QAction *Save1;
    QAction *Quit1;
    TOpenDialog *OpenDialog1;
    TTabControl *TabControl1;
    QGroupBox *GroupBox1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QGroupBox *GroupBox2;
    QLabel *Label7;
    QLabel *Label8;
    QLabel *Label9;
    QLabel *Label10;
    QLabel *Label11;
    QLineEdit *Edit_Resistance_Elemental;
    QLineEdit *Edit_Resistance_Spirit;
    QLineEdit *Edit_Resistance_Light;
    QLineEdit *Edit_Resistance_Dark;
    QLineEdit *Edit_Resistance_Physical;
    QGroupBox *GroupBox3;
    QGroupBox *GroupBox4;
    QGroupBox *GroupBox5;
    QGroupBox *GroupBox6;
    QLabel *Label12;
    QLabel *Label13;
    QLabel *Label14;
    QLabel *Label15;
    QLineEdit *Edit_Elemental;
    QLineEdit *Edit_Dark;
    QLineEdit *Edit_Light;
    QLineEdit *Edit_Spirit;
    QComboBox *ComboBox_Elemental;
    QComboBox *ComboBox_Dark;
    QComboBox *ComboBox_Light;
    QComboBox *ComboBox_Spirit;
    QComboBox *ComboBox_SkillTraining;
    QLabel *Label16;
    QLabel *Label17;
    QLabel *Label18;
    QComboBox *ComboBox_Armor;
    QComboBox *ComboBox_Dodge;
    QComboBox *ComboBox_Shield;
    QLineEdit *Edit_Armor;
    QLineEdit *Edit_Dodge;
    QLineEdit *Edit_Shield;
    QLabel *Label19;
    QLabel *Label20;
    QLabel *Label21;
    QLabel *Label22;
    QLabel *Label23;
    QLabel *Label24;
    QComboBox *ComboBox_Blade;
    QComboBox *ComboBox_Cudgel;
    QComboBox *ComboBox_Bow;
    QComboBox *ComboBox_Spear;
    QComboBox *ComboBox_Throw;
    QComboBox *ComboBox_Unarmed;
    QLineEdit *Edit_Blade;
    QLineEdit *Edit_Cudgel;
    QLineEdit *Edit_Bow;
    QLineEdit *Edit_Spear;
    QLineEdit *Edit_Throw;
    QLineEdit *Edit_Unarmed;
    QGroupBox *GroupBox7;
    QLabel *Label25;
    QLabel *Label26;
    QLabel *Label27;
    QLabel *Label28;
    QLabel *Label29;
    QLabel *Label30;
    QLabel *Label31;
    QLabel *Label32;
    QLabel *Label33;
    QLabel *Label34;
    QComboBox *ComboBox_Armsmaster;
    QComboBox *ComboBox_Disarm;
    QComboBox *ComboBox_Merchant;
    QComboBox *ComboBox_Perception;
    QComboBox *ComboBox_Repair;
    QComboBox *ComboBox_IDItem;
    QComboBox *ComboBox_IDMonster;
    QComboBox *ComboBox_BodyBuild;
    QComboBox *ComboBox_Learning;
    QComboBox *ComboBox_Meditation;
    QLineEdit *Edit_Armsmaster;
    QLineEdit *Edit_Disarm;
    QLineEdit *Edit_Merchant;
    QLineEdit *Edit_Perception;
    QLineEdit *Edit_Repair;
    QLineEdit *Edit_IDItem;
    QLineEdit *Edit_IDMonster;
    QLineEdit *Edit_Bodybuild;
    QLineEdit *Edit_Learning;
    QLineEdit *Edit_Meditation;
    QLineEdit *Edit_Name;
    QLineEdit *Edit_Level;
    QLineEdit *Edit_XP;
    QLineEdit *Edit_HP;
    QLineEdit *Edit_Skillpoints;
    QComboBox *ComboBox_Class;
    QMenu *Changes1;
    QAction *Update1;
    QAction *Restore1;
    QGroupBox *GroupBox8;
    QLabel *Label35;
    QLabel *Label36;
    QLabel *Label37;
    QLabel *Label38;
    QLabel *Label39;
    QLabel *Label40;
    QLabel *Label41;
    QCheckBox *CheckBox_Might;
    QCheckBox *CheckBox_Magic;
    QCheckBox *CheckBox_Endurance;
    QCheckBox *CheckBox_Accuracy;
    QCheckBox *CheckBox_Speed;
    QCheckBox *CheckBox_Luck;
    QLineEdit *Edit_Might;
    QLineEdit *Edit_Magic;
    QLineEdit *Edit_Endurance;
    QLineEdit *Edit_Accuracy;
    QLineEdit *Edit_Speed;
    QLineEdit *Edit_Luck;

    // The current savegame's stream, open only while one Open or Save walk
    // runs; the command that opens it closes it on every path.
    std::unique_ptr<TStream> SaveStream;

    // The file the records were last read from by an Open that succeeded:
    // the only file Save writes into. Empty until then.
    QString PartyFileName;
    // The bytes of that file's party as read (or last saved): Save writes
    // only while the file still holds them, so it never overwrites what
    // another program has saved there since.
    savegame::TPartyBytes PartyBytes;
    // The code page that file's names are shown in, and why.
    codepage::TChoice NameCodePage;

protected:
    void showEvent(QShowEvent *event) override;
    // A savegame dragged onto the window, its boxes included, is opened as
    // the command line opens one; anything else is refused while dragging.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool event(QEvent *event) override;

private:
    void KeepOnScreen();
    QMargins FrameMargins() const;
    void PlaceWithRealFrame();
    void LetClientAreaScroll();
    void CreateComponents();
    void SetKeyboardOrder();
    void ConnectHandlers();
    void LetDropsReachTheWindow();
    void ShowFailure(const std::exception &failure, const TAdviceContext &context) noexcept;
    void ShowNameCodePage();

    bool placedOnScreen_ = false;
    bool placedWithRealFrame_ = false;
    QMargins placedWithFrame_;
    QSize unscrolledSize_; // the window's size before its client area scrolled
};

// What a file failure's details tell the player to run again.
inline constexpr TAdviceContext OpenAgain{"choose File > Open again", false};
inline constexpr TAdviceContext SaveAgain{"choose File > Save again", true};

// The window of the running editor, made at start-up.
extern TForm1 *Form1;

template <class F> void TForm1::Guarded(F &&handler, const TAdviceContext &context) noexcept
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception &failure) {
        ShowFailure(failure, context);
    }
}
