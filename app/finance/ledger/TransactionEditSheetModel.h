// SPDX-License-Identifier: MIT
// The transaction edit sheet's state and rules: the edited draft (every change rewrites it whole
// and drops its line items), the amount text, the day picker, the line items and their total
// check, and the save rule. QtCore only.
#pragma once

#include "core/records/Models.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

namespace kovalt {

class FinanceStore;

//! One line item as the sheet shows it.
struct DisplayItem {
    QString name;
    double amount = 0;
};

//! The "合计" row under the line items.
struct ItemsTotal {
    double sum = 0;
    bool over = false; //!< more than 5 % (at least 0.05) away from the amount
    QString verdict() const { return over ? QStringLiteral("(超出 5%)") : QStringLiteral("(吻合)"); }
};

class TransactionEditSheetModel : public QObject {
    Q_OBJECT
public:
    //! `finance` loads the line items of a stored transaction; `today` is the picker's first value
    //! and the day of a draft without a readable one.
    TransactionEditSheetModel(FinanceDraft draft, std::vector<FinanceCategory> categories,
                              std::optional<std::int64_t> transactionId, FinanceStore* finance, QDate today,
                              QObject* parent = nullptr);

    const FinanceDraft& draft() const { return m_draft; }
    const std::vector<FinanceCategory>& categories() const { return m_categories; }
    const std::optional<std::int64_t>& transactionId() const { return m_transactionId; }

    // ---- pure rules -----------------------------------------------------------------------------
    //! Spaces and tabs trimmed, then a whole C-locale number.
    static std::optional<double> parseAmount(const QString& text);
    //! "yyyy-MM-dd" only; none for anything else.
    static std::optional<QDate> parseDate(const std::optional<QString>& text);
    //! "2024 年 5 月 3 日", or the text unchanged.
    static QString prettyDate(const QString& text);
    //! "¥ CNY", "$ USD", else "A$ AUD".
    static QString currencyLabel(const std::optional<QString>& currency);
    //! An amount that is there and not 0, and a description that is not blank.
    static bool canSave(const FinanceDraft& draft);
    //! The total row, or none when there is no amount or the items are within 0.01 of it.
    static std::optional<ItemsTotal> itemsTotal(const std::optional<double>& amount, const std::vector<DisplayItem>& items);
    //! The pill of `name` is lit: the spender (none counts as "Arvel") equals it, or it is "split" and the spender "公共".
    static bool spenderSelected(const std::optional<QString>& spender, const QString& name);

    bool canSave() const { return canSave(m_draft); }
    QString heroAmountString() const;
    bool heroAmountIsIncome() const { return m_draft.amount && *m_draft.amount < 0; }
    std::optional<FinanceCategory> category(const std::optional<QString>& name) const;
    std::vector<DisplayItem> displayItems() const;
    bool showsSplitNote() const { return m_draft.spender == QStringLiteral("split"); }

    // ---- state ----------------------------------------------------------------------------------
    const QString& amountText() const { return m_amountText; }
    const QDate& dateValue() const { return m_dateValue; }
    bool itemsLoading() const { return m_itemsLoading; }
    const std::optional<QString>& itemsError() const { return m_itemsError; }
    const std::vector<TransactionItem>& fetchedItems() const { return m_fetchedItems; }

    //! The amount field changed: a readable text becomes the draft's amount.
    void setAmountText(const QString& text);
    //! The date picker changed: its day becomes the draft's date.
    void setDateValue(const QDate& day);
    void setCurrency(const QString& code);
    void setSpender(const QString& name);
    void setCategory(const QString& name);
    void setDescription(const QString& text);

    //! Each showing: the picker takes the draft's day once, an empty amount field its amount.
    void syncInitial();
    //! Each showing of a stored transaction: loads its line items.
    void loadItemsIfNeeded();
    //! Writes a changed amount text into the draft, then emits saveRequested().
    void save();

signals:
    void changed();
    void saveRequested(const FinanceDraft& draft);

private:
    //! A new draft with one field changed and no line items.
    template <class F>
    void rewrite(F&& change);
    QCoro::Task<void> loadItems(std::int64_t id);

    FinanceDraft m_draft;
    std::vector<FinanceCategory> m_categories;
    std::optional<std::int64_t> m_transactionId;
    QPointer<FinanceStore> m_finance;
    QDate m_today;
    QDate m_dateValue;
    bool m_hasInitedDate = false;
    QString m_amountText;
    std::vector<TransactionItem> m_fetchedItems;
    bool m_itemsLoading = false;
    std::optional<QString> m_itemsError;
};

} // namespace kovalt
