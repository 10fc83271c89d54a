// The dataset provider between a query and a client dataset: packets, parameters, command text
// and metadata, on SQLite files, embedded Firebird (TARNEX_TEST_FB_DIR) and the PostgreSQL server
// of scripts/test-env (TARNEX_TEST_PG).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <atomic>

#include "platform/classes/StringList.h"
#include "platform/db/DBClient.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/db/Params.h"
#include "platform/db/Provider.h"
#include "platform/rtl/Variant.h"
#include "tests/db/DriverTestUtil.h"
#include "tests/support/TestUtil.h"

namespace {

// Together with the process id this makes a name like prov_4711_3 that no other test of this run
// uses. That matters most on the PostgreSQL server, where several test processes can share one
// database; the other two backends get a file of their own per test.
std::atomic<int> TableSerial{0};

using drivertest::DatabaseErrorOf;

// One backend: a connection and a table T (A integer key, NOME, N) of RowCount rows, A from 1,
// NOME "n<A>", N null for even A.
class ProviderTest : public ::testing::TestWithParam<const char*> {
protected:
    // Only the connection text depends on the backend; the table and its rows are then made by the
    // same SQL on all three. File stays empty for PostgreSQL, and TearDown uses that to tell that
    // there is no file to delete.
    void SetUp() override {
        const QString Kind = QString::fromLatin1(GetParam());
        const QString Base = QStringLiteral("prov_%1_%2").arg(getpid()).arg(++TableSerial);
        if (Kind == u"SQLite") {
            File = testutil::TempPath(Base + QStringLiteral(".sdb"));
            Db.Params()->SetText(QStringLiteral("DriverID=SQLite\nDatabase=") + File);
        } else if (Kind == u"FB") {
            File =
                testutil::RequireEnv("TARNEX_TEST_FB_DIR") + QLatin1Char('/') + Base + QStringLiteral(".fdb");
            Db.Params()->SetText(drivertest::NewFBDatabase(File));
        } else {
            Db.Params()->SetText(drivertest::PGConnectionText());
        }
        // The name goes unquoted into the SQL. Firebird folds it to upper case and PostgreSQL to
        // lower case, so tests that compare names bring both sides to one case instead of relying
        // on this spelling.
        Table = Base.toUpper();
        Db.ExecSQL(
            QStringLiteral("create table %1 (a integer not null primary key, nome varchar(40), n integer)")
                .arg(Table));
        Fill(RowCount);
    }
    // The client, the provider and the query go first, so no cursor is open on the table when it
    // is dropped and the connection closes. Only PostgreSQL needs the drop, since the other
    // backends lose the table with their file. The Connected check keeps a test that ended without
    // a session from failing here as well.
    void TearDown() override {
        Client.reset();
        Provider.reset();
        Query.reset();
        if (Db.Connected() && QString::fromLatin1(GetParam()) == u"PG")
            Db.ExecSQL(QStringLiteral("drop table %1").arg(Table));
        Db.Close();
        if (!File.isEmpty())
            QFile::remove(File);
    }
    // One parameterized insert runs for all the rows inside a single transaction, which spares a
    // commit per row. Row 3 gets NOME "n3" and N 30, row 4 gets "n4" and a null N. Expected values
    // all over the tests come from this rule.
    void Fill(int Rows) {
        TFDQuery Insert;
        Insert.SetConnection(&Db);
        Insert.SQL()->SetText(
            QStringLiteral("insert into %1 (a, nome, n) values (:a, :nome, :n)").arg(Table));
        Db.StartTransaction();
        for (int A = 1; A <= Rows; ++A) {
            Insert.ParamByName(QStringLiteral("a"))->SetAsInteger(A);
            Insert.ParamByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("n%1").arg(A));
            TParam* N = Insert.ParamByName(QStringLiteral("n"));
            // A null QVariant says nothing about its type, so the parameter is typed by hand
            // before the value is set; even rows could not be bound as integers otherwise.
            N->SetDataType(ftInteger);
            N->SetValue(A % 2 == 0 ? QVariant() : QVariant(A * 10));
            Insert.ExecSQL();
        }
        Db.Commit();
    }
    // Query, provider and a client dataset named for it by its owner.
    TClientDataSet& Make(const QString& SQL, Integer PacketRecords) {
        // Client and Provider are built with Owner as their owner but held by unique pointers, so
        // both go before Owner does. The query is replaced after the provider that reads it is
        // gone. A reference returned by an earlier call is dead from this line on.
        Client.reset();
        Provider.reset();
        Owner.reset();
        Query = std::make_unique<TFDQuery>();
        Query->SetConnection(&Db);
        Query->SQL()->SetText(SQL.arg(Table));
        Owner = std::make_unique<TComponent>();
        Provider = std::make_unique<TDataSetProvider>(Owner.get());
        // The client holds just this name and finds the provider among the components of the owner
        // they share. The name also shows up as the "Prov: " prefix of the provider's error
        // messages.
        Provider->SetName(QStringLiteral("Prov"));
        Provider->SetDataSet(Query.get());
        Client = std::make_unique<TClientDataSet>(Owner.get());
        Client->SetProviderName(QStringLiteral("Prov"));
        Client->SetPacketRecords(PacketRecords);
        return *Client;
    }

    // The count is even, so the last row has a null N. The packet sizes in the tests are also
    // chosen against it: 50 divides it evenly, 400 leaves a last packet of 200.
    static constexpr int RowCount = 1000;
    QString File;
    QString Table;
    TFDConnection Db;
    std::unique_ptr<TFDQuery> Query;
    std::unique_ptr<TComponent> Owner;
    std::unique_ptr<TDataSetProvider> Provider;
    std::unique_ptr<TClientDataSet> Client;
};

TEST_P(ProviderTest, PacketsComeOnDemandFromOneCursor) {
    TClientDataSet& C = Make(QStringLiteral("select * from %1 order by a"), 50);
    C.Open();
    EXPECT_EQ(C.RecordCount(), 50);
    EXPECT_FALSE(C.ProviderEOF());
    // The source stays open on row 51 between packets.
    EXPECT_TRUE(Query->Active());
    EXPECT_EQ(Query->FieldByName(QStringLiteral("a"))->AsInteger(), 51);
    // Moving 49 rows on from row 1 lands on row 50, the last one loaded, and loads nothing. It is
    // the Next after it, stepping past the loaded rows, that asks for the second packet and makes
    // the count 100.
    C.MoveBy(49);
    EXPECT_EQ(C.RecordCount(), 50);
    C.Next();
    EXPECT_EQ(C.FieldByName(QStringLiteral("A"))->AsInteger(), 51);
    EXPECT_EQ(C.RecordCount(), 100);
    // Asking for a packet directly returns the number of rows it added and leaves the cursor
    // alone: the count goes from 100 to 150 while A still reads 51.
    EXPECT_EQ(C.GetNextPacket(), 50);
    EXPECT_EQ(C.RecordCount(), 150);
    EXPECT_EQ(C.FieldByName(QStringLiteral("A"))->AsInteger(), 51);
    C.Last();
    EXPECT_EQ(C.RecordCount(), RowCount);
    EXPECT_TRUE(C.ProviderEOF());
    EXPECT_EQ(C.FieldByName(QStringLiteral("A"))->AsInteger(), RowCount);
    // Row 1000 is even, so its N was stored as null; this shows that nulls survive the way through
    // a later packet too.
    EXPECT_TRUE(C.FieldByName(QStringLiteral("N"))->IsNull());
    EXPECT_EQ(C.GetNextPacket(), 0);
    // Once every row is sent the source closes.
    EXPECT_FALSE(Query->Active());
    // A new open starts from the first row again.
    C.Close();
    C.Open();
    EXPECT_EQ(C.RecordCount(), 50);
    EXPECT_EQ(C.FieldByName(QStringLiteral("A"))->AsInteger(), 1);
}

TEST_P(ProviderTest, PacketRecordsAllNoneAndWithoutFetchOnDemand) {
    struct Case {
        Integer PacketRecords;
        bool FetchOnDemand;
        Integer AfterOpen;
        bool EofAfterOpen;
        Integer AfterLast;
    };
    // A size of -1 takes all rows at open, so the end is known at once. A size of 0 brings the
    // three fields and no rows, and Last does not change that. With 50 and no fetch on demand,
    // Last stops at the loaded rows. With 400, Last pulls 400 and then 200 more to reach 1000.
    const Case Cases[] = {{-1, true, RowCount, true, RowCount},
                          {0, true, 0, false, 0},
                          {50, false, 50, false, 50},
                          {400, true, 400, false, RowCount}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.PacketRecords);
        // Make replaces the client, the provider and the query on each pass, so no case sees rows
        // or settings of the one before it.
        TClientDataSet& C = Make(QStringLiteral("select * from %1 order by a"), K.PacketRecords);
        C.SetFetchOnDemand(K.FetchOnDemand);
        C.Open();
        EXPECT_EQ(C.FieldCount(), 3);
        EXPECT_EQ(C.RecordCount(), K.AfterOpen);
        EXPECT_EQ(C.ProviderEOF(), K.EofAfterOpen);
        C.Last();
        EXPECT_EQ(C.RecordCount(), K.AfterLast);
    }
}

