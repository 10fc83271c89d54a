// TnDMConexao: design settings, the after-connect checks on embedded Firebird (and PostgreSQL),
// commands and second connections. The server-manager answers (version text, station count)
// and the transaction counter can be replaced by a subclass; everything else runs for real.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <memory>
#include <optional>
#include <set>

#include "core/nTimer_U.h"
#include "core/nTipos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Suporte.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilVersao.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nFDQuery_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/TestUtil.h"

namespace {

using testutil::RequireEnv;

// What the test's Halt handler raises.
struct TFimPrograma {
    // The code passed to Halt. AbrirTerminou catches the struct by type and does not look at it.
    Integer Codigo;
};

// The module with the server manager's answers and the transaction counter under the test's
// control while set.
class TDMConexaoTeste : public TnDMConexao {
public:
    // While unset, Versao asks the real server. Set it before opening, because the after-connect
    // checks read it during Open.
    std::optional<QString> VersaoFixa;
    // When not empty, Versao throws this text, even if VersaoFixa is set too.
    QString FalhaVersao;
    std::optional<Integer> Estacoes;
    std::optional<TContadorTransacoes> Contador;
    // Counts the reads answered from Contador as well as the real ones, so a test can prove that
    // the check ran once or was skipped.
    int LeiturasContador = 0;

    QString Versao() override {
        if (!FalhaVersao.isEmpty()) {
            throw Exception(FalhaVersao);
        }
        return VersaoFixa ? *VersaoFixa : TnDMConexao::Versao();
    }
    Integer PegarQuantEstacoes() override { return Estacoes ? *Estacoes : TnDMConexao::PegarQuantEstacoes(); }
    TContadorTransacoes LerContadorTransacoes() override {
        ++LeiturasContador;
        return Contador ? *Contador : TnDMConexao::LerContadorTransacoes();
    }
    using TnDMConexao::TContadorTransacoes;
    using TnDMConexao::VerificarTransacoes;
    using TnDMConexao::VerificarVersaoMSSQL;
    using TnDMConexao::VerificarVersaoOracle;
};

// What the program-version hook answers. It is at namespace scope because the hook receives a
// plain function.
QString VersaoProgramaTeste;
QString LerVersaoProgramaTeste() {
    return VersaoProgramaTeste;
}

class nDMConexaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        nTipos::ResetTipoConAtual();
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        // Halt must not end the test process. Throwing unwinds out of the connection's Open up to
        // AbrirTerminou, and the code after the Halt call does not run, as in a real ending.
        rtl::SetHaltHandler([](Integer Codigo) { throw TFimPrograma{Codigo}; });
        // The connection manager is shared by the process. A definition left from elsewhere would
        // still name another database, and the checks on registration would not be looking at this
        // test's own.
        FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
    }
    void TearDown() override {
        // The module goes first, so that its connection has let go of the database before the file
        // is removed further down.
        Modulo.reset();
        rtl::ResetHalt();
        rtl::ResetParams();
        nUtil::ReiniciarProduto();
        nUtilArquivo::GanchoLerVersaoPrograma.Limpar();
        TnDMConexao::NomeFerramentaSQL.clear();
        FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
        for (const QString& Arquivo : Arquivos) {
            QFile::remove(Arquivo);
        }
        // Cleared after the files are gone. Otherwise a marker file's presence could stay cached
        // and switch behaviour in the next test.
        nUtilConfig::nConfig().LimparCache();
        nUtilLogar::ReiniciarLogar();
        nTipos::ResetTipoConAtual();
        nDMConexao_U::nDMConexao = nullptr;
    }

    // A new embedded Firebird file with Comandos run on it.
    QString CriarBanco(const QStringList& Comandos = {}) {
        // The process id keeps parallel test processes apart and the sequence keeps databases
        // within one process apart.
        const QString Caminho =
            RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/dmc_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
        // Listed before it is created, so that TearDown also removes a file whose creation or
        // commands failed halfway.
        Arquivos << Caminho;
        bancoteste::CriarFirebirdEmbutido(Caminho, Comandos);
        return Caminho;
    }
    // A database whose VERSAO holds Dado under the key 'B'.
    QString CriarBancoVersao(const QString& Dado) {
        // DADO is text here, which allows a case such as "abc" that is not a number.
        return CriarBanco({QStringLiteral("create table VERSAO (CHAVE char(1), DADO varchar(20))"),
                           QStringLiteral("insert into VERSAO values ('B', '%1')").arg(Dado)});
    }
    // A new module on the embedded file Caminho (kept in Modulo).
    TDMConexaoTeste& NovoModulo(const QString& Caminho) {
        // The new module is built before the assignment destroys the previous one, so two exist
        // for a moment. A reference returned earlier dangles after this. The connection is only
        // configured, leaving the caller time to set the scripted answers before opening.
        Modulo = std::make_unique<TDMConexaoTeste>();
        bancoteste::ConfigurarFirebird(*Modulo->nSQLConnection, Caminho);
        return *Modulo;
    }
    // Creates an empty file in the user's folder: its presence is the switch. The cache is dropped
    // afterwards because the absence of the file may already have been remembered.
    void Marcador(const QString& Nome) {
        const QString Arquivo = nUtilConfig::nConfig().DirUsu() + Nome;
        testutil::WriteAll(Arquivo, QByteArray());
        Arquivos << Arquivo;
        nUtilConfig::nConfig().LimparCache();
    }
    // Opens the module's connection; true when the program was ended.
    static bool AbrirTerminou(TnDMConexao& DM) {
        try {
            // The after-connect checks run inside this call, so both their message boxes and a
            // Halt happen before it returns. Other exceptions pass through and fail the test.
            DM.nSQLConnection->Open();
        } catch (const TFimPrograma&) {
            return true;
        }
        return false;
    }

    std::unique_ptr<TDMConexaoTeste> Modulo;
    QStringList Arquivos;
    // Static because gtest builds a new fixture for each test; a plain member would restart at 0
    // and reuse file names.
    static inline int Sequencia = 0;
};

// --- Unit routines and design settings --------------------------------------------------------------

