// SPDX-License-Identifier: MIT
#include "app/login/RelayProbe.h"

#include <QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace kovalt {

namespace {

// Plain http would carry the token readable on the wire, so only to this machine.
bool isAllowedBase(const QUrl& base)
{
    if (!base.isValid() || base.host().isEmpty())
        return false;
    if (base.scheme() == QLatin1String("https"))
        return true;
    const QString host = base.host();
    return base.scheme() == QLatin1String("http") &&
           (host == QLatin1String("localhost") || QHostAddress(host).isLoopback());
}

} // namespace

QCoro::Task<std::optional<int>> RelayProbe::healthStatus(QNetworkAccessManager& network, QUrl base, QString token,
                                                         std::chrono::milliseconds timeout)
{
    if (!isAllowedBase(base))
        co_return std::nullopt;
    QUrl url = base;
    QString path = url.path();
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

    if (timedOut || !reply)
        co_return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return std::nullopt;
    co_return status.toInt();
}

} // namespace kovalt
