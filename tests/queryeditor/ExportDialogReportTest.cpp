// The export dialog in report mode on a report run into a preview (the sales listing on
// embedded Firebird): the format list, the dispatch to the writers (bytes, PDF text, the .nhz
// opened again), the remembered settings, the send kinds' temporary files and the command-line
// answers. The preview is reached through a recorder of the calls the dialog makes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "platform/classes/IniFile.h"
#include "platform/os/Process.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqEditorHooks.h"
#include "queryeditor/npqFile1.h"
#include "queryeditor/npqFile2.h"
#include "queryeditor/npqFile3.h"
#include "queryeditor/npqQueryEditor.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/MailStandIn.h"
#include "tests/queryeditor/MessageLog.h"
#include "tests/report/ReportRunFixture.h"
#include "ui/nActionList_U.h"

namespace {

using runtest::S;
using tresbancos::TBanco;

// The preview as the dialog sees it, with the calls it made.
class TRecordingPreview : public IReportPreview {
public:
    explicit TRecordingPreview(TnrwPreview& P) : Real(P) {}
    QString GetTitulo() override { return Real.GetTitulo(); }
    QString GetAtributos() override { return Real.GetAtributos(); }
    bool SupportsExportType(TnrwExportType T) override { return Real.SupportsExportType(T); }
    QString GetTempPath(const QString& F, TnrwTempMode M) override { return Real.GetTempPath(F, M); }
    bool PrintReportTo(TnrwExportType T, const QString& File, bool Separar, Integer Cab, Integer Rod,
                       bool Data) override {
        Calls << QStringLiteral("PrintReportTo %1 %2 %3 %4").arg(T).arg(Separar).arg(Cab).arg(Rod);
        Files << File;
        return Real.PrintReportTo(T, File, Separar, Cab, Rod, Data);
    }
    QString GetArquivosGerados() override { return Real.GetArquivosGerados(); }
    TCustomForm* GetForm() override { return Real.GetForm(); }
    QString ListaSeparadoresCaption(QString& A, const QString& S, bool I) override {
        return Real.ListaSeparadoresCaption(A, S, I);
    }
    bool ExportReport(const QString& File, const QString& Password, bool May) override {
        Calls << QStringLiteral("ExportReport %1").arg(May);
        Files << File;
        return Real.ExportReport(File, Password, May);
    }
    void SendingFinished() override {
        Calls << QStringLiteral("SendingFinished");
        Real.SendingFinished();
    }
    QString GetFileName() override { return Real.GetFileName(); }

    TnrwPreview& Real;
    QStringList Calls;
    QStringList Files;
};

QString PdfText(const QString& File) {
    QProcess P;
    P.start(QStringLiteral("pdftotext"), {File, QStringLiteral("-")});
    EXPECT_TRUE(P.waitForFinished(30000)) << "pdftotext (poppler-utils) must be installed";
    return QString::fromUtf8(P.readAllStandardOutput());
}

QString Items(const TComboBox* Combo) {
    QStringList L;
    for (Integer I = 0; I < Combo->Items()->Count(); ++I)
        L << Combo->Items()->Strings(I);
    return L.join(u'\n');
}

class ExportDialogReport : public runtest::ReportRunFixture {
protected:
    void SetUp() override {
        ReportRunFixture::SetUp();
        Load(QStringLiteral("Listagem.nrw"));
        ASSERT_TRUE(R->Execute(QString()));
        Preview.SetTitulo(QStringLiteral("Vendas.Mês"));
        // The run leaves its data query closed; opened again it holds the report's rows.
        DataSet.Open();
        npqQueryEditor::InstallQueryEditorDialogs();
        // No settings of an earlier export.
        auto Ini = Settings();
        Ini->EraseSection("Export");
        nUtilArquivo::GravarIni(*Ini);
    }
    void TearDown() override {
        nActionList_U::EmAutoExecucao = false;
        rtl::SetParams({});
        npqEditor::Hooks() = npqEditor::THooks();
        ReportRunFixture::TearDown();
    }

