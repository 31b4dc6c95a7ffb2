// SPDX-License-Identifier: MIT
#include "app/time/review/queue/TimeConfirmQueueView.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeBanners.h"
#include "app/time/capture/TimeCaptureHealthBanner.h"
#include "app/time/review/cards/TimeConfirmCard.h"
#include "app/time/editor/TimeEntryEditor.h"
#include "app/time/review/cards/TimeOffscreenConfirmCard.h"
#include "app/time/review/queue/TimeQueueScopeButton.h"
#include "app/time/review/cards/TimeRecommendedBatchCard.h"
#include "app/time/review/cards/TimeReviewGroupCard.h"
#include "app/time/TimeSectionShell.h"
#include "core/appstate/AppState.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeStore.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

namespace {

constexpr double kQueueNoticeFill = 0.1;
constexpr double kQueueCapsuleFill = 0.12;
constexpr int kQueueEmptyPadding = 48;
//! A header button's spinner: a little over half the usual one.
constexpr int kQueueBusySpinnerSide = 10;

//! The scope strip scrolls sideways, with no bars.
QScrollArea* queueScopeStrip()
{
    // The strip starts without its content: buildContent() makes the row of scope buttons and
    // hands it over with setWidget().
    auto* scroll = scrollingPage(nullptr, Qt::ScrollBarAlwaysOff);
    scroll->setObjectName(QStringLiteral("queueScopeScroll"));
    return scroll;
}

} // namespace

// The initialiser list copies `healthFile` into the model before the body moves it into the
// shell's options, so both get the path. The order in the body matters too: buildContent()
// connects its widgets to m_model, and refresh() writes into widgets that buildContent() made, so
// the model comes first and the first refresh last.
TimeConfirmQueueView::TimeConfirmQueueView(AppState& app, TimeScreenContext context, QString healthFile, QWidget* parent)
    : QWidget(parent), m_model(new TimeConfirmQueuePageModel(app.time(), context.clock, healthFile, this))
{
    setObjectName(QStringLiteral("timeConfirmQueueView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TimeSectionShellOptions options;
    options.clock = context.clock;
    options.healthFile = std::move(healthFile);
    m_shell = new TimeSectionShell(app, buildContent(), std::move(options), this);
    outer->addWidget(m_shell);
    connect(m_model, &TimeConfirmQueuePageModel::changed, this, &TimeConfirmQueueView::refresh);
    refresh();
}

// Builds the fixed frame of the page once, with every text that depends on the queue left blank.
// The changing parts (deletion buttons, scope buttons, cards) are put into m_deletionRow,
// m_scopeRow and m_listLayout later by refresh(), which relies on these members being set here.
QWidget* TimeConfirmQueueView::buildContent()
{
    const auto [scroll, column] = timePageColumn(QStringLiteral("timeConfirmQueueScroll"), kColumnWidth);
    column->addWidget(buildHeader());
    QScrollArea* scopes = queueScopeStrip();
    auto* scopeStrip = new QWidget;
    m_scopeRow = new QHBoxLayout(scopeStrip);
    m_scopeRow->setContentsMargins(0, 0, 0, 0);
    m_scopeRow->setSpacing(ds::spacingSmall);
    // The strip has its layout by now, as QScrollArea requires before setWidget(); a layout added
    // afterwards would leave the content invisible. The row is still empty and gets its buttons
    // from refreshScopes().
    scopes->setWidget(scopeStrip);
    column->addWidget(scopes);
    column->addWidget(buildRecommendedCard());

    m_health = new TimeCaptureHealthBanner;
    m_health->setObjectName(QStringLiteral("queueHealthBanner"));
    column->addWidget(m_health);
    m_status = new TimeStatusBanner;
    m_status->setObjectName(QStringLiteral("timeStatusBanner"));
    // The banner's retry, the refresh button in the header and the end of an edit all take the
    // same way, startLoad(), so the newest-load rule covers them together.
    connect(m_status, &TimeStatusBanner::retry, m_model, &TimeConfirmQueuePageModel::startLoad);
    column->addWidget(m_status);

    m_notice = new TintedPanel;
    m_notice->setObjectName(QStringLiteral("queueNotice"));
    m_notice->setLook({DSColor::success, kQueueNoticeFill});
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(ds::margins(ds::spacing));
    noticeRow->setSpacing(ds::spacingCompact);
    noticeRow->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle.fill"), ds::fontCaption, DSColor::success));
    m_noticeText = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::success);
    m_noticeText->setObjectName(QStringLiteral("queueNoticeText"));
    m_noticeText->setWordWrap(true);
    noticeRow->addWidget(m_noticeText, 1);
    column->addWidget(m_notice);

    column->addWidget(buildEmptyState());
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("queueList"));
    m_listFade = new Crossfade(m_list);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(ds::spacing);
    m_listHeader = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray400);
    m_listHeader->setObjectName(QStringLiteral("queueListHeader"));
    // The first of three fixed items in m_listLayout: this header at index 0 and the two empty
    // boxes at 1 and 2. refreshList() places its cards from index 3 on, so a fixed widget added or
    // removed here has to change that number as well.
    m_listLayout->addWidget(m_listHeader);
    m_todayEmpty = timeEmptyBox(QStringLiteral("今天没有新的待确认段"), QStringLiteral("历史数据来自旧采集逻辑，可稍后集中处理。"),
                            "queueTodayEmpty");
    m_listLayout->addWidget(m_todayEmpty);
    m_historyEmpty = timeEmptyBox(QStringLiteral("没有历史待确认段"), QStringLiteral("历史 backlog 清理完成后，这里会保持为空。"),
                              "queueHistoryEmpty");
    m_listLayout->addWidget(m_historyEmpty);
    column->addWidget(m_list);
    // Takes up the spare height, so a short queue stays at the top of the page.
    column->addStretch(1);
    return scroll;
}

