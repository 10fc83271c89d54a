// The core hooks the connection module fills when it is created, on embedded Firebird: the
// support report's connection, server-version and station lines, and the proxy's private query
// on a read-only connection of its own.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <memory>

#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilConfig.h"
#include "core/nUtilProxy_U.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/FDConnection.h"
#include "platform/os/UserInteraction.h"
#include "tests/data/ModuloConexaoTeste.h"
#include "tests/support/TestUtil.h"

namespace {

// Support, proxy and configuration keep their state for the whole process, so it is reset around
// each test and the order of the tests does not matter.
class nDMConexaoGanchosTest : public ::testing::Test {
protected:
    void SetUp() override {
        nUtilArquivo::ReiniciarSuporte();
        nUtilProxy_U::ReiniciarProxy();
        nUtilConfig::ReiniciarConfig();
    }
    void TearDown() override {
        nUtilArquivo::ReiniciarSuporte();
        nUtilProxy_U::ReiniciarProxy();
    }
    // The report's text for a plain window.
    static QString Relatorio() {
        // A component with nothing but a name is enough for the report, so no real window is
        // needed.
        TComponent Janela;
        Janela.SetName(QStringLiteral("frmTeste"));
        return nUtilArquivo::MontarTextoSuporte(&Janela, nullptr, QString());
    }
    // The user attachments of the database, counted on a connection of their own (less itself).
    static Integer Anexos(const moduloteste::TBancoModulo& Banco) {
        TFDConnection C;
        Banco.Configurar(C);
        // Contar takes what follows "from", so the condition travels with the table name. System
        // attachments are left out, and so is this connection: with the module's connection open
        // the count is 2 - 1 = 1. A new connection for each call also gives a fresh view of the
        // monitoring tables.
        return bancoteste::Contar(C, QStringLiteral("MON$ATTACHMENTS where MON$SYSTEM_FLAG = 0")) - 1;
    }
};

// Asks for the same report in four states: before a module exists, with the program's module, with
// a module that the global pointer does not name, and after the module is destroyed.
TEST_F(nDMConexaoGanchosTest, SupportReportHoldsTheConnectionLinesOnlyWhileTheModuleExists) {
    // True when none of the four labels is in the text, so a single line left behind makes it
    // false.
    const auto SemConexao = [](const QString& Texto) {
        return !Texto.contains(QStringLiteral("Usuário Sistema:")) && !Texto.contains(QStringLiteral("Conexão:")) &&
               !Texto.contains(QStringLiteral("Versão Banco Dados:")) &&
               !Texto.contains(QStringLiteral("Usuário conectados:"));
    };
    EXPECT_TRUE(SemConexao(Relatorio()));

    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    {
        // The block limits the module's life, so that the reports after it run without one.
        moduloteste::TBancoModulo Banco(false, {});
        TnDMConexao& DM = *Banco.DM;
        DM.SetUsuario(QStringLiteral("ana"));
        DM.SetUsuarioNaoNivel2(true);
        DM.nSQLConnection->Open();
        const QString Texto = Relatorio();
        EXPECT_TRUE(Texto.contains(QStringLiteral("\r\n\r\nUsuário Sistema: ana Básico? Sim\r\n\r\n")))
            << Texto.toStdString();
        // The path of the test database changes from run to run, so the expected line takes it
        // from the connection's own parameters.
        EXPECT_TRUE(Texto.contains(QStringLiteral("\r\n\r\nConexão: nn ") +
                                   DM.nSQLConnection->Params()->Values(QStringLiteral("Database")) +
                                   QStringLiteral("\r\n\r\n")))
            << Texto.toStdString();
        // The build number is left open, with one more group of digits allowed after it. The rest
        // is fixed: one station named local, and the machine line directly after the list.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("\r\n\r\nVersão Banco Dados: LI-V3\\.0\\.\\d+(\\.\\d+)? Firebird 3\\.0 "
                                                      "ODS 12\\.0\r\nUsuário conectados:\r\n--local: 1\r\n\r\nMáquina:"))
                        .match(Texto)
                        .hasMatch())
            << Texto.toStdString();

        // A module that is not the program's answers nothing.
        nDMConexao_U::nDMConexao = nullptr;
        EXPECT_TRUE(SemConexao(Relatorio()));
        // Put back before the block ends. Otherwise the pointer would already be null, and the
        // check after the block would not show that destroying the module clears it.
        nDMConexao_U::nDMConexao = &DM;
    }
    // The module is gone: no connection lines, no call into it.
    EXPECT_EQ(nDMConexao_U::nDMConexao, nullptr);
    EXPECT_TRUE(SemConexao(Relatorio()));
    EXPECT_EQ(Script.Verify(), QString());
}

