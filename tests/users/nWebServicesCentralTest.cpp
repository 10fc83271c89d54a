// The central server's access profiles against a SOAP server of the test on 127.0.0.1: the
// endpoint and its host file, the envelope and its action, the request logger, the replies the
// reader refuses (malformed, DTD and entities, over 1 MB, faults) and the profiles in the rights
// catalogue, where every failure of the server is silent.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <memory>

#include "core/nUtil/Produto.h"
#include "core/nUtilModulo.h"
#include "forms/nFormsInicializacao.h"
#include "tests/core/HttpServidorTeste.h"
#include "tests/support/TestUtil.h"
#include "tests/users/ModulosTeste.h"
#include "ui/nActionList_U.h"
#include "users/nDMDireitoUsuario_U.h"
#include "users/nDadosDireito_U.h"
#include "users/nWebServicesCentral.h"

namespace {

using nWebServicesCentral::GetWebServicesCentral;

// Builds a whole reply document around Corpo. The XML declaration is exactly 38 characters long,
// and the DTD case below cuts it off with mid(38), so a change to the declaration has to be
// matched there.
QByteArray Envelope(const QByteArray& Corpo) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:ns1=\"urn:WebServicesControllerwsdl\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<SOAP-ENV:Body>" +
           Corpo + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// Items go in as raw markup, not as text to be escaped. That lets a test pass "A &amp; B" for an
// escaped ampersand or "&e;" for an entity reference. An empty list still gives a well-formed
// reply with an empty return element.
QByteArray Perfis(const QList<QByteArray>& Itens) {
    QByteArray Corpo = "<ns1:ListarPerfilAcessoResponse><return xsi:type=\"ns1:stringArray\">";
    for (const QByteArray& I : Itens) {
        Corpo += "<item xsi:type=\"xsd:string\">" + I + "</item>";
    }
    return Envelope(Corpo + "</return></ns1:ListarPerfilAcessoResponse>");
}

// Any status other than 200 gets the reason text of a server error. The content type stays XML in
// both cases, because a SOAP fault also carries an envelope.
httpteste::TResposta Resposta(const QByteArray& Corpo, int Status = 200) {
    httpteste::TResposta R;
    R.Status = Status;
    R.Motivo = Status == 200 ? "OK" : "Internal Server Error";
    R.Cabecalhos = {{"Content-Type", "text/xml; charset=utf-8"}};
    R.Corpo = Corpo;
    return R;
}

// Each test gets its own program folder, its own server and a host setting, so nothing written by
// one test is seen by the next. The setting is a member and is therefore in place before SetUp
// runs.
class nWebServicesCentralTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Pasta.isValid());
        // The path itself need not exist. What matters is its folder, where the code under test
        // looks for servidorcentral.txt, the logging marker and the temp folder.
        nUtil::DefinirArquivoPrograma(Pasta.path() + QStringLiteral("/Programa"));
    }
    void TearDown() override { nUtil::DefinirArquivoPrograma(QString()); }

    QString Arquivo(const QString& Nome) const { return Pasta.path() + u'/' + Nome; }
    // The default host is a name that does not resolve; the file points at the test's server.
    void ApontarServidor() {
        // The CR LF after the port has to be dropped by the reader of the file: the endpoint test
        // expects the port to be followed directly by "/?r=".
        testutil::WriteAll(Arquivo(QStringLiteral("servidorcentral.txt")),
                           QStringLiteral("127.0.0.1:%1\r\n").arg(Servidor.Porta()).toUtf8());
    }

    QTemporaryDir Pasta;
    httpteste::TServidor Servidor;
    // The top-level name "invalid" is reserved and never resolves, so a test that did not point at
    // its own server would fail instead of reaching a real host. The mixed case shows that the
    // host is used as written.
    testutil::TScopedEnv Host{"TARNEX_SERVIDOR_CENTRAL", QStringLiteral("Central.Exemplo.INVALID")};
};

