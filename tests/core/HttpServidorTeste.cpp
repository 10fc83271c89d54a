/*
 * Runs a scripted HTTP/1.1 server, plain or over TLS, and keeps what clients send for a test to
 * read back. The constructor fills TEstado, starts the thread and waits until the port is known;
 * the listener and its sockets then live in that thread's event loop. Atender gathers a socket's
 * bytes until a whole request or the first TLS record is in, then answers or notes the versions
 * and closes. The test and the server thread share TEstado, whose lists and standing answer are
 * guarded by its mutex.
 */
#include "tests/core/HttpServidorTeste.h"

#include <QFile>
#include <QHostAddress>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <mutex>
#include <stdexcept>

namespace httpteste {

QByteArray TPedido::Cabecalho(const QByteArray& Nome, bool* Tem) const {
    for (const auto& Par : Cabecalhos)
        if (Par.first.compare(Nome, Qt::CaseInsensitive) == 0) {
            if (Tem)
                *Tem = true;
            return Par.second;
        }
    if (Tem)
        *Tem = false;
    return QByteArray();
}

namespace {

// Big-endian read: the bytes 03 04 give 0x0304. The casts prevent sign extension, and the caller
// must make sure that Pos + 1 is inside B.
quint16 Ler16(const QByteArray& B, qsizetype Pos) {
    return static_cast<quint16>((static_cast<unsigned char>(B[Pos]) << 8) |
                                static_cast<unsigned char>(B[Pos + 1]));
}

// Versions offered by a ClientHello record; empty when the bytes are no complete hello.
QList<quint16> VersoesDoHello(const QByteArray& R) {
    QList<quint16> Versoes;
    // record(5) + handshake header(4) + legacy version(2) + random(32)
    if (R.size() < 5 + 4 + 2 + 32 + 1 || R[0] != 0x16 || R[5] != 0x01)
        return Versoes;
    const quint16 Legada = Ler16(R, 9);
    qsizetype P = 5 + 4 + 2 + 32;
    // Steps over one field with a length prefix of Largura bytes: a 32-byte session id moves P
    // from 43 to 76. Stopping exactly at the end is allowed, as a hello may have no extensions.
    const auto Pular = [&](int Largura) {
        if (P + Largura > R.size())
            return false;
        const qsizetype N = Largura == 1 ? static_cast<unsigned char>(R[P]) : Ler16(R, P);
        P += Largura + N;
        return P <= R.size();
    };
    if (!Pular(1) || !Pular(2) || !Pular(1))  // session id, cipher suites, compression
        return Versoes;
    if (P + 2 > R.size())
        return {Legada};
    const qsizetype Fim = P + 2 + Ler16(R, P);
    P += 2;
    while (P + 4 <= Fim && Fim <= R.size()) {
        const quint16 Tipo = Ler16(R, P);
        const quint16 Tamanho = Ler16(R, P + 2);
        P += 4;
        // Extension 0x002b is supported_versions: one byte with the list's length in bytes, then
        // two bytes per version, so 04 03 04 03 03 yields 0x0304 and 0x0303.
        if (Tipo == 0x002b && Tamanho >= 1 && P + Tamanho <= R.size()) {
            const int N = static_cast<unsigned char>(R[P]);
            for (int I = 0; I + 1 < N; I += 2)
                Versoes.append(Ler16(R, P + 1 + I));
        }
        P += Tamanho;
    }
    if (Versoes.isEmpty())
        Versoes.append(Legada);
    return Versoes;
}

QByteArray MontarResposta(const TResposta& R, bool Head) {
    QByteArray Saida = "HTTP/1.1 " + QByteArray::number(R.Status) + ' ' + R.Motivo + "\r\n";
    bool TemTamanho = false;
    for (const auto& Par : R.Cabecalhos) {
        Saida += Par.first + ": " + Par.second + "\r\n";
        TemTamanho = TemTamanho || Par.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // The length is that of the whole body even when it is cut: with 10 bytes and CortarApos 4,
    // the client is told 10, gets 4 and sees the close. A scripted Content-Length takes
    // precedence.
    if (!TemTamanho)
        Saida += "Content-Length: " + QByteArray::number(R.Corpo.size()) + "\r\n";
    Saida += "Connection: close\r\n\r\n";
    if (!Head)
        Saida += R.CortarApos >= 0 ? R.Corpo.left(R.CortarApos) : R.Corpo;
    return Saida;
}

}  // namespace

struct TServidor::TEstado {
    TModo Modo = TModo::Http;
    QSslConfiguration Tls;
    // Guards Fila, Sempre, Pedidos and Versoes. Modo and Tls are set before the thread starts and
    // Porta before the constructor returns, so they are read without it.
    mutable std::mutex Mutex;
    QList<TResposta> Fila;
    TResposta Sempre;
    QList<TPedido> Pedidos;
    QList<QList<quint16>> Versoes;
    quint16 Porta = 0;
    QThread* Thread = nullptr;

