// Controls: alignment, anchors, constraints, parents and lifetime, fonts, tab order, focus
// events and key routing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// Turns a rectangle into text so that a failed comparison prints all four edges. Right and Bottom
// are edges, not sizes: a panel placed at 10,20 with size 100 x 30 reads "(10,20,110,50)".
std::string Str(const TRect& R) {
    return QStringLiteral("(%1,%2,%3,%4)").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom).toStdString();
}

TPanel* AddPanel(TWinControl* Parent, TAlign Align, Integer Left, Integer Top, Integer Width,
                 Integer Height) {
    // Parent serves as owner and as visual parent at once, so the caller must not free the panel
    // while the parent still holds it.
    auto* Panel = new TPanel(Parent);
    // The bounds come before the alignment because the starting position decides the order among
    // siblings aligned to the same side.
    Panel->SetBounds(Left, Top, Width, Height);
    Panel->SetParent(Parent);
    Panel->SetAlign(Align);
    return Panel;
}

// Delivers a press and a release straight to Widget, whichever widget holds the Qt focus. Both go
// to the same widget even when the press moves the focus, as Tab does. sendEvent is synchronous
// and takes no ownership, so the events can live on the stack and their effects are visible on
// return.
void SendKey(QWidget* Widget, int QtKey, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
             const QString& Text = QString()) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Release);
}

// Simulates just the notification: Qt's own focus widget does not change. The reason matters,
// since the tests expect a window activation change to be treated differently from a click.
void SendFocus(QWidget* Widget, QEvent::Type Type, Qt::FocusReason Reason) {
    QFocusEvent Event(Type, Reason);
    QApplication::sendEvent(Widget, &Event);
}

}  // namespace

TEST(ControlAlign, PlacesTopBottomLeftClientAndKeepsThemOnResize) {
    TForm Form;
    Form.SetBounds(0, 0, 500, 400);
    // Created in an order that differs from the order of placement.
    TPanel* Client = AddPanel(&Form, alClient, 0, 0, 10, 10);
    TPanel* Left = AddPanel(&Form, alLeft, 0, 0, 50, 10);
    TPanel* Bottom = AddPanel(&Form, alBottom, 0, 0, 10, 20);
    TPanel* Top = AddPanel(&Form, alTop, 0, 0, 10, 30);

    // Top and bottom take the full width first, left fills the height between them, and client
    // gets the rest. At 500 x 400, 30 off the top and 20 off the bottom leave 30..380 for left,
    // whose 50 of width leaves 50..500 for client.
    struct Case {
        TPanel* Panel;
        const char* Name;
        TRect At500x400;
        TRect At700x300;
    };
    const Case Cases[] = {
        {Top, "top", {0, 0, 500, 30}, {0, 0, 700, 30}},
        {Bottom, "bottom", {0, 380, 500, 400}, {0, 280, 700, 300}},
        {Left, "left", {0, 30, 50, 380}, {0, 30, 50, 280}},
        {Client, "client", {50, 30, 500, 380}, {50, 30, 700, 280}},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(Str(C.Panel->BoundsRect()), Str(C.At500x400)) << C.Name;
        // The control's own bounds and the Qt geometry are stored apart, so both are compared to
        // catch a layout that does not reach the widget.
        EXPECT_EQ(C.Panel->Widget()->geometry(), C.At500x400.ToQRect()) << C.Name;
    }
    // No call asks for a new layout: the resize alone must trigger it. The bottom panel keeps its
    // height of 20 and so moves to 280..300.
    Form.SetBounds(0, 0, 700, 300);
    for (const Case& C : Cases) {
        EXPECT_EQ(Str(C.Panel->BoundsRect()), Str(C.At700x300)) << C.Name;
    }
}

