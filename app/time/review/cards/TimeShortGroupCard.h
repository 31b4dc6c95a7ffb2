// SPDX-License-Identifier: MIT
// Fragments under 5 minutes settled as one item, with or without their suggested category.
#pragma once

#include "app/time/review/cards/TimeReviewGroupCard.h"

namespace kovalt {

class TimeShortGroupCard final : public TimeReviewGroupCard {
    Q_OBJECT
public:
    TimeShortGroupCard(TimeReviewGroupActions& actions, TimeShortReviewGroup group, bool showsDate, QWidget* parent = nullptr);

private:
    TimeShortReviewGroup m_group;
};

} // namespace kovalt
