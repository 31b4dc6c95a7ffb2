// SPDX-License-Identifier: MIT
// The confirmation queue (时间 → 待确认) and the prompt sheet at size, offscreen, against the
// stand-in seeded with 2,000 segments waiting to be confirmed (the client lists the newest 200):
// the time from opening each until it is painted with its list, and, with the queue shown, the
// longest stall of the event loop while a batch of 200 confirmations runs and the queue takes in
// its outcome. Goals: painted within 250 ms; no stall over 50 ms.
//
//   build/release/bench/time_queue_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/prompt/TimePendingPromptSheet.h"
#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"
#include "app/time/review/queue/TimeConfirmQueuePageModel.h"
#include "app/time/review/queue/TimeConfirmQueueView.h"
#include "core/appstate/AppState.h"
#include "core/chat/AgentClient.h"
#include "core/store/WidgetCache.h"
#include "core/time/TimeStore.h"
#include "standin/StandinServer.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

namespace {

using namespace kovalt;

constexpr std::int64_t kSeededSegments = 2000;
constexpr std::size_t kBatch = 200;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

//! The stand-in with its demo owner signed in, in a private home, and the application's state.
struct Backend {
    Backend()
    {
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
        standin::StandinOptions o;
        o.dataDir = (home.path() + QStringLiteral("/standin")).toStdString();
        o.seedDemo = true;
        o.demoPendingSegments = kSeededSegments;
        o.demoPassword = "bench-pass";
        o.relayToken = "bench-relay";
        o.passwordIterations = 1000;
        server.start(o);
        httplib::Client login("127.0.0.1", server.port());
        const auto reply = login.Post("/auth/login", R"({"username":"owner","password":"bench-pass"})", "application/json");
        if (!reply || reply->status != 200)
            return;
        const QString token = QString::fromStdString(nlohmann::json::parse(reply->body)["token"].get<std::string>());
        test::await(credentials.storeUser(QStringLiteral("owner"), token, QStringLiteral("林知远"), true));
        OrvaneAPIClientOptions c;
        c.baseURL = QUrl(QString::fromStdString(server.baseUrl()));
        c.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(c);
        AgentClientOptions a;
        a.baseURL = c.baseURL;
        a.credentials = &credentials;
        agent = std::make_unique<AgentClient>(a);
        AppStateOptions s;
        s.client = client.get();
        s.credentials = &credentials;
        s.agent = agent.get();
        app = std::make_unique<AppState>(s);
    }
    ~Backend()
    {
        app.reset();
        // A snapshot still on its way into the home would make it again once it is gone.
        WidgetCache::finishJobs();
        server.stop();
    }
    //! The capture agent's status file: absent, as on a machine without the agent.
    QString healthFile() const { return home.path() + QStringLiteral("/cache/chronel/health.json"); }