TEST_F(nDMConexaoTest, UnitRoutinesAnswerWithDefaultsWithoutAModuleAndFollowTheModuleWithOne) {
    // Deliberately not Firebird, which is the kind a new module's connection has. The two sources
    // of the answer can then be told apart.
    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    EXPECT_EQ(nDMConexao_U::TipoCon(), TTipoCon::PostgreSQL);
    EXPECT_EQ(nDMConexao_U::VerCon(), FireBirdODS10_1v1_5);
    EXPECT_TRUE(nDMConexao_U::ManterConexao());

    auto* DM = new TnDMConexao;
    // The test assigns the global itself. With it set, the unit routines read the module's fields,
    // so changes to VerCon and KeepConnection show at once.
    nDMConexao_U::nDMConexao = DM;
    EXPECT_EQ(nDMConexao_U::TipoCon(), TTipoCon::FireBird);  // its connection's kind, not the process's
    DM->VerCon = Oracle12;
    DM->nSQLConnection->KeepConnection = false;
    EXPECT_EQ(nDMConexao_U::VerCon(), Oracle12);
    EXPECT_FALSE(nDMConexao_U::ManterConexao());
    // The destructor must clear the global pointer, or the next calls would read freed memory. The
    // process's own kind was never changed, so PostgreSQL comes back.
    delete DM;
    EXPECT_EQ(nDMConexao_U::nDMConexao, nullptr);
    EXPECT_EQ(nDMConexao_U::TipoCon(), TTipoCon::PostgreSQL);
}

TEST_F(nDMConexaoTest, ModuleHasItsDesignSettingsWithoutCredentials) {
    TnDMConexao DM;
    EXPECT_EQ(DM.Name(), QStringLiteral("nDMConexao"));
    EXPECT_EQ(DM.FindComponent(QStringLiteral("nSQLConnection")), DM.nSQLConnection);
    const TnSQLConnection& C = *DM.nSQLConnection;
    EXPECT_EQ(C.ConnectionName(), QStringLiteral("nn"));
    EXPECT_FALSE(C.LoginPrompt);
    EXPECT_TRUE(C.LogarTransaction);
    EXPECT_TRUE(C.KeepConnection);
    // The whole list is compared in order, so an added user name or password entry would fail
    // here.
    EXPECT_EQ(C.Params()->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{"DriverName=FireBird", "RoleName=RoleName", "ServerCharSet=", "SQLDialect=3", "BlobSize=-1",
                           "CommitRetain=False", "WaitOnLocks=True", "ErrorResourceFile=", "LocaleCode=0000",
                           "Interbase TransIsolation=ReadCommited", "Trim Char=True"}));
    // Event equality covers both the object and the method, so a handler bound to another module
    // would not pass.
    EXPECT_TRUE(C.AfterConnect == MakeEvent(&DM, &TnDMConexao::nSQLConnectionAfterConnect));
    EXPECT_EQ(DM.VerCon, FireBirdODS10_1v1_5);
    EXPECT_FALSE(DM.ModoTeste);
    EXPECT_FALSE(DM.TransacoesVerificadas);
    const auto Vivos = TnDM::ModulosVivos();
    EXPECT_NE(std::find(Vivos.begin(), Vivos.end(), &DM), Vivos.end());
    EXPECT_EQ(nDMConexao_U::ComandosSessaoOracle(),
              (QStringList{"ALTER SESSION SET NLS_LANGUAGE = \"BRAZILIAN PORTUGUESE\"",
                           "ALTER SESSION SET NLS_TERRITORY = BRAZIL",
                           "ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY HH24:MI:SS'"}));
}

// --- After connect on Firebird ----------------------------------------------------------------------

TEST_F(nDMConexaoTest, AfterConnectOnFirebird3FindsTheVersionsRegistersThePoolAndCostsThreeStatements) {
    // The version is packed one part per byte: 1.2.3 becomes 1*16777216 + 2*65536 + 3*256 =
    // 16909056. The lowest byte stays 0, which means no conversion is running.
    const QString Caminho = CriarBancoVersao(QString::number(nUtilVersao::ConverterVersao(QStringLiteral("1.2.3"), 3)));
    TScriptedInteraction Script;  // no box expected
    rtl::TInteractionGuard Guarda(Script);
    bancoteste::LigarLogs();
    TDMConexaoTeste& DM = NovoModulo(Caminho);
    ASSERT_FALSE(AbrirTerminou(DM));
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    EXPECT_EQ(nTipos::TipoConAtual(), TTipoCon::FireBird);

    // After the module's own creation line.
    QStringList Geral = bancoteste::Geral();
    // That line comes from building the module. Once removed, the first line left must be the
    // after-connect handler's.
    Geral.removeIf([](const QString& L) { return L.endsWith(QStringLiteral("TnDM.DataModuleCreate")); });
    ASSERT_FALSE(Geral.isEmpty());
    EXPECT_TRUE(Geral.first().endsWith(QStringLiteral("TnDMConexao.nSQLConnectionAfterConnect"))) << Geral.first().toStdString();
    // Conversion lock, transaction counter and version: one summary line each.
    const QStringList Sumario = bancoteste::Sumario();
    EXPECT_EQ(Sumario.size(), 3) << Sumario.join(u'\n').toStdString();

    EXPECT_EQ(DM.VerCon, FireBirdODS12_0v3_0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^LI-V3\.0\.\d+(\.\d+)? Firebird 3\.0 ODS 12\.0$)")).match(DM.Versao()).hasMatch())
        << DM.Versao().toStdString();
    EXPECT_TRUE(DM.VersaoServidor.startsWith(QStringLiteral("3.0."))) << DM.VersaoServidor.toStdString();
    // Drops the four characters in front of the number: "LI-V3.0.10.33601" gives "3.0.10.33601".
    EXPECT_EQ(DM.VersaoServidor, DM.Versao().section(u' ', 0, 0).mid(4));
    EXPECT_TRUE(DM.TransacoesVerificadas);
    EXPECT_EQ(DM.LeiturasContador, 1);
    EXPECT_EQ(DM.PegarQuantEstacoes(), 1);  // this process only, whatever its attachments

    const QStringList Def = FDManager().ConnectionDefParams(QStringLiteral("tarnex"));
    EXPECT_EQ(Def.first(), QStringLiteral("DriverID=FB"));
    // The definition must point at the file this module opened.
    EXPECT_TRUE(Def.contains(QStringLiteral("Database=") + Caminho));
    EXPECT_EQ(Def.mid(Def.size() - 2), (QStringList{"ExtendedMetadata=False", "Pooled=True"}));

    // A second connect: the counter is not read again, the definition is not added again.
    DM.nSQLConnection->Close();
    ASSERT_FALSE(AbrirTerminou(DM));
    EXPECT_EQ(DM.LeiturasContador, 1);
    EXPECT_EQ(FDManager().ConnectionDefNames().count(QStringLiteral("tarnex")), 1);
    // Opening by name alone shows that the registered parameters are enough to connect without the
    // module.
    TFDConnection Pool;
    Pool.SetConnectionDefName(QStringLiteral("tarnex"));
    EXPECT_NO_THROW(Pool.Open());
    EXPECT_EQ(Script.Verify(), QString());
}

