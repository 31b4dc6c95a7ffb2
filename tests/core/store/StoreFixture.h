// SPDX-License-Identifier: MIT
// Stores against a fake server: a client with a signed-in account, a fixed clock, and the gate
// that holds an answer back until the test lets it go.
#pragma once

#include "core/store/StoreContext.h"
#include "core/store/WidgetCache.h"
#include "tests/core/client/ClientFixture.h"
#include "tests/support/Async.h"
#include "tests/support/Gate.h"
#include "tests/support/TestClock.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <vector>

namespace kovalt::test {

inline FakeReply status(int code, const char* detail = nullptr)
{
    return FakeReply::json(detail ? QByteArray(R"({"detail":")") + detail + "\"}" : QByteArray(), code);
}

//! A folder where amy's snapshot of `key` goes: every write of it fails, whoever runs the test
//! (permission bits do not stop root), until lift().
class SnapshotBlocked {
public:
    explicit SnapshotBlocked(const QString& key) : m_file(*WidgetCache::snapshotFile(QStringLiteral("amy"), key))
    {
        WidgetCache::finishJobsOn(m_file);
        QFile::remove(m_file);
        QDir().mkpath(m_file);
    }
    ~SnapshotBlocked() { lift(); }
    SnapshotBlocked(const SnapshotBlocked&) = delete;
    SnapshotBlocked& operator=(const SnapshotBlocked&) = delete;

    //! Once the writes asked for so far have failed, lets the later ones through.
    void lift()
    {
        WidgetCache::finishJobsOn(m_file);
        QDir(m_file).removeRecursively();
    }
    const QString& file() const { return m_file; }

private:
    QString m_file;
};

class StoreTest : public ClientTest {
protected:
    StoreTest() { signIn(); }
    // A write still travelling when the test ends would leave its coroutine suspended for good.
    void TearDown() override { EXPECT_TRUE(waitUntil([this] { return client.requestsInFlight() == 0; })); }

    StoreContext context() { return StoreContext{&client, &clock, UserScope{QStringLiteral("amy"), 0}}; }

    //! The requests of one method and path, in order.
    std::vector<ReceivedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        std::vector<ReceivedRequest> found;
        for (const ReceivedRequest& r : server.requests())
            if (r.method == method && r.path == path)
                found.push_back(r);
        return found;
    }
    bool received(const QByteArray& method, const QByteArray& path) const { return !requestsTo(method, path).empty(); }
    //! The first request of one method and path; fails the test (and gives an empty request) when
    //! there was none.
    ReceivedRequest firstRequestTo(const QByteArray& method, const QByteArray& path) const
    {
        const std::vector<ReceivedRequest> found = requestsTo(method, path);
        if (found.empty()) {
            ADD_FAILURE() << "no " << method.toStdString() << " " << path.toStdString() << " was received";
            return {};
        }
        return found.front();
    }

    TestClock clock;
};

} // namespace kovalt::test
