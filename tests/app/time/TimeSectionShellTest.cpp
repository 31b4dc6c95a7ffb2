// SPDX-License-Identifier: MIT
#include "app/time/TimeBanners.h"
#include "core/time/TimePendingPromptMemoryStore.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace kovalt::test {
namespace {

using StatusRow = TimeSectionShellModel::StatusRow;

QByteArray captured(int id, const char* date, const char* start, const char* end, const char* activity, double minutes)
{
    return QStringLiteral(R"({"id":%1,"date":"%2","start_time":"%3","end_time":"%4","duration_min":%5,"activity":"%6",)"
                          R"("source":"tarnix","confirmed":0})")
        .arg(id)
        .arg(QLatin1String(date), QLatin1String(start), QLatin1String(end))
        .arg(minutes)
        .arg(QString::fromUtf8(activity))
        .toUtf8();
}

//! Three sends of one 65-minute segment today, one of yesterday that ended after the shell opened
//! (it ran past midnight), one of yesterday that ended before, and one of the day before yesterday.
QByteArray pendingList()
{
    return "[" + captured(11, "2025-03-12", "10:00", "11:05", "Xcode", 65) + "," +
        captured(12, "2025-03-12", "10:00", "11:05", "Xcode", 65) + "," +
        captured(13, "2025-03-12", "10:00", "11:05", "Xcode", 65) + "," +
        captured(21, "2025-03-11", "23:00", "12:30", "Safari", 810) + "," +
        captured(22, "2025-03-11", "20:00", "21:00", "微信", 60) + "," +
        captured(31, "2025-03-10", "09:00", "10:00", "Notes", 60) + "]";
}

QCoro::Task<void> timeLoadThenMark(QCoro::Task<void> load, bool& done)
{
    co_await load;
    done = true;
}

std::size_t requestsTo(const FakeServer& server, const QByteArray& method, const QByteArray& path)
{
    std::size_t n = 0;
    for (const ReceivedRequest& r : server.requests())
        n += r.method == method && r.path == path ? 1 : 0;
    return n;
}

QLabel* pendingTitle(TimeSectionShell& shell)
{
    return shell.findChild<QLabel*>(QStringLiteral("timePendingPromptTitle"));
}

bool pendingBannerShown(TimeSectionShell& shell)
{
    auto* banner = shell.findChild<QWidget*>(QStringLiteral("timePendingPromptBanner"));
    return banner && banner->isVisibleTo(&shell);
}

TEST_F(TimeShellFakeTest, PendingBandCountsTodayHistoryAndReplays)
{
    std::atomic<int> lists{0};
    server.on("GET", "/time/list", [&](const ReceivedRequest& request) {
        EXPECT_EQ(request.query, "confirmed=0&limit=200");
        return ++lists == 1 ? FakeReply::json(pendingList()) : FakeReply::json(R"({"detail":"维护中"})", 503);
    });
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShell& shell = *parts.shell;
    shell.show();
    WAIT_TRUE(pendingBannerShown(shell), 5000);
    EXPECT_EQ(pendingTitle(shell)->text(), QString::fromUtf16(u"今日 1 段 · 1h5m · 历史 1 段 · 重复 2 · 待确认"));
    std::vector<std::int64_t> unique;
    for (const TimeEntry& e : shell.model().uniquePendingPromptEntries())
        unique.push_back(e.id);
    EXPECT_EQ(unique, (std::vector<std::int64_t>{11, 21})); // what the prompt sheet lists
    timeShots(shell, QStringLiteral("band-pending"), QSize(800, 160));

    // A failed list keeps the band as it was.
    await(shell.model().loadPendingEntries());
    EXPECT_GE(lists.load(), 2);
    EXPECT_TRUE(pendingBannerShown(shell));
    EXPECT_EQ(shell.model().pendingPromptEntries().size(), 4u);

    // Snoozing marks every id, replays included, in the account's own settings group.
    QSettings settings; // one file for the whole test program: start from no marks
    settings.remove(QStringLiteral("users/owner/time.pending.prompted.ids.v7"));
    shell.model().snoozePendingPrompt();
    EXPECT_TRUE(settings.contains(QStringLiteral("users/owner/time.pending.prompted.ids.v7")));
    EXPECT_FALSE(settings.contains(QStringLiteral("time.pending.prompted.ids.v7")));
    const TimeEntryIDSet prompted =
        TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("owner")).promptedIDs(clock.now());
    EXPECT_EQ(prompted, (TimeEntryIDSet{11, 12, 13, 21}));

