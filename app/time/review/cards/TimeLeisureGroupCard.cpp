// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeLeisureGroupCard.h"

#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/cards/TimeCardButtons.h"

namespace kovalt {

namespace {

// Wide enough for "确认删除" beside its symbol.
constexpr int kLeisureGroupColumn = 108;
constexpr double kLeisureChoiceOpacity = 0.88;

// Asks the palette on each call, so the card's colour lambda gets the current tint whenever it
// runs.
QColor leisureTint()
{
    return AnalysisPalette::dim(QStringLiteral("消遣"));
}

} // namespace

// The base class is built before m_group, so the title and the time line read the group before it
// is moved away. After that, m_group is the copy that the click handlers and the delete lambdas
// use.
TimeLeisureGroupCard::TimeLeisureGroupCard(TimeReviewGroupActions& actions, TimeLeisureReviewGroup group, bool showsDate,
                                           QWidget* parent)
    : TimeReviewGroupCard(
          actions, [] { return std::pair{withAlpha(leisureTint(), 0.08), withAlpha(leisureTint(), 0.24)}; },
          QStringLiteral("play.rectangle"), leisureGroupTitle(group), reviewGroupTimeLine(group.entries, showsDate),
          parent),
      m_group(std::move(group))
{
    setObjectName(QStringLiteral("timeLeisureGroupCard"));
    m_hint = addLine(QString(), DSColor::warning, "reviewGroupHintLabel");
    addNote(QStringLiteral("补一句：这段消遣具体是什么？"), leisureNoteKey(m_group));
    TimeActionGrid* grid = addGrid(kLeisureGroupColumn);
    for (const TimeReviewGroupChoice& choice : TimeReviewGroupChoice::leisure()) {
        auto* button = tintedCapsule(choice.label, leisureTint(), kLeisureChoiceOpacity, kButtonPadding, this);
        addButton(grid, button, QStringLiteral("reviewGroupChoice_") + choice.label);
        // The choice is captured by value because the click comes long after the loop's reference
        // has ended.
        connect(button, &QAbstractButton::clicked, this, [this, choice] {
            this->actions().confirmLeisureReviewGroup(m_group, choice.label, choice.restQuality);
        });
    }
    // Which delete shows follows the capture agent's reading, so each refresh asks again.
    const auto button = [this] { return leisureDeleteButton(m_group, leisureMistakeEntries(host(), m_group)); };
    // Both lambdas work out the button anew when called, so the key and the entries follow the
    // current reading. With no delete on offer they give an empty key and an empty list. The texts
    // are left empty here because refreshKind fills them in.
    m_delete = addDelete(
        grid, QString(), [button] { return button() ? button()->key : QString(); },
        [button] { return button() ? button()->entries : std::vector<TimeEntry>{}; },
        &TimeReviewGroupActions::skipLeisureReviewGroup, QString(), QString());
    // The first refresh comes last because refreshKind writes to m_hint and m_delete, which must
    // exist by then.
    refresh();
}

// Decides the hint and the delete separately, so one can show without the other.
void TimeLeisureGroupCard::refreshKind()
{
    const std::optional<QString> hint = leisureMistakeHint(host(), m_group);
    m_hint->setText(hint.value_or(QString()));
    m_hint->setVisible(hint.has_value());
    const std::optional<TimeLeisureDeleteButton> button =
        leisureDeleteButton(m_group, leisureMistakeEntries(host(), m_group));
    m_delete->setVisible(button.has_value());
    // Leaves before the empty optional is read; the hidden button just keeps its old text.
    if (!button)
        return;
    // Arming is looked up under the key of the button as it is now, and that one answer picks the
    // text, the accessible name and the tooltip, so the three agree.
    const bool armed = host().isArmed(button->key);
    m_delete->setText(armed ? QStringLiteral("确认删除") : button->idleText);
    m_delete->setAccessibleName(m_delete->text());
    m_delete->setToolTip(plainToolTip(armed ? button->armedTooltip : button->tooltip));
}

} // namespace kovalt
