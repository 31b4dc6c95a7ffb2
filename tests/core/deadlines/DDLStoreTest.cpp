// SPDX-License-Identifier: MIT
// The deadline store against a fake server: marking done with its undo offer, the newest status
// write of an item winning, and manual deadlines shown at once and undone alone when refused.
#include "core/deadlines/DDLStore.h"
#include "tests/core/store/CreatesListed.h"
#include "tests/core/store/StoreFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

namespace kovalt::test {
namespace {

using std::chrono::milliseconds;

// Drives a deadline store through its public calls while a fake HTTP server decides when and how
// each reply arrives. Rows are built as JSON text, served as the list and loaded by a refresh; a
// test then sets a route for the write and compares the store's items with what it expects and
// what the server received. Where order matters, a Gate holds a reply back, so the store can be
// read before the answer lands. A second store built on the same context reads the saved snapshot
// without a refresh. Setting a route again replaces the earlier reply for that method and path.
QByteArray item(const char* id, const char* due, const char* status = "open", int daysLeft = 0,
                const char* title = nullptr)
{
    // The arguments are pasted in unescaped, so none may hold a quote or a backslash. Without a
    // title the id doubles as one, which later title checks count on, and the source is "manual"
    // even for ids that start with "inbox-".
    return R"({"id":")" + QByteArray(id) + R"(","title":")" + QByteArray(title ? title : id) +
           R"(","source":"manual","due_at":")" + due + R"(","kind":"assignment","status":")" + status +
           R"(","days_left":)" + QByteArray::number(daysLeft) + "}";
}

QByteArray list(std::initializer_list<QByteArray> items)
{
    QByteArray out;
    // The comma goes in only once `out` holds something, so one row gives no stray comma and no
    // rows give {"items":[]}.
    for (const QByteArray& i : items)
        out += (out.isEmpty() ? "" : ",") + i;
    return R"({"items":[)" + out + "]}";
}

std::vector<QString> idsOf(const std::vector<DDLItem>& items)
{
    std::vector<QString> out;
    for (const DDLItem& i : items)
        out.push_back(i.id);
    return out;
}

class DDLStoreTest : public StoreTest {
protected:
    //! Loads the list and gives the store's item with `id`.
    void load(std::initializer_list<QByteArray> items)
    {
        // Takes over the GET route for the rest of the test, so a later refresh without a new
        // route gets these same rows.
        server.on("GET", "/ddl", FakeReply::json(list(items)));
        await(store.refresh());
        // A failed ASSERT returns from load() only; the test that called it runs on.
        ASSERT_FALSE(store.state().errorMessage);
    }
    // Gives a pointer into the store's own list, or null for an unknown id. Look the item up again
    // after any call or wait that may change the list instead of keeping the pointer.
    const DDLItem* find(const QString& id) const
    {
        for (const DDLItem& i : store.items())
            if (i.id == id)
                return &i;
        return nullptr;
    }
    // A missing item gives a null string, which equals neither "open" nor "done", so a comparison
    // fails cleanly where a dereference would crash.
    QString statusOf(const char* id) const
    {
        const DDLItem* i = find(QString::fromLatin1(id));
        return i ? i->status : QString();
    }

    // Built after the StoreTest base, so context() can be called here, and destroyed before it.
    DDLStore store{context()};
};

TEST_F(DDLStoreTest, ARefreshKeepsTheRepliesOrderAndSeedsTheNextLaunch)
{
    load({item("manual-b", "2026-03-20"), item("manual-a", "2026-03-12", "done"), item("inbox-c", "2026-03-11", "waiting"),
          item("manual-d", "2026-03-11")});
    // The reply is not sorted by day: 20 March stays ahead of 11 March. Only openItems() orders
    // the rows.
    EXPECT_EQ(idsOf(store.items()), (std::vector<QString>{"manual-b", "manual-a", "inbox-c", "manual-d"}));
    // Any status but "done" counts as open; equal days keep the reply's order.
    EXPECT_EQ(idsOf(store.openItems()), (std::vector<QString>{"inbox-c", "manual-d", "manual-b"}));
    EXPECT_EQ(idsOf(store.doneItems()), std::vector<QString>{"manual-a"});

    // This store is never refreshed, so its items can only come from the snapshot the first one
    // saved. The time of the last refresh does not come back with them.
    DDLStore next(context());
    EXPECT_EQ(next.items(), store.items());
    EXPECT_FALSE(next.state().lastRefreshedAt);
}

