// The joins canvas in data-model mode over the program's connections (TnpqDBXDataModel) on
// embedded Firebird and the test environment's PostgreSQL: the add-table window lists the
// connection's tables and a drop adds the table with the server's columns.
#include <gtest/gtest.h>

#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmAddTable.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"
#include "queryeditor/npq_DBX.h"
#include "tests/query/SchemaFixture.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

// Runs the canvas in data-model mode against real servers, once per engine, over two small tables
// created for each test. SetUp prepares the database, then the connection, and then gives the
// canvas its model; TearDown undoes this in the opposite direction. Tests open the add-table
// window through the canvas, pick a row and call the canvas's drop handler directly, then compare
// the model with what the connection reports. Messages shown on the way are answered by Script.
class JoinsEditorServer : public ::testing::TestWithParam<TBanco> {
protected:
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("jcv"));
        // The connection type is a global setting taken from the test database, so Banco must
        // exist first; TearDown resets it so the next engine does not inherit it.
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTES (CODIGO integer, NOME %1)").arg(Banco->Texto(30)),
            QStringLiteral("create table PEDIDOS (NUMERO integer, CODCLI integer)"),
        });
        Base = qetest::OpenBase(Form, *Banco);
        Form.SetBounds(0, 0, 800, 600);
        Joins = new TnpqJoinsEditor(&Form);
        Joins->SetParent(&Form);
        Form.Show();
        Joins->SetIsDataModel(true);
        Joins->SetDataModel(&Model);
        Joins->SetSchema(&Model);
    }
    void TearDown() override {
        // Order matters here. The script stops answering, then Verify returns an empty text if it
        // has nothing to report. The canvas is deleted before its connection closes, and the
        // connection closes before the test database is destroyed. The global connection pointer
        // is cleared so that it does not outlive this fixture.
        Guarda.reset();
        EXPECT_EQ(Script.Verify().toStdString(), "");
        delete Joins;
        Base->Close();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
    }
    // The add-table list with Name selected (added when the connection does not list it).
    TListBox* Pick(const QString& Name) {
        TListBox* List = Joins->AddTableForm()->lstTables;
        Integer I = -1;
        // Compared without case because PostgreSQL folds unquoted names to lower case while
        // Firebird folds them to upper case. The loop has no early exit, so the last match wins.
        for (Integer J = 0; J < List->Items()->Count(); ++J) {
            if (List->Items()->Strings(J).compare(Name, Qt::CaseInsensitive) == 0) {
                I = J;
            }
        }
        if (I < 0) {
            I = List->Items()->Add(Name);
        }
        List->SetItemIndex(I);
        return List;
    }

    TScriptedInteraction Script;
    // Holds a reference to Script and is therefore declared after it. The pointer lets TearDown
    // end the guard before checking the script.
    std::unique_ptr<rtl::TInteractionGuard> Guarda = std::make_unique<rtl::TInteractionGuard>(Script);
    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TForm Form{nullptr};
    TnSQLConnection* Base = nullptr;
    TnpqDBXDataModel Model;
    TnpqJoinsEditor* Joins = nullptr;
};

