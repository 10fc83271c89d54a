// The table module's handlers of its client dataset: rights, the first-open preparation, new
// rows, validation, notices and the change hooks.
#include "data/datasets/nDMClientDataSet_U.h"

#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Numeros.h"
#include "core/nUtil/TiposCampo.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilAviso.h"
#include "core/nUtil/Modos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/datasets/nSelecaoIntf.h"
#include "data/errors/nExcecoes.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

namespace {

const QString SContate = QStringLiteral("\r\nContate o administrador do sistema.");

// Does not return, so each test of ChecarDireito can call it without a return of its own.
[[noreturn]] void NegarDireito(const QString& ATipo) {
    throw EnDireitoUsuario(QStringLiteral("Você não possui direito de ") + ATipo + u'.' + SContate);
}

bool EhConsultaForm(TnTipoForm ATipo) {
    return ATipo == ntfConGrid || ATipo == ntfConPersonalizado;
}

// A null dataset counts as not being edited, which spares the callers a test of their own.
bool EmEdicao(TDataSet* DS) {
    return DS != nullptr && (DS->State() == dsEdit || DS->State() == dsInsert);
}

// The selection bound to the connection module's selection module (its component that is one).
ISelecao* PegarSelecao() {
    // The selection module itself is tried first, then its components in their order, and the
    // first match wins. Null comes back when there is no connection, no module or no match, so
    // each caller has to test it.
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    TnDM* DM = Conexao != nullptr ? Conexao->DMSelecao() : nullptr;
    if (DM == nullptr) {
        return nullptr;
    }
    if (auto* S = dynamic_cast<ISelecao*>(DM)) {
        return S;
    }
    for (Integer I = 0; I < DM->ComponentCount(); ++I) {
        if (auto* S = dynamic_cast<ISelecao*>(DM->Components(I))) {
            return S;
        }
    }
    return nullptr;
}

// The text in upper case outside its quoted literals and identifiers ('Ana' and "Nome" stay).
QString MaiusculasForaDeAspas(const QString& ASQL) {
    QString R = ASQL;
    // Holds the quote that is open, or a null character outside quotes. A doubled quote closes and
    // reopens at once, so 'd''Ana' stays as written, while select 'Ana' as nome becomes SELECT
    // 'Ana' AS NOME. After a quote that never closes, the rest of the text is left as it is.
    QChar Aspa;
    for (QChar& C : R) {
        if (!Aspa.isNull()) {
            if (C == Aspa) {
                Aspa = QChar();
            }
        } else if (C == u'\'' || C == u'"') {
            Aspa = C;
        } else {
            C = C.toUpper();
        }
    }
    return R;
}

// Runs its function when the scope ends, also on failure (flags switched for one call).
template <class F>
struct TAoSair {
    F Fazer;
    // A destructor does not let exceptions out by default: one leaving Fazer would end the
    // program. What is given to it should therefore be a plain restoring step.
    ~TAoSair() { Fazer(); }
};
// Lets the compiler take F from the lambda, whose type has no name that could be written.
template <class F>
TAoSair(F) -> TAoSair<F>;

// Runs AFazer with the step's name put in front of what it raises.
template <class F>
void Passo(const char* ANome, F&& AFazer) {
    // The order of the handlers matters: EAbort, the silent cancel, has to leave unchanged and
    // would otherwise be caught as a plain Exception and given a message.
    try {
        AFazer();
    } catch (const EAbort&) {
        throw;
    } catch (Exception& E) {
        // Changed in place and rethrown with a bare throw, so the exception keeps its own class
        // and handlers for that class still match.
        E.SetMessage(QStringLiteral("nClientDataSetBeforeOpen ") + QLatin1String(ANome) + QStringLiteral("\r\n") +
                     E.Message());
        throw;
    } catch (const std::exception& E) {
        // Exceptions from outside the runtime's hierarchy are replaced by an Exception carrying
        // their text; their own class is lost here.
        throw Exception(QStringLiteral("nClientDataSetBeforeOpen ") + QLatin1String(ANome) + QStringLiteral("\r\n") +
                        rtl::ExceptionMessage(E));
    }
}

}  // namespace

// ---- Rights ------------------------------------------------------------------------------------

