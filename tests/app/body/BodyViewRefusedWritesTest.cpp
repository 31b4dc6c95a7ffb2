// SPDX-License-Identifier: MIT
// The health section as the user moves through it over a scripted server: a meal, a workout or
// a metric added on its page, refused by the backend after the user went on to another page, is
// shown when its page comes back.
#include "app/body/BodySectionShell.h"
#include "app/body/BodyView.h"
#include "app/body/diet/BodyDietView.h"
#include "app/body/diet/DietEntryEditor.h"
#include "app/body/diet/DietWorkspaceSwitcher.h"
#include "app/body/fitness/BodyFitnessView.h"
#include "app/body/fitness/FitnessEntryEditor.h"
#include "app/body/metrics/BodyMetricsView.h"
#include "app/body/metrics/MetricEntryEditor.h"
#include "tests/app/body/BannerShows.h"
#include "tests/app/body/DietEditorDriver.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/Wait.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QUrlQuery>

#include <functional>

namespace kovalt::test::bodyrefusals {
namespace {

// Drives the whole body section through its real widgets and checks where a refused write turns
// up. The fixture scripts an empty but valid server and a fixed clock; each case then holds the
// answer to one POST behind a gate, adds an entry through the page's own editor and moves to
// another page before the gate opens. By then the first page has been destroyed, so the refusal
// has to be kept outside it until a new page of that kind is built. Requests in flight are the
// measure of progress throughout: a step goes on when their number equals the number deliberately
// held.
QTimeZone melbourne()
{
    return QTimeZone(QByteArrayLiteral("Australia/Melbourne"));
}

// Finds the shell, and with it the banner, behind whichever of the three pages is open. Another
// kind of page, or none, gives null.
BodySectionShell* shellOf(QWidget* page)
{
    if (auto* diet = qobject_cast<BodyDietView*>(page))
        return diet->shell();
    if (auto* fitness = qobject_cast<BodyFitnessView*>(page))
        return fitness->shell();
    if (auto* metrics = qobject_cast<BodyMetricsView*>(page))
        return metrics->shell();
    return nullptr;
}

class BodyViewRefusedWrites : public FakeBackendTest {
protected:
    // Answers the loads of the three pages with days that hold no meals or workouts, so that the
    // refusal scripted by a case is the message to look for.
    BodyViewRefusedWrites()
    {
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        // Noon in Melbourne on this day is 01:00 UTC on the same date, which is also when the
        // scripted weight was recorded. The zone is fixed so that the day does not depend on the
        // machine.
        clock.set(QDateTime(QDate(2026, 3, 4), QTime(12, 0), melbourne()));
        connectTo(server.baseUrl());
        // The reply repeats the date that was asked for, so whichever day the page loads gets an
        // empty day of its own.
        server.on("GET", "/body/diet", [](const ReceivedRequest& r) {
            const QString date = QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QStringLiteral("date"));
            return FakeReply::json(R"({"date":")" + date.toUtf8() +
                                   R"(","entries":[],"totals":{"calories_kcal":0,"protein_g":0,"carb_g":0,)"
                                   R"("fat_g":0,"fiber_g":0,"sodium_mg":0}})");
        });
        server.on("GET", "/body/diet/dashboard", FakeReply::json(R"({"detail":"not here"})", 404));
        server.on("GET", "/body/fitness", FakeReply::json("[]"));
        server.on("GET", "/body/fitness/summary", FakeReply::json(R"({"total_min":0,"total_count":0,"days":[],"by_type":[]})"));
        // The overview and the targets request share this text, so the two cannot disagree.
        const QByteArray targets = R"({"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,)"
                                   R"("fat_target_g":65,"step_target":8000,"exercise_target_min":30})";
        const QByteArray nothing = R"({"calories_kcal":0,"protein_g":0,"carb_g":0,"fat_g":0,"fiber_g":0,"sodium_mg":0})";
        server.on("GET", "/body/overview",
                  FakeReply::json(R"({"date":"2026-03-04","diet_totals":)" + nothing + R"(,"targets":)" + targets +
                                  R"(,"today_metrics":{},"today_fitness":[],"weight_series":[],)"
                                  R"("energy_balance":{"in_kcal":0,"out_kcal":0,"net_kcal":0}})"));
        server.on("GET", "/body/targets", FakeReply::json(targets));
        // A weight of 72 is already there, distinct from the 71 that the metrics case adds.
        server.on("GET", "/body/metrics/latest",
                  FakeReply::json(R"({"metrics":[{"id":7,"date":"2026-03-04","metric_type":"weight_kg","value":72,)"
                                  R"("unit":"kg","source":"manual","recorded_at":"2026-03-04T01:00:00Z"}],"as_of":"x"})"));
        server.on("GET", "/body/metrics/series", FakeReply::json(R"({"metric_type":"weight_kg","unit":"kg","points":[]})"));
    }
    // A failed ASSERT leaves a case with its section still alive. It is dropped here while the
    // app, client and server of the base class still exist.
    ~BodyViewRefusedWrites() override { section.reset(); }

    //! Shows `sub` as the shell does, the page left discarded at once; its loads are answered.
    void go(const QString& sub, std::size_t held = 0)
    {
        section->setSub(sub);
        // A page discarded with deleteLater would otherwise live until control returns to the
        // event loop. Delivering the deferred deletes now makes sure that nothing after this line
        // can still reach the old page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Waits for the new page's loads but not for requests held on purpose: with the POST
        // behind its gate the count settles at 1, not 0.
        EXPECT_TRUE(waitUntil([&] { return client->requestsInFlight() == held; }));
    }
    // The section must be showing one of the pages that shellOf() knows, since the result is
    // dereferenced.
    bool pageShows(const QString& text) const { return bannerShows(*shellOf(section->page()), text); }

    std::unique_ptr<BodyView> section;
};