TEST(ControlAlign, OrdersControlsOfOneKindByPositionAndRespectsVisibilityAndConstraints) {
    TForm Form;
    Form.SetBounds(0, 0, 300, 200);
    TPanel* Second = AddPanel(&Form, alTop, 0, 100, 10, 20);
    TPanel* First = AddPanel(&Form, alTop, 0, 0, 10, 10);  // above Second: placed first
    TPanel* Right1 = AddPanel(&Form, alRight, 290, 0, 10, 10);
    TPanel* Right2 = AddPanel(&Form, alRight, 0, 0, 30, 10);  // left of Right1: placed after it
    // The two top strips use 10 + 20 = 30 of height, which is why both right panels start at 30.
    // Right1 takes 290..300, and Right2, 30 wide, goes next to it at 260..290.
    EXPECT_EQ(Str(First->BoundsRect()), Str({0, 0, 300, 10}));
    EXPECT_EQ(Str(Second->BoundsRect()), Str({0, 10, 300, 30}));
    EXPECT_EQ(Str(Right1->BoundsRect()), Str({290, 30, 300, 200}));
    EXPECT_EQ(Str(Right2->BoundsRect()), Str({260, 30, 290, 200}));

    First->SetVisible(false);  // the others close up
    EXPECT_EQ(Str(Second->BoundsRect()), Str({0, 0, 300, 20}));
    EXPECT_EQ(Str(Right1->BoundsRect()), Str({290, 20, 300, 200}));

    Second->Constraints()->SetMaxWidth(100);  // an aligned control keeps its constraints
    // alTop would stretch the panel to the full 300, but the maximum wins and the width stops at
    // 100. Its height of 20 still counts for the controls placed after it.
    EXPECT_EQ(Str(Second->BoundsRect()), Str({0, 0, 100, 20}));

    Second->SetHeight(50);  // a new height moves what follows
    EXPECT_EQ(Str(Right1->BoundsRect()), Str({290, 50, 300, 200}));

    Form.DisableAlign();
    Form.SetBounds(0, 0, 400, 200);
    EXPECT_EQ(Right1->Left(), 290);  // nothing moves while alignment is disabled
    // Enabling alignment again must carry out the layout held back during the resize: 400 - 10
    // puts Right1 at 390 without any further size change.
    Form.EnableAlign();
    EXPECT_EQ(Right1->Left(), 390);
}

TEST(ControlAlign, PanelBevelsAndBordersNarrowTheClientArea) {
    TForm Form;
    Form.SetBounds(0, 0, 300, 200);
    TPanel* Outer = AddPanel(&Form, alClient, 0, 0, 0, 0);
    Outer->SetBorderWidth(3);
    // The inner bevel is the one set here; the outer bevel counted in the expected 5 is the one a
    // new panel already has.
    Outer->SetBevelInner(bvLowered);
    TPanel* Inner = AddPanel(Outer, alClient, 0, 0, 0, 0);
    // 3 of border plus 1 for each bevel.
    EXPECT_EQ(Str(Inner->BoundsRect()), Str({5, 5, 295, 195}));
}

TEST(ControlAnchors, KeepDistancesToAnchoredSidesOnResize) {
    // An anchored side keeps its distance to the same side of the parent. With right alone the
    // panel shifts by the full 100; with left and right it stretches from 100 to 200 wide. With no
    // anchors it keeps its size and moves by half the growth: 10 + 50 = 60 and 20 + 25 = 45.
    struct Case {
        const char* Name;
        TAnchors Anchors;
        TRect After;
    };
    // Placed at (10, 20, 110, 50) in 300 x 200; the parent grows by 100 x 50.
    const Case Cases[] = {
        {"left top", {akLeft, akTop}, {10, 20, 110, 50}},
        {"right", {akTop, akRight}, {110, 20, 210, 50}},
        {"left right", {akLeft, akTop, akRight}, {10, 20, 210, 50}},
        {"bottom", {akLeft, akBottom}, {10, 70, 110, 100}},
        {"all", {akLeft, akTop, akRight, akBottom}, {10, 20, 210, 100}},
        {"none", {}, {60, 45, 160, 75}},
    };
    for (const Case& C : Cases) {
        // A fresh form for each case keeps the distances measured for one set of anchors from
        // affecting the next.
        TForm Form;
        Form.SetBounds(0, 0, 300, 200);
        TPanel* Panel = AddPanel(&Form, alNone, 10, 20, 100, 30);
        // The anchors are set while the form is still 300 x 200, so the distances to keep are
        // those of the starting layout.
        Panel->SetAnchors(C.Anchors);
        Form.SetBounds(0, 0, 400, 250);
        EXPECT_EQ(Str(Panel->BoundsRect()), Str(C.After)) << C.Name;
        Form.SetBounds(0, 0, 300, 200);  // and back, without drift
        EXPECT_EQ(Str(Panel->BoundsRect()), Str({10, 20, 110, 50})) << C.Name;
    }
}

