/*
 * Ties a form to one dataset and keeps its navigation actions, state text and record count in step
 * with it. SetDataSet is the central point: it detaches the previous dataset, hooks the new one's
 * BeforeDelete, links the datasource and recalculates the display, which the datasource events
 * then keep current. Other forms of this class can be registered as details; refreshing, fetching,
 * emptying and deleting are passed on to them, and their destruction takes them off the list.
 * Heights are read from the program's ini file on show and written back on the close query,
 * details before their master.
 */
#include "forms/nFrmVisDataSet_U.h"

#include <QStringList>
#include <algorithm>
#include <functional>

#include "core/nOperacoesClasse.h"
#include "core/nUtil.h"
#include "core/nUtilLogar.h"
#include "core/nUtilSQLToken_U.h"
#include "data/util/nUtilDB.h"
#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nPageControl_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nFDQuery_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/util/nFraControleIntf.h"
#include "platform/db/DBClient.h"
#include "platform/widgets/ComCtrls.h"
#include "ui/nCoolBar_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPanel_U.h"
#include "ui/nStatusBar_U.h"
#include "ui/nToolBar_U.h"

namespace nFrmVisDataSet_U {

// Copies the filter character by character, turning the alias "t_t." into "t_m." outside quoted
// text so that a detail's query can apply it to its master table. For example, t_t.ID = 5 and NOME
// = 't_t.' becomes t_m.ID = 5 and NOME = 't_t.'.
QString FiltroParaMestre(const QString& AFiltro) {
    QString R;
    R.reserve(AFiltro.size());
    // Null while outside quotes, otherwise the character that opened the quoted text; the other
    // kind of quote inside it is plain text.
    QChar Aspa;
    for (qsizetype I = 0; I < AFiltro.size(); ++I) {
        const QChar C = AFiltro[I];
        if (!Aspa.isNull()) {
            Aspa = C == Aspa ? QChar() : Aspa;  // a doubled quote closes and reopens
            R += C;
            continue;
        }
        if (C == u'\'' || C == u'"') {
            Aspa = C;
            R += C;
            continue;
        }
        // The alias must begin a word: in "cat_t.ID" the "t_t." follows a letter and is left
        // alone.
        const bool InicioPalavra = I == 0 || !(AFiltro[I - 1].isLetterOrNumber() || AFiltro[I - 1] == u'_');
        if (InicioPalavra && AFiltro.mid(I, 4).compare(QLatin1String("t_t."), Qt::CaseInsensitive) == 0) {
            R += AFiltro.mid(I, 2);  // keeps the case of "t_"
            // The replaced letter keeps its case too, so "T_T." becomes "T_M.".
            R += AFiltro[I + 2].isUpper() ? u'M' : u'm';
            R += u'.';
            // Three characters are skipped here and the loop's own increment skips the fourth.
            I += 3;
            continue;
        }
        R += C;
    }
    return R;
}

// Gives texts such as "3 de 50". A dataset that is closed, null or not a client dataset reads "0
// de 0".
QString TextoContagem(TDataSet* ADataSet) {
    auto* C = dynamic_cast<TClientDataSet*>(ADataSet);
    if (C == nullptr || !C->Active()) {
        return QStringLiteral("0 de 0");
    }
    // Tested before the empty count, so that the first record being inserted into an empty dataset
    // reads "Novo" and not "0 de 0".
    if (C->RecNo() == -1) {
        return QStringLiteral("Novo");
    }
    if (C->RecordCount() == 0) {
        return QStringLiteral("0 de 0");
    }
    QString T = QStringLiteral("%1 de %2").arg(C->RecNo()).arg(C->RecordCount());
    // The count covers only the rows fetched so far; the dots tell that the provider has more.
    if (C->HasProvider() && !C->ProviderEOF()) {
        T += QStringLiteral("...");
    }
    return T;
}

// True only when the question was really asked and answered with "Sim", button 0. Without a
// connection module, or when UsuarioNaoNivel2 is false, nothing is asked and the changes stay.
bool PerguntarCancelarAlteracoes(const QString& AProblema) {
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao == nullptr || !Conexao->UsuarioNaoNivel2()) {
        return false;
    }
    const QString Texto = QStringLiteral("O registro está incomplento e não é possível gravá-lo.\r\nProblema: ") +
                          AProblema + QStringLiteral("\r\nDeseja cancelar as alterações?");
    return nDialogs::nMessageDlgDefaultCancel(Texto, mtConfirmation, {QStringLiteral("Sim"), QStringLiteral("Não")},
                                              0, 1, 0) == 0;
}

}  // namespace nFrmVisDataSet_U

