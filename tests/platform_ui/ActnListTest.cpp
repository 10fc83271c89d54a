// Actions: Execute and Update, linked clients, and the form's shortcut dispatch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"

namespace {

// A shortcut is the modifier flags combined with the capital letter of the key.
const TShortCut CtrlS = scCtrl | 'S';

// Creates an action on List that appends Name to Log when it executes. With a null Log the action
// gets no OnExecute at all, which the dispatch test uses for an action that cannot handle its key.
// The handler keeps the Log pointer, so the log must be there whenever the action can fire.
TAction* AddAction(TActionList* List, TComponent* Owner, TShortCut ShortCut, std::vector<QString>* Log,
                   const QString& Name) {
    auto* Action = new TAction(Owner);
    Action->SetActionList(List);
    Action->SetShortCut(ShortCut);
    if (Log != nullptr) {
        Action->OnExecute = TNotifyEvent([Log, Name](TObject*) { Log->push_back(Name); });
    }
    return Action;
}

}  // namespace

TEST(ActionExecute, ReportsWhetherAHandlerRan) {
    struct Case {
        const char* Name;
        bool ActionHandler;
        // When false, the list's handler is still called but leaves Handled alone, which passes
        // the execution on to the action.
        bool ListHandles;  // the list's OnExecute sets Handled
        bool Enabled;
        bool Result;
        const char* Ran;
    };
    const Case Cases[] = {
        {"no handler anywhere", false, false, true, false, ""},
        {"action's OnExecute", true, false, true, true, "action"},
        {"list handles first", true, true, true, true, "list"},
        {"list looks but leaves it", true, false, true, true, "action"},
        {"disabled action", true, false, false, false, ""},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The list is declared first so that the action, destroyed before it, has left the list by
        // the time the list frees what it still holds.
        TActionList List;
        TAction Action;
        Action.SetActionList(&List);
        Action.SetEnabled(C.Enabled);
        QString Ran;
        if (C.ActionHandler) {
            Action.OnExecute = TNotifyEvent([&](TObject* Sender) {
                EXPECT_EQ(Sender, &Action);
                Ran += "action";
            });
        }
        // The list is asked before the action. In "list handles first" both have a handler, yet
        // Ran is "list" alone, because setting Handled stops the action's own OnExecute.
        List.OnExecute = TActionEvent([&](TBasicAction* A, bool& Handled) {
            EXPECT_EQ(A, &Action);
            if (C.ListHandles) {
                Ran += "list";
                Handled = true;
            }
        });
        // Execute returns true just when a handler took the execution: with none to run, or with
        // the action disabled, it returns false.
        EXPECT_EQ(Action.Execute(), C.Result);
        EXPECT_EQ(Ran, QString::fromLatin1(C.Ran));
    }
}

TEST(ActionExecute, RunsUpdateFirstSoOnUpdateCanDisable) {
    TActionList List;  // before the action: a list frees its actions
    TAction Action;
    int Executed = 0;
    Action.OnExecute = TNotifyEvent([&](TObject*) { ++Executed; });
    Action.OnUpdate = TNotifyEvent([&](TObject*) { Action.SetEnabled(false); });
    // Execute calls OnUpdate before it looks at Enabled, so the handler above disables the action
    // in time and OnExecute does not run.
    EXPECT_FALSE(Action.Execute());
    EXPECT_EQ(Executed, 0);
    // Update reports that a handler ran, whatever that handler did to the action.
    EXPECT_TRUE(Action.Update());
    Action.SetActionList(&List);
    bool ListSaw = false;
    List.OnUpdate = TActionEvent([&](TBasicAction*, bool& Handled) {
        ListSaw = true;
        Handled = true;
    });
    // Enabled is put back so that the last check can tell who ran: the action's own OnUpdate would
    // switch it off again.
    Action.SetEnabled(true);
    EXPECT_TRUE(Action.Update());
    EXPECT_TRUE(ListSaw);
    EXPECT_TRUE(Action.Enabled());  // the list handled it: the action's OnUpdate did not run
}

