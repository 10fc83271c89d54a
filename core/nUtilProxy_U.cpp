/*
 * Works out the proxy for the HTTP client on each load. The held settings are emptied, then one
 * private connection reads the options row, which picks the system proxy, the configured one or
 * none, with the credentials laid over it last. Both queries run before the connection is
 * confirmed, and the result is stored only after that. Three mutexes guard the instance pointer,
 * the system-proxy source and the held settings; no query runs under them.
 */
#include "core/nUtilProxy_U.h"

#include <QUrl>
#include <QtGlobal>
#include <exception>

#include "core/nUtil/Utilitarios.h"
#include "core/nUtilConfig.h"
#include "platform/db/DB.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

namespace {

using nUtilProxy_U::InConsultaPrivada;
using nUtilProxy_U::TnLinhaConsulta;
using nUtilProxy_U::TnLinhasConsulta;

const QString SQLOpcoes = QStringLiteral(
    "select UTILIZAPROXY, SERVIDORPROXY, PORTAPROXY, USUARIOPROXY, SENHAPROXY from OPCAOSISTEMA ");
const QString SQLUsuario =
    QStringLiteral("select USUARIOPROXY, SENHAPROXY from USUARIO where CODIGOUSUARIO = :CODIGOUSUARIO");

constexpr Integer UsarProxySistema = 1;
constexpr Integer UsarProxyOpcoes = 2;

std::mutex LockInstancia;
TnUtilProxy* Instancia = nullptr;

std::mutex LockFonte;
nUtilProxy_U::TFonteProxySistema FonteProxySistema;

QString ProxySistema() {
    // The source is copied under the lock and called after its release, so a slow source, or one
    // that calls DefinirFonteProxySistema itself, does not block on LockFonte.
    nUtilProxy_U::TFonteProxySistema Fonte;
    {
        const std::lock_guard<std::mutex> Guarda(LockFonte);
        Fonte = FonteProxySistema;
    }
    return Fonte ? Fonte() : nUtilProxy_U::ProxySistemaAmbiente();
}

// The column's value: the name as given, then in upper case; unknown names are the dataset's
// field-not-found error.
const QVariant& Campo(const TnLinhaConsulta& ALinha, const QString& ANome) {
    // Rows are keyed in upper case, so a mixed-case name is found on the second try. The result
    // refers into ALinha, which must outlive it, and the error call has to raise, since the end
    // iterator would be dereferenced otherwise.
    auto It = ALinha.constFind(ANome);
    if (It == ALinha.constEnd())
        It = ALinha.constFind(ANome.toUpper());
    if (It == ALinha.constEnd())
        rtl::DatabaseErrorFmt(rtl::dbmsg::SFieldNotFound, {ANome});
    return *It;
}

// As a typed field reads them: null is '' and 0; a text column read as an integer must hold one.
QString ComoTexto(const QVariant& AValor) {
    return rtl::VarToStr(AValor);
}
Integer ComoInteiro(const QVariant& AValor) {
    // Tested first so that a missing number becomes 0: a null UTILIZAPROXY selects no proxy and a
    // null PORTAPROXY means port 0.
    if (rtl::VarIsClear(AValor) || rtl::VarIsNull(AValor))
        return 0;
    if (rtl::VarIsStr(AValor))
        return rtl::StrToInt(rtl::VarToStr(AValor));
    return rtl::VarToInt(AValor);
}

// A failed rollback must not hide the cause being raised; the connection is freed anyway.
void DesfazerSemFalhar(InConsultaPrivada* AConsulta) noexcept {
    // Null when the opening call itself threw, before there was anything to roll back.
    if (AConsulta == nullptr)
        return;
    try {
        AConsulta->Desfazer();
    } catch (...) {
    }
}

}  // namespace

namespace nUtilProxy_U {

void DefinirFonteProxySistema(TFonteProxySistema Fonte) {
    const std::lock_guard<std::mutex> Guarda(LockFonte);
    FonteProxySistema = std::move(Fonte);
}

QString ProxySistemaAmbiente() {
    static const char* const Nomes[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                        "HTTP_PROXY",  "all_proxy",   "ALL_PROXY"};
    for (const char* Nome : Nomes) {
        const QString Valor = qEnvironmentVariable(Nome);
        // A blank variable does not end the search: with https_proxy set to spaces, HTTPS_PROXY
        // unset and http_proxy set to "host:3128", the answer is "host:3128".
        if (rtl::Trim(Valor).isEmpty())
            continue;
        if (!Valor.contains(QStringLiteral("://")))
            return Valor;
        // Only scheme, host and port: credentials and paths stay out of the server text.
        const QUrl Url(Valor.trimmed(), QUrl::StrictMode);
        if (!Url.isValid() || Url.host().isEmpty())
            return Valor;
        return Url
            .adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
            .toString(QUrl::FullyEncoded);
    }
    return {};
}

void ReiniciarProxy() {
    AbrirConsultaPrivadaProc.Limpar();
    DefinirFonteProxySistema({});
    TnUtilProxy* Atual = nullptr;
    {
        const std::lock_guard<std::mutex> Guarda(LockInstancia);
        Atual = Instancia;
    }
    // Just an existing instance is reset; none is created for it. LockInstancia is already
    // released here, so it is not held while waiting for FLock.
    if (Atual != nullptr) {
        const std::lock_guard<std::mutex> Guarda(Atual->FLock);
        Atual->FConfigProxy = TConfigProxy();
    }
}

}  // namespace nUtilProxy_U

TnUtilProxy* TnUtilProxy::Instance() {
    const std::lock_guard<std::mutex> Guarda(LockInstancia);
    return Instancia != nullptr ? Instancia : nUtil::CriarUtilitario(Instancia);
}

