// TnSQLDataSet on embedded Firebird (TARNEX_TEST_FB_DIR) and the PostgreSQL server (TARNEX_TEST_PG)
// of scripts/test-env; without them the tests fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "core/nTipos.h"
#include "core/nUtil/Ganchos.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Tempo.h"
#include "core/nUtil/Utilitarios.h"
#include "core/nUtilConfig.h"
#include "core/nUtilCripto.h"
#include "data/datasets/nClientDataSet_U.h"
#include "core/nUtilLogar.h"
#include "data/connection/nDialogosDados.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/FmtBcd.h"
#include "tests/data/BancosTeste.h"

namespace {

using bancoteste::ErroDe;
using bancoteste::Geral;
using bancoteste::Sumario;
using nSQLConnection_U::ContadorRegistrosGlobal;
using testutil::RequireEnv;

// Pads the hash with zeros to ten decimal digits, the form the OC and summary lines carry; a hash
// of 1234 gives "0000001234". RG lines carry the same hash without padding, so tests on them must
// not use this function.
QString Chave(const QString& Texto) {
    return QStringLiteral("%1").arg(nUtil::HashTexto(Texto), 10, 10, QChar(u'0'));
}

using bancoteste::Contar;

// The text of the thread-log files named with Log (all of them, in no particular order).
QString LogsDeThread(const QString& Log) {
    // An empty Log makes the pattern match every thread log, which the tests use to claim that
    // nothing at all was written. SetUp empties the folder, so only the files of the running test
    // are found.
    QString Texto;
    const QDir Pasta(nUtil::PegarDirTemp());
    for (const QString& Nome : Pasta.entryList({QStringLiteral("*") + Log + QStringLiteral("ThID*.wog")}, QDir::Files)) {
        Texto += rtl::codepage::Decode(testutil::ReadAll(Pasta.filePath(Nome)));
    }
    return Texto;
}

// Once Outros holds a parameter, the driver gets it for every marker, so that a repair of the
// dataset's own parameter changes nothing.
class TDataSetOutrosParametros : public TnSQLDataSet {
public:
    // Filled only after the first run of the statement: while it is empty, the driver gets the
    // dataset's own parameter and prepares with that type.
    TParams Outros;

protected:
    // Name is ignored once Outros is filled, so a parameter called w can be handed over for the
    // marker :v.
    const TParam* MarkerParam(const QString& Name) const override {
        return Outros.Count() > 0 ? Outros.Items(0) : TnSQLDataSet::MarkerParam(Name);
    }
};

// A dataset whose decimal definitions keep fewer digits than the values have.
class TDataSetPoucosDigitos : public TnSQLDataSet {
protected:
    // The base class must run first, since it fills the definitions that are narrowed here. Five
    // digits are too few for a value such as 1234567.89, which has nine.
    void InternalInitFieldDefs() override {
        TnSQLDataSet::InternalInitFieldDefs();
        for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
            if (FieldDefs()->Items(I)->DataType() == ftFMTBcd) {
                FieldDefs()->Items(I)->SetPrecision(5);
            }
        }
    }
};

class nSQLDataSetTest : public ::testing::Test {
protected:
    // Puts the process-wide state back to a known start, because earlier tests in the same process
    // share it. The temporary folder is emptied after the logs are set up, so a test starts with
    // no file left there by either.
    void SetUp() override {
        nTipos::ResetTipoConAtual();
        nUtil::ReiniciarConverterSQL();
        nUtilLogar::IniciarUnidade();
        nUtilLogar::CriarLogs();
        ContadorRegistrosGlobal = 0;
        QDir(nUtil::PegarDirTemp()).removeRecursively();
        QDir().mkpath(nUtil::PegarDirTemp());
    }
    // The connections are locals of the test bodies and are destroyed before this runs, so the
    // databases are no longer held by them when they are deleted.
    void TearDown() override {
        nUtil::DefinirLimiteTempo(-1);
        nUtilCripto::ResetarChaveCampo();
        bancoteste::ApagarBancos(Esquema, Arquivos);
        bancoteste::RestaurarModos();
    }
    // A new embedded Firebird file with t (a integer, v varchar(10)) and Extras run on it.
    QString Banco(const QStringList& Extras = {}) {
        // The process id keeps parallel runs apart and the counter keeps apart several databases
        // of one run.
        const QString Caminho =
            RequireEnv("TARNEX_TEST_FB_DIR") + QStringLiteral("/sqlds_%1_%2.fdb").arg(getpid()).arg(++Sequencia);
        // Registered before the creation, so that TearDown also knows the file when creating it or
        // running Extras fails halfway.
        Arquivos << Caminho;
        bancoteste::CriarFirebirdEmbutido(Caminho,
                                          QStringList{QStringLiteral("create table t (a integer, v varchar(10))")} + Extras);
        return Caminho;
    }
    // A schema of the test's own on the PostgreSQL server with t (a integer, v varchar(10)) and
    // Extras (with "%1" for the schema).
    QString EsquemaPg(const QStringList& Extras = {}) {
        // Esquema remembers one name only, and TearDown cleans up by it, so call this once per
        // test.
        Esquema = QStringLiteral("sqlds_%1_%2").arg(getpid()).arg(++Sequencia);
        TFDConnection C;
        bancoteste::Configurar(C, bancoteste::PgParams());
        // Process ids are reused, so a schema of the same name may survive from a run that was
        // interrupted.
        C.ExecSQL(QStringLiteral("drop schema if exists %1 cascade").arg(Esquema));
        C.ExecSQL(QStringLiteral("create schema %1").arg(Esquema));
        C.ExecSQL(QStringLiteral("create table %1.t (a integer, v varchar(10))").arg(Esquema));
        for (const QString& Extra : Extras) {
            C.ExecSQL(Extra.arg(Esquema));
        }
        return Esquema;
    }
    // The connection with its default transaction, read-only as outside explicit transactions.
    static void Abrir(TnSQLConnection& C) {
        // The open alone is not enough for the tests: the transaction started and committed here
        // brings the default transaction to its state between explicit transactions.
        C.Open();
        C.StartTransaction();
        C.Commit();
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // with the failure recorded.
        ASSERT_TRUE(C.Transaction()->Options()->ReadOnly);
    }
    // DS on C inserting into t with :v, run once with a text: :v is prepared as ftString.
    static void InserirComTexto(TnSQLDataSet& DS, TnSQLConnection& C) {
        // Leaves one row (1, 'um') in t, which later row counts include. Giving :v another type
        // after this run is what provokes error -338.
        DS.SetSQLConnection(&C);
        DS.SetCommandText(QStringLiteral("insert into t (a, v) values (1, :v)"));
        DS.ParamByName(QStringLiteral("v"))->SetAsString(QStringLiteral("um"));
        ASSERT_EQ(DS.ExecSQL(), 1);
    }
    static void LigarUsoInterno() { bancoteste::LigarUsoInterno(); }

