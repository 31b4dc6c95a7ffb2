// SPDX-License-Identifier: MIT
#include "core/client/OrvaneAPIClient.h"

#include "core/client/ClientLog.h"
#include "core/client/Multipart.h"
#include "core/client/TokenSafeBase.h"
#include "core/records/Models.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QFuture>
#include <QNetworkReply>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>

#include <coroutine>
#include <utility>

namespace kovalt {

namespace {

// Characters that may stand in a path besides the unreserved ones; everything else is escaped.
const QByteArray kPathCharacters = "/!$&'()*+,;=:@";

// Only this much of a non-JSON error body becomes the detail; of a report page's error, less.
constexpr qsizetype kDetailBytes = 2048;
constexpr qsizetype kLeadingDetailBytes = 512;

QString stripSlashes(QString path)
{
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString encodeQuery(const QueryItems& query)
{
    QStringList pairs;
    for (const auto& [name, value] : query)
        pairs << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
    return pairs.join(QLatin1Char('&'));
}

// The first `bytes` bytes of a body when they are UTF-8, else none.
std::optional<QString> leadingText(const QByteArray& body, qsizetype bytes)
{
    const QByteArray head = body.left(bytes);
    if (!head.isValidUtf8())
        return std::nullopt;
    return QString::fromUtf8(head);
}

// The server's explanation: an error body's "detail" text, else the start of the raw body when it
// is UTF-8, else none.
std::optional<QString> jsonOrTextDetail(const QByteArray& body)
{
    try {
        return decode<APIError>(body).detail;
    } catch (const DecodeError&) {
    }
    return leadingText(body, kDetailBytes);
}

//! A reply cut off at `maxBytes`, in words the reader can act on.
OrvaneAPIError tooLargeError(qint64 maxBytes)
{
    constexpr qint64 kMB = 1024 * 1024;
    const QString bound = maxBytes >= kMB ? QString::number(maxBytes / kMB) + QStringLiteral(" MB")
                                          : QString::number(maxBytes / 1024) + QStringLiteral(" KB");
    return OrvaneAPIError::transport(QStringLiteral("内容超过 %1，未载入").arg(bound));
}

//! The wait for one reply: it ends when the reply finishes, or at once on end(), and resumes its
//! coroutine there and then. A reply left this way is not aborted: its owner deletes it, which
//! calls the request off. An abort would report a second error on a reply whose failure is already
//! on its way from the connection (one of several refused at once, whose first failure calls off
//! the others), and Qt warns of each.
class ReplyWait {
public:
    ReplyWait() = default;
    ReplyWait(const ReplyWait&) = delete;
    ReplyWait& operator=(const ReplyWait&) = delete;

    bool hasEnded() const { return m_ended; }
    void end()
    {
        if (std::exchange(m_ended, true))
            return;
        if (const std::coroutine_handle<> waiting = std::exchange(m_waiting, {}))
            waiting.resume();
    }

    //! What `co_await` takes: the wait itself, never a copy of it.
    auto ended()
    {
        struct Awaiter {
            ReplyWait* wait;
            bool await_ready() const noexcept { return wait->m_ended; }
            void await_suspend(std::coroutine_handle<> waiting) noexcept { wait->m_waiting = waiting; }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    bool m_ended = false;
    std::coroutine_handle<> m_waiting;
};

} // namespace

OrvaneAPIClient::OrvaneAPIClient(Options options, QObject* parent)
    : QObject(parent),
      m_baseURL(std::move(options.baseURL)),
      m_baseAllowed(isTokenSafeBase(m_baseURL)),
      m_credentials(options.credentials ? options.credentials : &KeychainStore::shared()),
      m_idleTimeout(options.idleTimeout),
      m_transferTimeout(options.transferTimeout),
      m_maxDocumentBytes(options.maxDocumentBytes),
      m_pause(std::move(options.pause))
{
    // A redirect to another origin would carry the bearer token along; it ends the request instead.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    m_serversNetwork.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    if (!m_baseAllowed)
        qCWarning(lcClient).noquote() << "refusing the backend address" << m_baseURL.toDisplayString()
                                      << "(https is required for hosts other than this machine)";
}

OrvaneAPIClient& OrvaneAPIClient::shared()
{
    // Let go of as the application closes down, while its event dispatcher still stands: the
    // replies the manager aborts then restart their timers. As a mere child of the application it
    // went after the dispatcher, and every quit warned "Timers can only be used with threads
    // started with QThread" once per reply still out.
    static QPointer<OrvaneAPIClient> client;
    if (!client) {
        client = new OrvaneAPIClient(Options{}, QCoreApplication::instance());
        qAddPostRoutine([] { delete client.data(); });
    }
    return *client;
}

std::optional<QUrl> OrvaneAPIClient::makeURL(const QUrl& base, const QString& path, const QueryItems& query,
                                             bool pathIsPercentEncoded)
{
    if (!base.isValid() || base.isRelative())
        return std::nullopt;
    const QString basePath = stripSlashes(base.path(QUrl::FullyEncoded));
    QString requestPath = pathIsPercentEncoded ? path : QString::fromLatin1(QUrl::toPercentEncoding(path, kPathCharacters));
    if (!requestPath.startsWith(QLatin1Char('/')))
        requestPath.prepend(QLatin1Char('/'));

    QUrl url = base;
    url.setFragment(QString());
    url.setQuery(query.empty() ? QString() : encodeQuery(query), QUrl::StrictMode);
    // A later setter clears the error of an earlier one, so the path (the part that can be
    // invalid when it comes pre-encoded) is set and checked last.
    url.setPath(basePath.isEmpty() ? requestPath : QLatin1Char('/') + basePath + requestPath, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

OrvaneAPIError OrvaneAPIClient::errorForStatus(int status, std::optional<QString> detail)
{
    switch (status) {
    case 401: return OrvaneAPIError::unauthorized(std::move(detail));
    case 403: return OrvaneAPIError::forbidden(std::move(detail));
    case 404: return OrvaneAPIError::notFound(std::move(detail));
    default:
        if (status >= 500 && status <= 599)
            return OrvaneAPIError::serverError(status, std::move(detail));
        return OrvaneAPIError::clientError(status, std::move(detail));
    }
}

void OrvaneAPIClient::checkAcknowledged(const GenericOK& reply)
{
    if (!reply.ok)
        throw OrvaneAPIError::refused();
}

void OrvaneAPIClient::checkAcknowledged(const CreatedResponse& reply)
{
    if (!reply.ok)
        throw OrvaneAPIError::refused();
}

QCoro::Task<void> OrvaneAPIClient::decodeOnWorker(std::function<void()> decode)
{
    const InFlight counted(this);
    // The promise carries the decode's error, if any; its future resumes this frame.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> decoding = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, decode = std::move(decode)] {
        QString error;
        try {
            decode();
        } catch (const DecodeError& e) {
            error = QString::fromUtf8(e.what());
            if (error.isEmpty())
                error = QStringLiteral("decode failed");
        }
        promise->addResult(std::move(error));
        promise->finish();
    });
    const QString error = co_await decoding;
    if (!error.isEmpty())
        throw OrvaneAPIError::decodeFailed(error);
}

std::chrono::milliseconds OrvaneAPIClient::retryPause(int attempt)
{
    static constexpr std::chrono::milliseconds pauses[] = {std::chrono::milliseconds(200),
                                                           std::chrono::milliseconds(800),
                                                           std::chrono::milliseconds(2000)};
    return pauses[std::clamp(attempt, 0, int(std::size(pauses)) - 1)];
}

QUrl OrvaneAPIClient::urlFor(const QString& path, const QueryItems& query, PathEncoding encoding) const
{
    std::optional<QUrl> url;
    if (m_baseAllowed)
        url = makeURL(m_baseURL, path, query, encoding == PathEncoding::PercentEncoded);
    if (!url)
        throw OrvaneAPIError::badURL();
    return *url;
}

QCoro::Task<QByteArray> OrvaneAPIClient::bearerHeader()
{
    const KeychainStore::RequestCredential credential = co_await m_credentials->requestCredential();
    co_return "Bearer " + credential.token.toUtf8();
}

QCoro::Task<TokenOrigin> OrvaneAPIClient::authorize(QNetworkRequest& request, Auth auth)
{
    // The caller goes on to exchange() in the same resumption, so the count never dips between.
    const InFlight counted(this);
    if (auth == Auth::None)
        co_return TokenOrigin{};
    // A failed look-up ends the request here, with the store's own error.
    const KeychainStore::RequestCredential credential = co_await m_credentials->requestCredential();
    request.setRawHeader("Authorization", "Bearer " + credential.token.toUtf8());
    TokenOrigin origin;
    origin.account = credential.account;
    if (credential.source == KeychainStore::TokenSource::Legacy)
        origin.legacyToken = KeychainStore::tokenFingerprint(credential.token);
    co_return origin;
}

QCoro::Task<QByteArray> OrvaneAPIClient::send(QByteArray method, QString path, QueryItems query, Auth auth,
                                              PathEncoding encoding, BodyEncoder encodeBody, CancelToken cancel,
                                              qint64 maxBytes)
{
    QNetworkRequest request(urlFor(path, query, encoding));
    request.setRawHeader("Content-Type", "application/json");
    TokenOrigin account = co_await authorize(request, auth);
    const QByteArray body = encodeBody ? encodeBody() : QByteArray();
    co_return co_await exchange(m_network, std::move(request), std::move(method), body, std::move(account),
                                std::move(cancel), ErrorDetail::JsonOrText, maxBytes);
}

QCoro::Task<QByteArray> OrvaneAPIClient::sendMultipart(QString path, QByteArray fileData, QString fileName,
                                                       QString mimeType, std::map<QString, QString> fields, Auth auth,
                                                       CancelToken cancel)
{
    QNetworkRequest request(urlFor(path, {}, PathEncoding::Plain));
    const MultipartBody multipart = buildMultipart(fileData, fileName, mimeType, fields);
    request.setRawHeader("Content-Type", multipart.contentType);
    TokenOrigin account = co_await authorize(request, auth);
    auto sending = exchange(m_network, std::move(request), "POST", multipart.data, std::move(account),
                            std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<QByteArray> OrvaneAPIClient::exchange(QNetworkAccessManager& network, QNetworkRequest request,
                                                  QByteArray method, QByteArray body,
                                                  TokenOrigin tokenOrigin, CancelToken cancel,
                                                  ErrorDetail errorDetail, qint64 maxBytes)
{
    const InFlight counted(this);
    cancel.throwIfCancelled();
    const QString where = QString::fromLatin1(method) + QLatin1Char(' ') + request.url().path();

    bool cancelled = false;
    bool timedOut = false;
    bool tooLarge = false;
    QPointer<QNetworkReply> reply = network.sendCustomRequest(request, method, body);
    const auto dropReply = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    QTimer idle;
    QTimer total;
    idle.setSingleShot(true);
    total.setSingleShot(true);
    // Our own timers and flags tell a time-out, the size limit and a cancellation apart; the first
    // of them ends the wait, and the reply goes unanswered with this frame.
    QObject scope; // every connection below ends with this frame
    ReplyWait wait;
    connect(reply, &QNetworkReply::finished, &scope, [&wait] { wait.end(); });
    const auto stopFor = [&wait](bool& flag) {
        if (wait.hasEnded())
            return;
        flag = true;
        wait.end();
    };
    connect(&idle, &QTimer::timeout, &scope, [&] { stopFor(timedOut); });
    connect(&total, &QTimer::timeout, &scope, [&] { stopFor(timedOut); });
    // Any sign of life restarts the idle limit: progress, and each piece of a chunked reply.
    connect(reply, &QNetworkReply::downloadProgress, &scope, [&](qint64 received, qint64 expected) {
        idle.start();
        if (maxBytes >= 0 && (received > maxBytes || expected > maxBytes))
            stopFor(tooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, &scope, [&idle] { idle.start(); });
    connect(reply, &QNetworkReply::uploadProgress, &scope, [&idle] { idle.start(); });
    cancel.onCancel(&scope, [&] { stopFor(cancelled); });
    idle.start(m_idleTimeout);
    total.start(m_transferTimeout);

    co_await wait.ended();

    // Called off: by the caller, or by the manager going, which aborts what is still out.
    if (cancelled || (!timedOut && !tooLarge && reply && reply->error() == QNetworkReply::OperationCanceledError)) {
        qCDebug(lcClient).noquote() << where << "cancelled";
        throw Cancelled();
    }
    if (timedOut) {
        qCInfo(lcClient).noquote() << where << "timed out";
        throw OrvaneAPIError::timeout();
    }
    if (tooLarge) {
        qCInfo(lcClient).noquote() << where << "larger than" << maxBytes << "bytes";
        throw tooLargeError(maxBytes);
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A refused redirect still carries its 3xx status and is mapped by status below; any other
    // failure below the HTTP layer (refused, reset, cut short) is a transport failure.
    const bool refusedRedirect =
        error == QNetworkReply::InsecureRedirectError || error == QNetworkReply::TooManyRedirectsError;
    const bool belowHttp = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
    if (!status.isValid() || (belowHttp && !refusedRedirect)) {
        const QString text = error == QNetworkReply::NoError ? QStringLiteral("no http response") : reply->errorString();
        qCInfo(lcClient).noquote() << where << "failed:" << text;
        throw OrvaneAPIError::transport(text);
    }

    const int code = status.toInt();
    QByteArray bytes = reply->readAll();
    if (maxBytes >= 0 && bytes.size() > maxBytes) {
        qCInfo(lcClient).noquote() << where << "larger than" << maxBytes << "bytes";
        throw tooLargeError(maxBytes);
    }
    if (code >= 200 && code <= 299) {
        qCDebug(lcClient).noquote() << where << code;
        // A picture may come from another host.
        if (sameOrigin(request.url(), m_baseURL))
            emit backendAnswered();
        co_return bytes;
    }
    qCInfo(lcClient).noquote() << where << "answered" << code;
    OrvaneAPIError failure = errorForStatus(code, errorDetail == ErrorDetail::LeadingText
                                                      ? leadingText(bytes, kLeadingDetailBytes)
                                                      : jsonOrTextDetail(bytes));
    failure.setTokenOrigin(std::move(tokenOrigin));
    throw failure;
}

QCoro::Task<std::map<QString, QString>> OrvaneAPIClient::health(CancelToken cancel)
{
    auto sending = request<std::map<QString, QString>>("GET", QStringLiteral("/health"), NoBody{}, {}, Auth::None,
                                                       PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
