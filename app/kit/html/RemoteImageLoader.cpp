// SPDX-License-Identifier: MIT
#include "app/kit/html/RemoteImageLoader.h"

#include "core/store/Detach.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace kovalt {
namespace {

//! Cache cost in kilobytes of pixels; the cache holds about 64 MB of them.
int remoteImageCost(const QImage& image)
{
    return int(std::max<qsizetype>(1, image.sizeInBytes() / 1024));
}

} // namespace

RemoteImageLoader::RemoteImageLoader(const StoreBase& store, Download download, QObject* parent)
    : QObject(parent), m_store(&store), m_download(std::move(download)), m_user(store.user().generation),
      m_cache(64 * 1024)
{
}

bool RemoteImageLoader::holdsCurrentUser() const
{
    return m_store && m_store->user().generation == m_user;
}

QImage RemoteImageLoader::cached(const QUrl& url) const
{
    const QImage* image = holdsCurrentUser() ? m_cache.object(url) : nullptr;
    return image ? *image : QImage();
}

void RemoteImageLoader::request(const QUrl& url)
{
    if (!m_store)
        return;
    if (!holdsCurrentUser()) {
        // The user changed: what was loaded for the one before is theirs alone.
        m_cache.clear();
        m_loading.clear();
        m_user = m_store->user().generation;
    }
    if (const QImage* image = m_cache.object(url)) {
        emit finished(url, *image);
        return;
    }
    if (m_loading.contains(url))
        return;
    m_loading.insert(url);
    detach(fetch(url, m_store->guard()), "[RemoteImageLoader] fetch");
}

QCoro::Task<void> RemoteImageLoader::fetch(QUrl url, StoreBase::Guard user)
{
    QPointer<RemoteImageLoader> self(this);
    StoreReply<QByteArray> bytes;
    if (m_download) {
        auto downloading = m_download(url);
        bytes = co_await std::move(downloading);
    }
    // A picture a switch of user overtook is the last user's: not shown, not kept, not decoded.
    if (!self || !user)
        co_return;
    QImage image;
    if (bytes.value && !bytes.value->isEmpty()) {
        // Decoding a photo takes long enough to stall the window: it runs on a worker.
        QFuture<QImage> decoding = QtConcurrent::run([data = *bytes.value] { return QImage::fromData(data); });
        image = co_await decoding;
        if (!self || !user)
            co_return;
    }
    m_loading.remove(url);
    if (!image.isNull())
        m_cache.insert(url, new QImage(image), remoteImageCost(image));
    emit finished(url, image);
}

} // namespace kovalt
