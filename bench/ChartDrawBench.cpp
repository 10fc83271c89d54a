// Drawing a chart item of 400 x 250: a bar chart of two series of 12 months with title, legend
// and axis titles, and a pie of 6 slices; on a page image at 100 % and at 200 %, and on a white
// bitmap as for printers. Items are charts.
#include <benchmark/benchmark.h>

#include <QImage>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "viewer/nrwDBChart.h"

namespace {

void MontarBarras(TnrwDBChart& C) {
    C.Width = 400;
    C.Height = 250;
    C.Title = QStringLiteral("Vendas 2026");
    C.LeftAxisTitle = QStringLiteral("R$ mil");
    C.BottomAxisTitle = QStringLiteral("Mês");
    const char* Meses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                           "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    for (int K = 0; K < 2; ++K) {
        auto* S = new TBarSeries(&C);
        S->Title = K == 0 ? QStringLiteral("Loja") : QStringLiteral("Internet");
        for (int I = 0; I < 12; ++I) {
            S->AddXY(I, 10 + (I * 7 + K * 5) % 13, QString::fromUtf8(Meses[I]));
        }
    }
}

void MontarPizza(TnrwDBChart& C) {
    C.Width = 400;
    C.Height = 250;
    C.Title = QStringLiteral("Despesas");
    auto* S = new TPieSeries(&C);
    for (int I = 0; I < 6; ++I) {
        S->AddXY(I, 5 + I * 3, QStringLiteral("Conta %1").arg(I + 1));
    }
}

void Desenhar(benchmark::State& State, void (*Montar)(TnrwDBChart&), int Zoom) {
    tarnexbench::EnsureApplication();
    TnrwDBChart C;
    Montar(C);
    QImage Pagina(400 * Zoom / 100, 250 * Zoom / 100, QImage::Format_RGB32);
    Pagina.fill(Qt::white);
    TCanvas Canvas(&Pagina);
    Canvas.SetMapMode(MM_ANISOTROPIC);
    Canvas.SetWindowExtEx(100, 100);
    Canvas.SetViewportExtEx(Zoom, Zoom);
    for (auto _ : State) {
        C.PaintTo(&Canvas, 0, 0);
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_BarChartPaintTo100(benchmark::State& State) {
    Desenhar(State, MontarBarras, 100);
}
BENCHMARK(BM_BarChartPaintTo100)->Unit(benchmark::kMillisecond);

void BM_BarChartPaintTo200(benchmark::State& State) {
    Desenhar(State, MontarBarras, 200);
}
BENCHMARK(BM_BarChartPaintTo200)->Unit(benchmark::kMillisecond);

void BM_PieChartPaintTo100(benchmark::State& State) {
    Desenhar(State, MontarPizza, 100);
}
BENCHMARK(BM_PieChartPaintTo100)->Unit(benchmark::kMillisecond);

void BM_BarChartCreateBitmap(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnrwDBChart C;
    MontarBarras(C);
    for (auto _ : State) {
        benchmark::DoNotOptimize(C.CreateBitmap());
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_BarChartCreateBitmap)->Unit(benchmark::kMillisecond);

}  // namespace
