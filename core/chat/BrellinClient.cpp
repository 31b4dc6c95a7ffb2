// SPDX-License-Identifier: MIT
#include "core/chat/BrellinClient.h"

#include "core/chat/SessionJSONLWriter.h"
#include "core/client/RelayBearerStore.h"
#include "core/client/TokenSafeBase.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace kovalt {

namespace {

// Finds the relay's own explanation in an error body: {"detail":"busy"} gives "busy". A body that
// is not JSON, not an object, or has a "detail" that is not a string gives nullopt, and the caller
// falls back to a fixed text.
std::optional<QString> parseDetail(const QByteArray& body)
{
    try {
        const Json parsed = json::parse(body);
        if (!parsed.is_object())
            return std::nullopt;
        const auto it = parsed.find("detail");
        if (it == parsed.end() || !it->is_string())
            return std::nullopt;
        return json::utf8Text(it->get_ref<const std::string&>());
    } catch (const DecodeError&) {
        return std::nullopt;
    }
}

} // namespace

// ---- BrellinError ----------------------------------------------------------------------------------

BrellinError::BrellinError(Kind kind, QString userMessage, int status, std::optional<QString> detail)
    : RelayError(std::move(userMessage)), m_kind(kind), m_status(status), m_detail(std::move(detail))
{
}

BrellinError BrellinError::rateLimited(std::optional<QString> detail)
{
    // Copied out of detail before the next line moves it away; the order matters.
    const QString message = detail.value_or(QStringLiteral("今日 200 次 claude 调用上限已到（自动 24h 滑窗重置）"));
    return BrellinError(Kind::rateLimited, message, 429, std::move(detail));
}

BrellinError BrellinError::serverError(int status, std::optional<QString> detail)
{
    const QString message =
        detail.value_or(QStringLiteral("Mac CC 错误（") + QString::number(status) + QStringLiteral("）"));
    return BrellinError(Kind::serverError, message, status, std::move(detail));
}

// status() stays 0, as no HTTP answer belongs to this failure.
BrellinError BrellinError::transport(QString text)
{
    return BrellinError(Kind::transport, QStringLiteral("网络错误：") + text + QStringLiteral("（Mac 可能离线）"));
}

// status() stays 0 here too, although the answer was a 2xx whose body could not be decoded.
BrellinError BrellinError::decodeFailed(QString text)
{
    return BrellinError(Kind::decodeFailed, QStringLiteral("brellin 响应解析失败：") + text);
}

BrellinError BrellinError::badURL()
{
    return BrellinError(Kind::badURL, QStringLiteral("brellin URL 拼装失败"));
}

BrellinError BrellinError::unauthorized()
{
    return BrellinError(Kind::unauthorized,
                        QStringLiteral("brellin token 失效。点右上角 ⋯ → 配置 Brellin Token 重新粘贴。"), 401);
}

BrellinError BrellinError::killSwitchActive()
{
    return BrellinError(Kind::killSwitchActive, QStringLiteral("brellin 已紧急停用（~/.brellin-disable）"), 503);
}

// Stands for our own time limits and for a 504 from the relay alike; status() is 0 in both cases.
BrellinError BrellinError::timeout()
{
    return BrellinError(Kind::timeout, QStringLiteral("Mac CC 响应超时 — 可能 MacBook 合盖了"));
}

bool BrellinError::isRetryable() const
{
    // The kind alone decides. serverError covers each status that intent() gives no kind of its
    // own, so a 404 counts here just as a 500 does.
    return m_kind == Kind::serverError || m_kind == Kind::transport || m_kind == Kind::timeout;
}

// ---- BrellinClient ---------------------------------------------------------------------------------

