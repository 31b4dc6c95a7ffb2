// SPDX-License-Identifier: MIT
// The signed-in window, offscreen, against the stand-in started as a process of its own with a demo
// ledger of a given size: what the activation and the day-long poll benchmarks drive. The window's
// clock is the benchmark's to move, so that "30 s later" takes no 30 s. The stand-in runs apart, as
// the backend does in use, so that its threads, heaps and caches stay out of this process's figures.
#pragma once

#include "app/finance/dashboard/FinanceWidget.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/KitStyle.h"
#include "app/kit/theme/Theme.h"
#include "app/shell/ContentView.h"
#include "app/shell/KAgentAppRuntime.h"
#include "app/shell/KovaltRootView.h"
#include "app/shell/MainWindow.h"
#include "app/shell/RightDashboard.h"
#include "app/time/dashboard/TimeWidget.h"
#include "core/Clock.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/finance/FinanceStore.h"
#include "core/store/WidgetCache.h"
#include "platform/ServiceManager.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <stdexcept>

#include <signal.h>
#include <sys/prctl.h>

namespace kovalt::bench {

//! A clock that moves only when told.
class MovableClock final : public Clock {
public:
    QDateTime now() const override { return m_now; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now = QDateTime::currentDateTimeUtc();
};

//! Requests the REST client has ended (it logs one line per request as it ends).
inline std::atomic<long> g_requests{0};
inline QtMessageHandler g_previousHandler = nullptr;

inline void countRequests(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (context.category && qstrcmp(context.category, "kovalt.client") == 0) {
        ++g_requests;
        return;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

//! CPU time of the calling thread, in seconds.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

//! A line of /proc/<pid>/status in MB ("VmRSS", "RssAnon"); this process's by default.
inline double statusMB(const char* key, qint64 pid = 0)
{
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

//! `orvane-standin` seeded with the demo, on free ports, stopped with the object.
class StandinProcess {
public:
    StandinProcess(const QString& dataDir, std::int64_t transactions, const QByteArray& password,
                   const QByteArray& relayToken)
    {
        // Secrets travel in files, as `scripts/run` passes them, never on the command line.
        const QString passwordFile = dataDir + QStringLiteral(".password");
        const QString relayTokenFile = dataDir + QStringLiteral(".relay-token");
        writeSecret(passwordFile, password);
        writeSecret(relayTokenFile, relayToken);
        QStringList args{QStringLiteral("--data"), dataDir, QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--relay-port"), QStringLiteral("0"), QStringLiteral("--seed"),
                         QStringLiteral("demo"), QStringLiteral("--demo-password-file"), passwordFile,
                         QStringLiteral("--relay-token-file"), relayTokenFile};
        if (transactions > 0)
            args << QStringLiteral("--transactions") << QString::number(transactions);
        m_process.setProgram(QStringLiteral(KOVALT_STANDIN_EXE));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Ends with the benchmark, even when the benchmark is killed.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_process.start();
        if (!m_process.waitForStarted())
            throw std::runtime_error("the stand-in did not start: " + m_process.errorString().toStdString());
        // It prints its addresses once it serves; seeding a large ledger comes first.
        const QDeadlineTimer deadline(std::chrono::minutes(10));
        const QByteArray prefix = "backend: ";
        while (m_baseUrl.isEmpty()) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
                throw std::runtime_error("the stand-in did not print its address");
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith(prefix))
                    m_baseUrl = QString::fromUtf8(line.mid(prefix.size()));
            }
        }
    }
    ~StandinProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10'000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    QString baseUrl() const { return m_baseUrl; }
    int port() const { return QUrl(m_baseUrl).port(); }
    qint64 pid() const { return m_process.processId(); }

private:
    static void writeSecret(const QString& path, const QByteArray& secret)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ||
            file.write(secret + '\n') != secret.size() + 1)
            throw std::runtime_error("cannot write " + path.toStdString());
    }

    QProcess m_process;
    QString m_baseUrl;
};

class WindowSession {
public:
    //! `transactions`: the demo ledger's size (0: the demo's own month).
    explicit WindowSession(std::int64_t transactions)
    {
        qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (m_home.path() + QStringLiteral("/cache")).toUtf8());
        // Every request the client ends is logged at debug level, and counted here.
        QLoggingCategory::setFilterRules(QStringLiteral("kovalt.client.debug=true"));
        if (!g_previousHandler)
            g_previousHandler = qInstallMessageHandler(countRequests);

