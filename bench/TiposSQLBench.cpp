// Column types and catalog names: the structure reader and comparer translate every column of
// every table of a database, so one translation must cost well under a microsecond (targets:
// GetSQLType 5 million per second, the catalog read 2 million, TraduzirCatalogo 5 million).
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <iterator>

#include "core/nTipos.h"
#include "data/util/nUtilDB.h"

namespace {

// Times the translation of column types and catalog names, one call per iteration, going round a
// short fixed list so that the result averages over different inputs. The database kind comes from
// the benchmark's argument or, for the two catalog reads, from the function that hands its rows to
// LerCatalogo. One GetSQLType overload is given a field type with two numbers, the other five
// catalog strings and the variables Tipo, N and S.
struct TColuna {
    TFieldType Tipo;
    SmallInt N, S;
};

void BM_GetSQLType(benchmark::State& State) {
    static constexpr TColuna Colunas[] = {{ftString, 40, 0}, {ftInteger, 0, 0},  {ftBCD, 13, 2},
                                          {ftDate, 0, 0},    {ftMemo, 4096, 0},  {ftFixedChar, 3, 0},
                                          {ftTimeStamp, 0, 0}, {ftBoolean, 0, 0}};
    // Benchmark arguments are plain integers, so the kind is registered as an int and cast back
    // here, before timing starts.
    const TTipoCon Kind = static_cast<TTipoCon>(State.range(0));
    size_t I = 0;
    for (auto _ : State) {
        const TColuna& C = Colunas[I];
        benchmark::DoNotOptimize(nUtilDB::GetSQLType(C.Tipo, C.N, C.S, Kind));
        if (++I == std::size(Colunas))
            I = 0;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_GetSQLType)
    ->Arg(static_cast<int>(TTipoCon::FireBird))
    ->Arg(static_cast<int>(TTipoCon::MSSQL))
    ->Arg(static_cast<int>(TTipoCon::PostgreSQL));

// Catalog rows as the structure reader passes them: name, size, precision, scale, sub-type.
void LerCatalogo(benchmark::State& State, TTipoCon Kind, const QList<QStringList>& Linhas) {
    qsizetype I = 0;
    TFieldType Tipo = ftUnknown;
    SmallInt N = 0, S = 0;
    for (auto _ : State) {
        // Taken by reference, so no row is copied in the timed loop. Linhas needs at least one row
        // and each row five strings, since nothing here checks the indexes.
        const QStringList& L = Linhas[I];
        nUtilDB::GetSQLType(L[0], L[1], L[2], L[3], L[4], Kind, Tipo, N, S);
        benchmark::DoNotOptimize(Tipo);
        if (++I == Linhas.size())
            I = 0;
    }
    State.SetItemsProcessed(State.iterations());
}

void BM_GetSQLTypeCatalogoFirebird(benchmark::State& State) {
    // The scale keeps Firebird's sign: INT64 with 13 and -2 is a number with two decimals, which
    // the PostgreSQL rows write as numeric with 15 and 2.
    const QList<QStringList> Linhas{
        {"VARYING", "40", "0", "0", ""}, {"LONG", "", "0", "0", ""},       {"INT64", "", "13", "-2", ""},
        {"TIMESTAMP", "", "", "", ""},   {"BLOB", "", "", "", "TEXT"},     {"TEXT", "3", "", "", ""},
        {"BOOLEAN", "", "", "", ""},     {"DOUBLE", "", "", "", ""},
    };
    LerCatalogo(State, TTipoCon::FireBird, Linhas);
}
BENCHMARK(BM_GetSQLTypeCatalogoFirebird);

void BM_GetSQLTypeCatalogoPostgreSQL(benchmark::State& State) {
    const QList<QStringList> Linhas{
        {"character varying", "40", "", "", ""}, {"integer", "", "32", "0", ""},
        {"numeric", "", "15", "2", ""},          {"timestamp without time zone", "", "", "", ""},
        {"text", "", "", "", ""},                {"character", "3", "", "", ""},
        {"boolean", "", "", "", ""},             {"double precision", "", "53", "", ""},
    };
    LerCatalogo(State, TTipoCon::PostgreSQL, Linhas);
}
BENCHMARK(BM_GetSQLTypeCatalogoPostgreSQL);

void BM_TraduzirCatalogo(benchmark::State& State) {
    // Mixes upper and lower case, tables and a column name, and includes RDB$UNKNOWN, which is no
    // Firebird system table, so the average also covers a name outside the catalog.
    const QStringList Nomes{"RDB$RELATIONS", "rdb$relation_fields", "RDB$FIELD_NAME", "RDB$INDICES",
                            "RDB$TRIGGERS",  "RDB$PROCEDURES",      "RDB$UNKNOWN",    "RDB$GENERATORS"};
    const TTipoCon Kind = static_cast<TTipoCon>(State.range(0));
    qsizetype I = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(nUtilDB::TraduzirCatalogo(Nomes[I], Kind));
        if (++I == Nomes.size())
            I = 0;
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_TraduzirCatalogo)
    ->Arg(static_cast<int>(TTipoCon::Oracle))
    ->Arg(static_cast<int>(TTipoCon::PostgreSQL));

}  // namespace
