// SPDX-License-Identifier: MIT
#include "core/chat/AgentClient.h"

#include "core/chat/AgentClientStream.h"
#include "core/chat/SSEEventReader.h"
#include "core/client/ClientLog.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/client/OrvaneAPIError.h"
#include "core/client/TokenSafeBase.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace kovalt {

namespace {

// Enough of a failed reply's body for its 200-character excerpt.
constexpr qsizetype kErrorBodyBytes = 8192;
// Counted in characters, unlike the byte limit above, so the 8192 bytes leave room for multi-byte
// text.
constexpr qsizetype kErrorExcerpt = 200;

const QString kConnectionLost = QStringLiteral("网络中断，请重试");

// Drops CR and LF outright, so an error body of "a\r\nb" reads "ab" and the error message stays on
// one line.
QByteArray joinedLines(const QByteArray& body)
{
    QByteArray joined = body;
    return joined.replace('\r', QByteArray()).replace('\n', QByteArray());
}

// The lines of an error body joined without separators, cut to 200 characters plus "…".
QString errorExcerpt(const QByteArray& body)
{
    const QString text = QString::fromUtf8(joinedLines(body));
    const QString head = leadingGraphemes(text, kErrorExcerpt);
    return head.size() < text.size() ? head + QStringLiteral("…") : head;
}

// Whether the body read so far already makes the whole excerpt: its joined lines pass 200
// characters. A character still cut at the end is left out; it may yet join the last one.
bool excerptIsComplete(const QByteArray& body)
{
    // Looks back at most three bytes for the lead byte of the last UTF-8 character. A body ending
    // in E4 BD has its lead byte two back, which announces three bytes, so both are cut. After E4
    // BD A0 nothing is cut, and a whole four-byte character runs the loop out untouched.
    QByteArray joined = joinedLines(body);
    for (qsizetype back = 1; back <= 3 && back <= joined.size(); ++back) {
        const auto c = static_cast<unsigned char>(joined[joined.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > back)
            joined.chop(back);
        break;
    }
    // Text of exactly 200 characters is not complete yet: only a further character proves that the
    // excerpt needs its "…".
    const QString text = QString::fromUtf8(joined);
    return leadingGraphemes(text, kErrorExcerpt).size() < text.size();
}

} // namespace

// The initialisers run in the members' declared order: m_baseAllowed reads m_baseURL, and
// m_options takes `options` by move only after the base address and credentials were read from it.
AgentClient::AgentClient(Options options, QObject* parent)
    : QObject(parent),
      m_baseURL(options.baseURL),
      m_baseAllowed(isTokenSafeBase(m_baseURL)),
      m_credentials(options.credentials ? options.credentials : &KeychainStore::shared()),
      m_options(std::move(options))
{
    // A redirect to another origin would carry the bearer token along; it ends the request instead.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

AgentClient& AgentClient::shared()
{
    // The application object becomes the parent and deletes the client, so the first call must
    // come after the application is created and the reference is good only while it lives.
    static auto* client = new AgentClient(Options{}, QCoreApplication::instance());
    return *client;
}

QByteArray AgentClient::requestBody(const AgentChatRequest& request)
{
    nlohmann::json body = nlohmann::json::object(); // std::map keys: sorted
    if (request.chatSessionId)
        body["chat_session_id"] = request.chatSessionId->toStdString();
    // Absent or empty parts leave their key out of the body altogether; only "message" is always
    // there.
    if (!request.images.empty()) {
        nlohmann::json images = nlohmann::json::array();
        for (const auto& image : request.images)
            images.push_back({{"base64", image.base64.toStdString()}, {"media_type", image.mediaType.toStdString()}});
        body["images"] = std::move(images);
    }
    body["message"] = request.message.toStdString();
    if (request.model)
        body["model"] = request.model->toStdString();
    // An empty agent session id was stored but means no session: it is not sent.
    if (request.sessionId && !request.sessionId->isEmpty())
        body["session_id"] = request.sessionId->toStdString();
    // Compact, with non-ASCII text written as it is. The `replace` handler puts U+FFFD for invalid
    // UTF-8 where the default handler would throw, which streamAgentChat promises not to do.
    const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QCoro::Task<AgentClient::StreamEnd> AgentClient::streamAgentChat(AgentChatRequest request, Sink sink,
                                                                CancelToken cancel)
{
    // Shared by both rounds: once the sink has had an event, sending the turn again could show the
    // same answer twice.
    bool delivered = false;
    for (int round = 0;; ++round) {
        // `request` and `sink` are passed by reference. They are this coroutine's own by-value
        // parameters, so they outlive each suspension inside the attempt.
        const Attempt outcome = co_await attempt(request, sink, cancel, delivered);
        switch (outcome) {
        case Attempt::Ended:
            co_return StreamEnd::Ended;
        case Attempt::Stopped:
            co_return StreamEnd::Stopped;
        case Attempt::Cancelled:
            co_return StreamEnd::Cancelled;
        case Attempt::Unreachable:
            break;
        }
        // Reached only for Unreachable. Round 0 falls through to the pause and a second try; round
        // 1 reports the error here, because the attempt itself reports nothing for this outcome.
        if (round > 0 || delivered) {
            sink(agent::Error{QStringLiteral("transport"), kConnectionLost});
            co_return StreamEnd::Ended;
        }
        try {
            co_await sleepFor(m_options.retryPause, cancel);
        } catch (const Cancelled&) {
            co_return StreamEnd::Cancelled;
        }
    }
}

// Runs one request to its end. Failures go to the sink as an error event and return Ended, so the
// caller must not report them again; Unreachable is the failure left for the caller to retry or
// report.
QCoro::Task<AgentClient::Attempt> AgentClient::attempt(const AgentChatRequest& request, const Sink& sink,
                                                       CancelToken cancel, bool& delivered)
{
    if (cancel.isCancelled())
        co_return Attempt::Cancelled;
    const auto fail = [&sink](const char* code, QString message) {
        sink(agent::Error{QString::fromLatin1(code), std::move(message)});
        return Attempt::Ended;
    };

    QString token;
    try {
        token = co_await m_credentials->bearerV1();
    } catch (const std::exception& e) {
        // Cancellation goes before the error, since a cancelled turn must deliver nothing more.
        if (cancel.isCancelled())
            co_return Attempt::Cancelled;
        co_return fail("transport", QString::fromUtf8(e.what()));
    }
    // The token may have taken a while to come; a turn cancelled meanwhile is not sent at all.
    if (cancel.isCancelled())
        co_return Attempt::Cancelled;
    // A base address that did not pass isTokenSafeBase gives no address, so the bearer token is
    // never sent to it.
    const std::optional<QUrl> url =
        m_baseAllowed ? OrvaneAPIClient::makeURL(m_baseURL, QStringLiteral("/agent/chat"), {}, false) : std::nullopt;
    if (!url)
        co_return fail("transport", OrvaneAPIError::badURL().userMessage());

    AgentClientStream stream;
    stream.post(*url,
                {{"Content-Type", "application/json"}, {"Accept", "text/event-stream"}, {"Authorization", "Bearer " + token.toUtf8()}},
                requestBody(request));

    // The handlers below capture these locals by reference. They are declared before `scope`,
    // which is therefore destroyed first and takes the connections with it.
    SSEEventReader reader;
    std::vector<AgentEvent> batch;
    QByteArray errorBody;
    bool cancelled = false;
    bool timedOut = false;
    bool stopped = false;
    QTimer idle;
    QTimer total;
    idle.setSingleShot(true);
    total.setSingleShot(true);
    QObject scope; // every connection below ends with this frame
    // Aborting finishes the stream; never from inside a handler that still uses this frame afterwards.
    const auto abortLater = [&stream] { QMetaObject::invokeMethod(&stream, &AgentClientStream::abort, Qt::QueuedConnection); };
    const auto isSuccess = [&stream] { return stream.status() >= 200 && stream.status() <= 299; };
    // A sink that runs the event loop can bring more bytes in here while its event is delivered:
    // they join the batch and the outer call hands them on in order.
    bool delivering = false;
    const auto deliver = [&] {
        if (delivering)
            return;
        delivering = true;
        // Goes by index, not iterator: a nested read can append to `batch` during the sink call
        // and move its storage. The event is moved out first for the same reason.
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (cancelled || stopped)
                break;
            // Set before the call, so an event that the sink answers with false counts as
            // delivered too.
            delivered = true;
            AgentEvent event = std::move(batch[i]);
            if (!sink(std::move(event)))
                stopped = true;
        }
        // After a stop or a cancellation this also throws away the events not handed on.
        batch.clear();
        delivering = false;
    };
    const auto readAvailable = [&] {
        if (cancelled || stopped || reader.done())
            return;
        const QByteArray bytes = stream.readAll();
        if (!isSuccess()) {
            // Keeps only what still fits: with 8000 bytes held, a chunk of 500 adds 192.
            if (errorBody.size() < kErrorBodyBytes)
                errorBody += bytes.left(kErrorBodyBytes - errorBody.size());
            // The excerpt needs no more than this; a body that stalls after it is not waited for.
            if (errorBody.size() >= kErrorBodyBytes || excerptIsComplete(errorBody))
                abortLater();
            return;
        }
        // All events of the chunk are parsed into `batch` before a sink runs, so a nested read
        // finds the reader between two feeds, never inside one.
        reader.feed(std::string_view(bytes.constData(), std::size_t(bytes.size())), batch);
        deliver();
        if (stopped || reader.done())
            abortLater();
    };
    connect(&stream, &AgentClientStream::readyRead, &scope, [&] {
        // Restarts with the interval set below, whatever the bytes hold. The total timer is never
        // restarted, so a stream that keeps trickling still ends.
        idle.start();
        readAvailable();
    });
    connect(&idle, &QTimer::timeout, &scope, [&] {
        timedOut = true;
        abortLater();
    });
    connect(&total, &QTimer::timeout, &scope, [&] {
        timedOut = true;
        abortLater();
    });
    cancel.onCancel(&scope, [&] {
        cancelled = true;
        abortLater();
    });
    idle.start(m_options.idleTimeout);
    total.start(m_options.resourceTimeout);

    // A stream that finished before this point would not emit the signal again, and waiting for it
    // would never return.
    if (!stream.isFinished())
        co_await qCoro(&stream, &AgentClientStream::finished);
    // The end can come inside a sink's event loop; this frame must outlive that delivery.
    while (delivering) {
        // Suspending hands control back to the sink's event loop so that it can return; the flag
        // is looked at again every 50 ms.
        QTimer later;
        later.setSingleShot(true);
        later.start(50);
        co_await qCoro(later).waitForTimeout();
    }

    // These outcomes come first because each of them may have aborted the stream itself. After
    // [DONE], for example, the stream can end as aborted, yet the turn ended well.
    if (cancelled || cancel.isCancelled())
        co_return Attempt::Cancelled;
    if (stopped)
        co_return Attempt::Stopped;
    if (reader.done())
        co_return Attempt::Ended;

    const AgentClientStream::Failure failure = stream.failure();
    // Goes before the status, so an error reply whose body stalls too early is reported as a lost
    // connection. A time-out is not retried.
    if (timedOut) {
        qCInfo(lcClient) << "agent stream timed out";
        co_return fail("transport", kConnectionLost);
    }
    const int code = stream.status();
    if (code == 0) {
        switch (failure) {
        // The one case worth a retry: the server was not reached, so it cannot have begun the
        // turn. After a lost connection that is not certain, and the turn ends with an error.
        case AgentClientStream::Failure::Unreachable:
            if (!delivered)
                co_return Attempt::Unreachable;
            co_return fail("transport", kConnectionLost);
        case AgentClientStream::Failure::ConnectionLost:
            co_return fail("transport", kConnectionLost);
        case AgentClientStream::Failure::Other:
            co_return fail("transport", stream.errorString());
        case AgentClientStream::Failure::None:
        case AgentClientStream::Failure::NotHttp:
        case AgentClientStream::Failure::Aborted:
            break;
        }
        co_return fail("no_http_response", QStringLiteral("服务器无响应"));
    }
    if (code == 401)
        co_return fail("unauthorized", QStringLiteral("登录已过期，请重新登录"));
    if (code < 200 || code > 299) {
        // Picks up bytes that arrived with the end of the stream, so that the excerpt below has
        // them.
        readAvailable();
        qCInfo(lcClient) << "agent stream answered" << code;
        if (code == 422 && !request.images.empty())
            co_return fail("image_error", QStringLiteral("图片处理失败，请重试或换一张"));
        // A 500 with the body "a\nb" gives the code "http_500" and the message "服务器错误 (500) ab".
        co_return fail(("http_" + std::to_string(code)).c_str(),
                       QStringLiteral("服务器错误 (") + QString::number(code) + QStringLiteral(") ") + errorExcerpt(errorBody));
    }
    readAvailable();
    // The last read may have run the sink again, so its wish to stop, a cancellation or [DONE] is
    // checked once more before the end is judged.
    if (cancelled || stopped || reader.done())
        co_return cancelled ? Attempt::Cancelled : stopped ? Attempt::Stopped : Attempt::Ended;
    // A success status whose body broke off: the events delivered so far stay, and the error
    // closes them.
    if (failure != AgentClientStream::Failure::None) {
        qCInfo(lcClient) << "agent stream cut:" << int(failure) << stream.errorString();
        co_return fail("transport", kConnectionLost);
    }
    // Only a body that ended cleanly gets here, so nothing left over from a cut stream is finished
    // into an event.
    reader.finish(batch);
    deliver();
    co_return stopped ? Attempt::Stopped : Attempt::Ended;
}

std::optional<QUrl> AgentClient::deleteURL(const QUrl& base, const QString& endpoint)
{
    if (endpoint.isEmpty() || !isTokenSafeBase(base))
        return std::nullopt;
    // Control characters and spaces have no place in a path, some parsers read a backslash as a
    // slash, and "?" or "#" would start a query or fragment.
    for (const QChar c : endpoint)
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\') || c == QLatin1Char('?') ||
            c == QLatin1Char('#'))
            return std::nullopt;
    // "//host/x" names another host. "///x" has an empty authority, which the check below would
    // let through.
    if (endpoint.startsWith(QLatin1String("//")))
        return std::nullopt;
    const QUrl reference(endpoint, QUrl::StrictMode);
    if (!reference.isValid() || !reference.scheme().isEmpty() || !reference.authority().isEmpty())
        return std::nullopt;
    const QString path = reference.path(QUrl::FullyEncoded);
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        // Each segment is decoded before it is judged, so "%2e%2e" is refused as ".." and "a%2Fb"
        // for its hidden slash. The address itself is built from the path still encoded.
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        if (decoded == QLatin1String("..") || decoded.contains(QLatin1Char('/')) || decoded.contains(QLatin1Char('\\')))
            return std::nullopt;
    }
    return OrvaneAPIClient::makeURL(base, path, {}, true);
}

