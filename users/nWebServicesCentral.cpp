/*
 * Calls the central server's SOAP service and turns its reply into a list of texts.
 * GetWebServicesCentral sets up a caller with an address and wraps it in a proxy; the proxy builds
 * the envelope, has Executar send it and parses the answer with LerRespostaLista. Executar settles
 * the destination first, from the service description if one is set, then runs the optional hooks
 * around Postar. XML is read through Proximo, which raises on malformed input, DTDs and entity
 * references, and reply sizes are capped by MaxResposta.
 */
#include "users/nWebServicesCentral.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <vector>

#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilHTTP.h"
#include "platform/classes/Stream.h"


namespace nWebServicesCentral {

namespace {

// Namespaces are compared as plain text. A reply whose envelope uses another SOAP version's
// namespace is refused as having no envelope.
const QString EnvSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString EncSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");

// Ends with a slash, so callers append a file name directly.
QString PastaPrograma() {
    return QFileInfo(nUtil::ArquivoPrograma()).path() + u'/';
}

// The reply read into memory, refused past MaxResposta (the transfer stops there).
class TRespostaLimitada : public TMemoryStream {
public:
    Int64 Write(const void* Buffer, Int64 Count) override {
        // Checked before the block is stored, so memory never grows past the limit; a reply of
        // exactly MaxResposta bytes still passes.
        if (Size() + Count > MaxResposta) {
            throw EnWebServicesCentral(QStringLiteral("Resposta do servidor central maior que %1 bytes.").arg(MaxResposta));
        }
        return TMemoryStream::Write(Buffer, Count);
    }
    QByteArray Bytes() const { return QByteArray(static_cast<const char*>(Memory()), FData.size()); }
};

// A reader that refuses what could make it resolve anything: a DTD or an entity reference.
void Verificar(const QXmlStreamReader& R) {
    if (R.tokenType() == QXmlStreamReader::DTD || R.tokenType() == QXmlStreamReader::EntityReference) {
        throw EnWebServicesCentral(QStringLiteral("Resposta do servidor central com DTD ou entidade."));
    }
}

void FalhaXml(const QXmlStreamReader& R) {
    throw EnWebServicesCentral(QStringLiteral("Resposta do servidor central inválida: %1 (linha %2)")
                                   .arg(R.errorString())
                                   .arg(R.lineNumber()));
}

// Advances one token; false at the end of the document. Errors, including a document cut off
// early, raise here, so loops built on it need no check of their own.
bool Proximo(QXmlStreamReader& R) {
    R.readNext();
    Verificar(R);
    if (R.hasError()) {
        FalhaXml(R);
    }
    return !R.atEnd();
}

// The text of an element and its descendants; the reader ends on its end tag.
QString TextoElemento(QXmlStreamReader& R) {
    QString Texto;
    // The reader already stands on the element's start tag, hence 1. For <a>x<b>y</b></a> the
    // level goes 1, 2, 1, 0 and the text is "xy".
    int Nivel = 1;
    while (Nivel > 0 && Proximo(R)) {
        if (R.isStartElement()) {
            ++Nivel;
        } else if (R.isEndElement()) {
            --Nivel;
        } else if (R.isCharacters()) {
            Texto += R.text();
        }
    }
    return Texto;
}

// Leaves the reader on the end tag, where the search for the next sibling has to resume.
void PularElemento(QXmlStreamReader& R) {
    (void)TextoElemento(R);
}

}  // namespace

QString HostPadrao() {
    return qEnvironmentVariable("TARNEX_SERVIDOR_CENTRAL").trimmed();
}

// The limit in milliseconds, from a variable given in seconds: "20" gives 20000. Unset,
// non-numeric, zero, negative or above 3600 falls back to 15000.
Integer TempoLimitePadrao() {
    constexpr Integer Padrao = 15;
    bool Ok = false;
    const Integer Segundos = qEnvironmentVariable("TARNEX_SERVIDOR_CENTRAL_TEMPO").trimmed().toInt(&Ok);
    return (Ok && Segundos > 0 && Segundos <= 3600 ? Segundos : Padrao) * 1000;
}

// Builds the address from the environment variable and the text file beside the program. Either
// one is enough; with both, the file's host wins, so "alfa" in the variable and "beta" in the file
// give an address on beta. With neither the result is empty, which Executar reports as not
// configured.
QString EnderecoPadrao(bool AComDescricao) {
    const QString Padrao = HostPadrao();
    const QString Arquivo = PastaPrograma() + QStringLiteral("servidorcentral.txt");
    QString Substituto;
    if (QFileInfo(Arquivo).isFile()) {
        // An editor's line break would end up in the host.
        Substituto = nUtilArquivo::LerArquivo(Arquivo).trimmed();
    }
    const QString Host = Padrao.isEmpty() ? Substituto : Padrao;
    if (Host.isEmpty()) {
        return QString();
    }
    QString Endereco = QStringLiteral("http://") + Host +
                       (AComDescricao ? QStringLiteral("/?r=webservices") : QStringLiteral("/?r=webservices/schema&ws=1"));
    if (!Padrao.isEmpty() && !Substituto.isEmpty()) {
        Endereco.replace(Padrao, Substituto, Qt::CaseInsensitive);
    }
    return Endereco;
}

QString SoapAction(const QString& AOperacao) {
    return Namespace + u'#' + AOperacao;
}

QByteArray MontarRequisicao(const QString& AOperacao) {
    QByteArray Saida;
    QXmlStreamWriter W(&Saida);
    W.writeStartDocument();
    // Declarations written before the first start element are attached to that element, so these
    // prefixes end up on Envelope.
    W.writeNamespace(EnvSoap, QStringLiteral("SOAP-ENV"));
    W.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("xsd"));
    W.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    W.writeNamespace(EncSoap, QStringLiteral("SOAP-ENC"));
    W.writeStartElement(EnvSoap, QStringLiteral("Envelope"));
    W.writeStartElement(EnvSoap, QStringLiteral("Body"));
    W.writeAttribute(EnvSoap, QStringLiteral("encodingStyle"), EncSoap);
    // Written while the Body start tag is still open, so NS1 is declared there and serves the
    // operation element inside it.
    W.writeNamespace(Namespace, QStringLiteral("NS1"));
    // The operation takes no parameters, so an empty element is the whole call.
    W.writeEmptyElement(Namespace, AOperacao);
    W.writeEndElement();
    W.writeEndElement();
    W.writeEndDocument();
    return Saida;
}