TEST_F(DDLStoreTest, OnlyTheNewestUndoOfferEndsWithItsOwnTimer)
{
    load({item("manual-a", "2026-03-20", "open", 0, "论文"), item("manual-b", "2026-03-21")});
    server.on("PATCH", "/ddl/manual-a", FakeReply::json(item("manual-a", "2026-03-20", "done")));
    server.on("PATCH", "/ddl/manual-b", FakeReply::json(item("manual-b", "2026-03-21", "done")));

    // A's offer gets 50 ms and B's gets 60 s, so within the 300 ms wait below only A's timer can
    // run out. With equal windows B's own timer would end its offer and the test could not tell
    // the two apart.
    store.setUndoWindow(milliseconds(50));
    store.markDone(QStringLiteral("manual-a"), true);
    ASSERT_TRUE(store.pendingUndo());
    // The offer carries the item's title, not its id, and the token counts offers: 1 for A here, 2
    // for B below.
    EXPECT_EQ(*store.pendingUndo(), (DDLStore::DDLUndo{"manual-a", "论文", 1}));
    EXPECT_EQ(statusOf("manual-a"), QStringLiteral("done"));
    store.setUndoWindow(std::chrono::seconds(60));
    store.markDone(QStringLiteral("manual-b"), true);
    EXPECT_EQ(store.pendingUndo()->id, QStringLiteral("manual-b"));
    EXPECT_EQ(store.pendingUndo()->token, 2);
    // A's timer runs out and leaves B's offer alone.
    EXPECT_FALSE(waitUntil([&] { return !store.pendingUndo(); }, milliseconds(300)));

    // Reopening any item ends the offer; an unknown id changes nothing.
    store.markDone(QStringLiteral("manual-a"), false);
    EXPECT_FALSE(store.pendingUndo());
    store.markDone(QStringLiteral("manual-zz"), true);
    EXPECT_FALSE(store.pendingUndo());
    EXPECT_FALSE(received("PATCH", "/ddl/manual-zz"));

    // The store would count 12 days from 9 March to 21 March, so a 42 can only come from the
    // server's reply and shows that it replaced the item.
    server.on("PATCH", "/ddl/manual-b", FakeReply::json(item("manual-b", "2026-03-21", "done", 42)));
    store.setUndoWindow(milliseconds(50));
    store.markDone(QStringLiteral("manual-b"), true);
    EXPECT_TRUE(waitUntil([&] { return !store.pendingUndo() && find(QStringLiteral("manual-b"))->days_left == 42; }));
}

TEST_F(DDLStoreTest, AnUndoSupersededByANewerWriteAppliesNothing)
{
    // The first write's answer comes after the undo has already been answered, once as a success
    // and once as a failure. Neither may touch the item.
    struct Case {
        const char* name;
        FakeReply olderReply;
    };
    const std::vector<Case> cases = {
        {"older write succeeds late", FakeReply::json(item("manual-a", "2026-03-20", "done", 11))},
        {"older write fails late", status(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        load({item("manual-a", "2026-03-20")});
        Gate gate;
        server.on("PATCH", "/ddl/manual-a", [&, held = gate.hold(c.olderReply)](const ReceivedRequest& r) {
            // Both writes go to the same path, so the exact bytes of the body pick the reply:
            // "done" waits at the gate, "open" is answered at once with 22 days.
            if (r.body == R"({"status":"done"})")
                return held(r);
            return FakeReply::json(item("manual-a", "2026-03-20", "open", 22));
        });

        store.markDone(QStringLiteral("manual-a"), true);
        // The older write has to be at the server before the undo is sent, so that there is an
        // answer still under way for the newer write to overtake.
        ASSERT_TRUE(waitUntil([&] { return received("PATCH", "/ddl/manual-a"); }));
        store.markDone(QStringLiteral("manual-a"), false); // the undo
        ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("manual-a"))->days_left == 22; }));

        gate.open();
        ASSERT_TRUE(waitUntil([&] { return requestsTo("PATCH", "/ddl/manual-a").size() == 2; }));
        // The wait is meant to time out. A late success that was applied would turn the status to
        // "done", and a late 500 that was reported would set the message, so either one ends the
        // wait early and fails the test.
        EXPECT_FALSE(waitUntil([&] { return statusOf("manual-a") != QStringLiteral("open") || store.state().errorMessage; },
                               milliseconds(300)));
        EXPECT_FALSE(store.pendingUndo());
        // The snapshot has to agree as well, or the next launch would show the item as done.
        EXPECT_EQ(DDLStore(context()).items()[0].status, QStringLiteral("open"));
    }
}

