// SPDX-License-Identifier: MIT
// The confirmation queue page: its texts as tables of named cases, its load, deletions and
// recommended batch against a scripted server, and the page over the stand-in's demo owner as the
// user meets it, with light and dark grabs of its states.
#include "app/kit/theme/Motion.h"
#include "app/time/review/queue/TimeConfirmQueueView.h"
#include "app/time/review/cards/TimeConfirmCard.h"
#include "app/time/review/cards/TimeOffscreenConfirmCard.h"
#include "app/kit/page/SectionStatus.h"
#include "app/time/TimeBanners.h"
#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"
#include "app/time/review/queue/TimeQueueScopeButton.h"
#include "core/time/TimeStore.h"
#include "tests/app/time/ReviewModelFixtures.h"
#include "tests/app/time/TimeShellFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/PickMotion.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <atomic>

namespace kovalt::test {
namespace {

// ---- texts ---------------------------------------------------------------------------------------

TEST(TimeConfirmQueueTexts, CountSummary)
{
    // One row per wording of the summary. `items` counts today's grouped items and `today` its raw
    // segments, and it is their relation that decides whether the items are named at all.
    struct Case {
        const char* name;
        std::int64_t items;
        std::size_t today;
        double todayMinutes;
        std::size_t history;
        double historyMinutes;
        std::size_t duplicates;
        const char* expected;
    };
    // 3 items over 7 segments prints "3 项/7 段", but 7 over 7 or 0 over 2 prints the segments
    // alone, since the item count would add nothing or is not known. A part whose count is zero
    // drops out with its separator. 80 minutes reads 1h20m, 125 reads 2h5m, and 45 stays 45m
    // without an hour part.
    const Case cases[] = {
        {"items differ from segments", 3, 7, 80, 4, 45, 2, "今天 3 项/7 段 · 1h20m · 历史 4 段 · 45m · 重复 2"},
        {"every segment its own item", 7, 7, 80, 4, 45, 0, "今天 7 段 · 1h20m · 历史 4 段 · 45m"},
        {"no item counted", 0, 2, 30, 0, 0, 0, "今天 2 段 · 30m"},
        {"history alone", 0, 0, 0, 3, 125, 0, "历史 3 段 · 2h5m"},
        {"duplicates alone", 0, 0, 0, 0, 0, 1, "重复 1"},
        {"nothing", 0, 0, 0, 0, 0, 0, "暂无待处理"},
    };
    // The case name is streamed into the failure message, so a wrong text can be traced to its row
    // without comparing the long strings.
    for (const Case& c : cases)
        EXPECT_EQ(queueCountSummary(c.items, c.today, c.todayMinutes, c.history, c.historyMinutes, c.duplicates),
                  u8(c.expected))
            << c.name;
}

// The title tells the user what the second click would leave behind, so it depends on the
// remaining entries: none, one app's group, or a mixture.
TEST(TimeConfirmQueueTexts, RecommendedBatchRemainingTitle)
{
    const TimeCategoryMap categories = demoCategories();
    // Fixes the day and the app so that the rows differ only in id, times and minutes. The shared
    // app name is what lets the three segments be spoken of as one group.
    const auto chat = [](std::int64_t id, const char* start, const char* end, double minutes) {
        return seg(id, "2026-03-10", start, end, "微信", minutes);
    };
    struct Case {
        const char* name;
        std::vector<TimeEntry> rest;
        const char* expected;
    };
    // The three 微信 segments lie 4 and 6 minutes apart and add up to 10 + 12 + 8 = 30m, so the
    // title can name the app and offer categories. The last row has five different apps and 30 +
    // 20 + 10 + 12 + 8 = 80 minutes, so it falls back to a plain count with 1h20m.
    const Case cases[] = {
        {"cleared scope", {}, "二次点击后，当前范围会清空。"},
        {"one group covers the rest",
         {chat(1, "09:00", "09:10", 10), chat(2, "09:14", "09:26", 12), chat(3, "09:32", "09:40", 8)},
         "二次点击后剩 微信 3 段 · 30m，选工作/学习/社交。"},
        {"mixed rest",
         {seg(4, "2026-03-10", "09:00", "09:30", "Xcode", 30), seg(5, "2026-03-10", "10:00", "10:20", "Notes", 20),
          seg(6, "2026-03-10", "11:00", "11:10", "Slack", 10), seg(7, "2026-03-10", "12:00", "12:12", "Pages", 12),
          seg(8, "2026-03-10", "13:00", "13:08", "Keynote", 8)},
         "二次点击后剩 5 段人工判断 · 1h20m。"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recommendedBatchRemainingTitle(c.rest, categories), u8(c.expected)) << c.name;
}

// ---- the page over a scripted server -----------------------------------------------------------

constexpr const char* kQueueToday = "2025-03-12";

// Gives a reply body in the encoding of the real entry list, so that a load decodes the same
// entries the test built.
QByteArray entriesJson(const std::vector<TimeEntry>& entries)
{
    return encode(entries);
}

// Makes `count` two-minute loginwindow segments with ids from 100 upwards, each starting five
// minutes after the one before. With 5, the last is id 104 from 07:30 to 07:32. They lie on
// 2025-03-10, two days before `kQueueToday`, so a test has to pick that date before their deletion
// button is offered.
std::vector<TimeEntry> systemSamples(std::size_t count)
{
    std::vector<TimeEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        // The bytes are held in named locals because `seg` receives bare `const char*` pointers;
        // the arrays must live until the call has returned. `addSecs` wraps at midnight, which a
        // count above 202 would reach.
        const QByteArray start = QTime(7, 10).addSecs(int(i) * 300).toString(QStringLiteral("HH:mm")).toUtf8();
        const QByteArray end = QTime(7, 12).addSecs(int(i) * 300).toString(QStringLiteral("HH:mm")).toUtf8();
        entries.push_back(withNote(seg(std::int64_t(100 + i), "2025-03-10", start.constData(), end.constData(),
                                       "loginwindow", 2),
                                   R"({"loginwindow": 100})"));
    }
    return entries;
}

// Runs the page model, or a whole view, against a server whose replies each test scripts. The
// request log of that server is the evidence for what was sent, in which order and how often.
class TimeConfirmQueuePage : public TimeShellFakeTest {
protected:
    TimeConfirmQueuePage()
    {
        // A default set of one category with id 2. Tests that need a failing or late answer
        // register the same route again.
        server.on("GET", "/time/categories", FakeReply::json(R"([{"id":2,"name":"学习","value_dim":"推进"}])"));
        // Answers whatever has no route of its own with success. A test therefore scripts only the
        // deletion or confirmation that has to fail or wait, and the others go through.
        server.fallback([](const ReceivedRequest&) { return FakeReply::json(R"({"ok":true})"); });
        app->time().setOnAuthFailure([this](const AuthFailure&) { ++authFailures; });
    }

