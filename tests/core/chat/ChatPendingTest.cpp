// SPDX-License-Identifier: MIT
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/support/Gate.h"

#include <QFile>

#include <atomic>

namespace kovalt::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// Drives a chat store against a fake HTTP server and checks how pending cards and proposed
// deletions are confirmed, rejected, edited, listed and logged. A test scripts the server's
// replies, has one chat turn deliver the cards, then calls the store and polls until the replies
// have had their effect. What the store does inside the call itself is checked straight after it,
// before any waiting. Held or delayed replies fix the order in which overlapping requests finish,
// so that rollbacks and list refreshes can be checked while a decision is still under way. Further
// down, a table checks the confirmation texts without a server, and a parameterised fixture checks
// the saving of an edited card.
class ChatPendingTest : public ChatStoreTest {
protected:
    //! A store whose conversation holds the cards p1 (finance), p2 (time, dated), p3 (diet) and a
    //! proposed deletion of each endpoint given.
    KovaltChatStore* storeWithCards(std::vector<std::string> deleteEndpoints = {})
    {
        // The order matters to the tests: the pending list shows the newest card first, so these
        // three read p3, p2, p1 there, while the conversation keeps them in arrival order.
        std::vector<SseEvent> events{
            {"pending_card", {{"pending_id", "p1"}, {"domain", "finance"}, {"payload", {{"amount", 25}, {"currency", "AUD"}, {"category", "餐饮"}}}}},
            {"pending_card", {{"pending_id", "p2"}, {"domain", "time"}, {"payload", {{"activity", "写代码"}, {"duration_min", 90}, {"date", "2026-03-10"}}}}},
            {"pending_card", {{"pending_id", "p3"}, {"domain", "diet"}, {"payload", {{"line_items", {{{"food_name", "鸡蛋"}, {"nutrition", {{"calories_kcal", 140}}}}}}}}}},
        };
        // Every deletion shares the same domain and target, so only the endpoint and the event's
        // own id tell them apart.
        for (const auto& endpoint : deleteEndpoints)
            events.push_back({"proposed_delete", {{"domain", "finance"}, {"target_id", 12}, {"delete_endpoint", endpoint}}});
        // The result ends the turn and adds no event here. The 4 awaited below is the user's
        // message plus three cards; with three endpoints the wait is for 7.
        events.push_back({"result", Json::object()});
        server.on("POST", "/agent/chat", sseReply(events));
        // The store is built on a reference to this client, so the client is kept in the fixture
        // rather than in a local that would end with this method.
        agent = agentFor(server.baseUrl());
        auto store = makeStore(*agent);
        store->submit(QStringLiteral("记三笔"));
        EXPECT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 4 + deleteEndpoints.size(); }));
        return store;
    }
    // Answers a commit or reject with the item in its new status. The payload is empty, so any
    // amount or name a test then sees in a confirmation text comes from the card and not from this
    // reply.
    static FakeReply itemReply(const std::string& id, const std::string& domain, const std::string& status,
                               std::chrono::milliseconds delay = 0ms)
    {
        Json item = pendingJson(id, domain, Json::object(), status);
        if (status == "committed")
            item["committed_ref"] = "tx-9";
        FakeReply r = FakeReply::json(QByteArray::fromStdString(item.dump()));
        r.delay = delay;
        return r;
    }
    // Reads the status from the card in the conversation, not from the pending list, which drops
    // an item once it is being decided. An id without a card gives an empty string, which equals
    // none of the statuses the tests expect.
    static QString statusOf(const KovaltChatStore& store, const QString& id)
    {
        for (const auto& e : store.events())
            if (const auto* p = std::get_if<chatevent::PendingEmitted>(&e); p && p->item.id == id)
                return p->item.status;
        return {};
    }
    // Keeps the store's order, so comparing with this result checks the position of the items as
    // well as which ones are there.
    static std::vector<QString> listed(const KovaltChatStore& store)
    {
        std::vector<QString> ids;
        for (const auto& p : store.aggregatedPending())
            ids.push_back(p.id);
        return ids;
    }
    // Each comparison adds 0 or 1. The path must match in full, so the list's "/pending" does not
    // count "/pending/p1/commit".
    std::size_t count(const QByteArray& method, const QByteArray& path)
    {
        std::size_t n = 0;
        for (const auto& r : server.requests())
            n += r.method == method && r.path == path;
        return n;
    }
    //! Requests other than the chat uploads, which run on their own.
    std::size_t otherRequests()
    {
        // Only paths that begin with "/chat/" are left out. The turn itself goes to "/agent/chat"
        // and is counted, so callers compare with an earlier count instead of expecting an
        // absolute number.
        std::size_t n = 0;
        for (const auto& r : server.requests())
            n += !r.path.startsWith("/chat/");
        return n;
    }
    std::unique_ptr<AgentClient> agent;
};

