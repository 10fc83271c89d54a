// Closing the main-menu form on the test servers: the open transaction is committed only at
// counter level 0; one held at a higher level is rolled back.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "tests/support/MessageScript.h"
#include "forms/nFrmMenu_U.h"
#include "platform/widgets/Application.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Checks against real servers what the main-menu form does to database work: whether closing it
// commits or rolls back an open transaction, and how its reconnect entry treats a live and a dead
// session. The fixture makes one table, opens the connection and then creates the form. Each
// closing test leaves a transaction open with one inserted row, calls the close handler directly
// and counts the rows afterwards.
class FrmMenuBancoTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { nData::Inicializar(); }
    void SetUp() override {
        Banco = std::make_unique<moduloteste::TBancoModulo>(
            GetParam(), QStringList{QStringLiteral("create table {s}FECHAR (ID integer not null)")});
        Banco->DM->nSQLConnection->Open();
        Menu = rtl::CreateForm<TnFrmMenu>(nullptr);
    }
    void TearDown() override {
        // The form goes first, while the connection module still exists; the global pointer is
        // cleared before the module is freed so that it cannot dangle.
        delete Menu;
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
    }
    void Fechar() {
        TCloseAction Acao = caHide;
        Menu->FormClose(Menu, Acao);
    }
    void Inserir() { Banco->DM->nSQLConnection->ExecSQL(Banco->Texto(QStringLiteral("insert into {s}FECHAR values (1)"))); }

    std::unique_ptr<moduloteste::TBancoModulo> Banco;
    TnFrmMenu* Menu = nullptr;
};

TEST_P(FrmMenuBancoTest, ATransactionOutsideTheCounterIsCommitted) {
    // Started on the connection itself, past the module's counter, so the counter is still at 0
    // when the form closes.
    Banco->DM->nSQLConnection->StartTransaction();
    Inserir();
    Fechar();
    EXPECT_FALSE(Banco->DM->nSQLConnection->InTransaction());
    EXPECT_EQ(Banco->Contar(QStringLiteral("{s}FECHAR")), 1);
}

TEST_P(FrmMenuBancoTest, AUnitsHalfDoneWorkIsRolledBack) {
    // Two counted levels are open here, so the close has to undo both: the counter drops to 0 and
    // the row is gone.
    Banco->DM->StartTransaction(1);
    Banco->DM->StartTransaction(2);
    Inserir();
    Fechar();
    EXPECT_EQ(Banco->DM->TransactionCount(), 0);
    EXPECT_FALSE(Banco->DM->nSQLConnection->InTransaction());
    EXPECT_EQ(Banco->Contar(QStringLiteral("{s}FECHAR")), 0);
}

// The reconnect entry on PostgreSQL: a live connection answers normally; a terminated session is
// reopened and the program-version check runs.
TEST(FrmMenuReconectar, ATerminatedSessionIsReopened) {
    nData::Inicializar();
    moduloteste::TBancoModulo Banco(true, {QStringLiteral("create table {s}VERSAO (CHAVE varchar(1), DADO varchar(20))"),
                                           QStringLiteral("insert into {s}VERSAO values ('A', '1')")});
    Banco.AbrirNoEsquema();
    TnDMSQLDataSet Sql;
    nDMSQLDataSet_U::nDMSQLDataSet = &Sql;
    std::unique_ptr<TnFrmMenu> Menu(rtl::CreateForm<TnFrmMenu>(nullptr));
    int Checagens = 0;
    // The hook counts the version checks: 0 after the normal answer, 1 after the reopening.
    nFrmMenu_U::ChecarVersaoAplicativo = [&Checagens] { ++Checagens; };
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);

    testutil::ExpectMessage(Script, QStringLiteral("A conexão com banco de dados esta normal"), QStringLiteral("button0"));
    Menu->actTentarReconectarExecute(Menu.get());
    EXPECT_EQ(Checagens, 0);

    // The backend id names the server session the program is using, which is the one to be ended.
    TDataSet* D = nUtilDB::AbrirSQL(QStringLiteral("select pg_backend_pid()"), rtl::Null());
    const qlonglong Pid = D->Fields()->Fields(0)->AsLargeInt();
    nUtilDB::LiberarDataSet(D);
    // A second connection ends the session from outside, so the program's own connection object
    // has not closed itself.
    TFDConnection Admin;
    Banco.Configurar(Admin);
    Admin.ExecSQL(QStringLiteral("select pg_terminate_backend(%1)").arg(Pid));

    testutil::ExpectMessage(Script, QStringLiteral("O banco de dados foi reconectado"), QStringLiteral("button0"));
    Menu->actTentarReconectarExecute(Menu.get());
    EXPECT_EQ(Checagens, 1);
    EXPECT_TRUE(Banco.DM->nSQLConnection->Connected());
    D = nUtilDB::AbrirSQL(QStringLiteral("select pg_backend_pid()"), rtl::Null());
    EXPECT_NE(D->Fields()->Fields(0)->AsLargeInt(), Pid) << "a new session";
    nUtilDB::LiberarDataSet(D);
    EXPECT_EQ(Script.Verify().toStdString(), "");

    // Both globals refer to locals of this test and are cleared before those go out of scope.
    nFrmMenu_U::ChecarVersaoAplicativo = nullptr;
    nDMSQLDataSet_U::nDMSQLDataSet = nullptr;
    Menu.reset();
    nDMConexao_U::nDMConexao = nullptr;
}

// The parameter true selects PostgreSQL, as in the reconnect test above.
INSTANTIATE_TEST_SUITE_P(Bancos, FrmMenuBancoTest, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace
