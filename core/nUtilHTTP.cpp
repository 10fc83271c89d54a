/*
 * Runs HTTP requests synchronously over Qt's network classes. The verb methods set content type,
 * Basic settings and progress on the object, then go through Executar, which follows redirects
 * itself and calls ExecutarUmaVez per hop; that waits in a local event loop and hands successful
 * body bytes to a callback. FHandler picks which TLS configuration a request uses. Settings and
 * the last response's headers live in the object, so one call can affect the next, and error texts
 * are built from the headers of the request that failed. Size and redirect limits and the
 * authority file are process-wide, behind one mutex.
 */
#include "core/nUtilHTTP.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSslError>
#include <QSslKey>
#include <QStringDecoder>
#include <QUrl>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>

#include "core/nUtil/Modos.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilProxy_U.h"
#include "platform/classes/Stream.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"

// ---- Records ------------------------------------------------------------------------------------

void TnRequest::Init() {
    // Url, Body and ContentType are not touched here, so a record that is used again keeps its old
    // ones until the caller sets them.
    Tipo = ttrGet;
    Encode = true;
    Prog = nullptr;
    Cookies.clear();
}

void TnResponse::Init() {
    Cookies.clear();
    Response.clear();
}

// ---- Process-wide settings ----------------------------------------------------------------------

namespace {
// Guards the two globals below. The accessors return copies, so no caller holds a reference to a
// value that another thread may be changing.
std::mutex GConfigMutex;
nUtilHTTP::TnLimitesHTTP GLimites;
QString GArquivoAutoridades;

// These come on top of the first attempt: at most 11 requests, with 10 waits between them.
constexpr Integer TentativasExtras = 10;
constexpr Cardinal EsperaEntreTentativas = 5000;
// Bytes of an error body that are kept for the exception, 65536 at most; the rest is read and
// dropped.
constexpr qsizetype MaxCorpoErro = 64 * 1024;
// Compared with the file's size before opening, and also passed on as the limit of the read
// itself.
constexpr qint64 MaxArquivoPem = 1024 * 1024;

// A match anywhere in the name counts, in any letter case: "AccessToken" is caught by "token".
// Widening the list changes what both MascararUrl and MascararJson hide.
bool NomeSecreto(const QString& Nome) {
    static const char* const Partes[] = {"senha", "password", "token", "secret"};
    const QString Minusculo = Nome.toLower();
    for (const char* Parte : Partes)
        if (Minusculo.contains(QLatin1String(Parte)))
            return true;
    return false;
}

// Walks the tree in place. A secret name hides its whole value, even an object or array:
// {"id":1,"Senha":{"x":2}} becomes {"id":1,"Senha":"****"}. Plain values outside an object have no
// name to judge by and stay as they are.
void MascararValores(nlohmann::ordered_json& Valor) {
    if (Valor.is_object()) {
        for (auto It = Valor.begin(); It != Valor.end(); ++It) {
            if (NomeSecreto(QString::fromStdString(It.key())))
                It.value() = "****";
            else
                MascararValores(It.value());
        }
    } else if (Valor.is_array()) {
        for (auto& Item : Valor)
            MascararValores(Item);
    }
}

// Bytes of a server: UTF-8 when they are valid UTF-8, else Windows-1252.
QString TextoDoServidor(const QByteArray& Bytes) {
    // The decoder converts when its result is assigned to the QString, so hasError has to be asked
    // after that line, not before.
    QStringDecoder Decoder(QStringDecoder::Utf8);
    const QString Texto = Decoder(Bytes);
    return Decoder.hasError() ? rtl::codepage::Decode(Bytes) : Texto;
}

// The value of a parameter ("name=value" after ";") of a header value, quotes removed.
QString ParametroCabecalho(const QString& Valor, const QString& Nome) {
    // Works in two passes: first the value is cut at semicolons outside quotes, then the parts are
    // searched for the name. For attachment; filename="a;b.txt" the parts are attachment and
    // filename="a;b.txt", and asking for filename gives a;b.txt. The first match wins.
    QStringList Partes;
    QString Atual;
    bool EntreAspas = false;
    for (qsizetype I = 0; I < Valor.size(); ++I) {
        const QChar C = Valor.at(I);
        // An escaped pair is copied whole, so an escaped quote does not end the quoted stretch.
        // The backslash stays in for now; the second pass removes it.
        if (EntreAspas && C == u'\\' && I + 1 < Valor.size()) {
            Atual += C;
            Atual += Valor.at(++I);
            continue;
        }
        if (C == u'"')
            EntreAspas = !EntreAspas;
        if (C == u';' && !EntreAspas) {
            Partes.append(Atual);
            Atual.clear();
        } else {
            Atual += C;
        }
    }
    // The last part has no semicolon after it, so the loop has not stored it yet.
    Partes.append(Atual);
    for (const QString& Parte : Partes) {
        const qsizetype Igual = Parte.indexOf(u'=');
        // A part without "=", such as the leading "attachment", is not a parameter. Names are
        // compared without regard to letter case.
        if (Igual < 0 || Parte.left(Igual).trimmed().compare(Nome, Qt::CaseInsensitive) != 0)
            continue;
        QString Texto = Parte.mid(Igual + 1).trimmed();
        if (Texto.size() >= 2 && Texto.startsWith(u'"') && Texto.endsWith(u'"')) {
            QString SemAspas;
            for (qsizetype I = 1; I + 1 < Texto.size(); ++I) {
                // The bound keeps the closing quote from being taken as an escaped character: a
                // backslash right before it is copied as plain text.
                if (Texto.at(I) == u'\\' && I + 2 < Texto.size())
                    ++I;
                SemAspas += Texto.at(I);
            }
            Texto = SemAspas;
        }
        return Texto;
    }
    return QString();
}

// A line break inside a name or value would end the header early and turn the rest into a header
// of its own.
bool CabecalhoValido(const QString& Texto) {
    for (const QChar C : Texto)
        if (C == u'\r' || C == u'\n' || C == u'\0')
            return false;
    return true;
}

// A missing file reports size 0, passes the size test and then fails to open. Missing, oversized
// and certificate-free files therefore all end in the same exception, and the returned list is
// never empty.
QList<QSslCertificate> LerAutoridades(const QString& ArquivoPem) {
    QFile Arquivo(ArquivoPem);
    QList<QSslCertificate> Certificados;
    if (Arquivo.size() <= MaxArquivoPem && Arquivo.open(QIODevice::ReadOnly))
        Certificados = QSslCertificate::fromData(rtl::ReadUpTo(Arquivo, MaxArquivoPem), QSsl::Pem);
    if (Certificados.isEmpty())
        throw EnHTTPErro(QStringLiteral("Nenhum certificado de autoridade encontrado em: ") + ArquivoPem);
    return Certificados;
}

// The jar of one client; its cookies are listed for the generic requests.
class TJarCookies : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    // allCookies is protected in the Qt class, hence this subclass. MontarResposta casts FCookies
    // to this type, so the jar set on the manager must be one of these.
    QList<QNetworkCookie> Todos() const { return allCookies(); }
};
}  // namespace

