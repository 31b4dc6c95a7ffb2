// SPDX-License-Identifier: MIT
// The dashboard time card's derived values: minute texts, sleep and push totals, the prompt state
// line, the live capture line and the pending projection with its titles.
#include "app/time/dashboard/TimeWidgetModels.h"
#include "tests/app/time/ReviewModelFixtures.h"

namespace kovalt::test {
namespace {

// Expected texts hold Chinese characters, so they are decoded explicitly as UTF-8 and compared as
// QString instead of relying on an implicit conversion of a narrow literal.
QString figureText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

//! Noon on Wednesday 12 March 2025 in Melbourne.
QDateTime noon()
{
    // Melbourne is on daylight time (UTC+11) on this date, so noon here is 01:00 UTC. The live
    // segment's UTC stamp of 00:50 is therefore ten minutes earlier.
    return melbourne("2025-03-12", "12:00:00");
}

// The demo categories come first and a test's own ones are appended. The tests refer to both by
// numeric id: 1 and 7 come from the demo set, 20 and 21 from the extras.
std::vector<TimeCategory> categoryList(std::initializer_list<TimeCategory> extra = {})
{
    std::vector<TimeCategory> list;
    for (const auto& [id, c] : demoCategories())
        list.push_back(c);
    list.insert(list.end(), extra);
    return list;
}

// The clock times are fixed at 09:00 to 10:00 whatever duration is passed, so a 420-minute sleep
// still spans one hour on the clock. Totals that match the minutes argument must come from the
// stored duration, not from the span.
TimeEntry done(std::int64_t id, const char* activity, double minutes, std::optional<std::int64_t> category = std::nullopt)
{
    TimeEntry e = confirmedEntry(withSource(seg(id, "2025-03-12", "09:00", "10:00", activity, minutes), "app"));
    e.category_id = category;
    return e;
}

TEST(TimeWidgetText, MinutesAreTruncatedWithABlankAfterTheHours)
{
    struct Case {
        double minutes;
        const char* text;
    };
    // The fractions show that minutes are cut, not rounded: 59.99 stays below the hour and 125.9
    // is 2 × 60 + 5.9, giving 2h 5m. The hours part appears from exactly 60 on, even when the
    // minutes after it are zero.
    for (const Case& c : std::vector<Case>{{59.99, "59m"}, {60, "1h 0m"}, {125.9, "2h 5m"}, {1439, "23h 59m"}, {0, "0m"},
                                           {0.99, "0m"}}) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(TimeWidgetText::formatMinutes(c.minutes), figureText(c.text));
    }
}

TEST(TimeWidgetFigures, SleepFollowsAKnownCategoryBeforeTheActivity)
{
    TimeWidgetData data;
    // Category 20 carries no group at all, so an entry in it can count as sleep only through the
    // category's name.
    data.categories = categoryList({cat(20, "午睡", std::nullopt), cat(21, "睡眠", "推进")});
    struct Case {
        const char* name;
        TimeEntry entry;
        bool sleep;
    };
    // A category found in the list settles the question alone: category 1 makes the second entry
    // awake although its activity contains 睡. The activity text is consulted only when there is no
    // id, or when the id matches nothing in the list, as with 99.
    const std::vector<Case> cases = {
        {"category 午睡", done(1, "躺一下", 30, 20), true},
        {"work category, activity with 睡", done(2, "睡前整理代码", 30, 1), false},
        {"Sleep without a category", done(3, "Sleep", 30), true},
        {"a category that no longer exists falls back to the activity", done(4, "nap", 30, 99), true},
        {"休息 in the activity without a category", done(5, "休息一下", 30), true},
        {"plain activity", done(6, "写代码", 30), false},
    };
    const TimeWidgetFigures f(data, noon());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.isSleep(c.entry), c.sleep);
    }
}