TEST_P(JoinsEditorServer, ADroppedTableComesWithTheServersColumnsAndAsksBeforeASecondInstance) {
    Joins->SetAddTableStatus(npqDialogShow);
    TfrmnpqAddTable* W = Joins->AddTableForm();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(S(W->cmbDatabase->Items()->Text()), "BASE\r\n");
    EXPECT_EQ(W->cmbDatabase->ItemIndex(), 0);
    // The window lists what the connection lists (on PostgreSQL the public schema, so the test's
    // own schema shows only on Firebird).
    TStringList Names;
    Base->GetTableNames(&Names, false);
    EXPECT_EQ(S(W->lstTables->Items()->Text()), S(Names.Text()));
    if (GetParam() == TBanco::Firebird) {
        EXPECT_GE(Names.IndexOf(QStringLiteral("CLIENTES")), 0);
        EXPECT_GE(Names.IndexOf(QStringLiteral("PEDIDOS")), 0);
    }

    // Calls the drop handler directly with the list as the source; the table comes from its
    // selected row and the window opens at the given point. The mouse side of a drag is not
    // exercised here.
    Joins->DragDropEvent(Joins, Pick(QStringLiteral("CLIENTES")), 40, 60);
    ASSERT_EQ(Model.TableCount(), 1);
    TnpqTable* T = Model.Tables(0);
    EXPECT_EQ(S(T->TableName().toUpper()), "CLIENTES");
    TnpqTableForm* Win = Joins->GetTableForm(T->TableAlias());
    ASSERT_NE(Win, nullptr);
    EXPECT_EQ(Win->Left(), 40);
    EXPECT_EQ(Win->Top(), 60);
    EXPECT_EQ(Win->Width(), 115);
    EXPECT_EQ(Win->Height(), 165);
    QStringList Rows;
    for (Integer I = 0; I < Win->lstTable->Items()->Count(); ++I) {
        Rows << Win->lstTable->Items()->Strings(I).toUpper();
    }
    EXPECT_EQ(S(Rows.join('|')), "*|CODIGO|NOME");
    EXPECT_TRUE(Joins->IsChanged);

    // The question quotes the name as the list shows it, which differs in case between the
    // engines, so it is read from the selected row instead of being written out.
    const QString Ask = QStringLiteral("A tabela [%1] já existe no Modelo de Dados. \r\n\r\nAdicionar outra instância?")
                            .arg(W->lstTables->Items()->Strings(W->lstTables->ItemIndex()));
    // The second button refuses and the model keeps one table. The next round answers with the
    // first button, and the new instance gets a different alias and its own window at 200.
    testutil::ExpectMessage(Script, Ask, QStringLiteral("button1"));
    Joins->DragDropEvent(Joins, Pick(QStringLiteral("CLIENTES")), 200, 60);
    EXPECT_EQ(Model.TableCount(), 1);
    testutil::ExpectMessage(Script, Ask, QStringLiteral("button0"));
    Joins->DragDropEvent(Joins, Pick(QStringLiteral("CLIENTES")), 200, 60);
    ASSERT_EQ(Model.TableCount(), 2);
    EXPECT_NE(S(Model.Tables(1)->TableAlias()), S(T->TableAlias()));
    ASSERT_NE(Joins->GetTableForm(Model.Tables(1)->TableAlias()), nullptr);
    EXPECT_EQ(Joins->GetTableForm(Model.Tables(1)->TableAlias())->Left(), 200);
}

TEST_P(JoinsEditorServer, ANameTheConnectionDoesNotListAddsNothingAndReachesNoSql) {
    Joins->SetAddTableStatus(npqDialogShow);
    // Pick adds these names as rows, so the drop really hands them over. The last two contain a
    // real table name with more SQL around it: if the text were placed in a statement, one could
    // drop CLIENTES and the other could return its columns.
    for (const char* Name : {"NAO_EXISTE", "PEDIDOS; drop table CLIENTES", "CLIENTES where 1 = 1 --"}) {
        Joins->DragDropEvent(Joins, Pick(QString::fromLatin1(Name)), 40, 60);
        EXPECT_EQ(Model.TableCount(), 0) << Name;
    }
    EXPECT_FALSE(Joins->IsChanged);
    TFDQuery Q;
    Q.SetConnection(Base);
    Q.SQL()->SetText(QStringLiteral("select count(*) from CLIENTES"));
    Q.Open();
    // The count can be read only if CLIENTES still exists, and it is 0 because no test row was
    // ever inserted.
    EXPECT_EQ(Q.Fields()->Fields(0)->AsInteger(), 0);
}

// The names the connection lists, sorted as the window shows them.
QString Sorted(TnSQLConnection* Base, bool System) {
    TStringList Names;
    Base->GetTableNames(&Names, System);
    Names.Sort();
    return Names.Text();
}

