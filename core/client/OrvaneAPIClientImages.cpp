// SPDX-License-Identifier: MIT
// Pictures at web addresses (asset photos): the token only to the backend's own origin.
#include "core/client/OrvaneAPIClient.h"

#include <QNetworkRequest>

namespace kovalt {

namespace {

// Downloads a picture from any http or https address, adding the bearer token only when
// sendsTokenTo finds the backend's scheme, host and port.
int defaultedPort(const QUrl& url)
{
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

} // namespace

bool OrvaneAPIClient::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool OrvaneAPIClient::sameOrigin(const QUrl& a, const QUrl& b)
{
    // Checking both addresses first keeps two empty URLs from matching.
    return isWebAddress(a) && isWebAddress(b) && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && defaultedPort(a) == defaultedPort(b);
}

bool OrvaneAPIClient::sendsTokenTo(const QUrl& url) const
{
    // An address equal to the base still gets no token while m_baseAllowed is false.
    return m_baseAllowed && sameOrigin(url, m_baseURL);
}

QCoro::Task<QByteArray> OrvaneAPIClient::downloadImage(QUrl url, qint64 maxBytes, CancelToken cancel)
{
    if (!isWebAddress(url))
        throw OrvaneAPIError::badURL();
    QNetworkRequest request(url);
    // A redirect could carry the token elsewhere: none is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const Auth auth = sendsTokenTo(url) ? Auth::Bearer : Auth::None;
    // Must precede exchange, which takes the request by move.
    TokenOrigin account = co_await authorize(request, auth);
    auto sending = exchange(m_network, std::move(request), "GET", QByteArray(), std::move(account), std::move(cancel),
                            ErrorDetail::LeadingText, maxBytes);
    co_return co_await std::move(sending);
}

} // namespace kovalt
