// SPDX-License-Identifier: MIT
// The time store brought up to date by GET /time/changes: what it holds after a merge is what a
// whole load gives, nothing changed is one request nobody hears of, and a backend without the
// route or a failure is handled as the whole refresh handles it.
#include "core/time/TimeStore.h"
#include "tests/core/store/StoreFixture.h"

#include <QSignalSpy>
#include <QUrlQuery>

#include <algorithm>
#include <map>

namespace kovalt::test {
namespace {

// Tests how the time store follows the server by cursor. The helpers at the top build the JSON of
// a whole answer or of a set of changes, and serveChanges() hands one out according to the cursor
// the store sends. Most tests take a store from storeAt(), already loaded up to cursor "c1", set
// new answers, call refreshIfChanged() and look at the held entries, the saved snapshot and the
// requests made. A wrong cursor gets a 409, so a mistake in following it shows up as an error or
// as missing data.
const QByteArray kIdleTimer = R"({"active":false})";
const QByteArray kRunningTimer = R"({"active":true,"activity":"写代码","start_time":"2026-03-10T08:00:00+11:00",)"
                                 R"("source":"app","updated_at":"2026-03-10T08:00:00+11:00"})";
const QByteArray kOneCategory = R"([{"id":7,"name":"深度工作","color":"#3366FF"}])";
const QByteArray kTwoCategories = R"([{"id":7,"name":"深度工作","color":"#3366FF"},{"id":8,"name":"散步"}])";

// The text is joined as it is, without escaping, so arguments must not contain quotes or
// backslashes. Date and start time matter most to the callers, since they decide where the entry
// belongs in the list.
QByteArray entryJson(std::int64_t id, const char* date, const char* start, const char* activity = "写代码")
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"date":")" + date + R"(","start_time":")" + start +
           R"(","activity":")" + activity + R"(","source":"app","confirmed":1})";
}

// The output starts with "[", so a size above 1 means an entry is already there and a comma is
// due. No entries give "[]".
QByteArray listJson(const std::vector<QByteArray>& entries)
{
    QByteArray out = "[";
    for (const QByteArray& e : entries)
        out += (out.size() > 1 ? "," : "") + e;
    return out + "]";
}

// Marked full, with nothing removed and the categories always present: such an answer replaces
// what the store holds instead of being merged into it.
QByteArray wholeAnswer(const QByteArray& cursor, const QByteArray& entries, const QByteArray& categories = kOneCategory,
                       const QByteArray& timer = kIdleTimer)
{
    return R"({"cursor":")" + cursor + R"(","full":true,"current":)" + timer + R"(,"entries":)" + entries +
           R"(,"removed":[],"categories":)" + categories + "}";
}

QByteArray changesAnswer(const QByteArray& cursor, const QByteArray& entries, const QByteArray& removed,
                         const QByteArray& categories = {}, const QByteArray& timer = kIdleTimer)
{
    QByteArray out = R"({"cursor":")" + cursor + R"(","full":false,"current":)" + timer + R"(,"entries":)" + entries +
                     R"(,"removed":)" + removed;
    // Left out altogether when no categories are given, which tells the store to keep those it
    // has. An empty list would be a different answer, namely that there are none.
    if (!categories.isEmpty())
        out += R"(,"categories":)" + categories;
    return out + "}";
}

//! The timer as its JSON: the record is not compared.
QByteArray timerText(const std::optional<TimeCurrent>& timer)
{
    // No timer becomes a word that is not a JSON object, so it can never equal an encoded timer,
    // not even an idle one.
    return timer ? encode(*timer) : QByteArray("none");
}