namespace {
// Runs its work when the scope ends, also on an exception.
struct TFinal {
    std::function<void()> Trabalho;
    // The work must not throw: destructors are noexcept by default, so an exception leaving this
    // one would end the program.
    ~TFinal() { Trabalho(); }
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnFrmVisDataSet) {}

TnFrmVisDataSet::TnFrmVisDataSet(TComponent* AOwner, TnAction* _AAction) : TnFrmVisual(AOwner, _AAction) {
    // Panel 0 receives the state text from nDatasourceStateChange, so the panels must exist before
    // that handler first runs and keep their order.
    nStatusBar()->Panels()->Add()->SetWidth(100);
    nStatusBar()->Panels()->Add()->SetWidth(50);

    // The actions are created before the tool buttons, which take them as arguments, and before
    // the datasource events that enable and disable them.
    FRefresh = NovaAcaoDataSet(QStringLiteral("actDataSetRefresh"), QStringLiteral("Atualizar"),
                               QStringLiteral("Atualizar registros"), "F5", 11,
                               &TnFrmVisDataSet::actDataSetRefreshExecute);
    FFirst = NovaAcaoDataSet(QStringLiteral("actDataSetFirst"), QStringLiteral("Primeiro"), QStringLiteral("Primeiro"),
                             "Ctrl+PgUp", 1, &TnFrmVisDataSet::actDataSetFirstExecute);
    FPrior = NovaAcaoDataSet(QStringLiteral("actDataSetPrior"), QStringLiteral("Anterior"), QStringLiteral("Anterior"),
                             "PgUp", 2, &TnFrmVisDataSet::actDataSetPriorExecute);
    FNext = NovaAcaoDataSet(QStringLiteral("actDataSetNext"), QStringLiteral("Próximo"), QStringLiteral("Próximo"),
                            "PgDn", 3, &TnFrmVisDataSet::actDataSetNextExecute);
    FLast = NovaAcaoDataSet(QStringLiteral("actDataSetLast"), QStringLiteral("Último"), QStringLiteral("Último"),
                            "Ctrl+PgDn", 4, &TnFrmVisDataSet::actDataSetLastExecute);

    // After the inherited buttons.
    NovoBotao(QStringLiteral("ToolBtnDataSetRefresh"), FRefresh, false);
    // A separator: it has no action and passes true as the last argument.
    NovoBotao(QStringLiteral("ToolSepDataSetRefresh"), nullptr, true);
    NovoBotao(QStringLiteral("ToolBtnDataSetFirst"), FFirst, false);
    NovoBotao(QStringLiteral("ToolBtnDataSetPrior"), FPrior, false);
    NovoBotao(QStringLiteral("ToolBtnDataSetNext"), FNext, false);
    NovoBotao(QStringLiteral("ToolBtnDataSetLast"), FLast, false);

    FCoolBarRecords = new TnCoolBar(this);
    FCoolBarRecords->SetName(QStringLiteral("nCoolBarRecords"));
    FCoolBarRecords->SetParent(nPanelClient());
    FCoolBarRecords->SetAlign(alRight);
    FCoolBarRecords->SetWidth(96);
    FCoolBarRecords->SetVertical(true);
    FRecordCount = new TnLabel(this);
    FRecordCount->SetName(QStringLiteral("pRecordCount"));
    // The label keeps its size, so the centred count does not shift the bar as its text grows.
    FRecordCount->SetAutoSize(false);
    FRecordCount->SetAlignment(taCenter);
    FRecordCount->SetParent(FCoolBarRecords);

    FDatasource = new TnDatasource(this);
    FDatasource->SetName(QStringLiteral("nDatasource"));
    FDatasource->OnStateChange = MakeEvent(this, &TnFrmVisDataSet::nDatasourceStateChange);
    FDatasource->OnDataChange = MakeEvent(this, &TnFrmVisDataSet::nDatasourceDataChange);
    OnCloseQuery = MakeEvent(this, &TnFrmVisDataSet::FormCloseQuery);
}

TnFrmVisDataSet::~TnFrmVisDataSet() {
    // Called while this class's members still exist, because FormDestroy works on the dataset, the
    // datasource and the detail list.
    BeforeDestruction();
}

// Binds the member function to this form and files the action under "Dataset"; the rest is
// NovaAcao's work.
TnAction* TnFrmVisDataSet::NovaAcaoDataSet(const QString& ANome, const QString& ACaption, const QString& AHint,
                                           const char* AAtalho, Integer AImagem,
                                           void (TnFrmVisDataSet::*AHandler)(TObject*)) {
    TnAction* A = NovaAcao(ANome, ACaption, AHint, AAtalho, AImagem, MakeEvent(this, AHandler));
    A->SetCategory(QStringLiteral("Dataset"));
    return A;
}

void TnFrmVisDataSet::FormCreate(TObject* Sender) {
    TnFrmVisual::FormCreate(Sender);
    nPanelDireita()->SetVisible(false);
    // No dataset event has to have happened by now, so both handlers are called by hand. Without a
    // dataset they turn the navigation off and show "Paginando" and, when the count is shown, "0
    // de 0".
    nDatasourceStateChange(FDatasource);
    nDatasourceDataChange(FDatasource, nullptr);
}

void TnFrmVisDataSet::FormDestroy(TObject* Sender) {
    TnFrmVisual::FormDestroy(Sender);
    if (FClientDataSet != nullptr) {
        // A pending edit or insert is dropped, since the dataset may live on in its data module
        // after the form has gone.
        if (FClientDataSet->Active() && FClientDataSet->State() != dsBrowse) {
            FClientDataSet->Cancel();
        }
        // Gives the dataset its earlier handler back; otherwise a later delete would call into a
        // destroyed form.
        if (FBeforeDeleteInstalado) {
            FClientDataSet->BeforeDelete = FOnClientDataSetBeforeDelete;
            FBeforeDeleteInstalado = false;
        }
        if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM())) {
            M->SetPodeConfigurarVisual(false);
            // The link is cleared only if it still points here, so that another form that has
            // taken over the module keeps it.
            if (M->FForm == this) {
                M->FForm = nullptr;
            }
        }
    }
    // Ends the notifications requested in DetalheRegister before the list is dropped.
    for (TnFrmVisDataSet* D : FDetalhes) {
        D->RemoveFreeNotification(this);
    }
    FDetalhes.clear();
}

