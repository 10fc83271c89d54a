/*
 * Installs, starts, watches and removes the program's background services, with registry keys as
 * the service records and Linux processes as the services themselves. TnServicoAplicativo builds a
 * command line from its settings and hands it to TnServiceController, which stores it as
 * ImagePath, launches it detached and notes pid, start time and executable. The state is not
 * stored: each State call works it out from those values, /proc and two flags, and the waiting
 * loops poll it. Registrar must come before Iniciar, since Start needs the record. The settings
 * behind GConfigLock supply executable names and the wait limit.
 */
#include "core/nServicoAplicativo.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

#include "core/nUtil/Modos.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilCripto.h"
#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

using namespace nServicoAplicativo;

namespace {

const QString KChaveServicos = QStringLiteral("\\system\\CurrentControlSet\\Services");
// Texts read back from the registry are cut here (the longest Windows command line).
constexpr qsizetype KMaxTextoRegistro = 32767;
constexpr Cardinal KPassoEspera = 50;

// Values the stand-in keeps beside the service's own ones.
const QString KPid = QStringLiteral("TarnexPid");
// Start time of the launched process as text. Together with KPrograma it tells that process from a
// later one that was given the same pid.
const QString KInicio = QStringLiteral("TarnexInicio");
const QString KPrograma = QStringLiteral("TarnexPrograma");
// Set to 1 by Stop and back to 0 by the next Start; while the process lives, State reports
// ssStopping from it.
const QString KParando = QStringLiteral("TarnexParando");
// Marks a record for removal while its program still runs. Start refuses such a record, and State
// deletes the key once the process is gone.
const QString KExcluir = QStringLiteral("TarnexExcluir");
// Port the process must listen on before State reports ssRunning; 0 or a missing value turns the
// test off.
const QString KPortaPronta = QStringLiteral("TarnexPortaPronta");

TConfigServicos ConfigPadrao() {
    TConfigServicos C;
    C.Aplicativos[tanWeb] = {QStringLiteral("Web"), QStringLiteral("tarnex-web"),
                             QStringLiteral("TarnexWeb")};
    C.Aplicativos[tanHttp] = {QStringLiteral("Cloud"), QStringLiteral("tarnex-cloud"),
                              QStringLiteral("TarnexCloud")};
    C.Aplicativos[tanRob] = {QStringLiteral("Zuvi"), QStringLiteral("tarnex-zuvi"),
                             QStringLiteral("TarnexZuvi")};
    C.Aplicativos[tanJob] = {QStringLiteral("Jobs"), QStringLiteral("tarnex-jobs"),
                             QStringLiteral("TarnexJobs")};
    C.Aplicativos[tanHttpSlave] = {QStringLiteral("Http Slave"), QStringLiteral("tarnex-http-slave"),
                                   QStringLiteral("TarnexHttpSlave")};
    return C;
}

// Guards GConfig. Readers copy what they need and let go at once, so the lock is not held during
// registry access, process starts or waits.
std::mutex GConfigLock;
TConfigServicos GConfig = ConfigPadrao();

TDadosAplicativo Dados(TAplicativo A) {
    const std::lock_guard Guard(GConfigLock);
    return GConfig.Aplicativos.at(static_cast<std::size_t>(A));
}

// Number of waits that cover the limit, rounded up: a limit of 120 ms gives (120 + 49) / 50 = 3. A
// limit of 0 still gives 1, so a wait reads the state at least once more after a pause.
Cardinal PassosEspera() {
    Cardinal Limite;
    {
        const std::lock_guard Guard(GConfigLock);
        Limite = GConfig.LimiteEsperaMs;
    }
    return std::max<Cardinal>(1, (Limite + KPassoEspera - 1) / KPassoEspera);
}

QString CaminhoServico(const QString& Nome) {
    return KChaveServicos + QLatin1Char('\\') + Nome;
}

bool NomeValido(const QString& Nome) {
    return !rtl::Trim(Nome).isEmpty() && !Nome.contains(QLatin1Char('\\')) &&
           !Nome.contains(QLatin1Char('/'));
}

QString Limitar(const QString& S) {
    return S.size() > KMaxTextoRegistro ? S.left(KMaxTextoRegistro) : S;
}

// A missing value reads as 0, which the callers take as not set: no pid, no mark, no port.
Integer LerInteiro(const TRegistry& Reg, const QString& Nome) {
    return Reg.ValueExists(Nome) ? Reg.ReadInteger(Nome) : 0;
}

// ---- /proc ---------------------------------------------------------------------------------

struct TInfoProcesso {
    bool Vivo = false;  // exists and is not a zombie
    QByteArray Inicio;  // start time in clock ticks since boot
};

TInfoProcesso LerProcesso(Integer Pid) {
    TInfoProcesso Info;
    if (Pid <= 0)
        return Info;
    QFile Arquivo(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!Arquivo.open(QIODevice::ReadOnly))
        return Info;
    const QByteArray Linha = Arquivo.read(4096);
    // The command name stands in parentheses and may itself hold blanks or ")", so the fields are
    // counted from the last one: "7 (a b) c) S 1" leaves "S 1".
    const qsizetype Fim = Linha.lastIndexOf(')');
    if (Fim < 0)
        return Info;
    // Fields after the command name, starting with the state (field 3); start time is field 22.
    const QList<QByteArray> Campos = Linha.mid(Fim + 1).simplified().split(' ');
    // The start time is field 22 and the list begins at field 3, so it sits at index 19 and 20
    // entries are needed.
    if (Campos.size() < 20)
        return Info;
    const QByteArray Estado = Campos.at(0);
    // A finished process keeps its /proc entry until its parent collects it; counted as alive, it
    // would hold the service in ssRunning or ssStopping.
    Info.Vivo = Estado != "Z" && Estado != "X" && Estado != "x";
    Info.Inicio = Campos.at(19);
    return Info;
}

QString ExecutavelDe(Integer Pid) {
    char Destino[4096];
    const QByteArray Link = QStringLiteral("/proc/%1/exe").arg(Pid).toLocal8Bit();
    // readlink adds no terminating zero, so the text is taken by its length N.
    const ssize_t N = ::readlink(Link.constData(), Destino, sizeof(Destino) - 1);
    if (N <= 0)
        return QString();
    return QFile::decodeName(QByteArray(Destino, static_cast<qsizetype>(N)));
}

QByteArray LerTabela(const char* Arquivo, bool& Lida) {
    QFile F(QString::fromLatin1(Arquivo));
    Lida = F.open(QIODevice::ReadOnly);
    return Lida ? F.readAll() : QByteArray();
}

// Inodes of the sockets in LISTEN state on exactly Porta (entries without an inode give "").
QSet<QByteArray> InodesEscutando(const QByteArray& Tabela, Integer Porta) {
    QSet<QByteArray> Inodes;
    if (Porta <= 0 || Porta > 65535)
        return Inodes;
    for (const QByteArray& Linha : Tabela.split('\n')) {
        const QList<QByteArray> Campos = Linha.simplified().split(' ');
        // Skips the heading and blank lines: data rows begin with a row number and a colon, such
        // as "0:".
        if (Campos.size() < 4 || !Campos.at(0).endsWith(':'))
            continue;
        const QByteArray& Local = Campos.at(1);
        const qsizetype DoisPontos = Local.lastIndexOf(':');
        if (DoisPontos < 0)
            continue;
        bool Ok = false;
        const int P = Local.mid(DoisPontos + 1).toInt(&Ok, 16);
        // "0A" is the LISTEN state. Open connections on the same local port have other states and
        // do not count.
        if (Ok && P == Porta && Campos.at(3) == "0A")
            Inodes.insert(Campos.size() > 9 ? Campos.at(9) : QByteArray());
    }
    return Inodes;
}

// Whether the process Pid holds a socket listening on Porta.
bool ProcessoEscuta(Integer Pid, Integer Porta) {
    bool Lida = false;
    QSet<QByteArray> Inodes = InodesEscutando(LerTabela("/proc/net/tcp", Lida), Porta);
    Inodes.unite(InodesEscutando(LerTabela("/proc/net/tcp6", Lida), Porta));
    // Drops the entry that stands for rows without an inode, since no descriptor can be matched to
    // it.
    Inodes.remove(QByteArray());
    if (Inodes.isEmpty())
        return false;
    const QString PastaFd = QStringLiteral("/proc/%1/fd").arg(Pid);
    // QDir lists sockets only when the System filter is set.
    const QStringList Fds = QDir(PastaFd).entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& Fd : Fds) {
        char Destino[128];
        const QByteArray Link = QFile::encodeName(PastaFd + QLatin1Char('/') + Fd);
        const ssize_t N = ::readlink(Link.constData(), Destino, sizeof(Destino) - 1);
        if (N <= 0)
            continue;
        const QByteArray Alvo(Destino, static_cast<qsizetype>(N));
        // The link reads "socket:[12345]": 8 characters stand before the inode and 1 after, so the
        // 14 - 9 = 5 characters from position 8 are the number.
        if (Alvo.startsWith("socket:[") && Alvo.endsWith(']') &&
            Inodes.contains(Alvo.mid(8, Alvo.size() - 9)))
            return true;
    }
    return false;
}

