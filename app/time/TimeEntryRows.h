// SPDX-License-Identifier: MIT
// The two list rows of the time timelines: an ordinary entry and an entry recorded while the user
// was away from the screen. Each is one button; the click's meaning is the caller's.
#pragma once

#include "app/time/TimeChartsModel.h"

#include <QAbstractButton>

namespace kovalt {

//! Category stripe, activity, range and category, duration; a selection mark while selecting.
class TimeEntryRow : public QAbstractButton {
    Q_OBJECT
public:
    TimeEntryRow(TimeEntry entry, std::optional<TimeCategory> category, bool isSpillover, bool isSelecting,
                 bool isSelected, std::optional<double> dayPortionMinutes, QWidget* parent = nullptr);
    const TimeEntryRowTexts& texts() const { return m_texts; }
    //! Started the day before: drawn with the "昨" badge.
    bool isSpillover() const { return m_isSpillover; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimeEntryRowTexts m_texts;
    std::optional<TimeCategory> m_category;
    bool m_isSpillover;
    bool m_isSelecting;
    bool m_isSelected;
};

//! Start and end, confirmation dot, activity with its duration, place, and "待确认".
class OffscreenTimelineRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit OffscreenTimelineRow(const TimeEntry& entry, QWidget* parent = nullptr);
    const OffscreenRowTexts& texts() const { return m_texts; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OffscreenRowTexts m_texts;
};

} // namespace kovalt
