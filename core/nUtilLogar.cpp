#include "core/nUtilLogar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <optional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "core/DbugIntf.h"
#include "core/nUtil/Pilha.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilConfig.h"
#include "core/nUtilMini/Modos.h"
#include "core/nUtilMini/Tempo.h"
#include "platform/classes/Component.h"
#include "platform/classes/Stream.h"
#include "platform/os/Clock.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

std::atomic<bool> UnidadeIniciadaFlag{false};

// The framework's logs; callers take a reference, so freeing them never pulls a log from under a
// thread that is writing to it.
struct TLogs {
    std::shared_mutex Lock;
    std::shared_ptr<TnLogar> Geral, Tempo, Sumario;
};
TLogs& Logs() {
    static TLogs Valor;
    return Valor;
}

std::shared_ptr<TnLogar> Ler(std::shared_ptr<TnLogar> TLogs::*Membro) {
    TLogs& L = Logs();
    std::shared_lock Guard(L.Lock);
    return L.*Membro;
}

// Lines of "HashStack.txt", upper-cased; absent until first read.
std::mutex HashStackLock;
std::optional<QSet<QString>> HashStack;
constexpr qint64 LimiteHashStack = 1 << 20;

QSet<QString> LerHashStack() {
    QSet<QString> Lista;
    QFile Arquivo(rtl::ProgramFolder() + QStringLiteral("/HashStack.txt"));
    if (!Arquivo.open(QIODevice::ReadOnly))
        return Lista;
    QByteArray Bytes = rtl::ReadUpTo(Arquivo, LimiteHashStack);
    // A file over the cap keeps its complete lines only.
    if (Arquivo.size() > LimiteHashStack) {
        const qsizetype Fim = Bytes.lastIndexOf('\n');
        Bytes.truncate(Fim < 0 ? 0 : Fim);
    }
    for (QString Linha : rtl::codepage::Decode(Bytes).split(u'\n')) {
        if (Linha.endsWith(u'\r'))
            Linha.chop(1);
        Lista.insert(Linha.toUpper());
    }
    return Lista;
}

QString Hex16(const void* Endereco) {
    return QString::number(quintptr(Endereco), 16).toUpper().rightJustified(16, u'0');
}

QString MensagemDe(const std::exception& E) {
    return rtl::ExceptionMessage(E);
}