    // Builds the model on first use and returns the same one afterwards. Replies and the health
    // file can thus be prepared in the test body before the model exists. After `model.reset()`
    // another call would build a new page, so a test that leaves the page must not call this
    // again.
    TimeConfirmQueuePageModel& page()
    {
        if (!model)
            model = std::make_unique<TimeConfirmQueuePageModel>(app->time(), &clock, healthFile());
        return *model;
    }
    // Runs one load to its end before returning. The list route has to be scripted beforehand, and
    // its reply must not be held by a closed gate, or the wait would have nothing to end it.
    void loadOnce()
    {
        await(page().load());
    }
    // Keeps the order of the server's log, so comparing with an exact list checks the sequence of
    // deletions as well as their number.
    std::vector<QByteArray> deletedPaths() const
    {
        std::vector<QByteArray> paths;
        for (const ReceivedRequest& r : server.requests())
            if (r.method == "DELETE")
                paths.push_back(r.path);
        return paths;
    }
    // Counts by path whatever the method, which suits `/time/list`, where tests need to know that
    // a further load has reached the server.
    std::size_t requestsTo(const QByteArray& path) const
    {
        std::size_t n = 0;
        for (const ReceivedRequest& r : server.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // Counts by method over the whole log, including requests from earlier rounds of a test unless
    // the log was cleared.
    std::size_t count(const QByteArray& method) const
    {
        std::size_t n = 0;
        for (const ReceivedRequest& r : server.requests())
            n += r.method == method ? 1 : 0;
        return n;
    }

    // Raised by the callback registered in the constructor; it shows how often the store reported
    // a failed sign-in.
    int authFailures = 0;
    // Empty until `page()` is called. Tests that show a `TimeConfirmQueueView` leave it empty and
    // use the view's own model instead.
    std::unique_ptr<TimeConfirmQueuePageModel> model;
};

// An authentication failure must do two things at once: report itself a single time, and leave the
// queue the user was reading in place instead of emptying it.
TEST_F(TimeConfirmQueuePage, AnExpiredTokenKeepsTheQueueAndSignsOutOnce)
{
    const std::vector<TimeEntry> first = {seg(1, kQueueToday, "09:00", "09:40", "Xcode", 40)};
    // The replies are used in turn: the first load receives the entry, the second the 401. One
    // route thus plays a token that expires between two loads.
    server.on("GET", "/time/list",
              std::vector<FakeReply>{FakeReply::json(entriesJson(first)),
                                     FakeReply::json(R"({"detail":"token expired"})", 401)});
    loadOnce();
    ASSERT_EQ(page().queue().pending().size(), 1u);
    loadOnce();
    EXPECT_TRUE(page().queue().loadError().has_value());
    EXPECT_EQ(authFailures, 1);
    EXPECT_EQ(idsOf(page().queue().pending()), std::vector<std::int64_t>{1}) << "the previous queue stays";
    EXPECT_FALSE(page().isLoading());
}

// Categories are an extra to the list. Their failure leaves the map empty but must neither block
// the entries, raise a load error nor count as a sign-in failure.
TEST_F(TimeConfirmQueuePage, FailedCategoriesShowNothing)
{
    // Replaces the answer set up in the constructor, so the list succeeds while the request beside
    // it fails.
    server.on("GET", "/time/categories", FakeReply::json(R"({"detail":"boom"})", 500));
    server.on("GET", "/time/list",
              FakeReply::json(entriesJson({seg(1, kQueueToday, "09:00", "09:40", "Xcode", 40)})));
    loadOnce();
    EXPECT_FALSE(page().queue().loadError());
    EXPECT_EQ(page().queue().pending().size(), 1u);
    EXPECT_TRUE(page().queue().categories().empty());
    EXPECT_EQ(authFailures, 0);
}

// Two loads overlap and finish in reverse order. The result must follow the order in which they
// were started, or a slow old answer would overwrite fresher entries.
TEST_F(TimeConfirmQueuePage, AnOlderLoadFinishingLastIsDropped)
{
    Gate gate;
    const std::vector<TimeEntry> older = {seg(1, kQueueToday, "09:00", "09:40", "Xcode", 40)};
    const std::vector<TimeEntry> newer = {seg(2, kQueueToday, "10:00", "10:40", "Notes", 40)};
    // The first answer is held until the second load has finished. The list is counted where it
    // is answered: the load's other requests may reach the server first.
    auto held = gate.hold(FakeReply::json(entriesJson(older)));
    // Atomic because the reply handler raises it while the test's wait below reads it.
    std::atomic<int> lists{0};
    server.on("GET", "/time/list", [&](const ReceivedRequest& r) {
        // `fetch_add` returns the value before the increment, so the first list request sees 0 and
        // gets the held reply, and later ones get the newer entries.
        if (lists.fetch_add(1) == 0)
            return held(r);
        return FakeReply::json(entriesJson(newer));
    });
    auto slow = page().load();
    // The second load may start only after the first list request has been counted. Otherwise the
    // second could take the held reply, and `loadOnce` would wait for a gate that is opened only
    // after it.
    WAIT_TRUE(lists.load() >= 1, 5000);
    loadOnce();
    EXPECT_EQ(idsOf(page().queue().pending()), std::vector<std::int64_t>{2});
    gate.open();
    // Waiting for the older load to end makes the next check meaningful: its answer has arrived
    // and had its chance to be applied.
    await(std::move(slow));
    EXPECT_EQ(idsOf(page().queue().pending()), std::vector<std::int64_t>{2}) << "the older answer is not applied";
    EXPECT_FALSE(page().isLoading());
}

// Follows one batch from the idle button through arming to a failure halfway, and checks what is
// sent, what stays in the queue and what the user is told.
TEST_F(TimeConfirmQueuePage, SystemDeletionStopsAtTheFirstFailure)
{
    server.on("GET", "/time/list", FakeReply::json(entriesJson(systemSamples(5))));
    // The third of the five samples cannot be deleted. 100 and 101 succeed through the fallback,
    // so the run has both done and undone work when it stops.
    server.on("DELETE", "/time/102", FakeReply::json(R"({"detail":"locked"})", 500));
    loadOnce();
    // The buttons are offered for the scope in view. The samples belong to an earlier day, so
    // without this pick the list of buttons would not be theirs.
    page().pickHistoryDate(QStringLiteral("2025-03-10"));
    const std::vector<TimeBatchDeletionButton> idle = page().deletions().buttons();
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_EQ(idle[0].text, u8("删除系统 5 段"));
    EXPECT_EQ(idle[0].tooltip, u8("准备批量删除系统样本"));
    // The key carries the ids of the segments the button stands for, so it changes when the set
    // does and tells one batch from another.
    EXPECT_EQ(idle[0].key, QStringLiteral("system-100-101-102-103-104"));

    page().deletions().press(TimeBatchDeletion::System);
    EXPECT_TRUE(deletedPaths().empty()) << "the first click only arms";
    const TimeBatchDeletionButton armed = page().deletions().buttons().at(0);
    EXPECT_EQ(armed.text, u8("确认删除 5 段"));
    EXPECT_EQ(armed.tooltip, u8("再次点击会删除这些系统样本"));
    // Taken after arming and before the run, so that the difference measured below belongs to the
    // deletions alone.
    const std::int64_t before = app->time().directTimeChangeVersion();

    page().deletions().press(TimeBatchDeletion::System);
    page().deletions().press(TimeBatchDeletion::System); // a second run while the first runs sends nothing
    WAIT_TRUE(!page().queue().isBatchConfirming(), 5000);
    // 102 is in the log because it was tried and refused; 103 and 104 are missing because nothing
    // is sent after a failure.
    EXPECT_EQ(deletedPaths(), (std::vector<QByteArray>{"/time/100", "/time/101", "/time/102"}));
    EXPECT_EQ(idsOf(page().queue().pending()), (std::vector<std::int64_t>{102, 103, 104}));
    // Two deletions went through, and the three segments left at two minutes each give the 6m in
    // the text.
    EXPECT_EQ(page().queue().batchNotice(), u8("已删除 2 段；还剩 3 段待判断 · 6m"));
    ASSERT_TRUE(page().queue().loadError());
    EXPECT_TRUE(page().queue().loadError()->startsWith(u8("批量删除失败："))) << page().queue().loadError()->toStdString();
    // The notice is still stored, as the check above shows, but the page shows one message at a
    // time and the error comes first.
    EXPECT_FALSE(page().visibleNotice()) << "an error hides the notice";
    // Two segments were deleted but the version rises by one: it marks the run as a whole, even
    // one that ended in failure. Listeners that reload on a change do so once, not per segment.
    EXPECT_EQ(app->time().directTimeChangeVersion(), before + 1);

    loadOnce();
    EXPECT_FALSE(page().queue().batchNotice()) << "the next load clears the notice";
}

// "刷新" pressed during a run on a slow backend: the list answers after the run.
TEST_F(TimeConfirmQueuePage, AListAnsweredAfterARunLeavesOutWhatTheRunSettled)
{
    // Three samples to be deleted and one ordinary segment that must survive, so the end result
    // tells a correct filter from a list that was simply emptied or ignored.
    std::vector<TimeEntry> entries = systemSamples(3);
    entries.push_back(seg(1, "2025-03-10", "09:00", "09:40", "Xcode", 40));
    server.on("GET", "/time/list", FakeReply::json(entriesJson(entries)));
    loadOnce();
    page().pickHistoryDate(QStringLiteral("2025-03-10"));
    Gate slow;
    // The late answer still holds all four entries, as a server would send that read its data
    // before the deletions. Applied as it stands, it would bring the deleted samples back.
    server.on("GET", "/time/list", slow.hold(FakeReply::json(entriesJson(entries))));
    page().startLoad();
    // The second list request has to be at the server before the run begins, since the case is a
    // load that started earlier and ends later. The first of the two is `loadOnce`.
    WAIT_EQ(requestsTo("/time/list"), 2u, 5000);

    page().deletions().press(TimeBatchDeletion::System);
    page().deletions().press(TimeBatchDeletion::System);
    WAIT_TRUE(!page().queue().isBatchConfirming(), 5000);
    ASSERT_EQ(deletedPaths().size(), 3u);
    // Opened only after the run has ended, so the stale answer meets a queue from which the
    // samples have already gone.
    slow.open();
    WAIT_TRUE(!page().isLoading(), 5000);

    EXPECT_EQ(idsOf(page().queue().pending()), std::vector<std::int64_t>{1}) << "the deleted samples stay gone";
    // With no sample left in the list there is nothing for a deletion button to stand for.
    EXPECT_TRUE(page().deletions().buttons().empty());
}

// "删除系统 12 段", then another page: the run is the store's and ends all the same.
TEST_F(TimeConfirmQueuePage, ARunGoesOnWhenThePageIsLeft)
{
    // Samples 100 to 103. Holding the second deletion stops the run in the middle, with 102 and
    // 103 not yet sent.
    server.on("GET", "/time/list", FakeReply::json(entriesJson(systemSamples(4))));
    Gate gate;
    server.on("DELETE", "/time/101", gate.hold(FakeReply::json(R"({"ok":true})")));
    loadOnce();
    page().pickHistoryDate(QStringLiteral("2025-03-10"));
    const std::int64_t before = app->time().directTimeChangeVersion();
    page().deletions().press(TimeBatchDeletion::System);
    page().deletions().press(TimeBatchDeletion::System);
    // Two logged deletions mean that 100 is done and 101 is waiting at the gate, which is the
    // moment the page is to be left.
    WAIT_EQ(deletedPaths().size(), 2u, 5000);

    // Destroys the page model while its run waits for an answer. Whatever continues the run must
    // not depend on this object.
    model.reset();
    gate.open();
    WAIT_EQ(deletedPaths().size(), 4u, 5000);
    // The version is raised once at the end of the run, as for a page that stayed open, so other
    // screens still hear of the deletions.
    WAIT_EQ(app->time().directTimeChangeVersion(), before + 1, 5000);
    EXPECT_EQ(app->time().writesInFlight(), 0);
}

// The prompt sheet confirms a segment the queue shows: the queue reloads, so its card of that
// segment can no longer send another category over the confirmed entry.
TEST_F(TimeConfirmQueuePage, AWriteOfThePromptSheetReloadsTheShownQueue)
{
    // The same entry is given to the queue, through the list reply, and to the sheet directly, so
    // both hold a card for segment 7.
    const TimeEntry rest = seg(7, kQueueToday, "09:00", "09:40", "Xcode", 40);
    // Set by the PATCH handler and read by the list handler, so that a list requested after the
    // confirmation comes back empty.
    std::atomic<bool> confirmed{false};
    server.on("GET", "/time/list", [&](const ReceivedRequest&) {
        return FakeReply::json(confirmed ? QByteArray("[]") : entriesJson({rest}));
    });
    server.on("PATCH", "/time/7", [&](const ReceivedRequest&) {
        confirmed = true;
        return FakeReply::json(R"({"ok":true})");
    });
    TimeConfirmQueueView view(*app, TimeScreenContext{&clock, nullptr}, healthFile());
    view.resize(800, 1000);
    view.show();
    WAIT_TRUE(!view.model().isLoading() && view.model().queue().pending().size() == 1, 10000);
    const QList<QWidget*> shown = view.findChildren<QWidget*>(QStringLiteral("timeConfirmCard"));
    ASSERT_EQ(shown.size(), 1);
    // Guarded, because the reload may delete the card; the pointer then turns null instead of
    // dangling.
    QPointer<QWidget> stale = shown.front();

    // The sheet and the view share nothing but the store in `app->time()`. The test never asks the
    // view to reload, so the news of the write has to come through that store.
    TimePendingPromptSheetPageModel sheet(app->time(), {rest}, app->time().categories(), {&clock, healthFile()});
    sheet.actions().confirmOffscreenGroup({rest}, u8("娱乐"), 5);
    WAIT_TRUE(view.model().queue().pending().empty(), 5000);
    // The card may already be deleted or may still be on its way out. Either is fine as long as it
    // cannot send a second category.
    EXPECT_TRUE(stale.isNull() || !stale->isEnabled()) << "the stale card takes no click";
    // The sheet's own confirmation is the only write; the reload must not make the stale card send
    // one.
    EXPECT_EQ(count("PATCH"), 1u);
}

// The view during a batch and after its failure. Here the gate holds the first deletion, so the
// running state lasts long enough to be examined and grabbed.
TEST_F(TimeConfirmQueuePage, ARunningDeletionShowsSpinnersThenTheFailure)
{
    Gate gate;
    std::vector<TimeEntry> entries = systemSamples(5);
    entries.push_back(seg(1, "2025-03-10", "09:00", "09:40", "Xcode", 40));
    entries.push_back(seg(2, "2025-03-10", "10:00", "10:30", "Notes", 30));
    server.on("GET", "/time/list", FakeReply::json(entriesJson(entries)));
    server.on("DELETE", "/time/100", gate.hold(FakeReply::json(R"({"ok":true})")));
    server.on("DELETE", "/time/102", FakeReply::json(R"({"detail":"locked"})", 500));
    TimeConfirmQueueView view(*app, TimeScreenContext{&clock, nullptr}, healthFile());
    view.resize(800, 1000);
    view.show();
    WAIT_TRUE(!view.model().isLoading() && !view.model().queue().pending().empty(), 10000);
    view.model().pickHistoryDate(QStringLiteral("2025-03-10"));
    // Searches afresh on each call and goes by the `key` property, not the label: the label
    // changes on arming and is empty while the run is on, and the ids in the key change once
    // samples are gone. Hidden buttons are passed over.
    auto systemButton = [&view]() -> QAbstractButton* {
        for (auto* b : view.findChildren<QAbstractButton*>(QStringLiteral("queueDeletionButton")))
            if (!b->isHidden() && b->property("key").toString().startsWith(QStringLiteral("system-")))
                return b;
        return nullptr;
    };
    ASSERT_TRUE(systemButton());

    QTest::mouseClick(systemButton(), Qt::LeftButton);
    // The first click arms and the second starts the run. The button is looked up again for the
    // second, since nothing promises that the armed state keeps the same widget.
    QTest::mouseClick(systemButton(), Qt::LeftButton);
    WAIT_TRUE(view.model().queue().isBatchConfirming() && !systemButton()->isEnabled(), 5000);
    EXPECT_TRUE(systemButton()->text().isEmpty()) << "a spinner in place of the label";
    EXPECT_TRUE(systemButton()->findChild<Spinner*>());
    // Only the deletion is blocked. Refreshing during a run stays allowed, because a list answered
    // late leaves out what the run has settled.
    EXPECT_TRUE(view.findChild<QAbstractButton*>(QStringLiteral("queueRefreshButton"))->isEnabled());
    timeShots(view, QStringLiteral("queue-running"), QSize(800, 1000));

    // Once released, 100 succeeds, 101 succeeds through the fallback and 102 fails, which ends the
    // run.
    gate.open();
    WAIT_TRUE(!view.model().queue().isBatchConfirming(), 5000);
    auto* status = view.findChild<TimeStatusBanner*>(QStringLiteral("timeStatusBanner"));
    ASSERT_TRUE(status && status->isVisible());
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("queueNotice"))->isVisible()) << "the error hides the notice";
    ASSERT_TRUE(systemButton());
    EXPECT_TRUE(systemButton()->isEnabled());
    // The samples 102, 103 and 104 are left. The Xcode and Notes segments of the same day are no
    // system samples and are not counted.
    EXPECT_EQ(systemButton()->text(), u8("删除系统 3 段"));
    timeShots(view, QStringLiteral("queue-error"), QSize(800, 1000));
}

// A removed card must stop taking clicks at once, whether or not its disappearance is animated,
// and it must be deleted in the end without taking its neighbours along.
TEST_F(TimeConfirmQueuePage, ACardThatLeavesIsDisabledAndFoldsAwayOrGoesAtOnceUnderReducedMotion)
{
    server.on("GET", "/time/list", FakeReply::json(entriesJson({seg(1, kQueueToday, "09:00", "09:40", "Xcode", 40),
                                                                 seg(2, kQueueToday, "10:00", "10:30", "Notes", 30),
                                                                 seg(3, kQueueToday, "11:00", "11:30", "Figma", 30)})));
    TimeConfirmQueueView view(*app, TimeScreenContext{&clock, nullptr}, healthFile());
    view.resize(800, 1000);
    view.show();
    WAIT_TRUE(!view.model().isLoading() && view.model().queue().pending().size() == 3, 10000);
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        // The override is set before the removal, since that is when the card decides between
        // folding and vanishing.
        Motion::shared().setOverride(animated);
        const QList<QWidget*> shown = view.findChildren<QWidget*>(QStringLiteral("timeConfirmCard"));
        // Guarded copies taken before the removal, so the test can tell afterwards which cards
        // were deleted and which are still alive.
        std::vector<QPointer<QWidget>> cards(shown.begin(), shown.end());
        const std::size_t before = cards.size();

        // Segment 1 goes in the animated round and segment 2 in the other, so each round removes a
        // card that is still there.
        view.model().queue().removeEntry(animated ? 1 : 2);
        // No events are processed between the removal and this search, so a card that waits for
        // deferred deletion still exists and its disabled state can be read.
        const auto leaving = std::find_if(cards.begin(), cards.end(), [](const QPointer<QWidget>& c) { return !c->isEnabled(); });
        ASSERT_NE(leaving, cards.end()) << "the card of the removed segment can no longer be pressed";
        if (animated) {
            EXPECT_TRUE((*leaving)->isVisible()) << "it folds while the cards below move up";
            EXPECT_TRUE(qobject_cast<QGraphicsOpacityEffect*>((*leaving)->graphicsEffect()));
        } else {
            EXPECT_TRUE((*leaving)->isHidden()) << "gone at once";
        }
        // The guarded pointer turns null when the widget is really deleted. Waiting for it also
        // ends the round, so the second one starts with two cards, not with a leftover of the
        // first.
        WAIT_TRUE(leaving->isNull(), 5000);
        EXPECT_EQ(std::size_t(std::count_if(cards.begin(), cards.end(), [](const QPointer<QWidget>& c) { return !c.isNull(); })),
                  before - 1)
            << "the other cards stay";
    }
}

// Today and 2025-03-10 hold one segment each, so a change of scope replaces the whole list and any
// card of the old scope still showing is noticed.
TEST_F(TimeConfirmQueuePage, APickedScopeCrossfadesFromTheOldListToTheNewOne)
{
    server.on("GET", "/time/list", FakeReply::json(entriesJson({seg(1, kQueueToday, "09:00", "09:40", "Xcode", 40),
                                                                 seg(2, "2025-03-10", "10:00", "10:30", "Notes", 30)})));
    TimeConfirmQueueView view(*app, TimeScreenContext{&clock, nullptr}, healthFile());
    view.resize(800, 1000);
    view.show();
    WAIT_TRUE(!view.model().isLoading() && view.model().queue().pending().size() == 2, 10000);
    auto* header = view.findChild<QLabel*>(QStringLiteral("queueListHeader"));
    auto* fade = view.findChild<QWidget*>(QStringLiteral("queueList"))->findChild<Crossfade*>();
    ASSERT_TRUE(header && fade);
    const auto scope = [&view](const char* name) { return view.findChild<QAbstractButton*>(QString::fromLatin1(name)); };
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        // Each round has to start from today. The change back to today at the end of the loop body
        // is what makes this hold for the second round.
        ASSERT_EQ(header->text(), u8("今天"));
        // The one card of today's list (a card of the last round's list may still be folding away).
        const QList<QWidget*> cards = view.findChildren<QWidget*>(QStringLiteral("timeConfirmCard"));
        const auto listed = std::find_if(cards.begin(), cards.end(), [](QWidget* c) { return c->isEnabled(); });
        ASSERT_NE(listed, cards.end());
        // Guarded, since changing the scope may delete the card before the check below.
        QPointer<QWidget> today = *listed;
        QTest::mouseClick(scope("queueScopeDate"), Qt::LeftButton);
        EXPECT_EQ(header->text(), u8("历史待确认 · 2025-03-10")) << "the new list is there at once, under the old one's picture";
        EXPECT_TRUE(!today || today->isHidden()) << "the old cards go under the picture, not folding a second time";
        // With motion the fade is already running when the click returns; under reduced motion it
        // must never have started.
        EXPECT_EQ(fade->running(), animated);
        if (animated) {
            ASSERT_TRUE(fade->picture());
            // The picture is a sibling placed at the header's grandparent. Inside the list itself
            // it would be laid out among the new cards instead of covering them.
            EXPECT_EQ(fade->picture()->parentWidget(), header->parentWidget()->parentWidget()) << "laid over the list";
        } else {
            EXPECT_EQ(fade->picture(), nullptr);
        }
        // Both conditions matter: a fade that had stopped but kept its picture would leave the old
        // list covering the new one.
        WAIT_TRUE(!fade->running() && fade->picture() == nullptr, 5000);
        EXPECT_EQ(header->text(), u8("历史待确认 · 2025-03-10"));

        // A scope the user did not pick (the page's own change) shows at once.
        view.model().pickToday();
        EXPECT_EQ(header->text(), u8("今天"));
        // The override is still on in the animated round, so this shows that the missing fade
        // comes from how the scope was changed and not from the motion setting.
        EXPECT_FALSE(fade->running());
    }
}

