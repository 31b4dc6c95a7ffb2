// SPDX-License-Identifier: MIT
// Pictures from web addresses for thumbnails, downloaded by a store (which owns the token and the
// limits): decoding on a worker, a memory cache. A picture belongs to the user it was fetched for.
#pragma once

#include "core/store/StoreBase.h"
#include "core/store/StoreReply.h"

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <cstdint>
#include <functional>

namespace kovalt {

class RemoteImageLoader : public QObject {
    Q_OBJECT
public:
    //! The bytes at an address, as a store's operation answers.
    using Download = std::function<QCoro::Task<StoreReply<QByteArray>>(QUrl)>;

    //! Loads for the user `store` serves: what was loaded for another user is neither kept nor
    //! given out once the store serves someone else.
    RemoteImageLoader(const StoreBase& store, Download download, QObject* parent = nullptr);

    //! The picture already loaded for `url` for the store's user, or a null image.
    QImage cached(const QUrl& url) const;
    //! Starts loading `url` unless it is cached or on its way; finished() follows either way
    //! (at once for a cached address), unless the user changes first.
    void request(const QUrl& url);

signals:
    //! `image` is null when the download failed or did not decode.
    void finished(const QUrl& url, const QImage& image);

private:
    //! Whether the cache and the loads under way are the store's current user's.
    bool holdsCurrentUser() const;
    QCoro::Task<void> fetch(QUrl url, StoreBase::Guard user);

    QPointer<const StoreBase> m_store;
    Download m_download;
    //! The generation of the user whose pictures the cache holds and the loads are for.
    std::uint64_t m_user = 0;
    QCache<QUrl, QImage> m_cache;
    QSet<QUrl> m_loading;
};

} // namespace kovalt
