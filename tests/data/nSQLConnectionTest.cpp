// TnSQLConnection on the servers of scripts/test-env: PostgreSQL (TARNEX_TEST_PG), the Firebird
// server (TARNEX_TEST_FB_SERVER ...), embedded Firebird files (TARNEX_TEST_FB_DIR) and the ODBC DSN
// of PostgreSQL (TARNEX_TEST_ODBC_PG). Without them the tests fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/ObjectText.h"
#include "platform/classes/Stream.h"
#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"
#include "tests/data/BancosTeste.h"
#include "tests/support/PgConninfo.h"
#include "tests/support/TestUtil.h"

// Counts its destructions and the log texts and keys it builds.
class TConexaoContada : public TnSQLConnection {
    TARNEX_CLASS(TConexaoContada, TnSQLConnection)
public:
    explicit TConexaoContada(TComponent* AOwner = nullptr) : TnSQLConnection(AOwner) {}
    ~TConexaoContada() override { ++Destruidas; }
    // The counters are static because a clone destroys itself: its own members could no longer be
    // read afterwards. SetUp puts them back to 0 for each fixture test.
    static inline int Destruidas = 0;
    static inline int Textos = 0;
    static inline int Chaves = 0;
    bool Clone() const { return EhClone; }

protected:
    // Counts and then hands over to the base class, so the log lines stay the same as those of a
    // plain TnSQLConnection.
    QString TextoLog(const QString& SQL, const QString& Parametros) const override {
        ++Textos;
        return TnSQLConnection::TextoLog(SQL, Parametros);
    }
    QString ChaveLog(const QString& SQL) const override {
        ++Chaves;
        return TnSQLConnection::ChaveLog(SQL);
    }
};

TARNEX_IMPLEMENT_CLASS(TConexaoContada) {}

namespace {

using nSQLConnection_U::ContadorRegistrosGlobal;
using testutil::RequireEnv;

using bancoteste::Configurar;
using bancoteste::ErroDe;
using bancoteste::PgParams;

using bancoteste::Contar;

// One call of the activity hook, reduced to what the tests compare: the start flag, the value and
// the event type. The sender, the text and the Int64 are dropped.
struct TEvento {
    bool Inicio;
    Integer Valor;
    Byte Tipo;
};

// Gives each test a clean process state and databases of its own. CriarEsquemaPg and
// CriarFirebirdEmbutido note what they create in Esquema and Arquivos, and TearDown removes it
// from those notes, so a test that creates anything else has to note it in TabelasPublicas or
// EsquemaSys.
class nSQLConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database kind is process-wide and is changed by a connection owned by nDMConexao.
        // Without the reset, one test's kind would alter the statement prefix and the database key
        // seen by the next.
        nTipos::ResetTipoConAtual();
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        ContadorRegistrosGlobal = 0;
        TConexaoContada::Destruidas = TConexaoContada::Textos = TConexaoContada::Chaves = 0;
        // The lambda captures this fixture, so TearDown has to clear the hook before the object is
        // destroyed; a later event would otherwise write into a dead vector.
        nUtil::GanchoNotificarEvento.Definir(
            [this](TObject*, bool Inicio, Integer Valor, const QString&, Byte Tipo, Int64) {
                Eventos.push_back({Inicio, Valor, Tipo});
            });
    }
    void TearDown() override {
        nUtil::GanchoNotificarEvento.Limpar();
        // One test lowers the limit to 0, which makes each statement count as slow. Left in place,
        // it would add events to the tests that follow.
        nUtil::DefinirLimiteTempo(-1);
        // The public tables and the schema sys are dropped inside this branch as well, so a test
        // that creates them must also have called CriarEsquemaPg.
        if (!Esquema.isEmpty()) {
            // The connections of the test body are locals and already gone, so the clean-up opens
            // its own. It is a plain TFDConnection, which keeps the class under test out of the
            // clean-up.
            TFDConnection C;
            Configurar(C, PgParams());
            if (EsquemaSys) {
                C.ExecSQL(QStringLiteral("drop schema if exists sys cascade"));
            }
            C.ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(Esquema));
            for (const QString& Tabela : TabelasPublicas) {
                C.ExecSQL(QStringLiteral("drop table if exists public.%1").arg(Tabela));
            }
        }
        for (const QString& Arquivo : Arquivos) {
            QFile::remove(Arquivo);
        }
        nUtilLogar::ReiniciarLogar();
        nTipos::ResetTipoConAtual();
    }

    static void LigarLogs() { bancoteste::LigarLogs(); }
    static QStringList Geral() { return bancoteste::Geral(); }
    static QStringList Sumario() { return bancoteste::Sumario(); }

    // A schema of the test's own on the PostgreSQL server with the table t (a integer, v
    // varchar(40)).
    QString CriarEsquemaPg() {
        // The process id keeps parallel runs apart and the counter keeps the tests of one run
        // apart. Process ids are reused, hence the drop below for a schema left by an interrupted
        // run.
        Esquema = QStringLiteral("conn_%1_%2").arg(getpid()).arg(++Sequencia);
        TFDConnection C;
        Configurar(C, PgParams());
        C.ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(Esquema));
        C.ExecSQL(QStringLiteral("create schema %1").arg(Esquema));
        C.ExecSQL(QStringLiteral("create table %1.t (a integer, v varchar(40))").arg(Esquema));
        return Esquema;
    }
    void ConfigurarPg(TnSQLConnection& C) { Configurar(C, PgParams()); }

    // A new embedded Firebird file with the table t (a integer, v varchar(40)).
    QString CriarFirebirdEmbutido() {
        const QString Caminho = RequireEnv("TARNEX_TEST_FB_DIR") +
                                QStringLiteral("/conn_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
        // Noted before the file is created, so TearDown also removes it when the creation fails
        // halfway.
        Arquivos << Caminho;
        bancoteste::CriarFirebirdEmbutido(Caminho, {QStringLiteral("create table t (a integer, v varchar(40))")});
        return Caminho;
    }
    static void ConfigurarFirebird(TFDConnection& C, const QString& Caminho) {
        bancoteste::ConfigurarFirebird(C, Caminho);
    }
    // The PostgreSQL server, or the embedded file Caminho.
    static void ConfigurarBanco(TFDConnection& C, bool Pg, const QString& Caminho) {
        if (Pg) {
            Configurar(C, PgParams());
        } else {
            ConfigurarFirebird(C, Caminho);
        }
    }

    std::vector<TEvento> Eventos;
    QString Esquema;
    // Set by the test that builds the schema sys, before it runs the script, so that a script
    // failing midway is still cleaned up.
    bool EsquemaSys = false;
    QStringList TabelasPublicas;
    QStringList Arquivos;
    static inline int Sequencia = 0;
};

// --- Parameters and map rules -----------------------------------------------------------------------

