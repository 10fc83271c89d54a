// The filter wizard component and its window over a TnpqDBXDataModel on embedded Firebird whose
// filter has the columns CLIENTE.NOME (equal to "ACME") and PEDIDO.VALOR: the refusals before
// anything is shown, a run and what it leaves, the window's pages, menu and tool bar, leaving the
// Query page, closing, the filter files and a host form that runs it from its command.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/classes/StringList.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "query/npqClass.h"
#include "queryeditor/npfDialog.h"
#include "queryeditor/npqDataModelForm.h"
#include "queryeditor/npqMenu.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/ServerModel.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TresBancos.h"
#include "ui/nMessageDlg_U.h"

namespace {

using testutil::FormOf;

// Turns Qt text into std::string, so that checks can compare it with plain literals and a failing
// check prints readable text.
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Shared ground for the tests. A test first queues on Script what is to happen in the windows,
// mostly through RunWindow, and then calls Dialog->Execute, which blocks until the queued action
// has closed the window.
class FilterDialog : public testutil::TScriptedFixture {
protected:
    // The order matters: the database comes first, the current connection type is taken from it,
    // the tables are created, and only then does Host open the base that the model's tables refer
    // to as BASE.
    void SetUp() override {
        Banco = std::make_unique<tresbancos::TBancoTeste>(tresbancos::TBanco::Firebird, QStringLiteral("npf"));
        nTipos::SetTipoConAtual(Banco->Tipo());
        Banco->Executar({
            QStringLiteral("create table CLIENTE (CODCLI integer, NOME %1)").arg(Banco->Texto(30)),
            QStringLiteral("create table PEDIDO (NUMERO integer, CODCLI integer, VALOR integer)"),
        });
        qetest::OpenBase(Host, *Banco);
        Model = new TnpqDBXDataModel(&Host);
        Model->SetName(QStringLiteral("dmVendas"));
        TnpqTable* Cli = Model->Tables(Model->AddTable(QStringLiteral("BASE"), QStringLiteral("CLIENTE")));
        TnpqTable* Ped = Model->Tables(Model->AddTable(QStringLiteral("BASE"), QStringLiteral("PEDIDO")));
        // A fatal failure here ends SetUp and gtest skips the test body, but TearDown still runs,
        // so it must cope with a half-built fixture.
        ASSERT_NE(Cli, nullptr);
        ASSERT_NE(Ped, nullptr);
        // The aliases are read back from the model instead of being assumed equal to the table and
        // column names, and later checks build their expected text from them.
        CliAlias = Cli->TableAlias();
        Nome = qetest::FieldAlias(Cli, QStringLiteral("NOME"));
        Valor = qetest::FieldAlias(Ped, QStringLiteral("VALOR"));
        Filter = Model->Filter();
        Integer Index = -1;
        // CLIENTE's column gets the condition "ACME|" through the value that AddValue returns.
        // PEDIDO's column below gets none, so it is part of the filter but adds no condition until
        // a test gives it one.
        Filter->AddValue(0, CliAlias, Nome, Index)->AddFilter(1, npqFilterEqual, QStringLiteral("ACME|"), false, true);
        Filter->AddValue(1, Ped->TableAlias(), Valor, Index);
        Dialog = new TnpfDialog(&Host);
        Dialog->SetName(QStringLiteral("npfDialog1"));
        Dialog->SetPowerFilter(Filter);
        // Both hooks write into Events, which lets a test check whether they ran and in which
        // order: "before,after" for a full run, "before" alone for one that broke off, empty for a
        // refusal.
        Dialog->OnBeforeExecute = [this](TObject* Sender) {
            Events << QStringLiteral("before");
            EXPECT_EQ(Sender, Dialog);
        };
        Dialog->OnAfterExecute = [this](TObject* Sender) {
            Events << QStringLiteral("after");
            EXPECT_EQ(Sender, Dialog);
        };
    }
    void TearDown() override {
        Guarda.reset();
        // An empty text means that the script has nothing to complain about. The check comes
        // before the components are destroyed.
        EXPECT_EQ(Script.Verify().toStdString(), "");
        // ParamScreen is static and may hold a lambda that refers to locals of a finished test, so
        // it has to be emptied before another test builds filter text.
        TnpqPowerFilter::ParamScreen = nullptr;
        nDMConexao_U::nDMConexao = nullptr;
        // The model and the dialog were created with Host as owner and go here, while the database
        // still exists. Only then is Banco released.
        Host.DestroyComponents();
        Banco.reset();
        nTipos::ResetTipoConAtual();
        nUtilHelp::ReiniciarAjuda();
    }
    // The window shown next runs Action and is then closed (unless Action closed it).
    void RunWindow(std::function<void(TfrmnpfDialog&)> Action) {
        // This only queues the step, so it must be called before Execute. Action is captured by
        // value because RunWindow has returned by the time the window appears; what a test's own
        // lambda captures by reference stays alive, since Execute runs in the same test body.
        Script.ExpectModal(QStringLiteral("frmnpfDialog")).Do([Action](TModalWindow& W) {
            auto& Form = FormOf<TfrmnpfDialog>(W);
            // Makes sure the first-activation work is done before Action looks at the window.
            // ShowDone keeps it from being run a second time.
            if (!Form.ShowDone) Form.FormActivate(&Form);
            if (Action) Action(Form);
            // Closing goes through the live window, so the form's close question is asked here if
            // the builder has changes. A test that leaves changes behind must queue the answer as
            // well.
            if (Form.Visible()) TLiveWindow(W).Close(mrOk);
        });
    }
    // The page the user picks on the tabs.
    static void Pick(TfrmnpfDialog& Form, Integer Page) {
        // The page is set before the handler is called, so the handler sees the new page as the
        // active one. It may go back to page 0, as it does when a parameter prompt is cancelled.
        Form.tabMain->SetActivePageIndex(Page);
        Form.tabMain->OnChange(Form.tabMain);
    }
    // Line ends become plain line feeds and outer blanks are dropped, so comparisons depend only
    // on the words of the text.
    static QString Text(TStrings* Lines) { return Lines->Text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed(); }
    // The live columns as "table.field=conditions" joined by " ".
    QString Columns(TnpqPowerFilter* F) const {
        // For example, a column F of table T with the live conditions "10|" and "20|" gives
        // "T.F=10|,20|", and one without conditions gives "T.F=". The bar belongs to the stored
        // condition text.
        QStringList Parts;
        for (Integer I = 0; I < F->ValueCount(); ++I) {
            TnpqFilterValue* V = F->Values(I);
            // Deleted values and conditions can still be counted by ValueCount and FilterCount, so
            // they are skipped here and the result shows only what is in force.
            if (V == nullptr || V->IsDeleted) continue;
            QStringList Conditions;
            for (Integer C = 0; C < V->FilterCount(); ++C) {
                if (!V->Filters(C)->IsDeleted) Conditions << V->Filters(C)->Filter();
            }
            Parts << V->VTableAlias() + u'.' + V->VFieldAlias() + u'=' + Conditions.join(u',');
        }
        return Parts.join(u' ');
    }

