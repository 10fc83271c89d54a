// The export dialog without a database: its form, the query-mode format list, the format
// change, the file chooser, the checks of OK on the file page and the keys. Headless, driven by
// the script.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

#include "core/nUtilHelp.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFile2.h"
#include "tests/query/SchemaFixture.h"
#include "tests/query/SqlFixture.h"
#include "tests/queryeditor/HelpRecorder.h"
#include "tests/queryeditor/MessageLog.h"
#include "tests/support/MessageScript.h"
#include "tests/support/TestUtil.h"

namespace {

// Joins the rows in list order with "|", so one comparison checks the texts, their count and their
// order. An empty combo gives an empty string.
QString Items(const TComboBox* Combo) {
    QStringList L;
    for (Integer I = 0; I < Combo->Items()->Count(); ++I)
        L << Combo->Items()->Strings(I);
    return L.join(u'|');
}

// Holds one dialog per test. Most checks call its methods and handlers directly, without a modal
// loop; the chooser test is the one that runs ShowModal, with its actions queued in Script first.
class ExportDialog : public testutil::TScriptedFixture {
protected:
    // Declared before Dlg so that it is destroyed after it: QueryMode leaves the dialog holding a
    // pointer to D.Def.
    TSqlDefinition D;
    std::unique_ptr<TfrmnpqExport> Dlg{rtl::CreateForm<TfrmnpqExport>(nullptr)};
    QTemporaryDir Dir;

