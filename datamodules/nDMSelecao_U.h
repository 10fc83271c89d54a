#pragma once
// TnDMSelecao: the process's selection module. Its nSelecao's Params are the selection items
// (company, establishment, period ...); before a form or module opens, ChecarSelecao makes sure
// the items it needs are set, asking for them in the "Seleção" dialog (a TnFrmDlgScrollBox made
// by class name, one field frame per item through nGanchosFrame), filling them unattended from
// the command line ("/Sel1:5", "/InscrFederal:..."), validating them, publishing the company's
// data as external values, re-applying the change to the open modules and keeping the selection
// in the ini for the next run.
//
//   auto* Sel = new TnDMSelecao(Owner);          // registers itself with the connection module
//   Sel->CriarParam("CodigoEmpresa", 1);
//   Sel->CriarParam("CodigoEstab", rtl::Null());
//   if (!Sel->ChecarSelecao(QStringLiteral("CodigoEmpresa;CodigoEstab"))) return;  // cancelled
//
// Creation by name ("TnDMSelecao") is registered while the unit is loaded. Main thread only; the
// dialog is modal.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "core/nUtil/Ganchos.h"
#include "data/datasets/nDM_U.h"

class TControl;
class TParam;
class TWinControl;
class TnActionList;
class TnFrmDlg;
class TnSelecao;

class TnDMSelecao : public TnDM {
    TARNEX_CLASS(TnDMSelecao, TnDM)
public:
    // Makes nSelecao (no items, UsaFixaBloqueio on) and registers the module with the connection
    // module (TnDMConexao::SetDMSelecao), which must exist.
    explicit TnDMSelecao(TComponent* AOwner = nullptr, TComponent* AAction = nullptr);
    // Writes the selection (GravarSelecao) unless the process is a server.
    ~TnDMSelecao() override;

    TnSelecao* nSelecao = nullptr;

    // An unattended run could not select: the automation ends its run.
    bool EncerrarAplicacao() const { return FEncerrarAplicacao; }
    const QString& DadosPeriodoCalculo() const { return FDadosPeriodoCalculo; }
    void SetDadosPeriodoCalculo(const QString& Value) { FDadosPeriodoCalculo = Value; }
    // No frame, and no error, for an item the field dictionary does not know.
    bool IgnoreSeSemDicionario() const { return FIgnoreSeSemDicionario; }
    void SetIgnoreSeSemDicionario(bool Value) { FIgnoreSeSemDicionario = Value; }
    // While set, PegarValor / SetarValor work on the dialog's frames.
    bool EhPegarValorCtrl() const { return FEhPegarValorCtrl; }
    void SetEhPegarValorCtrl(bool Value) { FEhPegarValorCtrl = Value; }
    // The dialog is up.
    bool EmShowSelecionar() const { return FEmShowSelecionar; }

    // ---- Overrides of TnDM ----
    // "Abrir=1\r\nAntes confirmar=4".
    static QString ListaAvisos() { return TnDM::ListaAvisos() + QStringLiteral("\r\nAntes confirmar=4"); }
    // Without an action the main action "actTnDMSelecao" is taken. Moment '4': the notices for
    // the key values read from the dialog's frames; others as the base module.
    TnAvisos PegarAviso(QChar AQuando) override;
    // While EhPegarValorCtrl: the frame of the field (its text); otherwise the parameter of that
    // name. False when there is none.
    bool PegarValor(const QString& ACampo, QVariant& AValor) override;
    bool SetarValor(const QString& ACampo, QVariant& AValor) override;

