/*
 * Runs short SQL texts one after another on a single shared query. Value reads and the UPDATE,
 * INSERT and DELETE methods go through RodarComPrefixo, which loads the text, runs a callback,
 * closes the query and puts the SQL in front of an error message; the code searches drive the
 * query themselves and let errors pass unchanged. Since these operations replace the command text
 * and close the query, results are copied out before they return. The cache holds answers of
 * PegarValorCampo, and the write methods drop a table's entries before they run.
 */
#include "data/datasets/nDMSQLDataSet_U.h"

#include <algorithm>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "core/nUtil/Utilitarios.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB/Filtros.h"
#include "data/util/nUtilDB/Registros.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

TARNEX_IMPLEMENT_CLASS(TnDMSQLDataSet) {}

namespace {

// The cache empties itself when a key arrives with more held than this.
constexpr qsizetype LimiteCache = 500;
// Rows per fetch while a free code is searched.
constexpr Integer LinhasPorBusca = 2000;

// Gives a query without a connection the one from the connection module, which covers a module
// built before that one existed; the query keeps it for later calls. A freed dataset ends in the
// same exception as a missing connection, so once this returns the caller can use nSQLDataSet
// without a null test.
TnSQLConnection* ConexaoDoModulo(TnSQLDataSet* DataSet, const char* Rotina) {
    TnSQLConnection* Conexao = DataSet != nullptr ? DataSet->SQLConnection() : nullptr;
    if (DataSet != nullptr && Conexao == nullptr && nDMConexao_U::nDMConexao != nullptr) {
        Conexao = nDMConexao_U::nDMConexao->nSQLConnection;
        DataSet->SetSQLConnection(Conexao);
    }
    if (Conexao == nullptr) {
        throw Exception(QStringLiteral("TnDMSQLDataSet.") + QLatin1String(Rotina) +
                        QStringLiteral(": nenhuma conexão disponível."));
    }
    return Conexao;
}

// " from " ATabela with the keyword given; for "~" what the connection needs to select without a
// table.
QString ClausulaFrom(const TnSQLConnection* Conexao, const QString& ATabela, const QString& Palavra) {
    if (ATabela.trimmed() != u"~") {
        return Palavra + ATabela;
    }
    switch (Conexao->TipoCon()) {
        case TTipoCon::FireBird:
            return Palavra + QStringLiteral("RDB$DATABASE");
        case TTipoCon::Oracle:
            return Palavra + QStringLiteral("DUAL");
        // SQL Server and PostgreSQL accept a SELECT without FROM, so the clause is left out and
        // "select 1" goes out as it stands.
        case TTipoCon::MSSQL:
        case TTipoCon::PostgreSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    return QString();
}

// The keyword goes away together with a blank filter, because a WHERE with nothing after it is a
// syntax error. Palavra brings its own surrounding blanks.
QString ClausulaWhere(const QString& Palavra, const QString& AFiltro) {
    return AFiltro.trimmed().isEmpty() ? QString() : Palavra + AFiltro;
}

// GEN_ID and NEXTVAL advance a generator when they are read, so a kept answer would hand out the
// same number twice.
bool PodeUsarCache(const QString& ATabela, const QString& ACampo) {
    return QStringView(ATabela).left(4).compare(QLatin1String("LCTO"), Qt::CaseInsensitive) != 0 &&
           ATabela.compare(QLatin1String("TRANSACAOCTB"), Qt::CaseInsensitive) != 0 &&
           !ACampo.contains(QLatin1String("GEN_ID")) && !ACampo.contains(QLatin1String("DYN")) &&
           !ACampo.contains(QLatin1String("NEXTVAL"));
}

// A cache key: upper-cased outside quoted literals, so names and keywords compare without regard
// to case and 'Ana' stays apart from 'ANA'.
QString ChaveCache(QString Chave) {
    // Tracks whether the scan is inside quotes: "Pessoa|nome|nome = 'Ana'" becomes
    // "PESSOA|NOME|NOME = 'Ana'". A doubled quote inside a literal, as in 'D''Avila', toggles
    // twice and leaves the state right for what follows.
    bool EmLiteral = false;
    for (QChar& C : Chave) {
        const char16_t U = C.unicode();
        if (U == u'\'') {
            EmLiteral = !EmLiteral;
        } else if (!EmLiteral && U >= u'a' && U <= u'z') {
            C = QChar(char16_t(U - 32));
        } else if (!EmLiteral && U >= 0x80) {
            C = C.toUpper();
        }
    }
    return Chave;
}

// The module's error text in front of the message; the exception keeps its class.
void Prefixar(Exception& E, const TnSQLDataSet* DataSet) {
    // The callers have already run Fechar, which does not touch the command text, so the failing
    // statement can still be read here.
    E.SetMessage(QStringLiteral("Problema com o SQL: ") +
                 (DataSet != nullptr ? DataSet->CommandText() : QString()) + QStringLiteral("\r\n") +
                 E.Message());
}

// A code column's value rounded to an integer (floats to nearest); Null gives Padrao.
Int64 Codigo(const TField* Campo, Int64 Padrao) {
    return Campo->IsNull() ? Padrao : rtl::VarToInt64(Campo->Value());
}

}  // namespace

TnDMSQLDataSet::TnDMSQLDataSet(TComponent* AOwner) : TnDM(AOwner) {
    SetName(QStringLiteral("nDMSQLDataSet"));
    nSQLDataSet = new TnSQLDataSet(this);
    nSQLDataSet->SetName(QStringLiteral("nSQLDataSet"));
    // With parameter parsing off, a colon in a statement stays plain text, so a literal such as
    // '10:30' is not taken for a parameter.
    nSQLDataSet->ParamCheck = false;
    nSQLDataSet->CommandType = ctQuery;
    nSQLDataSet->MaxBlobSize = -1;
    nSQLDataSet->AfterClose = MakeEvent(this, &TnDMSQLDataSet::nSQLDataSetAfterClose);
    if (nDMConexao_U::nDMConexao != nullptr) {
        nSQLDataSet->SetSQLConnection(nDMConexao_U::nDMConexao->nSQLConnection);
    }
}

TnDMSQLDataSet::~TnDMSQLDataSet() {
    LimparCache();
    if (nDMSQLDataSet_U::nDMSQLDataSet == this) {
        nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
    }
    // The owned dataset goes with the components: it must not run the handler of a module
    // already half destroyed.
    if (nSQLDataSet != nullptr) {
        nSQLDataSet->AfterClose = TDataSetNotifyEvent();
    }
}

void TnDMSQLDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TnDM::Notification(AComponent, Operation);
    // The pointer is emptied so that Fechar and ConexaoDoModulo notice that the dataset is gone.
    // During the module's own destruction no delayed release is requested, as the module is
    // already on its way out.
    if (Operation == opRemove && AComponent != nullptr && AComponent == nSQLDataSet) {
        nSQLDataSet = nullptr;
        if (!ComponentState().Contains(csDestroying)) {
            DataSetLiberado();
        }
    }
}