TEST_F(DDLStoreTest, ARefusedStatusWriteUndoesOnlyThatItem)
{
    load({item("manual-a", "2026-03-20"), item("manual-b", "2026-03-21", "done"), item("manual-c", "2026-03-22", "done")});
    Gate gate;
    // A's refusal is held until B's write has been applied. Putting back a copy of the whole list
    // from before A's write would then turn B to "done" again, so only a rollback of the single
    // item passes.
    server.on("PATCH", "/ddl/manual-a", gate.hold(status(500)));
    server.on("PATCH", "/ddl/manual-b", FakeReply::json(item("manual-b", "2026-03-21", "open", 5)));

    store.markDone(QStringLiteral("manual-a"), true);
    store.markDone(QStringLiteral("manual-b"), false);
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("manual-b"))->days_left == 5; }));
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_EQ(statusOf("manual-a"), QStringLiteral("open"));
    EXPECT_EQ(statusOf("manual-b"), QStringLiteral("open")); // the write that worked stays
    EXPECT_FALSE(store.pendingUndo());

    // A reopening that fails: done again, and the offer is back.
    server.on("PATCH", "/ddl/manual-c", status(503));
    // manual-c was already done when it was loaded, so this store has made no offer for it so far.
    // The failed reopening makes a new one with the next token.
    const std::int64_t token = store.undoToken();
    store.markDone(QStringLiteral("manual-c"), false);
    // The event loop has not run since the call, so this is the store's own change, shown before
    // any answer.
    EXPECT_EQ(statusOf("manual-c"), QStringLiteral("open"));
    ASSERT_TRUE(waitUntil([&] { return statusOf("manual-c") == QStringLiteral("done"); }));
    ASSERT_TRUE(store.pendingUndo());
    EXPECT_EQ(store.pendingUndo()->id, QStringLiteral("manual-c"));
    EXPECT_EQ(store.pendingUndo()->token, token + 1);
    EXPECT_EQ(requestsTo("PATCH", "/ddl/manual-c").size(), 1u); // writes are not retried
}

TEST_F(DDLStoreTest, AManualDeadlineShowsInItsPlaceAtOnce)
{
    load({item("manual-a", "2026-03-20"), item("manual-b", "2026-03-01", "done"), item("manual-c", "2026-03-12")});
    Gate gate;
    server.on("POST", "/ddl", gate.hold(FakeReply::json(item("manual-new", "2026-03-12", "open", 3, "实验"))));

    store.addManual(QStringLiteral("实验"), QStringLiteral("2026-03-12"), QStringLiteral("exam"), QStringLiteral("物理"));
    // The whole list is sorted: open by due day (the new one after its equal), then done.
    ASSERT_EQ(store.items().size(), 4u);
    // Of the open items, manual-c and the new one share 12 March and manual-a has 20 March, so the
    // new one lands at index 1. manual-b has the earliest day but is done, so it comes last.
    const DDLItem temp = store.items()[1];
    EXPECT_TRUE(temp.id.startsWith(QStringLiteral("manual-temp-")));
    // mid(12) skips the 12 characters of "manual-temp-"; upper-casing the 36 that remain must
    // change nothing.
    EXPECT_EQ(temp.id.mid(12), temp.id.mid(12).toUpper());
    EXPECT_EQ(temp.id.size(), 12 + 36);
    EXPECT_EQ(idsOf(store.items()), (std::vector<QString>{"manual-c", temp.id, "manual-a", "manual-b"}));
    // The server's reply is still held, so the 3 is the store's own count, 12 March less 9 March.
    EXPECT_EQ(temp.days_left, 3); // today is 2026-03-09 where the device is
    EXPECT_EQ(temp.status, QStringLiteral("open"));
    EXPECT_EQ(temp.source, QStringLiteral("manual"));

    ASSERT_TRUE(waitUntil([&] { return received("POST", "/ddl"); }));
    // Parsed objects are compared, so the order of the keys in the body does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(requestsTo("POST", "/ddl")[0].body).object(),
              QJsonDocument::fromJson(R"({"title":"实验","due_at":"2026-03-12","course":"物理","kind":"exam"})").object());
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("manual-new")); }));
    // The server's item takes the placeholder's index, and the count stays at four both here and
    // in the snapshot.
    EXPECT_EQ(store.items()[1].id, QStringLiteral("manual-new"));
    EXPECT_EQ(DDLStore(context()).items().size(), 4u);

    server.on("POST", "/ddl", status(500));
    store.addManual(QStringLiteral("x"), QStringLiteral("2026-03-30"), QStringLiteral("personal"));
    // Nothing has run the event loop since the call, so the refusal cannot have been applied yet
    // and the placeholder still counts as the fifth item.
    EXPECT_EQ(store.items().size(), 5u);
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_EQ(store.items().size(), 4u);
}

