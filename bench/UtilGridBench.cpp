// The grid column manager over 200 columns, offscreen: one automatic sizing of mixed weights and
// limits after a resize, and the configuration of every column from its definition.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/nDataInicializacao.h"
#include "datamodules/nDataModulesInicializacao.h"
#include "forms/nUtilGrid.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "ui/nDBGrid_U.h"

namespace {

// Times a grid column manager against one shared fixture. The fixture builds a dataset of 200
// string fields with no rows and links it through a data source to a grid on a form. One benchmark
// configures a manager once and then repeats the sizing; the other builds and configures a new
// manager on each pass.
struct TGrade {
    TGrade() {
        tarnexbench::EnsureApplication();
        nData::Inicializar();
        nDataModules::Inicializar();
        for (int I = 0; I < 200; ++I) {
            auto* F = new TnStringField(&Dados);
            F->SetFieldName(QStringLiteral("C%1").arg(I));
            // Sizes 5..150: weights 1 to 4.
            F->SetSize(5 + (I * 7) % 146);
            F->SetDataSet(&Dados);
        }
        Dados.CreateDataSet();
        Fonte.SetDataSet(&Dados);
        Form = std::make_unique<TForm>();
        Form->SetName(QStringLiteral("frmBench"));
        Form->SetBounds(0, 0, 4000, 400);
        Grade = new TnDBGrid(Form.get());
        Grade->SetParent(Form.get());
        Grade->SetBounds(0, 0, 4000, 380);
        Grade->SetDataSource(&Fonte);
    }
    TnClientDataSet Dados;
    TDataSource Fonte;
    // Declared after Dados and Fonte, so it is destroyed first and the grid it owns goes before
    // the source and dataset the grid points to.
    std::unique_ptr<TForm> Form;
    TnDBGrid* Grade = nullptr;
};

void BM_DoAutoSize200(benchmark::State& State) {
    TGrade G;
    TnGerenteDBGrid Gerente;
    nUtilGrid::ConfigurarGrid(G.Grade, &Gerente);
    // Every seventh column, 0, 7, 14 and so on, gets limits around its own initial width: 100
    // would give 90 to 130.
    for (int I = 0; I < Gerente.Count(); I += 7) {
        Gerente.Items(I)->Configurar(Gerente.Items(I)->WidthInitial() - 10, Gerente.Items(I)->WidthInitial() + 30,
                                     Gerente.Items(I)->Indice(), true);
    }
    bool Largo = false;
    for (auto _ : State) {
        // The width alternates, 9000 on the first pass and 6000 on the second, so no sizing
        // repeats the previous width.
        Largo = !Largo;
        G.Grade->SetWidth(Largo ? 9000 : 6000);
        Gerente.DoAutoSize();
    }
}
BENCHMARK(BM_DoAutoSize200)->Unit(benchmark::kMillisecond);

void BM_ConfigurarGrid200(benchmark::State& State) {
    TGrade G;
    for (auto _ : State) {
        TnGerenteDBGrid Gerente;
        nUtilGrid::ConfigurarGrid(G.Grade, &Gerente);
        benchmark::DoNotOptimize(Gerente.Count());
    }
}
BENCHMARK(BM_ConfigurarGrid200)->Unit(benchmark::kMillisecond);

}  // namespace

