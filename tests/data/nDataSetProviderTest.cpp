// TnDataSetProvider and TnDMDataSet on embedded Firebird and the PostgreSQL server of
// scripts/test-env (TARNEX_TEST_FB_DIR, TARNEX_TEST_PG); without them the tests fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMDataSet_U.h"
#include "data/datasets/nDataSetProvider_U.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "tests/data/BancosTeste.h"

namespace {

using bancoteste::ErroDe;
using testutil::RequireEnv;

// Builds the key that a trace line starts with: the hash of the text in decimal, filled with zeros
// on the left to ten digits, so 1234 gives "0000001234".
QString Chave(const QString& Texto) {
    return QStringLiteral("%1").arg(nUtil::HashTexto(Texto), 10, 10, QChar(u'0'));
}

// The general-log entries of the provider's trace.
QStringList LinhasGR() {
    // The log isn't cleared between calls, so the result grows through a test and new entries are
    // found at the end.
    QStringList R;
    for (const QString& L : bancoteste::Geral())
        if (L.startsWith(QStringLiteral("GR: ")) || L.startsWith(QStringLiteral("GR. ")))
            R << L;
    return R;
}

// A source whose server refuses the provider's own re-read by key ("select * from T where
// CODIGO = ?"), as a view or procedure source would; the statements it ran are kept.
class TOrigemSemReleitura : public TnSQLDataSet {
public:
    // Holds the statements that asked for a result set, in the order they ran, including those
    // that were refused.
    QStringList Comandos;
    Integer PSExecuteStatement(const QString& SQL, const TParams* Params,
                               std::unique_ptr<TDataSet>* ResultSet = nullptr) override {
        // Statements run without a result set, such as the delete in the failure test, pass
        // straight through and aren't recorded.
        if (ResultSet != nullptr) {
            // Recorded before the refusal below, so a refused statement is listed too.
            Comandos << SQL;
            if (SQL.contains(u'?'))
                rtl::DatabaseError(QStringLiteral("releitura recusada"));
        }
        return TnSQLDataSet::PSExecuteStatement(SQL, Params, ResultSet);
    }
};

// Gives each test fresh logs and an empty temporary directory, and helpers that build a small
// database and open a client over it. The databases a test creates are noted in Esquema and
// Arquivos, which TearDown uses to remove them.
class nDataSetProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        nTipos::ResetTipoConAtual();
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        // Removed and created again so that files from an earlier test can't reach this one.
        QDir(nUtil::PegarDirTemp()).removeRecursively();
        QDir().mkpath(nUtil::PegarDirTemp());
    }
    void TearDown() override {
        // Banco and EsquemaPg note the name before they create anything, so a setup that fails
        // halfway is still cleaned up here.
        bancoteste::ApagarBancos(Esquema, Arquivos);
        bancoteste::RestaurarModos();
    }
    // A new embedded Firebird file: T (CODIGO key, NOME, ALTERADO set to 'S' by a BEFORE
    // UPDATE trigger) with rows 5 and 6, and t (a, v) with three rows.
    QString Banco() {
        // The process id keeps parallel runs apart and the counter keeps databases within one run
        // apart, as in prov_4321_1.fdb and prov_4321_2.fdb.
        const QString Caminho =
            RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/prov_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
        Arquivos << Caminho;
        bancoteste::CriarFirebirdEmbutido(
            Caminho,
            {QStringLiteral("create table T (CODIGO integer not null primary key, NOME varchar(20), ALTERADO char(1))"),
             QStringLiteral("create trigger T_BU for T before update as begin new.ALTERADO = 'S'; end"),
             QStringLiteral("insert into T values (5, 'cinco', 'N')"),
             QStringLiteral("insert into T values (6, 'seis', 'N')"),
             QStringLiteral("create table t2 (a integer, v varchar(10))"),
             QStringLiteral("insert into t2 values (1, 'um')"), QStringLiteral("insert into t2 values (2, 'dois')"),
             QStringLiteral("insert into t2 values (3, 'tres')")});
        return Caminho;
    }
    // Source on C over T read through "where 1 = 0", unidirectional, ALTERADO refreshed on
    // update; Client opened with every row, the source's text put back for the updates.
    void Preparar(TnSQLConnection& C, TnSQLDataSet& Origem, TnDataSetProvider& P, TClientDataSet& Client,
                  bool Chave = true, const QString& T = QStringLiteral("T")) {
        Origem.SetSQLConnection(&C);
        Origem.FetchOptions()->SetUnidirectional(true);
        // Has to match the condition in SemLinhas: the tests expect "where 1 = 0" in the source's
        // text to become "where CODIGO = 5" in the re-read.
        Origem.WhereNaoTrazNada = QStringLiteral("1 = 0");
        const QString SemLinhas = QStringLiteral("select * from ") + T + QStringLiteral(" where 1 = 0");
        Origem.SetCommandText(SemLinhas);
        P.SetDataSet(&Origem);
        P.SetOptions(TProviderOptions{poPropogateChanges, poAllowCommandText});
        // Done in AfterOpen because the fields can be looked up only once the dataset is open, and
        // it runs again at each opening. Origem is held by reference and Chave by value, since the
        // handler outlives this call but not the dataset.
        Origem.AfterOpen = [&Origem, Chave](TDataSet*) {
            // The flag is added to those already set. It makes the provider fetch ALTERADO again
            // after an update, and that need is what sets off the re-read by key.
            Origem.FieldByName(QStringLiteral("ALTERADO"))->SetProviderFlags(
                Origem.FieldByName(QStringLiteral("ALTERADO"))->ProviderFlags() + TProviderFlags{pfRefreshOnUpdate});
            // Leaves out pfInKey, so CODIGO can still be updated and compared but no longer counts
            // as a key.
            if (!Chave)
                Origem.FieldByName(QStringLiteral("CODIGO"))->SetProviderFlags(TProviderFlags{pfInUpdate, pfInWhere});
        };
        Client.SetProvider(&P);
        // poAllowCommandText lets this text reach the source through the provider, so the client
        // gets both rows although the source's own text selects none.
        Client.SetCommandText(QStringLiteral("select * from ") + T + QStringLiteral(" order by CODIGO"));
        Client.Open();
        Origem.SetCommandText(SemLinhas);
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_EQ(Client.RecordCount(), 2);
    }
    // A Firebird file of Banco, the source, its provider and the client opened by Preparar.
    struct TCenario {
        // Members are destroyed in reverse order, so the client goes first, then the provider and
        // the source, and the connection last. Keep each object after the ones it uses.
        TnSQLConnection C;
        TOrigemSemReleitura Origem;
        TnDataSetProvider P;
        TClientDataSet Client;
    };
    // The scenario lives on the heap because the provider, the client and the AfterOpen handler
    // hold addresses of its members; moving the struct would leave them pointing at the old place.
    std::unique_ptr<TCenario> Cenario(bool Chave = true) {
        auto S = std::make_unique<TCenario>();
        bancoteste::ConfigurarFirebird(S->C, Banco());
        S->C.Open();
        Preparar(S->C, S->Origem, S->P, S->Client, Chave);
        return S;
    }
    // Changes the row in the client only. The server sees nothing until ApplyUpdates is called.
    static void Editar(TClientDataSet& Client, Integer Codigo, const QString& Nome) {
        // Without this check a missing code would lead to an edit of whatever row is current.
        ASSERT_TRUE(Client.Locate(QStringLiteral("CODIGO"), Codigo, {}));
        Client.Edit();
        Client.FieldByName(QStringLiteral("NOME"))->SetAsString(Nome);
        Client.Post();
    }

    // A schema on the PostgreSQL server with the T of Banco; answers "schema.T".
    QString EsquemaPg() {
        Esquema = QStringLiteral("prov_%1_%2").arg(getpid()).arg(++Sequencia);
        TFDConnection Pg;
        bancoteste::Configurar(Pg, bancoteste::PgParams());
        // Process ids are reused, so a schema left by an interrupted run may carry the same name.
        Pg.ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(Esquema));
        Pg.ExecSQL(QStringLiteral("create schema %1").arg(Esquema));
        const QString T = Esquema + QStringLiteral(".T");
        Pg.ExecSQL(QStringLiteral("create table %1 (CODIGO integer not null primary key, NOME varchar(20), ALTERADO char(1))").arg(T));
        // A BEFORE trigger in PostgreSQL writes the row it returns, so without "return new" the
        // update would be dropped.
        Pg.ExecSQL(QStringLiteral("create function %1.alterado() returns trigger as $$ begin new.ALTERADO := 'S'; "
                                  "return new; end $$ language plpgsql").arg(Esquema));
        Pg.ExecSQL(QStringLiteral("create trigger T_BU before update on %1 for each row execute function %2.alterado()")
                       .arg(T, Esquema));
        Pg.ExecSQL(QStringLiteral("insert into %1 values (5, 'cinco', 'N'), (6, 'seis', 'N')").arg(T));
        return T;
    }

    QString Esquema;
    QStringList Arquivos;
    // Shared by the tests of the process and never reset, so names don't repeat from one test to
    // the next.
    static inline int Sequencia = 0;
};

