// Canvas: one scene of figures, text and pixels painted on a 640 x 480 image through a plain
// canvas and through a recording canvas, so that the cost of recording shows beside plain
// painting, and the recording alone (no target).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>

#include "platform/widgets/Canvas.h"

namespace {

// Fonts need the application object; the offscreen platform needs no display.
void EnsureApplication() {
    static int Argc = 1;
    static char Name[] = "tarnex_bench_CanvasBench";
    static char* Argv[] = {Name, nullptr};
    if (QCoreApplication::instance() == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static QApplication App(Argc, Argv);
    }
}

// About what one report band paints: 40 calls.
void PaintScene(TCanvas& Canvas) {
    Canvas.Brush()->SetColor(clWhite);
    Canvas.FillRect(TRect(0, 0, 640, 480));
    Canvas.Pen()->SetColor(clBlack);
    for (int Row = 0; Row < 10; ++Row) {
        const int Y = 20 + Row * 40;
        Canvas.Brush()->SetColor(Row % 2 ? clSilver : clWhite);
        Canvas.Rectangle(10, Y, 630, Y + 36);
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.TextOut(16, Y + 10, QStringLiteral("Linha %1 do relatório").arg(Row));
        TRect Cell(400, Y, 620, Y + 36);
        rtl::DrawText(&Canvas, QStringLiteral("R$ 1.234,56"), Cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        Canvas.MoveTo(300, Y);
        Canvas.LineTo(300, Y + 36);
    }
}

void BM_PaintPlain(benchmark::State& State) {
    EnsureApplication();
    QImage Image(640, 480, QImage::Format_RGB32);
    TCanvas Canvas(&Image);
    for (auto _ : State) {
        PaintScene(Canvas);
        benchmark::DoNotOptimize(Image.constBits());
    }
    State.SetItemsProcessed(State.iterations() * 41);
}
BENCHMARK(BM_PaintPlain)->Unit(benchmark::kMicrosecond);

void BM_PaintRecording(benchmark::State& State) {
    EnsureApplication();
    QImage Image(640, 480, QImage::Format_RGB32);
    TRecordingCanvas Canvas(&Image);
    for (auto _ : State) {
        PaintScene(Canvas);
        Canvas.ClearLog();
        benchmark::DoNotOptimize(Image.constBits());
    }
    State.SetItemsProcessed(State.iterations() * 41);
}
BENCHMARK(BM_PaintRecording)->Unit(benchmark::kMicrosecond);

void BM_RecordOnly(benchmark::State& State) {
    EnsureApplication();
    TRecordingCanvas Canvas;
    for (auto _ : State) {
        PaintScene(Canvas);
        Canvas.ClearLog();
    }
    State.SetItemsProcessed(State.iterations() * 41);
}
BENCHMARK(BM_RecordOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