TEST_F(ChatPendingTest, ConfirmShowsAtOnceCommitsAndRaisesTheDomainsFollowUps)
{
    server.on("POST", "/pending/p1/commit", itemReply("p1", "finance", "committed"));
    server.on("POST", "/pending/p2/commit", itemReply("p2", "time", "committed"));
    server.on("POST", "/pending/p3/commit", itemReply("p3", "diet", "committed"));
    auto store = storeWithCards();
    EXPECT_EQ(listed(*store), (std::vector<QString>{"p3", "p2", "p1"}));
    // These locals are captured by reference in the hooks below, so the test waits for both
    // refreshes before it returns.
    std::vector<QString> invalidated;
    int timeRefreshes = 0;
    int bodyRefreshes = 0;
    store->onTimeDaysInvalidated = [&](const QString& day) { invalidated.push_back(day); };
    store->onTimeFullRefresh = [&]() -> QCoro::Task<void> {
        ++timeRefreshes;
        co_return;
    };
    store->onBodyRefresh = [&]() -> QCoro::Task<void> {
        ++bodyRefreshes;
        co_return;
    };

    store->confirm(QStringLiteral("p1"));
    // Nothing has waited since the confirm, so the status, the shortened list and the text must
    // all have been set inside the call.
    EXPECT_EQ(statusOf(*store, QStringLiteral("p1")), QStringLiteral("committed")) << "optimistic, before the request";
    EXPECT_EQ(listed(*store), (std::vector<QString>{"p3", "p2"}));
    EXPECT_EQ(describe(store->events().back()), "assistant:✓ 已记 餐饮 A$25.00");
    // p1's first request cannot have been answered yet, as no wait lies in between. Both further
    // decisions must therefore be dropped; the counts below expect one commit and no reject for
    // p1.
    store->confirm(QStringLiteral("p1"));
    store->reject(QStringLiteral("p1"));
    store->confirm(QStringLiteral("p2"));
    store->confirm(QStringLiteral("p3"));
    ASSERT_TRUE(waitUntil([&] { return store->financeActivityChanged() == 1 && store->timeActivityChanged() == 1 &&
                                       store->bodyActivityChanged() == 1; }));
    EXPECT_EQ(count("POST", "/pending/p1/commit"), 1u) << "a second confirm while one runs is refused";
    EXPECT_EQ(count("POST", "/pending/p1/reject"), 0u);
    // Only p2 carries a date, so exactly one day is reported, and the finance and diet
    // confirmations add none.
    EXPECT_EQ(invalidated, std::vector<QString>{QStringLiteral("2026-03-10")});
    EXPECT_TRUE(waitUntil([&] { return timeRefreshes == 1 && bodyRefreshes == 1; }));
    // At least three, one for each confirmation; other refreshes may add to the count, so an exact
    // number would be too strict.
    EXPECT_TRUE(waitUntil([&] { return count("GET", "/pending") >= 3; })) << "every confirmation refreshes the list";
    // The texts stand in the order of the confirm calls, because each is added at once and not
    // when its reply comes in. p2's 90 minutes become 1h30m.
    const Strings shown = describe(store->events());
    const Strings tail(shown.end() - 3, shown.end());
    EXPECT_EQ(tail, (Strings{"assistant:✓ 已记 餐饮 A$25.00", "assistant:✓ 已记 写代码 · 1h30m",
                             "assistant:✓ 已记饮食 鸡蛋 · 140 kcal"}));
    // The log is polled separately, since the counters awaited above do not show that the rows
    // have been written.
    ASSERT_TRUE(waitUntil([&] {
        const auto types = rowTypes(*store);
        return std::count(types.begin(), types.end(), "pending_committed") == 3;
    }));
    // The reference exists only in the server's reply, so finding it in a row shows that the row
    // was built from the answer. The row must also carry no "id" key.
    bool sawRef = false;
    for (const auto& row : logRows(*store))
        sawRef = sawRef || (row["type"] == "pending_committed" && row["committed_ref"] == "tx-9" && !row.contains("id"));
    EXPECT_TRUE(sawRef);
}