QString ErroSistema(const QString& Texto, const QString& Caminho) {
    return Texto + Caminho + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// Writes all of Bytes in one call when the system allows; retries a short write.
bool GravarTudo(int Fd, const QByteArray& Bytes) {
    const char* P = Bytes.constData();
    qsizetype Falta = Bytes.size();
    while (Falta > 0) {
        const ssize_t N = ::write(Fd, P, size_t(Falta));
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        P += N;
        Falta -= N;
    }
    return true;
}

void MostrarErro(const QString& Erro) {
    if (!Erro.isEmpty() && nUtilMini::EhUsoInterno())
        rtl::ShowMessage(Erro);
}

bool Branco(QChar C) {
    return C == u' ' || C == u'\t';
}

bool Espaco(QChar C) {
    return Branco(C) || C == u'\r' || C == u'\n';
}

bool CaractereNome(QChar C) {
    return C.isLetterOrNumber() || C == u'_' || C == u'$';
}

// The end of the value that starts at P: a quoted text up to its closing quote (doubled quotes
// are part of it), otherwise up to a blank, ";" or the end of the line, or also "," and ")" in
// a list. Inicio receives where the masked part begins.
qsizetype FimValor(const QString& S, qsizetype P, qsizetype& Inicio, bool EmLista) {
    const qsizetype N = S.size();
    // E'...' and N'...' literals.
    if (P + 1 < N && S[P + 1] == u'\'' && (S[P] == u'E' || S[P] == u'e' || S[P] == u'N' || S[P] == u'n'))
        ++P;
    const QChar Aspa = P < N ? S[P] : QChar();
    if (Aspa == u'\'' || Aspa == u'"') {
        Inicio = P + 1;
        qsizetype Fim = Inicio;
        while (Fim < N) {
            if (S[Fim] == Aspa) {
                if (Fim + 1 < N && S[Fim + 1] == Aspa) {
                    Fim += 2;
                    continue;
                }
                break;
            }
            // JSON escapes inside double quotes.
            Fim += Aspa == u'"' && S[Fim] == u'\\' && Fim + 1 < N ? 2 : 1;
        }
        return std::min(Fim, N);
    }
    Inicio = P;
    qsizetype Fim = P;
    while (Fim < N && !Branco(S[Fim]) && S[Fim] != u';' && S[Fim] != u'\r' && S[Fim] != u'\n' &&
           !(EmLista && (S[Fim] == u',' || S[Fim] == u')')))
        ++Fim;
    return Fim;
}

// After a key at J: the comparison or assignment that gives it a value (a run of "=", ":", "<",
// ">", "!", or IN, LIKE, ILIKE, NOT IN, NOT LIKE), blanks and line breaks around it; the position
// of the value, -1 without an operator, -2 when nothing follows it.
qsizetype DepoisDoOperador(const QString& S, qsizetype J) {
    const qsizetype N = S.size();
    qsizetype K = J;
    while (K < N && Espaco(S[K]))
        ++K;
    const qsizetype Antes = K;
    while (K < N && (S[K] == u'=' || S[K] == u':' || S[K] == u'<' || S[K] == u'>' || S[K] == u'!'))
        ++K;
    if (K == Antes) {
        const auto Palavra = [&](qsizetype P, QLatin1StringView W) {
            return P + W.size() <= N && QStringView(S).mid(P, W.size()).compare(W, Qt::CaseInsensitive) == 0 &&
                   (P + W.size() == N || !CaractereNome(S[P + W.size()]));
        };
        if (Palavra(K, QLatin1StringView("NOT"))) {
            K += 3;
            while (K < N && Espaco(S[K]))
                ++K;
        }
        bool Achou = false;
        for (const QLatin1StringView W : {QLatin1StringView("IN"), QLatin1StringView("LIKE"), QLatin1StringView("ILIKE")})
            if (Palavra(K, W)) {
                K += W.size();
                Achou = true;
                break;
            }
        if (!Achou)
            return -1;
    }
    while (K < N && Espaco(S[K]))
        ++K;
    return K < N ? K : -2;
}

// Masks the value that starts at P (a list in parentheses item by item) into R; the end.
qsizetype MascararValor(const QString& S, qsizetype P, QString& R, qsizetype& Copiado) {
    const auto Mascarar = [&](qsizetype Inicio, qsizetype Fim) {
        R += QStringView(S).mid(Copiado, Inicio - Copiado);
        R += QStringLiteral("****");
        Copiado = Fim;
    };
    qsizetype Inicio = P;
    if (S[P] != u'(') {
        const qsizetype Fim = FimValor(S, P, Inicio, false);
        Mascarar(Inicio, Fim);
        return Fim;
    }
    const qsizetype N = S.size();
    qsizetype K = P + 1;
    while (K < N) {
        while (K < N && Espaco(S[K]))
            ++K;
        if (K >= N || S[K] == u')')
            break;
        const qsizetype Fim = FimValor(S, K, Inicio, true);
        Mascarar(Inicio, Fim);
        K = Fim < N && (S[Fim] == u'\'' || S[Fim] == u'"') ? Fim + 1 : Fim;
        while (K < N && Espaco(S[K]))
            ++K;
        if (K >= N || S[K] != u',')
            break;
        ++K;
    }
    return K;
}

// An HTTP credential: after "Authorization:" (or "=", a JSON or form key) the value up to the
// end of the line or its closing quote, its scheme word ("Bearer ", "Basic ") kept; after
// "Bearer " the token.
qsizetype MascararCredencial(const QString& S, qsizetype J, bool Portador, QString& R, qsizetype& Copiado) {
    const qsizetype N = S.size();
    qsizetype K = J;
    if (!Portador) {
        if (K < N && (S[K] == u'"' || S[K] == u'\''))
            ++K;
        while (K < N && Branco(S[K]))
            ++K;
        if (K >= N || (S[K] != u':' && S[K] != u'='))
            return J;
        ++K;
    } else if (K >= N || !Branco(S[K])) {
        return J;
    }
    while (K < N && Branco(S[K]))
        ++K;
    QChar Aspa;
    if (K < N && (S[K] == u'"' || S[K] == u'\'')) {
        Aspa = S[K];
        ++K;
    }
    qsizetype Inicio = K;
    if (!Portador) {
        qsizetype Palavra = K;
        while (Palavra < N && S[Palavra].isLetter())
            ++Palavra;
        if (Palavra > K && Palavra < N && Branco(S[Palavra]))
            Inicio = Palavra + 1;
    }
    qsizetype Fim = Inicio;
    while (Fim < N && S[Fim] != u'\r' && S[Fim] != u'\n' && (Aspa.isNull() ? !(Portador && Branco(S[Fim])) : S[Fim] != Aspa))
        ++Fim;
    if (Fim == Inicio)
        return J;
    R += QStringView(S).mid(Copiado, Inicio - Copiado);
    R += QStringLiteral("****");
    Copiado = Fim;
    return Fim;
}

bool NomeDeSenha(QStringView Nome) {
    return Nome.contains(u"PASSWORD", Qt::CaseInsensitive) || Nome.contains(u"PWD", Qt::CaseInsensitive) ||
           Nome.contains(u"SENHA", Qt::CaseInsensitive);
}

// The word W (any case) at P, not inside a longer name.
bool PalavraEm(const QString& S, qsizetype P, QLatin1StringView W) {
    const qsizetype N = S.size();
    return P >= 0 && P + W.size() <= N && QStringView(S).mid(P, W.size()).compare(W, Qt::CaseInsensitive) == 0 &&
           (P == 0 || !CaractereNome(S[P - 1])) && (P + W.size() == N || !CaractereNome(S[P + W.size()]));
}

qsizetype PularEspacos(const QString& S, qsizetype P) {
    while (P < S.size() && Espaco(S[P]))
        ++P;
    return P;
}

// The items of the list in parentheses whose "(" is at P, as [start, end) spans without the blanks
// around them: commas inside quotes or inner parentheses do not split. The position after the
// closing ")", -1 when it does not close.
qsizetype ItensDaLista(const QString& S, qsizetype P, std::vector<std::pair<qsizetype, qsizetype>>& Itens) {
    const qsizetype N = S.size();
    Itens.clear();
    qsizetype Nivel = 0;
    qsizetype Inicio = PularEspacos(S, P + 1);
    qsizetype Fim = Inicio;
    for (qsizetype K = P + 1; K < N; ++K) {
        const QChar C = S[K];
        if (C == u'\'' || C == u'"') {
            ++K;
            while (K < N && !(S[K] == C && !(K + 1 < N && S[K + 1] == C)))
                K += S[K] == C ? 2 : 1;
            Fim = K + 1;
            continue;
        }
        if (C == u'(') {
            ++Nivel;
        } else if (C == u')' && Nivel > 0) {
            --Nivel;
        } else if (Nivel == 0 && (C == u',' || C == u')')) {
            if (Fim > Inicio || C == u',')
                Itens.emplace_back(Inicio, Fim);
            if (C == u')')
                return K + 1;
            Inicio = PularEspacos(S, K + 1);
            Fim = Inicio;
            continue;
        }
        if (!Espaco(C))
            Fim = K + 1;
    }
    return -1;
}

// An INSERT gives its values by position: "insert into T (NOME, SENHA) values ('ana', 'x'), (...)"
// masks, in every row, the values whose column name holds PASSWORD, PWD or SENHA. A single quoted
// value keeps its quotes; any other expression becomes "****" whole.
QString MascararInserts(const QString& S) {
    const qsizetype N = S.size();
    QString R;
    qsizetype Copiado = 0;
    std::vector<std::pair<qsizetype, qsizetype>> Itens;
    for (qsizetype I = S.indexOf(u"INSERT", 0, Qt::CaseInsensitive); I >= 0;
         I = S.indexOf(u"INSERT", I + 6, Qt::CaseInsensitive)) {
        if (!PalavraEm(S, I, QLatin1StringView("INSERT")))
            continue;
        qsizetype K = PularEspacos(S, I + 6);
        if (!PalavraEm(S, K, QLatin1StringView("INTO")))
            continue;
        K = PularEspacos(S, K + 4);
        // The table name, quoted parts included.
        while (K < N && !Espaco(S[K]) && S[K] != u'(') {
            if (S[K] == u'"') {
                const qsizetype Fecha = S.indexOf(u'"', K + 1);
                K = Fecha < 0 ? N : Fecha;
            }
            ++K;
        }
        K = PularEspacos(S, K);
        if (K >= N || S[K] != u'(')
            continue;
        K = ItensDaLista(S, K, Itens);
        if (K < 0)
            continue;
        std::vector<size_t> Posicoes;
        for (size_t C = 0; C < Itens.size(); ++C)
            if (NomeDeSenha(QStringView(S).mid(Itens[C].first, Itens[C].second - Itens[C].first)))
                Posicoes.push_back(C);
        K = PularEspacos(S, K);
        if (Posicoes.empty() || !PalavraEm(S, K, QLatin1StringView("VALUES")))
            continue;
        K = PularEspacos(S, K + 6);
        while (K < N && S[K] == u'(') {
            const qsizetype Depois = ItensDaLista(S, K, Itens);
            if (Depois < 0)
                break;
            for (const size_t C : Posicoes) {
                if (C >= Itens.size())
                    break;
                auto [Inicio, Fim] = Itens[C];
                qsizetype Dentro = Inicio;
                const qsizetype FimAspas = FimValor(S, Inicio, Dentro, true);
                if (Dentro > Inicio && FimAspas + 1 == Fim) {
                    Inicio = Dentro;
                    Fim = FimAspas;
                }
                R += QStringView(S).mid(Copiado, Inicio - Copiado);
                R += QStringLiteral("****");
                Copiado = Fim;
            }
            K = PularEspacos(S, Depois);
            if (K >= N || S[K] != u',')
                break;
            K = PularEspacos(S, K + 1);
        }
        I = std::max(I, K - 6);
    }
    if (Copiado == 0)
        return S;
    R += QStringView(S).mid(Copiado);
    return R;
}

// Every value given to a name holding PASSWORD, PWD or SENHA (any case: SENHA_USUARIO, SENHAUSU,
// "senha" of a JSON body) becomes "****": after a comparison or assignment (=, :, <>, IN, LIKE,
// blanks and line breaks around it), or, right after the bare word, after blanks. A quoted value
// keeps its quotes, a list in parentheses is masked item by item. HTTP credentials too
// (MascararCredencial), and the values an INSERT gives by position (MascararInserts).
QString OcultarSenhas(const QString& Texto) {
    const QString S = MascararInserts(Texto);
    static const QString Chaves[] = {QStringLiteral("PASSWORD"), QStringLiteral("PWD"), QStringLiteral("SENHA"),
                                     QStringLiteral("AUTHORIZATION"), QStringLiteral("BEARER")};
    QString R;
    qsizetype Copiado = 0;
    qsizetype I = 0;
    const qsizetype N = S.size();
    while (I < N) {
        // Every key starts with P, S, A or B: other characters need no comparison.
        const char16_t C = S[I].unicode();
        const char16_t Primeiro = C < 0x80 ? char16_t(C | 0x20) : S[I].toCaseFolded().unicode();
        if (Primeiro != u'p' && Primeiro != u's' && Primeiro != u'a' && Primeiro != u'b') {
            ++I;
            continue;
        }
        qsizetype Chave = -1;
        for (qsizetype K = 0; K < qsizetype(std::size(Chaves)); ++K)
            if (QStringView(S).mid(I, Chaves[K].size()).compare(Chaves[K], Qt::CaseInsensitive) == 0) {
                Chave = K;
                break;
            }
        if (Chave < 0) {
            ++I;
            continue;
        }
        qsizetype J = I + Chaves[Chave].size();
        if (Chave >= 3) {
            const qsizetype Fim = MascararCredencial(S, J, Chave == 4, R, Copiado);
            I = std::max(Fim, J);
            continue;
        }
        // The rest of a name holding the word, and the quote that closes a quoted name.
        bool Nome = false;
        while (J < N && CaractereNome(S[J])) {
            ++J;
            Nome = true;
        }
        if (J < N && (S[J] == u'"' || S[J] == u'\'' || S[J] == u'`' || S[J] == u']')) {
            ++J;
            Nome = true;
        }
        qsizetype Valor = DepoisDoOperador(S, J);
        if (Valor == -1 && !Nome) {
            // The bare word and blanks: the next word is its value.
            qsizetype K = J;
            while (K < N && Branco(S[K]))
                ++K;
            if (K > J && K < N)
                Valor = K;
        }
        if (Valor < 0) {
            I = J;
            continue;
        }
        I = MascararValor(S, Valor, R, Copiado);
    }
    if (Copiado == 0)
        return S;
    R += QStringView(S).mid(Copiado);
    return R;
}

// The text after the first Chave (exact case), trimmed, up to and including the first quote that
// is not its first character; all of it when there is none. Empty when Chave is absent.
QString ValorApos(const QString& S, const QString& Chave) {
    const qsizetype P = S.indexOf(Chave);
    if (P < 0)
        return QString();
    const QString Resto = rtl::Trim(S.mid(P + Chave.size()));
    for (qsizetype I = 1; I < Resto.size(); ++I)
        if (Resto[I] == u'\'')
            return Resto.left(I + 1);
    return Resto;
}

void TrocarPrimeiro(QString& S, const QString& Valor) {
    if (Valor.isEmpty())
        return;
    const qsizetype P = S.indexOf(Valor);
    if (P >= 0)
        S.replace(P, Valor.size(), QStringLiteral("'****'"));
}

}  // namespace

