// TnDMConexao's session: the login's setters (the password never logged nor streamed), the
// selection module's hooks, the document-portal token (cloud mode: read from embedded Firebird
// and deciphered) and the command line that starts another program of the suite.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <vector>

#include "core/nUtil/Modos.h"
#include "core/nUtilCripto.h"
#include "core/nUtilLogar.h"
#include "core/nUtilObjectText.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nDMSQLDataSet_U.h"
#include "platform/os/Process.h"
#include "platform/rtl/CodePage.h"
#include "tests/data/ModuloConexaoTeste.h"

namespace {

// Gives gtest a std::string in UTF-8, so a mismatch in accented text prints readably.
std::string S(const QString& Texto) {
    return Texto.toStdString();
}

// Kept at namespace scope because ModuloAtual is handed to the hook as a plain function and has no
// fixture to read from. A test changes what the module hook answers by assigning here.
QString NomeModulo;
QString ModuloAtual() {
    return NomeModulo;
}

// The hooks, the field key, the run mode and the parameters belong to the process, not to a
// module, so TearDown puts them back. A test that leaves early on a failed ASSERT still passes
// through it.
class nDMConexaoSessaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        NomeModulo = QStringLiteral("Ctb");
        nDMConexao_U::GanchoNomeModuloAtual.Definir(&ModuloAtual);
    }
    void TearDown() override {
        nDMConexao_U::GanchoNomeModuloAtual.Limpar();
        nDMConexao_U::GanchoVincularSelecao.Limpar();
        nDMConexao_U::GanchoSetarDMSelecaoFixa.Limpar();
        nUtilCripto::ResetarChaveCampo();
        nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudSemTela, false);
        rtl::ResetParams();
        nDMConexao_U::nDMConexao = nullptr;
        bancoteste::RestaurarModos();
    }
};

TEST_F(nDMConexaoSessaoTest, TheLoginIsKeptAndTheUserLoggedButThePasswordNeverWrittenAnywhere) {
    // The logs are switched on before the module exists, so that whatever the setters write is
    // captured.
    bancoteste::LigarLogs();
    TnDMConexao DM;
    DM.SetUsuario(QStringLiteral("ana"));
    DM.SetCodigoUsuario(7);
    DM.SetSenha(QStringLiteral("s3nh@Secreta"));
    DM.SetUsuarioNaoNivel2(true);
    DM.SetFormaAvisoAgenda(true);
    EXPECT_EQ(DM.Usuario(), "ana");
    EXPECT_EQ(DM.CodigoUsuario(), 7);
    EXPECT_EQ(DM.Senha(), "s3nh@Secreta");
    EXPECT_TRUE(DM.UsuarioNaoNivel2());
    EXPECT_TRUE(DM.FormaAvisoAgenda());

    const QStringList Log = bancoteste::Geral();
    ASSERT_FALSE(Log.isEmpty());
    // Checking the last line also shows that the setters called after SetUsuario, SetSenha among
    // them, added nothing to the general log.
    EXPECT_EQ(Log.last(), "inicio ana");
    EXPECT_FALSE(testutil::ReadAll(nUtilLogar::LogGeral()->EhLogarFileName()).contains("s3nh@Secreta"));
    EXPECT_FALSE(nUtilObjectText::ComponenteParaTexto(&DM).contains(QStringLiteral("s3nh@Secreta")));
}

TEST_F(nDMConexaoSessaoTest, TheSelectionModuleGoesThroughBothHooksAndIsForgottenWhenFreed) {
    // Static, so that the hook lambdas can reach them without capturing. Statics survive a
    // repeated run of the test in the same process, hence the reset before use.
    static std::vector<std::pair<TnDM*, TnSQLConnection*>> Vinculos;
    static int Fixas = 0;
    Vinculos.clear();
    Fixas = 0;
    nDMConexao_U::GanchoVincularSelecao.Definir(
        [](TnDM* M, TnSQLConnection* C) { Vinculos.emplace_back(M, C); });
    nDMConexao_U::GanchoSetarDMSelecaoFixa.Definir([] { ++Fixas; });
    TnDMConexao DM;
    auto Selecao = std::make_unique<TnDM>();
    DM.SetDMSelecao(Selecao.get());
    EXPECT_EQ(DM.DMSelecao(), Selecao.get());
    ASSERT_EQ(Vinculos.size(), 1u);
    EXPECT_EQ(Vinculos[0].first, Selecao.get());
    EXPECT_EQ(Vinculos[0].second, DM.nSQLConnection);
    EXPECT_EQ(Fixas, 1);
    Selecao.reset();
    EXPECT_EQ(DM.DMSelecao(), nullptr);
    // Setting null reaches neither hook: both counts stay at the 1 left by the first call.
    DM.SetDMSelecao(nullptr);
    EXPECT_EQ(Vinculos.size(), 1u);
    EXPECT_EQ(Fixas, 1);
}

