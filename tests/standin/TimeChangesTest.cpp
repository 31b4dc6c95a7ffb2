// SPDX-License-Identifier: MIT
// The time log brought up to date by its changes: after each kind of write the stand-in answers
// only what it touched, and the time store merged with them holds what a whole load gives.
#include "core/time/TimeStore.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"

#include <algorithm>
#include <functional>

namespace kovalt::standin::test {
namespace {

// Checks that a store brought up to date from changes ends with the same entries, categories and
// timer as a load from scratch. A table pairs each write with what the changes should hold. For
// each row a new store loads, a cursor is taken, the write runs, and the changes since that cursor
// are checked before the store fetches them itself and is compared with the full lists. The rows
// run in order on one backend, so later rows see earlier writes. The second test covers cursors
// that must be answered with the whole log.
class TimeStoreChangesStandin : public StandinClientFixture {
protected:
    std::unique_ptr<TimeStore> timeStore()
    {
        return std::make_unique<TimeStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
    }
    //! What GET /time/list gives the store's full refresh.
    std::vector<TimeEntry> newestConfirmed(std::int64_t limit = TimeStore::kEntryListLimit)
    {
        // Callers compare this with the store's list by ==, so order counts as well as content.
        return dedupedByID(run(client->timeList(std::nullopt, limit, 1)));
    }
    // Only the cursor is wanted, so the request uses an empty cursor and 1, the smallest limit the
    // server accepts.
    QString cursorNow() { return run(client->timeChanges(QString(), 1)).cursor; }
    // Gives the front of the queue as it is now, so the row after the confirmation gets a
    // different segment. An empty queue fails the test and yields 0, because front() on an empty
    // vector is undefined.
    std::int64_t unconfirmedId()
    {
        const std::vector<TimeEntry> queue = run(client->timeListUnconfirmed());
        EXPECT_FALSE(queue.empty());
        return queue.empty() ? 0 : queue.front().id;
    }