// Returns one widget with two rows: the titles with the count capsule, and the actions below them.
// The capsule is kept in m_capsule because refresh() hides it while nothing is pending.
QWidget* TimeConfirmQueueView::buildHeader()
{
    auto* capsule = new TintedPanel;
    capsule->setObjectName(QStringLiteral("queueCountCapsule"));
    capsule->setLook({DSColor::warning, kQueueCapsuleFill});
    auto* capsuleRow = new QHBoxLayout(capsule);
    capsuleRow->setContentsMargins(ds::spacingMedium, ds::spacingTight, ds::spacingMedium, ds::spacingTight);
    m_capsuleText = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::warning);
    m_capsuleText->setObjectName(QStringLiteral("queueCountSummary"));
    capsuleRow->addWidget(m_capsuleText);
    m_capsule = capsule;
    PageHeader::Options options;
    options.subtitle = QStringLiteral("tarnix 自动捕获 · 等待标注");
    options.trailing = capsule;
    options.trailingAsTallAsTitles = true;
    auto* header = new PageHeader(QStringLiteral("待确认"), std::move(options));
    header->setObjectName(QStringLiteral("queueHeader"));
    header->subtitleLabel()->setObjectName(QStringLiteral("screenSubtitle"));

    // The actions take a row of their own under the titles, so that they never squeeze the column.
    auto* outer = new QWidget;
    auto* stack = new QVBoxLayout(outer);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingSmall);
    stack->addWidget(header);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(ds::spacingTight);
    actions->addStretch(1);
    // The deletion buttons have a layout of their own inside the actions row. refreshDeletions()
    // can therefore clear and refill it without touching the stretch before it or the refresh
    // button after it.
    m_deletionRow = new QHBoxLayout;
    m_deletionRow->setSpacing(ds::spacingTight);
    actions->addLayout(m_deletionRow);
    DSButton* reload = DSButton::ghost(QStringLiteral("刷新"));
    reload->setObjectName(QStringLiteral("queueRefreshButton"));
    reload->setSymbol(QStringLiteral("arrow.clockwise"));
    connect(reload, &QAbstractButton::clicked, m_model, &TimeConfirmQueuePageModel::startLoad);
    actions->addWidget(reload);
    stack->addLayout(actions);
    return outer;
}

QWidget* TimeConfirmQueueView::buildRecommendedCard()
{
    // The view keeps no armed state for this card. A press goes to the model, and
    // refreshRecommended() reads back whether the card is armed now.
    m_recommended = new TimeRecommendedBatchCard;
    connect(m_recommended, &TimeRecommendedBatchCard::pressed, m_model, &TimeConfirmQueuePageModel::pressRecommended);
    return m_recommended;
}

