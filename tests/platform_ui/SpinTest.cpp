// The spin controls: TSpinEdit's value, range, keys and refused characters; TSpinButton's layout,
// clicks and keys; TTimerSpeedButton's repeat timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <string>
#include <vector>

#include "platform/widgets/Spin.h"
#include "platform/widgets/Timer.h"
#include "tests/support/TestUtil.h"

namespace {
// The events are delivered synchronously, so the effects, beeps included, are there on return. A
// line edit inserts the event's text and not its key code, so a character key needs Text as well,
// while arrow keys go without it.
void SendKey(QWidget* Widget, int QtKey, const QString& Text = QString(),
             Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Release);
}

void Mouse(QWidget* Widget, QEvent::Type Type) {
    // The centre keeps the press and the release inside the widget whatever its size.
    const QPointF At(Widget->width() / 2.0, Widget->height() / 2.0);
    // Qt's buttons argument holds the state after the event, so a press reports the left button as
    // held and a release reports none.
    QMouseEvent Event(Type, At, Widget->mapToGlobal(At), Qt::LeftButton,
                      Type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Event);
}

// Counts beeps while it lives. The handler captures this, so an instance must stay where it was
// built, and the destructor has to clear the handler before Count goes. It sets nullptr and not
// the handler found before, so two instances must not overlap.
struct TBeeps {
    TBeeps() {
        rtl::SetBeepHandler([this] { ++Count; });
    }
    ~TBeeps() { rtl::SetBeepHandler(nullptr); }
    int Count = 0;
};
}  // namespace

TEST(SpinTest, SpinEditValueIsTheTextWithinTheRange) {
    struct Case {
        Integer Min, Max;
        Integer Set;
        const char* Text;
    };
    const Case Cases[] = {
        {0, 0, 12345, "12345"},  // equal limits: no range
        {0, 10, 12, "10"},
        {0, 10, -3, "0"},
        {5, 10, 7, "7"},
    };
    for (const Case& C : Cases) {
        TSpinEdit Edit;
        Edit.SetMinValue(C.Min);
        Edit.SetMaxValue(C.Max);
        // The value goes in last, when both limits are known: with 0..10, 12 becomes 10 and -3
        // becomes 0.
        Edit.SetValue(C.Set);
        EXPECT_EQ(Edit.Text(), C.Text) << C.Min << ".." << C.Max << " set " << C.Set;
    }
    TSpinEdit Edit;
    EXPECT_EQ(Edit.Text(), "0");
    Edit.SetMinValue(3);
    Edit.SetMaxValue(9);
    Edit.SetText("abc");
    EXPECT_EQ(Edit.Value(), 3) << "a text that is no integer reads as MinValue";
    Edit.SetText("42");
    EXPECT_EQ(Edit.Value(), 42) << "reading does not bring it within the range";
    // DoExit is called directly, so the test needs no window or focus; 42 is above the maximum of
    // 9 and is cut to it.
    Edit.DoExit();
    EXPECT_EQ(Edit.Text(), "9") << "leaving the edit does";
}

TEST(SpinTest, SpinEditKeysAndButtonsStepByIncrement) {
    TComponent Owner;
    auto* Edit = new TSpinEdit(&Owner);
    // Unequal limits switch the range on. Without this line the third click below would go on to
    // -5 instead of stopping at 0.
    Edit->SetMaxValue(20);
    Edit->SetIncrement(5);
    SendKey(Edit->LineEdit(), Qt::Key_Up);
    SendKey(Edit->LineEdit(), Qt::Key_Up);
    EXPECT_EQ(Edit->Value(), 10);
    SendKey(Edit->LineEdit(), Qt::Key_Down);
    EXPECT_EQ(Edit->Value(), 5);
    Edit->Button()->UpButton()->Click();
    EXPECT_EQ(Edit->Value(), 10);
    // From 10 the three clicks give 5, 0 and 0 again.
    Edit->Button()->DownButton()->Click();
    Edit->Button()->DownButton()->Click();
    Edit->Button()->DownButton()->Click();
    EXPECT_EQ(Edit->Value(), 0) << "kept within the range";

    const TBeeps Beeps;
    // The value stands at 0 with room up to 20, so only the read-only state can refuse these two
    // steps, one by direct call and one by key.
    Edit->SetReadOnly(true);
    Edit->UpClick(Edit);
    SendKey(Edit->LineEdit(), Qt::Key_Up);
    EXPECT_EQ(Edit->Value(), 0);
    EXPECT_EQ(Beeps.Count, 2) << "a read-only edit beeps";
}