TEST(TimeWidgetFigures, PushCountsAwakeWorkOnlyAndTheRateUsesAwakeMinutes)
{
    TimeWidgetData data;
    // The sleep category is deliberately put in the 推进 group, so its minutes would inflate push if
    // sleep were not taken out first.
    data.categories = categoryList({cat(21, "睡眠", "推进")});
    // The six durations add up to 605. Taking off 420 of sleep leaves 185 awake, and of those only
    // the 90 in category 1 are push; the 45 minutes of 读书 have no category and count as awake
    // only.
    data.todayEntries = {done(1, "写代码", 90, 1), done(2, "睡觉", 420, 21), done(3, "刷视频", 30, 7), done(4, "", 15),
                         done(5, "读书", 45), done(6, "", 5)};
    const TimeWidgetFigures f(data, noon());
    EXPECT_DOUBLE_EQ(f.totalMinutes(), 605);
    EXPECT_DOUBLE_EQ(f.sleepMinutes(), 420);
    EXPECT_DOUBLE_EQ(f.pushMinutes(), 90) << "sleep in a 推进 category and uncategorised time are not push";
    EXPECT_DOUBLE_EQ(f.awakeMinutes(), 185);
    // 90 / 185 is 48.6 %, so the shown rate is rounded to the nearest whole percent; cutting it,
    // as the minute texts do, would give 48%.
    EXPECT_EQ(f.formattedPushRate(), figureText("49%"));
    // Six entries give five rows because the two without an activity (15 + 5) share one. The
    // largest total comes first and that shared row of 20 is the smallest.
    const std::vector<TimeActivityMinutes> rows = f.byActivity();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (TimeActivityMinutes{figureText("睡觉"), 420}));
    EXPECT_EQ(rows[1], (TimeActivityMinutes{figureText("写代码"), 90}));
    EXPECT_EQ(rows[4], (TimeActivityMinutes{figureText("其他"), 20})) << "empty activities are summed under 其他";

    // Everything asleep: no rate at all.
    data.todayEntries = {done(2, "睡觉", 420, 21)};
    const TimeWidgetFigures asleep(data, noon());
    // With 420 of 420 minutes asleep the divisor would be zero, so the rate is absent rather than
    // 0, and its text becomes a dash.
    EXPECT_FALSE(asleep.pushRate());
    EXPECT_EQ(asleep.formattedPushRate(), figureText("—"));
    EXPECT_DOUBLE_EQ(asleep.awakeMinutes(), 0);
}

