// SPDX-License-Identifier: MIT
// The dashboard's finance card: the member's share of today's ledger, the snapshot per account,
// failed and overtaken refreshes.
#include "app/finance/dashboard/FinanceWidget.h"
#include "app/kit/theme/Theme.h"
#include "core/store/WidgetCache.h"
#include "tests/app/Screenshots.h"
#include "tests/app/ShownToolTip.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Covers the dashboard's finance card from its arithmetic up to its behaviour across accounts. The
// first tests call the model's static functions on rows built here and check the user's share,
// today's totals, the week bars and the money format without any server. The later ones run the
// model or the whole card against a backend and follow a refresh that fails, is rejected, is
// overtaken by a newer one or is still open during an account switch. What ties these together is
// the snapshot kept per user, which the card shows before any reply comes.
Transaction row(const char* date, double aud, std::optional<const char*> owner, std::optional<const char*> category = "餐饮",
                std::optional<const char*> direction = std::nullopt, std::optional<double> split = std::nullopt)
{
    Transaction t;
    t.date = QString::fromUtf8(date);
    t.amount = aud;
    t.amount_aud = aud;
    if (owner)
        t.owner = QString::fromUtf8(*owner);
    if (category)
        t.category = QString::fromUtf8(*category);
    if (direction)
        t.direction = QString::fromUtf8(*direction);
    t.split_ratio = split;
    return t;
}

// An empty result means the row is left out altogether, which is not a share of zero. The word for
// shared rows matches in any case, while a person's name must match exactly. A shared row counts
// at its ratio, 100 * 0.3 = 30, or at half when it has none.
TEST(FinanceWidgetShare, OwnRowsInFullSharedAtTheirRatio)
{
    const QString me = QStringLiteral("Arvel");
    const struct {
        const char* name;
        Transaction tx;
        std::optional<double> share;
    } cases[] = {
        {"own", row("2025-06-01", 40, "Arvel"), 40},
        {"no owner counts as mine", row("2025-06-01", 40, std::nullopt), 40},
        {"shared without a ratio", row("2025-06-01", 100, "shared"), 50},
        {"shared in capitals with a ratio", row("2025-06-01", 100, "SHARED", "餐饮", std::nullopt, 0.3), 30},
        {"lower-case owner name is someone else", row("2025-06-01", 40, "arvel"), std::nullopt},
        {"the partner's", row("2025-06-01", 40, "Selka"), std::nullopt},
        {"a share of 0.001 or less", row("2025-06-01", 0.001, "Arvel"), std::nullopt},
        {"negative", row("2025-06-01", -40, "Arvel"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = FinanceWidgetModel::share(c.tx, me);
        // Asserted so that the test stops here when only one side has a value; the comparison
        // below dereferences both.
        ASSERT_EQ(got.has_value(), c.share.has_value()) << c.name;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.share) << c.name;
        }
    }
}

TEST(FinanceWidgetFigures, TodayTheBarsAndTheLeftOutRows)
{
    const QDate today(2025, 6, 1);
    const std::vector<Transaction> fetched{
        row("01/06/2025", 30, "Arvel", "餐饮"),
        row("2025-06-01", 100, "shared", "买菜"), // 50
        row("2025-06-01", 12, "Arvel", std::nullopt), // "其他"
        row("2025-06-01", 20, "Arvel", "交通"),
        row("2025-06-01", 500, "Arvel", "转账"),
        row("2025-06-01", 60, "Arvel", "余额调整"),
        row("2025-06-01", 80, "Arvel", "工资", "income"),
        row("2025-06-01", 70, "Selka", "餐饮"),
        row("1-6-2025", 9, "Arvel"),   // no day key
        row("01-06-2025", 9, "Arvel"), // a key that never matches
        row("2025-05-30", 25, "Arvel", "餐饮"),
        row("2025-05-30", 40, "Arvel", "工资", "income"),
    };
    const FinanceWidgetModel::Cache c = FinanceWidgetModel::compute(fetched, QStringLiteral("Arvel"), QStringLiteral("2025-06-01"), today);
    // The day-first row of 30, half of the shared 100, the uncategorised 12 and the 20 for
    // transport. Transfers, balance adjustments, income, the partner's row and the two dates that
    // give no matching day stay out.
    EXPECT_DOUBLE_EQ(c.todayExpense, 30 + 50 + 12 + 20);
    EXPECT_DOUBLE_EQ(c.todayIncome, 80);
    // The four rows of the sum above; the income row adds to todayIncome but not to the count.
    EXPECT_EQ(c.txCount, 4);
    ASSERT_EQ(c.topCategories.size(), 4u);
    // Sorted by amount, largest first: 50, 30, 20, 12. The shared row enters its category with the
    // user's half, not with 100.
    EXPECT_EQ(c.topCategories[0], (FinanceWidgetModel::CategoryRow{QStringLiteral("买菜"), 50}));
    EXPECT_EQ(c.topCategories[1].name, QStringLiteral("餐饮"));
    EXPECT_EQ(c.topCategories[3], (FinanceWidgetModel::CategoryRow{QStringLiteral("其他"), 12}));
    ASSERT_EQ(c.weekBars.size(), 7u);
    // The last of the seven bars is today and carries the same 112 as todayExpense, under a label
    // of its own instead of a weekday.
    EXPECT_EQ(c.weekBars.back(), (FinanceWidgetModel::TrendPoint{QStringLiteral("今"), 112}));
    // Index 6 is 1 June, so index 4 is two days earlier; the income of 40 on that day does not
    // reach the bar.
    EXPECT_EQ(c.weekBars[4].value, 25); // 30 May: the expense only
    EXPECT_EQ(c.weekBars[4].label, QStringLiteral("周五"));
    EXPECT_EQ(c.weekBars[0].value, 0);

    // Income alone must leave the expense side untouched, with no count and no category row.
    const FinanceWidgetModel::Cache incomeOnly = FinanceWidgetModel::compute(
        {row("2025-06-01", 80, "Arvel", "工资", "income")}, QStringLiteral("Arvel"), QStringLiteral("2025-06-01"), today);
    EXPECT_EQ(incomeOnly.txCount, 0);
    EXPECT_EQ(incomeOnly.todayExpense, 0);
    EXPECT_TRUE(incomeOnly.topCategories.empty());
}

