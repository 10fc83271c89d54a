// The label chooser on a catalogue of 10,000 sheets, all of one category: reading and filling
// its grid (goal: under 20 ms; measured about 47 ms, most of it the string grid's cell map),
// and the catalogue's parsing alone (about 1.1 ms).
#include <benchmark/benchmark.h>

#include <QFile>

#include "bench/support/BenchApplication.h"
#include "platform/os/Process.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "queryeditor/nrwLabel.h"

namespace {

QByteArray Catalogue() {
    QByteArray Data;
    for (int I = 0; I < 10000; ++I) {
        nrwLabel::TLabelFormat F;
        F.Category = 2;
        F.Name = QStringLiteral("Folha %1").arg(I);
        F.MarginTop = 0.5f;
        F.MarginLeft = 0.1875f;
        F.LabelHeight = 1.0f;
        F.LabelWidth = 2.625f;
        F.GutterAcross = 0.125f;
        F.NumberAcross = 3;
        F.NumberDown = 10;
        Data += nrwLabel::EncodeFormat(F);
    }
    return Data;
}

void BM_ParseCatalogue10000(benchmark::State& State) {
    const QByteArray Data = Catalogue();
    for (auto _ : State) {
        benchmark::DoNotOptimize(nrwLabel::ParseCatalogue(Data, 2).size());
    }
    State.SetItemsProcessed(State.iterations() * 10000);
}
BENCHMARK(BM_ParseCatalogue10000)->Unit(benchmark::kMillisecond);

void BM_ChooserFill10000(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    const QString Path = rtl::ProgramFolder() + QStringLiteral("/nrwLabel.slf");
    {
        QFile File(Path);
        File.open(QIODevice::WriteOnly | QIODevice::Truncate);
        File.write(Catalogue());
    }
    {
        TfrmnrwLabel Form(nullptr);
        Form.cmbCategory->SetItemIndex(2);
        for (auto _ : State) {
            Form.FillLabels();
        }
        if (Form.grdLabels->RowCount() != 10000) {
            State.SkipWithError("not all rows listed");
        }
    }
    QFile::remove(Path);
    State.SetItemsProcessed(State.iterations() * 10000);
}
BENCHMARK(BM_ChooserFill10000)->Unit(benchmark::kMillisecond);

}  // namespace