// ---- TnLogar ---------------------------------------------------------------------------------

TnLogar::TnLogar(const QString& ANome)
    : FNome(ANome),
      FDir(nUtilMini::PegarDirTemp()),
      FMascaraDateTime(QStringLiteral("yy_mm_dd_hh_nn_ss_zzz")) {}

TnLogar::~TnLogar() {
    FecharArquivo();
}

bool TnLogar::Eh() {
    if (!nUtilLogar::UnidadeIniciada())
        return false;
    if (!FEhLogarPegou.load(std::memory_order_acquire)) {
        QString Erro;
        {
            std::lock_guard Guard(FLock);
            if (!FEhLogarPegou.load(std::memory_order_relaxed)) {
                bool Ligado = false;
                try {
                    Ligado = nUtilConfig::nConfig().Ligado(FNome, true);
                } catch (const std::exception&) {
                    // A marker that cannot be deleted leaves the log off for the run.
                }
                DefinirEh(Ligado, Erro);
            }
        }
        MostrarErro(Erro);
    }
    return FEhLogar.load(std::memory_order_acquire);
}

void TnLogar::SetEh(bool Value) {
    QString Erro;
    {
        std::lock_guard Guard(FLock);
        DefinirEh(Value, Erro);
    }
    MostrarErro(Erro);
}

