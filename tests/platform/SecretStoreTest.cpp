// SPDX-License-Identifier: MIT
#include "core/client/KeychainStore.h"
#include "core/client/RelayBearerStore.h"
#include "core/client/SecretCall.h"
#include "platform/SecretStore.h"
#include "tests/support/Async.h"
#include "tests/support/TempHome.h"

#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using Status = SecretStore::Status;

// ---- no session bus ------------------------------------------------------------------------------

TEST(SecretStoreWithoutBus, AnswersUnavailableAtOnceAndTheTokenStoresStillWork)
{
    TempHome home;
    // Closes three ways to find a bus: the address itself, the per-user socket in the runtime
    // directory, and the X11 display through which D-Bus can start or find one. This comes before
    // the store is first used in the test.
    home.unsetEnv("DBUS_SESSION_BUS_ADDRESS");
    home.setEnv("XDG_RUNTIME_DIR", home.path().toUtf8()); // holds no bus socket
    home.unsetEnv("DISPLAY");

    SecretStore& secrets = SecretStore::system();
    std::vector<Status> answers;
    // Captures a local by reference, which is fine only as long as the answers come before the
    // test returns; the check below expects them even sooner.
    const auto record = [&](const SecretStore::Result& r) { answers.push_back(r.status); };
    secrets.read(QStringLiteral("svc"), QStringLiteral("a"), record);
    secrets.write(QStringLiteral("svc"), QStringLiteral("a"), "v", record);
    secrets.remove(QStringLiteral("svc"), QStringLiteral("a"), record);
    // Answered before the calls returned, without waiting on anything.
    EXPECT_EQ(answers, (std::vector<Status>{Status::Unavailable, Status::Unavailable, Status::Unavailable}));

    // The keyring has just refused a write, so the token read back here shows that the store can
    // keep it without one.
    KeychainStore tokens(secrets, QStringLiteral("svc"));
    await(tokens.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("Amy"), true));
    EXPECT_EQ(await(tokens.bearerV1()), QStringLiteral("tok-amy"));
    EXPECT_EQ(tokens.listKnownUsernames(), QStringList{QStringLiteral("amy")});

    RelayBearerStore relay(secrets, QStringLiteral("svc"));
    await(relay.store(QStringLiteral("tok-relay")));
    EXPECT_EQ(await(relay.bearer()), QStringLiteral("tok-relay"));
}

// ---- a real Secret Service -----------------------------------------------------------------------

//! What the keyring holds, asked through libsecret's own tool rather than through our code.
QString lookUp(const QString& service, const QString& account)
{
    // Looks the item up by the attributes "server" and "user", so the test also fixes how items
    // are labelled in the keyring.
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("lookup"), QStringLiteral("server"), service, QStringLiteral("user"), account});
    // On a timeout the text is neither a token nor empty, so it fails the comparisons and the
    // isEmpty() checks alike.
    if (!tool.waitForFinished(20000))
        return QStringLiteral("<secret-tool did not finish>");
    return QString::fromUtf8(tool.readAllStandardOutput());
}

class SecretService : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body. The members below are initialized before
        // SetUp, so SecretStore::system() is called even in a skipped test.
        if (qEnvironmentVariable("KOVALT_SECRET_SERVICE_TEST") != QLatin1String("1"))
            GTEST_SKIP() << "needs a Secret Service; CTest runs it through tests/platform/with-secret-service.sh";
    }

    SecretStore& secrets = SecretStore::system();
    // A random name for each test keeps its items apart from the user's own and from anything an
    // earlier run left behind.
    const QString service = QStringLiteral("kovalt-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

TEST_F(SecretService, StoresReadsReplacesAndDeletesAnItem)
{
    const QString account = QStringLiteral("user-token-amy");
    SecretStore::Result r = await(writeSecret(secrets, service, account, "tok-amy"));
    ASSERT_EQ(r.status, Status::Ok) << r.code << " " << r.message.toStdString();
    // Asked of the outside tool as well, since a store that only remembered the value itself would
    // pass the read below.
    EXPECT_EQ(lookUp(service, account), QStringLiteral("tok-amy"));

    r = await(readSecret(secrets, service, account));
    ASSERT_EQ(r.status, Status::Ok) << r.message.toStdString();
    EXPECT_EQ(r.value, "tok-amy");

    // Writes under the same service and account, so the read must give the new value, not the old
    // one.
    ASSERT_EQ(await(writeSecret(secrets, service, account, "tok-amy-2")).status, Status::Ok);
    EXPECT_EQ(await(readSecret(secrets, service, account)).value, "tok-amy-2");

    EXPECT_EQ(await(removeSecret(secrets, service, account)).status, Status::Ok);
    EXPECT_EQ(await(readSecret(secrets, service, account)).status, Status::NotFound);
    // Removing what is already gone may report success or that nothing was found; the check rules
    // out only Failed.
    EXPECT_NE(await(removeSecret(secrets, service, account)).status, Status::Failed); // gone already
    EXPECT_TRUE(lookUp(service, account).isEmpty());
}

TEST_F(SecretService, TheTokenStoreWritesToTheKeyringAndItsFiles)
{
    // Keeps the token store's files out of the real home; the keyring is separate and is kept
    // apart by the random service name.
    TempHome home;
    KeychainStore tokens(secrets, service);
    await(tokens.storeUser(QStringLiteral("amy"), QStringLiteral("tok-amy"), QStringLiteral("Amy"), true));
    // The token store builds the account from a prefix and the username: "user-token-" and "amy".
    EXPECT_EQ(lookUp(service, QStringLiteral("user-token-amy")), QStringLiteral("tok-amy"));
    EXPECT_EQ(await(tokens.bearerV1()), QStringLiteral("tok-amy"));

    await(tokens.clear());
    EXPECT_TRUE(lookUp(service, QStringLiteral("user-token-amy")).isEmpty());
    // clear() has to leave no list of known users in the keyring either, not just remove the
    // token.
    EXPECT_TRUE(lookUp(service, QStringLiteral("known-users")).isEmpty());
    EXPECT_FALSE(tokens.hasToken());
}

} // namespace
} // namespace kovalt::test
