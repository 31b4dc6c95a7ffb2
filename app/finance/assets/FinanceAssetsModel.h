// SPDX-License-Identifier: MIT
// The assets screen: which blocks show, the row texts and tones of the asset ledger, the
// financial total's amount, and when the account model reloads. QtCore only.
#pragma once

#include "core/finance/FinanceStore.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <optional>

namespace kovalt {

class Clock;
class KovaltChatStore;

//! A colour role of the ledger's texts; the view maps it to a token.
enum class AssetTone { success, warning, muted, primary };
//! The status label's role: "in_use" success, "idle" warning, anything else muted.
AssetTone assetStatusTone(const QString& status);
//! The valuation's role: muted for "disposed", primary for every other status.
AssetTone assetValuationTone(const QString& status);

//! Category, location and "买入 <grouped price>" (price above 0) joined by " · "; "—" for none.
QString physicalSubtitle(const PhysicalAsset& asset);
//! The financial row's amount in the record's own currency; none ("未设置") without a value above 0.
std::optional<QString> financialAmountText(const std::optional<FinancialAssets>& assets);
//! The address of the asset's primary image resolved against `base`; none without one.
std::optional<QUrl> assetThumbnailUrl(const PhysicalAsset& asset, const QUrl& base);

enum class AssetLedgerContent { list, nothing, emptyState };
//! The list while there are assets; nothing while loading or after an error; else the empty state.
AssetLedgerContent assetLedgerContent(std::size_t assetCount, const LoadState& state);

class FinanceAssetsModel : public QObject {
    Q_OBJECT
public:
    //! `chat` may be null: then no chat activity reloads the screen.
    FinanceAssetsModel(FinanceStore& store, KovaltChatStore* chat, const Clock& clock, QObject* parent = nullptr);

    FinanceStore& store() const { return *m_store; }
    //! "yyyy-MM" of the day the screen was made, in the device's zone; every reload's month.
    const QString& viewedMonth() const { return m_viewedMonth; }
    bool showsNetWorth() const { return m_store->netWorth().has_value(); }
    AssetLedgerContent ledgerContent() const;

    //! The screen came on screen: reloads only while no net worth is held, or the account model's
    //! last load failed.
    void appear();
    //! The banner's "重试" / "刷新" and the refresh action.
    void reload();
    //! A value of the chat's finance counter: the first one seen only sets the mark, each
    //! different one after it reloads once.
    void financeActivity(std::int64_t value);

signals:
    void changed();

private:
    QPointer<FinanceStore> m_store;
    QString m_viewedMonth;
    std::optional<std::int64_t> m_seenActivity;
};

} // namespace kovalt
