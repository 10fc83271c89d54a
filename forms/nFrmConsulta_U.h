#pragma once
// TnFrmConsulta: the consultation form every lookup opens. Over the dataset form it adds a panel
// with the order, method and filter selectors and one search frame per field of the order: what
// is typed positions on the nearest key ("Aproximada") or on the first record that contains it
// ("Parcial"), or filters the list ("Filtrar" "Sim"), 300 ms after the last keystroke. A default
// filter set by the caller can be switched off and on (Ctrl+L); Ctrl+S / F3 search a text in
// every field of every record; Ctrl+Shift+C copies the record, Ctrl+E exports the list. The form
// only browses: an edit started in it is cancelled. Over a module that fetches on demand every
// search is one fetch (row limit of the quantity selector, progress and Esc in the status label).
// Order, method, filter switch, quantity and texts are kept per user in the program's ini.
//
//   Form->SetClientDataSet(DM->nClientDataSet);
//   Form->SetarFiltroPadrao("CODEMP = 1", false);
//   if (Form->ShowModal() == mrOk) ... the current record ...
//   Form->RetornarAoPadrao();
//
// The frames come from the frame factory (datamodules/nGanchosFrame.h); without it the form has
// no selectors and no search frames.
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/nTipos.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "forms/nFrmVisDataSet_U.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DB.h"

class InFraComboBox;
class InFraControle;
class TClientDataSet;
class TControl;
class TnLabel;
class TnPanel;
class TnScrollBox;
class TnSplitter;
class TnTimer;

class TnFrmConsulta : public TnFrmVisDataSet, public InFrmConsulta {
    TARNEX_CLASS(TnFrmConsulta, TnFrmVisDataSet)
public:
    explicit TnFrmConsulta(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmConsulta() override;

    static TnTipoObjeto PegarTipoObjeto() { return ntoConsulta; }
    QString SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos) override;

    // Binds the dataset: the default filter taken from it, the order selector filled.
    void SetClientDataSet(TnClientDataSet* Value) override;
    // Normal mode: the dataset filter is the default filter, or with "Filtrar" "Sim" the typed
    // conditions too (upper case); left as it was when they cannot be built. On demand: one
    // fetch of the typed conditions unless they equal the last ones ("Filtro igual"); asked
    // while a fetch runs, the running one is cancelled and this one runs after it.
    void AtualizarFiltro(bool AFiltered) override;

    // ---- On demand ----
    // One fetch through the module: _AFiltro's filter (the typed conditions when blank), the
    // order of the index fields, the quantity as the row limit; the master parts only when
    // MasterTables, MasterFields and IndexFieldNames are all given. Progress in the status label.
    virtual void FetchRegistros(const TnMontarJoin& _AFiltro);
    // "t_t.NOME, t_t.CIDADE desc": the index fields qualified by the command text's aliases.
    QString PegarOrderBy() const;
    QString PegarOrdemDesc(const QString& _AField) const;
    // Caption and hint of the status label. While rows arrive the label takes a count at most
    // every 40 ms (measuring and painting each count would cost more than the rows); the text
    // is still the status at once.
    virtual void MostrarStatus(const QString& _ATexto);
    QString PegarStatus() const;
    // The label's interval while rows arrive, in ms (40).
    void SetIntervaloStatus(Integer Value) { FIntervaloStatus = Value; }
    Integer Status() const { return FStatus; }
    // Counts the rows the SQL dataset reads (its AfterScroll during a fetch).
    void nSQLDataSetAfterScroll(TDataSet* DataSet);

    // ---- Settings (the per-program ini, section of the form's name) ----
    void PegarCfgArquivoIni();
    void GravarCfgArquivoIni();

    // ---- Order ----
    // Applies the order chosen in the order selector (also its change handler).
    virtual void nFraCtrlNDComboBoxIndicenComboBoxClick(TObject* Sender);
    // Selects the order of the ";"-separated fields: its index definition, else the custom
    // order; on failure the previous order stays, silently.
    virtual void SetarIndice(const QString& _AFieldNames);
    // Rebuilds the search frames, one per visible field of the order.
    virtual void CriarCampos();
    void CriarIndiceDescField(const QString& _AFields);
    // The dataset's index field names, else its current index fields.
    QString PegarIndexFieldNames() const;
    QString PegarFieldsIndexados() const;
    // The order-selector item of the definition over these fields (see SetarIndice); -1 when none.
    Integer PegarIndiceDoIndexDefs(const QString& _AFieldNames) const;

