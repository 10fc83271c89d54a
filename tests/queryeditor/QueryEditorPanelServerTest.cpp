// The query builder panel over the programs' data model (TnpqDBXDataModel) on embedded Firebird:
// tables added from the server, loading a model filter in cursor mode and a selection in query
// mode.
#include <gtest/gtest.h>

#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npqTableForm.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"

namespace {

using qetest::FieldAlias;
using tresbancos::TBanco;

class QueryEditorPanelServer : public testutil::TScriptedFixture {
protected:
    // The order matters: the connection type is set and the tables exist before the connection
    // opens, and the model can add the tables only after that, because it reads their fields from
    // the server. Def receives the model last, with both tables in it.
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(TBanco::Firebird, QStringLiteral("qep"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        // Texto(30) supplies the text type in the wording of the database in use.
        Banco->Executar({
            QStringLiteral("create table CLIENTES (CODIGO integer, NOME %1, VALOR double precision)")
                .arg(Banco->Texto(30)),
            QStringLiteral("create table PEDIDOS (NUMERO integer, CODCLI integer)"),
        });
        Base = qetest::OpenBase(Form, *Banco);
        Form.SetBounds(0, 0, 900, 700);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Form.Show();
        Cli = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES")));
        Ped = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("PEDIDOS")));
        ASSERT_NE(Cli, nullptr);
        ASSERT_NE(Ped, nullptr);
        Def.SetDataModel(&Model);
    }
    void TearDown() override {
        // Form owns the editor, but the editor is deleted here first, while Def, Model and the
        // connection still exist. The connection is closed before the test database goes, and the
        // global connection module and connection type are reset so that they do not carry over
        // into the next test.
        delete Editor;
        Base->Close();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
        testutil::TScriptedFixture::TearDown();
    }
    // Id is given as a number here: 0 is the alias, 1 the table, 2 the field and 25 the Index. The
    // direct Cells calls in the tests use raw rows instead.
    QString Cell(Integer Col, Integer Id) const { return Editor->grdValues->Cells(Col, Editor->IndexUseTable(Id)); }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Form{nullptr};
    TnSQLConnection* Base = nullptr;
    TnpqDBXDataModel Model;
    TnpqTable* Cli = nullptr;
    TnpqTable* Ped = nullptr;
    TnpqPowerQuery Def;
    TnpqQueryEditor* Editor = nullptr;
};

