// The code editor frame: tabs and the project on the first one, names, saving with backups,
// closing with its questions, new projects from templates, and compiling with the real fpc
// (Debian's fp-compiler) into a library that Run loads. Headless, dialogs answered by script, the
// sources in a folder of TMPDIR.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>

#include "TarnexPaths.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Processos.h"
#include "core/nUtilMini/Modos.h"
#include "designer/nFraCompArquivo_U.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/SynEdit.h"
#include "tests/support/MessageScript.h"

namespace {

// The result is UTF-8, so expected texts with accents, written as plain literals here, compare
// byte for byte and print readably when they differ.
std::string S(const QString& T) {
    return T.toStdString();
}

// Makes the parent folders and cuts an existing file to the new bytes. A failed ASSERT_TRUE leaves
// this helper but not the test that called it, which goes on and meets the missing file later.
void Gravar(const QString& Caminho, const QByteArray& Bytes) {
    QDir().mkpath(QFileInfo(Caminho).absolutePath());
    QFile F(Caminho);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
}

// Gives the bytes undecoded, so a test can look for a Windows-1252 byte such as E1. A file that
// can't be opened yields "<ausente>", which keeps it apart from an empty file.
QByteArray Ler(const QString& Caminho) {
    QFile F(Caminho);
    // The editor writes its lines with CR LF.
    return F.open(QIODevice::ReadOnly) ? F.readAll().replace("\r\n", "\n") : QByteArray("<ausente>");
}

// What the desktop opener was handed.
QStringList Abertos;

// A library without an extension directive, so its generated name takes the default extension:
// relmod.Dll. The lines end in a bare LF because Ler folds CR LF to LF before a comparison.
const QByteArray cLibrary = "library relmod;\nuses nrwCodigoRelatorio;\nexports;\nend.\n";

// Puts a fresh frame, in a form of its own, over an empty source folder for each test. Dialogs
// open inside the call that raises them, so a test queues its answers on Script before that call.
class CodeFrame : public testutil::TScriptedFixture {
protected:
    // The X's are replaced by a unique suffix and the folder is deleted with the fixture, so files
    // saved by one test are not seen by the next.
    QTemporaryDir Pasta{QDir::tempPath() + QStringLiteral("/fontes-XXXXXX")};
    // Pasta's path with a closing slash, so that file names are appended directly.
    QString Dir;
    std::unique_ptr<TForm> Form;
    // Created with Form as owner and parent and not deleted here; it must not be used after
    // Form.reset().
    TnFraCompArquivo* Fra = nullptr;
    // Counts the OnChangeNomes notices. Tests compare it around a step to see whether the names
    // were announced again.
    int Mudancas = 0;

    void SetUp() override {
        Dir = Pasta.path() + u'/';
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 700, 500);
        Fra = new TnFraCompArquivo(Form.get());
        Fra->SetParent(Form.get());
        Fra->SetAlign(alClient);
        Fra->SetDirBaseFontes(Dir);
        Fra->OnChangeNomes = [this](TObject*) { ++Mudancas; };
        // The list is global and outlives a test, so paths left by an earlier one are dropped
        // here.
        Abertos.clear();
        // The logs that a compile hands to the desktop opener are recorded in Abertos instead of
        // being opened, which keeps the run headless.
        nUtilArquivo::AbrirArquivoProc.Definir([](const QString& A) { Abertos << A; });
    }
    // Undoes the settings made outside the fixture, the file hooks and the binding unit's folder,
    // since they would otherwise carry over into later tests. The form is destroyed while the base
    // fixture is still up.
    void TearDown() override {
        nUtilArquivo::ResetarGanchosArquivo();
        nFraCompilador_U::DefinirDirUnidadeRelatorio(QString());
        Form.reset();
        TScriptedFixture::TearDown();
    }
    // A trailing "*" in the caption marks a tab with unsaved changes.
    QString Caption(int I) const { return Fra->nPageControl->Pages(I)->Caption(); }
    // Panel 0 holds the caret position, 1 the modified mark, 2 the typing mode and 3 the outcome
    // of the last compile.
    QString Painel(int I) const { return Fra->nStatusBar->Panels()->Items(I)->Text(); }
    // The binding unit alone in a fresh folder of TMPDIR, standing for the program's sdk/.
    QString UnidadeEmTemp() {
        // The path is fixed, so what an earlier test left is removed first: QFile::copy refuses to
        // overwrite, and an old compiled unit would upset the check of the folder's contents.
        const QString Sdk = QDir::tempPath() + QStringLiteral("/sdk/");
        QDir(Sdk).removeRecursively();
        QDir().mkpath(Sdk);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TARNEX_SDK_DIR "/nrwCodigoRelatorio.pas"),
                                Sdk + QStringLiteral("nrwCodigoRelatorio.pas")));
        // The compile takes the binding from this folder, so this has to come before ActCompilar.
        // TearDown clears it.
        nFraCompilador_U::DefinirDirUnidadeRelatorio(Sdk);
        return Sdk;
    }
    // Copies a shipped template into the source folder under its own name. QFile::copy fails on an
    // existing target, so a test can ask for a given template once.
    void Modelo(const QString& Nome) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARNEX_SDK_DIR "/modelos/") + Nome, Dir + Nome));
    }
};

