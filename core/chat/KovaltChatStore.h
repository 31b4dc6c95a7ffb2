// SPDX-License-Identifier: MIT
// One chat session with the agent: the conversation, the live state of the running turn, the
// queue of submissions, the open pending items and the counters through which other screens learn
// that the agent changed their data. A main-thread QObject; every change emits changed().
//
// The session's rows go to Kovalt/users/<account>/sessions/<id>.jsonl and, for the kinds the
// server keeps, to the server, through one first-in-first-out queue (SessionRowQueue).
#pragma once

#include "core/Clock.h"
#include "core/chat/AgentClient.h"
#include "core/chat/ChatEvent.h"
#include "core/chat/ChatSessionModels.h"
#include "core/chat/SessionRowQueue.h"
#include "core/client/CancelToken.h"
#include "core/client/PendingItem.h"
#include "core/store/Settled.h"
#include "core/store/SnapshotWrites.h"
#include "core/store/StoreReply.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kovalt {

class OrvaneAPIClient;

struct ChatStoreOptions {
    OrvaneAPIClient* client = nullptr; //!< OrvaneAPIClient::shared() when null
    AgentClient* agent = nullptr;      //!< AgentClient::shared() when null
    const Clock* clock = nullptr;      //!< Clock::system() when null
    //! The signed-in account: its folder holds the log, its snapshot the pending list, its
    //! settings group the agent session id. None keeps nothing on disk.
    std::optional<QString> account;
    //! Whether requests still carry `account`'s token; asked before the store sends a sync, an
    //! upload or a pending-list request and before it applies the answer. None: always.
    std::function<bool()> accountStillCurrent;
};

class KovaltChatStore final : public QObject {
    Q_OBJECT
public:
    using Options = ChatStoreOptions;
    using Event = ChatEvent;
    using TimeCallback = std::function<void(const TimeActivityEffect&)>;
    using AsyncCallback = std::function<QCoro::Task<void>()>;

    //! A store of `sessionId` ("default" when none). With `replayFromJSONL` it shows the cached
    //! pending list at once, then replays the log and refreshes the pending list in the background.
    KovaltChatStore(std::optional<QString> sessionId, bool replayFromJSONL, Options options = {},
                    QObject* parent = nullptr);
    ~KovaltChatStore() override;

    // ---- state -----------------------------------------------------------------------------------
    const std::vector<Event>& events() const { return m_events; }
    const std::vector<PendingItem>& aggregatedPending() const { return m_aggregatedPending; }
    std::int64_t jumpToPendingTick() const { return m_jumpToPendingTick; }
    void raiseJumpToPendingTick();
    std::int64_t inFlight() const { return m_inFlight; }
    std::int64_t timeActivityChanged() const { return m_timeActivityChanged; }
    std::int64_t financeActivityChanged() const { return m_financeActivityChanged; }
    std::int64_t bodyActivityChanged() const { return m_bodyActivityChanged; }
    const QString& sessionId() const { return m_sessionId; }
    //! The account whose folder and snapshots the store uses.
    const std::optional<QString>& account() const { return m_account; }
    SessionJSONLWriter& writer() const { return m_rows->writer(); }
    bool agentLoopActive() const { return m_agentLoopActive; }
    const std::optional<QString>& currentToolCall() const { return m_currentToolCall; }
    std::int64_t currentLoopIteration() const { return m_currentLoopIteration; }
    const std::vector<ToolTrailEntry>& toolTrail() const { return m_toolTrail; }
    const std::vector<SubagentRun>& subagentRuns() const { return m_subagentRuns; }
    const QString& streamingText() const { return m_streamingText; }
    std::int64_t newTurnScrollAnchor() const { return m_newTurnScrollAnchor; }
    std::int64_t historyDidLoad() const { return m_historyDidLoad; }
    bool isLoadingHistory() const { return m_isLoadingHistory; }
    const std::map<QUuid, std::vector<QByteArray>>& messageThumbnails() const { return m_messageThumbnails; }
    const std::optional<QString>& seededResumeCliSessionId() const { return m_seededResumeCliSessionId; }
    //! Submissions waiting behind the running turn.
    std::size_t queuedSubmissions() const { return m_submissionQueue.size(); }
    //! Requests, uploads or follow-ups the store started are still running (they hold only a
    //! weak reference to it).
    bool hasBackgroundWork() const { return *m_work > 0 || m_rows->busy(); }
    //! Id of the first pending event of the conversation whose item is still open.
    std::optional<QUuid> firstPendingEventID() const;

    // ---- callbacks, installed by whoever owns the other stores -------------------------------
    //! Every time effect of the agent (the time store's applyChatEffect).
    TimeCallback onTimeEffect;
    //! The agent endpoint rejected the login.
    std::function<void()> onAuthFailure;
    //! Awaited after the agent stopped a timer and after a time item is confirmed.
    AsyncCallback onTimeFullRefresh;
    //! Awaited after a diet item is confirmed.
    AsyncCallback onBodyRefresh;
    //! A confirmed time item of this day ("yyyy-MM-dd"): cached days around it are stale.
    std::function<void(const QString&)> onTimeDaysInvalidated;

