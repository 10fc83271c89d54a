// Forms: modal runs through the interaction service, modal results, Close and its actions,
// Release, the form events, Position, creation by class name; scroll boxes and frames.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <memory>

#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"

// A dialog built in code, as the system's forms are.
class TTesteDialogo : public TForm {
    TARNEX_CLASS(TTesteDialogo, TForm)
public:
    explicit TTesteDialogo(TComponent* AOwner = nullptr) : TForm(AOwner) {
        SetCaption("Diálogo de teste");
        SetBounds(0, 0, 300, 120);
        Nome = new TEdit(this);
        Nome->SetName("edtNome");
        Nome->SetParent(this);
        Ok = AddButton("btnOk", mrOk);
        Ok->SetDefault(true);
        Cancelar = AddButton("btnCancelar", mrCancel);
        Cancelar->SetCancel(true);
        OnCreate = [this](TObject*) { Log << "create"; };
        OnShow = [this](TObject*) { Log << "show"; };
        OnHide = [this](TObject*) { Log << "hide"; };
        OnClose = [this](TObject*, TCloseAction& Action) {
            Log << "close";
            Action = CloseAction;
        };
        OnCloseQuery = [this](TObject*, bool& CanClose) { CanClose = AllowClose; };
    }
    TButton* AddButton(const char* Name, TModalResult Result) {
        auto* Button = new TButton(this);
        Button->SetName(Name);
        Button->SetParent(this);
        Button->SetModalResult(Result);
        return Button;
    }
    TEdit* Nome;
    TButton* Ok;
    TButton* Cancelar;
    QStringList Log;
    bool AllowClose = true;
    TCloseAction CloseAction = caHide;
};

TARNEX_IMPLEMENT_CLASS(TTesteDialogo) {}

namespace {

std::string Faults(const TScriptedInteraction& Script) {
    return Script.Verify().toStdString();
}

void SendKey(QWidget* Widget, int QtKey) {
    QKeyEvent Press(QEvent::KeyPress, QtKey, Qt::NoModifier);
    QApplication::sendEvent(Widget, &Press);
}

class FormsTest : public ::testing::Test {
protected:
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard{Script};
};

}  // namespace

TEST_F(FormsTest, ButtonModalResultEndsTheModalRun) {
    struct Case {
        const char* Button;
        TModalResult Result;
    };
    const Case Cases[] = {{"btnOk", mrOk}, {"btnCancelar", mrCancel}};
    for (const Case& C : Cases) {
        TTesteDialogo Form;
        Form.SetName("dlgTeste");
        Script.ExpectModal("dlgTeste").Do([&](TModalWindow& W) {
            EXPECT_TRUE(Form.Visible());
            EXPECT_TRUE(Form.Modal());
            TLiveWindow(W).Click(C.Button);
        });
        EXPECT_EQ(Form.ShowModal(), C.Result) << C.Button;
        EXPECT_FALSE(Form.Visible()) << C.Button;
        EXPECT_EQ(Form.Log.join(",").toStdString(), "show,close,hide") << C.Button;
    }
    EXPECT_EQ(Faults(Script), "");
}

TEST_F(FormsTest, OnClickAndOnCloseQueryMayKeepTheFormOpen) {
    TTesteDialogo Form;
    Form.SetName("dlgTeste");
    bool Valid = false;
    Form.Ok->OnClick = [&](TObject*) {
        if (!Valid) {
            Form.SetModalResult(mrNone);  // the platform's way to refuse from the button
        }
    };
    Script.ExpectModal("dlgTeste").Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.Click("btnOk");
        EXPECT_EQ(W.ModalResult(), mrNone);
        Form.AllowClose = false;
        Form.SetModalResult(mrRetry);  // by code; OnCloseQuery refuses
        EXPECT_EQ(W.ModalResult(), mrNone);
        EXPECT_TRUE(Form.Visible());
        Form.AllowClose = true;
        Valid = true;
        Live.Click("btnOk");
    });
    EXPECT_EQ(Form.ShowModal(), mrOk);
    EXPECT_EQ(Faults(Script), "");
}

