#pragma once
// The proxy the HTTP client goes through: none, the user's system proxy or the one of the
// suite's options table, with credentials from the options or from the logged-in user's row.
// Read afresh on every CarregarDadosProxy, through a private read-only query of the connection
// module (the seam below); empty while no connection module filled it.
//
//   const TConfigProxy Config = TnUtilProxy::Instance()->CarregarDadosProxy();
//
// Proxy credentials never reach logs or messages.
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <mutex>

#include "core/nUtil/Ganchos.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

struct TConfigProxy {
    QString Servidor;  // empty: no proxy
    Integer Porta = 0;
    QString Usuario;
    QString Senha;
};

namespace nUtilProxy_U {
// One row of a query: upper-case column name -> value.
using TnLinhaConsulta = QMap<QString, QVariant>;
using TnLinhasConsulta = QList<TnLinhaConsulta>;
using TnParametrosConsulta = QList<QPair<QString, QVariant>>;

// A private connection of the connection module with one read-only transaction open; freeing
// it closes the connection (rolling back what was not confirmed).
class InConsultaPrivada {
public:
    virtual ~InConsultaPrivada() = default;
    // Runs a SELECT with the named parameters (":NOME" in the text) and returns its rows.
    virtual TnLinhasConsulta Abrir(const QString& SQL, const TnParametrosConsulta& Parametros) = 0;
    // The code of the logged-in user (CODIGOUSUARIO).
    virtual QVariant CodigoUsuarioLogado() const = 0;
    virtual void Confirmar() = 0;
    virtual void Desfazer() = 0;
};

// Filled by the connection module: opens a private connection with a read-only transaction.
// Empty: no proxy is configured.
using TAbrirConsultaPrivadaRotina = std::unique_ptr<InConsultaPrivada>();
inline constinit nUtil::TGanchoRotina<TAbrirConsultaPrivadaRotina> AbrirConsultaPrivadaProc;

// Where the current user's system proxy comes from: its text ("http://host:3128"), empty when
// there is none. An empty function means the environment (ProxySistemaAmbiente).
using TFonteProxySistema = std::function<QString()>;
void DefinirFonteProxySistema(TFonteProxySistema Fonte);

// The first non-blank of https_proxy, HTTPS_PROXY, http_proxy, HTTP_PROXY, all_proxy and
// ALL_PROXY. A URL ("scheme://...") loses its user information and anything after host and
// port; other texts are given unchanged.
QString ProxySistemaAmbiente();

// Empties the seam hook, puts the system-proxy source back and forgets the held settings (for
// tests).
void ReiniciarProxy();
}  // namespace nUtilProxy_U

class TnUtilProxy : public TObject {
public:
    // The process-wide instance (created on first use, cleared by nUtil::DestruirUtilitarios).
    static TnUtilProxy* Instance();
    // Loads the settings afresh; raises "Erro ao Carregar os dados do Proxy!\r\n" + the cause.
    TConfigProxy CarregarDadosProxy();

    const char* ClassName() const override { return "TnUtilProxy"; }

private:
    friend void nUtilProxy_U::ReiniciarProxy();

    using TnLinhaConsulta = nUtilProxy_U::TnLinhaConsulta;
    using InConsultaPrivada = nUtilProxy_U::InConsultaPrivada;

    // The steps of a load; AOpcoes is the first row of the options table.
    static void LimparConfig(TConfigProxy& AConfig);
    static void CarregarProxySistema(TConfigProxy& AConfig, const TnLinhaConsulta& AOpcoes,
                                     InConsultaPrivada& AConsulta);
    static void CarregarProxyOpcoes(TConfigProxy& AConfig, const TnLinhaConsulta& AOpcoes,
                                    InConsultaPrivada& AConsulta);
    static void CarregarUsuarioProxy(TConfigProxy& AConfig, const TnLinhaConsulta& AOpcoes,
                                     InConsultaPrivada& AConsulta);
    // Both queries on the open private connection, before it is confirmed.
    static TConfigProxy Ler(InConsultaPrivada& AConsulta);

    std::mutex FLock;  // guards FConfigProxy
    TConfigProxy FConfigProxy;
};
