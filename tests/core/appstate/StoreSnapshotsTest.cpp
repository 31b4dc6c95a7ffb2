// SPDX-License-Identifier: MIT
// Every store of this folder keeps its snapshot per account: another user never sees it, and the
// user who made it gets it back; and what a refused write showed is never left in it.
#include "core/body/BodyStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/finance/FinanceStore.h"
#include "core/mail/MailStore.h"
#include "core/reports/ReportsStore.h"
#include "core/servers/ServersStore.h"
#include "core/store/Detach.h"
#include "core/time/TimeStore.h"
#include "tests/core/store/StoreFixture.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

// The constructor serves data that makes each store show something after a load. Both tests then
// walk a table of cases through StoreBase: a case knows how to make its store, how to load it and
// how to tell whether certain data is shown. The first test switches users on one store and builds
// new ones beside it, and the second has the server refuse a write after the snapshot has taken it
// in. What a newly built store shows comes from the snapshot, as it hasn't loaded yet.
class StoreSnapshotsTest : public StoreTest {
protected:
    StoreSnapshotsTest()
    {
        server.on("GET", "/body/overview",
                  FakeReply::json(R"({"date":"2026-03-09","diet_totals":{"calories_kcal":1,"protein_g":0,"carb_g":0,)"
                                  R"("fat_g":0,"fiber_g":0,"sodium_mg":0},"targets":{"calorie_target_kcal":1,)"
                                  R"("protein_target_g":1,"carb_target_g":1,"fat_target_g":1,"step_target":1,)"
                                  R"("exercise_target_min":1},"today_metrics":{},"today_fitness":[],)"
                                  R"("weight_series":[],"energy_balance":{"in_kcal":0,"out_kcal":0,"net_kcal":0}})"));
        // No metrics here, so a weight seen in the second test can only be the one it adds itself.
        server.on("GET", "/body/metrics/latest", FakeReply::json(R"({"metrics":[],"as_of":"x"})"));
        server.on("GET", "/body/targets",
                  FakeReply::json(R"({"calorie_target_kcal":1500,"protein_target_g":1,"carb_target_g":1,)"
                                  R"("fat_target_g":1,"step_target":1,"exercise_target_min":1})"));
        server.on("GET", "/ddl",
                  FakeReply::json(R"({"items":[{"id":"manual-1","title":"t","source":"manual","due_at":"2026-03-20",)"
                                  R"("kind":"exam","status":"open","days_left":11}]})"));
        server.on("GET", "/mail", FakeReply::json(R"({"items":[{"id":1,"source":"s","kind":"k","sender":"s",)"
                                                  R"("sender_addr":"a","title":"t","snippet":"p","received_at":"r",)"
                                                  R"("importance_score":1,"status":"new","is_ad":false,)"
                                                  R"("ai_analyzed":false}],"total":1,"page":1,"page_size":20,)"
                                                  R"("has_more":false})"));
        server.on("GET", "/servers/overview", FakeReply::json(R"({"available":true})"));
        // The history list and the page behind it are separate answers, and each has its own case
        // in the first test.
        server.on("GET", "/reports/", FakeReply::json(R"([{"period":"daily","key":"k","generated_at":"g"}])"));
        server.on("GET", "/reports/daily/k", FakeReply::json("<p>amy</p>"));
    }
};

