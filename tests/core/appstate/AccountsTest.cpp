// SPDX-License-Identifier: MIT
#include "tests/core/appstate/AppStateFixture.h"

#include "core/client/RelayBearerStore.h"
#include "core/time/TimePendingPromptMemoryStore.h"
#include "core/store/LoadState.h"
#include "tests/core/client/MemorySecretStore.h"
#include "tests/support/TempHome.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>

namespace kovalt::test {
namespace {

using KeychainError = KeychainStore::KeychainError;

// Takes AppState through start-up, login, switch, forget and a bare token against a scripted
// server, and compares every outcome with the places where an account leaves traces: the
// credentials, the stores in memory, the files on disk and the server's request log. A test
// usually signs a user in first and only then arranges the trouble, such as a rejected token, a
// failing keyring or a held reply, because the set-up itself needs those parts to work. The last
// tests run each member relation request against a rejected token and against a refusal.
class AccountsTest : public AppStateTest {
protected:
    //! amy and bob stored, `current` signed in and loaded.
    std::unique_ptr<AppState> signedIn(const QString& current)
    {
        // The second argument marks the account as the current one, which is what bootstrap goes
        // on to sign in.
        storeAccount(QStringLiteral("amy"), current == QLatin1String("amy"));
        storeAccount(QStringLiteral("bob"), current == QLatin1String("bob"));
        auto app = makeApp();
        // Run to its end, so a caller starts with loaded stores and can clear the request log
        // without a late request slipping in.
        await(app->bootstrap());
        return app;
    }

    // Runs the task to its end and checks the kind of KeychainError it throws. Ending normally is
    // recorded as a failure, and an exception of another type leaves the helper and fails the
    // test.
    template <class T>
    void expectFailure(QCoro::Task<T>&& task, KeychainError::Kind kind)
    {
        try {
            await(std::move(task));
            ADD_FAILURE() << "expected a KeychainError";
        } catch (const KeychainError& e) {
            EXPECT_EQ(e.kind(), kind);
        }
    }
};

TEST_F(AccountsTest, LoginStoresTheNameTheServerReturnedAndLoadsThatUser)
{
    auto app = makeApp();
    // Set beforehand so that the check for an empty value below shows that the login cleared it.
    app->setAuthFailedAt(clock.now());

    await(app->login(QStringLiteral("Amy"), QStringLiteral("pw")));

    const auto logins = server.requests();
    ASSERT_FALSE(logins.empty());
    EXPECT_EQ(logins[0].path, "/auth/login");
    EXPECT_FALSE(logins[0].hasHeader("authorization"));
    // Compared as parsed JSON, so the order of the keys and the spacing do not matter.
    EXPECT_EQ(json::parse(logins[0].body), json::parse(R"({"username":"Amy","password":"pw"})"));
    // "Amy" was typed, but the account is filed under the server's "amy", with "AMY" kept apart as
    // the display name.
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("amy"));
    EXPECT_EQ(credentials.readUserDisplayName(QStringLiteral("amy")), QStringLiteral("AMY"));
    EXPECT_TRUE(app->hasToken());
    EXPECT_EQ(app->knownUsernames(), QStringList{QStringLiteral("amy")});
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
    EXPECT_FALSE(app->authFailedAt());
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    EXPECT_EQ(requestsAs(QStringLiteral("amy"), "/auth/me"), 1u); // the bootstrap knows the user already
    EXPECT_EQ(snapshotActivities(QStringLiteral("amy")), QStringList{QStringLiteral("amy的记录")});
}

TEST_F(AccountsTest, ARefusedLoginChangesNothing)
{
    auto app = makeApp();
    try {
        await(app->login(QStringLiteral("eve"), QStringLiteral("pw")));
        ADD_FAILURE() << "expected the login to fail";
    } catch (const OrvaneAPIError& e) {
        EXPECT_EQ(e.kind(), OrvaneAPIError::Kind::Unauthorized);
    }
    EXPECT_TRUE(credentials.listKnownUsernames().isEmpty());
    EXPECT_FALSE(app->hasToken());
    // The login request alone: no profile request and no loads follow a refusal.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(AccountsTest, ALoginWhoseProfileFailsLeavesNobodyHalfSignedIn)
{
    {
        SCOPED_TRACE("nobody signed in before");
        reject(QStringLiteral("amy")); // the token is refused at GET /auth/me
        auto app = makeApp();
        EXPECT_THROW(await(app->login(QStringLiteral("amy"), QStringLiteral("pw"))), OrvaneAPIError);

        EXPECT_FALSE(app->hasToken());
        EXPECT_FALSE(app->currentUser());
        // Stored for the next attempt, but no later start-up signs it in silently.
        EXPECT_EQ(credentials.listKnownUsernames(), QStringList{QStringLiteral("amy")});
        EXPECT_EQ(credentials.readUserToken(QStringLiteral("amy")), QStringLiteral("tok-amy"));
        EXPECT_FALSE(credentials.currentUsername());
        EXPECT_FALSE(credentials.hasToken());
        // A second AppState over the same credentials stands for the next start of the program.
        // The temporary lives until the end of the full expression, so it outlasts the await.
        await(makeApp()->bootstrap());
        EXPECT_EQ(requestsAs(QStringLiteral("amy"), "/time/list"), 0u);
    }
    {
        // The rejection of amy set up in the first block still holds, and her stored name and
        // token are still there, which is why both names are expected in the list below.
        SCOPED_TRACE("bob signed in before");
        auto app = makeApp();
        await(app->login(QStringLiteral("bob"), QStringLiteral("pw")));
        ASSERT_EQ(activities(*app), QStringList{QStringLiteral("bob的记录")});
        server.clearRequests();

        EXPECT_THROW(await(app->login(QStringLiteral("amy"), QStringLiteral("pw"))), OrvaneAPIError);

        EXPECT_EQ(credentials.currentUsername(), QStringLiteral("bob"));
        EXPECT_EQ(credentials.listKnownUsernames(), (QStringList{QStringLiteral("amy"), QStringLiteral("bob")}));
        EXPECT_TRUE(app->hasToken());
        EXPECT_EQ(app->currentUser()->username, QStringLiteral("bob"));
        EXPECT_EQ(activities(*app), QStringList{QStringLiteral("bob的记录")});
        // Requests go on as bob.
        await(app->time().refresh());
        // The log was cleared before the failed login, so a count of 1 is the refresh alone:
        // falling back to bob did not load his list again.
        EXPECT_EQ(requestsAs(QStringLiteral("bob"), "/time/list"), 1u);
    }
}

TEST_F(AccountsTest, ASwitchNeverShowsOneUsersDataToTheOther)
{
    auto app = signedIn(QStringLiteral("amy"));
    ASSERT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});

