#pragma once
// TnFraProgresso: the progress display of long operations. A total bar and an optional partial
// bar, each with a caption and a counter, a free text line, a red line (the memory in use) and a
// cancel button. Every caption, counter and free text also goes to the timing log with the time
// since the previous text of its bar. Steps are cheap: repaints come at most every 50 ms, a
// forced refresh (main form repainted, one round of waiting events) at most every 3 s, and an
// endless bar moves at most once per IntervaloRefresh ms, so loops may step once per record.
//
//   auto* Prog = nFraProgresso_U::CriarFraProgresso(Form);
//   Prog->MostrarMultiplo();                         // bottom-right corner of the main form
//   Prog->ConfigurarProgressoTotal(0, Total, QStringLiteral("Lendo"));   // "Lendo [2.500]"
//   while (...) Prog->IncProgressoTotal(100);       // the counter label every 100 records
//
// Without a visible interface (nUtil::EhSemInterface) the frame never shows itself, but counts
// and logs all the same. The frame implements InFraProgresso, so an HTTP client can report its
// transfer through it (speed and time left in the total caption).
#include <QString>
#include <memory>

#include "core/nTipos.h"
#include "platform/classes/Events.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Types.h"
#include "ui/nFra_U.h"

class TButton;
class TCustomForm;
class TDataSet;
class TnGauge;
class TnLabel;
class TPanel;
class TWinControl;
class TnFraProgresso;

// Direction of a transfer reported by DoWorkBeginEvent and DoWorkEvent.
TARNEX_ENUM(TnWorkMode, nwmRead, nwmWrite)

// How the frame is shown: this base does nothing (no interface); TnFraProgressoFuncoesFaz places
// and shows the frame and wires the cancel button.
class TnFraProgressoFuncoes : public TObject {
public:
    explicit TnFraProgressoFuncoes(TnFraProgresso* AFra) : FFra(AFra) {}
    const char* ClassName() const override { return "TnFraProgressoFuncoes"; }
    virtual void Mostrar(TWinControl* _AParent);
    virtual void ConfigurarBtnCancel(const TNotifyEvent& _AOnClick);

protected:
    TnFraProgresso* FFra;  // not owned
};

class TnFraProgressoFuncoesFaz : public TnFraProgressoFuncoes {
public:
    using TnFraProgressoFuncoes::TnFraProgressoFuncoes;
    const char* ClassName() const override { return "TnFraProgressoFuncoesFaz"; }
    // The parent is _AParent, else the main form, else the screen's active form. On the main
    // form the frame goes 50 pixels from the right and 65 from the bottom of its client area,
    // elsewhere it is centred; then it takes the parent, clears its progress and shows. Without
    // any parent nothing happens.
    void Mostrar(TWinControl* _AParent) override;
    // The cancel button gets the click, the frame's client height becomes the button's bottom
    // + 10 and the button is enabled.
    void ConfigurarBtnCancel(const TNotifyEvent& _AOnClick) override;
};

class TnFraProgresso : public TnFra, public InFraProgresso {
    TARNEX_CLASS(TnFraProgresso, TnFra)
public:
    // Hidden, without parent, 460 x 130; the strategy by run mode; the lifecycle line
    // "C_D <lap> TnFraProgresso.Create"; the first frame becomes FraProgressoPadrao.
    explicit TnFraProgresso(TComponent* AOwner = nullptr);
    // "C_D <lap> TnFraProgresso.Destroy"; FraProgressoPadrao cleared when it is this frame.
    ~TnFraProgresso() override;

    // The frame's components (owned by the frame, on Panel2).
    TPanel* panProgresso;
    TPanel* Panel2;  // its caption is the free text line
    TnLabel* lblTotal;
    TnGauge* pgTotal;
    TnLabel* lblParcial;
    TnGauge* pgParcial;
    TnLabel* LabelTotal;  // counters, right-aligned
    TnLabel* LabelParcial;
    TnLabel* lblTextoAdicional;  // the red line
    TButton* btnCancelar;
    // OnResize; does nothing.
    void FrameResize(TObject* Sender);

