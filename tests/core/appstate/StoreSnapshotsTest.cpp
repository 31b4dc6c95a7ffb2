// SPDX-License-Identifier: MIT
// Every store of this folder keeps its snapshot per account: another user never sees it, and the
// user who made it gets it back.
#include "core/body/BodyStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/mail/MailStore.h"
#include "core/reports/ReportsStore.h"
#include "core/servers/ServersStore.h"
#include "tests/core/store/StoreFixture.h"

#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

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
        server.on("GET", "/reports/", FakeReply::json(R"([{"period":"daily","key":"k","generated_at":"g"}])"));
        server.on("GET", "/reports/daily/k", FakeReply::json("<p>amy</p>"));
    }
};

TEST_F(StoreSnapshotsTest, AnotherUserNeverSeesThem)
{
    struct Case {
        const char* name;
        std::function<StoreBase*(StoreContext)> make;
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
             ReportsStore& reports = static_cast<ReportsStore&>(s);
             const QString period = QStringLiteral("daily");
             const QString key = QStringLiteral("k");
             [[maybe_unused]] StoreReply<QString> page = co_await reports.load(period, key, false);
         },
         [](StoreBase& s) {
             return static_cast<ReportsStore&>(s).cachedHTML(QStringLiteral("daily"), QStringLiteral("k")).has_value();
         }},
    };
    StoreContext bob = context();
    bob.user = UserScope{QStringLiteral("bob"), 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<StoreBase> store(c.make(context()));
        await(c.load(*store));
        ASSERT_TRUE(c.showsData(*store));

        store->resetForUser(UserScope{QStringLiteral("bob"), 1});
        EXPECT_FALSE(c.showsData(*store));
        EXPECT_FALSE(c.showsData(*std::unique_ptr<StoreBase>(c.make(bob))));
        store->resetForUser(UserScope{QStringLiteral("amy"), 2});
        EXPECT_TRUE(c.showsData(*store));
    }
}

} // namespace
} // namespace kovalt::test
