// The value editor window over a values grid of 300 columns: LoadValue and SaveValue of one
// column, as every cell selection and every save do (goal: under 2 ms a round on one core).
#include <benchmark/benchmark.h>

#include "bench/support/BenchApplication.h"
#include "bench/support/BigSelection.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmValueEditor.h"
#include "queryeditor/npqQueryEditor.h"

namespace {

void BM_LoadAndSaveOneColumnOf300(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TForm Form{nullptr};
    TnpqModel Model;
    TnpqPowerQuery Def;
    Def.SetDataModel(&Model);
    tarnexbench::FillBigSelection(Model, Def.Queries(0), 15, 20, true);
    Form.SetBounds(0, 0, 1000, 700);
    auto* Editor = new TnpqQueryEditor(&Form);
    Editor->SetParent(&Form);
    Form.Show();
    Editor->SetPowerQuery(&Def);
    Editor->grdValues->SetCol(150);
    Editor->SetValueEditorStatus(npqDialogShow);
    TfrmnpqValueEditor* W = Editor->ValueEditor();
    const Integer Index = Editor->grdValues->Cells(150, npqGridRow::Index).toInt();
    for (auto _ : State) {
        W->LoadValue(150, 0, Index);
        if (!W->SaveValue(W->fGrid, W->fFilter, W->fValue)) {
            State.SkipWithError("save refused");
            break;
        }
    }
    if (Editor->grdValues->ColCount() < 301 ||
        W->RowText(TfrmnpqValueEditor::vrAlias).compare(QStringLiteral("T7_F9"), Qt::CaseInsensitive) != 0) {
        State.SkipWithError("wrong column");
    }
    W->IsClosing = true;
    delete Editor;
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadAndSaveOneColumnOf300)->Unit(benchmark::kMillisecond);

}  // namespace