    // Hold bob's profile to look at the stores between the switch and bob's loads.
    Gate gate;
    server.on("GET", "/auth/me", profileHeldFor(QStringLiteral("bob"), gate));
    // Started but not awaited, so the test can look at the stores while the switch hangs on the
    // held profile. The task is awaited once the gate is open.
    auto switching = app->switchUser(QStringLiteral("bob"));
    ASSERT_TRUE(waitUntil([&] { return requestsAs(QStringLiteral("bob"), "/auth/me") == 1; }));
    // Bob has not been loaded on this machine yet, so there is no snapshot to show and the stores
    // have to be empty, not still amy's.
    EXPECT_TRUE(activities(*app).isEmpty());
    EXPECT_FALSE(app->time().current());
    EXPECT_TRUE(app->assets().items().empty());
    EXPECT_TRUE(app->finance().transactions().empty());
    EXPECT_FALSE(app->body().state().lastRefreshedAt);
    gate.open();
    await(std::move(switching));

    EXPECT_EQ(app->currentUser()->username, QStringLiteral("bob"));
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("bob的记录")});
    EXPECT_EQ(app->time().current()->activity, QStringLiteral("bob在忙"));
    EXPECT_EQ(app->assets().items()[0].slug, QStringLiteral("bob-laptop"));
    EXPECT_EQ(snapshotActivities(QStringLiteral("bob")), QStringList{QStringLiteral("bob的记录")});
    // Bob's loads were saved under his own name and left amy's snapshot as it was.
    EXPECT_EQ(snapshotActivities(QStringLiteral("amy")), QStringList{QStringLiteral("amy的记录")});

    // Back to amy: her own snapshot shows before her loads come in, never bob's data.
    Gate amysGate;
    server.on("GET", "/auth/me", profileHeldFor(QStringLiteral("amy"), amysGate));
    // Amy's profile was already requested at start-up; without clearing the log, the wait below
    // could be satisfied by that old request.
    server.clearRequests();
    auto back = app->switchUser(QStringLiteral("amy"));
    ASSERT_TRUE(waitUntil([&] { return requestsAs(QStringLiteral("amy"), "/auth/me") == 1; }));
    // The gate is still closed, so this can only come from her snapshot.
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    EXPECT_EQ(app->assets().items()[0].slug, QStringLiteral("amy-laptop"));
    amysGate.open();
    await(std::move(back));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
}

