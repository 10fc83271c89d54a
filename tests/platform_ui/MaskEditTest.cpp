// TMaskEdit: the platform's edit-mask format (fields, literals, escapes, separators, directives,
// the blank character), EditText against Text, typing over the mask, deleting, pasting and
// validation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <string>

#include "platform/rtl/FormatSettings.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/MaskEdit.h"
#include "platform/widgets/Spin.h"
#include "tests/support/TestUtil.h"

namespace {
void SendKey(QWidget* Widget, int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
             const QString& Text = QString()) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Release);
}

void Type(TMaskEdit& Edit, const QString& Text) {
    for (const QChar C : Text) {
        SendKey(Edit.LineEdit(), C.isDigit() ? Qt::Key_0 + (C.unicode() - u'0') : Qt::Key_A, Qt::NoModifier,
                QString(C));
    }
}

// Counts beeps while it lives.
struct TBeeps {
    TBeeps() {
        rtl::SetBeepHandler([this] { ++Count; });
    }
    ~TBeeps() { rtl::SetBeepHandler(nullptr); }
    int Count = 0;
};

struct TFormatGuard {
    ~TFormatGuard() { rtl::ResetFormatSettings(); }
};
}  // namespace

TEST(MaskEditTest, TextAndEditTextFollowTheMask) {
    struct Case {
        const char* Mask;
        const char* Set;       // Text set by code
        const char* EditText;  // shown
        const char* Text;      // read back
    };
    const Case Cases[] = {
        {"!99/99/0000;1;_", "", "__/__/____", "  /  /    "},
        {"!99/99/0000;1;_", "01/05/2024", "01/05/2024", "01/05/2024"},
        {"!99/99/0000;1;_", "0105", "01/05/____", "01/05/    "},
        {"000.000.000-00;0;_", "12345678901", "123.456.789-01", "12345678901"},
        {"000.000.000-00;0;_", "123", "123.___.___-__", "123"},
        {"!999;0;_", "12", "_12", "12"},  // "!": right-aligned
        {"999;0;_", "12", "12_", "12"},
        {"00:00;1;*", "1230", "12:30", "12:30"},  // saved literals missing from the text are put in
        {"00:00;1;*", "12:3", "12:3*", "12:3 "},
        {"00:00;0;*", "123", "12:3*", "123"},                    // blank character "*"
        {"\\(00\\) 0000;0; ", "112345", "(11) 2345", "112345"},  // escapes; blank " "
        {"0;0", "12", "1;2", "1;2"},                             // too short for fields: ";" is a literal
        {"00_00;0;_", "1234", "12 34", "1234"},                  // "_" shows as a blank
        {"AA;0", "xyz", "xy", "xy"},                             // no blank field: "_"
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        auto* Edit = new TMaskEdit(&Owner);
        Edit->SetEditMask(C.Mask);
        Edit->SetText(C.Set);
        EXPECT_EQ(Edit->EditText(), C.EditText) << C.Mask << " <- " << C.Set;
        EXPECT_EQ(Edit->Text(), C.Text) << C.Mask << " <- " << C.Set;
        EXPECT_FALSE(Edit->Modified()) << C.Mask;
    }
}

TEST(MaskEditTest, SeparatorsComeFromTheFormatSettings) {
    const TFormatGuard Guard;
    rtl::FormatSettings().DateSeparator = u'-';
    rtl::FormatSettings().TimeSeparator = u'.';
    TMaskEdit Edit;
    Edit.SetEditMask("00/00 00:00;0;_");
    Edit.SetText("01052359");
    EXPECT_EQ(Edit.EditText(), "01-05 23.59");
}

