// SPDX-License-Identifier: MIT
// The turn engine of the chat store: submissions, the drainer that runs them one at a time, and
// the application of every streamed agent event.
#include "core/chat/KovaltChatStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"

#include <algorithm>

namespace kovalt {

namespace {

// Takes a message from submit to the end of its agent turn. submit shows and logs it, queues the
// prompt and starts a drainer if none is live; the drainer awaits runOneTurn for one submission
// after another. Each streamed event passes through consume, which flushes buffered text, logs the
// event's row and lets applyAgentEvent change the state and decide whether the turn goes on. Text
// gathers in the turn's textBuffer, mirrored in m_streamingText, until flush makes it a message.
// Shown events and their log rows are tied by row id, and code resuming after an await first
// checks that the store still exists.
const QString kImagePrompt = QStringLiteral(
    "这是我发的图片。如果是消费小票 / 账单 / 转账截图，请识别金额、商家、日期记成一笔账（看不清就说缺什么）；"
    "如果是别的内容就简要说明。");
// Shown by runOneTurn when a turn is closed by its final event without having produced any text,
// card or other output.
const QString kNoOutput = QStringLiteral("没识别出可记录的内容，换种说法再试一次");

QString boolText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Events before which the buffered text becomes an assistant message.
bool flushesBuffer(const AgentEvent& event)
{
    // Kinds missing here are logged while text is still buffered. PendingCard is left out on
    // purpose: its row and its card carry the buffered text themselves, so flushing first would
    // take that text away from both.
    return std::holds_alternative<agent::ToolCallStart>(event) || std::holds_alternative<agent::ProposedDelete>(event) ||
           std::holds_alternative<agent::QueryResult>(event) || std::holds_alternative<agent::RateLimited>(event) ||
           std::holds_alternative<agent::Error>(event) || std::holds_alternative<agent::Result>(event);
}

} // namespace

// Returns before the answer: the message is on screen and in the log at once, and the turn runs
// detached. Blank text without images is ignored; images alone are enough to submit.
void KovaltChatStore::submit(QString text, std::vector<VisionImage> images, std::vector<QByteArray> thumbnailData,
                             std::optional<QString> modelOverride)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && images.empty())
        return;
    // What the chat shows, not what the agent gets. "lunch" with two images is shown as "lunch
    // 📎×2"; three images without text are shown as "📎 [3 张图]".
    QString shown = trimmed;
    if (!images.empty())
        shown = trimmed.isEmpty() ? QStringLiteral("📎 [") + QString::number(images.size()) + QStringLiteral(" 张图]")
                                  : trimmed + QStringLiteral(" 📎×") + QString::number(images.size());
    const QString rowId = newRowId();
    // Derived from the row id so that the message rebuilt from the log has the same id. The
    // thumbnails are keyed by it as well and stay attached to the message after a replay.
    const QUuid id = chatsync::eventIdForMessage(rowId);
    m_events.push_back(chatevent::UserMessage{id, now(), shown});
    if (!thumbnailData.empty())
        m_messageThumbnails[id] = std::move(thumbnailData);
    ++m_newTurnScrollAnchor;
    persistEvent(QStringLiteral("user_message"), {{QStringLiteral("text"), shown}}, true, rowId);
    // With images alone the agent receives kImagePrompt, while the conversation and the log keep
    // the short placeholder in shown.
    m_submissionQueue.push_back(
        QueuedSubmission{trimmed.isEmpty() ? kImagePrompt : trimmed, std::move(images), std::move(modelOverride)});
    emit changed();
    // A live drainer will reach the new entry by itself. A cancelled one stops after its current
    // turn, so it counts as gone and a new one is started even though the old may not have ended
    // yet.
    if (!m_drainer || m_drainer->isCancelled()) {
        auto drainer = std::make_shared<CancelSource>();
        // Set before the coroutine starts, because the drainer compares itself with m_drainer when
        // it ends to learn whether it is still the present one.
        m_drainer = drainer;
        detach(drainSubmissionQueue(std::move(drainer)), "chat turn");
    }
}

QCoro::Task<void> KovaltChatStore::drainSubmissionQueue(std::shared_ptr<CancelSource> drainer)
{
    const Busy busy(m_work);
    QPointer<KovaltChatStore> self(this);
    // self is tested first on every pass, since the store may have gone during the awaited turn
    // and the queue is then no longer there to read.
    while (self && !m_submissionQueue.empty() && !drainer->isCancelled()) {
        // The entry is taken off the queue before the await: submit may add to the queue while the
        // turn runs, and a reference to its front should not be held across that.
        QueuedSubmission next = std::move(m_submissionQueue.front());
        m_submissionQueue.pop_front();
        const CancelToken token = drainer->token();
        co_await runOneTurn(std::move(next), token);
    }
    // A cancelled drainer that ends late must not forget a newer one.
    if (self && m_drainer == drainer) {
        m_drainer.reset();
        emit changed();
    }
}

