// The field key filter on an hours edit frame (minutes typed as hours, "hhh:mm"): a cycle of
// digits, separators and refused keys at the end of a short text, one key per call, as the frame's
// key press hands them over; no dataset behind the frame.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "data/nDataInicializacao.h"
#include "frames/nFraControle_U.h"
#include "frames/nUtilFrame.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Forms.h"
#include "ui/nMaskEdit_U.h"

namespace {

void BM_FiltrarTeclasHoras(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    nData::Inicializar();
    TForm Form(nullptr);
    auto* Fra = new TnFraCtrlNDEdit(&Form);
    Fra->SetParent(&Form);
    TField* Campo = Fra->CriarField(ftInteger);
    Campo->SetFieldName(QStringLiteral("Horas"));
    Campo->SetValidChars(TFieldChars());
    Fra->FieldDefinicaoValido()->SetTipoData(ntdMinutoParaHoras);
    Fra->Configurar();
    const QString Textos[] = {QString(), QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("123"),
                              QStringLiteral("12:"), QStringLiteral("12:3")};
    const QString Teclas = QStringLiteral("0123456789:,.x");
    Integer Trocadas = 0;
    for (auto _ : State) {
        State.PauseTiming();
        // A new text every 1,024 keys: the caret at its end, as typing leaves it.
        Fra->nMaskEdit->SetText(Textos[State.iterations() % 6]);
        Fra->nMaskEdit->SetSelStart(Fra->nMaskEdit->Text().size());
        State.ResumeTiming();
        for (int I = 0; I < 1024; ++I) {
            QChar Key = Teclas.at(I % Teclas.size());
            nUtilFrame::FiltrarTeclasHoras(Fra->nMaskEdit, Campo, Key);
            Trocadas += Key.unicode() == 0 ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(Trocadas);
    State.SetItemsProcessed(State.iterations() * 1024);
}
BENCHMARK(BM_FiltrarTeclasHoras)->Unit(benchmark::kMicrosecond);

}  // namespace
