// SPDX-License-Identifier: MIT
// The month ledger over small scripted ledgers: the row cap, the empty states and a refused delete.
#include "app/finance/FinanceView.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Paint.h"
#include "tests/app/Screenshots.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QTimeZone>

#include <algorithm>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Drives a real FinanceView over scripted ledgers and checks what the user would see. ledgerJson()
// makes the rows, the fixture signs in an owner and serves the side lists, and each test scripts
// the transactions route before it builds its view. A test then waits for the month to arrive and
// for requests to end before it compares the list widget with the model's filtered rows. Covered
// are the 200-row cap and its footer, scrolling and clicking, the empty states, and a delete the
// server refuses.
QByteArray ledgerJson(int rows, int firstId = 1)
{
    QStringList items;
    // Counts down so the highest id comes first. For three rows, i = 2 gives id 3 on 2026-03-03
    // with amount 12, and i = 0 gives id 1 on 2026-03-01 with amount 10. The day is 1 + i % 9, so
    // it stays between 01 and 09, before the fixture's 10 March; from ten rows on the days repeat
    // and date order is no longer id order.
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
        // The owner is stored before connectTo(), so the application starts signed in.
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        connectTo(server.baseUrl());
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30), QTimeZone::utc()));
        server.on("GET", "/finance/categories", FakeReply::json(R"([{"id":1,"name":"餐饮","color":"#F97316"}])"));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
        server.on("GET", "/finance/accounts", FakeReply::json("[]"));
    }

    //! The ids of the rows the list shows, in its order.
    static std::vector<std::int64_t> shownIds(FinanceView& view)
    {
        std::vector<std::int64_t> ids;
        // isVisibleTo() asks whether the list would show if the view did, so a list hidden behind
        // an empty state counts as no rows.
        if (TransactionList* list = view.transactionList(); list && list->isVisibleTo(&view))
            for (int i = 0; i < list->rows()->rowCount(); ++i)
                ids.push_back(list->rows()->index(i).data(TransactionListModel::TransactionIdRole).toLongLong());
        return ids;
    }
    static std::vector<std::int64_t> firstIds(const std::vector<Transaction>& rows, std::size_t count)
    {
        std::vector<std::int64_t> ids;
        // The smaller of the two bounds keeps a ledger shorter than count from being read past its
        // end.
        for (std::size_t i = 0; i < std::min(count, rows.size()); ++i)
            ids.push_back(rows[i].id);
        return ids;
    }

    static QString labelText(QWidget& view, const char* name)
    {
        auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label gives a text of its own, so a failed comparison tells it from a label
        // that is empty.
        return label ? label->text() : QStringLiteral("<missing>");
    }
};

TEST_F(FinanceViewServerTest, TwoHundredRowsAtMostWithTheFooterFromTwoHundredAndOne)
{
    // 200 is the last size without a footer and 201 the first with one; each round builds a new
    // view over a newly scripted ledger.
    for (const int rows : {200, 201}) {
        server.on("GET", "/finance/transactions", FakeReply::json(ledgerJson(rows)));
        FinanceView view(*app, FinanceScreenContext{&clock, nullptr});
        view.resize(1100, 720);
        view.show();
        view.model().refresh();
        WAIT_EQ(view.model().displayMonthTx().size(), std::size_t(rows), 10000);
        ASSERT_TRUE(view.transactionList());
        // At 201 rows the model still holds them all and only the list is cut. The order is taken
        // from filteredTx(), since the dates repeat and ids alone do not give it.
        EXPECT_EQ(shownIds(view), firstIds(view.model().filteredTx(), 200));
        if (rows == 200) {
            // Within the cap the label must not exist at all; being hidden would not be enough.
            EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("txFooter")));
        } else {
            EXPECT_EQ(labelText(view, "txFooter"), QStringLiteral("仅显示前 200 条 · 共 201 条 · 用搜索定位更多"));
        }
        // Lets this round's requests end before its view goes away and the route is scripted
        // again.
        WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    }
}

TEST_F(FinanceViewServerTest, TheRowsScrollWithThePageAndAClickOrTheMenuActsOnTheRowUnderThePointer)
{
    server.on("GET", "/finance/transactions", FakeReply::json(ledgerJson(60)));
    FinanceView view(*app, FinanceScreenContext{&clock, nullptr});
    view.resize(1100, 720);
    view.show();
    view.model().refresh();
    WAIT_EQ(view.model().displayMonthTx().size(), 60u, 10000);
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    TransactionList* list = view.transactionList();
    ASSERT_TRUE(list && list->isVisible());
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0) << "the list is as tall as its rows";
    // 60 rows of more than 40 pixels come to over 2400, far beyond the 720 of the window, so it is
    // the page that has to scroll.
    EXPECT_GT(list->height(), 60 * 40);

    // The wheel over the rows is left to the page, which scrolls (a wheel the list ignores goes on
    // to its parents; a test's own event would not, so each side is checked apart).
    QScrollBar* page = view.verticalScrollBar();
    // Without room to scroll the last wheel check could not pass, whatever the page did with the
    // event.
    ASSERT_GT(page->maximum(), 0);
    // The middle of the window, translated into the coordinates of the list's viewport, which is
    // the widget that gets the event.
    const QPoint at = list->viewport()->mapFrom(&view, QPoint(view.width() / 2, view.height() / 2));
    // An angle delta of -120 is one notch of a common mouse wheel, turned towards the user, which
    // scrolls down.
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(list->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted()) << "the list keeps the wheel to itself";
    const QPoint onPage = view.viewport()->mapFrom(&view, QPoint(view.width() / 2, view.height() / 2));
    QWheelEvent pageWheel(onPage, view.viewport()->mapToGlobal(onPage), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &pageWheel);
    EXPECT_GT(page->value(), 0);

    // A click on a row asks for that row's sheet.
    std::vector<std::int64_t> edited;
    // A sheet that names no transaction is recorded as -1, an id no scripted row has, so it cannot
    // pass for the clicked row.
    QObject::connect(&view.model(), &FinanceViewModel::sheetRequested,
                     [&](const TransactionEditSheetWrapper& sheet) { edited.push_back(sheet.transactionId.value_or(-1)); });
    const QModelIndex third = list->rows()->index(2);
    // The page has scrolled by now, but visualRect() is in the viewport's own coordinates, the
    // same that mouseClick() takes, so the click still lands on the third row.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(third).center());
    EXPECT_EQ(edited, std::vector<std::int64_t>{list->rows()->row(2).tx.id});
    // The click may have opened a sheet as a window of its own; it is closed so that it does not
    // stay open after the test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<QDialog*>(w); sheet && sheet->isVisible())
            sheet->reject();
}

