// The connection, transaction and dataset components over the SQLite backend, on files in the
// run's TMPDIR.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <unistd.h>

#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FmtBcd.h"
#include "platform/rtl/Variant.h"
#include "tests/db/DriverTestUtil.h"
#include "tests/support/TestUtil.h"

using namespace dbdriver;

namespace {

// Builds the file path from the suite and name of the running test, so two tests do not share a
// database file. current_test_info() is null outside a running test, so this may be called from
// SetUp or a test body but not from a static initialiser. A test that needs a second file passes a
// Suffix.
QString TestFile(const char* Suffix = "") {
    const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
    return testutil::TempPath(QStringLiteral("%1_%2%3.sdb").arg(Info->test_suite_name(), Info->name(), Suffix));
}

// Runs Body and hands back the components' exception it raised.
template <class E = EFDException>
E RaisedBy(const std::function<void()>& Body) {
    try {
        Body();
    } catch (const E& Error) {
        // Returns the exception by value as type E, so a more derived one is cut down to E. With
        // the default E the caller can read FDCode() and Message(); a test that needs Kind() or
        // Errors() has to ask for EFDDBEngineException.
        return Error;
    } catch (const std::exception& Other) {
        // An exception of another type is recorded as a failure and passed on, since there is no E
        // to hand back. The test body then ends here instead of going on with a made-up error.
        ADD_FAILURE() << "another exception: " << testutil::MessageOf(Other).toStdString();
        throw;
    }
    // Body returned normally. The function still owes an E, which may have no default constructor,
    // so it records the failure and throws. The throw stands outside the try block, so the
    // handlers above do not report it a second time.
    ADD_FAILURE() << "nothing raised";
    throw std::runtime_error("nothing raised");
}

using drivertest::DatabaseErrorOf;

// Copies the list into a QStringList, which EXPECT_EQ can compare with a literal list in one step,
// order included.
QStringList Lines(const TStrings& List) {
    QStringList Result;
    for (Integer I = 0; I < List.Count(); ++I) {
        Result << List.Strings(I);
    }
    return Result;
}

// A query that tells how many rows it has fetched so far.
class TProbeQuery : public TFDQuery {
public:
    // InternalRecordCount() tells how many rows the buffer holds without reading more.
    // RecordCount() would not do here: on a buffered cursor it fetches the remaining rows first,
    // which changes the very thing being measured.
    Integer Fetched() const { return InternalRecordCount(); }
};

// SetText replaces the whole parameter list, so anything set on the connection's parameters before
// this call is lost. The connection is not opened here.
void SetSQLiteParams(TFDConnection& Connection, const QString& Path) {
    Connection.Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + Path);
}

// Gives each test a fresh table t in a file of its own, holding ids 1 to 5 with nome "n1" to "n5"
// and valor 1.5 to 5.5, while quando and dados stay null. The counts and id lists expected further
// down are worked out from these five rows. Db is a member, so it outlives the queries a test body
// creates as locals.
class FDComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Path = TestFile();
        SetSQLiteParams(Db, Path);
        // Nothing opens Db explicitly: ExecSQL connects on its own when the connection is closed.
        // The tests rely on this, and several of them begin with Db already connected by these
        // statements.
        Db.ExecSQL(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, nome VARCHAR(40), valor NUMERIC(15,2), "
                                  "quando TIMESTAMP, dados BLOB)"));
        for (int I = 1; I <= 5; ++I) {
            // The values are matched to the parameter names in the order in which the names first
            // appear: ID, NOME, VALOR. The amount is written with a comma because the rtl text
            // conversions use a comma as decimal separator in these tests, so I = 2 gives the text
            // "2,5" and the number 2.5.
            Db.ExecSQL(QStringLiteral("INSERT INTO t (id, nome, valor) VALUES (:ID, :NOME, :VALOR)"),
                       {I, QStringLiteral("n%1").arg(I), QVariant::fromValue(rtl::StrToBcd(QStringLiteral("%1,5").arg(I)))});
        }
    }

    // Rows of "SELECT count(*) FROM t WHERE <Where>" seen by a connection of its own.
    qint64 CountElsewhere(const QString& Where = QStringLiteral("1=1")) {
        // Opens a separate driver session on the same file, so it sees committed data and nothing
        // that Db still holds in an open transaction. That makes the count a proof that a commit
        // took place, or that it did not. The [0][0] picks the single value of the single row.
        auto Other = Connect({{QStringLiteral("DriverID"), QStringLiteral("SQLite")}, {QStringLiteral("Database"), Path}});
        return drivertest::Select(*Other, QStringLiteral("SELECT count(*) FROM t WHERE ") + Where)[0][0].toLongLong();
    }

    // Makes a query bound to Db with its text set but not opened. Setting the text already creates
    // the parameters, so the caller can fill them right away. The caller owns the query, and
    // resetting the pointer detaches it from Db.
    std::unique_ptr<TFDQuery> Query(const QString& SQL) {
        auto Q = std::make_unique<TFDQuery>();
        Q->SetConnection(&Db);
        Q->SQL()->SetText(SQL);
        return Q;
    }

    QString Path;
    TFDConnection Db;
};

// --- Connecting ------------------------------------------------------------------------------------

TEST_F(FDComponentsTest, ConnectsByParamsWhoseNamesIgnoreCaseAndFiresEachEventOnce) {
    TFDConnection Connection;
    // The names are deliberately in other cases than those used elsewhere; DriverName() still
    // finds the driver through "driverid".
    Connection.Params()->SetText(QStringLiteral("driverid=SQLite\nDATABASE=") + Path);
    EXPECT_EQ(Connection.DriverName(), QStringLiteral("SQLite"));
    QStringList Events;
    Connection.BeforeConnect = [&](TObject*) { Events << QStringLiteral("bc"); };
    Connection.AfterConnect = [&](TObject*) { Events << QStringLiteral("ac"); };
    Connection.BeforeDisconnect = [&](TObject*) { Events << QStringLiteral("bd"); };
    Connection.AfterDisconnect = [&](TObject*) { Events << QStringLiteral("ad"); };
    // OnLogin edits the parameters of this connect only.
    Connection.Params()->SetValue(QStringLiteral("Database"), QStringLiteral("/nao/existe/nada.sdb"));
    Connection.OnLogin = [&](TFDConnection*, TStrings* Params) { Params->SetValue(QStringLiteral("Database"), Path); };
    // The stored Database points to a file that does not exist, so this connect can succeed only
    // with the path that OnLogin puts in.
    Connection.SetConnected(true);
    // Connecting while connected does nothing and fires no events. The second SetConnected(false)
    // below is the same, which is why the list at the end holds four entries and not eight.
    Connection.SetConnected(true);
    // The stored parameters still name the missing file, so OnLogin was given a copy for this
    // connect and not the connection's own list.
    EXPECT_EQ(Connection.Params()->Values(QStringLiteral("database")), QStringLiteral("/nao/existe/nada.sdb"));
    EXPECT_TRUE(Connection.Connected());
    EXPECT_TRUE(Connection.Ping());
    EXPECT_EQ(Connection.ActualDriverID(), QStringLiteral("SQLite"));
    Connection.SetConnected(false);
    Connection.SetConnected(false);
    EXPECT_EQ(Events, QStringList({"bc", "ac", "bd", "ad"}));
}

// Runs three failing connects: an unknown driver, no driver at all and a database file that is not
// there. Each text carries a password, so the check that the message does not contain it means
// something in every case. A null Message marks the case whose wording comes from the engine;
// there the code alone is compared.
TEST_F(FDComponentsTest, BadConnectionParamsRaiseOneClearErrorWithoutThePassword) {
    const struct {
        const char* Params;
        Integer Code;
        const char* Message;
    } Cases[] = {
        {"DriverID=XYZ\nPassword=segredo", code::UnknownDriver, "[Tarnex]-101. DriverID desconhecido: XYZ"},
        {"Password=segredo", code::UnknownDriver, "[Tarnex]-101. DriverID desconhecido: "},
        {"DriverID=SQLite\nOpenMode=ReadWrite\nPassword=segredo\nDatabase=/nao/existe.sdb", code::EngineError, nullptr},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Params);
        TFDConnection Connection;
        Connection.Params()->SetText(QString::fromUtf8(Case.Params));
        int AfterConnect = 0;
        Connection.AfterConnect = [&](TObject*) { ++AfterConnect; };
        const EFDException E = RaisedBy([&] { Connection.Open(); });
        EXPECT_EQ(E.FDCode(), Case.Code);
        if (Case.Message != nullptr) {
            EXPECT_EQ(E.Message(), QString::fromUtf8(Case.Message));
        }
        EXPECT_FALSE(E.Message().contains(QLatin1String("segredo")));
        EXPECT_FALSE(Connection.Connected());
        // A failed Open must leave the connection as it was: closed, without AfterConnect having
        // fired. Ping then answers false and does not raise.
        EXPECT_EQ(AfterConnect, 0);
        EXPECT_FALSE(Connection.Ping());
    }
}

// A connection that counts the clients detaching from it.
class TCountingConnection : public TFDConnection {
public:
    QStringList Detached;
    void UnRegisterClient(TFDDataSet* DataSet) override {
        // The name is noted before the inherited call. UnRegisterClient also runs while a dataset
        // is being destroyed, and its Name() can still be read at that point, as the entry for "A"
        // in the test below shows.
        Detached << DataSet->Name();
        TFDConnection::UnRegisterClient(DataSet);
    }
};

// Covers the two ways a dataset leaves a connection: B is detached by setting its connection to
// null, A by being destroyed. Both must pass through the virtual UnRegisterClient, and the list
// records them in the order they left, B and then A. Datasets are indexed in the order they were
// attached.
TEST_F(FDComponentsTest, DataSetsRegisterAndDetachingCallsUnRegisterClient) {
    TCountingConnection Connection;
    SetSQLiteParams(Connection, Path);
    auto A = std::make_unique<TFDQuery>();
    A->SetName(QStringLiteral("A"));
    TFDQuery B;
    B.SetName(QStringLiteral("B"));
    A->SetConnection(&Connection);
    B.SetConnection(&Connection);
    ASSERT_EQ(Connection.DataSetCount(), 2);
    EXPECT_EQ(Connection.DataSets(0), A.get());
    EXPECT_EQ(Connection.DataSets(1), &B);
    EXPECT_THROW(Connection.DataSets(2), EListError);
    B.SetConnection(nullptr);
    A.reset();
    EXPECT_EQ(Connection.Detached, QStringList({"B", "A"}));
    EXPECT_EQ(Connection.DataSetCount(), 0);
}

TEST_F(FDComponentsTest, DisconnectingClosesTheDataSetsBeforeTheSessionEnds) {
    auto Q = Query(QStringLiteral("SELECT * FROM t"));
    // A rowset of 2 over five rows leaves the cursor unfinished after Open, so the disconnect
    // below has a live cursor to deal with.
    Q->FetchOptions()->SetRowsetSize(2);
    Q->Open();
    bool ActiveAtBeforeDisconnect = false;
    bool ActiveAtAfterDisconnect = true;
    // The two handlers sample Q at both ends of the disconnect. It is still open in
    // BeforeDisconnect, so a handler may read it there, and closed by the time AfterDisconnect
    // runs.
    Db.BeforeDisconnect = [&](TObject*) { ActiveAtBeforeDisconnect = Q->Active(); };
    Db.AfterDisconnect = [&](TObject*) { ActiveAtAfterDisconnect = Q->Active(); };
    Db.SetConnected(false);
    EXPECT_TRUE(ActiveAtBeforeDisconnect);
    EXPECT_FALSE(ActiveAtAfterDisconnect);
    // A prepared statement belongs to the session, so it goes away with the disconnect. The Open
    // that follows has to connect and prepare once more.
    EXPECT_FALSE(Q->Prepared());
    Q->Open();  // connects again
    EXPECT_TRUE(Db.Connected());
    EXPECT_EQ(Q->FieldByName(QStringLiteral("id"))->AsInteger(), 1);
}

TEST_F(FDComponentsTest, AConnectionFreedBeforeItsDataSetsLeavesThemSafe) {
    auto Connection = std::make_unique<TFDConnection>();
    SetSQLiteParams(*Connection, Path);
    TFDQuery Q;
    TFDTransaction Tr;
    Tr.SetConnection(Connection.get());
    Q.SetConnection(Connection.get());
    Q.SetTransaction(&Tr);
    Q.SQL()->SetText(QStringLiteral("SELECT * FROM t"));
    // With a rowset of 1 the cursor is still pending and Tr is active when the connection is
    // destroyed, which is the hardest moment for it to go.
    Q.FetchOptions()->SetRowsetSize(1);
    Q.Open();
    Connection.reset();
    EXPECT_FALSE(Q.Active());
    // The dying connection clears the pointer in the query and in the transaction. Opening the
    // query afterwards therefore raises the "not defined" error instead of reaching a freed
    // object.
    EXPECT_EQ(Q.Connection(), nullptr);
    EXPECT_EQ(Tr.Connection(), nullptr);
    EXPECT_FALSE(Tr.Active());
    EXPECT_EQ(RaisedBy([&] { Q.Open(); }).FDCode(), fdcode::ConnectionNotDefined);
}

// A connection that frees itself when its last dataset detaches.
class TSelfFreeingConnection : public TFDConnection {
public:
    // Freed points to a flag owned by the test and must outlive the connection, since the
    // destructor writes to it. Objects of this class have to be created with new, because they
    // delete themselves.
    explicit TSelfFreeingConnection(bool* Freed) : FFreed(Freed) {}
    ~TSelfFreeingConnection() override { *FFreed = true; }
    void UnRegisterClient(TFDDataSet* DataSet) override {
        // The inherited call comes first: it takes the dataset off the list, so DataSetCount() is
        // already the number of those that remain. After the delete no member may be touched,
        // neither here nor by the dataset that made the call.
        TFDConnection::UnRegisterClient(DataSet);
        if (DataSetCount() == 0) {
            delete this;
        }
    }

private:
    bool* FFreed;
};

// Two queries with unfinished cursors share the self-freeing connection. Destroying A leaves one
// client, so the connection stays; destroying B leaves none, and the connection is deleted from
// inside B's own clean-up. For that to work, a dataset has to finish its cursor and transaction
// before it unregisters, and must not use the connection afterwards.
TEST_F(FDComponentsTest, AConnectionMayFreeItselfWhenItsLastDataSetDetaches) {
    bool Freed = false;
    auto* Clone = new TSelfFreeingConnection(&Freed);
    SetSQLiteParams(*Clone, Path);
    auto A = std::make_unique<TFDQuery>();
    auto B = std::make_unique<TFDQuery>();
    for (TFDQuery* Q : {A.get(), B.get()}) {
        Q->SetConnection(Clone);
        Q->SQL()->SetText(QStringLiteral("SELECT * FROM t"));
        Q->FetchOptions()->SetRowsetSize(1);
        Q->Open();
    }
    A.reset();
    EXPECT_FALSE(Freed);
    B.reset();  // open cursor: closes, its transaction ends, then the connection goes
    EXPECT_TRUE(Freed);
    // A second look from another connection. With SQLite's rollback journal, a read lock left
    // behind by the deleted connection would keep this write from committing.
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("DELETE FROM t")), 5);
}