    // Clicking the banner asks the host for the prompt sheet.
    QSignalSpy requested(&shell.model(), &TimeSectionShellModel::pendingPromptRequested);
    QTest::mouseClick(shell.findChild<QWidget*>(QStringLiteral("timePendingPromptBanner")), Qt::LeftButton);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_TRUE(shell.model().showingPendingPrompt());
}

TEST_F(TimeShellFakeTest, SheetEditsReplaceTheListAndAnEmptyListWritesNothing)
{
    server.on("GET", "/time/list", FakeReply::json(pendingList()));
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShellModel& model = parts.shell->model();
    await(model.loadPendingEntries());
    ASSERT_EQ(model.pendingPromptEntries().size(), 4u);

    // The sheet drops entry 11: its replays go with it.
    std::vector<TimeEntry> kept = model.uniquePendingPromptEntries();
    kept.erase(kept.begin());
    model.setUniquePendingPromptEntries(kept);
    ASSERT_EQ(model.pendingPromptEntries().size(), 1u);
    EXPECT_EQ(model.pendingPromptEntries().front().id, 21);
    EXPECT_EQ(model.todayPendingCount(), 0);
    EXPECT_EQ(model.historyPendingCount(), 1);

    model.setUniquePendingPromptEntries({});
    QSettings settings; // one file for the whole test program: start from no marks
    settings.remove(QStringLiteral("users/owner/time.pending.prompted.ids.v7"));
    model.snoozePendingPrompt();
    EXPECT_FALSE(settings.contains(QStringLiteral("users/owner/time.pending.prompted.ids.v7")));
    EXPECT_FALSE(parts.shell->band()->isVisibleTo(parts.shell.get()));

    // The sheet's change reloads the list and tells the screen.
    model.pendingPromptDidChange();
    EXPECT_EQ(parts.mutations, 1);
    WAIT_EQ(model.pendingPromptEntries().size(), 4u, 5000);
}

TEST_F(TimeShellFakeTest, OnlyTheLastStartedLoadApplies)
{
    Gate gate;
    const FakeServer::Handler held = gate.hold(FakeReply::json(pendingList()));
    std::atomic<int> lists{0};
    server.on("GET", "/time/list", [&](const ReceivedRequest& request) {
        if (++lists == 1)
            return held(request);
        return FakeReply::json("[" + captured(40, "2025-03-12", "08:00", "08:30", "Mail", 30) + "]");
    });
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShellModel& model = parts.shell->model();
    bool firstDone = false;
    auto first = timeLoadThenMark(model.loadPendingEntries(), firstDone);
    // The second load starts once the first one's request is at the server, and answers first.
    WAIT_TRUE(server.requests().size() == 1, 5000);
    await(model.loadPendingEntries());
    gate.open();
    WAIT_TRUE(firstDone, 5000);
    ASSERT_EQ(model.pendingPromptEntries().size(), 1u);
    EXPECT_EQ(model.pendingPromptEntries().front().id, 40);
}

// The banner follows a batch run on the same screen at once, not at the next 30 s poll.
TEST_F(TimeShellFakeTest, ATimeWriteReadsThePendingListAgainWhileShown)
{
    std::atomic<bool> confirmed{false};
    server.on("GET", "/time/list", [&](const ReceivedRequest&) {
        return FakeReply::json(confirmed ? "[" + captured(40, "2025-03-12", "08:00", "08:30", "Mail", 30) + "]"
                                         : pendingList());
    });
    server.on("PATCH", "/time/11", [&](const ReceivedRequest&) {
        confirmed = true;
        return FakeReply::json(R"({"ok":true})");
    });
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShellModel& model = parts.shell->model();
    model.appear();
    WAIT_TRUE(model.todayPendingCount() == 1 && model.historyPendingCount() == 1, 5000);

    await(app->time().confirmSegment(11, 2, std::nullopt));
    WAIT_TRUE(model.pendingPromptEntries().size() == 1 && model.pendingPromptEntries().front().id == 40, 5000);

    // Hidden, a write reads nothing: the next appearance does.
    model.disappear();
    const std::size_t lists = requestsTo(server, "GET", "/time/list");
    confirmed = false;
    await(app->time().confirmSegment(11, 2, std::nullopt));
    EXPECT_EQ(requestsTo(server, "GET", "/time/list"), lists);
}

