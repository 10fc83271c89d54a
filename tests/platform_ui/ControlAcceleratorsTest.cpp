// The accelerators of check boxes, radio buttons, labels, group boxes, tab sheets and the menu
// bar go through the form's dispatch, as the buttons' do: accents of vowels ignored, the first
// control in child order winning, never Qt's own mnemonics; and a character typed on a focused
// button presses the accelerator of the form.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Menus.h"
#include "tests/platform_ui/FormWithEdit.h"

namespace {

// Counts the shortcut events Qt sends (its mnemonics acting).
class ShortcutWatch : public QObject {
public:
    ShortcutWatch() { qApp->installEventFilter(this); }
    ~ShortcutWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() == QEvent::Shortcut) {
            ++Count;
        }
        return false;
    }
    int Count = 0;
};

const Qt::KeyboardModifiers Alt = Qt::AltModifier;

class ControlAccelerators : public FormWithEdit {
public:
    void Press(QWidget* Target, int QtKey, Qt::KeyboardModifiers Modifiers, const QString& Text) {
        QTest::sendKeyEvent(QTest::Click, Target, static_cast<Qt::Key>(QtKey), Text, Modifiers);
    }
    void AltA() { Press(Edit->Widget(), Qt::Key_A, Alt, "a"); }

    template <class T>
    T* Add(TWinControl* Parent, const QString& Caption, int Top) {
        auto* Control = new T(Form.get());
        Control->SetParent(Parent);
        Control->SetBounds(10, Top, 150, 20);
        Control->SetCaption(Caption);
        return Control;
    }

    // A main menu shown at the form's top, with Caption as its first top item (and an item
    // under it).
    TMenuItem* AddMenu(const QString& Caption) {
        auto* Menu = new TMainMenu(Form.get());
        auto* Top = new TMenuItem(Form.get());
        Top->SetCaption(Caption);
        Menu->Items()->Add(Top);
        auto* Abrir = new TMenuItem(Form.get());
        Abrir->SetCaption("Abrir");
        Top->Add(Abrir);
        Menu->MenuBar()->setParent(Form->Widget());
        Menu->MenuBar()->show();
        Top->OnClick = TNotifyEvent([this](TObject*) { Log += "menu;"; });
        return Top;
    }

    std::string Log;
};

// One kind of control captioned "&Ação": Build places it (at Top), Acted tells whether Alt+A
// did its part once.
struct Target {
    const char* What;
    std::function<void(ControlAccelerators&, const QString& Caption)> Build;
    std::function<bool(ControlAccelerators&)> Acted;
};

TCheckBox* GCheck;
TRadioButton* GRadio;
TEdit* GEdit;
TPageControl* GPages;
TMenuItem* GTop;