TEST_F(nDataSetProviderTest, FetchTraceBeforeAndAfterEachPacketOnlyWithTheLogOn) {
    // The first fetch runs with the log off and must return its rows without leaving a trace line.
    bancoteste::DesligarLogs();
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco());
    C.Open();
    TnSQLDataSet Q;
    Q.SetSQLConnection(&C);
    Q.SetCommandText(QStringLiteral("select a, v from t2\r\norder by a"));
    TnDataSetProvider P;
    P.SetDataSet(&Q);
    Integer Enviados = 0;
    // A count of -1 asks for all remaining rows, here the three of t2.
    P.GetRecords(-1, Enviados, TGetRecordOptions{grMetaData, grReset});
    EXPECT_EQ(Enviados, 3);
    EXPECT_TRUE(LinhasGR().isEmpty());

    bancoteste::LigarLogs();
    // Asks for a packet of 2 out of 3 rows; the closing line must report the 2 sent and not the
    // size of the table.
    P.GetRecords(2, Enviados, TGetRecordOptions{grMetaData, grReset});
    // The key is taken from the raw text with its line break, while the text after it is shown on
    // one line with a space in its place.
    const QString Descricao = Chave(Q.CommandText()) + QStringLiteral(" select a, v from t2 order by a");
    QStringList G = LinhasGR();
    ASSERT_EQ(G.size(), 2) << G.join(u'\n').toStdString();
    EXPECT_EQ(G[0], QStringLiteral("GR: ") + Descricao);
    // The time and the figure after the comma differ in each run, so only their shape is matched.
    // The description is escaped because it is literal text inside a pattern.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^GR\. 2 \d\d:\d\d:\d\d,[0-9.#]+ )") +
                                   QRegularExpression::escape(Descricao) + u'$')
                    .match(G[1])
                    .hasMatch())
        << G[1].toStdString();

    // The same one-line text, another key.
    Q.Close();
    Q.SetCommandText(QStringLiteral("select a, v from t2 order by a"));
    P.GetRecords(-1, Enviados, TGetRecordOptions{grReset});
    G = LinhasGR();
    // Two lines from the fetch before and two from this one.
    ASSERT_EQ(G.size(), 4);
    EXPECT_EQ(G[2], QStringLiteral("GR: ") + Chave(Q.CommandText()) + QStringLiteral(" select a, v from t2 order by a"));
    // Both texts look the same in the log; only the key tells them apart, because the line break
    // is part of the hash.
    EXPECT_NE(Chave(Q.CommandText()), Chave(QStringLiteral("select a, v from t2\r\norder by a")));
    EXPECT_TRUE(G[3].startsWith(QStringLiteral("GR. 3 ")));

    // A failing fetch: its "GR: " line and no "GR.".
    Q.Close();
    Q.SetCommandText(QStringLiteral("select nada from t2"));
    EXPECT_FALSE(ErroDe([&] { P.GetRecords(-1, Enviados, TGetRecordOptions{grReset}); }).isEmpty());
    G = LinhasGR();
    // One line more than before: the opening line is written before the fetch, the closing one
    // only after it succeeds.
    ASSERT_EQ(G.size(), 5);
    EXPECT_TRUE(G[4].startsWith(QStringLiteral("GR: ")));
}

