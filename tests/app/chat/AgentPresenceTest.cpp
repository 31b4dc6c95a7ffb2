// SPDX-License-Identifier: MIT
// The presence pill: its states and looks as tables, the done flash against a hand-moved timer,
// the pill following a real chat store through whole agent turns, and its look moving to each
// new state (or changing at once under reduced motion).
// Waits are bounded for a shard under the sanitizers beside others on two busy cores, where work
// takes many times what it takes on a quiet machine.
#include "app/chat/AgentPresenceModel.h"
#include "app/chat/AgentPresenceView.h"
#include "app/chat/ChatDesignTokens.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <atomic>
#include <set>

namespace kovalt::test {
namespace {

using namespace std::chrono_literals;
using PKind = AgentPresenceState::Kind;
namespace model = AgentPresenceModel;

//! A single-shot timer on a clock the test moves.
class HandTimer final : public AgentPresenceTimer {
public:
    // Starting again replaces both the deadline and the callback. With the clock at 2000,
    // start(1500) is due at 3500.
    void start(int milliseconds, std::function<void()> onFire) override
    {
        m_due = m_now + milliseconds;
        m_onFire = std::move(onFire);
    }
    // Dropping the callback also releases what it captured.
    void cancel() override
    {
        m_due.reset();
        m_onFire = nullptr;
    }
    // Fires at most once per call. The comparison includes equality, so a 1500 ms timer stays
    // quiet after advance(1499) and fires on advance(1).
    void advance(qint64 milliseconds)
    {
        m_now += milliseconds;
        if (m_due && m_now >= *m_due) {
            // The deadline is cleared and the callback moved out before the call, so a callback
            // that starts the timer again keeps its new deadline. The member is set to null by
            // hand because a moved-from std::function is left in an unspecified state.
            m_due.reset();
            auto fire = std::move(m_onFire);
            m_onFire = nullptr;
            if (fire)
                fire();
        }
    }
    bool pending() const { return m_due.has_value(); }

private:
    qint64 m_now = 0;
    std::optional<qint64> m_due;
    std::function<void()> m_onFire;
};

// A case changes just the values it is about; with no edit the inputs describe a store where
// nothing runs.
AgentPresenceInputs inputs(std::function<void(AgentPresenceInputs&)> edit = {})
{
    AgentPresenceInputs in;
    if (edit)
        edit(in);
    return in;
}

// ---- states and looks -------------------------------------------------------------------------------

struct StateCase {
    const char* name;
    AgentPresenceInputs in;
    AgentPresenceState state;
    const char* label;
    const char* icon;
    // Compared by address, so a case asks for the same palette entry and not merely an equal
    // colour.
    const DynamicColor* color;
};

TEST(AgentPresenceModel, StateAndLookFromTheStoresValues)
{
    namespace tokens = ChatDesignTokens;
    // A turn that has started but produced nothing yet; other cases add text, tools or pending
    // items to it.
    const auto busy = [](AgentPresenceInputs& in) {
        in.agentLoopActive = true;
        in.inFlight = 1;
    };
    // The rows fix the ranking: work in flight, then waiting items, then an error, then idle.
    // Within work, running tools and sub-agents are added up, so 2 tools and 1 sub-agent give a
    // count of 3. With none running, streamed text or a named tool gives working with count 0, and
    // otherwise the state is thinking.
    const StateCase cases[] = {
        {"nothing runs", inputs(), {PKind::idle, 0}, "就绪", "sparkle", &SystemColor::secondaryLabel},
        {"turn before any text or tool", inputs(busy), {PKind::thinking, 0}, "思考中…", "brain", &tokens::accent()},
        {"a confirm in flight counts as work", inputs([](auto& in) { in.inFlight = 1; }), {PKind::thinking, 0}, "思考中…",
         "brain", &tokens::accent()},
        {"text streams, nothing runs", inputs([&](auto& in) { busy(in); in.streamingTextEmpty = false; }),
         {PKind::working, 0}, "执行中…", "ellipsis.circle", &tokens::accent()},
        {"a tool named but no entry running", inputs([&](auto& in) { busy(in); in.currentToolCall = QStringLiteral("read_ledger"); }),
         {PKind::working, 0}, "调用 read_ledger", "ellipsis.circle", &tokens::accent()},
        {"one tool running", inputs([&](auto& in) { busy(in); in.currentToolCall = QStringLiteral("x"); in.runningTools = 1; }),
         {PKind::working, 1}, "调用工具 1", "gearshape.2.fill", &tokens::accent()},
        {"two tools and a sub-agent", inputs([&](auto& in) {
             busy(in);
             in.streamingTextEmpty = false;
             in.runningTools = 2;
             in.runningSubagents = {QStringLiteral("a")};
         }),
         {PKind::working, 3}, "调用工具 3", "gearshape.2.fill", &tokens::accent()},
        {"one item waits", inputs([](auto& in) { in.pendingCount = 1; }), {PKind::waiting, 0}, "待确认",
         "exclamationmark.circle.fill", &tokens::waiting()},
        {"three items wait", inputs([](auto& in) { in.pendingCount = 3; }), {PKind::waiting, 0}, "待确认 3",
         "exclamationmark.circle.fill", &tokens::waiting()},
        {"items wait while a turn streams", inputs([&](auto& in) { busy(in); in.pendingCount = 2; }), {PKind::thinking, 0},
         "思考中…", "brain", &tokens::accent()},
        {"last event an error", inputs([](auto& in) { in.lastEventIsError = true; }), {PKind::error, 0}, "出错了",
         "xmark.circle.fill", &tokens::errorTint()},
        {"waiting outranks an error", inputs([](auto& in) { in.lastEventIsError = true; in.pendingCount = 1; }),
         {PKind::waiting, 0}, "待确认", "exclamationmark.circle.fill", &tokens::waiting()},
        {"work in flight hides an error", inputs([&](auto& in) { busy(in); in.lastEventIsError = true; }),
         {PKind::thinking, 0}, "思考中…", "brain", &tokens::accent()},
    };
    for (const auto& c : cases) {
        const auto state = model::presenceState(c.in);
        EXPECT_EQ(state, c.state) << c.name;
        // The look needs the inputs as well as the state: a waiting state carries count 0 whether
        // one or three items wait, and the tool's name is not in the state at all.
        const auto look = model::look(state, c.in, false);
        EXPECT_EQ(look.label, QString::fromUtf8(c.label)) << c.name;
        EXPECT_EQ(look.icon, QString::fromUtf8(c.icon)) << c.name;
        EXPECT_EQ(&presenceColor(look.labelColor), c.color) << c.name;
    }
    EXPECT_NE((AgentPresenceState{PKind::working, 1}), (AgentPresenceState{PKind::working, 2})) << "the count is part of the state";
}

TEST(AgentPresenceModel, DoneFlashReplacesTextAndSymbolButNotTheFrame)
{
    // One pending item gives the waiting frame, whose colour differs from the flash's, so a flash
    // that repainted the border would be noticed.
    const auto in = inputs([](auto& i) { i.pendingCount = 1; });
    const auto state = model::presenceState(in);
    const auto plain = model::look(state, in, false);
    const auto flash = model::look(state, in, true);
    EXPECT_EQ(flash.label, QStringLiteral("完成"));
    EXPECT_EQ(flash.icon, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(&presenceColor(flash.labelColor), &ChatDesignTokens::running());
    EXPECT_EQ(&presenceColor(flash.iconColor), &ChatDesignTokens::running());
    EXPECT_EQ(flash.background, plain.background);
    EXPECT_DOUBLE_EQ(flash.backgroundOpacity, 0.1);
    EXPECT_EQ(&presenceColor(flash.border), &ChatDesignTokens::waiting());
    EXPECT_DOUBLE_EQ(flash.borderOpacity, 0.4);
}

// An empty optional means that the model gives no such row, which is not the same as a row with
// empty text.
struct DetailsCase {
    const char* name;
    AgentPresenceInputs in;
    std::optional<QString> tool;
    std::optional<QString> iteration;
    std::optional<QString> subagents;
};

TEST(AgentPresenceModel, PopoverRows)
{
    const DetailsCase cases[] = {
        {"idle: header only", inputs(), std::nullopt, std::nullopt, std::nullopt},
        {"tool and iteration", inputs([](auto& in) { in.currentToolCall = QStringLiteral("sum_month"); in.currentLoopIteration = 3; }),
         QStringLiteral("工具：sum_month"), QStringLiteral("第 3 轮"), std::nullopt},
        {"running sub-agents in order", inputs([](auto& in) {
             in.currentLoopIteration = 1;
             in.runningSubagents = {QStringLiteral("查汇率"), QStringLiteral("整理账单")};
         }),
         std::nullopt, QStringLiteral("第 1 轮"), QStringLiteral("子代理：查汇率，整理账单")},
    };
    for (const auto& c : cases) {
        const auto d = model::details(c.in);
        EXPECT_EQ(d.tool, c.tool) << c.name;
        EXPECT_EQ(d.iteration, c.iteration) << c.name;
        EXPECT_EQ(d.subagents, c.subagents) << c.name;
    }
}

TEST(AgentPresenceModel, ClickAndAnimationPerState)
{
    // Each row holds the kind, whether a click jumps to the pending card, and the animation.
    // Waiting is the one kind that jumps; idle and error stay still.
    const std::tuple<PKind, bool, AgentPresenceAnimation> cases[] = {
        {PKind::idle, false, AgentPresenceAnimation::none},     {PKind::thinking, false, AgentPresenceAnimation::pulse},
        {PKind::working, false, AgentPresenceAnimation::spin},  {PKind::waiting, true, AgentPresenceAnimation::breathe},
        {PKind::error, false, AgentPresenceAnimation::none},
    };
    for (const auto& [kind, jumps, animation] : cases) {
        EXPECT_EQ(model::clickJumpsToPending({kind, 0}), jumps) << int(kind);
        EXPECT_EQ(model::animation({kind, 0}), animation) << int(kind);
    }
}

// ---- the done flash -------------------------------------------------------------------------------

struct FlashRig {
    // The tracker owns the timer. The raw pointer is taken before the move so that the test can
    // turn the clock, and it is good for as long as the tracker lives.
    FlashRig()
    {
        auto t = std::make_unique<HandTimer>();
        timer = t.get();
        tracker = std::make_unique<AgentPresenceTracker>(std::move(t));
        // The callback captures this, so a rig has to stay where it was built.
        tracker->onFlashEnded = [this] { ++ended; };
    }
    // Keeps the loop flag in step with the count, so 0 describes a store with no work at all.
    static AgentPresenceInputs flying(std::int64_t n)
    {
        return inputs([n](auto& in) {
            in.inFlight = n;
            in.agentLoopActive = n > 0;
        });
    }
    HandTimer* timer = nullptr;
    std::unique_ptr<AgentPresenceTracker> tracker;
    int ended = 0;
};

TEST(AgentPresenceFlash, ShowsForExactlyOneAndAHalfSecondsAfterWorkEnds)
{
    FlashRig r;
    // The first observation gives the tracker a count to compare with; the flash comes from the
    // later step down to 0.
    r.tracker->observe(FlashRig::flying(1));
    EXPECT_FALSE(r.tracker->showDoneFlash());
    const auto change = r.tracker->observe(FlashRig::flying(0));
    // Going from thinking to idle changes the state as well as raising the flash, and the two are
    // reported separately.
    EXPECT_TRUE(change.flashChanged);
    EXPECT_TRUE(change.stateChanged);
    EXPECT_TRUE(r.tracker->showDoneFlash());
    r.timer->advance(1499);
    EXPECT_TRUE(r.tracker->showDoneFlash());
    EXPECT_EQ(r.ended, 0);
    r.timer->advance(1);
    EXPECT_FALSE(r.tracker->showDoneFlash());
    EXPECT_EQ(r.ended, 1);
}

TEST(AgentPresenceFlash, OnlyTheDropToNoneFlashes)
{
    struct Step {
        std::int64_t inFlight;
        bool flash;
    };
    const std::pair<const char*, std::vector<Step>> cases[] = {
        {"first appearance never flashes", {{0, false}}},
        {"first appearance with work, then more work", {{2, false}, {1, false}}},
        {"two to one to none", {{2, false}, {1, false}, {0, true}}},
        {"straight from two to none", {{2, false}, {0, true}}},
        {"none to none", {{0, false}, {0, false}}},
    };
    for (const auto& [name, steps] : cases) {
        // The tracker remembers the last count it saw, so each sequence needs a fresh one.
        FlashRig f;
        for (const auto& step : steps) {
            f.tracker->observe(FlashRig::flying(step.inFlight));
            EXPECT_EQ(f.tracker->showDoneFlash(), step.flash) << name << " at " << step.inFlight;
        }
    }
}

TEST(AgentPresenceFlash, NewWorkEndsTheFlashAndItsTimer)
{
    FlashRig r;
    r.tracker->observe(FlashRig::flying(1));
    r.tracker->observe(FlashRig::flying(0));
    // The flash has 500 ms left when the new work arrives.
    r.timer->advance(1000);
    const auto change = r.tracker->observe(FlashRig::flying(1));
    EXPECT_TRUE(change.flashChanged);
    EXPECT_FALSE(r.tracker->showDoneFlash()) << "a new turn is not done";
    EXPECT_FALSE(r.timer->pending());
    // This carries the clock to 2000, past the 1500 at which the first flash was due. The end
    // callback stays silent, because a flash cut short by new work is reported through the
    // returned change instead.
    r.timer->advance(1000);
    EXPECT_EQ(r.ended, 0);

    // The next end flashes for a full 1.5 s of its own.
    r.tracker->observe(FlashRig::flying(0));
    // The second flash began at 2000 and is due at 3500; this stops at 3499.
    r.timer->advance(1499);
    EXPECT_TRUE(r.tracker->showDoneFlash());
    r.timer->advance(1);
    EXPECT_FALSE(r.tracker->showDoneFlash());
}

// ---- the pill on a real store ---------------------------------------------------------------------

class AgentPresenceFlow : public ChatStoreTest {
protected:
    void SetUp() override
    {
        // The base goes first because the server and the store helpers come from it. The agent
        // must exist before the store that is made on it, and the store before the pill that takes
        // it by reference.
        ChatStoreTest::SetUp();
        agent = agentFor(server.baseUrl());
        store = makeStore(*agent);
        auto t = std::make_unique<HandTimer>();
        // The pill owns the timer after the move below, so this pointer is dead once TearDown()
        // resets the pill.
        timer = t.get();
        pill = std::make_unique<AgentPresenceView>(*store, std::move(t));
        // The busy loops do not run while the pill is hidden, so the tests start with it on
        // screen.
        pill->show();
    }
    void TearDown() override
    {
        // The pill goes while its store still exists, which also ends the connection made by
        // recordLabels(). Requests then run out before the base is taken down.
        pill.reset();
        EXPECT_TRUE(waitUntil([this] { return client.requestsInFlight() == 0; }));
        ChatStoreTest::TearDown();
    }

    // currentLook() is the look the pill is heading for, not the frame on screen, so labels can be
    // checked without waiting for a transition.
    QString label() const { return pill->currentLook().label; }

    //! Every label the pill showed, in order, once per change; and a screenshot of each new one.
    void recordLabels()
    {
        // Qt calls slots in the order they were connected, so a pill that began listening when it
        // was built has taken in the change before this lambda reads it. The pill is the context
        // object, so the connection ends with it.
        QObject::connect(store, &KovaltChatStore::changed, pill.get(), [this] {
            const QString now = label();
            // The signal can fire without a new label, so repeats in a row are folded; a label
            // that comes back later is added again.
            if (seen.empty() || seen.back() != now)
                seen.push_back(now);
            const auto state = pill->presenceState();
            // Indexed by the numeric value of Kind, so the names have to follow the order of that
            // enum.
            static const char* const kinds[] = {"idle", "thinking", "working", "waiting", "error"};
            // The name tells apart looks that share a kind: three running tools give
            // AgentPresence-working3, and a flash over waiting gives AgentPresence-waiting-flash.
            const QString name = QStringLiteral("AgentPresence-") + QLatin1String(kinds[int(state.kind)]) +
                                 (state.kind == PKind::working ? QString::number(state.count) : QString()) +
                                 (pill->showDoneFlash() ? QStringLiteral("-flash") : QString());
            // insert() reports whether the name is new, so a look that comes up again is not drawn
            // twice.
            if (shot.insert(name).second)
                grabNow(pill.get(), name);
            // The flag lets this run once even if the signal fires several times while the count
            // is 3.
            if (state == AgentPresenceState{PKind::working, 3} && !popoverSeen) {
                // The details of the busiest moment: a tool and a sub-agent running side by side.
                popoverSeen = true;
                QTest::mouseClick(pill.get(), Qt::LeftButton);
                // A failed ASSERT inside a lambda leaves the lambda only; the test itself goes on
                // with the failure recorded.
                ASSERT_TRUE(pill->popoverOpen());
                auto* details = pill->popover();
                EXPECT_EQ(details->title()->text(), QStringLiteral("调用工具 3"));
                EXPECT_EQ(details->tool()->text(), QStringLiteral("工具：spawn_subagent"));
                EXPECT_EQ(details->iteration()->text(), QStringLiteral("第 2 轮"));
                EXPECT_EQ(details->subagents()->text(), QStringLiteral("子代理：查汇率"));
                EXPECT_FALSE(details->tool()->isHidden());
                EXPECT_FALSE(details->subagents()->isHidden());
                grabNow(details, QStringLiteral("AgentPresence-popover-working"));
                details->hide();
            }
        });
    }

    //! A screenshot taken inside a store signal: without the event loop that screenshot() runs,
    //! which would let the agent stream read on while its reader is still on the stack.
    static void grabNow(QWidget* widget, const QString& name)
    {
        const QString root = qEnvironmentVariable("KOVALT_SCREENSHOTS");
        // Without the variable no picture is made and the theme is left alone.
        if (root.isEmpty() || !QDir().mkpath(root + QStringLiteral("/chat")))
            return;
        for (const bool dark : {false, true}) {
            Theme::shared().setOverride(dark ? Appearance::Dark : Appearance::Light);
            // The extra 24 pixels leave a margin of 12 on each side, which is why the widget is
            // drawn at (12, 12).
            QPixmap pixmap(widget->size() + QSize(24, 24));
            pixmap.fill(SystemColor::windowBackground());
            QPainter painter(&pixmap);
            // DrawChildren without DrawWindowBackground keeps the colour filled in above visible
            // behind the widget.
            widget->render(&painter, QPoint(12, 12), QRegion(), QWidget::DrawChildren);
            // Ended by hand because the pixmap is saved while the painter is still in scope.
            painter.end();
            EXPECT_TRUE(pixmap.save(root + QStringLiteral("/chat/") + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
        }
        // The theme is shared, so the dark pass must not leave its override behind for the rest of
        // the test.
        Theme::shared().setOverride(Appearance::Light);
    }

    // The counterpart of grabNow() for code outside a store signal, where running the event loop
    // does no harm to the stream.
    static void shoot(QWidget* widget, const QString& name, QSize size = QSize(150, 32))
    {
        for (const bool dark : {false, true})
            screenshot(widget, QStringLiteral("chat"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, size});
        Theme::shared().setOverride(Appearance::Light);
    }

    std::unique_ptr<AgentClient> agent;
    // A plain pointer from makeStore(); the fixture does not delete it here.
    KovaltChatStore* store = nullptr;
    HandTimer* timer = nullptr;
    std::unique_ptr<AgentPresenceView> pill;
    std::vector<QString> seen;
    std::set<QString> shot;
    bool popoverSeen = false;
};

TEST_F(AgentPresenceFlow, IdlePillOpensAndClosesItsPopover)
{
    EXPECT_EQ(pill->presenceState(), (AgentPresenceState{PKind::idle, 0}));
    EXPECT_EQ(label(), QStringLiteral("就绪"));
    EXPECT_FALSE(pill->popoverOpen());
    shoot(pill.get(), QStringLiteral("AgentPresence-idle"));

    QTest::mouseClick(pill.get(), Qt::LeftButton);
    ASSERT_TRUE(pill->popoverOpen());
    ASSERT_TRUE(pill->popover());
    EXPECT_TRUE(pill->popover()->isVisible());
    EXPECT_EQ(pill->popover()->title()->text(), QStringLiteral("就绪"));
    EXPECT_TRUE(pill->popover()->tool()->isHidden());
    EXPECT_TRUE(pill->popover()->iteration()->isHidden());
    EXPECT_TRUE(pill->popover()->subagents()->isHidden());
    EXPECT_GE(pill->popover()->width(), 220);
    EXPECT_GE(pill->popover()->y(), pill->mapToGlobal(QPoint(0, pill->height())).y()) << "opens below the pill";
    // An idle click opens the popover and leaves the jump counter alone.
    EXPECT_EQ(store->jumpToPendingTick(), 0);

    QTest::mouseClick(pill.get(), Qt::LeftButton);
    EXPECT_FALSE(pill->popoverOpen());
    EXPECT_FALSE(pill->popover()->isVisible());

    // Closed by the platform (a click elsewhere hides the popup).
    QTest::mouseClick(pill.get(), Qt::LeftButton);
    ASSERT_TRUE(pill->popoverOpen());
    pill->popover()->hide();
    // The pill has to notice that the popup was hidden from outside. If it still counted as open,
    // the next click would be spent on closing it.
    EXPECT_FALSE(pill->popoverOpen());
    QTest::mouseClick(pill.get(), Qt::LeftButton);
    EXPECT_TRUE(pill->popoverOpen()) << "one click opens it again";
    pill->popover()->hide();
}

TEST_F(AgentPresenceFlow, FollowsATurnThenFlashesDoneAndJumpsToThePendingCard)
{
    Gate gate;
    // The gate holds the whole reply, so the turn stays in flight with nothing produced for as
    // long as the first checks need.
    server.on("POST", "/agent/chat", gate.hold(sseReply({
        {"text_delta", {{"text", "好的，"}}},
        {"tool_call_start", {{"tool_use_id", "tu-1"}, {"tool", "read_ledger"}, {"input", nlohmann::json::object()}}},
        {"tool_call_start", {{"tool_use_id", "tu-2"}, {"tool", "spawn_subagent"}, {"input", {{"kind", "codex"}, {"task", "查汇率"}}}}},
        {"tool_result", {{"tool_use_id", "tu-1"}, {"ok", true}, {"preview", "3 rows"}}},
        {"tool_result", {{"tool_use_id", "tu-2"}, {"ok", true}, {"preview", "1 AUD = 4.7 CNY"}}},
        {"text_delta", {{"text", "记一笔"}}},
        {"pending_card", {{"pending_id", "p1"}, {"domain", "finance"}, {"payload", {{"amount", 25}, {"category", "餐饮"}}}}},
        {"result", {{"reason", "end_turn"}, {"iterations", 2}}},
    })));
    // The list holds the same p1 that the stream announces, so a single item waits at the end and
    // the label carries no number.
    server.on("GET", "/pending", FakeReply::json(QByteArray::fromStdString(
                                     nlohmann::json::array({pendingJson("p1", "finance", {{"amount", 25}})}).dump())));
    // Connected before the submit, or the first labels of the turn could be missed.
    recordLabels();
    store->submit(QStringLiteral("午饭 25"));
    WAIT_TRUE(store->agentLoopActive(), 30000);
    EXPECT_EQ(label(), QStringLiteral("思考中…"));
    EXPECT_EQ(pill->presenceState().kind, PKind::thinking);

    // The popover of a running turn, before any tool.
    QTest::mouseClick(pill.get(), Qt::LeftButton);
    ASSERT_TRUE(pill->popoverOpen());
    EXPECT_EQ(pill->popover()->title()->text(), QStringLiteral("思考中…"));
    shoot(pill->popover(), QStringLiteral("AgentPresence-popover"), pill->popover()->sizeHint().expandedTo(QSize(220, 0)));
    pill->popover()->hide();

    gate.open();
    WAIT_TRUE(idle(*store), 30000);
    // Streaming text, one tool, then a tool and a sub-agent beside it (three running), and the
    // flash at the end; every change of the running count is a state of its own.
    const std::vector<QString> milestones{QStringLiteral("思考中…"), QStringLiteral("执行中…"), QStringLiteral("调用工具 1"),
                                          QStringLiteral("调用工具 3"), QStringLiteral("完成")};
    // Each search starts at the last hit, so the order is fixed while other labels may lie
    // between, such as 调用工具 2 once one of the three has ended.
    auto at = seen.begin();
    for (const auto& m : milestones) {
        at = std::find(at, seen.end(), m);
        ASSERT_NE(at, seen.end()) << "never showed " << m.toStdString() << " in order";
    }
    // The hand timer has not moved, so the flash is still up however long the wait took.
    EXPECT_EQ(seen.back(), QStringLiteral("完成"));
    EXPECT_TRUE(popoverSeen);

    // Done: the flash over the waiting state, for exactly 1.5 s of the timer's clock.
    EXPECT_TRUE(pill->showDoneFlash());
    EXPECT_EQ(pill->presenceState().kind, PKind::waiting);
    EXPECT_EQ(pill->currentLook().icon, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(&presenceColor(pill->currentLook().border), &ChatDesignTokens::waiting()) << "the frame already shows waiting";
    timer->advance(1499);
    EXPECT_EQ(label(), QStringLiteral("完成"));
    timer->advance(1);
    EXPECT_FALSE(pill->showDoneFlash());
    EXPECT_EQ(label(), QStringLiteral("待确认"));
    shoot(pill.get(), QStringLiteral("AgentPresence-waiting"));

    // A click while waiting asks for the jump, once per click, and opens nothing.
    QTest::mouseClick(pill.get(), Qt::LeftButton);
    EXPECT_EQ(store->jumpToPendingTick(), 1);
    QTest::mouseClick(pill.get(), Qt::LeftButton);
    EXPECT_EQ(store->jumpToPendingTick(), 2);
    EXPECT_FALSE(pill->popoverOpen());
    QTest::keyClick(pill.get(), Qt::Key_Space);
    EXPECT_EQ(store->jumpToPendingTick(), 3) << "the keyboard does what the click does";
}

TEST_F(AgentPresenceFlow, ANewTurnEndsTheFlashAndAnErrorShowsAfterIt)
{
    // Atomic because the handler may run on another thread than the test that reads it.
    std::atomic<int> calls{0};
    Gate gate;
    // The second request waits at this gate, while the handler answers the first one directly.
    const FakeServer::Handler heldFailure = gate.hold(sseReply({{"error", {{"code", "upstream"}, {"message", "模型不可用"}}}}));
    server.on("POST", "/agent/chat", [&calls, heldFailure](const ReceivedRequest& r) {
        if (++calls == 1)
            return sseReply({{"text_delta", {{"text", "好"}}}, {"result", nlohmann::json::object()}});
        return heldFailure(r);
    });
    store->submit(QStringLiteral("一"));
    // idle() alone could already hold before the turn has begun; the call count shows that the
    // first request reached the server.
    WAIT_TRUE(idle(*store) && calls == 1, 30000);
    EXPECT_TRUE(pill->showDoneFlash());
    EXPECT_EQ(pill->presenceState().kind, PKind::idle);
    shoot(pill.get(), QStringLiteral("AgentPresence-done"));
    // 800 ms of the first flash are left when the second turn starts.
    timer->advance(700);

    store->submit(QStringLiteral("二"));
    WAIT_TRUE(store->agentLoopActive(), 30000);
    EXPECT_FALSE(pill->showDoneFlash()) << "the new turn ends the flash at once";
    EXPECT_EQ(label(), QStringLiteral("思考中…"));
    // The clock goes from 700 to 1700, past the first flash's end at 1500, and the label must not
    // react.
    timer->advance(1000);
    EXPECT_EQ(label(), QStringLiteral("思考中…"));

    gate.open();
    WAIT_TRUE(idle(*store), 30000);
    // The state is already error while the flash covers its label, since a failed turn also takes
    // the count down to none.
    EXPECT_EQ(pill->presenceState().kind, PKind::error);
    EXPECT_EQ(label(), QStringLiteral("完成"));
    // This flash began at 1700 and is due at 3200; the step stops at 3199.
    timer->advance(1499);
    EXPECT_EQ(label(), QStringLiteral("完成")) << "the first turn's timer no longer clears it early";
    timer->advance(1);
    EXPECT_EQ(label(), QStringLiteral("出错了"));
    EXPECT_EQ(pill->currentLook().icon, QStringLiteral("xmark.circle.fill"));
    shoot(pill.get(), QStringLiteral("AgentPresence-error"));
}

TEST_F(AgentPresenceFlow, LeavingABusySessionForAnIdleOneFlashesDone)
{
    // The turn has to be still in flight when the pill switches stores, or there would be no drop
    // to see.
    Gate gate;
    server.on("POST", "/agent/chat", gate.hold(sseReply({{"text_delta", {{"text", "好"}}}, {"result", nlohmann::json::object()}})));
    store->submit(QStringLiteral("慢慢来"));
    WAIT_TRUE(store->agentLoopActive(), 30000);
    EXPECT_EQ(label(), QStringLiteral("思考中…"));

    auto* other = makeStore(*agent, false, QStringLiteral("S2"));
    // Changing the store does not reset the tracker. It last saw work in flight and now sees none,
    // the same step that a finished turn makes.
    pill->setStore(*other);
    EXPECT_EQ(pill->presenceState().kind, PKind::idle);
    EXPECT_TRUE(pill->showDoneFlash()) << "the pill compares the new session with the last values it saw";
    timer->advance(1500);
    EXPECT_EQ(label(), QStringLiteral("就绪"));

    // The old session's turn ending no longer reaches the pill.
    gate.open();
    WAIT_TRUE(idle(*store), 30000);
    // If the pill still listened to the old store, the turn ending there would be a fresh drop to
    // none and flash again.
    EXPECT_FALSE(pill->showDoneFlash());
    EXPECT_EQ(label(), QStringLiteral("就绪"));
}

TEST_F(AgentPresenceFlow, ManyPendingItemsAndAStateChangeRestartTheAnimations)
{
    const nlohmann::json three = nlohmann::json::array(
        {pendingJson("p1", "finance", {{"amount", 1}}), pendingJson("p2", "time", {{"minutes", 30}}),
         pendingJson("p3", "diet", {{"meal", "午饭"}})});
    server.on("GET", "/pending", FakeReply::json(QByteArray::fromStdString(three.dump())));
    auto refresh = store->refreshAggregated();
    WAIT_EQ(store->aggregatedPending().size(), 3u, 30000);
    EXPECT_EQ(label(), QStringLiteral("待确认 3"));
    EXPECT_FALSE(pill->showDoneFlash()) << "nothing was in flight";
    shoot(pill.get(), QStringLiteral("AgentPresence-waiting3"));
    // Forces animations on whatever the desktop's setting is, because the next wait needs the
    // wiggle to move.
    Motion::shared().setOverride(true);
    WAIT_TRUE(pill->nudgeOffset() > 0.0, 30000); // entering waiting wiggles
    pill->hide();
    EXPECT_DOUBLE_EQ(pill->nudgeOffset(), 0.0) << "a hidden pill does not animate";
    pill->show();

    // Another session's idle store: a different state resets the wiggle at once.
    auto* other = makeStore(*agent, false, QStringLiteral("S2"));
    // No wait follows, so the offsets have to be back at rest by the time setStore() returns.
    pill->setStore(*other);
    EXPECT_EQ(pill->presenceState().kind, PKind::idle);
    EXPECT_DOUBLE_EQ(pill->nudgeOffset(), 0.0);
    EXPECT_DOUBLE_EQ(pill->spinAngle(), 0.0);
    // Neither store had work in flight, so the switch is none to none.
    EXPECT_FALSE(pill->showDoneFlash());
    EXPECT_EQ(store->jumpToPendingTick(), 0);
    QTest::mouseClick(pill.get(), Qt::LeftButton);
    EXPECT_EQ(store->jumpToPendingTick(), 0) << "the click belongs to the new session, which has nothing pending";
    EXPECT_TRUE(pill->popoverOpen());
    pill->popover()->hide();
}

TEST_F(AgentPresenceFlow, TheBusyLoopsRunOnlyOnScreenAndStopAtRestWhenAnimationsAreOff)
{
    // Set before the turn starts, so thinking is entered with its loop allowed to run.
    Motion::shared().setOverride(true);
    Gate gate;
    server.on("POST", "/agent/chat", gate.hold(sseReply({{"text_delta", {{"text", "好"}}}, {"result", nlohmann::json::object()}})));
    store->submit(QStringLiteral("慢慢来"));
    WAIT_TRUE(store->agentLoopActive(), 2000);
    ASSERT_EQ(pill->presenceState().kind, PKind::thinking);
    EXPECT_TRUE(pill->looping());
    // The ring rests at 0.6, so a larger value shows that the animation really advances; looping()
    // alone would not prove that.
    WAIT_TRUE(pill->pulseScale() > 0.6, 5000); // the ring grows and fades

    pill->hide();
    EXPECT_FALSE(pill->looping()) << "off screen nothing runs";
    // Hiding puts the ring back to its start, so it does not stay frozen in mid-cycle.
    EXPECT_DOUBLE_EQ(pill->pulseScale(), 0.6);
    pill->show();
    EXPECT_TRUE(pill->looping()) << "shown again, it pulses at once";

    // The change has to reach a pill that is already looping, with no hide or new state in
    // between.
    Motion::shared().setOverride(false);
    EXPECT_FALSE(pill->looping()) << "the desktop turned animations off";
    EXPECT_DOUBLE_EQ(pill->pulseScale(), 0.6) << "the ring rests at its start";
    EXPECT_DOUBLE_EQ(pill->pulseOpacity(), 0.8);
    // Showing the pill started the loop a moment ago, so the same path is tried with animations
    // off.
    pill->hide();
    pill->show();
    EXPECT_FALSE(pill->looping()) << "nor when shown again";
    Motion::shared().setOverride(true);
    EXPECT_TRUE(pill->looping()) << "turned on again, it runs again";

    gate.open();
    WAIT_TRUE(idle(*store), 3000);
    EXPECT_EQ(pill->presenceState().kind, PKind::idle);
    EXPECT_FALSE(pill->looping()) << "ready has no loop";
}

TEST_F(AgentPresenceFlow, TheLookMovesToEachNewStateAndFlashAndEndsOnIt)
{
    Gate gate;
    server.on("POST", "/agent/chat", gate.hold(sseReply({{"text_delta", {{"text", "好"}}}, {"result", nlohmann::json::object()}})));
    store->submit(QStringLiteral("慢慢来"));
    WAIT_TRUE(store->agentLoopActive(), 2000);
    // The move into thinking has to finish first, or the first step below could find a transition
    // that is not its own.
    WAIT_TRUE(!pill->lookChanging() && !pill->labelChanging(), 3000);
    auto* other = makeStore(*agent, false, QStringLiteral("S2"));
    // Checks one step right after it is made. currentLook() has the new look at once in both
    // modes. With animation both parts are still moving and are then waited for; without it they
    // must be still already. Either way the shown look ends equal to the current one.
    const auto endsOn = [this](bool animated, const QString& label) {
        // The same lines serve every step, so the trace tells which label failed.
        SCOPED_TRACE(label.toStdString());
        EXPECT_EQ(pill->currentLook().label, label);
        if (animated) {
            EXPECT_TRUE(pill->lookChanging());
            EXPECT_TRUE(pill->labelChanging());
            EXPECT_EQ(pill->shownLook().label, label) << "the new label fades in from the first frame";
            WAIT_TRUE(!pill->lookChanging() && !pill->labelChanging(), 3000);
        }
        EXPECT_FALSE(pill->lookChanging());
        EXPECT_FALSE(pill->labelChanging());
        EXPECT_EQ(pill->shownLook(), pill->currentLook());
    };
    // Each pass goes from the busy store to the idle one, through the flash to ready, and back to
    // the busy store. It has to end on the busy one, because the next pass gets its flash by
    // leaving work in flight.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        pill->setStore(*other); // the busy session left for an idle one: the flash
        ASSERT_TRUE(pill->showDoneFlash());
        endsOn(animated, QStringLiteral("完成"));
        // The clock has not moved since the flash began, so advancing by its full length ends it.
        timer->advance(AgentPresenceModel::kDoneFlashMs);
        endsOn(animated, QStringLiteral("就绪"));
        // Going from none to some work is not a drop, so this step shows thinking with no flash
        // before it.
        pill->setStore(*store); // back to the one thinking
        endsOn(animated, QStringLiteral("思考中…"));
    }
    // Opened only after both passes, since the turn must be in flight each time the pill returns
    // to this store.
    gate.open();
    WAIT_TRUE(idle(*store), 3000);
}

} // namespace
} // namespace kovalt::test
