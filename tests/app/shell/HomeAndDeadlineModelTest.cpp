// SPDX-License-Identifier: MIT
#include "app/deadlines/dashboard/DDLDashboardModel.h"
#include "app/shell/HomeModel.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

TEST(HomeModel, GreetingFollowsTheHour)
{
    // The hours sit on both sides of the changes at 5, 11, 14, 18 and 23. The night greeting spans
    // midnight: 23, 0 and 4 all give it, so its range can't be tested as one rising interval.
    const struct {
        int hour;
        const char* prefix;
    } cases[] = {{4, "深夜好"},  {5, "早上好"},  {10, "早上好"}, {11, "中午好"}, {13, "中午好"},
                 {14, "下午好"}, {17, "下午好"}, {18, "晚上好"}, {22, "晚上好"}, {23, "深夜好"}, {0, "深夜好"}};
    for (const auto& c : cases)
        EXPECT_TRUE(home::welcomeSubtitle(c.hour).startsWith(QString::fromUtf8(c.prefix))) << c.hour;
}

TEST(HomeModel, RemindersByWeekdayAndDayOfMonth)
{
    // Reduces the reminders to their sub-screen keys, which keeps their order and leaves the
    // wording out of the comparison.
    auto subs = [](const QDate& d) {
        QStringList list;
        for (const auto& r : home::activeReminders(d))
            list << r.sub;
        return list;
    };
    // The three dates separate the two rules. Monday the 2nd meets both, Tuesday the 4th neither,
    // and Sunday the 1st just the monthly one. The daily entry is there on all three and comes
    // first.
    EXPECT_EQ(subs(QDate(2026, 3, 2)), (QStringList{"viewer", "viewer-weekly", "viewer-monthly"})); // Monday 2nd
    EXPECT_EQ(subs(QDate(2026, 8, 4)), (QStringList{"viewer"}));                                   // Tuesday 4th
    EXPECT_EQ(subs(QDate(2026, 3, 1)), (QStringList{"viewer", "viewer-monthly"}));                 // Sunday 1st
    // Index 1 is the weekly entry because all three reminders are active on this date.
    EXPECT_EQ(home::activeReminders(QDate(2026, 3, 2))[1].subtitle, QString::fromUtf8("周一复盘 · 上一整周总览"));
}

TEST(HomeModel, QuickCardsOpenTheirPlaces)
{
    // The order is part of the check, since the cards are compared by position. The time card
    // opens "day" where finance and servers open "overview".
    const auto cards = home::quickCards();
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].target, KovaltRoute::conversation());
    EXPECT_EQ(cards[1].target, KovaltRoute::organRoute(OrganID::Finance, "overview"));
    EXPECT_EQ(cards[2].target, KovaltRoute::organRoute(OrganID::Time, "day"));
    EXPECT_EQ(cards[3].target, KovaltRoute::organRoute(OrganID::Servers, "overview"));
}

// Makes an item with just the fields that the card helpers need. The due date and the days left
// are not derived from each other, so a test can vary the days and keep one date. The status is
// open unless given.
DDLItem item(const char* id, const char* due, std::int64_t daysLeft, const char* status = "open")
{
    DDLItem i;
    i.id = QString::fromUtf8(id);
    i.title = QStringLiteral("T ") + i.id;
    i.due_at = QString::fromUtf8(due);
    i.days_left = daysLeft;
    i.status = QString::fromUtf8(status);
    i.kind = QStringLiteral("assignment");
    return i;
}

TEST(DDLDashboardModel, PreviewShowsFourOfFiveOrMoreOpenItems)
{
    // Already in order of due date. The ids are out of alphabetical order on purpose, so a preview
    // that sorted by id would show up.
    std::vector<DDLItem> open{item("e", "2026-03-11", 1), item("b", "2026-03-12", 2), item("c", "2026-03-12", 2),
                              item("a", "2026-03-20", 10)};
    auto ids = [](const std::vector<DDLItem>& list) {
        QStringList out;
        for (const auto& i : list)
            out << i.id;
        return out;
    };
    EXPECT_EQ(ids(ddlcard::previewItems(open)), (QStringList{"e", "b", "c", "a"}));
    // Four items all fit, so nothing is left to announce and the line is empty.
    EXPECT_EQ(ddlcard::moreLine(open), "");
    // The fifth item is the first one left out: 5 - 4 = 1. The preview itself must not change.
    open.push_back(item("f", "2026-04-01", 22));
    EXPECT_EQ(ids(ddlcard::previewItems(open)), (QStringList{"e", "b", "c", "a"}));
    EXPECT_EQ(ddlcard::moreLine(open), QString::fromUtf8("还有 1 项…"));
    // Seven more make 12 items, and 12 - 4 = 8 remain hidden.
    for (int n = 0; n < 7; ++n)
        open.push_back(item("g", "2026-05-01", 50));
    EXPECT_EQ(ddlcard::moreLine(open), QString::fromUtf8("还有 8 项…"));
}

