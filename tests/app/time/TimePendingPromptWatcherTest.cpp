// SPDX-License-Identifier: MIT
// The pending-time watcher and its background attention: the launcher count, the notification
// text and id and when the user is told at all, against a desktop that records what it is asked;
// and the watcher's checks over a scripted server, with its own presenter and gate.
#include "app/time/review/prompt/TimeGlobalPendingPromptModifier.h"
#include "app/time/review/prompt/TimePendingAttention.h"
#include "app/time/review/prompt/TimePendingPromptPresentationGate.h"
#include "app/time/review/prompt/TimePendingPromptWindowPresenter.h"
#include "core/appstate/AppState.h"
#include "core/store/WidgetCache.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ConfirmCardFixture.h"
#include "tests/app/time/ReviewModelFixtures.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>

#include <atomic>

namespace kovalt::test {
namespace {

using AttentionResult = TimePendingBackgroundAttentionResult;

//! The desktop as the tests set it up, keeping every request.
class RecordingDesktop final : public DesktopAttention {
public:
    // The defaults describe an application in the background whose notifications are allowed and
    // taken, so a test that sets nothing takes the notification path and one that expects the
    // window must set active.
    bool active = false;
    QString id = QStringLiteral("org.kovalt.Kovalt");
    bool allowed = true;
    bool delivers = true;

    // Counts the questions asked, not the answers, so a test can tell that the user was passed
    // over before the notification service was consulted at all.
    int permissionReads = 0;
    std::vector<DesktopNotification> notifications;
    std::vector<int> badges;
    int attentionRequests = 0;