bool TnLogar::Decidido() const {
    return FEhLogarPegou.load(std::memory_order_acquire);
}

void TnLogar::DefinirEh(bool Value, QString& Erro) {
    FEhLogar.store(Value, std::memory_order_release);
    FEhLogarPegou.store(true, std::memory_order_release);
    if (Value)
        IniciarArquivo(Erro);
    else
        FecharArquivo();
}

void TnLogar::IniciarArquivo(QString& Erro) {
    FecharArquivo();
    const QString Data =
        FMascaraDateTime.isEmpty() ? QString() : rtl::FormatDateTime(FMascaraDateTime, rtl::Now());
    FEhLogarFileName = FDir + nUtilLogar::NomePrograma() + u'_' + FNome + u'_' + Data + u'_' +
                       QString::number(rtl::Random(100)) + QStringLiteral(".log");
    FCaminho = QFile::encodeName(FEhLogarFileName);
    const QString Pasta = QFileInfo(FEhLogarFileName).path();
    if (!QDir().mkpath(Pasta)) {
        Erro = QStringLiteral("Não foi possível criar a pasta ") + Pasta;
        FEhLogar.store(false, std::memory_order_release);
        return;
    }
    const bool Ok = Abrir(O_CREAT | O_TRUNC) &&
                    GravarTudo(FArquivo, rtl::codepage::Encode(QStringLiteral("Versão: 2\r\n")));
    if (!Ok) {
        Erro = ErroSistema(QStringLiteral("Não foi possível criar o arquivo "), FEhLogarFileName);
        FEhLogar.store(false, std::memory_order_release);
        FecharArquivo();
    }
    FEhLogarCount = 0;
}

