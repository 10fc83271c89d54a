// The query editor's parameter, synchronisation and about windows, and the definition's table
// and field checks that open the synchronisation window.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QUrl>

#include "core/nUtil/Produto.h"
#include "core/nUtilHelp.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFrmAbout.h"
#include "queryeditor/npqFrmParams.h"
#include "queryeditor/npqFrmSync.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/query/QueryFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/support/MessageScript.h"

namespace {

using testutil::FormOf;
using testutil::THelpRecorder;

// The program's ini file, where windows keep their place.
QString ProgramIni() {
    // completeBaseName drops just the last suffix, so a program "app.v2.exe" would give
    // "app.v2.ini" in the same folder.
    const QFileInfo Program(nUtil::ArquivoPrograma());
    return Program.path() + u'/' + Program.completeBaseName() + QStringLiteral(".ini");
}

class QueryEditorDialogs : public testutil::TScriptedFixture {
protected:
    // The tests call ValidateTables, ValidateFields and ShowAbout on the definition and the model,
    // and these reach the editor's windows through what is installed here.
    void SetUp() override { npqQueryEditor::InstallQueryEditorDialogs(); }
};

TEST_F(QueryEditorDialogs, ParameterWindowConfirmsCancelsAndKeepsItsPlace) {
    THelpRecorder Help;
    TnpqPowerParam Params;
    auto Model = MakeClientModel();
    Params.SetDataModel(Model.get());
    const QString Ini = ProgramIni();
    // A file left by an earlier run would place the window at that run's position.
    QFile::remove(Ini);
    {
        // The block ends the window's life on purpose of the later check: its place is written
        // when it is destroyed and read when Again is created.
        std::unique_ptr<TfrmnpqParams> Form(rtl::CreateForm<TfrmnpqParams>(&Params));
        EXPECT_EQ(S(Form->Caption()), " Valores dos parâmetros");
        EXPECT_EQ(
            S(Form->cmdOk->Caption() + u'|' + Form->cmdCancel->Caption() + u'|' + Form->cmdHelp->Caption() +
              u'|' + Form->cmdConfig->Caption() + u'|' + Form->Label1->Caption()),
            "&OK|&Cancelar|&Ajuda|&Config|Digite ou aceite os valores seguintes:");
        Script.ExpectModal(QStringLiteral("frmnpqParams")).Do([](TModalWindow& W) {
            TLiveWindow Live(W);
            Live.Click(QStringLiteral("cmdHelp"));
            Live.PressKey(VK_F1);
            // Nothing installed behind the button: nothing happens.
            Live.Click(QStringLiteral("cmdConfig"));
            Live.Click(QStringLiteral("cmdOk"));
        });
        Form->ShowModal();
        EXPECT_TRUE(Form->IsOK);
        // The close box leaves the flag as it was.
        Script.ExpectModal(QStringLiteral("frmnpqParams")).Do([](TModalWindow& W) {
            // The flag is still true from the OK before, because showing the window again does not
            // reset it. Just OK and Cancel set it.
            TLiveWindow(W).Close();
        });
        Form->ShowModal();
        EXPECT_TRUE(Form->IsOK);
        Script.ExpectModal(QStringLiteral("frmnpqParams")).Do([](TModalWindow& W) {
            TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
        });
        Form->ShowModal();
        EXPECT_FALSE(Form->IsOK);
        Form->SetBounds(40, 30, 500, 410);
    }
    // One entry comes from the help button and one from F1, both with the same context.
    EXPECT_EQ(S(Help.Opened.join(u'|')), "npqUSER.HLP?contexto=19|npqUSER.HLP?contexto=19");
    std::unique_ptr<TfrmnpqParams> Again(rtl::CreateForm<TfrmnpqParams>(&Params));
    EXPECT_EQ(Again->Left(), 40);
    EXPECT_EQ(Again->Top(), 30);
    EXPECT_EQ(Again->Width(), 500);
    EXPECT_EQ(Again->Height(), 410);
    // The window goes before its file is removed, since destroying it writes the file once more.
    Again.reset();
    QFile::remove(Ini);

    // The Config button calls the process-wide handler when one is installed.
    TObject* Pressed = nullptr;
    // The handler is shared by the whole process and refers to a local variable, so it is cleared
    // below, before Pressed goes out of scope.
    npqParam::OnConfigParams() = [&](TObject* Sender) { Pressed = Sender; };
    std::unique_ptr<TfrmnpqParams> Config(rtl::CreateForm<TfrmnpqParams>(&Params));
    Script.ExpectModal(QStringLiteral("frmnpqParams")).Do([](TModalWindow& W) {
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdConfig"));
        Live.Click(QStringLiteral("cmdCancel"));
    });
    Config->ShowModal();
    npqParam::OnConfigParams().Clear();
    EXPECT_EQ(Pressed, Config->cmdConfig);
    Config.reset();
    QFile::remove(Ini);
}

TEST_F(QueryEditorDialogs, SyncWindowRefusesBlankReplacementsAndGrows) {
    THelpRecorder Help;
    TClientDefinition C;
    std::unique_ptr<TfrmnpqSync> Form(rtl::CreateForm<TfrmnpqSync>(&C.Def));
    EXPECT_EQ(S(Form->Caption()), "Sincronização de Modelos de Dados");
    // SetMsg chooses its text by Query: without one the window is about tables, as here, and with
    // one it is about the fields of that selection.
    Form->SetMsg();
    EXPECT_EQ(S(Form->labMsg1->Caption()), "Apelidos Tabela na seleção diferente do Modelo de Dados.");
    EXPECT_EQ(Form->grdSync->RowCount(), 41);
    // Rows 0 to 40 exist from the start; rows 41 to 44 lie beyond them and make the grid grow to
    // 45.
    for (Integer R = 0; R < 45; ++R) {
        Form->SetRow(R, QStringLiteral("T%1").arg(R), QString(), QString());
    }
    EXPECT_EQ(Form->grdSync->RowCount(), 45);
    Form->SetRow(0, QStringLiteral("CLI"), QString(), QString());

    Script.ExpectModal(QStringLiteral("frmnpqSync")).Do([&](TModalWindow& W) {
        auto& Sync = FormOf<TfrmnpqSync>(W);
        // The cells are addressed by column, then row. Rows 1 to 44 receive a replacement, so row
        // 0, renamed CLI above, is the one the message must quote.
        for (Integer R = 1; R < 45; ++R) {
            Sync.grdSync->SetCells(1, R, QStringLiteral("CLI"));
        }
        // The message opens during the click on OK, so its answer has to be queued before the
        // click.
        testutil::ExpectMessage(Script, QStringLiteral("Erro: O novo nome para [CLI] não é válido"),
                                QStringLiteral("button0"));
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdOk"));
        // mrNone keeps the modal window open, which lets the user fill in the blank row and press
        // OK again.
        EXPECT_EQ(Sync.ModalResult(), mrNone);
        Live.Click(QStringLiteral("cmdHelp"));
        Sync.grdSync->SetCells(1, 0, QStringLiteral("PED"));
        Live.Click(QStringLiteral("cmdOk"));
    });
    EXPECT_EQ(Form->ShowModal(), mrOk);
    EXPECT_EQ(S(Help.Opened.join(u'|')), "npqUSER.HLP?contexto=59");
}

TEST_F(QueryEditorDialogs, SyncWindowOffersEachRowItsTablesFields) {
    TClientDefinition C;
    C.Q->AddTable(QStringLiteral("PED"), QStringLiteral("Ped"));
    std::unique_ptr<TfrmnpqSync> Form(rtl::CreateForm<TfrmnpqSync>(&C.Def));
    Form->Query = C.Q;
    Form->SetMsg();
    EXPECT_EQ(S(Form->labMsg1->Caption()), "Apelidos Campo na seleção diferente do Modelo de Dados.");
    // The three texts go to columns 0, 2 and 3; column 1 is left for the replacement. Row 1 gets
    // no name, which the selection check below relies on.
    Form->SetRow(0, QStringLiteral("Cli.NOMEX"), QStringLiteral("Cli"), QStringLiteral("Nome"));
    Form->SetRow(2, QStringLiteral("Ped.NUM"), QStringLiteral("Ped"), QStringLiteral("Num"));
    TStringGrid* Grid = Form->grdSync;
    Grid->SetCol(1);
    Grid->SetRow(0);
    EXPECT_TRUE(Form->cmbSync->Visible());
    EXPECT_EQ(S(Form->cmbSync->Items()->ToStringList().join(u',')), "Codigo,Nome,UF,Calc");
    // A row without a name cannot be selected.
    Grid->SetRow(1);
    // The selection stays on row 0 because row 1 was refused.
    EXPECT_EQ(Grid->Row(), 0);
    Grid->SetRow(2);
    // The list follows the table alias of the selected row: row 0 belongs to Cli and row 2 to Ped.
    EXPECT_EQ(S(Form->cmbSync->Items()->ToStringList().join(u',')), "CodEmp,CodCli,Numero");
    Form->cmbSync->SetItemIndex(2);
    // Choosing an item in code does not write to the grid here, so the change handler is called by
    // hand. Item 2 of "CodEmp,CodCli,Numero" is Numero, and it lands in column 1 of row 2.
    Form->cmbSyncChange(Form->cmbSync);
    EXPECT_EQ(S(Grid->Cells(1, 2)), "Numero");

    // Scrolling puts the focus back in the replacement column.
    Grid->SetCol(2);
    EXPECT_EQ(Grid->Col(), 2);
    QScrollBar* Bar = Grid->TableView()->verticalScrollBar();
    // (The window is not shown here: the bar gets its range by hand.)
    Bar->setRange(0, 20);
    // A scroll bar clamps its value to its range and reports just real changes, so 10 has to lie
    // within the range set above.
    Bar->setValue(10);
    EXPECT_EQ(Grid->Col(), 1);
}

TEST_F(QueryEditorDialogs, AboutBoxShowsTheModelsTexts) {
    THelpRecorder Help;
    auto Model = MakeClientModel();
    Model->About()->ProgramTitle = QStringLiteral("Lorvik");
    Model->About()->ProgramVersion = QStringLiteral("Versão 2.1");
    Model->About()->CompanyName = QStringLiteral("Empresa");
    Model->About()->HelpContext = 12;
    Script.ExpectModal(QStringLiteral("frmnpqAbout")).Do([](TModalWindow& W) {
        auto& About = FormOf<TfrmnpqAbout>(W);
        EXPECT_EQ(S(About.Caption()), " About Lorvik");
        EXPECT_EQ(S(About.labVersion->Caption() + u'|' + About.labCompanyName->Caption()),
                  "Versão 2.1|Empresa");
        EXPECT_EQ(S(About.cmdHelp->Caption()), "&Help");
        TLiveWindow Live(W);
        Live.Click(QStringLiteral("cmdHelp"));
        Live.Click(QStringLiteral("cmdClose"));
    });
    Model->ShowAbout();
    EXPECT_EQ(S(Help.Opened.join(u'|')), "npqUSER.HLP?contexto=12");

    // A caption made of blanks counts as none and hides the button. In the first showing no
    // caption was set, and the default "&Help" appeared.
    Model->About()->HelpCaption = QStringLiteral("  ");
    Script.ExpectModal(QStringLiteral("frmnpqAbout")).Do([](TModalWindow& W) {
        EXPECT_FALSE(FormOf<TfrmnpqAbout>(W).cmdHelp->Visible());
        TLiveWindow(W).Click(QStringLiteral("cmdClose"));
    });
    Model->ShowAbout();
}

TEST_F(QueryEditorDialogs, ValidateTablesRenamesWhatTheUserMaps) {
    TClientDefinition C;
    // Each of the two selections gets a table the model lacks, and the second selection is made
    // current so that the check can be seen to give the index back.
    C.Q->AddTable(QStringLiteral("CLIX"), QStringLiteral("Cx"));
    TnpqQuery* Q2 = C.Def.Queries(C.Def.AddQuery(QStringLiteral("Q2")));
    Q2->AddTable(QStringLiteral("PEDX"), QStringLiteral("Px"));
    C.Def.SetQueryIndex(1);

    Script.ExpectModal(QStringLiteral("frmnpqSync")).Do([](TModalWindow& W) {
        auto& Sync = FormOf<TfrmnpqSync>(W);
        EXPECT_EQ(Sync.Query, nullptr);
        EXPECT_EQ(S(Sync.grdSync->Cells(0, 0) + u'|' + Sync.grdSync->Cells(0, 1)), "CLIX|");
        EXPECT_EQ(S(Sync.cmbSync->Items()->ToStringList().join(u',')), "CLI,PED");
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    // One window was scripted although two selections have a missing table: cancelling the first
    // ends the check before the second is shown.
    EXPECT_FALSE(C.Def.ValidateTables());
    EXPECT_EQ(S(C.Q->Tables(1)->TableName()), "CLIX");
    EXPECT_EQ(C.Def.QueryIndex(), 1);

    // The windows come in the order of the selections: the first maps CLIX to CLI, the second PEDX
    // to PED.
    for (const char* Replacement : {"CLI", "PED"}) {
        Script.ExpectModal(QStringLiteral("frmnpqSync")).Do([Replacement](TModalWindow& W) {
            auto& Sync = FormOf<TfrmnpqSync>(W);
            Sync.grdSync->SetCol(1);
            Sync.grdSync->SetRow(0);
            Sync.cmbSync->SetItemIndex(Sync.cmbSync->Items()->IndexOf(QString::fromLatin1(Replacement)));
            Sync.cmbSyncChange(Sync.cmbSync);
            TLiveWindow(W).Click(QStringLiteral("cmdOk"));
        });
    }
    EXPECT_TRUE(C.Def.ValidateTables());
    EXPECT_EQ(S(C.Q->Tables(1)->TableName()), "CLI");
    EXPECT_EQ(S(Q2->Tables(0)->TableName()), "PED");
    EXPECT_EQ(C.Def.QueryIndex(), 1);
    // Nothing missing: no window.
    EXPECT_TRUE(C.Def.ValidateTables());
}

TEST_F(QueryEditorDialogs, ValidateFieldsSetsTheMappedExpressions) {
    TClientDefinition C;
    const Integer Nome = C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Nome"), QString());
    // The column is added with a field the model knows and then given an expression it does not
    // know. The UF column beside it stays valid and so gets no row.
    C.Q->Values(Nome)->SetExpression(QStringLiteral("NOMEX"));
    C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("UF"), QString());
    // A column of a table the model lacks is passed over.
    C.Q->AddTable(QStringLiteral("SUMIU"), QStringLiteral("S"));
    TnpqQueryValue* Lost =
        C.Q->Values(C.Q->AddValue(QStringLiteral("Cli"), QStringLiteral("Codigo"), QString()));
    // The column is added through Cli and moved to S afterwards, as the model has no fields for
    // SUMIU.
    Lost->SetTableAlias(QStringLiteral("S"));

    Script.ExpectModal(QStringLiteral("frmnpqSync")).Do([&](TModalWindow& W) {
        auto& Sync = FormOf<TfrmnpqSync>(W);
        EXPECT_EQ(Sync.Query, C.Q);
        EXPECT_EQ(S(Sync.grdSync->Cells(0, 0) + u'|' + Sync.grdSync->Cells(2, 0) + u'|' +
                    Sync.grdSync->Cells(3, 0)),
                  "Cli.NOMEX|Cli|Nome");
        EXPECT_EQ(S(Sync.grdSync->Cells(0, 1)), "");
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_FALSE(C.Def.ValidateFields());
    EXPECT_EQ(S(C.Q->Values(Nome)->Expression()), "NOMEX");

    Script.ExpectModal(QStringLiteral("frmnpqSync")).Do([](TModalWindow& W) {
        auto& Sync = FormOf<TfrmnpqSync>(W);
        // Writing the cell directly has the same effect as the list, because OK reads the
        // replacements from the grid.
        Sync.grdSync->SetCells(1, 0, QStringLiteral("Nome"));
        TLiveWindow(W).Click(QStringLiteral("cmdOk"));
    });
    EXPECT_TRUE(C.Def.ValidateFields());
    EXPECT_EQ(S(C.Q->Values(Nome)->Expression()), "Nome");
    // The mapped expression is now one the model knows, so the second check passes without a
    // window.
    EXPECT_TRUE(C.Def.ValidateFields());
}

}  // namespace
