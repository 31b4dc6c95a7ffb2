// SPDX-License-Identifier: MIT
// The dashboard time card against a scripted server and against the stand-in: the reload and its
// snapshot per account and Melbourne day, failed and overtaken reloads, the restart button, the
// prompt sheet and the snooze, with screenshots of each state.
#include "app/time/dashboard/TimeWidget.h"
#include "app/kit/buttons/Buttons.h"
#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"
#include "core/store/WidgetCache.h"
#include "core/time/TimePendingPromptMemoryStore.h"
#include "tests/app/ShownToolTip.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/core/time/TimeRulesCases.h"
#include "tests/support/Async.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QAction>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>

namespace kovalt::test {
namespace {

using Cache = TimeWidgetModel::Cache;

// The literals here hold Chinese text, so they are decoded as UTF-8 explicitly.
QString cardText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds a confirmed entry with source "app". The hours are always 09:00 to 10:00 while the
// minutes are passed apart, so a sleep entry can count 420 minutes without its hours matching; the
// tests look at the date, the id, the category and the minutes.
TimeEntry confirmedOn(std::int64_t id, const char* date, const char* activity, double minutes, std::int64_t category)
{
    return withCategory(confirmedEntry(withSource(seg(id, date, "09:00", "10:00", activity, minutes), "app")), category);
}

// The ids match the category numbers given to confirmedOn: 1 for work and 10 for sleep. Category
// 10 has no value_dim at all, which lets a test cover a day without any rated time.
QByteArray categoriesJson()
{
    return R"([{"id":1,"name":"工作","value_dim":"推进"},{"id":7,"name":"娱乐","value_dim":"消遣"},)"
           R"({"id":10,"name":"睡觉"}])";
}

//! The visible label of that name inside `root`, or null (replaced blocks wait hidden for deletion).
QLabel* shown(QWidget& root, const char* name)
{
    // isVisibleTo asks whether the label would show if `root` did, so a label hidden itself or by
    // a parent below `root` is passed over.
    for (QLabel* label : root.findChildren<QLabel*>(QString::fromLatin1(name)))
        if (label->isVisibleTo(&root))
            return label;
    return nullptr;
}

// A missing label and an empty one both give an empty string. Comparing with a text that is not
// empty therefore also proves that the label is there.
QString shownText(QWidget& root, const char* name)
{
    QLabel* label = shown(root, name);
    return label ? label->text() : QString();
}

// The same search for any widget type. findChildren also matches subclasses, so asking for QWidget
// finds a block by its object name whatever its concrete class is.
template <class T>
T* shownChild(QWidget& root, const char* name)
{
    for (T* child : root.findChildren<T*>(QString::fromLatin1(name)))
        if (child->isVisibleTo(&root))
            return child;
    return nullptr;
}

// The width is fixed first and the events are processed next, so that sizeHint gives the height of
// the finished layout at that width. Taken earlier, the height could belong to another state of
// the card.
void cardShots(TimeWidget& card, const QString& name)
{
    card.setFixedWidth(TimeWidget::kWidth);
    QApplication::processEvents();
    timeShots(card, QStringLiteral("TimeWidget-") + name, QSize(TimeWidget::kWidth, card.sizeHint().height()));
}

//! The device runs in another zone for the life of the value.
class DeviceZone {
public:
    explicit DeviceZone(const char* zone) : m_old(qgetenv("TZ"))
    {
        // Changing the variable alone is not enough: tzset makes the C library read TZ again. The
        // setting holds for the whole process, so the value should live only as long as the test
        // that needs it.
        qputenv("TZ", zone);
        tzset();
    }
    ~DeviceZone()
    {
        qputenv("TZ", m_old);
        tzset();
    }

private:
    QByteArray m_old;
};

// Fixture for the tests in which each answer is scripted. Cards and models get the test's clock
// and health file through options(), so neither the real date nor a real collector on the machine
// has a say.
class TimeWidgetFake : public TimeShellFakeTest {
protected:
    TimeWidgetOptions options()
    {
        TimeWidgetOptions o;
        o.clock = &clock;
        o.healthFile = healthFile();
        return o;
    }
    //! The two lists and the categories; the confirmed list answers `confirmed`.
    void script(std::vector<TimeEntry> confirmed, std::vector<TimeEntry> unconfirmed)
    {
        // One handler serves both lists and tells them apart by the query; whatever lacks
        // confirmed=1 gets the unconfirmed entries. The lists are captured by value because the
        // handler outlives this call. Calling script again in the middle of a test changes what
        // the next reload sees.
        server.on("GET", "/time/list", [confirmed, unconfirmed](const ReceivedRequest& request) {
            return FakeReply::json(encode(request.query.contains("confirmed=1") ? confirmed : unconfirmed));
        });
        server.on("GET", "/time/categories", FakeReply::json(categoriesJson()));
    }
    // Waits for the model and the client both to be idle. The condition also holds before a reload
    // has begun, so a test that needs the result waits for lastFetched, error or the data first.
    void settle(TimeWidgetModel& model)
    {
        WAIT_TRUE(!model.loading() && client->requestsInFlight() == 0, 5000);
    }
    // Snapshot writes still queued are finished here, before the base class is taken down.
    ~TimeWidgetFake() override { WidgetCache::finishJobs(); }
};

TEST_F(TimeWidgetFake, TodayFollowsMelbourneForTheFilterTheHeaderAndTheSnapshot)
{
    // 08:00 on Wednesday in Melbourne is still Tuesday evening in Berlin.
    const DeviceZone berlin("Europe/Berlin");
    // In March Melbourne is at UTC+11 and Berlin at UTC+1: 08:00 on the 12th is 21:00 UTC on the
    // 11th, or 22:00 in Berlin.
    clock.set(melbourneTime(QDate(2025, 3, 12), QTime(8, 0)));
    // Each list has one entry for either day. A filter going by the device's date would keep ids 2
    // and 11 instead of 1 and 10.
    script({confirmedOn(1, "2025-03-12", "写代码", 60, 1), confirmedOn(2, "2025-03-11", "睡觉", 420, 10)},
           {seg(10, "2025-03-12", "07:00", "07:40", "Xcode", 40), seg(11, "2025-03-11", "20:00", "21:00", "Notes", 60)});
    TimeWidget card(*app, options());
    card.show();
    WAIT_TRUE(card.model().lastFetched().has_value(), 5000);
    settle(card.model());

    std::vector<QByteArray> queries;
    for (const ReceivedRequest& r : server.requests())
        if (r.path == "/time/list")
            queries.push_back(r.query);
    // Both lists are asked at once, so they may arrive in either order; neither names a day.
    std::sort(queries.begin(), queries.end());
    // The exact comparison also shows that each list was asked for once. As no day is sent,
    // picking today's entries is the model's own work.
    EXPECT_EQ(queries, (std::vector<QByteArray>{"confirmed=0&limit=200", "confirmed=1&limit=1000"}));
    EXPECT_EQ(idsOf(card.model().data().todayEntries), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(idsOf(card.model().data().pendingEntries), (std::vector<std::int64_t>{10}));
    EXPECT_FALSE(card.model().fallbackLatestDate());
    EXPECT_EQ(card.dateLabel()->text(), cardText("2025-03-12"));

    // Read from the store and not from the model, to show that the reload saved the filtered list
    // together with its day. Entry 2 of the day before must not be in it.
    const std::optional<Cache> saved = WidgetCache::loadSync<Cache>(QStringLiteral("owner"), TimeWidgetModel::kCacheKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->date, std::optional<QString>(cardText("2025-03-12")));
    EXPECT_EQ(idsOf(saved->todayEntries), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(saved->categories.size(), 3u);

    // A new card shows the snapshot before any answer; on Melbourne's next day it starts empty.
    TimeWidgetModel again(*app, options());
    // No event loop runs between the construction and this check, so the entries can only come
    // from the snapshot. lastFetched stays empty, which tells stored data from fetched data.
    EXPECT_EQ(idsOf(again.data().todayEntries), (std::vector<std::int64_t>{1}));
    EXPECT_FALSE(again.lastFetched());
    // Five minutes past midnight in Melbourne is enough to make the snapshot old, although it is
    // still 13:05 UTC on the 12th. The categories go with the entries: an outdated snapshot is
    // dropped whole.
    clock.set(melbourneTime(QDate(2025, 3, 13), QTime(0, 5)));
    TimeWidgetModel nextDay(*app, options());
    EXPECT_TRUE(nextDay.data().todayEntries.empty());
    EXPECT_TRUE(nextDay.data().categories.empty());
}

TEST_F(TimeWidgetFake, SnapshotsWithoutADayAreIgnoredAndExtraKeysAreNot)
{
    // The cases are written straight into the snapshot file, because a snapshot saved by the model
    // would have the day and the categories in place.
    const std::optional<QString> file = WidgetCache::snapshotFile(QStringLiteral("owner"), TimeWidgetModel::kCacheKey);
    ASSERT_TRUE(file);
    const QByteArray entries = encode(std::vector<TimeEntry>{confirmedOn(1, "2025-03-12", "写代码", 60, 1)});
    struct Case {
        const char* name;
        QByteArray json;
        bool shows;
    };
    // All cases carry the same entry of the 12th, so only the keys around it decide. A snapshot
    // needs today's date and a categories list; an unknown key such as "v" does no harm.
    const std::vector<Case> cases = {
        {"no date", R"({"todayEntries":)" + entries + R"(,"categories":[]})", false},
        {"null date", R"({"date":null,"todayEntries":)" + entries + R"(,"categories":[]})", false},
        {"yesterday", R"({"date":"2025-03-11","todayEntries":)" + entries + R"(,"categories":[]})", false},
        {"no categories", R"({"date":"2025-03-12","todayEntries":)" + entries + "}", false},
        {"today with an extra key", R"({"date":"2025-03-12","todayEntries":)" + entries +
                                        R"(,"categories":[],"fallbackLatestDate":"2025-03-10","v":2})",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The helper takes any path and any bytes, so it serves for the snapshot file too.
        writeTimeHealth(*file, c.json);
        TimeWidgetModel model(*app, options());
        EXPECT_EQ(model.data().todayEntries.size(), c.shows ? 1u : 0u);
        // One flag covers both checks because only the accepted case has a fallbackLatestDate. The
        // model hands it on as stored, even beside entries of today.
        EXPECT_EQ(model.fallbackLatestDate().has_value(), c.shows);
    }
}

TEST_F(TimeWidgetFake, AFailedCategoriesReadStoresNothingAndShowsTheRedSymbol)
{
    // Atomic, so that the count holds whichever thread the server answers on.
    std::atomic<int> categoryReads{0};
    server.on("GET", "/time/list", [](const ReceivedRequest& request) {
        return FakeReply::json(encode(request.query.contains("confirmed=1")
                                          ? std::vector<TimeEntry>{confirmedOn(1, "2025-03-12", "写代码", 60, 1)}
                                          : std::vector<TimeEntry>{seg(10, "2025-03-12", "07:00", "07:40", "Xcode", 40)}));
    });
    server.on("GET", "/time/categories", [&](const ReceivedRequest&) {
        // The first read fails with 500 and later ones succeed. The lists answer properly both
        // times, so what the card lacks after the first reload is due to the categories alone.
        return ++categoryReads == 1 ? FakeReply::json(R"({"detail":"分类服务维护中"})", 500)
                                    : FakeReply::json(categoriesJson());
    });
    TimeWidget card(*app, options());
    card.show();
    WAIT_TRUE(card.model().error().has_value(), 5000);
    settle(card.model());
    // A reload counts as a whole: the two lists arrived, yet nothing of them is shown, no fetch
    // time is set and no snapshot is stored.
    EXPECT_TRUE(card.model().data().todayEntries.empty());
    EXPECT_TRUE(card.model().data().pendingEntries.empty());
    EXPECT_FALSE(card.model().lastFetched());
    EXPECT_FALSE(card.model().pendingPromptStatus());
    EXPECT_FALSE(WidgetCache::loadSync<Cache>(QStringLiteral("owner"), TimeWidgetModel::kCacheKey));
    ASSERT_TRUE(card.errorMark()->isVisibleTo(&card));
    const QString tip = shownToolTip(card.errorMark()->toolTip());
    EXPECT_TRUE(tip.startsWith(cardText("最近一次刷新失败："))) << tip.toStdString();
    // The tooltip is a fixed opening followed by the model's own error text, so both parts are
    // checked.
    EXPECT_TRUE(tip.contains(*card.model().error())) << tip.toStdString();
    EXPECT_EQ(shownText(card, "timeWidgetEmpty"), cardText("今天暂无记录"));
    cardShots(card, QStringLiteral("error"));

    // The next reload clears the symbol.
    QTest::mouseClick(card.refreshButton(), Qt::LeftButton);
    // Waiting for both matters: the error may be cleared before the new data is in, and
    // lastFetched is set only by a reload that succeeded.
    WAIT_TRUE(!card.model().error() && card.model().lastFetched(), 5000);
    settle(card.model());
    EXPECT_FALSE(card.errorMark()->isVisibleTo(&card));
    EXPECT_EQ(card.model().data().todayEntries.size(), 1u);
}

TEST_F(TimeWidgetFake, ARejectedTokenIsOnlyShownAndCallsOffTheReadsStillOut)
{
    // Holds back the categories answer, so that this read is surely still out when the 401
    // arrives.
    Gate gate;
    server.on("GET", "/time/list", [](const ReceivedRequest& request) {
        return request.query.contains("confirmed=1") ? FakeReply::json(R"({"detail":"token expired"})", 401)
                                                     : FakeReply::json("[]");
    });
    server.on("GET", "/time/categories", gate.hold(FakeReply::json(categoriesJson())));
    int authFailures = 0;
    // Counts the calls of the session-wide handler; the test expects none, as a failing card must
    // not act on the session by itself.
    app->time().setOnAuthFailure([&](const AuthFailure&) { ++authFailures; });
    TimeWidgetModel model(*app, options());
    model.refresh(true);
    // The categories stay held: the reload can only end once the failure called them off.
    WAIT_TRUE(!model.loading() && client->requestsInFlight() == 0, 5000);
    ASSERT_TRUE(model.error());
    // The model shows its own message here, not the "token expired" sent by the server.
    EXPECT_EQ(*model.error(), QStringLiteral("Bearer token 失效，请重新输入"));
    EXPECT_EQ(authFailures, 0) << "the card only shows an authentication failure";
    EXPECT_FALSE(model.lastFetched());
    // Opened only after the checks, since an earlier answer would let the reload end without
    // having been called off.
    gate.open();
    // The handler refers to the local counter, so it is removed before the counter goes out of
    // scope.
    app->time().setOnAuthFailure({});
}

TEST_F(TimeWidgetFake, AReloadOvertakenByANewerOneIsDropped)
{
    Gate gate;
    // The answer of the first reload, entry 1, is parked until the gate opens; the second reload
    // gets entry 2 at once. The ids then tell which reload the data came from.
    const FakeServer::Handler held = gate.hold(FakeReply::json(encode(std::vector<TimeEntry>{
        confirmedOn(1, "2025-03-12", "旧数据", 60, 1)})));
    std::atomic<int> confirmedReads{0};
    server.on("GET", "/time/list", [&](const ReceivedRequest& request) {
        if (!request.query.contains("confirmed=1"))
            return FakeReply::json("[]");
        // Only the first confirmed read is held. The unconfirmed list is answered above without
        // being counted, so it cannot shift the count.
        if (++confirmedReads == 1)
            return held(request);
        return FakeReply::json(encode(std::vector<TimeEntry>{confirmedOn(2, "2025-03-12", "新数据", 30, 1)}));
    });
    server.on("GET", "/time/categories", FakeReply::json(categoriesJson()));
    TimeWidgetModel model(*app, options());
    model.refresh(true);
    // The first read must have reached the server before the second reload starts. Otherwise the
    // newer reload's read could be counted first and be the one that is held.
    WAIT_TRUE(confirmedReads.load() == 1, 5000);
    model.refresh(true);
    WAIT_TRUE(!model.data().todayEntries.empty(), 5000);
    // Loading covers every reload still running, not just the newest, so it stays true while the
    // overtaken one waits.
    EXPECT_TRUE(model.loading()) << "the first reload still runs";
    gate.open();
    settle(model);
    // By now the old answer has arrived as well. Entry 2 must still stand in the model and, below,
    // in the snapshot: a late answer may overwrite neither.
    EXPECT_EQ(idsOf(model.data().todayEntries), (std::vector<std::int64_t>{2}));
    const std::optional<Cache> saved = WidgetCache::loadSync<Cache>(QStringLiteral("owner"), TimeWidgetModel::kCacheKey);
    ASSERT_TRUE(saved);
    EXPECT_EQ(idsOf(saved->todayEntries), (std::vector<std::int64_t>{2}));
}

TEST_F(TimeWidgetFake, RestartStaysDisabledUntilTheCooldownAfterAFailingRestart)
{
    script({}, {});
    // A QAction serves as a hand-operated signal: the replaced pause waits for its trigger, so the
    // cooldown ends exactly when the test says so. It and the other locals used by the callbacks
    // are declared before the card and thus outlive it.
    QAction pauseGate;
    std::vector<std::chrono::milliseconds> pauses;
    int restarts = 0;
    TimeWidgetOptions o = options();
    o.restart = [&]() -> QCoro::Task<bool> {
        ++restarts;
        co_return false;
    };
    // Notes the requested length instead of waiting for it, which lets the test check the 2000 ms
    // without spending them.
    o.pause = [&](std::chrono::milliseconds duration) -> QCoro::Task<void> {
        pauses.push_back(duration);
        co_await qCoro(&pauseGate, &QAction::triggered);
    };
    TimeWidget card(*app, std::move(o));
    card.show();
    settle(card.model());
    // No status file: the banner with the restart button alone.
    EXPECT_EQ(shownText(card, "timeWidgetHealthTitle"), cardText("采集器未连接"));
    EXPECT_FALSE(shownChild<QWidget>(card, "timeWidgetSettings"));
    auto* restart = shownChild<QAbstractButton>(card, "timeWidgetRestart");
    ASSERT_TRUE(restart);
    QTest::mouseClick(restart, Qt::LeftButton);
    // A recorded pause means that the restart has already returned false, so the cooldown follows
    // a failed restart too.
    WAIT_TRUE(!pauses.empty(), 5000);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(pauses.front(), std::chrono::milliseconds(2000));
    QApplication::processEvents();
    // Looked up again because the card may have replaced its blocks after the click, and the old
    // pointer would then lead to a hidden button or a deleted one.
    restart = shownChild<QAbstractButton>(card, "timeWidgetRestart");
    ASSERT_TRUE(restart);
    EXPECT_FALSE(restart->isEnabled());
    // Resumes the waiting pause; the restart state ends only after it, and with it the button's
    // disabled state.
    pauseGate.trigger();
    WAIT_TRUE(!card.model().restart().isRestartingAgent(), 5000);
    QApplication::processEvents();
    EXPECT_TRUE(shownChild<QAbstractButton>(card, "timeWidgetRestart")->isEnabled());
}

TEST_F(TimeWidgetFake, EachHealthIssueHasItsBannerAndNoLiveLine)
{
    script({confirmedOn(1, "2025-03-12", "写代码", 60, 1)}, {});
    struct Case {
        const char* name;
        // No value means that no status file is written at all, which is a different case from a
        // file reporting a bad state.
        std::optional<const char*> state;
        const char* title;
        bool settings;
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "采集器未连接", false},
        {"stale", "stale", "采集器未刷新", false},
        {"untrusted", "untrusted", "辅助功能权限未生效", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left its file behind, and the "missing" case needs none.
        QFile::remove(healthFile());
        if (c.state)
            writeTimeHealth(healthFile(), timeHealthJson(cardText(*c.state), clock.now()));
        TimeWidget card(*app, options());
        card.show();
        WAIT_TRUE(card.model().lastFetched().has_value(), 5000);
        settle(card.model());
        EXPECT_EQ(shownText(card, "timeWidgetHealthTitle"), cardText(c.title));
        // The settings button belongs to the permission issue alone; for the other two the banner
        // comes without it.
        EXPECT_EQ(shownChild<QWidget>(card, "timeWidgetSettings") != nullptr, c.settings);
        EXPECT_FALSE(shownChild<QWidget>(card, "timeWidgetLive"));
        cardShots(card, QStringLiteral("health-") + QString::fromLatin1(c.name));
    }

    // Fresh and trusted: the live line, no banner.
    writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("fresh"), clock.now()));
    TimeWidget card(*app, options());
    card.show();
    WAIT_TRUE(card.model().lastFetched().has_value(), 5000);
    settle(card.model());
    EXPECT_FALSE(shownChild<QWidget>(card, "timeWidgetHealth"));
    EXPECT_EQ(shownText(card, "timeWidgetLiveTitle"), cardText("实时采集 Visual Studio Code"));
}

TEST_F(TimeWidgetFake, NothingIsSaidOfTheAgentBeforeItsFileWasFirstRead)
{
    // With no file there is certainly a banner to show, so its absence during the reload can only
    // mean that nothing has been read yet.
    QFile::remove(healthFile());
    struct Case {
        const char* name;
        FakeReply categories;
    };
    const Case cases[] = {
        {"the reload succeeds", FakeReply::json(categoriesJson())},
        // The file is read on this machine: the backend failing does not make it unknown.
        {"the reload fails", FakeReply::json(R"({"detail":"boom"})", 422)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({}, {});
        Gate gate;
        // Must come after script, which registers its own answer for the categories. Holding this
        // one read keeps the reload open for as long as the checks need.
        server.on("GET", "/time/categories", gate.hold(c.categories));
        TimeWidget card(*app, options());
        card.show();
        WAIT_TRUE(card.model().loading(), 5000);
        QApplication::processEvents();
        EXPECT_FALSE(shownChild<QWidget>(card, "timeWidgetHealth")) << "no reading yet";
        gate.open();
        settle(card.model());
        // The banner must appear after either ending, so the health reading cannot depend on the
        // backend's answer.
        EXPECT_EQ(shownText(card, "timeWidgetHealthTitle"), cardText("采集器未连接"));
    }
}

TEST_F(TimeWidgetFake, ThePromptLineFollowsTheCardsSheetOpeningAndClosing)
{
    script({}, {seg(10, "2025-03-12", "07:00", "07:40", "Xcode", 40)});
    QSettings().remove(QStringLiteral("users/owner")); // one file for the whole test program: no marks
    TimeWidgetModel model(*app, options());
    await(model.reload(true));
    EXPECT_EQ(model.pendingPromptStatus(), std::optional<QString>(cardText("有新片段，确认弹窗会自动出现")));
    // No card is connected here, so no sheet really opens. The line follows the model's flag,
    // which this call sets and setShowingPendingPrompt(false) takes back, as on closing the sheet.
    model.openPendingPrompt();
    EXPECT_EQ(model.pendingPromptStatus(), std::optional<QString>(cardText("确认窗口已打开，点处理可拉到前台")));
    model.setShowingPendingPrompt(false);
    EXPECT_EQ(model.pendingPromptStatus(), std::optional<QString>(cardText("有新片段，确认弹窗会自动出现")));
    // The snooze changes the line at once, without a reload in between.
    model.snoozePendingPrompt();
    EXPECT_EQ(model.pendingPromptStatus(), std::optional<QString>(cardText("已选择 24h 后提醒，仍可点这里处理")));
}

TEST_F(TimeWidgetFake, NoTimeTodayShowsTheLatestDayAndAllSleepShowsNoRate)
{
    // Two earlier days and none of today: the card must name the 10th, not the 9th.
    script({confirmedOn(3, "2025-03-10", "写代码", 60, 1), confirmedOn(2, "2025-03-09", "写代码", 60, 1)}, {});
    writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("fresh"), clock.now()));
    TimeWidget card(*app, options());
    card.show();
    WAIT_TRUE(card.model().lastFetched().has_value(), 5000);
    settle(card.model());
    EXPECT_EQ(shownText(card, "timeWidgetEmpty"), cardText("今天暂无记录"));
    EXPECT_EQ(shownText(card, "timeWidgetLatest"), cardText("最近一条：2025-03-10"));
    cardShots(card, QStringLiteral("empty"));

    script({confirmedOn(4, "2025-03-12", "睡觉", 420, 10)}, {});
    QTest::mouseClick(card.refreshButton(), Qt::LeftButton);
    // Waits for the data because lastFetched is already set by the first load and would let the
    // test go on too early.
    WAIT_TRUE(!card.model().data().todayEntries.empty(), 5000);
    settle(card.model());
    EXPECT_FALSE(card.model().fallbackLatestDate());
    // All 420 minutes lie in the sleep category, so there is nothing to work out a rate from; the
    // card shows a dash and not a zero.
    EXPECT_EQ(shownText(card, "timeWidgetPushRateFigure"), cardText("推进率 —"));
}

TEST_F(TimeWidgetFake, SnoozeMarksTheIdsCollectedAtTheReloadElseEveryPendingID)
{
    // Entries 10 and 11 agree in day, hours, activity and minutes, so one counts as a replay of
    // the other; 12 stands alone.
    script({}, {seg(10, "2025-03-12", "07:00", "07:40", "Xcode", 40), seg(11, "2025-03-12", "07:00", "07:40", "Xcode", 40),
                seg(12, "2025-03-12", "08:00", "08:30", "Notes", 30)});
    QSettings settings; // one file for the whole test program: start from no marks
    settings.remove(QStringLiteral("users/owner"));
    // Reads the marks through a new QSettings, so the result comes from what was stored and not
    // from a model's memory. Sorting makes the comparison independent of the stored order.
    const auto prompted = [&] {
        QSettings fresh;
        return sortedIDs(TimePendingPromptMemoryStore::forAccount(&fresh, QStringLiteral("owner")).promptedIDs(clock.now()));
    };

    // The dashboard: a reload never opens the sheet, so the snooze takes every pending id.
    TimeWidgetModel dashboard(*app, options());
    QSignalSpy requested(&dashboard, &TimeWidgetModel::pendingPromptRequested);
    await(dashboard.reload(true));
    EXPECT_EQ(dashboard.pendingPromptStatus(), std::optional<QString>(cardText("有新片段，确认弹窗会自动出现")));
    EXPECT_EQ(requested.count(), 0);
    // Nothing was collected, as automatic prompting is off. The snooze then falls back to the
    // whole pending list, which is why the replay 11 is marked as well.
    EXPECT_TRUE(dashboard.pendingPromptIDsToMark().empty());
    dashboard.snoozePendingPrompt();
    EXPECT_EQ(prompted(), (std::vector<std::int64_t>{10, 11, 12}));
    await(dashboard.reload(true));
    EXPECT_EQ(dashboard.pendingPromptStatus(), std::optional<QString>(cardText("已选择 24h 后提醒，仍可点这里处理")));

    // With automatic prompting a reload with new candidates collects them, replays left out, and
    // opens the sheet; the snooze marks exactly those even after the list changed.
    script({}, {seg(20, "2025-03-12", "07:00", "07:40", "Xcode", 40), seg(21, "2025-03-12", "07:00", "07:40", "Xcode", 40),
                seg(22, "2025-03-12", "08:00", "08:30", "Notes", 30)});
    TimeWidgetOptions o = options();
    o.autoPromptEnabled = true;
    TimeWidgetModel prompting(*app, std::move(o));
    QSignalSpy opened(&prompting, &TimeWidgetModel::pendingPromptRequested);
    await(prompting.reload(true));
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(prompting.showingPendingPrompt());
    // Of 20, 21 and 22, entry 21 repeats 20 and is left out.
    EXPECT_EQ(sortedIDs(prompting.pendingPromptIDsToMark()), (std::vector<std::int64_t>{20, 22}));
    // Entry 20 leaves the list and 23 joins it while the sheet is open. A snooze going by the
    // current list would mark 22 and 23, but the collected ids 20 and 22 must win.
    script({}, {seg(22, "2025-03-12", "08:00", "08:30", "Notes", 30), seg(23, "2025-03-12", "09:00", "09:30", "Pages", 30)});
    await(prompting.reload(false));
    EXPECT_EQ(prompting.pendingPromptStatus(), std::optional<QString>(cardText("确认窗口已打开，点处理可拉到前台")));
    prompting.snoozePendingPrompt();
    // The marks 10, 11 and 12 of the first part are no longer in the stored result either.
    EXPECT_EQ(prompted(), (std::vector<std::int64_t>{20, 22}));
    // The collected ids are used up by the snooze, so a later one cannot mark them again.
    EXPECT_TRUE(prompting.pendingPromptIDsToMark().empty());
}

TEST_F(TimeWidgetFake, TheStandAlonePromptWindowIsBroughtForwardInsteadOfTheSheet)
{
    script({}, {seg(10, "2025-03-12", "07:00", "07:40", "Xcode", 40)});
    bool windowShown = true;
    int focused = 0;
    TimeWidgetOptions o = options();
    // The result says whether a window could be brought forward. The flag is captured by
    // reference, so changing it below changes the next answer.
    o.focusPromptWindow = [&] {
        ++focused;
        return windowShown;
    };
    TimeWidgetModel model(*app, std::move(o));
    QSignalSpy requested(&model, &TimeWidgetModel::pendingPromptRequested);
    // Opened without any reload before it: the choice between window and sheet does not wait for
    // pending data.
    model.openPendingPrompt();
    EXPECT_EQ(focused, 1);
    // As the window came forward, the model neither asks for the sheet nor considers it open;
    // otherwise two prompts would compete for the same entries.
    EXPECT_EQ(requested.count(), 0);
    EXPECT_FALSE(model.showingPendingPrompt());
    windowShown = false; // minimised or hidden: the card opens its own sheet
    model.openPendingPrompt();
    EXPECT_EQ(requested.count(), 1);
    EXPECT_TRUE(model.showingPendingPrompt());
}

// ---- against the stand-in ------------------------------------------------------------------------

class TimeWidgetStandin : public StandinBackendTest {
protected:
    // The base class goes first, since signing in needs what it sets up. The owner signs in last
    // and is the current account when a test starts; the member's session is there for switching
    // to.
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        clock.set(melbourneTime(QDate(2025, 3, 12), QTime(12, 0)));
        signIn(QStringLiteral("member"));
        signIn(QStringLiteral("owner"));
        writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("fresh"), clock.now()));
        QSettings().remove(QStringLiteral("users/owner")); // one file for the whole test program
    }
    void TearDown() override
    {
        // Requests end before the cache jobs are finished, because an answer coming in late could
        // still start a snapshot write.
        WAIT_TRUE(client->requestsInFlight() == 0, 10000);
        WidgetCache::finishJobs();
        StandinBackendTest::TearDown();
    }
    QString healthFile() const { return home.path() + QStringLiteral("/cache/chronel/health.json"); }
    TimeWidgetOptions options()
    {
        TimeWidgetOptions o;
        o.clock = &clock;
        o.healthFile = healthFile();
        return o;
    }
};