// This state stands for the whole queue, today and history together. The two boxes inside the list
// speak for the shown scope alone, so one of them can show while the other scope still has
// segments.
QWidget* TimeConfirmQueueView::buildEmptyState()
{
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("queueEmptyState"));
    auto* stack = new QVBoxLayout(m_empty);
    stack->setContentsMargins(0, kQueueEmptyPadding, 0, kQueueEmptyPadding);
    stack->setSpacing(ds::spacing);
    auto* symbol = new SymbolLabel(QStringLiteral("checkmark.circle"), ds::fontDisplay, DSColor::success);
    stack->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = new KitLabel(QStringLiteral("全部已确认"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray700);
    title->setObjectName(QStringLiteral("queueEmptyTitle"));
    stack->addWidget(title, 0, Qt::AlignHCenter);
    auto* line = new KitLabel(QStringLiteral("tarnix 捕获的时间段都已标注，没有待确认的记录。"), Fonts::ui(ds::fontSmall),
                              DSColor::gray400);
    line->setObjectName(QStringLiteral("queueEmptyMessage"));
    line->setWordWrap(true);
    line->setAlignment(Qt::AlignHCenter);
    stack->addWidget(line);
    return m_empty;
}

// Runs once from the constructor and then on each changed() of the model, and reads everything
// afresh from there. It can run often, so the parts that build widgets first compare with what is
// already shown. The list is refreshed before the last two lines because they need its answer.
void TimeConfirmQueueView::refresh()
{
    const TimeConfirmQueueModel& q = m_model->queue();
    m_capsule->setVisible(m_model->showsCountCapsule());
    m_capsuleText->setText(m_model->countSummary());
    refreshDeletions();
    refreshScopes();
    refreshRecommended();
    m_health->setVisible(m_model->showsHealthBanner());
    m_health->setHealth(q.agentHealth(), m_model->now());
    m_status->setState(m_model->showsLoadingLine(), q.loadError());
    const std::optional<QString> notice = m_model->visibleNotice();
    m_notice->setVisible(notice.has_value());
    m_noticeText->setText(notice.value_or(QString()));
    // A scope picked by the user crossfades from the old list to the new one.
    const MotionCurve* picked = isVisible() ? AnimatedChange::current() : nullptr;
    // The lambda below writes this local through a reference, and the visibility lines read it
    // right after, so the crossfade has to run the lambda before change() returns.
    bool holding = false;
    // m_shownList still names the list of the last refresh here; refreshList() overwrites it.
    // Picking the scope that is already shown gives equal names and no crossfade.
    if (picked && listName() != m_shownList)
        m_listFade->change([this, &holding] { holding = refreshList(true); }, *picked);
    else
        holding = refreshList(false);
    // The two conditions are exact opposites, so one of the two widgets shows at any time.
    // Example: a reload empties the queue while one card still waits for its answer.
    // showsEmptyState() is true and holding is true, so the list stays and the empty state waits
    // for a later refresh.
    m_empty->setVisible(m_model->showsEmptyState() && !holding);
    m_list->setVisible(!m_model->showsEmptyState() || holding);
}