    std::unique_ptr<tresbancos::TBancoTeste> Banco;
    // Host owns the model and the dialog; the raw pointers below only refer to them and are dead
    // after TearDown.
    TForm Host{nullptr};
    TnpqDBXDataModel* Model = nullptr;
    TnpqPowerFilter* Filter = nullptr;
    TnpfDialog* Dialog = nullptr;
    QString CliAlias, Nome, Valor;
    QStringList Events;
};

TEST_F(FilterDialog, StartsEmpty) {
    TnpfDialog Fresh(nullptr);
    EXPECT_EQ(Fresh.PowerFilter(), nullptr);
    EXPECT_FALSE(Fresh.IsChanged());
    EXPECT_TRUE(Fresh.FileName.isEmpty());
    EXPECT_EQ(Fresh.SaveMethod, npqSaveFile);
    EXPECT_EQ(Fresh.EditorSaveMethod(), npqSaveFile);
    EXPECT_EQ(Fresh.Form(), nullptr);
}

TEST_F(FilterDialog, RefusesBeforeAnythingIsShown) {
    // Has neither owner nor data model, which is what the third case needs: the reference is set,
    // but there is nothing to build a query on.
    TnpqPowerFilter Orphan(nullptr);
    struct TCase {
        const char* Name;
        TnpqPowerFilter* PowerFilter;
        QString File;
        QString Message;
    };
    const TCase Cases[] = {
        // The file is checked first, even without a filter.
        {"missing file", nullptr, QStringLiteral("falta.nfl"), QStringLiteral("Erro: O arquivo falta.nfl não existe")},
        {"no filter", nullptr, QString(), QStringLiteral("Erro: A propriedade de PowerFilter de npfDialog1 não foi nomeada")},
        {"no data model", &Orphan, QString(), QStringLiteral("Erro: O filtro de npfDialog1 não tem modelo de dados")},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        Dialog->SetPowerFilter(Case.PowerFilter);
        try {
            Dialog->Execute(Case.File);
            // Reached only if Execute returns instead of raising, which would otherwise let the
            // case pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const EnpqError& E) {
            EXPECT_EQ(S(E.Message()), S(Case.Message));
        }
        // No event at all means that the refusal comes before OnBeforeExecute, so a host's
        // preparation code does not run for a dialog that cannot open.
        EXPECT_TRUE(Events.isEmpty());
        EXPECT_FALSE(Dialog->IsChanged());
        // Drops the reference between cases, and with it the one to Orphan, which is gone before
        // TearDown destroys the dialog.
        Dialog->SetPowerFilter(nullptr);
    }
}

TEST_F(FilterDialog, RemovingTheFilterEmptiesTheReference) {
    // The filter is taken from the model, not from the dialog. The dialog's reference must become
    // null by itself, and Execute then refuses exactly as if no filter had been set.
    Model->SetFilter(nullptr);
    EXPECT_EQ(Dialog->PowerFilter(), nullptr);
    try {
        Dialog->Execute(QString());
        ADD_FAILURE() << "no error";
    } catch (const EnpqError& E) {
        EXPECT_EQ(S(E.Message()), "Erro: A propriedade de PowerFilter de npfDialog1 não foi nomeada");
    }
}

TEST_F(FilterDialog, ARunShowsTheWindowOverTwoCursorDefinitionsAndFreesThem) {
    // This setting and the handler below are put on the filter only; the window's two query
    // definitions must show both.
    Filter->SetDisplayParams(true);
    Filter->OnBeforeParams = [this](TObject*) { Events << QStringLiteral("params"); };
    Dialog->SaveMethod = npqSaveForm;
    TnpqPowerQuery* Source = nullptr;
    TnpqPowerQuery* Working = nullptr;
    RunWindow([&](TfrmnpfDialog& Form) {
        EXPECT_EQ(Form.Owner(), Dialog);
        EXPECT_EQ(Dialog->Form(), &Form);
        EXPECT_EQ(S(Events.join(u',')), "before");
        TnpqQueryEditor* Editor = Form.npqQueryEditor;
        EXPECT_EQ(Editor->SaveMethod, npqSaveForm);
        EXPECT_TRUE(Editor->FileName.isEmpty());
        Source = Editor->SourceQuery();
        Working = Editor->PowerQuery();
        // A fatal check inside the lambda leaves only the lambda, which is enough to keep the loop
        // below from using a null definition.
        ASSERT_NE(Source, nullptr);
        ASSERT_NE(Working, nullptr);
        EXPECT_NE(Source, Working);
        // The builder works on one definition and keeps the other as its source. They are separate
        // objects, yet both point at the one filter, so edits land in the host's filter directly.
        for (TnpqPowerQuery* Definition : {Source, Working}) {
            EXPECT_EQ(Definition->UseTable(), nrwCursor);
            EXPECT_EQ(Definition->DataModel(), Model);
            EXPECT_TRUE(Definition->DisplayParams());
            EXPECT_TRUE(static_cast<bool>(Definition->OnBeforeParams));
            EXPECT_EQ(Definition->filter(), Filter);
        }
        // The builder shows the filter's columns.
        EXPECT_EQ(Model->Filter(), Filter);
        // Nothing changed: closing asks nothing.
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
    // There is no "params" entry: a run that stays on the Query page builds no text and so does
    // not reach OnBeforeParams.
    EXPECT_EQ(S(Events.join(u',')), "before,after");
    // IsChanged is true although nothing was edited. It tells that a run was completed, not that
    // the filter differs.
    EXPECT_TRUE(Dialog->IsChanged());
    EXPECT_TRUE(Dialog->FileName.isEmpty());
    // The window was owned by the dialog, so a count of zero shows that nothing of the run is left
    // behind.
    EXPECT_EQ(Dialog->ComponentCount(), 0);
    EXPECT_EQ(Dialog->Form(), nullptr);
    EXPECT_EQ(Model->Filter(), Filter);
    // The filter is as SetUp left it: the first column with "ACME|", then PEDIDO's with nothing
    // after the equals sign.
    EXPECT_EQ(S(Columns(Filter)), S(CliAlias + u'.' + Nome + QStringLiteral("=ACME| ") + Model->Tables(1)->TableAlias() + u'.' + Valor + u'='));
}

// Showing a window raises, as a handler's error would.
class TRaisingInteraction : public TScriptedInteraction {
public:
    // Kept only to show that a window got as far as being shown. The window is freed by the time
    // the test looks, so this pointer may be compared with null but not followed.
    TModalWindow* Seen = nullptr;

protected:
    TModalResult DoShowModal(TModalWindow& Window) override {
        Seen = &Window;
        throw EnpqError(QStringLiteral("falhou"));
    }
};

TEST_F(FilterDialog, AnErrorWhileShowingStillFreesTheWindow) {
    TRaisingInteraction Raising;
    {
        // The guard puts Raising in place of the scripted interaction for this block only, so the
        // checks after it run with the usual one again.
        const rtl::TInteractionGuard Raise(Raising);
        EXPECT_THROW(Dialog->Execute(QString()), EnpqError);
    }
    EXPECT_NE(Raising.Seen, nullptr);
    EXPECT_EQ(Dialog->ComponentCount(), 0);
    EXPECT_EQ(Dialog->Form(), nullptr);
    // OnAfterExecute is not called when showing fails, so a host must not rely on it to undo what
    // it did in OnBeforeExecute.
    EXPECT_EQ(S(Events.join(u',')), "before");
    EXPECT_EQ(Model->Filter(), Filter);
}

TEST_F(FilterDialog, TheWindowItsPagesAndItsMenu) {
    RunWindow([&](TfrmnpfDialog& Form) {
        EXPECT_EQ(S(Form.Caption()), "Assistente de Filtro");
        EXPECT_EQ(S(Form.tabQuery->Caption()), "Seleção");
        EXPECT_EQ(S(Form.tabFilter->Caption()), "&Filtro");
        EXPECT_EQ(Form.ClientWidth(), 651);
        EXPECT_EQ(Form.ClientHeight(), 522);
        EXPECT_EQ(Form.Position(), poScreenCenter);
        EXPECT_TRUE(Form.KeyPreview());
        EXPECT_EQ(S(Form.memSQL->Font()->Name()), "Courier New");
        EXPECT_EQ(Form.memSQL->Font()->Height(), -13);
        EXPECT_EQ(Form.memSQL->Highlighter(), Form.SynSQLSyn);
        EXPECT_EQ(Form.ShowMethod, npqShowQuery);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 0);

        TnpqMenu* Menu = Form.mnuMain;
        // In filter mode the menu has no use for export, printing, ordering, joins or unions, and
        // the checks below expect those commands to be hidden.
        EXPECT_EQ(Menu->IsReport, xisFilter);
        EXPECT_EQ(Menu->QueryEditor(), Form.npqQueryEditor);
        EXPECT_EQ(Menu->CodeEditor, Form.memSQL);
        EXPECT_EQ(Menu->fSqlEditor, nullptr);
        EXPECT_EQ(S(Menu->mnuViewSQL->Caption()), "Filtro");
        EXPECT_EQ(Menu->ToolbarMode(), npqToolbarQuery);
        for (TMenuItem* Hidden : {Menu->mnuFileExport, Menu->mnuFilePrint, Menu->mnuFilePreview, Menu->mnuFileSetup,
                                  Menu->mnuViewConfigOrderBy, Menu->mnuViewPreview}) {
            SCOPED_TRACE(S(Hidden->Name()));
            EXPECT_FALSE(Hidden->Visible());
        }
        EXPECT_FALSE(Menu->cmdSetup->Visible());
        // The list type is written out so that pointers to different control classes convert to
        // TControl*; a bare braced list needs all its items to be of one type.
        for (TControl* Hidden : std::initializer_list<TControl*>{Menu->cmdAddTable, Menu->cmdRemoveTable,
                                                                  Menu->cmdEditJoin, Menu->cmdRemoveJoin,
                                                                  Menu->btnUnionsAdd, Menu->btnUnionsDel}) {
            SCOPED_TRACE(S(Hidden->Name()));
            EXPECT_FALSE(Hidden->Visible());
        }
        // The three value buttons stand 24 apart, at 33, 57 and 81, so the hidden table and join
        // buttons leave no gap between them.
        EXPECT_EQ(Menu->cmdEditValue->Left(), 33);
        EXPECT_EQ(Menu->cmdAddValue->Left(), 57);
        EXPECT_EQ(Menu->cmdRemoveValue->Left(), 81);

        Pick(Form, 1);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 1);
        EXPECT_EQ(Menu->ToolbarMode(), npqToolbarCode);
        // Checked again after the change of mode, because switching the tool bar to code must not
        // bring back commands that a filter does not offer.
        EXPECT_FALSE(Menu->cmdRefreshCode->Visible());
        EXPECT_FALSE(Menu->mnuViewConfigOrderBy->Visible());
        Pick(Form, 0);
        EXPECT_EQ(Menu->ToolbarMode(), npqToolbarQuery);
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
}

TEST_F(FilterDialog, LeavingTheQueryPageShowsTheBuiltFilterText) {
    RunWindow([&](TfrmnpfDialog& Form) {
        Form.npqViewCodeClick(Form.mnuMain);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 1);
        // CLIENTE's block of the model filter's WHERE text.
        const QString Where = Model->Tables(0)->TableFilter().trimmed();
        EXPECT_TRUE(Where.contains(QStringLiteral("'ACME'"))) << S(Where);
        // Equality holds because PEDIDO's column has no condition here, so CLIENTE's block is all
        // there is to show.
        EXPECT_EQ(S(Text(Form.memSQL->Lines())), S(Where));
        // The menu's "Novo" clears the text and shows the Query page again.
        Form.mnuFileNew(Form.mnuMain);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 0);
        EXPECT_TRUE(Text(Form.memSQL->Lines()).isEmpty());
        // Run shows the Filter page.
        Form.mnuExecuteClick(Form.mnuMain);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 1);
        // Called while the Filter page is active, so the return to page 0 is a real move. Saving
        // below starts on page 0 and must stay there.
        Form.mnuFileOpen(Form.mnuMain);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 0);
        Form.mnuFileSave(Form.mnuMain);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 0);
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
}