TEST_F(nDMConexaoTest, ConversionInProgressWithAnotherStationEndsTheProgram) {
    struct TCaso {
        const char* Dado;  // VERSAO.DADO; nullptr: no VERSAO table
        Integer Estacoes;
        const char* Produto;
        bool ModoTeste;
        bool Termina;
    };
    // The program ends when four things hold together: the lowest byte of the stored number is not
    // 0, more than one station is counted, test mode is off, and the product is neither Produto01
    // nor Produto03. 16909057 is 16909056 + 1, so its lowest byte is 1. A count of -1 is not above
    // one and lets the program go on.
    const TCaso Casos[] = {
        {"16909057", 2, nullptr, false, true},   // 1.2.3 + 1: a conversion step runs
        {"16909057", 1, nullptr, false, false},  // only this station
        {"16909056", 2, nullptr, false, false},  // lowest byte 0
        {"abc", 2, nullptr, false, false},       // not a number
        {nullptr, 2, nullptr, false, false},     // no VERSAO table
        {"16909057", 2, nullptr, true, false},   // test mode
        {"16909057", 2, "Produto01", false, false},
        {"16909057", 2, "Produto03", false, false},
        {"16909057", -1, nullptr, false, false},  // stations cannot be counted
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(std::string(C.Dado ? C.Dado : "-") + " " + std::to_string(C.Estacoes) + " " +
                     (C.Produto ? C.Produto : "") + (C.ModoTeste ? " teste" : ""));
        // Parameters belong to the process, so cases without a product set an empty list instead
        // of keeping the previous case's switch.
        rtl::SetParams(C.Produto ? QStringList{QStringLiteral("/Produto:") + QString::fromLatin1(C.Produto)} : QStringList{});
        const QString Caminho = C.Dado ? CriarBancoVersao(QString::fromLatin1(C.Dado)) : CriarBanco();
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        // The box is scripted only when the program should end. In the other cases the script
        // stays empty and Verify reports any difference.
        if (C.Termina) {
            Script
                .ExpectMessage(QStringLiteral(
                    "Atenção: O banco de dados está em processamento de conversão dos dados para a nova versão.\r\n"
                    "Esse processamento é exclusivo e, no decorrer desse processo, nenhum outro Usuário pode acessar.\r\n"
                    "Para maiores informações contate o Administrador.\r\nO sistema será fechado."))
                .OfType(mtError)
                .Answer(mrOk);
        }
        TDMConexaoTeste& DM = NovoModulo(Caminho);
        // Both must be set before the open, because the conversion check reads them during it.
        DM.Estacoes = C.Estacoes;
        DM.ModoTeste = C.ModoTeste;
        EXPECT_EQ(AbrirTerminou(DM), C.Termina);
        // When the program ends, the connection has already been closed by the time Halt is
        // reached.
        EXPECT_EQ(DM.nSQLConnection->Connected(), !C.Termina);
        EXPECT_EQ(Script.Verify(), QString());
    }
}

TEST_F(nDMConexaoTest, AnotherProgramAttachedToTheServerCountsAsAStationAndStopsAConversion) {
    // Split at the slash into host and port for the driver, and used whole in front of ":path" for
    // the module and for isql.
    const QString Servidor = RequireEnv("TARNEX_TEST_FB_SERVER");  // "127.0.0.1/port"
    const QString Caminho = RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + QStringLiteral("/dmc_%1_est.fdb").arg(getpid());
    const QString Usuario = RequireEnv("TARNEX_TEST_FB_USER");
    const QString Senha = RequireEnv("TARNEX_TEST_FB_PASSWORD");
    Arquivos << Caminho;
    QFile::remove(Caminho);
    {
        // The block closes this connection before the stations are counted. Besides creating the
        // database, it stores a conversion step in progress, this time in an integer column.
        auto C = dbdriver::Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                                    {QStringLiteral("Server"), Servidor.section(u'/', 0, 0)},
                                    {QStringLiteral("Port"), Servidor.section(u'/', 1, 1)},
                                    {QStringLiteral("Database"), Caminho},
                                    {QStringLiteral("User_Name"), Usuario},
                                    {QStringLiteral("Password"), Senha},
                                    {QStringLiteral("CreateDatabase"), QStringLiteral("True")}});
        C->ExecuteDirect(QStringLiteral("create table VERSAO (CHAVE char(1), DADO integer)"), nullptr);
        C->ExecuteDirect(QStringLiteral("insert into VERSAO values ('B', 16909057)"), nullptr);
    }
    // NovoModulo configures an embedded file, so this builds a module that reaches the database
    // through the server. As there, a new call destroys the module returned before.
    const auto NovoModuloServidor = [&]() -> TDMConexaoTeste& {
        Modulo = std::make_unique<TDMConexaoTeste>();
        TnSQLConnection& C = *Modulo->nSQLConnection;
        C.SetDriverName(QStringLiteral("Firebird"));
        C.Params()->Add(QStringLiteral("Database=") + Servidor + u':' + Caminho);
        C.Params()->Add(QStringLiteral("USER_NAME=") + Usuario);
        C.Params()->Add(QStringLiteral("PASSWORD=") + Senha);
        return *Modulo;
    };
    {
        // This process alone, with the clones of the checks attached: one station.
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        TDMConexaoTeste& DM = NovoModuloServidor();
        // The stored number says a conversion is running, yet the program goes on: this is the
        // only station.
        ASSERT_FALSE(AbrirTerminou(DM));
        std::unique_ptr<TnSQLConnection> Outra(DM.nSQLConnection->NewConnection());
        Outra->Open();
        // A second attachment from the same process does not raise the count.
        EXPECT_EQ(DM.PegarQuantEstacoes(), 1);
        EXPECT_EQ(Script.Verify(), QString());
    }
    // Another program attached.
    auto Isql = std::make_unique<bancoteste::TIsqlAnexado>(Servidor + u':' + Caminho, Usuario, Senha);
    // The count below is meaningful only once isql is really attached, so the test stops here if
    // it is not.
    ASSERT_TRUE(Isql->Pronto()) << Isql->Saida().toStdString();
    {
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        Script.ExpectMessage(QStringLiteral("processamento de conversão")).OfType(mtError).Answer(mrOk);
        TDMConexaoTeste& DM = NovoModuloServidor();
        EXPECT_TRUE(AbrirTerminou(DM));
        EXPECT_FALSE(DM.nSQLConnection->Connected());
        // Test mode lets the same module past the conversion check. The connection then stays open
        // and the real count of 2 can be read.
        DM.ModoTeste = true;
        ASSERT_FALSE(AbrirTerminou(DM));
        EXPECT_EQ(DM.PegarQuantEstacoes(), 2);
        EXPECT_EQ(Script.Verify(), QString());
    }
    // Both attachments are released, isql first, before TearDown deletes the database file.
    Isql.reset();
    Modulo.reset();
}

