// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePendingPromptSheet.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeBanners.h"
#include "app/time/capture/TimeCaptureHealthBanner.h"
#include "app/time/review/cards/TimeConfirmCard.h"
#include "app/time/review/cards/TimeRecommendedBatchCard.h"
#include "app/time/review/cards/TimeReviewGroupCard.h"
#include "app/time/review/prompt/TimePromptSingleCard.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace kovalt {

namespace {

using PromptScope = TimePendingPromptSheetPageModel::PromptScope;

// The cards before the first group card in the queue column: backlog card, heading, two empty panels.
constexpr int kSheetQueueFixedRows = 4;
// A long list opens with the cards that fill the tallest sheet and grows by a screenful as it is
// scrolled: making and laying out two hundred cards would hold the sheet's first paint.
constexpr int kCardsAtFirst = 12;
// With 30 cards listed, the limit goes 12, 24, 36, and the last step brings the remaining 6.
constexpr int kCardsMore = 12;

QScrollArea* sheetScrollArea(const char* objectName, bool horizontal)
{
    auto* scroll = scrollingPage(nullptr, horizontal ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    scroll->setObjectName(QString::fromLatin1(objectName));
    return scroll;
}

//! A row inset 20 on the sides with `bottom` below and `top` above.
QWidget* sheetInsetRow(QWidget* content, int top, int bottom)
{
    // The margins belong to the row, so callers hide the row rather than its content: that takes
    // the spacing away too and leaves no gap.
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(ds::spacingColumn, top, ds::spacingColumn, bottom);
    layout->addWidget(content);
    return row;
}

} // namespace

// Builds the fixed widgets once, top to bottom in screen order, and leaves texts, visibility and
// cards to refresh(), which then runs on each `changed` of the model. The closing refresh() has to
// stay last, as it touches widgets from all the build functions. The model is not owned here.
TimePendingPromptSheet::TimePendingPromptSheet(TimePendingPromptSheetPageModel& model, QWidget* parent)
    : QWidget(parent), m_model(&model), m_cardLimit(kCardsAtFirst)
{
    setObjectName(QStringLiteral("timePendingPromptSheet"));
    setMinimumSize(kMinimumSize);
    auto* body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(buildHeader());
    body->addWidget(buildLines());
    body->addWidget(new Hairline(this));
    // The labels start empty because they come from the model's scopeTitle(); refresh() sets them
    // anew each time.
    m_scopes = new SegmentedPill({{QString(), QVariant::fromValue(int(PromptScope::Today))},
                                  {QString(), QVariant::fromValue(int(PromptScope::History))}},
                                 QVariant::fromValue(int(model.sheet().promptScope())));
    m_scopes->setObjectName(QStringLiteral("promptScopePicker"));
    m_scopes->setAccessibleName(QStringLiteral("查看范围"));
    connect(m_scopes, &SegmentedPill::selectionChanged, &model,
            [m = &model](const QVariant& value) { m->setScope(PromptScope(value.toInt())); });
    auto* pickerRow = new QWidget;
    auto* picker = new QHBoxLayout(pickerRow);
    picker->setContentsMargins(ds::spacingColumn, ds::spacing, ds::spacingColumn, 0);
    picker->addWidget(m_scopes);
    picker->addStretch(1);
    body->addWidget(pickerRow);
    body->addWidget(buildQueue(), 1);
    connect(&model, &TimePendingPromptSheetPageModel::changed, this, &TimePendingPromptSheet::refresh);
    refresh();
}

// Opens the sheet in a window-modal dialog and returns at once, without waiting for the user. The
// dialog deletes itself when it closes, so the returned pointer dangles afterwards unless the
// caller guards it. The sheet goes with the dialog, while the model stays the caller's. Without a
// parent the dialog has no owner window.
QDialog* TimePendingPromptSheet::present(TimePendingPromptSheetPageModel& model, QWidget* parent)
{
    auto* dialog = new QDialog(parent ? parent->window() : nullptr);
    dialog->setObjectName(QStringLiteral("timePendingPromptDialog"));
    dialog->setWindowTitle(QStringLiteral("确认刚捕获的时间"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setMinimumSize(kMinimumSize);
    dialog->resize(kRegularSize);
    fillWithWindowBackground(dialog);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new TimePendingPromptSheet(model, dialog));
    // Escape is the close button: the presenter hears of it before the dialog goes.
    connect(dialog, &QDialog::rejected, &model, [m = QPointer<TimePendingPromptSheetPageModel>(&model), dialog] {
        if (m && !dialog->property("dismissed").toBool())
            emit m->closeRequested();
    });
    // The property has to be set before reject(), because reject() emits `rejected` and the
    // handler above reads it. In the other order a dismissal asked for by the model would return
    // to it as closeRequested, as if the user had closed the window.
    connect(&model, &TimePendingPromptSheetPageModel::dismissRequested, dialog, [dialog] {
        dialog->setProperty("dismissed", true);
        dialog->reject();
    });
    dialog->open();
    return dialog;
}

QWidget* TimePendingPromptSheet::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("promptHeader"));
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(ds::marginSheet);
    column->setSpacing(ds::spacing);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(ds::spacing);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(ds::spacingHairline);
    auto* title = new KitLabel(QStringLiteral("确认刚捕获的时间"), Fonts::ui(ds::fontTitle, QFont::Bold), DSColor::gray900);
    title->setObjectName(QStringLiteral("promptTitle"));
    // Minimum makes the title's size hint its least width, so the buttons beside it cannot squeeze
    // it.
    title->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    titles->addWidget(title);
    m_summary = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray400);
    m_summary->setObjectName(QStringLiteral("promptCountSummary"));
    m_summary->setWordWrap(true);
    titles->addWidget(m_summary);
    titleRow->addLayout(titles, 1);
    DSButton* snooze = DSButton::ghost(QStringLiteral("24h 后提醒"), DSColor::gray500);
    snooze->setObjectName(QStringLiteral("promptSnoozeButton"));
    snooze->setToolTip(QStringLiteral("同一批待确认记录 24 小时内不再弹出"));
    connect(snooze, &QAbstractButton::clicked, m_model, &TimePendingPromptSheetPageModel::snooze);
    titleRow->addWidget(snooze, 0, Qt::AlignVCenter);
    DSButton* close = DSButton::icon(QStringLiteral("xmark"), 32);
    close->setObjectName(QStringLiteral("promptCloseButton"));
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setToolTip(QStringLiteral("先关闭这次弹窗，约 10 分钟后再提醒"));
    connect(close, &QAbstractButton::clicked, m_model, &TimePendingPromptSheetPageModel::close);
    titleRow->addWidget(close, 0, Qt::AlignVCenter);
    column->addLayout(titleRow);

    m_recommended = new TimeRecommendedBatchCard;
    connect(m_recommended, &TimeRecommendedBatchCard::pressed, m_model,
            &TimePendingPromptSheetPageModel::pressRecommended);
    column->addWidget(m_recommended);

    QScrollArea* strip = sheetScrollArea("promptBatchRow", true);
    auto* buttons = new QWidget;
    m_batchButtons = new QHBoxLayout(buttons);
    m_batchButtons->setContentsMargins(0, 0, 0, 0);
    m_batchButtons->setSpacing(ds::spacingSmall);
    // This stretch stays the last item: refreshBatchRow() clears everything but it and inserts the
    // buttons ahead of it, which keeps them to the left.
    m_batchButtons->addStretch(1);
    strip->setWidget(buttons);
    // Two handles to one strip: m_batchRow is the scroll area that is shown, hidden and given its
    // height, m_batchStrip the content whose size hint supplies that height.
    m_batchRow = strip;
    m_batchStrip = buttons;
    column->addWidget(strip);
    return header;
}

