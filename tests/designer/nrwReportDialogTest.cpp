// The report dialog and its editor window: the refusals before the window, the working copy the
// window edits (of the bound report or of a file) and what the bound report takes back however
// the window closes, the pages a report's mode shows, and F9 running the copy into the window's
// preview. On the VENDAS fixture in embedded Firebird.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <map>

#include "designer/frmnrwReportDialog.h"
#include "designer/nFraCompArquivo_U.h"
#include "designer/nrwPage1.h"
#include "platform/os/Keys.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/TabSet.h"
#include "platform/widgets/Application.h"
#include "query/npqClass/npqPage.h"
#include "query/npqClass/npqParams.h"
#include "queryeditor/npqDataModelForm.h"
#include "queryeditor/npqQueryEditor.h"
#include "report/nrwReportDialog.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwPreview.h"
#include "tests/report/ReportRunFixture.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"

namespace {

using runtest::Fixture;
using runtest::S;

class ReportDialog : public runtest::ReportRunFixture {
protected:
    void SetUp() override {
        ReportRunFixture::SetUp();
        nDesigner::Inicializar();
        // The name is set because the refusals quote it: "A propriedade nrwReportDialog1 do
        // Relatório".
        Dialogo.SetName(QStringLiteral("nrwReportDialog1"));
        // The dialog refuses a report without a data model, so both model and query are bound
        // before a test starts.
        R->SetDataModel(&Model);
        R->SetDataQuery(&DataSet);
        R->SetDisplayParams(false);
    }

    // The next modal window is the editor window; Acao runs on it, then it closes with Fim (the
    // builder's save question is not asked: Acao's edits count as saved).
    void NaJanela(std::function<void(TfrmnrwReportDialog&)> Acao, TModalResult Fim = mrCancel) {
        // This only queues the step; Acao runs later, inside Dialogo.Execute. What it captures by
        // reference must live until then, and results are read after that call. Messages or
        // windows that Acao opens may be queued after this one.
        Script.ExpectModal(QStringLiteral("frmnrwReportDialog"))
            .Do([Acao](TModalWindow& W) {
                auto* Form = dynamic_cast<TfrmnrwReportDialog*>(&W);
                ASSERT_NE(Form, nullptr);
                Acao(*Form);
                Form->npqQueryEditor->SetIsChanged(false);
            })
            .Answer(Fim);
    }

    // The dialog has no owner and is a plain member, so each test starts with a fresh one that is
    // neither active nor changed.
    TnrwReportDialog Dialogo{nullptr};
};

// Selects Pagina as a click on its tab does.
void Ir(TfrmnrwReportDialog& F, TTabSheet* Pagina) {
    // The handler is called as well, because it does the work of the page change, such as building
    // the SQL text when the query page is left.
    F.tabMain->SetActivePage(Pagina);
    F.tabMain->OnChange(F.tabMain);
}

const TnpqObject* ItemDoRelatorio(const TnrwReport& Relatorio, const QString& Nome) {
    // An index may hold no object, so null entries are skipped. The first item of that name is
    // returned and still belongs to the report; null means there is none.
    for (Integer I = 0; I < Relatorio.ObjectCount(); ++I)
        if (const TnpqObject* Item = Relatorio.GetObjects(I); Item != nullptr && Item->Name() == Nome)
            return Item;
    return nullptr;
}

TEST_P(ReportDialog, RefusalsShowTheirMessageAndOpenNoWindow) {
    struct TCaso {
        const char* Nome;
        bool SemRelatorio;
        QString Arquivo;
        QString Mensagem;
    };
    // The first row has a bound report and a file that does not exist. The last has a file that
    // does exist, and is still refused, because a file does not replace the bound report.
    const TCaso Casos[] = {
        {"missing file", false, QStringLiteral("/nada/x.nrw"), QStringLiteral("Erro: O arquivo /nada/x.nrw não existe")},
        {"no bound report", true, QString(),
         QStringLiteral("Erro: A propriedade nrwReportDialog1 do Relatório não foi nomeada")},
        {"no bound report, file", true, Fixture(QStringLiteral("Listagem.nrw")),
         QStringLiteral("Erro: A propriedade nrwReportDialog1 do Relatório não foi nomeada")},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Nome);
        Dialogo.SetReport(C.SemRelatorio ? nullptr : R.get());
        // The message is queued first, since Execute shows it before it returns False. No window
        // is queued, so opening one would go against the script.
        ExpectError(C.Mensagem);
        EXPECT_FALSE(Dialogo.Execute(C.Arquivo));
        EXPECT_FALSE(Dialogo.IsChanged());
        EXPECT_FALSE(Dialogo.IsActive());
    }
}

TEST_P(ReportDialog, FreeingTheBoundReportLeavesTheDialogWithout) {
    Dialogo.SetReport(R.get());
    // Destroying the report must clear the dialog's pointer. Without that the next call would use
    // a freed object instead of giving the same refusal as a dialog that never had a report.
    R.reset();
    EXPECT_EQ(Dialogo.Report(), nullptr);
    ExpectError(QStringLiteral("Erro: A propriedade nrwReportDialog1 do Relatório não foi nomeada"));
    EXPECT_FALSE(Dialogo.Execute(QString()));
}

