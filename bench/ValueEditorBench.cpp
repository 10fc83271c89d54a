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

// A shown panel over a selection of Tables x Fields columns, the value editor on column Col.
struct TBenchPanel {
    // The application comes before the form.
    bool Ready = (tarnexbench::EnsureApplication(), true);
    TForm Form{nullptr};
    TnpqModel Model;
    TnpqPowerQuery Def;
    TnpqQueryEditor* Editor = nullptr;

    TBenchPanel(int Tables, int Fields) {
        Def.SetDataModel(&Model);
        tarnexbench::FillBigSelection(Model, Def.Queries(0), Tables, Fields, true);
        Form.SetBounds(0, 0, 1000, 700);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Form.Show();
        Editor->SetPowerQuery(&Def);
    }
    ~TBenchPanel() {
        if (Editor->ValueEditor() != nullptr) {
            Editor->ValueEditor()->IsClosing = true;
        }
        delete Editor;
    }
    TBenchPanel(const TBenchPanel&) = delete;
    TBenchPanel& operator=(const TBenchPanel&) = delete;
    TfrmnpqValueEditor* Show(Integer Col) {
        Editor->grdValues->SetCol(Col);
        Editor->SetValueEditorStatus(npqDialogShow);
        return Editor->ValueEditor();
    }
    QString Cell(Integer Col, Integer Id) const { return Editor->grdValues->Cells(Col, Editor->IndexUseTable(Id)); }
};

void BM_LoadAndSaveOneColumnOf300(benchmark::State& State) {
    TBenchPanel P(15, 20);
    TfrmnpqValueEditor* W = P.Show(150);
    const Integer Index = P.Cell(150, npqGridRow::Index).toInt();
    for (auto _ : State) {
        W->LoadValue(150, 0, Index);
        if (!W->SaveValue(W->fGrid, W->fFilter, W->fValue)) {
            State.SkipWithError("save refused");
            break;
        }
    }
    if (P.Editor->grdValues->ColCount() < 301 ||
        W->RowText(TfrmnpqValueEditor::vrAlias).compare(QStringLiteral("T7_F9"), Qt::CaseInsensitive) != 0) {
        State.SkipWithError("wrong column");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadAndSaveOneColumnOf300)->Unit(benchmark::kMillisecond);

void BM_LoadAndSaveCompoundBetweenFilter(benchmark::State& State) {
    TBenchPanel P(1, 3);
    // Ten fields, their first bounds then their second ones.
    QString Text = QStringLiteral("31|");
    for (int Half = 0; Half < 2; ++Half) {
        for (int F = 0; F < 10; ++F) {
            Text += QStringLiteral("{F%1}%2|").arg(F).arg(Half * 100 + F);
        }
    }
    P.Editor->grdValues->SetCells(1, P.Editor->IndexUseTable(npqGridRow::FilterCell), Text);
    TfrmnpqValueEditor* W = P.Show(1);
    const Integer FilterRow = P.Editor->IndexUseTable(npqGridRow::FilterShow);
    const Integer Index = P.Cell(1, npqGridRow::Index).toInt();
    for (auto _ : State) {
        W->LoadValue(1, FilterRow, Index);
        if (W->fEditValues != 20 || !W->SaveValue(W->fGrid, W->fFilter, W->fValue)) {
            State.SkipWithError("filter not loaded or save refused");
            break;
        }
    }
    if (P.Cell(1, npqGridRow::FilterCell) != Text) {
        State.SkipWithError("filter changed by the round");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadAndSaveCompoundBetweenFilter)->Unit(benchmark::kMillisecond);

}  // namespace
