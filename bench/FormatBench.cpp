// Throughput of the number and date formatting routines on one core.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace {
std::vector<double> Amounts() {
    std::vector<double> v;
    double x = 0.37;
    for (int i = 0; i < 1024; ++i) {
        x = x * 7.31 + 13.7;
        if (x > 1e9) {
            x /= 1e7;
        }
        v.push_back(i % 3 == 0 ? -x : x);
    }
    return v;
}

void BM_FormatFloat(benchmark::State& State) {
    const std::vector<double> values = Amounts();
    const QString mask = QStringLiteral("#,##0.00");
    size_t i = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(rtl::FormatFloat(mask, values[i++ & 1023]));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FormatFloat);

void BM_FormatDateTime(benchmark::State& State) {
    const QString format = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    std::vector<TDateTime> values;
    for (int i = 0; i < 1024; ++i) {
        values.emplace_back(45000.0 + i * 1.37 + i * 0.000731);
    }
    size_t i = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(rtl::FormatDateTime(format, values[i++ & 1023]));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FormatDateTime);

void BM_FloatToStr(benchmark::State& State) {
    const std::vector<double> values = Amounts();
    size_t i = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(rtl::FloatToStr(values[i++ & 1023] / 3));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FloatToStr);

void BM_FormatCurrencyArgument(benchmark::State& State) {
    const std::vector<double> values = Amounts();
    const QString format = QStringLiteral("Total: %m (%n)");
    size_t i = 0;
    for (auto _ : State) {
        const double v = values[i++ & 1023];
        benchmark::DoNotOptimize(rtl::Format(format, {QVariant::fromValue(Currency(v)), v}));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_FormatCurrencyArgument);

void BM_StrToFloat(benchmark::State& State) {
    std::vector<QString> texts;
    for (const double v : Amounts()) {
        texts.push_back(rtl::FloatToStr(v));
    }
    size_t i = 0;
    for (auto _ : State) {
        benchmark::DoNotOptimize(rtl::StrToFloat(texts[i++ & 1023]));
    }
    State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_StrToFloat);
}  // namespace
