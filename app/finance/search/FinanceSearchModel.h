// SPDX-License-Identifier: MIT
// The ledger's search sheet: its query, filters and order, the choice lists of its pickers, and the
// matching and ordering of the whole local ledger. QtCore only. The results are worked out once
// per change of a field or of the store and held in a list model, since the ledger can hold
// thousands of rows.
#pragma once

#include "app/finance/FinanceViewModel.h"
#include "app/finance/ledger/TransactionListModel.h"
#include "core/Clock.h"
#include "core/finance/FinanceStore.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace kovalt {

namespace search {

//! One choice of a picker: the value written into the selection (none: the filter is off) and its label.
struct Choice {
    std::optional<QString> value;
    QString label;
    bool operator==(const Choice&) const = default;
};

//! "全部", then every category name in store order.
std::vector<Choice> categoryChoices(const std::vector<FinanceCategory>& categories);
//! "全部", "Arvel", "Selka", "拆分" (the value "split").
std::vector<Choice> spenderChoices();
//! "全部", then each distinct currency of the ledger in code order: "¥ CNY", "A$ AUD", "$ USD" or the code.
std::vector<Choice> currencyChoices(const std::vector<Transaction>& transactions);

//! The query as matched: blanks and tabs trimmed at both ends (line breaks stay), lower-cased.
QString needleOf(const QString& query);

//! What a transaction is matched against, read once per computation.
struct Criteria {
    QString needle;
    std::optional<QString> category;
    std::optional<QString> spender; //!< "split" also keeps "公共"
    std::optional<QString> currency;
    std::optional<double> minimum;  //!< on the absolute amount, in its own currency
    std::optional<double> maximum;
    //! First and last day kept, both included; none while the date range is off.
    std::optional<std::pair<QDate, QDate>> days;
};

//! Bookkeeping ("余额调整", "转账") never matches; then category, spender, currency, the two
//! bounds, the days and the query, each only while set.
bool matches(const Transaction& tx, const Criteria& criteria);
//! The matches of `all`, ordered by `mode` (stable: equal keys keep the ledger's order). Dates
//! are read as the filter reads them; unreadable ones count as the distant past.
std::vector<Transaction> results(const std::vector<Transaction>& all, const Criteria& criteria, TxSortMode mode);

//! "无匹配结果" or "N 条结果".
QString countText(std::size_t count);

//! What an amount field takes as typed: the empty text, or the start of a number the bounds read
//! ("-", "12.", "1e" on the way to "1e2"). Words such as "nan", blanks and grouping are refused
//! where they are typed, so a field never holds a bound that sets nothing.
bool isAmountTyping(QStringView text);

} // namespace search

class FinanceSearchModel final : public QObject {
    Q_OBJECT
public:
    //! A new search: no query or filter, the range preset to the last three months and off, "日期 ↓".
    FinanceSearchModel(FinanceStore& store, const Clock& clock, QObject* parent = nullptr);

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    //! The search bar's clear button: any character counts, blanks included.
    bool showsQueryClear() const { return !m_query.isEmpty(); }

    const std::optional<QString>& pickedCategory() const { return m_category; }
    const std::optional<QString>& pickedSpender() const { return m_spender; }
    const std::optional<QString>& pickedCurrency() const { return m_currency; }
    void setPickedCategory(const std::optional<QString>& value);
    void setPickedSpender(const std::optional<QString>& value);
    void setPickedCurrency(const std::optional<QString>& value);

    //! The amount fields, as typed.
    const QString& minAmount() const { return m_minAmount; }
    const QString& maxAmount() const { return m_maxAmount; }
    void setMinAmount(const QString& text);
    void setMaxAmount(const QString& text);

    const QDate& startDate() const { return m_startDate; }
    const QDate& endDate() const { return m_endDate; }
    bool dateRangeEnabled() const { return m_dateRangeEnabled; }
    //! No limits: a start after the end can be chosen (and then keeps nothing).
    void setStartDate(const QDate& day);
    void setEndDate(const QDate& day);
    void setDateRangeEnabled(bool enabled);

    TxSortMode sortMode() const { return m_sortMode; }
    void setSortMode(TxSortMode mode);

    //! The narrow layout (stacked pickers, sort as a menu) instead of the wide one.
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);
    //! The filter area's greatest height: 160 or 220 wide, 240 or 320 compact (date range off or on).
    int filterPanelMaxHeight() const;

    //! A query other than blanks, a picked value, any amount text, or the date range on.
    bool hasAnyFilter() const;
    //! "清空": the query, the pickers, the amounts and the range switch; the order and the dates stay.
    void clearAll();

    std::vector<search::Choice> categoryChoices() const;
    std::vector<search::Choice> currencyChoices() const;

    const std::vector<Transaction>& results() const { return m_results; }
    //! The results as list rows.
    TransactionListModel* rows() const { return m_rows; }
    QString countText() const { return search::countText(m_results.size()); }
    //! The criteria the current fields give.
    search::Criteria criteria() const;

signals:
    //! A field, the results or the store's lists changed.
    void changed();

private:
    //! Works the results out again and tells the view.
    void recompute();

    FinanceStore& m_store;
    QString m_query;
    std::optional<QString> m_category;
    std::optional<QString> m_spender;
    std::optional<QString> m_currency;
    QString m_minAmount;
    QString m_maxAmount;
    QDate m_startDate;
    QDate m_endDate;
    bool m_dateRangeEnabled = false;
    TxSortMode m_sortMode = TxSortMode::dateDesc;
    bool m_compact = false;
    std::vector<Transaction> m_results;
    TransactionListModel* m_rows;
};

} // namespace kovalt