TEST_F(QueryEditorPanelServer, CursorModeLoadsTheModelsFilterColumns) {
    // The alias the model gave the server's column is looked up, not assumed to equal the column
    // name.
    const QString Nome = FieldAlias(Cli, QStringLiteral("NOME"));
    const QString Codigo = FieldAlias(Cli, QStringLiteral("CODIGO"));
    ASSERT_FALSE(Nome.isEmpty());
    TnpqPowerFilter* F = Model.Filter();
    Integer Index = -1;
    // Added out of order on purpose: NOME at position 1 comes before CODIGO at 0. The grid has to
    // go by position, so CODIGO is column 1 and NOME column 2.
    TnpqFilterValue* NomeValue = F->AddValue(1, Cli->TableAlias(), Nome, Index);
    NomeValue->SetHeader(QStringLiteral("Nome do cliente"));
    NomeValue->AddFilter(7, npqFilterEqual, QStringLiteral("A|"), false, true);
    F->AddValue(0, Cli->TableAlias(), Codigo, Index);
    TnpqFilterValue* Expr =
        F->AddValue(2, Cli->TableAlias(), QStringLiteral("DOBRO"), Index, QStringLiteral("VALOR * 2"), ftFloat);
    // The list is kept in position order: the indexes as they end up.
    const auto IndexOf = [F](const TnpqFilterValue* V) {
        for (Integer I = 0; I < F->ValueCount(); ++I) {
            if (F->Values(I) == V) {
                return I;
            }
        }
        return -1;
    };
    // Searched by pointer, because the Index that AddValue handed back for NOME is out of date
    // once CODIGO is placed before it.
    const Integer NomeIndex = IndexOf(NomeValue);
    const Integer ExprIndex = IndexOf(Expr);
    Def.SetUseTable(nrwCursor);
    Editor->SetPowerQuery(&Def);

    EXPECT_EQ(Editor->npqJoins->Schema(), &Model);
    EXPECT_NE(Editor->npqJoins->GetTableForm(Cli->TableAlias()), nullptr);
    EXPECT_FALSE(Editor->tabSteps->Visible());
    EXPECT_EQ(Editor->tabSteps->Tabs()->Count(), 0);
    EXPECT_EQ(Editor->grdValues->RowCount(), 47);

    EXPECT_EQ(Cell(1, 0), F->Values(F->GetValueAliasIndex(Cli->TableAlias(), Codigo))->Header());
    EXPECT_EQ(Cell(2, 0), QStringLiteral("Nome do cliente"));
    EXPECT_EQ(Cell(2, 1), Cli->TableAlias());
    EXPECT_EQ(Cell(2, 2), Nome);
    EXPECT_EQ(Cell(2, 25), QString::number(NomeIndex));
    EXPECT_EQ(Cell(2, 33), QStringLiteral("1"));
    EXPECT_EQ(Cell(2, 30), QString::number(static_cast<int>(F->Values(NomeIndex)->DataType())));
    EXPECT_EQ(Cell(2, 26), F->Values(NomeIndex)->Caption());
    EXPECT_EQ(Cell(2, 32), QStringLiteral("0"));
    // These are raw rows. The condition is at position 7, so six rows below the first of its
    // block: 30 + 6 = 36 for the code and 3 + 6 = 9 for the readable text. In query mode the
    // blocks start at 36 and 5.
    EXPECT_EQ(Editor->grdValues->Cells(2, 36), QStringLiteral("10|A|"));
    EXPECT_EQ(Editor->grdValues->Cells(2, 9), QStringLiteral("= \"A\""));
    // A calculated column shows its expression in the field row instead of its alias DOBRO, and
    // the flag in row id 32 is "1" instead of "0".
    EXPECT_EQ(Cell(3, 2), QStringLiteral("VALOR * 2"));
    EXPECT_EQ(Cell(3, 32), QStringLiteral("1"));
    EXPECT_EQ(Cell(3, 25), QString::number(ExprIndex));
    EXPECT_EQ(Editor->grdValues->Cells(0, 24), QString());

    TnpqTableForm* Win = Editor->npqJoins->GetTableForm(Cli->TableAlias());
    const Integer Row = Win->lstTable->Items()->IndexOf(Nome);
    // Item 0 of the list is the star row, so a field is at 1 or later, and its mark in FieldStatus
    // is one place earlier.
    ASSERT_GE(Row, 1);
    EXPECT_EQ(Win->FieldStatus.at(Row - 1), QLatin1Char('1'));
    EXPECT_FALSE(Editor->IsChanged());
}

TEST_F(QueryEditorPanelServer, QueryModeOverServerTablesAddsNoAutomaticJoin) {
    const QString Codigo = FieldAlias(Cli, QStringLiteral("CODIGO"));
    const QString CodCli = FieldAlias(Ped, QStringLiteral("CODCLI"));
    // Gives the model a join between the two tables, which is what an automatic join would be
    // built from; without it the zero below would prove nothing.
    Model.Joins(Model.AddJoin(Cli->TableAlias(), npqJoinInner, Ped->TableAlias(), 0, ""))
        ->AddField(Codigo, npqJoinEqual, CodCli);
    // Off only while the tables go into the selection, so that it starts without joins. It is on
    // again before the editor loads, which is when opening the table windows might bring the join
    // in.
    Model.AutoJoin = false;
    TnpqQuery* Q = Def.Queries(0);
    Q->AddTable(Cli->TableAlias(), QStringLiteral("C"));
    Q->AddTable(Ped->TableAlias(), QStringLiteral("P"));
    Q->AddValue(QStringLiteral("C"), FieldAlias(Cli, QStringLiteral("NOME")), QStringLiteral("Nome"));
    Model.AutoJoin = true;
    Editor->SetPowerQuery(&Def);
    // Loading must show the selection as it is, without adding the model's join, and must leave
    // AutoJoin on as it found it.
    EXPECT_EQ(Q->JoinCount(), 0);
    EXPECT_TRUE(Model.AutoJoin);
    EXPECT_NE(Editor->npqJoins->GetTableForm(QStringLiteral("P")), nullptr);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("Nome"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("C"));
    EXPECT_TRUE(Editor->tabSteps->Visible());
}

}  // namespace
