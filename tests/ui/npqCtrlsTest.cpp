// The query builder's controls: the splitters' drag limits and the layout they leave, the table
// outline, the decimal spin edit (value, typing, keys, buttons, leaving), the button pair and its
// repeating buttons, and the gauge (progress rules, 64-bit percentage, what each kind paints).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/nTimer_U.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Spin.h"
#include "ui/npqCtrls.h"

namespace {

// These extremes of Integer go into the gauge tests as limits and steps, where a sum or difference
// worked out in Integer itself would overflow.
constexpr Integer IntMin = std::numeric_limits<Integer>::min();
constexpr Integer IntMax = std::numeric_limits<Integer>::max();

// At is in the widget's own coordinates; the global position is worked out from it. Qt tells the
// button that caused an event from the buttons still held, so a move names no button but reports
// the left one down, and a release names the left one but reports none down. sendEvent delivers
// directly, so the effect can be checked as soon as this returns.
void SendMouse(QWidget* Widget, QEvent::Type Type, QPoint At) {
    const Qt::MouseButton Button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent Event(Type, QPointF(At), Widget->mapToGlobal(QPointF(At)), Button, Buttons, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Event);
}

// Sends a whole keystroke, press and release, without going through the event queue. QKeyEvent
// does not derive the typed character from the key code, so a test that expects typing or
// character filtering must pass Text as well; without it the widget sees a key that produces no
// character.
void SendKey(QWidget* Widget, int QtKey, const QString& Text = QString(),
             Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Release);
}

// Counts the beeps of refused input while alive.
class TBeeps {
public:
    // The handler captures this, so the counter must stay alive and in place while it is
    // installed. Tests declare it before the edit, which makes the edit go first and the handler
    // last.
    TBeeps() {
        rtl::SetBeepHandler([this] { ++Count; });
    }
    // Clears the handler rather than putting back an earlier one, so two counters must not
    // overlap: the end of one would silence the other.
    ~TBeeps() { rtl::SetBeepHandler(nullptr); }
    int Count = 0;
};

// The channels are taken out one by one and give an opaque QColor, which can be compared directly
// with the pixels of a painted image.
QColor Rgb(TColor C) {
    return QColor(rtl::GetRValue(C), rtl::GetGValue(C), rtl::GetBValue(C));
}

// Turns a colour into text such as "255,0,0", so that a failed comparison prints readable
// channels. Alpha is left out.
std::string Name(const QColor& C) {
    return std::to_string(C.red()) + "," + std::to_string(C.green()) + "," + std::to_string(C.blue());
}

}  // namespace

// --- Splitters ----------------------------------------------------------------------------------------

TEST(npqCtrlsSplit, HorizontalDragStaysWithinItsLimitsAndReleaseRealigns) {
    // Form client 400 x 300: a top panel of 100, the bar at 100, the bottom panel filling the rest.
    struct Case {
        Integer Target;  // the top the mouse asks for
        Integer Expected;
    };
    // With a client height of 300 the targets 40 and 200 are refused while 41 and 199 are taken,
    // so both limits are exclusive. A refused target is not pulled to the nearest limit: the bar
    // stays at 100, where it was.
    for (const Case C : {Case{40, 100}, Case{41, 41}, Case{199, 199}, Case{200, 100}, Case{150, 150}}) {
        TForm Form;
        Form.SetBounds(0, 0, 400, 300);
        auto* Top = new TPanel(&Form);
        Top->SetParent(&Form);
        Top->SetAlign(alTop);
        Top->SetHeight(100);
        auto* Split = new TnpqHorzSplit(&Form);
        // The bar is alTop from construction, like the panel above it, so its top is set before it
        // gets a parent. The assertion further down makes sure it really came out under the panel,
        // since the drag targets are reckoned from there.
        Split->SetTop(100);
        Split->SetParent(&Form);
        auto* Bottom = new TPanel(&Form);
        Bottom->SetParent(&Form);
        Bottom->SetAlign(alClient);
        Split->SetTopControl(Top);
        Split->SetBottomControl(Bottom);
        ASSERT_EQ(Split->Top(), 100);

        // The press takes the alignment off all three controls. If one kept it, the layout could
        // move the controls back while the bar is being dragged.
        SendMouse(Split->Widget(), QEvent::MouseButtonPress, {10, 4});
        EXPECT_TRUE(Split->Dragging());
        EXPECT_EQ(Top->Align(), alNone);
        EXPECT_EQ(Split->Align(), alNone);
        EXPECT_EQ(Bottom->Align(), alNone);
        // The mouse position is relative to the bar, so the wanted top is turned into an offset:
        // 150 with the bar at 100 gives 50. The bar's top goes to the pointer itself; the 4 pixels
        // between its top edge and the point of the press are not kept.
        SendMouse(Split->Widget(), QEvent::MouseMove, {10, C.Target - Split->Top()});
        EXPECT_EQ(Split->Top(), C.Expected) << C.Target;
        SendMouse(Split->Widget(), QEvent::MouseButtonRelease, {10, 0});
        EXPECT_FALSE(Split->Dragging());
        // After the release the three controls must fill the client area without gap or overlap.
        // For 150 that is the top panel at 0 to 150, the bar, 8 high, at 150 to 158 and the bottom
        // panel at 158 to 300.
        EXPECT_EQ(Top->BoundsRect(), TRect(0, 0, 400, C.Expected)) << C.Target;
        EXPECT_EQ(Split->BoundsRect(), TRect(0, C.Expected, 400, C.Expected + 8)) << C.Target;
        EXPECT_EQ(Bottom->BoundsRect(), TRect(0, C.Expected + 8, 400, 300)) << C.Target;
        EXPECT_EQ(Bottom->Align(), alClient);
    }
}