TEST_F(nDMConexaoTest, Product4ReadsTheServerAppVersion) {
    // Set before the module opens, since the product decides which table the version is read from.
    rtl::SetParams({QStringLiteral("/Produto:Produto04")});
    const QString Caminho = CriarBanco({QStringLiteral("create table TBL_CONFIGURACOES_SERVER_APP (DS_VERSAO varchar(20))"),
                                        QStringLiteral("insert into TBL_CONFIGURACOES_SERVER_APP values ('4.1.0.1')")});
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    Script.ExpectMessage(QStringLiteral("processamento de conversão")).Answer(mrOk);
    TDMConexaoTeste& DM = NovoModulo(Caminho);
    DM.Estacoes = 2;
    EXPECT_TRUE(AbrirTerminou(DM));
    EXPECT_EQ(Script.Verify(), QString());
}

TEST_F(nDMConexaoTest, TransactionCounterWarnsAboveEightyPercentOfItsLimitOncePerModule) {
    struct TCaso {
        Int64 Proxima;
        Integer Ods;
        bool Avisa;
    };
    // Below ODS 12 the limit is 2147483647, and 80% of it is 1717986917.6: 1717986917 is silent
    // and 1717986918 warns. On ODS 12 it is about 2^48, with 80% near 225179981368524.8, so the
    // last two values sit on either side of it.
    const TCaso Casos[] = {
        {1717986917, 11, false}, {1717986918, 11, true},
        {1717986918, 12, false},  // 64-bit counter on ODS 12
        {225179981368524, 12, false}, {225179981368525, 12, true},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(std::to_string(C.Proxima) + " ODS " + std::to_string(C.Ods));
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        if (C.Avisa) {
            Script
                .ExpectMessage(QStringLiteral(
                    "O banco de dados atingiu o limite de 80% na numeração de transações. \r\n"
                    "É necessário realizar um backup/restore imediatamente para evitar problemas.Contate o administrador do Sistema."))
                .Answer(mrOk);
        }
        // The connection is never opened: the counter comes from Contador and the check is called
        // directly.
        TDMConexaoTeste DM;
        DM.Contador = TDMConexaoTeste::TContadorTransacoes{C.Proxima, C.Ods};
        DM.VerificarTransacoes();
        // The second call finds TransacoesVerificadas set and returns without reading. One read
        // and at most one box are expected for the two calls.
        DM.VerificarTransacoes();
        EXPECT_EQ(DM.LeiturasContador, 1);
        EXPECT_TRUE(DM.TransacoesVerificadas);
        EXPECT_EQ(Script.Verify(), QString());
    }
    // The switch skips the query but marks the check done.
    Marcador(QStringLiteral("desativarverificacao.transacao"));
    TDMConexaoTeste DM;
    // 2^40 is far above the 32-bit limit, so a check that still ran would both count a read and
    // ask for a box.
    DM.Contador = TDMConexaoTeste::TContadorTransacoes{Int64(1) << 40, 11};
    DM.VerificarTransacoes();
    EXPECT_EQ(DM.LeiturasContador, 0);
    EXPECT_TRUE(DM.TransacoesVerificadas);
}