    // Logs "C_D <lap> TnFraProgresso.VisibleChanging" when the visibility changes.
    void SetVisible(bool Value) override;

    // ---- Showing (through the strategy) ----
    void Mostrar(TWinControl* _AParent = nullptr);
    // Height 85, the total caption and bar visible, the partial ones hidden.
    void MostrarSimples(TWinControl* _AParent = nullptr);
    // Height 130, both bars and captions visible.
    void MostrarMultiplo(TWinControl* _AParent = nullptr);
    // The same on a form given as a component (a component that is no control: the default parent).
    void MostrarSimples(TComponent* AForm) override;
    void MostrarMultiplo(TComponent* AForm) override;
    // Hidden.
    void Ocultar() override;
    // Bars, bar captions and cancel button hidden; Panel2 shows _ATexto (logged as a total text).
    void MostrarTexto(TWinControl* _AParent, const QString& _ATexto);
    void ConfigurarBtnCancel(const TNotifyEvent& _AOnClick);

    // ---- Ranges ----
    // Counter cleared; a range that differs gets minimum _AValorMin and maximum the larger of
    // the two; the position always goes to _AValorMin.
    void ConfigurarProgressoTotal(Integer _AValorMin, Integer _AValorMax);
    // The range, then the caption _ATexto + " [" + maximum as "#,##0" + "]".
    void ConfigurarProgressoTotal(Integer _AValorMin, Integer _AValorMax, const QString& _ATexto);
    // Counter cleared; only a range that differs is set (maximum at least the minimum) and puts
    // the position at the minimum: the same range again keeps the position.
    void ConfigurarProgressoParcial(Integer _AValorMin, Integer _AValorMax);
    void ConfigurarProgressoParcial(Integer _AValorMin, Integer _AValorMax, const QString& _ATexto);
    // From a dataset: the range (0, the record count) for a client dataset (TClientDataSet and its
    // descendants) or a memory table (TkbmMemTable); for any other dataset, or when the count
    // cannot be read (a closed one), the bar turns endless
    // (EhCircular: no percentage) with the range 0..100. Then as the overloads above.
    void ConfigurarProgressoTotal(TDataSet* _ADataSet);
    void ConfigurarProgressoTotal(TDataSet* _ADataSet, const QString& _ATexto);
    void ConfigurarProgressoParcial(TDataSet* _ADataSet);
    void ConfigurarProgressoParcial(TDataSet* _ADataSet, const QString& _ATexto) override;
    // Total, then partial.
    void ConfigurarProgressos(Integer _AParcialMin, Integer _AParcialMax, Integer _ATotalMin,
                              Integer _ATotalMax);

    // ---- Positions and steps ----
    // The position (kept within the range), or one step of an endless bar.
    void SetProgressoTotal(Integer _AValue);
    void SetProgressoTotal(Integer _AValue, const QString& _ATexto);
    void SetProgressoParcial(Integer _AValue) override;
    void SetProgressoParcial(Integer _AValue, const QString& _ATexto);
    // With _AExibirCount > 0 the counter grows and, at each multiple, shows in the counter label
    // and is logged; then one bar step. The text overloads set a non-empty caption first.
    void IncProgressoTotal(Integer _AExibirCount = 0) override;
    void IncProgressoParcial(Integer _AExibirCount = 0) override;
    void IncProgressoTotal(const QString& _ATexto, Integer _AExibirCount = 0) override;
    void IncProgressoParcial(const QString& _ATexto, Integer _AExibirCount = 0) override;

    // ---- Texts ----
    // Prefix + text (logged with the counter suffix " [n]" while the counter is above 0), unless
    // the caption already shows it.
    void SetTextoTotal(const QString& _ATexto);
    void SetTextoParcial(const QString& _ATexto) override;
    // Partial, then total.
    void SetTextos(const QString& _ATextoParcial, const QString& _ATextoTotal);
    // The free text line, logged as a total text, when it changes.
    void SetTexto(const QString& _ATexto);
    // The red line; visible only with a text.
    void SetTextoAdicional(const QString& _ATexto);
    void LimparMostrarTexto();
    // Caption := prefix, position := minimum, counter cleared.
    void LimparProgressoTotal();
    void LimparProgressoParcial();
    void LimparProgressos();
    // Counter 0, counter label emptied and visible.
    void LimparExibirCountTotal();
    void LimparExibirCountParcial();

