// What an event handler raises, wherever Qt runs it (a button's click, a menu item, a shortcut, a
// form's Enter and Esc, a timer, a close, a form going away), is shown through
// Application().HandleException and the program goes on; nothing crosses Qt's event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "platform/widgets/ActnList.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/Timer.h"
#include "tests/platform_ui/FormWithEdit.h"

namespace {

// Runs the event loop until Done() or 5 seconds pass; whether Done() came true.
bool RunUntil(const std::function<bool()>& Done) {
    // Done is asked three ways: once before the loop runs, about every millisecond by Poll while
    // it runs, and a last time for the result. A condition that comes true just as the time runs
    // out therefore still counts.
    QEventLoop Loop;
    QTimer Poll;
    QObject::connect(&Poll, &QTimer::timeout, &Loop, [&] {
        if (Done()) {
            Loop.quit();
        }
    });
    // Loop is the context object of this call, so when the function returns early and Loop is
    // destroyed, the pending shot is dropped and cannot reach a dead object on the stack.
    QTimer::singleShot(5000, &Loop, &QEventLoop::quit);
    Poll.start(1);
    // A quit before exec has no effect on a QEventLoop, so a condition that already holds has to
    // skip the loop here.
    if (!Done()) {
        Loop.exec();
    }
    return Done();
}

void SendKey(QWidget* Widget, int QtKey, Qt::KeyboardModifiers Modifiers, const QString& Text) {
    // sendEvent delivers directly to Widget and returns when its handlers are done, so the widget
    // needs no focus and whatever the key sets off happens inside the caller's guard. It does not
    // take ownership, which is why both events can live on the stack.
    QKeyEvent Press(QEvent::KeyPress, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, QtKey, Modifiers, Text);
    QApplication::sendEvent(Widget, &Release);
}

// The edit counts the keys reaching it.
class EventExceptions : public FormWithEdit {
public:
    void SetUp() override {
        // The base goes first because the next line uses Edit. The tests with a table of cases
        // call SetUp again for each one, so the counter has to be attached here, not once in a
        // constructor.
        FormWithEdit::SetUp();
        Edit->OnKeyDown = TKeyEvent([this](TObject*, Word&, TShiftState) { ++EditKeys; });
    }

    // A handler that counts its runs and raises "<What> falhou" while Fail is set.
    TNotifyEvent Handler(const QString& What) {
        // What is copied, so the handler can outlive this call, while Fail is read through this
        // when the event runs: a test can turn the raising off without building the control again.
        // Runs goes up before the throw, so a run that fails counts too.
        return TNotifyEvent([this, What](TObject*) {
            ++Runs;
            if (Fail) {
                throw Exception(What + " falhou");
            }
        });
    }

    // SetUp leaves these three fields as they are, so a test that rebuilds the form between cases
    // must reset the ones it reads.
    int EditKeys = 0;
    int Runs = 0;
    bool Fail = true;
};

}  // namespace