// ---- Service records -----------------------------------------------------------------------

// Opens the service's key with full access; false when it does not exist.
bool AbrirServico(TRegistry& Reg, const QString& Nome) {
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // OpenKey gets false here, so asking about an unknown service does not create its key;
    // Instalar is the one place that passes true.
    return NomeValido(Nome) && Reg.OpenKey(CaminhoServico(Nome), false);
}

// The pid of the service's program while that same program still runs, else 0.
Integer PidVivo(const TRegistry& Reg) {
    const Integer Pid = LerInteiro(Reg, KPid);
    if (Pid <= 0)
        return 0;
    const TInfoProcesso Info = LerProcesso(Pid);
    // Pids are reused, so a live process counts only when its start time equals the one Start
    // saved. Without this, Stop and Kill could signal an unrelated process.
    if (!Info.Vivo || Info.Inicio.isEmpty() || QString::fromLatin1(Info.Inicio) != Reg.ReadString(KInicio))
        return 0;
    // Start times count from boot, so after a restart of the machine pid and time could both match
    // by chance; the program path must match as well.
    const QString Exe = ExecutavelDe(Pid);
    return !Exe.isEmpty() && Exe == Reg.ReadString(KPrograma) ? Pid : 0;
}

// Program and arguments of a command line. A quoted program ends at its closing quote; an
// unquoted one is the shortest blank-ended prefix that names an executable file (as Windows
// reads an unquoted path with blanks), else the first argument.
std::pair<QString, QStringList> SepararPrograma(const QString& Linha) {
    const QString L = rtl::TrimLeft(Linha);
    if (!L.startsWith(QLatin1Char('"'))) {
        // Tries each prefix that ends before a blank, and at last the whole line. MontarLinha
        // writes the path without quotes, so "/opt/my app/web /porta:80" fails at "/opt/my" and
        // succeeds at "/opt/my app/web", leaving " /porta:80" as arguments.
        for (qsizetype I = 1; I <= L.size(); ++I) {
            if (I < L.size() && L.at(I) > QLatin1Char(' '))
                continue;
            const QFileInfo Info(L.left(I));
            if (Info.isFile() && Info.isExecutable())
                return {L.left(I), DividirArgumentos(L.mid(I))};
        }
    }
    // Reached with a quoted program or when no prefix is an executable file. DividirArgumentos
    // takes off the quotes, so the first piece is the plain path; an empty line gives an empty
    // program, which Start refuses.
    QStringList Args = DividirArgumentos(L);
    QString Programa = Args.isEmpty() ? QString() : Args.takeFirst();
    return {Programa, Args};
}

