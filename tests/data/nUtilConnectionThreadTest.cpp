// The worker connection on embedded Firebird and PostgreSQL (scripts/test-env): with a connection
// of its own and through the connection module.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/nJobsLog_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/connection/nUtilConnectionThread_U.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Checks how the one worker object routes transactions and statements: to the connection module by
// default, or to a connection handed to it, whose nesting it then counts itself. Each test runs
// once per server, with GetParam() false for Firebird and true for PostgreSQL. Effects are judged
// by the rows in this table, by the lines in the general log and by the error texts. The primary
// key lets a test cause a key violation simply by inserting the same ID twice, and {s} stands for
// the schema prefix.
const QStringList Tabela = {QStringLiteral("create table {s}W (ID integer not null, constraint PK_W primary key (ID))")};

// The worker is shared by the whole process while Banco and Proprio live for one test, so whatever
// a test hands to the worker has to be taken back at the end. Banco is declared before Proprio and
// is therefore destroyed after it.
class nUtilConnectionThreadTest : public ::testing::TestWithParam<bool> {
protected:
    // The logs are created, switched on and emptied before a connection opens, because the tests
    // compare exact lines and counts.
    void SetUp() override {
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        bancoteste::LigarLogs();
        TnJobsLog::Limpar();
        Banco.DM->nSQLConnection->Open();  // the current database kind classifies the errors
        Proprio.SetName(QStringLiteral("Proprio"));
        // Proprio points to the same database as the module but is a separate connection, so its
        // uncommitted rows stay invisible to Banco.Contar.
        Banco.Configurar(Proprio);
        Proprio.Open();
    }
    void TearDown() override {
        // Has to happen while Proprio still exists; otherwise the worker would carry a pointer to
        // a destroyed connection into the next test.
        W->RemoverConnection();
        Proprio.Close();
        nUtilLogar::ReiniciarLogar();
        TnJobsLog::Limpar();
    }
    // The worker's lines of the general log, the serial numbers replaced by "<n>".
    static QStringList LinhasWorker() {
        static const QRegularExpression Serial(QStringLiteral("SerialID: \\d+"));
        QStringList R;
        // The loop variable is a copy because replace changes the string in place. Masking the
        // serial keeps the expected lines equal from run to run.
        for (QString L : bancoteste::Geral()) {
            if (L.startsWith(QStringLiteral("TnUtilConnectionThread.")) || L.contains(QStringLiteral("TransactionCount"))) {
                R << L.replace(Serial, QStringLiteral("SerialID: <n>"));
            }
        }
        return R;
    }
    // Comparing one joined text checks content, order and number of lines at once, and prints
    // readably on failure.
    static std::string Juntar(const QStringList& L) { return L.join(QStringLiteral(" | ")).toStdString(); }
    QString Inserir(Integer Id) const { return Banco.Texto(QStringLiteral("insert into {s}W values (%1)").arg(Id)); }

    moduloteste::TBancoModulo Banco{GetParam(), Tabela};
    TnSQLConnection Proprio;
    TnUtilConnectionThread* W = TnUtilConnectionThread::ConnectionThread();
};

TEST_P(nUtilConnectionThreadTest, OneInstanceOnlyAndTheModuleConnectionIsNoOwnConnection) {
    EXPECT_EQ(TnUtilConnectionThread::ConnectionThread(), W);
    // A second object is refused in the constructor, and the failed attempt must leave the
    // registered instance untouched.
    EXPECT_EQ(bancoteste::ErroDe([] { TnUtilConnectionThread Outro; }),
              QStringLiteral("Exception: Acessar via TnUtilConnectionThread.ConnectionThread!"));
    EXPECT_EQ(TnUtilConnectionThread::ConnectionThread(), W);

    // Handing over the module's own connection counts as having none: GetReceivedConnection stays
    // null, and the transaction shows up in the counter of the module. Counting it in the worker
    // too would give one transaction two counters.
    W->SetConnection(Banco.DM->nSQLConnection);
    EXPECT_EQ(W->GetReceivedConnection(), nullptr);
    EXPECT_EQ(W->GetConnection(), Banco.DM->nSQLConnection);
    W->StartTransaction(1);
    EXPECT_EQ(Banco.DM->TransactionCount(), 1);
    EXPECT_EQ(W->ExecuteDirect(Inserir(1)), 1);
    W->Commit(1);
    EXPECT_EQ(Banco.DM->TransactionCount(), 0);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}W")), 1);
    EXPECT_EQ(W->SQLDataSet()->SQLConnection(), Banco.DM->nSQLConnection);
    EXPECT_EQ(Juntar(LinhasWorker()),
              // PostgreSQL gives a transaction its id with its first write.
              Juntar({GetParam() ? "TnUtilConnectionThread.nDMConexao.StartTransaction T1 "
                                 : "TnUtilConnectionThread.nDMConexao.StartTransaction T1 SerialID: <n>",
                      "TnUtilConnectionThread.nDMConexao.ExecuteDirect \r\n" + Inserir(1),
                      "TnUtilConnectionThread.nDMConexao.Commit T1 SerialID: <n>"}));
    // The failure of the module's statement carries the statement.
    W->StartTransaction(1);
    // ID 1 is already committed, so this is a key violation, while only foreign key errors are
    // ignored. It must therefore be raised.
    EXPECT_TRUE(bancoteste::ErroDe([&] { W->ExecuteDirect(Inserir(1), TnDBErrosSet{neFKViolation}); })
                    .contains(QStringLiteral("No sql:")));
    W->RollBack(1);
}