TEST_F(AccountsTest, ASwitchToAnAccountNotStoredIsRefused)
{
    auto app = signedIn(QStringLiteral("amy"));
    server.clearRequests();

    expectFailure(app->switchUser(QStringLiteral("carol")), KeychainError::Kind::NotFound);
    // The slash makes this unusable as an account name, which is reported as a different kind of
    // error from a proper name that is not stored.
    expectFailure(app->switchUser(QStringLiteral("a/b")), KeychainError::Kind::FileWriteFailed);

    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("amy"));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    // Both names are turned down before anything is sent.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AccountsTest, ASwitchToARejectedAccountSignsOutAndKeepsTheOther)
{
    auto app = signedIn(QStringLiteral("amy"));
    reject(QStringLiteral("bob"));

    // Does not throw: the rejection of bob's token ends in a sign-out, not in an error for the
    // caller.
    await(app->switchUser(QStringLiteral("bob")));

    EXPECT_FALSE(app->currentUser()); // never amy's profile under bob's token
    EXPECT_FALSE(app->hasToken());
    EXPECT_TRUE(activities(*app).isEmpty());
    // The rejected account may be removed after the switch has returned, so the list is waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return app->knownUsernames() == QStringList{QStringLiteral("amy")}; }));
    EXPECT_EQ(credentials.readUserToken(QStringLiteral("amy")), QStringLiteral("tok-amy"));
    EXPECT_THROW(credentials.readUserToken(QStringLiteral("bob")), KeychainError);
}

TEST_F(AccountsTest, PromptMemoryIsTheCurrentAccounts)
{
    auto app = signedIn(QStringLiteral("bob"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // One fixed time serves all the calls of this test, so no mark can age between being written
    // and being read.
    app->promptMemory().markPrompted({5, 6}, now);
    QSettings settings;
    EXPECT_TRUE(settings.contains(QStringLiteral("users/bob/time.pending.prompted.ids.v7")));

    await(app->switchUser(QStringLiteral("amy")));
    EXPECT_TRUE(app->promptMemory().promptedIDs(now).empty()); // nothing of bob's, not even in memory
    app->promptMemory().markPrompted({9}, now);
    await(app->switchUser(QStringLiteral("bob")));
    // Exactly bob's two ids: the 9 marked as amy was not added to them.
    EXPECT_EQ(app->promptMemory().promptedIDs(now), (TimeEntryIDSet{5, 6}));
}

TEST_F(AccountsTest, ForgettingTheCurrentAccountSignsOutAndDeletesItsFiles)
{
    auto app = signedIn(QStringLiteral("bob"));
    // Both users have to be loaded once, because the checks on their folders mean something only
    // if the folders existed before.
    await(app->switchUser(QStringLiteral("amy")));
    ASSERT_TRUE(QFileInfo::exists(userFolder(QStringLiteral("bob"))));
    ASSERT_TRUE(QFileInfo::exists(userFolder(QStringLiteral("amy"))));
    server.clearRequests();

    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        // A scope of its own: the destructor writes the settings out before the account is
        // forgotten.
        QSettings before;
        // Both accounts get the same id, so only the account name can tell which mark was deleted.
        for (const QString& name : {QStringLiteral("amy"), QStringLiteral("bob")})
            TimePendingPromptMemoryStore::forAccount(&before, name).markPrompted({7}, now);
    }

    await(app->forgetUser(QStringLiteral("amy")));

    // Its prompt memory goes with the account; the other account's stays.
    QSettings settings;
    EXPECT_TRUE(TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("amy")).promptedIDs(now).empty());
    EXPECT_EQ(TimePendingPromptMemoryStore::forAccount(&settings, QStringLiteral("bob")).promptedIDs(now).size(), 1u);
    EXPECT_FALSE(app->hasToken());
    EXPECT_FALSE(app->currentUser());
    EXPECT_EQ(app->knownUsernames(), QStringList{QStringLiteral("bob")});
    EXPECT_TRUE(activities(*app).isEmpty());
    EXPECT_FALSE(app->time().current());
    EXPECT_TRUE(app->assets().items().empty());
    EXPECT_FALSE(QFileInfo::exists(userFolder(QStringLiteral("amy"))));
    EXPECT_TRUE(QFileInfo::exists(userFolder(QStringLiteral("bob"))));
    EXPECT_EQ(credentials.readUserToken(QStringLiteral("bob")), QStringLiteral("tok-bob"));
    // Signing out on purpose does not count as a failed sign-in.
    EXPECT_FALSE(app->authFailedAt());
    EXPECT_EQ(server.requestCount(), 0u); // no bootstrap
}

