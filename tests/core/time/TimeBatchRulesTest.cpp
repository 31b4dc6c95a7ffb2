// SPDX-License-Identifier: MIT
#include "tests/core/time/TimeRulesCases.h"

#include <algorithm>

namespace kovalt::test {
namespace {

const TimeDaySet kToday{QStringLiteral("2026-03-10")};

TEST(TimeReviewBreakdown, CountsDecisionsAndSegments)
{
    const TimeCategoryMap categories = demoCategories();
    struct Case {
        const char* name;
        std::vector<TimeEntry> entries;
        std::int64_t items, segments;
        const char* text;
    } cases[] = {
        {"empty", {}, 0, 0, "0 段"},
        {"an away run and three loose entries",
         {seg(1, "2026-03-10", "10:00", "10:10", "离屏", 10), seg(2, "2026-03-10", "10:10", "10:20", "离屏", 10),
          seg(3, "2026-03-10", "10:21", "10:30", "离屏", 9), seg(4, "2026-03-10", "10:30", "10:40", "", 10),
          withSource(seg(5, "2026-03-10", "12:00", "13:00", "午饭", 60), "manual"), seg(6, "2026-03-10", "14:00", "15:00", "Xcode", 60),
          seg(7, "2026-03-10", "16:00", "16:30", "Notes", 30)},
         4, 7, "4 项/7 段"},
        {"five unrelated",
         {seg(1, "2026-03-10", "08:00", "09:00", "Xcode", 60), seg(2, "2026-03-10", "10:00", "11:00", "Notes", 60),
          seg(3, "2026-03-10", "12:00", "13:00", "Maps", 60), seg(4, "2026-03-10", "14:00", "15:00", "Pages", 60),
          seg(5, "2026-03-10", "16:00", "17:00", "Keynote", 60)},
         5, 5, "5 段"},
        {"one lone fragment", {seg(1, "2026-03-10", "10:00", "10:03", "Xcode", 3)}, 0, 1, "1 段"},
        {"every kind once",
         {seg(1, "2026-03-10", "07:00", "07:30", "离屏", 30), seg(2, "2026-03-10", "07:30", "08:00", "离屏", 30),
          seg(3, "2026-03-10", "09:00", "09:05", "微信", 5), seg(4, "2026-03-10", "09:30", "09:35", "微信", 5),
          withCategory(seg(5, "2026-03-10", "10:00", "10:40", "Xcode", 40), 1), withCategory(seg(6, "2026-03-10", "10:41", "11:20", "Xcode", 39), 1),
          withCategory(seg(7, "2026-03-10", "21:00", "21:20", "抖音", 20), 7), withCategory(seg(8, "2026-03-10", "22:00", "22:20", "抖音", 20), 7),
          seg(9, "2026-03-10", "13:00", "13:03", "Finder", 3), seg(10, "2026-03-10", "13:10", "13:13", "Finder", 3),
          seg(11, "2026-03-10", "15:00", "16:00", "Maps", 60)},
         6, 11, "6 项/11 段"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TimePendingReviewBreakdown b = rules::reviewBreakdown(c.entries, categories);
        EXPECT_EQ(b, (TimePendingReviewBreakdown{c.items, c.segments}));
        EXPECT_EQ(b.displayText(), QString::fromUtf8(c.text));
        expectOrderFree(c.entries, [&](const std::vector<TimeEntry>& es) { return rules::reviewBreakdown(es, categories); });
    }
}

TEST(TimeReviewBreakdown, FocusedSummaryNamesTheOneGroupThatHoldsEverything)
{
    const TimeCategoryMap categories = demoCategories();
    const std::vector<TimeEntry> messaging{seg(1, "2026-03-10", "09:00", "09:05", "微信", 5),
                                           seg(2, "2026-03-10", "09:30", "09:37", "微信", 7)};
    EXPECT_EQ(rules::focusedManualReviewSummary(messaging, categories),
              (TimeFocusedManualReviewSummary{QStringLiteral("微信"), 2, 12.0, QStringLiteral("选工作/学习/社交")}));
    std::vector<TimeEntry> more = messaging;
    more.push_back(seg(3, "2026-03-10", "12:00", "13:00", "Maps", 60));
    EXPECT_FALSE(rules::focusedManualReviewSummary(more, categories));

    const std::vector<TimeEntry> leisure{withCategory(seg(1, "2026-03-10", "21:00", "21:20", "抖音"), 7),
                                         withCategory(seg(2, "2026-03-10", "22:00", "22:20", "抖音"), 7)};
    EXPECT_EQ(rules::focusedManualReviewSummary(leisure, categories),
              (TimeFocusedManualReviewSummary{QStringLiteral("抖音"), 2, 0.0, QStringLiteral("判断主动休息/失控")}));

    const std::vector<TimeEntry> run{seg(1, "2026-03-10", "10:00", "10:40", "Xcode", 40), seg(2, "2026-03-10", "10:40", "11:00", "Xcode", 20)};
    EXPECT_EQ(rules::focusedManualReviewSummary(run, categories)->actionHint, QStringLiteral("补一句后确认分类"));

    const std::vector<TimeEntry> twoApps{seg(1, "2026-03-10", "09:00", "09:05", "微信", 5), seg(2, "2026-03-10", "09:30", "09:37", "微信", 7),
                                         seg(3, "2026-03-10", "10:00", "10:05", "Telegram", 5), seg(4, "2026-03-10", "10:30", "10:37", "Telegram", 7)};
    EXPECT_FALSE(rules::focusedManualReviewSummary(twoApps, categories));
    EXPECT_FALSE(rules::focusedManualReviewSummary({}, categories));
}

TEST(TimeBatchConfirm, OnlySegmentsThatNeedNoDecisionAreRecommended)
{
    TimeCategoryMap categories = demoCategories();
    categories.emplace(12, cat(12, "做饭", "维持"));
    struct Case {
        const char* name;
        std::vector<TimeEntry> entries;
        std::vector<std::int64_t> recommended;
    } cases[] = {
        {"good category", {withCategory(seg(1, "2026-03-10", "09:00", "09:20", "Xcode", 20), 1)}, {1}},
        {"leisure category", {withCategory(seg(1, "2026-03-10", "09:00", "09:20", "Xcode", 20), 7)}, {}},
        {"no dimension", {withCategory(seg(1, "2026-03-10", "09:00", "09:20", "Xcode", 20), 15)}, {}},
        {"4.9 minutes", {withCategory(seg(1, "2026-03-10", "09:00", "09:05", "Xcode", 4.9), 1)}, {}},
        {"5.0 minutes", {withCategory(seg(1, "2026-03-10", "09:00", "09:05", "Xcode", 5.0), 1)}, {1}},
        {"another source, empty, 1 minute", {withSource(withCategory(seg(1, "2026-03-10", "09:00", "09:01", "", 1), 12), "manual")}, {1}},
        {"three 3-minute fragments",
         {withCategory(seg(1, "2026-03-10", "09:00", "09:03", "Xcode", 3), 1), withCategory(seg(2, "2026-03-10", "09:10", "09:13", "Xcode", 3), 1),
          withCategory(seg(3, "2026-03-10", "09:20", "09:23", "Xcode", 3), 1)},
         {}},
        {"an activity run",
         {withCategory(seg(1, "2026-03-10", "09:00", "09:10", "Xcode", 10), 1), withCategory(seg(2, "2026-03-10", "09:12", "09:22", "Xcode", 10), 1)},
         {}},
        {"a gap of 3 breaks the run",
         {withCategory(seg(1, "2026-03-10", "09:00", "09:10", "Xcode", 10), 1), withCategory(seg(2, "2026-03-10", "09:13", "09:23", "Xcode", 10), 1)},
         {1, 2}},
        {"other days are never returned",
         {withCategory(seg(1, "2026-03-09", "09:00", "09:20", "Xcode", 20), 1), withCategory(seg(2, "2026-03-10", "09:00", "09:20", "Xcode", 20), 1)},
         {2}},
        {"noise kinds",
         {withCategory(seg(1, "2026-03-10", "09:00", "09:20", "离屏", 20), 1), withCategory(seg(2, "2026-03-10", "09:30", "09:50", "", 20), 1),
          withCategory(seg(3, "2026-03-10", "10:00", "10:20", "Safari", 20), 1), withCategory(seg(4, "2026-03-10", "10:30", "10:50", "loginwindow", 20), 1),
          withCategory(seg(5, "2026-03-10", "11:00", "11:20", "微信", 20), 1), withCategory(seg(6, "2026-03-10", "11:30", "11:50", "Kovalt", 20), 1),
          withCategory(seg(7, "2026-03-10", "12:00", "12:20", "chronel", 20), 1)},
         {}},
        {"input order is kept",
         {withCategory(seg(7, "2026-03-10", "15:00", "15:20", "Pages", 20), 1), withCategory(seg(3, "2026-03-10", "09:00", "09:20", "Xcode", 20), 1),
          withCategory(seg(5, "2026-03-10", "12:00", "12:20", "Maps", 20), 9)},
         {7, 3, 5}},
        {"a bare office segment after a course document",
         {seg(1, "2026-03-10", "09:00", "09:58", "Microsoft Word · MGMT essay", 58), seg(2, "2026-03-10", "10:30", "11:00", "Microsoft Word", 30)},
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = rules::batchConfirmableSuggested(c.entries, categories, kToday);
        std::vector<std::int64_t> ids;
        for (const auto& s : found)
            ids.push_back(s.entry.id);
        EXPECT_EQ(ids, c.recommended);
        EXPECT_TRUE(rules::batchConfirmableSuggested(c.entries, categories, TimeDaySet{}).empty());
        // Membership does not depend on the order (the result follows the input's).
        expectOrderFree(c.entries, [&](const std::vector<TimeEntry>& es) {
            return sortedIDs([&] {
                TimeEntryIDSet set;
                for (const auto& s : rules::batchConfirmableSuggested(es, categories, kToday))
                    set.insert(s.entry.id);
                return set;
            }());
        });
    }
    const auto study = rules::batchConfirmableSuggested(
        {seg(1, "2026-03-10", "09:00", "09:58", "Microsoft Word · MGMT essay", 58), seg(2, "2026-03-10", "09:59", "10:20", "Microsoft Word", 21)},
        categories, QStringLiteral("2026-03-10"));
    // A course document and the bare Word segment right after it are one run of Word: neither stands alone.
    EXPECT_TRUE(study.empty());
}

TEST(TimeBatchSkip, DuplicateReplaysKeepTheLowestID)
{
    const std::vector<TimeEntry> entries{
        seg(12, "2026-03-10", "09:00", "09:30", "Xcode ", 30), seg(5, "2026-03-10", "09:00", "09:30", "Xcode", 30),
        seg(30, "2026-03-10", "11:00", "11:30", "", 30),      seg(31, "2026-03-10", "11:00", "11:30", "离屏", 30),
        seg(20, "2026-03-10", "11:00", "11:30", " 离屏", 30),   seg(40, "2026-03-10", "09:00", std::nullopt, "Xcode", 30),
        seg(41, "2026-03-10", "09:01", "09:30", "Xcode", 30),  confirmedEntry(seg(2, "2026-03-10", "09:00", "09:30", "Xcode", 30)),
        withSource(seg(3, "2026-03-10", "09:00", "09:30", "Xcode", 30), "manual"),
    };
    EXPECT_EQ(sortedIDs(rules::duplicateSensorReplayIDs(entries)), (std::vector<std::int64_t>{12, 30, 31}));
    EXPECT_EQ(sortedIDs(rules::duplicateSensorReplayGroupIDs(entries)), (std::vector<std::int64_t>{5, 12, 20, 30, 31}));
    EXPECT_EQ(idsOf(rules::batchSkippableDuplicateSensorReplays(entries)), (std::vector<std::int64_t>{12, 30, 31}));
    EXPECT_TRUE(rules::batchSkippableDuplicateSensorReplays(entries, {}).empty());
    expectOrderFree(entries, [](const std::vector<TimeEntry>& es) { return rules::batchSkippableDuplicateSensorReplays(es); });
}

TEST(TimeBatchSkip, ReplaysMatchOnTheWholeLabelHoweverLong)
{
    // Long window titles share their first fifty characters and differ only at the end.
    const char* title = "Google Chrome · 课程讨论区 - MGMT90141 Week 7 lecture recording and slides ";
    const std::string first = std::string(title) + "甲";
    const std::string second = std::string(title) + "乙";
    const std::vector<TimeEntry> entries{
        seg(1, "2026-03-10", "09:00", "09:30", first.c_str(), 30), seg(2, "2026-03-10", "09:00", "09:30", second.c_str(), 30),
        seg(3, "2026-03-10", "09:00", "09:30", first.c_str(), 30), seg(4, "2026-03-10", "09:00", "09:31", first.c_str(), 31),
        seg(5, "2026-03-11", "09:00", "09:30", first.c_str(), 30),
    };
    EXPECT_EQ(sortedIDs(rules::duplicateSensorReplayIDs(entries)), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(sortedIDs(rules::duplicateSensorReplayGroupIDs(entries)), (std::vector<std::int64_t>{1, 3}));
}

TEST(TimeBatchSkip, AwayAndSystemNoiseSets)
{
    const std::vector<TimeEntry> entries{
        seg(1, "2026-03-10", "00:00", "04:00", "离屏", 240.0),
        seg(2, "2026-03-10", "04:30", "08:29", "离屏", 239.9),
        seg(3, "2026-03-10", "09:00", "09:15", "离屏", 15.0),
        seg(4, "2026-03-10", "10:00", "10:16", "离屏", 15.1),
        seg(5, "2026-03-10", "11:00", "11:10", "离屏", 10),
        seg(6, "2026-03-10", "11:11", "11:20", "离屏", 9),   // joins 5 in a run
        seg(7, "2026-03-10", "12:00", "12:05", "Kovalt", 5),
        seg(8, "2026-03-10", "12:10", "12:12", "loginwindow", 2),
        confirmedEntry(seg(9, "2026-03-10", "13:00", "17:00", "离屏", 240)),
        confirmedEntry(seg(10, "2026-03-10", "18:00", "18:05", "Kovalt", 5)),
        seg(11, "2026-03-09", "08:00", "18:00", "离屏", 600),
        seg(12, "2026-03-10", "19:00", "19:00", "离屏", 0.0),
        seg(13, "2026-03-10", "20:00", std::nullopt, "离屏"),
    };
    EXPECT_EQ(idsOf(rules::batchSkippableOffscreenArtifacts(entries)), (std::vector<std::int64_t>{1, 11}));
    EXPECT_EQ(idsOf(rules::batchSkippableOffscreenArtifacts(entries, kToday)), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(idsOf(rules::batchSkippableSystemArtifacts(entries)), (std::vector<std::int64_t>{1, 7, 8, 11}));
    EXPECT_EQ(idsOf(rules::batchSkippableSystemArtifacts(entries, kToday)), (std::vector<std::int64_t>{1, 7, 8}));
    EXPECT_EQ(idsOf(rules::batchSkippableSelfCaptures(entries)), (std::vector<std::int64_t>{7}));
    EXPECT_EQ(idsOf(rules::batchSkippableShortOffscreenArtifacts(entries)), (std::vector<std::int64_t>{3}));
    EXPECT_TRUE(rules::batchSkippableShortOffscreenArtifacts(entries, {}).empty());

    const TimeDaySet both{QStringLiteral("2026-03-09"), QStringLiteral("2026-03-10")};
    EXPECT_EQ(idsOf(rules::batchSkippableOffscreenNoise(entries, both, kToday)), (std::vector<std::int64_t>{11}));
    EXPECT_EQ(idsOf(rules::batchSkippableOffscreenNoise(entries, both, {})), (std::vector<std::int64_t>{11, 1, 2, 3, 4, 12, 13}));
    expectOrderFree(entries, [&](const std::vector<TimeEntry>& es) { return rules::batchSkippableOffscreenNoise(es, both, {}); });
}

TEST(TimeBatchSkip, ShortAwaySamplesWithAReplayAreLeftToTheDuplicateAction)
{
    const std::vector<TimeEntry> entries{seg(3, "2026-03-10", "09:00", "09:10", "离屏", 10),
                                         seg(4, "2026-03-10", "09:00", "09:10", "", 10)};
    EXPECT_TRUE(rules::batchSkippableShortOffscreenArtifacts(entries).empty());
    EXPECT_TRUE(rules::batchSkippableOffscreenNoise(entries, kToday, {}).empty());
}

TEST(TimeBatchSkip, AnAwaySamplesReplayIsWhateverSendsItsLabelAgain)
{
    // The away sample 3 and a second segment of the same day, start and end.
    struct Case {
        const char* name;
        TimeEntry other;
        bool replay; //!< 3 is then left to the duplicate action
    };
    const Case cases[] = {
        {"blank label", seg(4, "2026-03-10", "09:00", "09:10", " ", 10), true},
        {"label with spaces around", seg(4, "2026-03-10", "09:00", "09:10", " 离屏\t", 10), true},
        // A line break is no blank to the away test, yet the replay key trims it.
        {"label after a line break", seg(4, "2026-03-10", "09:00", "09:10", "\n离屏", 10), true},
        {"another label", seg(4, "2026-03-10", "09:00", "09:10", "离屏中", 10), false},
        {"another end", seg(4, "2026-03-10", "09:00", "09:11", "离屏", 11), false},
        {"confirmed", confirmedEntry(seg(4, "2026-03-10", "09:00", "09:10", "离屏", 10)), false},
        {"another source", withSource(seg(4, "2026-03-10", "09:00", "09:10", "离屏", 10), "app"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TimeEntry> entries{seg(3, "2026-03-10", "09:00", "09:10", "离屏", 10), c.other};
        const bool listed = rules::duplicateSensorReplayGroupIDs(entries).count(3) > 0;
        EXPECT_EQ(listed, c.replay);
        const std::vector<std::int64_t> short3 = idsOf(rules::batchSkippableShortOffscreenArtifacts(entries));
        EXPECT_EQ(std::count(short3.begin(), short3.end(), 3) == 0, c.replay);
        const std::vector<std::int64_t> noise = idsOf(rules::batchSkippableOffscreenNoise(entries, kToday, {}));
        EXPECT_EQ(std::count(noise.begin(), noise.end(), 3) == 0, c.replay);
    }
}

TEST(TimeLeisureMistakes, LeisureWhileAwayAndShortVideoLeftPlaying)
{
    const TimeCategoryMap categories = demoCategories();
    const std::vector<TimeEntry> entries{
        withCategory(seg(1, "2026-03-10", "13:57", "14:00", "抖音", 3), 7), withCategory(seg(2, "2026-03-10", "13:58", "14:05", "抖音", 7), 7),
        withCategory(seg(3, "2026-03-10", "14:05", "14:20", "抖音", 15), 7), withCategory(seg(4, "2026-03-10", "10:00", "10:20", "YouTube", 20), 7),
        withCategory(seg(5, "2026-03-10", "14:30", "14:50", "YouTube", 20), 7),
    };
    const auto groups = rules::leisureReviewGroups(entries, categories, 2);
    ASSERT_EQ(groups.size(), 2u);
    const QDateTime away = melbourne("2026-03-10", "14:00:00");
    EXPECT_EQ(idsOf(rules::currentOffscreenLeisureMistakeEntries(groups, QStringLiteral("DouYin"), away, 120.0)),
              (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(idsOf(rules::shortFormVideoIdleMistakeEntries(groups, QStringLiteral("抖音"), 3)), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_TRUE(rules::shortFormVideoIdleMistakeEntries(groups, QStringLiteral("抖音"), 4).empty());
    EXPECT_TRUE(rules::shortFormVideoIdleMistakeEntries(groups, QStringLiteral("YouTube"), 2).empty());
    EXPECT_EQ(idsOf(rules::shortFormVideoIdleMistakeEntries(groups, 3)), (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(idsOf(rules::offscreenBackedLeisureMistakeEntries(groups, QStringLiteral("抖音"), away, 120.0, 3)),
              (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(idsOf(rules::offscreenBackedLeisureMistakeEntries(groups, QStringLiteral("YouTube"), away, 120.0, 3)),
              (std::vector<std::int64_t>{5}));
    EXPECT_TRUE(rules::offscreenBackedLeisureMistakeEntries(groups, QStringLiteral("  "), away, 120.0, 3).empty());
    EXPECT_FALSE(rules::leisureGroupFullyInsideCurrentOffscreenWindow(groups[1], QStringLiteral("抖音"), away, 120.0));
    EXPECT_TRUE(rules::leisureGroupFullyInsideCurrentOffscreenWindow(groups[1], QStringLiteral("抖音"),
                                                                      melbourne("2026-03-10", "13:59:00"), 120.0));
}

} // namespace
} // namespace kovalt::test