    QString Esquema;
    QStringList Arquivos;
    // Static because googletest builds a new fixture object for each test; a plain member would
    // restart at zero and repeat names.
    static inline int Sequencia = 0;
};

// --- Log lines --------------------------------------------------------------------------------------

TEST_F(nSQLDataSetTest, CursorLinesAndTheSummaryAtTheEndOfItsRows) {
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco({QStringLiteral("insert into t values (1, 'um')"),
                                             QStringLiteral("insert into t values (2, 'dois')"),
                                             QStringLiteral("insert into t values (3, 'tres')")}));
    C.Open();
    // Logging starts after the connection is open, so the lines counted below come from the
    // dataset's work alone.
    bancoteste::LigarLogs();
    TnSQLDataSet DS;
    DS.SetSQLConnection(&C);
    // With one row per fetch, the end is met only after the third row has been scrolled over,
    // which is why the summary can say 3.
    DS.FetchOptions()->SetRowsetSize(1);
    // The line break checks that the log writes the statement on one line, while the hash is still
    // taken from the text with its break.
    DS.SetCommandText(QStringLiteral("select a, v from t\r\norder by a"));
    const QString UmaLinha = QStringLiteral("select a, v from t order by a");
    DS.Open();
    for (; !DS.Eof(); DS.Next()) {
    }
    // RG lines hold the plain decimal number, so Chave's padding would make the comparison fail
    // for a hash of fewer than ten digits.
    const QString Decimal = QString::number(nUtil::HashTexto(DS.CommandText()));
    const QStringList G = Geral();
    // Two lines for the open and one for each of the three rows. ASSERT, because the checks below
    // index into the list.
    ASSERT_EQ(G.size(), 5) << G.join(u'\n').toStdString();
    EXPECT_EQ(G[0], QStringLiteral("OC: ") + Chave(DS.CommandText()) + u' ' + UmaLinha);
    EXPECT_EQ(G[1], QStringLiteral("OC. fim"));
    const char* Nomes[] = {"um", "dois", "tres"};
    for (int I = 0; I < 3; ++I) {
        EXPECT_TRUE(G[2 + I].startsWith(QStringLiteral("RG: ") + Decimal + u' ')) << G[2 + I].toStdString();
        EXPECT_TRUE(G[2 + I].contains(QLatin1String(Nomes[I]))) << G[2 + I].toStdString();
    }
    ASSERT_EQ(Sumario().size(), 1);
    // Only the shape of the time and of the number after the comma is matched, as both change with
    // each run; the count and the key are exact.
    EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^GR\. 00003 \d\d:\d\d:\d\d,[0-9.]+ %1 )").arg(Chave(DS.CommandText())))
                    .match(Sumario()[0])
                    .hasMatch())
        << Sumario()[0].toStdString();
    EXPECT_TRUE(Sumario()[0].endsWith(UmaLinha));
    EXPECT_EQ(ContadorRegistrosGlobal, 3);

    // A larger rowset meets the end at the first fetch: no row scrolled over by then.
    DS.Close();
    // All three rows arrive in the first fetch together with the end, so the summary is written
    // during Open with a count of 0. The count tells rows scrolled over, not rows in the result.
    DS.FetchOptions()->SetRowsetSize(50);
    DS.Open();
    ASSERT_EQ(Sumario().size(), 2);
    EXPECT_TRUE(Sumario()[1].startsWith(QStringLiteral("GR. 00000 "))) << Sumario()[1].toStdString();
    for (; !DS.Eof(); DS.Next()) {
    }
    // Scrolling to the end afterwards adds no second summary for the same cursor.
    EXPECT_EQ(Sumario().size(), 2);

    // No rows: the summary at the first fetch.
    DS.SetCommandText(QStringLiteral("select a from t where a > 9"));
    DS.Open();
    ASSERT_EQ(Sumario().size(), 3);
    EXPECT_TRUE(Sumario()[2].startsWith(QStringLiteral("GR. 00000 "))) << Sumario()[2].toStdString();

    // A failed open: -1 in the summary and in the count, and the error passes.
    DS.Close();
    DS.SetCommandText(QStringLiteral("select nada from t"));
    EXPECT_TRUE(ErroDe([&] { DS.Open(); }).startsWith(QStringLiteral("EFDDBEngineException: ")));
    ASSERT_EQ(Sumario().size(), 4);
    EXPECT_TRUE(Sumario()[3].startsWith(QStringLiteral("GR. -00001 "))) << Sumario()[3].toStdString();
    // The three opens that succeeded gave 3, 0 and 0, and the failed one adds its -1: 3 + 0 + 0 -
    // 1 = 2.
    EXPECT_EQ(ContadorRegistrosGlobal, 2);
    // The opening line is the last one: a failed open gets no "OC. fim".
    EXPECT_EQ(Geral().last(), QStringLiteral("OC: ") + Chave(DS.CommandText()) + QStringLiteral(" select nada from t"));
}

