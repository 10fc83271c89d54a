// Mouse events and cursors of controls: what the widget's mouse events fire, in client
// coordinates, on a plain control and on the viewport of a tree view; events Qt passes on to the
// parent reach only the control that had them first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/Timer.h"

namespace {
// sendEvent delivers at once, so the handlers have already logged when this returns. The event
// goes to Widget even if At lies outside it, which is how the drag test imitates a held mouse. The
// global position is derived from At so that both describe the same point.
void SendMouse(QWidget* Widget, QEvent::Type Type, QPoint At, Qt::MouseButton Button,
               Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QMouseEvent Event(Type, At, Widget->mapToGlobal(At), Button, Buttons, Modifiers);
    QApplication::sendEvent(Widget, &Event);
}

// Button is passed twice because Qt reports the button that changed and the set now held, and on a
// press the set already includes it.
void Press(QWidget* W, QPoint At, Qt::MouseButton Button = Qt::LeftButton,
           Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    SendMouse(W, QEvent::MouseButtonPress, At, Button, Button, Mods);
}
// On a release Qt leaves the released button out of the held set, so the expected "up" entries
// show [] rather than [Left].
void Release(QWidget* W, QPoint At, Qt::MouseButton Button = Qt::LeftButton) {
    SendMouse(W, QEvent::MouseButtonRelease, At, Button, Qt::NoButton);
}
// No button causes a move, hence NoButton. Held carries the buttons kept down during a drag.
void Move(QWidget* W, QPoint At, Qt::MouseButtons Held = Qt::NoButton) {
    SendMouse(W, QEvent::MouseMove, At, Qt::NoButton, Held);
}
// What Qt sends for a double click: press, release, double click, release.
void DoubleClick(QWidget* W, QPoint At) {
    // The second press arrives as MouseButtonDblClick instead of MouseButtonPress, so a handler
    // that looked at presses alone would miss it.
    Press(W, At);
    Release(W, At);
    SendMouse(W, QEvent::MouseButtonDblClick, At, Qt::LeftButton, Qt::LeftButton);
    Release(W, At);
}

// The order of Names fixes the order in the text, so expected strings can be written down
// directly: Shift with the right button gives "[Shift+Right]", an empty set gives "[]".
std::string ShiftText(TShiftState Shift) {
    std::string S;
    const std::pair<TShiftStateItem, const char*> Names[] = {{ssShift, "Shift"},   {ssCtrl, "Ctrl"},
                                                             {ssLeft, "Left"},     {ssRight, "Right"},
                                                             {ssMiddle, "Middle"}, {ssDouble, "Double"}};
    for (const auto& [Item, Name] : Names) {
        if (Shift.Contains(Item)) {
            S += S.empty() ? Name : std::string("+") + Name;
        }
    }
    return "[" + S + "]";
}

const char* ButtonText(TMouseButton Button) {
    return Button == mbLeft ? "L" : Button == mbRight ? "R" : "M";
}

// Logs every mouse event of the controls it watches as "name:event(...)".
class TMouseLog {
public:
    // The name is copied into the handlers here, so a control needs its name before it is watched.
    // A later SetName would not change the log. All watched controls write to one string, which
    // also records the order of events between them.
    void Watch(TControl* Control) {
        const std::string N = Control->Name().toStdString();
        Control->OnMouseDown = [this, N](TObject*, TMouseButton B, TShiftState S, Integer X, Integer Y) {
            Add(N + ":down(" + ButtonText(B) + ShiftText(S) + " " + std::to_string(X) + "," +
                std::to_string(Y) + ")");
        };
        Control->OnMouseUp = [this, N](TObject*, TMouseButton B, TShiftState S, Integer X, Integer Y) {
            Add(N + ":up(" + ButtonText(B) + ShiftText(S) + " " + std::to_string(X) + "," +
                std::to_string(Y) + ")");
        };
        Control->OnMouseMove = [this, N](TObject*, TShiftState S, Integer X, Integer Y) {
            Add(N + ":move(" + ShiftText(S) + " " + std::to_string(X) + "," + std::to_string(Y) + ")");
        };
        Control->OnMouseEnter = [this, N](TObject*) { Add(N + ":enter"); };
        Control->OnMouseLeave = [this, N](TObject*) { Add(N + ":leave"); };
        Control->OnDblClick = [this, N](TObject*) { Add(N + ":dblclick"); };
    }
    // Empties the log as it returns it, so each check sees only what happened since the previous
    // one.
    std::string Take() {
        std::string S = FLog;
        FLog.clear();
        return S;
    }

private:
    void Add(const std::string& S) { FLog += (FLog.empty() ? "" : " ") + S; }
    std::string FLog;
};

// A shown form (300 x 200) holding a panel at (20, 30) and a tree view at (150, 10).
class MouseEventsTest : public ::testing::Test {
protected:
    // The controls are named before Watch copies their names, and watching starts after Show, so
    // anything fired while the form is built and shown stays out of the log. Panel and Tree are
    // created with the form as owner, and the fixture does not delete them itself.
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetName("Form");
        Form->SetBounds(0, 0, 300, 200);
        Panel = new TPanel(Form.get());
        Panel->SetName("Panel");
        Panel->SetParent(Form.get());
        Panel->SetBounds(20, 30, 100, 80);
        Tree = new TTreeView(Form.get());
        Tree->SetName("Tree");
        Tree->SetParent(Form.get());
        Tree->SetBounds(150, 10, 140, 150);
        Tree->Items()->Add(nullptr, "A");
        Tree->Items()->Add(nullptr, "B");
        Form->Show();
        Log.Watch(Form.get());
        Log.Watch(Panel);
        Log.Watch(Tree);
    }
    // A Qt scroll area receives its mouse events through the viewport, so the tests send tree
    // events here and not to the outer widget.
    QWidget* Viewport() const { return Tree->TreeWidget()->viewport(); }
    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
    TTreeView* Tree = nullptr;
    TMouseLog Log;
};
}  // namespace

