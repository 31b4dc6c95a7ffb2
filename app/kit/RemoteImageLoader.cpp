// SPDX-License-Identifier: MIT
#include "app/kit/RemoteImageLoader.h"

#include "core/store/Detach.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QtConcurrent>

#include <memory>

namespace kovalt {
namespace {

// Loads pictures over http(s) and reports each outcome through finished(). request() answers at
// once from the cache or with a refusal; otherwise it notes the address in m_loading and starts
// fetch(), which awaits download() for the bytes, has them decoded on a worker and caches the
// picture. download() returns an empty array when the transfer fails, and fetch() turns that into
// a null image.
int remoteImagePort(const QUrl& url)
{
    return url.port(url.scheme().compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80);
}

//! Cache cost in kilobytes of pixels; the cache holds about 64 MB of them.
int remoteImageCost(const QImage& image)
{
    // A 1000 × 1000 picture at 4 bytes a pixel costs 3906, so 16 of them fit in the cache's 65536.
    // Pictures under 1 KB count as 1, so that none is free.
    return int(std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

} // namespace

RemoteImageLoader::RemoteImageLoader(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this)), m_cache(64 * 1024)
{
}

bool RemoteImageLoader::isLoadable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool RemoteImageLoader::sameOrigin(const QUrl& a, const QUrl& b)
{
    return isLoadable(a) && isLoadable(b) && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && remoteImagePort(a) == remoteImagePort(b);
}

bool RemoteImageLoader::sendsAuthorization(const QUrl& url) const
{
    return m_options.authorization && sameOrigin(url, m_options.backend);
}

QImage RemoteImageLoader::cached(const QUrl& url) const
{
    const QImage* image = m_cache.object(url);
    return image ? *image : QImage();
}

void RemoteImageLoader::request(const QUrl& url)
{
    if (const QImage* image = m_cache.object(url)) {
        emit finished(url, *image);
        return;
    }
    if (!isLoadable(url)) {
        emit finished(url, QImage());
        return;
    }
    // A second request for an address on its way starts nothing; the finished() of the first
    // serves both.
    if (m_loading.contains(url))
        return;
    m_loading.insert(url);
    detach(fetch(url), "[RemoteImageLoader] fetch");
}

QCoro::Task<void> RemoteImageLoader::fetch(QUrl url)
{
    // The loader can be destroyed while this coroutine is suspended, so self is checked after each
    // wait before any member is touched.
    QPointer<RemoteImageLoader> self(this);
    auto downloading = download(url);
    const QByteArray bytes = co_await downloading;
    if (!self)
        co_return;
    QImage image;
    if (!bytes.isEmpty()) {
        // Decoding a photo takes long enough to stall the window: it runs on a worker.
        QFuture<QImage> decoding = QtConcurrent::run([bytes] { return QImage::fromData(bytes); });
        image = co_await decoding;
        if (!self)
            co_return;
    }
    // Cleared before the signal, so that a slot asking for the same address again after a failure
    // starts a new load.
    m_loading.remove(url);
    // Failures are not cached, so a later request tries again. The cache owns the new QImage and
    // deletes it at once if it costs more than the whole cache holds, which is why the signal
    // passes the local image.
    if (!image.isNull())
        m_cache.insert(url, new QImage(image), remoteImageCost(image));
    emit finished(url, image);
}

QCoro::Task<QByteArray> RemoteImageLoader::download(QUrl url)
{
    QPointer<RemoteImageLoader> self(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(int(m_options.timeout.count()));
    if (sendsAuthorization(url)) {
        // A redirect must not carry the token elsewhere: it is not followed.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QByteArray header;
        try {
            auto asking = m_options.authorization();
            header = co_await asking;
        } catch (...) {
            header.clear(); // no token: the picture is asked for without one
        }
        if (!self)
            co_return QByteArray();
        if (!header.isEmpty())
            request.setRawHeader("Authorization", header);
    }
    std::unique_ptr<QNetworkReply> reply(m_network->get(request));
    const qint64 maxBytes = m_options.maxBytes;
    QPointer<QNetworkReply> watched(reply.get());
    // The total is -1 while the length is unknown, so the bytes received are checked too; a
    // declared length over the limit stops the transfer early.
    connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(), [watched, maxBytes](qint64 received, qint64 total) {
        if ((received > maxBytes || total > maxBytes) && watched)
            watched->abort();
    });
    QNetworkReply* pending = reply.get();
    co_await qCoro(pending).waitForFinished(m_options.timeout);
    // The wait also ends when its timeout expires, with the reply still running.
    if (!reply->isFinished()) {
        reply->abort();
        co_return QByteArray();
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing status reads as 0 and is refused. A redirect that was not followed, such as a 302,
    // also ends here without a picture.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
        co_return QByteArray();
    QByteArray body = reply->readAll();
    if (body.size() > maxBytes)
        co_return QByteArray();
    co_return body;
}

} // namespace kovalt
