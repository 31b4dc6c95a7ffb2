// SPDX-License-Identifier: MIT
// The month ledger over small scripted ledgers: the row cap, the empty states and a refused delete.
#include "app/finance/FinanceView.h"
#include "app/kit/Buttons.h"
#include "app/kit/Cards.h"
#include "app/kit/Paint.h"
#include "tests/app/Screenshots.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QTimeZone>

#include <algorithm>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

QByteArray ledgerJson(int rows, int firstId = 1)
{
    QStringList items;
    for (int i = rows - 1; i >= 0; --i)
        items << QStringLiteral(R"({"id":%1,"date":"2026-03-%2","amount":%3,"currency":"AUD","category":"餐饮",
                                   "spender":"Arvel","description_cn":"第 %1 笔"})")
                     .arg(firstId + i)
                     .arg(1 + i % 9, 2, 10, QLatin1Char('0'))
                     .arg(10 + i);
    return ("[" + items.join(',') + "]").toUtf8();
}

//! A signed-in owner over a scripted ledger of March 2026.
class FinanceViewServerTest : public FakeBackendTest {
protected:
    FinanceViewServerTest()
    {
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        connectTo(server.baseUrl());
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30), QTimeZone::utc()));
        server.on("GET", "/finance/categories", FakeReply::json(R"([{"id":1,"name":"餐饮","color":"#F97316"}])"));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
        server.on("GET", "/finance/accounts", FakeReply::json("[]"));
    }

    static QString labelText(QWidget& view, const char* name)
    {
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
};

TEST_F(FinanceViewServerTest, TwoHundredRowsAtMostWithTheFooterFromTwoHundredAndOne)
{
    for (const int rows : {200, 201}) {
        server.on("GET", "/finance/transactions", FakeReply::json(ledgerJson(rows)));
        FinanceView view(*app, FinanceScreenContext{&clock, nullptr});
        view.resize(1100, 720);
        view.show();
        view.model().refresh();
        WAIT_EQ(view.model().displayMonthTx().size(), std::size_t(rows), 10000);
        EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("txRow")).size(), 200);
        if (rows == 200) {
            EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("txFooter")));
        } else {
            EXPECT_EQ(labelText(view, "txFooter"), QStringLiteral("仅显示前 200 条 · 共 201 条 · 用搜索定位更多"));
        }
        WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    }
}

TEST_F(FinanceViewServerTest, EmptyLedgerAndEmptyMonth)
{
    server.on("GET", "/finance/transactions", FakeReply::json("[]"));
    FinanceView view(*app, FinanceScreenContext{&clock, nullptr});
    view.resize(1100, 720);
    view.show();
    WAIT_TRUE(app->finance().state().lastRefreshedAt.has_value() || app->finance().state().errorMessage.has_value(), 10000);
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    auto* empty = view.findChild<QWidget*>(QStringLiteral("txEmptyState"));
    ASSERT_TRUE(empty);
    bool sawTitle = false;
    for (QLabel* l : empty->findChildren<QLabel*>())
        sawTitle = sawTitle || l->text() == QStringLiteral("还没有交易");
    EXPECT_TRUE(sawTitle);
    EXPECT_EQ(view.header()->subtitleLabel()->text(), QStringLiteral("共 0 笔交易 · 数据 刚刚同步"));
    EXPECT_EQ(labelText(view, "txCountText"), QStringLiteral("2026 年 3 月 · 0 笔"));
    for (const bool dark : {false, true})
        screenshot(&view, QStringLiteral("finance"), QStringLiteral("FinanceView-empty-") + (dark ? "dark" : "light"),
                   ShotOptions{dark, 1.0, QSize(1100, 720)});
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(FinanceViewServerTest, ARefusedDeletePutsBackOnlyThatRowAndTheHeaderSaysWhy)
{
    server.on("GET", "/finance/transactions", FakeReply::json(ledgerJson(3)));
    FakeReply refused = FakeReply::json(R"({"detail":"这笔交易已对账，不能删除"})", 409);
    refused.delay = std::chrono::milliseconds(300);
    server.on("DELETE", "/finance/transactions/2", refused);
    server.on("DELETE", "/finance/transactions/3", FakeReply::json(R"({"ok":true})"));
    FinanceView view(*app, FinanceScreenContext{&clock, nullptr});
    view.resize(1100, 720);
    view.show();
    view.model().refresh();
    WAIT_EQ(view.model().displayMonthTx().size(), 3u, 10000);
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);

    const std::vector<Transaction> rows = app->finance().transactions();
    view.model().requestDelete(rows[1]); // id 2: refused, slowly
    view.model().confirmDelete();
    view.model().requestDelete(rows[0]); // id 3: deleted
    view.model().confirmDelete();
    EXPECT_EQ(view.model().displayMonthTx().size(), 1u);
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    std::vector<std::int64_t> left;
    for (const Transaction& t : app->finance().transactions())
        left.push_back(t.id);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(view.findChildren<QWidget*>(QStringLiteral("txRow")).size(), 2);
    ASSERT_TRUE(app->finance().state().errorMessage);
    EXPECT_EQ(view.header()->subtitleLabel()->text(), *app->finance().state().errorMessage);
    EXPECT_TRUE(view.header()->subtitleLabel()->text().contains(QStringLiteral("不能删除")));
}

} // namespace
} // namespace kovalt::test
