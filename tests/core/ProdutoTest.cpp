/*
 * Tests how the product name and module list of a program file are found, and how one product is
 * settled when several are possible. A lookup goes to the program registry first, then to a
 * ".versioninfo" sidecar next to the file. A result naming several products is narrowed to those
 * with a ".Pacotes.ini" in the file's folder, and if more than one is left the user is asked. The
 * chosen product, the registry, the execution modes and the parameters outlive a single test, so
 * the fixture resets them before and after each one. Prompts go to a scripted or headless
 * interaction installed by a guard, which has to be in place before the lookup runs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/RegistroProgramas.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "tests/support/TestUtil.h"

namespace {

using nUtilMini::TModoExecucao;

// Each test gets its own fixture object and so its own empty temporary folder, where sidecars,
// package lists and the choice file are placed. Only the registry file goes elsewhere, into the
// program folder.
class ProdutoTest : public ::testing::Test {
protected:
    // The reset comes first so that a product or registry left by earlier code in the same process
    // cannot answer for this test. The fatal assertion keeps the test body from running without a
    // usable folder.
    void SetUp() override {
        Reiniciar();
        ASSERT_TRUE(FPasta.isValid());
    }
    // The registry file lies outside the temporary folder, so the folder's own cleanup does not
    // reach it. The result of the removal is ignored because many tests never write that file.
    void TearDown() override {
        QFile::remove(QDir(rtl::ProgramFolder()).filePath(nUtil::NomeArquivoRegistroProgramas()));
        Reiniciar();
    }
    static void Reiniciar() {
        nUtil::ReiniciarProduto();
        nUtil::LiberarRegistroProgramas();
        nUtilMini::ReiniciarModos();
        rtl::ResetParams();
    }

    // A file of this test's folder.
    QString Caminho(const QString& Nome) const { return QDir(FPasta.path()).filePath(Nome); }
    // A version sidecar for the file Nome: UTF-8 with its byte order mark.
    void VersionInfo(const QString& Nome, const QString& Texto) const {
        // The mark matters: a sidecar without it is expected to be read as Windows-1252, which
        // would garble accented names such as "Açaí" written here as UTF-8.
        testutil::WriteAll(Caminho(Nome) + QStringLiteral(".versioninfo"), "\xEF\xBB\xBF" + Texto.toUtf8());
    }
    // Creates an empty package list for each product named. Lists are only added, so a test that
    // needs one gone has to remove it itself.
    void Pacotes(const QStringList& Produtos) const {
        for (const QString& Produto : Produtos)
            testutil::WriteAll(Caminho(Produto + QStringLiteral(".Pacotes.ini")), "[Pacotes]\r\n");
    }
    // Each line has the form file|products|modules, with semicolons between several products or
    // modules. The file has to be written before the registry is created, since creating it is
    // what makes the lines count.
    static void Registro(const QStringList& Linhas) {
        testutil::WriteAll(QDir(rtl::ProgramFolder()).filePath(nUtil::NomeArquivoRegistroProgramas()),
                           Linhas.join(QStringLiteral("\r\n")).toUtf8());
        nUtil::CriarRegistroProgramas();
    }

    QTemporaryDir FPasta;
};

TEST_F(ProdutoTest, RegistryAnswersProductAndModulesBeforeVersionInformation) {
    // LORVIK and PEMTOR are not in this list, yet the cases below expect registry answers for
    // them: the registry has entries of its own besides those from the file.
    Registro({QStringLiteral("libnPacote.so|Tarnex|Modulo007;Modulo010")});
    // The sidecars claim other values: for a registered file they are not consulted.
    VersionInfo(QStringLiteral("LORVIK"), QStringLiteral("[041604E4]\nProductName=Outro\nModulo=Modulo001\n"
                                                         "FileVersion=1.2.3.4\n"));
    // Avulso has no registry entry, so here the same kind of sidecar does decide the answer.
    VersionInfo(QStringLiteral("Avulso"),
                QStringLiteral("[041604E4]\nProductName=Produto04\nModulo=Modulo002\n"));
    struct Case {
        QString Arquivo, Chave, Esperado;
    };
    // Paths under /opt, /x and C: need not exist, because the registry matches on the file name
    // alone, without regard to case and with either kind of slash.
    const Case Cases[] = {
        {QStringLiteral("/opt/x/LORVIK"), QStringLiteral("ProductName"), QStringLiteral("Tarnex")},
        {QStringLiteral("/opt/x/LORVIK"), QStringLiteral("Modulo"), QString()},
        {QStringLiteral("/opt/x/lorvik"), QStringLiteral("productname"),
         QStringLiteral("Tarnex")},  // case ignored
        {QStringLiteral("C:\\Suite\\LibNPacote.SO"), QStringLiteral("MODULO"),
         QStringLiteral("Modulo007;Modulo010")},
        {QStringLiteral("/x/PEMTOR"), QStringLiteral("Modulo"), QStringLiteral("Modulo000;Modulo001")},
        // An empty registry value falls back to the version information.
        {Caminho(QStringLiteral("LORVIK")), QStringLiteral("Modulo"), QStringLiteral("Modulo001")},
        // Any other key is read from the version block even for a registered file.
        {Caminho(QStringLiteral("LORVIK")), QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")},
        {Caminho(QStringLiteral("LORVIK")), QStringLiteral("ProductName"), QStringLiteral("Tarnex")},
        // Not registered: the version information.
        {Caminho(QStringLiteral("Avulso")), QStringLiteral("ProductName"), QStringLiteral("Produto04")},
        {Caminho(QStringLiteral("Avulso")), QStringLiteral("Modulo"), QStringLiteral("Modulo002")},
        {Caminho(QStringLiteral("Avulso")), QStringLiteral("Comments"), QString()},
        {Caminho(QStringLiteral("Ausente")), QStringLiteral("ProductName"), QString()},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(nUtil::PegarVersionInfoArquivo(C.Arquivo, C.Chave), C.Esperado)
            << C.Arquivo.toStdString() << " " << C.Chave.toStdString();
    }
    // A lookup that finds a single product must not record it as the chosen one, or it would later
    // answer for files with several products.
    EXPECT_TRUE(nUtil::ProdutoEscolhido().isEmpty());
}

TEST_F(ProdutoTest, VersionInformationReadsOnlyThePortugueseBlockOfASmallSidecar) {
    struct Case {
        const char* Nome;
        QByteArray Conteudo;
        QString Esperado;
    };
    // The last case starts with a valid block, so only its size can make the result empty: 33
    // bytes of text plus 65536 of filler give 65569, above the limit of 65536. The binary case
    // passes its length explicitly because its first byte is zero, which would otherwise end the
    // string at once.
    const Case Cases[] = {
        {"portuguese block", "[041604E4]\r\nProductName=Tarnex\r\n", QStringLiteral("Tarnex")},
        {"only an English block", "[040904E4]\r\nProductName=Tarnex\r\n", QString()},
        {"key in FixedFileInfo only", "[FixedFileInfo]\r\nProductName=Tarnex\r\n", QString()},
        {"block name ignores case", "[041604e4]\r\nproductname=Tarnex\r\n", QStringLiteral("Tarnex")},
        {"Windows-1252 without mark", "[041604E4]\r\nProductName=Produ\xE7\xE3o\r\n",
         QStringLiteral("Produção")},
        {"not an ini", QByteArray("\x00\x01\x02\xFF", 4), QString()},
        {"over 64 KiB", "[041604E4]\r\nProductName=Tarnex\r\n;" + QByteArray(64 * 1024, 'x'), QString()},
    };
    const QString Arquivo = Caminho(QStringLiteral("Programa"));
    for (const Case& C : Cases) {
        // Every case overwrites the same sidecar, so an answer remembered from the case before
        // would show up as a failure.
        testutil::WriteAll(Arquivo + QStringLiteral(".versioninfo"), C.Conteudo);
        EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("ProductName")), C.Esperado)
            << C.Nome;
    }
    // Without a registry the viewer's own version information counts.
    VersionInfo(QStringLiteral("LORVIK"), QStringLiteral("[041604E4]\nProductName=Outro\n"));
    EXPECT_EQ(
        nUtil::PegarVersionInfoArquivo(Caminho(QStringLiteral("LORVIK")), QStringLiteral("ProductName")),
        QStringLiteral("Outro"));
}

TEST_F(ProdutoTest, OneProductWithItsPackageListIsTakenWithoutAskingAndKept) {
    Registro({QStringLiteral("MULTI|Produto01;Produto02;Produto03|")});
    Pacotes({QStringLiteral("Produto02")});
    TScriptedInteraction Script;  // no step: any prompt fails the test
    // The guard is declared after the script and is therefore destroyed before it, so the script
    // outlives its use as the current interaction.
    rtl::TInteractionGuard Guard(Script);
    // The file itself is never created; its path supplies the name to match and the folder in
    // which package lists are sought.
    const QString Arquivo = Caminho(QStringLiteral("multi"));
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("ProductName")),
              QStringLiteral("Produto02"));
    EXPECT_EQ(nUtil::ProdutoEscolhido(), QStringLiteral("Produto02"));

    // The second call reads no package list: the chosen product answers.
    ASSERT_TRUE(QFile::remove(Caminho(QStringLiteral("Produto02.Pacotes.ini"))));
    // With two lists now present and Produto02's gone, a fresh decision would have to prompt, and
    // the script has no step for that. Getting Produto02 again proves the kept choice was used.
    Pacotes({QStringLiteral("Produto01"), QStringLiteral("Produto03")});
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("ProductName")),
              QStringLiteral("Produto02"));
    // So does any other file with several products, and one with no product at all.
    VersionInfo(QStringLiteral("outro"), QStringLiteral("[041604E4]\nProductName=Produto05;Produto06\n"));
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Caminho(QStringLiteral("outro")), QStringLiteral("productname")),
              QStringLiteral("Produto02"));
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Caminho(QStringLiteral("nada")), QStringLiteral("ProductName")),
              QStringLiteral("Produto02"));
    // A single product is never replaced by the chosen one, and other keys are not touched.
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(QStringLiteral("/x/LORVIK"), QStringLiteral("ProductName")),
              QStringLiteral("Tarnex"));
    // MULTI has an empty module field and no sidecar, so the result is empty; the chosen product
    // stands in for ProductName only.
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("Modulo")), QString());
    EXPECT_EQ(Script.Verify(), QString());
    EXPECT_TRUE(Script.Records().empty());
}

// Covers the prompt from preselection to saved file. The choice file's whole content is compared
// with the items: "Bolo" preselects the second item, while "Bolo" followed by a line break matches
// none, so the default answer is a cancel and the prompt comes again.
TEST_F(ProdutoTest, ChoiceIsAskedWithTheLastChoicePreselectedAndSavedAsAnsi) {
    // A first answer "(cancelado)" is followed by a second prompt, answered "Açaí".
    struct Case {
        const char* Nome;
        QByteArray UltimaEscolha;         // no file when null
        std::optional<QString> Resposta;  // the default (the preselected item) when absent
        QString PrimeiraResposta;
        QString Esperado;
        QByteArray EsperadoArquivo;
    };
    // These are the four Windows-1252 bytes of "Açaí". The literal is split because the "a" after
    // \xE7 is itself a hex digit and would be taken into the escape.
    const QByteArray Acai(
        "A\xE7"
        "a\xED");
    const Case Cases[] = {
        {"Enter takes the preselected second", "Bolo", std::nullopt, QStringLiteral("Bolo"),
         QStringLiteral("Bolo"), "Bolo"},
        {"another answer rewrites the file", "Bolo", QStringLiteral("Açaí"), QStringLiteral("Açaí"),
         QStringLiteral("Açaí"), Acai},
        {"ANSI content preselects", Acai, std::nullopt, QStringLiteral("Açaí"), QStringLiteral("Açaí"), Acai},
        {"with a line break no item matches", "Bolo\r\n", std::nullopt, QStringLiteral("(cancelado)"),
         QStringLiteral("Açaí"), Acai},
        {"no choice file", QByteArray(), std::nullopt, QStringLiteral("(cancelado)"), QStringLiteral("Açaí"),
         Acai},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Nome);
        // Without this reset the product chosen in the previous case would answer and no prompt
        // would appear.
        nUtil::ReiniciarProduto();
        VersionInfo(QStringLiteral("prog"), QStringLiteral("[041604E4]\nProductName=Açaí;Bolo;Cacau\n"));
        Pacotes({QStringLiteral("Açaí"), QStringLiteral("Bolo")});
        const QString Escolha = Caminho(QStringLiteral("ProdutoEscolhido.txt"));
        // The previous case has saved its answer here, so the file must go before the case without
        // a choice file can mean what it says.
        QFile::remove(Escolha);
        if (!C.UltimaEscolha.isNull())
            testutil::WriteAll(Escolha, C.UltimaEscolha);

        TScriptedInteraction Script;
        auto& Passo = Script.ExpectChoice(QStringLiteral("Escolha o produto:"));
        if (C.Resposta)
            Passo.Answer(*C.Resposta);
        else
            Passo.AnswerDefault();
        // A cancelled first prompt is not accepted as an answer, so the script needs a second
        // step, which settles on "Açaí".
        const bool Repete = C.PrimeiraResposta == QStringLiteral("(cancelado)");
        if (Repete)
            Script.ExpectChoice(QStringLiteral("Escolha o produto:")).Answer(QStringLiteral("Açaí"));
        rtl::TInteractionGuard Guard(Script);

        EXPECT_EQ(
            nUtil::PegarVersionInfoArquivo(Caminho(QStringLiteral("prog")), QStringLiteral("ProductName")),
            C.Esperado);
        EXPECT_EQ(nUtil::ProdutoEscolhido(), C.Esperado);
        // The comparison is byte for byte, so it also shows that no line break or byte order mark
        // is written; either would spoil the preselection next time.
        EXPECT_EQ(testutil::ReadAll(Escolha), C.EsperadoArquivo);
        EXPECT_EQ(Script.Verify(), QString());
        const auto Registros = Script.Records();
        // Fatal on purpose: the lines below take the first record, which must exist.
        ASSERT_EQ(Registros.size(), Repete ? 2u : 1u);
        EXPECT_EQ(Registros.front().Caption, QStringLiteral("Escolha o produto:"));
        EXPECT_EQ(Registros.front().Details, QStringLiteral("Açaí, Bolo"));  // Cacau has no package list
        EXPECT_EQ(Registros.front().Answer, C.PrimeiraResposta);
    }
}

// Where no answer can be had, the lookup has to end with an exception and without a prompt. The
// script holds no steps and its records must stay empty.
TEST_F(ProdutoTest, UnsettledProductRaisesInsteadOfAskingForEver) {
    Registro({QStringLiteral("MULTI|Produto01;Produto02|")});
    const QString Arquivo = Caminho(QStringLiteral("MULTI"));
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guard(Script);

    // No package list at all: the message names every missing file.
    try {
        // A plain try block is used instead of EXPECT_THROW because the message is examined too:
        // it must list the missing files in quotes and name the folder searched.
        nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("ProductName"));
        ADD_FAILURE() << "no exception";
    } catch (const EnEscolhaProduto& E) {
        EXPECT_TRUE(
            E.Message().contains(QStringLiteral("\"Produto01.Pacotes.ini\", \"Produto02.Pacotes.ini\"")))
            << E.Message().toStdString();
        EXPECT_TRUE(E.Message().contains(FPasta.path())) << E.Message().toStdString();
    }

    // Two package lists in a run without interface.
    Pacotes({QStringLiteral("Produto01"), QStringLiteral("Produto02")});
    // Two lists would normally lead to a prompt; in this mode the lookup must raise instead.
    nUtil::DefinirModoExecucao(TModoExecucao::CloudSemTela, true);
    EXPECT_THROW(nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("ProductName")), EnEscolhaProduto);
    nUtil::DefinirModoExecucao(TModoExecucao::CloudSemTela, false);
    EXPECT_TRUE(nUtil::ProdutoEscolhido().isEmpty());
    EXPECT_EQ(Script.Verify(), QString());
    EXPECT_TRUE(Script.Records().empty());
}

TEST_F(ProdutoTest, HeadlessServiceTakesThePreselectedItemOrRaises) {
    Registro({QStringLiteral("MULTI|Produto01;Produto02|")});
    Pacotes({QStringLiteral("Produto01"), QStringLiteral("Produto02")});
    THeadlessInteraction Headless;
    rtl::TInteractionGuard Guard(Headless);
    QStringList Log;
    // The handler holds a reference to the local Log, so the previous one is kept and put back
    // before the test ends.
    const rtl::TInteractionLog Anterior =
        rtl::SetInteractionLog([&Log](const QString& Linha) { Log << Linha; });
    const QString Arquivo = Caminho(QStringLiteral("MULTI"));

    // There is no choice file yet, so nothing is preselected and the headless interaction has no
    // item to take. The single log line shows that the prompt is not repeated, unlike after a
    // cancel in the scripted tests.
    EXPECT_THROW(nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("ProductName")), EnEscolhaProduto);
    EXPECT_EQ(Log.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(Caminho(QStringLiteral("ProdutoEscolhido.txt"))));

    // The same lookup now succeeds, as the saved name matches the second item and becomes the
    // default.
    testutil::WriteAll(Caminho(QStringLiteral("ProdutoEscolhido.txt")), "Produto02");
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Arquivo, QStringLiteral("ProductName")),
              QStringLiteral("Produto02"));
    rtl::SetInteractionLog(Anterior);
}

TEST_F(ProdutoTest, ChoiceFileThatCannotBeWrittenLeavesTheProductUnchosen) {
    Registro({QStringLiteral("MULTI|Produto01;Produto02|")});
    Pacotes({QStringLiteral("Produto01"), QStringLiteral("Produto02")});
    // A folder of that name makes creating the file fail while the rest of the test folder stays
    // writable.
    ASSERT_TRUE(QDir(FPasta.path()).mkdir(QStringLiteral("ProdutoEscolhido.txt")));  // a folder in its place
    TScriptedInteraction Script;
    Script.ExpectChoice().Answer(QStringLiteral("Produto01"));
    rtl::TInteractionGuard Guard(Script);
    EXPECT_THROW(
        nUtil::PegarVersionInfoArquivo(Caminho(QStringLiteral("MULTI")), QStringLiteral("ProductName")),
        EFCreateError);
    // The answer was given but could not be saved, so it must not be kept in memory either; the
    // next lookup starts undecided.
    EXPECT_TRUE(nUtil::ProdutoEscolhido().isEmpty());
    EXPECT_EQ(Script.Verify(), QString());
}

TEST_F(ProdutoTest, OversizedChoiceFileOnlyLosesThePreselection) {
    VersionInfo(QStringLiteral("prog"), QStringLiteral("[041604E4]\nProductName=Produto01;Produto02\n"));
    Pacotes({QStringLiteral("Produto01"), QStringLiteral("Produto02")});
    // 5000 bytes are too many for a product name. The content is disregarded without an error, and
    // a valid choice later replaces it.
    testutil::WriteAll(Caminho(QStringLiteral("ProdutoEscolhido.txt")), QByteArray(5000, 'P'));
    TScriptedInteraction Script;
    Script.ExpectChoice().AnswerDefault();  // nothing preselected: cancelled
    // The index counts from zero, so 1 picks Produto02.
    Script.ExpectChoice().AnswerIndex(1);
    rtl::TInteractionGuard Guard(Script);
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Caminho(QStringLiteral("prog")), QStringLiteral("ProductName")),
              QStringLiteral("Produto02"));
    EXPECT_EQ(testutil::ReadAll(Caminho(QStringLiteral("ProdutoEscolhido.txt"))), QByteArray("Produto02"));
    EXPECT_EQ(Script.Verify(), QString());
}

// A Produto switch comes before the program's own product name. A numbered name yields its number,
// as Produto03 gives 3, and an unknown name yields 255 but is still returned as written. Tarnex
// yields 0 with an empty name, so an empty name alone does not tell it from a missing product,
// which gives 255.
TEST_F(ProdutoTest, PegarProdutoLooksUpTheSwitchOrTheProgramsProductName) {
    Registro({QStringLiteral("SEMINFO|Desconhecido|")});
    struct Case {
        QStringList Args;
        QString Programa;
        int Produto;
        QString Nome;
    };
    // The switch is accepted with a slash or a dash, in any case, and with its value after a colon
    // or as the next argument.
    const Case Cases[] = {
        {{}, QStringLiteral("/opt/x/Lorvik"), 0, QString()},  // registered as Tarnex
        {{QStringLiteral("/Produto:Produto03")},
         QStringLiteral("/opt/x/Lorvik"),
         3,
         QStringLiteral("Produto03")},
        {{QStringLiteral("-produto:PRODUTO05")}, QString(), 5, QStringLiteral("PRODUTO05")},
        {{QStringLiteral("/Produto:X")}, QString(), 255, QStringLiteral("X")},
        {{QStringLiteral("/Produto:tarnex")}, QString(), 0, QString()},
        {{QStringLiteral("/Produto"), QStringLiteral("Produto20")},
         QString(),
         20,
         QStringLiteral("Produto20")},
        {{}, QStringLiteral("/opt/x/seminfo"), 255, QStringLiteral("Desconhecido")},
        {{}, QStringLiteral("/opt/x/ausente"), 255, QString()},  // no product at all
    };
    for (const Case& C : Cases) {
        rtl::SetParams(C.Args);
        // Rows without a program get one that has no product, so their result can come only from
        // the switch.
        nUtil::DefinirArquivoPrograma(C.Programa.isEmpty() ? QStringLiteral("/opt/x/ausente") : C.Programa);
        const std::string Onde = (C.Args.join(' ') + " " + C.Programa).toStdString();
        EXPECT_EQ(static_cast<int>(nUtil::PegarProduto()), C.Produto) << Onde;
        EXPECT_EQ(nUtil::PegarNomeProduto(), C.Nome) << Onde;
    }
}

TEST_F(ProdutoTest, RunningProgramIsItsFileInTheProgramFolder) {
    EXPECT_EQ(nUtil::ArquivoPrograma(),
              QDir(rtl::ProgramFolder()).filePath(QFileInfo(rtl::ParamStr(0)).fileName()));
    // This sidecar lies in the program folder, which TearDown clears of the registry file only, so
    // the test removes it itself at the end.
    const QString Sidecar = nUtil::ArquivoPrograma() + QStringLiteral(".versioninfo");
    testutil::WriteAll(Sidecar, "[041604E4]\r\nProductName=Produto07\r\nFileVersion=0.1.0.0\r\n");
    EXPECT_EQ(nUtil::PegarVersionInfo(QStringLiteral("FileVersion")), QStringLiteral("0.1.0.0"));
    // No registry is loaded and the parameters were reset, so the number 7 can come only from the
    // Produto07 in the sidecar.
    EXPECT_EQ(static_cast<int>(nUtil::PegarProduto()), 7);
    EXPECT_EQ(nUtil::PegarNomeProduto(), QStringLiteral("Produto07"));
    QFile::remove(Sidecar);
}

}  // namespace
