// Dataset filter expressions: evaluating compiled filters over 100,000 records held as QVariant
// rows (the shape of a dataset's record buffer), rows/s.
#include <benchmark/benchmark.h>

#include <QString>
#include <QVariant>
#include <vector>

#include "platform/db/FilterExpr.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variant.h"

namespace {

constexpr int RowCount = 100000;

// Columns: NOME, CODIGO, VALOR, DATA.
const std::vector<QVariantList>& Rows() {
    static const std::vector<QVariantList> Data = [] {
        std::vector<QVariantList> R;
        R.reserve(RowCount);
        // Dates are this day plus i % 365, so they run from 1 January to 31 December 2026 and then
        // repeat.
        const double Base = rtl::EncodeDate(2026, 1, 1).Value;
        // For i = 1002 the row holds "Cliente 5 Ltda", code 1002, value 250.5 and 30 September
        // 2026. Only CODIGO is unique; the other columns repeat with periods of 997, 5000 and 365.
        for (int i = 0; i < RowCount; ++i)
            R.push_back({QStringLiteral("Cliente %1 Ltda").arg(i % 997), i,
                         rtl::VarFromCurrency(Currency(i % 5000) / 4),
                         rtl::VarFromDateTime(TDateTime(Base + i % 365))});
        return R;
    }();
    return Data;
}

// Lets one compiled expression read many rows: the expression asks for a field by its own index,
// and FColumns translates that into the row's column. If FieldNames gives VALOR first, FColumns[0]
// is 2 and index 0 reads the third column.
class TRowSource : public TFilterValueSource {
public:
    // Only a reference to the vector is kept, so it must outlive the source; a temporary must not
    // be passed.
    explicit TRowSource(const std::vector<int>& Columns) : FColumns(Columns) {}
    // Keeps the pointer without copying the row. It must be called before FieldValue, which
    // dereferences FRow without a check, and the row must stay alive until the next call.
    void SetRow(const QVariantList* Row) { FRow = Row; }
    QVariant FieldValue(int Index) const override { return FRow->at(FColumns[Index]); }

private:
    const std::vector<int>& FColumns;
    const QVariantList* FRow = nullptr;
};

void Run(benchmark::State& State, const QString& Text, TFilterOptions Options) {
    TFilterExpression E(Text, Options);
    // The order must match the columns built in Rows(). A field name that is not in this list
    // gives -1, which is no valid column for FieldValue.
    static const QStringList Names = {"NOME", "CODIGO", "VALOR", "DATA"};
    std::vector<int> Columns;
    for (const QString& N : E.FieldNames())
        Columns.push_back(int(Names.indexOf(N)));
    TRowSource Source(Columns);
    Int64 Passed = 0;
    for (auto _ : State) {
        for (const QVariantList& Row : Rows()) {
            Source.SetRow(&Row);
            // Adding up the results and handing the sum to DoNotOptimize keeps the compiler from
            // dropping the evaluations.
            Passed += E.Evaluate(Source);
        }
    }
    benchmark::DoNotOptimize(Passed);
    State.SetItemsProcessed(State.iterations() * RowCount);
}

// The name occurs at i = 5, 1002 and so on up to 99705, in 101 of the 100,000 rows.
void BM_FieldEqualsText(benchmark::State& State) {
    Run(State, QStringLiteral("NOME = 'Cliente 5 Ltda'"), {});
}
BENCHMARK(BM_FieldEqualsText)->Unit(benchmark::kMillisecond);

// The stored names begin with a capital C, so the lower-case pattern depends on foCaseInsensitive.
// Of the 997 names, 111 begin this way: numbers 1, 10 to 19 and 100 to 199.
void BM_PrefixCaseInsensitive(benchmark::State& State) {
    Run(State, QStringLiteral("NOME = 'cliente 1*'"), {foCaseInsensitive});
}
BENCHMARK(BM_PrefixCaseInsensitive)->Unit(benchmark::kMillisecond);

// Codes 1 to 3 have values of 0.25 to 0.75 and dates in early January, so they fail the range and
// can pass only through the IN list.
void BM_NumberRangeAndDate(benchmark::State& State) {
    Run(State,
        QStringLiteral("(VALOR >= 100,5 AND VALOR <= 900) AND DATA >= '01/06/2026' OR CODIGO IN (1, 2, 3)"),
        {});
}
BENCHMARK(BM_NumberRangeAndDate)->Unit(benchmark::kMillisecond);

// Both sides go through UPPER because the names are stored in mixed case. Eleven of the 997 names
// contain the text: numbers 12 and 120 to 129.
void BM_UpperLike(benchmark::State& State) {
    Run(State, QStringLiteral("UPPER(NOME) LIKE UPPER('%ENTE 12%')"), {});
}
BENCHMARK(BM_UpperLike)->Unit(benchmark::kMillisecond);

}  // namespace
