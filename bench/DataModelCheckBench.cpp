// The report data model's preparation over a 300-table model file (ten fields a table), the file
// already read once: one CheckModel per iteration with the once-per-process flag cleared.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include "bench/support/BenchApplication.h"
#include "core/nUtil/Produto.h"
#include "platform/db/DB.h"
#include "platform/os/Process.h"
#include "query/npqClass/npqTables.h"
#include "queryeditor/npq_DBX.h"
#include "runners/nDMDBXDataModel_U.h"

namespace {

// Times CheckModel on a model file that the benchmark makes for itself. It invents a program name
// in the temp directory, registers it with nUtil, and saves a generated model of 3,000 fields to
// the path ArquivoModelo returns. The loop then has one TnDMDBXDataModel prepare that model again
// and again, and both files are deleted at the end.
void CheckModel300(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const QString Programa = QDir(QDir::tempPath()).filePath("bench_modelo_prog");
    {
        QFile F(Programa + ".versioninfo");
        F.open(QIODevice::WriteOnly);
        F.write("[041604E4]\r\nProductName=BenchModelo\r\n");
    }
    // Comes before the first ArquivoModelo call, so that saving, checking and removing all work
    // under the same program name.
    nUtil::DefinirArquivoPrograma(Programa);
    {
        TnpqDBXDataModel Modelo;
        for (int T = 0; T < 300; ++T) {
            const Integer I = Modelo.CreateTable("nSQLConnection", QStringLiteral("TABELA%1").arg(T), QString());
            for (int C = 0; C < 10; ++C) {
                Modelo.Tables(I)->CreateField(QStringLiteral("CAMPO%1").arg(C), QStringLiteral("CAMPO%1").arg(C),
                                              C % 2 == 0 ? ftInteger : ftString, 20);
            }
        }
        Modelo.SaveToFile(nDMDBXDataModel_U::ArquivoModelo());
    }
    TnDMDBXDataModel DM;
    // This untimed call takes the first read of the file out of the measurement.
    DM.CheckModel();
    for (auto _ : State) {
        // Without clearing the flag, later rounds would not repeat the preparation.
        nDMDBXDataModel_U::ReiniciarCarregado();
        DM.CheckModel();
        benchmark::DoNotOptimize(DM.npqDBXDataModel()->TableCount());
    }
    QFile::remove(nDMDBXDataModel_U::ArquivoModelo());
    QFile::remove(Programa + ".versioninfo");
}
BENCHMARK(CheckModel300)->Unit(benchmark::kMillisecond);

}  // namespace
