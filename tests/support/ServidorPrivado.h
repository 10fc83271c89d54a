#pragma once
// Database servers of a test's own, for cases that kill the server: a PostgreSQL cluster (initdb
// into a folder under /tmp, run as the postgres user when the test runs as root) and a Firebird
// SuperServer with a private root (its own firebird.conf and security database), each on a free
// loopback port. The test environment's shared servers are never touched.
//
//   servidorprivado::TPostgreSQL Pg;     // initdb and start; fails the test when it cannot
//   auto Params = Pg.Parametros();       // DriverID, Server, Port, Database, User_Name, Password
//   Pg.Matar();                          // SIGKILL every process of the server, now
//   Pg.Iniciar();                        // up again on the same folder and port
//
// The destructor kills the server and removes its folder; a watchdog process does the same when
// the test process ends without it (a crash, an abort), so nothing outlives the run.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cstdlib>
#include <functional>
#include <memory>
#include <pwd.h>

#include "platform/db/drivers/Driver.h"

namespace servidorprivado {

// A loopback port nothing listens on now (the system's choice for port 0).
inline int PortaLivre() {
    const int S = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = 0;
    socklen_t N = sizeof A;
    int Porta = 0;
    if (::bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0 &&
        ::getsockname(S, reinterpret_cast<sockaddr*>(&A), &N) == 0) {
        Porta = ntohs(A.sin_port);
    }
    ::close(S);
    return Porta;
}

inline bool Aceita(int Porta) {
    const int S = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = htons(static_cast<uint16_t>(Porta));
    const bool Ok = ::connect(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0;
    ::close(S);
    return Ok;
}

// Runs Programa and waits (at most Segundos); its output when it fails, empty when it succeeds.
inline QString Executar(const QString& Programa, const QStringList& Args, const QProcessEnvironment& Env,
                        const QByteArray& Entrada = {}, int Segundos = 60) {
    QProcess P;
    P.setProcessEnvironment(Env);
    P.setProcessChannelMode(QProcess::MergedChannels);
    P.start(Programa, Args);
    if (!P.waitForStarted(10000)) {
        return Programa + QStringLiteral(": não iniciou");
    }
    if (!Entrada.isEmpty()) {
        P.write(Entrada);
    }
    P.closeWriteChannel();
    if (!P.waitForFinished(Segundos * 1000)) {
        P.kill();
        P.waitForFinished(5000);
        return Programa + QStringLiteral(": não terminou a tempo");
    }
    const QString Saida = QString::fromLocal8Bit(P.readAll());
    if (P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0) {
        return Saida.isEmpty() ? Programa + QStringLiteral(": falhou") : Saida;
    }
    return QString();
}

inline QString SenhaAleatoria() {
    QFile F(QStringLiteral("/dev/urandom"));
    QByteArray B;
    if (F.open(QIODevice::ReadOnly)) {
        B = F.read(12);
    }
    return QString::fromLatin1(B.toHex());
}

// The children of Pid (from /proc).
inline QList<pid_t> Filhos(pid_t Pid) {
    QList<pid_t> R;
    for (const QString& Nome : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool Ok = false;
        const pid_t P = Nome.toInt(&Ok);
        if (!Ok) {
            continue;
        }
        QFile Stat(QStringLiteral("/proc/%1/stat").arg(P));
        if (!Stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray Linha = Stat.readAll();
        // "pid (comm) state ppid ...": the name may hold blanks, so read after its ')'.
        const QList<QByteArray> Campos = Linha.mid(Linha.lastIndexOf(')') + 2).split(' ');
        if (Campos.size() > 1 && Campos[1].toInt() == Pid) {
            R << P;
        }
    }
    return R;
}

// The base: a folder under /tmp, a port, and the watchdog.
class TServidor {
public:
    TServidor(const TServidor&) = delete;
    TServidor& operator=(const TServidor&) = delete;
    virtual ~TServidor() {
        if (!FPasta.isEmpty()) {
            QDir(FPasta).removeRecursively();
        }
    }
    int Porta() const { return FPorta; }
    bool Pronto() const { return FPronto; }
    // Starts the server on its folder and port (again after Matar); Pronto tells whether it did.
    virtual void Iniciar() = 0;
    // SIGKILL to the server and its children; returns once the port no longer answers.
    void Matar() {
        const pid_t Pid = PidServidor();
        if (Pid <= 0) {
            return;
        }
        // Stopped first, so it forks no child while its children are found and killed.
        ::kill(Pid, SIGSTOP);
        for (const pid_t Filho : Filhos(Pid)) {
            ::kill(Filho, SIGKILL);
        }
        ::kill(Pid, SIGKILL);
        Morto(Pid);
        QElapsedTimer T;
        T.start();
        while (Aceita(FPorta) && T.elapsed() < 10000) {
            QThread::msleep(20);
        }
    }

protected:
    explicit TServidor(const char* Prefixo) {
        QByteArray Modelo = QByteArray("/tmp/") + Prefixo + "-XXXXXX";
        if (::mkdtemp(Modelo.data()) != nullptr) {
            FPasta = QString::fromLocal8Bit(Modelo);
        }
        FPorta = PortaLivre();
    }
    virtual pid_t PidServidor() const = 0;
    // After the kill (a child of ours is reaped here).
    virtual void Morto(pid_t) {}
    // A detached shell that waits for this process to end and then kills Pid with its children
    // and removes the folder; the destructor kills it first.
    void Vigiar(pid_t Pid) {
        if (FVigia > 0) {
            ::kill(FVigia, SIGKILL);
            FVigia = 0;
        }
        const QString Script = QStringLiteral(
                                   "while kill -0 %1 2>/dev/null; do sleep 1; done; kill -STOP %2 2>/dev/null; "
                                   "for c in $(pgrep -P %2); do kill -KILL $c; done; kill -KILL %2 2>/dev/null; "
                                   "rm -rf '%3'")
                                   .arg(::getpid())
                                   .arg(Pid)
                                   .arg(FPasta);
        qint64 Vigia = 0;
        if (QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), Script}, QString(), &Vigia)) {
            FVigia = static_cast<pid_t>(Vigia);
        }
    }
    // The derived destructors' end: the watchdog, then the server.
    void Encerrar() {
        if (FVigia > 0) {
            ::kill(FVigia, SIGKILL);
            FVigia = 0;
        }
        Matar();
    }
    // Waits until the port answers (at most 30 s) while Vivo says the server runs.
    bool Esperar(const std::function<bool()>& Vivo) {
        QElapsedTimer T;
        T.start();
        while (T.elapsed() < 30000) {
            if (Aceita(FPorta)) {
                return true;
            }
            if (!Vivo()) {
                return false;
            }
            QThread::msleep(50);
        }
        return false;
    }