// The same rules turned sideways. In a client width of 400 the bar accepts 41 to 339 and stays at
// 100 for 40 and 340, so the far limit leaves less room than the 100 pixels kept in the horizontal
// test.
TEST(npqCtrlsSplit, VerticalDragStaysWithinItsLimitsAndReleaseRealigns) {
    struct Case {
        Integer Target;
        Integer Expected;
    };
    for (const Case C : {Case{40, 100}, Case{41, 41}, Case{339, 339}, Case{340, 100}}) {
        TForm Form;
        Form.SetBounds(0, 0, 400, 300);
        auto* Left = new TPanel(&Form);
        Left->SetParent(&Form);
        Left->SetAlign(alLeft);
        Left->SetWidth(100);
        auto* Split = new TnpqVertSplit(&Form);
        Split->SetLeft(100);
        Split->SetParent(&Form);
        auto* Right = new TPanel(&Form);
        Right->SetParent(&Form);
        Right->SetAlign(alClient);
        Split->SetLeftControl(Left);
        Split->SetRightControl(Right);
        ASSERT_EQ(Split->Left(), 100);

        SendMouse(Split->Widget(), QEvent::MouseButtonPress, {3, 10});
        SendMouse(Split->Widget(), QEvent::MouseMove, {C.Target - Split->Left(), 10});
        EXPECT_EQ(Split->Left(), C.Expected) << C.Target;
        SendMouse(Split->Widget(), QEvent::MouseButtonRelease, {0, 10});
        // For a target of 339 the left panel ends at 339, the bar, 6 wide, at 345, and the right
        // panel takes the remaining 55 pixels.
        EXPECT_EQ(Left->BoundsRect(), TRect(0, 0, C.Expected, 300)) << C.Target;
        EXPECT_EQ(Split->BoundsRect(), TRect(C.Expected, 0, C.Expected + 6, 300)) << C.Target;
        EXPECT_EQ(Right->BoundsRect(), TRect(C.Expected + 6, 0, 400, 300)) << C.Target;
    }
}

TEST(npqCtrlsSplit, WithoutBothNeighboursOrAfterOneIsFreedTheBarDoesNothing) {
    TForm Form;
    Form.SetBounds(0, 0, 400, 300);
    auto* Top = new TPanel(&Form);
    Top->SetParent(&Form);
    Top->SetAlign(alTop);
    auto* Split = new TnpqHorzSplit(&Form);
    Split->SetParent(&Form);
    Split->SetTopControl(Top);
    // Only the top neighbour is set here. The press must be dropped before any alignment is
    // touched, or the panel would be left at alNone with no drag to restore it.
    SendMouse(Split->Widget(), QEvent::MouseButtonPress, {10, 4});
    EXPECT_FALSE(Split->Dragging());
    EXPECT_EQ(Top->Align(), alTop);

    auto* Bottom = new TPanel(&Form);
    Bottom->SetParent(&Form);
    Split->SetBottomControl(Bottom);
    // The panel is freed ahead of the form that owns it. The bar has to forget its pointer at that
    // moment, otherwise the next press would reach into a freed control.
    delete Bottom;
    EXPECT_EQ(Split->BottomControl(), nullptr);
    SendMouse(Split->Widget(), QEvent::MouseButtonPress, {10, 4});
    EXPECT_FALSE(Split->Dragging());
}

// Both bars are built without owner or parent, so these are the bare values of the constructors.
// The cursor is checked on the Qt widget too, because that is what the user sees: a horizontal bar
// moves up and down and so shows the vertical split shape.
TEST(npqCtrlsSplit, ConstructionValues) {
    TnpqHorzSplit H;
    EXPECT_EQ(H.Width(), 600);
    EXPECT_EQ(H.Height(), 8);
    EXPECT_EQ(H.BevelWidth(), 2);
    EXPECT_EQ(H.Align(), alTop);
    EXPECT_EQ(H.Cursor(), crVSplit);
    EXPECT_EQ(H.Widget()->cursor().shape(), Qt::SplitVCursor);
    TnpqVertSplit V;
    EXPECT_EQ(V.Width(), 6);
    EXPECT_EQ(V.Height(), 130);
    EXPECT_EQ(V.BevelWidth(), 1);
    EXPECT_EQ(V.Align(), alLeft);
    EXPECT_EQ(V.Widget()->cursor().shape(), Qt::SplitHCursor);
}

// --- Table outline ------------------------------------------------------------------------------------

TEST(npqCtrlsTableTree, FieldsGoUnderTheLastTableAndBeforeAnyTableAtTheTop) {
    // The first field comes before any table and so has no parent to go under. In the expected
    // text a leading tab marks the second level and each line, the last one included, ends in CR
    // LF.
    TnpqTableTree Tree;
    Tree.AddLevel2("SOLTO");
    Tree.AddLevel1("CLIENTE");
    Tree.AddLevel2("CODIGO");
    Tree.AddLevel2("NOME");
    Tree.AddLevel1("PEDIDO");
    Tree.AddLevel2("NUMERO");
    EXPECT_EQ(Tree.Lines()->Text().toStdString(),
              "SOLTO\r\nCLIENTE\r\n\tCODIGO\r\n\tNOME\r\nPEDIDO\r\n\tNUMERO\r\n");
    // After the tables are gone the fields go to the top again.
    Tree.Clear();
    // A tree that still remembered PEDIDO after Clear would hang this field under a node that no
    // longer exists.
    Tree.AddLevel2("X");
    EXPECT_EQ(Tree.Lines()->Text().toStdString(), "X\r\n");
}

// --- Spin edit ----------------------------------------------------------------------------------------

TEST(npqCtrlsSpinEdit, ConstructionValues) {
    TnpqSpinEdit Edit;
    // The initial text is a plain "0"; the two decimals appear once a value is written through
    // SetValue.
    EXPECT_EQ(Edit.Text().toStdString(), "0");
    EXPECT_EQ(Edit.MinValue(), 0.0);
    EXPECT_EQ(Edit.MaxValue(), 0.0);
    EXPECT_EQ(Edit.Increment(), 1.0);
    EXPECT_TRUE(Edit.EditorEnabled());
    EXPECT_TRUE(Edit.AutoSelect());
    ASSERT_NE(Edit.Button(), nullptr);
    EXPECT_EQ(Edit.Button()->Parent(), &Edit);
    EXPECT_EQ(Edit.Button()->Width(), 15);
    // The button pair is a child of the edit and also names it as its focus control, so pressing
    // an arrow puts the focus in the text and not on the pair.
    EXPECT_EQ(Edit.Button()->FocusControl(), &Edit);
}