TEST_F(CodeFrame, ToolbarAfterTheFirstResizeShortcutsAndStatusPanels) {
    Form->Show();
    // SetUp made the form 700 wide; another value is needed for a real resize, after which the
    // toolbar is read.
    Form->SetWidth(720);
    QStringList Barra;
    for (Integer I = 0; I < Fra->nToolBar->ButtonCount(); ++I) {
        TToolButton* B = Fra->nToolBar->Buttons(I);
        // Separators have no useful caption and are written as "|", so one string checks both the
        // buttons and their grouping.
        Barra << (B->Style() == tbsSeparator ? QStringLiteral("|") : B->Caption());
    }
    EXPECT_EQ(S(Barra.join(u',')),
              "Novo...,|,&Abrir...,|,Salvar,Salvar Todos,|,Fechar,Fechar Todos,|,Compilar,Executar");
    const std::pair<TAction*, const char*> Atalhos[] = {
        {Fra->ActNovo, "Ctrl+N"},        {Fra->ActCompilar, "Ctrl+F9"},        {Fra->ActExecutar, "F9"},
        {Fra->ActProximoErro, "Alt+F8"}, {Fra->ActAnteriorErro, "Alt+F7"},     {Fra->ActAbrir, "Ctrl+O"},
        {Fra->ActSalvar, "Ctrl+S"},      {Fra->ActSalvarTodos, "Shift+Ctrl+S"}};
    for (const auto& [Acao, Texto] : Atalhos)
        EXPECT_EQ(Acao->ShortCut(), rtl::TextToShortCut(QString::fromLatin1(Texto))) << Texto;

    Gravar(Dir + QStringLiteral("u.pas"), "unit u;\ninterface\nimplementation\nend.\n");
    Fra->AbrirArquivo(QStringLiteral("u.pas"));
    // The handler is called directly, as if the editor had received focus, to fill the status
    // panels.
    Fra->SynEditEnter(Fra->SynEdit);
    // The line is padded to six characters and the column to three.
    EXPECT_EQ(S(Painel(0)), "     1:  1");
    EXPECT_EQ(S(Painel(1)), "");
    EXPECT_EQ(S(Painel(2)), "Insert");
    // The coordinate is column first, then line, while the panel shows the line first: {3, 2}
    // reads as 2:  3.
    Fra->SynEdit->SetCaretXY({3, 2});
    EXPECT_EQ(S(Painel(0)), "     2:  3");
    Fra->SynEdit->SetSelText(QStringLiteral("x"));
    EXPECT_EQ(S(Painel(1)), "Modificado");
    EXPECT_EQ(S(Caption(0)), "u.pas*");
    Fra->SynEdit->SetInsertMode(false);
    EXPECT_EQ(S(Painel(2)), "Overwrite");
    // Insert mode is still off from the step above, so this also shows that read-only takes
    // precedence over Overwrite.
    Fra->SynEdit->SetReadOnly(true);
    EXPECT_EQ(S(Painel(2)), "ReadOnly");
}

