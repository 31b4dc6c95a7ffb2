// SPDX-License-Identifier: MIT
// The loads of the finance, body, deadline and server stores that the start-up runs, and how
// each store lets go of a user's data.
#include "core/body/BodyStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/finance/FinanceStore.h"
#include "core/servers/ServersStore.h"
#include "tests/core/store/StoreFixture.h"

#include <atomic>

namespace kovalt::test {
namespace {

using std::chrono::milliseconds;

// Builds the JSON array that answers a transactions request, with the rows in the order given, so
// a test decides what order the store receives. Date and amount are the same in each row, which
// leaves the id and the description to tell rows apart. No rows give "[]". The description goes in
// unescaped, so it must hold no quotes or backslashes.
QByteArray transactions(std::initializer_list<std::pair<int, const char*>> rows)
{
    QByteArray out = "[";
    for (const auto& [id, description] : rows) {
        // Right after the opening bracket the size is 1, so the first row gets no comma in front
        // and each later one does.
        if (out.size() > 1)
            out += ',';
        out += R"({"id":)" + QByteArray::number(id) + R"(,"date":"2026-03-10","amount":-12.5,"description":")" +
               description + R"("})";
    }
    return out + "]";
}

// One account object without the brackets of a list. The endpoint answers with an array, so
// callers add them.
QByteArray account(int id)
{
    return R"({"id":)" + QByteArray::number(id) +
           R"(,"name":"钱包","kind":"cash","currency":"AUD","owner":"amy","icon":"w","color":"#000000",)"
           R"("capture_hint":"","sort_order":1,"system_balance":10,"has_baseline":false})";
}

// The month comes back in the answer, and that is how the tests tell which request's cash flow a
// store ended up with.
QByteArray cashFlow(const char* month)
{
    return R"({"month":")" + QByteArray(month) + R"(","inflow":5,"outflow":3,"net":2})";
}

// The calorie target in here is 2000, while kTargets says 1800. The difference lets the body test
// see that the store takes its targets from the targets endpoint and not from the overview.
const QByteArray kOverview =
    R"({"date":"2026-03-09",)"
    R"("diet_totals":{"calories_kcal":1500,"protein_g":90,"carb_g":150,"fat_g":50,"fiber_g":20,"sodium_mg":1800},)"
    R"("targets":{"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,"fat_target_g":65,)"
    R"("step_target":8000,"exercise_target_min":30},)"
    R"("today_metrics":{"steps":5321},"today_fitness":[],"weight_series":[],)"
    R"("energy_balance":{"in_kcal":1500,"out_kcal":2300,"net_kcal":-800}})";
const QByteArray kLatest = R"({"metrics":[{"id":7,"date":"2026-03-09","metric_type":"weight_kg","value":72.4,)"
                           R"("unit":"kg","source":"manual","recorded_at":"2026-03-09T07:00:00Z"}],"as_of":"2026-03-09T09:00:00Z"})";
const QByteArray kTargets = R"({"calorie_target_kcal":1800,"protein_target_g":120,"carb_target_g":200,)"
                            R"("fat_target_g":60,"step_target":9000,"exercise_target_min":40})";

// Keeps order and duplicates, so one comparison checks the sorting and the number of rows
// together.
std::vector<std::int64_t> idsOf(const std::vector<Transaction>& list)
{
    std::vector<std::int64_t> ids;
    for (const Transaction& t : list)
        ids.push_back(t.id);
    return ids;
}

