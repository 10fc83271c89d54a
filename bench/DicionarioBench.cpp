// Field dictionaries: configuring a 50-field dataset from 50 registered templates, and the field
// setup (valid characters and date handlers) of 50 fields.
#include <benchmark/benchmark.h>

#include <QString>

#include "data/datasets/nClientDataSet_U.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"
#include "platform/db/MemTable.h"

namespace {

constexpr int Campos = 50;

// Alternating text, integer, decimal and date fields named F0..F49.
void Preencher(TDataSet& DS, bool ComDicionario) {
    for (int I = 0; I < Campos; ++I) {
        TField* F = nullptr;
        switch (I % 4) {
            case 0: F = new TnStringField(&DS); break;
            case 1: F = new TnIntegerField(&DS); break;
            case 2: F = new TnFloatField(&DS); break;
            default: F = new TnDateField(&DS); break;
        }
        F->SetFieldName(QStringLiteral("F%1").arg(I));
        F->SetDisplayLabel(QStringLiteral("Campo %1").arg(I));
        F->SetDataSet(&DS);
        if (ComDicionario) {
            nUtilDB::Definicao(F)->SetDicionario(F->FieldName());
        }
    }
}

// Aim: under 1 ms per dataset; about 0.8 ms on the build machine, most of it in the property
// copy of TnClassInfo::Assign (the skip list's binary searches, then the property name look-ups).
void BM_ConfigurarDataSet(benchmark::State& State) {
    TkbmMemTable Modelos;
    Preencher(Modelos, false);
    TnFieldsClassInfo Registro;
    Registro.RegistrarFields(&Modelos);
    TkbmMemTable Trabalho;
    Preencher(Trabalho, true);
    for (auto _ : State) {
        Registro.Configurar(&Trabalho);
    }
    State.SetItemsProcessed(State.iterations() * Campos);
}
BENCHMARK(BM_ConfigurarDataSet)->Unit(benchmark::kMicrosecond);

// Under 100 µs per dataset.
void BM_ConfigurarFields(benchmark::State& State) {
    TkbmMemTable DS;
    Preencher(DS, false);
    for (auto _ : State) {
        nUtilDB::ConfigurarFields(&DS);
    }
    State.SetItemsProcessed(State.iterations() * Campos);
}
BENCHMARK(BM_ConfigurarFields)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