void TnDMSQLDataSet::DataSetLiberado() {
    // A module without its dataset is of no use: it goes 2 seconds later.
    LiberarAposIntervalo(2000);
}

void TnDMSQLDataSet::nSQLDataSetAfterClose(TDataSet*) {
    nSQLDataSet->SetPrepared(false);
}

void TnDMSQLDataSet::Fechar() {
    // Error paths call this too, so it must cope with a dataset that has been freed.
    if (nSQLDataSet == nullptr) {
        return;
    }
    nSQLDataSet->Close();
    // The AfterClose handler depends on an open dataset being closed; after ExecSQL or a failed
    // Open the query is unprepared here instead.
    nSQLDataSet->SetPrepared(false);
    // Column definitions of one statement must not reach the next, since PegarRegistroSQL builds
    // its new client dataset from them.
    nSQLDataSet->FieldDefs()->Clear();
}

// --- Cache ---------------------------------------------------------------------------------------

void TnDMSQLDataSet::SetPegarValorCampoComCache(bool Value) {
    FPegarValorCampoComCache = Value;
    // Emptying on switch-off means that a later switch-on does not answer with values read before
    // the pause.
    if (!Value) {
        LimparCache();
    }
}

void TnDMSQLDataSet::LimparCache() {
    FCachePegarValorCampo.clear();
}