TEST_F(FilterDialog, MenuCommandsSwitchPagesAndToolWindowsFollow) {
    RunWindow([&](TfrmnpfDialog& Form) {
        TnpqMenu* Menu = Form.mnuMain;
        TnpqQueryEditor* Editor = Form.npqQueryEditor;
        // The value editor is opened first so that there is something to follow the pages: it is
        // hidden on the Filter page and shown again on the Query page.
        Editor->SetValueEditorStatus(npqDialogShow);
        Menu->mnuViewSQL->Click();
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 1);
        EXPECT_EQ(Editor->ValueEditorStatus(), npqDialogHide);
        EXPECT_FALSE(Text(Form.memSQL->Lines()).isEmpty());
        Menu->mnuViewQuery->Click();
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 0);
        EXPECT_EQ(Editor->ValueEditorStatus(), npqDialogShow);
        Menu->cmdExecute->Click();
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 1);
        // "Novo" without changes asks nothing: the text goes, page 0.
        Menu->mnuFileNew->Click();
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 0);
        EXPECT_TRUE(Text(Form.memSQL->Lines()).isEmpty());
        Form.SetWindowState(wsMinimized);
        // The resize handler is called directly after the state is set. Minimizing closes the
        // value editor rather than hiding it, unlike a change of page.
        Form.FormResize(&Form);
        EXPECT_EQ(Editor->ValueEditorStatus(), npqDialogClose);
        Form.SetWindowState(wsNormal);
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
}