TEST_P(ProviderTest, ParamsGoToTheQueryAndCommandTextNeedsPermission) {
    TClientDataSet& C = Make(QStringLiteral("select * from %1 where a <= :lim order by a"), -1);
    // The parameter is created on the client, not on the query. Opening sends it along with the
    // request and it is matched to :lim, so the rows with A from 1 to 7 come back.
    C.Params()->CreateParam(ftInteger, QStringLiteral("lim"), ptInput)->SetAsInteger(7);
    C.Open();
    EXPECT_EQ(C.RecordCount(), 7);

    C.Close();
    // Setting the command text does not fail by itself. The provider refuses it when the client
    // opens, and the client stays closed.
    C.SetCommandText(QStringLiteral("select a from %1 where a > 990").arg(Table));
    EXPECT_EQ(DatabaseErrorOf([&] { C.Open(); }),
              QStringLiteral("Prov: Alteração de CommandText não permitida"));
    EXPECT_FALSE(C.Active());

    Provider->SetOptions(TProviderOptions{poAllowCommandText});
    // The parameter lim belongs to the first statement and the new one has no marker for it, so
    // the list is emptied before the open. Rows 991 to 1000 make the ten expected, with A as the
    // single field.
    C.Params()->Clear();
    C.Open();
    EXPECT_EQ(C.RecordCount(), 10);
    EXPECT_EQ(C.FieldCount(), 1);
}

TEST_P(ProviderTest, EventsCarryOwnerData) {
    TClientDataSet& C = Make(QStringLiteral("select * from %1 order by a"), 100);
    QStringList Seen;
    // One value makes the round trip. The client sets "do cliente", the provider's before handler
    // reads that and puts "do provedor" in its place, and both after handlers see the replacement.
    // The client's before handler records nothing, so three entries are expected.
    C.BeforeGetRecords = [&](TObject*, QVariant& Data) { Data = QStringLiteral("do cliente"); };
    Provider->BeforeGetRecords = [&](TObject*, QVariant& Data) {
        Seen << QStringLiteral("before ") + Data.toString();
        Data = QStringLiteral("do provedor");
    };
    Provider->AfterGetRecords = [&](TObject*, QVariant& Data) {
        Seen << QStringLiteral("after ") + Data.toString();
    };
    C.AfterGetRecords = [&](TObject*, QVariant& Data) {
        Seen << QStringLiteral("client ") + Data.toString();
    };
    C.Open();
    EXPECT_EQ(Seen, (QStringList{QStringLiteral("before do cliente"), QStringLiteral("after do provedor"),
                                 QStringLiteral("client do provedor")}));
}

TEST_P(ProviderTest, MetadataGivesDefaultOrderAndPrimaryKey) {
    TClientDataSet& C = Make(QStringLiteral("select nome, a from %1 order by a"), 10);
    // The query's own answer is none: a descendant names the order.
    struct TOrderedQuery : TFDQuery {
        QString PSGetDefaultOrder() override { return QStringLiteral("A:D"); }
    };
    auto Ordered = std::make_unique<TOrderedQuery>();
    Ordered->SetConnection(&Db);
    // The text is copied from Query, where Make has already put the table name in place of %1.
    Ordered->SQL()->SetText(Query->SQL()->Text());
    Provider->SetDataSet(Ordered.get());
    C.Open();
    const TIndexDef* Order = C.IndexDefs()->Find(QStringLiteral("DEFAULT_ORDER"));
    EXPECT_EQ(Order->Fields().toUpper(), QStringLiteral("A"));
    const TIndexDef* Key = C.IndexDefs()->Find(QStringLiteral("PRIMARY_KEY"));
    EXPECT_EQ(Key->Fields().toUpper(), QStringLiteral("A"));
    // The source sends rows by A and the default order asks for A descending, so choosing
    // PRIMARY_KEY by name makes the ascending order explicit. Last then has to bring in all the
    // packets of ten before it can stand on row 1000.
    C.SetIndexName(QStringLiteral("PRIMARY_KEY"));
    C.Last();
    EXPECT_EQ(C.FieldByName(QStringLiteral("A"))->AsInteger(), RowCount);
    // The packet's parameters are written with the data.
    EXPECT_TRUE(C.XMLData().contains(QStringLiteral("DEFAULT_ORDER=\"2\" PRIMARY_KEY=\"2\"")));
    C.Close();
    // Ordered is a local and dies at the end of the test, while the provider lives until TearDown.
    // The client is closed and the provider pointed back at Query first, so the provider is not
    // left with a destroyed dataset.
    Provider->SetDataSet(Query.get());
}

TEST_P(ProviderTest, KeyFlagsOfAJoinRefuseNoRows) {
    // The key of the origin table repeats in a join's rows: the index takes them all.
    TClientDataSet& C = Make(
        QStringLiteral("select x.* from %1 x cross join (select a from %1 where a <= 2) y order by x.a"), -1);
    C.Open();
    // Each of the 1000 rows is paired with the two rows of y, which makes 2000. In key order they
    // run 1, 1, 2, 2 and so on, so after First and Next the cursor is on the second row with A
    // equal to 1. An index that refused duplicates would show 2 there.
    EXPECT_EQ(C.RecordCount(), 2 * RowCount);
    C.SetIndexName(QStringLiteral("PRIMARY_KEY"));
    C.First();
    C.Next();
    EXPECT_EQ(C.FieldByName(QStringLiteral("A"))->AsInteger(), 1);
}

TEST_P(ProviderTest, ExecuteRunsTheStatementWithTheParams) {
    TClientDataSet& C = Make(QStringLiteral("update %1 set nome = :nome where a = :a"), -1);
    C.Params()->CreateParam(ftString, QStringLiteral("nome"), ptInput)->SetAsString(QStringLiteral("mudou"));
    C.Params()->CreateParam(ftInteger, QStringLiteral("a"), ptInput)->SetAsInteger(3);
    // Execute sends the client's parameters and runs the source's statement without opening a
    // result set. The outcome is read back with a separate query, since the client holds no rows
    // that could show it.
    C.Execute();
    TFDQuery Check;
    Check.SetConnection(&Db);
    Check.SQL()->SetText(QStringLiteral("select nome from %1 where a = 3").arg(Table));
    Check.Open();
    EXPECT_EQ(Check.Fields()->Fields(0)->AsString(), QStringLiteral("mudou"));
}

TEST_P(ProviderTest, ProviderNamesThatDoNotResolve) {
    TClientDataSet& C = Make(QStringLiteral("select * from %1"), -1);
    // Giving an unknown name is accepted here. It is looked up when the client opens, and that is
    // where the error comes from.
    C.SetProviderName(QStringLiteral("Outro"));
    EXPECT_EQ(DatabaseErrorOf([&] { C.Open(); }),
              QStringLiteral("Provedor de dados ou pacote de dados ausente"));
    // Without an owner nothing resolves either.
    TClientDataSet Orphan;
    Orphan.SetProviderName(QStringLiteral("Prov"));
    EXPECT_EQ(DatabaseErrorOf([&] { Orphan.Open(); }),
              QStringLiteral("Provedor de dados ou pacote de dados ausente"));
}

TEST_P(ProviderTest, ProviderObjectRowsOutliveTheProvider) {
    TClientDataSet C;
    {
        // Both the query and the provider live in this inner block. All four rows arrive during
        // Open, and when the block ends the provider's destruction clears the client's link to it.
        // The client must then work on the rows it holds, with nothing left to ask.
        TFDQuery Q;
        Q.SetConnection(&Db);
        Q.SQL()->SetText(
            QStringLiteral("select a, nome from %1 where a between 5 and 8 order by a").arg(Table));
        TDataSetProvider P;
        P.SetDataSet(&Q);
        C.SetProvider(&P);
        C.Open();
    }
    EXPECT_EQ(C.Provider(), nullptr);
    EXPECT_EQ(C.RecordCount(), 4);
    C.Last();
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("n8"));
}