TConfigProxy TnUtilProxy::CarregarDadosProxy() {
    TConfigProxy Config;
    LimparConfig(Config);
    {
        // Emptied before anything can fail, so a disabled proxy, a missing connection or an error
        // leaves the held settings empty instead of stale.
        const std::lock_guard<std::mutex> Guarda(FLock);
        FConfigProxy = Config;
    }
    if (nUtilConfig::nConfig().DesativarProxy())
        return Config;

    // Opening the private connection starts its read-only transaction; freeing it closes it.
    std::unique_ptr<InConsultaPrivada> Consulta;
    // Consulta is declared outside the try so that the handlers can still roll it back. A failing
    // Confirmar lands there too, and the settings just read are then not stored.
    try {
        Consulta = nUtilProxy_U::AbrirConsultaPrivadaProc();
        if (Consulta == nullptr)
            return Config;
        Config = Ler(*Consulta);
        Consulta->Confirmar();
    } catch (const std::exception& E) {
        DesfazerSemFalhar(Consulta.get());
        const auto* Rtl = dynamic_cast<const Exception*>(&E);
        const QString Causa = Rtl != nullptr ? Rtl->Message() : QString::fromUtf8(E.what());
        throw Exception(QStringLiteral("Erro ao Carregar os dados do Proxy!\r\n") + Causa);
    } catch (...) {
        DesfazerSemFalhar(Consulta.get());
        // What does not derive from std::exception has no text to quote, so it goes on unchanged,
        // without the prefix.
        throw;
    }
    {
        const std::lock_guard<std::mutex> Guarda(FLock);
        FConfigProxy = Config;
    }
    return Config;
}

void TnUtilProxy::LimparConfig(TConfigProxy& AConfig) {
    AConfig.Servidor.clear();
    AConfig.Usuario.clear();
    AConfig.Senha.clear();
    AConfig.Porta = 0;
}

TConfigProxy TnUtilProxy::Ler(InConsultaPrivada& AConsulta) {
    TConfigProxy Config;
    const TnLinhasConsulta Opcoes = AConsulta.Abrir(SQLOpcoes, {});
    if (Opcoes.isEmpty())
        return Config;
    const TnLinhaConsulta& Linha = Opcoes.first();
    // 1 takes the system proxy and 2 the one in the options row; other codes, including a null
    // read as 0, leave the settings empty.
    switch (ComoInteiro(Campo(Linha, QStringLiteral("UTILIZAPROXY")))) {
        case UsarProxySistema:
            CarregarProxySistema(Config, Linha, AConsulta);
            break;
        case UsarProxyOpcoes:
            CarregarProxyOpcoes(Config, Linha, AConsulta);
            break;
        default:
            break;
    }
    return Config;
}

void TnUtilProxy::CarregarProxySistema(TConfigProxy& AConfig, const TnLinhaConsulta& AOpcoes,
                                       InConsultaPrivada& AConsulta) {
    const QString Proxy = ProxySistema();
    if (Proxy.isEmpty())
        return;
    QString Copia = rtl::LowerCase(Proxy);
    Copia = rtl::StringReplace(Copia, QStringLiteral("https:"), QString(), {rtl::rfReplaceAll});
    Copia = rtl::StringReplace(Copia, QStringLiteral("http:"), QString(), {rtl::rfReplaceAll});
    const Integer Dois = rtl::Pos(QStringLiteral(":"), Copia);
    if (Dois == 0) {
        AConfig.Servidor = Proxy;
        AConfig.Porta = 0;
    } else {
        AConfig.Porta = rtl::StrToIntDef(rtl::Copy(Copia, Dois + 1, Copia.size()), 0);
        AConfig.Servidor = rtl::StringReplace(Proxy, QStringLiteral(":") + rtl::IntToStr(AConfig.Porta),
                                              QString(), {rtl::rfReplaceAll});
    }
    CarregarUsuarioProxy(AConfig, AOpcoes, AConsulta);
}

void TnUtilProxy::CarregarProxyOpcoes(TConfigProxy& AConfig, const TnLinhaConsulta& AOpcoes,
                                      InConsultaPrivada& AConsulta) {
    AConfig.Servidor = ComoTexto(Campo(AOpcoes, QStringLiteral("SERVIDORPROXY")));
    AConfig.Porta = ComoInteiro(Campo(AOpcoes, QStringLiteral("PORTAPROXY")));
    CarregarUsuarioProxy(AConfig, AOpcoes, AConsulta);
}

void TnUtilProxy::CarregarUsuarioProxy(TConfigProxy& AConfig, const TnLinhaConsulta& AOpcoes,
                                       InConsultaPrivada& AConsulta) {
    // The options credentials are the default and stay when the user has no row.
    AConfig.Usuario = ComoTexto(Campo(AOpcoes, QStringLiteral("USUARIOPROXY")));
    AConfig.Senha = ComoTexto(Campo(AOpcoes, QStringLiteral("SENHAPROXY")));
    const TnLinhasConsulta Usuario =
        AConsulta.Abrir(SQLUsuario, {{QStringLiteral("CODIGOUSUARIO"), AConsulta.CodigoUsuarioLogado()}});
    if (Usuario.isEmpty())
        return;
    const QString Nome = ComoTexto(Campo(Usuario.first(), QStringLiteral("USUARIOPROXY")));
    const QString Senha = ComoTexto(Campo(Usuario.first(), QStringLiteral("SENHAPROXY")));
    // The user's pair replaces the default when both parts are non-blank, so a name is never
    // joined with the password of another source. The test trims, but the stored values keep their
    // blanks.
    if (!rtl::Trim(Nome).isEmpty() && !rtl::Trim(Senha).isEmpty()) {
        AConfig.Usuario = Nome;
        AConfig.Senha = Senha;
    }
}