    // ---- Direct setters: no prefix, no logging; maxima below the minimum are raised to it ----
    void Progresso(Integer _APosParcial, Integer _AMaxParcial, const QString& _ATextoParcial);
    void Progresso(Integer _APosParcial, Integer _AMaxParcial, const QString& _ATextoParcial,
                   Integer _APosTotal, Integer _AMaxTotal, const QString& _ATextoTotal);
    // Partial caption, one partial step.
    void Progresso(const QString& _ATextoParcial);
    // Partial minimum and position := _AMinParcial, maximum := _AMaxParcial.
    void Progresso(Integer _AMinParcial, Integer _AMaxParcial);
    // Progresso(_ATextoParcial), the partial range back to 0..0, total caption, one total step.
    void Progresso(const QString& _ATextoParcial, const QString& _ATextoTotal);
    void Progresso(Integer _AMinParcial, Integer _AMaxParcial, Integer _AMinTotal, Integer _AMaxTotal);

    // ---- Transfers ----
    // Follows the progress of a TnHTTP (its OnProgresso); other objects are ignored. The link
    // ends harmlessly when either side goes first.
    void SetarEventoIdHTTP(TObject* _AIdHTTP) override;
    // The transfer clock starts now.
    void IniciarTempoPostingData() override;
    // The total range (0, AWorkCountMax); totals beyond 2^31 - 1 are scaled to fit the bar.
    void DoWorkBeginEvent(TObject* ASender, TnWorkMode AWorkMode, Int64 AWorkCountMax);
    // After the first second, with AWorkCount > 0: " <n> kb/s  NN:SS tempo estimado" in the total
    // caption; always the position. The total is the bar's maximum.
    void DoWorkEvent(TObject* ASender, TnWorkMode AWorkMode, Int64 AWorkCount);
    // The total range (0, Total), then as DoWorkEvent with Sent.
    void DoPostingData(Int64 Sent, Int64 Total);
    // Output line of an outside program: kept in CaptureText when CaptureGuardar, shown
    // ("Aguarde..." for an empty line) as the caption of the total bar (the partial one when not
    // CaptureEhTotal), which steps.
    void DoCaptureLine(const QString& Line, bool& Aborted);
    // Calls RadialEv with the object; repaints at most every 100 ms.
    void Radial(TObject* _AObj);

    // ---- Properties ----
    bool EhCircular() const { return FEhCircular; }
    // On: counter cleared, range 0..100; off: counter cleared, lower mark and position 0.
    void SetEhCircular(bool Value);
    bool EhCircularParcial() const { return FEhCircularParcial; }
    void SetEhCircularParcial(bool Value);
    Integer DiferencaCircular() const { return FDiferencaCircular; }
    void SetDiferencaCircular(Integer Value) { FDiferencaCircular = Value; }
    Cardinal IntervaloRefresh() const { return FIntervaloRefresh; }
    void SetIntervaloRefresh(Cardinal Value) { FIntervaloRefresh = Value; }
    bool CaptureEhTotal() const { return FCaptureEhTotal; }
    void SetCaptureEhTotal(bool Value) { FCaptureEhTotal = Value; }
    QString CaptureText() const { return FCaptureText; }
    void SetCaptureText(const QString& Value) { FCaptureText = Value; }
    bool CaptureGuardar() const { return FCaptureGuardar; }
    void SetCaptureGuardar(bool Value) { FCaptureGuardar = Value; }
    QString PreFixoTotal() const { return FPreFixoTotal; }
    void SetPreFixoTotal(const QString& Value) { FPreFixoTotal = Value; }
    QString PreFixoParcial() const { return FPreFixoParcial; }
    void SetPreFixoParcial(const QString& Value) { FPreFixoParcial = Value; }
    bool ExibirBordas() const { return FExibirBordas; }
    // On: outer panel raised, Panel2 lowered; off: no bevels.
    void SetExibirBordas(bool Value);
    Integer ExibirCountTotal() const { return FExibirCountTotal; }
    Integer ExibirCountParcial() const { return FExibirCountParcial; }
    // npvOculto when hidden or without parent, npvMultiplo with the partial bar visible, else
    // npvSimples.
    TnProgressoVisivel Visivel() const override;
    void SetRadialEv(const TNotifyEvent& Value) { FRadialEv = Value; }
    // Skip the radial-progress hook on refresh.
    bool IgnorarProgRadial = false;

