#pragma once
// TnDMPower: the base of every runnable routine (parameterised processes, reports, report
// sequences). It makes or reuses the routine's form, runs every run through the run wrapper
// (exit blocked, write-off filters dropped, the before/after events), hands background runs to
// the process-wide executor and processes their result, chooses parameter files (".npr"), keeps
// parameter values in a user notice of moment "5" and delegates agenda write-offs to the
// write-off control of the routine's internal name.
//
//   class TdmFolha : public TnDMPower {
//       TARNEX_CLASS(TdmFolha, TnDMPower)
//   public:
//       using TnDMPower::TnDMPower;
//       void Executar() override { ... }
//   };
//   DM->CriarForm();                       // "frm" + the module's name, configured once
//   DM->ExecutarExterno();                 // OnBeforeExecute, Executar, OnAfterExecute, ...
//   DM->ExecutarParalelo();                // the executor runs it; the result comes back queued
//
// TnFrmVisPower is the routine form's base as far as the routine needs it. Main thread only.
#include <QJsonObject>
#include <QTimer>
#include <vector>
#include <QString>
#include <functional>
#include <memory>

#include "core/nTamsaTipos.h"
#include "core/nTipos.h"
#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"
#include "platform/classes/Events.h"
#include "platform/classes/IniFile.h"
#include "ui/nFrm_U.h"

class TControleBaixasAutomaticas;
class TControl;
class TScrollBox;
class TnActionList;
class TnFrmProcessamento;
class TListView;
class TTreeView;
class TWinControl;
class TnDMPower;

// Asked before / told after a run; the answer of the one before decides whether it runs.
using TNotifyExec = TEvent<bool(TObject* Sender)>;
// The completion callback of a background run: the result document.
using TnResultadoParaleloEvent = std::function<void(const QJsonObject& AResultado)>;

// The process-wide background executor (none of these programs installs one): runs the routine
// elsewhere and calls the callback on the main thread, queued, with the result document
// ("MsgLista", "MsgTreeLista"."Tree", "error", "Grids").
class TnExecutorParalelo {
public:
    virtual ~TnExecutorParalelo() = default;
    virtual void Executar(TnDMPower* ARotina, const TnResultadoParaleloEvent& ACallback) = 0;
};

// The message views a routine offers (the process module's list and tree).
class IProcessoVisual {
public:
    virtual ~IProcessoVisual() = default;
    virtual bool MsgExibir() const = 0;
    virtual void SetMsgExibir(bool Value) = 0;
    virtual bool MsgTreeExibir() const = 0;
    // The views; nil while none was made.
    virtual TListView* MsgListView() const = 0;
    virtual TTreeView* MsgTreeView() const = 0;
    // A line of the list / a top-level node of the tree; AImagem -1: the kind's image.
    virtual void AddMsgLista(const QString& ATexto, TnTipoMensagem ATipo, Integer AImagem = -1) = 0;
    virtual void AddMsgTree(const QString& ATexto, TnTipoMensagem ATipo, Integer AImagem = -1) = 0;
};

