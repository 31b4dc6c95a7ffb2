// SPDX-License-Identifier: MIT
#include "core/finance/ReconcileStore.h"

#include "core/finance/FinanceRetry.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/finance/Discard.h"
#include "core/finance/TrimBlanks.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace kovalt {

namespace {

bool isDone(const RowActionState& s)
{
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
    return it == m_rowActions.end() ? RowActionState{} : it->second;
}

bool ReconcileStore::isRowResolved(const QString& bankRef) const
{
    return isDone(actionState(bankRef));
}

// ---- upload ------------------------------------------------------------------------------------

QCoro::Task<void> ReconcileStore::uploadAndMatch(QByteArray fileData, QString fileName, QString spender)
{
    if (fileData.isEmpty()) {
        setErrorMessage(QStringLiteral("文件为空，请重新选择"));
        co_return;
    }
    if (fileData.size() > kMaxStatementBytes) {
        setErrorMessage(QStringLiteral("文件超过 20 MB，请重新选择"));
        co_return;
    }
    QPointer<ReconcileStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    ++m_matchingCount;
    edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
    std::optional<ReconcileMatchResponse> answer;
    std::exception_ptr failure;
    try {
        ReconcileMatchResponse value = co_await client->financeReconcileMatch(fileData, fileName, spender);
        answer = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (isCurrent(generation)) {
        if (failure) {
            handle(failure, m_state);
        } else {
            ++m_resultGeneration;
            m_matchResult = std::move(answer);
            m_lastUploadedFileName = fileName;
            m_rowActions.clear();
            m_state.lastRefreshedAt = clock().now();
        }
    }
    --m_matchingCount;
    emit changed();
}

void ReconcileStore::clearResult()
{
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

RowActionState ReconcileStore::rowState(std::exception_ptr error, RowOpKind op)
{
    try {
        std::rethrow_exception(error);
    } catch (const OrvaneAPIError& e) {
        const bool statusError =
            e.kind() == OrvaneAPIError::Kind::ClientError || e.kind() == OrvaneAPIError::Kind::ServerError;
        if (statusError && e.statusCode() == 409 && op == RowOpKind::booking)
            return {RowActionState::Resolved{RowActionState::Resolution::alreadyReconciled}};
        return {RowActionState::Failed{e.userMessage()}};
    } catch (const std::exception& e) {
        return {RowActionState::Failed{formatLoadError(std::current_exception()).message}};
    } catch (...) {
        return {RowActionState::Failed{formatLoadError(std::current_exception()).message}};
    }
}

void ReconcileStore::applyRowError(const QString& bankRef, std::exception_ptr error, RowOpKind op)
{
    const LoadError e = formatLoadError(error);
    if (e.isCancellation) {
        // Called off by the application: the row can be acted on again.
        setRow(bankRef, RowActionState{});
        return;
    }
    setRow(bankRef, rowState(error, op));
    if (e.isAuthFailure && onAuthFailure())
        onAuthFailure()(authFailureOf(error));
}

QCoro::Task<void> ReconcileStore::runRow(QString bankRef, QCoro::Task<void> send, RowActionState done, RowOpKind op)
{
    QPointer<ReconcileStore> self(this);
    const std::uint64_t generation = user().generation;
    const std::uint64_t result = m_resultGeneration;
    std::exception_ptr failure;
    try {
        co_await std::move(send);
    } catch (...) {
        failure = std::current_exception();
    }
    // A new run or a cleared result has no such row state any more.
    if (!self || !isCurrent(generation) || result != m_resultGeneration)
        co_return;
    if (failure)
        applyRowError(bankRef, failure, op);
    else
        setRow(bankRef, std::move(done));
}

QCoro::Task<void> ReconcileStore::createFromBank(ReconcileCreateFromBankRequest request)
{
    const QString ref = request.bank_ref;
    if (!beginRow(ref))
        co_return;
    setRow(ref, RowActionState{RowActionState::Working{}});
    QCoro::Task<void> send = discardValue(api().financeReconcileCreateFromBank(std::move(request)));
    const RowActionState done{RowActionState::Resolved{RowActionState::Resolution::supplemented}};
    co_await runRow(ref, std::move(send), done, RowOpKind::booking);
}

QCoro::Task<void> ReconcileStore::fixAmount(std::int64_t txId, QString bankRef, double newAmount)
{
    if (!beginRow(bankRef))
        co_return;
    if (!(newAmount > 0)) {
        setRow(bankRef, RowActionState{RowActionState::Failed{QStringLiteral("金额必须大于 0")}});
        co_return;
    }
    setRow(bankRef, RowActionState{RowActionState::Working{}});
    const ReconcileFixAmountRequest request{txId, bankRef, newAmount};
    QCoro::Task<void> send = discardValue(api().financeReconcileFixAmount(request));
    const RowActionState done{RowActionState::Resolved{RowActionState::Resolution::amountFixed}};
    co_await runRow(bankRef, std::move(send), done, RowOpKind::booking);
}

QCoro::Task<void> ReconcileStore::ignore(ReconcileIgnoreItem item, QString reason)
{
    const QString ref = item.bank_ref;
    if (!beginRow(ref))
        co_return;
    setRow(ref, RowActionState{RowActionState::Working{}});
    const ReconcileIgnoreBatchRequest request{{item}, reason};
    QCoro::Task<void> send = discardValue(api().financeReconcileIgnore(request));
    const RowActionState done{RowActionState::Resolved{RowActionState::Resolution::ignored}};
    co_await runRow(ref, std::move(send), done, RowOpKind::ignoring);
}

QCoro::Task<void> ReconcileStore::unignore(QString bankRef)
{
    if (!beginRow(bankRef))
        co_return;
    setRow(bankRef, RowActionState{RowActionState::Working{}});
    // Only the bank_ref identifies the row; the other item fields are fillers.
    const ReconcileIgnoreItem item{bankRef, QString(), 0, QStringLiteral("AUD"), QString()};
    const ReconcileIgnoreBatchRequest request{{item}, QString()};
    QCoro::Task<void> send = discardValue(api().financeReconcileUnignore(request));
    const RowActionState done{RowActionState::Unignored{}};
    co_await runRow(bankRef, std::move(send), done, RowOpKind::unignoring);
}

void ReconcileStore::resetRow(const QString& bankRef)
{
    // A working row stays: making it idle would let a second booking of the same bank line go out.
    if (std::holds_alternative<RowActionState::Working>(actionState(bankRef).value))
        return;
    setRow(bankRef, RowActionState{});
}

// ---- rules -------------------------------------------------------------------------------------

QCoro::Task<void> ReconcileStore::refreshRules()
{
    QPointer<ReconcileStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    ++m_loadingRulesCount;
    emit changed();
    std::optional<ReconcileRulesResponse> answer;
    std::exception_ptr failure;
    try {
        const auto load = [client] { return client->financeReconcileRules(); };
        ReconcileRulesResponse value = co_await client->withRetry(kFinanceReadAttempts, load);
        answer = std::move(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (isCurrent(generation)) {
        if (failure) {
            handle(failure, m_state);
        } else {
            assign(m_rules, std::move(answer->items));
            edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
        }
    }
    --m_loadingRulesCount;
    emit changed();
}

QCoro::Task<void> ReconcileStore::addRule(QString pattern, QString matchType, QString reason)
{
    const QString trimmed = trimBlanks(pattern);
    if (trimmed.isEmpty()) {
        setErrorMessage(QStringLiteral("规则关键词不能为空"));
        co_return;
    }
    QPointer<ReconcileStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    ++m_mutatingRuleCount;
    emit changed();
    const CreateReconcileRuleRequest request{trimmed, matchType, reason};
    std::optional<ReconcileRulesResponse> answer;
    std::exception_ptr failure;
    try {
        GenericOK ok = co_await client->financeReconcileAddRule(request);
        Q_UNUSED(ok);
        ReconcileRulesResponse list = co_await client->financeReconcileRules();
        answer = std::move(list);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (isCurrent(generation)) {
        if (failure) {
            handle(failure, m_state);
        } else {
            assign(m_rules, std::move(answer->items));
            edit(m_state, [](LoadState& s) { s.errorMessage.reset(); });
        }
    }
    --m_mutatingRuleCount;
    emit changed();
}

QCoro::Task<void> ReconcileStore::deleteRule(std::int64_t id)
{
    QPointer<ReconcileStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    // The removed rules with their places, so that a failure puts back only them.
    std::vector<std::pair<std::size_t, ReconcileRule>> removed;
    std::vector<ReconcileRule> kept;
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        if (m_rules[i].id == id)
            removed.emplace_back(i, m_rules[i]);
        else
            kept.push_back(m_rules[i]);
    }
    assign(m_rules, std::move(kept));
    ++m_mutatingRuleCount;
    emit changed();
    std::exception_ptr failure;
    try {
        GenericOK ok = co_await client->financeReconcileDeleteRule(id);
        Q_UNUSED(ok);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure && isCurrent(generation)) {
        const bool present =
            std::any_of(m_rules.begin(), m_rules.end(), [id](const ReconcileRule& r) { return r.id == id; });
        if (!present) {
            for (auto& [position, rule] : removed)
                m_rules.insert(m_rules.begin() + qsizetype(std::min(position, m_rules.size())), rule);
        }
        handle(failure, m_state);
    }
    --m_mutatingRuleCount;
    emit changed();
}

} // namespace kovalt
