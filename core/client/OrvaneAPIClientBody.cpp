// SPDX-License-Identifier: MIT
// Body metrics, workouts, daily targets and the body overview of a day.
#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

namespace {

// metricPath(15) gives "/body/metrics/15". The fixed paths "latest", "series" and "batch" sit at
// the same level, but a number can never spell one of them.
QString metricPath(std::int64_t id)
{
    return QStringLiteral("/body/metrics/") + QString::number(id);
}

// Follows the pattern of metricPath for workouts; "/body/fitness/summary" is the fixed neighbour
// here.
QString fitnessPath(std::int64_t id)
{
    return QStringLiteral("/body/fitness/") + QString::number(id);
}

} // namespace

// Lists single measurements, narrowed by up to three independent filters. Each one that is absent
// is left out of the query, so any combination works, including a range open at one end. For
// bodyMetrics("weight", nullopt, nullopt, 30) the query holds metric_type=weight and limit=30 and
// nothing else.
QCoro::Task<std::vector<BodyMetric>> OrvaneAPIClient::bodyMetrics(std::optional<QString> metricType,
                                                                  std::optional<QString> from,
                                                                  std::optional<QString> to, std::int64_t limit,
                                                                  CancelToken cancel)
{
    // The limit is sent on every call and is not clamped here; zero or a negative value reaches
    // the server unchanged.
    QueryItems query{{QStringLiteral("limit"), QString::number(limit)}};
    if (metricType)
        query[QStringLiteral("metric_type")] = *metricType;
    // The bounds are passed on as text. Neither their format nor the order of from and to is
    // checked.
    if (from)
        query[QStringLiteral("from")] = *from;
    if (to)
        query[QStringLiteral("to")] = *to;
    auto sending = request<std::vector<BodyMetric>>("GET", QStringLiteral("/body/metrics"), NoBody{},
                                                    std::move(query), Auth::Bearer, PathEncoding::Plain,
                                                    std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<BodyMetricsLatest> OrvaneAPIClient::bodyMetricsLatest(CancelToken cancel)
{
    auto sending = request<BodyMetricsLatest>("GET", QStringLiteral("/body/metrics/latest"), NoBody{}, {},
                                              Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// In contrast to bodyMetrics, the type, both ends of the range and the bucket are all required,
// since they are plain strings and go into the query even when empty. The four parameters share
// one type, so their order at the call site matters: type, from, to, bucket.
QCoro::Task<MetricSeries> OrvaneAPIClient::bodyMetricsSeries(QString metricType, QString from, QString to,
                                                             QString bucket, CancelToken cancel)
{
    QueryItems query{{QStringLiteral("metric_type"), std::move(metricType)},
                     {QStringLiteral("from"), std::move(from)},
                     {QStringLiteral("to"), std::move(to)},
                     {QStringLiteral("bucket"), std::move(bucket)}};
    auto sending = request<MetricSeries>("GET", QStringLiteral("/body/metrics/series"), NoBody{},
                                         std::move(query), Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<BodyMetric> OrvaneAPIClient::bodyCreateMetric(CreateMetricRequest body, CancelToken cancel)
{
    auto sending = request<BodyMetric>("POST", QStringLiteral("/body/metrics"), std::move(body), {}, Auth::Bearer,
                                       PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Sends many measurements in one request, which saves a round trip for each. The outcome comes
// back as a MetricBatchResponse and not as a list of BodyMetric, so callers cannot treat it like
// the reply of bodyCreateMetric.
QCoro::Task<MetricBatchResponse> OrvaneAPIClient::bodyBatchMetrics(MetricBatchRequest body, CancelToken cancel)
{
    auto sending = request<MetricBatchResponse>("POST", QStringLiteral("/body/metrics/batch"), std::move(body),
                                                {}, Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Uses PATCH, where the finance updates use PUT: in HTTP terms the body describes changes to the
// entry and not its full replacement. The reply is the BodyMetric itself, so the caller can
// refresh its copy without another read.
QCoro::Task<BodyMetric> OrvaneAPIClient::bodyUpdateMetric(std::int64_t id, UpdateMetricRequest body,
                                                          CancelToken cancel)
{
    auto sending = request<BodyMetric>("PATCH", metricPath(id), std::move(body), {}, Auth::Bearer,
                                       PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Success is reported as a GenericOK without the removed entry; a caller that wants to offer undo
// has to keep its own copy beforehand.
QCoro::Task<GenericOK> OrvaneAPIClient::bodyDeleteMetric(std::int64_t id, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", metricPath(id), NoBody{}, {}, Auth::Bearer, PathEncoding::Plain,
                                      std::move(cancel));
    co_return co_await std::move(sending);
}

// Works like bodyMetrics without the type filter: the limit is a fixed part of the query, while
// from and to are added only when given.
QCoro::Task<std::vector<FitnessEntry>> OrvaneAPIClient::bodyFitness(std::optional<QString> from,
                                                                    std::optional<QString> to, std::int64_t limit,
                                                                    CancelToken cancel)
{
    QueryItems query{{QStringLiteral("limit"), QString::number(limit)}};
    if (from)
        query[QStringLiteral("from")] = *from;
    if (to)
        query[QStringLiteral("to")] = *to;
    auto sending = request<std::vector<FitnessEntry>>("GET", QStringLiteral("/body/fitness"), NoBody{},
                                                      std::move(query), Auth::Bearer, PathEncoding::Plain,
                                                      std::move(cancel));
    co_return co_await std::move(sending);
}

// Here both ends of the range are mandatory, unlike in bodyFitness, and no limit is sent. The
// summary is computed by the server, not from entries fetched earlier.
QCoro::Task<FitnessSummary> OrvaneAPIClient::bodyFitnessSummary(QString from, QString to, CancelToken cancel)
{
    QueryItems query{{QStringLiteral("from"), std::move(from)}, {QStringLiteral("to"), std::move(to)}};
    auto sending = request<FitnessSummary>("GET", QStringLiteral("/body/fitness/summary"), NoBody{},
                                           std::move(query), Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<FitnessEntry> OrvaneAPIClient::bodyCreateFitness(CreateFitnessRequest body, CancelToken cancel)
{
    auto sending = request<FitnessEntry>("POST", QStringLiteral("/body/fitness"), std::move(body), {},
                                         Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Mirrors bodyUpdateMetric: PATCH on the entry's own path, answered by the FitnessEntry.
QCoro::Task<FitnessEntry> OrvaneAPIClient::bodyUpdateFitness(std::int64_t id, UpdateFitnessRequest body,
                                                             CancelToken cancel)
{
    auto sending = request<FitnessEntry>("PATCH", fitnessPath(id), std::move(body), {}, Auth::Bearer,
                                         PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::bodyDeleteFitness(std::int64_t id, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", fitnessPath(id), NoBody{}, {}, Auth::Bearer, PathEncoding::Plain,
                                      std::move(cancel));
    co_return co_await std::move(sending);
}

// The path has no id and no date, so there is one set of targets to read and bodySaveTargets
// writes to that same path.
QCoro::Task<BodyTargets> OrvaneAPIClient::bodyTargets(CancelToken cancel)
{
    auto sending = request<BodyTargets>("GET", QStringLiteral("/body/targets"), NoBody{}, {}, Auth::Bearer,
                                        PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// PUT addresses the whole set of targets, in contrast to the PATCH used for single entries. The
// reply is again a BodyTargets, so the caller can show what the server returned without calling
// bodyTargets.
QCoro::Task<BodyTargets> OrvaneAPIClient::bodySaveTargets(SaveTargetsRequest body, CancelToken cancel)
{
    auto sending = request<BodyTargets>("PUT", QStringLiteral("/body/targets"), std::move(body), {},
                                        Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<BodyOverview> OrvaneAPIClient::bodyOverview(std::optional<QString> date, CancelToken cancel)
{
    QueryItems query;
    // Without a date the key is omitted and the server decides which day is meant. The client does
    // not fill in its own current day, which could differ from the server's near midnight or in
    // another time zone.
    if (date)
        query[QStringLiteral("date")] = *date;
    auto sending = request<BodyOverview>("GET", QStringLiteral("/body/overview"), NoBody{}, std::move(query),
                                         Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
