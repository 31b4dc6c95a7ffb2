// SPDX-License-Identifier: MIT
#include "app/time/review/TimeBatchMutation.h"

#include <algorithm>
#include <functional>

namespace kovalt {
namespace {

using BatchWrite = std::function<QCoro::Task<void>(std::size_t index)>;

// One request of a wave. Its outcome is written when it finishes, so the first failure recorded is
// the first to finish, whatever its place in the list.
QCoro::Task<void> runBatchItem(BatchWrite write, std::size_t index, std::int64_t id, TimeBatchMutationResult* result)
{
    // A throw from `write` itself and a failure delivered by the await end in the same handler, so
    // this task never ends with an exception and the wave loop can await each item without a try
    // of its own.
    try {
        auto sending = write(index);
        co_await sending;
        // Reached only when the await returned normally, so a failed id stays out of the set.
        result->completedIDs.insert(id);
    } catch (...) {
        // Later failures of the same wave find the pointer set and are dropped.
        if (!result->firstError)
            result->firstError = std::current_exception();
    }
}

// Cuts the ids into slices of `limit` and runs each slice as a wave. With 7 ids and a limit of 3
// the slices are 0-2, 3-5 and 6. If index 1 fails, 0 and 2 can still complete, but 3 to 6 are
// never sent.
QCoro::Task<TimeBatchMutationResult> runBatch(std::vector<std::int64_t> ids, int maxConcurrent, BatchWrite write)
{
    TimeBatchMutationResult result;
    // Zero and negative values become 1; a step of 0 would keep `start` in place and the loop
    // would never end.
    const std::size_t limit = maxConcurrent > 1 ? std::size_t(maxConcurrent) : 1;
    for (std::size_t start = 0; start < ids.size(); start += limit) {
        const std::size_t end = std::min(start + limit, ids.size());
        std::vector<QCoro::Task<void>> wave;
        wave.reserve(end - start);
        // A QCoro task starts running when it is called, so this loop launches the requests. Each
        // item holds a pointer to `result`, which lives in this coroutine's frame, so all of them
        // must be awaited before the frame returns.
        for (std::size_t i = start; i < end; ++i)
            wave.push_back(runBatchItem(write, i, ids[i], &result));
        // The items record themselves as they finish; this only waits for the last of them.
        for (QCoro::Task<void>& item : wave)
            co_await item;
        // Checked only after the whole wave was awaited, because leaving earlier would miss
        // successes that are still on their way.
        if (result.firstError)
            break;
    }
    co_return result;
}

// Keeps the order and any repeats of `items`: position i here must name the same element that the
// write callback looks up by i.
template <class Item, class IdOf>
std::vector<std::int64_t> batchIDs(const std::vector<Item>& items, IdOf idOf)
{
    std::vector<std::int64_t> ids;
    ids.reserve(items.size());
    for (const Item& item : items)
        ids.push_back(idOf(item));
    return ids;
}

} // namespace

QCoro::Task<TimeBatchMutationResult> TimeBatchMutation::confirm(TimeEntryWrites& writes,
                                                                std::vector<TimeBatchConfirmRequest> requests,
                                                                int maxConcurrent)
{
    std::vector<std::int64_t> ids = batchIDs(requests, [](const TimeBatchConfirmRequest& r) { return r.id; });
    // The callback refers to `requests`, which this coroutine's frame owns. Awaiting `running`
    // here keeps the frame alive until the last write ends. `writes` belongs to the caller and
    // must live as long.
    auto running = runBatch(std::move(ids), maxConcurrent, [&writes, &requests](std::size_t i) {
        return writes.confirm(requests[i].id, requests[i].categoryId, requests[i].activity);
    });
    co_return co_await running;
}

QCoro::Task<TimeBatchMutationResult> TimeBatchMutation::update(TimeEntryWrites& writes,
                                                               std::vector<TimeBatchUpdateRequest> requests,
                                                               int maxConcurrent)
{
    std::vector<std::int64_t> ids = batchIDs(requests, [](const TimeBatchUpdateRequest& r) { return r.id; });
    auto running = runBatch(std::move(ids), maxConcurrent, [&writes, &requests](std::size_t i) {
        return writes.update(requests[i].id, requests[i].request);
    });
    co_return co_await running;
}

QCoro::Task<TimeBatchMutationResult> TimeBatchMutation::remove(TimeEntryWrites& writes, std::vector<TimeEntry> entries,
                                                               int maxConcurrent)
{
    std::vector<std::int64_t> ids = batchIDs(entries, [](const TimeEntry& e) { return e.id; });
    auto running = runBatch(std::move(ids), maxConcurrent,
                            [&writes, &entries](std::size_t i) { return writes.remove(entries[i].id); });
    co_return co_await running;
}

QCoro::Task<TimeBatchMutationResult> TimeBatchMutation::confirmThenRemove(
    TimeEntryWrites& writes, std::vector<TimeBatchConfirmRequest> confirmations, std::vector<TimeEntry> deletions,
    int maxConcurrent)
{
    auto confirming = confirm(writes, std::move(confirmations), maxConcurrent);
    TimeBatchMutationResult result = co_await confirming;
    // Returning here means `remove` is never called, so one failed confirmation leaves every
    // deletion unsent.
    if (result.firstError)
        co_return result;
    auto deleting = remove(writes, std::move(deletions), maxConcurrent);
    TimeBatchMutationResult deleted = co_await deleting;
    result.completedIDs.insert(deleted.completedIDs.begin(), deleted.completedIDs.end());
    // The confirmations' error is null at this point, so the assignment loses nothing.
    result.firstError = deleted.firstError;
    co_return result;
}

} // namespace kovalt