TEST(DDLDashboardModel, EmptyLineAndSpinner)
{
    // The loading text and the spinner belong to a list that is still empty. Once loading is over,
    // the same empty list says that nothing is due.
    EXPECT_EQ(ddlcard::emptyLine({}, true), QString::fromUtf8("加载中…"));
    EXPECT_TRUE(ddlcard::showsSpinner({}, true));
    EXPECT_EQ(ddlcard::emptyLine({}, false), QString::fromUtf8("暂无临近截止"));
    // A list with just a done item isn't empty, so a reload in the background brings back neither
    // the loading text nor the spinner.
    const std::vector<DDLItem> allDone{item("d", "2026-03-01", -1, "done")};
    EXPECT_EQ(ddlcard::emptyLine(allDone, true), QString::fromUtf8("暂无临近截止"));
    EXPECT_FALSE(ddlcard::showsSpinner(allDone, true));
}

TEST(DDLDashboardModel, BarAndChipThresholdsDiffer)
{
    // Bar and chip change colour at different days. At 0 the bar is already orange while the chip
    // keeps the red of overdue items, and at 1 the bar stays orange while the chip turns to its
    // own amber. Both go from green to grey between 7 and 8.
    const struct {
        std::int64_t days;
        const char* bar;   // hex or token
        const char* chip;
        const char* chipFg;
    } cases[] = {{-1, "#ff3b30", "过期", "#c00000"}, {0, "#ff9500", "今天", "#c00000"}, {1, "#ff9500", "明天", "#c77800"},
                 {2, "#34c759", "2d", "#1a7a3e"},    {7, "#34c759", "7d", "#1a7a3e"},  {8, "gray200", "8d", "gray500"}};
    for (const auto& c : cases) {
        const ddlcard::Colour bar = ddlcard::urgencyColor(item("x", "2026-03-10", c.days));
        // A colour is given either as a named token or as a hex value. The token is compared when
        // there is one, which is the case for the greys.
        EXPECT_EQ(bar.token.isEmpty() ? bar.light : bar.token, QString::fromUtf8(c.bar)) << c.days;
        const ddlcard::ChipStyle chip = ddlcard::chipStyle(c.days);
        EXPECT_EQ(chip.text, QString::fromUtf8(c.chip)) << c.days;
        EXPECT_EQ(chip.foreground.token.isEmpty() ? chip.foreground.light : chip.foreground.token,
                  QString::fromUtf8(c.chipFg))
            << c.days;
    }
    // A done item past its date is orange, not red.
    EXPECT_EQ(ddlcard::urgencyColor(item("x", "2026-03-01", -3, "done")).light, "#ff9500");
    // The toast names the item by its title; neither the id nor the number appears in the text.
    EXPECT_EQ(ddlcard::toastText({"x", "交房租", 3}), QString::fromUtf8("已完成「交房租」"));
}

TEST(DDLUndoToastFace, AnOfferShowsUntilItsTimeAndARefusedWriteShowsItsMessage)
{
    using ddlcard::ToastFace;
    const DDLStore::DDLUndo offer{"inbox-1", "交作业", 4};
    const std::optional<QString> none;
    const QString refused = QStringLiteral("截止事项不存在");
    // One row of the decision table. The status is optional because the item can vanish from the
    // list while its offer still stands.
    struct Case {
        const char* name;
        std::optional<DDLStore::DDLUndo> offer;
        std::optional<QString> status;
        bool expired;
        std::optional<QString> failure;
        ToastFace face;
    };
    // Expiry wins over everything, a refusal message included. Before that a message replaces the
    // usual text. The last flag of the face follows the status: true while the item is done, false
    // once it is open. An open item with no message, like a vanished one, leaves nothing to show.
    const Case cases[] = {
        {"no offer", std::nullopt, none, false, none, {}},
        {"marked done", offer, QStringLiteral("done"), false, none, {true, "已完成「交作业」", false, true}},
        {"its time is over", offer, QStringLiteral("done"), true, none, {}},
        {"the mark was refused", offer, QStringLiteral("open"), false, refused, {true, refused, true, false}},
        {"the undo was refused", offer, QStringLiteral("done"), false, refused, {true, refused, true, true}},
        {"a refused message also leaves", offer, QStringLiteral("open"), true, refused, {}},
        {"open again without a message", offer, QStringLiteral("open"), false, none, {}},
        {"the item is gone", offer, none, false, none, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares the whole face, so a row left at {} also demands that the text and both flags
        // have their default values.
        EXPECT_EQ(ddlcard::toastFace(c.offer, c.status, c.expired, c.failure), c.face);
    }
}

} // namespace
} // namespace kovalt
