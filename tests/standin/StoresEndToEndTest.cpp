// SPDX-License-Identifier: MIT
// The body, deadline, mail, report and server stores against the stand-in, end to end.
#include "core/body/BodyStore.h"
#include "core/deadlines/DDLStore.h"
#include "core/mail/MailStore.h"
#include "core/reports/ReportsStore.h"
#include "core/servers/ServersStore.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"

namespace kovalt::standin::test {
namespace {

using kovalt::test::waitUntil;

// Drives the body, deadline, mail, report and server stores through the shared client and checks
// both what a store holds and what the backend answers. Stores are built from one context helper,
// so they share a client, a clock and by default the owner's scope. Operations that return a task
// are awaited with run; edits that return nothing are polled until their effect shows. The date
// below must be the day the backend takes as today, since a body refresh without a date is
// expected to answer with it.
const QString kStoresToday = QStringLiteral("2025-03-12");

class StoresEndToEndTest : public StandinClientFixture {
protected:
    void SetUp() override
    {
        StandinClientFixture::SetUp();
        actAs(QStringLiteral("owner"));
    }
    // Hands out plain pointers to the fixture's client and clock, so a store must not outlive the
    // test. The account sets only the store's scope; a test for another user calls actAs as well.
    StoreContext context(const char* account = "owner")
    {
        return StoreContext{client.get(), &clock, UserScope{QString::fromLatin1(account), 0}};
    }

    //! Polls `condition`, which may itself await the stand-in, until it holds (bounded).
    template <class F>
    bool eventually(F condition)
    {
        // 250 rounds of 20 ms make about five seconds of pauses, plus the time the condition
        // itself takes.
        for (int i = 0; i < 250; ++i) {
            if (condition())
                return true;
            // A condition that never holds turns waitUntil into a pause. The real condition is
            // called outside it because it may await too.
            waitUntil([] { return false; }, std::chrono::milliseconds(20));
        }
        // One last look, so a condition that came true during the final pause still counts.
        return condition();
    }