// The resolver is asked for again after each change, in both directions, so a resolver kept from
// an earlier setting would be noticed.
TEST_F(nDataSetProviderTest, ResolverFollowsResolveToDataSet) {
    TnDataSetProvider P;
    EXPECT_NE(dynamic_cast<TnSQLResolver*>(&P.Resolver()), nullptr);
    P.SetResolveToDataSet(true);
    EXPECT_NE(dynamic_cast<TnDataSetResolver*>(&P.Resolver()), nullptr);
    P.SetResolveToDataSet(false);
    EXPECT_NE(dynamic_cast<TnSQLResolver*>(&P.Resolver()), nullptr);
}

// The update fires the trigger, ALTERADO has to be read back, and the source refuses the
// provider's statement with "?". The provider then repeats the read with the source's own
// statement and the key written as a literal.
TEST_F(nDataSetProviderTest, KeyFallbackReReadsThroughTheSourceStatement) {
    auto S = Cenario();
    auto& Origem = S->Origem;
    auto& Client = S->Client;
    Editar(Client, 5, QStringLiteral("novo"));
    ASSERT_EQ(Client.ApplyUpdates(0), 0);
    // The row started with 'N' and the client changed only NOME, so 'S' can have come only from
    // the server.
    EXPECT_EQ(Client.FieldByName(QStringLiteral("ALTERADO"))->AsString(), QStringLiteral("S"));
    EXPECT_EQ(Client.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("novo"));
    ASSERT_FALSE(Origem.Comandos.isEmpty());
    EXPECT_EQ(Origem.Comandos.last().trimmed(), QStringLiteral("select * from T where CODIGO = 5"));
}

