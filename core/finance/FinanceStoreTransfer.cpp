// SPDX-License-Identifier: MIT
// Transfers between accounts and the live exchange rate.
#include "core/finance/FinanceStore.h"

#include "core/finance/FinanceRetry.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"

#include <algorithm>

namespace kovalt {

QCoro::Task<StoreReply<FXRateResponse>> FinanceStore::fetchFXRate(QString from, QString to)
{
    OrvaneAPIClient* client = &api();
    const auto load = [client, from, to] { return client->financeFXRate(from, to, std::nullopt); };
    // The transfer sheet shows its own hint; nothing is reported here.
    auto request = client->withRetry(kFinanceReadAttempts, load);
    Settled<FXRateResponse> rate = co_await settle(std::move(request));
    co_return replyOf(std::move(rate));
}

void FinanceStore::patchBalance(std::int64_t id, double delta)
{
    const auto it = std::find_if(m_accounts.begin(), m_accounts.end(), [id](const Account& a) { return a.id == id; });
    if (it == m_accounts.end())
        return;
    Account next = *it;
    next.system_balance += delta;
    *it = std::move(next);
    emit changed();
}

namespace {

// A transfer the backend answers with "ok": false did not happen.
QCoro::Task<AccountTransferResponse> refusedUnlessOk(QCoro::Task<AccountTransferResponse> request)
{
    AccountTransferResponse reply = co_await std::move(request);
    if (!reply.ok)
        throw OrvaneAPIError::refused();
    co_return reply;
}

} // namespace

bool FinanceStore::submitTransfer(const AccountTransferRequest& request, UnsavedEntry ifRefused)
{
    // A second confirm of the same transfer while it is being sent (a double click) sends nothing.
    QByteArray key;
    try {
        key = encode(request);
    } catch (const EncodeError&) {
        key.clear();
    }
    if (!key.isEmpty() && m_transfersInFlight.count(key))
        return true;
    if (!key.isEmpty())
        m_transfersInFlight.insert(key);
    // A refused transfer moved nothing: each balance that still shows it goes back. The reload
    // that follows would show the backend's, but it may fail as the transfer did.
    struct Move {
        std::int64_t account;
        double delta;
        std::optional<double> shown;
    };
    auto balanceOf = [this](std::int64_t id) -> std::optional<double> {
        for (const Account& a : m_accounts)
            if (a.id == id)
                return a.system_balance;
        return std::nullopt;
    };
    std::vector<Move> moves{{request.from_account_id, -request.from_amount, std::nullopt},
                            {request.to_account_id, request.to_amount.value_or(request.from_amount), std::nullopt}};
    for (Move& m : moves) {
        patchBalance(m.account, m.delta);
        m.shown = balanceOf(m.account);
    }
    persistAcctSnapshotToCache();
    Undo undo = [this, moves, balanceOf] {
        bool back = false;
        for (const Move& m : moves)
            if (m.shown && balanceOf(m.account) == m.shown) {
                patchBalance(m.account, -m.delta);
                back = true;
            }
        if (back)
            persistAcctSnapshotToCache();
    };
    // Sent once: a retried transfer could move the money twice.
    detach(recordTransfer(refusedUnlessOk(api().financeTransfer(request)), key, std::move(undo), std::move(ifRefused)),
           "[FinanceStore] transfer");
    return true;
}

QCoro::Task<void> FinanceStore::recordTransfer(QCoro::Task<AccountTransferResponse> request, QByteArray key, Undo undo,
                                               UnsavedEntry ifRefused)
{
    const QString month = m_cashFlow ? m_cashFlow->month : m_currentMonth;
    Settled<AccountTransferResponse> sent = co_await settle(std::move(request));
    if (!sent.alive())
        co_return;
    m_transfersInFlight.erase(key);
    if (!sent.current())
        co_return;
    if (!sent) {
        // Only the message: the reload that follows reports a refused token.
        const LoadError e = formatLoadError(sent.failure());
        if (!e.isCancellation) {
            undo();
            edit(m_accountState, [&](LoadState& s) { s.errorMessage = e.message; });
        }
        keepUnsaved(std::move(ifRefused), sent);
    }
    // No undo: either way the reload shows the backend's balances in place of the moved ones.
    const Guard current = guard();
    co_await refreshAccountModel(month, true);
    if (sent && current)
        co_await refreshTransactions();
}

} // namespace kovalt