TEST(ControlConstraints, LimitEverySizeChange) {
    // The panel has no parent, so the limits must hold in the size setters themselves and not just
    // during alignment. A limit left unset does not restrict: the minimum can push the width to 80
    // although no maximum was given.
    TPanel Panel;
    Panel.Constraints()->SetMinWidth(50);
    Panel.Constraints()->SetMaxHeight(40);
    Panel.SetBounds(0, 0, 10, 100);
    EXPECT_EQ(Panel.Width(), 50);
    EXPECT_EQ(Panel.Height(), 40);
    Panel.SetWidth(-5);  // negative sizes count as 0, then the minimum
    EXPECT_EQ(Panel.Width(), 50);
    Panel.Constraints()->SetMinWidth(80);  // a new limit applies at once
    EXPECT_EQ(Panel.Width(), 80);
    Panel.Constraints()->SetMaxWidth(60);  // below the minimum: raised to it
    EXPECT_EQ(Panel.Constraints()->MaxWidth(), 80);
}

TEST(ControlParent, OwnerAndParentAreSeparateAndNameIsTheObjectName) {
    TForm Form;
    // Declared after Form and therefore destroyed first. It frees the edit as its child, and the
    // edit then leaves the form's component list, so the form does not free it again.
    TPanel Holder;  // owned by nobody
    auto* Edit = new TEdit(&Form);
    Edit->SetName("edtNome");
    Edit->SetParent(&Holder);
    EXPECT_EQ(Edit->Owner(), &Form);
    EXPECT_EQ(Edit->Parent(), &Holder);
    EXPECT_EQ(Edit->Widget()->parentWidget(), Holder.Widget());
    EXPECT_EQ(Edit->Widget()->objectName(), "edtNome");
    EXPECT_EQ(Holder.ControlCount(), 1);
    // The owner finds the component by name without regard to case, even though the edit sits in a
    // parent the form does not own.
    EXPECT_EQ(Form.FindComponent("EDTNOME"), Edit);
    // Going from a Qt widget back to its control must also work from the inner line edit.
    EXPECT_EQ(rtl::FindControl(Edit->LineEdit()), Edit);
}

TEST(ControlParent, RefusesACycle) {
    TPanel Outer;
    // Without an owner, Inner is freed by Outer as its parent.
    auto* Inner = new TPanel(nullptr);
    Inner->SetParent(&Outer);
    // Inner is already inside Outer, so accepting this would close a loop in the parent chain. The
    // next line tries the shortest loop, a control inside itself.
    EXPECT_THROW(Outer.SetParent(Inner), EInvalidControlOperation);
    EXPECT_THROW(Outer.SetParent(&Outer), EInvalidControlOperation);
}

// A frame owned by the form and placed in a scroll box of it: freed in either order, nothing
// is freed twice (the sanitizer build checks) and nothing dangles.
TEST(ControlParent, BringToFrontAndSendToBackReorderTheChildrenAndTheirWidgets) {
    TPanel Parent;
    TPanel* A = AddPanel(&Parent, alNone, 0, 0, 10, 10);
    TPanel* B = AddPanel(&Parent, alNone, 0, 0, 10, 10);
    TPanel* C = AddPanel(&Parent, alNone, 0, 0, 10, 10);
    // Reads the live child list at each call, from index 0 at the back to the last index at the
    // front. It lists names, so the panels must be named before the first use.
    const auto Order = [&Parent] {
        QStringList Names;
        for (int i = 0; i < Parent.ControlCount(); ++i) {
            Names << Parent.Controls(i)->Name();
        }
        return Names.join(u',').toStdString();
    };
    A->SetName(QStringLiteral("A"));
    B->SetName(QStringLiteral("B"));
    C->SetName(QStringLiteral("C"));
    // Moving A to the end turns A,B,C into B,C,A; sending C to the start then gives C,B,A.
    A->BringToFront();
    EXPECT_EQ(Order(), "B,C,A");
    C->SendToBack();
    EXPECT_EQ(Order(), "C,B,A");
    // Qt stacks the widgets the same way: the last child on top.
    const QObjectList Kids = Parent.Widget()->children();
    EXPECT_LT(Kids.indexOf(C->Widget()), Kids.indexOf(A->Widget()));
    TPanel Loose;
    Loose.BringToFront();  // no parent: nothing
    Loose.SendToBack();
    EXPECT_EQ(Loose.Parent(), nullptr);
}

