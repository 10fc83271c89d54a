#pragma once
// A debug viewer for tests: listens on "TfmDebug" in a folder (the runtime folder by default);
// what the senders wrote is read afterwards from the connections waiting in the queue.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstring>
#include <optional>

namespace testutil {

class TDebugViewer {
public:
    explicit TDebugViewer(const QString& Pasta = qEnvironmentVariable("XDG_RUNTIME_DIR"), int Fila = 128)
        : FCaminho(Pasta + QStringLiteral("/TfmDebug")) {
        QFile::remove(FCaminho);
        FFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un Endereco{};
        Endereco.sun_family = AF_UNIX;
        const QByteArray Nome = QFile::encodeName(FCaminho);
        std::memcpy(Endereco.sun_path, Nome.constData(), size_t(Nome.size()));
        FOk = FFd >= 0 && ::bind(FFd, reinterpret_cast<sockaddr*>(&Endereco), sizeof Endereco) == 0 &&
              ::listen(FFd, Fila) == 0;
    }
    ~TDebugViewer() {
        Fechar();
        QFile::remove(FCaminho);
    }
    TDebugViewer(const TDebugViewer&) = delete;
    TDebugViewer& operator=(const TDebugViewer&) = delete;

    bool Ok() const { return FOk; }
    // Stops listening, leaving the socket file behind.
    void Fechar() {
        if (FFd >= 0)
            ::close(FFd);
        FFd = -1;
    }
    // The bytes of the next connection, or nothing when none is waiting.
    std::optional<QByteArray> Receber() {
        const int Cliente = ::accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (Cliente < 0)
            return std::nullopt;
        QByteArray R;
        char Buffer[4096];
        ssize_t N;
        while ((N = ::read(Cliente, Buffer, sizeof Buffer)) > 0)
            R.append(Buffer, N);
        ::close(Cliente);
        return R;
    }
    // The texts of every message waiting, in order (length (4), command, kind, UTF-16 text, zero).
    QStringList Textos() {
        QStringList R;
        while (const std::optional<QByteArray> B = Receber()) {
            const QByteArray Texto = B->mid(6, B->size() - 7);
            R << QString::fromUtf16(reinterpret_cast<const char16_t*>(Texto.constData()), Texto.size() / 2);
        }
        return R;
    }

private:
    QString FCaminho;
    int FFd = -1;
    bool FOk = false;
};

}  // namespace testutil
