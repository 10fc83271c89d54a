/*
 * Checks how service command lines are built, masked, split and read back, and drives installed
 * services through start, stop, restart and removal with a helper server as their program. The
 * fixture points the kind table at links to that helper, and the link name picks how the helper
 * behaves. A service's fields become a command line, which is registered, handed to the helper as
 * arguments and read back from the .args file it writes. Kind table, cipher key and sleep handler
 * are process-wide, so TearDown puts them back for the next test.
 */
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <vector>

#include "TarnexPaths.h"
#include "core/nServicoAplicativo.h"
#include "core/nUtilCripto.h"
#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "tests/support/TestUtil.h"

using namespace nServicoAplicativo;

namespace {

// The macro has to expand to a string literal, because it is joined to the file name at compile
// time.
const QString KServidor = QStringLiteral(TARNEX_TEST_HELPERS_DIR "/tarnex_svc_servidor");
const QString KServicos = QStringLiteral("\\system\\CurrentControlSet\\Services");

// Gives the cipher text a command line should carry for S. The text goes through the code page
// first, so accented input such as "ção" is encrypted from those bytes and not from UTF-8. The
// result depends on the internal key, so call it only after SetUp has set that key.
QString Cifra(const QString& S) {
    return QString::fromLatin1(nUtil::Criptografar(rtl::codepage::Encode(S), true, false));
}

// A TCP port that was free on the loopback a moment ago.
Integer PortaLivre() {
    // Port 0 lets the system choose. The listener closes when S goes out of scope, which leaves
    // the port free for the service about to be installed.
    QTcpServer S;
    EXPECT_TRUE(S.listen(QHostAddress::LocalHost, 0));
    return S.serverPort();
}

// The arguments the stand-in server received, one per line; empty until it wrote them.
QStringList ArgumentosRecebidos(const QString& NomeServico) {
    QFile F(testutil::TempPath(NomeServico + QStringLiteral(".args")));
    // A missing file gives an empty list, which the callers read as "the program has not been
    // started".
    if (!F.open(QIODevice::ReadOnly))
        return {};
    QStringList L = QString::fromLocal8Bit(F.readAll()).split(QLatin1Char('\n'));
    // Each line ends in a newline, so the split leaves one extra piece at the end: "a\nb\n" gives
    // "a", "b" and "". An empty file splits into a single empty piece, so there is always one to
    // remove.
    L.removeLast();
    return L;
}

QString ArquivoLinha() {
    return rtl::codepage::Decode(testutil::ReadAll(TnServicoAplicativo::ArquivoLinhaComando()));
}

// Writes a text value straight into a service's registry key, going round the class under test.
// The key is created when it does not exist, which one test uses to plant a second service. A
// failed assertion leaves only this helper, not the calling test.
void EscreverValor(const QString& Servico, const QString& Nome, const QString& Valor) {
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey(KServicos + QLatin1Char('\\') + Servico, true));
    Reg.WriteString(Nome, Valor);
}

// The message of the exception the call raises ("<nothing raised>" when none).
template <class F>
QString Erro(F&& Chamada) {
    // Turning the outcome into text lets a single comparison check both that the call raised and
    // what it said. Only Exception and its descendants are caught; anything else escapes and fails
    // the test.
    try {
        Chamada();
    } catch (const Exception& E) {
        return E.Message();
    }
    return QStringLiteral("<nothing raised>");
}

// Builds the list of reasons that follows a failed start. The connection name goes in as it is, so
// an empty one gives "A base , configurada", a form the unreadable-record test expects.
QString Razoes(const QString& Conexao) {
    return QStringLiteral("\r\nRazões possíveis: \r\n- A base ") + Conexao +
           QStringLiteral(
               ", configurada para o serviço, necessita de conversão\r\n"
               "- O aplicativo está desatualizado\r\n\r\n"
               "Para mais informações, simule a inicialização do aplicativo através do botão "
               "\"Testar Serviço\"");
}

// Only the first sentence of the message; the tests append Razoes or a longer list of reasons to
// it.
const QString KErroIniciar =
    QStringLiteral("Ocorreu um erro ao iniciar o serviço, verifique o mesmo no windows.");
const QString KErroInstalar = QStringLiteral(
    "O serviço não pode ser instalado, verifique o nome do serviço e a descrição do mesmo, \r\n"
    "ambos precisam ser únicos nos serviços.");

// The cipher key and the kind table point at the stand-in server, linked into the program
// folder under names that pick its behaviour; every service left is killed and removed.
class nServicoAplicativoServico : public ::testing::Test {
protected:
    void SetUp() override {
        nUtilCripto::DefinirChaveInterna("chave-de-teste");
        Usar(tanWeb, QStringLiteral("svc_web"));
        Usar(tanHttp, QStringLiteral("svc_cloud"));
        // Generous limit for ordinary starts and stops. Tests that expect a wait to run out lower
        // it themselves.
        Limite(20000);
        // Argument files left by an earlier test would look like proof that a service had started,
        // so they go before each test.
        QDir Tmp(qEnvironmentVariable("TMPDIR"));
        for (const QString& Arquivo : Tmp.entryList({QStringLiteral("*.args")}, QDir::Files))
            Tmp.remove(Arquivo);
    }

    void TearDown() override {
        // This comes first because a handler set by a test may refer to a local of the test body,
        // and that local is gone by the time TearDown runs.
        rtl::ResetSleep();
        RemoverServicos();
        // Done after the services are gone, so the table the test set up stays in force while they
        // are being removed.
        ReiniciarConfigServicos();
        nUtilCripto::ResetarChaveInterna();
    }

