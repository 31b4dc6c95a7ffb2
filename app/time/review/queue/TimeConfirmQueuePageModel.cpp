// SPDX-License-Identifier: MIT
#include "app/time/review/queue/TimeConfirmQueuePageModel.h"

#include "app/time/capture/TimeCaptureHealthPoll.h"
#include "core/Clock.h"
#include "core/store/Detach.h"
#include "core/time/TimePendingConfirmationRules.h"
#include "core/time/TimeStore.h"

#include <QPointer>

namespace kovalt {

namespace rules = TimePendingConfirmationRules;

// Drives the confirmation queue's page: it loads entries, categories and capture health into the
// queue model and turns the derived lists into the texts, scope buttons and deletion sets on show.
// A load starts when the page appears, and a direct change in the store fetches again while the
// page is showing; a newer fetch makes an older one's answer void. Each queue change first drops
// the cached review context and is then passed on as changed.
QString queueCountSummary(std::int64_t todayItems, std::size_t todayCount, double todayMinutes,
                          std::size_t historyCount, double historyMinutes, std::size_t duplicates)
{
    QStringList parts;
    if (todayCount > 0) {
        const QString count = QString::number(todayCount);
        // The item count appears only where it differs from the segment count: 3 items over 5
        // segments read "今天 3 项/5 段", while 5 over 5 reads "今天 5 段". Testing for less than 1 first
        // keeps a negative count away from the unsigned cast.
        if (todayItems < 1 || std::size_t(todayItems) == todayCount)
            parts << QStringLiteral("今天 ") + count + QStringLiteral(" 段 · ") + timeHM(todayMinutes);
        else
            parts << QStringLiteral("今天 ") + QString::number(todayItems) + QStringLiteral(" 项/") + count +
                         QStringLiteral(" 段 · ") + timeHM(todayMinutes);
    }
    if (historyCount > 0)
        parts << QStringLiteral("历史 ") + QString::number(historyCount) + QStringLiteral(" 段 · ") + timeHM(historyMinutes);
    if (duplicates > 0)
        parts << QStringLiteral("重复 ") + QString::number(duplicates);
    return parts.isEmpty() ? QStringLiteral("暂无待处理") : parts.join(QStringLiteral(" · "));
}

// The store's current version is taken as already seen, so only direct changes made after
// construction lead to a reload.
TimeConfirmQueuePageModel::TimeConfirmQueuePageModel(TimeStore& store, const Clock* clock, QString healthFile,
                                                     QObject* parent)
    : QObject(parent), m_store(store), m_queue(new TimeConfirmQueueModel(clock, this)),
      m_actions(new TimeReviewGroupActions(*m_queue, store, this)),
      m_healthPoll(new TimeCaptureHealthPoll(std::move(healthFile), this)),
      m_deletions({TimeBatchDeletion::OffscreenNoise, TimeBatchDeletion::ShortOffscreen, TimeBatchDeletion::System,
                   TimeBatchDeletion::LongOffscreen},
                  [this](TimeBatchDeletion kind) -> const std::vector<TimeEntry>& { return deletionSet(kind); },
                  *m_actions),
      m_seenStoreVersion(store.directTimeChangeVersion()), m_clock(clock ? *clock : Clock::system())
{
    connect(m_healthPoll, &TimeCaptureHealthPoll::read, m_queue, &TimeConfirmQueueModel::setAgentHealth);
    // Before the page hears of a change: what it asks then is asked of the new list.
    connect(m_queue, &TimeReviewHost::changed, this, [this] { m_review.reset(); });
    connect(m_queue, &TimeReviewHost::changed, this, &TimeConfirmQueuePageModel::changed);
    connect(&store, &StoreBase::changed, this, &TimeConfirmQueuePageModel::storeChanged);
}

// ---- loading -----------------------------------------------------------------------------------

void TimeConfirmQueuePageModel::storeChanged()
{
    const std::int64_t version = m_store.directTimeChangeVersion();
    if (version == m_seenStoreVersion)
        return;
    // Marked as seen even when the poll is stopped and no reload follows, because the next appear
    // starts a load anyway.
    m_seenStoreVersion = version;
    // A card kept from before the write could send a change for a segment settled meanwhile.
    if (m_healthPoll->isRunning())
        detach(fetch(), "reloading the confirmation queue");
}

// Clears the error and notice lines before fetching, whereas the reload in storeChanged calls
// fetch directly and leaves them standing. The loading flag is set first because clearLines emits
// changed, and listeners should find it already true.
QCoro::Task<void> TimeConfirmQueuePageModel::load()
{
    m_loading = true;
    m_queue->clearLines();
    auto fetching = fetch();
    co_await fetching;
}

QCoro::Task<void> TimeConfirmQueuePageModel::fetch()
{
    // All three requests are made before the first await, so they can run at the same time instead
    // of one after another.
    const LatestLoad::Ticket mine = m_loads.begin(this);
    m_loading = true;
    auto entries = m_store.askUnconfirmed();
    auto categories = m_store.askCategories({}, OnAuthFailure::ShowOnly);
    auto health = TimeCaptureHealth::load(m_healthPoll->file());
    StoreReply<std::vector<TimeEntry>> listed = co_await entries;
    StoreReply<std::vector<TimeCategory>> loadedCategories = co_await std::move(categories);
    std::optional<TimeCaptureHealth> reading = co_await health;
    // The ticket lapses once a newer fetch has begun. Returning before m_loading is cleared leaves
    // the flag to that fetch, and its list is not overwritten by this older answer.
    if (!mine)
        co_return;
    m_loading = false;
    // Categories and health are applied only together with a list; on an error the old list stays
    // under the error line. With neither list nor error, changed is emitted by hand so that the
    // end of loading is noticed.
    if (listed.value)
        m_queue->applyLoad(std::move(*listed.value), std::move(loadedCategories.value), std::move(reading));
    else if (listed.error)
        m_queue->setActionError(listed.error);
    else
        emit changed();
}

void TimeConfirmQueuePageModel::startLoad()
{
    detach(load(), "loading the confirmation queue");
}

void TimeConfirmQueuePageModel::appear()
{
    // The running poll doubles as the mark that the page is showing: a repeated appear starts no
    // second load, and storeChanged reloads only while it runs.
    if (m_healthPoll->isRunning())
        return;
    startLoad();
    m_healthPoll->start();
}

void TimeConfirmQueuePageModel::disappear()
{
    // Only the poll stops; a load under way is not cancelled here.
    m_healthPoll->stop();
}

// ---- what the page shows -----------------------------------------------------------------------

QString TimeConfirmQueuePageModel::countSummary() const
{
    // The figures for today and history leave replays out and ignore the scope, while the
    // duplicate count covers only the dates of the active scope.
    const TimeConfirmQueueModel& q = *m_queue;
    const std::int64_t items = rules::reviewBreakdown(q.uniqueTodayPending(), q.categoryMap()).itemCount;
    return queueCountSummary(items, q.uniqueTodayPending().size(), q.uniqueTodayMinutes(),
                             q.uniqueHistoricalPending().size(), q.uniqueHistoricalMinutes(),
                             q.batchSkippableDuplicateReplays().size());
}

std::optional<QString> TimeConfirmQueuePageModel::visibleNotice() const
{
    // An error takes precedence; the notice is held back, not cleared.
    if (m_queue->loadError())
        return std::nullopt;
    return m_queue->batchNotice();
}

QDateTime TimeConfirmQueuePageModel::now() const
{
    return m_clock.now();
}

bool TimeConfirmQueuePageModel::showsHealthBanner() const
{
    // Judged against the clock at the time of the call, not at the time of loading.
    return TimeCaptureHealth::issue(m_queue->agentHealth(), m_clock.now()).has_value();
}

// ---- header deletions --------------------------------------------------------------------------

const std::vector<TimeEntry>& TimeConfirmQueuePageModel::deletionSet(TimeBatchDeletion kind) const
{
    // The result refers into the queue's derivation, so it should be used before the next queue
    // change.
    switch (kind) {
    case TimeBatchDeletion::Duplicates: return m_queue->batchSkippableDuplicateReplays();
    case TimeBatchDeletion::OffscreenNoise: return m_queue->batchSkippableOffscreenNoise();
    case TimeBatchDeletion::ShortOffscreen: return m_queue->batchSkippableShortOffscreen();
    case TimeBatchDeletion::System: return m_queue->batchSkippableSystemArtifacts();
    case TimeBatchDeletion::LongOffscreen: return m_queue->batchSkippableLongOffscreen();
    }
    // A kind without a case above falls back to the system set.
    return m_queue->batchSkippableSystemArtifacts();
}

// ---- scope picker ------------------------------------------------------------------------------

std::vector<TimeQueueScopeChoice> TimeConfirmQueuePageModel::scopeButtons() const
{
    const TimeConfirmQueueModel& q = *m_queue;
    const bool today = q.queueScope() == TimeConfirmQueueModel::QueueScope::Today;
    std::vector<TimeQueueScopeChoice> buttons;
    const QString todaySubtitle = q.uniqueTodayPending().empty()
                                      ? QStringLiteral("无待确认")
                                      : QString::number(q.uniqueTodayPending().size()) + QStringLiteral(" 段 · ") +
                                            timeHM(q.uniqueTodayMinutes());
    buttons.push_back({QStringLiteral("今天"), todaySubtitle, today, std::nullopt});
    // The scope is checked as well because activeHistoryDate is filled in the today scope too;
    // without that check, two buttons would be marked active.
    for (const TimeConfirmQueueModel::HistoryDateBucket& bucket : q.historyDateBuckets())
        buttons.push_back({bucket.date, QString::number(bucket.count) + QStringLiteral(" 段 · ") + timeHM(bucket.minutes),
                           !today && q.activeHistoryDate() == bucket.date, bucket.date});
    return buttons;
}

void TimeConfirmQueuePageModel::pickToday()
{
    m_queue->setQueueScope(TimeConfirmQueueModel::QueueScope::Today);
}

void TimeConfirmQueuePageModel::pickHistoryDate(const QString& date)
{
    // The date goes first because each setter emits changed: the other way round, listeners would
    // see the history scope with the former date for a moment.
    m_queue->setSelectedHistoryDate(date);
    m_queue->setQueueScope(TimeConfirmQueueModel::QueueScope::History);
}

// ---- recommended batch -------------------------------------------------------------------------

bool TimeConfirmQueuePageModel::isRecommendedArmed() const
{
    return m_actions->isRecommendedArmed();
}

QString TimeConfirmQueuePageModel::recommendedRemainingTitle() const
{
    return recommendedBatchRemainingTitle(m_queue->activeEntriesAfterRecommendations(), m_queue->categoryMap());
}

QString TimeConfirmQueuePageModel::recommendedButtonText(bool armed) const
{
    return m_queue->recommended().buttonText(armed);
}

QString TimeConfirmQueuePageModel::recommendedHelpText(bool armed) const
{
    return m_queue->recommended().helpText(armed);
}

void TimeConfirmQueuePageModel::pressRecommended()
{
    m_actions->pressRecommended(review());
}

// ---- single cards ------------------------------------------------------------------------------

const rules::ReviewContext& TimeConfirmQueuePageModel::review() const
{
    // Built on first use and shared by the cards and the recommended action until a queue change
    // resets it. It covers the whole pending list, both scopes and replays included, so the
    // returned reference must not be kept past a change.
    if (!m_review)
        m_review = std::make_shared<const rules::ReviewContext>(m_queue->pending(), m_queue->categoryMap());
    return *m_review;
}

TimeConfirmCardInput TimeConfirmQueuePageModel::cardInput(const TimeEntry& entry) const
{
    return TimeConfirmCardInput::forReview(entry, review());
}

} // namespace kovalt