TEST(npqCtrlsSpinEdit, ValueWritesTwoDecimalsWithinTheRangeUnlessItIsEmpty) {
    struct Case {
        double Min, Max, Value;
        const char* Text;
    };
    // Equal limits mean no range at all, whatever their value: with 5 and 5 the value 1 is written
    // as it is. Otherwise the value is brought to the nearer limit first and then formatted, so
    // 12.5 within 0 to 10 becomes "10,00". Thousands get no separator.
    const Case Cases[] = {
        {0, 0, 12.5, "12,50"},    {0, 10, 12.5, "10,00"},        {0, 10, -3, "0,00"},
        {0, 10, 2.345, "2,35"},   {0, 0, -1234.567, "-1234,57"}, {5, 5, 1, "1,00"},
        {-2.5, 2.5, -7, "-2,50"},
    };
    for (const Case& C : Cases) {
        TnpqSpinEdit Edit;
        // The limits go in before the value, because it is the writing of the value that is
        // checked against them.
        Edit.SetMinValue(C.Min);
        Edit.SetMaxValue(C.Max);
        Edit.SetValue(C.Value);
        EXPECT_EQ(Edit.Text().toStdString(), C.Text) << C.Min << ".." << C.Max << " " << C.Value;
    }
}

TEST(npqCtrlsSpinEdit, ValueReadsTheTextOrMinValueWhenItIsNoNumber) {
    struct Case {
        const char* Text;
        double Expected;
    };
    // Reading does not apply the range: with limits 2 and 20, "1.234,5" still gives 1234.5 and
    // "-0,25" gives -0.25. The dots are taken as thousands separators and dropped. The 2 expected
    // for unreadable text is MinValue, chosen different from 0 so that the two cannot be confused.
    for (const Case C : {Case{"abc", 2}, Case{"", 2}, Case{"-", 2}, Case{"12,5", 12.5},
                         Case{"1.234,5", 1234.5}, Case{"-0,25", -0.25}}) {
        TnpqSpinEdit Edit;
        Edit.SetMinValue(2);
        Edit.SetMaxValue(20);
        Edit.SetText(C.Text);
        EXPECT_EQ(Edit.Value(), C.Expected) << C.Text;
    }
}

TEST(npqCtrlsSpinEdit, TypedCharactersOutsideANumberAreRefusedWithABeep) {
    struct Case {
        bool EditorEnabled;
        int Key;
        const char16_t* Char;
        int Cursor;  // position before the key
        const char* After;
        int Beeps;
    };
    // The comma is the decimal separator under the default settings, so the dot is refused. Both
    // signs pass. With the editor disabled even Backspace and Delete are refused, since they would
    // change the text as much as a digit does.
    const Case Cases[] = {
        {true, Qt::Key_5, u"5", 1, "15", 0},          {true, Qt::Key_Comma, u",", 1, "1,", 0},
        {true, Qt::Key_Period, u".", 1, "1", 1},      {true, Qt::Key_A, u"a", 1, "1", 1},
        {true, Qt::Key_Minus, u"-", 0, "-1", 0},      {true, Qt::Key_Plus, u"+", 0, "+1", 0},
        {true, Qt::Key_Space, u" ", 1, "1", 1},       {true, Qt::Key_Backspace, u"\b", 1, "", 0},
        {false, Qt::Key_5, u"5", 1, "1", 1},          {false, Qt::Key_Comma, u",", 1, "1", 1},
        {false, Qt::Key_Backspace, u"\b", 1, "1", 1}, {false, Qt::Key_Delete, u"\x7f", 0, "1", 1},
    };
    for (const Case& C : Cases) {
        TBeeps Beeps;
        TnpqSpinEdit Edit;
        Edit.SetEditorEnabled(C.EditorEnabled);
        Edit.SetText("1");
        // The position decides the result, so it is set after the text: "5" at 1 makes "15" and
        // "-" at 0 makes "-1". Backspace at 1 removes the one character there is.
        Edit.LineEdit()->setCursorPosition(C.Cursor);
        const QString Char = QString::fromUtf16(C.Char);
        SendKey(Edit.LineEdit(), C.Key, Char);
        const std::string Label = (C.EditorEnabled ? "enabled " : "disabled ") + Char.toStdString();
        EXPECT_EQ(Edit.Text().toStdString(), C.After) << Label;
        EXPECT_EQ(Beeps.Count, C.Beeps) << Label;
    }
}

TEST(npqCtrlsSpinEdit, DecimalSeparatorFollowsTheFormatSettings) {
    // The format settings are shared by the whole program. A destructor puts them back even when
    // the test is left early, so the tests that expect a comma are not disturbed.
    struct TRestore {
        ~TRestore() { rtl::ResetFormatSettings(); }
    } Restore;
    rtl::FormatSettings().DecimalSeparator = u'.';
    TnpqSpinEdit Edit;
    // The separator is looked up when a character is checked. The comma loses its place as soon as
    // the dot takes over, and Enter is refused although other control characters are let through.
    EXPECT_TRUE(Edit.IsValidChar(u'.'));
    EXPECT_FALSE(Edit.IsValidChar(u','));
    EXPECT_FALSE(Edit.IsValidChar(u'\r'));
    EXPECT_TRUE(Edit.IsValidChar(QChar(3)));  // Ctrl+C and the like pass
}

// The steps start from the text "1" and go by 0.75 within 0 to 2: 1.75, then 2.5 cut to 2, down to
// 1.25, then 0.5 and -0.25 cut to 0, and up to 0.75. A step that hits a limit is shortened without
// a beep, and the disabled editor blocks typing but not stepping.
TEST(npqCtrlsSpinEdit, ArrowKeysAndButtonsStepTheValueEvenWithTheEditorDisabled) {
    TBeeps Beeps;
    TnpqSpinEdit Edit;
    Edit.SetMinValue(0);
    Edit.SetMaxValue(2);
    Edit.SetIncrement(0.75);
    Edit.SetEditorEnabled(false);
    Edit.SetText("1");
    std::vector<std::string> Texts;
    SendKey(Edit.LineEdit(), Qt::Key_Up);
    Texts.push_back(Edit.Text().toStdString());
    SendKey(Edit.LineEdit(), Qt::Key_Up);
    Texts.push_back(Edit.Text().toStdString());
    Edit.Button()->DownButton()->Click();
    Texts.push_back(Edit.Text().toStdString());
    SendKey(Edit.LineEdit(), Qt::Key_Down);
    SendKey(Edit.LineEdit(), Qt::Key_Down);
    Texts.push_back(Edit.Text().toStdString());
    Edit.Button()->UpButton()->Click();
    Texts.push_back(Edit.Text().toStdString());
    EXPECT_EQ(Texts, (std::vector<std::string>{"1,75", "2,00", "1,25", "0,00", "0,75"}));
    EXPECT_EQ(Beeps.Count, 0);
}

