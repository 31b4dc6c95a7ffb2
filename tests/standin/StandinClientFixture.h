// SPDX-License-Identifier: MIT
// The stand-in driven by the application's own REST client: both demo people sign in through the
// client, their tokens sit in a credential store over an in-memory secret store, and every call
// carries the token of the account made current with actAs().
#pragma once

#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "tests/core/client/ApiErrorOf.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/standin/StandinFixture.h"
#include "tests/support/Async.h"
#include "tests/support/TempHome.h"

#include <memory>

namespace kovalt::standin::test {

class StandinClientFixture : public StandinFixture {
protected:
    using Kind = OrvaneAPIError::Kind;

    void SetUp() override;
    void TearDown() override;

    //! Signs in through the client and stores the token as the current account.
    LoginResponse signIn(const QString& username);
    //! Makes the signed-in `username` the account of every later call.
    void actAs(const QString& username);

    template <class T>
    T run(QCoro::Task<T>&& task)
    {
        return kovalt::test::await(std::move(task));
    }

    //! The OrvaneAPIError `task` fails with; fails the test when it succeeds or fails otherwise.
    template <class T>
    OrvaneAPIError failure(QCoro::Task<T>&& task)
    {
        return kovalt::test::apiErrorOf(std::move(task));
    }

    kovalt::test::TempHome home;
    kovalt::test::MemorySecretStore secrets;
    KeychainStore credentials{secrets, QStringLiteral("127.0.0.1")};
    std::unique_ptr<OrvaneAPIClient> client; //!< made once the stand-in listens
    std::int64_t ownerId = 0;
    std::int64_t memberId = 0;
};

} // namespace kovalt::standin::test
