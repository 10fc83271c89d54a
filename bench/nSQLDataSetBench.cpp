// TnSQLDataSet against the bare platform query on the embedded Firebird file of
// bench/support/BenchDatabases.h (100,000 rows x 10 columns), both forward-only with rowsets of
// 50 on one TnSQLConnection, logs off: BM_BareQueryFetch and BM_SQLDataSetFetch, rows/s.
// BM_FieldByName: a TnSQLDataSet of 50 fields asked for each of them by name, lookups/s.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "bench/support/BenchDatabases.h"
#include "bench/support/DataSetFetch.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"

namespace {

using benchdb::FetchRows;

// Copies just these four settings from the support parameters to the connection; one added there
// does not reach this file's benchmarks unless it is named here too.
void Configurar(TFDConnection& Db) {
    const dbdriver::TDriverParams P = benchdb::FirebirdParams(benchdb::FirebirdFetchFile());
    for (const char* Name : {"DriverID", "Database", "User_Name", "CharacterSet"}) {
        Db.Params()->SetValue(QString::fromLatin1(Name), P.Value(QString::fromLatin1(Name)));
    }
}

// The logs must be created before they can be switched off, since LogGeral and LogSumario are
// dereferenced at once.
void LogsDesligados() {
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(false);
    nUtilLogar::LogSumario()->SetEh(false);
}

// Forward-only in rowsets of 50, every value read.
void Ler(benchmark::State& State, TFDQuery& Query) {
    Query.FetchOptions()->SetUnidirectional(true);
    Query.FetchOptions()->SetRowsetSize(50);
    benchdb::ReadAllRows(State, Query, FetchRows);
}

// The plain query also runs on a TnSQLConnection, so the difference from BM_SQLDataSetFetch comes
// from the dataset class and not from the connection.
void BM_BareQueryFetch(benchmark::State& State) {
    LogsDesligados();
    TnSQLConnection Db;
    Configurar(Db);
    TFDQuery Query;
    Query.SetConnection(&Db);
    Query.SQL()->SetText(QStringLiteral("select * from t"));
    Ler(State, Query);
}
// Wall-clock time sets the rate, so waiting on the file counts as well as processor time.
BENCHMARK(BM_BareQueryFetch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SQLDataSetFetch(benchmark::State& State) {
    LogsDesligados();
    TnSQLConnection Db;
    Configurar(Db);
    TnSQLDataSet Query;
    Query.SetSQLConnection(&Db);
    Query.SetCommandText(QStringLiteral("select * from t"));
    // TnSQLDataSet is passed as a TFDQuery, so both benchmarks share the same fetch options and
    // reading loop.
    Ler(State, Query);
}
BENCHMARK(BM_SQLDataSetFetch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FieldByName(benchmark::State& State) {
    TnSQLConnection Db;
    Configurar(Db);
    TnSQLDataSet Query;
    Query.SetSQLConnection(&Db);
    QStringList Colunas;
    QStringList Nomes;
    for (int I = 1; I <= 50; ++I) {
        Nomes << QStringLiteral("CAMPO%1").arg(I, 2, 10, QChar(u'0'));
        // Each column is a constant with an alias, such as "7 as CAMPO07"; the two-digit padding
        // comes from the name built above.
        Colunas << QStringLiteral("%1 as ").arg(I) + Nomes.last();
    }
    // rdb$database is a Firebird system table with a single row, so the query returns one row of
    // 50 fields without reading the benchmark table.
    Query.SetCommandText(QStringLiteral("select ") + Colunas.join(QStringLiteral(", ")) +
                         QStringLiteral(" from rdb$database"));
    // Opened once outside the loop: the fields must exist for the lookups, and only the lookups
    // are timed.
    Query.Open();
    for (auto _ : State) {
        for (const QString& Nome : Nomes) {
            benchmark::DoNotOptimize(Query.FieldByName(Nome));
        }
    }
    // One item is one lookup, 50 per pass.
    State.SetItemsProcessed(State.iterations() * Nomes.size());
}
BENCHMARK(BM_FieldByName);

}  // namespace
