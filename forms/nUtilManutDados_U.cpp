/*
 * Opens the grid form of a data module, chosen by class name, so that many filtered records can be
 * edited, filled with copied values or deleted in bulk. The constructor creates the module and
 * Configurar builds the form, loads the rows and puts this object's handlers in front of the ones
 * already there. Edits gather in the client dataset's change log, whose ChangeCount decides which
 * buttons are enabled and whether closing asks to save. Saving sends that log through the provider
 * inside transactions on connection 1, committed in slices. The red and green row styles are
 * driven by flags that the delete handlers raise and lower.
 */
#include "forms/nUtilManutDados_U.h"

#include <memory>

#include "core/nUtilConfig.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "forms/nFrmCadGrid_U.h"
#include "forms/nUtilForm.h"
#include "platform/db/DBClient.h"
#include "platform/db/Fields.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nActionList_U.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nFraProgresso_U.h"
#include "ui/nFrmDlg_U.h"
#include "ui/nMessageDlg_U.h"

namespace {

// True when the button at index 0 was pressed. With the default list that is "Sim", so ADefault 1
// and ACancel 1 make "Não" the answer to both Enter and Esc, while ADefault 0 puts Enter on "Sim".
bool Sim(const QString& AMsg, Integer ADefault, Integer ACancel, const QStringList& ABotoes = {QStringLiteral("Sim"), QString::fromUtf8("Não")}) {
    return nDialogs::nMessageDlgDefaultCancel(AMsg, mtConfirmation, ABotoes, 0, ADefault, ACancel) == 0;
}

// Restores the connection module's fetch default on every exit.
class TPoliticaFetch {
public:
    // Switches the connection module to fetching on demand while the data module is being created
    // and configured. The previous mode is kept in FAntes, and without a connection module nothing
    // is touched.
    TPoliticaFetch() {
        if (nDMConexao_U::nDMConexao != nullptr) {
            FAntes = nDMConexao_U::nDMConexao->PerfCadNaoTrazNada;
            nDMConexao_U::nDMConexao->PerfCadNaoTrazNada = nmfDemanda;
        }
    }
    ~TPoliticaFetch() {
        if (nDMConexao_U::nDMConexao != nullptr) {
            nDMConexao_U::nDMConexao->PerfCadNaoTrazNada = FAntes;
        }
    }

private:
    TnModoFetch FAntes = nmfDesconhecido;
};

}  // namespace

TnUtilManutDados::TnUtilManutDados(const QString& AClassName, const QString& AFiltro) : FFiltro(AFiltro) {
    // Declared as the base type because the cast below can fail, and the created module must still
    // be released then.
    TnDM* Criado = nullptr;
    {
        // The scope covers Configurar too, so the form creation and the first FetchRegistros run
        // under the on-demand mode, and the old mode is back before the constructor returns.
        TPoliticaFetch Politica;
        Criado = nUtilForm::CriarDMAcao(AClassName);
        auto* M = dynamic_cast<TnDMClientDataSet*>(Criado);
        if (M == nullptr) {
            nUtilForm::LiberarDM(Criado);
            throw Exception(QStringLiteral("A classe %1 não é um módulo de cadastro!").arg(AClassName));
        }
        FDMManutDados = M;
        try {
            Configurar(AClassName, AFiltro);
        } catch (...) {
            // The destructor does not run: the module and its form go here.
            nUtilForm::LiberarDM(FDMManutDados);
            throw;
        }
    }
}

