// SPDX-License-Identifier: MIT
#include "app/finance/assets/FinanceAssetsModel.h"

#include "app/kit/text/ViewModifiers.h"
#include "core/Clock.h"
#include "core/chat/KovaltChatStore.h"
#include "core/store/Detach.h"

#include <QStringList>

namespace kovalt {

// Turns the store's finance records into the texts, tones and addresses the assets screen shows,
// and decides when the account data is fetched again. The free functions only map a record or a
// load state to a display value. The model object keeps no copy of the records: it forwards the
// store's change signal, and both the first appearance and new chat activity end in the same
// reload for the month fixed at construction.
AssetTone assetStatusTone(const QString& status)
{
    if (status == u"in_use")
        return AssetTone::success;
    if (status == u"idle")
        return AssetTone::warning;
    return AssetTone::muted;
}

AssetTone assetValuationTone(const QString& status)
{
    return status == u"disposed" ? AssetTone::muted : AssetTone::primary;
}

QString physicalSubtitle(const PhysicalAsset& asset)
{
    // Parts that are empty or not above 0 are left out before joining, so an item with only a
    // location reads as that location, with no stray separator.
    QStringList parts;
    if (!asset.category.isEmpty())
        parts << asset.category;
    if (!asset.location.isEmpty())
        parts << asset.location;
    if (asset.purchase_price > 0)
        parts << QStringLiteral("买入 ") + DSFormat::amountGrouped(asset.purchase_price, asset.currency);
    return parts.isEmpty() ? QStringLiteral("—") : parts.join(QStringLiteral(" · "));
}

std::optional<QString> financialAmountText(const std::optional<FinancialAssets>& assets)
{
    // Written as a negated "greater than" so that a NaN value counts as not set, too.
    if (!assets || !(assets->value > 0))
        return std::nullopt;
    return DSFormat::amountGrouped(assets->value, assets->currency);
}

std::optional<QUrl> assetThumbnailUrl(const PhysicalAsset& asset, const QUrl& base)
{
    const std::optional<AssetImage> image = asset.primaryImage();
    if (!image)
        return std::nullopt;
    return image->absoluteURL(base);
}

AssetLedgerContent assetLedgerContent(std::size_t assetCount, const LoadState& state)
{
    // Held assets win over the load state, so a reload or a failed one keeps the list on screen.
    if (assetCount > 0)
        return AssetLedgerContent::list;
    // With no assets held, a running or failed load does not prove the ledger empty, so the
    // invitation to add an item waits.
    if (state.isLoading || state.errorMessage)
        return AssetLedgerContent::nothing;
    return AssetLedgerContent::emptyState;
}

FinanceAssetsModel::FinanceAssetsModel(FinanceStore& store, KovaltChatStore* chat, const Clock& clock, QObject* parent)
    : QObject(parent), m_store(&store), m_viewedMonth(DSDate::ym(DSDate::localDay(clock.now())))
{
    connect(&store, &FinanceStore::changed, this, &FinanceAssetsModel::changed);
    if (chat) {
        // Taking the counter as it stands now means only activity after this point reloads.
        m_seenActivity = chat->financeActivityChanged();
        QPointer<KovaltChatStore> watched(chat);
        connect(chat, &KovaltChatStore::changed, this, [this, watched] {
            if (watched)
                financeActivity(watched->financeActivityChanged());
        });
    }
}

AssetLedgerContent FinanceAssetsModel::ledgerContent() const
{
    return assetLedgerContent(m_store->physicalAssets().size(), m_store->accountState());
}

void FinanceAssetsModel::appear()
{
    // A failure shown from before (a start while the backend was down) is tried again too.
    if (!m_store->netWorth() || m_store->accountState().errorMessage)
        reload();
}

void FinanceAssetsModel::reload()
{
    if (m_store)
        detach(m_store->refreshAccountModel(m_viewedMonth, false), "[FinanceAssets] reload");
}

void FinanceAssetsModel::financeActivity(std::int64_t value)
{
    if (!m_seenActivity) {
        m_seenActivity = value;
        return;
    }
    if (value == *m_seenActivity)
        return;
    // The mark moves before the reload, so the same value arriving again stops at the comparison
    // above. With the mark at 3, the values 3, 4, 4 cause one reload.
    m_seenActivity = value;
    reload();
}

} // namespace kovalt
