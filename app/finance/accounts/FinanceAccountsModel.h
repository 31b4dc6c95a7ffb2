// SPDX-License-Identifier: MIT
// The accounts list and the account detail: owner tabs and their order, row subtitles, the
// detail's tabs, its overview aggregation and its balance states, and the store actions the two
// screens start. QtCore only.
#pragma once

#include "app/finance/accounts/FinanceAccountComponentsModel.h"
#include "core/finance/FinanceStore.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <set>

namespace kovalt {

enum class AccountOwnerTab { Arvel, Selka, Shared };

struct AccountOwnerTabs {
    static const std::array<AccountOwnerTab, 3>& all();
    //! The segment label and identity: "Arvel", "Selka", "公有".
    static QString label(AccountOwnerTab tab);
    //! The `Account.owner` value the tab lists: "Arvel", "Selka", "split".
    static QString ownerValue(AccountOwnerTab tab);
    //! Exactly one of the three labels, else none.
    static std::optional<AccountOwnerTab> fromLabel(const QString& label);
};

//! The tab's accounts (owner compared exactly), by sort_order, then id.
std::vector<Account> filteredAccounts(const std::vector<Account>& accounts, AccountOwnerTab tab);
//! "本月 出 A$120·进 A$30 · 截图入账" and its variants.
QString accountListSubtitle(const Account& account, const QString& month, const std::vector<Transaction>& transactions);
//! The empty-state card's message of a tab.
QString accountsEmptyMessage(AccountOwnerTab tab);

enum class AccountDetailTab { Overview, Csv, Balance };

struct AccountDetailTabs {
    static const std::array<AccountDetailTab, 3>& all();
    //! "概况", "CSV 对账", "余额对账".
    static QString label(AccountDetailTab tab);
};

//! The account's transactions in the store's order (no month filter).
std::vector<Transaction> accountTransactions(const std::vector<Transaction>& transactions, std::int64_t accountID);

struct AccountCatAgg {
    QString category;
    double amount = 0;
};
//! Expense sums per category over all of the account's transactions, largest first; transfers and
//! balance adjustments are left out.
std::vector<AccountCatAgg> accountCategoryAgg(const std::vector<Transaction>& transactions);
//! The bar of a breakdown row: amount ÷ the largest amount, 0 when that is not above 0.
double categoryFraction(double amount, double largest);

//! What the overview's transaction row shows as its title: description_cn, description, or "—".
QString accountTxTitle(const Transaction& t);

//! "上次真实 A$1,000（3/5 报）".
QString accountHeaderSubtitle(const Account& account);

enum class BalanceState { NeverReported, InSync, Gap };
BalanceState balanceState(const Account& account);
QString balanceStatusText(BalanceState state);
//! "差额 A$30，挑一种处理：" for the signed gap.
QString gapHeadline(const Account& account, double gap);

//! The account's name (lower-cased) holds "微信", "wechat", "commbank" or "cba".
bool supportsCsvReconcile(const Account& account);

//! The state and actions of the account detail that outlive a redraw: the tab, the reconcile
//! action's outcome line and its busy flag, and the delete.
class AccountDetailModel : public QObject {
    Q_OBJECT
public:
    AccountDetailModel(FinanceStore& store, std::int64_t accountID, QString viewedMonth, QObject* parent = nullptr);

    std::int64_t accountID() const { return m_accountID; }
    const QString& viewedMonth() const { return m_viewedMonth; }
    //! The first account of the store with the id, looked up afresh on every call.
    std::optional<Account> account() const;
    FinanceStore& store() const { return m_store; }

    AccountDetailTab selectedTab() const { return m_tab; }
    //! A tab button: selects the tab and clears the outcome line (also for the selected tab).
    void selectTab(AccountDetailTab tab);
    //! The CSV hint's button: the balance tab, the outcome line kept.
    void goToBalanceTab();
    const std::optional<QString>& actionMessage() const { return m_actionMessage; }
    bool actionInFlight() const { return m_actionInFlight; }

    //! "挂入待审核": parks the signed gap for review; ignored while one runs or without a gap.
    QCoro::Task<void> parkGap();
    //! "忽略": only the outcome line.
    void ignoreGap();
    //! "删除": the store removes the account at once; true when the detail should close.
    bool deleteAccount();

signals:
    void changed();

private:
    FinanceStore& m_store;
    std::int64_t m_accountID;
    QString m_viewedMonth;
    AccountDetailTab m_tab = AccountDetailTab::Overview;
    std::optional<QString> m_actionMessage;
    bool m_actionInFlight = false;
};

} // namespace kovalt