// Null also when a dataset is set but is of another class, so a null answer does not mean that the
// form has no dataset.
TnClientDataSet* TnFrmVisDataSet::GetClientDataSet() const {
    return dynamic_cast<TnClientDataSet*>(FClientDataSet);
}

void TnFrmVisDataSet::SetClientDataSet(TnClientDataSet* Value) {
    SetDataSet(Value);
}

// The previous dataset is put back as it was before the pointer changes. A null Value just
// detaches. The free notification lets the form drop its pointer when the dataset is destroyed
// first.
void TnFrmVisDataSet::SetDataSet(TDataSet* Value) {
    if (FClientDataSet != nullptr) {
        if (FBeforeDeleteInstalado) {
            FClientDataSet->BeforeDelete = FOnClientDataSetBeforeDelete;
            FBeforeDeleteInstalado = false;
        }
        FClientDataSet->RemoveFreeNotification(this);
    }
    FClientDataSet = Value;
    if (Value != nullptr) {
        Value->FreeNotification(this);
    }
    FDatasource->SetDataSet(Value);
    SetarEventosClientDataSet();
    // Called directly so that the display is right for a null or closed dataset as well.
    nDatasourceStateChange(FDatasource);
    nDatasourceDataChange(FDatasource, nullptr);
}

void TnFrmVisDataSet::SetarEventosClientDataSet() {
    if (FClientDataSet == nullptr) {
        return;
    }
    // The handler found here is kept and called by the form's own. An event handler must therefore
    // be assigned before the dataset is handed over: one assigned later would bypass the chain and
    // be overwritten when the saved one is restored.
    FOnClientDataSetBeforeDelete = FClientDataSet->BeforeDelete;
    FClientDataSet->BeforeDelete = MakeEvent(this, &TnFrmVisDataSet::ClientDataSetBeforeDelete);
    FBeforeDeleteInstalado = true;
}

// Passes the call on to the handler that was there before. An exception from it goes through to
// the dataset, which is how a BeforeDelete handler refuses a deletion.
void TnFrmVisDataSet::ClientDataSetBeforeDelete(TDataSet* DataSet) {
    if (FOnClientDataSetBeforeDelete) {
        FOnClientDataSetBeforeDelete(DataSet);
    }
}

void TnFrmVisDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TnFrmVisual::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    // Only the pointer is compared, so a component that is being destroyed is not used. Components
    // that are not details remove nothing.
    std::erase(FDetalhes, AComponent);
    if (AComponent == FClientDataSet) {
        // The BeforeDelete handler is not restored, because the dataset is going away. Clearing
        // the flag stops SetDataSet and FormDestroy from trying it later.
        FClientDataSet = nullptr;
        FBeforeDeleteInstalado = false;
        if (FDatasource != nullptr) {
            FDatasource->SetDataSet(nullptr);
        }
    }
}

// The value of the item selected in the control frame, when there is one, takes precedence over
// the inherited help key.
QString TnFrmVisDataSet::PegarChaveAjuda() {
    const QString Herdada = TnFrmVisual::PegarChaveAjuda();
    InFraControle* Fra = FraControle();
    const QString Valor = Fra != nullptr ? Fra->ValorItemSelecionado() : QString();
    return Valor.isEmpty() ? Herdada : Valor;
}

// The data module is found through ownership: a dataset owned by something other than a TnDM gives
// null, and the callers then fall back to plain dataset behaviour.
TComponent* TnFrmVisDataSet::DM() const {
    return FClientDataSet != nullptr ? dynamic_cast<TnDM*>(FClientDataSet->Owner()) : nullptr;
}

