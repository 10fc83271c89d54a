// The query builder panel saving its definition into its file and opening it again (the open
// dialog answered by script): 10 steps of 5 tables and 100 columns each, 2 conditions per column
// (goal: at least 10 round trips a second).
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "bench/support/BenchApplication.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Grids.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryEditor.h"

namespace {

// Times saving a large query definition to a file and loading it back through the editor panel.
// TBigDefinition builds the model, the definition and a shown form with the editor once, and the
// loop then reuses them. Each save is followed by an open of the same file, so every round after
// the first works on what the previous one loaded. The result is checked after the loop, against
// the same constants that sized the definition.
constexpr int Steps = 10;
constexpr int TablesPerStep = 5;
constexpr int FieldsPerTable = 20;

struct TBigDefinition {
    TForm Form{nullptr};
    TnpqQueryEditor* Editor = nullptr;
    TnpqModel Model;
    TnpqPowerQuery Def;
    TBigDefinition() {
        Model.AutoJoin = false;
        for (int T = 0; T < TablesPerStep; ++T) {
            TnpqTable* Table =
                Model.Tables(Model.CreateTable("BASE", QStringLiteral("TAB%1").arg(T), QStringLiteral("M%1").arg(T)));
            for (int F = 0; F < FieldsPerTable; ++F) {
                Table->Fields(Table->CreateField(QStringLiteral("F%1").arg(F), QStringLiteral("F%1").arg(F), ftString, 20))
                    ->SetPosition(static_cast<Word>(F));
            }
        }
        Def.SetDataModel(&Model);
        for (int S = 0; S < Steps; ++S) {
            TnpqQuery* Q = S == 0 ? Def.Queries(0) : Def.Queries(Def.AddQuery(QStringLiteral("Passo%1").arg(S)));
            for (int T = 0; T < TablesPerStep; ++T) {
                const QString Alias = QStringLiteral("T%1").arg(T);
                Q->AddTable(QStringLiteral("M%1").arg(T), Alias);
                for (int F = 0; F < FieldsPerTable; ++F) {
                    const QString ValueAlias = QStringLiteral("%1_F%2").arg(Alias).arg(F);
                    // Positions run on across the tables: table 4, field 19 gets 4 * 20 + 19 = 99,
                    // the last of the step's 100 values.
                    Q->Values(Q->AddValue(Alias, QStringLiteral("F%1").arg(F), ValueAlias))
                        ->SetPosition(T * FieldsPerTable + F);
                    Integer Index = -1;
                    // The filter entry is tied to the value by its alias, such as T4_F19, so both
                    // must use the same text.
                    TnpqFilterValue* FV = Q->Filter()->AddValue(0, QString(), ValueAlias, Index);
                    FV->AddFilter(1, npqFilterEqual, QStringLiteral("A|B|"), false, true);
                    FV->AddFilter(2, npqFilterGT, QStringLiteral("C|"), false, true);
                }
            }
        }
        Def.SetQueryIndex(0);
        Form.SetBounds(0, 0, 1000, 700);
        Editor = new TnpqQueryEditor(&Form);
        Editor->SetParent(&Form);
        Form.Show();
        Editor->SetPowerQuery(&Def);
    }
};

void BM_SaveAndReopen10Steps(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    QTemporaryDir Dir;
    TBigDefinition B;
    const QString Path = Dir.filePath(QStringLiteral("Grande.npq"));
    B.Editor->FileName = Path;
    TScriptedInteraction Script;
    const rtl::TInteractionGuard Guard(Script);
    bool Ok = true;
    for (auto _ : State) {
        // FileOpen will ask for a file name, so the answer is queued before the call, once per
        // round.
        Script.ExpectOpenFile().Answer(Path);
        B.Editor->SetIsChanged(true);
        // Ok comes last so that a failed round doesn't stop later ones from running, yet one
        // failure keeps it false to the end. If the save fails, the open is not attempted.
        Ok = B.Editor->FileSave(false, false) && B.Editor->FileOpen() && Ok;
    }
    // Checks what the last open loaded: 10 steps, 100 values in the last one, and the value at
    // position 99 in grid column 100.
    if (!Ok || !Script.Verify().isEmpty() || B.Def.QueryCount() != Steps ||
        B.Def.Queries(Steps - 1)->ValueCount() != TablesPerStep * FieldsPerTable ||
        B.Editor->grdValues->Cells(100, 0).compare(QStringLiteral("T4_F19"), Qt::CaseInsensitive) != 0) {
        // The cell text and the script report go into one arg call, which replaces both at once,
        // so a percent sign in the cell text can't be mistaken for a marker.
        State.SkipWithError(QStringLiteral("round trip failed (%1, %2 steps, column 100 \"%3\"): %4")
                                .arg(Ok)
                                .arg(B.Def.QueryCount())
                                .arg(B.Editor->grdValues->Cells(100, 0), Script.Verify())
                                .toStdString()
                                .c_str());
    }
    State.counters["bytes"] = static_cast<double>(QFileInfo(Path).size());
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_SaveAndReopen10Steps)->Unit(benchmark::kMillisecond);

}  // namespace
