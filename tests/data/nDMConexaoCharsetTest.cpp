// The character-set check that opens every connect of the connection module: the decision per
// database kind, and on PostgreSQL databases made with their own LC_CTYPE the end of the
// program, with a message or, under automation, with the error file and exit code 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtilConfig.h"
#include "core/nUtilLogar.h"
#include "core/nUtilMini.h"
#include "data/connection/nDMConexao_U.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/db/FDConnection.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/CodePage.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/TestUtil.h"

namespace {

// Thrown by the halt handler in place of ending the process, so the exit code travels up the stack
// to Abrir and the test can go on.
struct TFimPrograma {
    Integer Codigo;
};

const QString ArquivoErro = QStringLiteral("Erro_Charset_BancoDados.erro.txt");

TEST(nDMConexaoCharsetTest, QueriesAndRecommendationsFollowTheDatabaseKind) {
    EXPECT_EQ(TnDMConexao::ConsultaCharset(TTipoCon::Oracle),
              QStringLiteral("Select value From nls_database_parameters where parameter='NLS_CHARACTERSET'"));
    EXPECT_EQ(TnDMConexao::ConsultaCharset(TTipoCon::MSSQL),
              QStringLiteral("Select ServerProperty('Collation')"));
    EXPECT_EQ(TnDMConexao::ConsultaCharset(TTipoCon::PostgreSQL), QStringLiteral("show LC_CTYPE"));
    // An empty statement means that this kind of database has nothing to ask.
    EXPECT_EQ(TnDMConexao::ConsultaCharset(TTipoCon::FireBird), QString());
    EXPECT_EQ(TnDMConexao::ConsultaCharset(TTipoCon::OpenOdbc), QString());

    struct TCaso {
        TTipoCon Tipo;
        const char* Charset;  // upper-cased, as the check reads it
        const char* Recomendacao;
    };
    // The trailing space in some recommendations belongs to the expected text. For PostgreSQL both
    // spellings, UTF-8 and UTF8, are accepted, but only together with PT_BR: C.UTF-8 and
    // EN_US.UTF-8 have the right encoding and still get the recommendation.
    const TCaso Casos[] = {
        {TTipoCon::Oracle, "WE8MSWIN1252", ""},
        {TTipoCon::Oracle, "WE8ISO8859P1", ""},
        {TTipoCon::Oracle, "AL32UTF8", "Charset recomendado: WE8MSWIN1252"},
        {TTipoCon::MSSQL, "LATIN1_GENERAL_CI_AS", ""},
        {TTipoCon::MSSQL, "SQL_LATIN1_GENERAL_CP1_CI_AS", "Charset recomendado: Latin1_General_CI_AS "},
        {TTipoCon::PostgreSQL, "PT_BR.UTF-8", ""},
        {TTipoCon::PostgreSQL, "PT_BR.UTF8", ""},
        {TTipoCon::PostgreSQL, "C.UTF-8", "Charset recomendado: pt_BR.UTF-8 "},
        {TTipoCon::PostgreSQL, "PT_BR.ISO8859-1", "Charset recomendado: pt_BR.UTF-8 "},
        {TTipoCon::PostgreSQL, "EN_US.UTF-8", "Charset recomendado: pt_BR.UTF-8 "},
        {TTipoCon::FireBird, "NONE", ""},
    };
    for (const TCaso& C : Casos) {
        EXPECT_EQ(TnDMConexao::RecomendacaoCharset(C.Tipo, QString::fromLatin1(C.Charset)),
                  QString::fromLatin1(C.Recomendacao))
            << C.Charset;
    }
}

// These tests make real PostgreSQL databases with a chosen locale, open the module's connection on
// them and look at how the program would have ended. Much of what they change is global to the
// process, so TearDown puts it back.
class nDMConexaoCharsetBancoTest : public ::testing::Test {
protected:
    void SetUp() override {
        nTipos::ResetTipoConAtual();
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        // The handler must leave by an exception: returning would let the code after the halt run
        // on.
        rtl::SetHaltHandler([](Integer Codigo) { throw TFimPrograma{Codigo}; });
        FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
    }
    void TearDown() override {
        // The module goes first, since PostgreSQL refuses to drop a database while a session is
        // still connected to it.
        Modulo.reset();
        rtl::ResetHalt();
        rtl::ResetParams();
        nUtil::ReiniciarConverterSQL();
        TnDMConexao::NomeFerramentaSQL.clear();
        FDManager().DeleteConnectionDef(QStringLiteral("tarnex"));
        // Files are noted in Arquivos when a test creates or expects them, so they are also
        // removed after a failed assertion. Removing one that does not exist does no harm.
        for (const QString& Arquivo : Arquivos) {
            QFile::remove(Arquivo);
        }
        // Cleared after the files are gone, so that a deleted marker is not remembered by the next
        // test.
        nUtilConfig::nConfig().LimparCache();
        TFDConnection Pg;
        bancoteste::Configurar(Pg, bancoteste::PgParams());
        for (const QString& Banco : Bancos) {
            Pg.ExecSQL(QStringLiteral("drop database if exists ") + Banco);
        }
        nUtilLogar::ReiniciarLogar();
        nTipos::ResetTipoConAtual();
        nDMConexao_U::nDMConexao = nullptr;
    }

