#pragma once
// TnDM: the base data module. It keeps who created it (FFrmClient, the action, FForm), the
// activity of the usage-time control and its per-company switch, and gives every module the
// contract the form framework, the menu builders, the notices and the report launcher call: the
// instance operations below as virtuals, the class operations as static members that a class
// reference reaches through the class's table (core/nOperacoesClasse.h). It shows its progress
// frame in one of three modes, yields the open notices once, and can release itself after a
// delay. Every live module is in one process-wide list.
//
//   class TdmVendas : public TnDM {                  // the constructor body is the OnCreate
//       TARNEX_CLASS(TdmVendas, TnDM)
//   public:
//       using TnDM::TnDM;
//       static QString PegarVerificaSelecao() { return QStringLiteral("CodigoEmpresa"); }
//   };
//   TARNEX_IMPLEMENT_CLASS(TdmVendas) {}
//   TARNEX_CLASS_OPERATIONS(TdmVendas)
//
//   auto* DM = nDM_U::CriarDMSufixo(QStringLiteral("TdmVendas"), Acao);  // Action() set already
//   DM->Progresso()->IncProgressoTotal(0);             // the program-wide frame, or its own
//   DM->LiberarAposIntervalo(2000);                    // freed by the event loop after 2 s
//   for (TnDM* M : TnDM::ModulosVivos()) M->Refresh();
//
// Threads: modules belong to the main thread; the list itself is safe to read from any thread.
#include <QChar>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "core/nOperacoesClasse.h"
#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtilAviso.h"
#include "platform/classes/Component.h"

class InGerenteTempo;
class TControleBaixasAutomaticas;
class TnActionList;
class TnTimer;

class TnDM : public TComponent, public InDMForm {
    TARNEX_CLASS(TnDM, TComponent)
public:
    // AAction (not owned; an InAction, such as a TnAction) is stored before anything else runs,
    // so the constructors of subclasses already see it; nullptr takes the action
    // nDM_U::CriarDMSufixo is creating the module for. Then the creation steps: the general log's
    // "TnDM.DataModuleCreate", the floating-point control word, FFrmClient.
    explicit TnDM(TComponent* AOwner = nullptr, TComponent* AAction = nullptr);
    // "TnDM.DataModuleDestroy" to the general log and the program-wide memory release; a progress
    // frame the module made goes with it, a borrowed one stays.
    ~TnDM() override;

    // Component name of the form that was active when the module was created; empty when none.
    QString FFrmClient;
    // Fixed activity: non-zero overrides every other source of the activity.
    SmallInt FAtividadeFixa = 0;
    // The action that opened the module (cleared when it is freed) and the form that presents it
    // (not owned; nullptr when none). The progress frame shows on FForm.
    TComponent* FAction = nullptr;
    TComponent* FForm = nullptr;
    // The notices of the open moment were already fetched for this module.
    bool JaAvisouEntrada = false;
    // Shown, in internal-use mode, when the delayed release fires.
    QString FMsgFreeLife;

    // ---- Properties ----
    TComponent* Action() const { return FAction; }
    bool AtivCarregada() const { return FAtivCarregada; }
    void SetAtivCarregada(bool Value) { FAtivCarregada = Value; }
    // AtividadeFixa when non-zero; else AtividadeNormal.
    SmallInt Atividade() { return GetAtividade(); }
    // The loaded activity when there is one; else the class's PegarAtividade, asked at every read.
    SmallInt AtividadeNormal();
    SmallInt AtividadeFixa() const { return FAtividadeFixa; }
    void SetAtividadeFixa(SmallInt Value) { FAtividadeFixa = Value; }
    const QString& FrmClient() const { return FFrmClient; }
    void SetFrmClient(const QString& Value) { FFrmClient = Value; }
    // Inverts the per-company decision of the usage-time control.
    bool ControleTempoInvertido() const { return FControleTempoInvertido; }
    void SetControleTempoInvertido(bool Value) { FControleTempoInvertido = Value; }
    Int64 IDRequest() const { return FIDRequest; }
    virtual void SetIDRequest(Int64 Value);

