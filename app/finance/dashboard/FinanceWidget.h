// SPDX-License-Identifier: MIT
// The dashboard's "今日财务" card.
#pragma once

#include "app/finance/dashboard/FinanceWidgetModel.h"
#include "app/kit/cards/DashboardCard.h"

class QVBoxLayout;

namespace kovalt {

class DSButton;
class KitLabel;

class FinanceWidget : public DashboardCard {
    Q_OBJECT
public:
    explicit FinanceWidget(AppState& app, const Clock* clock = nullptr, QWidget* parent = nullptr);

    FinanceWidgetModel& model() const { return *m_model; }
    void setRefreshTrigger(int trigger) { m_model->setRefreshTrigger(trigger); }
    //! The header's warning symbol, shown after a failed refresh.
    QWidget* errorMark() const { return m_errorMark; }
    DSButton* refreshButton() const { return m_refresh; }

private:
    void rebuild();

    FinanceWidgetModel* m_model;
    KitLabel* m_date;
    QWidget* m_errorMark;
    DSButton* m_refresh;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace kovalt
