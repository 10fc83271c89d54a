// The data-model window opening a ".ndm" file of 200 tables with 20 fields each (and a join between
// neighbours) on its shown canvas: the file read, the model taken over and the 200 table windows
// made (goal: under 300 ms a round on one core).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "bench/support/BenchApplication.h"
#include "platform/os/UserInteraction.h"
#include "platform/widgets/Application.h"
#include "query/npqClass.h"
#include "queryeditor/npqDataModelForm.h"
#include "queryeditor/npqJoinsEditor.h"

namespace {

// What TfrmnpqDataModel reads its component's model from.
class TBenchHost : public TComponent {
    TARNEX_CLASS(TBenchHost, TComponent)
public:
    explicit TBenchHost(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    TnpqModel* DataModel() const { return FModel; }
    void SetDataModel(TnpqModel* Value) { FModel = Value; }

private:
    // A borrowed pointer: the benchmark's local model is set here and the host does not delete it.
    TnpqModel* FModel = nullptr;
};

}  // namespace

// Registers the getter and setter as the component property "DataModel", so code holding only a
// TComponent can reach the model by name.
TARNEX_IMPLEMENT_CLASS(TBenchHost) {
    P.Component("DataModel", &TBenchHost::DataModel, &TBenchHost::SetDataModel);
}

namespace {

void BM_Open200TableModel(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    // Deletes the directory and the model file in it when the function ends, also after a failed
    // open.
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("Grande.ndm"));
    {
        TnpqModel Source;
        // Switched off before any table exists, so the joins are the ones added explicitly below.
        Source.AutoJoin = false;
        for (int T = 0; T < 200; ++T) {
            const QString Name = QStringLiteral("TABELA%1").arg(T);
            TnpqTable* Table = Source.Tables(Source.CreateTable(QStringLiteral("BASE"), Name, Name));
            // Lays the tables out ten to a row: T = 23 lands at left 390, top 360.
            Table->SetLeft((T % 10) * 130);
            Table->SetTop((T / 10) * 180);
            for (int F = 0; F < 20; ++F) {
                TnpqField* Field = Table->Fields(
                    Table->CreateField(QStringLiteral("C%1").arg(F), QStringLiteral("C%1").arg(F), ftInteger, 4));
                Field->SetPosition(static_cast<Word>(F));
            }
            // Table 0 has no predecessor, so 200 tables give a chain of 199 joins.
            if (T > 0) {
                const Integer J = Source.AddJoin(QStringLiteral("TABELA%1").arg(T - 1), npqJoinInner, Name, 0, QString());
                Source.Joins(J)->AddField(QStringLiteral("C0"), npqJoinEqual, QStringLiteral("C1"));
            }
        }
        Source.SaveToFile(File);
    }
    TnpqModel Model;
    TnpqModel Working;
    TBenchHost Host;
    Host.SetDataModel(&Model);
    auto* Form = new TfrmnpqDataModel(&Host);
    // The joins editor gets Working as both model and schema, separate from the host's Model; the
    // opened file ends up in Working, which the final check reads.
    Form->npqJoinsEditor->SetDataModel(&Working);
    Form->npqJoinsEditor->SetSchema(&Working);
    Form->Show();
    TScriptedInteraction Script;
    const rtl::TInteractionGuard Guard(Script);
    for (auto _ : State) {
        // The answer must be queued before FileOpen asks for a file name, and one is queued for
        // each round.
        Script.ExpectOpenFile().Answer(File);
        if (!Form->FileOpen()) {
            State.SkipWithError("open failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        rtl::Application().ProcessMessages();
    }
    // The count is still 200 after many rounds only if each open replaces the previous tables.
    // TABELA199 is the last table, so its window shows that the whole list was built.
    if (Working.TableCount() != 200 || Form->npqJoinsEditor->GetTableForm(QStringLiteral("TABELA199")) == nullptr) {
        State.SkipWithError("model not shown");
    }
    State.SetItemsProcessed(State.iterations());
    Form->Hide();
    // Deleted while Host, Working and the script are still alive, as the form was given pointers
    // to the first two.
    delete Form;
}
BENCHMARK(BM_Open200TableModel)->Unit(benchmark::kMillisecond);

}  // namespace