// Walks a table of sources, since the kind comes from the text's first word and the generated name
// from the kind or the directive. For example, "LIBRARY" in capitals still gives npDll, and {$E
// dll} turns the default relmod.Dll into relmod.dll.
TEST_F(CodeFrame, OpeningSetsTheProjectKindAndNames) {
    struct TCaso {
        const char* Arquivo;
        QByteArray Texto;
        TnTipoProjeto Tipo;
        const char* Gerado;
    };
    const TCaso Casos[] = {
        {"relmod.dpr", cLibrary, npDll, "relmod.Dll"},
        {"relmod.dpr", "LIBRARY relmod;\n{$E dll}\nend.\n", npDll, "relmod.dll"},
        {"prog.dpr", "program prog;\nbegin\nend.\n", npExe, "prog.Exe"},
        {"pac.dpk", "package pac;\nend.\n", npBpl, "pac.Bpl"},
        {"u.pas", "unit u;\nend.\n", npDesconhecido, ""},
    };
    for (const TCaso& C : Casos) {
        const QString Nome = QString::fromLatin1(C.Arquivo);
        Gravar(Dir + Nome, C.Texto);
        // Two cases share the name relmod.dpr, and opening a name that is already open does
        // nothing, so the earlier tab has to be closed for the new text to be read.
        Fra->FecharTodos();
        Fra->AbrirArquivo(Nome);
        EXPECT_EQ(Fra->TipoProjeto(), C.Tipo) << C.Arquivo;
        EXPECT_EQ(S(Fra->NomeGerado()), C.Gerado) << C.Arquivo;
        // A unit is no project: it opens in the tab, yet the project name and the generated name
        // stay empty.
        EXPECT_EQ(S(Fra->NomeProjeto()), C.Tipo == npDesconhecido ? "" : C.Arquivo) << C.Arquivo;
        EXPECT_EQ(S(Fra->TabSheet->Hint()), S(Dir + Nome));
        EXPECT_EQ(S(Caption(0)), C.Arquivo);
        EXPECT_EQ(Fra->SynEdit->Highlighter(), Fra->SynPasSyn) << C.Arquivo;
    }
}

// The generated name is worked out again when it is asked for, not at each keystroke. The counter
// shows it: 2 after opening, still 2 after the edit, 3 on the first read, and 3 again on the
// second because nothing changed in between.
TEST_F(CodeFrame, EditingTheExtensionDirectiveChangesTheGeneratedNameOnTheNextRead) {
    Gravar(Dir + QStringLiteral("relmod.dpr"), cLibrary);
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    EXPECT_EQ(Mudancas, 2);
    Fra->SynEdit->SetCaretXY({1, 1});
    Fra->SynEdit->SetSelText(QStringLiteral("{$E dll}\n"));
    EXPECT_EQ(Mudancas, 2) << "not before it is read";
    EXPECT_EQ(S(Fra->NomeGerado()), "relmod.dll");
    EXPECT_EQ(Mudancas, 3);
    EXPECT_EQ(S(Fra->NomeGerado()), "relmod.dll");
    EXPECT_EQ(Mudancas, 3);
}

TEST_F(CodeFrame, AProjectOpenedLaterClosesTheOtherTabsAndCancelAbandonsIt) {
    Gravar(Dir + QStringLiteral("a.pas"), "unit a;\nend.\n");
    Gravar(Dir + QStringLiteral("b.pas"), "unit b;\nend.\n");
    Gravar(Dir + QStringLiteral("relmod.dpr"), cLibrary);
    Fra->AbrirArquivo(QStringLiteral("a.pas"));
    Fra->AbrirArquivo(QStringLiteral("b.pas"));
    ASSERT_EQ(Fra->nPageControl->PageCount(), 2);
    // Already open: nothing, and its tab is not brought up.
    Fra->AbrirArquivo(QStringLiteral("A.PAS"));
    EXPECT_EQ(Fra->nPageControl->PageCount(), 2);
    EXPECT_EQ(Fra->nPageControl->ActivePageIndex(), 1);

    // Modifies b.pas, the active tab. a.pas stays unchanged and raises no question, so one
    // scripted answer per attempt is enough.
    Fra->ActiveSynEdit()->SetSelText(QStringLiteral("x"));
    // This answer cancels: both tabs stay and no project is set.
    testutil::ExpectMessage(Script, QStringLiteral("Salvar alrerações?"), QStringLiteral("button2"));
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    EXPECT_EQ(Fra->nPageControl->PageCount(), 2);
    EXPECT_EQ(S(Fra->NomeProjeto()), "");

    // With this answer the opening goes ahead: the two units are closed and the project is left
    // alone on the first tab.
    testutil::ExpectMessage(Script, QStringLiteral("Salvar alrerações?"), QStringLiteral("button1"));
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    EXPECT_EQ(Fra->nPageControl->PageCount(), 1);
    EXPECT_EQ(S(Caption(0)), "relmod.dpr");
    EXPECT_EQ(Fra->TipoProjeto(), npDll);
}