namespace nUtilHTTP {

// Returns a copy, so a hop in progress keeps the limits it started with when DefinirLimites is
// called meanwhile.
TnLimitesHTTP Limites() {
    const std::lock_guard Lock(GConfigMutex);
    return GLimites;
}

void DefinirLimites(const TnLimitesHTTP& Valor) {
    const std::lock_guard Lock(GConfigMutex);
    GLimites = Valor;
}

// Just stores the path. The file is read when a TnHTTP is constructed, so a bad path shows up
// there as an exception, and clients that already exist are not affected.
void DefinirArquivoAutoridades(const QString& ArquivoPem) {
    const std::lock_guard Lock(GConfigMutex);
    GArquivoAutoridades = ArquivoPem;
}

QString ArquivoAutoridades() {
    const std::lock_guard Lock(GConfigMutex);
    return GArquivoAutoridades;
}

// Existing clients keep the authorities they have loaded, while the limits are read again for each
// hop and so change for them too.
void ReiniciarConfiguracaoHTTP() {
    const std::lock_guard Lock(GConfigMutex);
    GLimites = TnLimitesHTTP();
    GArquivoAutoridades.clear();
}

QString MascararUrl(const QString& Url) {
    QString R = Url;
    const qsizetype Esquema = R.indexOf(QLatin1String("://"));
    if (Esquema >= 0) {
        const qsizetype Inicio = Esquema + 3;
        qsizetype Fim = Inicio;
        // The host part ends at the first slash, question mark or hash, so an "@" further on is
        // not mistaken for the end of a password.
        while (Fim < R.size() && R.at(Fim) != u'/' && R.at(Fim) != u'?' && R.at(Fim) != u'#')
            ++Fim;
        // The last "@" counts, because a password may hold an unencoded one. Arroba and DoisPontos
        // are relative to Inicio: in "user:x1@h" they are 7 and 4, so 7 - 4 - 1 = 2 characters are
        // replaced.
        const qsizetype Arroba = R.mid(Inicio, Fim - Inicio).lastIndexOf(u'@');
        if (Arroba >= 0) {
            const qsizetype DoisPontos = R.mid(Inicio, Arroba).indexOf(u':');
            if (DoisPontos >= 0)
                R.replace(Inicio + DoisPontos + 1, Arroba - DoisPontos - 1, QStringLiteral("****"));
        }
    }
    // Searched only now, since the replacement above may have changed the length and moved the
    // query.
    const qsizetype Interrogacao = R.indexOf(u'?');
    if (Interrogacao < 0)
        return R;
    qsizetype Cerquilha = R.indexOf(u'#', Interrogacao);
    // Without a fragment the end of the text stands in, which makes the last piece of the result
    // empty.
    if (Cerquilha < 0)
        Cerquilha = R.size();
    QStringList Parametros = R.mid(Interrogacao + 1, Cerquilha - Interrogacao - 1).split(u'&');
    for (QString& Parametro : Parametros) {
        const qsizetype Igual = Parametro.indexOf(u'=');
        // The name is decoded for the test alone, so "%74oken=abc" is masked as well and keeps its
        // own spelling in the result.
        if (Igual >= 0 && NomeSecreto(QUrl::fromPercentEncoding(Parametro.left(Igual).toUtf8())))
            Parametro = Parametro.left(Igual + 1) + QStringLiteral("****");
    }
    return R.left(Interrogacao + 1) + Parametros.join(u'&') + R.mid(Cerquilha);
}

// Gives the masked JSON on one line and indented, with the keys in their original order. Text that
// does not parse yields false and leaves both outputs untouched, so the result must be checked
// before they are used.
bool MascararJson(const QString& Json, QString& Compacto, QString& Indentado) {
    // CompletarErro calls this while an exception is being handled; a failure here becomes false,
    // so it does not take the place of the error being reported.
    try {
        nlohmann::ordered_json Valor = nlohmann::ordered_json::parse(Json.toStdString(), nullptr, false);
        if (Valor.is_discarded())
            return false;
        MascararValores(Valor);
        // Invalid UTF-8 is replaced in the output, where the default handler would make dump
        // throw.
        const auto Substituir = nlohmann::ordered_json::error_handler_t::replace;
        Compacto = QString::fromStdString(Valor.dump(-1, ' ', false, Substituir));
        // Lines end as in every other message text.
        Indentado = QString::fromStdString(Valor.dump(4, ' ', false, Substituir))
                        .replace(u'\n', QLatin1String("\r\n"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Reduces a name from a server to its last path component: "..\dir\a.txt" gives "a.txt", while
// "dir/" and "dir/.." give an empty string. Callers must be ready for the empty result.
QString NomeArquivoSeguro(const QString& Nome) {
    QString Texto = Nome;
    // With both separators made equal, one search finds the last of either kind.
    Texto.replace(u'\\', u'/');
    Texto = Texto.mid(Texto.lastIndexOf(u'/') + 1);
    QString Limpo;
    for (const QChar C : Texto)
        if (C.unicode() >= 0x20 && C.unicode() != 0x7F && !(C.unicode() >= 0x80 && C.unicode() < 0xA0))
            Limpo += C;
    Limpo = Limpo.trimmed();
    // These two name directories, not files. The test comes after cleaning and trimming, so " .. "
    // is caught too.
    if (Limpo == u"." || Limpo == u"..")
        return QString();
    return Limpo;
}

}  // namespace nUtilHTTP

// ---- Request plumbing ---------------------------------------------------------------------------

struct TnHTTP::TCorpo {
    // Tells an empty body from none: when it is true, empty Bytes still go through the call that
    // takes a body.
    bool Tem = false;
    QByteArray Bytes;
    // A factory, not a finished form, because a redirect may send the body again and the file in a
    // used form has already been read. When set, it takes precedence over Tem and Bytes.
    std::function<std::unique_ptr<QHttpMultiPart>()> Multipart;
};

// What one hop leaves for Executar to judge. The body of a successful response is not here: it has
// already gone to the destination callback.
struct TnHTTP::TResposta {
    Integer Status = 0;
    QString Motivo;
    QByteArray Location;
    QByteArray CorpoErro;
};

namespace {
// Other 3xx codes, such as 304, are not followed and end as a protocol error in Executar.
bool EhRedirecionamento(Integer Status) {
    return Status == 301 || Status == 302 || Status == 303 || Status == 307 || Status == 308;
}

Integer PortaEfetiva(const QUrl& Url) {
    return Url.port(Url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

QUrl UrlCodificada(const QString& Url) {
    return QUrl(Url, QUrl::TolerantMode);
}

// For addresses the caller has already encoded. Strict mode refuses a bare space, for example,
// where UrlCodificada would repair it.
QUrl UrlSemCodificar(const QString& Url) {
    const QUrl R = QUrl::fromEncoded(Url.toUtf8(), QUrl::StrictMode);
    if (!R.isValid())
        throw EnHTTPErro(QStringLiteral("Endereço inválido: ") + nUtilHTTP::MascararUrl(Url));
    return R;
}
}  // namespace

// Can throw: a configured authority file that gives no certificate stops the construction.
TnHTTP::TnHTTP(const QString& _Accept, bool _ACarregaProxy)
    : FGerenciador(std::make_unique<QNetworkAccessManager>()) {
    // An explicit "no proxy" keeps an application-wide Qt proxy from applying; ConfigurarProxy
    // below may replace it.
    FGerenciador->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    // Redirects must come back as plain responses, because Executar applies its own checks to each
    // hop.
    FGerenciador->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The manager takes ownership of the jar in setCookieJar. FCookies is a borrowed pointer and
    // must not be deleted here.
    FCookies = new TJarCookies();
    FGerenciador->setCookieJar(FCookies);

    FAccept = _Accept;
    FContentType = ContentTypeJsonUtf8();

    // The authorities have to be loaded before ConfiguracaoPadrao runs, since it builds the
    // certificate list from FAutoridades. The three configurations start equal and may differ
    // later.
    const QString Autoridades = nUtilHTTP::ArquivoAutoridades();
    if (!Autoridades.isEmpty())
        FAutoridades = LerAutoridades(Autoridades);
    FConfigPadrao = ConfiguracaoPadrao();
    FConfigL = FConfigPadrao;
    FConfigIO = FConfigPadrao;
    FHandler = THandler::L;

    if (_ACarregaProxy)
        ConfigurarProxy();

    // Keys are upper case without a dot; both lookups convert their input to that form, so a new
    // entry in lower case would never be found.
    static const char* const Octetos[] = {"PDF", "ZIP", "NHZ", "DOC", "DOCX", "RAR", "OFC", "OFX",
                                          "DOZ", "REM", "RET", "RTF", "POT",  "ODP", "TAB", "ODS"};
    for (const char* Ext : Octetos)
        FDicExtContentType.insert(QLatin1String(Ext), QStringLiteral("application/octet-stream"));
    static const char* const Outros[][2] = {
        {"CSV", "application/vnd.ms-excel"},
        {"XLS", "application/vnd.ms-excel"},
        {"XLSX", "application/vnd.ms-excel"},
        {"PFX", "application/x-pkcs12"},
        {"BMP", "image/bmp"},
        {"COD", "image/cis-cod"},
        {"GIF", "image/gif"},
        {"IEF", "image/ief"},
        {"JPE", "image/jpeg"},
        {"JPEF", "image/jpeg"},
        {"JPG", "image/jpeg"},
        {"JPEG", "image/jpeg"},
        {"PNG", "image/png"},
        {"JFIF", "image/pipeg"},
        {"SVG", "image/svg+xml"},
        {"TIF", "image/tiff"},
        {"TIFF", "image/tiff"},
        {"RAS", "image/x-cmu-raster"},
        {"CMX", "image/x-cmx"},
        {"ICO", "image/x-icon"},
        {"PNM", "image/x-portable-anymap"},
        {"PBM", "image/x-portable-bitmap"},
        {"PGM", "image/x-portable-graymap"},
        {"PPM", "image/x-portable-pixmap"},
        {"RGB", "image/x-rgb"},
        {"XBM", "image/x-xbitmap"},
        {"XPM", "image/x-xpixmap"},
        {"XWD", "image/x-xwindowdump"},
        {"TXT", "text/plain"},
        {"XML", "text/xml"},
        {"HTML", "text/html"},
    };
    for (const auto& Par : Outros)
        FDicExtContentType.insert(QLatin1String(Par[0]), QLatin1String(Par[1]));
}

TnHTTP::~TnHTTP() = default;

// Sets the TLS floor and the peer check that the three configurations start from. Without extra
// authorities, Qt's default certificate list stays in place.
QSslConfiguration TnHTTP::ConfiguracaoPadrao() const {
    QSslConfiguration C = QSslConfiguration::defaultConfiguration();
    C.setProtocol(QSsl::TlsV1_2OrLater);
    C.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!FAutoridades.isEmpty())
        C.setCaCertificates(QSslConfiguration::systemCaCertificates() + FAutoridades);
    return C;
}

// Replaces the certificate list alone, so a protocol or client certificate set earlier on
// FConfigIO survives.
void TnHTTP::AplicarAutoridades() {
    const QList<QSslCertificate> Todas = QSslConfiguration::systemCaCertificates() + FAutoridades;
    for (QSslConfiguration* C : {&FConfigL, &FConfigIO, &FConfigPadrao})
        C->setCaCertificates(Todas);
}

// Protocol choices and client certificates are stored in FConfigIO, so they count only for
// requests made under the IO handler. Nenhum and Avulso share the default configuration.
QSslConfiguration TnHTTP::ConfiguracaoAtual() const {
    switch (FHandler) {
        case THandler::L:
            return FConfigL;
        case THandler::IO:
            return FConfigIO;
        case THandler::Nenhum:
        case THandler::Avulso:
            break;
    }
    return FConfigPadrao;
}

// A blank server means a direct connection. A port outside 1 to 65535, such as 0 or 70000, becomes
// 8080.
void TnHTTP::ConfigurarProxy() {
    const TConfigProxy Config = TnUtilProxy::Instance()->CarregarDadosProxy();
    if (rtl::Trim(Config.Servidor).isEmpty()) {
        FGerenciador->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    // The system proxy may come as "http://host"; the proxy wants the host alone.
    QString Servidor = rtl::Trim(Config.Servidor);
    // A port written in this address is dropped with the rest; the one used comes from
    // Config.Porta.
    if (Servidor.contains(QLatin1String("://")))
        Servidor = QUrl(Servidor).host();
    const quint16 Porta =
        Config.Porta > 0 && Config.Porta <= 65535 ? static_cast<quint16>(Config.Porta) : 8080;
    FGerenciador->setProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, Servidor, Porta, Config.Usuario, Config.Senha));
}

// ---- TLS ----------------------------------------------------------------------------------------

void TnHTTP::ConfigurarSSLTLS(const TnVersoesTLS& _AIdSSLVersions) {
    // Versions other than 1.2 and 1.3 have no influence. One of the two alone pins that version;
    // both or neither means 1.2 or later.
    const bool Com12 = _AIdSSLVersions.count(TnVersaoTLS::TLSv1_2) > 0;
    const bool Com13 = _AIdSSLVersions.count(TnVersaoTLS::TLSv1_3) > 0;
    QSsl::SslProtocol Protocolo = QSsl::TlsV1_2OrLater;
    if (Com12 && !Com13)
        Protocolo = QSsl::TlsV1_2;
    else if (Com13 && !Com12)
        Protocolo = QSsl::TlsV1_3;
    FConfigIO.setProtocol(Protocolo);
}

void TnHTTP::SetarSSLTLSEspecificos() {
    // Of these three, ConfigurarSSLTLS heeds TLSv1_2 alone, so the effect is exactly TLS 1.2,
    // without 1.3.
    ConfigurarSSLTLS({TnVersaoTLS::TLSv1, TnVersaoTLS::TLSv1_1, TnVersaoTLS::TLSv1_2});
}

// Despite the name, this selects TLS 1.2 or later. The IO handler set here lasts until something
// else changes it, such as the end of a ComHandler call, which leaves Nenhum.
void TnHTTP::SetSSLV3() {
    FConfigIO.setProtocol(QSsl::TlsV1_2OrLater);
    FHandler = THandler::IO;
    DefinirContentType(QStringLiteral("application/json"));
    // Must follow DefinirContentType, which clears the charset when the type changes.
    FCharset = QStringLiteral("UTF-8");
}

// Expects the certificate and its private key in the same PEM file. They are installed after both
// have been found, so a failure leaves FConfigIO as it was.
void TnHTTP::SetCertificado(const QString& _ACaminhoCertificadoPem) {
    QFile Arquivo(_ACaminhoCertificadoPem);
    QByteArray Pem;
    if (Arquivo.size() <= MaxArquivoPem && Arquivo.open(QIODevice::ReadOnly))
        Pem = rtl::ReadUpTo(Arquivo, MaxArquivoPem);
    const QList<QSslCertificate> Certificados = QSslCertificate::fromData(Pem, QSsl::Pem);
    // The key class must be told the algorithm beforehand, so RSA is tried first and then elliptic
    // curve. No passphrase is given.
    QSslKey Chave(Pem, QSsl::Rsa, QSsl::Pem);
    if (Chave.isNull())
        Chave = QSslKey(Pem, QSsl::Ec, QSsl::Pem);
    if (Certificados.isEmpty() || Chave.isNull())
        throw EnHTTPErro(QStringLiteral("Certificado ou chave não encontrados em: ") +
                         _ACaminhoCertificadoPem);
    // The first certificate in the file is taken as the client's own; others in the file are not
    // used.
    FConfigIO.setLocalCertificate(Certificados.first());
    FConfigIO.setPrivateKey(Chave);
}

// If the file gives no certificate, the exception comes before the list is changed, and the client
// goes on with its earlier authorities.
void TnHTTP::AdicionarAutoridade(const QString& ArquivoPem) {
    FAutoridades += LerAutoridades(ArquivoPem);
    AplicarAutoridades();
}

// ---- Headers ------------------------------------------------------------------------------------

void TnHTTP::AddToHeader(const QString& _AName, const QString& _AValue) {
    // The message names the header but not its value, which may be a token.
    if (_AName.trimmed().isEmpty() || !CabecalhoValido(_AName) || !CabecalhoValido(_AValue))
        throw EInvalidArgument(QStringLiteral("Cabeçalho HTTP inválido: ") + _AName);
    // Names are unique regardless of letter case: adding "authorization" after "Authorization"
    // replaces the value instead of sending two headers.
    for (auto& Par : FCabecalhosExtras)
        if (Par.first.compare(_AName, Qt::CaseInsensitive) == 0) {
            Par.second = _AValue;
            return;
        }
    FCabecalhosExtras.append({_AName, _AValue});
}

void TnHTTP::CloseConnectionRequest() {
    FConexaoClose = true;
}

void TnHTTP::DefinirCabecalhosPersonalizados(const QString& _ACustomHeader) {
    // An entry is split at its first "=", so "X-B=a=b" gives header X-B with value "a=b". The name
    // is trimmed, the value is not, and entries with no "=" or nothing before it are skipped.
    for (const QString& Entrada : nUtil::StrToStrArray(_ACustomHeader, QStringLiteral(";"))) {
        const qsizetype Igual = Entrada.indexOf(u'=');
        if (Igual <= 0)
            continue;
        AddToHeader(Entrada.left(Igual).trimmed(), Entrada.mid(Igual + 1));
    }
}

// The charset belongs to the type it was set with, so a new type drops it. Setting the same type
// again keeps it: after SetSSLV3, a Post with "application/json" still goes out with charset
// UTF-8.
void TnHTTP::DefinirContentType(const QString& Valor) {
    if (Valor == FContentType)
        return;
    FContentType = Valor;
    FCharset.clear();
}

void TnHTTP::IniciarProgresso(InFraProgresso* AProg) {
    if (AProg == nullptr)
        return;
    AProg->IniciarTempoPostingData();
    AProg->SetarEventoIdHTTP(this);
}

void TnHTTP::ConfigurarAutenticacaoBasica(const TnBasicAutentication* _ABasicAutentication) {
    // Null does not switch Basic authentication off: the settings of an earlier call remain in
    // force. To turn it off, pass an object whose Ativo() is false.
    if (_ABasicAutentication == nullptr)
        return;
    FBasicAtivo = _ABasicAutentication->Ativo();
    FBasicUsuario = _ABasicAutentication->Usuario();
    FBasicSenha = _ABasicAutentication->Senha();
}

// Reads the headers of the latest hop, so after a redirect these are the final response's. The
// first match wins, and an absent header gives an empty string.
QString TnHTTP::CabecalhoResposta(const QByteArray& Nome) const {
    for (const auto& Par : FCabecalhosResposta)
        if (Par.first.compare(Nome, Qt::CaseInsensitive) == 0)
            return TextoDoServidor(Par.second);
    return QString();
}

void TnHTTP::GuardarMsgErro() {
    FUltimaMsgErro = CabecalhoResposta("MsgErro");
}

// Extends the message of the exception now being handled. E refers to the thrown object, so the
// caller's bare "throw;" carries the new text on.
void TnHTTP::CompletarErro(Exception& E, const QString& Rotulo, const QString& Url,
                           const QString* Json) const {
    QString Msg = E.Message();
    // The address and JSON are added for internal use alone, and masked even then. JSON that
    // cannot be parsed is left out, since it could not be masked.
    if (nUtil::EhUsoInterno()) {
        Msg += Rotulo + nUtilHTTP::MascararUrl(Url);
        QString Compacto, Indentado;
        if (Json != nullptr && nUtilHTTP::MascararJson(*Json, Compacto, Indentado))
            Msg += QStringLiteral("\r\n") + Compacto + QStringLiteral("\r\n\r\n") + Indentado;
    }
    Msg += nUtil::ConcatenarSeNaoVazio(QStringLiteral("\r\n"), CabecalhoResposta("MsgErro"), QString());
    E.SetMessage(Msg);
}

// A declared UTF-8 is obeyed even when some bytes are invalid. The single-byte names share one
// decoder, and a missing or unknown charset is settled by looking at the bytes. Needs the headers
// of the response the body came from.
QString TnHTTP::DecodificarCorpo(const QByteArray& Corpo) const {
    const QString Charset =
        ParametroCabecalho(CabecalhoResposta("Content-Type"), QStringLiteral("charset")).trimmed().toLower();
    if (Charset == u"utf-8" || Charset == u"utf8")
        return QString::fromUtf8(Corpo);
    if (Charset == u"iso-8859-1" || Charset == u"latin1" || Charset == u"windows-1252" ||
        Charset == u"cp1252" || Charset == u"us-ascii" || Charset == u"ascii")
        return rtl::codepage::Decode(Corpo);
    return TextoDoServidor(Corpo);
}

// The answer selects a handler, that is, a TLS configuration. Whether the connection is encrypted
// depends on the scheme of the URL itself.
bool TnHTTP::EhHttps(const QString& Url) {
    return Url.toUpper().contains(QLatin1String("HTTPS://"));
}

// Runs one operation under the given handler. Afterwards the handler is Nenhum, not the one before
// the call, and this also holds when the operation throws, because a destructor does it.
template <class F>
auto TnHTTP::ComHandler(THandler Handler, F&& Operacao) {
    struct TDesanexar {
        TnHTTP* Http;
        ~TDesanexar() { Http->FHandler = THandler::Nenhum; }
    };
    FHandler = Handler;
    const TDesanexar Desanexar{this};
    return Operacao();
}

// ---- One request --------------------------------------------------------------------------------

TnHTTP::TResposta TnHTTP::ExecutarUmaVez(const QByteArray& Metodo, const QUrl& Url, const TCorpo& Corpo,
                                         const TDestino& Destino, bool EnviarCredenciais) {
    // Sends one request and blocks until it ends. Any complete response is returned, also a
    // redirect or an error status; exceptions mean that no usable response came, a limit was
    // passed or the destination failed.
    const nUtilHTTP::TnLimitesHTTP Lim = nUtilHTTP::Limites();
    // Goes into exception texts, hence the masked form.
    const QString UrlTexto = nUtilHTTP::MascararUrl(Url.toString());

    QNetworkRequest Req(Url);
    Req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    Req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const auto Controle = FCookies != nullptr ? QNetworkRequest::Automatic : QNetworkRequest::Manual;
    Req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, Controle);
    Req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, Controle);
    const QSslConfiguration Tls = ConfiguracaoAtual();
    // Pooled connections keep the TLS settings they were opened with.
    if (Tls != FUltimaConfigTls) {
        // Comparing with the last configuration lets requests with equal settings go on sharing
        // open connections.
        FGerenciador->clearConnectionCache();
        FUltimaConfigTls = Tls;
    }
    Req.setSslConfiguration(Tls);
    // Counts time without any data moving, in milliseconds, not the length of the whole transfer.
    // When it runs out Qt aborts the reply, which then ends as a failure below.
    Req.setTransferTimeout(FTempoLeitura);
    if (!FAccept.isEmpty())
        Req.setRawHeader("Accept", FAccept.toUtf8());
    // For a form, Qt writes the Content-Type itself, with the boundary that separates the parts. A
    // type set here would take its place and the server could not split the body.
    if (!Corpo.Multipart && !FContentType.isEmpty()) {
        QString Tipo = FContentType;
        // "application/json" with charset "UTF-8" goes out as "application/json; charset=UTF-8"; a
        // type that already names a charset is not given a second one.
        if (!FCharset.isEmpty() && !Tipo.contains(QLatin1String("charset="), Qt::CaseInsensitive))
            Tipo += QStringLiteral("; charset=") + FCharset;
        Req.setRawHeader("Content-Type", Tipo.toUtf8());
    }
    if (!FContentEncoding.isEmpty())
        Req.setRawHeader("Content-Encoding", FContentEncoding.toUtf8());
    if (!FUserAgent.isEmpty())
        Req.setRawHeader("User-Agent", FUserAgent.toUtf8());
    if (FConexaoClose)
        Req.setRawHeader("Connection", "close;");
    // EnviarCredenciais is false once a redirect has led to another host or port.
    if (FBasicAtivo && EnviarCredenciais)
        Req.setRawHeader("Authorization",
                         "Basic " + (FBasicUsuario + u':' + FBasicSenha).toUtf8().toBase64());
    // Applied last, so an extra header replaces one of the same name set above; a Bearer
    // Authorization thus wins over the Basic one.
    for (const auto& Par : FCabecalhosExtras) {
        if (!EnviarCredenciais && Par.first.compare(u"Authorization", Qt::CaseInsensitive) == 0)
            continue;
        Req.setRawHeader(Par.first.toUtf8(), Par.second.toUtf8());
    }

    // Declared before the reply: the reply reads the form while it is sent.
    std::unique_ptr<QHttpMultiPart> Formulario;
    std::unique_ptr<QNetworkReply> Reply;
    // The order matters: a form has Tem set as well but empty Bytes, so testing Tem first would
    // send an empty body.
    if (Corpo.Multipart) {
        Formulario = Corpo.Multipart();
        Reply.reset(FGerenciador->sendCustomRequest(Req, Metodo, Formulario.get()));
    } else if (Metodo == "HEAD") {
        Reply.reset(FGerenciador->head(Req));
    } else if (Corpo.Tem) {
        Reply.reset(FGerenciador->sendCustomRequest(Req, Metodo, Corpo.Bytes));
    } else {
        Reply.reset(FGerenciador->sendCustomRequest(Req, Metodo));
    }

    QString Falha;
    std::exception_ptr ErroDestino;
    QList<QSslError> ErrosTls;
    Integer Status = 0;
    bool Entregar = false;
    qint64 Recebido = 0;
    QByteArray CorpoErro;

    // The first reason is kept. It is stored before abort(), because abort emits signals at once
    // and the handlers below look at Falha to know they must stop.
    const auto Abortar = [&](const QString& Motivo) {
        if (Falha.isEmpty())
            Falha = Motivo;
        Reply->abort();
    };
    // Runs from metaDataChanged and again from Drenar, whichever comes first. Once Status is set,
    // later calls return at once.
    const auto LerCabecalhos = [&] {
        if (Status != 0 || !Falha.isEmpty())
            return;
        Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        qint64 Tamanho = 0;
        // The 4 stands for the colon, space and line break of each header line: "Age: 10" counts 3
        // + 2 + 4 = 9 bytes.
        for (const auto& Par : Reply->rawHeaderPairs())
            Tamanho += Par.first.size() + Par.second.size() + 4;
        if (Tamanho > Lim.MaxCabecalhos) {
            Abortar(QStringLiteral("Cabeçalhos da resposta maiores que o limite de %1 bytes: %2")
                        .arg(Lim.MaxCabecalhos)
                        .arg(UrlTexto));
            return;
        }
        // Only a 2xx body reaches the destination, so the page of a redirect or of a 502 does not
        // end up in the caller's file or text.
        Entregar = Status >= 200 && Status < 300;
        // Refuses an oversized response before its body is read. The header may be absent, so
        // Drenar counts the bytes that really arrive as well.
        const QVariant Anunciado = Reply->header(QNetworkRequest::ContentLengthHeader);
        if (Entregar && Anunciado.isValid() && Anunciado.toLongLong() > Lim.MaxCorpo)
            Abortar(QStringLiteral("Resposta maior que o limite de %1 bytes: %2")
                        .arg(Lim.MaxCorpo)
                        .arg(UrlTexto));
    };
    const auto Drenar = [&] {
        // Makes sure Entregar is decided before the first block is handed out.
        LerCabecalhos();
        if (!Falha.isEmpty())
            return;
        const QByteArray Bloco = Reply->readAll();
        if (Bloco.isEmpty())
            return;
        // Error bodies count towards the limit too, although little of them is kept.
        Recebido += Bloco.size();
        if (Recebido > Lim.MaxCorpo) {
            Abortar(QStringLiteral("Resposta maior que o limite de %1 bytes: %2")
                        .arg(Lim.MaxCorpo)
                        .arg(UrlTexto));
            return;
        }
        if (!Entregar) {
            // Fills up to the cap: with 65000 bytes held, 536 of the next block are added, and
            // once it is full left(0) adds nothing.
            CorpoErro.append(Bloco.left(MaxCorpoErro - CorpoErro.size()));
            return;
        }
        // An exception must not travel through Qt's signal delivery and event loop. It is stored
        // and thrown again after the loop. The "-" merely makes Falha non-empty; the stored
        // exception is checked first, so this text is not shown.
        try {
            if (Destino)
                Destino(Bloco);
        } catch (...) {
            ErroDestino = std::current_exception();
            Abortar(QStringLiteral("-"));
        }
    };

    // Receiver of the connections below. Being declared last, it is destroyed first, which cuts
    // them while the captured locals and the reply still exist.
    QEventLoop Loop;
    QObject::connect(Reply.get(), &QNetworkReply::metaDataChanged, &Loop, LerCabecalhos);
    QObject::connect(Reply.get(), &QNetworkReply::readyRead, &Loop, Drenar);
    // Errors are collected for the message, not ignored, so the handshake still fails.
    QObject::connect(Reply.get(), &QNetworkReply::sslErrors, &Loop,
                     [&](const QList<QSslError>& Erros) { ErrosTls += Erros; });
    QObject::connect(Reply.get(), &QNetworkReply::downloadProgress, &Loop,
                     [this](qint64 Feito, qint64 Total) {
                         if (OnProgresso)
                             OnProgresso(Feito, Total);
                     });
    QObject::connect(Reply.get(), &QNetworkReply::finished, &Loop, &QEventLoop::quit);
    // A reply that has already finished will not emit the signal again, and the loop would wait
    // forever. Mouse and keyboard events are held back while it runs, but timers and other events
    // are still handled, so code elsewhere can run during a request.
    if (!Reply->isFinished())
        Loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Picks up bytes left at the end, and reads the status if no earlier signal did.
    Drenar();

    if (ErroDestino)
        std::rethrow_exception(ErroDestino);
    // Status and headers are stored before the throws that follow, so CompletarErro can still read
    // MsgErro from a response that was cut off by a limit.
    Status = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    FResponseCode = Status;
    FCabecalhosResposta.clear();
    if (Status > 0)
        FCabecalhosResposta = Reply->rawHeaderPairs();
    if (!Falha.isEmpty())
        throw EnHTTPErro(Falha);

    const bool Completa = Reply->error() == QNetworkReply::NoError;
    // Qt also reports an error for 4xx and 5xx, so from 300 upwards error() is no sign of a broken
    // connection. Below that it means that the transfer stopped midway; the code is then reset to
    // 0, as if nothing had come.
    if (Status == 0 || (Status < 300 && !Completa)) {
        FResponseCode = 0;
        if (!ErrosTls.isEmpty()) {
            QStringList Textos;
            for (const QSslError& Erro : ErrosTls)
                Textos.append(Erro.errorString());
            throw EnHTTPErro(QStringLiteral("Falha na verificação do certificado de %1: %2")
                                 .arg(Url.host(), Textos.join(QStringLiteral("; "))));
        }
        throw EnHTTPErro(QStringLiteral("Falha na conexão com %1: %2").arg(UrlTexto, Reply->errorString()));
    }

    TResposta R;
    R.Status = Status;
    R.Motivo = Reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    R.Location = Reply->rawHeader("Location");
    R.CorpoErro = CorpoErro;
    return R;
}

// Returns for a 2xx status alone; the rest becomes an exception. Relies on ExecutarUmaVez not
// following redirects.
TnHTTP::TResposta TnHTTP::Executar(const QByteArray& Metodo, const QUrl& Url, const TCorpo& Corpo,
                                   const TDestino& Destino) {
    const Integer MaxSaltos = nUtilHTTP::Limites().MaxRedirecionamentos;
    QByteArray MetodoAtual = Metodo;
    QUrl Atual = Url;
    bool ComCorpo = true;
    bool Credenciais = true;
    const TCorpo SemCorpo;
    // With a limit of 2, the first two redirects are followed and a third one throws, so up to 3
    // requests are sent.
    for (Integer Saltos = 0;; ++Saltos) {
        const QString Esquema = Atual.scheme().toLower();
        // Checked on each pass, so a redirect to a scheme such as ftp is refused in the same way
        // as a first address.
        if (Esquema != u"http" && Esquema != u"https")
            throw EnHTTPErro(QStringLiteral("Endereço não suportado: ") +
                             nUtilHTTP::MascararUrl(Atual.toString()));
        const TResposta R =
            ExecutarUmaVez(MetodoAtual, Atual, ComCorpo ? Corpo : SemCorpo, Destino, Credenciais);
        // A redirect status without a Location cannot be followed and falls through to the
        // protocol error below.
        if (EhRedirecionamento(R.Status) && !R.Location.isEmpty()) {
            if (Saltos >= MaxSaltos)
                throw EnHTTPErro(QStringLiteral("Redirecionamentos demais (%1) a partir de: %2")
                                     .arg(MaxSaltos)
                                     .arg(nUtilHTTP::MascararUrl(Url.toString())));
            const QUrl Proxima = Atual.resolved(QUrl::fromEncoded(R.Location, QUrl::TolerantMode));
            const QString NovoEsquema = Proxima.scheme().toLower();
            // A request that began encrypted must not go on in plain text.
            if (Esquema == u"https" && NovoEsquema != u"https")
                throw EnHTTPErro(QStringLiteral("Redirecionamento de HTTPS para HTTP recusado: ") +
                                 nUtilHTTP::MascararUrl(Proxima.toString()));
            // Once switched off, credentials stay off for the rest of the chain, even if it comes
            // back to the first host.
            if (Proxima.host().compare(Atual.host(), Qt::CaseInsensitive) != 0 ||
                PortaEfetiva(Proxima) != PortaEfetiva(Atual))
                Credenciais = false;
            // A 303 turns the method into GET, and 301 or 302 do so for POST. A PUT answered with
            // 302, or anything answered with 307 or 308, is repeated with the same method and
            // body.
            const bool ParaGet =
                R.Status == 303 || ((R.Status == 301 || R.Status == 302) && MetodoAtual == "POST");
            if (ParaGet && MetodoAtual != "HEAD") {
                MetodoAtual = "GET";
                ComCorpo = false;
            }
            Atual = Proxima;
            continue;
        }
        // The "HTTP/1.1" is fixed text, not the protocol version of the response. The server's own
        // page travels along as the exception's error text.
        if (R.Status < 200 || R.Status >= 300)
            throw EnHTTPErroProtocolo(QStringLiteral("HTTP/1.1 %1 %2").arg(R.Status).arg(R.Motivo), R.Status,
                                      TextoDoServidor(R.CorpoErro));
        return R;
    }
}

// Common path of Post, Patch, Put and Delete. The callers prepare the object's headers first; this
// encodes the body, runs the request, decodes the answer and completes the error text.
QString TnHTTP::RequisicaoJson(const QByteArray& Metodo, const QString& Rotulo, const QString& _AUrl,
                               const QString& _AJson, bool Utf8, bool LerResposta) {
    try {
        TCorpo Corpo;
        Corpo.Tem = true;
        // Must agree with the charset the Content-Type announces, which is why the callers derive
        // Utf8 from that type.
        Corpo.Bytes = Utf8 ? _AJson.toUtf8() : rtl::codepage::Encode(_AJson);
        QByteArray Recebido;
        // The callback is needed even when the answer is not wanted; it then lets the bytes go.
        Executar(Metodo, UrlCodificada(_AUrl), Corpo, [&](const QByteArray& Bloco) {
            if (LerResposta)
                Recebido += Bloco;
        });
        return LerResposta ? DecodificarCorpo(Recebido) : QString();
    } catch (Exception& E) {
        // For DELETE the JSON body is left out of the message.
        CompletarErro(E, Rotulo, _AUrl, Metodo == "DELETE" ? nullptr : &_AJson);
        GuardarMsgErro();
        throw;
    }
}

// ---- JSON requests ------------------------------------------------------------------------------

QString TnHTTP::Get(const QString& _AUrl, bool _AEncode, InFraProgresso* AProg, const QString& _AContentType,
                    TnBasicAutentication* _ABasicAutentication, const QString& _AJson) {
    // Sends a GET, with a body if _AJson is not empty, and tries again as long as the server
    // answers 502. It blocks the calling thread during the waits.
    FUltimaMsgErro.clear();
    ConfigurarAutenticacaoBasica(_ABasicAutentication);
    const bool Trocou = _AContentType != FContentType;
    // The charset is saved along with the type, because DefinirContentType clears it when the type
    // changes.
    const QString ContentTypeAnterior = FContentType;
    const QString CharsetAnterior = FCharset;
    if (Trocou)
        DefinirContentType(_AContentType);
    IniciarProgresso(AProg);
    QString Resultado;
    try {
        const QUrl Url = _AEncode ? UrlCodificada(_AUrl) : UrlSemCodificar(_AUrl);
        TCorpo Corpo;
        if (!_AJson.isEmpty()) {
            Corpo.Tem = true;
            Corpo.Bytes = _AJson.toUtf8();
        }
        // Passes 0 to 10 send a request. A 502 on pass 10 throws without another wait, and other
        // statuses leave at once.
        for (Integer Repeticoes = 0;; ++Repeticoes) {
            QByteArray Recebido;
            try {
                Executar("GET", Url, Corpo, [&](const QByteArray& Bloco) { Recebido += Bloco; });
                Resultado = DecodificarCorpo(Recebido);
                break;
            } catch (const EnHTTPErroProtocolo& E) {
                if (E.ErrorCode() != 502)
                    throw;
                if (Repeticoes >= TentativasExtras)
                    throw EnHTTPErroProtocolo(
                        QStringLiteral("TnHTTP.Get: Não foi possível buscar o endereço(") +
                            nUtilHTTP::MascararUrl(_AUrl) + u'.',
                        502, E.ErrorMessage());
                rtl::Sleep(EsperaEntreTentativas);
            }
        }
    } catch (Exception& E) {
        CompletarErro(E, QStringLiteral("\r\nGet: "), _AUrl, nullptr);
        GuardarMsgErro();
        throw;
    }
    if (Trocou) {
        FContentType = ContentTypeAnterior;
        FCharset = CharsetAnterior;
    }
    return Resultado;
}

QString TnHTTP::GetHttps(const QString& _AUrl, bool _AEncode, InFraProgresso* AProg,
                         const QString& _AContentType, TnBasicAutentication* _ABasicAutentication,
                         const QString& _AJson) {
    return ComHandler(THandler::IO, [&] {
        return Get(_AUrl, _AEncode, AProg, _AContentType, _ABasicAutentication, _AJson);
    });
}

QString TnHTTP::GetHttpOrHttps(const QString& _AUrl, bool _AEncode, InFraProgresso* AProg,
                               const QString& _AContentType, TnBasicAutentication* _ABasicAutentication,
                               const QString& _AJson) {
    if (EhHttps(_AUrl))
        return GetHttps(_AUrl, _AEncode, AProg, _AContentType, _ABasicAutentication, _AJson);
    return Get(_AUrl, _AEncode, AProg, _AContentType, _ABasicAutentication, _AJson);
}

QString TnHTTP::GetWithToken(const QString& _AUrl, const QString& _AToken, const QString& _AJson) {
    // The extra headers go when the request ends, also on failure.
    const auto Limpar = qScopeGuard([this] { LimparCabecalhosExtras(); });
    // The header is added even for an empty token, unlike in the Post, Patch and Put variants.
    AddToHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + _AToken);
    return GetHttpOrHttps(_AUrl, true, nullptr, ContentTypeJsonUtf8(), nullptr, _AJson);
}

QString TnHTTP::GetPaginaHTTPSViaPost(const QString& _AURL, const QString& _AJson, InFraProgresso* AProg,
                                      const QString& _AContentType) {
    // Progress is started here and PostHttps gets a null pointer, so it is not started twice.
    IniciarProgresso(AProg);
    try {
        return PostHttps(_AURL, _AJson, nullptr, _AContentType, nullptr);
    } catch (Exception& E) {
        // By now RequisicaoJson has completed the message, so this text goes in front of the
        // details.
        E.SetMessage(QStringLiteral("Erro ao recuperar informações do site: ") + E.Message());
        throw;
    }
}

QString TnHTTP::Post(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg,
                     const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    FUltimaMsgErro.clear();
    DefinirContentType(_AContentType);
    IniciarProgresso(AProg);
    ConfigurarAutenticacaoBasica(_ABasicAutentication);
    // The content type decides the body's encoding: with "charset=utf-8" in lower case it is sent
    // as UTF-8, with plain "application/json" in the single-byte code page. The type stays set on
    // the object after the call.
    const bool Utf8 = _AContentType.contains(QLatin1String("charset=utf-8"), Qt::CaseSensitive);
    return RequisicaoJson("POST", QStringLiteral("\r\nPost: "), _AUrl, _AJson, Utf8, true);
}

QString TnHTTP::PostHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg,
                          const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    return ComHandler(THandler::IO,
                      [&] { return Post(_AUrl, _AJson, AProg, _AContentType, _ABasicAutentication); });
}

