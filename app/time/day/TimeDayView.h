// SPDX-License-Identifier: MIT
// The time section's day page: a header that moves between days (arrows, a calendar popup,
// "今天", "录入", "刷新"), the load status, the pending card, three figure tiles, the 24-hour ring,
// the category shares and the timeline, inside the section's frame. Deletes are confirmed in
// message boxes; entries open in the entry editor.
#pragma once

#include "app/time/day/TimeDayViewModel.h"
#include "app/time/editor/TimeEntryEditor.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QFrame;
class QVBoxLayout;

namespace kovalt {

class DSButton;
class DateStepper;
class KitLabel;
class StatCard;
class TimeBreakdownSlot;
class TimeDayPendingCard;
class TimeDayTimelineCard;
class TimeRing;
class TimeSectionShell;
class TimeStatusBanner;

class TimeDayView : public QWidget {
    Q_OBJECT
public:
    explicit TimeDayView(AppState& app, TimeScreenContext context = {}, QWidget* parent = nullptr);

    TimeDayViewModel& model() const { return *m_model; }
    TimeSectionShell* shell() const { return m_shell; }
    //! The calendar popup of the date button (hidden until opened).
    QFrame* datePopup() const { return m_datePopup; }
    QCalendarWidget* calendar() const { return m_calendar; }
    //! The open delete question ("删除这条时间记录？" or "删除 N 条记录？"), or null.
    QMessageBox* deleteQuestion() const { return m_question && m_question->isVisible() ? m_question.data() : nullptr; }
    //! The open entry editor, or null.
    TimeEntryEditor* editor() const { return m_editor; }

    void openEditor(const TimeEditorMode& mode);
    void askDeleteOne(const TimeEntry& entry);
    void askDeleteSelected();
    void openDatePopup();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildHeader();
    QWidget* buildStats();
    QWidget* buildRingCard();
    void refresh();
    //! Opens the delete question titled `title`; `confirmed` runs on its destructive button.
    void ask(const QString& title, const QString& confirm, std::function<void()> confirmed);

    AppState& m_app;
    TimeDayViewModel* m_model;
    TimeSectionShell* m_shell = nullptr;
    KitLabel* m_todayLabel = nullptr;
    DSButton* m_dateButton = nullptr;
    DateStepper* m_days = nullptr;
    QFrame* m_datePopup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    TimeStatusBanner* m_status = nullptr;
    TimeDayPendingCard* m_pending = nullptr;
    StatCard* m_total = nullptr;
    StatCard* m_count = nullptr;
    StatCard* m_longest = nullptr;
    TimeRing* m_ring = nullptr;
    TimeBreakdownSlot* m_breakdown = nullptr;
    TimeDayTimelineCard* m_timeline = nullptr;
    QPointer<QMessageBox> m_question;
    QPointer<TimeEntryEditor> m_editor;
};

} // namespace kovalt