void TnDMSQLDataSet::LimparCacheNulos() {
    // A read that found no row is cached as Null. Dropping just those entries makes the next call
    // ask the database again, while values that were found stay.
    FCachePegarValorCampo.removeIf(
        [](const QHash<QString, QVariant>::iterator It) { return rtl::VarIsNullOrEmpty(It.value()); });
}

void TnDMSQLDataSet::LimparCacheTabela(const QString& ATabela) {
    if (FCachePegarValorCampo.isEmpty()) {
        return;
    }
    // The separator belongs to the prefix: "ITEM|" drops the entries of ITEM and leaves those of
    // ITEMPEDIDO. The prefix passes through ChaveCache because the stored keys did, so case does
    // not matter here either.
    const QString Prefixo = ChaveCache(ATabela + u'|');
    FCachePegarValorCampo.removeIf(
        [&Prefixo](const QHash<QString, QVariant>::iterator It) { return It.key().startsWith(Prefixo); });
}

// --- Values --------------------------------------------------------------------------------------

QVariant TnDMSQLDataSet::LerPrimeiraLinha() {
    // Null stands both for no row and for a null column; the answer does not tell the two apart.
    if (nSQLDataSet->IsEmpty()) {
        return rtl::Null();
    }
    TFields* Campos = nSQLDataSet->Fields();
    if (Campos->Count() == 1) {
        const TField* Campo = Campos->Fields(0);
        if (Campo->IsNull()) {
            return rtl::Null();
        }
        return Campo->IsBlob() ? QVariant(Campo->AsString()) : Campo->Value();
    }
    QVariant Valores;
    nUtilDB::PegarValoresCampos(nSQLDataSet, Valores, QString());
    return Valores;
}

QVariant TnDMSQLDataSet::PegarValorCampo(const QString& ATabela, const QString& ACampo,
                                         const QString& AFiltro) {
    // Decided once, so that lookup and store agree. An excluded table or column expression goes to
    // the database on each call.
    const bool UsaCache = FPegarValorCampoComCache && PodeUsarCache(ATabela, ACampo);
    QString Chave;
    if (UsaCache) {
        // The key takes AFiltro as given, before its null comparisons are rewritten, so "X = null"
        // and "X is null" are kept as two entries.
        Chave = ChaveCache(ATabela + u'|' + ACampo + u'|' + AFiltro);
        nUtil::IniciarBlocoProtegido();
        const auto It = FCachePegarValorCampo.constFind(Chave);
        nUtil::FinalizarBlocoProtegido();
        // A hit returns before a connection is asked for, so cached values are answered even when
        // none is available.
        if (It != FCachePegarValorCampo.cend()) {
            return It.value();
        }
    }
    const TnSQLConnection* Conexao = ConexaoDoModulo(nSQLDataSet, "PegarValorCampo");
    QVariant Resultado;
    RodarComPrefixo(QStringLiteral("select ") + ACampo + ClausulaFrom(Conexao, ATabela, QStringLiteral(" from ")) +
                        ClausulaWhere(QStringLiteral(" where "), VerificarComandoFiltro(AFiltro)),
                    [&] {
                        nSQLDataSet->Open();
                        Resultado = LerPrimeiraLinha();
                    });
    if (UsaCache) {
        // Reached only after a successful read, so a failed statement leaves nothing in the cache.
        // The size is tested before the insert, which keeps the new answer: with 501 entries held,
        // all of them go and the new one remains alone.
        if (FCachePegarValorCampo.size() > LimiteCache) {
            LimparCache();
        }
        FCachePegarValorCampo.insert(Chave, Resultado);
    }
    return Resultado;
}