TEST_F(ChatPendingTest, AFailedConfirmPutsBackOnlyThatItem)
{
    // The 300 ms delay keeps p2's request out long enough for p1, confirmed after it, to be
    // committed first.
    server.on("POST", "/pending/p2/commit", FakeReply{500, R"({"detail":"down"})", "application/json", {}, 300ms});
    server.on("POST", "/pending/p1/commit", itemReply("p1", "finance", "committed"));
    // This is the backend's view after both decisions: p1 is gone, p2 is still pending behind p3.
    server.on("GET", "/pending", FakeReply::json(QByteArray::fromStdString(
                                     Json::array({pendingJson("p3", "diet", Json::object()), pendingJson("p2", "time", Json::object())}).dump())));
    auto store = storeWithCards();
    store->confirm(QStringLiteral("p2"));
    store->confirm(QStringLiteral("p1")); // finishes while p2's request is still out
    // Alternative 3 of the event variant is the error, as the "error:" text checked below shows.
    // Waiting for it to come last means that p2's refusal has been handled.
    ASSERT_TRUE(waitUntil([&] { return store->events().back().index() == 3; }));
    EXPECT_EQ(statusOf(*store, QStringLiteral("p2")), QStringLiteral("pending"));
    EXPECT_EQ(statusOf(*store, QStringLiteral("p1")), QStringLiteral("committed")) << "the other item is not rolled back";
    const Strings shown = describe(store->events());
    // p2's text was added before p1's, yet only p2's may go. Rolling back to a copy of the
    // conversation taken before p2's confirm would lose p1's text too.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "assistant:✓ 已记 写代码 · 1h30m"), 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "assistant:✓ 已记 餐饮 A$25.00"), 1);
    EXPECT_EQ(shown.back().rfind("error:确认失败：", 0), 0u);
    EXPECT_TRUE(waitUntil([&] { return listed(*store) == std::vector<QString>{"p3", "p2"}; }))
        << "p2 back in its place, p1 stays out";
    const auto rows = logRows(*store);
    EXPECT_EQ(rows.back()["type"], "error");
}

TEST_F(ChatPendingTest, RejectAndEdit)
{
    server.on("POST", "/pending/p1/reject", itemReply("p1", "finance", "rejected"));
    // The two rejections differ on purpose: p1 is accepted and p2 gets a 404, so one test covers
    // both a kept and an undone rejection.
    server.on("POST", "/pending/p2/reject", FakeReply::json(R"({"detail":"gone"})", 404));
    auto store = storeWithCards();
    const auto eventsBefore = store->events().size();
    store->reject(QStringLiteral("p1"));
    EXPECT_EQ(statusOf(*store, QStringLiteral("p1")), QStringLiteral("rejected"));
    store->reject(QStringLiteral("p1"));
    store->reject(QStringLiteral("p2"));
    // An id the store does not hold must leave no trace. The wait below allows exactly one new
    // event, which is p2's error; p1's accepted rejection adds none either.
    store->reject(QStringLiteral("nope"));
    // p1's request and p2's refusal travel apart: on a loaded machine the refusal came back before
    // the server had seen p1's request.
    ASSERT_TRUE(waitUntil([&] {
        return store->events().size() == eventsBefore + 1 && count("POST", "/pending/p1/reject") > 0;
    }));
    EXPECT_EQ(count("POST", "/pending/p1/reject"), 1u);
    EXPECT_EQ(describe(store->events().back()).rfind("error:撤销失败：", 0), 0u);
    EXPECT_EQ(statusOf(*store, QStringLiteral("p2")), QStringLiteral("pending"));
    EXPECT_EQ(listed(*store), (std::vector<QString>{"p3", "p2"}));
    // A rejection records nothing in the domain, so unlike a commit it must not raise the activity
    // counter.
    EXPECT_EQ(store->financeActivityChanged(), 0);
    ASSERT_TRUE(waitUntil([&] {
        const auto types = rowTypes(*store);
        return std::count(types.begin(), types.end(), "pending_rejected") == 1;
    }));

    // With p1 rejected the list is p3, p2, so index 0 is p3.
    PendingItem edited = store->aggregatedPending()[0];
    edited.payload[QStringLiteral("food_name")] = AnyCodableValue("两个鸡蛋");
    store->applyEditedPending(edited);
    EXPECT_EQ(store->aggregatedPending()[0], edited);
    // Index 3 is p3's card: the user's message is 0, p1 is 1 and p2 is 2. The edit has to reach
    // both the list and the conversation, or the two would show different payloads.
    const auto& card = std::get<chatevent::PendingEmitted>(store->events()[3]);
    EXPECT_EQ(card.item, edited);
}