    // ---- Progress frame ----
    // How the module wants its frame shown (npvMultiplo from creation).
    TnProgressoVisivel ProgressoVisivel() const { return FProgressoVisivel; }
    // Stores it, acquires the frame and shows it anew when its visibility differs.
    void SetProgressoVisivel(TnProgressoVisivel Value);
    // The frame held; on the first read the program-wide frame (its visibility remembered), or
    // else a new one the module owns, shown by the mode. nullptr in a program without frames.
    InFraProgresso* Progresso();
    // Frees the frame the module owns first; remembers the new frame's visibility when it shows.
    void SetProgresso(InFraProgresso* Value);
    // A frame is held (none is acquired).
    bool TemProgresso() const { return FProgresso != nullptr; }
    // Frees the frame held, borrowed or not.
    void ProgressoDestruir();

    // ---- Instance operations ----
    // The creation steps that need the whole object (a subclass's class and settings): the
    // data-module factory calls it once the module is constructed and named; nothing here.
    virtual void AfterConstruction() {}
    virtual SmallInt GetAtividade();
    // Loads the activity.
    virtual void SetAtividade(SmallInt Value);
    // The class name without its first character ("nDMSQLDataSet").
    virtual QString GetHelpKeyword();
    // "Refresh" with the call stack to the timing log; subclasses reload their data.
    virtual void Refresh();
    // The module's form is being destroyed; nothing here.
    void DoFormDestroy(TObject* Sender) override;
    // The module's form (a TnFrm), made and configured, FForm set; nullptr here (no form).
    virtual TComponent* CriarForm();
    // The parameter values report ARelatorio starts with, and the parameters it clears first.
    virtual TnStringArray PegarParamRelatorios(const QString& ARelatorio);
    virtual TnStringArray PegarParamRelatoriosLimpar(const QString& ARelatorio);
    // A report launched from the module is modal / hides its parameter screen.
    virtual bool PegarEhShowModal();
    virtual bool PegarOcultarParametros();
    // Launches the report of Sender, a report action named "act" + the report name: through
    // nUtil::ExecutarRelatorioFRHook for routine kind 4, nUtil::ExecutarRelatorioHook otherwise.
    virtual void DoExecuteReport(TObject* Sender);
    // True (counted globally) unless ACampo is a selection item of the class; negated by
    // ControleTempoInvertido.
    virtual bool ControleTempoEhGlobal(const QString& ACampo);
    // The usage-time settings dialog through nDM_U::GanchoShowCfgControleTempo, with the
    // connection module's manager; nothing without the hook, the connection module or its manager.
    virtual void ShowCfgControleTempo();
    // Moment '1' once per module, moment '5' every time: the notice service's notices for the
    // action's hash and the selection's key values. Nothing without an action or a service, or
    // for any other moment. The caller owns the list.
    TnAvisos PegarAviso(QChar AQuando) override;
    // The automatic write-off control of that internal name, through
    // nDM_U::GanchoControleBaixasAutomaticas (the runners fill it); nil while it is empty.
    TControleBaixasAutomaticas* ControleBaixasAutomaticas(const QString& ANomeInterno);
    // Named-value hooks; False here, AValor untouched.
    virtual bool PegarValor(const QString& ACampo, QVariant& AValor);
    virtual bool SetarValor(const QString& ACampo, QVariant& AValor);

    // ---- Class operations (reached through a class reference: nOperacoesClasse::De) ----
    static void GerarPrincAction(TnActionList* AActionList, const TNotifyEvent& AOnExecute,
                                 TnPerModulos& AModulos) {
        nOperacoesClasse::Padrao::GerarPrincAction(AActionList, AOnExecute, AModulos);
    }
    static QString PegarVerificaSelecao() { return nOperacoesClasse::Padrao::PegarVerificaSelecao(); }
    static QString PegarMasterVerificaSelecao() {
        return nOperacoesClasse::Padrao::PegarMasterVerificaSelecao();
    }
    static TnPerModulo PegarModulos(TnPerModulos& AModulos) {
        return nOperacoesClasse::Padrao::PegarModulos(AModulos);
    }
    static Word PegarDireitoAdicional() { return nOperacoesClasse::Padrao::PegarDireitoAdicional(); }
    static TnTipoObjeto PegarTipoObjeto() { return nOperacoesClasse::Padrao::PegarTipoObjeto(); }
    static SmallInt PegarAtividade() { return nOperacoesClasse::Padrao::PegarAtividade(); }
    static QString NomeArquivoImportador(TClass AClasse) {
        return nOperacoesClasse::Padrao::NomeArquivoImportador(AClasse);
    }
    static QString ListaAvisos() { return nOperacoesClasse::Padrao::ListaAvisos(); }
    // The table of this module's class.
    const TnOperacoesClasse& OperacoesClasse() const;