TEST(SpinTest, SpinEditRefusesCharactersThatAreNoNumber) {
    struct Case {
        bool EditorEnabled;
        const char* Typed;
        int QtKey;
        const char* Text;  // from "1"
        int Beeps;
    };
    // The check goes by character and not by the whole text: "1-" is accepted though it is no
    // number. Backspace arrives as a character too, so a disabled editor refuses it with a beep
    // like a digit.
    const Case Cases[] = {
        {true, "2", Qt::Key_2, "12", 0},          {true, "-", Qt::Key_Minus, "1-", 0},
        {true, ",", Qt::Key_Comma, "1,", 0},  // the decimal separator
        {true, "a", Qt::Key_A, "1", 1},           {true, ".", Qt::Key_Period, "1", 1},
        {true, "\b", Qt::Key_Backspace, "", 0},   {false, "2", Qt::Key_2, "1", 1},
        {false, "\b", Qt::Key_Backspace, "1", 1},
    };
    for (const Case& C : Cases) {
        TComponent Owner;
        auto* Edit = new TSpinEdit(&Owner);
        Edit->SetEditorEnabled(C.EditorEnabled);
        Edit->SetText("1");
        // Behind the "1" a digit is appended and Backspace has something to delete; at position 0
        // the first case would give "21".
        Edit->LineEdit()->setCursorPosition(1);
        // Built after the set-up in each pass, so that only the typed key is counted.
        const TBeeps Beeps;
        SendKey(Edit->LineEdit(), C.QtKey, C.Typed);
        EXPECT_EQ(Edit->Text(), C.Text) << C.EditorEnabled << " typed " << C.Typed;
        EXPECT_EQ(Beeps.Count, C.Beeps) << C.EditorEnabled << " typed " << C.Typed;
    }
    TComponent Owner;
    auto* Edit = new TSpinEdit(&Owner);
    Edit->SetEditorEnabled(false);
    SendKey(Edit->LineEdit(), Qt::Key_Up);
    EXPECT_EQ(Edit->Value(), 1) << "the arrow keys still step";
}

TEST(SpinTest, SpinButtonLaysOutItsButtonsAndNamesItselfAsSender) {
    struct Case {
        Integer W, H;
        const char* Layout;  // width; up bounds; down bounds
    };
    // The up button takes half the height rounded down and the down button starts one row higher,
    // so the two share a row. For 25: 12 rows, then from 11 with 14 rows, which ends at 25.
    const Case Cases[] = {
        {20, 25, "20; 0,0 20x12; 0,11 20x14"},
        {10, 20, "15; 0,0 15x10; 0,9 15x11"},  // never narrower than 15
    };
    auto Bounds = [](const TControl* C) {
        return std::to_string(C->Left()) + "," + std::to_string(C->Top()) + " " + std::to_string(C->Width()) +
               "x" + std::to_string(C->Height());
    };
    for (const Case& C : Cases) {
        TSpinButton Spin;
        Spin.SetBounds(0, 0, C.W, C.H);
        EXPECT_EQ(
            std::to_string(Spin.Width()) + "; " + Bounds(Spin.UpButton()) + "; " + Bounds(Spin.DownButton()),
            C.Layout)
            << C.W << "x" << C.H;
    }

    TComponent Owner;
    auto* Spin = new TSpinButton(&Owner);
    std::vector<std::string> Clicks;
    // The question mark would show that the inner button, not the spin button, was passed as
    // Sender.
    Spin->OnUpClick = [&](TObject* Sender) { Clicks.push_back(Sender == Spin ? "up" : "up?"); };
    Spin->OnDownClick = [&](TObject* Sender) { Clicks.push_back(Sender == Spin ? "down" : "down?"); };
    Spin->UpButton()->Click();
    Spin->DownButton()->Click();
    Word Key = VK_DOWN;
    Spin->KeyDown(Key, TShiftState());
    // Neither the clicks nor VK_DOWN moved the focus off the up button, hence the final "up".
    Key = VK_SPACE;
    Spin->KeyDown(Key, TShiftState());
    EXPECT_EQ(Clicks, (std::vector<std::string>{"up", "down", "down", "up"}))
        << "Space clicks the focused button, which only a tab stop moves";
}

TEST(SpinTest, TimerButtonRepeatsItsClickWhileHeld) {
    TComponent Owner;
    auto* Button = new TTimerSpeedButton(&Owner);
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    QToolButton* Tool = Button->ToolButton();
    Mouse(Tool, QEvent::MouseButtonPress);
    EXPECT_EQ(Button->RepeatTimer(), nullptr) << "no timer without tbAllowTimer";
    Mouse(Tool, QEvent::MouseButtonRelease);
    EXPECT_EQ(Clicks, 1);

    Button->SetTimeBtnState(TTimeBtnState{tbAllowTimer});
    Mouse(Tool, QEvent::MouseButtonPress);
    TTimer* Timer = Button->RepeatTimer();
    ASSERT_NE(Timer, nullptr);
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_EQ(Timer->Interval(), 400u);
    // The handler is called by hand, so the test waits for no real time. The first expiry shortens
    // the interval from 400 to 100 for the following ones.
    Timer->OnTimer()(Timer);
    EXPECT_EQ(Timer->Interval(), 100u);
    Timer->OnTimer()(Timer);
    EXPECT_EQ(Clicks, 3) << "each expiry clicks while the button is down";
    Mouse(Tool, QEvent::MouseButtonRelease);
    EXPECT_FALSE(Timer->Enabled());
    EXPECT_EQ(Clicks, 4) << "the release clicks as usual";

    Button->OnClick = [](TObject*) { throw Exception("falhou"); };
    // The second press enables the same TTimer again, which is why the pointer from the first
    // press still serves.
    Mouse(Tool, QEvent::MouseButtonPress);
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_THROW(Timer->OnTimer()(Timer), Exception);
    EXPECT_FALSE(Timer->Enabled()) << "a click that raises stops the repeat";
    // Lifts the button without a release event, which would click and run the raising OnClick once
    // more.
    Tool->setDown(false);
}