TEST_F(DDLStoreTest, OnlyManualDeadlinesAreEditedAndARefusalUndoesOnlyThatEdit)
{
    // manual-a is given the 11 days that the store itself counts from 9 March to 20 March, so
    // recomputing days_left after a title change gives the same number.
    load({item("inbox-1", "2026-03-15"), item("manual-a", "2026-03-20", "open", 11, "旧"), item("manual-b", "2026-03-25")});

    // This row differs from an editable one by its id alone, since item() gives it the source
    // "manual" too. It is therefore the id that keeps the store from editing or deleting it.
    store.updateManual(QStringLiteral("inbox-1"), QStringLiteral("改"));
    store.deleteManual(QStringLiteral("inbox-1"));
    store.deleteManual(QStringLiteral("manual-zz"));
    EXPECT_EQ(find(QStringLiteral("inbox-1"))->title, QStringLiteral("inbox-1"));
    EXPECT_EQ(store.items().size(), 3u);

    Gate gate;
    server.on("PATCH", "/ddl/manual-a", gate.hold(status(500)));
    server.on("DELETE", "/ddl/manual-b", FakeReply::json(R"({"ok":true})"));
    store.updateManual(QStringLiteral("manual-a"), QStringLiteral("新"));
    EXPECT_EQ(find(QStringLiteral("manual-a"))->title, QStringLiteral("新"));
    EXPECT_EQ(find(QStringLiteral("manual-a"))->days_left, 11); // recomputed from the same day
    store.deleteManual(QStringLiteral("manual-b"));
    ASSERT_TRUE(waitUntil([&] { return received("DELETE", "/ddl/manual-b") && received("PATCH", "/ddl/manual-a"); }));
    // Only the changed field is sent; the due day and the others stay out of the body.
    EXPECT_EQ(requestsTo("PATCH", "/ddl/manual-a")[0].body, R"({"title":"新"})");
    // The delete has ended: its success saved the list without the item.
    ASSERT_TRUE(waitUntil([&] { return DDLStore(context()).items().size() == 2; }));

    // The edit is refused only after the delete has gone through. Restoring the list as it was
    // before the edit would bring manual-b back.
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    EXPECT_EQ(find(QStringLiteral("manual-a"))->title, QStringLiteral("旧"));
    EXPECT_FALSE(find(QStringLiteral("manual-b"))); // the delete that worked stays
    // The waits above have run the event loop many times, so a request from the ignored inbox
    // calls would have been recorded by now.
    for (const ReceivedRequest& r : server.requests())
        EXPECT_FALSE(r.path.contains("inbox")) << r.target.toStdString();

    // A refused delete puts the item back where it was.
    server.on("DELETE", "/ddl/manual-a", status(403));
    store.deleteManual(QStringLiteral("manual-a"));
    // The item leaves the list before the server answers; the 403 then puts it back behind
    // inbox-1.
    EXPECT_EQ(idsOf(store.items()), std::vector<QString>{"inbox-1"});
    ASSERT_TRUE(waitUntil([&] { return store.items().size() == 2; }));
    EXPECT_EQ(idsOf(store.items()), (std::vector<QString>{"inbox-1", "manual-a"}));
}

