/*
 * Delivers one debug text per call over a fresh local stream socket and gives up silently on
 * failure. EnviarDebugTipo does the work: it finds the viewer's path, frames the message,
 * connects, checks who is listening and writes; the other sending functions end in it. One
 * deadline, fixed just before the connection, is shared by the waits for connecting and sending,
 * so a slow viewer cannot add them up. The helpers depend on the socket being non-blocking, and
 * nothing is kept between calls.
 */
#include "core/DbugIntf.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>

#include "platform/classes/Object.h"

namespace DbugIntf {

namespace {

// The viewer gets this long to take a connection and a message; a slow viewer loses messages
// rather than stalling the program.
constexpr int EsperaMs = 250;

// Owns one descriptor and closes it at the end of the scope. Copies are forbidden because two
// owners would close the same number twice; a negative number from a failed socket() is held but
// not closed.
class TDescritor {
public:
    explicit TDescritor(int Fd) : FFd(Fd) {}
    TDescritor(const TDescritor&) = delete;
    TDescritor& operator=(const TDescritor&) = delete;
    ~TDescritor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    int Fd() const { return FFd; }

private:
    int FFd;
};

int RestanteMs(std::chrono::steady_clock::time_point Limite) {
    const auto Falta =
        std::chrono::duration_cast<std::chrono::milliseconds>(Limite - std::chrono::steady_clock::now());
    // Stops at 0 because poll takes a negative timeout as "wait without limit".
    return Falta.count() > 0 ? int(Falta.count()) : 0;
}

// A signal restarts the wait with the time recomputed from Limite, so interruptions do not
// lengthen it. N == 0 is the timeout; errno has a meaning only when N is negative.
bool Esperar(int Fd, short Evento, std::chrono::steady_clock::time_point Limite) {
    for (;;) {
        pollfd P{Fd, Evento, 0};
        const int N = ::poll(&P, 1, RestanteMs(Limite));
        // A hang-up or error reported together with the wanted event still counts as failure.
        if (N > 0)
            return (P.revents & Evento) != 0 && (P.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
        if (N == 0 || errno != EINTR)
            return false;
    }
}

bool Conectar(int Fd, const sockaddr_un& Endereco, std::chrono::steady_clock::time_point Limite) {
    if (::connect(Fd, reinterpret_cast<const sockaddr*>(&Endereco), sizeof Endereco) == 0)
        return true;
    if (errno != EINPROGRESS && errno != EINTR)
        return false;
    if (!Esperar(Fd, POLLOUT, Limite))
        return false;
    // Writable only says that the attempt has ended; SO_ERROR tells whether it ended in a
    // connection.
    int Erro = 0;
    socklen_t Tamanho = sizeof Erro;
    return ::getsockopt(Fd, SOL_SOCKET, SO_ERROR, &Erro, &Tamanho) == 0 && Erro == 0;
}

// Only a viewer run by this user may read the texts.
bool MesmoUsuario(int Fd) {
    ucred Credencial{};
    socklen_t Tamanho = sizeof Credencial;
    return ::getsockopt(Fd, SOL_SOCKET, SO_PEERCRED, &Credencial, &Tamanho) == 0 &&
           Credencial.uid == ::geteuid();
}

bool Enviar(int Fd, const QByteArray& Bytes, std::chrono::steady_clock::time_point Limite) {
    const char* P = Bytes.constData();
    qsizetype Falta = Bytes.size();
    while (Falta > 0) {
        // send may take only part of the bytes, so P and Falta advance by what it took.
        // MSG_NOSIGNAL turns a viewer that has closed into an error result instead of a SIGPIPE,
        // which would end the program.
        const ssize_t N = ::send(Fd, P, size_t(Falta), MSG_NOSIGNAL);
        if (N > 0) {
            P += N;
            Falta -= N;
        } else if (N < 0 && errno == EINTR) {
            continue;
        } else if (N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!Esperar(Fd, POLLOUT, Limite))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// "A" with an ATipo of value 2 gives the five bytes 04 03 41 00 00, which is 2 * 1 + 3. The clear
// command needs the text to be exactly that one character; inside a longer text it travels as
// ordinary text.
QByteArray MontarMensagem(const QString& ATexto, TMsgDlgType ATipo) {
    QByteArray Bytes;
    Bytes.reserve(2 * ATexto.size() + 3);
    Bytes.append(char(ATexto.size() == 1 && ATexto[0] == QChar(ComandoLimpar) ? 3 : 4));
    Bytes.append(char(int(ATipo) + 1));
    for (const QChar C : ATexto) {
        Bytes.append(char(C.unicode() & 0xFF));
        Bytes.append(char(C.unicode() >> 8));
    }
    Bytes.append('\0');
    return Bytes;
}

QString CaminhoVisualizador() {
    const QByteArray Pasta = qgetenv("XDG_RUNTIME_DIR");
    if (Pasta.isEmpty())
        return QString();
    struct stat Info {};
    // A folder with mode 0700 passes; 0750 already gives the empty path.
    if (::stat(Pasta.constData(), &Info) != 0 || !S_ISDIR(Info.st_mode) || Info.st_uid != ::geteuid() ||
        (Info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QString();
    return QFile::decodeName(Pasta) + QStringLiteral("/TfmDebug");
}

void EnviarDebugTipo(const QString& ATexto, TMsgDlgType ATipo) {
    const QString Caminho = CaminhoVisualizador();
    if (Caminho.isEmpty())
        return;
    const QByteArray Nome = QFile::encodeName(Caminho);
    sockaddr_un Endereco{};
    // The name must be shorter than sun_path: memcpy brings no terminator, and the zeroed Endereco
    // supplies it.
    if (Nome.size() >= qsizetype(sizeof Endereco.sun_path))
        return;
    Endereco.sun_family = AF_UNIX;
    std::memcpy(Endereco.sun_path, Nome.constData(), size_t(Nome.size()));

    const QByteArray Mensagem = MontarMensagem(ATexto, ATipo);
    if (quint64(Mensagem.size()) > std::numeric_limits<quint32>::max())
        return;
    const auto Tamanho = quint32(Mensagem.size());
    QByteArray Quadro;
    Quadro.reserve(Mensagem.size() + 4);
    // Lowest byte first: a length of 258 goes out as 02 01 00 00. It counts the message without
    // these four bytes.
    for (int I = 0; I < 4; ++I)
        Quadro.append(char((Tamanho >> (8 * I)) & 0xFF));
    Quadro.append(Mensagem);

    const TDescritor Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (Socket.Fd() < 0)
        return;
    const auto Limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(EsperaMs);
    // The order matters: the user check stands between connecting and sending, so no text leaves
    // before it passes.
    if (Conectar(Socket.Fd(), Endereco, Limite) && MesmoUsuario(Socket.Fd()))
        Enviar(Socket.Fd(), Quadro, Limite);
}

void EnviarDebug(const QString& ATexto) {
    EnviarDebugTipo(ATexto, mtInformation);
}

void EnviarDebugObjeto(const TObject* AObject, const QString& ATexto) {
    EnviarDebugObjetoTipo(AObject, ATexto, mtInformation);
}

// The description is not empty, so a clear command passed here arrives as plain text.
void EnviarDebugObjetoTipo(const TObject* AObject, const QString& ATexto, TMsgDlgType ATipo) {
    EnviarDebugTipo(DescreverObjeto(AObject) + ATexto, ATipo);
}

QString DescreverObjeto(const TObject* AObject) {
    if (!AObject)
        return QStringLiteral("nil.");
    const QString Endereco = QStringLiteral(" $") +
                             QString::number(quintptr(AObject), 16).toUpper().rightJustified(16, u'0') + u'.';
    try {
        const QString Classe = QString::fromLatin1(AObject->ClassName());
        // The class name appears twice on purpose of the format: once as the object's text, once
        // as its class.
        return Classe + Classe + Endereco;
    } catch (const Exception& E) {
        return E.Message() + Endereco;
    } catch (const std::exception& E) {
        return QString::fromLocal8Bit(E.what()) + Endereco;
    } catch (...) {
        return QStringLiteral("Erro desconhecido") + Endereco;
    }
}

}  // namespace DbugIntf
