// TnProgressRadial: where the dots lie, how the trail moves and falls back to idle, the timed
// step by the tick count, and the square rule.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMetaObject>
#include <array>
#include <string>

#include "core/nTimer_U.h"
#include "platform/os/Process.h"
#include "platform/widgets/Forms.h"
#include "ui/nProgressRadial_U.h"

namespace {

// Drives a ring of eight dots step by step and compares its colours, places and step counts with
// tables. The colours run from the idle grey through four darker greys to the black head of the
// trail. Tests that read colours build the dots by calling Configure directly, while another lets
// the showing of a form build them. The timed tests replace the tick source with a local variable,
// so time moves only when the test sets it.
constexpr TColor Ocioso = rtl::RGB(0xBF, 0xBF, 0xBF);
constexpr TColor A4 = rtl::RGB(0xA4, 0xA4, 0xA4);
constexpr TColor C7E = rtl::RGB(0x7E, 0x7E, 0x7E);
constexpr TColor C5D = rtl::RGB(0x5D, 0x5D, 0x5D);
constexpr TColor C40 = rtl::RGB(0x40, 0x40, 0x40);
constexpr TColor Preto = rtl::RGB(0, 0, 0);

// A 32 x 32 radial whose dots exist.
struct TRadial32 {
    // Configure makes the dots without a form being shown. The handler captures this, so the
    // object must stay where it was made: a copy would count its steps in the first one.
    TRadial32() {
        Radial.SetBounds(0, 0, 32, 32);
        Radial.Configure();
        Radial.OnIncProgress = [this](TObject*) { ++Passos; };
    }
    // Reads the fill colours by dot index and checks on the way that each outline has the colour
    // of its fill.
    std::array<TColor, 8> Cores() const {
        std::array<TColor, 8> R{};
        for (int I = 0; I < 8; ++I) {
            R[static_cast<size_t>(I)] = Radial.Shapes(I)->Brush()->Color();
            EXPECT_EQ(Radial.Shapes(I)->Pen()->Color(), R[static_cast<size_t>(I)]) << "dot " << I;
        }
        return R;
    }
    TnProgressRadial Radial;
    int Passos = 0;
};

// Takes the test's tick source away even when an ASSERT leaves early, since that source reads a
// local variable of the test.
struct TGuardaTick {
    ~TGuardaTick() { rtl::ResetTickCount(); }
};

}  // namespace

TEST(nProgressRadial_U, ShowingBuildsTheDotsOnTheCircleAndTheCentralDot) {
    TForm Form;
    auto* Radial = new TnProgressRadial(&Form);
    Radial->SetParent(&Form);
    Radial->SetBounds(0, 0, 32, 32);
    int Passos = 0;
    Radial->OnIncProgress = [&](TObject*) { ++Passos; };
    Radial->IncProgress();
    EXPECT_EQ(Passos, 1) << "OnIncProgress comes before the dots exist";
    EXPECT_EQ(Radial->Shapes(0), nullptr);

    Form.Show();
    QApplication::processEvents();
    struct Ponto {
        Integer Left, Top;
    };
    // Top left corners, clockwise from the leftmost dot, on a circle of radius 14 about (14, 14).
    // A diagonal dot is 14 * 0.707 = 9.9 away on each axis: 4.1 and 23.9, rounded to 4 and 24.
    const Ponto Esperados[8] = {{0, 14}, {4, 4}, {14, 0}, {24, 4}, {28, 14}, {24, 24}, {14, 28}, {4, 24}};
    for (int I = 0; I < 8; ++I) {
        const TShape* Dot = Radial->Shapes(I);
        ASSERT_NE(Dot, nullptr) << I;
        EXPECT_EQ(Dot->Left(), Esperados[I].Left) << "dot " << I;
        EXPECT_EQ(Dot->Top(), Esperados[I].Top) << "dot " << I;
        EXPECT_EQ(Dot->Width(), 5);
        EXPECT_EQ(Dot->Height(), 5);
        EXPECT_EQ(Dot->Shape(), stCircle);
        EXPECT_EQ(Dot->Brush()->Color(), Ocioso);
        EXPECT_EQ(Dot->Parent(), Radial);
        EXPECT_EQ(Dot->Owner(), Radial);
    }
    const TShape* Centro = Radial->ShapeCentral();
    ASSERT_NE(Centro, nullptr);
    EXPECT_EQ(Centro->BoundsRect(), rtl::Bounds(10, 10, 12, 12));
    EXPECT_EQ(Centro->Brush()->Color(), clWindow);
    EXPECT_EQ(Centro->Pen()->Color(), clWindow);

    // Built once: a second Configure replaces the dots instead of adding more.
    Radial->Configure();
    // The timer, eight dots and the centre; dots added instead of replaced would bring the count
    // to 19.
    EXPECT_EQ(Radial->ComponentCount(), 1 + 8 + 1);
}

