// The form factory's look-ups: PegarClasse among 2,000 registered classes (names as written and
// in another case, and through the "_" suffix rule), AcharForm among 500 forms and AcharDM among
// 500 data modules (the last one of each asked).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

#include "bench/support/BenchApplication.h"
#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"
#include "platform/widgets/Forms.h"

namespace {

// 2,000 classes "TnFrmClasse0000" .. registered once.
const std::vector<QString>& Registrar2000() {
    // RegistrarClasse receives the address of an element and TMetaClass a pointer into a name's
    // bytes. A deque leaves existing elements in place when it grows, where a vector would move
    // them, and static storage keeps both lists alive after the function returns.
    static std::deque<QByteArray> Nomes;
    static std::deque<TMetaClass> Classes;
    // The initializer of a function-local static runs once, so later calls return the same list
    // and register nothing again. Nomes and Classes have to be declared first because the lambda
    // fills them.
    static std::vector<QString> Texto = [] {
        std::vector<QString> T;
        for (int I = 0; I < 2000; ++I) {
            // The number is padded to four digits: 7 gives "TnFrmClasse0007".
            Nomes.push_back(QByteArray("TnFrmClasse") + QByteArray::number(I).rightJustified(4, '0'));
            Classes.emplace_back(Nomes.back().constData(), TObject::StaticClass(), nullptr, nullptr, nullptr);
            nUtilForm::RegistrarClasse(&Classes.back());
            T.push_back(QString::fromLatin1(Nomes.back()));
        }
        return T;
    }();
    return Texto;
}

void BM_PegarClasse(benchmark::State& State) {
    const std::vector<QString>& Nomes = Registrar2000();
    std::vector<QString> Pedidos;
    // Every seventh class is taken, from 0 to 1995, which makes 286 names and, with three
    // spellings of each, 858 requests.
    for (std::size_t I = 0; I < Nomes.size(); I += 7) {
        Pedidos.push_back(Nomes[I]);
        Pedidos.push_back(Nomes[I].toUpper());
        Pedidos.push_back(Nomes[I] + QStringLiteral("_2"));
    }
    std::size_t K = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilForm::PegarClasse(Pedidos[K]));
        // K wraps to 0 at the end of the list, so the loop can run for more iterations than there
        // are requests.
        if (++K == Pedidos.size()) {
            K = 0;
        }
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_PegarClasse);

void BM_AcharForm(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    // The forms are created without an owner, so this vector owns them. They must stay alive while
    // AcharForm is timed and are freed on return, before a further run creates its own 500.
    std::vector<std::unique_ptr<TForm>> Forms;
    for (int I = 0; I < 500; ++I) {
        Forms.push_back(std::make_unique<TForm>(nullptr));
        Forms.back()->SetName(QStringLiteral("frmJanela%1").arg(I));
    }
    // This is the name of the form created last, "frmJanela499", in upper case.
    const QString Ultimo = QStringLiteral("FRMJANELA499");
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilForm::AcharForm(Ultimo));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_AcharForm);

void BM_AcharDM(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    std::vector<std::unique_ptr<TnDM>> Modulos;
    for (int I = 0; I < 500; ++I) {
        Modulos.push_back(std::make_unique<TnDM>(nullptr));
        Modulos.back()->SetName(QStringLiteral("dmModulo%1").arg(I));
    }
    const QString Ultimo = QStringLiteral("DMMODULO499");
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilForm::AcharDM(Ultimo));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_AcharDM);

}  // namespace