// A screen can outlive the application state it reads (a window torn down piece by piece): once
// the state is gone the band polls nothing, and a reading that comes back later is dropped rather
// than applied over the state that went.
TEST_F(TimeShellFakeTest, OnceTheStateIsGoneNothingIsPolledOrApplied)
{
    server.on("GET", "/time/list", FakeReply::json("[]"));
    writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("fresh"), clock.now()));
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShellModel& model = parts.shell->model();
    parts.shell->show();
    WAIT_TRUE(model.agentHealth() && requestsTo(server, "GET", "/time/list") == 1 && client->requestsInFlight() == 0, 5000);
    ASSERT_TRUE(model.isActive());

    // The reading runs on the shared workers, every one of them held busy here: it stays under way
    // until the gate opens. (Left free, a worker can read the small file before the call returns.)
    Gate gate;
    QThreadPool* workers = QThreadPool::globalInstance();
    QSemaphore held;
    for (int i = 0; i < workers->maxThreadCount(); ++i)
        workers->start([wait = gate.waiter(), &held] {
            held.release();
            wait();
        });
    held.acquire(workers->maxThreadCount());
    auto reading = model.refreshHealth();
    ASSERT_FALSE(reading.isReady());
    QSignalSpy changes(&model, &TimeSectionShellModel::changed);
    // The state goes at once, without turning the event loop, which could deliver the reading first.
    app.reset();
    EXPECT_FALSE(model.isActive()) << "the polls stop with the state";
    gate.open();
    await(std::move(reading));
    EXPECT_EQ(changes.count(), 0) << "the reading is not applied";
}

TEST_F(TimeShellFakeTest, AFailedStopShowsItsMessage)
{
    server.on("GET", "/time/current",
              FakeReply::json(R"({"active":true,"activity":"写代码","start_time":"2025-03-12T10:25:00+11:00"})"));
    server.on("POST", "/time/stop", FakeReply::json(R"({"detail":"计时器已被另一台设备结束"})", 409));
    server.on("GET", "/time/list", FakeReply::json("[]"));
    await(app->time().refreshCurrent());
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShell& shell = *parts.shell;
    shell.show();
    ASSERT_EQ(shell.model().statusRow(), StatusRow::InProgress);
    EXPECT_EQ(shell.findChild<QLabel*>(QStringLiteral("timeInProgressElapsed"))->text(), QString::fromUtf16(u"已进行 1h35m"));

    QTest::mouseClick(shell.findChild<QAbstractButton*>(QStringLiteral("timeInProgressStopButton")), Qt::LeftButton);
    EXPECT_EQ(parts.mutations, 1);
    auto* error = shell.findChild<QLabel*>(QStringLiteral("timeInProgressError"));
    WAIT_TRUE(error->isVisibleTo(&shell), 5000);
    EXPECT_TRUE(error->text().startsWith(QString::fromUtf16(u"结束失败：")));
    EXPECT_GT(error->text().size(), 5);
    EXPECT_EQ(shell.model().statusRow(), StatusRow::InProgress); // the timer is back
    timeShots(shell, QStringLiteral("band-stop-failed"), QSize(800, 200));
}