void TnDMClientDataSet::ChecarDireito(TOperacaoDireito AOperacao) {
    // An FAction that is not an InAction carries no rights value, and the operation then goes on
    // unchecked.
    auto* Acao = dynamic_cast<InAction*>(FAction);
    if (Acao == nullptr) {
        return;
    }
    // Read as a level and as bits: up to 2 refuses the opening, up to 4 refuses changes, and 8, 16
    // and 32 allow inserting, editing and deleting. With 24 (8 + 16) the table opens, inserts and
    // edits, but 24 & 32 is 0, so a delete is refused.
    const Word Direito = Acao->GetDireito();
    if (AOperacao == TOperacaoDireito::Abrir) {
        if (Direito <= 2) {
            throw EnDireitoUsuario(QStringLiteral("Você não possui direito de acesso.\r\n") + nClientDataSet->Caption +
                                   SContate);
        }
        return;
    }
    // Values up to 4 have none of the bits tested below, so this test only gives them the general
    // message in place of one per operation.
    if (Direito <= 4) {
        NegarDireito(QStringLiteral("manuteção"));
    }
    switch (AOperacao) {
        case TOperacaoDireito::Inserir:
            if ((Direito & 8) == 0) NegarDireito(QStringLiteral("inclusão"));
            break;
        case TOperacaoDireito::Editar:
            if ((Direito & 16) == 0) NegarDireito(QStringLiteral("edição"));
            break;
        case TOperacaoDireito::Excluir:
            if ((Direito & 32) == 0) NegarDireito(QStringLiteral("exclusão"));
            break;
        // Already answered above; kept so that the switch names each operation.
        case TOperacaoDireito::Abrir: break;
    }
}

// Posts the master's pending row before this detail starts an insert or an edit. Nothing happens
// without a master or when the master is not being edited.
void TnDMClientDataSet::PostarMestre(bool AEmInsercao) {
    TDataSource* Fonte = nClientDataSet->MasterSource();
    TDataSet* Mestre = Fonte != nullptr ? Fonte->DataSet() : nullptr;
    if (!EmEdicao(Mestre)) {
        return;
    }
    // The master's form is reached through the module that owns the master dataset. Without such a
    // form the row is posted directly; with one, the form's own post action does it, together with
    // whatever is tied to that action.
    auto* DMMestre = dynamic_cast<TnDMClientDataSet*>(Mestre->Owner());
    auto* Cad = DMMestre != nullptr ? dynamic_cast<InFrmCadastro*>(DMMestre->FForm) : nullptr;
    if (Cad == nullptr) {
        Mestre->Post();
        return;
    }
    if (!AEmInsercao) {
        Cad->ExecutarAcao(Cad->actDataSetPost());
        return;
    }
    // The previous value is kept, not assumed false, so a call made while the flag is already on
    // does not switch it off. It is restored also when the post fails.
    const bool Antes = Cad->EstaEmActionInsert();
    Cad->SetEstaEmActionInsert(true);
    TAoSair Restaurar{[&] { Cad->SetEstaEmActionInsert(Antes); }};
    Cad->ExecutarAcao(Cad->actDataSetPost());
}

// ---- Open --------------------------------------------------------------------------------------

ISelecao* TnDMClientDataSet::PegarSelecaoModulo() {
    return PegarSelecao();
}