// Three routes lead to a step: the arrow key, the button of the pair and the click handler called
// directly. Each must beep once and leave the text alone, so it stays "3" and is not even
// rewritten as "3,00".
TEST(npqCtrlsSpinEdit, ReadOnlyBeepsAndKeepsTheValue) {
    TBeeps Beeps;
    TnpqSpinEdit Edit;
    Edit.SetText("3");
    Edit.SetReadOnly(true);
    SendKey(Edit.LineEdit(), Qt::Key_Up);
    Edit.Button()->UpButton()->Click();
    Edit.DownClick(&Edit);
    EXPECT_EQ(Edit.Text().toStdString(), "3");
    EXPECT_EQ(Beeps.Count, 3);
}

TEST(npqCtrlsSpinEdit, PasteAndCutOnlyWhileTheEditorIsEnabled) {
    struct Case {
        bool EditorEnabled;
        bool ReadOnly;
        const char* AfterPaste;
        const char* AfterCut;
        const char* Clipboard;  // after the cut
    };
    // In the first case "7" is pasted after "12" to make "127", and the cut then empties the edit
    // and leaves "127" on the clipboard. In the other two both commands are refused, which shows
    // in the clipboard still holding the "7" put there at the start.
    for (const Case C : {Case{true, false, "127", "", "127"}, Case{false, false, "12", "12", "7"},
                         Case{true, true, "12", "12", "7"}}) {
        // The clipboard outlives the edit, so it is filled anew for each case; the cut of the case
        // before would otherwise be what gets pasted.
        rtl::Clipboard().SetAsText("7");
        TnpqSpinEdit Edit;
        Edit.SetEditorEnabled(C.EditorEnabled);
        Edit.SetReadOnly(C.ReadOnly);
        Edit.SetText("12");
        Edit.LineEdit()->setCursorPosition(2);
        // Ctrl+V is sent with its control character, as a keyboard would. That character passes
        // the check for valid characters, so refusing the paste has to happen elsewhere.
        SendKey(Edit.LineEdit(), Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        EXPECT_EQ(Edit.Text().toStdString(), C.AfterPaste) << C.EditorEnabled << C.ReadOnly;
        Edit.SelectAll();
        // Shift+Delete is the older shortcut for cut. Everything is selected first, so that a cut
        // wrongly let through would empty the text.
        SendKey(Edit.LineEdit(), Qt::Key_Delete, QString(), Qt::ShiftModifier);
        EXPECT_EQ(Edit.Text().toStdString(), C.AfterCut) << C.EditorEnabled << C.ReadOnly;
        EXPECT_EQ(rtl::Clipboard().AsText().toStdString(), C.Clipboard) << C.EditorEnabled << C.ReadOnly;
    }
}

TEST(npqCtrlsSpinEdit, EnteringSelectsAllAndLeavingBringsTheValueWithinTheRange) {
    struct Case {
        const char* Text;
        const char* AfterExit;
    };
    // Leaving rewrites the text only when the value lies outside 1 to 10, and then with two
    // decimals. "5" lies inside and keeps its form. "abc" reads as MinValue, which is within the
    // range too, so the bad text stays in place.
    for (const Case C : {Case{"50", "10,00"}, Case{"-1", "1,00"}, Case{"5", "5"}, Case{"abc", "abc"}}) {
        TForm Form;
        auto* Other = new TEdit(&Form);  // the first tab stop takes the focus on showing
        Other->SetParent(&Form);
        auto* Edit = new TnpqSpinEdit(&Form);
        Edit->SetParent(&Form);
        Edit->SetMinValue(1);
        Edit->SetMaxValue(10);
        Form.Show();
        Edit->SetText(C.Text);
        Edit->SetFocus();
        EXPECT_EQ(Edit->LineEdit()->selectedText().toStdString(), C.Text);
        Other->SetFocus();
        EXPECT_EQ(Edit->Text().toStdString(), C.AfterExit) << C.Text;
    }
    // The second half covers AutoSelect switched off. The selection is cleared just before the
    // focus arrives, so that one left over from setting the text cannot be mistaken for one made
    // on entering.
    TForm Form;
    auto* Other = new TEdit(&Form);
    Other->SetParent(&Form);
    auto* Edit = new TnpqSpinEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetAutoSelect(false);
    Form.Show();
    Edit->SetText("42");
    Edit->LineEdit()->deselect();
    Edit->SetFocus();
    EXPECT_FALSE(Edit->LineEdit()->hasSelectedText());
}

TEST(npqCtrlsSpinEdit, HeightIsRaisedToTheFontsMinimumAndTheButtonSitsAtTheRightEdge) {
    TnpqSpinEdit Edit;
    Edit.SetBounds(0, 0, 80, 5);
    // Tahoma 8 (Liberation Sans of 11 pixels, 12 high): 12 / 4 + 12 + 4 + 2.
    EXPECT_EQ(Edit.Height(), 21);
    // A larger font must raise the height by itself, without another call to SetBounds.
    Edit.Font()->SetSize(20);
    EXPECT_GT(Edit.Height(), 30);
    Edit.SetBounds(0, 0, 120, 40);
    const TnpqSpinButton* Button = Edit.Button();
    const QLineEdit* Line = Edit.LineEdit();
    // The margin is derived from the sizes and not written as a number, so the test does not
    // depend on how thick the frame is. The pair must keep the same distance from the top and the
    // right edge.
    const int Frame = (Edit.Height() - Button->Height()) / 2;
    EXPECT_GE(Frame, 0);
    EXPECT_EQ(Button->Top(), Frame);
    EXPECT_EQ(Button->Left() + Button->Width(), 120 - Frame);
    // The text stops before the buttons.
    EXPECT_EQ(Line->textMargins().right(), Button->Width() + 2);
}

// --- Spin button pair ---------------------------------------------------------------------------------

TEST(npqCtrlsSpinButton, LayoutSplitsTheHeightAndKeepsTheWidthAtLeast15) {
    struct Case {
        Integer W, H;
        TRect Up, Down;
    };
    // The upper button gets half the height rounded down and the lower one starts one row higher
    // than that, so the two share a row. For 25 the upper covers 0 to 12 and the lower 11 to 25;
    // for 9 it is 0 to 4 and 3 to 9. Widths under 15 are raised to 15.
    const Case Cases[] = {
        {20, 25, TRect(0, 0, 20, 12), TRect(0, 11, 20, 25)},
        {10, 25, TRect(0, 0, 15, 12), TRect(0, 11, 15, 25)},
        {15, 9, TRect(0, 0, 15, 4), TRect(0, 3, 15, 9)},
    };
    for (const Case& C : Cases) {
        TnpqSpinButton Pair;
        Pair.SetBounds(5, 6, C.W, C.H);
        EXPECT_EQ(Pair.BoundsRect(), TRect(5, 6, 5 + std::max(15, C.W), 6 + C.H)) << C.W << "x" << C.H;
        EXPECT_EQ(Pair.UpButton()->BoundsRect(), C.Up) << C.W << "x" << C.H;
        EXPECT_EQ(Pair.DownButton()->BoundsRect(), C.Down) << C.W << "x" << C.H;
    }
    TnpqSpinButton Pair;
    EXPECT_EQ(Pair.BoundsRect(), TRect(0, 0, 20, 25));
    // The minimum width holds for a change of the width alone as well as for SetBounds.
    Pair.SetWidth(4);
    EXPECT_EQ(Pair.Width(), 15);
    // While loading the bounds are taken as they come; the end of loading lays them out.
    Pair.SetLoading(true);
    Pair.SetBounds(0, 0, 4, 30);
    EXPECT_EQ(Pair.Width(), 4);
    // The end of loading raises the width from 4 to 15 and splits the height of 30 at 15, so the
    // lower button starts at 14.
    Pair.Loaded();
    EXPECT_EQ(Pair.BoundsRect(), TRect(0, 0, 15, 30));
    EXPECT_EQ(Pair.DownButton()->BoundsRect(), TRect(0, 14, 15, 30));
    EXPECT_EQ(Pair.UpButton()->ToolButton()->arrowType(), Qt::UpArrow);
    EXPECT_EQ(Pair.DownButton()->ToolButton()->arrowType(), Qt::DownArrow);
}

TEST(npqCtrlsSpinButton, KeysClickAndMoveTheFocusMarkOnlyWithATabStop) {
    struct Case {
        bool TabStop;
        const char* Clicks;  // after Down, Space, Up, Space
    };
    // With a tab stop, Down clicks and moves the mark, so Space repeats the lower button, and Up
    // does the same for the upper: "DDUU". Without one, Down still clicks once but the mark stays
    // on the upper button, so both Space keys click that one: "DUUU".
    for (const Case C : {Case{true, "DDUU"}, Case{false, "DUUU"}}) {
        TForm Form;
        auto* Pair = new TnpqSpinButton(&Form);
        Pair->SetParent(&Form);
        Pair->SetTabStop(C.TabStop);
        std::string Clicks;
        TObject* Sender = nullptr;
        // The sender is recorded because handlers must receive the pair itself and not the inner
        // button that was clicked.
        Pair->OnUpClick = [&](TObject* S) { Clicks += "U", Sender = S; };
        Pair->OnDownClick = [&](TObject* S) { Clicks += "D", Sender = S; };
        Form.Show();
        Pair->SetFocus();
        const TnpqTimeBtnState Mark{TnpqTimeBtnStateItem::tbFocusRect};
        // On receiving the focus the upper button carries the mark, which is the starting point
        // for the key sequence below.
        EXPECT_TRUE(Pair->UpButton()->TimeBtnState().Contains(TnpqTimeBtnStateItem::tbFocusRect));
        SendKey(Pair->Widget(), Qt::Key_Down);
        EXPECT_EQ(Pair->FocusedButton(), C.TabStop ? Pair->DownButton() : Pair->UpButton());
        EXPECT_EQ(Pair->DownButton()->TimeBtnState().Contains(TnpqTimeBtnStateItem::tbFocusRect), C.TabStop);
        SendKey(Pair->Widget(), Qt::Key_Space, " ");
        SendKey(Pair->Widget(), Qt::Key_Up);
        SendKey(Pair->Widget(), Qt::Key_Space, " ");
        EXPECT_EQ(Clicks, C.Clicks) << C.TabStop;
        EXPECT_EQ(Sender, Pair);
        // The product of two sets is their intersection, so this holds when the mark is among the
        // flags, whatever else is set.
        EXPECT_EQ(Pair->FocusedButton()->TimeBtnState() * Mark, Mark);
        Form.FocusControl(nullptr);
        EXPECT_FALSE(Pair->FocusedButton()->TimeBtnState().Contains(TnpqTimeBtnStateItem::tbFocusRect));
    }
}

TEST(npqCtrlsSpinButton, PressingAButtonFocusesTheFocusControlElseThePair) {
    struct Case {
        bool WithFocusControl;
        bool PairTabStop;
        const char* Focused;  // "edit", "pair" or "other"
    };
    // The focus control comes first. Without one the pair takes the focus itself if it is a tab
    // stop, and otherwise the focus stays where it was.
    for (const Case C : {Case{true, false, "edit"}, Case{false, true, "pair"}, Case{false, false, "other"}}) {
        TForm Form;
        auto* Other = new TEdit(&Form);
        Other->SetParent(&Form);
        auto* Edit = new TEdit(&Form);
        Edit->SetParent(&Form);
        auto* Pair = new TnpqSpinButton(&Form);
        Pair->SetParent(&Form);
        Pair->SetTabStop(C.PairTabStop);
        if (C.WithFocusControl) {
            Pair->SetFocusControl(Edit);
        }
        Form.Show();
        // The focus is placed on a third control beforehand, so "other" can be read as not moved
        // and the two remaining results as a real change.
        Other->SetFocus();
        SendMouse(Pair->DownButton()->Widget(), QEvent::MouseButtonPress, {3, 3});
        SendMouse(Pair->DownButton()->Widget(), QEvent::MouseButtonRelease, {3, 3});
        const TWinControl* Focused = Form.FocusedControl();
        const std::string Got = Focused == Edit    ? "edit"
                                : Focused == Pair  ? "pair"
                                : Focused == Other ? "other"
                                                   : "?";
        EXPECT_EQ(Got, C.Focused) << C.WithFocusControl << C.PairTabStop;
        // Pressing the lower button makes it the focused one of the pair only when the pair is a
        // tab stop; in the other cases the upper one stays chosen.
        EXPECT_EQ(Pair->FocusedButton(), C.PairTabStop ? Pair->DownButton() : Pair->UpButton());
    }
}

// --- Repeating button ---------------------------------------------------------------------------------

TEST(npqCtrlsTimerSpeedButton, RepeatsAfter400ThenEvery100WhileHeldAndStopsOnRelease) {
    TnpqTimerSpeedButton Button;
    Button.SetBounds(0, 0, 20, 20);
    int Clicks = 0;
    Button.OnClick = [&](TObject*) { ++Clicks; };
    SendMouse(Button.Widget(), QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(Button.RepeatTimer(), nullptr);  // no tbAllowTimer
    SendMouse(Button.Widget(), QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(Clicks, 1);

    Button.SetTimeBtnState({TnpqTimeBtnStateItem::tbAllowTimer});
    Clicks = 0;
    SendMouse(Button.Widget(), QEvent::MouseButtonPress, {5, 5});
    // The timer comes into being with the first press that allows it, so its pointer can be
    // fetched only now. The button owns it and keeps it for later presses.
    TnTimer* Timer = Button.RepeatTimer();
    ASSERT_NE(Timer, nullptr);
    EXPECT_EQ(Timer->Owner(), &Button);
    EXPECT_EQ(Timer->Interval(), 400u);
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_TRUE(Timer->Ativo());
    // Runs the timer's handler directly, so the test checks the sequence of intervals and clicks
    // without waiting for real time to pass.
    const auto Expire = [Timer] { Timer->OnTimer()(Timer); };
    Expire();
    EXPECT_EQ(Timer->Interval(), 100u);
    EXPECT_EQ(Clicks, 1);
    Expire();
    EXPECT_EQ(Clicks, 2);
    SendMouse(Button.Widget(), QEvent::MouseButtonRelease, {5, 5});
    EXPECT_FALSE(Timer->Enabled());
    EXPECT_EQ(Clicks, 3);  // the release is a click of its own
    Expire();              // a tick already queued does not click a button that is up
    EXPECT_EQ(Clicks, 3);

    // The next press starts at 400 ms again, with the same timer.
    SendMouse(Button.Widget(), QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(Button.RepeatTimer(), Timer);
    EXPECT_EQ(Timer->Interval(), 400u);
    SendMouse(Button.Widget(), QEvent::MouseButtonRelease, {5, 5});
}

TEST(npqCtrlsTimerSpeedButton, AClickThatRaisesStopsTheTimerAndReachesTheApplication) {
    // With no handler set in nTimer_U, an exception from a tick is expected to arrive at the
    // application's OnException, which is installed next.
    nTimer_U::DefinirTratadorExcecao(nullptr);
    std::vector<std::string> Errors;
    QEventLoop Loop;
    // The handler uses the list and the loop by reference and ends the loop, so the test goes on
    // as soon as the error arrives.
    rtl::Application().OnException = [&](TObject*, Exception& E) {
        Errors.push_back(E.Message().toStdString());
        Loop.quit();
    };
    // Declared after the list and the loop, this is destroyed before them, so the handler is gone
    // by the time the things it refers to disappear.
    struct TRestore {
        ~TRestore() { rtl::Application().OnException = nullptr; }
    } Restore;

    TnpqTimerSpeedButton Button;
    Button.SetBounds(0, 0, 20, 20);
    Button.SetTimeBtnState({TnpqTimeBtnStateItem::tbAllowTimer});
    Button.OnClick = [](TObject*) { throw Exception("Falha no clique"); };
    SendMouse(Button.Widget(), QEvent::MouseButtonPress, {5, 5});
    ASSERT_NE(Button.RepeatTimer(), nullptr);
    ASSERT_TRUE(Button.RepeatTimer()->Ativo());
    Button.RepeatTimer()->SetInterval(1);  // the first expiry now, through the timer's own event
    // A guard against hanging: if no exception arrives the loop ends after five seconds, the list
    // is empty and the comparison fails.
    QTimer::singleShot(5000, &Loop, &QEventLoop::quit);
    Loop.exec();
    EXPECT_EQ(Errors, std::vector<std::string>{"Falha no clique"});
    // A timer left running after the error would raise it again at every tick while the button is
    // held.
    EXPECT_FALSE(Button.RepeatTimer()->Enabled());
    EXPECT_FALSE(Button.RepeatTimer()->Ativo());
}

TEST(npqCtrlsTimerSpeedButton, TheFocusMarkIsDotted3PixelsInsideAndMovesWhileDown) {
    TForm Form;
    auto* Button = new TnpqTimerSpeedButton(&Form);
    Button->SetParent(&Form);
    Button->SetBounds(0, 0, 20, 16);
    Form.Show();
    // The pixels the mark changes, as "left,top-right,bottom" of their bounding box.
    const auto Marked = [Button] {
        Button->SetTimeBtnState({});
        const QImage Bare = Button->Widget()->grab().toImage();
        Button->SetTimeBtnState({TnpqTimeBtnStateItem::tbFocusRect});
        const QImage With = Button->Widget()->grab().toImage();
        QRect Box;
        for (int Y = 0; Y < With.height(); ++Y) {
            for (int X = 0; X < With.width(); ++X) {
                if (With.pixel(X, Y) != Bare.pixel(X, Y)) {
                    Box |= QRect(X, Y, 1, 1);
                }
            }
        }
        const bool Dotted = With.pixel(Box.left() + 1, Box.top()) == Bare.pixel(Box.left() + 1, Box.top());
        return std::to_string(Box.left()) + "," + std::to_string(Box.top()) + "-" +
               std::to_string(Box.right()) + "," + std::to_string(Box.bottom()) +
               (Dotted ? " dotted" : " solid");
    };
    // On a button of 20 by 16 a margin of 3 leaves columns 3 to 16 and rows 3 to 12. While it is
    // held down, the whole mark moves one pixel right and down with the face.
    EXPECT_EQ(Marked(), "3,3-16,12 dotted");
    SendMouse(Button->Widget(), QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(Marked(), "4,4-17,13 dotted");
    SendMouse(Button->Widget(), QEvent::MouseButtonRelease, {5, 5});
}

// --- Gauge --------------------------------------------------------------------------------------------

TEST(npqCtrlsGauge, ProgressOutsideTheRangeIsIgnored) {
    TnpqGauge Gauge;
    EXPECT_EQ(Gauge.MinValue(), 0);
    EXPECT_EQ(Gauge.MaxValue(), 100);
    EXPECT_EQ(Gauge.Kind(), TnpqGaugeKind::gkHorizontalBar);
    EXPECT_EQ(Gauge.BoundsRect(), TRect(0, 0, 100, 100));
    std::vector<Integer> Seen;
    // A progress outside the range is dropped, not cut to the limit: from 50, both 101 and -1
    // leave 50. Adding 45 gives 95, adding 10 would give 105 and is dropped as a whole, and adding
    // 5 reaches 100 exactly.
    Gauge.SetProgress(50);
    Seen.push_back(Gauge.Progress());
    Gauge.SetProgress(101);
    Seen.push_back(Gauge.Progress());
    Gauge.SetProgress(-1);
    Seen.push_back(Gauge.Progress());
    Gauge.AddProgress(45);
    Seen.push_back(Gauge.Progress());
    Gauge.AddProgress(10);  // past the maximum
    Seen.push_back(Gauge.Progress());
    Gauge.AddProgress(5);
    Seen.push_back(Gauge.Progress());
    // 100 plus the largest Integer must be summed in a wider type. Wrapped round it would be
    // negative, and the comparison with the limits would be made on a wrong number.
    Gauge.AddProgress(IntMax);  // beyond the integers
    Seen.push_back(Gauge.Progress());
    Gauge.SetMinValue(200);  // stored without a check: nothing lies within [200, 100]
    Gauge.SetProgress(150);
    Seen.push_back(Gauge.Progress());
    EXPECT_EQ(Seen, (std::vector<Integer>{50, 50, 50, 95, 95, 100, 100, 100}));
}

TEST(npqCtrlsGauge, PercentDoneHoldsForWideRangesAndStaysWithin0To100) {
    struct Case {
        Integer Min, Max, Progress;
        Integer Percent;
    };
    // The percentage is cut and not rounded: 83.3 gives 83, and one short of two thousand million
    // gives 99. Over the full span of Integer the difference of the limits needs more than 32 bits
    // too. An empty range such as 5 to 5 gives 0, which avoids a division by zero.
    const Case Cases[] = {
        {0, 100, 50, 50},
        {0, 30'000'000, 25'000'000, 83},  // 2 500 000 000 does not fit 32 bits
        {0, 2'000'000'000, 1'999'999'999, 99},
        {IntMin, IntMax, 0, 50},
        {IntMin, IntMax, IntMax, 100},
        {IntMin, IntMax, IntMin, 0},
        {-100, -50, -75, 50},
        {5, 5, 5, 0},
    };
    for (const Case& C : Cases) {
        TnpqGauge Gauge;
        // The limits must be in place before the progress, which is refused if it lies outside
        // them. The assertion below makes sure it was taken, so the percentage is not tested on a
        // leftover value.
        Gauge.SetMinValue(C.Min);
        Gauge.SetMaxValue(C.Max);
        Gauge.SetProgress(C.Progress);
        ASSERT_EQ(Gauge.Progress(), C.Progress) << C.Min << ".." << C.Max;
        EXPECT_EQ(Gauge.PercentDone(), C.Percent) << C.Min << ".." << C.Max << " at " << C.Progress;
    }
    // Limits moved past the progress afterwards.
    TnpqGauge Gauge;
    // 80 against 0 to 40 would work out at 200 percent and against 90 to 100 at -100 percent; the
    // result is held to 100 and 0.
    Gauge.SetProgress(80);
    Gauge.SetMaxValue(40);
    EXPECT_EQ(Gauge.PercentDone(), 100);
    Gauge.SetMaxValue(100);
    Gauge.SetMinValue(90);
    EXPECT_EQ(Gauge.PercentDone(), 0);
}

TEST(npqCtrlsGauge, EachKindFillsWhereItsPercentageSays) {
    const QColor Fore = Rgb(clRed);
    const QColor Back = Rgb(clWhite);
    const QColor Face = Rgb(clLime);
    const QColor Frame(0, 0, 0);
    struct Case {
        TnpqGaugeKind Kind;
        Integer Percent;
        TBorderStyle Border;
        std::vector<std::pair<QPoint, QColor>> Points;
    };
    // The middles of the four quarters of the gauge, which is 100 by 100 from construction. They
    // tell which part of a pie is filled.
    const QPoint TL(25, 25), TR(75, 25), BL(25, 75), BR(75, 75);
    // The pie starts at the top and runs clockwise: 25 percent fills the top right quarter, 50
    // adds the bottom right and 75 the bottom left. Bars fill from the left or from the bottom.
    // Points near a corner lie outside the disc and show the control's own colour, and with
    // bsSingle the outermost pixels are the black frame. A needle at 50 points straight up through
    // the middle.
    const Case Cases[] = {
        {TnpqGaugeKind::gkPie, 0, bsSingle, {{TL, Back}, {TR, Back}, {BL, Back}, {BR, Back}, {{3, 3}, Face}}},
        {TnpqGaugeKind::gkPie,
         25,
         bsSingle,
         {{TL, Back}, {TR, Fore}, {BL, Back}, {BR, Back}, {{0, 0}, Frame}}},
        {TnpqGaugeKind::gkPie, 50, bsSingle, {{TL, Back}, {TR, Fore}, {BL, Back}, {BR, Fore}}},
        {TnpqGaugeKind::gkPie, 75, bsNone, {{TL, Back}, {TR, Fore}, {BL, Fore}, {BR, Fore}, {{1, 1}, Face}}},
        {TnpqGaugeKind::gkPie, 100, bsSingle, {{TL, Fore}, {TR, Fore}, {BL, Fore}, {BR, Fore}}},
        {TnpqGaugeKind::gkHorizontalBar,
         50,
         bsSingle,
         {{{20, 50}, Fore}, {{80, 50}, Back}, {{0, 50}, Frame}}},
        {TnpqGaugeKind::gkHorizontalBar, 0, bsNone, {{{0, 0}, Back}, {{2, 50}, Back}}},
        {TnpqGaugeKind::gkHorizontalBar,
         100,
         bsSingle,
         {{{1, 1}, Fore}, {{98, 98}, Fore}, {{99, 99}, Frame}}},
        {TnpqGaugeKind::gkVerticalBar, 50, bsSingle, {{{50, 80}, Fore}, {{50, 20}, Back}}},
        {TnpqGaugeKind::gkVerticalBar, 100, bsSingle, {{{50, 1}, Fore}, {{50, 98}, Fore}}},
        {TnpqGaugeKind::gkText, 70, bsSingle, {{{50, 50}, Back}, {{1, 1}, Back}, {{0, 0}, Frame}}},
        {TnpqGaugeKind::gkNeedle, 50, bsSingle, {{{50, 50}, Fore}, {{30, 60}, Back}, {{3, 3}, Face}}},
        {TnpqGaugeKind::gkNeedle, 0, bsSingle, {{{50, 50}, Back}, {{30, 60}, Back}}},
    };
    for (const Case& C : Cases) {
        TnpqGauge Gauge;
        // The percentage text would be drawn over the middle of the gauge and spoil the colours
        // sampled there.
        Gauge.SetShowText(false);
        Gauge.SetKind(C.Kind);
        Gauge.SetBorderStyle(C.Border);
        Gauge.SetForeColor(clRed);
        Gauge.SetBackColor(clWhite);
        Gauge.SetColor(clLime);
        Gauge.SetProgress(C.Percent);
        const QImage Image = Gauge.PaintImage();
        const std::string Label =
            rtl::GetEnumName(EnumInfoOf(C.Kind), static_cast<int>(C.Kind)).toStdString() + " " +
            std::to_string(C.Percent);
        for (const auto& [At, Color] : C.Points) {
            EXPECT_EQ(Name(Image.pixelColor(At)), Name(Color)) << Label << " at " << At.x() << "," << At.y();
        }
    }
}

TEST(npqCtrlsGauge, ANeedleAtZeroDrawsNoLineInsideTheHalfDisc) {
    // Zero is the special case; the other values make sure that the search would find a needle if
    // one were drawn, since a count of zero alone could also come from looking in the wrong place.
    for (const Integer Percent : {0, 10, 30, 50, 80}) {
        TnpqGauge Gauge;
        Gauge.SetShowText(false);
        Gauge.SetKind(TnpqGaugeKind::gkNeedle);
        Gauge.SetForeColor(clRed);
        Gauge.SetProgress(Percent);
        const QImage Image = Gauge.PaintImage();
        int Needle = 0;
        // Inside the half disc, away from its outline and base line.
        for (int Y = 40; Y < 95; ++Y) {
            for (int X = 20; X < 80; ++X) {
                // The fore colour is looked for exactly, and rows 40 to 94 and columns 20 to 79
                // leave out the borders of the half disc.
                Needle += Image.pixelColor(X, Y) == Rgb(clRed) ? 1 : 0;
            }
        }
        if (Percent == 0) {
            EXPECT_EQ(Needle, 0);
        } else {
            EXPECT_GT(Needle, 0) << Percent;
        }
    }
}

TEST(npqCtrlsGauge, TheTextIsInvertedWhereItCrossesTheBar) {
    TnpqGauge Gauge;
    Gauge.SetForeColor(clRed);
    Gauge.SetBackColor(clWhite);
    Gauge.SetProgress(50);  // the bar ends after column 48, under the middle of "50%"
    const QImage Image = Gauge.PaintImage();
    // The same gauge painted without its text is the reference: whatever differs between the two
    // images belongs to the text.
    Gauge.SetShowText(false);
    const QImage Bare = Gauge.PaintImage();
    const QColor OverBar = QColor(0, 255, 255);  // white text XOR red
    const QColor OverBack = QColor(0, 0, 0);     // white text XOR white
    int TextOverBar = 0, TextOverBack = 0, Other = 0;
    // The loops leave out the outermost pixels, where the frame is.
    for (int Y = 1; Y < 99; ++Y) {
        for (int X = 1; X < 99; ++X) {
            const QColor P = Image.pixelColor(X, Y);
            if (P == Bare.pixelColor(X, Y)) {
                continue;
            }
            if (X < 49 && P == OverBar) {
                ++TextOverBar;
            } else if (X >= 49 && P == OverBack) {
                ++TextOverBack;
            } else {
                // Smoothed letter edges would give mixed colours and be counted here, as would
                // text drawn in the wrong colour for its side. Requiring zero therefore shows that
                // the text is unsmoothed and inverted pixel by pixel.
                ++Other;
            }
        }
    }
    EXPECT_GT(TextOverBar, 0);
    EXPECT_GT(TextOverBack, 0);
    EXPECT_EQ(Other, 0);
    // The text sits in the middle rows only.
    for (int X = 1; X < 99; ++X) {
        EXPECT_EQ(Image.pixelColor(X, 5), Bare.pixelColor(X, 5)) << X;
        EXPECT_EQ(Image.pixelColor(X, 94), Bare.pixelColor(X, 94)) << X;
    }
}

// --- Creation by class name ---------------------------------------------------------------------------

TEST(npqCtrls, SpinEditButtonPairAndGaugeAreCreatedByClassName) {
    TComponent Owner;
    // The names are written in mixed, lower and upper case on purpose: finding a class by name
    // must not depend on case.
    for (const char* Name : {"TnpqSpinEdit", "tnpqspinbutton", "TNPQGAUGE"}) {
        const TClass Class = GetClass(Name);
        ASSERT_NE(Class, nullptr) << Name;
        TObject* Made = Class->CreateInstance(&Owner);
        // The class is reached only through its reference, so this checks that the instance is of
        // exactly that class and not of an ancestor. The owner frees what is created here, so
        // nothing is deleted by hand.
        EXPECT_EQ(Made->ClassType(), Class) << Name;
        EXPECT_EQ(static_cast<TComponent*>(Made)->Owner(), &Owner) << Name;
    }
    // The owner lists its components in order of creation. That the gauge is at index 2 also shows
    // that the inner buttons of the first two were not added to this owner.
    EXPECT_NE(dynamic_cast<TnpqSpinEdit*>(Owner.Components(0)), nullptr);
    EXPECT_NE(dynamic_cast<TnpqGauge*>(Owner.Components(2)), nullptr);
}