TEST(FinanceWidgetFigures, AmountsKeepTwoDecimalsWithGrouping)
{
    EXPECT_EQ(FinanceWidgetModel::formattedAUD(1234.5), QStringLiteral("A$1,234.50"));
    EXPECT_EQ(FinanceWidgetModel::formattedAUD(0), QStringLiteral("A$0.00"));
    // 0.125 is exact in binary, so this is a true tie: it goes to the even digit and gives 0.12,
    // where rounding half up would give 0.13.
    EXPECT_EQ(FinanceWidgetModel::formattedAUD(0.125), QStringLiteral("A$0.12"));
}

QByteArray rowsJson(double amount)
{
    // arg() fills both %1 places, so amount and amount_aud are equal. The row names no owner and
    // so counts in full as the user's, which lets a test expect the given amount itself as
    // todayExpense.
    return QStringLiteral(R"([{"id":1,"date":"2026-03-10","amount":%1,"amount_aud":%1,"currency":"AUD","category":"餐饮",
                               "direction":"expense"}])")
        .arg(amount)
        .toUtf8();
}

//! The owner stored and current, against a scripted server; the clock on 2026-03-10 in Sydney.
class FinanceWidgetServerTest : public FakeBackendTest {
protected:
    FinanceWidgetServerTest()
    {
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        connectTo(server.baseUrl());
        // Noon in Sydney is 01:00 UTC on the same day, so the date is 10 March in either zone and
        // matches the row of rowsJson().
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Sydney"))));
    }
};