QWidget* TimePendingPromptSheet::buildLines()
{
    auto* lines = new QWidget;
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Error and notice share one inset row, so refresh() can hide the row and its bottom margin
    // together when there is neither.
    auto* status = new QWidget;
    auto* statusColumn = new QVBoxLayout(status);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    m_error = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::expense);
    m_error->setObjectName(QStringLiteral("promptBatchError"));
    m_error->setWordWrap(true);
    statusColumn->addWidget(m_error);
    m_notice = new QWidget;
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(ds::spacingTight);
    noticeRow->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), ds::fontCaption, DSColor::success));
    m_noticeText = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::success);
    m_noticeText->setObjectName(QStringLiteral("promptBatchNotice"));
    m_noticeText->setWordWrap(true);
    noticeRow->addWidget(m_noticeText, 1);
    statusColumn->addWidget(m_notice);
    m_statusLine = sheetInsetRow(status, 0, ds::spacingSmall);
    column->addWidget(m_statusLine);

    m_health = new TimeCaptureHealthBanner;
    m_health->setObjectName(QStringLiteral("promptHealthBanner"));
    m_healthRow = sheetInsetRow(m_health, 0, ds::spacingSmall);
    column->addWidget(m_healthRow);
    return lines;
}

QWidget* TimePendingPromptSheet::buildBacklogCard()
{
    auto* button = new PlainRowButton;
    button->setObjectName(QStringLiteral("promptHistoryBacklog"));
    button->setFill(DSColor::gray100, ds::radiusField);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(ds::marginCard);
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new SymbolLabel(QStringLiteral("archivebox"), ds::fontSmall, DSColor::gray700));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingHairline);
    texts->addWidget(new KitLabel(QStringLiteral("历史 backlog"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray700));
    m_backlogSubtitle = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray400);
    m_backlogSubtitle->setObjectName(QStringLiteral("promptBacklogSubtitle"));
    m_backlogSubtitle->setWordWrap(true);
    texts->addWidget(m_backlogSubtitle);
    row->addLayout(texts, 1);
    m_backlogCount = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_backlogCount->setObjectName(QStringLiteral("promptBacklogCount"));
    row->addWidget(m_backlogCount);
    connect(button, &QAbstractButton::clicked, m_model, [this] {
        // The card hides with the today scope. Its focus goes to the picker, not on to the first
        // card of the list, which would scroll the new list away from its top.
        m_scopes->setFocus(Qt::OtherFocusReason);
        // Declared ahead of setScope(): refresh() asks AnimatedChange::current() for the curve and
        // crossfades only when it finds one and the scope differs. A switch made with no current
        // change swaps the lists at once.
        const AnimatedChange change(MotionCurve::easeOut(0.18));
        m_model->setScope(PromptScope::History);
    });
    m_backlog = button;
    return button;
}

