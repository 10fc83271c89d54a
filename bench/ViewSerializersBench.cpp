// The list and tree serializers on message lists as the runners carry them: a three-column list
// on a shown form written to JSON and loaded back, and a message tree of parents with children.
// Rows (nodes) per second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/ListView.h"
#include "ui/nListViewSerializer.h"
#include "ui/nTreeViewSerializer.h"
#include "ui/nTreeView_U.h"

namespace {

// A form of 1000 x 700 showing a report-style list with three columns.
struct TCenarioLista {
    explicit TCenarioLista(Integer Linhas) {
        tarnexbench::EnsureApplication();
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 1000, 700);
        Lista = new TListView(Form.get());
        Lista->SetParent(Form.get());
        Lista->SetAlign(alClient);
        Lista->SetViewStyle(vsReport);
        // Three columns match the rows below: the caption fills the first and the two subitems the
        // other two, in this order.
        for (const char* Titulo : {"Mensagem", "Arquivo", "Linha"}) {
            Lista->Columns()->Add()->SetCaption(QString::fromLatin1(Titulo));
        }
        Form->Show();
        // The update bracket groups the row inserts on a list that is already visible; BeginUpdate
        // needs its matching EndUpdate.
        Lista->Items()->BeginUpdate();
        for (Integer I = 0; I < Linhas; ++I) {
            TListItem* Item = Lista->Items()->Add();
            Item->SetCaption(
                QStringLiteral("Informação: registro %1 gravado sem endereço de cobrança").arg(I));
            // The paths repeat every 97 rows, so row 100 gets clientes_3.txt, while the caption
            // and line number stay unique.
            Item->SubItems()->Add(QStringLiteral("/tmp/relatorios/clientes_%1.txt").arg(I % 97));
            Item->SubItems()->Add(QString::number(I));
        }
        Lista->Items()->EndUpdate();
        // Handles the events left by the show and the fill, so they don't run inside the first
        // timed pass.
        QApplication::processEvents();
    }
    std::unique_ptr<TForm> Form;
    TListView* Lista = nullptr;
};

void ListViewToJson(benchmark::State& State) {
    const auto Linhas = static_cast<Integer>(State.range(0));
    TCenarioLista C(Linhas);
    qsizetype Bytes = 0;
    for (auto _ : State) {
        const QString Json = TnListViewSerializer::ListViewToJson(C.Lista);
        // QString::size counts UTF-16 units, which the counter reports as chars; the value of the
        // last pass is the one kept.
        Bytes = Json.size();
        benchmark::DoNotOptimize(Json.constData());
    }
    State.SetItemsProcessed(State.iterations() * Linhas);
    State.counters["chars"] = static_cast<double>(Bytes);
}
BENCHMARK(ListViewToJson)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void LoadListViewFromJson(benchmark::State& State) {
    const auto Linhas = static_cast<Integer>(State.range(0));
    TCenarioLista C(Linhas);
    const QString Json = TnListViewSerializer::ListViewToJson(C.Lista);
    for (auto _ : State) {
        // The target is the list the text was written from, so the first pass already starts with
        // Linhas rows in it.
        TnListViewSerializer::LoadListViewFromJson(C.Lista, Json);
    }
    State.SetItemsProcessed(State.iterations() * Linhas);
}
BENCHMARK(LoadListViewFromJson)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Parents of 10 children each, a link on every third child, on a shown form.
struct TCenarioArvore {
    // Nos counts parents and children together. Indexes divisible by 11 become parents, so 3000
    // nodes give 273 parents and 2727 children, and the last parent, 2992, has just 7 children.
    explicit TCenarioArvore(Integer Nos) {
        tarnexbench::EnsureApplication();
        Form = std::make_unique<TForm>();
        Form->SetBounds(0, 0, 1000, 700);
        Arvore = new TnTreeView(Form.get());
        Arvore->SetParent(Form.get());
        Arvore->SetAlign(alClient);
        Form->Show();
        Arvore->Items()->BeginUpdate();
        // Index 0 is a parent, so Pai is set before the first child needs it.
        TTreeNode* Pai = nullptr;
        for (Integer I = 0; I < Nos; ++I) {
            if (I % 11 == 0) {
                Pai = Arvore->Items()->AddChild(nullptr, QStringLiteral("Processo %1").arg(I));
                Pai->SetImageIndex(95);
                continue;
            }
            // The cast is unchecked: it relies on the tree creating its nodes as TnTreeNode, the
            // type used here for AddLinkDM.
            auto* No = static_cast<TnTreeNode*>(
                Arvore->Items()->AddChild(Pai, QStringLiteral("Cliente %1 sem endereço").arg(I)));
            No->SetImageIndex(89);
            // Tests the overall index, not the place under the parent: parent 0 has links on 3, 6
            // and 9, parent 11 on 12, 15, 18 and 21. Each link filters CODIGO by that index.
            if (I % 3 == 0) {
                No->AddLinkDM(QStringLiteral("TnDMCliente"))->Filtrar(QStringLiteral("CODIGO"), I);
            }
        }
        Arvore->Items()->EndUpdate();
        QApplication::processEvents();
    }
    std::unique_ptr<TForm> Form;
    TnTreeView* Arvore = nullptr;
};

void TreeViewToJson(benchmark::State& State) {
    const auto Nos = static_cast<Integer>(State.range(0));
    TCenarioArvore C(Nos);
    for (auto _ : State) {
        const QString Json = TnTreeViewSerializer::TreeViewToJson(C.Arvore);
        benchmark::DoNotOptimize(Json.constData());
    }
    State.SetItemsProcessed(State.iterations() * Nos);
}
BENCHMARK(TreeViewToJson)->Arg(3000)->Unit(benchmark::kMillisecond);

void LoadTreeViewFromJson(benchmark::State& State) {
    const auto Nos = static_cast<Integer>(State.range(0));
    TCenarioArvore C(Nos);
    // Written once outside the loop, so that just the load is timed.
    const QString Json = TnTreeViewSerializer::TreeViewToJson(C.Arvore);
    for (auto _ : State) {
        TnTreeViewSerializer::LoadTreeViewFromJson(C.Arvore, Json);
    }
    State.SetItemsProcessed(State.iterations() * Nos);
}
BENCHMARK(LoadTreeViewFromJson)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
