// SPDX-License-Identifier: MIT
#include "app/chat/AgentPresenceModel.h"

#include "core/chat/KovaltChatStore.h"

#include <QStringList>
#include <QTimer>

namespace kovalt {

namespace {

// Works out how an agent's status is shown from snapshots of the chat store.
// AgentPresenceInputs::from() takes a snapshot, presenceState() reduces it to one kind and a
// count, and look(), details() and animation() turn these into text, colours and motion without
// keeping state. AgentPresenceTracker does keep state: it compares each snapshot with the one
// before, reports what changed, and runs a short "done" flash. The flash is timed through the
// AgentPresenceTimer interface, which the class here fulfils with a single-shot QTimer.
class SingleShot final : public AgentPresenceTimer {
public:
    SingleShot()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Moved to a local first, because the callback may call start() or cancel(), and
            // replacing m_onFire would destroy the function while it runs. The reset is needed
            // since a moved-from std::function has no specified content.
            auto fire = std::move(m_onFire);
            m_onFire = nullptr;
            if (fire)
                fire();
        });
    }
    void start(int milliseconds, std::function<void()> onFire) override
    {
        // Starting again while the timer runs replaces the callback and restarts the wait; the
        // earlier callback is then never called.
        m_onFire = std::move(onFire);
        m_timer.start(milliseconds);
    }
    void cancel() override
    {
        m_timer.stop();
        m_onFire = nullptr;
    }

private:
    QTimer m_timer;
    std::function<void()> m_onFire;
};

} // namespace

std::unique_ptr<AgentPresenceTimer> AgentPresenceTimer::system() { return std::make_unique<SingleShot>(); }

AgentPresenceInputs AgentPresenceInputs::from(const KovaltChatStore& store)
{
    AgentPresenceInputs in;
    in.pendingCount = store.aggregatedPending().size();
    in.agentLoopActive = store.agentLoopActive();
    in.inFlight = store.inFlight();
    // Only the newest event counts, so an error is forgotten as soon as another event follows it.
    // The empty test must come first, as back() needs an element.
    in.lastEventIsError =
        !store.events().empty() && std::holds_alternative<chatevent::ErrorMessage>(store.events().back());
    in.streamingTextEmpty = store.streamingText().isEmpty();
    in.currentToolCall = store.currentToolCall();
    // Each comparison adds 1 or 0, which counts the entries still running.
    for (const auto& entry : store.toolTrail())
        in.runningTools += entry.status == ToolTrailEntry::Status::running;
    for (const auto& run : store.subagentRuns())
        if (run.status == SubagentRun::Status::running)
            in.runningSubagents.push_back(run.label);
    in.currentLoopIteration = store.currentLoopIteration();
    return in;
}