// For each store: load as amy, switch to bob, then back to amy. Bob must see nothing, neither in
// the store that amy used nor in a new one, and amy must find her data again without another load.
TEST_F(StoreSnapshotsTest, AnotherUserNeverSeesThem)
{
    struct Case {
        const char* name;
        // Returns a new object that the caller owns and wraps in a unique_ptr at once.
        std::function<StoreBase*(StoreContext)> make;
        // The task works on the store by reference, so the store has to live until the task has
        // been awaited.
        std::function<QCoro::Task<void>(StoreBase&)> load;
        std::function<bool(StoreBase&)> showsData;
    };
    const std::vector<Case> cases = {
        {"body", [](StoreContext c) -> StoreBase* { return new BodyStore(c); },
         [](StoreBase& s) { return static_cast<BodyStore&>(s).refresh(std::nullopt); },
         [](StoreBase& s) { return static_cast<BodyStore&>(s).overview().has_value(); }},
        {"deadlines", [](StoreContext c) -> StoreBase* { return new DDLStore(c); },
         [](StoreBase& s) { return static_cast<DDLStore&>(s).refresh(); },
         [](StoreBase& s) { return !static_cast<DDLStore&>(s).items().empty(); }},
        {"mail", [](StoreContext c) -> StoreBase* { return new MailStore(c); },
         [](StoreBase& s) { return static_cast<MailStore&>(s).refresh(); },
         [](StoreBase& s) { return !static_cast<MailStore&>(s).items().empty(); }},
        {"servers", [](StoreContext c) -> StoreBase* { return new ServersStore(c); },
         [](StoreBase& s) { return static_cast<ServersStore&>(s).refresh(); },
         [](StoreBase& s) { return static_cast<ServersStore&>(s).overview().has_value(); }},
        {"report history", [](StoreContext c) -> StoreBase* { return new ReportsStore(c); },
         [](StoreBase& s) { return static_cast<ReportsStore&>(s).refreshHistory(); },
         [](StoreBase& s) { return !static_cast<ReportsStore&>(s).historyItems().empty(); }},
        {"report page", [](StoreContext c) -> StoreBase* { return new ReportsStore(c); },
         [](StoreBase& s) -> QCoro::Task<void> {
             // This lambda is itself a coroutine. It captures nothing, so it doesn't depend on the
             // closure after it suspends, and period and key are locals kept in the coroutine's
             // frame for as long as load() runs.
             ReportsStore& reports = static_cast<ReportsStore&>(s);
             const QString period = QStringLiteral("daily");
             const QString key = QStringLiteral("k");
             // The reply isn't looked at, because the case is judged by what cachedHTML() returns
             // afterwards.
             [[maybe_unused]] StoreReply<QString> page = co_await reports.load(period, key, false);
         },
         [](StoreBase& s) {
             return static_cast<ReportsStore&>(s).cachedHTML(QStringLiteral("daily"), QStringLiteral("k")).has_value();
         }},
    };
    // The same context as amy's except for the user, so nothing but the account keeps the two
    // snapshots apart.
    StoreContext bob = context();
    bob.user = UserScope{QStringLiteral("bob"), 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StoreBase> store(c.make(context()));
        await(c.load(*store));
        // Without data at this point, the checks for bob would pass for nothing.
        ASSERT_TRUE(c.showsData(*store));

        store->resetForUser(UserScope{QStringLiteral("bob"), 1});
        EXPECT_FALSE(c.showsData(*store));
        // The temporary unique_ptr lives to the end of the full expression, so the store is still
        // there while it is checked.
        EXPECT_FALSE(c.showsData(*std::unique_ptr<StoreBase>(c.make(bob))));
        // No load follows, so what shows again has come from amy's snapshot.
        store->resetForUser(UserScope{QStringLiteral("amy"), 2});
        EXPECT_TRUE(c.showsData(*store));
    }
}

