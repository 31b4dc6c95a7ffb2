// SPDX-License-Identifier: MIT
// Long lists on screen, offscreen: the month ledger over a month of 20,000 transactions (and over
// a ledger of three years), and a chat session of 2,000 messages opened (its store has loaded them
// from a local server that sends them all), and the servers page over 200 hosts of 20 services
// each on both tabs, after a refresh, and its one-second freshness tick, the mail workbench over
// 5,000 mails and 500 advertising mails (opened, a mailbox chosen, refreshed), the body metrics page
// over a year of all twelve metrics (opened with its sparklines, and its detail's quarter of steps
// and of weight), and the fitness page over a week of 150 workouts with a streak answer of 500 rows
// (opened, a week step). Each iteration builds the screen and paints it; the times are from creating
// the screen until it is painted, `first_ms` the first iteration's, and `screen_MB` the resident
// memory the screen adds. Goals: painted within 100 ms, also the first time in a fresh process
// (bench/list_first_open runs every case alone), under 100 MB, and no case over 1.5× the 150-row
// month (printed last), measured with the cases' repetitions in a random order:
//
//   build/release/bench/list_bench --benchmark_enable_random_interleaving=true
//       --benchmark_repetitions=5 --benchmark_report_aggregates_only=true   (one command)
#include "bench/MedianReporter.h"

#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietFoodLibraryView.h"
#include "app/body/diet/DietRecipeCookbookView.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/metrics/MetricDetailView.h"
#include "app/chat/KovaltChatView.h"
#include "app/deadlines/list/DDLView.h"
#include "app/finance/FinanceView.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/workbench/MailListPane.h"
#include "app/mail/workbench/MailReportView.h"
#include "app/mail/workbench/MailWorkbenchModel.h"
#include "app/servers/FreshnessLabel.h"
#include "app/servers/ServersView.h"
#include "core/appstate/AppState.h"
#include "core/body/BodyStore.h"
#include "core/chat/AgentClient.h"
#include "core/chat/KovaltChatStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/mail/MailStore.h"
#include "core/records/DietV1Seed.h"
#include "core/servers/ServersStore.h"
#include "core/store/WidgetCache.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QScrollArea>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>


namespace {

using namespace kovalt;

const QString kAccount = QStringLiteral("bench");
const QString kSession = QStringLiteral("bench-session");
//! The HTTP library compresses only the bare "application/json", and for a client that accepts
//! brotli at its slowest setting: the charset keeps the backends' time out of the figures.
constexpr const char* kJson = "application/json; charset=utf-8";
//! Timed waits look for their condition every millisecond: the tests' 5 ms poll would count up to
//! 5 ms of idling as the page's time.
constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(10);
constexpr std::chrono::milliseconds kTimedPoll = std::chrono::milliseconds(1);

//! A backend's answers kept by what they answer: the backend's work is not the client's, and here it
//! would run on the two cores the client is timed on.
class KeptAnswers {
public:
    template <class Make>
    std::string get(const std::string& key, Make make)
    {
        const std::lock_guard lock(m_mutex);
        auto found = m_answers.find(key);
        if (found == m_answers.end())
            found = m_answers.emplace(key, make()).first;
        return found->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::string> m_answers;
};

//! With KOVALT_LIST_SHOTS set to a folder, the first frame each benchmark paints is saved there.
void keepShot(const QPixmap& painted, const QString& name)
{
    const QString folder = qEnvironmentVariable("KOVALT_LIST_SHOTS");
    if (!folder.isEmpty() && !QFile::exists(folder + QLatin1Char('/') + name))
        painted.save(folder + QLatin1Char('/') + name);
}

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

//! Runs the event loop until nothing is left to do now.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

//! Gives each iteration its time, and reports the first's as `first_ms`: a case run alone in a
//! fresh process (bench/list_first_open) opens its page there before any cache of the process is
//! warm, where the mean of its iterations is mostly warm.
class IterationTimes {
public:
    explicit IterationTimes(benchmark::State& state) : m_state(state) {}
    ~IterationTimes()
    {
        if (m_first >= 0)
            m_state.counters["first_ms"] = m_first * 1e3;
    }
    void set(qint64 nanoseconds)
    {
        const double seconds = double(nanoseconds) / 1e9;
        if (m_first < 0)
            m_first = seconds;
        m_state.SetIterationTime(seconds);
    }

private:
    benchmark::State& m_state;
    double m_first = -1;
};

//! The demo's categories and `count` rows of spending in them: within this month for `days` up to
//! 31, else spread evenly over the `days` days up to today.
FinanceStore::TxSnapshot spending(int count, int days)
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
    FinanceStore::TxSnapshot s;
    const char* categories[] = {"餐饮", "交通", "购物", "娱乐"};
    for (std::int64_t i = 0; i < 4; ++i)
        s.categories.push_back(FinanceCategory{i + 1, QString::fromUtf8(categories[i]), QStringLiteral("#F97316"), i + 1,
                                               QStringLiteral("生活"), QStringLiteral("必要"), QStringLiteral("expense")});
    const QDate today = QDate::currentDate();
    for (int i = 0; i < count; ++i) {
        const Habit& h = kHabits[i % 8];
        Transaction t;
        t.id = count - i;
        // A month's worth lands in this month, whatever day of it today is.
        const QDate day = days <= 31 ? QDate(today.year(), today.month(), 1 + (i * 7) % today.day())
                                     : today.addDays(-qint64(i) * days / count);
        t.date = day.toString(QStringLiteral("yyyy-MM-dd"));
        t.amount = 5 + (i % 300) * 0.37;
        t.currency = QString::fromLatin1(h.currency);
        t.fx_rate = t.currency == QLatin1String("CNY") ? 0.2105 : 1.0;
        t.amount_aud = t.amount * *t.fx_rate;
        t.amount_cny = *t.amount_aud / 0.2105;
        t.category = QString::fromUtf8(h.category);
        t.spender = i % 3 ? QStringLiteral("Arvel") : QStringLiteral("Selka");
        t.desc = QString::fromUtf8(h.en);
        t.desc_cn = QString::fromUtf8(h.cn);
        t.note = QString();
        t.source = QStringLiteral("manual");
        t.confirmation_status = QStringLiteral("confirmed");
        t.items_count = 0;
        t.account_id = 1 + i % 5;
        t.direction = QStringLiteral("expense");
        s.transactions.push_back(std::move(t));
    }
    return s;
}

//! The backend as far as an opened chat asks it: `count` messages, alternating the user's short
//! entries and the assistant's answers of a few lines.
class ChatBackend {
public:
    explicit ChatBackend(int count)
    {
        nlohmann::json messages = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            const bool user = i % 2 == 0;
            const std::string text = user ? "今天午餐 " + std::to_string(10 + i % 40)
                                          : "已记一笔餐饮支出，金额 " + std::to_string(10 + i % 40) +
                                                " 澳元。本月餐饮合计已超过预算的八成，剩余额度约 " +
                                                std::to_string(200 - i % 150) + " 澳元，请留意。";
            char ts[32];
            std::snprintf(ts, sizeof ts, "2025-03-%02dT%02d:%02d:%02dZ", 1 + i / 1440 % 28, i / 60 % 24, i % 60, i % 7);
            messages.push_back({{"id", "m-" + std::to_string(i)},
                                {"seq", i + 1},
                                {"role", user ? "user" : "assistant"},
                                {"kind", user ? "user_message" : "assistant_text"},
                                {"content", nlohmann::json{{"text", text}}.dump()},
                                {"ts", ts}});
        }
        m_messages = messages.dump();
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.path.find("/messages") != std::string::npos)
                response.set_content(m_messages, kJson);
            else if (request.path.rfind("/pending", 0) == 0)
                response.set_content("[]", kJson);
            else
                response.status = 404;
        });
        // As the stand-in answers: a reply leaves in more than one write, and with Nagle on each
        // waits for the client's delayed acknowledgement (tens of milliseconds a request).
        m_server.set_tcp_nodelay(true);
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~ChatBackend()
    {
        m_server.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    std::string m_messages;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

//! A signed-in account in a private home, with its REST and agent clients.
struct Session {
    explicit Session(const QUrl& backend)
    {
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        test::await(credentials.storeUser(kAccount, QStringLiteral("token"), QStringLiteral("林知远"), true));
        OrvaneAPIClientOptions c;
        c.baseURL = backend;
        c.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(c);
        AgentClientOptions a;
        a.baseURL = backend;
        a.credentials = &credentials;
        agent = std::make_unique<AgentClient>(a);
    }
    ~Session()
    {
        // The stores went before: a snapshot still on its way into the home would make it again
        // once it is gone.
        WidgetCache::finishJobs();
    }
    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.client = client.get();
        o.credentials = &credentials;
        o.agent = agent.get();
        return std::make_unique<AppState>(o);
    }

    QTemporaryDir home;
    test::MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    std::unique_ptr<OrvaneAPIClient> client;
    std::unique_ptr<AgentClient> agent;
};