void TimeConfirmQueueView::refreshDeletions()
{
    std::vector<TimeBatchDeletionButton> buttons = m_model->deletions().buttons();
    // The busy flag is compared beside the buttons, since a batch that starts elsewhere on the
    // page can leave their texts and armed faces as they are and still has to disable them.
    const bool busy = m_model->queue().isBatchConfirming();
    if (buttons == m_shownDeletions && busy == m_shownBusy && m_deletionRow->count() == int(buttons.size()))
        return;
    clearLayout(m_deletionRow);
    m_shownDeletions = std::move(buttons);
    m_shownBusy = busy;
    for (const TimeBatchDeletionButton& b : m_shownDeletions) {
        DSButton* button = DSButton::ghost(b.text);
        button->setObjectName(QStringLiteral("queueDeletionButton"));
        button->setProperty("key", b.key);
        button->setSymbol(b.symbol);
        button->setToolTip(b.tooltip);
        // Set apart from the text, so the button keeps its name for assistive tools when the busy
        // state below clears the label.
        button->setAccessibleName(b.text);
        button->setArmed(b.armed);
        button->setEnabled(!busy);
        if (busy) {
            // A small spinner in place of the label, in a button as wide as it was: the row keeps still.
            const QSize labelled = button->sizeHint();
            button->setText(QString());
            button->setSymbol(QString());
            button->setFixedSize(labelled);
            auto* centre = new QHBoxLayout(button);
            centre->setContentsMargins(0, 0, 0, 0);
            centre->addWidget(new Spinner(kQueueBusySpinnerSide, button), 0, Qt::AlignCenter);
        }
        // The kind is copied into the handler because `b` refers into m_shownDeletions, which the
        // next rebuild replaces. A press can itself lead to that rebuild, so the handler uses
        // neither the button nor the view.
        connect(button, &QAbstractButton::clicked, m_model, [model = m_model, kind = b.kind] { model->deletions().press(kind); });
        m_deletionRow->addWidget(button);
        button->show(); // in the same frame as the old ones go, not a turn later
    }
}

void TimeConfirmQueueView::refreshScopes()
{
    std::vector<TimeQueueScopeChoice> scopes = m_model->scopeButtons();
    if (scopes == m_shownScopes && m_scopeRow->count() > 0)
        return;
    // A new pick keeps the buttons: the tint moves from the one to the other.
    const auto sameButOnePick = [&] {
        // The sizes are compared first because std::equal reads as many old choices as there are
        // new ones. The predicate takes copies, so it can level the selected flag and let the
        // normal comparison judge the rest. Example: moving the pick from today to a history day
        // changes two flags and matches; a changed subtitle does not match and leads to a rebuild.
        return scopes.size() == m_shownScopes.size() && m_scopeRow->count() > 0
            && std::equal(scopes.begin(), scopes.end(), m_shownScopes.begin(), [](TimeQueueScopeChoice a, TimeQueueScopeChoice b) {
                   a.selected = b.selected;
                   return a == b;
               });
    };
    if (sameButOnePick()) {
        // Button i belongs to choice i, as both were added in the same order. With three choices
        // the layout has four items, the buttons at 0 to 2 and the stretch at 3; the loop ends
        // before the stretch, which has no widget to cast.
        for (std::size_t i = 0; i < scopes.size(); ++i)
            static_cast<TimeQueueScopeButton*>(m_scopeRow->itemAt(int(i))->widget())->setSelected(scopes[i].selected);
        m_shownScopes = std::move(scopes);
        return;
    }
    clearLayout(m_scopeRow);
    m_shownScopes = std::move(scopes);
    for (const TimeQueueScopeChoice& s : m_shownScopes) {
        auto* button = new TimeQueueScopeButton(s.title, s.subtitle, s.selected);
        button->setObjectName(s.date ? QStringLiteral("queueScopeDate") : QStringLiteral("queueScopeToday"));
        connect(button, &QAbstractButton::clicked, m_model, [model = m_model, date = s.date] {
            // refresh() finds this object through AnimatedChange::current() and then crossfades
            // the list. It has to live until the pick below has returned; a changed() that comes
            // later gets a plain refresh.
            const AnimatedChange change(MotionCurve::easeOut(0.16));
            if (date)
                model->pickHistoryDate(*date);
            else
                model->pickToday();
        });
        m_scopeRow->addWidget(button);
        button->show();
    }
    // Keeps the buttons to the left. It also makes the row's count at least 1 once built, so the
    // early return above works even for an empty set of choices.
    m_scopeRow->addStretch(1);
}

void TimeConfirmQueueView::refreshRecommended()
{
    const TimeConfirmQueueModel& q = m_model->queue();
    m_recommended->setVisible(q.hasRecommendedBatch());
    // The batch is read only when there is one; a hidden card keeps its last content until then.
    if (q.hasRecommendedBatch())
        m_recommended->setBatch(q.recommended(), m_model->recommendedRemainingTitle(), m_model->isRecommendedArmed(),
                                q.isBatchConfirming());
}