QString TnHTTP::PostHttpOrHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg,
                                const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    if (EhHttps(_AUrl))
        return PostHttps(_AUrl, _AJson, AProg, _AContentType, _ABasicAutentication);
    return Post(_AUrl, _AJson, AProg, _AContentType, _ABasicAutentication);
}

QString TnHTTP::PostWithToken(const QString& _AUrl, const QString& _AJson, const QString& _AToken,
                              InFraProgresso* _AProg, const QString& _AContentType) {
    // The extra headers go when the request ends, also on failure.
    const auto Limpar = qScopeGuard([this] { LimparCabecalhosExtras(); });
    // An empty token means a request without this header, not a bare "Bearer ".
    if (!_AToken.isEmpty())
        AddToHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + _AToken);
    return PostHttpOrHttps(_AUrl, _AJson, _AProg, _AContentType, nullptr);
}

QString TnHTTP::PostCustomHeader(const QString& _AUrl, const QString& _AJson, const QString& _ACustomHeader,
                                 InFraProgresso* AProg, const QString& _AContentType,
                                 TnBasicAutentication* _ABasicAutentication) {
    // The extra headers go when the request ends, also on failure.
    const auto Limpar = qScopeGuard([this] { LimparCabecalhosExtras(); });
    // The guard already stands when the headers are added, so if a later entry is refused, the
    // earlier ones are removed too.
    DefinirCabecalhosPersonalizados(_ACustomHeader);
    return PostHttpOrHttps(_AUrl, _AJson, AProg, _AContentType, _ABasicAutentication);
}