// A bare app segment borrows its suggestion from a related segment in the pending list, so the
// kept answer has to be given up when that list changes.
TEST_F(TimeConfirmQueuePage, ACardsSuggestionsFollowThePendingListAsItChanges)
{
    const char* essay = "Microsoft Word · MGMT90141 essay.docx";
    // The document ends at 09:58 and the bare Word segment starts at 10:00. The same app and the
    // document's title give the bare segment the context for an activity and for category 2.
    const TimeEntry document = seg(1, kQueueToday, "09:00", "09:58", essay, 58);
    const TimeEntry bare = seg(2, kQueueToday, "10:00", "10:30", "Microsoft Word", 30);
    server.on("GET", "/time/list", FakeReply::json(entriesJson({document, bare})));
    loadOnce();
    ASSERT_EQ(page().queue().pending().size(), 2u);
    for (int round = 0; round < 2; ++round) { // asked twice: the second answer is the kept one
        const TimeConfirmCardInput input = page().cardInput(bare);
        EXPECT_EQ(input.suggestedActivity, std::optional(u8(essay)));
        ASSERT_TRUE(input.suggestedCategory);
        EXPECT_EQ(input.suggestedCategory->id, 2);
    }

    // The document leaves the queue: the bare segment has no context any more.
    page().queue().setPending({bare});
    // The same entry is asked about again and only the list around it differs. An answer kept from
    // the rounds above would still carry the essay.
    const TimeConfirmCardInput alone = page().cardInput(bare);
    EXPECT_FALSE(alone.suggestedActivity);
    EXPECT_FALSE(alone.suggestedCategory);
    // Without a suggestion the card still gets a guessed dimension, so it is not left with nothing
    // to show.
    EXPECT_EQ(alone.guessedDim, u8("应付"));
}

