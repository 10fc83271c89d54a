// The command-line automation of routines as a user meets it: a module program started with a
// real argument list runs the parameter files of a folder (tests/forms/programa), and the
// pieces the run is made of (files, sections, answers, the log) on their own.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include "TarnexPaths.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDM_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDMSelecao_U.h"
#include "forms/nAutoExecuteLinhaComando_U.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nUtilForm.h"
#include "platform/os/Process.h"
#include "tests/support/TestUtil.h"

namespace {

// Runs the automation at two levels. Most tests write parameter files to a temporary folder, start
// a separate program with an argument list, wait for it, and then compare its exit code, its
// printed lines and its log file. The later ones call the section reader, the file search and the
// answer reader directly. The last test drives the runner inside the test process, so it changes
// global state that a guard must put back. Files have to be written before the run, and the log
// read after it.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

struct TResultado {
    // Stays at -1 when the program does not finish or crashes, so such a run cannot pass for one
    // that ended with 0 or 2.
    int Codigo = -1;
    QStringList Linhas;  // standard output, the program's last two lines included
    // The raw output, for checks on how it ends; Linhas has lost its line breaks and empty lines.
    QString Saida;
};

class AutoExecuteTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to an invalid
    // folder.
    void SetUp() override { ASSERT_TRUE(FPasta.isValid()); }

    QString Caminho(const QString& ANome) const { return FPasta.path() + u'/' + ANome; }
    void Arquivo(const QString& ANome, const QByteArray& AConteudo) {
        const QString C = Caminho(ANome);
        // Dropping the last part of the path leaves the folder: "npr/sub/003.npr" needs "npr/sub"
        // to exist before the file can be written.
        QDir().mkpath(C.section(u'/', 0, -2));
        testutil::WriteAll(C, AConteudo);
    }
    QString Log() const {
        QFile F(Caminho(QStringLiteral("log.txt")));
        // A log that was not written reads as empty text, so a test sees a mismatch instead of a
        // read error.
        return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
    }

    // The program with these arguments, in a program folder of its own.
    TResultado Rodar(const QStringList& AArgs) {
        // The counter gives casa1, casa2 and so on, so a second run in the same test does not find
        // what the first one left in its home.
        const QString Casa = Caminho(QStringLiteral("casa%1").arg(++FRodadas));
        QDir().mkpath(Casa);
        QProcess P;
        // Starts from the current environment, so the program still finds what it needs to run,
        // and replaces only three variables. The offscreen platform lets Qt work without a
        // display.
        QProcessEnvironment Ambiente = QProcessEnvironment::systemEnvironment();
        Ambiente.insert(QStringLiteral("TARNEX_HOME"), Casa);
        Ambiente.insert(QStringLiteral("TMPDIR"), Casa);
        Ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        P.setProcessEnvironment(Ambiente);
        // Standard error is kept apart, so warnings printed there cannot slip into the lines that
        // are compared.
        P.setProcessChannelMode(QProcess::SeparateChannels);
        P.start(QStringLiteral(TARNEX_AUTOEXEC_PROGRAMA), AArgs);
        TResultado R;
        // False after 60 seconds or when the program could not start. The kill is followed by
        // another wait so that the process has ended before P is destroyed, and the result keeps
        // its -1 and empty output.
        if (!P.waitForFinished(60000)) {
            P.kill();
            P.waitForFinished();
            return R;
        }
        // The exit code means nothing after a crash, so only a normal exit passes it on.
        R.Codigo = P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1;
        R.Saida = QString::fromUtf8(P.readAllStandardOutput());
        R.Linhas = R.Saida.split(u'\n', Qt::SkipEmptyParts);
        return R;
    }
    // Names the folder "npr", so the files below it are run; a test that wants a single file
    // builds its own argument.
    QString Exe() const { return QStringLiteral("/exe:") + Caminho(QStringLiteral("npr")); }
    QString PathLog() const { return QStringLiteral("/PathLog:") + Caminho(QStringLiteral("log.txt")); }