TEST(ControlLifetime, FrameInScrollBoxFreedFormFirstOrFrameFirst) {
    // The form owns the box and the frame, while the box is the frame's parent, so two objects
    // could free the frame. Each pass builds the whole tree again and tears it down in one of the
    // two orders.
    for (const bool FrameFirst : {false, true}) {
        auto* Form = new TForm(nullptr);
        auto* Box = new TScrollBox(Form);
        Box->SetParent(Form);
        Box->SetAlign(alClient);
        auto* Frame = new TFrame(Form);
        Frame->SetName("fraDados");
        Frame->SetParent(Box);
        auto* Edit = new TEdit(Frame);
        Edit->SetParent(Frame);
        // A QPointer becomes null when its widget is destroyed, so it can still be checked after
        // the controls are gone.
        QPointer<QWidget> FrameWidget = Frame->Widget();
        QPointer<QWidget> EditWidget = Edit->Widget();
        // Children of a scroll box go into its client widget, not directly into the outer widget.
        EXPECT_EQ(FrameWidget->parentWidget(), Box->ClientWidget());
        if (FrameFirst) {
            // Deleting the frame must remove it from both lists, the box's children and the form's
            // components; otherwise deleting the form below would reach a freed object.
            delete Frame;
            EXPECT_EQ(Box->ControlCount(), 0);
            EXPECT_EQ(Form->FindComponent("fraDados"), nullptr);
            EXPECT_TRUE(FrameWidget.isNull());
            EXPECT_TRUE(EditWidget.isNull());
        }
        delete Form;
        EXPECT_TRUE(FrameWidget.isNull()) << FrameFirst;
        EXPECT_TRUE(EditWidget.isNull()) << FrameFirst;
    }
}

TEST(ControlLifetime, ParentFreesChildrenItDoesNotOwn) {
    TForm Owner;
    auto* Parent = new TPanel(nullptr);
    auto* Child = new TPanel(&Owner);
    Child->SetName("pnlFilho");
    Child->SetParent(Parent);
    delete Parent;  // the child goes with its parent, and leaves its owner
    EXPECT_EQ(Owner.ComponentCount(), 0);
}

TEST(ControlLifetime, AWidgetDeletedByQtOnlyClearsThePointer) {
    TPanel Panel;
    auto* Child = new TPanel(nullptr);
    Child->SetParent(&Panel);
    // Bypasses the control and destroys the widget directly. The control has to notice this, since
    // its own destructor and later setters would otherwise use a dangling pointer.
    delete Child->Widget();
    EXPECT_EQ(Child->Widget(), nullptr);
    Child->SetBounds(1, 2, 3, 4);  // still usable as an object
    Child->SetVisible(false);
    EXPECT_EQ(Child->Width(), 3);
    // The control stayed in its parent's list after losing its widget; deleting the control is
    // what takes it out.
    delete Child;
    EXPECT_EQ(Panel.ControlCount(), 0);
}

TEST(ControlFont, ParentFontFollowsTheParentUntilTheFontIsChanged) {
    TForm Form;
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    auto* Label = new TLabel(&Form);
    Label->SetParent(Panel);
    Form.Font()->SetSize(12);
    EXPECT_EQ(Label->Font()->Size(), 12);
    EXPECT_TRUE(Label->ParentFont());
    // A change to the label's own font cuts the link to the parent, so the later size of 14
    // reaches the panel while the label stays at 12.
    Label->Font()->SetStyle({fsBold});
    EXPECT_FALSE(Label->ParentFont());
    Form.Font()->SetSize(14);
    EXPECT_EQ(Label->Font()->Size(), 12);
    EXPECT_EQ(Panel->Font()->Size(), 14);
    // Linking again takes over the parent's whole font, not just its size: the size becomes 14 and
    // the bold style is lost.
    Label->SetParentFont(true);
    EXPECT_EQ(Label->Font()->Size(), 14);
    EXPECT_FALSE(Label->Font()->Style().Contains(fsBold));
    EXPECT_EQ(Label->Widget()->font().pixelSize(), Label->Font()->ToQFont().pixelSize());
}

