// Page store: writing pages of labels with their texts (labels per second), and reading random
// pages back with every item and text (pages per second). Memory stays flat whatever the size
// of the report: the store keeps nothing of a page in memory.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <random>

#include "platform/rtl/Exceptions.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwRecords.h"

namespace {

constexpr int RotulosPorPagina = 60;

void GarantirAplicacao() {
    static int Argc = 1;
    static char Nome[] = "tarnex_bench_PageStoreBench";
    static char* Argv[] = {Nome, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        static QCoreApplication App(Argc, Argv);
    }
}

// Texts of a ledger report: names, dates, amounts.
QStringList Textos() {
    QStringList T;
    for (int I = 0; I < RotulosPorPagina; ++I) {
        switch (I % 4) {
            case 0:
                T << QStringLiteral("Fornecedor %1 Comércio Ltda").arg(I);
                break;
            case 1:
                T << QStringLiteral("%1/12/2026").arg(1 + I % 28, 2, 10, QLatin1Char('0'));
                break;
            case 2:
                T << QStringLiteral("R$ %1,%2").arg(1000 + I * 37).arg(I % 100, 2, 10, QLatin1Char('0'));
                break;
            default:
                T << QStringLiteral("Histórico do lançamento número %1").arg(I * 11);
                break;
        }
    }
    return T;
}

void Falhar(const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    std::abort();
}

void Pagina(TnrwPageStore& Store, Integer Numero, const QStringList& T) {
    TnrwPageRecord P;
    P.SetPageType(nrwPagePage);
    P.SetPageNumber(Numero);
    P.SetGridX(7.5);
    P.SetGridY(12.25);
    Store.BeginPage(P);
    TnrwItemRecord I;
    I.SetItemType(nrwItemLabel);
    for (int K = 0; K < T.size(); ++K) {
        Int64 Inicio;
        Store.SaveString(T[K], Inicio);
        I.SetLabelTop(SmallInt(20 * (K / 4)));
        I.SetLabelLeft(SmallInt(150 * (K % 4)));
        I.SetLabelStart(Inicio);
        I.SetLabelLength(T[K].size());
        Store.SaveItem(I);
    }
    P.SetNumberOfObjects(T.size());
    Store.EndPage(P);
}

void BM_WriteLabels(benchmark::State& State) {
    GarantirAplicacao();
    TnrwPageStore Store;
    Store.OnErro = Falhar;
    Store.BeginTemp(QString(), nrwTempOptional);
    const QStringList T = Textos();
    Integer Numero = 0;
    for (auto _ : State) {
        Pagina(Store, ++Numero, T);
        if (Numero == 20000) {  // keeps the disk use bounded over long runs
            State.PauseTiming();
            Store.BeginTemp(QString(), nrwTempOptional);
            Numero = 0;
            State.ResumeTiming();
        }
    }
    State.SetItemsProcessed(State.iterations() * RotulosPorPagina);
    State.SetLabel("labels");
    Store.EndTemp();
}
BENCHMARK(BM_WriteLabels)->Unit(benchmark::kMicrosecond);

void BM_ReadRandomPages(benchmark::State& State) {
    GarantirAplicacao();
    const Integer Paginas = Integer(State.range(0));
    TnrwPageStore Store;
    Store.OnErro = Falhar;
    Store.BeginTemp(QString(), nrwTempOptional);
    const QStringList T = Textos();
    TnrwPageRecord P;
    for (Integer N = 1; N <= Paginas; ++N) {
        Pagina(Store, N, T);
    }
    P.SetPageType(nrwPageGlobal);
    P.SetPageCount(Paginas);
    P.SetPixelsPerInch(96);
    Store.SaveGlobalData(P);
    Store.CloseTemp();
    Store.OpenTemp();
    std::mt19937 Sorteio(42);
    std::uniform_int_distribution<Integer> Qual(1, Paginas);
    qsizetype Caracteres = 0;
    for (auto _ : State) {
        Store.ReadPageData(Qual(Sorteio), P);
        TnrwItemRecord I;
        for (Integer K = 0; K < P.NumberOfObjects(); ++K) {
            Store.ReadItem(I);
            Caracteres += Store.ReadString(I.LabelStart(), I.LabelLength()).size();
        }
    }
    benchmark::DoNotOptimize(Caracteres);
    State.SetItemsProcessed(State.iterations());
    State.SetLabel("pages");
    Store.EndTemp();
}
BENCHMARK(BM_ReadRandomPages)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