// Fixture for the store loads. Each test registers the fake server's answers, builds a store from
// context(), awaits a refresh and reads the store's state. An answer registered later for the same
// method and path replaces the earlier one, so a test first calls a serve helper and then
// overrides the endpoint that should fail. Building a second store from the same context shows
// what the first one saved.
class DomainStoresTest : public StoreTest {
protected:
    // The four answers that refreshAll() needs. The default ids come as 5, 9, 7, neither ascending
    // nor descending, so a sorted ledger can't be the server's order by chance.
    void serveLedger(QByteArray rows = transactions({{5, "a"}, {9, "b"}, {7, "c"}}))
    {
        server.on("GET", "/finance/categories", FakeReply::json(R"([{"id":1,"name":"餐饮","color":"#FF0000"}])"));
        server.on("GET", "/finance/transactions", FakeReply::json(rows));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[{"id":4}],"count":9})"));
        server.on("GET", "/finance/accounts", FakeReply::json("[" + account(3) + "]"));
    }
    // The five answers of refreshAccountModel(). The accounts endpoint is shared with
    // serveLedger(), so both kinds of refresh fill the same account list.
    void serveAccountModel()
    {
        server.on("GET", "/finance/accounts", FakeReply::json("[" + account(3) + "]"));
        server.on("GET", "/finance/physical-assets", FakeReply::json("[]"));
        server.on("GET", "/finance/financial-assets",
                  FakeReply::json(R"({"value":100,"currency":"AUD","updated":"2026-03-01"})"));
        server.on("GET", "/finance/net-worth",
                  FakeReply::json(R"({"net_worth_aud":1,"cash_aud":1,"financial_aud":0,"physical_aud":0,"fx_cny_aud":0.2})"));
        server.on("GET", "/finance/cash-flow", [](const ReceivedRequest& r) {
            // Echoes the month asked for: in "month=2026-02" the equals sign is at index 5, so the
            // text from index 6 on is "2026-02". This works as long as the month is the first
            // parameter and nothing follows it. The temporary behind constData() lives until the
            // full expression ends, and cashFlow() has copied it by then.
            return FakeReply::json(cashFlow(r.query.mid(r.query.indexOf('=') + 1).constData()));
        });
    }
    // The three answers that one BodyStore refresh combines.
    void serveBody()
    {
        server.on("GET", "/body/overview", FakeReply::json(kOverview));
        server.on("GET", "/body/metrics/latest", FakeReply::json(kLatest));
        server.on("GET", "/body/targets", FakeReply::json(kTargets));
    }

    std::vector<AuthFailure> authFailures;
    // Captures the fixture, so a store that holds this handler must not outlive it. The stores are
    // locals of the test bodies and go first.
    AuthFailureHandler recordAuthFailures = [this](const AuthFailure& f) { authFailures.push_back(f); };
};

// Ten past midnight at +11:00 on 1 April is 13:10 UTC on 31 March, so the month must come from the
// device's zone and not from the offset in the time given. Each check builds its own store after
// the clock is set.
TEST_F(DomainStoresTest, TheFinanceMonthIsTheDevicesCurrentMonth)
{
    // Already April in Melbourne, still March where the device is (UTC in tests).
    clock.set(QDateTime::fromString(QStringLiteral("2026-04-01T00:10:00+11:00"), Qt::ISODate));
    EXPECT_EQ(FinanceStore(context()).currentMonth(), QStringLiteral("2026-03"));
    clock.set(QDateTime::fromString(QStringLiteral("2026-04-01T00:10:00Z"), Qt::ISODate));
    EXPECT_EQ(FinanceStore(context()).currentMonth(), QStringLiteral("2026-04"));
}

// Runs a failed refresh first, so the second one has a banner to remove. The failed one must not
// leave a cursor behind either: the closing loop expects an empty "since" on every transactions
// request and no query on the others.
TEST_F(DomainStoresTest, AFullFinanceRefreshLoadsTheLedgerNewestFirst)
{
    serveLedger();
    // Has to follow serveLedger(), which registers a good answer for the same path.
    server.on("GET", "/finance/categories", status(404));
    FinanceStore store(context());
    await(store.refreshAll());
    ASSERT_EQ(store.state().errorMessage, QStringLiteral("endpoint 不存在"));

    // Also puts the good categories answer back in place of the 404. The two rows with id 7 test
    // how ties are sorted.
    serveLedger(transactions({{5, "a"}, {9, "b"}, {7, "first"}, {7, "second"}}));
    await(store.refreshAll());

    // Ids 5, 9, 7, 7 come out as 9, 7, 7, 5, so the sort is by id, descending.
    EXPECT_EQ(idsOf(store.transactions()), (std::vector<std::int64_t>{9, 7, 7, 5}));
    EXPECT_EQ(store.transactions()[1].desc, QStringLiteral("first")); // equal ids keep the server's order
    EXPECT_EQ(store.categories().size(), 1u);
    ASSERT_EQ(store.pendingImports().size(), 1u);
    EXPECT_EQ(store.accounts().size(), 1u);
    EXPECT_EQ(store.state().lastRefreshedAt, clock.now());
    EXPECT_FALSE(store.state().errorMessage); // a refresh that worked ends the old banner
    // The ledger asks what changed since its copy; a backend that ignores it answered every row.
    for (const ReceivedRequest& r : server.requests())
        EXPECT_EQ(r.query, r.path == "/finance/transactions" ? QByteArray("since=") : QByteArray()) << r.target.toStdString();
}

