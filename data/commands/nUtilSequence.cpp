/*
 * Builds and runs the SQL that reads, reserves, creates and sets sequences in the dialect reported
 * by nDMConexao_U::TipoCon. Each public function that puts a name into SQL validates it first,
 * because names are inserted as plain text. PegarProximoValor and AtualizarSequence share one
 * pattern: try, recognise a missing sequence from the error, call CriarSequence, then try once
 * more. Reading, creating and setting go through the module unless a connection is given, whereas
 * range reservation uses the worker connection under its lock. CriarSequence ends in
 * AjustarSequenciaLctoCtb, which may call back into AtualizarSequence to set a starting value.
 */
#include "data/commands/nUtilSequence.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nUtilConnectionThread_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtilSequence {

namespace {

// What remains of a name after this prefix is removed must be a company number;
// AjustarSequenciaLctoCtb converts it to an integer.
const QString PrefixoLctoCtb = QStringLiteral("DYN_GENCHAVELCTOCTB_");

// Raises instead of returning null, so callers can use the reference without a check of their own.
TnDMConexao& Modulo() {
    if (nDMConexao_U::nDMConexao == nullptr) {
        throw Exception(QStringLiteral("nUtilSequence: nenhum módulo de conexão."));
    }
    return *nDMConexao_U::nDMConexao;
}

// A missing sequence, by the server's text or the structured kind.
bool SequenciaAusente(const Exception& E) {
    // These tests are case-sensitive and look for fragments of the server's English text. Oracle
    // is matched by its error code, which does not depend on the message language.
    const QString& M = E.Message();
    if (M.contains(QLatin1String("not exist")) || M.contains(QLatin1String("ORA-02289")) ||
        M.contains(QLatin1String("is not defined"))) {
        return true;
    }
    // Firebird 3 and later on SET GENERATOR: "Sequence G not found".
    if (M.contains(QLatin1String("Sequence ")) && M.contains(QLatin1String(" not found"))) {
        return true;
    }
    // The pointer form of dynamic_cast yields null for a plain Exception, so an error without a
    // structured kind counts as some other failure.
    const auto* Motor = dynamic_cast<const EFDDBEngineException*>(&E);
    return Motor != nullptr && Motor->Kind() == ekObjNotExists;
}

// Runs Trabalho in a transaction: the module's (nested) without AConexao, else AConexao's own
// when none runs there. Committed on success, rolled back on failure.
template <class F>
void EmTransacao(TnSQLConnection* AConexao, F&& Trabalho) {
    if (AConexao == nullptr) {
        TnDMConexao& DM = Modulo();
        DM.StartTransaction(1);
        try {
            Trabalho();
            // Commit stays inside the try, so a failing commit is rolled back and passed on like a
            // failure of the work itself.
            DM.Commit(1);
        } catch (...) {
            DM.RollBack(1);
            throw;
        }
        return;
    }
    // A transaction already open on AConexao belongs to the caller: the work joins it, and neither
    // the commit nor the rollback after an error happens here.
    if (AConexao->InTransaction()) {
        Trabalho();
        return;
    }
    AConexao->StartTransaction();
    try {
        Trabalho();
        AConexao->Commit();
    } catch (...) {
        AConexao->Rollback();
        throw;
    }
}

// Chooses the connection by the same null test as EmTransacao, so the statement runs where that
// function opened the transaction. Change both together.
void Executar(TnSQLConnection* AConexao, const QString& SQL) {
    if (AConexao != nullptr) {
        AConexao->ExecuteDirect(SQL);
    } else {
        nUtilDB::ExecutarSQL(SQL);
    }
}

TnSQLConnection* ConexaoOuModulo(TnSQLConnection* AConexao) {
    return AConexao != nullptr ? AConexao : Modulo().nSQLConnection;
}

bool SequenciaPostgreSQLExiste(TnSQLConnection& AConexao, const QString& ANome) {
    TClientDataSet Resultado;
    // to_regclass gives null for an unknown name instead of raising, so the count is simply 0. An
    // error here would abort the PostgreSQL transaction, and the CREATE SEQUENCE that follows in
    // SetarValor could not run in it.
    AConexao.Execute(QStringLiteral("select count(*) QTD from pg_class where relkind = 'S' and "
                                    "oid = to_regclass('%1')")
                         .arg(ANome),
                     nullptr, &Resultado);
    return Resultado.Fields()->Fields(0)->AsInteger() > 0;
}

void SetarValor(const QString& ANome, Int64 AValor, TnSQLConnection* AConexao) {
    const QString Valor = nUtil::ValorParaSQL(QVariant::fromValue<qlonglong>(AValor));
    // The dialect comes from the module's kind, not from AConexao, so a given connection must be
    // to the same kind of database.
    switch (nDMConexao_U::TipoCon()) {
        case TTipoCon::FireBird:
            EmTransacao(AConexao, [&] {
                Executar(AConexao, QStringLiteral("SET GENERATOR ") + ANome + QStringLiteral(" TO ") + Valor + u';');
            });
            return;
        case TTipoCon::PostgreSQL:
            // RESTART keeps the column defaults and grants that a drop would take along.
            EmTransacao(AConexao, [&] {
                // Zero and negative values become 1, the lowest value a sequence made with
                // MINVALUE 1 accepts. With AValor 500 the sequence restarts at 500 and the next
                // NEXTVAL returns 500; with 0 it returns 1.
                const QString Inicio = AValor > 0 ? Valor : QStringLiteral("1");
                if (SequenciaPostgreSQLExiste(*ConexaoOuModulo(AConexao), ANome)) {
                    Executar(AConexao, QStringLiteral("ALTER SEQUENCE ") + ANome + QStringLiteral(" RESTART WITH ") + Inicio);
                } else {
                    Executar(AConexao, QStringLiteral("CREATE SEQUENCE ") + ANome + QStringLiteral(" START ") + Inicio);
                }
            });
            return;
        case TTipoCon::Oracle:
        case TTipoCon::MSSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    EmTransacao(AConexao, [&] {
        // The old sequence has to go first, since its name would block the CREATE. If it does not
        // exist, the drop raises, and AtualizarSequence takes that error as its signal to create
        // the sequence and call again.
        Executar(AConexao, QStringLiteral("drop sequence ") + ANome);
        Executar(AConexao, QStringLiteral("CREATE SEQUENCE ") + ANome + QStringLiteral(" START WITH ") + Valor);
    });
}

}  // namespace

bool EhIdentificador(const QString& ANome) {
    if (ANome.isEmpty()) {
        return false;
    }
    // Only ASCII letters are accepted, so accented letters fail, as do spaces, quotes and dots.
    // "SEQ_CLIENTE" passes, while "DONO.SEQ_CLIENTE" is refused because of the dot. A leading
    // digit is not checked.
    return std::all_of(ANome.begin(), ANome.end(), [](QChar C) {
        return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || (C >= u'0' && C <= u'9') || C == u'_' ||
               C == u'$';
    });
}

void ValidarIdentificador(const QString& ANome, const QString& AMensagem) {
    if (!EhIdentificador(ANome)) {
        throw Exception(AMensagem + ANome);
    }
}

// Returns an expression to embed in a larger statement. Nothing is run here, so a missing sequence
// only shows up when that statement executes.
QString ExpressaoProximoValor(const QString& ANome) {
    ValidarNomeSequencia(ANome);
    switch (nDMConexao_U::TipoCon()) {
        case TTipoCon::Oracle:
            return ANome + QStringLiteral(".NEXTVAL");
        case TTipoCon::MSSQL:
            return QStringLiteral("NEXT VALUE FOR ") + ANome;
        case TTipoCon::PostgreSQL:
            // PostgreSQL folds unquoted names to lower case, so the lower-case literal matches the
            // name that CriarSequence stores.
            return QStringLiteral("NEXTVAL('") + ANome.toLower() + QStringLiteral("')");
        case TTipoCon::FireBird:
        case TTipoCon::OpenOdbc:
            break;
    }
    return QStringLiteral("GEN_ID(") + ANome + QStringLiteral(", 1)");
}

// Gives the same next-value call as ExpressaoProximoValor, split into table and expression for
// PegarValorCampo. Oracle and Firebird get their one-row system tables, so that the sequence
// advances just once per select.
void MontarSelectProximoValor(const QString& ANome, QString& ATabela, QString& AExpressao) {
    ValidarNomeSequencia(ANome);
    switch (nDMConexao_U::TipoCon()) {
        case TTipoCon::Oracle:
            ATabela = QStringLiteral("DUAL");
            AExpressao = ANome + QStringLiteral(".NEXTVAL");
            return;
        case TTipoCon::MSSQL:
            ATabela = QStringLiteral("~");
            AExpressao = QStringLiteral("NEXT VALUE FOR ") + ANome;
            return;
        case TTipoCon::PostgreSQL:
            ATabela = QStringLiteral("~");
            AExpressao = QStringLiteral("NEXTVAL( '") + ANome.toLower() + QStringLiteral("' )");
            return;
        case TTipoCon::FireBird:
        case TTipoCon::OpenOdbc:
            break;
    }
    ATabela = QStringLiteral("RDB$DATABASE");
    AExpressao = QStringLiteral("GEN_ID(") + ANome + QStringLiteral(", 1)");
}

Int64 PegarProximoValor(const QString& ANome) {
    const QString Prefixo = QStringLiteral("Erro ao buscar incremento da sequência ") + ANome;
    QString Tabela;
    QString Expressao;
    MontarSelectProximoValor(ANome, Tabela, Expressao);
    TnDMConexao& DM = Modulo();
    std::unique_ptr<TnDMSQLDataSet> Proprio;
    // The shared dataset is used when there is one; otherwise Proprio owns a temporary one until
    // the function returns.
    TnDMSQLDataSet* Leitor = nDMSQLDataSet_U::nDMSQLDataSet;
    if (Leitor == nullptr) {
        Proprio = std::make_unique<TnDMSQLDataSet>();
        Leitor = Proprio.get();
    }
    // One creation at most: a sequence still missing after it is an error of its own.
    for (bool Criada = false;; Criada = true) {
        try {
            QVariant Valor;
            // Each attempt has its own start and commit or rollback. The inner catch closes the
            // failed attempt before the outer one creates the sequence, so CriarSequence opens its
            // transaction after this one has been ended.
            DM.StartTransaction(1);
            try {
                Valor = Leitor->PegarValorCampo(Tabela, Expressao + QStringLiteral(" chave"), QString());
                DM.Commit(1);
            } catch (...) {
                DM.RollBack(1);
                throw;
            }
            if (rtl::VarIsNull(Valor) || rtl::VarIsEmpty(Valor)) {
                throw Exception(Prefixo + QStringLiteral(", sequência retornou nulo"));
            }
            return Valor.toLongLong();
        } catch (Exception& E) {
            // On the first pass a missing sequence is created and continue sets Criada to true. If
            // the second read also reports it missing, this test fails and the error goes out with
            // the prefix, so the loop cannot run forever.
            if (!Criada && SequenciaAusente(E)) {
                CriarSequence(ANome);
                if (nDMConexao_U::TipoCon() == TTipoCon::MSSQL) {
                    DM.ForceCommitStartTransaction(1);
                }
                continue;
            }
            // E is caught by reference, so the plain throw passes on the same object with the
            // longer message and its original exception type.
            E.SetMessage(Prefixo + QStringLiteral("\r\n") + E.Message());
            throw;
        }
    }
}

void CriarSequence(const QString& ANome, TnSQLConnection* AConexao) {
    ValidarNomeSequencia(ANome);
    QString SQL;
    switch (nDMConexao_U::TipoCon()) {
        case TTipoCon::FireBird:
            SQL = QStringLiteral("CREATE GENERATOR ") + ANome;
            break;
        case TTipoCon::MSSQL:
            SQL = QStringLiteral("CREATE SEQUENCE ") + ANome + QStringLiteral(" MINVALUE 1 INCREMENT BY 1 START WITH 1");
            break;
        case TTipoCon::PostgreSQL:
            SQL = QStringLiteral("CREATE SEQUENCE ") + ANome.toLower() + QStringLiteral(" as bigint MINVALUE 1");
            break;
        case TTipoCon::Oracle:
        case TTipoCon::OpenOdbc:
            // The maximum is 28 nines, far beyond what Int64 can hold, so it is built as text.
            SQL = QStringLiteral("CREATE SEQUENCE ") + ANome + QStringLiteral(" MINVALUE 1 MAXVALUE ") +
                  QString(28, u'9') + QStringLiteral(" INCREMENT BY 1 START WITH 1");
            break;
    }
    EmTransacao(AConexao, [&] { Executar(AConexao, SQL); });
    // Runs after the creation has gone through EmTransacao, because the adjustment may set the new
    // sequence. For names without the LCTOCTB prefix it returns at once.
    AjustarSequenciaLctoCtb(ANome);
}

// The retry mostly serves kinds where setting needs an existing sequence: SET GENERATOR on
// Firebird, the drop on the others. On PostgreSQL, SetarValor already creates a missing sequence
// itself.
void AtualizarSequence(const QString& ANome, Int64 AValor, TnSQLConnection* AConexao) {
    ValidarNomeSequencia(ANome);
    for (bool Criada = false;; Criada = true) {
        try {
            SetarValor(ANome, AValor, AConexao);
            return;
        } catch (Exception& E) {
            if (!Criada && SequenciaAusente(E)) {
                // Created where it is set: a given connection may be another database.
                CriarSequence(ANome, AConexao);
                // The module is tested for null because the work may have run entirely on a given
                // AConexao.
                if (nDMConexao_U::TipoCon() == TTipoCon::MSSQL && nDMConexao_U::nDMConexao != nullptr) {
                    nDMConexao_U::nDMConexao->ForceCommitStartTransaction(1);
                }
                continue;
            }
            E.SetMessage(QStringLiteral("Erro ao atualizar sequência ") + ANome + QStringLiteral("\r\n") + E.Message());
            throw;
        }
    }
}

void AjustarSequenciaLctoCtb(const QString& ANome) {
    if (!ANome.contains(PrefixoLctoCtb)) {
        return;
    }
    QString Resto = ANome;
    // remove changes the string in place, which is why a copy is taken. "DYN_GENCHAVELCTOCTB_7"
    // leaves "7", so company 7 is used in the filter below.
    const Integer Empresa = rtl::StrToInt(Resto.remove(PrefixoLctoCtb, Qt::CaseInsensitive));
    QString Tabela = QStringLiteral("LCTOCTB");
    if (nDMConexao_U::TipoCon() == TTipoCon::MSSQL) {
        // The hint travels with the table name into the query. SQL Server then reads without
        // waiting for other transactions' locks, and rows not yet committed are counted too.
        Tabela += QStringLiteral("  WITH (NOLOCK)");
    }
    std::unique_ptr<TnDMSQLDataSet> Proprio;
    TnDMSQLDataSet* Leitor = nDMSQLDataSet_U::nDMSQLDataSet;
    if (Leitor == nullptr) {
        Proprio = std::make_unique<TnDMSQLDataSet>();
        Leitor = Proprio.get();
    }
    const Int64 Chave = Leitor->PegarProximoCodigoSomente(
        Tabela, QStringLiteral("CHAVELCTOCTB"), QStringLiteral("CODIGOEMPRESA = ") + nUtil::ValorParaSQL(Empresa));
    // With 1 there is nothing to move, since a newly created sequence already yields 1 first.
    // Otherwise the update finds the sequence that CriarSequence has just made, so the calls
    // between these functions come to an end.
    if (Chave != 1) {
        AtualizarSequence(ANome, Chave);
    }
}

// The result has one of two shapes, which PegarFaixaValores tells apart. Firebird and SQL Server
// advance by the whole quantity and return one row with the last value; Oracle and PostgreSQL
// return one row per value.
QString MontarSQLFaixa(const QString& ANome, Integer AQuantidade) {
    ValidarNomeSequencia(ANome);
    QString Modelo;
    switch (nDMConexao_U::TipoCon()) {
        case TTipoCon::FireBird:
            Modelo = QStringLiteral("SELECT GEN_ID(%1, %2) GEN FROM RDB$DATABASE");
            break;
        case TTipoCon::Oracle:
            Modelo = QStringLiteral("SELECT %1.NEXTVAL GEN FROM DUAL CONNECT BY LEVEL <= %2");
            break;
        case TTipoCon::MSSQL:
            Modelo = QStringLiteral(
                "DECLARE @GENFIRST sql_variant, @GENLAST sql_variant; EXEC sp_sequence_get_range @sequence_name = "
                "'%1', @range_size = %2, @range_first_value = @GENFIRST OUTPUT, @range_last_value = @GENLAST "
                "OUTPUT SELECT @GENLAST GEN");
            break;
        case TTipoCon::PostgreSQL:
            Modelo = QStringLiteral("SELECT NEXTVAL('%1') GEN FROM GENERATE_SERIES(1, %2)");
            break;
        case TTipoCon::OpenOdbc:
            throw Exception(QStringLiteral("Tipo de Conexão não Tratado!"));
    }
    // The name is filled in first. A validated name holds no percent sign, so the second arg can
    // only replace the quantity marker.
    return Modelo.arg(ANome).arg(AQuantidade);
}

QList<Int64> PegarFaixaValores(const QString& ANome, Integer AQuantidade, TnSQLConnection* AConexao) {
    QList<Int64> Valores;
    // Zero or a negative quantity reserves one value.
    const Integer Quantidade = std::max(AQuantidade, 1);
    TnUtilConnectionThread* Trabalhador = TnUtilConnectionThread::ConnectionThread();
    // The whole reservation under the worker's lock: the statement runs on the connection itself,
    // which another thread must not use meanwhile.
    const std::lock_guard<std::recursive_mutex> Guarda(Trabalhador->Trava());
    // The connection is set before the transaction starts, so that the transaction opens on it.
    // The guard is declared outside the try, so commit and rollback both happen while the lock is
    // still held.
    Trabalhador->SetConnection(AConexao);
    Trabalhador->StartTransaction(1);
    try {
        const QString SQL = MontarSQLFaixa(ANome, Quantidade);
        TnSQLConnection* Conexao = Trabalhador->GetConnection();
        if (Conexao == nullptr) {
            // Thrown inside the try, so the worker transaction is rolled back and the message gets
            // the sequence name in front.
            throw Exception(QStringLiteral("nenhuma conexão disponível"));
        }
        // Opened here rather than through the ad-hoc query road: that one shows its errors in a
        // dialog, which a worker thread must not do.
        TClientDataSet Resultado;
        Conexao->Execute(SQL, nullptr, &Resultado);
        if (Resultado.RecordCount() == 1) {
            const Int64 Ultimo = Resultado.FieldByName(QStringLiteral("GEN"))->AsLargeInt();
            // A single row carries the last value of the range, and the rest is counted back from
            // it. With quantity 50 and GEN 150 the list is 101 to 150. A quantity of 1 gives just
            // GEN, which is also right for the kinds that return one row per value.
            for (Int64 V = Ultimo - Quantidade + 1; V <= Ultimo; ++V) {
                Valores << V;
            }
        } else {
            for (Resultado.First(); !Resultado.Eof(); Resultado.Next()) {
                Valores << Resultado.FieldByName(QStringLiteral("GEN"))->AsLargeInt();
            }
            // Sorted because the query has no ORDER BY. The values may have gaps, as other
            // sessions can draw from the sequence in between, so they are read row by row and not
            // calculated.
            std::sort(Valores.begin(), Valores.end());
        }
        Trabalhador->Commit(1);
    } catch (Exception& E) {
        Trabalhador->RollBack(1);
        E.SetMessage(QStringLiteral("Erro ao carregar a sequência ") + ANome + QStringLiteral("\r\n") + E.Message());
        throw;
    }
    return Valores;
}

Int64 PegarProximoValorConexao(const QString& ANome, TnSQLConnection* AConexao) {
    const QList<Int64> Valores = PegarFaixaValores(ANome, 1, AConexao);
    // The list is empty only when the query succeeded without rows; the worker transaction is
    // already committed by then.
    if (Valores.isEmpty()) {
        throw Exception(QStringLiteral("Erro ao carregar a sequência ") + ANome + QStringLiteral("\r\nnenhum valor retornado"));
    }
    return Valores.first();
}

}  // namespace nUtilSequence