// All cases run on the same panel, one after another, and Take() after each keeps their entries
// apart.
TEST_F(MouseEventsTest, ClickMoveAndButtonsOnAPlainControl) {
    struct Case {
        const char* Name;
        std::function<void(QWidget*)> Send;
        std::string Expected;
    };
    const Case Cases[] = {
        {"left click",
         [](QWidget* W) {
             Press(W, {5, 6});
             Release(W, {5, 6});
         },
         "Panel:down(L[Left] 5,6) Panel:up(L[] 5,6)"},
        {"right click with Shift",
         [](QWidget* W) {
             // Shift is sent with the press only. The release carries no modifiers, so its entry
             // ends up with an empty set.
             Press(W, {7, 8}, Qt::RightButton, Qt::ShiftModifier);
             Release(W, {7, 8}, Qt::RightButton);
         },
         "Panel:down(R[Shift+Right] 7,8) Panel:up(R[] 7,8)"},
        {"middle button",
         [](QWidget* W) {
             Press(W, {1, 2}, Qt::MiddleButton);
             Release(W, {1, 2}, Qt::MiddleButton);
         },
         "Panel:down(M[Middle] 1,2) Panel:up(M[] 1,2)"},
        {"other buttons fire nothing",
         [](QWidget* W) {
             Press(W, {1, 2}, Qt::BackButton);
         },
         ""},
        {"move",
         [](QWidget* W) {
             Move(W, {40, 50});
         },
         "Panel:move([] 40,50)"},
        {"double click: OnDblClick once, then a press flagged ssDouble",
         [](QWidget* W) {
             // One Qt double-click event produces two entries, OnDblClick and then OnMouseDown
             // with ssDouble, so the four events sent give five entries.
             DoubleClick(W, {3, 4});
         },
         "Panel:down(L[Left] 3,4) Panel:up(L[] 3,4) Panel:dblclick Panel:down(L[Left+Double] 3,4) "
         "Panel:up(L[] 3,4)"},
        {"a right double click is only a press flagged ssDouble",
         [](QWidget* W) {
             // Sent by itself, with no press before it, so the single entry comes from this event
             // alone. OnDblClick must not appear for the right button.
             SendMouse(W, QEvent::MouseButtonDblClick, {3, 4}, Qt::RightButton, Qt::RightButton);
         },
         "Panel:down(R[Right+Double] 3,4)"},
        {"enter and leave",
         [](QWidget* W) {
             // The three points are the position in the widget, in its window and on the screen.
             QEnterEvent Enter(QPointF(1, 1), QPointF(1, 1), W->mapToGlobal(QPointF(1, 1)));
             QApplication::sendEvent(W, &Enter);
             QEvent Leave(QEvent::Leave);
             QApplication::sendEvent(W, &Leave);
         },
         "Panel:enter Panel:leave"},
    };
    for (const Case& C : Cases) {
        C.Send(Panel->Widget());
        EXPECT_EQ(Log.Take(), C.Expected) << C.Name;
    }
}

