// The PDF writer into memory (Flate compression, as exported): a listing of 20 pages with 60
// labels each, and a report of 20 pages with 5 pictures each (200 x 150 pixels, a label beside
// each), every picture its own image object.
#include <benchmark/benchmark.h>

#include <QString>
#include <cstdio>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "bench/support/ExportBenchReport.h"
#include "platform/classes/Stream.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Canvas.h"
#include "viewer/nrwExport.h"
#include "viewer/nrwRecords.h"

namespace {

constexpr int Pages = 20;
constexpr int PicturesPerPage = 5;

struct TPictureReport {
    std::unique_ptr<testutil::TExportPreview> P;
    bool Ok = false;

    TPictureReport() {
        tarnexbench::EnsureApplication();
        P = std::make_unique<testutil::TExportPreview>();
        TBitmap Picture;
        Picture.SetSize(200, 150);
        for (int Y = 0; Y < 150; ++Y) {
            for (int X = 0; X < 200; ++X)
                Picture.Canvas()->SetPixels(X, Y, TColor((X & 0xFF) | ((Y * 3) & 0xFF) << 8 | 0x300000));
        }
        auto& W = P->Begin();
        for (int Page = 0; Page < Pages; ++Page) {
            W.StartPage(8, 16);
            W.Font("Arial", 10);
            for (int K = 0; K < PicturesPerPage; ++K) {
                const auto Top = static_cast<SmallInt>(40 + K * 190);
                Int64 Start = 0;
                Integer Length = 0;
                if (!W.Store().SaveImage(Picture, Start, Length))
                    return;
                TnrwItemRecord I;
                I.SetItemType(nrwItemImage);
                I.SetImageLeft(40);
                I.SetImageTop(Top);
                I.SetImageRight(240);
                I.SetImageBottom(static_cast<SmallInt>(Top + 150));
                I.SetImageStart(Start);
                I.SetImageLength(Length);
                W.Item(I);
                W.Label(QStringLiteral("Foto %1 da página %2").arg(K + 1).arg(Page + 1), 260, Top, 700,
                        static_cast<SmallInt>(Top + 16));
            }
            W.EndPage();
        }
        Ok = P->Finish(testutil::LetterHeader());
        if (!Ok)
            std::fprintf(stderr, "report not written: %s\n", qPrintable(P->Erros.join('\n')));
    }
};

void Run(benchmark::State& State, testutil::TExportPreview& P) {
    tarnexbench::ExportToMemory(State, P, nrwexPDF, Pages);
}

void BM_ExportPdfListing(benchmark::State& State) {
    tarnexbench::TExportBenchReport& R = tarnexbench::ExportListing<Pages>();
    if (!R.Ok) {
        State.SkipWithError("report not written");
        return;
    }
    Run(State, *R.P);
}
BENCHMARK(BM_ExportPdfListing)->Unit(benchmark::kMillisecond);

void BM_ExportPdfPictures(benchmark::State& State) {
    static TPictureReport R;
    if (!R.Ok) {
        State.SkipWithError("report not written");
        return;
    }
    Run(State, *R.P);
}
BENCHMARK(BM_ExportPdfPictures)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