TEST_F(nDMConexaoTest, FirebirdVersionTextsSetTheClassAndCloseTheConnectionOnAProblem) {
    const QString Instalar = QStringLiteral("\r\nSerá necessário instalar o Firebird na versão 2.5.0 ou superior.");
    const QString Errada =
        QStringLiteral("\r\nMas a versão interna da base de dados está ERRADA ODS: 11.1.\r\nSerá necessário fazer backup/restore da base.");
    struct TCaso {
        QString Texto;
        QString Servidor;
        TVerCon Classe;
        // When not empty the connection is expected to be closed, except for the SQL tool.
        QString Mensagem;  // empty: none; the connection stays open
        // Makes the running program count as the SQL tool.
        bool Ferramenta = false;
    };
    // Two questions are asked of the text. A server below 2.5 gets the advice to install; a server
    // from 2.5 on with an ODS below 11.2 gets the advice to do a backup and restore. The ODS alone
    // sets the class, so 2.5 with ODS 11.1 gives the 2.1 class, and a text without an ODS leaves
    // the default. The messages show the text in capitals.
    const TCaso Casos[] = {
        {"WI-V2.5.9.27139 Firebird 2.5 ODS 11.2", "2.5.9.27139", FireBirdODS11_2v2_5, {}},
        {"LI-V3.0.10.33601 Firebird 3.0 ODS 12.0", "3.0.10.33601", FireBirdODS12_0v3_0, {}},
        {"WI-V2.5.9.27139 Firebird 2.5 ODS 11.1", "2.5.9.27139", FireBirdODS11_1v2_1,
         "Você esta utilizando a versão correta do firebird: WI-V2.5.9.27139 FIREBIRD 2.5 ODS 11.1" + Errada},
        {"WI-V2.1.5.18496 Firebird 2.1 ODS 11.1", "2.1.5.18496", FireBirdODS11_1v2_1,
         "Você esta utilizando a versão: WI-V2.1.5.18496 FIREBIRD 2.1 ODS 11.1" + Instalar},
        {"WI-V2.5.2 Firebird 2.5", "2.5.2", FireBirdODS10_1v1_5,
         "Você esta utilizando a versão correta do firebird: WI-V2.5.2 FIREBIRD 2.5\r\nMas a versão interna da base de "
         "dados está ERRADA.\r\nSerá necessário fazer backup/restore da base."},
        {"Firebird", "", FireBirdODS10_1v1_5, "Você esta utilizando a versão: FIREBIRD" + Instalar},
        {"xyz", "", FireBirdODS10_1v1_5, "Você esta utilizando a versão: XYZ" + Instalar},
        {"WI-O6.0.1", "", FireBirdODS10_1v1_5, "Você esta utilizando a versão: WI-O6.0.1 Interbase" + Instalar},
        // The SQL tool keeps its connection.
        {"WI-V2.5.9.27139 Firebird 2.5 ODS 11.1", "2.5.9.27139", FireBirdODS11_1v2_1,
         "Você esta utilizando a versão correta do firebird: WI-V2.5.9.27139 FIREBIRD 2.5 ODS 11.1" + Errada, true},
    };
    // One empty database serves the whole loop, because VersaoFixa stands in for the server's
    // answer.
    const QString Caminho = CriarBanco();
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.Texto.toStdString());
        // The tool is recognised by its file name, so the test's own executable name is used. The
        // field is static and therefore assigned in each pass, empty when the case is not the
        // tool's.
        TnDMConexao::NomeFerramentaSQL = C.Ferramenta ? QFileInfo(rtl::ParamStr(0)).fileName() : QString();
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        if (!C.Mensagem.isEmpty()) {
            Script.ExpectMessage(C.Mensagem).Answer(mrOk);
        }
        TDMConexaoTeste& DM = NovoModulo(Caminho);
        DM.ModoTeste = true;
        DM.VersaoFixa = C.Texto;
        // A bad version closes the connection but does not end the program, unlike a conversion in
        // progress.
        EXPECT_FALSE(AbrirTerminou(DM));
        EXPECT_EQ(DM.VersaoServidor, C.Servidor);
        EXPECT_EQ(DM.VerCon, C.Classe);
        EXPECT_EQ(DM.nSQLConnection->Connected(), C.Mensagem.isEmpty() || C.Ferramenta);
        EXPECT_EQ(Script.Verify(), QString());
        // The definition is registered after a version problem too.
        EXPECT_TRUE(FDManager().IsConnectionDef(QStringLiteral("tarnex")));
    }
}

TEST_F(nDMConexaoTest, AFailingVersionIsShownAndTheConnectGoesOn) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    Script.ExpectMessage(QStringLiteral("Não foi possível determinar a versão do banco.\r\nDll para Versao ausente"))
        .OfType(mtError)
        .Answer(mrOk);
    // A client library of the program: without the server's version it is not compared.
    const QString Biblioteca = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + QStringLiteral("libfbfalha.so");
    // The version comes from the .versioninfo file next to it. The library itself holds a single
    // letter, and the connection must still open.
    testutil::WriteAll(Biblioteca, "x");
    testutil::WriteAll(Biblioteca + QStringLiteral(".versioninfo"), "[FixedFileInfo]\nFileVersion=2.5.9.27139\n");
    Arquivos << Biblioteca << Biblioteca + QStringLiteral(".versioninfo");
    TDMConexaoTeste& DM = NovoModulo(CriarBanco());
    DM.ModoTeste = true;
    DM.FalhaVersao = QStringLiteral("Dll para Versao ausente");
    // Naming the library makes it a candidate for the comparison. With no VendorLib the check
    // would be skipped anyway and the test would prove nothing.
    DM.nSQLConnection->VendorLib = Biblioteca;
    EXPECT_FALSE(AbrirTerminou(DM));
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    // A version that could not be read leaves the class at its default.
    EXPECT_EQ(DM.VerCon, FireBirdODS10_1v1_5);
    EXPECT_EQ(DM.VersaoBibliotecaCliente, QString());  // asked again at the next connect
    EXPECT_EQ(Script.Verify(), QString());
}

// --- Client files -----------------------------------------------------------------------------------

