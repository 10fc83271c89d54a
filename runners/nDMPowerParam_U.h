#pragma once
// TnDMPowerParam: the routine of every parameterised process. It owns the parameter set, runs
// the process inside the connection's automatic transaction (committed on success, rolled back
// on an error) with the run notices, timing and database statistics, splits a run into one
// background run per combination of split values, answers parameter values by name, loads
// values handed over from outside, and reports through a message list and/or a message tree
// (typed messages, grouped messages under counting parents, links, lent views).
//
//   class TdmFolha : public TnDMPowerParam {
//       TARNEX_CLASS(TdmFolha, TnDMPowerParam)
//   public:
//       using TnDMPowerParam::TnDMPowerParam;
//       void Executar() override { TnDMPowerParam::Executar(); ...; Msg(ntMsgAviso, "..."); }
//   };
//   DM->SetMsgTreeExibir(true);
//   DM->CriarMsgTreeLista(Form, Form);
//   DM->MsgTree("E", ntMsgErro, "Sem CPF", ntMsgErro, "Erros ({qtde})");   // "Erros (1)"
//   DM->ExecutarExterno();
//
// Main thread only.
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include "query/npqClass/npqParamsModulo.h"
#include "runners/nDMPower_U.h"

class EnLink;
class TDataSet;
class TnDMPowerParam;
class TnFraListaMensagem;
class TnFraListaMensagemTree;
class TnpqParamItem;
class TnpqPowerParam;
class TnTreeLink;
class TnTreeLinkDM;
class TnTreeLinkDP;
class TParamExpressionExecutor;
class TTreeNode;

// Where a run split by separator values stands.
enum TnReportSituacaoQuebra { nrqSem, nrqPrimeira, nrqOutras, nrqUltima };

// What forms and background runs ask of a parameterised routine.
class IParametrizado {
public:
    virtual ~IParametrizado() = default;
    virtual TnpqPowerParam* GetParams() = 0;
    virtual QString GetObjectName() = 0;
    virtual bool GetNaoSalvarParamsIni() = 0;
    virtual void SetNaoSalvarParamsIni(bool Value) = 0;
};

// Grouped tree messages: one top-level parent per key (case-sensitive), its text refreshed with
// the count of its children in place of the first "{qtde}".
class TnMsgTreeGerenciador : public TComponent {
    TARNEX_CLASS(TnMsgTreeGerenciador, TComponent)
public:
    explicit TnMsgTreeGerenciador(TnDMPowerParam* _ADMPowerParam);
    TTreeNode* PegarParentNode(const QString& _AChave) const;
    TTreeNode* MsgTree(const QString& _AChave, TnTipoMensagem _ATipoMensagem, const QString& _ADescricao,
                       TnTipoMensagem _ATipoMensagemParent, const QString& _ADescricaoParent);
    void Clear() { FDicTreeNodes.clear(); }

private:
    TnDMPowerParam* FDMPowerParam;
    QHash<QString, TTreeNode*> FDicTreeNodes;
};