bool TnLogar::Abrir(int AFlags) {
    const int Fd = ::open(FCaminho.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | AFlags, 0600);
    if (Fd < 0)
        return false;
    struct stat Estado {};
    if (::fstat(Fd, &Estado) != 0) {
        const int Codigo = errno;
        ::close(Fd);
        errno = Codigo;
        return false;
    }
    FArquivo = Fd;
    FArquivoDispositivo = Estado.st_dev;
    FArquivoInode = Estado.st_ino;
    FVerificadoEm = std::chrono::steady_clock::now();
    return true;
}

bool TnLogar::AbrirParaGravar() {
    if (FArquivo >= 0) {
        const auto Agora = std::chrono::steady_clock::now();
        if (Agora - FVerificadoEm < IntervaloVerificacao)
            return true;
        FVerificadoEm = Agora;
        struct stat Estado {};
        if (::lstat(FCaminho.constData(), &Estado) == 0 && Estado.st_dev == FArquivoDispositivo &&
            Estado.st_ino == FArquivoInode)
            return true;
        FecharArquivo();
    }
    // Without O_CREAT: a file removed under the log is not brought back.
    return Abrir(0);
}

void TnLogar::FecharArquivo() {
    if (FArquivo >= 0)
        ::close(FArquivo);
    FArquivo = -1;
}