std::vector<TComponent*> TnFrmVisDataSet::Acoes() const {
    std::vector<TComponent*> L;
    for (int I = 0; I < nActionList()->ActionCount(); ++I) {
        L.push_back(nActionList()->Actions(I));
    }
    return L;
}

TDataSource* TnFrmVisDataSet::nDatasource() const {
    return FDatasource;
}

TComponent* TnFrmVisDataSet::GetDetalhes(Integer Index) const {
    return Index >= 0 && Index < DetalheCount() ? FDetalhes[Index] : nullptr;
}

void TnFrmVisDataSet::DetalheRegister(TnFrmVisDataSet* ADetalhe) {
    // Null and repeated registrations are ignored, so a detail is refreshed or deleted once per
    // pass. The list does not own the forms.
    if (ADetalhe != nullptr && std::find(FDetalhes.begin(), FDetalhes.end(), ADetalhe) == FDetalhes.end()) {
        FDetalhes.push_back(ADetalhe);
        ADetalhe->FreeNotification(this);
    }
}

void TnFrmVisDataSet::DetalheUnRegister(TnFrmVisDataSet* ADetalhe) {
    // The notification is withdrawn only from a form that was really listed.
    if (std::erase(FDetalhes, ADetalhe) > 0) {
        ADetalhe->RemoveFreeNotification(this);
    }
}

void TnFrmVisDataSet::DetalheRefreshTodos() {
    // Loops over a copy, since running an action may register or unregister details and would
    // invalidate the iteration. The refresh handler ends by refreshing its own details, so nested
    // ones follow too.
    const std::vector<TnFrmVisDataSet*> Lista = FDetalhes;
    for (TnFrmVisDataSet* D : Lista) {
        D->actDataSetRefresh()->Execute();
    }
}

// Loads the details' rows for the master rows matching the filter. The filter is written for the
// master's own query, where its table is t_t; in the detail's query that alias is the detail and
// the master is t_m, hence the rewriting.
void TnFrmVisDataSet::DetalheFetchTodos(const QString& AFiltro) {
    const QString Filtro = nFrmVisDataSet_U::FiltroParaMestre(AFiltro);
    const QString TabMaster = nUtilSQLToken_U::PegarNomeTabelaSQL(nUtilDB::ComandoDoDataSet(FClientDataSet));
    for (TnFrmVisDataSet* D : std::vector<TnFrmVisDataSet*>(FDetalhes)) {
        auto* M = dynamic_cast<TnDMClientDataSet*>(D->DM());
        auto* C = dynamic_cast<TClientDataSet*>(D->ClientDataSet());
        // Only details that load on demand need this; the others, and those without a client
        // dataset and its module, are passed over.
        if (M == nullptr || C == nullptr || M->PerfCadNaoTrazNada() != nmfDemanda) {
            continue;
        }
        try {
            M->FetchRegistros(Filtro, QString(), TabMaster, C->MasterFields(), M->ChavePrimaria(),
                              QStringLiteral("t_m"), QStringLiteral("t_t"), -1, -1);
        } catch (const std::exception& E) {
            // The master's rows came; a detail that cannot follow stays as it was.
            nUtil::Logar(this, QStringLiteral("DetalheFetchTodos ") + M->Name() + QStringLiteral(": ") +
                                   rtl::ExceptionMessage(E));
        }
    }
}

// Empties the details that load on demand and leaves the rest with their rows. A failure is logged
// and the next detail still gets its turn.
void TnFrmVisDataSet::DetalheEmptyDataSetTodos() {
    for (TnFrmVisDataSet* D : std::vector<TnFrmVisDataSet*>(FDetalhes)) {
        auto* M = dynamic_cast<TnDMClientDataSet*>(D->DM());
        if (M == nullptr || M->PerfCadNaoTrazNada() != nmfDemanda) {
            continue;
        }
        try {
            M->EmptyDataSetCadastro();
        } catch (const std::exception& E) {
            nUtil::Logar(this, QStringLiteral("DetalheEmptyDataSetTodos ") + M->Name() + QStringLiteral(": ") +
                                   rtl::ExceptionMessage(E));
        }
    }
}

// Unlike fetching and emptying, an error here is not caught: it stops the loop and reaches the
// caller, so that a master is not treated as free of details when one could not be deleted.
void TnFrmVisDataSet::DetalheDeletarTodos() {
    for (TnFrmVisDataSet* D : std::vector<TnFrmVisDataSet*>(FDetalhes)) {
        DeletarDetalhe(D);
    }
}

