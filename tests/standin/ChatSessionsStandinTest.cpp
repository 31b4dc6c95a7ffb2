// SPDX-License-Identifier: MIT
// The chat sessions, message sync and relay client of the application against the stand-in.
#include "core/chat/BrellinClient.h"
#include "core/chat/SessionsStore.h"
#include "core/client/RelayBearerStore.h"
#include "core/store/WidgetCache.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/ChatEvents.h"

#include <QDir>
#include <QFile>

namespace kovalt::standin::test {

namespace {

using Strings = std::vector<std::string>;

Strings idsOf(const std::vector<ChatSession>& list)
{
    Strings out;
    for (const ChatSession& s : list)
        out.push_back(s.id.toStdString());
    return out;
}

// Keeps the stores a test creates until TearDown, retired ones included, so that their remaining
// work can be waited for.
class ChatSessionsStandinTest : public StandinClientFixture {
protected:
    // The stores must be idle before the base fixture goes down, because their work uses the
    // client and the files it provides.
    void TearDown() override
    {
        EXPECT_TRUE(kovalt::test::waitUntil([&] {
            return std::none_of(stores.begin(), stores.end(), [](const auto& s) { return s->hasBackgroundWork(); });
        }));
        StandinClientFixture::TearDown();
        stores.clear();
    }

    // Makes a new store on each call, so a second call for the same account acts like a restart
    // that finds only what is on disk. The reference stays valid as more stores are added, since
    // the vector moves the pointers and not the stores.
    SessionsStore& sessionsOf(const QString& account)
    {
        SessionsStoreOptions o;
        o.client = client.get();
        o.agent = agent.get();
        o.account = account;
        stores.push_back(std::make_unique<SessionsStore>(o));
        return *stores.back();
    }

    // Built while the fixture is constructed, before SetUp runs, and it keeps a pointer to the
    // base fixture's credentials. It is declared before the stores, so it is destroyed after them.
    std::unique_ptr<AgentClient> agent = [this] {
        AgentClientOptions o;
        o.credentials = &credentials;
        return std::make_unique<AgentClient>(std::move(o));
    }();
    std::vector<std::unique_ptr<SessionsStore>> stores;
};

// Ids of two sessions in the owner's demo data: the first is listed as visible, the second as
// archived.
constexpr const char* kPlanning = "0B7D3C55-2F4E-4A91-8C6D-1E2F3A4B5C6D";
constexpr const char* kArchived = "C3D4E5F6-0718-4293-A4B5-C6D7E8F90A1B";

} // namespace

TEST_F(ChatSessionsStandinTest, DemoSessionsListAndTheDefaultChatRebuildsWithItsCard)
{
    SessionsStore& sessions = sessionsOf(QStringLiteral("owner"));
    run(sessions.refreshFromServer());
    EXPECT_EQ(idsOf(sessions.visibleSessions()), (Strings{kPlanning, "default"}));
    EXPECT_EQ(idsOf(sessions.archivedSessions()), (Strings{kArchived}));
    EXPECT_EQ(sessions.sessions().front().title, QStringLiteral("记账"));

    KovaltChatStore& chat = sessions.activeStore();
    // The active chat loads its history in the background. Waiting for both conditions ensures
    // that the load has happened and that nothing is left that could still change the events.
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return chat.historyDidLoad() == 1 && !chat.hasBackgroundWork(); }));
    ASSERT_EQ(chat.aggregatedPending().size(), 1u);
    // The server chooses the card's id, so the expected line is put together from the card that
    // arrived.
    const std::string coffee = "pending:finance:" + chat.aggregatedPending().front().id.toStdString() + ":pending";
    // The card has to sit between the text that announces it and the next question, not at the end
    // of the history.
    EXPECT_EQ(kovalt::test::describe(chat.events()), (Strings{"user:今天咖啡 5.5", "assistant:记一笔咖啡，确认一下：", coffee,
                              "user:这个月餐饮花了多少", "query:本月餐饮", "assistant:本月餐饮 23 笔，合计 A$412.60，比上月同期少 8%。"}));
}

