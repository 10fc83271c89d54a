// Module properties by name: TnDM::GetRttiProperty and SetRttiProperty over a module of 50
// published properties (ten each of string, Double, Integer, TDateTime and
// Nullable<System.Double>), cycling through all of them.
#include <benchmark/benchmark.h>

#include <QString>
#include <QVariant>
#include <vector>

#include "core/nNullable.h"
#include "data/datasets/nDM_U.h"

namespace {

// Calls X once for each digit 0 to 9. The class body and the registration below both expand it, so
// each member has its property. Casos counts to 10 by itself and has to change together with this
// list.
#define TARNEX_BENCH_CAMPOS_(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9)

class TdmRttiBench : public TnDM {
    TARNEX_CLASS(TdmRttiBench, TnDM)
public:
    using TnDM::TnDM;
#define TARNEX_BENCH_MEMBROS_(N) \
    QString FTexto##N;           \
    double FValor##N = 0;        \
    Integer FInteiro##N = 0;     \
    TDateTime FMomento##N;       \
    Nullable<double> FNulo##N;
    TARNEX_BENCH_CAMPOS_(TARNEX_BENCH_MEMBROS_)
#undef TARNEX_BENCH_MEMBROS_
};

}  // namespace

// Publishes the members under the names that Casos builds: for N = 3, FTexto3 becomes "Texto3" and
// FNulo3 becomes "Nulo3".
TARNEX_IMPLEMENT_CLASS(TdmRttiBench) {
#define TARNEX_BENCH_PROPS_(N)                              \
    P.String("Texto" #N, &TdmRttiBench::FTexto##N);         \
    P.Float("Valor" #N, &TdmRttiBench::FValor##N);          \
    P.Integer("Inteiro" #N, &TdmRttiBench::FInteiro##N);    \
    P.DateTime("Momento" #N, &TdmRttiBench::FMomento##N);   \
    nNullable::Publicar<&TdmRttiBench::FNulo##N>(P, "Nulo" #N);
    TARNEX_BENCH_CAMPOS_(TARNEX_BENCH_PROPS_)
#undef TARNEX_BENCH_PROPS_
}

namespace {

struct TCaso {
    QString Nome;
    QVariant Valor;
};

// Five entries for each N, one of each type, so neighbouring calls in the timed loops change
// property type every time.
std::vector<TCaso> Casos() {
    std::vector<TCaso> Lista;
    for (int N = 0; N < 10; ++N) {
        const QString S = QString::number(N);
        Lista.push_back({QStringLiteral("Texto") + S, QStringLiteral("texto %1").arg(N)});
        // Text for a Double property, "1.234,53" for N = 3, so the setter has to convert it.
        Lista.push_back({QStringLiteral("Valor") + S, QStringLiteral("1.234,5%1").arg(N)});
        Lista.push_back({QStringLiteral("Inteiro") + S, N * 7});
        Lista.push_back({QStringLiteral("Momento") + S, 46000.5 + N});
        // Even N gives a number (4 gives 6.0) and odd N an invalid QVariant, so the nullable
        // properties are set both with and without a value.
        Lista.push_back({QStringLiteral("Nulo") + S, N % 2 == 0 ? QVariant(N * 1.5) : QVariant()});
    }
    return Lista;
}

void BM_GetRttiProperty(benchmark::State& State) {
    TdmRttiBench DM;
    const std::vector<TCaso> Lista = Casos();
    // Fills every property before the clock starts, so the timed reads return the values of the
    // list and not the defaults.
    for (const TCaso& C : Lista) {
        DM.SetRttiProperty(C.Nome, C.Valor);
    }
    std::size_t I = 0;
    for (auto _ : State) {
        QVariant V = DM.GetRttiProperty(Lista[I].Nome);
        benchmark::DoNotOptimize(V);
        // Wraps from 49 back to 0 by comparison, which keeps a division out of the timed loop.
        I = I + 1 == Lista.size() ? 0 : I + 1;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GetRttiProperty);

void BM_SetRttiProperty(benchmark::State& State) {
    TdmRttiBench DM;
    const std::vector<TCaso> Lista = Casos();
    std::size_t I = 0;
    for (auto _ : State) {
        DM.SetRttiProperty(Lista[I].Nome, Lista[I].Valor);
        I = I + 1 == Lista.size() ? 0 : I + 1;
    }
    benchmark::DoNotOptimize(DM.FValor9);
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_SetRttiProperty);

}  // namespace
