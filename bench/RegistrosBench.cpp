// Record values: PegarValoresRegistros of 100,000 rows x 10 fields (Integer, String(20), Float,
// Date, Memo, twice) of a client dataset into one [row, field] array. The dataset is filled
// outside the timed part; each run starts from the first record.
#include <benchmark/benchmark.h>

#include <QString>
#include <QVariant>

#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "platform/db/Fields.h"

namespace {

constexpr int Rows = 100000;

void BM_PegarValoresRegistros(benchmark::State& State) {
    TnClientDataSet D;
    for (int K = 0; K < 2; ++K) {
        D.FieldDefs()->Add(QStringLiteral("I%1").arg(K), ftInteger);
        D.FieldDefs()->Add(QStringLiteral("S%1").arg(K), ftString, 20);
        D.FieldDefs()->Add(QStringLiteral("F%1").arg(K), ftFloat);
        D.FieldDefs()->Add(QStringLiteral("D%1").arg(K), ftDate);
        D.FieldDefs()->Add(QStringLiteral("M%1").arg(K), ftMemo);
    }
    D.CreateDataSet();
    for (int R = 0; R < Rows; ++R)
        D.AppendRecord({R, QStringLiteral("nome %1").arg(R % 97), R * 0.5, 45000 + R % 365, QStringLiteral("obs"), R,
                        QStringLiteral("x"), 1.5, 45000, QStringLiteral("texto")});
    for (auto _ : State) {
        D.First();
        QVariant V;
        nUtilDB::PegarValoresRegistros(&D, V, QString());
        benchmark::DoNotOptimize(V);
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_PegarValoresRegistros)->Unit(benchmark::kMillisecond);

}  // namespace