TEST_F(AccountsTest, ForgettingAnotherAccountLeavesTheUserSignedIn)
{
    // Bob is loaded first so that he has a folder; its absence at the end then proves a deletion.
    auto app = signedIn(QStringLiteral("bob"));
    await(app->switchUser(QStringLiteral("amy")));

    await(app->forgetUser(QStringLiteral("bob")));
    EXPECT_TRUE(app->hasToken());
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
    EXPECT_EQ(app->knownUsernames(), QStringList{QStringLiteral("amy")});
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    EXPECT_FALSE(QFileInfo::exists(userFolder(QStringLiteral("bob"))));

    // Nothing stored by that name: nothing to delete, and the list is read again unchanged.
    await(app->forgetUser(QStringLiteral("carol")));
    EXPECT_EQ(app->knownUsernames(), QStringList{QStringLiteral("amy")});
    EXPECT_TRUE(app->hasToken());
}

TEST_F(AccountsTest, ASingleTokenSignsInWithoutAnAccount)
{
    auto app = makeApp();
    app->setAuthFailedAt(clock.now());
    // A token with a line break is turned down before it is stored, so there is still no token
    // afterwards.
    expectFailure(app->saveToken(QStringLiteral("tok\namy")), KeychainError::Kind::FileWriteFailed);
    EXPECT_FALSE(app->hasToken());

    await(app->saveToken(QStringLiteral("tok-amy")));

    EXPECT_TRUE(app->hasToken());
    EXPECT_FALSE(app->authFailedAt());
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
    // The profile names amy, yet a bare token adds no account to the list.
    EXPECT_TRUE(app->knownUsernames().isEmpty());
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    // The token names no account, so nothing is filed under one.
    EXPECT_FALSE(QFileInfo::exists(userFolder(QStringLiteral("amy"))));
}

// ---- faults of sign-in, switch and forget -----------------------------------------------------

TEST_F(AccountsTest, SignInWithNamesBuiltAtRunTime)
{
    // Literals hide a double destruction of the sign-in body behind their static data.
    const std::string name = std::string("AM") + std::string(1, 'y');
    const QString password = QString::fromStdString(std::string(40, 'p'));
    auto app = makeApp();
    await(app->login(QString::fromStdString(name), password));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
}

