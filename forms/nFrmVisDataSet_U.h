#pragma once
// TnFrmVisDataSet: the visual form bound to one client dataset of a data module, base of the
// browse and record forms. It adds the navigation actions and their enabling, the record counter
// ("3 de 10", "Novo", "0 de 0"), the state text in the status bar, the caption by form kind, the
// detail forms kept in step, and the master filter of the current record.
//
//   auto* Form = rtl::CreateForm<TnFrmVisDataSet>(Owner);
//   Form->SetClientDataSet(CDS);   // free notification, data source, BeforeDelete
//   Form->Configurar();            // "Cadastro: Clientes"
#include <QString>
#include <memory>
#include <vector>

#include "data/datasets/nFrmDataSetIntf.h"
#include "forms/nFrmVisual_U.h"
#include "platform/db/DataSet.h"
#include "ui/nActionList_U.h"

class TCustomIniFile;
class TDataSource;
class TWinControl;
class TnClientDataSet;
class TnCoolBar;
class TnDatasource;
class TnLabel;

class TnFrmVisDataSet;

// An event with the form (DoAfterConfigurarPosicao).
using TOnDoForm = TEvent<void(TnFrmVisDataSet* AForm)>;

// A detail a derived form declares: read back by those forms only.
struct TInfoDetalheCadastro {
    virtual ~TInfoDetalheCadastro() = default;
    QString ClasseDetalhe;
    QString Alias;
    QString NomeDetalhe;
    QString MasterFields;
    QString DetailFields;
    QString FiltroFixo;
};

// A detail whose form the declaring form makes and finishes itself.
struct TInfoDetalheCadastroTool : TInfoDetalheCadastro {
    TOnDoForm CriarFormTool;
    TOnDoForm FinalizarFormTool;
};

namespace nFrmVisDataSet_U {
// The master filter for the details: every alias "t_t." at a word start (case ignored) outside
// quoted literals becomes "t_m."; other text (DT_TIPO, 't_t') stays.
QString FiltroParaMestre(const QString& AFiltro);
// The counter text of a dataset: "0 de 0" (none, inactive or empty), "Novo", "N de M" and "..."
// while its provider still holds rows.
QString TextoContagem(TDataSet* ADataSet);
// A record that cannot be saved (AProblema: the failure's message): asks whether to cancel the
// changes ("Sim"/"Não", "Não" the default); False unasked without the connection module or for a
// level-2 user.
bool PerguntarCancelarAlteracoes(const QString& AProblema);
}  // namespace nFrmVisDataSet_U

class TnFrmVisDataSet : public TnFrmVisual, public InFrmVisDataSet {
    TARNEX_CLASS(TnFrmVisDataSet, TnFrmVisual)
public:
    explicit TnFrmVisDataSet(TComponent* AOwner = nullptr, TnAction* _AAction = nullptr);
    ~TnFrmVisDataSet() override;

    // InFrmVisDataSet.
    TnClientDataSet* GetClientDataSet() const override;
    void SetClientDataSet(TnClientDataSet* Value) override;
    void Configurar() override;
    void SetHelpKeyword(const QString& Value) override { TnFrmVisual::SetHelpKeyword(Value); }
    TnActionList* nActionList() const override { return TnFrmVisual::nActionList(); }
    std::vector<TComponent*> Acoes() const override;
    TDataSource* nDatasource() const override;
    void DataSourceStateChange(TObject* Sender) override { nDatasourceStateChange(Sender); }
    void DataSourceDataChange(TObject* Sender, TField* Field) override { nDatasourceDataChange(Sender, Field); }
    Integer DetalheCount() const override { return static_cast<Integer>(FDetalhes.size()); }
    TComponent* GetDetalhes(Integer Index) const override;
    void SetOnChangeExpressions(const TNotifyEvent& Value) override { FOnChangeExpressions = Value; }