TEST_P(nUtilConnectionThreadTest, OwnConnectionNestsWithItsCounterAndLogsTheSerialOfItsTransaction) {
    W->SetConnection(&Proprio);
    EXPECT_EQ(W->GetConnection(), &Proprio);
    // The argument 3 does not reach the log as such; T1 and T2 in the lines below are the nesting
    // depth.
    W->StartTransaction(3);
    W->StartTransaction(3);
    W->ExecuteDirect(Inserir(1));
    TFDQuery Q;
    Q.SetConnection(&Proprio);
    // Reads the serial on the same connection, after the insert and before the last commit, so it
    // belongs to the very transaction whose lines are compared.
    Q.SQL()->SetText(nUtilConnectionThread_U::SQLSerialTransacao(Proprio.TipoCon()));
    Q.Open();
    const QString Serial = Q.Fields()->Fields(0)->AsString();
    Q.Close();
    ASSERT_FALSE(Serial.isEmpty());
    // The inner commit only lowers the counter from 2 to 1, so the other connection still sees 0
    // rows. The second commit reaches the server and the row appears.
    W->Commit(3);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}W")), 0);
    W->Commit(3);
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}W")), 1);
    W->StartTransactionRO(4);
    W->CommitRO(4);
    EXPECT_EQ(W->TransactionCount(), 0);

    const QStringList Geral = bancoteste::Geral();
    // The bare lines come from the real start and commit. Two calls of each must leave one line of
    // each.
    EXPECT_EQ(Geral.filter(QRegularExpression(QStringLiteral("^StartTransaction$"))).size(), 1);
    EXPECT_EQ(Geral.filter(QRegularExpression(QStringLiteral("^Commit$"))).size(), 1);
    const QString S = QStringLiteral(" SerialID: ") + Serial;
    // On PostgreSQL the transaction has no id before its first write, and a read-only one none.
    const QString Antes = GetParam() ? QStringLiteral(" ") : S;
    // The first five lines belong to the nested transaction and carry its known serial. A commit
    // line shows the depth before it is lowered, so T2 comes ahead of T1.
    EXPECT_EQ(Juntar(bancoteste::Geral().filter(QStringLiteral("TnUtilConnectionThread.FConnection.")).mid(0, 5)),
              Juntar({"TnUtilConnectionThread.FConnection.StartTransaction T1" + Antes,
                      "TnUtilConnectionThread.FConnection.StartTransaction T2" + Antes,
                      "TnUtilConnectionThread.FConnection.ExecuteDirect \r\n" + Inserir(1),
                      "TnUtilConnectionThread.FConnection.Commit T2" + S,
                      "TnUtilConnectionThread.FConnection.Commit T1" + S}));
    // The read-only transaction has a different serial, unknown to the test, so its two lines are
    // compared with the serial masked.
    const char* const SomenteLeitura = GetParam() ? " " : " SerialID: <n>";
    EXPECT_EQ(Juntar(LinhasWorker().mid(5)),
              Juntar({QStringLiteral("TnUtilConnectionThread.FConnection.StartTransactionRO T1") + SomenteLeitura,
                      QStringLiteral("TnUtilConnectionThread.FConnection.CommitRO T1") + SomenteLeitura}));
    // Each line is in the jobs log too.
    EXPECT_TRUE(TnJobsLog::GetLog().contains(": TnUtilConnectionThread.FConnection.Commit T1" + S));
}