TEST_F(ChatSessionsStandinTest, ChangesMigrationAndDeletionsElsewhereReachBothSides)
{
    SessionsStore& sessions = sessionsOf(QStringLiteral("owner"));
    run(sessions.refreshFromServer());
    const QString id = sessions.create(ChatModel::haiku);
    sessions.rename(id, QStringLiteral("旅行"));
    sessions.togglePin(id);
    // The three changes above are sent in the background; reading the server earlier could find
    // only some of them.
    ASSERT_TRUE(kovalt::test::waitUntil([&] { return client->requestsInFlight() == 0; }));
    const Json listed = get("/chat/sessions", owner).json();
    const auto made = std::find_if(listed.begin(), listed.end(), [&](const Json& s) { return s["id"] == id.toStdString(); });
    // The iterator is dereferenced below, so a missing session must stop the test here.
    ASSERT_NE(made, listed.end());
    EXPECT_EQ(made->value("title", Json()), "旅行");
    EXPECT_EQ(made->value("model", Json()), "haiku");
    EXPECT_EQ(made->value("is_pinned", Json()), true);

    // A session of this device only, with history: created with it at the next refresh.
    SessionJSONLWriter log(SessionJSONLWriter::sessionsDir(QStringLiteral("owner")), QStringLiteral("OFFLINE-1"));
    // Written straight to the log, as if recorded with no server in reach. Of the two entries only
    // the user message is expected on the server, hence the single message below.
    log.appendRaw(R"({"id":"OFF-1","text":"离线时记的","ts":"2025-03-12T00:30:00Z","type":"user_message"})");
    log.appendRaw(R"({"id":"OFF-2","tool":"ledger","ts":"2025-03-12T00:30:01Z","type":"tool_call"})");
    log.close();
    auto index = WidgetCache::loadSync<SessionsIndex>(QStringLiteral("owner"), QStringLiteral("sessions-index"));
    ASSERT_TRUE(index);
    // The log alone does not make a session; it also needs an entry in the account's saved index.
    index->sessions.push_back(ChatSession{QStringLiteral("OFFLINE-1"), QStringLiteral("离线"), ChatModel::sonnet,
                                          pinnedNow(), pinnedNow(), false, false});
    WidgetCache::saveSync(QStringLiteral("owner"), QStringLiteral("sessions-index"), *index);
    // A new store for the same account reads the index just saved, while the first one still holds
    // its older list.
    SessionsStore& restarted = sessionsOf(QStringLiteral("owner"));
    run(restarted.refreshFromServer());
    const Json messages = get("/chat/sessions/OFFLINE-1/messages?limit=400", owner).json();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["id"], "OFF-1");
    // The content member is itself JSON in a string, so it is parsed a second time.
    EXPECT_EQ(Json::parse(messages[0]["content"].get<std::string>())["text"], "离线时记的");

    // Deleted on another device: purged here, the log kept in the account's trash.
    ASSERT_EQ(del("/chat/sessions/OFFLINE-1", owner).status, 200);
    run(restarted.refreshFromServer());
    const Strings ids = idsOf(restarted.sessions());
    // The refresh must drop the session locally and not upload it again as one that the server
    // lacks.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), "OFFLINE-1"), 0);
    // The log moves on its own worker, after what was queued for it.
    const auto trashed = [&] {
        return QDir(home.dataHome() + QStringLiteral("/Kovalt/users/owner/trash")).entryList(QDir::Files);
    };
    EXPECT_TRUE(kovalt::test::waitUntil([&] { return !trashed().isEmpty(); }));
    EXPECT_FALSE(QFile::exists(log.filePath()));
    const QStringList trash = trashed();
    ASSERT_EQ(trash.size(), 1);
    // The name in the trash begins with the session id and a dash, with more after it.
    EXPECT_TRUE(trash.front().startsWith(QStringLiteral("OFFLINE-1-")));
}

// Switches from owner to member and back on the same home folder, and checks that neither
// account's sessions appear under the other.
TEST_F(ChatSessionsStandinTest, TwoAccountsOnOneMachineKeepTheirOwnSessions)
{
    actAs(QStringLiteral("owner"));
    SessionsStore& owners = sessionsOf(QStringLiteral("owner"));
    run(owners.refreshFromServer());
    const Strings ownerIds = idsOf(owners.sessions());
    // The store is retired before the credentials change, so that it does not go on working under
    // the next account.
    owners.retire();

    actAs(QStringLiteral("member"));
    SessionsStore& members = sessionsOf(QStringLiteral("member"));
    run(members.refreshFromServer());
    EXPECT_EQ(idsOf(members.sessions()), (Strings{"default"}));
    const Json memberList = get("/chat/sessions", member).json();
    ASSERT_EQ(memberList.size(), 1u) << "the member's own default, migrated";
    // Both accounts have a session called "default"; the member's must not contain the owner's
    // messages.
    EXPECT_TRUE(get("/chat/sessions/default/messages?limit=400", member).json().empty());
    members.retire();

    actAs(QStringLiteral("owner"));
    SessionsStore& ownersAgain = sessionsOf(QStringLiteral("owner"));
    // Compared before any refresh, so the list has to come from what the owner's first store left
    // on disk.
    EXPECT_EQ(idsOf(ownersAgain.sessions()), ownerIds);
    run(ownersAgain.refreshFromServer());
    EXPECT_EQ(idsOf(ownersAgain.sessions()), ownerIds);
    // Two visible sessions and one archived: the member's visit added nothing to the owner's.
    EXPECT_EQ(get("/chat/sessions", owner).json().size(), 3u);
}