TEST_F(ChatPendingTest, TheListFollowsTheBackendButKeepsItemsInFlightOut)
{
    // The backend keeps listing p1 because its commit has not gone through. It does not list p2
    // and p3, so a refresh must drop them although their cards arrived in the chat.
    server.on("GET", "/pending",
              FakeReply::json(QByteArray::fromStdString(
                  Json::array({pendingJson("p9", "finance", Json::object()), pendingJson("p1", "finance", Json::object())}).dump())));
    server.on("POST", "/pending/p1/commit", FakeReply{500, "{}", "application/json", {}, 400ms});
    auto store = storeWithCards();
    store->confirm(QStringLiteral("p1"));
    await(store->refreshAggregated());
    EXPECT_EQ(listed(*store), std::vector<QString>{"p9"}) << "p1 is being confirmed";
    // The saved snapshot leaves out the item in flight just as the visible list does: one entry,
    // p9.
    const auto cached = WidgetCache::loadSync<std::vector<PendingItem>>(QStringLiteral("amy"), QStringLiteral("pending-aggregated"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return listed(*store) == std::vector<QString>{"p9", "p1"}; }))
        << "after the failure the refresh brings it back";
    // The snapshot is polled on its own, because the visible list can be right before the save has
    // finished.
    ASSERT_TRUE(waitUntil([&] {
        const auto saved = WidgetCache::loadSync<std::vector<PendingItem>>(QStringLiteral("amy"), QStringLiteral("pending-aggregated"));
        return saved && saved->size() == 2;
    }));

    server.on("GET", "/pending", FakeReply::json("{}", 500));
    await(store->refreshAggregated());
    EXPECT_EQ(listed(*store), (std::vector<QString>{"p9", "p1"})) << "a failed refresh changes nothing";

    // The backend answers 500 by now and nothing is awaited here, so these two items can only come
    // from the saved snapshot.
    auto next = makeStore(*agent, true, QStringLiteral("S2"));
    EXPECT_EQ(listed(*next), (std::vector<QString>{"p9", "p1"})) << "a replaying store starts from the snapshot";
}

TEST_F(ChatPendingTest, ARefusedDecisionPutsItsItemBackIntoTheSnapshotTakenMeanwhile)
{
    for (const char* decision : {"commit", "reject"}) {
        SCOPED_TRACE(decision);
        // Each pass needs a new gate, since the one from the pass before has already been opened.
        Gate gate;
        server.on("GET", "/pending",
                  FakeReply::json(QByteArray::fromStdString(
                      Json::array({pendingJson("p9", "finance", Json::object()), pendingJson("p1", "finance", Json::object())})
                          .dump())));
        server.on("POST", QByteArray("/pending/p1/") + decision, gate.hold(FakeReply{500, "{}"}));
        auto store = storeWithCards();
        if (std::string(decision) == "commit")
            store->confirm(QStringLiteral("p1"));
        else
            store->reject(QStringLiteral("p1"));
        // The refresh must run while the decision is in flight, so the test first makes sure that
        // the server has received the request and is holding its answer.
        ASSERT_TRUE(waitUntil([&] { return count("POST", QByteArray("/pending/p1/") + decision) == 1; }));
        await(store->refreshAggregated()); // saved without p1, which is being decided
        // The backend goes away: the list cannot be asked for again after the refusal.
        server.on("GET", "/pending", FakeReply::json("{}", 503));
        gate.open();
        // Besides the list, the background work has to end, because the store created next reads
        // the snapshot and would otherwise race with its saving.
        ASSERT_TRUE(waitUntil([&] { return listed(*store) == std::vector<QString>{"p9", "p1"} && !store->hasBackgroundWork(); }));

        auto next = makeStore(*agent, true, QStringLiteral("S2"));
        EXPECT_EQ(listed(*next), (std::vector<QString>{"p9", "p1"})) << "p1 is still to be decided";
        server.clearRequests();
    }
}

