// SPDX-License-Identifier: MIT
// Edits of the ledger: pending imports, transactions and categories.
#include "core/finance/FinanceStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/RowEdits.h"

#include <algorithm>
#include <limits>

namespace kovalt {

namespace {

// Changes the ledger's lists and the backend together, in one of two ways. Skipping, updating and
// deleting change the shown rows first and hand write() an undo that puts back only what the edit
// touched. Confirming a pending import and changing categories wait for the backend's success and
// then bring the lists up to date, so they need no undo. The ledger snapshot is saved only after a
// success, so an edit still waiting for its answer does not ask for a save.
Transaction merged(Transaction row, const UpdateTransactionRequest& r)
{
    if (r.date)
        row.date = *r.date;
    if (r.amount)
        row.amount = *r.amount;
    // From here on the optional is assigned as it is, not unwrapped. The test still matters:
    // without it a request that carries only an amount would wipe the category and the texts.
    if (r.category)
        row.category = r.category;
    if (r.spender)
        row.spender = r.spender;
    if (r.description)
        row.desc = r.description;
    if (r.description_cn)
        row.desc_cn = r.description_cn;
    if (r.note)
        row.note = r.note;
    return row;
}

} // namespace

QCoro::Task<StoreReply<CreateTransactionResponse>> FinanceStore::createTransaction(CreateTransactionRequest request,
                                                                                    UnsavedEntry ifRefused)
{
    auto sending = api().financeCreateTransaction(request);
    // The undo is empty because no row is listed ahead of the answer. The new transaction is not
    // added to m_transactions here either.
    auto writing = write(std::move(sending), m_state, Undo(), std::move(ifRefused));
    co_return co_await std::move(writing);
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::confirmPending(PendingImport row, ConfirmPendingRequest edits)
{
    auto request = api().financeConfirmPending(row.id, edits);
    StoreReply<GenericOK> confirmed = co_await write(std::move(request), m_state);
    if (confirmed.value) {
        // The row leaves the pending list only now, so a refused confirm has nothing to put back.
        settlePending(row.id);
        persistTxSnapshot();
        // Awaited, so the caller resumes after the reload. The reply is still that of the confirm,
        // whatever the reload brings.
        co_await refreshTransactions();
    }
    co_return confirmed;
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::skipPending(PendingImport row)
{
    // The lambda returns whether the list changed, so an id that is not listed counts as no edit.
    // The rows taken out are not kept: the undo lists the caller's copy.
    editLedger(m_pendingImports, [&](auto& list) { return !takeOutRows(list, row.id).empty(); });
    // A failed skip lists the row again, at the end, unless a reload has listed it meanwhile.
    const RemovedRows<PendingImport> listedAgain{{std::numeric_limits<std::size_t>::max(), row}};
    // Another edit may save the ledger while this request runs, and that file would lack the row.
    // undoKeepingLedger() therefore ties the undo to persistTxSnapshot().
    Undo undo = undoKeepingLedger([this, listedAgain] {
        editLedger(m_pendingImports, [&](auto& list) { return putBackRows(list, listedAgain); });
    });
    auto request = api().financeSkipPending(row.id);
    StoreReply<GenericOK> skipped = co_await write(std::move(request), m_state, undo);
    if (skipped.value) {
        settlePending(row.id);
        persistTxSnapshot();
    }
    co_return skipped;
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::updateTransaction(std::int64_t id, UpdateTransactionRequest request,
                                                                   UnsavedEntry ifRefused)
{
    const auto at = rowIndex(m_transactions, id);
    // An unknown id ends here with a default reply, and no request goes out.
    if (!at)
        co_return {};
    const Transaction before = m_transactions[*at];
    const Transaction after = merged(before, request);
    editLedger(transactionsToChange(), [&](std::vector<Transaction>& rows) {
        // The index found above still fits only because nothing is awaited in between. After a
        // co_await a reload could have moved the rows, and another one would be overwritten.
        rows[*at] = after;
        return !(after == before);
    });
    // Only a row that still shows this edit goes back; a newer load or edit stays.
    Undo undo = undoKeepingLedger([this, before, after] {
        editLedger(transactionsToChange(), [&](auto& rows) { return revertRow(rows, before, after); });
    });
    // True whenever the request carries an amount, even an equal one: sending 20 for a row that
    // shows 20 still leads to the reload below.
    const bool amountChanged = request.amount.has_value();
    auto update = api().financeUpdateTransaction(id, request);
    StoreReply<GenericOK> updated = co_await write(std::move(update), m_state, undo, std::move(ifRefused));
    if (updated.value)
        persistTxSnapshot();
    if (updated.value && amountChanged)
        detach(refreshTransactions(), "[FinanceStore] transactions after an amount change");
    co_return updated;
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::deleteTransaction(std::int64_t id)
{
    // The removed rows with their places, so that a failure puts back only them.
    RemovedRows<Transaction> removed;
    editLedger(transactionsToChange(), [&](auto& rows) {
        removed = takeOutRows(rows, id);
        return !removed.empty();
    });
    // The lambda copies the removed rows, so it must be made after the edit has filled them. An id
    // that is not listed leaves them empty, yet the request is still sent.
    Undo undo = undoKeepingLedger([this, removed] {
        editLedger(transactionsToChange(), [&](auto& rows) { return putBackRows(rows, removed); });
    });
    auto request = api().financeDeleteTransaction(id);
    StoreReply<GenericOK> deleted = co_await write(std::move(request), m_state, undo);
    if (deleted.value)
        persistTxSnapshot();
    co_return deleted;
}

QCoro::Task<void> FinanceStore::reloadCategories()
{
    auto request = api().financeCategories();
    Settled<std::vector<FinanceCategory>> list = co_await send(std::move(request), m_state);
    if (list) {
        // restoreLedgerSnapshot() checks this flag when its read ends. Without it, a slow restore
        // would replace the loaded categories with older ones.
        m_ledgerLoaded.categories = true;
        assignLedger(m_categories, std::move(*list));
        persistTxSnapshot();
    }
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::changeCategories(QCoro::Task<GenericOK> request)
{
    StoreReply<GenericOK> changed = co_await write(std::move(request), m_state);
    // The write stands even when the reload after it fails: that failure shows in state() only.
    if (changed.value)
        co_await reloadCategories();
    co_return changed;
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::createCategory(QString name, QString color)
{
    const CreateCategoryRequest request{name, color};
    auto create = api().financeCreateCategory(request);
    co_return co_await changeCategories(std::move(create));
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::updateCategory(std::int64_t id, UpdateCategoryRequest request)
{
    auto update = api().financeUpdateCategory(id, request);
    co_return co_await changeCategories(std::move(update));
}

QCoro::Task<StoreReply<GenericOK>> FinanceStore::deleteCategory(std::int64_t id)
{
    auto removal = api().financeDeleteCategory(id);
    co_return co_await changeCategories(std::move(removal));
}

} // namespace kovalt
