#pragma once
// TnFrmCadastro: the record-editing form over one client dataset of a table module. It inserts,
// edits, saves, cancels and deletes records under the right of the action that opened it (8
// insert, 16 edit, 32 delete), chains its handlers in front of the dataset's own, sends every
// post and delete to the database at once (ApplyUpdates) and settles each refused change by its
// kind of database error, asks before leaving a modified record, and keeps the edit lock (Scroll
// Lock), the state panel and the Tab notification of its field frames.
//
//   auto* Form = new TnFrmCadastro(nullptr, Acao);   // "Cadastro não funciona sem action" without one
//   Form->AfterConstruction();
//   Form->SetClientDataSet(DM->nClientDataSet);
//   Form->Configurar();
//
// The scroll-box, page and grid record forms derive from it.
#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "data/datasets/nFrmDataSetIntf.h"
#include "forms/nFrmVisDataSet_U.h"
#include "platform/db/Provider.h"
#include "ui/nFormKeyTabObserverInterface_U.h"

class EReconcileError;
class TCheckListBox;
class TClientDataSet;
class TControl;
class TControlActionLink;
class TMenuItem;
class TnImage;
class TnPanel;
class TnPopupMenu;
class TnToolBar;
class TStatusBar;
class TStatusPanel;
class TToolButton;

namespace nFrmCadastro_U {
// The index of AControl among AParent's controls; -1 when it is not one of them.
Integer PegarIndiceControle(TWinControl* AParent, TControl* AControl);
// The pause between the padlock's blinking steps (200 ms; tests put in their own).
inline constinit nUtil::TGanchoRotina<void(Integer AMilissegundos)> GanchoPausa;

// Field settings of a bulk-maintenance instance kept while its grid shows: name (+ "DisplayWidth"
// / "ReadOnly") = value.
using TAjustesCampos = QHash<QString, QString>;
// Before the grid shows: a lookup field takes the visibility of the field before it, an index
// field is not editable, any other visible field is shown exactly when it is checked in AList
// (whose items are ANomes), link and combo columns get their button; widths, visibility and
// read-only marks recorded in A (other fields) and B (lookup and index fields).
void PrepararCamposManut(TDataSet* ADataSet, const QStringList& ANomes, const TCheckListBox* AList,
                         TAjustesCampos& A, TAjustesCampos& B);
// Afterwards: the recorded widths, visibility and read-only marks back, index fields editable.
void RestaurarCamposManut(TDataSet* ADataSet, const TAjustesCampos& A, const TAjustesCampos& B);
}  // namespace nFrmCadastro_U