// The form writes to the same log as the panel, so an event handled a second time on its way up
// would add a "Form:" entry and break the exact comparison.
TEST_F(MouseEventsTest, EventsQtPassesOnReachOnlyTheControlThatHadThemFirst) {
    // The panel's widget leaves presses alone, so Qt hands them on to the form.
    Press(Panel->Widget(), {5, 5});
    Release(Panel->Widget(), {5, 5});
    EXPECT_EQ(Log.Take(), "Panel:down(L[Left] 5,5) Panel:up(L[] 5,5)");
    // Dragging out of the panel: it keeps the moves and the release, in its own coordinates.
    Press(Panel->Widget(), {5, 5});
    // The panel is 100 x 80, so (150, -10) is to the right of it and above it. The expected text
    // has the same numbers, which shows they are neither clipped nor converted to form
    // coordinates.
    Move(Panel->Widget(), {150, -10}, Qt::LeftButton);
    Release(Panel->Widget(), {150, -10});
    EXPECT_EQ(Log.Take(), "Panel:down(L[Left] 5,5) Panel:move([Left] 150,-10) Panel:up(L[] 150,-10)");
    // Next to the panel the form has them, in the form's client coordinates.
    QWidget* FormClient = Form->ClientWidget();
    // With the panel at (20, 30) this is (10, 35) in its parent. Mapping through the widget keeps
    // the expected text correct if the panel is moved.
    const QPoint Outside = Panel->Widget()->mapToParent(QPoint(-10, 5));
    Move(FormClient, Outside);
    Press(FormClient, Outside);
    EXPECT_EQ(Log.Take(), "Form:move([] " + std::to_string(Outside.x()) + "," + std::to_string(Outside.y()) +
                              ") Form:down(L[Left] " + std::to_string(Outside.x()) + "," +
                              std::to_string(Outside.y()) + ")");
    Release(FormClient, Outside);
    // Drops the form's release entry so that the check on the disabled panel starts with an empty
    // log.
    Log.Take();
    // A disabled control fires nothing.
    Panel->SetEnabled(false);
    Press(Panel->Widget(), {5, 5});
    Move(Panel->Widget(), {6, 6});
    const std::string Disabled = Log.Take();
    // Only "Panel:" entries are ruled out. What the form logs for these events is left open.
    EXPECT_EQ(Disabled.find("Panel:"), std::string::npos) << Disabled;
}