TEST_F(FilterDialog, TheDataModelToolSavesAsTheComponentSays) {
    Dialog->SaveMethod = npqSaveForm;
    // Starts at the other save method, so the last check can pass only if the data model window
    // was really opened and carried npqSaveForm.
    TnpqSaveMethod Seen = npqSaveFile;
    RunWindow([&](TfrmnpfDialog& Form) { Form.npqQueryEditor->EditorDataModel(); });
    // This window opens from inside the first one's action, so its step is queued after that one,
    // and the question it raises on closing is queued last.
    Script.ExpectModal(QStringLiteral("frmnpqDataModel")).Do([&](TModalWindow& W) {
        Seen = FormOf<TfrmnpqDataModel>(W).fSaveMethod;
        TLiveWindow(W).Close(mrCancel);
    });
    // Form mode: the window asks whether to keep the changes.
    testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"), QStringLiteral("button1"));
    EXPECT_TRUE(Dialog->Execute(QString()));
    EXPECT_EQ(Seen, npqSaveForm);
}

TEST_F(FilterDialog, TheFilterTextShowsEveryTablesConditions) {
    // DataFilter keeps only the last table's block (PEDIDO's): CLIENTE's must show too.
    Filter->Values(1)->AddFilter(1, npqFilterGT, QStringLiteral("100|"), false, true);
    RunWindow([&](TfrmnpfDialog& Form) {
        Form.npqViewCodeClick(Form.mnuMain);
        const QString Shown = Text(Form.memSQL->Lines());
        // The model filter's DataFilter lacks 'ACME' while the memo has both 'ACME' and 100, which
        // shows that the page gathers its text table by table instead of copying DataFilter.
        EXPECT_FALSE(Text(Filter->DataFilter()).contains(QStringLiteral("'ACME'")));
        EXPECT_TRUE(Shown.contains(QStringLiteral("'ACME'"))) << S(Shown);
        EXPECT_TRUE(Shown.contains(QStringLiteral("100"))) << S(Shown);
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
}

TEST_F(FilterDialog, ACancelledParameterPromptKeepsTheQueryPage) {
    Filter->SetDisplayParams(true);
    // Replacing "ACME|" with a bracketed name turns the condition into a parameter, so its value
    // must be asked for before the text can be built.
    Filter->Values(0)->Filters(0)->SetFilter(QStringLiteral("[pNome]|"));
    int Prompts = 0;
    bool Answer = false;
    // Counts the prompts and returns the current Answer: false stands for a cancelled prompt, true
    // for a confirmed one.
    TnpqPowerFilter::ParamScreen = [&](TnpqPowerParam*) {
        ++Prompts;
        return Answer;
    };
    RunWindow([&](TfrmnpfDialog& Form) {
        // The prompt is refused during the page change, so the window returns to page 0 with the
        // query tool bar and an empty memo. No half-built text may remain.
        Pick(Form, 1);
        EXPECT_EQ(Prompts, 1);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 0);
        EXPECT_EQ(Form.mnuMain->ToolbarMode(), npqToolbarQuery);
        EXPECT_TRUE(Text(Form.memSQL->Lines()).isEmpty());
        Answer = true;
        // The same move is tried again: it must prompt once more, making two, and this time the
        // page stays.
        Pick(Form, 1);
        EXPECT_EQ(Prompts, 2);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), 1);
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
}

TEST_F(FilterDialog, ShowMethodPicksTheFirstPage) {
    struct TCase {
        TnpqShowMethod Method;
        Integer Page;
        TnpqToolbarMode Mode;
    };
    for (const TCase Case : {TCase{npqShowQuery, 0, npqToolbarQuery}, TCase{npqShowPreview, 1, npqToolbarCode}}) {
        SCOPED_TRACE(static_cast<int>(Case.Method));
        TfrmnpfDialog Form(nullptr);
        Form.ShowMethod = Case.Method;
        Form.FormShow(&Form);
        // Showing alone does not finish the opening; the first page is chosen on the first
        // activation, which then sets ShowDone.
        EXPECT_FALSE(Form.ShowDone);
        Form.FormActivate(&Form);
        EXPECT_TRUE(Form.ShowDone);
        EXPECT_EQ(Form.tabMain->ActivePageIndex(), Case.Page);
        EXPECT_EQ(Form.mnuMain->ToolbarMode(), Case.Mode);
        // A later activation changes nothing.
        Form.mnuMain->SetToolbarMode(npqToolbarQuery);
        Form.FormActivate(&Form);
        // The preview case gives this its force: its mode was npqToolbarCode and was set to
        // npqToolbarQuery by hand, so a second run of the opening work would bring npqToolbarCode
        // back.
        EXPECT_EQ(Form.mnuMain->ToolbarMode(), npqToolbarQuery);
    }
}

TEST_F(FilterDialog, ShowPrintRunsTheMenusPrintOnTheFirstActivationOnly) {
    // Declared before the form, and so destroyed after it, because the form's editor keeps a
    // pointer to this definition.
    TnpqPowerQuery Working;
    Working.SetUseTable(nrwCursor);
    Working.SetDataModel(Model);
    TfrmnpfDialog Form(nullptr);
    Form.npqQueryEditor->SetPowerQuery(&Working);
    Form.ShowMethod = npqShowPrint;
    QStringList Shown;
    Script.ExpectModal().Do([&](TModalWindow& W) {
        // Whatever window comes up is closed, but only a message form adds its text, so a print
        // window would leave Shown empty and fail the size check.
        if (auto* Message = dynamic_cast<TnMessageForm*>(&W)) Shown << Message->GetMessage();
        TLiveWindow(W).Close(mrOk);
    });
    Form.FormShow(&Form);
    Form.FormActivate(&Form);
    EXPECT_EQ(Form.tabMain->ActivePageIndex(), 1);
    // The listing print of a definition without a dataset: its refusal shows that it ran.
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith(QStringLiteral("Erro: A propriedade de DataQuery"))) << S(Shown[0]);
    Form.FormActivate(&Form);
    // The size is still one after another activation: the print belongs to the opening work and is
    // not repeated.
    EXPECT_EQ(Shown.size(), 1);
}

