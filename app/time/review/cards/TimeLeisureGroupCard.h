// SPDX-License-Identifier: MIT
// Segments of one leisure application: how the time went (没忍住, 主动休息, 只确认) and, while the
// user is away with that application in front, a hint and a delete of the likely mistakes.
#pragma once

#include "app/time/review/cards/TimeReviewGroupCard.h"

namespace kovalt {

class KitLabel;
class CapsuleButton;

class TimeLeisureGroupCard final : public TimeReviewGroupCard {
    Q_OBJECT
public:
    TimeLeisureGroupCard(TimeReviewGroupActions& actions, TimeLeisureReviewGroup group, bool showsDate, QWidget* parent = nullptr);

private:
    void refreshKind() override;

    TimeLeisureReviewGroup m_group;
    KitLabel* m_hint;
    CapsuleButton* m_delete;
};

} // namespace kovalt
