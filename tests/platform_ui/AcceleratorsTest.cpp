// Alt and a caption's accelerator press the button, through the form's dispatch (after its
// shortcuts), for accented captions too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "platform/widgets/ActnList.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ComCtrls.h"
#include "tests/platform_ui/FormWithEdit.h"

namespace {

// Buttons on the form log their captions when clicked.
class Accelerators : public FormWithEdit {
public:
    // The tests below call TearDown and SetUp again inside one body, so the member initialisers do
    // not run a second time. Bar is cleared by hand here, or AddButton would put the next tool
    // button on a bar made for the previous form. Clicked is not reset, so a test that loops has
    // to clear it.
    void SetUp() override {
        FormWithEdit::SetUp();
        Bar = nullptr;
    }

    // A button of the kind named ("TButton", "TSpeedButton", "TToolButton") with Caption.
    TControl* AddButton(const std::string& Kind, const QString& Caption) {
        TControl* Button = nullptr;
        if (Kind == "TButton") {
            Button = new TButton(Form.get());
            Button->SetParent(Form.get());
        } else if (Kind == "TSpeedButton") {
            Button = new TSpeedButton(Form.get());
            Button->SetParent(Form.get());
        } else {
            // A kind other than the first two lands here. The first tool button creates the bar
            // and later ones share it. Captions are switched on because a tool button whose bar
            // shows none does not answer to its accelerator.
            if (Bar == nullptr) {
                Bar = new TToolBar(Form.get());
                Bar->SetParent(Form.get());
                Bar->SetShowCaptions(true);
            }
            Button = new TToolButton(Form.get());
            Button->SetParent(Bar);
        }
        Button->SetCaption(Caption);
        // The log takes the caption as it was set, ampersand included, with a semicolon after each
        // click, so a key that pressed two buttons would show as two entries.
        Button->OnClick = TNotifyEvent([this](TObject* Sender) {
            Clicked += static_cast<TControl*>(Sender)->Caption() + QLatin1Char(';');
        });
        return Button;
    }

    // The key goes to the edit's widget, not to a button, so a click can come only through the
    // form's dispatch. Text is passed apart from the key, which lets a case send a key that
    // carries no text.
    void Press(int QtKey, Qt::KeyboardModifiers Modifiers, const QString& Text) {
        QTest::sendKeyEvent(QTest::Click, Edit->Widget(), static_cast<Qt::Key>(QtKey), Text, Modifiers);
    }

    TToolBar* Bar = nullptr;
    QString Clicked;
};

const Qt::KeyboardModifiers Alt = Qt::AltModifier;

}  // namespace

TEST_F(Accelerators, AltAndTheLetterPressAccentedCaptions) {
    // An empty Clicked means that no button may answer.
    struct Case {
        const char* What;
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Text;
        const char* Clicked;
    };
    // A plain vowel key finds the accented vowel, so Alt+E presses "&Éxito", but Alt+C does not
    // press "&Ção": the cedilla needs its own key. Shift makes no difference, while Ctrl added to
    // Alt rules the accelerator out.
    const Case Cases[] = {
        {"Alt+Ç", Qt::Key_Ccedilla, Alt, "ç", "&Ção;"},
        {"Alt+Ç without text", Qt::Key_Ccedilla, Alt, "", "&Ção;"},
        {"Alt+Shift+Ç", Qt::Key_Ccedilla, Alt | Qt::ShiftModifier, "Ç", "&Ção;"},
        {"Alt+A", Qt::Key_A, Alt, "a", "&Água;"},
        {"Alt+Shift+A", Qt::Key_A, Alt | Qt::ShiftModifier, "A", "&Água;"},
        {"Alt+E", Qt::Key_E, Alt, "e", "&Éxito;"},
        {"Alt+I", Qt::Key_I, Alt, "i", "&Índice;"},
        {"Alt+Á of a keyboard that types it", Qt::Key_Aacute, Alt, "á", "&Água;"},
        {"Alt+C", Qt::Key_C, Alt, "c", ""},
        {"A without Alt", Qt::Key_A, Qt::NoModifier, "a", ""},
        {"Ctrl+Alt+A", Qt::Key_A, Alt | Qt::ControlModifier, "", ""},
        {"Alt+X", Qt::Key_X, Alt, "x", ""},
    };
    for (const std::string Kind : {"TButton", "TSpeedButton", "TToolButton"}) {
        SCOPED_TRACE(Kind);
        // The framework has already run SetUp once and will run TearDown at the end, so tearing
        // down first keeps the calls paired and gives each kind a new form.
        TearDown();
        SetUp();
        for (const char* Caption : {"&Ção", "&Água", "&Éxito", "&Índice"}) {
            AddButton(Kind, QString::fromUtf8(Caption));
        }
        for (const Case& C : Cases) {
            Clicked.clear();
            Edit->SetText(QString());
            Press(C.Key, C.Modifiers, QString::fromUtf8(C.Text));
            EXPECT_EQ(Clicked.toStdString(), C.Clicked) << C.What;
            // The edit is checked just for keys that press a button, since a plain "a" may well be
            // typed into it.
            if (*C.Clicked != '\0') {
                EXPECT_EQ(Edit->Text(), "") << C.What << ": the key also reached the edit";
            }
        }
    }
}

