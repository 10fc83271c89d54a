#pragma once
// The suite's client for web services: GET, POST, PUT, PATCH and DELETE with JSON bodies over
// HTTP or HTTPS, basic authentication, bearer tokens and extra headers, files posted raw or as a
// multipart form, downloads with retries, the server's name of a download and the "MsgErro"
// header of a failed request.
//
//   TnHTTP Http(QStringLiteral("application/json"), true);
//   const QString Resposta = Http.PostHttpOrHttps(Url, Json);
//
// Synchronous: every request runs a local event loop on the calling thread, so a client may live
// on any thread (its network manager belongs to the thread that created it) but is used by one
// thread at a time; while a request runs, that thread's other events (not user input) are
// processed. Certificates and host names are always verified; TLS below 1.2 is never
// offered. Redirects are followed here: never from HTTPS to HTTP, and "Authorization" is dropped
// when the host changes. Response headers and bodies are capped (nUtilHTTP::Limites).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <functional>
#include <memory>
#include <set>

#include "core/nTipos.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class QNetworkAccessManager;
class QNetworkCookieJar;
class QUrl;
class TStream;

// Transport failures, TLS verification failures, caps and refused redirects.
TARNEX_DECLARE_EXCEPTION(EnHTTPErro, Exception)

// The server answered with a status that is not a success.
class EnHTTPErroProtocolo : public EnHTTPErro {
public:
    EnHTTPErroProtocolo(const QString& Msg, Integer Codigo, const QString& CorpoResposta = QString())
        : EnHTTPErro(Msg), FCodigo(Codigo), FCorpo(CorpoResposta) {}
    const char* ClassName() const noexcept override { return "EnHTTPErroProtocolo"; }
    Integer ErrorCode() const noexcept { return FCodigo; }
    // The start of the response body (capped).
    const QString& ErrorMessage() const noexcept { return FCorpo; }

private:
    Integer FCodigo;
    QString FCorpo;
};

// Basic authentication a caller hands to a request; it stays set on the client afterwards.
class TnBasicAutentication : public TObject {
public:
    bool Ativo() const { return FAtivo; }
    void SetAtivo(bool Value) { FAtivo = Value; }
    const QString& Usuario() const { return FUsuario; }
    void SetUsuario(const QString& Value) { FUsuario = Value; }
    const QString& Senha() const { return FSenha; }
    void SetSenha(const QString& Value) { FSenha = Value; }

private:
    bool FAtivo = false;
    QString FUsuario;
    QString FSenha;
};

enum TnTipoRequest { ttrGet, ttrPost, ttrPut, ttrDelete };

struct TnRequest {
    TnTipoRequest Tipo = ttrGet;
    QString Body;
    QString Url;
    bool Encode = true;
    InFraProgresso* Prog = nullptr;
    QString ContentType;
    TnStringArray Cookies;
    // Get, encoded, no progress, no cookies; the texts keep their values.
    void Init();
    void AddCookie(const QString& ACookie) { Cookies.append(ACookie); }
};

struct TnResponse {
    Integer Code = 0;
    QString Response;
    TnStringArray Cookies;
    // Empties Response and Cookies (Code stays).
    void Init();
    void AddCookie(const QString& ACookie) { Cookies.append(ACookie); }
};

enum class TnVersaoTLS { TLSv1, TLSv1_1, TLSv1_2, TLSv1_3 };
using TnVersoesTLS = std::set<TnVersaoTLS>;