TEST_F(FormsTest, EnterClicksTheDefaultButtonAndEscTheCancelButton) {
    struct Case {
        int Key;
        TModalResult Result;
    };
    for (const Case& C : {Case{Qt::Key_Return, mrOk}, Case{Qt::Key_Escape, mrCancel}}) {
        TTesteDialogo Form;
        Form.SetName("dlgTeste");
        Form.SetKeyPreview(true);
        int KeyDowns = 0;
        Form.OnKeyDown = [&](TObject*, Word&, TShiftState) { ++KeyDowns; };
        Script.ExpectModal("dlgTeste").Do([&](TModalWindow&) {
            EXPECT_EQ(Form.ActiveControl(), Form.Nome);  // the first tab stop
            SendKey(Form.Nome->Widget(), C.Key);
        });
        EXPECT_EQ(Form.ShowModal(), C.Result) << C.Key;
        EXPECT_EQ(KeyDowns, 0) << "the button took the key first";
    }
    EXPECT_EQ(Faults(Script), "");
}

TEST_F(FormsTest, CloseOfAModalFormIsCancel) {
    TTesteDialogo Form;
    Form.SetName("dlgTeste");
    Script.ExpectModal("dlgTeste").Do([&](TModalWindow&) { Form.Close(); });
    EXPECT_EQ(Form.ShowModal(), mrCancel);
    EXPECT_EQ(Faults(Script), "");
}

TEST(FormsModal, ExecModalRunsItsOwnLoopUntilAResultSticks) {
    TTesteDialogo Form;
    bool Refuse = true;
    Form.Ok->OnClick = [&](TObject*) {
        if (Refuse) {
            Refuse = false;
            Form.SetModalResult(mrNone);
            QTimer::singleShot(0, Form.Widget(), [&] { Form.Ok->Click(); });
        }
    };
    QTimer::singleShot(0, Form.Widget(), [&] { Form.Ok->Click(); });
    EXPECT_EQ(Form.ExecModal(), mrOk);
    EXPECT_FALSE(Refuse);
    EXPECT_FALSE(Form.Visible());
}

TEST(FormsModal, WithoutAScriptTheDefaultAnswersAndNothingShows) {
    THeadlessInteraction Headless;
    const rtl::TInteractionGuard Guard(Headless);
    const rtl::TInteractionLog Previous = rtl::SetInteractionLog([](const QString&) {});
    TTesteDialogo Form;
    EXPECT_EQ(Form.ShowModal(), mrCancel);
    EXPECT_TRUE(Form.Log.isEmpty());
    rtl::SetInteractionLog(Previous);
}

TEST(FormsModal, AVisibleFormCannotBecomeModal) {
    TTesteDialogo Form;
    Form.Show();
    EXPECT_THROW(Form.ShowModal(), EInvalidControlOperation);
}

TEST(FormsClose, CloseActionsAndCloseQuery) {
    struct Case {
        const char* Name;
        bool Allow;
        TCloseAction Action;
        bool Visible;
        TWindowState State;
        const char* Log;
    };
    const Case Cases[] = {
        {"hide", true, caHide, false, wsNormal, "show,close,hide"},
        {"none", true, caNone, true, wsNormal, "show,close"},
        {"minimize", true, caMinimize, true, wsMinimized, "show,close"},
        {"refused", false, caHide, true, wsNormal, "show"},
    };
    for (const Case& C : Cases) {
        TTesteDialogo Form;
        Form.AllowClose = C.Allow;
        Form.CloseAction = C.Action;
        Form.Show();
        Form.Close();
        EXPECT_EQ(Form.Visible(), C.Visible) << C.Name;
        EXPECT_EQ(Form.WindowState(), C.State) << C.Name;
        EXPECT_EQ(Form.Log.join(",").toStdString(), C.Log) << C.Name;
    }
}

TEST(FormsClose, CaFreeAndReleaseFreeAfterTheCurrentEvent) {
    for (const bool ByRelease : {false, true}) {
        auto* Form = new TTesteDialogo(nullptr);
        bool Destroyed = false;
        Form->OnDestroy = [&](TObject*) { Destroyed = true; };
        QPointer<QWidget> Widget = Form->Widget();
        Form->Show();
        if (ByRelease) {
            Form->Release();
        } else {
            Form->CloseAction = caFree;
            Form->Close();
        }
        EXPECT_FALSE(Destroyed) << ByRelease;  // still there while the event runs
        EXPECT_FALSE(Widget.isNull());
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(Destroyed) << ByRelease;
        EXPECT_TRUE(Widget.isNull()) << ByRelease;
    }
}

