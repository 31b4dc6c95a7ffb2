// SPDX-License-Identifier: MIT
#include "tests/core/appstate/AppStateFixture.h"

#include "core/client/CredentialFiles.h"
#include "core/time/TimeCache.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

namespace kovalt::test {
namespace {

// Follows an AppState through its life with accounts: start-up with and without a token, a refused
// token, a switch of user, and its change signals. Tests store accounts first, then make the
// application state, which shows snapshots at once, and then await bootstrap(), which loads from
// the fake backend. Results are read from the stores, the credentials and the server's record of
// requests. This helper reduces that record to a set of paths, so repeated requests have to be
// counted separately.
std::set<QByteArray> pathsRequested(const FakeServer& server)
{
    std::set<QByteArray> paths;
    for (const ReceivedRequest& r : server.requests())
        paths.insert(r.path);
    return paths;
}

TEST_F(AppStateTest, StartsSignedOutWithoutATokenAndAsksNobody)
{
    auto app = makeApp();
    // Attached before the start, so a signal raised during bootstrap() would be counted.
    QSignalSpy tokenChanged(app.get(), &AppState::hasTokenChanged);
    await(app->bootstrap());

    EXPECT_FALSE(app->hasToken());
    EXPECT_EQ(tokenChanged.count(), 0); // false already
    EXPECT_TRUE(app->knownUsernames().isEmpty());
    EXPECT_FALSE(app->currentUser());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(AppStateTest, StartsWithTheStoredAccountsSnapshotsThenLoadsEverythingAtOnce)
{
    // Bob is stored first: the known names are expected in the order of storing, not of the
    // alphabet.
    storeAccount(QStringLiteral("bob"), false);
    storeAccount(QStringLiteral("amy"), true);
    // Must be saved before the application state is made, as the constructor is what reads it. The
    // slug "cached" is one the backend never sends, so it tells the snapshot from a loaded answer.
    WidgetCache::saveSync(QStringLiteral("amy"), QStringLiteral("assets-store"),
                          AssetsStore::Snapshot{{AssetItem{QStringLiteral("cached"), QStringLiteral("note")}}});

    auto app = makeApp();
    ASSERT_EQ(app->assets().items().size(), 1u); // shown before any request
    EXPECT_EQ(app->assets().items()[0].slug, QStringLiteral("cached"));
    EXPECT_EQ(server.requestCount(), 0u);

    await(app->bootstrap());

    EXPECT_TRUE(app->hasToken());
    EXPECT_EQ(app->knownUsernames(), (QStringList{QStringLiteral("bob"), QStringLiteral("amy")}));
    ASSERT_TRUE(app->currentUser());
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
    std::set<QByteArray> expected = startupPaths();
    expected.insert("/auth/me");
    EXPECT_EQ(pathsRequested(server), expected);
    for (const ReceivedRequest& r : server.requests())
        EXPECT_EQ(userOf(r), QStringLiteral("amy")) << r.target.toStdString();
    // The set above hides repeats; this makes sure that one load was not sent twice.
    EXPECT_EQ(requestsAs(QStringLiteral("amy"), "/finance/cash-flow"), 1u);
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    EXPECT_EQ(app->assets().items()[0].slug, QStringLiteral("amy-laptop"));
    for (const LoadState* state : {&app->time().state(), &app->assets().state(), &app->servers().state(),
                                   &app->body().state(), &app->ddl().state(), &app->finance().state(),
                                   &app->finance().accountState()}) {
        EXPECT_FALSE(state->errorMessage) << state->errorMessage.value_or(QString()).toStdString();
        // An exact match is possible because the time comes from the fixture's test clock.
        EXPECT_EQ(state->lastRefreshedAt, clock.now());
    }

    // The profile is known now: a second start-up does not ask for it again.
    server.clearRequests();
    await(app->bootstrap());
    EXPECT_EQ(pathsRequested(server), startupPaths());
}

TEST_F(AppStateTest, TheTimeDayCacheAsksTheApplicationsBackend)
{
    storeAccount(QStringLiteral("amy"), true);
    auto app = makeApp();
    await(app->bootstrap());
    // The start-up has already asked for /time/list once; clearing leaves only the prefetch to be
    // counted.
    server.clearRequests();

    // The day page warms the days before today: from the backend the application was given.
    await(app->time().cache().prefetchRecent(1));

    EXPECT_EQ(requestsAs(QStringLiteral("amy"), "/time/list"), 1u);
    // Worked out from the test clock in local time, as the cache files entries by local day; the
    // system's date would name another day.
    const QString yesterday = clock.now().toLocalTime().date().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    const std::optional<std::vector<TimeEntry>> held = app->time().cache().entries(yesterday);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->size(), 1u);
    EXPECT_EQ(held->front().activity, QStringLiteral("amy的记录"));
}

TEST_F(AppStateTest, AFailedProfileLeavesTheUserUnknownWhileTheStoresLoad)
{
    storeAccount(QStringLiteral("amy"), true);
    // Replaces the profile answer scripted by the fixture. A 500 says nothing about the token, so
    // unlike a 401 it must not sign the user out.
    server.on("GET", "/auth/me", status(500));
    auto app = makeApp();
    await(app->bootstrap());

    EXPECT_TRUE(app->hasToken());
    EXPECT_FALSE(app->currentUser());
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
}

TEST_F(AppStateTest, TheEnvironmentTokenSignsInWithoutAnAccountAndKeepsNoSnapshots)
{
    // Set before the application state is made. The backend reads the token as amy's, so her data
    // loads although no account is stored.
    home.setEnv("K_AGENT_BEARER", "tok-amy");
    auto app = makeApp();
    await(app->bootstrap());

    EXPECT_TRUE(app->hasToken());
    EXPECT_TRUE(app->knownUsernames().isEmpty());
    // The name can only have come from the profile answer here.
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("amy"));
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    // The data belongs to whoever the token is; it is not filed under any account.
    EXPECT_FALSE(QFileInfo::exists(home.dataHome() + QStringLiteral("/Kovalt/users")));
}

TEST_F(AppStateTest, ARejectedTokenSignsOutAndRemovesOnlyThatAccount)
{
    storeAccount(QStringLiteral("bob"), false);
    storeAccount(QStringLiteral("amy"), true);
    auto app = makeApp();
    await(app->bootstrap());
    ASSERT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    // Moves the time on, so the moment of the failure differs from that of the first load.
    clock.advance(120);
    QSignalSpy tokenChanged(app.get(), &AppState::hasTokenChanged);

    reject(QStringLiteral("amy"));
    await(app->bootstrap()); // every load is refused: several stores report it

    EXPECT_FALSE(app->hasToken());
    // Many loads fail together, but the first report signs out and the later ones must not raise
    // the signal again.
    EXPECT_EQ(tokenChanged.count(), 1);
    EXPECT_EQ(app->authFailedAt(), clock.now());
    EXPECT_FALSE(app->currentUser());
    // Nothing of amy's shows any more.
    EXPECT_TRUE(activities(*app).isEmpty());
    EXPECT_FALSE(app->time().current());
    EXPECT_TRUE(app->assets().items().empty());
    EXPECT_FALSE(app->time().state().errorMessage);

    // The account is removed in the background after the sign-out, so the names are waited for.
    ASSERT_TRUE(waitUntil([&] { return app->knownUsernames() == QStringList{QStringLiteral("bob")}; }));
    EXPECT_THROW(credentials.readUserToken(QStringLiteral("amy")), KeychainStore::KeychainError);
    EXPECT_EQ(credentials.readUserToken(QStringLiteral("bob")), QStringLiteral("tok-bob"));
    // Bob's account is kept but not made current: a refused token does not sign in someone else.
    EXPECT_FALSE(credentials.currentUsername());
    EXPECT_FALSE(credentials.hasToken());
}

TEST_F(AppStateTest, ALateRejectionOfAnEarlierAccountChangesNothing)
{
    storeAccount(QStringLiteral("bob"), false);
    storeAccount(QStringLiteral("amy"), true);
    auto app = makeApp();
    await(app->bootstrap());

    // amy's request is still out when the user switches to bob; then it comes back 401.
    Gate gate;
    // Bob gets "bob-bike" here rather than "bob-laptop", so his data is known to come from this
    // handler.
    const FakeServer::Handler bobs = asUser([](const QString& user) {
        return R"({"count":0,"items":[{"slug":")" + user.toUtf8() + R"(-bike","mode":"note"}]})";
    });
    // The answer is fixed as a 401 from the start; the gate decides only when it is sent.
    const FakeServer::Handler held = gate.hold(status(401, "expired"));
    server.on("GET", "/assets/list",
              [=](const ReceivedRequest& r) { return userOf(r) == QLatin1String("amy") ? held(r) : bobs(r); });
    auto late = app->assets().refresh();
    // The first of the two requests was made by bootstrap(); the second is the one now held.
    ASSERT_TRUE(waitUntil([&] { return requestsAs(QStringLiteral("amy"), "/assets/list") == 2; }));
    await(app->switchUser(QStringLiteral("bob")));
    ASSERT_EQ(app->assets().items()[0].slug, QStringLiteral("bob-bike"));

    gate.open();
    await(std::move(late));

    EXPECT_TRUE(app->hasToken());
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("bob"));
    EXPECT_EQ(app->assets().items()[0].slug, QStringLiteral("bob-bike"));
    EXPECT_FALSE(app->assets().state().errorMessage);
    // Not even amy's own account is removed, since the refusal came after she stopped being the
    // current user.
    EXPECT_EQ(credentials.readUserToken(QStringLiteral("amy")), QStringLiteral("tok-amy"));
    EXPECT_EQ(credentials.readUserToken(QStringLiteral("bob")), QStringLiteral("tok-bob"));