// Destroying an open query has to end the automatic transaction that its unfinished cursor was
// holding. The DELETE at the end shows that the connection can go on working.
TEST_F(FDComponentsTest, AQueryFreedWithAnOpenCursorEndsItsAutomaticTransaction) {
    auto Q = Query(QStringLiteral("SELECT * FROM t"));
    Q->FetchOptions()->SetRowsetSize(1);
    Q->Open();
    EXPECT_TRUE(Db.InTransaction());
    Q.reset();
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_EQ(Db.DataSetCount(), 0);
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("DELETE FROM t WHERE id = 5")), 1);
}

// --- Direct execution -------------------------------------------------------------------------------

TEST_F(FDComponentsTest, ExecSQLRunsTheTextAsWrittenAndCountsRows) {
    // ExecSQL returns the number of rows the statement changed, here ids 1, 2 and 3. A statement
    // that defines something, such as the CREATE TABLE below, counts 0.
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("UPDATE t SET nome = nome || 'x' WHERE id <= 3")), 3);
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("CREATE TABLE u (a INTEGER)")), 0);
    // A trigger body with NEW. names is sent untouched (parameter parsing would break ':' forms).
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("CREATE TRIGGER tu AFTER INSERT ON u BEGIN "
                                        "UPDATE t SET nome = 'gatilho' || NEW.a WHERE id = NEW.a; END")),
              0);
    // The insert fires the trigger, which updates row 2 of t. SQLite's change count leaves out
    // rows changed by triggers, so the result is 1 and not 2.
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("INSERT INTO u VALUES (2)")), 1);
    EXPECT_EQ(CountElsewhere(QStringLiteral("nome = 'gatilho2'")), 1);
    EXPECT_FALSE(Db.InTransaction());

    const auto Missing = RaisedBy<EFDDBEngineException>([&] { Db.ExecSQL(QStringLiteral("DELETE FROM nada")); });
    EXPECT_EQ(Missing.FDCode(), 1400);
    EXPECT_EQ(Missing.Kind(), ekObjNotExists);
    // An engine error carries the server's text bare. The bracketed prefix seen in other tests is
    // found on errors raised by the components themselves.
    EXPECT_EQ(Missing.Message(), QStringLiteral("no such table: nada"));
}

TEST_F(FDComponentsTest, ExecSQLWithParamsBindsByNameAndRepeatsNames) {
    // :A stands twice in the text but is one parameter, and :X lies in a comment and is none, so
    // two values are enough. With A = 2 the condition matches ids 2 and 3, hence the count of 2.
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("UPDATE t SET nome = :N WHERE id = :A OR id = :A + 1 -- :X"),
                         {QStringLiteral("par"), 2}),
              2);
    EXPECT_EQ(CountElsewhere(QStringLiteral("nome = 'par'")), 2);
    // Two parameters and one value: the mismatch is reported as an error instead of running with
    // :B unset.
    EXPECT_EQ(RaisedBy([&] { Db.ExecSQL(QStringLiteral("SELECT :A, :B"), {1}); }).FDCode(), code::ParamValue);
    // With this option on, an empty string is bound as NULL, which the count by "nome IS NULL"
    // confirms.
    Db.FormatOptions()->StrsEmpty2Null = true;
    Db.ExecSQL(QStringLiteral("UPDATE t SET nome = :N WHERE id = 1"), {QString()});
    EXPECT_EQ(CountElsewhere(QStringLiteral("id = 1 AND nome IS NULL")), 1);
}

TEST_F(FDComponentsTest, ServerErrorsKeepKindItemsAndTheServersTextWithoutPrefix) {
    const auto E = RaisedBy<EFDDBEngineException>(
        [&] { Db.ExecSQL(QStringLiteral("INSERT INTO t (id) VALUES (:ID)"), {1}); });
    EXPECT_EQ(E.FDCode(), fdcode::EngineError);
    // A repeated primary key is classed together with unique key violations. The finer distinction
    // survives in ErrorCode, and the column concerned in ObjName.
    EXPECT_EQ(E.Kind(), ekUKViolated);
    EXPECT_EQ(E.Message(), QStringLiteral("UNIQUE constraint failed: t.id"));
    ASSERT_EQ(E.ErrorCount(), 1);
    EXPECT_EQ(E.Errors(0).ObjName, QStringLiteral("t.id"));
    EXPECT_EQ(E.Errors(0).ErrorCode, 1555);  // SQLITE_CONSTRAINT_PRIMARYKEY
    EXPECT_THROW(E.Errors(1), EListError);
    // Shows the other kind of message for contrast: Layer() builds a component error from driver,
    // code and text as "[Tarnex][driver]-code. text".
    EXPECT_EQ(EFDException::Layer(QStringLiteral("FB"), 338, QStringLiteral("x.")).Message(),
              QStringLiteral("[Tarnex][FB]-338. x."));
}

// --- Automatic transactions -----------------------------------------------------------------------

TEST_F(FDComponentsTest, ACursorKeepsItsAutomaticTransactionUntilItsEndOrClose) {
    // Four ways to finish a cursor. Each has to end the automatic transaction and clear
    // CursorPending(), whether the rows were read, buffered in one go or given up by Close.
    const struct {
        const char* What;
        std::function<void(TFDQuery&)> End;
    } Cases[] = {
        {"read to the end", [](TFDQuery& Q) { while (!Q.Eof()) Q.Next(); }},
        {"Last", [](TFDQuery& Q) { Q.Last(); }},
        {"Close", [](TFDQuery& Q) { Q.Close(); }},
        {"FetchAll", [](TFDQuery& Q) { Q.FetchAll(); }},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.What);
        auto Q = Query(QStringLiteral("SELECT * FROM t ORDER BY id"));
        // Two rows at a time out of five, so after Open the cursor is still pending. With a rowset
        // larger than the table the transaction could already be over and the checks before End
        // would fail.
        Q->FetchOptions()->SetRowsetSize(2);
        Q->Open();
        EXPECT_TRUE(Db.InTransaction());
        EXPECT_TRUE(Q->CursorPending());
        Case.End(*Q);
        EXPECT_FALSE(Db.InTransaction());
        EXPECT_FALSE(Q->CursorPending());
    }
    auto All = Query(QStringLiteral("SELECT * FROM t"));
    // fmAll reads the whole result during Open, so no transaction is left afterwards even though
    // the query stays open.
    All->FetchOptions()->SetMode(fmAll);
    All->Open();
    EXPECT_EQ(All->RecordCount(), 5);
    EXPECT_FALSE(Db.InTransaction());
}

// Both cursors run in the one automatic transaction of Db. It belongs to neither of them alone:
// closing A leaves it active for B, and it ends when B closes.
TEST_F(FDComponentsTest, TheLastOfTwoCursorsCommitsAndAnExplicitStartMeanwhileIsRefused) {
    auto A = Query(QStringLiteral("SELECT * FROM t"));
    auto B = Query(QStringLiteral("SELECT * FROM t"));
    A->FetchOptions()->SetRowsetSize(1);
    B->FetchOptions()->SetRowsetSize(1);
    A->Open();
    B->Open();
    // An explicit start is refused while cursors hold the automatic transaction. The code is the
    // same as for starting twice, so the two situations can be told apart by their texts, which is
    // why both messages are checked.
    const EFDException E = RaisedBy([&] { Db.StartTransaction(); });
    EXPECT_EQ(E.FDCode(), fdcode::TransactionInUse) << E.Message().toStdString();
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("[Tarnex][SQLite]-203. Não é possível iniciar a transação")));
    A->Close();
    EXPECT_TRUE(Db.InTransaction());
    B->Close();
    EXPECT_FALSE(Db.InTransaction());
    Db.StartTransaction();
    EXPECT_EQ(RaisedBy([&] { Db.StartTransaction(); }).Message(),
              QStringLiteral("[Tarnex][SQLite]-203. A transação já está ativa"));
    Db.Rollback();
}

// An explicit Commit or Rollback ends the transaction under two unfinished cursors. The buffered
// one first reads its remaining rows into memory and stays open; the forward-only one cannot keep
// rows, so it is closed.
TEST_F(FDComponentsTest, ExplicitCommitFetchesBufferedCursorsAndClosesForwardOnlyOnes) {
    for (const bool CommitIt : {true, false}) {
        SCOPED_TRACE(CommitIt);
        Db.StartTransaction();
        auto Buffered = Query(QStringLiteral("SELECT * FROM t ORDER BY id"));
        auto Forward = Query(QStringLiteral("SELECT * FROM t ORDER BY id"));
        Buffered->FetchOptions()->SetRowsetSize(2);
        Forward->FetchOptions()->SetRowsetSize(2);
        Forward->FetchOptions()->SetUnidirectional(true);
        Buffered->Open();
        Forward->Open();
        EXPECT_TRUE(Buffered->CursorPending());
        // Deletes a row that the first rowset (ids 1 and 2) of the buffered query already holds.
        // The buffer is not touched by it, so the query still counts 5 rows after the commit,
        // while another session counts 4.
        Db.ExecSQL(QStringLiteral("DELETE FROM t WHERE id = 1"));
        CommitIt ? Db.Commit() : Db.Rollback();
        EXPECT_FALSE(Db.InTransaction());
        EXPECT_FALSE(Forward->Active());
        ASSERT_TRUE(Buffered->Active());
        EXPECT_EQ(Buffered->RecordCount(), 5);
        Buffered->Last();
        EXPECT_EQ(Buffered->FieldByName(QStringLiteral("id"))->AsInteger(), 5);
        EXPECT_EQ(CountElsewhere(), CommitIt ? 4 : 5);
        // Puts row 1 back after the round that commits, so that the rollback round also starts
        // with five rows. After the rollback the row is still there and IGNORE makes the statement
        // do nothing.
        Db.ExecSQL(QStringLiteral("INSERT OR IGNORE INTO t (id, nome) VALUES (1, 'n1')"));
    }
}

// The option is looked up each time an automatic transaction starts. The same query object fails
// while ReadOnly is on and succeeds after it is turned off, without a new text or a reconnect in
// between.
TEST_F(FDComponentsTest, AnAutomaticTransactionStartsInTheCurrentReadOnlyOption) {
    Db.TxOptions()->ReadOnly = true;
    auto Q = Query(QStringLiteral("UPDATE t SET nome = :N"));
    Q->ParamByName(QStringLiteral("N"))->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(RaisedBy<EFDDBEngineException>([&] { Q->ExecSQL(); }).Message(),
              QStringLiteral("attempt to write a readonly database"));
    // The failed statement must not leave its automatic transaction open; otherwise the next
    // statement would still run in the read-only one.
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_THROW(Db.ExecSQL(QStringLiteral("DELETE FROM t")), EFDDBEngineException);
    EXPECT_FALSE(Db.InTransaction());
    Db.TxOptions()->ReadOnly = false;
    EXPECT_EQ(Q->ExecSQL(), 5);
    EXPECT_EQ(Q->RowsAffected(), 5);
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_EQ(CountElsewhere(QStringLiteral("nome = 'x'")), 5);
}

// Tr has options of its own. Db's options stay at their defaults here, so the refusal of the
// DELETE comes from Tr.Options() and proves that the query runs in Tr.
TEST_F(FDComponentsTest, ATransactionComponentRunsItsOwnOptionsAndDataSets) {
    TFDTransaction Tr;
    Tr.SetConnection(&Db);
    Tr.Options()->ReadOnly = true;
    auto Q = Query(QStringLiteral("DELETE FROM t"));
    Q->SetTransaction(&Tr);
    Tr.StartTransaction();
    EXPECT_TRUE(Tr.Active());
    EXPECT_FALSE(Tr.Automatic());
    EXPECT_THROW(Q->ExecSQL(), EFDDBEngineException);
    Tr.Rollback();
    EXPECT_FALSE(Tr.Active());
    Tr.Commit();  // nothing while inactive
    Tr.Options()->ReadOnly = false;
    // Tr is inactive at this point, so ExecSQL starts it automatically and commits it again. The
    // zero counted by the other session shows that the commit really happened.
    EXPECT_EQ(Q->ExecSQL(), 5);
    EXPECT_FALSE(Tr.Active());
    EXPECT_EQ(CountElsewhere(), 0);
}

// --- Queries ---------------------------------------------------------------------------------------

TEST_F(FDComponentsTest, ParamsComeFromTheMarkersAndKeepTheirValuesAcrossTextChanges) {
    // Holds four traps for the marker search: the same name in two cases, a marker in a comment
    // and one inside a quoted literal. Just ID and Nome count, in order of first appearance and in
    // the spelling met first.
    auto Q = Query(QStringLiteral("SELECT * FROM t WHERE id = :ID OR nome = :Nome OR id = :id -- :NAO\n"
                                  "AND nome <> ':NEM'"));
    ASSERT_EQ(Q->Params()->Count(), 2);
    EXPECT_EQ(Q->Params()->Items(0)->Name(), QStringLiteral("ID"));
    EXPECT_EQ(Q->Params()->Items(1)->Name(), QStringLiteral("Nome"));
    Q->ParamByName(QStringLiteral("ID"))->SetAsInteger(3);
    Q->ParamByName(QStringLiteral("Nome"))->SetAsString(QStringLiteral("n5"));
    Q->Open();
    // id = 3 matches one row and nome = 'n5' another, so two rows come back. Had the lower-case
    // :id been left unbound or the literal replaced, the prepared text would not match these
    // values.
    EXPECT_EQ(Q->RecordCount(), 2);
    // Changing the text closes the query and rebuilds the parameters. ID occurs in both texts and
    // keeps its value 3; Nome is gone.
    Q->SQL()->SetText(QStringLiteral("SELECT * FROM t WHERE id = :ID"));
    EXPECT_FALSE(Q->Active());
    ASSERT_EQ(Q->Params()->Count(), 1);
    EXPECT_EQ(Q->ParamByName(QStringLiteral("ID"))->AsInteger(), 3);
    Q->Open();
    EXPECT_EQ(Q->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("n3"));
}