TEST(FormsClose, ReleaseOfAFormFreedMeanwhileDoesNothing) {
    auto* Form = new TTesteDialogo(nullptr);
    Form->Release();
    delete Form;
    // A form made now likely takes the freed one's place: the queued free must not reach it.
    auto* Other = new TTesteDialogo(nullptr);
    bool Destroyed = false;
    Other->OnDestroy = [&](TObject*) { Destroyed = true; };
    QPointer<QWidget> Widget = Other->Widget();
    QCoreApplication::sendPostedEvents();  // the queued free went with the window
    EXPECT_FALSE(Destroyed);
    EXPECT_FALSE(Widget.isNull());
    delete Other;
    EXPECT_TRUE(Destroyed);
}

TEST(FormsClose, TheWindowCloseButtonGoesThroughClose) {
    TTesteDialogo Form;
    Form.AllowClose = false;
    Form.Show();
    QCloseEvent Event;
    QApplication::sendEvent(Form.Widget(), &Event);
    EXPECT_TRUE(Form.Visible());
    Form.AllowClose = true;
    QApplication::sendEvent(Form.Widget(), &Event);
    EXPECT_FALSE(Form.Visible());
    EXPECT_EQ(Form.Log.join(",").toStdString(), "show,close,hide");
}

TEST(FormsEvents, CreateShowActivateDeactivateDestroy) {
    QStringList Log;
    auto* Form = rtl::CreateForm<TTesteDialogo>(nullptr);
    EXPECT_EQ(Form->Log.join(",").toStdString(), "create");
    Form->OnActivate = [&](TObject*) { Log << "activate"; };
    Form->OnDeactivate = [&](TObject*) { Log << "deactivate"; };
    Form->OnDestroy = [&](TObject*) { Log << "destroy"; };
    Form->Show();
    QEvent Activate(QEvent::WindowActivate);
    QApplication::sendEvent(Form->Widget(), &Activate);
    QEvent Deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(Form->Widget(), &Deactivate);
    delete Form;
    EXPECT_EQ(Log.join(",").toStdString(), "activate,deactivate,destroy");
}

TEST(FormsCreate, ByClassNameNamesTheFormAfterTheClass) {
    rtl::RegisterClass(TTesteDialogo::StaticClass());
    rtl::RegisterClass(TPanel::StaticClass());
    TComponent Owner;
    TCustomForm* Form = rtl::CreateFormByClassName("ttestedialogo", &Owner);
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->Name(), "frmTesteDialogo");
    EXPECT_EQ(Form->Widget()->objectName(), "frmTesteDialogo");
    EXPECT_EQ(Form->Owner(), &Owner);
    EXPECT_EQ(static_cast<TTesteDialogo*>(Form)->Log.join(",").toStdString(), "create");
    EXPECT_THROW(rtl::CreateFormByClassName("TNaoExiste", nullptr), EClassNotFound);
    EXPECT_THROW(rtl::CreateFormByClassName("TPanel", nullptr), EInvalidCast);
}

TEST(FormsScale, DesignPixelsFollowTheScreensPixelsPerInch) {
    TScreen& S = rtl::Screen();
    const int Previous = S.PixelsPerInch();
    S.SetPixelsPerInch(120);
    auto Form = std::unique_ptr<TTesteDialogo>(rtl::CreateForm<TTesteDialogo>(nullptr));
    S.SetPixelsPerInch(Previous);
    // 300 x 120 and the 75 x 25 buttons at 120 / 96, truncated.
    EXPECT_EQ(Form->Width(), 375);
    EXPECT_EQ(Form->Height(), 150);
    EXPECT_EQ(Form->Ok->Width(), 93);
    EXPECT_EQ(Form->Ok->Height(), 31);
    EXPECT_EQ(Form->PixelsPerInch(), 120);
    EXPECT_EQ(Form->Log.join(",").toStdString(), "create");

    auto Fixed = std::make_unique<TTesteDialogo>(nullptr);
    Fixed->SetScaled(false);
    S.SetPixelsPerInch(120);
    Fixed->AfterConstruction();
    S.SetPixelsPerInch(Previous);
    EXPECT_EQ(Fixed->Width(), 300);
}

TEST(FormsPosition, PlacesTheFormWhenShown) {
    const TScreen& S = rtl::Screen();
    TForm Owner;
    Owner.SetBounds(100, 100, 400, 300);
    struct Case {
        const char* Name;
        TPosition Position;
        TComponent* Owner;
        TPoint At;
    };
    const Case Cases[] = {
        {"designed", poDesigned, nullptr, {7, 9}},
        {"screen", poScreenCenter, nullptr, {(S.Width() - 200) / 2, (S.Height() - 100) / 2}},
        {"owner", poOwnerFormCenter, &Owner, {200, 200}},
        {"owner without a form", poOwnerFormCenter, nullptr, {(S.Width() - 200) / 2, (S.Height() - 100) / 2}},
    };
    for (const Case& C : Cases) {
        TForm Form(C.Owner);
        Form.SetBounds(7, 9, 200, 100);
        Form.SetPosition(C.Position);
        Form.Show();
        EXPECT_EQ(Form.Left(), C.At.X) << C.Name;
        EXPECT_EQ(Form.Top(), C.At.Y) << C.Name;
    }
}

