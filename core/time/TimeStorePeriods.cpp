// SPDX-License-Identifier: MIT
// The week and month pages' reads: a range's summary and the weekly trend.
#include "core/time/TimeStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/time/TimeCache.h"

#include <QPointer>

namespace kovalt {
namespace {

constexpr int kPeriodSummaryAttempts = 3;

} // namespace

QCoro::Task<StoreReply<TimeSummary>> TimeStore::fetchSummary(QString from, QString to, CancelToken cancel)
{
    // Taken before the first suspension, because the store may be gone by the time the answer
    // arrives. It then reads null, so the cache write below is skipped while the caller still gets
    // its reply.
    QPointer<TimeStore> self(this);
    auto asking = ask<TimeSummary>([from, to, cancel](OrvaneAPIClient& client) {
        OrvaneAPIClient* c = &client;
        return client.withRetry(
            kPeriodSummaryAttempts, [c, from, to, cancel] { return c->timeSummary(from, to, cancel); }, cancel);
    });
    StoreReply<TimeSummary> reply = co_await asking;
    // A failed read leaves the cache as it was; a good one is filed under the same from and to
    // that were asked for.
    if (self && reply.value)
        cache().storeSummary(*reply.value, from, to);
    co_return reply;
}

QCoro::Task<StoreReply<WeeklyTrend>> TimeStore::fetchWeeklyTrend(QString from, QString to, CancelToken cancel)
{
    // Unlike the summary, the trend is asked for once, without withRetry, and is not stored in the
    // cache.
    auto asking = ask<WeeklyTrend>(
        [from, to, cancel](OrvaneAPIClient& client) { return client.weeklyTrend(from, to, cancel); },
        OnAuthFailure::ShowOnly);
    co_return co_await asking;
}

} // namespace kovalt
