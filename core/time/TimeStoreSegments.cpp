// SPDX-License-Identifier: MIT
// The writes of one captured segment that a confirmation card sends and answers itself.
#include "core/time/TimeStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/client/OrvaneAPIError.h"

namespace kovalt {

namespace {

// A confirmation answer carries more than the flag, so the client hands "ok": false back as data.
StoreReply<TimeConfirmResponse> refusedUnlessOk(StoreReply<TimeConfirmResponse> reply)
{
    if (reply.value && !reply.value->ok) {
        reply.value.reset();
        reply.error = OrvaneAPIError::refused().userMessage();
    }
    return reply;
}

} // namespace

template <class T>
QCoro::Task<StoreReply<T>> TimeStore::answerShown(QCoro::Task<T> request)
{
    Settled<T> done = co_await settle(std::move(request));
    StoreReply<T> reply;
    if (!done.current())
        co_return reply;
    if (done) {
        reply.value = std::move(*done);
        co_return reply;
    }
    const LoadError error = formatLoadError(done.failure());
    if (!error.isCancellation)
        reply.error = error.message;
    co_return reply;
}

QCoro::Task<StoreReply<TimeConfirmResponse>> TimeStore::confirmSegment(std::int64_t id,
                                                                       std::optional<std::int64_t> categoryId,
                                                                       std::optional<QString> activity)
{
    auto request = api().timeConfirmEntry(id, categoryId, std::move(activity));
    StoreReply<TimeConfirmResponse> reply = co_await answerShown(std::move(request));
    co_return refusedUnlessOk(std::move(reply));
}

QCoro::Task<StoreReply<TimeConfirmResponse>> TimeStore::markRestQuality(std::int64_t id, QString quality)
{
    auto request = api().timePatchRestQuality(id, std::move(quality));
    StoreReply<TimeConfirmResponse> reply = co_await answerShown(std::move(request));
    co_return refusedUnlessOk(std::move(reply));
}

QCoro::Task<StoreReply<GenericOK>> TimeStore::reviseSegment(std::int64_t id, TimeEntryUpdateRequest request)
{
    auto sending = api().timeUpdateEntry(id, std::move(request));
    StoreReply<GenericOK> reply = co_await answerShown(std::move(sending));
    co_return reply;
}

QCoro::Task<StoreReply<GenericOK>> TimeStore::deleteSegment(std::int64_t id)
{
    auto sending = api().timeDeleteEntry(id);
    StoreReply<GenericOK> reply = co_await answerShown(std::move(sending));
    co_return reply;
}

} // namespace kovalt