TEST_F(nDMConexaoTest, AClientLibraryInTheProgramFolderIsAlignedWithTheServer) {
    const QString Pasta = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
    const QString Biblioteca = Pasta + QStringLiteral("libfbteste.so");
    // Writes a library together with the file that states its version, and lists both for removal.
    const auto Escrever = [this](const QString& Arquivo, const QByteArray& Conteudo, const QByteArray& Versao) {
        testutil::WriteAll(Arquivo, Conteudo);
        testutil::WriteAll(Arquivo + QStringLiteral(".versioninfo"), "[FixedFileInfo]\nFileVersion=" + Versao + "\n");
        Arquivos << Arquivo << Arquivo + QStringLiteral(".versioninfo");
    };
    Escrever(Biblioteca, "antiga", "2.5.9.27139");
    // These two do not exist yet. The module creates them when it sets the old library aside under
    // its version number, so they are listed in advance.
    Arquivos << Pasta + QStringLiteral("libfbteste_2.5.9.27139.so") << Pasta + QStringLiteral("libfbteste_2.5.9.27139.so.versioninfo");
    const QString Caminho = CriarBanco();
    // Library and version text must be set before the open, which is why the module is returned
    // still closed.
    const auto Modulo3 = [&]() -> TDMConexaoTeste& {
        TDMConexaoTeste& DM = NovoModulo(Caminho);
        DM.ModoTeste = true;
        DM.VersaoFixa = QStringLiteral("LI-V3.0.10.33601 Firebird 3.0 ODS 12.0");
        DM.nSQLConnection->VendorLib = Biblioteca;
        return DM;
    };
    {
        // No copy of the server's version: a warning, and the check is not repeated.
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        Script
            .ExpectMessage(QStringLiteral("A versão do arquivo ") + Biblioteca +
                           QStringLiteral(" é 2.5.9.27139\r\n e esperava-se 3.0.10.33601 que é a versão do banco de dados."
                                          "\r\n\r\nFavor copiar a versão correta para o diretório do aplicativo."))
            .OfType(mtWarning)
            .Answer(mrOk);
        TDMConexaoTeste& DM = Modulo3();
        ASSERT_FALSE(AbrirTerminou(DM));
        EXPECT_EQ(DM.VersaoBibliotecaCliente, QStringLiteral("2.5.9.27139"));
        DM.nSQLConnection->Close();
        // A text like this would bring up a box and close the connection if it were read.
        // VersaoBibliotecaCliente is already filled from the first connect, so the version check
        // is passed over.
        DM.VersaoFixa = QStringLiteral("xyz");  // not asked again
        ASSERT_FALSE(AbrirTerminou(DM));
        EXPECT_TRUE(DM.nSQLConnection->Connected());
        EXPECT_EQ(Script.Verify(), QString());
    }
    {
        // A copy of the server's version takes the library's place; the connection is open again.
        Escrever(Pasta + QStringLiteral("libfbteste_3.0.10.so"), "nova", "3.0.10.33601");
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        TDMConexaoTeste& DM = Modulo3();
        int Conexoes = 0;
        // Counts the announced connects. Replacing the library needs a close and a second open,
        // which must not reach this handler.
        DM.nSQLConnection->BeforeConnect = [&](TObject*) { ++Conexoes; };
        ASSERT_FALSE(AbrirTerminou(DM));
        EXPECT_TRUE(DM.nSQLConnection->Connected());
        EXPECT_EQ(Conexoes, 1);  // the events were off while it reconnected
        // The handler taken off for the reconnect has to be put back, or later connects would run
        // without the checks.
        EXPECT_TRUE(DM.nSQLConnection->AfterConnect == MakeEvent(static_cast<TnDMConexao*>(&DM), &TnDMConexao::nSQLConnectionAfterConnect));
        EXPECT_EQ(DM.VersaoBibliotecaCliente, QStringLiteral("3.0.10.33601"));
        EXPECT_EQ(testutil::ReadAll(Biblioteca), QByteArray("nova"));
        // The old library is renamed, not lost: its content is found under its own version number.
        EXPECT_EQ(testutil::ReadAll(Pasta + QStringLiteral("libfbteste_2.5.9.27139.so")), QByteArray("antiga"));
        EXPECT_EQ(Script.Verify(), QString());
    }
    {
        // The system's library (no VendorLib) is neither compared nor replaced.
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        TDMConexaoTeste& DM = Modulo3();
        // Modulo3 has just set VendorLib, so it is cleared again before the open. The library file
        // is still in the folder but nothing points to it.
        DM.nSQLConnection->VendorLib.clear();
        ASSERT_FALSE(AbrirTerminou(DM));
        EXPECT_EQ(DM.VersaoBibliotecaCliente, QString());
        EXPECT_EQ(Script.Verify(), QString());
    }
}

// --- Oracle and SQL Server versions -----------------------------------------------------------------

TEST_F(nDMConexaoTest, OracleAndSqlServerVersionsSetTheirClasses) {
    struct TCaso {
        bool Oracle;
        QString Versao;
        TVerCon Classe;
        QString Mensagem;
    };
    // Oracle is accepted from 9 on and SQL Server from 12 on. An empty version brings no message:
    // Oracle then falls to Oracle9 while SQL Server keeps the class it had. 8.1.7 gets the message
    // and Oracle9 as well.
    const TCaso Casos[] = {
        {true, "12.1.0.2", Oracle12, {}},
        {true, "11.2.0.4", Oracle11, {}},
        {true, "10.2", Oracle10, {}},
        {true, "9.2.0.1", Oracle9, {}},
        {true, "", Oracle9, {}},
        {true, "8.1.7", Oracle9,
         "Você esta utilizando a versão: 8.1.7\r\nSerá necessário instalar o Oracle na versão 9.0.0.0 ou superior."},
        {false, "12.0.2000.8", MSSSQL12_2014, {}},
        {false, "", FireBirdODS11_2v2_5, {}},
        {false, "11.0.0.0", FireBirdODS11_2v2_5,  // the class stays
         "Você esta utilizando a versão: 11.0.0.0\r\nSerá necessário instalar o MSSQL na versão 12.0.0.0 ou superior."},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE((C.Oracle ? "Oracle " : "MSSQL ") + C.Versao.toStdString());
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        if (!C.Mensagem.isEmpty()) {
            Script.ExpectMessage(C.Mensagem).Answer(mrOk);
        }
        // Set to null so that the check further down proves the routine itself assigned the
        // global.
        nDMConexao_U::nDMConexao = nullptr;
        TDMConexaoTeste DM;
        // A Firebird class that neither routine assigns, so an unchanged class is visible in the
        // result.
        DM.VerCon = FireBirdODS11_2v2_5;
        DM.VersaoFixa = C.Versao;
        // Declared after DM, so it is destroyed first. The connection is detached from it at the
        // end of the pass while both still exist.
        TnFDTransaction T(&DM);
        DM.nSQLConnection->SetTransaction(&T);
        // Called directly, without a connection: the version comes from VersaoFixa. The routine
        // also sets the isolation of the connection's transaction, which is checked below.
        C.Oracle ? DM.VerificarVersaoOracle() : DM.VerificarVersaoMSSQL();
        EXPECT_EQ(DM.VersaoServidor, C.Versao);
        EXPECT_EQ(DM.VerCon, C.Classe);
        EXPECT_EQ(nDMConexao_U::nDMConexao, &DM);  // the module becomes the program's
        EXPECT_EQ(T.Options()->Isolation, C.Oracle ? xiReadCommitted : xiSnapshot);
        EXPECT_EQ(Script.Verify(), QString());
        DM.nSQLConnection->SetTransaction(nullptr);
    }
}

