// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeShortGroupCard.h"

#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/cards/TimeCardButtons.h"

namespace kovalt {

namespace {

// Builds the card for a group of short fragments: an explanation, a note and one or two confirming
// buttons, all laid out and refreshed by the base class.
constexpr int kShortGroupColumn = 112;

} // namespace

// The base is initialised before m_group, so the title and time line are read from `group` while
// it is still intact; only then is it moved.
TimeShortGroupCard::TimeShortGroupCard(TimeReviewGroupActions& actions, TimeShortReviewGroup group, bool showsDate,
                                       QWidget* parent)
    : TimeReviewGroupCard(
          actions, [] { return std::pair{withAlpha(DSColor::gray100(), 0.72), DSColor::gray200()}; },
          QStringLiteral("square.stack.3d.up"), shortGroupTitle(group), reviewGroupTimeLine(group.entries, showsDate),
          parent),
      m_group(std::move(group))
{
    setObjectName(QStringLiteral("timeShortGroupCard"));
    addLine(shortExplanation(m_group), DSColor::gray500, "reviewGroupExplanationLabel");
    addNote(QStringLiteral("补一句：这些零碎片段合起来是什么？"), shortNoteKey(m_group));
    TimeActionGrid* grid = addGrid(kShortGroupColumn);
    auto* main = outlinedCapsule(shortMainTitle(m_group), [] { return DSColor::income(); },
                                 QStringLiteral("checkmark.circle"), kButtonPadding, this);
    addButton(grid, main, QStringLiteral("reviewGroupMainButton"));
    // `this->` is needed because the constructor's parameter hides the actions() method. The flag
    // true applies the suggestion, and false only confirms.
    connect(main, &QAbstractButton::clicked, this, [this] { this->actions().confirmShortReviewGroup(m_group, true); });
    // Without a suggested category there is nothing to decline, so the main button stands alone.
    if (m_group.category) {
        auto* confirmOnly = neutralCapsule(QStringLiteral("只确认"), kButtonPadding, this);
        confirmOnly->setToolTip(plainToolTip(QStringLiteral("只标记为已确认，不套用建议分类")));
        addButton(grid, confirmOnly, QStringLiteral("reviewGroupConfirmOnlyButton"));
        connect(confirmOnly, &QAbstractButton::clicked, this,
                [this] { this->actions().confirmShortReviewGroup(m_group, false); });
    }
    // Comes last so that the note and buttons built above take part in the first refresh.
    refresh();
}

} // namespace kovalt
