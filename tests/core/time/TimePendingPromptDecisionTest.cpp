// SPDX-License-Identifier: MIT
#include "core/time/TimePendingPromptDecision.h"
#include "tests/core/time/TimeRulesCases.h"

namespace kovalt::test {
namespace {

using Decision = TimePendingPromptDecision;

// The moment passed to every evaluation here. Its date makes entries of 10 March count as today
// and those of 9 March as past.
const QDateTime kNow = melbourne("2026-03-10", "15:00:00");

// Ten entries of kNow's day and one of the day before, chosen so that an entry tests one rule of
// the decision. Entries 1 and 2 differ in nothing but their id. The tests below name these ids, so
// a changed row changes their expected lists.
std::vector<TimeEntry> today()
{
    return {
        seg(1, "2026-03-10", "09:00", "09:30", "Xcode", 30),
        seg(2, "2026-03-10", "09:00", "09:30", "Xcode", 30),  // replay of 1
        seg(3, "2026-03-10", "10:00", "10:03", "Notes", 3),   // lone fragment
        seg(4, "2026-03-10", "11:00", "11:03", "Maps", 3),    // with 5: a short group
        seg(5, "2026-03-10", "11:10", "11:13", "Maps", 3),
        seg(6, "2026-03-10", "12:00", "12:05", "Pages", 5.0), // not short
        seg(7, "2026-03-10", "12:10", "12:12", " 离屏 ", 2),   // away
        withSource(seg(8, "2026-03-10", "13:00", "13:02", "Notes", 2), "manual"),
        seg(9, "2026-03-10", "14:00", "14:00", "Pages", 0.0),
        seg(10, "2026-03-10", "14:10", std::nullopt, "Pages"),
        seg(11, "2026-03-09", "14:10", "14:40", "Pages", 30), // yesterday: no part
    };
}

TEST(TimePendingPromptDecision, TodaysVisibleEntriesDropReplaysAndLoneFragments)
{
    // The arguments after the entries are the snoozed ids, the ids already notified, whether to
    // present, whether presenting is possible, whether a sheet is already showing, and the time.
    const Decision d = Decision::evaluate(today(), {}, {}, true, true, false, kNow);
    EXPECT_EQ(idsOf(d.attentionEntries), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The replay 2 and the lone fragment 3 are hidden, which takes the ten attention entries down
    // to eight. Fragments 4 and 5 stay because they form a group together.
    EXPECT_EQ(idsOf(d.visibleAttentionEntries), (std::vector<std::int64_t>{1, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(sortedIDs(d.duplicateIDs), (std::vector<std::int64_t>{2}));
    EXPECT_EQ(d.visibleAttentionCount, 8);
    EXPECT_EQ(sortedIDs(d.newIDs), (std::vector<std::int64_t>{1, 4, 5, 6, 7, 8, 9, 10}));
    // With nothing notified before, the new ids equal the visible ones, and the sheet carries
    // exactly that set.
    EXPECT_EQ(d.action, Decision::Action(Decision::PresentSheet{d.newIDs}));
}

TEST(TimePendingPromptDecision, SnoozedEntriesLeaveBothListsButReplaysStayHidden)
{
    // Snoozing is applied before fragments are grouped, but replays are still recognised against
    // the snoozed entries. Otherwise 2 would reappear as soon as 1 was snoozed.
    const Decision d = Decision::evaluate(today(), {1, 4}, {}, true, true, false, kNow);
    EXPECT_EQ(idsOf(d.attentionEntries), (std::vector<std::int64_t>{2, 3, 5, 6, 7, 8, 9, 10}));
    // 2 repeats the snoozed 1 and stays hidden; 5 lost its group partner and is a lone fragment now.
    EXPECT_EQ(idsOf(d.visibleAttentionEntries), (std::vector<std::int64_t>{6, 7, 8, 9, 10}));
    EXPECT_EQ(sortedIDs(d.duplicateIDs), (std::vector<std::int64_t>{2}));
}

TEST(TimePendingPromptDecision, ActionFollowsTheFirstRuleThatApplies)
{
    // Five hour-long entries of different activities: none is a replay or a fragment, so the
    // visible count stays 5 and the action depends on the flags and the notified ids.
    const std::vector<TimeEntry> five{seg(1, "2026-03-10", "09:00", "10:00", "A", 60), seg(2, "2026-03-10", "10:00", "11:00", "B", 60),
                                      seg(3, "2026-03-10", "11:00", "12:00", "C", 60), seg(4, "2026-03-10", "12:00", "13:00", "D", 60),
                                      seg(5, "2026-03-10", "13:00", "14:00", "E", 60)};
    const TimeEntryIDSet all{1, 2, 3, 4, 5};
    // A row gives the notified ids and the three flags in the order evaluate takes them. In front,
    // ids already notified are still presented; in the background they are subtracted, so five
    // visible less {1, 2} leaves {3, 4, 5} and a count of 3.
    struct Case {
        const char* name;
        TimeEntryIDSet notified;
        bool present, canPresent, showing;
        Decision::Action action;
    } cases[] = {
        {"not asked to present", {}, false, true, false, Decision::None{}},
        {"already showing", {}, true, true, true, Decision::None{}},
        {"in front: every visible id", all, true, true, false, Decision::PresentSheet{all}},
        {"in the background: the ids not yet notified", {1, 2}, true, false, false, Decision::NotifyBackground{{3, 4, 5}, 3}},
        {"in the background, all notified", all, true, false, false, Decision::None{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decision d = Decision::evaluate(five, {}, c.notified, c.present, c.canPresent, c.showing, kNow);
        EXPECT_EQ(d.action, c.action);
        EXPECT_EQ(d.visibleAttentionCount, 5); // counted whatever the action
    }
}

TEST(TimePendingPromptDecision, NothingForToday)
{
    const std::vector<TimeEntry> other{seg(1, "2026-03-09", "09:00", "10:00", "A", 60)};
    for (const auto& entries : {std::vector<TimeEntry>{}, other}) {
        const Decision d = Decision::evaluate(entries, {}, {}, true, true, false, kNow);
        // Equality with a default Decision covers all compared fields at once: without entries for
        // today there are no lists, ids or count, and no action even though presenting is allowed.
        EXPECT_EQ(d, Decision{});
    }
}

TEST(TimePendingPromptDecision, OrderOfTheListDoesNotChangeWhatIsShown)
{
    // Compares which ids are new and which are duplicates, sorted, so list order itself is not
    // tested. Of the twins 1 and 2, the same one must be kept whichever comes first.
    expectOrderFree(today(), [](const std::vector<TimeEntry>& es) {
        const Decision d = Decision::evaluate(es, {}, {}, true, true, false, kNow);
        return std::pair(sortedIDs(d.newIDs), sortedIDs(d.duplicateIDs));
    });
}

} // namespace
} // namespace kovalt::test