BrellinClient::BrellinClient(Options options, QObject* parent)
    : QObject(parent),
      m_baseURL(std::move(options.baseURL)),
      m_bearerStore(options.bearerStore ? options.bearerStore : &RelayBearerStore::shared()),
      m_clock(options.clock ? options.clock : &Clock::system()),
      m_healthTimeout(options.healthTimeout),
      m_intentTimeout(options.intentTimeout),
      m_idleTimeout(options.idleTimeout)
{
    // Requests may carry the bearer token, so a redirect to another scheme, host or port is not
    // followed.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

BrellinClient& BrellinClient::shared()
{
    // Owned by the application object: the first call must come after that exists, and the
    // reference must not be used once it is gone.
    static auto* client = new BrellinClient(Options{}, QCoreApplication::instance());
    return *client;
}

// The cache is filled only after the store has taken the token; an exception from store() skips
// it. The count of clears is read before the wait and compared after it, so a token cleared
// meanwhile does not come back through the cache.
QCoro::Task<void> BrellinClient::storeBearer(QString token)
{
    QPointer<BrellinClient> self(this);
    // Copied into the coroutine, because the client, and m_bearerStore with it, may be gone when
    // the wait ends.
    RelayBearerStore* store = m_bearerStore;
    const std::uint64_t clears = store->clears();
    co_await store->store(token);
    if (self && store->clears() == clears) {
        m_bearerCache = token;
        m_cacheClears = clears;
    }
}

QCoro::Task<bool> BrellinClient::hasBearer()
{
    // A cached token answers without asking the store.
    if (cachedBearer())
        co_return true;
    RelayBearerStore* store = m_bearerStore;
    const bool stored = co_await store->hasToken();
    co_return stored;
}

QCoro::Task<void> BrellinClient::clearBearer()
{
    QPointer<BrellinClient> self(this);
    RelayBearerStore* store = m_bearerStore;
    co_await store->clear();
    // If the client was destroyed during the wait, the store is still cleared and there is no
    // cache left to empty.
    if (self)
        m_bearerCache.reset();
}

// Returns a reference to the member itself, so callers must copy the token before they wait on
// anything.
const std::optional<QString>& BrellinClient::cachedBearer()
{
    // "清除" on the token sheet clears the store, not this client: the cleared token stays unused.
    if (m_bearerCache && m_bearerStore->clears() != m_cacheClears)
        m_bearerCache.reset();
    return m_bearerCache;
}

QCoro::Task<QString> BrellinClient::bearer()
{
    if (const std::optional<QString>& cached = cachedBearer()) {
        // co_return moves from what it is given: a copy, so the cache keeps its token.
        QString copy = *cached;
        co_return copy;
    }
    QPointer<BrellinClient> self(this);
    RelayBearerStore* store = m_bearerStore;
    const std::uint64_t clears = store->clears();
    QString token = co_await store->bearer();
    // A token read while a clear began is not kept.
    if (self && store->clears() == clears) {
        m_bearerCache = token;
        m_cacheClears = clears;
    }
    // Returned even when it was not cached, and even when the client is gone; intent() therefore
    // checks for the client itself.
    co_return token;
}

// Appends name to the base address, or gives nullopt when isTokenSafeBase() refuses that address,
// so no request is built for it.
std::optional<QUrl> BrellinClient::endpoint(const QString& name) const
{
    if (!isTokenSafeBase(m_baseURL))
        return std::nullopt;
    QUrl url = m_baseURL;
    QString path = url.path();
    // Keeps the join to one slash: "/api//" and "health" give "/api/health", an empty path gives
    // "/health".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QLatin1Char('/') + name);
    return url;
}

// Sends one request and waits for its reply. Any HTTP status, 404 or 503 included, comes back as
// an Answer; only a time-out or a missing HTTP reply throws. Arguments are taken by value because
// the coroutine outlives the call that started it.
QCoro::Task<BrellinClient::Answer> BrellinClient::send(QNetworkRequest request, QByteArray method, QByteArray body,
                                                       std::chrono::milliseconds timeout)
{
    ++m_requestsInFlight;
    QPointer<BrellinClient> self(this);
    // Runs on each way out, exceptions included, so the count cannot stay raised; self is null if
    // the client went first.
    const auto done = qScopeGuard([self] {
        if (self)
            --self->m_requestsInFlight;
    });
    // Two limits apply: this one restarts whenever data moves, while the timer below caps the
    // whole request.
    request.setTransferTimeout(int(m_idleTimeout.count()));
    QPointer<QNetworkReply> reply = m_network.sendCustomRequest(request, method, body);
    const auto dropReply = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    // Context for the lambda, which holds references to locals. Declared after them, it is
    // destroyed first and cuts the connection while they still exist.
    QObject scope;
    QObject::connect(&timer, &QTimer::timeout, &scope, [&] {
        // Set before abort(), which emits finished() and may resume the wait below at once.
        timedOut = true;
        if (reply)
            reply->abort();
    });
    timer.start(timeout);

    co_await static_cast<QNetworkReply*>(reply);

    // The reply may have been destroyed during the wait, so it is checked before any use.
    if (!reply)
        throw BrellinError::transport(QStringLiteral("request dropped"));
    // The idle limit ends a reply the same way as our own abort.
    if (timedOut || reply->error() == QNetworkReply::OperationCanceledError ||
        reply->error() == QNetworkReply::TimeoutError)
        throw BrellinError::timeout();
    // Tested before error(), because Qt also sets an error for statuses such as 404, and those are
    // answers the caller wants to see.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw BrellinError::transport(reply->errorString());
        throw BrellinError::transport(QStringLiteral("no http response"));
    }
    co_return Answer{status.toInt(), reply->readAll()};
}

