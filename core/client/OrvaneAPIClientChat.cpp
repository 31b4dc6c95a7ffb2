// SPDX-License-Identifier: MIT
// Chat sessions and their messages mirrored to the backend.
#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

namespace {

// The session id is one escaped segment ("/" included), so no id can name another resource.
QString sessionPath(const QString& id, const char* suffix = "")
{
    // Only the id is escaped; the suffix is appended as written and may contain slashes. An id
    // "a/b" with "/messages" gives "/chat/sessions/a%2Fb/messages". Since the result is already
    // escaped, callers pass PathEncoding::PercentEncoded; escaping it a second time would turn
    // "%2F" into "%252F".
    return QStringLiteral("/chat/sessions/") + pathSegment(id) + QLatin1String(suffix);
}

} // namespace

QCoro::Task<std::vector<ChatSessionDTO>> OrvaneAPIClient::chatSessions(CancelToken cancel)
{
    auto sending = request<std::vector<ChatSessionDTO>>("GET", QStringLiteral("/chat/sessions"), NoBody{}, {},
                                                        Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// The path is fixed and holds no id, so Plain encoding is enough here, as it is in chatSessions.
QCoro::Task<ChatSessionDTO> OrvaneAPIClient::chatCreateSession(ChatSessionCreate body, CancelToken cancel)
{
    auto sending = request<ChatSessionDTO>("POST", QStringLiteral("/chat/sessions"), std::move(body), {},
                                           Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<ChatSessionDTO> OrvaneAPIClient::chatUpdateSession(QString id, ChatSessionPatch patch, CancelToken cancel)
{
    auto sending = request<ChatSessionDTO>("PATCH", sessionPath(id), std::move(patch), {}, Auth::Bearer,
                                           PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

// Addresses the session itself, whereas chatClearMessages sends the same verb to its "/messages"
// sub-path. The suffix is the whole difference between the two requests, so dropping it there
// would delete the session.
QCoro::Task<GenericOK> OrvaneAPIClient::chatDeleteSession(QString id, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", sessionPath(id), NoBody{}, {}, Auth::Bearer,
                                      PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::chatClearMessages(QString sessionId, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", sessionPath(sessionId, "/messages"), NoBody{}, {}, Auth::Bearer,
                                      PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

// Asks for messages with a limit but no offset or cursor, so a caller that needs more has to ask
// again with a larger limit. The limit is not checked here.
QCoro::Task<std::vector<ChatMessageDTO>> OrvaneAPIClient::chatMessages(QString sessionId, std::int64_t limit,
                                                                       CancelToken cancel)
{
    QueryItems query{{QStringLiteral("limit"), QString::number(limit)}};
    auto sending = request<std::vector<ChatMessageDTO>>("GET", sessionPath(sessionId, "/messages"), NoBody{},
                                                        std::move(query), Auth::Bearer,
                                                        PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

// Posts one message to the path that chatMessages reads. The reply has its own type,
// ChatMessagePostResult, and is not a ChatMessageDTO that could be appended to a list directly.
QCoro::Task<ChatMessagePostResult> OrvaneAPIClient::chatPostMessage(QString sessionId, ChatMessageCreate message,
                                                                    CancelToken cancel)
{
    auto sending = request<ChatMessagePostResult>("POST", sessionPath(sessionId, "/messages"), std::move(message),
                                                  {}, Auth::Bearer, PathEncoding::PercentEncoded,
                                                  std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