TEST_P(ReportDialog, TheWindowEditsACopyThatTheBoundReportTakesWhenItCloses) {
    Load(QStringLiteral("Listagem.nrw"));
    R->SetPreview(nullptr);
    Dialogo.SetReport(R.get());
    const Integer Itens = R->ObjectCount();
    // Both ways of closing run the same checks: the modal result does not decide whether the bound
    // report takes the changes.
    for (TModalResult Fim : {mrOk, mrCancel}) {
        SCOPED_TRACE(Fim);
        NaJanela([&](TfrmnrwReportDialog& F) {
            // Relatorio() is the working copy. It has its own items but shares the bound report's
            // model and query, and only its preview is the window's.
            TnrwReport* Copia = F.Relatorio();
            ASSERT_NE(Copia, nullptr);
            EXPECT_NE(Copia, R.get());
            EXPECT_EQ(Copia->ObjectCount(), R->ObjectCount());
            EXPECT_EQ(Copia->DataModel(), &Model);
            EXPECT_EQ(Copia->DataQuery(), &DataSet);
            EXPECT_EQ(Copia->Preview(), F.nrwPreview);
            EXPECT_EQ(F.npqQueryEditor->PowerQuery(), Copia);
            EXPECT_EQ(F.npqQueryEditor->SourceQuery(), R.get());
            EXPECT_EQ(S(F.Caption()), "Tarnex - Gerador de Relatórios");
            // While the window is open a second call does nothing and answers True.
            EXPECT_TRUE(Dialogo.IsActive());
            // The path does not exist, and a normal call would refuse it with a message. True
            // without a message shows that the second call ends before it looks at the file.
            EXPECT_TRUE(Dialogo.Execute(QStringLiteral("/nada/x.nrw")));
            // Nothing reaches the bound report before the window closes.
            Copia->AddLabel(QStringLiteral("Novo"), QStringLiteral("Novo"), true, 10, 10, 12, 40);
            // The label was added to the copy, so the bound report still has the count taken
            // before the window opened.
            EXPECT_EQ(R->ObjectCount(), Itens);
            F.npqQueryEditor->FileName = QStringLiteral("outro.nrw");
        }, Fim);
        // This is the call that opens the window and runs the queued action. It answers True for
        // mrCancel too, and the file name set in the builder has reached the dialog.
        EXPECT_TRUE(Dialogo.Execute(QString()));
        EXPECT_FALSE(Dialogo.IsActive());
        EXPECT_TRUE(Dialogo.IsChanged());
        EXPECT_EQ(S(Dialogo.FileName()), "outro.nrw");
        EXPECT_TRUE(R->ObjectNameExists(QStringLiteral("Novo")));
        // The label and the changed flag are taken back, so the second pass starts like the first
        // and its checks cannot pass on what the first one left.
        R->RemoveObject(QStringLiteral("Novo"));
        Dialogo.SetIsChanged(false);
    }
}

TEST_P(ReportDialog, AFileIsLoadedIntoTheCopyAndAFileWithoutSectionsGetsTheDefaultOnes) {
    Dialogo.SetReport(R.get());
    const QString Listagem = Fixture(QStringLiteral("Listagem.nrw"));
    QString Texto = QString::fromUtf8(testutil::ReadAll(Listagem));
    // The pattern cuts each section from its "object" line to the nearest "end" indented by two
    // blanks. Deeper blocks indent their "end" further, so the cut does not stop inside a section.
    // The check after it makes sure that none is left.
    Texto.remove(QRegularExpression(QStringLiteral("\\r?\\n  object TnpqSection\\r?\\n.*?\\r?\\n  end"),
                                    QRegularExpression::DotMatchesEverythingOption));
    ASSERT_FALSE(Texto.contains(QStringLiteral("TnpqSection")));
    const QString SemSecoes = testutil::TempPath(QStringLiteral("SemSecoes.nrw"));
    testutil::WriteAll(SemSecoes, Texto.toUtf8());

    // The start value -1 cannot be a count, so the later comparison fails if the window's action
    // never ran.
    Integer ComArquivo = -1;
    NaJanela([&](TfrmnrwReportDialog& F) {
        ComArquivo = F.Relatorio()->ObjectCount();
        EXPECT_EQ(S(F.npqQueryEditor->FileName), S(Listagem));
        EXPECT_EQ(S(F.Caption()), S(QStringLiteral("Tarnex - Gerador de Relatórios: ") + Listagem));
    });
    EXPECT_TRUE(Dialogo.Execute(Listagem));
    EXPECT_GT(ComArquivo, 0);
    // The bound report has as many items as the copy had after loading: the file's content passes
    // through the copy into the report.
    EXPECT_EQ(R->ObjectCount(), ComArquivo);
    EXPECT_EQ(S(Dialogo.FileName()), S(Listagem));

    std::vector<Integer> Ativas;
    NaJanela([&](TfrmnrwReportDialog& F) {
        // A slot may hold no section, and one that exists may be inactive; only active ones count.
        // The file had none, so those found here were supplied on loading.
        for (Integer I = 0; I < F.Relatorio()->SectionCount(); ++I) {
            const TnpqSection* Secao = F.Relatorio()->GetSections(I);
            if (Secao != nullptr && Secao->IsActive)
                Ativas.push_back(I);
        }
    });
    EXPECT_TRUE(Dialogo.Execute(SemSecoes));
    EXPECT_FALSE(Ativas.empty());
}

TEST_P(ReportDialog, TheReportsModeDecidesThePages) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    struct TCaso {
        TnrwType Modo;
        bool Consulta, Sql;
        bool Leiaute;  // the layout page comes up first
    };
    // Query mode shows both pages, cursor mode has no SQL to show, and nrwOnlyDLL needs neither,
    // so there the layout page is the first one up.
    for (const TCaso C : {TCaso{nrwQuery, true, true, false}, TCaso{nrwCursor, true, false, false},
                          TCaso{nrwOnlyDLL, false, false, true}}) {
        SCOPED_TRACE(C.Modo);
        // The mode is set on the bound report before Execute, because the copy takes it over when
        // the window opens.
        R->SetUseTable(C.Modo);
        NaJanela([&](TfrmnrwReportDialog& F) {
            EXPECT_EQ(F.tabQuery->TabVisible(), C.Consulta);
            EXPECT_EQ(F.tabSQL->TabVisible(), C.Sql);
            EXPECT_EQ(F.tabMain->ActivePage() == F.tabLayout, C.Leiaute);
        });
        EXPECT_TRUE(Dialogo.Execute(QString()));
    }
}