TEST(FormsLook, CaptionAndBorderStyleReachTheWindow) {
    TForm Form;
    Form.SetCaption("Relatórios");
    EXPECT_EQ(Form.Widget()->windowTitle(), "Relatórios");
    EXPECT_TRUE(Form.Widget()->isWindow());
    Form.SetBorderStyle(bsDialog);
    EXPECT_EQ(Form.Widget()->windowType(), Qt::Dialog);
    Form.SetBorderStyle(bsNone);
    EXPECT_TRUE(Form.Widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(Form.Visible());
}

TEST(FormsLook, WithoutTheSystemMenuTheTitleBarHasNoButtons) {
    for (TFormBorderStyle Style : {bsDialog, bsSizeable}) {
        TForm Form;
        Form.SetBorderStyle(Style);
        EXPECT_EQ(Form.BorderIcons(), (TBorderIcons{biSystemMenu, biMinimize, biMaximize}));
        EXPECT_FALSE(Form.Widget()->windowFlags().testFlag(Qt::CustomizeWindowHint));
        const Qt::WindowType Type = Form.Widget()->windowType();
        Form.SetBorderIcons({biMinimize});
        const Qt::WindowFlags Flags = Form.Widget()->windowFlags();
        EXPECT_EQ(Form.Widget()->windowType(), Type);
        EXPECT_TRUE(Flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(Flags.testFlag(Qt::WindowTitleHint));
        for (Qt::WindowType Button : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint,
                                      Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint}) {
            EXPECT_FALSE(Flags.testFlag(Button)) << Button;
        }
        // Changing the border style keeps the choice; the system menu brings the buttons back.
        Form.SetBorderStyle(bsSingle);
        EXPECT_TRUE(Form.Widget()->windowFlags().testFlag(Qt::CustomizeWindowHint));
        Form.SetBorderIcons({biSystemMenu});
        EXPECT_FALSE(Form.Widget()->windowFlags().testFlag(Qt::CustomizeWindowHint));
    }
    // The window manager can still close such a window: Close as always.
    TTesteDialogo Form;
    Form.SetBorderIcons({});
    Form.Show();
    QCloseEvent Event;
    QApplication::sendEvent(Form.Widget(), &Event);
    EXPECT_FALSE(Form.Visible());
    EXPECT_EQ(Form.Log.join(",").toStdString(), "show,close,hide");
}

TEST(FormsScrollBox, ClientAreaLeavesOutTheBorderAndTheRangeGrowsWithTheChildren) {
    TForm Form;
    Form.SetBounds(0, 0, 300, 200);
    auto* Box = new TScrollBox(&Form);
    Box->SetParent(&Form);
    Box->SetAlign(alClient);
    auto* Top = new TPanel(&Form);
    Top->SetParent(Box);
    Top->SetAlign(alTop);
    EXPECT_EQ(Top->Width(), 296);
    Box->SetBorderStyle(bsNone);
    EXPECT_EQ(Top->Width(), 300);
    auto* Far = new TPanel(&Form);
    Far->SetParent(Box);
    Far->SetBounds(10, 500, 100, 50);
    EXPECT_EQ(Box->ClientWidget()->height(), 550);
    EXPECT_EQ(Far->Widget()->parentWidget(), Box->ClientWidget());
}

TEST(FormsScrollBox, TheVerticalBarScrollsWithinTheChildrensRangeByItsIncrement) {
    TForm Form;
    Form.SetBounds(0, 0, 300, 200);
    auto* Box = new TScrollBox(&Form);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 200, 104);
    TScrollBoxBar* Bar = Box->VertScrollBar();
    EXPECT_EQ(Bar->Increment(), 8);
    EXPECT_FALSE(Bar->IsScrollBarVisible());
    Bar->SetPosition(30);
    EXPECT_EQ(Bar->Position(), 0);
    auto* Far = new TPanel(&Form);
    Far->SetParent(Box);
    Far->SetBounds(0, 250, 100, 50);
    EXPECT_TRUE(Bar->IsScrollBarVisible());
    EXPECT_EQ(Bar->Range(), 300);
    Bar->SetIncrement(20);
    Bar->SetPosition(Bar->Position() + Bar->Increment());
    EXPECT_EQ(Bar->Position(), 20);
    // Held within 0 .. range - the visible height (100).
    Bar->SetPosition(1000);
    EXPECT_EQ(Bar->Position(), 200);
    Bar->SetPosition(-5);
    EXPECT_EQ(Bar->Position(), 0);
    // The children keep their place in the client area.
    EXPECT_EQ(Far->Top(), 250);
    // Children stacked at the top reach down the range too.
    Far->SetParent(nullptr);
    for (int I = 0; I < 6; ++I) {
        auto* Linha = new TPanel(&Form);
        Linha->SetParent(Box);
        Linha->SetAlign(alTop);
        Linha->SetHeight(30);
    }
    EXPECT_EQ(Bar->Range(), 180);
    EXPECT_TRUE(Bar->IsScrollBarVisible());
}