// Catalog name columns keep the widths their structure files store: Firebird's CHAR(31) names as
// 31 wide characters, PostgreSQL's identifiers as 64 bytes.
TEST_P(ProviderTest, CatalogNameColumnsKeepTheirWidthsInPackets) {
    const QString Kind = QString::fromLatin1(GetParam());
    // On the two servers the statement reads the test table's own name from the catalog, through
    // the %1 that Make fills in. PostgreSQL stored that name in lower case, hence the lower()
    // around it. SQLite takes an ordinary column instead.
    const char* SQL = Kind == u"FB"   ? "select rdb$relation_name from rdb$relations where rdb$relation_name = '%1'"
                      : Kind == u"PG" ? "select table_name from information_schema.tables where table_name = lower('%1')"
                                      : "select nome from %1 where a = 1";
    // The widths of string.uni fields are in bytes at two per character: 31 characters give 62,
    // and the varchar(40) of NOME gives 80. The dollar sign cannot stand in an XML name, so
    // attrname carries it as _x0024_ and fieldname keeps the real column name.
    const char* Field = Kind == u"FB"   ? "<FIELD fieldname=\"RDB$RELATION_NAME\" attrname=\"RDB_x0024_RELATION_NAME\" "
                                          "fieldtype=\"string.uni\" WIDTH=\"62\""
                        : Kind == u"PG" ? "<FIELD attrname=\"table_name\" fieldtype=\"string\" WIDTH=\"64\""
                                        : "<FIELD attrname=\"nome\" fieldtype=\"string.uni\" WIDTH=\"80\"";
    TClientDataSet& C = Make(QString::fromLatin1(SQL), -1);
    C.Open();
    ASSERT_EQ(C.RecordCount(), 1);
    const QString Xml = C.XMLData();
    EXPECT_TRUE(Xml.contains(QString::fromLatin1(Field))) << Xml.toStdString();
    TClientDataSet Back;
    Back.SetXMLData(Xml);
    // The value is trimmed because a Firebird CHAR column comes padded with blanks, and raised to
    // upper case because PostgreSQL stored the table name in lower case.
    EXPECT_EQ(Back.Fields()->Fields(0)->AsString().trimmed().toUpper(), Kind == u"SQLite" ? QStringLiteral("N1") : Table);
}

TEST_P(ProviderTest, StatementsOfTheProviderSupport) {
    Make(QStringLiteral("select * from %1 order by a"), -1);
    // The statements are run through the interface of the query itself, with neither the client
    // nor the provider taking part. Make is called just to get a query with its SQL set.
    IProviderSupport& PS = *Query;
    EXPECT_EQ(PS.PSGetTableName().toUpper(), Table);
    EXPECT_TRUE(PS.PSIsSQLBased());
    TParams Values;
    // The value holds a question mark too, so a marker that was replaced by text instead of being
    // bound would show. No row has NOME equal to '?', so the update touches row 2 alone.
    Values.CreateParam(ftString, QStringLiteral("x"), ptInput)->SetAsString(QStringLiteral("n?"));
    Values.CreateParam(ftInteger, QStringLiteral("y"), ptInput)->SetAsInteger(2);
    // "?" inside quotes is text; markers bind by position.
    EXPECT_EQ(PS.PSExecuteStatement(
                  QStringLiteral("update %1 set nome = ? where a = ? or nome = '?'").arg(Table), &Values),
              1);
    std::unique_ptr<TDataSet> Rows;
    // Only the second value changes; the first still finds "n?", which row 2 now holds. The select
    // returns that row plus the 900 rows above 100, so 901 in all, and sorting by A puts row 2
    // first. With a third argument the call also hands over the result set, owned by Rows.
    Values.Items(1)->SetAsInteger(100);
    EXPECT_EQ(
        PS.PSExecuteStatement(
            QStringLiteral("select a from %1 where nome = ? or a > ? order by a").arg(Table), &Values, &Rows),
        RowCount - 100 + 1);
    ASSERT_TRUE(Rows);
    EXPECT_EQ(Rows->Fields()->Fields(0)->AsInteger(), 2);

    PS.PSStartTransaction();
    EXPECT_TRUE(PS.PSInTransaction());
    PS.PSExecuteStatement(QStringLiteral("delete from %1").arg(Table), nullptr);
    // False means roll back. The delete had emptied the table inside the transaction, so finding
    // all 1000 rows afterwards proves that the statement ran in it and not on its own.
    PS.PSEndTransaction(false);
    EXPECT_FALSE(PS.PSInTransaction());
    Query->Open();
    Query->Last();
    EXPECT_EQ(Query->RecNo(), RowCount);
}

// --- Applying changes ---------------------------------------------------------------------------------

class ApplyTest : public ProviderTest {
protected:
    QString NomeOf(int A) {
        TFDQuery Q;
        Q.SetConnection(&Db);
        Q.SQL()->SetText(QStringLiteral("select nome from %1 where a = %2").arg(Table).arg(A));
        Q.Open();
        return Q.IsEmpty() ? QStringLiteral("<none>") : Q.Fields()->Fields(0)->AsString();
    }
    // Another connection sets NOME of row A and commits.
    void ChangeElsewhere(int A, const QString& Nome) {
        TFDConnection Other;
        // The settings are copied but the session is a new one, so the change is made and
        // committed outside any transaction of Db. This is what makes it another user's change for
        // the client.
        Other.Params()->Assign(Db.Params());
        Other.ExecSQL(QStringLiteral("update %1 set nome = '%2' where a = %3").arg(Table, Nome).arg(A));
        Other.Close();
    }
    // The whole table comes in one packet, after which the source closes. No cursor of the fixture
    // is then open while a test writes to the table from a second connection.
    TClientDataSet& Opened() {
        TClientDataSet& C = Make(QStringLiteral("select * from %1 order by a"), -1);
        C.Open();
        return C;
    }
    void Edit(TClientDataSet& C, int A, const QString& Nome) {
        // An ASSERT leaves this helper and not the test that called it, so after a failed Locate
        // the test goes on and its later checks fail too.
        ASSERT_TRUE(C.Locate(QStringLiteral("A"), A));
        C.Edit();
        C.FieldByName(QStringLiteral("NOME"))->SetAsString(Nome);
        C.Post();
    }
};

TEST_P(ApplyTest, StatementsPerUpdateMode) {
    TClientDataSet& C = Opened();
    Edit(C, 2, QStringLiteral("x"));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 4));
    C.Delete();
    C.AppendRecord({5000, QStringLiteral("novo"), QVariant()});
    // The delta has four records. The edit of row 2 takes two, with the old values at 1 and the
    // new ones at 2; the delete of row 4 is at 3 and the insert of row 5000 at 4. The record
    // numbers in the cases below refer to this layout.
    std::unique_ptr<TClientDataSet> Delta = C.Delta();
    struct Case {
        Integer RecNo;
        TUpdateKind Kind;
        TUpdateMode Mode;
        const char* SQL;
        int Params;
    };
    // A null old value is written as "is null" and takes no parameter, as for N in rows 2 and 4.
    // So updating row 2 with upWhereAll needs three: the new NOME, the old A and the old NOME. The
    // key-only mode drops the comparison of NOME, and upWhereChanged compares the key and the
    // fields that were edited.
    const Case Cases[] = {
        {2, ukModify, upWhereAll, "update T set NOME = ? where A = ? and NOME = ? and N is null", 3},
        {2, ukModify, upWhereKeyOnly, "update T set NOME = ? where A = ?", 2},
        {2, ukModify, upWhereChanged, "update T set NOME = ? where A = ? and NOME = ?", 3},
        {3, ukDelete, upWhereAll, "delete from T where A = ? and NOME = ? and N is null", 2},
        {3, ukDelete, upWhereKeyOnly, "delete from T where A = ?", 1},
        {4, ukInsert, upWhereAll, "insert into T (A, NOME, N) values (?, ?, ?)", 3},
    };
    TSQLResolver Resolver(*Provider);
    for (const Case& K : Cases) {
        SCOPED_TRACE(K.SQL);
        Delta->SetRecNo(K.RecNo);
        TParams Values;
        const QString SQL = Resolver.StatementFor(*Delta, K.Kind, K.Mode, Values);
        // The search includes the blanks around T, so it finds the table name and not a letter T
        // inside a word.
        const QString Expected = QString::fromLatin1(K.SQL).replace(
            QStringLiteral(" T "), QLatin1Char(' ') + Table + QLatin1Char(' '));
        // Firebird returns the unquoted column names in upper case, so there the text must match
        // to the letter. The other two keep lower-case names and are compared without regard to
        // case.
        if (QString::fromLatin1(GetParam()) == u"FB")
            EXPECT_EQ(SQL, Expected);
        else
            EXPECT_EQ(SQL.toUpper(), Expected.toUpper());
        EXPECT_EQ(Values.Count(), K.Params);
    }
    // The old values travel as parameters, after the new ones.
    Delta->SetRecNo(2);
    TParams Values;
    Resolver.StatementFor(*Delta, ukModify, upWhereAll, Values);
    EXPECT_EQ(Values.Items(0)->AsString(), QStringLiteral("x"));
    EXPECT_EQ(Values.Items(1)->AsInteger(), 2);
    EXPECT_EQ(Values.Items(2)->AsString(), QStringLiteral("n2"));
}

