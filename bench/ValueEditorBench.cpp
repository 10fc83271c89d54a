// The value editor window over a values grid of 300 columns: LoadValue and SaveValue of one
// column, as every cell selection and every save do (goal: under 2 ms a round on one core); and
// a filter of 20 compound between values loaded and saved on a small grid (goal: under 1 ms).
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

void BM_LoadAndSaveCompoundBetweenFilter(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TForm Form{nullptr};
    TnpqModel Model;
    TnpqPowerQuery Def;
    Def.SetDataModel(&Model);
    tarnexbench::FillBigSelection(Model, Def.Queries(0), 1, 3, true);
    Form.SetBounds(0, 0, 1000, 700);
    auto* Editor = new TnpqQueryEditor(&Form);
    Editor->SetParent(&Form);
    Form.Show();
    Editor->SetPowerQuery(&Def);
    // Ten fields, their first bounds then their second ones.
    QString Text = QStringLiteral("31|");
    for (int Half = 0; Half < 2; ++Half) {
        for (int F = 0; F < 10; ++F) {
            Text += QStringLiteral("{F%1}%2|").arg(F).arg(Half * 100 + F);
        }
    }
    const Integer FilterRow = Editor->IndexUseTable(npqGridRow::FilterShow);
    Editor->grdValues->SetCells(1, Editor->IndexUseTable(npqGridRow::FilterCell), Text);
    Editor->grdValues->SetCol(1);
    Editor->SetValueEditorStatus(npqDialogShow);
    TfrmnpqValueEditor* W = Editor->ValueEditor();
    const Integer Index = Editor->grdValues->Cells(1, Editor->IndexUseTable(npqGridRow::Index)).toInt();
    for (auto _ : State) {
        W->LoadValue(1, FilterRow, Index);
        if (W->fEditValues != 20 || !W->SaveValue(W->fGrid, W->fFilter, W->fValue)) {
            State.SkipWithError("filter not loaded or save refused");
            break;
        }
    }
    if (Editor->grdValues->Cells(1, Editor->IndexUseTable(npqGridRow::FilterCell)) != Text) {
        State.SkipWithError("filter changed by the round");
    }
    W->IsClosing = true;
    delete Editor;
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadAndSaveCompoundBetweenFilter)->Unit(benchmark::kMillisecond);

}  // namespace
