// SPDX-License-Identifier: MIT
// The time section's week page: the week's tiles, a bar per day, the category share and, when the
// backend has a trend for the week, its insight cards.
#pragma once

#include "app/time/period/TimePeriodPage.h"

class QHBoxLayout;

namespace kovalt {

class TimeWeekView : public TimePeriodPage {
    Q_OBJECT
public:
    explicit TimeWeekView(AppState& app, TimeScreenContext context = {}, QWidget* parent = nullptr);

protected:
    void refreshPeriod() override;

private:
    void rebuildBars();
    void rebuildInsights();

    QHBoxLayout* m_bars = nullptr;
    std::vector<TimeWeekDay> m_shownDays;
    QVBoxLayout* m_insights = nullptr;
    QString m_insightKey;
};

} // namespace kovalt