// New categories must reach a card in place. Building a new card would be simpler but would lose
// the note the user typed and the armed deletion.
TEST_F(TimeConfirmQueuePage, CategoriesThatArriveAfterAFailureReachTheCardAlreadyShown)
{
    // The first load meets the failure and the second gets the category, so the card exists before
    // its category can be named.
    server.on("GET", "/time/categories",
              std::vector<FakeReply>{FakeReply::json(R"({"detail":"boom"})", 500),
                                     FakeReply::json(R"([{"id":2,"name":"学习","value_dim":"推进"}])")});
    // The entry names category 2 from the start. What is missing during the first load is only the
    // category's name and dimension.
    server.on("GET", "/time/list", FakeReply::json(entriesJson({withCategory(
                                       seg(1, kQueueToday, "09:00", "09:40", "Obsidian", 40), 2)})));
    TimeConfirmQueueView view(*app, TimeScreenContext{&clock, nullptr}, healthFile());
    view.resize(800, 1000);
    view.show();
    WAIT_TRUE(!view.model().isLoading() && view.model().queue().pending().size() == 1, 10000);
    QPointer<TimeConfirmCard> card = view.findChild<TimeConfirmCard*>(QStringLiteral("timeConfirmCard"));
    ASSERT_TRUE(card);
    auto* suggested = card->findChild<QAbstractButton*>(QStringLiteral("timeConfirmSuggestedButton"));
    auto* hint = card->findChild<QLabel*>(QStringLiteral("timeConfirmCategoryHintLabel"));
    ASSERT_TRUE(suggested && hint);
    // `isVisibleTo` asks whether the button would be shown inside the card, leaving aside whether
    // the window itself is on screen.
    EXPECT_FALSE(suggested->isVisibleTo(card)) << "no categories, no suggestion";
    ASSERT_TRUE(hint->isVisibleTo(card));
    EXPECT_EQ(hint->text(), u8("推测：推进")) << "only the rules' guess from the activity";
    // What the user did on the card must outlive the new input.
    card->model().setActivityNote(QStringLiteral("写周报"));
    // Leaves the deletion armed but not confirmed, a state held by the card's model alone and thus
    // lost if the card were replaced.
    card->model().pressDelete();

    view.model().startLoad();
    // Waiting for the categories as well keeps the test from passing this point in the state of
    // the first load, where loading is also finished.
    WAIT_TRUE(!view.model().isLoading() && !view.model().queue().categories().empty(), 10000);
    // This has to come before the next checks: `suggested` and `hint` are children of the old card
    // and would dangle had it been replaced.
    ASSERT_EQ(card.data(), view.findChild<TimeConfirmCard*>(QStringLiteral("timeConfirmCard"))) << "the card is kept";
    EXPECT_TRUE(suggested->isVisibleTo(card));
    EXPECT_EQ(suggested->text(), u8("按建议确认：学习  推进"));
    EXPECT_TRUE(hint->isVisibleTo(card));
    EXPECT_EQ(hint->text(), u8("建议：学习 · 推进"));
    EXPECT_EQ(card->model().activityNote(), u8("写周报"));
    EXPECT_TRUE(card->model().isDeleteArmed());
}