// Keeps the order of the entries, so comparing the result checks the sorting of the list as well
// as what is in it.
std::vector<std::int64_t> heldIds(const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

//! Entries 1..n, one a minute on one day, newest (largest id) first: the held list of a store.
std::vector<QByteArray> minuteEntries(int n)
{
    std::vector<QByteArray> out;
    for (int id = n; id >= 1; --id) {
        // The id is turned into a time of day: 1000 gives 16 hours and 40 minutes, "16:40". A
        // larger id is thus a later entry. Works up to 1439, after which the hour would pass 23.
        const QByteArray start = QStringLiteral("%1:%2").arg(id / 60, 2, 10, QChar(u'0')).arg(id % 60, 2, 10, QChar(u'0')).toUtf8();
        out.push_back(entryJson(id, "2026-03-01", start.constData()));
    }
    return out;
}

class TimeStoreChanges : public StoreTest {
protected:
    //! Answers GET /time/changes by the cursor asked with: `answers[since]`, 409 for any other.
    void serveChanges(std::map<QByteArray, QByteArray> answers)
    {
        // The handler keeps its own copy of the answers, so the caller's map may go. A later call
        // takes over from an earlier one, which is how tests switch to new answers between two
        // refreshes.
        server.on("GET", "/time/changes", [answers](const ReceivedRequest& r) {
            const QUrlQuery query(QString::fromUtf8(r.query));
            const auto found = answers.find(query.queryItemValue(QStringLiteral("since")).toUtf8());
            // An unexpected cursor is refused rather than answered with something harmless, so the
            // store ends up with an error that the test sees.
            return found == answers.end() ? FakeReply::json(R"({"detail":"unexpected cursor"})", 409)
                                          : FakeReply::json(found->second);
        });
    }
    //! A store holding `entries` as of cursor "c1".
    std::unique_ptr<TimeStore> storeAt(const QByteArray& entries, const QByteArray& categories = kOneCategory)
    {
        // A new store has no cursor and asks with an empty one, so the whole answer is filed under
        // the empty key.
        serveChanges({{"", wholeAnswer("c1", entries, categories)}});
        auto store = std::make_unique<TimeStore>(context());
        await(store->refreshIfChanged());
        EXPECT_FALSE(store->state().errorMessage);
        // The request of this first load is dropped from the log, so the counts in a test start at
        // zero.
        server.clearRequests();
        // Moves time on after the load, so a test can tell a new refresh time from the one set
        // here.
        clock.advance(60);
        return store;
    }
    std::optional<TimeStore::Snapshot> snapshot() const
    {
        // Reads back what the store saved, under the user and key the fixture's store writes to.
        // Empty if nothing was saved.
        return WidgetCache::loadSync<TimeStore::Snapshot>(QStringLiteral("amy"), QStringLiteral("time-store"));
    }
    std::vector<QByteArray> queriesTo(const QByteArray& path) const
    {
        // The raw query strings in order of arrival, so tests can compare the cursor and the limit
        // exactly as they were sent.
        std::vector<QByteArray> out;
        for (const ReceivedRequest& r : requestsTo("GET", path))
            out.push_back(r.query);
        return out;
    }
};

TEST_F(TimeStoreChanges, TheFirstAnswerIsWholeAndHeldAsARefreshHoldsIt)
{
    // Id 2 comes twice: the entry at 09:00 is first and stays, the one at 07:00 is dropped.
    // Keeping both would show as three ids below.
    serveChanges({{"", wholeAnswer("c1", listJson({entryJson(2, "2026-03-10", "09:00"), entryJson(1, "2026-03-10", "08:00"),
                                                   entryJson(2, "2026-03-10", "07:00", "重复")}),
                                   kOneCategory, kRunningTimer)}});
    TimeStore store(context());
    await(store.refreshIfChanged());

    // The first question carries an empty cursor instead of leaving the parameter out.
    EXPECT_EQ(queriesTo("/time/changes"), std::vector<QByteArray>{"limit=1000&since="});
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(heldIds(store.entries()), (std::vector<std::int64_t>{2, 1})) << "one entry per id, the first one";
    ASSERT_TRUE(store.current());
    EXPECT_TRUE(store.current()->active);
    EXPECT_EQ(store.categories().size(), 1u);
    EXPECT_EQ(store.state().lastRefreshedAt, clock.now());
    const auto saved = snapshot();
    ASSERT_TRUE(saved);
    // The saved copy has to match what is held, since a later start may show it before any answer
    // has come.
    EXPECT_EQ(saved->entries, store.entries());
    EXPECT_EQ(saved->categories, store.categories());
    EXPECT_EQ(timerText(saved->current), timerText(store.current()));
}

TEST_F(TimeStoreChanges, NothingChangedIsOneRequestThatNobodyHearsOf)
{
    auto store = storeAt(listJson({entryJson(2, "2026-03-10", "09:00"), entryJson(1, "2026-03-10", "08:00")}));
    const std::vector<TimeEntry> before = store->entries();
    // Attached after the first load, so its signals are not counted.
    QSignalSpy changed(store.get(), &StoreBase::changed);
    // Each answer sits under the cursor that the one before it handed out. A store that stayed at
    // "c1" would be answered again, so the query is checked as well.
    serveChanges({{"c1", changesAnswer("c2", "[]", "[]")}, {"c2", changesAnswer("c3", "[]", "[]")}});

    await(store->refreshIfChanged());
    EXPECT_EQ(queriesTo("/time/changes"), std::vector<QByteArray>{"limit=1000&since=c1"});
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(store->entries(), before);
    // The refresh time moves on although no signal is sent: the data was confirmed as current,
    // just not changed.
    EXPECT_EQ(store->state().lastRefreshedAt, clock.now());

    // The next question starts where this answer ended.
    await(store->refreshIfChanged());
    EXPECT_EQ(queriesTo("/time/changes").back(), "limit=1000&since=c2");
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(TimeStoreChanges, ChangesMergeIntoWhatAWholeLoadGives)
{
    // Newest first, by date and then by start time. The cases below rely on this order to say
    // where a changed entry ends up.
    const QByteArray held = listJson({entryJson(3, "2026-03-10", "10:00"), entryJson(2, "2026-03-10", "09:00"),
                                      entryJson(1, "2026-03-09", "08:00")});
    struct Case {
        const char* name;
        QByteArray answer;
        std::vector<std::int64_t> ids;
        // Null when entry 2 is expected to be gone, in which case its text is not looked at.
        const char* activityOf2;
        std::size_t categories;
        bool timerRuns;
    };
    // Places follow from date and time. Entry 2 moved to the 8th falls behind entry 1 on the 9th,
    // giving 3, 1, 2. Of two new entries, 8 on the 11th goes to the front, and 9 at 23:00 on the
    // 9th goes between 2 on the 10th and 1 at 08:00 on the 9th, giving 8, 3, 2, 9, 1. Removing the
    // unknown id 77 changes nothing and is no error.
    const Case cases[] = {
        {"an edited entry stays in its place", changesAnswer("c2", listJson({entryJson(2, "2026-03-10", "09:00", "改过")}), "[]"),
         {3, 2, 1}, "改过", 1, false},
        {"an entry moved to another day moves in the list",
         changesAnswer("c2", listJson({entryJson(2, "2026-03-08", "09:00")}), "[]"), {3, 1, 2}, "写代码", 1, false},
        {"a new entry goes where the list has it",
         changesAnswer("c2", listJson({entryJson(9, "2026-03-09", "23:00"), entryJson(8, "2026-03-11", "06:00")}), "[]"),
         {8, 3, 2, 9, 1}, "写代码", 1, false},
        {"a removed entry goes, an unknown removal is nothing", changesAnswer("c2", "[]", "[2,77]"), {3, 1}, nullptr, 1,
         false},
        {"changed categories come whole", changesAnswer("c2", "[]", "[]", kTwoCategories), {3, 2, 1}, "写代码", 2, false},
        {"the timer is the server's", changesAnswer("c2", "[]", "[]", {}, kRunningTimer), {3, 2, 1}, "写代码", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, loaded to "c1" again, so no case builds on the changes of the
        // one before.
        auto store = storeAt(held);
        QSignalSpy changed(store.get(), &StoreBase::changed);
        serveChanges({{"c1", c.answer}});

        await(store->refreshIfChanged());

        // One request shows that the result came from merging, not from loading the whole list
        // again.
        EXPECT_EQ(server.requestCount(), 1u);
        EXPECT_EQ(heldIds(store->entries()), c.ids);
        const auto two = std::find_if(store->entries().begin(), store->entries().end(),
                                      [](const TimeEntry& e) { return e.id == 2; });
        if (c.activityOf2) {
            ASSERT_NE(two, store->entries().end());
            EXPECT_EQ(two->activity, QString::fromUtf8(c.activityOf2));
        }
        EXPECT_EQ(store->categories().size(), c.categories);
        EXPECT_EQ(store->current()->active, c.timerRuns);
        // At least one, as the number of signals for one merge is not part of what is promised
        // here.
        EXPECT_GE(changed.count(), 1);
        EXPECT_FALSE(store->state().errorMessage);
        const auto saved = snapshot();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->entries, store->entries());
        EXPECT_EQ(saved->categories, store->categories());
        EXPECT_EQ(timerText(saved->current), timerText(store->current()));
    }
}

TEST_F(TimeStoreChanges, AFullListKeepsItsNewestThousand)
{
    // Exactly as many entries as the limit in the query, so the store cannot tell whether the
    // server holds older ones.
    const std::vector<QByteArray> thousand = minuteEntries(1000);
    struct Case {
        const char* name;
        QByteArray answer;
        std::vector<QByteArray> whole; //!< the whole answer the store must ask for; empty: none
        std::int64_t first, last;      //!< ids of the first and last entry held after
        std::size_t requests;
    };
    // The server's newest thousand once entry 1000 has left them: 999 down to an older entry 0.
    std::vector<QByteArray> afterRemoval = minuteEntries(999);
    // Entry 0 at 00:00 is a minute older than entry 1 and was beyond the limit before. It moves up
    // once entry 1000 has left, and the store cannot learn of it from the changes.
    afterRemoval.push_back(entryJson(0, "2026-03-01", "00:00"));
    // Adding can be settled locally: 1001 entries are cut back to 1000, entry 1 drops out and the
    // list ends at 2. Losing one cannot, as the place it frees may belong to an entry the store
    // has never seen. Moving entry 1000 back to 2020 is such a loss, since it now lies past the
    // end of the held list. Those cases take two requests, one for the changes and one with an
    // empty cursor.
    const Case cases[] = {
        {"a new entry pushes the oldest out", changesAnswer("c2", listJson({entryJson(1001, "2026-03-02", "00:00")}), "[]"),
         {}, 1001, 2, 1},
        // The server may hold an older entry that now belongs in the list: only a whole answer knows it.
        {"a removal asks for the whole list", changesAnswer("c2", "[]", "[1000]"), afterRemoval, 999, 0, 2},
        {"an entry moved past the end asks for the whole list",
         changesAnswer("c2", listJson({entryJson(1000, "2020-01-01", "00:00")}), "[]"), afterRemoval, 999, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = storeAt(listJson(thousand));
        ASSERT_EQ(store->entries().size(), 1000u);
        std::map<QByteArray, QByteArray> answers{{"c1", c.answer}};
        // The whole answer is offered just where it is needed. If the first case asked for it, the
        // 409 would leave an error message and the request count would be off.
        if (!c.whole.empty())
            answers[""] = wholeAnswer("c3", listJson(c.whole));
        serveChanges(answers);

        await(store->refreshIfChanged());

        EXPECT_EQ(server.requestCount(), c.requests);
        ASSERT_EQ(store->entries().size(), 1000u);
        // First and last id together with the size show where the list was cut, without comparing
        // a thousand entries one by one.
        EXPECT_EQ(store->entries().front().id, c.first);
        EXPECT_EQ(store->entries().back().id, c.last);
        EXPECT_FALSE(store->state().errorMessage);
        ASSERT_TRUE(snapshot());
        EXPECT_EQ(snapshot()->entries, store->entries());
    }
}

TEST_F(TimeStoreChanges, ABackendWithoutTheRouteGetsTheWholeRefresh)
{
    // The routes of the whole refresh are served and /time/changes is not, so everything held
    // afterwards must have come from these three.
    server.on("GET", "/time/current", FakeReply::json(kRunningTimer));
    server.on("GET", "/time/list", FakeReply::json(listJson({entryJson(1, "2026-03-10", "08:00")})));
    server.on("GET", "/time/categories", FakeReply::json(kTwoCategories));
    TimeStore store(context());

    await(store.refreshIfChanged());
    EXPECT_EQ(requestsTo("GET", "/time/changes").size(), 1u);
    // The fallback asks with the same limit of 1000 as the changes route, and for confirmed
    // entries.
    EXPECT_EQ(queriesTo("/time/list"), std::vector<QByteArray>{"confirmed=1&limit=1000"});
    EXPECT_EQ(heldIds(store.entries()), std::vector<std::int64_t>{1});
    EXPECT_EQ(store.categories().size(), 2u);
    EXPECT_TRUE(store.current()->active);
    EXPECT_FALSE(store.state().errorMessage);
    EXPECT_EQ(store.state().lastRefreshedAt, clock.now());

    // Known missing: not asked again.
    server.clearRequests();
    await(store.refreshIfChanged());
    EXPECT_FALSE(received("GET", "/time/changes"));
    // The three requests of the whole refresh and no fourth: the store remembers that the route is
    // missing instead of trying it before each refresh.
    EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(TimeStoreChanges, AFailureKeepsWhatIsHeldAndReportsAsTheWholeRefreshDoes)
{
    struct Case {
        const char* name;
        FakeReply reply;
        QString message;
        // The waits expected between retries. Empty means the failure is reported at once.
        std::vector<std::chrono::milliseconds> pauses;
        std::size_t authFailures;
    };
    using std::chrono::milliseconds;
    // A server error is tried again after 200, 800 and 2000 milliseconds before it is reported. A
    // refused token is not retried but calls the authentication callback once. The last answer
    // lacks the timer and the entries, so it cannot be decoded; its message is left empty here,
    // meaning that some message is expected but its wording is not checked.
    const Case cases[] = {
        {"a server error after its retries", status(500), QStringLiteral("服务端错误（500）— 稍后重试"),
         {milliseconds(200), milliseconds(800), milliseconds(2000)}, 0},
        {"a refused token", status(401), QStringLiteral("Bearer token 失效，请重新输入"), {}, 1},
        {"an answer that does not decode", FakeReply::json(R"({"cursor":"c2","full":false})"), QString(), {}, 0},
    };
    std::vector<AuthFailure> authFailures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = storeAt(listJson({entryJson(1, "2026-03-10", "08:00")}));
        // storeAt() loaded the store and then moved the clock on by 60 seconds, so this is the
        // time of the last good load.
        const QDateTime loadedAt = clock.now().addSecs(-60);
        const auto savedBefore = snapshot();
        store->setOnAuthFailure([&](const AuthFailure& f) { authFailures.push_back(f); });
        // Cleared after the store was loaded, so just what the failing refresh causes is counted.
        authFailures.clear();
        pauses.clear();
        server.on("GET", "/time/changes", c.reply);

        await(store->refreshIfChanged());

        ASSERT_TRUE(store->state().errorMessage);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(*store->state().errorMessage, c.message);
        }
        // A failed refresh must not look like a fresh one, so the time stays at the last good
        // load.
        EXPECT_EQ(store->state().lastRefreshedAt, loadedAt);
        EXPECT_EQ(heldIds(store->entries()), std::vector<std::int64_t>{1});
        ASSERT_TRUE(snapshot() && savedBefore);
        EXPECT_EQ(snapshot()->entries, savedBefore->entries);
        EXPECT_EQ(pauses, c.pauses);
        EXPECT_EQ(authFailures.size(), c.authFailures);
        EXPECT_FALSE(received("GET", "/time/list")) << "a failure is no reason to load everything";

        // The cursor stays: the next answer still starts from it, and clears the message.
        serveChanges({{"c1", changesAnswer("c2", "[]", "[]")}});
        await(store->refreshIfChanged());
        EXPECT_FALSE(store->state().errorMessage);
    }
}

TEST_F(TimeStoreChanges, AnotherUsersStoreStartsWithoutACursor)
{
    auto store = storeAt(listJson({entryJson(1, "2026-03-10", "08:00")}));
    // The cursor belongs to the first user's data. Carried over, it would fetch changes against a
    // list the new user never had.
    store->resetForUser(UserScope{QStringLiteral("bob"), 1});
    // Just the empty cursor is answered, so a store still sending "c1" would be refused and entry
    // 40 would not arrive.
    serveChanges({{"", wholeAnswer("b1", listJson({entryJson(40, "2026-03-10", "08:00")}))}});

    await(store->refreshIfChanged());
    EXPECT_EQ(queriesTo("/time/changes"), std::vector<QByteArray>{"limit=1000&since="});
    // The first user's entry 1 must be gone too; a merge instead of a replacement would leave it
    // beside 40.
    EXPECT_EQ(heldIds(store->entries()), std::vector<std::int64_t>{40});
}

} // namespace
} // namespace kovalt::test