// Each case loads, sends a write whose answer is held, and meanwhile causes a save that includes
// the change already on screen. Then the write is refused with a 500. The change must vanish from
// the store and also from the snapshot, which a second store built from the same context proves.
TEST_F(StoreSnapshotsTest, AWriteRefusedAfterTheSnapshotTookItsChangeIsTakenOutOfIt)
{
    // The timer runs on the server, so a stop is a visible change, and a reload while the stop is
    // out would show it running if the pending write weren't kept on top.
    server.on("GET", "/time/current", FakeReply::json(R"({"active":true,"activity":"写代码"})"));
    server.on("GET", "/time/list", FakeReply::json("[]"));
    server.on("GET", "/time/categories", FakeReply::json("[]"));
    server.on("GET", "/finance/categories", FakeReply::json("[]"));
    // Two rows, because the case needs one to change and another to delete: 5 gets the refused
    // change, 9 the deletion that goes through.
    server.on("GET", "/finance/transactions",
              FakeReply::json(R"([{"id":9,"date":"2026-03-09","amount":-3,"description":"b"},)"
                              R"({"id":5,"date":"2026-03-08","amount":-12.5,"description":"a"}])"));
    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
    server.on("GET", "/finance/accounts", FakeReply::json("[]"));
    server.on("DELETE", "/finance/transactions/9", FakeReply::json(R"({"ok":true})"));
    server.on("PUT", "/body/targets",
              FakeReply::json(R"({"calorie_target_kcal":1500,"protein_target_g":1,"carb_target_g":1,)"
                              R"("fat_target_g":1,"step_target":3,"exercise_target_min":1})"));

    struct Case {
        const char* name;
        std::function<StoreBase*(StoreContext)> make;
        std::function<void(StoreBase&)> load;
        QByteArray method; //!< of the write, held, then refused
        QByteArray path;
        std::function<void(StoreBase&)> write;
        //! Meanwhile, what saves the snapshot with the write still shown: a load, or another write
        //! that goes through.
        std::function<void(StoreBase&)> meanwhile;
        // Must be false after the load, true while the write is out, and false again once it is
        // refused.
        std::function<bool(StoreBase&)> showsWrite;
    };
    // These helpers cast without a check, so a case must use the one that matches the store its
    // make function builds. They are captured by value and hold no state.
    const auto time = [](StoreBase& s) -> TimeStore& { return static_cast<TimeStore&>(s); };
    const auto finance = [](StoreBase& s) -> FinanceStore& { return static_cast<FinanceStore&>(s); };
    const auto body = [](StoreBase& s) -> BodyStore& { return static_cast<BodyStore&>(s); };
    const auto ddl = [](StoreBase& s) -> DDLStore& { return static_cast<DDLStore&>(s); };
    const auto mail = [](StoreBase& s) -> MailStore& { return static_cast<MailStore&>(s); };
    const std::vector<Case> cases = {
        {"timer stop", [](StoreContext c) -> StoreBase* { return new TimeStore(c); },
         [time](StoreBase& s) { await(time(s).refresh()); }, "POST", "/time/stop",
         [time](StoreBase& s) { time(s).stop(std::nullopt); }, [time](StoreBase& s) { await(time(s).refresh()); },
         [time](StoreBase& s) { return time(s).current() && !time(s).current()->active; }},
        {"transaction change", [](StoreContext c) -> StoreBase* { return new FinanceStore(c); },
         [finance](StoreBase& s) { await(finance(s).refreshAll()); }, "PUT", "/finance/transactions/5",
         [finance](StoreBase& s) {
             UpdateTransactionRequest change;
             change.description = QStringLiteral("改过的");
             // Awaiting here would never end: the answer is held until the gate opens, and that
             // happens after this function returns.
             detach(finance(s).updateTransaction(5, std::move(change)), "a refused change");
         },
         [finance](StoreBase& s) { ASSERT_TRUE(await(finance(s).deleteTransaction(9)).value); },
         [finance](StoreBase& s) {
             const std::vector<Transaction>& rows = finance(s).transactions();
             return std::any_of(rows.begin(), rows.end(),
                                [](const Transaction& t) { return t.desc == QStringLiteral("改过的"); });
         }},
        {"metric", [](StoreContext c) -> StoreBase* { return new BodyStore(c); },
         [body](StoreBase& s) { await(body(s).refresh(std::nullopt)); }, "POST", "/body/metrics",
         [body](StoreBase& s) {
             // The loaded metrics are empty, so having any latest weight means that this write is
             // shown.
             body(s).addMetric(CreateMetricRequest{QStringLiteral("2026-03-01"), QStringLiteral("weight_kg"), 72.9,
                                                   QStringLiteral("kg")});
         },
         [body](StoreBase& s) {
             // Goes to another endpoint than the held metric, so it can succeed in the meantime
             // and save the store with the metric still in it. A failing ASSERT in here leaves
             // just this lambda, not the test.
             BodyTargets targets = body(s).targets();
             targets.step_target = 2;
             body(s).saveTargets(targets);
             // The server's answer, 3, replaces the 2 shown at once.
             ASSERT_TRUE(waitUntil([&] { return body(s).targets().step_target == 3; }));
         },
         [body](StoreBase& s) { return body(s).latest(QStringLiteral("weight_kg")).has_value(); }},
        {"deadline done", [](StoreContext c) -> StoreBase* { return new DDLStore(c); },
         [ddl](StoreBase& s) { await(ddl(s).refresh()); }, "PATCH", "/ddl/manual-1",
         [ddl](StoreBase& s) { ddl(s).markDone(QStringLiteral("manual-1"), true); },
         [ddl](StoreBase& s) { await(ddl(s).refresh()); }, [ddl](StoreBase& s) { return !ddl(s).doneItems().empty(); }},
        {"mail status", [](StoreContext c) -> StoreBase* { return new MailStore(c); },
         [mail](StoreBase& s) { await(mail(s).refresh()); }, "POST", "/mail/1/status",
         [mail](StoreBase& s) { mail(s).setStatus(1, QStringLiteral("archived")); },
         [mail](StoreBase& s) { await(mail(s).refresh()); },
         [mail](StoreBase& s) {
             // The list is checked first, since front() on an empty one is undefined.
             return !mail(s).items().empty() && mail(s).items().front().status == QStringLiteral("archived");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A gate of its own per case, so opening one doesn't release the next write. It is
        // declared before the store and so outlives it.
        Gate gate;
        server.on(c.method, c.path, gate.hold(status(500)));
        std::unique_ptr<StoreBase> store(c.make(context()));
        c.load(*store);
        // Rules out that the loaded data already looks like the write.
        ASSERT_FALSE(c.showsWrite(*store));

        c.write(*store);
        // The write must have reached the server before the other save starts, or the two wouldn't
        // overlap.
        ASSERT_TRUE(waitUntil([&] { return received(c.method, c.path); }));
        c.meanwhile(*store);
        ASSERT_TRUE(c.showsWrite(*store)) << "still shown while the write is out";
        gate.open();
        // Waits for both: the change must be gone from the store, and no request may still be out
        // whose answer could alter the store or its snapshot during the check below.
        ASSERT_TRUE(waitUntil([&] { return !c.showsWrite(*store) && client.requestsInFlight() == 0; }));

        // Comes before the next store is built, so that the cache's outstanding jobs are done and
        // it reads the final snapshot, not an earlier one.
        WidgetCache::finishJobs();
        std::unique_ptr<StoreBase> next(c.make(context()));
        // The finance store restores its ledger after construction. Until then the list is empty
        // and the last check would pass without having seen the snapshot. For the other stores the
        // cast gives null and there is nothing to wait for.
        if (auto* ledger = dynamic_cast<FinanceStore*>(next.get())) {
            ASSERT_TRUE(waitUntil([&] { return !ledger->isRestoringLedger(); }));
        }
        EXPECT_FALSE(c.showsWrite(*next));
    }
}

} // namespace
} // namespace kovalt::test