// A segment of three minutes with no neighbour to be grouped with still counts as pending. Without
// a card of its own the user would have no means of clearing it.
TEST_F(TimeConfirmQueuePage, ALoneShortSegmentHasACardThatClearsIt)
{
    // The list holds the fragment until it is confirmed, however often the queue reloads.
    std::atomic<bool> confirmed{false};
    server.on("GET", "/time/list", [&](const ReceivedRequest&) {
        return FakeReply::json(confirmed ? QByteArray("[]") : entriesJson({seg(1, kQueueToday, "09:00", "09:03", "Xcode", 3)}));
    });
    server.on("PATCH", "/time/1", [&](const ReceivedRequest&) {
        confirmed = true;
        return FakeReply::json(R"({"ok":true})");
    });
    TimeConfirmQueueView view(*app, TimeScreenContext{&clock, nullptr}, healthFile());
    view.resize(800, 1000);
    view.show();
    WAIT_TRUE(!view.model().isLoading() && view.model().queue().pending().size() == 1, 10000);
    auto* card = view.findChild<TimeConfirmCard*>(QStringLiteral("timeConfirmCard"));
    ASSERT_TRUE(card) << "counted as pending, so it must have a card";
    EXPECT_EQ(card->model().entry().id, 1);
    timeShots(view, QStringLiteral("queue-lone-short-segment"), QSize(800, 900));

    QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("timeQuickConfirm_工作")), Qt::LeftButton);
    WAIT_TRUE(count("PATCH") == 1, 5000);
    // The list answers empty only after the PATCH, so a reload that brought the fragment back
    // would keep this from coming true.
    WAIT_TRUE(view.model().queue().pending().empty(), 5000);
}