void TnDMClientDataSet::nClientDataSetBeforeOpen(TDataSet*) {
    // First of all, so a refused user causes neither preparation nor a statement sent to the
    // database.
    ChecarDireito(TOperacaoDireito::Abrir);
    // FPreparando keeps an open triggered by the preparation itself from starting it again. It is
    // cleared on failure too, otherwise the retry at the next open would be skipped.
    if (!FConfigurou && !FPreparando) {
        FPreparando = true;
        {
            TAoSair Fim{[this] { FPreparando = false; }};
            PrepararPrimeiraAbertura();
        }
        // Prepared only once every step succeeded: a failed step is tried again at the next open.
        FConfigurou = true;
    }
    // Imports, modules loading on demand and datasets whose packet size is 0 keep the paging they
    // have.
    if (!FImportacao && FPerfCadNaoTrazNada != nmfDemanda && nClientDataSet->PacketRecords() != 0) {
        bool TemBlob = false;
        for (Integer I = 0; I < nClientDataSet->FieldCount() && !TemBlob; ++I) {
            TemBlob = nUtil::EhTipoBlob(nClientDataSet->Fields()->Fields(I)->DataType());
        }
        // Fields made at the open: the query's prepared statement describes them (no rows read).
        // A statement with parameters is left alone (a failed prepare may spoil the transaction).
        if (nClientDataSet->FieldCount() == 0 && nSQLDataSet != nullptr && !nSQLDataSet->Active() &&
            nClientDataSet->CommandText().trimmed().isEmpty() && nSQLDataSet->Params()->Count() == 0) {
            try {
                TFieldDefs* Defs = nSQLDataSet->FieldDefs();
                if (Defs->Count() == 0) {
                    // Marks the definitions as out of date so that Update really describes the
                    // statement again.
                    Defs->SetUpdated(false);
                    Defs->Update();
                }
                for (Integer I = 0; I < Defs->Count() && !TemBlob; ++I) {
                    TemBlob = nUtil::EhTipoBlob(Defs->Items(I)->DataType());
                }
            } catch (const std::exception&) {
                // A statement that does not describe itself pages as before.
            }
        }
        if (TemBlob) {
            // Blob values are read when asked for, the rows in one packet.
            TProviderOptions Opcoes = nDataSetProvider->Options();
            Opcoes.Include(poFetchBlobsOnDemand);
            nDataSetProvider->SetOptions(Opcoes);
            nClientDataSet->SetPacketRecords(-1);
        }
    }
    // Repeated at each open; the tests inside it keep a handler from being installed twice.
    InstalarCriptografia();
}

void TnDMClientDataSet::PrepararPrimeiraAbertura() {
    Passo("PrepararSQL", [this] {
        if (nClientDataSet->nLogChanges()) {
            // SQL conversion is off only while the upper-case text is assigned. The old setting is
            // back at the end of this block, before PrepararSQL runs.
            const bool Ligado = nUtil::ConverterSQLLigado();
            nUtil::SetConverterSQLLigado(false);
            TAoSair Restaurar{[&] { nUtil::SetConverterSQLLigado(Ligado); }};
            nClientDataSet->SetCommandText(MaiusculasForaDeAspas(nClientDataSet->CommandText()));
        }
        if (!FIgnorarPrepararSQL) {
            PrepararSQL();
        }
        // Taken after both changes above, so the default text is the prepared statement and not
        // the one the module was created with.
        FDefaulCommandText = nClientDataSet->CommandText();
    });
    // The dictionary configures the fields in nClientDataSetOpen, once they exist.
    Passo("AddFieldLookup(DataSet)", [this] {
        // Leaves only this step; the preparation still counts as complete.
        if (FIgnorarLookup) {
            return;
        }
        if (nDMConexao_U::nDMConexao != nullptr && nDMConexao_U::TipoCon() != TTipoCon::FireBird) {
            // Has to come before the lookup fields are created, so that these are added to the
            // fields as they finally stand.
            nClientDataSet->ReCriarCampos(false);
        }
        nUtilDB::CriarFieldsLookup(nClientDataSet);
    });
}

void TnDMClientDataSet::InstalarCriptografia() {
    // Encrypted fields are treated in one of two places. Consultation forms get a single handler
    // on the SQL dataset, where the data is read; the other forms get text handlers on each field.
    const bool Consulta = EhConsultaForm(nClientDataSet->TipoForm());
    for (Integer I = 0; I < nClientDataSet->FieldCount(); ++I) {
        TField* F = nClientDataSet->Fields()->Fields(I);
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
        if (F->Lookup() || Def == nullptr || !Def->Criptografar()) {
            continue;
        }
        if (Consulta) {
            // One handler serves all the fields, so it is installed once per module. A second
            // installation would save the handler as its own predecessor and lose the one that was
            // there before.
            if (!FDeCriptoInstalado && nSQLDataSet != nullptr) {
                FDeCriptoInstalado = true;
                nSQLDataSet->FOnDeCriptoGetFieldData = nSQLDataSet->OnGetFieldData;
                nSQLDataSet->OnGetFieldData =
                    MakeEvent(nSQLDataSet, &TnSQLDataSet::FieldDeCriptografarGetFieldDataEvent);
            }
            continue;
        }
        const auto GetText = MakeEvent(Def, &TnFieldDefinicao::FieldCriptografarGetTextEvent);
        // The earlier text handlers are kept in the definition before being replaced. The
        // comparison stops a reopen from storing the installed handler as the earlier one.
        if (F->OnGetText != GetText) {
            Def->FOnFieldCriptografarGetTextEvent = F->OnGetText;
            Def->FOnFieldCriptografarSetTextEvent = F->OnSetText;
            F->OnGetText = GetText;
            F->OnSetText = MakeEvent(Def, &TnFieldDefinicao::FieldCriptografarSetTextEvent);
        }
    }
}