    // Query mode on the definition, without showing the dialog.
    void QueryMode(bool Report = false) {
        // The flag has to be set before Configurar, which builds the format list from the
        // definition. Calling QueryMode again on the same dialog is allowed and rebuilds that
        // list.
        D.Def.IsReport = Report;
        Dlg->PowerQuery = &D.Def;
        Dlg->Configurar();
    }
    // OK on the file page with Name typed; True when the dialog would close.
    bool Ok(const QString& Name) {
        // The name may lack its extension; the click handler writes the completed name back into
        // this edit, where the tests read it.
        Dlg->txtFileName->SetText(Name);
        // Clears the result of an earlier call. Without this a refused OK after an accepted one
        // would still read mrOk and pass for a success.
        Dlg->SetModalResult(mrNone);
        Dlg->cmdOKClick(Dlg->cmdOK);
        return Dlg->ModalResult() == mrOk;
    }
};

// Checks the freshly created form, before Configurar has run, so these are the texts and states
// that the mode-specific setup starts from.
TEST_F(ExportDialog, TheFormItsPagesAndTexts) {
    TfrmnpqExport& F = *Dlg;
    EXPECT_EQ(S(F.Caption()), "Exportar");
    EXPECT_TRUE(F.KeyPreview());
    EXPECT_EQ(F.BorderStyle(), bsDialog);
    EXPECT_EQ(S(F.labFileType->Caption()), "&Tipo do Arquivo");
    EXPECT_EQ(F.cmbType->Style(), csDropDownList);
    QStringList Pages;
    for (Integer I = 0; I < F.PageControlTipo->PageCount(); ++I) {
        const TTabSheet* P = F.PageControlTipo->Pages(I);
        // Builds one "caption:tag:visibility" entry per page, for example "&Nome do Arquivo:0:v".
        // Some captions occur twice, so the position in the list tells such pages apart, not the
        // caption or the tag.
        Pages << QStringLiteral("%1:%2:%3").arg(P->Caption()).arg(P->Tag()).arg(P->TabVisible() ? "v" : "h");
    }
    // Of the seven pages two start visible, the file page and the first e-mail page. Tags 1, 2 and
    // 3 are each shared by two pages, so a tag alone does not identify a page.
    EXPECT_EQ(S(Pages.join(u'|')),
              "&Nome do Arquivo:0:v|Enviar por e-&mail:1:v|Enviar por e-&mail:1:h|"
              "Publ&icar no Papira:2:h|Publ&icar no Papira:2:h|Publicar no &Nexalo:3:h|"
              "Publicar no &Nexalo:3:h");
    EXPECT_EQ(S(F.cmdOK->Caption() + u'|' + F.cmdCancel->Caption() + u'|' + F.cmdOptions->Caption() + u'|' +
                F.cmdHelp->Caption()),
              "&OK|&Cancelar|O&pções|&Ajuda");
    EXPECT_EQ(F.cmdCancel->ModalResult(), mrCancel);
    EXPECT_EQ(S(F.LabelLinhas->Caption() + u'|' + F.LabelCab->Caption() + u'|' + F.LabelRod->Caption()),
              "Linhas a ignorar|Cabeçalho|Rodapé");
    EXPECT_EQ(S(F.EditIgnorarCabecalho->Hint()), "Exceto primeira página");
    EXPECT_EQ(S(F.EditIgnorarRodape->Hint()), "Exceto última página");
    EXPECT_EQ(S(F.cmdDialog->Caption()), "...");
    EXPECT_EQ(S(F.cmdDialog->Hint()), "Escolha o nome de arquivo");
    EXPECT_EQ(S(F.nCheckBoxSeperar->Hint()), "Separar? (Ctrl+Q)");
    // The edits must sit on the page they belong to, since a page hides or shows its children
    // along with itself.
    EXPECT_EQ(F.txtFileName->Parent(), F.TabSheetFileName);
    EXPECT_EQ(F.EditEmail->Parent(), F.TabSheetEmail);
}

// Configures the same dialog twice. The second list has three rows and not five, which shows that
// Configurar replaces the rows instead of appending to them.
TEST_F(ExportDialog, QueryModeListsTheTextFormatsAndTheNhzOfAReport) {
    QueryMode();
    EXPECT_EQ(S(Items(Dlg->cmbType)), "Comma Delimited (*.csv)|Tab Delimited (*.tab)");
    EXPECT_EQ(Dlg->cmbType->ItemIndex(), 0);
    EXPECT_EQ(Dlg->FileType, npqExportComma);
    EXPECT_TRUE(Dlg->cmdOptions->Enabled());
    EXPECT_FALSE(Dlg->EditIgnorarCabecalho->Enabled());
    // A report puts its own format in front of the two text formats. Row 0 stays the default, so
    // the preselected type moves from npqExportComma to npqExportN.
    QueryMode(true);
    EXPECT_EQ(S(Items(Dlg->cmbType)), "Pemtor (*.nhz)|Comma Delimited (*.csv)|Tab Delimited (*.tab)");
    EXPECT_EQ(Dlg->FileType, npqExportN);
    for (Integer I = 0; I < 3; ++I)
        EXPECT_EQ(TfrmnpqExport::ItemTag(Dlg->cmbType, I), 0);
}

// Follows a format change from the row's caption to GetExtension, then to FileType, and on to
// Confirmado, which must refuse a type that was not recognised.
TEST_F(ExportDialog, FormatChangeResetsTheOptionsAndRefusesAnUnknownExtension) {
    QueryMode();
    // The three options get values that differ from their defaults, so that the reset made by the
    // format change can be seen.
    Dlg->optNames = false;
    Dlg->optPassword = "x";
    Dlg->optPodeExportar = false;
    Dlg->cmbType->SetItemIndex(1);
    // The handler is called explicitly after the index is set, so the test does not depend on the
    // combo raising its change event for an assignment made in code.
    Dlg->cmbTypeChange(Dlg->cmbType);
    EXPECT_EQ(Dlg->FileType, npqExportTab);
    EXPECT_TRUE(Dlg->optNames && Dlg->optPassword.isEmpty() && Dlg->optPodeExportar);
    EXPECT_EQ(S(Dlg->GetExtension()), "*.tab");

    testutil::TMessageLog Messages;
    // GetExtension takes the text between the parentheses of the caption. Without parentheses, or
    // with the closing one missing, it is empty and the type is unknown. Letter case counts:
    // "*.DBF" gives npqExportClipper while "*.dbf" gives npqExportDbase.
    const struct {
        const char* Caption;
        const char* Extension;
        TnpqExportType Type;
    } Cases[] = {
        {"X (*.zzz)", "*.zzz", npqExportUnknown},   {"Sem padrão", "", npqExportUnknown},
        {"Aberto (*.csv", "", npqExportUnknown},    {"Clipper (*.DBF)", "*.DBF", npqExportClipper},
        {"dBase (*.dbf)", "*.dbf", npqExportDbase}, {"Texto (*.txt)", "*.txt", npqExportText},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Caption);
        Dlg->cmbType->Items()->Add(QString::fromUtf8(C.Caption));
        // The caption was just appended, so the last index selects it. Earlier rows stay: the list
        // grows from 2 to 8 rows over the six cases.
        Dlg->cmbType->SetItemIndex(Dlg->cmbType->Items()->Count() - 1);
        Dlg->cmbTypeChange(Dlg->cmbType);
        EXPECT_EQ(S(Dlg->GetExtension()), C.Extension);
        EXPECT_EQ(Dlg->FileType, C.Type);
    }
    // Three of the six cases are unknown, hence three errors in case order. "*.zzz" is reported as
    // ZZZ, without the "*." and in upper case; the two empty extensions leave two spaces in a row
    // in the text.
    EXPECT_EQ(
        Messages.Take(),
        QStringList({"E:Erro: Não foi possível traduzir a extensão de arquivo ZZZ para um formato de arquivo "
                     "conhecido.",
                     "E:Erro: Não foi possível traduzir a extensão de arquivo  para um formato de arquivo "
                     "conhecido.",
                     "E:Erro: Não foi possível traduzir a extensão de arquivo  para um formato de arquivo "
                     "conhecido."}));
    // The text format keeps Options on; an unknown one exports nothing.
    EXPECT_TRUE(Dlg->cmdOptions->Enabled());
    // Goes back to the unknown row added in the loop, because the last case left the text format
    // selected.
    Dlg->cmbType->SetItemIndex(Dlg->cmbType->Items()->IndexOf("X (*.zzz)"));
    Dlg->cmbTypeChange(Dlg->cmbType);
    // Selecting the unknown row reports its error again; taking it here empties the log.
    Messages.Take();
    Dlg->txtFileName->SetText(Dir.filePath("a.zzz"));
    // Confirmado is called without OK before it, so the refusal comes from the export step itself
    // and not from the checks of the file name.
    EXPECT_FALSE(Dlg->Confirmado());
    EXPECT_FALSE(QFile::exists(Dir.filePath("a.zzz")));
}