    // ACampo + ";" occurs in the class's PegarVerificaSelecao + ";" (a plain, case-sensitive
    // substring test: "Estab" is in "CodigoEstab;").
    bool EstaEmVerificaSelecao(const QString& ACampo) const;

    // ---- Delayed release ----
    // Frees the module from the event loop after the first tick, AIntervaloMs from now, of its
    // timer "TimerLife" (FMsgFreeLife shown first in internal-use mode). A pending release gives
    // way to the new one.
    void LiberarAposIntervalo(int AIntervaloMs);
    // The pending release, if any, is dropped: the timer goes and the module stays.
    void CancelarLiberacao();
    // A release is pending.
    bool LiberacaoPendente() const { return FTimerLife != nullptr; }

    // Any published property of the module's class read and written by name, by the rules of
    // nUtilRTTI; an unknown name raises "TnDM.GetRttiProperty: Propriedade <name> não encontrada."
    // (SetRttiProperty likewise) and changes nothing. Implemented in nDMPropriedades_U.cpp.
    QVariant GetRttiProperty(const QString& AProperty);
    void SetRttiProperty(const QString& AProperty, const QVariant& AValor);

    // The modules alive now, in creation order.
    static std::vector<TnDM*> ModulosVivos();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The creation and destruction steps (the constructor and the destructor run them).
    void DataModuleCreate(TObject* Sender);
    void DataModuleDestroy(TObject* Sender);

private:
    void AplicarProgressoVisivel();
    void SoltarProgresso();
    void TimerLifeTimer(TObject* Sender);

    TnTimer* FTimerLife = nullptr;
    InFraProgresso* FProgresso = nullptr;
    // FProgresso as a component (nullptr for a display that is none).
    TComponent* FProgressoComponente = nullptr;
    Byte FProgressoVisivelAnterior = 255;
    TnProgressoVisivel FProgressoVisivel = npvMultiplo;
    Int64 FIDRequest = 0;
    bool FControleTempoInvertido = false;
    bool FAtivCarregada = false;
    SmallInt FAtividade = 0;
    // Counts schedules and cancellations: a queued release runs only for the schedule it was for.
    unsigned FGeracaoLiberacao = 0;
    // The release message shows, inside the tick of FTimerLife.
    bool FEmTickLiberacao = false;
    // Handed to the queued release, which does nothing once the module is gone.
    std::shared_ptr<TnDM*> FVivo;
};

// The class-reference type of the data modules.
using TnDMClass = TClass;

namespace nDM_U {
// Checks that the user may run the action (raises EnDireitoUsuario when not); empty: allowed.
inline constinit nUtil::TGanchoRotina<void(TComponent* Acao)> GanchoChecarDireitoAcao;
// The usage-time settings dialog (the users subsystem fills it): shows the module's settings with
// the manager and, on OK, writes ControleTempoInvertido and AtividadeFixa back.
inline constinit nUtil::TGanchoRotina<bool(TnDM* AModulo, InGerenteTempo* AGerente)>
    GanchoShowCfgControleTempo;
// The write-off control of an internal name (the runners fill it at start).
inline constinit nUtil::TGanchoRotina<TControleBaixasAutomaticas*(const QString& ANomeInterno)>
    GanchoControleBaixasAutomaticas;

// The data module of the registered class NomeClasse: the live module named NomeClasse without its
// first letter ("T") + Sufixo when there is one, else a new one of that name owned as the ad-hoc
// query modules are (nUtilDB::DonoModulos), which sees Acao from its construction on, and whose
// AfterConstruction runs once it is named. Criado tells
// which. The action's rights are checked first when an action is given. The class is looked up in
// the form framework's registry (nFrmDataSetIntf::AcharClasse), then the object model's; an
// unknown class raises EClassNotFound; a class that is not a TnDM, "A classe %s não deriva de TnDM!".
TnDM* CriarDMSufixo(const QString& NomeClasse, TComponent* Acao, const QString& Sufixo, bool& Criado);
TnDM* CriarDMSufixo(const QString& NomeClasse, TComponent* Acao = nullptr, const QString& Sufixo = QString());
// A new module of Classe (a TnDM class), owned as above, seeing Acao from its construction on,
// named Nome (may be empty), AfterConstruction run. Nothing is checked.
TnDM* CriarDMClasse(TClass Classe, TComponent* Acao, const QString& Nome);
}  // namespace nDM_U
