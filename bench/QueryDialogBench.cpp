// The query dialog component on a definition of 5 select queries of 50 columns each, the window
// closed at once by the script: the working copy, the window, the builder's load and the release
// (goal: at least 10 a second).
#include <benchmark/benchmark.h>

#include "bench/support/BenchApplication.h"
#include "data/connection/nSQLDataSet_U.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "query/npqClass.h"
#include "queryeditor/npqQueryDialog.h"
#include "queryeditor/npqQueryEditor.h"
#include "queryeditor/npq_DBX.h"

namespace {

// Times opening and closing a modal query window over a definition prepared once. The data model
// gets one table, the definition gets five queries over it, and a script stands in for the user by
// closing each window with mrOk. The script guard has to be in place before the first Execute, and
// the final checks decide whether the timings count.
void BM_Execute5StepsOf50Columns(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnpqPowerQuery::InstallSelectBuilder();
    npqQueryEditor::InstallQueryEditorDialogs();
    TComponent Host;
    TnpqDBXDataModel Model;
    Model.AutoJoin = false;
    TnpqTable* Table = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), QStringLiteral("VENDAS"),
                                                      QStringLiteral("VENDAS")));
    for (int F = 0; F < 50; ++F) {
        Table->Fields(Table->CreateField(QStringLiteral("C%1").arg(F), QStringLiteral("C%1").arg(F), ftInteger, 4))
            ->SetPosition(static_cast<Word>(F));
    }
    auto* Def = new TnpqPowerQuery(&Host);
    Def->SetDataModel(&Model);
    Def->SetDataQuery(new TnSQLDataSet(&Host));
    Def->SetDisplayParams(false);
    for (int Q = 0; Q < 5; ++Q) {
        // The definition already holds query 0, so the loop reuses it and adds four more to reach
        // five.
        TnpqQuery* Query = Def->Queries(Q == 0 ? 0 : Def->AddQuery(QStringLiteral("Q%1").arg(Q)));
        Query->AddTable(Table->TableAlias(), Table->TableAlias());
        for (int F = 0; F < 50; ++F) {
            Query->AddValue(Table->TableAlias(), Table->Fields(F)->FieldAlias(), QString());
        }
    }
    Def->SetQueryIndex(0);
    TnpqQueryDialog Dialog(&Host);
    Dialog.SetPowerQuery(Def);
    TScriptedInteraction Script;
    const rtl::TInteractionGuard Guard(Script);
    for (auto _ : State) {
        // One expectation is queued per round, ahead of the Execute that uses it up; Verify later
        // reports any mismatch between script and windows.
        Script.ExpectModal(QStringLiteral("frmnpqQueryDialog")).Do([](TModalWindow& W) { TLiveWindow(W).Close(mrOk); });
        if (!Dialog.Execute(QString())) {
            State.SkipWithError("the window was not shown");
            break;
        }
        // Pending messages are handled inside the timed part, so the cost of releasing the window
        // belongs to its own round and windows don't pile up.
        rtl::Application().ProcessMessages();
    }
    // The dialog must report a change, own no leftover components and leave the script without
    // complaints.
    if (!Dialog.IsChanged() || Dialog.ComponentCount() != 0 || !Script.Verify().isEmpty()) {
        State.SkipWithError("the run did not end cleanly");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_Execute5StepsOf50Columns)->Unit(benchmark::kMillisecond);

}  // namespace