TEST_P(ReportDialog, F9RunsTheCopyIntoTheWindowsPreview) {
    Load(QStringLiteral("Listagem.nrw"));
    R->SetPreview(nullptr);
    Dialogo.SetReport(R.get());
    // Both values start as a run that did nothing would leave them, so the checks after Execute
    // fail if F9 has no effect.
    Integer Paginas = 0;
    bool NaVisualizacao = false;
    NaJanela([&](TfrmnrwReportDialog& F) {
        // The key goes through the live window and not through a handler, which also tests that
        // the form gets it whichever control has the focus.
        TLiveWindow(*dynamic_cast<TModalWindow*>(&F)).PressKey(VK_F9);
        Paginas = F.nrwPreview->PageCount();
        NaVisualizacao = F.tabMain->ActivePage() == F.tabPreview;
        // The menu's label is written from the preview's page number and count, so it is compared
        // with those and not with fixed numbers.
        EXPECT_EQ(S(F.mnuMain->labPage->Caption()),
                  S(QStringLiteral("Página %1 de %2").arg(F.nrwPreview->PageNumber()).arg(Paginas)));
        // The page control and the menu must be usable again once the run is over.
        EXPECT_TRUE(F.tabMain->Enabled());
        EXPECT_TRUE(F.mnuMain->Enabled());
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
    EXPECT_GT(Paginas, 0);
    EXPECT_TRUE(NaVisualizacao);
    // The bound report never had the window's preview.
    EXPECT_EQ(R->Preview(), nullptr);
}

TEST_P(ReportDialog, TheBuildersDataModelToolSavesAsTheDialogDoes) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    Dialogo.SaveMethod = npqSaveForm;
    // It starts with the other method, so that it can equal npqSaveForm only if the data model
    // window was opened and got the dialog's setting.
    TnpqSaveMethod Shown = npqSaveFile;
    // The builder's tool opens a second modal window on top of the editor window. Its step and the
    // question that follows it are queued below.
    NaJanela([&](TfrmnrwReportDialog& F) { F.npqQueryEditor->EditorDataModel(); });
    Script.ExpectModal(QStringLiteral("frmnpqDataModel")).Do([&](TModalWindow& W) {
        auto* Form = dynamic_cast<TfrmnpqDataModel*>(&W);
        ASSERT_NE(Form, nullptr);
        Shown = Form->fSaveMethod;
        TLiveWindow(W).Close(mrOk);
    });
    testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para o Modelo de Dados atual?"),
                            QStringLiteral("button1"));
    EXPECT_TRUE(Dialogo.Execute(QString()));
    EXPECT_EQ(Shown, npqSaveForm);
}

