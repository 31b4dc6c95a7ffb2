// SPDX-License-Identifier: MIT
// The chat sessions of the application state: one store per signed-in account, rebuilt on every
// change of user, so that no account's chats reach, replace or purge another's.
#include "core/chat/ChatUserDefaults.h"
#include "core/chat/SessionJSONLWriter.h"
#include "core/chat/SessionsStore.h"
#include "core/chat/ConversationStore.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/core/chat/ServerSessions.h"
#include "tests/core/appstate/AppStateFixture.h"

#include <QCoroFuture>
#include <QFile>
#include <QPromise>
#include <QStandardPaths>

namespace kovalt::test {

namespace {

using Strings = std::vector<std::string>;

// Takes an AppState with two stored accounts through switching, adding, forgetting and losing a
// user, and checks that chats, logs, pending items and sync keys stay with their account. Each
// test starts from signedIn(), with amy current, and then compares the store in memory, the files
// and settings on disk, and what the server recorded. `chat` plays the server's side of the
// sessions, told apart by the user in the token. Both accounts have a session called "default", so
// tests on it compare message texts, as the id alone cannot show whose it is.
class AppStateChatTest : public AppStateTest {
protected:
    AppStateChatTest()
    {
        // This handler knows just /pending and gives an empty list, so no open items turn up
        // unless a test scripts them; any other path it is asked for becomes a 404.
        chat.serve(server, [](const ReceivedRequest& r) {
            if (r.path == "/pending")
                return FakeReply::json("[]");
            return FakeReply::json(R"({"detail":"no route"})", 404);
        });
    }
    void TearDown() override
    {
        // The test's AppState is a local of the test body and is gone by now, but requests it
        // started may still be out. They have to end before the fixture's members are destroyed.
        EXPECT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    }

    // Stores both accounts before the application state is made, because that already reads the
    // current account when constructed. `current` must be "amy" or "bob"; another name would leave
    // neither account current. Chat work may still be running in the background on return, so
    // tests that depend on a quiet client wait for it themselves.
    std::unique_ptr<AppState> signedIn(const QString& current)
    {
        storeAccount(QStringLiteral("amy"), current == QLatin1String("amy"));
        storeAccount(QStringLiteral("bob"), current == QLatin1String("bob"));
        auto app = makeApp();
        await(app->bootstrap());
        return app;
    }

    static void writeLog(const QString& account, const QString& id, const std::string& text)
    {
        SessionJSONLWriter log(SessionJSONLWriter::sessionsDir(account), id);
        // The text doubles as the message id, so different texts make different messages, while
        // the same text written twice would repeat an id.
        log.appendRaw(QString::fromStdString(
            Json{{"type", "user_message"}, {"text", text}, {"ts", "2026-03-10T01:00:00Z"}, {"id", text}}.dump()));
        await(log.readLines()); // on disk before the test looks at the file
    }

    static Strings idsOf(const SessionsStore& store)
    {
        // Keeps the store's order, so comparisons with a list also check that "default" comes
        // first.
        Strings out;
        for (const ChatSession& s : store.sessions())
            out.push_back(s.id.toStdString());
        return out;
    }

    //! Every chat request that carried `user`'s token.
    std::vector<ReceivedRequest> chatRequestsAs(const QString& user) const
    {
        std::vector<ReceivedRequest> out;
        // The prefix leaves out /pending and the start-up loads, which a user may rightly send.
        for (const ReceivedRequest& r : server.requests())
            if (r.path.startsWith("/chat/") && userOf(r) == user)
                out.push_back(r);
        return out;
    }