// The order matters: the form must exist before its toolbar buttons, grid and events are used, and
// the buttons must exist before AtualizarAcoes enables them. An exception raised here is cleaned
// up by the constructor.
void TnUtilManutDados::Configurar(const QString& AClassName, const QString& AFiltro) {
    auto* M = dynamic_cast<TnDMClientDataSet*>(FDMManutDados);
    M->SetPerfCadNaoTrazNada(nmfDemanda);
    M->SetPerfCadNaoTrazNadaManual(nmfDemanda);
    M->nClientDataSet->SetTipoForm(ntfCadGrid);
    M->SetManutencaoTela(true);
    FForm = dynamic_cast<TnFrmCadGrid*>(M->CriarForm());
    M->SetName(AClassName + QStringLiteral("_Manut"));
    if (FForm == nullptr) {
        throw Exception(QStringLiteral("O formulário de manutenção não é uma grade de cadastro."));
    }
    // The save, undo and close steps all work from ChangeCount, so posted edits have to stay in
    // the change log until AplicarAlteracoes sends them.
    FForm->SetNaoApplyUpdate(true);
    FClientDataSetManut = M->nClientDataSet;
    // Set before the rows are fetched, and without chaining: an earlier BeforeInsert handler is
    // replaced, unlike the post, scroll, delete and close events below.
    FClientDataSetManut->BeforeInsert = [this](TDataSet* D) { ClientDataSetBeforeInsert(D); };
    CriarAcoes();
    M->FetchRegistros(AFiltro, QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
    // OnExecute is emptied as well as the action disabled, so re-enabling one of these actions
    // later does not bring its behaviour back.
    for (TnAction* A : {FForm->actDataSetInsert(), FForm->actDataSetRefresh(), FForm->ActFiltrarRegistrosCadastro(),
                        FForm->ActConsultar()}) {
        if (A != nullptr) {
            A->SetEnabled(false);
            A->OnExecute = {};
        }
    }
    if (FForm->actManut() != nullptr) {
        FForm->actManut()->SetEnabled(false);
    }
    FDBGridManut = FForm->nDBGrid;
    FDBGridManut->SetOnDrawDataCell([this](TObject* S, const TRect& R, TField* F, TGridDrawState E) {
        DBGridDrawDataCell(S, R, F, E);
    });
    // The current handlers are saved after CriarForm, so whatever the form installed by then still
    // runs, called from the replacements below.
    FAfterPost = FClientDataSetManut->AfterPost;
    FAfterScrool = FClientDataSetManut->AfterScroll;
    FClientDataSetManut->AfterPost = [this](TDataSet* D) { ClientDataSetAfterPost(D); };
    FClientDataSetManut->AfterScroll = [this](TDataSet* D) { ClientDataSetAfterScroll(D); };
    FOnCloseEvent = FForm->OnCloseQuery;
    FForm->OnCloseQuery = [this](TObject* S, bool& C) { FormCloseQuery(S, C); };
    // The grid's own delete confirmation is removed because the question is asked inside the
    // BeforeDelete chain, where the row can be painted red meanwhile.
    TDBGridOptions Opcoes = FDBGridManut->Options();
    Opcoes.Exclude(dgConfirmDelete);
    FDBGridManut->SetOptions(Opcoes);
    FBeforeDelete = FClientDataSetManut->BeforeDelete;
    FAfterDelete = FClientDataSetManut->AfterDelete;
    FClientDataSetManut->BeforeDelete = [this](TDataSet* D) { ClientDataSetBeforeDelete(D); };
    FClientDataSetManut->AfterDelete = [this](TDataSet* D) { ClientDataSetAfterDelete(D); };
    AtualizarAcoes();
    FDemonstrarEmVermelhoNegrito = false;
    FDemonstrarTudoVermelhoNegrito = false;
    FCancelar = false;
}

// The handlers installed by Configurar capture this object, so the module must not outlive it.
TnUtilManutDados::~TnUtilManutDados() {
    FDadosCopiados.clear();
    if (FDMManutDados != nullptr) {
        nUtilForm::LiberarDM(FDMManutDados);
    }
}

void TnUtilManutDados::CriarAcoes() {
    // Makes a toolbar button and returns the action behind it, which AtualizarAcoes later enables
    // or disables. The member pointer is bound to this object in the lambda. Captions and hints go
    // through UTF-8 because of their accents; the shortcut texts are plain ASCII.
    const auto Criar = [this](const char* ACaption, const char* AHint, Integer AImagem, void (TnUtilManutDados::*AExec)(TObject*),
                              const char* AAtalho, bool ASeparador) {
        TToolButton* B = FForm->CriarToolButton(QString::fromUtf8(ACaption), QString::fromUtf8(AHint), AImagem,
                                                [this, AExec](TObject* S) { (this->*AExec)(S); },
                                                rtl::TextToShortCut(QLatin1String(AAtalho)), 0, -1, ASeparador, true, true);
        return dynamic_cast<TnAction*>(FForm->AcaoDoBotao(B));
    };
    ActExcluirTodos = Criar("Excluir Todos Registros", "Exclui todos os registros demonstrados", 9,
                            &TnUtilManutDados::ExcluirTodosExecute, "Ctrl+Alt+D", false);
    ActCopiarTodos = Criar("Copiar para todos", "Copia o valor do campo atual para todos os registros", 250,
                           &TnUtilManutDados::CopiarTodosExecute, "Ctrl+Q", true);
    ActCancelarRegistro = Criar("Cancelar Alteração Registro", "Cancela as alterações efetuadas no registro selecionado", 0,
                                &TnUtilManutDados::CancelarRegistroExecute, "Ctrl+U", false);
    ActCancelarTodas = Criar("Cancelar Todas Alterações", "Cancela todas as alterações efetuadas nos registros", 63,
                             &TnUtilManutDados::CancelarTodasExecute, "Ctrl+Alt+W", false);
    ActSalvar = Criar("Salvar Alterações", "Grava as alterações efetuadas no banco de dados", 8,
                      &TnUtilManutDados::SalvarExecute, "Ctrl+Alt+S", false);
}

void TnUtilManutDados::AtualizarAcoes() {
    // ActSalvar is the last action CriarAcoes assigns, so once it is set the other assignments
    // have run too.
    if (FClientDataSetManut == nullptr || ActSalvar == nullptr) {
        return;
    }
    // ChangeCount is read only on an open dataset. Saving and undoing everything depend on the
    // whole log, while undoing one record depends on the status of the current row, which is why
    // scrolling also has to refresh the actions.
    const bool Pendente = FClientDataSetManut->Active() && FClientDataSetManut->ChangeCount() > 0;
    ActSalvar->SetEnabled(Pendente);
    ActCancelarTodas->SetEnabled(Pendente);
    ActCancelarRegistro->SetEnabled(FClientDataSetManut->Active() && !FClientDataSetManut->IsEmpty() &&
                                    FClientDataSetManut->UpdateStatus() != usUnmodified);
}

// Gives 2 for red (about to be deleted), 1 for green (changed and not yet saved) and 0 for the
// normal look. Red wins over green, so a changed row still turns red during the delete question.
Integer TnUtilManutDados::EstiloLinha(bool ALinhaSelecionada, Integer ARecNo) const {
    if ((ALinhaSelecionada && FDemonstrarEmVermelhoNegrito) || FDemonstrarTudoVermelhoNegrito) {
        return 2;
    }
    // RecNo counts from 1 and UpdateStatusAt from 0, so row 3 reads status 2. A row number of 0 or
    // less falls back to the current record.
    const TUpdateStatus Status =
        ARecNo > 0 ? FClientDataSetManut->UpdateStatusAt(ARecNo - 1) : FClientDataSetManut->UpdateStatus();
    return Status != usUnmodified ? 1 : 0;
}

void TnUtilManutDados::DBGridDrawDataCell(TObject*, const TRect& Rect, TField* Field, TGridDrawState State) {
    // The row being painted is usually not the dataset's current one, so its number comes from the
    // grid and the comparison with RecNo tells whether it is the selected row.
    const Integer RecNo = FDBGridManut->PaintRecNo();
    const Integer Estilo = EstiloLinha(RecNo == FClientDataSetManut->RecNo(), RecNo);
    if (Estilo != 0) {
        // The font has to change before DefaultDrawDataCell, which draws the text with the canvas
        // as it stands.
        TFont* Fonte = FDBGridManut->Canvas()->Font();
        Fonte->SetStyle(TFontStyles{fsBold});
        Fonte->SetColor(Estilo == 2 ? clRed : clGreen);
    }
    FDBGridManut->DefaultDrawDataCell(Rect, Field, State);
}

std::unique_ptr<TnFraProgresso> TnUtilManutDados::NovoProgresso(const QString& ATexto) {
    // The active form owns and shows the progress frame; the maintenance form stands in when no
    // form is active.
    TComponent* Dono = nUtilForm::FormAtivoTela() != nullptr ? static_cast<TComponent*>(nUtilForm::FormAtivoTela())
                                                            : static_cast<TComponent*>(FForm);
    auto Progresso = std::make_unique<TnFraProgresso>(Dono);
    Progresso->SetEhCircular(true);
    // Showing clears the bars: the text comes after.
    Progresso->MostrarSimples(Dono);
    Progresso->ConfigurarProgressoTotal(FClientDataSetManut, ATexto);
    return Progresso;
}

void TnUtilManutDados::ClientDataSetBeforeInsert(TDataSet*) {
    // EAbort stops the insert without an error message, so rows can be changed or deleted here but
    // not added.
    throw EAbort(QString());
}

void TnUtilManutDados::ClientDataSetAfterPost(TDataSet* DataSet) {
    if (FAfterPost) {
        FAfterPost(DataSet);
    }
    AtualizarAcoes();
}

void TnUtilManutDados::ClientDataSetAfterScroll(TDataSet* DataSet) {
    if (FAfterScrool) {
        FAfterScrool(DataSet);
    }
    AtualizarAcoes();
}

void TnUtilManutDados::ClientDataSetBeforeDelete(TDataSet* DataSet) {
    // The row is painted red while the record form's delete question runs.
    const TDBGridOptions Opcoes = FDBGridManut->Options();
    TDBGridOptions Linha = Opcoes;
    Linha.Include(dgRowSelect);
    FDemonstrarEmVermelhoNegrito = true;
    FDBGridManut->SetOptions(Linha);
    FDBGridManut->Invalidate();
    // Runs on both exits. The chained handler may raise to refuse the delete; the exception is
    // passed on after the grid's look is restored, so the dataset still cancels the deletion.
    const auto Restaurar = [&] {
        FDemonstrarEmVermelhoNegrito = false;
        FDBGridManut->SetOptions(Opcoes);
        FDBGridManut->Invalidate();
    };
    try {
        if (FBeforeDelete) {
            FBeforeDelete(DataSet);
        }
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
}

void TnUtilManutDados::ClientDataSetAfterDelete(TDataSet* DataSet) {
    if (FAfterDelete) {
        FAfterDelete(DataSet);
    }
}

// Returns the names of the ticked fields, or an empty list when the dialog is cancelled or nothing
// is ticked. Disabled, hidden and key fields are not offered, since one key value copied to many
// records would make them collide.
QStringList TnUtilManutDados::EscolherCampos() {
    std::unique_ptr<TnFrmDlg> Dlg(rtl::CreateForm<TnFrmDlg>(nullptr));
    Dlg->SetName(QStringLiteral("nFrmDlgCopiarCampos"));
    Dlg->SetCaption(QStringLiteral("Informe de quais campos copiar os valores"));
    Dlg->SetWidth(400);
    // The dialog owns the list, so it is freed with the dialog and must not be deleted here.
    auto* Lista = new TnCheckListBox(Dlg.get());
    Lista->SetName(QStringLiteral("CamposDisponiveis"));
    Lista->SetParent(Dlg.get());
    Lista->SetAlign(alClient);
    QStringList Nomes;
    for (Integer I = 0; I < FClientDataSetManut->FieldCount(); ++I) {
        TField* F = FClientDataSetManut->Fields()->Fields(I);
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
        if ((Def != nullptr && !Def->Enabled()) || !F->Visible() || F->ProviderFlags().Contains(pfInKey)) {
            continue;
        }
        bool Chave = false;
        // The key is a list such as "A; B", so the names are trimmed and compared without regard
        // to case. This catches key fields whose provider flags lack pfInKey.
        for (const QString& K : dynamic_cast<TnDMClientDataSet*>(FDMManutDados)->ChavePrimaria().split(u';')) {
            Chave = Chave || K.trimmed().compare(F->FieldName(), Qt::CaseInsensitive) == 0;
        }
        if (Chave) {
            continue;
        }
        Lista->Items()->Add(F->DisplayLabel());
        Nomes << F->FieldName();
    }
    // Height grows by 14 per field up to a limit of 270: 5 fields give 135, while 15 would give
    // 275 and are held at 270.
    Dlg->SetHeight(std::min<Integer>(65 + 14 * static_cast<Integer>(Nomes.size()), 270));
    QStringList Escolhidos;
    if (Dlg->ShowModal() == mrOk) {
        for (Integer I = 0; I < Nomes.size(); ++I) {
            if (Lista->Checked(I)) {
                Escolhidos << Nomes.at(I);
            }
        }
    }
    return Escolhidos;
}

void TnUtilManutDados::CopiarTodosExecute(TObject*) {
    const QStringList Nomes = EscolherCampos();
    if (Nomes.isEmpty()) {
        return;
    }
    TnClientDataSet* CDS = FClientDataSetManut;
    // A pending edit is posted first, so the values copied below are the ones the record accepted
    // and the loop starts in browse state.
    if (CDS->State() == dsEdit || CDS->State() == dsInsert) {
        CDS->Post();
    }
    // The values are taken now because First moves away from the source record.
    FDadosCopiados.clear();
    for (const QString& N : Nomes) {
        FDadosCopiados.push_back({N, CDS->FieldByName(N)->Value()});
    }
    FCancelar = false;
    CDS->DisableControls();
    TDataSource* Fonte = FDBGridManut->DataSource();
    // The grid is detached during the loop so it does not follow the cursor through the rows;
    // Restaurar attaches it again on either exit.
    FDBGridManut->SetDataSource(nullptr);
    std::unique_ptr<TnFraProgresso> Progresso = NovoProgresso(QString::fromUtf8("Aplicando alterações..."));
    Progresso->ConfigurarBtnCancel([this](TObject* S) { CancelarCopiaClick(S); });
    const auto Restaurar = [&] {
        FDBGridManut->SetDataSource(Fonte);
        CDS->EnableControls();
        Progresso.reset();
        AtualizarAcoes();
    };
    try {
        CDS->First();
        while (!CDS->Eof()) {
            Progresso->IncProgressoTotal();
            // Cancelling stops before the next row is touched. Rows already posted keep the copied
            // values.
            if (FCancelar) {
                break;
            }
            // A row is edited only when at least one chosen field differs, so rows that already
            // hold the values do not enter the change log. The source record itself is skipped
            // this way.
            bool Difere = false;
            for (const TnCopiaDado& D : FDadosCopiados) {
                Difere = Difere || CDS->FieldByName(D.NomeCampo)->Value() != D.ValorCampo;
            }
            if (Difere) {
                CDS->Edit();
                for (const TnCopiaDado& D : FDadosCopiados) {
                    TField* F = CDS->FieldByName(D.NomeCampo);
                    if (F->Value() != D.ValorCampo) {
                        F->SetValue(D.ValorCampo);
                    }
                }
                CDS->Post();
            }
            CDS->Next();
        }
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
}

void TnUtilManutDados::CancelarCopiaClick(TObject*) {
    // Answering "Não" puts the flag back to false and the copy goes on.
    FCancelar = Sim(QString::fromUtf8("Deseja realmente cancelar a cópia dos valores?"), 1, 1);
}

void TnUtilManutDados::ExcluirReconcileError(TClientDataSet*, EReconcileError*, TUpdateKind, TReconcileAction& Action) {
    // raCancel drops the refused deletion and brings the row back; the flag tells the loop in
    // ExcluirTodosExecute that this happened.
    FHouveramErros = true;
    Action = raCancel;
}

void TnUtilManutDados::ExcluirTodosExecute(TObject*) {
    // Two questions guard the deletion, and "Não" is the default in both. The second one runs with
    // all rows painted red, to show what will be deleted.
    if (!Sim(QString::fromUtf8("**Muita atenção** Após efetuar a exclusão esta operação será irreversível, realizar "
                               "BACKUP antes da confirmação."),
             1, 1)) {
        return;
    }
    TnClientDataSet* CDS = FClientDataSetManut;
    const TDBGridOptions Opcoes = FDBGridManut->Options();
    FDemonstrarTudoVermelhoNegrito = true;
    TDBGridOptions Linha = Opcoes;
    Linha.Include(dgRowSelect);
    FDBGridManut->SetOptions(Linha);
    FDBGridManut->Invalidate();
    // The buttons are in the opposite order here, with "Não" at 0 and "Concordo" at 1, so
    // acceptance is index 1 and Sim cannot be used.
    const bool Concordo = nDialogs::nMessageDlgDefaultCancel(QStringLiteral("Tem certeza disto? Isto excluirá todos os registros filtrados."),
                                                   mtConfirmation, {QString::fromUtf8("Não"), QStringLiteral("Concordo")},
                                                   0, 0, 0) == 1;
    if (!Concordo) {
        FDemonstrarTudoVermelhoNegrito = false;
        FDBGridManut->SetOptions(Opcoes);
        return;
    }
    FHouveramErros = false;
    const TReconcileErrorEvent Reconcile = CDS->OnReconcileError;
    CDS->OnReconcileError = [this](TClientDataSet* D, EReconcileError* E, TUpdateKind K, TReconcileAction& A) {
        ExcluirReconcileError(D, E, K, A);
    };
    // The form's permission to ask questions is switched off for the loop and returned to its
    // earlier value, not simply to true.
    const bool Perguntar = FForm->PodePerguntar();
    FForm->SetPodePerguntar(false);
    std::unique_ptr<TnFraProgresso> Progresso = NovoProgresso(QStringLiteral("Excluindo registros..."));
    CDS->DisableControls();
    const auto Restaurar = [&] {
        Progresso.reset();
        CDS->EnableControls();
        CDS->OnReconcileError = Reconcile;
        FForm->SetPodePerguntar(Perguntar);
        FDemonstrarTudoVermelhoNegrito = false;
        FDBGridManut->SetOptions(Opcoes);
    };
    try {
        // A refused delete leaves its row: it is passed over, at most the initial count of rows.
        const Integer Total = CDS->RecordCount();
        CDS->First();
        for (Integer I = 0; I < Total && !CDS->Eof(); ++I) {
            // Noted before the delete, since deleting the last row moves the cursor back to an
            // earlier one, possibly a row already refused. Example with rows A, B, C and B
            // refused: A goes, B stays and is stepped over, C is last and the loop ends without
            // trying B again.
            const bool Ultimo = CDS->RecNo() == CDS->RecordCount();
            const Integer Antes = CDS->RecordCount();
            const QString Chave = ChaveAtual();
            const bool ErroAntes = FHouveramErros;
            // Cleared so that the result of this delete alone can be seen; errors from earlier
            // rows are kept in ErroAntes and merged back two steps later.
            FHouveramErros = false;
            CDS->Delete();
            Progresso->IncProgressoTotal();
            // An unchanged row count also means refusal, even when the reconcile event did not
            // fire.
            const bool Recusado = FHouveramErros || CDS->RecordCount() == Antes;
            FHouveramErros = ErroAntes || Recusado;
            if (Ultimo) {
                break;
            }
            // The refused row came back: step over it (it is not deleted again).
            if (Recusado && !CDS->Eof() && ChaveAtual() == Chave) {
                CDS->Next();
            }
        }
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
    AtualizarAcoes();
    if (FHouveramErros) {
        throw Exception(QString::fromUtf8("Alguns registros não puderam ser excluídos, verificar manualmente."));
    }
}

// Text identifying the current row by its key values. The 0x1f separator after each value keeps
// the keys "1","23" and "12","3" apart. Key names without a field in the dataset are left out.
QString TnUtilManutDados::ChaveAtual() const {
    QString Chave;
    for (const QString& K : dynamic_cast<TnDMClientDataSet*>(FDMManutDados)->ChavePrimaria().split(u';', Qt::SkipEmptyParts)) {
        if (TField* F = FClientDataSetManut->FindField(K.trimmed())) {
            Chave += F->AsString() + QChar(0x1f);
        }
    }
    return Chave;
}

// Runs before each record of the delta is sent and cuts the save into slices. The test comes
// before the count: 501 records pass, the call for record 502 commits those 501, opens a new
// transaction and starts counting again at 1. The provider's original handler is still called
// afterwards.
void TnUtilManutDados::ProviderBeforeUpdateRecord(TObject* Sender, TDataSet* SourceDS, TClientDataSet* DeltaDS,
                                                  TUpdateKind UpdateKind, bool& Applied) {
    if (FContTransactionData > 500) {
        nDMConexao_U::nDMConexao->Commit(1);
        ++FCommits;
        // Counts only records already committed, which is exactly what AplicarAlteracoes must take
        // off the log if a later slice fails.
        FConfirmados += FContTransactionData;
        nDMConexao_U::nDMConexao->StartTransaction(1, true, false);
        FContTransactionData = 0;
    }
    ++FContTransactionData;
    if (FOriginalBeforeUpdateRecord) {
        FOriginalBeforeUpdateRecord(Sender, SourceDS, DeltaDS, UpdateKind, Applied);
    }
}

// Sends the change log to the database. A failure undoes the open slice, drops the committed ones
// from the log and is raised again, so what remains pending is what the database does not have.
void TnUtilManutDados::AplicarAlteracoes() {
    TnClientDataSet* CDS = FClientDataSetManut;
    FCommits = 0;
    // With this setting the log goes in a single call, with no slicing handler and no transaction
    // opened here.
    if (nUtilConfig::nConfig().CtrlkIntermitenteDesligar()) {
        CDS->ApplyUpdates(0);
        return;
    }
    auto* DM = dynamic_cast<TnDMClientDataSet*>(FDMManutDados);
    FContTransactionData = 0;
    FConfirmados = 0;
    FOriginalBeforeUpdateRecord = DM->nDataSetProvider->BeforeUpdateRecord;
    DM->nDataSetProvider->BeforeUpdateRecord = [this](TObject* S, TDataSet* Src, TClientDataSet* Delta, TUpdateKind K,
                                                      bool& A) { ProviderBeforeUpdateRecord(S, Src, Delta, K, A); };
    nDMConexao_U::nDMConexao->StartTransaction(1, true, false);
    try {
        // A returned error count is turned into an exception, so it follows the same rollback path
        // as an error raised by the provider.
        const Integer Erros = CDS->ApplyUpdates(0);
        if (Erros > 0) {
            throw Exception(QString::fromUtf8("Não foi possível aplicar as alterações."));
        }
        nDMConexao_U::nDMConexao->Commit(1);
        ++FCommits;
    } catch (...) {
        nDMConexao_U::nDMConexao->RollBack(1);
        DM->nDataSetProvider->BeforeUpdateRecord = FOriginalBeforeUpdateRecord;
        // The slices committed before the failure are in the database: they leave the change
        // log now, so that no later save sends them again. The delta runs in change order.
        if (FConfirmados > 0) {
            // Example: when record 700 fails, 501 records were committed and leave the log; those
            // sent after them were rolled back and stay pending.
            CDS->MergeFirstChanges(FConfirmados);
        }
        throw;
    }
    DM->nDataSetProvider->BeforeUpdateRecord = FOriginalBeforeUpdateRecord;
}

void TnUtilManutDados::SalvarExecute(TObject*) {
    if (FClientDataSetManut->ChangeCount() >= 1 && Sim(QStringLiteral("Deseja realmente aplicar as alterações?"), 0, 1)) {
        try {
            AplicarAlteracoes();
        } catch (...) {
            // The buttons are refreshed on failure too, since committed slices may have shortened
            // the log.
            AtualizarAcoes();
            throw;
        }
    }
    AtualizarAcoes();
}

void TnUtilManutDados::CancelarRegistroExecute(TObject*) {
    FClientDataSetManut->RevertRecord();
    AtualizarAcoes();
}

void TnUtilManutDados::CancelarTodasExecute(TObject*) {
    if (FClientDataSetManut->ChangeCount() > 0 && Sim(QStringLiteral("Deseja realmente cancelar as alterações?"), 0, 1)) {
        // The rows are dropped and fetched again with the filter given to the constructor, so the
        // grid shows the database's current values.
        FClientDataSetManut->EmptyDataSet();
        dynamic_cast<TnDMClientDataSet*>(FDMManutDados)
            ->FetchRegistros(FFiltro, QString(), QString(), QString(), QString(), QString(), QString(), -1, -1);
    }
    AtualizarAcoes();
}

// The earlier close handler runs first and its CanClose is left as it set it. Answering "Não" or
// pressing Esc does not save; an error while saving leaves this handler as an exception.
void TnUtilManutDados::FormCloseQuery(TObject* Sender, bool& CanClose) {
    if (FOnCloseEvent) {
        FOnCloseEvent(Sender, CanClose);
    }
    if (FClientDataSetManut->ChangeCount() >= 1 &&
        Sim(QStringLiteral("Existem alterações pendentes, deseja salvar as mesmas?"), 0, 1)) {
        AplicarAlteracoes();
    }
}
