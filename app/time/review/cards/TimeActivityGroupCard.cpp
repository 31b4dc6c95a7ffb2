// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeActivityGroupCard.h"

#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/cards/TimeCardButtons.h"

namespace kovalt {

namespace {

// Builds the card that lets the user judge a group of adjacent segments as one activity, on top of
// the frame, grid and delete handling of TimeReviewGroupCard. The constructor does all the work:
// it adds an explanation and a note, then fills a grid with an optional suggestion, the fixed
// choices, a confirm-only button and a delete. The choice buttons pass the stored group to a
// method of TimeReviewGroupActions, so the card itself applies no decision.
constexpr double kActivityChoiceOpacity = 0.88;

} // namespace

// The base is initialised before m_group, so `group` is still whole when the title and time line
// are made from it. After that it has been moved from, and the body has to use m_group.
TimeActivityGroupCard::TimeActivityGroupCard(TimeReviewGroupActions& actions, TimeActivityReviewGroup group,
                                             bool showsDate, QWidget* parent)
    : TimeReviewGroupCard(
          actions, [] { return std::pair{withAlpha(DSColor::indigo(), 0.08), withAlpha(DSColor::indigo(), 0.24)}; },
          QStringLiteral("rectangle.3.group"), activityGroupTitle(group), reviewGroupTimeLine(group.entries, showsDate),
          parent),
      m_group(std::move(group))
{
    setObjectName(QStringLiteral("timeActivityGroupCard"));
    addLine(QStringLiteral("这些原始片段时间相邻、主应用一致，合并成一项判断。"), DSColor::gray500,
            "reviewGroupExplanationLabel");
    addNote(QStringLiteral("补一句：这段连续活动实际在做什么？"), activityNoteKey(m_group));
    // A Queue host gets columns of at least 128, any other kind 112.
    TimeActionGrid* grid = addGrid(host().hostKind() == TimeReviewHost::Kind::Queue ? kQueueColumnMinimum
                                                                                    : kSheetColumnMinimum);
    if (const std::optional<TimeCategory> suggestion = activitySuggestion(m_group)) {
        // The string is copied into the face's lambda because `suggestion` ends with this block,
        // while the face can be evaluated later.
        const QString dim = activitySuggestionDim(*suggestion);
        auto* button = outlinedCapsule(QStringLiteral("按建议：") + suggestion->name,
                                       [dim] { return AnalysisPalette::dim(dim); }, QStringLiteral("checkmark.circle"),
                                       kButtonPadding, this);
        addButton(grid, button, QStringLiteral("reviewGroupSuggestedButton"));
        // The constructor's parameter `actions` hides the method of the same name, so this-> is
        // needed to reach the method.
        connect(button, &QAbstractButton::clicked, this, [this] { this->actions().chooseActivitySuggestion(m_group); });
    }
    for (const TimeReviewGroupChoice& choice : TimeReviewGroupChoice::activity()) {
        // tintedCapsule takes a finished QColor, so this tint is resolved once, unlike the
        // suggestion's, which is looked up with each face.
        auto* button = tintedCapsule(choice.label, AnalysisPalette::dim(choice.dim), kActivityChoiceOpacity,
                                     kButtonPadding, this);
        addButton(grid, button, QStringLiteral("reviewGroupChoice_") + choice.label);
        connect(button, &QAbstractButton::clicked, this,
                [this, choice] { this->actions().chooseActivity(m_group, choice); });
    }
    auto* confirmOnly = neutralCapsule(QStringLiteral("只确认"), kButtonPadding, this);
    addButton(grid, confirmOnly, QStringLiteral("reviewGroupConfirmOnlyButton"));
    connect(confirmOnly, &QAbstractButton::clicked, this, [this] { this->actions().chooseActivityConfirmOnly(m_group); });
    const QString key = activityDeleteKey(m_group);
    // The key is computed once, while the entries are read on each call. Both describe the same
    // group as long as m_group does not change after construction.
    addDelete(grid, QStringLiteral("删除误记"), [key] { return key; }, [this] { return m_group.entries; },
              &TimeReviewGroupActions::skipLeisureReviewGroup, QString(), QString());
    // Comes last, so that the buttons added above exist when it runs.
    refresh();
}

} // namespace kovalt
