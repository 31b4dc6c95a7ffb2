// SPDX-License-Identifier: MIT
// Requests that carry secrets leave no trace of them in the log, even at debug level.
#include "tests/core/client/ClientLogFixture.h"

namespace kovalt::test {
namespace {

// Sends a failing login and a database configuration, both holding recognisable secrets, and
// searches the captured log lines for them. SetUp signs in first, with a token that is one of
// those secrets, and then runs the base SetUp.
class SecretLogging : public ClientLogTest {
protected:
    void SetUp() override
    {
        signIn(QStringLiteral("tok-bearer-secret"));
        ClientLogTest::SetUp();
    }
};

TEST_F(SecretLogging, NoPasswordTokenOrDatabaseSecretIsLogged)
{
    // The 401 makes the login fail, so whatever is logged about an error is searched too.
    server.on("POST", "/auth/login", FakeReply::json(R"({"detail":"wrong"})", 401));
    server.on("POST", "/finance/config/turso", FakeReply::json(R"({"ok":true})"));
    apiError(client.login(LoginRequest{QStringLiteral("amy"), QStringLiteral("pw-hunter2")}));
    await(client.financeSetTursoConfig(
        TursoConfigRequest{QStringLiteral("libsql://db-secret-host"), QStringLiteral("db-token-secret")}));

    const QStringList logged = logLines();
    EXPECT_FALSE(logged.isEmpty()) << "the requests were not logged at all, so this test shows nothing";
    for (const QString& line : logged) {
        // The database host counts as a secret here, just like its token.
        for (const char* secret : {"pw-hunter2", "db-token-secret", "db-secret-host", "tok-bearer-secret"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}

} // namespace
} // namespace kovalt::test