TEST(ActionList, KeepsItsActionsInOrderAndFreesThem) {
    // The list and its actions are on the heap because deleting the list at the end deletes the
    // actions still in it.
    auto* List = new TActionList;
    auto* A = new TAction;
    auto* B = new TAction;
    A->SetActionList(List);
    B->SetActionList(List);
    EXPECT_EQ(List->ActionCount(), 2);
    EXPECT_EQ(List->Actions(1), B);
    EXPECT_EQ(B->Index(), 1);
    EXPECT_THROW(List->Actions(2), EListError);
    EXPECT_EQ(A->GetParentComponent(), List);
    // Moving: to the front, past the end (the last place), and outside a list nothing.
    auto* C = new TAction;
    C->SetActionList(List);
    int Mudancas = 0;
    List->OnChange = TNotifyEvent([&Mudancas](TObject*) { ++Mudancas; });
    // The order goes from A, B, C to C, A, B, so the other two each move up by one.
    C->SetIndex(0);
    EXPECT_EQ(List->Actions(0), C);
    EXPECT_EQ(A->Index(), 1);
    EXPECT_EQ(B->Index(), 2);
    // An index past the end is cut to the last place, here 2, and the order is A, B, C again.
    C->SetIndex(99);
    EXPECT_EQ(C->Index(), 2);
    EXPECT_EQ(B->Index(), 1);
    // A negative index is cut to 0. This is the third real move, which gives the count of 3 below.
    C->SetIndex(-5);
    EXPECT_EQ(C->Index(), 0);
    EXPECT_EQ(Mudancas, 3);
    // C is already first, so nothing moves and OnChange does not fire.
    C->SetIndex(0);
    EXPECT_EQ(Mudancas, 3);
    // From here on the list is taken apart, and those changes no longer reach the counter.
    List->OnChange = TNotifyEvent();
    delete C;
    TAction Solta;
    Solta.SetIndex(0);
    // An action without a list has index -1, and setting an index leaves it so.
    EXPECT_EQ(Solta.Index(), -1);
    // A deleted action takes itself off its list. C is gone already, so B is left alone at index
    // 0.
    delete A;
    EXPECT_EQ(List->ActionCount(), 1);
    EXPECT_EQ(B->Index(), 0);
    bool Gone = false;
    // Raises a flag from its destructor, which is how the test sees that the list really freed an
    // action it did not create.
    struct TProbe : TAction {
        bool* Flag;
        explicit TProbe(bool* F) : Flag(F) {}
        ~TProbe() override { *Flag = true; }
    };
    (new TProbe(&Gone))->SetActionList(List);
    delete List;  // frees B and the probe
    EXPECT_TRUE(Gone);
}

TEST(ActionList, PublishesThePlatformsProperties) {
    TAction Action;
    for (const char* Name : {"Caption", "Checked", "Enabled", "HelpContext", "Hint", "ImageIndex", "ShortCut",
                             "Visible", "Category", "OnExecute", "OnUpdate", "OnHint"}) {
        EXPECT_TRUE(rtl::IsPublishedProp(&Action, Name)) << Name;
    }
    const TPropInfo* ShortCut = rtl::GetPropInfo(&Action, "ShortCut");
    ASSERT_NE(ShortCut, nullptr);
    EXPECT_EQ(ShortCut->Kind, tkInteger);  // streamed as the number
    // Writing through the property by name must reach the same value that the ShortCut method
    // returns, as streaming relies on it.
    rtl::SetPropValue(&Action, "ShortCut", static_cast<int>(CtrlS));
    EXPECT_EQ(Action.ShortCut(), CtrlS);
    // An action that was given no image reports -1, since 0 would be a valid index.
    EXPECT_EQ(rtl::GetPropValue(&Action, "ImageIndex").toInt(), -1);
}