    // A new dialog set up in report mode as ShowExportDialog2 does, not shown.
    TfrmnpqExport& Configure(TnrwTipoEnvio Kind = nrwteArquivo, bool WithReport = true) {
        Dlg.reset(rtl::CreateForm<TfrmnpqExport>(nullptr));
        Dlg->PowerQuery = WithReport ? R.get() : nullptr;
        Dlg->Preview = &Rec;
        Dlg->TipoEnvio = Kind;
        Dlg->Configurar2();
        return *Dlg;
    }
    // Shows the report-mode dialog; Steps runs inside it (and should close it).
    bool Run(const std::function<void(TfrmnpqExport&, TLiveWindow&)>& Steps,
             TnrwTipoEnvio Kind = nrwteArquivo) {
        Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
            TLiveWindow Live(W);
            Steps(testutil::FormOf<TfrmnpqExport>(W), Live);
        });
        return npqFile1::ShowReportExportDialog(R.get(), &Rec, nullptr, Kind);
    }
    // In the dialog: the item of that index, the name, OK.
    static void Choose(TfrmnpqExport& F, TLiveWindow& Live, Integer Index, const QString& File) {
        F.cmbType->SetItemIndex(Index);
        F.cmbTypeChange(F.cmbType);
        F.txtFileName->SetText(File);
        Live.Click(QStringLiteral("cmdOK"));
    }
    std::unique_ptr<TMemIniFile> Settings() { return nUtilArquivo::AbrirIniPrograma(); }

    TRecordingPreview Rec{Preview};
    // The e-mail kind hands its output to the mail handler.
    testutil::TMailStandIn Mail;
    std::unique_ptr<TfrmnpqExport> Dlg;
    QTemporaryDir Out;
};

TEST_P(ExportDialogReport, TheFormatListNameAndFormatChanges) {
    TfrmnpqExport& F = Configure();
    EXPECT_EQ(S(Items(F.cmbType)),
              "Pemtor (*.nhz) - 0\nDelimitado por ponto e vírgula (dados) (*.csv) - 1\n"
              "Delimitado por tabulação (dados) (*.tab) - 2\nRich Text (Abrir no Word) (*.rtf) - 3\n"
              "Html (Publicar na internet e abrir no excel) (*.html) - 4\nTexto (simples) (*.txt) - 5\n"
              "CSV (Somente os textos para abrir no excel) (*.csv) - 6\nJpeg (Uma foto de cada página) "
              "(*.jpg) - 7\n"
              "PDF (*.pdf) - 8\nPemtor separado (*.nhz) - 9\nRich Text Puro (Abrir no Word) (*.rtf) - 10");
    for (Integer I = 0; I < 11; ++I)
        EXPECT_EQ(TfrmnpqExport::ItemTag(F.cmbType, I), I < 3 ? 0 : 13 + I) << I;
    EXPECT_EQ(S(F.txtFileName->Text()), S(QDir(rtl::ProgramFolder()).filePath("Vendas_Mês")));
    EXPECT_EQ(F.PageControlTipo->ActivePage(), F.TabSheetFileName);
    // No separator parameter: the separate box is off and disabled.
    EXPECT_FALSE(F.nCheckBoxSeperar->Checked() || F.nCheckBoxSeperar->Enabled());
    // Options for the whole-report nhz and the two data formats; line counts for HTML, text, CSV.
    for (Integer I = 0; I < 11; ++I) {
        SCOPED_TRACE(I);
        F.cmbType->SetItemIndex(I);
        F.cmbTypeChange(F.cmbType);
        EXPECT_EQ(F.cmdOptions->Enabled(), I <= 2);
        EXPECT_EQ(F.EditIgnorarCabecalho->Enabled(), I >= 4 && I <= 6);
        EXPECT_EQ(F.LabelRod->Enabled(), I >= 4 && I <= 6);
    }
    F.cmbType->SetItemIndex(0);
    F.SetTipoArquivo(nrwexPDF, false);
    EXPECT_EQ(F.cmbType->ItemIndex(), 8);
    EXPECT_FALSE(F.cmbType->Enabled());
    EXPECT_EQ(F.FileType, npqexPDF);
    EXPECT_EQ(S(F.GetExtension()), "*.pdf");

    // The data formats need the open data query; the kind picks its page.
    DataSet.Close();
    TfrmnpqExport& G = Configure(nrwtePapira);
    EXPECT_EQ(G.cmbType->Items()->Count(), 9);
    EXPECT_EQ(S(G.cmbType->Items()->Strings(1)), "Rich Text (Abrir no Word) (*.rtf) - 1");
    EXPECT_EQ(G.PageControlTipo->ActivePage(), G.TabSheetPapira);
    TfrmnpqExport& H = Configure(nrwteNexalo, false);
    EXPECT_EQ(H.PageControlTipo->ActivePage(), H.TabSheetNexalo);
}

