// SPDX-License-Identifier: MIT
// Pending items (confirm, edit, reject, the aggregated list), proposed deletions and clearing the
// history.
#include "core/chat/CommitConfirmation.h"
#include "core/chat/KovaltChatStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/Settled.h"
#include "core/store/LoadState.h"
#include "core/store/WidgetCache.h"

namespace kovalt {

// Shows a decision on a pending item or proposed deletion before the server answers, and takes it
// back if the request fails. confirm and reject share beginDecision, which copies the item,
// changes its card, takes it off the list and marks its id in m_inFlightTerminal; commit and
// sendReject then await the request and clear the mark. An item can live both as a card in
// m_events and as an entry in m_aggregatedPending, so a change often has to reach both.
// refreshAggregated leaves out marked ids and ignores answers overtaken by a newer load.
std::optional<PendingItem> KovaltChatStore::lookupPending(const QString& id) const
{
    for (const auto& item : m_aggregatedPending)
        if (item.id == id)
            return item;
    for (const auto& event : m_events)
        if (const auto* pending = std::get_if<chatevent::PendingEmitted>(&event); pending && pending->item.id == id)
            return pending->item;
    return std::nullopt;
}

// Touches only the cards in m_events. A caller that also wants the aggregated list changed does
// that itself, as beginDecision and applyEditedPending do.
void KovaltChatStore::updatePendingInPlace(const PendingItem& item)
{
    for (auto& event : m_events)
        if (auto* pending = std::get_if<chatevent::PendingEmitted>(&event); pending && pending->item.id == item.id)
            pending->item = item;
}

// Copies for a later undo. Cards are remembered by event id, because positions in m_events shift
// while a request runs; list entries are remembered by index, so that restore can put them back
// near their old place.
KovaltChatStore::ItemCopies KovaltChatStore::copiesOf(const QString& id) const
{
    ItemCopies copies;
    for (const auto& event : m_events)
        if (const auto* pending = std::get_if<chatevent::PendingEmitted>(&event); pending && pending->item.id == id)
            copies.inEvents.emplace_back(pending->id, pending->item);
    for (std::size_t i = 0; i < m_aggregatedPending.size(); ++i)
        if (m_aggregatedPending[i].id == id)
            copies.inAggregated.emplace_back(i, m_aggregatedPending[i]);
    return copies;
}

void KovaltChatStore::restore(const ItemCopies& copies)
{
    // Only the touched item goes back; whatever arrived meanwhile stays.
    for (const auto& [eventId, item] : copies.inEvents)
        for (auto& event : m_events)
            if (auto* pending = std::get_if<chatevent::PendingEmitted>(&event); pending && pending->id == eventId)
                pending->item = item;
    // The index is only a hint by now. An entry copied from index 3 goes back at index 2, the end,
    // if the list has shrunk to two items. An item that is listed again already, say through a new
    // card for the same id, is left alone so that it does not appear twice.
    for (const auto& [index, item] : copies.inAggregated) {
        const bool listed = std::any_of(m_aggregatedPending.begin(), m_aggregatedPending.end(),
                                        [&](const PendingItem& p) { return p.id == item.id; });
        if (!listed)
            m_aggregatedPending.insert(m_aggregatedPending.begin() + std::ptrdiff_t(std::min(index, m_aggregatedPending.size())),
                                       item);
    }
}

void KovaltChatStore::removeFromAggregated(const QString& id)
{
    std::erase_if(m_aggregatedPending, [&](const PendingItem& p) { return p.id == id; });
}

// An identical list returns early, so a refresh that brings nothing new does not emit changed().
void KovaltChatStore::setAggregatedPending(std::vector<PendingItem> items)
{
    if (items == m_aggregatedPending)
        return;
    m_aggregatedPending = std::move(items);
    emit changed();
}

// Each save is also noted in m_pendingSnapshotWrites. The undo steps built by commit and
// sendReject depend on that note to learn that a snapshot without the item was written while their
// request ran.
void KovaltChatStore::savePendingSnapshot()
{
    WidgetCache::saveSync(m_account, QStringLiteral("pending-aggregated"), m_aggregatedPending);
    m_pendingSnapshotWrites.wrote();
}

// Common first half of confirm and reject; decidedAt selects which timestamp field gets the
// current time. It does not emit changed(), so the caller does that once its own changes are in
// place too.
std::optional<KovaltChatStore::Decision> KovaltChatStore::beginDecision(const QString& pendingId, const QString& status,
                                                                        std::optional<QString> PendingItem::*decidedAt)
{
    // One decision per item at a time: a second click, or a reject while a confirm is under way,
    // ends here without a request. An id found neither in the list nor among the cards ends the
    // same way below.
    if (m_inFlightTerminal.contains(pendingId))
        return std::nullopt;
    std::optional<PendingItem> found = lookupPending(pendingId);
    if (!found)
        return std::nullopt;
    // The copies have to be taken before the optimistic changes below; taken later they would hold
    // the new status and miss the list entry, and restore would have nothing to put back.
    Decision decision{std::move(*found), copiesOf(pendingId)};
    PendingItem optimistic = decision.item;
    optimistic.status = status;
    optimistic.*decidedAt = chatTimestamp(now());
    updatePendingInPlace(optimistic);
    removeFromAggregated(pendingId);
    // From here until the answer or the undo, refreshAggregated filters this id out and
    // mergeWithLive keeps the card shown here instead of the fetched item.
    m_inFlightTerminal.insert(pendingId);
    return decision;
}

void KovaltChatStore::confirm(QString pendingId)
{
    std::optional<Decision> decision = beginDecision(pendingId, QStringLiteral("committed"), &PendingItem::committed_at);
    if (!decision)
        return;
    const PendingItem& item = decision->item;
    const QString confirmation = commitConfirmation(item);
    // One row id serves three uses: the event shown now, the undo that finds and erases that
    // event, and the row commit writes once the server has accepted. The row is not written here,
    // so a failed commit leaves no confirmation in the log.
    const QString confirmationRow = newRowId();
    m_events.push_back(chatevent::AssistantText{chatsync::eventIdForMessage(confirmationRow), now(), confirmation});
    emit changed();
    // Only the copies are moved out of the decision. item refers to another member of it and stays
    // valid while domain and payload are copied into the coroutine's parameters.
    detach(commit(pendingId, item.domain, item.payload, confirmation, confirmationRow, std::move(decision->copies)),
           "pending commit");
}

template <class T>
QCoro::Task<Settled<T>> KovaltChatStore::sendShown(QCoro::Task<T> request, Undo undo, ReportFailure report)
{
    // A store serves one account and goes when it changes: while it is there, it is current.
    return sendWrite(std::move(request), QPointer<QObject>(this), StillCurrent(), std::move(undo), std::move(report));
}

QCoro::Task<void> KovaltChatStore::commit(QString id, QString domain, AnyDict payload, QString confirmation,
                                          QString confirmationRow, ItemCopies copies)
{
    const Busy busy(m_work);
    // Taken into the frame before the await, since the store may be gone when the answer comes and
    // the log row below is written even then.
    const std::shared_ptr<SessionRowQueue> rows = m_rows;
    const Clock* clock = m_clock;
    // The item and the confirmation go back; whatever arrived meanwhile stays, and a snapshot
    // saved meanwhile is saved again with the item.
    Undo undo = m_pendingSnapshotWrites.undoing(
        [this, id, copies, confirmationRow] {
            // Reverses confirm: the card and list entry return, the confirmation message goes, and
            // the mark is lifted so that the user can decide again.
            restore(copies);
            const QUuid confirmationEvent = chatsync::eventIdForMessage(confirmationRow);
            std::erase_if(m_events, [&](const Event& e) { return eventId(e) == confirmationEvent; });
            m_inFlightTerminal.remove(id);
            emit changed();
        },
        [this] { savePendingSnapshot(); });
    ReportFailure report = [this](std::exception_ptr failure) {
        appendFailure(QStringLiteral("确认失败：") + errorMessage(failure));
    };
    auto request = m_client->commitPending(id);
    Settled<PendingItem> committed = co_await sendShown(std::move(request), undo, report);
    // The undo and the failure message were handed to sendShown, so what is left here is to ask
    // for the list again, and only while the store is current.
    if (!committed.accepted()) {
        if (committed.current())
            refreshAggregatedLater();
        co_return;
    }
    // Members may be touched only inside this check. The server's item replaces the optimistic
    // one, the mark is lifted, and the snapshot is saved without the item before the new listing
    // is asked for.
    if (committed.current()) {
        updatePendingInPlace(*committed);
        m_inFlightTerminal.remove(id);
        applyCommitDomainRule(domain, payload);
        emit changed();
        savePendingSnapshot();
        refreshAggregatedLater();
    }
    // The log keeps the commit even when the store went meanwhile.
    rows->append({{QStringLiteral("type"), QStringLiteral("pending_committed")},
                  {QStringLiteral("pending_id"), id},
                  {QStringLiteral("committed_ref"), committed->committed_ref.value_or(QString())}},
                 clock->now());
    if (committed.current())
        persistEvent(QStringLiteral("assistant_text"), {{QStringLiteral("text"), confirmation}}, true, confirmationRow);
}

// The failure is shown and logged under one row id, so the copy rebuilt from the log has the same
// event id and mergeWithLive does not show the error twice.
void KovaltChatStore::appendFailure(const QString& message)
{
    const QString errorRow = newRowId();
    m_events.push_back(chatevent::ErrorMessage{chatsync::eventIdForMessage(errorRow), now(), message});
    emit changed();
    persistEvent(QStringLiteral("error"), {{QStringLiteral("message"), message}}, true, errorRow);
}

void KovaltChatStore::refreshAggregatedLater()
{
    // The callback may start after the store has gone, so it holds a QPointer and tests it instead
    // of capturing this.
    runLater([self = QPointer<KovaltChatStore>(this)]() -> QCoro::Task<void> {
        if (self)
            co_await self->refreshAggregated();
    });
}

// Tells other views what a commit may have changed. Finance, transfer and account share one
// counter; a domain not named here changes nothing.
void KovaltChatStore::applyCommitDomainRule(const QString& domain, const AnyDict& payload)
{
    if (domain == QLatin1String("time")) {
        // The single day is invalidated only if the payload has a text date and a handler is set.
        // The full refresh is asked for in either case.
        const auto date = payload.find(QStringLiteral("date"));
        if (date != payload.end() && date->second.string() && onTimeDaysInvalidated)
            onTimeDaysInvalidated(*date->second.string());
        runLater(onTimeFullRefresh);
        ++m_timeActivityChanged;
    } else if (domain == QLatin1String("finance") || domain == QLatin1String("transfer") ||
               domain == QLatin1String("account")) {
        ++m_financeActivityChanged;
    } else if (domain == QLatin1String("diet")) {
        runLater(onBodyRefresh);
        ++m_bodyActivityChanged;
    }
}

// Sends an edit and returns the reply without changing any card or list; applyEditedPending does
// that as a separate step with the item it is given.
QCoro::Task<StoreReply<PendingItem>> KovaltChatStore::updatePending(QString id, AnyDict payload)
{
    const Busy busy(m_work);
    auto sending = m_client->updatePending(std::move(id), std::move(payload));
    // An answer for an account no longer signed in counts for nobody.
    StillCurrent current = m_accountStillCurrent;
    std::function<void(std::exception_ptr)> signOut = [this](std::exception_ptr) {
        if (onAuthFailure)
            onAuthFailure();
    };
    auto replying = replyOf(std::move(sending), QPointer<QObject>(this), std::move(current), std::move(signOut));
    co_return co_await std::move(replying);
}

// Replaces the item where it is already shown and never adds it to the list. The snapshot holds
// only the aggregated list, so it is saved only when an entry there changed.
void KovaltChatStore::applyEditedPending(const PendingItem& item)
{
    updatePendingInPlace(item);
    const auto it = std::find_if(m_aggregatedPending.begin(), m_aggregatedPending.end(),
                                 [&](const PendingItem& p) { return p.id == item.id; });
    const bool listed = it != m_aggregatedPending.end();
    if (listed)
        *it = item;
    emit changed();
    if (listed)
        savePendingSnapshot();
}

// Works like confirm but adds no message to the conversation, so the undo in sendReject has only
// the item to restore.
void KovaltChatStore::reject(QString pendingId)
{
    std::optional<Decision> decision = beginDecision(pendingId, QStringLiteral("rejected"), &PendingItem::rejected_at);
    if (!decision)
        return;
    emit changed();
    detach(sendReject(pendingId, std::move(decision->copies)), "pending reject");
}

QCoro::Task<void> KovaltChatStore::sendReject(QString id, ItemCopies copies)
{
    const Busy busy(m_work);
    const std::shared_ptr<SessionRowQueue> rows = m_rows;
    const Clock* clock = m_clock;
    Undo undo = m_pendingSnapshotWrites.undoing(
        [this, id, copies] {
            restore(copies);
            m_inFlightTerminal.remove(id);
            emit changed();
        },
        [this] { savePendingSnapshot(); });
    ReportFailure report = [this](std::exception_ptr failure) {
        appendFailure(QStringLiteral("撤销失败：") + errorMessage(failure));
    };
    auto request = m_client->rejectPending(id);
    Settled<PendingItem> rejected = co_await sendShown(std::move(request), undo, report);
    if (!rejected.accepted())
        co_return;
    // Mirrors commit: the store's state changes only while it is current, whereas the log row
    // after this block is appended for every accepted reject, through the queue and clock taken
    // before the await.
    if (rejected.current()) {
        updatePendingInPlace(*rejected);
        m_inFlightTerminal.remove(id);
        emit changed();
        savePendingSnapshot();
    }
    rows->append({{QStringLiteral("type"), QStringLiteral("pending_rejected")}, {QStringLiteral("pending_id"), id}},
                 clock->now());
}

QCoro::Task<void> KovaltChatStore::refreshAggregated()
{
    const Busy busy(m_work);
    if (!mayRequest())
        co_return;
    const QString status = QStringLiteral("pending");
    const std::optional<QString> anyDomain;
    auto request = m_client->listPending(status, anyDomain);
    const QPointer<QObject> self(this);
    // Numbers the loads so that only the newest may land. If load 4 is still running when load 5
    // starts, the answer to 4 finds m_aggregatedLoads at 5 and is dropped, whichever comes back
    // first.
    const quint64 load = ++m_aggregatedLoads;
    // Held until the function returns. The PendingCard branch of applyAgentEvent reads this
    // counter to see whether a listing is under way that may not know the new card.
    const Busy listing(m_aggregatedListing);
    // Another account's list never lands in this account's snapshot, nor an older load's.
    const StillCurrent stillCurrent = [this, load] { return mayRequest() && load == m_aggregatedLoads; };
    Settled<std::vector<PendingItem>> listed = co_await settle(std::move(request), self, stillCurrent);
    // A failed listing keeps the list as it is.
    if (!listed)
        co_return;
    std::vector<PendingItem> items = std::move(*listed);
    // The server can still list an item as pending while its confirm or reject is on the way.
    // Without this filter the item would reappear in the list after the user had decided.
    std::erase_if(items, [&](const PendingItem& p) { return m_inFlightTerminal.contains(p.id); });
    setAggregatedPending(std::move(items));
    savePendingSnapshot();
}

// Stops at the first event with this id. An event of another kind, or an unknown id, changes
// nothing and emits nothing.
void KovaltChatStore::setDeleteStatus(QUuid id, ProposedDeleteStatus status)
{
    for (auto& event : m_events)
        if (eventId(event) == id) {
            if (auto* proposal = std::get_if<chatevent::ProposedDelete>(&event)) {
                proposal->status = status;
                emit changed();
            }
            return;
        }
}

void KovaltChatStore::confirmProposedDelete(QUuid id)
{
    const auto it = std::find_if(m_events.begin(), m_events.end(), [&](const Event& e) { return eventId(e) == id; });
    if (it == m_events.end())
        return;
    const auto* proposal = std::get_if<chatevent::ProposedDelete>(&*it);
    if (!proposal)
        return;
    // Copied out first, because proposal points into m_events and a slot run by the changed()
    // signal in setDeleteStatus could alter that vector.
    const QString endpoint = proposal->deleteEndpoint;
    const QString domain = proposal->domain;
    setDeleteStatus(id, ProposedDeleteStatus::deleting);
    detach(sendDelete(id, endpoint, domain), "proposed deletion");
}

QCoro::Task<void> KovaltChatStore::sendDelete(QUuid id, QString endpoint, QString domain)
{
    const Busy busy(m_work);
    // A failed deletion sets the proposal back to pending, so it is again open to confirm or
    // cancel.
    Undo undo = [this, id] { setDeleteStatus(id, ProposedDeleteStatus::pending); };
    ReportFailure report = [this](std::exception_ptr failure) {
        const QString message = QStringLiteral("删除失败：") + errorMessage(failure);
        append(chatevent::ErrorMessage{QUuid::createUuid(), now(), message});
    };
    auto request = m_agent->confirmDelete(endpoint);
    Settled<void> deleted = co_await sendShown(std::move(request), undo, report);
    if (!deleted)
        co_return;
    setDeleteStatus(id, ProposedDeleteStatus::confirmed);
    if (domain == QLatin1String("finance"))
        ++m_financeActivityChanged;
    else if (domain == QLatin1String("time"))
        ++m_timeActivityChanged;
    // setDeleteStatus has emitted already, but before the counters moved; this second signal lets
    // listeners see the new counts.
    emit changed();
}

// Purely local: no request goes out, since the deletion is sent only by confirmProposedDelete.
void KovaltChatStore::cancelProposedDelete(QUuid id)
{
    setDeleteStatus(id, ProposedDeleteStatus::cancelled);
}

QCoro::Task<void> KovaltChatStore::clearChatHistory()
{
    // Comes before the clearing, as a turn still streaming would put new events into the emptied
    // conversation.
    cancelCurrentTurn();
    m_events.clear();
    m_messageThumbnails.clear();
    m_subagentRuns.clear();
    // Both ids have to go: runOneTurn takes the seeded id first and falls back to this one, so
    // either left behind would make the next turn resume the old agent session.
    setAgentCliSessionId(std::nullopt);
    m_seededResumeCliSessionId.reset();
    emit changed();
    // Behind the uploads already queued, so none of them brings a message back afterwards.
    m_rows->enqueue([sessionId = m_sessionId](OrvaneAPIClient& client) -> QCoro::Task<void> {
        // Copied into the coroutine's frame, so the argument does not depend on how long the
        // closure that captured it lives.
        const QString id = sessionId;
        co_await client.chatClearMessages(id);
    });
    // The server's clearing is only queued above, and nothing here waits for it; the local log is
    // reset without knowing whether that request succeeds.
    m_rows->writer().clearAndReset();
    co_return;
}

} // namespace kovalt
