// Proxy settings read through the connection module's private query: fixture rows stand in for
// the options table and the users table; the seam records every query and transaction call.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/nUtilConfig.h"
#include "core/nUtilProxy_U.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"
#include "tests/support/TestUtil.h"

namespace {

using nUtilProxy_U::InConsultaPrivada;
using nUtilProxy_U::TnLinhaConsulta;
using nUtilProxy_U::TnLinhasConsulta;
using nUtilProxy_U::TnParametrosConsulta;

const QString SQLOpcoes =
    "select UTILIZAPROXY, SERVIDORPROXY, PORTAPROXY, USUARIOPROXY, SENHAPROXY from OPCAOSISTEMA ";
const QString SQLUsuario =
    "select USUARIOPROXY, SENHAPROXY from USUARIO where CODIGOUSUARIO = :CODIGOUSUARIO";

std::string Txt(const QString& S) {
    return S.toStdString();
}

// Where the fixture connection fails.
enum class Falha { Nenhuma, Abrir, ConsultaOpcoes, ConsultaUsuario, Confirmar };

// What the next private connection holds, and what the connections did.
struct Banco {
    TnLinhasConsulta Opcoes;
    TnLinhasConsulta Usuarios;  // rows with CODIGOUSUARIO, filtered by the parameter
    QVariant CodigoLogado = 7;
    Falha Falhar = Falha::Nenhuma;
    bool DesfazerFalha = false;
    bool SemConexao = false;  // the routine answers no connection

    int Aberturas = 0;
    int Liberadas = 0;
    int Confirmados = 0;
    int Desfeitos = 0;
    QStringList SQLs;
    QList<TnParametrosConsulta> Parametros;
};
Banco* GBanco = nullptr;
QString GProxySistema;  // what the system-proxy source answers

class ConsultaFixa : public InConsultaPrivada {
public:
    ~ConsultaFixa() override { ++GBanco->Liberadas; }
    TnLinhasConsulta Abrir(const QString& SQL, const TnParametrosConsulta& Parametros) override {
        Banco& B = *GBanco;
        B.SQLs << SQL;
        B.Parametros << Parametros;
        if (SQL == SQLOpcoes) {
            if (B.Falhar == Falha::ConsultaOpcoes)
                throw EDatabaseError("Tabela OPCAOSISTEMA inacessível");
            return B.Opcoes;
        }
        if (SQL == SQLUsuario) {
            if (B.Falhar == Falha::ConsultaUsuario)
                throw std::runtime_error("conexão perdida");
            TnLinhasConsulta R;
            for (const TnLinhaConsulta& L : B.Usuarios)
                if (Parametros.size() == 1 && Parametros[0].first == "CODIGOUSUARIO" &&
                    L.value("CODIGOUSUARIO") == Parametros[0].second)
                    R << L;
            return R;
        }
        throw EDatabaseError("SQL inesperado: " + SQL);
    }
    QVariant CodigoUsuarioLogado() const override { return GBanco->CodigoLogado; }
    void Confirmar() override {
        ++GBanco->Confirmados;
        if (GBanco->Falhar == Falha::Confirmar)
            throw EDatabaseError("commit recusado");
    }
    void Desfazer() override {
        ++GBanco->Desfeitos;
        if (GBanco->DesfazerFalha)
            throw EDatabaseError("rollback recusado");
    }
};

std::unique_ptr<InConsultaPrivada> AbrirFixa() {
    ++GBanco->Aberturas;
    if (GBanco->Falhar == Falha::Abrir)
        throw EDatabaseError("sem conexão com o servidor");
    if (GBanco->SemConexao)
        return nullptr;
    return std::make_unique<ConsultaFixa>();
}

TnLinhaConsulta Opcoes(const QVariant& Utiliza, const QVariant& Servidor, const QVariant& Porta,
                       const QVariant& Usuario = "opu", const QVariant& Senha = "ops") {
    return {{"UTILIZAPROXY", Utiliza},
            {"SERVIDORPROXY", Servidor},
            {"PORTAPROXY", Porta},
            {"USUARIOPROXY", Usuario},
            {"SENHAPROXY", Senha}};
}
TnLinhaConsulta Usuario(const QVariant& Codigo, const QVariant& Nome, const QVariant& Senha) {
    return {{"CODIGOUSUARIO", Codigo}, {"USUARIOPROXY", Nome}, {"SENHAPROXY", Senha}};
}

std::string Descrever(const TConfigProxy& C) {
    return Txt(C.Servidor) + "|" + std::to_string(C.Porta) + "|" + Txt(C.Usuario) + "|" + Txt(C.Senha);
}

class nUtilProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reiniciar();
        GBanco = &B;
        nUtilProxy_U::AbrirConsultaPrivadaProc.Definir(&AbrirFixa);
        GProxySistema.clear();
        nUtilProxy_U::DefinirFonteProxySistema([] { return GProxySistema; });
    }
    void TearDown() override {
        QFile::remove(Marcador());
        Reiniciar();
        GBanco = nullptr;
    }
    static void Reiniciar() {
        nUtilProxy_U::ReiniciarProxy();
        nUtilConfig::ReiniciarConfig();
    }
    static QString Marcador() { return rtl::ProgramFolder() + "/desativar.proxy"; }
    static TConfigProxy Carregar() { return TnUtilProxy::Instance()->CarregarDadosProxy(); }

    Banco B;
};

