// A whole-text search in a code editor of 100,000 lines (about 3.5 MB) whose only match is on the
// last line: plain text without regard to case, a regular expression, and F3 of an equipped
// editor (the shared search state, the beep-free path). Each run reads the document afresh.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/SynEdit.h"
#include "ui/nUtilSynEdit.h"

namespace {

struct TCenario {
    TCenario() {
        tarnexbench::EnsureApplication();
        QString Text;
        Text.reserve(100000 * 40);
        for (int I = 0; I < 99999; ++I) {
            Text += QStringLiteral("  linha %1: total := valor + ação;\n").arg(I);
        }
        Text += QStringLiteral("  Marcador final\n");
        Form = std::make_unique<TForm>();
        Editor = new TSynEdit(Form.get());
        Editor->SetParent(Form.get());
        Editor->SetText(Text);
    }
    std::unique_ptr<TForm> Form;
    TSynEdit* Editor = nullptr;
};

void BuscaTextoInteiro(benchmark::State& State) {
    TCenario C;
    TSynEditSearch Plain;
    TSynEditRegexSearch Regex;
    const bool Expressao = State.range(0) != 0;
    C.Editor->SetSearchEngine(Expressao ? static_cast<TSynEditSearchCustom*>(&Regex) : &Plain);
    const QString Padrao = Expressao ? QStringLiteral("marca\\w+") : QStringLiteral("marcador");
    for (auto _ : State) {
        C.Editor->SetSelection(0, 0);
        if (C.Editor->SearchReplace(Padrao, QString(), {ssoEntireScope}) != 1) {
            State.SkipWithError("not found");
        }
    }
}
BENCHMARK(BuscaTextoInteiro)->Arg(0)->Arg(1)->ArgName("regex")->Unit(benchmark::kMillisecond);

void ProcurarProximoF3(benchmark::State& State) {
    TCenario C;
    nUtilSynEdit::ConfigurarSynEdit(C.Editor);
    nUtilSynEdit::EstadoBusca().SearchText = QStringLiteral("marcador");
    TDadosConfigEditor* Dados = nUtilSynEdit::DadosConfigEditor(C.Editor);
    for (auto _ : State) {
        C.Editor->SetSelection(0, 0);
        Dados->ExecutarComando(nUtilSynEdit::cmdProcurarProximo);
    }
    if (C.Editor->SelText() != QLatin1String("Marcador")) {
        State.SkipWithError("not found");
    }
}
BENCHMARK(ProcurarProximoF3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