TEST_F(FinanceWidgetServerTest, AFailedRefreshKeepsTheFiguresAndShowsTheMessage)
{
    FinanceWidgetModel::Cache saved;
    saved.todayExpense = 42;
    saved.txCount = 2;
    saved.topCategories = {{QStringLiteral("餐饮"), 42}};
    // Saved before the card is built, since the card has to show it from the start, before any
    // refresh.
    WidgetCache::saveSync(QStringLiteral("owner"), FinanceWidgetModel::kCacheKey, saved);
    server.on("GET", "/finance/transactions", FakeReply::json(R"({"detail":"数据库暂时不可用"})", 500));

    FinanceWidget card(*app, &clock);
    EXPECT_EQ(card.model().figures(), saved); // the snapshot at once
    card.model().refresh();
    WAIT_TRUE(card.model().error().has_value(), 5000);
    EXPECT_FALSE(card.model().loading());
    EXPECT_EQ(card.model().figures(), saved);
    // isHidden() asks only about the mark's own state. The card itself has not been shown at this
    // point, so isVisible() would be false whatever the mark does.
    EXPECT_FALSE(card.errorMark()->isHidden());
    EXPECT_EQ(shownToolTip(card.errorMark()->toolTip()), QStringLiteral("最近一次刷新失败：数据库暂时不可用"));
    // The stored snapshot must survive as well: a failure that wrote empty figures would show only
    // at the next start.
    EXPECT_EQ(WidgetCache::loadSync<FinanceWidgetModel::Cache>(QStringLiteral("owner"), FinanceWidgetModel::kCacheKey), saved);

    for (const bool dark : {false, true})
        screenshot(&card, QStringLiteral("finance"), QStringLiteral("FinanceWidget-") + (dark ? "dark" : "light"),
                   ShotOptions{dark, 1.0, QSize(336, card.sizeHint().height())});
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(FinanceWidgetServerTest, ARejectedTokenSignsOutAndLeavesNoMessageBehind)
{
    server.on("GET", "/finance/transactions", FakeReply::json(R"({"detail":"expired"})", 401));
    FinanceWidgetModel model(*app, &clock);
    model.refresh();
    WAIT_TRUE(app->authFailedAt().has_value(), 5000);
    EXPECT_FALSE(app->hasToken());
    // The sign-out may be noticed before the model has finished its own refresh, so the message is
    // checked only after loading has ended.
    WAIT_TRUE(!model.loading(), 5000);
    EXPECT_FALSE(model.error()) << "the card follows the sign-out; the login screen says why";
}

TEST_F(FinanceWidgetServerTest, OnlyTheNewestOfOverlappingRefreshesIsApplied)
{
    FakeReply slow = FakeReply::json(rowsJson(99));
    slow.delay = std::chrono::milliseconds(400);
    // The replies are handed out in the order requests arrive: the first gets 99 after a delay,
    // the second gets 7 at once.
    server.on("GET", "/finance/transactions", std::vector<FakeReply>{slow, FakeReply::json(rowsJson(7))});
    FinanceWidgetModel model(*app, &clock);
    model.refresh();
    // The second refresh waits until the server has the first request; sent together, the two
    // could arrive in either order and swap replies.
    WAIT_TRUE(server.requests().size() == 1, 5000);
    model.refresh();
    // Reaches zero only when the slow request is over too, so a late 99 has had its chance to
    // overwrite the 7.
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    EXPECT_EQ(model.figures().todayExpense, 7);
    EXPECT_FALSE(model.loading());
    const auto query = server.requests().back().query;
    // Seven days with both ends counted, 4 to 10 March, which is what the week bars need.
    EXPECT_TRUE(query.contains("start_date=2026-03-04")) << query.toStdString();
    EXPECT_TRUE(query.contains("end_date=2026-03-10")) << query.toStdString();
}

//! Two demo people on this device; the card's figures belong to the one signed in.
class FinanceWidgetAccountsTest : public StandinBackendTest {
protected:
    void SetUp() override
    {
        // The base class sets up first, as the clock and the sign-ins below use what it provides.
        // The owner signs in last and is therefore the current user when a test begins.
        StandinBackendTest::SetUp();
        clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Sydney"))));
        signIn(QStringLiteral("member"));
        signIn(QStringLiteral("owner"));
    }
};

TEST_F(FinanceWidgetAccountsTest, AfterASwitchTheOtherUsersFiguresNeverShow)
{
    FinanceWidgetModel model(*app, &clock);
    model.refresh();
    // Waits for a figure above zero, so that the owner's figures differ from an empty cache and
    // the checks after the switch can tell them apart.
    WAIT_TRUE(model.figures().todayExpense > 0 && !model.loading(), 10000);
    // A copy, because the model's own figures are replaced when the account changes.
    const FinanceWidgetModel::Cache owners = model.figures();
    EXPECT_EQ(model.myOwner(), QStringLiteral("Owner"));
    EXPECT_EQ(WidgetCache::loadSync<FinanceWidgetModel::Cache>(QStringLiteral("owner"), FinanceWidgetModel::kCacheKey), owners);

    model.refresh(); // may still be travelling when the account changes
    await(app->switchUser(QStringLiteral("member")));
    // The switch alone proves little: a reply asked for as the owner could still land afterwards,
    // so the check waits until nothing is travelling.
    WAIT_TRUE(!model.loading() && client->requestsInFlight() == 0, 10000);
    // The member has no snapshot yet: nothing of the owner's shows or lands in the member's file.
    EXPECT_EQ(model.figures(), FinanceWidgetModel::Cache{});
    // No value at all, not merely empty figures: the owner's late reply must not create a snapshot
    // under the member's name.
    EXPECT_FALSE(WidgetCache::loadSync<FinanceWidgetModel::Cache>(QStringLiteral("member"), FinanceWidgetModel::kCacheKey));

    await(app->switchUser(QStringLiteral("owner")));
    EXPECT_EQ(model.figures(), owners); // the owner's own snapshot at once
    // Lets the last requests end before the model, a local of this test, goes away.
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
}

} // namespace
} // namespace kovalt::test