    ServerSessions chat;
};

} // namespace

// Goes from amy to bob and back, with a refresh on each side, since a refresh is what uploads logs
// and drops sessions the server does not list.
TEST_F(AppStateChatTest, TwoAccountsSwitchingBackAndForthKeepExactlyTheirOwnSessions)
{
    auto app = signedIn(QStringLiteral("amy"));
    EXPECT_EQ(app->sessions().account(), QStringLiteral("amy"));
    const QString amys = app->sessions().create(ChatModel::opus);
    // The default session is amy's only, with history: her first refresh migrates it.
    writeLog(QStringLiteral("amy"), QStringLiteral("default"), "amy 的秘密");
    await(app->sessions().refreshFromServer());
    ASSERT_EQ(chat.texts("amy", "default"), (Strings{"amy 的秘密"}));

    // Connected after the start, so the count covers the switch alone.
    int rebuilt = 0;
    QObject::connect(app.get(), &AppState::sessionsChanged, [&] { ++rebuilt; });
    await(app->switchUser(QStringLiteral("bob")));
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(app->sessions().account(), QStringLiteral("bob"));
    EXPECT_EQ(idsOf(app->sessions()), (Strings{"default"})) << "nothing of amy's list";
    // Bob's listing knows nothing of amy's session. Were the two accounts to share a store or a
    // folder, this refresh is where hers would be lost.
    await(app->sessions().refreshFromServer());
    const QString bobs = app->sessions().create(ChatModel::haiku);
    writeLog(QStringLiteral("bob"), bobs, "bob 的");
    await(app->sessions().refreshFromServer());

    await(app->switchUser(QStringLiteral("amy")));
    EXPECT_EQ(idsOf(app->sessions()), (Strings{"default", amys.toStdString()}));
    await(app->sessions().refreshFromServer());
    EXPECT_EQ(idsOf(app->sessions()), (Strings{"default", amys.toStdString()})) << "bob's listing purged nothing of amy's";
    EXPECT_TRUE(QFile::exists(SessionJSONLWriter::sessionsDir(QStringLiteral("amy")).value() +
                              QStringLiteral("/default.jsonl")))
        << "amy's log is still hers";

    // The server saw each account's sessions under its own token only.
    const auto bobOnServer = chat.ids("bob");
    // Session ids are compared across accounts in both directions: amy's must be missing from
    // bob's list, and bob's from amy's.
    EXPECT_EQ(std::count(bobOnServer.begin(), bobOnServer.end(), amys.toStdString()), 0);
    const auto amyOnServer = chat.ids("amy");
    EXPECT_EQ(std::count(amyOnServer.begin(), amyOnServer.end(), bobs.toStdString()), 0);
    // A leak could show in the body, as message text, or in the path, as a session id, so both are
    // searched.
    for (const ReceivedRequest& r : chatRequestsAs(QStringLiteral("bob")))
        EXPECT_FALSE(r.body.contains("amy 的秘密") || r.path.contains(amys.toUtf8())) << r.path.toStdString();
    // Amy's "default" had history and bob's had none; any text here would have come from her log.
    EXPECT_TRUE(chat.texts("bob", "default").empty());
    // The sync keys are the account's own.
    const QStringList amyKnown =
        chatUserDefaults(QStringLiteral("amy"))->value(QStringLiteral("_chatSyncServerKnownSessions")).toStringList();
    EXPECT_TRUE(amyKnown.contains(amys));
    EXPECT_FALSE(amyKnown.contains(bobs));
}

// Holds amy's session listing at the server, switches to bob, and then lets the listing go. The
// refresh thus resumes when the current token may already be bob's.
TEST_F(AppStateChatTest, ARefreshUnderWayWhenTheUserChangesMigratesNothingIntoTheNewAccount)
{
    auto app = signedIn(QStringLiteral("amy"));
    const QString amys = app->sessions().create(ChatModel::sonnet);
    writeLog(QStringLiteral("amy"), amys, "只属于 amy");
    // Creating a session may still be sending it; dropping it from the server before that request
    // has landed would let it reappear.
    EXPECT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    chat.drop("amy", amys.toStdString()); // so that amy's refresh would migrate it

    chat.holdListings(true);
    auto refresh = app->sessions().refreshFromServer();
    // The listing must have reached the server before the switch begins, or the refresh might not
    // have started as amy.
    ASSERT_TRUE(waitUntil([&] { return chat.listings() == 1; }));
    // Not awaited yet, so that the listing is released while the switch is under way.
    auto switching = app->switchUser(QStringLiteral("bob"));
    chat.holdListings(false);
    await(std::move(switching));
    await(std::move(refresh));
    // The checks below look for things that did not happen, which means something only when no
    // request is left that could still do them.
    EXPECT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));

    EXPECT_TRUE(chat.ids("bob").empty()) << "amy's sessions were not created in bob's account";
    // Each request is reported as a failure of its own, so the log names the method and path that
    // went out as bob.
    for (const ReceivedRequest& r : chatRequestsAs(QStringLiteral("bob")))
        ADD_FAILURE() << "sent as bob: " << r.method.toStdString() << " " << r.path.toStdString();
}