TEST_F(FDComponentsTest, OnCommandChangedMayRewriteTheTextOnce) {
    auto Q = Query(QString());
    int Calls = 0;
    std::function<void(TObject*)> Rewrite;
    Rewrite = [&](TObject*) {
        ++Calls;
        // The handler changes the text itself, which would call it again without end. It therefore
        // takes itself off the event for the change and puts itself back afterwards, and Calls
        // stays at 1.
        Q->OnCommandChanged = nullptr;
        // Text() is trimmed before the addition so that the new condition follows on the same line
        // and not after a trailing line break.
        Q->SQL()->SetText(Q->SQL()->Text().trimmed() + QStringLiteral(" AND id < :LIMITE"));
        Q->OnCommandChanged = Rewrite;
    };
    Q->OnCommandChanged = Rewrite;
    Q->SQL()->SetText(QStringLiteral("SELECT id FROM t WHERE id > :ID"));
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(Q->SQL()->Text().trimmed(), QStringLiteral("SELECT id FROM t WHERE id > :ID AND id < :LIMITE"));
    // The parameters come from the text as the handler left it, so LIMITE exists although the
    // caller did not write it. With ID = 1 and LIMITE = 4 the rows 2 and 3 remain.
    ASSERT_EQ(Q->Params()->Count(), 2);
    Q->ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
    Q->ParamByName(QStringLiteral("LIMITE"))->SetAsInteger(4);
    Q->Open();
    EXPECT_EQ(Q->RecordCount(), 2);
}

TEST_F(FDComponentsTest, PreparedSurvivesNewValuesAndANewTextUnprepares) {
    auto Q = Query(QStringLiteral("SELECT nome FROM t WHERE id = :ID"));
    Q->Prepare();
    EXPECT_TRUE(Q->Prepared());
    // New values of the same type do not disturb the prepared statement, and Close keeps it too. A
    // loop like this one prepares once and then only binds and opens.
    for (int Id = 1; Id <= 3; ++Id) {
        Q->ParamByName(QStringLiteral("ID"))->SetAsInteger(Id);
        Q->Open();
        EXPECT_EQ(Q->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("n%1").arg(Id));
        Q->Close();
        EXPECT_TRUE(Q->Prepared());
    }
    Q->SQL()->SetText(QStringLiteral("SELECT 1"));
    EXPECT_FALSE(Q->Prepared());
    Q->SetPrepared(true);
    EXPECT_TRUE(Q->Prepared());
    Q->Unprepare();
    EXPECT_FALSE(Q->Prepared());
    auto Update = Query(QStringLiteral("UPDATE t SET nome = 'z' WHERE id > 2"));
    EXPECT_EQ(Update->ExecSQL(), 3);
    // Open on a statement without a result set raises an error of its own, and the transaction
    // started for it does not stay open.
    EXPECT_EQ(RaisedBy([&] { Update->Open(); }).FDCode(), fdcode::NoResultSet);
    EXPECT_FALSE(Db.InTransaction());
}

TEST_F(FDComponentsTest, AParameterWhoseTypeChangesAfterPreparingRaises338) {
    auto Q = Query(QStringLiteral("SELECT * FROM t WHERE nome = :NOME"));
    Q->ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("n1"));
    // The first Open prepares the statement and fixes NOME as a string. Close leaves it prepared,
    // so this type is still the one compared against when the integer is set below.
    Q->Open();
    Q->Close();
    Q->ParamByName(QStringLiteral("NOME"))->SetAsInteger(7);
    const EFDException E = RaisedBy([&] { Q->Open(); });
    EXPECT_EQ(E.FDCode(), 338);
    EXPECT_EQ(E.Message(), QStringLiteral("[Tarnex][SQLite]-338. Param [NOME] type changed from [ftString] to "
                                          "[ftInteger]. Query must be reprepared."));
    // The words a caller reads: the third is the name, the seventh the type it was prepared with.
    const QStringList Words = E.Message().split(u' ');
    // Split at spaces, the message starts "[Tarnex][SQLite]-338.", "Param", "[NOME]", "type",
    // "changed", "from", "[ftString]". Index 2 is thus the name and index 6 the type; mid(1, size
    // - 2) strips the brackets. A change in the wording that moves these words breaks callers that
    // read them by position.
    EXPECT_EQ(Words[2].mid(1, Words[2].size() - 2), QStringLiteral("NOME"));
    EXPECT_EQ(Words[6].mid(1, Words[6].size() - 2), QStringLiteral("ftString"));
    EXPECT_FALSE(Db.InTransaction());
    // Setting the old type back runs; unpreparing forgets the types.
    Q->ParamByName(QStringLiteral("NOME"))->SetDataType(ftString);
    Q->ParamByName(QStringLiteral("NOME"))->SetValue(QStringLiteral("n1"));
    Q->Open();
    EXPECT_EQ(Q->RecordCount(), 1);
    Q->Unprepare();
    // After Unprepare the integer is accepted as the type for the next preparation. No nome equals
    // 7, so the query opens and is simply empty.
    Q->ParamByName(QStringLiteral("NOME"))->SetAsInteger(7);
    Q->Open();
    EXPECT_TRUE(Q->IsEmpty());
}

TEST_F(FDComponentsTest, ParameterValuesReachTheDatabaseAsTyped) {
    const TDateTime Stamp = rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 250);
    auto Q = Query(QStringLiteral("UPDATE t SET quando = :Q, nome = :N, dados = :D WHERE id = 1"));
    Q->ParamByName(QStringLiteral("Q"))->SetAsDateTime(Stamp);
    Q->ParamByName(QStringLiteral("N"))->SetAsString(QString());
    // The length is given explicitly because the first byte is zero; as a plain C string the data
    // would come out empty.
    Q->ParamByName(QStringLiteral("D"))->SetAsBlob(QByteArray("\0\1\2", 3));
    Q->ExecSQL();
    auto Read = Query(QStringLiteral("SELECT quando, nome, dados FROM t WHERE id = 1"));
    Read->Open();
    // A TDateTime counts in days, so the tolerance of 1e-8 is a little under one millisecond. The
    // 250 milliseconds of the stamp therefore have to survive the trip.
    EXPECT_NEAR(Read->FieldByName(QStringLiteral("quando"))->AsDateTime().Value, Stamp.Value, 1e-8);
    // Without the option, an empty string is stored as an empty string and not as NULL.
    EXPECT_FALSE(Read->FieldByName(QStringLiteral("nome"))->IsNull());
    EXPECT_EQ(Read->FieldByName(QStringLiteral("dados"))->AsBytes(), QByteArray("\0\1\2", 3));
    Read->Close();
    Db.FormatOptions()->StrsEmpty2Null = true;
    // The same query with the same values runs again. The option is applied when the values are
    // bound, so turning it on now is enough to store NULL.
    Q->ExecSQL();
    Read->Open();
    EXPECT_TRUE(Read->FieldByName(QStringLiteral("nome"))->IsNull());
}

TEST_F(FDComponentsTest, BlobsOfZeroOneAndTenMegabytesRoundTripThroughBlobFields) {
    auto Insert = Query(QStringLiteral("INSERT INTO t (id, dados) VALUES (:ID, :D)"));
    for (const int Size : {0, 1 << 20, 10 << 20}) {
        SCOPED_TRACE(Size);
        QByteArray Bytes(Size, Qt::Uninitialized);
        for (int I = 0; I < Size; ++I) {
            // Fills the buffer with a repeatable pattern that runs through the byte range, zeros
            // included. At 10 MiB, I * 31 is about 325 million, still within an int.
            Bytes[I] = static_cast<char>((I * 31 + I / 7) & 0xFF);
        }
        Insert->ParamByName(QStringLiteral("ID"))->SetAsInteger(100 + Size);
        Insert->ParamByName(QStringLiteral("D"))->SetAsBlob(Bytes);
        Insert->ExecSQL();
        auto Read = Query(QStringLiteral("SELECT dados FROM t WHERE id = :ID"));
        Read->ParamByName(QStringLiteral("ID"))->SetAsInteger(100 + Size);
        Read->Open();
        TField* Field = Read->FieldByName(QStringLiteral("dados"));
        EXPECT_EQ(Field->DataType(), ftBlob);
        // Matters for size 0: a blob without bytes must come back as an empty value and not as
        // NULL.
        EXPECT_FALSE(Field->IsNull());
        // Compared with == inside EXPECT_TRUE, so a mismatch is reported as false instead of
        // printing megabytes of bytes.
        EXPECT_TRUE(Field->AsBytes() == Bytes);
    }
}

// --- Fields from the describe ---------------------------------------------------------------------

TEST_F(FDComponentsTest, ColumnsBecomeFieldsThroughTheDataTypeTable) {
    Db.ExecSQL(QStringLiteral(
        "CREATE TABLE tipos (b BOOLEAN, s SMALLINT, i INTEGER, g BIGINT, r DOUBLE, m MONEY, n NUMERIC(15,2), "
        "nl NUMERIC(30,4), d DATE, h TIME, dt DATETIME, ts TIMESTAMP, c CHAR(3), v VARCHAR(40), tx TEXT, "
        "vb VARBINARY(8), bl BLOB)"));
    // One row for each column of the table above, in the same order. Size means the declared
    // length for text and bytes (3, 40, 8) and the scale for BCD columns (2, 4). NUMERIC(15,2)
    // becomes an ordinary BCD field, while NUMERIC(30,4) needs the larger FMTBcd type.
    const struct {
        const char* Name;
        TFieldType Type;
        Integer Size;
        Integer Precision;  // -1: not a BCD field
    } Expected[] = {
        {"b", ftBoolean, 0, -1},    {"s", ftSmallint, 0, -1},    {"i", ftInteger, 0, -1},
        {"g", ftLargeint, 0, -1},   {"r", ftFloat, 0, -1},       {"m", ftCurrency, 0, -1},
        {"n", ftBCD, 2, 15},        {"nl", ftFMTBcd, 4, 30},     {"d", ftDate, 0, -1},
        {"h", ftTime, 0, -1},       {"dt", ftDateTime, 0, -1},   {"ts", ftTimeStamp, 0, -1},
        {"c", ftFixedWideChar, 3, -1}, {"v", ftWideString, 40, -1}, {"tx", ftWideMemo, 0, -1},
        {"vb", ftVarBytes, 8, -1},  {"bl", ftBlob, 0, -1},
    };
    auto Q = Query(QStringLiteral("SELECT * FROM tipos"));
    Q->Open();
    // The loop below walks the expectations and not the fields, so this is what catches a column
    // that the list does not mention.
    ASSERT_EQ(Q->FieldCount(), static_cast<Integer>(std::size(Expected)));
    for (const auto& E : Expected) {
        SCOPED_TRACE(E.Name);
        const TFieldDef* Def = Q->FieldDefs()->Find(QString::fromUtf8(E.Name));
        EXPECT_EQ(Def->DataType(), E.Type);
        EXPECT_EQ(Def->Size(), E.Size);
        if (E.Precision >= 0) {
            EXPECT_EQ(Def->Precision(), E.Precision);
        }
    }
    EXPECT_EQ(Q->FieldByName(QStringLiteral("i"))->Origin(), QStringLiteral("tipos.i"));
}

TEST_F(FDComponentsTest, ExpressionColumnsGetAFieldThatReadsEveryRow) {
    Db.ExecSQL(QStringLiteral("CREATE TABLE soma (g INTEGER, v NUMERIC)"));
    Db.ExecSQL(QStringLiteral("INSERT INTO soma VALUES (1, 2), (1, 3), (2, 1.5), (2, 0.25), (3, 4)"));
    // The first group's sum is whole; the next ones are not all.
    auto Sums = Query(QStringLiteral("SELECT g, SUM(v) AS total FROM soma GROUP BY g ORDER BY g"));
    Sums->Open();
    // An expression column has no declared type. SQLite returns the first sum, 2 + 3, as the
    // integer 5, and an integer field would then not fit the 1.75 of the second group, so the
    // field has to be a float one. The fractions used are exact in binary, which allows comparing
    // with ==.
    EXPECT_EQ(Sums->FieldByName(QStringLiteral("total"))->DataType(), ftFloat);
    std::vector<double> Totals;
    for (; !Sums->Eof(); Sums->Next()) {
        Totals.push_back(Sums->FieldByName(QStringLiteral("total"))->AsFloat());
    }
    EXPECT_EQ(Totals, (std::vector<double>{5, 1.75, 4}));

    // In these cases the first row holds the integer 1 and the second one a value that may not fit
    // an integer field: a fraction, a text and the largest 64-bit integer. The field type has to
    // suit both rows, and AsString must give the values without loss.
    const struct {
        const char* SQL;
        TFieldType Type;
        QStringList Texts;  // AsString of each row
    } Cases[] = {
        {"SELECT v FROM (SELECT 1 AS v UNION ALL SELECT 1.5)", ftFloat, {"1", "1,5"}},
        {"SELECT v FROM (SELECT 1 AS v UNION ALL SELECT 'x')", ftWideMemo, {"1", "x"}},
        {"SELECT v FROM (SELECT 1 AS v UNION ALL SELECT 9223372036854775807)", ftLargeint, {"1", "9223372036854775807"}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.SQL);
        auto Q = Query(QString::fromUtf8(Case.SQL));
        Q->FetchOptions()->SetUnidirectional(true);
        Q->Open();
        TField* V = Q->FieldByName(QStringLiteral("v"));
        EXPECT_EQ(V->DataType(), Case.Type);
        QStringList Texts;
        for (; !Q->Eof(); Q->Next()) {
            Texts << V->AsString();
        }
        EXPECT_EQ(Texts, Case.Texts);
    }
}

TEST_F(FDComponentsTest, MapRulesApplyInOrderByTypeNameMaskPrecisionAndScale) {
    Db.ExecSQL(QStringLiteral("CREATE TABLE m (codigoempresa NUMERIC(9,0), codigo NUMERIC(9,0), valor NUMERIC(15,2), "
                              "taxa NUMERIC(15,6), qtd INTEGER)"));
    // Adds one rule to Db's format options. A limit of -1 means that this bound is not checked,
    // and an empty mask fits any column name.
    auto Rule = [&](TFDDataType From, TFDDataType To, const char* Mask = "", Integer PrecMin = -1, Integer PrecMax = -1,
                    Integer ScaleMin = -1, Integer ScaleMax = -1) {
        TFDMapRule* R = Db.FormatOptions()->MapRules()->Add();
        R->SourceDataType = From;
        R->TargetDataType = To;
        R->NameMask = QString::fromUtf8(Mask);
        R->PrecMin = PrecMin;
        R->PrecMax = PrecMax;
        R->ScaleMin = ScaleMin;
        R->ScaleMax = ScaleMax;
    };
    Rule(dtBCD, dtInt32, "CODIGOEMPRESA%", -1, -1, 0, 0);  // only the matching column
    // Shows the ranges at work: valor (15,2) lies within precision 10 to 18 and scale 0 to 4.
    // codigo fails on precision 9, taxa on scale 6, and both go on to the later rules.
    Rule(dtBCD, dtFmtBCD, "", 10, 18, 0, 4);                // valor; not taxa (scale 6)
    Rule(dtBCD, dtDouble, "", -1, -1, 5);                   // taxa
    Rule(dtBCD, dtInt64);                                    // codigo: the first match wins above
    // Would also fit the result of the first rule, which turned codigoempresa into an Int32. That
    // column still ends as ftInteger, so a column is mapped once, from its original type, and
    // rules do not chain.
    Rule(dtInt32, dtInt16);
    auto Q = Query(QStringLiteral("SELECT * FROM m"));
    Q->Open();
    const struct {
        const char* Name;
        TFieldType Type;
    } Expected[] = {{"codigoempresa", ftInteger}, {"codigo", ftLargeint}, {"valor", ftFMTBcd},
                    {"taxa", ftFloat},           {"qtd", ftSmallint}};
    for (const auto& E : Expected) {
        SCOPED_TRACE(E.Name);
        EXPECT_EQ(Q->FieldByName(QString::fromUtf8(E.Name))->DataType(), E.Type);
    }
    auto* Valor = dynamic_cast<TFMTBCDField*>(Q->FieldByName(QStringLiteral("valor")));
    ASSERT_NE(Valor, nullptr);
    // The mapping changes the field class but keeps the precision and scale declared for the
    // column.
    EXPECT_EQ(Valor->Precision(), 15);
    EXPECT_EQ(Valor->Size(), 2);
}