TEST_F(nSQLDataSetTest, ExecutionsWriteTheirLinesAndCountTheirRows) {
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco({QStringLiteral("insert into t values (1, 'um')"),
                                             QStringLiteral("insert into t values (2, 'dois')"),
                                             QStringLiteral("insert into t values (3, 'tres')")}));
    // The default transaction is read-only at this point, so the update below also depends on the
    // dataset switching it for its own write.
    Abrir(C);
    bancoteste::LigarLogs();
    TnSQLDataSet DS;
    DS.SetSQLConnection(&C);
    // Rows 1 and 2 satisfy a <= 2, hence the count of 2 in the result, in both logs and in the
    // global counter.
    DS.SetCommandText(QStringLiteral("update t set v = v where a <= :n"));
    DS.ParamByName(QStringLiteral("n"))->SetAsInteger(2);
    EXPECT_EQ(DS.ExecSQL(), 2);
    // A named parameter is logged on a line of its own as type and value, unlike the provider's
    // values further down, which are joined by "|" without types.
    const QString UmaLinha = QStringLiteral("update t set v = v where a <= :n\r\nftInteger:2");
    EXPECT_EQ(Geral(), (QStringList{QStringLiteral("ES: ") + UmaLinha, QStringLiteral("ES. 2")}));
    ASSERT_EQ(Sumario().size(), 1);
    EXPECT_TRUE(Sumario()[0].startsWith(QStringLiteral("ES. 00002 "))) << Sumario()[0].toStdString();
    EXPECT_TRUE(Sumario()[0].contains(Chave(DS.CommandText())));
    EXPECT_EQ(ContadorRegistrosGlobal, 2);

    // The provider's statements.
    TParams Valores;
    // The statement has only "?" markers, so the order of creation decides: the first value goes
    // to v, the second to a.
    Valores.CreateParam(ftString, QStringLiteral("P1"), ptInput)->SetAsString(QStringLiteral("novo"));
    Valores.CreateParam(ftInteger, QStringLiteral("P2"), ptInput)->SetAsInteger(3);
    const QString Update = QStringLiteral("update t set v = ? where a = ?");
    // Lifts the read-only option of the default transaction for the provider's statement;
    // PSEndTransaction must follow to put it back.
    DS.PSStartTransaction();
    EXPECT_EQ(DS.PSExecuteStatement(Update, &Valores), 1);
    DS.PSEndTransaction(true);
    QStringList G = Geral();
    ASSERT_EQ(G.size(), 4);
    EXPECT_EQ(G[2], QStringLiteral("ET: ") + Update + QStringLiteral("\r\nnovo|3"));
    EXPECT_EQ(G[3], QStringLiteral("ET. 1"));
    ASSERT_EQ(Sumario().size(), 2);
    EXPECT_TRUE(Sumario()[1].startsWith(QStringLiteral("ET. 00001 "))) << Sumario()[1].toStdString();
    EXPECT_TRUE(Sumario()[1].contains(Chave(Update)));
    // The counter runs on across both kinds of execution: 2 from ExecSQL plus 1 from the provider.
    EXPECT_EQ(ContadorRegistrosGlobal, 3);

    // A failing one: -1 in the summary, no closing line.
    DS.PSStartTransaction();
    EXPECT_THROW(DS.PSExecuteStatement(QStringLiteral("update nada set a = ?"), &Valores), EFDException);
    DS.PSEndTransaction(false);
    // Four lines from before plus the opening line of the failed statement.
    EXPECT_EQ(Geral().size(), 5);
    EXPECT_TRUE(Sumario().last().startsWith(QStringLiteral("ET. -00001 "))) << Sumario().last().toStdString();
    // The -1 stays in the summary here and is not added to the counter, unlike after a failed
    // open.
    EXPECT_EQ(ContadorRegistrosGlobal, 3);
}

// --- Errors ----------------------------------------------------------------------------------------

TEST_F(nSQLDataSetTest, ParameterTypeChangeIsRepairedOnceAndWrittenWithTheStack) {
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco());
    Abrir(C);
    TnSQLDataSet DS;
    InserirComTexto(DS, C);
    // Makes sure that the file read after the repair was written by the repair and not by the
    // first insert.
    EXPECT_TRUE(LogsDeThread(QString()).isEmpty());
    // The statement stays prepared with ftString, so the integer type makes the driver refuse the
    // next execution.
    DS.ParamByName(QStringLiteral("v"))->SetAsInteger(2);
    // The caller sees one successful execution: the error is caught, the parameter gets its
    // prepared type back and the statement runs again within the same call.
    EXPECT_EQ(DS.ExecSQL(), 1);
    // The repair changes the parameter for good, so later executions with it do not meet the error
    // again.
    EXPECT_EQ(DS.ParamByName(QStringLiteral("v"))->DataType(), ftString);
    const QString Log = LogsDeThread(QString());
    EXPECT_TRUE(Log.contains(QStringLiteral("-338. Param [v] type changed from [ftString] to [ftInteger]"))) << Log.toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("\r\n\r\n         "))) << "the call stack follows";

    // An open repairs the same way.
    DS.SetCommandText(QStringLiteral("select a from t where v = :v"));
    // This first open prepares :v as text, the state from which the change to an integer fails.
    DS.ParamByName(QStringLiteral("v"))->SetAsString(QStringLiteral("2"));
    DS.Open();
    DS.Close();
    DS.ParamByName(QStringLiteral("v"))->SetAsInteger(2);
    DS.Open();
    // The row found is the one inserted by the repaired execution, whose integer 2 was stored as
    // the text '2'.
    EXPECT_EQ(DS.RecordCount(), 1);
    EXPECT_EQ(DS.ParamByName(QStringLiteral("v"))->DataType(), ftString);
    // The entry names the method where the repair took place and the database kind in brackets.
    EXPECT_TRUE(LogsDeThread(QString()).contains(QStringLiteral("TnSQLDataSet.OpenCursor: [Tarnex][FB]-338. Param [v]")));
    // The first insert and the repaired one; the refused attempt left no row.
    EXPECT_EQ(Contar(C, QStringLiteral("t")), 2);
}