TEST_P(ApplyTest, ChangesAreWrittenAndLeaveTheLog) {
    TClientDataSet& C = Opened();
    Edit(C, 2, QStringLiteral("dois"));
    Edit(C, 3, QStringLiteral("três"));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 4));
    C.Delete();
    C.AppendRecord({5000, QStringLiteral("novo"), 7});
    QStringList Events;
    // The provider sees the value that the client's own before handler sets further down. It is
    // read when the updates are applied, so the order in which the handlers are assigned here has
    // no effect.
    Provider->BeforeApplyUpdates = [&](TObject*, QVariant& Data) {
        Events << QStringLiteral("before ") + Data.toString();
    };
    Provider->AfterApplyUpdates = [&](TObject*, QVariant&) { Events << QStringLiteral("after"); };
    C.BeforeApplyUpdates = [&](TObject*, QVariant& Data) { Data = QStringLiteral("dados"); };
    // The kinds are recorded as numbers: 0 for a change, 2 for a delete and 1 for an insert. The
    // expected 0, 0, 2, 1 is the order in which the changes were made, so this also checks that
    // the log is applied in sequence.
    Provider->AfterUpdateRecord = [&](TObject*, TDataSet* Source, TClientDataSet*, TUpdateKind Kind) {
        EXPECT_EQ(Source, Query.get());
        Events << QString::number(static_cast<int>(Kind));
    };
    EXPECT_EQ(C.ApplyUpdates(0), 0);
    EXPECT_EQ(Events, (QStringList{QStringLiteral("before dados"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("after")}));
    EXPECT_EQ(C.ChangeCount(), 0);
    // One row was deleted and one appended, so the count is back at 1000.
    EXPECT_EQ(C.RecordCount(), RowCount);
    EXPECT_EQ(NomeOf(2), QStringLiteral("dois"));
    EXPECT_EQ(NomeOf(3), QStringLiteral("três"));
    EXPECT_EQ(NomeOf(4), QStringLiteral("<none>"));
    EXPECT_EQ(NomeOf(5000), QStringLiteral("novo"));
    EXPECT_FALSE(Db.InTransaction());
}

TEST_P(ApplyTest, ChangedByAnotherUserIsReconciled) {
    struct Case {
        TReconcileAction Action;
        const char* Stays;
        int ChangeCount;
    };
    // What differs is the client's row and its log. Skip keeps the edit pending, cancel goes back
    // to the value first loaded, and refresh takes the other user's value. Merge keeps the edit
    // but leaves nothing pending, and correct keeps the handler's new value pending. In none of
    // the cases does this call change the database.
    const Case Cases[] = {{raSkip, "minha", 1},
                          {raCancel, "n3", 0},
                          {raRefresh, "deles", 0},
                          {raMerge, "minha", 0},
                          {raCorrect, "corrigida", 1}};
    for (const Case& K : Cases) {
        SCOPED_TRACE(static_cast<int>(K.Action));
        TClientDataSet& C = Opened();
        Edit(C, 3, QStringLiteral("minha"));
        // The update looks for the row with its old NOME, "n3". Since the row now holds "deles",
        // no row matches, and that is how the conflict is noticed.
        ChangeElsewhere(3, QStringLiteral("deles"));
        int Calls = 0;
        C.OnReconcileError = [&](TClientDataSet* DataSet, EReconcileError* E, TUpdateKind Kind,
                                 TReconcileAction& Action) {
            ++Calls;
            EXPECT_EQ(E->Message(), QStringLiteral("Record not found or changed by another user"));
            EXPECT_EQ(E->ErrorCode(), 0);
            EXPECT_EQ(Kind, ukModify);
            TField* Nome = DataSet->FieldByName(QStringLiteral("NOME"));
            EXPECT_EQ(Nome->OldValue().toString(), QStringLiteral("n3"));
            EXPECT_EQ(Nome->NewValue().toString(), QStringLiteral("minha"));
            EXPECT_EQ(Nome->CurValue().toString(), QStringLiteral("deles"));
            if (K.Action == raCorrect) {
                // A correction is written into the record that the handler was given and posted
                // before the action is returned. The client then takes the value from there.
                DataSet->Edit();
                Nome->SetAsString(QStringLiteral("corrigida"));
                DataSet->Post();
            }
            Action = K.Action;
        };
        EXPECT_EQ(C.ApplyUpdates(0), 1);
        EXPECT_EQ(Calls, 1);
        ASSERT_TRUE(C.Locate(QStringLiteral("A"), 3));
        EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QString::fromUtf8(K.Stays));
        EXPECT_EQ(C.ChangeCount(), K.ChangeCount);
        EXPECT_EQ(NomeOf(3), QStringLiteral("deles"));
        // The next case expects "n3" as the old value, so the row is put back before the client is
        // built and opened again.
        Db.ExecSQL(QStringLiteral("update %1 set nome = 'n3' where a = 3").arg(Table));
    }
}

TEST_P(ApplyTest, AnErrorsDatasetHasTheClientsNameAndNoCurrentValueWithoutADatabaseRow) {
    TClientDataSet& C = Opened();
    C.SetName(QStringLiteral("cdsClientes"));
    Edit(C, 3, QStringLiteral("minha"));
    // With the row gone, the update matches nothing and there is nothing to read current values
    // from. CurValue is therefore empty, while the old value still comes from the client's own
    // log.
    Db.ExecSQL(QStringLiteral("delete from %1 where a = 3").arg(Table));
    int Calls = 0;
    C.OnReconcileError = [&](TClientDataSet* DataSet, EReconcileError*, TUpdateKind, TReconcileAction& Action) {
        ++Calls;
        EXPECT_EQ(DataSet->Name(), QStringLiteral("cdsClientes"));
        TField* Nome = DataSet->FieldByName(QStringLiteral("NOME"));
        EXPECT_TRUE(rtl::VarIsEmpty(Nome->CurValue()));
        EXPECT_EQ(Nome->OldValue().toString(), QStringLiteral("n3"));
        Action = raCancel;
    };
    EXPECT_EQ(C.ApplyUpdates(-1), 1);
    EXPECT_EQ(Calls, 1);
}

TEST_P(ApplyTest, MaxErrorsDecidesCommitOrRollback) {
    TClientDataSet& C = Opened();
    Edit(C, 3, QStringLiteral("minha"));
    Edit(C, 5, QStringLiteral("cinco"));
    ChangeElsewhere(3, QStringLiteral("deles"));
    // The first error is one too many: nothing of the batch stays.
    EXPECT_EQ(C.ApplyUpdates(0), 1);
    EXPECT_EQ(C.ChangeCount(), 2);
    EXPECT_EQ(NomeOf(5), QStringLiteral("n5"));
    // With -1 no number of errors stops the batch. Row 3 fails again and stays in the log, row 5
    // is committed, and so one change remains. In the first call the same single error went over
    // the limit of 0 and row 5 was undone along with it.
    EXPECT_EQ(C.ApplyUpdates(-1), 1);
    EXPECT_EQ(C.ChangeCount(), 1);
    EXPECT_EQ(NomeOf(5), QStringLiteral("cinco"));
    EXPECT_FALSE(Db.InTransaction());
}

TEST_P(ApplyTest, KeyViolationCarriesTheServerError) {
    // A UNIQUE KEY constraint (Firebird tells it from a unique index by its code).
    Db.ExecSQL(QString::fromLatin1(GetParam()) == u"SQLite"
                   ? QStringLiteral("create unique index %1_UK on %1 (nome)").arg(Table)
                   : QStringLiteral("alter table %1 add constraint %1_UK unique (nome)").arg(Table));
    TClientDataSet& C = Opened();
    Edit(C, 2, QStringLiteral("n1"));
    // The starting values differ from what is expected on all the backends, -1 instead of 0 or 345
    // for the code, so a handler that is not called makes the checks fail.
    TFDCommandExceptionKind Kind = ekOther;
    Integer Code = -1;
    QString Message;
    C.OnReconcileError = [&](TClientDataSet*, EReconcileError* E, TUpdateKind UpdateKind, TReconcileAction&) {
        EXPECT_EQ(UpdateKind, ukModify);
        Kind = E->Kind();
        Code = E->ErrorCode();
        Message = E->Message();
        EXPECT_TRUE(E->OriginalError() != nullptr);
    };
    EXPECT_EQ(C.ApplyUpdates(-1), 1);
    EXPECT_EQ(Kind, ekUKViolated);
    EXPECT_EQ(Code, QString::fromLatin1(GetParam()) == u"FB" ? 345 : 0);
    EXPECT_FALSE(Message.isEmpty());
    // The handler reads the error and leaves the action as it found it, and the change stays in
    // the log for another try.
    EXPECT_EQ(C.ChangeCount(), 1);
}

