// Reloading a table module's client dataset with a record and its neighbour, on embedded
// Firebird (scripts/test-env).
#include <gtest/gtest.h>

#include "core/nUtilLogar.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nLoadClientDataSetToMoveReg_U.h"
#include "platform/db/Fields.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Runs TnLoadClientDataSetToMoveReg on a table module's client dataset and checks both the rows it
// leaves and the SQL it sends. Em fills the dataset with company 1's six rows and places it on one
// ORDEM; a test then chains Direcao, CDS, ChavePrimaria and Popular, and Ultimo gives back the
// latest FetchRegistros log line. The logs have to be on before the first fetch, since the SQL is
// read from that line. TDMItem supplies the key CODIGOEMPRESA;ORDEM, whose columns appear in the
// filter when ChavePrimaria gets an empty text.
class TDMItem : public TnDMClientDataSet {
public:
    using TnDMClientDataSet::TnDMClientDataSet;
    QString ChavePrimaria() const override { return QStringLiteral("CODIGOEMPRESA;ORDEM"); }
};

class nLoadClientDataSetToMoveRegTest : public ::testing::Test {
protected:
    void SetUp() override {
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        bancoteste::LigarLogs();
        DM.SetName(QStringLiteral("DMItem"));
        // The command text below ends in this same condition. In the logged SQL the fetch's filter
        // stands in its place: "where 1 = 0" becomes "where T_T.CODIGOEMPRESA = 1".
        DM.nSQLDataSet->WhereNaoTrazNada = QStringLiteral("1 = 0");
        DM.nSQLDataSet->SetCommandText(QStringLiteral("select T_T.* from ITEM T_T where 1 = 0"));
    }
    void TearDown() override { nUtilLogar::ReiniciarLogar(); }

    // Company 1's items loaded, standing on ORDEM.
    TnClientDataSet* Em(Integer Ordem) {
        // The fetch adds to the loaded rows.
        if (DM.nClientDataSet->Active()) {
            DM.nClientDataSet->EmptyDataSet();
        }
        // The closing 100 and 0 show up in the logged SQL as LIMIT(0,100).
        DM.FetchRegistros(QStringLiteral("T_T.CODIGOEMPRESA = 1"), QStringLiteral("ORDEM"), QString(), QString(),
                          QString(), QString(), QString(), 100, 0);
        EXPECT_EQ(DM.nClientDataSet->RecordCount(), 6);
        // The ASSERT_ macros need a function that returns void, so a failure here is recorded and
        // the test goes on.
        EXPECT_TRUE(DM.nClientDataSet->Locate(QStringLiteral("ORDEM"), Ordem));
        return DM.nClientDataSet;
    }
    QString Ultimo() const {
        // An empty list gives a null string, because last() must not be called on it; the text
        // checks then fail with a plain message.
        const QStringList L = bancoteste::Geral().filter(QStringLiteral("FetchRegistros: "));
        return L.isEmpty() ? QString() : L.last();
    }
    static Integer Ordem(TnClientDataSet* D) { return D->FieldByName(QStringLiteral("ORDEM"))->AsInteger(); }

    // Declared before DM, so it is built first and destroyed after it. The row (2, 4) shares ORDEM
    // 4 with company 1, which shows whether a filter includes the company.
    moduloteste::TBancoModulo Banco{
        false,
        {QStringLiteral("create table ITEM (CODIGOEMPRESA integer not null, ORDEM integer not null, "
                        "NOME varchar(10), primary key (CODIGOEMPRESA, ORDEM))"),
         QStringLiteral("insert into ITEM values (1, 1, 'a')"), QStringLiteral("insert into ITEM values (1, 2, 'b')"),
         QStringLiteral("insert into ITEM values (1, 3, 'c')"), QStringLiteral("insert into ITEM values (1, 4, 'd')"),
         QStringLiteral("insert into ITEM values (1, 5, 'e')"), QStringLiteral("insert into ITEM values (1, 6, 'f')"),
         QStringLiteral("insert into ITEM values (2, 4, 'x')")}};
    TDMItem DM;
};