    // Makes kind A run the given executable name and creates the link for it in the current
    // program folder. The table is copied, changed and stored back whole, so settings made earlier
    // for other kinds survive.
    static void Usar(TAplicativo A, const QString& Executavel) {
        TConfigServicos C = ConfigServicos();
        C.Aplicativos[A].Executavel = Executavel;
        DefinirConfigServicos(C);
        const QString Link = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + Executavel;
        // Several tests ask for the same name, and creating a link over an existing one would
        // fail, so an existing link is kept.
        if (!QFileInfo::exists(Link)) {
            ASSERT_TRUE(QFile::link(KServidor, Link)) << Link.toStdString();
        }
    }

    // Sets how long a start or stop may wait, in milliseconds, leaving the rest of the
    // configuration as it was.
    static void Limite(Cardinal Ms) {
        TConfigServicos C = ConfigServicos();
        C.LimiteEsperaMs = Ms;
        DefinirConfigServicos(C);
    }

    // The kind stays at its default, the web one. Each call takes a fresh port, so the port check
    // in Registrar does not get in the way of what the test is about.
    static TnServicoAplicativo Servico(const QString& Nome, const QString& Descricao) {
        TnServicoAplicativo S;
        S.Nome = Nome;
        S.Descricao = Descricao;
        S.Porta = PortaLivre();
        return S;
    }

    static void RemoverServicos() {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // Without the branch nothing was installed, so there is nothing to kill.
        if (!Reg.OpenKeyReadOnly(KServicos))
            return;
        TStringList Nomes;
        Reg.GetKeyNames(Nomes);
        for (Integer I = 0; I < Nomes.Count(); ++I) {
            const TnServiceController C(Nomes[I]);
            // Killed whatever its state; the loop below then waits for the process to be gone.
            C.Kill();
            QDeadlineTimer Prazo(10000);
            // The registry record is the only handle on the process, so it must not be deleted
            // while the program is still running or changing state. Any other state, including an
            // unreadable one, ends the wait, and ten seconds per service is the ceiling.
            while (!Prazo.hasExpired() &&
                   (C.State() == ssRunning || C.State() == ssStarting || C.State() == ssStopping))
                QThread::msleep(5);
        }
        // The branch is closed before it is deleted by its path from the root key, together with
        // the services under it.
        Reg.CloseKey();
        Reg.DeleteKey(KServicos);
    }
};

// The flag is not simply "a process exists": a resuming service counts as running, while a
// starting, stopping or pausing one does not.
TEST(nServicoAplicativoEstado, TextAndRunningFlagOfEveryState) {
    struct Case {
        TServiceState e;
        const char* texto;
        bool rodando;
    };
    const Case cases[] = {
        {ssNotInstalled, "NotInstalled", false},
        {ssStopped, "Stopped", false},
        {ssStarting, "Starting", false},
        {ssStopping, "Stopping", false},
        {ssRunning, "Running", true},
        {ssResuming, "Resuming", true},
        {ssPausing, "Pausing", false},
        {ssPaused, "Paused", false},
        {ssErrorRetrievingState, "ErrorRetrievingState", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextoEstado(c.e), QString::fromLatin1(c.texto));
        EXPECT_EQ(EstadoRodando(c.e), c.rodando) << c.texto;
    }
}

TEST(nServicoAplicativoTabela, DefaultsAndFixedWords) {
    // A const object that nobody has touched, so the checks below see only what the defaults give
    // it.
    const TnServicoAplicativo S;
    EXPECT_EQ(S.Nome, NomeServicoPadrao(tanWeb));
    EXPECT_EQ(S.Descricao, QStringLiteral("Tarnex serviço ") + PalavraAplicativo(tanWeb));
    EXPECT_EQ(S.Porta, 8080);
    EXPECT_EQ(S.PortaHttps, 0);
    EXPECT_EQ(S.ServidorHttp, QStringLiteral("http://localhost:8080"));
    EXPECT_EQ(S.ReservaPortaIni, 9000);
    EXPECT_EQ(S.ReservaPortaFim, 9900);
    EXPECT_EQ(PortaHttpsPadrao(tanHttp), 433);
    EXPECT_EQ(PortaHttpsPadrao(tanHttpSlave), 0);

    TConfigServicos C = ConfigServicos();
    // The override for this kind has no effect: its word stays "Zuvi" below, while the one for
    // tanJob is taken from the table.
    C.Aplicativos[tanRob].Palavra = QStringLiteral("Outro");
    C.Aplicativos[tanJob].Palavra = QStringLiteral("Tarefas");
    DefinirConfigServicos(C);
    EXPECT_EQ(PalavraAplicativo(tanRob), QStringLiteral("Zuvi"));
    EXPECT_EQ(PalavraAplicativo(tanJob), QStringLiteral("Tarefas"));
    // This test has no fixture to undo its change, so it restores the table itself before the
    // names are compared.
    ReiniciarConfigServicos();
    // No default service name holds another, so a lookup by name never finds a sibling kind.
    for (const TAplicativo A : {tanWeb, tanHttp, tanRob, tanJob, tanHttpSlave})
        for (const TAplicativo B : {tanWeb, tanHttp, tanRob, tanJob, tanHttpSlave})
            if (A != B) {
                // Containment is not symmetric, so both orders of each pair are tried: five kinds
                // give 20 comparisons. PegarDadosServico finds a service by a key name that holds
                // the default name, which is why a shared part would matter.
                EXPECT_FALSE(NomeServicoPadrao(A).contains(NomeServicoPadrao(B)));
                EXPECT_FALSE(ExecutavelAplicativo(A).contains(ExecutavelAplicativo(B)));
            }
}

