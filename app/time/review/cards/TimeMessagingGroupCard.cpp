// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeMessagingGroupCard.h"

#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/cards/TimeCardButtons.h"

namespace kovalt {

namespace {

// Assembles a review card for one group of messaging segments: a note field, a grid with a tinted
// button per choice, and a delete. The constructor does all the wiring, and the clicks hand the
// stored group to the shared actions object, which carries out the work.
constexpr int kMessagingColumn = 128;
constexpr double kMessagingChoiceOpacity = 0.88;

} // namespace

// The title and the time line are computed for the base class before the group is moved into
// m_group.
TimeMessagingGroupCard::TimeMessagingGroupCard(TimeReviewGroupActions& actions, TimeAmbiguousMessagingGroup group,
                                               bool showsDate, QWidget* parent)
    : TimeReviewGroupCard(
          actions, [] { return std::pair{withAlpha(DSColor::indigo(), 0.08), withAlpha(DSColor::indigo(), 0.24)}; },
          QStringLiteral("bubble.left.and.bubble.right"), messagingGroupTitle(group),
          reviewGroupTimeLine(group.entries, showsDate), parent),
      m_group(std::move(group))
{
    setObjectName(QStringLiteral("timeMessagingGroupCard"));
    addNote(QStringLiteral("补一句：这段聊天主要在处理什么？"), messagingNoteKey(m_group));
    TimeActionGrid* grid = addGrid(kMessagingColumn);
    for (const TimeReviewGroupChoice& choice : TimeReviewGroupChoice::messaging()) {
        // Each button takes its tint from its own choice, so the colours tell the categories
        // apart.
        auto* button = tintedCapsule(choice.label, AnalysisPalette::dim(choice.dim), kMessagingChoiceOpacity,
                                     kButtonPadding, this);
        addButton(grid, button, QStringLiteral("reviewGroupChoice_") + choice.label);
        connect(button, &QAbstractButton::clicked, this,
                [this, choice] { this->actions().chooseMessaging(m_group, choice); });
    }
    // The key can be computed once because m_group stays as it is after construction; the lambda
    // keeps its own copy, while the entries are read from the member when asked for.
    const QString key = messagingDeleteKey(m_group);
    addDelete(grid, QStringLiteral("删除误记"), [key] { return key; }, [this] { return m_group.entries; },
              &TimeReviewGroupActions::skipAmbiguousMessagingGroup, QStringLiteral("准备删除这些通讯误记"),
              QStringLiteral("再次点击会删除这些通讯记录"));
    refresh();
}

} // namespace kovalt