TEST_F(TimeWidgetStandin, ConfirmingInTheSheetReloadsTheCardWithoutReopeningIt)
{
    TimeWidget card(*app, options());
    card.setFixedWidth(TimeWidget::kWidth);
    card.show();
    WAIT_TRUE(!card.model().data().pendingEntries.empty() && !card.model().loading(), 10000);
    EXPECT_TRUE(card.model().data().todayEntries.empty()) << "the demo owner has confirmed nothing today";
    const QString title = shownText(card, "timeWidgetPendingTitle");
    // Only the start and the end of the title are fixed; the part between depends on the demo
    // data.
    EXPECT_TRUE(title.startsWith(cardText("今日 ")) && title.endsWith(cardText(" · 重复 1 · 待确认"))) << title.toStdString();
    EXPECT_EQ(shownText(card, "timeWidgetHeroRate"), cardText("当前正式统计 0m；这里是待确认预览，不会污染账本。"));
    EXPECT_EQ(shownText(card, "timeWidgetPromptStatus"), cardText("有新片段，确认弹窗会自动出现"));
    EXPECT_FALSE(shown(card, "timeWidgetEmpty"));
    EXPECT_FALSE(shown(card, "timeWidgetLatest")) << "pending work replaces the latest day";
    cardShots(card, QStringLiteral("pending"));

    QTest::mouseClick(shownChild<QAbstractButton>(card, "timeWidgetPendingButton"), Qt::LeftButton);
    // Turns null by itself if the card deletes the dialog, so the later checks cannot follow a
    // dangling pointer.
    QPointer<QDialog> dialog;
    // The assignment is part of the condition: each round looks for the dialog again until it
    // exists and is visible.
    WAIT_TRUE((dialog = card.findChild<QDialog*>(QStringLiteral("timePendingPromptDialog"))) && dialog->isVisible(), 5000);
    EXPECT_TRUE(card.model().showingPendingPrompt());
    QWidget* single = nullptr;
    // Picks a visible confirm card that offers the quick button for the work category; if several
    // do, the last one is used.
    for (QWidget* c : dialog->findChildren<QWidget*>(QStringLiteral("timeConfirmCard")))
        if (c->isVisibleTo(dialog) && c->findChild<QAbstractButton*>(QStringLiteral("timeQuickConfirm_工作")))
            single = c;
    ASSERT_TRUE(single);
    // Taken before the press, as the reload that follows replaces the list.
    const std::size_t pendingBefore = card.model().data().pendingEntries.size();
    press(*single, QStringLiteral("timeQuickConfirm_工作"));

    WAIT_TRUE(card.model().data().todayEntries.size() == 1 && !card.model().loading(), 10000);
    EXPECT_TRUE(dialog && dialog->isVisible()) << "the sheet stays open";
    // Asks for fewer entries rather than exactly one less, so the test does not depend on how many
    // pending entries the confirmed card stood for.
    EXPECT_LT(card.model().data().pendingEntries.size(), pendingBefore);
    EXPECT_TRUE(shownText(card, "timeWidgetPushRateFigure").startsWith(cardText("正式推进率 ")));
    // Refers into the model's data, so it is only good until the next reload; the checks below run
    // before one can start.
    const TimeEntry& confirmed = card.model().data().todayEntries.front();
    EXPECT_EQ(shownText(card, "timeWidgetActivity"), confirmed.activity.isEmpty() ? cardText("其他") : confirmed.activity);
    EXPECT_EQ(shownText(card, "timeWidgetActivityMinutes"), TimeWidgetText::formatMinutes(confirmed.duration_min.value_or(0)));
    // This line belongs to the pending part of the card, which may be gone after the confirmation.
    // Either it now gives the official rate or it is not shown.
    EXPECT_TRUE(shownText(card, "timeWidgetHeroRate").startsWith(cardText("当前正式推进率 ")) || !shown(card, "timeWidgetHeroRate"));
    cardShots(card, QStringLiteral("confirmed"));

    // Closing the dialog must reach the model, or the prompt line would go on saying that the
    // sheet is open.
    dialog->reject();
    WAIT_TRUE(!card.model().showingPendingPrompt(), 5000);
}

