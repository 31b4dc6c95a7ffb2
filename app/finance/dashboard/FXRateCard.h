// SPDX-License-Identifier: MIT
// The dashboard's exchange-rate card: the live AUD→CNY rate and its inverse, where it comes from
// and when it arrived, with a refresh button and a mark whose tooltip tells the last failure.
#pragma once

#include "app/finance/dashboard/FXRateCardModel.h"
#include "app/kit/cards/DashboardCard.h"

class QStackedWidget;

namespace kovalt {

class DSButton;
class KitLabel;
class SymbolLabel;

class FXRateCard : public DashboardCard {
    Q_OBJECT
public:
    explicit FXRateCard(FinanceStore& store, QWidget* parent = nullptr);

    FXRateCardModel& model() const { return *m_model; }

private:
    void sync();

    FXRateCardModel* m_model;
    KitLabel* m_source;
    KitLabel* m_time;
    SymbolLabel* m_errorMark;
    DSButton* m_refresh;
    QStackedWidget* m_content;
    QWidget* m_ratePage;
    KitLabel* m_rate;
    KitLabel* m_inverse;
    KitLabel* m_placeholder;
};

} // namespace kovalt
