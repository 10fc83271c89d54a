// The script archive "sql.zip" of 1,000 scripts (about 200 bytes each) in the program folder:
// BM_IndexarScripts reads it whole into the cache (what the first script name of a run costs),
// BM_BuscarScript looks one name up in the warm cache. Reads and lookups per second.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "data/util/nUtilDB.h"
#include "platform/classes/Zip.h"
#include "platform/os/Process.h"

namespace {

constexpr int Scripts = 1000;

void CriarArquivo() {
    static const bool Feito = [] {
        TZipWriter Zip;
        for (int I = 0; I < Scripts; ++I) {
            Zip.Add(QStringLiteral("Consulta%1.sql").arg(I),
                    QStringLiteral("select C.CODIGO, C.NOME, C.CIDADE from CLIENTE C\r\n"
                                   "where C.CODIGO = :CODIGO and C.ATIVO = 1 -- consulta %1\r\n"
                                   "order by C.NOME, C.CODIGO\r\n")
                        .arg(I)
                        .toLatin1());
        }
        QFile Arquivo(QDir(rtl::ProgramFolder()).filePath(QStringLiteral("sql.zip")));
        Arquivo.open(QIODevice::WriteOnly);
        Arquivo.write(Zip.Bytes());
        return true;
    }();
    (void)Feito;
}

void BM_IndexarScripts(benchmark::State& State) {
    CriarArquivo();
    for (auto _ : State) {
        nUtilDB::ReiniciarScriptsSQL();
        benchmark::DoNotOptimize(nUtilDB::CarregarSQL(QStringLiteral("consulta0")));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_IndexarScripts)->Unit(benchmark::kMillisecond);

void BM_BuscarScript(benchmark::State& State) {
    CriarArquivo();
    nUtilDB::ReiniciarScriptsSQL();
    nUtilDB::CarregarSQL(QStringLiteral("consulta0"));
    const QString Nome = QStringLiteral("CONSULTA517");
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilDB::CarregarSQL(Nome));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_BuscarScript);

}  // namespace