const Target Targets[] = {
    {"check box",
     [](ControlAccelerators& T, const QString& Caption) {
         GCheck = T.Add<TCheckBox>(T.Form.get(), Caption, 10);
         GCheck->OnClick = TNotifyEvent([&T](TObject*) { T.Log += "check;"; });
     },
     [](ControlAccelerators& T) { return GCheck->Checked() && GCheck->Focused() && T.Log == "check;"; }},
    {"radio button",
     [](ControlAccelerators& T, const QString& Caption) {
         T.Add<TRadioButton>(T.Form.get(), "&Outro", 40)->SetChecked(true);
         GRadio = T.Add<TRadioButton>(T.Form.get(), Caption, 10);
         GRadio->OnClick = TNotifyEvent([&T](TObject*) { T.Log += "radio;"; });
     },
     [](ControlAccelerators& T) { return GRadio->Checked() && GRadio->Focused() && T.Log == "radio;"; }},
    {"label of an edit",
     [](ControlAccelerators& T, const QString& Caption) {
         auto* Label = new TLabel(T.Form.get());
         Label->SetParent(T.Form.get());
         Label->SetCaption(Caption);
         GEdit = new TEdit(T.Form.get());
         GEdit->SetParent(T.Form.get());
         GEdit->SetBounds(100, 10, 100, 21);
         Label->SetFocusControl(GEdit);
     },
     [](ControlAccelerators&) { return GEdit->Focused(); }},
    {"group box",
     [](ControlAccelerators& T, const QString& Caption) {
         auto* Group = T.Add<TGroupBox>(T.Form.get(), Caption, 10);
         Group->SetHeight(80);
         auto* Label = new TLabel(T.Form.get());  // not a tab stop
         Label->SetParent(Group);
         GEdit = new TEdit(T.Form.get());
         GEdit->SetParent(Group);
         GEdit->SetBounds(8, 30, 100, 21);
     },
     [](ControlAccelerators&) { return GEdit->Focused(); }},
    {"tab sheet",
     [](ControlAccelerators& T, const QString& Caption) {
         GPages = new TPageControl(T.Form.get());
         GPages->SetParent(T.Form.get());
         GPages->SetBounds(10, 10, 300, 120);
         for (const QString& Texto : {QStringLiteral("&Geral"), Caption}) {
             auto* Sheet = new TTabSheet(T.Form.get());
             Sheet->SetPageControl(GPages);
             Sheet->SetCaption(Texto);
         }
         GPages->SetActivePageIndex(0);
         GPages->OnChange = TNotifyEvent([&T](TObject*) { T.Log += "page;"; });
     },
     [](ControlAccelerators& T) { return GPages->ActivePageIndex() == 1 && T.Log == "page;"; }},
    {"menu bar",
     [](ControlAccelerators& T, const QString& Caption) { GTop = T.AddMenu(Caption); },
     [](ControlAccelerators& T) {
         return T.Log == "menu;" && GTop->SubMenu()->isVisible() &&
                GTop->SubMenu()->activeAction() == GTop->Items(0)->QtAction();
     }},
};

}  // namespace

// Alt+A acts once on each kind, through the form (Qt sends no shortcut event), and "A" is no
// accelerator of "&Ção" nor does a disabled control act.
TEST_F(ControlAccelerators, AltAndTheLetterReachEachKind) {
    struct Case {
        const char* Caption;
        bool Disabled;
        bool Acts;
    };
    const Case Cases[] = {
        {"&Ação", false, true},
        {"&ação", false, true},
        {"&Água", false, true},
        {"&Ção", false, false},
        {"&Ação", true, false},
    };
    for (const Target& K : Targets) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(K.What) + ", " + C.Caption + (C.Disabled ? ", disabled" : ""));
            TearDown();
            SetUp();
            Log.clear();
            K.Build(*this, QString::fromUtf8(C.Caption));
            if (C.Disabled) {
                if (std::string(K.What) == "menu bar") {
                    GTop->SetEnabled(false);
                } else {
                    for (int I = 0; I < Form->ControlCount(); ++I) {
                        if (Form->Controls(I) != Edit) {
                            Form->Controls(I)->SetEnabled(false);
                        }
                    }
                }
            }
            QApplication::processEvents();
            ShortcutWatch Watch;
            AltA();
            QApplication::processEvents();
            EXPECT_EQ(K.Acted(*this), C.Acts) << Log;
            EXPECT_EQ(Watch.Count, 0) << "Qt's mnemonic acted";
            if (C.Acts) {
                EXPECT_EQ(Edit->Text(), "") << "the key also reached the edit";
            } else {
                EXPECT_TRUE(Edit->Focused());
                EXPECT_EQ(Log, "");
            }
        }
    }
}

// Two controls with one letter: the first in child order takes it (Qt's mnemonics would take
// neither); the form's controls come before its menu bar.
TEST_F(ControlAccelerators, TheFirstControlWinsAndTheMenuBarComesLast) {
    GTop = AddMenu("&Arquivo");
    auto* Check = Add<TCheckBox>(Form.get(), "&Ativo", 10);
    auto* Radio = Add<TRadioButton>(Form.get(), "&Anual", 40);
    QApplication::processEvents();
    ShortcutWatch Watch;
    AltA();
    EXPECT_TRUE(Check->Checked());
    EXPECT_FALSE(Radio->Checked());
    AltA();  // the box has the focus now: a second Alt+A unchecks it
    EXPECT_FALSE(Check->Checked());
    EXPECT_EQ(Log, "");

    Check->SetEnabled(false);
    Radio->SetEnabled(false);
    AltA();
    EXPECT_EQ(Log, "menu;");
    EXPECT_TRUE(GTop->SubMenu()->isVisible());
    EXPECT_EQ(Watch.Count, 0);
}

