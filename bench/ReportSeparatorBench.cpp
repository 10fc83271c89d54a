// The report routine's split run: one report module runs the listing of 1,000 records (17 pages)
// once per value of a separator of three values into one page store, against three plain runs of
// the same module. Cursor mode over an in-memory table, so the figures are the engine's passes and
// what the loop adds to them (the separators' keys come from an in-memory lookup module).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/ListagemVendas.h"
#include "data/nDataInicializacao.h"
#include "query/npqClass/npqParams.h"
#include "report/nrwClass.h"
#include "runners/nDMReport_U.h"
#include "runners/nRunnersInicializacao.h"
#include "tests/runners/SeparadorLoja.h"
#include "tests/support/ReportCursorModel.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"

namespace {

constexpr Integer Registros = 1000;

struct TRelatorio {
    // The application before any widget.
    struct TAplicacao {
        TAplicacao() {
            tarnexbench::EnsureApplication();
            nData::Inicializar();
            nRunners::Inicializar();
            runnerstest::RegistrarLojas();
        }
    } Aplicacao;
    TkbmMemTable Table;
    TMemCursorModel Model;
    TnrwPreview Preview;
    TnDMReport DM;

    explicit TRelatorio(bool Separar) {
        tarnexbench::PreencherVendas(Table, Registros);
        Model.Tables = {&Table};
        Preview.Store().OnAbrir = nullptr;
        TnrwReport& R = *DM.nrwReport;
        R.SetDataModel(&Model);
        R.SetUseTable(nrwCursor);
        R.SetPreview(&Preview);
        tarnexbench::LayoutListagemVendas(R, false);
        if (Separar) {
            runnerstest::AdicionarSeparadorLoja(R.Params());
        }
    }
};

void Contadores(benchmark::State& State, TRelatorio& Rel, Integer Passos) {
    State.counters["passes"] = double(Passos);
    State.counters["pages"] = double(Rel.Preview.Store().fPageCount);
    // Processor seconds per pass.
    State.counters["s_per_pass"] = benchmark::Counter(
        double(Passos), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SplitRunOfThreeValues(benchmark::State& State) {
    TRelatorio Rel(true);
    for (auto _ : State) {
        Rel.DM.Executar();
        State.PauseTiming();
        runnerstest::LiberarLojas();
        State.ResumeTiming();
    }
    Contadores(State, Rel, 3);
}
BENCHMARK(BM_SplitRunOfThreeValues)->Unit(benchmark::kMillisecond);

void BM_ThreePlainRuns(benchmark::State& State) {
    TRelatorio Rel(false);
    for (auto _ : State) {
        for (int I = 0; I < 3; ++I) {
            Rel.DM.Executar();
        }
    }
    Contadores(State, Rel, 3);
}
BENCHMARK(BM_ThreePlainRuns)->Unit(benchmark::kMillisecond);

}  // namespace
