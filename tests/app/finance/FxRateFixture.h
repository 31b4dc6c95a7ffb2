// SPDX-License-Identifier: MIT
// The owner stored, current and known to the application state, against a scripted server: what
// the rate card and the finance settings tests start from.
#pragma once

#include "core/store/WidgetCache.h"
#include "platform/Paths.h"
#include "tests/app/login/AccountScreenFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kovalt::test {

class FxOwnerFakeTest : public FakeBackendTest {
protected:
    FxOwnerFakeTest()
    {
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        connectTo(server.baseUrl()); // the stores now serve the stored owner
        app->setCurrentUser(UserProfile{1, QStringLiteral("owner"), QStringLiteral("林知远"), std::nullopt, std::nullopt});
    }

    //! The owner's snapshot file of `key` as bytes; none when there is no file.
    static std::optional<QByteArray> snapshotBytes(const QString& key)
    {
        const auto file = WidgetCache::snapshotFile(QStringLiteral("owner"), key);
        return file ? paths::readFile(*file) : std::nullopt;
    }
    static QJsonObject snapshotObject(const QString& key)
    {
        return QJsonDocument::fromJson(snapshotBytes(key).value_or(QByteArray())).object();
    }
    static void writeSnapshot(const QString& key, const QByteArray& bytes)
    {
        const auto file = WidgetCache::snapshotFile(QStringLiteral("owner"), key);
        ASSERT_TRUE(file);
        paths::writePrivateFile(*file, bytes);
    }

    //! The requests that reached `path`, in order.
    std::vector<ReceivedRequest> sentTo(const QByteArray& method, const QByteArray& path) const
    {
        std::vector<ReceivedRequest> found;
        for (const ReceivedRequest& r : server.requests())
            if (r.method == method && r.path == path)
                found.push_back(r);
        return found;
    }
};

} // namespace kovalt::test
