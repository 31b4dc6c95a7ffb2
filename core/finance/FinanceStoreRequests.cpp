// SPDX-License-Identifier: MIT
// Requests whose screen shows the outcome itself: line items, a range of transactions, the bill
// import with its exchange rate, the review queue's batch actions, the exchange-rate card and the
// finance settings.
#include "core/finance/FinanceStore.h"

#include "core/client/OrvaneAPIClient.h"

#include <QPointer>

namespace kovalt {

// Passes requests to the backend and hands the outcome straight to the caller. Each method gives
// ask() a lambda that makes the client call, and none of them changes the store's lists or sets up
// an undo, so a caller that wants fresh lists must reload them. Only setFxRate() waits for its own
// answer, because it has a signal to send afterwards.
QCoro::Task<StoreReply<std::vector<TransactionItem>>> FinanceStore::transactionItems(std::int64_t id)
{
    // This is no coroutine, so its parameters end when it returns. The lambda holds its own copy
    // of the id and does not depend on them.
    return ask<std::vector<TransactionItem>>(
        [id](OrvaneAPIClient& client) { return client.financeTransactionItems(id); });
}

QCoro::Task<StoreReply<std::vector<Transaction>>> FinanceStore::transactionsBetween(QString startDate, QString endDate)
{
    // The rows go to the caller alone; m_transactions keeps its own range.
    return ask<std::vector<Transaction>>([startDate, endDate](OrvaneAPIClient& client) {
        return client.financeTransactions(startDate, endDate);
    });
}

QCoro::Task<StoreReply<ImportResponse>> FinanceStore::importStatement(QByteArray data, QString fileName,
                                                                      QString spender, QString currency,
                                                                      std::optional<double> fxRate)
{
    // Capturing the QByteArray shares its bytes, so a large statement is not duplicated here. An
    // absent rate is passed on as absent.
    return ask<ImportResponse>([data, fileName, spender, currency, fxRate](OrvaneAPIClient& client) {
        return client.financeImport(data, fileName, spender, currency, fxRate);
    });
}

QCoro::Task<StoreReply<FxRateLatest>> FinanceStore::latestFxRate(OnAuthFailure onAuth)
{
    return ask<FxRateLatest>([](OrvaneAPIClient& client) { return client.financeLatestFxRate(); }, onAuth);
}

QCoro::Task<StoreReply<FXRate>> FinanceStore::liveFxRate(QString from, QString to)
{
    return ask<FXRate>([from, to](OrvaneAPIClient& client) { return client.fxLive(from, to); },
                       OnAuthFailure::ShowOnly);
}

QCoro::Task<StoreReply<FinanceAnalysis>> FinanceStore::financeAnalysis(QString start, QString end)
{
    return ask<FinanceAnalysis>([start, end](OrvaneAPIClient& client) { return client.financeAnalysis(start, end); });
}

QCoro::Task<StoreReply<FxRateSetting>> FinanceStore::fxRateSetting()
{
    return ask<FxRateSetting>([](OrvaneAPIClient& client) { return client.financeGetFxRateSetting(); },
                              OnAuthFailure::ShowOnly);
}

QCoro::Task<StoreReply<FxRateSetting>> FinanceStore::setFxRate(std::optional<double> rate)
{
    // Turns null if the store is deleted during the wait, so the signal is not sent from a dead
    // object. The reply lives in the coroutine and can still be returned.
    QPointer<FinanceStore> self(this);
    auto setting = ask<FxRateSetting>(
        [rate](OrvaneAPIClient& client) { return client.financeSetFxRate(FxRateUpdateRequest{rate}); },
        OnAuthFailure::ShowOnly);
    StoreReply<FxRateSetting> reply = co_await std::move(setting);
    // A failed change keeps the old rate, so listeners have nothing to read again.
    if (self && reply.value)
        emit self->fxRateChanged();
    co_return reply;
}

QCoro::Task<StoreReply<TursoConfigResponse>> FinanceStore::setTursoConfig(TursoConfigRequest request)
{
    return ask<TursoConfigResponse>(
        [request](OrvaneAPIClient& client) { return client.financeSetTursoConfig(request); },
        OnAuthFailure::ShowOnly);
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::confirmPendingBatch(std::vector<std::int64_t> ids)
{
    // Unlike confirmPending(), this takes no rows off the pending list and reloads no
    // transactions.
    return ask<GenericOK>(
        [ids](OrvaneAPIClient& client) { return client.financeConfirmPendingBatch(BatchIdsRequest{ids}); });
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::skipPendingBatch(std::vector<std::int64_t> ids)
{
    return ask<GenericOK>(
        [ids](OrvaneAPIClient& client) { return client.financeSkipPendingBatch(BatchIdsRequest{ids}); });
}

} // namespace kovalt
