// The preview's page display at 200 % of a letter page (a 1636 x 2116 page bitmap): one repaint
// of the page paint box with the reading band and a search hit laid over the page, through the
// widget on screen (offscreen platform), and into a fresh image of the box's size (PaintImage,
// whose allocation and background fill of 14 MB per call are counted too).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Forms.h"
#include "viewer/nrwListLocate.h"
#include "viewer/nrwPreview.h"

namespace {

struct TDisplay {
    std::unique_ptr<TForm> Form;
    TnrwPreview* Preview = nullptr;

    explicit TDisplay(bool OnScreen) {
        tarnexbench::EnsureApplication();
        rtl::Screen().SetPixelsPerInch(96);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1800, 2300);
        Preview = new TnrwPreview(Form.get());
        Preview->SetParent(Form.get());
        Preview->SetBounds(0, 0, 1780, 2280);
        Preview->SetZoom(nrwZoom200);
        // A page with something on it: grey lines of "text".
        TBitmap* Page = Preview->PreviewBitmap();
        TCanvas* C = Page->Canvas();
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(static_cast<TColor>(0x606060));
        for (int Y = 100; Y < Page->Height() - 100; Y += 32) {
            C->FillRect(TRect(120, Y, 120 + (Y * 7) % 1300, Y + 18));
        }
        C->ReleaseHandle();
        Preview->SetFaixaTop(640);
        TnrwListLocate& Hits = Preview->Hits();
        Hits.Append();
        Hits.SetLeft(200);
        Hits.SetTop(310);
        Hits.SetRight(420);
        Hits.SetBottom(330);
        if (OnScreen) {
            Form->Show();
            QApplication::processEvents();
        }
    }
};

void BM_PageDisplayIntoImage(benchmark::State& State) {
    TDisplay D(false);
    for (auto _ : State) {
        QImage I = D.Preview->PageBox()->PaintImage();
        benchmark::DoNotOptimize(I.constBits());
    }
    State.counters["repaints/s"] =
        benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetLabel(std::to_string(D.Preview->PreviewBitmap()->Width()) + " x " +
                   std::to_string(D.Preview->PreviewBitmap()->Height()));
}
BENCHMARK(BM_PageDisplayIntoImage)->Unit(benchmark::kMillisecond);

void BM_PageDisplayOnScreen(benchmark::State& State) {
    TDisplay D(true);
    QWidget* W = D.Preview->PageBox()->Widget();
    for (auto _ : State) {
        W->repaint();
    }
    State.counters["repaints/s"] =
        benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetLabel(std::to_string(W->width()) + " x " + std::to_string(W->height()) + " visible " +
                   std::to_string(W->visibleRegion().boundingRect().width()) + " x " +
                   std::to_string(W->visibleRegion().boundingRect().height()));
}
BENCHMARK(BM_PageDisplayOnScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
