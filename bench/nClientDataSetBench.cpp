// TnClientDataSet through a provider on a forward-only TnSQLDataSet over the embedded Firebird
// file of bench/support/BenchDatabases.h (100,000 rows; its 10 columns selected twice: 20
// columns), logs off. BM_ClientDataSetOpen: rows/s of an open (BM_PlatformClientDataSetOpen: the
// same through the platform's client dataset). BM_ClientDataSetRefresh/0 and /3: a refresh
// without and with three secondary indexes (suspended while the rows come again).
// BM_ClientDataSetLocate: 10,000 Locates on the current index's field over 100,000 rows in memory.
#include <benchmark/benchmark.h>

#include <QString>
#include <random>

#include "bench/support/BenchDatabases.h"
#include "core/nUtilLogar.h"
#include "data/connection/nSQLConnection_U.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "platform/db/Provider.h"

namespace {

using benchdb::FetchRows;

// Each benchmark here times one client dataset operation in a loop and turns it into rows or
// searches per second. Three of them build a TModulo, where the client dataset hands its statement
// to the provider, the provider reads the SQL dataset and that runs on the connection; the fourth
// fills a dataset in memory and needs no database. The open benchmarks compare the record count
// with FetchRows, so a partial load is reported as an error instead of a fast result. Preparar
// runs first in every benchmark.
const QString Comando = QStringLiteral(
    "select i1, i2, n1, n2, v1, v2, d1, d2, i3, n3, i1 as j1, i2 as j2, n1 as m1, n2 as m2, v1 as w1, "
    "v2 as w2, d1 as e1, d2 as e2, i3 as j3, n3 as m3 from t");

// The logs have to be created before LogGeral and LogSumario can be switched off. The library may
// call a benchmark function several times while it settles the iteration count, so this can run
// more than once in a process.
void Preparar() {
    nData::Inicializar();
    nUtilLogar::IniciarUnidade();
    nUtilLogar::CriarLogs();
    nUtilLogar::LogGeral()->SetEh(false);
    nUtilLogar::LogSumario()->SetEh(false);
}

// Connection, SQL dataset, provider and client dataset in one owner.
struct TModulo {
    // Declared first because members are initialised in order: the four initialisers below already
    // pass its address as the owner.
    TComponent Dono;
    TnSQLConnection* Con = new TnSQLConnection(&Dono);
    TnSQLDataSet* SQLDS = new TnSQLDataSet(&Dono);
    TDataSetProvider* DSP = new TDataSetProvider(&Dono);
    TnClientDataSet* CDS = new TnClientDataSet(&Dono);

    TModulo() {
        const dbdriver::TDriverParams P = benchdb::FirebirdParams(benchdb::FirebirdFetchFile());
        for (const char* Name : {"DriverID", "Database", "User_Name", "CharacterSet"}) {
            Con->Params()->SetValue(QString::fromLatin1(Name), P.Value(QString::fromLatin1(Name)));
        }
        DSP->SetName(QStringLiteral("DSP"));
        SQLDS->SetSQLConnection(Con);
        SQLDS->FetchOptions()->SetUnidirectional(true);
        DSP->SetDataSet(SQLDS);
        // SQLDS gets no statement of its own, so the provider must accept the client dataset's
        // CommandText; without this option an open would have nothing to run.
        DSP->SetOptions(TProviderOptions{poAllowCommandText});
        CDS->SetProviderName(QStringLiteral("DSP"));
        CDS->SetCommandText(Comando);
        CDS->SetTipoForm(ntfConGrid);
        // Connecting here keeps its cost out of the timed loops.
        Con->Open();
    }
};

void BM_ClientDataSetOpen(benchmark::State& State) {
    Preparar();
    TModulo M;
    for (auto _ : State) {
        M.CDS->Open();
        if (M.CDS->RecordCount() != FetchRows) {
            State.SkipWithError("rows missing");
            return;
        }
        // The close is part of the measured time. Without it the next Open would find the dataset
        // already open and load nothing.
        M.CDS->Close();
    }
    State.SetItemsProcessed(State.iterations() * FetchRows);
}
BENCHMARK(BM_ClientDataSetOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same open through the platform's client dataset: what the system's one adds.
void BM_PlatformClientDataSetOpen(benchmark::State& State) {
    Preparar();
    TModulo M;
    // It has the same owner as the provider it names. The module's own CDS is created too but
    // stays closed here.
    auto* CDS = new TClientDataSet(&M.Dono);
    CDS->SetProviderName(QStringLiteral("DSP"));
    CDS->SetCommandText(Comando);
    for (auto _ : State) {
        CDS->Open();
        if (CDS->RecordCount() != FetchRows) {
            State.SkipWithError("rows missing");
            return;
        }
        CDS->Close();
    }
    State.SetItemsProcessed(State.iterations() * FetchRows);
}
BENCHMARK(BM_PlatformClientDataSetOpen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientDataSetRefresh(benchmark::State& State) {
    Preparar();
    TModulo M;
    M.CDS->Open();
    // With an argument of 3 this makes IDX0 on v1, IDX1 on d1;i1 and IDX2 on n1; with 0 it makes
    // none, which is why IDX0 is selected only under the condition below.
    for (Integer i = 0; i < State.range(0); ++i) {
        M.CDS->AddIndex(QStringLiteral("IDX%1").arg(i), i == 0 ? QStringLiteral("v1") : i == 1 ? QStringLiteral("d1;i1")
                                                                                              : QStringLiteral("n1"));
    }
    if (State.range(0) > 0) {
        M.CDS->SetIndexName(QStringLiteral("IDX0"));
    }
    for (auto _ : State) {
        M.CDS->Refresh();
    }
    State.SetItemsProcessed(State.iterations() * FetchRows);
}
BENCHMARK(BM_ClientDataSetRefresh)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClientDataSetLocate(benchmark::State& State) {
    Preparar();
    TnClientDataSet D;
    D.FieldDefs()->Add(QStringLiteral("CODIGO"), ftInteger);
    D.FieldDefs()->Add(QStringLiteral("NOME"), ftString, 20);
    D.CreateDataSet();
    for (Integer i = 0; i < FetchRows; ++i) {
        D.AppendRecord({i, QStringLiteral("N%1").arg(i)});
    }
    D.SetIndexFieldNames(QStringLiteral("CODIGO"));
    std::mt19937 Gerador(7);
    // Both bounds are inclusive, so keys run from 0 to FetchRows - 1, exactly the CODIGO values
    // appended above, and every search must succeed. The fixed seed repeats the same keys in each
    // run.
    std::uniform_int_distribution<Integer> Chave(0, FetchRows - 1);
    std::vector<Integer> Chaves(10000);
    for (Integer& C : Chaves) {
        C = Chave(Gerador);
    }
    for (auto _ : State) {
        for (const Integer C : Chaves) {
            if (!D.Locate(QStringLiteral("CODIGO"), C)) {
                State.SkipWithError("not found");
                return;
            }
        }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Chaves.size()));
}
BENCHMARK(BM_ClientDataSetLocate)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