    QTemporaryDir home;
    standin::StandinServer server;
    test::MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    std::unique_ptr<OrvaneAPIClient> client;
    std::unique_ptr<AgentClient> agent;
    std::unique_ptr<AppState> app;
};

Backend* g_backend = nullptr;

Backend& backend()
{
    return *g_backend;
}

//! The longest time the event loop went without turning while it runs.
class StallProbe {
public:
    StallProbe()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_tick.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

//! The queue opened: from creating the page until it is painted with the pending list loaded.
void confirmQueueOpened(benchmark::State& state)
{
    Backend& b = backend();
    if (!b.app) {
        state.SkipWithError("the demo owner could not sign in");
        return;
    }
    std::size_t shown = 0;
    for (auto _ : state) {
        settle();
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<TimeConfirmQueueView>(*b.app, TimeScreenContext{}, b.healthFile());
        view->resize(800, 1000);
        view->show();
        const bool loaded = test::waitUntil(
            [&] { return !view->model().isLoading() && !view->model().queue().pending().empty(); },
            std::chrono::seconds(30));
        settle();
        const QPixmap painted = view->grab();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!loaded || painted.isNull()) {
            state.SkipWithError("the queue did not load");
            return;
        }
        shown = view->model().queue().pending().size();
    }
    state.counters["pending"] = double(shown);
}
BENCHMARK(confirmQueueOpened)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

//! The prompt sheet opened over the pending list its presenter holds: from creating its model
//! until it is painted, in the today and the history scope.
void promptSheetOpened(benchmark::State& state)
{
    Backend& b = backend();
    if (!b.app) {
        state.SkipWithError("the demo owner could not sign in");
        return;
    }
    const StoreReply<std::vector<TimeEntry>> pending = test::await(b.app->time().askUnconfirmed());
    const StoreReply<std::vector<TimeCategory>> categories = test::await(b.app->time().askCategories());
    if (!pending.value || !categories.value) {
        state.SkipWithError("the pending list did not load");
        return;
    }
    const bool history = state.range(0) != 0;
    for (auto _ : state) {
        settle();
        QElapsedTimer timer;
        timer.start();
        TimePromptSheetOptions o;
        o.healthFile = b.healthFile();
        auto model = std::make_unique<TimePendingPromptSheetPageModel>(b.app->time(), *pending.value, *categories.value, o);
        if (history)
            model->sheet().setPromptScope(TimePendingPromptSheetPageModel::PromptScope::History);
        auto sheet = std::make_unique<TimePendingPromptSheet>(*model);
        sheet->resize(720, 900);
        sheet->show();
        settle();
        const QPixmap painted = sheet->grab();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (painted.isNull()) {
            state.SkipWithError("the sheet did not paint");
            return;
        }
        sheet.reset();
        model.reset();
    }
    state.counters["entries"] = double(pending.value->size());
}
BENCHMARK(promptSheetOpened)->ArgName("history")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

//! With the queue shown, 200 of its segments confirmed in one batch through the store, as the
//! page's batch actions send them; the time is the batch's until the queue has reloaded, and
//! `stall_ms` the longest the event loop did not turn meanwhile.
void confirmationBatch(benchmark::State& state)
{
    Backend& b = backend();
    if (!b.app) {
        state.SkipWithError("the demo owner could not sign in");
        return;
    }
    auto view = std::make_unique<TimeConfirmQueueView>(*b.app, TimeScreenContext{}, b.healthFile());
    view->resize(800, 1000);
    view->show();
    const auto loaded = [&] { return !view->model().isLoading() && view->model().queue().pending().size() >= kBatch; };
    if (!test::waitUntil(loaded, std::chrono::seconds(30))) {
        state.SkipWithError("the queue did not load");
        return;
    }
    double longest = 0;
    for (auto _ : state) {
        settle();
        std::vector<TimeBatchConfirmRequest> requests;
        for (const TimeEntry& e : view->model().queue().pending())
            if (requests.size() < kBatch)
                requests.push_back({e.id, e.category_id.value_or(1), std::nullopt});
        const std::int64_t version = b.app->time().directTimeChangeVersion();
        QElapsedTimer timer;
        timer.start();
        StallProbe probe;
        const StoreReply<TimeEntryIDSet> reply =
            test::await(b.app->time().confirmBatch(std::move(requests), OnAuthFailure::ShowOnly), std::chrono::seconds(120));
        const bool reloaded = test::waitUntil(
            [&] { return b.app->time().directTimeChangeVersion() > version && loaded(); }, std::chrono::seconds(30));
        settle();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        longest = std::max(longest, double(probe.longestMs()));
        if (!reply.value || reply.value->size() != kBatch || reply.error || !reloaded) {
            state.SkipWithError("the batch did not go through");
            return;
        }
    }
    state.counters["stall_ms"] = longest;
}
// One batch an iteration: the 2,000 seeded segments last nine repetitions.
BENCHMARK(confirmationBatch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Fonts::install();
    Theme::shared().setOverride(Appearance::Light);
    benchmark::Initialize(&argc, argv);
    Backend backend;
    g_backend = &backend;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
