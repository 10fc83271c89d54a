/*
 * Turns a SELECT into a filled table in steps whose order matters. The SELECT is first prepared to
 * learn its column names, types and order, then the table is created and committed, then the
 * SELECT's text is split at its top-level UNIONs and each part runs as an insert. The returned
 * query reads the table back and applies the original order again, since stored rows keep none.
 * Both writing steps go through the same transaction wrapper on the connection module, one after
 * the other and never nested.
 */
#include "data/util/nUtilDB/TabelaDoSelect.h"

#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtilSQLToken_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nFDQuery_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Catalogo.h"
#include "data/util/nUtilDB/TiposSQL.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace nUtilDB {
namespace {

// Transaction id of the creation and of the inserts.
constexpr Integer IdTransacaoCopia = 156;

// The first character of the token the reader finds from Posicao (it skips these first).
qsizetype InicioToken(const QString& SQL, qsizetype Posicao) {
    while (Posicao < SQL.size() &&
           (SQL.at(Posicao) == u' ' || SQL.at(Posicao) == u'\t' || SQL.at(Posicao) == u',' ||
            SQL.at(Posicao) == u'\r' || SQL.at(Posicao) == u'\n')) {
        ++Posicao;
    }
    return Posicao;
}

// What the prepared SELECT tells: columns, names and order.
struct TDescricaoSelect {
    // Colunas holds "NAME TYPE" entries for the create statement and Nomes the bare names for the
    // final SELECT, index by index in the same field order.
    QStringList Colunas;
    QStringList Nomes;
    TnOrdemSQL Ordem;
};

// Upper-casing also changes literals, which is harmless here because no rows are read; the inserts
// use the SELECT as written. The dataset goes away with its module on return, so the result holds
// only copied texts.
TDescricaoSelect DescreverSelect(const QString& SQL) {
    const std::unique_ptr<TnDMSQLDataSet> Modulo = std::make_unique<TnDMSQLDataSet>();
    TnSQLDataSet* DS = Modulo->nSQLDataSet;
    const QString Maiusculo = SQL.toUpper();
    // Firebird refuses a UNION ordered by names; the order does not change the columns.
    DS->SetCommandText(nUtil::RemoverOrderBy(Maiusculo));
    DS->FieldDefs()->Update();
    TDescricaoSelect D;
    for (Integer I = 0; I < DS->FieldDefs()->Count(); ++I) {
        TFieldDef* Def = DS->FieldDefs()->Items(I);
        Def->CreateField(DS);
        D.Colunas << Def->Name() + u' ' + GetSQLTypeAtual(*Def);
        D.Nomes << Def->Name();
    }
    D.Ordem = nFDQuery_U::PegarIndicePeloOrderBy(Maiusculo, *DS);
    return D;
}

void ExecutarCriarNoBanco(const QString& Comando) {
    try {
        ExecutarSQL(Comando);
    } catch (Exception& E) {
        // The bare rethrow keeps the exception's own class; exceptions of other families are
        // replaced below by a new Exception with the same text layout.
        E.SetMessage(QStringLiteral("CriarNoBanco\r\n") + E.Message() + QStringLiteral("\r\n") + Comando);
        throw;
    } catch (const std::exception& E) {
        throw Exception(QStringLiteral("CriarNoBanco\r\n") + rtl::ExceptionMessage(E) +
                        QStringLiteral("\r\n") + Comando);
    }
}

// Statements outside a transaction run read-only: the work runs in a read-write transaction of
// the module, committed, rolled back when it raises.
template <class F>
void EmTransacao(TnDMConexao& Conexao, F&& Trabalho) {
    // Starting stands outside the try, so a failed start does not roll back a transaction that
    // never began.
    Conexao.StartTransaction(IdTransacaoCopia);
    try {
        Trabalho();
    } catch (...) {
        Conexao.RollBack(IdTransacaoCopia);
        throw;
    }
    Conexao.Commit(IdTransacaoCopia);
}

}  // namespace

