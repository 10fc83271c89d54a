// The auto-suggest list's Display over 50 categories of 1,000 active items with a limit of 10
// per category, under an edit in a shown main form (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <vector>

#include "bench/support/BenchApplication.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "ui/nEdit_U.h"
#include "ui/nStringGridDisplayer_U.h"

namespace {

struct TItem : IItemSugestao, IAtivavel, IExecutavel {
    explicit TItem(QString ATexto) : FTexto(std::move(ATexto)) {}
    QString Texto() const override { return FTexto; }
    bool Ativo() const override { return true; }
    void Executar() override {}
    QString FTexto;
};

struct TCategoria : ICategoriaSugestao, IAtivavel {
    explicit TCategoria(int N) : FCaption(QStringLiteral("Categoria %1").arg(N)) {
        for (int I = 0; I < 1000; ++I) {
            Itens.push_back(std::make_unique<TItem>(QStringLiteral("Mariana Silva %1 de %2").arg(I).arg(N)));
        }
    }
    QString Caption() const override { return FCaption; }
    Integer Count() const override { return static_cast<Integer>(Itens.size()); }
    IItemSugestao* Item(Integer Index) const override { return Itens[Index].get(); }
    bool Ativo() const override { return true; }
    QString FCaption;
    std::vector<std::unique_ptr<TItem>> Itens;
};

void BM_Display50Categorias(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    auto Form = std::make_unique<TForm>();
    Form->SetBounds(0, 0, 1000, 700);
    rtl::Application().SetMainForm(Form.get());
    auto* Caixa = new TScrollBox(Form.get());
    Caixa->SetParent(Form.get());
    Caixa->SetBounds(0, 0, 980, 680);
    auto* Edit = new TnEdit(Form.get());
    Edit->SetParent(Caixa);
    Edit->SetBounds(20, 20, 200, 21);
    Form->Show();
    TCategoriasSugestao Categorias;
    for (int N = 0; N < 50; ++N) {
        Categorias.push_back(std::make_shared<TCategoria>(N));
    }
    TnStringGridDisplayer Lista(10);
    for (auto _ : State) {
        Lista.Display(Edit, Categorias, QStringLiteral("ana mar"));
        benchmark::DoNotOptimize(Lista.StringGrid()->RowCount());
    }
    Lista.Hide();
    rtl::Application().SetMainForm(nullptr);
}
BENCHMARK(BM_Display50Categorias)->Unit(benchmark::kMillisecond);

}  // namespace
