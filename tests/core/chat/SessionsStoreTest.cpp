// SPDX-License-Identifier: MIT
// The chat session list of one account: the local operations and their sends, the saved index,
// the merge with the server's list, purges and migrations, and hostile server ids.
#include "core/chat/ChatUserDefaults.h"
#include "core/chat/SessionsStore.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/core/chat/ServerSessions.h"

#include <QDir>
#include <QPointer>
#include <QFile>


namespace kovalt::test {

namespace {

using Strings = std::vector<std::string>;
using nlohmann::json;

// Runs SessionsStore against a ServerSessions fake and checks both sides: the store's lists, saved
// index and log files, and the requests and data that reached the server. A test usually prepares
// the saved index, the logs or the server's list, opens a store with makeStore(), acts on it, and
// waits with settle() or waitUntil() before it compares. The account is "amy" throughout, both as
// the folder on disk and as the server's user. The fixture owns the stores and drops them in
// TearDown once their work has ended.
Strings idsOf(const std::vector<ChatSession>& list)
{
    Strings out;
    for (const ChatSession& s : list)
        out.push_back(s.id.toStdString());
    return out;
}

class SessionsStoreTest : public ClientTest {
protected:
    void SetUp() override
    {
        signIn();
        // Paths outside the chat sessions come here; /pending gets an empty list, so by default no
        // pending item turns up in a test.
        chat.serve(server, [](const ReceivedRequest& r) {
            if (r.path == "/pending")
                return FakeReply::json("[]");
            return FakeReply::json(R"({"detail":"no route"})", 404);
        });
    }
    void TearDown() override
    {
        // Requests and background work may still use the stores, so they are dropped after both
        // have ended. A timeout fails the test but does not skip the clean-up.
        EXPECT_TRUE(waitUntil([&] {
            return client.requestsInFlight() == 0 &&
                   std::none_of(stores.begin(), stores.end(), [](const auto& s) { return s->hasBackgroundWork(); });
        }));
        stores.clear();
    }

    // Opens another store on the same saved data each time it is called, which is how a test plays
    // a restart. The reference stays valid when later calls grow the vector, because each store
    // has its own allocation.
    SessionsStore& makeStore(std::optional<QString> account = QStringLiteral("amy"),
                             std::function<bool()> accountStillCurrent = {})
    {
        SessionsStoreOptions o;
        // The client, agent and clock are passed as plain pointers to fixture members, which
        // therefore have to outlive the store.
        o.client = &client;
        o.agent = agent.get();
        o.clock = &clock;
        o.account = std::move(account);
        o.accountStillCurrent = std::move(accountStillCurrent);
        stores.push_back(std::make_unique<SessionsStore>(o));
        return *stores.back();
    }

    QString sessionsFolder(const QString& account = QStringLiteral("amy")) const
    {
        return home.dataHome() + QStringLiteral("/Kovalt/users/") + account + QStringLiteral("/sessions");
    }
    QString logOf(const QString& id, const QString& account = QStringLiteral("amy")) const
    {
        return sessionsFolder(account) + QLatin1Char('/') + id + QStringLiteral(".jsonl");
    }
    void writeLog(const QString& id, const std::vector<json>& rows, const QString& account = QStringLiteral("amy"))
    {
        // Writes straight to the session's log, past the store, as if the rows were left from
        // earlier use.
        SessionJSONLWriter log(SessionJSONLWriter::sessionsDir(account), id);
        for (const json& row : rows)
            log.appendRaw(QString::fromStdString(row.dump()));
    }
    QStringList trash(const QString& account = QStringLiteral("amy")) const
    {
        // A trash folder that does not exist gives an empty list, so tests can poll this before
        // anything has been moved.
        return QDir(home.dataHome() + QStringLiteral("/Kovalt/users/") + account + QStringLiteral("/trash"))
            .entryList(QDir::Files);
    }
    //! Method and path of the requests about `id`'s session, in the order the server got them.
    Strings arrivals(const QString& id) const
    {
        Strings out;
        for (const auto& r : server.requests()) {
            // Creations share one path, so the id is looked for in the body. Other requests must
            // match the session's path exactly, which leaves out those for its messages.
            const bool created = r.method == "POST" && r.path == "/chat/sessions" && r.body.contains(id.toUtf8());
            if (created || r.path == "/chat/sessions/" + id.toUtf8())
                out.push_back((r.method + ' ' + r.path).toStdString());
        }
        return out;
    }
    std::vector<json> sent(const QByteArray& method, const QByteArray& path) const
    {
        std::vector<json> out;
        for (const auto& r : server.requests())
            if (r.method == method && r.path == path)
                out.push_back(r.body.isEmpty() ? json() : json::parse(r.body.toStdString()));
        return out;
    }
    void settle()
    {
        // Waits for the client's requests alone; file work on a log may still be running, so tests
        // that check files wait for it separately.
        EXPECT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    }