// The cases fix the order of the rules. An empty candidate set wins over an open sheet and gives
// no text; next come the open sheet, a candidate in neither set, a dismissed one, and last the
// case where all were prompted.
TEST(TimeWidgetText, PromptStatusTakesTheFirstRuleThatHolds)
{
    struct Case {
        const char* name;
        TimeEntryIDSet candidates;
        bool open;
        TimeEntryIDSet prompted;
        TimeEntryIDSet dismissed;
        std::optional<const char*> text;
    };
    // In the second case candidate 2 is in neither set, so it counts as new. Moving it to the
    // dismissed set gives the third case, and moving it to the prompted set gives the fourth.
    const std::vector<Case> cases = {
        {"sheet open, even with new ones", {1, 2}, true, {}, {}, "确认窗口已打开，点处理可拉到前台"},
        {"a new candidate", {1, 2}, false, {1}, {}, "有新片段，确认弹窗会自动出现"},
        {"one dismissed, one snoozed", {1, 2}, false, {1}, {2}, "刚关闭弹窗，约 10 分钟后再提醒"},
        {"all snoozed", {1, 2}, false, {1, 2}, {}, "已选择 24h 后提醒，仍可点这里处理"},
        {"earlier days only: no candidates", {}, true, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> status = TimeWidgetText::promptStatus(c.candidates, c.open, c.prompted, c.dismissed);
        // A missing expected text must compare equal to an empty optional, not to an empty string,
        // so the conversion happens only when a text is given.
        EXPECT_EQ(status, c.text ? std::optional<QString>(figureText(*c.text)) : std::nullopt);
    }
}

TEST(TimeWidgetFigures, LiveLineFollowsIdleTimeAndTheLiveSegment)
{
    const QDateTime now = noon();
    // Both stamps stay at the same instant for every case, so the minutes in the expected detail
    // can come only from the duration in seconds.
    const auto live = [](std::int64_t seconds, bool offscreen) {
        TimeCaptureLiveSegment s;
        s.startAt = QStringLiteral("2025-03-12T00:50:00Z");
        s.updatedAt = s.startAt;
        s.durationSec = seconds;
        s.appName = QStringLiteral("Xcode");
        s.bucket = QStringLiteral("编程");
        s.isOffscreen = offscreen;
        return s;
    };
    struct Case {
        const char* name;
        std::optional<std::int64_t> idle;
        std::optional<TimeCaptureLiveSegment> segment;
        const char* title;
        const char* detail;
    };
    // Idle time is cut to minutes: 899 s is 14.98 and shows 14m, while 900 s crosses into the
    // off-screen state at 15m. Up to and including 60 s the input counts as just now. The
    // off-screen live segment is rounded instead, as 150 s is 2.5 minutes and shows 3m. When a
    // live segment is present, its detail replaces the idle text.
    const std::vector<Case> cases = {
        {"idle 60 s", 60, std::nullopt, "实时采集 Xcode", "输入刚刚"},
        {"idle 61 s", 61, std::nullopt, "实时采集 Xcode", "输入 1m 前"},
        {"idle 899 s", 899, std::nullopt, "实时采集 Xcode", "输入 14m 前"},
        {"idle 900 s", 900, std::nullopt, "离屏检测中", "已离屏 15m · 前台停在Xcode，未继续记账"},
        {"no idle reading", std::nullopt, std::nullopt, "实时采集 Xcode", "输入状态未知"},
        {"live 89 s", 5, live(89, false), "实时采集 Xcode", "待写入 1m · 编程"},
        {"live 29 s", 5, live(29, false), "实时采集 Xcode", "待写入 0m · 编程"},
        {"off screen 150 s", 5, live(150, true), "离屏检测中", "已离屏 3m · 不计入时间账本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeWidgetData data;
        // The reading is 10 seconds old and trusted, which keeps it clear of the health banner;
        // only the idle time and the live segment vary between cases.
        data.agentHealth = agentReading(now, 10, true, c.idle);
        data.agentHealth->liveSegment = c.segment;
        const std::optional<TimeLiveCaptureStatus> status = TimeWidgetFigures(data, now).liveCaptureStatus();
        // The status is dereferenced below, so an absent one has to end the test here.
        ASSERT_TRUE(status);
        EXPECT_EQ(status->title, figureText(c.title));
        EXPECT_EQ(status->detail, figureText(c.detail));
    }

    // The health banner's cases hide the line: none, stale, untrusted.
    for (const std::optional<TimeCaptureHealth>& health :
         {std::optional<TimeCaptureHealth>(), std::optional(agentReading(now, 600, true, 5)),
          std::optional(agentReading(now, 10, false, 5))}) {
        TimeWidgetData data;
        data.agentHealth = health;
        // The flag for a finished read is still unset here. Without it, a missing reading cannot
        // be told from one that has not been fetched yet, so no issue is raised even for the stale
        // and untrusted readings.
        EXPECT_FALSE(TimeWidgetFigures(data, now).agentHealthIssue()) << "nothing is known before the first read";
        // The health value stays the same and only the flag changes, so the issue that now appears
        // is due to the flag alone.
        data.agentHealthRead = true;
        const TimeWidgetFigures f(data, now);
        EXPECT_FALSE(f.liveCaptureStatus());
        EXPECT_TRUE(f.agentHealthIssue());
    }
}

// ---- pending projection ------------------------------------------------------------------------

//! Today's pending work: 40 min of Xcode (工作), a replay of a 20-minute Terminal segment, two
//! YouTube segments (娱乐) started after the user went away at 11:30, and an untitled WeChat sample.
struct Pending {
    TimeWidgetData data;
    Pending()
    {
        data.categories = categoryList();
        // Entries 11 and 12 agree in day, times, activity and category and differ only in id,
        // which makes 12 the replay. Entry 13 starts one minute after the away time of 11:30.
        // Entry 15 has no suggested category. Several tests depend on these exact ids and minutes,
        // so a change here shifts their expected sums.
        data.pendingEntries = {
            withCategory(seg(10, "2025-03-12", "09:10", "09:50", "Xcode · Kovalt.xcodeproj", 40), 1),
            withCategory(seg(11, "2025-03-12", "10:20", "10:40", "Terminal", 20), 1),
            withCategory(seg(12, "2025-03-12", "10:20", "10:40", "Terminal", 20), 1),
            withCategory(seg(13, "2025-03-12", "11:31", "11:41", "YouTube", 10), 7),
            withCategory(seg(14, "2025-03-12", "11:45", "11:55", "YouTube", 10), 7),
            seg(15, "2025-03-12", "08:00", "08:12", "微信", 12),
        };
    }
    //! Fresh and trusted, away since 11:30 with YouTube in front.
    void away(const QDateTime& now) { data.agentHealth = agentReading(now, 5, true, 1800, "YouTube"); }
};

TEST(TimeWidgetProjection, AwayLeisureIsAMistakeCandidateOutOfTheProjectionButInThePreview)
{
    Pending p;
    const QDateTime now = noon();
    // The idle time is a fixed 1800 seconds, so the away window opens at 11:30 only because the
    // clock passed in is noon.
    p.away(now);
    const TimeWidgetFigures f(p.data, now);
    // Only the replay 12 is dropped at this stage; the mistake candidates 13 and 14 still count as
    // pending. The minutes are therefore 40 + 20 + 10 + 10 + 12 = 92.
    EXPECT_EQ(idsOf(f.todayPendingEntries()), (std::vector<std::int64_t>{10, 11, 13, 14, 15}));
    EXPECT_DOUBLE_EQ(f.todayPendingMinutes(), 92);
    EXPECT_EQ(f.todayDuplicatePendingCount(), 1);
    EXPECT_EQ(sortedIDs(f.safeOffscreenLeisureMistakeIDs()), (std::vector<std::int64_t>{13, 14}));
    EXPECT_DOUBLE_EQ(f.safeOffscreenLeisureMistakeMinutes(), 20);
    // The projection goes one step further and leaves out 13 and 14 as well, so neither the
    // suggested push nor the suggested awake minutes include their 20.
    EXPECT_EQ(idsOf(f.todayPendingEntriesForProjection()), (std::vector<std::int64_t>{10, 11, 15}));
    EXPECT_DOUBLE_EQ(f.todayPendingSuggestedPushMinutes(), 60);
    EXPECT_DOUBLE_EQ(f.todayPendingSuggestedAwakeMinutes(), 60) << "the messaging sample has no suggestion";
    ASSERT_TRUE(f.projectedPushRateAfterSuggestions());
    // No time is confirmed in this fixture, so the rate rests on suggestions alone: 60 push out of
    // 60 awake.
    EXPECT_DOUBLE_EQ(*f.projectedPushRateAfterSuggestions(), 100);

    // The rows run from the largest total down, and 60 + 20 + 12 gives back the 92 pending
    // minutes: the mistake candidates move to a row of their own instead of vanishing.
    const std::vector<TimePendingPreviewRow> rows = f.todayPendingPreviewRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (TimePendingPreviewRow{figureText("推进"), 60, TimeWidgetTint::Income}));
    EXPECT_EQ(rows[1], (TimePendingPreviewRow{figureText("误采候选"), 20, TimeWidgetTint::Warning}));
    EXPECT_EQ(rows[2], (TimePendingPreviewRow{figureText("通讯待判"), 12, TimeWidgetTint::Warning}));

    const std::optional<QString> action = f.pendingRecommendedActionTitle();
    ASSERT_TRUE(action);
    // The counts are the replay 12 and the mistakes 13 and 14. Only the end of the title is
    // compared, which leaves open what precedes these two parts.
    EXPECT_TRUE(action->endsWith(figureText("删重复1 + 删误采2"))) << action->toStdString();
    const std::vector<TimeEntry> rest = f.todayManualReviewEntriesAfterRecommendations();
    for (const TimeEntry& e : rest)
        EXPECT_FALSE(e.id == 12 || e.id == 13 || e.id == 14) << e.id;
}

TEST(TimeWidgetProjection, WithoutATrustedFreshReadingNothingIsConfirmedInBatch)
{
    const QDateTime now = noon();
    struct Case {
        const char* name;
        std::optional<TimeCaptureHealth> health;
    };
    const std::vector<Case> cases = {
        {"no status file", std::nullopt},
        {"stale", agentReading(now, 600, true, 5)},
        {"untrusted", agentReading(now, 5, false, 5)},
    };
    // Removing a replay needs no capture reading, so that recommendation survives in each case.
    // Confirming in batch and marking leisure as a mistake both do, so the other five entries are
    // left for manual review.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pending p;
        p.data.agentHealth = c.health;
        const TimeWidgetFigures f(p.data, now);
        EXPECT_TRUE(f.todayBatchConfirmableSuggestions().empty());
        EXPECT_EQ(f.pendingRecommendedActionTitle(), std::optional<QString>(figureText("删重复1")));
        EXPECT_EQ(idsOf(f.todayManualReviewEntriesAfterRecommendations()), (std::vector<std::int64_t>{10, 11, 13, 14, 15}));
        EXPECT_TRUE(f.safeOffscreenLeisureMistakeIDs().empty());
        EXPECT_TRUE(f.pendingRemainingManualReviewTitle()->startsWith(figureText("推荐处理后剩 ")));
    }

    // A fresh trusted reading without an away window confirms the two work segments.
    Pending p;
    // Five seconds of idle time opens no away window, so 13 and 14 are no longer mistakes. They
    // are not confirmed in batch either, although they carry a suggested category; only the work
    // entries 10 and 11 are.
    p.data.agentHealth = agentReading(now, 5, true, 5);
    const TimeWidgetFigures f(p.data, now);
    EXPECT_EQ(sortedIDs(f.todayRecommendedConfirmIDs()), (std::vector<std::int64_t>{10, 11}));
    EXPECT_EQ(f.pendingRecommendedActionTitle(), std::optional<QString>(figureText("确认2 + 删重复1")));
}