    QString FPasta;
    int FPorta = 0;
    bool FPronto = false;
    pid_t FVigia = 0;
};

// A PostgreSQL 15 cluster: superuser postgres with a random password (scram), database postgres.
class TPostgreSQL : public TServidor {
public:
    TPostgreSQL() : TServidor("tarnex-pg-privado") {
        FSenha = SenhaAleatoria();
        FBin = QStringLiteral("/usr/lib/postgresql/15/bin");
        if (FPasta.isEmpty() || !QFile::exists(FBin + QStringLiteral("/initdb"))) {
            ADD_FAILURE() << "PostgreSQL 15 (initdb) ausente, ou /tmp sem pasta";
            return;
        }
        QFile Senha(FPasta + QStringLiteral("/senha"));
        if (!Senha.open(QIODevice::WriteOnly) || Senha.write(FSenha.toLatin1() + '\n') < 0) {
            ADD_FAILURE() << "não foi possível gravar " << Senha.fileName().toStdString();
            return;
        }
        Senha.close();
        if (::geteuid() == 0) {
            // initdb refuses root: the cluster belongs to postgres.
            const passwd* Pg = ::getpwnam("postgres");
            if (Pg == nullptr || ::chown(FPasta.toLocal8Bit().constData(), Pg->pw_uid, Pg->pw_gid) != 0 ||
                ::chown(Senha.fileName().toLocal8Bit().constData(), Pg->pw_uid, Pg->pw_gid) != 0) {
                ADD_FAILURE() << "usuário postgres ausente";
                return;
            }
        }
        const QString Erro = Como({FBin + QStringLiteral("/initdb"), QStringLiteral("-D"), Dados(),
                                   QStringLiteral("-U"), QStringLiteral("postgres"),
                                   QStringLiteral("--pwfile=") + Senha.fileName(),
                                   QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                   QStringLiteral("--no-locale"), QStringLiteral("--no-sync")});
        if (!Erro.isEmpty()) {
            ADD_FAILURE() << "initdb: " << Erro.toStdString();
            return;
        }
        Iniciar();
    }
    ~TPostgreSQL() override { Encerrar(); }
    // Starts the server on the folder (again after Matar: the stale pid file goes first).
    void Iniciar() override {
        QFile::remove(Dados() + QStringLiteral("/postmaster.pid"));
        const QString Erro = Como(
            {FBin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), Dados(), QStringLiteral("-l"),
             FPasta + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
             QStringLiteral("-o"),
             // fsync off: what was written survives a killed process (not a lost machine);
             // synchronous_commit stays on, or a commit's WAL could die with the server.
             QStringLiteral("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories='' -c fsync=off "
                            "-c full_page_writes=off")
                 .arg(FPorta),
             QStringLiteral("start")});
        FPronto = Erro.isEmpty() && PidServidor() > 0;
        if (!FPronto) {
            QFile Log(FPasta + QStringLiteral("/server.log"));
            Log.open(QIODevice::ReadOnly);
            ADD_FAILURE() << "pg_ctl start: " << Erro.toStdString() << Log.readAll().toStdString();
            return;
        }
        Vigiar(PidServidor());
    }
    dbdriver::TDriverParams Parametros() const {
        return {{QStringLiteral("DriverID"), QStringLiteral("PG")},
                {QStringLiteral("Server"), QStringLiteral("127.0.0.1")},
                {QStringLiteral("Port"), QString::number(FPorta)},
                {QStringLiteral("Database"), QStringLiteral("postgres")},
                {QStringLiteral("User_Name"), QStringLiteral("postgres")},
                {QStringLiteral("Password"), FSenha}};
    }

