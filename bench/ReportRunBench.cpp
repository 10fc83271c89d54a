// A report run into the page store: a listing of three labels a detail, page header and page
// footer (with "@PAGECOUNT" the run makes a counting pass first), in cursor mode over an
// in-memory table and in query mode on embedded Firebird and on the test environment's
// PostgreSQL (TARNEX_TEST_PG). Counters: pages/s and records/s, the process's resident memory
// before the runs and its peak during them (the peak is reset first, so each benchmark has its own).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFile>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/BenchDatabases.h"
#include "bench/support/ListagemVendas.h"
#include "core/nTipos.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/nDataInicializacao.h"
#include "platform/classes/StringList.h"
#include "platform/db/FDQuery.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "platform/widgets/Forms.h"
#include "queryeditor/npq_DBX.h"
#include "report/nrwClass.h"
#include "tests/support/ReportCursorModel.h"
#include "viewer/nrwPreview.h"

namespace {

// Times whole report runs into a preview's page store and records memory use beside the speed.
// Each benchmark prepares its data, a preview and a report with the same listing, then lets Run
// execute the report once per iteration and work out the counters. The in-memory benchmark does
// this directly; the two database ones create and fill a table, open a connection and share
// RunQuery, which builds the query in code and makes one unmeasured run first. Both set the
// current connection type before they connect.
double ResidentMB() {
    QFile F(QStringLiteral("/proc/self/statm"));
    if (!F.open(QIODevice::ReadOnly)) {
        // A file that can't be opened gives 0 in the counter and does not stop the benchmark.
        return 0;
    }
    const QList<QByteArray> Fields = F.readAll().split(' ');
    // The second field is the resident size in pages. With pages of 4,096 bytes, 25,600 pages come
    // to 100 MB.
    return Fields.size() > 1 ? double(Fields[1].toLongLong() * sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// The peak resident memory since ResetPeak (VmHWM).
double PeakMB() {
    QFile F(QStringLiteral("/proc/self/status"));
    if (!F.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& Line : F.readAll().split('\n')) {
        if (Line.startsWith("VmHWM:")) {
            // For "VmHWM:   204800 kB" this drops the six-character label, trims the padding and
            // takes the first word, 204800, which is 200 MB.
            return Line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

// The peak comes down to what is resident now.
void ResetPeak() {
    QFile F(QStringLiteral("/proc/self/clear_refs"));
    // If this can't be opened the old peak stays, and peak_MB then also covers what ran earlier in
    // the process.
    if (F.open(QIODevice::WriteOnly)) {
        F.write("5");
    }
}

void Run(benchmark::State& State, TnrwReport& R, TnrwPreview& Preview, Integer Records) {
    // Taken after the caller's set-up, so the table data is already in it, as is whatever
    // RunQuery's first run keeps in memory.
    const double Before = ResidentMB();
    ResetPeak();
    for (auto _ : State) {
        if (!R.Execute(QString())) {
            State.SkipWithError("the run failed");
            return;
        }
    }
    // The store is read once, after the last run, and its count is multiplied by the iterations.
    // This relies on each run leaving only its own pages there: 170 pages and 20 iterations count
    // as 3,400 pages.
    const double Pages = double(Preview.Store().fPageCount);
    State.counters["pages/s"] = benchmark::Counter(Pages * double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["records/s"] =
        benchmark::Counter(double(Records) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["rss_before_MB"] = Before;
    // Read after the loop, so that it covers all the runs since ResetPeak.
    State.counters["peak_MB"] = PeakMB();
}

// Args: records, "@PAGECOUNT" (0 or 1).
void BM_RunCursorMemTable(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const auto Records = static_cast<Integer>(State.range(0));
    // The table, model and preview are declared before the report and so are destroyed after it;
    // the report is given pointers to the model and preview, and the model to the table.
    TkbmMemTable Table;
    tarnexbench::PreencherVendas(Table, Records);
    TMemCursorModel Model;
    Model.Tables = {&Table};
    TnrwPreview Preview;
    Preview.Store().OnAbrir = nullptr;
    TnrwReport R;
    R.SetDataModel(&Model);
    // Selects cursor mode. RunQuery leaves this call out and gives the report a data query
    // instead.
    R.SetUseTable(nrwCursor);
    R.SetPreview(&Preview);
    tarnexbench::LayoutListagemVendas(R, State.range(1) != 0);
    Run(State, R, Preview, Records);
}
BENCHMARK(BM_RunCursorMemTable)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

// The listing of query mode over Table (ID, CLIENTE, VALOR) on the open connection Base.
void RunQuery(benchmark::State& State, TnSQLConnection& Base, const QString& Table) {
    const auto Records = static_cast<Integer>(State.range(0));
    TnpqDBXDataModel Model;
    // CreateTable returns an index, which Tables turns into the table object. BASE is also the
    // name both callers give their connection.
    TnpqTable* T = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), Table, Table));
    T->CreateField(QStringLiteral("ID"), QStringLiteral("ID"), ftInteger, 0);
    T->CreateField(QStringLiteral("CLIENTE"), QStringLiteral("CLIENTE"), ftString, 40);
    T->CreateField(QStringLiteral("VALOR"), QStringLiteral("VALOR"), ftFloat, 0);
    TFDQuery DataSet;
    DataSet.SetName(QStringLiteral("Dados"));
    // The caller must have opened the connection and must keep it alive until this function
    // returns.
    DataSet.SetConnection(&Base);
    TnrwPreview Preview;
    Preview.Store().OnAbrir = nullptr;
    TnrwReport R;
    R.SetDataModel(&Model);
    R.SetDataQuery(&DataSet);
    R.SetPreview(&Preview);
    // The report already has its first query here, so it is filled in and not created.
    TnpqQuery* Q = R.GetQueries(0);
    Q->AddTable(Table, Table);
    for (const char* C : {"ID", "CLIENTE", "VALOR"}) {
        // As with the model's tables, AddValue gives an index and Values the object. The table is
        // added to the query first because each value refers to it by name.
        TnpqQueryValue* V = Q->Values(Q->AddValue(Table, QString::fromLatin1(C), QString::fromLatin1(C)));
        V->SetValueAlias(QString::fromLatin1(C));
        // Only ID is sorted. It is the primary key of both database tables, so the row order is
        // the same on each run.
        if (V->ValueAlias() == QLatin1String("ID")) {
            V->SetSort(npqSortAscending);
        }
    }
    tarnexbench::LayoutListagemVendas(R, State.range(1) != 0);
    // A first run connects and prepares outside the figures.
    if (!R.Execute(QString())) {
        State.SkipWithError("the first run failed");
        return;
    }
    Run(State, R, Preview, Records);
    // The data set is closed before the caller closes the connection it uses.
    DataSet.Close();
}

// Runs at the start of each database benchmark call, so these steps are repeated within one
// process, once per set of arguments. The application comes first, before the form and the report
// are made.
void QueryStart() {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    TnpqPowerQuery::InstallSelectBuilder();
}

// Args: records, "@PAGECOUNT" (0 or 1).
void BM_RunQueryFirebird(benchmark::State& State) {
    QueryStart();
    nTipos::SetTipoConAtual(TTipoCon::FireBird);
    const QString Path = benchdb::FirebirdPath("execucao.fdb");
    {
        // A file left by an earlier call would already hold a VENDAS table, and creating it again
        // would fail.
        QFile::remove(Path);
        dbdriver::Connect(benchdb::FirebirdParams(Path, true))
            ->ExecuteDirect(QStringLiteral("create table VENDAS (ID integer not null primary key, "
                                           "CLIENTE varchar(40), VALOR numeric(15,2))"),
                            nullptr);
        // The rows go in on a second connection, since Firebird does not let a statement use a
        // table whose creation is not yet committed. The enclosing block ends this connection
        // before Base opens the same file.
        auto Db = dbdriver::Connect(benchdb::FirebirdParams(Path));
        // The loop runs inside the database, so all the rows take one statement. Row 100 gets
        // 'Cliente 3' (100 mod 97) and the value 125.00.
        Db->ExecuteDirect(QStringLiteral("execute block as declare i integer = 1; begin while (i <= %1) do begin "
                                         "insert into VENDAS values (:i, 'Cliente ' || mod(:i, 97), :i * 1.25); "
                                         "i = i + 1; end end")
                              .arg(State.range(0)),
                          nullptr);
    }
    TForm Form(nullptr);
    auto* Base = new TnSQLConnection(&Form);
    Base->SetName(QStringLiteral("BASE"));
    benchdb::ConfigurarFirebird(*Base, Path);
    Base->Open();
    RunQuery(State, *Base, QStringLiteral("VENDAS"));
    Base->Close();
}
BENCHMARK(BM_RunQueryFirebird)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({100000, 0})
    ->Args({640000, 0})
    ->Args({640000, 1})
    ->Args({1280000, 0})
    ->Unit(benchmark::kMillisecond);

// Args: records, "@PAGECOUNT" (0 or 1).
void BM_RunQueryPostgreSQL(benchmark::State& State) {
    // Checked before any set-up, so no table is created when the server is not ready.
    if (!benchdb::PgReady(State)) {
        return;
    }
    QueryStart();
    nTipos::SetTipoConAtual(TTipoCon::PostgreSQL);
    // The process id in the name keeps two benchmark processes on one server from sharing a table.
    const QString Table = QStringLiteral("vendas_execucao_%1").arg(getpid());
    const dbdriver::TDriverParams P = benchdb::PgParams();
    {
        auto Db = dbdriver::Connect(P);
        // In "g % 97" the space after the percent sign keeps arg from taking it for a place
        // marker; only %1 and %2 are replaced. The closing analyze gives the planner its
        // statistics before the timed queries.
        Db->ExecuteDirect(QStringLiteral("drop table if exists %1; create table %1 (ID integer not null primary key, "
                                         "CLIENTE varchar(40), VALOR numeric(15,2)); insert into %1 select g, "
                                         "'Cliente ' || g % 97, g * 1.25 from generate_series(1, %2) g; analyze %1")
                              .arg(Table)
                              .arg(State.range(0)),
                          nullptr);
    }
    TForm Form(nullptr);
    auto* Base = new TnSQLConnection(&Form);
    Base->SetName(QStringLiteral("BASE"));
    // Copies the settings used for filling, so that the component reaches the same database.
    for (const char* Name : {"DriverID", "Server", "Port", "Database", "User_Name", "Password"}) {
        Base->Params()->SetValue(QString::fromLatin1(Name), P.Value(QString::fromLatin1(Name)));
    }
    Base->Open();
    RunQuery(State, *Base, Table);
    Base->Close();
    // Dropping needs an exclusive lock on the table, so Base is closed first. RunQuery returns
    // normally even after a failed run, so the table is dropped then too.
    dbdriver::Connect(P)->ExecuteDirect(QStringLiteral("drop table ") + Table, nullptr);
}
BENCHMARK(BM_RunQueryPostgreSQL)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({640000, 0})
    ->Args({640000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