// Deletes the detail's loaded rows one by one and then sends the deletions to the database in one
// go. A closed dataset is passed over without an error.
void TnFrmVisDataSet::DeletarDetalhe(TnFrmVisDataSet* ADetalhe) {
    auto* C = dynamic_cast<TClientDataSet*>(ADetalhe->ClientDataSet());
    if (C == nullptr || !C->Active()) {
        return;
    }
    // A record form deletes without asking and without applying each row; both come back.
    auto* Cad = dynamic_cast<InFrmCadastro*>(ADetalhe);
    // The form's settings are read before they are changed, so that a detail that already worked
    // without confirmation gets exactly that back.
    const bool NaoAplicar = Cad != nullptr && Cad->NaoApplyUpdateDelete();
    const bool Confirmar = Cad == nullptr || Cad->ConfirmaDelete();
    if (Cad != nullptr) {
        Cad->SetNaoApplyUpdateDelete(true);
        Cad->SetConfirmaDelete(false);
    }
    // Declared before the loop so that the settings return even when a deletion throws.
    TFinal VoltaForm{[&] {
        if (Cad != nullptr) {
            Cad->SetNaoApplyUpdateDelete(NaoAplicar);
            Cad->SetConfirmaDelete(Confirmar);
        }
    }};
    {
        C->DisableControls();
        // The inner block ends before the updates are applied, so the controls are live again by
        // then.
        TFinal VoltaControles{[C] { C->EnableControls(); }};
        C->First();
        // There is no Next, because a deletion brings the following record into place: three rows
        // go to two, one and none, and then Eof ends the loop.
        while (!C->Eof()) {
            const Integer Antes = C->RecordCount();
            if (Cad != nullptr) {
                Cad->ExecutarAcao(Cad->actDataSetDelete());
            } else {
                C->Delete();
            }
            // A count that did not fall means the deletion was refused without an exception.
            // Without this check the loop would meet the same record for ever.
            if (C->RecordCount() == Antes) {
                throw Exception(QStringLiteral("Não foi possível excluir o registro do detalhe (") + Caption() +
                                QStringLiteral(")"));
            }
        }
    }
    const TReconcileErrorEvent Reconciliar = C->OnReconcileError;
    // The dataset's own reconcile handler is set aside while applying, so a refused row ends in
    // the exception below and not in that handler. It is put back on leaving, also after an error.
    C->OnReconcileError = {};
    TFinal VoltaReconciliar{[&] { C->OnReconcileError = Reconciliar; }};
    // Zero is the number of tolerated errors; a positive result is the number of errors met.
    if (C->ApplyUpdates(0) > 0) {
        auto* M = dynamic_cast<TnDMClientDataSet*>(ADetalhe->DM());
        throw Exception(M != nullptr ? M->MsgReconcileError()
                                     : QStringLiteral("Erro ao postar registros em ") + C->Name());
    }
}

// Builds the condition that limits the detail to the master's current record, one comparison per
// master field joined by "and". Without a master source, its dataset or master fields the result
// is empty.
QString TnFrmVisDataSet::PegarFiltroMaster() const {
    auto* C = dynamic_cast<TClientDataSet*>(FClientDataSet);
    if (C == nullptr || C->MasterSource() == nullptr || C->MasterSource()->DataSet() == nullptr ||
        C->MasterFields().isEmpty()) {
        return QString();
    }
    TDataSet* Mestre = C->MasterSource()->DataSet();
    QStringList Pares;
    const QStringList Nomes = C->MasterFields().split(u';', Qt::SkipEmptyParts);
    for (int I = 0; I < Nomes.size(); ++I) {
        Pares << C->Fields()->Fields(I)->FieldName() + QStringLiteral(" = ") +
                     nUtil::ValorParaFiltro(Mestre->FieldByName(Nomes[I].trimmed())->Value());
    }
    return Pares.join(QStringLiteral(" and "));
}

void TnFrmVisDataSet::Configurar() {
    TnFrmVisual::Configurar();
    // The platform's dataset has no record buffers to resynchronise.
    if (TnClientDataSet* C = GetClientDataSet()) {
        SetCaption(nDMClientDataSet_U::TextoTipoForm(C->TipoForm()) + QStringLiteral(": ") + C->Caption);
    }
    // The bar is only hidden here, and AtualizarContagemRegistros skips the label under the same
    // flag, so the flag should be set before this runs.
    if (!FExibirRecordCountVisible) {
        FCoolBarRecords->SetVisible(false);
    }
}

// nmfDesconhecido stands for a missing data module or one of another class, which makes
// ModuloPorDemanda answer false.
TnModoFetch TnFrmVisDataSet::PegarPerfCadNaoTrazNada() const {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    return M != nullptr ? M->PerfCadNaoTrazNada() : nmfDesconhecido;
}

bool TnFrmVisDataSet::ModuloPorDemanda() const {
    return PegarPerfCadNaoTrazNada() == nmfDemanda;
}

void TnFrmVisDataSet::ConfigurarPosicao() {
    TCustomForm* Principal = rtl::Application().MainForm();
    // Only a free-standing window takes over the main form's bounds; an embedded form, an MDI
    // child and the main form itself keep theirs. The hook below runs in each case.
    if (Parent() == nullptr && Principal != nullptr && Principal != this && !EhFilhoMDI()) {
        SetBounds(Principal->Left(), Principal->Top(), Principal->Width(), Principal->Height());
    }
    if (DoAfterConfigurarPosicao) {
        DoAfterConfigurarPosicao(this);
    }
}

