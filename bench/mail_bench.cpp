// SPDX-License-Identifier: MIT
// The mail detail pane opening mails, offscreen, against a local backend: the time from selecting
// a mail to its document painted (its own colour at the top of the mail).
//   firstOpen: a new pane in a process whose web engine has not yet started, then the first mail
//              (the engine starts once per process: run the program once per figure);
//   nextOpen:  the pane up, the next of ten mails of 20 KB and one newsletter of 1 MB in turn,
//              each loaded from the backend the first time and from the store's cache after.
//              For the newsletter, beside its first screen (`newsletter_1MB_ms`, the slowest):
//              `newsletter_whole_ms`, the median time until it loaded whole and the view's height
//              settled; `newsletter_tall_ms`, until the view first stood at its full height; and
//              `newsletter_first_px`, the view's height when its first screen was painted.
// `rss_before_MB` and `rss_MB` are the resident memory before the pane and at the end (the web
// engine's own processes not included).
// Goals: the next mail ≤ 250 ms, the newsletter's first screen ≤ 250 ms and whole at its height
// ≤ 1 s, the process ≤ 250 MB at the end.
//
//   for i in 1 2 3 4 5; do build/release/bench/mail_bench --benchmark_filter=firstOpen; done
//   build/release/bench/mail_bench --benchmark_filter=nextOpen --benchmark_repetitions=5
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Theme.h"
#include "app/mail/detail/MailBodyView.h"
#include "app/mail/detail/MailDetailPane.h"
#include "bench/WebPaint.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/mail/MailStore.h"
#include "core/store/WidgetCache.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace kovalt;

const QString kAccount = QStringLiteral("bench");
constexpr int kMails = 11; // the last is the 1 MB newsletter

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

QColor marker(int index)
{
    return QColor::fromHsv((index * 33) % 360, 200, 200);
}

std::string mailOf(int index)
{
    const std::size_t bytes = index == kMails - 1 ? 1024 * 1024 : 20 * 1024;
    std::string rows;
    for (int i = 0; rows.size() < bytes; ++i)
        rows += "<tr><td>第 " + std::to_string(i) + " 条</td><td>Qt 周刊 weekly</td><td>https://example.invalid/" +
                std::to_string(i) + "</td></tr>";
    const std::string html = "<div style=\"height:60px;background:" + marker(index).name().toStdString() +
                             "\"></div><table>" + rows + "</table>";
    const nlohmann::json mail{{"id", index + 1},       {"source", "gmail"},        {"kind", "newsletter"},
                              {"sender", "Qt 周刊"},   {"sender_addr", "w@x.invalid"}, {"title", "第 " + std::to_string(index) + " 期"},
                              {"snippet", "本期"},     {"received_at", "2026-03-09T09:00:00Z"},
                              {"status", "read"},      {"is_ad", false},            {"html_body", html},
                              {"ai_analysis", {{"summary", "简报。"}, {"type", "newsletter"}, {"action_required", false}, {"priority", "low"}}}};
    return mail.dump();
}

