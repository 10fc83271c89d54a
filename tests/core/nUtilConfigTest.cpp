/*
 * Tests the switches that the program reads from marker files in its folder: a file's presence
 * turns a switch on or, for the inverted ones, off, and some files also carry a date, a time, a
 * number or a text. The fixture replaces the tick source and the clock, so a test ages a cached
 * answer by assigning Tick or drops it with LimparCache. A typical test asks a switch, creates or
 * rewrites the file, and asks again before and after 20000 ms. Paths made along the way are
 * collected for removal, and the shared configuration and modes are reset on both sides of a test.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>
#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "core/nUtilConfig.h"
#include "core/nUtilMini/Modos.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

// The switch folder is the program folder (TARNEX_HOME); the tick count is ours to move.
class nUtilConfigTest : public ::testing::Test {
protected:
    // State is reset before the fake sources go in. The tick source captures this, so it may be
    // used only while the fixture lives.
    void SetUp() override {
        Reiniciar();
        rtl::SetTickSource([this] { return Tick.load(); });
        // DataFixaDateAndTime relies on this exact time, milliseconds included, as its "current
        // time".
        rtl::SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(10, 20, 30, 456)); });
    }
    // Paths are removed as folders or files according to what is there now. A marker that a test
    // or a one-shot read has already deleted is no problem, since QFile::remove then just returns
    // false.
    void TearDown() override {
        for (const QString& Caminho : Criados)
            QDir(Caminho).exists() ? void(QDir(Caminho).removeRecursively()) : void(QFile::remove(Caminho));
        Reiniciar();
        rtl::ResetTickCount();
        rtl::SetClock({});
    }
    // The configuration and the execution modes are reset together, so a server mode set by one
    // test can't change how long the next one's answers stay cached.
    static void Reiniciar() {
        nUtilConfig::ReiniciarConfig();
        nUtilMini::ReiniciarModos();
    }
    static TnConfig& Config() { return nUtilConfig::nConfig(); }
    // Ends with a slash, so a marker name can be appended directly and the result compared with
    // DirUsu as it stands.
    static QString Programa() { return rtl::ProgramFolder() + u'/'; }

    void Criar(const QString& Caminho, const QByteArray& Conteudo = QByteArray()) {
        testutil::WriteAll(Caminho, Conteudo);
        Criados << Caminho;
    }
    void CriarMarcador(const QString& Nome, const QByteArray& Conteudo = QByteArray()) {
        Criar(Programa() + Nome, Conteudo);
    }
    // A failed ASSERT_TRUE leaves only this helper: the path is then not registered for removal
    // and the calling test goes on.
    void CriarPasta(const QString& Caminho) {
        ASSERT_TRUE(QDir().mkpath(Caminho)) << Caminho.toStdString();
        Criados << Caminho;
    }
    static bool Existe(const QString& Nome) { return QFile::exists(Programa() + Nome); }

    // Atomic because worker threads may read it through the tick source, and 64 bits wide so a
    // test can move it past the 32-bit wrap.
    std::atomic<UInt64> Tick{1000000};
    QStringList Criados;
};

// The rows run in order and build on each other. The age counts from the probe, not from the last
// question: the entry stored at 1000000 is still asked at 1019999, yet it expires at 1020000. The
// next one, stored at 1020000, lasts until 1040000, although it was also read at 1020001.
TEST_F(nUtilConfigTest, PlainSwitchIsProbedAgainOnlyAfterTwentySeconds) {
    struct Passo {
        UInt64 Tick;
        bool CriarArquivo, RemoverArquivo, Esperado;
    };
    const Passo Passos[] = {
        {1000000, false, false, false},  // absent: off, and cached
        {1000000, true, false, false},   // created now, cache still answers
        {1019999, false, false, false},  // 19999 ms after the probe
        {1020000, false, false, true},   // 20000 ms: probed again
        {1020001, false, true, true},    // deleted: cached on
        {1040000, false, false, false},
    };
    for (const Passo& P : Passos) {
        Tick = P.Tick;
        // The file changes before the question in the same step, so a stale answer in that step
        // can come only from the cache.
        if (P.CriarArquivo)
            CriarMarcador("nao.trans");
        if (P.RemoverArquivo)
            QFile::remove(Programa() + "nao.trans");
        EXPECT_EQ(Config().NaoTrans(), P.Esperado) << "tick " << P.Tick;
    }
}

TEST_F(nUtilConfigTest, CacheAgeSurvivesTheTickWrap) {
    // The 32-bit count reads 4294957296 here. At the wrap it reads 0, and the unsigned difference
    // is 10000; another 10000 ms makes it 20000, the age at which a switch is probed again. A
    // plain comparison of the two counts would get this wrong.
    Tick = (UInt64(1) << 32) - 10000;
    EXPECT_FALSE(Config().NaoLogardb());
    CriarMarcador("nao.logardb.txt");
    Tick = UInt64(1) << 32;  // the 32-bit count reads 0
    ASSERT_EQ(rtl::GetTickCount(), 0u);
    EXPECT_FALSE(Config().NaoLogardb()) << "stored 10 s before the wrap: still valid";
    Tick = (UInt64(1) << 32) + 10000;
    EXPECT_TRUE(Config().NaoLogardb()) << "20 s old: probed again";
}

TEST_F(nUtilConfigTest, ServerProcessNeverProbesACachedSwitchAgain) {
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, true);
    EXPECT_FALSE(Config().ForceTran());
    CriarMarcador("ForceTran.txt");
    // Nearly 28 hours, far beyond the 20 s limit but short of the 32-bit wrap, so the unchanged
    // answer comes from the server mode.
    Tick = Tick + 100000000;
    EXPECT_FALSE(Config().ForceTran());
    const Int64 Sondagens = Config().QtdeSondagens();
    // Leaving server mode doesn't clear the cache; the entry is simply judged by its age again.
    // The probe count taken before shows that the new answer came from the disk.
    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::ServidorSemTela, false);
    EXPECT_TRUE(Config().ForceTran()) << "not a server any more: the old entry has expired";
    EXPECT_GT(Config().QtdeSondagens(), Sondagens);
}

// Tick stands still here, so LimparCache is what makes a change on disk visible.
TEST_F(nUtilConfigTest, PlainAccessorsAskTheirOwnMarkerFile) {
    struct Case {
        bool (TnConfig::*Accessor)();
        const char* Arquivo;
    };
    const Case Cases[] = {
        {&TnConfig::LogJobs, "Log.Jobs"},
        {&TnConfig::CheckMemory, "Check.memory"},
        {&TnConfig::EhUsoInterno, "uso.interno"},
        {&TnConfig::EhNovoPapira, "novo.papira"},
        {&TnConfig::EhAPIBigDataHomologacao, "APIBIGDATAHomologacao.txt"},
        {&TnConfig::DesativarProxy, "desativar.proxy"},
        {&TnConfig::LogarNaoPausar, "logar.nao.pausar"},
        {&TnConfig::ProgressoLogDebug, "progresso.logdebug"},
        {&TnConfig::EhDataFixa, "data.fixa"},
        {&TnConfig::DataFixa, "data.fixa"},
        {&TnConfig::EhProcurarVencimentoAntecipaPosterga, "ProcurarVencimentoAntecipaPosterga.Interno"},
        {&TnConfig::BaseEstatistica, "BaseEstatistica.txt"},
        {&TnConfig::LogarRobo, "logar_robo"},
    };
    for (const Case& C : Cases) {
        Config().LimparCache();
        EXPECT_FALSE((Config().*C.Accessor)()) << C.Arquivo;
        CriarMarcador(C.Arquivo);
        Config().LimparCache();
        EXPECT_TRUE((Config().*C.Accessor)()) << C.Arquivo;
        // Two rows share data.fixa. If the first left it behind, the second would start with its
        // switch on.
        QFile::remove(Programa() + C.Arquivo);
    }
    Config().LimparCache();
    EXPECT_FALSE(Config().LogJobs()) << "names compare exactly";
    CriarMarcador("log.jobs");
    Config().LimparCache();
    EXPECT_FALSE(Config().LogJobs()) << "names compare exactly";
}

// For these switches the marker turns the feature off, so an empty folder means true.
TEST_F(nUtilConfigTest, InvertedAndFixedSwitchesInAnEmptyFolder) {
    struct Case {
        bool (TnConfig::*Accessor)();
        const char* Arquivo;
    };
    const Case Cases[] = {
        {&TnConfig::NaoRedmine, "nao.redmine"},
        {&TnConfig::EhNPS, "desabilitar.nps"},
        {&TnConfig::UsarBlog, "desabilitar.blog"},
        {&TnConfig::SincronizarDorvelRedMineEmThead, "nao.thread.dorvel"},
        {&TnConfig::UsarDBCache, "naousardb.cache"},
    };
    for (const Case& C : Cases) {
        EXPECT_TRUE((Config().*C.Accessor)()) << C.Arquivo;
        CriarMarcador(C.Arquivo);
        Config().LimparCache();
        EXPECT_FALSE((Config().*C.Accessor)()) << C.Arquivo << " present";
    }
    // Besides dropping the answers, this must restart the probe count: the loop has already
    // probed, and zero is expected below.
    Config().LimparCache();
    EXPECT_TRUE(Config().UsarTempo());
    EXPECT_FALSE(Config().DesativarACBR());
    EXPECT_EQ(Config().QtdeSondagens(), 0) << "fixed answers probe nothing";
}

// The first question consumes the file, and its "on" answer lives in the cache for 20 s. After
// 19999 + 1 ms the switch is probed again, finds nothing and goes off.
TEST_F(nUtilConfigTest, OneShotSwitchDeletesItsFileAndStaysOnFromTheCache) {
    CriarMarcador("habilita.logarmanual");
    EXPECT_TRUE(Config().HabilitaLogarManual());
    EXPECT_FALSE(Existe("habilita.logarmanual"));
    Tick = Tick + 19999;
    EXPECT_TRUE(Config().HabilitaLogarManual()) << "within 20 s the cache answers";
    Tick = Tick + 1;
    EXPECT_FALSE(Config().HabilitaLogarManual());

    CriarMarcador("logarservico");
    EXPECT_TRUE(Config().LogarServico());
    EXPECT_FALSE(Existe("logarservico"));
}

// Both calls happen at the same tick, so the second one's false shows that this form leaves no
// cached answer, unlike HabilitaLogarManual.
TEST_F(nUtilConfigTest, OneShotContentIsReadOnceAndNeverCached) {
    CriarMarcador("ZuviProcedimentoDatasDiferentes.Zuvi", "  01/02/2024;02/02/2024 \r\n");
    // Starts with junk to show that the argument is overwritten; the second call likewise has to
    // clear the dates left by the first.
    QString Conteudo = "lixo";
    EXPECT_TRUE(Config().EhZuviDatasDiferentes(Conteudo));
    EXPECT_EQ(Conteudo, "01/02/2024;02/02/2024");
    EXPECT_FALSE(Existe("ZuviProcedimentoDatasDiferentes.Zuvi"));
    EXPECT_FALSE(Config().EhZuviDatasDiferentes(Conteudo));
    EXPECT_EQ(Conteudo, "") << "cleared first";
}

TEST_F(nUtilConfigTest, ContentFormCachesTheText) {
    CriarMarcador("valor.txt", " um ");
    QString Conteudo;
    EXPECT_TRUE(Config().Ligado("valor.txt", Conteudo, false));
    EXPECT_EQ(Conteudo, "um");
    // Rewritten without moving the tick, so the old text must still be answered until the entry is
    // 20000 ms old.
    testutil::WriteAll(Programa() + "valor.txt", "dois");
    EXPECT_TRUE(Config().Ligado("valor.txt", Conteudo, false));
    EXPECT_EQ(Conteudo, "um") << "from the cache";
    EXPECT_TRUE(Config().Ligado("valor.txt", false)) << "the plain form shares the entry";
    Tick = Tick + 20000;
    EXPECT_TRUE(Config().Ligado("valor.txt", Conteudo, false));
    EXPECT_EQ(Conteudo, "dois");
}

TEST_F(nUtilConfigTest, OneShotThatCannotBeDeletedRaisesAndKeepsTheCache) {
    // A folder of the marker's name exists but cannot be unlinked.
    CriarPasta(Programa() + "logarservico");
    // The file inside keeps the folder from being empty, so it can't be removed as an empty
    // directory either.
    testutil::WriteAll(Programa() + "logarservico/x", "");
    EXPECT_THROW(Config().LogarServico(), EInOutError);
    EXPECT_EQ(Config().QtdeSondagens(), 2) << "\"tsplus\" and the marker";
    // Raising a second time shows that the failed deletion stored no answer: a cached one would
    // have been returned without trying again.
    EXPECT_THROW(Config().LogarServico(), EInOutError);
}

// Tick never moves, so the first answer stays valid for all 1600 questions. If two threads could
// probe at once, the loser would find the file gone and either raise or answer off, and one of the
// totals below would differ.
TEST_F(nUtilConfigTest, OneShotAskedFromManyThreadsDeletesOnce) {
    CriarMarcador("habilita.logarmanual");
    std::atomic<int> Ligados{0}, Erros{0};
    std::vector<std::thread> Threads;
    for (int I = 0; I < 8; ++I) {
        Threads.emplace_back([&] {
            for (int J = 0; J < 200; ++J) {
                // An exception that leaves a thread's function ends the whole process, so it is
                // counted here and checked after the join.
                try {
                    if (Config().HabilitaLogarManual())
                        ++Ligados;
                } catch (const Exception&) {
                    ++Erros;
                }
            }
        });
    }
    for (auto& T : Threads)
        T.join();
    EXPECT_EQ(Erros.load(), 0);
    EXPECT_EQ(Ligados.load(), 8 * 200);
    EXPECT_EQ(Config().QtdeSondagens(), 2) << "\"tsplus\" and the marker once, then the cache";
}

// A date that can't be read falls back to 01/02/2009, and a missing time line to the current time.
// The combined value has its own fallback: an empty first line gives 01/02/2009 01:01, while a
// filled one whose text doesn't convert gives 01:01 with no date. The time forms differ too:
// DataFixaHora wants four parts, such as 10:20:30:400, but the combined value converts 10:20:30.
TEST_F(nUtilConfigTest, DataFixaDateAndTime) {
    struct Case {
        const char* Nome;
        QByteArray Conteudo;
        TDateTime Data, Hora, DataHora;
    };
    const TDateTime Marco = rtl::EncodeDate(2020, 3, 15);
    const TDateTime Padrao = rtl::EncodeDate(2009, 2, 1);
    const TDateTime Agora = rtl::EncodeTime(10, 20, 30, 456);
    const TDateTime UmaEUm = rtl::EncodeTime(1, 1, 0, 0);
    const Case Cases[] = {
        {"date only", "15/03/2020", Marco, Agora, UmaEUm},  // "hh:nn:ss:zzz" does not convert
        {"empty", "", Padrao, UmaEUm, Padrao + UmaEUm},
        {"date and time", "15/03/2020\r\n10:20:30:400", Marco, rtl::EncodeTime(10, 20, 30, 400), UmaEUm},
        {"date and short time", "15/03/2020\r\n 10:20:30 \r\n", Marco, std::nan(""),
         Marco + rtl::EncodeTime(10, 20, 30, 0)},
        {"padded parts", "15/03/2020\n 7:8:9:10 ", Marco, rtl::EncodeTime(7, 8, 9, 10), UmaEUm},
        {"no date", "xx", Padrao, Agora, UmaEUm},
        {"empty first line", "\r\n12:00:00:000", Padrao, rtl::EncodeTime(12, 0, 0, 0), Padrao + UmaEUm},
    };
    for (const Case& C : Cases) {
        // Rewritten at the same tick with no LimparCache, so these values must follow the file at
        // once and not the 20 s cache.
        testutil::WriteAll(Programa() + "data.fixa", C.Conteudo);
        Criados << Programa() + "data.fixa";
        EXPECT_DOUBLE_EQ(Config().DataFixaData(), C.Data) << C.Nome;
        // NaN marks the row whose three-part time DataFixaHora rejects;
        // DataFixaBadTimeRaisesTheConversionError covers that form.
        if (!std::isnan(C.Hora.Value)) {
            // The unit is days, so 1e-9 is under 0.1 ms and a wrong millisecond still fails.
            EXPECT_NEAR(Config().DataFixaHora(), C.Hora, 1e-9) << C.Nome;
        }
        EXPECT_NEAR(Config().DataFixaDataHora(), C.DataHora, 1e-9) << C.Nome;
    }
}

// Once a second line exists it must hold four integers that form a time of day. An empty second
// line therefore raises, whereas a file with the date alone gives the current time.
TEST_F(nUtilConfigTest, DataFixaBadTimeRaisesTheConversionError) {
    const QByteArray Linhas[] = {
        "15/03/2020\r\n10:20:30:",     // three parts
        "15/03/2020\r\n10:20",         // two parts
        "15/03/2020\r\n10:20:30:x",    // not an integer
        "15/03/2020\r\n\r\n",          // an empty second line
        "15/03/2020\r\n25:00:00:000",  // no time of day
        "15/03/2020\r\n65537:0:0:0",   // would wrap to a 16-bit 1
        "15/03/2020\r\n-1:0:0:0",
    };
    for (const QByteArray& Conteudo : Linhas) {
        testutil::WriteAll(Programa() + "data.fixa", Conteudo);
        Criados << Programa() + "data.fixa";
        EXPECT_THROW(Config().DataFixaHora(), EConvertError) << Conteudo.toStdString();
    }
}

TEST_F(nUtilConfigTest, ValueFilesThatCannotBeOpenedRaiseTheFileOpenError) {
    EXPECT_THROW(Config().DataFixaData(), EFOpenError) << "read without testing that it exists";
    EXPECT_THROW(Config().DataFixaHora(), EFOpenError);
    // Present at the test, no file at the read.
    CriarPasta(Programa() + "nFisImpNFeLimparPessoa.txt");
    EXPECT_THROW(Config().GetQtdeLimparPessoa(), EFOpenError);
    CriarPasta(Programa() + "projeto.txt");
    EXPECT_THROW(Config().NomeProjeto(), EFOpenError);
}

// Text around the number is trimmed, line breaks included. An absent file and one without a number
// both give 30000.
TEST_F(nUtilConfigTest, LimparPessoaQuantity) {
    struct Case {
        const char* Nome;
        // Without a value no file is created, which differs from an empty file.
        std::optional<QByteArray> Conteudo;
        Integer Esperado;
    };
    const Case Cases[] = {
        {"number", QByteArray(" 500 "), 500},  {"number on lines", QByteArray("\r\n 42\r\n"), 42},
        {"no number", QByteArray("x"), 30000}, {"empty", QByteArray(""), 30000},
        {"absent", std::nullopt, 30000},
    };
    for (const Case& C : Cases) {
        // Clears the previous row's file, so the "absent" row really finds none. Neither tick nor
        // cache is touched between rows.
        QFile::remove(Programa() + "nFisImpNFeLimparPessoa.txt");
        if (C.Conteudo)
            CriarMarcador("nFisImpNFeLimparPessoa.txt", *C.Conteudo);
        EXPECT_EQ(Config().GetQtdeLimparPessoa(), C.Esperado) << C.Nome;
    }
}

TEST_F(nUtilConfigTest, TextValues) {
    EXPECT_EQ(Config().NPSHomologacao(), "");
    CriarMarcador("NPS.txt", " http://nps \r\nsegunda");
    EXPECT_EQ(Config().NPSHomologacao(), " http://nps ") << "first line, untrimmed";
    // NPSHomologacao follows the file at the same tick, while NomeProjeto below sits behind a
    // cached switch.
    testutil::WriteAll(Programa() + "NPS.txt", "\r\nsegunda");
    EXPECT_EQ(Config().NPSHomologacao(), "") << "empty first line";

    EXPECT_EQ(Config().NomeProjeto(), "") << "switch off";
    CriarMarcador("projeto.txt", "  Projeto X \r\n");
    // The question above cached "off", so the new file is seen only once that entry has expired.
    Tick = Tick + 20000;
    EXPECT_EQ(Config().NomeProjeto(), "Projeto X");

    // The value file's name differs in case from the marker's: the same file on the original
    // platform.
    CriarMarcador("APIBIGDATAHomologacao.txt", " https://bigdata/ ");
    EXPECT_EQ(Config().UsoLinkBigData(), "https://bigdata/");

    struct Case {
        QString (TnConfig::*Accessor)();
        const char* Arquivo;
    };
    const Case Cases[] = {
        {&TnConfig::LinkTceHomologacao, "tceesfingeonline"},
        {&TnConfig::LinkAPICertificadoHomologacao, "APICertificado.Homologacao"},
        {&TnConfig::LinkAPITransmissaoSNHomologacao, "APITransmissaoSN.Homologacao"},
        {&TnConfig::LinkAPIDCTFWebHomologacao, "APIDCTFWeb.Homologacao"},
    };
    for (const Case& C : Cases) {
        EXPECT_EQ((Config().*C.Accessor)(), "") << C.Arquivo;
        // The content is the file's own name padded with white space, which proves both the
        // trimming and that the accessor reads its own file.
        CriarMarcador(C.Arquivo, QByteArray("\t") + C.Arquivo + " \r\n");
        Config().LimparCache();
        EXPECT_EQ((Config().*C.Accessor)(), C.Arquivo);
    }

    QString Saida = "lixo";
    EXPECT_FALSE(Config().EhDadosLocalIniEcac(Saida));
    EXPECT_EQ(Saida, "");
    CriarMarcador("DadosLocalEcac.ini");
    Config().LimparCache();
    EXPECT_TRUE(Config().EhDadosLocalIniEcac(Saida));
    // The output is the path of the file, not its content.
    EXPECT_EQ(Saida, Programa() + "DadosLocalEcac.ini");

    // The argument is part of the marker's name: "2.3" asks for integraferias2.3.txt, so "2.4"
    // stays off.
    CriarMarcador("integraferias2.3.txt");
    EXPECT_TRUE(Config().IntegraFeriasSemprePorDias("2.3"));
    EXPECT_FALSE(Config().IntegraFeriasSemprePorDias("2.4"));
}

// The file holds 1 + 3145728 bytes and the result stops at 1048576 characters. The leading P shows
// that the beginning is what is kept.
TEST_F(nUtilConfigTest, ValueFilesAreReadUpToACap) {
    QByteArray Grande = "P";
    Grande.append(3 * 1024 * 1024, 'x');
    CriarMarcador("projeto.txt", Grande);
    const QString Nome = Config().NomeProjeto();
    EXPECT_EQ(Nome.size(), 1024 * 1024);
    EXPECT_TRUE(Nome.startsWith(u'P'));
}

// In this mode the user's folder is Tarnex beside Documents, so Casa/Documents gives Casa/Tarnex/.
TEST_F(nUtilConfigTest, TerminalServerModeMovesTheSwitchFolder) {
    const QString Casa = testutil::TempPath("usuario");
    nUtilConfig::DefinirFontePastaDocumentos([Casa] { return Casa + "/Documents"; });
    EXPECT_EQ(Config().DirUsu(), Programa()) << "not in terminal-server mode";

    CriarMarcador("tsplus");
    // The DirUsu call above has already asked for "tsplus" and cached its absence.
    Config().LimparCache();
    EXPECT_TRUE(Config().EhTSPlus());
    EXPECT_EQ(Config().DirUsu(), Casa + "/Tarnex/");

    // A trailing slash on the documents folder must not change the result, and the new source
    // counts at once, without clearing the cache.
    nUtilConfig::DefinirFontePastaDocumentos([] { return QStringLiteral("/home/usuario/Documents/"); });
    EXPECT_EQ(Config().DirUsu(), "/home/usuario/Tarnex/");
    nUtilConfig::DefinirFontePastaDocumentos([Casa] { return Casa + "/Documents"; });

    // Switches are now asked in the user's folder, "tsplus" still in the program folder.
    CriarPasta(Casa + "/Tarnex");
    // Placed in the program folder on purpose: it must be ignored while the mode is on.
    CriarMarcador("nao.trans");
    Criar(Casa + "/Tarnex/menuesocial");
    EXPECT_FALSE(Config().NaoTrans());
    EXPECT_TRUE(Config().MenueSocial());

    // Moves the marker to the user's folder. If "tsplus" were looked for there, the mode would
    // keep itself on.
    QFile::remove(Programa() + "tsplus");
    Criar(Casa + "/Tarnex/tsplus");
    Tick = Tick + 20000;
    EXPECT_FALSE(Config().EhTSPlus()) << "never probed in the user's folder";
    EXPECT_EQ(Config().DirUsu(), Programa());
}

TEST_F(nUtilConfigTest, IgnorarBackupByInHouseDomainOrOneShotMarker) {
    nUtilConfig::DefinirFonteDominio([] { return QStringLiteral("Escritorio.Tarnex.Local"); });
    EXPECT_FALSE(Config().IgnorarBackup()) << "no in-house names by default";

    // Differs from the domain in letter case, so a match shows that case is ignored. It takes
    // effect at the same tick.
    nUtilConfig::DefinirGruposTrabalhoInternos({"outro.local", "ESCRITORIO.tarnex.local"});
    EXPECT_TRUE(Config().IgnorarBackup());
    EXPECT_TRUE(Config().EhGrupoTrabalhoInterno("escritorio.TARNEX.local"));
    EXPECT_FALSE(Config().EhGrupoTrabalhoInterno(""));

    // With the domain no longer listed, only the marker can give true.
    nUtilConfig::DefinirGruposTrabalhoInternos({"outro.local"});
    CriarMarcador("skip.bkp");
    // The first IgnorarBackup call cached the marker as absent, so that entry has to expire first.
    Tick = Tick + 20000;
    EXPECT_TRUE(Config().IgnorarBackup());
    EXPECT_FALSE(Existe("skip.bkp")) << "one-shot";
}

}  // namespace
