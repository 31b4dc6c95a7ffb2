// SPDX-License-Identifier: MIT
// Month views over a large ledger: this month's rows, the budget summary and the month report.
// Goal: each under 20 ms for 20,000 rows in a Release build.
#include "core/finance/CSVExport.h"
#include "core/finance/FinanceStore.h"
#include "core/store/WidgetCache.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace kovalt;

const QString kCategories[] = {QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("住房"),
                               QStringLiteral("娱乐"), QStringLiteral("购物"), QStringLiteral("医疗")};

// Rows spread over twelve months of the current year, a few in CNY, some without a category.
std::vector<Transaction> ledger(int count)
{
    const int year = QDate::currentDate().year();
    std::vector<Transaction> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Transaction t;
        t.id = count - i;
        const QDate day(year, 1 + i % 12, 1 + i % 28);
        t.date = i % 3 ? day.toString(QStringLiteral("yyyy-MM-dd")) : day.toString(QStringLiteral("dd/MM/yyyy"));
        t.amount = -(double(i % 9000) / 7.0);
        t.currency = i % 10 ? QStringLiteral("AUD") : QStringLiteral("CNY");
        if (i % 10)
            t.amount_aud = t.amount;
        if (i % 17)
            t.category = kCategories[i % 6];
        t.spender = i % 2 ? QStringLiteral("Arvel") : QStringLiteral("Selka");
        t.desc = QStringLiteral("第 %1 笔 | 记录").arg(i);
        rows.push_back(std::move(t));
    }
    return rows;
}

std::map<QString, double> budgets()
{
    std::map<QString, double> out;
    for (const QString& c : kCategories)
        out[c] = 500;
    return out;
}

void thisMonthTransactions(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString account = QStringLiteral("bench");
    WidgetCache::saveSync(account, QStringLiteral("finance-store"),
                          FinanceStore::TxSnapshot{ledger(int(state.range(0))), {}, {}});
    FinanceStore store(StoreContext{nullptr, nullptr, UserScope{account, 0}});
    if (store.transactions().size() != std::size_t(state.range(0)))
        state.SkipWithError("the snapshot did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.thisMonthTransactions());
}
BENCHMARK(thisMonthTransactions)->Arg(20000)->Unit(benchmark::kMillisecond);

void budgetSummary(benchmark::State& state)
{
    const std::vector<Transaction> rows = ledger(int(state.range(0)));
    const std::map<QString, double> plan = budgets();
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVExport::budgetSummaryCSV(plan, rows, QStringLiteral("2026-03")));
}
BENCHMARK(budgetSummary)->Arg(20000)->Unit(benchmark::kMillisecond);

void monthReport(benchmark::State& state)
{
    const std::vector<Transaction> rows = ledger(int(state.range(0)));
    const std::map<QString, double> plan = budgets();
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVExport::markdownReport(rows, plan, QStringLiteral("2026-03")));
}
BENCHMARK(monthReport)->Arg(20000)->Unit(benchmark::kMillisecond);

void transactionCSV(benchmark::State& state)
{
    const std::vector<Transaction> rows = ledger(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVExport::transactionsToCSV(rows));
}
BENCHMARK(transactionCSV)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
