// SPDX-License-Identifier: MIT
#include "app/time/review/queue/TimeConfirmQueueModel.h"
#include "tests/app/time/ReviewModelFixtures.h"

#include <QSignalSpy>

namespace kovalt::test {
namespace {

using QueueScope = TimeConfirmQueueModel::QueueScope;
using Bucket = TimeConfirmQueueModel::HistoryDateBucket;

//! Today 2026-03-10: a confirmable single, a messaging pair, an offscreen run, a lone 3-minute
//! fragment, a 5-minute single and a replay of the first. History: yesterday, a later date and an
//! older one.
std::vector<TimeEntry> queueEntries()
{
    // The order matters: the first eight entries are those of 2026-03-10, and one test cuts the
    // list after them. Entry 11 repeats the date, times, activity and category of entry 1 and
    // comes later, which makes it the replay. Entry 23 has no minutes and therefore adds 0 to
    // sums.
    return {
        withCategory(seg(1, "2026-03-10", "08:00", "08:40", "Keynote", 40), 1),
        seg(2, "2026-03-10", "09:00", "09:10", "微信", 10),
        seg(3, "2026-03-10", "09:20", "09:30", "微信", 10),
        seg(4, "2026-03-10", "10:00", "10:30", "离屏", 30),
        seg(5, "2026-03-10", "10:30", "11:00", "离屏", 30),
        seg(6, "2026-03-10", "11:00", "11:03", "Xcode", 3),
        seg(10, "2026-03-10", "12:00", "12:05", "Pages", 5.0),
        withCategory(seg(11, "2026-03-10", "08:00", "08:40", "Keynote", 40), 1),
        withCategory(seg(20, "2026-03-09", "09:00", "09:20", "Word", 20), 1),
        seg(21, "2026-03-09", "13:00", "13:10", "离屏", 10),
        seg(22, "2026-03-12", "09:00", "09:30", "Keynote", 30),
        seg(23, "2026-03-04", "09:00", "09:30", "Notes"),
    };
}

// Gives each test a model that reads a clock the test controls. Entries, scope, selected date and
// capture health go in through setters; lists, groups and batches are then asked for and compared
// by id. Since results also depend on the clock, moving it can change them without another setter
// call.
class TimeConfirmQueueModelTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the model is ready although it is declared
    // further down. The categories give ids 1 and 7 their dimensions, work and leisure.
    TimeConfirmQueueModelTest() { model.setCategories({cat(1, "工作", "推进"), cat(7, "娱乐", "消遣")}); }

    // Must stay declared before the model, which keeps using the clock through the pointer it is
    // given: members are built in this order and destroyed in reverse.
    TestClock clock{reviewMorning()};
    TimeConfirmQueueModel model{&clock};
};

// An entry belongs to today when its date equals the clock's day in Melbourne. Any other date is
// history, even a later one such as 2026-03-12. Entries keep the order they were given in, while
// the dates are listed newest first.
TEST_F(TimeConfirmQueueModelTest, TodayIsMelbournesDayAndLaterDatesAreHistory)
{
    model.setPending(queueEntries());
    EXPECT_EQ(model.today(), QStringLiteral("2026-03-10"));
    EXPECT_EQ(idsOf(model.todayPending()), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 10, 11}));
    EXPECT_EQ(idsOf(model.historicalPending()), (std::vector<std::int64_t>{20, 21, 22, 23}));
    EXPECT_EQ(model.historicalDates(), texts({"2026-03-12", "2026-03-09", "2026-03-04"}));

    // 23:30 UTC is already the next morning in Melbourne: the values follow the clock.
    clock.set(QDateTime::fromString(QStringLiteral("2026-03-10T23:30:00Z"), Qt::ISODate));
    // Melbourne is at UTC+11 in March, so 23:30 UTC is 10:30 on the 11th. The entries of the 10th
    // now count as history without being set again.
    EXPECT_EQ(model.today(), QStringLiteral("2026-03-11"));
    EXPECT_TRUE(model.todayPending().empty());
    EXPECT_EQ(model.historicalDates(), texts({"2026-03-12", "2026-03-10", "2026-03-09", "2026-03-04"}));
}

