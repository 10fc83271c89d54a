// The query editor window over a definition with the select queries Q1 and Q2 and the sub-query S
// on a TnpqDBXDataModel (embedded Firebird and PostgreSQL), set up as its caller does: the pages,
// the SQL tabs and their edits, the preview run on the server, the tool windows, the menu wiring,
// closing and the SQL highlighter.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "platform/widgets/TabSet.h"
#include "query/npqClass.h"
#include "queryeditor/npqMenu.h"
#include "queryeditor/npqQueryDialogForm.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "platform/widgets/DBGrids.h"
#include "tests/queryeditor/ServerDataSet.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"

namespace {

using tresbancos::TBanco;

// Converts to std::string so that a failed comparison prints readable text.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// The captions of a tab row, "|" between.
std::string TabTexts(TTabSet* Tabs) {
    QStringList Names;
    for (int I = 0; I < Tabs->Tabs()->Count(); ++I) Names << Tabs->Tabs()->Strings(I);
    return S(Names.join(u'|'));
}

// Runs each test once per server. Def is the definition the editor works on and the tests inspect;
// its query indexes are 0 for Q1, 1 for the sub-query S and 2 for Q2. S gets no tab, so tab index
// 1 on the SQL and preview pages stands for query index 2.
class QueryDialogForm : public testutil::TScriptedFixture, public ::testing::WithParamInterface<TBanco> {
protected:
    // The order matters: the bank and its table must exist before the connection is opened, the
    // model must know CLIENTES before the queries can refer to its aliases, and the definition is
    // complete before the editor receives it and the window is shown.
    void SetUp() override {
        TnpqPowerQuery::InstallSelectBuilder();
        Banco = std::make_unique<tresbancos::TBancoTeste>(GetParam(), QStringLiteral("qdf"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTES (CODCLI integer, NOME %1)").arg(Banco->Texto(30)),
            QStringLiteral("insert into CLIENTES values (1, 'Ana')"),
            QStringLiteral("insert into CLIENTES values (2, 'Bia')"),
        });
        Owner = new TForm(&Root);
        TnSQLConnection* Base = qetest::OpenBase(*Owner, *Banco);
        TnpqTable* C = Model.Tables(Model.AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTES")));
        // A fatal failure here leaves SetUp early with Form still null. GoogleTest then skips the
        // test body but still calls TearDown, which therefore doesn't touch Form.
        ASSERT_NE(C, nullptr);
        // The queries are built from the aliases the model assigned, not from the physical names,
        // so Step works whatever names the model chose.
        Cli = C->TableAlias();
        Codigo = qetest::FieldAlias(C, QStringLiteral("CODCLI"));
        Nome = qetest::FieldAlias(C, QStringLiteral("NOME"));
        Def.SetDataModel(&Model);
        Def.SetDataQuery(qetest::NewServerDataSet(*Owner, Base));
        Def.SetDisplayParams(false);
        // A new definition already holds query 0, which becomes Q1; only S and Q2 are added.
        Step(Def.Queries(0), {Nome});
        Def.Queries(0)->SetQueryName(QStringLiteral("Q1"));
        Step(Def.Queries(Def.AddQuery(QStringLiteral("S"))), {Codigo});
        Def.Queries(1)->SetSelectType(npqsSubQuery);
        Step(Def.Queries(Def.AddQuery(QStringLiteral("Q2"))), {Codigo, Nome});
        Def.SetQueryIndex(0);

        Form = new TfrmnpqQueryDialog(&Root);
        Form->npqQueryEditor->FileName = QString();
        Form->npqQueryEditor->SaveMethod = npqSaveFile;
        Form->npqQueryEditor->SetSourceQuery(&Source);
        Form->npqQueryEditor->SetPowerQuery(&Def);
        // With an empty FileName this yields the bare caption; a name would be appended after a
        // colon.
        if (Form->npqQueryEditor->OnUpdateCaption) Form->npqQueryEditor->OnUpdateCaption(Form->npqQueryEditor);
        Form->srcQuery->SetDataSet(Def.DataQuery());
        Form->Show();
    }
    // Root owns both forms, and through Owner the database components, so they go while the bank
    // still exists. The global connection pointer and connection type are then reset so that the
    // next test, possibly on the other server, doesn't inherit them.
    void TearDown() override {
        Root.DestroyComponents();
        nDMConexao_U::nDMConexao = nullptr;
        Banco.reset();
        nTipos::ResetTipoConAtual();
        nUtilHelp::ReiniciarAjuda();
        testutil::TScriptedFixture::TearDown();
    }
    // Adds CLIENTES to the query and then one value per field, in list order, which gives Q1 and S
    // one column and Q2 two.
    void Step(TnpqQuery* Q, std::initializer_list<QString> Fields) {
        Q->AddTable(Cli, Cli);
        for (const QString& F : Fields) Q->AddValue(Cli, F, QString());
    }
    // Pages as the user picks them.
    void Pick(Integer Page) {
        // The page is set in code and the change handler is then called by hand, as a user's click
        // would do. The handler can send the window back to the previous page, so a test must read
        // the active index afterwards instead of assuming it equals Page.
        Form->tabMain->SetActivePageIndex(Page);
        Form->tabMain->OnChange(Form->tabMain);
    }
    // The preview's run: the model dresses fields that carry no framework definitions here, which
    // it reports; every prompt is answered by default and its line kept.
    template <class F>
    QStringList Quietly(F&& Run) {
        // The guard puts the headless answers in place of the test's script until this function
        // returns, so prompts raised by Run need no scripted expectation.
        THeadlessInteraction Quiet;
        const rtl::TInteractionGuard Unscripted(Quiet);
        QStringList Shown;
        // The handler captures Shown by reference, so the previous log is put back before that
        // list leaves the function.
        const rtl::TInteractionLog Log = rtl::SetInteractionLog([&](const QString& Line) { Shown << Line; });
        Run();
        rtl::SetInteractionLog(Log);
        return Shown;
    }
    QString EditorText() const { return Form->SynEditSQL->Text().trimmed(); }
    // Line ends become plain line feeds and outer blanks go, so the stored SQL can be compared
    // with the editor's text.
    static QString Sql(TnpqQuery* Q) { return Q->SQL()->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(); }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    TComponent Root;
    TForm* Owner = nullptr;
    TfrmnpqQueryDialog* Form = nullptr;
    TnpqDBXDataModel Model;
    TnpqPowerQuery Def;
    TnpqPowerQuery Source;
    // Aliases of the table and its two fields as the model gave them, filled in SetUp and used by
    // Step.
    QString Cli, Codigo, Nome;
};

TEST_P(QueryDialogForm, CreationCaptionAndMenu) {
    EXPECT_EQ(S(Form->Caption()), "Zozur Ezuzi");
    EXPECT_EQ(S(Form->TabQuery->Caption()), "&Seleção");
    EXPECT_EQ(S(Form->TabSQL->Caption()), "S&QL");
    EXPECT_EQ(S(Form->TabPreview->Caption()), "&Visualizar");
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 0);
    EXPECT_EQ(Form->ClientWidth(), 730);
    EXPECT_EQ(Form->ClientHeight(), 461);
    EXPECT_EQ(Form->Position(), poScreenCenter);
    EXPECT_TRUE(Form->KeyPreview());
    EXPECT_EQ(S(Form->SynEditSQL->Font()->Name()), "Courier New");
    EXPECT_TRUE(Form->SynEditSQL->Gutter()->ShowLineNumbers());
    EXPECT_EQ(Form->SynEditSQL->Highlighter(), Form->SynSQLSyn);
    TnpqMenu* Menu = Form->npqMenu;
    EXPECT_EQ(Menu->QueryEditor(), Form->npqQueryEditor);
    // Both menu members point at the same editor control, so menu commands and the SQL page act on
    // one text.
    EXPECT_EQ(Menu->CodeEditor, Form->SynEditSQL);
    EXPECT_EQ(Menu->fSqlEditor, Form->SynEditSQL);
    EXPECT_EQ(Menu->ToolbarMode(), npqToolbarQuery);
    EXPECT_EQ(Menu->IsReport, xisQuery);
    EXPECT_FALSE(Menu->OnFileSave);
    EXPECT_FALSE(Menu->OnViewLayout);
    EXPECT_FALSE(Menu->OnEditLayout);
    EXPECT_FALSE(Menu->OnInsertLayout);
    // The builder's save names the file.
    Form->npqQueryEditor->FileName = QStringLiteral("vendas.npq");
    // The new name reaches the caption through this event, raised by hand here after the
    // assignment.
    Form->npqQueryEditor->OnUpdateCaption(Form->npqQueryEditor);
    EXPECT_EQ(S(Form->Caption()), "Zozur Ezuzi: vendas.npq");
}

// The single editor control serves both tabs: leaving a tab must store its text in that tab's
// query before the next query's SQL is loaded, or the edit of Q1 would be lost on the way back.
TEST_P(QueryDialogForm, TheSqlPageShowsOneTabPerSelectQueryAndKeepsEdits) {
    Pick(1);
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 1);
    EXPECT_EQ(Form->npqMenu->ToolbarMode(), npqToolbarCode);
    EXPECT_EQ(TabTexts(Form->TabSetSQL), "Q1|Q2");
    EXPECT_EQ(Form->TabSetSQL->TabIndex(), 0);
    EXPECT_EQ(S(EditorText()), S(Sql(Def.Queries(0))));
    EXPECT_TRUE(EditorText().contains(QStringLiteral("NOME"), Qt::CaseInsensitive));
    // An edit of Q1 survives a visit to Q2.
    Form->SynEditSQL->SetText(QStringLiteral("select NOME from CLIENTES where CODCLI = 2"));
    Form->TabSetSQL->SetTabIndex(1);
    // Tab 1 is matched with query 2 because the sub-query at index 1 is skipped.
    EXPECT_EQ(S(EditorText()), S(Sql(Def.Queries(2))));
    Form->TabSetSQL->SetTabIndex(0);
    EXPECT_EQ(S(EditorText()), "select NOME from CLIENTES where CODCLI = 2");
    // The caret position after a key.
    Word Key = VK_END;
    Form->SynEditSQL->SetCaretXY(TBufferCoord{1, 1});
    // The handler reports where the caret stands, not what the key would do: End is passed, yet
    // the panel stays at 1 : 1.
    Form->SynEditSQL->OnKeyUp(Form->SynEditSQL, Key, {});
    EXPECT_EQ(S(Form->Panel1->Caption()), "1 : 1");
    Form->SynEditSQL->SetText(QStringLiteral("select\nNOME\nfrom CLIENTES"));
    Form->SynEditSQL->SetCaretXY(TBufferCoord{5, 3});
    Form->SynEditSQL->OnKeyUp(Form->SynEditSQL, Key, {});
    EXPECT_EQ(S(Form->Panel1->Caption()), "3 : 5");
}