TEST(MaskEditTest, FormatMaskTextLaysOutAValue) {
    struct Case {
        const char* Mask;
        const char* Value;
        const char* Expected;
    };
    const Case Cases[] = {
        {"000.000.000-00;0;_", "12345678901", "123.456.789-01"},
        {"000.000.000-00;0;_", "1234", "123.4  .   -  "},  // unfilled positions are blanks
        {"(00) 0000;1;_", "(11) 2345", "(11) 2345"},       // literals kept: only padded
        {"(00) 0000;1;_", "112345", "(11) 2345"},          // missing literals put in
        {"", "abc", "abc"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(rtl::FormatMaskText(C.Mask, C.Value), C.Expected) << C.Mask << " " << C.Value;
    }
    EXPECT_FALSE(rtl::MaskGetMaskSave("00;0"));
    EXPECT_TRUE(rtl::MaskGetMaskSave("0000"));
    EXPECT_EQ(rtl::MaskGetMaskBlank("00;1;#"), u'#');
}

TEST(MaskEditTest, TypingFillsTheInputPositionsAndSkipsLiterals) {
    TComponent Owner;
    auto* Edit = new TMaskEdit(&Owner);
    Edit->SetEditMask("!99/99/0000;1;_");
    int Changes = 0;
    Edit->OnChange = [&](TObject*) { ++Changes; };
    const TBeeps Beeps;
    Edit->LineEdit()->setCursorPosition(0);
    Type(*Edit, "0105");
    EXPECT_EQ(Edit->EditText(), "01/05/____");
    EXPECT_EQ(Edit->LineEdit()->cursorPosition(), 6) << "the cursor waits past the literal";
    EXPECT_TRUE(Edit->Modified());
    EXPECT_EQ(Changes, 4);
    Type(*Edit, "x");
    EXPECT_EQ(Edit->EditText(), "01/05/____") << "a letter in a digit position";
    EXPECT_EQ(Beeps.Count, 1);
    Type(*Edit, "20245");
    EXPECT_EQ(Edit->EditText(), "01/05/2024");
    EXPECT_EQ(Beeps.Count, 2) << "nothing left to type into";
    EXPECT_EQ(Edit->Text(), "01/05/2024");
}

TEST(MaskEditTest, TypedLettersTakeTheCaseDirectives) {
    struct Case {
        const char* Mask;
        const char* Typed;
        const char* EditText;
    };
    const Case Cases[] = {
        {">LL<LL", "abCD", "ABcd"}, {">L<>L", "ab", "Ab"},  // "<>" ends both
        {"LLL", "aÇb", "aÇb"},                              // letters beyond ASCII
        {"AaC", "1-x", "1x_"},                              // "-" is no letter or digit: refused
        {"###", "+ 1", "+ 1"},                              // "#": digits, blank, signs
        {"99/99", "1/2", "1_/2_"},                          // a typed literal jumps past it
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        auto* Edit = new TMaskEdit(&Owner);
        Edit->SetEditMask(C.Mask);
        Edit->LineEdit()->setCursorPosition(0);
        const TBeeps Beeps;
        Type(*Edit, C.Typed);
        EXPECT_EQ(Edit->EditText(), C.EditText) << C.Mask << " typed " << C.Typed;
    }
}

TEST(MaskEditTest, BackspaceDeleteAndSelectionBlankPositions) {
    TComponent Owner;
    auto* Edit = new TMaskEdit(&Owner);
    Edit->SetEditMask("00/00;1;_");
    Edit->SetText("12/34");
    QLineEdit* Line = Edit->LineEdit();

    Line->setCursorPosition(3);
    SendKey(Line, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Edit->EditText(), "1_/34") << "Backspace goes back over the literal";
    EXPECT_EQ(Line->cursorPosition(), 1);
    EXPECT_TRUE(Edit->Modified());

    Line->setCursorPosition(2);
    SendKey(Line, Qt::Key_Delete, Qt::NoModifier, "\x7f");
    EXPECT_EQ(Edit->EditText(), "1_/_4") << "Delete blanks the next input position";

    Line->setSelection(0, 5);
    SendKey(Line, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Edit->EditText(), "__/__") << "a selection is blanked, literals stay";
    EXPECT_EQ(Edit->Text(), "  /  ");

    Line->setCursorPosition(0);
    SendKey(Line, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Edit->EditText(), "__/__") << "nothing before the cursor";
}

TEST(MaskEditTest, PasteTypesTheClipboardAndCutBlanks) {
    TComponent Owner;
    auto* Edit = new TMaskEdit(&Owner);
    Edit->SetEditMask("000.000.000-00;0;_");
    QLineEdit* Line = Edit->LineEdit();
    rtl::Clipboard().SetAsText("123.456x78901");
    Line->setCursorPosition(0);
    SendKey(Line, Qt::Key_V, Qt::ControlModifier, "\x16");
    EXPECT_EQ(Edit->EditText(), "123.456.789-01")
        << "literals in the text match the mask's, refused characters drop";
    EXPECT_EQ(Edit->Text(), "12345678901");

    Line->setSelection(4, 3);
    SendKey(Line, Qt::Key_X, Qt::ControlModifier, "\x18");
    EXPECT_EQ(rtl::Clipboard().AsText(), "456");
    EXPECT_EQ(Edit->EditText(), "123.___.789-01");
}

TEST(MaskEditTest, EditsThatBypassTheKeysAreBroughtBackToTheMask) {
    TComponent Owner;
    auto* Edit = new TMaskEdit(&Owner);
    Edit->SetEditMask("00/00;1;_");
    // What a drop or the context menu does: the line edit's own insertion.
    Edit->LineEdit()->selectAll();
    Edit->LineEdit()->insert("9a");
    EXPECT_EQ(Edit->EditText(), "9_/__");
    EXPECT_TRUE(Edit->Modified());
}

TEST(MaskEditTest, ReadOnlyRefusesEveryChange) {
    TComponent Owner;
    auto* Edit = new TMaskEdit(&Owner);
    Edit->SetEditMask("0000;0;_");
    Edit->SetText("12");
    Edit->SetReadOnly(true);
    const TBeeps Beeps;
    Edit->LineEdit()->setCursorPosition(2);
    Type(*Edit, "3");
    SendKey(Edit->LineEdit(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Edit->EditText(), "12__");
    EXPECT_EQ(Beeps.Count, 2);
    EXPECT_FALSE(Edit->Modified());
}

TEST(MaskEditTest, EscapeRestoresTheTextOfTheFocusEntry) {
    TComponent Owner;
    auto* Edit = new TMaskEdit(&Owner);
    Edit->SetEditMask("0000;0;_");
    Edit->SetText("12");
    Edit->DoEnter();
    EXPECT_FALSE(Edit->WantsKey(VK_ESCAPE)) << "not modified: Escape is the form's";
    Edit->LineEdit()->setCursorPosition(2);
    Type(*Edit, "34");
    EXPECT_TRUE(Edit->WantsKey(VK_ESCAPE));
    SendKey(Edit->LineEdit(), Qt::Key_Escape, Qt::NoModifier, "\x1b");
    EXPECT_EQ(Edit->EditText(), "12__");
    EXPECT_FALSE(Edit->Modified());
}

TEST(MaskEditTest, ValidateEditWantsTheRequiredPositions) {
    struct Case {
        const char* Mask;
        const char* Typed;
        bool Valid;
    };
    const Case Cases[] = {
        {"00/99;1;_", "12", true},                          // optional positions may stay blank
        {"00/99;1;_", "1", false},                          // a required digit is missing
        {"LL;0;_", "ab", true},    {"CC;0;_", "a ", true},  // a blank is a character for "C"
        {"00;0;_", "1 ", false},                            // not for "0"
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        auto* Edit = new TMaskEdit(&Owner);
        Edit->SetEditMask(C.Mask);
        Edit->SetEditText(C.Typed);
        Edit->SetModified(true);
        if (C.Valid) {
            EXPECT_NO_THROW(Edit->ValidateEdit()) << C.Mask << " " << C.Typed;
        } else {
            EXPECT_THROW(Edit->ValidateEdit(), EDBEditError) << C.Mask << " " << C.Typed;
        }
    }
    TMaskEdit Untouched;
    Untouched.SetEditMask("00;0;_");
    EXPECT_NO_THROW(Untouched.ValidateEdit()) << "an edit the user did not change is not checked";
}

TEST(MaskEditTest, CtrlZUndoesTheLastChangeAndPressedAgainRedoesIt) {
    TComponent Owner;
    auto* Edit = new TMaskEdit(&Owner);
    Edit->SetEditMask("00/00;1;_");
    Edit->SetText("12/34");
    QLineEdit* Line = Edit->LineEdit();
    const auto Undo = [Line] { SendKey(Line, Qt::Key_Z, Qt::ControlModifier, "\x1a"); };
    Undo();
    EXPECT_EQ(Edit->EditText(), "12/34") << "text set by code is not undone";
    EXPECT_FALSE(Edit->Modified());

    Line->setCursorPosition(3);
    Type(*Edit, "9");
    Type(*Edit, "8");
    EXPECT_EQ(Edit->EditText(), "12/98");
    Undo();
    EXPECT_EQ(Edit->EditText(), "12/94") << "one step: the last change only";
    EXPECT_EQ(Line->cursorPosition(), 4);
    EXPECT_TRUE(Edit->Modified());
    Undo();
    EXPECT_EQ(Edit->EditText(), "12/98") << "again: redone";

    Line->setCursorPosition(5);
    SendKey(Line, Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Edit->EditText(), "12/9_");
    Undo();
    EXPECT_EQ(Edit->EditText(), "12/98");

    Line->selectAll();
    Line->insert("5");  // a drop: the line edit's own change
    EXPECT_EQ(Edit->EditText(), "5_/__");
    Undo();
    EXPECT_EQ(Edit->EditText(), "12/98") << "the text before the drop, not the dropped one";

    Edit->SetReadOnly(true);
    Undo();
    EXPECT_EQ(Edit->EditText(), "12/98") << "read-only";
    Edit->SetReadOnly(false);
    Edit->SetText("11/11");
    Undo();
    EXPECT_EQ(Edit->EditText(), "11/11") << "setting the text by code forgets the change";
}

// A modified edit with a required position blank keeps the focus when the focus moves on (by Tab
// or by a click), shows the platform's error and runs no OnExit; completed, it lets the focus go.
TEST(MaskEditTest, LeavingWithARequiredPositionBlankKeepsTheFocusAndShowsTheError) {
    for (const bool Click : {false, true}) {
        TScriptedInteraction Script;
        const rtl::TInteractionGuard Guard(Script);
        TForm Form;
        Form.SetBounds(0, 0, 300, 120);
        auto* Edit = new TMaskEdit(&Form);
        Edit->SetParent(&Form);
        Edit->SetEditMask("!99/99/0000;1;_");
        auto* Other = new TEdit(&Form);
        Other->SetParent(&Form);
        Other->SetTop(40);
        QStringList Log;
        Edit->OnExit = [&](TObject*) { Log << "exit mask"; };
        Other->OnEnter = [&](TObject*) { Log << "enter other"; };
        Other->OnExit = [&](TObject*) { Log << "exit other"; };
        Form.Show();
        QApplication::setActiveWindow(Form.Widget());
        Edit->SetFocus();
        QApplication::processEvents();
        Edit->LineEdit()->setCursorPosition(0);
        Type(*Edit, "0105");
        const auto Leave = [&] {
            if (Click) {
                Other->Widget()->setFocus(Qt::MouseFocusReason);
            } else {
                SendKey(Edit->LineEdit(), Qt::Key_Tab);
            }
            QApplication::processEvents();
        };

        const TBeeps Beeps;
        Script.ExpectMessage("Valor de entrada inválido. Use a tecla Esc para abandonar as alterações")
            .OfType(mtError);
        Leave();
        EXPECT_EQ(Script.Verify().toStdString(), "") << Click;
        EXPECT_EQ(Form.FocusedControl(), Edit) << Click;
        EXPECT_EQ(QApplication::focusWidget(), Edit->Widget()) << Click;
        EXPECT_EQ(Edit->LineEdit()->cursorPosition(), 6) << "at the first blank required position";
        EXPECT_EQ(Beeps.Count, 1) << Click;
        EXPECT_EQ(Log.join(", ").toStdString(), "") << Click;

        Type(*Edit, "2024");
        Leave();
        EXPECT_EQ(Log.join(", ").toStdString(), "exit mask, enter other") << Click;
        EXPECT_EQ(Form.FocusedControl(), Other) << Click;
        EXPECT_EQ(QApplication::focusWidget(), Other->Widget()) << Click;
        EXPECT_EQ(Script.Verify().toStdString(), "") << Click;
    }
}

TEST(MaskEditTest, ChangingTheMaskKeepsTheText) {
    TComponent Owner;
    auto* Edit = new TMaskEdit(&Owner);
    Edit->SetText("12345678901");
    EXPECT_FALSE(Edit->IsMasked());
    Edit->SetEditMask("000.000.000-00;0;_");
    EXPECT_TRUE(Edit->IsMasked());
    EXPECT_EQ(Edit->EditText(), "123.456.789-01");
    EXPECT_EQ(Edit->LineEdit()->maxLength(), 14);
    Edit->SetEditMask("");
    EXPECT_EQ(Edit->Text(), "12345678901");
    EXPECT_EQ(Edit->EditText(), "12345678901");
    Edit->LineEdit()->setCursorPosition(11);
    Type(*Edit, "x");
    EXPECT_EQ(Edit->Text(), "12345678901x") << "without a mask it is a plain edit";
}