QString TnHTTP::Patch(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg,
                      const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    FUltimaMsgErro.clear();
    DefinirContentType(_AContentType);
    IniciarProgresso(AProg);
    ConfigurarAutenticacaoBasica(_ABasicAutentication);
    // Stricter than in Post: the whole type must equal the JSON UTF-8 one. A different type that
    // merely contains "charset=utf-8" gets a body in the single-byte code page.
    const bool Utf8 = _AContentType == ContentTypeJsonUtf8();
    return RequisicaoJson("PATCH", QStringLiteral("\r\nPatch: "), _AUrl, _AJson, Utf8, true);
}

QString TnHTTP::PatchHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg,
                           const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    return ComHandler(THandler::IO,
                      [&] { return Patch(_AUrl, _AJson, AProg, _AContentType, _ABasicAutentication); });
}

QString TnHTTP::PatchHttpOrHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg,
                                 const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    if (EhHttps(_AUrl))
        return PatchHttps(_AUrl, _AJson, AProg, _AContentType, _ABasicAutentication);
    return Patch(_AUrl, _AJson, AProg, _AContentType, _ABasicAutentication);
}

QString TnHTTP::PatchWithToken(const QString& _AUrl, const QString& _AJson, const QString& _AToken,
                               InFraProgresso* _AProg, const QString& _AContentType) {
    // The extra headers go when the request ends, also on failure.
    const auto Limpar = qScopeGuard([this] { LimparCabecalhosExtras(); });
    if (!_AToken.isEmpty())
        AddToHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + _AToken);
    return PatchHttpOrHttps(_AUrl, _AJson, _AProg, _AContentType, nullptr);
}

