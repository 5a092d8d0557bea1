// Fixed-point amounts against doubles rounded the same way: the cost of
// exact arithmetic on a line-total loop.
#include "BenchMain.h"

#include "platform/base/Money.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int Lines = 10000;

void BM_MoneyLineTotals(benchmark::State& state)
{
    std::vector<Money> qty, price;
    for (int i = 0; i < Lines; ++i) {
        // Raw values carry four decimals, so 10000 is 1.0 and quantities cycle from 1.00 to 18.25
        // in steps of 0.25.
        qty.push_back(Money::fromRaw(10000 + i % 70 * 2500));
        price.push_back(Money::fromRaw(19990 + i * 7));
    }
    for (auto _ : state) {
        Money total;
        // Each line is rounded before it is added: for i = 1, 1.25 * 1.9997 = 2.499625 adds 2.50.
        for (int i = 0; i < Lines; ++i)
            total += (qty[i] * price[i]).round(2);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_MoneyLineTotals);

void BM_DoubleLineTotals(benchmark::State& state)
{
    std::vector<double> qty, price;
    for (int i = 0; i < Lines; ++i) {
        // These must stay the same quantities and prices as in the Money loop, or the ratio
        // compares different work.
        qty.push_back(1.0 + i % 70 * 0.25);
        price.push_back(1.999 + i * 0.0007);
    }
    for (auto _ : state) {
        double total = 0;
        for (int i = 0; i < Lines; ++i)
            total += std::round(qty[i] * price[i] * 100.0) / 100.0;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_DoubleLineTotals);

// Above 1, Money is the slower of the two.
LDX_HEADLINE("money.line_totals_vs_double", "ratio", [](const ldxbench::Results& r) {
    return r.seconds("BM_MoneyLineTotals") / r.seconds("BM_DoubleLineTotals");
});

} // namespace