TEST_F(FilterDialog, ClosingWithChangesAsksTheBuildersSaveQuestion) {
    RunWindow([&](TfrmnpfDialog& Form) {
        Form.npqQueryEditor->SetIsChanged(true);
        bool CanClose = true;
        // The handler is called directly and takes the first queued answer, button2, which turns
        // CanClose to false.
        Form.FormCloseQuery(&Form, CanClose);
        EXPECT_FALSE(CanClose);
        Form.npqQueryEditor->SetValueEditorStatus(npqDialogShow);
        TCloseAction Action = caFree;
        Form.FormClose(&Form, Action);
        // Closing only hides the window, since the dialog that owns it frees it after the run.
        // With caFree the window would go while Execute still needs it.
        EXPECT_EQ(Action, caHide);
        EXPECT_EQ(Form.npqQueryEditor->ValueEditorStatus(), npqDialogClose);
        EXPECT_EQ(Form.npqQueryEditor->AddTableStatus(), npqDialogClose);
        // Calling the close handler alone does not hide the form, so RunWindow goes on to close it
        // for real, and that asks the question a second time.
        EXPECT_TRUE(Form.Visible());
    });
    // Cancel keeps the window; at the real close No closes it unsaved.
    testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para:Sem Título"), QStringLiteral("button2"));
    testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para:Sem Título"), QStringLiteral("button1"));
    EXPECT_TRUE(Dialog->Execute(QString()));
    // Answering No to the save question does not undo the run: IsChanged still reports true.
    EXPECT_TRUE(Dialog->IsChanged());
}