TEST(ControlScale, ScaleByMultipliesThenTruncates) {
    TForm Form;
    Form.SetBounds(0, 0, 300, 200);
    TPanel* Panel = AddPanel(&Form, alNone, 10, 15, 75, 25);
    // The factor is 120 / 96 = 1.25. Position and size are scaled separately, each cut to a whole
    // number, so the right edge is 12 + 93 = 105 and not the scaled old edge, 85 * 1.25 = 106.
    Form.ScaleBy(120, 96);
    EXPECT_EQ(Str(Panel->BoundsRect()), Str(rtl::Bounds(12, 18, 93, 31)));  // 18.75 -> 18, 93.75 -> 93
    EXPECT_EQ(Form.Width(), 375);
}

TEST(ControlState, ReachesTheWidget) {
    TForm Form;
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    int Resizes = 0;
    Panel->OnResize = [&](TObject*) { ++Resizes; };
    Panel->SetBounds(5, 5, 50, 50);
    Panel->SetBounds(6, 6, 50, 50);  // moved only
    EXPECT_EQ(Resizes, 1);
    Panel->SetColor(clRed);
    EXPECT_EQ(Panel->Widget()->palette().color(Panel->Widget()->backgroundRole()), QColor(255, 0, 0));
    // The hint is stored at once but must not become a tooltip until ShowHint is on.
    Panel->SetHint("Dica");
    EXPECT_EQ(Panel->Widget()->toolTip(), "");
    Panel->SetShowHint(true);
    EXPECT_EQ(Panel->Widget()->toolTip(), "Dica");
    Panel->SetEnabled(false);
    EXPECT_FALSE(Panel->Widget()->isEnabled());
    Panel->SetVisible(false);
    // isHidden is tested because the form is not shown: isVisible would be false here even without
    // the SetVisible call.
    EXPECT_TRUE(Panel->Widget()->isHidden());
    Panel->SetName("pnlNovo");
    EXPECT_EQ(Panel->Widget()->objectName(), "pnlNovo");
    // Leaving the parent does not change the owner, which is still the form. The explicit delete
    // below also takes the panel off the form's component list.
    Panel->SetParent(nullptr);
    EXPECT_EQ(Panel->Widget()->parentWidget(), nullptr);
    EXPECT_EQ(Form.ControlCount(), 0);
    delete Panel;
}

TEST(ControlProperties, PublishedForStreaming) {
    // Properties are looked up by name at run time, so one missing from the class would fail here
    // and not at compile time.
    const TClass C = TButton::StaticClass();
    for (const char* Name :
         {"Left",        "Top",      "Width",   "Height",  "Align",   "Anchors",    "Constraints", "Visible",
          "Enabled",     "TabOrder", "TabStop", "Hint",    "Font",    "ParentFont", "Color",       "Caption",
          "ModalResult", "Default",  "Cancel",  "OnClick", "OnEnter", "OnKeyDown"}) {
        EXPECT_NE(C->FindProperty(QString::fromLatin1(Name)), nullptr) << Name;
    }
    TButton Button;
    // Enumerations are written by the name of their value, and sets are read back as names joined
    // by commas. Changing Align leaves the anchors at left and top.
    rtl::SetPropValue(&Button, "Align", QStringLiteral("alClient"));
    EXPECT_EQ(Button.Align(), alClient);
    EXPECT_EQ(rtl::GetPropValue(&Button, "Anchors").toString(), "akLeft,akTop");
}

// --- Tab order and focus --------------------------------------------------------------------------------

class FocusTest : public ::testing::Test {
protected:
    // The form stays hidden so that each test decides when focus starts to fire events. Group is
    // added between A and C, which gives it tab position 1 and leaves C at 2.
    void SetUp() override {
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 300, 200);
        A = AddEdit("edtA", Form.get());
        Group = new TPanel(Form.get());
        Group->SetParent(Form.get());
        B = AddEdit("edtB", Group);
        C = AddEdit("edtC", Form.get());
    }
    // The form owns each edit whatever its parent is. The handlers read the name when they fire,
    // so the log shows the current one.
    TEdit* AddEdit(const char* Name, TWinControl* Parent) {
        auto* Edit = new TEdit(Form.get());
        Edit->SetName(Name);
        Edit->SetParent(Parent);
        Edit->OnEnter = [this, Edit](TObject*) { Log << "enter " + Edit->Name(); };
        Edit->OnExit = [this, Edit](TObject*) { Log << "exit " + Edit->Name(); };
        return Edit;
    }
    // Returns the entries since the last call and empties the log, so each expectation covers just
    // the steps before it. Tests also call it alone to discard the entries of their preparation.
    std::string Logged() {
        const std::string S = Log.join(", ").toStdString();
        Log.clear();
        return S;
    }
    std::unique_ptr<TForm> Form;
    // These pointers are borrowed: the form owns the controls, and a test that deletes Group must
    // not use Group or B afterwards.
    TPanel* Group = nullptr;
    TEdit* A = nullptr;
    TEdit* B = nullptr;
    TEdit* C = nullptr;
    QStringList Log;
};

