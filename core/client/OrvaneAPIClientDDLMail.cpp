// SPDX-License-Identifier: MIT
// Deadlines and the mail digest.
#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

namespace {

// Deadline ids come from the server; each is one escaped segment ("/" included).
QString deadlinePath(const QString& id)
{
    // Callers have to pair this with PathEncoding::PercentEncoded, because the id is already
    // escaped: "x/1" becomes "/ddl/x%2F1".
    return QStringLiteral("/ddl/") + pathSegment(id);
}

// Mail ids are numbers and need no escaping, so these paths go out as Plain: mailPath(8, "/ad")
// gives "/mail/8/ad".
QString mailPath(std::int64_t id, const char* suffix = "")
{
    return QStringLiteral("/mail/") + QString::number(id) + QLatin1String(suffix);
}

} // namespace

// The server wraps the list in an object, so the reply is decoded as DDLListResponse and unwrapped
// here; callers see just the items.
QCoro::Task<std::vector<DDLItem>> OrvaneAPIClient::ddlList(CancelToken cancel)
{
    auto sending = request<DDLListResponse>("GET", QStringLiteral("/ddl"), NoBody{}, {},
                                            Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    DDLListResponse reply = co_await std::move(sending);
    // The explicit move is needed: items is a member and not a local variable, so a bare co_return
    // would copy the whole vector.
    co_return std::move(reply.items);
}

QCoro::Task<std::vector<QString>> OrvaneAPIClient::ddlCourses(CancelToken cancel)
{
    auto sending = request<DDLCoursesResponse>("GET", QStringLiteral("/ddl/courses"), NoBody{},
                                               {}, Auth::Bearer, PathEncoding::Plain,
                                               std::move(cancel));
    DDLCoursesResponse reply = co_await std::move(sending);
    co_return std::move(reply.courses);
}

QCoro::Task<DDLItem> OrvaneAPIClient::ddlCreate(DDLCreateRequest body, CancelToken cancel)
{
    auto sending = request<DDLItem>("POST", QStringLiteral("/ddl"), std::move(body), {}, Auth::Bearer,
                                    PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<DDLItem> OrvaneAPIClient::ddlUpdate(QString id, DDLUpdateRequest fields, CancelToken cancel)
{
    auto sending = request<DDLItem>("PATCH", deadlinePath(id), std::move(fields), {}, Auth::Bearer,
                                    PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::ddlDelete(QString id, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", deadlinePath(id), NoBody{}, {}, Auth::Bearer,
                                      PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

// Convenience form of mailListPage for callers that want the page in any case.
QCoro::Task<MailListResponse> OrvaneAPIClient::mailList(std::int64_t page, std::optional<QString> status,
                                                        bool includeAds, CancelToken cancel)
{
    // Passing std::nullopt as unchangedFrom leaves nothing to compare the reply with, so a page is
    // expected in value. The dereference below depends on that; do not pass a real value here
    // without handling an empty result.
    auto sending = mailListPage(page, std::move(status), includeAds, std::nullopt, std::move(cancel));
    MailListPage read = co_await std::move(sending);
    co_return std::move(*read.value);
}

QCoro::Task<OrvaneAPIClient::MailListPage> OrvaneAPIClient::mailListPage(std::int64_t page,
                                                                         std::optional<QString> status,
                                                                         bool includeAds,
                                                                         std::optional<std::size_t> unchangedFrom,
                                                                         CancelToken cancel)
{
    // Unlike the archive flags of the finance lists, include_ads is written out for both true and
    // false, so the result does not depend on a server default.
    QueryItems query{{QStringLiteral("page"), QString::number(page)},
                     {QStringLiteral("include_ads"), includeAds ? QStringLiteral("true") : QStringLiteral("false")}};
    // No status means no filter in the query; an empty string inside the optional would still add
    // the key.
    if (status)
        query[QStringLiteral("status")] = *status;
    // A page holds thousands of mails: hashed, and decoded when it changed, off the GUI thread.
    auto sending = getOnWorkerUnlessUnchanged<MailListResponse>(QStringLiteral("/mail"), std::move(query),
                                                                unchangedFrom, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<MailDetail> OrvaneAPIClient::mailDetail(std::int64_t id, CancelToken cancel)
{
    // Calls send directly instead of request<> so that it can pass m_maxDocumentBytes as the size
    // limit for this reply. The price is that send returns raw bytes, which have to be decoded
    // below.
    auto sending = send("GET", mailPath(id), {}, Auth::Bearer, PathEncoding::Plain, {}, std::move(cancel),
                        m_maxDocumentBytes);
    const QByteArray reply = co_await std::move(sending);
    co_return decodeReply<MailDetail>(reply);
}

// The status text is wrapped in a request struct and passed on unchecked, so the set of valid
// values is the server's to enforce.
QCoro::Task<GenericOK> OrvaneAPIClient::mailSetStatus(std::int64_t id, QString status, CancelToken cancel)
{
    MailSetStatusRequest body{std::move(status)};
    auto sending = request<GenericOK>("POST", mailPath(id, "/status"), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// One method both marks and unmarks: the flag travels in the body, so false is sent explicitly and
// takes the mark away.
QCoro::Task<GenericOK> OrvaneAPIClient::mailSetAd(std::int64_t id, bool isAd, CancelToken cancel)
{
    MailSetAdRequest body{isAd};
    auto sending = request<GenericOK>("POST", mailPath(id, "/ad"), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
