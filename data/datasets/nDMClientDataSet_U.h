#pragma once
// TnDMClientDataSet: the table data module, the non-visual side of a browse or record form. Its
// client dataset (nClientDataSet) reads through the module's provider from the module's query
// (both of TnDMDataSet); a concrete table is a subclass that names its key, its form class, its
// form type and fields, and overrides the virtual operations below. The module makes and
// configures its form through the form factory (data/datasets/nFrmDataSetIntf.h), reads the
// user's per-field options, answers the notices of its moments, runs direct SQL, and says whether
// its queries leave out the selection's fixed blocking filter (IIgnoraFixaBloqueio). Its
// additional definition DefAdic is a published sub-object, streamed inside the module's record
// ("DefAdic.Ordem"); a stored record "object DefAdic: TnDefAdic" is read into the same object.
//
//   class TdmCliente : public TnDMClientDataSet {
//       TARNEX_CLASS(TdmCliente, TnDMClientDataSet)
//   public:
//       using TnDMClientDataSet::TnDMClientDataSet;
//       QString ChavePrimaria() override { return QStringLiteral("CODIGO"); }
//   };
//   auto* DM = nDM_U::CriarDMSufixo(QStringLiteral("TdmCliente"), Acao);  // creation steps run
//   TComponent* Form = DM->CriarForm();     // "frmdmCliente": opened, bound and configured
//
// The creation steps that depend on the concrete class (its form class, form type, fields and
// name) run in AfterConstruction: the data-module factory calls it, and the first open or form
// of a module constructed directly runs it first.
//
// Threads: modules belong to the main thread.
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nFDQuery_U.h"
#include "data/datasets/nDMDataSet_U.h"
#include "platform/db/Provider.h"
#include "platform/rtl/DateTime.h"

class EReconcileError;
class ISelecao;
class InFrmConsulta;
class EUpdateError;
class TClientDataSet;
class TDataSource;
class TDataSet;
class TField;
class TParams;
class TStringList;
class TnClientDataSet;
class TnDefAdic;
class TnFieldExpressionExecutor;

namespace nDMClientDataSet_U {
// Called with (module, form) after a form was configured, outside the cloud and server modes;
// nothing in this system registers one.
inline constinit nUtil::TGanchoRotina<void(TComponent* ADM, TComponent* AForm)> GanchoFormConfigurado;
// Called with (form, client dataset) at the end of DepoisConfigurar; none registered either.
inline constinit nUtil::TGanchoRotina<void(TComponent* AForm, TComponent* ADataSet)> GanchoFimConfigurar;
// The form-type texts of the messages, by TnTipoForm ("Cadastro", "Grade", "Consulta", ...).
QString TextoTipoForm(TnTipoForm ATipo);
// Whether the Shift key or the left mouse button is down (the widgets fill it; tests inject it).
inline constinit nUtil::TGanchoRotina<bool()> GanchoShiftOuBotaoEsquerdo;
// Focuses a grid (nUtil::FocarControle) / selects the text of a grid's open in-place editor.
inline constinit nUtil::TGanchoRotina<void(TComponent* AGrade)> GanchoFocarControle;
inline constinit nUtil::TGanchoRotina<void(TComponent* AGrade)> GanchoSelecionarEditorGrade;
}  // namespace nDMClientDataSet_U

class TnDMClientDataSet : public TnDMDataSet, public IIgnoraFixaBloqueio {
    TARNEX_CLASS(TnDMClientDataSet, TnDMDataSet)
public:
    // The components and the class-independent creation steps (executor, defaults, the
    // reconciliation handler, the connection).
    explicit TnDMClientDataSet(TComponent* AOwner = nullptr);
    // Frees the executor and its dictionaries, closes and unprepares the query.
    ~TnDMClientDataSet() override;

    // The creation steps that see the concrete class, once: ClassForm from GetFormClass, the
    // consultation kinds' fetch-locate handler and grid totals, every field's CustomConstraint
    // cleared, and the performance configuration of the class.
    void AfterConstruction() override;

    // Owned by the module, named "nClientDataSet", its provider nDataSetProvider; nil once freed.
    TnClientDataSet* nClientDataSet = nullptr;
    // Owned by the module, named "DefAdic", its menus empty.
    TnDefAdic* DefAdic() const { return FDefAdic; }