    QTemporaryDir FPasta;
    int FRodadas = 0;
};

TEST_F(AutoExecuteTest, AFolderRunsInPathOrderWithActionsAnswersLogAndClose) {
    Arquivo(QStringLiteral("npr/001.npr"), "[actTdmTeste]\r\nPerguntas=2\r\n");
    Arquivo(QStringLiteral("npr/002.npr"), "[TdmTeste]\r\n");
    Arquivo(QStringLiteral("npr/sub/003.npr"), "[actTdmTeste]\r\nPerguntas=1\r\n");
    Arquivo(QStringLiteral("npr/0025.npr"), "sem seção\r\n");  // skipped
    Arquivo(QStringLiteral("npr/004.txt"), "[TdmTeste]\r\n");  // not a parameter file
    // The two answers of "/msg" go to the first file, which asks twice. "/exp" adds the export for
    // sections that start with "act", and it runs before the actions of "/acao". The blank before
    // "ActB" is ignored, and "Nada" leaves no line in the output.
    const TResultado R =
        Rodar({Exe(), QStringLiteral("/msg:1;7"), QStringLiteral("/exp"), QStringLiteral("/acao:ActA, ActB, Nada"),
               PathLog(), QStringLiteral("/x")});
    EXPECT_EQ(R.Codigo, 0) << S(R.Saida);
    const QStringList Esperado = {
        "param 001.npr", "executar 001.npr auto=1", "resposta 1", "resposta 7", "ActionExportar 001.npr",
        "ActA 001.npr", "ActB 001.npr",
        // A section naming the module alone runs no export.
        "param 002.npr", "executar 002.npr auto=1", "ActA 002.npr", "ActB 002.npr",
        // The answers are used up: 0.
        "param 003.npr", "executar 003.npr auto=1", "resposta 0", "ActionExportar 003.npr", "ActA 003.npr",
        "ActB 003.npr",
        // "/x": closed (the close question answered by the hook, which stays).
        "aberto=0", "gancho=1"};
    EXPECT_EQ(S(R.Linhas.join(u'\n')), S(Esperado.join(u'\n')));
    // The title is written once, when the log is new. Entries are parted by CR LF, with none after
    // the last one.
    EXPECT_EQ(S(Log()), "-----------TdmTeste-----------\r\nlog 001.npr\r\nlog 002.npr\r\nlog 003.npr");
}

TEST_F(AutoExecuteTest, WithoutCloseSwitchTheProgramStaysAndTheHookGoes) {
    Arquivo(QStringLiteral("npr/001.npr"), "[actTdmTeste]\r\nPerguntas=1\r\n");
    // A log file already there: the entry is appended, no title line.
    Arquivo(QStringLiteral("log.txt"), "antes");
    // exe naming one file; without "exp" the act section runs no export either.
    const TResultado R = Rodar({QStringLiteral("/exe:") + Caminho(QStringLiteral("npr/001.npr")),
                                QStringLiteral("-MSG:3"), PathLog()});
    EXPECT_EQ(R.Codigo, 0);
    // Without "/x" the program is still open at the end, and the hook that answers dialogs has
    // been removed.
    EXPECT_EQ(S(R.Linhas.join(u'|')), "param 001.npr|executar 001.npr auto=1|resposta 3|aberto=1|gancho=0");
    EXPECT_EQ(S(Log()), "antes\r\nlog 001.npr");
}