    // Even reported straight to the application state, a rejection of amy's token is not bob's.
    app->handleAuthFailure(AuthFailure{QStringLiteral("amy"), false});
    // The report names amy while bob is current, so it is passed over: the token stays, and no
    // time of failure is set.
    EXPECT_TRUE(app->hasToken());
    EXPECT_FALSE(app->authFailedAt());
    EXPECT_EQ(credentials.currentUsername(), QStringLiteral("bob"));
}

TEST_F(AppStateTest, NoTokenToSendSignsOutWithoutRemovingAnyAccount)
{
    storeAccount(QStringLiteral("carol"), false);
    // A legacy token file that holds nothing: a token source exists, a token does not.
    ASSERT_TRUE(paths::writePrivateFile(credentials::folder() + QStringLiteral("/bearer.txt"), "  \n"));
    auto app = makeApp();
    await(app->bootstrap());

    EXPECT_FALSE(app->hasToken());
    EXPECT_TRUE(app->authFailedAt());
    EXPECT_EQ(server.requestCount(), 0u); // nothing could be sent
    // Carol was stored but not current, and the failure names no account, so there is none to
    // remove.
    ASSERT_TRUE(waitUntil([&] { return credentials.listKnownUsernames() == QStringList{QStringLiteral("carol")}; }));
    EXPECT_EQ(credentials.readUserToken(QStringLiteral("carol")), QStringLiteral("tok-carol"));
}