TEST_F(nSQLConnectionTest, DbExpressDatabaseIsSplitIntoTheDriversParametersOnTheFirebirdServer) {
    const QString Servidor = RequireEnv("TARNEX_TEST_FB_SERVER");  // "127.0.0.1/port"
    const QString Porta = Servidor.section(u'/', 1, 1);
    const QString Caminho = RequireEnv("TARNEX_TEST_FB_SERVER_DIR") + QStringLiteral("/conn_%1_t.fdb").arg(getpid());
    Arquivos << Caminho;
    // CreateDatabase below needs a free path. The file is created through the bare driver, so the
    // connection under test has just to open it.
    QFile::remove(Caminho);
    dbdriver::Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")},
                       {QStringLiteral("Server"), QStringLiteral("127.0.0.1")},
                       {QStringLiteral("Port"), Porta},
                       {QStringLiteral("Database"), Caminho},
                       {QStringLiteral("User_Name"), RequireEnv("TARNEX_TEST_FB_USER")},
                       {QStringLiteral("Password"), RequireEnv("TARNEX_TEST_FB_PASSWORD")},
                       {QStringLiteral("CreateDatabase"), QStringLiteral("True")}});

    TnSQLConnection C;
    C.SetDriverName(QStringLiteral("Firebird"));
    // The address and the path arrive joined as "host/port:path". Open has to take them apart into
    // Server, Port and Database, filling the Server entry that is added empty below.
    C.Params()->Add(QStringLiteral("Database=") + Servidor + u':' + Caminho);
    C.Params()->Add(QStringLiteral("Server="));
    C.Params()->Add(QStringLiteral("USER_NAME=") + RequireEnv("TARNEX_TEST_FB_USER"));
    C.Params()->Add(QStringLiteral("PASSWORD=") + RequireEnv("TARNEX_TEST_FB_PASSWORD"));
    ASSERT_NO_THROW(C.Open());
    EXPECT_EQ(C.Params()->Values(QStringLiteral("Server")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(C.Params()->Values(QStringLiteral("Port")), Porta);
    EXPECT_EQ(C.Params()->Values(QStringLiteral("Database")), Caminho);
    EXPECT_EQ(C.DriverName(), QStringLiteral("FB"));
    EXPECT_EQ(C.MonitorBy, mbCustom);
    // Values finds a name whatever its case, so it could not show that USER_NAME was respelled as
    // User_Name. The raw lines are compared for that reason.
    const QStringList Linhas = C.Params()->Text().split(QStringLiteral("\r\n"));
    EXPECT_TRUE(Linhas.contains(QStringLiteral("User_Name=") + RequireEnv("TARNEX_TEST_FB_USER")));
    EXPECT_TRUE(Linhas.contains(QStringLiteral("Password=") + RequireEnv("TARNEX_TEST_FB_PASSWORD")));
    // rdb$database has exactly one row in Firebird, so a count of 1 proves that the rewritten
    // parameters lead to a working connection.
    EXPECT_EQ(Contar(C, QStringLiteral("rdb$database")), 1);
}

TEST_F(nSQLConnectionTest, EmbeddedPathIsNotRewritten) {
    const QString Caminho = CriarFirebirdEmbutido();
    TnSQLConnection C;
    C.SetDriverName(QStringLiteral("fb"));
    C.Params()->SetValue(QStringLiteral("Database"), Caminho);
    C.Params()->SetValue(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    const QString Antes = C.Params()->Text();
    C.Open();
    // The path has no "host/port:" in front, so Open leaves the text as it was, down to the
    // spelling of the names. MonitorBy is mbNone here, against mbCustom on the server connection.
    EXPECT_EQ(C.Params()->Text(), Antes);
    EXPECT_EQ(C.MonitorBy, mbNone);
}

// The rewrite happens before the driver runs, so an Oracle connection (no client here) shows it.
TEST_F(nSQLConnectionTest, RewriteOfParametersWithoutAServer) {
    struct Caso {
        QString database, hostName;
        QStringList esperado;  // Server, Port, Database, DriverID; PASSWORD entry kept
        bool senha;
    };
    // The first case is cut at the slash and at the colon after the port: "srv", "3050" and
    // "C:\dados\base.fdb", where the colon of the drive letter survives. The second has neither
    // host nor port, so nothing is rewritten and even the lower-case "ora" stays. In the third the
    // host comes from HostName and the path is kept whole.
    const Caso Casos[] = {
        {QStringLiteral(R"(srv/3050:C:\dados\base.fdb)"), QString(),
         {QStringLiteral("srv"), QStringLiteral("3050"), QStringLiteral(R"(C:\dados\base.fdb)"), QStringLiteral("Ora")},
         false},
        {QStringLiteral(R"(C:\dados\base.fdb)"), QString(),
         {QString(), QString(), QStringLiteral(R"(C:\dados\base.fdb)"), QStringLiteral("ora")},
         true},
        {QStringLiteral(R"(C:\dados\base.fdb)"), QStringLiteral("outro"),
         {QStringLiteral("outro"), QString(), QStringLiteral(R"(C:\dados\base.fdb)"), QStringLiteral("Ora")},
         false},
    };
    for (const Caso& c : Casos) {
        TnSQLConnection C;
        C.SetDriverName(QStringLiteral("ora"));
        C.Params()->SetValue(QStringLiteral("Database"), c.database);
        C.Params()->SetValue(QStringLiteral("HostName"), c.hostName);
        C.Params()->Add(QStringLiteral("PASSWORD="));
        // The failure is expected and comes after the rewrite, so the parameters can still be read
        // from the closed connection.
        EXPECT_THROW(C.Open(), EFDException);
        EXPECT_EQ((QStringList{C.Params()->Values(QStringLiteral("Server")), C.Params()->Values(QStringLiteral("Port")),
                               C.Params()->Values(QStringLiteral("Database")), C.DriverName()}),
                  c.esperado)
            << c.database.toStdString();
        // The empty PASSWORD entry is gone after a rewrite and remains when there was none. A
        // password with a value does survive the rewrite, as the Firebird server test shows.
        EXPECT_EQ(C.Params()->IndexOfName(QStringLiteral("Password")) >= 0, c.senha) << c.database.toStdString();
    }
}

// A rewritten OpenOdbc connection keeps the ODBC backend (not Firebird's).
TEST_F(nSQLConnectionTest, RewrittenOdbcConnectionStaysOnOdbc) {
    TnSQLConnection C;
    C.SetDriverName(QStringLiteral("OpenOdbc"));
    // The "host/port:name" form is there to set off the rewrite, which the Server value below
    // confirms. DriverName keeps the name that was set, while ActualDriverID tells which backend
    // really runs.
    C.Params()->SetValue(QStringLiteral("Database"), QStringLiteral("127.0.0.1/1:tarnex"));
    C.Params()->SetValue(QStringLiteral("DataSource"), RequireEnv("TARNEX_TEST_ODBC_PG"));
    ASSERT_NO_THROW(C.Open());
    EXPECT_EQ(C.Params()->Values(QStringLiteral("Server")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(C.DriverName(), QStringLiteral("OpenOdbc"));
    EXPECT_EQ(C.ActualDriverID(), QStringLiteral("ODBC"));
    EXPECT_EQ(C.TipoCon(), TTipoCon::OpenOdbc);
}

TEST_F(nSQLConnectionTest, OracleRulesAndAuthModeStandWhenTheDriverRefuses) {
    // Each text holds source type, target type, name mask, lowest and highest precision, lowest
    // and highest scale; without a mask two spaces meet. "dtFmtBCD dtInt32  1 8 -1 0" turns a
    // number of 1 to 8 digits without decimals into a 32-bit integer. The whole list is compared,
    // so the order of the rules counts too.
    const QString Esperadas[] = {
        "dtFmtBCD dtInt16 CODIGOEMPRESA% -1 -1 -1 -1", "dtFmtBCD dtInt16 CODIGOESTAB% -1 -1 -1 -1",
        "dtFmtBCD dtInt16 CODIGOMUNIC% -1 -1 -1 -1",   "dtFmtBCD dtInt32 CODIGOPESSOA% -1 -1 -1 -1",
        "dtBCD dtInt16 CODLST% -1 -1 -1 -1",           "dtFmtBCD dtInt32 CODIGOESTAD% -1 -1 -1 -1",
        "dtBCD dtInt64 QUANTCOTAS% -1 -1 -1 -1",       "dtFmtBCD dtInt64 QUANTCOTAS% -1 -1 -1 -1",
        "dtDateTime dtDateTimeStamp DATAHORA% -1 -1 -1 -1", "dtDateTime dtDateTimeStamp SYSDATE% -1 -1 -1 -1",
        "dtHBlob dtBlob  -1 -1 -1 -1",                 "dtDateTime dtDate  -1 -1 -1 -1",
        "dtFmtBCD dtInt32  1 8 -1 0",                  "dtBCD dtInt32  1 8 -1 0",
        "dtFmtBCD dtInt64  9 37 -1 0",                 "dtBCD dtInt64  9 37 -1 0",
        "dtBCD dtFmtBCD  0 16 -1 2",                   "dtFmtBCD dtDouble  38 38 38 38",
        "dtFmtBCD dtInt32  38 38 -1 0",                "dtBCD dtInt32  38 38 -1 0",
    };
    struct Caso {
        QString usuario;
        QString authMode;
    };
    const Caso Casos[] = {{QStringLiteral("SYSTEM"), QStringLiteral("sysdba")},
                          {QStringLiteral("Sys"), QStringLiteral("sysdba")},
                          {QStringLiteral("scott"), QString()}};
    for (const Caso& c : Casos) {
        TnSQLConnection C;
        C.SetDriverName(QStringLiteral("Ora"));
        C.Params()->SetValue(QStringLiteral("Database"), QStringLiteral("XE"));
        C.Params()->SetValue(QStringLiteral("User_Name"), c.usuario);
        const QString Erro = ErroDe([&] { C.Open(); });
        // Open raises, yet the rules, AuthMode and TipoCon checked below are already in place.
        // They therefore have to be set before the driver is called, not after a successful
        // connect.
        EXPECT_TRUE(Erro.startsWith(QStringLiteral("EFDException: [Tarnex][Ora]-102."))) << Erro.toStdString();
        QStringList Regras;
        for (int I = 0; I < C.FormatOptions()->MapRules()->Count(); ++I) {
            const TFDMapRule* R = C.FormatOptions()->MapRules()->Items(I);
            // The masks end in "%", but a space follows it here, so the later arg calls do not
            // mistake it for a place marker.
            Regras << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                          .arg(rtl::GetEnumName(EnumInfoOf(R->SourceDataType), R->SourceDataType),
                               rtl::GetEnumName(EnumInfoOf(R->TargetDataType), R->TargetDataType), R->NameMask)
                          .arg(R->PrecMin)
                          .arg(R->PrecMax)
                          .arg(R->ScaleMin)
                          .arg(R->ScaleMax);
        }
        EXPECT_EQ(Regras, QStringList(std::begin(Esperadas), std::end(Esperadas)));
        // SYSTEM and Sys both get sysdba, so the user name is compared without regard to case;
        // scott gets no AuthMode.
        EXPECT_EQ(C.Params()->Values(QStringLiteral("AuthMode")), c.authMode) << c.usuario.toStdString();
        EXPECT_EQ(C.TipoCon(), TTipoCon::Oracle);
    }
}

TEST_F(nSQLConnectionTest, RulesAreAddedAtTheFirstConnectOnlyAndTheOptionsAtEvery) {
    const QString Caminho = CriarFirebirdEmbutido();
    TnSQLConnection C;
    ConfigurarFirebird(C, Caminho);
    C.Open();
    // An ASSERT, because the next lines index the rules 0 and 1.
    ASSERT_EQ(C.FormatOptions()->MapRules()->Count(), 2);
    EXPECT_EQ(C.FormatOptions()->MapRules()->Items(0)->SourceDataType, dtCurrency);
    EXPECT_EQ(C.FormatOptions()->MapRules()->Items(1)->SourceDataType, dtBCD);
    C.Close();
    // Both options are changed on purpose between the two connects. The second Open has to put
    // them back, whereas the rules must stay at 2; adding them again would give 4.
    C.FormatOptions()->StrsEmpty2Null = false;
    C.FormatOptions()->SortOptions = TFDSortOptions{soNullFirst, soDescNullLast};
    C.Open();
    EXPECT_EQ(C.FormatOptions()->MapRules()->Count(), 2);
    EXPECT_TRUE(C.FormatOptions()->StrsEmpty2Null);
    EXPECT_TRUE(C.FormatOptions()->SortOptions == TFDSortOptions{soNullFirst});
}

TEST_F(nSQLConnectionTest, NumericArrivesAsFloatOnPostgreSQLAndAsFMTBcdOnFirebird) {
    const QString Caminho = CriarFirebirdEmbutido();
    struct Caso {
        const char* nome;
        QString sql;
        TFieldType tipo;
    };
    const Caso Casos[] = {
        {"PG", QStringLiteral("select cast(1.5 as numeric(15,2)) v"), ftFloat},
        {"FB", QStringLiteral("select cast(1.5 as numeric(15,2)) v from rdb$database"), ftFMTBcd},
    };
    for (const Caso& c : Casos) {
        TnSQLConnection C;
        ConfigurarBanco(C, QLatin1String(c.nome) == QLatin1String("PG"), Caminho);
        TFDQuery Q;
        Q.SetConnection(&C);
        Q.SQL()->SetText(c.sql);
        Q.Open();
        EXPECT_EQ(Q.Fields()->Fields(0)->DataType(), c.tipo) << c.nome;
        // 1.5 is exact in binary, so comparing the doubles for equality is sound here.
        EXPECT_EQ(Q.Fields()->Fields(0)->AsFloat(), 1.5) << c.nome;
    }
}

TEST_F(nSQLConnectionTest, EmptyTextParameterIsStoredAsNullOnPostgreSQL) {
    const QString S = CriarEsquemaPg();
    TnSQLConnection C;
    ConfigurarPg(C);
    C.Open();
    EXPECT_EQ(C.ExecSQL(QStringLiteral("insert into %1.t (a, v) values (1, :v)").arg(S), QVariantList{QString()}), 1);
    // PostgreSQL keeps an empty text and null apart, so "is null" would not count a row that had
    // stored ''.
    EXPECT_EQ(Contar(C, S + QStringLiteral(".t where v is null")), 1);
}

// --- Database kind -----------------------------------------------------------------------------------

TEST_F(nSQLConnectionTest, KindFollowsTheDriverAndReachesTheProcessOnlyFromTheConnectionModule) {
    struct Caso {
        QString dono;
        TTipoCon processo;
    };
    const Caso Casos[] = {{QStringLiteral("nDMConexao"), TTipoCon::PostgreSQL},
                          {QStringLiteral("NDMCONEXAO"), TTipoCon::PostgreSQL},
                          {QStringLiteral("nDMConexao2"), TTipoCon::FireBird},
                          {QString(), TTipoCon::FireBird}};
    for (const Caso& c : Casos) {
        // The kind starts afresh for each owner; otherwise the PostgreSQL set by the first case
        // would still be there in the last ones.
        nTipos::ResetTipoConAtual();
        TComponent Dono;
        Dono.SetName(c.dono);
        // Owned by Dono, which frees it at the end of the pass. Dono is also what the connection
        // is judged by: nDMConexao in either spelling passes its kind on to the process, while
        // nDMConexao2 and an unnamed owner do not.
        auto* C = new TnSQLConnection(&Dono);
        ConfigurarPg(*C);
        // Before connecting, a connection reports FireBird whatever its driver parameters say; the
        // real kind is known after Open.
        EXPECT_EQ(C->TipoCon(), TTipoCon::FireBird);
        C->Open();
        EXPECT_EQ(C->TipoCon(), TTipoCon::PostgreSQL);
        EXPECT_EQ(nSQLConnection_U::TipoConAtual(), c.processo) << c.dono.toStdString();
    }
    TnSQLConnection SemDono;
    ConfigurarPg(SemDono);
    SemDono.Open();
    // Still FireBird from the reset in the last pass of the loop, so a connection without an owner
    // has changed nothing.
    EXPECT_EQ(nSQLConnection_U::TipoConAtual(), TTipoCon::FireBird);
}

// --- Transaction policy --------------------------------------------------------------------------------

TEST_F(nSQLConnectionTest, DefaultTransactionIsReadOnlyOutsideExplicitTransactions) {
    const QString Caminho = CriarFirebirdEmbutido();
    const QString S = CriarEsquemaPg();
    struct Caso {
        const char* nome;
        QString tabela;
        QString recusa;
    };
    const Caso Casos[] = {
        {"FB", QStringLiteral("t"), QStringLiteral("attempted update during read-only transaction")},
        {"PG", S + QStringLiteral(".t"), QStringLiteral("cannot execute INSERT in a read-only transaction")},
    };
    for (const Caso& c : Casos) {
        // Outra is a second session on the same database. It sees committed rows and no others, so
        // its counts tell whether a change really reached the database.
        TnSQLConnection C, Outra;
        for (TFDConnection* X : {static_cast<TFDConnection*>(&C), static_cast<TFDConnection*>(&Outra)}) {
            ConfigurarBanco(*X, QLatin1String(c.nome) == QLatin1String("PG"), Caminho);
        }
        C.Open();
        // Connecting creates no transaction object. The first StartTransaction makes the default
        // one, owned by the connection, and Commit keeps it but turns it read-only.
        ASSERT_EQ(C.Transaction(), nullptr);
        C.StartTransaction();
        ASSERT_NE(C.Transaction(), nullptr) << c.nome;
        EXPECT_EQ(C.Transaction()->Owner(), &C);
        EXPECT_TRUE(C.InTransaction());
        const QString Insert = QStringLiteral("insert into %1 (a) values (1)").arg(c.tabela);
        EXPECT_EQ(C.ExecuteDirect(Insert), 1) << c.nome;
        C.Commit();
        EXPECT_FALSE(C.InTransaction());
        EXPECT_TRUE(C.Transaction()->Options()->ReadOnly) << c.nome;
        EXPECT_EQ(Contar(Outra, c.tabela), 1) << c.nome;
        // With no explicit transaction open, the insert runs in the read-only default one and the
        // server itself refuses it. The count through Outra therefore stays at 1.
        const QString Erro = ErroDe([&] { C.ExecuteDirect(Insert); });
        EXPECT_TRUE(Erro.startsWith(QStringLiteral("EFDDBEngineException: "))) << Erro.toStdString();
        EXPECT_TRUE(Erro.contains(c.recusa)) << Erro.toStdString();
        EXPECT_EQ(Contar(Outra, c.tabela), 1) << c.nome;

        // A second transaction reuses the default transaction; a rollback undoes and sets read-only.
        TFDTransaction* Padrao = C.Transaction();
        C.StartTransaction();
        EXPECT_EQ(C.Transaction(), Padrao);
        // Succeeding here shows that StartTransaction made the read-only default transaction
        // writable again.
        EXPECT_EQ(C.ExecuteDirect(Insert), 1);
        C.Rollback();
        EXPECT_TRUE(Padrao->Options()->ReadOnly);
        EXPECT_EQ(Contar(Outra, c.tabela), 1) << c.nome;
    }
}

TEST_F(nSQLConnectionTest, PostgreSQLConnectsWithTheDefaultTransactionReadWrite) {
    const QString Caminho = CriarFirebirdEmbutido();
    for (const bool Pg : {true, false}) {
        TnSQLConnection C;
        ConfigurarBanco(C, Pg, Caminho);
        auto* T = new TFDTransaction(&C);
        T->SetConnection(&C);
        T->Options()->ReadOnly = true;
        C.SetTransaction(T);
        C.Open();
        // The same read-only transaction is set before Open in both passes. PostgreSQL comes out
        // with ReadOnly false and Firebird keeps it true, which is what !Pg expresses.
        EXPECT_EQ(T->Options()->ReadOnly, !Pg) << Pg;
    }
}

TEST_F(nSQLConnectionTest, RefusedCommitRaisesAndLeavesTheDefaultTransactionReadOnly) {
    const QString S = CriarEsquemaPg();
    TnSQLConnection C;
    ConfigurarPg(C);
    // A deferred constraint is checked at commit time, so both inserts of the value 1 pass and it
    // is Commit that meets the duplicate.
    C.ExecSQL(QStringLiteral("create table %1.u (a integer unique deferrable initially deferred)").arg(S));
    C.StartTransaction();
    C.ExecuteDirect(QStringLiteral("insert into %1.u values (1)").arg(S));
    C.ExecuteDirect(QStringLiteral("insert into %1.u values (1)").arg(S));
    LigarLogs();
    const QString Erro = ErroDe([&] { C.Commit(); });
    EXPECT_TRUE(Erro.contains(QStringLiteral("duplicate key"))) << Erro.toStdString();
    EXPECT_TRUE(C.Transaction()->Options()->ReadOnly);
    // The logs went on after the inserts, so these are Commit's own lines: the first one is
    // written, but neither the closing "Commit. fim" nor a summary follows a refusal.
    EXPECT_EQ(Geral(), QStringList{QStringLiteral("Commit")});
    EXPECT_EQ(Sumario(), QStringList());
}

// --- Log lines and the activity hook ------------------------------------------------------------------

TEST_F(nSQLConnectionTest, TransactionsWriteTheirLinesAndSummaries) {
    const QString Caminho = CriarFirebirdEmbutido();
    TnSQLConnection C;
    ConfigurarFirebird(C, Caminho);
    C.Open();
    LigarLogs();
    C.Commit();  // without a start: both lines and the summary
    C.StartTransaction();
    C.Commit();
    C.StartTransactionRO();
    C.CommitRO();
    C.StartTransaction();
    C.Rollback();
    C.StartTransactionRO();
    C.RollbackRO();
    C.StartTransaction();
    EXPECT_THROW(C.StartTransaction(), EFDException);  // already active: its first line only
    C.Rollback();

    EXPECT_EQ(Geral(), (QStringList{"Commit", "Commit. fim", "StartTransaction", "StartTransaction. fim", "Commit",
                                    "Commit. fim", "StartTransactionRO", "StartTransactionRO. fim", "CommitRO",
                                    "StartTransaction", "StartTransaction. fim", "Rollback", "Rollback. fim",
                                    "StartTransactionRO", "StartTransactionRO. fim", "RollbackRO", "RollbackRO. fim",
                                    "StartTransaction", "StartTransaction. fim", "StartTransaction", "Rollback",
                                    "Rollback. fim"}));
    QStringList Resumo;
    // Time and duration change from run to run, so they are matched but not captured. What goes on
    // to the comparison is the signed five-digit number and the text.
    static const QRegularExpression Linha(QStringLiteral(R"(^T\. (-?\d{5}) \d\d:\d\d:\d\d,[0-9.#]+ 0000000321 (.*)$)"));
    for (const QString& L : Sumario()) {
        const auto M = Linha.match(L);
        EXPECT_TRUE(M.hasMatch()) << L.toStdString();
        Resumo << M.captured(1) + u' ' + M.captured(2);
    }
    // There are eleven summaries for twelve calls, because the refused StartTransaction leaves
    // none. The rollbacks carry -1 and the other calls 1.
    EXPECT_EQ(Resumo, (QStringList{"00001 Commit. fim", "00001 StartTransaction", "00001 Commit. fim",
                                   "00001 StartTransactionRO", "00001 CommitOR. fim", "00001 StartTransaction",
                                   "-00001 Rollback. fim", "00001 StartTransactionRO", "-00001 RollbackRO. fim",
                                   "00001 StartTransaction", "-00001 Rollback. fim"}));
}

TEST_F(nSQLConnectionTest, LogarTransactionReportsStartAndEndWithTheRowsCounted) {
    const QString Caminho = CriarFirebirdEmbutido();
    TnSQLConnection C;
    EXPECT_FALSE(C.LogarTransaction);
    ConfigurarFirebird(C, Caminho);
    C.StartTransaction();  // not connected yet: the start connects
    C.Commit();
    EXPECT_TRUE(Eventos.empty()) << "off after construction";

    // LogarTransaction is set through component text here, which also shows that the property can
    // be read from a stream.
    TBytesStream Texto(QByteArray("object C: TnSQLConnection\r\n  LogarTransaction = True\r\nend\r\n"));
    TnSQLConnection Lida;
    rtl::ReadComponentText(Texto, &Lida);
    ASSERT_TRUE(Lida.LogarTransaction);
    ConfigurarFirebird(Lida, Caminho);
    ContadorRegistrosGlobal = 0xFFFFFFFELL;  // the low 32 bits wrap during the transaction
    Lida.StartTransaction();
    // 0xFFFFFFFE + 9 is 0x100000007, whose low 32 bits are 7. The end event must still report the
    // difference, 9, and not a negative or huge number.
    ContadorRegistrosGlobal += 9;
    Lida.Commit();
    Lida.StartTransaction();
    ContadorRegistrosGlobal += 4;
    Lida.Rollback();
    ASSERT_EQ(Eventos.size(), 4u);
    // The start events carry 0 and the commit carries the rows counted since its start. The
    // rollback reports 0 although 4 were added, since those rows were undone.
    const std::pair<bool, Integer> Esperados[] = {{true, 0}, {false, 9}, {true, 0}, {false, 0}};
    for (size_t I = 0; I < 4; ++I) {
        EXPECT_EQ(Eventos[I].Inicio, Esperados[I].first) << I;
        EXPECT_EQ(Eventos[I].Valor, Esperados[I].second) << I;
        EXPECT_EQ(Eventos[I].Tipo, nUtil::teTransacao) << I;
    }
}

TEST_F(nSQLConnectionTest, ExecuteDirectLogsThePreparedTextItsKeyAndRows) {
    const QString S = CriarEsquemaPg();
    TComponent Modulo;
    Modulo.SetName(QStringLiteral("nDMConexao"));
    auto* C = new TnSQLConnection(&Modulo);
    ConfigurarPg(*C);
    C->Open();  // PostgreSQL for the process: statements get "/**/ " in front
    C->ExecSQL(QStringLiteral("insert into %1.t (a) values (1), (2), (3)").arg(S));
    LigarLogs();
    const QString Update = QStringLiteral("update %1.t\r\nset a = a").arg(S);
    EXPECT_EQ(C->ExecuteDirect(Update), 3);
    const QString Preparado = QStringLiteral("/**/ ") + Update;
    // The key is the hash of the text as sent, prefix and line break included, written in decimal
    // and padded with zeros to ten digits. The logged statement differs from that text: its CR LF
    // has become one space.
    const QString Chave = QStringLiteral("%1").arg(nUtil::HashTexto(Preparado), 10, 10, QChar(u'0'));
    const QString UmaLinha = QStringLiteral("/**/ update %1.t set a = a").arg(S);
    EXPECT_EQ(Geral(), (QStringList{QStringLiteral("ED: ") + UmaLinha, QStringLiteral("ED. 3")}));
    ASSERT_EQ(Sumario().size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^ED\. 00003 \d\d:\d\d:\d\d,[0-9.]+ %1 )").arg(Chave))
                    .match(Sumario()[0])
                    .hasMatch())
        << Sumario()[0].toStdString();
    EXPECT_TRUE(Sumario()[0].endsWith(UmaLinha));
    EXPECT_TRUE(Eventos.empty()) << "the slow-operation limit is off";

    // A failing statement: the driver's error as the bare connection raises it, a summary with -1.
    TFDConnection Nua;
    Configurar(Nua, PgParams());
    const QString Falha = QStringLiteral("update %1.nada set a = 1").arg(S);
    // The bare connection adds no prefix, so it is put in by hand. Both connections then send the
    // same text and their errors can be compared whole.
    const QString Esperado = ErroDe([&] { Nua.ExecSQL(QStringLiteral("/**/ ") + Falha); });
    EXPECT_TRUE(Esperado.startsWith(QStringLiteral("EFDDBEngineException: "))) << Esperado.toStdString();
    EXPECT_EQ(ErroDe([&] { C->ExecuteDirect(Falha); }), Esperado);
    // Two lines from the first statement and one from this: a failure writes its "ED: " line but
    // no "ED. " line with a row count.
    EXPECT_EQ(Geral().size(), 3);
    EXPECT_EQ(Geral().last(), QStringLiteral("ED: /**/ ") + Falha);
    ASSERT_EQ(Sumario().size(), 2);
    EXPECT_TRUE(Sumario()[1].startsWith(QStringLiteral("ED. -00001 "))) << Sumario()[1].toStdString();

    nUtil::DefinirLimiteTempo(0);  // every statement is slow
    EXPECT_EQ(C->ExecuteDirect(Update), 3);
    // With the limit at 0 the statement is reported once, with its three rows as the value. The
    // two earlier statements had left no event.
    ASSERT_EQ(Eventos.size(), 1u);
    EXPECT_TRUE(Eventos[0].Inicio);
    EXPECT_EQ(Eventos[0].Valor, 3);
    EXPECT_EQ(Eventos[0].Tipo, nUtil::teExecucaoSQL);
}

TEST_F(nSQLConnectionTest, ExecuteBindsParametersByPositionAndOpensAResultSet) {
    const QString S = CriarEsquemaPg();
    TnSQLConnection C;
    ConfigurarPg(C);
    C.ExecSQL(QStringLiteral("alter table %1.t add b integer").arg(S));
    LigarLogs();
    // The parameters are created in the order of the placeholders :a, :b, :v, because Execute
    // binds them by position.
    TParams Params;
    Params.CreateParam(ftInteger, QStringLiteral("a"), ptInput)->SetAsInteger(1);
    Params.CreateParam(ftInteger, QStringLiteral("b"), ptInput)->Clear();
    // Quotes, ";" and CR LF reach the server only as a value.
    const QString Valor = QStringLiteral("x'); drop table t; --\r\n'");
    Params.CreateParam(ftString, QStringLiteral("v"), ptInput)->SetAsString(Valor);
    const QString Insert = QStringLiteral("insert into %1.t (a, b, v) values (:a, :b, :v)").arg(S);
    EXPECT_EQ(C.Execute(Insert, &Params), 1);
    // The log has the statement, a line break and then the values joined by "|", with "null" for
    // the cleared one. The value's own CR LF is kept, so this entry spans several lines.
    EXPECT_EQ(Geral(), (QStringList{QStringLiteral("E: ") + Insert + QStringLiteral("\r\n1|null|") + Valor,
                                    QStringLiteral("E. 1")}));

    TClientDataSet Linhas;
    TParams Filtro;
    Filtro.CreateParam(ftInteger, QStringLiteral("a"), ptInput)->SetAsInteger(1);
    // A statement that returns rows gives -1 instead of a row count, and the same -1 stands in its
    // summary. The rows are handed over in Linhas.
    EXPECT_EQ(C.Execute(QStringLiteral("select a, b, v from %1.t where a = :a").arg(S), &Filtro, &Linhas), -1);
    ASSERT_TRUE(Linhas.Active());
    ASSERT_EQ(Linhas.RecordCount(), 1);
    EXPECT_TRUE(Linhas.FieldByName(QStringLiteral("b"))->IsNull());
    EXPECT_EQ(Linhas.FieldByName(QStringLiteral("v"))->AsString(), Valor);
    // Without a provider, and with the query already freed, Linhas holds its own rows and can
    // outlive the call.
    EXPECT_EQ(Linhas.Provider(), nullptr);
    EXPECT_EQ(C.DataSetCount(), 0) << "the query is freed at once";
    EXPECT_TRUE(Sumario().last().startsWith(QStringLiteral("E. -00001 "))) << Sumario().last().toStdString();
}

TEST_F(nSQLConnectionTest, WithLogsOffNoLogTextIsBuiltAndNoKeyHashed) {
    bancoteste::DesligarLogs();
    const QString Caminho = CriarFirebirdEmbutido();
    TConexaoContada C;
    ConfigurarFirebird(C, Caminho);
    TParams Params;
    Params.CreateParam(ftInteger, QStringLiteral("a"), ptInput)->SetAsInteger(1);
    // The table is empty, so no row changes. What matters is that both ways in, ExecuteDirect and
    // Execute, are taken once with the logs off and once with them on.
    C.ExecuteDirect(QStringLiteral("update t set a = 1"));
    C.Execute(QStringLiteral("update t set a = :a"), &Params);
    EXPECT_EQ(TConexaoContada::Textos, 0);
    EXPECT_EQ(TConexaoContada::Chaves, 0);
    LigarLogs();
    C.ExecuteDirect(QStringLiteral("update t set a = 1"));
    C.Execute(QStringLiteral("update t set a = :a"), &Params);
    EXPECT_EQ(TConexaoContada::Textos, 2) << "once per statement";
    EXPECT_EQ(TConexaoContada::Chaves, 2);
}

// --- Tables, fields and the database key ----------------------------------------------------------------

TEST_F(nSQLConnectionTest, TableNamesOnPostgreSQLArePublicUnlessSystemTables) {
    const QString S = CriarEsquemaPg();
    // The schema public is shared by all who use the server, so the process id goes into the name.
    // The other two names have it as well, because the full list reaches beyond the test's own
    // schema.
    const QString Publica = QStringLiteral("conn_pub_%1").arg(getpid());
    const QString Visao = QStringLiteral("conn_vis_%1").arg(getpid());
    const QString DeOutro = QStringLiteral("conn_out_%1").arg(getpid());
    TabelasPublicas << Publica;
    TnSQLConnection C;
    ConfigurarPg(C);
    C.ExecSQL(QStringLiteral("create table public.%1 (a integer, b varchar(5))").arg(Publica));
    C.ExecSQL(QStringLiteral("create view %1.%2 as select 1 x").arg(S, Visao));
    C.ExecSQL(QStringLiteral("create table %1.%2 (a integer)").arg(S, DeOutro));
    C.Open();
    TStringList Somente, Todas;
    C.GetTableNames(&Somente, false);
    C.GetTableNames(&Todas, true);
    // Without system tables the list keeps to tables of public, so the table and the view of the
    // test's schema are left out. Asking for system tables brings both in.
    EXPECT_TRUE(Somente.IndexOf(Publica) >= 0);
    EXPECT_FALSE(Somente.IndexOf(DeOutro) >= 0);
    EXPECT_FALSE(Somente.IndexOf(Visao) >= 0);
    EXPECT_TRUE(Todas.IndexOf(Publica) >= 0);
    EXPECT_TRUE(Todas.IndexOf(DeOutro) >= 0);
    EXPECT_TRUE(Todas.IndexOf(Visao) >= 0);
    EXPECT_FALSE(Todas.IndexOf(QStringLiteral("pg_class")) >= 0) << "own objects only";
    TStringList Campos;
    C.GetFieldNames(Publica, &Campos);
    EXPECT_EQ(Campos.CommaText(), QStringLiteral("a,b"));
}

TEST_F(nSQLConnectionTest, OdbcCatalogQueryGivesOwnerAndTableOrFallsBackToThePlatformList) {
    const QString S = CriarEsquemaPg();
    TnSQLConnection C;
    C.SetDriverName(QStringLiteral("OpenOdbc"));
    C.Params()->SetValue(QStringLiteral("DataSource"), RequireEnv("TARNEX_TEST_ODBC_PG"));
    C.Open();
    EXPECT_EQ(C.TipoCon(), TTipoCon::OpenOdbc);
    TStringList Lista;
    // An entry from before the call, which must be gone afterwards: GetTableNames replaces the
    // list and does not add to it.
    Lista.Add(QStringLiteral("antes"));
    // The database has no SYS tables yet, so the catalog query fails. That error must not reach
    // the caller; the platform's list for the schema S takes over and finds t.
    ASSERT_NO_THROW(C.GetTableNames(&Lista, S, false));
    EXPECT_EQ(Lista.CommaText(), QStringLiteral("t"));

    // A catalog of that shape answers: its rows are the list, system tables only when asked.
    EsquemaSys = true;
    TFDConnection Pg;
    Configurar(Pg, PgParams());
    // PostgreSQL folds unquoted names to lower case, so the query's SYS.SYSTABLE finds
    // sys.systable. The rows pair up by creator and user_id: CLIENTE with creator 1 becomes
    // "DBA.CLIENTE", while SYSTABLE with creator 0 counts as a system table.
    Pg.ExecSQL(QStringLiteral(
        "drop schema if exists sys cascade; create schema sys; "
        "create table sys.systable (table_name varchar(20), creator integer); "
        "create table sys.sysuserperm (user_id integer, user_name varchar(20)); "
        "insert into sys.systable values ('SYSTABLE', 0), ('CLIENTE', 1), ('ITEM', 1); "
        "insert into sys.sysuserperm values (0, 'SYS'), (1, 'DBA')"));
    C.GetTableNames(&Lista, false);
    EXPECT_EQ(Lista.CommaText(), QStringLiteral("DBA.CLIENTE,DBA.ITEM"));
    C.GetTableNames(&Lista, true);
    EXPECT_EQ(Lista.CommaText(), QStringLiteral("DBA.CLIENTE,DBA.ITEM,SYS.SYSTABLE"));
}

TEST(nSQLConnectionCatalogo, QueryTextsOfSqlServerAndOdbc) {
    using nSQLConnection_U::SQLNomesTabelas;
    const QString MSSQL = QStringLiteral(
        "select distinct TABLE_NAME from Information_Schema.TABLES WITH (NOLOCK) union select distinct TABLE_NAME "
        "from Information_Schema.VIEWS  WITH (NOLOCK) group by TABLE_NAME order by TABLE_NAME");
    const QString Odbc = QStringLiteral(
        "select sup.user_name || '.' || st.table_name from SYS.SYSTABLE st join SYS.SYSUSERPERM sup on st.creator = "
        "sup.user_id ");
    // On SQL Server the flag for system tables makes no difference to the text. On ODBC it decides
    // whether the condition on creator 0 is there.
    EXPECT_EQ(SQLNomesTabelas(TTipoCon::MSSQL, false), MSSQL);
    EXPECT_EQ(SQLNomesTabelas(TTipoCon::MSSQL, true), MSSQL);
    EXPECT_EQ(SQLNomesTabelas(TTipoCon::OpenOdbc, false), Odbc + QStringLiteral("where st.creator <> 0 order by 1"));
    EXPECT_EQ(SQLNomesTabelas(TTipoCon::OpenOdbc, true), Odbc + QStringLiteral("order by 1"));
    // An empty text stands for no catalog query at all; PostgreSQL gets its list in another way.
    EXPECT_EQ(SQLNomesTabelas(TTipoCon::PostgreSQL, false), QString());
}

TEST_F(nSQLConnectionTest, DatabaseKeyFollowsTheProcessKind) {
    TnSQLConnection C;
    C.Params()->SetValue(QStringLiteral("Server"), QStringLiteral("srv"));
    C.Params()->SetValue(QStringLiteral("Port"), QStringLiteral("3050"));
    C.Params()->SetValue(QStringLiteral("Database"), QStringLiteral("/d/b.fdb"));
    // Under FireBird the key is put together as "server/port:database", the same form that the
    // connect takes apart.
    EXPECT_EQ(C.GetDATABASENAME_KEY(), QStringLiteral("srv/3050:/d/b.fdb"));
    // This changes the kind of the process, not that of the connection, which still answers
    // FireBird. The key shrinks to the bare database, so it is the process kind that decides.
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    EXPECT_EQ(C.TipoCon(), TTipoCon::FireBird);
    EXPECT_EQ(C.GetDATABASENAME_KEY(), QStringLiteral("/d/b.fdb"));
}

// --- Construction, streaming and clones ------------------------------------------------------------------

TEST_F(nSQLConnectionTest, DbExpressSettingsStreamAndChangeNothing) {
    TnSQLConnection C;
    EXPECT_TRUE(C.KeepConnection);
    EXPECT_TRUE(C.SQLHourGlass);
    EXPECT_FALSE(C.LogarTransaction);
    C.SetName(QStringLiteral("Con"));
    C.VendorLib = QStringLiteral("fbclient.dll");
    C.GetDriverFunc = QStringLiteral("getSQLDriverINTERBASE");
    C.LibraryName = QStringLiteral("dbxfb.dll");
    // Set away from the constructor's True, so that reading False back proves the value went
    // through the stream.
    C.KeepConnection = false;
    TBytesStream Saida;
    rtl::WriteComponentText(Saida, &C);
    for (const char* Linha : {"VendorLib = 'fbclient.dll'", "GetDriverFunc = 'getSQLDriverINTERBASE'",
                              "LibraryName = 'dbxfb.dll'", "KeepConnection = False"}) {
        EXPECT_TRUE(Saida.Bytes().contains(Linha)) << Linha << "\n" << Saida.Bytes().toStdString();
    }
    TBytesStream Entrada(Saida.Bytes());
    TnSQLConnection Lida;
    rtl::ReadComponentText(Entrada, &Lida);
    EXPECT_EQ(Lida.VendorLib, C.VendorLib);
    EXPECT_EQ(Lida.GetDriverFunc, C.GetDriverFunc);
    EXPECT_EQ(Lida.LibraryName, C.LibraryName);
    EXPECT_FALSE(Lida.KeepConnection);
    // These settings are carried along as plain properties; reading them must not leave entries in
    // Params, where they would reach the driver.
    EXPECT_EQ(Lida.Params()->Count(), 0) << "no driver parameter comes from them";
}

TEST_F(nSQLConnectionTest, NewConnectionCopiesThePublishedPropertiesButTheExcludedOnes) {
    TComponent Dono;
    auto* C = new TConexaoContada(&Dono);
    C->SetName(QStringLiteral("Principal"));
    C->SetConnectionName(QStringLiteral("nn"));
    ConfigurarPg(*C);
    C->LogarTransaction = true;
    C->VendorLib = QStringLiteral("libpq.so");
    int Conexoes = 0;
    C->AfterConnect = [&](TObject*) { ++Conexoes; };
    // Starting a transaction connects C and gives it a default transaction. Only then do the
    // checks below mean something: the new connection must come out closed and without a
    // transaction.
    C->StartTransaction();
    C->Commit();
    ASSERT_NE(C->Transaction(), nullptr);
    ASSERT_EQ(Conexoes, 1);

    // The new connection has no owner, so the caller has to free it; here the unique_ptr does.
    const std::unique_ptr<TnSQLConnection> Nova(C->NewConnection());
    EXPECT_EQ(Nova->ClassType(), TConexaoContada::StaticClass());
    EXPECT_EQ(Nova->Owner(), nullptr);
    EXPECT_EQ(Nova->Name(), QString());
    // The name is the original's ConnectionName, "_" and a number that may be negative. A second
    // call must give a different one, as the end of the test checks.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^nn_-?\\d+$")).match(Nova->ConnectionName()).hasMatch())
        << Nova->ConnectionName().toStdString();
    EXPECT_FALSE(Nova->Connected());
    EXPECT_EQ(Nova->Transaction(), nullptr);
    EXPECT_FALSE(Nova->LoginPrompt);
    // Nova has not connected yet, so this kind was copied from C; a connection built from scratch
    // would still answer FireBird.
    EXPECT_EQ(Nova->TipoCon(), TTipoCon::PostgreSQL);
    EXPECT_TRUE(Nova->LogarTransaction);
    EXPECT_EQ(Nova->VendorLib, QStringLiteral("libpq.so"));
    EXPECT_EQ(Nova->Params()->Text(), C->Params()->Text());
    Nova->Open();
    EXPECT_EQ(Conexoes, 1) << "events are not copied";
    const std::unique_ptr<TnSQLConnection> Outra(C->NewConnection());
    EXPECT_NE(Outra->ConnectionName(), Nova->ConnectionName());
}

TEST_F(nSQLConnectionTest, CloneIsConnectedAndFreesItselfWithItsLastDataSet) {
    TConexaoContada C;
    ConfigurarPg(C);
    // Held as a bare pointer because the clone frees itself. Deleting it here as well would
    // destroy it twice.
    TnSQLConnection* Clone = C.CloneConnection();
    ASSERT_TRUE(Clone->Connected());
    EXPECT_TRUE(static_cast<TConexaoContada*>(Clone)->Clone());
    auto Q1 = std::make_unique<TFDQuery>();
    auto Q2 = std::make_unique<TFDQuery>();
    Q1->SetConnection(Clone);
    Q2->SetConnection(Clone);
    Q1->SQL()->SetText(QStringLiteral("select 1"));
    Q1->Open();
    Q1.reset();
    // Q2 is still attached, so the loss of Q1 must not free the clone.
    EXPECT_EQ(TConexaoContada::Destruidas, 0);
    Q2->SetConnection(nullptr);
    // Q2 was the last dataset, and letting go of the connection is enough; the query itself lives
    // on. From here on the pointer Clone must not be used.
    EXPECT_EQ(TConexaoContada::Destruidas, 1);
    EXPECT_EQ(Q2->Connection(), nullptr);

    // A new connection that is not a clone stays.
    {
        std::unique_ptr<TnSQLConnection> Nova(C.NewConnection());
        TFDQuery Q;
        Q.SetConnection(Nova.get());
        Q.SetConnection(nullptr);
        EXPECT_EQ(TConexaoContada::Destruidas, 1);
    }
    // The second destruction is the unique_ptr's at the end of the block, not the query's. C is
    // still alive and so not counted.
    EXPECT_EQ(TConexaoContada::Destruidas, 2);
}

// --- Bad input -------------------------------------------------------------------------------------------

TEST_F(nSQLConnectionTest, ConnectErrorsPassAsTheDriverRaisesThem) {
    const QString Servidor = RequireEnv("TARNEX_TEST_FB_SERVER");
    struct Caso {
        const char* nome;
        dbdriver::TDriverParams params;
    };
    dbdriver::TDriverParams SenhaErrada = PgParams();
    SenhaErrada.SetValue(QStringLiteral("Password"), QStringLiteral("errada"));
    dbdriver::TDriverParams PortaFechada = PgParams();
    PortaFechada.SetValue(QStringLiteral("Port"), QStringLiteral("1"));
    const Caso Casos[] = {
        {"senha", SenhaErrada},
        {"porta", PortaFechada},
        {"arquivo",
         {{QStringLiteral("DriverID"), QStringLiteral("FB")},
          {QStringLiteral("Database"), RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/nada.fdb")},
          {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")}}},
    };
    LigarLogs();
    for (const Caso& c : Casos) {
        TFDConnection Nua;
        Configurar(Nua, c.params);
        TnSQLConnection C;
        Configurar(C, c.params);
        // The expected text comes from a bare connection with the same parameters, so the test
        // holds no driver messages that could change with the server.
        const QString Esperado = ErroDe([&] { Nua.Open(); });
        EXPECT_NE(Esperado, QStringLiteral("<none>")) << c.nome;
        EXPECT_EQ(ErroDe([&] { C.Open(); }), Esperado) << c.nome;
    }
    // The logs were on throughout, so a failed connect writes no summary line.
    EXPECT_EQ(Sumario(), QStringList());
}

}  // namespace

// SQL Server has no server here: the statement the connection sends after connecting is checked
// as text, against the order of the date literals it must read.
TEST(nSQLConnectionSessaoTest, SQLServerSetsTheDayFirstOrderOfItsDateLiterals) {
    EXPECT_EQ(nSQLConnection_U::ComandosSessao(TTipoCon::MSSQL), QStringList{QStringLiteral("SET DATEFORMAT dmy")});
    // This test runs without the fixture, so it has to save the kind of the process and restore it
    // itself, before the checks.
    const TTipoCon Antes = nTipos::TipoConAtual();
    nTipos::SetTipoConAtual(TTipoCon::MSSQL);
    // 5 March has a day and a month that differ, and both could be either. "05.03" therefore
    // proves that the day comes first, matching the "dmy" sent to the server.
    const TDateTime Dia = rtl::EncodeDate(2024, 3, 5);
    const QString Data = nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(Dia), ftDate);
    const QString DataHora =
        nUtil::ValorParaSQLPorTipo(rtl::VarFromDateTime(Dia + rtl::EncodeTime(13, 4, 5, 0)), ftTimeStamp);
    nTipos::SetTipoConAtual(Antes);
    EXPECT_EQ(Data, QStringLiteral("'05.03.2024'"));
    EXPECT_EQ(DataHora, QStringLiteral("'05-03-2024 13:04:05'"));
    for (const TTipoCon Tipo : {TTipoCon::FireBird, TTipoCon::Oracle, TTipoCon::PostgreSQL, TTipoCon::OpenOdbc}) {
        EXPECT_TRUE(nSQLConnection_U::ComandosSessao(Tipo).isEmpty()) << static_cast<int>(Tipo);
    }
}