TEST_F(FDComponentsTest, MappedValuesConvertAndANumberTooBigForItsBCDFieldRaisesBCDOverflow) {
    Db.ExecSQL(QStringLiteral("CREATE TABLE v (n NUMERIC(15,2), p NUMERIC(4,2), i INTEGER, s SMALLINT)"));
    // SQLite does not enforce declared sizes, so it stores 123456.5 in a NUMERIC(4,2) column, and
    // 70000 fits its INTEGER. This lets the test feed values that the fields, not the database,
    // have to reject.
    Db.ExecSQL(QStringLiteral("INSERT INTO v VALUES (1234.56, 99.99, 70000, 5), (7.25, 123456.5, 1, 2)"));
    TFDMapRule* R = Db.FormatOptions()->MapRules()->Add();
    R->SourceDataType = dtBCD;
    R->TargetDataType = dtFmtBCD;
    // A mask without "%" has to match the whole name. Column p therefore keeps its plain BCD type,
    // which the overflow check below needs.
    R->NameMask = QStringLiteral("n");
    TFDMapRule* I = Db.FormatOptions()->MapRules()->Add();
    I->SourceDataType = dtInt32;
    I->TargetDataType = dtInt16;
    I->NameMask = QStringLiteral("i");
    auto Q = Query(QStringLiteral("SELECT * FROM v"));
    Q->Open();
    EXPECT_EQ(rtl::BcdToStr(Q->FieldByName(QStringLiteral("n"))->AsBCD()), QStringLiteral("1234,56"));
    EXPECT_EQ(Q->FieldByName(QStringLiteral("p"))->AsCurrency(), Currency(99.99));
    // 70000 in a SMALLINT field: the range error is raised when the field is read.
    EXPECT_TRUE(DatabaseErrorOf([&] { Q->FieldByName(QStringLiteral("i"))->AsInteger(); }).contains(QLatin1String("70000")));
    EXPECT_EQ(Q->FieldByName(QStringLiteral("s"))->AsInteger(), 5);
    Q->Next();
    // NUMERIC(4,2) leaves room for two digits before the point, and 123456.5 has six. The row can
    // still be fetched and its other fields read; the error belongs to this one value.
    EXPECT_EQ(DatabaseErrorOf([&] { Q->FieldByName(QStringLiteral("p"))->AsCurrency(); }), QStringLiteral("BCD overflow"));
    // The same field raised an error on the row before. Reading 1 here shows that the error does
    // not stick to the field.
    EXPECT_EQ(Q->FieldByName(QStringLiteral("i"))->AsInteger(), 1);
    EXPECT_EQ(rtl::BcdToStr(Q->FieldByName(QStringLiteral("n"))->AsBCD()), QStringLiteral("7,25"));
}

TEST_F(FDComponentsTest, FmtBCDFieldsKeepTheirDigitsAndRaiseBCDOverflowBeyondThem) {
    Db.ExecSQL(QStringLiteral("CREATE TABLE w (k INTEGER, p NUMERIC(4,2))"));
    Db.ExecSQL(QStringLiteral("INSERT INTO w VALUES (1, 99.99), (2, 123456.5), (3, -0.5), (4, NULL)"));
    // No mask is set, so the rule takes each BCD column of a result, here p.
    TFDMapRule* R = Db.FormatOptions()->MapRules()->Add();
    R->SourceDataType = dtBCD;
    R->TargetDataType = dtFmtBCD;
    auto Q = Query(QStringLiteral("SELECT p FROM w ORDER BY k"));
    Q->FetchOptions()->SetUnidirectional(true);
    Q->Open();
    TField* P = Q->FieldByName(QStringLiteral("p"));
    ASSERT_EQ(P->DataType(), ftFMTBcd);
    EXPECT_EQ(rtl::BcdToStr(P->AsBCD()), QStringLiteral("99,99"));
    Q->Next();
    EXPECT_EQ(DatabaseErrorOf([&] { P->AsBCD(); }), QStringLiteral("BCD overflow"));
    Q->Next();
    EXPECT_EQ(rtl::BcdToStr(P->AsBCD()), QStringLiteral("-0,5"));
    // The stored value is -0.5, with one decimal, but the value handed out carries the scale of
    // the column, 2.
    EXPECT_EQ(P->Value().value<TBcd>().Scale, 2);
    Q->Next();
    // The NULL follows rows with an error and a value in the same field, and has to come out as a
    // plain null.
    EXPECT_TRUE(P->IsNull());
}

// --- Cursors ---------------------------------------------------------------------------------------

TEST_F(FDComponentsTest, ForwardOnlyRowsetsReadOverOldRowsKeepEveryValueNullAndError) {
    Db.ExecSQL(QStringLiteral("CREATE TABLE z (k INTEGER, p NUMERIC(4,2), s VARCHAR(10), d TIMESTAMP)"));
    Db.ExecSQL(QStringLiteral("INSERT INTO z VALUES (1, 12.5, 'um', '2024-01-02 03:04:05'), (2, NULL, NULL, NULL), "
                              "(3, 123.45, 'três', '2024-01-02 06:00:00'), (4, -0.5, NULL, NULL), "
                              "(5, NULL, 'cinco', '2024-01-03 00:00:00')"));
    auto Q = Query(QStringLiteral("SELECT p, s, d FROM z ORDER BY k"));
    Q->FetchOptions()->SetUnidirectional(true);
    // Five rows in sets of two reuse the same two buffer slots. Column p, for example, has 12.5,
    // then the overflowing 123.45, then NULL in the first slot, and NULL followed by -0.5 in the
    // second. A null mark, an error or a text left over from the earlier row would show up as a
    // wrong value.
    Q->FetchOptions()->SetRowsetSize(2);
    Q->Open();
    TField* P = Q->FieldByName(QStringLiteral("p"));
    TField* S = Q->FieldByName(QStringLiteral("s"));
    TField* D = Q->FieldByName(QStringLiteral("d"));
    ASSERT_EQ(P->DataType(), ftBCD);
    const struct {
        const char* Amount;  // nullptr: null; "": BCD overflow
        const char* Text;
        const char* Stamp;
    } Rows[] = {{"12,5", "um", "02/01/2024 03:04:05"}, {nullptr, nullptr, nullptr}, {"", "três", "02/01/2024 06:00:00"},
                {"-0,5", nullptr, nullptr}, {nullptr, "cinco", "03/01/2024"}};
    for (const auto& Row : Rows) {
        ASSERT_FALSE(Q->Eof());
        SCOPED_TRACE(Q->RecNo());
        if (Row.Amount == nullptr) {
            EXPECT_TRUE(P->IsNull());
        } else if (*Row.Amount == 0) {
            // 123.45 has three digits before the point where NUMERIC(4,2) allows two, so reading
            // it raises the error, while the text and time of the same row are still checked
            // below.
            EXPECT_EQ(DatabaseErrorOf([&] { P->AsCurrency(); }), QStringLiteral("BCD overflow"));
        } else {
            EXPECT_EQ(P->AsCurrency(), rtl::StrToCurr(QString::fromUtf8(Row.Amount)));
        }
        EXPECT_EQ(S->IsNull(), Row.Text == nullptr);
        EXPECT_EQ(S->AsString(), QString::fromUtf8(Row.Text ? Row.Text : ""));
        EXPECT_EQ(D->IsNull(), Row.Stamp == nullptr);
        // A null reads as an empty text. A time of exactly midnight is left out of the text, which
        // is why the last row expects "03/01/2024" alone.
        EXPECT_EQ(D->AsString(), QString::fromUtf8(Row.Stamp ? Row.Stamp : ""));
        Q->Next();
    }
    EXPECT_TRUE(Q->Eof());
}


TEST_F(FDComponentsTest, BufferedCursorsFetchOnDemandAndGoBack) {
    TProbeQuery Q;
    Q.SetConnection(&Db);
    Q.SQL()->SetText(QStringLiteral("SELECT id FROM t ORDER BY id"));
    Q.FetchOptions()->SetRowsetSize(2);
    Q.Open();
    // Open reads one rowset, rows 1 and 2. The second Next reaches row 3 and brings in another
    // set, which makes 4. Going back with Prior is served from the buffer.
    EXPECT_EQ(Q.Fetched(), 2);
    Q.Next();
    Q.Next();
    EXPECT_EQ(Q.FieldByName(QStringLiteral("id"))->AsInteger(), 3);
    EXPECT_EQ(Q.Fetched(), 4);
    Q.Prior();
    Q.Prior();
    EXPECT_EQ(Q.FieldByName(QStringLiteral("id"))->AsInteger(), 1);
    // One row has not been fetched, so the cursor and its transaction are still alive.
    // RecordCount() has to read up to the end to know the answer, and that ends both.
    EXPECT_TRUE(Db.InTransaction());
    EXPECT_EQ(Q.RecordCount(), 5);
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_TRUE(Q.Locate(QStringLiteral("id"), 5));
    Q.Close();
    // A block read size takes precedence over the rowset size of 2, so the next Open fetches 3
    // rows.
    Q.SetBlockReadSize(3);
    Q.Open();
    EXPECT_EQ(Q.Fetched(), 3);
    Q.Close();
    Q.SQL()->SetText(QStringLiteral("SELECT id FROM t WHERE id < 0"));
    Q.Open();
    EXPECT_TRUE(Q.IsEmpty());
    // An empty result has reached its end on opening, so no transaction stays behind.
    EXPECT_FALSE(Db.InTransaction());
}

TEST_F(FDComponentsTest, ForwardOnlyCursorsReadEveryRowButCannotGoBack) {
    auto Q = Query(QStringLiteral("SELECT id FROM t ORDER BY id"));
    Q->FetchOptions()->SetUnidirectional(true);
    Q->FetchOptions()->SetRowsetSize(2);
    Q->Open();
    EXPECT_TRUE(Q->IsUniDirectional());
    EXPECT_FALSE(Q->CanModify());
    QList<int> Ids;
    for (; !Q->Eof(); Q->Next()) {
        Ids << Q->FieldByName(QStringLiteral("id"))->AsInteger();
        // Another statement meanwhile leaves the cursor valid.
        EXPECT_EQ(Db.ExecSQL(QStringLiteral("UPDATE t SET nome = nome WHERE id = 1")), 1);
    }
    EXPECT_EQ(Ids, QList<int>({1, 2, 3, 4, 5}));
    const QString Refused = QStringLiteral("Operação não permitida em um conjunto de dados unidirecional");
    // Refused even at the end of the rows. A forward-only cursor has dropped the rows it passed,
    // so there is nothing to go back to.
    EXPECT_TRUE(DatabaseErrorOf([&] { Q->Prior(); }).contains(Refused));
    EXPECT_TRUE(DatabaseErrorOf([&] { Q->First(); }).contains(Refused));
    EXPECT_FALSE(Db.InTransaction());
}

TEST_F(FDComponentsTest, ABufferedCursorFetchesWithinALimitAndMayGoOnForwardOnly) {
    TProbeQuery Q;
    Q.SetConnection(&Db);
    Q.FetchOptions()->SetRowsetSize(2);
    // Limit, rows held afterwards and whether the cursor ended, on 5 rows and on exactly 4.
    const struct {
        const char* Where;
        Integer Limit;
        Integer Held;
        bool Ended;
    } Cases[] = {{"1=1", 1, 2, false}, {"1=1", 3, 4, false}, {"1=1", 5, 5, true},
                 {"id <= 4", 4, 4, true}, {"id < 0", 0, 0, true}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.Where << " within " << C.Limit);
        Q.Close();
        Q.SQL()->SetText(QStringLiteral("SELECT id FROM t WHERE %1 ORDER BY id").arg(QString::fromLatin1(C.Where)));
        Q.Open();
        // FetchWithin adds rowsets until the rows held reach the limit or the cursor ends, and
        // returns whether it ended. With sets of 2, a limit of 1 is already met by the 2 rows from
        // Open, and a limit of 3 leads to 4 held. With four rows and a limit of 4 it must still
        // notice that nothing follows and return true.
        EXPECT_EQ(Q.FetchWithin(C.Limit), C.Ended);
        EXPECT_EQ(Q.Fetched(), C.Held);
        EXPECT_EQ(Db.InTransaction(), !C.Ended) << "the cursor's automatic transaction ends with it";
        EXPECT_EQ(Q.FieldByName(QStringLiteral("id"))->AsInteger(), C.Held > 0 ? 1 : 0) << "the position stays";
    }

    // Past the rows held, the same cursor goes on forward only and reads every row once.
    Q.Close();
    Q.SQL()->SetText(QStringLiteral("SELECT id FROM t ORDER BY id"));
    Q.Open();
    ASSERT_FALSE(Q.FetchWithin(2));
    // Allowed while the cursor is pending. The two rows already held are read first and the others
    // follow from the same cursor, so the ids come out complete and without repeats. From here on,
    // moving back and FetchWithin are refused.
    Q.ContinueForwardOnly();
    EXPECT_TRUE(Q.IsUniDirectional());
    QList<int> Ids;
    for (; !Q.Eof(); Q.Next()) {
        Ids << Q.FieldByName(QStringLiteral("id"))->AsInteger();
    }
    EXPECT_EQ(Ids, QList<int>({1, 2, 3, 4, 5}));
    const QString Refused = QStringLiteral("Operação não permitida em um conjunto de dados unidirecional");
    EXPECT_TRUE(DatabaseErrorOf([&] { Q.First(); }).contains(Refused));
    EXPECT_TRUE(DatabaseErrorOf([&] { Q.FetchWithin(10); }).contains(Refused));
    // The options were left alone: opened again, the cursor is buffered.
    EXPECT_FALSE(Q.FetchOptions()->Unidirectional());
    Q.Close();
    Q.Open();
    EXPECT_FALSE(Q.IsUniDirectional());
    Q.Close();
}

