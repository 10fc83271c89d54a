// Typed fields: creating fields with their definitions (each owns a TnFieldDefinicao), number
// entry that is not a formula ("1.234,56" into a float field), and reads of a 100,000-row table
// through typed fields against the same table through the platform's fields.
#include <benchmark/benchmark.h>

#include <QString>
#include <memory>
#include <vector>

#include "data/datasets/nClientDataSet_U.h"
#include "data/nDataInicializacao.h"
#include "platform/db/MemTable.h"

namespace {

constexpr int Rows = 100000;

template <class F>
void Criar(benchmark::State& State) {
    for (auto _ : State) {
        F Campo(nullptr);
        benchmark::DoNotOptimize(&Campo);
    }
    State.SetItemsProcessed(State.iterations());
}

// 2,000,000 texts/s: at most 500 ns each.
void BM_EntradaNumero(benchmark::State& State) {
    nData::Inicializar();
    TkbmMemTable T;
    T.FieldDefs()->Add(QStringLiteral("V"), ftFloat);
    T.Open();
    T.Append();
    TField* V = T.FieldByName(QStringLiteral("V"));
    const QString Textos[] = {QStringLiteral("1.234,56"), QStringLiteral("78,9"), QStringLiteral("1.000.000"),
                              QStringLiteral("42")};
    std::size_t I = 0;
    for (auto _ : State) {
        V->SetEditText(Textos[I++ & 3]);
    }
    State.SetItemsProcessed(State.iterations());
}

std::unique_ptr<TkbmMemTable> Tabela(bool Tipados) {
    if (Tipados) {
        nClientDataSet_U::RegistrarClassesCampos();
    } else {
        rtl::ResetDefaultFieldClasses();
    }
    auto T = std::make_unique<TkbmMemTable>();
    T->FieldDefs()->Add(QStringLiteral("I"), ftInteger);
    T->FieldDefs()->Add(QStringLiteral("S"), ftString, 30);
    T->FieldDefs()->Add(QStringLiteral("F"), ftFloat);
    T->FieldDefs()->Add(QStringLiteral("B"), ftFMTBcd, 4);
    T->Open();
    for (int R = 0; R < Rows; ++R) {
        T->AppendRecord({R, QStringLiteral("nome %1").arg(R % 97), R * 0.5, R});
    }
    return T;
}

// Reads every field of every row: AsInteger, AsString, AsFloat, AsFloat.
void Ler(benchmark::State& State, bool Tipados) {
    const auto T = Tabela(Tipados);
    TField* I = T->FieldByName(QStringLiteral("I"));
    TField* S = T->FieldByName(QStringLiteral("S"));
    TField* F = T->FieldByName(QStringLiteral("F"));
    TField* B = T->FieldByName(QStringLiteral("B"));
    for (auto _ : State) {
        double Soma = 0;
        for (T->First(); !T->Eof(); T->Next()) {
            Soma += I->AsInteger() + S->AsString().size() + F->AsFloat() + B->AsFloat();
        }
        benchmark::DoNotOptimize(Soma);
    }
    State.SetItemsProcessed(State.iterations() * Rows * 4);
    nClientDataSet_U::RegistrarClassesCampos();
}

void BM_LeituraTipados(benchmark::State& State) {
    Ler(State, true);
}
void BM_LeituraPlataforma(benchmark::State& State) {
    Ler(State, false);
}

}  // namespace

// 200,000 fields/s: at most 5 us each.
BENCHMARK_TEMPLATE(Criar, TnStringField);
BENCHMARK_TEMPLATE(Criar, TnIntegerField);
BENCHMARK_TEMPLATE(Criar, TnFMTBCDField);
BENCHMARK_TEMPLATE(Criar, TStringField);
BENCHMARK(BM_EntradaNumero);
BENCHMARK(BM_LeituraTipados)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeituraPlataforma)->Unit(benchmark::kMillisecond);