class RelayStandinTest : public StandinClientFixture {
protected:
    // The base comes first because the relay's address is known only once its server runs. The
    // token is stored before a test can send a request.
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        kovalt::test::await(bearers.store(QStringLiteral("relay-secret-1")));
        BrellinClientOptions o;
        o.baseURL = QUrl(QString::fromStdString(server.relayUrl()));
        o.bearerStore = &bearers;
        relayClient = std::make_unique<BrellinClient>(o);
    }
    // The client is destroyed only when none of its requests is in flight, and before the base
    // fixture goes down.
    void TearDown() override
    {
        EXPECT_TRUE(kovalt::test::waitUntil([&] { return relayClient->requestsInFlight() == 0; }));
        relayClient.reset();
        StandinClientFixture::TearDown();
    }

    // Returns the relay's refusal as a value, or nothing when the call succeeds. Exceptions of
    // another type pass through and fail the test.
    std::optional<BrellinError> intentError(const QString& text, const QString& section)
    {
        try {
            kovalt::test::await(relayClient->intent(text, section, std::nullopt));
        } catch (const BrellinError& e) {
            return e;
        }
        return std::nullopt;
    }

    // The order of these members matters: the bearer store refers to the secrets and the client
    // points to the bearer store, and destruction runs the other way round.
    kovalt::test::MemorySecretStore relaySecrets;
    RelayBearerStore bearers{relaySecrets, QStringLiteral("127.0.0.1")};
    std::unique_ptr<BrellinClient> relayClient;
};

TEST_F(RelayStandinTest, HealthAndAFinanceEntryParse)
{
    EXPECT_TRUE(run(relayClient->health()));
    const RelayIntentResponse answer =
        run(relayClient->intent(QStringLiteral("午餐 50"), QStringLiteral("finance"), std::nullopt));
    EXPECT_TRUE(answer.ok);
    // The draft is read out of the answer; "午餐 50" must give the amount 50.
    const auto draft = financeDraftOf(answer);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->amount, 50.0);
    EXPECT_TRUE(answer.session_id);
}

// The steps build on each other: the relay is stopped and released, then its daily allowance is
// used up, and only then is the token replaced.
TEST_F(RelayStandinTest, EveryRefusalOfTheRelayArrivesAsItsError)
{
    using Kind = BrellinError::Kind;
    const auto unknownSection = intentError(QStringLiteral("x"), QStringLiteral("mail"));
    ASSERT_TRUE(unknownSection);
    EXPECT_EQ(unknownSection->kind(), Kind::serverError);
    EXPECT_EQ(unknownSection->status(), 422);
    EXPECT_TRUE(unknownSection->detail());

    // 2001 copies of one character. This refusal arrives as a timeout and not as a serverError
    // like the one above.
    const auto tooLong = intentError(QString(2001, QChar(0x5B57)), QStringLiteral("finance"));
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->kind(), Kind::timeout);

    // The relay is stopped by the mere existence of this file, which is created empty.
    QFile stop(dir.path() + QStringLiteral("/brellin-disable"));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    const auto stopped = intentError(QStringLiteral("午餐 50"), QStringLiteral("finance"));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->kind(), Kind::killSwitchActive);
    EXPECT_EQ(stopped->userMessage(), QStringLiteral("brellin 已紧急停用（~/.brellin-disable）"));
    // Must succeed, since the calls below would otherwise be refused for the same reason.
    ASSERT_TRUE(QFile::remove(stop.fileName()));

    // The day's calls: the two above that were refused before counting did not count.
    const std::string body = Json{{"text", "午餐 10"}, {"section", "finance"}}.dump();
    // Uses up the allowance with the same token that the client sends. If a refused call above had
    // counted, one of these 200 would already fail.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(relay("POST", "/intent", "relay-secret-1", body).status, 200) << i;
    const auto limited = intentError(QStringLiteral("午餐 50"), QStringLiteral("finance"));
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->kind(), Kind::rateLimited);
    ASSERT_TRUE(limited->detail());
    // For this kind the user sees the relay's own explanation, unlike the fixed text for the
    // stopped relay.
    EXPECT_EQ(limited->userMessage(), *limited->detail());

    // The old token is cleared through the client before another is stored, so the next call has
    // to use the new one.
    kovalt::test::await(relayClient->clearBearer());
    kovalt::test::await(bearers.store(QStringLiteral("not-the-relay-token")));
    const auto rejected = intentError(QStringLiteral("午餐 50"), QStringLiteral("finance"));
    ASSERT_TRUE(rejected);
    // The allowance is still used up here, so the relay must check the token before it looks at
    // the count.
    EXPECT_EQ(rejected->kind(), Kind::unauthorized);
}

} // namespace kovalt::standin::test