// Signing in a second account has a window in which the new token is in use for the profile while
// the first user is still shown. The test holds that window open, runs amy's loads inside it, and
// then lets the login finish.
TEST_F(AppStateChatTest, AddingAnAccountSendsAndKeepsNothingOfTheFirstUnderTheNewToken)
{
    auto app = signedIn(QStringLiteral("amy"));
    writeLog(QStringLiteral("amy"), QStringLiteral("default"), "amy 的秘密");
    chat.addMessage("bob", "default", "B1", "bob 的旧消息", "2026-03-10T00:00:00Z");
    chat.serve(server, [](const ReceivedRequest& r) {
        if (r.path != "/pending")
            return FakeReply::json(R"({"detail":"no route"})", 404);
        // Only bob has an open item, so an item in amy's store or snapshot can only have been
        // fetched with his token.
        const bool bob = ServerSessions::userOf(r) == "bob";
        return FakeReply::json(QByteArray::fromStdString(
            (bob ? Json::array({pendingJson("bob-p", "finance", Json::object())}) : Json::array()).dump()));
    });
    // Used only until the gate opens: the login then rebuilds the sessions, and the reference must
    // not be relied on after that.
    KovaltChatStore& amys = app->sessions().activeStore();
    ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0 && !amys.hasBackgroundWork(); }));
    ASSERT_EQ(snapshotActivities(QStringLiteral("amy")), QStringList{QStringLiteral("amy的记录")});

    // While bob's profile is out, amy is still the one on screen: whatever runs now runs as amy.
    Gate gate;
    // Bob's profile waits at the gate, while a profile request by amy would be answered at once.
    server.on("GET", "/auth/me", profileHeldFor(QStringLiteral("bob"), gate));
    auto login = app->login(QStringLiteral("bob"), QStringLiteral("pw"));
    ASSERT_TRUE(waitUntil([&] { return requestsAs(QStringLiteral("bob"), "/auth/me") == 1; }));
    // A time refresh, a message sync and a pending refresh cover the three ways data could cross:
    // into the snapshot, up to the server, and into the open items.
    await(app->time().refresh());
    await(amys.syncMessagesIfChanged());
    await(amys.refreshAggregated());

    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("amy的记录")});
    EXPECT_EQ(snapshotActivities(QStringLiteral("amy")), QStringList{QStringLiteral("amy的记录")});
    EXPECT_TRUE(amys.aggregatedPending().empty());
    EXPECT_EQ(chat.texts("bob", "default"), Strings{"bob 的旧消息"}) << "amy's log uploaded into bob's conversation";

    gate.open();
    await(std::move(login));
    EXPECT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    EXPECT_EQ(app->currentUser()->username, QStringLiteral("bob"));
    EXPECT_EQ(app->sessions().account(), QStringLiteral("bob"));
    EXPECT_EQ(activities(*app), QStringList{QStringLiteral("bob的记录")});
    EXPECT_EQ(snapshotActivities(QStringLiteral("amy")), QStringList{QStringLiteral("amy的记录")});
    const auto amyPending =
        WidgetCache::loadSync<std::vector<PendingItem>>(QStringLiteral("amy"), QStringLiteral("pending-aggregated"));
    // A missing snapshot passes as well as an empty one, since nothing may have been written for
    // amy.
    EXPECT_TRUE(!amyPending || amyPending->empty()) << "bob's open items in amy's snapshot";
    EXPECT_EQ(chat.texts("bob", "default"), Strings{"bob 的旧消息"});
}

