// SPDX-License-Identifier: MIT
#include "app/finance/accounts/FinanceAccountsModel.h"

#include "app/kit/text/ViewModifiers.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kovalt {

const std::array<AccountOwnerTab, 3>& AccountOwnerTabs::all()
{
    static const std::array<AccountOwnerTab, 3> tabs{AccountOwnerTab::Arvel, AccountOwnerTab::Selka, AccountOwnerTab::Shared};
    return tabs;
}

QString AccountOwnerTabs::label(AccountOwnerTab tab)
{
    // There is no default case, so a compiler with switch warnings on reports an enumerator left
    // out. The last one leaves by break, which gives the function a return on every path.
    switch (tab) {
    case AccountOwnerTab::Arvel:
        return QStringLiteral("Arvel");
    case AccountOwnerTab::Selka:
        return QStringLiteral("Selka");
    case AccountOwnerTab::Shared:
        break;
    }
    return QStringLiteral("公有");
}

QString AccountOwnerTabs::ownerValue(AccountOwnerTab tab)
{
    switch (tab) {
    case AccountOwnerTab::Arvel:
        return QStringLiteral("Arvel");
    case AccountOwnerTab::Selka:
        return QStringLiteral("Selka");
    case AccountOwnerTab::Shared:
        break;
    }
    return QStringLiteral("split");
}

std::optional<AccountOwnerTab> AccountOwnerTabs::fromLabel(const QString& label)
{
    for (const AccountOwnerTab tab : all())
        if (AccountOwnerTabs::label(tab) == label)
            return tab;
    return std::nullopt;
}

std::vector<Account> filteredAccounts(const std::vector<Account>& accounts, AccountOwnerTab tab)
{
    // An account is listed only if its owner equals the tab's stored value, which for Shared is
    // "split" and not the label.
    const QString owner = AccountOwnerTabs::ownerValue(tab);
    std::vector<Account> list;
    for (const Account& a : accounts)
        if (a.owner == owner)
            list.push_back(a);
    FinanceStore::sortAccounts(list);
    return list;
}

QString accountListSubtitle(const Account& account, const QString& month, const std::vector<Transaction>& transactions)
{
    const MonthFlow flow = accountMonthFlow(account.id, month, transactions);
    const auto grouped = [&](double v) { return DSFormat::amountGrouped(v, account.currency); };
    QString monthPart;
    // The two-sided case has to come first, or the next branch would drop the inflow. A side that
    // is not above zero is left out.
    if (flow.outflow > 0 && flow.inflow > 0)
        monthPart = QStringLiteral("本月 出 ") + grouped(flow.outflow) + QStringLiteral("·进 ") + grouped(flow.inflow);
    else if (flow.outflow > 0)
        monthPart = QStringLiteral("本月 出 ") + grouped(flow.outflow);
    else if (flow.inflow > 0)
        monthPart = QStringLiteral("本月 进 ") + grouped(flow.inflow);
    else
        monthPart = QStringLiteral("本月无流水");
    QString upkeep;
    // A baseline date outranks the capture hint: an "sms" account that has one shows the date. The
    // last branch takes "manual" and every other hint.
    if (account.baseline_date)
        upkeep = QStringLiteral("上次校准 ") + financeShortDate(*account.baseline_date);
    else if (account.capture_hint == u"sms")
        upkeep = QStringLiteral("交易短信自动入账");
    else if (account.capture_hint == u"screenshot")
        upkeep = QStringLiteral("截图入账");
    else
        upkeep = QStringLiteral("手动记账");
    return monthPart + QStringLiteral(" · ") + upkeep;
}

QString accountsEmptyMessage(AccountOwnerTab tab)
{
    if (tab == AccountOwnerTab::Shared)
        return QStringLiteral("公有账户是两人共用的（owner = split），暂时还没有。");
    return QStringLiteral("点右上「加账户」录入第一个 —— 微信钱包 / 银行卡 / CommBank…");
}

const std::array<AccountDetailTab, 3>& AccountDetailTabs::all()
{
    static const std::array<AccountDetailTab, 3> tabs{AccountDetailTab::Overview, AccountDetailTab::Csv,
                                                      AccountDetailTab::Balance};
    return tabs;
}

QString AccountDetailTabs::label(AccountDetailTab tab)
{
    switch (tab) {
    case AccountDetailTab::Overview:
        return QStringLiteral("概况");
    case AccountDetailTab::Csv:
        return QStringLiteral("CSV 对账");
    case AccountDetailTab::Balance:
        break;
    }
    return QStringLiteral("余额对账");
}

std::vector<Transaction> accountTransactions(const std::vector<Transaction>& transactions, std::int64_t accountID)
{
    std::vector<Transaction> list;
    // A transaction with no account_id belongs to no account and is passed over; the matching ones
    // keep their order.
    for (const Transaction& t : transactions)
        if (t.account_id && *t.account_id == accountID)
            list.push_back(t);
    return list;
}

std::vector<AccountCatAgg> accountCategoryAgg(const std::vector<Transaction>& transactions)
{
    std::vector<AccountCatAgg> rows;
    std::map<QString, std::size_t> index;
    for (const Transaction& t : transactions) {
        if (t.category && (*t.category == u"余额调整" || *t.category == u"转账"))
            continue;
        // Without a stated direction the sign decides: -20 is income, while 20 and 0 are expenses.
        const QString direction = t.direction.value_or(t.amount < 0 ? QStringLiteral("income") : QStringLiteral("expense"));
        if (direction != u"expense")
            continue;
        const QString key = t.category.value_or(QStringLiteral("未分类"));
        // emplace() leaves an existing key alone and returns its entry. For a new key, rows.size()
        // is read before push_back(), so it is the index the new row gets: food 30, rent 500, food
        // 20 leaves food at 0 with 50 and rent at 1 with 500.
        const auto [it, added] = index.emplace(key, rows.size());
        if (added)
            rows.push_back({key, 0});
        rows[it->second].amount += std::fabs(t.amount);
    }
    // Equal amounts keep the order in which their categories first appeared. The sort moves the
    // rows, so the positions held in index must not be used after it.
    std::stable_sort(rows.begin(), rows.end(), [](const AccountCatAgg& a, const AccountCatAgg& b) { return a.amount > b.amount; });
    return rows;
}

