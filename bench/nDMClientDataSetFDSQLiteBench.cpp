// The SQLite data module copying the 100,000 rows x 10 columns of the embedded Firebird file of
// bench/support/BenchDatabases.h into its local table ("select * from t order by i1": the rows,
// a commit every 10,000, then the unique index on i1 and the table opened), logs off. Each
// iteration is one Refresh; rows/s.
#include <benchmark/benchmark.h>

#include <QString>

#include "bench/support/BenchDatabases.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nDMClientDataSetFDSQLite_U.h"
#include "data/datasets/nFDTable_U.h"
#include "platform/classes/StringList.h"

namespace {

void BM_CopiarFirebirdParaSQLite(benchmark::State& State) {
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(false);
    nUtilLogar::LogSumario()->SetEh(false);
    TnSQLConnection Db;
    const dbdriver::TDriverParams P = benchdb::FirebirdParams(benchdb::FirebirdFetchFile());
    for (const char* Name : {"DriverID", "Database", "User_Name", "CharacterSet"})
        Db.Params()->SetValue(QString::fromLatin1(Name), P.Value(QString::fromLatin1(Name)));
    TnDMClientDataSetFDSQLite DM;
    DM.nSQLDataSet->SetSQLConnection(&Db);
    DM.nSQLDataSet->SetCommandText(QStringLiteral("select * from t order by i1"));
    DM.nFDTable->SetTableName(QStringLiteral("T"));
    for (auto _ : State) {
        DM.Refresh();
        benchmark::DoNotOptimize(DM.nFDTable->Active());
    }
    if (DM.nFDTable->RecordCount() != benchdb::FetchRows)
        State.SkipWithError("the local table does not hold every row");
    State.SetItemsProcessed(State.iterations() * benchdb::FetchRows);
}
BENCHMARK(BM_CopiarFirebirdParaSQLite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