// Confirming a leisure segment raises a further question on its card, while the confirmation
// itself makes the page reload a list without that segment. The card must outlive its entry until
// the question is answered or skipped.
TEST_F(TimeConfirmQueuePage, ALeisureCardKeepsItsRestQuestionThroughTheReloadUntilAnswered)
{
    struct Case {
        const char* name;
        bool beside; //!< another segment waits after the leisure one
        // Object name of the button that ends the question.
        const char* answer;
        const char* sentQuality; //!< nothing for 跳过
    };
    const Case cases[] = {
        {"alone, answered", false, "restQuality_activeButton", "active"},
        {"before another, skipped", true, "restQualitySkipButton", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are absolute, such as one PATCH after the confirmation, so the requests
        // of the previous case must not remain in the log.
        server.clearRequests();
        // The list holds the leisure segment until it is confirmed, as the backend does.
        auto confirmed = std::make_shared<std::atomic<bool>>(false);
        const TimeEntry leisure = seg(1, kQueueToday, "09:00", "09:40", "Bilibili", 40);
        const TimeEntry other = seg(2, kQueueToday, "10:00", "10:30", "Xcode", 30);
        // Captures by value because the server keeps the handler after this round's locals are
        // gone. The shared flag is held through its pointer, so this handler and the PATCH handler
        // still see the same one.
        server.on("GET", "/time/list", [=](const ReceivedRequest&) {
            std::vector<TimeEntry> listed;
            if (!*confirmed)
                listed.push_back(leisure);
            if (c.beside)
                listed.push_back(other);
            return FakeReply::json(entriesJson(listed));
        });
        server.on("PATCH", "/time/1", [=](const ReceivedRequest&) {
            *confirmed = true;
            return FakeReply::json(R"({"ok":true})");
        });
        TimeConfirmQueueView view(*app, TimeScreenContext{&clock, nullptr}, healthFile());
        view.resize(800, 1000);
        view.show();
        WAIT_TRUE(!view.model().isLoading() && !view.model().queue().pending().empty(), 10000);
        // Finds a card by the id of its entry, since several cards carry the same object name and
        // their order is part of what is tested.
        const auto cardOf = [&view](std::int64_t id) -> TimeConfirmCard* {
            for (TimeConfirmCard* shown : view.findChildren<TimeConfirmCard*>(QStringLiteral("timeConfirmCard")))
                if (shown->model().entry().id == id)
                    return shown;
            return nullptr;
        };
        QPointer<TimeConfirmCard> card = cardOf(1);
        ASSERT_TRUE(card);

        // Taken before the confirmation, so that a higher count afterwards proves a new list
        // request and not the view's first one.
        const std::size_t listsBefore = requestsTo("/time/list");
        press(*card, QStringLiteral("timeQuickConfirm_娱乐"));
        WAIT_TRUE(count("PATCH") == 1, 5000);
        // The confirmation raises the store's change version: the page lists again, without it.
        WAIT_TRUE(requestsTo("/time/list") > listsBefore && !view.model().isLoading(), 5000);
        // The entry itself has left the queue: only the other segment remains if there is one,
        // otherwise none. The card checked next is therefore shown for the question alone.
        WAIT_TRUE(view.model().queue().pending().size() == (c.beside ? 1u : 0u), 5000);
        ASSERT_TRUE(card) << "the card asking the rest question stays";
        EXPECT_TRUE(card->isEnabled());
        EXPECT_TRUE(card->isVisibleTo(&view));
        EXPECT_TRUE(shows(*card, QStringLiteral("restQualityRow")));
        EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("queueEmptyState"))->isVisibleTo(&view))
            << "no \"全部已确认\" while a question waits";
        EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("queueTodayEmpty"))->isVisibleTo(&view));
        if (c.beside) {
            const TimeConfirmCard* next = cardOf(2);
            ASSERT_TRUE(next);
            // The kept card has no entry in the new list to give it a position, so its old place
            // above segment 2 has to be preserved explicitly.
            EXPECT_LT(card->y(), next->y()) << "the kept card keeps its place above the next one";
        }
        if (!c.beside) {
            timeShots(view, QStringLiteral("queue-rest-question-after-reload"), QSize(800, 900));
        }

        press(*card, QString::fromUtf8(c.answer));
        if (c.sentQuality) {
            WAIT_TRUE(count("PATCH") == 2, 5000);
            ReceivedRequest answer;
            // Each match overwrites the last, so `answer` ends up as the latest PATCH, the one
            // with the rest quality, and not the category confirmation before it.
            for (const ReceivedRequest& r : server.requests())
                if (r.method == "PATCH")
                    answer = r;
            EXPECT_EQ(answer.path, "/time/1");
            EXPECT_TRUE(answer.body.contains(QByteArray(R"("rest_quality":")") + c.sentQuality + '"'))
                << answer.body.toStdString();
        }
        // The answered card may be deleted or merely hidden by now; the guarded pointer covers
        // both.
        WAIT_TRUE(!card || !card->isVisibleTo(&view), 5000);
        // Skipping sends nothing, so that case stays at the one confirmation, while an answer adds
        // a second PATCH.
        EXPECT_EQ(count("PATCH"), c.sentQuality ? 2u : 1u);
        if (!c.beside) {
            // The empty state was held back while the question waited and is due now. With another
            // segment beside it the queue is not empty, so the check would not apply.
            WAIT_TRUE(view.findChild<QWidget*>(QStringLiteral("queueEmptyState"))->isVisibleTo(&view), 5000);
        }
    }
}