TEST_P(ExportDialogReport, DispatchToTheWriters) {
    testutil::TMessageLog Messages;
    // The data CSV through the text writer, with field names: the same bytes as the writer's own.
    const QString Csv = Out.filePath("dados.csv");
    ASSERT_TRUE(Run([&](TfrmnpqExport& F, TLiveWindow& L) { Choose(F, L, 1, Out.filePath("dados")); }));
    const QString Direct = Out.filePath("direto.csv");
    ASSERT_TRUE(npqFile1::ExportRecordsToText(R.get(), Direct, npqExportComma, true, false));
    EXPECT_EQ(testutil::ReadAll(Csv), testutil::ReadAll(Direct));
    EXPECT_TRUE(testutil::ReadAll(Csv).startsWith("ID;"));
    EXPECT_EQ(Messages.Take(), QStringList{"I:" + Csv.toUpper() + " foi criado com sucesso."});
    EXPECT_EQ(Rec.Calls, QStringList{"SendingFinished"});
    Rec.Calls.clear();

    // The PDF through the preview's exporter.
    const QString Pdf = Out.filePath("rel.pdf");
    ASSERT_TRUE(Run([&](TfrmnpqExport& F, TLiveWindow& L) { Choose(F, L, 8, Out.filePath("rel")); }));
    EXPECT_EQ(Rec.Calls, QStringList({"PrintReportTo 5 0 0 0", "SendingFinished"}));
    EXPECT_EQ(Rec.Files.last(), Pdf);
    EXPECT_TRUE(PdfText(Pdf).contains("Página 17 de 17"));
    Rec.Calls.clear();

    // HTML with header and footer lines to skip.
    ASSERT_TRUE(Run([&](TfrmnpqExport& F, TLiveWindow& L) {
        F.EditIgnorarCabecalho->SetText("2");
        F.EditIgnorarRodape->SetText("1");
        Choose(F, L, 4, Out.filePath("rel"));
    }));
    EXPECT_EQ(Rec.Calls, QStringList({"PrintReportTo 1 0 2 1", "SendingFinished"}));
    EXPECT_TRUE(QFile::exists(Out.filePath("rel.html")));
    Rec.Calls.clear();

    // The whole report as .nhz with the options' password and permission: the report's own
    // writer (the query is there), read back with the password in either case.
    const QString Nhz = Out.filePath("rel.nhz");
    ASSERT_TRUE(Run([&](TfrmnpqExport& F, TLiveWindow& L) {
        Script.ExpectModal(QStringLiteral("frmnpqOptions")).Do([](TModalWindow& O) {
            auto& Options = testutil::FormOf<TfrmnpqOptions>(O);
            EXPECT_TRUE(Options.panPassword->Visible());
            EXPECT_FALSE(Options.panNames->Visible());
            Options.txtPassword->SetText("Abc");
            Options.txtConfirm->SetText("aBC");
            Options.CheckBoxPodeExportar->SetChecked(false);
            TLiveWindow(O).Click(QStringLiteral("cmdOK"));
        });
        F.cmbType->SetItemIndex(0);
        F.cmbTypeChange(F.cmbType);
        L.Click(QStringLiteral("cmdOptions"));
        EXPECT_EQ(S(F.optPassword), "Abc");
        EXPECT_FALSE(F.optPodeExportar);
        F.txtFileName->SetText(Nhz);
        L.Click(QStringLiteral("cmdOK"));
    }));
    EXPECT_EQ(Rec.Calls, QStringList{"SendingFinished"});
    for (const char* Password : {"ABC", "abc"}) {
        TnrwPreview Other;
        ASSERT_TRUE(Other.OpenReport(Nhz, Password)) << Password;
        EXPECT_EQ(Other.PageCount(), 17);
        EXPECT_FALSE(Other.FPodeExportar);
    }
    Rec.Calls.clear();

    // Without a query the preview writes the .nhz; with the separate box it is the separated
    // exporter's.
    Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
        auto& F = testutil::FormOf<TfrmnpqExport>(W);
        TLiveWindow L(W);
        Choose(F, L, 0, Out.filePath("so"));
    });
    ASSERT_TRUE(npqFile1::ShowReportExportDialog(nullptr, &Rec, nullptr, nrwteArquivo));
    EXPECT_EQ(Rec.Calls, QStringList({"ExportReport 1", "SendingFinished"}));
    Rec.Calls.clear();
    ASSERT_TRUE(Run([&](TfrmnpqExport& F, TLiveWindow& L) {
        F.nCheckBoxSeperar->SetChecked(true);
        Choose(F, L, 0, Out.filePath("sep"));
    }));
    EXPECT_EQ(Rec.Calls, QStringList({"PrintReportTo 6 1 0 0", "SendingFinished"}));
    EXPECT_FALSE(Messages.Take().join('\n').contains("Abc"));
}