// Covers a form's text, which gets its own highlighter, and the two ways of opening a file that
// doesn't exist: without the second argument it raises and leaves the tab unnamed, with it the
// editor shows some text read-only. Neither way makes falta.dpr the project, in spite of its
// extension.
TEST_F(CodeFrame, FormTextAndMissingFiles) {
    Gravar(Dir + QStringLiteral("f.dfm"), "object Form1: TForm1\n  Left = 8\nend\n");
    Fra->AbrirArquivo(QStringLiteral("f.dfm"));
    EXPECT_TRUE(Fra->SynEdit->Text().startsWith(QStringLiteral("object Form1: TForm1")));
    EXPECT_EQ(Fra->SynEdit->Highlighter(), Fra->SynDfmSyn);
    Fra->FecharTodos();

    EXPECT_THROW(Fra->AbrirArquivo(QStringLiteral("falta.dpr")), Exception);
    EXPECT_EQ(S(Fra->TabSheet->Hint()), "");
    EXPECT_EQ(S(Fra->NomeProjeto()), "");

    Fra->AbrirArquivo(QStringLiteral("falta.dpr"), true);
    EXPECT_TRUE(Fra->SynEdit->ReadOnly());
    EXPECT_FALSE(Fra->SynEdit->Text().isEmpty());
    EXPECT_EQ(Fra->TipoProjeto(), npDesconhecido);
    EXPECT_EQ(S(Fra->NomeProjeto()), "");
}

TEST_F(CodeFrame, SavingWritesWindows1252AndKeepsAnOlderBackup) {
    Gravar(Dir + QStringLiteral("relmod.dpr"), cLibrary);
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    // Saving returns false when there is nothing to write, and then no backup is made either.
    EXPECT_FALSE(Fra->SalvarArquivo()) << "unchanged";
    EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("relmod.~dpr")));

    Fra->SynEdit->SetCaretXY({1, 1});
    // The "á" is two bytes in this UTF-8 source and has to become one on disk, which the check
    // after the save looks for.
    Fra->SynEdit->SetSelText(QStringLiteral("{ Página }\n"));
    EXPECT_EQ(S(Caption(0)), "relmod.dpr*");
    EXPECT_TRUE(Fra->SalvarArquivo());
    EXPECT_EQ(S(Caption(0)), "relmod.dpr");
    // The backup carries the text from before the save, under the same extension with "~" in
    // front.
    EXPECT_EQ(Ler(Dir + QStringLiteral("relmod.~dpr")), cLibrary);
    // The escape ends at E1 because the "g" after it is no hexadecimal digit.
    EXPECT_TRUE(Ler(Dir + QStringLiteral("relmod.dpr")).startsWith("{ P\xe1gina }"));

    // A second save overwrites the file; the backup stays the first one.
    Fra->SynEdit->SetSelText(QStringLiteral("//2\n"));
    EXPECT_TRUE(Fra->SalvarArquivo());
    EXPECT_EQ(Ler(Dir + QStringLiteral("relmod.~dpr")), cLibrary);
    EXPECT_TRUE(Ler(Dir + QStringLiteral("relmod.dpr")).contains("//2"));
}

TEST_F(CodeFrame, SavingOverAReadOnlyFileRaisesAndKeepsFileAndMark) {
    const QString Caminho = Dir + QStringLiteral("u.pas");
    Gravar(Caminho, "unit u;\nend.\n");
    Fra->AbrirArquivo(QStringLiteral("u.pas"));
    Fra->SynEdit->SetSelText(QStringLiteral("x"));
    // Write permission is taken away after the file was opened and edited, so it is the save that
    // meets the refusal.
    QFile::setPermissions(Caminho, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    try {
        Fra->SalvarArquivo();
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()),
                  S(QStringLiteral("Impossivel gravar o arquivo %1 está somente leitura").arg(Caminho)));
    }
    EXPECT_EQ(Ler(Caminho), "unit u;\nend.\n");
    EXPECT_EQ(S(Caption(0)), "u.pas*");
    QFile::setPermissions(Caminho, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Checks that the backup is not made at the cost of the original: after a failed write the file is
// still in place, no u.~pas exists and the tab keeps its mark, so the same text can be saved again
// later.
TEST_F(CodeFrame, AWriteThatFailsLeavesTheFileWithoutMovingItToTheBackup) {
    const QString Caminho = Dir + QStringLiteral("u.pas");
    Gravar(Caminho, "unit u;\nend.\n");
    Fra->AbrirArquivo(QStringLiteral("u.pas"));
    // 8192 characters, one byte each in Windows-1252, go well past the limit of 1024 set below.
    Fra->SynEdit->SetSelText(QString(8192, u'x'));
    // Files may not grow past 1 KiB for a moment: the write fails with EFBIG.
    rlimit Antes{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Antes), 0);
    // The signal's default action would end the test process at the oversized write; ignored, it
    // lets the write return an error instead.
    const auto Sinal = std::signal(SIGXFSZ, SIG_IGN);
    // The soft limit alone is lowered. The hard one keeps its value, because a process without
    // privileges could not raise it again.
    const rlimit Pequeno{1024, Antes.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Pequeno), 0);
    bool Falhou = false;
    try {
        Fra->SalvarArquivo();
    } catch (const Exception&) {
        Falhou = true;
    }
    // The limit applies to the whole process, so it is lifted before the checks and before the
    // second save, which needs more than 1 KiB.
    setrlimit(RLIMIT_FSIZE, &Antes);
    std::signal(SIGXFSZ, Sinal);
    EXPECT_TRUE(Falhou);
    EXPECT_EQ(Ler(Caminho), "unit u;\nend.\n");
    EXPECT_FALSE(QFileInfo::exists(Dir + QStringLiteral("u.~pas")));
    EXPECT_EQ(S(Caption(0)), "u.pas*");
    EXPECT_TRUE(Fra->SalvarArquivo()) << "saved once the limit is gone";
    EXPECT_EQ(Ler(Dir + QStringLiteral("u.~pas")), "unit u;\nend.\n");
}