TEST_F(nWebServicesCentralTest, EndpointFromTheSettingAndTheHostFile) {
    // The flag chooses the query: false asks for webservices/schema with ws=1, true for plain
    // webservices. The host is the same for both.
    EXPECT_EQ(nWebServicesCentral::EnderecoPadrao(false),
              QStringLiteral("http://Central.Exemplo.INVALID/?r=webservices/schema&ws=1"));
    EXPECT_EQ(nWebServicesCentral::EnderecoPadrao(true), QStringLiteral("http://Central.Exemplo.INVALID/?r=webservices"));
    ApontarServidor();
    // Setting and file are both present here, and the file wins.
    EXPECT_EQ(nWebServicesCentral::EnderecoPadrao(false),
              QStringLiteral("http://127.0.0.1:%1/?r=webservices/schema&ws=1").arg(Servidor.Porta()));
    {
        // Without the setting the file's text is the host; with neither there is no address.
        testutil::TScopedEnv SemHost("TARNEX_SERVIDOR_CENTRAL", QString());
        EXPECT_EQ(nWebServicesCentral::EnderecoPadrao(true),
                  QStringLiteral("http://127.0.0.1:%1/?r=webservices").arg(Servidor.Porta()));
        // SemHost is still alive at this point, so removing the file takes away the last source of
        // a host.
        QFile::remove(Arquivo(QStringLiteral("servidorcentral.txt")));
        EXPECT_TRUE(nWebServicesCentral::EnderecoPadrao(false).isEmpty());
        // The lambda covers both fetching the service and calling it, so the test does not depend
        // on which of the two raises the error.
        EXPECT_EQ(testutil::RaisedMessage([] { GetWebServicesCentral(false, QString(), nullptr)->ListarPerfilAcesso(); }),
                  QStringLiteral("Servidor central não configurado."));
    }
}

TEST_F(nWebServicesCentralTest, ProfilesComeFromTheEnvelopeAndAreLoggedOnRequest) {
    ApontarServidor();
    // An empty file is enough to switch the request logger on, since only its presence counts. It
    // has to exist before the call is made.
    testutil::WriteAll(Arquivo(QStringLiteral("testando_servidorcentral")), "");
    // The reply is queued first because the call below waits for it. The third profile checks
    // decoding: "A &amp; B" on the wire must come back as "A & B".
    Servidor.Responder(Resposta(Perfis({"Financeiro:Leitura", "Fiscal:Total", "A &amp; B"})));
    const QStringList Lidos = GetWebServicesCentral(false, QString(), nullptr)->ListarPerfilAcesso();
    EXPECT_EQ(Lidos, (QStringList{QStringLiteral("Financeiro:Leitura"), QStringLiteral("Fiscal:Total"),
                                  QStringLiteral("A & B")}));

    // Exactly one request means that the client posts the operation directly, without fetching a
    // service description first.
    const QList<httpteste::TPedido> Pedidos = Servidor.Pedidos();
    ASSERT_EQ(Pedidos.size(), 1);
    EXPECT_EQ(Pedidos[0].Metodo, "POST");
    EXPECT_EQ(Pedidos[0].Caminho, "/?r=webservices/schema&ws=1");
    // The quotation marks are part of the header's value, around the namespace, a "#" and the
    // operation.
    EXPECT_EQ(Pedidos[0].Cabecalho("SOAPAction"), "\"urn:WebServicesControllerwsdl#ListarPerfilAcesso\"");
    EXPECT_TRUE(Pedidos[0].Cabecalho("Content-Type").startsWith("text/xml"));
    // The envelope names the operation in the service's namespace.
    QXmlStreamReader R(Pedidos[0].Corpo);
    bool Operacao = false;
    // The loop also ends on malformed XML, so hasError is checked afterwards. Operacao stays false
    // when the element never turns up.
    while (!R.atEnd()) {
        if (R.readNext() == QXmlStreamReader::StartElement && R.name() == u"ListarPerfilAcesso") {
            // Comparing the namespace URI instead of the prefix leaves the client free to choose
            // any prefix.
            Operacao = R.namespaceUri() == u"urn:WebServicesControllerwsdl";
        }
    }
    EXPECT_FALSE(R.hasError()) << R.errorString().toStdString();
    EXPECT_TRUE(Operacao);

    // Both log files hold the exact bytes sent and received. The reply is therefore compared with
    // "&amp;" still escaped, not with the decoded profile names.
    EXPECT_EQ(testutil::ReadAll(Arquivo(QStringLiteral("temp/requisicao_soap_ListarPerfilAcesso.xml"))), Pedidos[0].Corpo);
    EXPECT_EQ(testutil::ReadAll(Arquivo(QStringLiteral("temp/resposta_soap_ListarPerfilAcesso.xml"))),
              Perfis({"Financeiro:Leitura", "Fiscal:Total", "A &amp; B"}));
}