    // A PostgreSQL database of this process with that LC_CTYPE and LC_COLLATE; a module on it,
    // its statements counted in Consultas.
    TnDMConexao& ModuloPg(const QString& Local) {
        // The process id separates parallel runs and the counter separates databases within one
        // run, giving names such as tnx_cs_123_1 and tnx_cs_123_2.
        const QString Banco = QStringLiteral("tnx_cs_%1_%2").arg(getpid()).arg(++Sequencia);
        TFDConnection Pg;
        bancoteste::Configurar(Pg, bancoteste::PgParams());
        // PostgreSQL accepts a locale different from the template's only when copying template0.
        // Both arguments are passed in one call, which fills %2 in its two places.
        Pg.ExecSQL(QStringLiteral("create database %1 template template0 lc_ctype '%2' lc_collate '%2'")
                       .arg(Banco, Local));
        Bancos << Banco;
        Modulo = std::make_unique<TnDMConexao>();
        Modulo->ModoTeste = true;
        auto P = bancoteste::PgParams();
        P.SetValue(QStringLiteral("Database"), Banco);
        bancoteste::Configurar(*Modulo->nSQLConnection, P);
        // The trace is set before the connection is first opened, because the statement to be
        // counted is sent during the connect.
        Vigiar();
        nDMConexao_U::nDMConexao = Modulo.get();
        return *Modulo;
    }
    // Counts the opened or executed statements that mention LC_CTYPE in any letter case. The
    // callback holds a pointer to the fixture, which outlives the module.
    void Vigiar() {
        Modulo->nSQLConnection->SetTrace([this](const TFDTraceInfo& Info) {
            if (Info.Kind == TFDTraceKind::Open || Info.Kind == TFDTraceKind::Execute) {
                if (Info.Text.contains(QStringLiteral("LC_CTYPE"), Qt::CaseInsensitive)) {
                    ++Consultas;
                }
            }
        });
    }
    // The marker is an empty file; its presence is what counts. The cache is cleared so that the
    // configuration looks for it again.
    void Marcador(const QString& Nome) {
        const QString Arquivo = nUtilConfig::nConfig().DirUsu() + Nome;
        testutil::WriteAll(Arquivo, QByteArray());
        Arquivos << Arquivo;
        nUtilConfig::nConfig().LimparCache();
    }
    // Opens the module's connection; the exit code when the program was ended, else -1.
    int Abrir() {
        try {
            Modulo->nSQLConnection->Open();
        } catch (const TFimPrograma& Fim) {
            return Fim.Codigo;
        }
        return -1;
    }
    QString CaminhoErro() const { return rtl::ProgramFolder() + u'/' + ArquivoErro; }

