/*
 * Runs real programs through the nUtilArquivo process functions and checks output, exit codes,
 * time limits and clean-up. Two helper programs do the work: one writes chosen chunks and can
 * pause, wait or ignore signals, the other listens on a port. Tests that search by process name
 * start a uniquely named copy, so they can't hit an unrelated process. Fixtures undo settings that
 * reach beyond one test, such as the output cap, the tunnel program's name and the URL opener.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <functional>

#include "TarnexPaths.h"
#include "core/nUtilArquivo.h"
#include "core/nUtilHelp.h"
#include "platform/classes/Registry.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestUtil.h"

namespace {

// Writes its arguments' chunks (escapes \r \n \xHH) with the options of prog_proc_saida.cpp.
const QString SAIDA = QStringLiteral(TARNEX_TEST_HELPERS_DIR "/tarnex_proc_saida");
// Listens on the port of its last argument and answers with its arguments.
const QString ESCUTA = QStringLiteral(TARNEX_TEST_HELPERS_DIR "/tarnex_proc_escuta");

QString Juntar(const QStringList& Lista) {
    return Lista.join(QStringLiteral(" | "));
}

// Returns the message of a platform Exception, or a fixed marker when nothing was thrown. Other
// exception types pass through and fail the test.
QString Mensagem(const std::function<void()>& Acao) {
    try {
        Acao();
    } catch (const Exception& E) {
        return E.Message();
    }
    return QStringLiteral("<sem erro>");
}

// A copy of Programa in TMPDIR under a name no other process has, unique in its first 15
// characters too (the kernel's command name).
QString CopiaUnica(const QString& Programa, const QString& Sufixo) {
    // Process id and counter come first in the name: process 4321 gives its first copy with suffix
    // "espera" the name t4321n1_espera. The part that differs thus falls within the first
    // characters.
    static int Contador = 0;
    const QString Destino =
        rtl::TempFolder() +
        QStringLiteral("t%1n%2_%3").arg(QCoreApplication::applicationPid()).arg(++Contador).arg(Sufixo);
    // QFile::copy refuses to overwrite an existing file.
    QFile::remove(Destino);
    EXPECT_TRUE(QFile::copy(Programa, Destino)) << Programa.toStdString();
    return Destino;
}

using testutil::Aguardar;

bool ProcessoExiste(qint64 Pid) {
    // An ended process that its parent hasn't collected still answers signal 0, so false means
    // that it was collected too.
    return ::kill(pid_t(Pid), 0) == 0;
}

quint16 PortaLivre() {
    QTcpServer S;
    // Port 0 lets the system choose. The listener closes when S is destroyed on return, which
    // frees the port for the program under test.
    EXPECT_TRUE(S.listen(QHostAddress::LocalHost, 0));
    return S.serverPort();
}

// ---- Captured output ----------------------------------------------------------------------

TEST(ProcessosExecutarComando, DevolveASaidaCombinadaSemShell) {
    struct Caso {
        QString programa;
        QStringList args;
        QString esperado;
    };
    // Output is kept as written, with LF and not CR LF. The last row shows that a program that
    // can't start gives an empty text and no exception.
    const Caso Casos[] = {
        {"echo", {"abc"}, "abc\n"},
        // arguments reach the program as given: no shell expands or splits them
        {"echo", {"a  b", "$HOME", "*", "x;y"}, "a  b $HOME * x;y\n"},
        // standard error joins standard output in the order written
        {SAIDA, {R"(x\n)", "--erro", R"(y\n)", "--saida", R"(z\n)"}, "x\ny\nz\n"},
        // 8-bit output is Windows-1252
        {SAIDA, {R"(\xE7\xE3\x80)"}, QString::fromUtf8("çã€")},
        {QStringLiteral("/nao/existe/programa"), {}, ""},
    };
    for (const Caso& C : Casos)
        EXPECT_EQ(nUtilArquivo::ExecutarComando(C.programa, C.args, rtl::TempFolder()), C.esperado)
            << C.programa.toStdString() << " " << Juntar(C.args).toStdString();
}

TEST(ProcessosExecutarComando, RodaNaPastaDadaEDrenaSaidaGrande) {
    const QString Pasta = rtl::TempFolder() + "pasta_cmd";
    ASSERT_TRUE(QDir().mkpath(Pasta));
    // The canonical path is expected because pwd may report the folder with symbolic links
    // resolved.
    EXPECT_EQ(nUtilArquivo::ExecutarComando("pwd", {}, Pasta), QDir(Pasta).canonicalPath() + "\n");
    // far more than a pipe holds: a runner that waits before reading never returns
    const QString Grande = nUtilArquivo::ExecutarComando(SAIDA, {"--repetir", "3000000", "x"}, QString());
    // The size shows that nothing was lost, the count below that nothing else got mixed in.
    EXPECT_EQ(Grande.size(), 3000000);
    EXPECT_EQ(Grande.count(u'x'), 3000000);
}

TEST(ProcessosExecutarCapturarSaida, RenderizaComoConsoleOuBruto) {
    struct Caso {
        QStringList pecas;
        bool bruto;
        QString esperado;
    };
    // In "100%\r20\n" the CR goes back to the start and "20" overwrites two characters; the rest
    // of "100%" isn't kept, as it would be on a real terminal. In "abc\n50%\r" the CR discards the
    // unfinished 50%, and the end of the output doesn't bring it back.
    const Caso Casos[] = {
        {{R"(10%\r20%\r100%\n)"}, false, "100%\r\n"},
        {{R"(10%\r20%\r100%\n)"}, true, "10%\r20%\r100%\n"},
        // chunks that arrive apart render the same
        {{"--pausa", "20", R"(10%\r)", R"(20%\r)", R"(100%)", R"(\n)"}, false, "100%\r\n"},
        // a last line that a CR reset and nothing rewrote is dropped
        {{R"(abc\n50%\r)"}, false, "abc\r\n"},
        // the line ends where the last overwrite ended
        {{R"(100%\r20\n)"}, false, "20\r\n"},
        {{R"(100%\r20)"}, false, "20"},
        {{R"(a\r\nb\n\nc)"}, false, "a\r\nb\r\n\r\nc"},
        // console bytes are the characters of the same code, raw bytes Windows-1252
        {{R"(\xE7\x80)"}, false, QString(QChar(0xE7)) + QChar(0x80)},
        {{R"(\xE7\x80)"}, true, QString::fromUtf8("ç€")},
        {{}, false, ""},
    };
    for (const Caso& C : Casos) {
        // Old content that must be replaced, also by the row that writes nothing.
        QString Saida = "<antes>";
        EXPECT_EQ(nUtilArquivo::ExecutarCapturarSaida(SAIDA, C.pecas, Saida, C.bruto), 0);
        EXPECT_EQ(Saida, C.esperado) << Juntar(C.pecas).toStdString() << (C.bruto ? " bruto" : " console");
    }
}

TEST(ProcessosExecutarCapturarSaida, DevolveOCodigoDeSaidaOuMenosUm) {
    QString Saida;
    EXPECT_EQ(nUtilArquivo::ExecutarCapturarSaida(SAIDA, {"--codigo", "3", R"(ok\n)"}, Saida, false), 3);
    EXPECT_EQ(Saida, "ok\r\n");
    Saida = "<antes>";
    // A failed start gives -1, and the text from before the call is cleared.
    EXPECT_EQ(nUtilArquivo::ExecutarCapturarSaida("/nao/existe/programa", {}, Saida, true), -1);
    EXPECT_EQ(Saida, "");
}

// ---- Output by line -----------------------------------------------------------------------

TEST(ProcessosExecutarComSaidaPorLinha, CortaAsLinhas) {
    struct Caso {
        QStringList pecas;
        QStringList linhas;
    };
    // CR, LF and CR LF each end one line. In "p\r\r\n" the first CR ends "p", and the second CR
    // with its LF ends a single empty line. In the paused row the LF that opens the second chunk
    // belongs to the CR before it, so no empty line appears between a and b. A final CR ends "z"
    // without adding an empty line.
    const Caso Casos[] = {
        {{R"(a\r\nb\nc)"}, {"a", "b", "c"}},
        // a CR at the end of a chunk waits for the LF of the next one
        {{"--pausa", "30", R"(a\r)", R"(\nb\r)", R"(x\n)"}, {"a", "b", "x"}},
        {{R"(a\rb\n)"}, {"a", "b"}},
        {{R"(\n\nz\r)"}, {"", "", "z"}},
        {{R"(p\r\r\n)"}, {"p", ""}},
        {{}, {}},
    };
    for (const Caso& C : Casos) {
        QStringList Linhas;
        // The callback leaves its second argument alone, which lets the run go on.
        const Integer R = nUtilArquivo::ExecutarComSaidaPorLinha(
            SAIDA, C.pecas, [&](const QString& L, bool&) { Linhas << L; });
        EXPECT_EQ(R, 0) << Juntar(C.pecas).toStdString();
        EXPECT_EQ(Linhas, C.linhas) << Juntar(C.pecas).toStdString() << " -> "
                                    << Juntar(Linhas).toStdString();
    }
}

TEST(ProcessosExecutarComSaidaPorLinha, CodigoDeSaidaMuitasLinhasEFalhaAoIniciar) {
    int Quantas = 0;
    // Exit code and line count are checked together: every one of the 20,000 lines must have been
    // delivered by the time the call returns.
    EXPECT_EQ(
        nUtilArquivo::ExecutarComSaidaPorLinha(SAIDA, {"--codigo", "5", "--repetir", "20000", R"(linha\n)"},
                                               [&](const QString& L, bool&) { Quantas += L == "linha"; }),
        5);
    EXPECT_EQ(Quantas, 20000);
    bool Chamou = false;
    // By line, a failed start gives -2, unlike the -1 of the other runners, and the callback isn't
    // called.
    EXPECT_EQ(nUtilArquivo::ExecutarComSaidaPorLinha("/nao/existe/programa", {},
                                                     [&](const QString&, bool&) { Chamou = true; }),
              -2);
    EXPECT_FALSE(Chamou);
}

TEST(ProcessosExecutarComSaidaPorLinha, AbortarEncerraOProgramaComCodigo1223) {
    QStringList Linhas;
    // The helper writes its process id first, then a and b, and then waits 60 seconds before c.
    // Stopping is therefore the only quick way out of the call.
    const Integer R = nUtilArquivo::ExecutarComSaidaPorLinha(
        SAIDA, {"--pid", R"(a\r\nb\n)", "--esperar", "60", R"(c\n)"}, [&](const QString& L, bool& Abortar) {
            Linhas << L;
            // Assigned for each line, so it is false for the process id and true for "a".
            Abortar = L == "a";
        });
    EXPECT_EQ(R, 1223);
    // Just the id and "a" arrive: "b" isn't delivered once the callback has asked to stop, even if
    // it had already been read.
    ASSERT_EQ(Linhas.size(), 2) << Juntar(Linhas).toStdString();
    EXPECT_EQ(Linhas[1], "a");
    // On return the program must be gone, not merely signalled.
    EXPECT_FALSE(ProcessoExiste(Linhas[0].toLongLong()));
}

TEST(ProcessosExecutarComSaidaPorLinha, EventoQueLevantaEncerraOProgramaEPassaAExcecao) {
    QString Pid;
    const QString Msg = Mensagem([&] {
        // The first line gives the process id and the second makes the callback throw while the
        // program still has 60 seconds to wait.
        nUtilArquivo::ExecutarComSaidaPorLinha(SAIDA, {"--pid", R"(a\n)", "--esperar", "60"},
                                               [&](const QString& L, bool&) {
                                                   if (Pid.isEmpty())
                                                       Pid = L;
                                                   else
                                                       throw EConvertError("falhou em " + L);
                                               });
    });
    EXPECT_EQ(Msg, "falhou em a");
    ASSERT_FALSE(Pid.isEmpty());
    // The program has to be ended before the exception leaves the call, or it would run on with
    // nobody waiting for it.
    EXPECT_FALSE(ProcessoExiste(Pid.toLongLong()));
}

// ---- Start and wait ------------------------------------------------------------------------

// ---- Output cap of the plain runs ------------------------------------------------------------

class ProcessosLimiteSaidaComando : public ::testing::Test {
protected:
    // The cap applies to later runs as well. Any value below 1 brings the default back, so 0
    // undoes what a test has set.
    void TearDown() override { nUtilArquivo::DefinirLimiteSaidaComando(0); }
};

TEST_F(ProcessosLimiteSaidaComando, GuardaOInicioEOProgramaVaiAteOFim) {
    // 16 shifted by 20 bits is 16,777,216 bytes, the default cap.
    EXPECT_EQ(nUtilArquivo::LimiteSaidaComando(), Int64(16) << 20);
    nUtilArquivo::DefinirLimiteSaidaComando(1000);
    // three million bytes, then an exit code only a program that was never blocked reaches
    const QStringList Falante = {"--codigo", "7", "--repetir", "3000000", "x", "--erro", R"(fim\n)"};
    // The 3,000,000 x's fill the cap first, so "fim" comes too late to be kept.
    EXPECT_EQ(nUtilArquivo::ExecutarComando(SAIDA, Falante, QString()), QString(1000, u'x'));
    for (const bool Bruto : {true, false}) {
        QString Saida;
        // Code 7 shows that the program was neither stopped at the cap nor left blocked on a full
        // pipe.
        EXPECT_EQ(nUtilArquivo::ExecutarCapturarSaida(SAIDA, Falante, Saida, Bruto), 7) << Bruto;
        EXPECT_EQ(Saida, QString(1000, u'x')) << Bruto;
    }
    // below 1: the default again
    nUtilArquivo::DefinirLimiteSaidaComando(-5);
    EXPECT_EQ(nUtilArquivo::LimiteSaidaComando(), Int64(16) << 20);
}

TEST_F(ProcessosLimiteSaidaComando, LinhaMaiorQueOLimiteVemEmPedacos) {
    // For output by line, the cap bounds the length of one piece and not the total, so nothing is
    // dropped.
    nUtilArquivo::DefinirLimiteSaidaComando(10);
    QStringList Linhas;
    const Integer R = nUtilArquivo::ExecutarComSaidaPorLinha(
        SAIDA,
        {"--repetir", "25", "x", R"(\nab\r\n)", "--repetir", "10", "y", R"(\r\n)", "--repetir", "12", "z"},
        [&](const QString& L, bool&) { Linhas << L; });
    EXPECT_EQ(R, 0);
    // 25 x's come as 10, 10 and 5. The 10 y's fit exactly, and the CR LF after them must not add
    // an empty line. The 12 z's have no line end and still arrive, as 10 and 2.
    const QStringList Esperado = {QString(10, u'x'),
                                  QString(10, u'x'),
                                  QString(5, u'x'),
                                  "ab",
                                  QString(10, u'y'),
                                  QString(10, u'z'),
                                  "zz"};
    EXPECT_EQ(Linhas, Esperado) << Juntar(Linhas).toStdString();
}

TEST(ProcessosExecutarEAguardar, DevolveOCodigoOuMenosUm) {
    EXPECT_EQ(nUtilArquivo::ExecutarEAguardar(SAIDA, {"--codigo", "7"}, 10000), 7);
    // A limit of -1 means waiting without one.
    EXPECT_EQ(nUtilArquivo::ExecutarEAguardar(SAIDA, {"--codigo", "9"}, -1), 9);
    EXPECT_EQ(nUtilArquivo::ExecutarEAguardar("/nao/existe/programa", {}, 10000), -1);
    EXPECT_EQ(nUtilArquivo::ExecutarEAguardar("", {}, 10000), -1);
}

TEST(ProcessosExecutarEAguardar, PassadoOLimiteDevolveMenosUmEOProgramaSegue) {
    const QString Copia = CopiaUnica(SAIDA, "espera");
    const QString Nome = QFileInfo(Copia).fileName();
    // 50 ms is far shorter than the 60 seconds the program waits. The -1 is the same as for a
    // failed start, so the lookup by name below is what shows that it was started.
    EXPECT_EQ(nUtilArquivo::ExecutarEAguardar(Copia, {"--esperar", "60"}, 50), -1);
    const Cardinal Pid = nUtilArquivo::PegarIdProcesso(Nome);
    ASSERT_NE(Pid, 0u) << "o programa devia seguir rodando";
    // Also the clean-up: without it the copy would go on running for up to a minute.
    EXPECT_TRUE(nUtilArquivo::FinalizarProcesso(Pid));
    EXPECT_EQ(nUtilArquivo::PegarIdProcesso(Nome), 0u);
}

TEST(ProcessosExecutarPrograma, IniciaSemEsperar) {
    const QString Copia = CopiaUnica(SAIDA, "solto");
    const QString Nome = QFileInfo(Copia).fileName();
    ASSERT_TRUE(nUtilArquivo::ExecutarPrograma(Copia, {"--esperar", "60"}));
    // The call returns without waiting, so the process may need a moment to appear under its name.
    ASSERT_TRUE(Aguardar([&] { return nUtilArquivo::PegarIdProcesso(Nome) != 0; }));
    EXPECT_TRUE(nUtilArquivo::FinalizarProcesso(nUtilArquivo::PegarIdProcesso(Nome)));
    EXPECT_FALSE(nUtilArquivo::ExecutarPrograma("/nao/existe/programa", {}));
    EXPECT_FALSE(nUtilArquivo::ExecutarPrograma("", {}));
}

// ---- Processes -----------------------------------------------------------------------------

TEST(ProcessosPegarIdProcesso, AchaUmSleepIniciadoPeloNomeInteiro) {
    const QString Sleep = QStandardPaths::findExecutable("sleep");
    ASSERT_FALSE(Sleep.isEmpty());
    // longer than the 15 characters the kernel keeps as the command name
    const QString Copia = CopiaUnica(Sleep, "sono_nome_longo");
    const QString Nome = QFileInfo(Copia).fileName();
    // Nothing has been started yet, so a match here would mean that the name isn't unique.
    EXPECT_EQ(nUtilArquivo::PegarIdProcesso(Nome), 0u);

    QProcess P;
    P.start(Copia, {"30"});
    ASSERT_TRUE(P.waitForStarted());
    EXPECT_EQ(nUtilArquivo::PegarIdProcesso(Nome), Cardinal(P.processId()));
    // The name cut to 15 characters equals what the kernel keeps, so a search that relied on the
    // kernel's name would wrongly find the process.
    EXPECT_EQ(nUtilArquivo::PegarIdProcesso(Nome.left(15)), 0u);
    EXPECT_EQ(nUtilArquivo::PegarIdProcesso(Nome + "x"), 0u);
    EXPECT_EQ(nUtilArquivo::PegarIdProcesso(""), 0u);

    EXPECT_TRUE(nUtilArquivo::FinalizarProcesso(Cardinal(P.processId())));
    // Asked before waitForFinished, so a process that has ended but may not have been collected
    // yet must not be reported as running.
    EXPECT_EQ(nUtilArquivo::PegarIdProcesso(Nome), 0u) << "um processo encerrado não roda";
    EXPECT_TRUE(P.waitForFinished(10000));
}

TEST(ProcessosFinalizarProcesso, ProcessoInexistenteDaTrue) {
    QFile Max("/proc/sys/kernel/pid_max");
    ASSERT_TRUE(Max.open(QIODevice::ReadOnly));
    // Linux gives out no process id above pid_max, so one more than it can't belong to a process.
    const Cardinal AlemDoMaximo = Max.readAll().trimmed().toUInt() + 1;
    EXPECT_TRUE(nUtilArquivo::FinalizarProcesso(AlemDoMaximo));

    QProcess P;
    P.start(SAIDA, {});
    ASSERT_TRUE(P.waitForFinished(10000));
    // This process ended and was collected, so there is nothing left to stop and the answer is
    // true again.
    EXPECT_TRUE(nUtilArquivo::FinalizarProcesso(Cardinal(P.processId())));
}

TEST(ProcessosFinalizarProcesso, SemPermissaoDaFalseENaoSinaliza) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the check as another user";
    QProcess Alvo;
    Alvo.start(SAIDA, {"--esperar", "60"});
    ASSERT_TRUE(Alvo.waitForStarted());
    // Read before the fork, so the child needs nothing but this number from the parent's objects.
    const Cardinal Pid = Cardinal(Alvo.processId());
    // the child only makes system calls before _exit: safe after fork in a threaded process
    const pid_t Filho = ::fork();
    // The exit code carries the child's answer: 0 when the request was refused as expected, 1 when
    // it claimed success, 2 when the user couldn't be changed. The group must change first,
    // because after setuid the process no longer has the right to do it.
    if (Filho == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(nUtilArquivo::FinalizarProcesso(Pid) ? 1 : 0);
    }
    ASSERT_GT(Filho, 0);
    int Status = 0;
    ASSERT_EQ(::waitpid(Filho, &Status, 0), Filho);
    ASSERT_TRUE(WIFEXITED(Status));
    // Separates a failed setup from a wrong answer.
    ASSERT_NE(WEXITSTATUS(Status), 2) << "could not change to the user nobody";
    EXPECT_EQ(WEXITSTATUS(Status), 0) << "FinalizarProcesso answered True without permission";
    EXPECT_EQ(Alvo.state(), QProcess::Running);
    // QProcess updates its state when it handles events, so the line above could miss a recent
    // end. This wait gives a signal time to show, and it has to run out.
    EXPECT_FALSE(Alvo.waitForFinished(50));
    Alvo.kill();
    EXPECT_TRUE(Alvo.waitForFinished(10000));
}

TEST(ProcessosFinalizarProcesso, QuemIgnoraSIGTERMEMorto) {
    QProcess P;
    P.start(SAIDA, {"--ignorar-term", R"(pronto\n)", "--esperar", "60"});
    ASSERT_TRUE(P.waitForStarted());
    // Waits for the helper's "pronto" line, written once SIGTERM is being ignored; a signal sent
    // earlier could end it the ordinary way. Text already buffered is checked first, since
    // waitForReadyRead reports only new data.
    ASSERT_TRUE(Aguardar([&] { return P.canReadLine() || (P.waitForReadyRead(100) && P.canReadLine()); }));
    EXPECT_TRUE(nUtilArquivo::FinalizarProcesso(Cardinal(P.processId())));
    ASSERT_TRUE(P.waitForFinished(10000));
    // CrashExit means that a signal ended the program. As it ignores SIGTERM, a stronger one must
    // have followed.
    EXPECT_EQ(P.exitStatus(), QProcess::CrashExit);
}

TEST(ProcessosPortaAberta, SoParaUmaPortaEscutando) {
    QTcpServer Servidor;
    ASSERT_TRUE(Servidor.listen(QHostAddress::LocalHost, 0));
    const Integer Porta = Servidor.serverPort();
    EXPECT_TRUE(nUtilArquivo::PortaAberta("127.0.0.1", Porta));
    // The host name is matched without regard to case.
    EXPECT_TRUE(nUtilArquivo::PortaAberta("LocalHost", Porta));
    EXPECT_FALSE(nUtilArquivo::PortaAberta("", Porta));
    Servidor.close();
    EXPECT_FALSE(nUtilArquivo::PortaAberta("127.0.0.1", Porta));
    EXPECT_FALSE(nUtilArquivo::PortaAberta("127.0.0.1", 0));
    // 70000 is above 65535 and must be refused; cut to 16 bits it would be asked as port 4464.
    EXPECT_FALSE(nUtilArquivo::PortaAberta("127.0.0.1", 70000));
}

// ---- Tunnel --------------------------------------------------------------------------------

class ProcessosExecZebedee : public ::testing::Test {
protected:
    void SetUp() override {
        // The tunnel program is looked for here and its copy is created here too, so the tests put
        // files beside the test program.
        FPasta = rtl::ProgramFolder() + "/";
        FPorta = PortaLivre();
        ASSERT_NE(FPorta, 0);
    }
    void TearDown() override {
        for (const QString& Nome : FCopias) {
            // 0 means that the copy isn't running, as in the tests that expect an error. Processes
            // are ended before their files are deleted.
            if (const Cardinal Pid = nUtilArquivo::PegarIdProcesso(Nome)) {
                EXPECT_TRUE(nUtilArquivo::FinalizarProcesso(Pid));
            }
        }
        // The patterns cover the program files as well as the copies, whose names start the same
        // way.
        for (const QString& Nome : QDir(FPasta).entryList({"zebedee*", "tunel*"}, QDir::Files))
            QFile::remove(FPasta + Nome);
        // An empty name brings back the default, "zebedee".
        nUtilArquivo::DefinirProgramaZebedee(QString());
    }
    // Repeats how ExecZebedee names its copy: program, CRC-16 of the whole argument text, port.
    // Argumentos must therefore match the final command line to the character, or the test would
    // look for another name. The name is also noted for TearDown to stop.
    QString Copia(const QString& Programa, const QString& Argumentos) {
        const QString Nome = Programa + nUtilArquivo::CRC16Texto(Argumentos) + QString::number(FPorta);
        FCopias << Nome;
        return Nome;
    }
    QString Prefixo(const QString& Servidor, const QString& Alvo) const {
        return QStringLiteral("ExecZebedee(%1, %2, %3)").arg(Servidor).arg(FPorta).arg(Alvo);
    }
    // The arguments the listening copy answers with.
    QStringList ArgumentosDaCopia() const {
        QTcpSocket S;
        S.connectToHost(QHostAddress::LocalHost, FPorta);
        // A marker instead of a list of arguments, so the caller's comparison fails with a
        // readable reason.
        if (!S.waitForConnected(5000))
            return {"<sem conexão>"};
        // The empty body is enough: the data gathers in the socket until the other side closes or
        // 5 seconds pass without any.
        while (S.waitForReadyRead(5000)) {
        }
        return QString::fromUtf8(S.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    QString FPasta;
    quint16 FPorta = 0;
    QStringList FCopias;
};

TEST_F(ProcessosExecZebedee, IniciaACopiaComOsArgumentosEDepoisNaoFazNada) {
    // The listening helper takes the tunnel program's place, so the arguments can be read back
    // over the port.
    ASSERT_TRUE(QFile::copy(ESCUTA, FPasta + "zebedee"));
    const QString Alvo = "central:3050";
    // The port and the target are joined and added after the server text, as in "-v srv
    // 40000:central:3050".
    const QString Nome = Copia("zebedee", QStringLiteral("-v srv %1:%2").arg(FPorta).arg(Alvo));

    nUtilArquivo::ExecZebedee("-v srv", FPorta, Alvo);
    EXPECT_TRUE(QFileInfo(FPasta + Nome).isExecutable()) << Nome.toStdString();
    ASSERT_TRUE(Aguardar([&] { return nUtilArquivo::PortaAberta("127.0.0.1", FPorta); }));
    // The server text is split at its blank, so the program receives three arguments.
    EXPECT_EQ(ArgumentosDaCopia(), QStringList({"-v", "srv", QStringLiteral("%1:%2").arg(FPorta).arg(Alvo)}));
    const Cardinal Pid = nUtilArquivo::PegarIdProcesso(Nome);
    EXPECT_NE(Pid, 0u);

    // already up: nothing is looked for, copied or started
    ASSERT_TRUE(QFile::remove(FPasta + "zebedee"));
    EXPECT_EQ(Mensagem([&] { nUtilArquivo::ExecZebedee("-v srv", FPorta, Alvo); }), "<sem erro>");
    // The same id shows that the first process was reused and no second one started.
    EXPECT_EQ(nUtilArquivo::PegarIdProcesso(Nome), Pid);
}

TEST_F(ProcessosExecZebedee, PortaDeOutroAplicativoLevanta) {
    ASSERT_TRUE(QFile::copy(ESCUTA, FPasta + "zebedee"));
    QTcpServer Outro;
    // This listener belongs to the test process, so the port is open while no copy of the tunnel
    // is running.
    ASSERT_TRUE(Outro.listen(QHostAddress::LocalHost, FPorta));
    EXPECT_EQ(
        Mensagem([&] { nUtilArquivo::ExecZebedee("srv", FPorta, "alvo"); }),
        Prefixo("srv", "alvo") +
            QStringLiteral("\r\n\r\nA porta %1 esta sendo utilizado por outro aplicativo.").arg(FPorta));
    // The port is checked before anything is copied, so the refusal leaves no file behind.
    EXPECT_FALSE(QFileInfo::exists(FPasta + Copia("zebedee", QStringLiteral("srv %1:alvo").arg(FPorta))));
}

TEST_F(ProcessosExecZebedee, ProgramaAusenteLevanta) {
    for (const QString& Programa : {QStringLiteral("zebedee"), QStringLiteral("tunel")}) {
        // An empty name selects the default, so the loop covers both the default and a chosen
        // program; the message must name the one in use.
        nUtilArquivo::DefinirProgramaZebedee(Programa == "zebedee" ? QString() : Programa);
        EXPECT_EQ(Mensagem([&] { nUtilArquivo::ExecZebedee("srv", FPorta, "alvo"); }),
                  Prefixo("srv", "alvo") + "\r\n\r\nArquivo " + FPasta + Programa + " não encontrado.");
    }
}

TEST_F(ProcessosExecZebedee, CopiaOProgramaDaPastaDeProgramas) {
    const QString Programas = rtl::TempFolder() + "programas";
    QDir().mkpath(Programas + "/zebedee");
    // The source lies in a subfolder named after the program, below the folder that the registry
    // value gives.
    ASSERT_TRUE(QFile::copy(ESCUTA, Programas + "/zebedee/zebedee"));
    const QString Chave = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(Reg.OpenKey(Chave, true));
        // The value ends in a backslash, which the path built from it has to cope with.
        Reg.WriteString("ProgramFilesDir", Programas + "\\");
    }
    nUtilArquivo::DefinirProgramaZebedee("zebedee");
    const QString Nome = Copia("zebedee", QStringLiteral("srv %1:alvo").arg(FPorta));
    // The message is kept and checked later, so the registry value is removed even if the call
    // throws.
    const QString Msg = Mensagem([&] { nUtilArquivo::ExecZebedee("srv", FPorta, "alvo"); });
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (Reg.OpenKey(Chave, false))
            Reg.DeleteValue("ProgramFilesDir");
    }
    EXPECT_EQ(Msg, "<sem erro>");
    // The program itself is brought into the program folder first, and the copy with the longer
    // name runs from there.
    EXPECT_TRUE(QFileInfo(FPasta + "zebedee").isExecutable());
    EXPECT_TRUE(Aguardar([&] { return nUtilArquivo::PegarIdProcesso(Nome) != 0; }));
}

// ---- Desktop -------------------------------------------------------------------------------

class ProcessosAbrirArquivo : public ::testing::Test {
protected:
    void SetUp() override {
        // The opener captures this fixture and records the address instead of opening it. TearDown
        // has to remove it, or it would point to a destroyed object.
        nUtilHelp::DefinirAbridorUrl([this](const QUrl& Url) {
            FAbertos << Url.toString();
            return true;
        });
    }
    void TearDown() override {
        nUtilHelp::DefinirAbridorUrl({});
        nUtilArquivo::ResetarGanchosArquivo();
    }
    QStringList FAbertos;
    // Static so that the hook can be a lambda without captures. It outlives each test, so the test
    // that uses it clears it first.
    static inline QStringList GanchoRecebeu;
};

TEST_F(ProcessosAbrirArquivo, AbreOArquivoOuSuaPastaPeloAbridor) {
    const QString Dir = rtl::TempFolder() + "abrir";
    // An empty name opens nothing; for the folder call it must not end up as the current
    // directory.
    nUtilArquivo::AbrirArquivo("");
    nUtilArquivo::AbrirPastaArquivo("");
    EXPECT_TRUE(FAbertos.isEmpty());

    // The files aren't created, so the address has to come from the name alone. The blank in the
    // first name checks that it is built as a local file address, and the relative one is resolved
    // against the current directory.
    nUtilArquivo::AbrirArquivo(Dir + "/nota fiscal.pdf");
    nUtilArquivo::AbrirPastaArquivo(Dir + "/sub/relatorio.txt");
    nUtilArquivo::AbrirArquivo("relativo.txt");
    EXPECT_EQ(
        FAbertos,
        QStringList({QUrl::fromLocalFile(Dir + "/nota fiscal.pdf").toString(),
                     QUrl::fromLocalFile(Dir + "/sub").toString(),
                     QUrl::fromLocalFile(QDir::current().absoluteFilePath("relativo.txt")).toString()}));
}

TEST_F(ProcessosAbrirArquivo, GanchoInstaladoRecebeONome) {
    GanchoRecebeu.clear();
    // The hook takes the place of the opener, for files as well as for folders: the folder call
    // passes it "/x/y", and the opener's own list stays empty.
    nUtilArquivo::AbrirArquivoProc.Definir([](const QString& Arquivo) { GanchoRecebeu << Arquivo; });
    nUtilArquivo::AbrirArquivo("/x/a.txt");
    nUtilArquivo::AbrirPastaArquivo("/x/y/b.txt");
    EXPECT_EQ(GanchoRecebeu, QStringList({"/x/a.txt", "/x/y"}));
    EXPECT_TRUE(FAbertos.isEmpty());
}

}  // namespace