void TnDMClientDataSet::nClientDataSetAfterOpen(TDataSet*) {
    // Runs here because fields made by the open itself do not exist before it.
    nUtilDB::ConfigurarFields(nClientDataSet);
    FRegistroNaoBuscarArray.clear();
}

// ---- Insert and edit ---------------------------------------------------------------------------

void TnDMClientDataSet::nClientDataSetBeforeInsert(TDataSet*) {
    // While the provider still has rows to deliver, Last brings them in before the new row
    // appears. The save point is restored when this block ends, even if Last fails.
    if (!nClientDataSet->ProviderEOF()) {
        nClientDataSet->SetSavePoint();
        TAoSair Voltar{[this] { nClientDataSet->RestoreSavePoint(); }};
        nClientDataSet->Last();
    }
    ChecarDireito(TOperacaoDireito::Inserir);
    // Comes after the rights check, so a refused insert does not post the master.
    PostarMestre(true);
}

void TnDMClientDataSet::nClientDataSetAfterInsert(TDataSet*) {
    for (Integer I = 0; I < nClientDataSet->FieldCount(); ++I) {
        TField* F = nClientDataSet->Fields()->Fields(I);
        // Only empty fields get their default. The expression is SQL text, so its quotes are
        // removed: 'S' is stored as S.
        if (!F->DefaultExpression().isEmpty() && F->IsNull()) {
            F->SetAsString(QString(F->DefaultExpression()).remove(u'\''));
        }
    }
    ISelecao* Selecao = PegarSelecao();
    if (Selecao == nullptr || Selecao->Params() == nullptr) {
        return;
    }
    // The leading separator ties a match to the start of a name: in ";ID_A;ID_B" the parameter
    // ID_B is found, but B is not. Both sides are in upper case, so case does not matter.
    const QString Verifica = u';' + OperacoesClasse().PegarVerificaSelecao().toUpper();
    TParams* Params = Selecao->Params();
    for (Integer I = 0; I < Params->Count(); ++I) {
        TParam* P = Params->Items(I);
        if (!Verifica.contains(u';' + P->Name().toUpper())) {
            continue;
        }
        if (TField* F = nClientDataSet->FindField(P->Name())) {
            // Runs after the defaults and without a test for null, so the value of the selection
            // wins over a default. A parameter without a field of its name is passed over.
            F->SetValue(P->Value());
        }
    }
}

void TnDMClientDataSet::nClientDataSetBeforeEdit(TDataSet*) {
    ChecarDireito(TOperacaoDireito::Editar);
    // The false makes the master's form post as for an edit, without switching on its insert flag.
    PostarMestre(false);
}

// ---- Post --------------------------------------------------------------------------------------

Byte TnDMClientDataSet::TipoEventoGravacao() const {
    // 11 for an insert and 10 for anything else. It depends on FCDSUpdateKind, so it is valid only
    // after nClientDataSetBeforePost has set it.
    return static_cast<Byte>(10 + (FCDSUpdateKind == ukInsert ? 1 : 0));
}

void TnDMClientDataSet::NotificarAlteracao(bool AInicio, Integer AQuantidade, Byte ATipo, bool AAtividade) {
    // The activity notice needs both the caller's consent and FLogarDB; the dataset notice below
    // goes out in each case. Handlers call this with true and 0 rows before the change, and with
    // false and 1 row after it.
    if (AAtividade && FLogarDB) {
        nUtil::NotificarEvento(this, AInicio, AQuantidade, QString(), ATipo, 0);
    }
    nUtil::NotificarEventoDataSet(this, AInicio, AQuantidade, QString(), ATipo, 0);
}

