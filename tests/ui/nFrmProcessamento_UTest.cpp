// The busy display: the two forms as built, the counted start and end (one display for nested
// starts, an unmatched end ignored), the animation through the main thread, and an end that
// returns while the animation thread waits on the main thread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/classes/Thread.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "tests/support/TestUtil.h"
#include "ui/nFrmProcessamento_U.h"
#include "ui/nFrmShadow_U.h"
#include "ui/nLabel_U.h"
#include "ui/nPanel_U.h"
#include "ui/nProgressRadial_U.h"

namespace {

// Visible top-level windows of that name.
int Janelas(const char* Nome) {
    // Names are compared exactly and hidden windows are skipped, so 0 means that no such window is
    // on show, not that none exists.
    int N = 0;
    for (const QWidget* W : QApplication::topLevelWidgets()) {
        if (W->isVisible() && W->objectName() == QLatin1String(Nome))
            ++N;
    }
    return N;
}

// Runs the main thread's event loop in slices of up to 5 ms, which is what lets calls queued by
// the animation thread run. Pronto is tested first, so a condition that already holds returns
// without handling events. After 10 s it gives up with false, and the test fails instead of
// hanging.
bool ServirAte(const std::function<bool()>& Pronto) {
    QDeadlineTimer Limite(10000);
    while (!Pronto()) {
        if (Limite.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class nFrmProcessamento_UTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shadow's bounds and the centred position expected in the tests are worked out from
        // these numbers.
        Principal.SetBounds(100, 50, 600, 400);
        rtl::Application().SetMainForm(&Principal);
    }
    void TearDown() override {
        // The level lives outside the fixture. A test that stops at a failed assertion can leave
        // starts open, and each call closes one, so the loop runs until the next test can begin at
        // 0.
        while (nFrmProcessamento_U::NivelProcessamento() > 0)
            nFrmProcessamento_U::FinalizarProcessamento();
        rtl::Application().SetMainForm(nullptr);
        // One test installs a handler that captures a local by reference. It must not stay
        // installed once that local is gone.
        rtl::SetWakeMainThread(WakeAnterior);
    }
    // Null while no display is running, so the tests assert on it before going through the
    // pointer.
    static TnFrmProcessamento* Janela() {
        TnThreadProc* T = nFrmProcessamento_U::ThreadProcessamento();
        return T != nullptr ? T->Frm() : nullptr;
    }

    TForm Principal;
    // Read when the fixture is constructed, before a test body can replace the handler.
    const TNotifyEvent WakeAnterior = rtl::WakeMainThread();
};

}  // namespace

TEST_F(nFrmProcessamento_UTest, TheFormsAreBuiltAsDesigned) {
    // Built directly on the stack, without a start, so no thread or shadow takes part in these
    // checks.
    TnFrmProcessamento Frm;
    EXPECT_EQ(Frm.Name(), QStringLiteral("nFrmProcessamento"));
    EXPECT_EQ(Frm.Caption(), QStringLiteral("Processando..."));
    EXPECT_EQ(Frm.BorderStyle(), bsNone);
    EXPECT_EQ(Frm.ClientWidth(), 345);
    EXPECT_EQ(Frm.ClientHeight(), 70);
    EXPECT_EQ(Frm.Position(), poMainFormCenter);
    EXPECT_EQ(Frm.Color(), clGreen);
    EXPECT_TRUE(Frm.TransparentColor());
    EXPECT_EQ(Frm.TransparentColorValue(), clGreen);
    EXPECT_TRUE(Frm.Widget()->testAttribute(Qt::WA_TranslucentBackground)) << "only the panel shows";
    EXPECT_EQ(Frm.Font()->Name(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(Frm.Font()->Height(), -11);

    EXPECT_EQ(Frm.nPanel->Parent(), &Frm);
    EXPECT_EQ(Frm.nPanel->BoundsRect(), rtl::Bounds(9, 10, 328, 50));
    EXPECT_EQ(Frm.nLabel->Parent(), Frm.nPanel);
    EXPECT_EQ(Frm.nLabel->BoundsRect(), rtl::Bounds(48, 9, 245, 32));
    EXPECT_FALSE(Frm.nLabel->AutoSize());
    EXPECT_TRUE(Frm.nLabel->WordWrap());
    EXPECT_EQ(Frm.nLabel->Caption(), QStringLiteral("Processando..."));
    EXPECT_EQ(Frm.nLabel->Font()->Color(), rtl::RGB(58, 58, 58));
    EXPECT_EQ(Frm.nLabel->Font()->Name(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(Frm.nProgressRadial->Parent(), Frm.nPanel);
    EXPECT_EQ(Frm.nProgressRadial->BoundsRect(), rtl::Bounds(8, 9, 32, 32));
    Frm.SetarTexto(QStringLiteral("Gravando"));
    EXPECT_EQ(Frm.nLabel->Caption(), QStringLiteral("Gravando"));

    // With a main form set, the shadow takes that form's bounds instead of its designed size. It
    // has no owner, so the test deletes it.
    TnFrmShadow* Sombra = rtl::CreateForm<TnFrmShadow>(nullptr);
    EXPECT_EQ(Sombra->Caption(), QStringLiteral("Shadow"));
    EXPECT_EQ(Sombra->BorderStyle(), bsNone);
    EXPECT_EQ(Sombra->Color(), clGray);
    EXPECT_TRUE(Sombra->AlphaBlend());
    EXPECT_EQ(Sombra->AlphaBlendValue(), 130);
    EXPECT_EQ(Sombra->BoundsRect(), Principal.BoundsRect()) << "laid over the main form";
    delete Sombra;

    // Without a main form to cover, the shadow keeps its designed client size of 862 x 606.
    rtl::Application().SetMainForm(nullptr);
    TnFrmShadow* SemPrincipal = rtl::CreateForm<TnFrmShadow>(nullptr);
    EXPECT_EQ(SemPrincipal->ClientWidth(), 862);
    EXPECT_EQ(SemPrincipal->ClientHeight(), 606);
    delete SemPrincipal;
}

TEST_F(nFrmProcessamento_UTest, NestedStartsShowOneDisplayWithTheFirstTextUntilTheLastEnd) {
    nFrmProcessamento_U::IniciarProcessamento(QStringLiteral("A"));
    TnThreadProc* Thread = nFrmProcessamento_U::ThreadProcessamento();
    ASSERT_NE(Thread, nullptr);
    EXPECT_TRUE(Thread->Started());
    EXPECT_EQ(Thread->Priority(), tpTimeCritical);
    // The second start only raises the level to 2: the thread stays the same object and the text
    // "B" is not shown.
    nFrmProcessamento_U::IniciarProcessamento(QStringLiteral("B"));
    EXPECT_EQ(nFrmProcessamento_U::ThreadProcessamento(), Thread);
    EXPECT_EQ(nFrmProcessamento_U::NivelProcessamento(), 2);

    EXPECT_EQ(Janelas("nFrmShadow"), 1);
    EXPECT_EQ(Janelas("nFrmProcessamento"), 1);
    EXPECT_EQ(Thread->FrmSw()->BoundsRect(), Principal.BoundsRect());
    TnFrmProcessamento* Frm = Thread->Frm();
    EXPECT_EQ(Frm->nLabel->Caption(), QStringLiteral("A"));
    // Centred on the main form's 600 x 400 at (100, 50).
    EXPECT_EQ(Frm->Left(), 100 + (600 - 345) / 2);
    // 400 - 70 leaves 330, half of it 165, so the top is 215. Across, 600 - 345 leaves 255, which
    // integer division halves to 127, so the left is 227.
    EXPECT_EQ(Frm->Top(), 50 + (400 - 70) / 2);
    EXPECT_NE(Frm->nProgressRadial->Shapes(0), nullptr) << "the dots exist once the window shows";

    // Level 2 goes to 1 and the window stays. The next end reaches 0 and takes down both windows
    // and the thread, so Thread and Frm are not used after it.
    nFrmProcessamento_U::FinalizarProcessamento();
    EXPECT_EQ(Janelas("nFrmProcessamento"), 1);
    nFrmProcessamento_U::FinalizarProcessamento();
    EXPECT_EQ(nFrmProcessamento_U::ThreadProcessamento(), nullptr);
    EXPECT_EQ(Janelas("nFrmShadow"), 0);
    EXPECT_EQ(Janelas("nFrmProcessamento"), 0);

    // An unmatched end does nothing: the next start shows the display again.
    nFrmProcessamento_U::FinalizarProcessamento();
    // The level stops at 0. Were it to fall to -1, the start below would only bring it back to 0.
    EXPECT_EQ(nFrmProcessamento_U::NivelProcessamento(), 0);
    nFrmProcessamento_U::IniciarProcessamento(QStringLiteral("C"));
    ASSERT_NE(Janela(), nullptr);
    EXPECT_EQ(Janela()->nLabel->Caption(), QStringLiteral("C"));
    EXPECT_EQ(Janelas("nFrmProcessamento"), 1);
    nFrmProcessamento_U::FinalizarProcessamento();
    EXPECT_EQ(Janelas("nFrmProcessamento"), 0);
}

TEST_F(nFrmProcessamento_UTest, TheEndReturnsWhileTheThreadWaitsInSynchronize) {
    // Atomic because the wake handler is called from the animation thread while the main thread
    // polls the count.
    std::atomic<int> Pedidos{0};
    // This handler only counts. It does not prompt the main thread to serve the queue, so the
    // request stays pending.
    rtl::SetWakeMainThread([&](TObject*) { ++Pedidos; });
    nFrmProcessamento_U::IniciarProcessamento(QStringLiteral("A"));
    ASSERT_NE(Janela(), nullptr);
    int Passos = 0;
    // Steps run on the main thread, so this assignment cannot overlap one, and Passos can be a
    // plain int.
    Janela()->nProgressRadial->OnIncProgress = [&](TObject*) { ++Passos; };

    // No events are handled here, so the first step stays queued: the thread waits for us.
    QDeadlineTimer Limite(10000);
    while (Pedidos == 0 && !Limite.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Exactly one: the thread is blocked in its first request and cannot make a second until that
    // one has been served.
    ASSERT_EQ(Pedidos.load(), 1);
    EXPECT_EQ(Passos, 0);

    // The end has to serve the queued step while it waits for the thread. Otherwise each would
    // wait for the other and this call would not return.
    nFrmProcessamento_U::FinalizarProcessamento();
    EXPECT_EQ(Passos, 1) << "the waiting step ran while the end waited";
    EXPECT_EQ(nFrmProcessamento_U::ThreadProcessamento(), nullptr);
    EXPECT_EQ(Janelas("nFrmProcessamento"), 0);
}

TEST_F(nFrmProcessamento_UTest, TheAnimationAdvancesWhileTheMainThreadServesAndAFailingStepEndsIt) {
    nFrmProcessamento_U::IniciarProcessamento(QStringLiteral("A"));
    ASSERT_NE(Janela(), nullptr);
    int Passos = 0;
    Janela()->nProgressRadial->OnIncProgress = [&](TObject*) { ++Passos; };
    // Two steps show that the thread goes on after its first. The test is >= because one slice of
    // events may serve more than one.
    EXPECT_TRUE(ServirAte([&] { return Passos >= 2; }));
    // From here the next step throws on the main thread, and that has to end the animation loop.
    Janela()->nProgressRadial->OnIncProgress = [](TObject*) {
        throw EInvalidOperation(QStringLiteral("passo falhou"));
    };
    // The thread object outlives its own run, so Finished can be polled through this pointer until
    // the display is ended.
    TnThreadProc* Thread = nFrmProcessamento_U::ThreadProcessamento();
    EXPECT_TRUE(ServirAte([&] { return Thread->Finished(); }));
    EXPECT_FALSE(Thread->FatalException()) << "the failure is dropped";
    EXPECT_EQ(Janelas("nFrmProcessamento"), 1) << "the windows stay until the end";
    // The end must also work when the thread has already finished by itself.
    nFrmProcessamento_U::FinalizarProcessamento();
    EXPECT_EQ(Janelas("nFrmShadow"), 0);
}