    // ---- Virtual operations ----
    // Right before the dialog is shown or confirmed unattended; nothing here.
    virtual void AntesMostrarSelecao(TnFrmDlg* AFrm);
    // Applies a confirmed selection: the main action disabled meanwhile, DepoisConfirmacao,
    // TnDMConexao::ReconfigurarDM with the changed names, GravarSelecao; True.
    virtual bool ConfirmarSelecao(TnFrmDlg* AFrm, const QString& AAlterados);
    // "(11) 91234-5678"; empty for an empty or "0" number.
    virtual QString FormatarFone(const QString& ADDD, const QString& ANumero);
    // The dialog's close query when it closes with OK: required frames, the link frames'
    // CheckLink, the moment-4 notices, then CarregarExternalVal. A failure keeps it open and is
    // shown.
    virtual void SelecaoCloseQuery(TObject* Sender, bool& CanClose);
    // May change the changed names before ConfirmarSelecao; nothing here.
    virtual void AntesConfirmarSelecao(QString& AAlterados);
    // Asks for the selection; AVerificaSelecao are the items the caller requires (bold and
    // required in the dialog). True when confirmed and applied; False when cancelled, the
    // parameters unchanged. Re-entered while the dialog is up it raises the loop message.
    virtual bool ShowSelecionar(const QStringList& AVerificaSelecao);
    bool ShowSelecionar(const QString& AVerificaSelecao);
    // The items of the action's selection (an InAction; anything else raises).
    bool ShowSelecionar(TObject* AAction);
    // The company blocking check: situation 2 or 3 of the blocking facade raises.
    virtual void DepoisConfirmacao(TnFrmDlg* AFrm);
    // After the frames exist and the dialog is sized; nothing here.
    virtual void DepoisCriarControles(TnFrmDlg* AFrm);
    // Clears every parameter; the module date becomes today.
    virtual void LimparSelecao();
    // Whether a link frame of the dialog has its link checked on confirmation; True.
    virtual bool ValidarFraLink(TControl* AFra);
    // The selected company's and establishment's data as external values ("p" + column +
    // "_Pad", "pFoneCompleto_Pad", "pEnderecoCompleto_Pad"), read from the dialog's frames.
    virtual void CarregarExternalVal(TObject* Sender);
    virtual void HabilitarDesabilitarMenus(TnActionList* AActionList);
    virtual void ValidarParametros(QVariant& p, QString& ASelecaoTextoExibir, TnActionList* AActionList);
    // Name/value pairs (a QVariantMap) given to SetarValor, dates normalised to "dd/mm/yyyy";
    // then the blocking check.
    virtual void SetarParametros(const QVariant& p);
    virtual Integer QuantidadeDeParametrosMostrar();
    // Restores the persisted selection into the connection module's selection module (this one
    // without it); True when a value was stored. Never raises.
    virtual bool ConfigurarUltSelecao();

    // ---- Operations ----
    // True when the items are set; otherwise the dialog's answer (False in a cloud run without
    // interface).
    bool ChecarSelecao(const QStringList& AVerificaSelecao);
    bool ChecarSelecao(const QString& AVerificaSelecao);
    // The action's selection items (an InAction; nil: none).
    bool ChecarSelecao(TObject* AAction);
    // False at the first name whose parameter is null; unknown names are ignored.
    bool Checar(const QStringList& AVerificaSelecao);
    // The parameter of that name, created when missing with the field type of the value's type;
    // its value becomes AValor.
    TParam* CriarParam(const QString& AName, const QVariant& AValor);
    void DeletarParam(const QString& AName);
    // Writes the persisted selection; failures are ignored.
    void GravarSelecao();
    // The module date becomes the text as a date, or today.
    void CarregarDataPeridoAtivo(const QString& AValorExternalVar);
    // Cloud-mode checks; nothing on the desktop.
    void NaoPossuiEmpresa(Integer ACodigoEmpresa);
    void NaoPossuiFilial(Integer ACodigoEmpresa, Integer ACodigoFilial);
    // An activation handler (not bound here): the "Sel" + i arguments into frame i, then OK.
    void FormActivate(TObject* Sender);
    // The company and establishment frames from "/InscrFederal:" (the suite's main product only);
    // True when both were filled.
    bool PreencherPorInscricaoFederal(TnFrmDlg* AFrm);

    // The dialog's scroll box and its field frames, in order (empty without a dialog).
    static TWinControl* ScrollBoxDe(TComponent* AFrm);
    static QList<TControl*> FramesDe(TComponent* AFrm);

protected:
    void SetEncerrarAplicacao(bool Value) { FEncerrarAplicacao = Value; }

private:
    TParam* ParametroDoFrame(TControl* AFrame) const;

    bool FEncerrarAplicacao = false;
    bool FEhPegarValorCtrl = false;
    bool FEmShowSelecionar = false;
    bool FIgnoreSeSemDicionario = false;
    QString FDadosPeriodoCalculo;
};

namespace nDMSelecao_U {
// The "Sel" + i arguments were used to confirm a selection dialog already.
inline bool SelecaoLinhaComandoAplicada = false;
// Name of the dialog's registered class.
inline const QString ClasseDialogo = QStringLiteral("TnFrmDlgScrollBox");
}  // namespace nDMSelecao_U

// The per-company module-blocking facade of the users subsystem, as the selection module asks it.
namespace nUtilBloqueioModulo_U {
// The situation of the selected company and establishment: 2 blocked, 3 access restrictions;
// 0 while empty.
inline constinit nUtil::TGanchoRotina<Integer()> GanchoSituacaoEstabelecimento;
// The text of the reason.
inline constinit nUtil::TGanchoRotina<QString()> GanchoMensagemRestricao;
// Whether an object of that kind, opened by the action (may be nil), may be used under the
// company's module blocking; while empty everything is.
inline constinit nUtil::TGanchoRotina<bool(TnTipoObjeto ATipo, TComponent* AAction)> GanchoObjetoAutorizado;
inline bool ObjetoAutorizado(TnTipoObjeto ATipo, TComponent* AAction) {
    return !GanchoObjetoAutorizado.Atribuido() || GanchoObjetoAutorizado(ATipo, AAction);
}
}  // namespace nUtilBloqueioModulo_U