class TnFrmCadastro : public TnFrmVisDataSet, public InFrmCadastro, public InFormKeyTabSubject {
    TARNEX_CLASS(TnFrmCadastro, TnFrmVisDataSet)
public:
    // Outside test mode a missing action raises "Cadastro não funciona sem action\r\nProvavelmente
    // este  não é permitido para este módulo.", unless the connection module converts the
    // database; then (as in test mode) the form makes an action of its own with the full right.
    explicit TnFrmCadastro(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmCadastro() override;
    static TnTipoObjeto PegarTipoObjeto() { return ntoCadastro; }

    // ---- InFrmCadastro ----
    TnAction* ActConsultar() const override { return FConsultar; }
    TnAction* actDataSetPost() const override { return FPost; }
    TnAction* actDataSetDelete() const override { return FDelete; }
    bool InsertProposital() const override { return FInsertProposital; }
    void SetInsertProposital(bool Value) override { FInsertProposital = Value; }
    bool EstaEmActionInsert() const override { return FEstaEmActionInsert; }
    void SetEstaEmActionInsert(bool Value) override { FEstaEmActionInsert = Value; }
    bool DMVirtual() const override { return FDMVirtual; }
    void SetDMVirtual(bool Value) { FDMVirtual = Value; }
    bool NaoApplyUpdate() const override { return FNaoApplyUpdate; }
    void SetNaoApplyUpdate(bool Value) { FNaoApplyUpdate = Value; }
    bool NaoApplyUpdateDelete() const override { return FNaoApplyUpdateDelete; }
    void SetNaoApplyUpdateDelete(bool Value) override { FNaoApplyUpdateDelete = Value; }
    bool PodePerguntar() const override { return FConfirmaDelete; }
    void SetPodePerguntar(bool Value) override { FConfirmaDelete = Value; }
    void ExecutarAcao(TComponent* AAcao) override;

    // ---- InFrmVisDataSet ----
    // The inherited, then the reports menu of the dataset's report list (ActRelatorios disabled
    // without reports).
    void SetClientDataSet(TnClientDataSet* Value) override;

    // ---- InFormKeyTabSubject ----
    void AdicionarObservador(InFormKeyTabObserver* Observer) override;
    void RemoverObservador(InFormKeyTabObserver* Observer) override;
    void NotificarObservadores() override;

    // ---- InFrmVisDataSet ----
    void Configurar() override;
    void DataSourceStateChange(TObject* Sender) override { nDatasourceStateChange(Sender); }
    void DataSourceDataChange(TObject* Sender, TField* Field) override { nDatasourceDataChange(Sender, Field); }

    // ---- Properties ----
    bool PodeSetarFocoPrimeiro() const { return FPodeSetarFocoPrimeiro; }
    void SetPodeSetarFocoPrimeiro(bool Value) { FPodeSetarFocoPrimeiro = Value; }
    bool EditLock() const { return FEditLock; }
    // Shows or hides the padlock; switched on while the form shows, the padlock blinks (five
    // steps, a pause of 200 ms after each).
    void SetEditLock(bool Value);
    bool FecharAfterPost() const { return FFecharAfterPost; }
    void SetFecharAfterPost(bool Value) { FFecharAfterPost = Value; }
    bool PodeDestruirDM() const { return FPodeDestruirDM; }
    // Passed on to every detail record form, and theirs.
    void SetPodeDestruirDM(bool Value);
    TNotifyEvent AfterExitUltimoControle;
    bool ConfirmarSalvarRegistroAoFechar() const { return FConfirmarSalvarRegistroAoFechar; }
    void SetConfirmarSalvarRegistroAoFechar(bool Value) { FConfirmarSalvarRegistroAoFechar = Value; }
    bool LimparFiltroAoInserir() const { return FLimparFiltroAoInserir; }
    void SetLimparFiltroAoInserir(bool Value) { FLimparFiltroAoInserir = Value; }
    bool EstaRecolErro() const { return FEstaRecolErro; }
    // The user filter added by "Filtrar registros" (its part of the dataset's filter).
    const QString& FiltroPadrao() const { return FFiltroPadrao; }
    void SetFiltroPadrao(const QString& Value) { FFiltroPadrao = Value; }
    // The browse form opened from this one (cleared when it goes).
    TnFrm* frmConsulta() const { return FfrmConsulta; }
    void SetfrmConsulta(TnFrm* Value);

    // ---- Operations ----
    // Focuses the first editable control: nothing here.
    virtual void FocarPrimeiroControle() {}
    // FocarPrimeiroControle when allowed and the dataset holds records.
    void SetarFocoPrimeiro();
    // The client dataset has a master source and master fields.
    bool EhMestreDetalhe() const;
    // For an index field: the dataset on the record of the key buffer (whether found is not told).
    void ProcurarRegistro(TField* AField);
    // Asks whether a modified record may be left (saves, cancels or stays); True when it may.
    bool ChecarRegistroPendente(TObject* Sender) override;
    // Sends the dataset's pending changes and settles what the database refused.
    virtual void ApplyUpdates(TDataSet* ADataSet);

    // ---- Actions and handlers ----
    TnToolBar* nToolBarCad() const { return FToolBarCad; }
    TnPanel* nPanelLock() const { return FPanelLock; }
    TnImage* nImageLock() const { return FImageLock; }
    TnAction* actDataSetInsert() const { return FInsert; }
    TnAction* actDataSetEdit() const { return FEdit; }
    TnAction* actDataSetCancel() const { return FCancel; }
    TnAction* ActRelatorios() const { return FRelatorios; }
    TnAction* actCfgCadastro() const { return FCfgCadastro; }
    TnAction* ActFocoPai() const { return FFocoPai; }
    TnAction* actManut() const { return FManut; }
    TnAction* actLocalizarCampo() const { return FLocalizarCampo; }
    TnAction* ActFiltrarRegistrosCadastro() const { return FFiltrarRegistros; }
    // What the refresh offers when the module fetches on demand: "Atualizar", "Carregar com
    // filtro..." and "Carregar todos".
    TnPopupMenu* nPopupMenuRefresh() const { return FPopupMenuRefresh; }
    TMenuItem* Atualizar1() const { return FAtualizar1; }
    TMenuItem* Carregarcomfiltro1() const { return FCarregarComFiltro1; }
    TMenuItem* Carregartodos1() const { return FCarregarTodos1; }

    void actDataSetInsertExecute(TObject* Sender);
    void actDataSetEditExecute(TObject* Sender);
    void actDataSetPostExecute(TObject* Sender);
    void actDataSetCancelExecute(TObject* Sender);
    void actDataSetDeleteExecute(TObject* Sender);
    void actDataSetFirstExecute(TObject* Sender);
    void actDataSetPriorExecute(TObject* Sender);
    void actDataSetNextExecute(TObject* Sender);
    void actDataSetLastExecute(TObject* Sender);
    void ActFocoPaiExecute(TObject* Sender);
    // F5: asks for a pending record first; a module fetching on demand gets the refresh menu
    // under the refresh button, any other the plain refresh and then the linked browse form's.
    void actDataSetRefreshExecute(TObject* Sender);
    // The module's lookups and rows again, then the details'.
    void Atualizar1Click(TObject* Sender);
    // The filter dialog (SQL mode); the dataset reopened empty and the rows of that filter (and
    // the master's) fetched. An empty filter asks first.
    void Carregarcomfiltro1Click(TObject* Sender);
    // Asks, then empties the dataset and the details and fetches every row of the master's.
    void Carregartodos1Click(TObject* Sender);
    // F11: after the save check, the browse form of CadCons (made once) shown modally, filtered by
    // the index fields before the current one.
    void ActConsultarExecute(TObject* Sender);
    // F10: one report runs at once; several pop up under the reports button.
    void ActRelatoriosExecute(TObject* Sender);
    // Ctrl+Alt+O: the user's filter of the loaded records replaces the previous one (cancelled:
    // removed); the rest of the dataset's filter stays.
    void ActFiltrarRegistrosCadastroExecute(TObject* Sender);
    // Ctrl+L: the next visible field after the focused one whose label holds the typed text
    // (accents and case ignored) gets the focus, wrapping round.
    void actLocalizarCampoExecute(TObject* Sender);
    // F12: the configuration dialog; OK re-applies the user's options.
    void actCfgCadastroExecute(TObject* Sender);
    // Ctrl+K: bulk maintenance of the module's records (not from a modal or a grid form); ends
    // with a silent abort after refreshing the module.
    void actManutExecute(TObject* Sender);
    // The automatic test: a new record filled (given values, the key, random required values),
    // saved; "_RecordCount:<n>" + "#OK" when a record was added.
    QString SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos) override;
    TnPopupMenu* nPopupMenuRelatorio() const { return FPopupMenuRelatorio; }
    // The last text the field locator looked for.
    const QString& LocateDefault() const { return FLocateDefault; }
    void nDatasourceStateChange(TObject* Sender);
    void nDatasourceDataChange(TObject* Sender, TField* Field);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormKeyPress(TObject* Sender, QChar& Key);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void nImageLockDblClick(TObject* Sender);
    // Panel 0 bold green for "Inserindo", bold red for "Editando", else plain.
    void nStatusBarDrawPanel(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect);
    void FormCreate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormActivate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void FormPaint(TObject* Sender) override;