// Reads the state, then sleeps and reads again while Continuar accepts it, up to PassosEspera
// times. It returns the last state seen without saying whether the limit ran out, so callers must
// compare the result.
TServiceState Aguardar(const TnServiceController& C, const std::function<bool(TServiceState)>& Continuar) {
    const Cardinal Passos = PassosEspera();
    TServiceState Estado = C.State();
    for (Cardinal I = 0; I < Passos && Continuar(Estado); ++I) {
        rtl::Sleep(KPassoEspera);
        Estado = C.State();
    }
    return Estado;
}

TServiceState AguardarEnquanto(const TnServiceController& C, TServiceState Enquanto) {
    return Aguardar(C, [Enquanto](TServiceState E) { return E == Enquanto; });
}

// ---- Command line ------------------------------------------------------------------------

QString Cifrar(const QString& S) {
    // Text goes to code-page bytes before encryption and the result into the line as Latin-1.
    // Decifrar takes the same steps backwards with the same two flags, so both must change
    // together.
    return QString::fromLatin1(nUtil::Criptografar(rtl::codepage::Encode(S), true, false));
}

QString Decifrar(const QString& S) {
    return rtl::codepage::Decode(nUtil::Descriptografar(S.toLatin1(), true, false));
}

// Parts of a command line, each without its leading "/" and its trailing blanks; a "/" starts
// an option only at the start or after a blank, outside double quotes. Text before the first
// option is dropped.
QStringList DividirOpcoes(const QString& Linha) {
    QStringList Partes;
    bool Aspas = false;
    qsizetype Inicio = -1;
    // A program path at the head is treated as a part too: "/opt/web /porta:80" gives "opt/web"
    // and "porta:80". The second slash of the path follows no blank, so it does not split it.
    for (qsizetype I = 0; I < Linha.size(); ++I) {
        const QChar C = Linha.at(I);
        if (C == QLatin1Char('"')) {
            Aspas = !Aspas;
        } else if (C == QLatin1Char('/') && !Aspas && (I == 0 || Linha.at(I - 1) <= QLatin1Char(' '))) {
            if (Inicio >= 0)
                Partes << rtl::TrimRight(Linha.mid(Inicio, I - Inicio));
            Inicio = I + 1;
        }
    }
    if (Inicio >= 0)
        Partes << rtl::TrimRight(Linha.mid(Inicio));
    return Partes;
}

// Pieces of a part split at every ":" outside double quotes.
QStringList DividirPecas(const QString& Parte) {
    QStringList Pecas;
    QString Atual;
    bool Aspas = false;
    for (const QChar C : Parte) {
        if (C == QLatin1Char('"'))
            Aspas = !Aspas;
        // Quotes protect a colon and stay in the piece: Con:"srv:base" gives Con and "srv:base"
        // with its quotes, which SemAspas removes later.
        if (C == QLatin1Char(':') && !Aspas) {
            Pecas << Atual;
            Atual.clear();
        } else {
            Atual += C;
        }
    }
    Pecas << Atual;
    return Pecas;
}

QString SemAspas(const QString& S) {
    QString R = S;
    return R.remove(QLatin1Char('"'));
}

// Both callers pass a line built with _AMascarar true, so that user and password do not reach this
// file; keep that in new calls.
void GravarLinha(const QString& Texto) {
    nUtilArquivo::GravarArquivo(Texto, TnServicoAplicativo::ArquivoLinhaComando());
}

}  // namespace

// ---- Settings and small helpers --------------------------------------------------------------

namespace nServicoAplicativo {

TConfigServicos ConfigServicos() {
    const std::lock_guard Guard(GConfigLock);
    return GConfig;
}

void DefinirConfigServicos(const TConfigServicos& AConfig) {
    const std::lock_guard Guard(GConfigLock);
    GConfig = AConfig;
}

void ReiniciarConfigServicos() {
    const std::lock_guard Guard(GConfigLock);
    GConfig = ConfigPadrao();
}

QString PalavraAplicativo(TAplicativo AAplicativo) {
    return AAplicativo == tanRob ? QStringLiteral("Zuvi") : Dados(AAplicativo).Palavra;
}

QString ExecutavelAplicativo(TAplicativo AAplicativo) {
    return Dados(AAplicativo).Executavel;
}

QString NomeServicoPadrao(TAplicativo AAplicativo) {
    return Dados(AAplicativo).NomeServico;
}

Integer PortaHttpsPadrao(TAplicativo AAplicativo) {
    return AAplicativo == tanHttp ? 433 : 0;
}

QString TextoEstado(TServiceState AEstado) {
    switch (AEstado) {
        case ssNotInstalled:
            return QStringLiteral("NotInstalled");
        case ssStopped:
            return QStringLiteral("Stopped");
        case ssStarting:
            return QStringLiteral("Starting");
        case ssStopping:
            return QStringLiteral("Stopping");
        case ssRunning:
            return QStringLiteral("Running");
        case ssResuming:
            return QStringLiteral("Resuming");
        case ssPausing:
            return QStringLiteral("Pausing");
        case ssPaused:
            return QStringLiteral("Paused");
        case ssErrorRetrievingState:
            return QStringLiteral("ErrorRetrievingState");
    }
    return QString();
}

bool EstadoRodando(TServiceState AEstado) {
    return AEstado == ssRunning || AEstado == ssResuming;
}

bool TabelaTcpEscuta(const QByteArray& ATabela, Integer APorta) {
    return !InodesEscutando(ATabela, APorta).isEmpty();
}

// Splits at blanks outside double quotes and removes the quotes: /Con:"my db" becomes the single
// argument /Con:my db. There is no escape for a quote, and one left open runs to the end of the
// line.
QStringList DividirArgumentos(const QString& ALinha) {
    QStringList Args;
    QString Atual;
    bool Aspas = false;
    // Tells an empty quoted argument from no argument: a "" b gives three, while a run of blanks
    // adds nothing.
    bool Tem = false;
    for (const QChar C : ALinha) {
        if (C == QLatin1Char('"')) {
            Aspas = !Aspas;
            Tem = true;
        } else if (!Aspas && C <= QLatin1Char(' ')) {
            if (Tem)
                Args << Atual;
            Atual.clear();
            Tem = false;
        } else {
            Atual += C;
            Tem = true;
        }
    }
    if (Tem)
        Args << Atual;
    return Args;
}

}  // namespace nServicoAplicativo