QWidget* TimeConfirmQueueView::keptCard(const QString& key, const std::function<QWidget*()>& make)
{
    // operator[] adds an empty pointer for a new key, so a new key and a card deleted in the
    // meantime look the same here, and both lead to `make`. The reference stays valid while `make`
    // runs, as std::map does not move its nodes. Keys must differ within one list, since a widget
    // can hold just one place in the layout.
    QPointer<QWidget>& card = m_cards[key];
    if (!card)
        card = make();
    return card;
}

// Offscreen segments get their own kind of card; the others get the card fed by cardInput(). Both
// are wired alike: a confirmation takes the segment out of the queue by its id, and the start of
// an action clears the group notice. The new card has no parent until refreshList() puts it into
// the layout.
QWidget* TimeConfirmQueueView::singleCard(const TimeEntry& entry)
{
    QPointer<TimeConfirmQueuePageModel> model(m_model);
    const auto removeIt = [model, id = entry.id] {
        if (model)
            model->queue().removeEntry(id);
    };
    // The notice of an earlier group action goes once this card acts.
    const auto newAction = [model] {
        if (model)
            model->queue().clearBatchNotice();
    };
    if (TimePendingConfirmationRules::isOffscreen(entry)) {
        auto* card = new TimeOffscreenConfirmCard(m_model->store(), entry, reviewHint(entry),
                                                  [this, entry](const TimeEntry&) { openEditor(entry); });
        connect(card, &TimeOffscreenConfirmCard::confirmed, m_model, removeIt);
        connect(&card->model(), &TimeCardStateModel::started, m_model, newAction);
        return card;
    }
    auto* card = new TimeConfirmCard(m_model->store(), m_model->cardInput(entry));
    connect(card, &TimeConfirmCard::confirmed, m_model, removeIt);
    connect(&card->model(), &TimeCardStateModel::started, m_model, newAction);
    connect(card, &TimeConfirmCard::editRequested, this, &TimeConfirmQueueView::openEditor);
    return card;
}

// Two history days count as two lists, so going from one to the other crossfades just like a
// change of scope.
QString TimeConfirmQueueView::listName() const
{
    const TimeConfirmQueueModel& q = m_model->queue();
    if (q.queueScope() == TimeConfirmQueueModel::QueueScope::Today)
        return QStringLiteral("today");
    return QStringLiteral("history ") + q.activeHistoryDate().value_or(QString());
}