TEST_F(FilterDialog, F1OpensTheMenusHelp) {
    testutil::THelpRecorder Help;
    RunWindow([&](TfrmnpfDialog& Form) {
        Word Key = VK_F1;
        // The program folder has no help file: the menu's command, not a data-model topic.
        try {
            Form.FormKeyDown(&Form, Key, TShiftState());
            ADD_FAILURE() << "no error";
        } catch (const Exception& E) {
            EXPECT_EQ(S(E.Message()), "Arquivo de ajuda não encontrado!");
        }
        // The key is cleared even though opening the help raised an error, so F1 is not handled a
        // second time elsewhere.
        EXPECT_EQ(Key, 0);
    });
    EXPECT_TRUE(Dialog->Execute(QString()));
    EXPECT_TRUE(nUtilHelp::ArquivoAjuda().endsWith(QStringLiteral("/Tarnex.chm")));
    EXPECT_TRUE(Help.Opened.isEmpty());
}

TEST_F(FilterDialog, AFilterFileIsReadIntoTheFilterFirst) {
    QTemporaryDir Dir;
    // The file: only PEDIDO.VALOR, greater than 100.
    TnpqPowerFilter Saved(nullptr);
    Saved.SetDataModel(Model);
    Integer Index = -1;
    // The value sits at position 0 of Saved although its table is the model's second; the table
    // alias, not the position, ties a column to its table.
    Saved.AddValue(0, Model->Tables(1)->TableAlias(), Valor, Index)
        ->AddFilter(1, npqFilterGT, QStringLiteral("100|"), false, true);
    const QString File = Dir.filePath(QStringLiteral("grandes.nfl"));
    ASSERT_TRUE(Saved.SaveToFile(File));

    RunWindow([&](TfrmnpfDialog& Form) {
        EXPECT_EQ(S(Form.Caption()), S(QStringLiteral("Assistente de Filtro: ") + File));
        EXPECT_EQ(S(Form.npqQueryEditor->FileName), S(File));
        // The file is read into the existing filter object, so references held by the host and the
        // model stay valid.
        EXPECT_EQ(Form.npqQueryEditor->PowerQuery()->filter(), Filter);
    });
    EXPECT_TRUE(Dialog->Execute(File));
    EXPECT_EQ(S(Dialog->FileName), S(File));
    EXPECT_EQ(Model->Filter(), Filter);
    // Loading replaces and does not merge: CLIENTE's "ACME|" column is no longer live and only the
    // file's PEDIDO column remains.
    EXPECT_EQ(S(Columns(Filter)), S(Model->Tables(1)->TableAlias() + u'.' + Valor + QStringLiteral("=100|")));
}