void TnDMClientDataSet::nClientDataSetBeforePost(TDataSet*) {
    // Kind and modification are recorded now because the dataset has left its insert or edit state
    // by the time nClientDataSetAfterPost needs them. Modified is read before ValidarDado, which
    // may itself write to fields.
    const bool Inserindo = nClientDataSet->State() == dsInsert;
    FCDSUpdateKind = Inserindo ? ukInsert : ukModify;
    FCDSModified = nClientDataSet->Modified();
    ChecarDireito(Inserindo ? TOperacaoDireito::Inserir : TOperacaoDireito::Editar);
    if (Inserindo) {
        if (ISelecao* Selecao = PegarSelecao()) {
            // The selection's lock is off only for the inclusion check and returns to its earlier
            // value also when the check raises.
            const bool Bloqueio = Selecao->UsaFixaBloqueio();
            Selecao->SetUsaFixaBloqueio(false);
            TAoSair Restaurar{[&] { Selecao->SetUsaFixaBloqueio(Bloqueio); }};
            Selecao->ChecarInclusao(nClientDataSet);
        }
    }
    ValidarDado();
    if (OperacoesClasse().PegarTipoObjeto() == ntoCadastro && !FImportacao) {
        // Notices come after the validation, so the user is not asked about a row that would be
        // refused anyway. Answer 0 is the first button, Continuar; another answer stops the post
        // with a silent abort.
        const TnAvisos Avisos = PegarAviso(u'2');
        TnUtilAviso* Servico = nUtilAviso::PegarUtilAviso();
        if (!Avisos.isEmpty() && Servico != nullptr &&
            Servico->ShowAvisos(Avisos, {QStringLiteral("Continuar"), QStringLiteral("Parar")}, 0) != 0) {
            rtl::Abort();
        }
    }
    // Last on purpose in this order: a row refused by the rights, the selection, the validation or
    // the user has sent no start notice.
    if (FCDSModified) {
        NotificarAlteracao(true, 0, TipoEventoGravacao(), true);
    }
}

void TnDMClientDataSet::nClientDataSetAfterPost(TDataSet*) {
    auto* Cad = dynamic_cast<InFrmCadastro*>(FForm);
    // The number is reported as recorded only for an inserted row, and only in an import, when the
    // form does not apply its updates, or when FSempreIncrementarChave asks for it.
    if (FAutoIncOldField != nullptr && FCDSUpdateKind == ukInsert &&
        (FImportacao || (Cad != nullptr && Cad->NaoApplyUpdate()) || FSempreIncrementarChave)) {
        AutoIncGravado(GrupoAutoInc(), FAutoIncOldField->Value());
    }
    NotificarAlteracao(false, 1, TipoEventoGravacao(), FCDSModified);
    if (Cad != nullptr) {
        Cad->SetInsertProposital(false);
    }
}

// ---- Cancel, delete, scroll and refresh --------------------------------------------------------

void TnDMClientDataSet::nClientDataSetBeforeCancel(TDataSet*) {
    // Only a cancelled insert that already holds an automatic number, outside an import, has
    // something to give back.
    if (nClientDataSet->State() != dsInsert || FImportacao || FAutoIncOldField == nullptr ||
        FAutoIncOldField->IsNull()) {
        return;
    }
    auto It = FAutoIncOld.find(GrupoAutoInc());
    if (It == FAutoIncOld.end()) {
        return;
    }
    // Goes back one state, from 1 to 0 or from 3 to 2; an entry in another state stays as it is.
    if (It->Estado == 1) {
        It->Estado = 0;
    } else if (It->Estado == 3) {
        It->Estado = 2;
    }
}

void TnDMClientDataSet::nClientDataSetAfterCancel(TDataSet*) {
    // The row that is current again may need other field settings than the one just abandoned.
    ChecarConfigurarCampo(nClientDataSet);
}

void TnDMClientDataSet::nClientDataSetBeforeDelete(TDataSet*) {
    // Before the notice, so a refused delete is not announced.
    ChecarDireito(TOperacaoDireito::Excluir);
    NotificarAlteracao(true, 0, nUtil::teExclusaoRegistro, true);
    if (PodeConfigurarVisual() && nDMConexao_U::nDMConexao != nullptr) {
        nDMConexao_U::nDMConexao->LastAll(true);
    }
}