const QString& TnLogar::Hora() {
    timespec Agora{};
    ::clock_gettime(CLOCK_REALTIME, &Agora);
    if (Agora.tv_sec != FHoraSegundo) {
        // Local time fields depend on the second alone, so a text read within the current
        // second is right, across a change of the UTC offset too. A test clock that is not in
        // the current second is read for every entry.
        const QDateTime Leitura = rtl::CurrentDateTime();
        FHora = rtl::FormatDateTime(QStringLiteral("hh:nn:ss"), rtl::QDateTimeToDateTime(Leitura)) + u' ';
        FHoraSegundo = Leitura.toSecsSinceEpoch();
    }
    return FHora;
}

void TnLogar::Logar(const TObject* AObject, const QString& ALog) {
    if (!FEhLogar.load(std::memory_order_acquire))
        return;
    // Described and masked before the lock: neither touches the log.
    const QString Descricao = nUtilMini::DescreverObjeto(AObject);
    const QString Texto = OcultarDadosSigilosos() ? OcultarDados(ALog) : ALog;
    QString Erro;
    {
        std::lock_guard Guard(FLock);
        Escrever(Descricao, Texto, Erro);
    }
    MostrarErro(Erro);
}

void TnLogar::Escrever(const QString& ADescricao, const QString& ATexto, QString& Erro) {
    if (!FEhLogar.load(std::memory_order_relaxed))
        return;
    ++FEhLogarCount;
    QString Decorrido = FTempoIniciado ? nUtilMini::FormatarTempo(nUtilMini::PararTempo(FTempoPegarLog))
                                       : QStringLiteral("00:00:00,000.000");
    nUtilMini::IniciarTempo(FTempoPegarLog);
    FTempoIniciado = true;
    LogarGravar(Decorrido + u' ' + QString::number(FEhLogarCount).rightJustified(6, u'0') + u' ' +
                    ADescricao + u' ' + ATexto,
                Erro);
}

void TnLogar::LogarGravar(const QString& AEntrada, QString& Erro) {
    QString Falha;
    if (FEhLogarFileName.isEmpty()) {
        Falha = QStringLiteral("Arquivo do log não iniciado");
    } else {
        const QByteArray Linha = rtl::codepage::Encode(Hora() + AEntrada + QStringLiteral("\r\n"));
        if (!AbrirParaGravar() || !GravarTudo(FArquivo, Linha)) {
            Falha = ErroSistema(QStringLiteral("Não foi possível gravar em "), FEhLogarFileName);
            FecharArquivo();
        }
    }
    if (Falha.isEmpty())
        return;
    Erro = u'(' + FNome + QStringLiteral(") TnLogar.LogarGravar: ") + Falha;
    // The next Eh consults the marker file again.
    FEhLogarPegou.store(false, std::memory_order_release);
}

