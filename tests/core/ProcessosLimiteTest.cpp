// Runs with a time limit, an output cap and extra environment (ExecutarCapturarSaida's options).
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <functional>

#include "core/nUtilArquivo/Processos.h"
#include "tests/support/TestUtil.h"

namespace {

using nUtilArquivo::TOpcoesExecucao;
using nUtilArquivo::TResultadoExecucao;

// A /bin/sh script in TMPDIR, executable.
QString Script(const QString& Nome, const QByteArray& Corpo) {
    // Without the execute permission set below the script couldn't be started; the first line
    // names the shell that runs it.
    const QString Caminho = testutil::TempPath(Nome);
    testutil::WriteAll(Caminho, "#!/bin/sh\n" + Corpo);
    QFile::setPermissions(Caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Caminho;
}

// Puts the options before the raw flag, so a test that wants the console form can leave the flag
// out.
TResultadoExecucao Executar(const QString& Programa, const QStringList& Argumentos, QString& Saida,
                            const TOpcoesExecucao& Opcoes, bool Bruto = false) {
    return nUtilArquivo::ExecutarCapturarSaida(Programa, Argumentos, Saida, Bruto, Opcoes);
}

using testutil::Aguardar;

// The process id a script wrote into the file.
pid_t PidGravado(const QString& Arquivo) {
    // Gives 0 when the text isn't a number, which callers can tell from a real process id.
    return pid_t(testutil::ReadAll(Arquivo).trimmed().toInt());
}

bool Vivo(pid_t Pid) {
    // Signal 0 delivers nothing and just tests whether the process can be signalled. The check for
    // a positive id is needed because kill takes 0 and negative ids as process groups.
    return Pid > 0 && ::kill(Pid, 0) == 0;
}

TEST(ProcessosLimiteTempo, TimeOutKillsTheProgramAndItsChildren) {
    const QString Pids = testutil::TempPath("limite-pids.txt");
    // The script leaves one sleep in the background, records its id and then blocks in a second
    // one. Killing the shell alone would leave the first sleep running.
    const QString Programa = Script("pendura.sh",
                                    "echo inicio\n"
                                    "sleep 60 &\n"
                                    "echo $! > \"$1\"\n"
                                    "sleep 60\n"
                                    "echo nunca\n");
    TOpcoesExecucao Opcoes;
    Opcoes.LimiteMs = 300;
    QString Saida;
    const TResultadoExecucao R = Executar(Programa, {Pids}, Saida, Opcoes);
    EXPECT_TRUE(R.Iniciou);
    EXPECT_TRUE(R.EstourouTempo);
    EXPECT_EQ(R.Codigo, -1);
    EXPECT_FALSE(R.SaidaCortada);
    // What was written before the limit is kept, and in console form its LF becomes CR LF.
    EXPECT_EQ(Saida, QStringLiteral("inicio\r\n"));
    const pid_t Neto = PidGravado(Pids);
    ASSERT_GT(Neto, 0);
    // Polls because the background process may take a moment to disappear after the run has
    // returned.
    EXPECT_TRUE(Aguardar([Neto] { return !Vivo(Neto); })) << "the background child was left running";
}

TEST(ProcessosLimiteTempo, EndedProgramReturnsWhileAChildStillHoldsTheOutput) {
    const QString Pids = testutil::TempPath("filho-pids.txt");
    const QString Programa = Script("deixa-filho.sh",
                                    "sleep 60 &\n"
                                    "echo $! > \"$1\"\n"
                                    "echo pronto\n"
                                    "exit 4\n");
    TOpcoesExecucao Opcoes;
    // Half the child's 60 seconds. The child inherits the output pipe, so a runner that waits for
    // the pipe to close would reach this limit and report a time out.
    Opcoes.LimiteMs = 30000;
    QString Saida;
    const TResultadoExecucao R = Executar(Programa, {Pids}, Saida, Opcoes);
    const pid_t Neto = PidGravado(Pids);
    EXPECT_FALSE(R.EstourouTempo);
    EXPECT_EQ(R.Codigo, 4);
    EXPECT_EQ(Saida, QStringLiteral("pronto\r\n"));
    // A normal end doesn't promise to kill the children, so the test ends the sleep itself.
    if (Vivo(Neto))
        ::kill(Neto, SIGKILL);
}

TEST(ProcessosLimiteSaida, CapKeepsTheFirstBytesAndTheProgramRunsToItsEnd) {
    // Five megabytes of "x", then a line and an exit code that only a program that was never
    // blocked reaches.
    const QString Programa = Script("falante.sh",
                                    "head -c 5000000 /dev/zero | tr '\\0' x\n"
                                    "echo\n"
                                    "echo fim >&2\n"
                                    "exit 7\n");
    struct TCaso {
        Int64 Limite;
        qsizetype Tamanho;
        bool Cortada;
    };
    // Zero keeps nothing and -1 sets no cap. The full output is 5,000,000 x's, a LF and "fim" with
    // its LF, so 5,000,005 characters. A cap of exactly that size must not report a cut.
    const TCaso Casos[] = {
        {1000, 1000, true},
        {0, 0, true},
        {-1, 5000000 + 5, false},   // everything: the x's, LF, "fim" LF
        {5000005, 5000005, false},  // exactly what was written
    };
    for (const TCaso& C : Casos) {
        TOpcoesExecucao Opcoes;
        Opcoes.LimiteSaida = C.Limite;
        // Ends the run if the program blocks on a full pipe, so a broken drain fails the test
        // instead of hanging it.
        Opcoes.LimiteMs = 60000;
        QString Saida;
        const TResultadoExecucao R = Executar(Programa, {}, Saida, Opcoes, true);
        // The code is reached after the last write, so it proves that the output was read to the
        // end even when little of it was kept.
        EXPECT_EQ(R.Codigo, 7) << C.Limite;
        EXPECT_FALSE(R.EstourouTempo) << C.Limite;
        EXPECT_EQ(R.SaidaCortada, C.Cortada) << C.Limite;
        EXPECT_EQ(Saida.size(), C.Tamanho) << C.Limite;
        EXPECT_EQ(Saida.count(u'x'), std::min<qsizetype>(C.Tamanho, 5000000)) << C.Limite;
    }
}

TEST(ProcessosLimiteSaida, KeptOutputIsRenderedLikeTheConsole) {
    // The shell's printf turns %% into % and handles the \r and \n itself; the doubled backslashes
    // are for C++.
    const QString Programa = Script("console.sh", "printf '10%%\\r20%%\\r100%%\\nabc'\n");
    QString Saida;
    EXPECT_EQ(Executar(Programa, {}, Saida, {}).Codigo, 0);
    // Each CR goes back to the start of the line, so 10% and 20% are overwritten and just the last
    // text is left.
    EXPECT_EQ(Saida, QStringLiteral("100%\r\nabc"));
    EXPECT_EQ(Executar(Programa, {}, Saida, {}, true).Codigo, 0);
    EXPECT_EQ(Saida, QStringLiteral("10%\r20%\r100%\nabc"));
}

TEST(ProcessosLimiteAmbiente, ExtraVariablesReachTheChildAndArgumentsStayWhole) {
    const QString Programa = Script("ambiente.sh",
                                    "printf '[%s]\\n' \"$TARNEX_TESTE_A\" \"$TARNEX_TESTE_B\"\n"
                                    "for a in \"$@\"; do printf '<%s>\\n' \"$a\"; done\n");
    // Puts one variable in this process's own environment, to show that a child inherits it and
    // that an extra one can replace it.
    testutil::TScopedEnv Herdada("TARNEX_TESTE_B", QStringLiteral("herdada"));
    TOpcoesExecucao Opcoes;
    QString Saida;
    // Blanks, a dollar sign and quotes would be split or expanded by a shell on the way, so each
    // argument must arrive between its own brackets unchanged.
    Executar(Programa, {QStringLiteral("a b"), QStringLiteral("$HOME;x"), QStringLiteral("\"q\"")}, Saida,
             Opcoes, true);
    EXPECT_EQ(Saida, QStringLiteral("[]\n[herdada]\n<a b>\n<$HOME;x>\n<\"q\">\n"));

    // The values hold characters special to a shell and must arrive as text too. Without arguments
    // the script's loop prints nothing.
    Opcoes.Ambiente = {QStringLiteral("TARNEX_TESTE_A=um $valor; `x`"),
                       QStringLiteral("TARNEX_TESTE_B=trocada")};
    Executar(Programa, {}, Saida, Opcoes, true);
    EXPECT_EQ(Saida, QStringLiteral("[um $valor; `x`]\n[trocada]\n"));
    EXPECT_EQ(qEnvironmentVariable("TARNEX_TESTE_B"), QStringLiteral("herdada")) << "ours is untouched";
    EXPECT_FALSE(qEnvironmentVariableIsSet("TARNEX_TESTE_A"));
}

TEST(ProcessosLimiteInicio, ProgramThatCannotStartReportsNotStarted) {
    const QString SemPermissao = testutil::TempPath("sem-permissao.sh");
    testutil::WriteAll(SemPermissao, "#!/bin/sh\necho oi\n");
    QFile::setPermissions(SemPermissao, QFile::ReadOwner | QFile::WriteOwner);
    // Covers a missing path, a name not found in PATH, a file without execute permission and an
    // empty name.
    const QString Casos[] = {
        testutil::TempPath("nao-existe"),
        QStringLiteral("tarnex-programa-que-nao-existe"),  // looked up in PATH
        SemPermissao,
        QString(),
    };
    for (const QString& Programa : Casos) {
        // Filled beforehand so the check below proves that a failed start clears the old text.
        QString Saida = QStringLiteral("antes");
        TOpcoesExecucao Opcoes;
        Opcoes.LimiteMs = 5000;
        const TResultadoExecucao R = Executar(Programa, {}, Saida, Opcoes);
        EXPECT_FALSE(R.Iniciou) << Programa.toStdString();
        EXPECT_EQ(R.Codigo, -1) << Programa.toStdString();
        EXPECT_FALSE(R.EstourouTempo) << Programa.toStdString();
        EXPECT_EQ(Saida, QString()) << Programa.toStdString();
    }
}

TEST(ProcessosLimiteInicio, ProgramKilledBySignalHasNoExitCode) {
    const QString Programa = Script("mata.sh", "echo antes\nkill -9 $$\n");
    QString Saida;
    const TResultadoExecucao R = Executar(Programa, {}, Saida, {});
    EXPECT_TRUE(R.Iniciou);
    EXPECT_FALSE(R.EstourouTempo);
    // The same -1 as for a program that didn't start; Iniciou is what tells the two cases apart.
    EXPECT_EQ(R.Codigo, -1);
    EXPECT_EQ(Saida, QStringLiteral("antes\r\n"));
}

}  // namespace