TEST_F(AutoExecuteTest, AJobErrorIsLoggedAsJsonAndEndsTheProcessWithCode2) {
    Arquivo(QStringLiteral("npr/001.npr"), "[TdmTeste]\r\nErro=Falhou \"aqui\"\r\n");
    Arquivo(QStringLiteral("npr/002.npr"), "[TdmTeste]\r\n");
    const TResultado R = Rodar({Exe(), QStringLiteral("/Jobs:true"), PathLog(), QStringLiteral("/x")});
    // Code 2 tells a job that failed from one that ended normally. The process stops at the first
    // file, so the second leaves no output.
    EXPECT_EQ(R.Codigo, 2) << S(R.Saida);
    EXPECT_FALSE(R.Saida.contains(QStringLiteral("002.npr"))) << "the process ends at the error";
    // In a job the error is written as a JSON object. Its quotes and its line break are escaped,
    // so the whole entry stays on one line.
    EXPECT_EQ(S(Log()), "-----------TdmTeste-----------\r\n"
                        "{\"ErroProcessamentoExterno\":\"Falhou \\\"aqui\\\"\\r\\nTratarExceptionJobs\"}");
}

TEST_F(AutoExecuteTest, AForcedJobCloseLogsTheProcessAndEndsIt) {
    Arquivo(QStringLiteral("npr/001.npr"), "[TdmTeste]\r\n");
    const TResultado R = Rodar({Exe(), QStringLiteral("/Jobs:true"), PathLog(), QStringLiteral("/x"),
                                QStringLiteral("/ForcarFecharJob")});
    EXPECT_EQ(R.Codigo, 0) << S(R.Saida);
    // The program prints its "aberto" line at its own end. Its absence shows that the automation
    // ended the process first, though still with code 0.
    EXPECT_FALSE(R.Saida.contains(QStringLiteral("aberto="))) << "ended by the automation";
    const QString L = Log();
    // The thread and process numbers change with every run, so only their form is checked. The "$"
    // requires this to be the last entry in the log.
    static const QRegularExpression Fim(QStringLiteral("\r\nFechamento Forçado Thread \\d+ PID \\d+$"));
    EXPECT_TRUE(L.startsWith(QStringLiteral("-----------TdmTeste-----------\r\nlog 001.npr"))) << S(L);
    EXPECT_TRUE(Fim.match(L).hasMatch()) << S(L);
    // Without "ForcarFecharJob" the job ends as the program does.
    const TResultado Normal = Rodar({Exe(), QStringLiteral("/Jobs:true"), QStringLiteral("/x")});
    EXPECT_EQ(Normal.Codigo, 0);
    EXPECT_TRUE(Normal.Saida.endsWith(QStringLiteral("aberto=0\ngancho=1\n"))) << S(Normal.Saida);
}

TEST_F(AutoExecuteTest, AnUnattendedErrorIsLoggedTheOtherFilesStillRunAndTheProgramCloses) {
    Arquivo(QStringLiteral("npr/001.npr"), "[TdmTeste]\r\n");
    // The previous file's module must not be taken for this file's (its actions are skipped).
    Arquivo(QStringLiteral("npr/002.npr"), "[actTdmInexistente]\r\n");
    Arquivo(QStringLiteral("npr/003.npr"), "[TdmTeste]\r\nErro=Quebrou\r\n");
    Arquivo(QStringLiteral("npr/004.npr"), "[TdmTeste]\r\n");
    // Neither "/x" nor "/Jobs" is given, yet the program closes at the end. Unlike a run with
    // "/x", the hook is gone by then.
    const TResultado R = Rodar({Exe(), QStringLiteral("/acao:ActA"), QStringLiteral("/exp"), PathLog()});
    EXPECT_EQ(R.Codigo, 0);
    // 002 prints nothing, as its module does not exist. 003 stops after "executar", so its ActA is
    // skipped, and 004 runs in full. The exit code is still 0.
    EXPECT_EQ(S(R.Linhas.join(u'|')),
              "param 001.npr|executar 001.npr auto=1|ActA 001.npr|param 003.npr|executar 003.npr auto=1|"
              "param 004.npr|executar 004.npr auto=1|ActA 004.npr|aberto=0|gancho=0");
    const QString L = Log();
    EXPECT_TRUE(L.startsWith(QStringLiteral("-----------TdmTeste-----------\r\nlog 001.npr\r\n"))) << S(L);
    // Outside a job the message is logged as plain text, not as JSON, and the next file's entry
    // follows it.
    EXPECT_TRUE(L.contains(QStringLiteral("\r\nQuebrou\r\nTratarExceptionJobs\r\nlog 004.npr"))) << S(L);
    EXPECT_TRUE(L.contains(QStringLiteral("TdmInexistente"))) << S(L);
}

