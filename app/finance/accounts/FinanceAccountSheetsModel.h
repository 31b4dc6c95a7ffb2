// SPDX-License-Identifier: MIT
// The account edit sheet and the report-balance sheet: their fields, the rules that enable
// saving, what they send, and what a save leads to. QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/finance/FinanceStore.h"

#include <QDate>
#include <QObject>

#include <optional>
#include <utility>
#include <vector>

namespace kovalt {

struct PickerOption {
    QString value;
    QString label;
    bool operator==(const PickerOption&) const = default;
};

//! The finance store's name for the account edits it could not save; each holds the account
//! with the fields as typed.
inline const QString kUnsavedAccount = QStringLiteral("account");

class AccountEditModel : public QObject {
    Q_OBJECT
public:
    //! None creates; an account edits it.
    using Mode = std::optional<Account>;

    AccountEditModel(FinanceStore& store, Mode mode, QObject* parent = nullptr);

    bool isEdit() const { return m_mode.has_value(); }
    QString title() const;        //!< "编辑账户" / "加账户"
    QString confirmLabel() const; //!< "保存" / "添加"

    static const std::vector<PickerOption>& kindOptions();
    static const std::vector<PickerOption>& currencyOptions();
    static const std::vector<PickerOption>& captureOptions();
    //! The three owners, and "共有（历史）" for "公共" while that is the owner.
    std::vector<PickerOption> ownerOptions() const;

    QString name, kind, currency, owner, icon, color, captureHint;

    bool saving() const { return m_submit.busy(); }
    const std::optional<QString>& errorText() const { return m_submit.error(); }
    //! A name that is not blank, a "#RRGGBB" colour, no save running.
    bool canSave() const;
    bool showsColorWarning() const;

    CreateAccountRequest createRequest() const;
    UpdateAccountRequest updateRequest() const;
    //! Edit mode: the account with the fields as typed, which the sheet opens on again.
    Account typedAccount() const;
    //! Sends the create or the update; emits saved() when the store agreed, else shows its message.
    QCoro::Task<void> save();

signals:
    void changed();
    void saved();

private:
    FinanceStore& m_store;
    Mode m_mode;
    Submit m_submit{[this] { emit changed(); }};
};

class ReportBalanceModel : public QObject {
    Q_OBJECT
public:
    ReportBalanceModel(FinanceStore& store, Account account, QDate asOfDate, QObject* parent = nullptr);

    const Account& account() const { return m_account; }
    QString balanceText;
    QDate asOfDate;
    QString note;

    //! The trimmed text as a C-locale number; none for grouping, symbols, inner blanks or nothing.
    static std::optional<double> parseBalance(const QString& text);
    std::optional<double> parsedBalance() const { return parseBalance(balanceText); }
    bool canSave() const { return parsedBalance().has_value() && !m_submit.busy(); }
    bool saving() const { return m_submit.busy(); }
    const std::optional<QString>& errorText() const { return m_submit.error(); }

    //! The alert message after a report of R against the books' S, or none when the sheet simply
    //! closes: only with an earlier baseline and a difference of more than 50 AUD.
    static std::optional<QString> gapAlertMessage(double system, double reported, const QString& currency,
                                                  bool hadBaseline, const std::optional<NetWorth>& netWorth);

    ReportBalanceRequest request(double balance) const;
    //! Reports the balance; emits done() with the alert message (or none) after a success.
    QCoro::Task<void> save();

signals:
    void changed();
    void done(const std::optional<QString>& gapAlert);

private:
    FinanceStore& m_store;
    Account m_account;
    Submit m_submit{[this] { emit changed(); }};
};

} // namespace kovalt
