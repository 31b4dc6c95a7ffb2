// SPDX-License-Identifier: MIT
#include "core/client/OrvaneAPIError.h"

namespace kovalt {

namespace {

const char* kindName(OrvaneAPIError::Kind kind)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when a Kind is added. The return after the switch covers a value outside the enumeration.
    switch (kind) {
    case OrvaneAPIError::Kind::Unauthorized: return "unauthorized";
    case OrvaneAPIError::Kind::Forbidden: return "forbidden";
    case OrvaneAPIError::Kind::NotFound: return "notFound";
    case OrvaneAPIError::Kind::ClientError: return "clientError";
    case OrvaneAPIError::Kind::ServerError: return "serverError";
    case OrvaneAPIError::Kind::DecodeFailed: return "decodeFailed";
    case OrvaneAPIError::Kind::Transport: return "transport";
    case OrvaneAPIError::Kind::BadURL: return "badURL";
    case OrvaneAPIError::Kind::Timeout: return "timeout";
    case OrvaneAPIError::Kind::Refused: return "refused";
    }
    return "unknown";
}

// An empty or blank detail would leave an empty banner; the default text shows instead.
QString detailOr(const std::optional<QString>& detail, const QString& fallback)
{
    // Blanks only decide whether the detail counts; a detail that is used is returned untrimmed. "
    // " gives the fallback, " full " stays " full ".
    return detail && !detail->trimmed().isEmpty() ? *detail : fallback;
}

} // namespace

OrvaneAPIError::OrvaneAPIError(Kind kind, int status, std::optional<QString> detail, QString text)
    : m_kind(kind), m_status(status), m_detail(std::move(detail)), m_text(std::move(text))
{
    // The log text is built once, so what() can return a pointer into a member without allocating.
    // clientError(409) gives "OrvaneAPIError.clientError(409)", timeout() just
    // "OrvaneAPIError.timeout".
    m_what = std::string("OrvaneAPIError.") + kindName(kind);
    // statusCode() reads m_kind and m_status, which the initializer list has already set. It is
    // empty for the kinds that store 0, so no "(0)" is appended.
    if (statusCode()) {
        // Appended piece by piece: GCC 12 takes `"(" + std::string&&` for a copy of unbounded size.
        m_what += '(';
        m_what += std::to_string(status);
        m_what += ')';
    }
}

OrvaneAPIError OrvaneAPIError::unauthorized(std::optional<QString> detail)
{
    // The status is fixed by the kind. The token origin is still empty at this point and is filled
    // in through setTokenOrigin.
    return {Kind::Unauthorized, 401, std::move(detail), {}};
}

OrvaneAPIError OrvaneAPIError::forbidden(std::optional<QString> detail)
{
    return {Kind::Forbidden, 403, std::move(detail), {}};
}

OrvaneAPIError OrvaneAPIError::notFound(std::optional<QString> detail)
{
    return {Kind::NotFound, 404, std::move(detail), {}};
}

OrvaneAPIError OrvaneAPIError::clientError(int status, std::optional<QString> detail)
{
    // The status is stored as given; choosing the kind that fits the number is up to the caller.
    return {Kind::ClientError, status, std::move(detail), {}};
}

OrvaneAPIError OrvaneAPIError::serverError(int status, std::optional<QString> detail)
{
    return {Kind::ServerError, status, std::move(detail), {}};
}

OrvaneAPIError OrvaneAPIError::decodeFailed(QString text)
{
    // Kinds without an HTTP status store 0 and no detail; their explanation goes into m_text,
    // which userMessage appends.
    return {Kind::DecodeFailed, 0, std::nullopt, std::move(text)};
}

OrvaneAPIError OrvaneAPIError::transport(QString text)
{
    return {Kind::Transport, 0, std::nullopt, std::move(text)};
}

OrvaneAPIError OrvaneAPIError::badURL()
{
    return {Kind::BadURL, 0, std::nullopt, {}};
}

OrvaneAPIError OrvaneAPIError::timeout()
{
    return {Kind::Timeout, 0, std::nullopt, {}};
}

OrvaneAPIError OrvaneAPIError::refused()
{
    return {Kind::Refused, 0, std::nullopt, {}};
}

QString OrvaneAPIError::userMessage() const
{
    switch (m_kind) {
    case Kind::Unauthorized:
        // The server's detail is not shown for this kind, though detail() still returns it.
        return QStringLiteral("Bearer token 失效，请重新输入");
    case Kind::Forbidden:
        return detailOr(m_detail, QStringLiteral("无权限"));
    case Kind::NotFound:
        return detailOr(m_detail, QStringLiteral("endpoint 不存在"));
    case Kind::ClientError:
        return detailOr(m_detail, QStringLiteral("客户端错误（%1）").arg(m_status));
    case Kind::ServerError:
        return detailOr(m_detail, QStringLiteral("服务端错误（%1）— 稍后重试").arg(m_status));
    case Kind::DecodeFailed:
        return QStringLiteral("JSON 解析失败：") + m_text;
    case Kind::Transport:
        return QStringLiteral("网络错误：") + m_text;
    case Kind::BadURL:
        return QStringLiteral("请求 URL 拼装失败");
    case Kind::Timeout:
        return QStringLiteral("请求超时");
    case Kind::Refused:
        return QStringLiteral("服务端未完成该操作");
    }
    return {};
}

bool OrvaneAPIError::isRetryable() const
{
    // Decided by kind alone: serverError(503) can be retried, clientError(429) cannot.
    return m_kind == Kind::ServerError || m_kind == Kind::Transport || m_kind == Kind::Timeout;
}

std::optional<int> OrvaneAPIError::statusCode() const
{
    switch (m_kind) {
    case Kind::Unauthorized:
    case Kind::Forbidden:
    case Kind::NotFound:
    case Kind::ClientError:
    case Kind::ServerError:
        return m_status;
    default:
        // The stored 0 of these kinds is no real status, so callers get an empty optional instead.
        return std::nullopt;
    }
}

} // namespace kovalt