TEST_F(EventExceptions, AreShownAndTheProgramGoesOn) {
    struct Case {
        const char* Name;
        // Builds the control on the form; returns how the user sets its event off.
        std::function<std::function<void()>(EventExceptions&)> Build;
    };
    // Each Name is also the text given to Handler, because the check below builds the expected
    // message from it. The controls get the form as owner, so no case deletes what it made.
    const Case Cases[] = {
        {"TButton",
         [](EventExceptions& T) -> std::function<void()> {
             auto* B = new TButton(T.Form.get());
             B->SetParent(T.Form.get());
             B->SetBounds(10, 50, 75, 25);
             B->OnClick = T.Handler("TButton");
             return [B] { QTest::mouseClick(B->Widget(), Qt::LeftButton); };
         }},
        {"TSpeedButton",
         [](EventExceptions& T) -> std::function<void()> {
             auto* B = new TSpeedButton(T.Form.get());
             B->SetParent(T.Form.get());
             B->SetBounds(10, 80, 23, 22);
             B->OnClick = T.Handler("TSpeedButton");
             return [B] { QTest::mouseClick(B->Widget(), Qt::LeftButton); };
         }},
        {"TToolButton",
         [](EventExceptions& T) -> std::function<void()> {
             auto* Bar = new TToolBar(T.Form.get());
             Bar->SetParent(T.Form.get());
             auto* B = new TToolButton(T.Form.get());
             B->SetParent(Bar);
             B->OnClick = T.Handler("TToolButton");
             return [B] { QTest::mouseClick(B->Widget(), Qt::LeftButton); };
         }},
        {"menu item",
         [](EventExceptions& T) -> std::function<void()> {
             auto* Menu = new TMainMenu(T.Form.get());
             auto* Item = new TMenuItem(T.Form.get());
             Item->SetCaption("&Gravar");
             Item->OnClick = T.Handler("menu item");
             Menu->Items()->Add(Item);
             // Triggering the QAction emits the same signal as choosing the item, without having
             // to open the menu.
             return [Item] { Item->QtAction()->trigger(); };
         }},
        {"action shortcut",
         [](EventExceptions& T) -> std::function<void()> {
             auto* List = new TActionList(T.Form.get());
             auto* Action = new TAction(T.Form.get());
             Action->SetActionList(List);
             Action->SetShortCut(scCtrl | 'S');
             Action->OnExecute = T.Handler("action shortcut");
             // The key goes to the edit, not to the action, so the shortcut must be taken before
             // the edit's OnKeyDown. The text is what Ctrl+S produces: 'S' is 0x53, and its low
             // five bits give 0x13.
             return [&T] { SendKey(T.Edit->Widget(), Qt::Key_S, Qt::ControlModifier, "\x13"); };
         }},
        {"Enter of the form",
         [](EventExceptions& T) -> std::function<void()> {
             auto* B = new TButton(T.Form.get());
             B->SetParent(T.Form.get());
             B->SetDefault(true);
             B->OnClick = T.Handler("Enter of the form");
             // Enter is sent to the edit although the button is what must react: being the default
             // button is the link between them. The button needs no bounds, since no mouse clicks
             // it.
             return [&T] { SendKey(T.Edit->Widget(), Qt::Key_Return, Qt::NoModifier, "\r"); };
         }},
        {"Escape of the form",
         [](EventExceptions& T) -> std::function<void()> {
             auto* B = new TButton(T.Form.get());
             B->SetParent(T.Form.get());
             B->SetCancel(true);
             B->OnClick = T.Handler("Escape of the form");
             return [&T] { SendKey(T.Edit->Widget(), Qt::Key_Escape, Qt::NoModifier, "\x1b"); };
         }},
        {"timer",
         [](EventExceptions& T) -> std::function<void()> {
             auto* Timer = new TTimer(T.Form.get());
             // Off while the case is being built, so the 1 ms interval cannot tick before the
             // guard is in place.
             Timer->SetEnabled(false);
             Timer->SetInterval(1);
             const TNotifyEvent Tick = T.Handler("timer");
             Timer->SetOnTimer(TNotifyEvent([Timer, Tick](TObject* Sender) {
                 // This must come before Tick, which may throw and skip what follows it. Left on,
                 // the timer would go on ticking and Runs would pass the exact counts the test
                 // expects.
                 Timer->SetEnabled(false);  // one tick per trigger
                 Tick(Sender);
             }));
             return [&T, Timer] {
                 // Waiting for a change instead of a fixed number lets the same trigger serve
                 // twice: Runs goes from 0 to 1 the first time and from 1 to 2 the second.
                 const int Before = T.Runs;
                 Timer->SetEnabled(true);
                 ASSERT_TRUE(RunUntil([&] { return T.Runs > Before; }));
             };
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The framework has already called SetUp before the test body, and calls TearDown after
        // it. Tearing down first keeps the pairs balanced and gives each case a fresh form.
        TearDown();
        SetUp();
        Runs = 0;
        EditKeys = 0;
        Fail = true;
        const std::function<void()> Trigger = C.Build(*this);

        TScriptedInteraction Script;
        Script.ExpectMessage().OfType(mtError);
        {
            // The guard is limited to this block, so the script answers just what the trigger
            // shows, and its results are read afterwards.
            const rtl::TInteractionGuard Guard(Script);
            Trigger();
        }
        EXPECT_EQ(Runs, 1);
        EXPECT_EQ(Script.Verify().toStdString(), "");
        // An assertion that stops the test, because the next line reads the first record.
        ASSERT_EQ(Script.Records().size(), 1u);
        // The shown text ends in a period that the exception lacks: "TButton falhou" is raised and
        // "TButton falhou." is displayed.
        EXPECT_EQ(Script.Records()[0].Text.toStdString(), std::string(C.Name) + " falhou.");
        EXPECT_EQ(EditKeys, 0);  // the key that raised went no further

        // The same event works again.
        Fail = false;
        // A script with no expected messages: this time the handler returns normally. Runs is not
        // reset, so one more run makes it 2.
        TScriptedInteraction Quiet;
        {
            const rtl::TInteractionGuard Guard(Quiet);
            Trigger();
        }
        EXPECT_EQ(Runs, 2);
        EXPECT_EQ(Quiet.Verify().toStdString(), "");
    }
}

TEST_F(EventExceptions, GoToOnExceptionWithTheControlAsSender) {
    auto* B = new TButton(Form.get());
    B->SetParent(Form.get());
    B->SetBounds(10, 50, 75, 25);
    B->OnClick = Handler("clique");
    TObject* Sender = nullptr;
    QString Message;
    // The hook takes the place of the message, so this test needs no script. It captures locals by
    // reference and therefore has to be removed before they go out of scope.
    rtl::Application().OnException = [&](TObject* S, Exception& E) {
        Sender = S;
        Message = E.Message();
    };
    QTest::mouseClick(B->Widget(), Qt::LeftButton);
    rtl::Application().OnException = nullptr;
    EXPECT_EQ(Sender, B);
    // No period at the end here: the handler gets the message as it was raised, and the period
    // belongs to the displayed text.
    EXPECT_EQ(Message, "clique falhou");
}

// A change made by code runs OnClick outside Qt's signal, so its exception reaches the caller as
// on the platform; the user's click shows it.
TEST_F(EventExceptions, CheckBoxesAndRadioButtonsRaiseToTheCodeThatChangesThem) {
    auto* Check = new TCheckBox(Form.get());
    Check->SetParent(Form.get());
    Check->SetBounds(10, 50, 97, 17);
    Check->SetCaption("Marcar");
    Check->OnClick = Handler("check box");
    auto* Radio = new TRadioButton(Form.get());
    Radio->SetParent(Form.get());
    Radio->SetBounds(10, 80, 113, 17);
    Radio->SetCaption("Escolher");
    Radio->OnClick = Handler("radio button");
    auto* Other = new TRadioButton(Form.get());
    Other->SetParent(Form.get());
    Other->SetBounds(10, 100, 113, 17);
    // Other has no OnClick, so checking it neither raises nor counts. It starts checked so that
    // checking Radio has something to switch off.
    Other->SetChecked(true);

    // The exception leaves SetChecked, yet the new state stays: the handler runs after the change
    // and raising does not undo it.
    EXPECT_THROW(Check->SetChecked(true), Exception);
    EXPECT_TRUE(Check->Checked());
    EXPECT_THROW(Radio->SetChecked(true), Exception);
    EXPECT_TRUE(Radio->Checked());
    EXPECT_FALSE(Other->Checked());
    EXPECT_EQ(Runs, 2);

    // Radio is switched off again so that the click below is a real change. That runs no OnClick
    // on Radio, or this line would throw. Check stays checked, so its click will clear it.
    Other->SetChecked(true);
    TScriptedInteraction Script;
    Script.ExpectMessage("check box falhou").OfType(mtError);
    Script.ExpectMessage("radio button falhou").OfType(mtError);
    {
        const rtl::TInteractionGuard Guard(Script);
        // On the indicators, at the left.
        QTest::mouseClick(Check->Widget(), Qt::LeftButton, {}, QPoint(6, 8));
        QTest::mouseClick(Radio->Widget(), Qt::LeftButton, {}, QPoint(6, 8));
    }
    EXPECT_EQ(Script.Verify().toStdString(), "");
    EXPECT_FALSE(Check->Checked());
    EXPECT_TRUE(Radio->Checked());
    EXPECT_FALSE(Other->Checked());
    // Two runs from the changes by code and two from the clicks.
    EXPECT_EQ(Runs, 4);
}

TEST_F(EventExceptions, ACloseQueryThatRaisesKeepsTheWindowOpen) {
    // The bool& is left untouched, so the first close can be refused just because of the
    // exception, and the second goes through with the flag as it came.
    Form->OnCloseQuery = TCloseQueryEvent([this](TObject*, bool&) {
        ++Runs;
        if (Fail) {
            throw Exception("Não pode fechar");
        }
    });
    TScriptedInteraction Script;
    Script.ExpectMessage("Não pode fechar.").OfType(mtError);
    {
        const rtl::TInteractionGuard Guard(Script);
        Form->Widget()->close();
    }
    EXPECT_EQ(Script.Verify().toStdString(), "");
    // The form's own state and Qt's are both checked, since a close stopped halfway could leave
    // them different.
    EXPECT_TRUE(Form->Visible());
    EXPECT_TRUE(Form->Widget()->isVisible());
    Fail = false;
    Form->Widget()->close();
    EXPECT_EQ(Runs, 2);
    EXPECT_FALSE(Form->Visible());
}

TEST(FormDestroy, AnOnDestroyThatRaisesIsShownAndTheFormGoes) {
    struct Case {
        const char* Name;
        std::function<void(TForm*)> Free;
    };
    const Case Cases[] = {
        {"delete", [](TForm* F) { delete F; }},
        {"Release",
         [](TForm* F) {
             // Release leaves the freeing to the event loop, so events are processed here, while
             // the guard is still in place to take the message.
             F->Release();
             QApplication::processEvents();
         }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        bool Gone = false;
        struct TProbeForm : TForm {
            bool* Flag = nullptr;
            // Deleting through TForm* reaches this destructor because the base's is virtual. It
            // writes through Flag without a null check, so Flag must be set before the form is
            // freed.
            ~TProbeForm() override { *Flag = true; }
        };
        auto* Form = new TProbeForm;
        Form->Flag = &Gone;
        // An exception that escaped a destructor would normally end the program, so this one must
        // be caught and shown while the form is being destroyed.
        Form->OnDestroy = TNotifyEvent([](TObject*) { throw Exception("Falha ao fechar"); });
        TScriptedInteraction Script;
        Script.ExpectMessage("Falha ao fechar.").OfType(mtError);
        {
            const rtl::TInteractionGuard Guard(Script);
            C.Free(Form);
        }
        EXPECT_TRUE(Gone);
        EXPECT_EQ(Script.Verify().toStdString(), "");
    }
}

// What a paint handler raises is shown after the paint, never inside it, and once however often
// the control is painted again; a paint of the whole control that goes well lets the next
// failure show again.
TEST_F(EventExceptions, PaintExceptionsAreShownOnceAfterThePaint) {
    struct Case {
        const char* Name;
        // Builds the control with a raising paint handler; returns the widget that repaints.
        std::function<QWidget*(EventExceptions&)> Build;
        bool Whole;  // the handler paints the whole control, not one item
    };
    const Case Cases[] = {
        {"TPaintBox",
         [](EventExceptions& T) {
             auto* Box = new TPaintBox(T.Form.get());
             Box->SetParent(T.Form.get());
             Box->SetBounds(10, 10, 100, 60);
             Box->OnPaint = T.Handler("TPaintBox");
             return Box->Widget();
         },
         true},
        {"TStringGrid",
         [](EventExceptions& T) {
             auto* Grid = new TStringGrid(T.Form.get());
             Grid->SetParent(T.Form.get());
             Grid->SetBounds(10, 10, 200, 120);
             Grid->SetColCount(3);
             Grid->SetRowCount(3);
             const TNotifyEvent Raise = T.Handler("TStringGrid");
             // The cell arguments are dropped and just the sender is passed on. With 3 by 3 cells
             // the handler can raise several times in one paint, which must still give one
             // message.
             Grid->OnDrawCell = TDrawCellEvent(
                 [Raise](TObject* Sender, Integer, Integer, const TRect&, TGridDrawState) { Raise(Sender); });
             return Grid->Widget();
         },
         false},
        {"TTreeView",
         [](EventExceptions& T) {
             auto* Tree = new TTreeView(T.Form.get());
             Tree->SetParent(T.Form.get());
             Tree->SetBounds(10, 10, 200, 120);
             Tree->Items()->Add(nullptr, QStringLiteral("um"));
             Tree->Items()->Add(nullptr, QStringLiteral("dois"));
             const TNotifyEvent Raise = T.Handler("TTreeView");
             Tree->OnAdvancedCustomDrawItem =
                 TTVAdvancedCustomDrawItemEvent([Raise](TObject* Sender, TTreeNode*, TCustomDrawState,
                                                        TCustomDrawStage, bool&, bool&) { Raise(Sender); });
             return Tree->Widget();
         },
         false},
    };
    const auto RepaintAll = [](QWidget* W) {
        // repaint paints at once, where update would wait for the event loop and blur the line
        // between inside and after the paint. The children are included because the drawing may
        // happen in one of them, such as a viewport.
        W->repaint();
        for (QWidget* Child : W->findChildren<QWidget*>())
            Child->repaint();
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        TearDown();
        SetUp();
        Fail = true;
        Runs = 0;
        QWidget* W = C.Build(*this);
        QApplication::processEvents();

        TScriptedInteraction Script;
        Script.ExpectMessage(QString::fromLatin1(C.Name) + " falhou.").OfType(mtError);
        {
            const rtl::TInteractionGuard Guard(Script);
            RepaintAll(W);
            // Shows that the handler really ran, without which the empty records on the next line
            // would prove nothing. The exact number depends on how many items and widgets are
            // painted.
            EXPECT_GT(Runs, 0);
            EXPECT_TRUE(Script.Records().empty()) << "shown inside the paint";
            // The held message comes out here. The two further rounds raise again, and the last
            // processEvents gives a repeated message the chance to appear, so that the count of 1
            // below means something.
            QApplication::processEvents();
            RepaintAll(W);
            RepaintAll(W);
            QApplication::processEvents();
        }
        EXPECT_EQ(Script.Verify().toStdString(), "");
        EXPECT_EQ(Script.Records().size(), 1u);

        // Just for handlers that paint the whole control: one item drawn well says nothing about
        // the others. Here a clean paint comes first, then a failing one, and the message must
        // show a second time.
        if (C.Whole) {
            Fail = false;
            RepaintAll(W);
            Fail = true;
            TScriptedInteraction Again;
            Again.ExpectMessage(QString::fromLatin1(C.Name) + " falhou.").OfType(mtError);
            {
                const rtl::TInteractionGuard Guard(Again);
                RepaintAll(W);
                QApplication::processEvents();
            }
            EXPECT_EQ(Again.Verify().toStdString(), "");
        }
    }
}