    bool isApplicationActive() const override { return active; }
    QString applicationId() const override { return id; }
    QCoro::Task<bool> notificationsAllowed() override
    {
        // Neither coroutine here awaits anything, so both finish within the call and the order of
        // the recorded requests is the order in which they were made.
        ++permissionReads;
        co_return allowed;
    }
    QCoro::Task<bool> notify(DesktopNotification notification) override
    {
        // The request is kept before the outcome is reported, so a refused notification is still
        // counted in notifications.
        notifications.push_back(std::move(notification));
        co_return delivers;
    }
    void setBadge(int count) override { badges.push_back(count); }
    void requestAttention() override { ++attentionRequests; }
};

//! The lines logged in "kovalt.timeprompt" while it lives.
class PromptLog {
public:
    // The handler has to be a plain function pointer, hence the static state. Only one PromptLog
    // may live at a time: a second would store collect as its own predecessor, and a message of
    // another category would then call collect without end.
    PromptLog() { s_previous = qInstallMessageHandler(&PromptLog::collect); }
    // The lines are shared by all instances, so clearing them here lets the next log start empty.
    // A reference taken from lines() must not be read after this.
    ~PromptLog() { qInstallMessageHandler(s_previous); s_lines.clear(); }
    const QStringList& lines() const { return s_lines; }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // The category may be null, so it is tested before the comparison. Matching messages are
        // swallowed here and do not reach the previous handler; everything else is passed on, so
        // unrelated warnings still show in the test output.
        if (context.category && QLatin1String(context.category) == QLatin1String("kovalt.timeprompt"))
            s_lines << message;
        else if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// The minutes are 30 whatever the times say, so a span of 14:05-14:50 carries 30 as well. That is
// enough for the attention tests, which look at dates, times and ids. Without an end the entry has
// only its start.
TimeEntry attentionSpan(std::int64_t id, const char* date, const char* start, std::optional<const char*> end)
{
    return seg(id, date, start, end, "Xcode", 30);
}

// ---- background attention ----------------------------------------------------------------------

TEST(TimePendingAttention, TheLauncherCountStopsAtNinetyNine)
{
    // The count is held to 0 through 99: -1 gives 0, 99 stays as it is, and both 100 and 250 give
    // 99.
    const struct {
        const char* name;
        int count;
        int shown;
    } cases[] = {{"zero", 0, 0}, {"negative", -1, 0}, {"one", 1, 1}, {"ninety-nine", 99, 99},
                 {"a hundred", 100, 99}, {"two hundred fifty", 250, 99}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDesktop desktop;
        TimePendingAttention(desktop).updateBadge(c.count);
        // Comparing the whole list also requires exactly one badge request for each update,
        // including the update to zero.
        EXPECT_EQ(desktop.badges, std::vector<int>{c.shown});
    }
}

TEST(TimePendingAttention, NotificationBodies)
{
    // The latest entry stands in the middle, so taking the first or the last by position would
    // fail. The one from 23:00 has the latest clock time but belongs to the day before, so
    // comparing start times alone would fail too.
    const std::vector<TimeEntry> three = {attentionSpan(1, "2025-03-12", "09:00", "09:30"), attentionSpan(2, "2025-03-12", "14:05", "14:50"),
                                          attentionSpan(3, "2025-03-11", "23:00", "23:30")};
    // The list and the count are independent inputs: the list only decides which span is named,
    // the count which wording is used. Three entries with a count of 1 therefore name 14:05-14:50
    // as a single span, and a count of 0 reads the same way as long as there is an entry to name.
    const struct {
        const char* name;
        std::vector<TimeEntry> entries;
        std::int64_t count;
        const char* body;
    } cases[] = {
        {"several segments", three, 3, "14:05-14:50 等 3 段时间待确认，点击打开 Kovalt。"},
        {"one actionable among several entries", three, 1, "14:05-14:50 这段时间待确认，点击打开 Kovalt。"},
        {"a count of none with an entry", three, 0, "14:05-14:50 这段时间待确认，点击打开 Kovalt。"},
        {"no entry, one segment", {}, 1, "有 1 段时间待处理，点击打开 Kovalt。"},
        {"no entry, three segments", {}, 3, "有 3 段时间待处理，点击打开 Kovalt。"},
        {"no entry, none", {}, 0, "有 0 段时间待处理，点击打开 Kovalt。"},
        {"a later day beats a later start",
         {attentionSpan(1, "2025-03-11", "22:00", "23:00"), attentionSpan(2, "2025-03-12", "08:00", "08:10")}, 2,
         "08:00-08:10 等 2 段时间待确认，点击打开 Kovalt。"},
        {"same day and start: the higher id as a number",
         {attentionSpan(10, "2025-03-12", "10:00", "10:45"), attentionSpan(9, "2025-03-12", "10:00", "10:20")}, 2,
         "10:00-10:45 等 2 段时间待确认，点击打开 Kovalt。"},
        {"no end: the start alone", {attentionSpan(5, "2025-03-12", "16:00", std::nullopt)}, 1,
         "16:00 这段时间待确认，点击打开 Kovalt。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimePendingAttention::notificationBody(c.entries, c.count), QString::fromUtf8(c.body));
    }
}

TEST(TimePendingAttention, RequestIdsListTheIdsAscendingAsNumbers)
{
    EXPECT_EQ(TimePendingAttention::requestIdentifier({42, 7}), QStringLiteral("time-pending-7-42"));
    // Sorted as text these would come out as 10, 100, 9; the expected order holds only for a
    // comparison as numbers. A fixed order also gives the same set the same identifier however it
    // was put together.
    EXPECT_EQ(TimePendingAttention::requestIdentifier({100, 9, 10}), QStringLiteral("time-pending-9-10-100"));
    EXPECT_EQ(TimePendingAttention::requestIdentifier({5}), QStringLiteral("time-pending-5"));
}

TEST(TimePendingAttention, WhenAndHowTheUserIsTold)
{
    // The last three columns trace how far the call gets. Nothing new, or an application in front,
    // ends it before the permission is read. Without permission no notification is tried and
    // attention is requested instead. A refused notification leaves both one notification and one
    // attention request.
    const struct {
        const char* name;
        TimeEntryIDSet ids;
        bool active;
        const char* desktopId;
        bool allowed;
        bool delivers;
        AttentionResult result;
        int permissionReads;
        std::size_t notifications;
        int bounces;
    } cases[] = {
        {"nothing new", {}, false, "org.kovalt.Kovalt", true, true, AttentionResult::None, 0, 0, 0},
        {"active and in front", {5}, true, "org.kovalt.Kovalt", true, true, AttentionResult::None, 0, 0, 0},
        {"active without a desktop id is not in front", {5}, true, "", true, true, AttentionResult::DeliveredNotification, 1, 1, 0},
        {"background, notification taken", {5}, false, "org.kovalt.Kovalt", true, true, AttentionResult::DeliveredNotification, 1, 1, 0},
        {"background, no notification service", {5}, false, "org.kovalt.Kovalt", false, true,
         AttentionResult::RequestedUserAttention, 1, 0, 1},
        {"background, notification refused", {5}, false, "org.kovalt.Kovalt", true, false,
         AttentionResult::RequestedUserAttention, 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingDesktop desktop;
        desktop.active = c.active;
        desktop.id = QString::fromUtf8(c.desktopId);
        desktop.allowed = c.allowed;
        desktop.delivers = c.delivers;
        TimePendingAttention attention(desktop);
        // The listed entry and the count are the same in every case, so in the first one it is the
        // empty id set alone that keeps the user from being told.
        EXPECT_EQ(await(attention.notifyIfBackground({attentionSpan(5, "2025-03-12", "14:05", "14:50")}, c.ids, 1)), c.result);
        EXPECT_EQ(desktop.permissionReads, c.permissionReads);
        EXPECT_EQ(desktop.notifications.size(), c.notifications);
        EXPECT_EQ(desktop.attentionRequests, c.bounces);
    }
}

TEST(TimePendingAttention, TheNotificationSpeaksOfTheNewEntriesOnly)
{
    RecordingDesktop desktop;
    TimePendingAttention attention(desktop);
    // Entry 6 is listed and starts later than 5 but is not among the new ids, while 42 is new but
    // not listed. The first body names 14:05-14:50 only if the list is first narrowed to the new
    // ids; otherwise it would name 15:00-15:30.
    const std::vector<TimeEntry> shown = {attentionSpan(5, "2025-03-12", "14:05", "14:50"), attentionSpan(6, "2025-03-12", "15:00", "15:30")};
    ASSERT_EQ(await(attention.notifyIfBackground(shown, {42, 5}, 2)), AttentionResult::DeliveredNotification);
    ASSERT_EQ(await(attention.notifyIfBackground(shown, {42}, 1)), AttentionResult::DeliveredNotification);
    ASSERT_EQ(desktop.notifications.size(), 2u);
    // The wording counts 2 although only one new entry is listed, because the number comes from
    // the count passed in. The identifier is built from the new ids as well, so it includes 42.
    EXPECT_EQ(desktop.notifications[0],
              (DesktopNotification{QStringLiteral("确认刚捕获的时间"), QStringLiteral("14:05-14:50 等 2 段时间待确认，点击打开 Kovalt。"),
                                   QStringLiteral("time-pending-confirmation"), QStringLiteral("time-pending-5-42")}));
    EXPECT_EQ(desktop.notifications[1].body, QStringLiteral("有 1 段时间待处理，点击打开 Kovalt。"))
        << "no listed entry is among the new ids";
}

// ---- the watcher ---------------------------------------------------------------------------------

constexpr const char* kWatcherToday = "2025-03-12";

//! Two entries to show; a replay of the first; one snoozed and one dismissed before; a lone
//! three-minute fragment; one of yesterday.
std::vector<TimeEntry> watcherFixture()
{
    // Of the seven, 8 falls away as the replay of 5, 9 as the fragment and 3 as yesterday's, which
    // leaves four that need attention. With 6 snoozed and 7 dismissed, 5 and 11 are left to show.
    // The tests below rely on these numbers and on this order.
    return {seg(5, kWatcherToday, "10:00", "10:40", "Xcode", 40),   seg(11, kWatcherToday, "11:00", "11:30", "Notes", 30),
            seg(8, kWatcherToday, "10:00", "10:40", "Xcode", 40),   seg(6, kWatcherToday, "09:00", "09:20", "Mail", 20),
            seg(7, kWatcherToday, "08:00", "08:20", "Docs", 20),    seg(9, kWatcherToday, "11:40", "11:43", "Finder", 3),
            seg(3, "2025-03-11", "15:00", "16:00", "Xcode", 60)};
}

std::vector<std::int64_t> watcherEntryIDs(const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

// The watcher gets its presenter, gate, desktop and clock from the fixture, so the tests can steer
// each of them and read it back, while the entries come through real requests to the scripted
// server.
class TimePromptWatcherFake : public TimeShellFakeTest {
protected:
    TimePromptWatcherFake()
    {
        // Any request without its own handler succeeds, which is what lets a confirmation made in
        // the window go through without a script for it.
        server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); });
        server.on("GET", "/time/categories", [](const ReceivedRequest&) {
            return FakeReply::json(encode(std::vector<TimeCategory>{cat(1, "工作", "推进")}));
        });
        listing(watcherFixture());
        markEarlier();
        watcher = makeWatcher();
    }
    ~TimePromptWatcherFake() override
    {
        // The watcher goes first because it holds a plain pointer to the presenter. Objects
        // waiting for deferred deletion are then deleted at once, while the server and the
        // application state of the base fixture still exist; no event loop would run later to do
        // it.
        watcher.reset();
        presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<TimeGlobalPendingPromptModifier> makeWatcher()
    {
        // Only plain pointers are handed over, so a watcher must not outlive the fixture's
        // presenter, gate, desktop or clock. Every watcher made here shares them, including the
        // second one a test may create beside the first.
        TimePendingPromptWatcherServices services{presenter.get(), &gate, &desktop, &clock, healthFile()};
        return std::make_unique<TimeGlobalPendingPromptModifier>(*app, [this] { ++changes; }, services);
    }
    void listing(std::vector<TimeEntry> entries)
    {
        // The entries are copied into the handler, so the reply stays the same however often it is
        // asked for. Calling this again replaces the list. A test that installs its own handler
        // for this path also bypasses the lists counter.
        server.on("GET", "/time/list", [this, entries](const ReceivedRequest&) {
            ++lists;
            return FakeReply::json(encode(entries));
        });
    }
    // Fetched anew on each call because the store belongs to the signed-in account: after a
    // sign-out the same call reaches a different memory.
    TimePendingPromptMemoryStore& memory() { return app->promptMemory(); }
    //! 6 was snoozed and 7 briefly dismissed before.
    void markEarlier()
    {
        memory().markPrompted({6}, clock.now());
        memory().markDismissed({7}, clock.now());
    }
    std::optional<TimePendingPromptDebugSnapshot> record() const
    {
        // Reads what the last check wrote to the cache of the current account, not the state of
        // the watcher, and is empty if nothing was written there.
        return WidgetCache::loadSync<TimePendingPromptDebugSnapshot>(
            app->time().user().account, QString::fromLatin1(TimePendingPromptDebugSnapshot::kCacheKey));
    }
    std::vector<std::int64_t> windowIDs() const
    {
        // Asks the window's own model, which may differ from the watcher's entries once something
        // was confirmed in the window. The result is empty without a window, so tests that depend
        // on one check for it separately.
        auto* root = presenter->window() ? presenter->window()->findChild<TimePendingPromptWindowRoot*>() : nullptr;
        return root ? watcherEntryIDs(root->model().sheet().entries()) : std::vector<std::int64_t>{};
    }

    RecordingDesktop desktop;
    TimePendingPromptPresentationGate gate;
    std::unique_ptr<TimePendingPromptWindowPresenter> presenter = std::make_unique<TimePendingPromptWindowPresenter>();
    std::unique_ptr<TimeGlobalPendingPromptModifier> watcher;
    // Atomic, so the server's handler may count from a thread other than the one the test waits
    // on.
    std::atomic<int> lists{0};
    int changes = 0;
};

TEST_F(TimePromptWatcherFake, InFrontNewEntriesOpenTheWindowThenOnlyBringItForward)
{
    desktop.active = true;
    PromptLog log;

    await(watcher->refresh(true));
    ASSERT_TRUE(presenter->isWindowOnScreen());
    EXPECT_EQ(windowIDs(), (std::vector<std::int64_t>{5, 11})) << "exactly the visible attention entries";
    EXPECT_TRUE(watcher->showingPrompt());
    EXPECT_TRUE(gate.isPresenting());
    EXPECT_EQ(watcher->pendingPromptIDsToMark(), (TimeEntryIDSet{5, 11}));
    EXPECT_EQ(watcherEntryIDs(watcher->promptEntries()), (std::vector<std::int64_t>{5, 11}));
    // The badge shows the two visible attention entries, not the seven pending ones.
    EXPECT_EQ(desktop.badges, std::vector<int>{2});
    // The line is written before the window opens, hence showing=0 here while the record of the
    // same check ends with isShowingPrompt set.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "TimePendingPrompt: pending=7 attention=2 duplicate=1 new=2 foreground=1 showing=0")});
    std::optional<TimePendingPromptDebugSnapshot> presented = record();
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->action, QStringLiteral("presentSheet"));
    // The pending ids are the raw list in the order the server sent it, with the replay, the
    // fragment and yesterday's entry still in it. The counts that follow narrow it step by step: 7
    // pending, 4 needing attention, 2 visible.
    EXPECT_EQ(presented->pendingIDs, (std::vector<std::int64_t>{5, 11, 8, 6, 7, 9, 3}));
    EXPECT_EQ(presented->attentionCount, 4);
    EXPECT_EQ(presented->visibleAttentionCount, 2);
    EXPECT_EQ(presented->duplicateCount, 1);
    EXPECT_EQ(presented->newIDs, (std::vector<std::int64_t>{5, 11}));
    EXPECT_TRUE(presented->canPresentPromptSheet);
    EXPECT_TRUE(presented->isShowingPrompt);
    EXPECT_EQ(presented->windowPresented, true);
    EXPECT_EQ(presented->windowRefocused, true);
    EXPECT_FALSE(presented->error);
    EXPECT_TRUE(presented->windowState && presented->windowState->contains(QStringLiteral("hasWindow=true")));
    EXPECT_EQ(presenter->window()->findChild<TimePendingPromptWindowRoot*>()->model().sheet().categories().size(), 1u)
        << "the window gets the categories fetched for it";

    // A QPointer becomes null if the window is destroyed, so a replacement that happened to get
    // the same address could not pass for the old window.
    QPointer<QWidget> window = presenter->window();
    await(watcher->refresh(true));
    EXPECT_EQ(presenter->window(), window.data()) << "no second window";
    std::optional<TimePendingPromptDebugSnapshot> refocused = record();
    ASSERT_TRUE(refocused);
    // Bringing an open window forward is not an action of its own: the record says none and only
    // windowRefocused tells this check from a quiet one.
    EXPECT_EQ(refocused->action, QStringLiteral("none"));
    EXPECT_EQ(refocused->windowRefocused, true);
    EXPECT_FALSE(refocused->windowPresented);

    await(watcher->refresh(false));
    std::optional<TimePendingPromptDebugSnapshot> quiet = record();
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->action, QStringLiteral("none"));
    EXPECT_FALSE(quiet->windowRefocused) << "a check after a change never brings the window forward";
    // Each of the three checks sets the count again, the quiet one included.
    EXPECT_EQ(desktop.badges, (std::vector<int>{2, 2, 2}));
    EXPECT_TRUE(desktop.notifications.empty());

