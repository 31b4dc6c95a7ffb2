// SPDX-License-Identifier: MIT
// The diet workbench's signals: the day's signal summary, its figures and flags, and what the
// signals are for.
#pragma once

#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/cards/TintedPanel.h"

namespace kovalt {

class TimeActionGrid;

//! A figure of the signal summary on its accent at 8 %.
class DietSignalMetric : public TintedPanel {
    Q_OBJECT
public:
    DietSignalMetric(const QString& label, const QString& value, const QString& unit, const DynamicColor& accent,
                     QWidget* parent = nullptr);
};

//! A flag line: its label beside a warning triangle while raised, a green check otherwise.
class DietFlagRow : public QWidget {
    Q_OBJECT
public:
    DietFlagRow(bool active, const QString& label, QWidget* parent = nullptr);
    bool isActive() const { return m_active; }

private:
    bool m_active;
};

//! The day's signal summary, when there is one, and what the signals are for.
class DietSignalSummaryView : public DietWorkspaceColumn {
    Q_OBJECT
public:
    explicit DietSignalSummaryView(QWidget* parent = nullptr);
    void setDashboard(const DietDashboardV2& dashboard) override;
    //! The metric grid of the summary card; null without a summary.
    TimeActionGrid* metricGrid() const { return m_grid; }

private:
    TimeActionGrid* m_grid = nullptr;
};

} // namespace kovalt