    TResposta Proxima() {
        const std::lock_guard Lock(Mutex);
        // A queued answer is used once; with none left, Sempre is copied, a bare 200 OK until a
        // test sets it.
        return Fila.isEmpty() ? Sempre : Fila.takeFirst();
    }

    // Consumes one complete request from Buffer; false while it is incomplete.
    bool Analisar(QByteArray& Buffer, TPedido& Pedido) const {
        // Buffer stays whole until the request is complete, so the headers are parsed afresh while
        // the body is still arriving.
        const qsizetype FimCabecalhos = Buffer.indexOf("\r\n\r\n");
        if (FimCabecalhos < 0)
            return false;
        const QList<QByteArray> Linhas = Buffer.left(FimCabecalhos).split('\n');
        const QList<QByteArray> Primeira = Linhas.value(0).trimmed().split(' ');
        Pedido = TPedido();
        Pedido.Metodo = Primeira.value(0);
        Pedido.Caminho = Primeira.value(1);
        qsizetype Tamanho = 0;
        for (qsizetype I = 1; I < Linhas.size(); ++I) {
            QByteArray Linha = Linhas[I];
            if (Linha.endsWith('\r'))
                Linha.chop(1);
            const qsizetype DoisPontos = Linha.indexOf(':');
            if (DoisPontos <= 0)
                continue;
            QByteArray Valor = Linha.mid(DoisPontos + 1);
            while (Valor.startsWith(' '))
                Valor.remove(0, 1);
            Pedido.Cabecalhos.append({Linha.left(DoisPontos), Valor});
            // Without a length, or with one that is not a number, the request counts as having no
            // body; of several, the last one wins.
            if (Linha.left(DoisPontos).compare("Content-Length", Qt::CaseInsensitive) == 0)
                Tamanho = Valor.trimmed().toLongLong();
        }
        if (Buffer.size() < FimCabecalhos + 4 + Tamanho)
            return false;
        Pedido.Corpo = Buffer.mid(FimCabecalhos + 4, Tamanho);
        Buffer.remove(0, FimCabecalhos + 4 + Tamanho);
        return true;
    }