// The notice of a group action describes the last thing done. Once the user acts on a single card
// it is out of date and must go, for ordinary and away cards alike.
TEST_F(TimeConfirmQueuePage, AGroupActionsNoticeGoesWhenASingleCardActs)
{
    server.on("GET", "/time/list", FakeReply::json(entriesJson({seg(1, kQueueToday, "10:00", "10:20", "离屏", 20),
                                                                 seg(2, kQueueToday, "11:00", "11:40", "Xcode", 40),
                                                                 seg(3, kQueueToday, "12:00", "12:40", "Keynote", 40),
                                                                 seg(4, kQueueToday, "13:00", "13:40", "Notes", 40)})));
    TimeConfirmQueueView view(*app, TimeScreenContext{&clock, nullptr}, healthFile());
    view.resize(800, 1000);
    view.show();
    WAIT_TRUE(!view.model().isLoading() && view.model().queue().pending().size() == 4, 10000);
    auto* notice = view.findChild<QLabel*>(QStringLiteral("queueNoticeText"));
    // The 离屏 segment has a card of another type than the rest, so both types are searched.
    const auto cardOf = [&view](std::int64_t id) -> QWidget* {
        for (auto* c : view.findChildren<TimeConfirmCard*>())
            if (c->model().entry().id == id)
                return c;
        for (auto* c : view.findChildren<TimeOffscreenConfirmCard*>())
            if (c->model().entry().id == id)
                return c;
        return nullptr;
    };
    struct Case {
        const char* name;
        std::int64_t handledByGroup; //!< what a group action took, leaving its notice
        std::int64_t card;
        QString button;
    };
    // Each case uses two segments that the other leaves alone: 3 and 1, then 4 and 2. The second
    // round can therefore run on what the first has left.
    const Case cases[] = {
        {"a label on an away segment", 3, 1, QStringLiteral("timeOffscreenLabel_") + TimeOffscreenQuickLabel::meal.activity},
        {"a quick confirmation", 4, 2, QStringLiteral("timeQuickConfirm_工作")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the queue directly as a group action would, which leaves the notice without any
        // request to wait for.
        view.model().queue().removeEntries({c.handledByGroup}, QStringLiteral("已确认"));
        ASSERT_TRUE(notice->isVisibleTo(&view));
        EXPECT_TRUE(notice->text().startsWith(u8("已确认 1 段"))) << notice->text().toStdString();
        QWidget* card = cardOf(c.card);
        ASSERT_TRUE(card);
        auto* button = card->findChild<QAbstractButton*>(c.button);
        ASSERT_TRUE(button);
        button->click();
        // Checked straight after the click, without waiting: the notice goes when the action
        // starts and not when the server answers.
        EXPECT_FALSE(view.model().queue().batchNotice());
        EXPECT_FALSE(notice->isVisibleTo(&view));
        // The round ends only when its card has gone or is hidden, so that the next one does not
        // start during its departure.
        WAIT_TRUE(!cardOf(c.card) || !cardOf(c.card)->isVisibleTo(&view), 5000);
    }
}

// The recommended batch confirms first and deletes afterwards, with confirmations sent in waves. A
// failure in a wave must stop both the later waves and the deletions.
TEST_F(TimeConfirmQueuePage, RecommendedBatchStopsBeforeDeletingWhenAConfirmationFails)
{
    // 13 segments with a learned category, a fresh trusted reading, and one replay to delete.
    std::vector<TimeEntry> entries;
    for (int i = 0; i < 13; ++i) {
        // Segments of 15 minutes start every 20, from 08:00 to 12:00, so none overlaps another.
        // Only the extra entry added below coincides with one.
        const QString start = QTime(8, 0).addSecs(i * 20 * 60).toString(QStringLiteral("HH:mm"));
        const QString end = QTime(8, 15).addSecs(i * 20 * 60).toString(QStringLiteral("HH:mm"));
        entries.push_back(withCategory(seg(1 + i, kQueueToday, start.toUtf8().constData(), end.toUtf8().constData(),
                                           "Obsidian", 15),
                                       2));
    }
    // Has the same day, times, app and category as segment 1 and differs only in its id, which is
    // what makes it a repetition to delete and not a fourteenth confirmation.
    entries.push_back(withCategory(seg(50, kQueueToday, "08:00", "08:15", "Obsidian", 15), 2));
    // Written before the first call of `page()`, so the model and its load find the reading
    // already there.
    writeTimeHealth(healthFile(), timeHealthJson(QStringLiteral("fresh"), clock.now()));
    server.on("GET", "/time/list", FakeReply::json(entriesJson(entries)));
    // Segment 4 belongs to the first wave, so the failure comes while later confirmations are
    // still waiting to be sent.
    server.on("PATCH", "/time/4", FakeReply::json(R"({"detail":"conflict"})", 409));
    loadOnce();
    ASSERT_TRUE(page().queue().hasRecommendedBatch());
    ASSERT_EQ(page().queue().batchConfirmableAttention().size(), 13u);
    EXPECT_EQ(page().recommendedButtonText(false), u8("推荐：确认 13 + 删重复 1"));
    EXPECT_EQ(page().recommendedHelpText(false), u8("准备确认建议 13 段，删除重复 1 段"));

    // The first press only arms: the help text turns into a warning and no confirmation is sent.
    page().pressRecommended();
    EXPECT_TRUE(page().isRecommendedArmed());
    EXPECT_EQ(page().recommendedHelpText(true), u8("再次点击会确认建议 13 段，删除重复 1 段"));
    EXPECT_EQ(count("PATCH"), 0u);
    page().pressRecommended();
    WAIT_TRUE(!page().queue().isBatchConfirming(), 5000);
    // Six of the 13 confirmations go out together, one of them being segment 4. The other seven
    // are held until the wave has ended, and then not sent.
    EXPECT_EQ(count("PATCH"), 6u) << "the first wave alone";
    EXPECT_TRUE(deletedPaths().empty()) << "no deletion after a failed confirmation";
    ASSERT_TRUE(page().queue().loadError());
    EXPECT_TRUE(page().queue().loadError()->startsWith(u8("处理推荐失败：")));
    // Of the first wave, five were accepted and leave the queue. The nine that remain are the
    // refused segment, the seven never sent and the replay.
    EXPECT_EQ(page().queue().pending().size(), 14u - 5u) << "the five confirmed leave";
}

// ---- the page over the stand-in's demo owner ---------------------------------------------------

class TimeConfirmQueueStandin : public TimeShellStandinTest {
protected:
    // Shows the view and waits until its first load has brought entries. It must come first in
    // each test, since the helpers below dereference `view`.
    void open()
    {
        view = std::make_unique<TimeConfirmQueueView>(*app, TimeScreenContext{&clock, nullptr}, healthFile());
        view->resize(800, 1000);
        view->show();
        WAIT_TRUE(!view->model().isLoading() && !view->model().queue().pending().empty(), 10000);
    }
    // A missing label gives a visible marker instead of a null access, so the comparison fails
    // with a message that says what was wrong.
    QString text(const char* name) const
    {
        auto* label = view->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    // Returns only the buttons in use. Positions in the result serve as the scope: 0 is today, and
    // the dates follow.
    std::vector<TimeQueueScopeButton*> scopeButtons() const
    {
        std::vector<TimeQueueScopeButton*> visible;
        for (auto* b : view->findChildren<TimeQueueScopeButton*>())
            if (!b->isHidden())
                visible.push_back(b);
        return visible;
    }
    // Goes by the beginning of the label, so callers have to ask for the wording of the current
    // state: an armed button is no longer found under its idle text.
    QAbstractButton* deletion(const QString& prefix) const
    {
        for (auto* b : view->findChildren<QAbstractButton*>(QStringLiteral("queueDeletionButton")))
            if (!b->isHidden() && b->text().startsWith(prefix))
                return b;
        return nullptr;
    }
    void shots(const char* name)
    {
        // Carries out pending deferred deletions first, so that widgets already on their way out
        // do not appear in the grab.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        timeShots(*view, QStringLiteral("queue-") + QString::fromLatin1(name), QSize(800, 1000));
    }

    std::unique_ptr<TimeConfirmQueueView> view;
};

TEST_F(TimeConfirmQueueStandin, TodayShowsTheHeaderTheListAndRunsTheRecommendedBatch)
{
    open();
    EXPECT_EQ(text("pageTitle"), u8("待确认"));
    EXPECT_EQ(text("screenSubtitle"), u8("tarnix 自动捕获 · 等待标注"));
    EXPECT_TRUE(text("queueCountSummary").startsWith(u8("今天 "))) << text("queueCountSummary").toStdString();
    EXPECT_EQ(text("queueListHeader"), u8("今天"));
    // The demo data hold one repetition and nothing that can be confirmed by suggestion, so the
    // title names the deletion alone.
    EXPECT_EQ(text("recommendedBatchTitle"), u8("推荐先处理 1 段：删重复 1"));
    shots("today");

    auto* run = view->findChild<QAbstractButton*>(QStringLiteral("recommendedBatchButton"));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->text(), u8("推荐：删重复 1"));
    QTest::mouseClick(run, Qt::LeftButton);
    EXPECT_EQ(run->text(), u8("确认：删重复 1"));
    EXPECT_TRUE(run->toolTip().startsWith(u8("再次点击会")));
    shots("armed");
    const std::int64_t before = app->time().directTimeChangeVersion();
    QTest::mouseClick(run, Qt::LeftButton);
    WAIT_TRUE(!view->model().queue().isBatchConfirming(), 5000);
    EXPECT_TRUE(text("queueNoticeText").startsWith(u8("已处理推荐 1 段；"))) << text("queueNoticeText").toStdString();
    EXPECT_GT(app->time().directTimeChangeVersion(), before);
    // With the repetition gone no recommendation is left, so the batch cannot be offered again for
    // work already done.
    EXPECT_FALSE(view->model().queue().hasRecommendedBatch());
    shots("notice");
}

TEST_F(TimeConfirmQueueStandin, HistoryDatesAndTheirSystemSamples)
{
    open();
    std::vector<TimeQueueScopeButton*> scopes = scopeButtons();
    // Today and the two earlier dates with pending entries. The order checked below is what the
    // later index accesses rely on.
    ASSERT_EQ(scopes.size(), 3u);
    EXPECT_EQ(scopes[0]->text(), u8("今天"));
    EXPECT_EQ(scopes[1]->text(), QStringLiteral("2025-03-11")) << "newest first";
    EXPECT_EQ(scopes[2]->text(), QStringLiteral("2025-03-10"));
    EXPECT_TRUE(scopes[2]->subtitle().contains(u8(" 段 · ")));

    QTest::mouseClick(scopes[2], Qt::LeftButton);
    EXPECT_EQ(text("queueListHeader"), u8("历史待确认 · 2025-03-10"));
    // Going back to today must not forget the chosen date: the scope and the selected date are
    // separate pieces of state.
    QTest::mouseClick(scopeButtons()[0], Qt::LeftButton);
    EXPECT_EQ(view->model().queue().selectedHistoryDate(), QStringLiteral("2025-03-10")) << "today keeps the date";
    QTest::mouseClick(scopeButtons()[2], Qt::LeftButton);
    shots("history");

    QAbstractButton* system = deletion(u8("删除系统"));
    ASSERT_TRUE(system);
    EXPECT_EQ(system->text(), u8("删除系统 2 段"));
    EXPECT_FALSE(deletion(u8("删除短离屏"))) << "noise hides the short offscreen samples";
    EXPECT_FALSE(deletion(u8("删除长离屏")));
    QTest::mouseClick(system, Qt::LeftButton);
    // Looked up again under the armed wording, both to check that the label changed and to click
    // the widget that now carries it.
    system = deletion(u8("确认删除"));
    ASSERT_TRUE(system);
    EXPECT_EQ(system->text(), u8("确认删除 2 段"));
    QTest::mouseClick(system, Qt::LeftButton);
    WAIT_TRUE(!view->model().queue().isBatchConfirming(), 5000);
    EXPECT_TRUE(view->model().queue().batchSkippableSystemArtifacts().empty());
    EXPECT_TRUE(text("queueNoticeText").startsWith(u8("已删除 2 段")));
}

// The tint can only move from one button to another if both survive the pick, so the buttons
// themselves are compared besides their selected state.
TEST_F(TimeConfirmQueueStandin, APickedScopeTakesTheTintFromTheLastOneOnTheSameButtons)
{
    open();
    const std::vector<TimeQueueScopeButton*> scopes = scopeButtons();
    ASSERT_EQ(scopes.size(), 3u);
    ASSERT_TRUE(scopes[0]->isSelected());
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        // The animated round goes from today to the older date and the second goes back, so each
        // starts from the button the previous one selected.
        TimeQueueScopeButton* from = scopes[animated ? 0 : 2];
        TimeQueueScopeButton* to = scopes[animated ? 2 : 0];
        QTest::mouseClick(to, Qt::LeftButton);
        EXPECT_EQ(scopeButtons(), scopes) << "a pick keeps the buttons";
        EXPECT_TRUE(to->isSelected());
        EXPECT_FALSE(from->isSelected());
        // A fatal failure inside a helper only leaves that helper. The wrapper ends the test as
        // well, so the second round does not run on a broken first one.
        ASSERT_NO_FATAL_FAILURE(test::expectPickMoves(from, to, &TimeQueueScopeButton::selectedLook, animated));
    }
}

TEST_F(TimeConfirmQueueStandin, EmptyQueueShowsItsEmptyState)
{
    open();
    std::vector<TimeEntry> none;
    // Hands the model an empty result directly, as a finished load without errors would. The demo
    // owner always has pending entries here, so the server could not produce this state by itself.
    view->model().queue().applyLoad(none, std::nullopt, std::nullopt);
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("queueEmptyState"))->isVisibleTo(view.get()));
    EXPECT_EQ(text("queueEmptyTitle"), u8("全部已确认"));
    EXPECT_EQ(text("queueEmptyMessage"), u8("tarnix 捕获的时间段都已标注，没有待确认的记录。"));
    shots("empty");
}

} // namespace
} // namespace kovalt::test