TEST_P(QueryDialogForm, AGridTheBuilderRefusesKeepsTheQueryPage) {
    TnpqQueryEditor* Editor = Form->npqQueryEditor;
    // Q2 is chosen because it has two values, hence two grid columns that can be given the same
    // alias.
    Def.SetQueryIndex(2);
    Editor->LoadQuery();
    const Integer Row = Editor->IndexUseTable(npqGridRow::Alias);
    Editor->grdValues->SetCells(1, Row, QStringLiteral("MESMO"));
    Editor->grdValues->SetCells(2, Row, QStringLiteral("MESMO"));
    // The answer is scripted before the page change because the refusal message appears during it.
    // The page then stays at 0 and the toolbar stays in query mode.
    Script.ExpectModal().AnswerDefault();
    Pick(1);
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 0);
    EXPECT_EQ(Form->npqMenu->ToolbarMode(), npqToolbarQuery);
}

TEST_P(QueryDialogForm, ThePreviewRunsTheLastEditOfEachQuery) {
    Pick(1);
    // Mended: the edit of the current tab reaches its query before the run.
    Form->SynEditSQL->SetText(QStringLiteral("select NOME from CLIENTES where CODCLI = 2"));
    // Going straight from the edited tab to the preview, with no tab switch in between, checks
    // that leaving the page also stores the text.
    Quietly([this] { Pick(2); });
    EXPECT_EQ(Form->npqMenu->ToolbarMode(), npqToolbarPreview);
    EXPECT_EQ(TabTexts(Form->TabSetGrid), "Q1|Q2");
    EXPECT_EQ(S(Sql(Def.Queries(0))), "select NOME from CLIENTES where CODCLI = 2");
    TDataSet* First = Def.Queries(0)->DataQuery();
    // Stops the test if the query didn't open, since the row and field checks below need an open
    // dataset.
    ASSERT_TRUE(First->Active());
    EXPECT_EQ(First->RecordCount(), 1);
    EXPECT_EQ(S(First->Fields()->Fields(0)->AsString().trimmed()), "Bia");
    EXPECT_EQ(Form->srcQuery->DataSet(), First);
    EXPECT_EQ(Form->nDBGrid1->DataSource(), Form->srcQuery);
    // Changing the tab swaps the dataset behind srcQuery while the grid stays bound to srcQuery.
    // Q2 is unfiltered, so it returns both rows with two columns, against the single row of the
    // edited Q1.
    Form->TabSetGrid->SetTabIndex(1);
    TDataSet* Second = Def.Queries(2)->DataQuery();
    EXPECT_EQ(Form->srcQuery->DataSet(), Second);
    EXPECT_EQ(Second->RecordCount(), 2);
    EXPECT_EQ(Second->FieldCount(), 2);
}