TEST_F(nDataSetProviderTest, KeyFallbackOnPostgreSQL) {
    TnSQLConnection C;
    const QString T = EsquemaPg();
    bancoteste::Configurar(C, bancoteste::PgParams());
    C.Open();
    TOrigemSemReleitura Origem;
    TnDataSetProvider P;
    TClientDataSet Client;
    Preparar(C, Origem, P, Client, true, T);
    Editar(Client, 5, QStringLiteral("novo"));
    ASSERT_EQ(Client.ApplyUpdates(0), 0);
    EXPECT_EQ(Client.FieldByName(QStringLiteral("ALTERADO"))->AsString(), QStringLiteral("S"));
    ASSERT_FALSE(Origem.Comandos.isEmpty());
    // PostgreSQL folds unquoted names to lower case, so both sides are lowered before they are
    // compared.
    EXPECT_EQ(Origem.Comandos.last().trimmed().toLower(), (QStringLiteral("select * from ") + T + QStringLiteral(" where CODIGO = 5")).toLower());
}

TEST_F(nDataSetProviderTest, KeyFallbackFailures) {
    // The row gone before the re-read (a handler deletes it and takes the change as applied).
    {
        auto S = Cenario();
        auto& Origem = S->Origem;
        auto& P = S->P;
        auto& Client = S->Client;
        // Setting Applied makes the provider skip its own update. Otherwise that update would fail
        // on the missing row and the re-read under test would not be reached.
        P.BeforeUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet*, TUpdateKind, bool& Applied) {
            P.Support().PSExecuteStatement(QStringLiteral("delete from T where CODIGO = 5"), nullptr);
            Applied = true;
        };
        Editar(Client, 5, QStringLiteral("novo"));
        EXPECT_TRUE(ErroDe([&] { Client.ApplyUpdates(0); }).contains(rtl::provmsg::SRecordChanged));
        // Shows that the fallback did run and found no row, so the error comes from its empty
        // result.
        EXPECT_EQ(Origem.Comandos.last().trimmed(), QStringLiteral("select * from T where CODIGO = 5"));
    }
    // No key field in the source: the platform's own error goes on.
    {
        // Opened without a key flag on CODIGO, so CondicaoChave has nothing to build a condition
        // from and returns an empty text.
        auto S = Cenario(false);
        auto& Origem = S->Origem;
        auto& P = S->P;
        auto& Client = S->Client;
        ASSERT_TRUE(P.CondicaoChave(Client).isEmpty());
        Editar(Client, 6, QStringLiteral("novo"));
        const QString Erro = ErroDe([&] { Client.ApplyUpdates(0); });
        EXPECT_TRUE(Erro.contains(rtl::provmsg::SRecordChanged)) << Erro.toStdString();
        // No statement with a literal key may have been tried when there is no key.
        for (const QString& Comando : Origem.Comandos)
            EXPECT_FALSE(Comando.contains(QStringLiteral("CODIGO = "))) << Comando.toStdString();
    }
}