QWidget* TimePendingPromptSheet::buildQueue()
{
    QScrollArea* scroll = sheetScrollArea("promptQueueScroll", false);
    auto* column = new QWidget;
    m_queue = new QVBoxLayout(column);
    m_queue->setContentsMargins(ds::marginSheet);
    m_queue->setSpacing(ds::spacing);
    // Rows 0 to 3 are the backlog card, the heading and the two empty panels, so the first card
    // goes in at index 4. Another fixed row here needs kSheetQueueFixedRows raised with it, or
    // cards would land among the fixed rows.
    m_queue->addWidget(buildBacklogCard());
    m_heading = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray400);
    m_heading->setObjectName(QStringLiteral("promptQueueHeading"));
    m_queue->addWidget(m_heading);
    m_todayEmpty = timeEmptyBox(QStringLiteral("今天没有新的待确认段"), QStringLiteral("历史数据来自旧采集逻辑，可稍后集中处理。"),
                              "promptTodayEmpty");
    m_queue->addWidget(m_todayEmpty);
    m_historyEmpty = timeEmptyBox(QStringLiteral("没有历史待确认段"), QStringLiteral("历史 backlog 清理完成后，这里会保持为空。"),
                                "promptHistoryEmpty");
    m_queue->addWidget(m_historyEmpty);
    // The stretch stays behind the cards, which are inserted before it, and keeps a short list
    // packed at the top.
    m_queue->addStretch(1);
    scroll->setWidget(column);
    m_queueScroll = scroll;
    m_queueFade = new Crossfade(scroll);
    // Two triggers are needed: the value changes when the user scrolls, the range when the layout
    // does, for example when cards fold away and the end comes near without any scrolling.
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TimePendingPromptSheet::showMoreCardsWhenNearTheEnd);
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &TimePendingPromptSheet::showMoreCardsWhenNearTheEnd);
    return scroll;
}