TEST_F(FocusTest, TabOrderAndSelectNextSkipWhatCannotTakeTheFocus) {
    // Form order: A, Group (B inside), C.
    EXPECT_EQ(A->TabOrder(), 0);
    EXPECT_EQ(C->TabOrder(), 2);
    // Moving C to the front pushes A to 1 and the group to 2. The flat list then reads C, A, B:
    // the group's content takes its place, and the group itself is not listed.
    C->SetTabOrder(0);
    EXPECT_EQ(C->TabOrder(), 0);
    EXPECT_EQ(A->TabOrder(), 1);
    const std::vector<TWinControl*> Expected{C, A, B};
    EXPECT_EQ(Form->GetTabOrderList(), Expected);

    struct Case {
        const char* Name;
        TWinControl* From;
        bool Forward;
        TWinControl* Next;
    };
    const Case Cases[] = {
        {"forward", C, true, A},         {"into the group", A, true, B},     {"wraps", B, true, C},
        {"backward wraps", C, false, B}, {"from nothing", nullptr, true, C},
    };
    for (const Case& K : Cases) {
        EXPECT_EQ(Form->FindNextControl(K.From, K.Forward, true), K.Next) << K.Name;
    }
    A->SetEnabled(false);
    EXPECT_FALSE(A->CanFocus());
    // The disabled A is skipped, so the step from C goes on into the group.
    EXPECT_EQ(Form->FindNextControl(C, true, true), B);
    Group->SetVisible(false);  // hides B too
    EXPECT_FALSE(B->CanFocus());
    EXPECT_EQ(Form->FindNextControl(C, true, true), C) << "only C itself is left";
    EXPECT_EQ(Form->FindNextControl(B, true, true), C) << "from a control that cannot take the focus";
    EXPECT_THROW(B->SetFocus(), EInvalidControlOperation);
}

TEST_F(FocusTest, EnterAndExitFireWhenFocusMovesWithinTheForm) {
    A->SetFocus();  // the form is hidden: only recorded
    EXPECT_EQ(Form->ActiveControl(), A);
    EXPECT_EQ(Logged(), "");
    Form->Show();  // the active control is entered
    EXPECT_EQ(Logged(), "enter edtA");
    C->SetFocus();
    EXPECT_EQ(Logged(), "exit edtA, enter edtC");
    EXPECT_TRUE(C->Focused());
    // C is last in the tab order A, B, C, so the step forward wraps around to A.
    Form->SelectNext(C, true, true);
    EXPECT_EQ(Logged(), "exit edtC, enter edtA");
    // Focus arriving from Qt (a click) counts the same.
    SendFocus(B->Widget(), QEvent::FocusIn, Qt::MouseFocusReason);
    EXPECT_EQ(Logged(), "exit edtA, enter edtB");
    EXPECT_EQ(Form->ActiveControl(), B);
}

