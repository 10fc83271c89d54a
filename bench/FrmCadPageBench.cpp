// The paged record form offscreen over an in-memory client dataset: Configurar of 200 fields on
// 10 pages (a frame each), and the navigator's decision when a field of a page is left among
// those 200 frames.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/RecordFormBench.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFrmCadPage_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using tarnexbench::TAcaoCompleta;

void Iniciar() {
    tarnexbench::IniciarFormularios();
}

// 200 text fields, 20 on each of the pages "Página 1" .. "Página 10".
void CriarCampos(TnClientDataSet& Dados) {
    for (int I = 0; I < 200; ++I) {
        auto* F = new TnStringField(&Dados);
        F->SetFieldName(QStringLiteral("CAMPO%1").arg(I));
        F->SetSize(20);
        F->SetDataSet(&Dados);
        nClientDataSet_U::DefinicaoDe(F)->SetNomePage(QStringLiteral("Página %1").arg(I / 20 + 1));
    }
    Dados.CreateDataSet();
    Dados.AppendRecord({QStringLiteral("a")});
}

std::unique_ptr<TnFrmCadPage> NovoForm(TnClientDataSet& Dados, TnAction& Acao) {
    auto Form = std::make_unique<TnFrmCadPage>(nullptr, &Acao);
    Form->AfterConstruction();
    Form->SetBounds(0, 0, 800, 600);
    Form->SetClientDataSet(&Dados);
    return Form;
}

void BM_Configurar200Campos10Paginas(benchmark::State& State) {
    Iniciar();
    TAcaoCompleta Acao;
    TnClientDataSet Dados(nullptr);
    CriarCampos(Dados);
    Integer Paginas = 0;
    Integer Frames = 0;
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TnFrmCadPage> Form = NovoForm(Dados, Acao.Acao);
        State.ResumeTiming();
        Form->Configurar();
        State.PauseTiming();
        Paginas = Form->PageControl()->PageCount();
        Frames = static_cast<Integer>(nGanchosFrame::FramesDe(Form->GetScrollBoxName(QStringLiteral("Página 3"))).size());
        Form.reset();
        State.ResumeTiming();
    }
    if (Paginas != 10 || Frames != 20) {
        State.SkipWithError("not 10 pages of 20 frames");
    }
}
BENCHMARK(BM_Configurar200Campos10Paginas)->Unit(benchmark::kMillisecond);

void BM_DecisaoNavegador200Frames(benchmark::State& State) {
    Iniciar();
    TAcaoCompleta Acao;
    TnClientDataSet Dados(nullptr);
    CriarCampos(Dados);
    std::unique_ptr<TnFrmCadPage> Form = NovoForm(Dados, Acao.Acao);
    Form->Configurar();
    TnScrollBox* Caixa = Form->GetScrollBoxName(QStringLiteral("Página 5"));
    // A field in the middle of its page: the whole decision runs, the focus stays.
    TControl* Frame = nGanchosFrame::AcharControleCampo(Caixa, QStringLiteral("CAMPO90"), nullptr);
    if (Frame == nullptr) {
        State.SkipWithError("no frame");
        return;
    }
    for (auto _ : State) {
        Form->Navigator()->nScrollBoxExitControle(Caixa, Frame);
    }
    Form.reset();
}
BENCHMARK(BM_DecisaoNavegador200Frames)->Unit(benchmark::kMicrosecond);

}  // namespace