namespace nUtilHTTP {
// Process-wide caps of every client; a response beyond them fails with EnHTTPErro.
struct TnLimitesHTTP {
    qint64 MaxCabecalhos = 64 * 1024;       // all response header lines together
    qint64 MaxCorpo = 256LL * 1024 * 1024;  // one response body, downloads included
    Integer MaxRedirecionamentos = 10;
};
TnLimitesHTTP Limites();
void DefinirLimites(const TnLimitesHTTP& Valor);
// A PEM file of certificate authorities trusted besides the system's, by clients created from
// now on; empty: the system's only.
void DefinirArquivoAutoridades(const QString& ArquivoPem);
QString ArquivoAutoridades();
// Default caps and no extra authorities (for tests).
void ReiniciarConfiguracaoHTTP();

// Text for messages: values of URL parameters whose names look like secrets (senha, password,
// token, secret) and the password of the user part become "****"; the rest is unchanged.
QString MascararUrl(const QString& Url);
// The JSON with the values of such members masked, compact and indented by four (CR LF lines);
// false (and the outputs untouched) when the text is no valid JSON.
bool MascararJson(const QString& Json, QString& Compacto, QString& Indentado);
// The last part of a name a server gives, without folders and control characters; "." and ".."
// give an empty name.
QString NomeArquivoSeguro(const QString& Nome);
}  // namespace nUtilHTTP

class TnHTTP : public TObject {
public:
    // Accept type of every request; with ACarregaProxy the proxy of the suite's options
    // (raises what loading them raises).
    TnHTTP(const QString& _Accept, bool _ACarregaProxy);
    ~TnHTTP() override;
    TnHTTP(const TnHTTP&) = delete;
    TnHTTP& operator=(const TnHTTP&) = delete;
    const char* ClassName() const override { return "TnHTTP"; }

    // ---- TLS ----
    // Versions offered by the HTTPS operations; those below 1.2 are never offered (a set of
    // only such versions gives 1.2 and later).
    void ConfigurarSSLTLS(const TnVersoesTLS& _AIdSSLVersions);
    // The historical {1.0, 1.1, 1.2}: TLS 1.2 only.
    void SetarSSLTLSEspecificos();
    // Negotiated version (1.2 or later) for every later request; content type "application/json"
    // with charset "UTF-8".
    void SetSSLV3();
    // Client certificate and its key, both from one PEM file, for the HTTPS operations. Raises
    // EnHTTPErro when the file holds no certificate or key.
    void SetCertificado(const QString& _ACaminhoCertificadoPem);
    // Trusts the authorities of a PEM file on this client, besides the system's and the
    // configured ones. Raises EnHTTPErro when it holds none.
    void AdicionarAutoridade(const QString& ArquivoPem);

    // ---- Timeout ----
    // How long a request may go without receiving anything before it fails with EnHTTPErro, in
    // ms; 0 (the default) waits for ever, a negative value is 0. PostFileMultipart sets 180000.
    void SetTempoLimite(Integer AMilissegundos) { FTempoLeitura = qMax<Integer>(0, AMilissegundos); }
    Integer TempoLimite() const { return FTempoLeitura; }

    // ---- Headers ----
    void AddToHeader(const QString& _AName, const QString& _AValue);
    void CloseConnectionRequest();

    // ---- JSON requests ----
    QString Get(const QString& _AUrl, bool _AEncode = true, InFraProgresso* AProg = nullptr,
                const QString& _AContentType = ContentTypeJsonUtf8(),
                TnBasicAutentication* _ABasicAutentication = nullptr, const QString& _AJson = QString());
    QString GetHttps(const QString& _AUrl, bool _AEncode = true, InFraProgresso* AProg = nullptr,
                     const QString& _AContentType = ContentTypeJsonUtf8(),
                     TnBasicAutentication* _ABasicAutentication = nullptr, const QString& _AJson = QString());
    QString GetHttpOrHttps(const QString& _AUrl, bool _AEncode = true, InFraProgresso* AProg = nullptr,
                           const QString& _AContentType = ContentTypeJsonUtf8(),
                           TnBasicAutentication* _ABasicAutentication = nullptr,
                           const QString& _AJson = QString());
    QString GetWithToken(const QString& _AUrl, const QString& _AToken, const QString& _AJson = QString());
    QString GetPaginaHTTPSViaPost(const QString& _AURL, const QString& _AJson,
                                  InFraProgresso* AProg = nullptr,
                                  const QString& _AContentType = ContentTypeJsonUtf8());