TEST_P(QueryDialogForm, RunFromTheQueryPageBuildsThenExecutes) {
    // The SQL page is never visited, so the statements must be built from the query grid first. Q1
    // has no filter here and returns both customers, and Q2 is opened too although its tab isn't
    // the one shown.
    Quietly([this] { Form->npqMenu->cmdExecute->Click(); });
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 2);
    ASSERT_TRUE(Def.Queries(0)->DataQuery()->Active());
    EXPECT_EQ(Def.Queries(0)->DataQuery()->RecordCount(), 2);
    EXPECT_TRUE(Def.Queries(2)->DataQuery()->Active());
}

TEST_P(QueryDialogForm, AServerErrorIsShownAndTheGridKeepsItsDatasets) {
    Pick(1);
    Form->SynEditSQL->SetText(QStringLiteral("select NADA from CLIENTES"));
    const QStringList Shown = Quietly([this] { Pick(2); });
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 2);
    ASSERT_FALSE(Shown.isEmpty());
    // The two servers fold unquoted names to different cases, so the column name is looked for
    // without regard to case.
    EXPECT_TRUE(Shown.first().contains(QStringLiteral("NADA"), Qt::CaseInsensitive)) << S(Shown.join(u'\n'));
    EXPECT_EQ(Form->srcQuery->DataSet(), Def.Queries(0)->DataQuery());
}