TEST_F(FDComponentsTest, AForwardOnlyScanOfTwoMillionRowsKeepsOnlyARowsetInMemory) {
    // The recursive query produces its rows as they are read, so the database itself needs no
    // table of this size and does not blur the measurement.
    auto Q = Query(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 2000000) "
                                  "SELECT x, 'linha de texto número ' || x AS texto FROM c"));
    Q->FetchOptions()->SetUnidirectional(true);
    Q->FetchOptions()->SetRowsetSize(500);
    const qint64 Start = drivertest::ResidentBytes();
    qint64 Peak = Start;
    Q->Open();
    qint64 Rows = 0;
    qint64 Sum = 0;
    for (; !Q->Eof(); Q->Next()) {
        Sum += Q->Fields()->Fields(0)->AsInteger();
        // Memory is sampled every 100000 rows, twenty times in all, because reading it for each
        // row would slow the scan greatly.
        if (++Rows % 100000 == 0) {
            Peak = std::max(Peak, drivertest::ResidentBytes());
        }
    }
    EXPECT_EQ(Rows, 2000000);
    // The sum of 1 to 2000000 is 2000001000000, too large for 32 bits. It confirms that no row was
    // skipped or read twice, which the count alone would not.
    EXPECT_EQ(Sum, qint64(2000000) * 2000001 / 2);
    // The limit is 50 MiB. The texts have up to 29 characters, so two million of them held as
    // UTF-16 would take over 100 MB, and a scan that kept its rows would go well past it.
    EXPECT_LT(Peak - Start, 50LL << 20);
}

// --- Metadata ----------------------------------------------------------------------------------------

TEST_F(FDComponentsTest, TableAndFieldNamesFillTheListsAsAsked) {
    Db.ExecSQL(QStringLiteral("CREATE VIEW vt AS SELECT id FROM t"));
    TStringList List;
    // An entry put in beforehand. It is absent from the result, so the call empties the list
    // before filling it.
    List.Add(QStringLiteral("antes"));
    Db.GetTableNames(QString(), QString(), QString(), &List);
    EXPECT_EQ(Lines(List), QStringList({"t", "vt"}));
    Db.GetTableNames(QString(), QString(), QStringLiteral("v%"), &List);
    EXPECT_EQ(Lines(List), QStringList({"vt"}));
    Db.GetTableNames(QString(), QString(), QString(), &List, {osMy}, {tkTable});
    EXPECT_EQ(Lines(List), QStringList({"t"}));
    Db.GetFieldNames(QString(), QString(), QStringLiteral("t"), QString(), &List);
    EXPECT_EQ(Lines(List), QStringList({"id", "nome", "valor", "quando", "dados"}));
    // The mask is in upper case and finds the lower-case column nome: masks ignore case here.
    Db.GetFieldNames(QString(), QString(), QStringLiteral("t"), QStringLiteral("N%"), &List);
    EXPECT_EQ(Lines(List), QStringList({"nome"}));
    // A catalog name cannot be served on this backend, and asking for one raises an error instead
    // of returning an empty list.
    EXPECT_EQ(RaisedBy([&] { Db.GetTableNames(QStringLiteral("cat"), QString(), QString(), &List); }).FDCode(),
              fdcode::NotSupported);
}

// --- Trace, threads, manager ------------------------------------------------------------------------

TEST_F(FDComponentsTest, TheTraceGetsStatementsParametersAndRowsWithSecretsMasked) {
    TFDConnection Connection;
    Connection.Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=%1\nPassword=segredo").arg(Path));
    std::vector<TFDTraceInfo> Seen;
    Connection.SetTrace([&](const TFDTraceInfo& Info) { Seen.push_back(Info); });
    // The parameter is masked because of its name and not its value: SENHA_NOVA appears as "****"
    // in the trace while ID keeps its 2.
    Connection.ExecSQL(QStringLiteral("UPDATE t SET nome = :SENHA_NOVA WHERE id = :ID"), {QStringLiteral("x9"), 2});
    TFDQuery Q;
    Q.SetConnection(&Connection);
    Q.SQL()->SetText(QStringLiteral("SELECT * FROM t WHERE id >= :ID"));
    Q.ParamByName(QStringLiteral("ID"))->SetAsInteger(3);
    Q.Open();
    Q.Last();
    ASSERT_FALSE(Seen.empty());
    QStringList All;
    for (const TFDTraceInfo& Info : Seen) {
        All << Info.Text + QLatin1Char('|') + Info.ParamText;
    }
    // The statement texts and parameter texts of the whole run are joined, so a secret that
    // appears in any traced event fails the test, not only one in the event where it is expected.
    EXPECT_FALSE(All.join(u'\n').contains(QLatin1String("segredo")));
    EXPECT_FALSE(All.join(u'\n').contains(QLatin1String("x9")));
    EXPECT_EQ(Seen[0].Kind, TFDTraceKind::Connect);
    EXPECT_TRUE(Seen[0].Text.contains(QLatin1String("Password=****")));
    // Returns a copy of the first event of the given kind. It dereferences the result of the
    // search directly, so it may be asked only for kinds that the statements above are bound to
    // produce.
    const auto Find = [&](TFDTraceKind Kind) {
        return *std::find_if(Seen.begin(), Seen.end(), [&](const TFDTraceInfo& I) { return I.Kind == Kind; });
    };
    EXPECT_EQ(Find(TFDTraceKind::Execute).ParamText, QStringLiteral("SENHA_NOVA=****, ID=2"));
    EXPECT_EQ(Find(TFDTraceKind::Execute).Rows, 1);
    EXPECT_EQ(Find(TFDTraceKind::Open).ParamText, QStringLiteral("ID=3"));
    // ids 3, 4 and 5 come in with the first fetch, as the default rowset is larger than three
    // rows.
    EXPECT_EQ(Find(TFDTraceKind::Fetched).Rows, 3);
    EXPECT_TRUE(Find(TFDTraceKind::Commit).Automatic);
}

TEST_F(FDComponentsTest, AConnectionServesTwoThreadsInTurn) {
    auto Q = Query(QStringLiteral("INSERT INTO t (id, nome) VALUES (:ID, :NOME)"));
    for (int Round = 0; Round < 2; ++Round) {
        // The connection was opened on the test's thread and is used here by two others, one after
        // the other. The join at the end of the round keeps them from overlapping; the test says
        // nothing about use at the same time.
        std::thread Worker([&, Round] {
            Db.StartTransaction();
            for (int I = 0; I < 20; ++I) {
                // Gives ids 100 to 119 in the first round and 150 to 169 in the second, clear of
                // each other and of the five rows already there. In the LIKE pattern below, "_"
                // stands for one character, so it matches t0 and t1 but not n1.
                Q->ParamByName(QStringLiteral("ID"))->SetAsInteger(100 + Round * 50 + I);
                Q->ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("t%1").arg(Round));
                Q->ExecSQL();
            }
            Db.Commit();
        });
        Worker.join();
    }
    EXPECT_EQ(CountElsewhere(QStringLiteral("nome LIKE 't_'")), 40);
}

TEST_F(FDComponentsTest, TheManagerKeepsNamedDefinitionsAndPoolsTheirSessions) {
    TFDManager& Manager = FDManager();
    TStringList Params;
    Params.SetText(QStringLiteral("Database=%1\nPooled=True\nPOOL_MaximumItems=1").arg(Path));
    Manager.AddConnectionDef(QStringLiteral("tarnex"), QStringLiteral("SQLite"), &Params);
    // The manager is shared by the whole process, so the definition has to go even when the test
    // leaves early. Drop is declared before A and B and is therefore destroyed after them, when no
    // connection uses the definition any longer.
    struct TDrop {
        ~TDrop() { FDManager().DeleteConnectionDef(QStringLiteral("tarnex")); }
    } Drop;
    EXPECT_TRUE(Manager.IsConnectionDef(QStringLiteral("TARNEX")));
    EXPECT_EQ(Manager.ConnectionDefParams(QStringLiteral("tarnex")).front(), QStringLiteral("DriverID=SQLite"));
    // The name differs just in case from the one added above and counts as a duplicate.
    EXPECT_EQ(RaisedBy([&] { Manager.AddConnectionDef(QStringLiteral("Tarnex"), QStringLiteral("SQLite"), &Params); })
                  .FDCode(),
              fdcode::ConnectionDef);
    TFDConnection A;
    TFDConnection B;
    A.SetConnectionDefName(QStringLiteral("tarnex"));
    B.SetConnectionDefName(QStringLiteral("tarnex"));
    A.Open();
    // A second connection opens although the maximum is 1. The maximum limits the sessions kept
    // idle in the pool, not those in use at one time: when both close, one session is kept and the
    // other is let go.
    B.Open();
    EXPECT_EQ(A.ExecSQL(QStringLiteral("DELETE FROM t WHERE id = 1")), 1);
    EXPECT_EQ(Manager.PoolIdleCount(QStringLiteral("tarnex")), 0);
    A.Close();
    B.Close();
    EXPECT_EQ(Manager.PoolIdleCount(QStringLiteral("tarnex")), 1);  // POOL_MaximumItems
    A.Open();
    // The idle session is taken out of the pool and used again, and the DELETE below shows that it
    // still works.
    EXPECT_EQ(Manager.PoolIdleCount(QStringLiteral("tarnex")), 0);
    EXPECT_EQ(A.ExecSQL(QStringLiteral("DELETE FROM t WHERE id = 2")), 1);
    A.Close();
    TFDConnection Unknown;
    Unknown.SetConnectionDefName(QStringLiteral("nenhuma"));
    EXPECT_EQ(RaisedBy([&] { Unknown.Open(); }).FDCode(), fdcode::ConnectionDef);
}

// --- Stored procedures and tables ----------------------------------------------------------------------

TEST_F(FDComponentsTest, StoredProcedureCommandsAreBuiltPerDriver) {
    TParams Params;
    Params.CreateParam(ftInteger, QStringLiteral("A"), ptInput);
    Params.CreateParam(ftString, QStringLiteral("B"), ptInputOutput);
    Params.CreateParam(ftInteger, QStringLiteral("R"), ptOutput);
    TParams None;
    const struct {
        const char* Driver;
        const TParams* Params;
        bool Select;
        const char* SQL;
    } Cases[] = {
        {"FB", &Params, false, "execute procedure calc(:A, :B)"},
        {"FB", &Params, true, "select * from calc(:A, :B)"},
        {"FB", &None, false, "execute procedure calc"},
        {"PG", &Params, false, "select * from calc(:A, :B)"},
        {"PG", &None, true, "select * from calc()"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.SQL);
        // Builds the command text without a connection. The output parameter R does not appear
        // among the arguments, whereas the input-output B does. PostgreSQL gets a select in both
        // modes and needs the parentheses even without arguments; Firebird gets "execute
        // procedure" or a select, and no parentheses when there is nothing to pass.
        EXPECT_EQ(TFDStoredProc::ProcedureSQL(QString::fromUtf8(Case.Driver), QStringLiteral("calc"), *Case.Params,
                                              Case.Select),
                  QString::fromUtf8(Case.SQL));
    }
    // The name is split at the point and each part is judged by itself. vendas stays as it is; the
    // second part contains quotes and a space, so it is put in quotes and its own quotes are
    // doubled, which gives three on each side.
    EXPECT_EQ(TFDStoredProc::ProcedureSQL(QStringLiteral("PG"), QStringLiteral("vendas.\"Total Mes\""), None, false),
              QStringLiteral("select * from vendas.\"\"\"Total Mes\"\"\"()"));
    TFDStoredProc Proc;
    Proc.SetConnection(&Db);
    Proc.SetStoredProcName(QStringLiteral("calc"));
    // SQLite has no stored procedures, so the call is refused by the component. An empty procedure
    // name, below, is refused before any text is built.
    EXPECT_EQ(RaisedBy([&] { Proc.ExecProc(); }).FDCode(), fdcode::NotSupported);
    EXPECT_EQ(RaisedBy([&] { TFDStoredProc::ProcedureSQL(QStringLiteral("FB"), QString(), None, false); }).FDCode(),
              fdcode::CommandText);
}

// Adds an open-on-demand table component over t to the five rows of the base fixture. Row 4 gets a
// null valor, so that the order of nulls can be tested.
class FDTableTest : public FDComponentsTest {
protected:
    void SetUp() override {
        // The base has to run first: it creates the file and the table that the next statement
        // updates.
        FDComponentsTest::SetUp();
        Db.ExecSQL(QStringLiteral("UPDATE t SET valor = NULL WHERE id = 4"));
        Table.SetConnection(&Db);
        Table.SetTableName(QStringLiteral("t"));
    }
    // Reads the ids from first to last in the current order and range. The table must be open and
    // buffered, because First() is refused on a forward-only cursor. It leaves the table at the
    // end, so a test that cares about the position must check it before calling this.
    QList<int> Ids() {
        QList<int> Result;
        for (Table.First(); !Table.Eof(); Table.Next()) {
            Result << Table.FieldByName(QStringLiteral("id"))->AsInteger();
        }
        return Result;
    }
    TFDTable Table;
};

// The suffix ":D" sorts a field in descending order. With valor null in row 4, "valor:D" puts 4
// last by default and first with soNullFirst, and the other rows keep the order 5, 3, 2, 1 in both
// cases.
TEST_F(FDTableTest, IndexFieldNamesOrderTheRowsWithNullsPlacedBySortOptions) {
    const struct {
        const char* Index;
        bool NullFirst;
        QList<int> Ids;
    } Cases[] = {
        {"id:D", false, {5, 4, 3, 2, 1}},
        {"valor", true, {4, 1, 2, 3, 5}},
        {"valor:D", false, {5, 3, 2, 1, 4}},
        {"valor:D", true, {4, 5, 3, 2, 1}},
        {"nome;id", false, {1, 2, 3, 4, 5}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Index);
        // Set while the table is closed, so that the next Open already orders by it.
        Db.FormatOptions()->SortOptions = Case.NullFirst ? TFDSortOptions{soNullFirst} : TFDSortOptions{};
        Table.SetIndexFieldNames(QString::fromUtf8(Case.Index));
        Table.Open();
        EXPECT_EQ(Ids(), Case.Ids);
        Table.Close();
    }
}