TEST_F(DDLStoreTest, ARefusedEditLeavesANewerEditOfTheSameItem)
{
    load({item("manual-a", "2026-03-20", "open", 11, "旧")});
    Gate gate;
    std::atomic<int> patches{0};
    server.on("PATCH", "/ddl/manual-a", [&, held = gate.hold(status(500))](const ReceivedRequest& r) {
        // Both edits go to one path, so the order of arrival picks the reply: the first waits at
        // the gate for its 500, and later ones succeed at once.
        return ++patches == 1 ? held(r) : FakeReply::json(item("manual-a", "2026-03-20", "open", 11, "第二次"));
    });

    store.updateManual(QStringLiteral("manual-a"), QStringLiteral("第一次"));
    // The first edit must reach the server before the second is made, or the second could be
    // counted as number one and get the refusal.
    ASSERT_TRUE(waitUntil([&] { return received("PATCH", "/ddl/manual-a"); }));
    store.updateManual(QStringLiteral("manual-a"), QStringLiteral("第二次"));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("PATCH", "/ddl/manual-a").size() == 2; }));
    gate.open();
    // A refused edit is reported even when a newer edit has replaced it, whereas a status write
    // overtaken by a newer one ends without a message.
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    // The first edit's refusal does not take the item back to "旧" over the second edit.
    EXPECT_EQ(find(QStringLiteral("manual-a"))->title, QStringLiteral("第二次"));
}

TEST_F(DDLStoreTest, DaysLeftAndOrdering)
{
    struct Case {
        const char* day;
        std::int64_t days;
    };
    // Days count from 9 March 2026 and go negative for the past; 365 is right because no 29
    // February lies in that year. Text that is not a real, zero-padded day gives 0, so a 0 means
    // either today or unreadable.
    for (const Case& c : std::vector<Case>{{"2026-03-09", 0},
                                           {"2026-03-08", -1},
                                           {"2026-03-10", 1},
                                           {"2027-03-09", 365},
                                           {"2026-3-10", 0},
                                           {"2026-02-30", 0},
                                           {"soon", 0},
                                           {"", 0}})
        EXPECT_EQ(store.computeDaysLeft(QString::fromLatin1(c.day)), c.days) << c.day;

    // Sets just the fields these ordering cases vary and leaves the rest at their defaults.
    auto make = [](const char* id, const char* due, const char* status) {
        DDLItem i;
        i.id = QString::fromLatin1(id);
        i.due_at = QString::fromLatin1(due);
        i.status = QString::fromLatin1(status);
        return i;
    };
    // An open item goes ahead of a done one even when its day is later.
    EXPECT_EQ(idsOf(DDLStore::insertSorted(make("new", "2025-03-01", "open"), {make("d", "2025-01-01", "done")})),
              (std::vector<QString>{"new", "d"}));
    // Among equal days the inserted item goes behind those already there.
    EXPECT_EQ(idsOf(DDLStore::insertSorted(make("new", "2025-03-01", "open"),
                                           {make("x", "2025-03-01", "open"), make("y", "2025-03-01", "open")})),
              (std::vector<QString>{"x", "y", "new"}));
    // The given list is sorted as well, not just searched for a slot: z (May) and a (February)
    // change places. The status "later" is not "done", so z counts as open, and the new item comes
    // last despite its early day.
    EXPECT_EQ(idsOf(DDLStore::insertSorted(make("new", "2025-01-01", "done"),
                                           {make("z", "2025-05-01", "later"), make("a", "2025-02-01", "open")})),
              (std::vector<QString>{"a", "z", "new"}));
}

} // namespace
} // namespace kovalt::test