class MailBackend {
public:
    MailBackend()
    {
        for (int i = 0; i < kMails; ++i)
            m_mails.push_back(mailOf(i));
        m_server.Get(R"(/mail/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            const int id = std::stoi(request.matches[1]);
            if (id >= 1 && id <= kMails)
                response.set_content(m_mails[std::size_t(id - 1)], "application/json");
            else
                response.status = 404;
        });
        // As the stand-in answers: a reply leaves in more than one write, and with Nagle on each
        // waits for the client's delayed acknowledgement (tens of milliseconds a request).
        m_server.set_tcp_nodelay(true);
        // And uncompressed, as the stand-in answers too: for a client that accepts brotli the
        // library compresses at its slowest setting, 1.7 s of this process's time for the 1 MB
        // newsletter, which the time to show it counted as the client's.
        m_server.set_pre_routing_handler([](const httplib::Request& request, httplib::Response&) {
            const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::yield();
    }
    ~MailBackend()
    {
        m_server.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

private:
    std::vector<std::string> m_mails;
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

//! When the mail view first stood at its full height, in milliseconds on `clock`.
class HeightClock : public QObject {
public:
    HeightClock(MailHTMLView& view, const QElapsedTimer& clock) : m_clock(clock) { view.installEventFilter(this); }
    const std::optional<double>& reached() const { return m_reached; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !m_reached &&
            static_cast<QWidget*>(watched)->height() == MailHTMLView::kMaxHeight)
            m_reached = double(m_clock.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    const QElapsedTimer& m_clock;
    std::optional<double> m_reached;
};

struct Reader {
    Reader()
    {
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        test::await(credentials.storeUser(kAccount, QStringLiteral("token"), QStringLiteral("林知远"), true));
        OrvaneAPIClientOptions c;
        c.baseURL = backend.url();
        c.credentials = &credentials;
        client = std::make_unique<OrvaneAPIClient>(c);
        store = std::make_unique<MailStore>(StoreContext{client.get(), &clock, UserScope{kAccount, 0}});
        rssBefore = residentMB();
        pane = std::make_unique<MailDetailPane>(*store);
        pane->resize(860, 900);
        pane->show();
        watch = std::make_unique<bench::WebPaintWatch>(*pane->bodyView()->htmlView());
    }
    ~Reader()
    {
        pane.reset();
        test::waitUntil([&] { return client->requestsInFlight() == 0; });
        store.reset();
        // A snapshot still on its way into the home would make it again once it is gone.
        WidgetCache::finishJobs();
    }
    //! Selects mail `index` and waits until its document is painted; false when not within 30 s.
    bool open(int index)
    {
        pane->setMailId(index + 1);
        return test::waitUntil(
            [&] {
                MailHTMLView* html = pane->bodyView()->htmlView();
                return html->isVisible() && watch->shows(marker(index), QPoint(20, 20));
            },
            std::chrono::seconds(30));
    }
    //! Waits until the mail shown has loaded whole and the view stands at its height; false when
    //! it had not within 4 minutes.
    bool settled()
    {
        return test::waitUntil([&] { return pane->bodyView()->htmlView()->heightSettled(); }, std::chrono::minutes(4));
    }

    QTemporaryDir home;
    MailBackend backend;
    test::MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    std::unique_ptr<OrvaneAPIClient> client;
    test::TestClock clock{QDateTime(QDate(2026, 3, 10), QTime(10, 0), QTimeZone::utc())};
    std::unique_ptr<MailStore> store;
    std::unique_ptr<MailDetailPane> pane;
    std::unique_ptr<bench::WebPaintWatch> watch;
    double rssBefore = 0;
};

void firstOpen(benchmark::State& state)
{
    for (auto _ : state) {
        Reader reader;
        QElapsedTimer timer;
        timer.start();
        const bool shown = reader.open(0);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["rss_before_MB"] = reader.rssBefore;
        state.counters["rss_MB"] = residentMB();
        if (!shown) {
            state.SkipWithError("the mail was not painted");
            return;
        }
    }
}
BENCHMARK(firstOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void nextOpen(benchmark::State& state)
{
    Reader reader;
    if (!reader.open(0)) {
        state.SkipWithError("the first mail was not painted");
        return;
    }
    MailHTMLView& html = *reader.pane->bodyView()->htmlView();
    int next = 1;
    double largest = 0;
    std::vector<double> whole;
    std::vector<double> tall;
    std::vector<double> firstHeight;
    for (auto _ : state) {
        const int index = next;
        next = (next + 1) % kMails;
        const bool newsletter = index == kMails - 1;
        QElapsedTimer timer;
        timer.start();
        HeightClock height(html, timer);
        const bool shown = reader.open(index);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!shown) {
            state.SkipWithError("a mail was not painted");
            return;
        }
        if (newsletter) {
            largest = std::max(largest, seconds * 1000);
            firstHeight.push_back(html.height());
        }
        // The mail shown loads whole before the next is opened: the end of its load is no figure of
        // the next one.
        if (!reader.settled()) {
            state.SkipWithError("a mail had not loaded whole within 4 minutes");
            return;
        }
        if (newsletter) {
            whole.push_back(double(timer.nsecsElapsed()) / 1e6);
            tall.push_back(height.reached().value_or(0));
        }
    }
    state.counters["newsletter_1MB_ms"] = largest;
    state.counters["newsletter_whole_ms"] = bench::median(whole);
    state.counters["newsletter_tall_ms"] = bench::median(tall);
    state.counters["newsletter_first_px"] = bench::median(firstHeight);
    state.counters["rss_before_MB"] = reader.rssBefore;
    state.counters["rss_MB"] = residentMB();
}
BENCHMARK(nextOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(33);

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