QVariant TnDMSQLDataSet::GetValorCampo(const QString& ATabela, const QString& ACampo,
                                       const QString& ACampoFiltro, const QVariant& AValorCampoFiltro) {
    const TnSQLConnection* Conexao = ConexaoDoModulo(nSQLDataSet, "GetValorCampo");
    // A value without literal raises before any statement.
    const QString Literal = nUtil::ValorParaSQL(AValorCampoFiltro);
    QVariant Resultado;
    // A Null key reads the rows whose key is null, as the filters of PegarValorCampo do.
    RodarComPrefixo(QStringLiteral("Select ") + ACampo + ClausulaFrom(Conexao, ATabela, QStringLiteral(" From ")) +
                        QStringLiteral(" where ") +
                        VerificarComandoFiltro(ACampoFiltro + QStringLiteral(" = ") + Literal),
                    [&] {
                        nSQLDataSet->Open();
                        Resultado = LerPrimeiraLinha();
                    });
    return Resultado;
}

Integer TnDMSQLDataSet::PegarQtdRegistro(const QString& ATabela, const QString& ACampo,
                                         const QString& AFiltro) {
    // COUNT over a column skips its nulls, so pass "*" to count rows. As the call goes through
    // PegarValorCampo, an enabled cache can answer with an earlier count.
    const QVariant Quantidade = PegarValorCampo(ATabela, QStringLiteral("Count(") + ACampo + u')', AFiltro);
    return rtl::VarIsNullOrEmpty(Quantidade) ? 0 : rtl::VarToInt(Quantidade);
}

bool TnDMSQLDataSet::PegarTemRegistro(const QString& ATabela, const QString& APrimeiroCampoChavePrimaria,
                                      const QString& AFiltro) {
    // MIN over no rows gives one row holding null, which reads as absent. Matching rows whose
    // column is null throughout would read the same way, so the column must be one that is not
    // null, as a primary key column is.
    return !rtl::VarIsNullOrEmpty(
        PegarValorCampo(ATabela, QStringLiteral("min(") + APrimeiroCampoChavePrimaria + u')', AFiltro));
}

// In SQL a comparison with "= null" is not true for any row, so "ID = null" has to become "ID is
// null" to find rows without a value. The code searches and the write methods do not pass their
// filters through here; their callers write "is null" themselves.
QString TnDMSQLDataSet::VerificarComandoFiltro(const QString& AFiltro) {
    return nUtilDB::CorrigirIgualNull(AFiltro);
}

// --- Codes ---------------------------------------------------------------------------------------

Int64 TnDMSQLDataSet::LerAgregado(const char* Rotina, const QString& AFuncao, const QString& ATabela,
                                  const QString& ACampo, const QString& AFiltro, Int64 ASeNulo) {
    // Called for its effect: it attaches a connection or raises under the name in Rotina. ATabela
    // follows FROM unchanged below, so "~" has no special meaning here.
    ConexaoDoModulo(nSQLDataSet, Rotina);
    nSQLDataSet->Close();
    nSQLDataSet->SetCommandText(QStringLiteral("SELECT ") + AFuncao + u'(' + ACampo +
                                QStringLiteral(") FROM ") + ATabela +
                                ClausulaWhere(QStringLiteral(" WHERE "), AFiltro));
    Int64 Valor = ASeNulo;
    try {
        nSQLDataSet->Open();
        // An aggregate without GROUP BY returns one row even when no row matches, so the field is
        // read without an Eof test and its null becomes ASeNulo.
        Valor = Codigo(nSQLDataSet->Fields()->Fields(0), ASeNulo);
    } catch (...) {
        // The query is closed for the next operation and the error goes on without the SQL prefix.
        Fechar();
        throw;
    }
    Fechar();
    return Valor;
}

Int64 TnDMSQLDataSet::PegarProximoCodigoSomente(const QString& ATabela, const QString& ACampo,
                                                const QString& AFiltro) {
    // A MAX of 41 gives 42, and an empty table gives 0 + 1 = 1. Nothing is reserved in the
    // database: the same code is answered until a row with a higher or equal one is there.
    return LerAgregado("PegarProximoCodigoSomente", QStringLiteral("MAX"), ATabela, ACampo, AFiltro, 0) + 1;
}