    QString Post(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr,
                 const QString& _AContentType = ContentTypeJsonUtf8(),
                 TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PostHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr,
                      const QString& _AContentType = ContentTypeJsonUtf8(),
                      TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PostHttpOrHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr,
                            const QString& _AContentType = ContentTypeJsonUtf8(),
                            TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PostWithToken(const QString& _AUrl, const QString& _AJson, const QString& _AToken,
                          InFraProgresso* _AProg = nullptr,
                          const QString& _AContentType = ContentTypeJsonUtf8());
    // _ACustomHeader: "name=value" entries separated by ";" (an entry without "=" is skipped).
    QString PostCustomHeader(const QString& _AUrl, const QString& _AJson, const QString& _ACustomHeader,
                             InFraProgresso* AProg = nullptr,
                             const QString& _AContentType = ContentTypeJsonUtf8(),
                             TnBasicAutentication* _ABasicAutentication = nullptr);

    QString Patch(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr,
                  const QString& _AContentType = ContentTypeJsonUtf8(),
                  TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PatchHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr,
                       const QString& _AContentType = ContentTypeJsonUtf8(),
                       TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PatchHttpOrHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr,
                             const QString& _AContentType = ContentTypeJsonUtf8(),
                             TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PatchWithToken(const QString& _AUrl, const QString& _AJson, const QString& _AToken,
                           InFraProgresso* _AProg = nullptr,
                           const QString& _AContentType = ContentTypeJsonUtf8());

    QString Put(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr);
    QString PutHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr);
    QString PutHttpOrHttps(const QString& _AUrl, const QString& _AJson, InFraProgresso* AProg = nullptr);
    QString PutWithToken(const QString& _AUrl, const QString& _AJson, const QString& _AToken,
                         InFraProgresso* _AProg = nullptr);
    // The headers stay set for the next requests.
    QString PutCustomHeaders(const QString& _AUrl, const QString& _AJson, const QString& _ACustomHeader,
                             InFraProgresso* AProg = nullptr);

    void Delete(const QString& _AUrl, InFraProgresso* AProg = nullptr, const QString& _AJson = QString());
    void DeleteWithToken(const QString& _AUrl, const QString& _AJson, const QString& _AToken,
                         InFraProgresso* _AProg = nullptr);

    // ---- Streams and files ----
    // The whole of _AParams is posted; the response body goes to _AArquivoDestino; empty result.
    QString Post(const QString& _AUrl, TStream& _AParams, TStream& _AArquivoDestino,
                 const QString& _AContentType, TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PostHttpOrHttps(const QString& _AUrl, TStream& _AParams, TStream& _AArquivoDestino,
                            const QString& _AContentType,
                            TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PostFile(const QString& _AUrl, TStream& AStream, InFraProgresso* AProg = nullptr,
                     const QString& _AContentType = ContentTypeJsonUtf8(),
                     TnBasicAutentication* _ABasicAutentication = nullptr);
    QString PostFileHttpOrHttps(const QString& _AUrl, TStream& AStream, InFraProgresso* AProg = nullptr,
                                const QString& _AContentType = ContentTypeJsonUtf8(),
                                TnBasicAutentication* _ABasicAutentication = nullptr);
    // A multipart form with the file as its one part "files".
    QString PostFileMultipart(const QString& _AUrl, const QString& _AFile, InFraProgresso* AProg = nullptr);
    // Streams into a temporary file beside _ANomeArquivo, which is replaced only when the whole
    // body arrived. Only the extensions of the client's table are accepted (ExtensaoEhSuportada).
    void Download(const QString& _AUrl, const QString& _ANomeArquivo);
    // The name the server gives (Content-Disposition's filename, else Content-Type's name, else
    // the URL's last path segment), reduced to a bare file name.
    QString GetRemoteFileName(const QString& _AURL);
    QString GetHttpsRemoteFileName(const QString& _AURL);

    // ---- Generic ----
    TnResponse ExecHttp(const TnRequest& _ARequest);
    QString ExecHttpSimples(const TnRequest& _ARequest);

    // ---- Helpers ----
    bool ExtensaoEhSuportada(const QString& _AExt) const;
    static QString DataEncode(const QString& _AStr);

    const QString& UltimaMsgErro() const { return FUltimaMsgErro; }
    // Status of the last response; 0 when the last request got none.
    Integer ResponseCode() const { return FResponseCode; }
    // The request content type the client holds now.
    const QString& ContentType() const { return FContentType; }

    // Transfer progress of the running request (bytes done, total or -1), for a progress display
    // that follows this client.
    std::function<void(Int64 Feito, Int64 Total)> OnProgresso;

    static QString ContentTypeJsonUtf8() { return QStringLiteral("application/json; charset=utf-8"); }

private:
    struct TCorpo;
    struct TResposta;
    using TDestino = std::function<void(const QByteArray& Bloco)>;

    // Which TLS settings the component uses for the next request.
    enum class THandler { L, IO, Nenhum, Avulso };

    TResposta Executar(const QByteArray& Metodo, const QUrl& Url, const TCorpo& Corpo,
                       const TDestino& Destino);
    TResposta ExecutarUmaVez(const QByteArray& Metodo, const QUrl& Url, const TCorpo& Corpo,
                             const TDestino& Destino, bool EnviarCredenciais);
    QSslConfiguration ConfiguracaoAtual() const;
    QSslConfiguration ConfiguracaoPadrao() const;
    void AplicarAutoridades();

    void ConfigurarProxy();
    void GuardarMsgErro();
    void ConfigurarAutenticacaoBasica(const TnBasicAutentication* _ABasicAutentication);
    QString PegarContentTypeArquivo(const QString& _ANomeArquivo) const;
    void PrepararCookies(const TnRequest& _ARequest);
    TnResponse MontarResposta(const QString& Texto) const;

    void DefinirContentType(const QString& Valor);
    void IniciarProgresso(InFraProgresso* AProg);
    void DefinirCabecalhosPersonalizados(const QString& _ACustomHeader);
    void LimparCabecalhosExtras() { FCabecalhosExtras.clear(); }
    void CompletarErro(Exception& E, const QString& Rotulo, const QString& Url, const QString* Json) const;
    QString CabecalhoResposta(const QByteArray& Nome) const;
    QString DecodificarCorpo(const QByteArray& Corpo) const;
    QString RequisicaoJson(const QByteArray& Metodo, const QString& Rotulo, const QString& _AUrl,
                           const QString& _AJson, bool Utf8, bool LerResposta);
    template <class F>
    auto ComHandler(THandler Handler, F&& Operacao);
    static bool EhHttps(const QString& Url);

    std::unique_ptr<QNetworkAccessManager> FGerenciador;
    QNetworkCookieJar* FCookies = nullptr;  // owned by the manager; null while none is attached
    QSslConfiguration FConfigL;
    QSslConfiguration FConfigIO;
    QSslConfiguration FConfigPadrao;  // no handler attached, or a fresh one
    THandler FHandler = THandler::L;
    QList<QSslCertificate> FAutoridades;
    QSslConfiguration FUltimaConfigTls;  // of the last request

    QString FAccept;
    QString FContentType;
    QString FCharset;
    QString FContentEncoding;
    QString FUserAgent;
    bool FConexaoClose = false;
    Integer FTempoLeitura = 0;  // ms, 0: none
    QList<QPair<QString, QString>> FCabecalhosExtras;
    bool FBasicAtivo = false;
    QString FBasicUsuario;
    QString FBasicSenha;

    QString FUltimaMsgErro;
    Integer FResponseCode = 0;
    QList<QPair<QByteArray, QByteArray>> FCabecalhosResposta;
    QMap<QString, QString> FDicExtContentType;
};