namespace kovalt::test {
namespace {

// The toast's "撤销" and a menu's "删除" hand the store an id that lives in the store's own state
// (the undo offer, the listed item), which the operation itself replaces before sending.
TEST_F(DDLStoreTest, AnIdReadFromTheStoresOwnStateSurvivesTheOperationThatResetsIt)
{
    load({item("manual-a", "2026-03-20", "open", 0, "论文"), item("manual-b", "2026-03-21")});
    server.on("PATCH", "/ddl/manual-a", FakeReply::json(item("manual-a", "2026-03-20", "done", 3)));
    {
        // A caller's copy that ends here leaves the offer as the id's only holder.
        const QString id = QString::fromLatin1("manual-") + QLatin1Char('a');
        // The id is joined at run time so that its characters live on the heap. Those of a
        // QStringLiteral are static data that outlive every holder, and a reference used after its
        // string was freed would go unnoticed.
        store.markDone(id, true);
    }
    // The server's copy replaces the listed item: the offer no longer shares its id with the list.
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("manual-a"))->days_left == 3; }));
    ASSERT_TRUE(store.pendingUndo());
    server.on("PATCH", "/ddl/manual-a", FakeReply::json(item("manual-a", "2026-03-20", "open", 3)));
    store.markDone(store.pendingUndo()->id, false); // within the offer's window
    EXPECT_FALSE(store.pendingUndo());
    EXPECT_EQ(statusOf("manual-a"), QStringLiteral("open"));
    // A second PATCH on this path shows that the id was still whole when the request was built,
    // although the offer it was read from had already been cleared.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("PATCH", "/ddl/manual-a").size() == 2; }));
    EXPECT_EQ(requestsTo("PATCH", "/ddl/manual-a")[1].body, R"({"status":"open"})");

    server.on("DELETE", "/ddl/manual-b", FakeReply::json(R"({"ok":true})"));
    // The argument refers to the id inside the very item that the call removes from the list.
    store.deleteManual(store.items().back().id);
    ASSERT_TRUE(waitUntil([&] { return received("DELETE", "/ddl/manual-b"); }));
    EXPECT_EQ(idsOf(store.items()), std::vector<QString>{"manual-a"});
    EXPECT_FALSE(store.state().errorMessage);
}

TEST_F(DDLStoreTest, PeekCoursesGivesTheListAsSentAndOnlyAMessageOnAnyFailure)
{
    int authFailures = 0;
    store.setOnAuthFailure([&](const AuthFailure&) { ++authFailures; });
    server.on("GET", "/ddl/courses", FakeReply::json(R"({"courses":["COMP1","MATH2","COMP1"]})"));
    // Duplicates stay and the order is the server's: COMP1 comes twice.
    EXPECT_EQ(await(store.peekCourses()).value, (std::optional<std::vector<QString>>{{"COMP1", "MATH2", "COMP1"}}));

    struct Case {
        const char* name;
        FakeReply reply;
    };
    // One case each for a server error, a rejected token and a reply that does not decode.
    const std::vector<Case> cases = {
        {"server error", status(500)},
        {"rejected token", status(401, "Not authenticated")},
        {"no courses key", FakeReply::json(R"({"names":[]})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/ddl/courses", c.reply);
        const StoreReply<std::vector<QString>> failed = await(store.peekCourses());
        EXPECT_EQ(failed.value, std::nullopt);
        EXPECT_TRUE(failed.error);
    }
    // Even the 401 does not reach the handler, and the store's own message stays empty: a failed
    // peek shows up only in the reply its caller gets.
    EXPECT_EQ(authFailures, 0);
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_EQ(requestsTo("GET", "/ddl/courses").size(), 4u); // asked once each, never retried
}

} // namespace
} // namespace kovalt::test