    // The bound dataset (any dataset; GetClientDataSet answers it as a TnClientDataSet).
    TDataSet* ClientDataSet() const { return FClientDataSet; }
    void SetDataSet(TDataSet* Value);
    // The selected item's value of a check-list or combo frame being helped, else the inherited.
    QString PegarChaveAjuda() override;
    // The dataset's owner when it is a data module of the framework.
    TComponent* DM() const override;

    // Details embedded in this form, in registration order.
    void DetalheRegister(TnFrmVisDataSet* ADetalhe);
    void DetalheUnRegister(TnFrmVisDataSet* ADetalhe);
    void DetalheRefreshTodos();
    // Each detail whose table module fetches on demand fetches the rows of AFiltro's master rows
    // (the alias rewritten by FiltroParaMestre, joined to this form's table by MasterFields and
    // the detail's ChavePrimaria, "t_m" and "t_t"); a failing detail is passed over.
    void DetalheFetchTodos(const QString& AFiltro) override;
    // Each on-demand detail's module empties its dataset; a failing detail is passed over.
    void DetalheEmptyDataSetTodos() override;
    // Deletes and applies every row of every detail: "Não foi possível excluir o registro do
    // detalhe (<caption>)" when a row stays; the module's reconcile text when the apply fails.
    void DetalheDeletarTodos();
    // "CAMPO = valor and ..." of the master's current record by MasterFields; empty without master.
    QString PegarFiltroMaster() const;

    // A top-level normal form takes the main form's bounds; then DoAfterConfigurarPosicao.
    virtual void ConfigurarPosicao();
    TOnDoForm DoAfterConfigurarPosicao;
    // Re-applies the form's filter (the browse form); nothing here.
    virtual void AtualizarFiltro(bool AFiltered);
    // Whether the form may leave the current record; True here (the record form asks).
    virtual bool ChecarRegistroPendente(TObject* Sender);
    // The fetch mode of the form's table module; nmfDesconhecido for any other module.
    TnModoFetch PegarPerfCadNaoTrazNada() const;

    // Declared details, in order.
    const std::vector<std::unique_ptr<TInfoDetalheCadastro>>& InfoDetalhes() const { return FInfoDetalhes; }
    void AddInfoDetalhe(const QString& AClasseDetalhe, const QString& AAlias, const QString& ANomeDetalhe,
                        const QString& AMasterFields, const QString& ADetailFields, const QString& AFiltroFixo);
    // The caller sets the two events of the answer.
    TInfoDetalheCadastroTool* AddInfoDetalheTool(const QString& AClasseDetalhe, const QString& AAlias,
                                                 const QString& ANomeDetalhe, const QString& AMasterFields,
                                                 const QString& ADetailFields, const QString& AFiltroFixo);

    bool ExibirRecordCountVisible() const { return FExibirRecordCountVisible; }
    void SetExibirRecordCountVisible(bool Value) { FExibirRecordCountVisible = Value; }
    bool EstaInserindo() const { return FEstaInserindo; }
    TNotifyEvent OnChangeExpressions() const { return FOnChangeExpressions; }

    TnCoolBar* nCoolBarRecords() const { return FCoolBarRecords; }
    TnLabel* pRecordCount() const { return FRecordCount; }
    TnAction* actDataSetRefresh() const { return FRefresh; }
    TnAction* actDataSetFirst() const { return FFirst; }
    TnAction* actDataSetPrior() const { return FPrior; }
    TnAction* actDataSetNext() const { return FNext; }
    TnAction* actDataSetLast() const { return FLast; }

