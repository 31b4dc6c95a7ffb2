// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePendingPromptSheetPageModel.h"

#include "app/time/capture/TimeCaptureHealthPoll.h"
#include "core/Clock.h"
#include "core/records/TimeDomainModels.h"
#include "core/store/Detach.h"
#include "core/store/WidgetCache.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeStore.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

namespace {

// Joins the prompt sheet's review model, its group actions, the capture health poll and the store
// behind one object for the view. Most state lives in the sheet model, and the methods here derive
// labels, flags and a debug record from it on demand. A change of the sheet first drops the cached
// review context and is then passed on as this object's own signal. Showing starts the poll and a
// detached category load, and both rewrite the debug snapshot when they deliver. Release waits for
// a running batch, whose end is noticed through the same change signal.
std::vector<std::int64_t> promptSortedIDs(const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    ids.reserve(entries.size());
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    // Ascending order makes the ids independent of the order of the model's list. Repeated ids
    // stay: 7, 3, 7 gives 3, 7, 7.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString promptScopeLabel(const char* label, const std::vector<TimeEntry>& unique, double minutes,
                         const TimeCategoryMap& categories)
{
    // An empty scope shows the bare label, without zero counts or a zero duration. Otherwise the
    // breakdown comes from the list but the duration is whatever the caller passes, so both must
    // belong to the same scope.
    if (unique.empty())
        return QString::fromUtf8(label);
    return QString::fromUtf8(label) + QLatin1Char(' ') + rules::reviewBreakdown(unique, categories).displayText() +
           QStringLiteral(" · ") + timeHM(minutes);
}

} // namespace

// Members are built in the order the header declares them: the actions take *m_sheet and the
// deletions take *m_actions, so moving those declarations could hand on a pointer that is not set
// yet. Sheet, actions and poll are children of this object and die with it. The clock is kept by
// reference, so one given in the options must outlive the model.
TimePendingPromptSheetPageModel::TimePendingPromptSheetPageModel(TimeStore& store, std::vector<TimeEntry> entries,
                                                                 std::vector<TimeCategory> categories,
                                                                 TimePromptSheetOptions options, QObject* parent)
    : QObject(parent), m_store(store), m_clock(options.clock ? *options.clock : Clock::system()),
      m_sheet(new TimePendingPromptSheetModel(options.clock, this)),
      m_actions(new TimeReviewGroupActions(*m_sheet, store, this)),
      m_healthPoll(new TimeCaptureHealthPoll(std::move(options.healthFile), this)),
      m_deletions({TimeBatchDeletion::Duplicates, TimeBatchDeletion::OffscreenNoise, TimeBatchDeletion::ShortOffscreen,
                   TimeBatchDeletion::System, TimeBatchDeletion::LongOffscreen},
                  [this](TimeBatchDeletion kind) -> const std::vector<TimeEntry>& { return deletionSet(kind); },
                  *m_actions)
{
    // Filled before the connections below exist, so nothing the sheet emits while it is being
    // filled reaches this object's listeners.
    m_sheet->setEntries(std::move(entries));
    m_sheet->setCategories(std::move(categories));
    // Before the sheet hears of a change: what it asks then is asked of the new entries.
    connect(m_sheet, &TimeReviewHost::changed, this, [this] { m_review.reset(); });
    // Qt runs directly connected slots in the order of their connection, so this line has to stay
    // below the reset.
    connect(m_sheet, &TimeReviewHost::changed, this, &TimePendingPromptSheetPageModel::changed);
    // An emptied sheet asks to be dismissed without a snooze or close request before it.
    connect(m_sheet, &TimePendingPromptSheetModel::emptied, this, &TimePendingPromptSheetPageModel::dismissRequested);
    // The reading goes to the sheet first because the snapshot copies it from there. A read that
    // yielded nothing is passed on as well.
    connect(m_healthPoll, &TimeCaptureHealthPoll::read, this, [this](const std::optional<TimeCaptureHealth>& health) {
        m_sheet->setAgentHealth(health);
        saveSheetDebugSnapshot();
    });
}

QDateTime TimePendingPromptSheetPageModel::now() const
{
    return m_clock.now();
}

// ---- while shown -------------------------------------------------------------------------------

void TimePendingPromptSheetPageModel::appear()
{
    if (m_shown)
        return;
    // disappear() clears this flag, so a sheet shown again restarts the poll and gets another try
    // at the categories.
    m_shown = true;
    m_healthPoll->start();
    // Not waited for: the snapshot below may be written before the categories are in, and the load
    // writes another one when it finishes.
    detach(loadCategoriesIfNeeded(), "loading the prompt sheet's categories");
    saveSheetDebugSnapshot();
}