namespace kovalt::test {
namespace {

// A list asked for before a write went through, answered after it or while it is still out: the
// backend may have read its rows before the write landed.
class DDLStoreRefreshVsWrites : public DDLStoreTest {
protected:
    //! Starts a refresh whose answer, `listed`, waits at the gate.
    QCoro::Task<void> heldRefresh(Gate& gate, std::initializer_list<QByteArray> listed)
    {
        // load() has already asked for this path, so checking that a request was received would
        // pass at once. Waiting for the count to rise proves that this refresh is out before the
        // caller starts its write. The caller must open the gate before awaiting the returned
        // task, or the refresh cannot end.
        const std::size_t before = requestsTo("GET", "/ddl").size();
        server.on("GET", "/ddl", gate.hold(FakeReply::json(list(listed))));
        auto refreshing = store.refresh();
        EXPECT_TRUE(waitUntil([&] { return requestsTo("GET", "/ddl").size() > before; }));
        return refreshing;
    }
    // Counts by title because the id of a created deadline changes from the placeholder's to the
    // server's.
    std::size_t countTitled(const QString& title) const
    {
        return std::size_t(std::count_if(store.items().begin(), store.items().end(),
                                         [&](const DDLItem& i) { return i.title == title; }));
    }
};

TEST_F(DDLStoreRefreshVsWrites, AListAskedBeforeAWriteWentThroughKeepsTheWrite)
{
    const QByteArray a = item("manual-a", "2026-03-20", "open", 11, "旧");
    struct Case {
        const char* name;
        std::function<void(DDLStore&)> write;
        QByteArray method, path;
        QByteArray answer;
        // Checked right after the call, after each answer and at the end, so it has to hold for
        // the store's own change as well as for the server's copy. For the creation it also asks
        // that manual-a is still there.
        std::function<bool()> shown; // the write, as the store shows it
    };
    const std::vector<Case> cases = {
        {"tick", [](DDLStore& s) { s.markDone(QStringLiteral("manual-a"), true); }, "PATCH", "/ddl/manual-a",
         item("manual-a", "2026-03-20", "done", 11, "旧"), [&] { return statusOf("manual-a") == QStringLiteral("done"); }},
        {"edit", [](DDLStore& s) { s.updateManual(QStringLiteral("manual-a"), QStringLiteral("新")); }, "PATCH",
         "/ddl/manual-a", item("manual-a", "2026-03-20", "open", 11, "新"),
         [&] { return find(QStringLiteral("manual-a"))->title == QStringLiteral("新"); }},
        {"delete", [](DDLStore& s) { s.deleteManual(QStringLiteral("manual-a")); }, "DELETE", "/ddl/manual-a",
         R"({"ok":true})", [&] { return !find(QStringLiteral("manual-a")); }},
        {"create",
         [](DDLStore& s) { s.addManual(QStringLiteral("实验"), QStringLiteral("2026-03-12"), QStringLiteral("exam")); },
         "POST", "/ddl", item("manual-new", "2026-03-12", "open", 3, "实验"),
         [&] { return countTitled(QStringLiteral("实验")) == 1 && find(QStringLiteral("manual-a")); }},
    };
    // Each of the four writes runs in both orders of answering, eight runs in all.
    for (const bool writeAnsweredFirst : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (writeAnsweredFirst ? ", write answered first" : ", list answered first"));
            // Brings manual-a back after the run before, which may have ticked, renamed or deleted
            // it. No write is out at this point, so the list is taken whole.
            load({a});
            Gate listGate;
            Gate writeGate;
            auto refreshing = heldRefresh(listGate, {a});
            server.on(c.method, c.path, writeGate.hold(FakeReply::json(c.answer)));
            c.write(store);
            ASSERT_TRUE(c.shown());
            ASSERT_TRUE(waitUntil([&] { return received(c.method, c.path); }));
            if (writeAnsweredFirst) {
                writeGate.open();
                // One request left means that the write has been answered and only the list is
                // still out.
                ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 1; }));
                listGate.open();
                await(std::move(refreshing));
            } else {
                listGate.open();
                await(std::move(refreshing));
                // The list's row still shows the state before the write. Taking it here would
                // undo, until the write's answer, what the user has just done.
                EXPECT_TRUE(c.shown()) << "a write still out decides";
                writeGate.open();
                ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
            }
            EXPECT_TRUE(c.shown());
            EXPECT_FALSE(store.state().errorMessage);
            EXPECT_EQ(DDLStore(context()).items(), store.items()) << "the snapshot holds what is shown";
        }
    }

    // A list asked for after the writes is the backend's word.
    load({a});
    // The last run created manual-new; it goes because this list was asked for later and does not
    // hold it.
    EXPECT_EQ(idsOf(store.items()), std::vector<QString>{"manual-a"});
    EXPECT_EQ(statusOf("manual-a"), QStringLiteral("open"));
    EXPECT_EQ(find(QStringLiteral("manual-a"))->title, QStringLiteral("旧"));
}

TEST_F(DDLStoreRefreshVsWrites, ACreatedDeadlineAlreadyListedIsShownOnce)
{
    load({item("manual-a", "2026-03-20")});
    Gate createGate;
    server.on("POST", "/ddl", createGate.hold(FakeReply::json(item("manual-new", "2026-03-12", "open", 3, "实验"))));
    store.addManual(QStringLiteral("实验"), QStringLiteral("2026-03-12"), QStringLiteral("exam"));
    ASSERT_TRUE(waitUntil([&] { return received("POST", "/ddl"); }));
    // The backend lists the new deadline before the creation's answer is in.
    load({item("manual-a", "2026-03-20"), item("manual-new", "2026-03-12", "open", 3, "实验")});
    createGate.open();
    ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    // The list's row is the one that stays: manual-new sits behind manual-a as the reply had it,
    // though its day is earlier. The placeholder is gone and the creation's answer adds no second
    // copy.
    EXPECT_EQ(idsOf(store.items()), (std::vector<QString>{"manual-a", "manual-new"}));
    EXPECT_EQ(DDLStore(context()).items(), store.items());
}

