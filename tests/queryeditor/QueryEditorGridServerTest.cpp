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
#include "tests/queryeditor/ServerPanel.h"
#include "tests/support/TresBancos.h"

namespace {

using qetest::FieldAlias;
using tresbancos::TBanco;

// Each test body runs once per TBanco value, and SetUp builds a fresh CLIENTES table through Open
// before the query definition refers to it.
class QueryEditorGridServer : public ::testing::TestWithParam<TBanco>, protected qetest::TServerPanel {
protected:
    void SetUp() override {
        Open(GetParam(), QStringLiteral("qeg"), [](const tresbancos::TBancoTeste& B) {
            // B.Texto supplies the text column types, so one script can serve both databases. Two
            // of the three rows have UF 'SP', which lets the condition show that it keeps some
            // rows and drops another.
            return QStringList{
                QStringLiteral("create table CLIENTES (CODIGO integer, NOME %1, UF %2)").arg(B.Texto(30), B.Texto(2)),
                QStringLiteral("insert into CLIENTES values (1, 'Ana', 'SP')"),
                QStringLiteral("insert into CLIENTES values (2, 'Bia', 'RJ')"),
                QStringLiteral("insert into CLIENTES values (3, 'Caio', 'SP')"),
            };
        });
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs and
        // calls Close.
        ASSERT_NE(Cli, nullptr);
        Def.Queries(0)->AddTable(Cli->TableAlias(), QStringLiteral("CLIENTES"));
    }
    void TearDown() override { Close(); }
    // Finds a field by its text in the Field row and returns the first match, or -1 when no column
    // has it. The search starts at 1, so column 0 is never reported.
    Integer ColumnOf(const QString& Field) const {
        for (Integer C = 1; C < Editor->grdValues->ColCount(); ++C) {
            if (Editor->grdValues->Cells(C, npqGridRow::Field) == Field) {
                return C;
            }
        }
        return -1;
    }
};

TEST_P(QueryEditorGridServer, DroppedTableWithATypedConditionRunsOnTheServer) {
    Editor->SetPowerQuery(&Def);
    TnpqTableForm* Window = Editor->npqJoins->GetTableForm(QStringLiteral("CLIENTES"));
    ASSERT_NE(Window, nullptr);
    Window->lstTable->SetItemIndex(0);
    // The drop takes its source from the list's selection, so item 0 is selected first. This
    // single drop has to bring in all three fields, in table order at columns 1 to 3.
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
    // Removing the old NOME only after copying its rows leaves NOME 1, CODIGO 2, UF 3; without
    // this the field would appear twice.
    Editor->GridDeleteCol(Nome + 1);
    const QString NomeAlias = Editor->grdValues->Cells(1, npqGridRow::Alias);
    ASSERT_TRUE(Editor->SaveQuery());

    ASSERT_TRUE(Execute());
    ASSERT_TRUE(DataSet->Active());
    // Case is ignored because Firebird folds unquoted identifiers to upper case and PostgreSQL to
    // lower case.
    EXPECT_EQ(DataSet->Fields()->Fields(0)->FieldName().compare(NomeAlias, Qt::CaseInsensitive), 0)
        << DataSet->Fields()->Fields(0)->FieldName().toStdString();
    QStringList Names;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) {
        Names << DataSet->Fields()->Fields(0)->AsString().trimmed();
        // UF is back in third place after the move, hence index 2.
        EXPECT_EQ(DataSet->Fields()->Fields(2)->AsString().trimmed(), QStringLiteral("SP"));
    }
    // The test sets no sort order, so the names are sorted here before comparing; Bia, from RJ,
    // must be absent.
    Names.sort();
    EXPECT_EQ(Names, (QStringList{"Ana", "Caio"}));
}

// NomeParametro generates the suffix that tells the two instances apart in the test names.
INSTANTIATE_TEST_SUITE_P(Bancos, QueryEditorGridServer, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
