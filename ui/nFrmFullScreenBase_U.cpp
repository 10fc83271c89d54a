/*
 * Covers the screen with a borderless form that fades in once. Creation sizes the form and arms
 * the fade, the first show starts the timer, and ticks raise the opacity until OnCompleteShow
 * stops the timer and brings the form forward. The size is the screen's unless DefinirTamanhoTela
 * has set another, which has to happen before the form is created.
 */
#include "ui/nFrmFullScreenBase_U.h"

#include <QWidget>

#include "core/nTimer_U.h"
#include "platform/widgets/Application.h"
#include "ui/nActionList_U.h"

namespace nFrmFullScreenBase_U {
namespace {
Integer LarguraDefinida = 0;
Integer AlturaDefinida = 0;
}  // namespace

Integer LarguraTela() {
    return LarguraDefinida > 0 ? LarguraDefinida : rtl::Screen().Width();
}

Integer AlturaTela() {
    return AlturaDefinida > 0 ? AlturaDefinida : rtl::Screen().Height();
}

void DefinirTamanhoTela(Integer Largura, Integer Altura) {
    // The size counts only as a pair: 800 x 0 clears both, so a set width is not mixed with the
    // screen's height.
    LarguraDefinida = Largura > 0 && Altura > 0 ? Largura : 0;
    AlturaDefinida = Largura > 0 && Altura > 0 ? Altura : 0;
}
}  // namespace nFrmFullScreenBase_U

namespace {
constexpr Byte PassoEsmaecer = 40;
constexpr Byte OpacidadeFinal = 240;
}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFrmFullScreenBase) {
    P.Method("FormCreate", &TnFrmFullScreenBase::FormCreate);
    P.Method("FormShow", &TnFrmFullScreenBase::FormShow);
    P.Method("TimerTimer", &TnFrmFullScreenBase::TimerTimer);
    P.Method("FormKeyDown", &TnFrmFullScreenBase::FormKeyDown);
}

TnFrmFullScreenBase::TnFrmFullScreenBase(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("nFrmFullScreenBase"));
    SetBorderStyle(bsNone);
    SetKeyPreview(true);
    SetAlphaBlend(true);
    SetAlphaBlendValue(0);
    SetColor(clGradientInactiveCaption);
    SetPosition(poDesigned);

    Timer = new TnTimer(this);
    Timer->SetName(QStringLiteral("Timer"));
    Timer->SetEnabled(false);
    Timer->SetInterval(1);
    Timer->SetOnTimer(MakeEvent(this, &TnFrmFullScreenBase::TimerTimer));

    nActionList = new TnActionList(this);
    nActionList->SetName(QStringLiteral("nActionList"));

    OnCreate = MakeEvent(this, &TnFrmFullScreenBase::FormCreate);
    OnShow = MakeEvent(this, &TnFrmFullScreenBase::FormShow);
    OnKeyDown = MakeEvent(this, &TnFrmFullScreenBase::FormKeyDown);
}

TnFrmFullScreenBase::~TnFrmFullScreenBase() {
    // The handlers are bound to this part of the form, gone before the platform's destructor.
    OnShow = nullptr;
    OnKeyDown = nullptr;
    // The form owns the timer, so it is stopped here, not deleted; a later tick would reach a part
    // already gone.
    if (Timer != nullptr) {
        Timer->SetEnabled(false);
    }
}

void TnFrmFullScreenBase::FormCreate(TObject*) {
    SetBounds(0, 0, nFrmFullScreenBase_U::LarguraTela(), nFrmFullScreenBase_U::AlturaTela());
    FEsmaecer = true;
}

void TnFrmFullScreenBase::FormShow(TObject*) {
    if (FEsmaecer) {
        Timer->SetEnabled(true);
    }
    FEsmaecer = false;
}

void TnFrmFullScreenBase::TimerTimer(TObject*) {
    // Keeps a further tick from calling OnCompleteShow again, as when an override leaves the timer
    // running.
    if (AlphaBlendValue() >= OpacidadeFinal) {
        return;
    }
    // From 0 the steps run 40, 80 and so on to 240 at the sixth tick, which fits a Byte; a step of
    // 100 would go from 200 to 300 and wrap to 44.
    SetAlphaBlendValue(static_cast<Byte>(AlphaBlendValue() + PassoEsmaecer));
    if (AlphaBlendValue() >= OpacidadeFinal) {
        OnCompleteShow();
    }
}

void TnFrmFullScreenBase::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Close();
    }
}

void TnFrmFullScreenBase::OnCompleteShow() {
    Timer->SetEnabled(false);
    if (QWidget* W = Widget()) {
        W->raise();
        W->activateWindow();
    }
}