    kovalt::test::TestClock clock{pinnedNow()};
};

TEST_F(StoresEndToEndTest, ADietCardCommittedTwiceIsStoredOnce)
{
    BodyStore body(context());
    run(body.loadDiet(kStoresToday));
    ASSERT_TRUE(body.diet());
    // Counted before the commits, so the check holds whatever the day already contains.
    const std::size_t before = body.diet()->entries.size();

    const StoreReply<DietPendingCard> card = run(body.parseDietRecord(QStringLiteral("一碗米饭"), kStoresToday));
    ASSERT_TRUE(card.value) << card.error.value_or(QString()).toStdString();
    const StoreReply<DietEntry> first = run(body.commitDietPending(*card.value));
    const StoreReply<DietEntry> again = run(body.commitDietPending(*card.value)); // a repeat after a lost answer
    ASSERT_TRUE(first.value);
    ASSERT_TRUE(again.value);
    EXPECT_EQ(again.value->id, first.value->id);
    EXPECT_EQ(body.diet()->entries.size(), before + 1);
    // The version reaches 2 while the list grows by one, so it is not a count of stored entries.
    EXPECT_EQ(body.directBodyChangeVersion(), 2);
    // Nothing here calls refresh, so the overview must have come with the load or the commits.
    EXPECT_TRUE(body.overview());
    EXPECT_FALSE(body.state().errorMessage);
}

TEST_F(StoresEndToEndTest, BodyEditsReachTheBackend)
{
    BodyStore body(context());
    run(body.refresh(std::nullopt));
    ASSERT_TRUE(body.overview());
    EXPECT_EQ(body.overview()->date, kStoresToday);
    run(body.loadDiet(kStoresToday));

    CreateDietRequest add{kStoresToday, QStringLiteral("lunch"), QStringLiteral("测试面"), std::nullopt, 420};
    body.addDiet(add);
    // The name alone does not end the wait: the delete further down needs the positive id.
    ASSERT_TRUE(waitUntil([&] {
        const auto& e = body.diet()->entries;
        return !e.empty() && e.back().food_name == QStringLiteral("测试面") && e.back().id > 0;
    }));
    const std::int64_t id = body.diet()->entries.back().id;

    BodyTargets targets = body.targets();
    targets.step_target = 12345;
    body.saveTargets(targets);
    ASSERT_TRUE(waitUntil([&] { return body.targets().updated_at.has_value() && body.targets().step_target == 12345; }));

    const std::int64_t version = body.directBodyChangeVersion();
    body.deleteDiet(id, kStoresToday);
    // From version 5 this waits for 7. Stopping at 6 would let the reload below run before the
    // deletion is written and bring the row back.
    ASSERT_TRUE(waitUntil([&] { return body.directBodyChangeVersion() == version + 2; })); // shown, then written
    run(body.loadDiet(kStoresToday));
    for (const DietEntry& e : body.diet()->entries)
        EXPECT_NE(e.id, id);
    // Read through the client, past the store, to show that the save arrived.
    EXPECT_EQ(run(client->bodyTargets()).step_target, 12345);
    EXPECT_FALSE(body.state().errorMessage);
}

TEST_F(StoresEndToEndTest, DeadlinesAreCreatedUndoneAndGuarded)
{
    DDLStore ddl(context());
    run(ddl.refresh());
    ASSERT_FALSE(ddl.items().empty());

    ddl.addManual(QStringLiteral("端到端"), QStringLiteral("2025-03-20"), QStringLiteral("personal"));
    ASSERT_TRUE(waitUntil([&] {
        for (const DDLItem& i : ddl.items())
            if (i.title == QStringLiteral("端到端") && !i.id.startsWith(QStringLiteral("manual-temp-")))
                return true;
        return false;
    }));
    QString id;
    for (const DDLItem& i : ddl.items())
        if (i.title == QStringLiteral("端到端"))
            id = i.id;
    // Asks the backend on each call, not the store, and gives an empty string when the id is gone.
    // It awaits, hence the polling with eventually.
    auto serverStatus = [&] {
        for (const DDLItem& i : run(client->ddlList()))
            if (i.id == id)
                return i.status;
        return QString();
    };

    // Done, then undone from the offer.
    ddl.markDone(id, true);
    ASSERT_TRUE(eventually([&] { return serverStatus() == QStringLiteral("done"); }));
    ASSERT_TRUE(ddl.pendingUndo());
    // Uses the id from the offer: if the offer named another entry, the status polled next would
    // stay "done".
    ddl.markDone(ddl.pendingUndo()->id, false);
    ASSERT_TRUE(eventually([&] { return serverStatus() == QStringLiteral("open"); }));
    EXPECT_FALSE(ddl.pendingUndo());

    // An inbox deadline is not the user's to change: the store sends nothing, the backend refuses.
    ddl.deleteManual(QStringLiteral("inbox-canvas-101"));
    EXPECT_EQ(failure(client->ddlDelete(QStringLiteral("inbox-canvas-101"))).kind(), Kind::Forbidden);
    // Reloaded first, so the search below looks at the backend's list and not at what the store
    // held before the refused deletion.
    run(ddl.refresh());
    bool inboxKept = false;
    for (const DDLItem& i : ddl.items())
        inboxKept = inboxKept || i.id == QStringLiteral("inbox-canvas-101");
    EXPECT_TRUE(inboxKept);
}

TEST_F(StoresEndToEndTest, MailReportsAndServersLoad)
{
    MailStore mail(context());
    run(mail.refresh());
    ASSERT_FALSE(mail.items().empty());
    const std::int64_t id = mail.items()[0].id;
    mail.setStatus(id, QStringLiteral("archived"));
    ASSERT_TRUE(eventually([&] { return run(client->mailDetail(id)).status == QStringLiteral("archived"); }));
    run(mail.loadDetail(id));
    EXPECT_EQ(mail.detailCache().at(id).status, QStringLiteral("archived"));

    ReportsStore reports(context());
    const std::optional<QString> page = run(reports.load(QStringLiteral("daily"), QStringLiteral("2025-03-11"), true)).value;
    ASSERT_TRUE(page);
    run(reports.refreshHistory());
    EXPECT_FALSE(reports.historyItems().empty());
    // A key that would climb out of its report stays one escaped segment: not found, nothing else.
    const StoreReply<QString> escaped = run(reports.load(QStringLiteral("daily"), QStringLiteral("../../finance/categories"), false));
    EXPECT_FALSE(escaped.value);
    EXPECT_TRUE(escaped.error);
    EXPECT_TRUE(reports.state().errorMessage);
    // A new store that has loaded nothing finds the page, so it is kept beyond the one instance
    // that fetched it.
    EXPECT_EQ(ReportsStore(context()).cachedHTML(QStringLiteral("daily"), QStringLiteral("2025-03-11")), page);

    ServersStore owner(context());
    run(owner.refresh());
    ASSERT_TRUE(owner.overview());
    EXPECT_FALSE(owner.state().errorMessage);
    EXPECT_FALSE(owner.isProbing());

    // User and scope change together: actAs for the requests, the account name for the store.
    actAs(QStringLiteral("member"));
    ServersStore member(context("member"));
    run(member.refresh());
    ASSERT_TRUE(member.overview());
    EXPECT_FALSE(member.overview()->available);
    EXPECT_FALSE(ServersStore(context("member")).overview()); // an unavailable overview is not kept
}

} // namespace
} // namespace kovalt::standin::test