TEST_F(FDTableTest, EditsInsertsAndDeletesReachTheTable) {
    Table.SetIndexFieldNames(QStringLiteral("id"));
    Table.Open();
    EXPECT_TRUE(Table.CanModify());
    ASSERT_TRUE(Table.FindKey({3}));
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("mudado"));
    Table.Post();
    // Without cached updates, Post writes and commits at once, which is why another session sees
    // the change straight away.
    EXPECT_EQ(CountElsewhere(QStringLiteral("id = 3 AND nome = 'mudado'")), 1);
    Table.Append();
    Table.FieldByName(QStringLiteral("id"))->SetAsInteger(9);
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("novo"));
    Table.Post();
    EXPECT_EQ(CountElsewhere(QStringLiteral("id = 9 AND nome = 'novo'")), 1);
    ASSERT_TRUE(Table.FindKey({1}));
    Table.Delete();
    // Five rows, one appended and one deleted, make five again.
    EXPECT_EQ(CountElsewhere(), 5);
    EXPECT_FALSE(Table.FindKey({1}));
    EXPECT_FALSE(Db.InTransaction());
    // A key the database refuses leaves the record in edit and the table unchanged.
    Table.Append();
    Table.FieldByName(QStringLiteral("id"))->SetAsInteger(2);
    EXPECT_THROW(Table.Post(), EFDDBEngineException);
    // The refused record is still being edited, so it has to be cancelled before the table can
    // move to another one.
    Table.Cancel();
    EXPECT_EQ(CountElsewhere(), 5);
    // A row deleted by another connection: the post matches nothing.
    ASSERT_TRUE(Table.FindKey({5}));
    // Deletes the row without going through the table component, whose buffer still shows it. Edit
    // therefore works as usual, and it is the update behind Post that finds no row and raises
    // UpdateFailed.
    Db.ExecSQL(QStringLiteral("DELETE FROM t WHERE id = 5"));
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("y"));
    EXPECT_EQ(RaisedBy([&] { Table.Post(); }).FDCode(), fdcode::UpdateFailed);
    Table.Cancel();
}

TEST_F(FDTableTest, WritesGoThroughTheUpdateTransactionWhileReadsStayReadOnly) {
    Db.TxOptions()->ReadOnly = true;
    Table.SetIndexFieldNames(QStringLiteral("id"));
    Table.FetchOptions()->SetRowsetSize(2);
    Table.Open();
    ASSERT_TRUE(Table.FindKey({2}));
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("lido"));
    // Without an update transaction, the write runs under the connection's read-only options and
    // is refused.
    EXPECT_THROW(Table.Post(), EFDDBEngineException);
    Table.Cancel();
    TFDTransaction Writer;
    Writer.SetConnection(&Db);
    // From here on, writes run in Writer, which has its own options and allows them, while the
    // table goes on reading under the read-only ones. Writer is started and committed by the Post
    // itself, so it is inactive again afterwards.
    Db.SetUpdateTransaction(&Writer);
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("gravado"));
    Table.Post();
    EXPECT_FALSE(Writer.Active());
    EXPECT_EQ(CountElsewhere(QStringLiteral("id = 2 AND nome = 'gravado'")), 1);
    // Writer is a local and is destroyed at the end of this test, before Db, so the connection is
    // made to let go of it first.
    Db.SetUpdateTransaction(nullptr);
}

TEST_F(FDTableTest, KeySearchesAndRangesFollowTheIndex) {
    Table.SetIndexFieldNames(QStringLiteral("nome"));
    Table.Open();
    ASSERT_TRUE(Table.FindKey({QStringLiteral("n4")}));
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    // No name equals "n35". The search stops at the first one not below it in the index order,
    // which is "n4". For "z", beyond them all, it stops at the last record.
    Table.FindNearest({QStringLiteral("n35")});
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    Table.FindNearest({QStringLiteral("z")});
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 5);
    // Both ends belong to the range. An empty list for one end, as in the next call, leaves that
    // side open.
    Table.SetRange({QStringLiteral("n2")}, {QStringLiteral("n4")});
    EXPECT_TRUE(Table.RangeActive());
    EXPECT_EQ(Ids(), QList<int>({2, 3, 4}));
    Table.SetRange({QStringLiteral("n4")}, {});
    EXPECT_EQ(Ids(), QList<int>({4, 5}));
    Table.CancelRange();
    EXPECT_EQ(Ids(), QList<int>({1, 2, 3, 4, 5}));
    Table.SetIndexFieldNames(QStringLiteral("valor:D;id"));
    // In a descending index the range starts at 3.5 and runs down: 3.5, 2.5, 1.5. Row 4, whose
    // valor is null, is not part of it even though nulls sort last here.
    Table.SetRange({QVariant::fromValue(rtl::StrToBcd(QStringLiteral("3,5")))}, {});
    EXPECT_EQ(Ids(), QList<int>({3, 2, 1}));
    Table.SetIndexFieldNames(QString());
    // Without an index there are no key fields to compare with, so a range cannot be set.
    EXPECT_EQ(RaisedBy([&] { Table.SetRange({1}, {2}); }).FDCode(), fdcode::CommandText);
}

TEST_F(FDTableTest, NamedIndexesOrderTheTableAndTakeTurnsWithIndexFieldNames) {
    Table.AddIndex(QStringLiteral("ixNome"), QStringLiteral("nome"), {ixDescending});
    // Two fields, but just valor is named as descending, so equal amounts would follow each other
    // by ascending id.
    Table.AddIndex(QStringLiteral("ixValor"), QStringLiteral("valor;id"), {}, QStringLiteral("valor"));
    ASSERT_EQ(Table.IndexDefs()->Count(), 2);
    EXPECT_EQ(Table.IndexDefs()->Find(QStringLiteral("IXVALOR"))->DescFields(), QStringLiteral("valor"));
    Table.SetIndexName(QStringLiteral("ixNome"));
    Table.Open();
    EXPECT_EQ(Ids(), QList<int>({5, 4, 3, 2, 1}));
    ASSERT_TRUE(Table.FindKey({QStringLiteral("n2")}));
    // Changing the index keeps the current record; the null valor sorts last when descending.
    Table.SetIndexName(QStringLiteral("ixValor"));
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    ASSERT_EQ(Table.IndexFieldCount(), 2);
    EXPECT_EQ(Table.IndexFields(1)->FieldName(), QStringLiteral("id"));
    EXPECT_EQ(Ids(), QList<int>({5, 3, 2, 1, 4}));
    // IndexName and IndexFieldNames exclude each other: setting one clears the other, as the
    // checks on both sides show.
    Table.SetIndexFieldNames(QStringLiteral("id:D"));
    EXPECT_EQ(Table.IndexName(), QString());
    EXPECT_EQ(Ids(), QList<int>({5, 4, 3, 2, 1}));
    Table.SetIndexName(QStringLiteral("ixNome"));
    EXPECT_EQ(Table.IndexFieldNames(), QString());
    // Deleting the current index goes back to the table's own order.
    Table.DeleteIndex(QStringLiteral("ixNome"));
    EXPECT_EQ(Table.IndexName(), QString());
    // With the index deleted there are no index fields either, so IndexFields(0) further down
    // raises an error.
    EXPECT_EQ(Table.IndexFieldCount(), 0);
    EXPECT_EQ(Ids(), QList<int>({1, 2, 3, 4, 5}));

    // Six refusals: an unknown index, one already deleted, a name already taken, a field the table
    // lacks, an expression index, and an index field when no index is current. The final count
    // shows that the failed AddIndex calls left nothing behind.
    EXPECT_THROW(Table.SetIndexName(QStringLiteral("nada")), EDatabaseError);
    EXPECT_THROW(Table.DeleteIndex(QStringLiteral("ixNome")), EDatabaseError);
    EXPECT_THROW(Table.AddIndex(QStringLiteral("ixValor"), QStringLiteral("id")), EDatabaseError);
    EXPECT_THROW(Table.AddIndex(QStringLiteral("ixOutro"), QStringLiteral("falta")), EDatabaseError);
    EXPECT_THROW(Table.AddIndex(QStringLiteral("ixExpr"), QStringLiteral("id"), {ixExpression}), EDatabaseError);
    EXPECT_THROW(Table.IndexFields(0), EDatabaseError);
    EXPECT_EQ(Table.IndexDefs()->Count(), 1);
}

TEST_F(FDTableTest, KeyModeWritesTheKeyBufferAndSearchesTheCurrentIndex) {
    EXPECT_THROW(Table.SetKey(), EDatabaseError);  // closed
    Table.Open();
    EXPECT_THROW(Table.SetKey(), EDatabaseError);  // no index
    Table.SetIndexFieldNames(QStringLiteral("nome:D;id"));
    Table.SetKey();
    EXPECT_EQ(Table.State(), dsSetKey);
    // In the dsSetKey state a field assignment goes to the key buffer and not to the record. The
    // search then leaves this state again and moves to the match.
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("n2"));
    EXPECT_TRUE(Table.GotoKey());
    EXPECT_EQ(Table.State(), dsBrowse);
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    EXPECT_EQ(CountElsewhere(QStringLiteral("nome = 'n2'")), 1);  // the record was not written

    // EditKey keeps "n2"; a second field narrows the key unless KeyFieldCount says 1.
    Table.EditKey();
    Table.FieldByName(QStringLiteral("id"))->SetAsInteger(9);
    // The key is now n2 with id 9, which no row has. A search that fails leaves the position on
    // record 2.
    EXPECT_FALSE(Table.GotoKey());
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 2);
    Table.EditKey();
    Table.SetKeyFieldCount(1);
    // Moves to the end of the descending order, which is id 1, so that arriving at 2 proves that
    // the search moved. The key buffer outlives the move.
    Table.Last();
    EXPECT_TRUE(Table.GotoKey());
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 2);

    // Nearest in the descending order: the first name at or below the key.
    const struct {
        const char* Nome;
        bool Exclusive;
        int Id;
    } Cases[] = {{"n25", false, 2}, {"n2", false, 2}, {"n2", true, 1}, {"a", false, 1}, {"z", false, 5}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Nome);
        // SetKey starts with an empty key, unlike EditKey, so nothing carries over from the case
        // before.
        Table.SetKey();
        Table.SetKeyExclusive(Case.Exclusive);
        Table.FieldByName(QStringLiteral("nome"))->SetAsString(QString::fromUtf8(Case.Nome));
        // In the order n5, n4, n3, n2, n1 the key "n25" lands on n2. "n2" lands on itself, or on
        // n1 when exclusive. "a" comes after all the names, so the last record is taken, and "z"
        // before them, so the first.
        Table.GotoNearest();
        EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), Case.Id);
    }
    // An empty key matches the first record.
    Table.Last();
    Table.SetKey();
    EXPECT_TRUE(Table.GotoKey());
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 5);
}

TEST_F(FDTableTest, CachedUpdatesWaitForApplyUpdates) {
    Table.SetIndexFieldNames(QStringLiteral("id"));
    Table.SetCachedUpdates(true);
    Table.Open();
    ASSERT_TRUE(Table.FindKey({3}));
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("mudado"));
    Table.Post();
    // A second edit of the same record joins the first in the change log. Likewise, editing the
    // appended 9 changes the pending insert instead of adding an update.
    Table.Edit();
    Table.FieldByName(QStringLiteral("valor"))->Clear();
    Table.Post();
    Table.AppendRecord({9, QStringLiteral("novo")});
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("novo2"));
    Table.Post();
    Table.AppendRecord({10, QStringLiteral("some")});
    Table.Delete();
    ASSERT_TRUE(Table.FindKey({1}));
    Table.Delete();
    ASSERT_TRUE(Table.FindKey({2}));
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("apagado"));
    Table.Post();
    // Record 2 was edited before it was deleted, and what remains in the log is the delete alone.
    Table.Delete();
    // Edit of 3, insert of 9, deletes of 1 and 2 (the insert of 10 deleted again is no change).
    EXPECT_EQ(Table.ChangeCount(), 4);
    // The table shows its own view with the changes applied, records 3, 4, 5 and 9, while the
    // database still has the original five rows.
    EXPECT_EQ(Table.RecordCount(), 4);
    EXPECT_EQ(CountElsewhere(), 5);
    EXPECT_EQ(CountElsewhere(QStringLiteral("nome = 'mudado'")), 0);

    // What would lose them is refused.
    for (const auto& Refused : std::vector<std::function<void()>>{
             [&] { Table.SetIndexFieldNames(QStringLiteral("nome")); }, [&] { Table.Refresh(); },
             [&] { Table.SetRange({1}, {2}); }, [&] { Table.SetCachedUpdates(false); },
             [&] { Table.SetTableName(QStringLiteral("u")); }}) {
        // Each of these would read the table anew or give up the log, so it raises an error while
        // changes are pending. The count below confirms that a refusal leaves the log as it was.
        EXPECT_EQ(RaisedBy(Refused).FDCode(), fdcode::UpdatesPending);
    }
    EXPECT_EQ(Table.ChangeCount(), 4);

    // Returns the number of changes that failed, so 0 means that all four were written and
    // committed.
    EXPECT_EQ(Table.ApplyUpdates(), 0);
    EXPECT_FALSE(Table.UpdatesPending());
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_EQ(CountElsewhere(), 4);
    EXPECT_EQ(CountElsewhere(QStringLiteral("id = 3 AND nome = 'mudado' AND valor IS NULL")), 1);
    EXPECT_EQ(CountElsewhere(QStringLiteral("id = 9 AND nome = 'novo2'")), 1);
    EXPECT_EQ(CountElsewhere(QStringLiteral("id IN (1, 2, 10)")), 0);
    EXPECT_EQ(Ids(), QList<int>({3, 4, 5, 9}));

    // Emptying is logged as a delete of each record.
    Table.EmptyDataSet();
    EXPECT_TRUE(Table.IsEmpty());
    EXPECT_EQ(Table.ChangeCount(), 4);
    EXPECT_EQ(CountElsewhere(), 4);
    // Takes back the four logged deletes. The database was not touched by them, so the same
    // records come back.
    Table.CancelUpdates();
    EXPECT_EQ(Ids(), QList<int>({3, 4, 5, 9}));
    // Closing drops what is pending.
    Table.EmptyDataSet();
    Table.Close();
    EXPECT_FALSE(Table.UpdatesPending());
    Table.SetCachedUpdates(false);
    EXPECT_EQ(CountElsewhere(), 4);
}