    kovalt::test::TestClock clock{pinnedNow()};
};

//! The timer as its JSON: the record is not compared.
QByteArray timerText(const std::optional<TimeCurrent>& timer)
{
    // A missing timer becomes "none", which no JSON object equals, so two missing timers match and
    // a missing one never matches a real one.
    return timer ? encode(*timer) : QByteArray("none");
}

struct TimeWrite {
    const char* name;
    //! Writes through the client as the owner; `entries` is the owner's newest confirmed entries.
    std::function<void(OrvaneAPIClient&, const std::vector<TimeEntry>& entries)> write;
    std::size_t changed; //!< confirmed entries the changes hold
    // Counts entries that left the confirmed list: deleted ones, and ones that still exist but are
    // no longer confirmed.
    std::size_t removed;
    bool categories = false; //!< the changes hold the categories
};

TEST_F(TimeStoreChangesStandin, AfterEachWriteTheChangesMergeIntoTheWholeLoad)
{
    // The positions 0, 1 and 2 used by the writes refer to the list loaded afresh for that row,
    // not to the list before the first write.
    const TimeWrite writes[] = {
        {"nothing", [](OrvaneAPIClient&, const auto&) {}, 0, 0},
        {"a new entry",
         [this](OrvaneAPIClient& c, const auto&) {
             run(c.timeManual(TimeManualRequest{QStringLiteral("2026-03-09"), QStringLiteral("21:00"),
                                                QStringLiteral("22:00"), QStringLiteral("补记"), 1,
                                                QStringLiteral("manual"), std::nullopt}));
         },
         1, 0},
        {"an entry moved to an old day",
         [this](OrvaneAPIClient& c, const auto& entries) {
             // The entry stays confirmed, so it counts as changed and not as removed, yet the
             // merge must take it from the front of the list to where a 2019 date belongs.
             TimeEntryUpdateRequest move;
             move.date = QStringLiteral("2019-01-01");
             run(c.timeUpdateEntry(entries.at(0).id, move));
         },
         1, 0},
        {"a deleted entry", [this](OrvaneAPIClient& c, const auto& entries) { run(c.timeDeleteEntry(entries.at(1).id)); },
         0, 1},
        {"an entry no longer confirmed",
         [this](OrvaneAPIClient& c, const auto& entries) {
             TimeEntryUpdateRequest unconfirm;
             unconfirm.confirmed = 0;
             run(c.timeUpdateEntry(entries.at(2).id, unconfirm));
         },
         0, 1},
        {"a captured segment confirmed",
         [this](OrvaneAPIClient& c, const auto&) { run(c.timeConfirmEntry(unconfirmedId(), 1, std::nullopt)); }, 1, 0},
        {"a captured segment marked", // still unconfirmed: no copy holds it
         [this](OrvaneAPIClient& c, const auto&) { run(c.timePatchRestQuality(unconfirmedId(), QStringLiteral("lost"))); },
         0, 0},
        {"the timer started", // the timer comes with every answer
         [this](OrvaneAPIClient& c, const auto&) {
             run(c.timeStart(TimeStartRequest{QStringLiteral("写作"), 2, std::nullopt, QStringLiteral("app"), std::nullopt}));
         },
         0, 0},
        {"a renamed category",
         [this](OrvaneAPIClient& c, const auto&) {
             run(c.timeUpdateCategory(2, TimeCategoryUpdateRequest{QStringLiteral("自学"), std::nullopt, std::nullopt,
                                                                    std::nullopt}));
         },
         0, 0, true},
        {"another person's entry",
         [this](OrvaneAPIClient& c, const auto&) {
             // Writes as the other user, then switches back; otherwise the remaining reads of this
             // row would be the member's. The owner's changes must stay empty.
             actAs(QStringLiteral("member"));
             run(c.timeManual(TimeManualRequest{QStringLiteral("2026-03-09"), QStringLiteral("07:00"),
                                                QStringLiteral("08:00"), QStringLiteral("别人的"), std::nullopt,
                                                QStringLiteral("manual"), std::nullopt}));
             actAs(QStringLiteral("owner"));
         },
         0, 0},
    };
    for (const TimeWrite& w : writes) {
        SCOPED_TRACE(w.name);
        auto store = timeStore();
        run(store->refreshIfChanged());
        ASSERT_FALSE(store->state().errorMessage);
        // The writes index up to position 2, so three entries must be there.
        ASSERT_GE(store->entries().size(), 3u);
        EXPECT_EQ(store->entries(), newestConfirmed());
        // Taken just before the write, so the answer covers this row's write and none from earlier
        // rows.
        const QString cursor = cursorNow();
        w.write(*client, store->entries());

        // Asked through the client, so the store has not seen the write yet and must fetch it in
        // its own refresh below.
        const TimeChanges changes = run(client->timeChanges(cursor, TimeStore::kEntryListLimit));
        // A full answer would carry the whole log and prove nothing about merging.
        EXPECT_FALSE(changes.full);
        EXPECT_EQ(changes.entries.size(), w.changed);
        EXPECT_EQ(changes.removed.size(), w.removed);
        EXPECT_EQ(changes.categories.has_value(), w.categories);
        EXPECT_EQ(timerText(changes.current), timerText(run(client->timeCurrent())));

        run(store->refreshIfChanged());
        EXPECT_FALSE(store->state().errorMessage);
        EXPECT_EQ(store->entries(), newestConfirmed());
        EXPECT_EQ(store->categories(), run(client->timeCategories()));
        EXPECT_EQ(timerText(store->current()), timerText(run(client->timeCurrent())));
        // The row that starts the timer leaves it running; it is stopped here so the following
        // rows begin without one.
        if (store->current() && store->current()->active)
            run(client->timeStop(TimeStopRequest{}));
    }
}

TEST_F(TimeStoreChangesStandin, ACursorTheServerDoesNotKnowGetsTheWholeLog)
{
    const QString cursor = cursorNow();
    // The cursor has three parts joined by colons. Most of the cursors below replace one part and
    // keep the other two, so each part is tested by itself.
    const QStringList parts = cursor.split(u':');
    ASSERT_EQ(parts.size(), 3);
    actAs(QStringLiteral("member"));
    // Well formed and issued by this server, but for another user.
    const QString membersCursor = cursorNow();
    actAs(QStringLiteral("owner"));
    for (const QString& foreign : {QStringLiteral("0000000000000000:") + parts[1] + u':' + parts[2], membersCursor,
                                   parts[0] + u':' + parts[1] + QStringLiteral(":99999999"),
                                   parts[0] + u':' + parts[1] + QStringLiteral(":-1"),
                                   parts[0] + u':' + parts[1] + QStringLiteral(":1x"), QStringLiteral("garbage"), QString()}) {
        SCOPED_TRACE(foreign.toStdString());
        // The limit of 2 shows that even the whole log is cut to the limit asked for.
        for (const std::int64_t limit : {std::int64_t(2), TimeStore::kEntryListLimit}) {
            const TimeChanges changes = run(client->timeChanges(foreign, limit));
            EXPECT_TRUE(changes.full);
            EXPECT_EQ(changes.entries, newestConfirmed(limit));
            EXPECT_TRUE(changes.removed.empty());
            EXPECT_EQ(changes.categories, run(client->timeCategories()));
            EXPECT_EQ(timerText(changes.current), timerText(run(client->timeCurrent())));
            // Nothing has been written since the cursor was taken, so each answer must lead back
            // to that same one.
            EXPECT_EQ(changes.cursor, cursor);
        }
    }
    // The cursor is a good one here, so the refusal can only come from the limit.
    EXPECT_EQ(failure(client->timeChanges(cursor, 0)).statusCode(), 422) << "a limit below one";
}

} // namespace
} // namespace kovalt::standin::test