    // ---- turns -----------------------------------------------------------------------------------
    //! Shows and logs the user's message at once and queues the turn; turns run one at a time.
    void submit(QString text, std::vector<VisionImage> images = {}, std::vector<QByteArray> thumbnailData = {},
                std::optional<QString> modelOverride = std::nullopt);
    //! Stops the running turn, drops the queue and resets the live-turn state.
    void cancelCurrentTurn();
    //! The account changed: the turn stops and nothing more of this store reaches the server.
    void retire();
    void seedResumeCliSessionId(std::optional<QString> id);

    // ---- pending items -----------------------------------------------------------------------
    //! Shows the item committed at once and commits it; a failure puts back only this item. A
    //! second confirm or reject while one is running is refused.
    void confirm(QString pendingId);
    void reject(QString pendingId);
    //! Sends the edit sheet's payload of an item: the item as the backend now holds it, or the
    //! message of the failure (formatLoadError's; a rejected login also goes to onAuthFailure).
    //! Neither when the store or its account is gone by the answer, or the request was called off.
    //! What the store shows changes only through applyEditedPending.
    QCoro::Task<StoreReply<PendingItem>> updatePending(QString id, AnyDict payload);
    //! Takes over an item the edit sheet changed on the backend.
    void applyEditedPending(const PendingItem& item);
    //! Replaces the list with the backend's open items (those being confirmed or rejected left
    //! out) and saves its snapshot. Errors are dropped.
    QCoro::Task<void> refreshAggregated();

    // ---- proposed deletions ------------------------------------------------------------------
    void confirmProposedDelete(QUuid eventId);
    void cancelProposedDelete(QUuid eventId);

    //! Empties the conversation, the log and the server's copy; the agent forgets the session.
    QCoro::Task<void> clearChatHistory();

    // ---- server copy ---------------------------------------------------------------------------
    //! Merges the log with the server's messages (the server's copy of a message wins), uploads
    //! what the server lacks and rebuilds the conversation when the merged list changed. Does
    //! nothing while a turn runs or waits.
    QCoro::Task<void> syncMessagesIfChanged();
    //! Count, last id and last time of the merged message list last applied.
    const QString& lastReplayRemoteSig() const { return m_lastReplayRemoteSig; }

    // ---- small rules -------------------------------------------------------------------------
    //! The first positive amount after a "$", or none.
    static std::optional<double> parseCostUSD(const QString& text);
    //! An internet date-time as "HH:mm" in the device's zone, else its first 16 characters.
    static QString shortClock(const std::optional<QString>& text);
    //! The text shown for a failed request.
    static QString errorMessage(std::exception_ptr error);
    //! The model identifier sent for a composer's choice.
    static std::optional<QString> modelIdentifier(const std::optional<QString>& modelOverride);

signals:
    void changed();

private:
    enum class ApplyResult { continueTurn, endTurn };
    struct QueuedSubmission {
        QString text;
        std::vector<VisionImage> images;
        std::optional<QString> modelOverride;
    };
    struct TurnState {
        QString textBuffer;
        bool hadAnyOutput = false;
        bool stopped = false;
    };
    struct ItemCopies {
        std::vector<std::pair<QUuid, PendingItem>> inEvents;
        std::vector<std::pair<std::size_t, PendingItem>> inAggregated;
    };
    //! A confirm or reject under way: the item as it was and what puts it back.
    struct Decision {
        PendingItem item;
        ItemCopies copies;
    };

    //! Counts the store's running coroutines for as long as it lives.
    struct Busy {
        explicit Busy(std::shared_ptr<int> count) : n(std::move(count)) { ++*n; }
        ~Busy() { --*n; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;
        std::shared_ptr<int> n;
    };

    QDateTime now() const { return m_clock->now(); }
    //! Logs a row (and uploads it when the server keeps its kind); returns the row's id. The
    //! event shown for the row carries chatsync::eventIdForMessage(row id).
    QString persistEvent(const QString& kind, chatsync::Row fields, bool syncToServer,
                         std::optional<QString> rowId = std::nullopt);
    static QString newRowId();
    void append(Event event);

    QCoro::Task<void> drainSubmissionQueue(std::shared_ptr<CancelSource> drainer);
    QCoro::Task<void> runOneTurn(QueuedSubmission submission, CancelToken cancel);
    bool consume(AgentEvent event, TurnState& turn, const QString& trimmed);
    std::optional<QString> logEventRow(const AgentEvent& event, const TurnState& turn);
    ApplyResult applyAgentEvent(const AgentEvent& event, QString& textBuffer, bool& hadAnyOutput,
                                const QString& trimmed, const std::optional<QString>& rowId);
    void flush(QString& textBuffer);