TEST_P(nUtilConnectionThreadTest, UnbalancedCallsOnTheOwnCounter) {
    W->SetConnection(&Proprio);
    // A rollback without a start takes the counter to -1 and leaves it there, and the next start
    // refuses to open a transaction on that basis.
    W->RollBack(1);
    EXPECT_EQ(W->TransactionCount(), -1);
    const QString Erro = bancoteste::ErroDe([&] { W->StartTransaction(1); });
    EXPECT_TRUE(Erro.startsWith(QStringLiteral("Exception: TnUtilConnectionThread.FConnection.StartTransaction "
                                               "FTransactionCount = -1 e não pode ser menor que 0!\r\n")))
        << Erro.toStdString();
    EXPECT_GT(Erro.size(), 120) << "the call stack follows";
    EXPECT_FALSE(Proprio.InTransaction());
    W->Commit(1);  // -2: reset
    EXPECT_EQ(W->TransactionCount(), 0);
    // Starts from 0 this time: the commit goes to -1 and resets at once. That is why the log shows
    // -2 first and -1 second.
    W->Commit(1);
    EXPECT_EQ(W->TransactionCount(), 0);
    const QStringList Zerados = bancoteste::Geral().filter(QStringLiteral("TransactionCount zerado"));
    EXPECT_EQ(Juntar(Zerados), Juntar({"TransactionCount zerado por estar negativo -2",
                                       "TransactionCount zerado por estar negativo -1"}));

    // An inner rollback: the outermost commit rolls back and raises.
    W->StartTransaction(1);
    W->ExecuteDirect(Inserir(1));
    W->StartTransaction(1);
    W->RollBack(1);
    // The inner rollback has condemned the whole transaction, so the outer commit must not report
    // success. It raises, the insert is gone and no transaction stays open.
    EXPECT_EQ(bancoteste::ErroDe([&] { W->Commit(1); }),
              QStringLiteral("Exception: TnUtilConnectionThread.Commit: a transação foi desfeita num nível interno."));
    EXPECT_FALSE(Proprio.InTransaction());
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}W")), 0);

    // CommitAll commits every level and a transaction opened outside the counter.
    Proprio.StartTransaction();
    W->ExecuteDirect(Inserir(2));
    W->CommitAll(1);
    EXPECT_FALSE(Proprio.InTransaction());
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}W")), 1);
}

TEST_P(nUtilConnectionThreadTest, ExecuteDirectIgnoresTheKindsAskedForAndRaisesPlainErrorsOtherwise) {
    W->SetConnection(&Proprio);
    W->StartTransaction(1);
    // The result is the number of rows written: 1 for the new ID, and 0 for the repeated one
    // further down, whose violation is ignored without an exception.
    EXPECT_EQ(W->ExecuteDirect(Inserir(1), TnDBErrosSet{neKeyViolation}), 1);
    W->Commit(1);
    W->StartTransaction(1);
    EXPECT_EQ(W->ExecuteDirect(Inserir(1), TnDBErrosSet{neKeyViolation}), 0);
    // PostgreSQL refuses further statements in a transaction after an error, even an ignored one,
    // so it is rolled back before the next case.
    W->RollBack(1);
    W->StartTransaction(1);
    std::string Classe;
    QString Mensagem;
    // A missing table is not a key violation, so the set does not cover it. If nothing were
    // raised, Classe would stay empty and the comparison below would fail.
    try {
        W->ExecuteDirect(Banco.Texto(QStringLiteral("insert into {s}NAO_EXISTE values (1)")), TnDBErrosSet{neKeyViolation});
    } catch (const Exception& E) {
        Classe = E.ClassName();
        Mensagem = E.Message();
    }
    W->RollBack(1);
    EXPECT_EQ(Classe, "Exception");
    // Unquoted names are folded to upper case by Firebird and to lower case by PostgreSQL, hence
    // the comparison without case.
    EXPECT_TRUE(Mensagem.contains(QStringLiteral("NAO_EXISTE"), Qt::CaseInsensitive)) << Mensagem.toStdString();
    EXPECT_EQ(W->TransactionCount(), 0);
}

TEST_P(nUtilConnectionThreadTest, WithoutAnyConnectionTransactionsOnlyLogAndStatementsRaise) {
    // Destroying the module also clears the global pointer, which leaves the worker with neither a
    // received connection nor a default one.
    Banco.DM.reset();
    ASSERT_EQ(nDMConexao_U::nDMConexao, nullptr);
    EXPECT_EQ(W->GetConnection(), nullptr);
    W->StartTransaction(1);
    W->StartTransactionRO(1);
    W->Commit(1);
    W->CommitRO(1);
    W->RollBack(1);
    W->RollBackRO(1);
    W->CommitAll(1);
    // Each of the seven transaction calls leaves one line and raises nothing, so unbalanced or
    // pointless calls do no harm here.
    EXPECT_EQ(Juntar(bancoteste::Geral().filter(QStringLiteral("nDMConexao null em"))),
              Juntar({"nDMConexao null em TnUtilConnectionThread.nDMConexao.StartTransaction",
                      "nDMConexao null em TnUtilConnectionThread.nDMConexao.StartTransactionRO",
                      "nDMConexao null em TnUtilConnectionThread.nDMConexao.Commit",
                      "nDMConexao null em TnUtilConnectionThread.nDMConexao.CommitRO",
                      "nDMConexao null em TnUtilConnectionThread.nDMConexao.RollBack",
                      "nDMConexao null em TnUtilConnectionThread.nDMConexao.RollBackRO",
                      "nDMConexao null em TnUtilConnectionThread.nDMConexao.CommitAll"}));
    // A statement cannot be skipped silently like a transaction call. It raises even with an error
    // set, because having no connection is not a database error that could be ignored.
    EXPECT_EQ(bancoteste::ErroDe([&] { W->ExecuteDirect(Inserir(1), TnDBErrosSet{neKeyViolation}); }),
              QStringLiteral("Exception: TnUtilConnectionThread.ExecuteDirect: nenhuma conexão disponível."));
}