// Runs OK over names that need completing, then over names it must refuse. After an accepted name
// the edit holds the full path that the export will use.
TEST_F(ExportDialog, OkCompletesTheNameAndPlacesItInTheProgramFolder) {
    QueryMode();
    testutil::TMessageLog Messages;
    // A name typed without a folder is placed here, so "semPasta" becomes semPasta.csv inside this
    // folder.
    const QString Home = rtl::ProgramFolder();
    // The extension is added unless the name already ends in it, whatever the letter case:
    // REPORT.CSV stays as typed, while a.csvx and report.csv.bak each gain ".csv". A path that
    // contains "../" keeps that part as typed and is not reduced to its shortest form.
    const struct {
        QString Typed;
        QString Result;
    } Cases[] = {
        {Dir.filePath("report"), Dir.filePath("report.csv")},
        {Dir.filePath("REPORT.CSV"), Dir.filePath("REPORT.CSV")},
        {Dir.filePath("report.csv.bak"), Dir.filePath("report.csv.bak.csv")},
        {Dir.filePath("a.csvx"), Dir.filePath("a.csvx.csv")},
        {QStringLiteral("semPasta"), QDir(Home).filePath("semPasta.csv")},
        {Dir.filePath("../") + QFileInfo(Dir.path()).fileName() + "/acima",
         Dir.filePath("../") + QFileInfo(Dir.path()).fileName() + "/acima.csv"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(S(C.Typed));
        EXPECT_TRUE(Ok(C.Typed));
        EXPECT_EQ(S(Dlg->txtFileName->Text()), S(C.Result));
        // The probe leaves nothing.
        EXPECT_FALSE(QFile::exists(C.Result));
    }
    // None of the six names may raise a message, neither an error nor a question about replacing a
    // file.
    EXPECT_EQ(Messages.Take(), QStringList());
    // Spaces alone count as blank, so both inputs give the same error instead of being completed
    // to a file called ".csv".
    for (const char* Blank : {"", "   "}) {
        EXPECT_FALSE(Ok(Blank));
        EXPECT_EQ(Messages.Take(), QStringList{"E:Erro: Nome de arquivo pode ser atribuído."});
    }
    // An unwritable folder: its error, the dialog stays.
    EXPECT_FALSE(Ok(Dir.filePath("nao/existe")));
    EXPECT_EQ(Messages.Take(),
              QStringList{"E:Não é possível criar o arquivo \"" + Dir.filePath("nao/existe.csv") +
                          "\". O sistema não pode encontrar o caminho especificado."});
}

// An existing target passes through three stages: the question on OK, the removal from its name
// once replacing is accepted, and the return of the old file when Confirmado fails.
TEST_F(ExportDialog, AnExistingFileIsAskedForAndKeptUntilTheExportEnds) {
    QueryMode();
    testutil::TMessageLog Messages;
    const QString File = Dir.filePath("report.csv");
    testutil::WriteAll(File, "antigo");
    // The question shows the bare file name in upper case, without its folder. The leading "C:" is
    // the log's mark for a confirmation, as "E:" is for an error.
    const QString Question = "C:O arquivo REPORT.CSV já existe. \r\rVocê quer substituir-lo?";
    // Answers by kind of message: No to confirmations, OK to the rest. A single fixed answer would
    // not suit both kinds of box.
    Messages.AnswerOf = [](const QString& E) { return E.startsWith("C:") ? mrNo : mrOk; };
    // The name is typed without ".csv" and still meets report.csv, so the extension must be
    // completed before the check for an existing file.
    EXPECT_FALSE(Ok(Dir.filePath("report")));
    EXPECT_EQ(Messages.Take(), QStringList{Question});
    EXPECT_EQ(testutil::ReadAll(File), "antigo");

    // Yes, then an export that fails (no data): the old file comes back.
    Messages.AnswerOf = [](const QString& E) { return E.startsWith("C:") ? mrYes : mrOk; };
    EXPECT_TRUE(Ok(Dir.filePath("report")));
    // Between OK and Confirmado the target name is free, and the old content is not found under
    // it. Code that runs between the two calls must not expect to read the file there.
    EXPECT_FALSE(QFile::exists(File));
    EXPECT_FALSE(Dlg->Confirmado());
    EXPECT_EQ(Messages.Take(), QStringList({Question, "E:Relatório não possui dados a ser exportado"}));
    EXPECT_EQ(testutil::ReadAll(File), "antigo");
    // The restored file has to be the sole file in the folder; a backup left behind under another
    // name would show up in this list.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"report.csv"});

    // A file that cannot be moved aside (a folder of that name): the error, the dialog stays.
    QDir().mkdir(Dir.filePath("pasta.csv"));
    EXPECT_FALSE(Ok(Dir.filePath("pasta")));
    // The question comes first and is answered Yes, then the attempt to move the folder fails. The
    // error gives the whole path in upper case, unlike the question, which gives the name alone.
    EXPECT_EQ(Messages.Take(),
              QStringList({"C:O arquivo PASTA.CSV já existe. \r\rVocê quer substituir-lo?",
                           "E:Erro: O arquivo existente " + Dir.filePath("pasta.csv").toUpper() +
                               " não pode ser apagado"}));
}

// Shows the dialog modally and drives it through the chooser, the shortcuts, help and Enter.
// Requests and help pages are recorded during the run and compared after the dialog has closed.
TEST_F(ExportDialog, TheChooserTheKeysAndHelp) {
    QueryMode();
    testutil::THelpRecorder Help;
    QTemporaryDir HelpDir;
    // The help location is shared by the whole program, so the old value is kept and put back
    // after ShowModal; otherwise later tests would look in a temporary folder.
    const QString PreviousHelp = nUtilHelp::ArquivoAjuda();
    nUtilHelp::DefinirArquivoAjuda(HelpDir.path());
    // The mixed case makes the lower-casing of the choice visible. The folder SAIDA is not
    // created, which the first Enter below relies on for its error.
    const QString Chosen = Dir.filePath("SAIDA/Rel.CSV");
    // Queues the actions before ShowModal is called further down. ShowModal blocks until the
    // dialog closes, so the actions have to be in place by then.
    Script.ExpectModal(QStringLiteral("frmnpqExport")).Do([&](TModalWindow& W) {
        TLiveWindow Live(W);
        // "..." starts with the pattern when the name is blank; the choice enters lower-cased.
        Script.ExpectSaveFile(QStringLiteral("Selecionar Nome de Arquivo")).Answer(Chosen);
        Live.Click(QStringLiteral("cmdDialog"));
        EXPECT_EQ(S(Dlg->txtFileName->Text()), S(Chosen.toLower()));
        // Alt+Down in the name does the same, starting from the name.
        Script.ExpectSaveFile(QStringLiteral("Selecionar Nome de Arquivo")).Cancel();
        // The key goes to the focused control, and the shortcut belongs to the name edit, so the
        // focus must be there first.
        Dlg->txtFileName->SetFocus();
        Live.PressKey(VK_DOWN, TShiftState{ssAlt});
        // Ctrl+Q toggles the separate box only when it is enabled.
        Dlg->nCheckBoxSeperar->SetEnabled(true);
        // Pressed twice, to see the box go on and then off again; a handler that just set it would
        // pass the first check and fail the second.
        Live.PressKey('Q', TShiftState{ssCtrl});
        EXPECT_TRUE(Dlg->nCheckBoxSeperar->Checked());
        Live.PressKey('Q', TShiftState{ssCtrl});
        EXPECT_FALSE(Dlg->nCheckBoxSeperar->Checked());
        Live.PressKey(VK_F1);
        Live.Click(QStringLiteral("cmdHelp"));
        // Enter runs OK: the name's folder is missing, so it stays open; then a good name closes.
        testutil::ExpectMessage(Script,
                                "Não é possível criar o arquivo \"" + Chosen.toLower() +
                                    "\". O sistema não pode encontrar o caminho especificado.",
                                QStringLiteral("button0"));
        // The message was queued just before, because its box opens while this key press is being
        // handled.
        Live.PressKey(VK_RETURN);
        EXPECT_TRUE(Dlg->Visible());
        // The temporary folder exists, so this name passes. It has no extension, and the check
        // after ShowModal expects bom.csv.
        Dlg->txtFileName->SetText(Dir.filePath("bom"));
        Live.PressKey(VK_RETURN);
    });
    EXPECT_EQ(Dlg->ShowModal(), mrOk);
    nUtilHelp::DefinirArquivoAjuda(PreviousHelp);
    EXPECT_EQ(S(Dlg->txtFileName->Text()), S(Dir.filePath("bom.csv")));
    const std::vector<TFileRequest> Requests = Script.FileRequests();
    // Stops the test if a request is missing, since the lines below index both entries: 0 is the
    // button's, 1 that of Alt+Down.
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_TRUE(Requests[0].Save);
    // The chooser offers the selected format first and then a catch-all entry, so the filter
    // depends on the row of cmbType.
    EXPECT_EQ(S(Requests[0].Filter), "Comma Delimited (*.csv)|*.csv|Arquivar Tudo (*.*)|*.*");
    EXPECT_EQ(S(Requests[0].FileName), "*.csv");
    // The second chooser was cancelled but opened with the name already in the edit, hence the
    // lower-cased rel.csv rather than the pattern.
    EXPECT_EQ(S(QFileInfo(Requests[1].FileName).fileName()), "rel.csv");
    // One page from F1 and one from the help button; both must lead to the dialog's own page.
    ASSERT_EQ(Help.Opened.size(), 2);
    for (const QString& Page : Help.Opened)
        EXPECT_TRUE(Page.startsWith("Pemtor_frmnpqExport.html")) << S(Page);
}

}  // namespace
