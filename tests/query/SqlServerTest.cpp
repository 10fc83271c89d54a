// Built statements run on embedded Firebird, the test environment's PostgreSQL and SQLite over the
// same fixture tables and return the rows of hand-written queries; Execute opens the selections
// and dresses their fields; TnpqDBXDataModel reads tables through the program's connections.
#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "tests/query/SchemaFixture.h"
#include "tests/query/SqlFixture.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

// The parameter is the server a test runs on. SqlServerTyped and SqlServerPostgreSQL inherit these
// tables and this connection, and differ only in the servers they are instantiated with.
class SqlServer : public ::testing::TestWithParam<TBanco> {
protected:
    // Builds the state in dependency order: the sub-select hook, the test database, the current
    // connection type, the tables, and then the connection that the tests and Run share. The hook
    // and the connection type live outside the fixture, so a test must not count on what an
    // earlier suite left there.
    void SetUp() override {
        // Other suites put their own sub-select writer in the hook.
        TnpqPowerQuery::InstallSelectBuilder();
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("sqlg"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        // The text column type differs between servers, so it is spliced in as %1. The length 30
        // is checked again in the data model test, where NOME must report a DataSize of 30.
        const QString T = Banco->Texto(30);
        // The rows are chosen to tell right statements from wrong ones. ANA and "um" occur twice,
        // for grouping and duplicates; A 3 has no row in B, for outer joins; B points to a CID 300
        // that C lacks; D'Avila carries an apostrophe. CLIENTE and A hold four rows each, which
        // later counts rely on, so new rows here change many expectations.
        Banco->Executar({
            QStringLiteral("create table CLIENTE (COD integer, NOME %1, VALOR double precision, DATA date)").arg(T),
            QStringLiteral("create table PED (NUM integer, CODCLI integer, TOTAL double precision)"),
            QStringLiteral("create table A (ID integer, NAME %1)").arg(T),
            QStringLiteral("create table B (ID integer, PRICE double precision, CID integer)"),
            QStringLiteral("create table C (CID integer, DESCR %1)").arg(T),
            QStringLiteral("insert into CLIENTE values (1, 'ANA', 10.5, '2024-01-02')"),
            QStringLiteral("insert into CLIENTE values (2, 'BIA', 20, '2024-02-03')"),
            QStringLiteral("insert into CLIENTE values (3, 'ANA', 1.25, null)"),
            QStringLiteral("insert into CLIENTE values (4, 'D''Avila', 7, '2024-03-04')"),
            QStringLiteral("insert into PED values (10, 1, 100)"),
            QStringLiteral("insert into PED values (11, 1, 50)"),
            QStringLiteral("insert into PED values (12, 2, 5)"),
            QStringLiteral("insert into A values (1, 'um')"),
            QStringLiteral("insert into A values (2, 'dois')"),
            QStringLiteral("insert into A values (3, 'tres')"),
            QStringLiteral("insert into A values (4, 'um')"),
            QStringLiteral("insert into B values (1, 10, 100)"),
            QStringLiteral("insert into B values (1, 2.5, 200)"),
            QStringLiteral("insert into B values (2, 4, 100)"),
            QStringLiteral("insert into B values (4, 8, 300)"),
            QStringLiteral("insert into C values (100, 'cem')"),
            QStringLiteral("insert into C values (200, 'duzentos')"),
        });
        // BASE is also the database name that tests give to the tables they create in the data
        // model.
        Con.SetName(QStringLiteral("BASE"));
        Banco->Configurar(Con);
        Banco->Abrir(Con);
    }
    void TearDown() override {
        // The PostgreSQL-only test points this global at a module that its own body owns and
        // frees, so it must not survive into the next test.
        nDMConexao_U::nDMConexao = nullptr;
        // The connection is closed while the test database still exists; Banco.reset() comes after
        // it.
        Con.Close();
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }

    // Every row as its fields' texts joined by "|"; sorted unless the order counts.
    QStringList Run(const QString& Sql, bool Ordered) {
        TFDQuery Q;
        Q.SetConnection(&Con);
        Q.SQL()->SetText(Sql);
        Q.Open();
        QStringList Rows;
        for (; !Q.Eof(); Q.Next()) {
            QStringList Values;
            // Only values are collected, never field names, so a built statement may name its
            // columns differently from the hand-written one and still compare equal.
            for (Integer F = 0; F < Q.FieldCount(); ++F) {
                Values << Q.Fields()->Fields(F)->AsString();
            }
            Rows << Values.join(u'|');
        }
        if (!Ordered) {
            // Sorting removes the order but keeps duplicates, so a row returned twice instead of
            // once still makes the comparison fail.
            Rows.sort();
        }
        return Rows;
    }

    // Declared before Con, so that Con is destroyed first, the same order that TearDown follows.
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TnSQLConnection Con;
};

// One built statement and the hand-written query it must match. Kind is the data model's database
// type, which steers how the SQL is written; it is independent of the server, so each case runs on
// whichever server the test parameter names.
struct TRunCase {
    const char* Name;
    TnpqDatabase Kind;
    // Receives a fresh definition and fills its main selection D.Q, adding further selections
    // where the case needs them.
    std::function<void(TSqlDefinition&)> Shape;
    const char* Expected;
    // True for the cases whose statements both carry an ORDER BY; rows are then compared in the
    // order they arrive.
    bool Ordered;
};

// Links A to B on ID and B to C on CID, under the aliases a, b and c. It adds no columns, so each
// case still has to choose what it shows.
void JoinABC(TSqlDefinition& D, TnpqJoinType First, TnpqJoinType Second) {
    for (const char* T : {"A", "B", "C"}) {
        D.Q->AddTable(QString::fromLatin1(T), QString::fromLatin1(T).toLower());
    }
    D.Join(D.Q, QStringLiteral("a"), First, QStringLiteral("b"), {{"ID", "ID"}});
    D.Join(D.Q, QStringLiteral("b"), Second, QStringLiteral("c"), {{"CID", "CID"}});
}

// A joined to B on ID, showing A.NAME and B.PRICE.
void JoinAB(TSqlDefinition& D, TnpqJoinType Type) {
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Q->AddTable(QStringLiteral("B"), QStringLiteral("b"));
    D.Join(D.Q, QStringLiteral("a"), Type, QStringLiteral("b"), {{"ID", "ID"}});
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
    D.Column(D.Q, QStringLiteral("b"), QStringLiteral("PRICE"), QStringLiteral("PRICE"));
}

// Each case is built, its SQL is read back from the main selection, and both that text and the
// hand-written query are run on the same connection. The comparison is on rows, not on SQL text,
// so the writer may change its wording as long as the result stays the same.
TEST_P(SqlServer, BuiltStatementsReturnTheRowsOfHandWrittenQueries) {
    const TRunCase Cases[] = {
        {"grupo e soma", npqDBX,
         [](TSqlDefinition& D) {
             D.Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
             D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("NOME"), QStringLiteral("Nome"), npqShowGroup);
             // Mixing a grouped and a summed column has to produce the GROUP BY. Three rows are
             // expected: ANA with 10.5 + 1.25 = 11.75, BIA with 20 and D'Avila with 7.
             D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("VALOR"), QStringLiteral("Total"), npqShowSum);
         },
         "select NOME, sum(VALOR) from CLIENTE group by NOME", false},
        {"junção interna", npqDBX,
         [](TSqlDefinition& D) {
             D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
             D.Q->AddTable(QStringLiteral("B"), QStringLiteral("b"));
             D.Join(D.Q, QStringLiteral("a"), npqJoinInner, QStringLiteral("b"), {{"ID", "ID"}});
             D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"), npqShowGroup);
             // "um" belongs to A 1 and A 4, so its sum spans both: 10 + 2.5 + 8 = 20.5. "dois"
             // gives 4, and "tres" drops out because it has no row in B.
             D.Column(D.Q, QStringLiteral("b"), QStringLiteral("PRICE"), QStringLiteral("TOTAL"), npqShowSum);
         },
         "select A.NAME, sum(B.PRICE) from A inner join B on A.ID = B.ID group by A.NAME", false},
        {"duas junções aninhadas", npqInterBase,
         [](TSqlDefinition& D) {
             // Three rows survive both joins: um with cem, um with duzentos, and dois with cem. A
             // 4 reaches B but is lost at the second join, since C has no CID 300.
             JoinABC(D, npqJoinInner, npqJoinInner);
             D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
             D.Column(D.Q, QStringLiteral("c"), QStringLiteral("DESCR"), QStringLiteral("DESCR"));
         },
         "select A.NAME, C.DESCR from A inner join B on A.ID = B.ID inner join C on B.CID = C.CID", false},
        {"oj e junção no where, ordenado", npqXData,
         [](TSqlDefinition& D) {
             // The left join keeps "tres" with a null CID, and the inner join to C then removes it
             // again, because null equals nothing.
             JoinABC(D, npqJoinLeft, npqJoinInner);
             D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Nome"))
                 ->SetSort(npqSortAscending);
             // The second sort key is needed for a fixed order, as "um" comes back twice: the rows
             // are dois 4, um 2.5, um 10.
             D.Column(D.Q, QStringLiteral("b"), QStringLiteral("PRICE"), QStringLiteral("Total"))
                 ->SetSort(npqSortAscending);
         },
         "select A.NAME, B.PRICE from A left outer join B on A.ID = B.ID, C where B.CID = C.CID order by 1, 2",
         true},
        {"condição na junção externa", npqDBX,
         [](TSqlDefinition& D) {
             JoinAB(D, npqJoinLeft);
             // The condition has to land in the ON clause. There it only decides which B rows
             // match, so dois and tres stay with a null price beside um 10 and um 8. In a WHERE
             // clause both would disappear.
             D.Condition(D.Q, QStringLiteral("PRICE"), npqFilterGT, QStringLiteral("5|"), false);
         },
         "select A.NAME, B.PRICE from A left outer join B on A.ID = B.ID and B.PRICE > 5", false},
        {"junção externa com as condições no FROM (Informix)", npqInformix,
         [](TSqlDefinition& D) { JoinAB(D, npqJoinLeft); },
         "select A.NAME, B.PRICE from A left outer join B on A.ID = B.ID", false},
        {"filtro e having", npqDBX,
         [](TSqlDefinition& D) {
             D.Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
             D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("NOME"), QStringLiteral("Nome"), npqShowGroup);
             D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("VALOR"), QStringLiteral("Total"), npqShowSum);
             // The apostrophe must be doubled in the statement, or the text literal would end
             // after the D and the server would reject the rest. A condition on a grouped column
             // belongs in the WHERE clause.
             D.Condition(D.Q, QStringLiteral("Nome"), npqFilterNotEqual, QStringLiteral("D'Avila|"));
             // A condition on a summed column has to go to HAVING, after the grouping. ANA shows
             // the difference: her total of 11.75 passes, while neither 10.5 nor 1.25 would pass
             // on its own.
             D.Condition(D.Q, QStringLiteral("Total"), npqFilterGT, QStringLiteral("11|"));
         },
         "select NOME, sum(VALOR) from CLIENTE where NOME <> 'D''Avila' group by NOME having sum(VALOR) > 11",
         false},
        {"união ordenada", npqDBX,
         [](TSqlDefinition& D) {
             D.Q->SetQueryName(QStringLiteral("Q1"));
             TnpqQuery* Q2 = D.AddSelection(QStringLiteral("Q2"));
             // Q2 only contributes to the union, so it is marked as a sub-query and the whole
             // statement is read from D.Q.
             Q2->SetSelectType(npqsSubQuery);
             D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
             D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Nome"))
                 ->SetSort(npqSortDescending);
             Q2->AddTable(QStringLiteral("C"), QStringLiteral("c"));
             D.Column(Q2, QStringLiteral("c"), QStringLiteral("DESCR"), QStringLiteral("Nome"));
             // The list names the main selection as well as the second one. The union removes the
             // duplicate "um", which leaves five rows in descending order: um, tres, duzentos,
             // dois, cem.
             D.Q->Unions()->Add(QStringLiteral("Q1"));
             D.Q->Unions()->Add(QStringLiteral("Q2"));
         },
         "select NAME from A union select DESCR from C order by 1 desc", true},
        {"sub-seleção do filtro", npqDBX,
         [](TSqlDefinition& D) {
             TnpqQuery* Sub = D.AddSelection(QStringLiteral("Grandes"));
             Sub->SetSelectType(npqsSubQuery);
             Sub->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
             D.Column(Sub, QStringLiteral("Ped"), QStringLiteral("CODCLI"), QStringLiteral("CODCLI"));
             D.Column(Sub, QStringLiteral("Ped"), QStringLiteral("TOTAL"), QStringLiteral("TOTAL"));
             // The largest TOTAL is 100, so the sub-selection is empty, EXISTS is false for each
             // client and both queries return no rows. A sub-selection that lost its condition
             // would return all four clients instead.
             D.Condition(Sub, QStringLiteral("TOTAL"), npqFilterGT, QStringLiteral("1000|"));
             D.Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
             D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("COD"), QStringLiteral("COD"));
             // The value refers to the other selection by its query name, after the "s:" prefix,
             // and the selection's SQL takes its place inside the EXISTS.
             D.Condition(D.Q, QStringLiteral("COD"), npqFilterExists, QStringLiteral("s:Grandes|"));
         },
         "select COD from CLIENTE where exists (select CODCLI from PED where TOTAL > 1000)", false},
        {"parâmetros e junção opcional", npqDBX,
         [](TSqlDefinition& D) {
             D.Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
             D.Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
             // The pair gives the left field first: COD of Cli against CODCLI of Ped. The join is
             // tied to the parameter pPed, which decides whether it is written at all.
             D.Join(D.Q, QStringLiteral("Cli"), npqJoinInner, QStringLiteral("Ped"), {{"COD", "CODCLI"}})
                 ->SetParamForIgnored(QStringLiteral("pPed"));
             D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("COD"), QStringLiteral("COD"))
                 ->SetSort(npqSortAscending);
             // With no table alias, the column is an expression made of the parameter in brackets,
             // and its value becomes a literal in the select list.
             D.Column(D.Q, QString(), QStringLiteral("[pNome]"), QStringLiteral("Quem"));
             // A blank value leaves out both the join and the table PED. If the join stayed,
             // client 1 would appear twice for orders 10 and 11, and clients 3 and 4 would be
             // missing.
             D.Param(QStringLiteral("pPed"), QStringLiteral(" "), tiString);
             // The text must come back unchanged as a value in each row. That works only if its
             // apostrophe is doubled, so that the rest stays inside the literal.
             D.Param(QStringLiteral("pNome"), QStringLiteral("x'; drop table CLIENTE; --"), tiString);
         },
         "select COD, 'x''; drop table CLIENTE; --' from CLIENTE order by 1", true},
    };
    for (const TRunCase& C : Cases) {
        // A new definition for each case keeps tables, joins and parameters of one case out of the
        // next.
        TSqlDefinition D(C.Kind);
        C.Shape(D);
        // A failed build ends the whole test, since there would be no statement to run; a mere
        // difference in rows, checked below, lets the remaining cases go on.
        ASSERT_TRUE(D.Def.BuildQuery()) << C.Name;
        const QString Built = D.Q->SQL()->Text();
        EXPECT_EQ(Run(Built, C.Ordered), Run(QString::fromUtf8(C.Expected), C.Ordered))
            << C.Name << "\n" << Built.toStdString();
    }
    // Counted after all cases have run, to show that the parameter text with the DROP was never
    // executed as a statement.
    EXPECT_EQ(Run(QStringLiteral("select count(*) from CLIENTE"), true), QStringList{QStringLiteral("4")});
}