TEST_P(JoinsEditorServer, TheWindowListsTheTablesSortedAndTheSystemTablesOnlyWhenChosenAgain) {
    TfrmnpqAddTable* W = Joins->AddTableForm();
    // Before it is asked for, there is no window: the canvas creates it when the status becomes
    // npqDialogShow.
    ASSERT_EQ(W, nullptr);
    Joins->SetAddTableStatus(npqDialogShow);
    W = Joins->AddTableForm();
    ASSERT_NE(W, nullptr);
    const QString User = Sorted(Base, false);
    EXPECT_EQ(S(W->lstTables->Items()->Text()), S(User));
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    TStringList Listed;
    // A first reading of the catalogue, taken before the window is filled. A second one follows
    // the fill, and names missing from either reading are not required to be shown.
    Model.GetTableNames(QStringLiteral("BASE"), QString(), true, true, &Listed);
    Listed.Sort();
    W->mnuSystemTables->Click();
    EXPECT_EQ(S(W->lstTables->Items()->Text()), S(User));
    W->cmbDatabaseClick(W->cmbDatabase);
    const QString Shown = W->lstTables->Items()->Text();
    TStringList Ordenada;
    // Sorting a copy of the shown text must leave it as it is. This checks the order without
    // needing to know which names the server holds.
    Ordenada.SetText(Shown);
    Ordenada.Sort();
    EXPECT_EQ(S(Ordenada.Text()), S(Shown)) << "sorted";
    // With system tables every schema of the shared server is listed, where other tests add and
    // drop tables meanwhile: every name the catalogue held both before and after the fill is shown.
    TStringList Depois;
    Model.GetTableNames(QStringLiteral("BASE"), QString(), true, true, &Depois);
    QStringList Missing;
    for (Integer I = 0; I < Listed.Count(); ++I) {
        const QString Name = Listed.Strings(I);
        if (Depois.IndexOf(Name) >= 0 && Ordenada.IndexOf(Name) < 0) {
            Missing << Name;
        }
    }
    EXPECT_EQ(S(Missing.join(u',')), "");
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    // Searched for as part of a name and without case, because the catalogue table may be listed
    // with its schema in front.
    const char* Marker = GetParam() == TBanco::Firebird ? "RDB$RELATIONS" : "pg_class";
    bool Found = false;
    for (Integer I = 0; I < W->lstTables->Items()->Count(); ++I) {
        Found = Found || W->lstTables->Items()->Strings(I).contains(QString::fromLatin1(Marker), Qt::CaseInsensitive);
    }
    EXPECT_TRUE(Found) << Marker;
    // The connection's own objects are there too.
    TStringList Own;
    Base->GetTableNames(&Own, true);
    for (Integer I = 0; I < Own.Count(); ++I) {
        EXPECT_GE(W->lstTables->Items()->IndexOf(Own.Strings(I)), 0) << S(Own.Strings(I));
    }
}

TEST_P(JoinsEditorServer, AClosedConnectionShowsTheModelsMessageAndAnEmptyList) {
    Joins->SetAddTableStatus(npqDialogShow);
    TfrmnpqAddTable* W = Joins->AddTableForm();
    ASSERT_NE(W, nullptr);
    // Closed behind the window's back. The rows from the first fill must go, so that the list does
    // not offer tables of a connection that can no longer be read.
    Base->Close();
    testutil::ExpectMessage(Script, QStringLiteral("Error: The BASE database is not connected"),
                            QStringLiteral("button0"));
    W->cmbDatabaseClick(W->cmbDatabase);
    EXPECT_EQ(W->lstTables->Items()->Count(), 0);
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
}

TEST_P(JoinsEditorServer, AConnectionLostWhileListingShowsItsErrorAndTheWindowStaysUsable) {
    Joins->SetAddTableStatus(npqDialogShow);
    TfrmnpqAddTable* W = Joins->AddTableForm();
    ASSERT_NE(W, nullptr);
    // Another connection ends this one's session.
    const bool PG = GetParam() == TBanco::PostgreSQL;
    TFDQuery Pid;
    // Asked through Base itself, since the number must be that of the session the window uses. The
    // query is closed before the session is ended.
    Pid.SetConnection(Base);
    Pid.SQL()->SetText(PG ? QStringLiteral("select pg_backend_pid()")
                          : QStringLiteral("select current_connection from rdb$database"));
    Pid.Open();
    const int Session = Pid.Fields()->Fields(0)->AsInteger();
    Pid.Close();
    // On PostgreSQL the server function ends the session; on Firebird, deleting its row from the
    // monitoring table does. Base is not told, so it finds out on its next use, which is the
    // listing below.
    Banco->Executar({(PG ? QStringLiteral("select pg_terminate_backend(%1)")
                         : QStringLiteral("delete from mon$attachments where mon$attachment_id = %1"))
                         .arg(Session)});
    QString Shown;
    // No text is expected in advance because the wording comes from the server. The message is
    // kept, and the test only requires that it is not empty.
    Script.ExpectModal().Do([&](TModalWindow& M) {
        auto* Form = dynamic_cast<TnMessageForm*>(&M);
        ASSERT_NE(Form, nullptr);
        Shown = Form->GetMessage();
        TLiveWindow(M).Click(QStringLiteral("button0"));
    });
    W->cmbDatabaseClick(W->cmbDatabase);
    EXPECT_FALSE(Shown.isEmpty());
    EXPECT_EQ(rtl::Screen().Cursor(), crDefault);
    // The same window is still open after the error, not a new one, and the cursor is back to
    // normal.
    EXPECT_EQ(Joins->AddTableForm(), W);
    EXPECT_TRUE(W->Visible());
    // Usable: the menu still works and closing tells the canvas.
    W->mnuSystemTables->Click();
    EXPECT_TRUE(W->mnuSystemTables->Checked());
    W->mnuHide->Click();
    EXPECT_EQ(Joins->AddTableForm(), nullptr);
}

// Each test runs once per engine, with NomeParametro supplying the suffix for its name.
INSTANTIATE_TEST_SUITE_P(Bancos, JoinsEditorServer, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