TEST_F(AppStateTest, EveryStoreReportsToTheApplicationState)
{
    storeAccount(QStringLiteral("amy"), true);
    auto app = makeApp();
    // A store added to the application state needs a line here, or its reporting goes unchecked.
    const std::vector<std::pair<const char*, const StoreBase*>> stores = {
        {"finance", &app->finance()}, {"budget", &app->budget()},   {"reconcile", &app->reconcile()},
        {"time", &app->time()},       {"assets", &app->assets()},   {"servers", &app->servers()},
        {"zevazad", &app->zevazad()}, {"body", &app->body()},       {"reports", &app->reports()},
        {"ddl", &app->ddl()},         {"mail", &app->mail()},
    };
    for (const auto& [name, store] : stores) {
        // Set again in each round, because the report of the store before has cleared it.
        app->setHasToken(true);
        // Asserted before the call, since calling an empty handler would throw.
        ASSERT_TRUE(store->onAuthFailure()) << name;
        store->onAuthFailure()(AuthFailure{std::nullopt, true});
        EXPECT_FALSE(app->hasToken()) << name;
    }

    // A callback that outlives the application state does nothing.
    const AuthFailureHandler orphan = app->time().onAuthFailure();
    app.reset();
    orphan(AuthFailure{QStringLiteral("amy"), false});
    // Had the report been acted on, amy's account would have been removed and this read would
    // throw.
    EXPECT_EQ(credentials.readUserToken(QStringLiteral("amy")), QStringLiteral("tok-amy"));
}

// No bootstrap() here, so the setters alone raise the signals. Each first call changes a value and
// each repeat must be silent.
TEST_F(AppStateTest, FieldsNotifyOnlyWhenTheirValueChanges)
{
    auto app = makeApp();
    QSignalSpy token(app.get(), &AppState::hasTokenChanged);
    QSignalSpy names(app.get(), &AppState::knownUsernamesChanged);
    QSignalSpy user(app.get(), &AppState::currentUserChanged);
    QSignalSpy any(app.get(), &AppState::changed);

    app->setHasToken(true);
    app->setHasToken(true);
    app->setKnownUsernames({QStringLiteral("amy")});
    app->setKnownUsernames({QStringLiteral("amy")});
    const UserProfile amy{1, QStringLiteral("amy"), QStringLiteral("AMY"), std::nullopt, std::nullopt};
    app->setCurrentUser(amy);
    app->setCurrentUser(amy);
    UserProfile renamed = amy;
    // Changing the display name alone makes it a different profile, although id and username are
    // the same.
    renamed.display_name = QStringLiteral("Amy L.");
    app->setCurrentUser(renamed);

    EXPECT_EQ(token.count(), 1);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(user.count(), 2);
    // The sum of the three above: one for the token, one for the names and two for the user.
    EXPECT_EQ(any.count(), 4);
}

} // namespace
} // namespace kovalt::test