// Turned around, an outer join on ">" compares the other way and keeps the other side's rows.
TEST_P(SqlServer, AJoinTurnedAroundSelectsTheSameRows) {
    TSqlDefinition D;
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Q->AddTable(QStringLiteral("B"), QStringLiteral("b"));
    TnpqJoin* J =
        D.Q->Joins(D.Q->AddJoin(QStringLiteral("a"), npqJoinLeft, QStringLiteral("b"), 0, QString()));
    // With A.ID > B.ID there are nine rows: um (1) matches nothing and keeps a null price, dois
    // (2) matches the two rows of B 1, and tres (3) and um (4) each match those two and B 2.
    J->AddField(QStringLiteral("ID"), npqJoinGT, QStringLiteral("ID"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("NAME"));
    D.Column(D.Q, QStringLiteral("b"), QStringLiteral("PRICE"), QStringLiteral("PRICE"));
    ASSERT_TRUE(D.Def.BuildQuery());
    const QString Before = D.Q->SQL()->Text();
    // Kept as the reference for the turned join, after being checked against the hand-written
    // query.
    const QStringList Rows = Run(Before, false);
    EXPECT_EQ(Rows,
              Run(QStringLiteral("select A.NAME, B.PRICE from A left outer join B on A.ID > B.ID"), false));
    J->TurnAround();
    ASSERT_EQ(J->LeftTableAlias().toStdString(), "b");
    // The statement has to be built again, because the SQL text read earlier still describes the
    // join before it was turned.
    ASSERT_TRUE(D.Def.BuildQuery());
    const QString After = D.Q->SQL()->Text();
    // Makes sure the rebuilt statement really is written the other way round; if the text were the
    // same, equal rows would prove nothing.
    EXPECT_NE(After, Before);
    EXPECT_EQ(Run(After, false), Rows) << After.toStdString();
}

// An order text that holds more than an order must make BuildQuery raise instead of return. The
// SQL written up to then contains the FROM part but nothing of the parameter, and the four rows of
// A show that no part of it ran.
TEST_P(SqlServer, HostileOrderByTextsFailAndLeaveTheTablesAlone) {
    TSqlDefinition D;
    D.Q->AddTable(QStringLiteral("A"), QStringLiteral("a"));
    D.Column(D.Q, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Nome"));
    D.Param(QStringLiteral("OrderBy"), QStringLiteral("1; drop table A"), tiUnknown);
    D.Def.Params()->Params(0)->ClearDataTypes();
    EXPECT_FALSE(testutil::RaisedMessage([&] { D.Def.BuildQuery(); }).isEmpty());
    EXPECT_TRUE(D.Q->SQL()->Text().contains(QStringLiteral("FROM A")));
    EXPECT_FALSE(D.Q->SQL()->Text().contains(QStringLiteral("drop")));
    EXPECT_EQ(Run(QStringLiteral("select count(*) from A"), true), QStringList{QStringLiteral("4")});
}

// Two selections on CLIENTE and A, run through Execute on the program's dataset class.
struct TExecuteDefinition : TSqlDefinition {
    // Owns DataSet and frees it, so DataSet is a plain pointer that is never deleted here. Holder
    // must stay declared before DataSet, whose initialiser takes its address.
    TComponent Holder;
    TnSQLDataSet* DataSet = new TnSQLDataSet(&Holder);
    TnpqQuery* Q2 = nullptr;
    QStringList Events;

    // Only the main selection is given a dataset. The second one, Letras, gets none here, and the
    // tests look up the one it ran on through GetDataQuery. The column order matters, because the
    // tests reach the fields by index.
    explicit TExecuteDefinition(TnSQLConnection& Con) {
        DataSet->SetName(QStringLiteral("Principal"));
        DataSet->SetSQLConnection(&Con);
        Def.SetDataQuery(DataSet);
        Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
        Column(Q, QStringLiteral("Cli"), QStringLiteral("COD"), QStringLiteral("Codigo"))->SetSort(npqSortAscending);
        TnpqQueryValue* Nome = Column(Q, QStringLiteral("Cli"), QStringLiteral("NOME"), QStringLiteral("Nome"));
        Nome->SetCaption(QStringLiteral("Razão"));
        Nome->SetWidth(33);
        Nome->SetAlignment(taCenter);
        // The "@" mask tells the two kinds of model apart: it is dropped with the default database
        // type and kept with npqXData.
        Nome->SetMask(QStringLiteral("@1"));
        Column(Q, QStringLiteral("Cli"), QStringLiteral("VALOR"), QStringLiteral("Valor"));
        // A second use of COD that is hidden. It takes a place among the columns but must not
        // produce a field, which moves DATA to field index 3.
        Column(Q, QStringLiteral("Cli"), QStringLiteral("COD"), QStringLiteral("Oculto"), npqHide);
        Column(Q, QStringLiteral("Cli"), QStringLiteral("DATA"), QStringLiteral("Data"));
        Q2 = AddSelection(QStringLiteral("Letras"));
        Q2->AddTable(QStringLiteral("A"), QStringLiteral("a"));
        Column(Q2, QStringLiteral("a"), QStringLiteral("NAME"), QStringLiteral("Letra"));
        // Both handlers capture this, so the definition must stay where it was built; a copy would
        // keep writing to the Events of the first object.
        Def.OnBeforeQuery = [this](TObject*) { Events << QStringLiteral("antes"); };
        Def.OnAfterQuery = [this](TObject*) { Events << QStringLiteral("depois"); };
    }
};

// Follows one complete run: the events before and after it, the cursor, the main dataset with its
// captions, widths, alignments and formats, and finally the second selection on a dataset of its
// own.
TEST_P(SqlServer, ExecuteOpensTheSelectionsAndDressesTheirFields) {
    TExecuteDefinition D(Con);
    // Has to be set before Execute, because the formats are put on the fields during the run.
    D.Model.Display()->FormatFloat = QStringLiteral("#,0.000");
    ASSERT_TRUE(D.Def.Execute(QString()));
    EXPECT_EQ(D.Events, (QStringList{QStringLiteral("antes"), QStringLiteral("depois")}));
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    ASSERT_TRUE(D.DataSet->Active());
    EXPECT_EQ(D.DataSet->RecordCount(), 4);
    // Five columns were added, but the hidden one has no field, so four remain.
    ASSERT_EQ(D.DataSet->FieldCount(), 4);
    TField* Cod = D.DataSet->Fields()->Fields(0);
    TField* Nome = D.DataSet->Fields()->Fields(1);
    // The caption replaces the alias: the field's own caption unless the column has one.
    EXPECT_EQ(Cod->DisplayLabel(), QStringLiteral("COD"));
    EXPECT_EQ(Nome->DisplayLabel(), QStringLiteral("Razão"));
    EXPECT_EQ(Nome->DisplayWidth(), 33);
    EXPECT_EQ(Nome->Alignment(), taCenter);
    EXPECT_EQ(Nome->EditMask(), QString());  // "@" masks are dropped
    // Checked before the static_cast on the next line, which would be undefined behaviour on a
    // field of another class.
    ASSERT_NE(dynamic_cast<TNumericField*>(Cod), nullptr);
    // COD is an integer, so it gets the plain "#" and not the float format set above; VALOR, a
    // double, gets that one.
    EXPECT_EQ(static_cast<TNumericField*>(Cod)->DisplayFormat(), QStringLiteral("#"));
    auto* Valor = dynamic_cast<TNumericField*>(D.DataSet->Fields()->Fields(2));
    ASSERT_NE(Valor, nullptr);
    EXPECT_EQ(Valor->DisplayFormat(), QStringLiteral("#,0.000"));
    // The hidden column has no field: the date column is the fourth.
    if (auto* Data = dynamic_cast<TDateTimeField*>(D.DataSet->Fields()->Fields(3))) {
        // Checked only where the server's date column arrives as a date-time field; with any other
        // field class the test passes over it.
        EXPECT_EQ(Data->DisplayFormat(), QStringLiteral("ddddd"));
    }
    TDataSet* Second = D.Q2->GetDataQuery();
    // Letras must not reuse the main dataset, or opening it would replace the rows of the first
    // selection.
    ASSERT_NE(Second, D.DataSet);
    ASSERT_TRUE(Second->Active());
    EXPECT_EQ(Second->RecordCount(), 4);
    // Letras's column has no caption of its own, so the label is the field's caption NAME and not
    // the alias Letra.
    EXPECT_EQ(Second->Fields()->Fields(0)->DisplayLabel(), QStringLiteral("NAME"));
}

// A host's model: after the model's own check, a table named as asked with the dataset's
// integer and text columns and its rows.
class TExportadorTabela : public TnpqDBXDataModel {
public:
    explicit TExportadorTabela(TFDConnection& Con) : FCon(Con) {}

    bool ExportQuery(TDataSet* cQuery, QString& sTableName, TnpqExportType eTableType,
                     bool bShowResult) override {
        // Copied before the base call, because sTableName is passed by reference and could come
        // back changed.
        const QString Tabela = sTableName;
        // The base class does the checking. When it refuses, the method leaves before Recebido is
        // set and before any table is created.
        if (!TnpqDBXDataModel::ExportQuery(cQuery, sTableName, eTableType, bShowResult)) {
            return false;
        }
        Recebido = cQuery;
        // Decides both the column type and the quoting below, so the two cannot disagree. Each
        // numeric field becomes an integer column, which suits COD; exporting a column with
        // decimals would need another type.
        const auto Numero = [cQuery](Integer F) {
            return dynamic_cast<TNumericField*>(cQuery->Fields()->Fields(F)) != nullptr;
        };
        QStringList Colunas;
        for (Integer F = 0; F < cQuery->FieldCount(); ++F) {
            TField* Field = cQuery->Fields()->Fields(F);
            Colunas << Field->FieldName() + (Numero(F) ? QStringLiteral(" integer")
                                                       : QStringLiteral(" varchar(%1)").arg(Field->Size()));
        }
        // Both texts go into one arg call, which fills %1 and %2 in a single pass. With two calls,
        // a percent sign and digit inside the first text could be taken for a placeholder.
        FCon.ExecSQL(QStringLiteral("create table %1 (%2)").arg(Tabela, Colunas.join(u',')));
        // The dataset was opened earlier and may stand on any row, so the copy starts from the
        // first one.
        for (cQuery->First(); !cQuery->Eof(); cQuery->Next()) {
            QStringList Valores;
            for (Integer F = 0; F < cQuery->FieldCount(); ++F) {
                QString Valor = cQuery->Fields()->Fields(F)->AsString();
                // Numbers go in bare and texts in quotes with inner apostrophes doubled, so
                // D'Avila is written as 'D''Avila'. Valor is a copy, which matters because replace
                // changes it in place.
                Valores << (Numero(F) ? Valor : QStringLiteral("'%1'").arg(Valor.replace(u'\'', QStringLiteral("''"))));
            }
            FCon.ExecSQL(QStringLiteral("insert into %1 values (%2)").arg(Tabela, Valores.join(u',')));
        }
        return true;
    }

    // The dataset of the last accepted export, kept only for comparison and not owned.
    TDataSet* Recebido = nullptr;

private:
    // Held by reference, so the connection must outlive the model.
    TFDConnection& FCon;
};

// ExportTable hands the definition's dataset to its data model's ExportQuery.
TEST_P(SqlServer, ExportTableMakesATableOfTheRunsRowsThroughTheModel) {
    TSqlDefinition D;
    TComponent Holder;
    auto* DataSet = new TnSQLDataSet(&Holder);
    DataSet->SetSQLConnection(&Con);
    D.Def.SetDataQuery(DataSet);
    D.Q->AddTable(QStringLiteral("CLIENTE"), QStringLiteral("Cli"));
    D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("COD"), QStringLiteral("Codigo"))
        ->SetSort(npqSortAscending);
    D.Column(D.Q, QStringLiteral("Cli"), QStringLiteral("NOME"), QStringLiteral("Nome"));
    // The run comes first, because the export walks the rows of the open dataset and does not run
    // the selection itself.
    ASSERT_TRUE(D.Def.Execute(QString()));

    TExportadorTabela Exportador(Con);
    // Set after the run, so the statement was built with the definition's own model and only the
    // export goes through this one.
    D.Def.SetDataModel(&Exportador);
    // Collects dialog texts, which also explain a failure in the assertion below. It stays in
    // place for the two refusals further down, and their messages are compared in the order of the
    // calls.
    TDialogRecorder Dialogs;
    ASSERT_TRUE(D.Def.ExportTable(QStringLiteral("EXPORTADO"), npqExportDbase, false))
        << S(Dialogs.Texts.join('|'));
    EXPECT_EQ(Exportador.Recebido, DataSet);
    // The first column is COD, so ordering by it gives a fixed sequence. The last row shows that
    // the apostrophe came through the quoting as a single character.
    EXPECT_EQ(Run(QStringLiteral("select * from EXPORTADO order by 1"), true),
              (QStringList{"1|ANA", "2|BIA", "3|ANA", "4|D'Avila"}));

    // The model's refusals reach the caller as False, after its dialog; nothing is made.
    EXPECT_FALSE(D.Def.ExportTable(QStringLiteral("OUTRO"), npqExportText, false));
    EXPECT_FALSE(D.Def.ExportTable(QStringLiteral("  "), npqExportDbase, false));
    EXPECT_EQ(S(Dialogs.Texts.join('|')),
              "Erro: O método de ExportTable não aceita tipo de arquivo 14.|"
              "Erro: Nome de tabela não pode ser em branco.");
}

// Runs the same definition as the dressing test with only the database type changed, and the mask
// on Nome is then kept. The type has to be switched before Execute, which is when masks are
// applied.
TEST_P(SqlServer, XDataKeepsAtMasks) {
    TExecuteDefinition D(Con);
    D.Model.SetDatabaseType(npqXData);
    ASSERT_TRUE(D.Def.Execute(QString()));
    EXPECT_EQ(D.DataSet->Fields()->Fields(1)->EditMask(), QStringLiteral("@1"));
}

TEST_P(SqlServer, UserSqlRunsAsSetAndAServerErrorIsShown) {
    TExecuteDefinition D(Con);
    // Letras becomes a sub-query, the type that the statement tests give to selections that only
    // feed another one.
    D.Q2->SetSelectType(npqsSubQuery);
    D.Def.UserSQL = true;
    // Written straight into the selection's SQL. The single row expected below proves that this
    // text ran, since the statement built from the columns would return four.
    D.Q->SQL()->SetText(QStringLiteral("select NAME from A where ID = 2"));
    ASSERT_TRUE(D.Def.Execute(QString()));
    // The flag counts for one run only: Execute clears it after success and, as checked below,
    // after failure too. That is why it is set again before the second run.
    EXPECT_FALSE(D.Def.UserSQL);
    EXPECT_EQ(D.DataSet->RecordCount(), 1);
    // Captions are assigned by position. The only field is NAME, yet it takes the caption of the
    // first column, which is COD.
    EXPECT_EQ(D.DataSet->Fields()->Fields(0)->DisplayLabel(), QStringLiteral("COD"));

    // Drops the two events of the first run, so that the list shows only the failing one.
    D.Events.clear();
    D.Def.UserSQL = true;
    D.Q->SQL()->SetText(QStringLiteral("select * from NAO_EXISTE"));
    TDialogRecorder Dialogs;
    EXPECT_FALSE(D.Def.Execute(QString()));
    EXPECT_FALSE(D.Def.UserSQL);
    // The handler before the query has run, but the one after it is not called when the server
    // reports an error. Code placed in OnAfterQuery therefore cannot be relied on for cleaning up.
    EXPECT_EQ(D.Events, QStringList{QStringLiteral("antes")});
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    // Asserted, not just expected, because the next check reads the first element.
    ASSERT_EQ(Dialogs.Texts.size(), 1);
    // Case is ignored because servers fold unquoted names differently: PostgreSQL to lower case,
    // Firebird to upper case.
    EXPECT_TRUE(Dialogs.Texts[0].contains(QStringLiteral("NAO_EXISTE"), Qt::CaseInsensitive))
        << Dialogs.Texts[0].toStdString();
}

// Firebird and PostgreSQL give flags, times and time stamps fields of their own types.
class SqlServerTyped : public SqlServer {};

TEST_P(SqlServerTyped, MasksDefaultByTheFieldsType) {
    Banco->Executar({QStringLiteral("create table T (F boolean, H time, M timestamp)"),
                     QStringLiteral("insert into T values (true, '10:11:12', '2024-01-02 03:04:05')")});
    TSqlDefinition D;
    // The model's table is declared by hand with the type of each field, instead of being read
    // from the server. CreateTable returns an index, which Tables turns into the pointer.
    TnpqTable* T = D.Model.Tables(D.Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("T"), QStringLiteral("T")));
    T->CreateField(QStringLiteral("F"), QStringLiteral("F"), ftBoolean, 0);
    T->CreateField(QStringLiteral("H"), QStringLiteral("H"), ftTime, 0);
    T->CreateField(QStringLiteral("M"), QStringLiteral("M"), ftDateTime, 0);
    TnSQLDataSet DataSet;
    DataSet.SetSQLConnection(&Con);
    D.Def.SetDataQuery(&DataSet);
    D.Q->AddTable(QStringLiteral("T"), QStringLiteral("t"));
    for (const char* F : {"F", "H", "M"}) {
        D.Column(D.Q, QStringLiteral("t"), QString::fromLatin1(F), QString::fromLatin1(F));
    }
    ASSERT_TRUE(D.Def.Execute(QString()));
    auto* Flag = dynamic_cast<TBooleanField*>(DataSet.Fields()->Fields(0));
    // The cast itself is part of the check: a server that returned the flag as a number or text
    // would end the test here, before any default is compared.
    ASSERT_NE(Flag, nullptr);
    EXPECT_EQ(Flag->DisplayValues(), QStringLiteral("True;False"));
    auto* Time = dynamic_cast<TDateTimeField*>(DataSet.Fields()->Fields(1));
    ASSERT_NE(Time, nullptr);
    EXPECT_EQ(Time->DisplayFormat(), QStringLiteral("t"));
    auto* Stamp = dynamic_cast<TDateTimeField*>(DataSet.Fields()->Fields(2));
    ASSERT_NE(Stamp, nullptr);
    // Time stamps take the date format, date-times their own.
    EXPECT_EQ(Stamp->DisplayFormat(),
              Stamp->DataType() == ftTimeStamp ? QStringLiteral("ddddd") : QStringLiteral("c"));
    DataSet.Close();
}