// Accounts are the optional part of a full refresh. When they alone fail, the new ledger is
// applied, the old accounts stay and no banner appears. In the test above, a failure of the
// categories does set the message.
TEST_F(DomainStoresTest, TheAccountsOfAFullRefreshMayFailAlone)
{
    serveLedger();
    FinanceStore store(context());
    await(store.refreshAll());
    serveLedger(transactions({{11, "new"}}));
    server.on("GET", "/finance/accounts", status(404));

    await(store.refreshAll());

    // The answer with the single row 11 replaces rows 5, 9 and 7 and isn't merged into them.
    EXPECT_EQ(idsOf(store.transactions()), std::vector<std::int64_t>{11});
    EXPECT_EQ(store.accounts().size(), 1u); // kept
    EXPECT_FALSE(store.state().errorMessage);
}

// Holds the first refresh at its categories request and calls refreshAll() again. The scripted
// answers differ between a first and a second request, so a repeated request would show in the
// data as well as in the counts.
TEST_F(DomainStoresTest, AFullRefreshUnderWayIsJoinedNotCalledOff)
{
    Gate gate;
    std::atomic<int> categoryCalls{0};
    serveLedger();
    // The first call gets the held empty list. A second call would get a category at once, and the
    // empty check below would fail.
    server.on("GET", "/finance/categories", [&, held = gate.hold(FakeReply::json("[]"))](const ReceivedRequest& r) {
        return ++categoryCalls == 1 ? held(r) : FakeReply::json(R"([{"id":2,"name":"交通"}])");
    });
    // Replies are handed out one per request, so transaction 2 would appear only if the ledger
    // were asked for twice.
    server.on("GET", "/finance/transactions",
              {FakeReply::json(transactions({{1, "old"}})), FakeReply::json(transactions({{2, "new"}}))});
    FinanceStore store(context());

    auto first = store.refreshAll();
    // Both requests must have reached the server before the second call, or it might not fall into
    // the middle of the first refresh.
    ASSERT_TRUE(waitUntil([&] { return categoryCalls == 1 && requestsTo("GET", "/finance/transactions").size() == 1; }));
    auto second = store.refreshAll();
    gate.open();
    // Awaits the second task before the first, to show that the joined caller doesn't finish
    // before the data is in place.
    await(std::move(second));
    // The second caller got the answers the first asked for; nothing was asked twice.
    EXPECT_EQ(idsOf(store.transactions()), std::vector<std::int64_t>{1});
    EXPECT_TRUE(store.categories().empty());
    // The first task must end as well before the requests are counted.
    await(std::move(first));
    EXPECT_EQ(categoryCalls, 1);
    EXPECT_EQ(requestsTo("GET", "/finance/transactions").size(), 1u);
    EXPECT_FALSE(store.state().errorMessage);
}

// A 401 sets the message, calls the handler once with the account's name and isn't tried again,
// unlike the 500 and 503 of other tests.
TEST_F(DomainStoresTest, AFinanceRefreshRefusedReportsTheAccount)
{
    serveLedger();
    server.on("GET", "/finance/transactions", status(401, "expired"));
    FinanceStore store(context());
    store.setOnAuthFailure(recordAuthFailures);

    await(store.refreshAll());

    EXPECT_TRUE(store.transactions().empty());
    EXPECT_EQ(store.state().errorMessage, QStringLiteral("Bearer token 失效，请重新输入"));
    ASSERT_EQ(authFailures.size(), 1u);
    EXPECT_EQ(authFailures[0].account, QStringLiteral("amy"));
    EXPECT_EQ(requestsTo("GET", "/finance/transactions").size(), 1u);
}