// Shared by the hook function and the tests, so each test clears it before filling the hook.
QStringList PerguntasFeitas;
// Joins type, buttons and message into one text, for example "mtError OK falha", so that one
// comparison covers all three. The other arguments are ignored.
Integer RegistrarPergunta(const QString& Msg, TMsgDlgType Tipo, const QStringList& Botoes, Integer, Integer, Integer) {
    PerguntasFeitas << rtl::GetEnumName(EnumInfoOf(Tipo), Tipo) + u' ' + Botoes.join(u',') + u' ' + Msg;
    return 0;
}

// In internal-use mode the repair is also shown: through the question hook when the dialogs
// filled it, else as a message of the interaction service.
TEST_F(nSQLDataSetTest, InternalUseShowsTheRepairInABox) {
    // Must come before the error occurs, since the mode decides whether the repair is also shown.
    // TearDown restores the modes.
    LigarUsoInterno();
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco());
    Abrir(C);
    TnSQLDataSet DS;
    InserirComTexto(DS, C);

    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    // The hook is still empty at this point, so the message has to arrive at the scripted
    // interaction service.
    Script.ExpectMessage(QStringLiteral("type changed from [ftString] to [ftInteger]")).Answer(mrOk);
    DS.ParamByName(QStringLiteral("v"))->SetAsInteger(2);
    EXPECT_EQ(DS.ExecSQL(), 1);
    EXPECT_EQ(Script.Verify(), QString());

    PerguntasFeitas.clear();
    // From here the hook takes the message, and the script expects no further one.
    nUtil::PerguntarProc.Definir(&RegistrarPergunta);
    // The earlier repair set the parameter back to ftString, so assigning an integer provokes the
    // error a second time.
    DS.ParamByName(QStringLiteral("v"))->SetAsInteger(3);
    EXPECT_EQ(DS.ExecSQL(), 1);
    // The hook is process-wide and TearDown does not clear it. The check before this is an EXPECT,
    // so a mismatch there does not skip the clean-up.
    nUtil::PerguntarProc.Limpar();
    ASSERT_EQ(PerguntasFeitas.size(), 1);
    EXPECT_TRUE(PerguntasFeitas[0].startsWith(QStringLiteral("mtInformation OK [Tarnex][FB]-338. Param [v]")))
        << PerguntasFeitas[0].toStdString();
}

TEST_F(nSQLDataSetTest, RepairIsTriedOnceAndNeverForAParameterTheQueryLacks) {
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco());
    Abrir(C);
    bancoteste::LigarLogs();
    struct Caso {
        const char* outro;  // the parameter the driver gets for :v
        const char* nomeNaMensagem;
    };
    // With "v" the dataset has such a parameter and can change it, but the driver still gets the
    // integer, so the second attempt fails as well. With "w" the dataset has no parameter of that
    // name to repair.
    const Caso Casos[] = {{"v", "v"}, {"w", "w"}};
    for (const Caso& c : Casos) {
        TDataSetOutrosParametros DS;
        // Outros is still empty, so this run prepares the statement with the dataset's own text
        // parameter.
        InserirComTexto(DS, C);
        DS.Outros.CreateParam(ftInteger, QLatin1String(c.outro), ptInput)->SetAsInteger(5);
        const QString Erro = ErroDe([&] { DS.ExecSQL(); });
        EXPECT_TRUE(Erro.contains(QStringLiteral("-338. Param [%1] type changed").arg(QLatin1String(c.nomeNaMensagem))))
            << Erro.toStdString();
        // The failure is summed up as -1 even though the error passes on to the caller.
        EXPECT_TRUE(Sumario().last().startsWith(QStringLiteral("ES. -00001 "))) << Sumario().last().toStdString();
        // The write switched the transaction to read-write; a failure must put the option back
        // too.
        EXPECT_TRUE(C.Transaction()->Options()->ReadOnly);
    }
    // Only a repair that worked is logged; here the caller gets the error instead.
    EXPECT_TRUE(LogsDeThread(QString()).isEmpty());
    // One row from the preparing insert of each case, and none from the failed executions.
    EXPECT_EQ(Contar(C, QStringLiteral("t")), 2);
}

TEST_F(nSQLDataSetTest, ServerErrorsCarryTheCommandTextAndTheTransactionWarning) {
    const QString Caminho = Banco();
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Caminho);
    Abrir(C);
    const QString Texto = QStringLiteral("insert into nada (a) values (1)");
    TFDQuery Nua;
    Nua.SetConnection(&C);
    Nua.SQL()->SetText(Texto);
    // The plain query gives the server's message without any addition, so the expected texts do
    // not depend on the server's wording.
    const QString Servidor = ErroDe([&] { Nua.ExecSQL(); });
    ASSERT_TRUE(Servidor.startsWith(QStringLiteral("EFDDBEngineException: "))) << Servidor.toStdString();

    TnSQLDataSet DS;
    DS.SetSQLConnection(&C);
    DS.SetCommandText(Texto);
    EXPECT_EQ(ErroDe([&] { DS.ExecSQL(); }), Servidor + QStringLiteral("\r\n CommandText: ") + Texto);
    // A transaction other than the connection's own is what brings the warning into the message.
    TnFDTransaction Propria;
    Propria.SetConnection(&C);
    DS.SetTransaction(&Propria);
    EXPECT_EQ(ErroDe([&] { DS.ExecSQL(); }),
              QStringLiteral("EFDDBEngineException: Objeto utilizando Transação diferente da conexão, verificar. ") +
                  Servidor.mid(22) + QStringLiteral("\r\n CommandText: ") + Texto);
    // Assigning the connection's transaction explicitly gives no warning: what matters is which
    // transaction it is, not that one was assigned.
    DS.SetTransaction(C.Transaction());
    EXPECT_EQ(ErroDe([&] { DS.ExecSQL(); }), Servidor + QStringLiteral("\r\n CommandText: ") + Texto);
}