TEST_F(Accelerators, TheFirstButtonThatCanActTakesTheKey) {
    ASSERT_EQ(QApplication::activeWindow(), Form->Widget());
    AddButton("TButton", "&Salvar");
    AddButton("TButton", "&Sair");  // Qt's own mnemonics would take neither of the two
    // Both captions answer to S, and the button added first wins.
    Press(Qt::Key_S, Alt, "s");
    EXPECT_EQ(Clicked, "&Salvar;");

    struct Case {
        const char* What;
        std::function<void(TControl*)> Spoil;
    };
    const Case Cases[] = {
        {"disabled", [](TControl* B) { B->SetEnabled(false); }},
        {"hidden", [](TControl* B) { B->Hide(); }},
        {"on a hidden parent",
         [](TControl* B) {
             // A tool button already has the bar between itself and the form. The other kinds sit
             // right on the form, and hiding that would hide the edit and the second button too,
             // so a panel is put in between.
             if (dynamic_cast<TToolButton*>(B) == nullptr) {
                 auto* Panel = new TPanel(B->Owner());
                 Panel->SetParent(B->Parent());
                 B->SetParent(Panel);
             }
             B->Parent()->Hide();
         }},
        {"no captions on its bar", [this](TControl*) { Bar->SetShowCaptions(false); }},
    };
    for (const std::string Kind : {"TButton", "TSpeedButton", "TToolButton"}) {
        for (const Case& C : Cases) {
            // Bar is null for the other kinds, and this case would call through it.
            if (std::string(C.What) == "no captions on its bar" && Kind != "TToolButton") {
                continue;
            }
            SCOPED_TRACE(Kind + ", " + C.What);
            TearDown();
            SetUp();
            TControl* First = AddButton(Kind, "&Abrir");
            C.Spoil(First);
            // The rival is a plain button on the form, so hiding the bar or its captions does not
            // touch it.
            AddButton("TButton", "&Água");
            Clicked.clear();
            Press(Qt::Key_A, Alt, "a");
            EXPECT_EQ(Clicked, "&Água;");
        }
    }
}

TEST_F(Accelerators, TheFormsShortCutsComeFirst) {
    AddButton("TButton", "&Água");
    auto* List = new TActionList(Form.get());
    auto* Action = new TAction(Form.get());
    Action->SetActionList(List);
    // This is the same key that "&Água" answers to, so one press could serve both.
    Action->SetShortCut(scAlt | 'A');
    int Executed = 0;
    Action->OnExecute = TNotifyEvent([&](TObject*) { ++Executed; });
    Press(Qt::Key_A, Alt, "a");
    EXPECT_EQ(Executed, 1);
    EXPECT_EQ(Clicked, "");
    Action->SetEnabled(false);  // a disabled action leaves the key to the accelerator
    Press(Qt::Key_A, Alt, "a");
    EXPECT_EQ(Executed, 1);
    EXPECT_EQ(Clicked, "&Água;");
}