// Takes no Basic settings, so those left by an earlier call still apply.
QString TnHTTP::Put(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg) {
    FUltimaMsgErro.clear();
    DefinirContentType(ContentTypeJsonUtf8());
    IniciarProgresso(AProg);
    return RequisicaoJson("PUT", QStringLiteral("\r\nPut: "), _AUrl, _AJson, true, true);
}

QString TnHTTP::PutHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg) {
    return ComHandler(THandler::IO, [&] { return Put(_AUrl, _AJson, AProg); });
}

QString TnHTTP::PutHttpOrHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg) {
    if (EhHttps(_AUrl))
        return PutHttps(_AUrl, _AJson, AProg);
    return Put(_AUrl, _AJson, AProg);
}

QString TnHTTP::PutWithToken(const QString& _AUrl, const QString& _AJson, const QString& _AToken,
                             InFraProgresso* _AProg) {
    // The extra headers go when the request ends, also on failure.
    const auto Limpar = qScopeGuard([this] { LimparCabecalhosExtras(); });
    if (!_AToken.isEmpty())
        AddToHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + _AToken);
    return PutHttpOrHttps(_AUrl, _AJson, _AProg);
}

QString TnHTTP::PutCustomHeaders(const QString& _AUrl, const QString& _AJson, const QString& _ACustomHeader,
                                 InFraProgresso* AProg) {
    DefinirCabecalhosPersonalizados(_ACustomHeader);
    if (EhHttps(_AUrl))
        return PutHttps(_AUrl, _AJson, AProg);
    return Put(_AUrl, _AJson, AProg);
}