QStringList LerRespostaLista(const QByteArray& AResposta) {
    // Checked here too, because a fault body returned by Postar has not passed through
    // TRespostaLimitada.
    if (AResposta.size() > MaxResposta) {
        throw EnWebServicesCentral(QStringLiteral("Resposta do servidor central maior que %1 bytes.").arg(MaxResposta));
    }
    QXmlStreamReader R(AResposta);
    // The next child element of the current one; false at the current one's end.
    const auto ProximoFilho = [&R]() {
        while (Proximo(R)) {
            if (R.isStartElement()) {
                return true;
            }
            if (R.isEndElement()) {
                return false;
            }
        }
        return false;
    };
    const auto Sem = [](const char* Oque) {
        return EnWebServicesCentral(QStringLiteral("Resposta do servidor central sem ") + QLatin1String(Oque) + u'.');
    };
    if (!ProximoFilho() || R.name() != u"Envelope" || R.namespaceUri() != EnvSoap) {
        throw Sem("envelope");
    }
    bool Corpo = false;
    // Elements before Body, such as a Header, are skipped whole. On leaving with Corpo set, the
    // reader stands on Body's start tag.
    while (!Corpo && ProximoFilho()) {
        Corpo = R.name() == u"Body" && R.namespaceUri() == EnvSoap;
        if (!Corpo) {
            PularElemento(R);
        }
    }
    // Moves on to Body's first child, which is either a fault or the operation's response; an
    // empty Body is an error.
    if (!Corpo || !ProximoFilho()) {
        throw Sem("resultado");
    }
    if (R.name() == u"Fault" && R.namespaceUri() == EnvSoap) {
        QString Texto;
        while (ProximoFilho()) {
            const bool EhTexto = R.name() == u"faultstring";
            // Read for other children as well, to bring the reader to their end tag before the
            // next search.
            const QString T = TextoElemento(R);
            if (EhTexto) {
                Texto = T.trimmed();
            }
        }
        throw EnWebServicesCentral(QStringLiteral("Falha SOAP do servidor central: ") + Texto);
    }
    // <operation>Response > return > one element per text.
    QStringList Lista;
    // The first step enters the return element, the inner loop its children. Their names are not
    // checked. Texts are kept untrimmed and empty elements count, so <i>A</i><i/> gives "A" and
    // "". A response without children gives an empty list.
    if (ProximoFilho()) {
        while (ProximoFilho()) {
            Lista.append(TextoElemento(R));
        }
    }
    // The rest must be well-formed too.
    while (Proximo(R)) {
    }
    return Lista;
}

