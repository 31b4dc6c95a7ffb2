// SPDX-License-Identifier: MIT
// What the review group cards show, without widgets: time lines, titles and keys, the choice
// tables, suggestion texts, the leisure card's hint and delete, the single cards' warning and the
// notices of the review hosts.
#include "app/time/review/cards/TimeReviewGroupCardModel.h"
#include "app/time/review/prompt/TimePendingPromptSheetModel.h"
#include "app/time/review/queue/TimeConfirmQueueModel.h"
#include "tests/app/time/ReviewModelFixtures.h"

#include <QSignalSpy>

namespace kovalt::test {
namespace {

using Kind = TimeReviewHost::Kind;

// The ids run 12, 9, 15 while the times rise, so an expected key reveals whether the ids were
// sorted. The durations add up to 10 + 12 + 8 = 30 minutes, but first start to last end spans 40,
// so a total taken from the clock times would not match.
std::vector<TimeEntry> textChatRun()
{
    return {seg(12, "2026-03-10", "09:00", "09:10", "微信", 10), seg(9, "2026-03-10", "09:14", "09:26", "微信", 12),
            seg(15, "2026-03-10", "09:32", "09:40", "微信", 8)};
}

TEST(TimeReviewGroupCardText, TimeLine)
{
    // Only the end of the last entry is dropped and its 8 minutes stay. The line then closes with
    // that entry's start, 09:32, and still totals 30m.
    std::vector<TimeEntry> open = textChatRun();
    open.back().end_time.reset();
    // With no duration on the entries the total is 0m: the 40 minutes between the clock times are
    // not used in their place.
    std::vector<TimeEntry> noMinutes = textChatRun();
    for (TimeEntry& e : noMinutes)
        e.duration_min.reset();
    // An empty group still gives a complete line, with a question mark for each clock time and one
    // for the date. Otherwise showsDate only puts the date of the entries in front and leaves the
    // rest unchanged.
    struct Case {
        const char* name;
        std::vector<TimeEntry> entries;
        bool showsDate;
        const char* line;
    } cases[] = {
        {"today", textChatRun(), false, "09:00 – 09:40 · 30m"},
        {"history", textChatRun(), true, "2026-03-10 · 09:00 – 09:40 · 30m"},
        {"last without an end ends at its start", open, false, "09:00 – 09:32 · 30m"},
        {"no durations add nothing", noMinutes, false, "09:00 – 09:40 · 0m"},
        {"empty today", {}, false, "? – ? · 0m"},
        {"empty history", {}, true, "? · ? – ? · 0m"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reviewGroupTimeLine(c.entries, c.showsDate), QString::fromUtf8(c.line)) << c.name;
}

// Note keys use the group's own id where there is one, so they stay the same while the entries
// change. Delete keys list the entry ids, so an armed key stands for exactly the entries that were
// on the card when it was armed.
TEST(TimeReviewGroupCardText, TitlesAndKeys)
{
    // The id joins day and name with the control character 0x1f, and the note key takes it over as
    // it is. The delete key sorts the ids as numbers: the run order 12, 9, 15 becomes 9-12-15,
    // where sorting as text would give 12-15-9.
    const TimeAmbiguousMessagingGroup chat{QStringLiteral("2026-03-10\x1f微信"), QStringLiteral("微信"), textChatRun()};
    EXPECT_EQ(messagingGroupTitle(chat), QStringLiteral("微信 待判断 3 段"));
    EXPECT_EQ(messagingNoteKey(chat), QStringLiteral("messaging-2026-03-10\x1f微信"));
    EXPECT_EQ(messagingDeleteKey(chat), QStringLiteral("ambiguous-messaging-9-12-15"));

    // An offscreen group is a bare list without an id, so its note key is built from the entry ids
    // as well. Separate prefixes keep the note key and the delete key apart although both end in
    // 7-12-31.
    const std::vector<TimeEntry> away{seg(31, "2026-03-10", "12:05", "12:20", "离屏", 15),
                                      seg(7, "2026-03-10", "12:20", "12:35", "离屏", 15),
                                      seg(12, "2026-03-10", "12:35", "12:50", "离屏", 15)};
    EXPECT_EQ(offscreenGroupTitle(away), QStringLiteral("相邻离屏 3 段"));
    EXPECT_EQ(offscreenNoteKey(away), QStringLiteral("offscreen-note-7-12-31"));
    EXPECT_EQ(offscreenDeleteKey(away), QStringLiteral("offscreen-group-7-12-31"));

    // These are the same three entries as in the chat group, so the two delete keys differ in
    // their prefix alone. Without it, arming one card would also arm another that holds the same
    // entries.
    const TimeActivityReviewGroup run{QStringLiteral("run"), QStringLiteral("Safari"), std::nullopt, textChatRun()};
    EXPECT_EQ(activityGroupTitle(run), QStringLiteral("Safari 连续活动 3 段"));
    EXPECT_EQ(activityNoteKey(run), QStringLiteral("activity-run"));
    EXPECT_EQ(activityDeleteKey(run), QStringLiteral("activity-review-9-12-15"));

    const TimeLeisureReviewGroup leisure{QStringLiteral("l"), QStringLiteral("抖音"), cat(7, "娱乐", "消遣"), textChatRun()};
    EXPECT_EQ(leisureGroupTitle(leisure), QStringLiteral("抖音 消遣待判断 3 段"));
    EXPECT_EQ(leisureNoteKey(leisure), QStringLiteral("leisure-l"));

    // The group id already starts with "short-" and the note key adds its own prefix without
    // looking, hence the doubled "short-short-".
    const TimeShortReviewGroup mixed{QStringLiteral("short-mixed-2026-03-10"), QStringLiteral("混合"), std::nullopt,
                                     textChatRun()};
    EXPECT_EQ(shortGroupTitle(mixed), QStringLiteral("混合 零碎记录 3 段"));
    EXPECT_EQ(shortNoteKey(mixed), QStringLiteral("short-short-mixed-2026-03-10"));
}

TEST(TimeReviewGroupCardText, ChoiceTablesKeepTheirFixedIds)
{
    // Writes each choice as label=category/dimension/rest quality, with "-" for a missing category
    // or rest quality, so that one string comparison covers ids, texts and order together.
    const auto flat = [](const std::vector<TimeReviewGroupChoice>& choices) {
        QStringList out;
        for (const TimeReviewGroupChoice& c : choices)
            out << c.label + QLatin1Char('=') + (c.categoryId ? QString::number(*c.categoryId) : QStringLiteral("-")) +
                       QLatin1Char('/') + c.dim + QLatin1Char('/') + c.restQuality.value_or(QStringLiteral("-"));
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(flat(TimeReviewGroupChoice::messaging()),
              QStringLiteral("工作=1/推进/- 学习=2/推进/- 学校=14/应付/- 家庭=28/应付/- 杂务=29/应付/- 社交=5/维持/-"));
    // Compared with the messaging table, family (28) is left out and two leisure choices are
    // added. Both of those send category 7 and differ only in rest quality, active against lost.
    EXPECT_EQ(flat(TimeReviewGroupChoice::activity()),
              QStringLiteral("工作=1/推进/- 学习=2/推进/- 学校=14/应付/- 杂务=29/应付/- 社交=5/维持/- "
                             "主动休息=7/消遣/active 没忍住=7/消遣/lost"));
    // The leisure choices carry no category id, so a choice here sets only how the rest is judged.
    // The last one has no rest quality either and merely confirms.
    EXPECT_EQ(flat(TimeReviewGroupChoice::leisure()), QStringLiteral("没忍住=-/消遣/lost 主动休息=-/消遣/active 只确认=-/消遣/-"));
}

TEST(TimeReviewGroupCardText, Suggestions)
{
    // A category without a dimension is the subtle row: the explanation shows it as 待确认, while the
    // activity suggestion falls back to 应付 because a confirmation needs a concrete value. A
    // leisure category is still a suggestion for a short group but gives no button on an activity
    // run.
    struct Case {
        const char* name;
        std::optional<TimeCategory> category;
        const char* explanation;
        const char* main;
        bool activityButton;
        const char* activityDim;
    } cases[] = {
        {"study", cat(2, "学习", "推进"), "每段小于 5 分钟，合并成一项处理。学习 · 推进", "确认建议", true, "推进"},
        {"no dimension", cat(2, "学习", std::nullopt), "每段小于 5 分钟，合并成一项处理。学习 · 待确认", "确认建议", true,
         "应付"},
        {"leisure", cat(7, "娱乐", "消遣"), "每段小于 5 分钟，合并成一项处理。娱乐 · 消遣", "确认建议", false, ""},
        {"none", std::nullopt, "每段小于 5 分钟，合并成一项处理。只合并，不改分类", "确认合并", false, ""},
    };
    for (const Case& c : cases) {
        const TimeShortReviewGroup fragments{QStringLiteral("s"), QStringLiteral("混合"), c.category, textChatRun()};
        EXPECT_EQ(shortExplanation(fragments), QString::fromUtf8(c.explanation)) << c.name;
        EXPECT_EQ(shortMainTitle(fragments), QString::fromUtf8(c.main)) << c.name;
        // The same category goes into an activity group, so each row pins down both cards and
        // shows where they differ.
        const TimeActivityReviewGroup run{QStringLiteral("a"), QStringLiteral("Safari"), c.category, textChatRun()};
        const std::optional<TimeCategory> suggestion = activitySuggestion(run);
        // An assertion and not an expectation, since the lines after it dereference the optional.
        ASSERT_EQ(suggestion.has_value(), c.activityButton) << c.name;
        if (suggestion) {
            EXPECT_EQ(activitySuggestionDim(*suggestion), QString::fromUtf8(c.activityDim)) << c.name;
        }
    }
}

TEST(TimeReviewGroupCardText, LeisureHint)
{
    // 2700 seconds read as 45m and 7500 as 2h5m. When the candidates equal the entries, as with 3
    // of 3, the wording changes from counting candidates to asking whether all were mistakes.
    // Without an away time the sheet drops that clause, while the queue keeps it and writes 0m. No
    // candidates means no hint, however long the user has been away.
    struct Case {
        const char* name;
        Kind kind;
        std::size_t mistakes;
        std::size_t entries;
        std::optional<std::int64_t> idleSec;
        std::optional<const char*> hint;
    } cases[] = {
        {"no mistakes", Kind::Queue, 0, 3, 2700, std::nullopt},
        {"some of the group", Kind::Sheet, 2, 3, 2700, "当前已离屏 45m；2 段是同一短视频/消遣 app 的误采候选。"},
        {"the whole group", Kind::Queue, 3, 3, 2700, "当前已离屏 45m；若这些都是误采，点「删误采 3」删除。"},
        {"hours away", Kind::Sheet, 3, 5, 7500, "当前已离屏 2h5m；3 段是同一短视频/消遣 app 的误采候选。"},
        {"sheet without the away time", Kind::Sheet, 2, 3, std::nullopt, "2 段是同一短视频/消遣 app 的误采候选。"},
        {"queue without the away time", Kind::Queue, 2, 3, std::nullopt, "当前已离屏 0m；2 段是同一短视频/消遣 app 的误采候选。"},
    };
    for (const Case& c : cases) {
        const std::optional<QString> hint = leisureMistakeHint(c.kind, c.mistakes, c.entries, c.idleSec);
        ASSERT_EQ(hint.has_value(), c.hint.has_value()) << c.name;
        if (hint) {
            EXPECT_EQ(*hint, QString::fromUtf8(*c.hint)) << c.name;
        }
    }
}

TEST(TimeReviewGroupCardText, LeisureDeleteButton)
{
    const std::vector<TimeEntry> three{seg(4, "2026-03-10", "08:00", "08:10", "YouTube", 10),
                                       seg(5, "2026-03-10", "09:00", "09:10", "YouTube", 10),
                                       seg(6, "2026-03-10", "09:12", "09:20", "YouTube", 8)};
    // Drops entry 4, which leaves 5 and 6 as a true subset of the group.
    const std::vector<TimeEntry> lastTwo(three.begin() + 1, three.end());
    // The button has two forms. A true subset of candidates deletes only those and gets a key of
    // its own prefix, leisure-current-offscreen-5-6. When each entry is a candidate, or the group
    // holds a single entry, it deletes the whole group under leisure-review-. Several entries
    // without a candidate get no button, so a group cannot be deleted whole by accident.
    struct Case {
        const char* name;
        std::vector<TimeEntry> entries;
        std::vector<TimeEntry> mistakes;
        std::optional<const char*> idle;
        const char* key;
        std::vector<std::int64_t> deletes;
        const char* tooltip;
        const char* armedTooltip;
    } cases[] = {
        {"some candidates", three, lastTwo, "删误采 2", "leisure-current-offscreen-5-6", {5, 6},
         "只准备删除同一短视频/消遣 app 的误采候选", "再次点击只会删除这些误采段"},
        {"every entry a candidate", three, three, "误记整组", "leisure-review-4-5-6", {4, 5, 6},
         "准备删除这一组误记的消遣段", "再次点击会删除这些误记的消遣段"},
        {"one entry always", {three.front()}, {}, "误记整组", "leisure-review-4", {4}, "准备删除这一组误记的消遣段",
         "再次点击会删除这些误记的消遣段"},
        {"no candidate among several", three, {}, std::nullopt, "", {}, "", ""},
    };
    for (const Case& c : cases) {
        const TimeLeisureReviewGroup group{QStringLiteral("g"), QStringLiteral("YouTube"), cat(7, "娱乐", "消遣"), c.entries};
        const std::optional<TimeLeisureDeleteButton> button = leisureDeleteButton(group, c.mistakes);
        ASSERT_EQ(button.has_value(), c.idle.has_value()) << c.name;
        // The presence of the button has already been compared, so a row that expects none has
        // nothing further to check.
        if (!button)
            continue;
        EXPECT_EQ(button->idleText, QString::fromUtf8(*c.idle)) << c.name;
        EXPECT_EQ(button->key, QString::fromUtf8(c.key)) << c.name;
        EXPECT_EQ(idsOf(button->entries), c.deletes) << c.name;
        EXPECT_EQ(button->tooltip, QString::fromUtf8(c.tooltip)) << c.name;
        EXPECT_EQ(button->armedTooltip, QString::fromUtf8(c.armedTooltip)) << c.name;
    }
}

// From the agent's reading to the candidates, the hint and the delete button, on either host.
TEST(TimeReviewGroupCardText, LeisureMistakesFollowTheAgentReading)
{
    const QDateTime now = reviewMorning(); // 09:30; 45 minutes away began at 08:45
    TestClock clock{now};
    TimeConfirmQueueModel queue{&clock};
    TimePendingPromptSheetModel sheet{&clock};
    // With the away start at 08:45, entry 4 lies before it and entries 5 and 6 start after it at
    // 08:50 and 09:05, so the candidates are 5 and 6.
    const TimeLeisureReviewGroup youtube{
        QStringLiteral("g"), QStringLiteral("YouTube"), cat(7, "娱乐", "消遣"),
        {seg(4, "2026-03-10", "08:00", "08:10", "YouTube", 10), seg(5, "2026-03-10", "08:50", "09:00", "YouTube", 10),
         seg(6, "2026-03-10", "09:05", "09:20", "YouTube", 15)}};
    // All three entries end by 07:50, long before 08:45, and still count as candidates. For this
    // application a group of three does not depend on the away start.
    const TimeLeisureReviewGroup douyin{
        QStringLiteral("d"), QStringLiteral("抖音"), cat(7, "娱乐", "消遣"),
        {seg(7, "2026-03-10", "07:00", "07:10", "抖音", 10), seg(8, "2026-03-10", "07:20", "07:30", "抖音", 10),
         seg(9, "2026-03-10", "07:40", "07:50", "抖音", 10)}};
    // With only two entries the away start decides again: 07:00 is too early and 08:50 is after
    // 08:45, which leaves entry 8.
    const TimeLeisureReviewGroup douyinPair{
        QStringLiteral("p"), QStringLiteral("抖音"), cat(7, "娱乐", "消遣"),
        {seg(7, "2026-03-10", "07:00", "07:10", "抖音", 10), seg(8, "2026-03-10", "08:50", "09:00", "抖音", 10)}};
    const TimeLeisureReviewGroup single{QStringLiteral("s"), QStringLiteral("YouTube"), cat(7, "娱乐", "消遣"),
                                        {seg(4, "2026-03-10", "08:00", "08:10", "YouTube", 10)}};
    // The rows after the first each break one condition of the first: the application in front,
    // the length of the absence, the age of the reading, or having a reading at all. Each failure
    // yields no candidates, and then neither hint nor button for a group of several entries.
    struct Case {
        const char* name;
        std::optional<TimeCaptureHealth> health;
        const TimeLeisureReviewGroup* group;
        std::vector<std::int64_t> mistakes;
        std::optional<const char*> hint;
        std::optional<const char*> button;
        std::vector<std::int64_t> deletes;
    } cases[] = {
        {"in front after the away start", agentReading(now, 0, true, 2700, "YouTube"), &youtube, {5, 6},
         "当前已离屏 45m；2 段是同一短视频/消遣 app 的误采候选。", "删误采 2", {5, 6}},
        {"another application in front", agentReading(now, 0, true, 2700, "Xcode"), &youtube, {}, std::nullopt,
         std::nullopt, {}},
        {"not away long enough", agentReading(now, 0, true, 1500, "YouTube"), &youtube, {}, std::nullopt, std::nullopt, {}},
        {"stale reading", agentReading(now, 200, true, 2700, "YouTube"), &youtube, {}, std::nullopt, std::nullopt, {}},
        {"no reading", std::nullopt, &youtube, {}, std::nullopt, std::nullopt, {}},
        {"three douyin entries all count", agentReading(now, 0, true, 2700, "抖音"), &douyin, {7, 8, 9},
         "当前已离屏 45m；若这些都是误采，点「删误采 3」删除。", "误记整组", {7, 8, 9}},
        {"two douyin entries count only after the away start", agentReading(now, 0, true, 2700, "抖音"), &douyinPair,
         {8}, "当前已离屏 45m；1 段是同一短视频/消遣 app 的误采候选。", "删误采 1", {8}},
        {"a single entry always offers the whole group", std::nullopt, &single, {}, std::nullopt, "误记整组", {4}},
    };
    // Both hosts go through the same table with the same expected texts. Each model is reused from
    // row to row, so a reading has to be replaced fully, and a row without one has to clear the
    // reading before it.
    for (TimeReviewHost* host : std::initializer_list<TimeReviewHost*>{&queue, &sheet}) {
        const std::string where = host == &queue ? " (queue)" : " (sheet)";
        for (const Case& c : cases) {
            host == &queue ? queue.setAgentHealth(c.health) : sheet.setAgentHealth(c.health);
            const std::vector<TimeEntry> mistakes = leisureMistakeEntries(*host, *c.group);
            EXPECT_EQ(idsOf(mistakes), c.mistakes) << c.name << where;
            const std::optional<QString> hint = leisureMistakeHint(*host, *c.group);
            ASSERT_EQ(hint.has_value(), c.hint.has_value()) << c.name << where;
            if (hint) {
                EXPECT_EQ(*hint, QString::fromUtf8(*c.hint)) << c.name << where;
            }
            // The button is given the candidates found above, so its entries and the number in its
            // text come from the same list as the first check.
            const std::optional<TimeLeisureDeleteButton> button = leisureDeleteButton(*c.group, mistakes);
            ASSERT_EQ(button.has_value(), c.button.has_value()) << c.name << where;
            if (button) {
                EXPECT_EQ(button->idleText, QString::fromUtf8(*c.button)) << c.name << where;
                EXPECT_EQ(idsOf(button->entries), c.deletes) << c.name << where;
            }
        }
    }
}

TEST(TimeReviewGroupCardText, ReviewHintOfASingleSegment)
{
    // The clock times always span 240 minutes and only the stored duration varies. The rows for
    // 239.9 and for no duration show that the limit is read from the duration, and that it
    // includes 240 itself.
    const auto away = [](std::optional<double> minutes) { return seg(1, "2026-03-10", "00:10", "04:10", "离屏", minutes); };
    // The last row equals the first except for its source, "app", and loses the hint: an entry
    // typed by hand is not taken for a leftover sample even under the same name.
    struct Case {
        const char* name;
        TimeEntry entry;
        std::optional<const char*> hint;
    } cases[] = {
        {"this application", seg(1, "2026-03-10", "09:00", "09:02", "Kovalt", 2),
         "这是打开 Kovalt 配置/确认时留下的旧样本，建议删除。"},
        {"login window", seg(1, "2026-03-10", "09:00", "09:02", "loginwindow", 2),
         "这是 macOS 登录窗口留下的系统样本，建议删除。"},
        {"offscreen of 240 minutes", away(240), "这是旧采集器留下的过夜/超长离屏段，建议删除。"},
        {"offscreen of 239.9 minutes", away(239.9), std::nullopt},
        {"offscreen without a duration", away(std::nullopt), std::nullopt},
        {"browser without a title", seg(1, "2026-03-10", "09:00", "09:20", "Safari", 20),
         "浏览器标题不可见：请手动判断这段是在学习/工作还是娱乐。"},
        {"an ordinary segment", seg(1, "2026-03-10", "09:00", "09:20", "Xcode", 20), std::nullopt},
        {"typed by hand", withSource(seg(1, "2026-03-10", "09:00", "09:02", "Kovalt", 2), "app"), std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<QString> hint = reviewHint(c.entry);
        ASSERT_EQ(hint.has_value(), c.hint.has_value()) << c.name;
        if (hint) {
            EXPECT_EQ(*hint, QString::fromUtf8(*c.hint)) << c.name;
        }
    }
}

TEST(TimeReviewGroupCardText, RecommendedBatchCompletionNotice)
{
    // The first argument is only reported, while count and time left come from the entries: 30 +
    // 45.4 = 75.4 minutes, shown as 1h15m. With none left the text says the scope is cleared
    // instead of giving zeros.
    EXPECT_EQ(recommendedBatchCompletionNotice(0, {}), QStringLiteral("已处理推荐 0 段；当前范围已清空"));
    EXPECT_EQ(recommendedBatchCompletionNotice(4, {seg(1, "2026-03-10", "09:00", "09:30", "Xcode", 30),
                                                   seg(2, "2026-03-10", "10:00", "10:45", "Xcode", 45.4)}),
              QStringLiteral("已处理推荐 4 段；还剩 2 段人工判断 · 1h15m"));
}

// The notice counts the ids given against what still waits in the scope.
TEST(TimeReviewHosts, RemovalNoticeCountsTheIdsGiven)
{
    TestClock clock{reviewMorning()};
    TimePendingPromptSheetModel sheet{&clock};
    sheet.setEntries({seg(1, "2026-03-10", "08:00", "08:10", "Xcode", 10), seg(2, "2026-03-10", "08:10", "08:20", "Xcode", 10),
                      seg(3, "2026-03-10", "08:20", "08:30", "Xcode", 10), seg(4, "2026-03-10", "08:30", "09:00", "Xcode", 30),
                      seg(5, "2026-03-10", "09:00", "09:45", "Xcode", 45.4)});
    // Three ids are given and two entries remain, with 30 + 45.4 = 75.4 minutes, shown as 1h15m.
    // The caller supplies only the verb and the host adds the numbers.
    sheet.removeEntries({1, 2, 3}, QStringLiteral("已确认"));
    EXPECT_EQ(sheet.batchNotice(), QStringLiteral("已确认 3 段；还剩 2 段待判断 · 1h15m"));
}

TEST(TimeReviewHosts, ArmingMovesAndClearsTheLines)
{
    TestClock clock{reviewMorning()};
    TimeConfirmQueueModel queue{&clock};
    queue.setPending({seg(1, "2026-03-10", "08:00", "08:10", "Xcode", 10), seg(2, "2026-03-10", "08:10", "08:20", "Xcode", 10)});
    // The removal and the error come before arming so that there are lines for arming to clear.
    // Entry 2 stays in the queue.
    queue.removeEntries({1}, QStringLiteral("已删除"));
    queue.setActionError(QStringLiteral("删除通讯误记失败：x"));
    queue.armBatchSkip(QStringLiteral("a"));
    EXPECT_TRUE(queue.isArmed(QStringLiteral("a")));
    EXPECT_FALSE(queue.batchNotice().has_value());
    EXPECT_FALSE(queue.loadError().has_value());
    queue.armBatchSkip(QStringLiteral("b"));
    EXPECT_FALSE(queue.isArmed(QStringLiteral("a")));
    EXPECT_TRUE(queue.isArmed(QStringLiteral("b")));

    // A running group action takes the one busy flag: a second one cannot start, nor can arming.
    ASSERT_TRUE(queue.beginGroupAction());
    // Starting the action has also dropped the armed key "b", so a second click on that button
    // cannot delete while the action runs.
    EXPECT_FALSE(queue.armedBatchSkipKey().has_value());
    EXPECT_FALSE(queue.beginGroupAction());
    queue.armBatchSkip(QStringLiteral("c"));
    EXPECT_FALSE(queue.armedBatchSkipKey().has_value());
    // Each successful begin needs its end, because until then both a new action and arming are
    // refused.
    queue.endGroupAction();
    EXPECT_TRUE(queue.beginGroupAction());
}

TEST(TimeReviewHosts, NotesKeepTheirSpacesUntilAnActionTrimsThem)
{
    TestClock clock{reviewMorning()};
    TimePendingPromptSheetModel sheet{&clock};
    // The note is kept exactly as typed, since trimming it on every change would take away the
    // space a user has just entered. noteText is the form for sending: trimmed, and absent when
    // nothing but whitespace is left.
    sheet.setNote(QStringLiteral("k"), QStringLiteral(" \n  "));
    EXPECT_EQ(sheet.note(QStringLiteral("k")), QStringLiteral(" \n  "));
    EXPECT_FALSE(sheet.noteText(QStringLiteral("k")).has_value());
    sheet.setNote(QStringLiteral("k"), QStringLiteral(" 改方案 "));
    EXPECT_EQ(sheet.noteText(QStringLiteral("k")), QStringLiteral("改方案"));
}

// A single card that reports twice (跳过 overtaking its answer) closes the sheet once.
TEST(TimeReviewHosts, SheetRemovesOneEntryOnceAndClosesWhenEmpty)
{
    TestClock clock{reviewMorning()};
    TimePendingPromptSheetModel sheet{&clock};
    sheet.setEntries({seg(1, "2026-03-10", "08:00", "08:10", "Xcode", 10), seg(2, "2026-03-10", "08:10", "08:20", "Xcode", 10)});
    // The spies are attached after the entries are set, so they count only what the removals emit.
    QSignalSpy emptied(&sheet, &TimePendingPromptSheetModel::emptied);
    QSignalSpy handled(&sheet, &TimeReviewHost::handled);
    // Removing a single entry reports it as handled but leaves no batch notice, unlike
    // removeEntries. One entry is left, so the sheet does not yet report itself empty.
    sheet.remove(1);
    EXPECT_EQ(emptied.count(), 0);
    EXPECT_EQ(handled.count(), 1);
    EXPECT_FALSE(sheet.batchNotice().has_value());
    sheet.remove(2);
    // The id is already gone, so this call emits neither signal: handled stays at 2 for two
    // entries, and emptied at 1.
    sheet.remove(2);
    EXPECT_TRUE(sheet.entries().empty());
    EXPECT_EQ(emptied.count(), 1);
    EXPECT_EQ(handled.count(), 2);
}

} // namespace
} // namespace kovalt::test