// Reads everything again from the model instead of tracking what changed, so it may run any number
// of times. The queue comes last, since it alone decides between a crossfade and a plain update.
void TimePendingPromptSheet::refresh()
{
    if (!m_model)
        return;
    const TimePendingPromptSheetPageModel& m = *m_model;
    const TimePendingPromptSheetModel& s = m.sheet();
    m_summary->setText(s.promptCountSummary());
    m_recommended->setVisible(m.showsRecommendedCard());
    // A hidden card keeps its last batch; it is filled again as soon as the model wants it shown.
    if (m.showsRecommendedCard())
        m_recommended->setBatch(s.recommended(), m.recommendedRemainingTitle(), m.isRecommendedArmed(),
                                s.isBatchConfirming());
    refreshBatchRow();

    const std::optional<QString> notice = m.statusNotice();
    m_error->setVisible(m.statusError().has_value());
    m_error->setText(m.statusError().value_or(QString()));
    m_notice->setVisible(notice.has_value());
    m_noticeText->setText(notice.value_or(QString()));
    m_statusLine->setVisible(m.statusError() || notice);
    m_healthRow->setVisible(m.showsHealthWarning());
    m_health->setHealth(s.agentHealth(), m.now());

    m_scopes->setLabels({m.scopeTitle(PromptScope::Today), m.scopeTitle(PromptScope::History)});
    // Without the blocker, a selection set from the model could come back through selectionChanged
    // as the user's choice and call setScope() in the middle of a refresh. It holds until the
    // function returns.
    const QSignalBlocker quiet(m_scopes);
    m_scopes->setSelection(QVariant::fromValue(int(s.promptScope())));
    // The backlog card's switch to the history crossfades from the one list to the other.
    const MotionCurve* switching = isVisible() ? AnimatedChange::current() : nullptr;
    // m_shownScope still names the list on screen here, because refreshQueue() is what updates it;
    // the comparison has to come before that call. Passing true keeps the old list's cards from
    // folding away one by one during the crossfade.
    if (switching && s.promptScope() != m_shownScope)
        m_queueFade->change([this] { refreshQueue(true); }, *switching);
    else
        refreshQueue();
}

void TimePendingPromptSheet::refreshBatchRow()
{
    m_batchRow->setVisible(m_model->showsBatchRow());
    std::vector<TimeBatchDeletionButton> buttons = m_model->deletions().buttons();
    const bool busy = m_model->sheet().isBatchConfirming();
    // The model may change for reasons that do not concern these buttons. Leaving them alone then
    // keeps their focus and hover state, and a press is not cut off by its button being replaced.
    if (buttons == m_shownDeletions && busy == m_shownBusy)
        return;
    clearLayout(m_batchButtons, {.keepLast = 1});
    m_shownDeletions = std::move(buttons);
    m_shownBusy = busy;
    int at = 0;
    for (const TimeBatchDeletionButton& b : m_shownDeletions) {
        // While a batch runs every button shows a spinner in place of its text.
        DSButton* button = DSButton::ghost(busy ? QString() : b.text, DSColor::gray500);
        button->setObjectName(QStringLiteral("promptDeletionButton"));
        button->setProperty("key", b.key);
        button->setToolTip(b.tooltip);
        button->setAccessibleName(b.text);
        // Armed, it shows in the expense colour, as the queue's does.
        button->setArmed(b.armed);
        button->setEnabled(!busy);
        if (busy) {
            auto* spin = new QHBoxLayout(button);
            spin->setContentsMargins(ds::margins(ds::spacingTight));
            spin->addWidget(new Spinner(12), 0, Qt::AlignCenter);
            // A spinner alone would leave the button very narrow; the minimum width keeps it about
            // the size of a button with text.
            button->setMinimumWidth(2 * ds::spacingColumn + ds::spacing);
        }
        // The kind is captured by value, because `b` refers into m_shownDeletions, which the next
        // rebuild replaces.
        connect(button, &QAbstractButton::clicked, m_model, [m = m_model, kind = b.kind] { m->deletions().press(kind); });
        m_batchButtons->insertWidget(at++, button);
        // Shown before the size hint is read below: a layout leaves hidden widgets out of its
        // hint, and the strip would come out too low.
        button->show();
    }
    // The strip scrolls sideways only: it is as tall as its buttons.
    m_batchRow->setFixedHeight(m_batchStrip->sizeHint().height());
}