    const std::optional<QString> file = WidgetCache::snapshotFile(
        app->time().user().account, QString::fromLatin1(TimePendingPromptDebugSnapshot::kCacheKey));
    ASSERT_TRUE(file);
    EXPECT_TRUE(file->contains(QStringLiteral("/users/owner/"))) << file->toStdString();
    // The record holds the account's entry ids, so group and others may neither read nor write the
    // file. The mask leaves the execute bits out of the check.
    EXPECT_EQ(QFileInfo(*file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(TimePromptWatcherFake, AnEmptyListPrunesTheMemoryClearsTheCountAndLogsNothing)
{
    // Together with the marks from the fixture each of the four sets now holds at least one id.
    // None of them is in the empty list, so pruning has to empty every set, not just the snoozed
    // one.
    memory().markPrompted({5}, clock.now());
    memory().markNotified({11}, clock.now());
    memory().markBackgroundAttention({6}, clock.now());
    memory().markDismissed({7}, clock.now());
    listing({});
    desktop.active = true;
    PromptLog log;

    await(watcher->refresh(true));
    EXPECT_TRUE(memory().promptedIDs(clock.now()).empty());
    EXPECT_TRUE(memory().notifiedIDs(clock.now()).empty());
    EXPECT_TRUE(memory().backgroundAttentionIDs(clock.now()).empty());
    EXPECT_TRUE(memory().dismissedIDs(clock.now()).empty());
    // The count is cleared by an explicit request for 0; an empty list must not simply skip the
    // badge, or the old number would stay on the launcher.
    EXPECT_EQ(desktop.badges, std::vector<int>{0});
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_FALSE(presenter->hasWindow());
    std::optional<TimePendingPromptDebugSnapshot> checked = record();
    ASSERT_TRUE(checked);
    EXPECT_EQ(checked->action, QStringLiteral("none"));
    EXPECT_EQ(checked->pendingCount, 0);
}

TEST_F(TimePromptWatcherFake, InTheBackgroundEachOutcomeMarksItsOwnMemory)
{
    const struct {
        const char* name;
        bool allowed;
        bool delivers;
        const char* result;
        bool notified;
    } cases[] = {
        {"a notification was taken", true, true, "deliveredNotification", true},
        {"the server refused it", true, false, "requestedUserAttention", false},
        {"no notification service", false, true, "requestedUserAttention", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pruning against an empty list forgets every id. Without it the marks of the previous
        // case would keep 5 and 11 from being new, and the check would tell nobody.
        memory().prune({}, clock.now());
        markEarlier();
        desktop.notifications.clear();
        desktop.attentionRequests = 0;
        desktop.allowed = c.allowed;
        desktop.delivers = c.delivers;
        PromptLog log;

        await(watcher->refresh(true));
        EXPECT_FALSE(presenter->hasWindow());
        EXPECT_EQ(memory().notifiedIDs(clock.now()), (c.notified ? TimeEntryIDSet{5, 11} : TimeEntryIDSet{}));
        EXPECT_EQ(memory().backgroundAttentionIDs(clock.now()), (c.notified ? TimeEntryIDSet{} : TimeEntryIDSet{5, 11}));
        EXPECT_EQ(memory().promptedIDs(clock.now()), TimeEntryIDSet{6}) << "telling snoozes nothing";
        // The first line is the check's summary, the second the outcome. This is read before the
        // second check below, which may log again, and it stops the test before at(1) could run
        // past the end.
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_EQ(log.lines().at(1), QStringLiteral("TimePendingPrompt: background attention result=") + QLatin1String(c.result));
        EXPECT_EQ(record()->action, QStringLiteral("notifyBackground"));
        EXPECT_FALSE(record()->canPresentPromptSheet);

        const std::size_t notifications = desktop.notifications.size();
        const int bounces = desktop.attentionRequests;
        // The second check sees the same list, so only the marks left by the first can keep it
        // quiet. This has to hold for both sets: a fallback to an attention request must not
        // repeat at every check either.
        await(watcher->refresh(true));
        EXPECT_EQ(desktop.notifications.size(), notifications) << "marked ids are not told again";
        EXPECT_EQ(desktop.attentionRequests, bounces);
    }
}

TEST_F(TimePromptWatcherFake, AnAuthenticationFailureOnlyWritesTheErrorRecord)
{
    server.on("GET", "/time/list", [](const ReceivedRequest&) { return FakeReply::json(R"({"detail":"expired"})", 401); });
    desktop.active = true;
    const bool hadToken = app->hasToken();
    PromptLog log;

    await(watcher->refresh(true));
    const std::optional<TimePendingPromptDebugSnapshot> failed = record();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->action, QStringLiteral("error"));
    EXPECT_EQ(failed->error, QStringLiteral("unauthorized(detail: \"expired\")"));
    EXPECT_EQ(failed->pendingCount, 0);
    EXPECT_TRUE(failed->pendingIDs.empty());
    EXPECT_TRUE(failed->newIDs.empty());
    EXPECT_TRUE(failed->canPresentPromptSheet);
    EXPECT_FALSE(failed->windowPresented);
    EXPECT_FALSE(failed->windowRefocused);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("TimePendingPrompt: refresh failed type=OrvaneAPIError")});
    // A failed check knows nothing about the entries, so it leaves the badge alone instead of
    // setting it to 0, and it does not prune: 6 and 7 keep their marks.
    EXPECT_TRUE(desktop.badges.empty());
    EXPECT_EQ(memory().promptedIDs(clock.now()), TimeEntryIDSet{6});
    EXPECT_EQ(memory().dismissedIDs(clock.now()), TimeEntryIDSet{7});
    EXPECT_FALSE(presenter->hasWindow());
    EXPECT_FALSE(app->authFailedAt()) << "the watcher signs nobody out";
    EXPECT_EQ(app->hasToken(), hadToken);
    EXPECT_EQ(app->time().user().account, QStringLiteral("owner"));
    EXPECT_FALSE(watcher->isRefreshing());
}

TEST_F(TimePromptWatcherFake, TriggersTogetherRunOneCheck)
{
    Gate held;
    // The reply is held back until the gate opens, which keeps the first check running while the
    // other triggers arrive.
    server.on("GET", "/time/list", held.hold(FakeReply::json(encode(watcherFixture()))));
    QSignalSpy ended(watcher.get(), &TimeGlobalPendingPromptModifier::refreshed);
    // The held check's own end: a trigger that meets a running check reports while it still runs.
    // The loop's next check may start soon after, so the end is caught as it happens.
    std::optional<std::size_t> requestsAtEnd;
    QObject::connect(watcher.get(), &TimeGlobalPendingPromptModifier::refreshed, watcher.get(), [&] {
        if (!requestsAtEnd && !watcher->isRefreshing())
            requestsAtEnd = server.requests().size();
    });
    watcher->start();
    EXPECT_TRUE(watcher->isRefreshing());
    EXPECT_EQ(ended.count(), 1) << "the appearance's check met the loop's and returned";
    // Activation adds two more ends at once, from 1 to 3: both of its checks meet the running one
    // and report without sending a request.
    watcher->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(ended.count(), 3);
    WAIT_EQ(server.requests().size(), 1u, 5000);
    held.open();
    WAIT_TRUE(requestsAtEnd.has_value(), 5000);
    EXPECT_EQ(*requestsAtEnd, 1u) << "every trigger met the one check";
    watcher->stop();
    // The desktop still counts as being in the background here, whatever state the signal carried,
    // so the finished check opens no window and claims no gate.
    EXPECT_FALSE(gate.isPresenting());
}

TEST_F(TimePromptWatcherFake, ABriefDismissalKeepsTheIdsForALaterSnooze)
{
    desktop.active = true;
    await(watcher->refresh(true));
    ASSERT_TRUE(presenter->hasWindow());
    presenter->window()->close(); // the title bar's close
    // Closing the window adds 5 and 11 to the 7 dismissed earlier. The snoozed set is untouched,
    // and the ids stay collected so that a snooze can still follow.
    EXPECT_EQ(memory().dismissedIDs(clock.now()), (TimeEntryIDSet{5, 7, 11}));
    EXPECT_EQ(memory().promptedIDs(clock.now()), TimeEntryIDSet{6});
    EXPECT_EQ(watcher->pendingPromptIDsToMark(), (TimeEntryIDSet{5, 11}));
    EXPECT_FALSE(watcher->showingPrompt());
    EXPECT_FALSE(gate.isPresenting());

    watcher->snoozePendingPrompt();
    // The snooze uses up the collected ids, so the same ones cannot be marked again by a later
    // call.
    EXPECT_EQ(memory().promptedIDs(clock.now()), (TimeEntryIDSet{5, 6, 11}));
    EXPECT_TRUE(watcher->pendingPromptIDsToMark().empty());

    // With nothing collected the last check's entries are snoozed; with none, nothing is.
    memory().prune({}, clock.now());
    markEarlier();
    // A second watcher starts with no entries and no collected ids but works on the same memory,
    // so its first snooze adds nothing to the 6 marked earlier.
    auto fresh = makeWatcher();
    fresh->snoozePendingPrompt();
    EXPECT_EQ(memory().promptedIDs(clock.now()), TimeEntryIDSet{6});
    // A quiet check opens no window even though 5 and 11 are new and the application is in front.
    // It still remembers them as the last entries, which is what the final snooze falls back on.
    await(fresh->refresh(false));
    EXPECT_FALSE(presenter->hasWindow());
    EXPECT_TRUE(fresh->pendingPromptIDsToMark().empty());
    fresh->dismissPendingPromptBriefly();
    EXPECT_TRUE(fresh->pendingPromptIDsToMark().empty()) << "a dismissal collects nothing";
    fresh->snoozePendingPrompt();
    EXPECT_EQ(memory().promptedIDs(clock.now()), (TimeEntryIDSet{5, 6, 11}));
}

TEST_F(TimePromptWatcherFake, AGateHeldElsewhereOpensNothingAndMarksNothing)
{
    desktop.active = true;
    const QUuid other = QUuid::createUuid();
    ASSERT_TRUE(gate.claim(other));
    await(watcher->refresh(true));
    EXPECT_FALSE(presenter->hasWindow());
    EXPECT_TRUE(watcher->pendingPromptIDsToMark().empty());
    EXPECT_FALSE(watcher->isRefreshing());
    // The action records what the check decided, before the gate is asked. That it came to nothing
    // shows only in windowPresented.
    EXPECT_EQ(record()->action, QStringLiteral("presentSheet"));
    EXPECT_FALSE(record()->windowPresented) << "only the check's record";

    gate.release(other);
    // The retry works because the failed attempt left no marks: 5 and 11 still count as new.
    // Marking them before the gate is won would lose the prompt.
    await(watcher->refresh(true));
    EXPECT_TRUE(presenter->hasWindow()) << "the next check tries again";
}

TEST_F(TimePromptWatcherFake, AChangeInTheWindowReportsAndChecksWithoutPresenting)
{
    desktop.active = true;
    await(watcher->refresh(true));
    ASSERT_TRUE(presenter->hasWindow());
    auto* card = presenter->window()->findChild<QWidget*>(QStringLiteral("timeConfirmCard"));
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(windowIDs().size(), 2u);
    // Taken before the press, so the wait below can tell the check caused by the change from the
    // one that opened the window.
    const int listedBefore = lists.load();
    press(*card, QStringLiteral("timeQuickConfirm_工作"));
    WAIT_EQ(changes, 1, 5000);
    // Both conditions are needed: the counter rises while the reply is being made, when the check
    // itself is still running.
    WAIT_TRUE(lists.load() > listedBefore && !watcher->isRefreshing(), 5000);
    EXPECT_TRUE(presenter->hasWindow()) << "one entry is left";
    // The scripted server goes on listing both entries, so the window would be back at two if the
    // check had replaced its list.
    EXPECT_EQ(windowIDs().size(), 1u) << "the window's list is its own";
}

TEST_F(TimePromptWatcherFake, AChangeOfUserForgetsThePreviousAccountAndClosesItsWindow)
{
    desktop.active = true;
    await(watcher->refresh(true));
    ASSERT_TRUE(presenter->isWindowOnScreen());
    ASSERT_FALSE(watcher->promptEntries().empty());
    ASSERT_FALSE(watcher->categories().empty());

    // Signing out runs the whole cleanup within this call; the expectations below follow without
    // waiting for anything.
    app->handleAuthFailure(AuthFailure{QStringLiteral("owner")});
    EXPECT_FALSE(presenter->hasWindow()) << "its sheet served the previous account";
    EXPECT_FALSE(watcher->showingPrompt());
    EXPECT_FALSE(gate.isPresenting());
    EXPECT_TRUE(watcher->promptEntries().empty());
    EXPECT_TRUE(watcher->categories().empty());
    EXPECT_TRUE(watcher->pendingPromptIDsToMark().empty());
    // A closing nobody asked for marks nothing: neither in the memory of whoever comes next nor in
    // the previous account's own.
    EXPECT_TRUE(memory().dismissedIDs(clock.now()).empty());
    EXPECT_TRUE(memory().promptedIDs(clock.now()).empty());
    QSettings settings;
    // The memory of the fixture already belongs to the next user, so the previous account's store
    // is opened by name. It still holds just 6 and 7 from the setup; 5 and 11, which were in the
    // closed window, were not added.
    TimePendingPromptMemoryStore owner = TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("owner"));
    EXPECT_EQ(owner.dismissedIDs(clock.now()), TimeEntryIDSet{7});
    EXPECT_EQ(owner.promptedIDs(clock.now()), TimeEntryIDSet{6});
    EXPECT_EQ(changes, 0);
}

TEST_F(TimePromptWatcherFake, AnAnswerForTheUserBeforeASwitchIsDropped)
{
    desktop.active = true;
    Gate held;
    server.on("GET", "/time/list", held.hold(FakeReply::json(encode(watcherFixture()))));
    bool done = false;
    // The coroutine reaches its captures through the lambda object, so the lambda is a named local
    // that outlives the check and not a temporary.
    auto check = [&]() -> QCoro::Task<void> {
        co_await watcher->refresh(true);
        done = true;
    };
    auto checking = check();
    // The switch must come after the request was sent; otherwise the check would not be holding an
    // answer meant for the previous user.
    WAIT_EQ(server.requests().size(), 1u, 5000);
    app->handleAuthFailure(AuthFailure{QStringLiteral("owner")});
    held.open();
    WAIT_TRUE(done, 5000);
    EXPECT_FALSE(presenter->hasWindow());
    EXPECT_TRUE(watcher->promptEntries().empty());
    // The answer listed two entries to show, so a check that went on with it would have set the
    // badge to 2.
    EXPECT_TRUE(desktop.badges.empty());
}

TEST_F(TimePromptWatcherFake, OnceStoppedNothingIsCheckedOrPresented)
{
    desktop.active = true;
    Gate held;
    server.on("GET", "/time/list", held.hold(FakeReply::json(encode(watcherFixture()))));
    watcher->start();
    WAIT_EQ(server.requests().size(), 1u, 5000);
    watcher->stop();
    held.open();
    // A stop does not cut off the running check. It ends only once its answer has arrived, so the
    // test waits for that before looking for effects.
    WAIT_TRUE(!watcher->isRefreshing(), 5000);
    EXPECT_FALSE(presenter->hasWindow()) << "a check under way at the stop ends without acting";
    EXPECT_TRUE(desktop.badges.empty());

    // The second check of a pair, or any other, after the stop.
    await(watcher->refresh(true));
    // The count is still 1: a stopped watcher returns before it sends anything, not only before it
    // acts on the answer.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(presenter->hasWindow());
    EXPECT_FALSE(gate.isPresenting());

    // Stopping is not final. The dropped check marked nothing, so after a new start the same
    // entries are still new and open the window.
    watcher->start();
    WAIT_TRUE(presenter->hasWindow(), 5000);
    watcher->stop();
}

} // namespace
} // namespace kovalt::test
