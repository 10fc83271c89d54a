// Report captions: compiling 10,000 captions, evaluating a caption of 3 fields and 4 texts over
// a cursor on an in-memory table (evaluations/s, aim 500,000), and updating the totals of 10
// fields at 7 levels per record (field x level updates/s, aim 5,000,000).
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "bench/support/BenchApplication.h"
#include "platform/classes/StringList.h"
#include "platform/db/Fields.h"
#include "platform/db/MemTable.h"
#include "report/nrwClass.h"
#include "tests/support/ReportCursorModel.h"

namespace {

constexpr int Records = 1000;
constexpr int NumberFields = 10;

// VENDAS in memory: ID, CLIENTE, VALOR under a mask, and N0..N9.
struct TCursorReport {
    TkbmMemTable Table;
    TMemCursorModel Model;
    TnrwReport Report;

    TCursorReport() {
        Table.SetName(QStringLiteral("VENDAS"));
        Table.FieldDefs()->Add(QStringLiteral("ID"), ftInteger);
        Table.FieldDefs()->Add(QStringLiteral("CLIENTE"), ftString, 40);
        Table.FieldDefs()->Add(QStringLiteral("VALOR"), ftFloat);
        for (int F = 0; F < NumberFields; ++F) {
            Table.FieldDefs()->Add(QStringLiteral("N%1").arg(F), F % 2 == 0 ? ftInteger : ftFloat);
        }
        Table.CreateTable();
        Table.Open();
        dynamic_cast<TNumericField*>(Table.FieldByName(QStringLiteral("VALOR")))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        for (int R = 0; R < Records; ++R) {
            Table.Append();
            Table.Fields()->Fields(0)->SetAsInteger(R);
            Table.Fields()->Fields(1)->SetAsString(QStringLiteral("Cliente %1").arg(R % 7));
            Table.Fields()->Fields(2)->SetAsFloat(R * 1.25);
            for (int F = 0; F < NumberFields; ++F) {
                Table.Fields()->Fields(3 + F)->SetAsFloat((R * 31 + F) % 1000);
            }
            Table.Post();
        }
        Model.Tables = {&Table};
        Report.SetDataModel(&Model);
        Report.SetUseTable(nrwCursor);
    }
    // The next record, back to the first after the last.
    void Step() {
        Table.Next();
        if (Table.Eof()) {
            Table.First();
        }
    }
};

void BM_Compile10000Captions(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TCursorReport C;
    std::vector<std::unique_ptr<TStringList>> Captions;
    for (int I = 0; I < 10000; ++I) {
        auto Lines = std::make_unique<TStringList>();
        Lines->Add(QStringLiteral("Linha %1: [CLIENTE] - [VALOR] @ISDATA~([N%2])~ @SUM([N%3]) pág. @PAGENO")
                       .arg(I)
                       .arg(I % NumberFields)
                       .arg((I + 1) % NumberFields));
        Captions.push_back(std::move(Lines));
    }
    C.Report.SetupTotalFields();
    TnrwTokenList Tokens;
    for (auto _ : State) {
        for (const auto& Lines : Captions) {
            benchmark::DoNotOptimize(C.Report.ParseTokens(Lines.get(), Tokens));
        }
    }
    State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Captions.size()));
}
BENCHMARK(BM_Compile10000Captions)->Unit(benchmark::kMillisecond);

void BM_EvaluateCaptionOverCursor(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TCursorReport C;
    C.Report.Input()->SetText(QStringLiteral("Pedido [ID] de [CLIENTE]: R$ [VALOR] pago"));
    TnrwTokenList Tokens;
    const Integer Count = C.Report.ParseTokens(C.Report.Input(), Tokens);
    C.Table.First();
    for (auto _ : State) {
        C.Report.ExecuteTokens(Tokens, Count, nullptr);
        benchmark::DoNotOptimize(C.Report.Output()->Count());
        C.Step();
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_EvaluateCaptionOverCursor);

void BM_UpdateTotals10FieldsAt7Levels(benchmark::State& State) {
    tarnexbench::EnsureApplication();
    TCursorReport C;
    C.Report.SetupTotalFields();
    TStringList Lines;
    for (int F = 0; F < NumberFields; ++F) {
        Lines.Add(QStringLiteral("@SUM([N%1]) @MIN([N%1]) @MAX([N%1]) @AVG([N%1])").arg(F));
    }
    TnrwTokenList Tokens;
    C.Report.ParseTokens(&Lines, Tokens);
    C.Report.SetupTotalValues();
    C.Report.ResetTotalValues(true, 1, 13);
    C.Report.TotalLevel = 7;
    C.Table.First();
    for (auto _ : State) {
        C.Report.UpdateTotalValues();
        C.Step();
    }
    State.SetItemsProcessed(State.iterations() * NumberFields * 7);
}
BENCHMARK(BM_UpdateTotals10FieldsAt7Levels);

}  // namespace
