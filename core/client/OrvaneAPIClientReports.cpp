// SPDX-License-Identifier: MIT
// The report history, regeneration and the report pages themselves.
#include "core/client/OrvaneAPIClient.h"

#include <QNetworkRequest>

namespace kovalt {

namespace {

// Period and key come from the server's history; each is one escaped segment, so a key holding
// "/" or ".." stays within its report.
QString reportPath(const char* prefix, const QString& period, const QString& key)
{
    // Joins an already slash-terminated prefix with two escaped segments: "/reports/", "weekly"
    // and "a/b" give "/reports/weekly/a%2Fb". An empty period or key, "." or ".." throws badURL
    // here, before a request exists.
    return QLatin1String(prefix) + pathSegment(period) + QLatin1Char('/') + pathSegment(key);
}

} // namespace

QCoro::Task<std::vector<ReportListItem>> OrvaneAPIClient::reportsList(std::optional<QString> period,
                                                                      std::int64_t limit, CancelToken cancel)
{
    // The limit is part of the query on each call, while the period is added only when the
    // optional holds a value; an empty string counts as present.
    QueryItems query{{QStringLiteral("limit"), QString::number(limit)}};
    if (period)
        query[QStringLiteral("period")] = *period;
    auto sending = request<std::vector<ReportListItem>>("GET", QStringLiteral("/reports/"), NoBody{},
                                                        std::move(query), Auth::Bearer, PathEncoding::Plain,
                                                        std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<RegenResult> OrvaneAPIClient::regenerateReport(QString period, QString key, CancelToken cancel)
{
    // reportPath has escaped its segments, so the path goes out as PercentEncoded; escaping it
    // again would turn "%2F" into "%252F".
    auto sending = request<RegenResult>("POST", reportPath("/reports/regenerate/", period, key), EmptyBody{}, {},
                                        Auth::Bearer, PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<QString> OrvaneAPIClient::reportHTML(QString period, QString key, CancelToken cancel)
{
    const QueryItems query{{QStringLiteral("no_llm"), QStringLiteral("1")}};
    // The reply is a page and not a JSON record, so the steps are spelled out here: build the
    // request, authorize it, then exchange it.
    QNetworkRequest request(urlFor(reportPath("/reports/", period, key), query, PathEncoding::PercentEncoded));
    request.setRawHeader("Accept", "text/html");
    TokenOrigin account = co_await authorize(request, Auth::Bearer);
    auto sending = exchange(m_network, std::move(request), "GET", QByteArray(), std::move(account),
                            std::move(cancel), ErrorDetail::LeadingText, m_maxDocumentBytes);
    const QByteArray page = co_await std::move(sending);
    // QString::fromUtf8 silently puts replacement characters in place of invalid bytes, so the
    // check has to come before the conversion.
    if (!page.isValidUtf8())
        throw OrvaneAPIError::decodeFailed(QStringLiteral("report HTML not utf8"));
    co_return QString::fromUtf8(page);
}

} // namespace kovalt
