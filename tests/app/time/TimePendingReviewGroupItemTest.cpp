// SPDX-License-Identifier: MIT
#include "app/time/review/TimePendingReviewGroupItem.h"
#include "tests/core/time/TimeRulesCases.h"

namespace kovalt::test {
namespace {

// Reduces the items to their ids in list order, so that a whole ordering can be compared at once.
std::vector<QString> itemIDs(const std::vector<TimePendingReviewGroupItem>& items)
{
    std::vector<QString> ids;
    for (const TimePendingReviewGroupItem& item : items)
        ids.push_back(item.id());
    return ids;
}

// The id is given without its kind: the item adds "short-" in front, so "a" appears as "short-a"
// in the expected lists.
TimeShortReviewGroup shortGroup(const char* id, std::vector<TimeEntry> entries)
{
    return TimeShortReviewGroup{QString::fromUtf8(id), {}, std::nullopt, std::move(entries)};
}

TEST(TimePendingReviewGroupItem, FiveEmptyListsGiveNoItems)
{
    EXPECT_TRUE(TimePendingReviewGroupItem::sorted({}, {}, {}, {}, {}).empty());
}

TEST(TimePendingReviewGroupItem, AnOffscreenRunIsNamedByItsIdsInNumericOrder)
{
    const TimePendingReviewGroupItem run{std::vector<TimeEntry>{seg(30, "d", "10:00", "10:10", "离屏", 10),
                                                                seg(7, "d", "10:10", "10:20", "离屏", 10),
                                                                seg(12, "d", "10:20", "10:30", "离屏", 10),
                                                                seg(9, "d", "10:30", "10:40", "离屏", 10)}};
    // As text the order would be 12, 30, 7, 9. Sorting numerically gives the same id for the same
    // members, however they are listed.
    EXPECT_EQ(run.id(), QStringLiteral("offscreen-7-9-12-30"));
    EXPECT_EQ(TimePendingReviewGroupItem{std::vector<TimeEntry>{}}.id(), QStringLiteral("offscreen-"));
    // Building the id does not reorder the members: they come back as they were given.
    EXPECT_EQ(idsOf(run.entries()), (std::vector<std::int64_t>{30, 7, 12, 9}));
}

TEST(TimePendingReviewGroupItem, EqualLengthAndStartFallBackToTheIdsPrefix)
{
    // Each group gets one entry of 10 minutes starting at 09:00, so length and start tie and the
    // id has to decide.
    const auto one = [](std::int64_t id) { return std::vector<TimeEntry>{seg(id, "d", "09:00", "09:10", "x", 10)}; };
    const auto items = TimePendingReviewGroupItem::sorted(
        {one(1)}, {TimeAmbiguousMessagingGroup{QStringLiteral("g"), {}, one(2)}},
        {TimeActivityReviewGroup{QStringLiteral("g"), {}, std::nullopt, one(3)}},
        {TimeLeisureReviewGroup{QStringLiteral("g"), {}, cat(7, "娱乐", "消遣"), one(4)}}, {shortGroup("g", one(5))});
    // The arguments go in as offscreen, messaging, activity, leisure, short. The result is
    // alphabetical by prefix instead, so it does not depend on the order of the parameters.
    EXPECT_EQ(itemIDs(items), (std::vector<QString>{QStringLiteral("activity-g"), QStringLiteral("leisure-g"),
                                                    QStringLiteral("messaging-g"), QStringLiteral("offscreen-1"),
                                                    QStringLiteral("short-g")}));
}

TEST(TimePendingReviewGroupItem, LongestFirstThenEarliestTimeOfDayThenId)
{
    struct Case {
        const char* name;
        std::vector<TimeShortReviewGroup> groups;
        std::vector<const char*> order;
    };
    // Three keys are compared in turn: total length descending, start of the first member as a
    // time of day, then the id. For example, the group with members at 11:00 and 08:00 totals 10
    // minutes like its rival, counts as starting at 11:00, and so comes after 10:00. The date
    // plays no part, and a start that cannot be read ranks after 23:59. In the last row UTF-16
    // order would put the emoji first, since its surrogate 0xD83D is below 0xFF21; by scalar
    // value, U+1F600 comes after U+FF21.
    const std::vector<Case> cases = {
        {"longer first whatever the start",
         {shortGroup("a", {seg(1, "d", "08:00", "08:10", "x", 10)}), shortGroup("b", {seg(2, "d", "20:00", "20:30", "x", 30)})},
         {"short-b", "short-a"}},
        {"a fraction of a minute is not a tie",
         {shortGroup("a", {seg(1, "d", "08:00", "08:10", "x", 10.0)}), shortGroup("b", {seg(2, "d", "20:00", "20:10", "x", 10.25)})},
         {"short-b", "short-a"}},
        {"no durations: length 0, after every positive length",
         {shortGroup("a", {seg(1, "d", "08:00", "08:10", "x")}), shortGroup("b", {seg(2, "d", "20:00", "20:01", "x", 0.5)})},
         {"short-b", "short-a"}},
        {"a later day at 09:00 before an earlier day at 10:00",
         {shortGroup("a", {seg(1, "2026-03-08", "10:00", "10:10", "x", 10)}),
          shortGroup("b", {seg(2, "2026-03-09", "09:00", "09:10", "x", 10)})},
         {"short-b", "short-a"}},
        {"the first member's start counts, not the earliest",
         {shortGroup("a", {seg(1, "d", "11:00", "11:05", "x", 5), seg(2, "d", "08:00", "08:05", "x", 5)}),
          shortGroup("b", {seg(3, "d", "10:00", "10:10", "x", 10)})},
         {"short-b", "short-a"}},
        {"unreadable starts last: 24:00, 7:65 and empty",
         {shortGroup("a", {seg(1, "d", "24:00", "", "x", 10)}), shortGroup("b", {seg(2, "d", "7:65", "", "x", 10)}),
          shortGroup("c", {seg(3, "d", "", "", "x", 10)}), shortGroup("d", {seg(4, "d", "23:59", "", "x", 10)})},
         {"short-d", "short-a", "short-b", "short-c"}},
        {"an empty group sorts with length 0 and no start",
         {shortGroup("a", {}), shortGroup("b", {seg(1, "d", "23:00", "", "x", 0)})},
         {"short-b", "short-a"}},
        {"ids by scalar values",
         {shortGroup("😀", {seg(1, "d", "09:00", "", "x", 10)}), shortGroup("Ａ", {seg(2, "d", "09:00", "", "x", 10)})},
         {"short-Ａ", "short-😀"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> expected;
        for (const char* id : c.order)
            expected.push_back(QString::fromUtf8(id));
        // Only short groups are passed, so the prefix is the same throughout and cannot influence
        // the order.
        EXPECT_EQ(itemIDs(TimePendingReviewGroupItem::sorted({}, {}, {}, {}, c.groups)), expected);
    }
}

// With length, start and id all equal, the sort has to be stable; otherwise two such cards could
// swap places between refreshes.
TEST(TimePendingReviewGroupItem, EqualIdsKeepTheirListOrder)
{
    const auto items = TimePendingReviewGroupItem::sorted(
        {}, {}, {}, {},
        {shortGroup("same", {seg(1, "d", "09:00", "", "x", 10)}), shortGroup("same", {seg(2, "d", "09:00", "", "x", 10)})});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].entries().front().id, 1);
    EXPECT_EQ(items[1].entries().front().id, 2);
}

} // namespace
} // namespace kovalt::test
