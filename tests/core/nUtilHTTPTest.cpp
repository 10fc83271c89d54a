/*
 * Drives the TnHTTP client against small local servers and checks both what the client returns and
 * what it sent. A test queues answers with Responder or sets a standing one with ResponderSempre,
 * runs client operations, then reads the recorded requests from Pedidos. Sleeps are replaced by a
 * recorder, so retry waits are checked without passing time. Limits, authorities, proxy settings
 * and the internal-use mode live outside the client, which is why the fixture and some tests put
 * them back. Within a test, steps often share one client on purpose, because headers, credentials
 * and content type carry over between requests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

#include "TarnexPaths.h"
#include "core/nUtil/Modos.h"
#include "core/nUtilConfig.h"
#include "core/nUtilHTTP.h"
#include "core/nUtilProxy_U.h"
#include "platform/classes/Stream.h"
#include "platform/os/Process.h"
#include "tests/core/HttpServidorTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using httpteste::TModo;
using httpteste::TPedido;
using httpteste::TResposta;
using httpteste::TServidor;

// The folder macro is joined to the literal at compile time, so it has to expand to a string
// literal.
QString Tls(const QString& Nome) {
    return QStringLiteral(TARNEX_TEST_FIXTURES_DIR "/tls/") + Nome;
}

TResposta Status(int Codigo, const QByteArray& Motivo, const httpteste::TCabecalhos& Cabecalhos = {},
                 const QByteArray& Corpo = QByteArray()) {
    TResposta R;
    R.Status = Codigo;
    R.Motivo = Motivo;
    R.Cabecalhos = Cabecalhos;
    R.Corpo = Corpo;
    return R;
}

// The default content type names its charset, so tests that do not care about decoding get UTF-8
// text.
TResposta Ok(const QByteArray& Corpo, const QByteArray& ContentType = "application/json; charset=utf-8") {
    return Status(200, "OK", {{"Content-Type", ContentType}}, Corpo);
}

// Runs Acao, expecting it to raise; returns the exception's message.
template <class F>
QString Mensagem(F&& Acao) {
    try {
        Acao();
    } catch (const Exception& E) {
        return E.Message();
    }
    // ADD_FAILURE records the failure and lets the function go on to return a value; the fatal
    // FAIL cannot be used in a function that returns one. The caller then compares against an
    // empty message.
    ADD_FAILURE() << "no exception";
    return QString();
}

// Gives each test an empty list of waits, a recording sleep handler and internal use switched off.
// TearDown undoes the process-wide changes in the same way whether the test passed or not.
class TnHTTPTeste : public ::testing::Test {
protected:
    void SetUp() override {
        Esperas.clear();
        // The handler captures this fixture object, so it must be removed before the object dies;
        // TearDown does that first.
        rtl::SetSleepHandler([this](Cardinal Ms) { Esperas.push_back(Ms); });
        UsoInterno(false);
    }
    void TearDown() override {
        rtl::ResetSleep();
        nUtilHTTP::ReiniciarConfiguracaoHTTP();
        UsoInterno(false);
    }
    // Switches internal use by creating or deleting a marker file in the program's folder. It
    // returns void because ASSERT_EQ needs that, and a failed assertion leaves just this function,
    // not the calling test.
    static void UsoInterno(bool Ligado) {
        const QString Marcador = QDir(rtl::ProgramFolder()).filePath(QStringLiteral("uso.interno"));
        if (Ligado)
            testutil::WriteAll(Marcador, "");
        else
            QFile::remove(Marcador);
        // The modes and the configuration are reset after the marker has changed, so that the next
        // question about internal use sees the new state. The assertion below confirms it.
        nUtil::ReiniciarModos();
        nUtilConfig::ReiniciarConfig();
        ASSERT_EQ(nUtil::EhUsoInterno(), Ligado);
    }

    // Requested sleep lengths in milliseconds, in call order; an empty list means that nothing was
    // retried.
    std::vector<Cardinal> Esperas;
};

// ---- Retries, status errors and the server's message ---------------------------------------------

TEST_F(TnHTTPTeste, GetRetries502TenTimesFiveSecondsApartThenGivesUp) {
    TServidor S;
    S.ResponderSempre(Status(502, "Bad Gateway"));
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Url = S.Url(QStringLiteral("/dados"));

    EXPECT_EQ(Mensagem([&] { Http.Get(Url); }),
              QStringLiteral("TnHTTP.Get: Não foi possível buscar o endereço(") + Url + u'.');
    // One first attempt and ten retries make 11 requests, with a wait of 5000 ms before each
    // retry, hence ten waits. The status of the last attempt stays readable after the exception.
    EXPECT_EQ(S.Pedidos().size(), 11);
    EXPECT_EQ(Esperas, std::vector<Cardinal>(10, 5000));
    EXPECT_EQ(Http.ResponseCode(), 502);
}

TEST_F(TnHTTPTeste, GetReturnsTheBodyOfTheFirstAttemptThatIsNot502) {
    TServidor S;
    S.Responder(Status(502, "Bad Gateway"));
    S.Responder(Status(502, "Bad Gateway"));
    S.Responder(Ok("terceira"));
    TnHTTP Http(QStringLiteral("application/json"), false);

    EXPECT_EQ(Http.Get(S.Url(QStringLiteral("/x"))), QStringLiteral("terceira"));
    EXPECT_EQ(S.Pedidos().size(), 3);
    // Two failed attempts cost two waits; the third answer ends the loop at once.
    EXPECT_EQ(Esperas, std::vector<Cardinal>(2, 5000));
    EXPECT_EQ(Http.ResponseCode(), 200);
}

TEST_F(TnHTTPTeste, StatusErrorGainsTheMsgErroHeaderWithoutRetryAndHidesTheUrlOutsideInternalUse) {
    TServidor S;
    S.ResponderSempre(Status(404, "Not Found", {{"MsgErro", "falhou"}}));
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Url = S.Url(QStringLiteral("/nada"));

    // The exception is caught by hand because both its message and its code are checked. The
    // message is the status line, a CRLF and the text of the MsgErro header; the address does not
    // appear.
    try {
        Http.Get(Url);
        FAIL() << "no exception";
    } catch (const EnHTTPErroProtocolo& E) {
        EXPECT_EQ(E.Message(), QStringLiteral("HTTP/1.1 404 Not Found\r\nfalhou"));
        EXPECT_EQ(E.ErrorCode(), 404);
    }
    EXPECT_EQ(Http.UltimaMsgErro(), QStringLiteral("falhou"));
    EXPECT_EQ(Http.ResponseCode(), 404);
    EXPECT_EQ(S.Pedidos().size(), 1);
    EXPECT_TRUE(Esperas.empty());

    // The next request that succeeds forgets the message.
    S.Responder(Ok("{}"));
    Http.Get(Url);
    EXPECT_EQ(Http.UltimaMsgErro(), QString());
}

TEST_F(TnHTTPTeste, InternalUseErrorTextsShowLabelUrlAndBodyWithSecretsMasked) {
    UsoInterno(true);
    TServidor S;
    S.ResponderSempre(Status(500, "Internal Server Error", {{"MsgErro", "falhou"}}));
    TnHTTP Http(QStringLiteral("application/json"), false);
    // Two of the three parameters carry secret names. Their values become four asterisks, whatever
    // their length, while usuario keeps its value.
    const QString Url = S.Url(QStringLiteral("/p?usuario=ana&senha=s3gr3d0&access_token=abc"));
    const QString UrlMascarada = S.Url(QStringLiteral("/p?usuario=ana&senha=****&access_token=****"));
    // Covers a key in mixed case, keys nested in an object and in an array, and a secret that is a
    // number: the 2 comes out as the string "****".
    const QString Json =
        QStringLiteral(R"({"usuario":"ana","Senha":"x","dados":{"token":"t","n":[1,{"client_secret":2}]}})");

    // The masked body is expected twice, first on one line and then indented by four spaces. The
    // raw string opens with a line break, which separates the body from the address before it.
    QString Corpos = QStringLiteral(R"(
{"usuario":"ana","Senha":"****","dados":{"token":"****","n":[1,{"client_secret":"****"}]}}

{
    "usuario": "ana",
    "Senha": "****",
    "dados": {
        "token": "****",
        "n": [
            1,
            {
                "client_secret": "****"
            }
        ]
    }
})");
    // The literal holds bare line feeds, but the error text uses CRLF throughout.
    Corpos.replace(u'\n', QLatin1String("\r\n"));
    const QString Esperado = QStringLiteral("HTTP/1.1 500 Internal Server Error\r\nPost: ") + UrlMascarada +
                             Corpos + QStringLiteral("\r\nfalhou");
    EXPECT_EQ(Mensagem([&] { Http.Post(Url, Json); }).toStdString(), Esperado.toStdString());

    // Variations on the text above. Get and Delete show no body, although Delete sends "{}". Put
    // shows "[]" twice, because the compact and the indented form of an empty array are the same.
    struct Case {
        const char* Operacao;
        std::function<void()> Acao;
        QString Esperado;
    };
    const QString Base = QStringLiteral("HTTP/1.1 500 Internal Server Error");
    const Case Cases[] = {
        // Not JSON: the body is left out, the request's own error stays.
        {"Post", [&] { Http.Post(Url, QStringLiteral("senha=x")); },
         Base + QStringLiteral("\r\nPost: ") + UrlMascarada + QStringLiteral("\r\nfalhou")},
        {"Get", [&] { Http.Get(Url); },
         Base + QStringLiteral("\r\nGet: ") + UrlMascarada + QStringLiteral("\r\nfalhou")},
        {"Delete", [&] { Http.Delete(Url, nullptr, QStringLiteral("{}")); },
         Base + QStringLiteral("\r\nDelete: ") + UrlMascarada + QStringLiteral("\r\nfalhou")},
        {"Put", [&] { Http.Put(Url, QStringLiteral("[]")); },
         Base + QStringLiteral("\r\nPut: ") + UrlMascarada + QStringLiteral("\r\n[]\r\n\r\n[]\r\nfalhou")},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Mensagem(C.Acao), C.Esperado) << C.Operacao;
}

TEST_F(TnHTTPTeste, TransportFailureHasNoStatusAndNoServerMessage) {
    quint16 Porta = 0;
    {
        // The server lives just long enough to be given a port. Once the block ends nothing
        // listens there, so the connection is refused.
        TServidor Fechado;
        Porta = Fechado.Porta();
    }
    TnHTTP Http(QStringLiteral("application/json"), false);
    try {
        Http.Get(QStringLiteral("http://127.0.0.1:%1/x").arg(Porta));
        FAIL() << "no exception";
    } catch (const EnHTTPErroProtocolo&) {
        // Handlers are tried in order, so a status error would land here even if the broader
        // handler below could take it too.
        FAIL() << "a refused connection is no status error";
    } catch (const EnHTTPErro& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("Falha na conexão"))) << E.Message().toStdString();
    }
    // Zero stands for "no status received", which tells a transport failure from an answer by the
    // server. The empty list of waits also shows that such a failure is not retried.
    EXPECT_EQ(Http.ResponseCode(), 0);
    EXPECT_EQ(Http.UltimaMsgErro(), QString());
    EXPECT_TRUE(Esperas.empty());
}

// ---- Bodies and content types --------------------------------------------------------------------

TEST_F(TnHTTPTeste, RequestBodyEncodingFollowsTheOperationAndContentType) {
    TServidor S;
    S.ResponderSempre(Ok("{}"));
    // The four letters tell the encodings apart: four bytes as 8-bit text, six as UTF-8, since ç
    // and ã take two bytes each.
    const QString Texto = QStringLiteral("ação");
    const QByteArray Ansi("a\xE7\xE3o");
    const QByteArray Utf8("a\xC3\xA7\xC3\xA3o");
    struct Case {
        const char* Nome;
        std::function<void(TnHTTP&, const QString&)> Acao;
        QByteArray Metodo, ContentType, Corpo;
    };
    // Post and Patch send UTF-8 when the content type is exactly the default one. Another case of
    // "UTF-8" or a missing blank after the semicolon gives 8-bit text, even though the header
    // names UTF-8. The Put, Delete and Get rows use the default type and expect UTF-8.
    const Case Cases[] = {
        {"Post json",
         [&](TnHTTP& H, const QString& U) { H.Post(U, Texto, nullptr, QStringLiteral("application/json")); },
         "POST", "application/json", Ansi},
        {"Post utf-8", [&](TnHTTP& H, const QString& U) { H.Post(U, Texto); }, "POST",
         "application/json; charset=utf-8", Utf8},
        {"Post UTF-8 (case-sensitive)",
         [&](TnHTTP& H, const QString& U) {
             H.Post(U, Texto, nullptr, QStringLiteral("text/plain; charset=UTF-8"));
         },
         "POST", "text/plain; charset=UTF-8", Ansi},
        {"Patch without blank",
         [&](TnHTTP& H, const QString& U) {
             H.Patch(U, Texto, nullptr, QStringLiteral("application/json;charset=utf-8"));
         },
         "PATCH", "application/json;charset=utf-8", Ansi},
        {"Patch exact", [&](TnHTTP& H, const QString& U) { H.Patch(U, Texto); }, "PATCH",
         "application/json; charset=utf-8", Utf8},
        {"Put", [&](TnHTTP& H, const QString& U) { H.Put(U, Texto); }, "PUT",
         "application/json; charset=utf-8", Utf8},
        {"Delete", [&](TnHTTP& H, const QString& U) { H.Delete(U, nullptr, Texto); }, "DELETE",
         "application/json; charset=utf-8", Utf8},
        {"Get with body",
         [&](TnHTTP& H, const QString& U) {
             H.Get(U, true, nullptr, TnHTTP::ContentTypeJsonUtf8(), nullptr, Texto);
         },
         "GET", "application/json; charset=utf-8", Utf8},
    };
    for (const Case& C : Cases) {
        // A new client for each row, because a content type set by one operation can stay for the
        // next. The server is shared, so requests are counted relative to the number before the
        // call.
        TnHTTP Http(QStringLiteral("application/json"), false);
        const qsizetype Antes = S.Pedidos().size();
        C.Acao(Http, S.Url(QStringLiteral("/corpo")));
        ASSERT_EQ(S.Pedidos().size(), Antes + 1) << C.Nome;
        const TPedido P = S.Pedidos().last();
        EXPECT_EQ(P.Metodo, C.Metodo) << C.Nome;
        EXPECT_EQ(P.Cabecalho("Content-Type"), C.ContentType) << C.Nome;
        EXPECT_EQ(P.Corpo.toHex(' '), C.Corpo.toHex(' ')) << C.Nome;
        // Accept comes from the constructor's first argument and not from the content type of the
        // request.
        EXPECT_EQ(P.Cabecalho("Accept"), "application/json") << C.Nome;
    }
}

TEST_F(TnHTTPTeste, ResponseTextIsDecodedByTheResponseCharset) {
    TServidor S;
    struct Case {
        QByteArray ContentType, Corpo;
        QString Esperado;
    };
    // The last two rows name no charset. C3 A7 C3 A3 is valid UTF-8 and is read as such; E7 opens
    // a three-byte sequence that E3 cannot continue, so the text is read as 8-bit characters.
    const Case Cases[] = {
        {"application/json; charset=utf-8", "a\xC3\xA7\xC3\xA3o", QStringLiteral("ação")},
        {"text/plain; charset=ISO-8859-1", "a\xE7\xE3o", QStringLiteral("ação")},
        {"application/json", "a\xC3\xA7\xC3\xA3o", QStringLiteral("ação")},  // no charset, valid UTF-8
        {"application/json", "a\xE7\xE3o", QStringLiteral("ação")},          // no charset, 8-bit text
    };
    TnHTTP Http(QStringLiteral("application/json"), false);
    for (const Case& C : Cases) {
        S.Responder(Ok(C.Corpo, C.ContentType));
        EXPECT_EQ(Http.Get(S.Url(QStringLiteral("/t"))), C.Esperado) << C.ContentType.constData();
    }
}

TEST_F(TnHTTPTeste, ContentTypeOfGetIsPutBackAfterSuccessOnlyOthersStay) {
    TServidor S;
    // One client serves all steps, and each step starts with the content type the previous one
    // left behind. Their order is part of the test.
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Url = S.Url(QStringLiteral("/ct"));
    ASSERT_EQ(Http.ContentType(), TnHTTP::ContentTypeJsonUtf8());

    S.Responder(Ok("<a/>"));
    Http.Get(Url, true, nullptr, QStringLiteral("text/xml"));
    EXPECT_EQ(S.Pedidos().last().Cabecalho("Content-Type"), "text/xml");
    EXPECT_EQ(Http.ContentType(), TnHTTP::ContentTypeJsonUtf8()) << "put back after success";

    S.Responder(Status(400, "Bad Request"));
    EXPECT_THROW(Http.Get(Url, true, nullptr, QStringLiteral("text/xml")), EnHTTPErroProtocolo);
    // The failed Get skips the restoring step, so a later request that relies on the client's
    // current type would see text/xml.
    EXPECT_EQ(Http.ContentType(), QStringLiteral("text/xml")) << "left after a failure";

    S.Responder(Ok("{}"));
    Http.Post(Url, QStringLiteral("{}"), nullptr, QStringLiteral("application/json"));
    EXPECT_EQ(Http.ContentType(), QStringLiteral("application/json")) << "Post leaves its own";

    S.Responder(Ok("{}"));
    // After this call a Post given plain "application/json" goes out with a charset added, in
    // capital letters, unlike the default type.
    Http.SetSSLV3();
    Http.Post(Url, QStringLiteral("{}"), nullptr, QStringLiteral("application/json"));
    EXPECT_EQ(S.Pedidos().last().Cabecalho("Content-Type"), "application/json; charset=UTF-8");
}

// ---- Tokens, headers and authentication ----------------------------------------------------------

TEST_F(TnHTTPTeste, TokenAndCustomHeadersAreSentAndClearedAsEachOperationSays) {
    TServidor S;
    S.ResponderSempre(Ok("{}"));
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Url = S.Url(QStringLiteral("/h"));
    // Reads the list again on each call, so it gives the newest request at that moment and not the
    // one present when the lambda was made.
    const auto Ultimo = [&] { return S.Pedidos().last(); };
    bool Tem = false;

    // An empty token behaves differently by operation: GetWithToken sends "Bearer " with nothing
    // after it, PostWithToken sends no header. The flag Tem is needed because a missing header and
    // an empty one could not be told apart by value.
    Http.GetWithToken(Url, QString());
    EXPECT_EQ(Ultimo().Cabecalho("Authorization", &Tem), "Bearer ");
    EXPECT_TRUE(Tem) << "an empty token still sends the header";

    Http.PostWithToken(Url, QStringLiteral("{}"), QString());
    Ultimo().Cabecalho("Authorization", &Tem);
    EXPECT_FALSE(Tem) << "empty token: no header, and GetWithToken's was cleared";

    Http.PutWithToken(Url, QStringLiteral("{}"), QStringLiteral("t1"));
    EXPECT_EQ(Ultimo().Cabecalho("Authorization"), "Bearer t1");
    Http.DeleteWithToken(Url, QString(), QStringLiteral("t2"));
    EXPECT_EQ(Ultimo().Cabecalho("Authorization"), "Bearer t2");
    EXPECT_EQ(Ultimo().Metodo, "DELETE");
    // A plain Get adds no token of its own, so any Authorization header seen here would be left
    // over from DeleteWithToken.
    Http.Get(Url);
    Ultimo().Cabecalho("Authorization", &Tem);
    EXPECT_FALSE(Tem) << "every token operation clears its header";

    // Entries are separated by ';' and split into name and value at '='. The third has no '=' and
    // is dropped without an error.
    Http.PutCustomHeaders(Url, QStringLiteral("{}"), QStringLiteral("a=1;b=2;semvalor"));
    EXPECT_EQ(Ultimo().Cabecalho("a"), "1");
    EXPECT_EQ(Ultimo().Cabecalho("b"), "2");
    Ultimo().Cabecalho("semvalor", &Tem);
    EXPECT_FALSE(Tem) << "an entry without '=' is skipped";
    Http.Get(Url);
    EXPECT_EQ(Ultimo().Cabecalho("a"), "1") << "PutCustomHeaders leaves its headers";
    EXPECT_EQ(Ultimo().Cabecalho("b"), "2");

    // The new header joins a and b, which PutCustomHeaders left in place, and all three go out
    // together. Afterwards the whole set is cleared, not just c.
    Http.PostCustomHeader(Url, QStringLiteral("{}"), QStringLiteral("c=3"));
    EXPECT_EQ(Ultimo().Cabecalho("c"), "3");
    EXPECT_EQ(Ultimo().Cabecalho("a"), "1");
    Http.Get(Url);
    for (const char* Nome : {"a", "b", "c"}) {
        Ultimo().Cabecalho(Nome, &Tem);
        EXPECT_FALSE(Tem) << Nome << ": PostCustomHeader clears all extra headers";
    }

    Http.AddToHeader(QStringLiteral("X-Um"), QStringLiteral("1"));
    Http.CloseConnectionRequest();
    Http.Get(Url);
    EXPECT_EQ(Ultimo().Cabecalho("X-Um"), "1");
    // The value is pinned with its trailing semicolon.
    EXPECT_EQ(Ultimo().Cabecalho("Connection"), "close;");
    // A line break inside a value would end the header and start another one in the request, so
    // the value is refused when it is added, before any request is made.
    EXPECT_THROW(Http.AddToHeader(QStringLiteral("X-Dois"), QStringLiteral("a\r\nX-Injetado: 1")),
                 EInvalidArgument);
}

TEST_F(TnHTTPTeste, BasicAuthenticationStaysSetForLaterRequests) {
    TServidor S;
    S.ResponderSempre(Ok("{}"));
    TnHTTP Http(QStringLiteral("application/json"), false);
    TnBasicAutentication Basica;
    Basica.SetAtivo(true);
    Basica.SetUsuario(QStringLiteral("ana"));
    Basica.SetSenha(QStringLiteral("pão"));
    // User and password are joined with a colon and encoded as UTF-8 before Base64; ã therefore
    // counts as the two bytes C3 A3.
    const QByteArray Esperado = "Basic " + QByteArray("ana:p\xC3\xA3o").toBase64();

    Http.Post(S.Url(QStringLiteral("/a")), QStringLiteral("{}"), nullptr, TnHTTP::ContentTypeJsonUtf8(),
              &Basica);
    EXPECT_EQ(S.Pedidos().last().Cabecalho("Authorization"), Esperado);
    // No credentials object is passed here: the header comes from what the Post above stored in
    // the client.
    Http.Put(S.Url(QStringLiteral("/b")), QStringLiteral("{}"));
    EXPECT_EQ(S.Pedidos().last().Cabecalho("Authorization"), Esperado);

    // Passing an inactive object is what removes the stored credentials. Tem starts as true, so
    // the check fails unless the lookup reports the header as absent.
    Basica.SetAtivo(false);
    Http.Get(S.Url(QStringLiteral("/c")), true, nullptr, TnHTTP::ContentTypeJsonUtf8(), &Basica);
    bool Tem = true;
    S.Pedidos().last().Cabecalho("Authorization", &Tem);
    EXPECT_FALSE(Tem);
}

// ---- Redirects -----------------------------------------------------------------------------------

TEST_F(TnHTTPTeste, RedirectsAreFollowedChangingMethodAsHttpSays) {
    TServidor S;
    TnHTTP Http(QStringLiteral("application/json"), false);
    struct Case {
        int Codigo;
        QByteArray MetodoSeguinte;
        bool ComCorpo;
    };
    // After 301, 302 and 303 the Post goes on as a Get without its body; 307 and 308 repeat the
    // same method with the same body.
    const Case Cases[] = {{301, "GET", false},
                          {302, "GET", false},
                          {303, "GET", false},
                          {307, "POST", true},
                          {308, "POST", true}};
    for (const Case& C : Cases) {
        // The Location is relative, so the client has to resolve it against the first address and
        // keep its query.
        S.Responder(Status(C.Codigo, "Redirect", {{"Location", "/destino?x=1"}}));
        S.Responder(Ok("chegou"));
        EXPECT_EQ(Http.Post(S.Url(QStringLiteral("/origem")), QStringLiteral("{\"a\":1}")),
                  QStringLiteral("chegou"))
            << C.Codigo;
        const TPedido P = S.Pedidos().last();
        EXPECT_EQ(P.Caminho, "/destino?x=1") << C.Codigo;
        EXPECT_EQ(P.Metodo, C.MetodoSeguinte) << C.Codigo;
        EXPECT_EQ(P.Corpo.isEmpty(), !C.ComCorpo) << C.Codigo;
    }
}

TEST_F(TnHTTPTeste, RedirectToAnotherHostDropsCredentialsAndSameHostKeepsThem) {
    // Two servers running at once have different ports, so a request recorded by B can only have
    // come through a redirect from A.
    TServidor A, B;
    A.ResponderSempre(Ok("{}"));
    B.ResponderSempre(Ok("{}"));
    TnHTTP Http(QStringLiteral("application/json"), false);
    TnBasicAutentication Basica;
    Basica.SetAtivo(true);
    Basica.SetUsuario(QStringLiteral("u"));
    Basica.SetSenha(QStringLiteral("s"));
    bool Tem = false;

    A.Responder(Status(302, "Found", {{"Location", "/mesmo"}}));
    Http.Get(A.Url(QStringLiteral("/x")), true, nullptr, TnHTTP::ContentTypeJsonUtf8(), &Basica);
    EXPECT_EQ(A.Pedidos().last().Caminho, "/mesmo");
    A.Pedidos().last().Cabecalho("Authorization", &Tem);
    EXPECT_TRUE(Tem) << "same host keeps them";

    // B is addressed as localhost here, a host name different from the one used for A. The Get
    // passes no credentials, but those of the first request are still stored in the client and
    // would be sent again if they were not dropped.
    A.Responder(Status(
        302, "Found", {{"Location", B.Url(QStringLiteral("/outro"), QStringLiteral("localhost")).toUtf8()}}));
    Http.Get(A.Url(QStringLiteral("/x")));
    ASSERT_EQ(B.Pedidos().size(), 1);
    B.Pedidos().last().Cabecalho("Authorization", &Tem);
    EXPECT_FALSE(Tem) << "basic credentials never reach another host";

    // This time B has the default host name, so it differs from A by its port, and that is enough
    // to drop the token. Status 307 is used because it repeats the Post.
    A.Responder(Status(307, "Temporary Redirect", {{"Location", B.Url(QStringLiteral("/token")).toUtf8()}}));
    Http.PostWithToken(A.Url(QStringLiteral("/x")), QStringLiteral("{}"), QStringLiteral("segredo"));
    EXPECT_EQ(A.Pedidos().last().Cabecalho("Authorization"), "Bearer segredo");
    ASSERT_EQ(B.Pedidos().size(), 2);
    B.Pedidos().last().Cabecalho("Authorization", &Tem);
    EXPECT_FALSE(Tem) << "nor does a token";
}

TEST_F(TnHTTPTeste, EndlessRedirectsStopAtTheCap) {
    TServidor S;
    S.ResponderSempre(Status(302, "Found", {{"Location", "/de-novo"}}));
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Msg = Mensagem([&] { Http.Get(S.Url(QStringLiteral("/x"))); });
    // Ten redirects are followed, which with the first request makes 11. The redirect in the last
    // answer raises the error instead of leading to another request.
    EXPECT_TRUE(Msg.startsWith(QStringLiteral("Redirecionamentos demais (10)"))) << Msg.toStdString();
    EXPECT_EQ(S.Pedidos().size(), 11);
}

// ---- Caps on responses ---------------------------------------------------------------------------

TEST_F(TnHTTPTeste, HeadersAndBodiesBeyondTheCapsFailClearly) {
    // Small caps keep the test data small. They are set for the process and not on a client.
    nUtilHTTP::TnLimitesHTTP Limites;
    Limites.MaxCabecalhos = 2000;
    Limites.MaxCorpo = 1000;
    nUtilHTTP::DefinirLimites(Limites);
    TServidor S;
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Url = S.Url(QStringLiteral("/grande"));

    // The single header of 3000 bytes passes the header cap while the body of two bytes stays far
    // below its own, so only one limit can be the cause.
    S.Responder(Status(200, "OK", {{"X-Grande", QByteArray(3000, 'x')}}, "{}"));
    EXPECT_TRUE(Mensagem([&] {
                    Http.Get(Url);
                }).startsWith(QStringLiteral("Cabeçalhos da resposta maiores que o limite de 2000 bytes")));

    // One byte over the limit fails; the last step sends exactly 1000 bytes to show that the cap
    // itself is still allowed.
    S.Responder(Ok(QByteArray(1001, 'y')));
    EXPECT_TRUE(Mensagem([&] {
                    Http.Get(Url);
                }).startsWith(QStringLiteral("Resposta maior que o limite de 1000 bytes")));

    S.Responder(Ok(QByteArray(1000, 'z')));
    EXPECT_EQ(Http.Get(Url).size(), 1000) << "exactly the cap is accepted";
}

// ---- Files ---------------------------------------------------------------------------------------

TEST_F(TnHTTPTeste, DownloadRejectsUnsupportedExtensionsBeforeAnyRequest) {
    TServidor S;
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Arquivo = testutil::TempPath(QStringLiteral("x.exe"));
    // The extension is reported in capitals and without its dot. The check comes first: no request
    // reaches the server and no file is created.
    EXPECT_EQ(Mensagem([&] { Http.Download(S.Url(QStringLiteral("/x.exe")), Arquivo); }),
              QStringLiteral("Extensão EXE não suportada para download, arquivo: ") + Arquivo);
    EXPECT_TRUE(S.Pedidos().isEmpty());
    EXPECT_FALSE(QFile::exists(Arquivo));
}

TEST_F(TnHTTPTeste, DownloadReplacesTheFileOnlyWhenTheWholeBodyArrived) {
    TServidor S;
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Pasta = testutil::TempPath(QStringLiteral("baixar"));
    ASSERT_TRUE(QDir().mkpath(Pasta));
    const QString Arquivo = Pasta + QStringLiteral("/relatorio.pdf");
    // Old content that each failed download must leave untouched, so a partial body may never be
    // written straight over the target.
    testutil::WriteAll(Arquivo, "antigo");
    const QString Url = S.Url(QStringLiteral("/relatorio.pdf"));

    nUtilHTTP::TnLimitesHTTP Limites;
    Limites.MaxCorpo = 4096;
    // The client already exists when the cap is set, and the second failure below still expects it
    // to apply.
    nUtilHTTP::DefinirLimites(Limites);
    TResposta Cortada = Ok(QByteArray(2000, 'c'), "application/pdf");
    // The connection breaks after 700 of 2000 bytes. The full body would fit the cap of 4096, so
    // the loss of the connection is the sole reason for the failure.
    Cortada.CortarApos = 700;
    struct Case {
        const char* Nome;
        TResposta Resposta;
    };
    const Case Falhas[] = {
        {"connection lost midway", Cortada},
        {"beyond the cap", Ok(QByteArray(5000, 'g'), "application/pdf")},
        {"status error", Status(404, "Not Found", {{"MsgErro", "sem arquivo"}})},
    };
    for (const Case& C : Falhas) {
        S.Responder(C.Resposta);
        EXPECT_THROW(Http.Download(Url, Arquivo), Exception) << C.Nome;
        EXPECT_EQ(testutil::ReadAll(Arquivo), "antigo") << C.Nome;
        // Hidden files are listed too, so a temporary file with a leading dot would also be
        // noticed.
        EXPECT_EQ(QDir(Pasta).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("relatorio.pdf")})
            << C.Nome << ": no temporary file left";
    }
    // Reads the message of the last failure, which is why the status error has to stay the last
    // row of the table.
    EXPECT_EQ(Http.UltimaMsgErro(), QStringLiteral("sem arquivo"));

    // A 502 is retried for downloads as it is for Get: one wait, then the new content replaces the
    // old.
    S.Responder(Status(502, "Bad Gateway"));
    S.Responder(Ok("%PDF-novo", "application/pdf"));
    Http.Download(Url, Arquivo);
    EXPECT_EQ(testutil::ReadAll(Arquivo), "%PDF-novo");
    EXPECT_EQ(S.Pedidos().last().Cabecalho("Content-Type"), "application/octet-stream");
    EXPECT_EQ(Http.ContentType(), TnHTTP::ContentTypeJsonUtf8()) << "content type put back";
    EXPECT_EQ(Esperas, std::vector<Cardinal>(1, 5000));
}

TEST_F(TnHTTPTeste, DownloadGivesUpAfterTenRetriesOf502AndPassesOtherStatusesUnchanged) {
    TServidor S;
    S.ResponderSempre(Status(502, "Bad Gateway"));
    TnHTTP Http(QStringLiteral("application/json"), false);
    const QString Url = S.Url(QStringLiteral("/a.zip"));
    const QString Arquivo = testutil::TempPath(QStringLiteral("a.zip"));
    EXPECT_EQ(Mensagem([&] { Http.Download(Url, Arquivo); }),
              QStringLiteral("TnHTTP.Download: Não foi possível fazer o download do arquivo(") + Url + u'.');
    // Same count as for Get: the first attempt and ten retries, then an error naming the operation
    // and the address.
    EXPECT_EQ(S.Pedidos().size(), 11);
    EXPECT_EQ(Esperas, std::vector<Cardinal>(10, 5000));

    UsoInterno(true);
    // A new standing answer takes the place of the 502. The 403 is not retried, and its message
    // goes to UltimaMsgErro without being added to the exception text.
    S.ResponderSempre(Status(403, "Forbidden", {{"MsgErro", "negado"}}));
    EXPECT_EQ(Mensagem([&] { Http.Download(Url, Arquivo); }), QStringLiteral("HTTP/1.1 403 Forbidden"))
        << "not extended, even in internal use";
    EXPECT_EQ(Http.UltimaMsgErro(), QStringLiteral("negado"));
    EXPECT_FALSE(QFile::exists(Arquivo));
}

TEST_F(TnHTTPTeste, MultipartPostSendsTheFileAsItsOnePartFiles) {
    TServidor S;
    S.ResponderSempre(Ok("{\"ok\":true}"));
    TnHTTP Http(QStringLiteral("text/plain"), false);
    const QString Arquivo = testutil::TempPath(QStringLiteral("nota fiscal.xml"));
    // The content holds a zero byte, which would end a plain C string, so its length of 16 is
    // given: 5 for the opening tag, 5 for the bytes between and 6 for the closing tag. FF also
    // checks that no text conversion takes place.
    const QByteArray Conteudo("<nfe>a\xC3\xA7\x00\xFF</nfe>", 16);
    testutil::WriteAll(Arquivo, Conteudo);

    EXPECT_EQ(Http.PostFileMultipart(S.Url(QStringLiteral("/upload")), Arquivo),
              QStringLiteral("{\"ok\":true}"));
    const TPedido P = S.Pedidos().last();
    EXPECT_EQ(P.Metodo, "POST");
    EXPECT_TRUE(P.Cabecalho("Content-Type").startsWith("multipart/form-data; boundary="))
        << P.Cabecalho("Content-Type").constData();
    // The client was built with text/plain, so this value is set by the operation itself.
    EXPECT_EQ(P.Cabecalho("Accept"), "application/json");
    EXPECT_EQ(P.Cabecalho("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows XP)");
    EXPECT_EQ(P.Corpo.count("Content-Disposition"), 1) << "one part";
    EXPECT_TRUE(
        P.Corpo.contains("Content-Disposition: form-data; name=\"files\"; filename=\"nota fiscal.xml\"\r\n"));
    EXPECT_TRUE(P.Corpo.contains("Content-Transfer-Encoding: 8bit\r\n"));
    EXPECT_FALSE(P.Corpo.contains("Content-Type")) << "the part has no content type of its own";
    // The file's bytes must follow the blank line after the part's headers and run unchanged up to
    // the next boundary.
    EXPECT_TRUE(P.Corpo.contains("\r\n\r\n" + Conteudo + "\r\n--"));

    EXPECT_THROW(Http.PostFileMultipart(S.Url(QStringLiteral("/upload")),
                                        testutil::TempPath(QStringLiteral("falta.xml"))),
                 EFOpenError);
}

TEST_F(TnHTTPTeste, StreamPostAndPostFileSendTheWholeStream) {
    TServidor S;
    TnHTTP Http(QStringLiteral("application/json"), false);
    TMemoryStream Envio;
    Envio.WriteBuffer("abc\x01", 4);  // position at the end: the whole stream still goes
    TMemoryStream Destino;

    S.Responder(Ok("resposta-binaria", "application/octet-stream"));
    // The returned text is empty because the answer goes into Destino. The request body is taken
    // from Envio as bytes.
    EXPECT_EQ(
        Http.Post(S.Url(QStringLiteral("/s")), Envio, Destino, QStringLiteral("application/octet-stream")),
        QString());
    EXPECT_EQ(S.Pedidos().last().Corpo, QByteArray("abc\x01", 4));
    EXPECT_EQ(QByteArray(static_cast<const char*>(Destino.Memory()), static_cast<qsizetype>(Destino.Size())),
              "resposta-binaria");
    EXPECT_EQ(Http.ContentType(), QStringLiteral("application/octet-stream"));

    S.Responder(Ok("recebido"));
    // The same stream is sent again without being rewound by the caller, so the operation must not
    // depend on its current position.
    EXPECT_EQ(Http.PostFile(S.Url(QStringLiteral("/f")), Envio), QStringLiteral("recebido"));
    EXPECT_EQ(S.Pedidos().last().Corpo, QByteArray("abc\x01", 4));
}

TEST_F(TnHTTPTeste, RemoteFileNameComesFromTheHeadersInOrderReducedToABareName) {
    TServidor S;
    TnHTTP Http(QStringLiteral("application/json"), false);
    struct Case {
        httpteste::TCabecalhos Cabecalhos;
        QString Caminho, Esperado;
    };
    // The name comes from Content-Disposition, then from the name in Content-Type, then from the
    // last part of the path, decoded and without its query. Folders and control characters are
    // removed; ".." leaves no usable name and falls through to the path. A semicolon inside quotes
    // does not end the value. One literal is split because "\x1Fb" would be read as a single
    // escape.
    const Case Cases[] = {
        {{{"Content-Disposition", "attachment; filename=\"rel.pdf\""},
          {"Content-Type", "application/pdf; name=\"b.pdf\""}},
         "/d/c.pdf",
         "rel.pdf"},
        {{{"Content-Disposition", "attachment"}, {"Content-Type", "application/pdf; name=b.pdf"}},
         "/d/c.pdf",
         "b.pdf"},
        {{{"Content-Type", "application/pdf"}}, "/d/c%20d.pdf?v=1", "c d.pdf"},
        {{{"Content-Disposition", "attachment; filename=\"../../etc/passwd\""}}, "/x", "passwd"},
        {{{"Content-Disposition", "attachment; filename=\"..\\\\pasta\\\\y.pdf\""}}, "/x", "y.pdf"},
        {{{"Content-Disposition",
           "attachment; filename=\"a\x01\x1F"
           "b.pdf\""}},
         "/x",
         "ab.pdf"},
        {{{"Content-Disposition", "attachment; filename=\"..\""}}, "/d/ultimo.zip", "ultimo.zip"},
        {{{"Content-Disposition", "attachment; filename*=UTF-8''x.pdf; filename=\"y;z.pdf\""}},
         "/x",
         "y;z.pdf"},
    };
    for (const Case& C : Cases) {
        S.Responder(Status(200, "OK", C.Cabecalhos, "corpo-ignorado"));
        EXPECT_EQ(Http.GetRemoteFileName(S.Url(C.Caminho)), C.Esperado) << C.Caminho.toStdString();
        // Only the headers are asked for, so finding the name does not transfer the file.
        EXPECT_EQ(S.Pedidos().last().Metodo, "HEAD");
    }
}

// ---- Generic requests and progress ---------------------------------------------------------------

TEST_F(TnHTTPTeste, ExecHttpCarriesItsOwnCookiesAndReportsTheJar) {
    TServidor S;
    TnHTTP Http(QStringLiteral("application/json"), false);
    TnRequest Req;
    Req.Init();
    Req.Url = S.Url(QStringLiteral("/c"));
    Req.ContentType = TnHTTP::ContentTypeJsonUtf8();
    Req.AddCookie(QStringLiteral("sessao=1"));

    S.Responder(Status(201, "Created", {{"Set-Cookie", "novo=2; Path=/"}}, "criado"));
    TnResponse R = Http.ExecHttp(Req);
    EXPECT_EQ(S.Pedidos().last().Cabecalho("Cookie"), "sessao=1");
    EXPECT_EQ(R.Code, 201);
    EXPECT_EQ(R.Response, QStringLiteral("criado"));
    // The jar lists the cookie that was sent first and then the one the server set, reduced to
    // name and value without its Path.
    EXPECT_EQ(R.Cookies, (TnStringArray{QStringLiteral("sessao=1"), QStringLiteral("novo=2")}));

    // Init drops the cookie but has to keep the address, since Url is not assigned again before
    // the second request.
    Req.Init();
    Req.Tipo = ttrDelete;
    S.Responder(Ok("ignorado"));
    R = Http.ExecHttp(Req);
    bool Tem = true;
    S.Pedidos().last().Cabecalho("Cookie", &Tem);
    EXPECT_FALSE(Tem) << "each generic request starts with a fresh jar";
    EXPECT_EQ(S.Pedidos().last().Metodo, "DELETE");
    // A delete reports its status code but not the body, although the server sent one.
    EXPECT_EQ(R.Response, QString());
    EXPECT_EQ(R.Code, 200);
}

// Records the two calls the test is about, in order, and ignores the rest of the interface.
class TProgressoTeste : public InFraProgresso {
public:
    QStringList Chamadas;
    void IniciarTempoPostingData() override { Chamadas.append(QStringLiteral("IniciarTempoPostingData")); }
    void SetarEventoIdHTTP(TObject* AIdHTTP) override {
        // Keeping the class name of the object passed in shows that the progress display is tied
        // to the TnHTTP client itself.
        Chamadas.append(QStringLiteral("SetarEventoIdHTTP:") + QString::fromLatin1(AIdHTTP->ClassName()));
    }
    void IncProgressoTotal(Integer) override {}
    void IncProgressoParcial(Integer) override {}
    void IncProgressoTotal(const QString&, Integer) override {}
    void IncProgressoParcial(const QString&, Integer) override {}
    void ConfigurarProgressoParcial(TDataSet*, const QString&) override {}
    void SetProgressoParcial(Integer) override {}
    void SetTextoParcial(const QString&) override {}
};

TEST_F(TnHTTPTeste, ProgressIsRestartedAndFollowsTheClient) {
    TServidor S;
    S.ResponderSempre(Ok("{}"));
    TnHTTP Http(QStringLiteral("application/json"), false);
    TProgressoTeste Prog;
    // Starts at -1 so that a callback that never ran differs from one that reported zero bytes.
    Int64 Feito = -1;
    Http.OnProgresso = [&](Int64 F, Int64) { Feito = F; };
    Http.Post(S.Url(QStringLiteral("/p")), QStringLiteral("{}"), &Prog);
    EXPECT_EQ(Prog.Chamadas, (QStringList{QStringLiteral("IniciarTempoPostingData"),
                                          QStringLiteral("SetarEventoIdHTTP:TnHTTP")}));
    // Both the request and the answer are "{}", so the last reported amount is 2 in either
    // direction.
    EXPECT_EQ(Feito, 2);
}

// ---- HTTPS ---------------------------------------------------------------------------------------

TEST_F(TnHTTPTeste, HttpsIsTrustedOnlyWithItsAuthorityConfiguredAndTheRightName) {
    TServidor S(TModo::Https, Tls(QStringLiteral("servidor.pem")), Tls(QStringLiteral("servidor.key")));
    S.ResponderSempre(Ok("seguro"));
    const QString Url = S.Url(QStringLiteral("/s"));
    {
        // This client gets its authority through its own method. The block below uses a new
        // client, so what is added here cannot help there.
        TnHTTP Http(QStringLiteral("application/json"), false);
        try {
            Http.GetHttps(Url);
            FAIL() << "an unknown authority was accepted";
        } catch (const EnHTTPErro& E) {
            EXPECT_TRUE(
                E.Message().startsWith(QStringLiteral("Falha na verificação do certificado de 127.0.0.1")))
                << E.Message().toStdString();
        }
        // The handshake failed, so no HTTP status was ever received.
        EXPECT_EQ(Http.ResponseCode(), 0);
        Http.AdicionarAutoridade(Tls(QStringLiteral("ac.pem")));
        EXPECT_EQ(Http.GetHttps(Url), QStringLiteral("seguro"));
        // The same certificate is accepted under a second host name, localhost.
        EXPECT_EQ(Http.GetHttpOrHttps(S.Url(QStringLiteral("/s"), QStringLiteral("localhost"))),
                  QStringLiteral("seguro"));
        // A file without any certificate in it is refused when it is added and not at the next
        // request.
        EXPECT_THROW(Http.AdicionarAutoridade(Tls(QStringLiteral("README.md"))), EnHTTPErro);
    }
    {
        nUtilHTTP::DefinirArquivoAutoridades(Tls(QStringLiteral("ac.pem")));
        TnHTTP Http(QStringLiteral("application/json"), false);
        EXPECT_EQ(Http.PostHttpOrHttps(Url, QStringLiteral("{}")), QStringLiteral("seguro"))
            << "the process-wide setting";

        TServidor OutroNome(TModo::Https, Tls(QStringLiteral("outronome.pem")),
                            Tls(QStringLiteral("outronome.key")));
        EXPECT_THROW(Http.GetHttps(OutroNome.Url(QStringLiteral("/s"))), EnHTTPErro)
            << "host name is verified";
        // The name is checked during the handshake, before the request is sent, so the server has
        // nothing recorded.
        EXPECT_TRUE(OutroNome.Pedidos().isEmpty());
    }
}

TEST_F(TnHTTPTeste, ClientCertificateIsPresentedByTheHttpsOperations) {
    nUtilHTTP::DefinirArquivoAutoridades(Tls(QStringLiteral("ac.pem")));
    // The fourth argument makes the server ask for a client certificate issued by this authority.
    TServidor S(TModo::Https, Tls(QStringLiteral("servidor.pem")), Tls(QStringLiteral("servidor.key")),
                Tls(QStringLiteral("ac.pem")));
    S.ResponderSempre(Ok("autenticado"));
    const QString Url = S.Url(QStringLiteral("/c"));
    TnHTTP Http(QStringLiteral("application/json"), false);

    EXPECT_THROW(Http.GetHttps(Url), EnHTTPErro) << "no certificate yet";
    // This file is refused at once, and the next call shows that the client can still take a
    // proper one afterwards.
    EXPECT_THROW(Http.SetCertificado(Tls(QStringLiteral("ac.pem"))), EnHTTPErro)
        << "a certificate without its key";
    Http.SetCertificado(Tls(QStringLiteral("cliente.pem")));
    EXPECT_EQ(Http.GetHttps(Url), QStringLiteral("autenticado"));
    EXPECT_THROW(Http.Get(Url), EnHTTPErro) << "plain operations run without the HTTPS settings";
    // Of the three requests tried, the one made with the certificate and the HTTPS settings is the
    // only one that got through.
    EXPECT_EQ(S.Pedidos().size(), 1);
}

TEST_F(TnHTTPTeste, NoConfigurationOffersTlsBelow12) {
    // In this mode the server records which TLS versions the client offers. The requests are
    // expected to fail; the recorded list is the result.
    TServidor S(TModo::InspecionarTls);
    struct Case {
        const char* Nome;
        std::function<void(TnHTTP&)> Configurar;
    };
    const Case Cases[] = {
        {"default", [](TnHTTP&) {}},
        {"SetarSSLTLSEspecificos", [](TnHTTP& H) { H.SetarSSLTLSEspecificos(); }},
        {"only 1.0 and 1.1",
         [](TnHTTP& H) {
             // Asking for just the two oldest versions must still end in an offer of TLS 1.2, as
             // the shared checks below require.
             H.ConfigurarSSLTLS({TnVersaoTLS::TLSv1, TnVersaoTLS::TLSv1_1});
         }},
        {"SetSSLV3", [](TnHTTP& H) { H.SetSSLV3(); }},
    };
    for (const Case& C : Cases) {
        TnHTTP Http(QStringLiteral("application/json"), false);
        C.Configurar(Http);
        EXPECT_THROW(Http.GetHttps(S.Url(QStringLiteral("/"))), EnHTTPErro) << C.Nome;
        ASSERT_FALSE(S.VersoesOferecidas().isEmpty()) << C.Nome;
        const QList<quint16> Versoes = S.VersoesOferecidas().last();
        // 0x0303 is the protocol's number for TLS 1.2 and higher versions have higher numbers, so
        // a simple comparison finds anything older.
        EXPECT_TRUE(Versoes.contains(0x0303)) << C.Nome << ": TLS 1.2 offered";
        for (const quint16 V : Versoes)
            EXPECT_GE(V, 0x0303) << C.Nome << ": offered 0x" << std::hex << V;
    }
}

TEST_F(TnHTTPTeste, HttpsSettingsApplyOnlyWhileAnHttpsOperationHoldsThem) {
    // The HTTPS operations use the configured settings (here TLS 1.3 only) for their own request
    // and leave none attached; PostFileMultipart leaves them attached (limited to TLS 1.2).
    TServidor S(TModo::InspecionarTls);
    // A second, plain server lets the multipart upload succeed, which is what leaves the settings
    // attached for the Get that follows.
    TServidor Upload;
    Upload.ResponderSempre(Ok("{}"));
    const QString Arquivo = testutil::TempPath(QStringLiteral("envio.txt"));
    testutil::WriteAll(Arquivo, "x");
    TnHTTP Http(QStringLiteral("application/json"), false);
    Http.ConfigurarSSLTLS({TnVersaoTLS::TLSv1_3});
    const QString Url = S.Url(QStringLiteral("/a.pdf"));
    // Replaces the five letters of "https" by capitals. The download then counts as a plain one
    // and offers the default versions, because the scheme is compared with regard to case.
    const QString Maiusculas = QStringLiteral("HTTPS") + Url.mid(5);
    const QString Destino = testutil::TempPath(QStringLiteral("a.pdf"));
    // The lists are compared in order, with the newest version first.
    const QList<quint16> Ate13{0x0304, 0x0303}, So13{0x0304}, So12{0x0303};
    struct Case {
        const char* Nome;
        std::function<void()> Acao;
        QList<quint16> Oferecidas;
    };
    // All rows use the same client and must run in this order: the third checks what GetHttps left
    // behind, and the last changes the state for good.
    const Case Cases[] = {
        {"plain Get at start", [&] { Http.Get(Url); }, Ate13},
        {"GetHttps", [&] { Http.GetHttps(Url); }, So13},
        {"plain Get after it", [&] { Http.Get(Url); }, Ate13},
        {"Download of https", [&] { Http.Download(Url, Destino); }, So13},
        {"Download of HTTPS", [&] { Http.Download(Maiusculas, Destino); }, Ate13},
        {"after PostFileMultipart",
         [&] {
             Http.PostFileMultipart(Upload.Url(QStringLiteral("/u")), Arquivo);
             Http.Get(Url);
         },
         So12},
    };
    for (const Case& C : Cases) {
        // The inspecting server never completes a handshake, so each action fails, including the
        // Get after the successful upload.
        EXPECT_THROW(C.Acao(), EnHTTPErro) << C.Nome;
        ASSERT_FALSE(S.VersoesOferecidas().isEmpty()) << C.Nome;
        QList<quint16> Oferecidas = S.VersoesOferecidas().last();
        EXPECT_EQ(Oferecidas, C.Oferecidas) << C.Nome;
    }
    EXPECT_FALSE(QFile::exists(Destino));
}

TEST_F(TnHTTPTeste, ClientWorksOnAWorkerThreadAndWithTheProxySettingsLoaded) {
    TServidor S;
    S.ResponderSempre(Ok("do trabalhador"));
    QString Resultado;
    std::unique_ptr<QThread> Trabalhador(QThread::create([&] {
        // The client is created, used and destroyed on the worker thread. Nothing here supplies
        // proxy options, so loading the settings must leave a direct connection working.
        TnHTTP Http(QStringLiteral("application/json"), true);
        Resultado = Http.Get(S.Url(QStringLiteral("/t")));
    }));
    Trabalhador->start();
    // The lambda writes Resultado by reference, so the thread has to finish before the value is
    // read or the locals go out of scope.
    Trabalhador->wait();
    EXPECT_EQ(Resultado, QStringLiteral("do trabalhador"));
}

// The suite's options as the connection module would read them: the proxy of the options table.
std::atomic<int> GPortaProxy{0};
QString GServidorProxy;  // set on the test's thread before a client loads it
// Makes opening the query fail, which stands in for a database that cannot be reached.
std::atomic<bool> GProxyFalha{false};

// Stands in for the database: a query that mentions the options table gets one row, any other gets
// none. User and password are fixed, while server and port come from the globals above.
class TConsultaProxy : public nUtilProxy_U::InConsultaPrivada {
public:
    nUtilProxy_U::TnLinhasConsulta Abrir(const QString& SQL,
                                         const nUtilProxy_U::TnParametrosConsulta&) override {
        if (!SQL.contains(QStringLiteral("OPCAOSISTEMA")))
            return {};
        return {{{QStringLiteral("UTILIZAPROXY"), 2},
                 {QStringLiteral("SERVIDORPROXY"), GServidorProxy},
                 {QStringLiteral("PORTAPROXY"), GPortaProxy.load()},
                 {QStringLiteral("USUARIOPROXY"), QStringLiteral("pu")},
                 {QStringLiteral("SENHAPROXY"), QStringLiteral("ps")}}};
    }
    QVariant CodigoUsuarioLogado() const override { return 1; }
    void Confirmar() override {}
    void Desfazer() override {}
};

std::unique_ptr<nUtilProxy_U::InConsultaPrivada> AbrirConsultaProxy() {
    // The factory itself throws, so the failure happens before any query object exists.
    if (GProxyFalha)
        throw EDatabaseError(QStringLiteral("sem banco"));
    return std::make_unique<TConsultaProxy>();
}

TEST_F(TnHTTPTeste, RequestsGoThroughTheProxyOfTheOptionsWithItsCredentials) {
    TServidor Proxy;
    GPortaProxy = Proxy.Porta();
    GProxyFalha = false;
    nUtilProxy_U::AbrirConsultaPrivadaProc.Definir(&AbrirConsultaProxy);
    // The destructor resets the proxy on every way out of the test, including the early return of
    // a failed ASSERT.
    struct TLimpar {
        ~TLimpar() { nUtilProxy_U::ReiniciarProxy(); }
    } const Limpar;

    // The system proxy may come with its scheme.
    for (const QString& Servidor : {QStringLiteral("127.0.0.1"), QStringLiteral(" http://127.0.0.1")}) {
        GServidorProxy = Servidor;
        // The proxy first demands credentials with 407 and then answers. The client has to respond
        // to the demand within a single Get.
        Proxy.Responder(
            Status(407, "Proxy Authentication Required", {{"Proxy-Authenticate", "Basic realm=\"p\""}}));
        Proxy.Responder(Ok("via proxy"));
        {
            TnHTTP Http(QStringLiteral("application/json"), true);
            // Names ending in .invalid are reserved and never resolve, so an answer proves that
            // the request went through the proxy.
            EXPECT_EQ(Http.Get(QStringLiteral("http://destino.invalid/recurso")), QStringLiteral("via proxy"))
                << Servidor.toStdString();
        }
        ASSERT_FALSE(Proxy.Pedidos().isEmpty());
        const TPedido P = Proxy.Pedidos().last();
        // A proxy gets the full address in the request line and not just the path, since it has to
        // know the destination.
        EXPECT_EQ(P.Caminho, "http://destino.invalid/recurso");
        EXPECT_EQ(P.Cabecalho("Proxy-Authorization"), "Basic " + QByteArray("pu:ps").toBase64());
    }

    const qsizetype Antes = Proxy.Pedidos().size();
    TServidor Direto;
    Direto.ResponderSempre(Ok("direto"));
    {
        // The second argument decides whether the settings are loaded. With false the request goes
        // straight to the other server and the proxy's count does not move.
        TnHTTP SemProxy(QStringLiteral("application/json"), false);
        EXPECT_EQ(SemProxy.Get(Direto.Url(QStringLiteral("/r"))), QStringLiteral("direto"));
    }
    EXPECT_EQ(Proxy.Pedidos().size(), Antes) << "without loading the settings there is no proxy";

    GProxyFalha = true;
    // The error comes out of the constructor, so no client is left to use. The database's own text
    // follows on a second line.
    EXPECT_EQ(Mensagem([] { TnHTTP Http(QStringLiteral("application/json"), true); }),
              QStringLiteral("Erro ao Carregar os dados do Proxy!\r\nsem banco"));
}

TEST_F(TnHTTPTeste, RedirectFromHttpsToHttpIsRefused) {
    nUtilHTTP::DefinirArquivoAutoridades(Tls(QStringLiteral("ac.pem")));
    TServidor Seguro(TModo::Https, Tls(QStringLiteral("servidor.pem")), Tls(QStringLiteral("servidor.key")));
    TServidor Aberto;
    Aberto.ResponderSempre(Ok("aberto"));
    Seguro.Responder(Status(302, "Found", {{"Location", Aberto.Url(QStringLiteral("/claro")).toUtf8()}}));
    TnHTTP Http(QStringLiteral("application/json"), false);

    // The request carries a token, and following the redirect would move on to an unencrypted
    // connection. The client raises an error and never contacts the second server.
    EXPECT_TRUE(Mensagem([&] { Http.GetWithToken(Seguro.Url(QStringLiteral("/x")), QStringLiteral("t")); })
                    .startsWith(QStringLiteral("Redirecionamento de HTTPS para HTTP recusado: ") +
                                Aberto.Url(QStringLiteral("/claro"))));
    EXPECT_TRUE(Aberto.Pedidos().isEmpty());

    Seguro.Responder(Status(500, "Internal Server Error"));
    // This operation puts its own introduction before the status line, unlike the plain Post.
    EXPECT_EQ(Mensagem([&] {
                  Http.GetPaginaHTTPSViaPost(Seguro.Url(QStringLiteral("/pagina")), QStringLiteral("{}"));
              }),
              QStringLiteral("Erro ao recuperar informações do site: HTTP/1.1 500 Internal Server Error"));

    // A relative redirect keeps HTTPS, so it is followed as usual. This shows that the refusal
    // concerns the change of scheme and not redirects as such.
    Seguro.Responder(Status(301, "Moved", {{"Location", "/novo"}}));
    Seguro.Responder(Ok("seguido"));
    EXPECT_EQ(Http.GetHttps(Seguro.Url(QStringLiteral("/x"))), QStringLiteral("seguido"));
}

// ---- Helpers -------------------------------------------------------------------------------------

// A server that takes the connection and never answers: without a limit the client waits for
// ever; with one, each operation fails with the client's error, and the client works on.
TEST_F(TnHTTPTeste, ASilentServerFailsTheRequestOnceTheTimeoutPasses) {
    TnHTTP Http(QStringLiteral("application/json"), false);
    // Zero means no limit and is the default; a negative value is stored as zero.
    EXPECT_EQ(Http.TempoLimite(), 0);
    Http.SetTempoLimite(-5);
    EXPECT_EQ(Http.TempoLimite(), 0);
    Http.SetTempoLimite(200);
    EXPECT_EQ(Http.TempoLimite(), 200);
    httpteste::TServidorMudo Mudo;
    const QString Url = QStringLiteral("http://127.0.0.1:%1/").arg(Mudo.Porta());
    // Each kind of operation is tried with the same client, since the limit has to hold for text
    // and stream requests alike and survive each failure.
    EXPECT_THROW(Http.Get(Url), EnHTTPErro);
    EXPECT_THROW(Http.Post(Url, QStringLiteral("{}")), EnHTTPErro);
    TBytesStream Corpo(QByteArray("<x/>"));
    TMemoryStream Destino;
    EXPECT_THROW(Http.Post(Url, Corpo, Destino, QStringLiteral("text/xml")), EnHTTPErro);
    EXPECT_EQ(Http.ResponseCode(), 0);

    httpteste::TServidor Servidor;
    // The fields are given by position: status, reason, headers, body. The normal answer shows
    // that the timeouts did not leave the client unusable.
    Servidor.Responder({200, "OK", {{"Content-Type", "application/json"}}, "{\"ok\":1}"});
    EXPECT_EQ(Http.Get(Servidor.Url(QStringLiteral("/"))), QStringLiteral("{\"ok\":1}"));
}

TEST(nHTTPAjudas, DataEncodeKeepsPrintableAsciiAndEncodesTheRestAsUtf8) {
    struct Case {
        QString Entrada, Esperado;
    };
    // Each encoded character becomes the percent form of its UTF-8 bytes, so ç gives two groups
    // and the emoji four. '%' is encoded too, which means that text already encoded is encoded a
    // second time. Characters such as '/', '?' and '=' pass through, while '&' does not.
    const Case Cases[] = {
        {QStringLiteral("a b"), QStringLiteral("a%20b")},
        {QStringLiteral("ç"), QStringLiteral("%C3%A7")},
        {QStringLiteral("a&b&c"), QStringLiteral("a%26b%26c")},
        {QStringLiteral("~/x-y_z.?=+"), QStringLiteral("~/x-y_z.?=+")},
        {QStringLiteral("*#%<>[]"), QStringLiteral("%2A%23%25%3C%3E%5B%5D")},
        {QStringLiteral("\t\n"), QStringLiteral("%09%0A")},
        {QString::fromUtf8("\xF0\x9F\x98\x80"),
         QStringLiteral("%F0%9F%98%80")},              // a surrogate pair is one character
        {QString(QChar(0x80)), QString(QChar(0x80))},  // 128 is still in the copied range
        {QString(QChar(0x81)), QStringLiteral("%C2%81")},
        {QString(), QString()},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(TnHTTP::DataEncode(C.Entrada), C.Esperado) << C.Entrada.toStdString();
}

TEST(nHTTPAjudas, SupportedExtensionsIgnoreBlanksDotAndCase) {
    TnHTTP Http(QStringLiteral("application/json"), false);
    struct Case {
        QString Ext;
        bool Esperado;
    };
    // Blanks at the ends and one leading dot are dropped before the comparison. "..pdf" still has
    // a dot after that and is refused, as is an empty extension.
    const Case Cases[] = {
        {QStringLiteral(".pdf"), true},   {QStringLiteral("PDF"), true},
        {QStringLiteral(" pdf "), true},  {QStringLiteral("Jpeg"), true},
        {QStringLiteral("xwd"), true},    {QStringLiteral("exe"), false},
        {QStringLiteral("..pdf"), false}, {QString(), false},
        {QStringLiteral("htm"), false},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(Http.ExtensaoEhSuportada(C.Ext), C.Esperado) << C.Ext.toStdString();
}

TEST(nHTTPAjudas, UrlMaskingHidesOnlySecretValuesAndKeepsTheRestVerbatim) {
    struct Case {
        QString Entrada, Esperado;
    };
    // Parameter names are decoded and compared without regard to case, so client%5Fsecret counts
    // as client_secret but is printed as it was written. The password before the host is hidden
    // too. Text after '#' is not treated as parameters, and text that is no address comes back
    // unchanged.
    const Case Cases[] = {
        {QStringLiteral("http://h/p?a=1&b=%20x#f"), QStringLiteral("http://h/p?a=1&b=%20x#f")},
        {QStringLiteral("http://h/p?Senha=1&api_token=2&x=3"),
         QStringLiteral("http://h/p?Senha=****&api_token=****&x=3")},
        {QStringLiteral("https://ana:pw@h:8/p?password=a#secret=b"),
         QStringLiteral("https://ana:****@h:8/p?password=****#secret=b")},
        {QStringLiteral("http://h/p?client%5Fsecret=z"), QStringLiteral("http://h/p?client%5Fsecret=****")},
        {QStringLiteral("sem url"), QStringLiteral("sem url")},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(nUtilHTTP::MascararUrl(C.Entrada), C.Esperado) << C.Entrada.toStdString();
}

}  // namespace