TEST_F(AccountsTest, ASwitchCompletesWhenOnlyTheKeyringCopyFails)
{
    // A keyring that refuses and one that fails with a status are set up through different fields,
    // and the switch has to survive both.
    for (const bool refusing : {false, true}) {
        SCOPED_TRACE(refusing ? "keyring refuses" : "keyring fails");
        // Signed in before the fault is set, because storing the two accounts needs a working
        // keyring.
        auto app = signedIn(QStringLiteral("amy"));
        if (refusing)
            secrets.refused = true;
        else
            secrets.failure = 5;

        await(app->switchUser(QStringLiteral("bob")));

        // Requests carry bob's token, so everything on screen is bob's too.
        EXPECT_EQ(credentials.currentUsername(), QStringLiteral("bob"));
        EXPECT_EQ(app->currentUser()->username, QStringLiteral("bob"));
        EXPECT_EQ(activities(*app), QStringList{QStringLiteral("bob的记录")});
        EXPECT_EQ(snapshotActivities(QStringLiteral("amy")), QStringList{QStringLiteral("amy的记录")});
        EXPECT_EQ(snapshotActivities(QStringLiteral("bob")), QStringList{QStringLiteral("bob的记录")});
        // A load after the switch would show up a snapshot still tied to the previous user: amy's
        // file has to stay the same.
        await(app->time().refresh());
        EXPECT_EQ(snapshotActivities(QStringLiteral("amy")), QStringList{QStringLiteral("amy的记录")});

        // Both faults are cleared for the way back and for the next pass, which stores the
        // accounts again.
        secrets.refused = false;
        secrets.failure.reset();
        await(app->switchUser(QStringLiteral("amy")));
        EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    }
}

TEST_F(AccountsTest, ALoginWhoseStoringFailsLeavesThePreviousAccountCurrent)
{
    auto app = signedIn(QStringLiteral("bob"));
    secrets.failure = 5; // the mirror files are written, the keyring copies fail

    try {
        await(app->login(QStringLiteral("amy"), QStringLiteral("pw")));
        ADD_FAILURE() << "expected the login to fail";
    } catch (const KeychainError& e) {
        EXPECT_EQ(e.kind(), KeychainError::Kind::UnexpectedStatus);
        // std::current_exception gives the error only while this handler is running.
        const LoadError shown = formatLoadError(std::current_exception());
        EXPECT_FALSE(shown.message.contains(QLatin1String("Keychain"))) << shown.message.toStdString();
        EXPECT_TRUE(shown.message.contains(QStringLiteral("钥匙串"))) << shown.message.toStdString();
    }
    // Unlike a switch between accounts that are already stored, a login that cannot store its
    // token fails as a whole, and the current account does not move.
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("bob"));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("bob"));
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("bob的记录")});
}

TEST_F(AccountsTest, ARefusingKeyringIsLikeNoKeyring)
{
    // Set before the login, so the whole life of the account, from sign-in to removal, runs
    // without the keyring; the login succeeds and no item reaches it.
    secrets.refused = true;
    auto app = makeApp();
    await(app->login(QStringLiteral("amy"), QStringLiteral("pw")));
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("amy"));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    EXPECT_TRUE(secrets.items.empty());

    await(app->forgetUser(QStringLiteral("amy")));
    EXPECT_TRUE(credentials.listKnownUsernames().isEmpty());
    EXPECT_FALSE(app->hasToken());
}

TEST_F(AccountsTest, ARepeatedLoginWhoseProfileFailsKeepsTheAccountCurrent)
{
    auto app = signedIn(QStringLiteral("amy"));
    reject(QStringLiteral("amy")); // GET /auth/me refuses the fresh token too

    EXPECT_THROW(await(app->login(QStringLiteral("amy"), QStringLiteral("pw"))), OrvaneAPIError);

    // Amy was current before this attempt, so she stays so. A first login with the same failure
    // leaves no current account.
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("amy"));
    EXPECT_TRUE(credentials.hasToken());
    EXPECT_EQ(credentials.listKnownUsernames(), (QStringList{QStringLiteral("amy"), QStringLiteral("bob")}));
    EXPECT_EQ(await(credentials.bearerV1()), QStringLiteral("tok-amy"));
}

TEST_F(AccountsTest, ARejectedSingleTokenIsRemoved)
{
    auto app = makeApp();
    await(app->saveToken(QStringLiteral("tok-amy")));
    ASSERT_TRUE(app->hasToken());
    const QString legacyFile = home.dataHome() + QStringLiteral("/K-Agent/bearer.txt");
    // Makes sure that the file was there, or its absence at the end would prove nothing.
    ASSERT_TRUE(QFileInfo::exists(legacyFile));

    reject(QStringLiteral("amy"));
    // The refresh itself does not throw; the refused token shows up as a sign-out.
    await(app->time().refresh());

    EXPECT_FALSE(app->hasToken());
    // The file may be deleted after the refresh has ended, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !QFileInfo::exists(legacyFile); }));
    EXPECT_FALSE(credentials.hasToken());
    EXPECT_TRUE(secrets.items.empty());
    expectFailure(credentials.bearer(), KeychainError::Kind::NotFound);
}

