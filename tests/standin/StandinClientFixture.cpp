// SPDX-License-Identifier: MIT
#include "tests/standin/StandinClientFixture.h"

namespace kovalt::standin::test {

void StandinClientFixture::SetUp()
{
    StandinFixture::SetUp();
    OrvaneAPIClientOptions o;
    o.baseURL = QUrl(QString::fromStdString(server.baseUrl()));
    o.credentials = &credentials;
    client = std::make_unique<OrvaneAPIClient>(std::move(o));
    memberId = signIn(QStringLiteral("member")).user_id;
    ownerId = signIn(QStringLiteral("owner")).user_id;
}

void StandinClientFixture::TearDown()
{
    // A store's follow-up request (a refresh after an edit) may still be travelling; a client
    // torn down under it would leave its caller suspended for good.
    if (client) {
        EXPECT_TRUE(kovalt::test::waitUntil([this] { return client->requestsInFlight() == 0; }));
    }
    client.reset();
    StandinFixture::TearDown();
}

LoginResponse StandinClientFixture::signIn(const QString& username)
{
    LoginResponse reply = run(client->login(LoginRequest{username, QString::fromLatin1(kPassword)}));
    kovalt::test::await(credentials.storeUser(reply.username, reply.token, reply.display_name, true));
    return reply;
}

void StandinClientFixture::actAs(const QString& username)
{
    kovalt::test::await(credentials.setCurrentUsername(username));
}

} // namespace kovalt::standin::test