    // Dataset handlers (installed by SetarEventosClientDataSet).
    virtual void ClientDataSetAfterInsert(TDataSet* DataSet);
    virtual void ClientDataSetBeforeInsert(TDataSet* DataSet);
    virtual void ClientDataSetAfterCancel(TDataSet* DataSet);
    virtual void ClientDataSetBeforePost(TDataSet* DataSet);
    virtual void ClientDataSetBeforeCancel(TDataSet* DataSet);
    virtual void ClientDataSetAfterPost(TDataSet* DataSet);
    virtual void ClientDataSetAfterDelete(TDataSet* DataSet);
    void ClientDataSetReconcileError(TClientDataSet* DataSet, EReconcileError* E, TUpdateKind UpdateKind,
                                     TReconcileAction& Action);

    // Tab handled as a dialog key also tells the observers.
    bool DialogKey(Word Key, TShiftState Shift) override;

    // The secondary shortcuts (Ctrl+S saving, Ctrl+W closing) act; an embedded form keeps none.
    bool AtalhosSecundarios() const;
    void SetAtalhosSecundarios(bool Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void SetarEventosClientDataSet() override;
    void ClientDataSetBeforeDelete(TDataSet* DataSet) override;

private:
    class TAtalhosSecundarios;
    TnAction* NovaAcaoCad(const QString& ANome, const QString& ACaption, const QString& AHint, const char* AAtalho,
                          Integer AImagem, void (TnFrmCadastro::*AHandler)(TObject*));
    // The saved handlers back on the dataset.
    void DevolverEventos();
    // Runs AAcao; an error offers to cancel the changes and repeats it once.
    void ComRecuperacao(const std::function<void()>& AAcao);
    // ControleConexao off for the duration of AAcao, back on afterwards.
    void SemControleConexao(const std::function<void()>& AAcao);
    void ChecarEditLock();
    void CarregarRegistrosPendentes(TDataSet* ADataSet);
    void RemoverFiltroPadrao();
    void Inserir();
    void Navegar(void (TnFrmVisDataSet::*AHerdado)(TObject*));
    void AtualizarAcoes();
    // The question of a pending record with this caption: 0 "Sim", 1 "Não", else "Cancelar".
    static Integer PerguntarSalvar(const QString& ACaption);
    // Close query of one pending record; False: the close is refused.
    static bool FecharRegistro(TnFrmCadastro* AForm, bool APerguntar);
    void LiberarDM();
    // The linked browse form's client dataset (its published "ClientDataSet", else the one it is
    // bound to); nil without a browse form.
    TnClientDataSet* DataSetConsulta() const;
    // The index fields, else the module's primary key; empty when neither is known.
    QString CamposChave() const;
    // The last index field (then back to the first) whose definition asks for an automatic key.
    TField* CampoAutoIncremento(TDataSet* DataSet) const;

    TnToolBar* FToolBarCad = nullptr;
    void AjustarBarraCad();
    TnPanel* FPanelLock = nullptr;
    TnImage* FImageLock = nullptr;
    TnPopupMenu* FPopupMenuRelatorio = nullptr;
    TnPopupMenu* FPopupMenuRefresh = nullptr;
    TMenuItem* FAtualizar1 = nullptr;
    TMenuItem* FCarregarComFiltro1 = nullptr;
    TMenuItem* FCarregarTodos1 = nullptr;
    TnAction* FInsert = nullptr;
    TnAction* FDelete = nullptr;
    TnAction* FEdit = nullptr;
    TnAction* FPost = nullptr;
    TnAction* FCancel = nullptr;
    TnAction* FConsultar = nullptr;
    TnAction* FRelatorios = nullptr;
    TnAction* FCfgCadastro = nullptr;
    TnAction* FFocoPai = nullptr;
    TnAction* FManut = nullptr;
    TnAction* FLocalizarCampo = nullptr;
    TnAction* FFiltrarRegistros = nullptr;
    TAtalhosSecundarios* FAtalhos = nullptr;
    // The action of a form made without one (test mode, database conversion).
    std::unique_ptr<TnAction> FAcaoPropria;

    QString FLocateDefault;
    bool FPodeChamarConfigurarCampo = false;
    bool FPodeSetarFocoPrimeiro = true;
    TnFrm* FfrmConsulta = nullptr;
    bool FEditLock = false;
    bool FFecharAfterPost = false;
    bool FPodeDestruirDM = false;
    bool FConfirmarSalvarRegistroAoFechar = false;
    bool FLimparFiltroAoInserir = false;
    std::vector<InFormKeyTabObserver*> FKeyTabObservers;
    bool FInsertProposital = false;
    QVariant FChaveDelete;
    bool FKeyviolComAutoInc = false;
    bool FEstaEmActionInsert = false;
    bool FEstaRecolErro = false;
    // The eight handlers found on the dataset, given back when the form goes.
    TDataSetNotifyEvent FOnClientDataSetAfterPost;
    TDataSetNotifyEvent FOnClientDataSetAfterDelete;
    TDataSetNotifyEvent FOnClientDataSetAfterInsert;
    TDataSetNotifyEvent FOnClientDataSetAfterCancel;
    TDataSetNotifyEvent FOnClientDataSetBeforeInsert;
    TDataSetNotifyEvent FOnClientDataSetBeforePost;
    TDataSetNotifyEvent FOnClientDataSetBeforeCancel;
    TReconcileErrorEvent FOnClientDataSetReconcileError;
    // The dataset that holds the form's handlers (nullptr when none does).
    TClientDataSet* FEventosEm = nullptr;
    bool FRegistroNaoEncontrado = false;
    bool FVaParaOAnterior = false;
    // A key violation is not corrected (the corrected record's second apply, an apply that failed
    // as a whole).
    bool FSemCorrecao = false;
    // A modify the database refused: back to edit once the apply is over.
    bool FVoltarEdicao = false;
    QVariant Ult;
    QVariant vI;
    bool FConfirmaDelete = true;
    QString FFiltroPadrao;
    bool FDMVirtual = false;
    bool FNaoApplyUpdateDelete = false;
    bool FNaoApplyUpdate = false;
};
