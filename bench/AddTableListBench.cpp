// Add-table window of the joins canvas: choosing a PostgreSQL connection whose public schema
// holds 2,000 tables fills the table list (the connection's listing included), sorted once.
// The tables live in a database of their own on the test environment's server, dropped at the
// end. Fills per second.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <unistd.h>

#include "bench/support/BenchApplication.h"
#include "data/connection/nSQLConnection_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDConnection.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/npqFrmAddTable.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npq_DBX.h"
#include "tests/support/PgConninfo.h"

namespace {

// Used both to create the tables and to check the filled list, so the two cannot drift apart.
constexpr int Tables = 2000;

// The database comes as a separate argument because the same login serves two: the environment's
// own, for create and drop, and the one holding the tables. Keys that P lacks are left out rather
// than written empty.
QString ParamsText(const dbdriver::TDriverParams& P, const QString& Database) {
    QString Text;
    for (const char* Name : {"DriverID", "Server", "Port", "User_Name", "Password"}) {
        const QString Key = QString::fromLatin1(Name);
        if (P.Has(Key)) {
            Text += Key + u'=' + P.Value(Key) + u'\n';
        }
    }
    return Text + QStringLiteral("Database=") + Database + u'\n';
}

// A database with the tables t0000 .. t1999 (created in reverse order), or an empty name.
struct TTablesDatabase {
    QString Server;  // the environment's database, for the drop
    // Empty means that nothing was created: the benchmark then skips itself and the destructor has
    // nothing to drop.
    QString Name;
    dbdriver::TDriverParams Params;
    TTablesDatabase() {
        const auto P = testutil::PgParamsFromConninfo(qgetenv("TARNEX_TEST_PG"));
        if (qEnvironmentVariableIsEmpty("TARNEX_TEST_PG") || !P) {
            return;
        }
        Params = *P;
        Server = Params.Value(QStringLiteral("Database"));
        TFDConnection Admin;
        Admin.Params()->SetText(ParamsText(Params, Server));
        // The process id keeps runs that share a server from using the same database.
        Name = QStringLiteral("addtable_bench_%1").arg(getpid());
        Admin.ExecSQL(QStringLiteral("create database ") + Name);
        TFDConnection Db;
        Db.Params()->SetText(ParamsText(Params, Name));
        // One block on the server replaces 2,000 round trips. The loop runs from 1999 down to 0
        // and pads to four digits, 7 becoming t0007, so text order equals number order while
        // creation order is the reverse.
        Db.ExecSQL(QStringLiteral("do $$ begin for i in reverse %1..0 loop "
                                  "execute format('create table t%s (a integer)', lpad(i::text, 4, '0')); "
                                  "end loop; end $$")
                       .arg(Tables - 1));
    }
    ~TTablesDatabase() {
        if (Name.isEmpty()) {
            return;
        }
        // Connects to the environment's database, since PostgreSQL does not drop the database a
        // session is connected to.
        TFDConnection Admin;
        Admin.Params()->SetText(ParamsText(Params, Server));
        Admin.ExecSQL(QStringLiteral("drop database if exists ") + Name);
    }
};

void BM_FillTableList(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    // Static, so repeated calls of the function by the library share one database, dropped when
    // the process exits.
    static TTablesDatabase Database;
    if (Database.Name.isEmpty()) {
        State.SkipWithError("sem servidor PostgreSQL: inicie scripts/test-env e carregue TARNEX_TEST_PG");
        return;
    }
    TForm Form{nullptr};
    auto* Base = new TnSQLConnection(&Form);
    Base->SetName(QStringLiteral("BASE"));
    Base->Params()->SetText(ParamsText(Database.Params, Database.Name));
    Base->Open();
    TnpqDBXDataModel Model;
    auto* Joins = new TnpqJoinsEditor(&Form);
    Joins->SetParent(&Form);
    Form.Show();
    Joins->SetIsDataModel(true);
    Joins->SetDataModel(&Model);
    Joins->SetSchema(&Model);
    Joins->SetAddTableStatus(npqDialogShow);
    TfrmnpqAddTable* W = Joins->AddTableForm();
    for (auto _ : State) {
        // Calls the box's pick handler directly, so each round fills the list again without
        // simulated mouse input.
        W->cmbDatabaseClick(W->cmbDatabase);
    }
    // Checked once after the loop. A list that grew with every fill would fail the count, and one
    // left in creation order would start with t1999.
    if (W->lstTables->Items()->Count() != Tables || W->lstTables->Items()->Strings(0) != u"t0000") {
        State.SkipWithError("a lista não tem as tabelas esperadas");
    }
    State.SetItemsProcessed(State.iterations());
    Joins->SetAddTableStatus(npqDialogClose);
    // The form owns Joins, but Model is declared after the form and so is destroyed before it.
    // Deleting Joins here keeps it from outliving the model it points to.
    delete Joins;
    // PostgreSQL refuses to drop a database that still has sessions, so the connection is closed
    // before the static object's destructor runs.
    Base->Close();
}
BENCHMARK(BM_FillTableList)->Unit(benchmark::kMillisecond);

}  // namespace
