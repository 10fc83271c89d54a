// Dataset exports of 100,000 rows x 6 fields (Integer, String(30), BCD with 2 decimals, Date,
// Float, String(10)) of a client dataset into files of the private folder, and the zip of one
// 10 MB text stream both ways. Datasets and archives are made outside the timed part.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QString>

#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB.h"
#include "data/util/nUtilZip.h"
#include "platform/classes/Stream.h"
#include "platform/db/Fields.h"
#include "platform/os/UserInteraction.h"

namespace {

// The three dataset benchmarks share one client dataset, filled on first use and fetched before
// each timed loop. Each writes to a fixed path, the same one on every iteration. The two zip
// benchmarks work on memory streams instead, and both count uncompressed bytes, so their rates can
// be compared directly.
constexpr int Rows = 100000;

TnClientDataSet& Dados() {
    static TnClientDataSet* D = [] {
        auto* R = new TnClientDataSet;
        R->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
        R->FieldDefs()->Add(QStringLiteral("NOME"), ftString, 30);
        R->FieldDefs()->Add(QStringLiteral("VALOR"), ftBCD, 2);
        R->FieldDefs()->Add(QStringLiteral("DATA"), ftDate);
        R->FieldDefs()->Add(QStringLiteral("PESO"), ftFloat);
        R->FieldDefs()->Add(QStringLiteral("UF"), ftString, 10);
        R->CreateDataSet();
        for (int I = 0; I < Rows; ++I) {
            // Values go by position, in the order of the field definitions above. Record 1000 gets
            // client number 3 (1000 % 997), 1234.5, day number 45270 and weight 250.
            R->AppendRecord({I, QStringLiteral("Cliente número %1 & cia").arg(I % 997), 1234.5 + I % 1000,
                             45000 + I % 365, I * 0.25, QStringLiteral("SP")});
        }
        return R;
    }();
    return *D;
}

// With TMPDIR unset the path falls in the current directory.
QString Arquivo(const char* Nome) {
    return QDir(qEnvironmentVariable("TMPDIR")).filePath(QString::fromLatin1(Nome));
}

void BM_ExportarDataSetDelimitado(benchmark::State& State) {
    TnClientDataSet& D = Dados();
    for (auto _ : State) {
        nUtilDB::ExportarDataSetDelimitado(&D, Arquivo("delimitado.txt"));
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_ExportarDataSetDelimitado)->Unit(benchmark::kMillisecond);

void BM_ExportarDataSetTexto(benchmark::State& State) {
    TnClientDataSet& D = Dados();
    for (auto _ : State) {
        nUtilDB::ExportarDataSetTexto(&D, Arquivo("fixo.txt"), false);
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_ExportarDataSetTexto)->Unit(benchmark::kMillisecond);

void BM_ExportarEmArquivo(benchmark::State& State) {
    TnClientDataSet& D = Dados();
    TScriptedInteraction Script;
    // Puts the script in charge of user interaction until the function returns. Being declared
    // after Script, the guard is released first.
    const rtl::TInteractionGuard Guarda(Script);
    for (auto _ : State) {
        // Each export asks for a file name, so an answer has to be queued before every call.
        Script.ExpectSaveFile().Answer(Arquivo("tabela.xls"));
        nUtilDB::ExportarEmArquivo(&D, QStringLiteral("Clientes"));
    }
    State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_ExportarEmArquivo)->Unit(benchmark::kMillisecond);

QByteArray Texto10MB() {
    // The line takes 68 bytes in UTF-8, so the text is 10,880,000 bytes. Being one line repeated,
    // it compresses far better than ordinary text would.
    return QByteArray("Relatório de vendas; cliente 000123; valor 1.234,50; observação\r\n").repeated(160000);
}

void BM_CompactarStream(benchmark::State& State) {
    const QByteArray Texto = Texto10MB();
    for (auto _ : State) {
        TBytesStream Origem(Texto);
        // A new destination per iteration keeps one archive from being written after another.
        TBytesStream Destino;
        nUtilZip::CompactarStream(Origem, Destino, QStringLiteral("~"), QString());
        benchmark::DoNotOptimize(Destino.Size());
    }
    State.SetBytesProcessed(State.iterations() * Texto.size());
}
BENCHMARK(BM_CompactarStream)->Unit(benchmark::kMillisecond);

void BM_DescompactarStream(benchmark::State& State) {
    const QByteArray Texto = Texto10MB();
    TBytesStream Fonte(Texto);
    TBytesStream Zip;
    nUtilZip::CompactarStream(Fonte, Zip, QStringLiteral("~"), QString());
    for (auto _ : State) {
        // The stream stands at its end after packing, and reading moves it again, so every
        // extraction has to start from a rewind.
        Zip.SetPosition(0);
        TBytesStream Destino;
        nUtilZip::DescompactarStream(Zip, Destino, QStringLiteral("~"), QString());
        benchmark::DoNotOptimize(Destino.Size());
    }
    State.SetBytesProcessed(State.iterations() * Texto.size());
}
BENCHMARK(BM_DescompactarStream)->Unit(benchmark::kMillisecond);

}  // namespace