// The routine form's base: its routine, the run action "Executar" (F9) with its keyboard rules,
// the background-run action with its waiting overlay, and the disabling of its controls while
// background runs are pending (completed by the routine forms).
class TnFrmVisPower : public TnFrm, public InFrmVisPower {
    TARNEX_CLASS(TnFrmVisPower, TnFrm)
public:
    explicit TnFrmVisPower(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmVisPower() override;

    TnDMPower* DMPower() const { return FDMPower; }
    virtual void SetDMPower(TnDMPower* Value) { FDMPower = Value; }
    TComponent* DM() const override;
    // The caption: the routine's object kind text, ": " and the action's caption (the kind text
    // alone without an action).
    virtual void Configurar();
    // The overlay "Processando..." over the form with its progress stepped every 250 ms, the
    // enabled child controls disabled (and remembered), both run actions disabled.
    virtual void DesabilitarControlsExecutarParalelo();
    // Only after a disabling: the remembered controls enabled, the overlay gone, the actions
    // enabled.
    virtual void HabilitarControlsDepoisExecutarParalelo();
    bool ControlesDesabilitados() const { return FControlesDesabilitados; }

    TBasicAction* ActionExecutar() const override;
    TnAction* ActionExecutarPower() const { return FActionExecutar; }
    TnAction* ActionExecutarParalelo() const { return FActionExecutarParalelo; }
    TnActionList* ListaAcoes() const override { return FActionList; }
    // The parameter box; none here.
    virtual TScrollBox* nScrollBox() const { return nullptr; }
    // The waiting overlay while a background run is pending.
    TnFrmProcessamento* LoadForm() const { return FLoadForm; }
    Word UltimoKey() const { return FUltimoKey; }
    void DefinirUltimoKey(Word Value) { FUltimoKey = Value; }

    // After a run without error.
    TNotifyEvent DepoisExecutar;

    // The run: AntesExecutareAbrirTransacao, hourglass, action disabled and the idle-connection
    // control off; ExecutarExterno; then (also after an error) control on, action enabled, cursor
    // back; after success DepoisExecutareFecharTransacao and DepoisExecutar.
    void ActionExecutarExecute(TObject* Sender);
    // Internal-use mode only: the message views emptied, the controls disabled, the hand-off
    // (a failing hand-off enables them again and raises).
    void ActionExecutarParaleloExecute(TObject* Sender);
    // The last key (1 with Shift, Ctrl or Alt); Tab or Enter on the only tab stop runs the
    // routine; Ctrl+Up / Ctrl+Down scroll the parameter box one step.
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    // Tab reaches the form's navigation before any OnKeyDown: it is recorded here (9 without
    // Shift or Ctrl, else 1) before the focus moves on.
    bool DialogKey(Word Key, TShiftState Shift) override;

private:
    TnDMPower* FDMPower = nullptr;
    bool FControlesDesabilitados = false;
    TnActionList* FActionList = nullptr;
    TnAction* FActionExecutar = nullptr;
    TnAction* FActionExecutarParalelo = nullptr;
    Word FUltimoKey = 1;
    TnFrmProcessamento* FLoadForm = nullptr;
    std::unique_ptr<QTimer> FTimerIncremento;
    std::vector<TControl*> FDisabledLista;
    bool FTemLista = false;
};

class TnDMPower : public TnDM, public InDMPower {
    TARNEX_CLASS(TnDMPower, TnDM)
public:
    // Starts the runners library first (nRunners::Inicializar).
    explicit TnDMPower(TComponent* AOwner = nullptr, TComponent* AAction = nullptr);
    ~TnDMPower() override;

    // ---- Properties ----
    nUtilDll::THandleDll DllHandle() const override { return FDllHandle; }
    void SetDllHandle(nUtilDll::THandleDll Value) override { FDllHandle = Value; }
    bool FecharDepoisExecutar() const { return FFecharDepoisExecutar; }
    void SetFecharDepoisExecutar(bool Value) { FFecharDepoisExecutar = Value; }
    bool NaoExecutarAutomatico() const { return FNaoExecutarAutomatico; }
    void SetNaoExecutarAutomatico(bool Value) { FNaoExecutarAutomatico = Value; }
    bool NaoCriarTrans() const { return FNaoCriarTrans; }
    void SetNaoCriarTrans(bool Value) { FNaoCriarTrans = Value; }
    bool TamsaControlaBaixas() const { return FTamsaControlaBaixas; }
    void SetTamsaControlaBaixas(bool Value) { FTamsaControlaBaixas = Value; }
    // Background runs handed off and not yet returned.
    Integer ExecucoesParalelas() const { return FExecucoesParalelas; }
    // The stopwatch of the last hand-off.
    const TnTempo& TempoParalelo() const { return FTempoParalel; }

    TNotifyExec OnBeforeExecute;
    TNotifyExec OnAfterExecute;
    TNotifyEvent OnExecuteReport;

    // ---- Form ----
    // "frm" + the module's name (unnamed: "frm" + class without its first letter + the low 32
    // bits of the address in eight upper-case hexadecimal digits); an open form of that name is
    // reused as it is; else the class named by PegarNomeFormPadrao (not registered:
    // "TnFrmPowerParamCustomDefault") is made with the module's action and configured: name,
    // help keyword, DMPower, AntesConfigurar, Configurar, DepoisConfigurar. A class that is no
    // TnFrmVisPower raises EInvalidCast; a configuration that raises frees the form (FForm nil).
    TComponent* CriarForm() override;
    virtual QString PegarNomeFormPadrao() { return QStringLiteral("TnFrmVisPower"); }
    virtual void AntesConfigurar(TCustomForm* _AForm) { (void)_AForm; }
    // TamsaControlaBaixas from the marker "nTamsaLigado"; subclasses call it first.
    virtual void DepoisConfigurar(TCustomForm* _AForm);

