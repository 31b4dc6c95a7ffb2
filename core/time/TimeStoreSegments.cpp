// SPDX-License-Identifier: MIT
// The writes of captured segments under review: one segment that a confirmation card answers
// itself, and the batches of the review groups and of the recommended run.
#include "core/time/TimeStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/client/OrvaneAPIError.h"

#include <QPointer>

#include <algorithm>

namespace kovalt {

namespace {

// A confirmation answer carries more than the flag, so the client hands "ok": false back as data.
StoreReply<TimeConfirmResponse> refusedUnlessOk(StoreReply<TimeConfirmResponse> reply)
{
    // Clearing the value turns a refusal into an ordinary failure, so the callers need to test
    // only reply.value. A reply that already failed passes through with its own error.
    if (reply.value && !reply.value->ok) {
        reply.value.reset();
        reply.error = OrvaneAPIError::refused().userMessage();
    }
    return reply;
}

// The batches do not read the answers.
template <class T>
QCoro::Task<void> answerDropped(QCoro::Task<T> request)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame until the answer is
    // in.
    co_await std::move(request);
}

} // namespace

void TimeStore::settleSegment(std::int64_t id)
{
    // The counter goes up with each settlement and serves as a clock. Settling the same id again
    // overwrites its mark with a later one.
    m_settledSegments[id] = ++m_segmentsSettled;
}

// Takes out of a fetched list the segments settled after the list was asked for, where sentAt is
// the counter's value at that moment. Asked at 4, with segment 9 then settled as 5, the list loses
// 9 since 5 > 4. A list asked for at 5 keeps whatever it says of 9, because the comparison is
// strict.
void TimeStore::dropSettledSince(std::vector<TimeEntry>& entries, std::uint64_t sentAt) const
{
    std::erase_if(entries, [&](const TimeEntry& e) {
        const auto settled = m_settledSegments.find(e.id);
        return settled != m_settledSegments.end() && settled->second > sentAt;
    });
}

// ---- one segment ---------------------------------------------------------------------------------

QCoro::Task<StoreReply<TimeConfirmResponse>> TimeStore::confirmSegment(std::int64_t id,
                                                                       std::optional<std::int64_t> categoryId,
                                                                       std::optional<QString> activity)
{
    auto asking = ask<TimeConfirmResponse>(
        [id, categoryId, activity](OrvaneAPIClient& c) { return c.timeConfirmEntry(id, categoryId, activity); },
        OnAuthFailure::ShowOnly);
    StoreReply<TimeConfirmResponse> reply = co_await asking;
    // This has to come before the test of reply.value: an answer with ok false still holds a value
    // and would otherwise settle a segment that was not confirmed.
    reply = refusedUnlessOk(std::move(reply));
    // A reply comes back only while the store serves the user it was sent for.
    if (reply.value) {
        settleSegment(id);
        raiseDirectTimeChangeVersion();
    }
    co_return reply;
}

QCoro::Task<StoreReply<TimeConfirmResponse>> TimeStore::markRestQuality(std::int64_t id, QString quality)
{
    auto asking = ask<TimeConfirmResponse>(
        [id, quality](OrvaneAPIClient& c) { return c.timePatchRestQuality(id, quality); }, OnAuthFailure::ShowOnly);
    StoreReply<TimeConfirmResponse> reply = co_await asking;
    reply = refusedUnlessOk(std::move(reply));
    // The segment is not settled here, so dropSettledSince does not remove it from a list because
    // of this write.
    if (reply.value)
        raiseDirectTimeChangeVersion();
    co_return reply;
}

QCoro::Task<StoreReply<GenericOK>> TimeStore::reviseSegment(std::int64_t id, TimeEntryUpdateRequest request)
{
    auto asking = ask<GenericOK>([id, request](OrvaneAPIClient& c) { return c.timeUpdateEntry(id, request); },
                                 OnAuthFailure::ShowOnly);
    StoreReply<GenericOK> reply = co_await asking;
    if (reply.value)
        raiseDirectTimeChangeVersion();
    co_return reply;
}

QCoro::Task<StoreReply<GenericOK>> TimeStore::deleteSegment(std::int64_t id)
{
    auto asking = ask<GenericOK>([id](OrvaneAPIClient& c) { return c.timeDeleteEntry(id); }, OnAuthFailure::ShowOnly);
    StoreReply<GenericOK> reply = co_await asking;
    if (reply.value) {
        // Settled before the version is raised, so whatever reacts to the new version already
        // finds the mark in place.
        settleSegment(id);
        raiseDirectTimeChangeVersion();
    }
    co_return reply;
}

// ---- batches -------------------------------------------------------------------------------------

//! What a batch did so far for the user it began with.
struct TimeStore::BatchRun {
    TimeEntryIDSet completed;
    //! The message of the first failure to come back; none for a cancellation.
    std::optional<QString> message;
    // Kept apart from message, since a failure without a message must stop the batch too.
    bool failed = false;
};

// Sends one write of a wave and records its outcome in run. That points into runBatch's frame,
// which stays valid because runBatch awaits every item of a wave before it goes on or returns.
QCoro::Task<void> TimeStore::sendBatchItem(std::int64_t id, QCoro::Task<void> request, OnAuthFailure onAuth,
                                           BatchRun* run)
{
    const ShowMessage firstMessage = [run](const QString& message) {
        if (!run->message)
            run->message = message;
    };
    Settled<void> done = co_await send(std::move(request), firstMessage, onAuth);
    if (done.failure())
        run->failed = true;
    // Recorded as each answer comes in, so that a list asked for meanwhile leaves it out.
    if (done) {
        run->completed.insert(id);
        settleSegment(id);
    }
}