// --- Reconnect after an idle close ------------------------------------------------------------------

TEST_F(nDMConexaoTest, ReconnectAfterAnIdleCloseOnlyReArmsTheTimer) {
    // The lowest byte of 16909056 is 0, so the first connect passes the conversion check normally.
    const QString Caminho = CriarBancoVersao(QStringLiteral("16909056"));
    TScriptedInteraction Script;  // a conversion running now would end the program: not checked
    rtl::TInteractionGuard Guarda(Script);
    TDMConexaoTeste& DM = NovoModulo(Caminho);
    ASSERT_FALSE(AbrirTerminou(DM));
    // Owned by the module and freed with it. It starts disabled so that the reconnect is what
    // turns it on.
    auto* Timer = new TnTimer(&DM);
    Timer->SetPodeDesabilitar(false);
    Timer->SetInterval(60000);
    Timer->SetEnabled(false);
    DM.TimerControleConexao = Timer;
    // From here on a repeated check would give itself away: two stations would end the program
    // once the database says a conversion is running, and "xyz" would bring up an unscripted box.
    DM.Estacoes = 2;
    DM.VersaoFixa = QStringLiteral("xyz");
    DM.VersaoBibliotecaCliente.clear();
    {
        TFDConnection Outra;
        bancoteste::ConfigurarFirebird(Outra, Caminho);
        // The module is closed while another connection changes the stored version to one with a
        // conversion step.
        DM.nSQLConnection->Close();
        Outra.ExecSQL(QStringLiteral("update VERSAO set DADO = '16909057'"));
    }
    // The idle control clears KeepConnection before it closes.
    DM.nSQLConnection->KeepConnection = false;
    // Switched on only now, so that the first connect's statements do not reach the summary, which
    // must stay empty.
    bancoteste::LigarLogs();
    // Shifts the tick count so that a fresh start time is at least 123456. One left at 0, or not
    // taken from the tick count, would fall below it.
    rtl::SetTickOffset(123456);
    ASSERT_FALSE(AbrirTerminou(DM));
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    EXPECT_TRUE(DM.nSQLConnection->KeepConnection);
    EXPECT_TRUE(Timer->Enabled());
    EXPECT_GE(DM.InicioControleConexao, Cardinal(123456));
    EXPECT_TRUE(bancoteste::Sumario().isEmpty());
    // The offset is shared by the process and would shift the times seen by later tests.
    rtl::ResetTickCount();
    EXPECT_EQ(Script.Verify(), QString());
}

// --- Version re-check -------------------------------------------------------------------------------

TEST_F(nDMConexaoTest, VersionReCheckEndsTheProgramWhenTheDatabaseIsOlder) {
    nUtilArquivo::GanchoLerVersaoPrograma.Definir(&LerVersaoProgramaTeste);
    // The database stays at 1.2.3 in all four cases; the program's version is what varies.
    const QString Caminho = CriarBancoVersao(QString::number(nUtilVersao::ConverterVersao(QStringLiteral("1.2.3"), 3)));
    struct TCaso {
        const char* Programa;
        bool ModoTeste;
        bool Termina;
    };
    for (const TCaso& C : {TCaso{"1.2.3", false, false}, TCaso{"1.2.2.9", false, false}, TCaso{"1.2.4", false, true},
                           TCaso{"1.2.4", true, false}}) {
        SCOPED_TRACE(std::string(C.Programa) + (C.ModoTeste ? " teste" : ""));
        VersaoProgramaTeste = QString::fromLatin1(C.Programa);
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        if (C.Termina) {
            Script
                .ExpectMessage(QStringLiteral("Houve modificação da versão da base de dados.\r\nVersão Base de dados: 1.2.3.0\r\n"
                                              "Versão do Aplicativo: 1.2.4.0\r\n\r\nÉ necessário reabrir o aplicativo."))
                .Answer(mrOk);
        }
        TDMConexaoTeste& DM = NovoModulo(Caminho);
        DM.ModoTeste = C.ModoTeste;
        // Takes the place of the usual after-connect handler. It runs the ordinary checks itself
        // before comparing versions, so a single open covers both.
        DM.nSQLConnection->AfterConnect = MakeEvent(&DM, &TnDMConexao::VerificarVersaoAposConectar);
        EXPECT_EQ(AbrirTerminou(DM), C.Termina);
        EXPECT_TRUE(DM.TransacoesVerificadas);  // the after-connect checks ran first
        EXPECT_EQ(Script.Verify(), QString());
    }
}

// --- Commands ---------------------------------------------------------------------------------------

TEST_F(nDMConexaoTest, ExecuteDirectAppendsTheSqlToTheSameException) {
    TDMConexaoTeste& DM = NovoModulo(CriarBanco({QStringLiteral("create table T (A integer not null primary key)")}));
    DM.ModoTeste = true;
    DM.VersaoFixa = QStringLiteral("LI-V3.0.10.33601 Firebird 3.0 ODS 12.0");
    ASSERT_FALSE(AbrirTerminou(DM));
    // Keeps the inserted row and the failed repeat inside one transaction, undone at the end.
    DM.nSQLConnection->StartTransaction();
    EXPECT_EQ(DM.ExecuteDirect(QStringLiteral("insert into T values (1)")), 1);
    // The same statement again: the value 1 already exists, so the primary key is violated.
    const QString SQL = QStringLiteral("insert into T values (1)");
    try {
        DM.ExecuteDirect(SQL);
        FAIL() << "no error";
    } catch (const EFDDBEngineException& E) {
        EXPECT_EQ(E.FDCode(), 1400);
        // The statement is added at the end of the original exception. Its type and code survive,
        // and the database's own text about the key is still in front.
        EXPECT_TRUE(E.Message().endsWith(QStringLiteral("\r\n\r\nNo sql:\r\n") + SQL)) << E.Message().toStdString();
        EXPECT_TRUE(E.Message().contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)) << E.Message().toStdString();
    }
    DM.nSQLConnection->Rollback();
}

