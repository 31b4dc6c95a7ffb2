// SPDX-License-Identifier: MIT
// A run of raw segments of one main application: the suggested category, seven choices,
// "只确认" and a two-click delete. Its columns are narrower in the sheet than in the queue.
#pragma once

#include "app/time/review/cards/TimeReviewGroupCard.h"

namespace kovalt {

class TimeActivityGroupCard final : public TimeReviewGroupCard {
    Q_OBJECT
public:
    TimeActivityGroupCard(TimeReviewGroupActions& actions, TimeActivityReviewGroup group, bool showsDate, QWidget* parent = nullptr);
    static constexpr int kQueueColumnMinimum = 128;
    static constexpr int kSheetColumnMinimum = 112;

private:
    TimeActivityReviewGroup m_group;
};

} // namespace kovalt