TEST_F(FDTableTest, FailedCachedChangesStayPendingAndCancelUpdatesReadsTheTableAgain) {
    Table.SetIndexFieldNames(QStringLiteral("id"));
    Table.SetCachedUpdates(true);
    Table.Open();
    Table.AppendRecord({2, QStringLiteral("repetido")});  // the key 2 exists
    ASSERT_TRUE(Table.FindKey({3}));
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("ok"));
    Table.Post();

    // Past MaxErrors nothing is written.
    EXPECT_EQ(Table.ApplyUpdates(0), 1);
    EXPECT_FALSE(Table.LastUpdateError().isEmpty());
    EXPECT_EQ(Table.ChangeCount(), 2);
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_EQ(CountElsewhere(QStringLiteral("nome = 'ok'")), 0);
    // Within it the others are written and the failed one stays.
    EXPECT_EQ(Table.ApplyUpdates(), 1);
    EXPECT_EQ(Table.ChangeCount(), 1);
    EXPECT_EQ(CountElsewhere(QStringLiteral("id = 3 AND nome = 'ok'")), 1);

    // Cancelling, an edit in progress too, shows the table as the database has it.
    ASSERT_TRUE(Table.FindKey({4}));
    Table.Edit();
    Table.FieldByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("perdido"));
    // Throws away the edit in progress and the pending insert, then reads the table again and
    // returns to the record it was on, id 4.
    Table.CancelUpdates();
    EXPECT_FALSE(Table.UpdatesPending());
    EXPECT_EQ(Table.FieldByName(QStringLiteral("id"))->AsInteger(), 4);
    EXPECT_EQ(Table.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("n4"));
    EXPECT_EQ(Ids(), QList<int>({1, 2, 3, 4, 5}));
    ASSERT_TRUE(Table.FindKey({3}));
    EXPECT_EQ(Table.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("ok"));
}

TEST_F(FDTableTest, SaveToFileWritesTheStorageTheFormatOrTheExtensionNames) {
    Db.ExecSQL(QStringLiteral("UPDATE t SET quando = '2024-03-05 10:20:30', dados = x'00ff' WHERE id = 1"));
    Table.SetIndexFieldNames(QStringLiteral("id"));
    Table.Open();
    // An open start and an end of 2 leave the records 1 and 2. What is saved is what the table
    // shows, so the files below hold two records and not five.
    Table.SetRange({}, {2});
    const QString Base = testutil::TempPath(QStringLiteral("tabela"));

    // XML and binary: the client dataset's packets, read back with every value.
    for (const char* Ext : {".xml", ".bin", ".adb"}) {
        SCOPED_TRACE(Ext);
        // ".adb" is written in a form that the client dataset can load, just like ".bin". Saving
        // must also leave the table on its first record, because the valor read back is compared
        // with the table's current one.
        Table.SaveToFile(Base + QString::fromLatin1(Ext));
        TClientDataSet Back;
        Back.LoadFromFile(Base + QString::fromLatin1(Ext));
        ASSERT_EQ(Back.RecordCount(), 2);
        Back.First();
        EXPECT_EQ(Back.FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("n1"));
        EXPECT_EQ(Back.FieldByName(QStringLiteral("valor"))->AsString(), Table.FieldByName(QStringLiteral("valor"))->AsString());
        EXPECT_EQ(Back.FieldByName(QStringLiteral("dados"))->AsBytes(), QByteArray("\x00\xff", 2));
    }
    QFile Xml(Base + QStringLiteral(".xml"));
    ASSERT_TRUE(Xml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Xml.readAll().contains("encoding=\"UTF-8\""));

    // The extension is matched without regard to case.
    Table.SaveToFile(Base + QStringLiteral(".JSON"));
    QFile Json(Base + QStringLiteral(".JSON"));
    ASSERT_TRUE(Json.open(QIODevice::ReadOnly));
    const QJsonObject Doc = QJsonDocument::fromJson(Json.readAll()).object();
    EXPECT_EQ(Doc.value(QStringLiteral("table")).toString(), QStringLiteral("t"));
    const QJsonArray Fields = Doc.value(QStringLiteral("fields")).toArray();
    ASSERT_EQ(Fields.size(), 5);
    EXPECT_EQ(Fields[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("nome"));
    EXPECT_EQ(Fields[1].toObject().value(QStringLiteral("size")).toInt(), 40);
    const QJsonArray Rows = Doc.value(QStringLiteral("rows")).toArray();
    ASSERT_EQ(Rows.size(), 2);
    // Shows how values are written: an amount as text with a point, so no digits are lost in a
    // floating number, a time in ISO form with milliseconds, and a blob in Base64, where the bytes
    // 00 ff give "AP8=".
    EXPECT_EQ(Rows[0].toArray(), QJsonArray({1, QStringLiteral("n1"), QStringLiteral("1.5"),
                                              QStringLiteral("2024-03-05T10:20:30.000"), QStringLiteral("AP8=")}));
    EXPECT_TRUE(Rows[1].toArray()[3].isNull());

    // A format named wins over the extension; an extension that names none raises.
    Table.SaveToFile(Base + QStringLiteral(".dat"), sfXML);
    TClientDataSet Back;
    Back.LoadFromFile(Base + QStringLiteral(".dat"));
    EXPECT_EQ(Back.RecordCount(), 2);
    // The format is settled before the file is opened, so a refused name leaves no empty file
    // behind.
    EXPECT_EQ(RaisedBy([&] { Table.SaveToFile(Base + QStringLiteral(".txt")); }).FDCode(), fdcode::StorageFormat);
    EXPECT_FALSE(QFile::exists(Base + QStringLiteral(".txt")));
    Table.Close();
    EXPECT_THROW(Table.SaveToFile(Base + QStringLiteral(".xml")), EDatabaseError);
}

TEST_F(FDTableTest, EmptyDataSetDeletesTheRecordsTheTableShows) {
    Table.SetIndexFieldNames(QStringLiteral("id"));
    Table.Open();
    // Limits the table to records 2 and 3. EmptyDataSet deletes what is shown, so three rows
    // remain in the database, and cancelling the range brings them into view.
    Table.SetRange({2}, {3});
    Table.EmptyDataSet();
    EXPECT_TRUE(Table.IsEmpty());
    EXPECT_FALSE(Db.InTransaction());
    EXPECT_EQ(CountElsewhere(), 3);
    Table.CancelRange();
    EXPECT_EQ(Ids(), QList<int>({1, 4, 5}));
    Table.EmptyDataSet();
    EXPECT_EQ(CountElsewhere(), 0);
    Table.Close();
    Table.FetchOptions()->SetUnidirectional(true);
    Table.Open();
    // A forward-only table cannot be modified, so emptying it is refused.
    EXPECT_THROW(Table.EmptyDataSet(), EDatabaseError);
}


// --- On PostgreSQL (the server of scripts/test-env) ----------------------------------------------------

class FDComponentsPGTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int Counter = 0;
        // The process id keeps parallel runs on the same server apart, and the counter does the
        // same for the tests within one run.
        Schema = QStringLiteral("fd_%1_%2").arg(getpid()).arg(++Counter);
        const TDriverParams Server = drivertest::PGServerParams();
        QStringList Lines;
        for (const char* Name : {"DriverID", "Server", "Port", "Database", "User_Name", "Password"}) {
            Lines << QString::fromLatin1(Name) + QLatin1Char('=') + Server.Value(QString::fromLatin1(Name));
        }
        Db.Params()->SetText(Lines.join(u'\n'));
        // Runs before the handler is set, on a first connection without a search path, since the
        // schema has to exist first.
        Db.ExecSQL(QStringLiteral("CREATE SCHEMA ") + Schema);
        Db.AfterConnect = [this](TObject*) { Db.ExecSQL(QStringLiteral("SET search_path TO ") + Schema); };
        // The close makes the next ExecSQL connect again, and that connect fires the handler. From
        // then on, each reconnect selects the schema too, so the tests can write plain "t".
        Db.Close();
        // Two statements in one call; the text goes to the server in one piece.
        Db.ExecSQL(QStringLiteral("CREATE TABLE t (id integer CONSTRAINT pk_t PRIMARY KEY, nome varchar(40), "
                                  "valor numeric(15,2)); "
                                  "INSERT INTO t VALUES (1, 'n1', 1.5), (2, 'n2', NULL), (3, 'n3', 3.5)"));
    }
    void TearDown() override {
        // The handler is removed before closing, so the connection opened for the DROP no longer
        // selects the schema about to be dropped. CASCADE also removes the functions and triggers
        // that the tests created.
        Db.AfterConnect = nullptr;
        Db.Close();
        Db.ExecSQL(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(Schema));
    }
    std::unique_ptr<TFDQuery> Query(const QString& SQL) {
        auto Q = std::make_unique<TFDQuery>();
        Q->SetConnection(&Db);
        Q->SQL()->SetText(SQL);
        return Q;
    }
    QString Schema;
    TFDConnection Db;
};

TEST_F(FDComponentsPGTest, CastsAndProcedureBodiesReachTheServerAsWritten) {
    // "::" stays a cast in parameterised texts.
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("UPDATE t SET nome = :N::text || id::text WHERE id >= :A::int"),
                         {QStringLiteral("x"), 2}),
              2);
    // A single colon marks the parameter and the double one after it is the cast, so :P::integer
    // is the parameter P. 41 + 1 gives the 42 checked below.
    auto Q = Query(QStringLiteral("SELECT nome, :P::integer + 1 AS p FROM t WHERE id = 3"));
    Q->ParamByName(QStringLiteral("P"))->SetAsInteger(41);
    Q->Open();
    EXPECT_EQ(Q->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral("x3"));
    EXPECT_EQ(Q->FieldByName(QStringLiteral("p"))->AsInteger(), 42);
    Q->Close();
    // Direct execution parses nothing: ":=" and NEW. in a body, a literal ':NEW.A'.
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("CREATE FUNCTION tg() RETURNS trigger AS $$ BEGIN NEW.nome := ':NEW.A'; "
                                        "RETURN NEW; END $$ LANGUAGE plpgsql")),
              0);
    Db.ExecSQL(QStringLiteral("CREATE TRIGGER tt BEFORE INSERT ON t FOR EACH ROW EXECUTE FUNCTION tg()"));
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("INSERT INTO t (id) VALUES (9)")), 1);
    // The block updates row 9, but PostgreSQL reports no row count for DO, so the result is 0. The
    // query that follows shows that the update took place.
    EXPECT_EQ(Db.ExecSQL(QStringLiteral("do $$ begin update t set valor = 0 where nome = ':NEW.A'; end $$")), 0);
    Q->SQL()->SetText(QStringLiteral("SELECT nome, valor FROM t WHERE id = 9"));
    Q->Open();
    EXPECT_EQ(Q->FieldByName(QStringLiteral("nome"))->AsString(), QStringLiteral(":NEW.A"));
    EXPECT_EQ(Q->FieldByName(QStringLiteral("valor"))->AsCurrency(), Currency(0));
}

TEST_F(FDComponentsPGTest, ReadOnlyTransactionsAndServerErrorsKeepTheServersText) {
    Db.TxOptions()->ReadOnly = true;
    auto Insert = Query(QStringLiteral("INSERT INTO t (id) VALUES (:ID)"));
    Insert->ParamByName(QStringLiteral("ID"))->SetAsInteger(7);
    const auto ReadOnly = RaisedBy<EFDDBEngineException>([&] { Insert->ExecSQL(); });
    EXPECT_EQ(ReadOnly.Message(), QStringLiteral("cannot execute INSERT in a read-only transaction"));
    EXPECT_EQ(ReadOnly.Errors(0).SQLState, QStringLiteral("25006"));
    EXPECT_FALSE(Db.InTransaction());
    Db.TxOptions()->ReadOnly = false;
    Insert->ParamByName(QStringLiteral("ID"))->SetAsInteger(1);
    const auto Duplicate = RaisedBy<EFDDBEngineException>([&] { Insert->ExecSQL(); });
    EXPECT_EQ(Duplicate.Kind(), ekUKViolated);
    // The server's main message and its detail line are joined by a carriage return and line feed,
    // without the component prefix.
    EXPECT_EQ(Duplicate.Message(),
              QStringLiteral("duplicate key value violates unique constraint \"pk_t\"\r\nKey (id)=(1) already exists."));
    EXPECT_EQ(Duplicate.Errors(0).ObjName, QStringLiteral("pk_t"));
    // PostgreSQL refuses further statements in a transaction that has met an error until it is
    // rolled back. If the automatic one were left open, the insert below would fail for that
    // reason.
    EXPECT_FALSE(Db.InTransaction());
    // The failed automatic transaction was rolled back: the next statement runs.
    Insert->ParamByName(QStringLiteral("ID"))->SetAsInteger(7);
    EXPECT_EQ(Insert->ExecSQL(), 1);
}

TEST_F(FDComponentsPGTest, NumericMapsToDoubleAndSortOptionsPutNullsFirst) {
    TFDMapRule* Rule = Db.FormatOptions()->MapRules()->Add();
    // Here numeric(15,2) arrives as dtFmtBCD, whereas the SQLite tests map the same declaration
    // from dtBCD. A rule written for one backend may therefore not match on the other.
    Rule->SourceDataType = dtFmtBCD;
    Rule->TargetDataType = dtDouble;
    auto Q = Query(QStringLiteral("SELECT valor FROM t ORDER BY id"));
    Q->Open();
    EXPECT_EQ(Q->FieldByName(QStringLiteral("valor"))->DataType(), ftFloat);
    EXPECT_DOUBLE_EQ(Q->FieldByName(QStringLiteral("valor"))->AsFloat(), 1.5);
    Q->Close();
    Db.FormatOptions()->MapRules()->Clear();
    // The rules are applied at each Open: with the list cleared, the same query now gives the
    // unmapped type.
    Q->Open();
    EXPECT_EQ(Q->FieldByName(QStringLiteral("valor"))->DataType(), ftFMTBcd);
    Q->Close();
    TFDTable Table;
    Table.SetConnection(&Db);
    Table.SetTableName(QStringLiteral("t"));
    for (const bool NullFirst : {false, true}) {
        SCOPED_TRACE(NullFirst);
        Db.FormatOptions()->SortOptions = NullFirst ? TFDSortOptions{soNullFirst} : TFDSortOptions{};
        Table.SetIndexFieldNames(QStringLiteral("valor"));
        Table.Open();
        QList<int> Ids;
        for (; !Table.Eof(); Table.Next()) {
            Ids << Table.FieldByName(QStringLiteral("id"))->AsInteger();
        }
        // Row 2 has the null valor. PostgreSQL itself sorts nulls last in ascending order, which
        // gives 1, 3, 2; the option has to move row 2 to the front.
        EXPECT_EQ(Ids, NullFirst ? QList<int>({2, 1, 3}) : QList<int>({1, 3, 2}));
        Table.Close();
        Table.SetIndexFieldNames(QString());
    }
}