TEST_F(nDataSetProviderTest, KeyConditionNamesFromFieldsValuesAsLiterals) {
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco());
    C.Open();
    TnSQLDataSet Origem;
    Origem.SetSQLConnection(&C);
    TnDataSetProvider P;
    P.SetDataSet(&Origem);
    TClientDataSet Delta;
    // CODIGO is a string here, though an integer in T, so that the key can carry a quote, a
    // comment mark and a line break. CondicaoChave takes the name from the source and the value
    // from this row.
    Delta.FieldDefs()->Add(QStringLiteral("CODIGO"), ftString, 20);
    Delta.CreateDataSet();
    Delta.Append();
    Delta.FieldByName(QStringLiteral("CODIGO"))->SetAsString(QStringLiteral("a' or 1=1 --\r\nx"));
    Delta.Post();
    // Nome is the column name expected in the condition: it follows the way the select list writes
    // it, so "T.CODIGO" keeps its prefix.
    const struct {
        const char* Sql;
        const char* Nome;
    } Casos[] = {{"select * from T", "CODIGO"}, {"select T.CODIGO, T.NOME from T", "T.CODIGO"}};
    for (const auto& Caso : Casos) {
        Origem.Close();
        Origem.SetCommandText(QLatin1String(Caso.Sql));
        Origem.Open();
        // Set after each Open, because the source is closed and opened with another statement in
        // each case.
        Origem.FieldByName(QStringLiteral("CODIGO"))->SetProviderFlags(TProviderFlags{pfInKey, pfInWhere, pfInUpdate});
        EXPECT_EQ(P.CondicaoChave(Delta), QLatin1String(Caso.Nome) + QStringLiteral(" = ") +
                                               nUtil::ValorParaSQL(QStringLiteral("a' or 1=1 --\r\nx")))
            << Caso.Sql;
    }
    // The expected text above is built with ValorParaSQL itself, so this separate check confirms
    // that the function doubles quotes.
    EXPECT_TRUE(nUtil::ValorParaSQL(QStringLiteral("a'b")).contains(QStringLiteral("''")));
}

TEST_F(nDataSetProviderTest, DataModuleWiring) {
    // Must exist before TnDMDataSet is constructed, which takes its connection from this global.
    // The inner block ends the data module before the connection is deleted.
    nDMConexao_U::nDMConexao = new TnDMConexao;
    {
        TnDMDataSet DM;
        EXPECT_EQ(DM.nSQLDataSet->SQLConnection(), nDMConexao_U::nDMConexao->nSQLConnection);
        EXPECT_FALSE(DM.nSQLDataSet->ParamCheck);
        EXPECT_FALSE(DM.nSQLDataSet->Prepared());
        EXPECT_EQ(DM.nDataSetProvider->DataSet(), DM.nSQLDataSet);
        EXPECT_EQ(DM.nDataSetProvider->Options(), (TProviderOptions{poPropogateChanges, poAllowCommandText}));
        EXPECT_FALSE(DM.nDataSetProvider->ResolveToDataSet());
        EXPECT_EQ(DM.nDataSetProvider->UpdateMode(), upWhereAll);
        // The property is written through the module and read on the dataset, then the other way
        // round, which shows that both share one value.
        DM.SetIgnorarProgRadial(true);
        EXPECT_TRUE(DM.nSQLDataSet->IgnorarProgRadial);
        DM.nSQLDataSet->IgnorarProgRadial = false;
        EXPECT_FALSE(DM.GetIgnorarProgRadial());
        DM.nClientDataSetOpen();
        EXPECT_FALSE(DM.nSQLDataSet->Active());
    }
    delete nDMConexao_U::nDMConexao;
    // Cleared so that later tests don't find a pointer to the deleted module.
    nDMConexao_U::nDMConexao = nullptr;
}

}  // namespace
