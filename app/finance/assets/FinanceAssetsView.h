// SPDX-License-Identifier: MIT
// The finance section's "assets" sub-screen: the net worth and its parts, the manually kept
// financial total and the ledger of physical valuables, with the sheets that edit them.
#pragma once

#include "app/finance/assets/FinanceAssetsModel.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class DSButton;
class EmptyStateCard;
class FinancialAssetsSheet;
class KitLabel;
class PhysicalAssetEditSheet;
class PlainRowButton;
class RemoteImageLoader;
class SectionStatusBanner;

class FinanceAssetsView : public QWidget {
    Q_OBJECT
public:
    FinanceAssetsView(FinanceStore& store, KovaltChatStore* chat, const Clock& clock, QWidget* parent = nullptr);

    FinanceAssetsModel& model() const { return *m_model; }
    RemoteImageLoader* imageLoader() const { return m_loader; }
    //! The ledger rows, in the store's order.
    const std::vector<PlainRowButton*>& assetRows() const { return m_rows; }
    PlainRowButton* financialRow() const { return m_financialRow; }
    DSButton* addButton() const { return m_add; }
    EmptyStateCard* emptyState() const { return m_empty; }
    //! The sheet last opened while it is open.
    PhysicalAssetEditSheet* assetSheet() const;
    FinancialAssetsSheet* financialSheet() const;

    void openFinancialSheet();
    //! None creates; an asset edits it.
    void openAssetSheet(std::optional<PhysicalAsset> asset);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildFinancialBlock();
    QWidget* buildPhysicalBlock();
    void redraw();
    void redrawNetWorth();
    void redrawFinancial();
    void redrawLedger();

    FinanceAssetsModel* m_model;
    RemoteImageLoader* m_loader;
    SectionStatusBanner* m_banner = nullptr;
    QWidget* m_netWorthBlock = nullptr;
    QVBoxLayout* m_netWorthSlot = nullptr;
    QWidget* m_heroCard = nullptr;
    std::optional<NetWorth> m_shownNetWorth;
    PlainRowButton* m_financialRow = nullptr;
    KitLabel* m_financialAmount = nullptr;
    DSButton* m_add = nullptr;
    QWidget* m_listCard = nullptr;
    QVBoxLayout* m_listRows = nullptr;
    std::vector<PlainRowButton*> m_rows;
    std::optional<std::vector<PhysicalAsset>> m_shownAssets;
    EmptyStateCard* m_empty = nullptr;
    QPointer<PhysicalAssetEditSheet> m_assetSheet;
    QPointer<FinancialAssetsSheet> m_financialSheet;
    bool m_appeared = false;
};

} // namespace kovalt