// Walks the tokens with P just past the current one and Inicio at the start of the open part.
// "select 1 union all select 2" gives "select 1 " and " select 2".
QStringList DividirUnion(const QString& SQL) {
    QStringList Partes;
    qsizetype Inicio = 0;
    qsizetype P = 0;
    int Nivel = 0;
    QString Token;
    TnTokenSQL Clausula = ntkDesconhecido;
    for (;;) {
        const qsizetype Antes = P;
        const TnTokenSQL T = nUtilSQLToken_U::ProximoTokenSQL(SQL, P, Token, Clausula);
        if (T == ntkFim) {
            break;
        }
        if (T == ntkAbreParenteses) {
            ++Nivel;
        } else if (T == ntkFechaParenteses) {
            // The floor of 0 keeps a stray ")" from hiding later top-level UNIONs behind a
            // negative level.
            Nivel = qMax(Nivel - 1, 0);
        } else if (T == ntkUnion && Nivel == 0) {
            Partes << SQL.mid(Inicio, InicioToken(SQL, Antes) - Inicio);
            // Steps over an ALL so that it does not open the next part, where "insert into T ALL
            // select" would be invalid.
            nUtilSQLToken_U::ProximoTokenEh(SQL, P, Token, QStringLiteral("ALL"), T, idMixCase);
            Inicio = P;
        }
        if (nUtilSQLToken_U::EhClausula(T)) {
            Clausula = T;
        }
    }
    Partes << SQL.mid(Inicio);
    return Partes;
}

QString MontarCreateTableDoSelect(const QString& SQL, const QString& Tabela, bool Temporaria) {
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao == nullptr) {
        throw Exception(QStringLiteral("MontarCreateTableDoSelect: não há módulo de conexão (nDMConexao)."));
    }
    const TTipoCon Tipo = nDMConexao_U::TipoCon();
    // The name is joined unquoted into the create, insert and select texts, so it must be checked
    // first.
    if (!NomeSimplesSQL(Tabela, Tipo)) {
        throw Exception(QStringLiteral("MontarCreateTableDoSelect: nome de tabela inválido: ") + Tabela);
    }
    const QString Nome = Tabela.toUpper();
    const TDescricaoSelect D = DescreverSelect(SQL);

    const bool FireBird = Tipo == TTipoCon::FireBird;
    // Rows of such a table last only as long as the Firebird connection, hence the need for
    // KeepConnection and no reconnecting below. When any condition fails, Temporaria has no effect
    // and an ordinary table is created.
    const bool Global = FireBird && nDMConexao_U::VerCon() >= FireBirdODS11_1v2_1 &&
                        Conexao->nSQLConnection->KeepConnection && Temporaria;
    const QString Criar =
        QStringLiteral("create ") + (Global ? QStringLiteral("GLOBAL TEMPORARY") : QString()) +
        QStringLiteral(" table ") + Nome + QStringLiteral(" (") + D.Colunas.join(QStringLiteral(",\r\n")) +
        QStringLiteral(") ") + (Global ? QStringLiteral("ON COMMIT PRESERVE ROWS") : QString());
    const bool Reconectar = FireBird && !Global;
    if (Reconectar) {
        Conexao->Reconectar(500);
    }
    EmTransacao(*Conexao, [&] { ExecutarCriarNoBanco(Criar); });
    if (Reconectar) {
        Conexao->Reconectar(500);
    }
    const QStringList Partes = DividirUnion(SQL);
    // The creation is already committed, so a failed insert leaves the table behind and its name
    // taken. The inserts name no columns: values match by position.
    EmTransacao(*Conexao, [&] {
        for (const QString& Parte : Partes) {
            ExecutarCriarNoBanco(QStringLiteral("insert into ") + Nome + u' ' + Parte);
        }
    });

    QString Resultado =
        QStringLiteral("SELECT ") + D.Nomes.join(QStringLiteral(",\r\n")) + QStringLiteral(" FROM ") + Nome;
    // With Campos "NOME;CODIGO" and CamposDescendentes "NOME" this adds " ORDER BY NOME DESC,
    // CODIGO".
    if (!D.Ordem.Vazia()) {
        const QStringList Descendentes = D.Ordem.CamposDescendentes.split(u';', Qt::SkipEmptyParts);
        QStringList Campos;
        for (const QString& Campo : D.Ordem.Campos.split(u';', Qt::SkipEmptyParts)) {
            Campos << (Descendentes.contains(Campo, Qt::CaseInsensitive) ? Campo + QStringLiteral(" DESC")
                                                                         : Campo);
        }
        Resultado += QStringLiteral(" ORDER BY ") + Campos.join(QStringLiteral(", "));
    }
    return Resultado;
}

}  // namespace nUtilDB