TEST_F(FilterDialog, ADamagedFileOpensNoWindowAndChangesNothing) {
    QTemporaryDir Dir;
    struct TCase {
        const char* Name;
        QByteArray Content;
        bool Raises;  // text that is not component text: the conversion error goes on
    };
    const TCase Cases[] = {
        {"not component text", "isto não é um filtro", true},
        {"another component", "object Form1: TForm\nend\n", false},
    };
    // A name left from an earlier run, to show that a failed load does not overwrite it.
    Dialog->FileName = QStringLiteral("anterior.nfl");
    const QString Before = Columns(Filter);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Both cases share one fixture, so the "before" of the first must not be counted for the
        // second.
        Events.clear();
        // The case name becomes the file name, so "another component" is written to
        // another_component.nfl.
        const QString File = Dir.filePath(QString::fromLatin1(Case.Name).replace(u' ', u'_') + QStringLiteral(".nfl"));
        {
            // The inner block closes the file, and so writes it out, before Execute opens it for
            // reading.
            QFile Out(File);
            ASSERT_TRUE(Out.open(QIODevice::WriteOnly));
            Out.write(Case.Content);
        }
        if (Case.Raises) {
            EXPECT_ANY_THROW(Dialog->Execute(File));
        } else {
            // Readable component text of the wrong class is reported in a message and Execute
            // returns false. The check on the form's type makes the case fail if the wizard itself
            // opens.
            Script.ExpectModal().Do([](TModalWindow& W) {
                EXPECT_NE(dynamic_cast<TnMessageForm*>(&W), nullptr);
                TLiveWindow(W).Close(mrOk);
            });
            EXPECT_FALSE(Dialog->Execute(File));
        }
        // The file is read after OnBeforeExecute, so that event has already run when the load
        // fails, while OnAfterExecute has not.
        EXPECT_EQ(S(Events.join(u',')), "before");
        EXPECT_FALSE(Dialog->IsChanged());
        EXPECT_EQ(S(Dialog->FileName), "anterior.nfl");
        EXPECT_EQ(Dialog->ComponentCount(), 0);
        EXPECT_EQ(Model->Filter(), Filter);
        EXPECT_EQ(S(Columns(Filter)), S(Before));
    }
}

