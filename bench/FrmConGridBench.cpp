// The grid consultation form, offscreen: each export writer over 100,000 rows of 10 columns (an
// integer and nine texts, some with accents, quotes and ";"), and the painting of a screen of 40
// rows by 10 columns with the zebra drawing.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QTableView>
#include <QVariantList>
#include <functional>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nFormsInicializacao.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nUtilExportarGrid.h"
#include "frames/nFramesInicializacao.h"
#include "platform/db/DBClient.h"
#include "ui/nDBGrid_U.h"

namespace {

// Builds one filled dataset and one configured form per benchmark outside the timed loop, then
// times only what is done with them: a new writer pointed at the form's grid and run, or the
// grid's viewport rendered into an image. The three objects travel in one bundle declared owner
// first, so destruction goes form, dataset, owner, and the form never outlives the dataset it
// shows. The export benchmarks share one output name in the working directory, so two runs in the
// same folder would collide.
struct TLista {
    std::unique_ptr<TComponent> Dono;
    std::unique_ptr<TnClientDataSet> Dados;
    std::unique_ptr<TnFrmConGrid> Form;
};

// Rows x 10 columns in a configured grid form of 1000 x AAltura pixels.
TLista Lista(int ALinhas, Integer AAltura) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nDataModules::Inicializar();
    nForms::Inicializar();
    nFrames::Inicializar();
    TLista L;
    L.Dono = std::make_unique<TComponent>(nullptr);
    L.Dono->SetName(QStringLiteral("dmBench_Lista"));
    L.Dados = std::make_unique<TnClientDataSet>(L.Dono.get());
    L.Dados->FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    for (int C = 1; C < 10; ++C) {
        L.Dados->FieldDefs()->Add(QStringLiteral("C%1").arg(C), ftString, 30);
    }
    // The field definitions must all be in place by now, since the dataset's structure is made
    // from them.
    L.Dados->CreateDataSet();
    L.Dados->DisableControls();
    for (int I = 0; I < ALinhas; ++I) {
        QVariantList Linha{I};
        for (int C = 1; C < 10; ++C) {
            // Value C lands in field C, so the order follows the definitions above. Row 7 gets
            // "valor 1 7" in C1 and a text with quotes and a semicolon around the 7 in C3, which a
            // writer has to quote or escape.
            Linha << (C == 3 ? QStringLiteral("Ação \"%1\"; São João").arg(I) : QStringLiteral("valor %1 %2").arg(C).arg(I));
        }
        L.Dados->AppendRecord(Linha);
    }
    L.Dados->EnableControls();
    // Appending leaves the cursor on the last row; the form is given the dataset at its start.
    L.Dados->First();
    L.Form.reset(rtl::CreateForm<TnFrmConGrid>(nullptr));
    L.Form->SetBounds(0, 0, 1000, AAltura);
    L.Form->SetClientDataSet(L.Dados.get());
    L.Form->Configurar();
    return L;
}

void Exportar(benchmark::State& State, const std::function<std::unique_ptr<TnExportadorGrid>()>& ANovo,
              int ALinhas = 100000) {
    TLista L = Lista(ALinhas, 600);
    const QString Arquivo = QStringLiteral("exportacao.out");
    for (auto _ : State) {
        // Making and destroying the writer falls inside the measured time; filling the rows does
        // not.
        std::unique_ptr<TnExportadorGrid> W = ANovo();
        W->Grid = L.Form->nDBGrid();
        W->Caption = QStringLiteral("Clientes");
        W->FileName = Arquivo;
        W->Exportar();
    }
    // Read once the last writer is destroyed. QFile gives size 0 for a file that does not exist,
    // so a zero here means no output.
    State.counters["bytes"] = static_cast<double>(QFile(Arquivo).size());
    QFile::remove(Arquivo);
}

void BM_ExportarCSV(benchmark::State& State) {
    Exportar(State, [] { return std::make_unique<TnExportadorGridCSV>(); });
}
BENCHMARK(BM_ExportarCSV)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportarExcel(benchmark::State& State) {
    Exportar(State, [] { return std::make_unique<TnExportadorGridExcel>(); });
}
BENCHMARK(BM_ExportarExcel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportarHTML(benchmark::State& State) {
    Exportar(State, [] { return std::make_unique<TnExportadorGridHTML>(); });
}
BENCHMARK(BM_ExportarHTML)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportarXML(benchmark::State& State) {
    Exportar(State, [] { return std::make_unique<TnExportadorGridXML>(); });
}
BENCHMARK(BM_ExportarXML)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportarWord(benchmark::State& State) {
    Exportar(State, [] { return std::make_unique<TnExportadorGridWord>(); }, static_cast<int>(State.range(0)));
}
BENCHMARK(BM_ExportarWord)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1000)->Arg(5000)->Arg(100000);

// One paint of the grid's viewport: 40 rows of 10 columns, each cell through the form's drawing
// (AZebra) or the grid's own.
void Pintar(benchmark::State& State, bool AZebra) {
    // The height comes to 1200 pixels; the rows that really fit are reported in "linhas".
    TLista L = Lista(1000, 40 * 24 + 240);
    if (!AZebra) {
        L.Form->nDBGrid()->SetOnDrawColumnCell({});
    }
    // Shown before the image is made, because the viewport has its laid-out size only after that.
    L.Form->Show();
    QTableView* V = L.Form->nDBGrid()->TableView();
    L.Dados->MoveBy(3);
    // Allocated once and painted over in each pass, so its allocation is not timed.
    QImage Imagem(V->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        V->viewport()->render(&Imagem);
    }
    State.counters["linhas"] = L.Form->nDBGrid()->VisibleRowCount();
    // kIsRate divides by the elapsed time: 500 paints in 2 seconds give 250.
    State.counters["pinturas/s"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_PintarGrade(benchmark::State& State) {
    Pintar(State, true);
}
BENCHMARK(BM_PintarGrade)->Unit(benchmark::kMicrosecond);

void BM_PintarGradeSemZebra(benchmark::State& State) {
    Pintar(State, false);
}
BENCHMARK(BM_PintarGradeSemZebra)->Unit(benchmark::kMicrosecond);

}  // namespace
