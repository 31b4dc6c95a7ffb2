// SPDX-License-Identifier: MIT
// Pictures from web addresses for thumbnails, downloaded by a store (which owns the token and the
// limits): decoding on a worker, a memory cache.
#pragma once

#include "core/store/StoreReply.h"

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>

namespace kovalt {

class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    //! The bytes at an address, as a store's operation answers.
    using Download = std::function<QCoro::Task<StoreReply<QByteArray>>(QUrl)>;

    explicit RemoteImageLoader(Download download, QObject* parent = nullptr);

    //! The picture already loaded for `url`, or a null image.
    QImage cached(const QUrl& url) const;
    //! Starts loading `url` unless it is cached or on its way; finished() follows either way
    //! (at once for a cached address).
    void request(const QUrl& url);

signals:
    //! `image` is null when the download failed or did not decode.
    void finished(const QUrl& url, const QImage& image);

private:
    QCoro::Task<void> fetch(QUrl url);

    Download m_download;
    QCache<QUrl, QImage> m_cache;
    QSet<QUrl> m_loading;
};

} // namespace kovalt
