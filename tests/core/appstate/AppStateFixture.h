// SPDX-License-Identifier: MIT
// The application state against a fake backend that knows two users, amy and bob, by their
// tokens and answers every start-up load with that user's own data.
#pragma once

#include "core/appstate/AppState.h"
#include "tests/core/store/StoreFixture.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <set>

namespace kovalt::test {

class AppStateTest : public ClientTest {
protected:
    AppStateTest() { serveBackend(server); }

    std::unique_ptr<AppState> makeApp()
    {
        return std::make_unique<AppState>(AppStateOptions{&client, &credentials, &clock});
    }

    //! Stores an account as a successful sign-in would.
    void storeAccount(const QString& name, bool current)
    {
        await(credentials.storeUser(name, QStringLiteral("tok-") + name, name.toUpper(), current));
    }

    //! From now on the backend answers 401 to every request carrying this user's token.
    void reject(const QString& name)
    {
        std::lock_guard lock(m_mutex);
        m_rejected.insert(name);
    }

    //! The user a request ran as, from its token; empty when it carried none or another.
    static QString userOf(const ReceivedRequest& r)
    {
        const QByteArray auth = r.header("authorization");
        return auth.startsWith("Bearer tok-") ? QString::fromUtf8(auth.mid(11)) : QString();
    }

    //! Requests of one path made as one user.
    std::size_t requestsAs(const QString& user, const QByteArray& path) const
    {
        std::size_t n = 0;
        for (const ReceivedRequest& r : server.requests())
            n += r.path == path && userOf(r) == user;
        return n;
    }

    //! The activity texts of the time store's entries: each user's carry their name.
    static QStringList activities(const AppState& app)
    {
        QStringList list;
        for (const TimeEntry& e : app.time().entries())
            list << e.activity;
        return list;
    }

    //! The activities of the time snapshot kept for `account`.
    static std::optional<QStringList> snapshotActivities(const QString& account)
    {
        const auto snapshot = WidgetCache::loadSync<TimeStore::Snapshot>(account, QStringLiteral("time-store"));
        if (!snapshot)
            return std::nullopt;
        QStringList list;
        for (const TimeEntry& e : snapshot->entries)
            list << e.activity;
        return list;
    }

    QString userFolder(const QString& name) const { return home.dataHome() + QStringLiteral("/Kovalt/users/") + name; }

    //! Answers a load as the token's user, or 401 for unknown and rejected tokens.
    FakeServer::Handler asUser(std::function<QByteArray(const QString&)> body)
    {
        return [this, body = std::move(body)](const ReceivedRequest& r) {
            const QString user = userOf(r);
            {
                std::lock_guard lock(m_mutex);
                if ((user != QLatin1String("amy") && user != QLatin1String("bob")) || m_rejected.count(user))
                    return status(401, "invalid token");
            }
            return FakeReply::json(body(user));
        };
    }

    //! Scripts `backend` as the backend of amy and bob.
    void serveBackend(FakeServer& backend);
    //! GET /auth/me: the token's user.
    FakeServer::Handler profiles();
    //! GET /auth/me, holding `user`'s answer until `gate` opens.
    FakeServer::Handler profileHeldFor(const QString& user, const Gate& gate)
    {
        return [user, held = gate.hold(FakeReply{}), answer = profiles()](const ReceivedRequest& r) {
            if (userOf(r) == user)
                held(r);
            return answer(r);
        };
    }

    //! The paths of the eight start-up loads.
    static const std::set<QByteArray>& startupPaths();

    TestClock clock;

private:
    std::mutex m_mutex;
    std::set<QString> m_rejected;
};

} // namespace kovalt::test
