// SPDX-License-Identifier: MIT
// The time section's month page: the month's tiles, a heat map of its days and the category share.
#pragma once

#include "app/time/period/TimePeriodPage.h"

namespace kovalt {

//! The weekday titles and one square per day, shaded by its minutes; today's is bordered.
class TimeHeatMap : public QWidget {
    Q_OBJECT
public:
    explicit TimeHeatMap(QWidget* parent = nullptr);
    void setCells(std::vector<TimeHeatCell> cells);
    const std::vector<TimeHeatCell>& cells() const { return m_cells; }
    //! The square of cell `index` in widget coordinates.
    QRectF cellRect(std::size_t index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double side(double width) const;
    int headerHeight() const;

    std::vector<TimeHeatCell> m_cells;
};

class TimeMonthView : public TimePeriodPage {
    Q_OBJECT
public:
    explicit TimeMonthView(AppState& app, TimeScreenContext context = {}, QWidget* parent = nullptr);
    TimeHeatMap* heatMap() const { return m_heatMap; }

protected:
    void refreshPeriod() override;

private:
    TimeHeatMap* m_heatMap = nullptr;
};

} // namespace kovalt