TEST_P(ApplyTest, AnUpdateTouchingTwoRowsIsUndone) {
    // This table has no key and will hold two identical rows. Even with all old values in its
    // where clause, an update meant for one of them has to match both.
    Db.ExecSQL(QStringLiteral("create table %1_D (x integer, y varchar(10))").arg(Table));
    Db.ExecSQL(QStringLiteral("insert into %1_D (x, y) values (1, 'a')").arg(Table));
    Db.ExecSQL(QStringLiteral("insert into %1_D (x, y) values (1, 'a')").arg(Table));
    TClientDataSet& C = Make(QStringLiteral("select * from %1_D"), -1);
    C.Open();
    C.Edit();
    C.Fields()->Fields(1)->SetAsString(QStringLiteral("b"));
    C.Post();
    QString Message;
    C.OnReconcileError = [&](TClientDataSet*, EReconcileError* E, TUpdateKind, TReconcileAction&) {
        Message = E->Message();
    };
    EXPECT_EQ(C.ApplyUpdates(-1), 1);
    EXPECT_EQ(Message, QStringLiteral("Mais de um registro afetado"));
    TFDQuery Q;
    Q.SetConnection(&Db);
    Q.SQL()->SetText(QStringLiteral("select count(*) from %1_D where y = 'a'").arg(Table));
    Q.Open();
    // Both rows must still hold 'a'. The update had already changed the two of them when the count
    // showed more than one, so this proves that the statement was undone and not merely reported.
    EXPECT_EQ(Q.Fields()->Fields(0)->AsInteger(), 2);
    Q.Close();
    // The client and the query are closed before the drop. The base TearDown knows only the main
    // table, so this second one has to be removed here on PostgreSQL; with the other backends it
    // goes with the file.
    C.Close();
    if (QString::fromLatin1(GetParam()) == u"PG")
        Db.ExecSQL(QStringLiteral("drop table %1_D").arg(Table));
}

TEST_P(ApplyTest, ProviderHandlersDecide) {
    TClientDataSet& C = Opened();
    Edit(C, 2, QStringLiteral("pelo evento"));
    Edit(C, 3, QStringLiteral("ignorada"));
    Edit(C, 5, QStringLiteral("fundida"));
    ChangeElsewhere(3, QStringLiteral("deles"));
    ChangeElsewhere(5, QStringLiteral("deles"));
    Provider->BeforeUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet* Delta, TUpdateKind,
                                       bool& Applied) {
        // Setting Applied tells the provider that the handler took care of the record. For row 2
        // it does so without writing anything: the change leaves the log while the database keeps
        // "n2". The other rows get false and are written in the usual way.
        Applied = Delta->FieldByName(QStringLiteral("A"))->AsInteger() == 2;
    };
    Provider->OnUpdateError = [&](TObject*, TClientDataSet* Delta, EUpdateError*, TUpdateKind,
                                  TResolverResponse& Response) {
        // Rows 3 and 5 both conflict. Ignoring row 3 drops the edit and leaves "deles" in the
        // database, while merging row 5 writes the edited field over the other user's value.
        // Neither counts as an error, so ApplyUpdates(0) returns 0 and the batch is committed.
        Response = Delta->FieldByName(QStringLiteral("A"))->AsInteger() == 3 ? rrIgnore : rrMerge;
    };
    EXPECT_EQ(C.ApplyUpdates(0), 0);
    EXPECT_EQ(C.ChangeCount(), 0);
    EXPECT_EQ(NomeOf(2), QStringLiteral("n2"));
    EXPECT_EQ(NomeOf(3), QStringLiteral("deles"));
    EXPECT_EQ(NomeOf(5), QStringLiteral("fundida"));
}

TEST_P(ApplyTest, AHandlerCommittingEvery500RecordsAppliesTheWhole) {
    TClientDataSet& C = Opened();
    C.Last();
    // The keys run from 10000 to 11199, clear of the rows already there.
    for (int I = 0; I < 1200; ++I)
        C.AppendRecord({10000 + I, QStringLiteral("lote"), I});
    int Seen = 0;
    Provider->BeforeUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet*, TUpdateKind, bool&) {
        if (++Seen % 500 == 0) {
            // The handler commits at records 500 and 1000 and opens a new transaction at once, so
            // the records that follow have one to run in. The last 200 are committed by
            // ApplyUpdates itself, which must accept that this is no longer the transaction it
            // started with.
            Query->PSEndTransaction(true);
            Query->PSStartTransaction();
        }
    };
    EXPECT_EQ(C.ApplyUpdates(0), 0);
    EXPECT_EQ(C.ChangeCount(), 0);
    TFDQuery Q;
    Q.SetConnection(&Db);
    Q.SQL()->SetText(QStringLiteral("select count(*) from %1 where nome = 'lote'").arg(Table));
    Q.Open();
    EXPECT_EQ(Q.Fields()->Fields(0)->AsInteger(), 1200);
}

TEST_P(ApplyTest, FailuresLeaveTheLogAndTheDatabaseAsTheyWere) {
    TClientDataSet& C = Opened();
    Edit(C, 2, QStringLiteral("dois"));
    Edit(C, 3, QStringLiteral("três"));
    // A handler that raises: rolled back, the error reaches the caller.
    Provider->AfterUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet* Delta, TUpdateKind) {
        // Row 2 is already written when the handler raises on row 3. Its old value in the database
        // afterwards shows that the whole transaction was rolled back, even though -1 tolerates
        // failed records: an exception from a handler is not counted as one of them.
        if (Delta->FieldByName(QStringLiteral("A"))->AsInteger() == 3)
            throw EDatabaseError(QStringLiteral("falhou no evento"));
    };
    EXPECT_EQ(DatabaseErrorOf([&] { C.ApplyUpdates(-1); }), QStringLiteral("falhou no evento"));
    EXPECT_EQ(C.ChangeCount(), 2);
    EXPECT_EQ(NomeOf(2), QStringLiteral("n2"));
    EXPECT_FALSE(Db.InTransaction());
    // The handler would raise again on row 3, so it is removed before the same log is applied
    // further down.
    Provider->AfterUpdateRecord.Clear();
    // A source without one of the delta's fields.
    TFDQuery Narrow;
    Narrow.SetConnection(&Db);
    // The select leaves out N, which the delta has, so the changes cannot be mapped to this
    // source. The message has to name the field. Its case depends on the backend, so it is
    // compared without regard to case.
    Narrow.SQL()->SetText(QStringLiteral("select a, nome from %1").arg(Table));
    Provider->SetDataSet(&Narrow);
    EXPECT_TRUE(
        DatabaseErrorOf([&] { C.ApplyUpdates(-1); }).contains(QStringLiteral("'N'"), Qt::CaseInsensitive));
    EXPECT_EQ(C.ChangeCount(), 2);
    // Narrow is a local, so the provider is turned back to Query before it goes. The log came
    // through both failures whole, and it now applies without errors.
    Provider->SetDataSet(Query.get());
    EXPECT_EQ(C.ApplyUpdates(-1), 0);
    EXPECT_EQ(NomeOf(2), QStringLiteral("dois"));
}

TEST_P(ApplyTest, RefreshReloadsThroughTheProviderKeepingTheRow) {
    TClientDataSet& C = Opened();
    Edit(C, 3, QStringLiteral("minha"));
    EXPECT_EQ(DatabaseErrorOf([&] { C.Refresh(); }),
              QStringLiteral("Must apply updates before refreshing data"));
    EXPECT_EQ(DatabaseErrorOf([&] { C.RefreshRecord(); }),
              QStringLiteral("Must apply updates before refreshing data"));
    // Dropping the edit empties the log, which is what both kinds of refresh require.
    C.CancelUpdates();
    ChangeElsewhere(3, QStringLiteral("deles"));
    ChangeElsewhere(5, QStringLiteral("outra"));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 5));
    // Only the current record is read again, and its new value is not logged as a change. Row 3
    // was altered as well, but that shows up only after the full Refresh below.
    C.RefreshRecord();
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("outra"));
    EXPECT_EQ(C.ChangeCount(), 0);
    Db.ExecSQL(QStringLiteral("delete from %1 where a = 1").arg(Table));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 7));
    // The cursor is on A equal to 7 before the reload and must be there afterwards. Row 1 has been
    // deleted, so row 7 now stands sixth; returning to the old position would show 8.
    C.Refresh();
    EXPECT_EQ(C.RecordCount(), RowCount - 1);
    EXPECT_EQ(C.FieldByName(QStringLiteral("A"))->AsInteger(), 7);
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 3));
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("deles"));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 2));
    Db.ExecSQL(QStringLiteral("delete from %1 where a = 2").arg(Table));
    EXPECT_EQ(DatabaseErrorOf([&] { C.RefreshRecord(); }),
              QStringLiteral("Record not found or changed by another user"));
}

