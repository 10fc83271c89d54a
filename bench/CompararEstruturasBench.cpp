// Comparing two column structures of 20,000 rows (1,000 tables of 20 columns) with 1 % of the
// rows differing: a fifth dropped, a fifth new, the rest changed. Target: under 1 s; the walk is
// linear after the two datasets are sorted. The setup (building both datasets) is not timed.
#include <benchmark/benchmark.h>

#include "data/datasets/nClientDataSet_U.h"
#include "data/structure/nCompararEstruturas.h"
#include "data/structure/nEstruturas_U.h"
#include "platform/db/Fields.h"

namespace {

TnClientDataSet* Colunas(bool Certa) {
    auto* D = new TnClientDataSet;
    for (const char* Nome : {"TAB_KEY", "FLD_KEY", "NULO", "TIPO", "TAM", "ESC", "PRE", "S_TIPO", "POS"}) {
        D->FieldDefs()->Add(QString::fromLatin1(Nome), ftString, 64);
    }
    D->CreateDataSet();
    D->DisableControls();
    int N = 0;
    for (int T = 0; T < 1000; ++T) {
        for (int C = 0; C < 20; ++C, ++N) {
            const int Diferente = N % 100 == 0 ? (N / 100) % 5 : -1;
            if (Certa && Diferente == 0) {
                continue;  // dropped
            }
            D->Append();
            D->Fields()->Fields(0)->SetAsString(QStringLiteral("TABELA_%1").arg(T, 4, 10, QLatin1Char('0')));
            D->Fields()->Fields(1)->SetAsString(QStringLiteral("CAMPO_%1").arg(C) + (Certa && Diferente == 1 ? "N" : ""));
            D->Fields()->Fields(2)->SetAsString(Certa && Diferente >= 2 ? "1" : "0");
            D->Fields()->Fields(3)->SetAsString("VARYING");
            D->Fields()->Fields(4)->SetAsString("60");
            D->Fields()->Fields(5)->SetAsString("0");
            D->Fields()->Fields(6)->SetAsString("0");
            D->Fields()->Fields(7)->SetAsString("BINARY");
            D->Fields()->Fields(8)->SetAsString(QString::number(C));
            D->Post();
        }
    }
    D->EnableControls();
    D->SetOrdinalKeys(true);
    D->SetIndexFieldNames("TAB_KEY;FLD_KEY");
    return D;
}

void BM_CompararEstruturas20000Colunas(benchmark::State& State) {
    for (auto _ : State) {
        State.PauseTiming();
        TnEstruturasComparacao M{};
        M[ncecAtual][npeTabelaCampo] = Colunas(false);
        M[ncecCerta][npeTabelaCampo] = Colunas(true);
        State.ResumeTiming();
        benchmark::DoNotOptimize(nUtilDB::CompararEstruturas(M, TTipoCon::FireBird, TTipoCon::FireBird));
        State.PauseTiming();
        nEstruturas::LiberarEstruturas(M);
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * 20000);
}
BENCHMARK(BM_CompararEstruturas20000Colunas)->Unit(benchmark::kMillisecond);

}  // namespace
