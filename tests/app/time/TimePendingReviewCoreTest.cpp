// SPDX-License-Identifier: MIT
#include "app/time/review/TimePendingReviewCore.h"
#include "tests/core/time/TimeRulesCases.h"

namespace kovalt::test {
namespace {

// Decodes UTF-8 explicitly, which the Chinese literals in these tests need.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(TimePendingReviewKeys, UniqueEntriesDropOnlyLaterRepeats)
{
    // Ids 5 and 2 both come twice. The first sample of each stays in its place and id 1 follows,
    // giving 5, 2, 1 rather than a sorted list; activities a and b prove that the earlier copies
    // survived.
    const std::vector<TimeEntry> entries = {seg(5, "d", "09:00", "", "a"), seg(2, "d", "08:00", "", "b"),
                                            seg(5, "d", "10:00", "", "c"), seg(2, "d", "11:00", "", "d"),
                                            seg(1, "d", "12:00", "", "e")};
    const std::vector<TimeEntry> unique = uniqueTimeEntries(entries);
    EXPECT_EQ(idsOf(unique), (std::vector<std::int64_t>{5, 2, 1}));
    EXPECT_EQ(unique[0].activity, u("a"));
    EXPECT_EQ(unique[1].activity, u("b"));
}

TEST(TimePendingReviewKeys, SkipKeysListTheIdsAscendingAsNumbers)
{
    // Sorted as text the ids would read 15, 40, 7. The key sorts them as numbers, and sorting at
    // all makes it independent of the order in which the entries arrive.
    const std::vector<TimeEntry> entries = {seg(40, "d", "", "", ""), seg(7, "d", "", "", ""), seg(15, "d", "", "", "")};
    EXPECT_EQ(batchSkipKey(u("system"), entries), u("system-7-15-40"));
    // An empty list still gives the prefix and its dash.
    EXPECT_EQ(batchSkipKey(u("system"), {}), u("system-"));
}

TEST(TimePendingReviewNotices, TheNoticeCountsTheGivenIdsAndWhatIsLeft)
{
    struct Case {
        const char* name;
        const char* prefix;
        std::size_t removed;
        std::vector<TimeEntry> rest;
        const char* expected;
    };
    // Five entries of 27 minutes make 135, which is 2h15m. The sixth has no duration: it adds
    // nothing to the time but is still counted as a segment.
    std::vector<TimeEntry> six;
    for (int i = 0; i < 6; ++i)
        six.push_back(seg(i + 1, "d", "09:00", "", "x", i < 5 ? 27.0 : std::optional<double>()));
    // The removed count is passed in and the rest is counted from the list. An empty rest switches
    // to the sentence saying the range is cleared, without a count or a time.
    const std::vector<Case> cases = {
        {"some left, one without a duration", "已确认", 4, six, "已确认 4 段；还剩 6 段待判断 · 2h15m"},
        {"nothing left", "已删除", 3, {}, "已删除 3 段；当前范围已清空"},
        {"only undated minutes left", "已处理", 1, {seg(1, "d", "09:00", "", "x")}, "已处理 1 段；还剩 1 段待判断 · 0m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reviewRemovalNotice(u(c.prefix), c.removed, c.rest), u(c.expected));
    }
}

TEST(TimePendingReviewNotices, ManualReviewSummaryWritesMinutesShort)
{
    struct Case {
        double minutes;
        const char* expected;
    };
    // 125 minutes become 2h5m with no padding zero, 60 become 1h with no minutes part, and 0 is
    // still written as 0m.
    for (const Case& c : std::vector<Case>{{42, "微信 3 段 · 42m，选工作/学习/社交"},
                                           {125, "微信 3 段 · 2h5m，选工作/学习/社交"},
                                           {60, "微信 3 段 · 1h，选工作/学习/社交"},
                                           {0, "微信 3 段 · 0m，选工作/学习/社交"}}) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(manualReviewSummaryText({u("微信"), 3, c.minutes, u("选工作/学习/社交")}), u(c.expected));
    }
}

TEST(TimeRecommendedBatch, ActionPartsInFixedOrderEachCountingItsOwnList)
{
    // This entry goes into both deletion lists of one batch below, to separate what the texts
    // count from what is really deleted.
    const TimeEntry shared = seg(12, "d", "09:00", "", "抖音", 10);
    const auto suggestion = [](std::int64_t id) { return TimeBatchConfirmSuggestion{seg(id, "d", "", "", "x"), cat(1, "工作", "推进")}; };
    struct Case {
        const char* name;
        TimeRecommendedBatch batch;
        QStringList shortParts;
        QStringList longParts;
        std::vector<std::int64_t> deletions;
    };
    // make takes confirmations, duplicates and mistaken captures, in that order. In the third row
    // the duplicates are 12 and 3 and the mistakes 12 again, so the texts say 2 and 1 while the
    // deletions hold just 12 and 3, in order of first appearance.
    const std::vector<Case> cases = {
        {"nothing", TimeRecommendedBatch::make({}, {}, {}), {}, {}, {}},
        {"duplicates only", TimeRecommendedBatch::make({}, {seg(3, "d", "", "", ""), seg(4, "d", "", "", "")}, {}),
         {u("删重复 2")}, {u("删除重复 2 段")}, {3, 4}},
        {"an entry in both deletion lists counts in both, is deleted once",
         TimeRecommendedBatch::make({suggestion(30)}, {shared, seg(3, "d", "", "", "")}, {shared}),
         {u("确认 1"), u("删重复 2"), u("删误采 1")}, {u("确认建议 1 段"), u("删除重复 2 段"), u("删除误采 1 段")}, {12, 3}},
        {"order stays whatever the sizes",
         TimeRecommendedBatch::make({suggestion(30)}, {}, {seg(3, "d", "", "", ""), seg(4, "d", "", "", "")}),
         {u("确认 1"), u("删误采 2")}, {u("确认建议 1 段"), u("删除误采 2 段")}, {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // True asks for the short wording and false for the long one. A list without members
        // contributes no part in either.
        EXPECT_EQ(c.batch.actionParts(true), c.shortParts);
        EXPECT_EQ(c.batch.actionParts(false), c.longParts);
        EXPECT_EQ(idsOf(c.batch.deletions), c.deletions);
        // A batch exists as soon as it has something to confirm or to delete.
        EXPECT_EQ(c.batch.exists(), !c.deletions.empty() || !c.batch.confirmations.empty());
    }
}

TEST(TimeRecommendedBatch, KeyAndRemainderFollowTheBatchMembers)
{
    // Each of the three lists gets one id, out of numeric order, so the key shows that the ids are
    // merged first and sorted afterwards.
    const TimeRecommendedBatch batch = TimeRecommendedBatch::make(
        {{seg(30, "d", "", "", "x"), cat(1, "工作", "推进")}}, {seg(12, "d", "", "", "")}, {seg(7, "d", "", "", "")});
    EXPECT_EQ(batch.key, u("recommended-7-12-30"));
    EXPECT_EQ(sortedIDs(batch.processedIDs), (std::vector<std::int64_t>{7, 12, 30}));
    // Ids 12 and 30 are in the batch and drop out; 5 and 1 stay in their given order. The batch's
    // id 7 is not in this list, which does no harm.
    const std::vector<TimeEntry> active = {seg(12, "d", "", "", ""), seg(5, "d", "", "", ""), seg(30, "d", "", "", ""),
                                           seg(1, "d", "", "", "")};
    EXPECT_EQ(idsOf(batch.remaining(active)), (std::vector<std::int64_t>{5, 1}));
    EXPECT_EQ(TimeRecommendedBatch::make({}, {}, {}).key, u("recommended-"));
}

TEST(TimeReviewScope, EachKindTakesOnlyWhatTheKindsBeforeItLeft)
{
    const TimeCategoryMap categories = demoCategories();
    // The samples are built so that several would fit more than one kind of group. Which set an id
    // lands in therefore shows the order in which the kinds are tried.
    const std::vector<TimeEntry> entries = {
        // Messaging first: two title-less WeChat samples back to back never become an activity run.
        seg(1, "2026-03-10", "09:00", "09:10", "微信", 10), seg(2, "2026-03-10", "09:10", "09:20", "微信", 10),
        // Adjacent away samples: an offscreen run.
        seg(3, "2026-03-10", "10:00", "10:30", "离屏", 30), seg(4, "2026-03-10", "10:30", "11:00", "离屏", 30),
        // A run of one application that is only partly leisure: the activity run takes it, so the
        // later YouTube sample finds no leisure partner and stays single.
        withCategory(seg(5, "2026-03-10", "21:00", "21:20", "YouTube", 20), 1),
        withCategory(seg(6, "2026-03-10", "21:20", "21:40", "YouTube", 20), 7),
        withCategory(seg(14, "2026-03-10", "23:00", "23:20", "YouTube", 20), 7),
        // Leisure apart from each other: a leisure group.
        withCategory(seg(7, "2026-03-10", "12:00", "12:20", "抖音", 20), 7),
        withCategory(seg(8, "2026-03-10", "13:00", "13:20", "抖音", 20), 7),
        // Two short fragments: a short group.
        seg(9, "2026-03-10", "14:00", "14:02", "Finder", 2), seg(10, "2026-03-10", "15:00", "15:03", "Notes", 3),
        // Singles: one of exactly 5 minutes stays visible.
        withCategory(seg(11, "2026-03-10", "16:00", "16:05", "Xcode", 5.0), 1),
        withCategory(seg(12, "2026-03-10", "17:00", "17:40", "Keynote", 40), 1),
    };
    const TimeReviewScope scope = TimeReviewScope::build(entries, categories);

    EXPECT_EQ(sortedIDs(scope.messagingIDs), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(sortedIDs(scope.offscreenIDs), (std::vector<std::int64_t>{3, 4}));
    EXPECT_EQ(sortedIDs(scope.activityIDs), (std::vector<std::int64_t>{5, 6}));
    EXPECT_EQ(sortedIDs(scope.leisureIDs), (std::vector<std::int64_t>{7, 8}));
    EXPECT_EQ(sortedIDs(scope.shortIDs), (std::vector<std::int64_t>{9, 10}));
    // Singles keep the order of the input: 14 is listed before 11 and 12, although it starts later
    // in the day.
    EXPECT_EQ(idsOf(scope.visible), (std::vector<std::int64_t>{14, 11, 12}));
    EXPECT_EQ(scope.items.size(), 5u);
    // Five groups, one of each kind, plus the three visible singles.
    EXPECT_EQ(scope.itemCount(), 8u);
    // Longest first: the offscreen run of 60 minutes.
    EXPECT_EQ(scope.items.front().id(), u("offscreen-3-4"));
}

TEST(TimeReviewScope, ASegmentInNoGroupHasACardWhateverItsLength)
{
    struct Case {
        const char* name;
        std::vector<TimeEntry> entries;
        std::vector<std::int64_t> visible;
    };
    // A short length alone does not hide a segment. It loses its own card only once a group has
    // taken it, which for short fragments needs a partner, as in the last row.
    const std::vector<Case> cases = {
        {"a lone 3 minutes", {seg(1, "2026-03-10", "09:00", "09:03", "Xcode", 3)}, {1}},
        {"a lone 0.5 minutes", {seg(1, "2026-03-10", "09:00", "09:01", "Xcode", 0.5)}, {1}},
        {"exactly 5.0", {seg(1, "2026-03-10", "09:00", "09:05", "Xcode", 5.0)}, {1}},
        {"no duration", {seg(1, "2026-03-10", "09:00", "09:03", "Xcode")}, {1}},
        {"3 minutes offscreen", {seg(1, "2026-03-10", "09:00", "09:03", "离屏", 3)}, {1}},
        {"3 minutes typed by hand", {withSource(seg(1, "2026-03-10", "09:00", "09:03", "Xcode", 3), "manual")}, {1}},
        // Two short fragments make a short group: its card holds them, they have none of their own.
        {"two short fragments",
         {seg(1, "2026-03-10", "14:00", "14:02", "Finder", 2), seg(2, "2026-03-10", "15:00", "15:03", "Notes", 3)},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeReviewScope scope = TimeReviewScope::build(c.entries, demoCategories());
        EXPECT_EQ(idsOf(scope.visible), c.visible);
        // In these rows the entries end up either in a group or as singles, so exactly one of the
        // two lists is filled.
        EXPECT_EQ(scope.items.empty(), !c.visible.empty());
    }
}

TEST(TimeReviewAgent, ConfirmationsNeedTheReadingAndMistakesTheAwayContext)
{
    const TimeCategoryMap categories = demoCategories();
    const std::vector<TimeEntry> entries = {withCategory(seg(1, "2026-03-10", "09:00", "09:40", "Keynote", 40), 1)};
    const TimeDaySet today = {u("2026-03-10")};
    // The two calls differ in the first field alone: while it is false the result is empty, even
    // though the entry itself qualifies.
    EXPECT_TRUE(confirmableSuggestions({false, std::nullopt}, entries, categories, today).empty());
    EXPECT_EQ(confirmableSuggestions({true, std::nullopt}, entries, categories, today).size(), 1u);

    const std::vector<TimeLeisureReviewGroup> groups = rules::leisureReviewGroups(
        {withCategory(seg(7, "2026-03-10", "12:00", "12:20", "抖音", 20), 7),
         withCategory(seg(8, "2026-03-10", "13:00", "13:20", "抖音", 20), 7)},
        categories, 2);
    ASSERT_EQ(groups.size(), 1u);
    // Without an away context nothing is called a mistake, although the group exists.
    EXPECT_TRUE(likelyLeisureMistakes(groups, std::nullopt).empty());
    // The user left at 11:00 and both samples start later, at 12:00 and 13:00, so both count.
    const TimeOffscreenLeisureContext away{u("抖音"), melbourne("2026-03-10", "11:00:00")};
    EXPECT_EQ(idsOf(likelyLeisureMistakes(groups, away)), (std::vector<std::int64_t>{7, 8}));
    // Only what started after the user went away (less two minutes) counts.
    const TimeOffscreenLeisureContext later{u("抖音"), melbourne("2026-03-10", "13:01:00")};
    // 13:01 less two minutes is 12:59. The 13:00 sample starts after that and counts, the 12:00
    // one does not, so a group can be taken in part.
    EXPECT_EQ(idsOf(likelyLeisureMistakes(groups, later)), (std::vector<std::int64_t>{8}));
    const TimeOffscreenLeisureContext elsewhere{u("微信"), melbourne("2026-03-10", "11:00:00")};
    // The times would fit here as well; it is the different application that rules the group out.
    EXPECT_TRUE(likelyLeisureMistakes(groups, elsewhere).empty());
}

} // namespace
} // namespace kovalt::test