TEST(ActionLink, ButtonFollowsTheActionAndExecutesIt) {
    TForm Form;
    auto* Button = new TButton(&Form);
    Button->SetParent(&Form);
    int OwnClicks = 0;
    Button->OnClick = TNotifyEvent([&](TObject*) { ++OwnClicks; });
    TAction Action;
    Action.SetCaption("&Gravar");
    Action.SetHint("Grava o lançamento");
    TComponent* ExecutedBy = nullptr;
    int Executed = 0;
    Action.OnExecute = TNotifyEvent([&](TObject*) {
        ++Executed;
        // Read inside the handler because the action names the component that fired it just while
        // it executes; after the click it is null again.
        ExecutedBy = Action.ActionComponent();
    });
    {
        // The link lives in its own block so that its destructor unlinks the button while the
        // button and the action both still exist.
        TControlActionLink Link(Button);
        // Linking copies the caption and hint at once. Later changes to the action are passed on
        // to the button as they happen.
        Link.SetAction(&Action);
        EXPECT_EQ(Action.ClientCount(), 1);
        EXPECT_EQ(Button->Caption(), "&Gravar");
        EXPECT_EQ(Button->Hint(), "Grava o lançamento");
        Action.SetCaption("&Salvar");
        Action.SetEnabled(false);
        Action.SetVisible(false);
        EXPECT_EQ(Button->Caption(), "&Salvar");
        EXPECT_FALSE(Button->Enabled());
        EXPECT_FALSE(Button->Visible());
        // Visible stays false: a call to Click needs the action enabled, not the button shown.
        Action.SetEnabled(true);
        Button->Click();
        EXPECT_EQ(Executed, 1);
        EXPECT_EQ(ExecutedBy, Button);
        EXPECT_EQ(Action.ActionComponent(), nullptr);
        // While linked, a click runs the action in place of the button's own OnClick, which is
        // kept and works again after the unlinking.
        EXPECT_EQ(OwnClicks, 0);
    }
    EXPECT_EQ(Action.ClientCount(), 0);
    Button->Click();  // unlinked: its own OnClick again
    EXPECT_EQ(OwnClicks, 1);
    EXPECT_EQ(Executed, 1);
}

TEST(ActionLink, ActionFreedFirstLeavesTheClientWorking) {
    TButton Button;
    int OwnClicks = 0;
    Button.OnClick = TNotifyEvent([&](TObject*) { ++OwnClicks; });
    TControlActionLink Link(&Button);
    auto* Action = new TAction;
    Link.SetAction(Action);
    // The action goes first here, so it has to clear the link's pointer to it. The click below
    // would otherwise run through a freed object.
    delete Action;
    EXPECT_EQ(Link.Action(), nullptr);
    Button.Click();
    EXPECT_EQ(OwnClicks, 1);
    // With no action left there is nothing to run, and Execute says so by returning false.
    EXPECT_FALSE(Link.Execute());
}

// Two forms, each with an action list, and a menu on the focused one.
class ShortCutDispatch : public ::testing::Test {
public:
    // Main is registered as the main form, whose lists are asked after those of the form that has
    // the key. The lists and the menu have a form as owner, so the fixture holds plain pointers to
    // them.
    void SetUp() override {
        rtl::SetShortCutMainForm(&Main);
        MainList = new TActionList(&Main);
        FormList = new TActionList(&Form);
        Menu = new TMainMenu(&Form);
    }
    // The registered pointer leads to a member of this fixture, so it must be withdrawn before the
    // fixture is destroyed.
    void TearDown() override { rtl::SetShortCutMainForm(nullptr); }
    // Splits the shortcut into key and shift state and calls the dispatch directly, with no Qt
    // event or focused control involved. The result tells whether something took the key.
    bool Press(TShortCut ShortCut) {
        Word Key = 0;
        TShiftState Shift;
        rtl::ShortCutToKey(ShortCut, Key, Shift);
        return rtl::DispatchShortCut(Form, Key, Shift);
    }
    // Adds an item that logs its Name when clicked, and returns it so that a case can disable or
    // hide it.
    TMenuItem* AddItem(TShortCut ShortCut, const QString& Name) {
        auto* Item = new TMenuItem(&Form);
        Item->SetCaption(Name);
        Item->SetShortCut(ShortCut);
        Item->OnClick = TNotifyEvent([this, Name](TObject*) { Log.push_back(Name); });
        Menu->Items()->Add(Item);
        return Item;
    }
    TForm Main;
    TForm Form;
    TActionList* MainList = nullptr;
    TActionList* FormList = nullptr;
    TMainMenu* Menu = nullptr;
    std::vector<QString> Log;
    // Holds a list that no form owns. It is declared after Log, so its actions, which write to
    // Log, are destroyed first.
    std::unique_ptr<TActionList> Loose;
};