TEST_F(AutoExecuteTest, OutsideUnattendedRunsAnErrorReachesTheProgram) {
    Arquivo(QStringLiteral("npr/001.npr"), "[TdmTeste]\r\nErro=Parou\r\n");
    Arquivo(QStringLiteral("npr/002.npr"), "[TdmTeste]\r\n");
    // With "/exe" alone the error is passed on to the program, which prints "erro Parou". The run
    // ends there: 002 is not started and the program stays open.
    const TResultado R = Rodar({Exe()});
    EXPECT_EQ(R.Codigo, 0);
    EXPECT_EQ(S(R.Linhas.join(u'|')), "param 001.npr|executar 001.npr auto=1|erro Parou|aberto=1|gancho=0");
}

TEST_F(AutoExecuteTest, BadFilesAndValuesAreSkippedOrLogged) {
    Arquivo(QStringLiteral("npr/001.npr"), "");
    QByteArray Binario(4096, '\0');
    for (int I = 0; I < Binario.size(); ++I) {
        // The cast keeps the low byte. As 7 is odd, each run of 256 bytes holds every byte value
        // once, zeros and line breaks included.
        Binario[I] = char(I * 7);
    }
    Arquivo(QStringLiteral("npr/002.npr"), Binario);
    // The section is valid but comes after 10 MiB, far beyond the first 64 KiB in which a section
    // is looked for, so the file counts as having none.
    Arquivo(QStringLiteral("npr/003.npr"), QByteArray(10 * 1024 * 1024, 'x') + "\r\n[TdmTeste]\r\n");
    // Section texts that are not class names never reach the factory.
    Arquivo(QStringLiteral("npr/004.npr"), "[TdmTeste'; drop table USUARIO; --]\r\n");
    Arquivo(QStringLiteral("npr/005.npr"), "[act../../TdmTeste]\r\n");
    Arquivo(QStringLiteral("npr/006.npr"), "[" + QByteArray(10000, 'T') + "]\r\n");
    // The only file that runs: the byte-order mark and the blanks around the bracket and the name
    // are ignored.
    Arquivo(QStringLiteral("npr/007.npr"), "\xEF\xBB\xBF  [ TdmTeste ]\r\nPerguntas=3\r\n");
    const TResultado R =
        Rodar({Exe(), QStringLiteral("/msg:\"2\";;x;") + QString(10000, u'9'), QStringLiteral("/acao:") + QString(10000, u','),
               PathLog(), QStringLiteral("/x")});
    EXPECT_EQ(R.Codigo, 0) << S(R.Saida);
    // Only the file with a readable section ran; the answers: a quoted one, a blank and a
    // non-number give 0.
    EXPECT_EQ(S(R.Linhas.join(u'|')),
              "param 007.npr|executar 007.npr auto=1|resposta 0|resposta 0|resposta 0|aberto=0|gancho=1");
    const QString L = Log();
    // One entry each for 004, 005 and 006. The empty, binary and oversized files have no section
    // and are passed over without this message.
    EXPECT_EQ(L.count(QStringLiteral("Nome de rotina inválido")), 3) << S(L.left(2000));
    EXPECT_TRUE(L.endsWith(QStringLiteral("log 007.npr"))) << S(L.right(200));
}

// ---- The pieces ------------------------------------------------------------------------------