    std::optional<PendingItem> lookupPending(const QString& id) const;
    void updatePendingInPlace(const PendingItem& item);
    ItemCopies copiesOf(const QString& id) const;
    void restore(const ItemCopies& copies);
    void removeFromAggregated(const QString& id);
    //! Shows the item `status` at once, stamped now in `decidedAt`, out of the aggregated list, and
    //! refuses a second decision until this one ends; none for an unknown item or one deciding.
    std::optional<Decision> beginDecision(const QString& pendingId, const QString& status,
                                          std::optional<QString> PendingItem::*decidedAt);
    void setAggregatedPending(std::vector<PendingItem> items);
    //! Saves the aggregated list as its snapshot: after a refresh, and after each confirm, reject
    //! or edit the backend took, so that the next start does not offer a decided item again.
    void savePendingSnapshot();
    QCoro::Task<void> commit(QString id, QString domain, AnyDict payload, QString confirmation, QString confirmationRow,
                             ItemCopies copies);
    QCoro::Task<void> sendReject(QString id, ItemCopies copies);
    //! A write the conversation shows already: a failure runs `undo`, then `report`.
    template <class T>
    QCoro::Task<Settled<T>> sendShown(QCoro::Task<T> request, Undo undo, ReportFailure report);
    //! Shows and logs a failed confirm or reject in the conversation.
    void appendFailure(const QString& message);
    void refreshAggregatedLater();
    void applyCommitDomainRule(const QString& domain, const AnyDict& payload);
    QCoro::Task<void> sendDelete(QUuid eventId, QString endpoint, QString domain);
    void setDeleteStatus(QUuid eventId, ProposedDeleteStatus status);
    void runLater(AsyncCallback callback);

    QCoro::Task<void> startUp();
    QCoro::Task<void> replayHistory();
    QCoro::Task<void> replayFromServer();
    //! The log's syncable messages, read and parsed on the log's worker.
    QCoro::Task<std::vector<ChatMessageDTO>> localMessageDTOs() const;
    //! Not retired, and requests still go out as this store's account.
    bool mayRequest() const;
    //! No turn runs, none waits and no drainer exists.
    bool idle() const { return !m_agentLoopActive && m_submissionQueue.empty() && !m_drainer; }
    //! The rebuilt list with the live events kept: a rebuilt event keeps what its live twin (same
    //! id) holds beyond the server's copy (query rows, a card's text and state while it is being
    //! confirmed), and live events that have no row (proposed deletions, notes) stay at their time.
    std::vector<Event> mergeWithLive(std::vector<Event> rebuilt) const;

    std::optional<QString> agentCliSessionId() const;
    void setAgentCliSessionId(const std::optional<QString>& id);

    OrvaneAPIClient* m_client;
    AgentClient* m_agent;
    const Clock* m_clock;
    std::optional<QString> m_account;
    std::function<bool()> m_accountStillCurrent;

    std::vector<Event> m_events;
    std::vector<PendingItem> m_aggregatedPending;
    SnapshotWrites m_pendingSnapshotWrites;
    std::int64_t m_jumpToPendingTick = 0;
    std::int64_t m_inFlight = 0;
    std::int64_t m_timeActivityChanged = 0;
    std::int64_t m_financeActivityChanged = 0;
    std::int64_t m_bodyActivityChanged = 0;
    QSet<QString> m_inFlightTerminal;
    //! Counts pending-list loads: only the last one started lands, so an older answer that
    //! arrives late never puts back a list without the newest cards.
    quint64 m_aggregatedLoads = 0;
    //! Pending-list loads on their way.
    std::shared_ptr<int> m_aggregatedListing = std::make_shared<int>(0);
    QString m_sessionId;
    std::shared_ptr<SessionRowQueue> m_rows;
    std::shared_ptr<int> m_work = std::make_shared<int>(0);
    bool m_agentLoopActive = false;
    std::optional<QString> m_currentToolCall;
    std::int64_t m_currentLoopIteration = 0;
    std::vector<ToolTrailEntry> m_toolTrail;
    std::vector<SubagentRun> m_subagentRuns;
    QString m_streamingText;
    std::int64_t m_newTurnScrollAnchor = 0;
    std::int64_t m_historyDidLoad = 0;
    bool m_isLoadingHistory = false;
    std::map<QUuid, std::vector<QByteArray>> m_messageThumbnails;
    std::deque<QueuedSubmission> m_submissionQueue;
    //! The running drainer's cancel source; a drainer clears it only while it is still its own.
    std::shared_ptr<CancelSource> m_drainer;
    std::int64_t m_turnGeneration = 0;
    std::optional<QString> m_seededResumeCliSessionId;
    QString m_lastReplayRemoteSig;
};

} // namespace kovalt