        m_server = std::make_unique<StandinProcess>(m_home.path() + QStringLiteral("/standin"), transactions,
                                                    QByteArrayLiteral("bench-pass"), QByteArrayLiteral("bench-relay"));
        httplib::Client login("127.0.0.1", m_server->port());
        const auto reply = login.Post("/auth/login", R"({"username":"owner","password":"bench-pass"})", "application/json");
        if (!reply || reply->status != 200)
            throw std::runtime_error("the demo owner could not sign in");
        const QString token = QString::fromStdString(nlohmann::json::parse(reply->body)["token"].get<std::string>());
        test::await(m_credentials.storeUser(QStringLiteral("owner"), token, QStringLiteral("林知远"), true));

        OrvaneAPIClientOptions c;
        c.baseURL = QUrl(m_server->baseUrl());
        c.credentials = &m_credentials;
        c.transferTimeout = std::chrono::seconds(120);
        m_client = std::make_unique<OrvaneAPIClient>(std::move(c));
        m_runtime = std::make_unique<KAgentAppRuntime>(AppStateOptions{m_client.get(), &m_credentials, &m_clock});
        RootViewOptions options;
        options.clock = &m_clock;
        options.credentials = &m_credentials;
        options.activityBar.services = &m_services;
        options.activityBar.healthFile = m_home.path() + QStringLiteral("/no-agent/health.json");
        options.updates.services = &m_services;
        m_window = std::make_unique<MainWindow>(*m_runtime, options);
        m_window->resize(1100, 720);
        m_window->show();
        const bool loaded = test::waitUntil(
            [&] {
                return root() && m_runtime->bootstrapFinished() && !appState().finance().transactions().empty() &&
                       appState().finance().ledgerCursor() && m_client->requestsInFlight() == 0;
            },
            std::chrono::seconds(300));
        if (!loaded)
            throw std::runtime_error("the window did not load the ledger");
        settle();
    }
    ~WindowSession()
    {
        if (KovaltRootView* r = root()) {
            m_window->hide();
            test::waitUntil([&] { return !r->activityBar().refreshInFlight() && m_client->requestsInFlight() == 0; });
        }
        m_window.reset();
        m_runtime.reset();
        // A snapshot still on its way into the home would make it again once it is gone.
        WidgetCache::finishJobs();
        m_client.reset();
        m_server.reset();
    }

    AppState& appState() { return m_runtime->appState(); }
    KovaltRootView* root() const { return m_window->contentView()->rootView(); }
    OrvaneAPIClient& client() { return *m_client; }
    const StandinProcess& standin() const { return *m_server; }
    MovableClock& clock() { return m_clock; }

    //! Waits until nothing is in flight, then lets the event loop run out.
    bool waitIdle(std::chrono::milliseconds limit = std::chrono::seconds(120))
    {
        // The wait ends in the pass that saw nothing in flight, and a timer of that same pass may
        // send a request (the window's own polls): that is no hang, so it waits again.
        const QDeadlineTimer deadline(limit);
        bool idle = false;
        while (!idle && !deadline.hasExpired()) {
            idle = test::waitUntil([&] { return m_client->requestsInFlight() == 0; },
                                   std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1)));
        }
        settle();
        return idle;
    }

    //! One round of the chat poll, as its 8 s timer would start it.
    bool pollChat()
    {
        ChatAgentPoller& poller = root()->chatPoller();
        const int before = poller.rounds();
        poller.endWait();
        return test::waitUntil([&] { return poller.rounds() > before && poller.waiting(); }, std::chrono::seconds(60));
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<StandinProcess> m_server;
    test::MemorySecretStore m_secrets;
    KeychainStore m_credentials{m_secrets, QStringLiteral("127.0.0.1")};
    MovableClock m_clock;
    ServiceManager m_services{[](const QString&, const QStringList&) { return 1; }, m_home.path() + QStringLiteral("/units")};
    std::unique_ptr<OrvaneAPIClient> m_client;
    std::unique_ptr<KAgentAppRuntime> m_runtime;
    std::unique_ptr<MainWindow> m_window;
};

//! The window's look as the application sets it up: its style and fonts, in the light appearance.
inline void installWindowLook()
{
    KitStyle::install();
    Fonts::install();
    Theme::shared().setOverride(Appearance::Light);
}

} // namespace kovalt::bench