// A host form with a command that edits its data model's filter, released before the
// definitions.
class TFiltroHost : public TForm {
public:
    // The form owns the dialog and the button but not the filter, which must outlive it. In the
    // test below the form is a local, so it is destroyed before TearDown frees the model.
    explicit TFiltroHost(TnpqPowerFilter* Filter) : TForm(nullptr) {
        SetName(QStringLiteral("frmClientes"));
        Dialog = new TnpfDialog(this);
        Dialog->SetName(QStringLiteral("npfDialog1"));
        Dialog->SetPowerFilter(Filter);
        cmdFiltro = new TButton(this);
        cmdFiltro->SetName(QStringLiteral("cmdFiltro"));
        cmdFiltro->SetParent(this);
        cmdFiltro->SetCaption(QStringLiteral("Filtro..."));
        cmdFiltro->OnClick = [this](TObject*) {
            // Stored counts only runs that were both completed and reported as changed, which is
            // how a host decides whether to keep the filter.
            if (Dialog->Execute(QString()) && Dialog->IsChanged()) ++Stored;
        };
    }
    TnpfDialog* Dialog = nullptr;
    TButton* cmdFiltro = nullptr;
    int Stored = 0;
};

TEST_F(FilterDialog, AHostFormRunsItFromItsCommand) {
    TFiltroHost Form(Filter);
    Form.Show();
    RunWindow([&](TfrmnpfDialog& Window) {
        // The window must belong to the host form's own dialog, not to the fixture's, although
        // both refer to the same filter.
        EXPECT_EQ(Window.Owner(), Form.Dialog);
        Window.npqViewCodeClick(Window.mnuMain);
        EXPECT_TRUE(Text(Window.memSQL->Lines()).contains(QStringLiteral("'ACME'")));
    });
    // The click returns only after the queued action has closed the window, so the counter can be
    // checked right away.
    Form.cmdFiltro->Click();
    EXPECT_EQ(Form.Stored, 1);
    EXPECT_EQ(Form.Dialog->Form(), nullptr);
    EXPECT_EQ(Model->Filter(), Filter);
}

}  // namespace
