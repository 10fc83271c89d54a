// The editor menu's SetToolbarMode over every pair of editor kind and tool bar mode (12 calls a
// round), on a report-like owner whose builder holds a definition (goal: under 1 ms a call on one
// core; it runs on every page change).
#include <benchmark/benchmark.h>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass.h"
#include "queryeditor/npqMenu.h"
#include "queryeditor/npqQueryEditor.h"

namespace {

class TBenchOwner : public TForm, public InpqMenuOwner {
public:
    explicit TBenchOwner(TComponent* AOwner = nullptr) : TForm(AOwner) {}
    TnpqQueryEditor* MenuQueryEditor() const override { return Editor; }
    bool IsReportWindow() const override { return true; }
    TnpqQueryEditor* Editor = nullptr;
};

void BM_SetToolbarModeAllPairs(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnpqModel Model;
    TnpqPowerQuery Def;
    Def.SetDataModel(&Model);
    TBenchOwner Owner;
    Owner.SetBounds(0, 0, 800, 600);
    Owner.Editor = new TnpqQueryEditor(&Owner);
    Owner.Editor->SetParent(&Owner);
    Owner.Editor->SetPowerQuery(&Def);
    auto* Menu = new TnpqMenu(&Owner);
    Menu->SetQueryEditor(Owner.Editor);
    Owner.Show();
    for (auto _ : State) {
        for (const TXisType Kind : {xisQuery, xisReport, xisFilter}) {
            Menu->IsReport = Kind;
            for (const TnpqToolbarMode Mode :
                 {npqToolbarQuery, npqToolbarLayout, npqToolbarCode, npqToolbarPreview}) {
                Menu->SetToolbarMode(Mode);
            }
        }
    }
    State.SetItemsProcessed(State.iterations() * 12);
    Owner.Editor->SetPowerQuery(nullptr);
}
BENCHMARK(BM_SetToolbarModeAllPairs)->Unit(benchmark::kMicrosecond);

}  // namespace