Int64 TnDMSQLDataSet::PegarProximoCodigo(const QString& ATabela, const QString& ACampo,
                                         const QString& AFiltro, Int64 AMaximo, Int64 AMinimo) {
    Int64 Proximo = PegarProximoCodigoSomente(ATabela, ACampo, AFiltro);
    // An AMaximo of 1 or less means no range, and AMinimo is then ignored too. For the range
    // 100..199, a MAX of 150 gives 151, which is returned; a MAX of 199 gives 200 and an empty
    // table gives 1, and both go on to the gap search.
    if (AMaximo <= 1 || (Proximo <= AMaximo && Proximo >= AMinimo)) {
        return Proximo;
    }
    // Out of the range: the first gap from its start.
    Proximo = PegarCodigoVago(ATabela, ACampo, AFiltro, AMaximo, AMinimo, -1);
    // The search does not stop at AMaximo, so a full range shows as a code beyond it: with 100 to
    // 199 all taken, the answer is 200.
    if (Proximo > AMaximo) {
        throw Exception(QStringLiteral("Não existem mais valores disponíveis no intervalo ") +
                        QString::number(AMinimo) + QStringLiteral("..") + QString::number(AMaximo));
    }
    return Proximo;
}

Integer TnDMSQLDataSet::PegarProximoCodigoInt(const QString& ATabela, const QString& ACampo,
                                              const QString& AFiltro, Integer AMaximo, Integer AMinimo) {
    // The work is done in 64 bits, so a MAX of 2147483647 gives 2147483648 without wrapping and
    // can still be replaced by a gap when AMaximo sets a range. Just the final code is narrowed.
    return nUtil::Int64ToInt(PegarProximoCodigo(ATabela, ACampo, AFiltro, AMaximo, AMinimo));
}

// Walks the taken codes in ascending order beside a candidate: a lower code is passed over, an
// equal one moves the candidate up by one, and a higher one proves the candidate free. With
// AMinimo 1 and codes 1, 2, 2, 4 the candidate goes 1, 2, 3; the second 2 changes nothing, and 4
// ends the walk with 3.
Int64 TnDMSQLDataSet::PegarCodigoVago(const QString& ATabela, const QString& ACampo, const QString& AFiltro,
                                      Int64 /*AMaximo*/, Int64 AMinimo, Int64 AAnterior) {
    ConexaoDoModulo(nSQLDataSet, "PegarCodigoVago");
    QString Filtro = AFiltro;
    // A negative AAnterior means no previous code. With 5, codes up to 5 stay out of the query and
    // the search begins at 6.
    if (AAnterior >= 0) {
        nUtil::ConcatenarComSeparador(Filtro,
                                      u'(' + ACampo + QStringLiteral(" > ") +
                                          nUtil::ValorParaSQL(QVariant::fromValue<qlonglong>(AAnterior)) +
                                          u')',
                                      QStringLiteral(" and "));
    }
    nSQLDataSet->Close();
    // The walk depends on this ascending order; without it a high code read early would end the
    // search before the lower ones were seen.
    nSQLDataSet->SetCommandText(QStringLiteral("SELECT ") + ACampo + QStringLiteral(" FROM ") + ATabela +
                                ClausulaWhere(QStringLiteral(" WHERE "), Filtro) +
                                QStringLiteral(" ORDER BY 1"));
    // Forward only, in large fetches: the codes are read once and not kept.
    TFDFetchOptions* Opcoes = nSQLDataSet->FetchOptions();
    // The query is shared with the other methods, so its settings are saved here and put back on
    // success and on error alike.
    const bool Unidirecional = Opcoes->Unidirectional();
    const Integer Bloco = nSQLDataSet->BlockReadSize();
    const bool SemProgresso = nSQLDataSet->IgnorarProgRadial;
    Opcoes->SetUnidirectional(true);
    nSQLDataSet->SetBlockReadSize(LinhasPorBusca);
    nSQLDataSet->IgnorarProgRadial = true;
    const auto Restaurar = [&] {
        // Closing comes first, so the settings are put back on a closed query, as they were
        // changed on one.
        Fechar();
        Opcoes->SetUnidirectional(Unidirecional);
        nSQLDataSet->SetBlockReadSize(Bloco);
        nSQLDataSet->IgnorarProgRadial = SemProgresso;
    };
    // AMinimo 10 with AAnterior 14 starts at 15; with AAnterior -1 it starts at 10. An AMinimo of
    // -5 with AAnterior -1 starts at 0.
    Int64 Candidato = std::max(AMinimo, AAnterior + 1);
    try {
        nSQLDataSet->Open();
        const TField* Campo = nSQLDataSet->Fields()->Fields(0);
        for (; !nSQLDataSet->Eof(); nSQLDataSet->Next()) {
            // A null code counts as one below the candidate, so it is passed over whether the
            // database sorts nulls first or last.
            const Int64 Valor = Codigo(Campo, Candidato - 1);
            if (Valor > Candidato) {
                break;
            }
            if (Valor == Candidato) {
                ++Candidato;
            }
        }
    } catch (...) {
        Restaurar();
        throw;
    }
    Restaurar();
    return Candidato;
}

