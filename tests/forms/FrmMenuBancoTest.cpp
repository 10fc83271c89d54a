// Closing the main-menu form on the test servers: the open transaction is committed only at
// counter level 0; one held at a higher level is rolled back.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "forms/nFrmMenu_U.h"
#include "platform/widgets/Application.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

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
    Banco->DM->nSQLConnection->StartTransaction();
    Inserir();
    Fechar();
    EXPECT_FALSE(Banco->DM->nSQLConnection->InTransaction());
    EXPECT_EQ(Banco->Contar(QStringLiteral("{s}FECHAR")), 1);
}

TEST_P(FrmMenuBancoTest, AUnitsHalfDoneWorkIsRolledBack) {
    Banco->DM->StartTransaction(1);
    Banco->DM->StartTransaction(2);
    Inserir();
    Fechar();
    EXPECT_EQ(Banco->DM->TransactionCount(), 0);
    EXPECT_FALSE(Banco->DM->nSQLConnection->InTransaction());
    EXPECT_EQ(Banco->Contar(QStringLiteral("{s}FECHAR")), 0);
}

INSTANTIATE_TEST_SUITE_P(Bancos, FrmMenuBancoTest, ::testing::Values(false, true), moduloteste::NomeBanco);

}  // namespace