// ---- TnServiceController ---------------------------------------------------------------------

TnServiceController::TnServiceController(const QString& ANomeServico) : FNome(ANomeServico) {}

TServiceState TnServiceController::Instalar(const QString& _ANomeServico, const QString& _ANomeExibicao,
                                            const QString& _ADescricao, bool _AAutoStart,
                                            const QString& _AExeNome, const QString& _ADependencias) {
    return Instalar(_ANomeServico, _ANomeExibicao, _ADescricao, _AAutoStart, _AExeNome, _ADependencias,
                    QString(), QString());
}

// Creates the record without starting anything. ssNotInstalled is the answer to each refusal, be
// it a bad name, a name or display name already taken, or a registry error, so the caller cannot
// tell them apart; after success the fresh state comes back.
TServiceState TnServiceController::Instalar(const QString& _ANomeServico, const QString& _ANomeExibicao,
                                            const QString& _ADescricao, bool _AAutoStart,
                                            const QString& _AExeNome, const QString& _ADependencias,
                                            const QString& _AUsuario, const QString& /*_ASenha*/) {
    // The password is not kept: the program runs as the current user.
    if (!NomeValido(_ANomeServico))
        return ssNotInstalled;
    const TnServiceController Novo(_ANomeServico);
    // State also finishes a pending deletion, so a name whose marked program has ended is free
    // again here. An error state counts as taken.
    if (Novo.State() != ssNotInstalled)
        return ssNotInstalled;
    try {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (Reg.OpenKeyReadOnly(KChaveServicos)) {
            TStringList Nomes;
            Reg.GetKeyNames(Nomes);
            for (Integer I = 0; I < Nomes.Count(); ++I) {
                TRegistry Outro(KEY_READ);
                Outro.SetRootKey(HKEY_LOCAL_MACHINE);
                try {
                    if (Outro.OpenKeyReadOnly(CaminhoServico(Nomes[I])) &&
                        rtl::SameText(Outro.ReadString(QStringLiteral("DisplayName")), _ANomeExibicao))
                        return ssNotInstalled;
                } catch (const ERegistryException&) {
                }
            }
        }
        Reg.CloseKey();
        if (!Reg.OpenKey(CaminhoServico(_ANomeServico), true))
            return ssNotInstalled;
        Reg.WriteString(QStringLiteral("ImagePath"), _AExeNome.isEmpty() ? rtl::ParamStr(0) : _AExeNome);
        Reg.WriteString(QStringLiteral("DisplayName"), _ANomeExibicao);
        Reg.WriteString(QStringLiteral("ObjectName"),
                        _AUsuario.isEmpty() ? QStringLiteral("LocalSystem") : _AUsuario);
        // 2 is the Windows value for automatic start, 3 for start on demand.
        Reg.WriteInteger(QStringLiteral("Start"), _AAutoStart ? 2 : 3);
        Reg.WriteInteger(QStringLiteral("Type"), 16);
        Reg.WriteInteger(QStringLiteral("ErrorControl"), 1);
        if (!_ADependencias.isEmpty())
            Reg.WriteString(QStringLiteral("DependOnService"), _ADependencias);
    } catch (const Exception&) {
        return ssNotInstalled;
    }
    const TServiceState Estado = Novo.State();
    if (Estado != ssNotInstalled)
        Novo.SetDescription(_ADescricao);
    return Estado;
}

// Works the state out anew from the record and /proc. With a live process it is ssStopping,
// ssStarting or ssRunning; without one it is ssStopped, or ssNotInstalled after a pending
// deletion. An exception on the way gives ssErrorRetrievingState.
TServiceState TnServiceController::State() const {
    try {
        TRegistry Reg;
        if (!AbrirServico(Reg, FNome))
            return ssNotInstalled;
        if (PidVivo(Reg) != 0) {
            // Tested before the port, because a program that is closing may already have released
            // it and would otherwise read as ssStarting.
            if (LerInteiro(Reg, KParando) != 0)
                return ssStopping;
            const Integer Porta = LerInteiro(Reg, KPortaPronta);
            // The port must be held by this very process: a stranger listening on it leaves the
            // service at ssStarting.
            return Porta > 0 && !ProcessoEscuta(LerInteiro(Reg, KPid), Porta) ? ssStarting : ssRunning;
        }
        // Finishes a Delete that found the program still running. Reading the state can therefore
        // remove the key, though not before the process has ended.
        if (LerInteiro(Reg, KExcluir) != 0) {
            Reg.CloseKey();
            Reg.DeleteKey(CaminhoServico(FNome));
            return ssNotInstalled;
        }
        return ssStopped;
    } catch (const Exception&) {
        return ssErrorRetrievingState;
    }
}