TEST_F(nWebServicesCentralTest, RepliesTheReaderRefuses) {
    ApontarServidor();
    // The item alone is 1024 * 1024 = 1048576 bytes, the limit named in the message. The envelope
    // around it pushes the reply over.
    const QByteArray Grande = Perfis({QByteArray(1024 * 1024, 'x')});
    // Inicio is only the start of the message, as some replies add detail after it. chopped(20)
    // removes exactly the closing Envelope tag, so the profiles are complete but the document is
    // not. In the DTD case the entity would expand to an ordinary profile, yet the reply is
    // refused. The fault comes with status 500, and its own text is reported instead of the
    // status.
    const struct {
        const char* Caso;
        httpteste::TResposta Resposta;
        const char* Inicio;
    } Casos[] = {
        {"malformado", Resposta(Perfis({"Financeiro:Leitura"}).chopped(20)), "Resposta do servidor central inválida"},
        {"entidade", Resposta("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"Financeiro:Leitura\">]>" +
                              Perfis({"&e;"}).mid(38)),
         "Resposta do servidor central com DTD"},
        {"falha", Resposta(Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                    "<faultstring>Sem acesso</faultstring></SOAP-ENV:Fault>"),
                           500),
         "Falha SOAP do servidor central: Sem acesso"},
        {"grande", Resposta(Grande), "Resposta do servidor central maior que 1048576 bytes."},
        {"sem envelope", Resposta("<a/>"), "Resposta do servidor central sem envelope."},
    };
    for (const auto& C : Casos) {
        Servidor.Responder(C.Resposta);
        const QString Erro =
            testutil::RaisedMessage([] { GetWebServicesCentral(false, QString(), nullptr)->ListarPerfilAcesso(); });
        EXPECT_TRUE(Erro.startsWith(QString::fromUtf8(C.Inicio))) << C.Caso << ": " << Erro.toStdString();
    }
}

// The wait for the central server is an installation setting in seconds, 15 by default.
TEST_F(nWebServicesCentralTest, ACentralServerThatNeverAnswersFailsAfterTheSettingsTime) {
    // Valid values are trimmed and turned into milliseconds, so " 1 " gives 1000. Values that are
    // empty, zero, negative, not numeric or too large fall back to 15000; 999999 is not cut down
    // to some maximum.
    const struct {
        const char* Valor;
        Integer Ms;
    } Casos[] = {{"", 15000}, {"2", 2000}, {" 1 ", 1000}, {"0", 15000}, {"-3", 15000}, {"abc", 15000},
                 {"999999", 15000}};
    for (const auto& C : Casos) {
        testutil::TScopedEnv Tempo("TARNEX_SERVIDOR_CENTRAL_TEMPO", QString::fromLatin1(C.Valor));
        EXPECT_EQ(nWebServicesCentral::TempoLimitePadrao(), C.Ms) << C.Valor;
    }
    // One second keeps the two waits below short. With the default they would take about thirty
    // seconds together.
    testutil::TScopedEnv Tempo("TARNEX_SERVIDOR_CENTRAL_TEMPO", QStringLiteral("1"));
    httpteste::TServidorMudo Mudo;
    // No line end this time, unlike ApontarServidor: the address has to be read correctly with or
    // without one.
    testutil::WriteAll(Arquivo(QStringLiteral("servidorcentral.txt")),
                       QStringLiteral("127.0.0.1:%1").arg(Mudo.Porta()).toUtf8());
    EXPECT_TRUE(testutil::RaisedMessage([] { GetWebServicesCentral(false, QString(), nullptr)->ListarPerfilAcesso(); })
                    .startsWith(QStringLiteral("Falha na conexão com http://127.0.0.1:")));
    // The same wait with the other endpoint, so the limit is shown to hold for both values of the
    // flag.
    EXPECT_TRUE(testutil::RaisedMessage([] { GetWebServicesCentral(true, QString(), nullptr)->ListarPerfilAcesso(); })
                    .startsWith(QStringLiteral("Falha na conexão com http://127.0.0.1:")));
}

// The catalogue over module 49 alone: the profiles are its actions, keyed past the module prefix.
class nCatalogoPerfisTest : public nWebServicesCentralTest {
protected:
    // The base runs first, so the program folder is already set when the forms and the module
    // table are initialised.
    void SetUp() override {
        nWebServicesCentralTest::SetUp();
        nForms::Inicializar();
        Modulos = std::make_unique<modulosteste::TTabelaModulos>(49, 49);
        // The list gets its hash function from outside. Without it the actions would not get the
        // hash that the first test compares.
        Lista.OnGerarHash = TOnGerarHash(&TnDMDireitoUsuario::nActionListGerarHash);
    }
    void TearDown() override {
        // The module table goes before the base clears the program path, the reverse of the order
        // in SetUp.
        Modulos.reset();
        nWebServicesCentralTest::TearDown();
    }
    // Gives null when no action has that name or when it is of another type, so callers check the
    // result before they use it.
    TnAction* Acao(const QString& Nome) const { return dynamic_cast<TnAction*>(Lista.FindAction(Nome)); }