// Returns the card kept under `key`, or makes one when there is none or the old widget has been
// deleted. A card thus carries its state, such as a half-made choice, from one refresh to the next
// for as long as its key stays the same.
QWidget* TimePendingPromptSheet::keptCard(const QString& key, const std::function<QWidget*()>& make)
{
    QPointer<QWidget>& card = m_cards[key];
    if (!card)
        card = make();
    return card;
}

// Brings the column in line with the model in four steps: collect the wanted cards up to the
// limit, add those that must outstay a reload, drop the cards no longer listed, then put the rest
// in order. Kept widgets are moved, not rebuilt. `crossfading` only turns off the folding of
// departing cards.
void TimePendingPromptSheet::refreshQueue(bool crossfading)
{
    TimePendingPromptSheetPageModel& m = *m_model;
    const TimePendingPromptSheetModel& s = m.sheet();
    const bool today = s.promptScope() == PromptScope::Today;
    const bool empty = today ? s.uniqueTodayEntries().empty() : s.uniqueHistoricalEntries().empty();
    m_backlog->setVisible(m.showsBacklogCard());
    m_backlogSubtitle->setText(m.historyBacklogSubtitle());
    m_backlogCount->setText(m.historyBacklogCount());
    // Taken before m_shownScope is updated, and needed again below: cards are held over only
    // within one list, never from today into the history or back.
    const bool sameScope = m_shownScope == s.promptScope();
    if (!sameScope) {
        m_shownScope = s.promptScope();
        m_queueScroll->verticalScrollBar()->setValue(0); // another list starts at its top
        m_cardLimit = kCardsAtFirst;
    }

    // Only the first m_cardLimit cards are made and shown; the cards past it keep their state
    // while their item stays listed, hidden until the list is scrolled that far.
    std::vector<QWidget*> shown;
    // Holds the keys of shown and unshown items alike; a card whose key is missing at the end is
    // dropped.
    std::set<QString> listed;
    m_unshownItems = 0;
    const auto want = [&](const QString& key, const std::function<QWidget*()>& make) -> QWidget* {
        // The key is noted before the limit is looked at, otherwise a card past the limit would
        // count as gone and lose its state.
        listed.insert(key);
        // With 30 items and a limit of 12, the first 12 get cards and the other 18 only raise
        // m_unshownItems, which tells showMoreCardsWhenNearTheEnd() that there is more.
        const bool inView = int(shown.size()) < m_cardLimit;
        const auto kept = m_cards.find(key);
        if (!inView) {
            ++m_unshownItems;
            if (kept != m_cards.end() && kept->second)
                kept->second->hide();
            // A hidden card is still handed back so that the caller can update its input; an item
            // that never had a card gives null, which the cast below passes over.
            return kept != m_cards.end() ? kept->second.data() : nullptr;
        }
        QWidget* card = keptCard(key, make);
        shown.push_back(card);
        return card;
    };
    if (!empty) {
        for (const TimePendingReviewGroupItem& item : today ? s.todayReviewGroups() : s.historicalReviewGroups()) {
            // The members are part of the key: a group that changed gets a card of its new members.
            const QString key = batchSkipKey(QStringLiteral("group-") + item.id(), item.entries()) +
                                (today ? QStringLiteral("-today") : QStringLiteral("-history"));
            want(key, [&] { return reviewGroupCard(m.actions(), item, !today); });
        }
        // Groups come first and use up the same limit: 5 groups leave room for 7 single cards at
        // the start.
        for (const TimeEntry& e : today ? s.visibleTodayEntries() : s.visibleHistoricalEntries()) {
            QWidget* card = want(QStringLiteral("entry-") + QString::number(e.id), [&] {
                return promptSheetSingleCard(m.store(), m.sheet(), m.cardInput(e));
            });
            // A kept card shows what is known now: categories may have come after it was made.
            if (auto* confirm = qobject_cast<TimeConfirmCard*>(card))
                confirm->setInput(m.cardInput(e));
        }
    }
    // A card whose confirmation is out, or that asks its rest-quality question, is one a reload no
    // longer lists: it stays where it was, before the card that followed it, until it is done.
    std::vector<QWidget*> held;
    // Walks the column as it was before this refresh. The stretch has no widget, hence the test of
    // `w`; a card that is already folding away has left m_cards and is not picked up again.
    for (int i = kSheetQueueFixedRows; sameScope && i < m_queue->count(); ++i) {
        QWidget* w = m_queue->itemAt(i)->widget();
        const auto kept = std::find_if(m_cards.begin(), m_cards.end(), [w](const auto& c) { return w && c.second == w; });
        if (kept != m_cards.end() && !listed.contains(kept->first) && staysThroughReload(w)) {
            listed.insert(kept->first);
            held.push_back(w);
        }
    }
    // Has to run while the column is still in its old order, before the loops below remove and
    // move cards, since a held card's place is told from its old neighbours.
    keepHeldInPlace(*m_queue, held, shown);
    // When the last entry is being confirmed the model may already report an empty list; the held
    // card keeps the heading up and the empty panel away until it is done.
    const bool none = empty && held.empty();
    m_heading->setVisible(!none);
    m_heading->setText(today ? QStringLiteral("今天") : QStringLiteral("历史待确认"));
    m_todayEmpty->setVisible(today && none);
    m_historyEmpty->setVisible(!today && none);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it->second && listed.contains(it->first)) {
            ++it;
            continue;
        }
        // A card that left fades and folds away over 0.2 s (ease-out), the cards below moving up.
        Reveal::foldAway(it->second, isVisible() && !crossfading ? MotionCurve::easeOut(0.2) : MotionCurve{});
        // The entry goes at once, while the widget may still be folding. If the same item returns
        // meanwhile, it gets a new card rather than the vanishing one.
        it = m_cards.erase(it);
    }
    // Each card right after the one before it: a folding card may still sit between them.
    for (int i = 0; i < int(shown.size()); ++i) {
        // With A at 4, a folding X at 5 and B at 6, B is expected at 5, so it moves there and X
        // slips to 6. A new card has index -1 and is simply inserted. The rows above `at` are
        // already settled, so a card to move lies further down and taking it out does not shift
        // `at`.
        const int at = i == 0 ? kSheetQueueFixedRows : m_queue->indexOf(shown[i - 1]) + 1;
        if (m_queue->indexOf(shown[i]) != at) {
            m_queue->removeWidget(shown[i]);
            m_queue->insertWidget(at, shown[i]);
        }
        // Also brings back cards that were hidden while they lay past the limit.
        shown[i]->show();
    }
    showMoreCardsWhenNearTheEnd();
}