// Does nothing at this level; the refresh of an on-demand query calls it to load the rows again.
void TnFrmVisDataSet::AtualizarFiltro(bool AFiltered) {
    (void)AFiltered;
}

// No record is examined at this level, so the answer is true whatever the dataset's state.
bool TnFrmVisDataSet::ChecarRegistroPendente(TObject* Sender) {
    (void)Sender;
    return true;
}

TInfoDetalheCadastro* TnFrmVisDataSet::FillAndAddInfoDetalhe(std::unique_ptr<TInfoDetalheCadastro> AInfo,
                                                             const QString& AClasseDetalhe, const QString& AAlias,
                                                             const QString& ANomeDetalhe,
                                                             const QString& AMasterFields,
                                                             const QString& ADetailFields,
                                                             const QString& AFiltroFixo) {
    AInfo->ClasseDetalhe = AClasseDetalhe;
    AInfo->Alias = AAlias;
    AInfo->NomeDetalhe = ANomeDetalhe;
    AInfo->MasterFields = AMasterFields;
    AInfo->DetailFields = ADetailFields;
    AInfo->FiltroFixo = AFiltroFixo;
    // The list takes ownership and the returned pointer is borrowed. It stays good when the list
    // grows, because only the owning pointers move and not the objects.
    FInfoDetalhes.push_back(std::move(AInfo));
    return FInfoDetalhes.back().get();
}

void TnFrmVisDataSet::AddInfoDetalhe(const QString& AClasseDetalhe, const QString& AAlias,
                                     const QString& ANomeDetalhe, const QString& AMasterFields,
                                     const QString& ADetailFields, const QString& AFiltroFixo) {
    FillAndAddInfoDetalhe(std::make_unique<TInfoDetalheCadastro>(), AClasseDetalhe, AAlias, ANomeDetalhe,
                          AMasterFields, ADetailFields, AFiltroFixo);
}

TInfoDetalheCadastroTool* TnFrmVisDataSet::AddInfoDetalheTool(const QString& AClasseDetalhe, const QString& AAlias,
                                                              const QString& ANomeDetalhe,
                                                              const QString& AMasterFields,
                                                              const QString& ADetailFields,
                                                              const QString& AFiltroFixo) {
    // The cast holds because the object was created as a TInfoDetalheCadastroTool in this same
    // call.
    return static_cast<TInfoDetalheCadastroTool*>(
        FillAndAddInfoDetalhe(std::make_unique<TInfoDetalheCadastroTool>(), AClasseDetalhe, AAlias, ANomeDetalhe,
                              AMasterFields, ADetailFields, AFiltroFixo));
}

void TnFrmVisDataSet::SetarEnabledAction(TCustomAction* AAction, bool AValor) {
    // A Tag other than 0 takes the action out of automatic control. An unchanged state returns
    // early, so a shortcut is registered or unregistered once per change and not at each data
    // event.
    if (AAction == nullptr || AAction->Tag() != 0 || AAction->Enabled() == AValor) {
        return;
    }
    AAction->SetEnabled(AValor);
    // The form holds the shortcut only while the action is disabled and gives it up when the
    // action can answer again.
    if (AValor) {
        ShortCutDesRegistrar(AAction->ShortCut());
    } else {
        ShortCutRegistrar(AAction->ShortCut());
    }
}

void TnFrmVisDataSet::nDatasourceDataChange(TObject* Sender, TField* Field) {
    (void)Sender;
    (void)Field;
    // Tested first in each condition, which keeps Bof and Eof from being called on a null or
    // closed dataset. On the first of several rows only next and last are enabled; an empty
    // dataset is at both ends and disables the four.
    const bool Ativo = FClientDataSet != nullptr && FClientDataSet->Active();
    SetarEnabledAction(FFirst, Ativo && !FClientDataSet->Bof());
    SetarEnabledAction(FPrior, Ativo && !FClientDataSet->Bof());
    SetarEnabledAction(FNext, Ativo && !FClientDataSet->Eof());
    SetarEnabledAction(FLast, Ativo && !FClientDataSet->Eof());
    AtualizarContagemRegistros();
}

