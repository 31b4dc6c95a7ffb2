// SPDX-License-Identifier: MIT
#include "app/finance/ledger/TransactionListModel.h"

#include "app/finance/FinanceViewModel.h"

#include <atomic>
#include <map>

namespace kovalt {
namespace {

// Builds the rows a transaction list paints and offers them as a flat list model. Ledger rows come
// from setRows() with account and tags; search and analysis rows share setTextRows(), which
// differs for them only in the function that makes the texts. Both ways end in replaceRows(),
// which resets the model and takes a new revision only when the rows differ. Revisions come from
// one counter shared by all models, so a revision alone tells which rows a kept measurement
// belongs to.
quint64 nextRevision()
{
    // The first number handed out is 1, which leaves 0 free for the row delegate's "nothing kept".
    static std::atomic<quint64> last{0};
    return ++last;
}

} // namespace

TransactionListModel::TransactionListModel(QObject* parent) : QAbstractListModel(parent), m_revision(nextRevision()) {}

void TransactionListModel::setRows(const std::vector<Transaction>& filtered, const std::vector<FinanceCategory>& categories,
                                   const std::vector<kovalt::Account>& accounts, const std::optional<QString>& username,
                                   const QDate& today)
{
    const std::size_t shown = std::min<std::size_t>(filtered.size(), ledger::kRowCap);
    LedgerInputs inputs{categories, accounts, username, today};
    // The size test must come before std::equal, which reads `shown` rows of m_rows without a
    // bound of its own. Comparing the transactions is enough here, as the rest of a row is derived
    // from them and the inputs.
    if (m_ledgerInputs == inputs && m_rows.size() == shown &&
        std::equal(filtered.begin(), filtered.begin() + std::ptrdiff_t(shown), m_rows.begin(),
                   [](const Transaction& tx, const Row& row) { return tx == row.tx; }))
        return;
    m_ledgerInputs = std::move(inputs);
    // Plain Account is the nested name-and-colour struct here, so the record needs its namespace.
    std::map<std::int64_t, Account> byId;
    for (const kovalt::Account& a : accounts)
        byId.try_emplace(a.id, Account{a.name, a.color}); // the first of an id counts
    std::vector<Row> rows;
    rows.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const Transaction& tx = filtered[i];
        const std::optional<FinanceCategory> category =
            tx.category ? ledger::categoryNamed(categories, *tx.category) : std::nullopt;
        // The values follow Row's field order. The account stays empty until the lookup below, and
        // an id without a match leaves it so.
        Row row{tx, TransactionRowModel::make(tx, category, today), ledger::categoryColorHex(category), std::nullopt,
                directionTag(tx.direction), ownerTag(tx.owner, username, tx.split_ratio),
                category ? natureTag(category->nature) : std::nullopt};
        if (tx.account_id)
            if (const auto it = byId.find(*tx.account_id); it != byId.end())
                row.account = it->second;
        rows.push_back(std::move(row));
    }
    replaceRows(std::move(rows));
}

void TransactionListModel::setResultRows(const std::vector<Transaction>& results,
                                         const std::vector<FinanceCategory>& categories)
{
    setTextRows(results, categories, &TransactionRowModel::result);
}

void TransactionListModel::setAnalysisRows(const std::vector<Transaction>& expenses,
                                           const std::vector<FinanceCategory>& categories)
{
    setTextRows(expenses, categories, &TransactionRowModel::analysis);
}

void TransactionListModel::setTextRows(const std::vector<Transaction>& list, const std::vector<FinanceCategory>& categories,
                                       TransactionRowModel (*texts)(const Transaction&))
{
    // Forgets the ledger's inputs; otherwise a later setRows() with the same inputs and
    // transactions would return early and leave these rows standing.
    m_ledgerInputs.reset();
    std::vector<Row> rows;
    rows.reserve(list.size());
    for (const Transaction& tx : list) {
        const std::optional<FinanceCategory> category =
            tx.category ? ledger::categoryNamed(categories, *tx.category) : std::nullopt;
        Row row{tx, texts(tx), ledger::categoryColorHex(category)};
        row.spender = tx.spender.value_or(QStringLiteral("—"));
        rows.push_back(std::move(row));
    }
    replaceRows(std::move(rows));
}

void TransactionListModel::replaceRows(std::vector<Row> rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = std::move(rows);
    // Must change before endResetModel(), whose signal makes the list measure its rows at once:
    // under the old revision it would get the old heights.
    m_revision = nextRevision();
    endResetModel();
}

int TransactionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TransactionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& r = m_rows[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return r.texts.primaryDesc;
    case Qt::AccessibleTextRole:
        return QStringList{r.texts.displayDate, r.texts.primaryDesc, r.texts.categoryBreadcrumb, r.texts.mainAmount}.join(
            QStringLiteral("，"));
    case TransactionIdRole:
        return qlonglong(r.tx.id);
    default:
        return {};
    }
}

} // namespace kovalt