TEST_F(ShortCutDispatch, FirstEnabledItemInThePlatformsOrderWins) {
    struct Case {
        const char* Name;
        // Fills the new lists and menu before the key is pressed.
        std::function<void(ShortCutDispatch&)> Build;
        // What the dispatch returns. It is false when the key is left for the control.
        bool Consumed;
        std::vector<QString> Ran;
    };
    const std::vector<Case> Cases = {
        {"enabled action fires",
         [](ShortCutDispatch& T) { AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "a"); },
         true,
         {"a"}},
        {"disabled action lets the key go on",
         [](ShortCutDispatch& T) { AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "a")->SetEnabled(false); },
         false,
         {}},
        {"of two actions the first wins",
         [](ShortCutDispatch& T) {
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "a");
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "b");
         },
         true,
         {"a"}},
        {"the second works while the first is disabled",
         [](ShortCutDispatch& T) {
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "a")->SetEnabled(false);
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "b");
         },
         true,
         {"b"}},
        {"an action without a handler passes to the next",
         [](ShortCutDispatch& T) {
             // The null log leaves this action without OnExecute. It is enabled and matches the
             // key, but its Execute returns false, so the search goes on to "b".
             AddAction(T.FormList, &T.Form, CtrlS, nullptr, "a");
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "b");
         },
         true,
         {"b"}},
        {"OnUpdate disabling counts",
         [](ShortCutDispatch& T) {
             TAction* A = AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "a");
             // The action is still enabled when the key arrives. The dispatch updates it first,
             // which switches it off, and "b" gets the key.
             A->OnUpdate = TNotifyEvent([A](TObject*) { A->SetEnabled(false); });
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "b");
         },
         true,
         {"b"}},
        {"the menu comes before the action lists",
         [](ShortCutDispatch& T) {
             // The action is added before the menu item and still loses, so the order depends on
             // the kind of target and not on which was created first.
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "a");
             T.AddItem(CtrlS, "menu");
         },
         true,
         {"menu"}},
        {"a disabled menu item leaves it to the action",
         [](ShortCutDispatch& T) {
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "a");
             T.AddItem(CtrlS, "menu")->SetEnabled(false);
         },
         true,
         {"a"}},
        {"a hidden menu item still takes its key",
         [](ShortCutDispatch& T) { T.AddItem(CtrlS, "menu")->SetVisible(false); },
         true,
         {"menu"}},
        {"the main form's list takes what the form leaves",
         [](ShortCutDispatch& T) { AddAction(T.MainList, &T.Main, CtrlS, &T.Log, "main"); },
         true,
         {"main"}},
        {"the focused form comes before the main form",
         [](ShortCutDispatch& T) {
             AddAction(T.MainList, &T.Main, CtrlS, &T.Log, "main");
             AddAction(T.FormList, &T.Form, CtrlS, &T.Log, "a");
         },
         true,
         {"a"}},
        {"another shortcut does not match",
         [](ShortCutDispatch& T) { AddAction(T.FormList, &T.Form, scCtrl | 'P', &T.Log, "a"); },
         false,
         {}},
        {"a list outside any form takes no keys",
         [](ShortCutDispatch& T) {
             T.Loose = std::make_unique<TActionList>();
             // The loose list also owns the action, so neither has a form through which the
             // dispatch could find it.
             AddAction(T.Loose.get(), T.Loose.get(), CtrlS, &T.Log, "loose");
         },
         false,
         {}},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // A fresh pair of lists and menu for each case.
        delete FormList;
        // Deleting a list frees its actions, so nothing from the previous case stays bound to
        // Ctrl+S.
        delete MainList;
        delete Menu;
        MainList = new TActionList(&Main);
        FormList = new TActionList(&Form);
        Menu = new TMainMenu(&Form);
        Log.clear();
        C.Build(*this);
        EXPECT_EQ(Press(CtrlS), C.Consumed);
        EXPECT_EQ(Log, C.Ran);
    }
}

