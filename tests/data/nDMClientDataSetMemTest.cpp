// TnDMClientDataSetMem over embedded Firebird (TARNEX_TEST_FB_DIR of scripts/test-env).
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSetMem_U.h"
#include "platform/db/Fields.h"
#include "tests/data/BancosTeste.h"

namespace {

using bancoteste::ErroDe;
using testutil::RequireEnv;

// Each test gets a new Firebird file with the three rows of P and a module whose query already
// points at C; the command text is left to the test.
class nDMClientDataSetMemTest : public ::testing::Test {
protected:
    void SetUp() override {
        nTipos::ResetTipoConAtual();
        Caminho = RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/dmmem_%1.fdb").arg(getpid());
        bancoteste::CriarFirebirdEmbutido(
            Caminho, {QStringLiteral("create table P (CODIGO integer, NOME varchar(20))"),
                      QStringLiteral("insert into P values (1, 'caio')"), QStringLiteral("insert into P values (2, 'ana')"),
                      QStringLiteral("insert into P values (3, 'bia')")});
        bancoteste::ConfigurarFirebird(C, Caminho);
        C.Open();
        DM.nSQLDataSet->SetSQLConnection(&C);
    }
    void TearDown() override {
        C.Close();
        bancoteste::ApagarBancos(QString(), {Caminho});
    }
    QString Nomes() {
        QStringList R;
        for (DM.nClientDataSetMem->First(); !DM.nClientDataSetMem->Eof(); DM.nClientDataSetMem->Next())
            R << DM.nClientDataSetMem->FieldByName(QStringLiteral("NOME"))->AsString();
        return R.join(u',');
    }

    QString Caminho;
    TnSQLConnection C;
    // Declared after C because it holds a pointer to it: members are destroyed in reverse order,
    // so the module goes first.
    TnDMClientDataSetMem DM;
};

TEST_F(nDMClientDataSetMemTest, LoadsRowsWithTheOrderByIndexAndReloadsOnRefresh) {
    DM.nSQLDataSet->SetCommandText(QStringLiteral("select * from P order by NOME"));
    DM.nClientDataSetOpen();
    TnClientDataSetMem& M = *DM.nClientDataSetMem;
    ASSERT_TRUE(M.Active());
    EXPECT_EQ(M.RecordCount(), 3);
    ASSERT_EQ(M.IndexDefs()->Count(), 1);
    // Only the first four characters are compared; whatever follows the column name in the index
    // definition is left open.
    EXPECT_EQ(M.IndexDefs()->Items(0)->Fields().left(4), QStringLiteral("NOME"));
    EXPECT_FALSE(DM.nSQLDataSet->Active());

    // Open: nClientDataSetOpen leaves it alone, Refresh reloads every row once.
    TnSQLDataSet Ex;
    // The fourth row is inserted through a separate dataset, so the module's own query and its
    // command text stay as they were.
    Ex.SetSQLConnection(&C);
    Ex.SetCommandText(QStringLiteral("insert into P values (4, 'dani')"));
    Ex.ExecSQL();
    // The source now has 4 rows while the memory table still shows 3, which proves that an open
    // table is not loaded again.
    DM.nClientDataSetOpen();
    EXPECT_EQ(M.RecordCount(), 3);
    DM.Refresh();
    EXPECT_EQ(M.RecordCount(), 4);
    // The index definition must not pile up with each reload.
    EXPECT_EQ(M.IndexDefs()->Count(), 1);
    EXPECT_FALSE(DM.nSQLDataSet->Active());

    // Without ORDER BY: no index definition.
    DM.nSQLDataSet->SetCommandText(QStringLiteral("select * from P"));
    // Refresh works from the current command text, so dropping the ORDER BY there also removes the
    // index definition made by the earlier load.
    DM.Refresh();
    EXPECT_EQ(M.RecordCount(), 4);
    EXPECT_EQ(M.IndexDefs()->Count(), 0);

    DM.SetIgnorarProgRadial(true);
    EXPECT_TRUE(M.IgnorarProgRadial);
    EXPECT_TRUE(DM.nSQLDataSet->IgnorarProgRadial);
}

// The first load succeeds, so the failure happens in a Refresh of a table that is already open.
TEST_F(nDMClientDataSetMemTest, AFailingQueryPropagatesAndLeavesTheQueryClosed) {
    DM.nSQLDataSet->SetCommandText(QStringLiteral("select * from P order by NOME"));
    DM.nClientDataSetOpen();
    // A statement the server refuses.
    DM.nSQLDataSet->SetCommandText(QStringLiteral("select NADA from P"));
    // ErroDe hands back the error as text, so a non-empty result means that the exception reached
    // the caller.
    EXPECT_FALSE(ErroDe([&] { DM.Refresh(); }).isEmpty());
    EXPECT_FALSE(DM.nSQLDataSet->Active());
}

}  // namespace