    // After a visible change: the radial-progress hook, then, when shown, a repaint at most every
    // 50 ms and a forced refresh at most every 3000 ms.
    void Atualizar();
    // The sender of the timing-log lines: the owner's data module (a TnFrm with one), else the
    // owner, else the screen's active form.
    const TObject* Remetente() const;

private:
    struct TBarra;
    TBarra Barra(bool ATotal);
    void PassoContador(bool ATotal, Integer AExibirCount);
    void PassoBarra(bool ATotal);
    void DefinirTexto(bool ATotal, const QString& ATexto);
    void LogarTexto(bool ATotal, const QString& AMensagem);
    void LogarCicloVida(const char* AEvento);
    void DefinirCircular(bool ATotal, bool Value);
    // The record count of a memory table; otherwise the bar turns endless and the maximum is 100.
    Integer MaximoDataSet(bool ATotal, const TDataSet* ADataSet);
    void LimparExibirCount(bool ATotal);
    void FaixaTransferencia(Int64 ATotal);
    void MostrarTransferencia(Int64 AFeito, Int64 ATotal);
    void ProgressoHTTP(Int64 AFeito, Int64 ATotal);
    void Repintar();
    void ForcarAtualizacao();

    std::unique_ptr<TnFraProgressoFuncoes> FFun;
    bool FEhCircular = false;
    Integer FDiferencaCircular = 15;
    Cardinal FIntervaloRefresh = 15;
    bool FEhCircularParcial = false;
    bool FCaptureEhTotal = true;
    QString FCaptureText;
    bool FCaptureGuardar = false;
    Integer FExibirCountParcial = 0;
    Integer FExibirCountTotal = 0;
    QString FPreFixoParcial;
    QString FPreFixoTotal;
    bool FExibirBordas = false;
    TnTempo FTempoCreateDestroy;
    TnTempo FTempoTotal;
    TnTempo FTempoParcial;
    Cardinal FTempoUpd = 0;
    Cardinal FTempo = 0;
    Cardinal FTempoRadial = 0;
    Cardinal FTempoPostingData = 0;
    TNotifyEvent FRadialEv;
    Cardinal FRefreshAnterior = 0;
    Cardinal FRefreshAnteriorParcial = 0;
    // Units of the total bar while it shows a transfer larger than an Integer holds.
    Int64 FDivisorTransferencia = 1;
    // Handed to the HTTP clients this frame follows; they stop calling once it is gone.
    std::shared_ptr<TnFraProgresso*> FVivo;
};

namespace nFraProgresso_U {
// A new frame owned by AOwner, with an empty component name.
TnFraProgresso* CriarFraProgresso(TComponent* AOwner);
// The first frame created in the process, until it is destroyed; nullptr then.
TnFraProgresso* FraProgressoPadrao();
// Fills core's nUtil::GanchoCriarProgresso with a frame owned by the given owner (its bar and
// text; shown with MostrarSimples), freed with the display; and nUtil::GanchoFraProgressoPadrao
// and nUtil::GanchoCriarFraProgresso with FraProgressoPadrao and CriarFraProgresso. Runs when the
// unit is linked in; programs call it at start as well.
void InstalarGanchoProgresso();
}  // namespace nFraProgresso_U