void TnDMClientDataSet::nClientDataSetAfterDelete(TDataSet*) {
    // A delete passes through no post, so the kind is set here. The notice names its own type
    // because TipoEventoGravacao would answer 10, the value of an edit.
    FCDSUpdateKind = ukDelete;
    NotificarAlteracao(false, 1, nUtil::teExclusaoRegistro, true);
}

void TnDMClientDataSet::nClientDataSetAfterScroll(TDataSet*) {
    // An inactive record has had its fields disabled, and configuring them afterwards could undo
    // that. The details are located in both cases.
    if (ChecarRegistroAtivo()) {
        ChecarConfigurarCampo(nClientDataSet);
    }
    LocalizarDetalhesDemanda();
}

void TnDMClientDataSet::nClientDataSetBeforeRefresh(TDataSet*) {
    // The parameters have to be current before the statement is run again.
    AtualizarParametro();
}

void TnDMClientDataSet::nClientDataSetAfterRefresh(TDataSet*) {
    ChecarConfigurarTabela(nClientDataSet);
    ChecarConfigurarCampo(nClientDataSet);
    // The rows have been read anew, so what was noted about the former ones no longer holds; the
    // open clears it likewise.
    FRegistroNaoBuscarArray.clear();
}

// ---- Configuration hooks -----------------------------------------------------------------------

void TnDMClientDataSet::ConfigurarCampo(TObject* Sender) {
    // Runs in this order: formats, proposed values, required flags and then the change expression,
    // so the later steps see the values just proposed. An override that does not call this base
    // loses all four.
    ConfigurarAutoFormato(Sender);
    ChecarConfigurarAutoValor(Sender);
    ConfigurarAutoRequerido(Sender);
    DoOnChangeExpression(Sender);
}

void TnDMClientDataSet::ChecarConfigurarCampo(TObject* Sender) {
    // Without visual configuration or an open dataset there is nothing to configure, so event
    // handlers may call this freely.
    if (PodeConfigurarVisual() && nClientDataSet != nullptr && nClientDataSet->Active()) {
        ConfigurarCampo(Sender);
    }
}

void TnDMClientDataSet::ChecarConfigurarTabela(TObject* Sender) {
    if (PodeConfigurarVisual() && nClientDataSet != nullptr && nClientDataSet->Active()) {
        ConfigurarTabela(Sender);
    }
}

void TnDMClientDataSet::ChecarConfigurarAutoValor(TObject* Sender) {
    // Proposing values writes to fields, so merely scrolling through rows must not reach it.
    if (EmEdicao(nClientDataSet)) {
        ConfigurarAutoValor(Sender);
    }
}

bool TnDMClientDataSet::ChecarRegistroAtivo() {
    const QString Nome = PegarFieldAtivo();
    TField* F = !Nome.isEmpty() ? nClientDataSet->FindField(Nome) : nullptr;
    if (F == nullptr) {
        return true;
    }
    // A date field marks the record active when it is filled, a field of another type when it
    // reads as true. A null date therefore disables the fields.
    const bool Ativo = nUtil::EhTipoDataHora(F->DataType()) ? !F->IsNull() : F->AsBoolean();
    EdEnabledFields(Ativo);
    return Ativo;
}

// ---- Validation --------------------------------------------------------------------------------

