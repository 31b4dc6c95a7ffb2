// SPDX-License-Identifier: MIT
#include "app/finance/overview/FinanceOverviewModel.h"

#include "app/kit/text/ViewModifiers.h"
#include "core/chat/KovaltChatStore.h"
#include "core/appstate/AppState.h"
#include "core/store/Detach.h"

namespace kovalt {

// Supplies the finance overview with its texts, its three owner tiles and the month being viewed.
// Accounts, net worth and pending imports are read from the app's FinanceStore on each call, and
// the store's change signal is passed on as this model's own. A month change, a first appearance,
// a retry or new finance activity in the chat ends in reload, which asks the store to refresh for
// the viewed month.
bool OwnerTile::belongs(OwnerBucket bucket, const QString& owner)
{
    switch (bucket) {
    case OwnerBucket::arvel: return owner == u"Arvel";
    case OwnerBucket::selka: return owner == u"Selka";
    case OwnerBucket::shared: return owner == u"split" || owner == QStringLiteral("公共") || owner == QStringLiteral("公有");
    }
    return false;
}

// Sums the bucket's accounts in AUD: with fx 0.2, a balance of 100 AUD and one of 500 in another
// currency give 100 + 0.2 × 500 = 200.
OwnerTile OwnerTile::make(OwnerBucket bucket, const std::vector<Account>& accounts, double fx)
{
    OwnerTile tile;
    tile.bucket = bucket;
    tile.label = bucket == OwnerBucket::arvel   ? QStringLiteral("Arvel")
                 : bucket == OwnerBucket::selka ? QStringLiteral("Selka")
                                                : QStringLiteral("公有");
    double total = 0;
    bool foreign = false;
    for (const Account& a : accounts) {
        if (!belongs(bucket, a.owner))
            continue;
        ++tile.memberCount;
        if (a.currency == u"AUD") {
            total += a.system_balance;
        } else {
            foreign = true;
            total += fx * a.system_balance;
        }
    }
    tile.hasMembers = tile.memberCount > 0;
    // One CNY→AUD rate converts every foreign currency; without a usable one the sum means nothing.
    const bool rateMissing = !(fx > 0) && foreign;
    // A bucket holding only AUD accounts still shows its sum when the rate is missing, since no
    // conversion went into it.
    tile.amountText = (!tile.hasMembers || rateMissing) ? QStringLiteral("—") : DSFormat::amountGrouped(total, QStringLiteral("AUD"));
    return tile;
}

// The month is computed from m_clock, so m_clock must stay declared before m_viewedMonth in the
// class.
FinanceOverviewModel::FinanceOverviewModel(AppState& app, FinanceScreenContext context, QObject* parent)
    : QObject(parent),
      m_app(app),
      m_clock(context.clock ? context.clock : &Clock::system()),
      m_chat(context.chat),
      m_viewedMonth(ledger::currentMonth(*m_clock))
{
    connect(&store(), &FinanceStore::changed, this, &FinanceOverviewModel::changed);
    if (m_chat) {
        // Recorded before connecting, so activity from before this model existed doesn't trigger a
        // reload.
        m_seenFinanceActivity = m_chat->financeActivityChanged();
        connect(m_chat, &KovaltChatStore::changed, this, &FinanceOverviewModel::onChatChanged);
    }
}

FinanceStore& FinanceOverviewModel::store() const
{
    return m_app.finance();
}

void FinanceOverviewModel::shiftMonth(int delta)
{
    const QString next = ledger::shiftMonth(m_viewedMonth, delta);
    if (next == m_viewedMonth)
        return;
    m_viewedMonth = next;
    // Sent ahead of the reload so that listeners show the new month without waiting for its data.
    emit changed();
    reload();
}

QString FinanceOverviewModel::subtitle() const
{
    return QString::number(store().accounts().size()) + QStringLiteral(" 个账户 · 净资产实时计算");
}

std::array<OwnerTile, 3> FinanceOverviewModel::tiles() const
{
    // Without a net worth the rate is 0, which make takes as no usable rate: tiles with foreign
    // accounts then show a dash.
    const double fx = store().netWorth() ? store().netWorth()->fx_cny_aud : 0;
    return {OwnerTile::make(OwnerBucket::arvel, store().accounts(), fx),
            OwnerTile::make(OwnerBucket::selka, store().accounts(), fx),
            OwnerTile::make(OwnerBucket::shared, store().accounts(), fx)};
}

std::optional<QString> FinanceOverviewModel::attentionText() const
{
    if (store().pendingImports().empty())
        return std::nullopt;
    return QString::number(store().pendingImports().size()) + QStringLiteral(" 笔待确认的账 —— 去左侧「待审核」逐条核。");
}

bool FinanceOverviewModel::showsNoAccounts() const
{
    // An empty list counts as "no accounts" only once loading has ended without an error.
    return store().accounts().empty() && !store().accountState().isLoading && !store().accountState().errorMessage;
}

QString FinanceOverviewModel::accountsFooter() const
{
    return QStringLiteral("共 ") + QString::number(store().accounts().size()) +
           QStringLiteral(" 个账户 · 逐条查看 / 排序 / 增删去左侧「账户」");
}

// Coming back with a net worth present and no error reuses what the store already holds.
void FinanceOverviewModel::appear()
{
    // A failure shown from before (a start while the backend was down) is tried again too.
    if (!store().netWorth() || store().accountState().errorMessage)
        reload();
}

void FinanceOverviewModel::retry()
{
    reload();
}

void FinanceOverviewModel::reload()
{
    detach(store().refreshAccountModel(m_viewedMonth, false), "[FinanceOverview] reload");
}

// The chat store's signal can fire with the activity value unchanged, so only a different value
// leads to a reload. The new value is stored first, so one activity is handled once.
void FinanceOverviewModel::onChatChanged()
{
    if (!m_chat || m_chat->financeActivityChanged() == m_seenFinanceActivity)
        return;
    m_seenFinanceActivity = m_chat->financeActivityChanged();
    reload();
}

} // namespace kovalt