void TnHTTP::Delete(const QString& _AUrl, InFraProgresso* AProg, const QString& _AJson) {
    FUltimaMsgErro.clear();
    DefinirContentType(ContentTypeJsonUtf8());
    IniciarProgresso(AProg);
    // The answer is not kept, but a failure still throws. The request goes through the path with a
    // body even when _AJson is empty.
    RequisicaoJson("DELETE", QStringLiteral("\r\nDelete: "), _AUrl, _AJson, true, false);
}

void TnHTTP::DeleteWithToken(const QString& _AUrl, const QString& _AJson, const QString& _AToken,
                             InFraProgresso* _AProg) {
    // The extra headers go when the request ends, also on failure.
    const auto Limpar = qScopeGuard([this] { LimparCabecalhosExtras(); });
    AddToHeader(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + _AToken);
    Delete(_AUrl, _AProg, _AJson);
}

// ---- Streams and files --------------------------------------------------------------------------

namespace {
// Reads from the start whatever the stream's position was, and leaves it moved. The content is
// held in memory, so a redirect that keeps the method can send it again.
QByteArray LerStream(TStream& Stream) {
    const Int64 Tamanho = Stream.Size();
    QByteArray Bytes(static_cast<qsizetype>(Tamanho), Qt::Uninitialized);
    Stream.SetPosition(0);
    if (Tamanho > 0)
        Stream.ReadBuffer(Bytes.data(), Tamanho);
    return Bytes;
}
}  // namespace