TEST_F(TimeWidgetStandin, AfterASwitchTheOtherUsersSnapshotNeverShows)
{
    // The owner's snapshot with a confirmed entry of today, as an earlier reload left it.
    const Cache owners{cardText("2025-03-12"), {confirmedOn(1, "2025-03-12", "写代码", 60, 1)}, {}, std::nullopt};
    // Written before the model exists, because the model reads the current account's snapshot
    // while it is constructed.
    WidgetCache::saveSync(std::optional<QString>(cardText("owner")), TimeWidgetModel::kCacheKey, owners);
    TimeWidgetModel model(*app, options());
    EXPECT_EQ(model.data().todayEntries, owners.todayEntries);

    // The same model lives on through the switch, so it has to drop the owner's entries by itself,
    // before any reload for the member.
    await(app->switchUser(QStringLiteral("member")));
    EXPECT_TRUE(model.data().todayEntries.empty()) << "the member has no snapshot yet";
    await(model.reload(true));
    EXPECT_TRUE(model.lastFetched().has_value());
    EXPECT_NE(model.data().todayEntries, owners.todayEntries);
    const std::optional<Cache> members =
        WidgetCache::loadSync<Cache>(std::optional<QString>(cardText("member")), TimeWidgetModel::kCacheKey);
    ASSERT_TRUE(members);
    // Checks the stored side too: the member's reload must save under the member's name, and
    // without entries left over from the owner.
    EXPECT_NE(members->todayEntries, owners.todayEntries);

    await(app->switchUser(QStringLiteral("owner")));
    EXPECT_EQ(model.data().todayEntries, owners.todayEntries) << "the owner's own snapshot at once";
    // The whole snapshot is compared, not just its entries, to show that the member's reload did
    // not touch the owner's file.
    EXPECT_EQ(WidgetCache::loadSync<Cache>(std::optional<QString>(cardText("owner")), TimeWidgetModel::kCacheKey), owners);
}

} // namespace
} // namespace kovalt::test
