// SPDX-License-Identifier: MIT
// A refused body write is shown by the page that made it, and by no other: neither through the
// store's signal nor as the store's message when another page's reload ends.
#include "app/body/diet/BodyDietModel.h"
#include "app/body/fitness/BodyFitnessModel.h"
#include "app/body/metrics/BodyMetricsModel.h"
#include "tests/app/body/BodyPagesBackend.h"

#include <atomic>
#include <functional>
#include <memory>

namespace kovalt::test {
namespace {

const QString kLocked = QStringLiteral("记录已锁定");

enum class Page { Diet, Fitness, Metrics };

//! One page's model as the table drives it.
struct PageUnderTest {
    std::unique_ptr<QObject> model;
    std::function<std::optional<QString>()> message;
    std::function<void()> reload;
    //! What its reload asks first and what it asks beside or after it; none for a page whose
    //! reload is one refresh.
    QByteArray primary;
    QByteArray secondary;
};

class BodyStoreRefusedWrites : public BodyPagesBackend {
protected:
    //! The page's model over `s`; `changed` is told after each change of the page.
    PageUnderTest open(Page page, BodyStore& s, const std::function<void()>& changed)
    {
        PageUnderTest p;
        switch (page) {
        case Page::Diet: {
            auto* m = new BodyDietModel(s, screen());
            QObject::connect(m, &BodyDietModel::changed, m, changed);
            p = {std::unique_ptr<QObject>(m), [m] { return m->errorText(); }, [m] { m->retry(); }, "/body/diet",
                 "/body/diet/dashboard"};
            break;
        }
        case Page::Fitness: {
            auto* m = new BodyFitnessModel(s, screen());
            QObject::connect(m, &BodyFitnessModel::changed, m, changed);
            p = {std::unique_ptr<QObject>(m), [m] { return m->errorText(); }, [m] { m->reload(); }, "/body/fitness",
                 "/body/fitness/summary"};
            break;
        }
        case Page::Metrics: {
            auto* m = new BodyMetricsModel(s, screen());
            QObject::connect(m, &BodyMetricsModel::changed, m, changed);
            p = {std::unique_ptr<QObject>(m), [m] { return m->statusError(); }, [m] { m->reload(); }, {}, {}};
            break;
        }
        }
        return p;
    }
};

TEST_F(BodyStoreRefusedWrites, OnlyThePageThatMadeTheWriteShowsItsRefusal)
{
    struct Case {
        const char* name;
        Page page;
        QByteArray method;
        QByteArray path;
        std::function<void(BodyStore&)> write;
        bool shown;
    };
    const auto deleteMeal = [](BodyStore& s) { s.deleteDiet(97, kToday); };
    // Of a day the store does not hold: the server answers before anything is shown.
    const auto addMealOfAnotherDay = [](BodyStore& s) {
        s.addDiet({QStringLiteral("2026-03-07"), QStringLiteral("lunch"), QStringLiteral("面"), std::nullopt, 450});
    };
    const auto deleteWorkout = [](BodyStore& s) { s.deleteFitness(11, kToday); };
    const auto addWeight = [](BodyStore& s) {
        s.addMetric({kToday, QStringLiteral("weight_kg"), 71, QStringLiteral("kg")});
    };
    const Case cases[] = {
        {"a meal deleted on the diet page", Page::Diet, "DELETE", "/body/diet/97", deleteMeal, true},
        {"a meal of a day not held, on the diet page", Page::Diet, "POST", "/body/diet", addMealOfAnotherDay, true},
        {"a workout, seen from the diet page", Page::Diet, "DELETE", "/body/fitness/11", deleteWorkout, false},
        {"a weight, seen from the diet page", Page::Diet, "POST", "/body/metrics", addWeight, false},
        {"a workout deleted on the fitness page", Page::Fitness, "DELETE", "/body/fitness/11", deleteWorkout, true},
        {"a meal, seen from the fitness page", Page::Fitness, "DELETE", "/body/diet/97", deleteMeal, false},
        {"a meal of a day not held, seen from the fitness page", Page::Fitness, "POST", "/body/diet", addMealOfAnotherDay,
         false},
        {"a weight added on the metrics page", Page::Metrics, "POST", "/body/metrics", addWeight, true},
        {"a meal, seen from the metrics page", Page::Metrics, "DELETE", "/body/diet/97", deleteMeal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.on("GET", "/body/diet", FakeReply::json(dietDay(Json::array({dietRow(97, "米饭", 300)}))));
        server.on("GET", "/body/diet/dashboard", FakeReply::json(R"({"detail":"not here"})", 404));
        server.on("GET", "/body/fitness", FakeReply::json(text(Json::array({workout(11, "跑步", 30)}))));
        server.on("GET", "/body/fitness/summary", FakeReply::json(summary(1)));
        server.on(c.method, c.path, FakeReply::json(R"({"detail":"记录已锁定"})", 500));
        BodyStore fresh(context());
        await(fresh.loadDiet(kToday));
        await(fresh.loadFitness(kMonday, QStringLiteral("2026-03-15")));
        bool everShown = false;
        PageUnderTest page;
        page = open(c.page, fresh, [&] { everShown = everShown || (page.message && page.message()); });
        page.reload();
        ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
        ASSERT_FALSE(page.message());

        // A reload of the page is under way: its first load answered, the rest held; the loads
        // of the reloads that the write starts are held too.
        Gate rest;
        Gate laterLoads;
        auto restAsked = std::make_shared<std::atomic<int>>(0);
        auto loadsHeld = std::make_shared<std::atomic<int>>(0);
        if (!page.secondary.isEmpty()) {
            const FakeReply besides = c.page == Page::Diet ? FakeReply::json(R"({"detail":"x"})", 404) : FakeReply::json(summary(1));
            // Only the first is held: the client has six connections to the server.
            server.on("GET", page.secondary, [restAsked, besides, wait = rest.hold(besides)](const ReceivedRequest& r) {
                return ++*restAsked == 1 ? wait(r) : besides;
            });
            page.reload();
            ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 1 && *restAsked == 1; }));
            const QByteArray loaded = c.page == Page::Diet ? dietDay(Json::array({dietRow(97, "米饭", 300)}))
                                                           : text(Json::array({workout(11, "跑步", 30)}));
            server.on("GET", page.primary, [loadsHeld, wait = laterLoads.hold(FakeReply::json(loaded))](const ReceivedRequest& r) {
                ++*loadsHeld;
                return wait(r);
            });
        }
        const auto out = [&](int n) { return client.requestsInFlight() == std::size_t(n); };

        c.write(fresh);
        ASSERT_TRUE(waitUntil([&] { return received(c.method, c.path) && out(int(!page.secondary.isEmpty()) + *loadsHeld); }));
        // The held reload ends while the loads of the later ones are held: the refusal may still
        // be the store's message.
        rest.open();
        ASSERT_TRUE(waitUntil([&] { return out(*loadsHeld); }));
        if (c.shown) {
            ASSERT_TRUE(page.message());
            EXPECT_TRUE(page.message()->contains(kLocked)) << page.message()->toStdString();
        } else {
            EXPECT_FALSE(page.message()) << page.message()->toStdString();
        }

        laterLoads.open();
        ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
        EXPECT_EQ(page.message().has_value(), c.shown);
        EXPECT_EQ(everShown, c.shown) << "a refusal of another page never showed here";
    }
}

} // namespace
} // namespace kovalt::test