TEST_F(nDMConexaoGanchosTest, ProxyReadsOnAReadOnlyConnectionOfItsOwnThatIsClosedAfterwards) {
    // Gives the options one pair of credentials and the two users different cases: user 5 has a
    // name and a password, user 6 a name with a blank password.
    moduloteste::TBancoModulo Banco(
        false, {QStringLiteral("create table OPCAOSISTEMA (UTILIZAPROXY integer, SERVIDORPROXY varchar(100), "
                               "PORTAPROXY integer, USUARIOPROXY varchar(100), SENHAPROXY varchar(100))"),
                QStringLiteral("insert into OPCAOSISTEMA values (2, 'proxy.local', 3128, 'op', 'sp')"),
                QStringLiteral("create table USUARIO (CODIGOUSUARIO integer, USUARIOPROXY varchar(100), "
                               "SENHAPROXY varchar(100))"),
                QStringLiteral("insert into USUARIO values (5, 'ana', 'segredo')"),
                QStringLiteral("insert into USUARIO values (6, 'rui', '')")});
    TnDMConexao& DM = *Banco.DM;
    DM.SetCodigoUsuario(5);
    DM.nSQLConnection->Open();
    // Taken after the module has connected, so that any later difference comes from the proxy's
    // private connection.
    const Integer Antes = Anexos(Banco);

    // For user 5 the result is a mix: server and port come from OPCAOSISTEMA, name and password
    // from the user's own row.
    const TConfigProxy Config = TnUtilProxy::Instance()->CarregarDadosProxy();
    EXPECT_EQ(Config.Servidor, QStringLiteral("proxy.local"));
    EXPECT_EQ(Config.Porta, 3128);
    EXPECT_EQ(Config.Usuario, QStringLiteral("ana"));
    EXPECT_EQ(Config.Senha, QStringLiteral("segredo"));
    EXPECT_EQ(Anexos(Banco), Antes);
    // The user's blank password keeps the options' credentials.
    DM.SetCodigoUsuario(6);
    // User 6 is named rui but has no password, so the name is not taken either and op, from the
    // options, stays.
    EXPECT_EQ(TnUtilProxy::Instance()->CarregarDadosProxy().Usuario, QStringLiteral("op"));

    {
        // Held in a block of its own so that the private connection can be counted while it is
        // open; destroying the object must close it again.
        const std::unique_ptr<nUtilProxy_U::InConsultaPrivada> Consulta = nUtilProxy_U::AbrirConsultaPrivadaProc();
        ASSERT_NE(Consulta, nullptr);
        EXPECT_EQ(Anexos(Banco), Antes + 1);
        // Asks the engine about the very transaction that runs the query. Its read-only flag must
        // be 1, and its attachment must differ from the one that the module's connection reports
        // below.
        const auto Linhas = Consulta->Abrir(
            QStringLiteral("select MON$READ_ONLY SOLEITURA, MON$ATTACHMENT_ID ANEXO from MON$TRANSACTIONS "
                           "where MON$TRANSACTION_ID = CURRENT_TRANSACTION"),
            {});
        ASSERT_EQ(Linhas.size(), 1);
        EXPECT_EQ(Linhas.first().value(QStringLiteral("SOLEITURA")).toInt(), 1);
        const std::unique_ptr<TDataSet> Proprio(
            DM.AbrirCommand(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")));
        EXPECT_NE(Linhas.first().value(QStringLiteral("ANEXO")).toLongLong(), Proprio->Fields()->Fields(0)->AsLargeInt());
        const auto Usuario = Consulta->Abrir(QStringLiteral("select USUARIOPROXY from USUARIO where CODIGOUSUARIO = :C"),
                                             {{QStringLiteral("C"), 5}});
        ASSERT_EQ(Usuario.size(), 1);
        EXPECT_EQ(Usuario.first().value(QStringLiteral("USUARIOPROXY")).toString(), QStringLiteral("ana"));
        // The private query answers with the user set last on the module, 6, although the row read
        // just before belongs to user 5.
        EXPECT_EQ(Consulta->CodigoUsuarioLogado().toInt(), 6);
    }
    EXPECT_EQ(Anexos(Banco), Antes);

    // A failing read carries its cause and still closes the connection.
    DM.ExecuteDirect(QStringLiteral("drop table USUARIO"));
    try {
        TnUtilProxy::Instance()->CarregarDadosProxy();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& E) {
        const QString Mensagem = testutil::MessageOf(E);
        EXPECT_TRUE(Mensagem.startsWith(QStringLiteral("Erro ao Carregar os dados do Proxy!\r\n")));
        EXPECT_TRUE(Mensagem.contains(QStringLiteral("USUARIO"))) << Mensagem.toStdString();
    }
    // The same count as at the start shows that the error path also let go of its connection.
    EXPECT_EQ(Anexos(Banco), Antes);

    // Without the program's module there is no proxy and no database access.
    nDMConexao_U::nDMConexao = nullptr;
    // The hook is still filled but answers null, and the loader then returns a configuration with
    // an empty server instead of raising.
    EXPECT_EQ(nUtilProxy_U::AbrirConsultaPrivadaProc(), nullptr);
    EXPECT_EQ(TnUtilProxy::Instance()->CarregarDadosProxy().Servidor, QString());
}

}  // namespace