// --- Document-portal token -------------------------------------------------------------------------

TEST_F(nDMConexaoSessaoTest, OutsideTheCloudTheTokenIsTheSessionsInTheCloudTheUsersDeciphered) {
    // The key must be in place before the token is encrypted, since both the line below and the
    // module's later deciphering depend on it.
    nUtilCripto::DefinirChaveCampo(QStringLiteral("Ch4v3Campo"));
    // The text is encoded to bytes, encrypted, and decoded back to a QString so that it can go
    // into the insert statement as a literal.
    const QString Cifrado = rtl::codepage::Decode(nUtilCripto::CriptografarComChave(
        rtl::codepage::Encode(QStringLiteral("token-ação-7")), nUtilCripto::ChaveCampo(), true, true));
    moduloteste::TBancoModulo Banco(
        false, {QStringLiteral("create table USUARIO (CODIGOUSUARIO integer, PAPIRAAUTH varchar(200))"),
                QStringLiteral("insert into USUARIO values (7, '%1')").arg(Cifrado),
                QStringLiteral("insert into USUARIO values (8, null)")});
    TnDMConexao& DM = *Banco.DM;
    DM.nSQLConnection->Open();
    // This value stays set during the cloud part below. The empty answers for users 8 and 9
    // therefore also show that a missing token does not fall back to the session's one.
    DM.PapiraAuth = QStringLiteral("da sessão");
    // User 7 has a token in the table, yet outside the cloud the row is ignored.
    DM.SetCodigoUsuario(7);
    EXPECT_EQ(DM.PegarPapiraAuth(), "da sessão");

    nUtilMini::DefinirModoExecucao(nUtilMini::TModoExecucao::CloudSemTela, true);
    ASSERT_TRUE(nUtil::EhCloud());
    // Through the program's SQL module, and through a module of its own when there is none.
    for (const bool ModuloSQL : {true, false}) {
        SCOPED_TRACE(ModuloSQL ? "program's SQL module" : "no SQL module");
        // Declared inside the loop so that the module dies at the end of its pass. Its destruction
        // has to clear the global pointer, or the second pass would find a dangling module instead
        // of none.
        std::unique_ptr<TnDMSQLDataSet> SQL;
        if (ModuloSQL) {
            SQL = std::make_unique<TnDMSQLDataSet>();
            nDMSQLDataSet_U::nDMSQLDataSet = SQL.get();
        }
        DM.SetCodigoUsuario(7);
        EXPECT_EQ(S(DM.PegarPapiraAuth()), "token-ação-7");
        DM.SetCodigoUsuario(8);
        EXPECT_EQ(DM.PegarPapiraAuth(), "");
        DM.SetCodigoUsuario(9);
        EXPECT_EQ(DM.PegarPapiraAuth(), "") << "no row";
    }
    EXPECT_EQ(nDMSQLDataSet_U::nDMSQLDataSet, nullptr);
}

// --- Command line ----------------------------------------------------------------------------------

