/*
 * Exercises the counted start-up and finalisation of the utility unit. InicializarUnidade reads a
 * table from the program folder into a registry, fixes the temporary folder, creates three logs
 * and connects the heap figure; the last matching FinalizarUnidade takes these down again. The
 * counter, registry, logs, hooks, parameters and clock are shared by the whole process, so the
 * fixture resets them around each test. Input files, parameters and program names have to be in
 * place before the start-up call, because a nested start-up reads nothing again.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstddef>
#include <memory>

#include "TarnexPaths.h"
#include "core/nUtil/Datas.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/Inicializacao.h"
#include "core/nUtil/MemoriaCheck.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/RegistroProgramas.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "platform/classes/Component.h"
#include "platform/db/MemTable.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "tests/support/TestUtil.h"

namespace {

// Start-up looks for its input files beside the running executable, so the tests write into the
// test binary's own folder and have to clean it up afterwards.
QString NaPastaPrograma(const QString& Nome) {
    return QDir(rtl::ProgramFolder()).filePath(Nome);
}

// The directory macro is joined to "/produto/" by literal concatenation, so it has to expand to a
// string literal.
QString Fixture(const QString& Nome) {
    return QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/produto/") +
           Nome;
}

class InicializacaoTest : public ::testing::Test {
protected:
    // Resetting here as well as in TearDown keeps a test independent of whatever ran earlier in
    // the same process.
    void SetUp() override { Reiniciar(); }
    // Reiniciar comes first because a finalisation can still write a memory report into the
    // temporary folder, which is deleted afterwards. Removing the files matters just as much: a
    // table left behind would be read by the next test's start-up.
    void TearDown() override {
        Reiniciar();
        for (const char* Nome : {"RegistroProgramas.txt", "tsplus", "Check.memory"})
            QFile::remove(NaPastaPrograma(QString::fromLatin1(Nome)));
        // An ordinary program uses "Temp" and a server "temp". On a case-sensitive file system
        // these are two folders, so both are removed.
        QDir(NaPastaPrograma(QStringLiteral("Temp"))).removeRecursively();
        QDir(NaPastaPrograma(QStringLiteral("temp"))).removeRecursively();
    }
    // A test that stops at a failed ASSERT can leave one or more start-ups open. Each
    // FinalizarUnidade takes back just one, hence the loop down to zero before the remaining state
    // is reset.
    static void Reiniciar() {
        while (nUtil::ContagemInicializacao() > 0)
            nUtil::FinalizarUnidade();
        nUtilLogar::ReiniciarLogar();
        nUtil::ReiniciarProduto();
        nUtil::LiberarRegistroProgramas();
        nUtil::ReiniciarUtilitarios();
        nUtil::ReiniciarGanchos();
        nUtil::DefinirModoTeste(false);
        nUtilMini::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
        rtl::ResetParams();
        rtl::SetClock(nullptr);
    }
    // Takes raw bytes so that a case controls its line ends and exact size. It has to run before
    // InicializarUnidade, which is where the table is read.
    static void Tabela(const QByteArray& Conteudo) {
        testutil::WriteAll(NaPastaPrograma(nUtil::NomeArquivoRegistroProgramas()), Conteudo);
    }
    // The count matters as much as the null pointers: if a failed start-up left it at 1, the next
    // InicializarUnidade would pass for a nested one and do nothing, so the following case could
    // not fail as expected.
    static void NadaCriado() {
        EXPECT_EQ(nUtil::ContagemInicializacao(), 0);
        EXPECT_EQ(nUtil::RegistroProgramas(), nullptr);
        EXPECT_EQ(nUtilLogar::LogGeral(), nullptr);
        EXPECT_EQ(nUtilLogar::LogTempo(), nullptr);
        EXPECT_EQ(nUtilLogar::LogSumario(), nullptr);
    }
};

// Checks that a bad table ends start-up with an EnRegistroProgramas whose message quotes the full
// path and gives the position and the reason, and that no partial state remains.
TEST_F(InicializacaoTest, MalformedRegistryRowStopsStartUpNamingFileAndLine) {
    struct Case {
        QByteArray Tabela;
        QString Linha;  // "linha N", or a text of the message without a line
        QString Trecho;
    };
    // Positions count physical lines: with a comment and a blank line in front, the bad row is
    // "linha 3". Names clash regardless of case, both within the table ("a" against "A") and with
    // the program's own entries ("Lorvik" against LORVIK). An empty item inside a list is an
    // error, yet a wholly empty module list passes, as rows 1 and 2 of the duplicate case show.
    // The last case is "#" plus 1048576 characters, one byte over the limit, so even a comment
    // counts towards the size.
    const Case Cases[] = {
        {"A|Tarnex", QStringLiteral("linha 1"), QStringLiteral("esperado ARQUIVO|PRODUTOS|MODULOS")},
        {"# comentario\r\n\r\nA|Tarnex|Modulo001|x\r\n", QStringLiteral("linha 3"),
         QStringLiteral("esperado")},
        {"|Tarnex|", QStringLiteral("linha 1"), QStringLiteral("nome de arquivo vazio")},
        {"bin/A|Tarnex|", QStringLiteral("linha 1"), QStringLiteral("\"bin/A\" (sem pasta)")},
        {"A||Modulo001", QStringLiteral("linha 1"), QStringLiteral("lista de produto vazia")},
        {"A|Tar nex|", QStringLiteral("linha 1"), QStringLiteral("produto inválido \"Tar nex\"")},
        {"A|Tarnex;;Produto01|", QStringLiteral("linha 1"), QStringLiteral("produto inválido \"\"")},
        {"A|Tarnex|Modulo001;", QStringLiteral("linha 1"), QStringLiteral("módulo inválido \"\"")},
        {"A|Tarnex|\nB|Tarnex|\na|Produto01|", QStringLiteral("linha 3"),
         QStringLiteral("\"A\" já registrado na linha 1")},
        {"Lorvik|Produto01|", QStringLiteral("linha 1"),
         QStringLiteral("\"LORVIK\" já registrado pelo programa")},
        {"#" + QByteArray(1024 * 1024, 'x'), QStringLiteral("1048577 bytes"),
         QStringLiteral("máximo de 1048576")},
    };
    const QString Arquivo = NaPastaPrograma(nUtil::NomeArquivoRegistroProgramas());
    for (const Case& C : Cases) {
        // The trace is cut to 60 bytes because the last table is larger than 1 MiB.
        SCOPED_TRACE(C.Tabela.left(60).toStdString());
        Tabela(C.Tabela);
        try {
            nUtil::InicializarUnidade();
            ADD_FAILURE() << "no exception";
        } catch (const EnRegistroProgramas& E) {
            EXPECT_TRUE(E.Message().contains(QStringLiteral("\"%1\"").arg(Arquivo)))
                << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(C.Linha)) << E.Message().toStdString();
            EXPECT_TRUE(E.Message().contains(C.Trecho)) << E.Message().toStdString();
        }
        NadaCriado();
    }
}

// Looks up entries by way of PegarVersionInfoArquivo, which strips the folder and then searches
// the registry, and afterwards by way of the registry itself.
TEST_F(InicializacaoTest, RegistryHoldsTheProgramsRowsAndTheDeploymentTable) {
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("RegistroProgramas.txt")),
                            NaPastaPrograma(nUtil::NomeArquivoRegistroProgramas())));
    nUtil::InicializarUnidade();
    const auto Registro = nUtil::RegistroProgramas();
    ASSERT_NE(Registro, nullptr);
    // The cases below find six different names, so these are the whole registry; another count
    // means that a row was lost or added.
    EXPECT_EQ(Registro->Count(), 6);
    struct Case {
        QString Arquivo, Chave, Esperado;
    };
    const Case Cases[] = {
        {QStringLiteral("/opt/tarnex/Lorvik"), QStringLiteral("ProductName"), QStringLiteral("Tarnex")},
        {QStringLiteral("/opt/tarnex/Lorvik"), QStringLiteral("Modulo"), QString()},
        {QStringLiteral("/opt/tarnex/PEMTOR"), QStringLiteral("Modulo"),
         QStringLiteral("Modulo000;Modulo001")},
        // A mixed-case name with a folder finds the upper-case entry.
        {QStringLiteral("C:\\Suite\\Papira.Exe"), QStringLiteral("ProductName"), QStringLiteral("Tarnex")},
        {QStringLiteral("/suite/papira.exe"), QStringLiteral("Modulo"),
         QStringLiteral("Modulo003;Modulo004;Modulo005")},
        {QStringLiteral("/suite/LIBNFOLHA.SO"), QStringLiteral("Modulo"), QStringLiteral("Modulo010")},
        // Blanks around the fields are dropped; an empty module list stays empty.
        {QStringLiteral("/suite/libnEscrita.so"), QStringLiteral("ProductName"), QStringLiteral("Produto04")},
        {QStringLiteral("/suite/libnEscrita.so"), QStringLiteral("Modulo"), QString()},
        {QStringLiteral("nexalo"), QStringLiteral("Modulo"), QStringLiteral("Modulo100;Modulo101;Modulo191")},
        // Not registered: the version information, here absent.
        {QStringLiteral("/suite/libnOutro.so"), QStringLiteral("ProductName"), QString()},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ(nUtil::PegarVersionInfoArquivo(C.Arquivo, C.Chave), C.Esperado)
            << C.Arquivo.toStdString() << " " << C.Chave.toStdString();
    }
    // Procurar ignores case by itself and returns the row's product list still joined by ";". It
    // does not strip folders, so a full path finds nothing.
    const auto Folha = Registro->Procurar(QStringLiteral("libnfolha.so"));
    ASSERT_TRUE(Folha.has_value());
    EXPECT_EQ(Folha->Produto, QStringLiteral("Produto01;Produto02;Produto03"));
    EXPECT_FALSE(
        Registro->Procurar(QStringLiteral("/suite/LIBNFOLHA.SO")).has_value());  // the caller strips it
}

TEST_F(InicializacaoTest, TemporaryFolderIsPlacedBeforeTheLogsAreCreated) {
    // The documents folder is injected, so the terminal server case works below the test's own
    // temporary path and not in the real user's documents.
    const QString Documentos = testutil::TempPath(QStringLiteral("usuario/Documentos"));
    nUtilConfig::DefinirFontePastaDocumentos([Documentos] { return Documentos; });
    const QString Programa = QFileInfo(rtl::ParamStr(0)).fileName();
    const QString Home = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
    struct Case {
        const char* Nome;
        bool TSPlus;
        QString ServidorWeb;  // the running program is a server when this is its name
        QStringList Args;
        QString Esperado;
    };
    // On a terminal server the folder sits beside the documents folder: "usuario/Documentos" leads
    // to "usuario/Tarnex/Temp/". A server uses "temp/" plus the name from the parameter, so
    // "/nome:srv1" gives "temp/srv1/", and this takes precedence over the terminal server. The
    // program name is compared without regard to case, and the parameter may start with "/" or
    // "-". For a program that is not a server the parameter has no effect.
    const Case Cases[] = {
        {"plain", false, QString(), {}, Home + QStringLiteral("Temp/")},
        {"terminal server", true, QString(), {}, testutil::TempPath(QStringLiteral("usuario/Tarnex/Temp/"))},
        {"server", false, Programa, {QStringLiteral("/nome:srv1")}, Home + QStringLiteral("temp/srv1/")},
        {"server wins over terminal server",
         true,
         Programa.toUpper(),
         {QStringLiteral("-nome:B")},
         Home + QStringLiteral("temp/B/")},
        {"server without name", false, Programa, {}, Home + QStringLiteral("temp/")},
        {"another program's name",
         false,
         QStringLiteral("nServidor"),
         {QStringLiteral("/nome:srv1")},
         Home + QStringLiteral("Temp/")},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Nome);
        // The folder and the cached configuration of the previous case are dropped, since either
        // could otherwise answer for this one.
        nUtilMini::DefinirDirTemp(QString());
        nUtilConfig::nConfig().LimparCache();
        // The mere presence of the file marks a terminal server; it is written empty.
        if (C.TSPlus)
            testutil::WriteAll(NaPastaPrograma(QStringLiteral("tsplus")), "");
        else
            QFile::remove(NaPastaPrograma(QStringLiteral("tsplus")));
        nUtil::TProgramasSuite Programas;
        Programas.Web = C.ServidorWeb;
        nUtil::DefinirProgramasSuite(Programas);
        rtl::SetParams(C.Args);

        nUtil::InicializarUnidade();
        EXPECT_EQ(nUtil::PegarDirTemp(), C.Esperado);
        const std::shared_ptr<TnLogar> Logs[] = {nUtilLogar::LogGeral(), nUtilLogar::LogTempo(),
                                                 nUtilLogar::LogSumario()};
        const QString Nomes[] = {QStringLiteral("Logar"), QStringLiteral("LogarTempo"),
                                 QStringLiteral("LogarSumario")};
        // Each log holds the folder it was created with, so a match with the expected path shows
        // that the folder was settled first.
        for (int I = 0; I < 3; ++I) {
            ASSERT_NE(Logs[I], nullptr) << I;
            EXPECT_EQ(Logs[I]->Nome(), Nomes[I]);
            EXPECT_EQ(Logs[I]->Dir(), C.Esperado) << Nomes[I].toStdString();
        }
        // Finalising inside the loop is required. With the count still at 1, the next start-up
        // would do nothing and the logs would keep this case's folder.
        nUtil::FinalizarUnidade();
    }
}

// The server name becomes a folder below "temp", so separators and ".." have to be refused. The
// backslash is refused too, although not every platform treats it as a separator. Here the program
// is a server by way of ExecutorJobs, where the previous test used Web.
TEST_F(InicializacaoTest, ServerNameThatWouldLeaveItsFolderStopsStartUp) {
    nUtil::TProgramasSuite Programas;
    Programas.ExecutorJobs = QFileInfo(rtl::ParamStr(0)).fileName();
    nUtil::DefinirProgramasSuite(Programas);
    for (const char* Nome : {"/nome:../fora", "/nome:a/b", "/nome:..", "/nome:a\\b"}) {
        rtl::SetParams({QString::fromLatin1(Nome)});
        EXPECT_THROW(nUtil::InicializarUnidade(), EnInicializacaoUtil) << Nome;
        NadaCriado();
    }
}

// Follows the count through 1, 2, 1, 0 and back to 1. Just the first start-up creates and just the
// last finalisation frees; the steps between them leave the same objects in place.
TEST_F(InicializacaoTest, SecondInitialisationDoesNothingAndTheLastFinalisationFreesAll) {
    nUtil::InicializarUnidade();
    const std::shared_ptr<TnLogar> Log = nUtilLogar::LogGeral();
    const auto Registro = nUtil::RegistroProgramas();
    ASSERT_NE(Log, nullptr);
    ASSERT_NE(Registro, nullptr);

    // State that the finalisation empties.
    const QString Pasta = testutil::TempPath(QStringLiteral("multi"));
    ASSERT_TRUE(QDir().mkpath(Pasta));
    testutil::WriteAll(Pasta + QStringLiteral("/prog.versioninfo"),
                       "[041604E4]\r\nProductName=Produto01;Produto02\r\n");
    testutil::WriteAll(Pasta + QStringLiteral("/Produto02.Pacotes.ini"), "");
    // "prog" is not in the registry, so its products come from the .versioninfo file next to it.
    // Of Produto01 and Produto02, the second is chosen because its Pacotes.ini is in that folder,
    // and ProdutoEscolhido remembers the choice.
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(Pasta + QStringLiteral("/prog"), QStringLiteral("ProductName")),
              QStringLiteral("Produto02"));
    nUtil::RegistrarUltimaMensagem(QStringLiteral("Falha ao conectar"));
    nUtil::DefinirModoTeste(true);
    TkbmMemTable DataSet(nullptr);
    // The list receives the address of a local table, so it has to be emptied before that table
    // goes out of scope; the last finalisation below does so.
    nUtil::RegistrarClientDataSetTeste(&DataSet);
    ASSERT_EQ(nUtil::ClientDataSetsTeste().size(), 1u);

    // A second start-up reads nothing again and creates nothing new.
    Tabela("NOVO|Tarnex|");
    nUtil::InicializarUnidade();
    EXPECT_EQ(nUtil::ContagemInicializacao(), 2);
    EXPECT_EQ(nUtilLogar::LogGeral(), Log);
    EXPECT_EQ(nUtil::RegistroProgramas(), Registro);
    // NOVO is in the file by now, so its absence shows that the nested start-up did not read the
    // table.
    EXPECT_FALSE(nUtil::RegistroProgramas()->Procurar(QStringLiteral("NOVO")).has_value());

    nUtil::FinalizarUnidade();
    EXPECT_EQ(nUtil::ContagemInicializacao(), 1);
    EXPECT_EQ(nUtilLogar::LogGeral(), Log);
    EXPECT_EQ(nUtil::ProdutoEscolhido(), QStringLiteral("Produto02"));

    nUtil::FinalizarUnidade();
    NadaCriado();
    EXPECT_TRUE(nUtil::ProdutoEscolhido().isEmpty());
    EXPECT_TRUE(nUtil::UltimaMensagem().isEmpty());
    EXPECT_TRUE(nUtil::ClientDataSetsTeste().empty());
    // LORVIK is one of the program's own entries and gives "Tarnex" while the registry exists. The
    // empty answer shows that the lookup copes without a registry.
    EXPECT_EQ(nUtil::PegarVersionInfoArquivo(QStringLiteral("/x/LORVIK"), QStringLiteral("ProductName")),
              QString());

    // The count must stop at 0. If it went to -1, the following start-up would bring it to 0 and
    // no longer count as the first.
    nUtil::FinalizarUnidade();  // nothing left to finalise
    EXPECT_EQ(nUtil::ContagemInicializacao(), 0);

    // A new start-up after the last finalisation reads the table again.
    nUtil::InicializarUnidade();
    EXPECT_TRUE(nUtil::RegistroProgramas()->Procurar(QStringLiteral("NOVO")).has_value());
}

// Outside the start-up the figure is 0; in between it follows the heap, which is checked with one
// large block.
TEST_F(InicializacaoTest, StartUpPointsTheAllocatedMemoryHookAtTheHeapUntilTheFinalisation) {
    EXPECT_EQ(nUtil::PegarMemoriaAlocada(), 0u);
    nUtil::InicializarUnidade();
    const UInt64 Antes = nUtil::PegarMemoriaAlocada();
    EXPECT_GT(Antes, 0u);
    // A block of 64 MiB shows in the figure.
    constexpr std::size_t Tamanho = std::size_t(64) << 20;
    auto Bloco = std::make_unique<char[]>(Tamanho);
    Bloco[Tamanho - 1] = 1;
    // The margin of 1 MiB leaves room for other blocks freed in the meantime, so the figure has to
    // grow by at least 63 MiB.
    EXPECT_GE(nUtil::PegarMemoriaAlocada(), Antes + Tamanho - (std::size_t(1) << 20));
    Bloco.reset();
    nUtil::FinalizarUnidade();
    EXPECT_EQ(nUtil::PegarMemoriaAlocada(), 0u);
}

// The report lists the components still alive at the finalisation, so the test leaves two alive on
// purpose and lets a third be destroyed.
TEST_F(InicializacaoTest, FinalisationWritesTheMemoryCheckReport) {
    // The report's name contains the time, so the clock is fixed: 2024-05-17 14:03:59.125 becomes
    // "24_05_17_14_03_59", without the milliseconds.
    rtl::SetClock([] { return QDateTime(QDate(2024, 5, 17), QTime(14, 3, 59, 125)); });
    // The file names the class to report on and is written before start-up, ahead of the
    // components created below.
    testutil::WriteAll(NaPastaPrograma(QStringLiteral("Check.memory")), "TComponent\r\n");
    nUtil::InicializarUnidade();
    auto* const Dono = new TComponent(nullptr);
    Dono->SetName(QStringLiteral("Dono"));
    auto* const Perdido = new TComponent(Dono);
    Perdido->SetName(QStringLiteral("Perdido"));
    { TComponent Liberado(nullptr); }
    const QString Dir = nUtil::PegarDirTemp();
    // The folder has to exist before the finalisation writes its report there.
    ASSERT_TRUE(QDir().mkpath(Dir));
    nUtil::FinalizarUnidade();

    const QString Nome =
        QFileInfo(rtl::ParamStr(0)).fileName() + QStringLiteral("memoryleaknClass24_05_17_14_03_59.txt");
    const QString Relatorio = QString::fromLatin1(testutil::ReadAll(Dir + Nome));
    EXPECT_TRUE(Relatorio.startsWith(QStringLiteral("TComponent: Dono\r\n"))) << Relatorio.toStdString();
    EXPECT_TRUE(Relatorio.contains(QStringLiteral("TComponent: Perdido->Dono\r\n")))
        << Relatorio.toStdString();
    // Two entries in total: Liberado was destroyed at the end of its block and must not appear.
    EXPECT_EQ(Relatorio.count(QStringLiteral("TComponent: ")), 2) << Relatorio.toStdString();
    // Perdido has Dono as its owner and is destroyed with it, so a separate delete would free it
    // twice.
    delete Dono;
}

}  // namespace