// The tree is watched as a control but driven through its viewport, so this checks that events
// from the inner widget are reported under the tree's name.
TEST_F(MouseEventsTest, TreeViewEventsComeInViewportCoordinates) {
    Press(Viewport(), {10, 4});
    Release(Viewport(), {10, 4});
    Move(Viewport(), {12, 30});
    EXPECT_EQ(Log.Take(), "Tree:down(L[Left] 10,4) Tree:up(L[] 10,4) Tree:move([] 12,30)");
    // (10, 4) lies on the first row. Its selection proves that logging a press does not keep it
    // from the tree widget.
    EXPECT_EQ(Tree->Selected(), Tree->Items()->GetFirstNode()) << "the view still handles the press";
    DoubleClick(Viewport(), {10, 4});
    EXPECT_EQ(Log.Take(),
              "Tree:down(L[Left] 10,4) Tree:up(L[] 10,4) Tree:dblclick Tree:down(L[Left+Double] 10,4) "
              "Tree:up(L[] 10,4)");
    Press(Viewport(), {10, 4}, Qt::RightButton);
    // Taken before the release, so the right press is seen to log one entry by itself, with
    // neither a second press nor a double click.
    EXPECT_EQ(Log.Take(), "Tree:down(R[Right] 10,4)");
    Release(Viewport(), {10, 4}, Qt::RightButton);
    QEvent Leave(QEvent::Leave);
    QApplication::sendEvent(Viewport(), &Leave);
    EXPECT_EQ(Log.Take(), "Tree:up(R[] 10,4) Tree:leave");
}

// Qt sets WA_SetCursor when a widget is given a cursor of its own and clears it when that cursor
// is unset, after which the parent's cursor applies. Testing the flag therefore tells "no own
// cursor" from "an arrow was set".
TEST_F(MouseEventsTest, CursorShowsOnTheMouseWidget) {
    struct Case {
        const char* Name;
        TControl* Control;
        QWidget* Shown;
    };
    const Case Cases[] = {{"panel", Panel, Panel->Widget()}, {"tree view", Tree, Viewport()}};
    for (const Case& C : Cases) {
        EXPECT_FALSE(C.Shown->testAttribute(Qt::WA_SetCursor)) << C.Name;
        C.Control->SetCursor(crHandPoint);
        EXPECT_EQ(C.Control->Cursor(), crHandPoint) << C.Name;
        EXPECT_TRUE(C.Shown->testAttribute(Qt::WA_SetCursor)) << C.Name;
        EXPECT_EQ(C.Shown->cursor().shape(), Qt::PointingHandCursor) << C.Name;
        // Goes from one cursor straight to another, without crDefault in between, so the new shape
        // must replace the old one.
        C.Control->SetCursor(crSizeWE);
        EXPECT_EQ(C.Shown->cursor().shape(), Qt::SizeHorCursor) << C.Name;
        C.Control->SetCursor(crDefault);
        EXPECT_FALSE(C.Shown->testAttribute(Qt::WA_SetCursor)) << C.Name << ": the widget's own again";
    }
    EXPECT_FALSE(Tree->Widget()->testAttribute(Qt::WA_SetCursor)) << "the tree's frame keeps its own";
}

// The right button has to be tried first: the repeat timer does not exist until a left press
// creates it, and it stays after the release, so the null check would fail in the other order.
TEST(MouseEventsRepeatButton, FiresOnMouseDownAndRepeatsOnlyForTheLeftButton) {
    TComponent Owner;
    auto* Button = new TTimerSpeedButton(&Owner);
    Button->SetName("Btn");
    Button->SetTimeBtnState(TTimeBtnState{tbAllowTimer});
    TMouseLog Log;
    Log.Watch(Button);
    QWidget* W = Button->Widget();
    Press(W, {3, 3}, Qt::RightButton);
    Release(W, {3, 3}, Qt::RightButton);
    EXPECT_EQ(Button->RepeatTimer(), nullptr) << "the right button does not repeat";
    Press(W, {4, 4});
    // An assertion that stops the test, because the following lines dereference the timer.
    ASSERT_NE(Button->RepeatTimer(), nullptr);
    EXPECT_TRUE(Button->RepeatTimer()->Enabled());
    Release(W, {4, 4});
    // Releasing stops the timer but keeps the object, so it can still be asked for its state.
    EXPECT_FALSE(Button->RepeatTimer()->Enabled());
    // Each press logs one "down". No event loop runs between press and release, so the timer has
    // no chance to add repeats.
    EXPECT_EQ(Log.Take(), "Btn:down(R[Right] 3,3) Btn:up(R[] 3,3) Btn:down(L[Left] 4,4) Btn:up(L[] 4,4)");
}
