// SPDX-License-Identifier: MIT
#include "app/login/RelayProbe.h"

#include "core/client/TokenSafeBase.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace kovalt {

namespace {

} // namespace

// Sends one GET to the base address plus /health and reduces the outcome to a status code or none.
// The address is checked before a request carries the token, and a timer aborts a reply that takes
// too long.
QCoro::Task<std::optional<int>> RelayProbe::healthStatus(QNetworkAccessManager& network, QUrl base, QString token,
                                                         std::chrono::milliseconds timeout)
{
    if (!isTokenSafeBase(base))
        co_return std::nullopt;
    QUrl url = base;
    QString path = url.path();
    // Paths "/relay" and "/relay/" both become "/relay/health", and a bare "/" becomes "/health".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/health"));

    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    // The token must not follow a redirect to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    QPointer<QNetworkReply> reply = network.get(request);
    const auto dropReply = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject scope;
    QObject::connect(&timer, &QTimer::timeout, &scope, [&] {
        timedOut = true;
        if (reply)
            reply->abort();
    });
    timer.start(timeout);

    co_await static_cast<QNetworkReply*>(reply);

    // An aborted reply finishes as well and resumes the wait, so the time-out flag is checked
    // before any status is read.
    if (timedOut || !reply)
        co_return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A refused connection leaves no status attribute and gives none, while an HTTP error such as
    // 404 is returned as a number.
    if (!status.isValid())
        co_return std::nullopt;
    co_return status.toInt();
}

} // namespace kovalt
