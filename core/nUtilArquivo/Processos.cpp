#include "core/nUtilArquivo/Processos.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTcpSocket>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilArquivo/Registro.h"
#include "core/nUtilHelp.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"

extern char** environ;

namespace {

// Through the system call: some revisions of <sys/pidfd.h> declare the wrapper without C linkage.
// -1 (ENOSYS) on kernels without pidfd; callers then poll the child.
int AbrirPidFd(pid_t Pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, Pid, 0u));
#else
    (void)Pid;
    errno = ENOSYS;
    return -1;
#endif
}

}  // namespace

namespace nUtilArquivo {
namespace {

// Result of a run whose line event aborted it (the platform's "operation cancelled").
constexpr Integer CODIGO_ABORTADO = 1223;
// Time a process gets to end after SIGTERM before it is killed, and the whole wait.
constexpr int ESPERA_TERMINO_MS = 2000;
constexpr int ESPERA_FINALIZAR_MS = 10000;
constexpr int ESPERA_CONEXAO_MS = 2000;
// Bytes read from a limited run's output before its clock is looked at again.
constexpr Int64 LOTE_LEITURA = 1 << 20;
// Output the plain runs keep, unless changed.
constexpr Int64 LIMITE_SAIDA_PADRAO = Int64(16) << 20;
std::atomic<Int64> LimiteSaida{LIMITE_SAIDA_PADRAO};

// Starts the program with merged output and standard input at its end.
bool Iniciar(QProcess& Processo, const QString& Programa, const QStringList& Argumentos) {
    Processo.setProcessChannelMode(QProcess::MergedChannels);
    Processo.setStandardInputFile(QProcess::nullDevice());
    Processo.start(Programa, Argumentos, QIODevice::ReadOnly);
    return Processo.waitForStarted(-1);
}

Integer CodigoSaida(const QProcess& Processo) {
    return Processo.exitStatus() == QProcess::NormalExit ? Processo.exitCode() : -1;
}

// Waits for the end and returns all output the process wrote (drained while it runs).
QByteArray AguardarSaida(QProcess& Processo) {
    Processo.waitForFinished(-1);
    return Processo.readAll();
}

// The output as a console would leave it: each write truncates the line at the cursor.
QString RenderizarConsole(const QByteArray& Bytes) {
    QByteArray Tela;
    QByteArray Linha;
    qsizetype Coluna = 0;
    for (const char C : Bytes) {
        if (C == '\n') {
            Tela += Linha;
            Tela += "\r\n";
            Linha.clear();
            Coluna = 0;
        } else if (C == '\r') {
            Coluna = 0;
        } else {
            Linha.truncate(Coluna);
            Linha += C;
            ++Coluna;
        }
    }
    Tela += Linha.left(Coluna);
    return QString::fromLatin1(Tela);
}

void RemoverQuebrasFinais(QString& Linha) {
    qsizetype N = Linha.size();
    while (N > 0 && (Linha[N - 1] == u'\r' || Linha[N - 1] == u'\n'))
        --N;
    Linha.truncate(N);
}

// Passes the complete lines of Pendente to the event and keeps the rest. A line longer than
// Limite characters, ended or not, is passed in pieces of that length, so that the rest never
// grows without bound.
void CortarLinhas(QString& Pendente, const TEventoLinhaSaida& Evento, bool& Abortar, qsizetype Limite) {
    while (!Abortar) {
        const qsizetype Lf = Pendente.indexOf(u'\n');
        const qsizetype Cr = Pendente.indexOf(u'\r');
        qsizetype Fim = -1;  // the line's last character; -1 while it has not ended
        if (Cr >= 0 && (Lf < 0 || Cr < Lf - 1)) {
            if (Lf >= 0 || Cr < Pendente.size() - 1)
                Fim = Cr;  // else an LF may follow in the next chunk
        } else if (Lf >= 0) {
            Fim = Lf;
        }
        QString Linha;
        if (Fim >= 0) {
            Linha = Pendente.left(Fim + 1);
            RemoverQuebrasFinais(Linha);
        }
        if (Fim >= 0 && Linha.size() <= Limite) {
            Pendente.remove(0, Fim + 1);
        } else if (Pendente.size() > Limite) {
            Linha = Pendente.left(Limite);
            Pendente.remove(0, Limite);
        } else {
            return;
        }
        if (Evento)
            Evento(Linha, Abortar);
    }
}

// ---- Waiting for processes ----------------------------------------------------------------

// State of /proc/<pid>/stat ('R', 'S', 'Z'...); 0 when the process does not exist.
char EstadoProcesso(pid_t Pid) {
    QFile F(QStringLiteral("/proc/%1/stat").arg(Pid));
    if (!F.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray Stat = F.read(4096);
    const qsizetype Fim = Stat.lastIndexOf(')');
    return Fim >= 0 && Fim + 2 < Stat.size() ? Stat[Fim + 2] : 0;
}

bool Terminou(pid_t Pid) {
    const char Estado = EstadoProcesso(Pid);
    return Estado == 0 || Estado == 'Z' || Estado == 'X';
}

// Waits up to Ms of real time for the process to end (a zombie has ended).
bool AguardarTermino(pid_t Pid, int PidFd, int Ms) {
    using Relogio = std::chrono::steady_clock;
    const Relogio::time_point Limite = Relogio::now() + std::chrono::milliseconds(Ms);
    for (;;) {
        if (Terminou(Pid))
            return true;
        const auto Resta =
            std::chrono::duration_cast<std::chrono::milliseconds>(Limite - Relogio::now()).count();
        if (Resta <= 0)
            return false;
        if (PidFd >= 0) {
            pollfd P{PidFd, POLLIN, 0};
            const int R = ::poll(&P, 1, int(Resta));
            if (R > 0)
                return true;
            if (R == 0 || errno == EINTR)
                continue;
        }
        rtl::Sleep(Cardinal(std::min<long long>(Resta, 10)));  // no pidfd: look again shortly
    }
}

// Exit of a spawned child, reaped by a thread of its own so that the child may outlive the wait.
struct TEsperaFilho {
    std::mutex Trava;
    std::condition_variable Aviso;
    bool Terminou = false;
    Integer Codigo = -1;
};

void ReaverFilho(pid_t Pid, const std::shared_ptr<TEsperaFilho>& Espera) {
    int Status = 0;
    pid_t R;
    do
        R = ::waitpid(Pid, &Status, 0);
    while (R < 0 && errno == EINTR);
    const std::lock_guard<std::mutex> Guarda(Espera->Trava);
    Espera->Terminou = true;
    Espera->Codigo = R == Pid && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    Espera->Aviso.notify_all();
}

// Program and arguments as argv texts (file-name encoding); Argv points into Textos.
void MontarArgv(const QString& Programa, const QStringList& Argumentos, std::vector<QByteArray>& Textos,
                std::vector<char*>& Argv) {
    Textos.push_back(QFile::encodeName(Programa));
    for (const QString& A : Argumentos)
        Textos.push_back(QFile::encodeName(A));
    for (QByteArray& T : Textos)
        Argv.push_back(T.data());
    Argv.push_back(nullptr);
}

// The inherited environment with the "NOME=valor" entries of Extras added or replacing.
std::vector<QByteArray> MontarAmbiente(const QStringList& Extras) {
    std::vector<QByteArray> Novos;
    for (const QString& E : Extras)
        Novos.push_back(QFile::encodeName(E));
    const auto Nome = [](const QByteArray& Entrada) {
        const qsizetype Igual = Entrada.indexOf('=');
        return Igual < 0 ? Entrada : Entrada.left(Igual);
    };
    std::vector<QByteArray> Result;
    for (char** E = environ; E && *E; ++E) {
        const QByteArray Entrada(*E);
        const QByteArray N = Nome(Entrada);
        if (std::none_of(Novos.begin(), Novos.end(), [&](const QByteArray& X) { return Nome(X) == N; }))
            Result.push_back(Entrada);
    }
    Result.insert(Result.end(), Novos.begin(), Novos.end());
    return Result;
}

// posix_spawnp with standard input from /dev/null, no descriptors above 2 and default signals.
// Saida >= 0: standard output and error go into it; GrupoProprio: the child leads a process
// group of its own (its id the child's); Ambiente: MontarAmbiente(*Ambiente) instead of environ;
// Pasta: the child's working folder (it does not start when the folder cannot be entered).
pid_t Gerar(const QString& Programa, const QStringList& Argumentos, int Saida = -1, bool GrupoProprio = false,
            const QStringList* Ambiente = nullptr, const QString& Pasta = QString()) {
    if (Programa.isEmpty())
        return -1;
    const QByteArray PastaNativa = QFile::encodeName(Pasta);
    std::vector<QByteArray> Textos;
    std::vector<char*> Argv;
    MontarArgv(Programa, Argumentos, Textos, Argv);
    std::vector<QByteArray> Variaveis;
    std::vector<char*> Envp;
    if (Ambiente) {
        Variaveis = MontarAmbiente(*Ambiente);
        for (QByteArray& V : Variaveis)
            Envp.push_back(V.data());
        Envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t Acoes;
    posix_spawnattr_t Atributos;
    posix_spawn_file_actions_init(&Acoes);
    posix_spawnattr_init(&Atributos);
    if (Saida >= 0) {
        posix_spawn_file_actions_adddup2(&Acoes, Saida, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&Acoes, Saida, STDERR_FILENO);
    }
    posix_spawn_file_actions_addopen(&Acoes, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&Acoes, 3);
    if (!PastaNativa.isEmpty())
        posix_spawn_file_actions_addchdir_np(&Acoes, PastaNativa.constData());
    sigset_t Padrao, Vazio;
    sigfillset(&Padrao);
    sigdelset(&Padrao, SIGKILL);
    sigdelset(&Padrao, SIGSTOP);
    sigemptyset(&Vazio);
    posix_spawnattr_setsigdefault(&Atributos, &Padrao);
    posix_spawnattr_setsigmask(&Atributos, &Vazio);
    short Flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (GrupoProprio) {
        posix_spawnattr_setpgroup(&Atributos, 0);
        Flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&Atributos, Flags);
    pid_t Pid = -1;
    const int Erro =
        ::posix_spawnp(&Pid, Argv[0], &Acoes, &Atributos, Argv.data(), Ambiente ? Envp.data() : environ);
    posix_spawnattr_destroy(&Atributos);
    posix_spawn_file_actions_destroy(&Acoes);
    return Erro == 0 ? Pid : -1;
}

// Output of a limited run: kept up to Limite bytes (< 0: all), the rest counted and dropped.
class TSaidaLimitada {
public:
    explicit TSaidaLimitada(Int64 Limite) : FLimite(Limite) {}
    // Reads what Fd holds, at most Maximo bytes (< 0: until it would block). False at its end.
    bool Ler(int Fd, Int64 Maximo = -1) {
        char Buffer[65536];
        while (Maximo != 0) {
            const size_t Pedido = Maximo < 0 ? sizeof Buffer : size_t(std::min<Int64>(Maximo, sizeof Buffer));
            const ssize_t N = ::read(Fd, Buffer, Pedido);
            if (N == 0)
                return false;
            if (N < 0) {
                if (errno == EINTR)
                    continue;
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
            Guardar(Buffer, N);
            if (Maximo > 0)
                Maximo -= N;
        }
        return true;
    }
    const QByteArray& Bytes() const { return FBytes; }
    bool Cortada() const { return FCortada; }

private:
    void Guardar(const char* Dados, qsizetype N) {
        qsizetype Cabe = N;
        if (FLimite >= 0) {
            Cabe = qsizetype(std::clamp<Int64>(FLimite - FBytes.size(), 0, N));
            if (Cabe < N)
                FCortada = true;
        }
        FBytes.append(Dados, Cabe);
    }
    Int64 FLimite;
    QByteArray FBytes;
    bool FCortada = false;
};

// ---- Tunnel -------------------------------------------------------------------------------

const QString ZEBEDEE_PADRAO = QStringLiteral("zebedee");

struct TConfigZebedee {
    std::mutex Trava;
    QString Programa = ZEBEDEE_PADRAO;
};

TConfigZebedee& ConfigZebedee() {
    static TConfigZebedee Config;
    return Config;
}

// Copies the file keeping its permissions; the errno value on failure, 0 when copied.
int CopiarExecutavel(const QString& Origem, const QString& Destino) {
    std::error_code Erro;
    std::filesystem::copy_file(QFile::encodeName(Origem).toStdString(),
                               QFile::encodeName(Destino).toStdString(), Erro);
    return Erro ? (Erro.value() != 0 ? Erro.value() : EIO) : 0;
}

void AbrirComDesktop(const QString& Nome) {
    if (AbrirArquivoProc.Atribuido())
        AbrirArquivoProc(Nome);
    else
        nUtilHelp::AbrirUrl(QUrl::fromLocalFile(Nome));
}

// Runs the program with its output on a pipe, kept up to Opcoes.LimiteSaida bytes, killing it
// (and its process group when it leads one) after Opcoes.LimiteMs; Bytes receives what was kept.
TResultadoExecucao Capturar(const QString& Programa, const QStringList& Argumentos, const QString& Pasta,
                            const TOpcoesExecucao& Opcoes, bool GrupoProprio, QByteArray& Bytes) {
    Bytes.clear();
    TResultadoExecucao Result;
    int Tubo[2];
    if (::pipe2(Tubo, O_CLOEXEC) != 0)
        return Result;
    const pid_t Pid = Gerar(Programa, Argumentos, Tubo[1], GrupoProprio, &Opcoes.Ambiente, Pasta);
    ::close(Tubo[1]);
    if (Pid <= 0) {
        ::close(Tubo[0]);
        return Result;
    }
    Result.Iniciou = true;
    const int Leitura = Tubo[0];
    ::fcntl(Leitura, F_SETFL, ::fcntl(Leitura, F_GETFL) | O_NONBLOCK);
    const int PidFd = AbrirPidFd(Pid);

    using Relogio = std::chrono::steady_clock;
    const Relogio::time_point Limite =
        Relogio::now() + std::chrono::milliseconds(std::max(Opcoes.LimiteMs, 0));
    TSaidaLimitada Guardados(Opcoes.LimiteSaida);
    // What the pipe holds now (the rest of an ended program's output; its children may go on).
    const auto LerRestante = [&Guardados, Leitura] {
        int Disponivel = 0;
        if (::ioctl(Leitura, FIONREAD, &Disponivel) == 0 && Disponivel > 0)
            Guardados.Ler(Leitura, Disponivel);
    };
    bool Aberto = true;
    int Status = 0;
    for (;;) {
        pid_t R;
        do
            R = ::waitpid(Pid, &Status, WNOHANG);
        while (R < 0 && errno == EINTR);
        if (R == Pid || R < 0) {
            if (Aberto)
                LerRestante();
            Result.Codigo = R == Pid && WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
            break;
        }
        int Espera = -1;
        if (Opcoes.LimiteMs >= 0) {
            const auto Resta =
                std::chrono::duration_cast<std::chrono::milliseconds>(Limite - Relogio::now()).count();
            if (Resta <= 0) {
                if (GrupoProprio)
                    ::kill(-Pid, SIGKILL);
                ::kill(Pid, SIGKILL);
                while (::waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
                }
                if (Aberto)
                    LerRestante();
                Result.EstourouTempo = true;
                break;
            }
            Espera = int(std::min<long long>(Resta, INT_MAX));
        }
        if (PidFd < 0)
            Espera = Espera < 0 ? 10 : std::min(Espera, 10);  // no pidfd: look at the child shortly
        pollfd P[2];
        nfds_t N = 0;
        if (Aberto)
            P[N++] = pollfd{Leitura, POLLIN, 0};
        if (PidFd >= 0)
            P[N++] = pollfd{PidFd, POLLIN, 0};
        if (::poll(P, N, Espera) > 0 && Aberto && (P[0].revents & (POLLIN | POLLHUP | POLLERR)))
            Aberto = Guardados.Ler(Leitura, LOTE_LEITURA);  // bounded, so the time limit is seen
    }
    if (PidFd >= 0)
        ::close(PidFd);
    ::close(Leitura);
    Result.SaidaCortada = Guardados.Cortada();
    Bytes = Guardados.Bytes();
    return Result;
}

// The options of the plain runs: the output cap of the setting, no time limit.
TOpcoesExecucao OpcoesSimples() {
    TOpcoesExecucao Opcoes;
    Opcoes.LimiteSaida = LimiteSaidaComando();
    return Opcoes;
}

}  // namespace

// ---- Running programs ----------------------------------------------------------------------

void DefinirLimiteSaidaComando(Int64 Bytes) {
    LimiteSaida.store(Bytes < 1 ? LIMITE_SAIDA_PADRAO : Bytes);
}

Int64 LimiteSaidaComando() {
    return LimiteSaida.load();
}

QString ExecutarComando(const QString& Programa, const QStringList& Argumentos, const QString& Pasta) {
    QByteArray Bytes;
    Capturar(Programa, Argumentos, Pasta, OpcoesSimples(), false, Bytes);
    return rtl::codepage::Decode(Bytes);
}

Integer ExecutarCapturarSaida(const QString& Programa, const QStringList& Argumentos, QString& Saida,
                              bool Bruto) {
    QByteArray Bytes;
    const TResultadoExecucao R = Capturar(Programa, Argumentos, QString(), OpcoesSimples(), false, Bytes);
    Saida = Bruto ? rtl::codepage::Decode(Bytes) : RenderizarConsole(Bytes);
    return R.Codigo;
}

TResultadoExecucao ExecutarCapturarSaida(const QString& Programa, const QStringList& Argumentos,
                                         QString& Saida, bool Bruto, const TOpcoesExecucao& Opcoes) {
    QByteArray Bytes;
    const TResultadoExecucao R = Capturar(Programa, Argumentos, QString(), Opcoes, true, Bytes);
    Saida = Bruto ? rtl::codepage::Decode(Bytes) : RenderizarConsole(Bytes);
    return R;
}

Integer ExecutarComSaidaPorLinha(const QString& Programa, const QStringList& Argumentos,
                                 const TEventoLinhaSaida& Evento, const QString& Pasta,
                                 const QStringList& Ambiente) {
    QProcess Processo;
    if (!Pasta.isEmpty()) {
        if (!QFileInfo(Pasta).isDir())
            return -2;
        Processo.setWorkingDirectory(Pasta);
    }
    if (!Ambiente.isEmpty()) {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        for (const QString& Item : Ambiente) {
            const qsizetype Igual = Item.indexOf(u'=');
            if (Igual > 0)
                Env.insert(Item.left(Igual), Item.mid(Igual + 1));
        }
        Processo.setProcessEnvironment(Env);
    }
    if (!Iniciar(Processo, Programa, Argumentos))
        return -2;
    const auto Encerrar = [&Processo] {
        Processo.kill();
        Processo.waitForFinished(-1);
    };
    const qsizetype Limite = qsizetype(LimiteSaidaComando());
    QString Pendente;
    bool Abortar = false;
    try {
        while (!Abortar) {
            if (Processo.bytesAvailable() == 0 && !Processo.waitForReadyRead(-1))
                break;
            Pendente += rtl::codepage::Decode(Processo.readAll());
            CortarLinhas(Pendente, Evento, Abortar, Limite);
        }
        if (!Abortar) {
            Pendente += rtl::codepage::Decode(AguardarSaida(Processo));
            CortarLinhas(Pendente, Evento, Abortar, Limite);
        }
        if (Abortar) {
            Encerrar();
            return CODIGO_ABORTADO;
        }
        RemoverQuebrasFinais(Pendente);
        if (!Pendente.isEmpty() && Evento)
            Evento(Pendente, Abortar);
    } catch (...) {
        Encerrar();
        throw;
    }
    return Abortar ? CODIGO_ABORTADO : CodigoSaida(Processo);
}

bool ExecutarPrograma(const QString& Programa, const QStringList& Argumentos) {
    if (Programa.isEmpty())
        return false;
    QProcess Processo;
    Processo.setProgram(Programa);
    Processo.setArguments(Argumentos);
    Processo.setStandardInputFile(QProcess::nullDevice());
    return Processo.startDetached();
}

Integer ExecutarEAguardar(const QString& Programa, const QStringList& Argumentos, Integer Limite) {
    const pid_t Pid = Gerar(Programa, Argumentos);
    if (Pid <= 0)
        return -1;
    auto Espera = std::make_shared<TEsperaFilho>();
    try {
        std::thread(ReaverFilho, Pid, Espera).detach();
    } catch (const std::system_error&) {
        return -1;  // no reaper: the child stays unwaited
    }
    std::unique_lock<std::mutex> Guarda(Espera->Trava);
    const auto Fim = [&Espera] { return Espera->Terminou; };
    if (Limite < 0)
        Espera->Aviso.wait(Guarda, Fim);
    else if (!Espera->Aviso.wait_for(Guarda, std::chrono::milliseconds(Limite), Fim))
        return -1;
    return Espera->Codigo;
}

// ---- Processes -----------------------------------------------------------------------------

Cardinal PegarIdProcesso(const QString& NomeExecutavel) {
    if (NomeExecutavel.isEmpty())
        return 0;
    std::vector<pid_t> Pids;
    const QStringList Entradas = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& E : Entradas) {
        bool Ok = false;
        const int Pid = E.toInt(&Ok);
        if (Ok && Pid > 0)
            Pids.push_back(Pid);
    }
    std::sort(Pids.begin(), Pids.end());
    const QString Curto = NomeExecutavel.left(15);
    Cardinal Result = 0;
    for (const pid_t Pid : Pids) {
        const QByteArray Base = "/proc/" + QByteArray::number(Pid);
        char Alvo[PATH_MAX];
        const ssize_t N = ::readlink((Base + "/exe").constData(), Alvo, sizeof(Alvo) - 1);
        const int Erro = N < 0 ? errno : 0;
        bool Confere;
        if (N > 0) {
            QString Nome = QFileInfo(QFile::decodeName(QByteArray(Alvo, N))).fileName();
            if (Nome.endsWith(QLatin1String(" (deleted)")))
                Nome.chop(10);
            Confere = Nome == NomeExecutavel;
        } else if (Erro == EACCES) {
            // another user's process: only the kernel's short command name can be read
            QFile Comm(QFile::decodeName(Base + "/comm"));
            if (!Comm.open(QIODevice::ReadOnly))
                continue;
            Confere = QFile::decodeName(Comm.read(64).trimmed()) == Curto;
        } else {
            continue;  // no executable: a kernel thread or a process that is ending
        }
        if (Confere && !Terminou(Pid))
            Result = Cardinal(Pid);
    }
    return Result;
}

bool FinalizarProcesso(Cardinal IdProcesso) {
    if (IdProcesso == 0 || IdProcesso > Cardinal(INT_MAX))
        return true;  // names no process
    const pid_t Pid = pid_t(IdProcesso);
    const int PidFd = AbrirPidFd(Pid);
    if (PidFd < 0 && errno == ESRCH)
        return true;
    const auto Fechar = [PidFd] {
        if (PidFd >= 0)
            ::close(PidFd);
    };
    if (::kill(Pid, SIGTERM) != 0) {
        const int Erro = errno;
        Fechar();
        return Erro == ESRCH;
    }
    bool Result = AguardarTermino(Pid, PidFd, ESPERA_TERMINO_MS);
    if (!Result) {
        ::kill(Pid, SIGKILL);
        Result = AguardarTermino(Pid, PidFd, ESPERA_FINALIZAR_MS - ESPERA_TERMINO_MS);
    }
    Fechar();
    return Result;
}

bool PortaAberta(const QString& Host, Integer Porta) {
    if (Host.isEmpty() || Porta <= 0 || Porta > 65535)
        return false;
    QTcpSocket Socket;
    Socket.connectToHost(Host, quint16(Porta));
    const bool Result = Socket.waitForConnected(ESPERA_CONEXAO_MS);
    Socket.abort();
    return Result;
}

// ---- Tunnel --------------------------------------------------------------------------------

QString ProgramaZebedee() {
    TConfigZebedee& Config = ConfigZebedee();
    const std::lock_guard<std::mutex> Guarda(Config.Trava);
    return Config.Programa;
}

void DefinirProgramaZebedee(const QString& Nome) {
    TConfigZebedee& Config = ConfigZebedee();
    const std::lock_guard<std::mutex> Guarda(Config.Trava);
    Config.Programa = Nome.isEmpty() ? ZEBEDEE_PADRAO : Nome;
}

void ExecZebedee(const QString& Servidor, Integer Porta, const QString& Alvo) {
    const QString TextoPorta = rtl::IntToStr(Porta);
    const QString Argumentos = Servidor + u' ' + TextoPorta + u':' + Alvo;
    const QString Programa = ProgramaZebedee();
    const QString NomeCopia = Programa + CRC16Texto(Argumentos) + TextoPorta;
    const QString Chamada = QStringLiteral("ExecZebedee(") + Servidor + QStringLiteral(", ") + TextoPorta +
                            QStringLiteral(", ") + Alvo + u')';

    if (PortaAberta(QStringLiteral("LocalHost"), Porta)) {
        if (PegarIdProcesso(NomeCopia) != 0)
            return;
        throw Exception(Chamada + QStringLiteral("\r\n\r\nA porta ") + TextoPorta +
                        QStringLiteral(" esta sendo utilizado por outro aplicativo."));
    }

    const QString Pasta = rtl::ProgramFolder() + u'/';
    const QString Original = Pasta + Programa;
    if (!QFileInfo::exists(Original)) {
        const QString ProgramFiles = PegarDirProgramFiles();
        const QString Instalado = ProgramFiles + QStringLiteral("/zebedee/") + Programa;
        if (!ProgramFiles.isEmpty() && QFileInfo(Instalado).isFile()) {
            if (const int Erro = CopiarExecutavel(Instalado, Original))
                throw EOSError(Chamada + QStringLiteral("\r\n\r\n") + DescreverErroWindows(Erro));
        }
    }
    if (!QFileInfo::exists(Original))
        throw Exception(Chamada + QStringLiteral("\r\n\r\nArquivo ") + Original +
                        QStringLiteral(" não encontrado."));

    const QString Copia = Pasta + NomeCopia;
    if (!QFileInfo::exists(Copia)) {
        if (const int Erro = CopiarExecutavel(Original, Copia))
            throw EOSError(Chamada + QStringLiteral(" Criando: ") + NomeCopia + QStringLiteral("\r\n\r\n") +
                           DescreverErroWindows(Erro));
    }
    ExecutarPrograma(Copia, QProcess::splitCommand(Argumentos));
}

// ---- Desktop -------------------------------------------------------------------------------

void AbrirArquivo(const QString& Arquivo) {
    if (!Arquivo.isEmpty())
        AbrirComDesktop(QFileInfo(Arquivo).absoluteFilePath());
}

void AbrirPastaArquivo(const QString& Arquivo) {
    if (!Arquivo.isEmpty())
        AbrirComDesktop(QFileInfo(Arquivo).absolutePath());
}

// ---- Machine -------------------------------------------------------------------------------

Double PegarVersaoWindows() {
    return 999999;
}

QString PegarNomeComputador() {
    return QSysInfo::machineHostName();
}

bool TemOfficeInstalado() {
    return true;
}

}  // namespace nUtilArquivo