// ---- Caller -------------------------------------------------------------------------------------

TnChamadorSOAP::TnChamadorSOAP() = default;
TnChamadorSOAP::~TnChamadorSOAP() = default;

// Sends one request and returns the raw reply. An HTTP error with a body is returned like a normal
// reply, so that LerRespostaLista can raise the fault text; one without a body is raised again.
QByteArray TnChamadorSOAP::Postar(const QString& AUrl, const QString& AOperacao, const QByteArray& ARequisicao) {
    TnHTTP Http(QStringLiteral("text/xml"), true);
    Http.SetTempoLimite(TempoLimitePadrao());
    Http.AddToHeader(QStringLiteral("SOAPAction"), u'"' + SoapAction(AOperacao) + u'"');
    TBytesStream Corpo(ARequisicao);
    TRespostaLimitada Resposta;
    try {
        Http.Post(AUrl, Corpo, Resposta, QStringLiteral("text/xml; charset=utf-8"));
    } catch (const EnHTTPErroProtocolo& E) {
        // A fault comes with a server error; its envelope says why.
        if (E.ErrorMessage().isEmpty()) {
            throw;
        }
        return E.ErrorMessage().toUtf8();
    }
    return Resposta.Bytes();
}

// Finds the address in the service description by walking its service, port and address elements
// in document order. An empty Service or Port matches any name.
QString TnChamadorSOAP::EnderecoDaDescricao() {
    TnHTTP Http(QStringLiteral("text/xml"), true);
    Http.SetTempoLimite(TempoLimitePadrao());
    const QByteArray Descricao = Http.Get(WSDLLocation, false, nullptr, QStringLiteral("text/xml")).toUtf8();
    if (Descricao.size() > MaxResposta) {
        throw EnWebServicesCentral(QStringLiteral("Descrição do serviço maior que %1 bytes.").arg(MaxResposta));
    }
    QXmlStreamReader R(Descricao);
    bool NoServico = Service.isEmpty();
    bool NaPorta = false;
    while (Proximo(R)) {
        if (!R.isStartElement()) {
            continue;
        }
        const QString Nome = R.attributes().value(QStringLiteral("name")).toString();
        if (R.name() == u"service") {
            // Set again at each service and port start tag, so an address counts only after a
            // matching port of a matching service. Names are compared without prefix and in full,
            // so portType is not taken for port.
            NoServico = Service.isEmpty() || Nome == Service;
        } else if (R.name() == u"port") {
            NaPorta = NoServico && (Port.isEmpty() || Nome == Port);
        } else if (R.name() == u"address" && NaPorta) {
            return R.attributes().value(QStringLiteral("location")).toString();
        }
    }
    throw EnWebServicesCentral(QStringLiteral("Endereço do serviço não encontrado em ") + WSDLLocation);
}

QByteArray TnChamadorSOAP::Executar(const QString& AOperacao, const QByteArray& ARequisicao) {
    const QString Destino = WSDLLocation.isEmpty() ? Url : EnderecoDaDescricao();
    // Covers both an unset Url and a description whose address has no location. It comes before
    // the hooks, so nothing is logged for a call that cannot be sent.
    if (Destino.isEmpty()) {
        throw EnWebServicesCentral(QStringLiteral("Servidor central não configurado."));
    }
    if (OnBeforeExecute) {
        OnBeforeExecute(AOperacao, ARequisicao);
    }
    // When this raises, the after hook does not run. A fault returned as a body does reach it.
    const QByteArray Resposta = Postar(Destino, AOperacao, ARequisicao);
    if (OnAfterExecute) {
        OnAfterExecute(AOperacao, Resposta);
    }
    return Resposta;
}

