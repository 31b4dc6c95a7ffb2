// SPDX-License-Identifier: MIT
#include "tests/core/time/TimeRulesCases.h"

namespace kovalt::test {
namespace {

// Pins down the rules that sort a captured time segment into kinds and suggest its category,
// activity and value dimension. Most tests walk a table: a row builds its entries, the rule is
// called directly, and the answer is compared with the row's expectation. The first two tables
// judge a segment by itself, the later ones add a category map and neighbouring segments. The last
// test puts the same questions to one ReviewContext and checks it against the free function, so
// both paths have to stay in step when a rule changes.
struct KindCase {
    // Shown by SCOPED_TRACE, so a failed expectation names its row instead of just the shared line
    // in the loop.
    const char* name;
    TimeEntry entry;
    // Filled by position and all of one type, so swapping two of them still compiles and silently
    // changes what each row expects. The order is that of the five calls in the loop.
    bool offscreen, selfCapture, systemArtifact, titlelessBrowser, ambiguousMessaging;
};

// Each row runs through all five predicates, so it also proves which kinds a segment must not be
// taken for. No row expects more than one kind.
TEST(TimeSegmentKinds, EachSegmentIsRecognisedByItsActivityAndSource)
{
    // Several rows differ in one thing to show what decides. Empty activity is away, but not when
    // the source is "manual", and the login window behaves the same way. Blanks count as empty
    // while a line break does not. A name repeated around the dot still leaves a messaging segment
    // ambiguous, yet the same repetition in a browser segment counts as a title.
    const KindCase cases[] = {
        {"away label with blanks", seg(1, "2026-03-10", "09:00", "09:10", "  离屏 "), true, false, false, false, false},
        {"empty activity", seg(2, "2026-03-10", "09:00", "09:10", ""), true, false, false, false, false},
        {"line break only is not away", seg(3, "2026-03-10", "09:00", "09:10", "\n"), false, false, false, false, false},
        {"empty activity from another source", withSource(seg(4, "2026-03-10", "09:00", "09:10", ""), "manual"), false,
         false, false, false, false},
        {"this application", seg(5, "2026-03-10", "09:00", "09:10", " kovalt dev "), false, true, false, false, false},
        {"the capture agent", seg(6, "2026-03-10", "09:00", "09:10", "CHRONEL"), false, true, false, false, false},
        {"login window in capitals", seg(7, "2026-03-10", "09:00", "09:10", "LoginWindow"), false, false, true, false, false},
        {"login window of another source", withSource(seg(8, "2026-03-10", "09:00", "09:10", "loginwindow"), "manual"),
         false, false, false, false, false},
        {"browser alone", seg(9, "2026-03-10", "09:00", "09:10", "google chrome"), false, false, false, true, false},
        {"browser with a title", seg(10, "2026-03-10", "09:00", "09:10", "Safari · Safari"), false, false, false, false, false},
        {"messaging alone", seg(11, "2026-03-10", "09:00", "09:10", "wechat"), false, false, false, false, true},
        {"messaging twice around the dot", seg(12, "2026-03-10", "09:00", "09:10", "Telegram · TELEGRAM"), false, false,
         false, false, true},
        {"messaging with a conversation", seg(13, "2026-03-10", "09:00", "09:10", "微信 · 小组讨论"), false, false, false,
         false, false},
        {"messaging about a lecture", seg(14, "2026-03-10", "09:00", "09:10", "微信 · 微信 lecture"), false, false, false,
         false, false},
        {"blanks only", seg(15, "2026-03-10", "09:00", "09:10", "   "), true, false, false, false, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rules::isOffscreen(c.entry), c.offscreen);
        EXPECT_EQ(rules::isSelfCapture(c.entry), c.selfCapture);
        EXPECT_EQ(rules::isSystemForegroundArtifact(c.entry), c.systemArtifact);
        EXPECT_EQ(rules::isGenericBrowserWithoutTitle(c.entry), c.titlelessBrowser);
        EXPECT_EQ(rules::isAmbiguousMessagingActivity(c.entry), c.ambiguousMessaging);
    }
    // The lookup ignores case and outer blanks but returns the canonical spelling, not the text it
    // was given.
    EXPECT_EQ(rules::genericMessagingAppName(QStringLiteral(" wecom ")), QStringLiteral("WeCom"));
}

struct DurationCase {
    const char* name;
    TimeEntry entry;
    // The digits in two of the names are the minute limits handed to the rules in the loop.
    // Changing a limit there means changing the rows too.
    bool skippable, shortAway15, standalone5;
};

// The three limits close differently. Away time is skippable from 240.0 upwards, the limit
// included; short away time reaches up to and including 15.0; a standalone candidate must stay
// below 5.0. A duration of 0 is neither short away time nor a standalone candidate.
TEST(TimeSegmentKinds, DurationBoundariesAreInclusiveOrExclusiveAsEachTestSays)
{
    // The recorded duration decides, not the clock span: the first three rows all run from 00:00
    // to 04:00, yet 240.0 is skippable while 239.9 and a missing duration are not. Self capture
    // needs no duration to be skippable. The login window row expects two flags at once, so the
    // rules may overlap.
    const DurationCase cases[] = {
        {"away 240.0", seg(1, "2026-03-10", "00:00", "04:00", "离屏", 240.0), true, false, false},
        {"away 239.9", seg(2, "2026-03-10", "00:00", "04:00", "离屏", 239.9), false, false, false},
        {"away without duration", seg(3, "2026-03-10", "00:00", "04:00", "离屏"), false, false, false},
        {"away 15.0", seg(4, "2026-03-10", "09:00", "09:15", "离屏", 15.0), false, true, false},
        {"away 15.1", seg(5, "2026-03-10", "09:00", "09:15", "离屏", 15.1), false, false, false},
        {"away 0", seg(6, "2026-03-10", "09:00", "09:00", "离屏", 0.0), false, false, false},
        {"named 4.9", seg(7, "2026-03-10", "09:00", "09:05", "Xcode", 4.9), false, false, true},
        {"named 5.0", seg(8, "2026-03-10", "09:00", "09:05", "Xcode", 5.0), false, false, false},
        {"named 0", seg(9, "2026-03-10", "09:00", "09:00", "Xcode", 0.0), false, false, false},
        {"self capture without duration", seg(10, "2026-03-10", "09:00", "09:05", "Kovalt"), true, false, false},
        {"login window", seg(11, "2026-03-10", "09:00", "09:05", "loginwindow", 2.0), true, false, true},
    };
    for (const DurationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes no limit, so the 240 minute bound belongs to the rule itself, unlike the two calls
        // below, where the caller chooses it.
        EXPECT_EQ(rules::isSystemSkippableArtifact(c.entry), c.skippable);
        EXPECT_EQ(rules::isShortOffscreenArtifact(c.entry, 15.0), c.shortAway15);
        EXPECT_EQ(rules::isShortStandaloneReviewCandidate(c.entry, 5.0), c.standalone5);
    }
}

// Walks the order in which a category is chosen: a course code in the title goes before the stored
// category, the stored category is the fallback, and a segment that says too little gets no
// suggestion.
TEST(TimeSegmentSuggestions, CourseTitlesGoToStudyAndOtherSegmentsKeepTheirCategory)
{
    const TimeCategoryMap categories = demoCategories();
    // Stored under category 7 although the title carries a course code, so an answer of 2 can come
    // only from the title.
    const TimeEntry course = withCategory(seg(1, "2026-03-10", "09:00", "10:00", "Safari · MGMT90141 readings"), 7);
    EXPECT_EQ(rules::reviewSuggestedCategory(course, categories)->id, 2);

    TimeCategoryMap noStudy = categories;
    // Without the study category the course title has nowhere to go, and the entry's own category
    // 7 is expected again rather than no answer.
    noStudy.erase(2);
    EXPECT_EQ(rules::reviewSuggestedCategory(course, noStudy)->id, 7);

    // Category 1 is stored here, yet a messaging app or a browser without a title says too little
    // for review, so the stored category is not repeated as a suggestion.
    EXPECT_FALSE(rules::reviewSuggestedCategory(withCategory(seg(2, "2026-03-10", "09:00", "10:00", "微信"), 1), categories));
    EXPECT_FALSE(rules::reviewSuggestedCategory(withCategory(seg(3, "2026-03-10", "09:00", "10:00", "Arc"), 1), categories));
    // A stored id that the map does not hold gives no suggestion; the empty map in the next line
    // is the same case for id 1.
    EXPECT_FALSE(rules::suggestedCategory(withCategory(seg(4, "2026-03-10", "09:00", "10:00", "Xcode"), 99), categories));
    EXPECT_FALSE(rules::suggestedCategory(withCategory(seg(5, "2026-03-10", "09:00", "10:00", "Xcode"), 1), {}));

    // Of two categories named "学习" the lower id is taken, whatever the map's order.
    TimeCategoryMap twoStudies = categories;
    // The same name under a second id: a lookup by name has to settle the tie itself, and the
    // lower id, 2, wins over 40.
    twoStudies.emplace(40, cat(40, "学习", "维持"));
    EXPECT_EQ(rules::category(QStringLiteral("学习"), twoStudies)->id, 2);
}

struct OfficeCase {
    const char* name;
    std::vector<TimeEntry> entries;
    // Empty means that no suggestion is expected, which differs from expecting some default
    // category.
    std::optional<std::int64_t> category;
    std::optional<QString> activity;
};

// A bare office segment borrows category and activity from a course document in the same run of
// office segments. The run goes on while the pause between neighbours is short: 09:58 to 10:00 is
// 2 minutes and continues, 09:57 to 10:00 is 3 and does not.
TEST(TimeSegmentSuggestions, BareOfficeSegmentsTakeTheStudyContextOfTheDocumentJustBefore)
{
    const TimeCategoryMap categories = demoCategories();
    const char* doc = "Microsoft Word · APA7 essay draft.docx";
    // The segment every row asks about. It is in each row's list as well, since the context is
    // found by its place among the others.
    const TimeEntry bare = seg(2, "2026-03-10", "10:00", "10:30", "Microsoft Word", 30);
    // The run is followed link by link. With the document ending 09:00 and notes from 09:01 to
    // 09:59, both pauses are 1 minute and the document's title reaches the bare segment. With the
    // document ending 08:30 and notes from 09:00, the 30 minute pause starts a new run, which has
    // no course title. A browser segment in between is passed over: the pause is still measured
    // from the document, 09:58 to 10:00.
    const OfficeCase cases[] = {
        {"gap of 2 minutes", {seg(1, "2026-03-10", "09:00", "09:58", doc, 58), bare}, 2, QString::fromUtf8(doc)},
        {"gap of 3 minutes", {seg(1, "2026-03-10", "09:00", "09:57", doc, 57), bare}, std::nullopt, std::nullopt},
        {"overlap continues", {seg(1, "2026-03-10", "09:00", "10:05", doc, 65), bare}, 2, QString::fromUtf8(doc)},
        {"document after the bare segment", {bare, seg(3, "2026-03-10", "10:30", "11:00", doc, 30)}, std::nullopt, std::nullopt},
        {"document on another day", {seg(1, "2026-03-09", "09:00", "09:59", doc, 59), bare}, std::nullopt, std::nullopt},
        {"plain document between keeps the run",
         {seg(1, "2026-03-10", "08:00", "09:00", doc, 60), seg(4, "2026-03-10", "09:01", "09:59", "Microsoft Word · notes", 58),
          bare},
         2,
         QString::fromUtf8(doc)},
        {"a long gap earlier in the run starts a new one",
         {seg(1, "2026-03-10", "08:00", "08:30", doc, 30), seg(4, "2026-03-10", "09:00", "09:59", "Microsoft Word · notes", 59),
          bare},
         std::nullopt,
         std::nullopt},
        {"other applications in between do not count",
         {seg(1, "2026-03-10", "09:00", "09:58", doc, 58), seg(5, "2026-03-10", "09:58", "10:00", "Safari · docs", 2), bare},
         2,
         QString::fromUtf8(doc)},
    };
    for (const OfficeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto category = rules::reviewSuggestedCategory(bare, c.entries, categories);
        // Reduced to the id, so the comparison does not need equality on whole categories and a
        // missing answer can be compared too.
        EXPECT_EQ(category ? std::optional(category->id) : std::nullopt, c.category);
        EXPECT_EQ(rules::reviewSuggestedActivity(bare, c.entries), c.activity);
        // The answer must not depend on how the caller ordered the list. The callback gives -1 for
        // no category, which keeps "nothing found" apart from the real ids used here.
        expectOrderFree(c.entries, [&](const std::vector<TimeEntry>& es) {
            const auto found = rules::reviewSuggestedCategory(bare, es, categories);
            return found ? found->id : -1;
        });
    }
}

// The dimension is settled in steps: the category's own, then work keywords, then leisure
// keywords, then "应付" when nothing matches. The row with both kinds of keyword shows that work
// wins. Ambiguous messaging gets no guess, not even the default.
TEST(TimeSegmentSuggestions, ValueDimensionComesFromTheCategoryThenFromKeywords)
{
    TimeCategoryMap categories = demoCategories();
    categories.emplace(20, cat(20, "家务", "维持"));
    // A known category with an empty dimension: it has to count as having none, so that the
    // keywords get their turn.
    categories.emplace(21, cat(21, "空", ""));
    struct Case {
        const char* name;
        TimeEntry entry;
        std::optional<QString> dim;
    } cases[] = {
        {"category dimension", withCategory(seg(1, "2026-03-10", "09:00", "10:00", "YouTube"), 20), QStringLiteral("维持")},
        {"empty dimension, work keyword", withCategory(seg(2, "2026-03-10", "09:00", "10:00", "GitHub Desktop"), 21),
         QStringLiteral("推进")},
        {"leisure keyword in capitals", seg(3, "2026-03-10", "09:00", "10:00", "NETFLIX"), QStringLiteral("消遣")},
        {"both keywords", seg(4, "2026-03-10", "09:00", "10:00", "bilibili 学英语"), QStringLiteral("推进")},
        {"nothing known", seg(5, "2026-03-10", "09:00", "10:00", "Finder"), QStringLiteral("应付")},
        {"ambiguous messaging", seg(6, "2026-03-10", "09:00", "10:00", "Discord"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list holds just the entry itself, so no neighbour can lend it a context and the
        // result comes from the entry and the map.
        EXPECT_EQ(rules::reviewGuessedValueDim(c.entry, {c.entry}, categories), c.dim);
    }
}

//! One context answers every segment of a day, in any order of asking, as each would be answered
//! alone: two office runs (one carrying a course title), a bare office segment in each, a segment
//! of another day with the same start, messaging, video, work and the browser noise.
TEST(ReviewContext, EachEntryOfOneListIsAnsweredAsItsOwnQuestionInAnyOrder)
{
    const TimeCategoryMap categories = demoCategories();
    const char* doc = "Microsoft Word · MGMT90141 essay.docx";
    // Segment 2 starts 2 minutes after the course document and takes its context. Segment 4
    // follows its neighbour by 1 minute, but that run has no course title, so it keeps category
    // 15. Segment 5 has the start time of segment 2 on another day and must get nothing, which
    // would fail if segments were told apart by time alone.
    const std::vector<TimeEntry> day = {
        seg(1, "2026-03-10", "09:00", "09:58", doc, 58),
        seg(2, "2026-03-10", "10:00", "10:30", "Microsoft Word", 30),
        seg(3, "2026-03-10", "13:00", "13:40", "Microsoft Excel · budget.xlsx", 40),
        withCategory(seg(4, "2026-03-10", "13:41", "14:00", "Microsoft Excel", 19), 15),
        seg(5, "2026-03-09", "10:00", "10:30", "Microsoft Word", 30),
        seg(6, "2026-03-10", "14:00", "14:10", "微信", 10),
        withCategory(seg(7, "2026-03-10", "20:00", "20:30", "YouTube · lo-fi", 30), 7),
        withCategory(seg(8, "2026-03-10", "15:00", "16:00", "Xcode · Kovalt.xcodeproj", 60), 1),
        seg(9, "2026-03-10", "16:00", "16:05", "Google Chrome", 5),
    };
    struct Expected {
        // Repeated from the entry so that the loop can check that both tables are still aligned.
        std::int64_t id;
        std::optional<std::int64_t> category;
        std::optional<const char*> activity;
        std::optional<const char*> dim;
    };
    // In the order of the list above, as the loop pairs them by index. Segment 1 gets the study
    // category from its own title but no activity, since it already has a title of its own;
    // segment 2 gets both from segment 1.
    const Expected expected[] = {
        {1, 2, std::nullopt, "推进"},          {2, 2, doc, "推进"},
        {3, std::nullopt, std::nullopt, "应付"}, {4, 15, std::nullopt, "应付"},
        {5, std::nullopt, std::nullopt, "应付"}, {6, std::nullopt, std::nullopt, std::nullopt},
        {7, 7, std::nullopt, "消遣"},          {8, 1, std::nullopt, "推进"},
        {9, std::nullopt, std::nullopt, std::nullopt},
    };
    // Built once for both passes, so an answer that changed the context would show up in a later
    // question.
    const rules::ReviewContext context(day, categories);
    for (const bool backwards : {false, true}) {
        for (std::size_t i = 0; i < day.size(); ++i) {
            // With nine segments the second pass asks at 8, 7, down to 0, so a segment is asked
            // both before and after its neighbours.
            const std::size_t at = backwards ? day.size() - 1 - i : i;
            const TimeEntry& e = day[at];
            const Expected& want = expected[at];
            SCOPED_TRACE(testing::Message() << "entry " << e.id << (backwards ? " asked backwards" : ""));
            // Stops the test if the tables have shifted, because every comparison below would then
            // be made against the wrong row.
            ASSERT_EQ(e.id, want.id);
            const auto category = context.suggestedCategory(e);
            EXPECT_EQ(category ? std::optional(category->id) : std::nullopt, want.category);
            EXPECT_EQ(context.suggestedActivity(e),
                      want.activity ? std::optional(QString::fromUtf8(*want.activity)) : std::nullopt);
            EXPECT_EQ(context.guessedValueDim(e), want.dim ? std::optional(QString::fromUtf8(*want.dim)) : std::nullopt);
            // The free function over the same list has to agree with the context, which keeps the
            // two ways of asking from drifting apart.
            const auto alone = rules::reviewSuggestedCategory(e, day, categories);
            EXPECT_EQ(alone ? std::optional(alone->id) : std::nullopt, want.category);
        }
    }
    // A bare segment that is not in the list has no office context: only the list was walked.
    const TimeEntry probe = seg(10, "2026-03-10", "10:31", "10:50", "Microsoft Word", 19);
    EXPECT_FALSE(context.suggestedActivity(probe));
    EXPECT_FALSE(context.suggestedCategory(probe));
}

} // namespace
} // namespace kovalt::test