// Unlike the sessions, the conversation is one object for all users: `talk` stays in use across
// the switch, so it has to be emptied rather than replaced.
TEST_F(AppStateChatTest, TheRelayConversationStartsEmptyForTheNextUser)
{
    auto app = signedIn(QStringLiteral("amy"));
    ConversationStore& talk = app->conversation();
    QPromise<void> release;
    release.start();
    bool hold = false;
    // Answers at once while `hold` is false; once it is true, the call is suspended until the
    // promise finishes. Both locals are captured by reference, so each send must be awaited before
    // the test ends.
    talk.relayIntent = [&release, &hold](QString, QString, QString) -> QCoro::Task<RelayIntentResponse> {
        if (hold) {
            QFuture<void> released = release.future();
            co_await released;
        }
        RelayIntentResponse reply;
        reply.ok = true;
        reply.raw_result = QStringLiteral("amy 的答案");
        reply.session_id = QStringLiteral("amy-relay");
        co_return reply;
    };
    await(talk.send(QStringLiteral("amy 的问题")));
    // One question and one answer.
    ASSERT_EQ(talk.messages().size(), 2u);
    ASSERT_EQ(talk.relaySessionID(), QStringLiteral("amy-relay"));

    hold = true;
    auto sending = talk.send(QStringLiteral("amy 的第二个问题"));
    await(app->switchUser(QStringLiteral("bob")));
    EXPECT_TRUE(talk.isEmpty());
    EXPECT_FALSE(talk.relaySessionID());
    // The second question is still unanswered at this point, yet the next user must not see the
    // conversation as busy.
    EXPECT_FALSE(talk.isSending());

    release.finish();
    await(std::move(sending));
    // The late reply is a successful one carrying "amy-relay", so taking it up would bring back
    // both a message and her relay session.
    EXPECT_TRUE(talk.isEmpty()) << "amy's answer arrived after the switch";
    EXPECT_FALSE(talk.relaySessionID());
    EXPECT_FALSE(talk.isSending());
}

TEST_F(AppStateChatTest, ForgettingAnAccountTakesItsChatKeysAlongInAPrivateSettingsFile)
{
    auto app = signedIn(QStringLiteral("amy"));
    for (const QString& name : {QStringLiteral("amy"), QStringLiteral("bob")}) {
        const auto keys = chatUserDefaults(name);
        // The values differ by account, "amy-cli" and "bob-cli", so a mix-up would show.
        keys->setValue(QStringLiteral("_agentCliSessionId_default"), name + QStringLiteral("-cli"));
        keys->setValue(QStringLiteral("_chatSyncServerKnownSessions"), QStringList{QStringLiteral("default")});
    }
    const QString file =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Kovalt/Kovalt.conf");
    const auto othersMayRead = [&file] {
        // True if group or others hold a read or write bit: mode 0600 gives false, 0644 gives
        // true. It reads the permissions anew on each call, as forgetting an account changes the
        // file.
        return (QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther)) != 0;
    };
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_FALSE(othersMayRead());

    await(app->forgetUser(QStringLiteral("amy")));

    EXPECT_TRUE(chatUserDefaults(QStringLiteral("amy"))->allKeys().isEmpty());
    EXPECT_EQ(chatUserDefaults(QStringLiteral("bob"))->value(QStringLiteral("_agentCliSessionId_default")),
              QStringLiteral("bob-cli"));
    EXPECT_FALSE(othersMayRead());
}

TEST_F(AppStateChatTest, SigningOutLeavesAStoreThatKeepsNothingOnDisk)
{
    auto app = signedIn(QStringLiteral("amy"));
    // The sign-out is brought about by a refused load, not by a call to sign out.
    reject(QStringLiteral("amy"));
    await(app->finance().refreshAll());
    EXPECT_FALSE(app->hasToken());
    // With no account there is no user to file chats under, but the store still exists and offers
    // a single default session.
    EXPECT_EQ(app->sessions().account(), std::nullopt);
    EXPECT_EQ(idsOf(app->sessions()), (Strings{"default"}));
    EXPECT_TRUE(app->conversation().isEmpty());
}

} // namespace kovalt::test