TEST_F(BodyViewRefusedWrites, ARefusalAfterItsPageWasLeftIsShownWhenThePageComesBack)
{
    struct Case {
        const char* name;
        QString page;
        QString away;
        QByteArray path;
        FakeReply refusal;
        QString message;
        //! Adds through the page's sheet.
        std::function<void(QWidget*)> add;
        //! The user's next action on the page.
        std::function<void(QWidget*)> act;
    };
    // Each case pairs a page with a different one to go to, and has its own message, so that a
    // banner cannot be mistaken for that of another case. The refusals come with 422 and with 500.
    const Case cases[] = {
        {"a meal added on 饮食, refused while 健身 is shown", QStringLiteral("diet"), QStringLiteral("fitness"),
         "/body/diet", FakeReply::json(R"({"detail":"餐次无效"})", 422), QStringLiteral("餐次无效"),
         [](QWidget* page) {
             addMealByHand(qobject_cast<BodyDietView*>(page), QStringLiteral("牛肉面"), QStringLiteral("450"));
         },
         [](QWidget* page) { qobject_cast<BodyDietView*>(page)->switcher()->button(DietWorkspace::Plan)->click(); }},
        {"a workout added on 健身, refused while 饮食 is shown", QStringLiteral("fitness"), QStringLiteral("diet"),
         "/body/fitness", FakeReply::json(R"({"detail":"服务器忙"})", 500), QStringLiteral("服务器忙"),
         [](QWidget* page) {
             auto* v = qobject_cast<BodyFitnessView*>(page);
             QTest::mouseClick(v->addButton(), Qt::LeftButton);
             // The editor is awaited because the keys and clicks below need it visible.
             WAIT_TRUE(v->editor() && v->editor()->isVisible(), 5000);
             FitnessEntryEditor* e = v->editor();
             // A type is picked first, then the duration is typed, and the form is saved as a user
             // would do it.
             QTest::mouseClick(e->chips()[0], Qt::LeftButton);
             QTest::keyClicks(e->durationField(), QStringLiteral("30"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
             // The POST is still held at this point, so the editor closes without waiting for the
             // server's answer.
             WAIT_TRUE(!v->editor(), 5000);
         },
         [](QWidget* page) { QTest::mouseClick(qobject_cast<BodyFitnessView*>(page)->previousButton(), Qt::LeftButton); }},
        {"a weight added on 指标, refused while 饮食 is shown", QStringLiteral("metrics"), QStringLiteral("diet"),
         "/body/metrics", FakeReply::json(R"({"detail":"数值超出范围"})", 422), QStringLiteral("数值超出范围"),
         [](QWidget* page) {
             auto* v = qobject_cast<BodyMetricsView*>(page);
             // The entry button is not taken for granted when the page opens, so it is awaited
             // before the click.
             WAIT_TRUE(v->entryButton(), 5000);
             QTest::mouseClick(v->entryButton(), Qt::LeftButton);
             WAIT_TRUE(v->entryEditor() && v->entryEditor()->isVisible(), 5000);
             // Closing may delete the editor, which would leave a plain pointer dangling. The wait
             // below therefore accepts an editor that is gone as well as one that is hidden.
             QPointer<MetricEntryEditor> e = v->entryEditor();
             QTest::keyClicks(e->valueField(), QStringLiteral("71"));
             QTest::mouseClick(e->saveButton(), Qt::LeftButton);
             WAIT_TRUE(!e || !e->isVisible(), 5000);
         },
         [](QWidget* page) {
             auto* v = qobject_cast<BodyMetricsView*>(page);
             // Opening the editor is the action that counts. It is then rejected, so no second
             // weight is sent.
             QTest::mouseClick(v->entryButton(), Qt::LeftButton);
             if (v->entryEditor())
                 v->entryEditor()->reject();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        // The gate has to be in place before the entry is added, or the refusal could arrive while
        // its page is still open.
        server.on("POST", c.path, gate.hold(c.refusal));
        section = std::make_unique<BodyView>(*app, c.page, BodyScreenContext{&clock, melbourne()});
        section->resize(1100, 900);
        section->show();
        // The first loads must be finished, so that the held POST is later the one request in
        // flight.
        ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));

        c.add(section->page());
        // The page also loads with GET, in the diet and fitness cases from this same path, so the
        // method is compared too.
        ASSERT_TRUE(waitUntil([&] {
            for (const ReceivedRequest& r : server.requests())
                if (r.method == "POST" && r.path == c.path)
                    return true;
            return false;
        }));
        // The user goes on within the round trip; the page of the write is gone.
        QPointer<QWidget> left = section->page();
        go(c.away, 1);
        // Proves that the page which made the write is really gone, so the message seen later
        // cannot have been kept by it.
        ASSERT_FALSE(left);
        gate.open();
        ASSERT_TRUE(waitUntil([&] { return client->requestsInFlight() == 0; }));
        // The refusal has arrived by now, and the page on screen must not claim it.
        EXPECT_FALSE(pageShows(c.message)) << "another page's refusal";

        go(c.page);
        EXPECT_TRUE(pageShows(c.message)) << "the refusal waited for its page";

        // It stays until the user's next action there, and is not shown again.
        c.act(section->page());
        EXPECT_FALSE(pageShows(c.message));
        // Leaving and returning builds the page anew. A refusal that was merely hidden, not used
        // up, would appear again here.
        go(c.away);
        go(c.page);
        EXPECT_FALSE(pageShows(c.message)) << "shown once";
        // The view goes before the next case scripts the server again, and the request log is
        // emptied so that a POST of this case cannot satisfy the next one's wait.
        section.reset();
        server.clearRequests();
    }
}

} // namespace
} // namespace kovalt::test::bodyrefusals