// Works in four steps: collect the cards the queue wants, add those that must be held, retire the
// remaining ones, then bring the layout into the wanted order. The steps depend on each other,
// because a card missing from `wanted` after the second step is faded out in the third.
bool TimeConfirmQueueView::refreshList(bool crossfading)
{
    const TimeConfirmQueueModel& q = m_model->queue();
    const bool today = q.queueScope() == TimeConfirmQueueModel::QueueScope::Today;
    const QString list = listName();
    // Compared before m_shownList takes the new name on the next line; afterwards the two would be
    // equal every time.
    const bool sameList = list == m_shownList;
    m_shownList = list;
    const bool empty = today ? q.uniqueTodayPending().empty() : q.uniqueHistoricalPending().empty();

    std::vector<QWidget*> wanted;
    if (!empty) {
        for (const TimePendingReviewGroupItem& item : today ? q.todayReviewGroups() : q.historicalReviewGroups()) {
            // The members are part of the key: a group that changed gets a card of its new members.
            const QString key = batchSkipKey(QStringLiteral("group-") + item.id(), item.entries()) +
                                (today ? QStringLiteral("-today") : QStringLiteral("-history"));
            // `!today` is fixed when the card is made, which is why the key ends in the scope: the
            // same group seen in the other scope gets a card of its own.
            wanted.push_back(keptCard(key, [&] { return reviewGroupCard(m_model->actions(), item, !today); }));
        }
        for (const TimeEntry& e : today ? q.visibleTodayPending() : q.visibleHistoricalPending()) {
            // The key is the id alone, such as "entry-42" for segment 42, so a segment whose other
            // data changed keeps its card. The setInput() below then brings the new data into it.
            QWidget* card = keptCard(QStringLiteral("entry-") + QString::number(e.id), [&] { return singleCard(e); });
            // A kept card shows what is known now: categories may have come after it was made.
            if (auto* confirm = qobject_cast<TimeConfirmCard*>(card))
                confirm->setInput(m_model->cardInput(e));
            wanted.push_back(card);
        }
    }
    // A card whose confirmation is out, or that asks its rest-quality question, is one a reload no
    // longer lists: it stays where it was, before the card that followed it, until it is done.
    std::vector<QWidget*> held;
    // With another list on show the loop does not run at all, so no card of the old scope or day
    // is held. Walking the layout rather than m_cards gives the held cards in their order on the
    // page.
    for (int i = 0; sameList && i < m_listLayout->count(); ++i) {
        QWidget* w = m_listLayout->itemAt(i)->widget();
        // The header, the empty boxes and cards already on their way out are not in m_cards, so
        // they cannot be held.
        const bool card = w && std::any_of(m_cards.begin(), m_cards.end(), [w](const auto& c) { return c.second == w; });
        if (card && w->isEnabled() && std::find(wanted.begin(), wanted.end(), w) == wanted.end() && staysThroughReload(w))
            held.push_back(w);
    }
    keepHeldInPlace(*m_listLayout, held, wanted);

    // A list without segments but with a held card is not treated as empty. Example: no segments
    // and one held card give `empty` true and `none` false, so the header stays, no empty box
    // shows, and the method returns true.
    const bool none = empty && held.empty();
    m_listHeader->setVisible(!none);
    m_listHeader->setText(today ? QStringLiteral("今天")
                                : QStringLiteral("历史待确认 · ") + q.activeHistoryDate().value_or(QString()));
    m_todayEmpty->setVisible(today && none);
    m_historyEmpty->setVisible(!today && none);
    // A living card that is not wanted fades and is forgotten, a pointer whose card was deleted is
    // dropped, and a wanted card stays. Forgetting the fading card at once means that its key,
    // should it come back, gets a new card instead of the one that is leaving. erase() returns the
    // next valid iterator, so the loop steps forward by hand only in the last case.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (it->second && std::find(wanted.begin(), wanted.end(), it->second.data()) == wanted.end()) {
            fadeAway(it->second, crossfading);
            it = m_cards.erase(it);
        } else if (!it->second) {
            it = m_cards.erase(it);
        } else {
            ++it;
        }
    }
    // Header and the two empty boxes come first; the cards follow in the queue's order, each right
    // after the one before it (a fading card may still sit between them).
    constexpr int first = 3;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const int at = i == 0 ? first : m_listLayout->indexOf(wanted[i - 1]) + 1;
        // A card already in its place is left alone. Example: B sits at 3 and the queue wants A,
        // B. A goes in at 3 and pushes B to 4; B is then expected at 3 + 1 = 4 and is not touched.
        if (m_listLayout->indexOf(wanted[i]) != at) {
            // Taking the card out does not shift `at`: the places before it hold the fixed items
            // and the cards already set, so this card stood at `at` or later, or was not in the
            // layout yet.
            m_listLayout->removeWidget(wanted[i]);
            m_listLayout->insertWidget(at, wanted[i]);
        }
        // Left to the layout, a new card would appear only in a later turn of the event loop.
        wanted[i]->show();
    }
    return !held.empty();
}

// With the page hidden nobody would see the fade, so the empty curve is used there too, as it is
// for `atOnce`.
void TimeConfirmQueueView::fadeAway(QWidget* card, bool atOnce)
{
    // A leaving card takes no input while it fades and folds, the cards below moving up.
    Reveal::foldAway(card, isVisible() && !atOnce ? MotionCurve::easeOut(0.2) : MotionCurve{});
}

// The editor belongs to the window and not to this page, so its callback guards the model with a
// QPointer. The reload it starts ends in refresh(), where the kept card of the segment is given
// its new input.
void TimeConfirmQueueView::openEditor(const TimeEntry& entry)
{
    QPointer<TimeConfirmQueuePageModel> model(m_model);
    TimeEntryEditor::present(m_model->store(), TimeEditorMode::edit(entry), [model] {
        if (model)
            model->startLoad();
    }, window());
}

void TimeConfirmQueueView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example when the window is minimised or
    // restored. They are passed over here and in hideEvent(), so the poll follows the page being
    // shown or hidden within the application and goes on under a minimised window.
    if (!event->spontaneous())
        m_model->appear();
}

void TimeConfirmQueueView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->disappear();
}

} // namespace kovalt