TEST_F(nUtilProxyTest, SettingsFollowTheOptionsAndTheLoggedUsersRow) {
    const QVariant Nulo = rtl::Null();
    struct Case {
        const char* Nome;
        TnLinhasConsulta Opcoes;
        TnLinhasConsulta Usuarios;
        QString Sistema;
        std::string Esperado;
        int Consultas;
    };
    const Case Cases[] = {
        {"options proxy, no user row",
         {Opcoes(2, "proxy.local", 3128)},
         {},
         "",
         "proxy.local|3128|opu|ops",
         2},
        {"user name with a blank password keeps the options' credentials",
         {Opcoes(2, "proxy.local", 3128)},
         {Usuario(7, "joao", " ")},
         "",
         "proxy.local|3128|opu|ops",
         2},
        {"blank user name keeps them",
         {Opcoes(2, "proxy.local", 3128)},
         {Usuario(7, "\t ", "s3")},
         "",
         "proxy.local|3128|opu|ops",
         2},
        {"null user columns keep them",
         {Opcoes(2, "proxy.local", 3128)},
         {Usuario(7, Nulo, Nulo)},
         "",
         "proxy.local|3128|opu|ops",
         2},
        {"both filled replace them, untrimmed",
         {Opcoes(2, "proxy.local", 3128)},
         {Usuario(7, " joao ", "s3")},
         "",
         "proxy.local|3128| joao |s3",
         2},
        {"another user's row is not read",
         {Opcoes(2, "proxy.local", 3128)},
         {Usuario(8, "maria", "m8")},
         "",
         "proxy.local|3128|opu|ops",
         2},
        {"first options row only",
         {Opcoes(2, "a.local", 1), Opcoes(2, "b.local", 2)},
         {},
         "",
         "a.local|1|opu|ops",
         2},
        {"null server and port are '' and 0", {Opcoes(2, Nulo, Nulo, Nulo, Nulo)}, {}, "", "|0||", 2},
        {"integer columns held as text",
         {Opcoes("2", "proxy.local", "3128")},
         {},
         "",
         "proxy.local|3128|opu|ops",
         2},
        {"system proxy with a port",
         {Opcoes(1, "ignorado", 1)},
         {Usuario(7, "joao", "s3")},
         "http://proxy.local:8080",
         "http://proxy.local|8080|joao|s3",
         2},
        {"system proxy without a port",
         {Opcoes(1, "ignorado", 1)},
         {},
         "proxy.local",
         "proxy.local|0|opu|ops",
         2},
        {"no system proxy: not even the credentials",
         {Opcoes(1, "ignorado", 1)},
         {Usuario(7, "joao", "s3")},
         "",
         "|0||",
         1},
        {"no proxy", {Opcoes(0, "proxy.local", 3128)}, {Usuario(7, "joao", "s3")}, "", "|0||", 1},
        {"unknown choice", {Opcoes(3, "proxy.local", 3128)}, {}, "", "|0||", 1},
        {"null choice", {Opcoes(Nulo, "proxy.local", 3128)}, {}, "", "|0||", 1},
        {"no options row", {}, {Usuario(7, "joao", "s3")}, "", "|0||", 1},
    };
    for (const Case& C : Cases) {
        B = Banco();
        B.Opcoes = C.Opcoes;
        B.Usuarios = C.Usuarios;
        GProxySistema = C.Sistema;

        EXPECT_EQ(Descrever(Carregar()), C.Esperado) << C.Nome;
        EXPECT_EQ(B.SQLs.size(), C.Consultas) << C.Nome;
        EXPECT_EQ(B.Aberturas, 1) << C.Nome;
        EXPECT_EQ(B.Confirmados, 1) << C.Nome;
        EXPECT_EQ(B.Desfeitos, 0) << C.Nome;
        EXPECT_EQ(B.Liberadas, 1) << C.Nome;
    }
}