TEST_F(FinanceViewServerTest, EmptyLedgerAndEmptyMonth)
{
    server.on("GET", "/finance/transactions", FakeReply::json("[]"));
    FinanceView view(*app, FinanceScreenContext{&clock, nullptr});
    view.resize(1100, 720);
    view.show();
    // A failed load ends the wait as well, so it shows up at once as a wrong subtitle below and
    // not as a timeout.
    WAIT_TRUE(app->finance().state().lastRefreshedAt.has_value() || app->finance().state().errorMessage.has_value(), 10000);
    WAIT_TRUE(client->requestsInFlight() == 0, 10000);
    auto* empty = view.findChild<QWidget*>(QStringLiteral("txEmptyState"));
    ASSERT_TRUE(empty);
    bool sawTitle = false;
    for (QLabel* l : empty->findChildren<QLabel*>())
        sawTitle = sawTitle || l->text() == QStringLiteral("还没有交易");
    EXPECT_TRUE(sawTitle);
    EXPECT_EQ(view.header()->subtitleLabel()->text(), QStringLiteral("共 0 笔交易 · 数据 刚刚同步"));
    // With no rows to take a month from, the heading still names the month of the fixture's clock.
    EXPECT_EQ(labelText(view, "txCountText"), QStringLiteral("2026 年 3 月 · 0 笔"));
    for (const bool dark : {false, true})
        screenshot(&view, QStringLiteral("finance"), QStringLiteral("FinanceView-empty-") + (dark ? "dark" : "light"),
                   ShotOptions{dark, 1.0, QSize(1100, 720)});
    // The theme is shared by the whole process, so the dark override of the last screenshot must
    // not reach later tests.
    Theme::shared().setOverride(Appearance::Light);
}

TEST_F(FinanceViewServerTest, ARefusedDeletePutsBackOnlyThatRowAndTheHeaderSaysWhy)
{
    server.on("GET", "/finance/transactions", FakeReply::json(ledgerJson(3)));
    FakeReply refused = FakeReply::json(R"({"detail":"这笔交易已对账，不能删除"})", 409);
    // The delay keeps the refusal of id 2 open while the delete of id 3 goes through, so the
    // refusal arrives when the ledger has already changed again.
    refused.delay = std::chrono::milliseconds(300);
    server.on("DELETE", "/finance/transactions/2", refused);
    server.on("DELETE", "/finance/transactions/3", FakeReply::json(R"({"ok":true})"));
    FinanceView view(*app, FinanceScreenContext{&clock, nullptr});
    view.resize(1100, 720);
    view.show();
    view.model().refresh();
    WAIT_EQ(view.model().displayMonthTx().size(), 3u, 10000);
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);

    // A copy, because the deletes below change the store's own list while rows[0] and rows[1] are
    // still needed.
    const std::vector<Transaction> rows = app->finance().transactions();
    view.model().requestDelete(rows[1]); // id 2: refused, slowly
    // confirmDelete() takes no row and acts on the one requested last, so each request is
    // confirmed before the next is made.
    view.model().confirmDelete();
    view.model().requestDelete(rows[0]); // id 3: deleted
    view.model().confirmDelete();
    // Both rows are gone before the test waits for any reply: 3 - 2 = 1.
    EXPECT_EQ(view.model().displayMonthTx().size(), 1u);
    WAIT_TRUE(client->requestsInFlight() == 0, 5000);
    std::vector<std::int64_t> left;
    for (const Transaction& t : app->finance().transactions())
        left.push_back(t.id);
    std::sort(left.begin(), left.end());
    // Putting back the whole list as it was when the delete of id 2 began would bring id 3 back
    // too; only id 2 may return. The sort above leaves its place in the list out of this check.
    EXPECT_EQ(left, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(shownIds(view), firstIds(view.model().filteredTx(), 200));
    EXPECT_EQ(shownIds(view).size(), 2u);
    // Asserted, not expected, because the next line dereferences it.
    ASSERT_TRUE(app->finance().state().errorMessage);
    EXPECT_EQ(view.header()->subtitleLabel()->text(), *app->finance().state().errorMessage);
    EXPECT_TRUE(view.header()->subtitleLabel()->text().contains(QStringLiteral("不能删除")));
}

} // namespace
} // namespace kovalt::test
