// SPDX-License-Identifier: MIT
// Loads pictures from web addresses for thumbnails: http(s) only, a size cap, decoding on a
// worker, a memory cache. A token goes only to the backend's own scheme, host and port.
#pragma once

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace kovalt {

struct RemoteImageLoaderOptions {
    //! Requests to this origin may carry `authorization`; requests anywhere else never do.
    QUrl backend;
    //! The Authorization header value; none when unset (or when it throws).
    std::function<QCoro::Task<QByteArray>()> authorization;
    qint64 maxBytes = 10 * 1024 * 1024;
    std::chrono::milliseconds timeout{20000};
};

class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    using Options = RemoteImageLoaderOptions;

    explicit RemoteImageLoader(Options options = {}, QObject* parent = nullptr);

    //! An absolute http or https address with a host.
    static bool isLoadable(const QUrl& url);
    //! Same scheme, host and port (a missing port counts as the scheme's default).
    static bool sameOrigin(const QUrl& a, const QUrl& b);
    //! Whether a request for `url` carries the Authorization header.
    bool sendsAuthorization(const QUrl& url) const;

    //! The picture already loaded for `url`, or a null image.
    QImage cached(const QUrl& url) const;
    //! Starts loading `url` unless it is cached or on its way; finished() follows either way
    //! (at once for a cached or refused address).
    void request(const QUrl& url);

signals:
    //! `image` is null when the address was refused, the transfer failed or it did not decode.
    void finished(const QUrl& url, const QImage& image);

private:
    QCoro::Task<void> fetch(QUrl url);
    QCoro::Task<QByteArray> download(QUrl url);

    Options m_options;
    QNetworkAccessManager* m_network;
    QCache<QUrl, QImage> m_cache;
    QSet<QUrl> m_loading;
};

} // namespace kovalt