    // ---- Search and filter ----
    virtual void ClientDataSetFilterRecord(TDataSet* DataSet, bool& Accept);
    virtual void ClientDataSetBeforeRefresh(TDataSet* DataSet);
    // The default filter and the typed conditions joined with " and ".
    virtual QString MontarFiltroParametros(bool ForSQL);
    // The search the timer runs for the frame that changed (Sender: its input control).
    virtual void FindOnChangeAtivar(TObject* Sender);
    // A frame's input changed or was entered: the search waits 300 ms more.
    void ParametroChange(TObject* Sender);
    void SetarFiltroPadrao(const QString& _AFiltro, bool _AFetch) override;
    // Back to the default order without filters, on the same record when the module has a key.
    void RetornarAoPadrao() override;
    // From the current record on, the first record with a field (Tag 0) containing _AChave
    // (case ignored); at the end, asks to search again from the first record over all fields.
    bool PesquisarChave(const QString& _AChave);

    bool GetMultiSelecao() const override { return false; }
    // Raises: this form offers no multiple selection.
    void SetMultiSelecao(bool Value) override;
    QString MultiSelecaoValor(const QString& _AFieldNames, TClientDataSet* _AClientDataSetIgnore) override;
    // An MDI child leaves the main form's client: a hidden normal form centred on the main form.
    void TornarFormNormal() override;
    // ShowModal; True for OK.
    bool MostrarModalConsulta() override;

    bool NaoCancelar() const { return FNaoCancelar; }
    void SetNaoCancelar(bool Value) { FNaoCancelar = Value; }
    TFilterRecordEvent OnFilterRecordUser;

    // ---- Components ----
    TnPanel* nPanel() const { return FPanel; }
    TnPanel* nPanelConfig() const { return FPanelConfig; }
    TnScrollBox* nScrollBoxParam() const { return FScrollBoxParam; }
    TnSplitter* nSplitter() const { return FSplitter; }
    TControl* nFraCtrlNDComboBoxIndice() const { return FFraIndice; }
    TControl* nFraCtrlNDComboBoxMetodo() const { return FFraMetodo; }
    TControl* nFraCtrlNDComboBoxFiltrar() const { return FFraFiltrar; }
    TControl* nFraCtrlNDComboBoxQuant() const { return FFraQuant; }
    TnLabel* nLabelTem() const { return FLabelTem; }
    TnTimer* nTimer() const { return FTimer; }
    // The search frames, in order.
    QList<TControl*> FramesParametros() const;
    TnAction* actFocoParam() const { return FFocoParam; }
    TnAction* actTrocaFiltro() const { return FTrocaFiltro; }
    TnAction* actTrocaMetodo() const { return FTrocaMetodo; }
    TnAction* actTrocaIndice() const { return FTrocaIndice; }
    TnAction* ActLimparFiltroPadrao() const { return FLimparFiltroPadrao; }
    TnAction* ActExportarArquivo() const { return FExportarArquivo; }
    TnAction* actCopiaRegistro() const { return FCopiaRegistro; }
    TnAction* actCancelarFiltro() const { return FCancelarFiltro; }
    TnAction* actPesquisar() const { return FPesquisar; }
    TnAction* actPesquisarNext() const { return FPesquisarNext; }

    // ---- State read by callers and derived forms ----
    const QString& FiltroPadrao() const { return FFiltroPadrao; }
    const QString& FiltroPadraoLimpo() const { return FFiltroPadraoLimpo; }
    const QString& IndicePadrao() const { return FIndicePadrao; }
    const QString& MetodoPadrao() const { return FMetodoPadrao; }
    const QString& FiltrarPadrao() const { return FFiltrarPadrao; }
    const QString& QuantPadrao() const { return FQuantPadrao; }
    const QString& DescFields() const { return FDescFields; }
    // The fields the next order applies descending (see SetarIndice).
    void SetDescFields(const QString& Value) { FDescFields = Value; }
    QString IndexFieldNamesForm() const { return FIndexFieldNames.join(u';'); }
    void SetIndexFieldNamesForm(const QString& Value);
    const QString& UltPesquisa() const { return FUltPesquisa; }
    InFraControle* UltimoControleFiltrado() const { return FUltimoControleFiltrado; }