// Adds a batch of cards when less than a screenful is left below the view. It runs after
// scrolling, after layout changes, after refreshQueue() and when the sheet is shown, and does
// nothing once all items have their cards.
void TimePendingPromptSheet::showMoreCardsWhenNearTheEnd()
{
    if (m_unshownItems == 0)
        return;
    // Queued: the scroll range is current only once the layout has taken in the cards shown.
    QMetaObject::invokeMethod(this, [this] {
        const QScrollBar* bar = m_queueScroll->verticalScrollBar();
        // Checked again because several calls may be queued and an earlier one may have shown the
        // rest. With a maximum of 3000 and a viewport 600 high, the list grows from a value of
        // 2400 on; a list too short to scroll has a maximum of 0 and grows at once.
        if (m_unshownItems == 0 || !m_queueScroll->isVisible() || bar->value() < bar->maximum() - m_queueScroll->viewport()->height())
            return;
        m_cardLimit += kCardsMore;
        // refreshQueue() ends by queuing this check again, so the list grows batch by batch, with
        // a return to the event loop in between, until a screenful lies below or nothing is left.
        refreshQueue();
    }, Qt::QueuedConnection);
}

void TimePendingPromptSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restore from the minimised state;
    // those do not count as a new appearance for the model.
    if (!event->spontaneous() && m_model)
        m_model->appear();
    // The queued check adds nothing while the sheet is hidden, so it is asked for again now.
    showMoreCardsWhenNearTheEnd();
}

void TimePendingPromptSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The counterpart of showEvent() under the same condition: minimising the window does not tell
    // the model that the sheet has gone.
    if (!event->spontaneous() && m_model)
        m_model->disappear();
}

} // namespace kovalt