TEST_F(nSQLDataSetTest, ValueBeyondTheFieldsDigitsRaisesNamingTheTable) {
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco({QStringLiteral("create table valores (n numeric(18,2))"),
                                             QStringLiteral("insert into valores values (1234567.89)")}));
    C.Open();
    TDataSetPoucosDigitos DS;
    DS.SetSQLConnection(&C);
    DS.SetCommandText(QStringLiteral("select n from valores"));
    // The open itself succeeds; the value that does not fit raises only when the field is read.
    DS.Open();
    EXPECT_EQ(ErroDe([&] { DS.Fields()->Fields(0)->AsString(); }),
              QStringLiteral("EDatabaseError: Erro ao carregar os dados, da tabela: valores\r\n\r\nBCD overflow"));
    // IsNull raises as well, so that a value lost to overflow cannot be mistaken for an empty
    // field.
    EXPECT_THROW(DS.Fields()->Fields(0)->IsNull(), EDatabaseError);
}

// --- Read-write switch ----------------------------------------------------------------------------------

TEST_F(nSQLDataSetTest, OwnWritesRunReadWriteOutsideTransactionsOnly) {
    const QString Caminho = Banco();
    const QString S = EsquemaPg();
    for (const bool Pg : {false, true}) {
        const QString Tabela = Pg ? S + QStringLiteral(".t") : QStringLiteral("t");
        TnSQLConnection C, Outra;
        // The casts give both pointers one type, which the braced list needs. Outra is a second
        // session and so sees only what C has committed.
        for (TFDConnection* X : {static_cast<TFDConnection*>(&C), static_cast<TFDConnection*>(&Outra)}) {
            if (Pg) {
                bancoteste::Configurar(*X, bancoteste::PgParams());
            } else {
                bancoteste::ConfigurarFirebird(*X, Caminho);
            }
        }
        Abrir(C);
        const QString Insert = QStringLiteral("insert into %1 (a) values (1)").arg(Tabela);
        TFDQuery Nua;
        Nua.SetConnection(&C);
        Nua.SQL()->SetText(Insert);
        // Shows that the option really blocks writes on this server; otherwise the success of the
        // dataset below would prove nothing.
        EXPECT_THROW(Nua.ExecSQL(), EFDDBEngineException) << "read-only by policy";

        TnSQLDataSet DS;
        DS.SetSQLConnection(&C);
        DS.SetCommandText(Insert);
        EXPECT_EQ(DS.ExecSQL(), 1) << Pg;
        EXPECT_TRUE(C.Transaction()->Options()->ReadOnly);
        // The other connection sees the row at once, so the dataset's own write was committed and
        // not left pending.
        EXPECT_EQ(Contar(Outra, Tabela), 1) << Pg;
        // The text 'x' does not convert to the integer column, which takes the switch through its
        // error path.
        DS.SetCommandText(QStringLiteral("insert into %1 (a) values ('x')").arg(Tabela));
        EXPECT_THROW(DS.ExecSQL(), EFDException);
        EXPECT_TRUE(C.Transaction()->Options()->ReadOnly);

        // Inside an explicit transaction the option is left alone.
        C.StartTransaction();
        // The explicit transaction is already read-write, and the dataset neither switches the
        // option nor commits.
        DS.SetCommandText(Insert);
        EXPECT_EQ(DS.ExecSQL(), 1);
        EXPECT_FALSE(C.Transaction()->Options()->ReadOnly);
        C.Rollback();
        EXPECT_TRUE(C.Transaction()->Options()->ReadOnly);
        // Still the one row from before: the insert inside the explicit transaction went away with
        // the rollback.
        EXPECT_EQ(Contar(Outra, Tabela), 1) << Pg;
    }
}

TEST_F(nSQLDataSetTest, ProviderTransactionsSwitchTheOwnOrTheDefaultTransaction) {
    const QString Caminho = Banco();
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Caminho);
    Abrir(C);
    TParams Valores;
    Valores.CreateParam(ftInteger, QStringLiteral("P1"), ptInput)->SetAsInteger(7);
    const QString Insert = QStringLiteral("insert into t (a) values (?)");

    TnSQLDataSet DS;
    DS.SetSQLConnection(&C);
    DS.SetCommandText(QStringLiteral("select a from t"));
    // The dataset has no transaction of its own here, so the connection's default one is switched.
    DS.PSStartTransaction();
    EXPECT_FALSE(C.Transaction()->Options()->ReadOnly);
    EXPECT_EQ(DS.PSExecuteStatement(Insert, &Valores), 1);
    DS.PSEndTransaction(true);
    EXPECT_TRUE(C.Transaction()->Options()->ReadOnly);

    TnFDTransaction Propria;
    Propria.SetConnection(&C);
    // Set by hand, so that the change to read-write and back can be observed on this transaction.
    Propria.Options()->ReadOnly = true;
    DS.SetTransaction(&Propria);
    DS.PSStartTransaction();
    EXPECT_FALSE(Propria.Options()->ReadOnly);
    // With an own transaction assigned, the default one must stay untouched.
    EXPECT_TRUE(C.Transaction()->Options()->ReadOnly);
    EXPECT_EQ(DS.PSExecuteStatement(Insert, &Valores), 1);
    DS.PSEndTransaction(true);
    EXPECT_TRUE(Propria.Options()->ReadOnly);
    // One row committed through each of the two transactions.
    EXPECT_EQ(Contar(C, QStringLiteral("t")), 2);

    // Neither: nothing to switch; the transaction still starts and ends.
    TFDConnection Nua;
    bancoteste::ConfigurarFirebird(Nua, Caminho);
    TnSQLDataSet Solto;
    // SetConnection with a plain TFDConnection, in place of SetSQLConnection, leaves the dataset
    // without a TnSQLConnection whose transaction it could switch.
    Solto.SetConnection(&Nua);
    Solto.SetCommandText(QStringLiteral("select a from t"));
    Solto.PSStartTransaction();
    EXPECT_TRUE(Solto.PSInTransaction());
    EXPECT_EQ(Solto.PSExecuteStatement(Insert, &Valores), 1);
    Solto.PSEndTransaction(false);
    EXPECT_FALSE(Solto.PSInTransaction());
    // False rolled the insert back, so the count remains at the two rows committed earlier.
    EXPECT_EQ(Contar(Nua, QStringLiteral("t")), 2);
}

