// SPDX-License-Identifier: MIT
// The report viewer switching between reports it holds, offscreen: ten reports of 500 KB each in
// turn, and a report of 3 MB. Each iteration moves the viewer to another day and waits until that
// day's report is painted (its own colour at the top of the page): the iteration's time, the first
// screen. `whole_ms` is the median time until the report's load finished (the engine has read all
// of it). The refresh behind a switch fails (the backend's port is closed), so the report shown
// stays and the same text must load nothing more: `extra_loads` counts documents handed to the
// engine beyond one per switch and must stay 0. `rss_MB` is the resident memory at the end (the
// web engine's render process not included).
// `reopen`: the viewer closed and opened again (as leaving the reports and coming back does) in a
// process whose web engine has started, until its first report is painted.
// Goals: the next report ≤ 250 ms, the 3 MB report whole ≤ 3 s, the process ≤ 250 MB after twenty
// reports.
//
//   build/release/bench/report_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "app/kit/html/HtmlView.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "app/reports/viewer/ReportsViewerView.h"
#include "bench/WebPaint.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/reports/ReportsStore.h"
#include "core/store/WidgetCache.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace kovalt;

const QString kAccount = QStringLiteral("bench");
const QDate kToday(2026, 12, 11);
constexpr int kReports = 10;

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

//! The colour the report of `index` paints at the top of its page.
QColor marker(int index)
{
    return QColor::fromHsv((index * 33) % 360, 200, 200);
}

//! A report of about `bytes`, its first box in its own colour, then rows of a table.
QString reportOf(int index, qsizetype bytes)
{
    const QString row = QStringLiteral("<tr><td>第 %1 行</td><td>餐饮</td><td>123.45</td></tr>");
    QString rows;
    for (int i = 0; rows.size() * 2 < bytes; ++i)
        rows += row.arg(i);
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body style=\"margin:0\">"
                          "<div style=\"height:60px;background:%1\"></div><table>%2</table></body></html>")
        .arg(marker(index).name(), rows);
}

struct Viewer {
    Viewer()
    {
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        test::await(credentials.storeUser(kAccount, QStringLiteral("token"), QStringLiteral("林知远"), true));
        OrvaneAPIClientOptions c;
        c.baseURL = QUrl(QStringLiteral("http://127.0.0.1:9"));
        c.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(c);
        for (int i = 0; i <= kReports; ++i) {
            const qsizetype size = i == kReports ? 3 * 1024 * 1024 : 500 * 1024;
            WidgetCache::saveSync(kAccount, ReportsStore::snapshotKey(ReportPeriod::daily, dayKey(i)),
                                  ReportsStore::HTMLSnapshot{reportOf(i, size)});
        }
        store = std::make_unique<ReportsStore>(StoreContext{client.get(), &clock, UserScope{kAccount, 0}});
        open();
    }
    void open()
    {
        watch.reset();
        loads.reset();
        view.reset();
        view = std::make_unique<ReportsViewerView>(*store, ReportPeriod::daily, clock, QTimeZone::utc());
        view->resize(1100, 800);
        view->show();
        watch = std::make_unique<bench::WebPaintWatch>(*view->htmlView());
        loads = std::make_unique<bench::LoadClock>(*view->htmlView());
    }
    ~Viewer()
    {
        view.reset();
        test::waitUntil([&] { return client->requestsInFlight() == 0; });
        store.reset();
        // A snapshot still on its way into the home would make it again once it is gone.
        WidgetCache::finishJobs();
    }
    //! The day whose report is `index`.
    static QString dayKey(int index) { return kToday.addDays(-1 - index).toString(Qt::ISODate); }