TEST_F(AccountsTest, ForgettingAnAccountWhoseTokenFileStaysIsReported)
{
    auto app = signedIn(QStringLiteral("amy"));
    // A token mirror file that cannot be removed (a folder stands in its place).
    const QString tokenFile = home.dataHome() + QStringLiteral("/K-Agent/kc/user-token-bob.txt");
    // Asserted, because it also proves that the path is the one the token was written to.
    ASSERT_TRUE(QFile::remove(tokenFile));
    // The folder has an entry inside, so neither removing a file nor removing an empty directory
    // can clear it away.
    ASSERT_TRUE(QDir().mkpath(tokenFile + QStringLiteral("/keep")));

    try {
        await(app->forgetUser(QStringLiteral("bob")));
        ADD_FAILURE() << "expected the removal to fail";
    } catch (const KeychainError& e) {
        EXPECT_EQ(e.kind(), KeychainError::Kind::FileWriteFailed);
        EXPECT_EQ(e.userMessage(), QStringLiteral("无法删除本机保存的登录信息，请检查文件权限"));
    }
    // Bob stays in the list after the failed removal, so the account has not vanished while its
    // token file remains.
    EXPECT_EQ(credentials.listKnownUsernames(), (QStringList{QStringLiteral("amy"), QStringLiteral("bob")}));
}

TEST(KeychainErrorText, EveryCredentialFailureReadsInChinese)
{
    // The file errors differ in their inner text, so each of these texts has to lead to a Chinese
    // message, not just the kind as a whole.
    const KeychainError errors[] = {KeychainError::unexpectedStatus(-25308),
                                    KeychainError::fileWriteFailed(QStringLiteral("invalid username")),
                                    KeychainError::fileWriteFailed(QStringLiteral("invalid token")),
                                    KeychainError::fileWriteFailed(QStringLiteral("mirror file not written")),
                                    KeychainError::fileWriteFailed(QStringLiteral("bearer.txt not removed")),
                                    KeychainError::notFound()};
    for (const KeychainError& e : errors) {
        const LoadError shown = formatLoadError(std::make_exception_ptr(e));
        EXPECT_FALSE(shown.message.contains(QLatin1String("Keychain"))) << shown.message.toStdString();
        // One character in the range of the CJK unified ideographs is enough to pass.
        EXPECT_TRUE(std::any_of(shown.message.begin(), shown.message.end(),
                                [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }))
            << e.what() << ": " << shown.message.toStdString();
        if (e.kind() != KeychainError::Kind::NotFound) { // that one signs out with the fixed unauthorized text
            EXPECT_EQ(shown.message, e.userMessage());
        }
    }
    const RelayBearerStore::StoreError relayErrors[] = {
        RelayBearerStore::StoreError::unexpectedStatus(3), RelayBearerStore::StoreError::notFound(),
        RelayBearerStore::StoreError::fileWriteFailed(QStringLiteral("mirror file not written"))};
    for (const auto& e : relayErrors) {
        const LoadError shown = formatLoadError(std::make_exception_ptr(e));
        // Either word will do: the message may speak of the relay or of the keyring.
        EXPECT_TRUE(shown.message.contains(QStringLiteral("中继")) || shown.message.contains(QStringLiteral("钥匙串")))
            << e.what() << ": " << shown.message.toStdString();
    }
}