// Of two identical captures the first in the list stays and the later one is the replay. The
// unique lists and sums leave it out, while the list of waiting entries still has it.
TEST_F(TimeConfirmQueueModelTest, UniqueListsDropOnlyTheLaterReplays)
{
    model.setPending(queueEntries());
    EXPECT_EQ(sortedIDs(model.duplicateSensorReplayIDsCache()), (std::vector<std::int64_t>{11}));
    EXPECT_EQ(idsOf(model.uniqueTodayPending()), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 10}));
    // 40 + 10 + 10 + 30 + 30 + 3 + 5. With the replay counted it would be 168.
    EXPECT_DOUBLE_EQ(model.uniqueTodayMinutes(), 128);
    // 20 + 10 + 30, and nothing for the entry without minutes.
    EXPECT_DOUBLE_EQ(model.uniqueHistoricalMinutes(), 60);
    // The replay is offered for deletion and still waits in today's scope, but has no card.
    EXPECT_EQ(idsOf(model.batchSkippableDuplicateReplays()), (std::vector<std::int64_t>{11}));
    EXPECT_EQ(idsOf(model.activePromptEntries()), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 10, 11}));
    // The lone 3-minute fragment has a card of its own: nothing else would let the user act on it.
    EXPECT_EQ(idsOf(model.visibleTodayPending()), (std::vector<std::int64_t>{1, 6, 10}));

    // Once the first capture is gone, its replay is a segment of its own.
    model.removeEntry(1);
    EXPECT_TRUE(model.duplicateSensorReplayIDsCache().empty());
    EXPECT_EQ(idsOf(model.visibleTodayPending()), (std::vector<std::int64_t>{6, 10, 11}));
}