// The answer is written to _AArquivoDestino and the returned string is empty. If the transfer
// breaks midway, the bytes already written stay in that stream. Errors pass on without the address
// and MsgErro additions of the JSON methods.
QString TnHTTP::Post(const QString& _AUrl, TStream& _AParams, TStream& _AArquivoDestino,
                     const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    DefinirContentType(_AContentType);
    ConfigurarAutenticacaoBasica(_ABasicAutentication);
    TCorpo Corpo;
    Corpo.Tem = true;
    Corpo.Bytes = LerStream(_AParams);
    Executar("POST", UrlSemCodificar(_AUrl), Corpo,
             [&](const QByteArray& Bloco) { _AArquivoDestino.WriteBuffer(Bloco.constData(), Bloco.size()); });
    return QString();
}

QString TnHTTP::PostHttpOrHttps(const QString& _AUrl, TStream& _AParams, TStream& _AArquivoDestino,
                                const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    if (!EhHttps(_AUrl))
        return Post(_AUrl, _AParams, _AArquivoDestino, _AContentType, nullptr);
    // Puts back the handler that was active before, where ComHandler would leave Nenhum. The old
    // value must be captured before FHandler is changed below.
    struct TRestaurar {
        TnHTTP* Http;
        THandler Anterior;
        ~TRestaurar() { Http->FHandler = Anterior; }
    } const Restaurar{this, FHandler};
    FHandler = THandler::IO;
    return Post(_AUrl, _AParams, _AArquivoDestino, _AContentType, _ABasicAutentication);
}

// The stream's bytes are the whole body, with no form around them. On failure the message gets the
// address but no content.
QString TnHTTP::PostFile(const QString& _AUrl, TStream& AStream, InFraProgresso* AProg,
                         const QString& _AContentType, TnBasicAutentication* _ABasicAutentication) {
    FUltimaMsgErro.clear();
    DefinirContentType(_AContentType);
    IniciarProgresso(AProg);
    ConfigurarAutenticacaoBasica(_ABasicAutentication);
    try {
        TCorpo Corpo;
        Corpo.Tem = true;
        Corpo.Bytes = LerStream(AStream);
        QByteArray Recebido;
        Executar("POST", UrlCodificada(_AUrl), Corpo, [&](const QByteArray& Bloco) { Recebido += Bloco; });
        return DecodificarCorpo(Recebido);
    } catch (Exception& E) {
        CompletarErro(E, QStringLiteral("\r\nPostFile: "), _AUrl, nullptr);
        GuardarMsgErro();
        throw;
    }
}

QString TnHTTP::PostFileHttpOrHttps(const QString& _AUrl, TStream& AStream, InFraProgresso* AProg,
                                    const QString& _AContentType,
                                    TnBasicAutentication* _ABasicAutentication) {
    if (!EhHttps(_AUrl))
        return PostFile(_AUrl, AStream, AProg, _AContentType, _ABasicAutentication);
    struct TRestaurar {
        TnHTTP* Http;
        THandler Anterior;
        ~TRestaurar() { Http->FHandler = Anterior; }
    } const Restaurar{this, FHandler};
    // Avulso resolves to the default TLS configuration, so a protocol or client certificate set on
    // FConfigIO does not apply to this upload.
    FHandler = THandler::Avulso;
    return PostFile(_AUrl, AStream, AProg, _AContentType, _ABasicAutentication);
}

QString TnHTTP::PostFileMultipart(const QString& _AUrl, const QString& _AFile, InFraProgresso* AProg) {
    (void)AProg;
    // 180000 milliseconds are 3 minutes. This and the settings below are written to the object
    // itself and are still there after the call.
    FTempoLeitura = 180000;
    FConfigIO.setProtocol(QSsl::TlsV1_2);
    // Not sent with this request, because ExecutarUmaVez leaves the type of a form to Qt. It does
    // change what the object holds for later.
    DefinirContentType(QStringLiteral("text/html"));
    FContentEncoding = QStringLiteral("multipart/form-data");
    FAccept = QStringLiteral("application/json");
    FBasicAtivo = false;
    FUserAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 6.0; Windows XP)");
    FHandler = THandler::IO;
    try {
        QString Nome = QFileInfo(_AFile).fileName();
        // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
        // added for the quotes would be doubled too. a"b becomes a\"b. Line breaks are removed
        // next, as they would split the part's header.
        Nome.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
        Nome.remove(u'\r').remove(u'\n');
        TCorpo Corpo;
        Corpo.Tem = true;
        // Called once per hop that sends the body, so each gets a newly opened file read from the
        // start. The name and path are captured by value.
        Corpo.Multipart = [_AFile, Nome] {
            auto Formulario = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
            // The form is the file's parent, so the file stays open while the form is being sent
            // and is freed with it. Qt reads it during the upload instead of loading it
            // beforehand.
            auto* Arquivo = new QFile(_AFile, Formulario.get());
            if (!Arquivo->open(QIODevice::ReadOnly))
                throw EFOpenError(QStringLiteral("Não foi possível abrir o arquivo: ") + _AFile);
            QHttpPart Parte;
            Parte.setRawHeader("Content-Disposition",
                               "form-data; name=\"files\"; filename=\"" + Nome.toUtf8() + '"');
            Parte.setRawHeader("Content-Transfer-Encoding", "8bit");
            Parte.setBodyDevice(Arquivo);
            Formulario->append(Parte);
            return Formulario;
        };
        QByteArray Recebido;
        Executar("POST", UrlSemCodificar(_AUrl), Corpo, [&](const QByteArray& Bloco) { Recebido += Bloco; });
        return DecodificarCorpo(Recebido);
    } catch (Exception& E) {
        QString Msg = E.Message();
        if (nUtil::EhUsoInterno())
            Msg += QStringLiteral("\r\nPostFileMultipart: ") + nUtilHTTP::MascararUrl(_AUrl) +
                   QStringLiteral("\r\n");
        Msg += nUtil::ConcatenarSeNaoVazio(QStringLiteral("\r\n"), CabecalhoResposta("MsgErro"), QString());
        E.SetMessage(Msg);
        GuardarMsgErro();
        throw;
    }
}

// Goes by the last extension, so "a.tar.zip" counts as ZIP. An unknown or missing one is an error;
// there is no default type.
QString TnHTTP::PegarContentTypeArquivo(const QString& _ANomeArquivo) const {
    const QString Extensao = QFileInfo(_ANomeArquivo).suffix().toUpper();
    const auto It = FDicExtContentType.constFind(Extensao);
    if (It == FDicExtContentType.constEnd())
        throw EnHTTPErro(QStringLiteral("Extensão ") + Extensao +
                         QStringLiteral(" não suportada para download, arquivo: ") + _ANomeArquivo);
    return It.value();
}

