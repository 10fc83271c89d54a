// The PDF writer into memory (Flate compression, as exported): a listing of 20 pages with 60
// labels each, and a report of 20 pages with 5 pictures each (200 x 150 pixels, a label beside
// each), every picture its own image object. And the peak memory of exporting listings of 100,
// 1,000 and 10,000 pages into a file: the process's peak resident size is reset before the
// export and read after it (counter "peak_MiB"; "growth_MiB" is that peak less the resident size
// before the export).
#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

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

// A field of /proc/self/status in KiB (-1 when missing).
double StatusKiB(const char* Field) {
    std::ifstream Status("/proc/self/status");
    std::string Line;
    const std::string Key = std::string(Field) + ":";
    while (std::getline(Status, Line)) {
        if (Line.rfind(Key, 0) == 0) {
            return std::stod(Line.substr(Key.size()));
        }
    }
    return -1;
}

// The peak resident size starts again from the current one.
bool ResetPeak() {
    std::ofstream ClearRefs("/proc/self/clear_refs");
    ClearRefs << "5";
    ClearRefs.close();
    return ClearRefs.good();
}

// First, so that the memory the other benchmarks leave to the process does not hide the figures.
void BM_ExportPdfPeakMemory(benchmark::State& State) {
    const int PageCount = static_cast<int>(State.range(0));
    tarnexbench::TExportBenchReport R(PageCount);
    if (!R.Ok) {
        State.SkipWithError("report not written");
        return;
    }
    const QString File = R.Dir.filePath(QStringLiteral("peak.pdf"));
    double Before = 0, Peak = 0;
    Int64 Bytes = 0;
    for (auto _ : State) {
        if (!ResetPeak()) {
            State.SkipWithError("the peak resident size cannot be reset");
            return;
        }
        Before = StatusKiB("VmRSS");
        auto W = R.P->Writer(nrwexPDF, File);
        if (!W->PrintReportTo()) {
            State.SkipWithError("export failed");
            return;
        }
        Peak = StatusKiB("VmHWM");
        Bytes = QFile(File).size();
    }
    QFile::remove(File);
    State.counters["peak_MiB"] = Peak / 1024;
    State.counters["growth_MiB"] = (Peak - Before) / 1024;
    State.counters["bytes/page"] = double(Bytes) / PageCount;
}
BENCHMARK(BM_ExportPdfPeakMemory)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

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