TEST_F(ShortCutDispatch, MenuItemLinkedToAnActionFiresItOnce) {
    TAction* Action = AddAction(FormList, &Form, CtrlS, &Log, "a");
    auto* Item = new TMenuItem(&Form);
    // The item takes its shortcut from the action, so both the menu and the list now match Ctrl+S,
    // and a single press must still log "a" once.
    Item->SetAction(Action);
    Menu->Items()->Add(Item);
    EXPECT_EQ(Item->ShortCut(), CtrlS);
    EXPECT_TRUE(Press(CtrlS));
    EXPECT_EQ(Log, std::vector<QString>{"a"});
    // Disabling the action disables the linked item as well, so neither path takes the key.
    Action->SetEnabled(false);
    EXPECT_FALSE(Item->Enabled());
    EXPECT_FALSE(Press(CtrlS));
    EXPECT_EQ(Log.size(), 1u);
}

TEST_F(ShortCutDispatch, KeyPressOnAControlGoesToTheActionBeforeOnKeyDown) {
    auto* Edit = new TEdit(&Form);
    Edit->SetParent(&Form);
    int KeyDowns = 0;
    Edit->OnKeyDown = TKeyEvent([&](TObject*, Word&, TShiftState) { ++KeyDowns; });
    AddAction(FormList, &Form, CtrlS, &Log, "a");
    // A real key event is sent to the edit's widget, to show that the dispatch comes before the
    // control's own handling. This local variable hides the fixture's Press method.
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13");
    QApplication::sendEvent(Edit->Widget(), &Press);
    EXPECT_EQ(Log, std::vector<QString>{"a"});
    EXPECT_EQ(KeyDowns, 0);
    // No action has Ctrl+P, so this key passes through to OnKeyDown and the count goes to 1. That
    // shows the handler was working when it stayed silent for Ctrl+S.
    QKeyEvent Other(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier, "\x10");
    QApplication::sendEvent(Edit->Widget(), &Other);
    EXPECT_EQ(Log.size(), 1u);
    EXPECT_EQ(KeyDowns, 1);
}

TEST_F(ShortCutDispatch, AKeyLeftByTheShortCutsIsOfferedOnceAndReachesTheControl) {
    auto* Edit = new TEdit(&Form);
    Edit->SetParent(&Form);
    int KeyDowns = 0;
    Edit->OnKeyDown = TKeyEvent([&](TObject*, Word&, TShiftState) { ++KeyDowns; });
    TAction* A = AddAction(FormList, &Form, CtrlS, &Log, "a");
    A->SetEnabled(false);
    int Updates = 0;
    // The dispatch updates an action each time it offers it the key, so this counts the offers. A
    // count of 2 would mean that the unhandled event had been dispatched again on its way to the
    // control.
    A->OnUpdate = TNotifyEvent([&](TObject*) { ++Updates; });
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier, "\x13");
    QApplication::sendEvent(Edit->Widget(), &Press);
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(KeyDowns, 1);
    EXPECT_TRUE(Log.empty());
}
