#pragma once
// The client of the central server's SOAP service, as far as these programs use it: the access
// profiles of the customer area (ListarPerfilAcesso), read by the rights catalogue.
//
//   auto Ws = nWebServicesCentral::GetWebServicesCentral(false, QString(), nullptr);
//   const QStringList Perfis = Ws->ListarPerfilAcesso();       // {"Financeiro:Leitura", ...}
//
// The endpoint is plain HTTP on the central server's host: the installation setting
// TARNEX_SERVIDOR_CENTRAL (the default host); the text of "servidorcentral.txt" in the program
// folder replaces that host in the address (any case), or is the host while the setting is
// empty; with neither there is no address and the call raises. The service carries no
// credentials. With the marker "testando_servidorcentral" in the program folder every request
// and response is written to "temp/" below it. Replies over 1 MB, not well-formed, carrying a DTD
// or an entity reference, or a SOAP fault raise EnWebServicesCentral; network errors raise the
// HTTP client's, also when nothing arrives for TempoLimitePadrao. Main thread.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TnHTTP;

TARNEX_DECLARE_EXCEPTION(EnWebServicesCentral, Exception)

namespace nWebServicesCentral {

inline const QString Namespace = QStringLiteral("urn:WebServicesControllerwsdl");
inline const QString Servico = QStringLiteral("WebServicesControllerService");
inline const QString Porta = QStringLiteral("WebServicesControllerPort");
// The largest reply read.
inline constexpr qint64 MaxResposta = 1024 * 1024;

// The central server's default host (TARNEX_SERVIDOR_CENTRAL); empty when not set.
QString HostPadrao();
// How long a call may wait for the central server without receiving anything, in ms: the
// installation setting TARNEX_SERVIDOR_CENTRAL_TEMPO in seconds (1 to 3600); 15 s when not set
// or out of range.
Integer TempoLimitePadrao();
// "http://" + host + "/?r=webservices/schema&ws=1" (AComDescricao: "/?r=webservices"), the
// host replaced as the file "servidorcentral.txt" says; empty without a host.
QString EnderecoPadrao(bool AComDescricao);
// "urn:WebServicesControllerwsdl#" + operation.
QString SoapAction(const QString& AOperacao);

// The request of an operation without parameters, and the texts of the string array of a reply.
QByteArray MontarRequisicao(const QString& AOperacao);
QStringList LerRespostaLista(const QByteArray& AResposta);

// The HTTP caller: posts envelopes to Url (or, with WSDLLocation set, to the address the
// description gives for Service and Port) and tells the hooks before and after each call.
class TnChamadorSOAP {
public:
    TnChamadorSOAP();
    ~TnChamadorSOAP();
    TnChamadorSOAP(const TnChamadorSOAP&) = delete;
    TnChamadorSOAP& operator=(const TnChamadorSOAP&) = delete;

    QString Url;
    QString WSDLLocation;
    QString Service;
    QString Port;
    // Operation name, request or response bytes.
    std::function<void(const QString& AOperacao, const QByteArray& ATexto)> OnBeforeExecute;
    std::function<void(const QString& AOperacao, const QByteArray& ATexto)> OnAfterExecute;

    // The reply's body; a SOAP fault's body comes back too (the status is not checked).
    QByteArray Executar(const QString& AOperacao, const QByteArray& ARequisicao);

private:
    QString EnderecoDaDescricao();
    QByteArray Postar(const QString& AUrl, const QString& AOperacao, const QByteArray& ARequisicao);
};

class WebServicesCentral {
public:
    virtual ~WebServicesCentral() = default;
    virtual QStringList ListarPerfilAcesso() = 0;
};

// Hooks itself into a caller and writes each request and response to PathLog:
// "requisicao_soap_" / "resposta_soap_" + operation + ".xml", overwritten; a failed write fails
// the call. A blank folder is "temp/" below the program folder, made when missing. It must
// outlive the caller's calls.
class TTesteSOAP {
public:
    TTesteSOAP(TnChamadorSOAP* AChamador, const QString& APasta);
    const QString& PathLog() const { return FPathLog; }
    void OnBeforeExecute(const QString& AOperacao, const QByteArray& ATexto);
    void OnAfterExecute(const QString& AOperacao, const QByteArray& ATexto);

private:
    QString FPathLog;
};

// The proxy. An empty address is the default endpoint (the description's with AUsarDescricao).
// Without a caller one is made and owned by the proxy.
std::unique_ptr<WebServicesCentral> GetWebServicesCentral(bool AUsarDescricao, const QString& AEndereco,
                                                          TnChamadorSOAP* AChamador);

}  // namespace nWebServicesCentral