QCoro::Task<void> KovaltChatStore::runOneTurn(QueuedSubmission submission, CancelToken cancel)
{
    QPointer<KovaltChatStore> self(this);
    // Lets the end of this turn recognise that a newer one has begun. If turn 7 is cancelled and
    // turn 8 starts before 7 has wound down, 7 finds the member at 8 and leaves the streaming text
    // and flags of 8 alone.
    const std::int64_t generation = ++m_turnGeneration;
    ++m_inFlight;
    m_agentLoopActive = true;
    m_currentLoopIteration = 0;
    // Trail and streaming text belong to one turn and start empty. m_subagentRuns is not cleared
    // here, so runs from earlier turns remain listed.
    m_toolTrail.clear();
    m_streamingText.clear();
    emit changed();

    AgentChatRequest request;
    request.message = submission.text;
    // The seeded id has priority over the stored one. A Session event sets both, so after the
    // first such event they agree.
    request.sessionId = m_seededResumeCliSessionId ? m_seededResumeCliSessionId : agentCliSessionId();
    request.model = modelIdentifier(submission.modelOverride);
    request.images = submission.images;
    request.chatSessionId = m_sessionId;

    // Shared between the sink and this frame: the sink updates the buffer and flags during the
    // stream, and the code after the await reads them.
    auto turn = std::make_shared<TurnState>();
    const QString trimmed = submission.text;
    // Returning false asks the stream to stop. That happens when the store has gone or when
    // consume reports that the turn is over.
    AgentClient::Sink sink = [self, turn, trimmed](AgentEvent event) {
        if (!self)
            return false;
        return self->consume(std::move(event), *turn, trimmed);
    };
    AgentClient* agentClient = m_agent;
    const AgentClient::StreamEnd end = co_await agentClient->streamAgentChat(request, sink, cancel);
    if (!self)
        co_return;

    // stopped is set only by an event that ends the turn. Rate limits and errors count as output,
    // so the hint about missing output is left for a Result that came after nothing at all.
    if (turn->stopped) {
        if (!turn->hadAnyOutput)
            append(chatevent::ErrorMessage{QUuid::createUuid(), now(), kNoOutput});
    } else if (end != AgentClient::StreamEnd::Cancelled && !cancel.isCancelled()) {
        // The stream ended without a closing event: what was shown is kept, and logged.
        flush(turn->textBuffer);
    }
    if (m_turnGeneration == generation) {
        m_streamingText.clear();
        // Held at zero, so a count that was already lowered while this turn was awaited does not
        // become negative.
        m_inFlight = std::max<std::int64_t>(m_inFlight - 1, 0);
        m_agentLoopActive = false;
        m_currentToolCall.reset();
        m_currentLoopIteration = 0;
    }
    emit changed();
}

// Handles one event in three steps whose order matters: flush, log, apply. The result is the
// sink's answer, false once the turn has ended.
bool KovaltChatStore::consume(AgentEvent event, TurnState& turn, const QString& trimmed)
{
    // Text shown before this event is logged before the event's own row, so the log keeps the
    // order of the conversation.
    if (flushesBuffer(event))
        flush(turn.textBuffer);
    // The id of the row just written is passed on, so that the event shown for it can take the
    // matching event id.
    const std::optional<QString> rowId = logEventRow(event, turn);
    if (applyAgentEvent(event, turn.textBuffer, turn.hadAnyOutput, trimmed, rowId) == ApplyResult::endTurn) {
        turn.stopped = true;
        return false;
    }
    return true;
}

