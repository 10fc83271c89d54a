#pragma once
// TnProgressRadial: eight dots on a circle around a central dot; each IncProgress moves a
// grey-to-black trail one step around, and 400 ms without a step turn every dot idle grey.
//
//   auto* Radial = new TnProgressRadial(Panel);
//   Radial->SetParent(Panel);
//   Radial->SetBounds(8, 9, 32, 32);       // always square: the height follows the width
//   ...
//   Radial->IncProgressTemporizado();      // from a long loop: a step at most every 100 ms
//
// The dots are built by Configure, which runs when the control is first shown (the platform
// builds them when its window is created); before that IncProgress only calls OnIncProgress.
#include <array>

#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Graphics.h"

class TnTimer;

class TnProgressRadial : public TWinControl {
    TARNEX_CLASS(TnProgressRadial, TWinControl)
public:
    // 16 x 16 (the scroll-bar arrow's height squared to the width), colour clWindow, no dots yet,
    // the trail at positions 1..6, the 400 ms timer "nProgressRadialTimer" stopped.
    explicit TnProgressRadial(TComponent* AOwner = nullptr);
    ~TnProgressRadial() override;

    // Builds the eight dots and the central dot for the current size (again, when called again).
    void Configure();
    // OnIncProgress, then, once the dots exist, the trail one step further, the 400 ms timer
    // restarted and the control repainted at once.
    void IncProgress();
    // IncProgress when more than 100 ms passed since the last timed step (by the tick count);
    // then, when more than 3000 ms passed since the last time, the pending events are handled
    // (their exceptions are swallowed).
    void IncProgressTemporizado();
    // Stops the timer and paints all eight dots idle grey.
    void Zerar();
    // Stops the timer only.
    void PararTimerZerar();

    // A width other than the height makes the height the width.
    void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

    TShape* ShapeCentral() const { return FShapeCentral; }
    // Dot 0..7, clockwise from the left; nullptr before Configure.
    TShape* Shapes(int Index) const { return FShapes.at(static_cast<size_t>(Index)); }
    // The idle timer; its OnTimer calls Zerar.
    TnTimer* Timer() const { return FTimer; }

    TNotifyEvent OnIncProgress;

    static constexpr TColor CorOcioso = rtl::RGB(0xBF, 0xBF, 0xBF);

protected:
    bool WidgetEvent(QObject* Watched, QEvent* Event) override;

private:
    void TimerTimer(TObject* Sender);
    void Pintar(Integer APosicao, TColor ACor);

    std::array<TShape*, 8> FShapes{};
    TShape* FShapeCentral = nullptr;
    // Positions of the six trail colours, tail first.
    std::array<Integer, 6> FPosColor{1, 2, 3, 4, 5, 6};
    TnTimer* FTimer;
    Cardinal FTempo = 0;
    Cardinal FTempoRadial = 0;
    bool FConfigurado = false;
};