void TnDMClientDataSet::ValidarDado() {
    if (!EmEdicao(nClientDataSet)) {
        return;
    }
    // The hooks run again right before the checks, because the last values typed may change what
    // is proposed or required. ConfigurarAutoValor is called directly, as the state was tested
    // above.
    ConfigurarAutoFormato(nClientDataSet);
    ConfigurarAutoValor(nClientDataSet);
    ConfigurarAutoRequerido(nClientDataSet);
    auto* Cad = dynamic_cast<InFrmCadastro*>(FForm);
    for (Integer I = 0; I < nClientDataSet->FieldCount(); ++I) {
        TField* F = nClientDataSet->Fields()->Fields(I);
        // A lookup field shows a value of another dataset and stores none of its own.
        if (F->Lookup()) {
            continue;
        }
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
        const TFieldType Tipo = Def != nullptr ? Def->TipoDadoOriginal() : F->DataType();
        // A text of spaces only counts as missing. A missing automatic number is not an error: it
        // is generated below, while another empty required field stops the post.
        if (F->Required() && (F->IsNull() || (nUtil::EhTipoString(Tipo) && F->AsString().trimmed().isEmpty()))) {
            if (Def == nullptr || !Def->AutoIncrementar()) {
                throw EnField::CreateFmt(F, QStringLiteral("O campo '%s' não pode ser Nulo!"), {F->DisplayLabel()});
            }
            // The form's flag is on only during the numbering, then returns to its earlier value
            // even if the numbering fails.
            const bool Proposital = Cad != nullptr && Cad->InsertProposital();
            if (Cad != nullptr) {
                Cad->SetInsertProposital(true);
            }
            TAoSair Restaurar{[&] {
                if (Cad != nullptr) {
                    Cad->SetInsertProposital(Proposital);
                }
            }};
            DMAutoIncrementarCheck(F);
        }
        if (!F->ReadOnly() && !F->IsNull() && Def != nullptr && nUtil::EhTipoDecimal(Tipo) &&
            Def->DadoPrecisao() >= -31 && Def->DadoPrecisao() <= 31) {
            const double Valor = F->AsFloat();
            const double Arredondado = nUtil::Arredondar(Valor, Def->DadoPrecisao());
            // Written back only when rounding changed something, so a value already rounded causes
            // no field change.
            if (Arredondado != Valor) {
                F->SetAsFloat(Arredondado);
            }
        }
        const TFieldChars& Validos = F->ValidChars();
        // A set with no character or with all of them means no restriction.
        if (!Validos.all() && Validos.any()) {
            for (const QChar C : F->AsString()) {
                if (!nUtil::CaracterPermitido(C, Validos)) {
                    throw EnField::CreateFmt(F, QStringLiteral("O conteúdo do campo '%s' é inválido!"),
                                             {F->DisplayLabel()});
                }
            }
        }
        if (!F->ReadOnly() && Def != nullptr && !F->IsNull() &&
            (Def->CharCase() == ecUpperCase || Def->CharCase() == ecLowerCase)) {
            const QString Texto = F->Text();
            const QString Novo = Def->CharCase() == ecUpperCase ? Texto.toUpper() : Texto.toLower();
            // Only a real difference is written, as with the rounding above.
            if (Novo != Texto) {
                F->SetEditText(Novo);
            }
        }
        if (nUtil::EhTipoDataHora(Tipo) && !F->IsNull()) {
            Word Ano = 0, Mes = 0, Dia = 0;
            rtl::DecodeDate(F->AsDateTime(), Ano, Mes, Dia);
            // The year alone decides: 31/12/1799 is refused and 01/01/1800 passes.
            if (Ano < 1800) {
                throw EnField(F, QStringLiteral("Data deve ser maior que 01/01/1800."));
            }
        }
        // The content has to equal one of the list's values, not its names, with case ignored. A
        // null field or an empty list is not checked.
        if (!F->IsNull() && Def != nullptr && Def->TipoControle() == ntcComboBox && Def->NomesValores() != nullptr &&
            Def->NomesValores()->Count() > 0) {
            const QString Texto = F->AsString();
            bool Achou = false;
            for (Integer J = 0; J < Def->NomesValores()->Count() && !Achou; ++J) {
                Achou = Def->NomesValores()->ValueFromIndex(J).compare(Texto, Qt::CaseInsensitive) == 0;
            }
            if (!Achou) {
                // The field's own message wins when it has one; the whole concatenation below
                // belongs to the other branch.
                throw EnField(F, !F->ConstraintErrorMessage().isEmpty()
                                     ? F->ConstraintErrorMessage()
                                     : QStringLiteral("Valor \"") + Texto +
                                           QStringLiteral("\" não está contido na lista de valores para o campo ") +
                                           F->FieldName());
            }
        }
        if (Def != nullptr) {
            // The control's own check comes after the general ones, so it sees the value already
            // rounded and in its final case.
            if (auto* Fra = dynamic_cast<InFraControle*>(Def->Control())) {
                Fra->ValidarDado();
            }
        }
        // Comes last for the field, so the checks above read the text before this handler treats
        // it. In an edited row, fields whose value did not change are skipped and do not go
        // through the handler a second time.
        if (nUtil::EhCloud() && Def != nullptr && Def->Criptografar() &&
            (nClientDataSet->State() == dsInsert || F->OldValue() != F->Value())) {
            Def->FieldCriptografarSetTextEvent(F, F->Text());
        }
    }
}
