// The connection settings with the launcher's tab: the three boxes from the settings file and
// their defaults, saving exactly the launcher's keys after the connection, nothing when the
// connection is refused, the folder and library dialogs; and the connection page's own keys,
// read back by the login.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <memory>

#include "launcher/nFrmConfigConexaoPrelvo_U.h"
#include "launcher/nFrmLoginTarnex_U.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/StdCtrls.h"
#include "tests/launcher/LauncherTeste.h"

namespace {

using launcherteste::Escrever;
using launcherteste::Pasta;

// Each test writes the files it needs and then builds its own form through Criar, so no values
// pass from one form to another except through the files. Caixas and ConexaoValida read and fill
// the form's public controls directly.
class nFrmConfigConexaoPrelvoTest : public launcherteste::TFixture {
protected:
    // The form is created without an owner, so the returned pointer is what destroys it when the
    // test or loop pass ends.
    std::unique_ptr<TnFrmConfigConexaoPrelvo> Criar() {
        return std::unique_ptr<TnFrmConfigConexaoPrelvo>(rtl::CreateForm<TnFrmConfigConexaoPrelvo>(nullptr));
    }
    // The order is sources, DLLs, variables library. The expected lists in the table below use the
    // same order, so a change here means changing every row there.
    static QStringList Caixas(const TnFrmConfigConexaoPrelvo& F) {
        return {F.nEdDirBaseFontes->Text(), F.nEdDirBaseDLL->Text(), F.nEdDllRepVar->Text()};
    }
    // A connection the base form accepts.
    static void ConexaoValida(TnFrmConfigConexaoPrelvo& F) {
        // Name and database are the two values the base form refuses when blank, so a test that
        // wants to get as far as the launcher's keys needs both.
        F.nCBoxConexao->SetText(QStringLiteral("Demonstração"));
        F.nEdBaseDados->SetText(QStringLiteral("/dados/demo.fdb"));
    }
};

TEST_F(nFrmConfigConexaoPrelvoTest, TabAndCaption) {
    const auto F = Criar();
    EXPECT_EQ(F->Caption(), QStringLiteral("Tarnex - Gerador de Relatórios - Configurações"));
    EXPECT_EQ(F->TabSheet1->PageControl(), F->nPageControl);
    EXPECT_EQ(F->TabSheet1->Caption(), QStringLiteral("Gerador de Relatórios"));
    EXPECT_EQ(F->nLabel4->Caption(), QStringLiteral("Pasta Base &Fontes (DPRs)"));
    EXPECT_EQ(F->nLabel2->Caption(), QStringLiteral("Pasta Base &Objetos (DLLs)"));
    EXPECT_EQ(F->nLabel3->Caption(), QStringLiteral("Arquivo de &Variáveis"));
    EXPECT_EQ(F->nLabel2->FocusControl(), F->nEdDirBaseDLL);
}

TEST_F(nFrmConfigConexaoPrelvoTest, BoxesShowTheSettingsOrTheirDefaultsWhenShown) {
    struct Caso {
        const char* Nome;
        QString Pemtor;        // lines of [Pemtor]; "-" no settings file
        bool Variaveis;        // "Quellvar.dll" lies beside the program
        QStringList Esperado;  // sources, DLLs, variables library
    };
    // The name is joined without a separator, so Pasta() has to end in one.
    const QString Dll = Pasta() + "Relatorio/DLL";
    // The sources box falls back in two steps. With only DirBaseDll=/r/dll it shows "/r/dll", and
    // with neither key both boxes show Relatorio/DLL. A key that is present but empty counts as
    // set, so the last row expects three empty boxes even though Quellvar.dll is there to be
    // found.
    const Caso Casos[] = {
        {"fresh installation", "-", false, {Dll, Dll, ""}},
        {"fresh installation with the library", "-", true, {Dll, Dll, Pasta() + "Quellvar.dll"}},
        {"only DirBaseDll", "DirBaseDll=/r/dll\r\n", false, {"/r/dll", "/r/dll", ""}},
        {"all three",
         "DirBaseDll=/r/dll\r\nDirBaseFontes=/r/src\r\nDllRepVar=/r/v.so\r\n",
         true,
         {"/r/src", "/r/dll", "/r/v.so"}},
        {"empty values stay empty", "DirBaseDll=\r\nDirBaseFontes=\r\nDllRepVar=\r\n", true, {"", "", ""}},
    };
    for (const Caso& C : Casos) {
        // All rows share one folder, so what the pass before wrote has to go. Otherwise the
        // Quellvar.dll of the second row would still be found by the "only DirBaseDll" row, which
        // expects an empty library box.
        QFile::remove(Pasta() + "Tarnex.ini");
        QFile::remove(Pasta() + "Quellvar.dll");
        // The dash stands for no file at all, which is a different case from a file whose section
        // is empty.
        if (C.Pemtor != "-") {
            Escrever(QStringLiteral("Tarnex.ini"), "[Pemtor]\r\n" + C.Pemtor);
        }
        if (C.Variaveis) {
            Escrever(QStringLiteral("Quellvar.dll"), QStringLiteral("x"));
        }
        const auto F = Criar();
        // The script has to be in place before ShowModal, which does not return until the form
        // closes. The boxes are compared inside the callback because they are to be right while
        // the form is shown.
        Script.ExpectModal(QStringLiteral("Gerador de Relatórios")).Cancel().Do([&](TModalWindow&) {
            EXPECT_EQ(Caixas(*F), C.Esperado) << C.Nome;
        });
        F->ShowModal();
    }
}

TEST_F(nFrmConfigConexaoPrelvoTest, SavingWritesExactlyTheThreeKeysAfterTheConnection) {
    // The file starts with keys and sections the form does not own, before, between and after its
    // own, so that saving can be seen to leave them alone.
    Escrever(QStringLiteral("Tarnex.ini"),
             QStringLiteral(
                 "[Login]\r\nModulo=Fiscal\r\n[Pemtor]\r\nDataModel=/m/x.ndm\r\nDirBaseFontes=/velho\r\n"
                 "Outra=1\r\n[Z]\r\na=b\r\n"));
    const auto F = Criar();
    ConexaoValida(*F);
    F->nEdSenhaUsuarioBancoDados->SetText(QStringLiteral("segredo"));
    F->nEdDirBaseDLL->SetText(QStringLiteral("/r/dll"));
    F->nEdDirBaseFontes->SetText(QStringLiteral("/r/src"));
    // An empty box is saved as "DllRepVar=" rather than left out. The difference matters on the
    // next reading, where a missing key brings the default back and an empty one stays empty.
    F->nEdDllRepVar->SetText(QString());
    F->nBtnGravar->Click();
    // A key already in the section is replaced where it stands, so DirBaseFontes stays between
    // DataModel and Outra. The two that were missing are appended after the last line.
    EXPECT_EQ(Secao("Tarnex.ini", "Pemtor"), (QStringList{"DataModel=/m/x.ndm", "DirBaseFontes=/r/src",
                                                          "Outra=1", "DirBaseDll=/r/dll", "DllRepVar="}));
    EXPECT_EQ(Secao("Tarnex.ini", "Login"), QStringList{"Modulo=Fiscal"});
    EXPECT_EQ(Secao("Tarnex.ini", "Z"), QStringList{"a=b"});

    // The connection went to the connections file, the password enciphered, and the login reads
    // it back.
    const QStringList Conexao = Secao("Tarnex.Conexao.ini", "Demonstração");
    EXPECT_TRUE(Conexao.contains("BaseDados=/dados/demo.fdb"));
    // The filter keeps every line that contains the typed password anywhere, so it must come back
    // empty whatever key the password is stored under.
    EXPECT_FALSE(Conexao.filter("segredo").size() > 0) << Conexao.join(u' ').toStdString();
    // A separate login form has nothing but the file to read from, so these values prove that what
    // was written can be deciphered again.
    std::unique_ptr<TnFrmLoginTarnex> Login(rtl::CreateForm<TnFrmLoginTarnex>(nullptr));
    ASSERT_TRUE(Login->AplicarConexao(QStringLiteral("Demonstração")));
    EXPECT_EQ(Login->SenhaUsuarioBancoDados(), QStringLiteral("segredo"));
    EXPECT_EQ(Login->BaseDados(), QStringLiteral("/dados/demo.fdb"));
    // The test never sets the kind of database. This is the one the settings form starts with,
    // saved along with the rest.
    EXPECT_EQ(Login->DriveName(), QStringLiteral("FIREBIRD"));
}

TEST_F(nFrmConfigConexaoPrelvoTest, ARefusedConnectionWritesNoneOfTheLaunchersKeys) {
    struct Caso {
        const char* Nome;
        QString Conexao;
        QString Base;
        QString Erro;
    };
    // Each row breaks one rule and keeps the other value valid, so the message can come from that
    // rule alone. The first name is two spaces, which counts as blank.
    const Caso Casos[] = {
        {"blank name", "  ", "/d.fdb", "Informe o nome da conexão."},
        {"bracket in the name", "a]b", "/d.fdb",
         "O nome da conexão não pode conter \"[\", \"]\" nem quebras de linha."},
        {"blank database", "Demo", "", "Informe o banco de dados da conexão."},
    };
    Escrever(QStringLiteral("Tarnex.ini"), QStringLiteral("[Pemtor]\r\nDirBaseDll=/antes\r\n"));
    // The file is compared byte by byte, so even a rewrite that kept the same values in another
    // layout would show. The box holds "/depois" against the "/antes" on disk to make a wrongly
    // saved key visible.
    const QByteArray Antes = testutil::ReadAll(Pasta() + "Tarnex.ini");
    for (const Caso& C : Casos) {
        const auto F = Criar();
        F->nCBoxConexao->SetText(C.Conexao);
        F->nEdBaseDados->SetText(C.Base);
        F->nEdDirBaseDLL->SetText(QStringLiteral("/depois"));
        // The handler is called directly so that its exception arrives in this catch. The line
        // after the call is reached only when the form accepted the bad connection.
        try {
            F->actGravarConfigExecute(F.get());
            ADD_FAILURE() << C.Nome << ": saved";
        } catch (const EnFrmConfigConexao& E) {
            EXPECT_EQ(E.Message(), C.Erro) << C.Nome;
        }
        EXPECT_EQ(testutil::ReadAll(Pasta() + "Tarnex.ini"), Antes) << C.Nome;
        EXPECT_FALSE(QFile::exists(Pasta() + "Tarnex.Conexao.ini")) << C.Nome;
    }
}

TEST_F(nFrmConfigConexaoPrelvoTest, FolderDialogsFillTheirBoxOnlyWhenConfirmed) {
    const QString Existe = testutil::TempPath(QStringLiteral("dlls"));
    // This folder must exist beforehand so that choosing it raises no question. Nova is left
    // uncreated on purpose, for the question further down.
    QDir().mkpath(Existe);
    const QString Nova = testutil::TempPath(QStringLiteral("nova/pasta"));
    const auto F = Criar();
    F->nEdDirBaseDLL->SetText(QStringLiteral("/antes/dll"));
    F->nEdDirBaseFontes->SetText(QStringLiteral("/antes/src"));

    Script.ExpectFolder().Cancel();
    F->nBtnDirBaseDll->Click();
    EXPECT_EQ(F->nEdDirBaseDLL->Text(), QStringLiteral("/antes/dll"));

    Script.ExpectFolder().Answer(Existe);
    // The action is run here where the button was clicked before, which covers both ways to the
    // same dialog.
    F->actCarregarDirBaseDll->Execute();
    EXPECT_EQ(F->nEdDirBaseDLL->Text(), Existe);

    // A folder typed that does not exist: created after the user agrees; refused, nothing.
    Script.ExpectFolder().Answer(Nova);
    // The question follows the folder dialog, so the two expectations are queued in that order.
    // After "No" neither the box nor the disk may have changed.
    Script.ExpectMessage(QStringLiteral("não existe")).Answer(mrNo);
    F->nBtnDirBaseFontes->Click();
    EXPECT_EQ(F->nEdDirBaseFontes->Text(), QStringLiteral("/antes/src"));
    EXPECT_FALSE(QFileInfo(Nova).exists());
    Script.ExpectFolder().Answer(Nova);
    Script.ExpectMessage(QStringLiteral("não existe")).Answer(mrYes);
    F->nBtnDirBaseFontes->Click();
    EXPECT_EQ(F->nEdDirBaseFontes->Text(), Nova);
    EXPECT_TRUE(QFileInfo(Nova).isDir());

    // Each dialog starts on its box's folder.
    const auto Registros = Script.Records();
    // Questions are recorded along with dialogs: four folder dialogs and two questions make six.
    // Records 0 and 1 belong to the DLL box, and record 2 is the first dialog of the sources box,
    // opened while it still held "/antes/src". The size is asserted first because the indexing
    // below relies on it.
    ASSERT_EQ(Registros.size(), 6u);
    EXPECT_EQ(Registros[0].Text, QStringLiteral("/antes/dll"));
    EXPECT_EQ(Registros[2].Text, QStringLiteral("/antes/src"));
}

TEST_F(nFrmConfigConexaoPrelvoTest, LibraryDialogOffersDllAndSoAndFillsTheBoxOnlyWhenConfirmed) {
    const auto F = Criar();
    F->nEdDllRepVar->SetText(QStringLiteral("/libs/Quellvar.dll"));
    Script.ExpectOpenFile(QStringLiteral("Arquivo de Variáveis")).Cancel();
    F->nBtnDllRepVar->Click();
    EXPECT_EQ(F->nEdDllRepVar->Text(), QStringLiteral("/libs/Quellvar.dll"));
    // The last record is copied now, before the second dialog adds another one behind it.
    const auto Pedido = Script.Records().back();
    EXPECT_TRUE(Pedido.Details.contains(QStringLiteral("*.dll"))) << Pedido.Details.toStdString();
    EXPECT_TRUE(Pedido.Details.contains(QStringLiteral("*.so"))) << Pedido.Details.toStdString();

    Script.ExpectOpenFile(QStringLiteral("Arquivo de Variáveis"))
        .Answer(QStringLiteral("/outras/libQuellvar.so"));
    F->actCarregarDLLRepVar->Execute();
    EXPECT_EQ(F->nEdDllRepVar->Text(), QStringLiteral("/outras/libQuellvar.so"));
}

TEST_F(nFrmConfigConexaoPrelvoTest, ConnectionPageOffersAnEmbeddedDefaultAndFollowsTheKind) {
    const auto F = Criar();
    // The defaults are checked while the form is shown. The settings folder holds no connections
    // file at this point, so the name, kind and database must come from the form itself.
    Script.ExpectModal().Cancel().Do([&](TModalWindow&) {
        EXPECT_EQ(F->nCBoxConexao->Text(), QStringLiteral("Padrão"));
        EXPECT_EQ(F->nCBoxDriveName->Text(), QStringLiteral("FIREBIRD"));
        EXPECT_EQ(F->nEdBaseDados->Text(), Pasta() + "Tarnex.fdb");
        EXPECT_TRUE(F->nEdPortaServidor->Enabled());
        // The port box follows the kind: enabled for FIREBIRD, disabled once OpenODBC is selected
        // and ConfigurarOpcaoTipoBancoDado has applied the choice.
        F->nCBoxDriveName->SetItemIndex(F->nCBoxDriveName->Items()->IndexOf(QStringLiteral("OpenODBC")));
        F->ConfigurarOpcaoTipoBancoDado();
        EXPECT_FALSE(F->nEdPortaServidor->Enabled());
    });
    F->ShowModal();
}

}  // namespace