    // ---- Handlers ----
    void nFraCtrlNDComboBoxMetodonComboBoxChange(TObject* Sender);
    void nFraCtrlNDComboBoxFiltrarnComboBoxChange(TObject* Sender);
    void nScrollBoxParamDblClick(TObject* Sender);
    void nTimerTimer(TObject* Sender);
    void nDatasourceDataChangeConsulta(TObject* Sender, TField* Field);
    void FormShow(TObject* Sender) override;
    void FormActivate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void actFocoParamExecute(TObject* Sender);
    void actTrocaFiltroExecute(TObject* Sender);
    void actTrocaMetodoExecute(TObject* Sender);
    void actTrocaIndiceExecute(TObject* Sender);
    void ActLimparFiltroPadraoExecute(TObject* Sender);
    void ActExportarArquivoExecute(TObject* Sender);
    void actCopiaRegistroExecute(TObject* Sender);
    void actCancelarFiltroExecute(TObject* Sender);
    void actPesquisarExecute(TObject* Sender);
    void actPesquisarNextExecute(TObject* Sender);

protected:
    void SetarEventosClientDataSet() override;
    void LimparFiltroAnterior() override { FFiltroAnterior = QStringLiteral("~"); }
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The frame (among the search frames) holding the form's focused control; nil.
    TControl* FrameFocado() const;
    bool PorDemanda() const { return PegarPerfCadNaoTrazNada() == nmfDemanda; }
    bool FiltrarSim() const;
    bool MetodoAproximada() const;

    bool FCancelar = false;
    // 0 idle, 1 preparing, 2 rows arriving, 3 cancelled, 4 at the row limit, 5 an error shown.
    Integer FStatus = 0;
    Integer FnSQLDataSetAfterScrollCount = 0;
    // Since the status label last took a text during a fetch; the text it has not taken yet.
    QElapsedTimer FPinturaStatus;
    bool FAdiarStatus = false;
    Integer FIntervaloStatus = 40;
    QString FStatusAdiado;
    Integer FnSQLDataSetAfterScrollQuant = -1;
    TDataSetNotifyEvent FnSQLDataSetAfterScroll;
    std::unique_ptr<TMemIniFile> FIniFile;
    QString FSectionUsu;

private:
    TClientDataSet* CDS() const;
    bool TemCampos() const;
    // None of the order's fields is a lookup field.
    bool IndiceSemLookup() const;
    void ApagarIndiceDescField();
    // Step through a combo's items (wrapping) and run its handler.
    void TrocarItem(TControl* AFrame, void (TnFrmConsulta::*AHandler)(TObject*));
    void FocarPrimeiroParametro();
    // The text of a record's field as the filter compares it (a lookup field's looked-up value).
    QString ValorFiltro(TDataSet* DataSet, const QString& ACampo) const;
    bool PesquisarDe(bool ADoInicio, bool ATodosCampos, const QString& AChave);
    void RestaurarEventos();
    void AtualizarFiltroDemanda();
    void PegarCfgIndice();
    void PegarCfgFiltrar();
    void PegarCfgFiltro();
    void GravarCfgIndice();
    void GravarChave(const QString& AChave, const QString& AValor, const QString& AInicial);
    void MostrarModoDemanda();

    TnPanel* FPanel = nullptr;
    TnPanel* FPanelConfig = nullptr;
    TnScrollBox* FScrollBoxParam = nullptr;
    TnSplitter* FSplitter = nullptr;
    TControl* FFraIndice = nullptr;
    TControl* FFraMetodo = nullptr;
    TControl* FFraFiltrar = nullptr;
    TControl* FFraQuant = nullptr;
    TnLabel* FLabelTem = nullptr;
    TnTimer* FTimer = nullptr;
    TnAction* FFocoParam = nullptr;
    TnAction* FTrocaFiltro = nullptr;
    TnAction* FTrocaMetodo = nullptr;
    TnAction* FTrocaIndice = nullptr;
    TnAction* FLimparFiltroPadrao = nullptr;
    TnAction* FExportarArquivo = nullptr;
    TnAction* FCopiaRegistro = nullptr;
    TnAction* FCancelarFiltro = nullptr;
    TnAction* FPesquisar = nullptr;
    TnAction* FPesquisarNext = nullptr;

    QString FUltPesquisa;
    bool FMostrarMsg = false;
    TFilterRecordEvent FOnClientDataSetFilterRecord;
    TDataSetNotifyEvent FBeforeRefresh;
    bool FEventosInstalados = false;
    TDataSet* FDataSetEventos = nullptr;
    InFraControle* FUltimoControleFiltrado = nullptr;
    TObject* FSenderFindOnChange = nullptr;
    bool FNaoCancelar = false;
    bool FEmFindFirst = false;
    bool FLimparFiltroPadraoNaoChecked = false;
    QString FIndicePadrao;
    QString FMetodoPadrao;
    QString FFiltrarPadrao;
    QString FQuantPadrao;
    QString FFiltroPadrao;
    QString FFiltroPadraoComAlias;
    QString FFiltroPadraoLimpo;
    QString FDescFields;
    QStringList FIndexFieldNames;
    QString FFiltroAnterior = QStringLiteral("~");
    // A fetch asked while one runs: it runs after the running one stops.
    bool FFetchPendente = false;
    // A fetch is reading (the row loop is never entered twice).
    bool FBuscando = false;
};