//! The month ledger opened over `range(0)` transactions dated over `range(1)` days: a month of them
//! (31), or three years (1095).
void ledger(benchmark::State& state)
{
    IterationTimes times(state);
    const int count = int(state.range(0));
    Session session(QUrl(QStringLiteral("http://127.0.0.1:9")));
    WidgetCache::saveSync(kAccount, QStringLiteral("finance-store"), spending(count, int(state.range(1))));
    const std::unique_ptr<AppState> app = session.makeApp();
    if (!test::waitUntil([&] { return app->finance().transactions().size() == std::size_t(count); })) {
        state.SkipWithError("the ledger snapshot was not read");
        return;
    }
    FinanceScreenContext context;
    double added = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<FinanceView>(*app, context);
        view->resize(1100, 720);
        view->show();
        settle();
        const QPixmap painted = view->grab();
        times.set(timer.nsecsElapsed());
        added += residentMB() - before;
        keepShot(painted, QStringLiteral("ledger-%1-%2.png").arg(state.range(0)).arg(state.range(1)));
    }
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(ledger)
    ->ArgNames({"transactions", "days"})
    ->Args({150, 31}) // about the demo's month
    ->Args({20000, 31})
    ->Args({20000, 1095})
    ->Args({100000, 1095})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

//! A session of `range(0)` messages, loaded by its chat store, opened in the conversation view.
void chatSession(benchmark::State& state)
{
    IterationTimes times(state);
    const int count = int(state.range(0));
    ChatBackend backend(count);
    Session session(backend.url());
    const std::unique_ptr<AppState> app = session.makeApp();
    ChatStoreOptions o;
    o.client = session.client.get();
    o.agent = session.agent.get();
    o.account = kAccount;
    KovaltChatStore store(kSession, true, o);
    if (!test::waitUntil([&] { return store.historyDidLoad() > 0 && !store.hasBackgroundWork(); })) {
        state.SkipWithError("the history did not load");
        return;
    }
    double added = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<KovaltChatView>(store, *app);
        view->resize(1100, 720);
        view->show();
        settle();
        const QPixmap painted = view->grab();
        times.set(timer.nsecsElapsed());
        added += residentMB() - before;
        keepShot(painted, QStringLiteral("chat-%1.png").arg(count));
    }
    state.counters["rows"] = double(store.events().size());
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(chatSession)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

