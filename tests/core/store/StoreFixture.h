// SPDX-License-Identifier: MIT
// Stores against a fake server: a client with a signed-in account, a fixed clock, and the gate
// that holds an answer back until the test lets it go.
#pragma once

#include "core/store/StoreContext.h"
#include "tests/core/client/ClientFixture.h"
#include "tests/support/Async.h"
#include "tests/support/Gate.h"
#include "tests/support/TestClock.h"

#include <QByteArray>

#include <vector>

namespace kovalt::test {

inline FakeReply status(int code, const char* detail = nullptr)
{
    return FakeReply::json(detail ? QByteArray(R"({"detail":")") + detail + "\"}" : QByteArray(), code);
}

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
