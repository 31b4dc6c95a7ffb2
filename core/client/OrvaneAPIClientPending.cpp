// SPDX-License-Identifier: MIT
// Pending items: the agent's proposals that wait for the user.
#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

namespace {

// Ids come from server replies and agent output; each becomes exactly one escaped segment, so
// "/" or ".." in an id can never reach another endpoint.
QString itemPath(const QString& id, const char* suffix = "")
{
    return QStringLiteral("/pending/") + pathSegment(id) + QLatin1String(suffix);
}

} // namespace

QCoro::Task<PendingItem> OrvaneAPIClient::createPending(PendingCreate body, CancelToken cancel)
{
    auto sending = request<PendingItem>("POST", QStringLiteral("/pending"), std::move(body), {}, Auth::Bearer,
                                        PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<std::vector<PendingItem>> OrvaneAPIClient::listPending(QString status, std::optional<QString> domain,
                                                                   CancelToken cancel)
{
    QueryItems query{{QStringLiteral("status"), status}};
    if (domain)
        query[QStringLiteral("domain")] = *domain;
    auto sending = request<std::vector<PendingItem>>("GET", QStringLiteral("/pending"), NoBody{}, std::move(query),
                                                     Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<PendingItem> OrvaneAPIClient::getPending(QString id, CancelToken cancel)
{
    auto sending = request<PendingItem>("GET", itemPath(id), NoBody{}, {}, Auth::Bearer,
                                        PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<PendingItem> OrvaneAPIClient::updatePending(QString id, AnyDict payload, CancelToken cancel)
{
    // Built before the co_await: GCC 12 destroys an aggregate temporary of that expression twice.
    PendingUpdate body{std::move(payload)};
    auto sending = request<PendingItem>("PATCH", itemPath(id), std::move(body), {}, Auth::Bearer,
                                        PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<PendingItem> OrvaneAPIClient::commitPending(QString id, CancelToken cancel)
{
    auto sending = request<PendingItem>("POST", itemPath(id, "/commit"), EmptyBody{}, {}, Auth::Bearer,
                                        PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<PendingItem> OrvaneAPIClient::rejectPending(QString id, CancelToken cancel)
{
    auto sending = request<PendingItem>("POST", itemPath(id, "/reject"), EmptyBody{}, {}, Auth::Bearer,
                                        PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
