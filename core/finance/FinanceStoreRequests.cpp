// SPDX-License-Identifier: MIT
// Requests whose screen shows the outcome itself: line items, a range of transactions, the bill
// import with its exchange rate, and the review queue's batch actions.
#include "core/finance/FinanceStore.h"

#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

QCoro::Task<StoreReply<std::vector<TransactionItem>>> FinanceStore::transactionItems(std::int64_t id)
{
    return ask<std::vector<TransactionItem>>(
        [id](OrvaneAPIClient& client) { return client.financeTransactionItems(id); });
}

QCoro::Task<StoreReply<std::vector<Transaction>>> FinanceStore::transactionsBetween(QString startDate, QString endDate)
{
    return ask<std::vector<Transaction>>([startDate, endDate](OrvaneAPIClient& client) {
        return client.financeTransactions(startDate, endDate);
    });
}

QCoro::Task<StoreReply<ImportResponse>> FinanceStore::importStatement(QByteArray data, QString fileName,
                                                                      QString spender, QString currency,
                                                                      std::optional<double> fxRate)
{
    return ask<ImportResponse>([data, fileName, spender, currency, fxRate](OrvaneAPIClient& client) {
        return client.financeImport(data, fileName, spender, currency, fxRate);
    });
}

QCoro::Task<StoreReply<FxRateLatest>> FinanceStore::latestFxRate()
{
    return ask<FxRateLatest>([](OrvaneAPIClient& client) { return client.financeLatestFxRate(); });
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::confirmPendingBatch(std::vector<std::int64_t> ids)
{
    return ask<GenericOK>(
        [ids](OrvaneAPIClient& client) { return client.financeConfirmPendingBatch(BatchIdsRequest{ids}); });
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::skipPendingBatch(std::vector<std::int64_t> ids)
{
    return ask<GenericOK>(
        [ids](OrvaneAPIClient& client) { return client.financeSkipPendingBatch(BatchIdsRequest{ids}); });
}

} // namespace kovalt