// Has to run before applyAgentEvent, which empties the text buffer that the pending_emitted row
// copies here. Values are written as text, hence boolText and QString::number.
std::optional<QString> KovaltChatStore::logEventRow(const AgentEvent& event, const TurnState& turn)
{
    if (const auto* e = std::get_if<agent::ToolCallStart>(&event))
        return persistEvent(QStringLiteral("tool_call"), {{QStringLiteral("tool"), e->tool}, {QStringLiteral("tool_use_id"), e->toolUseId}},
                     false);
    if (const auto* e = std::get_if<agent::ToolResult>(&event))
        return persistEvent(QStringLiteral("tool_result"),
                     {{QStringLiteral("tool_use_id"), e->toolUseId}, {QStringLiteral("ok"), boolText(e->ok)},
                      {QStringLiteral("preview"), e->preview}},
                     false);
    if (const auto* e = std::get_if<agent::PendingCard>(&event))
        return persistEvent(QStringLiteral("pending_emitted"),
                     {{QStringLiteral("pending_id"), e->pendingId}, {QStringLiteral("domain"), e->domain},
                      {QStringLiteral("assistant_text"), turn.textBuffer}},
                     true);
    // Only the number of rows is logged, "12" for twelve, not the rows themselves. After a replay
    // mergeWithLive takes them from the event still in memory.
    if (const auto* e = std::get_if<agent::QueryResult>(&event))
        return persistEvent(QStringLiteral("query_result"),
                     {{QStringLiteral("domain"), e->domain}, {QStringLiteral("title"), e->title},
                      {QStringLiteral("summary"), e->summary}, {QStringLiteral("row_count"), QString::number(e->rows.size())}},
                     true);
    // The row holds this fixed word, while the chat shows a sentence that may contain the waiting
    // time.
    if (std::holds_alternative<agent::RateLimited>(event))
        return persistEvent(QStringLiteral("error"), {{QStringLiteral("message"), QStringLiteral("rate_limit")}}, true);
    if (const auto* e = std::get_if<agent::Error>(&event))
        return persistEvent(QStringLiteral("error"), {{QStringLiteral("message"), e->message}}, true);
    // No row for the other kinds: text is logged by flush, and a time effect writes its own row
    // while it is applied.
    return std::nullopt;
}

// Turns the buffer into one message and one log row. An empty buffer does nothing, so the second
// call from applyAgentEvent, after consume has already flushed, adds no empty or repeated message.
void KovaltChatStore::flush(QString& textBuffer)
{
    if (textBuffer.isEmpty())
        return;
    // textBuffer is a reference to the turn's buffer, so the text is copied before clearing.
    const QString text = textBuffer;
    textBuffer.clear();
    m_streamingText.clear();
    const QString rowId = newRowId();
    m_events.push_back(chatevent::AssistantText{chatsync::eventIdForMessage(rowId), now(), text});
    persistEvent(QStringLiteral("assistant_text"), {{QStringLiteral("text"), text}}, true, rowId);
    emit changed();
}

