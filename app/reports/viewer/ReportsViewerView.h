// SPDX-License-Identifier: MIT
// The report viewer: the period picker, the header's spinner, the "财务" and "时间" detail buttons
// and the regenerate button; the period navigation (previous, menu, next, jump) or the range row
// of a custom period; and below the report, the error with "重试", a spinner or "…". It loads
// each time it comes on screen, starting again from its initial period; a window restored from
// the taskbar shows it as it was left.
#pragma once

#include "app/reports/viewer/ReportsViewerModel.h"

#include <QWidget>

#include <vector>

class QAbstractButton;
class QCalendarWidget;
class QDateEdit;
class QFrame;
class QMenu;
class QStackedWidget;

namespace kovalt {

class CapsuleButton;
class DSButton;
class DateStepper;
class HtmlView;
class KitLabel;
class RangePill;
class SegmentedPill;
namespace login {
class SymbolButton;
}

class ReportsViewerView : public QWidget {
    Q_OBJECT
public:
    //! `app` takes the detail buttons' analysis jumps; without it they are not shown.
    ReportsViewerView(ReportsStore& store, const QString& initialPeriod, const Clock& clock, const QTimeZone& zone,
                      AppState* app = nullptr, QWidget* parent = nullptr);

    ReportsViewerModel& model() { return m_model; }
    SegmentedPill* periodPicker() const { return m_periods; }
    QWidget* refreshSpinner() const { return m_refreshing; }
    login::SymbolButton* regenerateButton() const { return m_regenerate; }
    QWidget* customRow() const { return m_customRow; }
    //! The period navigation: previous chip, period menu, next chip (only while a later period may
    //! be shown) and the jump chip.
    QWidget* navRow() const { return m_navRow; }
    QAbstractButton* previousChip() const;
    CapsuleButton* periodMenuButton() const { return m_menuButton; }
    QMenu* periodMenu() const { return m_menu; }
    QAbstractButton* nextChip() const;
    CapsuleButton* jumpChip() const { return m_jump; }
    //! The jump popover, its title and calendar.
    QFrame* jumpPopup() const { return m_jumpPopup; }
    KitLabel* jumpTitle() const { return m_jumpTitle; }
    QCalendarWidget* jumpCalendar() const { return m_calendar; }
    //! "财务" and "时间".
    CapsuleButton* financeButton() const { return m_finance; }
    CapsuleButton* timeButton() const { return m_time; }
    //! The chips in order: 7, 30 and 90 days.
    const std::vector<RangePill*>& chips() const { return m_chips; }
    QDateEdit* customStartPicker() const { return m_start; }
    QDateEdit* customEndPicker() const { return m_end; }
    //! The report's web view, in the content area while a report is shown.
    HtmlView* htmlView() const { return m_html; }
    QWidget* errorView() const { return m_error; }
    KitLabel* errorMessage() const { return m_errorMessage; }
    DSButton* retryButton() const { return m_retry; }
    QWidget* coldSpinner() const { return m_cold; }
    QWidget* idleView() const { return m_idle; }
    //! What the content area shows now.
    QWidget* content() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeNavRow();
    void fillPeriodMenu();
    void openJump();
    QWidget* makeErrorView();
    void sync();

    ReportsViewerModel m_model;
    SegmentedPill* m_periods;
    QWidget* m_refreshing;
    login::SymbolButton* m_regenerate;
    QWidget* m_customRow;
    QWidget* m_navRow;
    DateStepper* m_periodStepper;
    CapsuleButton* m_menuButton;
    QMenu* m_menu;
    CapsuleButton* m_jump;
    QFrame* m_jumpPopup;
    KitLabel* m_jumpTitle;
    QCalendarWidget* m_calendar;
    CapsuleButton* m_finance;
    CapsuleButton* m_time;
    std::vector<RangePill*> m_chips;
    QDateEdit* m_start;
    QDateEdit* m_end;
    QStackedWidget* m_content;
    HtmlView* m_html;
    QWidget* m_error;
    KitLabel* m_errorMessage;
    DSButton* m_retry;
    QWidget* m_cold;
    QWidget* m_idle;
};

} // namespace kovalt
