// SPDX-License-Identifier: MIT
// Segments of one messaging application: six purposes, each confirming every segment in its
// category, and a two-click delete.
#pragma once

#include "app/time/review/cards/TimeReviewGroupCard.h"

namespace kovalt {

class TimeMessagingGroupCard final : public TimeReviewGroupCard {
    Q_OBJECT
public:
    TimeMessagingGroupCard(TimeReviewGroupActions& actions, TimeAmbiguousMessagingGroup group, bool showsDate, QWidget* parent = nullptr);

private:
    TimeAmbiguousMessagingGroup m_group;
};

} // namespace kovalt