TEST_F(ChatPendingTest, AnOlderListThatAnswersLastIsNotShown)
{
    const auto listOf = [](std::initializer_list<const char*> ids) {
        Json items = Json::array();
        for (const char* id : ids)
            items.push_back(pendingJson(id, "finance", Json::object()));
        return FakeReply::json(QByteArray::fromStdString(items.dump()));
    };
    auto store = storeWithCards();
    Gate gate;
    // The gate is set up only after the cards have arrived, so that the turn's own requests are
    // not held.
    server.on("GET", "/pending", gate.hold(listOf({"p1"})));
    const auto listLoads = [&] {
        const std::vector<ReceivedRequest> seen = server.requests();
        return std::count_if(seen.begin(), seen.end(), [](const ReceivedRequest& r) { return r.path == "/pending"; });
    };
    // The arriving cards may already have caused list requests, so the wait looks for one more
    // than this count.
    const auto before = listLoads();
    // The task is kept without being awaited; its request goes out all the same, as the wait on
    // the next line relies on.
    auto older = store->refreshAggregated();
    ASSERT_TRUE(waitUntil([&] { return listLoads() > before; }));
    // The reply is swapped only once the server has seen the older request. Any earlier, and that
    // request would get the new list and there would be no late answer to test.
    server.on("GET", "/pending", listOf({"p2", "p1"}));
    await(store->refreshAggregated());
    EXPECT_EQ(listed(*store), (std::vector<QString>{"p2", "p1"}));
    // Now the held list, p1 alone, arrives after the newer p2, p1. Applying it would drop p2.
    gate.open();
    await(std::move(older));
    EXPECT_EQ(listed(*store), (std::vector<QString>{"p2", "p1"})) << "the list started first answered last";
}

TEST_F(ChatPendingTest, AListAskedForBeforeACardArrivesIsAskedForAgain)
{
    // The first list, asked for before the card existed, is held; every later one holds the card.
    Gate gate;
    const FakeServer::Handler before = gate.hold(FakeReply::json("[]"));
    // p0 never comes as a card, so seeing it in the list proves that a list was fetched after the
    // card arrived. The card alone could only have added p1.
    const Json after = Json::array({pendingJson("p1", "finance", Json::object()), pendingJson("p0", "time", Json::object())});
    const FakeReply fresh = FakeReply::json(QByteArray::fromStdString(after.dump()));
    // The counter is shared through a pointer because the handler captures by value; its copies
    // must agree on which request was the first.
    auto lists = std::make_shared<std::atomic<int>>(0);
    server.on("GET", "/pending", [=](const ReceivedRequest& r) { return lists->fetch_add(1) == 0 ? before(r) : fresh; });
    server.on("POST", "/agent/chat",
              sseReply({{"pending_card", {{"pending_id", "p1"}, {"domain", "finance"}, {"payload", Json::object()}}},
                        {"result", Json::object()}}));
    agent = agentFor(server.baseUrl());
    auto store = makeStore(*agent);
    auto older = store->refreshAggregated();
    // The first list has to reach the server before the message is sent, otherwise the held answer
    // would not date from before the card.
    ASSERT_TRUE(waitUntil([&] { return count("GET", "/pending") == 1; }));
    store->submit(QStringLiteral("午饭 25"));
    // Two events are the user's message and the card.
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 2; }));

    gate.open();
    await(std::move(older));
    ASSERT_TRUE(waitUntil([&] { return listed(*store) == std::vector<QString>{"p1", "p0"}; }))
        << "the list from before the card neither drops it nor stays";
}

