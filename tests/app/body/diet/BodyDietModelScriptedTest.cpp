// SPDX-License-Identifier: MIT
// The diet page's model over a scripted server: a write held at the server while the page's own
// reload is answered, and a refused write of a day the store does not hold.
#include "app/body/diet/BodyDietModel.h"
#include "tests/app/body/BodyPagesBackend.h"

#include <atomic>
#include <functional>
#include <memory>
#include <set>

namespace kovalt::test {
namespace {

class BodyDietModelScripted : public BodyPagesBackend {
protected:
    bool idle(const BodyDietModel& model) const { return !model.loading() && client.requestsInFlight() == 0; }
};

std::optional<DietEntry> rowOf(const std::vector<DietEntry>& entries, std::int64_t id)
{
    for (const DietEntry& e : entries)
        if (e.id == id)
            return e;
    return std::nullopt;
}

TEST_F(BodyDietModelScripted, AWriteHeldAtTheServerStaysThroughThePagesReloads)
{
    const Json before = Json::array({dietRow(97, "米饭", 300), dietRow(98, "汤", 100)});
    struct Case {
        const char* name;
        QByteArray method;
        QByteArray path;
        std::function<void(BodyDietModel&, BodyStore&)> write;
        Json after;        //!< the day once the server has taken the write
        QByteArray answer; //!< the write's answer
        std::function<bool(const std::vector<DietEntry>&)> shows;
    };
    const std::vector<Case> cases = {
        {"add", "POST", "/body/diet",
         [](BodyDietModel&, BodyStore& s) {
             s.addDiet({kToday, QStringLiteral("dinner"), QStringLiteral("面"), std::nullopt, 450});
         },
         Json::array({dietRow(97, "米饭", 300), dietRow(98, "汤", 100), dietRow(99, "面", 450, "dinner")}),
         text(dietRow(99, "面", 450, "dinner")),
         [](const std::vector<DietEntry>& e) {
             return e.size() == 3 && rowOf(e, 97) && rowOf(e, 98) && e[2].food_name == QStringLiteral("面");
         }},
        {"edit", "PATCH", "/body/diet/97",
         [](BodyDietModel&, BodyStore& s) {
             UpdateDietRequest rename;
             rename.food_name = QStringLiteral("牛肉面");
             s.updateDiet(97, rename, kToday);
         },
         Json::array({dietRow(97, "牛肉面", 300), dietRow(98, "汤", 100)}), text(dietRow(97, "牛肉面", 300)),
         [](const std::vector<DietEntry>& e) {
             return e.size() == 2 && rowOf(e, 97) && rowOf(e, 97)->food_name == QStringLiteral("牛肉面");
         }},
        {"delete", "DELETE", "/body/diet/97",
         [](BodyDietModel& m, BodyStore&) { m.remove(*rowOf(m.viewedDay()->entries, 97)); },
         Json::array({dietRow(98, "汤", 100)}), R"({"ok":true})",
         [](const std::vector<DietEntry>& e) { return e.size() == 1 && rowOf(e, 98); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // The day lists the write once the server has taken it.
        auto taken = std::make_shared<std::atomic<bool>>(false);
        server.on("GET", "/body/diet", [taken, before, after = c.after](const ReceivedRequest&) {
            return FakeReply::json(dietDay(*taken ? after : before));
        });
        Gate gate;
        server.on(c.method, c.path, [taken, held = gate.hold(FakeReply::json(c.answer))](const ReceivedRequest& r) {
            FakeReply reply = held(r);
            *taken = true;
            return reply;
        });
        BodyStore fresh(context());
        BodyDietModel model(fresh, screen());
        model.appear();
        ASSERT_TRUE(waitUntil([&] { return idle(model) && model.viewedDay(); }));
        std::vector<std::vector<DietEntry>> seen;
        QObject::connect(&model, &BodyDietModel::changed, &model, [&] {
            if (const DietDay* day = model.viewedDay())
                seen.push_back(day->entries);
        });

        c.write(model, fresh);
        // The page reloads on the change at once; its reload is answered while the write is out.
        ASSERT_TRUE(waitUntil([&] { return count("GET", "/body/diet") >= 2 && client.requestsInFlight() == 1; }));
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return count("GET", "/body/diet") >= 3 && idle(model); }));

        ASSERT_FALSE(seen.empty());
        for (std::size_t i = 0; i < seen.size(); ++i)
            EXPECT_TRUE(c.shows(seen[i])) << "the page showed the write undone at its change " << i;
        ASSERT_TRUE(model.viewedDay());
        EXPECT_TRUE(c.shows(model.viewedDay()->entries));
        EXPECT_FALSE(model.errorText());
    }
}

TEST_F(BodyDietModelScripted, ARefusedWriteOfADayTheStoreDoesNotHoldIsShownHere)
{
    // The day does not load: the page offers its first meal while the store holds no day.
    server.on("GET", "/body/diet", FakeReply::json(R"({"detail":"not here"})", 404));
    BodyDietModel model(store, screen());
    model.appear();
    ASSERT_TRUE(waitUntil([&] { return idle(model) && model.errorText(); }));
    ASSERT_FALSE(model.holdsViewedDay());

    server.on("POST", "/body/diet", FakeReply::json(R"({"detail":"餐次无效"})", 422));
    model.userActed();
    store.addDiet({kToday, QStringLiteral("lunch"), QStringLiteral("面"), std::nullopt, 450});
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/body/diet") && idle(model); }));
    ASSERT_TRUE(model.errorText());
    EXPECT_TRUE(model.errorText()->contains(QStringLiteral("餐次无效"))) << model.errorText()->toStdString();

    model.userActed();
    EXPECT_FALSE(model.errorText() && model.errorText()->contains(QStringLiteral("餐次无效")));
}

} // namespace
} // namespace kovalt::test
