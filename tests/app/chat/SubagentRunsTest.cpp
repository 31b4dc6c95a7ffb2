// SPDX-License-Identifier: MIT
// The sub-agent inspector: its rules as tables, and the panel following a real chat store whose
// agent spawns sub-agents, with a hand-driven ticker and the store's fixed clock.
#include "app/chat/SubagentRunsModel.h"
#include "app/chat/SubagentRunsView.h"
#include "app/chat/ToolTrailPanel.h"
#include "app/chat/ChatDesignTokens.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/support/Wait.h"

#include <QTest>

namespace kovalt::test {
namespace {

using Status = SubagentRun::Status;
namespace inspector = SubagentInspectorModel;

// Fixed start for the rule tables. It is in UTC, so the durations do not depend on the machine's
// time zone.
const QDateTime kT0(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC);

// Builds a run for the tables. endMs counts from the run's own start, not from kT0, and leaving it
// out gives a run without an end whatever its status, which the duration cases rely on. Each call
// makes a new id, so two runs with equal arguments are still distinct.
SubagentRun runOf(Status status, std::optional<qint64> endMs = std::nullopt, std::optional<QString> summary = std::nullopt,
                  std::optional<double> cost = std::nullopt, QString kind = QStringLiteral("cc"), qint64 startSec = 0)
{
    SubagentRun r;
    r.id = QUuid::createUuid();
    r.kind = std::move(kind);
    r.label = QStringLiteral("整理三月账单");
    r.status = status;
    r.startedAt = kT0.addSecs(startSec);
    if (endMs)
        r.endedAt = r.startedAt.addMSecs(*endMs);
    r.outputSummary = std::move(summary);
    r.costUSD = cost;
    return r;
}

//! A ticker the test fires by hand.
class HandTicker final : public SubagentTicker {
public:
    void start(std::function<void()> onTick) override
    {
        m_onTick = std::move(onTick);
        m_active = true;
    }
    // Keeps the callback but clears the flag, and fire() checks the flag, so a stopped ticker
    // stays silent until the next start().
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    //! One tick, as the timer would give it (nothing while stopped).
    void fire()
    {
        // The second check guards against an empty callback, since calling an empty std::function
        // throws.
        if (m_active && m_onTick)
            m_onTick();
    }

private:
    std::function<void()> m_onTick;
    bool m_active = false;
};

// ---- rules ------------------------------------------------------------------------------------------

struct DurationCase {
    const char* name;
    SubagentRun run;
    // Matters only for a running run without an end; the other cases take their text from the run
    // itself.
    QDateTime now;
    const char* text;
};

TEST(SubagentInspectorModel, DurationText)
{
    // Finished runs show one decimal, live ones whole seconds. 3250 ms is exactly 3.25 s, a tie
    // that goes to the even digit and gives 3.2, while 3260 ms gives 3.3. A live run is cut, not
    // rounded: 42.9 s reads 42s. The run that starts 37 s after the given time would come to -37 s
    // and is held at 0s. Having an end decides the format, not the status, so a running run with
    // an end reads 1.5s.
    const DurationCase cases[] = {
        {"done: one decimal", runOf(Status::done, 3240), kT0.addSecs(99), "3.2s"},
        {"done: an exact half rounds as printf does", runOf(Status::done, 3250), kT0, "3.2s"},
        {"done: above the half rounds up", runOf(Status::done, 3260), kT0, "3.3s"},
        {"failed under a second", runOf(Status::failed, 40), kT0, "0.0s"},
        {"running with an end shows the final duration", runOf(Status::running, 1500), kT0.addSecs(50), "1.5s"},
        {"running: whole seconds, truncated", runOf(Status::running), kT0.addMSecs(42'900), "42s"},
        {"running: just started", runOf(Status::running), kT0, "0s"},
        {"running after the idle clock's last tick does not go negative", runOf(Status::running, std::nullopt, {}, {}, "cc", 37), kT0, "0s"},
        {"done without an end", runOf(Status::done), kT0.addSecs(5), "\u2013"},
        {"failed without an end", runOf(Status::failed), kT0.addSecs(5), "\u2013"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inspector::durationLabel(c.run, c.now), QString::fromUtf8(c.text)) << c.name;
}

struct RunCase {
    const char* name;
    SubagentRun run;
    std::optional<QString> cost;
    bool expandEnabled;
    // No value means that there is no text to show; an empty summary ends up here as well.
    std::optional<QString> output;
    // The colours are held as pointers because the test asks which colour object is used, not what
    // it looks like.
    const DynamicColor* tint;
    const DynamicColor* durationColor;
    const DynamicColor* outputColor;
    std::optional<QString> statusSymbol;
};

TEST(SubagentInspectorModel, RowsFollowTheirRun)
{
    const auto s = [](const char* t) { return std::optional<QString>(QString::fromUtf8(t)); };
    // A running run can open once it has a summary, even an empty one, while a finished run can
    // open without any. A cost of zero is still a cost and reads $0.0000; only a missing one gives
    // no text. Four decimals are kept with rounding, so 1.23456 becomes $1.2346.
    const RunCase cases[] = {
        {"running without summary cannot open", runOf(Status::running), std::nullopt, false, std::nullopt,
         &ChatDesignTokens::accent(), &ChatDesignTokens::accent(), &DSColor::gray700, std::nullopt},
        {"running with an empty summary can open, shows nothing", runOf(Status::running, {}, QString(), 0.0),
         s("$0.0000"), true, std::nullopt, &ChatDesignTokens::accent(), &ChatDesignTokens::accent(), &DSColor::gray700,
         std::nullopt},
        {"done with summary and cost", runOf(Status::done, 10, QStringLiteral("ok\n2 files"), 0.0123), s("$0.0123"), true,
         s("ok\n2 files"), &ChatDesignTokens::running(), &DSColor::gray500, &DSColor::gray700, s("checkmark.circle.fill")},
        {"done without summary can open", runOf(Status::done, 10, std::nullopt, 1.23456), s("$1.2346"), true, std::nullopt,
         &ChatDesignTokens::running(), &DSColor::gray500, &DSColor::gray700, s("checkmark.circle.fill")},
        {"failed output in the expense colour", runOf(Status::failed, 10, QStringLiteral("timeout")), std::nullopt, true,
         s("timeout"), &ChatDesignTokens::errorTint(), &DSColor::gray500, &DSColor::expense,
         s("exclamationmark.triangle.fill")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(inspector::costText(c.run), c.cost) << c.name;
        EXPECT_EQ(inspector::expandEnabled(c.run), c.expandEnabled) << c.name;
        EXPECT_EQ(inspector::outputText(c.run), c.output) << c.name;
        // Compares addresses, so two different tokens that happen to have the same shade would
        // still be told apart. This needs each accessor to return a reference to the same object
        // on every call.
        EXPECT_EQ(&SubagentRunColors::tint(c.run.status), c.tint) << c.name;
        EXPECT_EQ(&SubagentRunColors::durationColor(c.run.status), c.durationColor) << c.name;
        EXPECT_EQ(&SubagentRunColors::outputColor(c.run.status), c.outputColor) << c.name;
        EXPECT_EQ(inspector::statusSymbol(c.run.status), c.statusSymbol) << c.name;
    }
}

TEST(SubagentInspectorModel, KindSymbolsAndCount)
{
    // Upper and lower case make no difference, and "Browser-Auto" shows that the browser kind need
    // not be the whole word. Unknown kinds and an empty one fall back to "cpu".
    const std::pair<const char*, const char*> kinds[] = {
        {"CC", "sparkle"},   {"claude", "sparkle"}, {"Codex", "chevron.left.forwardslash.chevron.right"},
        {"browser", "safari"}, {"Browser-Auto", "safari"}, {"gemini", "cpu"}, {"", "cpu"}};
    for (const auto& [kind, symbol] : kinds)
        EXPECT_EQ(inspector::kindSymbol(runOf(Status::done, 1, {}, {}, QString::fromUtf8(kind))), QString::fromUtf8(symbol)) << kind;
    // Zero gives no text rather than "0", in line with the panel hiding its count for an empty
    // session.
    EXPECT_EQ(inspector::countText(0), std::nullopt);
    EXPECT_EQ(inspector::countText(3), QStringLiteral("3"));
}

TEST(SubagentInspectorModel, NewestFirstAndTiesKeepStoreOrder)
{
    // The kinds serve as names in the result. a and c both start at 10 s, so they must come out in
    // the order they went in, between b at 20 s and d at 5 s. A sort that is not stable could swap
    // them.
    auto a = runOf(Status::done, 1, {}, {}, "a", 10);
    auto b = runOf(Status::done, 1, {}, {}, "b", 20);
    auto c = runOf(Status::done, 1, {}, {}, "c", 10);
    auto d = runOf(Status::done, 1, {}, {}, "d", 5);
    std::vector<QString> order;
    for (const auto& r : inspector::sortedRuns({a, b, c, d}))
        order.push_back(r.kind);
    EXPECT_EQ(order, (std::vector<QString>{"b", "a", "c", "d"}));
}

TEST(SubagentInspectorModel, ClockMovesOnlyWhileARunRuns)
{
    const QDateTime tick = kT0.addSecs(7);
    // One running run is enough to take the new time. With finished runs alone, or with no runs,
    // the old time comes back unchanged.
    EXPECT_EQ(inspector::afterTick(kT0, tick, {runOf(Status::done, 1), runOf(Status::running)}), tick);
    EXPECT_EQ(inspector::afterTick(kT0, tick, {runOf(Status::done, 1), runOf(Status::failed)}), kT0);
    EXPECT_EQ(inspector::afterTick(kT0, tick, {}), kT0);
}

// ---- the panel on a real store ----------------------------------------------------------------------

class SubagentInspectorFlow : public ChatStoreTest {
protected:
    void SetUp() override
    {
        ChatStoreTest::SetUp();
        // The agent needs the server's address, so the base set-up has to run first.
        agent = agentFor(server.baseUrl());
        store = makeStore(*agent);
    }
    void TearDown() override
    {
        // The views refer to the store, so they go before the base tear-down. They own their
        // tickers, so the pointers in tickers must not be used from here on.
        views.clear();
        // Lets open requests finish before the base fixture is taken down.
        EXPECT_TRUE(waitUntil([this] { return client.requestsInFlight() == 0; }));
        ChatStoreTest::TearDown();
    }

    SubagentInspectorView* makeView()
    {
        auto ticker = std::make_unique<HandTicker>();
        // The raw pointer is taken before the ticker is moved into the view, which owns it from
        // then on. It is valid as long as that view lives, and tickers.back() belongs to the view
        // made last.
        tickers.push_back(ticker.get());
        views.push_back(std::make_unique<SubagentInspectorView>(*store, clock, std::move(ticker)));
        views.back()->resize(300, 520);
        return views.back().get();
    }

    //! Runs one agent turn; every tool call the store starts moves the clock on by 3.2 s, so
    //! each finished call lasts 3.2 s.
    void runTurn(std::vector<SseEvent> events)
    {
        // Closes the turn. Callers pass just the tool events and must not add a result event of
        // their own.
        events.push_back({"result", nlohmann::json::object()});
        server.on("POST", "/agent/chat", sseReply(events));
        std::size_t seenCalls = 0;
        // The store also reports changes that start no call, so the clock moves only when the
        // trail has grown. The step comes after the new call has taken its start time: a call
        // started at T has its result handled at T + 3.2 s, which is also where the next call
        // starts.
        auto advance = QObject::connect(store, &KovaltChatStore::changed, store, [&] {
            if (store->toolTrail().size() > seenCalls) {
                seenCalls = store->toolTrail().size();
                clock.set(clock.now().addMSecs(3200));
            }
        });
        // Requests of earlier turns stay in the list, so the wait below looks for one more than
        // before, not for a fixed number.
        const std::size_t before = agentRequests().size();
        store->submit(QStringLiteral("派几个子代理"));
        ASSERT_TRUE(waitUntil([&] { return agentRequests().size() == before + 1 && idle(*store); }));
        QObject::disconnect(advance);
    }

    // Starts a sub-agent run. Without a result event of the same id in the turn, the run stays
    // running after the turn has ended.
    static SseEvent spawn(const char* id, const char* kind, const char* task)
    {
        return {"tool_call_start", {{"tool_use_id", id}, {"tool", "spawn_subagent"}, {"input", {{"kind", kind}, {"task", task}}}}};
    }
    // Ends the run whose spawn had this id; ok decides between done and failed. The preview
    // becomes the run's output, and a cost line in it also supplies the cost shown on the row.
    static SseEvent result(const char* id, bool ok, const char* preview)
    {
        return {"tool_result", {{"tool_use_id", id}, {"ok", ok}, {"preview", preview}}};
    }

    std::vector<QString> labels(SubagentInspectorView* view) const
    {
        std::vector<QString> out;
        for (auto* row : view->rows())
            out.push_back(row->label()->text());
        return out;
    }

    std::unique_ptr<AgentClient> agent;
    // Both makeView and runTurn use the store this points to at the time of the call, so assigning
    // another store redirects both, while views made earlier stay with theirs.
    KovaltChatStore* store = nullptr;
    std::vector<HandTicker*> tickers;
    std::vector<std::unique_ptr<SubagentInspectorView>> views;
};

TEST_F(SubagentInspectorFlow, EmptySessionShowsTheEmptyStateWithoutACount)
{
    auto* view = makeView();
    // A child of a hidden window reports isVisible() as false, so without this the checks for
    // hidden parts would pass for the wrong reason.
    view->show();
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->runList()->isVisible());
    EXPECT_FALSE(view->countCapsule()->isVisible());
    EXPECT_TRUE(view->rows().empty());
    for (const bool dark : {false, true})
        screenshot(view, QStringLiteral("chat"), dark ? QStringLiteral("SubagentInspector-empty-dark") : QStringLiteral("SubagentInspector-empty-light"),
                   {dark, 1.0, QSize(300, 320)});
    // The theme is shared by the whole process and the last screenshot was dark, so it is set to
    // light again for whatever runs next.
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(SubagentInspectorFlow, ListsSpawnedRunsNewestFirstWithLiveDurations)
{
    auto* view = makeView();
    HandTicker& ticker = *tickers.back();
    view->show();
    // Taken before the turn, because the three calls move the shared clock on by 9.6 s.
    const QDateTime opened = clock.now();

    // Counted from the opening, the first run lasts from 0 to 3.2 s and the second from 3.2 to 6.4
    // s. The third starts at 6.4 s and gets no result, so it is still running when the clock
    // stands at 9.6 s.
    runTurn({spawn("tu-1", "codex", "重构导出模块"), result("tu-1", true, "改了 2 个文件\n成本 $0.0123"),
             spawn("tu-2", "Browser", "查汇率"), result("tu-2", false, ""),
             spawn("tu-3", "gemini", "总结本月开销，并列出三笔最大支出以及它们各自所属的类别和账户")});

    // One list, three rows; the last spawned run started latest but all within one turn.
    EXPECT_TRUE(view->runList()->isVisible());
    EXPECT_FALSE(view->emptyState()->isVisible());
    EXPECT_TRUE(view->countCapsule()->isVisible());
    EXPECT_EQ(view->countText(), QStringLiteral("3"));
    auto rows = view->rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->run().toolUseId, QStringLiteral("tu-3"));
    EXPECT_EQ(rows[1]->run().toolUseId, QStringLiteral("tu-2"));
    EXPECT_EQ(rows[2]->run().toolUseId, QStringLiteral("tu-1"));

    struct Shown {
        const char* kind;
        const char* symbol;
        // Empty for the running run, which has no status symbol and shows its running text
        // instead.
        const char* status;
        const char* duration;
        const DynamicColor* durationColor;
        bool cost;
        bool running;
        bool canOpen;
    };
    // The running run started after the clock the panel opened with: it reads 0s until a tick.
    const Shown expected[] = {
        {"gemini", "cpu", "", "0s", &ChatDesignTokens::accent(), false, true, false},
        {"Browser", "safari", "exclamationmark.triangle.fill", "3.2s", &DSColor::gray500, false, false, true},
        {"codex", "chevron.left.forwardslash.chevron.right", "checkmark.circle.fill", "3.2s", &DSColor::gray500, true, false, true},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& e = expected[i];
        SCOPED_TRACE(e.kind);
        EXPECT_EQ(rows[i]->kindText()->text(), QString::fromUtf8(e.kind)) << "the kind as the run holds it";
        EXPECT_EQ(rows[i]->kindSymbol(), QString::fromUtf8(e.symbol));
        EXPECT_EQ(rows[i]->statusSymbol(), QString::fromUtf8(e.status));
        EXPECT_EQ(rows[i]->duration()->text(), QString::fromUtf8(e.duration));
        // The first call gives the label's dynamic colour and the second resolves it, so this
        // compares actual colour values, unlike the rule table, which compares objects.
        EXPECT_EQ(rows[i]->duration()->color()(), (*e.durationColor)());
        EXPECT_EQ(rows[i]->cost()->isVisible(), e.cost);
        EXPECT_EQ(rows[i]->runningText()->isVisible(), e.running);
        EXPECT_EQ(rows[i]->expandButton()->isEnabled(), e.canOpen);
    }
    EXPECT_EQ(rows[2]->cost()->text(), QStringLiteral("$0.0123"));
    // The store's changes have rebuilt the list but not moved the panel's own time; that takes a
    // tick.
    EXPECT_EQ(view->now(), opened);

    // Ticks move the running run's clock.
    ASSERT_TRUE(ticker.isActive());
    ticker.fire();
    EXPECT_EQ(view->now(), clock.now());
    EXPECT_EQ(rows[0]->duration()->text(), QStringLiteral("3s")) << "3.2 s after the run started";
    clock.set(clock.now().addSecs(40));
    ticker.fire();
    // 3.2 s from the turn plus 40 s makes 43.2 s, cut to whole seconds.
    EXPECT_EQ(rows[0]->duration()->text(), QStringLiteral("43s"));
    EXPECT_EQ(rows[1]->duration()->text(), QStringLiteral("3.2s")) << "finished runs keep their duration";

    // Opening rows: a summary, and "无输出" for a failed run with an empty preview.
    QTest::mouseClick(rows[2]->expandButton(), Qt::LeftButton);
    // Open rows are remembered by run id, not by position, so a new run on top does not open or
    // close the wrong row.
    EXPECT_TRUE(view->expanded().contains(rows[2]->run().id));
    EXPECT_TRUE(rows[2]->outputBlock()->isVisible());
    EXPECT_EQ(rows[2]->outputText()->text(), QStringLiteral("改了 2 个文件\n成本 $0.0123"));
    EXPECT_EQ(rows[2]->outputText()->color()(), DSColor::gray700());
    QTest::mouseClick(rows[1]->expandButton(), Qt::LeftButton);
    EXPECT_TRUE(rows[1]->outputBlock()->isVisible());
    // An empty preview hides the text itself and shows a separate "noOutput" widget in the same
    // block.
    EXPECT_FALSE(rows[1]->outputText()->isVisible());
    EXPECT_TRUE(rows[1]->outputBlock()->findChild<QWidget*>(QStringLiteral("noOutput"))->isVisible());
    // The button is disabled, so Qt drops the click and the set of open runs stays as it was.
    QTest::mouseClick(rows[0]->expandButton(), Qt::LeftButton);
    EXPECT_FALSE(view->expanded().contains(rows[0]->run().id)) << "a running run without output cannot open";

    for (const bool dark : {false, true})
        screenshot(view, QStringLiteral("chat"), dark ? QStringLiteral("SubagentInspector-runs-dark") : QStringLiteral("SubagentInspector-runs-light"),
                   {dark, 1.0, QSize(300, 520)});
    Theme::shared().setOverride(Appearance::Light);

    // Closing a row again.
    QTest::mouseClick(rows[2]->expandButton(), Qt::LeftButton);
    EXPECT_FALSE(rows[2]->outputBlock()->isVisible());

    // A later turn's run comes first.
    clock.set(clock.now().addSecs(60));
    runTurn({spawn("tu-9", "cc", "再查一次"), result("tu-9", true, "完成")});
    // The new run pushes the others down by one, so the rows are fetched again: tu-9 is at 0, tu-3
    // at 1, tu-2 at 2 and tu-1 at 3.
    rows = view->rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->run().toolUseId, QStringLiteral("tu-9"));
    EXPECT_EQ(rows[0]->kindSymbol(), QStringLiteral("sparkle"));
    EXPECT_EQ(view->countText(), QStringLiteral("4"));
    // This is tu-1, which was opened and closed again before the second turn.
    EXPECT_FALSE(view->expanded().contains(rows[3]->run().id));
    EXPECT_TRUE(rows[2]->outputBlock()->isVisible()) << "the failed run stays open across the store's change";
}

TEST_F(SubagentInspectorFlow, TicksOnlyWhileShownAndOnlyWhileARunRuns)
{
    // The turn runs before the panel is made, so the panel opens with a clock already 3.2 s past
    // the run's start and reads 3s at once, not 0s.
    runTurn({spawn("tu-1", "cc", "长任务")}); // never answered: stays running
    auto* view = makeView();
    HandTicker& ticker = *tickers.back();
    EXPECT_FALSE(ticker.isActive()) << "not shown yet";
    view->show();
    EXPECT_TRUE(ticker.isActive());
    ASSERT_EQ(view->rows().size(), 1u);
    EXPECT_EQ(view->rows()[0]->duration()->text(), QStringLiteral("3s"));
    clock.set(clock.now().addSecs(5));
    ticker.fire();
    // 3.2 s and 5 s make 8.2 s, shown as 8s.
    EXPECT_EQ(view->rows()[0]->duration()->text(), QStringLiteral("8s"));

    view->hide();
    EXPECT_FALSE(ticker.isActive()) << "a hidden panel does not tick";
    clock.set(clock.now().addSecs(5));
    // The ticker is stopped, so this does nothing and the text stays at 8s although the clock has
    // moved on.
    ticker.fire();
    EXPECT_EQ(view->rows()[0]->duration()->text(), QStringLiteral("8s"));
    view->show();
    EXPECT_TRUE(ticker.isActive());
    ticker.fire();
    // The time spent hidden counts as well: 3.2 + 5 + 5 = 13.2 s. The run's age comes from the
    // clock, not from the number of ticks.
    EXPECT_EQ(view->rows()[0]->duration()->text(), QStringLiteral("13s"));

    // Only finished runs: ticks leave the clock alone.
    auto* idleView = [&] {
        // Replaces the fixture's store, so that the new view and the next turn work on a session
        // of their own. The first store still has a running run, which would keep the clock
        // moving.
        store = makeStore(*agent, false, QStringLiteral("S2"));
        // The second session has its own paths on the fake server, so its replies are set up
        // before the turn that uses them.
        server.on("POST", "/chat/sessions/S2/messages", FakeReply::json(R"({"ok":true,"seq":1})"));
        server.on("PATCH", "/chat/sessions/S2", FakeReply::json(R"({"id":"S2","is_pinned":false,"is_archived":false})"));
        return makeView();
    }();
    runTurn({spawn("tu-2", "cc", "短任务"), result("tu-2", true, "ok")});
    HandTicker& idleTicker = *tickers.back();
    idleView->show();
    const QDateTime before = idleView->now();
    clock.set(clock.now().addSecs(30));
    idleTicker.fire();
    // The clock is 30 s ahead, but the session's one run has finished, so the panel keeps its
    // time, as the afterTick table demands.
    EXPECT_EQ(idleView->now(), before);
}

} // namespace
} // namespace kovalt::test