// Runs the stages in order, each in waves of at most waveSize writes sent together. A failure lets
// its own wave finish but stops later waves and stages. With waves of one and three writes, a
// failure of the second leaves only the first id in completed, and the third is not sent.
QCoro::Task<StoreReply<TimeEntryIDSet>> TimeStore::runBatch(std::vector<BatchStage> stages, OnAuthFailure onAuth)
{
    // Named so that it lasts until the coroutine ends, on the early return as well.
    const WriteInFlight counting(this);
    const Guard stillCurrent = guard();
    OrvaneAPIClient* client = &api();
    BatchRun run;
    for (const BatchStage& stage : stages) {
        // A size of at least 1 is needed for the loop below to advance; with 0, start would never
        // move.
        const std::size_t size = std::size_t(std::max(stage.waveSize, 1));
        for (std::size_t start = 0; start < stage.writes.size() && !run.failed; start += size) {
            // Ten writes in waves of four give the ranges 0 to 4, 4 to 8 and 8 to 10, end
            // excluded.
            const std::size_t end = std::min(start + size, stage.writes.size());
            std::vector<QCoro::Task<void>> wave;
            wave.reserve(end - start);
            // QCoro tasks start running when they are created, so the whole wave is under way
            // before the first co_await below.
            for (std::size_t i = start; i < end; ++i)
                wave.push_back(sendBatchItem(stage.writes[i].id, stage.writes[i].send(*client), onAuth, &run));
            // The items record themselves as they finish; this only waits for the last of them.
            for (QCoro::Task<void>& item : wave)
                co_await item;
            // Another user's token must not carry the rest of this one's ids.
            if (!stillCurrent)
                co_return StoreReply<TimeEntryIDSet>{};
        }
        if (run.failed)
            break;
    }
    // Raised once for the whole batch, also after a partial failure, since the completed writes
    // did change the log.
    if (!run.completed.empty())
        raiseDirectTimeChangeVersion();
    StoreReply<TimeEntryIDSet> reply;
    // The value is set even when the batch failed or completed nothing, so callers must look at
    // the ids to learn what was done; an error can stand beside them.
    reply.value = std::move(run.completed);
    reply.error = std::move(run.message);
    co_return reply;
}

TimeStore::BatchStage TimeStore::confirmationStage(std::vector<TimeBatchConfirmRequest> requests)
{
    BatchStage stage;
    // The loop takes a non-const reference so that each request can be moved into its closure,
    // which then owns what it sends when its wave comes.
    for (TimeBatchConfirmRequest& r : requests)
        stage.writes.push_back({r.id, [r = std::move(r)](OrvaneAPIClient& c) {
                                    return answerDropped(c.timeConfirmEntry(r.id, r.categoryId, r.activity));
                                }});
    return stage;
}

TimeStore::BatchStage TimeStore::deletionStage(std::vector<std::int64_t> ids, int waveSize)
{
    BatchStage stage;
    stage.waveSize = waveSize;
    for (const std::int64_t id : ids)
        stage.writes.push_back({id, [id](OrvaneAPIClient& c) { return answerDropped(c.timeDeleteEntry(id)); }});
    return stage;
}

QCoro::Task<StoreReply<TimeEntryIDSet>> TimeStore::confirmBatch(std::vector<TimeBatchConfirmRequest> requests,
                                                                OnAuthFailure onAuth)
{
    std::vector<BatchStage> stages;
    stages.push_back(confirmationStage(std::move(requests)));
    auto running = runBatch(std::move(stages), onAuth);
    co_return co_await running;
}

// The ids written here are settled by sendBatchItem, which reviseSegment does not do for a single
// update.
QCoro::Task<StoreReply<TimeEntryIDSet>> TimeStore::updateBatch(std::vector<TimeBatchUpdateRequest> requests,
                                                               OnAuthFailure onAuth)
{
    BatchStage stage;
    for (TimeBatchUpdateRequest& r : requests)
        stage.writes.push_back({r.id, [r = std::move(r)](OrvaneAPIClient& c) {
                                    return answerDropped(c.timeUpdateEntry(r.id, r.request));
                                }});
    std::vector<BatchStage> stages;
    stages.push_back(std::move(stage));
    auto running = runBatch(std::move(stages), onAuth);
    co_return co_await running;
}

QCoro::Task<StoreReply<TimeEntryIDSet>> TimeStore::removeOneByOne(std::vector<std::int64_t> ids, OnAuthFailure onAuth)
{
    std::vector<BatchStage> stages;
    // Waves of one: each deletion is answered before the next is sent, and the first failure ends
    // the run.
    stages.push_back(deletionStage(std::move(ids), 1));
    auto running = runBatch(std::move(stages), onAuth);
    co_return co_await running;
}

QCoro::Task<StoreReply<TimeEntryIDSet>> TimeStore::confirmThenRemove(std::vector<TimeBatchConfirmRequest> confirmations,
                                                                     std::vector<std::int64_t> deletions,
                                                                     OnAuthFailure onAuth)
{
    std::vector<BatchStage> stages;
    stages.push_back(confirmationStage(std::move(confirmations)));
    // Second on purpose: no deletion is sent unless every confirmation wave went through without a
    // failure.
    stages.push_back(deletionStage(std::move(deletions), kBatchWaveSize));
    auto running = runBatch(std::move(stages), onAuth);
    co_return co_await running;
}

} // namespace kovalt
