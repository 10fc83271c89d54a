// The scroll-box record form offscreen over in-memory client datasets: Configurar of a form of
// 200 fields (a frame each), a key exit positioning among 100,000 loaded rows (the index's key
// search), and a resize of the box sharing the free height among 100 frames (every tenth a memo).
#include <benchmark/benchmark.h>

#include <QString>
#include <QVariantList>
#include <memory>

#include "bench/support/RecordFormBench.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "datamodules/nGanchosFrame.h"
#include "forms/nFrmCadScrollBox_U.h"
#include "frames/nFraControle_U.h"
#include "ui/nScrollBox_U.h"

namespace {

using tarnexbench::TAcaoCompleta;

// Called first in each benchmark, before any action, data set or form is created.
void Iniciar() {
    tarnexbench::IniciarFormularios();
}

// CODIGO (integer) and ACampos - 1 text fields; every AMemo-th text field shown as a memo (0: none).
void CriarCampos(TnClientDataSet& Dados, int ACampos, int AMemo) {
    // CODIGO is created first, so it is the first value of the rows appended by the benchmarks.
    auto* Codigo = new TnIntegerField(&Dados);
    Codigo->SetFieldName(QStringLiteral("CODIGO"));
    Codigo->SetDataSet(&Dados);
    for (int I = 1; I < ACampos; ++I) {
        auto* F = new TnStringField(&Dados);
        F->SetFieldName(QStringLiteral("CAMPO%1").arg(I));
        F->SetSize(20);
        F->SetDataSet(&Dados);
        // Counting starts at 1, so with 100 fields and AMemo 10 the memos are CAMPO10, CAMPO20 up
        // to CAMPO90: nine, not ten. The test for 0 also keeps the modulo from dividing by zero.
        if (AMemo > 0 && I % AMemo == 0) {
            nClientDataSet_U::DefinicaoDe(F)->SetTipoControle(ntcMemo);
        }
    }
    Dados.CreateDataSet();
}

// Returns a form bound to Dados but not configured. The form keeps using Dados, so callers declare
// Dados first and it outlives the form.
std::unique_ptr<TnFrmCadScrollBox> NovoForm(TnClientDataSet& Dados, TnAction& Acao) {
    auto Form = std::make_unique<TnFrmCadScrollBox>(nullptr, &Acao);
    Form->AfterConstruction();
    Form->SetBounds(0, 0, 800, 600);
    Form->SetClientDataSet(&Dados);
    return Form;
}

void BM_Configurar200Campos(benchmark::State& State) {
    Iniciar();
    TAcaoCompleta Acao;
    TnClientDataSet Dados(nullptr);
    CriarCampos(Dados, 200, 0);
    Dados.AppendRecord({1});
    Integer Frames = 0;
    for (auto _ : State) {
        State.PauseTiming();
        std::unique_ptr<TnFrmCadScrollBox> Form = NovoForm(Dados, Acao.Acao);
        State.ResumeTiming();
        Form->Configurar();
        Frames = static_cast<Integer>(nGanchosFrame::FramesDe(Form->nScrollBox).size());
        State.PauseTiming();
        Form.reset();
        State.ResumeTiming();
    }
    // Frames holds the count of the last round: CODIGO plus 199 text fields.
    if (Frames != 200) {
        State.SkipWithError("not one frame per field");
    }
}
BENCHMARK(BM_Configurar200Campos)->Unit(benchmark::kMillisecond);

void BM_SaidaChave100000Linhas(benchmark::State& State) {
    Iniciar();
    TAcaoCompleta Acao;
    TnClientDataSet Dados(nullptr);
    CriarCampos(Dados, 3, 0);
    Dados.DisableControls();
    for (int I = 1; I <= 100000; ++I) {
        Dados.AppendRecord({I, QStringLiteral("a%1").arg(I), QStringLiteral("b%1").arg(I)});
    }
    // Makes the appended rows count as loaded data; otherwise each would remain a pending insert
    // in the change log.
    Dados.MergeChangeLog();
    Dados.EnableControls();
    // The key order is set once all rows are in, and First gives the form a defined starting row.
    Dados.SetIndexFieldNames(QStringLiteral("CODIGO"));
    Dados.First();
    std::unique_ptr<TnFrmCadScrollBox> Form = NovoForm(Dados, Acao.Acao);
    Form->Configurar();
    auto* Fra = dynamic_cast<TnFraControle*>(
        nGanchosFrame::AcharControleCampo(Form->nScrollBox, QStringLiteral("CODIGO"), nullptr));
    Integer Chave = 1;
    bool Certo = true;
    for (auto _ : State) {
        // Jumps about within 1..100000, so that successive searches do not hit neighbouring rows:
        // 1, 7920, 18481, 51040.
        Chave = (Chave * 7919) % 100000 + 1;
        Fra->SetText(QString::number(Chave));
        Form->ControleChaveExit(Fra->Control());
        // The exit must leave the data set browsing, not editing, and on the typed key. One
        // failing round makes the whole run fail.
        Certo = Certo && Dados.State() == dsBrowse && Dados.FieldByName(QStringLiteral("CODIGO"))->AsInteger() == Chave;
    }
    if (!Certo) {
        State.SkipWithError("the key exit did not position on the typed key");
    }
    Form.reset();
}
BENCHMARK(BM_SaidaChave100000Linhas)->Unit(benchmark::kMicrosecond);

void BM_Redimensionar100Frames(benchmark::State& State) {
    Iniciar();
    TAcaoCompleta Acao;
    TnClientDataSet Dados(nullptr);
    CriarCampos(Dados, 100, 10);
    Dados.AppendRecord({1});
    std::unique_ptr<TnFrmCadScrollBox> Form = NovoForm(Dados, Acao.Acao);
    Form->Configurar();
    // Without alignment the box keeps the height set below instead of the one its parent would
    // give it.
    Form->nScrollBox->SetAlign(alNone);
    // Heights that give the memos a share above their minimum, another one at every round.
    const Integer Menor = Form->CompAltura() + 9 * 200;
    // Shares per memo, after the 5 pixels taken off in the check below: (1800 - 5) / 9 = 199 at
    // Menor and (2700 - 5) / 9 = 299 at Maior, both rounded down.
    const Integer Maior = Form->CompAltura() + 9 * 300;
    Integer Altura = Menor;
    for (auto _ : State) {
        // Altura starts at Menor, so the first round already sets Maior and every assignment is a
        // real change of height.
        Altura = Altura == Menor ? Maior : Menor;
        Form->nScrollBox->SetHeight(Altura);
    }
    TControl* Memo = nGanchosFrame::AcharControleCampo(Form->nScrollBox, QStringLiteral("CAMPO10"), nullptr);
    // Nine is the number of memo fields. Altura still holds the last height set, so the check fits
    // after an odd or an even number of rounds.
    if (Form->CompAutoAlt() != 9 || Memo == nullptr || Memo->Height() != (Altura - 5 - Form->CompAltura()) / 9) {
        State.SkipWithError("the memo frames do not take their share");
    }
    Form.reset();
}
BENCHMARK(BM_Redimensionar100Frames)->Unit(benchmark::kMillisecond);

}  // namespace