// --- Fields ---------------------------------------------------------------------------------------------

TEST_F(nSQLDataSetTest, FieldsAreWritableAfterOpenAndPrecision15Becomes18) {
    TnSQLConnection Fb;
    // The computed column is one that a server reports as read-only, which gives the dataset
    // something to clear.
    bancoteste::ConfigurarFirebird(
        Fb, Banco({QStringLiteral("create table n (a integer, p15 numeric(15,2), p16 numeric(16,2), "
                                  "dobro computed by (a * 2))"),
                   QStringLiteral("insert into n (a, p15, p16) values (1, 2.5, 3.5)")}));
    const QString S = EsquemaPg();
    TnSQLConnection Pg;
    bancoteste::Configurar(Pg, bancoteste::PgParams());
    struct Caso {
        TnSQLConnection* con;
        QString sql;
        QString campo;
    };
    // Firebird turns unquoted names into upper case and PostgreSQL into lower case, hence the two
    // spellings of the same column.
    const Caso Casos[] = {{&Fb, QStringLiteral("select * from n"), QStringLiteral("DOBRO")},
                          {&Pg, QStringLiteral("select a, a * 2 as dobro from %1.t").arg(S), QStringLiteral("dobro")}};
    for (const Caso& c : Casos) {
        TFDQuery Nua;
        Nua.SetConnection(c.con);
        Nua.SQL()->SetText(c.sql);
        Nua.Open();
        // A plain query must report the attribute first; without it the checks on the dataset
        // would pass with nothing changed.
        ASSERT_TRUE(Nua.FieldDefs()->Find(c.campo)->Attributes().Contains(faReadonly)) << c.sql.toStdString();

        TnSQLDataSet DS;
        DS.SetSQLConnection(c.con);
        DS.SetCommandText(c.sql);
        DS.Open();
        for (TField* Campo : *DS.Fields()) {
            EXPECT_FALSE(Campo->ReadOnly()) << Campo->FieldName().toStdString();
        }
        // The definitions are checked besides the fields, since fields created from them later
        // would take over the attribute.
        for (Integer I = 0; I < DS.FieldDefs()->Count(); ++I) {
            EXPECT_FALSE(DS.FieldDefs()->Items(I)->Attributes().Contains(faReadonly));
        }
    }
    TnSQLDataSet DS;
    DS.SetSQLConnection(&Fb);
    DS.SetCommandText(QStringLiteral("select p15, p16 from n"));
    DS.Open();
    EXPECT_EQ(DS.FieldDefs()->Find(QStringLiteral("P15"))->Precision(), 18);
    // Sixteen digits stay as they are: the change to 18 applies to 15 and is no general minimum.
    EXPECT_EQ(DS.FieldDefs()->Find(QStringLiteral("P16"))->Precision(), 16);
    EXPECT_EQ(DS.FieldByName(QStringLiteral("P15"))->AsString(), QStringLiteral("2,5"));
}

TEST_F(nSQLDataSetTest, FieldByNameAnswersFromItsCacheWhileTheFieldsLast) {
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco({QStringLiteral("insert into t values (1, 'um')")}));
    C.Open();
    TnSQLDataSet DS;
    DS.SetSQLConnection(&C);
    DS.SetCommandText(QStringLiteral("select a as codigo, v as nome from t"));
    DS.Open();
    // The results are compared as pointers: the cache must give the very field object of the
    // dataset, whatever the case of the name.
    TField* Codigo = DS.FieldByName(QStringLiteral("CODIGO"));
    EXPECT_EQ(Codigo, DS.Fields()->Fields(0));
    EXPECT_EQ(DS.FieldByName(QStringLiteral("codigo")), Codigo);
    EXPECT_EQ(DS.FieldByName(QStringLiteral("Nome")), DS.Fields()->Fields(1));
    const QString Esperado = ErroDe([&] { static_cast<TDataSet&>(DS).FieldByName(QStringLiteral("NADA")); });
    // Guards the two comparisons below, which would also agree if no call raised at all.
    ASSERT_NE(Esperado, QStringLiteral("<none>"));
    EXPECT_EQ(ErroDe([&] { DS.FieldByName(QStringLiteral("NADA")); }), Esperado);
    // The second miss has to raise like the first, so a failed search must not stay in the cache
    // as a found name.
    EXPECT_EQ(ErroDe([&] { DS.FieldByName(QStringLiteral("NADA")); }), Esperado);

    // New default fields at every open: the cache never answers with the old ones, and the
    // field-map object, which points at them, goes too.
    struct TMapa : TObject {
        explicit TMapa(int& Contador) : Destruidos(Contador) {}
        ~TMapa() override { ++Destruidos; }
        int& Destruidos;
    };
    int Destruidos = 0;
    // The dataset owns the object from here on and destroys it in Close, so the test never deletes
    // it.
    DS.SetMap(new TMapa(Destruidos));
    DS.Close();
    EXPECT_EQ(Destruidos, 1);
    EXPECT_EQ(DS.Map(), nullptr);
    // The same name now stands for column v. A leftover cache entry would answer with the field of
    // column a, which the close destroyed.
    DS.SetCommandText(QStringLiteral("select v as codigo from t"));
    DS.Open();
    EXPECT_EQ(DS.FieldByName(QStringLiteral("codigo")), DS.Fields()->Fields(0));
    EXPECT_EQ(DS.FieldByName(QStringLiteral("codigo"))->AsString(), QStringLiteral("um"));
    EXPECT_THROW(DS.FieldByName(QStringLiteral("NOME")), EDatabaseError);
}