TEST_F(nDMConexaoTest, CommandsAreForwardOnlyUnlessSwitchedAndFreedWhenTheyFail) {
    TDMConexaoTeste& DM = NovoModulo(CriarBanco({QStringLiteral("create table T (A integer)"),
                                                 QStringLiteral("insert into T values (7)")}));
    DM.ModoTeste = true;
    DM.VersaoFixa = QStringLiteral("LI-V3.0.10.33601 Firebird 3.0 ODS 12.0");
    ASSERT_FALSE(AbrirTerminou(DM));
    {
        // The dataset has no owner, so the caller must free it. It arrives unprepared and without
        // parameter parsing or metadata.
        std::unique_ptr<TnSQLDataSet> DS(DM.CreateCommand());
        EXPECT_EQ(DS->Owner(), nullptr);
        EXPECT_EQ(DS->SQLConnection(), DM.nSQLConnection);
        EXPECT_FALSE(DS->GetMetadata);
        EXPECT_FALSE(DS->ParamCheck);
        EXPECT_FALSE(DS->Prepared());
        EXPECT_TRUE(DS->FetchOptions()->Unidirectional());
    }
    {
        // Unlike CreateCommand this returns the dataset already open, with the first row current.
        // It too is the caller's to free.
        std::unique_ptr<TDataSet> DS(DM.AbrirCommand(QStringLiteral("select A from T")));
        EXPECT_TRUE(DS->Active());
        EXPECT_EQ(DS->Fields()->Fields(0)->AsInteger(), 7);
    }
    EXPECT_EQ(DM.nSQLConnection->DataSetCount(), 0);
    // The caller gets no pointer when the open fails, so the module has to free the dataset
    // itself. The count of 0 below proves that it did.
    EXPECT_ANY_THROW(DM.AbrirCommand(QStringLiteral("select A from SEM_TABELA")));
    EXPECT_EQ(DM.nSQLConnection->DataSetCount(), 0);  // the failed dataset is gone

    // Written only now, because the checks above need the default forward-only mode.
    Marcador(QStringLiteral("createcommand.bidirecional"));
    std::unique_ptr<TnSQLDataSet> DS(DM.CreateCommand());
    EXPECT_FALSE(DS->FetchOptions()->Unidirectional());
}

TEST_F(nDMConexaoTest, NovaConexaoGivesAReadOnlyTransactionWithADistinctName) {
    TDMConexaoTeste& DM = NovoModulo(CriarBanco({QStringLiteral("create table T (A integer)")}));
    std::set<QString> Nomes;
    // The transactions get generated names under one owner. A thousand of them would show a
    // generator that repeats itself.
    for (int I = 0; I < 1000; ++I) {
        std::unique_ptr<TnSQLConnection> Nova(DM.NovaConexao());
        ASSERT_NE(Nova->Transaction(), nullptr);
        // The module owns the transaction although the clone uses it. Freeing the clone must
        // therefore free it as well, or the module would gather one per call.
        EXPECT_EQ(Nova->Transaction()->Owner(), &DM);
        EXPECT_EQ(Nova->Transaction()->Connection(), Nova.get());
        EXPECT_TRUE(Nova->Transaction()->Options()->ReadOnly);
        EXPECT_TRUE(Nova->Transaction()->ClassName() == QStringLiteral("TnFDTransaction"));
        EXPECT_TRUE(Nova->Transaction()->Name().startsWith(QStringLiteral("Transaction_")));
        Nomes.insert(Nova->Transaction()->Name());
        // One open clone is enough to show that the read-only transaction can serve a query. The
        // names are already set before any open.
        if (I == 0) {
            EXPECT_FALSE(Nova->Connected());
            EXPECT_EQ(Nova->Owner(), nullptr);
            Nova->Open();
            EXPECT_EQ(bancoteste::Contar(*Nova, QStringLiteral("T")), 0);
        }
    }
    EXPECT_EQ(Nomes.size(), 1000u);
    // What remains is the module's own connection. Transactions left behind would make this 1001.
    EXPECT_EQ(DM.ComponentCount(), 1);  // each transaction went with its clone

    // A clone that outlives the module keeps working without its transaction.
    std::unique_ptr<TnSQLConnection> Nova(DM.NovaConexao());
    // Destroys the module and, with it, the transaction it owns, so the clone's link must become
    // null. The reference DM is not to be used after this point.
    Modulo.reset();
    EXPECT_EQ(Nova->Transaction(), nullptr);
    Nova->Open();
    EXPECT_EQ(bancoteste::Contar(*Nova, QStringLiteral("T")), 0);
}

// --- PostgreSQL -------------------------------------------------------------------------------------

TEST_F(nDMConexaoTest, AfterConnectOnPostgreSqlRegistersThePoolWithoutVersionChecks) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    // NovoModulo would configure a Firebird file, so the module is built here and pointed at the
    // PostgreSQL server instead.
    Modulo = std::make_unique<TDMConexaoTeste>();
    TDMConexaoTeste& DM = *Modulo;
    bancoteste::Configurar(*DM.nSQLConnection, bancoteste::PgParams());
    DM.CharsetVerificado = true;  // the test server's C locale; checked elsewhere
    // On Firebird this text brings up a box and closes the connection. An empty script and an open
    // connection therefore prove that the version was not read.
    DM.VersaoFixa = QStringLiteral("xyz");  // never asked
    ASSERT_FALSE(AbrirTerminou(DM));
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    EXPECT_EQ(nTipos::TipoConAtual(), TTipoCon::PostgreSQL);
    // No version check ran, so the class keeps its design value although the database is
    // PostgreSQL.
    EXPECT_EQ(DM.VerCon, FireBirdODS10_1v1_5);
    EXPECT_EQ(DM.LeiturasContador, 0);
    EXPECT_EQ(FDManager().ConnectionDefParams(QStringLiteral("tarnex")).first(), QStringLiteral("DriverID=PG"));
    EXPECT_EQ(Script.Verify(), QString());
}

}  // namespace