    // ---- Properties ----
    // True: queries owned by the module get their SQL without the fixed blocking filter.
    bool IgnoraFixaBloqueio() const override { return FIgnoraFixaBloqueio; }
    void SetIgnoraFixaBloqueio(bool Value) { FIgnoraFixaBloqueio = Value; }
    bool EhRefreshCloseOpen() const { return FEhRefreshCloseOpen; }
    void SetEhRefreshCloseOpen(bool Value) { FEhRefreshCloseOpen = Value; }
    bool IgnorarLookup() const { return FIgnorarLookup; }
    bool IgnorarPrepararSQL() const { return FIgnorarPrepararSQL; }
    void SetIgnorarPrepararSQL(bool Value) { FIgnorarPrepararSQL = Value; }
    bool Importacao() const { return FImportacao; }
    bool EhIntegracaoCadastrosPapira() const { return FEhIntegracaoCadastrosPapira; }
    void SetEhIntegracaoCadastrosPapira(bool Value) { FEhIntegracaoCadastrosPapira = Value; }
    bool EhImportacaoAdmissaoKivo() const { return FEhImportacaoAdmissaoKivo; }
    void SetEhImportacaoAdmissaoKivo(bool Value) { FEhImportacaoAdmissaoKivo = Value; }
    bool EhIntegracaoCadastrosCRM() const { return FEhIntegracaoCadastrosCRM; }
    void SetEhIntegracaoCadastrosCRM(bool Value) { FEhIntegracaoCadastrosCRM = Value; }
    Integer CRMCodigoEscrit() const { return FCRMCodigoEscrit; }
    void SetCRMCodigoEscrit(Integer Value) { FCRMCodigoEscrit = Value; }
    // The form is opened for screen maintenance: CriarForm stops before DepoisConfigurar.
    bool ManutencaoTela() const { return FManutencaoTela; }
    void SetManutencaoTela(bool Value) { FManutencaoTela = Value; }
    const QString& MsgReconcileError() const { return FMsgReconcileError; }
    void SetMsgReconcileError(const QString& Value) { FMsgReconcileError = Value; }
    TnDBErros MsgReconcileErrorErr() const { return FMsgReconcileErrorErr; }
    void SetMsgReconcileErrorErr(TnDBErros Value) { FMsgReconcileErrorErr = Value; }
    const QString& MsgReconcileErrorObject() const { return FMsgReconcileErrorObject; }
    void SetMsgReconcileErrorObject(const QString& Value) { FMsgReconcileErrorObject = Value; }
    // The fetch mode in force / asked for this module.
    TnModoFetch PerfCadNaoTrazNada() const { return FPerfCadNaoTrazNada; }
    void SetPerfCadNaoTrazNada(TnModoFetch Value) { FPerfCadNaoTrazNada = Value; }
    TnModoFetch PerfCadNaoTrazNadaManual() const { return FPerfCadNaoTrazNadaManual; }
    void SetPerfCadNaoTrazNadaManual(TnModoFetch Value) { FPerfCadNaoTrazNadaManual = Value; }
    // The form's controls exist and may be configured. True until a refresh turns it off (the
    // connection module's ReconfigurarDM relies on it) and again once CriarForm configured.
    virtual bool PodeConfigurarVisual() const { return FPodeConfigurarVisual; }
    virtual void SetPodeConfigurarVisual(bool Value) { FPodeConfigurarVisual = Value; }
    // Refreshes on every new fixed selection, whatever changed; stored for callers.
    virtual bool PodeRefresh() const { return FPodeRefresh; }
    void SetPodeRefresh(bool Value) { FPodeRefresh = Value; }
    // The selection fields (";"-separated) whose change refreshes the module, checked instead of
    // PegarVerificaSelecao when not empty; "~": none. A text given asks for normal fetching.
    const QString& VerificaSelecaoManual() const { return FVerificaSelecaoManual; }
    void SetVerificaSelecaoManual(const QString& Value);
    TUpdateKind CDSUpdateKind() const { return FCDSUpdateKind; }
    void SetCDSUpdateKind(TUpdateKind Value) { FCDSUpdateKind = Value; }
    bool CDSModified() const { return FCDSModified; }
    void SetCDSModified(bool Value) { FCDSModified = Value; }
    bool LogarDB() const { return FLogarDB; }
    void SetLogarDB(bool Value) { FLogarDB = Value; }
    bool SempreIncrementarChave() const { return FSempreIncrementarChave; }
    void SetSempreIncrementarChave(bool Value) { FSempreIncrementarChave = Value; }
    bool CloudFormRepeater() const { return FCloudFormRepeater; }
    void SetCloudFormRepeater(bool Value) { FCloudFormRepeater = Value; }
    // A cascade delete of detail rows is running.
    bool ModoDeletar() const { return FModoDeletar; }
    bool NaoGravarIni() const { return FNaoGravarIni; }
    void SetNaoGravarIni(bool Value) { FNaoGravarIni = Value; }
    bool PodeManutencaoTela() const { return FPodeManutencaoTela; }
    void SetPodeManutencaoTela(bool Value) { FPodeManutencaoTela = Value; }
    // Set on a consultation module (or a record module whose record form has a master link),
    // the module refreshes at once (DoAtualizarDM).
    bool AtualizarDMOnShow() const { return FAtualizarDMOnShow; }
    void SetAtualizarDMOnShow(bool Value);
    // Also the client dataset's.
    void SetIgnorarProgRadial(bool Value) override;
    // Public for importers.
    bool PodeValidarImportacao = false;
    // Raised while the connection module refreshes the table modules (main thread).
    static inline bool Reconfigurando = false;

