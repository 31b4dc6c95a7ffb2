// SPDX-License-Identifier: MIT
// The finance section's landing page: the month's net worth, cash flow, pending imports and the
// account balances per owner.
#pragma once

#include "app/finance/overview/FinanceOverviewModel.h"

#include <QScrollArea>

class QVBoxLayout;

namespace kovalt {

class EmptyStateCard;
class KitLabel;
class PageHeader;
class SectionStatusBanner;

class FinanceOverviewView : public QScrollArea {
    Q_OBJECT
public:
    FinanceOverviewView(AppState& app, FinanceScreenContext context = {}, QWidget* parent = nullptr);

    FinanceOverviewModel& model() const { return *m_model; }
    PageHeader* header() const { return m_header; }
    //! The three owner tiles' amount labels, in bucket order.
    std::array<KitLabel*, 3> tileAmounts() const { return m_tileAmounts; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    FinanceOverviewModel* m_model;
    PageHeader* m_header;
    SectionStatusBanner* m_banner;
    QWidget* m_netWorth;
    QWidget* m_cashFlow;
    QWidget* m_attention;
    KitLabel* m_attentionText;
    KitLabel* m_netWorthValue;
    QWidget* m_netWorthBody;
    QWidget* m_cashFlowBody;
    EmptyStateCard* m_noAccounts;
    QWidget* m_tiles;
    std::array<KitLabel*, 3> m_tileAmounts{};
    std::array<KitLabel*, 3> m_tileCounts{};
    KitLabel* m_footer;
    bool m_appeared = false;
};

} // namespace kovalt