// The serial costs a statement: it is read only while a log shows the line, and its failure
// leaves the caller's transaction as it was (PostgreSQL: a failed statement would abort it; the
// test makes the read fail with a function of the same name ahead of pg_catalog).
TEST_P(nUtilConnectionThreadTest, TheSerialIsReadOnlyForALogAndItsFailureKeepsTheTransaction) {
    QStringList Lidos;
    const QString Serial = nUtilConnectionThread_U::SQLSerialTransacao(Proprio.TipoCon());
    // Counts only the opening of the serial query; the inserts and the transaction calls do not
    // enter the list.
    Proprio.SetTrace([&](const TFDTraceInfo& Info) {
        if (Info.Kind == TFDTraceKind::Open && Info.Text.trimmed() == Serial) {
            Lidos << Info.Text;
        }
    });
    W->SetConnection(&Proprio);
    nUtilLogar::LogGeral()->SetEh(false);
    W->StartTransaction(1);
    W->ExecuteDirect(Inserir(1));
    W->Commit(1);
    EXPECT_TRUE(Lidos.isEmpty()) << "read with every log off";
    nUtilLogar::LogGeral()->SetEh(true);

    // A read-only transaction: PostgreSQL gives it no id for the line.
    W->StartTransactionRO(1);
    // Checked before the query below, which runs the same text on the same connection and would
    // add to the list.
    EXPECT_EQ(Lidos.size(), 1);
    if (GetParam()) {
        TFDQuery Q;
        Q.SetConnection(&Proprio);
        Q.SQL()->SetText(Serial);
        Q.Open();
        EXPECT_TRUE(Q.Fields()->Fields(0)->IsNull());
        Q.Close();
    }
    W->CommitRO(1);
    // The rest needs a server where a failed statement spoils its transaction, so Firebird ends
    // here.
    if (!GetParam()) {
        return;
    }
    Proprio.SetTrace(nullptr);
    // The function is created through a connection of its own, outside anything that Proprio has
    // open.
    TFDConnection Admin;
    Banco.Configurar(Admin);
    Admin.ExecSQL(Banco.Texto(QStringLiteral(
        "create function {s}txid_current_if_assigned() returns bigint language plpgsql as "
        "$$ begin raise exception 'sem serial'; end $$")));
    // chopped(1) drops the dot that ends the schema prefix. Naming pg_catalog explicitly after the
    // schema is what lets the test's function win; left out, it would be searched first.
    Proprio.ExecSQL(QStringLiteral("set search_path = ") + Banco.Texto(QStringLiteral("{s}")).chopped(1) +
                    QStringLiteral(", pg_catalog"));
    // The serial is read for these lines and fails each time. If that aborted the transaction, the
    // inserts of 2 and 3 would fail as well; instead both are committed and, with ID 1 from the
    // start, make 3 rows.
    W->StartTransaction(1);
    W->ExecuteDirect(Inserir(2));
    W->StartTransaction(1);
    W->ExecuteDirect(Inserir(3));
    W->Commit(1);
    W->Commit(1);
    EXPECT_FALSE(Proprio.InTransaction());
    EXPECT_EQ(Banco.Contar(QStringLiteral("{s}W")), 3);
    // The commit lines are still written, only without a serial. CommitRO lines do not match the
    // filter, and the first commit ran with the log off.
    EXPECT_EQ(Juntar(LinhasWorker().filter(QStringLiteral("Commit T"))).find("SerialID"), std::string::npos);
}

// Bool() supplies false and true, so every TEST_P above runs on both servers, with the suffix
// coming from NomeBanco.
INSTANTIATE_TEST_SUITE_P(Bancos, nUtilConnectionThreadTest, ::testing::Bool(), moduloteste::NomeBanco);

}  // namespace