// Loads February in full, then lets one of the five requests for March fail. Accounts, cash flow
// and load time must all stay as February left them, and only the error message may change.
TEST_F(DomainStoresTest, TheAccountModelLoadsWholeOrNotAtAll)
{
    serveAccountModel();
    FinanceStore store(context());
    await(store.refreshAccountModel(QStringLiteral("2026-02"), true));
    ASSERT_TRUE(store.cashFlow());
    EXPECT_EQ(store.cashFlow()->month, QStringLiteral("2026-02"));
    EXPECT_EQ(firstRequestTo("GET", "/finance/cash-flow").query, "month=2026-02");
    EXPECT_EQ(store.accountState().lastRefreshedAt, clock.now());
    // Taken before the clock moves on, so a load time wrongly renewed by the failed refresh would
    // differ by the advance.
    const QDateTime loadedAt = clock.now();
    clock.advance(10);

    server.on("GET", "/finance/net-worth", status(500));
    // This request succeeds with an empty list. If parts were applied one by one, the account
    // count below would drop from 1 to 0.
    server.on("GET", "/finance/accounts", FakeReply::json("[]"));
    // Drops the waits recorded so far, so the check below sees just those of the failing load.
    pauses.clear();
    await(store.refreshAccountModel(QStringLiteral("2026-03"), false));

    EXPECT_EQ(store.accountState().errorMessage, QStringLiteral("服务端错误（500）— 稍后重试"));
    // Three waits of 200, 800 and 2000 ms: the server error is retried before the refresh gives up
    // and shows the message.
    EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(200), milliseconds(800), milliseconds(2000)}));
    EXPECT_EQ(store.accounts().size(), 1u);
    EXPECT_EQ(store.cashFlow()->month, QStringLiteral("2026-02"));
    EXPECT_EQ(store.accountState().lastRefreshedAt, loadedAt);
    EXPECT_FALSE(store.accountState().isLoading);
}

// Overlapping account model refreshes may ask for different months, so they aren't joined as
// refreshAll() is. The later call wins even when the earlier one's answer arrives last.
TEST_F(DomainStoresTest, OnlyTheNewestAccountModelRefreshCounts)
{
    Gate gate;
    serveAccountModel();
    server.on("GET", "/finance/cash-flow", [held = gate.hold(FakeReply::json(cashFlow("2026-01")))](const ReceivedRequest& r) {
        // Chooses by month and not by call count, so January is held whichever request comes
        // first.
        return r.query == "month=2026-01" ? held(r) : FakeReply::json(cashFlow("2026-02"));
    });
    FinanceStore store(context());

    auto older = store.refreshAccountModel(QStringLiteral("2026-01"), false);
    // January has to be out before February starts, or there would be no overlap to test.
    ASSERT_TRUE(waitUntil([&] { return received("GET", "/finance/cash-flow"); }));
    await(store.refreshAccountModel(QStringLiteral("2026-02"), false));
    gate.open();
    // Lets the late January answer run its course. Without this await the check could pass just
    // because that answer hadn't arrived.
    await(std::move(older));

    EXPECT_EQ(store.cashFlow()->month, QStringLiteral("2026-02"));
}

// Follows three stores on one context: the first loads and saves, the second starts from that
// snapshot and then fails a refresh, and the third shows that the failure left the snapshot alone.
TEST_F(DomainStoresTest, TheBodyStoreLoadsToday)
{
    serveBody();
    BodyStore store(context());
    // With no load and no snapshot the targets are the defaults, not empty.
    EXPECT_EQ(store.targets(), BodyTargets::defaults());

    await(store.refresh(std::nullopt));

    // Today where the device is.
    EXPECT_EQ(firstRequestTo("GET", "/body/overview").query, "date=2026-03-09");
    ASSERT_TRUE(store.overview());
    EXPECT_EQ(store.metricsLatest().size(), 1u);
    EXPECT_EQ(store.targets().calorie_target_kcal, 1800);
    EXPECT_EQ(store.state().lastRefreshedAt, clock.now());

    // Built without a refresh, so its data can only come from the snapshot. The refresh time stays
    // unset until this store has loaded something itself.
    BodyStore next(context());
    EXPECT_TRUE(next.overview());
    EXPECT_EQ(next.metricsLatest(), store.metricsLatest());
    EXPECT_EQ(next.targets(), store.targets());
    EXPECT_FALSE(next.state().lastRefreshedAt);

    // One part refused: nothing of the refresh is applied or saved.
    server.on("GET", "/body/targets", status(404));
    // A good but empty answer: had it been applied next to the refused targets, the metric count
    // would fall from 1 to 0.
    server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"metrics":[],"as_of":"x"})"));
    await(next.refresh(QStringLiteral("2026-03-01")));
    EXPECT_EQ(next.metricsLatest().size(), 1u);
    EXPECT_EQ(next.state().errorMessage, QStringLiteral("endpoint 不存在"));
    EXPECT_EQ(BodyStore(context()).metricsLatest().size(), 1u);
}