void TimePendingPromptSheetPageModel::disappear()
{
    m_shown = false;
    m_healthPoll->stop();
}

void TimePendingPromptSheetPageModel::releaseWhenIdle()
{
    disappear();
    // deleteLater() leaves the deletion to the event loop, so callers still on the stack can
    // finish with the model.
    if (!m_sheet->isBatchConfirming()) {
        deleteLater();
        return;
    }
    // A second call while the batch runs must not add a second connection.
    if (m_releasing)
        return;
    m_releasing = true;
    // A change may also come in the middle of the batch, so the state is asked again each time.
    // Should several changes follow the end, repeated deleteLater() calls still delete once.
    connect(m_sheet, &TimeReviewHost::changed, this, [this] {
        if (!m_sheet->isBatchConfirming())
            deleteLater();
    });
}

QCoro::Task<void> TimePendingPromptSheetPageModel::loadCategoriesIfNeeded()
{
    // A list from either source is enough. An earlier fetch that failed or brought nothing leaves
    // both empty, so the next call asks the store again.
    if (!m_sheet->categories().empty() || !m_sheet->fetchedCategories().empty())
        co_return;
    // The model may be deleted while the coroutine is suspended. The pointer is then null, and the
    // code after the await must not touch any member before checking it.
    QPointer<TimePendingPromptSheetPageModel> self(this);
    auto peeking = m_store.askCategories({}, OnAuthFailure::ShowOnly);
    StoreReply<std::vector<TimeCategory>> fetched = co_await std::move(peeking);
    if (!self)
        co_return;
    m_sheet->setFetchedCategories(std::move(fetched.value).value_or(std::vector<TimeCategory>{}));
    saveSheetDebugSnapshot();
}

TimePendingPromptSheetDebugSnapshot TimePendingPromptSheetPageModel::debugSnapshot() const
{
    const TimePendingPromptSheetModel& s = *m_sheet;
    TimePendingPromptSheetDebugSnapshot snap;
    snap.checkedAt = promptSnapshotTime(m_clock.now());
    snap.scope = s.promptScope() == PromptScope::History ? QStringLiteral("history") : QStringLiteral("today");
    // Counts the whole list the sheet holds. The today and historical counts come from its
    // separate unique lists, so they need not add up to this total.
    snap.totalEntries = std::int64_t(s.entries().size());
    snap.todayEntries = std::int64_t(s.uniqueTodayEntries().size());
    snap.historicalEntries = std::int64_t(s.uniqueHistoricalEntries().size());
    snap.visibleTodayItems = std::int64_t(s.todayVisibleItemCount());
    snap.visibleHistoricalItems = std::int64_t(s.historicalVisibleItemCount());
    // The suggestions wrap their entries; these are taken out so that the ids go through the same
    // sorting as the other lists.
    std::vector<TimeEntry> confirmations;
    for (const TimeBatchConfirmSuggestion& c : s.batchConfirmableRecent())
        confirmations.push_back(c.entry);
    snap.batchConfirmIDs = promptSortedIDs(confirmations);
    snap.recommendedDeleteIDs = promptSortedIDs(s.recommended().deletions);
    snap.remainingAfterRecommendedIDs = promptSortedIDs(s.activeEntriesAfterRecommendations());
    snap.remainingAfterRecommendedMinutes = s.activeMinutesAfterRecommendations();
    snap.likelyLeisureMistakeIDs = promptSortedIDs(s.batchSkippableLikelyLeisureMistakes());
    snap.hasRecommendedBatch = s.hasRecommendedBatch();
    snap.recommendedTitle = recommendedTitle();
    // Without a reading the health fields stay unset, which keeps "no reading" apart from an idle
    // time of 0.
    if (const std::optional<TimeCaptureHealth>& health = s.agentHealth()) {
        snap.healthAppName = health->appName;
        snap.healthIdleSec = health->idleSec;
        snap.healthAccessibilityTrusted = health->accessibilityTrusted;
    }
    if (const std::optional<TimeOffscreenLeisureContext>& away = s.currentOffscreenLeisureContext()) {
        snap.offscreenContextAppName = away->appName;
        snap.offscreenContextStart = promptSnapshotTime(away->offscreenStart);
    }
    return snap;
}

void TimePendingPromptSheetPageModel::saveSheetDebugSnapshot() const
{
    WidgetCache::saveSync(m_store.user().account, QString::fromLatin1(TimePendingPromptSheetDebugSnapshot::kCacheKey),
                          debugSnapshot());
}

// ---- header ------------------------------------------------------------------------------------

