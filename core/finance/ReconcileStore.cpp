// SPDX-License-Identifier: MIT
#include "core/finance/ReconcileStore.h"

#include "core/finance/FinanceRetry.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/records/TrimBlanks.h"
#include "core/store/RowEdits.h"

#include <algorithm>
#include <cmath>

namespace kovalt {

namespace {

// A booking the backend answers 409 was reconciled before: that is its outcome, not a failure.
template <class T>
QCoro::Task<RowActionState> booked(QCoro::Task<T> request, RowActionState done)
{
    try {
        // The await has to be inside the try, since the backend's refusal is thrown here. The
        // content of a good answer is dropped; only its arrival counts.
        co_await std::move(request);
    } catch (const OrvaneAPIError& e) {
        const bool statusError =
            e.kind() == OrvaneAPIError::Kind::ClientError || e.kind() == OrvaneAPIError::Kind::ServerError;
        // For example, a ClientError with code 409 ends as alreadyReconciled, while one with 404
        // is thrown on and shows as a failure under the row.
        if (statusError && e.statusCode() == 409)
            co_return RowActionState{RowActionState::Resolved{RowActionState::Resolution::alreadyReconciled}};
        throw;
    }
    co_return done;
}

template <class T>
QCoro::Task<RowActionState> settledAs(QCoro::Task<T> request, RowActionState done)
{
    // Nothing is caught here, so a 409 counts as a failure for ignoring and unignoring, unlike in
    // booked().
    co_await std::move(request);
    co_return done;
}

bool isDone(const RowActionState& s)
{
    // Failed is not among the done states, which is what allows a failed row to be tried again.
    return std::holds_alternative<RowActionState::Resolved>(s.value) ||
           std::holds_alternative<RowActionState::Unignored>(s.value);
}

} // namespace

ReconcileStore::ReconcileStore(const StoreContext& context, QObject* parent) : StoreBase(context, parent) {}

void ReconcileStore::clearForUser()
{
    // The busy counts belong to requests still under way; their results are dropped when they end.
    m_matchResult.reset();
    m_lastUploadedFileName.reset();
    m_rowActions.clear();
    m_rules.clear();
    m_state = LoadState{};
    // Row requests of the former user compare this number when they end, find it changed and no
    // longer count as current.
    ++m_resultGeneration;
}

void ReconcileStore::setErrorMessage(std::optional<QString> message)
{
    edit(m_state, [&](LoadState& s) { s.errorMessage = std::move(message); });
}

ReconcileStore::Counts ReconcileStore::counts() const
{
    if (!m_matchResult)
        return {};
    return {m_matchResult->matched_count, m_matchResult->unmatched_count, m_matchResult->auto_ignored_count,
            m_matchResult->fuzzy_count};
}

RowActionState ReconcileStore::actionState(const QString& bankRef) const
{
    const auto it = m_rowActions.find(bankRef);
    // Looked up with find(), so asking about a row adds no entry. A row without one has the
    // default, idle state.
    return it == m_rowActions.end() ? RowActionState{} : it->second;
}

bool ReconcileStore::isRowResolved(const QString& bankRef) const
{
    return isDone(actionState(bankRef));
}

// ---- upload ------------------------------------------------------------------------------------

QCoro::Task<void> ReconcileStore::uploadAndMatch(QByteArray fileData, QString fileName, QString spender)
{
    // Both checks come before the busy count goes up, so their early returns have nothing to take
    // back. A file of exactly kMaxStatementBytes still passes the second one.
    if (fileData.isEmpty()) {
        setErrorMessage(QStringLiteral("文件为空，请重新选择"));
        co_return;
    }
    if (fileData.size() > kMaxStatementBytes) {
        setErrorMessage(QStringLiteral("文件超过 20 MB，请重新选择"));
        co_return;
    }
    // A count and not a flag, since uploads can overlap: with two under way it is 2, and the first
    // to end leaves 1, still busy.
    ++m_matchingCount;
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    auto request = api().financeReconcileMatch(fileData, fileName, spender);
    Settled<ReconcileMatchResponse> answer = co_await send(std::move(request), m_state);
    // Once the store is gone, its members must not be touched, not even to lower the count.
    if (!answer.alive())
        co_return;
    if (answer) {
        // The new number and the cleared row states belong together: an answer for a row of the
        // old result must not mark a row of the new one. A failed upload skips all this and keeps
        // the old result with its states.
        ++m_resultGeneration;
        m_matchResult = std::move(*answer);
        m_lastUploadedFileName = fileName;
        m_rowActions.clear();
        m_state.lastRefreshedAt = clock().now();
    }
    // Reached after a failure too, and for an answer that outlived its user. That is why
    // clearForUser() must not reset the count.
    --m_matchingCount;
    emit changed();
}

void ReconcileStore::clearResult()
{
    // Raised as for a new upload, so that a row action still under way cannot write its state back
    // after the clearing.
    ++m_resultGeneration;
    m_matchResult.reset();
    m_lastUploadedFileName.reset();
    m_rowActions.clear();
    m_state.errorMessage.reset();
    emit changed();
}

// ---- row actions -------------------------------------------------------------------------------

bool ReconcileStore::beginRow(const QString& bankRef)
{
    // This only checks. The caller must set the row to Working before its first co_await, or a
    // second click could pass the same check.
    const RowActionState current = actionState(bankRef);
    if (isDone(current) || std::holds_alternative<RowActionState::Working>(current.value))
        return false;
    return true;
}

void ReconcileStore::setRow(const QString& bankRef, RowActionState state)
{
    m_rowActions[bankRef] = std::move(state);
    emit changed();
}

StoreReply<RowActionState> ReconcileStore::refusedRow(const QString& bankRef) const
{
    StoreReply<RowActionState> reply;
    const RowActionState current = actionState(bankRef);
    // A done row answers with its state, as if the action had just worked. A row still at work
    // gets a reply without a value.
    if (isDone(current))
        reply.value = current;
    return reply;
}

QCoro::Task<StoreReply<RowActionState>> ReconcileStore::runRow(QString bankRef, QCoro::Task<RowActionState> request)
{
    // A new run or a cleared result has no such row state any more.
    const std::uint64_t result = m_resultGeneration;
    // A request begun at generation 4 fails this test once an upload has made it 5, even if the
    // new result lists the same bank_ref.
    const StillCurrent sameRun = [this, result] { return result == m_resultGeneration; };
    // Before any message: a row called off by the application can be acted on again.
    Undo idle = [this, bankRef] { setRow(bankRef, RowActionState{}); };
    // A row failure shows only under its row; the store's own message stays.
    const ShowMessage showOnRow = [this, bankRef](const QString& message) {
        setRow(bankRef, RowActionState{RowActionState::Failed{message}});
    };
    Settled<RowActionState> settled = co_await send(std::move(request), showOnRow, idle, sameRun);
    if (settled)
        setRow(bankRef, *settled);
    // replyOf() consumes the outcome, so the row has to be set before it.
    co_return replyOf(std::move(settled));
}

QCoro::Task<StoreReply<RowActionState>> ReconcileStore::createFromBank(ReconcileCreateFromBankRequest request)
{
    // Copied first, because the request is moved away below while the row is still needed.
    const QString ref = request.bank_ref;
    if (!beginRow(ref))
        co_return refusedRow(ref);
    // Set before the request is made: from here on beginRow() turns a second call for this row
    // away.
    setRow(ref, RowActionState{RowActionState::Working{}});
    const RowActionState done{RowActionState::Resolved{RowActionState::Resolution::supplemented}};
    auto booking = booked(api().financeReconcileCreateFromBank(std::move(request)), done);
    co_return co_await runRow(ref, std::move(booking));
}

QCoro::Task<StoreReply<RowActionState>> ReconcileStore::fixAmount(std::int64_t txId, QString bankRef, double newAmount)
{
    if (!beginRow(bankRef))
        co_return refusedRow(bankRef);
    // Written as a negation so that NaN is refused too; newAmount <= 0 would let it through. The
    // check follows beginRow(), so a bad amount cannot replace a done state with Failed.
    if (!(newAmount > 0)) {
        const QString refusal = QStringLiteral("金额必须大于 0");
        setRow(bankRef, RowActionState{RowActionState::Failed{refusal}});
        StoreReply<RowActionState> refused;
        // The refusal goes to the caller as well as under the row. No request is sent, and the
        // Failed row accepts another amount.
        refused.error = refusal;
        co_return refused;
    }
    setRow(bankRef, RowActionState{RowActionState::Working{}});
    const ReconcileFixAmountRequest request{txId, bankRef, newAmount};
    const RowActionState done{RowActionState::Resolved{RowActionState::Resolution::amountFixed}};
    auto booking = booked(api().financeReconcileFixAmount(request), done);
    co_return co_await runRow(bankRef, std::move(booking));
}

QCoro::Task<StoreReply<RowActionState>> ReconcileStore::ignore(ReconcileIgnoreItem item, QString reason)
{
    const QString ref = item.bank_ref;
    if (!beginRow(ref))
        co_return refusedRow(ref);
    setRow(ref, RowActionState{RowActionState::Working{}});
    // The request takes a list, so a single row goes out as a batch of one and the answer speaks
    // for that row alone.
    const ReconcileIgnoreBatchRequest request{{item}, reason};
    const RowActionState done{RowActionState::Resolved{RowActionState::Resolution::ignored}};
    auto ignoring = settledAs(api().financeReconcileIgnore(request), done);
    co_return co_await runRow(ref, std::move(ignoring));
}

QCoro::Task<StoreReply<RowActionState>> ReconcileStore::unignore(QString bankRef)
{
    if (!beginRow(bankRef))
        co_return refusedRow(bankRef);
    setRow(bankRef, RowActionState{RowActionState::Working{}});
    // Only the bank_ref identifies the row; the other item fields are fillers.
    const ReconcileIgnoreItem item{bankRef, QString(), 0, QStringLiteral("AUD"), QString()};
    const ReconcileIgnoreBatchRequest request{{item}, QString()};
    // Unignored counts as done, so beginRow() refuses further actions on this row until resetRow()
    // or a new result.
    const RowActionState done{RowActionState::Unignored{}};
    auto unignoring = settledAs(api().financeReconcileUnignore(request), done);
    co_return co_await runRow(bankRef, std::move(unignoring));
}

void ReconcileStore::resetRow(const QString& bankRef)
{
    // A working row stays: making it idle would let a second booking of the same bank line go out.
    if (std::holds_alternative<RowActionState::Working>(actionState(bankRef).value))
        return;
    // Going back to idle is what opens a done row to beginRow() again.
    setRow(bankRef, RowActionState{});
}

// ---- rules -------------------------------------------------------------------------------------

QCoro::Task<void> ReconcileStore::refreshRules()
{
    OrvaneAPIClient* client = &api();
    ++m_loadingRulesCount;
    emit changed();
    // Each attempt needs a request of its own, so withRetry() gets a function that makes one. It
    // holds the client and not the store.
    const auto load = [client] { return client->financeReconcileRules(); };
    auto request = client->withRetry(kFinanceReadAttempts, load);
    Settled<ReconcileRulesResponse> answer = co_await send(std::move(request), m_state);
    if (!answer.alive())
        co_return;
    // A failed load keeps the rules already shown, and an earlier message is cleared only by a
    // success.
    if (answer) {
        assign(m_rules, std::move(answer->items));
        edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    }
    --m_loadingRulesCount;
    emit changed();
}

QCoro::Task<StoreReply<GenericOK>> ReconcileStore::addRule(QString pattern, QString matchType, QString reason)
{
    // The trimmed text is also what gets sent: "  fee " becomes "fee", and a pattern of blanks
    // alone is refused before the busy count changes.
    const QString trimmed = trimBlanks(pattern);
    if (trimmed.isEmpty()) {
        const QString refusal = QStringLiteral("规则关键词不能为空");
        setErrorMessage(refusal);
        StoreReply<GenericOK> refused;
        refused.error = refusal;
        co_return refused;
    }
    ++m_mutatingRuleCount;
    emit changed();
    const CreateReconcileRuleRequest request{trimmed, matchType, reason};
    auto add = api().financeReconcileAddRule(request);
    Settled<GenericOK> added = co_await send(std::move(add), m_state);
    // Both facts are read before replyOf() moves the outcome away. The first stays variable
    // because the store may also end during the second wait.
    bool alive = added.alive();
    const bool took = bool(added);
    StoreReply<GenericOK> reply = replyOf(std::move(added));
    if (took) {
        // The list is read anew to show the added rule. If that fails, the reply still reports the
        // rule as added, since it was taken from the first answer.
        auto list = api().financeReconcileRules();
        Settled<ReconcileRulesResponse> listed = co_await send(std::move(list), m_state);
        alive = listed.alive();
        if (listed) {
            assign(m_rules, std::move(listed->items));
            edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
        }
    }
    // Covers both waits: the count may be lowered only while the store still exists.
    if (!alive)
        co_return reply;
    --m_mutatingRuleCount;
    emit changed();
    co_return reply;
}

QCoro::Task<StoreReply<GenericOK>> ReconcileStore::deleteRule(std::int64_t id)
{
    // The removed rules with their places, so that a failure puts back only them.
    RemovedRows<ReconcileRule> removed;
    // The rule disappears before the backend answers. An id that is not listed changes nothing
    // here, but the request is sent all the same.
    editIfChanged(m_rules, [&](auto& rules) {
        removed = takeOutRows(rules, id);
        return !removed.empty();
    });
    ++m_mutatingRuleCount;
    emit changed();
    Undo undo = [this, removed] { editIfChanged(m_rules, [&](auto& rules) { return putBackRows(rules, removed); }); };
    auto request = api().financeReconcileDeleteRule(id);
    // The undo goes along with the request, so a refused delete shows the rule again.
    Settled<GenericOK> deleted = co_await send(std::move(request), m_state, undo);
    const bool alive = deleted.alive();
    StoreReply<GenericOK> reply = replyOf(std::move(deleted));
    if (!alive)
        co_return reply;
    // Lowered after success and failure alike. No reload follows as in addRule(), because the list
    // already lacks the rule.
    --m_mutatingRuleCount;
    emit changed();
    co_return reply;
}

} // namespace kovalt
