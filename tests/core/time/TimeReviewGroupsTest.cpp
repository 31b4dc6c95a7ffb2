// SPDX-License-Identifier: MIT
#include "tests/core/time/TimeRulesCases.h"

namespace kovalt::test {
namespace {

// Checks the rules that turn time entries into groups for review: display names, untitled
// messaging, leisure, short fragments, back-to-back runs of one application and chains of away
// samples. A typical test feeds a mixed list, compares group ids and member ids in order, and
// repeats the call through expectOrderFree so that the input order cannot matter. Expected ids are
// built here by joining their parts with U+001F, the separator used in the group ids.
QString key(std::initializer_list<const char*> parts)
{
    QStringList list;
    for (const char* p : parts)
        list << QString::fromUtf8(p);
    return list.join(QChar(0x1F));
}

// A template because the rules return different group types; all it needs is an `id` member.
template <class Group>
std::vector<QString> groupIDs(const std::vector<Group>& groups)
{
    std::vector<QString> ids;
    for (const Group& g : groups)
        ids.push_back(g.id);
    return ids;
}

TEST(TimeReviewNames, DisplayNamesComeFromADominantApplicationOrTheActivity)
{
    // The three texts are the expected leisure, short and activity names, in that order. A named
    // application with a large share in the note, such as 92, replaces the activity in all three.
    // An idle share of 85 does not, and neither does 79. "d" is not a date, and the names do not
    // depend on it.
    struct Case {
        const char* name;
        TimeEntry entry;
        const char *leisure, *shortName, *activity;
    } cases[] = {
        {"dominant breakdown", withNote(seg(1, "d", "09:00", "09:10", "Safari"), R"({"抖音": 92, "空闲": 8})"), "抖音", "抖音", "抖音"},
        {"idle dominates", withNote(seg(2, "d", "09:00", "09:10", "Safari · 抖音"), R"({"空闲": 85, "Safari": 15})"),
         "Safari · 抖音", "Safari", "Safari"},
        {"79 percent is not dominant", withNote(seg(3, "d", "09:00", "09:10", "Google Chrome · Docs"), R"({"Xcode": 79})"),
         "Google Chrome · Docs", "Google Chrome", "Google Chrome"},
        {"same name twice", seg(4, "d", "09:00", "09:10", "抖音 · 抖音"), "抖音", "抖音", "抖音"},
        {"letter case differs", seg(5, "d", "09:00", "09:10", "Douyin · DOUYIN"), "Douyin", "Douyin", "Douyin"},
        {"three pieces stay whole", seg(6, "d", "09:00", "09:10", "a · b · c"), "a · b · c", "a", "a"},
        {"blank activity", seg(7, "d", "09:00", "09:10", "  "), "", "零碎记录", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The leisure name keeps the whole activity unless its two pieces are equal apart from
        // case. The short and activity names take the piece before the first separator, and for a
        // blank activity just the short name has a fallback text.
        EXPECT_EQ(rules::leisureReviewDisplayName(c.entry), QString::fromUtf8(c.leisure));
        EXPECT_EQ(rules::shortReviewDisplayName(c.entry), QString::fromUtf8(c.shortName));
        EXPECT_EQ(rules::activityReviewDisplayName(c.entry), QString::fromUtf8(c.activity));
    }
    // Normalizing ignores case and outer spaces, and maps a link or a nickname to one platform
    // name, so that different spellings can share a group key.
    EXPECT_EQ(rules::normalizedLeisureName(QStringLiteral(" YouTu.be/abc ")), QStringLiteral("youtube"));
    EXPECT_EQ(rules::normalizedLeisureName(QStringLiteral("B站")), QStringLiteral("bilibili"));
    EXPECT_TRUE(rules::leisureNamesMatch(QStringLiteral("抖音"), QStringLiteral("DOUYIN")));
    // Two blank names normalize alike but must not match, or unnamed entries would be taken for
    // the same platform.
    EXPECT_FALSE(rules::leisureNamesMatch(QStringLiteral(" "), QStringLiteral(" ")));
}

TEST(TimeReviewNames, AnswerTextsPutTheLabelInFullWidthParentheses)
{
    // "只确认" is an answer and not a label, so "消遣" goes into the parentheses in its place.
    EXPECT_EQ(rules::leisureReviewActivity(QStringLiteral("抖音"), QStringLiteral("只确认")), QStringLiteral("抖音（消遣）"));
    // Without a name the label stands alone; the next line shows the reverse, where an empty label
    // leaves the bare name.
    EXPECT_EQ(rules::leisureReviewActivity(QString(), QStringLiteral("只确认")), QStringLiteral("消遣"));
    EXPECT_EQ(rules::leisureReviewActivity(QStringLiteral("抖音"), QString()), QStringLiteral("抖音"));
    // Name and label are trimmed before they are joined.
    EXPECT_EQ(rules::messagingReviewActivity(QStringLiteral(" 微信 "), QStringLiteral(" 学习 ")), QStringLiteral("微信（学习）"));
    EXPECT_EQ(rules::messagingReviewActivity(QString(), QStringLiteral("社交")), QStringLiteral("社交"));
}

TEST(TimeMessagingGroups, TitlelessMessagingGroupsByDayAndApplication)
{
    // Out of time order on purpose. Entry 7 names a chat after the separator, so it is not
    // ambiguous; entry 2 repeats the application's own name and still counts as untitled.
    const std::vector<TimeEntry> entries{
        seg(3, "2026-03-10", "10:00", "10:05", "微信", 5),      seg(1, "2026-03-10", "09:00", "09:04", "WeChat", 4),
        seg(2, "2026-03-10", "09:30", "09:33", "微信 · 微信", 3), seg(4, "2026-03-09", "09:00", "09:05", "微信", 5),
        seg(5, "2026-03-09", "11:00", "11:05", "微信", 5),      confirmedEntry(seg(6, "2026-03-09", "12:00", "12:05", "微信", 5)),
        seg(7, "2026-03-10", "13:00", "13:05", "微信 · 项目群", 5), seg(8, "2026-03-08", "09:00", "09:05", "微信", 5),
    };
    const auto groups = rules::ambiguousMessagingGroups(entries, 2);
    // Days come in ascending order. 8 March has one entry, below the minimum of two, and "WeChat"
    // is not merged with "微信", so entry 1 stays alone as well.
    ASSERT_EQ(groupIDs(groups), (std::vector<QString>{key({"2026-03-09", "微信"}), key({"2026-03-10", "微信"})}));
    EXPECT_EQ(idsOf(groups[0].entries), (std::vector<std::int64_t>{4, 5, 6})); // a confirmed one still joins
    // Members are ordered by start time: 2 at 09:30 comes before 3 at 10:00, although 3 stands
    // first in the input.
    EXPECT_EQ(idsOf(groups[1].entries), (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(groups[1].displayName, QStringLiteral("微信"));
    // A minimum of 0 lets single entries form groups: 微信 on the 8th, 9th and 10th, and WeChat on
    // the 10th.
    EXPECT_EQ(rules::ambiguousMessagingGroups(entries, 0).size(), 4u); // WeChat and the lone 微信 of 03-08 too
    expectOrderFree(entries, [](const std::vector<TimeEntry>& es) { return rules::ambiguousMessagingGroups(es, 2); });
}

TEST(TimeLeisureGroups, LeisureSegmentsGroupByDayNameAndCategory)
{
    const TimeCategoryMap categories = demoCategories();
    // Entry 1 counts as 抖音 through its breakdown and entry 2 through its spelling. Left out are
    // the confirmed 5, the away sample 6 and 7 with its work category. Entry 9 is a browser
    // without a title, and its breakdown of 92 does not bring it in.
    const std::vector<TimeEntry> entries{
        withCategory(withNote(seg(1, "2026-03-10", "21:00", "21:20", "Safari · 抖音"), R"({"抖音": 92, "空闲": 8})"), 7),
        withCategory(seg(2, "2026-03-10", "21:30", "21:50", "DOUYIN"), 7),
        withCategory(seg(3, "2026-03-10", "22:00", "22:30", "YouTube · lo-fi"), 7),
        withSource(withCategory(seg(4, "2026-03-10", "20:00", "20:30", "YouTube · 纪录片"), 7), "manual"),
        confirmedEntry(withCategory(seg(5, "2026-03-10", "23:00", "23:30", "抖音"), 7)),
        withCategory(seg(6, "2026-03-10", "23:40", "23:50", "离屏"), 7),
        withCategory(seg(7, "2026-03-10", "08:00", "08:30", "Xcode"), 1),
        withCategory(seg(8, "2026-03-10", "12:00", "12:30", "Arc"), 7), // a title-less browser has no review category
        withCategory(withNote(seg(9, "2026-03-10", "12:40", "12:50", "Safari"), R"({"抖音": 92})"), 7),
    };
    const auto groups = rules::leisureReviewGroups(entries, categories, 2);
    // The id uses the normalized name and the category id. The youtube group, which begins at
    // 20:00, comes before douyin at 21:00, so the order is not alphabetical.
    ASSERT_EQ(groupIDs(groups), (std::vector<QString>{key({"2026-03-10", "youtube", "7"}), key({"2026-03-10", "douyin", "7"})}));
    EXPECT_EQ(idsOf(groups[0].entries), (std::vector<std::int64_t>{4, 3})); // the manual entry joins
    EXPECT_EQ(idsOf(groups[1].entries), (std::vector<std::int64_t>{1, 2}));
    // The shown name comes from the first member and not from the normalized key; entry 2 would
    // have given "DOUYIN".
    EXPECT_EQ(groups[1].displayName, QStringLiteral("抖音"));
    EXPECT_EQ(groups[1].category.id, 7);
    expectOrderFree(entries, [&](const std::vector<TimeEntry>& es) { return rules::leisureReviewGroups(es, categories, 2); });
}

TEST(TimeShortGroups, FragmentsGroupByNameAndCategoryWithAMixedCatchAllPerDay)
{
    const TimeCategoryMap categories = demoCategories();
    // Entries 1 to 8 and 13 are short; the others are each ruled out for the reason beside them.
    // Entry 9 shows that the limit of 5.0 minutes is exclusive.
    const std::vector<TimeEntry> entries{
        withCategory(seg(1, "2026-03-10", "09:00", "09:03", "Xcode · A.swift", 3), 1),
        withCategory(seg(2, "2026-03-10", "09:10", "09:14", "Xcode · B.swift", 4), 1),
        seg(3, "2026-03-10", "10:00", "10:02", "Notes", 2),
        seg(4, "2026-03-10", "10:10", "10:12", "Notes", 2),
        withCategory(seg(5, "2026-03-10", "10:20", "10:22", "Notes", 2), 4),
        seg(6, "2026-03-10", "11:00", "11:02", "Finder", 2),
        seg(7, "2026-03-10", "11:10", "11:12", "Preview", 2),
        seg(8, "2026-03-10", "11:20", "11:22", "Calendar", 2),
        seg(9, "2026-03-10", "12:00", "12:05", "Maps", 5.0),      // not short
        seg(10, "2026-03-10", "12:10", "12:10", "Maps", 0.0),     // not short
        seg(11, "2026-03-10", "12:20", "12:22", "离屏", 2),        // away
        seg(12, "2026-03-10", "12:30", "12:32", "Kovalt", 2),     // self capture
        seg(13, "2026-03-10", "xx", "12:42", "Finder", 2),         // sorts last in its day
    };
    const TimeEntryIDSet none;
    // After the excluded ids come the limit for a short entry, the minutes a group needs, the
    // entries it needs, and whether leftovers are collected in a mixed group.
    const auto queue = rules::shortReviewGroups(entries, categories, none, 5.0, 1.0, 2, true);
    // Notes with category 4 (not in the map) keys on its own id, so it is left over with Preview and Calendar.
    ASSERT_EQ(groupIDs(queue), (std::vector<QString>{key({"2026-03-10", "xcode", "1"}), key({"2026-03-10", "notes", "-1"}),
                                                     QStringLiteral("short-mixed-2026-03-10"),
                                                     key({"2026-03-10", "finder", "-1"})}));
    // Entry 5 has the same name but another category, so it does not join; "-1" in the key stands
    // for no category.
    EXPECT_EQ(idsOf(queue[1].entries), (std::vector<std::int64_t>{3, 4}));
    // Each of these is alone under its own key, so none reaches two entries. Together they form
    // the day's catch-all.
    EXPECT_EQ(idsOf(queue[2].entries), (std::vector<std::int64_t>{5, 7, 8}));
    // The unreadable start "xx" costs entry 13 its place in time but not its membership.
    EXPECT_EQ(idsOf(queue[3].entries), (std::vector<std::int64_t>{6, 13}));

    // With 5.0 minutes per group only Xcode (7 minutes) holds; the rest falls to "混合".
    const auto breakdown = rules::shortReviewGroups(entries, categories, none, 5.0, 5.0, 2, true);
    // Notes and Finder reach just 2 + 2 = 4 minutes each, so both groups dissolve into the mixed
    // one.
    ASSERT_EQ(groupIDs(breakdown), (std::vector<QString>{key({"2026-03-10", "xcode", "1"}), QStringLiteral("short-mixed-2026-03-10")}));
    EXPECT_EQ(breakdown[1].displayName, QStringLiteral("混合"));
    // A mixed group never gets a category here, because its members need not share one.
    EXPECT_FALSE(breakdown[1].category);
    EXPECT_EQ(idsOf(breakdown[1].entries), (std::vector<std::int64_t>{3, 4, 5, 6, 7, 8, 13}));
    // Without the catch-all the leftovers are dropped and the Xcode group alone remains.
    EXPECT_EQ(rules::shortReviewGroups(entries, categories, none, 5.0, 5.0, 2, false).size(), 1u);

    // Of the short entries just 2 is left. One entry is too few for a named group and for the
    // mixed one.
    const auto excluded = rules::shortReviewGroups(entries, categories, TimeEntryIDSet{1, 3, 4, 5, 6, 7, 8, 13}, 5.0, 1.0, 2, true);
    EXPECT_TRUE(excluded.empty());
    // `categories` and `none` are captured by reference, which is fine because the callback is
    // used within this call.
    expectOrderFree(entries, [&](const std::vector<TimeEntry>& es) {
        return rules::shortReviewGroups(es, categories, none, 5.0, 5.0, 2, true);
    });
}

TEST(TimeActivityRuns, BackToBackSegmentsOfOneApplicationFormOneRun)
{
    const TimeCategoryMap categories = demoCategories();
    // `ids` holds the expected run ids and `category` the expected category of the first run; an
    // empty value means none.
    struct Case {
        const char* name;
        std::vector<TimeEntry> entries;
        // The largest gap in minutes between one end and the next start. A negative value acts as
        // 0: with -1 a gap of 0 still joins and a gap of 1 does not.
        int tolerance;
        // A run's key ends with its member ids joined by "-", so a run that gains or loses a
        // member gets a new id.
        std::vector<QString> ids;
        // The most frequent category wins, so 9, 9, 3 gives 9; on a tie the lower id wins, so 9
        // and 3 give 3. A single leisure member clears it, and a run made up of leisure alone
        // gives no group.
        std::optional<std::int64_t> category;
    } cases[] = {
        {"gap of 1",
         {withCategory(seg(41, "2026-03-10", "10:00", "10:20", "Xcode", 20), 1), withCategory(seg(42, "2026-03-10", "10:21", "10:40", "Xcode", 19), 1)},
         2, {key({"2026-03-10", "xcode", "41-42"})}, 1},
        {"gap of 3", {seg(41, "2026-03-10", "10:00", "10:20", "Xcode", 20), seg(42, "2026-03-10", "10:23", "10:40", "Xcode", 17)}, 2, {}, {}},
        {"other application between",
         {seg(41, "2026-03-10", "10:00", "10:20", "Xcode", 20), seg(43, "2026-03-10", "10:20", "10:21", "Terminal", 1),
          seg(42, "2026-03-10", "10:21", "10:40", "Xcode", 19)},
         2, {}, {}},
        {"overlap", {seg(41, "2026-03-10", "10:00", "10:20", "Xcode", 20), seg(42, "2026-03-10", "10:19", "10:40", "Xcode", 21)}, 2, {}, {}},
        {"previous without end", {seg(41, "2026-03-10", "10:00", std::nullopt, "Xcode", 20), seg(42, "2026-03-10", "10:00", "10:40", "Xcode", 40)}, 2, {}, {}},
        {"negative tolerance, gap 0",
         {seg(41, "2026-03-10", "10:00", "10:20", "Xcode", 20), seg(42, "2026-03-10", "10:20", "10:40", "Xcode", 20)},
         -1, {key({"2026-03-10", "xcode", "41-42"})}, {}},
        {"negative tolerance, gap 1", {seg(41, "2026-03-10", "10:00", "10:20", "Xcode", 20), seg(42, "2026-03-10", "10:21", "10:40", "Xcode", 19)}, -1, {}, {}},
        {"too few minutes", {seg(41, "2026-03-10", "10:00", "10:02", "Xcode", 2), seg(42, "2026-03-10", "10:02", "10:04", "Xcode", 2)}, 2, {}, {}},
        {"just enough minutes",
         {seg(41, "2026-03-10", "10:00", "10:03", "Xcode", 3), seg(42, "2026-03-10", "10:03", "10:06", "Xcode", 3)},
         2, {key({"2026-03-10", "xcode", "41-42"})}, {}},
        {"all leisure is left to the leisure groups",
         {withCategory(seg(41, "2026-03-10", "21:00", "21:20", "YouTube", 20), 7), withCategory(seg(42, "2026-03-10", "21:20", "21:40", "youtube", 20), 7)},
         2, {}, {}},
        {"one leisure member clears the category",
         {withCategory(seg(41, "2026-03-10", "21:00", "21:20", "YouTube", 20), 1), withCategory(seg(42, "2026-03-10", "21:20", "21:40", "YouTube", 20), 7)},
         2, {key({"2026-03-10", "youtube", "41-42"})}, {}},
        {"dominant category 9, 9, 3",
         {withCategory(seg(41, "2026-03-10", "10:00", "10:10", "Obsidian", 10), 9), withCategory(seg(42, "2026-03-10", "10:10", "10:20", "Obsidian", 10), 9),
          withCategory(seg(43, "2026-03-10", "10:20", "10:30", "Obsidian", 10), 3)},
         2, {key({"2026-03-10", "obsidian", "41-42-43"})}, 9},
        {"equal counts take the lower id",
         {withCategory(seg(41, "2026-03-10", "10:00", "10:10", "Obsidian", 10), 9), withCategory(seg(42, "2026-03-10", "10:10", "10:20", "Obsidian", 10), 3)},
         2, {key({"2026-03-10", "obsidian", "41-42"})}, 3},
        {"never across midnight", {seg(41, "2026-03-09", "23:50", "23:59", "Xcode", 9), seg(42, "2026-03-10", "00:00", "00:10", "Xcode", 10)}, 2, {}, {}},
        {"same platform under two names",
         {seg(41, "2026-03-10", "21:00", "21:20", "抖音", 20), seg(42, "2026-03-10", "21:20", "21:40", "Douyin", 20)},
         2, {key({"2026-03-10", "douyin", "41-42"})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run needs 5.0 minutes in total and two entries: 2 + 2 is rejected and 3 + 3 accepted.
        // An overlap breaks a run just as a gap that is too long does, and so does a previous
        // entry without an end.
        const auto groups = rules::contiguousActivityReviewGroups(c.entries, categories, {}, c.tolerance, 5.0, 2);
        EXPECT_EQ(groupIDs(groups), c.ids);
        if (!groups.empty()) {
            // A run can exist without a category, so the optional is tested before its id is read.
            EXPECT_EQ(groups[0].category ? std::optional(groups[0].category->id) : std::nullopt, c.category);
            // Relies on the rows being listed in time order, with the run's first member in front.
            // For 抖音 followed by Douyin the shown name is 抖音, while the key uses douyin.
            EXPECT_EQ(groups[0].displayName, c.entries.front().activity.trimmed());
        }
        expectOrderFree(c.entries, [&](const std::vector<TimeEntry>& es) {
            return rules::contiguousActivityReviewGroups(es, categories, {}, c.tolerance, 5.0, 2);
        });
    }
}

TEST(TimeOffscreenRuns, AwaySamplesChainWithAGapOfAtMostOneMinute)
{
    // Entry 3 has an empty activity and still counts as an away sample; entry 7 does not.
    const std::vector<TimeEntry> entries{
        seg(9, "2026-03-10", "10:31", "11:00", "离屏", 29), seg(3, "2026-03-10", "10:00", "10:30", "", 30),
        seg(5, "2026-03-10", "11:05", "11:20", "离屏", 15), confirmedEntry(seg(6, "2026-03-10", "11:20", "11:30", "离屏", 10)),
        seg(7, "2026-03-10", "12:00", "12:10", "Xcode", 10),
    };
    const auto runs = rules::contiguousOffscreenGroups(entries, 1);
    ASSERT_EQ(runs.size(), 2u);
    // 10:30 to 10:31 is a gap of one minute and joins. 11:00 to 11:05 is five and starts the
    // second run. Members follow the clock and not their ids, hence 3 before 9.
    EXPECT_EQ(idsOf(runs[0]), (std::vector<std::int64_t>{3, 9}));
    EXPECT_EQ(idsOf(runs[1]), (std::vector<std::int64_t>{5, 6})); // confirmed samples chain as well
    expectOrderFree(entries, [](const std::vector<TimeEntry>& es) { return rules::contiguousOffscreenGroups(es, 1); });
}

TEST(TimeOffscreenRuns, ClockTimesAreReadInEveryFormTheClockParserAccepts)
{
    // "9:05" and "09:11:30" are read as 09:05 and 09:11; "24:00" cannot be read: it sorts last and joins nothing.
    const std::vector<TimeEntry> entries{
        seg(1, "2026-03-10", "09:00", "9:04", "离屏", 4),     seg(2, "2026-03-10", "9:05", "09:10", "离屏", 5),
        seg(3, "2026-03-10", "09:11:30", "09:20", "离屏", 9), seg(4, "2026-03-10", "24:00", "24:05", "离屏", 5),
        seg(5, "2026-03-10", "09:21", "09:30", "离屏", 9),    seg(6, "2026-03-10", "09:60", "10:05", "离屏", 5),
    };
    const auto runs = rules::contiguousOffscreenGroups(entries, 1);
    ASSERT_EQ(runs.size(), 1u);
    // With seconds ignored, the gaps 9:04 to 9:05, 09:10 to 09:11 and 09:20 to 09:21 are one
    // minute each. "09:60" cannot be read either, so 4 and 6 stay out, and neither forms a run
    // alone.
    EXPECT_EQ(idsOf(runs[0]), (std::vector<std::int64_t>{1, 2, 3, 5}));
    expectOrderFree(entries, [](const std::vector<TimeEntry>& es) { return rules::contiguousOffscreenGroups(es, 1); });
}

TEST(TimeReviewGroups, DaysFollowCodePointOrderNotUtf16Order)
{
    // U+1F600 is stored as surrogates (0xD83D…), below U+E000 in UTF-16 but above it as a code point.
    const char* emojiDay = "2026-03-1\xF0\x9F\x98\x80";
    // These are the UTF-8 bytes of U+E000. Neither day is a real date; the grouping has to work on
    // the text as it stands.
    const char* privateUseDay = "2026-03-1\xEE\x80\x80";
    // Each day has one messaging entry and two touching away samples, so both rules produce one
    // group per day and only the order of the days is in question.
    const std::vector<TimeEntry> entries{
        seg(1, emojiDay, "09:00", "09:05", "微信", 5),       seg(2, privateUseDay, "09:00", "09:05", "微信", 5),
        seg(3, emojiDay, "09:06", "09:10", "离屏", 4),       seg(4, emojiDay, "09:10", "09:20", "离屏", 10),
        seg(5, privateUseDay, "09:06", "09:10", "离屏", 4),  seg(6, privateUseDay, "09:10", "09:20", "离屏", 10),
    };
    // A minimum of 1, because each day has a single messaging entry.
    const auto messaging = rules::ambiguousMessagingGroups(entries, 1);
    ASSERT_EQ(messaging.size(), 2u);
    // The day with U+E000 comes first. Comparing UTF-16 units would reverse this, since 0xD83D is
    // below 0xE000.
    EXPECT_EQ(idsOf(messaging[0].entries), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(idsOf(messaging[1].entries), (std::vector<std::int64_t>{1}));
    const auto away = rules::contiguousOffscreenGroups(entries, 1);
    ASSERT_EQ(away.size(), 2u);
    // The away runs must follow the same day order as the messaging groups.
    EXPECT_EQ(idsOf(away[0]), (std::vector<std::int64_t>{5, 6}));
    EXPECT_EQ(idsOf(away[1]), (std::vector<std::int64_t>{3, 4}));
}

// Empty input must give an empty result from all five grouping rules, with no mixed group
// appearing even though the catch-all is switched on.
TEST(TimeReviewGroups, EmptyInputGivesNoGroups)
{
    const TimeCategoryMap categories = demoCategories();
    EXPECT_TRUE(rules::ambiguousMessagingGroups({}, 2).empty());
    EXPECT_TRUE(rules::leisureReviewGroups({}, categories, 2).empty());
    EXPECT_TRUE(rules::shortReviewGroups({}, categories, {}, 5.0, 1.0, 2, true).empty());
    EXPECT_TRUE(rules::contiguousActivityReviewGroups({}, categories, {}, 2, 5.0, 2).empty());
    EXPECT_TRUE(rules::contiguousOffscreenGroups({}, 1).empty());
}

} // namespace
} // namespace kovalt::test