TEST_P(ReportDialog, TheCodePageOpensTheReportsProjectAndCopiesItsNamesBack) {
    Load(QStringLiteral("Listagem.nrw"));
    R->SetPreview(nullptr);
    const QString Fontes = QDir::tempPath() + QStringLiteral("/fontes/");
    // The folder name ends in a slash because the file names are appended to it as they are.
    QDir().mkpath(Fontes);
    {
        // Each file is written in its own block, so that it is flushed and closed before the
        // window opens it.
        QFile F(Fontes + QStringLiteral("relmod.dpr"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("library relmod;\nend.\n");
    }
    {
        QFile F(Fontes + QStringLiteral("vendas.dpr"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("library vendas;\nend.\n");
    }
    Model.SetDirBaseFontes(Fontes);
    // The report names its project before the window opens; the code page then opens relmod.dpr
    // from the base folder without being asked.
    R->SetDllNameSource(QStringLiteral("relmod.dpr"));
    R->SetDllName(QStringLiteral("relmod.Dll"));
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        EXPECT_EQ(S(F.nFraCompilador->NomeProjeto()), "relmod.dpr");
        EXPECT_EQ(S(F.nFraCompilador->DirBaseFontes()), S(Fontes));
        // Opening the project copies the same names back into the report, which must not count as
        // an edit.
        EXPECT_FALSE(F.npqQueryEditor->IsChanged());
        // Closing the project gives empty names, which the report does not take.
        F.nFraCompilador->FecharTodos();
        // An empty name is ignored, or closing the project would make the report lose its library.
        EXPECT_EQ(S(F.Relatorio()->DllNameSource()), "relmod.dpr");
        EXPECT_EQ(S(F.Relatorio()->DllName()), "relmod.Dll");
        EXPECT_FALSE(F.npqQueryEditor->IsChanged());
        // Another project gives the report new names: the source is the file opened, and the
        // library has the same base name with the extension Dll. This time the report counts as
        // changed.
        F.nFraCompilador->AbrirArquivo(QStringLiteral("vendas.dpr"));
        EXPECT_EQ(S(F.Relatorio()->DllNameSource()), "vendas.dpr");
        EXPECT_EQ(S(F.Relatorio()->DllName()), "vendas.Dll");
        EXPECT_TRUE(F.npqQueryEditor->IsChanged());
    }, mrOk);
    EXPECT_TRUE(Dialogo.Execute(QString()));
    // Both names reach the bound report with the rest of the copy when the window closes.
    EXPECT_EQ(S(R->DllName()), "vendas.Dll");
    EXPECT_EQ(S(R->DllNameSource()), "vendas.dpr");
}

TEST_P(ReportDialog, TheCaptionNamesTheBuildersFileWhenItIsNotBlank) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        EXPECT_EQ(F.ClientWidth(), 1003);
        EXPECT_EQ(F.ClientHeight(), 562);
        // The captions are in page order, and the "&" marks the access key; it moves to Q in
        // "S&QL" because "&Seleção" already uses S.
        const char* Legendas[] = {"&Seleção", "&Leiaute", "S&QL", "&Código Delphi", "&Visualizar"};
        for (Integer I = 0; I < 5; ++I)
            EXPECT_EQ(S(F.tabMain->Pages(I)->Caption()), Legendas[I]);
        // A name made only of blanks counts as no name, so it gives the plain title, without the
        // colon.
        const std::pair<QString, const char*> Casos[] = {
            {QStringLiteral("vendas.nrw"), "Tarnex - Gerador de Relatórios: vendas.nrw"},
            {QString(), "Tarnex - Gerador de Relatórios"},
            {QStringLiteral("   "), "Tarnex - Gerador de Relatórios"},
        };
        for (const auto& [Arquivo, Legenda] : Casos) {
            F.npqQueryEditor->FileName = Arquivo;
            // The handler is called by hand because setting FileName directly does not refresh the
            // title.
            F.AtualizarCaption(nullptr);
            EXPECT_EQ(S(F.Caption()), Legenda);
        }
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

// Arrow keys on the layout page move and resize the selected items and mark the report changed,
// so that closing from the layout page keeps them; on another page they do nothing.
TEST_P(ReportDialog, ArrowKeysOnTheLayoutMoveTheSelectionAndClosingKeepsTheMoves) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    // These are filled in the window's action and read after Execute, so they are declared out
    // here.
    QString Nome;
    Integer Esquerda = 0, Topo = 0, Largura = 0;
    NaJanela([&](TfrmnrwReportDialog& F) {
        const std::vector<TnrwControl*> Itens = F.nrwLayout->ItemControls();
        ASSERT_FALSE(Itens.empty());
        TnrwControl* Item = Itens.front();
        Nome = Item->ObjectName();
        Esquerda = Item->Left();
        Topo = Item->Top();
        Largura = Item->Width();
        TLiveWindow Janela(*dynamic_cast<TModalWindow*>(&F));
        // The item is selected before the layout page is shown, so that the page, and not an empty
        // selection, is the reason why the key does nothing.
        Item->SetSelected(nrwSelectedSingle);
        // Not on the layout page: nothing moves.
        Janela.PressKey(VK_RIGHT, TShiftState{ssCtrl});
        EXPECT_EQ(Item->Left(), Esquerda);
        Ir(F, F.tabLayout);
        ASSERT_EQ(F.tabMain->ActivePage(), F.tabLayout);
        // Showing the layout page must not count as an edit; otherwise the flag checked after the
        // keys would prove nothing.
        EXPECT_FALSE(F.npqQueryEditor->IsChanged());
        // The item is selected again and the selection is checked, so the keys below do not depend
        // on what the page change did to it.
        Item->SetSelected(nrwSelectedSingle);
        ASSERT_EQ(Item->Selected(), nrwSelectedSingle);
        // Ctrl with an arrow moves by one pixel, Ctrl and Shift by eight, and Shift alone changes
        // the size: left + 1, top + 8, width + 1.
        Janela.PressKey(VK_RIGHT, TShiftState{ssCtrl});
        Janela.PressKey(VK_DOWN, TShiftState{ssCtrl, ssShift});
        Janela.PressKey(VK_RIGHT, TShiftState{ssShift});
        EXPECT_EQ(Item->Left(), Esquerda + 1);
        EXPECT_EQ(Item->Top(), Topo + 8);
        EXPECT_EQ(Item->Width(), Largura + 1);
        EXPECT_TRUE(F.npqQueryEditor->IsChanged());
        EXPECT_TRUE(F.nrwLayout->IsChanged);
    });
    // The bound report's places are noted before Execute, while it still has the old ones.
    std::map<QString, std::pair<Integer, Integer>> Antes;
    for (Integer I = 0; I < R->ObjectCount(); ++I)
        if (const TnpqObject* Item = R->GetObjects(I))
            Antes[Item->Name()] = {Item->Left(), Item->Top()};
    EXPECT_TRUE(Dialogo.Execute(QString()));
    // Nome is known only after the action ran. The item must have been in the bound report before,
    // or there would be nothing to compare with.
    ASSERT_EQ(Antes.count(Nome), 1U);
    const auto [EsquerdaAntes, TopoAntes] = Antes[Nome];
    const TnpqObject* Depois = ItemDoRelatorio(*R, Nome);
    ASSERT_NE(Depois, nullptr);
    // Here only the direction is compared: the exact pixels were checked on the surface, and the
    // report need not store its places in the same unit.
    EXPECT_GT(Depois->Left(), EsquerdaAntes);
    EXPECT_GT(Depois->Top(), TopoAntes);
}

TEST_P(ReportDialog, DeleteOnTheLayoutDeletesTheSelectionAndNowhereElse) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        TLiveWindow Janela(*dynamic_cast<TModalWindow*>(&F));
        const size_t Itens = F.nrwLayout->ItemControls().size();
        // On the query page the key must neither delete nor ask, even though an item is selected;
        // the single question queued below belongs to the second key press.
        F.nrwLayout->ItemControls().front()->SetSelected(nrwSelectedSingle);
        Janela.PressKey(VK_DELETE);
        EXPECT_EQ(F.nrwLayout->ItemControls().size(), Itens);
        Ir(F, F.tabLayout);
        // The first item is fetched and selected again after the page change, so the second key
        // press has a selection to act on.
        F.nrwLayout->ItemControls().front()->SetSelected(nrwSelectedSingle);
        Janela.PressKey(VK_DELETE);
        EXPECT_EQ(F.nrwLayout->ItemControls().size(), Itens - 1);
    });
    testutil::ExpectMessage(Script, QStringLiteral("Apagar objetos selecionados?"), QStringLiteral("button0"));
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