// Only the active page's controls take the form's accelerators; a tab's own accelerator goes
// first.
TEST_F(ControlAccelerators, HiddenPagesKeepTheirAccelerators) {
    auto* Pages = new TPageControl(Form.get());
    Pages->SetParent(Form.get());
    Pages->SetBounds(10, 10, 300, 200);
    TTabSheet* Sheets[2];
    TCheckBox* Checks[2];
    for (int I = 0; I < 2; ++I) {
        Sheets[I] = new TTabSheet(Form.get());
        Sheets[I]->SetPageControl(Pages);
        Sheets[I]->SetCaption(I == 0 ? "&Geral" : "&Detalhes");
        Checks[I] = Add<TCheckBox>(Sheets[I], "&Ativo", 10);
    }
    Pages->SetActivePageIndex(1);
    QApplication::processEvents();
    AltA();
    EXPECT_FALSE(Checks[0]->Checked());
    EXPECT_TRUE(Checks[1]->Checked());
    Press(Edit->Widget(), Qt::Key_G, Alt, "g");
    EXPECT_EQ(Pages->ActivePageIndex(), 0);
    Checks[1]->SetFocus();  // a focus left on the hidden page
    Press(Checks[1]->Widget(), Qt::Key_A, Alt, "a");
    EXPECT_TRUE(Checks[0]->Checked());
    EXPECT_TRUE(Checks[1]->Checked());
}

// A plain character typed while a button, check box or radio button has the focus is the
// form's accelerator; in an edit it is text. OnKeyPress sees it first and may take it.
TEST_F(ControlAccelerators, APlainCharacterOnAButtonPressesTheAccelerator) {
    struct Case {
        const char* What;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
        bool Presses;
    };
    const Case Cases[] = {
        {"s", Qt::Key_S, Qt::NoModifier, "s", true},
        {"Shift+S", Qt::Key_S, Qt::ShiftModifier, "S", true},
        {"x", Qt::Key_X, Qt::NoModifier, "x", false},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "\x13", false},
        {"space", Qt::Key_Space, Qt::NoModifier, " ", false},
    };
    for (const char* Focus : {"TButton", "TCheckBox", "TRadioButton", "TEdit"}) {
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(Focus) + ", " + C.What);
            TearDown();
            SetUp();
            Log.clear();
            GTop = AddMenu("&Sistema");
            auto* Salvar = Add<TButton>(Form.get(), "&Salvar", 10);
            Salvar->OnClick = TNotifyEvent([this](TObject*) { Log += "salvar;"; });
            TWinControl* Focused = Edit;
            if (std::string(Focus) == "TButton") {
                Focused = Add<TButton>(Form.get(), "&Fechar", 40);
            } else if (std::string(Focus) == "TCheckBox") {
                Focused = Add<TCheckBox>(Form.get(), "&Ativo", 40);
            } else if (std::string(Focus) == "TRadioButton") {
                Focused = Add<TRadioButton>(Form.get(), "&Anual", 40);
            }
            Focused->SetFocus();
            QApplication::processEvents();
            Press(Focused->Widget(), C.Key, C.Modifiers, QString::fromLatin1(C.Text));
            const bool Presses = C.Presses && Focused != Edit;
            EXPECT_EQ(Log, Presses ? "salvar;" : "");  // never the menu bar without Alt
            EXPECT_FALSE(GTop->SubMenu()->isVisible());
            if (Focused == Edit && C.Modifiers != Qt::ControlModifier) {
                EXPECT_EQ(Edit->Text().toStdString(), C.Text);
            }
        }
    }

    // OnKeyPress of the button zeroes the character: no accelerator.
    TearDown();
    SetUp();
    Log.clear();
    auto* Salvar = Add<TButton>(Form.get(), "&Salvar", 10);
    Salvar->OnClick = TNotifyEvent([this](TObject*) { Log += "salvar;"; });
    auto* Fechar = Add<TButton>(Form.get(), "&Fechar", 40);
    Fechar->OnKeyPress = TKeyPressEvent([](TObject*, QChar& Key) { Key = QChar(); });
    Fechar->SetFocus();
    Press(Fechar->Widget(), Qt::Key_S, Qt::NoModifier, "s");
    EXPECT_EQ(Log, "");
}