// PostgreSQL gives NUMERIC columns a field that is not an integer one.
class SqlServerPostgreSQL : public SqlServer {};

// The field that comes back is numeric but not an integer one, while the column is declared as
// integer. The "#" format can therefore only follow from the column's declared type, with the
// global connection module in place.
TEST_P(SqlServerPostgreSQL, AConnectionModuleOtherThanFirebirdDecidesByTheColumnType) {
    Banco->Executar({QStringLiteral("create table N (QTD numeric(10,0))"), QStringLiteral("insert into N values (3)")});
    auto DM = std::make_unique<TnDMConexao>();
    DM->ModoTeste = true;
    // Emptied before the connection is opened, so that the module's own handler does not run when
    // it connects.
    DM->nSQLConnection->AfterConnect = {};
    // Points the module's connection at the same test database, so that it sees the table N
    // created above.
    Banco->Configurar(*DM->nSQLConnection);
    Banco->Abrir(*DM->nSQLConnection);
    // The global only borrows the module, which stays owned by DM; TearDown clears the pointer.
    nDMConexao_U::nDMConexao = DM.get();
    TSqlDefinition D;
    D.Model.Tables(D.Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("N"), QStringLiteral("N")))
        ->CreateField(QStringLiteral("QTD"), QStringLiteral("QTD"), ftInteger, 0);
    TnSQLDataSet DataSet;
    DataSet.SetSQLConnection(DM->nSQLConnection);
    D.Def.SetDataQuery(&DataSet);
    D.Q->AddTable(QStringLiteral("N"), QStringLiteral("n"));
    // This declared type is what the format follows, as the two checks on Qtd show.
    D.Column(D.Q, QStringLiteral("n"), QStringLiteral("QTD"), QStringLiteral("Qtd"))->SetDataType(ftInteger);
    ASSERT_TRUE(D.Def.Execute(QString()));
    auto* Qtd = dynamic_cast<TNumericField*>(DataSet.Fields()->Fields(0));
    ASSERT_NE(Qtd, nullptr);
    EXPECT_NE(Qtd->DataType(), ftInteger);
    EXPECT_EQ(Qtd->DisplayFormat(), QStringLiteral("#"));
    DataSet.Close();
}