protected:
    pid_t PidServidor() const override {
        QFile F(Dados() + QStringLiteral("/postmaster.pid"));
        if (!F.open(QIODevice::ReadOnly)) {
            return 0;
        }
        return static_cast<pid_t>(F.readLine().trimmed().toInt());
    }

private:
    QString Dados() const { return FPasta + QStringLiteral("/dados"); }
    // A server program as the folder's owner.
    QString Como(const QStringList& Comando) const {
        const QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        if (::geteuid() == 0) {
            return Executar(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("postgres"),
                                                                   QStringLiteral("--")} + Comando,
                            Env);
        }
        return Executar(Comando.first(), Comando.mid(1), Env);
    }

    QString FBin;
    QString FSenha;
};

// A Firebird 3 SuperServer with a private root: SYSDBA with a random password (Srp). Databases
// go into Pasta().
class TFirebird : public TServidor {
public:
    TFirebird() : TServidor("tarnex-fb-privado") {
        FSenha = SenhaAleatoria();
        const QString Raiz = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
        if (FPasta.isEmpty() || !QFile::exists(QStringLiteral("/usr/sbin/firebird"))) {
            ADD_FAILURE() << "servidor Firebird ausente, ou /tmp sem pasta";
            return;
        }
        QDir(FPasta).mkpath(QStringLiteral("lock"));
        QDir(FPasta).mkpath(QStringLiteral("tmp"));
        for (const char* Item : {"plugins", "intl", "UDF", "firebird.msg", "plugins.conf"}) {
            QFile::link(Raiz + u'/' + QString::fromLatin1(Item), FPasta + u'/' + QString::fromLatin1(Item));
        }
        QFile Conf(FPasta + QStringLiteral("/firebird.conf"));
        Conf.open(QIODevice::WriteOnly);
        Conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                                  "AuthServer = Srp\nAuthClient = Srp\nUserManager = Srp\nServerMode = Super\n")
                       .arg(FPorta)
                       .arg(Seguranca())
                       .toUtf8());
        Conf.close();
        QFile(FPasta + QStringLiteral("/databases.conf")).open(QIODevice::WriteOnly);
        QString Erro = Executar(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")},
                                Ambiente(), QStringLiteral("create database '%1';\nquit;\n").arg(Seguranca()).toUtf8());
        if (Erro.isEmpty()) {
            Erro = Executar(QStringLiteral("isql-fb"),
                            {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), Seguranca()}, Ambiente(),
                            QStringLiteral("create user SYSDBA password '%1' using plugin Srp;\ncommit;\nquit;\n")
                                .arg(FSenha)
                                .toUtf8());
        }
        if (!Erro.isEmpty()) {
            ADD_FAILURE() << "banco de segurança do Firebird: " << Erro.toStdString();
            return;
        }
        Iniciar();
    }
    ~TFirebird() override { Encerrar(); }
    void Iniciar() override {
        FProcesso = std::make_unique<QProcess>();
        FProcesso->setProcessEnvironment(Ambiente());
        FProcesso->setStandardOutputFile(FPasta + QStringLiteral("/server.log"), QIODevice::Append);
        FProcesso->setStandardErrorFile(FPasta + QStringLiteral("/server.log"), QIODevice::Append);
        FProcesso->setChildProcessModifier([] { ::setsid(); });
        FProcesso->start(QStringLiteral("/usr/sbin/firebird"), {});
        FPronto = FProcesso->waitForStarted(10000) &&
                  Esperar([this] { return FProcesso->state() == QProcess::Running; });
        if (!FPronto) {
            ADD_FAILURE() << "o servidor Firebird não abriu a porta " << FPorta;
            return;
        }
        Vigiar(PidServidor());
    }
    QString Pasta() const { return FPasta; }
    // Params of the database file Nome in Pasta().
    dbdriver::TDriverParams Parametros(const QString& Nome) const {
        return {{QStringLiteral("DriverID"), QStringLiteral("FB")},
                {QStringLiteral("Server"), QStringLiteral("127.0.0.1")},
                {QStringLiteral("Port"), QString::number(FPorta)},
                {QStringLiteral("Database"), FPasta + u'/' + Nome},
                {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                {QStringLiteral("Password"), FSenha}};
    }

protected:
    pid_t PidServidor() const override {
        return FProcesso != nullptr && FProcesso->state() != QProcess::NotRunning
                   ? static_cast<pid_t>(FProcesso->processId())
                   : 0;
    }
    void Morto(pid_t) override { FProcesso->waitForFinished(10000); }

private:
    QString Seguranca() const { return FPasta + QStringLiteral("/security3.fdb"); }
    QProcessEnvironment Ambiente() const {
        QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
        Env.insert(QStringLiteral("FIREBIRD"), FPasta);
        Env.insert(QStringLiteral("FIREBIRD_LOCK"), FPasta + QStringLiteral("/lock"));
        Env.insert(QStringLiteral("FIREBIRD_TMP"), FPasta + QStringLiteral("/tmp"));
        return Env;
    }

    QString FSenha;
    std::unique_ptr<QProcess> FProcesso;
};

}  // namespace servidorprivado