TEST_F(nDMConexaoSessaoTest, TheCommandLineNamesConnectionModuleAndUserAndInInternalUseTheReportSwitch) {
    TnDMConexao DM;
    DM.SetUsuario(QStringLiteral("ana"));
    DM.NomeConexao = QStringLiteral("Base1");
    // The single-line form puts quotes around the values. The list form below carries them bare,
    // because there an item is already one argument.
    EXPECT_EQ(S(DM.MontarLinhaComando()), R"(/Auto /Con:"Base1" /Mod:"Ctb" /Usu:"ana")");
    EXPECT_EQ(DM.MontarParametrosLinhaComando(),
              QStringList({"/Auto", "/Con:Base1", "/Mod:Ctb", "/Usu:ana"}));

    bancoteste::LigarUsoInterno();
    EXPECT_EQ(S(DM.MontarLinhaComando()), R"(/Auto /Con:"Base1" /Mod:"Ctb" /Usu:"ana" /CarRel:Não)");
    DM.CarregarRelatorios = true;
    EXPECT_EQ(S(DM.MontarLinhaComando()), R"(/Auto /Con:"Base1" /Mod:"Ctb" /Usu:"ana" /CarRel:Sim)");
    EXPECT_EQ(DM.MontarParametrosLinhaComando().last(), "/CarRel:Sim");

    // The started program reads the same values back, blanks and switch-like text included.
    DM.SetUsuario(QStringLiteral("ana maria /Con:Outra"));
    DM.NomeConexao = QStringLiteral("Base 1");
    // The list form is what gets read back. The user's text contains "/Con:Outra", but it stays
    // inside the /Usu: item, so asking for Con still gives "Base 1".
    rtl::SetParams(DM.MontarParametrosLinhaComando());
    EXPECT_EQ(nUtil::GetCmdLineArg(QStringLiteral("Con"), QStringLiteral("/"), u':'), "Base 1");
    EXPECT_EQ(nUtil::GetCmdLineArg(QStringLiteral("Usu"), QStringLiteral("/"), u':'), "ana maria /Con:Outra");
    EXPECT_EQ(nUtil::GetCmdLineArg(QStringLiteral("Mod"), QStringLiteral("/"), u':'), "Ctb");
}

TEST_F(nDMConexaoSessaoTest, NamesWithQuotesOrControlCharactersAreRefused) {
    struct TCaso {
        const char* Campo;
        QString Valor;
    };
    // The first value shows why quotes are refused: placed between the quotes of /Usu:"..." it
    // would give /Usu:"ana" /Con:"Outra", a second connection switch. The others cover CR LF, tab,
    // NUL and DEL, spread over the three names. The NUL case is a string of length 1, not an empty
    // one.
    const std::vector<TCaso> Casos = {
        {"do usuário", QStringLiteral("ana\" /Con:\"Outra")},
        {"do usuário", QStringLiteral("ana\r\n")},
        {"do usuário", QString(QChar(u'\0'))},
        {"da conexão", QStringLiteral("Base\"1")},
        {"da conexão", QStringLiteral("Base\t1")},
        {"do módulo", QStringLiteral("Ctb\n")},
        {"do módulo", QString(QChar(u'\x7f'))},
    };
    for (const TCaso& Caso : Casos) {
        SCOPED_TRACE(S(Caso.Valor));
        TnDMConexao DM;
        DM.SetUsuario(QStringLiteral("ana"));
        DM.NomeConexao = QStringLiteral("Base1");
        // NomeModulo outlives the iteration, so it is set back to a valid name. Exactly one of the
        // three names is bad in a case, and the message must name that one.
        NomeModulo = QStringLiteral("Ctb");
        // The same text picks the field to spoil and completes the expected message.
        const QString Campo = QString::fromUtf8(Caso.Campo);
        if (Campo == u"do usuário") {
            DM.SetUsuario(Caso.Valor);
        } else if (Campo == u"da conexão") {
            DM.NomeConexao = Caso.Valor;
        } else {
            NomeModulo = Caso.Valor;
        }
        const QString Esperado = QStringLiteral("Não é possível montar a linha de comando: o nome ") + Campo +
                                 QStringLiteral(" contém aspas ou caracteres de controle.");
        EXPECT_EQ(S(bancoteste::ErroDe([&] { DM.MontarLinhaComando(); })), S("Exception: " + Esperado));
        // The list form refuses the same names with the same message, although it adds no quotes
        // itself.
        EXPECT_EQ(S(bancoteste::ErroDe([&] { DM.MontarParametrosLinhaComando(); })),
                  S("Exception: " + Esperado));
    }
}

}  // namespace