TEST_F(nLoadClientDataSetToMoveRegTest, UpLoadsTheRecordAndTheOneBeforeStandingOnIt) {
    TnClientDataSet* D = Em(5);
    EXPECT_TRUE(Ultimo().startsWith(QStringLiteral("FetchRegistros: TnDMClientDataSet.DMItem.nClientDataSet SQL: "
                                                   "select{LIMIT(0,100)} T_T.* from ITEM T_T where T_T.CODIGOEMPRESA = 1")))
        << Ultimo().toStdString();
    TnLoadClientDataSetToMoveReg::New()->Direcao(QStringLiteral("acima"))->CDS(D)->ChavePrimaria(QString())->Popular();
    EXPECT_TRUE(Ultimo().contains(QStringLiteral("select{LIMIT(0,2)} T_T.* from ITEM T_T where "
                                                 "T_T.CODIGOEMPRESA = 1 AND T_T.ORDEM <= 5")))
        << Ultimo().toStdString();
    EXPECT_TRUE(Ultimo().endsWith(QStringLiteral("order by ORDEM DESC"))) << Ultimo().toStdString();
    EXPECT_EQ(D->RecordCount(), 2);
    // Descending from ORDEM 5 with a limit of two gives 5 and then 4, so the neighbour is the
    // second row and the cursor has moved on to it.
    EXPECT_EQ(Ordem(D), 4);
    // The next fetch starts from the module's own text again.
    Em(2);
    EXPECT_TRUE(Ultimo().startsWith(QStringLiteral("FetchRegistros: TnDMClientDataSet.DMItem.nClientDataSet SQL: "
                                                   "select{LIMIT(0,100)} T_T.* from ITEM T_T where T_T.CODIGOEMPRESA = 1  order by ORDEM")))
        << Ultimo().toStdString();
}

TEST_F(nLoadClientDataSetToMoveRegTest, DownLoadsTheRecordAndTheOneAfterInAscendingOrder) {
    TnClientDataSet* D = Em(5);
    TnLoadClientDataSetToMoveReg::New()->Direcao(QStringLiteral("abaixo"))->CDS(D)->ChavePrimaria(QString())->Popular();
    EXPECT_TRUE(Ultimo().contains(QStringLiteral("T_T.CODIGOEMPRESA = 1 AND T_T.ORDEM >= 5")));
    EXPECT_TRUE(Ultimo().endsWith(QStringLiteral("order by ORDEM"))) << Ultimo().toStdString();
    EXPECT_EQ(D->RecordCount(), 2);
    // Ascending from 5 the rows are 5 and 6, so the record itself comes first and no move is
    // needed.
    EXPECT_EQ(Ordem(D), 5);
    D->Next();
    EXPECT_EQ(Ordem(D), 6);
}

TEST_F(nLoadClientDataSetToMoveRegTest, EdgesOfTheGroupTheKeyAndTheOwner) {
    // Up from the first of the group: one row; the move to the next stays on it at the end.
    TnClientDataSet* D = Em(1);
    TnLoadClientDataSetToMoveReg::New()->Direcao(QStringLiteral("ACIMA"))->CDS(D)->ChavePrimaria(QString())->Popular();
    // The upper-case word is taken as upwards too: downwards from 1 would have loaded rows 1 and
    // 2.
    EXPECT_EQ(D->RecordCount(), 1);
    EXPECT_EQ(Ordem(D), 1);
    EXPECT_TRUE(D->Eof());

    // A one-column key: the ordering term alone (company 2's row comes too).
    D = Em(4);
    TnLoadClientDataSetToMoveReg::New()->Direcao(QStringLiteral("abaixo"))->CDS(D)->ChavePrimaria(QStringLiteral("ORDEM"))->Popular();
    EXPECT_TRUE(Ultimo().contains(QStringLiteral("where T_T.ORDEM >= 4"))) << Ultimo().toStdString();
    // Four rows satisfy ORDEM >= 4 (1/4, 1/5, 1/6 and 2/4), so a count of two shows that the row
    // limit still holds.
    EXPECT_EQ(D->RecordCount(), 2);

    // Not a table module's dataset: untouched.
    TnClientDataSet Solto;
    Solto.FieldDefs()->Add(QStringLiteral("ORDEM"), ftInteger);
    Solto.CreateDataSet();
    Solto.AppendRecord({7});
    TnLoadClientDataSetToMoveReg::New()->Direcao(QStringLiteral("acima"))->CDS(&Solto)->ChavePrimaria(QString())->Popular();
    EXPECT_EQ(Solto.RecordCount(), 1);

    // One object, one Popular: the key column is already in its map.
    D = Em(3);
    auto Carregador = TnLoadClientDataSetToMoveReg::New();
    Carregador->Direcao(QStringLiteral("acima"))->CDS(D)->ChavePrimaria(QString())->Popular();
    EXPECT_EQ(bancoteste::ErroDe([&] { Carregador->Popular(); }), QStringLiteral("EListError: Duplicatas não permitidas"));
}

}  // namespace
