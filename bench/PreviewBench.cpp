// The preview's separator-caption list over a report of 10,000 pages of 60 items (59 labels and
// one caption item each, the caption changing every 25 pages), read from its page store.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "tests/support/PageStoreWriter.h"
#include "viewer/nrwPageStore.h"
#include "viewer/nrwPreview.h"
#include "viewer/nrwRecords.h"

namespace {

constexpr int Paginas = 10000;
constexpr int RotulosPorPagina = 59;

// Writes the whole report while being constructed and leaves the outcome in Ok, which has to be
// checked before Preview is used.
struct TRelatorio {
    std::unique_ptr<TForm> Form;
    TnrwPreview* Preview = nullptr;
    bool Ok = false;

    TRelatorio() {
        tarnexbench::EnsureApplication();
        // Fixes the screen density before the form is created, so that sizes do not depend on the
        // machine.
        rtl::Screen().SetPixelsPerInch(96);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1000, 800);
        Preview = new TnrwPreview(Form.get());
        Preview->SetParent(Form.get());
        Preview->SetBounds(0, 0, 900, 700);
        // Set before Escrever, so that errors of the store during writing are printed too.
        Preview->Store().OnErro = [](const std::exception& E) { std::fprintf(stderr, "%s\n", E.what()); };
        Ok = Escrever();
    }

    // Keeps the writer's order: Begin, then StartPage, items, caption and EndPage for each page,
    // then Finish. The page count is compared only after that.
    bool Escrever() {
        testutil::TPageStoreWriter W(Preview->Store());
        W.Begin();
        // One text for every label keeps part 3 small.
        const QString Texto = QStringLiteral("Cliente 000123  Rua das Flores, 77  R$ 1.234,56");
        // One record serves all labels. Only its top and bottom change from one to the next.
        TnrwItemRecord I;
        I.SetItemType(nrwItemLabel);
        I.SetLabelLeft(40);
        I.SetLabelRight(500);
        // The text is stored once, and all 590,000 labels refer to it by this start and the length
        // below.
        I.SetLabelStart(W.Text(Texto));
        I.SetLabelLength(static_cast<Integer>(Texto.size()));
        for (int N = 1; N <= Paginas; ++N) {
            W.StartPage();
            for (int K = 0; K < RotulosPorPagina; ++K) {
                // Labels are 14 high at a distance of 16. The last one (K = 58) goes from 968 to
                // 982, well within SmallInt.
                I.SetLabelTop(static_cast<SmallInt>(40 + K * 16));
                I.SetLabelBottom(static_cast<SmallInt>(54 + K * 16));
                W.Item(I);
            }
            // Pages 1 to 25 give 1, page 26 gives 2 and page 10,000 gives 400, so the list has 400
            // different captions to find.
            const int Filial = (N - 1) / 25 + 1;
            W.Caption(QStringLiteral("Filial %1").arg(Filial),
                      QStringLiteral("EMAIL=filial%1@exemplo.com.br").arg(Filial));
            W.EndPage();
        }
        testutil::TReportHeader Cabecalho;
        Cabecalho.Layout = nrwtiGrafico;
        W.Finish(Cabecalho);
        return W.Ok() && Preview->PageCount() == Paginas;
    }
};

void BM_ListaSeparadoresCaption(benchmark::State& State) {
    // The library may call this function several times while it settles the number of iterations.
    // Being static, the report is written only on the first call.
    static TRelatorio R;
    if (!R.Ok) {
        State.SkipWithError("the report could not be written");
        return;
    }
    for (auto _ : State) {
        QString Atributos;
        const QString Lista = R.Preview->ListaSeparadoresCaption(Atributos, ";", false);
        benchmark::DoNotOptimize(Lista.size());
        benchmark::DoNotOptimize(Atributos.size());
    }
    // The library multiplies the value by the iterations and divides by the time: 20 iterations in
    // 2 s would show 100,000 pages/s.
    State.counters["pages/s"] = benchmark::Counter(Paginas, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ListaSeparadoresCaption)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