double categoryFraction(double amount, double largest)
{
    // 25 of 100 gives 0.25. A largest of zero or less gives 0, which avoids dividing by zero.
    return largest > 0 ? amount / largest : 0;
}

QString accountTxTitle(const Transaction& t)
{
    // An empty desc_cn counts as missing and falls through to desc.
    if (t.desc_cn && !t.desc_cn->isEmpty())
        return *t.desc_cn;
    if (t.desc)
        return *t.desc;
    return QStringLiteral("—");
}

QString accountHeaderSubtitle(const Account& a)
{
    return QStringLiteral("上次真实 ") + DSFormat::amountGrouped(a.baseline.value_or(0), a.currency) + QStringLiteral("（") +
           (a.baseline_date ? financeShortDate(*a.baseline_date) : QStringLiteral("—")) + QStringLiteral(" 报）");
}

BalanceState balanceState(const Account& a)
{
    if (!a.has_baseline)
        return BalanceState::NeverReported;
    // Less than a hundredth apart counts as equal, which absorbs rounding in the doubles: 100.004
    // against 100 is in sync, 100.02 is a gap. A missing baseline value also ends here, so Gap
    // implies that a.baseline is set, and parkGap() relies on that.
    if (!a.baseline || std::fabs(a.system_balance - *a.baseline) < 0.01)
        return BalanceState::InSync;
    return BalanceState::Gap;
}

QString balanceStatusText(BalanceState state)
{
    switch (state) {
    case BalanceState::NeverReported:
        return QStringLiteral("这个账户还没报过真实余额。报一次后，系统账面就有了校准基准。");
    case BalanceState::InSync:
        return QStringLiteral("系统账面 = 上次真实余额 + 之后记的流水。目前对得上。");
    case BalanceState::Gap:
        break;
    }
    return QStringLiteral("系统账面 = 上次真实余额 + 之后记的流水。有偏差，挑下面一种补法。");
}

QString gapHeadline(const Account& account, double gap)
{
    return QStringLiteral("差额 ") + DSFormat::amountGrouped(std::fabs(gap), account.currency) + QStringLiteral("，挑一种处理：");
}

bool supportsCsvReconcile(const Account& account)
{
    // The needles are lower case to match the lowered name. They match anywhere in it, so "My CBA
    // Saver" qualifies through "cba".
    const QString name = account.name.toLower();
    for (const char16_t* needle : {u"微信", u"wechat", u"commbank", u"cba"})
        if (name.contains(QStringView(needle)))
            return true;
    return false;
}

AccountDetailModel::AccountDetailModel(FinanceStore& store, std::int64_t accountID, QString viewedMonth, QObject* parent)
    : QObject(parent), m_store(store), m_accountID(accountID), m_viewedMonth(std::move(viewedMonth))
{
}

std::optional<Account> AccountDetailModel::account() const
{
    // Looked up by id on each call, so the answer follows the store's current list and is none
    // once the account is gone from it.
    for (const Account& a : m_store.accounts())
        if (a.id == m_accountID)
            return a;
    return std::nullopt;
}

void AccountDetailModel::selectTab(AccountDetailTab tab)
{
    m_tab = tab;
    m_actionMessage.reset();
    emit changed();
}

void AccountDetailModel::goToBalanceTab()
{
    // Unlike selectTab(), this keeps the action message.
    m_tab = AccountDetailTab::Balance;
    emit changed();
}

QCoro::Task<void> AccountDetailModel::parkGap()
{
    const std::optional<Account> a = account();
    if (m_actionInFlight || !a || balanceState(*a) != BalanceState::Gap)
        co_return;
    // Positive when the books show more than the last reported balance; the sign is passed on to
    // the store.
    const double gap = a->system_balance - *a->baseline;
    // Set before the wait, so a second call returns at the check above until the reply is in.
    m_actionInFlight = true;
    m_actionMessage.reset();
    emit changed();
    QPointer<AccountDetailModel> self(this);
    const std::int64_t id = a->id;
    const QString currency = a->currency;
    const std::optional<std::int64_t> noBaseline;
    const QString emptyNote;
    const StoreReply<GapToReviewResponse> reply = co_await m_store.gapToReview(id, gap, currency, noBaseline, emptyNote);
    // The model may be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    m_actionInFlight = false;
    if (reply.value)
        m_actionMessage = QStringLiteral("已挂入待审核 ✓");
    else
        m_actionMessage = QStringLiteral("✗ ") + reply.error.value_or(QStringLiteral("操作失败"));
    emit changed();
}

void AccountDetailModel::ignoreGap()
{
    // Only the message changes: nothing is sent to the store, and the account's balance state
    // stays what it was.
    m_actionMessage = QStringLiteral("已忽略 ✓");
    emit changed();
}

bool AccountDetailModel::deleteAccount()
{
    // Hands on the store's answer. The model's own fields stay as they are, and changed() is not
    // emitted here.
    return m_store.deleteAccount(m_accountID);
}

} // namespace kovalt
