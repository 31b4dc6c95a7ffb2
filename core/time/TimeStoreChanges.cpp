// SPDX-License-Identifier: MIT
// The time log brought up to date by what changed since the last answer.
#include "core/time/TimeStore.h"

#include "core/client/OrvaneAPIClient.h"

#include <algorithm>
#include <unordered_set>

namespace kovalt {

namespace {

constexpr int kChangesAttempts = 3;

enum class EntryMerge {
    Unchanged,
    Changed,
    //! The held list was full and lost entries at its end: the ones that follow are unknown.
    Incomplete,
};

//! Merges the changes into `entries`, the newest `limit` confirmed entries in list order as the
//! server gave them at or after the cursor the changes start from.
EntryMerge mergeEntryChanges(std::vector<TimeEntry>& entries, TimeChanges& changes, std::size_t limit)
{
    if (changes.entries.empty() && changes.removed.empty())
        return EntryMerge::Unchanged;
    std::unordered_set<std::int64_t> touched(changes.removed.begin(), changes.removed.end());
    for (const TimeEntry& e : changes.entries)
        touched.insert(e.id);
    std::vector<TimeEntry> written = dedupedByID(changes.entries);
    std::stable_sort(written.begin(), written.end(), timeEntryListedBefore);

    std::vector<TimeEntry> merged;
    merged.reserve(entries.size() + written.size());
    std::vector<TimeEntry> kept;
    kept.reserve(entries.size());
    for (const TimeEntry& e : entries)
        if (!touched.contains(e.id))
            kept.push_back(e);
    std::merge(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
               std::make_move_iterator(written.begin()), std::make_move_iterator(written.end()),
               std::back_inserter(merged), timeEntryListedBefore);

    // A full list says nothing of the entries after its last one: every entry up to that one is
    // known (it was held or has changed since), those after it are not.
    if (!entries.empty() && entries.size() >= limit) {
        const TimeEntry& last = entries.back();
        merged.erase(std::partition_point(merged.begin(), merged.end(),
                                          [&](const TimeEntry& e) { return !timeEntryListedBefore(last, e); }),
                     merged.end());
        if (merged.size() < limit)
            return EntryMerge::Incomplete;
    }
    if (merged.size() > limit)
        merged.resize(limit);
    if (merged == entries)
        return EntryMerge::Unchanged;
    entries = std::move(merged);
    return EntryMerge::Changed;
}

//! The timer records are not compared as values; here only to tell whether an answer moves it.
bool sameTimer(const std::optional<TimeCurrent>& held, const TimeCurrent& fetched)
{
    return held && held->active == fetched.active && held->activity == fetched.activity &&
           held->category_id == fetched.category_id && held->start_time == fetched.start_time &&
           held->source == fetched.source && held->updated_at == fetched.updated_at;
}

bool isMissingChangesRoute(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OrvaneAPIError& e) {
        return e.kind() == OrvaneAPIError::Kind::NotFound;
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<void> TimeStore::refreshIfChanged()
{
    if (m_changesMissing) {
        co_await refresh();
        co_return;
    }
    const bool mutationInFlight = m_currentMutationInFlight > 0;
    OrvaneAPIClient* client = &api();
    // At most twice: the changes, then the whole lists when the changes cannot be merged.
    for (int round = 0; round < 2; ++round) {
        const QString since = m_changesCursor.value_or(QString());
        auto request = client->withRetry(kChangesAttempts,
                                         [client, since] { return client->timeChanges(since, kEntryListLimit); });
        Settled<TimeChanges> answer = co_await settle(std::move(request));
        if (!answer.current())
            co_return;
        std::exception_ptr failure = answer.failure();
        if (!failure && answer->full && !answer->categories)
            failure = std::make_exception_ptr(OrvaneAPIError::decodeFailed(QStringLiteral("categories missing")));
        if (failure && isMissingChangesRoute(failure)) {
            m_changesMissing = true;
            co_await refresh();
            co_return;
        }
        if (failure) {
            handle(failure, m_state);
            co_return;
        }
        // An answer to an older question than the one already taken in changes nothing, and
        // changes count only on the copy they were asked for.
        if (m_changesCursor.value_or(QString()) != since || (!answer->full && since.isEmpty()))
            co_return;
        // A start or stop that was under way when this began decides the timer, not this reply;
        // the same timer again is no change to hear of.
        if (!mutationInFlight && !sameTimer(m_current, answer->current))
            setTimer(std::move(answer->current));
        if (answer->full) {
            applyWholeLoad(answer->entries, std::move(*answer->categories));
        } else {
            if (answer->categories)
                assign(m_categories, std::move(*answer->categories));
            EntryMerge outcome = EntryMerge::Unchanged;
            editIfChanged(m_entries, [&](std::vector<TimeEntry>& entries) {
                outcome = mergeEntryChanges(entries, *answer, std::size_t(kEntryListLimit));
                return outcome == EntryMerge::Changed;
            });
            if (outcome == EntryMerge::Incomplete) {
                m_changesCursor.reset();
                continue;
            }
            keepSnapshot();
        }
        m_changesCursor = std::move(answer->cursor);
        // Only the activation reads the time of the last refresh: it changes quietly unless an
        // error goes with it.
        if (m_state.errorMessage) {
            edit(m_state, [this](LoadState& s) {
                s.errorMessage.reset();
                s.lastRefreshedAt = clock().now();
            });
        } else {
            m_state.lastRefreshedAt = clock().now();
        }
        co_return;
    }
}

} // namespace kovalt
