// SPDX-License-Identifier: MIT
// Edits of the ledger: pending imports, transactions and categories.
#include "core/finance/FinanceStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {

Transaction merged(Transaction row, const UpdateTransactionRequest& r)
{
    if (r.date)
        row.date = *r.date;
    if (r.amount)
        row.amount = *r.amount;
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

QCoro::Task<void> FinanceStore::confirmPending(PendingImport row, ConfirmPendingRequest edits)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    try {
        GenericOK ok = co_await client->financeConfirmPending(row.id, edits);
        Q_UNUSED(ok);
    } catch (...) {
        if (self && isCurrent(generation))
            handle(std::current_exception(), m_state);
        co_return;
    }
    if (!self || !isCurrent(generation))
        co_return;
    std::vector<PendingImport> kept;
    for (const PendingImport& p : m_pendingImports)
        if (p.id != row.id)
            kept.push_back(p);
    assign(m_pendingImports, std::move(kept));
    co_await refreshTransactions();
}

QCoro::Task<void> FinanceStore::skipPending(PendingImport row)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    std::vector<PendingImport> kept;
    for (const PendingImport& p : m_pendingImports)
        if (p.id != row.id)
            kept.push_back(p);
    assign(m_pendingImports, std::move(kept));
    try {
        GenericOK ok = co_await client->financeSkipPending(row.id);
        Q_UNUSED(ok);
    } catch (...) {
        if (!self || !isCurrent(generation))
            co_return;
        const bool present = std::any_of(m_pendingImports.begin(), m_pendingImports.end(),
                                         [&](const PendingImport& p) { return p.id == row.id; });
        if (!present)
            edit(m_pendingImports, [&](std::vector<PendingImport>& list) { list.push_back(row); });
        handle(std::current_exception(), m_state);
    }
}

QCoro::Task<void> FinanceStore::updateTransaction(std::int64_t id, UpdateTransactionRequest request)
{
    const auto it =
        std::find_if(m_transactions.begin(), m_transactions.end(), [id](const Transaction& t) { return t.id == id; });
    if (it == m_transactions.end())
        co_return;
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    const Transaction before = *it;
    const Transaction after = merged(before, request);
    if (!(after == before)) {
        *it = after;
        emit changed();
    }
    try {
        GenericOK ok = co_await client->financeUpdateTransaction(id, request);
        Q_UNUSED(ok);
    } catch (...) {
        if (!self || !isCurrent(generation))
            co_return;
        // Only a row that still shows this edit goes back; a newer load or edit stays.
        const auto row =
            std::find_if(m_transactions.begin(), m_transactions.end(), [id](const Transaction& t) { return t.id == id; });
        if (row != m_transactions.end() && *row == after && !(after == before)) {
            *row = before;
            emit changed();
        }
        handle(std::current_exception(), m_state);
        co_return;
    }
    if (self && isCurrent(generation) && request.amount)
        detach(refreshTransactions(), "[FinanceStore] transactions after an amount change");
}

QCoro::Task<void> FinanceStore::deleteTransaction(std::int64_t id)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    // The removed rows with their places, so that a failure puts back only them.
    std::vector<std::pair<std::size_t, Transaction>> removed;
    std::vector<Transaction> kept;
    for (std::size_t i = 0; i < m_transactions.size(); ++i) {
        if (m_transactions[i].id == id)
            removed.emplace_back(i, m_transactions[i]);
        else
            kept.push_back(m_transactions[i]);
    }
    assign(m_transactions, std::move(kept));
    try {
        GenericOK ok = co_await client->financeDeleteTransaction(id);
        Q_UNUSED(ok);
    } catch (...) {
        if (!self || !isCurrent(generation))
            co_return;
        const bool reloaded = std::any_of(m_transactions.begin(), m_transactions.end(),
                                          [id](const Transaction& t) { return t.id == id; });
        if (!reloaded && !removed.empty()) {
            edit(m_transactions, [&](std::vector<Transaction>& list) {
                for (auto& [position, row] : removed)
                    list.insert(list.begin() + qsizetype(std::min(position, list.size())), row);
            });
        }
        handle(std::current_exception(), m_state);
    }
}

QCoro::Task<void> FinanceStore::reloadCategories(std::uint64_t generation)
{
    QPointer<FinanceStore> self(this);
    OrvaneAPIClient* client = &api();
    try {
        std::vector<FinanceCategory> list = co_await client->financeCategories();
        if (self && isCurrent(generation)) {
            m_ledgerLoaded.categories = true;
            assign(m_categories, std::move(list));
        }
    } catch (...) {
        if (self && isCurrent(generation))
            handle(std::current_exception(), m_state);
    }
}

QCoro::Task<void> FinanceStore::createCategory(QString name, QString color)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    const CreateCategoryRequest request{name, color};
    try {
        GenericOK ok = co_await client->financeCreateCategory(request);
        Q_UNUSED(ok);
    } catch (...) {
        if (self && isCurrent(generation))
            handle(std::current_exception(), m_state);
        co_return;
    }
    if (self && isCurrent(generation))
        co_await reloadCategories(generation);
}

QCoro::Task<void> FinanceStore::updateCategory(std::int64_t id, UpdateCategoryRequest request)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    try {
        GenericOK ok = co_await client->financeUpdateCategory(id, request);
        Q_UNUSED(ok);
    } catch (...) {
        if (self && isCurrent(generation))
            handle(std::current_exception(), m_state);
        co_return;
    }
    if (self && isCurrent(generation))
        co_await reloadCategories(generation);
}

QCoro::Task<void> FinanceStore::deleteCategory(std::int64_t id)
{
    QPointer<FinanceStore> self(this);
    const std::uint64_t generation = user().generation;
    OrvaneAPIClient* client = &api();
    try {
        GenericOK ok = co_await client->financeDeleteCategory(id);
        Q_UNUSED(ok);
    } catch (...) {
        if (self && isCurrent(generation))
            handle(std::current_exception(), m_state);
        co_return;
    }
    if (self && isCurrent(generation))
        co_await reloadCategories(generation);
}

} // namespace kovalt