    // The handlers keep a pointer to this state, so it must outlive the socket. The buffer belongs
    // to the lambda and lasts as long as the connection.
    void Atender(QTcpSocket* Socket) {
        auto Buffer = std::make_shared<QByteArray>();
        QObject::connect(Socket, &QTcpSocket::readyRead, Socket, [this, Socket, Buffer] {
            *Buffer += Socket->readAll();
            if (Modo == TModo::InspecionarTls) {
                // Bytes 3 and 4 of a TLS record hold its length, so a record announcing 512 bytes
                // is complete at 517.
                if (Buffer->size() < 5 || Buffer->size() < 5 + Ler16(*Buffer, 3))
                    return;
                {
                    const std::lock_guard Lock(Mutex);
                    Versoes.append(VersoesDoHello(*Buffer));
                }
                Socket->abort();
                return;
            }
            TPedido Pedido;
            if (!Analisar(*Buffer, Pedido))
                return;
            {
                // The request is stored before the answer goes out, so a test that has its
                // response already finds it in Pedidos().
                const std::lock_guard Lock(Mutex);
                Pedidos.append(Pedido);
            }
            const TResposta Resposta = Proxima();
            Socket->write(MontarResposta(Resposta, Pedido.Metodo == "HEAD"));
            // Bytes still waiting are sent before the connection closes; abort() would drop them.
            Socket->disconnectFromHost();
        });
        QObject::connect(Socket, &QTcpSocket::disconnected, Socket, &QObject::deleteLater);
    }
};

TServidorMudo::TServidorMudo() : FServidor(std::make_unique<QTcpServer>()) {
    // Port 0 lets the system choose a free port, which Porta() reads back.
    if (!FServidor->listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("TServidorMudo: listen failed");
}

TServidorMudo::~TServidorMudo() = default;

quint16 TServidorMudo::Porta() const {
    return FServidor->serverPort();
}

namespace {

class TServidorTcp : public QTcpServer {
public:
    explicit TServidorTcp(TServidor::TEstado& Estado) : FEstado(Estado) {}

protected:
    void incomingConnection(qintptr Descritor) override {
        // The inspection mode takes the plain socket below, because it needs the raw handshake
        // bytes that QSslSocket would consume.
        if (FEstado.Modo == TModo::Https) {
            auto* Socket = new QSslSocket(this);
            Socket->setSslConfiguration(FEstado.Tls);
            if (!Socket->setSocketDescriptor(Descritor)) {
                delete Socket;
                return;
            }
            FEstado.Atender(Socket);
            Socket->startServerEncryption();
            return;
        }
        auto* Socket = new QTcpSocket(this);
        if (!Socket->setSocketDescriptor(Descritor)) {
            delete Socket;
            return;
        }
        FEstado.Atender(Socket);
    }

private:
    TServidor::TEstado& FEstado;
};

class TThreadServidor : public QThread {
public:
    TThreadServidor(TServidor::TEstado& Estado, QSemaphore& Pronto) : FEstado(Estado), FPronto(Pronto) {}

protected:
    void run() override {
        {
            // Created inside run() so that the server and its child sockets belong to this thread;
            // they are destroyed here too, once quit() ends exec().
            TServidorTcp Servidor(FEstado);
            Servidor.listen(QHostAddress::LocalHost, 0);
            FEstado.Porta = Servidor.serverPort();
            // Porta has to be set first: the constructor goes on after this, and the semaphore, a
            // local of it, may then be gone.
            FPronto.release();
            exec();
        }
    }

private:
    TServidor::TEstado& FEstado;
    QSemaphore& FPronto;
};

QByteArray LerArquivo(const QString& Caminho) {
    QFile F(Caminho);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

}  // namespace

TServidor::TServidor(TModo Modo, const QString& CertificadoPem, const QString& ChavePem,
                     const QString& AutoridadeClientes)
    : FEstado(std::make_unique<TEstado>()) {
    FEstado->Modo = Modo;
    if (Modo == TModo::Https) {
        FEstado->Tls = QSslConfiguration::defaultConfiguration();
        FEstado->Tls.setLocalCertificate(QSslCertificate(LerArquivo(CertificadoPem), QSsl::Pem));
        FEstado->Tls.setPrivateKey(QSslKey(LerArquivo(ChavePem), QSsl::Rsa, QSsl::Pem));
        FEstado->Tls.setPeerVerifyMode(AutoridadeClientes.isEmpty() ? QSslSocket::VerifyNone
                                                                    : QSslSocket::VerifyPeer);
        if (!AutoridadeClientes.isEmpty())
            FEstado->Tls.setCaCertificates(
                QSslCertificate::fromData(LerArquivo(AutoridadeClientes), QSsl::Pem));
        FEstado->Tls.setProtocol(QSsl::TlsV1_2OrLater);
    }
    QSemaphore Pronto;
    FEstado->Thread = new TThreadServidor(*FEstado, Pronto);
    FEstado->Thread->start();
    Pronto.acquire();
}

TServidor::~TServidor() {
    // The order matters: wait() returns after run() has destroyed the server and its sockets, and
    // only then may the state they point to go.
    FEstado->Thread->quit();
    FEstado->Thread->wait();
    delete FEstado->Thread;
}

quint16 TServidor::Porta() const {
    return FEstado->Porta;
}

QString TServidor::Url(const QString& Caminho, const QString& Host) const {
    // The inspection mode gives https too, since the client must start a TLS handshake for a hello
    // to arrive.
    const QString Esquema = FEstado->Modo == TModo::Http ? QStringLiteral("http") : QStringLiteral("https");
    // Caminho goes in last: were it put in before the port, a %2F in it would be taken for a place
    // marker.
    return QStringLiteral("%1://%2:%3%4").arg(Esquema, Host).arg(FEstado->Porta).arg(Caminho);
}

void TServidor::Responder(const TResposta& Resposta) {
    const std::lock_guard Lock(FEstado->Mutex);
    FEstado->Fila.append(Resposta);
}

void TServidor::ResponderSempre(const TResposta& Resposta) {
    const std::lock_guard Lock(FEstado->Mutex);
    FEstado->Sempre = Resposta;
}

QList<TPedido> TServidor::Pedidos() const {
    const std::lock_guard Lock(FEstado->Mutex);
    // A copy made under the lock, so the caller can walk it while the server records more
    // requests.
    return FEstado->Pedidos;
}

QList<QList<quint16>> TServidor::VersoesOferecidas() const {
    const std::lock_guard Lock(FEstado->Mutex);
    return FEstado->Versoes;
}

}  // namespace httpteste
