// SPDX-License-Identifier: MIT
// The spending report over a ledger of three years: the whole derivation the sheet runs when its
// range or the store changes (period filter, key figures, both groupings and the top five).
// Goal: under 20 ms for 20,000 rows in a Release build.
#include "app/finance/reports/FinanceReportsModel.h"

#include <benchmark/benchmark.h>

#include <QTimeZone>

namespace kovalt {
namespace {

const QString kReportBenchCategories[] = {QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("房租"),
                                          QStringLiteral("娱乐"), QStringLiteral("购物"), QStringLiteral("转账")};

// Rows over the three years up to the bench's today, newest first, both day forms, some in CNY.
std::vector<Transaction> reportLedger(int count, const QDate& today)
{
    std::vector<Transaction> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Transaction t;
        t.id = count - i;
        const QDate day = today.addDays(-(i * 3 * 365 / count));
        t.date = i % 3 ? day.toString(QStringLiteral("yyyy-MM-dd")) : day.toString(QStringLiteral("dd/MM/yyyy"));
        t.amount = double(i % 9000) / 7.0 - 100;
        t.currency = i % 10 ? QStringLiteral("AUD") : QStringLiteral("CNY");
        if (i % 17)
            t.category = kReportBenchCategories[i % 6];
        t.desc = QStringLiteral("第 %1 笔").arg(i);
        rows.push_back(std::move(t));
    }
    return rows;
}

void spendingReport(benchmark::State& state)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(15, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne")));
    const std::vector<Transaction> all = reportLedger(int(state.range(0)), now.date());
    const auto range = ReportRange(state.range(1));
    for (auto _ : state) {
        const std::vector<Transaction> rows = report::filteredTx(all, range, now);
        benchmark::DoNotOptimize(report::keyFigures(rows));
        benchmark::DoNotOptimize(report::aggregateByCategory(rows));
        benchmark::DoNotOptimize(report::aggregateDaily(rows));
        benchmark::DoNotOptimize(report::topFive(rows));
    }
}
BENCHMARK(spendingReport)
    ->Args({20000, int(ReportRange::thisMonth)})
    ->Args({20000, int(ReportRange::ytd)})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kovalt

BENCHMARK_MAIN();
