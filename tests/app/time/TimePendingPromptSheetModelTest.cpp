// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"
#include "tests/app/time/ReviewModelFixtures.h"

#include <QSignalSpy>

namespace kovalt::test {
namespace {

using SheetScope = TimePendingPromptSheetModel::PromptScope;

// Drives the sheet's model alone, with no server and no widgets: a test hands over entries,
// categories and a health reading and looks at the lists the model derives from them.
class TimePendingPromptSheetModelTest : public ::testing::Test {
protected:
    // The two categories differ in their value_dim, which decides whether a segment may be
    // suggested for confirmation or suspected as a leisure mistake.
    TimePendingPromptSheetModelTest() { sheet.setCategories({cat(1, "工作", "推进"), cat(7, "娱乐", "消遣")}); }

    // Declared ahead of the sheet, which keeps a pointer to it: members are built in this order
    // and destroyed in reverse.
    TestClock clock{reviewMorning()};
    TimePendingPromptSheetModel sheet{&clock};
};

TEST_F(TimePendingPromptSheetModelTest, NoEntriesGiveNothingToDo)
{
    EXPECT_EQ(sheet.promptCountSummary(), QStringLiteral("暂无待处理"));
    // The key is this prefix followed by the ids the batch would touch, so an empty batch leaves
    // the bare prefix.
    EXPECT_EQ(sheet.recommendedBatchKey(), QStringLiteral("recommended-"));
    EXPECT_FALSE(sheet.hasRecommendedBatch());
    EXPECT_FALSE(sheet.hasBatchActions());
    EXPECT_TRUE(sheet.todayReviewGroups().empty());
    EXPECT_EQ(sheet.todayVisibleItemCount(), 0u);
    EXPECT_EQ(sheet.historicalVisibleItemCount(), 0u);
}

TEST_F(TimePendingPromptSheetModelTest, CountSummaryNamesBothScopesAndTheReplays)
{
    // A segment without an end but with a length of 16 minutes, so five of them make 80 minutes,
    // shown as 1h20m.
    const auto single = [](std::int64_t id, const char* start, const char* name) {
        return seg(id, "2026-03-10", start, std::nullopt, name, 16);
    };
    struct Case {
        const char* name;
        std::vector<TimeEntry> entries;
        const char* summary;
    };
    // A replay is counted apart and adds no minutes, so two equal segments of 10 minutes give one
    // segment and 10m. Segments of the same name form one item: two, two and one make three items
    // of five segments, 80 minutes in all. The segment of 12 March has no length and adds nothing
    // to the 30m.
    const std::vector<Case> cases = {
        {"one replay today",
         {seg(1, "2026-03-10", "09:00", "09:10", "Word", 10), seg(2, "2026-03-10", "09:00", "09:10", "Word", 10)},
         "今天 1 段 · 10m · 重复 1"},
        {"three items of five segments",
         {seg(1, "2026-03-10", "09:00", "09:10", "微信", 10), seg(2, "2026-03-10", "10:00", "10:10", "微信", 10),
          seg(3, "2026-03-10", "11:00", "11:20", "离屏", 20), seg(4, "2026-03-10", "11:20", "11:40", "离屏", 20),
          seg(5, "2026-03-10", "12:00", "12:20", "Keynote", 20)},
         "今天 3 项/5 段 · 1h20m"},
        {"five singles",
         {single(1, "08:00", "Keynote"), single(2, "09:00", "Word"), single(3, "10:00", "Pages"),
          single(4, "11:00", "Excel"), single(5, "12:00", "Notes")},
         "今天 5 段 · 1h20m"},
        {"history counts as well, later dates included",
         {seg(1, "2026-03-09", "09:00", "09:30", "Word", 30), seg(2, "2026-03-12", "09:00", std::nullopt, "Word")},
         "历史 2 段 · 30m"},
        {"a lone 3-minute fragment still counts a segment",
         {seg(1, "2026-03-10", "09:00", "09:03", "Xcode", 3)}, "今天 1 段 · 3m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the whole list, so the cases can share one model without seeing each other's
        // entries.
        sheet.setEntries(c.entries);
        EXPECT_EQ(sheet.promptCountSummary(), QString::fromUtf8(c.summary));
    }
}

// Of two equal segments the one with the lower id is kept, here 3, although 8 comes first in the
// list. The full list keeps both until the deletion has really happened.
TEST_F(TimePendingPromptSheetModelTest, AReplayTodayIsDeletedByTheRecommendedBatch)
{
    sheet.setEntries({seg(8, "2026-03-10", "09:00", "09:10", "Word", 10), seg(3, "2026-03-10", "09:00", "09:10", "Word", 10)});
    EXPECT_EQ(idsOf(sheet.uniqueTodayEntries()), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(idsOf(sheet.recommended().deletions), (std::vector<std::int64_t>{8}));
    EXPECT_EQ(sheet.recommendedBatchKey(), QStringLiteral("recommended-8"));
    EXPECT_EQ(idsOf(sheet.activeEntries()), (std::vector<std::int64_t>{8, 3}));
    EXPECT_EQ(idsOf(sheet.activeEntriesAfterRecommendations()), (std::vector<std::int64_t>{3}));
    EXPECT_TRUE(sheet.hasBatchActions());
}

// The same kind of segment lies on both days. The historical list names yesterday's in either
// scope, while the batch list follows the scope and leaves today's out.
TEST_F(TimePendingPromptSheetModelTest, YesterdaysNoiseIsOfferedOnlyInTheHistoryScope)
{
    sheet.setEntries({seg(1, "2026-03-09", "13:00", "13:10", "离屏", 10), seg(2, "2026-03-10", "14:00", "14:10", "离屏", 10)});
    EXPECT_TRUE(sheet.batchSkippableOffscreenNoise().empty());
    EXPECT_EQ(idsOf(sheet.historicalSkippableOffscreenNoise()), (std::vector<std::int64_t>{1}));
    sheet.setPromptScope(SheetScope::History);
    EXPECT_EQ(idsOf(sheet.batchSkippableOffscreenNoise()), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(idsOf(sheet.historicalSkippableOffscreenNoise()), (std::vector<std::int64_t>{1}));
}

// Segment 4 repeats 2 on the same date. Segment 3 has the same name and times but lies a week
// earlier, so it is no replay.
TEST_F(TimePendingPromptSheetModelTest, HistoryScopeCoversEveryOtherDateReplaysIncluded)
{
    sheet.setEntries({seg(1, "2026-03-10", "08:00", "08:30", "Word", 30), seg(2, "2026-03-09", "09:00", "09:30", "Word", 30),
                      seg(3, "2026-03-02", "09:00", "09:30", "Word", 30), seg(4, "2026-03-09", "09:00", "09:30", "Word", 30),
                      seg(5, "2026-02-20", "10:00", "10:05", "离屏", 5)});
    sheet.setPromptScope(SheetScope::History);
    EXPECT_EQ(sheet.activeAllowedDates(), (TimeDaySet{QStringLiteral("2026-03-09"), QStringLiteral("2026-03-02"),
                                                      QStringLiteral("2026-02-20")}));
    EXPECT_EQ(idsOf(sheet.activeEntries()), (std::vector<std::int64_t>{2, 3, 4, 5}));
    EXPECT_EQ(idsOf(sheet.batchSkippableDuplicateSensorReplays()), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(idsOf(sheet.batchSkippableShortOffscreenArtifacts()), (std::vector<std::int64_t>{5}));
    // Four segments are active, but the replay gets no item of its own, which leaves three.
    EXPECT_EQ(sheet.historicalVisibleItemCount(), 3u);
}

TEST_F(TimePendingPromptSheetModelTest, AStaleOrUntrustedReadingLeavesOnlyDeletionsToRecommend)
{
    // One segment that can be confirmed, two of leisure that may be mistakes, and a replay pair.
    // Each case below shows which of these groups the reading lets through.
    const std::vector<TimeEntry> entries = {
        withCategory(seg(1, "2026-03-10", "08:00", "08:40", "Keynote", 40), 1),
        withCategory(seg(7, "2026-03-10", "06:00", "06:20", "抖音", 20), 7),
        withCategory(seg(9, "2026-03-10", "07:00", "07:20", "抖音", 20), 7),
        seg(12, "2026-03-10", "05:00", "05:10", "Word", 10), seg(13, "2026-03-10", "05:00", "05:10", "Word", 10),
    };
    sheet.setEntries(entries);
    const QDateTime now = clock.now();
    // 16200 seconds without input, enough for both leisure segments to count as mistakes; with 60
    // seconds neither does.
    const std::int64_t away = 4 * 3600 + 1800;
    struct Case {
        const char* name;
        std::optional<TimeCaptureHealth> health;
        std::vector<std::int64_t> confirmable;
        std::vector<std::int64_t> mistakes;
        const char* key;
    };
    // Deleting the replay 13 needs no reading at all. Mistakes need a fresh reading with a long
    // absence, and confirmations need one that is fresh and trusted. A reading 240 seconds old is
    // already stale, one of 5 seconds is fresh.
    const std::vector<Case> cases = {
        {"no reading", std::nullopt, {}, {}, "recommended-13"},
        {"four minutes old", agentReading(now, 240, true, away, "抖音"), {}, {}, "recommended-13"},
        {"fresh, not trusted", agentReading(now, 5, false, away, "抖音"), {}, {7, 9}, "recommended-7-9-13"},
        {"fresh and trusted", agentReading(now, 5, true, away, "抖音"), {1}, {7, 9}, "recommended-1-7-9-13"},
        {"fresh, trusted, not away", agentReading(now, 5, true, 60, "抖音"), {1}, {}, "recommended-1-13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing but the reading changes between the cases, so the lists have to be worked out
        // from the current one and not kept from an earlier case.
        sheet.setAgentHealth(c.health);
        std::vector<std::int64_t> confirmable;
        for (const TimeBatchConfirmSuggestion& s : sheet.batchConfirmableRecent())
            confirmable.push_back(s.entry.id);
        EXPECT_EQ(confirmable, c.confirmable);
        EXPECT_EQ(idsOf(sheet.batchSkippableLikelyLeisureMistakes()), c.mistakes);
        EXPECT_EQ(sheet.recommendedBatchKey(), QString::fromUtf8(c.key));
    }
}

TEST_F(TimePendingPromptSheetModelTest, HandedInCategoriesWinOverFetchedOnes)
{
    // A model of its own, because the fixture's sheet has been given categories already.
    TimePendingPromptSheetModel bare{&clock};
    bare.setEntries({withCategory(seg(1, "2026-03-10", "08:00", "08:40", "Keynote", 40), 1)});
    bare.setAgentHealth(agentReading(clock.now(), 5, true));
    // The segment carries category id 1, but as long as no category with that id is known it is
    // not suggested.
    EXPECT_TRUE(bare.batchConfirmableRecent().empty());
    bare.setFetchedCategories({cat(1, "工作", "推进")});
    EXPECT_EQ(bare.batchConfirmableRecent().size(), 1u);
    // The same id now comes from the host with the other dimension. That one counts, so the
    // segment stops being confirmable although the fetched category still allows it.
    bare.setCategories({cat(1, "娱乐", "消遣")});
    EXPECT_TRUE(bare.batchConfirmableRecent().empty());
}

TEST_F(TimePendingPromptSheetModelTest, RemovalNoticesCountAgainstTheScopeAndAnEmptyListClosesTheSheet)
{
    sheet.setEntries({seg(1, "2026-03-10", "08:00", "08:30", "Word", 30), seg(2, "2026-03-10", "09:00", "09:45", "Pages", 45),
                      seg(3, "2026-03-09", "09:00", "09:30", "Word", 30)});
    QSignalSpy emptied(&sheet, &TimePendingPromptSheetModel::emptied);

    // The notice counts the ids handed in, so 99 is included though no entry has it. What is left
    // is counted within the today scope: segment 2 with 45 minutes, while segment 3 belongs to
    // history.
    sheet.removeEntries({1, 99}, QStringLiteral("已确认"));
    EXPECT_EQ(sheet.batchNotice(), QStringLiteral("已确认 2 段；还剩 1 段待判断 · 45m"));
    sheet.removeEntries({2}, QStringLiteral("已删除"));
    EXPECT_EQ(sheet.batchNotice(), QStringLiteral("已删除 1 段；当前范围已清空"));
    // No ids means no change: neither a signal nor a new notice.
    sheet.removeEntries({}, QStringLiteral("已删除"));
    EXPECT_EQ(emptied.count(), 0);

    // The last entry leaves, so the sheet is told to close and the notice stays as it was. The
    // text checked below is still the one of the second removal.
    sheet.removeEntries({3}, QStringLiteral("已处理"));
    EXPECT_TRUE(sheet.entries().empty());
    EXPECT_EQ(emptied.count(), 1);
    EXPECT_EQ(sheet.batchNotice(), QStringLiteral("已删除 1 段；当前范围已清空"));
}

} // namespace
} // namespace kovalt::test