// The value editor is hidden on the SQL page and shown again on return, whereas the table window,
// closed from the start, isn't opened by the return. Minimizing closes the value editor instead of
// hiding it.
TEST_P(QueryDialogForm, ToolWindowsFollowThePage) {
    TnpqQueryEditor* Editor = Form->npqQueryEditor;
    Editor->SetValueEditorStatus(npqDialogShow);
    Pick(1);
    EXPECT_EQ(Editor->ValueEditorStatus(), npqDialogHide);
    EXPECT_EQ(Editor->AddTableStatus(), npqDialogClose);
    Pick(0);
    EXPECT_EQ(Editor->ValueEditorStatus(), npqDialogShow);
    EXPECT_EQ(Editor->AddTableStatus(), npqDialogClose);
    Form->SetWindowState(wsMinimized);
    Form->OnResize(Form);
    EXPECT_EQ(Editor->ValueEditorStatus(), npqDialogClose);
    Form->SetWindowState(wsNormal);
}

TEST_P(QueryDialogForm, MenuCommandsSwitchPages) {
    TnpqMenu* Menu = Form->npqMenu;
    Menu->mnuViewSQL->Click();
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 1);
    // The preview runs the queries and may report through prompts, so this click goes through
    // Quietly while the other page switches don't.
    Quietly([Menu] { Menu->mnuViewPreview->Click(); });
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 2);
    Menu->mnuViewQuery->Click();
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 0);
    Menu->mnuViewSQL->Click();
    // "Novo" without changes asks nothing, then page 0.
    Form->npqQueryEditor->SetIsChanged(false);
    Menu->mnuFileNew->Click();
    EXPECT_EQ(Form->tabMain->ActivePageIndex(), 0);
}

