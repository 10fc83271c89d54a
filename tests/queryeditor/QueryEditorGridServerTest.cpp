// The values grid end to end over the programs' data model (TnpqDBXDataModel) on embedded
// Firebird and on PostgreSQL: a table's fields dropped into the grid, a condition typed into a
// filter cell, a column moved, SaveQuery, and the definition run on the server.
#include <gtest/gtest.h>

#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/db/Fields.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqTableForm.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/TresBancos.h"

namespace {

using qetest::FieldAlias;
using tresbancos::TBanco;

class QueryEditorGridServer : public ::testing::TestWithParam<TBanco> {
protected:
    void SetUp() override {
        TnpqPowerQuery::InstallSelectBuilder();
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("qeg"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTES (CODIGO integer, NOME %1, UF %2)").arg(Banco->Texto(30), Banco->Texto(2)),
            QStringLiteral("insert into CLIENTES values (1, 'Ana', 'SP')"),
            QStringLiteral("insert into CLIENTES values (2, 'Bia', 'RJ')"),
            QStringLiteral("insert into CLIENTES values (3, 'Caio', 'SP')"),
        });
        Base = qetest::OpenBase(Form, *Banco);
        Form.SetBounds(0, 0, 1400, 800);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Editor->SetAlign(alClient);
        Form.Show();
        Cli = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES")));
        ASSERT_NE(Cli, nullptr);
        Def.SetDataModel(&Model);
        DataSet = new TnSQLDataSet(&Form);
        DataSet->SetName(QStringLiteral("Principal"));
        DataSet->SetSQLConnection(Base);
        Def.SetDataQuery(DataSet);
        Def.SetDisplayParams(false);
        Def.Queries(0)->AddTable(Cli->TableAlias(), QStringLiteral("CLIENTES"));
    }
    void TearDown() override {
        delete Editor;
        DataSet->Close();
        Base->Close();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }
    Integer ColumnOf(const QString& Field) const {
        for (Integer C = 1; C < Editor->grdValues->ColCount(); ++C) {
            if (Editor->grdValues->Cells(C, npqGridRow::Field) == Field) {
                return C;
            }
        }
        return -1;
    }
    bool Execute() {
        THeadlessInteraction Quiet;
        const rtl::TInteractionGuard Unscripted(Quiet);
        // The model's notes about the fields' definitions are answered unseen.
        const rtl::TInteractionLog Log = rtl::SetInteractionLog([](const QString&) {});
        const bool Ok = Def.Execute(QString());
        rtl::SetInteractionLog(Log);
        return Ok;
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Form{nullptr};
    TnSQLConnection* Base = nullptr;
    TnSQLDataSet* DataSet = nullptr;
    TnpqDBXDataModel Model;
    TnpqTable* Cli = nullptr;
    TnpqPowerQuery Def;
    TnpqQueryEditor* Editor = nullptr;
};

TEST_P(QueryEditorGridServer, DroppedTableWithATypedConditionRunsOnTheServer) {
    Editor->SetPowerQuery(&Def);
    TnpqTableForm* Window = Editor->npqJoins->GetTableForm(QStringLiteral("CLIENTES"));
    ASSERT_NE(Window, nullptr);
    Window->lstTable->SetItemIndex(0);
    Editor->grdValuesDragDrop(Editor->grdValues, Window->lstTable, 0, 0);
    const Integer Uf = ColumnOf(FieldAlias(Cli, QStringLiteral("UF")));
    const Integer Nome = ColumnOf(FieldAlias(Cli, QStringLiteral("NOME")));
    ASSERT_EQ(ColumnOf(FieldAlias(Cli, QStringLiteral("CODIGO"))), 1);
    ASSERT_EQ(Nome, 2);
    ASSERT_EQ(Uf, 3);
    Editor->grdValues->SetCells(Uf, npqGridRow::FilterCell, QStringLiteral("10|SP|"));
    // NOME moved before CODIGO.
    Editor->GridInsertCol(1);
    for (Integer Row = 0; Row < TnpqQueryEditor::GridMapRows; ++Row) {
        Editor->grdValues->SetCells(1, Row, Editor->grdValues->Cells(Nome + 1, Row));
    }
    Editor->GridDeleteCol(Nome + 1);
    const QString NomeAlias = Editor->grdValues->Cells(1, npqGridRow::Alias);
    ASSERT_TRUE(Editor->SaveQuery());

    ASSERT_TRUE(Execute());
    ASSERT_TRUE(DataSet->Active());
    EXPECT_EQ(DataSet->Fields()->Fields(0)->FieldName().compare(NomeAlias, Qt::CaseInsensitive), 0)
        << DataSet->Fields()->Fields(0)->FieldName().toStdString();
    QStringList Names;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        Names << DataSet->Fields()->Fields(0)->AsString().trimmed();
        EXPECT_EQ(DataSet->Fields()->Fields(2)->AsString().trimmed(), QStringLiteral("SP"));
    }
    Names.sort();
    EXPECT_EQ(Names, (QStringList{"Ana", "Caio"}));
}

INSTANTIATE_TEST_SUITE_P(Bancos, QueryEditorGridServer, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