TEST_F(DDLStoreRefreshVsWrites, ARefusedWriteLeavesTheListsWord)
{
    load({item("manual-a", "2026-03-20", "open", 11)});
    Gate listGate;
    // The loaded row has 11 days and the held one 12, so the number tells at the end whether the
    // list was taken.
    auto refreshing = heldRefresh(listGate, {item("manual-a", "2026-03-20", "open", 12)});
    server.on("PATCH", "/ddl/manual-a", status(500));
    store.markDone(QStringLiteral("manual-a"), true);
    // The refusal must be in before the list is released. A write that failed no longer shields
    // its item, so the list's row is then taken as it is.
    ASSERT_TRUE(waitUntil([&] { return store.state().errorMessage.has_value(); }));
    listGate.open();
    await(std::move(refreshing));
    EXPECT_EQ(statusOf("manual-a"), QStringLiteral("open"));
    EXPECT_EQ(find(QStringLiteral("manual-a"))->days_left, 12);
}

// Takes the store by value so that the coroutine's frame shares ownership until the refresh ends,
// even if the caller lets go sooner. A coroutine lambda would not do that with a capture, which
// lives in the lambda object and not in the frame.
QCoro::Task<void> refreshed(std::shared_ptr<DDLStore> s)
{
    auto refreshing = s->refresh();
    co_await std::move(refreshing);
}

TEST_F(DDLStoreRefreshVsWrites, ACreatedDeadlineListedBeforeItsAnswerIsShownOnce)
{
    CreatesListedRoutes routes;
    routes.listPath = "/ddl";
    routes.createPath = "/ddl";
    routes.listBody = [](const QJsonArray& rows) {
        return QJsonDocument(QJsonObject{{QStringLiteral("items"), rows}}).toJson(QJsonDocument::Compact);
    };
    routes.row = [](RowPart part) {
        const QByteArray p(part);
        // "twin" gets its own id but the same title and day as the default row; "other" differs in
        // title too.
        const char* id = p == "other" ? "manual-c" : p == "twin" ? "manual-b" : "manual-a";
        const QByteArray made = item(id, "2026-03-12", "open", 3, p == "other" ? "报告" : "实验");
        return QJsonDocument::fromJson(made).object();
    };
    // Plays the backend's part: keeps the posted fields and adds those a stored row has besides.
    // The 3 days match 12 March seen from 9 March.
    routes.stored = [](QJsonObject posted) {
        posted[QStringLiteral("id")] = QStringLiteral("manual-new");
        posted[QStringLiteral("source")] = QStringLiteral("manual");
        posted[QStringLiteral("status")] = QStringLiteral("open");
        posted[QStringLiteral("days_left")] = 3;
        return posted;
    };
    routes.open = [this] {
        auto s = std::make_shared<DDLStore>(context());
        const auto partOf = [](const QString& id) {
            // Turns the ids handed out by `row` and `stored` back into part names. An id outside
            // this table and without the placeholder's prefix is returned as it is, so an
            // unexpected row is visible in a failed comparison.
            static const std::map<QString, QString> parts{{QStringLiteral("manual-a"), QStringLiteral("shown")},
                                                         {QStringLiteral("manual-b"), QStringLiteral("twin")},
                                                         {QStringLiteral("manual-c"), QStringLiteral("other")},
                                                         {QStringLiteral("manual-new"), QStringLiteral("created")}};
            const auto found = parts.find(id);
            if (found != parts.end())
                return found->second;
            return id.startsWith(QStringLiteral("manual-temp-")) ? QStringLiteral("placeholder") : id;
        };
        // The creation repeats the title, day and kind of the "shown" and "twin" rows, so content
        // alone cannot tell the new deadline from them.
        return CreatesListedStore{
            s,
            [s] { s->addManual(QStringLiteral("实验"), QStringLiteral("2026-03-12"), QStringLiteral("assignment")); },
            [s] { return refreshed(s); },
            [s, partOf] {
                std::vector<QString> out;
                for (const DDLItem& i : s->items())
                    out.push_back(partOf(i.id));
                return out;
            }};
    };
    runCreatesListedCases(server, client, routes);
}

} // namespace
} // namespace kovalt::test