    void actDataSetRefreshExecute(TObject* Sender);
    void actDataSetFirstExecute(TObject* Sender);
    void actDataSetPriorExecute(TObject* Sender);
    void actDataSetNextExecute(TObject* Sender);
    void actDataSetLastExecute(TObject* Sender);
    void nDatasourceStateChange(TObject* Sender);
    void nDatasourceDataChange(TObject* Sender, TField* Field);
    void FormCreate(TObject* Sender) override;
    void FormDestroy(TObject* Sender) override;
    void FormShow(TObject* Sender) override;
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // Stored heights in the program ini, section PegarSecaoIni(GetSectionUsuarioIniName()):
    // "Height", and "PageControlHeight" (percent of the screen) of a TnPageControl holding the
    // form; the details first. Errors are ignored; the two gates switch loading and saving off.
    void CarregarArquivoIni(TnFrmVisDataSet* AForm);
    void SalvarArquivoIni(TnFrmVisDataSet* AForm);
    virtual void CarregarPosicaoIni(TCustomIniFile& AIni, const QString& ASecao, TnFrmVisDataSet* AForm);
    virtual void SalvarPosicaoIni(TCustomIniFile& AIni, const QString& ASecao, TnFrmVisDataSet* AForm);
    virtual QString GetSectionUsuarioIniName() const { return Name(); }
    bool PodeCarregarArquivoIni() const { return FPodeCarregarArquivoIni; }
    void SetPodeCarregarArquivoIni(bool Value) { FPodeCarregarArquivoIni = Value; }
    bool PodeSalvarArquivoIni() const { return FPodeSalvarArquivoIni; }
    void SetPodeSalvarArquivoIni(bool Value) { FPodeSalvarArquivoIni = Value; }
    // "actNextPage" (Ctrl+.) and "actPrevPage" (Ctrl+,) once: the page of the first detail's
    // page control, next or previous visible, wrapping.
    void CriarActionsPagina();
    void NextPage(TObject* Sender);
    void PrevPage(TObject* Sender);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // F5 on an on-demand browse module: the browse form forgets its previous filter before
    // AtualizarFiltro(True) reads again; nothing here.
    virtual void LimparFiltroAnterior() {}
    virtual void SetarEventosClientDataSet();
    virtual void ClientDataSetBeforeDelete(TDataSet* DataSet);
    // Enables or disables an action whose Tag is 0, keeping the shortcut registry in step.
    void SetarEnabledAction(TCustomAction* AAction, bool AValor);
    void AtualizarContagemRegistros();
    // The record forms keep EstaInserindo.
    void SetEstaInserindo(bool Value) { FEstaInserindo = Value; }

private:
    TInfoDetalheCadastro* FillAndAddInfoDetalhe(std::unique_ptr<TInfoDetalheCadastro> AInfo,
                                                const QString& AClasseDetalhe, const QString& AAlias,
                                                const QString& ANomeDetalhe, const QString& AMasterFields,
                                                const QString& ADetailFields, const QString& AFiltroFixo);
    TnAction* NovaAcaoDataSet(const QString& ANome, const QString& ACaption, const QString& AHint,
                              const char* AAtalho, Integer AImagem, void (TnFrmVisDataSet::*AHandler)(TObject*));
    void Navegar(void (TDataSet::*AMover)());
    bool ModuloPorDemanda() const;
    void MudarPagina(Integer APasso);
    void DeletarDetalhe(TnFrmVisDataSet* ADetalhe);

    TnCoolBar* FCoolBarRecords = nullptr;
    TnLabel* FRecordCount = nullptr;
    TnDatasource* FDatasource = nullptr;
    TnAction* FRefresh = nullptr;
    TnAction* FFirst = nullptr;
    TnAction* FPrior = nullptr;
    TnAction* FNext = nullptr;
    TnAction* FLast = nullptr;
    bool FExibirRecordCountVisible = true;
    bool FEstaInserindo = false;
    TNotifyEvent FOnChangeExpressions;
    std::vector<TnFrmVisDataSet*> FDetalhes;
    std::vector<std::unique_ptr<TInfoDetalheCadastro>> FInfoDetalhes;
    TDataSet* FClientDataSet = nullptr;
    TDataSetNotifyEvent FOnClientDataSetBeforeDelete;
    bool FBeforeDeleteInstalado = false;
    bool FPodeCarregarArquivoIni = true;
    bool FPodeSalvarArquivoIni = true;
};