void TnLogar::Pausar() {
    if (nUtilConfig::nConfig().LogarNaoPausar())
        return;
    QString Erro;
    {
        std::lock_guard Guard(FLock);
        if (FEhLogarBackup != nlNenhum || !FEhLogarPegou.load(std::memory_order_relaxed))
            return;
        FEhLogarBackup = FEhLogar.load(std::memory_order_relaxed) ? nlSim : nlNao;
        Escrever(nUtilMini::DescreverObjeto(this), QStringLiteral("Pausar"), Erro);
        FEhLogar.store(false, std::memory_order_release);
    }
    MostrarErro(Erro);
}

void TnLogar::Retomar() {
    if (nUtilConfig::nConfig().LogarNaoPausar())
        return;
    QString Erro;
    {
        std::lock_guard Guard(FLock);
        if (FEhLogarBackup == nlNenhum)
            return;
        const bool Ligado = FEhLogarBackup == nlSim;
        FEhLogar.store(Ligado, std::memory_order_release);
        if (Ligado && FEhLogarFileName.isEmpty())
            IniciarArquivo(Erro);
        Escrever(nUtilMini::DescreverObjeto(this), QStringLiteral("Retomar"), Erro);
        FEhLogarBackup = nlNenhum;
    }
    MostrarErro(Erro);
}

QString TnLogar::Dir() const {
    std::lock_guard Guard(FLock);
    return FDir;
}

void TnLogar::SetDir(const QString& Value) {
    std::lock_guard Guard(FLock);
    FDir = Value.endsWith(u'/') ? Value : Value + u'/';
}

QString TnLogar::MascaraDateTime() const {
    std::lock_guard Guard(FLock);
    return FMascaraDateTime;
}

void TnLogar::SetMascaraDateTime(const QString& Value) {
    QString Erro;
    {
        std::lock_guard Guard(FLock);
        if (Value == FMascaraDateTime)
            return;
        FMascaraDateTime = Value;
        if (FEhLogar.load(std::memory_order_relaxed))
            IniciarArquivo(Erro);
    }
    MostrarErro(Erro);
}

bool TnLogar::OcultarDadosSigilosos() const {
    return FOcultarDadosSigilosos.load(std::memory_order_relaxed);
}

void TnLogar::SetOcultarDadosSigilosos(bool Value) {
    FOcultarDadosSigilosos.store(Value, std::memory_order_relaxed);
}

QString TnLogar::EhLogarFileName() const {
    std::lock_guard Guard(FLock);
    return FEhLogarFileName;
}

Integer TnLogar::EhLogarCount() const {
    std::lock_guard Guard(FLock);
    return FEhLogarCount;
}

TnLogico TnLogar::EhLogarBackup() const {
    std::lock_guard Guard(FLock);
    return FEhLogarBackup;
}

std::unique_lock<std::recursive_mutex> TnLogar::Travar() const {
    return std::unique_lock(FLock);
}

QString TnLogar::OcultarDados(const QString& ALog) {
    QString S = OcultarSenhas(ALog);
    const QString Usuario = ValorApos(S, QStringLiteral("USER"));
    const QString Senha = ValorApos(S, QStringLiteral("PASSWORD"));
    TrocarPrimeiro(S, Usuario);
    TrocarPrimeiro(S, Senha);
    return S;
}

// ---- nUtilMini -------------------------------------------------------------------------------

namespace nUtilMini {

QString DescreverObjeto(const TObject* AObject) {
    const QString Endereco = u'$' + Hex16(AObject);
    if (!AObject)
        return Endereco + QStringLiteral(" nil");
    try {
        const QString Classe = QString::fromLatin1(AObject->ClassName());
        if (const auto* Componente = dynamic_cast<const TComponent*>(AObject))
            return Endereco + u' ' + Classe + u':' + Componente->Name();
        return Endereco + u' ' + Classe;
    } catch (const std::exception& E) {
        return Endereco + u' ' + MensagemDe(E);
    } catch (...) {
        return Endereco + QStringLiteral(" Erro desconhecido");
    }
}

}  // namespace nUtilMini

// ---- nUtilLogar ------------------------------------------------------------------------------