    // ---- Runs ----
    // The run wrapper: exit blocked; the write-off filters dropped; Executar (asked to
    // OnBeforeExecute first, OnAfterExecute after it even when it raises); exit allowed again on
    // every path; then OnExecuteReport and, with FecharDepoisExecutar, the form closed (neither
    // after an error).
    virtual void ExecutarExterno();
    // Calls ValidarDado.
    virtual void Executar();
    virtual void ValidarDado() {}
    virtual void AntesExecutareAbrirTransacao() {}
    virtual void DepoisExecutareFecharTransacao() {}
    // The hand-off: without an executor "Execução em segundo plano indisponível: nenhum
    // executor instalado." and nothing counted; else counted, ValidarDado and
    // AntesExecutareAbrirTransacao (a failure takes the count back), the stopwatch started, the
    // form's controls disabled and the run handed to the executor.
    virtual void ExecutarParalelo();
    // Logs the result, counts the run back, loads "Grids" into the datasets of those names (the
    // module's components first, then the form's) and, when none is pending, enables the form's
    // controls again, also after an error.
    virtual void OnProcessarResultadoParalelo(const QJsonObject& AResultado);
    // The completion callback (main thread): the message views from "MsgLista", "MsgTreeLista"
    // and "error"; an "error" with no view to show it raises "Erro ao executar me paralelo: " +
    // the text after counting the run back and enabling the form. Then
    // OnProcessarResultadoParalelo.
    void ReceberResultadoParalelo(const QJsonObject& AResultado);
    // Makes the message list; nothing here.
    virtual void CriarMsgLista(TComponent* _AOwner, TWinControl* _AParent) { (void)_AOwner, (void)_AParent; }
    QString GetLogSaida() override { return QString(); }
    virtual bool SetupPage() { return false; }
    virtual void LimparParamsINI() {}

    // ---- Parameter files ----
    // A name given comes back; else the open dialog ("Parametros(*.npr)|*.npr|Todos|*.*", "npr",
    // "Abrir valor dos parâmetros"); empty when cancelled.
    QString AbrirParam(const QString& _AFileName) override;
    // A name given without _ASalvarComo comes back; else the save dialog ("Salvar como valor dos
    // parâmetros") on the name, or on the form's caption (":" made "_", ".npr", blanks removed),
    // made a valid file name; empty when cancelled.
    virtual QString SalvarParam(const QString& _AFileName, bool _ASalvarComo);

    // ---- Notices ----
    // "Abrir=1\r\nExecutar=2\r\nSalvar Parâmetros=5".
    static QString ListaAvisos();
    // Moment '2': the notices of the action's hash with this routine's key values (none without
    // an action); the others as TnDM.
    TnAvisos PegarAviso(QChar AQuando) override;
    // The parameter values as ini text; empty here.
    virtual QString PegarTextParams() { return QString(); }
    // With _AValidar, a moment-5 notice must exist, else "Não há parâmetros salvos em aviso para
    // esta funcionalidade e para os campos "<1>" e "<2>" informados na seleção." (one field:
    // "o campo "<1>" informado na seleção."), labels from the field registry.
    virtual void AbrirParamsAviso(bool _AValidar);
    // The in-memory ini of the first moment-5 notice's text; nil without one.
    std::unique_ptr<TMemIniFile> PegarIniParamsAviso();
    // The record of the parameters' notice in the notices module "TnGemDMAviso": filtered to
    // this routine, module and selection, inserted or edited with PegarTextParams, its form shown
    // modally; the module and its form freed afterwards, also after an error.
    virtual void AbrirCadastroAviso();

    // ---- Automatic write-off (nothing unless TamsaControlaBaixas) ----
    // The control is TnDM::ControleBaixasAutomaticas of the internal name: _ANomeInterno, else the
    // action's name without "act".
    void LimparControleBaixaAutomaticasTamsa(const QString& _ANomeInterno);
    virtual void AddFiltroOcorrenciaTamsa(const TFiltroBaixaAutomatica& _AFiltroBaixar,
                                          const QString& _ANomeInterno);
    virtual void BaixarOcorrenciaTamsa(TnTamsaBaixasAutomaticaAcao _AAcao, const QString& _ANomeInterno);
    virtual void ReabrirOcorrenciaTamsa(TnTamsaBaixasAutomaticaAcao _AAcao, const QString& _ANomeInterno);

private:
    QString NomeInternoTamsa(const QString& _ANomeInterno) const;
    TControleBaixasAutomaticas* ControleTamsa(const QString& _ANomeInterno);
    // The count back and, with none pending, the form's controls enabled.
    void FimExecucaoParalela();

    nUtilDll::THandleDll FDllHandle{};
    bool FFecharDepoisExecutar = false;
    bool FNaoExecutarAutomatico = false;
    bool FNaoCriarTrans = false;
    bool FTamsaControlaBaixas = false;
    TnTempo FTempoParalel{};
    Integer FExecucoesParalelas = 0;
    // Handed to the executor's callback, which does nothing once the module is gone.
    std::shared_ptr<TnDMPower*> FVivo;
};

namespace nDMPower_U {
// The process-wide executor (not owned); nil: background runs are refused.
TnExecutorParalelo* nExecutorParalelo();
void DefinirExecutorParalelo(TnExecutorParalelo* AExecutor);
}  // namespace nDMPower_U
