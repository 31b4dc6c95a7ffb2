// SPDX-License-Identifier: MIT
// What the week and month pages share inside the section's frame: the header that steps between
// periods (with "本周"/"本月" and "刷新" at its trailing end), the load status, the three tiles and
// the category share. Each page adds its own chart card (and the week its insight cards).
#pragma once

#include "app/time/period/TimePeriodPageModel.h"

#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class DSButton;
class PageHeader;
class StatCard;
class TimeBreakdownSlot;
class TimeSectionShell;
class TimeStatusBanner;

class TimePeriodPage : public QWidget {
    Q_OBJECT
public:
    TimePeriodPageModel& model() const { return *m_model; }
    TimeSectionShell* shell() const { return m_shell; }
    PageHeader* header() const { return m_header; }

protected:
    TimePeriodPage(TimePeriodKind kind, AppState& app, const TimeScreenContext& context, QWidget* parent);
    //! Builds the page around `chartCard`; `extras` (may be null) follows the category share.
    void assemble(QWidget* chartCard, QVBoxLayout* extras);
    //! The page's own parts, after the shared ones took the model's state.
    virtual void refreshPeriod() = 0;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildStats();
    void refresh();

    TimePeriodPageModel* m_model;
    AppState& m_app;
    TimeScreenContext m_context;
    TimeSectionShell* m_shell = nullptr;
    PageHeader* m_header = nullptr;
    DSButton* m_currentButton = nullptr;
    TimeStatusBanner* m_status = nullptr;
    StatCard* m_total = nullptr;
    StatCard* m_average = nullptr;
    StatCard* m_active = nullptr;
    TimeBreakdownSlot* m_breakdown = nullptr;
};

} // namespace kovalt