namespace nUtilLogar {

void IniciarUnidade() {
    UnidadeIniciadaFlag.store(true, std::memory_order_release);
}

void FinalizarUnidade() {
    UnidadeIniciadaFlag.store(false, std::memory_order_release);
}

bool UnidadeIniciada() {
    return UnidadeIniciadaFlag.load(std::memory_order_acquire);
}

void CriarLogs() {
    IniciarUnidade();
    TLogs& L = Logs();
    std::unique_lock Guard(L.Lock);
    if (!L.Geral)
        L.Geral = std::make_shared<TnLogar>(QStringLiteral("Logar"));
    if (!L.Tempo)
        L.Tempo = std::make_shared<TnLogar>(QStringLiteral("LogarTempo"));
    if (!L.Sumario)
        L.Sumario = std::make_shared<TnLogar>(QStringLiteral("LogarSumario"));
}

void LiberarLogs() {
    {
        TLogs& L = Logs();
        std::unique_lock Guard(L.Lock);
        L.Geral.reset();
        L.Tempo.reset();
        L.Sumario.reset();
    }
    std::lock_guard Guard(HashStackLock);
    HashStack.reset();
}

std::shared_ptr<TnLogar> LogGeral() {
    return Ler(&TLogs::Geral);
}

std::shared_ptr<TnLogar> LogTempo() {
    return Ler(&TLogs::Tempo);
}

std::shared_ptr<TnLogar> LogSumario() {
    return Ler(&TLogs::Sumario);
}

bool HashComPilha(const QString& AHash) {
    std::lock_guard Guard(HashStackLock);
    if (!HashStack)
        HashStack = LerHashStack();
    return HashStack->contains(AHash.toUpper());
}

QString NomePrograma() {
    return QFileInfo(nUtil::ArquivoPrograma()).completeBaseName();
}

void ReiniciarLogar() {
    LiberarLogs();
    FinalizarUnidade();
}

}  // namespace nUtilLogar

// ---- nUtil -----------------------------------------------------------------------------------

namespace nUtil {

bool EhLogar() {
    const auto Log = nUtilLogar::LogGeral();
    return Log && Log->Eh();
}

bool EhLogarSumario() {
    const auto Log = nUtilLogar::LogSumario();
    return Log && Log->Eh();
}

bool EhLogarTempo() {
    const auto Log = nUtilLogar::LogTempo();
    return Log && Log->Eh();
}

void Logar(const TObject* ASender, const QString& ALog) {
    if (const auto Log = nUtilLogar::LogGeral())
        Log->Logar(ASender, ALog);
}

void LogarTempo(const TObject* ASender, const QString& ALog, bool AComPilha) {
    const auto Log = nUtilLogar::LogTempo();
    if (!Log || !Log->Eh())
        return;
    Log->Logar(ASender, AComPilha ? ALog + QStringLiteral("\r\n") + PegarPilhaChamadas() : ALog);
}

void LogarSumario(const TObject* AObject, const QString& AHash, const QString& APreFixo, const QString& ALog,
                  const QString& ATempo, Integer AContadorRegistros) {
    const auto Log = nUtilLogar::LogSumario();
    if (!Log)
        return;
    // The entry and its stack stay together.
    const auto Trava = Log->Travar();
    if (!Log->Eh())
        return;
    const QString Texto =
        QString(AHash + u' ' + ALog).replace(QStringLiteral("\r\n"), QStringLiteral(" -> "));
    Log->Logar(AObject, APreFixo + QStringLiteral(". ") +
                            rtl::FormatFloat(QStringLiteral("00000"), AContadorRegistros) + u' ' + ATempo +
                            u' ' + Texto);
    if (nUtilLogar::HashComPilha(AHash))
        Log->Logar(AObject, PegarPilhaChamadas());
}

void PausarLogar() {
    if (const auto Log = nUtilLogar::LogGeral())
        Log->Pausar();
}

void RetomarLogar() {
    if (const auto Log = nUtilLogar::LogGeral())
        Log->Retomar();
}

QString FormatarSQLParaLog(const QString& ASQL, const QString& AParametros) {
    QString Texto = rtl::Trim(ASQL).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    if (!AParametros.isEmpty())
        Texto += QStringLiteral("\r\n") + AParametros;
    return Texto;
}

void EnviarDebug(const QString& ATexto, const TObject* AObject) {
    if (AObject)
        DbugIntf::EnviarDebugObjetoTipo(AObject, ATexto, mtInformation);
    else
        DbugIntf::EnviarDebugTipo(ATexto, mtInformation);
}

void EnviarDebugTexto(const QString& ATexto) {
    EnviarDebug(ATexto, nullptr);
}

}  // namespace nUtil