// Runs the same outcomes through both stores, since they must treat retries, a refused token and a
// missing permission alike.
TEST_F(DomainStoresTest, DeadlineAndServerLoadsShowTheirOutcome)
{
    struct Case {
        const char* name;
        std::vector<FakeReply> replies;
        bool loaded;
        std::optional<QString> message;
        // Counted per store, so the check at the end doubles it.
        std::size_t authFailures;
    };
    // The first case gets a 503 and then a good answer within one refresh, so a retried failure
    // leaves no message. Its empty second reply is replaced below by each endpoint's own body. A
    // 401 reports an auth failure, a 403 just shows its message.
    const std::vector<Case> cases = {
        {"loaded", {status(503), FakeReply::json("")}, true, std::nullopt, 0},
        {"refused", {status(401)}, false, QStringLiteral("Bearer token 失效，请重新输入"), 1},
        {"forbidden", {status(403)}, false, QStringLiteral("无权限"), 0},
    };
    const QByteArray ddl = R"({"items":[{"id":"manual-1","title":"论文","source":"manual","due_at":"2026-03-20",)"
                           R"("kind":"assignment","status":"open","days_left":10}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        authFailures.clear();
        std::vector<FakeReply> ddlReplies = c.replies;
        std::vector<FakeReply> serverReplies = c.replies;
        if (c.loaded) {
            ddlReplies.back() = FakeReply::json(ddl);
            // An answer that says the servers are unavailable is still a loaded overview, not an
            // error.
            serverReplies.back() = FakeReply::json(R"({"available":false,"reason":"仅限所有者"})");
        }
        server.on("GET", "/ddl", ddlReplies);
        server.on("GET", "/servers/overview", serverReplies);
        // A snapshot folder of its own per case, so no case starts from another's snapshot.
        StoreContext own = context();
        own.user.account = QString::fromLatin1(c.name);
        DDLStore deadlines(own);
        ServersStore servers(own);
        deadlines.setOnAuthFailure(recordAuthFailures);
        servers.setOnAuthFailure(recordAuthFailures);

        await(deadlines.refresh());
        await(servers.refresh());

        for (const LoadState* state : {&deadlines.state(), &servers.state()}) {
            EXPECT_FALSE(state->isLoading);
            EXPECT_EQ(state->errorMessage, c.message);
            EXPECT_EQ(state->lastRefreshedAt.has_value(), c.loaded);
        }
        EXPECT_EQ(deadlines.items().size(), c.loaded ? 1u : 0u);
        EXPECT_EQ(servers.overview().has_value(), c.loaded);
        // For the refused case that is 2 * 1 = 2, one report from each store.
        EXPECT_EQ(authFailures.size(), 2 * c.authFailures);
    }
}

// Both finance loads and the body load run first, so the fields checked below have been filled for
// amy. Bob has no snapshot here, so after the reset each store must be back at its starting
// values.
TEST_F(DomainStoresTest, AChangeOfUserLeavesNothingOfThePreviousOne)
{
    serveLedger();
    serveAccountModel();
    serveBody();
    FinanceStore finance(context());
    BodyStore body(context());
    await(finance.refreshAll());
    await(finance.refreshAccountModel(QStringLiteral("2026-03"), false));
    await(body.refresh(std::nullopt));
    const QString month = finance.currentMonth();

    finance.resetForUser(UserScope{QStringLiteral("bob"), 1});
    body.resetForUser(UserScope{QStringLiteral("bob"), 1});

    EXPECT_TRUE(finance.transactions().empty());
    EXPECT_TRUE(finance.categories().empty());
    EXPECT_TRUE(finance.pendingImports().empty());
    EXPECT_TRUE(finance.accounts().empty());
    EXPECT_FALSE(finance.cashFlow());
    EXPECT_FALSE(finance.netWorth());
    EXPECT_FALSE(finance.state().lastRefreshedAt);
    EXPECT_FALSE(finance.accountState().lastRefreshedAt);
    EXPECT_EQ(finance.currentMonth(), month); // the screen's month, not the user's data
    EXPECT_FALSE(body.overview());
    EXPECT_TRUE(body.metricsLatest().empty());
    // Targets return to the defaults, as in a store that never loaded.
    EXPECT_EQ(body.targets(), BodyTargets::defaults());
}

} // namespace
} // namespace kovalt::test
