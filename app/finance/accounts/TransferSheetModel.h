// SPDX-License-Identifier: MIT
// The transfer sheet's state: the two accounts, the amount, the exchange rate and the arriving
// amount kept consistent with one another, the rate request and the submission. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/finance/FinanceStore.h"

#include <QObject>

#include <optional>
#include <utility>

namespace kovalt {

//! What the transfer sheet holds: the two accounts and every text as typed. The finance store
//! keeps it as an unsaved entry ("transfer") when the backend refuses the transfer.
struct TransferDraft {
    std::optional<std::int64_t> fromID;
    std::optional<std::int64_t> toID;
    QString fromAmount;
    QString rate;
    QString toAmount;
    QString note;
};
inline const QString kUnsavedTransfer = QStringLiteral("transfer");

class TransferSheetModel : public QObject {
    Q_OBJECT
public:
    explicit TransferSheetModel(FinanceStore& store, QObject* parent = nullptr);

    //! Removes every "," and reads the rest as a number; blanks or any other character: none.
    static std::optional<double> readNumber(const QString& text);

    //! The store's accounts that are not archived, in its order.
    std::vector<Account> availableAccounts() const;
    //! The chosen account, while it is still available.
    std::optional<Account> account(const std::optional<std::int64_t>& id) const;
    std::optional<Account> fromAccount() const { return account(m_fromID); }
    std::optional<Account> toAccount() const { return account(m_toID); }
    //! The source menu: every available account but the chosen target (and the target menu alike).
    std::vector<Account> fromChoices() const;
    std::vector<Account> toChoices() const;
    //! "🏦 CommBank 日常账户 · AUD".
    static QString menuEntry(const Account& account);

    void chooseFrom(std::int64_t id);
    void chooseTo(std::int64_t id);
    void setFromAmountText(const QString& text);
    void setRateText(const QString& text);
    void setToAmountText(const QString& text);
    void setNote(const QString& text);

    const QString& fromAmountText() const { return m_fromAmount; }
    const QString& rateText() const { return m_rate; }
    const QString& toAmountText() const { return m_toAmount; }
    const QString& note() const { return m_note; }
    bool isCrossCurrency() const { return m_cross; }
    bool isFetchingRate() const { return m_fetching; }
    const std::optional<QString>& rateErrorMessage() const { return m_rateError; }
    bool isSubmitting() const { return m_submitting; }
    const std::optional<QString>& submitError() const { return m_submitError; }
    //! "转出金额" across currencies, else "金额".
    QString amountLabel() const;

    bool canSubmit() const;
    //! What a confirmation sends now.
    std::optional<AccountTransferRequest> request() const;
    //! Hands the transfer to the store; emits finished() once it took it. A sheet sends at most one
    //! transfer: later calls do nothing.
    void submit();
    //! The accounts and texts as `draft` holds them, its rate kept (none is fetched for it).
    void restore(const TransferDraft& draft);
    TransferDraft draft() const;

signals:
    void changed();
    void finished();

private:
    void triggerRateIfNeeded();
    QCoro::Task<void> fetchRate(QString from, QString to);
    void amountChanged();
    void rateChanged();
    void toAmountChanged();
    void setText(QString& field, const QString& text, void (TransferSheetModel::*handler)());

    FinanceStore& m_store;
    std::optional<std::int64_t> m_fromID;
    std::optional<std::int64_t> m_toID;
    QString m_fromAmount;
    QString m_rate;
    QString m_toAmount;
    QString m_note;
    bool m_cross = false;
    bool m_fetching = false;
    std::optional<QString> m_rateError;
    bool m_submitting = false;
    bool m_submitted = false;
    std::optional<QString> m_submitError;
    std::optional<std::pair<QString, QString>> m_lastFetchedPair;
    //! Only the newest rate request ends the busy state and fills in its rate.
    LatestLoad m_rates;
};

} // namespace kovalt
