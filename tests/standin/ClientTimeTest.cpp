// SPDX-License-Identifier: MIT
// The time log through the client: the running timer, entries, the confirmation queue, categories,
// the summary and the analysis.
#include "tests/standin/StandinClientFixture.h"

namespace kovalt::standin::test {
namespace {

class ClientTimeTest : public StandinClientFixture {
protected:
    // Finds an entry by its activity text and hands back a copy, so it outlives the day's list.
    // With two entries of the same activity the first listed wins, which is why the tests give
    // each entry its own text. An empty result means none matched.
    std::optional<TimeEntry> entryOn(const QString& date, const QString& activity)
    {
        const std::vector<TimeEntry> day = run(client->timeList(date, 100, 1));
        const auto it = std::find_if(day.begin(), day.end(), [&](const TimeEntry& e) { return e.activity == activity; });
        return it == day.end() ? std::nullopt : std::optional(*it);
    }
};

TEST_F(ClientTimeTest, AStartedAndStoppedTimerBecomesAConfirmedEntry)
{
    actAs(QStringLiteral("member"));
    EXPECT_FALSE(run(client->timeCurrent()).active);
    // The start time is given, so the length depends only on when the timer is stopped.
    run(client->timeStart(TimeStartRequest{QStringLiteral("写论文"), 2, std::nullopt, QStringLiteral("app"),
                                           QStringLiteral("2025-03-12T10:30:00+11:00")}));
    const TimeCurrent current = run(client->timeCurrent());
    EXPECT_TRUE(current.active);
    EXPECT_EQ(current.activity, QStringLiteral("写论文"));
    EXPECT_EQ(current.category_id, 2);
    EXPECT_EQ(current.source, QStringLiteral("app"));
    EXPECT_EQ(current.start_time, QStringLiteral("2025-03-12T10:30:00+11:00"));

    // No end time is sent, so the server's now ends the timer: from 10:30 to 12:00 is 90 minutes.
    const AnyDict stopped = run(client->timeStop(TimeStopRequest{QStringLiteral("写完第一节"), std::nullopt}));
    const AnyCodableValue& duration = stopped.at(QStringLiteral("duration_min"));
    // The stop reply is an untyped dictionary, so 90 may arrive as an integer or as a floating
    // number. Both are accepted, and a value of neither kind fails.
    EXPECT_TRUE(duration.integer() ? *duration.integer() == 90 : duration.number() && *duration.number() == 90);
    EXPECT_FALSE(run(client->timeCurrent()).active);
    const std::optional<TimeEntry> entry = entryOn(QStringLiteral("2025-03-12"), QStringLiteral("写论文"));
    ASSERT_TRUE(entry);
    // The running timer reports its start as a full timestamp with offset, while the stored entry
    // holds only the clock time of its day.
    EXPECT_EQ(entry->start_time, QStringLiteral("10:30"));
    EXPECT_EQ(entry->end_time, QStringLiteral("12:00"));
    EXPECT_EQ(entry->raw_note, QStringLiteral("写完第一节"));
    EXPECT_EQ(entry->confirmed, 1);
    EXPECT_EQ(failure(client->timeStop(TimeStopRequest{})).statusCode(), 400) << "nothing runs";

    run(client->timeStart(TimeStartRequest{QStringLiteral("读书"), std::nullopt, QStringLiteral("学习"), QStringLiteral("voice"),
                                           QStringLiteral("2025-03-12T08:00:00+11:00")}));
    EXPECT_EQ(run(client->timeCurrent()).category_id, 2) << "a category named instead of numbered";
    // Here the end is given and overrides the clock: 08:00 to 09:15 is 75 minutes.
    run(client->timeStop(TimeStopRequest{std::nullopt, QStringLiteral("2025-03-12T09:15:00+11:00")}));
    EXPECT_EQ(entryOn(QStringLiteral("2025-03-12"), QStringLiteral("读书"))->duration_min, 75);
    // The category is checked before a timer is created, so after this 422 there must still be no
    // active timer.
    const OrvaneAPIError unknown = failure(client->timeStart(TimeStartRequest{QStringLiteral("x"), 999, std::nullopt,
                                                                              QStringLiteral("app"), std::nullopt}));
    EXPECT_EQ(unknown.statusCode(), 422);
    EXPECT_FALSE(run(client->timeCurrent()).active) << "a refused start starts nothing";
}

TEST_F(ClientTimeTest, EntriesAreEnteredEditedAndDeleted)
{
    // An end earlier than the start is taken as the next day: 22:30 to midnight is 90 minutes,
    // plus 15 gives 105. The entry stays filed under the day it began, where the lookup below
    // finds it.
    const TimeManualResponse entered = run(client->timeManual(TimeManualRequest{
        QStringLiteral("2025-03-10"), QStringLiteral("22:30"), QStringLiteral("00:15"), QStringLiteral("补记的会"), 1,
        QStringLiteral("voice-backfill"), QStringLiteral("语音补记")}));
    EXPECT_DOUBLE_EQ(entered.duration_min, 105) << "an entry may run past midnight";
    std::optional<TimeEntry> entry = entryOn(QStringLiteral("2025-03-10"), QStringLiteral("补记的会"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->source, QStringLiteral("voice-backfill"));

    // Fields left unset keep their stored values. The start stays 22:30, so the new end of 23:00
    // makes the length 30 minutes, recomputed by the server.
    TimeEntryUpdateRequest edit;
    edit.end_time = QStringLiteral("23:00");
    edit.activity = QStringLiteral("改过的会");
    edit.category_id = 14;
    EXPECT_TRUE(run(client->timeUpdateEntry(entry->id, edit)).ok);
    // Fetched again under its new activity; the copy held so far still shows the values from
    // before the edit.
    entry = entryOn(QStringLiteral("2025-03-10"), QStringLiteral("改过的会"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->duration_min, 30);
    EXPECT_EQ(entry->category_id, 14);

    // Only the start is sent, yet it is refused because it equals the stored end of 23:00. The
    // check therefore has to run on the merged entry and not on the request alone.
    TimeEntryUpdateRequest bad;
    bad.start_time = QStringLiteral("23:00");
    EXPECT_EQ(failure(client->timeUpdateEntry(entry->id, bad)).statusCode(), 422) << "start and end may not coincide";
    EXPECT_EQ(entryOn(QStringLiteral("2025-03-10"), QStringLiteral("改过的会"))->start_time, QStringLiteral("22:30"));

    // The local copy keeps the id after the entry is gone, which lets the next calls show that
    // deleting or editing it again is NotFound.
    EXPECT_TRUE(run(client->timeDeleteEntry(entry->id)).ok);
    EXPECT_FALSE(entryOn(QStringLiteral("2025-03-10"), QStringLiteral("改过的会")));
    EXPECT_EQ(failure(client->timeDeleteEntry(entry->id)).kind(), Kind::NotFound);
    EXPECT_EQ(failure(client->timeUpdateEntry(entry->id, edit)).kind(), Kind::NotFound);
}

TEST_F(ClientTimeTest, CapturedSegmentsAreConfirmedAndMarked)
{
    const std::vector<TimeEntry> queue = run(client->timeListUnconfirmed());
    ASSERT_FALSE(queue.empty());
    // Ids are looked up by activity. at() throws when an expected segment is not in the queue, so
    // a change to the seeded data fails the test here instead of confirming a wrong id.
    std::map<QString, std::int64_t> ids;
    for (const TimeEntry& e : queue) {
        EXPECT_EQ(e.confirmed, 0);
        ids[e.activity] = e.id;
    }
    const TimeConfirmResponse first = run(client->timeConfirmEntry(ids.at(QStringLiteral("Xcode")), 1, std::nullopt));
    EXPECT_EQ(first.habit_learned, false);
    // The segment was captured as Visual Studio Code but is confirmed with Xcode as its text, and
    // so counts as the second Xcode in category 1. One confirmation alone did not make a habit.
    const TimeConfirmResponse second =
        run(client->timeConfirmEntry(ids.at(QStringLiteral("Visual Studio Code")), 1, QStringLiteral("Xcode")));
    EXPECT_EQ(second.habit_learned, true) << "the same app in the same category twice is a habit";
    const TimeConfirmResponse marked = run(client->timePatchRestQuality(ids.at(QStringLiteral("YouTube")), QStringLiteral("lost")));
    EXPECT_TRUE(marked.ok);
    EXPECT_FALSE(marked.habit_learned);
    EXPECT_EQ(failure(client->timePatchRestQuality(ids.at(QStringLiteral("YouTube")), QStringLiteral("meh"))).statusCode(), 422);
    // Two segments were confirmed. Marking the rest quality of the YouTube one does not confirm
    // it, so it is still waiting and the queue shrinks by two, not three.
    EXPECT_EQ(run(client->timeListUnconfirmed()).size(), queue.size() - 2);

    actAs(QStringLiteral("member"));
    // The segment is still unconfirmed, so NotFound comes from whose it is and not from its state.
    EXPECT_EQ(failure(client->timeConfirmEntry(ids.at(QStringLiteral("YouTube")), 1, std::nullopt)).kind(), Kind::NotFound)
        << "another person's segment";
}

TEST_F(ClientTimeTest, CategoriesAreCreatedRenamedDeletedAndRevived)
{
    const TimeCategoryCreateRequest meditation{QStringLiteral("冥想"), QStringLiteral("#22D3EE"), QString(), 100};
    const TimeCategoryCreateResponse created = run(client->timeCreateCategory(meditation));
    ASSERT_TRUE(created.id);
    EXPECT_FALSE(created.revived.value_or(false));
    // The same request a second time clashes with the live category of that name.
    EXPECT_EQ(failure(client->timeCreateCategory(meditation)).statusCode(), 409);
    // Only the name and the sort order are sent; the two empty fields are left alone.
    EXPECT_TRUE(run(client->timeUpdateCategory(*created.id, TimeCategoryUpdateRequest{QStringLiteral("静坐"), std::nullopt,
                                                                                        std::nullopt, 5})).ok);
    std::vector<TimeCategory> categories = run(client->timeCategories());
    auto it = std::find_if(categories.begin(), categories.end(), [&](const TimeCategory& c) { return c.id == *created.id; });
    ASSERT_NE(it, categories.end());
    EXPECT_EQ(it->name, QStringLiteral("静坐"));
    EXPECT_EQ(it->sort_order, 5);
    // Renaming is held to the same uniqueness as creating: this name already belongs to another
    // category.
    EXPECT_EQ(failure(client->timeUpdateCategory(*created.id, TimeCategoryUpdateRequest{QStringLiteral("工作"), std::nullopt,
                                                                                          std::nullopt, std::nullopt})).statusCode(), 409);

    EXPECT_TRUE(run(client->timeDeleteCategory(*created.id)).ok);
    categories = run(client->timeCategories());
    EXPECT_TRUE(std::none_of(categories.begin(), categories.end(), [&](const TimeCategory& c) { return c.id == *created.id; }));
    EXPECT_EQ(failure(client->timeDeleteCategory(*created.id)).kind(), Kind::NotFound);
    // The name to revive is the one held at deletion, after the rename, not the one it was created
    // with. The old id comes back, so a delete followed by a create does not produce a second
    // category.
    const TimeCategoryCreateResponse revived =
        run(client->timeCreateCategory(TimeCategoryCreateRequest{QStringLiteral("静坐"), QStringLiteral("#000000"), QString(), 100}));
    EXPECT_EQ(revived.id, created.id);
    EXPECT_EQ(revived.revived, true);

    actAs(QStringLiteral("member"));
    categories = run(client->timeCategories());
    EXPECT_TRUE(std::none_of(categories.begin(), categories.end(), [](const TimeCategory& c) { return c.name == QStringLiteral("静坐"); }))
        << "categories are per person";
}

TEST_F(ClientTimeTest, TheSummaryAndTheAnalysisCountTheConfirmedEntries)
{
    double minutes = 0;
    std::size_t count = 0;
    for (const QString& day : {QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11")})
        for (const TimeEntry& e : run(client->timeList(day, 100, 1))) {
            // An entry without a duration counts as zero minutes but still counts as an entry.
            minutes += e.duration_min.value_or(0);
            ++count;
        }
    // Without entries the comparisons below would hold trivially, with zero equal to zero.
    ASSERT_GT(count, 0u);
    // The summary counts each day the minutes inside it, so a range counts what its days count.
    const TimeSummary summary = run(client->timeSummary(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11")));
    double byDay = 0;
    for (const QString& day : {QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11")})
        byDay += run(client->timeSummary(day, day)).total_min;
    EXPECT_GT(summary.total_min, 0);
    EXPECT_DOUBLE_EQ(summary.total_min, byDay);
    ASSERT_EQ(summary.days.size(), 2u);
    // The totals per category must add up to the whole, so no minute is dropped or counted under
    // two categories.
    double byCategory = 0;
    for (const auto& c : summary.category_totals)
        byCategory += c.minutes;
    EXPECT_DOUBLE_EQ(byCategory, summary.total_min);

    const TimeAnalysis analysis = run(client->timeAnalysis(QStringLiteral("2025-03-10"), QStringLiteral("2025-03-11")));
    EXPECT_EQ(analysis.count, std::int64_t(count));
    EXPECT_EQ(analysis.entries.size(), count);
    // The analysis works in whole minutes, so each entry may be off by up to one. With four
    // entries the totals may differ by at most four minutes.
    EXPECT_NEAR(double(analysis.total_min), minutes, double(count)) << "whole minutes per entry";
    EXPECT_EQ(analysis.awake_min + analysis.sleep_min, analysis.total_min);
    ASSERT_EQ(analysis.daily.size(), 2u);
    // A range that ends before it starts is refused rather than answered as empty.
    EXPECT_EQ(failure(client->timeSummary(QStringLiteral("2025-03-11"), QStringLiteral("2025-03-10"))).statusCode(), 422);
}

} // namespace
} // namespace kovalt::standin::test
