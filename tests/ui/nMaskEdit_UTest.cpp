// TnMaskEdit: an edit that shows only its mask's literals reads empty, Shift+Backspace empties it,
// and the alignment places the text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "tests/support/TestUtil.h"
#include "ui/nMaskEdit_U.h"

namespace {
// Checks a masked edit from two sides: through its own setters and getters, and through key events
// sent to the Qt line edit it wraps. EditText is what is displayed, placeholders included, while
// Text is the value read back from it. SendKey delivers the press and then the release with
// QApplication::sendEvent, which returns only after the event has been handled, so expectations
// can follow a key at once.
void SendKey(QWidget* Widget, int QtKey, Qt::KeyboardModifiers Modifiers, const QString& Text) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Release);
}
}  // namespace

TEST(nMaskEdit_UTest, TextIsEmptyWhileOnlyTheLiteralsShow) {
    struct Case {
        const char* Mask;
        const char* EditText;
        const char* Text;
    };
    // With ";1;" the literals stay and each unfilled "_" reads as a space: "01/05/____" gives
    // "01/05/" and four spaces. With ";0;" the dots go too, leaving "123".
    const Case Cases[] = {
        {"!99/99/0000;1;_", "__/__/____", ""},
        {"!99/99/0000;1;_", "01/05/____", "01/05/    "},
        {"00:00;1;_", "__:__", ""},
        {"00:00;0;_", "__:__", ""},  // literals not kept: the platform's text is empty anyway
        {"000.000.000-00;0;_", "123.___.___-__", "123"},
        {"", "  ", "  "},  // no mask
    };
    for (const Case& C : Cases) {
        TnMaskEdit Edit;
        Edit.SetEditMask(C.Mask);
        Edit.SetEditText(C.EditText);
        EXPECT_EQ(Edit.Text(), C.Text) << C.Mask << " showing " << C.EditText;
    }
}

TEST(nMaskEdit_UTest, ShiftBackspaceEmptiesTheEdit) {
    TComponent Owner;
    auto* Edit = new TnMaskEdit(&Owner);
    Edit->SetEditMask("!99/99/0000;1;_");
    Edit->SetText("01/05/2024");
    Edit->SetModified(true);
    int KeyDowns = 0;
    Edit->OnKeyDown = [&](TObject*, Word&, TShiftState) { ++KeyDowns; };
    SendKey(Edit->LineEdit(), Qt::Key_Backspace, Qt::ShiftModifier, "\b");
    EXPECT_EQ(Edit->EditText(), "__/__/____");
    EXPECT_EQ(Edit->Text(), "");
    EXPECT_FALSE(Edit->Modified());
    EXPECT_EQ(KeyDowns, 0) << "the key is consumed";

    Edit->SetText("01/05/2024");
    Edit->SetReadOnly(true);
    SendKey(Edit->LineEdit(), Qt::Key_Backspace, Qt::ShiftModifier, "\b");
    EXPECT_EQ(Edit->Text(), "01/05/2024") << "a read-only edit keeps its text";

    Edit->SetReadOnly(false);
    // Position 10 is the end of "01/05/2024", so Backspace takes the final 4 and its placeholder
    // returns.
    Edit->LineEdit()->setCursorPosition(10);
    SendKey(Edit->LineEdit(), Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(Edit->EditText(), "01/05/202_") << "a plain Backspace is the masked edit's";
}

TEST(nMaskEdit_UTest, AlignmentPlacesTheText) {
    TnMaskEdit Edit;
    // alignment() also carries a vertical flag, so each check tests one horizontal bit instead of
    // comparing the whole value.
    EXPECT_TRUE(Edit.LineEdit()->alignment() & Qt::AlignLeft);
    Edit.SetAlignment(taRightJustify);
    EXPECT_TRUE(Edit.LineEdit()->alignment() & Qt::AlignRight);
    Edit.SetAlignment(taCenter);
    EXPECT_TRUE(Edit.LineEdit()->alignment() & Qt::AlignHCenter);
}
