// SPDX-License-Identifier: MIT
// A client wired to a fake server, a credential store in a temporary home and a pause that only
// records how long it was asked to wait.
#pragma once

#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "tests/core/client/ApiErrorOf.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/FakeServer.h"
#include "tests/support/TempHome.h"

#include <chrono>
#include <vector>

namespace kovalt::test {

//! The plain acknowledgement body.
inline const QByteArray kOk = R"({"ok":true})";

inline QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class ClientTest : public TempHomeTest {
protected:
    using Auth = OrvaneAPIClient::Auth;
    using PathEncoding = OrvaneAPIClient::PathEncoding;
    using Kind = OrvaneAPIError::Kind;

    OrvaneAPIClientOptions options(QUrl base = {})
    {
        OrvaneAPIClientOptions o;
        o.baseURL = base.isEmpty() ? server.baseUrl() : base;
        o.credentials = &credentials;
        o.pause = [this](std::chrono::milliseconds pause, CancelToken cancel) -> QCoro::Task<void> {
            pauses.push_back(pause);
            cancel.throwIfCancelled();
            co_return;
        };
        return o;
    }

    void signIn(const QString& token = QStringLiteral("tok-amy"))
    {
        await(credentials.storeUser(QStringLiteral("amy"), token, QStringLiteral("Amy"), true));
    }

    //! The OrvaneAPIError `task` fails with; fails the test when it succeeds or fails otherwise.
    template <class T>
    OrvaneAPIError apiError(QCoro::Task<T>&& task)
    {
        return kovalt::test::apiErrorOf(std::move(task));
    }

    FakeServer server;
    MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    std::vector<std::chrono::milliseconds> pauses;
    OrvaneAPIClient client{options()};
};

using Reply = std::map<QString, QString>;

} // namespace kovalt::test
