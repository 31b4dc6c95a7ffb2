// SPDX-License-Identifier: MIT
// The time section's day portrait: a header that steps between days, the load status, and the
// backend's analysis of the day as four cards (or the empty state before the first analysis),
// inside the section's frame. Timeline rows open in the entry editor.
#pragma once

#include "app/time/portrait/TimeDayPortraitModel.h"
#include "app/time/editor/TimeEntryEditor.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class DateStepper;
class EmptyStateCard;
class KitLabel;
class TimeSectionShell;
class TimeStatusBanner;

class TimeDayPortraitView : public QWidget {
    Q_OBJECT
public:
    explicit TimeDayPortraitView(AppState& app, TimeScreenContext context = {}, QWidget* parent = nullptr);

    TimeDayPortraitModel& model() const { return *m_model; }
    TimeSectionShell* shell() const { return m_shell; }
    //! The open entry editor, or null.
    TimeEntryEditor* editor() const { return m_editor; }
    void openEditor(const TimeEditorMode& mode);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildContent();
    QWidget* buildHeader();
    void refresh();
    void rebuildCards();

    TimeDayPortraitModel* m_model;
    TimeSectionShell* m_shell = nullptr;
    KitLabel* m_dayLabel = nullptr;
    DateStepper* m_days = nullptr;
    TimeStatusBanner* m_status = nullptr;
    QVBoxLayout* m_cardsSlot = nullptr;
    QWidget* m_cards = nullptr;
    QString m_cardsKey;
    EmptyStateCard* m_empty = nullptr;
    QPointer<TimeEntryEditor> m_editor;
};

} // namespace kovalt
