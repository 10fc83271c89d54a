/*
 * Shows the progress of long operations with a total and a partial bar, their captions and their
 * counters. Callers set a range, which also restarts the counter, and then step or position the
 * bar; both bars run through the same code by way of a small bundle of references, and the updates
 * end in a refresh limited by elapsed time, since steps may come far faster than painting is
 * useful. Showing and the cancel button go through a strategy chosen at construction, which does
 * nothing in runs without an interface. Transfers reuse the total bar, scaling 64-bit byte counts
 * down to its range. Hooks installed at program start let non-visual code create a frame or reach
 * the default one.
 */
#include "ui/nFraProgresso_U.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilConfig.h"
#include "core/nUtilHTTP.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini/Tempo.h"
#include "platform/db/DBClient.h"
#include "platform/db/MemTable.h"
#include "platform/os/Process.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nFrm_U.h"
#include "ui/nGauge_U.h"
#include "ui/nLabel_U.h"

namespace {

// The first frame built while this is empty becomes the default. When that one is destroyed the
// pointer is cleared, and the next frame to be constructed takes the place; other living frames
// are not promoted.
TnFraProgresso* GFraProgressoPadrao = nullptr;

// These four are milliseconds, compared with differences of GetTickCount: the gap between
// repaints, between forced rounds of events, between repaints asked by Radial, and the time a
// transfer must run before its speed is shown.
constexpr Cardinal IntervaloRepintar = 50;
constexpr Cardinal IntervaloForcar = 3000;
constexpr Cardinal IntervaloRadial = 100;
constexpr Cardinal InicioVelocidade = 1000;
// The largest value a gauge can hold; FaixaTransferencia scales bigger byte totals to fit under
// it.
constexpr Int64 MaiorInteger = std::numeric_limits<Integer>::max();

QString FormatarContador(Integer Valor) {
    // Groups thousands and still prints a digit for zero.
    return rtl::FormatFloat(QStringLiteral("#,##0"), Valor);
}

// The record count of a client dataset (and its descendants) or a memory table; nothing for
// another kind of dataset or when the dataset cannot tell (closed).
std::optional<Integer> ContagemRegistros(const TDataSet* DataSet) {
    // A null dataset also ends here, because dynamic_cast of a null pointer gives null.
    if (dynamic_cast<const TClientDataSet*>(DataSet) == nullptr &&
        dynamic_cast<const TkbmMemTable*>(DataSet) == nullptr) {
        return std::nullopt;
    }
    try {
        return DataSet->RecordCount();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The form of the window Qt has active; nullptr when none.
TCustomForm* FormAtivoTela() {
    // A window that Qt reports as active but that belongs to no form of this platform layer also
    // gives nullptr, through the cast.
    QWidget* Janela = QApplication::activeWindow();
    return Janela == nullptr ? nullptr : dynamic_cast<TCustomForm*>(rtl::FindControl(Janela));
}

// The application's main form; without one registered, the outermost form among the owners.
TCustomForm* FormPrincipal(const TComponent* AFra) {
    if (TCustomForm* Principal = rtl::ShortCutMainForm()) {
        return Principal;
    }
    TCustomForm* Achado = nullptr;
    // Achado is overwritten at each form met on the way up, so the last one wins: a frame owned by
    // form B, itself owned by form A, gives A.
    for (TComponent* C = AFra->Owner(); C != nullptr; C = C->Owner()) {
        if (auto* Form = dynamic_cast<TCustomForm*>(C)) {
            Achado = Form;
        }
    }
    return Achado;
}

// Sets the range with the maximum raised to the minimum, in the order the gauge accepts.
void AplicarFaixa(TnGauge* Gauge, Integer Min, Integer Max) {
    Max = std::max(Max, Min);
    // The order keeps the minimum from passing the maximum in between. Going from 0..100 to
    // 200..300 needs the maximum first, since 200 is above 100; going from 50..100 to 0..10 needs
    // the minimum first, since 10 is below 50.
    if (Min > Gauge->MaxValue()) {
        Gauge->SetMaxValue(Max);
        Gauge->SetMinValue(Min);
    } else {
        Gauge->SetMinValue(Min);
        Gauge->SetMaxValue(Max);
    }
}

// The position within the range. A lower mark left above it (or below the minimum) goes to the
// minimum first, since the gauge keeps the position at or above its lower mark.
void AplicarPosicao(TnGauge* Gauge, Integer Valor) {
    // std::clamp needs a minimum not above the maximum, which AplicarFaixa ensures by raising the
    // maximum.
    Valor = std::clamp(Valor, Gauge->MinValue(), Gauge->MaxValue());
    if (Gauge->ProgressMenor() > Valor || Gauge->ProgressMenor() < Gauge->MinValue()) {
        Gauge->SetProgressMenor(Gauge->MinValue());
    }
    Gauge->SetProgress(Valor);
}

// Milliseconds as minutes and seconds, "NN:SS" (minutes within the hour).
QString FormatarMinutosSegundos(Int64 Milissegundos) {
    // Whole hours are dropped: 3725000 ms is 3725 s, or 62 minutes and 5 seconds, and gives
    // "02:05".
    const Int64 Segundos = Milissegundos / 1000;
    return QStringLiteral("%1:%2")
        .arg((Segundos / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(Segundos % 60, 2, 10, QLatin1Char('0'));
}

TnLabel* NovoLabel(TnFraProgresso* Fra, TWinControl* Pai, const char* Nome, const QString& Texto) {
    auto* Label = new TnLabel(Fra);
    Label->SetName(QLatin1String(Nome));
    Label->SetParent(Pai);
    Label->SetCaption(Texto);
    return Label;
}

TnGauge* NovoGauge(TnFraProgresso* Fra, TWinControl* Pai, const char* Nome, Integer Top) {
    auto* Gauge = new TnGauge(Fra);
    Gauge->SetName(QLatin1String(Nome));
    Gauge->SetParent(Pai);
    Gauge->SetBounds(13, Top, 436, 22);
    // Anchoring both sides makes the bar stretch with the panel while its height stays fixed.
    Gauge->SetAnchors(TAnchors{akLeft, akTop, akRight});
    return Gauge;
}

// Counter label: right-aligned with its right edge where the platform's auto-sized one keeps it.
TnLabel* NovoContador(TnFraProgresso* Fra, TWinControl* Pai, const char* Nome, Integer Top) {
    TnLabel* Label = NovoLabel(Fra, Pai, Nome, QStringLiteral("."));
    // Automatic sizing goes off before the bounds are set, so a short text cannot shrink the
    // label. Its right edge, 349 + 100 = 449, lines up with that of the gauges, 13 + 436.
    Label->SetAutoSize(false);
    Label->SetAlignment(taRightJustify);
    Label->SetBounds(349, Top, 100, 13);
    Label->SetAnchors(TAnchors{akTop, akRight});
    Label->SetVisible(false);
    return Label;
}

}  // namespace

// --- Strategies ---------------------------------------------------------------------------------------

void TnFraProgressoFuncoes::Mostrar(TWinControl*) {}

// The base strategy has empty bodies, so the frame can call it in runs without an interface and
// needs no test at each call.
void TnFraProgressoFuncoes::ConfigurarBtnCancel(const TNotifyEvent&) {}

// Picks the parent in this order: the one given, the main form, the form of the active window.
// With none of them it returns and leaves the frame as it was.
void TnFraProgressoFuncoesFaz::Mostrar(TWinControl* _AParent) {
    TCustomForm* Principal = FormPrincipal(FFra);
    TWinControl* Pai = _AParent;
    if (Pai == nullptr) {
        Pai = Principal;
    }
    if (Pai == nullptr) {
        Pai = FormAtivoTela();
    }
    if (Pai == nullptr) {
        return;
    }
    Integer Esquerda;
    Integer Topo;
    // On the main form the frame sits near the bottom right corner, elsewhere in the centre. For a
    // client area of 1000 x 700 and a frame of 460 x 130 that is 490, 505 on the main form and
    // 270, 285 on another parent.
    if (Pai == Principal) {
        Esquerda = Pai->ClientWidth() - FFra->Width() - 50;
        Topo = Pai->ClientHeight() - FFra->Height() - 65;
    } else {
        Esquerda = (Pai->ClientWidth() - FFra->Width()) / 2;
        Topo = (Pai->ClientHeight() - FFra->Height()) / 2;
    }
    FFra->SetBounds(Esquerda, Topo, FFra->Width(), FFra->Height());
    FFra->SetParent(Pai);
    // Clears captions, positions and counters left by an earlier run before the frame is seen. Bar
    // captions set before Mostrar are therefore lost and must be set after it.
    FFra->LimparProgressos();
    FFra->SetVisible(true);
    if (QWidget* W = FFra->Widget()) {
        W->raise();
    }
    // Must follow SetVisible, because Atualizar skips the repaint of a hidden frame.
    FFra->Atualizar();
}

// The button is built disabled and becomes usable only here, once it has a handler. The height is
// taken from the button's place: in the initial layout 95 + 25 + 10 = 130.
void TnFraProgressoFuncoesFaz::ConfigurarBtnCancel(const TNotifyEvent& _AOnClick) {
    TButton* Botao = FFra->btnCancelar;
    Botao->OnClick = _AOnClick;
    FFra->SetClientHeight(Botao->Top() + Botao->Height() + 10);
    Botao->SetEnabled(true);
}

// --- TnFraProgresso -----------------------------------------------------------------------------------

// The parts of one bar, so that the total and partial operations share one body.
struct TnFraProgresso::TBarra {
    TnGauge* Gauge;
    TnLabel* Legenda;
    TnLabel* Contador;
    // Conta and UltimoPasso refer to fields of the frame, so even a const TBarra writes through to
    // them. Circular is a copy taken when Barra runs; a TBarra kept across a change of mode would
    // hold the old value.
    Integer& Conta;
    const QString& PreFixo;
    bool Circular;
    Cardinal& UltimoPasso;
};

// Properties are registered with their setters, so a value written by name has the same side
// effects as one written in code, such as the counter reset done by SetEhCircular.
TARNEX_IMPLEMENT_CLASS(TnFraProgresso) {
    P.Boolean("EhCircular", &TnFraProgresso::EhCircular, &TnFraProgresso::SetEhCircular).Default(false);
    P.Integer("DiferencaCircular", &TnFraProgresso::DiferencaCircular, &TnFraProgresso::SetDiferencaCircular)
        .Default(15);
    P.Integer("IntervaloRefresh", &TnFraProgresso::IntervaloRefresh, &TnFraProgresso::SetIntervaloRefresh)
        .Default(15);
    P.Boolean("EhCircularParcial", &TnFraProgresso::EhCircularParcial, &TnFraProgresso::SetEhCircularParcial)
        .Default(false);
    P.Boolean("CaptureEhTotal", &TnFraProgresso::CaptureEhTotal, &TnFraProgresso::SetCaptureEhTotal)
        .Default(true);
    P.String("CaptureText", &TnFraProgresso::CaptureText, &TnFraProgresso::SetCaptureText);
    P.Boolean("CaptureGuardar", &TnFraProgresso::CaptureGuardar, &TnFraProgresso::SetCaptureGuardar)
        .Default(false);
    P.String("PreFixoParcial", &TnFraProgresso::PreFixoParcial, &TnFraProgresso::SetPreFixoParcial);
    P.String("PreFixoTotal", &TnFraProgresso::PreFixoTotal, &TnFraProgresso::SetPreFixoTotal);
    P.Boolean("ExibirBordas", &TnFraProgresso::ExibirBordas, &TnFraProgresso::SetExibirBordas);
    P.Method("FrameResize", &TnFraProgresso::FrameResize);
}

TnFraProgresso::TnFraProgresso(TComponent* AOwner)
    : TnFra(AOwner), FVivo(std::make_shared<TnFraProgresso*>(this)) {
    NomearUnico(QStringLiteral("nFraProgresso"));
    // Calls the base directly because the override logs the change with a timer that is started
    // only further down.
    TnFra::SetVisible(false);
    SetBounds(Left(), Top(), 460, 130);

    panProgresso = new TPanel(this);
    panProgresso->SetName(QStringLiteral("panProgresso"));
    panProgresso->SetParent(this);
    panProgresso->SetCaption(QString());
    panProgresso->SetAlign(alClient);
    // Panel2 carries the bars, labels and button, and its own caption is the place where SetTexto
    // writes.
    Panel2 = new TPanel(this);
    Panel2->SetName(QStringLiteral("Panel2"));
    Panel2->SetParent(panProgresso);
    Panel2->SetCaption(QString());
    Panel2->SetAlign(alClient);
    Panel2->SetBevelOuter(bvLowered);

    lblTotal = NovoLabel(this, Panel2, "lblTotal", QStringLiteral("Total"));
    lblTotal->SetLeft(13);
    lblTotal->SetTop(4);
    pgTotal = NovoGauge(this, Panel2, "pgTotal", 21);
    lblParcial = NovoLabel(this, Panel2, "lblParcial", QStringLiteral("Parcial"));
    lblParcial->SetLeft(13);
    lblParcial->SetTop(48);
    lblParcial->SetVisible(false);
    pgParcial = NovoGauge(this, Panel2, "pgParcial", 65);
    pgParcial->SetVisible(false);
    LabelTotal = NovoContador(this, Panel2, "LabelTotal", 4);
    LabelParcial = NovoContador(this, Panel2, "LabelParcial", 48);

    lblTextoAdicional = NovoLabel(this, Panel2, "lblTextoAdicional", QString());
    // A fixed box with word wrap: a long text breaks into lines instead of running under the
    // cancel button, which starts at 374.
    lblTextoAdicional->SetAutoSize(false);
    lblTextoAdicional->SetWordWrap(true);
    lblTextoAdicional->SetBounds(16, 95, 353, 25);
    lblTextoAdicional->Font()->SetName(QStringLiteral("MS Sans Serif"));
    lblTextoAdicional->Font()->SetHeight(-11);
    lblTextoAdicional->Font()->SetColor(clRed);
    lblTextoAdicional->Font()->SetStyle(TFontStyles{fsBold});
    lblTextoAdicional->SetVisible(false);

    btnCancelar = new TButton(this);
    btnCancelar->SetName(QStringLiteral("btnCancelar"));
    btnCancelar->SetParent(Panel2);
    btnCancelar->SetCaption(QStringLiteral("Cancelar"));
    btnCancelar->SetBounds(374, 95, 75, 25);
    btnCancelar->SetAnchors(TAnchors{akRight, akBottom});
    // Makes Esc press the button, though it has no effect while the button is disabled.
    btnCancelar->SetCancel(true);
    btnCancelar->SetEnabled(false);
    OnResize = MakeEvent(this, &TnFraProgresso::FrameResize);

    // The choice is made once for the life of the frame; a later change of the run mode does not
    // alter it.
    if (nUtil::EhSemInterface()) {
        FFun = std::make_unique<TnFraProgressoFuncoes>(this);
    } else {
        FFun = std::make_unique<TnFraProgressoFuncoesFaz>(this);
    }
    // The timers must start before the first log call, which reads the elapsed time from
    // FTempoCreateDestroy.
    nUtilMini::IniciarTempo(FTempoCreateDestroy);
    nUtilMini::IniciarTempo(FTempoTotal);
    nUtilMini::IniciarTempo(FTempoParcial);
    LogarCicloVida("Create");
    if (GFraProgressoPadrao == nullptr) {
        GFraProgressoPadrao = this;
    }
    // Sets the bevels of both panels, so it has to come after their creation.
    SetExibirBordas(true);
}

// Logs first, while the owner and the frame's members can still be asked for the sender and the
// time.
TnFraProgresso::~TnFraProgresso() {
    LogarCicloVida("Destroy");
    if (GFraProgressoPadrao == this) {
        GFraProgressoPadrao = nullptr;
    }
    // Expires the weak pointers held by transfer callbacks, which then do nothing if the HTTP
    // object outlives the frame.
    FVivo.reset();
    OnResize = TNotifyEvent();
}

void TnFraProgresso::FrameResize(TObject*) {}

// Only a real change is logged, and before it happens.
void TnFraProgresso::SetVisible(bool Value) {
    if (Value != Visible()) {
        LogarCicloVida("VisibleChanging");
    }
    TnFra::SetVisible(Value);
}

// Chooses the object that log entries are attributed to: the data module of an owning TnFrm when
// it has one, else the owner itself, and without an owner the active form, which may be null.
const TObject* TnFraProgresso::Remetente() const {
    TComponent* Dono = Owner();
    if (Dono == nullptr) {
        return FormAtivoTela();
    }
    // An owner on its way out is no longer a form to ask.
    if (!Dono->ComponentState().Contains(csDestroying)) {
        if (auto* Form = dynamic_cast<TnFrm*>(Dono)) {
            if (TComponent* DM = Form->DM()) {
                return DM;
            }
        }
    }
    return Dono;
}

void TnFraProgresso::LogarCicloVida(const char* AEvento) {
    const QString Volta = nUtilMini::TempoParcial(FTempoCreateDestroy);
    if (nUtil::EhLogarTempo()) {
        nUtil::LogarTempo(Remetente(), QStringLiteral("C_D ") + Volta + QStringLiteral(" TnFraProgresso.") +
                                           QLatin1String(AEvento));
    }
}

// Writes one progress text to the logs that are switched on, with the lap time of the chosen bar
// and the memory in use. The additional text label is overwritten with the memory figure at each
// call, so a text from SetTextoAdicional lasts only until the next logged one; the label is made
// visible here only when the timing log is on.
void TnFraProgresso::LogarTexto(bool ATotal, const QString& AMensagem) {
    const QString Volta = nUtilMini::TempoParcial(ATotal ? FTempoTotal : FTempoParcial) + QLatin1Char(' ');
    // Integer division rounds down, so one byte under 150 MB is shown as 149.
    const QString Memoria =
        QStringLiteral(" Memória aplicação: %1 MB").arg(nUtil::PegarMemoriaAlocada() / (1024 * 1024));
    lblTextoAdicional->SetCaption(Memoria);
    QString Mensagem = AMensagem;
    if (nUtil::EhLogarTempo()) {
        lblTextoAdicional->SetVisible(true);
        Mensagem += Memoria;
        nUtil::LogarTempo(Remetente(),
                          (ATotal ? QStringLiteral("T_T ") : QStringLiteral("P_P ")) + Volta + Mensagem);
    }
    // The three logs are tested separately, so any mix of them can be on. The last one receives
    // only the memory figure, not the message.
    if (nUtil::EhLogarSumario()) {
        nUtil::LogarSumario(Remetente(), QString(), ATotal ? QStringLiteral("T_T") : QStringLiteral("P_P"),
                            Memoria, Volta.trimmed(), 1);
    }
    if (nUtil::EhLogar()) {
        nUtil::Logar(Remetente(), Memoria);
    }
}

// Gathers the controls and fields of one bar, so the step, text and counter code exists once. The
// references point into the frame and are valid only while it lives.
TnFraProgresso::TBarra TnFraProgresso::Barra(bool ATotal) {
    if (ATotal) {
        return TBarra{pgTotal,       lblTotal,    LabelTotal,      FExibirCountTotal,
                      FPreFixoTotal, FEhCircular, FRefreshAnterior};
    }
    return TBarra{pgParcial,       lblParcial,         LabelParcial,           FExibirCountParcial,
                  FPreFixoParcial, FEhCircularParcial, FRefreshAnteriorParcial};
}

// --- Showing ------------------------------------------------------------------------------------------

void TnFraProgresso::Mostrar(TWinControl* _AParent) {
    FFun->Mostrar(_AParent);
}

void TnFraProgresso::MostrarSimples(TWinControl* _AParent) {
    // The height comes before Mostrar, which uses it to place the frame. Hiding pgParcial is also
    // what makes Visivel answer npvSimples.
    SetHeight(85);
    lblTotal->SetVisible(true);
    pgTotal->SetVisible(true);
    lblParcial->SetVisible(false);
    pgParcial->SetVisible(false);
    Mostrar(_AParent);
}

void TnFraProgresso::MostrarMultiplo(TWinControl* _AParent) {
    SetHeight(130);
    lblTotal->SetVisible(true);
    pgTotal->SetVisible(true);
    lblParcial->SetVisible(true);
    pgParcial->SetVisible(true);
    Mostrar(_AParent);
}

void TnFraProgresso::MostrarTexto(TWinControl* _AParent, const QString& _ATexto) {
    lblTotal->SetVisible(false);
    pgTotal->SetVisible(false);
    lblParcial->SetVisible(false);
    pgParcial->SetVisible(false);
    LabelTotal->SetVisible(false);
    LabelParcial->SetVisible(false);
    btnCancelar->SetVisible(false);
    Mostrar(_AParent);
    // The text is set after showing so that the refresh inside SetTexto finds the frame visible. A
    // text equal to the one already on the panel is neither logged nor drawn again.
    SetTexto(_ATexto);
}

void TnFraProgresso::ConfigurarBtnCancel(const TNotifyEvent& _AOnClick) {
    FFun->ConfigurarBtnCancel(_AOnClick);
}

// A component that is not a windowed control, or a null one, becomes a null parent, and Mostrar
// then chooses the parent itself.
void TnFraProgresso::MostrarSimples(TComponent* AForm) {
    MostrarSimples(dynamic_cast<TWinControl*>(AForm));
}

void TnFraProgresso::MostrarMultiplo(TComponent* AForm) {
    MostrarMultiplo(dynamic_cast<TWinControl*>(AForm));
}

void TnFraProgresso::Ocultar() {
    SetVisible(false);
}

// A frame without a parent counts as hidden even when its own flag says visible.
TnProgressoVisivel TnFraProgresso::Visivel() const {
    if (!Visible() || Parent() == nullptr) {
        return npvOculto;
    }
    return pgParcial->Visible() ? npvMultiplo : npvSimples;
}

// --- Ranges -------------------------------------------------------------------------------------------

void TnFraProgresso::ConfigurarProgressoTotal(Integer _AValorMin, Integer _AValorMax) {
    // Undoes the scale left by an earlier transfer; otherwise the next byte count would be divided
    // by an old factor.
    FDivisorTransferencia = 1;
    LimparExibirCountTotal();
    const Integer Max = std::max(_AValorMin, _AValorMax);
    // Setting the gauge is skipped when the range is already right, but the position below goes
    // back to the minimum in either case.
    if (pgTotal->MinValue() != _AValorMin || pgTotal->MaxValue() != Max) {
        AplicarFaixa(pgTotal, _AValorMin, Max);
    }
    AplicarPosicao(pgTotal, _AValorMin);
}

void TnFraProgresso::ConfigurarProgressoTotal(Integer _AValorMin, Integer _AValorMax,
                                              const QString& _ATexto) {
    ConfigurarProgressoTotal(_AValorMin, _AValorMax);
    // The maximum is read from the gauge after it has been set, so the caption shows the effective
    // one: a range of 10 to 5 shows [10].
    SetTextoTotal(_ATexto + QStringLiteral(" [") + FormatarContador(pgTotal->MaxValue()) + QLatin1Char(']'));
}

// Unlike the total bar, the position goes back to the minimum only when the range changes. Calling
// it again with the same range restarts the counter and leaves the bar where it is.
void TnFraProgresso::ConfigurarProgressoParcial(Integer _AValorMin, Integer _AValorMax) {
    LimparExibirCountParcial();
    const Integer Max = std::max(_AValorMin, _AValorMax);
    if (pgParcial->MinValue() != _AValorMin || pgParcial->MaxValue() != Max) {
        AplicarFaixa(pgParcial, _AValorMin, Max);
        AplicarPosicao(pgParcial, _AValorMin);
    }
}

void TnFraProgresso::ConfigurarProgressoParcial(Integer _AValorMin, Integer _AValorMax,
                                                const QString& _ATexto) {
    ConfigurarProgressoParcial(_AValorMin, _AValorMax);
    SetTextoParcial(_ATexto + QStringLiteral(" [") + FormatarContador(pgParcial->MaxValue()) +
                    QLatin1Char(']'));
}

// Gives the record count as the maximum. When the count cannot be known it switches the bar to
// endless mode and returns 100, the same maximum that DefinirCircular sets. A known count does not
// switch endless mode off.
Integer TnFraProgresso::MaximoDataSet(bool ATotal, const TDataSet* ADataSet) {
    const std::optional<Integer> Contagem = ContagemRegistros(ADataSet);
    if (!Contagem) {
        DefinirCircular(ATotal, true);
    }
    return Contagem.value_or(100);
}

void TnFraProgresso::ConfigurarProgressoTotal(TDataSet* _ADataSet) {
    // The argument is evaluated first, so a switch to endless mode is already done when the range
    // is applied.
    ConfigurarProgressoTotal(0, MaximoDataSet(true, _ADataSet));
}

void TnFraProgresso::ConfigurarProgressoTotal(TDataSet* _ADataSet, const QString& _ATexto) {
    ConfigurarProgressoTotal(_ADataSet);
    SetTextoTotal(_ATexto + QStringLiteral(" [") + FormatarContador(pgTotal->MaxValue()) + QLatin1Char(']'));
}

void TnFraProgresso::ConfigurarProgressoParcial(TDataSet* _ADataSet) {
    ConfigurarProgressoParcial(0, MaximoDataSet(false, _ADataSet));
}

void TnFraProgresso::ConfigurarProgressoParcial(TDataSet* _ADataSet, const QString& _ATexto) {
    ConfigurarProgressoParcial(_ADataSet);
    SetTextoParcial(_ATexto + QStringLiteral(" [") + FormatarContador(pgParcial->MaxValue()) +
                    QLatin1Char(']'));
}

void TnFraProgresso::ConfigurarProgressos(Integer _AParcialMin, Integer _AParcialMax, Integer _ATotalMin,
                                          Integer _ATotalMax) {
    // The parameters come partial first, but the total bar is configured first.
    ConfigurarProgressoTotal(_ATotalMin, _ATotalMax);
    ConfigurarProgressoParcial(_AParcialMin, _AParcialMax);
}

// --- Steps --------------------------------------------------------------------------------------------

void TnFraProgresso::PassoContador(bool ATotal, Integer AExibirCount) {
    // Zero or less means no counting at all: the count does not advance, so mixing such calls with
    // counted ones leaves those steps out.
    if (AExibirCount <= 0) {
        return;
    }
    const TBarra B = Barra(ATotal);
    ++B.Conta;
    // Limits both the label and the log. With 100, steps 1 to 99 only count, and step 100 shows
    // and logs "100".
    if (B.Conta % AExibirCount != 0) {
        return;
    }
    const QString Texto = FormatarContador(B.Conta);
    B.Contador->SetCaption(Texto);
    B.Contador->SetVisible(true);
    LogarTexto(ATotal, B.Legenda->Caption() + QLatin1Char(' ') + Texto);
}

// Advances a normal bar by one on each call. An endless bar moves by time instead, so its speed
// does not depend on how often the caller steps.
void TnFraProgresso::PassoBarra(bool ATotal) {
    const TBarra B = Barra(ATotal);
    if (!B.Circular) {
        B.Gauge->AddProgress();
        Atualizar();
        return;
    }
    const Cardinal Agora = rtl::GetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 4294967290 to 10 gives
    // 16, which is past an interval of 15. A step that comes too soon also skips the refresh.
    if (Agora - B.UltimoPasso <= FIntervaloRefresh) {
        return;
    }
    B.UltimoPasso = Agora;
    B.Gauge->AddProgressCircular(3, FDiferencaCircular);
    Atualizar();
}

void TnFraProgresso::SetProgressoTotal(Integer _AValue) {
    // An endless bar has no meaningful position, so the value is ignored and the call counts as a
    // step.
    if (FEhCircular) {
        PassoBarra(true);
        return;
    }
    AplicarPosicao(pgTotal, _AValue);
    Atualizar();
}

void TnFraProgresso::SetProgressoTotal(Integer _AValue, const QString& _ATexto) {
    SetTextoTotal(_ATexto);
    SetProgressoTotal(_AValue);
}

void TnFraProgresso::SetProgressoParcial(Integer _AValue) {
    if (FEhCircularParcial) {
        PassoBarra(false);
        return;
    }
    AplicarPosicao(pgParcial, _AValue);
    Atualizar();
}

void TnFraProgresso::SetProgressoParcial(Integer _AValue, const QString& _ATexto) {
    SetTextoParcial(_ATexto);
    SetProgressoParcial(_AValue);
}

void TnFraProgresso::IncProgressoTotal(Integer _AExibirCount) {
    // The counter goes first, so the refresh made by the bar's step can already paint the new
    // number.
    PassoContador(true, _AExibirCount);
    PassoBarra(true);
}

void TnFraProgresso::IncProgressoParcial(Integer _AExibirCount) {
    PassoContador(false, _AExibirCount);
    PassoBarra(false);
}

void TnFraProgresso::IncProgressoTotal(const QString& _ATexto, Integer _AExibirCount) {
    // An empty text means keep the caption; passing it on would cut the caption down to the
    // prefix.
    if (!_ATexto.isEmpty()) {
        SetTextoTotal(_ATexto);
    }
    IncProgressoTotal(_AExibirCount);
}

void TnFraProgresso::IncProgressoParcial(const QString& _ATexto, Integer _AExibirCount) {
    if (!_ATexto.isEmpty()) {
        SetTextoParcial(_ATexto);
    }
    IncProgressoParcial(_AExibirCount);
}

// --- Texts --------------------------------------------------------------------------------------------

void TnFraProgresso::DefinirTexto(bool ATotal, const QString& ATexto) {
    const TBarra B = Barra(ATotal);
    const QString Atual = B.Legenda->Caption();
    // Tests whether the caption is already prefix plus text without building the joined string.
    // The size check is what makes it exact: with prefix "Total: " and text "A", the caption
    // "Total: BA" also starts and ends right, but has 9 characters instead of 8.
    if (Atual.size() == B.PreFixo.size() + ATexto.size() && Atual.startsWith(B.PreFixo) &&
        Atual.endsWith(ATexto)) {
        return;
    }
    const QString Texto = B.PreFixo + ATexto;
    // The count goes only to the log; the caption gets the text without it, because the counter
    // label shows the number.
    const QString Sufixo =
        B.Conta > 0 ? QStringLiteral(" [") + FormatarContador(B.Conta) + QLatin1Char(']') : QString();
    LogarTexto(ATotal, Texto + Sufixo);
    B.Legenda->SetCaption(Texto);
    Atualizar();
}

void TnFraProgresso::SetTextoTotal(const QString& _ATexto) {
    DefinirTexto(true, _ATexto);
}

void TnFraProgresso::SetTextoParcial(const QString& _ATexto) {
    DefinirTexto(false, _ATexto);
}

void TnFraProgresso::SetTextos(const QString& _ATextoParcial, const QString& _ATextoTotal) {
    SetTextoParcial(_ATextoParcial);
    SetTextoTotal(_ATextoTotal);
}

void TnFraProgresso::SetTexto(const QString& _ATexto) {
    if (_ATexto == Panel2->Caption()) {
        return;
    }
    LogarTexto(true, _ATexto);
    Panel2->SetCaption(_ATexto);
    Atualizar();
}

// An empty text hides the label. LogarTexto writes to this same label.
void TnFraProgresso::SetTextoAdicional(const QString& _ATexto) {
    lblTextoAdicional->SetCaption(_ATexto);
    lblTextoAdicional->SetVisible(!_ATexto.isEmpty());
}

void TnFraProgresso::LimparMostrarTexto() {
    Panel2->SetCaption(QString());
}

// Writes the caption directly, so a reset is not logged, and keeps the range while the position
// returns to its minimum.
void TnFraProgresso::LimparProgressoTotal() {
    lblTotal->SetCaption(FPreFixoTotal);
    AplicarPosicao(pgTotal, pgTotal->MinValue());
    LimparExibirCountTotal();
}

void TnFraProgresso::LimparProgressoParcial() {
    lblParcial->SetCaption(FPreFixoParcial);
    AplicarPosicao(pgParcial, pgParcial->MinValue());
    LimparExibirCountParcial();
}

void TnFraProgresso::LimparProgressos() {
    LimparProgressoTotal();
    LimparProgressoParcial();
}

// Sets the count to zero and blanks the counter. The label stays visible without text until
// PassoContador writes the next number.
void TnFraProgresso::LimparExibirCount(bool ATotal) {
    const TBarra B = Barra(ATotal);
    B.Conta = 0;
    B.Contador->SetCaption(QString());
    B.Contador->SetVisible(true);
}

void TnFraProgresso::LimparExibirCountTotal() {
    LimparExibirCount(true);
}

void TnFraProgresso::LimparExibirCountParcial() {
    LimparExibirCount(false);
}

// --- Direct setters -----------------------------------------------------------------------------------

void TnFraProgresso::Progresso(Integer _APosParcial, Integer _AMaxParcial, const QString& _ATextoParcial) {
    // This family of setters writes captions as given, without the prefix, the log or the counter.
    lblParcial->SetCaption(_ATextoParcial);
    // The minimum stays as it is, and a maximum below it is raised to it by AplicarFaixa.
    AplicarFaixa(pgParcial, pgParcial->MinValue(), _AMaxParcial);
    AplicarPosicao(pgParcial, _APosParcial);
    Atualizar();
}

void TnFraProgresso::Progresso(Integer _APosParcial, Integer _AMaxParcial, const QString& _ATextoParcial,
                               Integer _APosTotal, Integer _AMaxTotal, const QString& _ATextoTotal) {
    lblTotal->SetCaption(_ATextoTotal);
    AplicarFaixa(pgTotal, pgTotal->MinValue(), _AMaxTotal);
    AplicarPosicao(pgTotal, _APosTotal);
    // The partial overload comes last because it makes the one refresh that covers both bars.
    Progresso(_APosParcial, _AMaxParcial, _ATextoParcial);
}

void TnFraProgresso::Progresso(const QString& _ATextoParcial) {
    lblParcial->SetCaption(_ATextoParcial);
    PassoBarra(false);
    // PassoBarra returns without refreshing when an endless bar is stepped too soon; this call
    // still gets the new caption painted.
    Atualizar();
}

void TnFraProgresso::Progresso(Integer _AMinParcial, Integer _AMaxParcial) {
    AplicarFaixa(pgParcial, _AMinParcial, _AMaxParcial);
    AplicarPosicao(pgParcial, _AMinParcial);
    Atualizar();
}

void TnFraProgresso::Progresso(const QString& _ATextoParcial, const QString& _ATextoTotal) {
    Progresso(_ATextoParcial);
    // A step of the total starts a new partial round. The partial range is emptied to 0..0 here,
    // so it has to be set again before that bar can show a position.
    AplicarFaixa(pgParcial, 0, 0);
    AplicarPosicao(pgParcial, 0);
    lblTotal->SetCaption(_ATextoTotal);
    PassoBarra(true);
    Atualizar();
}

void TnFraProgresso::Progresso(Integer _AMinParcial, Integer _AMaxParcial, Integer _AMinTotal,
                               Integer _AMaxTotal) {
    Progresso(_AMinParcial, _AMaxParcial);
    AplicarFaixa(pgTotal, _AMinTotal, _AMaxTotal);
    AplicarPosicao(pgTotal, _AMinTotal);
    Atualizar();
}

// --- Endless bars and borders -------------------------------------------------------------------------

void TnFraProgresso::DefinirCircular(bool ATotal, bool Value) {
    bool& Campo = ATotal ? FEhCircular : FEhCircularParcial;
    // Setting the mode it already has changes nothing, so the counter and the position survive.
    if (Campo == Value) {
        return;
    }
    Campo = Value;
    TnGauge* Gauge = ATotal ? pgTotal : pgParcial;
    LimparExibirCount(ATotal);
    if (Value) {
        // The endless bar runs over 0..100. The earlier range is not kept, so after leaving this
        // mode the caller has to configure the range again.
        AplicarFaixa(Gauge, 0, 100);
    } else {
        // The lower mark goes down first, since the gauge does not let the position fall under it.
        Gauge->SetProgressMenor(0);
        AplicarPosicao(Gauge, 0);
    }
    // The gauge's text is hidden while the bar is endless, as its position then says nothing about
    // the work done.
    Gauge->SetShowText(!Value);
}

void TnFraProgresso::SetEhCircular(bool Value) {
    DefinirCircular(true, Value);
}

void TnFraProgresso::SetEhCircularParcial(bool Value) {
    DefinirCircular(false, Value);
}

void TnFraProgresso::SetExibirBordas(bool Value) {
    FExibirBordas = Value;
    panProgresso->SetBevelOuter(Value ? bvRaised : bvNone);
    Panel2->SetBevelOuter(Value ? bvLowered : bvNone);
}

// --- Refresh ------------------------------------------------------------------------------------------

void TnFraProgresso::Atualizar() {
    // Comes before the visibility test, so the radial display is updated even when this frame is
    // hidden.
    if (!IgnorarProgRadial) {
        nUtil::AtualizarProgRadial(this);
    }
    if (!Visible()) {
        return;
    }
    const Cardinal Agora = rtl::GetTickCount();
    // Repainting and the forced round have separate time marks. Ten thousand steps within one
    // second lead to about 20 repaints, not ten thousand.
    if (Agora - FTempoUpd > IntervaloRepintar) {
        FTempoUpd = Agora;
        Repintar();
    }
    if (Agora - FTempo > IntervaloForcar) {
        // The mark is set before the call because the events processed there may step this frame
        // again; the nested Atualizar then sees a fresh mark and does not force another round at
        // once.
        FTempo = Agora;
        ForcarAtualizacao();
    }
}

void TnFraProgresso::Repintar() {
    if (QWidget* W = Widget(); W != nullptr && W->isVisible()) {
        // Paints at once instead of queueing, since a long operation may not return to the event
        // loop for a while.
        W->repaint();
    }
}

// Repaints the main form, or the active one without it, and then lets waiting events run,
// including clicks on the cancel button. Handlers can therefore run in the middle of a step, and
// code that steps the bar must be ready for that.
void TnFraProgresso::ForcarAtualizacao() {
    TCustomForm* Form = rtl::ShortCutMainForm();
    if (Form == nullptr) {
        Form = FormAtivoTela();
    }
    if (Form != nullptr) {
        if (QWidget* W = Form->Widget(); W != nullptr && W->isVisible()) {
            W->repaint();
        }
    }
    // One round of the events waiting now; it never waits for more.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (nUtilConfig::nConfig().ProgressoLogDebug()) {
        nUtil::EnviarDebugTexto(lblTotal->Caption() + QStringLiteral(" - ") + LabelTotal->Caption());
    }
}

// The assigned handler runs on every call; only the repaint is limited, with a time mark of its
// own that does not disturb the one in Atualizar.
void TnFraProgresso::Radial(TObject* _AObj) {
    if (FRadialEv.Assigned()) {
        FRadialEv(_AObj);
    }
    const Cardinal Agora = rtl::GetTickCount();
    if (Agora - FTempoRadial > IntervaloRadial) {
        FTempoRadial = Agora;
        Repintar();
    }
}

// --- Transfers ----------------------------------------------------------------------------------------

void TnFraProgresso::SetarEventoIdHTTP(TObject* _AIdHTTP) {
    // An object of another class, or a null one, is ignored.
    auto* Http = dynamic_cast<TnHTTP*>(_AIdHTTP);
    if (Http == nullptr) {
        return;
    }
    // The callback holds a weak pointer because the HTTP object may live longer than the frame.
    // Locking keeps alive only the cell that holds the pointer, not the frame; the destructor
    // empties FVivo so that later calls find nothing.
    std::weak_ptr<TnFraProgresso*> Alvo = FVivo;
    Http->OnProgresso = [Alvo](Int64 Feito, Int64 Total) {
        if (const auto Fra = Alvo.lock()) {
            (*Fra)->ProgressoHTTP(Feito, Total);
        }
    };
}

// After the first call with a given total, dividing it by the stored divisor gives exactly the
// bar's maximum, so the range is not restarted at each callback. A negative total leaves the range
// as it is.
void TnFraProgresso::ProgressoHTTP(Int64 AFeito, Int64 ATotal) {
    // A known total that the bar does not hold yet starts the transfer's range.
    if (ATotal >= 0 && ATotal / FDivisorTransferencia != pgTotal->MaxValue()) {
        DoWorkBeginEvent(nullptr, nwmRead, ATotal);
    }
    DoWorkEvent(nullptr, nwmRead, AFeito);
}

void TnFraProgresso::IniciarTempoPostingData() {
    // Speed and remaining time are measured from this mark, so it has to be set as the transfer
    // starts.
    FTempoPostingData = rtl::GetTickCount();
}

void TnFraProgresso::FaixaTransferencia(Int64 ATotal) {
    ATotal = std::max<Int64>(ATotal, 0);
    // The smallest scale used is 1, so later divisions by it cannot fail. A total of 5000000000
    // gives 2 + 1 = 3 and a maximum of 1666666666, which fits an Integer.
    const Int64 Divisor = ATotal / MaiorInteger + 1;
    ConfigurarProgressoTotal(0, static_cast<Integer>(ATotal / Divisor));
    // Stored after the range is configured, because ConfigurarProgressoTotal puts the divisor back
    // to 1.
    FDivisorTransferencia = Divisor;
}

void TnFraProgresso::MostrarTransferencia(Int64 AFeito, Int64 ATotal) {
    const Cardinal Tempo = rtl::GetTickCount() - FTempoPostingData;
    // Early figures jump too much to be useful, and a count of zero would divide by zero below.
    if (Tempo > InicioVelocidade && AFeito > 0) {
        const double T = Tempo;
        // With 2048000 of 6144000 bytes after 4000 ms, the speed is 2048000 / 4 / 1024 = 500 and
        // the time left is 12000 - 4000 = 8000 ms, shown as "00:08".
        const double Velocidade = static_cast<double>(AFeito) / (T / 1000.0) / 1024.0;
        double Restante = T / static_cast<double>(AFeito) * static_cast<double>(ATotal) - T;
        // Written as a negation so that a NaN also becomes zero. A total smaller than the bytes
        // already done gives a negative time and ends here too.
        if (!(Restante > 0.0)) {
            Restante = 0.0;
        }
        // Far beyond any real estimate; keeps the conversion defined.
        Restante = std::min(Restante, 1e15);
        lblTotal->SetCaption(
            QLatin1Char(' ') + rtl::FormatFloat(QStringLiteral("0"), Velocidade) + QStringLiteral(" kb/s  ") +
            FormatarMinutosSegundos(static_cast<Int64>(Restante)) + QStringLiteral(" tempo estimado"));
    }
    // Uses the same divisor as the maximum, so the proportion holds: 2500000000 / 3 = 833333333,
    // half of 1666666666. The limit on the next line keeps the cast within Integer.
    const Int64 Posicao = std::max<Int64>(AFeito, 0) / FDivisorTransferencia;
    AplicarPosicao(pgTotal, static_cast<Integer>(std::min(Posicao, MaiorInteger)));
    Atualizar();
}

void TnFraProgresso::DoWorkBeginEvent(TObject*, TnWorkMode, Int64 AWorkCountMax) {
    FaixaTransferencia(AWorkCountMax);
}

void TnFraProgresso::DoWorkEvent(TObject*, TnWorkMode, Int64 AWorkCount) {
    // Rebuilds the total from the scaled maximum, widened to Int64 before multiplying. Rounding
    // can lose a few bytes, 4999999998 for 5000000000, which does not matter for an estimate.
    MostrarTransferencia(AWorkCount, static_cast<Int64>(pgTotal->MaxValue()) * FDivisorTransferencia);
}

void TnFraProgresso::DoPostingData(Int64 Sent, Int64 Total) {
    // Sets the range again on every call, so the bar briefly goes to the minimum before the new
    // position; no refresh happens between the two.
    FaixaTransferencia(Total);
    MostrarTransferencia(Sent, std::max<Int64>(Total, 0));
}

void TnFraProgresso::DoCaptureLine(const QString& Line, bool&) {
    // Keeps the non-empty lines with CR LF between them and none at the end: "a", "" and "b" give
    // "a", CR LF, "b".
    if (FCaptureGuardar && !Line.isEmpty()) {
        if (!FCaptureText.isEmpty()) {
            FCaptureText += QStringLiteral("\r\n");
        }
        FCaptureText += Line;
    }
    // IncProgresso ignores an empty text, so a blank line is shown as a waiting message instead of
    // leaving the previous line on screen.
    const QString Texto = Line.isEmpty() ? QStringLiteral("Aguarde...") : Line;
    if (FCaptureEhTotal) {
        // The 0 turns counting off: a captured line moves the bar and changes its caption, but not
        // the counter.
        IncProgressoTotal(Texto, 0);
    } else {
        IncProgressoParcial(Texto, 0);
    }
}

// --- Unit ---------------------------------------------------------------------------------------------

namespace {

// The frame as the progress display of non-visual code (core's GanchoCriarProgresso).
class TProgressoFrame : public nUtil::InProgressoSimples {
public:
    explicit TProgressoFrame(TComponent* AOwner) : FFra(nFraProgresso_U::CriarFraProgresso(AOwner)) {}
    ~TProgressoFrame() override { delete FFra; }
    // The adapter deletes its frame, so a copy would delete the same frame a second time.
    TProgressoFrame(const TProgressoFrame&) = delete;
    TProgressoFrame& operator=(const TProgressoFrame&) = delete;
    void ConfigurarTotal(Integer AMinimo, Integer AMaximo) override { FFra->ConfigurarProgressoTotal(AMinimo, AMaximo); }
    void SetTextoTotal(const QString& ATexto) override { FFra->SetTextoTotal(ATexto); }
    void Mostrar(const QString& ATexto) override {
        // Shown before the text is set, because showing clears the captions.
        FFra->MostrarSimples();
        FFra->SetTextoTotal(ATexto);
    }
    void IncTotal() override { FFra->IncProgressoTotal(); }

private:
    TnFraProgresso* FFra;
};

std::unique_ptr<nUtil::InProgressoSimples> CriarProgressoFrame(TComponent* AOwner) {
    return std::make_unique<TProgressoFrame>(AOwner);
}

// Exists for its initializer, which installs the hooks while the program loads, so that no startup
// code has to call it.
const bool GanchoProgressoInstalado = [] {
    nFraProgresso_U::InstalarGanchoProgresso();
    return true;
}();

}  // namespace

namespace nFraProgresso_U {

void InstalarGanchoProgresso() {
    nUtil::GanchoCriarProgresso.Definir(&CriarProgressoFrame);
    // The default frame is looked up at each call, not when the hook is installed, so the answer
    // follows frames created and destroyed later and may be null.
    nUtil::GanchoFraProgressoPadrao.Definir([]() -> InFraProgresso* { return FraProgressoPadrao(); });
    nUtil::GanchoCriarFraProgresso.Definir(
        [](TComponent* AOwner) -> InFraProgresso* { return CriarFraProgresso(AOwner); });
}

TnFraProgresso* CriarFraProgresso(TComponent* AOwner) {
    auto* Fra = new TnFraProgresso(AOwner);
    // Drops the unique name given by the constructor, so frames made here take up no name in their
    // owner.
    Fra->SetName(QString());
    return Fra;
}

TnFraProgresso* FraProgressoPadrao() {
    return GFraProgressoPadrao;
}

}  // namespace nFraProgresso_U
