/*
 * Asks the database catalogue about tables, triggers, columns and primary keys, switches triggers
 * on and off, and checks names before they go into SQL text. Spelling and syntax depend on the
 * connection's TTipoCon, so most routines branch on it or translate Firebird catalogue names
 * through TraduzirCatalogoAtual. The key queries share the program's SQL module, TabelaExiste
 * makes a module of its own, and the trigger and column queries use datasets from AbrirSQLParams
 * that TLiberar frees. AtivarTrigger combines these parts: existence test, name check, command
 * text, then execution.
 */
#include "data/util/nUtilDB/Catalogo.h"

#include <QRegularExpression>
#include <memory>

#include "core/nUtil/LiteraisSQL.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB/Estruturas.h"
#include "data/util/nUtilDB/TiposSQL.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace nUtilDB {
namespace {

qsizetype TamanhoMaximoNome(TTipoCon Tipo) {
    switch (Tipo) {
        case TTipoCon::FireBird:
            return 31;
        case TTipoCon::Oracle:
            return 30;
        case TTipoCon::PostgreSQL:
            return 63;
        case TTipoCon::MSSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    return 128;
}

bool LetraAscii(QChar C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
}

QString Literal(const QString& Texto) {
    return nUtil::ValorParaSQL(Texto);
}

// The datasets of AbrirSQLParams released on every path.
struct TLiberar {
    // A reference to the caller's variable, so LiberarDataSet can set that variable to nil as
    // well.
    TDataSet*& DataSet;
    ~TLiberar() { LiberarDataSet(DataSet); }
};

// The key query of the table through the program's SQL module; Ler gets the open dataset and
// answers whether to go on to the next row.
template <class F>
void LerChavePrimaria(const QString& Tabela, F&& Ler) {
    const QString Nome = Tabela.trimmed();
    // An empty name or one with a point or semicolon ends here without a call to Ler, so the
    // callers return an empty string for it.
    if (Nome.isEmpty() || Nome.contains(u'.') || Nome.contains(u';')) {
        return;
    }
    TnDMSQLDataSet* Modulo = nDMSQLDataSet_U::nDMSQLDataSet;
    if (Modulo == nullptr) {
        throw Exception(QStringLiteral("PegarCamposChavePrimaria: não há módulo SQL (nDMSQLDataSet)."));
    }
    QString SQL;
    MontarSQLEstrutura(SQL, npeTabelaChavePrimaria, Nome, false, false);
    TnSQLDataSet* DataSet = Modulo->nSQLDataSet;
    // The module is shared and may still be open from an earlier use, so it is closed before its
    // text is compared or changed.
    DataSet->Close();
    // The same text again keeps the statement prepared.
    if (DataSet->CommandText() != SQL) {
        DataSet->SetCommandText(SQL);
    }
    if (SQL.isEmpty()) {
        return;
    }
    DataSet->Open();
    try {
        for (; !DataSet->Eof(); DataSet->Next()) {
            // The fourth column of the key query holds the field name; it is trimmed because
            // catalogue names can come padded with blanks. False from Ler ends the loop early, and
            // the Close below still runs.
            if (!Ler(rtl::Trim(DataSet->Fields()->Fields(3)->AsString()))) {
                break;
            }
        }
    } catch (...) {
        DataSet->Close();
        throw;
    }
    DataSet->Close();
}

}  // namespace

// Accepts only names that can stand unquoted: CLIENTE_1 passes, while 1CLIENTE, _CLIENTE and
// "Cliente" with its quotes fail. A name of 31 characters passes for Firebird but not for Oracle.
bool NomeSimplesSQL(const QString& Nome, TTipoCon Tipo) {
    if (Nome.isEmpty() || Nome.size() > TamanhoMaximoNome(Tipo) || !LetraAscii(Nome.front())) {
        return false;
    }
    for (const QChar C : Nome) {
        if (!LetraAscii(C) && !(C >= u'0' && C <= u'9') && C != u'_' && C != u'$') {
            return false;
        }
    }
    return true;
}

namespace {

// Characters of a name once unquoted, the widest of the kind's current servers.
qsizetype TamanhoMaximoNomeObjeto(TTipoCon Tipo) {
    switch (Tipo) {
        case TTipoCon::FireBird:
        case TTipoCon::PostgreSQL:
            return 63;
        case TTipoCon::Oracle:
        case TTipoCon::MSSQL:
        case TTipoCon::OpenOdbc:
            break;
    }
    return 128;
}

// One name of NomeObjetoSQL from P on; P ends past it. False when there is none.
bool LerNomeObjeto(QStringView S, qsizetype& P, TTipoCon Tipo) {
    // P is moved only past a name that was read; after a false result its position means nothing
    // to the caller.
    const qsizetype Maximo = TamanhoMaximoNomeObjeto(Tipo);
    if (P >= S.size()) {
        return false;
    }
    const QChar Abre = S[P];
    // Square brackets quote a name only on SQL Server; for the other kinds "[" is an invalid first
    // character.
    if (Abre == u'"' || (Abre == u'[' && Tipo == TTipoCon::MSSQL)) {
        const QChar Fecha = Abre == u'[' ? QChar(u']') : QChar(u'"');
        qsizetype Tamanho = 0;
        for (qsizetype J = P + 1; J < S.size(); ++J) {
            const QChar C = S[J];
            if (C == Fecha) {
                // A doubled closing character stands for one character of the name and does not
                // end it: "a""b" is read as a name of length 3.
                if (J + 1 < S.size() && S[J + 1] == Fecha) {
                    ++J;
                } else {
                    P = J + 1;
                    // An empty quoted name is refused here, as is one over the limit, which counts
                    // the unquoted characters.
                    return Tamanho > 0 && Tamanho <= Maximo;
                }
            } else if (C.unicode() < 0x20 || C.unicode() == 0x7F) {
                return false;
            }
            ++Tamanho;
        }
        return false;
    }
    // An underscore may open a name here, unlike in NomeSimplesSQL.
    if (!LetraAscii(Abre) && Abre != u'_') {
        return false;
    }
    const qsizetype Inicio = P;
    while (P < S.size() && (LetraAscii(S[P]) || (S[P] >= u'0' && S[P] <= u'9') || S[P] == u'_' || S[P] == u'$')) {
        ++P;
    }
    return P - Inicio <= Maximo;
}

}  // namespace

// With APartes 2, "dbo.CLIENTE" is read up to the point, the point is skipped, and the second name
// ends the text: true. With APartes 1 the same text fails at the point. "dbo." fails too, because
// a name must follow each point.
bool NomeObjetoSQL(QStringView Nome, TTipoCon Tipo, int APartes) {
    qsizetype P = 0;
    for (int Parte = 1;; ++Parte) {
        if (!LerNomeObjeto(Nome, P, Tipo)) {
            return false;
        }
        if (P == Nome.size()) {
            return true;
        }
        if (Parte == APartes || Nome[P] != u'.') {
            return false;
        }
        ++P;
    }
}

void ValidarNomeObjetoSQL(const QString& Nome, TTipoCon Tipo, const QString& AMensagem, int APartes) {
    if (!NomeObjetoSQL(Nome, Tipo, APartes)) {
        throw Exception(AMensagem + Nome);
    }
}

bool TabelaExiste(const QString& Tabela) {
    const auto Modulo = std::make_unique<TnDMSQLDataSet>();
    Modulo->nSQLDataSet->IgnorarProgRadial = true;
    if (nDMConexao_U::nDMConexao != nullptr) {
        Modulo->nSQLDataSet->SetSQLConnection(nDMConexao_U::nDMConexao->nSQLConnection);
    }
    const QString Catalogo = TraduzirCatalogoAtual(QStringLiteral("RDB$RELATIONS"));
    const QString Coluna = TraduzirCatalogoAtual(QStringLiteral("RDB$RELATION_NAME"));
    // Both sides are upper-cased, so " cliente " finds CLIENTE. The value read is the name column
    // itself, so a null or unassigned result means that no row matched.
    const QVariant Valor =
        Modulo->PegarValorCampo(Catalogo, Coluna,
                                QStringLiteral(" UPPER(") + Coluna + QStringLiteral(") = ") +
                                    Literal(rtl::UpperCase(Tabela.trimmed())));
    return !rtl::VarIsNull(Valor) && !rtl::VarIsClear(Valor);
}

QString SQLTriggerExiste(const QString& Trigger, TTipoCon Tipo) {
    switch (Tipo) {
        case TTipoCon::FireBird:
            return QStringLiteral("select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = ") + Literal(Trigger);
        case TTipoCon::Oracle:
        case TTipoCon::OpenOdbc:
            return QStringLiteral("select 1 from all_triggers where trigger_name = ") + Literal(Trigger);
        case TTipoCon::MSSQL:
            return QStringLiteral("select 1 from sys.objects where type = 'TR' and Name = ") + Literal(Trigger);
        case TTipoCon::PostgreSQL:
            break;
    }
    // PostgreSQL folds unquoted names to lower case, so the name is lowered to match the
    // catalogue; the other kinds get it as given.
    return QStringLiteral("select 1 from information_schema.triggers where trigger_name = ") +
           Literal(rtl::LowerCase(Trigger));
}

bool TriggerExiste(const QString& /*Tabela*/, const QString& Trigger) {
    TDataSet* DataSet = AbrirSQLParams(SQLTriggerExiste(Trigger, nDMConexao_U::TipoCon()), nullptr);
    // AbrirSQLParams returns an open dataset or raises, so it needs no null test here.
    const TLiberar Liberar{DataSet};
    return !DataSet->IsEmpty();
}

bool CampoNaoNulo(const QString& Tabela, const QString& Campo) {
    const bool PostgreSQL = nDMConexao_U::TipoCon() == TTipoCon::PostgreSQL;
    const QString NomeTabela = PostgreSQL ? rtl::LowerCase(Tabela) : Tabela;
    const QString NomeCampo = PostgreSQL ? rtl::LowerCase(Campo) : Campo;
    QString SQL;
    MontarSQLEstrutura(SQL, npeTabelaCampo, QString(), false, true);
    static const QRegularExpression OrderBy(QStringLiteral("order by "),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch M = OrderBy.match(SQL);
    if (M.hasMatch()) {
        // The conditions are spliced in ahead of the first ORDER BY, which is written back at
        // their end. They start with "and" and use the alias tabfld, so the query from
        // MontarSQLEstrutura must already have a WHERE clause and that alias.
        SQL.replace(M.capturedStart(), M.capturedLength(),
                    QStringLiteral(" and tabfld.") + TraduzirCatalogoAtual(QStringLiteral("RDB$RELATION_NAME")) +
                        QStringLiteral(" = ") + Literal(NomeTabela) + QStringLiteral(" and tabfld.") +
                        TraduzirCatalogoAtual(QStringLiteral("RDB$FIELD_NAME")) + QStringLiteral(" = ") +
                        Literal(NomeCampo) + QStringLiteral(" order by "));
    }
    TDataSet* DataSet = AbrirSQLParams(SQL, nullptr, false, false, -1, QString(), nullptr, true);
    const TLiberar Liberar{DataSet};
    // A missing column is reported as an error, since returning false would say that the column
    // exists and accepts nulls.
    if (DataSet->Eof()) {
        MostrarErroSQL(Exception(QStringLiteral("CampoNaoNulo: coluna não encontrada: ") + Tabela + u'.' + Campo));
        rtl::Abort();
    }
    return DataSet->FieldByName(QStringLiteral("NULO"))->AsString() == QStringLiteral("1");
}

QString SQLAtivarTrigger(const QString& Tabela, const QString& Trigger, bool Ativar, TTipoCon Tipo) {
    switch (Tipo) {
        case TTipoCon::FireBird:
            // The two-argument form of arg() fills both places in one pass, so a "%2" inside the
            // trigger name is not replaced again.
            return QStringLiteral("ALTER TRIGGER %1 %2")
                .arg(Trigger, Ativar ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE"));
        case TTipoCon::Oracle:
        case TTipoCon::OpenOdbc:
            return QStringLiteral("ALTER TRIGGER %1 %2")
                .arg(Trigger, Ativar ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE "));
        case TTipoCon::MSSQL:
        case TTipoCon::PostgreSQL:
            break;
    }
    // Only this form names the table. The trigger is lowered for PostgreSQL just as in
    // SQLTriggerExiste, so the command meets the name that was found.
    return QStringLiteral("ALTER TABLE %1 %2 TRIGGER %3")
        .arg(Tabela, Ativar ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE "),
             Tipo == TTipoCon::PostgreSQL ? rtl::LowerCase(Trigger) : Trigger);
}

bool AtivarTrigger(const QString& Tabela, const QString& Trigger, bool Ativar) {
    // A trigger that does not exist counts as done; real failures leave this function as
    // exceptions, so the result is true on each normal return.
    if (!TriggerExiste(Tabela, Trigger)) {
        return true;
    }
    TnDMConexao* Conexao = nDMConexao_U::nDMConexao;
    if (Conexao == nullptr) {
        throw Exception(QStringLiteral("AtivarTrigger: não há módulo de conexão (nDMConexao)."));
    }
    const TTipoCon Tipo = Conexao->nSQLConnection->TipoCon();
    // The table name goes unquoted into the command for these two kinds only, so only there must
    // it be simple. "dbo.CLIENTE" is refused because of its point.
    if ((Tipo == TTipoCon::MSSQL || Tipo == TTipoCon::PostgreSQL) && !NomeSimplesSQL(Tabela, Tipo)) {
        throw Exception(QStringLiteral("AtivarTrigger: nome de tabela inválido: ") + Tabela);
    }
    const QString SQL = SQLAtivarTrigger(Tabela, Trigger, Ativar, Tipo);
    // On SQL Server the command runs without a transaction started here; the other kinds wrap it
    // in one.
    if (Tipo == TTipoCon::MSSQL) {
        ExecutarSQL(SQL);
        return true;
    }
    Conexao->StartTransaction(1);
    try {
        ExecutarSQL(SQL);
        Conexao->Commit(1);
    } catch (...) {
        // Ends the transaction before the error goes on, so a failed command does not leave it
        // open. The number must be the one given to StartTransaction.
        Conexao->RollBack(1);
        throw;
    }
    return true;
}

QString PegarCamposChavePrimaria(const QString& Tabela) {
    QStringList Campos;
    LerChavePrimaria(Tabela, [&Campos](const QString& Campo) {
        Campos << Campo;
        // True asks for the next row, so all columns of a composite key are collected in query
        // order, for example "EMPRESA, CODIGO". MontarWhereParams splits on the same separator.
        return true;
    });
    return Campos.join(QStringLiteral(", "));
}

QString PegarCampoChavePrimaria(const QString& Tabela) {
    QString Primeiro;
    LerChavePrimaria(Tabela, [&Primeiro](const QString& Campo) {
        Primeiro = Campo;
        // False stops after the first row; a table without a key leaves the result empty.
        return false;
    });
    return Primeiro;
}

QString MontarWhereParams(const QString& Campos) {
    if (Campos.isEmpty()) {
        return QString();
    }
    QStringList Partes;
    // "EMPRESA, CODIGO" becomes "EMPRESA = :EMPRESA and CODIGO = :CODIGO". The separator must be a
    // comma and one space: "A,B" would be taken as a single name.
    for (const QString& Campo : Campos.split(QStringLiteral(", "))) {
        Partes << Campo + QStringLiteral(" = :") + Campo;
    }
    return Partes.join(QStringLiteral(" and "));
}

QString TrocarAcentosPorCoringa(const QString& Texto) {
    QString R;
    R.reserve(Texto.size());
    for (qsizetype I = 0; I < Texto.size(); ++I) {
        const QChar C = Texto.at(I);
        // Characters up to the no-break space (0xA0) are kept; each one above becomes "_", which
        // matches any one character in LIKE, so "JOSÉ" gives "JOS_".
        if (C.unicode() <= 0xA0) {
            R += C;
            continue;
        }
        R += u'_';
        // A surrogate pair is one character in two units, so its second half is skipped and the
        // pair gives one "_", not two.
        if (C.isHighSurrogate() && I + 1 < Texto.size() && Texto.at(I + 1).isLowSurrogate()) {
            ++I;
        }
    }
    return R;
}

}  // namespace nUtilDB