TEST(FormsScrollBox, TheWheelAsksOnMouseWheelAndAHandledOneScrollsNothingElse) {
    TForm Form;
    Form.SetBounds(0, 0, 300, 200);
    auto* Box = new TScrollBox(&Form);
    Box->SetParent(&Form);
    Box->SetBounds(0, 0, 200, 104);
    auto* Far = new TPanel(&Form);
    Far->SetParent(Box);
    Far->SetBounds(0, 250, 100, 50);
    Form.Show();
    QApplication::processEvents();
    QStringList Log;
    bool Tomar = true;
    Box->OnMouseWheel = [&](TObject* Sender, TShiftState Shift, Integer Delta, TPoint P, bool& Handled) {
        EXPECT_EQ(Sender, Box);
        Log << QStringLiteral("%1 %2 %3,%4").arg(Delta).arg(Shift.Contains(ssCtrl) ? "ctrl" : "-").arg(P.X).arg(P.Y);
        Handled = Tomar;
    };
    QWidget* Viewport = Box->ClientWidget()->parentWidget();
    const auto Roda = [&](int Delta, Qt::KeyboardModifiers Mods) {
        QWheelEvent E(QPointF(10, 20), Viewport->mapToGlobal(QPointF(10, 20)), QPoint(), QPoint(0, Delta), Qt::NoButton,
                      Mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport, &E);
    };
    Roda(-120, Qt::ControlModifier);
    EXPECT_EQ(Box->VertScrollBar()->Position(), 0);
    Tomar = false;
    Roda(-120, Qt::NoModifier);
    EXPECT_GT(Box->VertScrollBar()->Position(), 0);
    ASSERT_EQ(Log.size(), 2);
    EXPECT_TRUE(Log[0].startsWith(QStringLiteral("-120 ctrl "))) << Log[0].toStdString();
    EXPECT_TRUE(Log[1].startsWith(QStringLiteral("-120 - "))) << Log[1].toStdString();
}

TEST(FormsWheel, TheWheelReachingTheFormAsksOnMouseWheelAndAHandledOneStops) {
    TForm Form;
    Form.SetBounds(0, 0, 300, 200);
    Form.Show();
    QApplication::processEvents();
    QStringList Log;
    bool Tomar = true;
    Form.OnMouseWheel = [&](TObject* Sender, TShiftState Shift, Integer Delta, TPoint P, bool& Handled) {
        EXPECT_EQ(Sender, &Form);
        Log << QStringLiteral("%1 %2 %3,%4").arg(Delta).arg(Shift.Contains(ssShift) ? "shift" : "-").arg(P.X).arg(P.Y);
        Handled = Tomar;
    };
    const auto Roda = [&](int Delta, Qt::KeyboardModifiers Mods) {
        QWheelEvent E(QPointF(30, 40), Form.Widget()->mapToGlobal(QPointF(30, 40)), QPoint(), QPoint(0, Delta),
                      Qt::NoButton, Mods, Qt::NoScrollPhase, false);
        E.setAccepted(false);
        QApplication::sendEvent(Form.Widget(), &E);
        return E.isAccepted();
    };
    EXPECT_TRUE(Roda(120, Qt::ShiftModifier)) << "handled: taken";
    Tomar = false;
    Roda(-240, Qt::NoModifier);
    EXPECT_EQ(Log, (QStringList{QStringLiteral("120 shift 30,40"), QStringLiteral("-240 - 30,40")}));
    // Without a handler nothing is taken.
    Form.OnMouseWheel = {};
    EXPECT_FALSE(Form.DoMouseWheel(TShiftState(), 120, TPoint{0, 0}));
}
