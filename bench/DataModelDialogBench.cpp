// The data-model dialog on a model of 40 tables with 12 fields each (a join between neighbours),
// the window confirmed at once by the script: the working copy, the window with its 40 table
// windows, and the copy taken back (goal: at least 20 a second).
#include <benchmark/benchmark.h>

#include "bench/support/BenchApplication.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/DesktopInteraction.h"
#include "query/npqClass.h"
#include "queryeditor/npqDataModelDialog.h"

namespace {

void BM_Execute40TableModel(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TnpqModel Model;
    Model.AutoJoin = false;
    for (int T = 0; T < 40; ++T) {
        const QString Name = QStringLiteral("TABELA%1").arg(T);
        TnpqTable* Table = Model.Tables(Model.CreateTable(QStringLiteral("BASE"), Name, Name));
        Table->SetLeft((T % 8) * 130);
        Table->SetTop((T / 8) * 180);
        for (int F = 0; F < 12; ++F) {
            TnpqField* Field =
                Table->Fields(Table->CreateField(QStringLiteral("C%1").arg(F), QStringLiteral("C%1").arg(F), ftInteger, 4));
            Field->SetPosition(static_cast<Word>(F));
        }
        if (T > 0) {
            const Integer J = Model.AddJoin(QStringLiteral("TABELA%1").arg(T - 1), npqJoinInner, Name, 0, QString());
            Model.Joins(J)->AddField(QStringLiteral("C0"), npqJoinEqual, QStringLiteral("C1"));
        }
    }
    TnpqDataModelDialog Dialog;
    Dialog.SetDataModel(&Model);
    TScriptedInteraction Script;
    const rtl::TInteractionGuard Guard(Script);
    for (auto _ : State) {
        Script.ExpectModal(QStringLiteral("frmnpqDataModel")).Do([](TModalWindow& W) { TLiveWindow(W).Close(mrOk); });
        Dialog.Execute();
        rtl::Application().ProcessMessages();
    }
    if (!Dialog.IsChanged() || Model.TableCount() != 40 || Model.JoinCount() != 39 || !Script.Verify().isEmpty()) {
        State.SkipWithError("the model did not come back");
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_Execute40TableModel)->Unit(benchmark::kMillisecond);

}  // namespace
