// The field list editor: LoadFields, ValidateFields and SaveFields of a 500-field data-model table, its window's
// list rebuilt by the save (goal: under 100 ms a round).
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/classes/StringList.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass.h"
#include "queryeditor/npqFrmField.h"
#include "queryeditor/npqJoinsEditor.h"
#include "queryeditor/npqTableForm.h"

namespace {

void BM_LoadAndSave500Fields(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnpqModel Model;
    // CreateTable returns an index, which Tables turns into the table; CreateField and Fields are
    // paired the same way below.
    TnpqTable* T = Model.Tables(Model.CreateTable("BASE", "GRANDE", "GRANDE"));
    for (int F = 0; F < 500; ++F) {
        TnpqField* Field = T->Fields(T->CreateField(QStringLiteral("F%1").arg(F), QStringLiteral("F%1").arg(F), ftString, 20));
        Field->SetPosition(static_cast<Word>(F));
        Field->SetCtrlNames(QStringLiteral("A\r\nB"));
    }
    TForm Host(nullptr);
    Host.SetBounds(0, 0, 800, 600);
    // Host owns the editor and the editor owns the dialog created below, so neither is deleted
    // here. Host is declared after Model and therefore destroyed first, while the model they refer
    // to still exists.
    auto* Joins = new TnpqJoinsEditor(&Host);
    Joins->SetParent(&Host);
    Joins->SetIsDataModel(true);
    Joins->SetDataModel(&Model);
    Joins->SetSchema(&Model);
    Host.Show();
    TnpqTableForm* Win = Joins->GetTableForm("GRANDE");
    auto* Dlg = new TfrmnpqField(Joins);
    // Index 0 is the model's only table, and TableList is set to the list whose item count is
    // checked after the loop.
    Dlg->TableIndex = 0;
    Dlg->TableList = Win->lstTable;
    // The first round writes F1, F0 into rows 1 and 2, the second F0, F1, and so on. Each save
    // thus has two changed aliases to store, and the names stay unique once both cells are
    // written.
    bool Swap = false;
    for (auto _ : State) {
        Dlg->LoadFields();
        // The first two aliases change places every round.
        Dlg->grdFields->SetCells(TfrmnpqField::colAlias, 1, Swap ? QStringLiteral("F0") : QStringLiteral("F1"));
        Dlg->grdFields->SetCells(TfrmnpqField::colAlias, 2, Swap ? QStringLiteral("F1") : QStringLiteral("F0"));
        Swap = !Swap;
        // SaveFields runs only if validation succeeds. The loop has to be left with break after
        // SkipWithError, which does not end it by itself.
        if (!Dlg->ValidateFields() || !Dlg->SaveFields()) {
            State.SkipWithError("save failed");
            break;
        }
    }
    // The rebuilt list is expected to hold one entry more than the 500 fields.
    if (Win->lstTable->Items()->Count() != 501) {
        State.SkipWithError("list not rebuilt");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_LoadAndSave500Fields)->Unit(benchmark::kMillisecond);

}  // namespace