TEST_P(ApplyTest, PropagatedChangesComeBackToTheClient) {
    const QString Kind = QString::fromLatin1(GetParam());
    // The trigger overwrites N on the server, so the client can learn the value 123 only by having
    // the row read again. SQLite does it with a second update after the first, and by default a
    // trigger there does not set itself off again. The other two change the new row before it is
    // stored.
    if (Kind == u"SQLite") {
        Db.ExecSQL(
            QStringLiteral(
                "create trigger %1_T after update on %1 begin update %1 set n = 123 where a = new.a; end")
                .arg(Table));
    } else if (Kind == u"FB") {
        Db.ExecSQL(
            QStringLiteral("create trigger %1_T for %1 before update as begin new.n = 123; end").arg(Table));
    } else {
        Db.ExecSQL(QStringLiteral(
                       "create function %1_F() returns trigger language plpgsql as $$ begin new.n := 123; "
                       "return new; end $$")
                       .arg(Table));
        Db.ExecSQL(
            QStringLiteral("create trigger %1_T before update on %1 for each row execute function %1_F()")
                .arg(Table));
    }
    // Packets of ten leave the source open with rows still to send, so its fields exist when the
    // flag is set below. Row 3 is in the first packet, ready to be edited.
    TClientDataSet& C = Make(QStringLiteral("select * from %1 order by a"), 10);
    Provider->SetOptions(TProviderOptions{poPropogateChanges});
    C.Open();
    TField* N = Query->FieldByName(QStringLiteral("N"));
    // The flag goes on the source's field, not the client's, as it is the provider that reads the
    // marked fields again after an update. It is added to the flags already set, so N keeps its
    // part in the update statements.
    N->SetProviderFlags(N->ProviderFlags() + TProviderFlags{pfRefreshOnUpdate});
    Edit(C, 3, QStringLiteral("minha"));
    C.AppendRecord({5000, QStringLiteral("nova"), 1});
    Provider->BeforeUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet* Delta, TUpdateKind Kind, bool&) {
        // The handler changes the inserted record before it is written, so the database gets "pelo
        // evento" instead of "nova". With poPropogateChanges the altered value also returns to the
        // client's row.
        if (Kind == ukInsert) {
            Delta->Edit();
            Delta->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("pelo evento"));
            Delta->Post();
        }
    };
    EXPECT_EQ(C.ApplyUpdates(0), 0);
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 3));
    EXPECT_EQ(C.FieldByName(QStringLiteral("N"))->AsInteger(), 123);
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("minha"));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 5000));
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("pelo evento"));
    EXPECT_EQ(NomeOf(5000), QStringLiteral("pelo evento"));
    EXPECT_EQ(C.ChangeCount(), 0);
    // The client and the source may still hold a cursor on the table, so both are closed before it
    // is dropped.
    C.Close();
    Query->Close();
    if (Kind == u"PG") {
        // The trigger depends on the function, so the table goes first and takes the trigger with
        // it. An empty table of the same name is then created, because TearDown drops one and
        // would fail if it were missing.
        Db.ExecSQL(QStringLiteral("drop table %1").arg(Table));
        Db.ExecSQL(QStringLiteral("drop function %1_F()").arg(Table));
        Db.ExecSQL(QStringLiteral("create table %1 (a integer)").arg(Table));
    }
}

// --- A connection lost mid-apply ----------------------------------------------------------------------

// A second connection ends the session between two records (PostgreSQL: pg_terminate_backend;
// Firebird: deleting its monitoring attachment row).
using LostConnectionTest = ApplyTest;

// The suite shares the fixture of the apply tests under a name of its own, which lets it run on
// just the two servers. It checks that losing the session is treated as a failure of the whole
// batch and not as an error of one record.
TEST_P(LostConnectionTest, RollsBackAndKeepsTheChangeLog) {
    TClientDataSet& C = Opened();
    Edit(C, 1, QStringLiteral("um"));
    Edit(C, 2, QStringLiteral("dois"));
    TFDQuery Pid;
    Pid.SetConnection(&Db);
    const bool PG = QString::fromLatin1(GetParam()) == u"PG";
    Pid.SQL()->SetText(PG ? QStringLiteral("select pg_backend_pid()")
                          : QStringLiteral("select current_connection from rdb$database"));
    Pid.Open();
    // The number is read through Db, so it identifies the session that will do the applying. Other
    // then uses it to end that session from outside.
    const int Session = Pid.Fields()->Fields(0)->AsInteger();
    Pid.Close();
    TFDConnection Other;
    Other.Params()->Assign(Db.Params());
    int Seen = 0;
    Provider->BeforeUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet*, TUpdateKind, bool&) {
        // By the second call the first record has been updated but not committed. Ending the
        // session here makes the next statement on Db fail with work pending, which the server
        // discards.
        if (++Seen == 2)
            Other.ExecSQL((PG ? QStringLiteral("select pg_terminate_backend(%1)")
                              : QStringLiteral("delete from mon$attachments where mon$attachment_id = %1"))
                              .arg(Session));
    };
    bool Reconciled = false;
    C.OnReconcileError = [&](TClientDataSet*, EReconcileError*, TUpdateKind, TReconcileAction&) { Reconciled = true; };
    // The server's error itself reaches the caller, not a reconcile error of the record.
    try {
        C.ApplyUpdates(-1);
        ADD_FAILURE() << "no error";
    } catch (const EFDDBEngineException& E) {
        EXPECT_EQ(E.Kind(), ekServerGone) << E.Message().toStdString();
    }
    EXPECT_FALSE(Reconciled);
    EXPECT_EQ(Seen, 2);
    EXPECT_FALSE(Db.InTransaction());
    // Nothing of the batch stays, and both changes are still to apply.
    EXPECT_EQ(C.ChangeCount(), 2);
    TFDQuery Check;
    // The session of Db is gone, so the table is read through the other connection, which sees
    // committed data only.
    Check.SetConnection(&Other);
    Check.SQL()->SetText(QStringLiteral("select nome from %1 where a in (1, 2) order by a").arg(Table));
    Check.Open();
    EXPECT_EQ(Check.Fields()->Fields(0)->AsString(), QStringLiteral("n1"));
    Check.Next();
    EXPECT_EQ(Check.Fields()->Fields(0)->AsString(), QStringLiteral("n2"));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 1));
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
    EXPECT_EQ(C.UpdateStatus(), usModified);
    // Connected again, the changes apply.
    Provider->BeforeUpdateRecord.Clear();
    // The connection object is closed first to let go of the dead session, and opening it again
    // gets a new one. The changes kept in the log are then applied as if for the first time.
    Db.Close();
    Db.Open();
    EXPECT_EQ(C.ApplyUpdates(-1), 0);
    EXPECT_EQ(NomeOf(2), QStringLiteral("dois"));
}

// SQLite is left out because it has no server session that a second connection could end. The
// function names each case after its backend, so a test reads as FB or PG instead of by number.
INSTANTIATE_TEST_SUITE_P(Backends, LostConnectionTest, ::testing::Values("FB", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.param);
                         });

// --- Blobs left out of packets ------------------------------------------------------------------------

// A table TB (A key, NOME, M memo, B blob): row 1 a short memo and blob, row 2 a 1 MB blob, row 3
// both null; the provider leaves blobs out of its packets.
class BlobTest : public ApplyTest {
protected:
    // The base SetUp runs first, since it opens the connection and makes the name that this
    // table's name is built from. The ordinary table is created as well.
    void SetUp() override {
        ApplyTest::SetUp();
        const QString Kind = QString::fromLatin1(GetParam());
        Blobs = Table + QStringLiteral("_B");
        const QString Memo = Kind == u"FB" ? QStringLiteral("blob sub_type text") : QStringLiteral("text");
        const QString Blob = Kind == u"PG" ? QStringLiteral("bytea") : QStringLiteral("blob");
        Db.ExecSQL(QStringLiteral("create table %1 (a integer not null primary key, nome varchar(40), m %2, b %3)")
                       .arg(Blobs, Memo, Blob));
        // The size is 1,048,576 bytes. The term I / 251 shifts the pattern slowly: byte 0 is 0 and
        // byte 256 is 1, where I * 7 alone would repeat exactly. A piece that is lost, doubled or
        // out of place therefore changes the comparison.
        Big = QByteArray(1 << 20, Qt::Uninitialized);
        for (qsizetype I = 0; I < Big.size(); ++I)
            Big[I] = static_cast<char>((I * 7 + I / 251) & 0xFF);
        // The length is given because the second byte is zero; without it the array would end
        // after the first byte. It also checks that binary values are not cut at a zero.
        Put(1, QStringLiteral("memo 1"), QByteArray("\x01\x00\x02", 3));
        Put(2, QStringLiteral("memo 2"), Big);
        Put(3, QString(), QByteArray());
    }
    // This table is dropped while the connection is still open, since the base TearDown closes it.
    // The objects reading the table are released before that for the same reason as there, and the
    // base can reset them again without harm.
    void TearDown() override {
        Client.reset();
        Provider.reset();
        Query.reset();
        if (Db.Connected() && QString::fromLatin1(GetParam()) == u"PG")
            Db.ExecSQL(QStringLiteral("drop table %1").arg(Blobs));
        ApplyTest::TearDown();
    }
    void Put(int A, const QString& M, const QByteArray& B) {
        TFDQuery Insert;
        Insert.SetConnection(&Db);
        Insert.SQL()->SetText(QStringLiteral("insert into %1 (a, nome, m, b) values (:a, :nome, :m, :b)").arg(Blobs));
        Insert.ParamByName(QStringLiteral("a"))->SetAsInteger(A);
        Insert.ParamByName(QStringLiteral("nome"))->SetAsString(QStringLiteral("n%1").arg(A));
        TParam* PM = Insert.ParamByName(QStringLiteral("m"));
        TParam* PB = Insert.ParamByName(QStringLiteral("b"));
        PM->SetDataType(ftMemo);
        PB->SetDataType(ftBlob);
        // A null string and an empty one are different here: QString() stores a database null, as
        // in row 3, and an empty text would be stored as a value. The types are set beforehand
        // because a null value carries none.
        if (M.isNull())
            PM->SetValue(QVariant());
        else
            PM->SetAsMemo(M);
        if (B.isNull())
            PB->SetValue(QVariant());
        else
            PB->SetAsBlob(B);
        Insert.ExecSQL();
    }
    // What the database holds in M of row A, read on a connection of its own.
    QString MemoOf(int A) {
        TFDConnection Other;
        Other.Params()->Assign(Db.Params());
        TFDQuery Q;
        Q.SetConnection(&Other);
        Q.SQL()->SetText(QStringLiteral("select m from %1 where a = %2").arg(Blobs).arg(A));
        Q.Open();
        return Q.IsEmpty() ? QStringLiteral("<none>") : Q.Fields()->Fields(0)->AsString();
    }
    void Elsewhere(const QString& SQL) {
        TFDConnection Other;
        Other.Params()->Assign(Db.Params());
        Other.ExecSQL(SQL.arg(Blobs));
        Other.Close();
    }
    TClientDataSet& OpenBlobs(const QString& SQL = QStringLiteral("select * from %1 order by a")) {
        // Make always fills in the main table's name, so it gets a bare placeholder, and the
        // statement on the blob table replaces it before anything is opened. The option is also
        // set before Open, because it decides what goes into the packets.
        TClientDataSet& C = Make(QStringLiteral("%1"), -1);
        Query->SQL()->SetText(QString(SQL).arg(Blobs));
        Provider->SetOptions(TProviderOptions{poFetchBlobsOnDemand});
        C.Open();
        return C;
    }
    // The field is looked up in the current client on each call, so it stays right after OpenBlobs
    // has built a new client, where a stored pointer would not.
    TField* M() { return Client->FieldByName(QStringLiteral("M")); }
    TField* B() { return Client->FieldByName(QStringLiteral("B")); }