void TnFrmVisDataSet::nDatasourceStateChange(TObject* Sender) {
    (void)Sender;
    const bool Ativo = FClientDataSet != nullptr && FClientDataSet->Active();
    if (FRefresh->Tag() == 0) {
        auto* C = dynamic_cast<TClientDataSet*>(FClientDataSet);
        // A detail loaded on demand gets its rows through its master's fetch, so its own refresh
        // stays disabled.
        const bool DetalheDemanda = ModuloPorDemanda() && C != nullptr && C->MasterSource() != nullptr;
        FRefresh->SetEnabled(Ativo && !DetalheDemanda);
    }
    // Also the text for a missing or closed dataset; only dsEdit and dsInsert change it.
    QString Estado = QStringLiteral("Paginando");
    if (FClientDataSet != nullptr && FClientDataSet->State() == dsEdit) {
        Estado = QStringLiteral("Editando");
    } else if (FClientDataSet != nullptr && FClientDataSet->State() == dsInsert) {
        Estado = QStringLiteral("Inserindo");
    }
    nStatusBar()->Panels()->Items(0)->SetText(Estado);
    AtualizarContagemRegistros();
}

void TnFrmVisDataSet::AtualizarContagemRegistros() {
    if (FExibirRecordCountVisible) {
        FRecordCount->SetCaption(nFrmVisDataSet_U::TextoContagem(FClientDataSet));
    }
}

// Common path of the four movement actions, which pass the dataset method to run. The hook is
// called after the move, also when the cursor was already at the end and did not change.
void TnFrmVisDataSet::Navegar(void (TDataSet::*AMover)()) {
    if (FClientDataSet == nullptr) {
        return;
    }
    (FClientDataSet->*AMover)();
    if (FOnChangeExpressions) {
        FOnChangeExpressions(FClientDataSet);
    }
}

void TnFrmVisDataSet::actDataSetFirstExecute(TObject* Sender) {
    (void)Sender;
    Navegar(&TDataSet::First);
}

void TnFrmVisDataSet::actDataSetPriorExecute(TObject* Sender) {
    (void)Sender;
    Navegar(&TDataSet::Prior);
}

void TnFrmVisDataSet::actDataSetNextExecute(TObject* Sender) {
    (void)Sender;
    Navegar(&TDataSet::Next);
}

void TnFrmVisDataSet::actDataSetLastExecute(TObject* Sender) {
    (void)Sender;
    Navegar(&TDataSet::Last);
}

void TnFrmVisDataSet::actDataSetRefreshExecute(TObject* Sender) {
    (void)Sender;
    if (auto* M = dynamic_cast<TnDMClientDataSet*>(DM())) {
        // The lookups are renewed first, so that the rows loaded next are shown with current
        // lookup values.
        M->AtualizarDCLookup();
        // An on-demand query is run again through its filter and not by a plain refresh. The
        // previous filter is cleared before the new one is applied.
        if (M->PerfCadNaoTrazNada() == nmfDemanda && M->OperacoesClasse().PegarTipoObjeto() == ntoConsulta) {
            LimparFiltroAnterior();
            AtualizarFiltro(true);
        } else {
            M->Refresh();
        }
    } else if (FClientDataSet != nullptr && FClientDataSet->Active()) {
        FClientDataSet->Refresh();
    }
    // The details come last, since their rows depend on the master's record after its refresh.
    DetalheRefreshTodos();
}

void TnFrmVisDataSet::FormShow(TObject* Sender) {
    TnFrmVisual::FormShow(Sender);
    // Read after the inherited show, so that the stored heights have the last word over the sizes
    // set there.
    if (FPodeCarregarArquivoIni) {
        CarregarArquivoIni(this);
    }
}

void TnFrmVisDataSet::FormCloseQuery(TObject* Sender, bool& CanClose) {
    (void)Sender;
    (void)CanClose;
    // CanClose is left as received: storing the layout neither allows nor prevents closing, and
    // errors in it are swallowed.
    if (FPodeSalvarArquivoIni) {
        SalvarArquivoIni(this);
    }
}

namespace {
// The control holding the form: its parent, or the tab sheet's parent.
TWinControl* ContainerDe(TnFrmVisDataSet* AForm) {
    // A form without a parent gives null, which the callers' casts turn into no page control.
    TWinControl* P = AForm->Parent();
    if (dynamic_cast<TTabSheet*>(P) != nullptr) {
        P = P->Parent();
    }
    return P;
}
}  // namespace

void TnFrmVisDataSet::CarregarArquivoIni(TnFrmVisDataSet* AForm) {
    try {
        // Details are loaded first, each from its own section. Each level has its own try block,
        // so a failing detail does not keep its master from loading.
        for (TnFrmVisDataSet* D : std::vector<TnFrmVisDataSet*>(AForm->FDetalhes)) {
            CarregarArquivoIni(D);
        }
        // The page actions go to the form on which loading began, not to AForm. Several details on
        // tabs lead to repeated calls, which CriarActionsPagina tolerates.
        if (dynamic_cast<TTabSheet*>(AForm->Parent()) != nullptr) {
            CriarActionsPagina();
        }
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        CarregarPosicaoIni(*Ini, nUtilArquivo::PegarSecaoIni(AForm->GetSectionUsuarioIniName()), AForm);
    } catch (const std::exception&) {
        // A stored height is a comfort, never a reason to fail the show.
    }
}