TEST_F(nUtilProxyTest, QueriesHaveTheirTextsAndTheLoggedUsersCode) {
    B.Opcoes = {Opcoes(2, "proxy.local", 3128)};
    B.CodigoLogado = 42;
    Carregar();
    ASSERT_EQ(B.SQLs.size(), 2);
    EXPECT_EQ(B.SQLs[0], SQLOpcoes);
    EXPECT_TRUE(B.Parametros[0].isEmpty());
    EXPECT_EQ(B.SQLs[1], SQLUsuario);
    ASSERT_EQ(B.Parametros[1].size(), 1);
    EXPECT_EQ(B.Parametros[1][0].first, "CODIGOUSUARIO");
    EXPECT_EQ(B.Parametros[1][0].second, QVariant(42));
}

TEST_F(nUtilProxyTest, SystemProxyTextGivesServerAndPort) {
    struct Case {
        QString Texto;
        QString Servidor;
        Integer Porta;
    };
    const Case Cases[] = {
        {"http://proxy.local:8080", "http://proxy.local", 8080},
        {"proxy.local:3128", "proxy.local", 3128},
        {"HTTPS://Proxy.Local:443", "HTTPS://Proxy.Local", 443},  // the scheme goes in any case
        {"proxy.local", "proxy.local", 0},
        {"http://proxy.local", "http://proxy.local", 0},  // its only ":" belongs to the scheme
        {"proxy.local:abc", "proxy.local:abc", 0},        // no number after the ":"
        {"http://proxy.local:8080/", "http://proxy.local:8080/", 0},
        {"10.0.0.1:3128", "10.0.0.1", 3128},
    };
    for (const Case& C : Cases) {
        B = Banco();
        B.Opcoes = {Opcoes(1, "ignorado", 1)};
        GProxySistema = C.Texto;
        const TConfigProxy R = Carregar();
        EXPECT_EQ(R.Servidor, C.Servidor) << Txt(C.Texto);
        EXPECT_EQ(R.Porta, C.Porta) << Txt(C.Texto);
        EXPECT_EQ(R.Usuario, "opu") << Txt(C.Texto);
    }
}

TEST_F(nUtilProxyTest, EnvironmentGivesTheSystemProxy) {
    const char* const Nomes[] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                 "HTTP_PROXY",  "all_proxy",   "ALL_PROXY"};
    struct Case {
        QStringList Valores;  // in the order of Nomes; a null text leaves the variable unset
        QString Esperado;
    };
    const QString N;
    const Case Cases[] = {
        {{N, N, N, N, N, N}, ""},
        {{N, N, N, "http://h4:4", N, N}, "http://h4:4"},
        {{N, N, "http://h3:3", "http://h4:4", N, N}, "http://h3:3"},
        {{"http://h1:1", "http://h2:2", "http://h3:3", N, N, N}, "http://h1:1"},
        {{" ", N, "http://h3:3", N, N, N}, "http://h3:3"},  // a blank value is skipped
        {{N, N, N, "http://h4:4", "socks5://h5:5", "http://h6:6"}, "http://h4:4"},
        {{N, N, N, N, "socks5://h5:5", "http://h6:6"}, "socks5://h5:5"},
        {{N, N, N, N, N, "proxy.local:6"}, "proxy.local:6"},
        {{N, N, "http://usr:segredo@proxy.local:3128/", N, N, N}, "http://proxy.local:3128"},
        {{N, N, "http://proxy.local:8080/", N, N, N}, "http://proxy.local:8080"},
    };
    for (const Case& C : Cases) {
        std::optional<testutil::TScopedEnv> Env[6];
        for (int I = 0; I < 6; ++I)
            Env[I].emplace(Nomes[I], C.Valores[I]);
        EXPECT_EQ(nUtilProxy_U::ProxySistemaAmbiente(), C.Esperado) << Txt(C.Valores.join(','));
    }

    // The default source is the environment.
    nUtilProxy_U::DefinirFonteProxySistema({});
    std::optional<testutil::TScopedEnv> Env[6];
    for (int I = 0; I < 6; ++I)
        Env[I].emplace(Nomes[I], I == 2 ? QString("http://usr:segredo@proxy.local:8080") : QString());
    B.Opcoes = {Opcoes(1, "ignorado", 1)};
    EXPECT_EQ(Descrever(Carregar()), "http://proxy.local|8080|opu|ops");
}

