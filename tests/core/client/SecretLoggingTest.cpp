// SPDX-License-Identifier: MIT
// Requests that carry secrets leave no trace of them in the log, even at debug level.
#include "tests/core/client/ClientFixture.h"

#include <QLoggingCategory>
#include <QMutex>

namespace kovalt::test {
namespace {

QMutex logMutex;
QStringList logLines;

void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&logMutex);
    logLines << message;
}

class SecretLogging : public ClientTest {
protected:
    void SetUp() override
    {
        signIn(QStringLiteral("tok-bearer-secret"));
        logLines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("kovalt.client.debug=true"));
        previous = qInstallMessageHandler(collect);
    }

    void TearDown() override
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }

    QtMessageHandler previous = nullptr;
};

TEST_F(SecretLogging, NoPasswordTokenOrDatabaseSecretIsLogged)
{
    server.on("POST", "/auth/login", FakeReply::json(R"({"detail":"wrong"})", 401));
    server.on("POST", "/finance/config/turso", FakeReply::json(R"({"ok":true})"));
    apiError(client.login(LoginRequest{QStringLiteral("amy"), QStringLiteral("pw-hunter2")}));
    await(client.financeSetTursoConfig(
        TursoConfigRequest{QStringLiteral("libsql://db-secret-host"), QStringLiteral("db-token-secret")}));

    QMutexLocker lock(&logMutex);
    EXPECT_FALSE(logLines.isEmpty()) << "the requests were not logged at all, so this test shows nothing";
    for (const QString& line : logLines) {
        for (const char* secret : {"pw-hunter2", "db-token-secret", "db-secret-host", "tok-bearer-secret"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
}

} // namespace
} // namespace kovalt::test