TEST_F(FDComponentsPGTest, AStoredProcedureIsAFunctionWithOutputParameters) {
    Db.ExecSQL(QStringLiteral("CREATE FUNCTION calc(a integer, b varchar, OUT soma integer, OUT texto varchar) "
                              "AS $$ SELECT a + 1, b || '!' $$ LANGUAGE sql"));
    TFDStoredProc Proc;
    Proc.SetConnection(&Db);
    Proc.SetStoredProcName(QStringLiteral("calc"));
    Proc.Params()->CreateParam(ftInteger, QStringLiteral("a"), ptInput)->SetAsInteger(41);
    Proc.Params()->CreateParam(ftString, QStringLiteral("b"), ptInput)->SetAsString(QStringLiteral("oi"));
    // The outputs are declared in the reverse order of the function and without a type. They are
    // filled by name, so soma gets 42 and texto "oi!" all the same.
    Proc.Params()->CreateParam(ftUnknown, QStringLiteral("texto"), ptOutput);
    Proc.Params()->CreateParam(ftUnknown, QStringLiteral("soma"), ptOutput);
    Proc.ExecProc();
    EXPECT_EQ(Proc.ParamByName(QStringLiteral("soma"))->AsInteger(), 42);
    EXPECT_EQ(Proc.ParamByName(QStringLiteral("texto"))->AsString(), QStringLiteral("oi!"));
    EXPECT_FALSE(Db.InTransaction());
    // The same function can be opened as a dataset, where its outputs are the fields of a single
    // row.
    Proc.Open();
    EXPECT_EQ(Proc.FieldByName(QStringLiteral("soma"))->AsInteger(), 42);
}

// --- On Firebird (embedded files in TARNEX_TEST_FB_DIR) -----------------------------------------------

class FDComponentsFBTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        File = testutil::RequireEnv("TARNEX_TEST_FB_DIR") +
               QStringLiteral("/fd_%1_%2.fdb").arg(getpid()).arg(QString::fromLatin1(Info->name()));
        // A file left by an earlier run that stopped halfway would make the creation below fail.
        QFile::remove(File);
        // Creates the database through a driver session that is not kept. Db then connects to the
        // existing file with another character set, UTF8, than the WIN1252 it was created with.
        Connect({{QStringLiteral("DriverID"), QStringLiteral("FB")}, {QStringLiteral("Database"), File},
                 {QStringLiteral("User_Name"), QStringLiteral("SYSDBA")},
                 {QStringLiteral("CreateDatabase"), QStringLiteral("True")},
                 {QStringLiteral("CharacterSet"), QStringLiteral("WIN1252")}});
        Db.Params()->SetText(QStringLiteral("DriverID=FB\nUser_Name=SYSDBA\nCharacterSet=UTF8\nDatabase=") + File);
        Db.ExecSQL(QStringLiteral("create table t (id integer not null primary key, nome varchar(40), "
                                  "valor numeric(15,2), codigoempresa numeric(4,0), quando timestamp)"));
        Db.ExecSQL(QStringLiteral("insert into t (id, nome, valor, codigoempresa) values (1, 'n1', 1234.56, 7)"));
    }
    void TearDown() override {
        // The file is closed before it is removed, so the embedded engine no longer holds it.
        Db.Close();
        QFile::remove(File);
    }
    std::unique_ptr<TFDQuery> Query(const QString& SQL) {
        auto Q = std::make_unique<TFDQuery>();
        Q->SetConnection(&Db);
        Q->SQL()->SetText(SQL);
        return Q;
    }
    QString File;
    TFDConnection Db;
};

TEST_F(FDComponentsFBTest, NumericOpensThroughTheMapRulesAndTimestampsKeepTheirTime) {
    TFDMapRule* Empresa = Db.FormatOptions()->MapRules()->Add();
    Empresa->SourceDataType = dtBCD;
    Empresa->TargetDataType = dtInt16;
    // This rule has to come before the general one. Both fit codigoempresa, and the first match
    // wins; in the other order the column would become an FMTBcd field instead of a small integer.
    Empresa->NameMask = QStringLiteral("CODIGOEMPRESA%");
    TFDMapRule* Exact = Db.FormatOptions()->MapRules()->Add();
    Exact->SourceDataType = dtBCD;
    Exact->TargetDataType = dtFmtBCD;
    const TDateTime Stamp = rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 250);
    auto Update = Query(QStringLiteral("update t set quando = :Q where id = 1"));
    Update->ParamByName(QStringLiteral("Q"))->SetAsDateTime(Stamp);
    EXPECT_EQ(Update->ExecSQL(), 1);
    auto Q = Query(QStringLiteral("select valor, codigoempresa, quando from t"));
    Q->Open();
    // Firebird stores unquoted names in upper case, so the fields are asked for in that form.
    auto* Valor = dynamic_cast<TFMTBCDField*>(Q->FieldByName(QStringLiteral("VALOR")));
    ASSERT_NE(Valor, nullptr);
    EXPECT_EQ(Valor->Precision(), 15);
    EXPECT_EQ(Valor->Size(), 2);
    EXPECT_EQ(rtl::BcdToStr(Valor->AsBCD()), QStringLiteral("1234,56"));
    EXPECT_EQ(Q->FieldByName(QStringLiteral("CODIGOEMPRESA"))->DataType(), ftSmallint);
    EXPECT_EQ(Q->FieldByName(QStringLiteral("CODIGOEMPRESA"))->AsInteger(), 7);
    EXPECT_EQ(Q->FieldByName(QStringLiteral("QUANDO"))->DataType(), ftTimeStamp);
    EXPECT_NEAR(Q->FieldByName(QStringLiteral("QUANDO"))->AsDateTime().Value, Stamp.Value, 1e-8);
}

TEST_F(FDComponentsFBTest, ParamTypeChangesRaise338AndReadOnlyRefusesWrites) {
    auto Q = Query(QStringLiteral("select id from t where nome = :NOME"));
    Q->ParamByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("n1"));
    Q->Open();
    Q->Close();
    Q->ParamByName(QStringLiteral("NOME"))->SetAsInteger(1);
    // The same check as on SQLite, with the driver part of the prefix changed to FB.
    EXPECT_EQ(RaisedBy([&] { Q->Open(); }).Message(),
              QStringLiteral("[Tarnex][FB]-338. Param [NOME] type changed from [ftString] to [ftInteger]. "
                             "Query must be reprepared."));
    Db.TxOptions()->ReadOnly = true;
    const auto E = RaisedBy<EFDDBEngineException>([&] { Db.ExecSQL(QStringLiteral("delete from t")); });
    // Just the beginning is compared, since the engine may follow its first line with more text.
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("attempted update during read-only transaction")))
        << E.Message().toStdString();
    EXPECT_FALSE(Db.InTransaction());
}

TEST_F(FDComponentsFBTest, DirectBlocksKeepTheirColonsAndProceduresReturnOutputParameters) {
    // Inside the block ":n" is a variable of the block and not a parameter. ExecSQL without values
    // sends the text as it stands, so the block counts one row and writes "bloco1".
    Db.ExecSQL(QStringLiteral("execute block as declare n integer; begin select count(*) from t into :n; "
                              "if (n > 0) then update t set nome = 'bloco' || :n; end"));
    auto Q = Query(QStringLiteral("select nome from t"));
    Q->Open();
    EXPECT_EQ(Q->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("bloco1"));
    Q->Close();
    Db.ExecSQL(QStringLiteral("create procedure calc (a integer, b varchar(10)) returns (soma integer, texto varchar(20)) "
                              "as begin soma = a + 1; texto = b || '!'; end"));
    TFDStoredProc Proc;
    Proc.SetConnection(&Db);
    Proc.SetStoredProcName(QStringLiteral("calc"));
    Proc.Params()->CreateParam(ftInteger, QStringLiteral("A"), ptInput)->SetAsInteger(41);
    Proc.Params()->CreateParam(ftString, QStringLiteral("B"), ptInput)->SetAsString(QStringLiteral("oi"));
    // As on PostgreSQL, the outputs are untyped and in reverse order, and are found by name.
    Proc.Params()->CreateParam(ftUnknown, QStringLiteral("TEXTO"), ptOutput);
    Proc.Params()->CreateParam(ftUnknown, QStringLiteral("SOMA"), ptOutput);
    Proc.ExecProc();
    EXPECT_EQ(Proc.ParamByName(QStringLiteral("SOMA"))->AsInteger(), 42);
    EXPECT_EQ(Proc.ParamByName(QStringLiteral("TEXTO"))->AsString(), QStringLiteral("oi!"));
    EXPECT_FALSE(Db.InTransaction());
}

}  // namespace

// --- Lock waits of a direct ExecSQL ---------------------------------------------------------------

// Two connections on one row of a server: one holds it in an explicit transaction, the other
// updates it with a direct ExecSQL outside any transaction, its options' Wait as each case says.
// Without wait the statement fails at once with the lock error; with it, it waits until the
// holder commits (then PostgreSQL updates the committed row; Firebird 3, read committed, answers
// with an update conflict).
TEST(FDLockWaitTest, ADirectExecSQLOutsideATransactionHonoursTheWaitOption) {
    struct TCase {
        const char* Kind;
        bool Wait;
        bool FailsAfterCommit;
    };
    // PostgreSQL and Firebird differ in the waiting case alone. After the holder commits,
    // PostgreSQL carries out the update, while Firebird reports a conflict.
    const TCase Cases[] = {{"PG", false, false}, {"PG", true, false}, {"FB", false, false}, {"FB", true, true}};
    const QString Schema = QStringLiteral("fd_lock_%1").arg(getpid());
    // The Firebird file lies in a directory that both the server and this process reach, because
    // the server creates the file and the test removes it.
    const QString FBFile = testutil::RequireEnv("TARNEX_TEST_FB_SERVER_DIR") +
                           QStringLiteral("/fd_lock_%1.fdb").arg(getpid());
    const auto Text = [&](const QString& Kind) {
        if (Kind == u"PG") {
            return drivertest::PGConnectionText();
        }
        const QString Server = testutil::RequireEnv("TARNEX_TEST_FB_SERVER");
        // The server setting has the form host/port: section 0 is the host and section 1 the port.
        return QStringLiteral("DriverID=FB\nServer=%1\nPort=%2\nDatabase=%3\nUser_Name=%4\nPassword=%5")
            .arg(Server.section(u'/', 0, 0), Server.section(u'/', 1, 1), FBFile,
                 testutil::RequireEnv("TARNEX_TEST_FB_USER"), testutil::RequireEnv("TARNEX_TEST_FB_PASSWORD"));
    };
    for (const QString& Kind : {QStringLiteral("PG"), QStringLiteral("FB")}) {
        TFDConnection Setup;
        Setup.Params()->SetText(Text(Kind));
        if (Kind == u"PG") {
            Setup.ExecSQL(QStringLiteral("create schema %1; create table %1.t (id integer primary key, nome varchar(20)); "
                                         "insert into %1.t values (1, 'a')")
                              .arg(Schema));
        } else {
            QFile::remove(FBFile);
            // Creation is asked for on this connection alone. The later ones build their
            // parameters from Text() again and open the existing file.
            Setup.Params()->Add(QStringLiteral("CreateDatabase=True"));
            Setup.Open();
            Setup.ExecSQL(QStringLiteral("create table t (id integer not null primary key, nome varchar(20))"));
            Setup.ExecSQL(QStringLiteral("insert into t values (1, 'a')"));
        }
    }
    // These connections do not set a search path, so on PostgreSQL the table has to be named with
    // its schema.
    const auto Table = [&](const QString& Kind) {
        return Kind == u"PG" ? Schema + QStringLiteral(".t") : QStringLiteral("t");
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Kind) + (Case.Wait ? " wait" : " no wait"));
        const QString Kind = QString::fromLatin1(Case.Kind);
        TFDConnection Holder;
        TFDConnection Other;
        Holder.Params()->SetText(Text(Kind));
        Other.Params()->SetText(Text(Kind));
        Other.TxOptions()->Wait = Case.Wait;
        // Connected before the row is locked, so that the time to connect does not count against
        // the limits measured below.
        Other.Open();
        Holder.StartTransaction();
        // The update stays uncommitted, and with it the lock on row 1, until Holder commits or
        // rolls back.
        Holder.ExecSQL(QStringLiteral("update %1 set nome = 'h' where id = 1").arg(Table(Kind)));
        std::promise<void> Started;
        // Runs the competing update on a thread of its own, as it may block. The result is empty
        // on success and holds the kind of the engine's error otherwise. An exception of another
        // type is kept by the future and comes out at Done.get().
        std::future<std::optional<TFDCommandExceptionKind>> Done = std::async(std::launch::async, [&] {
            Started.set_value();
            std::optional<TFDCommandExceptionKind> Failure;
            try {
                EXPECT_EQ(Other.ExecSQL(QStringLiteral("update %1 set nome = 'o' where id = 1").arg(Table(Kind))), 1);
            } catch (const EFDDBEngineException& E) {
                Failure = E.Kind();
            }
            return Failure;
        });
        // Waits until the thread is really running, so the time limits below measure the statement
        // and not the start of the thread.
        Started.get_future().wait();
        if (!Case.Wait) {
            // A statement that waited would stay blocked: the holder lets go after the bound.
            const bool AtOnce = Done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            EXPECT_TRUE(AtOnce) << "the statement waited for the lock";
            if (!AtOnce) {
                // Releases the row so that the blocked update can finish. Without this, Done.get()
                // below would wait for a lock that nobody lets go.
                Holder.Rollback();
            }
            EXPECT_EQ(Done.get(), std::optional(ekRecordLocked));
            if (Holder.InTransaction()) {
                Holder.Commit();
            }
        } else {
            // Still unfinished after 300 ms means that the statement is waiting. If it had failed
            // at once, the future would be ready by now.
            EXPECT_EQ(Done.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
                << "the statement did not wait for the lock";
            Holder.Commit();
            // Firebird's update conflict is reported as the same kind as a lock that was not
            // granted, so a caller can handle both in one place.
            EXPECT_EQ(Done.get(), Case.FailsAfterCommit ? std::optional(ekRecordLocked) : std::nullopt);
        }
        EXPECT_FALSE(Other.InTransaction());
        // The row as the last successful writer left it, and no lock left behind.
        TFDQuery Check;
        Check.SetConnection(&Holder);
        Check.SQL()->SetText(QStringLiteral("select nome from %1 where id = 1").arg(Table(Kind)));
        Check.Open();
        // "o" is expected just where the waiting update went through, on PostgreSQL with wait. In
        // the other three cases the holder's "h" is the last value committed.
        EXPECT_EQ(Check.Fields()->Fields(0)->AsString(),
                  Case.Wait && !Case.FailsAfterCommit ? QStringLiteral("o") : QStringLiteral("h"));
        // Ends the automatic transaction of the check before Other writes the row.
        Check.Close();
        // Proves that no lock is left on the row, even for the connection that does not wait, and
        // restores the starting value for the next case.
        EXPECT_EQ(Other.ExecSQL(QStringLiteral("update %1 set nome = 'a' where id = 1").arg(Table(Kind))), 1);
    }
    TFDConnection Cleanup;
    Cleanup.Params()->SetText(Text(QStringLiteral("PG")));
    // The connections of the cases were destroyed with each round of the loop, so nothing holds
    // the table or the file any longer.
    Cleanup.ExecSQL(QStringLiteral("drop schema %1 cascade").arg(Schema));
    QFile::remove(FBFile);
}