TEST_F(nUtilProxyTest, NothingToReadGivesEmptySettings) {
    B.Opcoes = {Opcoes(2, "proxy.local", 3128)};

    // The switch: no connection is asked for.
    testutil::WriteAll(Marcador(), {});
    nUtilConfig::ReiniciarConfig();
    EXPECT_EQ(Descrever(Carregar()), "|0||");
    EXPECT_EQ(B.Aberturas, 0);
    QFile::remove(Marcador());
    nUtilConfig::ReiniciarConfig();

    // The connection module gives no connection.
    B.SemConexao = true;
    EXPECT_EQ(Descrever(Carregar()), "|0||");
    EXPECT_EQ(B.Aberturas, 1);
    EXPECT_TRUE(B.SQLs.isEmpty());

    // No connection module.
    nUtilProxy_U::AbrirConsultaPrivadaProc.Limpar();
    EXPECT_EQ(Descrever(Carregar()), "|0||");
    EXPECT_EQ(B.Aberturas, 1);
}

TEST_F(nUtilProxyTest, ErrorsAreRaisedWithTheCauseAfterRollingBack) {
    const QString Prefixo = "Erro ao Carregar os dados do Proxy!\r\n";
    struct Case {
        const char* Nome;
        Falha Falhar;
        bool DesfazerFalha;
        TnLinhaConsulta Linha;
        QString Mensagem;
        int Desfeitos;
        int Liberadas;
    };
    TnLinhaConsulta SemPorta = Opcoes(2, "proxy.local", 3128);
    SemPorta.remove("PORTAPROXY");
    const Case Cases[] = {
        {"opening", Falha::Abrir, false, Opcoes(2, "p", 1), "sem conexão com o servidor", 0, 0},
        {"options query", Falha::ConsultaOpcoes, false, Opcoes(2, "p", 1), "Tabela OPCAOSISTEMA inacessível",
         1, 1},
        {"user query", Falha::ConsultaUsuario, false, Opcoes(2, "p", 1), "conexão perdida", 1, 1},
        {"commit", Falha::Confirmar, false, Opcoes(2, "p", 1), "commit recusado", 1, 1},
        {"rollback fails too", Falha::ConsultaOpcoes, true, Opcoes(2, "p", 1),
         "Tabela OPCAOSISTEMA inacessível", 1, 1},
        {"choice is no integer", Falha::Nenhuma, false, Opcoes("x", "p", 1),
         "'x' não é um valor inteiro válido", 1, 1},
        {"missing column", Falha::Nenhuma, false, SemPorta, "Campo 'PORTAPROXY' não encontrado", 1, 1},
    };
    for (const Case& C : Cases) {
        B = Banco();
        B.Opcoes = {C.Linha};
        B.Falhar = C.Falhar;
        B.DesfazerFalha = C.DesfazerFalha;
        try {
            Carregar();
            ADD_FAILURE() << C.Nome << ": no exception";
        } catch (const Exception& E) {
            EXPECT_STREQ(E.ClassName(), "Exception") << C.Nome;
            EXPECT_EQ(E.Message(), Prefixo + C.Mensagem) << C.Nome;
            EXPECT_FALSE(E.Message().contains("ops")) << C.Nome;
        }
        EXPECT_EQ(B.Desfeitos, C.Desfeitos) << C.Nome;
        EXPECT_EQ(B.Liberadas, C.Liberadas) << C.Nome;
        EXPECT_EQ(B.Confirmados, C.Falhar == Falha::Confirmar ? 1 : 0) << C.Nome;
    }

    // The next load starts afresh.
    B = Banco();
    B.Opcoes = {Opcoes(2, "proxy.local", 3128)};
    EXPECT_EQ(Descrever(Carregar()), "proxy.local|3128|opu|ops");
}

TEST_F(nUtilProxyTest, EachCallReadsTheDatabaseAgain) {
    B.Opcoes = {Opcoes(2, "proxy.local", 3128)};
    EXPECT_EQ(Descrever(Carregar()), "proxy.local|3128|opu|ops");

    B.Opcoes = {Opcoes(2, "outro.local", 8080, "u2", "s2")};
    B.Usuarios = {Usuario(7, "joao", "s3")};
    EXPECT_EQ(Descrever(Carregar()), "outro.local|8080|joao|s3");

    B.Opcoes = {Opcoes(0, "outro.local", 8080)};
    EXPECT_EQ(Descrever(Carregar()), "|0||");

    EXPECT_EQ(B.Aberturas, 3);
    EXPECT_EQ(B.Liberadas, 3);
    EXPECT_EQ(B.Confirmados, 3);
    EXPECT_EQ(TnUtilProxy::Instance(), TnUtilProxy::Instance());
}

}  // namespace