TEST_P(QueryDialogForm, F1OpensTopic69OfTheQueryHelp) {
    // The recorder must exist before the key is sent so that it captures the help call.
    testutil::THelpRecorder Help;
    Word Key = VK_F1;
    Form->OnKeyDown(Form, Key, {});
    ASSERT_EQ(Help.Opened.size(), 1);
    // The data model's query help, not the menu's "Pemtor" page.
    EXPECT_EQ(S(Help.Opened[0]), "npqUSER.HLP?contexto=69");
}

// Three answers are tried: button2 keeps the window open, button1 closes without saving and
// button0 saves first. CanClose is set to the opposite of the expected result before each call, so
// the handler must write it.
TEST_P(QueryDialogForm, ClosingAsksTheBuildersSaveQuestion) {
    Form->npqQueryEditor->SetIsChanged(true);
    testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para:Sem Título"), QStringLiteral("button2"));
    bool CanClose = true;
    Form->OnCloseQuery(Form, CanClose);
    EXPECT_FALSE(CanClose);
    // The question comes again without marking the definition changed, so refusing to close leaves
    // the change flag set.
    testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para:Sem Título"), QStringLiteral("button1"));
    CanClose = false;
    Form->OnCloseQuery(Form, CanClose);
    EXPECT_TRUE(CanClose);
    // Yes saves (a new definition: under the name chosen).
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("vendas.npq"));
    Form->npqQueryEditor->SetIsChanged(true);
    testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para:Sem Título"), QStringLiteral("button0"));
    // No file name is set yet, so the save dialog follows the question and is scripted after it.
    // The chosen path then appears in the caption.
    Script.ExpectSaveFile().Answer(File);
    CanClose = false;
    Form->OnCloseQuery(Form, CanClose);
    EXPECT_TRUE(CanClose);
    EXPECT_TRUE(QFileInfo::exists(File));
    EXPECT_EQ(S(Form->Caption()), S(QStringLiteral("Zozur Ezuzi: ") + File));
    Form->npqQueryEditor->SetValueEditorStatus(npqDialogShow);
    TCloseAction Action = caFree;
    Form->OnClose(Form, Action);
    // The handler replaces caFree with caHide, so closing keeps the form alive and its editor can
    // still be read on the next line.
    EXPECT_EQ(Action, caHide);
    EXPECT_EQ(Form->npqQueryEditor->ValueEditorStatus(), npqDialogClose);
}

TEST_P(QueryDialogForm, OnlySubQueriesShowNoTabs) {
    // With S already a sub-query, this leaves no select query at all; the distinct kind must be
    // skipped as well. Both tab rows are then empty, and opening the preview with nothing to run
    // must not throw.
    Def.Queries(0)->SetSelectType(npqsSubQuery);
    Def.Queries(2)->SetSelectType(npqsSubQueryDistinct);
    Pick(1);
    EXPECT_EQ(Form->TabSetSQL->Tabs()->Count(), 0);
    EXPECT_NO_THROW(Quietly([this] { Pick(2); }));
    EXPECT_EQ(Form->TabSetGrid->Tabs()->Count(), 0);
}

// Runs the whole suite on both servers, with the test names taken from the parameter.
INSTANTIATE_TEST_SUITE_P(Bancos, QueryDialogForm, ::testing::Values(TBanco::Firebird, TBanco::PostgreSQL),
                         tresbancos::NomeParametro);

}  // namespace