    // ---- Life cycle and form ----
    // The module's form, named "frm" + the module's name (unnamed: the class name without its
    // first letter + eight hexadecimal digits of the instance): the screen's form of that name,
    // else a new one from the form factory, the dataset opened, bound and configured. An open
    // failure shows "Ocorreu um problema desconhecido nesta ação, ..." and frees the form and the
    // module (EAbort follows).
    TComponent* CriarForm() override;
    // ConfigurarOpcoesUsuario, forced in the cloud run mode.
    virtual void AntesConfigurar(TComponent* _AForm);
    // The table and field hooks, the record form's expression handler and its ActConsultar, each
    // definition's DepoisConfigurarDM with its control, the expressions.
    virtual void DepoisConfigurar(TComponent* _AForm);
    // The user's CopiarValor and TabStop lists of section "frm" + module name of the per-program
    // ini; forced: every field, and the tab stops applied to the controls at once. Never fails.
    virtual void ConfigurarOpcoesUsuario(bool _AForcaReconfiguracao);
    // A registered form class for this table; empty here.
    virtual QString GetFormClass();

    // ---- Field access ----
    virtual TField* GetnClientDataSetField(Integer Index);
    virtual Integer nClientDataSetFieldCount();
    virtual TField* nClientDataSetFieldByName(const QString& FieldName);
    virtual TField* nClientDataSetFindField(const QString& FieldName);

    // ---- Opening ----
    // Opens nClientDataSet when it is closed, with the connection module's idle control off
    // meanwhile (on again afterwards, also on failure, unless that control is disabled), then
    // configures its fields from their dictionaries and with nUtilDB::ConfigurarFields.
    void nClientDataSetOpen() override;