TEST(nProgressRadial_U, EachStepMovesTheTrailAndEightStepsComeBack) {
    struct Case {
        int Passos;
        std::array<TColor, 8> Cores;
    };
    // After n steps, n above 0, the head is at dot (6 + n) mod 8: 1 gives 7, 2 wraps to 0, 9 gives
    // 7 again. Four fading dots trail it and the other three are idle.
    const Case Cases[] = {
        {0, {Ocioso, Ocioso, Ocioso, Ocioso, Ocioso, Ocioso, Ocioso, Ocioso}},
        {1, {Ocioso, Ocioso, Ocioso, A4, C7E, C5D, C40, Preto}},
        {2, {Preto, Ocioso, Ocioso, Ocioso, A4, C7E, C5D, C40}},
        // Back at positions 1..6: the head at 6 again; 7 and 0 were left idle on the way.
        {8, {Ocioso, Ocioso, A4, C7E, C5D, C40, Preto, Ocioso}},
        {9, {Ocioso, Ocioso, Ocioso, A4, C7E, C5D, C40, Preto}},
    };
    for (const Case& C : Cases) {
        TRadial32 R;
        for (int I = 0; I < C.Passos; ++I)
            R.Radial.IncProgress();
        EXPECT_EQ(R.Cores(), C.Cores) << C.Passos << " steps";
        EXPECT_EQ(R.Passos, C.Passos);
    }
}

TEST(nProgressRadial_U, TheIdleTimerTurnsEveryDotGreyAndStops) {
    TRadial32 R;
    TnTimer* Timer = R.Radial.Timer();
    EXPECT_EQ(Timer->Name(), QStringLiteral("nProgressRadialTimer"));
    EXPECT_EQ(Timer->Interval(), 400u);
    EXPECT_FALSE(Timer->Enabled()) << "stopped until the first step";
    R.Radial.IncProgress();
    R.Radial.IncProgress();
    EXPECT_TRUE(Timer->Enabled());
    ASSERT_TRUE(Timer->OnTimer().Assigned());

    // Calls the handler directly instead of waiting out the 400 ms.
    Timer->OnTimer()(Timer);
    std::array<TColor, 8> Ociosos;
    Ociosos.fill(Ocioso);
    EXPECT_EQ(R.Cores(), Ociosos);
    EXPECT_FALSE(Timer->Enabled());

    R.Radial.IncProgress();
    R.Radial.PararTimerZerar();
    EXPECT_FALSE(Timer->Enabled());
    EXPECT_NE(R.Cores(), Ociosos) << "PararTimerZerar leaves the colours";
}

TEST(nProgressRadial_U, TimedStepsComeMoreThan100MsApartByTheWrappingTickCount) {
    const TGuardaTick Guarda;
    UInt64 Tick = 0;
    rtl::SetTickSource([&] { return Tick; });
    struct Case {
        UInt64 Tick;
        int Passos;  // total after the call
    };
    // The gap counts from the last step taken, not the last call: 1101 is 51 ms after the call at
    // 1050 but 101 after the step at 1000. Across the 32-bit wrap, 0x50 - 0xFFFFFFF0 is 96, too
    // soon, and 0x60 gives 112, a step.
    const Case Cases[] = {
        {1000, 1},           {1050, 1},          {1100, 1},            // exactly 100 ms: not more
        {1101, 2},           {0xFFFFFFF0ull, 3}, {0x100000050ull, 3},  // 96 ms later across the wrap
        {0x100000060ull, 4},
    };
    TRadial32 R;
    for (const Case& C : Cases) {
        Tick = C.Tick;
        R.Radial.IncProgressTemporizado();
        EXPECT_EQ(R.Passos, C.Passos) << "tick " << C.Tick;
    }
}

TEST(nProgressRadial_U, ATimedStepHandlesPendingEventsEvery3000Ms) {
    const TGuardaTick Guarda;
    UInt64 Tick = 1000;
    rtl::SetTickSource([&] { return Tick; });
    TRadial32 R;
    bool Tratado = false;
    QMetaObject::invokeMethod(
        qApp, [&] { Tratado = true; }, Qt::QueuedConnection);
    R.Radial.IncProgressTemporizado();
    EXPECT_EQ(R.Passos, 1);
    EXPECT_FALSE(Tratado) << "1000 ms since the start: no event handling yet";
    // Past both limits: 101 ms after the step at 1000, and more than 3000 ms counted from tick 0.
    // Counted from the first call it would be only 2101.
    Tick = 3101;
    R.Radial.IncProgressTemporizado();
    EXPECT_EQ(R.Passos, 2);
    EXPECT_TRUE(Tratado);
    // If the step did not handle the queued call, it must still run here, while the Tratado it
    // refers to exists.
    QApplication::processEvents();
}

TEST(nProgressRadial_U, TheControlStaysSquareWithTheWidthWinning) {
    TnProgressRadial Radial;
    EXPECT_EQ(Radial.Width(), 16);
    EXPECT_EQ(Radial.Height(), 16);
    EXPECT_EQ(Radial.Color(), clWindow);
    struct Case {
        Integer W, H, EsperadoW, EsperadoH;
    };
    const Case Cases[] = {{40, 30, 40, 40}, {30, 40, 30, 30}, {32, 32, 32, 32}, {0, 7, 0, 0}};
    for (const Case& C : Cases) {
        Radial.SetBounds(3, 4, C.W, C.H);
        EXPECT_EQ(Radial.Width(), C.EsperadoW) << C.W << " x " << C.H;
        EXPECT_EQ(Radial.Height(), C.EsperadoH) << C.W << " x " << C.H;
        EXPECT_EQ(Radial.Left(), 3);
    }
    // The last case left the width at 0, so the height asked for falls back to 0.
    Radial.SetHeight(25);
    EXPECT_EQ(Radial.Height(), 0) << "the height follows the width";
    Radial.SetWidth(20);
    EXPECT_EQ(Radial.Height(), 20);
}