TEST_P(ExportDialogReport, SettingsAreRememberedAndReadBack) {
    testutil::TMessageLog Messages;
    ASSERT_TRUE(Run([&](TfrmnpqExport& F, TLiveWindow& L) {
        F.EditEmail->SetText("a@x.com;b@y.com");
        F.MemoTextoEmail->Lines()->SetText("Olá,\r\nsegue o relatório.");
        Choose(F, L, 8, Out.filePath("rel"));
    }));
    {
        const auto Ini = Settings();
        EXPECT_EQ(S(Ini->ReadString("Export", "Diretorio", "")), S(Out.path()));
        EXPECT_EQ(Ini->ReadInteger("Export", "Tipo", -1), 8);
        EXPECT_EQ(S(Ini->ReadString("Export", "Emails", "")), "a@x.com;b@y.com");
        EXPECT_EQ(S(Ini->ReadString("Export", "EmailTexto", "")), "Olá,{#13#10}segue o relatório.");
    }
    TfrmnpqExport& F = Configure();
    EXPECT_EQ(S(F.txtFileName->Text()), S(Out.filePath("Vendas_Mês")));
    EXPECT_EQ(F.cmbType->ItemIndex(), 8);
    EXPECT_EQ(S(F.EditEmail->Text()), "a@x.com;b@y.com");
    EXPECT_EQ(F.MemoTextoEmail->Lines()->Count(), 2);
    EXPECT_EQ(S(F.MemoTextoEmail->Lines()->Strings(1)), "segue o relatório.");

    // A "Tipo" beyond the list or no integer selects the first item; a missing folder stays in
    // the name and OK's probe reports it.
    for (const char* Tipo : {"99", "abc", "-1"}) {
        SCOPED_TRACE(Tipo);
        {
            auto Ini = Settings();
            Ini->WriteString("Export", "Tipo", Tipo);
            Ini->WriteString("Export", "Diretorio", Out.filePath("sumiu"));
            nUtilArquivo::GravarIni(*Ini);
        }
        TfrmnpqExport& G = Configure();
        EXPECT_EQ(G.cmbType->ItemIndex(), 0);
        EXPECT_EQ(S(G.txtFileName->Text()), S(Out.filePath("sumiu/Vendas_Mês")));
    }
    Dlg->cmdOKClick(Dlg->cmdOK);
    EXPECT_NE(Dlg->ModalResult(), mrOk);
    EXPECT_EQ(Messages.Take(),
              QStringList{"E:Não é possível criar o arquivo \"" + Out.filePath("sumiu/Vendas_Mês.nhz") +
                          "\". O sistema não pode encontrar o caminho especificado."});
}