    // ---- Fetching (nDMClientDataSet_Fetch.cpp) ----
    // Adds to nClientDataSet (opened first when closed) the rows of the query's text with
    // _AFiltro in place of its no-rows condition (WhereNaoTrazNada; added to its WHERE without
    // one), left joins to _ATabMaster when all four join texts are given, ordered by _AOrderBy
    // and paged by _AFirst rows after _ASkip ("{LIMIT(skip,first)}"). No filter: every row (a key
    // condition becomes "1 = 1", "19 = 91" stays empty as "19 > 91"). The query's text, fetch
    // mode and the SQL hook switch are back afterwards, also on failure. Logs "FetchRegistros: "
    // + class "." module "." dataset + " SQL: " + the statement.
    virtual void FetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                                const QString& _AMasterFields, const QString& _AIndexFieldNames,
                                const QString& _AAliasMaster, const QString& _AAlias, Integer _AFirst,
                                Integer _ASkip);
    // The rows the same statement (no paging, no ORDER BY) would bring, in one query.
    Integer QuantRegistros(const QString& _AFiltro, const QString& _ATabMaster, const QString& _AMasterFields,
                           const QString& _AIndexFieldNames, const QString& _AAliasMaster, const QString& _AAlias);
    // Adds the rows of _ASql; the query's text, fetch mode and hook switch back afterwards.
    void FetchRegistros2(const QString& _ASql);
    // Locates, fetching the row by its key when it is not loaded.
    bool LocateFetch(const QString& KeyFields, const QVariant& KeyValues);
    // The fetch-locate handler of on-demand modules: fetches the key's row (errors swallowed),
    // then asks the handler it replaced when nothing came.
    void LocateFetch2(const QString& KeyFields, const QVariant& KeyValues);
    // Locates by the current index fields, else appends the query's rows opened with _AParams.
    bool PegarReg(const QVariant& _AParams);
    // Both fetch modes on demand.
    void ConfigSobDemanda();
    // The condition that brings no rows for the first of _ACampos (kept in both datasets' WhereNaoTrazNada).
    QString WhereNaoTrazNada(const QString& _ACampos);
    // ChavePrimaria, or for "~" the table's primary-key columns from the catalog (";"-separated).
    QString PegarPrimaryKey();
    // Clears the not-found cache and the automatic-key groups, then refreshes the rows (on
    // demand: the current row, or a detail's loaded rows and the master's others).
    void Refresh() override;
    // Reopens empty with the open and close handlers silent.
    void EmptyDataSetCadastro();
    // The master source detached while ShowCadCons reads the selected rows (nil otherwise).
    TDataSource* FnClientDataSetMasterSource = nullptr;
    // The handler LocateFetch2 replaced on a consultation module.
    TEvent<void(const QString& KeyFields, const QVariant& KeyValues)> FOnClientDataSetFetchLocate;

    // ---- Values and notices ----
    // The base answer first, else the client dataset's field of that name.
    bool PegarValor(const QString& _ACampo, QVariant& _AValor) override;
    bool SetarValor(const QString& _ACampo, QVariant& _AValor) override;
    // "Abrir=1", followed by "\r\nAntes gravar=2" for a class of object type ntoCadastro.
    static QString ListaAvisos();
    // What the class table of a subclass C answers (core/nOperacoesClasse.h): by C's object type.
    template <class C>
    static QString ListaAvisosClasse() {
        return ListaAvisosDoTipo(C::PegarTipoObjeto());
    }
    static auto ListaAvisosSemClasse() { return &TnDMClientDataSet::ListaAvisos; }
    static QString ListaAvisosDoTipo(TnTipoObjeto ATipo);
    // Moment '2' with an action: the notices for the action's hash and the module's key values
    // (TnUtilAviso::PegarValoresDM); none without an action. Other moments: the base's.
    TnAvisos PegarAviso(QChar _AQuando) override;

    // ---- Direct SQL ----
    // A SELECT command text of the client dataset: the values into its parameters and open;
    // otherwise into the query's and executed. The dataset used.
    TDataSet* Execute(TParams* _AParams);
    // The text (or the script of "sql.zip" it names, nUtilDB::CarregarSQL) as the command text of
    // both datasets; the query prepared.
    void Prepare(const QString& _ASQL);
    // Resolved as Prepare: a SELECT opens the client dataset with the parameters (returned);
    // anything else runs on the query (returned) with the parameters or the Variant's values in
    // order.
    TDataSet* ExecDirect(const QString& _ASQL, TParams* _AParams);
    TDataSet* ExecDirect(const QString& _ASQL, const QVariant& _AParams);

    // ---- Virtual operations (the contract of the concrete tables) ----
    // The client dataset's master fields.
    virtual QString PegarMasterFields();
    // The fetch mode for a record module: the connection's default (none: normal; normal: on
    // demand unless the module asks normal; on demand: the module's request), normal for a "~"
    // key, an open dataset, a consultation kind or a key that is the selection's field.
    virtual TnModoFetch PegarModoFetch();
    virtual void AntesSetarFiltroConsulta(TComponent* _AForm, QString& _AFiltro);
    virtual void SetImportacao(bool Value);
    virtual void SetIgnorarLookup(bool Value);
    // The field's control / grid column (of its definition); nil for a nil field.
    virtual TComponent* EdFindFieldControl(const QString& _AFieldName);
    virtual TComponent* EdFindFieldControl(TField* _AField);
    virtual TCollectionItem* EdFindFieldColumn(const QString& _AFieldName);
    virtual TCollectionItem* EdFindFieldColumn(TField* _AField);
    virtual QVariant EdFindValueDataSetLookup(const QString& _AFieldNameLookup, const QString& _AFieldNameValue);
    // Field states of the controls: the readers answer False, the writers their value.
    virtual bool EdEnabledField(const QString& _AFieldName);
    virtual bool EdEnabledField(TField* _AField);
    virtual bool EdEnabledField(const QString& _AFieldName, bool _AValue);
    virtual bool EdEnabledField(TField* _AField, bool _AValue);
    virtual bool EdEnabledFields(bool _AEnabled);
    virtual void EdEnabledFieldColor(TField* _AField, bool _AValue);
    virtual bool EdVisibleField(const QString& _AFieldName);
    virtual bool EdVisibleField(TField* _AField);
    virtual bool EdVisibleField(const QString& _AFieldName, bool _AValue);
    virtual bool EdVisibleField(TField* _AField, bool _AValue);
    virtual bool EdFocusedField(const QString& _AFieldName);
    virtual bool EdFocusedField(TField* _AField);
    virtual bool EdFocusedField(const QString& _AFieldName, bool _AValue);
    virtual bool EdFocusedField(TField* _AField, bool _AValue);
    virtual bool EdReadOnlyField(const QString& _AFieldName);
    virtual bool EdReadOnlyField(TField* _AField);
    virtual bool EdReadOnlyField(const QString& _AFieldName, bool _AValue);
    virtual bool EdReadOnlyField(TField* _AField, bool _AValue);
    // Writing also makes the frame's label (a grid: the column title) bold or not.
    virtual bool EdRequiredField(TField* _AField);
    virtual bool EdRequiredField(TField* _AField, bool _AValue);
    // The first field, in field order, whose control has the focus; nil when none.
    virtual TField* FocusedField();
    // In edit or insert, the field nil or null, neither Shift nor the left button down.
    virtual bool IsSugerir(TField* _AField);
    // The current field values registered, the expression evaluated as a Boolean.
    virtual bool ResultExpression(const QString& _AExpression);
    virtual bool ResultExpressionEnabled(TField* _AField);
    virtual bool ResultExpressionRequired(TField* _AField);
    virtual bool ResultExpressionVisible(TField* _AField);
    // Recorded per action; for ntoCadastro also the form's actions of those names (Tag 0 / 1).
    virtual void HabilitaDesabilitaActions(const QList<TDataSetAction>& _AActions, bool _AHabilitar);
    virtual void HabilitaDesabilitaActions(const QStringList& _AActionsNames, bool _AHabilitar);
    // The recorded value; true when none.
    virtual bool EhActionEnable(TDataSetAction _AAction) const;
    // Whether every field of _ACdsCadastro named in _AFiltro exists in _ACdsConsulta.
    virtual bool VerificarFieldFiltroExisteNaConsulta(TDataSet* _ACdsCadastro, TDataSet* _ACdsConsulta,
                                                      const QString& _AFiltro);
    // Every row of this client dataset into the consultation's, through its SincroCopiarDados.
    virtual void CopiarDadosFiltroCadastroParaConsulta(TnDMClientDataSet* _ACdsConsulta);
    // Opens the consultation form of module "T" + _ANomeConsulta (blank: the client dataset's
    // CadCons; both blank: False, no form) for this record module: _AFiltro becomes its default
    // filter (after AntesSetarFiltroConsulta) when the consultation has every field it names,
    // else it shows this module's rows; on this record; True when the user confirmed, and the
    // record confirmed is then current here (fetched on demand, after a refresh for a "~" key).
    // On demand the grid form selects several rows, and those not loaded here are fetched. The
    // form ends in its default state and is not freed; errors of its creation and of the
    // fetches reach the caller.
    virtual bool ShowCadCons(const QString& _AFiltro, const QString& _ANomeConsulta);
    // The SQL condition over _AChave (fields qualified by this command text's aliases) of the
    // rows selected in the consultation _AForm over _AConsulta, leaving out those loaded here;
    // empty when none. A single numeric or date key goes through the interval text
    // (MultiSelecaoValor, nUtilDB::GanchoFilterInterval); other keys give one
    // "(K1 = v1 and K2 = v2)" per row, joined by " or ", with the literals of their types.
    QString CondicaoSelecaoConsulta(InFrmConsulta* _AForm, TDataSet* _AConsulta, const QString& _AChave);
    // The owner of the master source's dataset when it is a data module; nil otherwise.
    TnDM* DmMaster() const;
    // Refreshes the modules of the detail record forms.
    virtual void RefreshDetalhes();
    virtual bool EdVisibleDetalhe(const QString& _AClassName);
    virtual bool EdVisibleDetalhe(const QString& _AClassName, bool _AValue);
    virtual void EdClearField(TField* _AField, bool _AValue);
    virtual bool EdTabStopField(TField* _AField, bool _AValue);
    virtual void SelecionarConteudo(TField* _AField);
    virtual void SelecionarProximoControl(TField* _AField);
    virtual void ConfigurarActionForm(const QList<TnActBtnForm>& _AListaActBtnForm, bool _AEnabled);
    // Table and field set-up hooks: nothing here (ConfigurarCampo runs the three field hooks).
    virtual void ConfigurarTabela(TObject* Sender);
    virtual void ConfigurarCampo(TObject* Sender);
    virtual void ConfigurarAutoValor(TObject* Sender);
    virtual void ConfigurarAutoRequerido(TObject* Sender);
    virtual void ConfigurarAutoFormato(TObject* Sender);
    // The primary-key columns of the module's table, separated by ";" / the key search fields;
    // "~": not declared.
    virtual QString ChavePrimaria() const;
    virtual QString CamposPesquisaChave() const;
    // Guarded calls of the hooks above (the connection module's refresh calls them too).
    virtual void ChecarConfigurarCampo(TObject* Sender);
    virtual void ChecarConfigurarAutoValor(TObject* Sender);
    virtual void ChecarConfigurarTabela(TObject* Sender);
    virtual QString PegarFieldAtivo();
    virtual bool ChecarRegistroAtivo();
    virtual void ValidarDado();
    virtual bool PodeAlterarEnabled(TField* _AField);
    virtual bool ValidarImportacao(TObject* Sender);
    virtual void DepoisImportar(TObject* Sender);
    virtual void PrepararSQL();
    virtual void SincroCopiarDados(TDataSet* _ADataSet);
    virtual void SincroInserirOuAlterar(TDataSet* _ADataSet);
    virtual void SincroDeletar(const QString& _AChavePrimariaCampos, const QVariant& _AChavePrimariaDados);
    virtual void AtualizaDmMaster();
    virtual void DepoisSincronizar();
    virtual bool DoMontarFiltro(TObject* _ASender, const QString& _AFieldName, QString& _AFiltro, bool _AEhSQL);
    virtual void AtualizarParametro();
    // The lookup dataset of the field.
    virtual TDataSet* PegarLookupDataSet(TField* _AFieldName);
    virtual void AtualizarDCLookup();
    // Clears FChaveConfig.
    virtual void LimparChaveConfig();
    virtual void DepoisInserirLinkNaoEncontrado(TComponent* Sender, TComponent* _ACadastro);
    // The largest value the field may hold (nUtilDB::PegarValorMaximoCampo).
    virtual Int64 PegarAutoIncMaximo(TField* _AField);
    virtual bool DMAutoIncrementarCheck(TField* _AField);
    virtual QVariant PegarJsonConfigExtra();
    virtual QVariant PegarJsonConteudo();
    virtual bool BuscarRegistro(const QVariant& _AValues);

    // ---- Operations of the events and fetching ----
    // Applies the field expressions.
    void DoOnChangeExpression(TObject* Sender);
    // Refreshes the module's data.
    void DoAtualizarDM();
    // The consultation's locate by key (installed as the client dataset's OnFetchLocate).
    void nClientDataSetFetchLocate(const QString& KeyFields, const QVariant& KeyValues);
    // The client dataset's reconciliation handler.
    void DoReconcileError(TClientDataSet* DataSet, EReconcileError* E, TUpdateKind UpdateKind,
                          TReconcileAction& Action);
    // Unprepares the query when it closes.
    void nSQLDataSetAfterClose(TDataSet* DataSet);

    // ---- Events of the client dataset (bound at creation) ----
    // The action's right (0-2: no access), the first-open preparation (PrepararSQL, the
    // dictionary, the lookups; prepared only once every step succeeded), the blob tuning and the
    // encryption handlers.
    void nClientDataSetBeforeOpen(TDataSet* DataSet);
    void nClientDataSetAfterOpen(TDataSet* DataSet);
    // Every row fetched (position kept), the right to insert, the master posted first.
    void nClientDataSetBeforeInsert(TDataSet* DataSet);
    // Default expressions and the selection values of PegarVerificaSelecao.
    void nClientDataSetAfterInsert(TDataSet* DataSet);
    void nClientDataSetBeforeEdit(TDataSet* DataSet);
    // Rights, the selection's insert check, ValidarDado, the notices before saving, the change hooks.
    void nClientDataSetBeforePost(TDataSet* DataSet);
    void nClientDataSetAfterPost(TDataSet* DataSet);
    void nClientDataSetBeforeCancel(TDataSet* DataSet);
    void nClientDataSetAfterCancel(TDataSet* DataSet);
    void nClientDataSetBeforeDelete(TDataSet* DataSet);
    void nClientDataSetAfterDelete(TDataSet* DataSet);
    void nClientDataSetAfterScroll(TDataSet* DataSet);
    void nClientDataSetBeforeRefresh(TDataSet* DataSet);
    void nClientDataSetAfterRefresh(TDataSet* DataSet);

    // ---- Applying ----
    // The provider flags of the query's fields from the client dataset's and ChavePrimaria.
    void nSQLDataSetAfterOpen(TDataSet* DataSet);
    // Resets the reconcile texts.
    void nClientDataSetBeforeApplyUpdates(TObject* Sender, QVariant& OwnerData);
    // Every update error is skipped; DoReconcileError reports it.
    void nDataSetProviderUpdateError(TObject* Sender, TClientDataSet* DataSet, EUpdateError* E,
                                     TUpdateKind UpdateKind, TResolverResponse& Response);
    // A deleted master row of a record form: each detail's rows of that master are deleted (by
    // its record form's actDataSetDelete) and applied first; a row that stays raises "Não foi
    // possível excluir o registro do detalhe (" + this form's caption + ")".
    void nDataSetProviderBeforeUpdateRecord(TObject* Sender, TDataSet* SourceDS, TClientDataSet* DeltaDS,
                                            TUpdateKind UpdateKind, bool& Applied);
    // The automatic-key bookkeeping of a stored insert or delete.
    void nDataSetProviderAfterUpdateRecord(TObject* Sender, TDataSet* SourceDS, TClientDataSet* DeltaDS,
                                           TUpdateKind UpdateKind);
    // Forgets every automatic-key group (Refresh does).
    void LimparAutoInc();
    // The automatic-key field and the state of the current row's group (-1 without one).
    TField* AutoIncCampo() const { return FAutoIncOldField; }
    Integer AutoIncEstado();
    // The automatic value reserved for the current row's group is given up (the next new row
    // of the group reserves again); True when there was one.
    bool LiberarAutoIncReservado();

    // DefAdic is streamed as the published property, not as a child.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // FetchRegistros's statement: filter, joins, order and page on the query's text.
    QString MontarFetchRegistros(const QString& _AFiltro, const QString& _AOrderBy, const QString& _ATabMaster,
                                 const QString& _AMasterFields, const QString& _AIndexFieldNames,
                                 const QString& _AAliasMaster, const QString& _AAlias, Integer _AFirst,
                                 Integer _ASkip) const;
    // The clock of the not-found cache.
    virtual TDateTime Agora() const;
    // Each on-demand detail record module (and its own details) located, with fetching, on the
    // master values of the current row; after every scroll and at the end of Refresh.
    virtual void LocalizarDetalhesDemanda();
    // The Shift key or the left mouse button is down.
    static bool ShiftOuBotaoEsquerdo();
    // A mask expression's result: a numeric field's display format; otherwise the edit mask and,
    // in edit or insert, the digits fitted to its "9" positions.
    void AplicarMascara(TField* _AField, const QString& _AMascara);
    // The form's splitters and status bar placed at AReferencia's top (shown) or hidden.
    void PosicionarSplitters(TComponent* AReferencia, bool AMostrar);
    // The expression executor (owned).
    TnFieldExpressionExecutor* FieldExpression() const { return FFieldExpression.get(); }
    QString FChaveConfig;
    TnModoFetch FModoFetch = nmfDesconhecido;
    // Requested enabling of the record actions.
    std::map<TDataSetAction, bool> FEnableDisableActions;
    // Tool buttons of a search-grid form that took their action's enabled state (by action).
    std::map<TComponent*, TComponent*> FBotoesSemAcao;
    // Keys searched for and not found, with when.
    QHash<QString, TDateTime> FRegistroNaoBuscarArray;
    // The client dataset's command text after the first preparation.
    QString FDefaulCommandText;
    bool FConfigurou = false;
    bool FModoDeletar = false;