TEST_P(ReportDialog, LeavingTheQueryPageBuildsTheSqlOnlyInQueryMode) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    for (TnrwType Modo : {nrwQuery, nrwCursor}) {
        SCOPED_TRACE(Modo);
        R->SetUseTable(Modo);
        NaJanela([&](TfrmnrwReportDialog& F) {
            // The text is emptied first, so a SELECT found afterwards can only come from leaving
            // the query page. In cursor mode the text stays without one.
            F.LinhasSQL()->Clear();
            Ir(F, F.tabLayout);
            EXPECT_EQ(F.tabMain->ActivePage(), F.tabLayout);
            EXPECT_EQ(F.LinhasSQL()->Text().contains(QStringLiteral("SELECT"), Qt::CaseInsensitive),
                      Modo == nrwQuery);
        });
        EXPECT_TRUE(Dialogo.Execute(QString()));
    }
}

// The SQL page has a tab per select query, the first one shown; an edit of the current tab reaches
// its query when the report runs, without choosing another tab.
TEST_P(ReportDialog, TheSqlPagesLastEditReachesItsQueryBeforeTheRun) {
    Load(QStringLiteral("Listagem.nrw"));
    R->SetUseTable(nrwQuery);
    R->SetPreview(nullptr);
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        Ir(F, F.tabSQL);
        ASSERT_EQ(F.tabMain->ActivePage(), F.tabSQL);
        // The next lines read tab 0 and its object, so at least one query must be listed.
        ASSERT_GT(F.TabSetSQL->Tabs()->Count(), 0);
        EXPECT_EQ(F.TabSetSQL->TabIndex(), 0);
        // Each tab carries the query it stands for as its object; the tab's text is that query's
        // name.
        auto* Consulta = dynamic_cast<TnpqQuery*>(F.TabSetSQL->Tabs()->Objects(0));
        ASSERT_NE(Consulta, nullptr);
        EXPECT_EQ(S(F.TabSetSQL->Tabs()->Strings(0)), S(Consulta->QueryName()));
        EXPECT_EQ(S(F.LinhasSQL()->Text()), S(Consulta->SQL()->Text()));
        // A blank at the end makes the text different from the stored one but leaves the statement
        // the same, so the run still succeeds.
        QString Editado = Consulta->SQL()->Text().trimmed() + QStringLiteral(" ");
        F.LinhasSQL()->SetText(Editado);
        // Executar is called with the edited tab still current; the text must be stored at this
        // point, since no tab change has done it.
        F.Executar();
        EXPECT_EQ(S(Consulta->SQL()->Text()), S(F.LinhasSQL()->Text()));
        EXPECT_EQ(F.tabMain->ActivePage(), F.tabPreview);
        EXPECT_GT(F.nrwPreview->PageCount(), 0);
        // An edit that goes into its query this way does not switch the report to SQL of the
        // user's own.
        EXPECT_FALSE(F.Relatorio()->UserSQL);
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

TnrwControl* ItemDoLeiaute(TnrwLayout& Layout, const QString& Nome) {
    // The item belongs to the surface, and the pointer is good only while it stays there. Null
    // means that no item has this name.
    for (TnrwControl* Item : Layout.ItemControls())
        if (Item->ObjectName() == Nome)
            return Item;
    return nullptr;
}

TEST_P(ReportDialog, InsertCommandsPlaceItemsAtFortyWithTheirSizesAndNames) {
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        struct TCaso {
            Integer Codigo;
            const char* Nome;  // "" lets the surface name it
            Integer Altura, Largura;
        };
        // The sizes are the unscaled ones; the check below applies ScaleToScreen to them. Only
        // commands 9 to 12 give a fixed name, the others leave it to the surface.
        const TCaso Casos[] = {
            {2, "", 18, 130},  {3, "", 100, 200}, {4, "", 80, 180},  {5, "", 80, 80},
            {6, "", 14, 300},  {7, "", 300, 14},  {8, "", 118, 180}, {9, "Data", 18, 130},
            {10, "Tempo", 18, 130}, {11, "Página Inválida", 18, 130}, {12, "Contador de Página", 18, 130},
        };
        for (const TCaso& C : Casos) {
            SCOPED_TRACE(C.Codigo);
            // The new item is found by comparing the lists before and after the command, so its
            // position in the list does not matter.
            const std::vector<TnrwControl*> Antes = F.nrwLayout->ItemControls();
            F.nrwInsertLayout(C.Codigo);
            const std::vector<TnrwControl*> Depois = F.nrwLayout->ItemControls();
            ASSERT_EQ(Depois.size(), Antes.size() + 1);
            TnrwControl* Novo = nullptr;
            for (TnrwControl* Item : Depois)
                if (std::find(Antes.begin(), Antes.end(), Item) == Antes.end())
                    Novo = Item;
            ASSERT_NE(Novo, nullptr);
            if (*C.Nome != 0)
                EXPECT_EQ(S(Novo->ObjectName()), C.Nome);
            EXPECT_EQ(Novo->Left(), 40);
            EXPECT_EQ(Novo->Top(), 40);
            EXPECT_EQ(Novo->Height(), npqUtil::ScaleToScreen(C.Altura));
            EXPECT_EQ(Novo->Width(), npqUtil::ScaleToScreen(C.Largura));
        }
        EXPECT_TRUE(F.npqQueryEditor->IsChanged());
        // Select all, then delete: the surface is empty again.
        F.nrwEditLayout(5);
        // Command 5 selected everything and command 4 deletes the selection. It asks once for all
        // items, which is why one question is queued below.
        F.nrwEditLayout(4);
        EXPECT_TRUE(F.nrwLayout->ItemControls().empty());
    });
    // The image asks for its file; cancelled, it is placed empty.
    Script.ExpectOpenFile(QStringLiteral("Selecionar Imagem")).Cancel();
    testutil::ExpectMessage(Script, QStringLiteral("Apagar objetos selecionados?"), QStringLiteral("button0"));
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