// Fetches to a file, with the same repetition on 502 as Get. The content type sent is that of the
// target file's extension.
void TnHTTP::Download(const QString& _AUrl, const QString& _ANomeArquivo) {
    FUltimaMsgErro.clear();
    const QString ContentTypeAnterior = FContentType;
    const QString CharsetAnterior = FCharset;
    // Restores type and charset on each way out, including exceptions and the return inside the
    // loop.
    struct TRestaurar {
        TnHTTP* Http;
        QString Tipo, Charset;
        ~TRestaurar() {
            Http->FContentType = Tipo;
            Http->FCharset = Charset;
        }
    } const Restaurar{this, ContentTypeAnterior, CharsetAnterior};
    // An unsupported extension throws here, before a file is created or a request sent.
    DefinirContentType(PegarContentTypeArquivo(_ANomeArquivo));
    const QUrl Url = UrlCodificada(_AUrl);

    for (Integer Repeticoes = 0;; ++Repeticoes) {
        try {
            // QSaveFile writes to a temporary file and replaces the target on commit. An attempt
            // that fails leaves an existing file as it was, and the next attempt starts with an
            // empty one.
            QSaveFile Arquivo(_ANomeArquivo);
            if (!Arquivo.open(QIODevice::WriteOnly))
                throw EFCreateError(QStringLiteral("Não foi possível criar o arquivo: ") + _ANomeArquivo);
            const auto Gravar = [&](const QByteArray& Bloco) {
                // A short write counts as failure. The exception leaves the event loop by way of
                // ErroDestino in ExecutarUmaVez and reaches the second catch below.
                if (Arquivo.write(Bloco) != Bloco.size())
                    throw EWriteError(QStringLiteral("Não foi possível gravar o arquivo: ") + _ANomeArquivo);
            };
            if (_AUrl.contains(QLatin1String("https"), Qt::CaseSensitive))
                ComHandler(THandler::IO, [&] { return Executar("GET", Url, TCorpo(), Gravar); });
            else
                Executar("GET", Url, TCorpo(), Gravar);
            // Until this succeeds the target does not hold the new content, so a failure here must
            // be reported too.
            if (!Arquivo.commit())
                throw EWriteError(QStringLiteral("Não foi possível gravar o arquivo: ") + _ANomeArquivo);
            return;
        } catch (const EnHTTPErroProtocolo& E) {
            GuardarMsgErro();
            if (E.ErrorCode() != 502)
                throw;
            if (Repeticoes >= TentativasExtras)
                throw EnHTTPErroProtocolo(
                    QStringLiteral("TnHTTP.Download: Não foi possível fazer o download do arquivo(") +
                        nUtilHTTP::MascararUrl(_AUrl) + u'.',
                    502, E.ErrorMessage());
            rtl::Sleep(EsperaEntreTentativas);
        } catch (const Exception&) {
            GuardarMsgErro();
            throw;
        }
    }
}

QString TnHTTP::GetRemoteFileName(const QString& _AURL) {
    const QUrl Url = UrlCodificada(_AURL);
    // HEAD brings the headers without the content. With no destination callback, Drenar simply
    // drops what might arrive.
    Executar("HEAD", Url, TCorpo(), nullptr);
    // Three sources are tried in turn: the filename of Content-Disposition, the name of
    // Content-Type, then the end of the requested address, where "/a/rel%20x.pdf" gives "rel
    // x.pdf". Each is cut down to a bare file name, and the result may still be empty.
    QString Nome = nUtilHTTP::NomeArquivoSeguro(
        ParametroCabecalho(CabecalhoResposta("Content-Disposition"), QStringLiteral("filename")));
    if (Nome.trimmed().isEmpty())
        Nome = nUtilHTTP::NomeArquivoSeguro(
            ParametroCabecalho(CabecalhoResposta("Content-Type"), QStringLiteral("name")));
    if (Nome.trimmed().isEmpty())
        Nome = nUtilHTTP::NomeArquivoSeguro(Url.fileName(QUrl::FullyDecoded));
    return Nome;
}

QString TnHTTP::GetHttpsRemoteFileName(const QString& _AURL) {
    return ComHandler(THandler::IO, [&] { return GetRemoteFileName(_AURL); });
}

// ---- Generic ------------------------------------------------------------------------------------

void TnHTTP::PrepararCookies(const TnRequest& _ARequest) {
    // A fresh jar per request: the manager frees the one it had.
    FCookies = new TJarCookies();
    // Deletes the previous jar, so cookies of earlier requests do not carry over. FCookies must
    // already point to the new one.
    FGerenciador->setCookieJar(FCookies);
    const QUrl Url = UrlCodificada(_ARequest.Url);
    // Cookies given without a domain are tied to the host of this address, so a redirect elsewhere
    // does not take them along.
    for (const QString& Texto : _ARequest.Cookies)
        FCookies->setCookiesFromUrl(QNetworkCookie::parseCookies(Texto.toUtf8()), Url);
}

TnResponse TnHTTP::MontarResposta(const QString& Texto) const {
    TnResponse R;
    R.Init();
    R.Response = Texto;
    // Lists what the jar holds after the request, as "name=value": the cookies given by the caller
    // as well as those the server set.
    if (FCookies != nullptr)
        for (const QNetworkCookie& Cookie : static_cast<const TJarCookies*>(FCookies)->Todos())
            R.AddCookie(QString::fromUtf8(Cookie.toRawForm(QNetworkCookie::NameAndValueOnly)));
    R.Code = FResponseCode;
    return R;
}

// The order is fixed: the jar is filled, the request runs, and then cookies and code are read. An
// error status throws, so a returned record stands for a 2xx response.
TnResponse TnHTTP::ExecHttp(const TnRequest& _ARequest) {
    PrepararCookies(_ARequest);
    return MontarResposta(ExecHttpSimples(_ARequest));
}

// Called directly, it uses the jar as it stands and ignores the Cookies of the request. It keeps
// the current handler, whatever the scheme of the address.
QString TnHTTP::ExecHttpSimples(const TnRequest& _ARequest) {
    switch (_ARequest.Tipo) {
        case ttrGet:
            return Get(_ARequest.Url, _ARequest.Encode, _ARequest.Prog, _ARequest.ContentType, nullptr,
                       QString());
        case ttrPost:
            return Post(_ARequest.Url, _ARequest.Body, _ARequest.Prog, _ARequest.ContentType, nullptr);
        case ttrPut:
            return Put(_ARequest.Url, _ARequest.Body, _ARequest.Prog);
        case ttrDelete:
            Delete(_ARequest.Url, _ARequest.Prog, QString());
            return QString();
    }
    return QString();
}

// ---- Helpers ------------------------------------------------------------------------------------

bool TnHTTP::ExtensaoEhSuportada(const QString& _AExt) const {
    // " .pdf ", "pdf" and "PDF" are equivalent: spaces and one leading dot are removed, then the
    // case is raised to match the keys.
    QString Ext = rtl::Trim(_AExt);
    if (Ext.startsWith(u'.'))
        Ext.remove(0, 1);
    return FDicExtContentType.contains(Ext.toUpper());
}

// Percent-encodes by UTF-8 bytes: "a b&ç" becomes "a%20b%26%C3%A7". Characters such as "/", "?"
// and "=" pass unchanged, and "%" itself is encoded, so text that is already encoded gets encoded
// twice: "%20" becomes "%2520".
QString TnHTTP::DataEncode(const QString& _AStr) {
    static const QString Reservados = QStringLiteral("*#%<> []&");
    QString R;
    R.reserve(_AStr.size());
    for (qsizetype I = 0; I < _AStr.size(); ++I) {
        qsizetype Tamanho = 1;
        // A character outside the basic plane takes two UTF-16 units. They must be converted
        // together, as half a pair has no UTF-8 form.
        if (_AStr.at(I).isHighSurrogate() && I + 1 < _AStr.size() && _AStr.at(I + 1).isLowSurrogate())
            Tamanho = 2;
        const QString Caractere = _AStr.mid(I, Tamanho);
        const char16_t Codigo = _AStr.at(I).unicode();
        if (Tamanho == 1 && Codigo >= 33 && Codigo <= 128 && !Reservados.contains(_AStr.at(I))) {
            R += Caractere;
        } else {
            // The cast keeps bytes from 0x80 up from turning negative where char is signed, and
            // the padding gives two digits: byte 0x0A becomes "%0A".
            for (const char Byte : Caractere.toUtf8())
                R += QLatin1Char('%') +
                     QString::number(static_cast<unsigned char>(Byte), 16).toUpper().rightJustified(2, u'0');
        }
        // Skips the second half of a pair; the loop itself adds the remaining step.
        I += Tamanho - 1;
    }
    return R;
}