void TimePendingPromptSheetPageModel::snooze()
{
    // The request goes out before the dismissal, so the presenter's snooze has run by the time the
    // sheet is told to close. That callback already closes the window, but its deletion is
    // deferred, so this object is still alive for the second signal.
    emit snoozeRequested();
    emit dismissRequested();
}

void TimePendingPromptSheetPageModel::close()
{
    emit closeRequested();
    emit dismissRequested();
}

// ---- status line and warning -------------------------------------------------------------------

std::optional<QString> TimePendingPromptSheetPageModel::statusNotice() const
{
    if (m_sheet->batchError())
        return std::nullopt;
    return m_sheet->batchNotice();
}

bool TimePendingPromptSheetPageModel::showsHealthWarning() const
{
    // Judged against the clock at each call, so the answer can change as a reading ages, without
    // any change signal.
    return TimeCaptureHealth::issue(m_sheet->agentHealth(), m_clock.now()).has_value();
}

// ---- batch row ---------------------------------------------------------------------------------

const std::vector<TimeEntry>& TimePendingPromptSheetPageModel::deletionSet(TimeBatchDeletion kind) const
{
    switch (kind) {
    case TimeBatchDeletion::Duplicates: return m_sheet->batchSkippableDuplicateSensorReplays();
    case TimeBatchDeletion::OffscreenNoise: return m_sheet->batchSkippableOffscreenNoise();
    case TimeBatchDeletion::ShortOffscreen: return m_sheet->batchSkippableShortOffscreenArtifacts();
    case TimeBatchDeletion::System: return m_sheet->batchSkippableSystemArtifacts();
    case TimeBatchDeletion::LongOffscreen: return m_sheet->batchSkippableOffscreenArtifacts();
    }
    // Reached only by a value outside the five cases above; the function has to return a reference
    // to some list.
    return m_sheet->batchSkippableSystemArtifacts();
}

// ---- recommended batch -------------------------------------------------------------------------

bool TimePendingPromptSheetPageModel::isRecommendedArmed() const
{
    return m_actions->isRecommendedArmed();
}

QString TimePendingPromptSheetPageModel::recommendedRemainingTitle() const
{
    return recommendedBatchRemainingTitle(m_sheet->activeEntriesAfterRecommendations(), m_sheet->categoryMap());
}

std::optional<QString> TimePendingPromptSheetPageModel::recommendedTitle() const
{
    if (!m_sheet->hasRecommendedBatch())
        return std::nullopt;
    return m_sheet->recommended().buttonText(false);
}

void TimePendingPromptSheetPageModel::pressRecommended()
{
    m_actions->pressRecommended(review());
}

// ---- scope picker and queue --------------------------------------------------------------------

QString TimePendingPromptSheetPageModel::scopeTitle(PromptScope scope) const
{
    const TimePendingPromptSheetModel& s = *m_sheet;
    if (scope == PromptScope::Today)
        return promptScopeLabel("今天", s.uniqueTodayEntries(), s.uniqueTodayMinutes(), s.categoryMap());
    return promptScopeLabel("历史", s.uniqueHistoricalEntries(), s.uniqueHistoricalMinutes(), s.categoryMap());
}

bool TimePendingPromptSheetPageModel::showsBacklogCard() const
{
    // With the history scope picked, or without historical entries, the card stays away.
    return m_sheet->promptScope() == PromptScope::Today && !m_sheet->uniqueHistoricalEntries().empty();
}

QString TimePendingPromptSheetPageModel::historyBacklogSubtitle() const
{
    // Only historical noise counts here. A single segment already selects the first text, and 0
    // falls through to the general one.
    const std::size_t noise = m_sheet->historicalSkippableOffscreenNoise().size();
    if (noise >= 1)
        return QStringLiteral("可先删除离屏噪声 ") + QString::number(noise) + QStringLiteral(" 段；历史不会混入今天。");
    return QStringLiteral("来自旧采集逻辑，单独处理，不混入今天。");
}

QString TimePendingPromptSheetPageModel::historyBacklogCount() const
{
    return QString::number(m_sheet->uniqueHistoricalEntries().size()) + QStringLiteral(" 段 · ") +
           timeHM(m_sheet->uniqueHistoricalMinutes());
}

const rules::ReviewContext& TimePendingPromptSheetPageModel::review() const
{
    // Built on the first request after a change and then shared by all cards until the sheet
    // changes again. The next change resets the pointer, so callers must not keep the returned
    // reference across one.
    if (!m_review)
        m_review = std::make_shared<const rules::ReviewContext>(m_sheet->entries(), m_sheet->categoryMap());
    return *m_review;
}

TimeConfirmCardInput TimePendingPromptSheetPageModel::cardInput(const TimeEntry& entry) const
{
    return TimeConfirmCardInput::forReview(entry, review());
}

} // namespace kovalt