class TnDMPowerParam : public TnDMPower,
                       public IProcessoVisual,
                       public IParametrizado,
                       public InpqModuloParams {
    TARNEX_CLASS(TnDMPowerParam, TnDMPower)
public:
    explicit TnDMPowerParam(TComponent* AOwner = nullptr, TComponent* AAction = nullptr);
    ~TnDMPowerParam() override;

    // The parameter set (data model: the parameter set's own; SeparadoresUsar off).
    TnpqPowerParam* npqPowerParam;

    // ---- Properties ----
    bool Cancelado() const { return FCancelar; }
    bool MsgExibir() const override { return FMsgExibir; }
    void SetMsgExibir(bool Value) override { FMsgExibir = Value; }
    bool MsgTreeExibir() const override { return FMsgTreeExibir; }
    void SetMsgTreeExibir(bool Value) { FMsgTreeExibir = Value; }
    TnFraListaMensagem* MsgLista() const { return FMsgLista; }
    void SetMsgLista(TnFraListaMensagem* Value) { FMsgLista = Value; }
    TnFraListaMensagemTree* MsgTreeLista() const { return FMsgTreeLista; }
    void SetMsgTreeLista(TnFraListaMensagemTree* Value) { FMsgTreeLista = Value; }
    bool ExpandirNodesErro() const { return FExpandirNodesErro; }
    void SetExpandirNodesErro(bool Value) { FExpandirNodesErro = Value; }
    bool NaoGravarIniParams() const override { return FNaoGravarIniParams; }
    void SetNaoGravarIniParams(bool Value) override { FNaoGravarIniParams = Value; }
    bool ControlarProcessos() const { return FControlarProcessos; }
    // Keeps True only when the running program's module is the one of ordinal 2.
    void SetControlarProcessos(bool Value);
    TnMsgTreeGerenciador* MsgTreeGerenciador() const { return FMsgTreeGerenciador; }
    TDataReturn CloudDataReturn() const { return FCloudDataReturn; }
    void SetCloudDataReturn(TDataReturn Value) { FCloudDataReturn = Value; }
    TDataSend CloudDataSend() const { return FCloudDataSend; }
    void SetCloudDataSend(TDataSend Value) { FCloudDataSend = Value; }
    TnReportSituacaoQuebra SituacaoQuebra() const { return FSituacaoQuebra; }
    // One-shot events of the next Executar.
    TNotifyEvent AntesProximaExecucao;
    TNotifyEvent DepoisProximaExecucao;

    static TnTipoObjeto PegarTipoObjeto() { return ntoProcesso; }
    QString PegarNomeFormPadrao() override { return QStringLiteral("TnFrmPowerParam"); }

    // ---- Virtual operations ----
    virtual QString PegarNomeProcesso() { return QString::fromLatin1(ClassName()); }
    virtual void DepoisMostrarLink() {}
    virtual void ConfigurarDataSetDinamico() {}
    virtual QStringList PegarRelatorios() { return {}; }
    QString GetObjectName() override { return QString::fromLatin1(ClassName()); }
    virtual void BeforeLoadParamsFieldsData() {}
    virtual bool GridsEmSequencia() { return false; }

    // ---- IParametrizado ----
    TnpqPowerParam* GetParams() override { return npqPowerParam; }
    bool GetNaoSalvarParamsIni() override { return false; }
    void SetNaoSalvarParamsIni(bool) override {}

    // ---- Configuration ----
    void AntesConfigurar(TCustomForm* _AForm) override;
    // The message views asked for, the selection's parameters ("p" + each name of the class's
    // PegarVerificaSelecao) hidden, and the expressions run once and on every change.
    void DepoisConfigurar(TCustomForm* _AForm) override;
    void DoOnChangeExpression(TObject* Sender);
    // The inherited one, the "_Pad" defaults, then the moment-5 notice silently.
    void Refresh() override;
    // The parameter box of _AForm ("ScrollBoxParams" or the form's parameter control) gets the
    // heights of its field frames and group separators + 10; 200 when the form is lower.
    virtual void ConfigurarAlturaScroll(TCustomForm* _AForm);
    // Frees every parameter with its frame and the form's group separators.
    void ClearControlsParams();

    // ---- Runs ----
    // Split run when the parameter set finds split values, else ExecutarPadrao.
    void ExecutarExterno() override;
    // The standard run (see the implementation's comment for the steps).
    void ExecutarPadrao();
    void Executar() override;
    void AntesExecutareAbrirTransacao() override;
    // Lets a long process commit its work so far.
    void onCommitAutoTransaction();
    // Records the run in the process-sequence control (ControlarProcessos).
    void RegistrarExecucaoSequencia();

    // ---- Parameters ----
    QString Param(const QString& _ANome);
    QString Param(Integer _AIndex);
    Integer ParamCount() const;
    bool PegarValor(const QString& _ACampo, QVariant& _AValor) override;
    bool SetarValor(const QString& _ACampo, QVariant& _AValor) override;
    // Pairs name, value; an odd last item is ignored.
    void AssignParamsValues(const QStringList& _AParamsNomeValor);
    // Members of _AParams (name → value) into ADMPower's parameters.
    static void CarregarParamsValuesPowerParam(TnDMPowerParam* ADMPower, const QVariantMap& _AParams);
    // "alias=text" of every parameter with a non-blank text, joined by CR LF.
    QString GetPowerParamToStr();
    TnStringArray PegarParamRelatorios(const QString& _ARelatorio) override;
    QString PegarTextParams() override;
    QVariant GetPropertyValue(const QString& _APropertyName) { return GetRttiProperty(_APropertyName); }

    // ---- Parameter files and notices ----
    QString AbrirParam(const QString& _AFileName) override;
    QString SalvarParam(const QString& _AFileName, bool _ASalvarComo) override;
    void AbrirParamsAviso(bool _AValidar) override;

    // ---- Messages ----
    void CriarMsgLista(TComponent* _AOwner, TWinControl* _AParent) override;
    virtual void CriarMsgTreeLista(TComponent* _AOwner, TWinControl* _AParent);
    virtual void LimparMsgLista();
    virtual void LimparMsgTreeLista();
    void LimparMensagens();
    virtual void Msg(const QString& _AMensagem);
    virtual void Msg(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem);
    virtual void Msg(Integer _AImageIndex, const QString& _AMensagem);
    virtual TTreeNode* MsgTree(const QString& _AMensagem, TTreeNode* _AItem = nullptr);
    virtual TTreeNode* MsgTree(Integer _AImageIndex, const QString& _AMensagem, TTreeNode* _AItem = nullptr);
    virtual TTreeNode* MsgTree(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem,
                               TTreeNode* _AItem = nullptr);
    // An error node "<message trimmed> <exception's message>"; a link exception adds its link.
    TTreeNode* MsgTree(const QString& _AMensagem, const std::exception& _AException,
                       TTreeNode* _AItem = nullptr);
    TTreeNode* MsgTree(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem, const QString& _ALinkSite,
                       TTreeNode* _AItem);
    // Grouped: nothing while the tree is off or absent.
    virtual TTreeNode* MsgTree(const QString& _AChave, TnTipoMensagem _ATipoMensagem,
                               const QString& _ADescricao, TnTipoMensagem _ATipoMensagemParent,
                               const QString& _ADescricaoParent);
    void GuardarMsgLista(TnFraListaMensagem* _AMsgLista);
    void RetornarMsgLista();
    void GuardarMsgTreeLista(TnFraListaMensagemTree* _AMsgTreeLista);
    void RetornarMsgTreeLista();
    TnFraListaMensagem* GetListaMensagem() const { return FMsgLista; }
    TnFraListaMensagemTree* GetListaMensagemTree() const { return FMsgTreeLista; }
    TTreeNode* GetLastMsgItem() const;
    void MsgSelected(TTreeNode* _AItem);
    // The tree as indented text followed by three CR LF; empty without nodes.
    QString GetLogSaida() override;
    // The tree's link handler: the linked module made under "ShowLink", shown, destroyed.
    void AbrirLinkMensagem(TnTreeLink* _ALink);

    // ---- IProcessoVisual ----
    TListView* MsgListView() const override;
    TTreeView* MsgTreeView() const override;
    void AddMsgLista(const QString& ATexto, TnTipoMensagem ATipo, Integer AImagem = -1) override;
    void AddMsgTree(const QString& ATexto, TnTipoMensagem ATipo, Integer AImagem = -1) override;

protected:
    // The connection's kind (no automatic transaction on Oracle); the connection module's.
    virtual TTipoCon TipoConexao() const;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void MostrarLinkCadastro(TnDM* _ADM, TnTreeLink* _ALink);
    void MostrarLinkProcesso(TnDMPowerParam* _ADM, TnTreeLink* _ALink);

private:
    bool ListaAtiva() const;
    bool TreeAtiva() const;
    // The internal-use extras of an error message (exception text and class, call stack).
    void ExtrasErro(const std::function<void(TnTipoMensagem, const QString&)>& AAdd);
    void AvisarTransacaoAutomatica(bool AUsada);
    void AvisarTempo(const QString& ATempo, const QString& AEstatisticas);
    void ExpandirErros();
    void PassoSeparador(std::shared_ptr<bool> AFalhou);
    void LinkAfterInsert(TDataSet* DataSet);

    // The routine's class came from a library (its action a TnActionPower of kind 255).
    bool EhClasseDll() const;

    TParamExpressionExecutor* FFieldExpression = nullptr;
    // Handed to the queued split steps, which do nothing once the module is gone.
    std::shared_ptr<TnDMPowerParam*> FVivoParam = std::make_shared<TnDMPowerParam*>(this);
    bool FMsgExibir = false;
    bool FMsgTreeExibir = false;
    TnFraListaMensagem* FMsgLista = nullptr;
    TnFraListaMensagem* FOldMsgLista = nullptr;
    TnFraListaMensagemTree* FMsgTreeLista = nullptr;
    TnFraListaMensagemTree* FOldMsgTreeLista = nullptr;
    bool FExpandirNodesErro = true;
    bool FNaoGravarIniParams = false;
    bool FControlarProcessos = false;
    TnMsgTreeGerenciador* FMsgTreeGerenciador = nullptr;
    TnReportSituacaoQuebra FSituacaoQuebra = nrqSem;
    TDataSetNotifyEvent FAfterInsertDMLink;
    TnTreeLinkDM* FTreeLinkDM = nullptr;
    TDataReturn FCloudDataReturn = drAll;
    TDataSend FCloudDataSend = dsUpdated;

protected:
    bool FCancelar = false;
};

namespace nDMPowerParam_U {
// The parameter a field name answers: its alias, else "p" + it (letter case ignored); nil.
TnpqParamItem* ParamDoCampo(TnpqPowerParam* AParams, const QString& ACampo);
// "alias=text" of every parameter with a non-blank text, in parameter order, joined by CR LF.
QString ParamsParaTexto(TnpqPowerParam* AParams);
}  // namespace nDMPowerParam_U
