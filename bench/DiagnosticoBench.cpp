// Module sets and diagnostic texts: TextoParaModulos of a text naming all 192 modules (texts per
// second), PegarInfoDMsCriados over 500 live data modules, a third of them generic client-dataset
// modules with their SQL (time per call), and LimparQuebras of 1 MB of SQL-like text.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "bench/support/BenchApplication.h"
#include "core/nUtilModulo.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "forms/nUtilForm.h"

namespace {

// Three independent benchmarks of text routines, two from nUtilForm and one from nUtilModulo. Each
// builds its input once before the loop, calls one function per round, and publishes the size of
// the last result as a counter. That counter shows whether a change in time comes with a change in
// output.
void BM_TextoParaModulos(benchmark::State& State) {
    QStringList Nomes;
    for (int I = 0; I < TnPerModuloCount; ++I) {
        // Names come from the enum's own type information, so the text follows TnPerModulo when
        // members are added or renamed.
        Nomes << EnumInfoOf(TnPerModulo{}).NameOf(I);
    }
    const QString Texto = Nomes.join(u';');
    int Membros = 0;
    for (auto _ : State) {
        Membros = nUtilModulo::TextoParaModulos(Texto).Count();
        benchmark::DoNotOptimize(Membros);
    }
    State.SetItemsProcessed(State.iterations());
    State.counters["members"] = Membros;
}
BENCHMARK(BM_TextoParaModulos);

void BM_PegarInfoDMsCriados(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    // Keeps the 500 modules alive through the loop and destroys them on return.
    std::vector<std::unique_ptr<TnDM>> Modulos;
    for (int I = 0; I < 500; ++I) {
        // True for 0, 3, ... 498, which makes 167 client-dataset modules and 333 plain ones.
        if (I % 3 == 0) {
            auto DM = std::make_unique<TnDMClientDataSet>();
            DM->SetName(QStringLiteral("nDMClientDataSet_%1").arg(I));
            DM->nSQLDataSet->SetCommandText(
                QStringLiteral("select C.CODIGO, C.NOME,\r\n       C.CIDADE\r\n  from CLIENTE C\r\n where C.ID = %1").arg(I));
            Modulos.push_back(std::move(DM));
        } else {
            auto DM = std::make_unique<TnDM>();
            DM->SetName(QStringLiteral("nDMModulo%1").arg(I));
            DM->FFrmClient = QStringLiteral("frmCliente");
            Modulos.push_back(std::move(DM));
        }
    }
    qsizetype Tamanho = 0;
    for (auto _ : State) {
        // The mask "nDM*" fits both name patterns given above, so no module is left out by its
        // name.
        Tamanho = nUtilForm::PegarInfoDMsCriados(QStringLiteral("nDM*"), QString()).size();
        benchmark::DoNotOptimize(Tamanho);
    }
    State.counters["chars"] = static_cast<double>(Tamanho);
}
BENCHMARK(BM_PegarInfoDMsCriados)->Unit(benchmark::kMillisecond);

void BM_LimparQuebras(benchmark::State& State) {
    QString Texto;
    // Whole pieces are appended, so the text ends slightly above 1,048,576 characters.
    while (Texto.size() < 1024 * 1024) {
        Texto += QStringLiteral("select A,    B\r\n\r\n   from T\r\n  where X = 1   and Y = 2\r\n");
    }
    qsizetype Tamanho = 0;
    for (auto _ : State) {
        Tamanho = nUtilForm::LimparQuebras(Texto).size();
        benchmark::DoNotOptimize(Tamanho);
    }
    // A QString character takes two bytes, so the reported rate covers about 2 MiB per round.
    State.SetBytesProcessed(State.iterations() * Texto.size() * 2);
    State.counters["chars_out"] = static_cast<double>(Tamanho);
}
BENCHMARK(BM_LimparQuebras)->Unit(benchmark::kMillisecond);

}  // namespace