TEST_P(ReportDialog, ZoomCommandsStopAtTheLimitsAndWhilePrinting) {
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        // 195 is the step before the highest zoom, 200. The first command reaches it and the
        // second has to stay there instead of running past the last value.
        F.nrwPreview->SetZoom(nrwZoom195);
        F.nrwViewLayout(6);
        EXPECT_EQ(F.nrwPreview->Zoom(), nrwZoom200);
        F.nrwViewLayout(6);
        EXPECT_EQ(F.nrwPreview->Zoom(), nrwZoom200);
        // The same at the lower end: from 30 one step leads to 25, and the next changes nothing.
        F.nrwPreview->SetZoom(nrwZoom030);
        F.nrwViewLayout(7);
        EXPECT_EQ(F.nrwPreview->Zoom(), nrwZoom025);
        F.nrwViewLayout(7);
        EXPECT_EQ(F.nrwPreview->Zoom(), nrwZoom025);
        F.nrwPreview->SetZoom(nrwZoom100);
        // While the preview is printing, both commands must be ignored, so the zoom of 100 stays
        // as it is.
        F.nrwPreview->IsPrinting = true;
        F.nrwViewLayout(6);
        F.nrwViewLayout(7);
        F.nrwPreview->IsPrinting = false;
        EXPECT_EQ(F.nrwPreview->Zoom(), nrwZoom100);
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

TEST_P(ReportDialog, TheSurfacesFieldListsFollowTheReportsMode) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    struct TCaso {
        TnrwType Modo;
        bool ComCampos;  // 'F' lists something
        const char* Contem;
    };
    // In query mode the names come from the query's steps, in cursor mode from the model's tables;
    // a report of mode nrwOnlyDLL has no fields to offer.
    for (const TCaso C : {TCaso{nrwQuery, true, "Step_1.CLIENTE"}, TCaso{nrwCursor, true, "VENDAS.VALOR"},
                          TCaso{nrwOnlyDLL, false, ""}}) {
        SCOPED_TRACE(C.Modo);
        R->SetUseTable(C.Modo);
        NaJanela([&](TfrmnrwReportDialog& F) {
            // The lists are asked for on the layout page, after the query page stored its grid.
            Ir(F, F.tabLayout);
            TListBox Lista(&F);
            Lista.SetParent(&F);
            // An old entry shows that each request empties the list first and does not add to what
            // is there.
            Lista.Items()->Add(QStringLiteral("velho"));
            for (QChar Modo : {QChar(u'F'), QChar(u'G')}) {
                // Modes 'F' and 'G' are both asked: where one lists fields the other must too, and
                // the named field must be in both.
                F.nrwLayoutRequestFields(Modo, &Lista);
                EXPECT_EQ(Lista.Items()->Count() > 0, C.ComCampos);
                EXPECT_EQ(Lista.Items()->IndexOf(QStringLiteral("velho")), -1);
                if (*C.Contem != 0)
                    EXPECT_GE(Lista.Items()->IndexOf(QString::fromUtf8(C.Contem)), 0);
            }
            F.nrwLayoutRequestFields(u'P', &Lista);
            // A parameter position may be null, so only those that exist are counted; 'P' has to
            // list exactly that many.
            Integer Vivos = 0;
            for (Integer I = 0; I < F.Relatorio()->Params()->Count(); ++I)
                Vivos += F.Relatorio()->Params()->Params(I) != nullptr ? 1 : 0;
            EXPECT_EQ(Lista.Items()->Count(), Vivos);
            // For a mode it does not know, the handler still empties the list and adds nothing.
            F.nrwLayoutRequestFields(u'X', &Lista);
            EXPECT_EQ(Lista.Items()->Count(), 0);
        });
        EXPECT_TRUE(Dialogo.Execute(QString()));
    }
}

TEST_P(ReportDialog, InsertThirteenOpensTheLayoutWizard) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    // The wizard is a second modal window, opened while the editor window's action is running; its
    // cancel, queued below, lets the command return.
    NaJanela([&](TfrmnrwReportDialog& F) { F.nrwInsertLayout(13); });
    Script.ExpectModal(QStringLiteral("frmnrwAddObjets")).Answer(mrCancel);
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

