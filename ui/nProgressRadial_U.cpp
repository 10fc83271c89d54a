/*
 * Animates a ring of eight dots by recolouring them, never by moving them. Configure creates the
 * dots on the first show, IncProgress shifts six stored positions and repaints, and the idle timer
 * ends in Zerar, which greys the ring. IncProgressTemporizado puts two time limits around this for
 * callers in a busy loop. Methods that colour dots go through Pintar, which tolerates dots that do
 * not exist yet.
 */
#include "ui/nProgressRadial_U.h"

#include <QEvent>
#include <QWidget>
#include <cmath>
#include <numbers>

#include "core/nTimer_U.h"
#include "platform/os/Process.h"
#include "platform/rtl/Numbers.h"
#include "platform/widgets/Application.h"

namespace {

// Tail to head.
constexpr std::array<TColor, 6> CoresRastro{rtl::RGB(0xBF, 0xBF, 0xBF), rtl::RGB(0xA4, 0xA4, 0xA4),
                                            rtl::RGB(0x7E, 0x7E, 0x7E), rtl::RGB(0x5D, 0x5D, 0x5D),
                                            rtl::RGB(0x40, 0x40, 0x40), rtl::RGB(0x00, 0x00, 0x00)};

// The classic height of the vertical scroll bar's arrow, at 96 pixels per inch.
constexpr int AlturaSetaRolagem = 17;

constexpr Cardinal IntervaloPasso = 100;
constexpr Cardinal IntervaloMensagens = 3000;

TShape* NovoCirculo(TnProgressRadial* Dono, Integer ALeft, Integer ATop, Integer ALado, TColor ACor) {
    auto* Forma = new TShape(Dono);
    Forma->SetParent(Dono);
    Forma->SetShape(stCircle);
    Forma->SetBounds(ALeft, ATop, ALado, ALado);
    Forma->Brush()->SetColor(ACor);
    Forma->Brush()->SetStyle(bsSolid);
    Forma->Pen()->SetColor(ACor);
    Forma->Pen()->SetStyle(psSolid);
    return Forma;
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnProgressRadial) {
    P.Integer("Color", &TnProgressRadial::Color, &TnProgressRadial::SetColor)
        .Default(clWindow)
        .TypeName("TColor");
    P.Event("OnIncProgress", &TnProgressRadial::OnIncProgress);
}

TnProgressRadial::TnProgressRadial(TComponent* AOwner) : TWinControl(AOwner) {
    SetWidget(new QWidget);
    FTimer = new TnTimer(this);
    FTimer->SetName(QStringLiteral("nProgressRadialTimer"));
    FTimer->SetEnabled(false);
    FTimer->SetInterval(400);
    FTimer->SetOnTimer(MakeEvent(this, &TnProgressRadial::TimerTimer));
    SetColor(clWindow);
    SetHeight(rtl::ScaleDesign(AlturaSetaRolagem));
    // The width comes last because the height follows it, which leaves the control 16 x 16.
    SetWidth(16);
}

TnProgressRadial::~TnProgressRadial() {
    DetachWidget();
}

// Deletes the old dots before creating new ones, so it can run again after a size change; the new
// ring starts wholly idle.
void TnProgressRadial::Configure() {
    for (TShape*& Ponto : FShapes) {
        delete Ponto;
        Ponto = nullptr;
    }
    delete FShapeCentral;
    FShapeCentral = nullptr;
    // Set before the dots are created, so a show event arriving meanwhile does not start a second
    // build.
    FConfigurado = true;

    const Integer A = Height() / 2 - 2;
    const Integer B = Width() / 2 - 2;
    double V = 100;
    for (TShape*& Ponto : FShapes) {
        // V falls by an eighth of 100 per dot, which turns the angle by 45 degrees. V = 100 gives
        // 2.5 pi, the leftmost point; V = 75 gives 2 pi, the top. At 32 x 32, A and B are 14, so
        // the second dot (2.25 pi) lands at 4, 4.
        const double T = (V / 50 + 0.5) * std::numbers::pi;
        const auto Top = static_cast<Integer>(rtl::Round(B * (1 - std::cos(T))));
        const auto Left = static_cast<Integer>(rtl::Round(A * (1 - std::sin(T))));
        Ponto = NovoCirculo(this, Left, Top, 5, CorOcioso);
        V -= 12.5;
    }
    FShapeCentral = NovoCirculo(this, Height() / 2 - 6, Width() / 2 - 6, 12, Color());
    FShapeCentral->Pen()->SetWidth(1);
}

void TnProgressRadial::IncProgress() {
    OnIncProgress(this);
    if (FShapes[0] == nullptr)
        return;
    // All positions move together, so they stay distinct: 1..6 becomes 2..7, then 3..7 and 0. The
    // tail colour equals CorOcioso, so the dot the trail leaves behind is already idle grey and
    // needs no painting.
    for (Integer& Posicao : FPosColor)
        Posicao = (Posicao + 1) % 8;
    for (size_t I = 0; I < FPosColor.size(); ++I)
        Pintar(FPosColor[I], CoresRastro[I]);
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
    // repaint draws at once, where update would wait for an event loop that a busy caller is not
    // running.
    if (QWidget* W = Widget(); W != nullptr && W->isVisible())
        W->repaint();
}

void TnProgressRadial::IncProgressTemporizado() {
    const Cardinal Agora = rtl::GetTickCount();
    // Unsigned subtraction keeps the difference right when the tick count wraps: from 0xFFFFFFF0
    // to 100 is 116 ms, so a step is due.
    if (static_cast<Cardinal>(Agora - FTempoRadial) <= IntervaloPasso)
        return;
    FTempoRadial = Agora;
    IncProgress();
    if (static_cast<Cardinal>(Agora - FTempo) <= IntervaloMensagens)
        return;
    // Stored before the events are handled, so a nested call from one of their handlers does not
    // handle events again at once. Those handlers run in the middle of the caller's loop and may
    // change what it works on.
    FTempo = Agora;
    try {
        rtl::Application().ProcessMessages();
    } catch (...) {
        // A failure of some other handler must not stop the work being shown.
    }
}

// Leaves FPosColor alone, so the next step carries on from where the trail stopped. Stopping the
// timer first makes each timeout a single shot.
void TnProgressRadial::Zerar() {
    PararTimerZerar();
    for (Integer I = 0; I < static_cast<Integer>(FShapes.size()); ++I)
        Pintar(I, CorOcioso);
}

void TnProgressRadial::PararTimerZerar() {
    FTimer->SetEnabled(false);
}

void TnProgressRadial::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    inherited::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (AWidth != AHeight)
        SetHeight(AWidth);
}

bool TnProgressRadial::WidgetEvent(QObject* Watched, QEvent* Event) {
    if (!FConfigurado && Event->type() == QEvent::Show && Watched == Widget())
        Configure();
    return inherited::WidgetEvent(Watched, Event);
}

void TnProgressRadial::TimerTimer(TObject*) {
    Zerar();
}

// APosicao must be 0..7, since the index is not checked.
void TnProgressRadial::Pintar(Integer APosicao, TColor ACor) {
    TShape* Ponto = FShapes[static_cast<size_t>(APosicao)];
    if (Ponto == nullptr)
        return;
    Ponto->Brush()->SetColor(ACor);
    Ponto->Pen()->SetColor(ACor);
}