// ---- Logger -------------------------------------------------------------------------------------

TTesteSOAP::TTesteSOAP(TnChamadorSOAP* AChamador, const QString& APasta) {
    FPathLog = APasta;
    // The default folder is created here; a folder passed in is used as given and must exist, or
    // Gravar raises.
    if (FPathLog.trimmed().isEmpty()) {
        FPathLog = PastaPrograma() + QStringLiteral("temp/");
        QDir().mkpath(FPathLog);
    } else if (!FPathLog.endsWith(u'/')) {
        FPathLog += u'/';
    }
    // The hooks capture this object, so it must outlive the caller's last Executar. Earlier hooks
    // of the caller are replaced.
    AChamador->OnBeforeExecute = [this](const QString& O, const QByteArray& T) { OnBeforeExecute(O, T); };
    AChamador->OnAfterExecute = [this](const QString& O, const QByteArray& T) { OnAfterExecute(O, T); };
}

namespace {
void Gravar(const QString& Arquivo, const QByteArray& Texto) {
    QFile F(Arquivo);
    // A short write counts as failure. The exception leaves through the hook, so an unwritable
    // request file stops the call before it is sent.
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Texto) != Texto.size()) {
        throw EnWebServicesCentral(QStringLiteral("Não foi possível gravar ") + Arquivo + QStringLiteral(": ") +
                                   F.errorString());
    }
}
}  // namespace

void TTesteSOAP::OnBeforeExecute(const QString& AOperacao, const QByteArray& ATexto) {
    // One file per operation: a new call overwrites the request of the previous one.
    Gravar(FPathLog + QStringLiteral("requisicao_soap_") + AOperacao + QStringLiteral(".xml"), ATexto);
}

void TTesteSOAP::OnAfterExecute(const QString& AOperacao, const QByteArray& ATexto) {
    Gravar(FPathLog + QStringLiteral("resposta_soap_") + AOperacao + QStringLiteral(".xml"), ATexto);
}

// ---- Proxy --------------------------------------------------------------------------------------

namespace {

class TWebServicesCentral : public WebServicesCentral {
public:
    TWebServicesCentral(TnChamadorSOAP* AChamador, std::unique_ptr<TnChamadorSOAP> APropio)
        : FChamador(AChamador), FProprio(std::move(APropio)) {}

    QStringList ListarPerfilAcesso() override {
        const QString Operacao = QStringLiteral("ListarPerfilAcesso");
        return LerRespostaLista(FChamador->Executar(Operacao, MontarRequisicao(Operacao)));
    }

private:
    // Points to FProprio's object or to one supplied from outside, which must then outlive the
    // proxy.
    TnChamadorSOAP* FChamador;
    std::unique_ptr<TnChamadorSOAP> FProprio;
};

}  // namespace

std::unique_ptr<WebServicesCentral> GetWebServicesCentral(bool AUsarDescricao, const QString& AEndereco,
                                                          TnChamadorSOAP* AChamador) {
    std::unique_ptr<TnChamadorSOAP> Proprio;
    if (AChamador == nullptr) {
        Proprio = std::make_unique<TnChamadorSOAP>();
        AChamador = Proprio.get();
    }
    const QString Endereco = AEndereco.isEmpty() ? EnderecoPadrao(AUsarDescricao) : AEndereco;
    // Executar looks at WSDLLocation first and uses Url when that is empty, so the mode is chosen
    // by which of the two is filled.
    if (AUsarDescricao) {
        AChamador->WSDLLocation = Endereco;
        AChamador->Service = Servico;
        AChamador->Port = Porta;
    } else {
        AChamador->Url = Endereco;
    }
    // The mere presence of this file turns logging on; its content is not read.
    if (QFileInfo(PastaPrograma() + QStringLiteral("testando_servidorcentral")).isFile()) {
        // Loggers live until the program ends, as the callers they hook may.
        static std::vector<std::unique_ptr<TTesteSOAP>> Loggers;
        Loggers.push_back(std::make_unique<TTesteSOAP>(AChamador, QString()));
    }
    // Moving the unique_ptr does not move the caller object, so the raw pointer passed beside it
    // remains valid.
    return std::make_unique<TWebServicesCentral>(AChamador, std::move(Proprio));
}

}  // namespace nWebServicesCentral