TEST_F(nSQLDataSetTest, InternalUseCountsFieldByNameEveryTenThousandCalls) {
    LigarUsoInterno();
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(C, Banco({QStringLiteral("insert into t values (1, 'um')")}));
    C.Open();
    TnSQLDataSet DS;
    DS.SetSQLConnection(&C);
    DS.SetCommandText(QStringLiteral("select a from t"));
    DS.Open();
    // The counter belongs to the unit and not to the dataset, so calls from earlier tests would
    // shift the points at which it logs.
    nSQLDataSet_U::ContadorFieldByName = 0;
    // One call beyond the second multiple of 10000 shows that lines come at 10000 and 20000 only,
    // not with each call after them.
    for (int I = 0; I < 20001; ++I) {
        DS.FieldByName(QStringLiteral("A"));
    }
    EXPECT_EQ(nSQLDataSet_U::ContadorFieldByName, 20001u);
    const QString Log = LogsDeThread(QStringLiteral("Advertencia FieldByName Quant ") +
                                     QString::number(QCoreApplication::applicationPid()));
    EXPECT_TRUE(Log.contains(QStringLiteral(" 10000"))) << Log.toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral(" 20000"))) << Log.toStdString();
    EXPECT_FALSE(Log.contains(QStringLiteral("20001")));
}

TEST_F(nSQLDataSetTest, FetchedValuesPassThroughOnGetFieldData) {
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(
        C, Banco({QStringLiteral("create table m (n integer, d numeric(10,2), s varchar(10), z varchar(10))"),
                  QStringLiteral("insert into m values (7, 1.25, 'Ação', 'x')")}));
    C.Open();
    TnSQLDataSet DS;
    DS.SetSQLConnection(&C);
    DS.SetCommandText(QStringLiteral("select n, d, s, z, cast(null as varchar(5)) as vazio from m"));
    QStringList Vistos;
    // Bytes holds the value as encoded text, with a point as decimal separator, and TemValor is
    // false for null. The handler may change both.
    DS.OnGetFieldData = [&](TDataSet* Sender, TField* Campo, QByteArray& Bytes, bool& TemValor) {
        EXPECT_EQ(Sender, &DS);
        Vistos << Campo->FieldName() + u'=' + (TemValor ? rtl::codepage::Decode(Bytes) : QStringLiteral("<null>"));
        if (Campo->FieldName() == u"N") {
            Bytes = "70";
        } else if (Campo->FieldName() == u"S") {
            Bytes = rtl::codepage::Encode(QStringLiteral("Ção"));
        } else if (Campo->FieldName() == u"Z") {
            TemValor = false;
        } else if (Campo->FieldName() == u"VAZIO") {
            // Filling Bytes goes together with setting TemValor, as the null column arrives with
            // it false.
            Bytes = "enchido";
            TemValor = true;
        }
    };
    DS.Open();
    // No field has been read yet, so the handler ran during Open, once for each column of the
    // single row and in column order.
    EXPECT_EQ(Vistos, (QStringList{QStringLiteral("N=7"), QStringLiteral("D=1.25"), QStringLiteral("S=Ação"),
                                   QStringLiteral("Z=x"), QStringLiteral("VAZIO=<null>")}));
    EXPECT_EQ(DS.FieldByName(QStringLiteral("N"))->AsInteger(), 70);
    // The same value that passed the handler as 1.25 reads with a decimal comma.
    EXPECT_EQ(DS.FieldByName(QStringLiteral("D"))->AsString(), QStringLiteral("1,25"));
    EXPECT_EQ(DS.FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("Ção"));
    EXPECT_TRUE(DS.FieldByName(QStringLiteral("Z"))->IsNull());
    EXPECT_EQ(DS.FieldByName(QStringLiteral("VAZIO"))->AsString(), QStringLiteral("enchido"));

    // Bytes the type cannot hold make the field raise when read.
    DS.Close();
    DS.OnGetFieldData = [](TDataSet*, TField* Campo, QByteArray& Bytes, bool&) {
        if (Campo->FieldName() == u"N") {
            // The open accepts these bytes; only reading N raises, and the other fields of the row
            // stay readable.
            Bytes = "sete";
        }
    };
    DS.Open();
    EXPECT_EQ(ErroDe([&] { DS.FieldByName(QStringLiteral("N"))->AsInteger(); }),
              QStringLiteral("EDatabaseError: Valor inválido para o campo N: 'sete'"));
    EXPECT_EQ(DS.FieldByName(QStringLiteral("S"))->AsString(), QStringLiteral("Ação"));
}

}  // namespace