    std::unique_ptr<TnDMConexao> Modulo;
    QStringList Bancos;
    QStringList Arquivos;
    int Consultas = 0;
    // Static because every test has its own fixture object, while the database names must differ
    // across the whole process.
    static inline int Sequencia = 0;
};

TEST_F(nDMConexaoCharsetBancoTest, BrazilianUtf8DatabasesConnectAndAreCheckedOncePerModule) {
    // The server may report the encoding in either spelling, and both must pass.
    for (const QString& Local : {QStringLiteral("pt_BR.UTF-8"), QStringLiteral("pt_BR.utf8")}) {
        TScriptedInteraction Script;  // no box
        rtl::TInteractionGuard Guarda(Script);
        Consultas = 0;
        TnDMConexao& DM = ModuloPg(Local);
        EXPECT_FALSE(DM.CharsetVerificado);
        ASSERT_EQ(Abrir(), -1) << Local.toStdString();
        EXPECT_TRUE(DM.CharsetVerificado);
        EXPECT_EQ(Consultas, 1);
        // The idle control's close and the reconnect of the next statement.
        DM.nSQLConnection->KeepConnection = false;
        DM.nSQLConnection->Close();
        ASSERT_EQ(Abrir(), -1);
        DM.nSQLConnection->Close();
        ASSERT_EQ(Abrir(), -1);
        // Three opens have taken place and the count is still 1, so the result of the check is
        // kept in the module and survives a reconnect.
        EXPECT_EQ(Consultas, 1);
        EXPECT_EQ(Script.Verify(), QString());
        EXPECT_FALSE(QFile::exists(CaminhoErro()));
        Modulo.reset();
    }
}

TEST_F(nDMConexaoCharsetBancoTest, UnderAutomationAWrongLocaleWritesTheErrorFileAndEndsWithCode1) {
    Arquivos << CaminhoErro();
    // Old content is put there first: the exact comparison below fails if the new text is appended
    // to it.
    testutil::WriteAll(CaminhoErro(), QByteArray("conteúdo antigo, mais longo que nada"));
    TScriptedInteraction Script;  // no box
    rtl::TInteractionGuard Guarda(Script);
    // This parameter alone switches to the unattended path; TearDown takes it back.
    rtl::SetParams({QStringLiteral("/AUTO")});
    QDir().mkpath(nUtilMini::PegarDirTemp());  // the thread log's folder, as a running program has it
    ModuloPg(QStringLiteral("C.UTF-8"));
    EXPECT_EQ(Abrir(), 1);
    EXPECT_EQ(Script.Verify(), QString());
    // The bytes are compared in the program's code page, not in UTF-8. Where the message box has
    // carriage returns the file has spaces: the recommendation's own trailing space and the two
    // returns after it make the three spaces before "Entre".
    EXPECT_EQ(
        testutil::ReadAll(CaminhoErro()),
        rtl::codepage::Encode(QStringLiteral(
            "ATENÇÃO: Verifique as configurações do Banco de Dados! Alguns parâmetros das configurações do "
            "Banco de "
            "Dados não estão de acordo com as recomendações para o correto funcionamento Sistema:  Charset "
            "utilizado: C.UTF-8 Charset recomendado: pt_BR.UTF-8   Entre em contato com o TI ou Suporte "
            "Online "
            "Tarnex.")));
    // The thread log names the process that ended itself.
    const QString Pid = QString::number(QCoreApplication::applicationPid());
    bool Logado = false;
    for (const QFileInfo& Log :
         QDir(nUtilMini::PegarDirTemp()).entryInfoList({QStringLiteral("*CharsetThID*.wog")})) {
        Arquivos << Log.absoluteFilePath();
        // Several logs may match the name pattern, so one that contains the process id is enough.
        Logado = Logado || rtl::codepage::Decode(testutil::ReadAll(Log.absoluteFilePath())).contains(Pid);
    }
    EXPECT_TRUE(Logado);
}

TEST_F(nDMConexaoCharsetBancoTest, InteractivelyAWrongLocaleIsShownAndEndsTheProgram) {
    TScriptedInteraction Script;
    // This piece comes from the middle of the message; the whole text is compared further down.
    Script.ExpectMessage(QStringLiteral("Charset utilizado: C.UTF-8\rCharset recomendado: pt_BR.UTF-8 \r\r"));
    rtl::TInteractionGuard Guarda(Script);
    ModuloPg(QStringLiteral("C.UTF-8"));
    // The interactive end has exit code 0, unlike the 1 given under automation, and leaves no
    // error file.
    EXPECT_EQ(Abrir(), 0);
    EXPECT_EQ(Script.Verify(), QString());
    ASSERT_EQ(Script.Records().size(), 1U);
    EXPECT_EQ(Script.Records().front().Text,
              TnDMConexao::AvisoCharset(QStringLiteral("C.UTF-8"),
                                        QStringLiteral("Charset recomendado: pt_BR.UTF-8 ")));
    EXPECT_TRUE(Script.Records().front().Text.startsWith(
        QStringLiteral("ATENÇÃO: Verifique as configurações do Banco de Dados!\rAlguns parâmetros")));
    EXPECT_FALSE(QFile::exists(CaminhoErro()));
}

TEST_F(nDMConexaoCharsetBancoTest, TheMarkerAndTheSqlToolSkipTheQuery) {
    // The first pass uses the marker file and the second the name of the SQL tool, each on a
    // database whose locale would otherwise end the program.
    for (const bool Ferramenta : {false, true}) {
        TScriptedInteraction Script;
        rtl::TInteractionGuard Guarda(Script);
        if (Ferramenta) {
            // The test program passes itself off as the tool by registering its own file name in
            // upper case.
            TnDMConexao::NomeFerramentaSQL = QFileInfo(rtl::ParamStr(0)).fileName().toUpper();
        } else {
            Marcador(QStringLiteral("NaoValidarCharset"));
        }
        Consultas = 0;
        ModuloPg(QStringLiteral("C.UTF-8"));
        EXPECT_EQ(Abrir(), -1);
        EXPECT_EQ(Consultas, 0);
        EXPECT_EQ(Script.Verify(), QString());
        Modulo.reset();
        // The marker has to be gone, and the cache with it, before the second pass; otherwise that
        // pass would succeed because of the marker and prove nothing about the tool name.
        for (const QString& Arquivo : Arquivos) {
            QFile::remove(Arquivo);
        }
        nUtilConfig::nConfig().LimparCache();
    }
}

TEST_F(nDMConexaoCharsetBancoTest, FirebirdSendsNoQuery) {
    const QString Caminho =
        testutil::RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/dmcs_%1.fdb").arg(getpid());
    Arquivos << Caminho;
    // An empty list of commands is enough, since the test needs a database to connect to but no
    // tables.
    bancoteste::CriarFirebirdEmbutido(Caminho, {});
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    Modulo = std::make_unique<TnDMConexao>();
    Modulo->ModoTeste = true;
    Modulo->TransacoesVerificadas = true;
    Modulo->VersaoBibliotecaCliente = QStringLiteral("-");
    bancoteste::ConfigurarFirebird(*Modulo->nSQLConnection, Caminho);
    int Comandos = 0;
    Modulo->nSQLConnection->SetTrace([&](const TFDTraceInfo& Info) {
        // Every opened or executed statement is counted here, whatever its text, so the expected
        // zero covers more than the locale query.
        Comandos += Info.Kind == TFDTraceKind::Open || Info.Kind == TFDTraceKind::Execute;
    });
    EXPECT_EQ(Abrir(), -1);
    // The check counts as done even though there was nothing to ask.
    EXPECT_TRUE(Modulo->CharsetVerificado);
    EXPECT_EQ(Comandos, 0);
    EXPECT_EQ(Script.Verify(), QString());
}

TEST_F(nDMConexaoCharsetBancoTest, AFailingQueryIsShownTheConnectAbortsAndTheNextConnectSkipsTheCheck) {
    // The selection module's SQL hook breaks the statement.
    nUtil::GanchoConverterSQL.Definir([](TDataSet*, QString& S) {
        // The changed name is one the server does not know, so the query fails, and the same name
        // identifies the error in the expected message.
        S.replace(QStringLiteral("LC_CTYPE"), QStringLiteral("NAO_EXISTE_PARAMETRO"));
    });
    TScriptedInteraction Script;
    Script.ExpectMessage(QStringLiteral("NAO_EXISTE_PARAMETRO"));
    rtl::TInteractionGuard Guarda(Script);
    TnDMConexao& DM = ModuloPg(QStringLiteral("C.UTF-8"));
    // The user has already seen the error in the box, so what leaves the connect is the silent
    // EAbort.
    EXPECT_THROW(Abrir(), EAbort);
    // The flag is set although the query failed, and this is what lets the next connect through.
    EXPECT_TRUE(DM.CharsetVerificado);
    DM.nSQLConnection->Close();
    Consultas = 0;
    // The database has the wrong locale, yet the program is not ended, because the check is not
    // repeated for this module.
    EXPECT_EQ(Abrir(), -1);
    EXPECT_EQ(Consultas, 0);
    EXPECT_TRUE(DM.nSQLConnection->Connected());
    EXPECT_EQ(Script.Verify(), QString());
}

}  // namespace