TEST_P(ExportDialogReport, AnUnwritableSettingsFileStopsTheExport) {
    // The settings folder one where no file can be made (also for root): the base ini's
    // [Caminhos] INI.
    const auto SetFolder = [](const QString& Folder) {
        auto Base = nUtilArquivo::AbrirIniBase();
        if (Folder.isEmpty()) {
            Base->DeleteKey("Caminhos", "INI");
        } else {
            Base->WriteString("Caminhos", "INI", Folder);
        }
        nUtilArquivo::GravarIni(*Base);
    };
    SetFolder("/proc");
    testutil::TMessageLog Messages;
    const bool Exported =
        Run([&](TfrmnpqExport& F, TLiveWindow& L) { Choose(F, L, 8, Out.filePath("rel")); });
    SetFolder(QString());
    EXPECT_FALSE(Exported);
    const QStringList Shown = Messages.Take();
    ASSERT_EQ(Shown.size(), 1);
    EXPECT_TRUE(Shown[0].startsWith("E:Não foi possível gravar informações no aquivo(/proc/")) << S(Shown[0]);
    EXPECT_FALSE(QFile::exists(Out.filePath("rel.pdf")));
    EXPECT_EQ(Rec.Calls, QStringList{"SendingFinished"});
}

TEST_P(ExportDialogReport, ASendKindWritesIntoThePreviewsTemporaryFolder) {
    const QString Before = Out.filePath("naoescrever");
    QDir().mkdir(Before);
    ASSERT_TRUE(Run(
        [&](TfrmnpqExport& F, TLiveWindow& L) {
            EXPECT_EQ(F.PageControlTipo->ActivePage(), F.TabSheetEmail);
            F.cmbType->SetItemIndex(8);
            F.cmbTypeChange(F.cmbType);
            F.txtFileName->SetText(QDir(Before).filePath("x"));
            L.Click(QStringLiteral("cmdOK"));
        },
        nrwteEmail));
    ASSERT_EQ(Rec.Files.size(), 1);
    const QString Temp = rtl::IncludeTrailingPathDelimiter(Preview.GetTempPath(QString(), nrwTempRequired));
    EXPECT_TRUE(Rec.Files[0].startsWith(Temp + "Vendas.Mês")) << S(Rec.Files[0]);
    EXPECT_TRUE(Rec.Files[0].endsWith(".pdf"));
    EXPECT_TRUE(QFile::exists(Rec.Files[0]));
    EXPECT_EQ(QDir(Before).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_EQ(Rec.Calls.last(), "SendingFinished");
}

TEST_P(ExportDialogReport, CommandLineAnswersOnlyDuringAutomaticRuns) {
    const QString Pdf = Out.filePath("auto.pdf");
    rtl::SetParams({"/Exp:" + Pdf, "-TipoArq:8", "\\separar"});
    // Outside automation the switches are ignored: the dialog shows.
    Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([](TModalWindow& W) {
        auto& F = testutil::FormOf<TfrmnpqExport>(W);
        EXPECT_EQ(F.cmbType->ItemIndex(), 0);
        EXPECT_FALSE(F.nCheckBoxSeperar->Checked());
        TLiveWindow(W).Click(QStringLiteral("cmdCancel"));
    });
    EXPECT_FALSE(npqFile1::ShowReportExportDialog(R.get(), &Rec, nullptr, nrwteArquivo));
    EXPECT_FALSE(QFile::exists(Pdf));

    // During one: nothing modal, the PDF written, the box checked.
    nActionList_U::EmAutoExecucao = true;
    Rec.Calls.clear();
    ASSERT_TRUE(npqFile1::ShowReportExportDialog(R.get(), &Rec, nullptr, nrwteArquivo));
    EXPECT_EQ(Rec.Calls, QStringList({"PrintReportTo 5 1 0 0", "SendingFinished"}));
    EXPECT_TRUE(PdfText(Pdf).contains("Página 1 de 17"));

    // The e-mail kind takes its addresses; the output goes to the temporary folder.
    rtl::SetParams({"/mail:a@x.com;b@y.com", "/TipoArq:8"});
    Rec.Files.clear();
    ASSERT_TRUE(npqFile1::ShowReportExportDialog(R.get(), &Rec, nullptr, nrwteEmail));
    EXPECT_EQ(S(Settings()->ReadString("Export", "Emails", "")), "a@x.com;b@y.com");
    ASSERT_EQ(Rec.Files.size(), 1);
    EXPECT_TRUE(Rec.Files[0].startsWith(
        rtl::IncludeTrailingPathDelimiter(Preview.GetTempPath(QString(), nrwTempRequired))));

    // A format that is no integer selects the first item.
    rtl::SetParams({"/TipoArq:x"});
    TfrmnpqExport& F = Configure();
    F.cmbType->SetItemIndex(5);
    EXPECT_TRUE(F.ExecutarDialogo());
    EXPECT_EQ(F.cmbType->ItemIndex(), 0);
    EXPECT_EQ(F.FileType, npqExportN);
}

TEST_P(ExportDialogReport, AReplacedFileGoesOnlyOnceTheNewOneIsWritten) {
    testutil::TMessageLog Messages;
    Messages.AnswerOf = [](const QString& E) { return E.startsWith("C:") ? mrYes : mrOk; };
    const QString Pdf = Out.filePath("rel.pdf");
    testutil::WriteAll(Pdf, "antigo");
    ASSERT_TRUE(Run([&](TfrmnpqExport& F, TLiveWindow& L) { Choose(F, L, 8, Out.filePath("rel")); }));
    EXPECT_EQ(Messages.Take(), QStringList{"C:O arquivo REL.PDF já existe. \r\rVocê quer substituir-lo?"});
    EXPECT_TRUE(PdfText(Pdf).contains("Página 17 de 17"));
    EXPECT_EQ(QDir(Out.path()).entryList(QDir::Files), QStringList{"rel.pdf"});

    // A writer that fails (the preview refuses while printing): the old file is back.
    testutil::WriteAll(Pdf, "antigo");
    Preview.IsPrinting = true;
    EXPECT_FALSE(Run([&](TfrmnpqExport& F, TLiveWindow& L) { Choose(F, L, 8, Out.filePath("rel")); }));
    Preview.IsPrinting = false;
    EXPECT_EQ(testutil::ReadAll(Pdf), "antigo");
    EXPECT_EQ(QDir(Out.path()).entryList(QDir::Files), QStringList{"rel.pdf"});
}

TEST_P(ExportDialogReport, TheReportOpensTheDialogOnItsOwnPreview) {
    npqEditor::Hooks() = npqEditor::THooks();
    try {
        R->ShowExportDialog();
        ADD_FAILURE() << "no error without the editor";
    } catch (const EnpqError& E) {
        EXPECT_EQ(S(E.Message()), "Erro: A exportação precisa do editor de consultas");
    }
    npqQueryEditor::InstallQueryEditorDialogs();
    Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
        auto& F = testutil::FormOf<TfrmnpqExport>(W);
        EXPECT_EQ(F.PageControlTipo->ActivePage(), F.TabSheetFileName);
        EXPECT_EQ(F.cmbType->Items()->Count(), 11);
        TLiveWindow L(W);
        Choose(F, L, 8, Out.filePath("proprio"));
    });
    ASSERT_TRUE(R->ShowExportDialog());
    EXPECT_TRUE(PdfText(Out.filePath("proprio.pdf")).contains("Página 17 de 17"));
}

INSTANTIATE_TEST_SUITE_P(Bancos, ExportDialogReport, ::testing::Values(TBanco::Firebird),
                         tresbancos::NomeParametro);

}  // namespace