// Changes the state for one event. Only RateLimited, Error and Result end the turn; the other
// kinds leave it running.
KovaltChatStore::ApplyResult KovaltChatStore::applyAgentEvent(const AgentEvent& event, QString& textBuffer,
                                                              bool& hadAnyOutput, const QString& trimmed,
                                                              const std::optional<QString>& rowId)
{
    ApplyResult result = ApplyResult::continueTurn;
    // The event of a logged row carries the id its server copy rebuilds to.
    const auto rowEventId = [&rowId] { return rowId ? chatsync::eventIdForMessage(*rowId) : QUuid::createUuid(); };
    // A return inside this visitor leaves only the visitor. A Session event without an id
    // therefore still reaches the changed() signal below and lets the turn continue.
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, agent::Session>) {
                if (!e.sessionId)
                    return;
                setAgentCliSessionId(*e.sessionId);
                // Replaced along with the stored id, because runOneTurn looks here first and would
                // otherwise resume an older session on the next turn.
                m_seededResumeCliSessionId = *e.sessionId;
                // An empty id is kept but means no session: the server is not told.
                if (e.sessionId->isEmpty())
                    return;
                ChatSessionPatch patch;
                patch.cli_session_id = *e.sessionId;
                // Session id and patch are captured by value and copied again into the coroutine's
                // frame, so the queued request needs neither the store nor the closure once it is
                // running.
                m_rows->enqueue([sessionId = m_sessionId, patch](OrvaneAPIClient& client) -> QCoro::Task<void> {
                    const QString id = sessionId;
                    const ChatSessionPatch body = patch;
                    co_await client.chatUpdateSession(id, body);
                });
            } else if constexpr (std::is_same_v<E, agent::TextDelta>) {
                // Two copies with different uses: textBuffer becomes the message and the log row,
                // m_streamingText is what the store exposes while text is still arriving.
                textBuffer += e.text;
                m_streamingText += e.text;
                hadAnyOutput = true;
            } else if constexpr (std::is_same_v<E, agent::ToolCallStart>) {
                // Counted per tool call as an estimate; a Result that carries its own count
                // replaces it.
                ++m_currentLoopIteration;
                m_currentToolCall = e.tool;
                flush(textBuffer);
                m_toolTrail.push_back(ToolTrailEntry{QUuid::createUuid(), m_currentLoopIteration, e.toolUseId, e.tool,
                                                     ToolTrailEntry::Status::running, now(), std::nullopt, std::nullopt});
                if (e.tool == QLatin1String("spawn_subagent")) {
                    const auto kind = e.input.find(QStringLiteral("kind"));
                    const auto task = e.input.find(QStringLiteral("task"));
                    // Both inputs are optional. Without a kind the run is listed as "cc", without
                    // a task its title is empty; a task is cut to its first 60 graphemes.
                    const auto kindText = kind != e.input.end() ? kind->second.stringValue() : std::nullopt;
                    const auto taskText = task != e.input.end() ? task->second.stringValue() : std::nullopt;
                    m_subagentRuns.push_back(SubagentRun{QUuid::createUuid(), m_sessionId, e.toolUseId,
                                                         kindText.value_or(QStringLiteral("cc")),
                                                         taskText ? leadingGraphemes(*taskText, 60) : QString(),
                                                         SubagentRun::Status::running, now(), std::nullopt, std::nullopt,
                                                         std::nullopt});
                }
            } else if constexpr (std::is_same_v<E, agent::ToolResult>) {
                m_currentToolCall.reset();
                // Searched from the end, so that the newest entry with this id is the one closed;
                // older entries with the same id stay as they are. A result for an unknown id
                // changes no entry.
                for (auto it = m_toolTrail.rbegin(); it != m_toolTrail.rend(); ++it)
                    if (it->toolUseId == e.toolUseId) {
                        it->endedAt = now();
                        it->status = e.ok ? ToolTrailEntry::Status::ok : ToolTrailEntry::Status::error;
                        it->resultPreview = e.preview.isEmpty() ? std::nullopt : std::optional(e.preview);
                        break;
                    }
                // These runs outlast the turn, so the search from the end matters here too. A tool
                // that is no subagent finds no match and passes through.
                for (auto it = m_subagentRuns.rbegin(); it != m_subagentRuns.rend(); ++it)
                    if (it->toolUseId == e.toolUseId) {
                        it->endedAt = now();
                        it->status = e.ok ? SubagentRun::Status::done : SubagentRun::Status::failed;
                        it->outputSummary =
                            e.preview.isEmpty() ? std::nullopt : std::optional(leadingGraphemes(e.preview, 2000));
                        // Read from the full preview, not from the summary cut to 2000 graphemes,
                        // so a cost that stands after the cut is still available to the parser.
                        it->costUSD = parseCostUSD(e.preview);
                        break;
                    }
            } else if constexpr (std::is_same_v<E, agent::PendingCard>) {
                hadAnyOutput = true;
                AnyDict payload = e.payload;
                // try_emplace keeps a _kind the payload already has; the event's kind only fills
                // the gap.
                payload.try_emplace(QStringLiteral("_kind"), e.kind);
                // The fallback is the text sent to the agent, so for images without text it is
                // kImagePrompt, not the placeholder shown in the chat.
                const QString source = e.sourceText.isEmpty() ? trimmed : e.sourceText;
                PendingItem item{e.pendingId, e.domain,     std::move(payload),      m_sessionId, source,
                                 QStringLiteral("pending"), std::nullopt, chatTimestamp(now()), std::nullopt,
                                 std::nullopt};
                // The text before the card moves into the card instead of becoming a message.
                // Without clearing the buffer the next flush would show and log it a second time.
                const QString assistantText = textBuffer;
                textBuffer.clear();
                m_streamingText.clear();
                m_events.push_back(
                    chatevent::PendingEmitted{chatsync::eventIdForPending(item.id), now(), item, assistantText, source});
                // A card the list already holds replaces that entry instead of adding a second one.
                const auto listed = std::find_if(m_aggregatedPending.begin(), m_aggregatedPending.end(),
                                                 [&](const PendingItem& p) { return p.id == item.id; });
                if (listed != m_aggregatedPending.end())
                    *listed = item;
                else
                    m_aggregatedPending.insert(m_aggregatedPending.begin(), item);
                // A list asked for before the card existed would drop it when it lands: ask again.
                if (*m_aggregatedListing > 0) {
                    // Raised at once, so the running load is stale even before the new one starts:
                    // with load 5 under way this makes the number 6, and the refresh then takes 7.
                    ++m_aggregatedLoads;
                    refreshAggregatedLater();
                }
            } else if constexpr (std::is_same_v<E, agent::ProposedDelete>) {
                hadAnyOutput = true;
                flush(textBuffer);
                // Only the proposal is stored; the deletion request waits for
                // confirmProposedDelete. The id is random because logEventRow writes no row for
                // this kind.
                m_events.push_back(chatevent::ProposedDelete{QUuid::createUuid(), now(), e.domain, e.targetId, e.preview,
                                                             e.deleteEndpoint, ProposedDeleteStatus::pending});
            } else if constexpr (std::is_same_v<E, agent::QueryResult>) {
                hadAnyOutput = true;
                flush(textBuffer);
                m_events.push_back(chatevent::QueryResult{rowEventId(), now(),
                                                          QueryResultBlock{e.domain, e.title, e.rows, e.idHint, e.summary}});
            } else if constexpr (std::is_same_v<E, agent::TimeEffect>) {
                hadAnyOutput = true;
                // Any kind other than "stopped" is treated as a start.
                const bool stopped = e.kind == QLatin1String("stopped");
                const TimeActivityEffect effect{stopped ? TimeActivityEffect::Kind::stopped : TimeActivityEffect::Kind::started,
                                                e.activity, e.timestamp};
                if (onTimeEffect)
                    onTimeEffect(effect);
                const QString clock = shortClock(e.timestamp);
                // A missing activity is handled differently in the two cases: a stop leaves the
                // name out, "⏹ 结束 · " and the clock, while a start puts 活动 in its place.
                const QString note = stopped
                    ? QStringLiteral("⏹ 结束") + (e.activity ? QStringLiteral(" ") + *e.activity : QString()) +
                          QStringLiteral(" · ") + clock
                    : QStringLiteral("▶️ 开始 ") + e.activity.value_or(QStringLiteral("活动")) + QStringLiteral(" · ") + clock;
                if (stopped)
                    runLater(onTimeFullRefresh);
                // The note gets a row of its own here, because logEventRow returned none for this
                // event. It is logged as assistant text, so a replay rebuilds it as an ordinary
                // message.
                const QString noteRow = newRowId();
                m_events.push_back(chatevent::AssistantText{chatsync::eventIdForMessage(noteRow), now(), note});
                persistEvent(QStringLiteral("assistant_text"), {{QStringLiteral("text"), note}}, true, noteRow);
                ++m_timeActivityChanged;
            } else if constexpr (std::is_same_v<E, agent::RateLimited>) {
                flush(textBuffer);
                // With retryAfterSec at 30 the message reads "速率限制，30s 后重试"; without a value the
                // general sentence is used.
                m_events.push_back(chatevent::ErrorMessage{
                    rowEventId(), now(),
                    e.retryAfterSec ? QStringLiteral("速率限制，") + QString::number(*e.retryAfterSec) + QStringLiteral("s 后重试")
                                    : QStringLiteral("服务器繁忙，稍等再试")});
                // Marks the error as output; otherwise runOneTurn would add kNoOutput below it.
                hadAnyOutput = true;
                result = ApplyResult::endTurn;
            } else if constexpr (std::is_same_v<E, agent::Error>) {
                flush(textBuffer);
                m_events.push_back(chatevent::ErrorMessage{rowEventId(), now(), e.message});
                if (e.code == QLatin1String("unauthorized") && onAuthFailure)
                    onAuthFailure();
                hadAnyOutput = true;
                result = ApplyResult::endTurn;
            } else if constexpr (std::is_same_v<E, agent::Result>) {
                // The agent's own figure wins over the count of tool calls. Three calls made
                // within two iterations leave 3 here, which becomes 2.
                if (e.iterations && *e.iterations != m_currentLoopIteration)
                    m_currentLoopIteration = *e.iterations;
                flush(textBuffer);
                // Needed besides the flush, which returns early on an empty buffer and then leaves
                // m_streamingText untouched.
                m_streamingText.clear();
                result = ApplyResult::endTurn;
            }
        },
        event);
    // One signal after every event, even if nothing visible changed; branches that flush have
    // already emitted once before.
    emit changed();
    return result;
}

void KovaltChatStore::runLater(AsyncCallback callback)
{
    // Callers pass handlers such as onTimeFullRefresh without testing them, so an unset one is
    // dropped here.
    if (!callback)
        return;
    // The lambda captures nothing and takes the callback and counter as parameters. Parameters
    // live in the coroutine's frame, whereas captures would go with the temporary closure at the
    // first suspension. Holding cb there also keeps alive what the callback itself captured.
    detach(
        [](AsyncCallback cb, std::shared_ptr<int> work) -> QCoro::Task<void> {
            // Works on the shared counter rather than on the store, so the follow-up can finish
            // its count even if the store goes before it does.
            const Busy busy(std::move(work));
            co_await cb();
        }(std::move(callback), m_work),
        "chat follow-up");
}

} // namespace kovalt