Int64 TnDMSQLDataSet::PegarPrimeiroCodigo(const QString& ATabela, const QString& ACampo,
                                          const QString& AFiltro) {
    return LerAgregado("PegarPrimeiroCodigo", QStringLiteral("MIN"), ATabela, ACampo, AFiltro, 0);
}

// --- Writes --------------------------------------------------------------------------------------

void TnDMSQLDataSet::RodarComPrefixo(const QString& SQL, const std::function<void()>& Corpo) {
    // Callers run ConexaoDoModulo first, so nSQLDataSet exists here. Corpo must copy what it needs
    // out of the query before returning, because Fechar follows at once.
    try {
        nSQLDataSet->Close();
        nSQLDataSet->SetCommandText(SQL);
        Corpo();
        Fechar();
    } catch (Exception& E) {
        Fechar();
        Prefixar(E, nSQLDataSet);
        // E refers to the thrown object itself, so the bare throw passes it on with the changed
        // message; throwing E by name would copy it as a plain Exception.
        throw;
    }
}

Integer TnDMSQLDataSet::Executar(const QString& SQL, const char* Rotina) {
    ConexaoDoModulo(nSQLDataSet, Rotina);
    Integer Linhas = 0;
    RodarComPrefixo(SQL, [&] { Linhas = nSQLDataSet->ExecSQL(); });
    return Linhas;
}

bool TnDMSQLDataSet::UpDateValorCampo(const QString& ATabela, const QString& ACampo, const QString& AValor,
                                      const QString& AFiltro) {
    // Dropped before the statement runs, so a failure costs no more than a fresh read later. False
    // means that no row matched, since an error raises instead. A blank AFiltro updates the whole
    // table.
    LimparCacheTabela(ATabela);
    return Executar(QStringLiteral("UpDate ") + ATabela + QStringLiteral(" Set ") + ACampo +
                        QStringLiteral(" = ") + AValor + ClausulaWhere(QStringLiteral(" WHERE "), AFiltro),
                    "UpDateValorCampo") > 0;
}

bool TnDMSQLDataSet::InsertRegistro(const QString& ATabela, const QString& ACampos, const QString& AValores) {
    LimparCacheTabela(ATabela);
    // Without a column list, AValores has to follow the table's own column order.
    const QString Campos =
        ACampos.trimmed().isEmpty() ? QString() : QStringLiteral(" ( ") + ACampos + QStringLiteral(" )");
    return Executar(QStringLiteral("Insert into ") + ATabela + Campos + QStringLiteral(" values ( ") +
                        AValores + QStringLiteral(" )"),
                    "InsertRegistro") > 0;
}