TEST_F(TimeShellStandinTest, RunningTimerStopsThroughTheStore)
{
    await(app->time().refreshCurrent());
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShell& shell = *parts.shell;
    // Cached days around today go; others stay.
    for (const char* day : {"2025-03-09", "2025-03-11", "2025-03-12", "2025-03-13"})
        parts.cache.storeEntries({}, QString::fromLatin1(day));
    shell.show();
    ASSERT_EQ(shell.model().statusRow(), StatusRow::InProgress);
    EXPECT_EQ(shell.findChild<QLabel*>(QStringLiteral("timeInProgressTitle"))->text(), QString::fromUtf16(u"正在：写代码"));
    EXPECT_EQ(shell.findChild<QLabel*>(QStringLiteral("timeInProgressElapsed"))->text(), QString::fromUtf16(u"已进行 40m"));
    // The demo's captured segments of today and yesterday raise the pending band.
    WAIT_TRUE(pendingBannerShown(shell), 5000);
    timeShots(shell, QStringLiteral("band-running"), QSize(800, 240));

    QTest::mouseClick(shell.findChild<QAbstractButton*>(QStringLiteral("timeInProgressStopButton")), Qt::LeftButton);
    EXPECT_EQ(parts.mutations, 1);
    EXPECT_NE(shell.model().statusRow(), StatusRow::InProgress);
    EXPECT_FALSE(parts.cache.entries(QStringLiteral("2025-03-11")));
    EXPECT_FALSE(parts.cache.entries(QStringLiteral("2025-03-12")));
    EXPECT_FALSE(parts.cache.entries(QStringLiteral("2025-03-13")));
    EXPECT_TRUE(parts.cache.entries(QStringLiteral("2025-03-09")));
    WAIT_TRUE(app->time().currentMutationInFlight() == 0, 5000);
    await(app->time().refreshCurrent());
    ASSERT_TRUE(app->time().current());
    EXPECT_FALSE(app->time().current()->active); // the stand-in stopped it
}

TEST_F(TimeShellStandinTest, CaptureLineOnlyForAFreshTrustedReading)
{
    // The demo timer runs; with it stopped only the reading decides the line.
    app->time().stop(std::nullopt);
    WAIT_TRUE(app->time().currentMutationInFlight() == 0, 5000);
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShell& shell = *parts.shell;
    TimeSectionShellModel& model = shell.model();
    shell.show();
    EXPECT_EQ(model.statusRow(), StatusRow::None); // no status file yet
    struct Case {
        const char* state;
        StatusRow row;
    };
    const Case cases[] = {{"fresh", StatusRow::AutoCapture},
                          {"stale", StatusRow::None},
                          {"untrusted", StatusRow::None},
                          {"away", StatusRow::AutoCapture}};
    for (const Case& c : cases) {
        writeTimeHealth(healthFile(), timeHealthJson(QString::fromLatin1(c.state), clock.now()));
        await(model.refreshHealth());
        EXPECT_EQ(model.statusRow(), c.row) << c.state;
        auto* title = shell.findChild<QLabel*>(QStringLiteral("timeAutoCaptureTitle"));
        EXPECT_EQ(title->isVisibleTo(&shell), c.row == StatusRow::AutoCapture) << c.state;
        if (QString::fromLatin1(c.state) == QLatin1String("fresh")) {
            EXPECT_EQ(title->text(), QString::fromUtf16(u"自动采集中：Visual Studio Code"));
        }
        if (c.row == StatusRow::AutoCapture)
            timeShots(shell, QStringLiteral("band-capture-") + QString::fromLatin1(c.state), QSize(800, 240));
    }
    // The fresh reading goes stale as time passes: the band judges it again at the next read.
    writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("fresh"), clock.now()));
    await(model.refreshHealth());
    clock.advance(300);
    await(model.refreshHealth());
    EXPECT_EQ(model.statusRow(), StatusRow::None);
}

TEST_F(TimeShellStandinTest, PollingRunsOnlyWhileShown)
{
    makeTimeShell(parts, *app, clock, healthFile());
    TimeSectionShellModel& model = parts.shell->model();
    EXPECT_FALSE(model.isActive());
    parts.shell->show();
    EXPECT_TRUE(model.isActive());
    WAIT_TRUE(!model.pendingPromptEntries().empty(), 5000);
    parts.shell->hide();
    EXPECT_FALSE(model.isActive());
    // A later sign-in of another account drops this account's list.
    signIn(QStringLiteral("member"));
    EXPECT_TRUE(model.pendingPromptEntries().empty());
}

} // namespace
} // namespace kovalt::test