    std::unique_ptr<modulosteste::TTabelaModulos> Modulos;
    TnActionList Lista;
};

// The colon of a profile cannot stand in a component name, so "Financeiro:Leitura" becomes
// mod049Z_actFinanceiro_Leitura, while the caption keeps the text as received. MenuIndex numbers
// the profiles from 0 in the order of the reply.
TEST_F(nCatalogoPerfisTest, ProfilesBecomeThreeStateRightsOfModule49) {
    ApontarServidor();
    Servidor.Responder(Resposta(Perfis({"Financeiro:Leitura", "Fiscal:Total"})));
    nDMDireitoUsuario_U::MontarCatalogoDireitos(&Lista, {});
    TnAction* A = Acao(QStringLiteral("mod049Z_actFinanceiro_Leitura"));
    ASSERT_NE(A, nullptr);
    EXPECT_EQ(A->Category(), QStringLiteral("Título 49"));
    EXPECT_EQ(A->Caption(), QStringLiteral("Financeiro:Leitura"));
    EXPECT_EQ(A->Tag(), 0);
    EXPECT_EQ(A->MenuIndex(), 0);
    EXPECT_EQ(A->GerarHash(), nDadosDireito_U::GerarHash(QStringLiteral("actFinanceiro_Leitura")));
    ASSERT_NE(Acao(QStringLiteral("mod049Z_actFiscal_Total")), nullptr);
    EXPECT_EQ(Acao(QStringLiteral("mod049Z_actFiscal_Total"))->MenuIndex(), 1);
    // The module's own rights come before the profiles.
    EXPECT_NE(Acao(QStringLiteral("mod049Z_dirInclusao")), nullptr);
}

TEST_F(nCatalogoPerfisTest, ServerFailuresLeaveTheCatalogueWithoutProfilesSilently) {
    // Down: nothing listens on the file's port.
    quint16 Porta = 0;
    {
        // A server opened and closed at once yields a port that was just free, so a connection to
        // it is refused quickly instead of timing out.
        httpteste::TServidor Fechado;
        Porta = Fechado.Porta();
    }
    testutil::WriteAll(Arquivo(QStringLiteral("servidorcentral.txt")), QStringLiteral("127.0.0.1:%1").arg(Porta).toUtf8());
    nDMDireitoUsuario_U::MontarCatalogoDireitos(&Lista, {});
    EXPECT_NE(Acao(QStringLiteral("mod049Z_dirLinks")), nullptr);
    // The number of rights the module has by itself. The two failures below must end with this
    // same count.
    const int SemPerfis = Lista.ActionCount();

    // A profile that is no valid name ends the list; the ones before it stay.
    for (int I = Lista.ActionCount() - 1; I >= 0; --I) {
        // Going from the last index down means that an action leaving the list on deletion does
        // not shift those still to be visited. The list has to be empty, or the next build would
        // add to the old one.
        delete Lista.Actions(I);
    }
    ApontarServidor();
    // The accented letter makes the first name invalid. The valid profile after it is not reached,
    // so no profile is added at all.
    Servidor.Responder(Resposta(Perfis({"Contábil:Leitura", "Financeiro:Leitura"})));
    nDMDireitoUsuario_U::MontarCatalogoDireitos(&Lista, {});
    EXPECT_EQ(Lista.ActionCount(), SemPerfis);

    for (int I = Lista.ActionCount() - 1; I >= 0; --I) {
        delete Lista.Actions(I);
    }
    // Cutting 30 bytes removes the Envelope end tag and part of the Body one. The profile item
    // itself is intact, yet it must not be added from a broken reply.
    Servidor.Responder(Resposta(Perfis({"Financeiro:Leitura"}).chopped(30)));
    nDMDireitoUsuario_U::MontarCatalogoDireitos(&Lista, {});
    EXPECT_EQ(Lista.ActionCount(), SemPerfis);
    EXPECT_EQ(Acao(QStringLiteral("mod049Z_actFinanceiro_Leitura")), nullptr);
}

}  // namespace