    ServerSessions chat;
    // A fixed time makes sent timestamps exact: 60 seconds on, an activity time reads
    // 2026-03-10T09:31:00Z.
    TestClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 30), Qt::UTC)};
    // Built while the fixture is constructed, from the server and credentials of the base class,
    // which already exist by then.
    std::unique_ptr<AgentClient> agent = std::make_unique<AgentClient>([this] {
        AgentClientOptions o;
        o.baseURL = server.baseUrl();
        o.credentials = &credentials;
        return o;
    }());
    // Declared after the agent and the clock, so even without TearDown the stores would be
    // destroyed first.
    std::vector<std::unique_ptr<SessionsStore>> stores;
};

// An untitled sonnet session created and last active at 08:minute, so a higher minute means more
// recent, and all of them lie before the fixture clock's 09:30.
ChatSession session(const char* id, int minute, bool pinned = false, bool archived = false)
{
    const QDateTime t(QDate(2026, 3, 10), QTime(8, minute), Qt::UTC);
    return ChatSession{QString::fromUtf8(id), QString(), ChatModel::sonnet, t, t, pinned, archived};
}

} // namespace

TEST_F(SessionsStoreTest, FirstLaunchListsTheDefaultSessionAndSavesIt)
{
    SessionsStore& store = makeStore();
    EXPECT_EQ(idsOf(store.sessions()), (Strings{"default"}));
    EXPECT_EQ(store.activeSessionId(), QStringLiteral("default"));
    EXPECT_EQ(store.activeSession().model, ChatModel::sonnet);
    // Read back without any wait, so the index must be on disk by the time the store has been
    // opened and asked for its list.
    const auto saved = WidgetCache::loadSync<SessionsIndex>(QStringLiteral("amy"), QStringLiteral("sessions-index"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sessions, store.sessions());
    EXPECT_EQ(saved->activeSessionId, QStringLiteral("default"));
}

TEST_F(SessionsStoreTest, SavedIndexComesBackWithAValidActiveIdAndWithoutUnusableIds)
{
    // Two faults in one index: an id that would climb out of the sessions folder, and an active id
    // that no session has. The first usable session, B, must become active, not the dropped entry
    // before it.
    WidgetCache::saveSync(QStringLiteral("amy"), QStringLiteral("sessions-index"),
                          SessionsIndex{{session("../../x", 1), session("B", 2), session("C", 3)}, QStringLiteral("gone"), 1});
    SessionsStore& store = makeStore();
    EXPECT_EQ(idsOf(store.sessions()), (Strings{"B", "C"}));
    EXPECT_EQ(store.activeSessionId(), QStringLiteral("B")) << "an unknown active id gives the first session";
}

TEST_F(SessionsStoreTest, VisibleAndArchivedListsSortPinnedFirstThenLatest)
{
    // Among the visible ones C (minute 9) and A (minute 1) are pinned, so A comes before B and D
    // although it is the oldest. E is pinned too, but being archived it shows in the archived list
    // alone.
    WidgetCache::saveSync(QStringLiteral("amy"), QStringLiteral("sessions-index"),
                          SessionsIndex{{session("A", 1, true), session("B", 5), session("C", 9, true), session("D", 5),
                                         session("E", 7, true, true), session("F", 3, false, true)},
                                        QStringLiteral("A"), 1});
    SessionsStore& store = makeStore();
    EXPECT_EQ(idsOf(store.visibleSessions()), (Strings{"C", "A", "B", "D"})) << "B and D are equal and keep their order";
    EXPECT_EQ(idsOf(store.archivedSessions()), (Strings{"E", "F"}));
}

TEST_F(SessionsStoreTest, LocalChangesAreSavedAndSentAsThePartsTheyChange)
{
    SessionsStore& store = makeStore();
    const QString id = store.create(ChatModel::opus);
    EXPECT_EQ(store.activeSessionId(), id);
    EXPECT_EQ(id, id.toUpper());
    // The spaces around the title are deliberate: a rename is sent exactly as typed, unlike a
    // title taken from a message.
    store.rename(id, QStringLiteral("  周末 "));
    store.togglePin(id);
    store.setModel(ChatModel::haiku, id);
    store.switchTo(QStringLiteral("default"));
    // An unknown id must leave the active session as it was.
    store.switchTo(QStringLiteral("nope"));
    EXPECT_EQ(store.activeSessionId(), QStringLiteral("default"));
    // Moves the clock so that the activity time differs from the time the sessions were made.
    clock.advance(60);
    // This becomes the title of the untitled session: outer whitespace goes, the line break and
    // what surrounds it become one space, and the end is cut off.
    store.noteUserMessage(QStringLiteral("\n  第一行\n第二行，后面还有很多很多很多很多很多很多很多字  "), QStringLiteral("default"));
    settle();

    // Just the new session is created on the server, with its id and model and no title.
    EXPECT_EQ(sent("POST", "/chat/sessions"), (std::vector<json>{{{"id", id.toStdString()}, {"model", "opus"}}}));
    const QByteArray path = "/chat/sessions/" + id.toUtf8();
    // One after another: a change never reaches the server before its session exists there.
    EXPECT_EQ(sent("PATCH", path), (std::vector<json>{{{"title", "  周末 "}}, {{"is_pinned", true}}, {{"model", "haiku"}}}));
    const std::string patch = "PATCH " + path.toStdString();
    // Checks the order across methods, which the separate POST and PATCH lists above cannot show.
    EXPECT_EQ(arrivals(id), (Strings{"POST /chat/sessions", patch, patch, patch}));
    const QString title = QStringLiteral("第一行 第二行，后面还有很多很多很多很多很多很多");
    // Activity and title travel in one patch. The fake does not list "default" and answers 404,
    // but the request is recorded all the same, and that is what is compared.
    EXPECT_EQ(sent("PATCH", "/chat/sessions/default"),
              (std::vector<json>{{{"last_active_at", "2026-03-10T09:31:00Z"}, {"title", title.toStdString()}}}));
    EXPECT_EQ(store.activeSession().title, title);

    // A titled session keeps its title; only the activity travels.
    store.noteUserMessage(QStringLiteral("另一句"), QStringLiteral("default"));
    settle();
    // The clock has not moved since the first message, so the time is the same and the missing
    // title is the one difference.
    EXPECT_EQ(sent("PATCH", "/chat/sessions/default").back(), (json{{"last_active_at", "2026-03-10T09:31:00Z"}}));

    // A second store on the same account reads what the first one saved, while the first is still
    // open to compare with.
    SessionsStore& reopened = makeStore();
    EXPECT_EQ(reopened.sessions(), store.sessions());
    EXPECT_EQ(reopened.activeSessionId(), QStringLiteral("default"));
}

TEST_F(SessionsStoreTest, ArchivingOrDeletingTheLastVisibleSessionStartsAFreshOne)
{
    SessionsStore& store = makeStore();
    // The only session leaves the visible list, so a new one has to be made and become active.
    store.archive(QStringLiteral("default"), true);
    ASSERT_EQ(store.sessions().size(), 2u);
    const QString fresh = store.activeSessionId();
    EXPECT_NE(fresh, QStringLiteral("default"));
    // The archived session keeps its place at the front; the fresh one comes after it.
    EXPECT_TRUE(store.sessions()[0].isArchived);

    store.deleteSession(QStringLiteral("default"));
    // The archived session went first, so this removes the last one left and forces a second fresh
    // session.
    store.deleteSession(fresh);
    ASSERT_EQ(store.sessions().size(), 1u);
    EXPECT_NE(store.activeSessionId(), fresh);
    settle();
    // The fresh session after the last deletion is left to the next refresh's migration.
    EXPECT_EQ(sent("POST", "/chat/sessions").size(), 1u);
    // The server never had this session, but the deletion is sent anyway.
    EXPECT_EQ(sent("DELETE", "/chat/sessions/default").size(), 1u);
}

TEST_F(SessionsStoreTest, ResetMovesTheOldLogToTheTrashAndForgetsItsTraces)
{
    SessionsStore& store = makeStore();
    KovaltChatStore& old = store.store(QStringLiteral("default"));
    EXPECT_EQ(&store.store(QStringLiteral("default")), &old) << "one chat store per session";
    // Gives the session a log file, so that there is something to move.
    writeLog(QStringLiteral("default"), {{{"type", "user_message"}, {"text", "旧"}, {"ts", "2026-03-10T01:00:00Z"}, {"id", "U1"}}});
    chatUserDefaults(QStringLiteral("amy"))->setValue(QStringLiteral("_agentCliSessionId_default"), QStringLiteral("cli-1"));
    // A QPointer turns null when its object is destroyed, so the test can watch the chat store go
    // without touching freed memory.
    QPointer<KovaltChatStore> watched(&old);
    ASSERT_TRUE(waitUntil([&] { return !old.hasBackgroundWork(); }));

    // `old` may be destroyed from here on, so the checks below go through `watched`.
    const QString fresh = store.resetActiveToNewSession();
    EXPECT_EQ(store.activeSessionId(), fresh);
    EXPECT_EQ(idsOf(store.sessions()), (Strings{fresh.toStdString()}));
    // Moved on the log's worker, after its rows.
    ASSERT_TRUE(waitUntil([&] { return trash().size() == 1; }));
    EXPECT_FALSE(QFile::exists(logOf(QStringLiteral("default"))));
    // The trashed file keeps the session id as the start of its name.
    EXPECT_TRUE(trash().front().startsWith(QStringLiteral("default-")));
    // The resume id kept under the old session's name must go along with its log.
    EXPECT_FALSE(chatUserDefaults(QStringLiteral("amy"))->contains(QStringLiteral("_agentCliSessionId_default")));
    EXPECT_TRUE(waitUntil([&] { return watched.isNull(); })) << "the chat store left the cache";
}

TEST_F(SessionsStoreTest, RefreshTakesTheServersValuesAndAddsNewSessions)
{
    // "default" will also be on the server and "LOCAL" will not, so one refresh covers a merge and
    // a migration.
    WidgetCache::saveSync(QStringLiteral("amy"), QStringLiteral("sessions-index"),
                          SessionsIndex{{session("default", 1), session("LOCAL", 2)}, QStringLiteral("default"), 1});
    SessionsStore& store = makeStore();
    // Its patch finds no session on the server and is lost; the refresh brings the server's title.
    store.rename(QStringLiteral("default"), QStringLiteral("我改的"));
    // The patch must get its 404 before the session is added below; arriving later, it would be
    // applied to the server's row and change the title under test.
    settle();
    // An empty title counts as a value and replaces ours, while a last_active_at that cannot be
    // parsed leaves ours alone.
    chat.add("amy", {{"id", "default"}, {"title", ""}, {"model", "opus"}, {"is_pinned", true}, {"is_archived", false},
                     {"cli_session_id", "cli-9"}, {"last_active_at", "2026-03-10T08:30:00.250Z"}});
    // Tests the fallbacks for a new session: the unknown model "gpt" becomes sonnet, and the
    // missing last_active_at becomes the clock's present time.
    chat.add("amy", {{"id", "NEW"}, {"model", "gpt"}, {"is_pinned", false}, {"is_archived", true},
                     {"created_at", "2026-03-01T01:02:03Z"}});
    await(store.refreshFromServer());

    // Local sessions keep their order and the server's new one goes to the end, archived or not.
    EXPECT_EQ(idsOf(store.sessions()), (Strings{"default", "LOCAL", "NEW"}));
    const ChatSession& merged = store.sessions()[0];
    EXPECT_EQ(merged.title, QString()) << "an empty title from the server clears ours";
    EXPECT_EQ(merged.model, ChatModel::opus);
    EXPECT_TRUE(merged.isPinned);
    EXPECT_EQ(merged.lastActiveAt, session("default", 1).lastActiveAt) << "fractional seconds do not parse";
    const ChatSession& added = store.sessions()[2];
    EXPECT_EQ(added.model, ChatModel::sonnet);
    EXPECT_EQ(added.createdAt, QDateTime(QDate(2026, 3, 1), QTime(1, 2, 3), Qt::UTC));
    EXPECT_EQ(added.lastActiveAt, clock.now());
    EXPECT_EQ(store.serverCliSessionId(QStringLiteral("default")), QStringLiteral("cli-9"));
    // The server's CLI session id must also reach the chat store that is opened for the session.
    EXPECT_EQ(store.store(QStringLiteral("default")).seededResumeCliSessionId(), QStringLiteral("cli-9"));
    // The session only this device knows was migrated.
    EXPECT_EQ(chat.session("amy", "LOCAL")["model"], "sonnet");
}

TEST_F(SessionsStoreTest, ASessionDeletedElsewhereIsPurgedAndOneNeverListedIsMigrated)
{
    chat.add("amy", {{"id", "default"}, {"is_pinned", false}, {"is_archived", false}});
    chat.add("amy", {{"id", "GONE"}, {"is_pinned", false}, {"is_archived", false}});
    SessionsStore& store = makeStore();
    // This listing is what marks "default" and "GONE" as known to the server. Without it, the
    // absence of "GONE" later would look like a session not yet sent.
    await(store.refreshFromServer());
    store.switchTo(QStringLiteral("GONE"));
    writeLog(QStringLiteral("GONE"), {{{"type", "user_message"}, {"text", "x"}, {"ts", "2026-03-10T01:00:00Z"}, {"id", "G1"}}});
    // A session made while the server was away, never listed.
    clock.advance(60);
    // Made a minute after the first launch, so it sorts ahead of "default" in the visible list and
    // is the one to take over below.
    store.create(ChatModel::haiku);
    const QString mine = store.activeSessionId();
    // The creation has to arrive before the drop below; otherwise the drop would find nothing and
    // the late POST would list the session after all.
    settle();
    writeLog(mine, {{{"type", "user_message"}, {"text", "离线写的"}, {"ts", "2026-03-10T01:00:00Z"}, {"id", "O1"}}});
    chat.drop("amy", mine.toStdString()); // its creation was lost
    chat.drop("amy", "GONE");
    // Makes the session that is about to be purged the active one, so the refresh also has to
    // choose another.
    store.switchTo(QStringLiteral("GONE"));

    // The server now lists "default" alone. "GONE" was listed before and counts as deleted; the
    // new session never was, so it is created there and its log uploaded.
    await(store.refreshFromServer());
    EXPECT_EQ(idsOf(store.sessions()), (Strings{"default", mine.toStdString()}));
    EXPECT_EQ(store.activeSessionId(), mine) << "the first visible session took over";
    // The log is moved in the background, so its arrival in the trash is waited for before the old
    // path is checked.
    EXPECT_TRUE(waitUntil([&] { return trash().size() == 1; }));
    EXPECT_FALSE(QFile::exists(logOf(QStringLiteral("GONE"))));
    EXPECT_EQ(chat.texts("amy", mine.toStdString()), (Strings{"离线写的"}));
    EXPECT_EQ(chat.session("amy", mine.toStdString())["model"], "haiku");

    // Once migrated it is not sent again, even when a listing lacks it.
    const auto posts = sent("POST", "/chat/sessions").size();
    chat.drop("amy", mine.toStdString());
    chat.drop("amy", "default");
    await(store.refreshFromServer()); // an empty listing purges nothing
    EXPECT_EQ(idsOf(store.sessions()), (Strings{"default", mine.toStdString()}));
    EXPECT_EQ(sent("POST", "/chat/sessions").size(), posts + 1) << "only the never-migrated default is created";
}

TEST_F(SessionsStoreTest, AHistoryUploadThatFailsIsNotRecordedAsMigrated)
{
    SessionsStore& store = makeStore();
    // Three kinds of row have text to show, and the tool call between them does not. The order
    // matters, since the upload is made to fail partway.
    writeLog(QStringLiteral("default"),
             {{{"type", "user_message"}, {"text", "一"}, {"ts", "2026-03-10T01:00:00Z"}, {"id", "H1"}},
              {{"type", "tool_call"}, {"tool", "x"}, {"ts", "2026-03-10T01:00:01Z"}, {"id", "H2"}},
              {{"type", "assistant_text"}, {"text", "二"}, {"ts", "2026-03-10T01:00:02Z"}, {"id", "H3"}},
              {{"type", "error"}, {"message", "三"}, {"ts", "2026-03-10T01:00:03Z"}, {"id", "H4"}},
              {{"type", "assistant_text"}, {"text", "四"}, {"ts", "2026-03-10T01:00:04Z"}, {"id", "H5"}}});
    // H1 and H3 fill the limit of 2 and H4 is refused. H2 takes up no place, which shows that tool
    // calls are not uploaded: otherwise the second text would be empty.
    chat.failPostsAfter("default", 2);
    await(store.refreshFromServer());
    EXPECT_EQ(chat.texts("amy", "default"), (Strings{"一", "二"})) << "what was posted stays";
    // No record is written for a partly uploaded history, so the session does not pass for
    // migrated.
    EXPECT_FALSE(chatUserDefaults(QStringLiteral("amy"))->contains(QStringLiteral("_chatSyncMigratedSessions")));

    // Listed now: not a candidate, so not uploaded again.
    server.clearRequests();
    await(store.refreshFromServer());
    EXPECT_TRUE(sent("POST", "/chat/sessions/default/messages").empty());
}

TEST_F(SessionsStoreTest, ServerIdsThatCannotNameAFileAreIgnored)
{
    // A file next to the account's folder that a hostile id would reach.
    const QString outside = home.dataHome() + QStringLiteral("/Kovalt/users/amy/x.jsonl");
    // Creates the account folder the file goes into, and makes the route a real one: with the id
    // "../x" a log path reads sessions/../x.jsonl, which resolves to this file.
    QDir().mkpath(sessionsFolder());
    QFile victim(outside);
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep");
    victim.close();

    // Each id fails in its own way: climbing out, a separator, empty, a space, letters outside
    // ASCII, the parent folder itself, and 129 characters in length.
    for (const std::string& id : std::vector<std::string>{"../x", "a/b", "", "with space", "ünï", "..", std::string(129, 'a')})
        chat.add("amy", {{"id", id}, {"is_pinned", false}, {"is_archived", false}});
    chat.add("amy", {{"id", "default"}, {"is_pinned", false}, {"is_archived", false}});
    SessionsStore& store = makeStore();
    await(store.refreshFromServer());
    EXPECT_EQ(idsOf(store.sessions()), (Strings{"default"}));
    // The saved list of known sessions must be free of them too, because a known id that is
    // missing from a later listing is purged along with its log.
    const QStringList known =
        chatUserDefaults(QStringLiteral("amy"))->value(QStringLiteral("_chatSyncServerKnownSessions")).toStringList();
    EXPECT_EQ(known, QStringList{QStringLiteral("default")});
    EXPECT_TRUE(QFile::exists(outside));

    // A listing without them purges nothing either: they were never taken in.
    chat.add("amy", {{"id", "OTHER"}, {"is_pinned", false}, {"is_archived", false}});
    await(store.refreshFromServer());
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(trash().isEmpty());
}

TEST_F(SessionsStoreTest, ARefreshThatFindsAnotherRunningIsSkipped)
{
    SessionsStore& store = makeStore();
    // Set before the refresh starts, so its listing cannot slip through.
    chat.holdListings(true);
    auto first = store.refreshFromServer();
    // The listing is counted before it is held, so from here the first refresh is surely waiting
    // for its reply.
    ASSERT_TRUE(waitUntil([&] { return chat.listings() == 1; }));
    // Must return while the first is still held; if it waited for the first to finish, the test
    // would hang here, since the release comes after.
    await(store.refreshFromServer());
    // Released before the first refresh is awaited, which could not finish otherwise.
    chat.holdListings(false);
    await(std::move(first));
    // Still one listing, so the second call was dropped and not queued for later.
    EXPECT_EQ(chat.listings(), 1);
    EXPECT_EQ(chat.ids("amy"), (Strings{"default"})) << "migrated once";
    // A refresh after the first has ended runs as usual, so the skip does not outlast the running
    // one.
    await(store.refreshFromServer());
    EXPECT_EQ(chat.listings(), 2);
}

TEST_F(SessionsStoreTest, AChatStoreWhoseAccountIsNoLongerCurrentSendsAndKeepsNothing)
{
    bool current = true;
    // Stands in for a change of credentials: the store remains amy's while the callback starts to
    // answer false.
    SessionsStore& store = makeStore(QStringLiteral("amy"), [&current] { return current; });
    KovaltChatStore& chatStore = store.activeStore();
    // The requests of opening the store must be over before the record is cleared below, or they
    // would be taken for forbidden ones.
    EXPECT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0 && !chatStore.hasBackgroundWork(); }));
    // The server gets a message this device lacks, and the log one the server lacks, so a sync
    // would have work to do in both directions.
    chat.addMessage("amy", "default", "S0", "服务器上的", "2026-03-10T07:00:00Z");
    writeLog(QStringLiteral("default"), {json{{"type", "user_message"}, {"text", "本机的"}, {"ts", "2026-03-10T08:00:00Z"},
                                              {"id", "L1"}}});
    // Replaces the empty pending list with one item, so a refresh that went through would show up
    // in the store and in the saved snapshot.
    chat.serve(server, [](const ReceivedRequest& r) {
        if (r.path == "/pending")
            return FakeReply::json(QByteArray::fromStdString(json::array({pendingJson("p9", "finance", json::object())}).dump()));
        return FakeReply::json(R"({"detail":"no route"})", 404);
    });
    server.clearRequests();

    current = false; // the credentials name another account now
    await(chatStore.syncMessagesIfChanged());
    await(chatStore.refreshAggregated());
    await(chatStore.clearChatHistory());
    EXPECT_TRUE(waitUntil([&] { return !chatStore.hasBackgroundWork(); }));

    // Any request at all is a failure; each is reported by method and path, to show which call
    // sent it.
    for (const ReceivedRequest& r : server.requests())
        ADD_FAILURE() << "sent under another account's token: " << r.method.toStdString() << " " << r.path.toStdString();
    // The local message L1 was not uploaded, and the server's own is still there.
    EXPECT_EQ(chat.texts("amy", "default"), Strings{"服务器上的"});
    EXPECT_TRUE(chatStore.aggregatedPending().empty());
    const auto snapshot =
        WidgetCache::loadSync<std::vector<PendingItem>>(QStringLiteral("amy"), QStringLiteral("pending-aggregated"));
    // A snapshot that is missing or empty will do; an item in it would mean another account's
    // pending work was saved under amy.
    EXPECT_TRUE(!snapshot || snapshot->empty());
}

} // namespace kovalt::test
