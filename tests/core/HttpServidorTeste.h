#pragma once
// A loopback HTTP/HTTPS server for the HTTP client tests. It runs on a thread of its own, answers
// scripted responses in order (then the standing one), closes every connection after its answer
// and records each request. In the TLS-inspection mode it answers nothing: it reads the client's
// first TLS record, keeps the protocol versions it offers and closes the connection.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

class QTcpServer;

namespace httpteste {

using TCabecalhos = QList<QPair<QByteArray, QByteArray>>;

struct TPedido {
    QByteArray Metodo;
    QByteArray Caminho;
    TCabecalhos Cabecalhos;
    QByteArray Corpo;
    // The first header of that name (case ignored); Tem tells whether there was one.
    QByteArray Cabecalho(const QByteArray& Nome, bool* Tem = nullptr) const;
};

struct TResposta {
    int Status = 200;
    QByteArray Motivo = "OK";
    TCabecalhos Cabecalhos;
    QByteArray Corpo;
    // >= 0: announce the whole body but send only this many bytes, then close.
    qsizetype CortarApos = -1;
};

enum class TModo { Http, Https, InspecionarTls };

// Listens on 127.0.0.1 on the calling thread and never answers: connections are taken and left
// open, unread, until it goes.
class TServidorMudo {
public:
    TServidorMudo();
    ~TServidorMudo();
    TServidorMudo(const TServidorMudo&) = delete;
    TServidorMudo& operator=(const TServidorMudo&) = delete;
    quint16 Porta() const;

private:
    std::unique_ptr<QTcpServer> FServidor;
};

class TServidor {
public:
    // Https: CertificadoPem and ChavePem are files; with AutoridadeClientes the server demands a
    // client certificate signed by that authority.
    explicit TServidor(TModo Modo = TModo::Http, const QString& CertificadoPem = QString(),
                       const QString& ChavePem = QString(), const QString& AutoridadeClientes = QString());
    ~TServidor();
    TServidor(const TServidor&) = delete;
    TServidor& operator=(const TServidor&) = delete;

    quint16 Porta() const;
    // "http://127.0.0.1:<porta>" (or https) + Caminho; Host replaces 127.0.0.1.
    QString Url(const QString& Caminho, const QString& Host = QStringLiteral("127.0.0.1")) const;

    void Responder(const TResposta& Resposta);
    void ResponderSempre(const TResposta& Resposta);
    QList<TPedido> Pedidos() const;
    // Per connection of the inspection mode: the versions offered (the record's legacy version
    // when the hello carries no supported-versions extension).
    QList<QList<quint16>> VersoesOferecidas() const;

    struct TEstado;

private:
    std::unique_ptr<TEstado> FEstado;
};

}  // namespace httpteste
