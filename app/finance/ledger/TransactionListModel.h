// SPDX-License-Identifier: MIT
// The rows of the month ledger's list (the first 200 of the filtered month) or of the search's
// results, each with what its row shows (texts, tags, the category's and the account's colour).
// QtCore only; the list's delegate paints them.
#pragma once

#include "app/finance/ledger/TransactionRowModel.h"
#include "app/kit/text/TagsModel.h"
#include "core/records/FinanceAccountModels.h"

#include <QAbstractListModel>

#include <vector>

namespace kovalt {

class TransactionListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        TransactionIdRole = Qt::UserRole + 1, //!< the row's transaction id, a qlonglong
    };

    struct Account {
        QString name;
        QString colorHex;
        bool operator==(const Account&) const = default;
    };
    struct Row {
        Transaction tx;
        TransactionRowModel texts;
        std::optional<QString> categoryColorHex; //!< none: the dot is gray400
        std::optional<Account> account;          //!< none: no chip ("—" in the regular layout)
        std::optional<TagSpec> direction;
        std::optional<TagSpec> owner;
        std::optional<TagSpec> nature;
        QString spender; //!< a search result's spender tag ("—" without a spender)
        bool operator==(const Row&) const = default;
    };

    explicit TransactionListModel(QObject* parent = nullptr);

    //! The first rows of `filtered` (at most the ledger's cap), each with the first category of
    //! its name and the first account of its id. `today` dates the rows; `username` is the
    //! signed-in account, for the owner tag. Rows that come out the same are left as they are.
    void setRows(const std::vector<Transaction>& filtered, const std::vector<FinanceCategory>& categories,
                 const std::vector<kovalt::Account>& accounts, const std::optional<QString>& username, const QDate& today);

    //! Every one of `results` (no cap) as a search result row, with the first category of its name.
    void setResultRows(const std::vector<Transaction>& results, const std::vector<FinanceCategory>& categories);

    //! Every one of `expenses` as a row of the analysis list.
    void setAnalysisRows(const std::vector<Transaction>& expenses, const std::vector<FinanceCategory>& categories);

    const Row& row(int index) const { return m_rows[std::size_t(index)]; }
    const std::vector<Row>& rows() const { return m_rows; }
    //! Changes whenever the rows do, and differs between models: what the list keeps of its rows
    //! (their heights) holds while it stays the same.
    quint64 revision() const { return m_revision; }
    int rowCount(const QModelIndex& parent = {}) const override;
    //! DisplayRole: the description; AccessibleTextRole: the row read out; TransactionIdRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void setTextRows(const std::vector<Transaction>& list, const std::vector<FinanceCategory>& categories,
                     TransactionRowModel (*texts)(const Transaction&));
    //! Resets the list unless the rows came out the same.
    void replaceRows(std::vector<Row> rows);

    std::vector<Row> m_rows;
    quint64 m_revision;
    //! What setRows() last made the rows of besides the transactions: the screen sets the same
    //! again at each redraw, and rows made of the same come out the same.
    struct LedgerInputs {
        std::vector<FinanceCategory> categories;
        std::vector<kovalt::Account> accounts;
        std::optional<QString> username;
        QDate today;
        bool operator==(const LedgerInputs&) const = default;
    };
    std::optional<LedgerInputs> m_ledgerInputs;
};

} // namespace kovalt