QCoro::Task<void> AgentClient::confirmDelete(QString endpoint, CancelToken cancel)
{
    const std::optional<QUrl> url = deleteURL(m_baseURL, endpoint);
    if (!url) {
        qCInfo(lcClient) << "refusing a deletion endpoint that is not a relative path";
        throw OrvaneAPIError::badURL();
    }
    const QString token = co_await m_credentials->bearerV1();
    // Last point at which a cancellation keeps the deletion from being sent; later it only aborts
    // the wait, and the server may have acted already.
    cancel.throwIfCancelled();

    QNetworkRequest http(*url);
    http.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    http.setRawHeader("Content-Type", "application/json");
    QPointer<QNetworkReply> reply = m_network.post(http, QByteArrayLiteral("{}"));
    // Runs on every way out, the throws included. The pointer is guarded because the network
    // manager owns the reply and could delete it first.
    const auto dropReply = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    bool cancelled = false;
    bool timedOut = false;
    QTimer idle;
    idle.setSingleShot(true);
    QObject scope;
    const auto abortLater = [&reply] {
        if (reply)
            QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    };
    // Only download progress restarts the timer; a deletion has no limit on its total time.
    connect(reply, &QNetworkReply::downloadProgress, &scope, [&idle] { idle.start(); });
    connect(&idle, &QTimer::timeout, &scope, [&] {
        timedOut = true;
        abortLater();
    });
    cancel.onCancel(&scope, [&] {
        cancelled = true;
        abortLater();
    });
    idle.start(m_options.idleTimeout);

    co_await static_cast<QNetworkReply*>(reply);

    // Both flags come from aborts made here, so they are checked before the reply, whose own error
    // would only say that the operation was cancelled.
    if (cancelled)
        throw Cancelled();
    if (timedOut)
        throw OrvaneAPIError::timeout();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The HTTP status decides before the reply's error: Qt reports a 404 as an error too, and that
    // must end as serverError(404), not as a transport failure.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw OrvaneAPIError::transport(reply->errorString());
        throw OrvaneAPIError::transport(QStringLiteral("no HTTPURLResponse"));
    }
    const int code = status.toInt();
    if (code == 401)
        throw OrvaneAPIError::unauthorized();
    if (code < 200 || code > 299)
        throw OrvaneAPIError::serverError(code);
}

} // namespace kovalt