TEST_F(AutoExecuteTest, TheFirstSectionOfAFile) {
    struct TCaso {
        const char* Nome;
        QByteArray Conteudo;
        const char* Secao;
    };
    const TCaso Casos[] = {
        {"plain", "[actTdmA]\r\nX=1\r\n[TdmB]\r\n", "actTdmA"},
        {"after keys and blanks", "X=1\n\n   [ TdmB ]  \n", "TdmB"},
        {"byte-order mark", "\xEF\xBB\xBF[TdmC]\n", "TdmC"},
        {"no section", "X=1\r\n", ""},
        {"empty", "", ""},
        {"unclosed", "[TdmD\r\n", ""},
        {"past the first 64 KiB", QByteArray(70000, 'a') + "\n[TdmE]\n", ""},
    };
    // The same file is rewritten for every case, so the case's name in the failure text tells
    // which content was wrong.
    for (const TCaso& C : Casos) {
        Arquivo(QStringLiteral("s.npr"), C.Conteudo);
        EXPECT_EQ(S(TnAutoExecuteLinhaComando::PegarSecao(Caminho(QStringLiteral("s.npr")))), C.Secao) << C.Nome;
    }
    EXPECT_TRUE(TnAutoExecuteLinhaComando::PegarSecao(Caminho(QStringLiteral("nada.npr"))).isEmpty());
    // A folder cannot be read as a file; like a missing file it must give an empty section and
    // raise nothing.
    EXPECT_TRUE(TnAutoExecuteLinhaComando::PegarSecao(FPasta.path()).isEmpty()) << "a folder";
}

TEST_F(AutoExecuteTest, ParameterFilesOfAFolderAreSortedByPath) {
    Arquivo(QStringLiteral("d/b.npr"), "");
    // The capital extension must be accepted too, while "c.txt" is left out of the folder's list.
    Arquivo(QStringLiteral("d/A.NPR"), "");
    Arquivo(QStringLiteral("d/a/z.npr"), "");
    Arquivo(QStringLiteral("d/c.txt"), "");
    const QString D = Caminho(QStringLiteral("d"));
    // Compared without case, "a.npr" and "a/z.npr" first differ at the third character from "d",
    // where "." sorts before "/". Both come before "b.npr".
    EXPECT_EQ(S(TnAutoExecuteLinhaComando::ArquivosParametros(D).join(u'|')),
              S(QStringList{D + "/A.NPR", D + "/a/z.npr", D + "/b.npr"}.join(u'|')))
        << "case ignored, \".\" before \"/\"";
    // The extension is checked only when a folder is searched.
    EXPECT_EQ(TnAutoExecuteLinhaComando::ArquivosParametros(D + "/c.txt"), QStringList{D + "/c.txt"})
        << "a file is taken as named";
    EXPECT_TRUE(TnAutoExecuteLinhaComando::ArquivosParametros(D + "/falta").isEmpty());
    EXPECT_TRUE(TnAutoExecuteLinhaComando::ArquivosParametros(QString()).isEmpty());
}

TEST_F(AutoExecuteTest, AnswersAreTakenOneByOne) {
    // Each call takes one answer off this text. The five results are 1, 7 with its blank ignored,
    // 0 for the empty part, 0 for "a", and 0 once nothing is left.
    QString Respostas = QStringLiteral("1; 7;;a");
    for (Integer Esperado : {1, 7, 0, 0, 0}) {
        // Set anew each time, so every call has to clear it itself, even when no answer remains:
        // an automated run must not show the dialog.
        bool Mostrar = true;
        EXPECT_EQ(TnAutoExecuteLinhaComando::ResponderDialogo(Respostas, Mostrar), Esperado);
        EXPECT_FALSE(Mostrar);
    }
}

// ---- In the test program itself (the command line set through the process service) ------