// Never throws for a failed probe: a refused address, a time-out, another status or an unreadable
// body all give false.
QCoro::Task<bool> BrellinClient::health()
{
    const std::optional<QUrl> url = endpoint(QStringLiteral("health"));
    if (!url)
        co_return false;
    QNetworkRequest request(*url);
    Answer answer;
    try {
        const QByteArray method = "GET";
        const QByteArray noBody;
        Answer received = co_await send(request, method, noBody, m_healthTimeout);
        answer = std::move(received);
    } catch (...) {
        co_return false;
    }
    if (answer.status != 200)
        co_return false;
    try {
        const Json parsed = json::parse(answer.body);
        // A member is looked up only in an object. {"ok":1} gives false, since a number is not a
        // boolean.
        const auto ok = parsed.is_object() ? parsed.find("ok") : parsed.end();
        co_return parsed.is_object() && ok != parsed.end() && ok->is_boolean() && ok->get<bool>();
    } catch (const DecodeError&) {
        co_return false;
    }
}

// Checks the address first, then waits for the token, then sends; errors from the token store and
// from send() pass to the caller unchanged.
QCoro::Task<RelayIntentResponse> BrellinClient::intent(QString text, QString section, std::optional<QString> model)
{
    QPointer<BrellinClient> self(this);
    const std::optional<QUrl> url = endpoint(QStringLiteral("intent"));
    if (!url)
        throw BrellinError::badURL();
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QString token = co_await bearer();
    // The wait for the token may outlive the client, and the clock and network used below are its
    // members.
    if (!self)
        throw BrellinError::transport(QStringLiteral("client gone"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // Stamped after the token has arrived, so a slow store does not make the time stale.
    const RelayIntentRequest body{std::move(text), std::move(section), chatTimestamp(m_clock->now()), std::move(model)};
    const QByteArray bytes = encode(body);

    const QByteArray method = "POST";
    Answer answer = co_await send(request, method, bytes, m_intentTimeout);
    if (answer.status >= 200 && answer.status <= 299) {
        try {
            co_return decode<RelayIntentResponse>(answer.body);
        } catch (const DecodeError& e) {
            throw BrellinError::decodeFailed(QString::fromUtf8(e.what()));
        }
    }
    const std::optional<QString> detail = parseDetail(answer.body);
    switch (answer.status) {
    // The cache is emptied only while it still holds the refused token; a newer one cached during
    // the request stays.
    case 401:
        // A token saved since (on the token sheet) is read again on the next request.
        if (self && m_bearerCache == token)
            m_bearerCache.reset();
        throw BrellinError::unauthorized();
    case 429:
        throw BrellinError::rateLimited(detail);
    case 503:
        throw BrellinError::killSwitchActive();
    case 504:
        throw BrellinError::timeout();
    default:
        throw BrellinError::serverError(answer.status, detail);
    }
}

TimeRelayIntent BrellinClient::timeRelay()
{
    return [self = QPointer<BrellinClient>(this)](QString text, QString section,
                                                   std::optional<QString> model) -> QCoro::Task<RelayIntentResponse> {
        // Captures live in the closure, not in the coroutine, so the pointer is copied before the
        // first wait, after which the closure may be gone.
        const QPointer<BrellinClient> client = self;
        if (!client)
            throw TimeRelayError(BrellinError::transport(QStringLiteral("relay client gone")).userMessage());
        try {
            RelayIntentResponse answer = co_await client->intent(text, section, model);
            co_return answer;
        } catch (const BrellinError& e) {
            // Only BrellinError is translated. Other exceptions from intent(), such as
            // EncodeError, reach the time store as they are.
            throw TimeRelayError(e.userMessage());
        }
    };
}

} // namespace kovalt
