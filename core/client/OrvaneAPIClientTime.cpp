// SPDX-License-Identifier: MIT
// The time log, its running timer and categories, and the finance and time analyses.
#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

namespace {

// Path of one time entry, shared by update, delete, confirm and rest quality; the HTTP method and
// the body tell these apart. Id 42 gives "/time/42". A number needs no escaping, so callers pass
// PathEncoding::Plain.
QString timeEntryPath(std::int64_t id)
{
    return QStringLiteral("/time/") + QString::number(id);
}

// Path of one category, used to update and delete it; id 5 gives "/time/categories/5". Creating
// and listing use the collection path without an id.
QString timeCategoryPath(std::int64_t id)
{
    return QStringLiteral("/time/categories/") + QString::number(id);
}

// Builds the two-item query for the calls that cover a span. The key names are parameters because
// the endpoints differ: timeSummary and weeklyTrend send "from" and "to", the other analyses
// "start" and "end". The values are passed on as given, with no check of their format or order.
QueryItems range(const char* fromKey, QString from, const char* toKey, QString to)
{
    return {{QString::fromLatin1(fromKey), std::move(from)}, {QString::fromLatin1(toKey), std::move(to)}};
}

} // namespace

// Reads the timer's state without parameters; timeStart and timeStop are the calls that post to
// change it.
QCoro::Task<TimeCurrent> OrvaneAPIClient::timeCurrent(CancelToken cancel)
{
    auto sending = request<TimeCurrent>("GET", QStringLiteral("/time/current"), NoBody{}, {}, Auth::Bearer,
                                        PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<AnyDict> OrvaneAPIClient::timeStart(TimeStartRequest body, CancelToken cancel)
{
    // The body is moved into the request, and the reply comes back as a plain dictionary rather
    // than a typed record, as it does for timeStop.
    auto sending = request<AnyDict>("POST", QStringLiteral("/time/start"), std::move(body), {}, Auth::Bearer,
                                    PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<AnyDict> OrvaneAPIClient::timeStop(TimeStopRequest body, CancelToken cancel)
{
    auto sending = request<AnyDict>("POST", QStringLiteral("/time/stop"), std::move(body), {}, Auth::Bearer,
                                    PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<std::vector<TimeEntry>> OrvaneAPIClient::timeList(std::optional<QString> date, std::int64_t limit,
                                                              std::optional<std::int64_t> confirmed,
                                                              CancelToken cancel)
{
    // Only the limit is always sent. Each filter is added when its optional holds a value, so a
    // call with neither filter sends just "limit".
    QueryItems query{{QStringLiteral("limit"), QString::number(limit)}};
    if (date)
        query[QStringLiteral("date")] = *date;
    // This tests presence and not the number: a confirmed value of 0 is sent as "confirmed=0",
    // while an absent one leaves the filter out altogether.
    if (confirmed)
        query[QStringLiteral("confirmed")] = QString::number(*confirmed);
    auto sending = request<std::vector<TimeEntry>>("GET", QStringLiteral("/time/list"), NoBody{},
                                                   std::move(query), Auth::Bearer, PathEncoding::Plain,
                                                   std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<std::vector<TimeCategory>> OrvaneAPIClient::timeCategories(CancelToken cancel)
{
    auto sending = request<std::vector<TimeCategory>>("GET", QStringLiteral("/time/categories"), NoBody{}, {},
                                                      Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<TimeChanges> OrvaneAPIClient::timeChanges(QString since, std::int64_t limit, CancelToken cancel)
{
    // Both items are always sent, and "since" goes to the server exactly as the caller gives it. A
    // caller that keeps a position between calls has to pass it in, since nothing is remembered
    // here.
    QueryItems query{{QStringLiteral("since"), std::move(since)}, {QStringLiteral("limit"), QString::number(limit)}};
    auto sending = request<TimeChanges>("GET", QStringLiteral("/time/changes"), NoBody{}, std::move(query),
                                        Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<TimeSummary> OrvaneAPIClient::timeSummary(QString from, QString to, CancelToken cancel)
{
    // This endpoint expects "from" and "to"; the analysis calls that take "start" and "end" go
    // through the same helper with other keys.
    auto sending = request<TimeSummary>("GET", QStringLiteral("/time/summary"), NoBody{},
                                        range("from", std::move(from), "to", std::move(to)), Auth::Bearer,
                                        PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<TimeManualResponse> OrvaneAPIClient::timeManual(TimeManualRequest body, CancelToken cancel)
{
    auto sending = request<TimeManualResponse>("POST", QStringLiteral("/time/manual"), std::move(body), {},
                                               Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::timeUpdateEntry(std::int64_t id, TimeEntryUpdateRequest body,
                                                        CancelToken cancel)
{
    // The id travels only in the path and the changes only in the body. timeConfirmEntry and
    // timePatchRestQuality patch the same path but fill the body themselves and read a
    // TimeConfirmResponse instead of a GenericOK.
    auto sending = request<GenericOK>("PATCH", timeEntryPath(id), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::timeDeleteEntry(std::int64_t id, CancelToken cancel)
{
    // The id in the path is all the server gets to identify the entry; NoBody marks a request
    // without content.
    auto sending = request<GenericOK>("DELETE", timeEntryPath(id), NoBody{}, {}, Auth::Bearer, PathEncoding::Plain,
                                      std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<TimeCategoryCreateResponse> OrvaneAPIClient::timeCreateCategory(TimeCategoryCreateRequest body,
                                                                            CancelToken cancel)
{
    // Same path as timeCategories; POST instead of GET makes it a creation, and the reply has a
    // record type of its own.
    auto sending = request<TimeCategoryCreateResponse>("POST", QStringLiteral("/time/categories"),
                                                       std::move(body), {}, Auth::Bearer, PathEncoding::Plain,
                                                       std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::timeUpdateCategory(std::int64_t id, TimeCategoryUpdateRequest body,
                                                           CancelToken cancel)
{
    // The id names the category in the path, so the body carries only the changes.
    auto sending = request<GenericOK>("PATCH", timeCategoryPath(id), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::timeDeleteCategory(std::int64_t id, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", timeCategoryPath(id), NoBody{}, {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<std::vector<TimeEntry>> OrvaneAPIClient::timeListUnconfirmed(CancelToken cancel)
{
    // A fixed form of timeList: the same endpoint and record type, with the query that timeList
    // would build for no date, a limit of 200 and confirmed 0. A change to the endpoint's path or
    // filters has to be made in both.
    QueryItems query{{QStringLiteral("confirmed"), QStringLiteral("0")},
                     {QStringLiteral("limit"), QStringLiteral("200")}};
    auto sending = request<std::vector<TimeEntry>>("GET", QStringLiteral("/time/list"), NoBody{},
                                                   std::move(query), Auth::Bearer, PathEncoding::Plain,
                                                   std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<TimeConfirmResponse> OrvaneAPIClient::timeConfirmEntry(std::int64_t id,
                                                                   std::optional<std::int64_t> categoryId,
                                                                   std::optional<QString> activity,
                                                                   CancelToken cancel)
{
    // Starts from a default body and sets three fields, so the category and the activity can be
    // corrected in the same request that confirms the entry. With id 7, category 3 and no
    // activity, this patches "/time/7" with category_id 3 and confirmed 1, and activity stays an
    // empty optional.
    TimeEntryUpdateRequest body;
    body.activity = std::move(activity);
    body.category_id = categoryId;
    // The one field that does not depend on the arguments; without it the request would be an
    // ordinary edit and the entry would not be marked as confirmed.
    body.confirmed = 1;
    auto sending = request<TimeConfirmResponse>("PATCH", timeEntryPath(id), std::move(body), {}, Auth::Bearer,
                                                PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<TimeConfirmResponse> OrvaneAPIClient::timePatchRestQuality(std::int64_t id, QString quality,
                                                                       CancelToken cancel)
{
    // Only rest_quality is set and the other fields keep their defaults, so this call does not set
    // the confirmed mark the way timeConfirmEntry does.
    TimeEntryUpdateRequest body;
    body.rest_quality = std::move(quality);
    auto sending = request<TimeConfirmResponse>("PATCH", timeEntryPath(id), std::move(body), {}, Auth::Bearer,
                                                PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<FinanceAnalysis> OrvaneAPIClient::financeAnalysis(QString start, QString end, CancelToken cancel)
{
    // The finance analysis names its bounds "start" and "end"; they are query items, so the path
    // stays constant and can be sent as Plain.
    auto sending = request<FinanceAnalysis>("GET", QStringLiteral("/analysis/finance"), NoBody{},
                                            range("start", std::move(start), "end", std::move(end)),
                                            Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<TimeAnalysis> OrvaneAPIClient::timeAnalysis(QString start, QString end, CancelToken cancel)
{
    // Takes the same bounds as financeAnalysis, under the same keys, but reads a different record.
    auto sending = request<TimeAnalysis>("GET", QStringLiteral("/analysis/time"), NoBody{},
                                         range("start", std::move(start), "end", std::move(end)), Auth::Bearer,
                                         PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<AttributionResponse> OrvaneAPIClient::timeAttribution(QString start, QString end, CancelToken cancel)
{
    // A route below "/analysis/time" with the same "start" and "end" keys as its parent.
    auto sending = request<AttributionResponse>("GET", QStringLiteral("/analysis/time/attribution"), NoBody{},
                                                range("start", std::move(start), "end", std::move(end)),
                                                Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<WeeklyTrend> OrvaneAPIClient::weeklyTrend(QString from, QString to, CancelToken cancel)
{
    // Although it lies below "/analysis/time", this route takes "from" and "to" like timeSummary.
    // Copying the keys from the neighbouring analyses would send names this request does not use.
    auto sending = request<WeeklyTrend>("GET", QStringLiteral("/analysis/time/weekly"), NoBody{},
                                        range("from", std::move(from), "to", std::move(to)), Auth::Bearer,
                                        PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