    QString Blobs;
    QByteArray Big;
};

TEST_P(BlobTest, PacketsHoldNoBlobsAndReadingOneRowFetchesThatRowOnly) {
    TClientDataSet& C = OpenBlobs();
    // The packet itself: the other values, and no blob bytes.
    Integer RecsOut = 0;
    // The provider is asked directly, with a reset so that it starts at the first row again after
    // the client's open has read them all. Values 2 and 3 are the memo and the blob, which hold a
    // marker for "not fetched" instead of null. Value 1 is NOME and comes as usual.
    TProviderPacket Packet = Provider->GetRecords(-1, RecsOut, TGetRecordOptions{grReset});
    ASSERT_EQ(RecsOut, 3);
    for (const cds::TRow* R : Packet.Store->Order) {
        EXPECT_TRUE(R->Values[1].isValid());
        EXPECT_TRUE(IsBlobNotFetched(R->Values[2]));
        EXPECT_TRUE(IsBlobNotFetched(R->Values[3]));
    }
    // Read when asked for: a change made after the open is what comes.
    Elsewhere(QStringLiteral("update %1 set m = 'mudado' where a = 1"));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 1));
    EXPECT_FALSE(C.BlobFetched(M()));
    EXPECT_EQ(M()->AsString(), QStringLiteral("mudado"));
    // Reading the memo also brought the blob: a fetch takes all the blobs of the row in one go.
    // The next row is untouched by it, as the checks after Next show.
    EXPECT_TRUE(C.BlobFetched(B()));
    EXPECT_EQ(B()->AsBytes(), QByteArray("\x01\x00\x02", 3));
    C.Next();
    EXPECT_FALSE(C.BlobFetched(M()));
    EXPECT_FALSE(C.BlobFetched(B()));
    EXPECT_EQ(B()->Value().toByteArray(), Big);
    EXPECT_EQ(M()->AsString(), QStringLiteral("memo 2"));
    // Nulls stay null once fetched; not fetched is not null.
    C.Next();
    EXPECT_FALSE(C.BlobFetched(M()));
    // Before the read the memo counts as not fetched, and IsNull has to fetch it to give an
    // answer. The marker must not be taken for a null, nor a fetched null for a value still
    // missing.
    EXPECT_TRUE(M()->IsNull());
    EXPECT_TRUE(B()->IsNull());
    EXPECT_TRUE(C.BlobFetched(B()));
}

TEST_P(BlobTest, EditsAndApplyWriteOnlyTheBlobsThatWereFetched) {
    TClientDataSet& C = OpenBlobs();
    // Row 1: NOME edited, its memo never read; meanwhile another user changes the memo.
    Edit(C, 1, QStringLiteral("um"));
    Elsewhere(QStringLiteral("update %1 set m = 'de outro' where a = 1"));
    // Row 2: the memo read while editing (the edit buffer takes it), then changed.
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 2));
    C.Edit();
    // The read happens in the middle of an edit. The fetched text has to reach both the edited
    // values and the old ones, or the update would treat the memo as having been something else
    // before.
    EXPECT_EQ(M()->AsString(), QStringLiteral("memo 2"));
    EXPECT_EQ(M()->OldValue().toString(), QStringLiteral("memo 2"));
    M()->SetAsString(QStringLiteral("novo"));
    C.Post();
    EXPECT_EQ(B()->AsBytes(), Big);
    // Row 3 deleted unread; row 4 inserted here has nothing to fetch.
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 3));
    // The blobs of row 3 are unknown to the client, so the delete has to find its row by the
    // remaining fields.
    C.Delete();
    C.Append();
    C.FieldByName(QStringLiteral("A"))->SetAsInteger(4);
    C.Post();
    // Row 4 has no counterpart in the database yet, so its empty memo counts as fetched and
    // reading it asks the provider for nothing.
    EXPECT_TRUE(C.BlobFetched(M()));
    EXPECT_TRUE(M()->IsNull());
    EXPECT_EQ(C.ApplyUpdates(0), 0);
    EXPECT_EQ(C.ChangeCount(), 0);
    // Row 1 was updated for NOME alone. Its unread memo was neither written nor compared, so the
    // other user's text survives and raises no conflict.
    EXPECT_EQ(MemoOf(1), QStringLiteral("de outro"));
    EXPECT_EQ(MemoOf(2), QStringLiteral("novo"));
    EXPECT_EQ(MemoOf(3), QStringLiteral("<none>"));
    EXPECT_EQ(MemoOf(4), QString());
    // Still not fetched after the apply: read now, the database's value.
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 1));
    EXPECT_FALSE(C.BlobFetched(M()));
    EXPECT_EQ(M()->AsString(), QStringLiteral("de outro"));
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("um"));
}

TEST_P(BlobTest, HandlersReadBlobsTheRowNeverFetched) {
    TClientDataSet& C = OpenBlobs();
    Edit(C, 1, QStringLiteral("um"));
    // NOME no longer matches its old value, so the update of row 1 fails and the reconcile handler
    // is called. The memo can still be read in both handlers because it is found by the key, which
    // has not changed.
    Elsewhere(QStringLiteral("update %1 set nome = 'outro' where a = 1"));
    QString InDelta, InReconcile;
    Provider->BeforeUpdateRecord = [&](TObject*, TDataSet*, TClientDataSet* Delta, TUpdateKind, bool&) {
        InDelta = Delta->FieldByName(QStringLiteral("M"))->AsString();
    };
    C.OnReconcileError = [&](TClientDataSet* DataSet, EReconcileError*, TUpdateKind, TReconcileAction& Action) {
        InReconcile = DataSet->FieldByName(QStringLiteral("M"))->AsString();
        Action = raSkip;
    };
    EXPECT_EQ(C.ApplyUpdates(-1), 1);
    EXPECT_EQ(InDelta, QStringLiteral("memo 1"));
    EXPECT_EQ(InReconcile, QStringLiteral("memo 1"));
    EXPECT_EQ(C.ChangeCount(), 1);
}

TEST_P(BlobTest, ACloneFetchesThroughTheProviderOfItsRows) {
    TClientDataSet& C = OpenBlobs();
    TClientDataSet Clone;
    // The clone works on the same rows and was given no provider itself. The fetch goes through
    // the provider that the rows came from, and what it brings is there for both datasets.
    Clone.CloneCursor(&C, true);
    ASSERT_TRUE(Clone.Locate(QStringLiteral("A"), 2));
    EXPECT_EQ(Clone.FieldByName(QStringLiteral("B"))->AsBytes(), Big);
    // The rows are shared: fetched for both.
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 2));
    EXPECT_TRUE(C.BlobFetched(B()));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 1));
    EXPECT_FALSE(C.BlobFetched(B()));
}