namespace AgentPresenceModel {

// The first match wins, so the order sets the priority. Pending items show as waiting only while
// no work runs, and they outrank an error; with work under way neither is shown.
AgentPresenceState presenceState(const AgentPresenceInputs& in)
{
    using Kind = AgentPresenceState::Kind;
    if (in.pendingCount > 0 && !in.agentLoopActive && in.inFlight == 0)
        return {Kind::waiting, 0};
    if (!in.agentLoopActive && in.inFlight == 0 && in.lastEventIsError)
        return {Kind::error, 0};
    if (!in.agentLoopActive && in.inFlight < 1)
        return {Kind::idle, 0};
    if (!in.currentToolCall && in.streamingTextEmpty)
        return {Kind::thinking, 0};
    // Counts tools and subagents together: 2 tools and 1 subagent give 3. The count can be 0, for
    // example while only text is streaming.
    return {Kind::working, in.runningTools + int(in.runningSubagents.size())};
}

AgentPresenceLook look(const AgentPresenceState& state, const AgentPresenceInputs& in, bool doneFlash)
{
    using Kind = AgentPresenceState::Kind;
    using C = PresenceColor;
    AgentPresenceLook l{};
    switch (state.kind) {
    case Kind::idle:
        l = {QStringLiteral("就绪"), C::secondaryLabel, QStringLiteral("sparkle"), C::idle, C::faintFill, 1.0,
             C::neutralBorder, 0.6};
        break;
    case Kind::thinking:
        l = {QStringLiteral("思考中…"), C::accent, QStringLiteral("brain"), C::accent, C::accent, 0.08, C::accent, 0.25};
        break;
    case Kind::working:
        // A count above 0 takes precedence over the tool's name; the name is used at 0, and the
        // general text when there is no current tool call either.
        if (state.count >= 1)
            l.label = QStringLiteral("调用工具 ") + QString::number(state.count);
        else if (in.currentToolCall)
            l.label = QStringLiteral("调用 ") + *in.currentToolCall;
        else
            l.label = QStringLiteral("执行中…");
        l.icon = state.count >= 1 ? QStringLiteral("gearshape.2.fill") : QStringLiteral("ellipsis.circle");
        l.labelColor = l.iconColor = l.background = l.border = C::accent;
        l.backgroundOpacity = 0.1;
        l.borderOpacity = 0.3;
        break;
    case Kind::waiting:
        // A single pending item is shown without a number; three read "待确认 3".
        l = {in.pendingCount < 2 ? QStringLiteral("待确认") : QStringLiteral("待确认 ") + QString::number(in.pendingCount),
             C::waiting, QStringLiteral("exclamationmark.circle.fill"), C::waiting, C::waiting, 0.1, C::waiting, 0.4};
        break;
    case Kind::error:
        l = {QStringLiteral("出错了"), C::error, QStringLiteral("xmark.circle.fill"), C::error, C::error, 0.08, C::error, 0.35};
        break;
    }
    if (doneFlash) {
        // The flash replaces text and symbol; fill and border keep following the state.
        l.label = QStringLiteral("完成");
        l.labelColor = l.iconColor = C::done;
        l.icon = QStringLiteral("checkmark.circle.fill");
    }
    return l;
}

AgentPresenceDetails details(const AgentPresenceInputs& in)
{
    AgentPresenceDetails d;
    if (in.currentToolCall)
        d.tool = QStringLiteral("工具：") + *in.currentToolCall;
    if (in.currentLoopIteration >= 1)
        d.iteration = QStringLiteral("第 ") + QString::number(in.currentLoopIteration) + QStringLiteral(" 轮");
    if (!in.runningSubagents.empty())
        d.subagents = QStringLiteral("子代理：") + QStringList(in.runningSubagents.begin(), in.runningSubagents.end()).join(u'，');
    return d;
}

AgentPresenceAnimation animation(const AgentPresenceState& state)
{
    switch (state.kind) {
    case AgentPresenceState::Kind::working:
        return AgentPresenceAnimation::spin;
    case AgentPresenceState::Kind::thinking:
        return AgentPresenceAnimation::pulse;
    case AgentPresenceState::Kind::waiting:
        return AgentPresenceAnimation::breathe;
    case AgentPresenceState::Kind::idle:
    case AgentPresenceState::Kind::error:
        break;
    }
    return AgentPresenceAnimation::none;
}

bool clickJumpsToPending(const AgentPresenceState& state) { return state.kind == AgentPresenceState::Kind::waiting; }

} // namespace AgentPresenceModel

AgentPresenceTracker::AgentPresenceTracker(std::unique_ptr<AgentPresenceTimer> timer) : m_timer(std::move(timer)) {}

// Compares the snapshot with the previous one and returns what changed. The state and the flash
// are tracked separately, so one call can report both.
AgentPresenceTracker::Change AgentPresenceTracker::observe(const AgentPresenceInputs& in)
{
    Change change;
    const AgentPresenceState state = AgentPresenceModel::presenceState(in);
    // The first snapshot only sets the baseline and reports no change, since there is nothing
    // earlier to compare it with.
    if (!m_seen) {
        m_seen = true;
        m_state = state;
        m_inFlight = in.inFlight;
        return change;
    }
    if (state != m_state) {
        m_state = state;
        change.stateChanged = true;
    }
    // Flashes only when the last request ends: going from 2 to 1 does nothing, from 1 to 0 starts
    // it.
    if (m_inFlight >= 1 && in.inFlight == 0) {
        m_flash = true;
        change.flashChanged = true;
        // The flash ends outside observe(), where no Change can be returned, so onFlashEnded
        // reports it. The callback captures this tracker, which owns the timer.
        m_timer->start(AgentPresenceModel::kDoneFlashMs, [this] {
            m_flash = false;
            if (onFlashEnded)
                onFlashEnded();
        });
    } else if (m_inFlight == 0 && in.inFlight >= 1 && m_flash) {
        // New work started: "完成" would now be false.
        m_timer->cancel();
        m_flash = false;
        change.flashChanged = true;
    }
    // Updated last, because both tests above need the previous count.
    m_inFlight = in.inFlight;
    return change;
}

} // namespace kovalt