namespace {

// Deciphering chained in by hand, as the table data module does for browse forms.
TEST_F(nSQLDataSetTest, EncipheredFieldsReadDecipheredAfterTheEarlierHandler) {
    // The key is process-wide state; TearDown resets it, so later tests do not inherit it.
    nUtilCripto::DefinirChaveCampo(QStringLiteral("Chave12345"));
    const QByteArray Chave = nUtilCripto::ChaveCampo();
    const QString Nome = QString::fromLatin1(nUtilCripto::CriptografarComChave("Ana", Chave, true, false));
    // This result goes unquoted into an integer column, so unlike the name it has to be a number
    // even when enciphered.
    const QString Codigo = QString::fromLatin1(nUtilCripto::CriptografarComChave("42", Chave, true, true));
    ASSERT_GT(Nome.size(), 3);
    ASSERT_NE(Codigo, QStringLiteral("42"));
    TnSQLConnection C;
    bancoteste::ConfigurarFirebird(
        C, Banco({QStringLiteral("create table cli (codigo integer, nome varchar(40), valor numeric(10,2), "
                                 "livre varchar(10))"),
                  QStringLiteral("insert into cli values (%1, '%2', 2.5, 'claro')").arg(Codigo, Nome)}));
    C.Open();
    TnSQLDataSet DS;
    DS.SetSQLConnection(&C);
    DS.SetCommandText(QStringLiteral("select codigo, nome, valor, livre from cli"));
    // The definitions are needed before the open, because the persistent fields created from them
    // must exist and carry their flag when the rows are fetched.
    DS.FieldDefs()->Update();
    for (Integer I = 0; I < DS.FieldDefs()->Count(); ++I) {
        TField* Campo = DS.FieldDefs()->Items(I)->CreateField(&DS);
        auto* Definido = dynamic_cast<ICampoDefinido*>(Campo);
        ASSERT_NE(Definido, nullptr) << "typed fields come from the data library's start-up";
        // VALOR is flagged too, although its stored 2.5 was never enciphered; LIVRE is the one
        // field left as it is.
        Definido->Definicao()->SetCriptografar(Campo->FieldName() != u"LIVRE");
    }
    QStringList Vistos;
    DS.OnGetFieldData = [&](TDataSet*, TField* Campo, QByteArray& Bytes, bool&) {
        Vistos << Campo->FieldName() + u'=' + QString::fromLatin1(Bytes);
    };
    // The earlier handler has to be saved before OnGetFieldData is overwritten in the next step,
    // or it would be lost from the chain.
    DS.FOnDeCriptoGetFieldData = DS.OnGetFieldData;
    DS.OnGetFieldData = MakeEvent(&DS, &TnSQLDataSet::FieldDeCriptografarGetFieldDataEvent);
    DS.Open();
    // The earlier handler sees the stored, still enciphered values, so it runs before the
    // deciphering.
    EXPECT_EQ(Vistos, (QStringList{QStringLiteral("CODIGO=") + Codigo, QStringLiteral("NOME=") + Nome,
                                   QStringLiteral("VALOR=2.5"), QStringLiteral("LIVRE=claro")}));
    EXPECT_EQ(DS.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Ana"));
    EXPECT_EQ(DS.FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 42);
    // A flagged value that does not decipher reads as null, not as its raw content.
    EXPECT_TRUE(DS.FieldByName(QStringLiteral("VALOR"))->IsNull());
    EXPECT_EQ(DS.FieldByName(QStringLiteral("LIVRE"))->AsString(), QStringLiteral("claro"));

    // Without the field key nothing reads as if it were empty.
    DS.Close();
    nUtilCripto::ResetarChaveCampo();
    // Both the key held in the process and the environment variable are removed, so that the open
    // finds neither.
    qunsetenv("TARNEX_CHAVE_CAMPO");
    // The missing key stops the open itself; otherwise the flagged fields would read as null, like
    // VALOR above, and look like empty data.
    EXPECT_THROW(DS.Open(), ECriptoSemChave);
}

}  // namespace

namespace {

// While EmGravacao the dataset's own persistent fields stream as its children.
TEST_F(nSQLDataSetTest, WhileRecordingTheDataSetIsTheRootOfItsFields) {
    // Owns the dataset and DoModulo, and through the dataset also Proprio, so destroying it frees
    // everything created with new here.
    TComponent Modulo;
    auto* DS = new TnSQLDataSet(&Modulo);
    // Both fields are attached to the same dataset and differ only in their owner, which is what
    // decides in which list they appear.
    auto* Proprio = new TIntegerField(DS);
    Proprio->SetFieldName(QStringLiteral("A"));
    Proprio->SetDataSet(DS);
    auto* DoModulo = new TIntegerField(&Modulo);
    DoModulo->SetFieldName(QStringLiteral("B"));
    DoModulo->SetDataSet(DS);
    const auto Filhos = [&] {
        QList<TComponent*> L;
        // The root passed is the module both times, so the change in the result comes from
        // EmGravacao alone.
        DS->GetChildren([&](TComponent* C) { L << C; }, &Modulo);
        return L;
    };
    EXPECT_EQ(Filhos(), (QList<TComponent*>{DoModulo}));
    DS->EmGravacao = true;
    EXPECT_EQ(Filhos(), (QList<TComponent*>{Proprio}));
}

// The data layer's boxes: the dialogs' question hook when filled, else the interaction service.
TEST_F(nSQLDataSetTest, DataLayerBoxesGoThroughTheHookOrTheService) {
    TScriptedInteraction Script;
    rtl::TInteractionGuard Guarda(Script);
    Script.ExpectMessage(QStringLiteral("aviso")).OfType(mtCustom).Answer(mrOk);  // ShowMessage
    Script.ExpectMessage(QStringLiteral("falha")).OfType(mtError).Answer(mrOk);
    // Without a type argument the message arrives as mtCustom, as the script above expects.
    nDialogosDados::MostrarMensagem(QStringLiteral("aviso"));
    nDialogosDados::MostrarMensagem(QStringLiteral("falha"), mtError);
    EXPECT_EQ(Script.Verify(), QString());

    PerguntasFeitas.clear();
    nUtil::PerguntarProc.Definir(&RegistrarPergunta);
    // With the hook filled, the message goes there; the script has no expectation left for it.
    nDialogosDados::MostrarMensagem(QStringLiteral("falha"), mtError);
    nUtil::PerguntarProc.Limpar();
    EXPECT_EQ(PerguntasFeitas, (QStringList{QStringLiteral("mtError OK falha")}));
}

}  // namespace