TEST(TimeWidgetProjection, RecommendationsThatCoverEverythingEmptyTheRestAndNoneSayNothing)
{
    const QDateTime now = noon();
    TimeWidgetData data;
    data.categories = categoryList();
    data.agentHealth = agentReading(now, 5, true, 5);
    // The one entry is confirmable, so following the recommendation leaves nothing, and the title
    // says the list is cleared instead of giving a remainder.
    data.pendingEntries = {withCategory(seg(10, "2025-03-12", "09:10", "09:50", "Xcode · Kovalt.xcodeproj", 40), 1)};
    EXPECT_EQ(TimeWidgetFigures(data, now).pendingRemainingManualReviewTitle(),
              std::optional<QString>(figureText("推荐处理后今日待确认清空")));

    // Nothing confirmable, no replays, no mistakes: neither line, however much waits.
    data.pendingEntries = {seg(15, "2025-03-12", "08:00", "08:12", "微信", 12), seg(16, "2025-03-12", "08:30", "09:00", "Notes", 30)};
    // Neither entry has a category, so 42 minutes are waiting with no action to recommend. The
    // title for the remainder is then absent too, since it only describes what is left after a
    // recommendation.
    const TimeWidgetFigures none(data, now);
    EXPECT_FALSE(none.pendingRecommendedActionTitle());
    EXPECT_FALSE(none.pendingRemainingManualReviewTitle());
    EXPECT_FALSE(none.projectedPushRateAfterSuggestions()) << "no suggested category, no projected rate";
}