private:
    // The form of CriarForm's step 3 onwards, made and configured.
    TComponent* CriarFormNovo(const QString& ANome);
    // The pending free-life message of a client dataset being freed (internal-use mode).
    void nClientDataSetDestruindo(TObject* Sender);
    // Both command texts (datasets closed), the client dataset's parameters made from the text.
    void AtribuirTextos(const QString& ASQL);
    // ExecDirect: the text resolved and set; a SELECT opens the client dataset after
    // AParamsCliente, anything else runs on the query after AParamsQuery.
    TDataSet* ExecutarTexto(const QString& ASQL, const std::function<void()>& AParamsCliente,
                            const std::function<void()>& AParamsQuery);
    // The master form's shortcut actions into AForm's list, up the master chain.
    void ReplicarAtalhosMestre(TComponent* AForm);

    std::unique_ptr<TnFieldExpressionExecutor> FFieldExpression;
    TnDefAdic* FDefAdic = nullptr;
    QString FVerificaSelecaoManual;
    QString FMsgReconcileErrorObject;
    QString FMsgReconcileError;
    TnDBErros FMsgReconcileErrorErr = neDesconhecido;
    TnModoFetch FPerfCadNaoTrazNadaManual = nmfDesconhecido;
    TnModoFetch FPerfCadNaoTrazNada = nmfDesconhecido;
    TUpdateKind FCDSUpdateKind = ukModify;
    Integer FCRMCodigoEscrit = 0;
    bool FIgnoraFixaBloqueio = false;
    bool FEhIntegracaoCadastrosCRM = false;
    bool FEhIntegracaoCadastrosPapira = false;
    bool FEhImportacaoAdmissaoKivo = false;
    bool FPodeConfigurarVisual = true;
    bool FPodeRefresh = false;
    bool FImportacao = false;
    bool FIgnorarLookup = false;
    bool FIgnorarPrepararSQL = false;
    bool FEhRefreshCloseOpen = false;
    bool FManutencaoTela = false;
    bool FLogarDB = false;
    bool FCDSModified = false;
    bool FNaoGravarIni = false;
    bool FPodeManutencaoTela = true;
    bool FSempreIncrementarChave = false;
    bool FCloudFormRepeater = false;
    bool FAtualizarDMOnShow = false;
    // AfterConstruction ran.
    bool FConstruido = false;
    // The first-open preparation is running.
    bool FPreparando = false;
    // The SQL dataset's deciphering handler was chained in.
    bool FDeCriptoInstalado = false;

    // ---- Fetching ----
    // The selection of the connection module's selection module, or nil.
    static ISelecao* PegarSelecaoModulo();
    // The fetch statement before paging: base text, filter, joins and the no-rows condition.
    QString MontarSQLFetch(const QString& ABase, const QString& AFiltro, const QString& ATabMaster,
                           const QString& AMasterFields, const QString& AIndexFieldNames,
                           const QString& AAliasMaster, const QString& AAlias) const;
    // The key condition of KeyValues on KeyFields qualified in ASQL; ATemNulo: a value is Null.
    QString CondicaoChave(const QString& KeyFields, const QVariant& KeyValues, const QString& ASQL,
                          bool& ATemNulo) const;
    // The not-found cache says to skip this key.
    bool NaoBuscar(const QString& AChave) const;
    // ASQL as the query's text, every row it brings added to the client dataset; text, fetch mode
    // and hook switch back afterwards, also on failure.
    void BuscarNaQuery(const QString& ASQL);
    void RefreshDemanda();
    void RefreshDetalheDemanda();
    void RefreshCloseOpen();
    // The text the module's conditions are qualified in.
    QString TextoComando() const;
    // The data form's data source state-change handler, when set.
    void AvisarMudancaEstado();

    // ---- Rights, keys and the cascade ----
    enum class TOperacaoDireito { Abrir, Inserir, Editar, Excluir };
    // Raises EnDireitoUsuario when the action's right lacks the operation; no action: allowed.
    void ChecarDireito(TOperacaoDireito AOperacao);
    // Posts a master in edit or insert first, through its record form's post action.
    void PostarMestre(bool AEmInsercao);
    // The first-open steps, each message prefixed with the step's name.
    void PrepararPrimeiraAbertura();
    void InstalarCriptografia();
    // The change hooks (activity only with LogarDB).
    void NotificarAlteracao(bool AInicio, Integer AQuantidade, Byte ATipo, bool AAtividade);
    Byte TipoEventoGravacao() const;
    // The group text of the row (of AOrigem's values when given) for the automatic-key field.
    QString GrupoAutoInc(TDataSet* AOrigem = nullptr);
    // The stored value of a group: state 0 -> 1, 2 -> 3.
    void AutoIncGravado(const QString& AGrupo, const QVariant& AValor);
    // One detail form's rows of the deleted master row ADelta, deleted and applied.
    void ExcluirDetalhe(TComponent* ADetalhe, TClientDataSet* ADelta);
    struct TGrupoAutoInc {
        QVariant Valor;
        Integer Estado = 1;
    };
    // The row being applied is a master whose details were deleted.
    bool FCascata = false;
    TField* FAutoIncOldField = nullptr;
    QHash<QString, TGrupoAutoInc> FAutoIncOld;
};