TEST_F(CodeFrame, SaveAsWritesTheNewFileAndTheProjectTakesItsName) {
    Gravar(Dir + QStringLiteral("relmod.dpr"), cLibrary);
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    // The answer is queued first because the save dialog opens and closes within Execute.
    Script.ExpectSaveFile().Answer(Dir + QStringLiteral("outro.dpr"));
    Fra->ActSalvarComo->Execute();
    // A plain save would have skipped this unmodified text; saving under another name writes it
    // regardless.
    EXPECT_EQ(Ler(Dir + QStringLiteral("outro.dpr")), cLibrary) << "written though unchanged";
    EXPECT_EQ(S(Fra->NomeProjeto()), "outro.dpr");
    // The generated name follows the new project name and keeps the default extension.
    EXPECT_EQ(S(Fra->NomeGerado()), "outro.Dll");
    EXPECT_EQ(S(Caption(0)), "outro.dpr");
    EXPECT_EQ(Fra->nPageControl->PageCount(), 1);
}

TEST_F(CodeFrame, CloseOnTheFirstTabAsksFromTheLastToTheFirstAndEmptiesTheProject) {
    Gravar(Dir + QStringLiteral("relmod.dpr"), cLibrary);
    Gravar(Dir + QStringLiteral("a.pas"), "unit a;\nend.\n");
    Gravar(Dir + QStringLiteral("b.pas"), "unit b;\nend.\n");
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    Fra->AbrirArquivo(QStringLiteral("a.pas"));
    Fra->AbrirArquivo(QStringLiteral("b.pas"));
    for (Integer I = 0; I < 3; ++I) {
        Fra->nPageControl->SetActivePageIndex(I);
        // Nothing is selected, so the text is inserted at the caret and the tab becomes modified.
        // All three tabs will therefore ask on closing.
        Fra->ActiveSynEdit()->SetSelText(QStringLiteral("// ") + QString::number(I) + u'\n');
    }
    // Closing is tested from the first tab, the project's, because there it closes the units as
    // well.
    Fra->nPageControl->SetActivePageIndex(0);
    QStringList Ordem;
    for (int I = 0; I < 3; ++I) {
        Script.ExpectModal()
            .Do([&](TModalWindow&) {
                // Runs while a question is on screen and notes the last tab at that moment. As
                // tabs vanish one after another, the notes give the order of closing: b.pas,
                // a.pas, relmod.dpr.
                Ordem << Fra->nPageControl->Pages(Fra->nPageControl->PageCount() - 1)->Caption();
            })
            .Answer(mrNo);
    }
    // Opening the files raised notices too; from here the counter covers the closing alone.
    Mudancas = 0;
    Fra->ActFechar->Execute();
    EXPECT_EQ(S(Ordem.join(u',')), "b.pas*,a.pas*,relmod.dpr*");
    // The first tab is never removed, it is emptied: one page remains, with no caption.
    EXPECT_EQ(Fra->nPageControl->PageCount(), 1);
    EXPECT_EQ(S(Caption(0)), "");
    EXPECT_EQ(S(Fra->NomeProjeto()), "");
    EXPECT_EQ(S(Fra->NomeGerado()), "");
    EXPECT_EQ(Mudancas, 2);
    EXPECT_EQ(Ler(Dir + QStringLiteral("a.pas")), "unit a;\nend.\n") << "No discards";
}

