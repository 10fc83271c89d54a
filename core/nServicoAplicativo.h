#pragma once
// Control of the suite's server programs as services: the command line of a server program,
// and install, start, stop, test and remove through the service manager stand-in.
//
//   TnServicoAplicativo S;                  // tanWeb, port 8080
//   S.Conexao = "base1";
//   S.Registrar();                          // "\system\CurrentControlSet\Services\TarnexWeb"
//   S.Iniciar();                            // returns once the program listens on its port
//
// The service manager stand-in (TnServiceController) keeps services in the registry stand-in
// under HKEY_LOCAL_MACHINE "\system\CurrentControlSet\Services\<name>" with the values
// "ImagePath" (the whole command line), "DisplayName", "Description", "ObjectName" (the logon
// account, recorded only: the program runs as the current user; passwords are never stored),
// "Start" (2 automatic, 3 on demand), "Type", "ErrorControl" and "DependOnService". Starting
// launches ImagePath's program detached with its argument list and records its pid; the
// service is Starting until the program listens on its ready port (when one is set), Running
// while that process lives, Stopping after a stop request until it ends, Stopped otherwise.
// A service marked for deletion disappears once its process has ended.
#include <QString>
#include <QStringList>
#include <array>

#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

enum TAplicativo { tanWeb, tanHttp, tanRob, tanJob, tanHttpSlave };
enum TLogar { tlNao, tlArquivo };

enum TServiceState {
    ssNotInstalled,
    ssStopped,
    ssStarting,
    ssStopping,
    ssRunning,
    ssResuming,
    ssPausing,
    ssPaused,
    ssErrorRetrievingState
};

// Registry data of one installed service.
struct TnRegistroServico {
    QString NomeServico;
    QString Description;
    QString DisplayName;
    QString ImagePath;
    QString ObjectName;
};

namespace nServicoAplicativo {

// One row of the kind table. The display word of tanRob is always "Zuvi".
struct TDadosAplicativo {
    QString Palavra;
    QString Executavel;
    QString NomeServico;
};

// Deployment settings: the kind table (indexed by TAplicativo) and the limit of every wait for
// a service to start, stop or disappear.
struct TConfigServicos {
    std::array<TDadosAplicativo, 5> Aplicativos;
    Cardinal LimiteEsperaMs = 60000;
};
TConfigServicos ConfigServicos();
void DefinirConfigServicos(const TConfigServicos& AConfig);
// Back to the built-in defaults (for tests).
void ReiniciarConfigServicos();

QString PalavraAplicativo(TAplicativo AAplicativo);
QString ExecutavelAplicativo(TAplicativo AAplicativo);
QString NomeServicoPadrao(TAplicativo AAplicativo);
// 433 for tanHttp, 0 for the others.
Integer PortaHttpsPadrao(TAplicativo AAplicativo);

// The state's name without "ss" ("Running", "NotInstalled").
QString TextoEstado(TServiceState AEstado);
// ssRunning and ssResuming.
bool EstadoRodando(TServiceState AEstado);

// Whether a table in the format of /proc/net/tcp or /proc/net/tcp6 holds a socket in LISTEN
// state on exactly that local port.
bool TabelaTcpEscuta(const QByteArray& ATabela, Integer APorta);
// Splits a command line into arguments: blanks separate outside double quotes; the quotes
// themselves are dropped ("/Con:\"a b\"" gives /Con:a b).
QStringList DividirArgumentos(const QString& ALinha);

}  // namespace nServicoAplicativo

// The service manager stand-in. An object opens one service by name; every operation reads the
// registry afresh, so several objects (and processes) see the same service.
class TnServiceController {
public:
    explicit TnServiceController(const QString& ANomeServico);

    // Creates the service (automatic or on-demand start) running the command line _AExeNome (the
    // running program when empty) with the system account; the state of the new service, or
    // ssNotInstalled when the name or the display name is taken or the name is empty.
    static TServiceState Instalar(const QString& _ANomeServico, const QString& _ANomeExibicao,
                                  const QString& _ADescricao, bool _AAutoStart, const QString& _AExeNome,
                                  const QString& _ADependencias);
    // The same with the logon account recorded as the service's account.
    static TServiceState Instalar(const QString& _ANomeServico, const QString& _ANomeExibicao,
                                  const QString& _ADescricao, bool _AAutoStart, const QString& _AExeNome,
                                  const QString& _ADependencias, const QString& _AUsuario,
                                  const QString& _ASenha);

    const QString& Nome() const noexcept { return FNome; }
    TServiceState State() const;
    // Launches the program of a stopped service; false when it is not stopped, is marked for
    // deletion, or the program cannot be started.
    bool Start() const;
    // Sends SIGTERM to the running program; false when none runs.
    bool Stop() const;
    // Sends SIGKILL to the running program; false when none runs.
    bool Kill() const;
    // Marks the service for deletion (removed at once when nothing runs); false when it is not
    // installed or the registry refuses.
    bool Delete() const;
    // The port whose listener makes a started program Running (0, the default: Running as soon as
    // it runs). TnServicoAplicativo::Registrar sets its Porta, except for the robot.
    bool SetReadyPort(Integer APorta) const;
    bool SetDescription(const QString& ADescricao) const;

private:
    QString FNome;
};

class TnServicoAplicativo : public TObject {
public:
    QString Nome;
    QString Descricao;
    TAplicativo Aplicativo = tanWeb;
    Integer Porta = 8080;
    Integer PortaHttps = 0;
    TLogar Logar = tlNao;
    QString Conexao;
    QString Usuario;
    QString Senha;
    QString UsuarioLogon;
    QString SenhaLogon;
    bool UsarWebSocket = false;
    QString ServidorHttp;
    Integer LimiteClients = 0;
    Integer ReservaPortaIni = 9000;
    Integer ReservaPortaFim = 9900;
    QString IpEscravo;
    QString KeyWords;

    TnServicoAplicativo();
    void CopyFrom(const TnServicoAplicativo& AServico);

    // The server program's command line (with the program path unless _AParaTeste); also writes
    // it to ArquivoLinhaComando() with the credential values as "****". Raises ECriptoSemChave
    // when the cipher key is not configured and the kind carries credentials.
    QString LinhaComandoServico(bool _AParaTeste) const;
    // Sets fields from a command line. An option splits off only at a "/" at the start or after a
    // blank, outside double quotes; a valued option without ":" is ignored; a number that does not
    // convert raises EConvertError.
    void CarregarProsDaLinhaComando(const QString& _ALinha);

    void Registrar() const;
    void Desregistrar() const;
    void Iniciar() const;
    void Parar() const;
    TServiceState Status() const;
    bool Rodando() const;
    QString PegarStringStatus() const;
    QString NomeComStatus() const;
    // Starts the program directly with the test command line; no waiting, no error report.
    void Testar() const;

    static TnRegistroServico PegarDadosServico(TAplicativo _AAplicativo);
    static void ReiniciarServicos();

    // Whether a local TCP socket listens on exactly APorta (IPv4 or IPv6); false when the tables
    // cannot be read.
    static bool PortaEmUso(Integer APorta);
    // nUtil::PegarDirTemp() + "linha_comando_servico.txt".
    static QString ArquivoLinhaComando();
    // The program path: the program folder + the kind's executable name.
    QString CaminhoPrograma() const;

private:
    QString RazoesPossiveis() const;
    bool TemContaLogon() const;
    bool SemContaLogon() const;
    QString MontarLinha(bool _AParaTeste, bool _AMascarar) const;
};