TEST_F(ChatPendingTest, ProposedDeletionsGoOnlyToTheBackendsOwnPaths)
{
    server.on("POST", "/agent/delete/finance/12", FakeReply::json(R"({"ok":true})"));
    // One path the server answers, one absolute URL to another host and one path that climbs out
    // with "..". Only the first may lead to a request.
    auto store = storeWithCards({"/agent/delete/finance/12", "http://evil.example/steal", "/agent/../../etc"});
    std::vector<QUuid> ids;
    for (const auto& e : store->events())
        if (std::holds_alternative<chatevent::ProposedDelete>(e))
            ids.push_back(eventId(e));
    ASSERT_EQ(ids.size(), 3u);
    // Looks the event up afresh each time, so it reports the current status. An id without a
    // proposed deletion reads as cancelled.
    const auto statusOfDelete = [&](QUuid id) {
        for (const auto& e : store->events())
            if (const auto* d = std::get_if<chatevent::ProposedDelete>(&e); d && d->id == id)
                return d->status;
        return ProposedDeleteStatus::cancelled;
    };
    // The baseline holds the chat turn and any list loads so far; from here on the accepted
    // deletion may add exactly one request.
    const auto requestsBefore = otherRequests();
    store->confirmProposedDelete(ids[0]);
    EXPECT_EQ(statusOfDelete(ids[0]), ProposedDeleteStatus::deleting);
    ASSERT_TRUE(waitUntil([&] { return statusOfDelete(ids[0]) == ProposedDeleteStatus::confirmed; }));
    EXPECT_EQ(store->financeActivityChanged(), 1);
    EXPECT_EQ(store->timeActivityChanged(), 0);

    const auto eventsBefore = store->events().size();
    store->confirmProposedDelete(ids[1]);
    store->confirmProposedDelete(ids[2]);
    // Each refusal adds one error event, hence plus two. The deletions stay pending and are not
    // marked as failed, so the user can still cancel them, as is done below.
    ASSERT_TRUE(waitUntil([&] { return store->events().size() == eventsBefore + 2; }));
    EXPECT_EQ(statusOfDelete(ids[1]), ProposedDeleteStatus::pending);
    EXPECT_EQ(statusOfDelete(ids[2]), ProposedDeleteStatus::pending);
    EXPECT_EQ(describe(store->events().back()).rfind("error:删除失败：", 0), 0u);
    EXPECT_EQ(otherRequests(), requestsBefore + 1) << "the refused endpoints sent nothing";

    store->cancelProposedDelete(ids[1]);
    EXPECT_EQ(statusOfDelete(ids[1]), ProposedDeleteStatus::cancelled);
    store->confirmProposedDelete(eventId(store->events()[0])); // a user message: nothing happens
    EXPECT_EQ(otherRequests(), requestsBefore + 1);
}