TEST_P(SqlServer, TheDbxModelListsAndReadsTheProgramsConnections) {
    TForm Form(nullptr);
    // The form owns its connections and frees them, so these pointers are never deleted here.
    auto* Base = new TnSQLConnection(&Form);
    Base->SetName(QStringLiteral("BASE"));
    Banco->Configurar(*Base);
    Banco->Abrir(*Base);
    // Named but never opened. It has to be left out of the list of names, and AddTable must refuse
    // it with a dialog.
    auto* Fechada = new TnSQLConnection(&Form);
    Fechada->SetName(QStringLiteral("FECHADA"));
    // A later form's connection of the same name (another case) loses to the first one.
    TForm Later(nullptr);
    auto* Duplicada = new TnSQLConnection(&Later);
    Duplicada->SetName(QStringLiteral("base"));

    TnpqDBXDataModel Model;
    EXPECT_EQ(Model.DatabaseType(), npqDBX);
    EXPECT_EQ(Model.LookupDatabaseName(QStringLiteral("BASE")), QString());
    TStringList Names;
    // An entry put in beforehand shows that GetDatabaseNames adds to the list instead of clearing
    // it: this one stays at index 0 and BASE comes later.
    Names.Add(QStringLiteral("antes"));
    Model.GetDatabaseNames(&Names);
    EXPECT_TRUE(Names.IndexOf(QStringLiteral("antes")) == 0 && Names.IndexOf(QStringLiteral("BASE")) > 0);
    EXPECT_LT(Names.IndexOf(QStringLiteral("FECHADA")), 0);

    Integer T = -1;
    {
        // Limited to this block, so that it is gone before the second recorder is created at the
        // end of the test.
        TDialogRecorder Quiet;
        // The name is found whatever its case. Duplicada was never opened, so a valid index also
        // shows that the open connection of the first form was used.
        T = Model.AddTable(QStringLiteral("base"), QStringLiteral("CLIENTE"));
        EXPECT_TRUE(Quiet.Texts.isEmpty());
    }
    ASSERT_GE(T, 0);
    TnpqTable* Table = Model.Tables(T);
    ASSERT_EQ(Table->FieldCount(), 4);
    QStringList Fields;
    for (Integer F = 0; F < Table->FieldCount(); ++F) {
        const TnpqField* Field = Table->Fields(F);
        // Names and captions are put in upper case before comparing, because PostgreSQL reports
        // unquoted names in lower case. Positions start at 0 and follow the order of the CREATE
        // TABLE.
        Fields << Field->FieldName().toUpper() + u':' + Field->GetCaption().toUpper() + u':' +
                      QString::number(Field->Position());
    }
    EXPECT_EQ(Fields, (QStringList{QStringLiteral("COD:COD:0"), QStringLiteral("NOME:NOME:1"),
                                   QStringLiteral("VALOR:VALOR:2"), QStringLiteral("DATA:DATA:3")}));
    EXPECT_EQ(Table->Fields(1)->DataType(), ftWideString);
    EXPECT_EQ(Table->Fields(1)->DataSize(), 30);
    // The alignment comes from the type that was read: numbers to the right, texts to the left.
    EXPECT_EQ(Table->Fields(0)->Alignment(), taRightJustify);
    EXPECT_EQ(Table->Fields(1)->Alignment(), taLeftJustify);

    // Only listed tables reach the statement.
    EXPECT_EQ(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE WHERE 1 = 1; drop table A; --")), -1);
    EXPECT_EQ(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("NAO_EXISTE")), -1);
    EXPECT_EQ(Run(QStringLiteral("select count(*) from A"), true), QStringList{QStringLiteral("4")});
    // An unknown database name gives -1, just like an unknown table.
    EXPECT_EQ(Model.AddTable(QStringLiteral("OUTRA"), QStringLiteral("CLIENTE")), -1);

    TDialogRecorder Dialogs;
    EXPECT_EQ(Model.AddTable(QStringLiteral("Fechada"), QStringLiteral("CLIENTE")), -1);
    // The message repeats the name as the caller typed it, Fechada, and not the connection's own
    // spelling, FECHADA.
    EXPECT_EQ(Dialogs.Texts, QStringList{QStringLiteral("Error: The Fechada database is not connected")});
}

INSTANTIATE_TEST_SUITE_P(Bancos, SqlServer,
                         ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL, TBanco::SQLite),
                         tresbancos::NomeParametro);
// SQLite has no column types of its own for flags, times and time stamps, so the field classes
// that this test requires are not expected from it.
INSTANTIATE_TEST_SUITE_P(Bancos, SqlServerTyped, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);
INSTANTIATE_TEST_SUITE_P(Bancos, SqlServerPostgreSQL, ::testing::Values(TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