TEST(LegacyTokenRemoval, OnlyTheRejectedTokenGoes)
{
    TempHome home;
    MemorySecretStore secrets;
    KeychainStore credentials(secrets, QStringLiteral("svc"));
    await(credentials.store(QStringLiteral("old-token")));
    // Taken from the token's text, so it still identifies the old token after the next line has
    // replaced it.
    const QByteArray rejected = KeychainStore::tokenFingerprint(QStringLiteral("old-token"));
    await(credentials.store(QStringLiteral("new-token")));

    // A rejection that arrives late, after a new token was saved, must not delete the new one: the
    // fingerprints differ, so nothing is removed.
    await(credentials.removeLegacyToken(rejected));
    EXPECT_EQ(await(credentials.bearer()), QStringLiteral("new-token"));

    // With the matching fingerprint the token goes, from the keyring as well.
    await(credentials.removeLegacyToken(KeychainStore::tokenFingerprint(QStringLiteral("new-token"))));
    EXPECT_FALSE(credentials.hasToken());
    EXPECT_TRUE(secrets.items.empty());
}

// ---- the member relations sheet's requests -----------------------------------------------------

//! The kind of client error the reply carries; none when it carries none.
template <class T>
QCoro::Task<std::optional<OrvaneAPIError::Kind>> failureOfReply(QCoro::Task<StoreReply<T>> request)
{
    const StoreReply<T> reply = co_await std::move(request);
    // The reply holds its failure as an exception pointer, and rethrowing it is the way to learn
    // its type. An error of another type ends as nullopt, just like success, so a test that
    // expects a kind fails on it.
    try {
        if (reply.failure)
            std::rethrow_exception(reply.failure);
    } catch (const OrvaneAPIError& e) {
        co_return e.kind();
    } catch (...) {
    }
    co_return std::nullopt;
}

struct RelationCall {
    // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    QByteArray method;
    QByteArray path;
    std::function<QCoro::Task<std::optional<OrvaneAPIError::Kind>>(AppState&)> send;
};

// Each row pairs a call with the route it should reach; the 2 in the last path is the id passed to
// removeRelation. A row whose route did not match its call would miss the reply set up by the
// tests.
const RelationCall kRelationCalls[] = {
    {"Profile", "GET", "/auth/me", [](AppState& a) { return failureOfReply(a.loadProfile()); }},
    {"Bind", "POST", "/auth/relations",
     [](AppState& a) { return failureOfReply(a.addRelation({QStringLiteral("bob"), QStringLiteral("member")})); }},
    {"HandOver", "POST", "/auth/relations/transfer", [](AppState& a) { return failureOfReply(a.transferOwner({2})); }},
    {"Remove", "DELETE", "/auth/relations/2", [](AppState& a) { return failureOfReply(a.removeRelation(2)); }},
};

// AccountsTest already derives from the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class RelationCalls : public AccountsTest, public ::testing::WithParamInterface<RelationCall> {
protected:
    std::optional<OrvaneAPIError::Kind> failureOf(AppState& app) { return await(GetParam().send(app)); }
};

TEST_P(RelationCalls, ARejectedTokenSignsOutAndTheErrorStillReachesTheSheet)
{
    auto app = signedIn(QStringLiteral("amy"));
    // Set after signing in, because one row replaces the reply of /auth/me, which the start-up
    // needs intact. The ok body is for an accepted token; amy's is rejected on the next line.
    server.on(GetParam().method, GetParam().path, asUser([](const QString&) { return QByteArray(R"({"ok":true})"); }));
    reject(QStringLiteral("amy"));
    EXPECT_EQ(failureOf(*app), std::optional(OrvaneAPIError::Kind::Unauthorized));
    EXPECT_FALSE(app->hasToken());
    // The sign-out leaves its time behind, unlike the refusal in the next test.
    EXPECT_TRUE(app->authFailedAt());
}

TEST_P(RelationCalls, ARefusalKeepsTheUserSignedIn)
{
    auto app = signedIn(QStringLiteral("amy"));
    server.on(GetParam().method, GetParam().path, status(403, "只有管理员可以这样做"));
    // A 403 concerns the user's rights and not the token, so the error is passed on while the
    // sign-in stays.
    EXPECT_EQ(failureOf(*app), std::optional(OrvaneAPIError::Kind::Forbidden));
    EXPECT_TRUE(app->hasToken());
    EXPECT_FALSE(app->authFailedAt());
}

INSTANTIATE_TEST_SUITE_P(Accounts, RelationCalls, ::testing::ValuesIn(kRelationCalls),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
