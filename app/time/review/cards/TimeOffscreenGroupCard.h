// SPDX-License-Identifier: MIT
// A run of adjacent offscreen segments: one click per preset label confirms the whole run, "其他…"
// asks the label sheet for one of the user's own, and a two-click delete removes the run.
#pragma once

#include "app/time/review/cards/TimeReviewGroupCard.h"

namespace kovalt {

class TimeOffscreenGroupCard final : public TimeReviewGroupCard {
    Q_OBJECT
public:
    TimeOffscreenGroupCard(TimeReviewGroupActions& actions, std::vector<TimeEntry> entries, bool showsDate, QWidget* parent = nullptr);

private:
    void askCustomLabel();

    std::vector<TimeEntry> m_entries;
};

} // namespace kovalt
