// Property frames for large objects: an object of 200 published properties (integers and
// strings in turn), and a collection of 10,000 items of two properties each; one form.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <utility>

#include "bench/support/BenchApplication.h"
#include "core/nTypInfo.h"
#include "frames/nTypInfoControles.h"
#include "platform/classes/Component.h"
#include "platform/widgets/StdCtrls.h"
#include "platform/widgets/Forms.h"

namespace {

// Times nTypInfoControles::CriarControles on two extremes: one object with very many properties
// and one collection with very many items. The class declarations below publish the properties
// that a TnClassInfo is then built over. Criar runs both cases, giving each iteration a new panel
// and timing only the creation of the frames.
constexpr int NPropriedades = 200;
// Read once at program start. A missing, non-numeric, zero or negative BENCH_ITENS gives 10000, as
// the conversion returns 0 when it fails.
const int NItens = qEnvironmentVariableIntValue("BENCH_ITENS") > 0 ? qEnvironmentVariableIntValue("BENCH_ITENS") : 10000;

// Each property needs its own getter and setter address, so the accessors are templates on the
// index: Numero<0> to Numero<99> and Texto<0> to Texto<99>. The index is not range-checked and
// must stay below NPropriedades / 2.
class TBenchLargo : public TComponent {
    TARNEX_CLASS(TBenchLargo, TComponent)
public:
    explicit TBenchLargo(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
    template <int N>
    Integer Numero() const { return FNumeros[N]; }
    template <int N>
    void SetNumero(Integer V) { FNumeros[N] = V; }
    template <int N>
    QString Texto() const { return FTextos[N]; }
    template <int N>
    void SetTexto(const QString& V) { FTextos[N] = V; }

private:
    Integer FNumeros[NPropriedades / 2] = {};
    QString FTextos[NPropriedades / 2];
};

// The comma folds expand in order, so all integers are declared first, N000 to N099, and then all
// strings, T000 to T099. Padding to three digits keeps the names the same length.
template <class D, int... N>
void Declarar(D& P, std::integer_sequence<int, N...>) {
    (P.Integer(QStringLiteral("N%1").arg(N, 3, 10, QLatin1Char('0')), &TBenchLargo::Numero<N>,
               &TBenchLargo::SetNumero<N>),
     ...);
    (P.String(QStringLiteral("T%1").arg(N, 3, 10, QLatin1Char('0')), &TBenchLargo::Texto<N>,
              &TBenchLargo::SetTexto<N>),
     ...);
}

class TBenchColuna : public TCollectionItem {
    TARNEX_CLASS(TBenchColuna, TCollectionItem)
public:
    explicit TBenchColuna(TCollection* Collection) : TCollectionItem(Collection) {}
    Integer Largura = 0;
    QString Titulo;
};

class TBenchTabela : public TPersistent {
    TARNEX_CLASS(TBenchTabela, TPersistent)
public:
    // The table keeps ownership; callers must not delete the returned collection.
    TOwnedCollection* Colunas() const { return FColunas.get(); }

private:
    // The class given here decides what Add creates, and the cast to TBenchColuna in the items
    // benchmark relies on it.
    std::unique_ptr<TOwnedCollection> FColunas =
        std::make_unique<TOwnedCollection>(this, TBenchColuna::StaticClass());
};

}  // namespace

TARNEX_IMPLEMENT_CLASS(TBenchLargo) {
    Declarar(P, std::make_integer_sequence<int, NPropriedades / 2>{});
}
TARNEX_IMPLEMENT_CLASS(TBenchColuna) {
    P.Integer("Largura", &TBenchColuna::Largura);
    P.String("Titulo", &TBenchColuna::Titulo);
}
TARNEX_IMPLEMENT_CLASS(TBenchTabela) {
    P.Collection("Colunas", &TBenchTabela::Colunas);
}

namespace {

// ADono: the frames' owner; nullptr leaves them to the panel, which frees its controls.
void Criar(benchmark::State& State, TObject* AObjeto, bool ComDono) {
    tarnexbench::EnsureApplication();
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 500, 800);
    for (auto _ : State) {
        // The panel and the class information are set up off the clock.
        State.PauseTiming();
        auto* Painel = new TPanel(&Form);
        Painel->SetParent(&Form);
        Painel->SetBounds(0, 0, 480, 780);
        TnClassInfo Info(AObjeto);
        TComponent* Dono = ComDono ? Painel : nullptr;
        State.ResumeTiming();
        benchmark::DoNotOptimize(nTypInfoControles::CriarControles(&Info, Dono, Painel, nullptr, true, false,
                                                                   QString(), 0, 8, QString(), {}));
        State.PauseTiming();
        // Deleted in every iteration, so frames of earlier rounds do not pile up on the form and
        // slow the later ones.
        delete Painel;
        State.ResumeTiming();
    }
}

void BM_FramesDe200Propriedades(benchmark::State& State) {
    TBenchLargo Obj;
    Criar(State, &Obj, true);
}
BENCHMARK(BM_FramesDe200Propriedades)->Unit(benchmark::kMillisecond);

void BM_FramesDe10000Itens(benchmark::State& State) {
    TBenchTabela Tabela;
    for (int I = 0; I < NItens; ++I) {
        // Gives each item a different width, from 0 up to NItens - 1.
        static_cast<TBenchColuna*>(Tabela.Colunas()->Add())->Largura = I;
    }
    Criar(State, &Tabela, State.range(0) != 0);
}
// Arg 0: no owner, as the multi-data frame makes them (Arg 1, the panel owning them, takes about
// a minute: every new component is announced to all the others).
BENCHMARK(BM_FramesDe10000Itens)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