//! A clock the benchmark moves by hand.
class StepClock final : public Clock {
public:
    QDateTime now() const override { return m_now; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now = QDateTime::currentDateTimeUtc();
};

//! The servers overview of `hosts` hosts with `services` services each, every host fresh.
std::string serversOverview(int hosts, int services, const QDateTime& now)
{
    const std::string stamp = now.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")).toStdString();
    nlohmann::json list = nlohmann::json::array();
    for (int h = 0; h < hosts; ++h) {
        nlohmann::json svc = nlohmann::json::array();
        for (int i = 0; i < services; ++i) {
            nlohmann::json one{{"name", "service-" + std::to_string(i)}, {"port", 8000 + i}, {"type", "docker"}};
            if (i % 7 != 3)
                one["ok"] = i % 5 != 4;
            svc.push_back(one);
        }
        const double load = 10 + h % 90;
        list.push_back({{"id", "host-" + std::to_string(h)}, {"name", "host-" + std::to_string(h)}, {"provider", "Vultr"},
                        {"region", "Sydney"}, {"ip", "203.0.113." + std::to_string(h % 250)},
                        {"spec", {{"vcpu", 2 + h % 6}, {"mem_gb", 4 + h % 12}, {"disk_gb", 80}}}, {"cost_aud_month", 18.0},
                        {"cost_label", "A$18/月"}, {"status", h % 9 == 0 ? "warn" : "ok"}, {"stale", false},
                        {"reported_at", stamp},
                        {"metrics", {{"cpu_pct", load * 0.7}, {"mem_pct", load}, {"mem_used_gb", 2.4}, {"mem_total_gb", 3.9},
                                     {"disk_pct", 100 - load * 0.5}, {"disk_used_gb", 37.6}, {"disk_total_gb", 78.4},
                                     {"load1", 0.42}, {"load5", 0.38}, {"load15", 0.31}, {"uptime_days", 41.6}}},
                        {"services", svc}});
    }
    return nlohmann::json{{"available", true},
                          {"updated_at", stamp},
                          {"summary", {{"online", hosts}, {"total", hosts}, {"warn", hosts / 9}, {"services_ok", hosts * 16},
                                       {"services_total", hosts * services}, {"headline", "一切正常"}}},
                          {"hosts", list}}
        .dump();
}

//! The backend of the servers page: two overviews a second apart, sent in turn, so every refresh
//! brings every host a new report time.
class ServersBackend {
public:
    explicit ServersBackend(std::string first, std::string second) : m_overviews{std::move(first), std::move(second)}
    {
        m_server.Get("/servers/overview", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(m_overviews[m_sent++ % 2], kJson);
        });
        m_server.set_tcp_nodelay(true);  // as the stand-in answers (see above)
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~ServersBackend()
    {
        m_server.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    std::string m_overviews[2];
    std::atomic<unsigned> m_sent{0};
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

//! A servers store of the bench account that holds the overview of `backend` (loaded once).
struct ServersBench {
    explicit ServersBench(int hosts, int services)
        : backend(serversOverview(hosts, services, clock.now()), serversOverview(hosts, services, clock.now().addSecs(-1))),
          session(backend.url()),
          store(StoreContext{session.client.get(), &clock, UserScope{kAccount, 0}})
    {
        test::await(store.refresh());
    }
    bool loaded(int hosts) const { return store.overview() && store.overview()->hosts && int(store.overview()->hosts->size()) == hosts; }

    StepClock clock;
    ServersBackend backend;
    Session session;
    ServersStore store;
};

//! The servers page opened over `range(0)` hosts of `range(1)` services on tab `range(2)` ("总览"
//! 0, "资源·容量" 1): from its creation until painted. The page's own refresh on appearance is
//! left to run after the paint and is waited for before the next iteration.
void serversPage(benchmark::State& state)
{
    IterationTimes times(state);
    const int hosts = int(state.range(0));
    ServersBench bench(hosts, int(state.range(1)));
    if (!bench.loaded(hosts)) {
        state.SkipWithError("the overview did not load");
        return;
    }
    double added = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<servers::ServersView>(bench.store, QStringLiteral("overview"), bench.clock);
        view->model().setSegment(int(state.range(2)));
        view->resize(1100, 800);
        view->show();
        settle();
        const QPixmap painted = view->grab();
        times.set(timer.nsecsElapsed());
        added += residentMB() - before;
        keepShot(painted, QStringLiteral("servers-%1-tab%2.png").arg(hosts).arg(state.range(2)));
        test::waitUntil([&] { return !bench.store.state().isLoading; });
    }
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(serversPage)
    ->ArgNames({"hosts", "services", "tab"})
    ->Args({200, 20, 0})
    ->Args({200, 20, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

//! The shown servers page (tab `range(2)`) refreshed: from the refresh's start until the new
//! overview is painted. The request goes to a local server, so this includes the transfer and
//! the decoding of the overview.
void serversRefresh(benchmark::State& state)
{
    IterationTimes times(state);
    const int hosts = int(state.range(0));
    ServersBench bench(hosts, int(state.range(1)));
    if (!bench.loaded(hosts)) {
        state.SkipWithError("the overview did not load");
        return;
    }
    servers::ServersView view(bench.store, QStringLiteral("overview"), bench.clock);
    view.model().setSegment(int(state.range(2)));
    view.resize(1100, 800);
    view.show();
    settle();
    test::waitUntil([&] { return !bench.store.state().isLoading; });
    for (auto _ : state) {
        settle();
        QElapsedTimer timer;
        timer.start();
        test::await(bench.store.refresh());
        settle();
        const QPixmap painted = view.grab();
        times.set(timer.nsecsElapsed());
    }
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(serversRefresh)
    ->ArgNames({"hosts", "services", "tab"})
    ->Args({200, 20, 0})
    ->Args({200, 20, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

//! One tick of the freshness label on the shown servers page of `range(0)` hosts: the age
//! recomputed a second later, the layout settled and the label repainted.
void serversFreshnessTick(benchmark::State& state)
{
    IterationTimes times(state);
    const int hosts = int(state.range(0));
    ServersBench bench(hosts, int(state.range(1)));
    if (!bench.loaded(hosts)) {
        state.SkipWithError("the overview did not load");
        return;
    }
    servers::ServersView view(bench.store, QStringLiteral("overview"), bench.clock);
    view.resize(1100, 800);
    view.show();
    settle();
    test::waitUntil([&] { return !bench.store.state().isLoading; });
    settle();
    auto* label = view.findChild<servers::FreshnessLabel*>();
    for (auto _ : state) {
        bench.clock.advance(1);
        QElapsedTimer timer;
        timer.start();
        label->tick();
        settle();
        label->repaint();
        times.set(timer.nsecsElapsed());
    }
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(serversFreshnessTick)
    ->ArgNames({"hosts", "services"})
    ->Args({200, 20})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(50);

//! `open` open and `done` done deadlines of every kind and source, due around today.
std::vector<DDLItem> deadlineList(int open, int done)
{
    static const char* const kKinds[] = {"assignment", "exam", "personal", "milestone"};
    static const char* const kSources[] = {"canvas", "zevazad", "manual"};
    const QDate today = QDate::currentDate();
    std::vector<DDLItem> items;
    for (int i = 0; i < open + done; ++i) {
        DDLItem d;
        const bool isManual = i % 3 == 2;
        d.id = (isManual ? QStringLiteral("manual-") : QStringLiteral("inbox-")) + QString::number(i);
        d.title = QStringLiteral("COMP%1 作业 %2：实现与报告").arg(90000 + i % 60).arg(i);
        d.source = QString::fromLatin1(kSources[i % 3]);
        d.kind = QString::fromLatin1(kKinds[i % 4]);
        const int days = i % 40 - 5;
        d.due_at = today.addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
        d.days_left = days;
        d.status = i < open ? QStringLiteral("open") : QStringLiteral("done");
        if (i % 2 == 0)
            d.course = QStringLiteral("COMP%1 Course").arg(90000 + i % 60);
        if (d.kind == QLatin1String("exam")) {
            d.exam_time = QStringLiteral("14:15–16:15");
            d.venue = QStringLiteral("Royal Exhibition Building");
            d.seat = QStringLiteral("B-%1").arg(i);
        } else {
            d.time_of_day = QStringLiteral("23:59");
            d.note = QStringLiteral("提交代码和报告");
        }
        items.push_back(std::move(d));
    }
    return items;
}

//! The deadlines screen over 600 open and 400 done deadlines from the store's snapshot, the done
//! section expanded; with `range(0)` 1, the time is that of ticking one deadline off until painted.
void deadlines(benchmark::State& state)
{
    IterationTimes times(state);
    const bool tick = state.range(0) == 1;
    Session session(QUrl(QStringLiteral("http://127.0.0.1:9")));
    WidgetCache::saveSync(kAccount, QStringLiteral("ddl-store"), DDLStore::Snapshot{deadlineList(600, 400)});
    DDLStore store(StoreContext{session.client.get(), nullptr, UserScope{kAccount, 0}});
    if (store.items().size() != 1000) {
        state.SkipWithError("the deadline snapshot was not read");
        return;
    }
    double added = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<DDLView>(store);
        view->resize(1100, 800);
        view->setDoneExpanded(true);
        view->show();
        settle();
        QPixmap painted = view->grab();
        if (tick) {
            const QString id = store.openItems().front().id;
            timer.restart();
            store.markDone(id, true);
            settle();
            painted = view->grab();
            store.markDone(id, false);
        }
        times.set(timer.nsecsElapsed());
        added += residentMB() - before;
        keepShot(painted, QStringLiteral("deadlines-%1.png").arg(tick ? QStringLiteral("tick") : QStringLiteral("open")));
        view.reset();
        // The failed refresh (with its pauses between attempts) and writes against the closed
        // port end here, before the next iteration or the client's end.
        test::waitUntil([&] { return !store.state().isLoading && session.client->requestsInFlight() == 0; });
    }
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(deadlines)->ArgName("tick")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

//! `count` mails from the four mailboxes (and others), every third unread, most analysed; `ads`
//! makes them advertising.
std::vector<nlohmann::json> mailRows(int count, bool ads, int firstId)
{
    static const char* const kSources[] = {"gmail", "qq", "canvas", "zevazad", "instructure", "outlook"};
    static const char* const kKinds[] = {"email", "deadline", "grade", "announcement"};
    static const char* const kStatuses[] = {"new", "read", "done", "archived"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<nlohmann::json> rows;
    for (int i = 0; i < count; ++i) {
        nlohmann::json m{{"id", firstId + i},
                         {"source", kSources[i % 6]},
                         {"kind", kKinds[i % 4]},
                         {"sender", i % 2 ? "Canvas 通知" : "CommBank"},
                         {"sender_addr", "noreply@example.com"},
                         {"title", "COMP" + std::to_string(90000 + i % 60) + " 作业 " + std::to_string(i) + " 将于下周截止"},
                         {"snippet", "请在截止日期前提交代码和报告，逾期将按规定扣分。"},
                         {"received_at", now.addSecs(-600LL * i).toString(Qt::ISODate).toStdString()},
                         {"importance_score", (i % 10) / 10.0},
                         {"status", kStatuses[i % 3 == 0 ? 0 : 1 + i % 3]},
                         {"is_ad", ads},
                         {"ai_analyzed", i % 5 != 0}};
        if (i % 5 != 0)
            m["ai_summary"] = nlohmann::json{{"summary", "作业 " + std::to_string(i) + " 下周截止，需要提交代码和报告。"},
                                             {"type", "deadline"},
                                             {"action_required", true},
                                             {"priority", "high"}}
                                  .dump();
        rows.push_back(std::move(m));
    }
    return rows;
}

std::string mailListJson(const std::vector<nlohmann::json>& rows)
{
    return nlohmann::json{{"items", rows}, {"total", rows.size()}, {"page", 1}, {"page_size", rows.size()}, {"has_more", false}}
        .dump();
}

//! The mail backend: page 1 of ordinary mail, and of all mail with the advertising mail. It runs
//! in a process of its own (this program started with `--serve-mail PORT`), as the real backend
//! does: its replies, the rows it was made from and the server's threads are not the
//! application's memory, and neither are the copies made to write the store's snapshot, which
//! that process writes too (its environment names the session's folders).
int serveMail(int port)
{
    std::string ordinaryList;
    std::string allList;
    {
        const std::vector<nlohmann::json> ordinary = mailRows(5000, false, 1);
        const std::vector<nlohmann::json> ads = mailRows(500, true, 100001);
        MailStore::Snapshot snapshot;
        for (const nlohmann::json& m : ordinary)
            snapshot.items.push_back(decode<MailItem>(QByteArray::fromStdString(m.dump())));
        for (const nlohmann::json& m : ads)
            snapshot.adItems.push_back(decode<MailItem>(QByteArray::fromStdString(m.dump())));
        WidgetCache::saveSync(kAccount, QStringLiteral("mail-store"), snapshot);
        std::vector<nlohmann::json> all = ordinary;
        all.insert(all.end(), ads.begin(), ads.end());
        ordinaryList = mailListJson(ordinary);
        allList = mailListJson(all);
    }
    httplib::Server server;
    server.Get("/mail", [&](const httplib::Request& request, httplib::Response& response) {
        response.set_content(request.get_param_value("include_ads") == "true" ? allList : ordinaryList, kJson);
    });
    server.set_tcp_nodelay(true);  // as the stand-in answers (see above)
    if (!server.bind_to_port("127.0.0.1", port))
        return 1;
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    // Serves until the benchmark closes this process's input.
    while (std::fgetc(stdin) != EOF) {
    }
    server.stop();
    serving.join();
    return 0;
}

//! The benchmark's side of the mail backend's process.
class MailBackend {
public:
    MailBackend()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
    }
    ~MailBackend()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    //! Starts the backend, which writes the snapshot into the folders the environment names now.
    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--serve-mail"), QString::number(m_port)});
        while (m_process.waitForReadyRead(60000))
            if (m_process.canReadLine())
                return m_process.readLine().trimmed() == "ready";
        return false;
    }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

//! The mail workbench over a store holding 5,000 mails and 500 advertising mails from its
//! snapshot (the backend sends the same lists). `range(0)`: 0 times the screen from its creation
//! until painted; 1 choosing the "学校" mailbox until painted; 2 a refresh of the store until the
//! list is painted again.
void mailWorkbench(benchmark::State& state)
{
    IterationTimes times(state);
    const int phase = int(state.range(0));
    MailBackend backend;
    Session session(backend.url());
    if (!backend.start()) {
        state.SkipWithError("the mail backend did not start");
        return;
    }
    MailStore store(StoreContext{session.client.get(), nullptr, UserScope{kAccount, 0}});
    if (store.items().size() != 5000 || store.adItems().size() != 500) {
        state.SkipWithError("the mail snapshot was not read");
        return;
    }
    double added = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<MailReportView>(store);
        view->resize(1200, 760);
        view->show();
        settle();
        QPixmap painted = view->grab();
        qint64 elapsed = timer.nsecsElapsed();
        test::waitUntil([&] { return !store.state().isLoading; });
        if (phase == 1) {
            settle();
            timer.restart();
            view->workbench()->model().setMailbox(mail::Mailbox::school);
            settle();
            painted = view->grab();
        } else if (phase == 2) {
            settle();
            timer.restart();
            test::await(store.refresh());
            settle();
            painted = view->grab();
        }
        if (phase != 0)
            elapsed = timer.nsecsElapsed();
        times.set(elapsed);
        added += residentMB() - before;
        keepShot(painted, QStringLiteral("mail-%1.png").arg(phase));
        view.reset();
    }
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(mailWorkbench)->ArgName("phase")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- body metrics ------------------------------------------------------------------------------------

//! A year of daily values of all twelve metrics up to today: the latest of each and any range of
//! days, as the metrics page and its detail ask for them.
class MetricsBackend {
public:
    MetricsBackend()
    {
        const QDate today = QDate::currentDate();
        nlohmann::json latest = nlohmann::json::array();
        int id = 1;
        for (const MetricType& type : MetricType::registry()) {
            std::vector<std::pair<std::string, double>>& days = m_days[type.key.toStdString()];
            for (int back = 364; back >= 0; --back) {
                const double wave = std::sin(back * 0.3) + (back % 7) * 0.1;
                days.emplace_back(today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")).toStdString(),
                                  type.aggregation == MetricAggregation::Sum ? 4000 + 3000 * wave : 70 + 2 * wave);
            }
            latest.push_back({{"id", id++},
                              {"date", days.back().first},
                              {"metric_type", type.key.toStdString()},
                              {"value", days.back().second},
                              {"unit", type.unit.toStdString()},
                              {"source", "health"},
                              {"recorded_at", days.back().first + "T21:00:00Z"}});
        }
        m_latest = nlohmann::json{{"metrics", latest}, {"as_of", today.toString(Qt::ISODate).toStdString()}}.dump();
        const nlohmann::json targets{{"calorie_target_kcal", 2000}, {"protein_target_g", 140}, {"carb_target_g", 230},
                                     {"fat_target_g", 70},          {"step_target", 9000},     {"exercise_target_min", 40}};
        m_targets = targets.dump();
        const nlohmann::json zero{{"calories_kcal", 0}, {"protein_g", 0}, {"carb_g", 0},
                                  {"fat_g", 0},         {"fiber_g", 0},   {"sodium_mg", 0}};
        m_overview = nlohmann::json{{"date", today.toString(Qt::ISODate).toStdString()},
                                    {"diet_totals", zero},
                                    {"targets", targets},
                                    {"today_metrics", nlohmann::json::object()},
                                    {"today_fitness", nlohmann::json::array()},
                                    {"weight_series", nlohmann::json::array()},
                                    {"energy_balance", {{"in_kcal", 0}, {"out_kcal", 0}, {"net_kcal", 0}}}}
                         .dump();
        m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            if (request.path == "/body/metrics/latest")
                response.set_content(m_latest, kJson);
            else if (request.path == "/body/metrics/series") {
                const std::string key = request.get_param_value("metric_type");
                const std::string from = request.get_param_value("from");
                const std::string to = request.get_param_value("to");
                response.set_content(m_answers.get(key + " " + from + " " + to, [&] { return series(key, from, to); }), kJson);
            }
            else if (request.path == "/body/targets")
                response.set_content(m_targets, kJson);
            else if (request.path == "/body/overview")
                response.set_content(m_overview, kJson);
            else
                response.status = 404;
        });
        m_server.set_tcp_nodelay(true);  // as the stand-in answers (see above)
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~MetricsBackend()
    {
        m_server.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }
    //! The latest samples as the store's snapshot holds them.
    std::vector<BodyMetric> latest() const { return decode<BodyMetricsLatest>(QByteArray::fromStdString(m_latest)).metrics; }

private:
    std::string series(const std::string& key, const std::string& from, const std::string& to) const
    {
        nlohmann::json points = nlohmann::json::array();
        const auto found = m_days.find(key);
        if (found != m_days.end()) {
            for (const auto& [day, value] : found->second) {
                if (day >= from && day <= to)
                    points.push_back({{"date", day}, {"value", value}});
            }
        }
        return nlohmann::json{{"metric_type", key}, {"unit", ""}, {"points", points}}.dump();
    }

    std::map<std::string, std::vector<std::pair<std::string, double>>> m_days;
    KeptAnswers m_answers;
    std::string m_latest;
    std::string m_targets;
    std::string m_overview;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

//! `range(0)`: 0 times the metrics page from its creation until painted with its twelve cells and
//! their sparklines (the store holds the latest from its snapshot and refreshes); 1 and 2 time the
//! detail of steps (bars) and of weight (line), opened on its month, from choosing the quarter until
//! its 90 days are painted.
void bodyMetrics(benchmark::State& state)
{
    IterationTimes times(state);
    const int phase = int(state.range(0));
    MetricsBackend backend;
    Session session(backend.url());
    BodyStore::Snapshot snapshot;
    snapshot.metricsLatest = backend.latest();
    WidgetCache::saveSync(kAccount, QStringLiteral("body-store"), snapshot);
    BodyStore store(StoreContext{session.client.get(), nullptr, UserScope{kAccount, 0}});
    if (store.metricsLatest().size() != 12) {
        state.SkipWithError("the body snapshot was not read");
        return;
    }
    const auto sparklinesLoaded = [](const BodyMetricsModel& model) {
        for (const MetricType& type : MetricType::registry()) {
            const std::vector<SeriesPoint>* points = model.sparkPoints(type.key);
            if (!points || points->size() != 7)
                return false;
        }
        return !model.loading();
    };
    double added = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        QPixmap painted;
        if (phase == 0) {
            timer.start();
            auto view = std::make_unique<BodyMetricsView>(store);
            view->resize(1100, 800);
            view->show();
            if (!test::waitUntil([&] { return sparklinesLoaded(view->model()); }, kWaitLimit, kTimedPoll)) {
                state.SkipWithError("the sparklines did not load");
                return;
            }
            settle();
            painted = view->grab();
            times.set(timer.nsecsElapsed());
            added += residentMB() - before;
        } else {
            const std::optional<BodyMetric> metric = store.latest(phase == 1 ? QStringLiteral("steps") : QStringLiteral("weight_kg"));
            auto view = std::make_unique<MetricDetailView>(store, *metric, BodyScreenContext{});
            view->resize(760, 640);
            view->show();
            if (!test::waitUntil([&] { return view->model().points().size() == 30 && !view->model().loading(); })) {
                state.SkipWithError("the month did not load");
                return;
            }
            settle();
            timer.start();
            view->model().setRange(RangeOption::quarter);
            if (!test::waitUntil([&] { return view->model().points().size() == 90 && !view->model().loading(); }, kWaitLimit,
                                kTimedPoll)) {
                state.SkipWithError("the quarter did not load");
                return;
            }
            settle();
            painted = view->grab();
            times.set(timer.nsecsElapsed());
            added += residentMB() - before;
        }
        keepShot(painted, QStringLiteral("body-metrics-%1.png").arg(phase));
    }
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(bodyMetrics)->ArgName("phase")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

//! The fitness backend: `perWeek` workouts spread over whatever week is asked for, the streak's
//! 30 days answered with `streakRows` rows, and a week's summary.
class FitnessBackend {
public:
    FitnessBackend(int perWeek, int streakRows)
    {
        m_server.Get("/body/fitness", [this, perWeek, streakRows](const httplib::Request& request, httplib::Response& response) {
            const std::string from = request.get_param_value("from");
            const std::string to = request.get_param_value("to");
            response.set_content(m_answers.get("rows " + from + " " + to, [&] { return rows(from, to, perWeek, streakRows); }),
                                 kJson);
        });
        m_server.Get("/body/fitness/summary", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string from = request.get_param_value("from");
            response.set_content(m_answers.get("summary " + from, [&] { return summary(from); }), kJson);
        });
        m_server.set_tcp_nodelay(true);  // as the stand-in answers (see above)
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~FitnessBackend()
    {
        m_server.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    static std::string rows(const std::string& fromText, const std::string& toText, int perWeek, int streakRows)
    {
        const QDate from = QDate::fromString(QString::fromStdString(fromText), Qt::ISODate);
        const QDate to = QDate::fromString(QString::fromStdString(toText), Qt::ISODate);
        const int count = from.daysTo(to) > 6 ? streakRows : perWeek;
        const qint64 days = from.daysTo(to) + 1;
        nlohmann::json rows = nlohmann::json::array();
        for (int i = 0; i < count; ++i) {
            const std::string day = from.addDays(i % days).toString(Qt::ISODate).toStdString();
            rows.push_back({{"id", i + 1}, {"date", day}, {"workout_type", i % 3 ? "跑步" : "力量训练"},
                            {"duration_min", 20 + i % 40}, {"calories_kcal", 150 + i % 300}, {"intensity", "medium"},
                            {"distance_km", 5.5}, {"source", "manual"},
                            {"created_at", day + "T0" + std::to_string(i % 10) + ":00:00Z"}});
        }
        return rows.dump();
    }
    static std::string summary(const std::string& fromText)
    {
        const QDate from = QDate::fromString(QString::fromStdString(fromText), Qt::ISODate);
        nlohmann::json days = nlohmann::json::array();
        for (int i = 0; i < 7; ++i)
            days.push_back({{"date", from.addDays(i).toString(Qt::ISODate).toStdString()}, {"duration_min", 60 + 10 * i},
                            {"count", 20}});
        return nlohmann::json{{"days", days}, {"total_min", 630}, {"total_kcal", 5200}, {"total_count", 150},
                              {"by_type", nlohmann::json::array()}}
            .dump();
    }

    KeptAnswers m_answers;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

//! The fitness page over a week of 150 workouts and a streak answer of 500 rows. Phase 0: from the
//! page's creation until its first week is loaded and painted; phase 1: from a step to the week
//! before until that week is loaded and painted.
void fitnessPage(benchmark::State& state)
{
    IterationTimes times(state);
    StepClock clock;
    FitnessBackend backend(150, 500);
    Session session(backend.url());
    BodyStore store(StoreContext{session.client.get(), &clock, UserScope{kAccount, 0}});
    const bool step = state.range(0) == 1;
    double added = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<BodyFitnessView>(store, BodyScreenContext{&clock, QTimeZone::systemTimeZone()});
        view->resize(1100, 900);
        view->show();
        const auto loaded = [&] { return !view->model().loading() && store.fitness().size() == 150; };
        test::waitUntil(loaded, kWaitLimit, kTimedPoll);
        if (step) {
            settle();
            timer.restart();
            view->model().previousWeek();
            test::waitUntil(loaded, kWaitLimit, kTimedPoll);
        }
        settle();
        const QPixmap painted = view->grab();
        times.set(timer.nsecsElapsed());
        added += residentMB() - before;
        if (store.fitness().size() != 150 || view->rows().empty())
            state.SkipWithError("the week did not load");
        keepShot(painted, QStringLiteral("fitness-phase%1.png").arg(state.range(0)));
    }
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(fitnessPage)->ArgName("phase")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- diet workbench -------------------------------------------------------------------------------

//! A dashboard of `foods` foods spread over `types` types and `templates` home-cooked recipes, each
//! with the texts a full row or card shows.
DietDashboardV2 dietWorkbench(int foods, int types, int templates)
{
    DietDashboardV2 dashboard;
    const NutritionTotals totals{1234.4, 20.5, 31, 12, 3, 400};
    for (int i = 0; i < foods; ++i) {
        DietFoodItem food;
        food.id = QStringLiteral("food-%1").arg(i);
        food.name = QStringLiteral("食物 %1 号").arg((i * 7919) % foods);
        food.type = QStringLiteral("type-%1").arg(i % types);
        food.serving_desc = QStringLiteral("1 份 (120 g)");
        food.per_serving = totals;
        food.source = i % 2 ? DietNutritionSource::Fsanz : DietNutritionSource::LlmEstimate;
        food.confidence = 0.8;
        food.status = DietFactStatus::Estimated;
        food.health_summary = QStringLiteral("蛋白质适中，钠偏高，适合作为早餐的一部分。");
        food.brand = QStringLiteral("Brand");
        food.purchase_locations = std::vector<QString>{QStringLiteral("Coles"), QStringLiteral("Woolworths")};
        food.tags = std::vector<QString>{QStringLiteral("早餐"), QStringLiteral("包装食品")};
        food.note = QStringLiteral("标签待拍。");
        dashboard.food_items.push_back(std::move(food));
    }
    for (int i = 0; i < templates; ++i) {
        DietMealTemplate meal;
        meal.id = QStringLiteral("recipe-%1").arg(i);
        meal.kind = DietTemplateKind::HomeCook;
        meal.title = QStringLiteral("自制菜 %1").arg(i);
        meal.subtitle = QStringLiteral("十五分钟出锅的家常菜，蛋白质和蔬菜都够。");
        for (int c = 0; c < 4; ++c) {
            DietMealComponent component;
            component.id = QStringLiteral("c%1").arg(c);
            component.role = QStringLiteral("主料");
            component.name = QStringLiteral("鸡胸肉 %1").arg(c);
            component.amount_desc = QStringLiteral("150 g");
            meal.components.push_back(component);
        }
        meal.nutrition = totals;
        meal.cook_steps = {QStringLiteral("切块腌制十分钟。"), QStringLiteral("热锅少油翻炒。"), QStringLiteral("加蔬菜焖两分钟。")};
        meal.substitution_rules = {QStringLiteral("鸡胸可换虾仁。"), QStringLiteral("少油。")};
        meal.tags = {QStringLiteral("食谱")};
        dashboard.meal_templates.push_back(std::move(meal));
    }
    return dashboard;
}

//! The diet workbench's library (`range(0)` 0, over 2,000 foods in 30 types) or recipes (1, over
//! 200 recipes) in the page's scrolling column, 760 wide: from the dashboard handed over until
//! the first screen is painted. `rows_built` counts the food rows or recipe cards made.
void dietWorkbenchPage(benchmark::State& state)
{
    IterationTimes times(state);
    const bool recipes = state.range(0) == 1;
    const DietDashboardV2 dashboard = dietWorkbench(2000, 30, 200);
    double added = 0;
    double built = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QScrollArea> area(scrollingPage());
        DietWorkspaceColumn* view = recipes ? static_cast<DietWorkspaceColumn*>(new DietRecipeCookbookView)
                                            : static_cast<DietWorkspaceColumn*>(new DietFoodLibraryView);
        view->setDashboard(dashboard);
        area->setWidget(view);
        area->resize(760, 900);
        area->show();
        settle();
        const QPixmap painted = area->grab();
        times.set(timer.nsecsElapsed());
        added += residentMB() - before;
        built = recipes ? double(view->findChildren<DietTemplateCard*>().size())
                        : double(view->findChildren<DietFoodFactRow*>().size());
        keepShot(painted, QStringLiteral("diet-workbench-%1.png").arg(state.range(0)));
    }
    state.counters["rows_built"] = built;
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(dietWorkbenchPage)->ArgName("recipes")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- diet page ------------------------------------------------------------------------------------

//! The diet backend: `entries` entries on whatever day is asked for, and a dashboard of `foods`
//! foods (every tenth with the id of a seed food, so the merge replaces as well as appends).
class DietBackend {
public:
    DietBackend(int entries, int foods)
    {
        m_server.Get("/body/diet", [this, entries](const httplib::Request& request, httplib::Response& response) {
            const std::string day = request.get_param_value("date");
            response.set_content(m_answers.get(day, [&] { return dietDay(day, entries); }), kJson);
        });
        const DietDashboardV2 seed = DietV1Seed::dashboard(QStringLiteral("2026-01-01"));
        DietDashboardV2 board = seed;
        board.food_items.clear();
        for (int i = 0; i < foods; ++i) {
            DietFoodItem food = seed.food_items[std::size_t(i) % seed.food_items.size()];
            if (i % 10 != 0)
                food.id = QStringLiteral("server-food-%1").arg(i);
            food.name = QStringLiteral("食物 %1").arg(i);
            board.food_items.push_back(std::move(food));
        }
        m_dashboard = kovalt::encode(board).toStdString();
        m_server.Get("/body/diet/dashboard", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(m_dashboard, kJson);
        });
        m_server.set_tcp_nodelay(true);  // as the stand-in answers (see above)
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~DietBackend()
    {
        m_server.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    static std::string dietDay(const std::string& day, int entries)
    {
        const char* meals[] = {"breakfast", "lunch", "dinner", "snack", "brunch"};
        nlohmann::json rows = nlohmann::json::array();
        double kcal = 0;
        for (int i = 0; i < entries; ++i) {
            rows.push_back({{"id", entries - i}, {"date", day}, {"meal", meals[i % 5]}, {"food_name", "鸡胸肉沙拉"},
                            {"quantity_desc", "1 份"}, {"calories_kcal", 120 + i % 300}, {"protein_g", 12.5},
                            {"carb_g", 20}, {"fat_g", 6}, {"source", "manual"}, {"created_at", day + "T01:00:00Z"}});
            kcal += 120 + i % 300;
        }
        nlohmann::json totals{{"calories_kcal", kcal}, {"protein_g", 2500}, {"carb_g", 4000},
                              {"fat_g", 1200}, {"fiber_g", 0}, {"sodium_mg", 0}};
        return nlohmann::json{{"date", day}, {"entries", rows}, {"totals", totals}}.dump();
    }

    KeptAnswers m_answers;
    httplib::Server m_server;
    std::thread m_thread;
    std::string m_dashboard;
    int m_port = 0;
};

//! The diet page over a day of 200 entries and a dashboard of 2,000 foods. Phase 0: from the
//! page's creation until the day and its dashboard are in and painted; phase 1: from a step to the
//! day before until that day is in and painted; phase 2: the same step on a workbench workspace,
//! where every change reads the merged dashboard (seed and merge built afresh each time).
void dietPage(benchmark::State& state)
{
    IterationTimes times(state);
    StepClock clock;
    DietBackend backend(200, 2000);
    Session session(backend.url());
    BodyStore store(StoreContext{session.client.get(), &clock, UserScope{kAccount, 0}});
    const int phase = int(state.range(0));
    double added = 0;
    for (auto _ : state) {
        settle();
        const double before = residentMB();
        QElapsedTimer timer;
        timer.start();
        auto view = std::make_unique<BodyDietView>(store, BodyScreenContext{&clock, QTimeZone::systemTimeZone()});
        view->resize(1100, 900);
        view->show();
        const auto loaded = [&] {
            const BodyDietModel& m = view->model();
            return !m.loading() && m.holdsViewedDay() && m.loadedDashboardDate() == m.viewingDateString();
        };
        test::waitUntil(loaded, kWaitLimit, kTimedPoll);
        if (phase > 0) {
            if (phase == 2)
                view->model().select(DietWorkspace::Library);
            settle();
            timer.restart();
            view->model().previousDay();
            test::waitUntil(loaded, kWaitLimit, kTimedPoll);
        }
        settle();
        const QPixmap painted = view->grab();
        times.set(timer.nsecsElapsed());
        added += residentMB() - before;
        if (!loaded() || view->model().viewedDay()->entries.size() != 200 ||
            view->model().dashboard().food_items.size() < 2000)
            state.SkipWithError("the day or its dashboard did not load");
        keepShot(painted, QStringLiteral("diet-phase%1.png").arg(phase));
    }
    state.counters["screen_MB"] = benchmark::Counter(added, benchmark::Counter::kAvgIterations);
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(dietPage)->ArgName("phase")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- the bound against the base --------------------------------------------------------------------

//! The case every other is measured against: the month ledger of about the demo's size.
constexpr const char* kBaseCase = "ledger/transactions:150/days:31";
//! No case takes longer than this many times the base.
constexpr double kRatioBound = 1.5;

//! Prints as the console does, then each case's time over the base's (medians when repeated: with
//! --benchmark_enable_random_interleaving the repetitions of every case take turns in a random
//! order, so no case runs on caches only it warmed, nor at a quieter moment than the base).
class RatioReporter : public bench::MedianReporter {
protected:
    void take(const Run& run) override
    {
        // The case's name without the iterations and time type the program gives every case.
        const std::string& args = run.run_name.args;
        const std::string name = run.run_name.function_name + (args.empty() ? "" : "/" + args);
        if (run.iterations > 0 && m_seconds.emplace(name, run.real_accumulated_time / double(run.iterations)).second)
            m_order.push_back(name);
    }

public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto base = m_seconds.find(kBaseCase);
        if (base == m_seconds.end() || base->second <= 0)
            return;
        std::ostream& out = GetOutputStream();
        int over = 0;
        out << "against " << kBaseCase << " (" << base->second * 1e3 << " ms), bound x" << kRatioBound << ":\n";
        for (const std::string& name : m_order) {
            const double ratio = m_seconds[name] / base->second;
            over += ratio > kRatioBound;
            out << "  " << name << ": " << m_seconds[name] * 1e3 << " ms, x" << ratio
                << (ratio > kRatioBound ? "  over the bound" : "") << "\n";
        }
        out << over << " of " << m_order.size() << " over the bound\n";
    }

private:
    std::map<std::string, double> m_seconds;
    std::vector<std::string> m_order;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--serve-mail") == 0) {
        QCoreApplication app(argc, argv);
        return serveMail(std::atoi(argv[2]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::install();
    Theme::shared().setOverride(Appearance::Light);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