TEST(TimeWidgetProjection, PreviewTiesPutPushBeforeLeisureAndMistakesFirst)
{
    const QDateTime now = noon();
    TimeWidgetData data;
    data.categories = categoryList();
    // Both entries last 30 minutes, and the leisure one comes first both in the list and in the
    // day. Push can lead only through the tie rule, not through input order or start time.
    data.pendingEntries = {withCategory(seg(20, "2025-03-12", "08:00", "08:30", "Bilibili", 30), 7),
                           withCategory(seg(21, "2025-03-12", "09:00", "09:30", "Xcode · A", 30), 1)};
    const std::vector<TimePendingPreviewRow> rows = TimeWidgetFigures(data, now).todayPendingPreviewRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, figureText("推进"));
    EXPECT_EQ(rows[1], (TimePendingPreviewRow{figureText("消遣"), 30, TimeWidgetTint::Expense}));
}

//! The preview labels each of today's segments once and sums them: the same rows as asking each
//! segment's label alone, the office context of the whole pending list included.
TEST(TimeWidgetProjection, PreviewRowsSumEachSegmentsOwnLabel)
{
    const QDateTime now = noon();
    // The document title carries a course code; this is what lets a later bare Word segment be
    // read as push.
    const char* essay = "Microsoft Word · MGMT90141 essay.docx";
    struct Row {
        const char* label;
        double minutes;
    };
    struct Case {
        const char* name;
        std::vector<TimeEntry> pending;
        bool away;
        std::vector<Row> rows;
    };
    // In the first case the bare document starts two minutes after the essay ends, giving 58 + 30
    // = 88, while the one at 13:00 comes two and a half hours after the previous segment and gets
    // no context. In the second, the clock times are a minute apart but the days differ. In the
    // third, NETFLIX ran before the away window and so stays leisure; it ties at 20 with the
    // mistakes, which go first.
    const std::vector<Case> cases = {
        {"a bare document after a course title is push",
         {seg(30, "2025-03-12", "09:00", "09:58", essay, 58), seg(31, "2025-03-12", "10:00", "10:30", "Microsoft Word", 30),
          seg(32, "2025-03-12", "13:00", "13:20", "Microsoft Word", 20)},
         false,
         {{"推进", 88}, {"应付", 20}}},
        {"yesterday's document gives today no context",
         {seg(30, "2025-03-11", "09:00", "09:58", essay, 58), seg(31, "2025-03-12", "09:59", "10:30", "Microsoft Word", 31)},
         false,
         {{"应付", 31}}},
        {"away leisure, messaging, noise and a guess",
         {withCategory(seg(13, "2025-03-12", "11:31", "11:41", "YouTube", 10), 7),
          withCategory(seg(14, "2025-03-12", "11:45", "11:55", "YouTube", 10), 7), seg(15, "2025-03-12", "08:00", "08:12", "微信", 12),
          seg(16, "2025-03-12", "08:20", "08:25", "Google Chrome", 5), seg(17, "2025-03-12", "08:30", "08:50", "NETFLIX", 20)},
         true,
         {{"误采候选", 20}, {"消遣", 20}, {"通讯待判", 12}, {"未判定", 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeWidgetData data;
        data.categories = categoryList();
        data.pendingEntries = c.pending;
        if (c.away)
            data.agentHealth = agentReading(now, 5, true, 1800, "YouTube");
        const TimeWidgetFigures f(data, now);
        const std::vector<TimePendingPreviewRow> rows = f.todayPendingPreviewRows();
        // The loop indexes the expected rows by the actual row count, so the sizes have to match
        // before it runs.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].label, figureText(c.rows[i].label)) << i;
            EXPECT_DOUBLE_EQ(rows[i].minutes, c.rows[i].minutes) << i;
            // The total is built again by labelling one entry at a time, over today's entries
            // without replays, so the summed rows cannot drift from the single-entry label. An
            // entry without a duration adds zero.
            double alone = 0;
            for (const TimeEntry& e : f.todayPendingEntries())
                if (f.pendingPreviewLabel(e) == rows[i].label)
                    alone += e.duration_min.value_or(0);
            EXPECT_DOUBLE_EQ(alone, rows[i].minutes) << rows[i].label.toStdString();
        }
    }
}

TEST(TimeWidgetText, PendingTitlesJoinTheirPartsBeforeTheSuffix)
{
    struct Case {
        const char* name;
        // Today's part arrives as finished text while the other two are counts, so the caller can
        // pass a breakdown here. No value, or a count of zero, drops the part.
        std::optional<const char*> today;
        std::size_t history;
        std::size_t duplicates;
        const char* title;
    };
    // With a single part the suffix follows directly; from two parts on, the separator also stands
    // before the suffix. Replays on their own take a different suffix, and with no part at all a
    // fixed text is used.
    const std::vector<Case> cases = {
        {"one part: no separator before the suffix", "3 段", 0, 0, "今日 3 段待确认"},
        {"three parts", "3 段", 2, 1, "今日 3 段 · 历史 2 段 · 重复 1 · 待确认"},
        {"history alone", std::nullopt, 2, 0, "历史 2 段待确认"},
        {"replays alone are handled, not confirmed", std::nullopt, 0, 2, "重复 2待处理"},
        {"nothing", std::nullopt, 0, 0, "暂无待确认"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QString> today = c.today ? std::optional<QString>(figureText(*c.today)) : std::nullopt;
        EXPECT_EQ(TimeWidgetText::pendingTitle(today, c.history, c.duplicates), figureText(c.title));
    }
}

TEST(TimeWidgetProjection, ThePendingTitleCountsGroupsTodayAndUniqueEntriesOfEarlierDays)
{
    Pending p;
    // These two entries differ only in id, so the earlier day adds one unique segment to the
    // history and one replay. With entry 12 from today, that makes the two replays in the title.
    p.data.pendingEntries.push_back(seg(30, "2025-03-11", "08:00", "08:30", "Notes", 30));
    p.data.pendingEntries.push_back(seg(31, "2025-03-11", "08:00", "08:30", "Notes", 30));
    const TimeWidgetFigures f(p.data, noon());
    EXPECT_EQ(f.pendingButtonTitle(), figureText("今日 ") + f.todayPendingBreakdownText() + figureText(" · 历史 1 段 · 重复 2 · 待确认"));
    EXPECT_EQ(f.todayDuplicatePendingCount(), 1) << "the replay of yesterday is not today's";
}

TEST(TimeWidgetProjection, TheRateLineNamesConfirmedTimeOnlyWhenThereIsSome)
{
    const QDateTime now = noon();
    Pending p;
    // The user is not away, so the 20 YouTube minutes stay in the projection as leisure and lower
    // the projected rate.
    p.data.agentHealth = agentReading(now, 5, true, 5);
    EXPECT_EQ(TimeWidgetFigures(p.data, now).pendingRateLine(),
              std::optional<QString>(figureText("当前正式统计 0m；这里是待确认预览，不会污染账本。")))
        << "the note shows even with a projected rate";

    // The confirmed time is half push and half leisure, which gives the 50% in the line. The
    // projection adds 60 push and 20 leisure minutes, while the 12 minutes of entry 15 stay out
    // because nothing is suggested for them.
    p.data.todayEntries = {done(1, "写代码", 60, 1), done(2, "刷视频", 60, 7)};
    const TimeWidgetFigures f(p.data, now);
    ASSERT_TRUE(f.projectedPushRateAfterSuggestions());
    // Push: 60 confirmed + 60 suggested; awake: 120 confirmed + 80 suggested (the leisure counts awake).
    EXPECT_NEAR(*f.projectedPushRateAfterSuggestions(), 100.0 * (60 + 60) / (120 + 80), 1e-9);
    EXPECT_EQ(f.pendingRateLine(), std::optional<QString>(figureText("当前正式推进率 50% · 按建议确认后 60%")));

    // Confirmed time but nothing with a suggestion: the line is absent.
    p.data.pendingEntries = {seg(15, "2025-03-12", "08:00", "08:12", "微信", 12)};
    // The 50% confirmed rate still exists here, but it does not produce a line without a
    // projection to set beside it.
    EXPECT_FALSE(TimeWidgetFigures(p.data, now).pendingRateLine());
}

TEST(TimeWidgetProjection, AfterMidnightYesterdaysPendingEntriesLeaveToday)
{
    Pending p;
    // Thirty seconds past midnight is enough to change the day. The entries themselves are
    // unchanged; only the clock passed in differs.
    const QDateTime justAfter = melbourne("2025-03-13", "00:00:30");
    const TimeWidgetFigures f(p.data, justAfter);
    EXPECT_EQ(f.today(), figureText("2025-03-13"));
    EXPECT_TRUE(f.todayPendingEntries().empty());
    EXPECT_EQ(f.todayPendingMinutes(), 0);
    // The six entries turn into five unique ones plus the replay 12, all under history, and the
    // part for today disappears rather than showing zero.
    EXPECT_EQ(f.pendingButtonTitle(), figureText("历史 5 段 · 重复 1 · 待确认"));
}

} // namespace
} // namespace kovalt::test