// A selected date is used only while history has entries for it. Otherwise the newest history date
// takes over, so the scope does not point to an empty day as long as there is any history.
TEST_F(TimeConfirmQueueModelTest, TheActiveHistoryDateFallsBackToTheNewest)
{
    model.setPending(queueEntries());
    // Needed for the last check of the loop: in the history scope the prompt entries are those of
    // the active date instead of today's.
    model.setQueueScope(QueueScope::History);
    struct Case {
        const char* name;
        std::optional<QString> selected;
        const char* active;
        std::vector<std::int64_t> entries;
    };
    const std::vector<Case> cases = {
        {"nothing selected", std::nullopt, "2026-03-12", {22}},
        {"a date with entries", QStringLiteral("2026-03-09"), "2026-03-09", {20, 21}},
        {"a date without entries", QStringLiteral("2026-03-01"), "2026-03-12", {22}},
        {"today is no history date", QStringLiteral("2026-03-10"), "2026-03-12", {22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setSelectedHistoryDate(c.selected);
        EXPECT_EQ(model.activeHistoryDate(), QString::fromUtf8(c.active));
        // The allowed dates are a set with just the active date, so the other history dates stay
        // out of the batches.
        EXPECT_EQ(model.activeAllowedDates(), TimeDaySet{QString::fromUtf8(c.active)});
        EXPECT_EQ(idsOf(model.activeHistoricalPending()), c.entries);
        EXPECT_EQ(idsOf(model.activePromptEntries()), c.entries);
    }
}

// Each bucket holds date, number of entries and minutes. 2026-03-09 has two entries with 20 + 10
// minutes; the single entry of 2026-03-04 has no minutes, so it is counted with a sum of 0.
TEST_F(TimeConfirmQueueModelTest, BucketsCountAndSumEachHistoryDateNewestFirst)
{
    model.setPending(queueEntries());
    EXPECT_EQ(model.historyDateBuckets(), (std::vector<Bucket>{{QStringLiteral("2026-03-12"), 1, 30},
                                                               {QStringLiteral("2026-03-09"), 2, 30},
                                                               {QStringLiteral("2026-03-04"), 1, 0}}));
}

// With no history there is no date to fall back to, and the scope must come out empty rather than
// show today's entries.
TEST_F(TimeConfirmQueueModelTest, WithoutHistoryTheHistoryScopeHasNoDatesAndNoBatches)
{
    std::vector<TimeEntry> todayOnly = queueEntries();
    // Keeps today's eight entries, among them the replay 11 and the confirmable entry 1, which
    // would fill batches in the today scope.
    todayOnly.resize(8);
    model.setPending(todayOnly);
    // A fresh, trusted reading rules out missing health as the reason for the empty confirmation
    // batch.
    model.setAgentHealth(agentReading(clock.now(), 5, true));
    model.setQueueScope(QueueScope::History);

    EXPECT_FALSE(model.activeHistoryDate());
    EXPECT_TRUE(model.activeAllowedDates().isEmpty());
    EXPECT_TRUE(model.historyDateBuckets().empty());
    EXPECT_TRUE(model.activePromptEntries().empty());
    EXPECT_TRUE(model.batchSkippableDuplicateReplays().empty());
    EXPECT_TRUE(model.batchSkippableOffscreenNoise().empty());
    EXPECT_TRUE(model.batchSkippableSystemArtifacts().empty());
    EXPECT_TRUE(model.batchConfirmableAttention().empty());
    EXPECT_FALSE(model.hasRecommendedBatch());
    // The key is the prefix followed by the ids, so an empty batch leaves the bare prefix.
    EXPECT_EQ(model.recommendedBatchKey(), QStringLiteral("recommended-"));
}

// Uses its own clock and model instead of the fixture, because the cutoff is the time at which the
// model is built and that has to lie on the evening before.
TEST(TimeConfirmQueueAttention, YesterdayCountsOnlyWhenItEndsAfterThePageOpened)
{
    TestClock clock{melbourne("2026-03-09", "23:00:00")};
    TimeConfirmQueueModel model{&clock};
    // Moves on to the next morning after construction. Today changes with the clock, the cutoff
    // stays at 23:00.
    clock.set(reviewMorning());
    model.setPending({
        seg(1, "2026-03-09", "22:00", "22:30", "Word", 30),      // ended before the page opened
        seg(2, "2026-03-09", "23:00", "23:30", "Word", 30),      // ended after
        seg(3, "2026-03-08", "23:00", "23:45", "Word", 45),      // two days ago
        seg(4, "2026-03-10", "01:00", "01:30", "Word", 30),      // today
        seg(5, "2026-03-09", "23:50", "00:20", "Word", 30),      // crosses midnight
    });
    EXPECT_EQ(model.promptCutoff(), melbourne("2026-03-09", "23:00:00"));
    // Entry 5 ends at 00:20, earlier than its start at 23:50, so the end belongs to the next day
    // and lies after the cutoff. Read as 00:20 on the 9th it would be dropped like entry 1.
    EXPECT_EQ(idsOf(model.attentionPending()), (std::vector<std::int64_t>{2, 4, 5}));
    // The prompt list goes by the scope and not by the cutoff, so entries 2 and 5 from yesterday
    // are missing here.
    EXPECT_EQ(idsOf(model.activePromptEntries()), (std::vector<std::int64_t>{4}));
}

// Groups are formed for today and for the active history date. An entry claimed by a group loses
// its single card, so claiming entries of a date that is not active would hide them from the user.
TEST_F(TimeConfirmQueueModelTest, GroupsOfTodayAndTheActiveDateClaimTheirEntriesOnce)
{
    std::vector<TimeEntry> entries = queueEntries();
    // A messaging pair on an older history date, which is not the active one.
    entries.push_back(seg(30, "2026-03-04", "14:00", "14:10", "微信", 10));
    entries.push_back(seg(31, "2026-03-04", "15:00", "15:10", "微信", 10));
    model.setPending(entries);
    model.setSelectedHistoryDate(QStringLiteral("2026-03-09"));

    EXPECT_EQ(sortedIDs(model.groupedAmbiguousMessagingIDs()), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(sortedIDs(model.groupedOffscreenIDs()), (std::vector<std::int64_t>{4, 5}));
    // The messaging pair and the offscreen run. The run comes first although the pair starts
    // earlier, at 09:00.
    ASSERT_EQ(model.todayReviewGroups().size(), 2u);
    EXPECT_EQ(model.todayReviewGroups()[0].id(), QStringLiteral("offscreen-4-5"));
    // Entry 21 is the only offscreen segment on the 9th. One segment makes no run, so it stays
    // visible as a single card.
    EXPECT_TRUE(model.historicalReviewGroups().empty());
    EXPECT_EQ(idsOf(model.visibleHistoricalPending()), (std::vector<std::int64_t>{20, 21}));

    model.setSelectedHistoryDate(QStringLiteral("2026-03-04"));
    // Selecting the 4th adds its pair to the claimed ids; today's pair stays claimed, as its group
    // does not depend on the selection.
    EXPECT_EQ(sortedIDs(model.groupedAmbiguousMessagingIDs()), (std::vector<std::int64_t>{2, 3, 30, 31}));
    EXPECT_EQ(idsOf(model.visibleHistoricalPending()), (std::vector<std::int64_t>{23}));
}

// A lone offscreen segment can be offered for deletion as noise, but not on the current day.
TEST_F(TimeConfirmQueueModelTest, OffscreenNoiseIsOfferedOnlyForTheActiveHistoryDate)
{
    std::vector<TimeEntry> entries = queueEntries();
    entries.push_back(seg(40, "2026-03-10", "14:00", "14:10", "离屏", 10)); // lone, but today is protected
    model.setPending(entries);
    EXPECT_TRUE(model.batchSkippableOffscreenNoise().empty());

    model.setQueueScope(QueueScope::History);
    model.setSelectedHistoryDate(QStringLiteral("2026-03-09"));
    // The scope and the selected date decide together: entry 21 is offered once its date is
    // active, and entry 40 of today stays out.
    EXPECT_EQ(idsOf(model.batchSkippableOffscreenNoise()), (std::vector<std::int64_t>{21}));
}

// Entries 1 and 2 are matched by their activity. The offscreen stretch of 300 minutes is left out,
// and so is entry 4, which has a matching activity but is already confirmed.
TEST_F(TimeConfirmQueueModelTest, SystemArtifactsLeaveLongOffscreenStretchesToTheirOwnAction)
{
    model.setPending({seg(1, "2026-03-10", "09:00", "09:10", "Kovalt", 10), seg(2, "2026-03-10", "09:20", "09:30", "loginwindow", 10),
                      seg(3, "2026-03-10", "00:00", "05:00", "离屏", 300),
                      confirmedEntry(seg(4, "2026-03-10", "10:00", "10:10", "Kovalt", 10))});
    EXPECT_EQ(idsOf(model.batchSkippableSystemArtifacts()), (std::vector<std::int64_t>{1, 2}));
}

// Batch confirmation depends on the capture health: the reading must be trusted and at most 180
// seconds old, with 180 itself still accepted. Deleting replays does not need a reading.
TEST_F(TimeConfirmQueueModelTest, OnlyAFreshTrustedReadingLetsTheBatchConfirm)
{
    model.setPending(queueEntries());
    const QDateTime now = clock.now();
    struct Case {
        const char* name;
        std::optional<TimeCaptureHealth> health;
        std::vector<std::int64_t> confirmable;
    };
    const std::vector<Case> cases = {
        {"no reading", std::nullopt, {}},
        {"four minutes old", agentReading(now, 240, true), {}},
        {"not trusted", agentReading(now, 5, false), {}},
        {"fresh and trusted", agentReading(now, 5, true), {1}},
        {"exactly 180 s old", agentReading(now, 180, true), {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setAgentHealth(c.health);
        std::vector<std::int64_t> ids;
        // Entry 11 has the same category as entry 1 but is a replay, so it is up for deletion and
        // must not be confirmed too.
        for (const TimeBatchConfirmSuggestion& s : model.batchConfirmableAttention())
            ids.push_back(s.entry.id);
        EXPECT_EQ(ids, c.confirmable);
        // Without confirmations the recommended batch still deletes the replay.
        EXPECT_TRUE(model.hasRecommendedBatch());
        // The key changes with the contents of the batch: 11 alone when there is just the
        // deletion, 1 and 11 when the confirmation joins it.
        EXPECT_EQ(model.recommendedBatchKey(), c.confirmable.empty() ? QStringLiteral("recommended-11")
                                                                     : QStringLiteral("recommended-1-11"));
    }

    // The same reading goes stale as the clock moves on, without any change of state.
    model.setAgentHealth(agentReading(now, 5, true));
    EXPECT_EQ(model.batchConfirmableAttention().size(), 1u);
    // The reading was 5 seconds old and is now 205, past the limit of 180. The age is worked out
    // when the batch is asked for.
    clock.advance(200);
    EXPECT_TRUE(model.batchConfirmableAttention().empty());
}

// The recommended batch joins three actions: confirming entry 1, deleting replay 11 and deleting
// the leisure entries 7 and 40. Both of those start after the user went away at 05:00 and name the
// app that was in front.
TEST_F(TimeConfirmQueueModelTest, TheRecommendedBatchConfirmsDeletesReplaysAndLeisureRecordedWhileAway)
{
    std::vector<TimeEntry> entries = queueEntries();
    entries.push_back(withCategory(seg(7, "2026-03-10", "06:00", "06:20", "抖音", 20), 7));
    entries.push_back(withCategory(seg(40, "2026-03-10", "07:00", "07:20", "抖音", 20), 7));
    model.setPending(entries);
    // Away in front of 抖音 since 05:00 (idle 4.5 h), read 5 s ago.
    model.setAgentHealth(agentReading(clock.now(), 5, true, 4 * 3600 + 1800, "抖音"));

    EXPECT_EQ(model.currentOffscreenLeisureContext()->appName, QStringLiteral("抖音"));
    EXPECT_EQ(idsOf(model.batchSkippableLikelyLeisureMistakes()), (std::vector<std::int64_t>{7, 40}));
    // The ids of the three actions are merged and sorted by number, so 11 from the replays stands
    // between 7 and 40 from the mistakes.
    EXPECT_EQ(model.recommendedBatchKey(), QStringLiteral("recommended-1-7-11-40"));
    EXPECT_EQ(sortedIDs(model.recommendedProcessedIDs()), (std::vector<std::int64_t>{1, 7, 11, 40}));
    EXPECT_EQ(model.recommendedActionParts(true), (QStringList{QStringLiteral("确认 1"), QStringLiteral("删重复 1"),
                                                               QStringLiteral("删误采 2")}));
    EXPECT_EQ(idsOf(model.activeEntriesAfterRecommendations()), (std::vector<std::int64_t>{2, 3, 4, 5, 6, 10}));
    // What remains is 10 + 10 + 30 + 30 + 3 + 5 minutes.
    EXPECT_DOUBLE_EQ(model.activeMinutesAfterRecommendations(), 88);

    // In the history scope the away context looks at that scope's leisure groups only.
    model.setQueueScope(QueueScope::History);
    EXPECT_TRUE(model.batchSkippableLikelyLeisureMistakes().empty());
}

// The first number in a notice is the size of the given set, while the rest and its minutes are
// worked out from the entries still waiting in the active scope.
TEST_F(TimeConfirmQueueModelTest, RemovalNoticesCountTheGivenIdsAgainstWhatStillWaits)
{
    std::vector<TimeEntry> entries;
    // Ids 1 to 5 have 27 minutes each and 6 to 10 have none, so removing 7 to 10 lowers the count
    // but leaves the sum at 135 minutes, or 2h15m.
    for (int id = 1; id <= 10; ++id)
        entries.push_back(seg(id, "2026-03-10", QString::asprintf("%02d:00", id).toUtf8().constData(), std::nullopt,
                              "Word", id <= 5 ? 27.0 : std::optional<double>()));
    // Lies outside the today scope. It must neither appear in the remaining counts nor keep the
    // notice from saying that the scope is cleared.
    entries.push_back(seg(20, "2026-03-09", "09:00", "09:20", "Word", 20));
    model.setPending(entries);
    QSignalSpy changed(&model, &TimeConfirmQueueModel::changed);

    model.removeEntries({7, 8, 9, 10}, QStringLiteral("已确认"));
    EXPECT_EQ(model.batchNotice(), QStringLiteral("已确认 4 段；还剩 6 段待判断 · 2h15m"));
    // Four entries leave in one step with a single signal, so listeners refresh once per batch.
    EXPECT_EQ(changed.count(), 1);

    // Ids that are already gone are still counted.
    model.removeEntries({1, 2, 3, 7}, QStringLiteral("已删除"));
    // Four ids were given but three were still there. Entries 4, 5 and 6 remain, with 27 + 27 + 0
    // minutes.
    EXPECT_EQ(model.batchNotice(), QStringLiteral("已删除 4 段；还剩 3 段待判断 · 54m"));

    model.removeEntries({4, 5, 6}, QStringLiteral("已删除"));
    EXPECT_EQ(model.batchNotice(), QStringLiteral("已删除 3 段；当前范围已清空"));
    EXPECT_EQ(idsOf(model.pending()), (std::vector<std::int64_t>{20}));

    // An empty set changes nothing at all.
    changed.clear();
    // The text passed along is ignored too: the earlier notice stays and no signal is sent.
    model.removeEntries({}, QStringLiteral("已处理"));
    EXPECT_EQ(model.batchNotice(), QStringLiteral("已删除 3 段；当前范围已清空"));
    EXPECT_EQ(changed.count(), 0);
}

// Notes are kept under a key made from a prefix and the ids of a group, and not inside the
// entries. The raw text is kept so that a field bound to it does not lose blanks while the user
// types.
TEST_F(TimeConfirmQueueModelTest, NotesAreStoredAsTypedAndTrimmedWhenUsed)
{
    // The entries are passed as 5, 4 and the key reads 4-5, so the same group finds its note
    // whatever the order of its members.
    const QString key = batchSkipKey(QStringLiteral("offscreen-note"), {seg(5, "d", "", "", ""), seg(4, "d", "", "", "")});
    EXPECT_EQ(key, QStringLiteral("offscreen-note-4-5"));
    EXPECT_EQ(model.note(key), QString());
    QSignalSpy changed(&model, &TimeConfirmQueueModel::changed);
    model.setNote(key, QStringLiteral("  做饭\n"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.note(key), QStringLiteral("  做饭\n"));
    EXPECT_EQ(model.noteText(key), QStringLiteral("做饭"));
    model.setNote(key, QStringLiteral(" \n"));
    EXPECT_EQ(model.note(key), QStringLiteral(" \n"));
    // A note of blanks is still stored as typed, but reading it for use gives no value instead of
    // an empty text.
    EXPECT_FALSE(model.noteText(key));
    // Notes outlive the removal of their group.
    model.setPending(queueEntries());
    // Entries 4 and 5 are the ones the key was built from, so this removes the whole group the
    // note belongs to.
    model.removeEntries({4, 5}, QStringLiteral("已确认"));
    EXPECT_EQ(model.note(key), QStringLiteral(" \n"));
}

} // namespace
} // namespace kovalt::test