// The font tool bar shows the selected label's font and alignment, or the surface's defaults;
// the font command applies it to the selection, and a size that is not a number changes nothing.
TEST_P(ReportDialog, TheFontToolBarFollowsTheSelectionAndAppliesToIt) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        Ir(F, F.tabLayout);
        // The empty name lets the surface choose one; the returned name is then used to find the
        // label.
        const QString Nome = F.nrwLayout->PlaceLabel(QString(), QStringLiteral("Etiqueta"), 40, 40, 18, 130, 255);
        auto* Etiqueta = dynamic_cast<TnrwCustomLabel*>(ItemDoLeiaute(*F.nrwLayout, Nome));
        ASSERT_NE(Etiqueta, nullptr);
        // Size, bold and right alignment are set so that the tool bar has to change its state to
        // show them.
        Etiqueta->Font()->SetSize(14);
        Etiqueta->Font()->SetStyle(TFontStyles{fsBold});
        Etiqueta->SetAlignment(npqaRightJustify);
        F.nrwLayoutFontChange(Etiqueta);
        EXPECT_EQ(S(F.mnuMain->cmbFontSize->Text()), "14");
        EXPECT_TRUE(F.mnuMain->cmdBold->Down());
        EXPECT_FALSE(F.mnuMain->cmdItalics->Down());
        EXPECT_TRUE(F.mnuMain->cmdRight->Down());
        EXPECT_FALSE(F.mnuMain->cmdLeft->Down());
        // With the surface itself as the sender there is no label to read, so the tool bar shows
        // DefaultFont and DefaultAlignment.
        F.nrwLayoutFontChange(F.nrwLayout);
        EXPECT_EQ(S(F.mnuMain->cmbFontSize->Text()), S(QString::number(F.nrwLayout->DefaultFont->Size())));
        EXPECT_EQ(F.mnuMain->cmdLeft->Down(), F.nrwLayout->DefaultAlignment == npqaLeftJustify);

        Etiqueta->SetSelected(nrwSelectedSingle);
        F.mnuMain->cmbFontSize->SetText(QStringLiteral("abc"));
        // The size is read before anything is applied, so the exception leaves the label at 14.
        EXPECT_ANY_THROW(F.nrwViewLayout(30));
        EXPECT_EQ(Etiqueta->Font()->Size(), 14);
        F.mnuMain->cmbFontSize->SetText(QStringLiteral("20"));
        // The button is released by hand, so command 30 has to take bold away as well as set the
        // size to 20.
        F.mnuMain->cmdBold->SetDown(false);
        F.nrwViewLayout(30);
        EXPECT_EQ(Etiqueta->Font()->Size(), 20);
        EXPECT_FALSE(Etiqueta->Font()->Style().Contains(fsBold));
        // Command 34 centres the selected label; it sets the alignment, which command 30 does not
        // have to do.
        F.nrwViewLayout(34);
        EXPECT_EQ(Etiqueta->Alignment(), npqaCenter);
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

TEST_P(ReportDialog, AConfirmedPageSetupMovesEveryItemByItsTopChange) {
    Load(QStringLiteral("Listagem.nrw"));
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        Ir(F, F.tabLayout);
        // The tops are kept per item, so the check covers each item and not only the first.
        std::map<TnrwControl*, Integer> Topos;
        for (TnrwControl* Item : F.nrwLayout->ItemControls())
            Topos[Item] = Item->Top();
        ASSERT_FALSE(Topos.empty());
        TnpqPage* Pagina = F.Relatorio()->Page();
        // The change is set directly, as a confirmed page setup leaves it, so no dialog is needed.
        // It is in inches: at 96 pixels per inch 0.5 moves the items by 48.
        Pagina->ChangeTop = 0.5;
        F.nrwRefreshLayoutClick(nullptr);
        const Integer Passo = static_cast<Integer>(std::lround(0.5 * rtl::Screen().PixelsPerInch()));
        for (const auto& [Item, Topo] : Topos)
            EXPECT_EQ(Item->Top(), Topo + Passo) << S(Item->ObjectName());
        // The refresh must clear the change once it is applied; otherwise the next one would move
        // the items again.
        EXPECT_EQ(Pagina->ChangeTop, 0);
        EXPECT_EQ(Pagina->ChangeLeft, 0);
        // Nothing to move: a second refresh leaves them.
        F.nrwRefreshLayoutClick(nullptr);
        for (const auto& [Item, Topo] : Topos)
            EXPECT_EQ(Item->Top(), Topo + Passo);
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

// A run that raises: its message through the application's handler, the running text kept, the
// page control and the menu usable again.
TEST_P(ReportDialog, ARunThatRaisesKeepsTheRunningTextAndFreesTheWindow) {
    Load(QStringLiteral("Listagem.nrw"));
    R->SetPreview(nullptr);
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        // The exception is thrown by the copy's own event in the middle of a run, so the run has
        // begun and disabled controls must be freed on the way out.
        F.Relatorio()->OnBeforePage = [](TObject*) { throw Exception(QStringLiteral("Falha na página")); };
        // Executar reports the failure by its result; the exception does not reach the caller, and
        // its message is the one queued below.
        EXPECT_FALSE(F.Executar());
        EXPECT_EQ(S(F.mnuMain->labPage->Caption()), "Executando relatório...");
        EXPECT_TRUE(F.tabMain->Enabled());
        EXPECT_TRUE(F.mnuMain->Enabled());
        // The event is removed before the window closes, so it stays limited to this one run.
        F.Relatorio()->OnBeforePage = nullptr;
    });
    Script.ExpectMessage(QStringLiteral("Falha na página")).Answer(mrOk);
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