TEST(CommitConfirmation, EachDomainsText)
{
    // A default-constructed QLocale is a copy of the current default, so it must be taken before
    // the default is replaced. The fixed locale keeps the grouping in "$1,234.00" the same on
    // every machine.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
    using D = AnyDict;
    using A = AnyCodableValue;
    // Builds one diet line. A null name leaves food_name out altogether, which is not the same as
    // an empty name.
    const auto line = [](const char* name, A kcal) {
        D l{{"nutrition", A(D{{"calories_kcal", kcal}})}};
        if (name)
            l.emplace("food_name", A(name));
        return A(l);
    };
    // Finance: a missing currency gives ¥, an empty category is skipped, and an unknown code such
    // as "aud" is printed as it is, followed by a space. An amount given as text is not parsed,
    // which leaves the bare "✓ 已记". Time: 90.9 minutes are cut to 90, so 1h30m; 125 is 2 × 60 + 5,
    // so 2h5m; 60 drops the minutes and 45 drops the hours.
    const struct {
        const char* name;
        const char* domain;
        D payload;
        // Diet: calories are added first and rounded afterwards, 120 + 80.6 = 200.6 giving 201,
        // and 2.5 giving 3. A total of 0.4 prints as 0 kcal and is still shown, while a payload
        // without lines shows no calories. The name comes from the first line only: if that has
        // none, the general word 饮食 is used even when the second line is named.
        QString expected;
    } cases[] = {
        {"finance, amount only", "finance", D{{"amount", A(12.5)}}, QStringLiteral("✓ 已记 ¥12.50")},
        {"finance grouped, account", "finance", D{{"amount", A(1234)}, {"currency", A("USD")}, {"account", A("卡")}, {"category", A("")}},
         QStringLiteral("✓ 已记 $1,234.00 · 卡")},
        {"finance unknown currency", "finance", D{{"amount", A(-3.0)}, {"currency", A("aud")}, {"category", A("餐饮")}},
         QStringLiteral("✓ 已记 餐饮 aud -3.00")},
        {"finance amount as text", "finance", D{{"amount", A("12")}}, QStringLiteral("✓ 已记")},
        {"time 90.9 min", "time", D{{"activity", A("跑步")}, {"duration_min", A(90.9)}}, QStringLiteral("✓ 已记 跑步 · 1h30m")},
        {"time 45 min", "time", D{{"activity", A("a")}, {"duration_min", A(45)}}, QStringLiteral("✓ 已记 a · 45m")},
        {"time 60 min no activity", "time", D{{"duration_min", A(60)}}, QStringLiteral("✓ 已记  · 1h")},
        {"time 125 min", "time", D{{"activity", A("a")}, {"duration_min", A(125)}}, QStringLiteral("✓ 已记 a · 2h5m")},
        {"time without duration", "time", D{{"activity", A("a")}}, QStringLiteral("✓ 已记")},
        {"diet without lines", "diet", D{}, QStringLiteral("✓ 已记饮食 饮食")},
        {"diet sum rounds", "diet", D{{"line_items", A(AnyCodableValue::Array{line("饭", A(120)), line(nullptr, A(80.6))})}},
         QStringLiteral("✓ 已记饮食 饭 · 201 kcal")},
        {"diet 0.4 still shown", "diet", D{{"line_items", A(AnyCodableValue::Array{line("饭", A(0.4))})}},
         QStringLiteral("✓ 已记饮食 饭 · 0 kcal")},
        {"diet first unnamed", "diet", D{{"line_items", A(AnyCodableValue::Array{line(nullptr, A(2.5)), line("汤", A(0))})}},
         QStringLiteral("✓ 已记饮食 饮食 · 3 kcal")},
        {"other domain", "transfer", D{{"amount", A(5)}}, QStringLiteral("✓ 已记")},
        {"case-sensitive domain", "Finance", D{{"amount", A(5)}}, QStringLiteral("✓ 已记")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PendingItem item;
        item.domain = QString::fromUtf8(c.domain);
        item.payload = c.payload;
        // EXPECT rather than ASSERT, so a failing row neither hides the later ones nor leaves the
        // test before the locale is restored.
        EXPECT_EQ(commitConfirmation(item), c.expected);
    }
    QLocale::setDefault(saved);
}

// One server reply to a save and what the caller must get from it: whether an item comes back,
// which message if any, and how often the login failure hook fires.
struct EditSaveCase {
    // Becomes part of the generated test's name, so it has to be unique and made of letters and
    // digits only.
    const char* name;
    FakeReply reply;
    bool saved;
    std::optional<QString> error;
    int authFailures;
};

class ChatPendingEditSave : public ChatStoreTest, public ::testing::WithParamInterface<EditSaveCase> {
protected:
    // The base fixture is constructed before this member, so the server it asks for the address
    // already exists.
    std::unique_ptr<AgentClient> agent = agentFor(server.baseUrl());
};

TEST_P(ChatPendingEditSave, TheSheetsSaveAnswersWithTheItemOrTheStoresMessage)
{
    server.on("PATCH", "/pending/p1", GetParam().reply);
    // No chat turn is run, so the store holds no card p1. The save works from the id and payload
    // it is given.
    auto* store = makeStore(*agent);
    int authFailures = 0;
    store->onAuthFailure = [&] { ++authFailures; };
    AnyDict payload{{QStringLiteral("amount"), AnyCodableValue(std::int64_t(30))}};
    const StoreReply<PendingItem> reply = await(store->updatePending(QStringLiteral("p1"), payload));
    EXPECT_EQ(reply.value.has_value(), GetParam().saved);
    if (reply.value) {
        EXPECT_EQ(reply.value->id, QStringLiteral("p1"));
    }
    // On success there must be no message at all, so the empty optional is compared too, not just
    // the text.
    EXPECT_EQ(reply.error, GetParam().error);
    EXPECT_EQ(authFailures, GetParam().authFailures);
    // The payload is sent wrapped in a "payload" object. Comparing parsed JSON keeps spacing and
    // key order out of the check.
    EXPECT_EQ(Json::parse(server.requests().back().body.toStdString()), Json::parse(R"({"payload":{"amount":30}})"));
}

// The two failures differ in whose words reach the user. The 422 passes on the server's detail
// unchanged, while the 401 replaces "expired" with the store's own request for a new token and
// fires the hook once.
INSTANTIATE_TEST_SUITE_P(
    Chat, ChatPendingEditSave,
    ::testing::Values(
        EditSaveCase{"Saved", FakeReply::json(QByteArray::fromStdString(pendingJson("p1", "finance", {{"amount", 30}}).dump())),
                     true, std::nullopt, 0},
        EditSaveCase{"ServerFailure", FakeReply::json(R"({"detail":"payload 不合法"})", 422), false,
                     QStringLiteral("payload 不合法"), 0},
        EditSaveCase{"RejectedLogin", FakeReply::json(R"({"detail":"expired"})", 401), false,
                     QStringLiteral("Bearer token 失效，请重新输入"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
