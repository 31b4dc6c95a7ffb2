// SPDX-License-Identifier: MIT
// The dashboard's "今日时间" card: header with the Melbourne date and the reload button, then either
// today's confirmed time (push rate and activity rows) or the pending preview, with the capture
// health warning and the live capture line on top. Presents its own prompt sheet.
#pragma once

#include "app/kit/cards/DashboardCard.h"
#include "app/time/dashboard/TimeWidgetModel.h"


class QVBoxLayout;

namespace kovalt {

class DSButton;
class KitLabel;

class TimeWidget : public DashboardCard {
    Q_OBJECT
public:
    //! The card's width in the dashboard column.
    static constexpr int kWidth = 336;

    explicit TimeWidget(AppState& app, TimeWidgetOptions options = {}, QWidget* parent = nullptr);

    TimeWidgetModel& model() const { return *m_model; }
    void setRefreshTrigger(std::int64_t trigger) { m_model->setRefreshTrigger(trigger); }
    //! The header's warning symbol, shown after a failed reload.
    QWidget* errorMark() const { return m_errorMark; }
    DSButton* refreshButton() const { return m_refresh; }
    KitLabel* dateLabel() const { return m_date; }

private:
    void rebuild();
    void presentPromptSheet();

    TimeWidgetModel* m_model;
    KitLabel* m_date;
    QWidget* m_errorMark;
    DSButton* m_refresh;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace kovalt