// Launches the recorded command line detached and notes which process it became. True means
// launched, not ready: the caller waits on State for that.
bool TnServiceController::Start() const {
    try {
        if (State() != ssStopped)
            return false;
        TRegistry Reg;
        if (!AbrirServico(Reg, FNome) || LerInteiro(Reg, KExcluir) != 0)
            return false;
        const auto [Programa, Args] = SepararPrograma(Limitar(Reg.ReadString(QStringLiteral("ImagePath"))));
        if (Programa.isEmpty())
            return false;
        QProcess Processo;
        Processo.setProgram(Programa);
        Processo.setArguments(Args);
        Processo.setWorkingDirectory(QFileInfo(Programa).absolutePath());
        Processo.setStandardInputFile(QProcess::nullDevice());
        Processo.setStandardOutputFile(QProcess::nullDevice());
        Processo.setStandardErrorFile(QProcess::nullDevice());
        qint64 Pid = 0;
        if (!Processo.startDetached(&Pid) || Pid <= 0)
            return false;
        const Integer P = static_cast<Integer>(Pid);
        // Clears the flag left by the last Stop; with it the new process would read as ssStopping.
        Reg.WriteInteger(KParando, 0);
        Reg.WriteString(KInicio, QString::fromLatin1(LerProcesso(P).Inicio));
        Reg.WriteString(KPrograma, ExecutavelDe(P));
        // Written last: until then a reader sees the old pid, which does not fit the new start
        // time, and takes the service as stopped instead of pairing the new pid with old data.
        Reg.WriteInteger(KPid, P);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Asks the program to end with SIGTERM and returns at once; true says only that the signal was
// sent. False also when nothing runs.
bool TnServiceController::Stop() const {
    try {
        TRegistry Reg;
        if (!AbrirServico(Reg, FNome))
            return false;
        const Integer Pid = PidVivo(Reg);
        if (Pid == 0)
            return false;
        // Set before the signal, so that a reader in between does not still see ssRunning.
        Reg.WriteInteger(KParando, 1);
        return ::kill(static_cast<pid_t>(Pid), SIGTERM) == 0;
    } catch (const Exception&) {
        return false;
    }
}

// The harder step after a Stop that had no effect: SIGKILL cannot be caught, so the program gets
// no chance to clean up. KParando stays as it is.
bool TnServiceController::Kill() const {
    try {
        TRegistry Reg;
        if (!AbrirServico(Reg, FNome))
            return false;
        const Integer Pid = PidVivo(Reg);
        return Pid != 0 && ::kill(static_cast<pid_t>(Pid), SIGKILL) == 0;
    } catch (const Exception&) {
        return false;
    }
}

bool TnServiceController::Delete() const {
    try {
        TRegistry Reg;
        if (!AbrirServico(Reg, FNome))
            return false;
        // The mark comes first: from here on Start refuses the record, even if the program ends
        // before the next line.
        Reg.WriteInteger(KExcluir, 1);
        if (PidVivo(Reg) == 0) {
            Reg.CloseKey();
            return Reg.DeleteKey(CaminhoServico(FNome));
        }
        // Marked only. The key goes when State is next called after the process has ended, which
        // the wait in Desregistrar brings about.
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TnServiceController::SetReadyPort(Integer APorta) const {
    try {
        TRegistry Reg;
        if (!AbrirServico(Reg, FNome))
            return false;
        Reg.WriteInteger(KPortaPronta, APorta);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool TnServiceController::SetDescription(const QString& ADescricao) const {
    try {
        TRegistry Reg;
        if (!AbrirServico(Reg, FNome))
            return false;
        Reg.WriteString(QStringLiteral("Description"), ADescricao);
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ---- TnServicoAplicativo ---------------------------------------------------------------------

TnServicoAplicativo::TnServicoAplicativo()
    : Nome(NomeServicoPadrao(tanWeb)),
      Descricao(QStringLiteral("Tarnex serviço ") + PalavraAplicativo(tanWeb)),
      PortaHttps(PortaHttpsPadrao(tanWeb)),
      ServidorHttp(QStringLiteral("http://localhost:8080")) {}

// Copies field by field, so a field added to the class has to be added here too.
void TnServicoAplicativo::CopyFrom(const TnServicoAplicativo& AServico) {
    Nome = AServico.Nome;
    Descricao = AServico.Descricao;
    Aplicativo = AServico.Aplicativo;
    Porta = AServico.Porta;
    PortaHttps = AServico.PortaHttps;
    Logar = AServico.Logar;
    Conexao = AServico.Conexao;
    Usuario = AServico.Usuario;
    Senha = AServico.Senha;
    UsuarioLogon = AServico.UsuarioLogon;
    SenhaLogon = AServico.SenhaLogon;
    UsarWebSocket = AServico.UsarWebSocket;
    ServidorHttp = AServico.ServidorHttp;
    LimiteClients = AServico.LimiteClients;
    ReservaPortaIni = AServico.ReservaPortaIni;
    ReservaPortaFim = AServico.ReservaPortaFim;
    IpEscravo = AServico.IpEscravo;
    KeyWords = AServico.KeyWords;
}

QString TnServicoAplicativo::CaminhoPrograma() const {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + ExecutavelAplicativo(Aplicativo);
}

QString TnServicoAplicativo::ArquivoLinhaComando() {
    return nUtil::PegarDirTemp() + QStringLiteral("linha_comando_servico.txt");
}

// Writes the options that CarregarProsDaLinhaComando reads back, which compares names by exact
// case, so both must change together. The test line has no program path, since Testar passes that
// separately.
QString TnServicoAplicativo::MontarLinha(bool _AParaTeste, bool _AMascarar) const {
    const QString Mascara = QStringLiteral("****");
    QString R;
    if (!_AParaTeste)
        R += CaminhoPrograma();
    R += QStringLiteral(" /servicename:\"") + Nome + QLatin1Char('"');
    R += QStringLiteral(" /porta:") + rtl::IntToStr(Porta);
    R += QStringLiteral(" /servico");
    if (Logar == tlArquivo)
        R += QStringLiteral(" /log");
    if (Aplicativo != tanHttp && Aplicativo != tanHttpSlave) {
        R += QStringLiteral(" /Con:\"") + Conexao + QLatin1Char('"');
        // Real values go out encrypted under Usuc and Senc; the loader also accepts plain Usu and
        // Sen, which are not written here.
        R += QStringLiteral(" /Usuc:") + (_AMascarar ? Mascara : Cifrar(Usuario));
        R += QStringLiteral(" /Senc:") + (_AMascarar ? Mascara : Cifrar(Senha));
    }
    if (PortaHttps != 0)
        R += QStringLiteral(" /phttps:") + rtl::IntToStr(PortaHttps);
    if (UsarWebSocket)
        R += QStringLiteral(" /websocket");
    R += QStringLiteral(" /Auto ");
    // 0 is left out for tanHttp; the loader sets the field to 0 first, so it reads back the same.
    if (Aplicativo == tanHttp && LimiteClients != 0)
        R += QStringLiteral(" /LimiteClients:") + rtl::IntToStr(LimiteClients);
    if (Aplicativo == tanHttpSlave) {
        R += QStringLiteral(" /ServidorHttp:\"") + ServidorHttp + QLatin1Char('"');
        R += QStringLiteral(" /LimiteClients:") + rtl::IntToStr(LimiteClients);
        R += QStringLiteral(" /ReservaPortaIni:") + rtl::IntToStr(ReservaPortaIni);
        R += QStringLiteral(" /ReservaPortaFim:") + rtl::IntToStr(ReservaPortaFim);
        if (!IpEscravo.isEmpty())
            R += QStringLiteral(" /IpEscravo:") + IpEscravo;
        R += QStringLiteral(" /KeyWords:\"") + KeyWords + QLatin1Char('"');
    }
    return R;
}

// Returns the working line and, as a side effect, stores a masked copy in ArquivoLinhaComando.
QString TnServicoAplicativo::LinhaComandoServico(bool _AParaTeste) const {
    const QString Linha = MontarLinha(_AParaTeste, false);
    GravarLinha((_AParaTeste ? CaminhoPrograma() : QString()) + QLatin1Char(' ') +
                MontarLinha(_AParaTeste, true));
    return Linha;
}

// Applies the options in line order, so a repeated one takes its last value. Unknown options are
// ignored and absent ones leave their field alone, apart from LimiteClients. A bad number raises
// from StrToInt with the earlier options already applied.
void TnServicoAplicativo::CarregarProsDaLinhaComando(const QString& _ALinha) {
    LimiteClients = 0;
    for (const QString& Parte : DividirOpcoes(_ALinha)) {
        if (rtl::Trim(Parte).isEmpty())
            continue;
        const QStringList Pecas = DividirPecas(Parte);
        const QString& Opcao = Pecas.at(0);
        // Some names are compared without surrounding blanks and some exactly as written:
        // "/ServidorHttp :x" is accepted, "/porta :80" is not.
        const QString NomeAparado = rtl::Trim(Opcao);
        const bool TemValor = Pecas.size() > 1;
        const QString Valor = TemValor ? Pecas.at(1) : QString();
        // The whole rest after the first colon, so that a further colon in an encrypted value does
        // not cut it.
        const QString DepoisDoisPontos = Parte.mid(Parte.indexOf(QLatin1Char(':')) + 1);

        // The three options without a value are tested before TemValor, which would skip them.
        if (NomeAparado == QLatin1String("log")) {
            Logar = tlArquivo;
        } else if (NomeAparado == QLatin1String("Jobs")) {
            Aplicativo = tanJob;
        } else if (NomeAparado == QLatin1String("websocket")) {
            UsarWebSocket = true;
        } else if (!TemValor) {
            continue;  // a valued option without its value
        } else if (Opcao == QLatin1String("porta")) {
            Porta = rtl::StrToInt(rtl::Trim(Valor));
        } else if (Opcao == QLatin1String("phttps")) {
            PortaHttps = rtl::StrToInt(rtl::Trim(Valor));
        } else if (Opcao == QLatin1String("Con")) {
            Conexao = SemAspas(Valor);
        } else if (Opcao == QLatin1String("Usu")) {
            Usuario = Valor;
        } else if (Opcao == QLatin1String("Sen")) {
            Senha = Valor;
        } else if (Opcao == QLatin1String("Usuc")) {
            Usuario = Decifrar(DepoisDoisPontos);
        } else if (Opcao == QLatin1String("Senc")) {
            Senha = Decifrar(DepoisDoisPontos);
        } else if (NomeAparado == QLatin1String("ServidorHttp")) {
            QStringList Resto;
            for (qsizetype I = 1; I < Pecas.size(); ++I)
                Resto << SemAspas(rtl::Trim(Pecas.at(I)));
            ServidorHttp = Resto.join(QLatin1Char(':'));
        } else if (NomeAparado == QLatin1String("LimiteClients")) {
            LimiteClients = rtl::StrToInt(rtl::Trim(Valor));
        } else if (NomeAparado == QLatin1String("ReservaPortaIni")) {
            ReservaPortaIni = rtl::StrToInt(rtl::Trim(Valor));
        } else if (NomeAparado == QLatin1String("ReservaPortaFim")) {
            ReservaPortaFim = rtl::StrToInt(rtl::Trim(Valor));
        } else if (NomeAparado == QLatin1String("IpEscravo")) {
            IpEscravo = rtl::Trim(Valor);
        } else if (NomeAparado == QLatin1String("KeyWords")) {
            KeyWords = SemAspas(rtl::Trim(Valor));
        }
    }
}

bool TnServicoAplicativo::TemContaLogon() const {
    return !UsuarioLogon.isEmpty() && !SenhaLogon.isEmpty();
}

// Not the opposite of TemContaLogon: with just a user or just a password both are false, and
// Registrar then refuses the missing user.
bool TnServicoAplicativo::SemContaLogon() const {
    return UsuarioLogon.isEmpty() && SenhaLogon.isEmpty();
}

QString TnServicoAplicativo::RazoesPossiveis() const {
    QStringList Linhas{QString(), QStringLiteral("Razões possíveis: ")};
    if (Aplicativo == tanRob)
        Linhas << QStringLiteral(
            "- O serviço está desativado no menu Áreas de Trabalho \\ Zuvi \\ Configurações \\ Serviço Zuvi");
    Linhas << QStringLiteral("- A base ") + Conexao +
                  QStringLiteral(", configurada para o serviço, necessita de conversão");
    Linhas << QStringLiteral("- O aplicativo está desatualizado");
    if (TemContaLogon())
        Linhas << QStringLiteral("- Os dados de usuário e senha do windows informados são inválidos");
    Linhas << QString()
           << QStringLiteral(
                  "Para mais informações, simule a inicialização do aplicativo através do botão \"Testar "
                  "Serviço\"");
    return Linhas.join(QStringLiteral("\r\n"));
}

bool TnServicoAplicativo::PortaEmUso(Integer APorta) {
    bool Lida4 = false;
    bool Lida6 = false;
    const QByteArray Tabela4 = LerTabela("/proc/net/tcp", Lida4);
    const QByteArray Tabela6 = LerTabela("/proc/net/tcp6", Lida6);
    return (Lida4 && TabelaTcpEscuta(Tabela4, APorta)) || (Lida6 && TabelaTcpEscuta(Tabela6, APorta));
}

void TnServicoAplicativo::Registrar() const {
    // Checked before anything is written. tanRob is let through, since its port is not required to
    // open.
    if (Aplicativo != tanRob && PortaEmUso(Porta))
        throw Exception(QStringLiteral("A porta ") + rtl::IntToStr(Porta) +
                        QStringLiteral(" está sendo utilizada por outro serviço ou aplicação!"));
    const QString Descricao2 =
        QStringLiteral("Serviço Tarnex para o aplicativo ") + PalavraAplicativo(Aplicativo);
    const QString Linha = LinhaComandoServico(false);
    TServiceState Estado;
    if (SemContaLogon()) {
        Estado = TnServiceController::Instalar(Nome, Descricao, Descricao2, true, Linha, QString());
    } else {
        if (UsuarioLogon.isEmpty())
            throw Exception(QStringLiteral("Usuário de Logon não pode ser vazio!"));
        Estado = TnServiceController::Instalar(Nome, Descricao, Descricao2, true, Linha, QString(),
                                               UsuarioLogon, SenhaLogon);
    }
    if (Estado == ssNotInstalled) {
        QString Msg = QStringLiteral(
            "O serviço não pode ser instalado, verifique o nome do serviço e a descrição do mesmo, \r\n"
            "ambos precisam ser únicos nos serviços.");
        if (TemContaLogon())
            Msg += QStringLiteral(
                " Verifique também se os dados de usuário e\r\nsenha do windows informados são válidos.");
        throw Exception(Msg);
    }
    // The robot may run without listening on its port.
    TnServiceController(Nome).SetReadyPort(Aplicativo == tanRob ? 0 : Porta);
}

// Stops and deletes the service, and returns normally only when the record is gone. It waits up to
// the limit after SIGTERM, then up to the limit again after SIGKILL.
void TnServicoAplicativo::Desregistrar() const {
    const TnServiceController C(Nome);
    if (C.State() == ssErrorRetrievingState)
        throw Exception(QStringLiteral("Ocorreu um erro ao buscar o status do serviço, verifique o mesmo."));
    C.Stop();
    const auto Falha = [&C] {
        return Exception(
            QStringLiteral("Não foi possível excluir o serviço, verifique o mesmo.\r\nStatus do serviço: ") +
            TextoEstado(C.State()));
    };
    if (!C.Delete())
        throw Falha();
    const auto Instalado = [](TServiceState E) { return E != ssNotInstalled; };
    // The polling does the work too: the call of State that finds the process ended deletes the
    // key.
    if (Aguardar(C, Instalado) != ssNotInstalled) {
        C.Kill();
        if (Aguardar(C, Instalado) != ssNotInstalled)
            throw Falha();
    }
}

void TnServicoAplicativo::Iniciar() const {
    LinhaComandoServico(false);
    GravarLinha(QLatin1Char(' ') + MontarLinha(false, true));
    const TnServiceController C(Nome);
    if (C.State() == ssErrorRetrievingState)
        throw Exception(
            QStringLiteral("Ocorreu um erro ao buscar o status do serviço, verifique o mesmo no windows.") +
            RazoesPossiveis());
    // The result is ignored: Start answers false for a service already running, which the check
    // below accepts.
    C.Start();
    // Success is ssRunning alone. A program that ends early reads as ssStopped and stops the wait
    // at once; one that does not open its port is still ssStarting when the limit runs out. Both
    // raise.
    if (AguardarEnquanto(C, ssStarting) != ssRunning)
        throw Exception(
            QStringLiteral("Ocorreu um erro ao iniciar o serviço, verifique o mesmo no windows.") +
            RazoesPossiveis());
}

void TnServicoAplicativo::Parar() const {
    const TnServiceController C(Nome);
    if (C.State() == ssErrorRetrievingState)
        throw Exception(
            QStringLiteral("Ocorreu um erro ao buscar o status do serviço, verifique o mesmo no windows."));
    // False for a service already stopped, which passes the final check as ssStopped.
    C.Stop();
    TServiceState Estado = AguardarEnquanto(C, ssStopping);
    if (Estado == ssStopping) {
        C.Kill();
        Estado = AguardarEnquanto(C, ssStopping);
    }
    if (Estado != ssStopped)
        throw Exception(QStringLiteral("Ocorreu um erro ao o serviço, verifique o mesmo no windows."));
}

TServiceState TnServicoAplicativo::Status() const {
    return TnServiceController(Nome).State();
}

bool TnServicoAplicativo::Rodando() const {
    return EstadoRodando(Status());
}

QString TnServicoAplicativo::PegarStringStatus() const {
    return TextoEstado(Status());
}

QString TnServicoAplicativo::NomeComStatus() const {
    QString R =
        Nome + QStringLiteral(" - ") + Descricao + QStringLiteral(" - Porta: ") + rtl::IntToStr(Porta);
    if (PortaHttps != 0)
        R += QStringLiteral(" - Porta Https: ") + rtl::IntToStr(PortaHttps);
    return R + QStringLiteral(" Status: ") + PegarStringStatus();
}

// Runs the program outside the controller: no pid is recorded, so State does not know of this
// process.
void TnServicoAplicativo::Testar() const {
    const QString Programa = CaminhoPrograma();
    QProcess::startDetached(Programa, DividirArgumentos(LinhaComandoServico(true)),
                            QFileInfo(Programa).absolutePath());
}

TnRegistroServico TnServicoAplicativo::PegarDadosServico(TAplicativo _AAplicativo) {
    TnRegistroServico R;
    const QString Padrao = NomeServicoPadrao(_AAplicativo);
    // An empty name is contained in any key name and would match every service.
    if (Padrao.isEmpty())
        return R;
    try {
        TRegistry Reg(KEY_READ);
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!Reg.OpenKeyReadOnly(KChaveServicos))
            return R;
        TStringList Nomes;
        Reg.GetKeyNames(Nomes);
        for (Integer I = 0; I < Nomes.Count(); ++I) {
            const QString NomeChave = Nomes[I];
            // A match by part of the name, so TarnexWeb also finds TarnexWeb2. The search goes on
            // after a match, and NomeServico ends as the last one listed.
            if (!NomeChave.contains(Padrao, Qt::CaseSensitive))
                continue;
            TRegistry Sub(KEY_READ);
            Sub.SetRootKey(HKEY_LOCAL_MACHINE);
            if (!Sub.OpenKeyReadOnly(CaminhoServico(NomeChave)))
                continue;
            R.NomeServico = NomeChave;
            // Each value has its own try, so one that cannot be read leaves its field alone and
            // the others are still read.
            const auto Ler = [&Sub](const QString& Valor, QString& Campo) {
                try {
                    if (Sub.ValueExists(Valor))
                        Campo = Limitar(Sub.ReadString(Valor));
                } catch (const ERegistryException&) {
                }
            };
            Ler(QStringLiteral("ImagePath"), R.ImagePath);
            Ler(QStringLiteral("ObjectName"), R.ObjectName);
            Ler(QStringLiteral("Description"), R.Description);
            Ler(QStringLiteral("DisplayName"), R.DisplayName);
        }
    } catch (const Exception&) {
    }
    return R;
}

// Starts the installed services whose command line names one of the configured executables. It
// stops nothing: a service already running stays as it is.
void TnServicoAplicativo::ReiniciarServicos() {
    QStringList Servicos;
    QList<QString> Caminhos;
    try {
        TRegistry Reg(KEY_READ);
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!Reg.OpenKeyReadOnly(KChaveServicos))
            return;
        TStringList Nomes;
        Reg.GetKeyNames(Nomes);
        for (Integer I = 0; I < Nomes.Count(); ++I) {
            TRegistry Sub(KEY_READ);
            Sub.SetRootKey(HKEY_LOCAL_MACHINE);
            try {
                if (Sub.OpenKeyReadOnly(CaminhoServico(Nomes[I])) &&
                    Sub.ValueExists(QStringLiteral("ImagePath"))) {
                    Servicos << Nomes[I];
                    Caminhos << Limitar(Sub.ReadString(QStringLiteral("ImagePath")));
                }
            } catch (const ERegistryException&) {
            }
        }
    } catch (const Exception&) {
        return;
    }
    const QString Prefixo = QStringLiteral("Erro ao reiniciar Serviços: ");
    for (qsizetype I = 0; I < Servicos.size(); ++I) {
        for (const TAplicativo A : {tanWeb, tanHttp, tanRob, tanJob, tanHttpSlave}) {
            const QString Exe = ExecutavelAplicativo(A);
            if (Exe.isEmpty() || !Caminhos.at(I).contains(Exe, Qt::CaseSensitive))
                continue;
            const TnServiceController C(Servicos.at(I));
            if (C.State() == ssErrorRetrievingState)
                throw Exception(
                    Prefixo + QStringLiteral("Ocorreu um erro ao buscar o status do serviço, verifique se o "
                                             "sistema estava sendo executado como Administrador."));
            C.Start();
            // The first failure raises, and the services after it are not tried.
            if (AguardarEnquanto(C, ssStarting) != ssRunning)
                throw Exception(Prefixo +
                                QStringLiteral("Ocorreu um erro ao iniciar o serviço, verifique se o sistema "
                                               "estava sendo executado como Administrador."));
        }
    }
}
