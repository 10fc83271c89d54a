// The frame factory over a dataset of 200 fields into a scroll box of a shown form (offscreen):
// making, stacking and aligning the frames, then freeing them.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nClientDataSet_U/ClientDataSetMem.h"
#include "data/nDataInicializacao.h"
#include "frames/nFramesInicializacao.h"
#include "frames/nUtilFrame.h"
#include "platform/db/DataSource.h"
#include "platform/widgets/Forms.h"
#include "ui/nScrollBox_U.h"

namespace {

// Times building and laying out the frames for a 200-field dataset. The dataset and its source are
// made once and outlive each round's form, while form and scroll box are new every time so that
// frames never accumulate. Both initialisation calls run before any field or frame is made.
void CriarControlsFraFields200(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    nFrames::Inicializar();
    TnClientDataSetMem Dados(nullptr);
    for (int I = 0; I < 200; ++I) {
        // Indexes 0, 3, ... 198 make 67 integer fields of size 0; the other 133 are strings of 20.
        Dados.FieldDefs()->Add(QStringLiteral("CAMPO%1").arg(I), I % 3 == 0 ? ftInteger : ftString, I % 3 == 0 ? 0 : 20);
    }
    Dados.CreateDataSet();
    TDataSource Fonte(nullptr);
    Fonte.SetDataSet(&Dados);
    for (auto _ : State) {
        State.PauseTiming();
        auto Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1000, 700);
        Form->Show();
        auto* Caixa = new TnScrollBox(Form.get());
        Caixa->SetParent(Form.get());
        Caixa->SetBounds(0, 0, 900, 600);
        // Handles the events of showing the form now, so they are not counted with the frames.
        QApplication::processEvents();
        State.ResumeTiming();
        nUtilFrame::CriarControlsFraFields(&Dados, &Fonte, Form.get(), Caixa, ntcdNao, false);
        // Timed on purpose: events posted while the frames were made are handled here.
        QApplication::processEvents();
        State.PauseTiming();
        Form.reset();
        State.ResumeTiming();
    }
}
BENCHMARK(CriarControlsFraFields200)->Unit(benchmark::kMillisecond);

}  // namespace

