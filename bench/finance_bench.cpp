// SPDX-License-Identifier: MIT
// Month views over a large ledger: this month's rows, the budget summary and the month report.
// Goal: each under 20 ms for 20,000 rows in a Release build. And the ledger snapshot of a ledger
// of years written and read, with the memory the read takes at its peak (`peak_MB`; run one
// benchmark at a time with --benchmark_filter for that figure).
#include "core/finance/CSVExport.h"
#include "core/finance/FinanceStore.h"
#include "core/store/WidgetCache.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using namespace kovalt;

// Times the month views, the CSV export and the coding of ledger snapshots over made-up rows. Each
// benchmark builds its input before its loop, so that only the call under test is timed; the
// library may call a benchmark function several times while it settles the iteration count, and
// the setup then runs again. ledger() makes uneven rows for the views and exports, yearsOfLedger()
// fuller ones for the snapshots. The snapshot benchmarks restart the memory peak between setup and
// loop and read it after the loop.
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
        // Days stop at 28 so that the date exists in February too: row 13 falls on 14 February.
        const QDate day(year, 1 + i % 12, 1 + i % 28);
        // As 3 divides 12, the form goes with the month: January, April, July and October are
        // written dd/MM/yyyy, the other months yyyy-MM-dd.
        t.date = i % 3 ? day.toString(QStringLiteral("yyyy-MM-dd")) : day.toString(QStringLiteral("dd/MM/yyyy"));
        t.amount = -(double(i % 9000) / 7.0);
        t.currency = i % 10 ? QStringLiteral("AUD") : QStringLiteral("CNY");
        // Every tenth row, the CNY ones, keeps amount_aud unset, so the views also meet rows
        // without a converted amount.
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
    // Set before the save, so that the snapshot goes to the temporary home. The variable outlives
    // that directory, which is why each benchmark using WidgetCache sets it again.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString account = QStringLiteral("bench");
    WidgetCache::saveSync(account, QStringLiteral("finance-store"),
                          FinanceStore::TxSnapshot{ledger(int(state.range(0))), {}, {}});
    FinanceStore store(StoreContext{nullptr, nullptr, UserScope{account, 0}});
    // The ledger snapshot is read off the GUI thread.
    QElapsedTimer waited;
    waited.start();
    // The event loop has to run here for the finished read to reach the store. The wait ends when
    // the row count matches, or after 30 s.
    while (store.transactions().size() != std::size_t(state.range(0)) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    // No return is needed: after SkipWithError the loop below runs no iteration.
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

// Takes the whole ledger, with no month to narrow it, so the cost covers the text of every row.
void transactionCSV(benchmark::State& state)
{
    const std::vector<Transaction> rows = ledger(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(CSVExport::transactionsToCSV(rows));
}
BENCHMARK(transactionCSV)->Arg(20000)->Unit(benchmark::kMillisecond);

// ---- the ledger snapshot -------------------------------------------------------------------------

//! Rows as the stand-in sends them for the demo ledger at size: three years up to today.
FinanceStore::TxSnapshot yearsOfLedger(int count)
{
    // Each entry holds the Chinese description, the English one and the category, in that order.
    static const char* const kWhat[][3] = {{"午饭", "Lunch", "餐饮"},        {"咖啡", "Flat white", "餐饮"},
                                           {"晚饭外卖", "Dinner delivery", "餐饮"}, {"打车", "Uber trip", "交通"},
                                           {"奶茶", "Bubble tea", "餐饮"},   {"淘宝购物", "Taobao order", "购物"}};
    FinanceStore::TxSnapshot s;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < count; ++i) {
        const auto& what = kWhat[i % 6];
        Transaction t;
        t.id = count - i;
        // Multiplied before dividing, since 1095 / count would be 0 in whole numbers. Of 20,000
        // rows, row 0 is today, row 10,000 is 547 days back and the last 1094. The product must
        // fit an int: at 100,000 rows it reaches about 109 million.
        const QDate day = today.addDays(-(i * 1095 / count));
        // daysTo is negative for past days, so rows up to 20 days old get yyyy-MM-dd and older
        // ones dd/MM/yyyy.
        t.date = today.daysTo(day) < -20 ? day.toString(QStringLiteral("dd/MM/yyyy")) : day.toString(QStringLiteral("yyyy-MM-dd"));
        t.amount = 4.5 + (i % 500) * 0.31;
        t.currency = i % 5 == 4 ? QStringLiteral("CNY") : QStringLiteral("AUD");
        t.fx_rate = i % 5 == 4 ? 0.2105 : 1.0;
        // Needs fx_rate set first, as the next line needs amount_aud. 100 CNY gives 21.05 AUD and
        // comes back as 100 CNY; 21.05 AUD stays as it is and gives 100 CNY.
        t.amount_aud = t.amount * *t.fx_rate;
        t.amount_cny = *t.amount_aud / 0.2105;
        t.category = QString::fromUtf8(what[2]);
        t.spender = i % 3 == 0 ? QStringLiteral("Arvel") : i % 3 == 1 ? QStringLiteral("Selka") : QStringLiteral("split");
        t.desc = QString::fromUtf8(what[1]);
        t.desc_cn = QString::fromUtf8(what[0]);
        t.note = QString();
        t.source = QStringLiteral("manual");
        t.confirmation_status = QStringLiteral("confirmed");
        t.items_count = 0;
        // The same remainder picks the currency, so account 5 holds exactly the CNY rows.
        t.account_id = 1 + i % 5;
        t.direction = QStringLiteral("expense");
        s.transactions.push_back(std::move(t));
    }
    // Six names serve sixteen categories; the number added keeps them distinct, as 餐饮0 and 餐饮6.
    for (std::int64_t i = 0; i < 16; ++i)
        s.categories.push_back(FinanceCategory{i + 1, kCategories[i % 6] + QString::number(i), QStringLiteral("#F97316"), i,
                                               QStringLiteral("生活"), QStringLiteral("必要"), QStringLiteral("expense")});
    return s;
}

//! Starts the peak of the resident memory afresh, so `peak_MB` is this benchmark's own.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 makes the kernel lower the recorded peak to the current resident size. If the file
    // cannot be opened, the earlier peak stays and peak_MB includes it.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double peakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The kernel gives the figure in kB: "VmHWM: 204800 kB" becomes 200. A result of 0 means that
    // no figure was found.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void ledgerSnapshotWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("finance-store.json"));
    const FinanceStore::TxSnapshot snapshot = yearsOfLedger(int(state.range(0)));
    // Comes after the rows are built, to leave out the peak of building them; the snapshot itself
    // stays in memory and counts.
    resetPeakMemory();
    for (auto _ : state)
        paths::writePrivateFile(file, FinanceStore::encodeLedgerSnapshot(snapshot));
    state.counters["peak_MB"] = peakMemoryMB();
    // Millions of bytes, whereas peak_MB counts units of 1024 kB.
    state.counters["file_MB"] = double(QFile(file).size()) / 1e6;
}
BENCHMARK(ledgerSnapshotWrite)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ledgerSnapshotRead(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("finance-store.json"));
    // The snapshot is a temporary, destroyed once written, so it is not alive beside the decoded
    // copies.
    paths::writePrivateFile(file, FinanceStore::encodeLedgerSnapshot(yearsOfLedger(int(state.range(0)))));
    resetPeakMemory();
    // Reading the file is timed along with decoding. The dereference relies on the file written
    // above being there.
    for (auto _ : state)
        benchmark::DoNotOptimize(FinanceStore::decodeLedgerSnapshot(*paths::readFile(file)));
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(ledgerSnapshotRead)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same snapshot coded as one JSON document, as it was before: for comparison.
void ledgerSnapshotWholeWrite(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const FinanceStore::TxSnapshot snapshot = yearsOfLedger(int(state.range(0)));
    resetPeakMemory();
    for (auto _ : state)
        WidgetCache::saveSync(QStringLiteral("bench"), QStringLiteral("finance-store"), snapshot);
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(ledgerSnapshotWholeWrite)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ledgerSnapshotWholeRead(benchmark::State& state)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // Account and name must match those given to loadSync below, or the loop would not read this
    // snapshot.
    WidgetCache::saveSync(QStringLiteral("bench"), QStringLiteral("finance-store"), yearsOfLedger(int(state.range(0))));
    resetPeakMemory();
    for (auto _ : state)
        benchmark::DoNotOptimize(WidgetCache::loadSync<FinanceStore::TxSnapshot>(QStringLiteral("bench"), QStringLiteral("finance-store")));
    state.counters["peak_MB"] = peakMemoryMB();
}
BENCHMARK(ledgerSnapshotWholeRead)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, because thisMonthTransactions waits on its event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