Integer TnDMSQLDataSet::LimpaRegistro(const QString& ATabela, const QString& AFiltro) {
    LimparCacheTabela(ATabela);
    // A blank AFiltro adds no WHERE, so the whole table is emptied.
    return Executar(
        QStringLiteral("Delete From ") + ATabela + ClausulaWhere(QStringLiteral(" WHERE "), AFiltro),
        "LimpaRegistro");
}

// --- Rows ----------------------------------------------------------------------------------------

bool TnDMSQLDataSet::PegarRegistroSQL(const QString& ASQL, TnClientDataSet*& ACDS) {
    ConexaoDoModulo(nSQLDataSet, "PegarRegistroSQL");
    // Noted before ACDS is assigned, because afterwards the pointer no longer tells who made the
    // dataset, and the error path needs to know.
    const bool Criado = ACDS == nullptr;
    bool Achou = false;
    try {
        nSQLDataSet->Close();
        nSQLDataSet->SetCommandText(ASQL);
        nSQLDataSet->Open();
        // Done after Open, when the query's column definitions describe the result to copy.
        if (Criado) {
            ACDS = new TnClientDataSet;
            ACDS->FieldDefs()->Assign(nSQLDataSet->FieldDefs());
            ACDS->CreateDataSet();
            const TnOrdemSQL Ordem = nFDQuery_U::PegarIndicePeloOrderBy(ASQL, *nSQLDataSet);
            // The index keeps the client dataset in the order the SELECT asked for; without an
            // ORDER BY to translate, rows stay as they were appended.
            if (!Ordem.Vazia()) {
                ACDS->AddIndex(QStringLiteral("ORDEM"), Ordem.Campos, {}, Ordem.CamposDescendentes);
                ACDS->SetIndexName(QStringLiteral("ORDEM"));
            }
        }
        for (; !nSQLDataSet->Eof(); nSQLDataSet->Next()) {
            ACDS->Append();
            try {
                nUtilDB::CopiarCampos(nSQLDataSet, ACDS, true);
            } catch (...) {
                // A failed copy discards the half-filled row and ends the whole operation, unlike
                // a refused Post, which loses one row.
                ACDS->Cancel();
                throw;
            }
            try {
                ACDS->Post();
            } catch (const Exception&) {
                // A row the target refuses (one it holds already, say) is skipped.
                ACDS->Cancel();
            }
            // Set for a skipped row too, so True says that the SELECT returned something, not that
            // ACDS grew.
            Achou = true;
        }
        Fechar();
    } catch (Exception& E) {
        Fechar();
        // A dataset passed in by the caller is kept, together with the rows appended before the
        // error.
        if (Criado) {
            delete ACDS;
            ACDS = nullptr;
        }
        Prefixar(E, nSQLDataSet);
        throw;
    }
    return Achou;
}

bool TnDMSQLDataSet::PegarRegistro(const QString& ATabela, const QString& ACampo, const QString& AFiltro,
                                   const QString& AOrderBy, TnClientDataSet*& ACDS) {
    const TnSQLConnection* Conexao = ConexaoDoModulo(nSQLDataSet, "PegarRegistro");
    // With a blank AOrderBy, "ID, NOME" is ordered by ID. The cut is made at the first comma
    // wherever it stands, so a first column such as "coalesce(A, 0)" needs an explicit AOrderBy.
    const QString Ordem = AOrderBy.trimmed().isEmpty() ? ACampo.section(u',', 0, 0).trimmed() : AOrderBy;
    return PegarRegistroSQL(QStringLiteral("select ") + ACampo +
                                ClausulaFrom(Conexao, ATabela, QStringLiteral(" from ")) +
                                ClausulaWhere(QStringLiteral(" where "), VerificarComandoFiltro(AFiltro)) +
                                QStringLiteral(" order by ") + Ordem,
                            ACDS);
}

Integer TnDMSQLDataSet::PegarListaTabelas(TStrings* ALista) {
    // Asks the connection directly, so the shared query is not closed and keeps its command text.
    ConexaoDoModulo(nSQLDataSet, "PegarListaTabelas")->GetTableNames(ALista, false);
    return ALista->Count();
}
