// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeOffscreenGroupCard.h"

#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/cards/OffscreenLabelSheet.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/time/review/cards/TimeCardButtons.h"

#include <QPointer>

namespace kovalt {

namespace {

// Wide enough for "确认删除" beside its symbol.
constexpr int kOffscreenGroupColumn = 108;

} // namespace

// The title and the time line are taken from the entries while the base class is built, before
// m_entries receives them by move. From then on, the labels, the delete and the label sheet all
// act on m_entries, so each covers the whole run.
TimeOffscreenGroupCard::TimeOffscreenGroupCard(TimeReviewGroupActions& actions, std::vector<TimeEntry> entries,
                                               bool showsDate, QWidget* parent)
    : TimeReviewGroupCard(
          actions,
          [] { return std::pair{withAlpha(DSColor::warning(), 0.08), withAlpha(DSColor::warning(), 0.24)}; },
          QStringLiteral("rectangle.stack"), offscreenGroupTitle(entries), reviewGroupTimeLine(entries, showsDate),
          parent),
      m_entries(std::move(entries))
{
    setObjectName(QStringLiteral("timeOffscreenGroupCard"));
    addNote(QStringLiteral("补一句：离屏时实际在做什么？"), offscreenNoteKey(m_entries));
    TimeActionGrid* grid = addGrid(kOffscreenGroupColumn);
    for (const TimeOffscreenQuickLabel& label : TimeOffscreenQuickLabel::batchLabels()) {
        auto* chip = neutralCapsule(label.activity, kButtonPadding, this);
        addButton(grid, chip, QStringLiteral("reviewGroupChoice_") + label.activity);
        // The chip keeps its own copy of the label, while the entries are read from the card at
        // the click.
        connect(chip, &QAbstractButton::clicked, this,
                [this, label] { this->actions().chooseOffscreenLabel(m_entries, label); });
    }
    // The run stays the same for the card's lifetime, so its delete key is computed once and
    // copied into the lambda.
    const QString key = offscreenDeleteKey(m_entries);
    addDelete(grid, QStringLiteral("删除离屏"), [key] { return key; }, [this] { return m_entries; },
              &TimeReviewGroupActions::skipOffscreenGroup, QStringLiteral("准备删除这一组相邻离屏记录"),
              QStringLiteral("再次点击会删除这一组相邻离屏记录"));
    auto* other = neutralCapsule(QStringLiteral("其他…"), kButtonPadding, this);
    other->setToolTip(plainToolTip(QStringLiteral("为这一组相邻离屏记录输入自定义活动")));
    addButton(grid, other, QStringLiteral("reviewGroupOtherButton"));
    connect(other, &QAbstractButton::clicked, this, &TimeOffscreenGroupCard::askCustomLabel);
    // Comes after the last button, so that the first refresh finds the card complete.
    refresh();
}

// Tells the host which run is being labelled, opens the sheet on an entry that stands for the run,
// and withdraws the run again when the sheet finishes. The typed label goes to the same actions
// object as the preset chips.
void TimeOffscreenGroupCard::askCustomLabel()
{
    const OffscreenGroupLabelTarget target{m_entries};
    // Set before the sheet opens, so the host knows the run for as long as the sheet is up.
    host().setCustomOffscreenGroup(target);
    // A label typed after the card went is dropped; the host forgets the run when the sheet closes.
    QPointer<TimeOffscreenGroupCard> card(this);
    OffscreenLabelSheet* sheet = OffscreenLabelSheet::present(this, target.displayEntry(), [card](const QString& label) {
        if (card)
            card->actions().chooseOffscreenCustom(card->m_entries, label);
    });
    // The host is tracked apart from the card because it may be destroyed while the sheet is still
    // open.
    QPointer<TimeReviewHost> owner(&host());
    // finished is emitted on accepting and on cancelling, so a cancelled sheet clears the run too.
    connect(sheet, &QDialog::finished, this, [owner] {
        if (owner)
            owner->setCustomOffscreenGroup(std::nullopt);
    });
}

} // namespace kovalt