// A routine module that counts what is asked of it.
class TdmRotinaLocal : public TnDM, public InDMPower {
    TARNEX_CLASS(TdmRotinaLocal, TnDM)
public:
    using TnDM::TnDM;
    // Static because the automation creates the module itself, so the test has no object to ask.
    static inline int Formularios = 0;
    nUtilDll::THandleDll DllHandle() const override { return 0; }
    void SetDllHandle(nUtilDll::THandleDll) override {}
    TComponent* CriarForm() override {
        // Counting here shows whether a routine was started; no form is created.
        ++Formularios;
        return nullptr;
    }
    QString AbrirParam(const QString&) override { return QString(); }
    QString GetLogSaida() override { return QStringLiteral("feito"); }
};
TARNEX_IMPLEMENT_CLASS(TdmRotinaLocal) {}

// A selection module whose unattended selection failed.
class TSelecaoEncerrada : public TnDMSelecao {
public:
    // Sets the flag from the start, as if the selection had already asked for the application to
    // end.
    TSelecaoEncerrada() { SetEncerrarAplicacao(true); }
};

TEST_F(AutoExecuteTest, ASelectionThatEndedTheApplicationStopsEveryRoutine) {
    nData::Inicializar();
    nForms::Inicializar();
    // Makes the class known by name, so that the section text in the parameter files can lead to
    // it. The guard below takes it out again.
    nUtilForm::RegistrarClasse(TdmRotinaLocal::StaticClass());
    Arquivo(QStringLiteral("npr/001.npr"), "[TdmRotinaLocal]\r\n");
    // The same routine in its "act" form, so that both kinds of section are covered.
    Arquivo(QStringLiteral("npr/002.npr"), "[actTdmRotinaLocal]\r\n");
    // Replaces the command line of the test process itself. No "/x" is among the arguments, yet
    // the close is expected below.
    rtl::SetParams({Exe(), PathLog()});
    TnDMConexao Conexao;
    nDMConexao_U::nDMConexao = &Conexao;
    auto* Selecao = new TSelecaoEncerrada;
    // Restores the global state even when a check fails. It is declared after Conexao and so is
    // destroyed before it. The selection is detached before it is deleted, and the global pointer
    // is cleared while the connection still exists.
    struct TRestaurar {
        TnDMConexao& C;
        TnDMSelecao* S;
        ~TRestaurar() {
            C.SetDMSelecao(nullptr);
            delete S;
            nDMConexao_U::nDMConexao = nullptr;
            rtl::ResetParams();
            nUtilForm::DesregistrarClasse(TdmRotinaLocal::StaticClass());
            nUtil::RespostaDialogoModal.Limpar();
            nUtilForm::DestruirDM(QStringLiteral("TdmRotinaLocal"));
        }
    } Restaurar{Conexao, Selecao};

    int Fechamentos = 0;
    // The counter outlives a test, so it is reset in case the test is repeated in the same
    // process.
    TdmRotinaLocal::Formularios = 0;
    {
        // The callback only counts, where a real program would close. The inner block destroys the
        // runner before the checks, so whatever it does at its end is included in them.
        TnAutoExecuteLinhaComando Auto([&Fechamentos] { ++Fechamentos; });
        Auto.Iniciar();
        // A module was created for the section, so the zero count below means that it was stopped
        // before its form, not that it was not found.
        EXPECT_NE(Auto.DMExec(), nullptr);
    }
    EXPECT_EQ(TdmRotinaLocal::Formularios, 0) << "no routine ran";
    EXPECT_EQ(Fechamentos, 1) << "closed once, at the end";
    // One entry for each of the two files: the first refusal does not end the run, and the second
    // file is tried and refused as well.
    EXPECT_EQ(Log().count(QStringLiteral("Aplicacao encerrada\r\nTratarExceptionJobs")), 2) << S(Log());
    // The hook that answers dialogs must be gone with the runner, or later dialogs in this process
    // would be answered by it.
    EXPECT_FALSE(nUtil::RespostaDialogoModal.Atribuido());
}

}  // namespace