    //! Shows report `index` and waits until it is painted; false when it was not within 20 s.
    bool show(int index)
    {
        endedBefore = loads->ended();
        view->model().setAnchor(kToday.addDays(-1 - index));
        return test::waitUntil([&] { return watch->shows(marker(index), QPoint(15, 15)); }, std::chrono::seconds(20));
    }
    //! Waits until the report shown last has loaded whole; false when it had not within 4 minutes.
    bool loaded() const
    {
        return test::waitUntil([&] { return loads->ended() > endedBefore && !view->htmlView()->isLoading(); },
                               std::chrono::minutes(4));
    }
    //! Waits until the refresh behind the last switch has failed.
    void settle()
    {
        test::waitUntil([&] { return !store->state().isLoading && client->requestsInFlight() == 0; });
        QCoreApplication::processEvents();
    }

    QTemporaryDir home;
    test::MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    std::unique_ptr<OrvaneAPIClient> client;
    test::TestClock clock{QDateTime(kToday, QTime(10, 0), QTimeZone::utc())};
    std::unique_ptr<ReportsStore> store;
    std::unique_ptr<ReportsViewerView> view;
    std::unique_ptr<bench::WebPaintWatch> watch;
    std::unique_ptr<bench::LoadClock> loads;
    int endedBefore = 0;
};

//! Switches among the ten reports of 500 KB (range(0) == 0) or from one of them to the 3 MB one
//! (range(0) == 1).
void switchReports(benchmark::State& state)
{
    const bool large = state.range(0) == 1;
    Viewer viewer;
    // A report not painted or loaded in time spoils the run, but the loop still runs all its
    // iterations: with repetitions, the library's statistics stop the program on a run cut short.
    int unpainted = 0;
    int unloaded = 0;
    // Every report once, so each is in the store's memory and the engine is up.
    for (int i = 0; i <= kReports && unpainted == 0; ++i) {
        if (!viewer.show(i))
            ++unpainted;
        viewer.settle();
    }
    const HtmlView& html = *viewer.view->htmlView();
    int extra = 0;
    int next = 0;
    std::vector<double> whole;
    for (auto _ : state) {
        if (unpainted > 0 || unloaded > 0) {
            state.SetIterationTime(0);
            continue;
        }
        if (large) {
            viewer.show(next++ % kReports);
            viewer.settle();
        }
        // The report before has loaded whole: the end of its load is no figure of the next one.
        if (!viewer.loaded()) {
            ++unloaded;
            continue;
        }
        const int index = large ? kReports : next++ % kReports;
        const int before = html.documentLoads();
        QElapsedTimer timer;
        timer.start();
        viewer.loads->restart();
        const bool shown = viewer.show(index);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!shown)
            ++unpainted;
        else if (viewer.loaded() && viewer.loads->finished())
            whole.push_back(*viewer.loads->finished());
        else
            ++unloaded;
        // The failed refresh rebuilds the screen with the same text: no second load.
        viewer.settle();
        extra += html.documentLoads() - before - 1;
    }
    if (unpainted > 0)
        state.SkipWithError("a report was not painted within 20 s");
    else if (unloaded > 0)
        state.SkipWithError("a report had not loaded whole within 4 minutes");
    state.counters["whole_ms"] = bench::median(whole);
    state.counters["extra_loads"] = extra;
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(switchReports)->ArgName("large")->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// The 3 MB report takes seconds whole.
BENCHMARK(switchReports)->ArgName("large")->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

//! Closes the viewer and opens a new one, which shows the report of its first day again (from
//! the store).
void reopen(benchmark::State& state)
{
    Viewer viewer;
    int unpainted = viewer.show(0) ? 0 : 1;
    viewer.settle();
    for (auto _ : state) {
        if (unpainted > 0) {
            state.SetIterationTime(0);
            continue;
        }
        QElapsedTimer timer;
        timer.start();
        viewer.open();
        const bool shown = test::waitUntil([&] { return viewer.watch->shows(marker(0), QPoint(15, 15)); },
                                           std::chrono::seconds(20));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!shown)
            ++unpainted;
        viewer.settle();
    }
    if (unpainted > 0)
        state.SkipWithError("a report was not painted within 20 s");
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(reopen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    Fonts::install();
    Theme::shared().setOverride(Appearance::Light);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