TEST_F(CodeFrame, NewFromTheOneTemplateWritesEveryBlockAndOpensTheProject) {
    Modelo(QStringLiteral("relmod_cabecalho.nem"));
    TStringList Modelos;
    Modelos.Add(QStringLiteral("relmod_cabecalho.nem"));
    // This file is not in the source folder, so the frame has to drop it from the list. That
    // leaves a single template, and no choice between templates is scripted.
    Modelos.Add(QStringLiteral("sumiu.nem"));
    Fra->SetListModelos(Modelos);
    // The dialog asks for the new project's name, and "vendas" is used for both files:
    // vendas_eventos.pas and vendas.dpr.
    Script.ExpectModal(QStringLiteral("Novo")).Do([](TModalWindow& W) {
        TLiveWindow L(W);
        L.Type("edtValor", "vendas");
        L.Click("btnOK");
    });
    Fra->ActNovo->Execute();
    EXPECT_EQ(Fra->ListModelos().Count(), 1) << "the missing template left the list";
    EXPECT_TRUE(Ler(Dir + QStringLiteral("vendas_eventos.pas")).startsWith("unit vendas_eventos;"));
    EXPECT_TRUE(Ler(Dir + QStringLiteral("vendas.dpr")).contains("uses nrwCodigoRelatorio, vendas_eventos;"));
    EXPECT_EQ(S(Fra->NomeProjeto()), "vendas.dpr");
    EXPECT_EQ(Fra->nPageControl->PageCount(), 1) << "the unit's tab closed when the project opened";

    // Its targets exist now: nothing is written or opened.
    Fra->FecharTodos();
    // Kept to show that the refused second attempt didn't touch the existing project.
    const QByteArray Antes = Ler(Dir + QStringLiteral("vendas.dpr"));
    try {
        Fra->Novo(QStringLiteral("vendas"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        // The message gives the path as asked for, without the extension that the template would
        // add.
        EXPECT_EQ(S(E.Message()), S(QStringLiteral("Arquivo existe: ") + Dir + QStringLiteral("vendas")));
    }
    EXPECT_EQ(Ler(Dir + QStringLiteral("vendas.dpr")), Antes);
    EXPECT_EQ(S(Fra->NomeProjeto()), "");
}

TEST_F(CodeFrame, NewWithoutTemplatesAsksForOneAndRefusesNone) {
    // The template's first line is the extension of the file to make, and %s stands for its name
    // without extension: x.pas gives "unit x;". The final line break is not carried over.
    Gravar(Dir + QStringLiteral("simples.nem"), ".pas\nunit %s;\nend.\n");
    Script.ExpectOpenFile(QStringLiteral("Modelo do novo arquivo"))
        .Answer(Dir + QStringLiteral("simples.nem"));
    Fra->Novo(QStringLiteral("x.pas"));
    EXPECT_EQ(Ler(Dir + QStringLiteral("x.pas")), "unit x;\nend.");
    ASSERT_FALSE(Script.FileRequests().empty());
    EXPECT_EQ(S(Script.FileRequests().back().Filter), "Modelos(*.nem)|*.nem|Todos|*.*");

    // Cancelling the choice leaves no template to work from, which is reported as an error.
    Script.ExpectOpenFile().Cancel();
    try {
        Fra->Novo(QStringLiteral("y"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(S(E.Message()), "É necessário selecionar um modelo");
    }
}

// Tests two text helpers without a frame. The tidying drops blank lines, "Target OS" and
// "Compiling" lines, and repeats that differ in case alone, keeping the first: nine lines become
// four. The line number is read from the parentheses, as 5 in "(5,3)" or 7 in "(7)"; text that
// isn't a number, no parentheses or an unclosed one, as in "(12", gives 0.
TEST(CodeFrameOutput, TidyingAndMessageLines) {
    QStringList L{QStringLiteral("Free Pascal Compiler version 3.2.2"),
                  QStringLiteral("Copyright"),
                  QStringLiteral("Target OS: Linux"),
                  QStringLiteral(""),
                  QStringLiteral("x.pas(1,1) Error: a"),
                  QStringLiteral("X.PAS(1,1) error: A"),
                  QStringLiteral("Compiling x"),
                  QStringLiteral("  "),
                  QStringLiteral("7 lines compiled, 0.1 sec")};
    nFraCompilador_U::ArrumarSaida(L);
    EXPECT_EQ(S(L.join(u'|')),
              "Free Pascal Compiler version 3.2.2|Copyright|x.pas(1,1) Error: a|7 lines compiled, 0.1 sec");
    const std::pair<const char*, Integer> Linhas[] = {{"relmod.dpr(5,3) Error: x", 5},
                                                      {"p.dpr(7) Fatal: y", 7},
                                                      {"p.dpr(abc) z", 0},
                                                      {"sem parenteses", 0},
                                                      {"p.dpr(12", 0}};
    for (const auto& [Texto, Linha] : Linhas)
        EXPECT_EQ(nFraCompilador_U::LinhaDaMensagem(QString::fromLatin1(Texto)), Linha) << Texto;
}

// An empty folder must not become "/", which would turn relative names into paths from the root. A
// folder that is given gets its closing slash, so "/x" and relmod.dpr join to /x/relmod.dpr.
TEST_F(CodeFrame, AnEmptySourceFolderStaysEmptyAndNamesStayAsGiven) {
    Fra->SetDirBaseFontes(QString());
    EXPECT_EQ(S(Fra->DirBaseFontes()), "");
    EXPECT_EQ(S(Fra->FileFullFontes(QStringLiteral("relmod.dpr"))), "relmod.dpr");
    Fra->SetDirBaseFontes(QStringLiteral("/x"));
    EXPECT_EQ(S(Fra->DirBaseFontes()), "/x/");
    EXPECT_EQ(S(Fra->FileFullFontes(QStringLiteral("relmod.dpr"))), "/x/relmod.dpr");
}

TEST_F(CodeFrame, CompilingOurTemplateBuildsTheLibraryThatRunLoads) {
    const QString Sdk = UnidadeEmTemp();
    Modelo(QStringLiteral("relmod.nem"));
    TStringList Modelos;
    Modelos.Add(QStringLiteral("relmod.nem"));
    Fra->SetListModelos(Modelos);
    // Noted before the compile, since the current folder belongs to the whole process and relative
    // paths elsewhere depend on it.
    const QString Atual = QDir::currentPath();
    Fra->Novo(QStringLiteral("relmod"));
    ASSERT_EQ(S(Fra->NomeProjeto()), "relmod.dpr");
    Fra->ActCompilar->Execute();
    EXPECT_EQ(S(QDir::currentPath()), S(Atual)) << "the process's folder is kept";
    // The library on disk follows the Linux convention, lib and .so around the project's name,
    // although NomeGerado speaks of a Dll.
    EXPECT_TRUE(QFileInfo::exists(Dir + QStringLiteral("librelmod.so")));
    // The binding's compiled unit lands beside the project; the unit's folder keeps its source only.
    EXPECT_EQ(S(QDir(Sdk).entryList(QDir::Files).join(u',')), "nrwCodigoRelatorio.pas");
    // The compiler may write the unit's file name in lower case, so both spellings are accepted.
    EXPECT_TRUE(QFileInfo::exists(Dir + QStringLiteral("nrwcodigorelatorio.ppu")) ||
                QFileInfo::exists(Dir + QStringLiteral("nrwCodigoRelatorio.ppu")));
    EXPECT_TRUE(Painel(3).contains(QStringLiteral("lines compiled"))) << S(Painel(3));
    EXPECT_FALSE(Fra->nPanelErro->Visible()) << S(Fra->nListBox->Items()->Text());
    const QString Temp = nUtil::PegarDirTemp();
    // The lists are joined so that the order of opening counts too: the command first, then the
    // two logs of its output.
    EXPECT_EQ(S(Abertos.join(u',')), S(QStringList{Temp + QStringLiteral("logcompilarComando.txt"),
                                                   Temp + QStringLiteral("logcompilar.txt"),
                                                   Temp + QStringLiteral("logcompilar2.txt")}
                                           .join(u',')));
    EXPECT_TRUE(
        Ler(Temp + QStringLiteral("logcompilarComando.txt")).startsWith("fpc -Mdelphi -Cg -O2 -B -Fu"));
    // The output folder is compared without a closing slash, hence Pasta.path() and not Dir. The
    // code page option matches the encoding in which the editor saves, so accented literals are
    // read correctly.
    EXPECT_TRUE(Ler(Temp + QStringLiteral("logcompilarComando.txt"))
                    .contains(" -FU" + Pasta.path().toUtf8() + " -FcCP1252 " + Dir.toUtf8() + "relmod.dpr"));
    EXPECT_TRUE(
        Ler(Temp + QStringLiteral("logcompilar2.txt")).startsWith("Free Pascal Compiler version 3.2"));
    EXPECT_NO_THROW(Fra->ActExecutar->Execute());

    // Run without a generated name does nothing; a missing library is an error.
    QFile::remove(Dir + QStringLiteral("librelmod.so"));
    // The project is still open here, so there is a name to load but no file behind it.
    EXPECT_THROW(Fra->ActExecutar->Execute(), Exception);
    Fra->FecharTodos();
    EXPECT_NO_THROW(Fra->ActExecutar->Execute());
    // Empties the record of the first compile, so that a log opened by the next one would show.
    Abertos.clear();
    Fra->ActCompilar->Execute();
    EXPECT_TRUE(Abertos.isEmpty()) << "no project: no compile";
}

TEST_F(CodeFrame, CompilerErrorsListedAndADoubleClickGoesToTheLine) {
    UnidadeEmTemp();
    // The undeclared y stands on the fifth line after two spaces, which gives the (5,3) expected
    // below.
    Gravar(Dir + QStringLiteral("relmod.dpr"),
           "library relmod;\nuses nrwCodigoRelatorio;\nprocedure P;\nbegin\n  y := 1;\nend;\nend.\n");
    Gravar(Dir + QStringLiteral("outra.pas"), "unit outra;\nend.\n");
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    // Opened last, so the second tab is active and the double click has to bring the project's tab
    // back.
    Fra->AbrirArquivo(QStringLiteral("outra.pas"));
    Fra->ActCompilar->Execute();
    EXPECT_EQ(S(Painel(3)), "Tem erros...");
    EXPECT_TRUE(Fra->nPanelErro->Visible());
    const QStringList Itens = Fra->nListBox->Items()->Text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(Itens.isEmpty());
    EXPECT_EQ(S(Itens.at(0).trimmed()), "relmod.dpr(5,3) Error: Identifier not found \"y\"");

    Fra->nListBox->SetItemIndex(0);
    Fra->nListBoxDblClick(Fra->nListBox);
    EXPECT_EQ(Fra->nPageControl->ActivePageIndex(), 0);
    EXPECT_EQ(Fra->SynEdit->CaretXY(), (TBufferCoord{1, 5}));

    // Alt+F7 at the first item stays there; Alt+F8 goes on.
    Fra->ActAnteriorErro->Execute();
    EXPECT_EQ(Fra->nListBox->ItemIndex(), 0);
    // A second entry naming a file that doesn't exist, to give Alt+F8 somewhere to go.
    Fra->nListBox->Items()->Insert(1, QStringLiteral("x.pas(2,1) Error: z"));
    testutil::ExpectMessage(Script, QStringLiteral("Arquivo não encontrado: x.pas"),
                            QStringLiteral("button0"));
    Fra->ActProximoErro->Execute();
    // The selection moves on although the file could not be opened, so a bad entry doesn't block
    // the walk through the list.
    EXPECT_EQ(Fra->nListBox->ItemIndex(), 1);

    Fra->nSpeedButton->Click();
    EXPECT_FALSE(Fra->nPanelErro->Visible());
}

TEST_F(CodeFrame, WithoutTheCompilerTheVersionMessageIsAppended) {
    Gravar(Dir + QStringLiteral("relmod.dpr"), cLibrary);
    Fra->AbrirArquivo(QStringLiteral("relmod.dpr"));
    // A program name that can't be found makes the start itself fail, without any compiler output.
    nFraCompilador_U::DefinirProgramaCompilador(QStringLiteral("tarnex-sem-compilador"));
    Fra->ActCompilar->Execute();
    // Cleared right after the run because TearDown doesn't do it, and later compiles need the real
    // compiler.
    nFraCompilador_U::DefinirProgramaCompilador(QString());
    // With no output to list, the version message is the sole entry, and it counts as an error in
    // the panels.
    EXPECT_EQ(S(Fra->nListBox->Items()->Text().trimmed()), "A versão do compilador deve ser a 3.2");
    EXPECT_EQ(S(Painel(3)), "Tem erros...");
    EXPECT_TRUE(Fra->nPanelErro->Visible());
}

TEST(ProcessRunner, LineRunInAFolderKeepsTheProcessFolder) {
    const QString Atual = QDir::currentPath();
    QStringList Linhas;
    // The folder and the extra environment entry apply to the child alone: it prints "/" and "C"
    // while this process stays where it was.
    const Integer Codigo = nUtilArquivo::ExecutarComSaidaPorLinha(
        QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("pwd; echo $LC_ALL")},
        [&](const QString& L, bool&) { Linhas << L; }, QStringLiteral("/"), {QStringLiteral("LC_ALL=C")});
    EXPECT_EQ(Codigo, 0);
    EXPECT_EQ(S(Linhas.join(u',')), "/,C");
    EXPECT_EQ(S(QDir::currentPath()), S(Atual));
    // A folder that doesn't exist gives -2 and not the command's own exit code, which would be 0
    // for "true".
    EXPECT_EQ(nUtilArquivo::ExecutarComSaidaPorLinha(QStringLiteral("sh"),
                                                     {QStringLiteral("-c"), QStringLiteral("true")}, {},
                                                     QStringLiteral("/nao/existe")),
              -2);
}

}  // namespace