TEST_P(BlobTest, AFailedFetchRaisesAndTheValueStaysNotFetched) {
    TClientDataSet& C = OpenBlobs();
    Elsewhere(QStringLiteral("delete from %1 where a = 2"));
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 2));
    // The provider's error, under its name.
    EXPECT_EQ(DatabaseErrorOf([&] { M()->AsString(); }), QStringLiteral("Prov: ") + rtl::provmsg::SRecordChanged);
    EXPECT_FALSE(C.BlobFetched(M()));
    // Asking for the blobs explicitly fails in the same way as reading the field. The first
    // failure left no trace, so the value can be fetched as soon as the row exists again.
    EXPECT_EQ(DatabaseErrorOf([&] { C.FetchBlobs(); }), QStringLiteral("Prov: ") + rtl::provmsg::SRecordChanged);
    // The row comes back: the next read fetches.
    Put(2, QStringLiteral("de volta"), QByteArray("x"));
    EXPECT_EQ(M()->AsString(), QStringLiteral("de volta"));
    // Without a key field nothing says which row to read.
    TClientDataSet& NoKey = OpenBlobs(QStringLiteral("select nome, m from %1 order by nome"));
    // This statement selects no key. The client opens without complaint, and the error comes when
    // a memo is read. The call that opened it has also replaced the client, so C must not be used
    // from here on.
    EXPECT_EQ(DatabaseErrorOf([&] { NoKey.FieldByName(QStringLiteral("M"))->AsString(); }),
              QStringLiteral("Prov: ") + rtl::provmsg::SNoKeyFields);
}

TEST_P(BlobTest, PacketsWrittenOutFetchTheBlobsFirst) {
    TClientDataSet& C = OpenBlobs();
    const QString Path = testutil::TempPath(Blobs + QStringLiteral(".xml"));
    C.SaveToFile(Path, dfXMLUTF8);
    // Nothing has read a blob before the two exports, so each has to see to it that the values are
    // there. The copies below have no provider and could not fetch anything later.
    const QByteArray Binary = C.Data();
    for (int Form = 0; Form < 2; ++Form) {
        SCOPED_TRACE(Form == 0 ? "xml" : "binary");
        TClientDataSet Copy;
        if (Form == 0)
            Copy.LoadFromFile(Path);
        else
            Copy.SetData(Binary);
        ASSERT_EQ(Copy.RecordCount(), 3);
        Copy.First();
        EXPECT_EQ(Copy.FieldByName(QStringLiteral("M"))->AsString(), QStringLiteral("memo 1"));
        Copy.Next();
        EXPECT_EQ(Copy.FieldByName(QStringLiteral("B"))->AsBytes(), Big);
        Copy.Next();
        // Row 3 checks that a null memo is written out as null and not as the marker for a value
        // not yet fetched.
        EXPECT_TRUE(Copy.FieldByName(QStringLiteral("M"))->IsNull());
    }
    QFile::remove(Path);
}

INSTANTIATE_TEST_SUITE_P(Backends, ApplyTest, ::testing::Values("SQLite", "FB", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Backends, BlobTest, ::testing::Values("SQLite", "FB", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Backends, ProviderTest, ::testing::Values("SQLite", "FB", "PG"),
                         [](const ::testing::TestParamInfo<const char*>& Info) {
                             return std::string(Info.param);
                         });

// --- A source that is no database ----------------------------------------------------------------------

TEST(DataSetResolverTest, ChangesGoThroughTheSourcesOwnEditing) {
    TkbmMemTable Source;
    Source.SetName(QStringLiteral("Memoria"));
    Source.FieldDefs()->Add(QStringLiteral("A"), ftInteger);
    Source.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    Source.CreateTable();
    Source.Open();
    for (int A = 1; A <= 5; ++A)
        Source.AppendRecord({A, QStringLiteral("n%1").arg(A)});
    TField* Key = Source.FieldByName(QStringLiteral("A"));
    // A memory table has no primary key to report, so the key is marked by hand on the source's
    // field. The client gets its PRIMARY_KEY index from this flag, and the changes find their rows
    // by it.
    Key->SetProviderFlags(Key->ProviderFlags() + TProviderFlags{pfInKey});
    TDataSetProvider Provider;
    Provider.SetDataSet(&Source);
    // With this set, changes are made by locating, editing, appending and deleting in the source
    // itself instead of by SQL statements, which this source could not run.
    Provider.SetResolveToDataSet(true);
    TClientDataSet C;
    C.SetProvider(&Provider);
    C.Open();
    EXPECT_EQ(C.RecordCount(), 5);
    EXPECT_EQ(C.IndexDefs()->Find(QStringLiteral("PRIMARY_KEY"))->Fields(), QStringLiteral("A"));

    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 2));
    C.Edit();
    C.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("dois"));
    C.Post();
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 4));
    C.Delete();
    C.AppendRecord({9, QStringLiteral("nove")});
    EXPECT_EQ(C.ApplyUpdates(0), 0);
    EXPECT_EQ(C.ChangeCount(), 0);
    EXPECT_EQ(Source.Lookup(QStringLiteral("A"), 2, QStringLiteral("NOME")).toString(),
              QStringLiteral("dois"));
    EXPECT_FALSE(Source.Locate(QStringLiteral("A"), 4));
    EXPECT_EQ(Source.Lookup(QStringLiteral("A"), 9, QStringLiteral("NOME")).toString(),
              QStringLiteral("nove"));

    // Gone from the source meanwhile: reported, with no database row to show.
    ASSERT_TRUE(Source.Locate(QStringLiteral("A"), 3));
    // Row 3 disappears from the source while the client still has it. The change can then find no
    // row to edit, which is reported with the same message as on a database, and raCancel returns
    // the client's row to "n3".
    Source.Delete();
    ASSERT_TRUE(C.Locate(QStringLiteral("A"), 3));
    C.Edit();
    C.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("três"));
    C.Post();
    QString Message;
    C.OnReconcileError = [&](TClientDataSet* DataSet, EReconcileError* E, TUpdateKind,
                             TReconcileAction& Action) {
        Message = E->Message();
        EXPECT_TRUE(rtl::VarIsEmpty(DataSet->FieldByName(QStringLiteral("NOME"))->CurValue()));
        Action = raCancel;
    };
    EXPECT_EQ(C.ApplyUpdates(-1), 1);
    EXPECT_EQ(Message, QStringLiteral("Record not found or changed by another user"));
    EXPECT_EQ(C.ChangeCount(), 0);
    EXPECT_EQ(C.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("n3"));

    // No SQL to run on it.
    EXPECT_EQ(DatabaseErrorOf([&] { C.Execute(); }),
              QStringLiteral("O DataSet 'Memoria' não executa comandos SQL"));
}

}  // namespace

TEST(DataSetResolverTest, BlobsLeftOutAreLookedUpWithoutMovingTheSource) {
    TkbmMemTable Source;
    Source.FieldDefs()->Add(QStringLiteral("A"), ftInteger);
    Source.FieldDefs()->Add(QStringLiteral("M"), ftMemo);
    Source.CreateTable();
    Source.Open();
    for (int A = 1; A <= 5; ++A)
        Source.AppendRecord({A, A == 2 ? QVariant() : QVariant(QStringLiteral("memo %1").arg(A))});
    // Appending left the source on row 5, so it is taken back to the first row before the provider
    // reads from it.
    Source.First();
    TField* Key = Source.FieldByName(QStringLiteral("A"));
    Key->SetProviderFlags(Key->ProviderFlags() + TProviderFlags{pfInKey});
    TDataSetProvider Provider;
    Provider.SetDataSet(&Source);
    Provider.SetOptions(TProviderOptions{poFetchBlobsOnDemand});
    TClientDataSet C;
    C.SetProvider(&Provider);
    // Packets of two leave the source on row 3 after the open. The memos of rows 1 and 2 are then
    // looked up in that same dataset, so its position has to be restored after each lookup.
    C.SetPacketRecords(2);
    C.Open();
    EXPECT_EQ(C.FieldByName(QStringLiteral("M"))->AsString(), QStringLiteral("memo 1"));
    C.Next();
    EXPECT_TRUE(C.FieldByName(QStringLiteral("M"))->IsNull());
    EXPECT_TRUE(C.BlobFetched(C.FieldByName(QStringLiteral("M"))));
    // The next packet starts where the last one ended.
    C.Next();
    EXPECT_EQ(C.FieldByName(QStringLiteral("A"))->AsInteger(), 3);
    EXPECT_EQ(C.FieldByName(QStringLiteral("M"))->AsString(), QStringLiteral("memo 3"));
    C.Last();
    // The packets bring 2, 2 and 1 rows. A lookup that left the source somewhere else would make
    // rows come twice or not at all, and the count would not be five.
    EXPECT_EQ(C.RecordCount(), 5);
}