TEST_F(FocusTest, AnotherWindowTakingActivationFiresNothing) {
    Form->Show();
    A->SetFocus();
    Logged();
    // The application loses the focus and gets it back.
    SendFocus(A->Widget(), QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    SendFocus(A->Widget(), QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(Form->ActiveControl(), A);

    // A modal form opens over it, takes the focus inside itself and closes.
    TScriptedInteraction Script;
    // The guard has to be in place before ShowModal, so that the script answers the dialog;
    // otherwise the test would wait for a user.
    const rtl::TInteractionGuard Guard(Script);
    TForm Dialog;
    // The script below expects the dialog under this name.
    Dialog.SetName("dlgPergunta");
    auto* Edit = new TEdit(&Dialog);
    Edit->SetParent(&Dialog);
    Edit->OnEnter = [this](TObject*) { Log << "dialog enter"; };
    // The step runs while the dialog is open and sends A the focus loss that a real window change
    // would cause.
    Script.ExpectModal("dlgPergunta").Answer(mrOk).Do([&](TModalWindow&) {
        SendFocus(A->Widget(), QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    });
    EXPECT_EQ(Dialog.ShowModal(), mrOk);
    SendFocus(A->Widget(), QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    // One entry is expected: the dialog's edit is entered, while A gets neither an exit nor an
    // enter.
    EXPECT_EQ(Logged(), "dialog enter");
    EXPECT_EQ(Form->ActiveControl(), A);
    EXPECT_EQ(Script.Verify().toStdString(), "");
}

TEST_F(FocusTest, RealWindowActivationMovesNoControlFocus) {
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    C->SetFocus();
    QApplication::processEvents();
    // A precondition of the test: if Qt did not give C the real focus, the checks below would
    // prove nothing, so the test stops here.
    ASSERT_EQ(QApplication::focusWidget(), C->Widget());
    Logged();
    TForm Other;
    // This edit has no handlers, so anything in the log must come from the first form's controls.
    auto* Edit = new TEdit(&Other);
    Edit->SetParent(&Other);
    Other.Show();
    QApplication::setActiveWindow(Other.Widget());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Edit->Widget());
    QApplication::setActiveWindow(Form->Widget());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), C->Widget());
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(Form->ActiveControl(), C);
}

// An OnExit that takes the focus back leaves the control the focus was going to untouched.
TEST_F(FocusTest, AnExitHandlerKeepingTheFocusLeavesTheOtherControlAlone) {
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    A->SetFocus();
    QApplication::processEvents();
    Logged();
    bool Keep = true;
    // Replaces the logging handler of the fixture. Taking the focus back from inside the exit
    // event must stop the move already under way.
    A->OnExit = [&](TObject*) {
        Log << "exit edtA";
        if (Keep) {
            A->SetFocus();
        }
    };
    SendKey(A->Widget(), Qt::Key_Tab);
    // The second attempt goes through Qt's own focus change instead of the Tab key. Each attempt
    // logs one exit of A, and neither B nor C may log an enter.
    C->Widget()->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(Logged(), "exit edtA, exit edtA");
    EXPECT_EQ(Form->FocusedControl(), A);
    EXPECT_EQ(Form->ActiveControl(), A);
    EXPECT_EQ(QApplication::focusWidget(), A->Widget());
    Keep = false;
    SendKey(A->Widget(), Qt::Key_Tab);
    EXPECT_EQ(Logged(), "exit edtA, enter edtB");
    EXPECT_EQ(Form->FocusedControl(), B);
}

TEST_F(FocusTest, TabKeyMovesThroughTabStops) {
    Form->Show();
    A->SetFocus();
    Logged();
    SendKey(A->Widget(), Qt::Key_Tab);
    EXPECT_EQ(Form->FocusedControl(), B);
    // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier still set. It is sent
    // to B because the first step moved the focus there.
    SendKey(B->Widget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Form->FocusedControl(), A);
    EXPECT_EQ(Logged(), "exit edtA, enter edtB, exit edtB, enter edtA");
}

TEST_F(FocusTest, FreeingTheFocusedControlClearsActiveControl) {
    Form->Show();
    B->SetFocus();
    Logged();
    // Also frees B, the focused control inside the group. The form must drop its references to B,
    // or the next SetFocus would try to exit a freed object.
    delete Group;
    EXPECT_EQ(Form->ActiveControl(), nullptr);
    EXPECT_EQ(Form->FocusedControl(), nullptr);
    A->SetFocus();
    // No exit of B appears: freeing the focused control does not fire its handler.
    EXPECT_EQ(Logged(), "enter edtA");
}

// --- Keys ---------------------------------------------------------------------------------------------

TEST(ControlKeys, KeyDownAndKeyPressByReferenceWithFormPreviewFirst) {
    TForm Form;
    auto* Edit = new TEdit(&Form);
    Edit->SetParent(&Form);
    QStringList Log;
    // Key code that the form's handler cancels; 0 stands for none.
    Word CancelKey = 0;
    // Key arrives by reference, and setting it to 0 ends the processing: neither the control's
    // handler nor the character event follows.
    Form.OnKeyDown = [&](TObject*, Word& Key, TShiftState) {
        Log << QStringLiteral("form down %1").arg(Key);
        if (Key == CancelKey) {
            Key = 0;
        }
    };
    Form.OnKeyPress = [&](TObject*, QChar& Key) { Log << QStringLiteral("form press %1").arg(Key); };
    Edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState Shift) {
        Log << QStringLiteral("edit down %1%2").arg(Key).arg(Shift.Contains(ssCtrl) ? " ctrl" : "");
        if (Key == VK_F2) {
            Key = 0;
        }
    };
    Edit->OnKeyPress = [&](TObject*, QChar& Key) {
        Log << QStringLiteral("edit press %1").arg(Key);
        // The character can be changed on its way to the edit: a null one is dropped, so x leaves
        // the text empty, and a is typed as A.
        if (Key == QLatin1Char('x')) {
            Key = QChar();
        } else if (Key == QLatin1Char('a')) {
            Key = QLatin1Char('A');
        }
    };

    // Log is the exact order of the handlers, with the form ahead of the edit at each stage when
    // preview is on. Letters are logged by the code of their capital, so typing b gives "down 66"
    // and then "press b".
    struct Case {
        const char* Name;
        bool Preview;
        int QtKey;
        Qt::KeyboardModifiers Mods;
        QString Text;
        const char* Log;
        QString EditText;
    };
    const Case Cases[] = {
        {"no preview", false, Qt::Key_B, Qt::NoModifier, "b", "edit down 66, edit press b", "b"},
        {"preview first", true, Qt::Key_B, Qt::NoModifier, "b",
         "form down 66, edit down 66, form press b, edit press b", "b"},
        {"char replaced", false, Qt::Key_A, Qt::NoModifier, "a", "edit down 65, edit press a", "A"},
        {"char cancelled", false, Qt::Key_X, Qt::NoModifier, "x", "edit down 88, edit press x", ""},
        {"key cancelled by control", false, Qt::Key_F2, Qt::NoModifier, "", "edit down 113", ""},
        {"shift state", false, Qt::Key_S, Qt::ControlModifier, "\x13", "edit down 83 ctrl, edit press \x13",
         ""},
        {"key cancelled by form", true, Qt::Key_Z, Qt::NoModifier, "z", "form down 90", ""},
        // No default button takes Enter: it reaches the handlers (and the edit ignores it).
        {"enter", true, Qt::Key_Return, Qt::NoModifier, "\r",
         "form down 13, edit down 13, form press \r, edit press \r", ""},
    };
    for (const Case& C : Cases) {
        Edit->SetText(QString());
        Log.clear();
        Form.SetKeyPreview(C.Preview);
        // Just the Z case with preview on cancels at the form; with 0 in the other cases the
        // form's handler lets their keys through.
        CancelKey = C.Preview && C.QtKey == Qt::Key_Z ? Word('Z') : 0;
        SendKey(Edit->Widget(), C.QtKey, C.Mods, C.Text);
        EXPECT_EQ(Log.join(", ").toStdString(), C.Log) << C.Name;
        EXPECT_EQ(Edit->Text().toStdString(), C.EditText.toStdString()) << C.Name;
    }
}

TEST(ControlKeys, KeyUpAndKeysOnTheFormItselfFireOnce) {
    TForm Form;
    // Preview gives the form two ways to see a key, as previewer and as receiver, which is where a
    // double count could arise.
    Form.SetKeyPreview(true);
    auto* Panel = new TPanel(&Form);
    Panel->SetParent(&Form);
    int Downs = 0;
    int Ups = 0;
    Form.OnKeyDown = [&](TObject*, Word&, TShiftState) { ++Downs; };
    Form.OnKeyUp = [&](TObject*, Word&, TShiftState) { ++Ups; };
    // Sent to the form's own widget, the key must not count once as preview and again as the
    // form's own key.
    SendKey(Form.Widget(), Qt::Key_F5);
    EXPECT_EQ(Downs, 1);
    EXPECT_EQ(Ups, 1);
    // Sent to a panel, the key reaches the form once (preview), not again as the panel passes it on.
    SendKey(Panel->Widget(), Qt::Key_F5);
    EXPECT_EQ(Downs, 2);
    EXPECT_EQ(Ups, 2);
}
