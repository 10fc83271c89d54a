// TnFrmFullScreenBase: screen-sized borderless form, fade-in on the first show, Esc closes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <vector>

#include "core/nTimer_U.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "tests/support/TestUtil.h"
#include "ui/nActionList_U.h"
#include "ui/nFrmFullScreenBase_U.h"

namespace {

// Records what the form looks like when the fade completes, then passes control to the base
// handler, so the tests see both the number of completions and the state at that moment.
class TFormaContada : public TnFrmFullScreenBase {
public:
    explicit TFormaContada(TComponent* AOwner = nullptr) : TnFrmFullScreenBase(AOwner) {}
    void OnCompleteShow() override {
        Opacidades.push_back(AlphaBlendValue());
        // Read before the base call because the timer is still running here and is off once the
        // tick is over; reading it afterwards would lose that difference.
        TimerLigadoAntes = Timer->Enabled();
        TnFrmFullScreenBase::OnCompleteShow();
    }
    std::vector<int> Opacidades;  // the opacity at each OnCompleteShow
    bool TimerLigadoAntes = false;
};

class FrmFullScreenBase : public ::testing::Test {
protected:
    // A fixed size has to be in place before a form is created, so the expected bounds don't
    // depend on the monitor the tests run on.
    void SetUp() override { nFrmFullScreenBase_U::DefinirTamanhoTela(1366, 768); }
    // The size is shared by the whole process, so it is cleared here to keep later tests on the
    // real screen size.
    void TearDown() override { nFrmFullScreenBase_U::DefinirTamanhoTela(0, 0); }

    // sendEvent delivers the key before it returns, so the caller can check the form on the next
    // line without focus or an event loop.
    static void Tecla(TCustomForm& F, int Key) {
        QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
        QApplication::sendEvent(F.Widget(), &Press);
    }
};

TEST_F(FrmFullScreenBase, CreatedBorderlessTransparentAndScreenSized) {
    // The form has no owner, so the unique_ptr is what frees it.
    std::unique_ptr<TFormaContada> F(rtl::CreateForm<TFormaContada>(nullptr));
    EXPECT_EQ(F->BoundsRect(), rtl::Bounds(0, 0, 1366, 768));
    EXPECT_EQ(F->BorderStyle(), bsNone);
    EXPECT_TRUE(F->KeyPreview());
    EXPECT_TRUE(F->AlphaBlend());
    EXPECT_EQ(F->AlphaBlendValue(), 0);
    EXPECT_DOUBLE_EQ(F->Widget()->windowOpacity(), 0.0);
    EXPECT_EQ(F->Color(), clGradientInactiveCaption);
    EXPECT_EQ(F->Timer->Interval(), 1u);
    EXPECT_FALSE(F->Timer->Enabled());
    EXPECT_EQ(F->nActionList->ActionCount(), 0);
    EXPECT_TRUE(F->Esmaecer());
}

TEST_F(FrmFullScreenBase, ScreenSizeFollowsTheScreenWhenNotSet) {
    nFrmFullScreenBase_U::DefinirTamanhoTela(0, 0);
    EXPECT_EQ(nFrmFullScreenBase_U::LarguraTela(), rtl::Screen().Width());
    EXPECT_EQ(nFrmFullScreenBase_U::AlturaTela(), rtl::Screen().Height());
    // A negative height counts as not set, so the height comes from the screen even though a width
    // is given.
    nFrmFullScreenBase_U::DefinirTamanhoTela(1920, -1);
    EXPECT_EQ(nFrmFullScreenBase_U::AlturaTela(), rtl::Screen().Height());
}

// Six ticks of 40 reach 240 (opaque to 240 of 255); OnCompleteShow runs once there and stops the
// timer; later ticks change nothing.
TEST_F(FrmFullScreenBase, FadeStepsBy40To240ThenCompletesOnce) {
    std::unique_ptr<TFormaContada> F(rtl::CreateForm<TFormaContada>(nullptr));
    F->Show();
    EXPECT_TRUE(F->Timer->Enabled());
    EXPECT_FALSE(F->Esmaecer());
    std::vector<int> Passos;
    for (int I = 0; I < 8; ++I) {
        // The handler is called by hand instead of waiting for the 1 ms timer, which makes the
        // number of steps exact.
        F->TimerTimer(F->Timer);
        Passos.push_back(F->AlphaBlendValue());
    }
    EXPECT_EQ(Passos, (std::vector<int>{40, 80, 120, 160, 200, 240, 240, 240}));
    // One entry of 240 proves that ticks seven and eight did not complete the show again.
    EXPECT_EQ(F->Opacidades, std::vector<int>{240});
    EXPECT_TRUE(F->TimerLigadoAntes);
    EXPECT_FALSE(F->Timer->Enabled());
    // 240 of 255 is about 0.941; the tolerance leaves room for rounding in the window's opacity.
    EXPECT_NEAR(F->Widget()->windowOpacity(), 240.0 / 255.0, 0.01);
}

TEST_F(FrmFullScreenBase, SecondShowDoesNotFade) {
    std::unique_ptr<TFormaContada> F(rtl::CreateForm<TFormaContada>(nullptr));
    F->Show();
    // Six ticks finish the fade (6 * 40 = 240), so the second Show starts from a completed form.
    for (int I = 0; I < 6; ++I) {
        F->TimerTimer(F->Timer);
    }
    F->Hide();
    F->Show();
    EXPECT_FALSE(F->Timer->Enabled());
    EXPECT_EQ(F->AlphaBlendValue(), 240);
    // The single entry comes from the first show; showing again adds no completion.
    EXPECT_EQ(F->Opacidades.size(), 1u);
}

TEST_F(FrmFullScreenBase, EscClosesOtherKeysDoNot) {
    std::unique_ptr<TFormaContada> F(rtl::CreateForm<TFormaContada>(nullptr));
    F->Show();
    Tecla(*F, Qt::Key_Return);
    Tecla(*F, Qt::Key_A);
    EXPECT_TRUE(F->Visible());
    Tecla(*F, Qt::Key_Escape);
    EXPECT_FALSE(F->Visible());
}

TEST_F(FrmFullScreenBase, EscEndsTheModalShow) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    std::unique_ptr<TFormaContada> F(rtl::CreateForm<TFormaContada>(nullptr));
    // This step runs inside ShowModal, while the form is open, so it must close the form itself
    // for the call below to return.
    Script.ExpectModal("nFrmFullScreenBase").Do([](TModalWindow& W) {
        auto& Form = dynamic_cast<TFormaContada&>(W);
        EXPECT_TRUE(Form.Timer->Enabled());
        Tecla(Form, Qt::Key_Escape);
    });
    EXPECT_EQ(F->ShowModal(), mrCancel);
    EXPECT_EQ(Script.Verify(), QString());
}

}  // namespace
