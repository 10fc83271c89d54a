// The SQL hook on embedded Firebird and the test environment's PostgreSQL: every rewritten
// statement is prepared by the server and returns or touches only the rows the rights admit.
#include <gtest/gtest.h>

#include <set>

#include "core/nTipos.h"
#include "core/nUtil/ClausulasSQL.h"
#include "core/nUtil/LiteraisSQL.h"
#include "data/connection/nFDQuery_U.h"
#include "datamodules/nSelecao_U.h"
#include "platform/classes/Events.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "tests/support/TestUtil.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

// Fixture for a test on one server. SetUp fills a test database with five companies of two clients
// each, opens Con, and points the global SQL hook at Sel, whose fixed entries leave company 1
// alone. Client codes are company * 10 + 1 (active) and + 2 (inactive), so an expected code such
// as 31 tells its company at once. Selecionar and Executar go through the hook, and Direto shows
// what is really stored.
class SelecaoServidor : public ::testing::TestWithParam<TBanco> {
protected:
    void SetUp() override {
        // The database object comes first because it supplies the connection type that the global
        // nTipos setting takes on the next line.
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("selecao"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        QStringList Comandos = {
            QStringLiteral(
                "create table EMPRESA (CODIGOEMPRESA integer not null primary key, NOME varchar(20))"),
            QStringLiteral(
                "create table CLIENTE (CODIGO integer not null primary key, CODIGOEMPRESA integer, "
                "NOME varchar(20), ATIVO integer)")};
        for (int E = 1; E <= 5; ++E) {
            Comandos << QStringLiteral("insert into EMPRESA values (%1, 'Empresa %1')").arg(E);
            // For company 3 this adds client 31, 'Cliente 31', with ATIVO 1; the next insert adds
            // client 32 with ATIVO 0.
            Comandos << QStringLiteral("insert into CLIENTE values (%1, %2, 'Cliente %1', 1)")
                            .arg(E * 10 + 1)
                            .arg(E);
            Comandos << QStringLiteral("insert into CLIENTE values (%1, %2, 'Cliente %1', 0)")
                            .arg(E * 10 + 2)
                            .arg(E);
        }
        Banco->Executar(Comandos);
        Banco->Configurar(Con);
        Banco->Abrir(Con);
        // The first entry admits companies 1 and 2, and the blocking entry takes 2 away again.
        // What remains is company 1, hence the clients 11 and 12 in the expectations.
        Sel.SetFixa(QStringLiteral("CODIGOEMPRESA=1;2"));
        Sel.SetFixaBloqueio(QStringLiteral("-CODIGOEMPRESA=2"));
        // The event holds the address of Sel, while the hook is global. TearDown must therefore
        // reset it before the fixture and its Sel are destroyed.
        nUtil::GanchoConverterSQL.Definir(MakeEvent(&Sel, &TnSelecao::DoSQLConverte));
    }
    // Undoes SetUp in order: the hook lets go of Sel first, then the connection closes, and only
    // then is the database object behind it released.
    void TearDown() override {
        nUtil::ReiniciarConverterSQL();
        Con.Close();
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }

    // The first column of the rows the statement returns through the hook.
    std::multiset<int> Selecionar(const QString& SQL) {
        TnFDQuery Q;
        Q.SetConnection(&Con);
        Q.SetCommandText(SQL);
        Q.Open();
        // A multiset ignores row order but keeps duplicates, so a row returned twice makes the
        // comparison fail.
        std::multiset<int> R;
        for (; !Q.Eof(); Q.Next()) {
            R.insert(Q.Fields()->Fields(0)->AsInteger());
        }
        return R;
    }
    // Runs a changing statement through the hook and returns the number of rows it affected, which
    // the tests compare with the number the rights allow.
    Integer Executar(const QString& SQL) {
        TnFDQuery Q;
        Q.SetConnection(&Con);
        Q.SetCommandText(SQL);
        return Q.ExecSQL();
    }
    // The first column of the rows, read past the hook.
    std::multiset<int> Direto(const QString& SQL) {
        // The plain TFDQuery is used here instead of TnFDQuery, the class that the other two
        // helpers rely on to reach the hook.
        TFDQuery Q;
        Q.SetConnection(&Con);
        Q.SQL()->SetText(SQL);
        Q.Open();
        std::multiset<int> R;
        for (; !Q.Eof(); Q.Next()) {
            R.insert(Q.Fields()->Fields(0)->AsInteger());
        }
        return R;
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TFDConnection Con;
    TnSelecao Sel;
};

TEST_P(SelecaoServidor, RightsRegressionSeesOnlyTheAdmittedCompany) {
    struct TCaso {
        QString SQL;
        std::multiset<int> Linhas;
    };
    // The filter has to act inside each statement: count(*) gives one row holding 2, not 10, and
    // the union gives 11, 12 and 1 * 100. In the left join no names match ('Empresa 1' against
    // 'Cliente 11'), so E is null in both rows; a plain company condition on E in the WHERE would
    // drop them. Asking for company 5 gives no rows, since the rights are added to the statement's
    // own condition.
    const TCaso Casos[] = {
        {QStringLiteral("select * from CLIENTE"), {11, 12}},
        {QStringLiteral("select CODIGO from CLIENTE where CODIGOEMPRESA = 5"), {}},
        {QStringLiteral("select count(*) from CLIENTE"), {2}},
        {QStringLiteral("select C.CODIGO, E.NOME from CLIENTE C inner join EMPRESA E on E.CODIGOEMPRESA = "
                        "C.CODIGOEMPRESA"),
         {11, 12}},
        {QStringLiteral("select C.CODIGO from CLIENTE C left join EMPRESA E on E.NOME = C.NOME"), {11, 12}},
        {QStringLiteral(
             "select E.CODIGOEMPRESA from EMPRESA E, CLIENTE C where C.CODIGO = E.CODIGOEMPRESA * 10 + 1"),
         {1}},
        {QStringLiteral(
             "select CODIGO from CLIENTE where CODIGO in (select CODIGO from CLIENTE where ATIVO = 1)"),
         {11}},
        {QStringLiteral("select CODIGO from CLIENTE union select CODIGOEMPRESA * 100 from EMPRESA"),
         {11, 12, 100}},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(Selecionar(C.SQL), C.Linhas) << C.SQL.toStdString();
    }
    // Unfiltered, this update would affect all ten clients.
    EXPECT_EQ(Executar(QStringLiteral("update CLIENTE set ATIVO = 9")), 2);
    // Read past the hook, because a filtered SELECT would hide a wrongly changed row of another
    // company.
    EXPECT_EQ(Direto(QStringLiteral("select CODIGO from CLIENTE where ATIVO = 9")),
              (std::multiset<int>{11, 12}));
    // Columns are read once per table and connection.
    EXPECT_TRUE(Sel.CamposDaTabela(&Con, QString(),
                                   GetParam() == TBanco::PostgreSQL ? QStringLiteral("cliente")
                                                                    : QStringLiteral("CLIENTE"))
                    .contains(QStringLiteral("CODIGOEMPRESA")));
}

TEST_P(SelecaoServidor, EveryRewrittenStatementRunsOnTheServer) {
    struct TCaso {
        QString SQL;
        std::multiset<int> Linhas;
    };
    // These forms test where the condition is placed. The word union in a literal or comment must
    // not split the statement, and a line comment must not swallow the added condition. The
    // subquery in the select list is filtered too: max(CODIGOEMPRESA) is 1 instead of 5, once for
    // each of the two clients. UNION ALL keeps the duplicate, giving 11, 12 and again 11.
    std::vector<TCaso> Casos = {
        {QStringLiteral("select CODIGO from CLIENTE where ATIVO = 1 order by 1"), {11}},
        {QStringLiteral("select CODIGOEMPRESA, count(*) from CLIENTE where ATIVO >= 0 group by CODIGOEMPRESA "
                        "order by 1"),
         {1}},
        {QStringLiteral(
             "select (select max(CODIGOEMPRESA) from EMPRESA), (select count(*) from CLIENTE), CODIGO from "
             "CLIENTE"),
         {1, 1}},
        {QStringLiteral("select CODIGO, 'a union b' from CLIENTE /* union */"), {11, 12}},
        {QStringLiteral(
             "select C.CODIGO from CLIENTE C where exists (select 1 from EMPRESA E where E.CODIGOEMPRESA = "
             "C.CODIGOEMPRESA)"),
         {11, 12}},
        {QStringLiteral("select CODIGO from CLIENTE -- comentário\r\nwhere ATIVO = 0"), {12}},
        {QStringLiteral("select X.CODIGO from (select CODIGO, CODIGOEMPRESA from CLIENTE) X order by 1"),
         {11, 12}},
        {QStringLiteral("select CODIGO from CLIENTE union all select CODIGO from CLIENTE where ATIVO = 1"),
         {11, 11, 12}},
    };
    // Firebird 3 takes no parenthesised query as a UNION part, and keeps unquoted names in capitals.
    if (GetParam() == TBanco::PostgreSQL) {
        Casos.push_back(
            {QStringLiteral(
                 "(select CODIGO from CLIENTE) union (select CODIGOEMPRESA from EMPRESA) order by 1"),
             {1, 11, 12}});
        // The quoted lower-case names match the tables because PostgreSQL stored the unquoted
        // names of SetUp in lower case.
        Casos.push_back({QStringLiteral("select \"codigo\" from \"cliente\""), {11, 12}});
    }
    for (const TCaso& C : Casos) {
        EXPECT_EQ(Selecionar(C.SQL), C.Linhas) << C.SQL.toStdString();
    }
    // Five clients are inactive, but only 12 belongs to company 1, so one row goes and nine of the
    // ten remain.
    EXPECT_EQ(Executar(QStringLiteral("delete from CLIENTE where ATIVO = 0")), 1);
    EXPECT_EQ(Direto(QStringLiteral("select count(*) from CLIENTE")), (std::multiset<int>{9}));
    // The restricted source yields a group for company 1 only, so just that company takes a
    // client's name; the others keep 'Empresa n'.
    Executar(
        QStringLiteral("merge into EMPRESA D using (select CODIGOEMPRESA, max(NOME) as NOME from CLIENTE "
                       "group by CODIGOEMPRESA) C on "
                       "(D.CODIGOEMPRESA = C.CODIGOEMPRESA) when matched then update set NOME = C.NOME"));
    EXPECT_EQ(Direto(QStringLiteral("select CODIGOEMPRESA from EMPRESA where NOME like 'Cliente%'")),
              (std::multiset<int>{1}));
    // A block: its UPDATE touches company 1 only.
    Executar(GetParam() == TBanco::PostgreSQL
                 ? QStringLiteral("DO $$\r\nBEGIN\r\nUPDATE CLIENTE SET ATIVO = 7;\r\nEND $$")
                 : QStringLiteral("EXECUTE BLOCK AS BEGIN\r\nUPDATE CLIENTE SET ATIVO = 7;\r\nEND"));
    // Client 12 was deleted above, so 11 is the only row of company 1 left to update.
    EXPECT_EQ(Direto(QStringLiteral("select CODIGO from CLIENTE where ATIVO = 7")), (std::multiset<int>{11}));
    // An insert is left alone.
    EXPECT_EQ(Executar(QStringLiteral(
                  "insert into CLIENTE (CODIGO, CODIGOEMPRESA, NOME, ATIVO) values (99, 5, 'x', 1)")),
              1);
    // Company 5 lies outside the rights, so the new row can only be seen by reading past the hook.
    EXPECT_EQ(Direto(QStringLiteral("select CODIGOEMPRESA from CLIENTE where CODIGO = 99")),
              (std::multiset<int>{5}));
}

TEST_P(SelecaoServidor, AbrirAndTheInsertCheckOnAQuery) {
    // With the hook reset, the conditions in this test come from the explicit calls on Sel alone.
    nUtil::ReiniciarConverterSQL();
    Sel.Params()->CreateParam(ftInteger, QStringLiteral("CODIGOEMPRESA"), ptInput)->SetAsInteger(2);
    TnFDQuery Q;
    Q.SetConnection(&Con);
    Q.SetCommandText(QStringLiteral("select CODIGO, CODIGOEMPRESA, NOME from CLIENTE where ATIVO = 1"));
    // The parameter's value 2 and the query's own ATIVO = 1 leave client 21. That company is
    // blocked by the fixed entries, so the result also shows that they play no part in this call.
    Sel.Abrir(&Q, QStringLiteral("CODIGOEMPRESA"), QString(), QString(), false, false);
    Q.Open();
    // An assertion that stops the test, since the next line reads a field of the current row.
    ASSERT_FALSE(Q.Eof());
    EXPECT_EQ(Q.Fields()->Fields(0)->AsInteger(), 21);
    Q.Next();
    EXPECT_TRUE(Q.Eof());
    Q.Close();
    // Atualizar must pick up the changed parameter value: the same query now returns client 31 of
    // company 3.
    Sel.Params()->Items(0)->SetAsInteger(3);
    Sel.Atualizar(&Q, QStringLiteral("CODIGOEMPRESA"));
    Q.Open();
    EXPECT_EQ(Q.Fields()->Fields(0)->AsInteger(), 31);

    // The fixed entries through the dataset's fields, then the check of an insert.
    Sel.SetFixa(QStringLiteral("-CODIGOEMPRESA=3"));
    // Clearing the block brings company 2 back, leaving the exclusion of company 3 as the only
    // fixed entry.
    Sel.SetFixaBloqueio(QString());
    TnFDQuery F;
    F.SetConnection(&Con);
    F.SetCommandText(QStringLiteral("select CODIGO, CODIGOEMPRESA from CLIENTE"));
    // Opened once before Abrir so that the dataset has its fields by then.
    F.Open();
    Sel.Abrir(&F, QString(), QString(), QString(), true, false);
    F.Open();
    std::multiset<int> Empresas;
    for (; !F.Eof(); F.Next()) {
        Empresas.insert(F.Fields()->Fields(1)->AsInteger());
    }
    // Two clients for each company except 3, with both ATIVO values, as this query has no
    // condition of its own.
    EXPECT_EQ(Empresas, (std::multiset<int>{1, 1, 2, 2, 4, 4, 5, 5}));
}

// Runs each test of the fixture once per server; the server reaches SetUp through GetParam.
INSTANTIATE_TEST_SUITE_P(Bancos, SelecaoServidor, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