// Compares whole lines, so option order, quotes and blanks all count. /Auto is followed by a blank
// of its own, and an option written after it brings another, hence the double blanks in the
// expected text.
TEST_F(nServicoAplicativoServico, BuildsTheCommandLineOfEachKind) {
    // Builds one case from a fresh object. The kind is set before the adjustment runs, so an
    // adjustment sees the final kind and changes only the fields it names.
    const auto Com = [](TAplicativo A, auto Ajuste) {
        TnServicoAplicativo S;
        S.Nome = QStringLiteral("n");
        S.Aplicativo = A;
        Ajuste(S);
        return S;
    };
    const QString Web = rtl::ProgramFolder() + QStringLiteral("/svc_web");
    const QString Cloud = rtl::ProgramFolder() + QStringLiteral("/svc_cloud");
    struct Case {
        const char* nome;
        TnServicoAplicativo s;
        // True asks for the line used by Testar, which holds the options alone. False puts the
        // program path in front of them.
        bool teste;
        QString esperado;
    };
    // The credentials in the expected lines are encrypted while this table is built, so it has to
    // be local to the test, after SetUp has set the key. Empty credentials stay empty: "/Usuc:" is
    // followed directly by a blank.
    const std::vector<Case> cases = {
        {"new web", Com(tanWeb, [](auto&) {}), false,
         Web + QStringLiteral(" /servicename:\"n\" /porta:8080 /servico /Con:\"\" /Usuc: /Senc: /Auto ")},
        {"cloud with https and a client limit",
         Com(tanHttp,
             [](auto& S) {
                 // An HTTPS port of 0 leaves /phttps out. A client limit of 0 is left out as well
                 // for this kind, whereas the slave kind writes "/LimiteClients:0".
                 S.PortaHttps = 433;
                 S.LimiteClients = 50;
             }),
         false,
         Cloud +
             QStringLiteral(" /servicename:\"n\" /porta:8080 /servico /phttps:433 /Auto  /LimiteClients:50")},
        {"cloud without a client limit", Com(tanHttp, [](auto&) {}), true,
         QStringLiteral(" /servicename:\"n\" /porta:8080 /servico /Auto ")},
        {"slave without its address", Com(tanHttpSlave, [](auto&) {}), true,
         QStringLiteral(
             " /servicename:\"n\" /porta:8080 /servico /Auto  /ServidorHttp:\"http://localhost:8080\""
             " /LimiteClients:0 /ReservaPortaIni:9000 /ReservaPortaFim:9900 /KeyWords:\"\"")},
        {"slave with its address",
         Com(tanHttpSlave,
             [](auto& S) {
                 // The address option appears only when it has a value, while /KeyWords is written
                 // even when empty, as a pair of quotes.
                 S.IpEscravo = QStringLiteral("10.0.0.2");
                 S.KeyWords = QStringLiteral("a b");
             }),
         true,
         QStringLiteral(
             " /servicename:\"n\" /porta:8080 /servico /Auto  /ServidorHttp:\"http://localhost:8080\""
             " /LimiteClients:0 /ReservaPortaIni:9000 /ReservaPortaFim:9900 /IpEscravo:10.0.0.2"
             " /KeyWords:\"a b\"")},
        {"web with every switch, for a test",
         Com(tanWeb,
             [](auto& S) {
                 S.Porta = 81;
                 S.Logar = tlArquivo;
                 S.Conexao = QStringLiteral("base1");
                 S.Usuario = QStringLiteral("joe");
                 // Accented on purpose: the bytes encrypted must be those of the code page, as in
                 // Cifra.
                 S.Senha = QStringLiteral("ção");
                 S.PortaHttps = 4;
                 S.UsarWebSocket = true;
                 // Set to show that the web kind ignores it: the expected line has no
                 // /LimiteClients.
                 S.LimiteClients = 9;
             }),
         true,
         QStringLiteral(" /servicename:\"n\" /porta:81 /servico /log /Con:\"base1\" /Usuc:") + Cifra("joe") +
             QStringLiteral(" /Senc:") + Cifra(QStringLiteral("ção")) +
             QStringLiteral(" /phttps:4 /websocket /Auto ")},
        {"job runner", Com(tanJob, [](auto&) {}), false,
         rtl::ProgramFolder() + QStringLiteral("/") + ExecutavelAplicativo(tanJob) +
             QStringLiteral(" /servicename:\"n\" /porta:8080 /servico /Con:\"\" /Usuc: /Senc: /Auto ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.s.LinhaComandoServico(c.teste), c.esperado) << c.nome;
}

// Building a line also writes it to a file, with the credentials replaced by stars. The returned
// line keeps the cipher text, since the program needs it.
TEST_F(nServicoAplicativoServico, CommandLineFileMasksTheCredentials) {
    TnServicoAplicativo S;
    S.Nome = QStringLiteral("n");
    S.Conexao = QStringLiteral("b");
    S.Usuario = QStringLiteral("joe");
    S.Senha = QStringLiteral("segredo");
    // One template serves both forms: the placeholders take the cipher text for the returned line
    // and "****" for the file.
    const QString Opcoes =
        QStringLiteral(" /servicename:\"n\" /porta:8080 /servico /Con:\"b\" /Usuc:%1 /Senc:%2 /Auto ");

    const QString Linha = S.LinhaComandoServico(false);
    EXPECT_EQ(Linha, S.CaminhoPrograma() + Opcoes.arg(Cifra("joe"), Cifra("segredo")));
    // For an installation line the file starts with a blank, then the path and the options.
    EXPECT_EQ(ArquivoLinha(), QStringLiteral(" ") + S.CaminhoPrograma() + Opcoes.arg("****", "****"));

    // Called only for its effect on the file. The path is still recorded for a test line, although
    // the returned line omits it. A separating blank plus the one that opens the options makes
    // two.
    S.LinhaComandoServico(true);
    EXPECT_EQ(ArquivoLinha(), S.CaminhoPrograma() + QStringLiteral(" ") + Opcoes.arg("****", "****"));
}

// Round trip: a line built from one object is read into another, and the fields must agree. The
// values are picked to look like option syntax, so a reader that split at every "/" would fail.
TEST_F(nServicoAplicativoServico, ReadsBackWhatItBuilds) {
    // Credentials whose cipher text holds "/", as Base64 often does.
    const auto ComBarra = [](const QString& Base) {
        // Appends 0, 1, 2 and so on until the cipher text contains a slash. An empty result means
        // that none of the 1000 candidates did, and the assertions below stop the test.
        for (int I = 0; I < 1000; ++I) {
            const QString T = Base + QString::number(I);
            if (Cifra(T).contains(QLatin1Char('/')))
                return T;
        }
        return QString();
    };
    const QString Usuario = ComBarra(QStringLiteral("usuário"));
    const QString Senha = ComBarra(QStringLiteral("senha "));
    ASSERT_FALSE(Usuario.isEmpty());
    ASSERT_FALSE(Senha.isEmpty());

    TnServicoAplicativo Web;
    Web.Porta = 8181;
    Web.Logar = tlArquivo;
    // The quoted value holds a blank and something shaped like an option; it must come back whole.
    Web.Conexao = QStringLiteral("base 1 /dados:x");
    Web.Usuario = Usuario;
    Web.Senha = Senha;
    Web.PortaHttps = 4443;
    Web.UsarWebSocket = true;

    TnServicoAplicativo Slave;
    Slave.Aplicativo = tanHttpSlave;
    Slave.Porta = 9001;
    Slave.ServidorHttp = QStringLiteral("http://host:9000");
    Slave.LimiteClients = 7;
    Slave.ReservaPortaIni = 9100;
    Slave.ReservaPortaFim = 9200;
    Slave.IpEscravo = QStringLiteral("10.1.1.1");
    Slave.KeyWords = QStringLiteral("k1 k2");

    // Two origins, each with and without the program path, make four round trips. With the path in
    // front, the slashes inside it must not be taken for options.
    for (const TnServicoAplicativo* Origem : {&Web, &Slave}) {
        for (const bool Teste : {false, true}) {
            TnServicoAplicativo Lido;
            // Set by hand because the options these two kinds write contain none that names the
            // kind.
            Lido.Aplicativo = Origem->Aplicativo;
            // The default address is removed, so a value found afterwards can only have come from
            // the line.
            Lido.ServidorHttp.clear();
            Lido.LimiteClients = 55;  // reset by the reader
            const QString Linha = Origem->LinhaComandoServico(Teste);
            Lido.CarregarProsDaLinhaComando(Linha);
            const std::string L = Linha.toStdString();
            EXPECT_EQ(Lido.Porta, Origem->Porta) << L;
            EXPECT_EQ(Lido.PortaHttps, Origem->PortaHttps) << L;
            EXPECT_EQ(Lido.Logar, Origem->Logar) << L;
            EXPECT_EQ(Lido.UsarWebSocket, Origem->UsarWebSocket) << L;
            EXPECT_EQ(Lido.LimiteClients, Origem->LimiteClients) << L;
            EXPECT_EQ(Lido.IpEscravo, Origem->IpEscravo) << L;
            EXPECT_EQ(Lido.KeyWords, Origem->KeyWords) << L;
            EXPECT_EQ(Lido.ReservaPortaIni, Origem->ReservaPortaIni) << L;
            EXPECT_EQ(Lido.ReservaPortaFim, Origem->ReservaPortaFim) << L;
            // Each kind is checked only for the options it writes: a slave line carries no
            // connection or credentials, and a web line no server address.
            if (Origem == &Web) {
                EXPECT_EQ(Lido.Conexao, Web.Conexao) << L;
                EXPECT_EQ(Lido.Usuario, Usuario) << L;
                EXPECT_EQ(Lido.Senha, Senha) << L;
            } else {
                EXPECT_EQ(Lido.ServidorHttp, QStringLiteral("http://host:9000")) << L;
            }
        }
    }
}

// Feeds the reader hand-written lines. An option that is not recognised leaves its field alone, so
// the starting values "c0" and "u0" show through wherever nothing was read.
TEST(nServicoAplicativoLeitura, OptionsAndUntrustedInput) {
    struct Case {
        const char* linha;
        Integer porta;
        QString conexao;
        QString usuario;
        TLogar logar;
        TAplicativo aplicativo;
        QString servidor;
    };
    const QString Padrao = QStringLiteral("http://localhost:8080");
    // /Usu takes plain text, unlike the encrypted /Usuc the builder writes, and keeps its quotes,
    // while /Con drops them. Blanks after the colon are accepted, so "/porta: 81" gives 81. In
    // "x/porta:82 y /porta:83" only the second option follows a blank, so the port is 83.
    const Case cases[] = {
        {"/porta /Con /Usu /phttps", 8080, "c0", "u0", tlNao, tanWeb, Padrao},  // valued options without ":"
        {"/Porta:1 /con:x /usu:y /LOG", 8080, "c0", "u0", tlNao, tanWeb, Padrao},  // names are case-sensitive
        {" /porta: 81 /log /Jobs /Usu:a/b", 81, "c0", "a/b", tlArquivo, tanJob, Padrao},
        {"/Con:\"a:b /c\" /Usu:\"q\"", 8080, "a:b /c", "\"q\"", tlNao, tanWeb, Padrao},
        {"x/porta:82 y /porta:83", 83, "c0", "u0", tlNao, tanWeb,
         Padrao},  // "/" inside a word starts nothing
        {"/ServidorHttp: http ://h: 9 ", 8080, "c0", "u0", tlNao, tanWeb,
         "http://h:9"},  // unquoted, pieces joined
        {"", 8080, "c0", "u0", tlNao, tanWeb, Padrao},
    };
    for (const auto& c : cases) {
        TnServicoAplicativo S;
        S.Conexao = QStringLiteral("c0");
        S.Usuario = QStringLiteral("u0");
        // No line in the table sets the client limit, so 3 must turn into 0 each time, even for
        // the empty line.
        S.LimiteClients = 3;
        S.CarregarProsDaLinhaComando(QString::fromUtf8(c.linha));
        EXPECT_EQ(S.Porta, c.porta) << c.linha;
        EXPECT_EQ(S.Conexao, c.conexao) << c.linha;
        EXPECT_EQ(S.Usuario, c.usuario) << c.linha;
        EXPECT_EQ(S.Logar, c.logar) << c.linha;
        EXPECT_EQ(S.Aplicativo, c.aplicativo) << c.linha;
        EXPECT_EQ(S.ServidorHttp, c.servidor) << c.linha;
        EXPECT_EQ(S.LimiteClients, 0) << c.linha;
    }
    for (const char* Linha :
         {"/porta:abc", "/porta:", "/phttps:4x", "/LimiteClients:", "/ReservaPortaFim:9.5"}) {
        // Numbers are strict: an empty value, trailing letters or a decimal point raise
        // EConvertError and do not fall back to the default. Each line gets a new object, so
        // nothing carries over.
        TnServicoAplicativo S;
        EXPECT_THROW(S.CarregarProsDaLinhaComando(QString::fromLatin1(Linha)), EConvertError) << Linha;
    }
}

TEST(nServicoAplicativoPorta, ListenersInTheKernelTables) {
    // Rows in the layout of /proc/net/tcp, with ports in hexadecimal: 1F90 is 8080, 0050 is 80 and
    // C350 is 50000. State 0A is a listener and 01 an established connection.
    const QByteArray Tcp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4242 1\n"
        "   1: 0100007F:0050 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000        0 4243 1\n"
        "   2: 00000000:C350 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 4244 1\n";
    // The IPv6 table has longer addresses and here fewer columns after the state. 1F91 is 8081.
    const QByteArray Tcp6 =
        "  sl  local_address                         remote_address                        st\n"
        "   0: 00000000000000000000000001000000:1F91 00000000000000000000000000000000:0000 0A 0 0 0 0 0 0 77 "
        "1\n";
    struct Case {
        const QByteArray* tabela;
        Integer porta;
        bool escuta;
    };
    // Port 0 guards against reading the wrong column: both listeners in the IPv4 table have 0000
    // as their remote port, yet nothing listens there.
    const Case cases[] = {
        {&Tcp, 8080, true},  {&Tcp, 80, false},  // only a connection from port 80, no listener
        {&Tcp, 808, false},                      // a prefix of 8080 is another port
        {&Tcp, 50000, true}, {&Tcp, 0, false},  {&Tcp6, 8081, true}, {&Tcp6, 8080, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TabelaTcpEscuta(*c.tabela, c.porta), c.escuta) << c.porta;

    // The same question put to the real system: the port counts as used while the socket listens
    // and as free once it is closed.
    QTcpServer Servidor;
    ASSERT_TRUE(Servidor.listen(QHostAddress::LocalHost, 0));
    const Integer Porta = Servidor.serverPort();
    EXPECT_TRUE(TnServicoAplicativo::PortaEmUso(Porta));
    Servidor.close();
    EXPECT_FALSE(TnServicoAplicativo::PortaEmUso(Porta));
    QTcpServer Servidor6;
    // The machine may have no IPv6 loopback; the check is then passed over and does not fail.
    if (Servidor6.listen(QHostAddress::LocalHostIPv6, 0)) {
        EXPECT_TRUE(TnServicoAplicativo::PortaEmUso(Servidor6.serverPort()));
    }
}

TEST(nServicoAplicativoArgumentos, SplitsLikeTheServiceManager) {
    struct Case {
        const char* linha;
        QStringList args;
    };
    // Quotes group text and disappear even in the middle of a word, so /servicename:"a b" becomes
    // one argument and /Con:"" becomes "/Con:". Runs of blanks separate once, and a trailing blank
    // adds no empty argument.
    const Case cases[] = {
        {" /servicename:\"a b\" /Con:\"\"  /Auto ", {"/servicename:a b", "/Con:", "/Auto"}},
        {"\"/opt/x y/p\" /k", {"/opt/x y/p", "/k"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DividirArgumentos(QString::fromLatin1(c.linha)), c.args) << c.linha;
}

TEST_F(nServicoAplicativoServico, RegistrarRefusals) {
    // Takes the name "n" and the display name "d", which the refused cases then collide with.
    TnServicoAplicativo Base = Servico(QStringLiteral("n"), QStringLiteral("d"));
    Base.Registrar();
    const QString ContaInvalida = QStringLiteral(
        " Verifique também se os dados de usuário e\r\nsenha do windows informados são válidos.");

    struct Case {
        const char* nome;
        QString servico, descricao, usuario, senha, esperado;
    };
    // Names and display names clash regardless of case, so "N" and "D" are refused too. With a
    // logon account the message gains a hint about the account, even when the real cause is the
    // name.
    const Case cases[] = {
        {"logon password without user", "m", "e", "", "x", "Usuário de Logon não pode ser vazio!"},
        {"name taken", "n", "e", "", "", KErroInstalar},
        {"name taken in another case", "N", "e", "", "", KErroInstalar},
        {"display name taken", "m", "D", "", "", KErroInstalar},
        {"name taken, with an account", "n", "e", "u", "p", KErroInstalar + ContaInvalida},
        {"empty name", "", "e", "", "", KErroInstalar},
    };
    for (const auto& c : cases) {
        // Each case has its own free port, so the refusal comes from the names or the account and
        // not from the port check.
        TnServicoAplicativo S = Servico(c.servico, c.descricao);
        S.UsuarioLogon = c.usuario;
        S.SenhaLogon = c.senha;
        EXPECT_EQ(Erro([&] { S.Registrar(); }), c.esperado) << c.nome;
    }
    // The refused attempts under this name left no service behind.
    EXPECT_EQ(TnServiceController(QStringLiteral("m")).State(), ssNotInstalled);

    // The port check comes first, for every kind but the robot.
    QTcpServer Ocupante;
    Ocupante.listen(QHostAddress::LocalHost, 8080);  // when this fails, someone else holds 8080
    TnServicoAplicativo Porta = Servico(QStringLiteral("p"), QStringLiteral("pd"));
    Porta.Porta = 8080;
    EXPECT_EQ(Erro([&] { Porta.Registrar(); }),
              QStringLiteral("A porta 8080 está sendo utilizada por outro serviço ou aplicação!"));
    // Same object and same busy port; only the kind changes, and the registration now goes
    // through. It installs the service without starting it.
    Porta.Aplicativo = tanRob;
    EXPECT_EQ(Erro([&] { Porta.Registrar(); }), QStringLiteral("<nothing raised>"));
    EXPECT_EQ(Porta.Status(), ssStopped);
}

// Follows one service through its whole life. Status is asked again after each step, because it
// reflects the installed service and not a value kept in the object.
TEST_F(nServicoAplicativoServico, InstallStartStopRemove) {
    TnServicoAplicativo S = Servico(QStringLiteral("n"), QStringLiteral("d"));
    S.PortaHttps = 433;
    S.Conexao = QStringLiteral("base 1");
    S.Usuario = QStringLiteral("joe");
    S.Senha = QStringLiteral("s/x ção");
    EXPECT_EQ(S.Status(), ssNotInstalled);
    S.Registrar();
    EXPECT_EQ(S.Status(), ssStopped);

    S.Iniciar();
    EXPECT_EQ(S.Status(), ssRunning);
    EXPECT_TRUE(S.Rodando());
    const QString P = rtl::IntToStr(S.Porta);
    // The arguments arrive already split and without quotes, so "base 1" is a single argument. The
    // program receives the cipher text, while the file checked next shows only stars.
    EXPECT_EQ(
        ArgumentosRecebidos(QStringLiteral("n")),
        QStringList({"/servicename:n", "/porta:" + P, "/servico", "/Con:base 1", "/Usuc:" + Cifra("joe"),
                     "/Senc:" + Cifra(QStringLiteral("s/x ção")), "/phttps:433", "/Auto"}));
    EXPECT_FALSE(ArquivoLinha().contains(Cifra("joe")));
    EXPECT_TRUE(ArquivoLinha().contains(QStringLiteral("/Usuc:**** /Senc:****")));

    // A copy, so the port can be fixed for the text comparison without changing S. It reports
    // Running because the state is looked up by name, and the name is still "n".
    TnServicoAplicativo Copia;
    Copia.CopyFrom(S);
    Copia.Porta = 8080;
    EXPECT_EQ(Copia.NomeComStatus(),
              QStringLiteral("n - d - Porta: 8080 - Porta Https: 433 Status: Running"));
    // An HTTPS port of 0 removes that part of the text, and a name nobody installed reads
    // NotInstalled.
    Copia.PortaHttps = 0;
    Copia.Nome = QStringLiteral("outro");
    EXPECT_EQ(Copia.NomeComStatus(), QStringLiteral("outro - d - Porta: 8080 Status: NotInstalled"));

    S.Iniciar();  // already running: nothing to do
    EXPECT_EQ(S.Status(), ssRunning);

    S.Parar();
    EXPECT_EQ(S.Status(), ssStopped);
    EXPECT_FALSE(S.Rodando());
    EXPECT_EQ(Erro([&] { S.Parar(); }), QStringLiteral("<nothing raised>"));  // stopping a stopped one

    // Removes the record of the first start, so the file checked below can only come from the
    // second.
    QFile::remove(testutil::TempPath(QStringLiteral("n.args")));
    S.Iniciar();
    EXPECT_EQ(S.PegarStringStatus(), QStringLiteral("Running"));
    EXPECT_FALSE(ArgumentosRecebidos(QStringLiteral("n")).isEmpty());

    S.Desregistrar();  // stops it too
    EXPECT_EQ(S.Status(), ssNotInstalled);
    EXPECT_FALSE(TnServicoAplicativo::PortaEmUso(S.Porta));
    // Stopping a stopped service is accepted, but stopping one that is not installed raises. The
    // same goes for removing it or starting it again.
    EXPECT_EQ(Erro([&] { S.Parar(); }),
              QStringLiteral("Ocorreu um erro ao o serviço, verifique o mesmo no windows."));
    EXPECT_EQ(
        Erro([&] { S.Desregistrar(); }),
        QStringLiteral(
            "Não foi possível excluir o serviço, verifique o mesmo.\r\nStatus do serviço: NotInstalled"));
    EXPECT_EQ(Erro([&] { S.Iniciar(); }), KErroIniciar + Razoes(QStringLiteral("base 1")));
}

TEST_F(nServicoAplicativoServico, StartsAProgramWhosePathHasBlanks) {
    const QString Pasta = testutil::TempPath(QStringLiteral("pasta com espaço"));
    ASSERT_TRUE(QDir().mkpath(Pasta));
    // Points the program folder at a directory with blanks and an accent for the rest of the test
    // body.
    const testutil::TScopedEnv Home("TARNEX_HOME", Pasta);
    // SetUp made its link before the folder changed, so the program has to be linked again in the
    // new one.
    Usar(tanWeb, QStringLiteral("svc_web"));
    TnServicoAplicativo S = Servico(QStringLiteral("espaco"), QStringLiteral("d"));
    S.Registrar();
    S.Iniciar();
    EXPECT_EQ(S.Status(), ssRunning);
    // If the path were split at its blanks, a piece of it would come first here. value(0) gives an
    // empty string when no arguments arrived, so the comparison fails without an out-of-range
    // access.
    EXPECT_EQ(ArgumentosRecebidos(QStringLiteral("espaco")).value(0), QStringLiteral("/servicename:espaco"));
}

TEST_F(nServicoAplicativoServico, ProgramThatExitsAtOnceGivesTheReasons) {
    Usar(tanWeb, QStringLiteral("svc_web_sair"));
    TnServicoAplicativo S = Servico(QStringLiteral("sai"), QStringLiteral("d"));
    S.Conexao = QStringLiteral("base1");
    S.Registrar();
    EXPECT_EQ(Erro([&] { S.Iniciar(); }), KErroIniciar + Razoes(QStringLiteral("base1")));
    EXPECT_EQ(S.Status(), ssStopped);

    // The robot and a logon account add their lines.
    S.Aplicativo = tanRob;
    // No new registration is needed: the name below is not installed, so Iniciar fails at once and
    // only the wording is checked. The robot's line opens the reasons and the account's line
    // closes them.
    S.UsuarioLogon = QStringLiteral("u");
    S.SenhaLogon = QStringLiteral("p");
    S.Nome = QStringLiteral("nenhum");
    EXPECT_EQ(
        Erro([&] { S.Iniciar(); }),
        KErroIniciar +
            QStringLiteral(
                "\r\nRazões possíveis: \r\n- O serviço está desativado no menu Áreas de Trabalho \\ "
                "Zuvi \\ Configurações \\ Serviço Zuvi\r\n- A base base1, configurada para o serviço, "
                "necessita de conversão\r\n- O aplicativo está desatualizado\r\n- Os dados de usuário e "
                "senha do windows informados são inválidos\r\n\r\nPara mais informações, simule a "
                "inicialização do aplicativo através do botão \"Testar Serviço\""));
}

// The program stays in the starting state, so Iniciar has to give up by itself.
TEST_F(nServicoAplicativoServico, StartThatNeverCompletesEndsAtTheLimit) {
    Usar(tanWeb, QStringLiteral("svc_web_mudo"));
    Limite(500);
    TnServicoAplicativo S = Servico(QStringLiteral("mudo"), QStringLiteral("d"));
    S.Conexao = QStringLiteral("b");
    S.Registrar();
    std::vector<Cardinal> Esperas;
    // Records the waits without sleeping, so the limit is counted from the sleeps asked for: 500
    // ms in steps of 50 makes the ten entries expected below.
    rtl::SetSleepHandler([&Esperas](Cardinal Ms) { Esperas.push_back(Ms); });
    EXPECT_EQ(Erro([&] { S.Iniciar(); }), KErroIniciar + Razoes(QStringLiteral("b")));
    EXPECT_EQ(Esperas, std::vector<Cardinal>(10, 50));
    // Giving up does not end the program; it is still starting, and Parar below has to deal with
    // it.
    EXPECT_EQ(S.Status(), ssStarting);
    // Parar may need real time to pass for the process to end, so true sleeping is restored first.
    rtl::ResetSleep();
    S.Parar();
    EXPECT_EQ(S.Status(), ssStopped);
}

TEST_F(nServicoAplicativoServico, StopKillsAProgramThatIgnoresTheRequest) {
    Usar(tanWeb, QStringLiteral("svc_web_teimoso"));
    // Kept short because Parar uses up the limit before it resorts to force. The start has to fit
    // in it too.
    Limite(300);
    TnServicoAplicativo S = Servico(QStringLiteral("teimoso"), QStringLiteral("d"));
    S.Registrar();
    S.Iniciar();
    ASSERT_EQ(S.Status(), ssRunning);
    S.Parar();
    EXPECT_EQ(S.Status(), ssStopped);
}

TEST_F(nServicoAplicativoServico, UnreadableServiceRecord) {
    TnServicoAplicativo S = Servico(QStringLiteral("ruim"), QStringLiteral("d"));
    S.Registrar();
    // Text where the process number belongs makes the state unreadable, although the service
    // itself is installed.
    EscreverValor(QStringLiteral("ruim"), QStringLiteral("TarnexPid"), QStringLiteral("texto"));
    EXPECT_EQ(S.Status(), ssErrorRetrievingState);
    const QString Busca = QStringLiteral("Ocorreu um erro ao buscar o status do serviço, verifique ");
    // The operations share the opening of the message and differ in its end. Iniciar also adds the
    // reasons, here with an empty connection since none was set.
    EXPECT_EQ(Erro([&] { S.Iniciar(); }), Busca + QStringLiteral("o mesmo no windows.") + Razoes(QString()));
    EXPECT_EQ(Erro([&] { S.Parar(); }), Busca + QStringLiteral("o mesmo no windows."));
    EXPECT_EQ(Erro([&] { S.Desregistrar(); }), Busca + QStringLiteral("o mesmo."));
    EXPECT_EQ(Erro([] { TnServicoAplicativo::ReiniciarServicos(); }),
              QStringLiteral("Erro ao reiniciar Serviços: ") + Busca +
                  QStringLiteral("se o sistema estava sendo executado como Administrador."));
}

TEST_F(nServicoAplicativoServico, PegarDadosServicoFindsTheServiceOfAKind) {
    EXPECT_EQ(TnServicoAplicativo::PegarDadosServico(tanWeb).NomeServico, QString());

    // Keeps the default name, because the lookup goes by the default name of the kind; the Servico
    // helper would replace it.
    TnServicoAplicativo S;
    S.Porta = PortaLivre();
    S.UsuarioLogon = QStringLiteral("conta");
    S.SenhaLogon = QStringLiteral("senha");
    S.Registrar();
    TnRegistroServico R = TnServicoAplicativo::PegarDadosServico(tanWeb);
    EXPECT_EQ(R.NomeServico, NomeServicoPadrao(tanWeb));
    // The registry holds the full line with the cipher text, not the starred one written to the
    // file.
    EXPECT_EQ(R.ImagePath, S.LinhaComandoServico(false));
    EXPECT_EQ(R.DisplayName, QStringLiteral("Tarnex serviço Web"));
    EXPECT_EQ(R.Description, QStringLiteral("Serviço Tarnex para o aplicativo Web"));
    EXPECT_EQ(R.ObjectName, QStringLiteral("conta"));
    EXPECT_EQ(TnServicoAplicativo::PegarDadosServico(tanHttp).NomeServico, QString());

    // A later key whose name holds the default name wins, value by value; untrusted values are
    // cut or skipped.
    EscreverValor(NomeServicoPadrao(tanWeb) + QStringLiteral("Z"), QStringLiteral("ImagePath"),
                  QString(40000, QLatin1Char('x')));
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        // The key must already exist from the write above, so it is opened without permission to
        // create it.
        ASSERT_TRUE(Reg.OpenKey(
            KServicos + QLatin1Char('\\') + NomeServicoPadrao(tanWeb) + QStringLiteral("Z"), false));
        // A number where text is expected; the reader skips it and keeps the display name found in
        // the earlier key.
        Reg.WriteInteger(QStringLiteral("DisplayName"), 7);
    }
    // The result mixes two keys: name and image path come from the "Z" one, the path cut from
    // 40000 to 32767 characters, while display name and account remain from the first.
    R = TnServicoAplicativo::PegarDadosServico(tanWeb);
    EXPECT_EQ(R.NomeServico, NomeServicoPadrao(tanWeb) + QStringLiteral("Z"));
    EXPECT_EQ(R.ImagePath, QString(32767, QLatin1Char('x')));
    EXPECT_EQ(R.DisplayName, QStringLiteral("Tarnex serviço Web"));
    EXPECT_EQ(R.ObjectName, QStringLiteral("conta"));
}

TEST_F(nServicoAplicativoServico, ReiniciarServicosStartsStoppedOnesOnly) {
    TnServicoAplicativo Web = Servico(QStringLiteral("web"), QStringLiteral("w"));
    Web.Registrar();
    TnServicoAplicativo Cloud = Servico(QStringLiteral("cloud"), QStringLiteral("c"));
    Cloud.Aplicativo = tanHttp;
    Cloud.Registrar();
    Cloud.Iniciar();
    // A service of some other program.
    const Integer PortaOutro = PortaLivre();
    // Installed directly with the helper's own path, which is not an executable of the kind table,
    // so the restart below must leave it alone.
    ASSERT_EQ(
        TnServiceController::Instalar(
            QStringLiteral("outro"), QStringLiteral("o"), QString(), true,
            KServidor + QStringLiteral(" /servicename:outro /porta:") + rtl::IntToStr(PortaOutro), QString()),
        ssStopped);
    // Cloud is already running; with its file removed, a second start would show up as a new one.
    QFile::remove(testutil::TempPath(QStringLiteral("cloud.args")));

    TnServicoAplicativo::ReiniciarServicos();
    EXPECT_EQ(Web.Status(), ssRunning);
    EXPECT_EQ(Cloud.Status(), ssRunning);
    EXPECT_TRUE(ArgumentosRecebidos(QStringLiteral("cloud")).isEmpty());  // not started again
    EXPECT_EQ(TnServiceController(QStringLiteral("outro")).State(), ssStopped);

    // Web and Cloud run by now, so the job service, whose program exits at once, is the only one
    // left to start. Its failure reaches the caller under the restart prefix and without the list
    // of reasons.
    Usar(tanJob, QStringLiteral("svc_jobs_sair"));
    TnServicoAplicativo Job = Servico(QStringLiteral("job"), QStringLiteral("j"));
    Job.Aplicativo = tanJob;
    Job.Registrar();
    EXPECT_EQ(Erro([] { TnServicoAplicativo::ReiniciarServicos(); }),
              QStringLiteral(
                  "Erro ao reiniciar Serviços: Ocorreu um erro ao iniciar o serviço, verifique se o sistema "
                  "estava sendo executado como Administrador."));
}

TEST_F(nServicoAplicativoServico, TestarStartsTheProgramWithTheTestLine) {
    // A program that exits by itself is needed here: Testar registers no service, so
    // RemoverServicos would not find a process left running.
    Usar(tanWeb, QStringLiteral("svc_web_sair"));
    TnServicoAplicativo S = Servico(QStringLiteral("teste"), QStringLiteral("d"));
    S.Usuario = QStringLiteral("joe");
    S.Testar();
    QDeadlineTimer Prazo(10000);
    // The process writes its file in its own time, so the test polls for it, for ten seconds at
    // most.
    while (ArgumentosRecebidos(QStringLiteral("teste")).isEmpty() && !Prazo.hasExpired())
        QThread::msleep(5);
    // Building the line here also rewrites the command-line file, in the same test form that the
    // next check expects.
    EXPECT_EQ(ArgumentosRecebidos(QStringLiteral("teste")), DividirArgumentos(S.LinhaComandoServico(true)));
    EXPECT_TRUE(ArquivoLinha().startsWith(S.CaminhoPrograma() + QStringLiteral("  /servicename:\"teste\"")));
    EXPECT_EQ(S.Status(), ssNotInstalled);
}

}  // namespace