void TnFrmVisDataSet::SalvarArquivoIni(TnFrmVisDataSet* AForm) {
    try {
        for (TnFrmVisDataSet* D : std::vector<TnFrmVisDataSet*>(AForm->FDetalhes)) {
            SalvarArquivoIni(D);
        }
        // Opened after the details have written theirs, so that this copy is read with their
        // sections in place and does not write older ones back.
        auto Ini = nUtilArquivo::AbrirIniPrograma();
        SalvarPosicaoIni(*Ini, nUtilArquivo::PegarSecaoIni(AForm->GetSectionUsuarioIniName()), AForm);
        nUtilArquivo::GravarIni(*Ini);
    } catch (const std::exception&) {
    }
}

void TnFrmVisDataSet::CarregarPosicaoIni(TCustomIniFile& AIni, const QString& ASecao, TnFrmVisDataSet* AForm) {
    if (auto* Pagina = dynamic_cast<TnPageControl*>(ContainerDe(AForm))) {
        // The page control's height is kept as a percentage of the screen height, so it adapts to
        // another resolution: 40 on a screen of 1080 gives 432 pixels. The default 0 means nothing
        // stored and leaves the height alone.
        const Double Percentual = AIni.ReadFloat(ASecao, QStringLiteral("PageControlHeight"), 0);
        if (Percentual > 0) {
            Pagina->SetHeight(static_cast<Integer>(Percentual / 100 * rtl::Screen().Height()));
        }
    }
    // The form's own height is in pixels, and the present one is the default when nothing is
    // stored.
    AForm->SetHeight(AIni.ReadInteger(ASecao, QStringLiteral("Height"), AForm->Height()));
}

void TnFrmVisDataSet::SalvarPosicaoIni(TCustomIniFile& AIni, const QString& ASecao, TnFrmVisDataSet* AForm) {
    if (auto* Pagina = dynamic_cast<TnPageControl*>(ContainerDe(AForm))) {
        const int Tela = rtl::Screen().Height();
        // Avoids dividing by zero without a screen height. The inverse of the loading step: 432 *
        // 100 / 1080 stores 40.
        if (Tela > 0) {
            AIni.WriteFloat(ASecao, QStringLiteral("PageControlHeight"), Pagina->Height() * 100.0 / Tela);
        }
    }
    AIni.WriteInteger(ASecao, QStringLiteral("Height"), AForm->Height());
}

void TnFrmVisDataSet::CriarActionsPagina() {
    const auto Criar = [this](const QString& ANome, const QString& ACaption, const char* AAtalho,
                              void (TnFrmVisDataSet::*AHandler)(TObject*)) {
        // An action already in the list is kept, so calling this again creates no duplicates or
        // second shortcut.
        if (nActionList()->FindAction(ANome) != nullptr) {
            return;
        }
        TnAction* A = NovaAcao(ANome, ACaption, QString(), AAtalho, 0, MakeEvent(this, AHandler));
        A->SetMenuIndex(0);
        A->SetMenuSeparador(false);
        A->GetDireito();  // the list answers the full right
    };
    Criar(QStringLiteral("actNextPage"), QStringLiteral("Next Page"), "Ctrl+.", &TnFrmVisDataSet::NextPage);
    Criar(QStringLiteral("actPrevPage"), QStringLiteral("Prev Page"), "Ctrl+,", &TnFrmVisDataSet::PrevPage);
}

// Moves to the next visible tab in the given direction, wrapping round at the ends. The page
// control is found through the first detail, so nothing happens if that one is not on a tab.
void TnFrmVisDataSet::MudarPagina(Integer APasso) {
    if (FDetalhes.empty()) {
        return;
    }
    auto* Aba = dynamic_cast<TTabSheet*>(FDetalhes.front()->Parent());
    auto* Paginas = Aba != nullptr ? dynamic_cast<TnPageControl*>(Aba->PageControl()) : nullptr;
    if (Paginas == nullptr || Paginas->PageCount() == 0) {
        return;
    }
    const Integer N = Paginas->PageCount();
    Integer I = Paginas->ActivePageIndex();
    // At most one full round: with no visible tab the loop ends without a change, and with a
    // single one it comes back to it.
    for (Integer Passos = 0; Passos < N; ++Passos) {
        // The added N keeps the index from going negative, as the remainder keeps the sign in C++.
        // From page 0 of 3 with step -1: -1 % 3 is -1, plus 3 is 2, the last page.
        I = ((I + APasso) % N + N) % N;
        if (Paginas->Pages(I)->TabVisible()) {
            Paginas->SetActivePageIndex(I);
            return;
        }
    }
}

void TnFrmVisDataSet::NextPage(TObject* Sender) {
    (void)Sender;
    MudarPagina(1);
}

void TnFrmVisDataSet::PrevPage(TObject* Sender) {
    (void)Sender;
    MudarPagina(-1);
}
