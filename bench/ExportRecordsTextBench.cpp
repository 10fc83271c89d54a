// A definition's result set written as ";"-separated text with field names: 100,000 rows of 8
// fields (integer, two texts, float, date, decimal, logical, large integer) of a buffered
// dataset (SQLite, all rows fetched before the runs), the display texts of the dataset. Rows
// per second over whole files (goal: at least 200,000 on one core; measured about 510,000:
// 100,000 rows, 9.1 MB, in 0.2 s).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bench/support/BenchApplication.h"
#include "platform/db/FDConnection.h"
#include "platform/db/FDQuery.h"
#include "platform/os/UserInteraction.h"
#include "query/npqClass/npqPowerQuery.h"
#include "queryeditor/npqFile1.h"

namespace {

constexpr int Rows = 100000;

void BM_RecordsToCsv100000(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    QTemporaryDir Dir;
    const QString Csv = QDir(Dir.path()).filePath("dados.csv");
    TFDConnection Con;
    Con.Params()->SetText("DriverID=SQLite\nDatabase=" + QDir(Dir.path()).filePath("dados.db"));
    Con.Open();
    Con.ExecSQL(
        "create table DADOS (CODIGO integer, NOME varchar(40), CIDADE varchar(30), VALOR double precision, "
        "DATA date, SALDO numeric(15,2), ATIVO boolean, CHAVE bigint)");
    Con.ExecSQL(
        QStringLiteral("insert into DADOS with recursive N(I) as (select 1 union all select I + 1 from N "
                       "where I < %1) select I, 'Cliente ' || I || ' da Silva', 'São Paulo ' || (I % 97), "
                       "I * 1.25, '2024-01-' || (10 + I % 18), I * 0.5, I % 2, 9000000000 + I from N")
            .arg(Rows));
    TFDQuery Query;
    Query.SetConnection(&Con);
    Query.SQL()->SetText("select * from DADOS order by CODIGO");
    Query.Open();
    Query.FetchAll();
    TnpqPowerQuery Def;
    Def.SetDataQuery(&Query);
    THeadlessInteraction Quiet;
    const rtl::TInteractionGuard Guard(Quiet);
    for (auto _ : State) {
        if (!npqFile1::ExportRecordsToText(&Def, Csv, npqExportComma, true, false)) {
            State.SkipWithError("the file was not written");
            break;
        }
    }
    State.counters["file_kb"] = static_cast<double>(QFile(Csv).size()) / 1024.0;
    State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_RecordsToCsv100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