// OnBeforeExecute comes before the window opens, OnAfterExecute after it closed, once the bound
// report took the copy; a refusal fires neither.
TEST_P(ReportDialog, TheExecuteEventsComeAroundTheWindow) {
    Load(QStringLiteral("Listagem.nrw"));
    R->SetPreview(nullptr);
    Dialogo.SetReport(R.get());
    // The events and the window's action write to one list, so a single comparison at the end
    // shows their order.
    std::vector<std::string> Passos;
    Dialogo.OnBeforeExecute = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Dialogo);
        // IsActive is True only while the window is open, so both events see False.
        EXPECT_FALSE(Dialogo.IsActive());
        Passos.push_back("antes");
    };
    Dialogo.OnAfterExecute = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Dialogo);
        EXPECT_FALSE(Dialogo.IsActive());
        // By now the copy has been taken over: the dialog is marked as changed and the bound
        // report has the label added in the window.
        EXPECT_TRUE(Dialogo.IsChanged());
        EXPECT_TRUE(R->ObjectNameExists(QStringLiteral("Novo")));
        Passos.push_back("depois");
    };
    NaJanela([&](TfrmnrwReportDialog& F) {
        Passos.push_back("janela");
        F.Relatorio()->AddLabel(QStringLiteral("Novo"), QStringLiteral("Novo"), true, 10, 10, 12, 40);
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
    EXPECT_EQ(Passos, (std::vector<std::string>{"antes", "janela", "depois"}));

    // The list is emptied, so that it stays empty only if neither refusal below fires an event.
    Passos.clear();
    ExpectError(QStringLiteral("Erro: O arquivo /nada/x.nrw não existe"));
    EXPECT_FALSE(Dialogo.Execute(QStringLiteral("/nada/x.nrw")));
    // A bound report that fails its checks: their message, no window, no event.
    R->SetDataModel(nullptr);
    // The message names the report, not the dialog, because it comes from the report's own checks.
    ExpectError(QStringLiteral("Erro: A propriedade de DataModel de %1 não foi atribuída").arg(R->Name()));
    EXPECT_FALSE(Dialogo.Execute(QString()));
    EXPECT_TRUE(Passos.empty());
    EXPECT_FALSE(Dialogo.IsActive());
}

// Closing writes the changed surface first, then asks the builder's question: Cancel keeps the
// window (and the written surface), No closes it; the tool windows are closed with it.
TEST_P(ReportDialog, ClosingWritesTheSurfaceThenAsksAndCancelKeepsTheWindow) {
    Load(QStringLiteral("Listagem.nrw"));
    R->SetPreview(nullptr);
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        Ir(F, F.tabLayout);
        F.nrwInsertLayout(2);
        ASSERT_TRUE(F.nrwLayout->IsChanged);
        // The item is on the surface only, so the copy's count is still the old one; it grows when
        // the close writes the surface.
        const Integer Itens = F.Relatorio()->ObjectCount();
        testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para:Sem Título"), QStringLiteral("button2"));
        // CanClose starts with the opposite of the result expected, here and below, so the handler
        // has to set it. Calling the handler directly keeps the window open for the next round.
        bool CanClose = true;
        F.OnCloseQuery(&F, CanClose);
        EXPECT_FALSE(CanClose);
        // The surface was written although the close was cancelled: writing comes before the
        // question.
        EXPECT_EQ(F.Relatorio()->ObjectCount(), Itens + 1);
        testutil::ExpectMessage(Script, QStringLiteral("Salvar mudanças para:Sem Título"), QStringLiteral("button1"));
        CanClose = false;
        F.OnCloseQuery(&F, CanClose);
        EXPECT_TRUE(CanClose);
        // Unchanged: no question.
        F.npqQueryEditor->SetIsChanged(false);
        CanClose = false;
        F.OnCloseQuery(&F, CanClose);
        EXPECT_TRUE(CanClose);
        F.npqQueryEditor->SetValueEditorStatus(npqDialogShow);
        F.nrwLayout->SetDesigner(nrwDesignerShow);
        // It starts with caFree, so caHide can only come from the handler. The window is hidden
        // and not freed on closing.
        TCloseAction Acao = caFree;
        F.OnClose(&F, Acao);
        EXPECT_EQ(Acao, caHide);
        EXPECT_EQ(F.npqQueryEditor->ValueEditorStatus(), npqDialogClose);
        EXPECT_EQ(F.nrwLayout->Designer(), nrwDesignerClose);
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

// Minimising closes the shown tool windows and leaves the hidden ones hidden.
TEST_P(ReportDialog, MinimisingClosesTheShownToolWindows) {
    Load(QStringLiteral("Listagem.nrw"));
    R->SetPreview(nullptr);
    Dialogo.SetReport(R.get());
    NaJanela([&](TfrmnrwReportDialog& F) {
        Ir(F, F.tabLayout);
        F.nrwLayout->SetDesigner(nrwDesignerShow);
        // The value editor is hidden and the two others are shown, so the test can tell closing
        // the shown ones from closing them all.
        F.npqQueryEditor->SetValueEditorStatus(npqDialogHide);
        F.npqQueryEditor->SetAddTableStatus(npqDialogShow);
        // Not minimised: nothing closes.
        F.OnResize(&F);
        EXPECT_EQ(F.nrwLayout->Designer(), nrwDesignerShow);
        // The state is set and the handler called by hand, so the test does not depend on a window
        // system sending the resize.
        F.SetWindowState(wsMinimized);
        F.OnResize(&F);
        EXPECT_EQ(F.nrwLayout->Designer(), nrwDesignerClose);
        EXPECT_EQ(F.npqQueryEditor->AddTableStatus(), npqDialogClose);
        // Hidden and closed are different states; the hidden window keeps its own when the others
        // close.
        EXPECT_EQ(F.npqQueryEditor->ValueEditorStatus(), npqDialogHide);
        F.SetWindowState(wsNormal);
    });
    EXPECT_TRUE(Dialogo.Execute(QString()));
}

// The suite runs with one value. The name function ignores its argument, and names within a suite
// must be unique, so a second database would need a name made from the parameter.
INSTANTIATE_TEST_SUITE_P(Firebird, ReportDialog, ::testing::Values(tresbancos::TBanco::Firebird),
                         [](const auto&) { return std::string("Firebird"); });

}  // namespace
