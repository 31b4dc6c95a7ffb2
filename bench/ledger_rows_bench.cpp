// SPDX-License-Identifier: MIT
// The ledger's transaction list and the analysis list over many rows, offscreen. The list is as
// tall as its rows, so every row's height is asked before the first paint: `listPainted` times
// the list from its creation until it is painted in a window-sized scroll area (goal: the
// 20,000-row month within 100 ms), and `rowHeights` asks every row's height once, each row laid
// out whole (kept 0, what the list did before it kept heights) or through the list's row, which
// keeps heights by what they depend on (kept 1).
//
//   build/release/bench/ledger_rows_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "app/finance/ledger/TransactionListModel.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/finance/ledger/TransactionRowLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollArea>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace kovalt;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

const std::vector<FinanceCategory>& categories()
{
    static const std::vector<FinanceCategory> list = [] {
        std::vector<FinanceCategory> out;
        const char* names[] = {"餐饮", "交通", "购物", "娱乐"};
        for (std::int64_t i = 0; i < 4; ++i)
            out.push_back(FinanceCategory{i + 1, QString::fromUtf8(names[i]), QStringLiteral("#F97316"), i + 1,
                                          QStringLiteral("生活"), QStringLiteral("必要"), QStringLiteral("expense")});
        return out;
    }();
    return list;
}

//! `count` rows of everyday spending within this month, some in CNY, some with split lines.
std::vector<Transaction> spending(int count)
{
    struct Habit {
        const char* cn;
        const char* en;
        const char* category;
        const char* currency;
    };
    static const Habit kHabits[] = {
        {"午饭", "Lunch", "餐饮", "AUD"},           {"咖啡", "Flat white", "餐饮", "AUD"},
        {"晚饭外卖", "Dinner delivery", "餐饮", "AUD"}, {"打车", "Uber trip", "交通", "AUD"},
        {"奶茶", "Bubble tea", "餐饮", "CNY"},        {"淘宝购物", "Taobao order", "购物", "CNY"},
        {"电影票", "Cinema tickets", "娱乐", "AUD"},   {"Myki 充值", "Myki top-up", "交通", "AUD"},
    };
    const QDate today = QDate::currentDate();
    std::vector<Transaction> out;
    for (int i = 0; i < count; ++i) {
        const Habit& h = kHabits[i % 8];
        Transaction t;
        t.id = count - i;
        t.date = QDate(today.year(), today.month(), 1 + (i * 7) % today.day()).toString(QStringLiteral("yyyy-MM-dd"));
        t.amount = 5 + (i % 300) * 0.37;
        t.currency = QString::fromLatin1(h.currency);
        t.fx_rate = t.currency == QLatin1String("CNY") ? 0.2105 : 1.0;
        t.amount_aud = t.amount * *t.fx_rate;
        t.category = QString::fromUtf8(h.category);
        t.spender = i % 3 ? QStringLiteral("Arvel") : QStringLiteral("Selka");
        t.desc = QString::fromUtf8(h.en);
        t.desc_cn = QString::fromUtf8(h.cn);
        t.source = QStringLiteral("manual");
        t.confirmation_status = QStringLiteral("confirmed");
        t.items_count = i % 11 == 0 ? 3 : 0;
        t.account_id = 1 + i % 5;
        t.direction = QStringLiteral("expense");
        out.push_back(std::move(t));
    }
    return out;
}

//! The month ledger's rows (layout 0) or the analysis list's (layout 1).
void fill(TransactionListModel& model, int count, bool analysis)
{
    const std::vector<Transaction> rows = spending(count);
    if (analysis) {
        model.setAnalysisRows(rows, categories());
        return;
    }
    std::vector<Account> accounts;
    for (std::int64_t id = 1; id <= 5; ++id)
        accounts.push_back(Account{id, QStringLiteral("账户 %1").arg(id), QStringLiteral("bank"), QStringLiteral("AUD"),
                                   QStringLiteral("split"), QString(), QStringLiteral("#2563EB")});
    model.setRows(rows, categories(), accounts, QStringLiteral("Arvel"), QDate::currentDate());
}

void listPainted(benchmark::State& state)
{
    const bool analysis = state.range(1) != 0;
    TransactionListModel model;
    fill(model, int(state.range(0)), analysis);
    for (auto _ : state) {
        settle();
        QElapsedTimer timer;
        timer.start();
        auto area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        auto* list = new TransactionList(&model);
        if (analysis)
            list->rowDelegate()->setLayout(txrow::Layout::analysis);
        area->setWidget(list);
        area->resize(1100, 720);
        area->show();
        settle();
        const QPixmap painted = area->grab();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        benchmark::DoNotOptimize(painted.cacheKey());
        area.reset();
    }
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(listPainted)
    ->ArgNames({"rows", "analysis"})
    ->Args({150, 0})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void rowHeights(benchmark::State& state)
{
    const bool kept = state.range(1) != 0;
    TransactionListModel model;
    fill(model, int(state.range(0)), false);
    constexpr int kWidth = 1076;
    for (auto _ : state) {
        TransactionRow row; // a new list's: nothing kept yet
        std::int64_t total = 0;
        for (int i = 0; i < model.rowCount(); ++i)
            total += kept ? row.rowHeight(model.row(i), kWidth, i == 0)
                          : txrow::piecesOf(model.row(i), kWidth, txrow::Layout::regular).height;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(rowHeights)->ArgNames({"rows", "kept"})->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::install();
    Theme::shared().setOverride(Appearance::Light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
