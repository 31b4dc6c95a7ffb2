// SPDX-License-Identifier: MIT
// The month a ledger view takes from the store is kept for the next view of that store: whatever
// changed in between, each view shows what reading the store afresh gives.
#include "app/finance/FinanceViewModel.h"
#include "core/store/WidgetCache.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"

#include <QTimeZone>

#include <functional>
#include <memory>
#include <tuple>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using namespace ledger;

// Checks that a finance view model does not go on showing a month that no longer matches its
// store. The helpers build a small ledger and reduce results to values that compare;
// expectFreshReading() works the month out again from the store and holds each of the model's
// figures against it. One test changes the store or the clock step by step and reads a view opened
// before and a view opened after each step. The other puts a new store in place through a cached
// snapshot, then switches the account. Expected values come from the store as it stands, not from
// fixed totals.
Transaction row(std::int64_t id, const char* date, double amount, const char* spender, std::optional<const char*> category)
{
    Transaction t;
    t.id = id;
    t.date = QString::fromUtf8(date);
    t.amount = amount;
    t.currency = QStringLiteral("AUD");
    t.spender = QString::fromUtf8(spender);
    // std::nullopt leaves the field unset, which is not the same as an empty name; row 4 of
    // march() relies on it.
    if (category)
        t.category = QString::fromUtf8(*category);
    t.desc_cn = QStringLiteral("第 %1 笔").arg(id);
    return t;
}

//! March 2026 read on the 10th: both date forms, another month, bookkeeping, a day still to come.
std::vector<Transaction> march()
{
    // The order matters to the tests below, which edit this list by position: index 0 is id 9 and
    // index 1 is id 8. Row 2's category is not among categories() and row 4 has none, so the
    // slices are also worked out over rows without a listed category.
    return {row(9, "2026-03-10", 30, "Arvel", "餐饮"),  row(8, "2026-03-09", -12, "Selka", "交通"),
            row(7, "08/03/2026", 45, "公共", "餐饮"),   row(6, "2026-03-04", 20, "split", "购物"),
            row(5, "2026-02-28", 99, "Arvel", "餐饮"),  row(4, "2026-03-01", 15, "Selka", std::nullopt),
            row(3, "2026-03-31", 8, "Arvel", "餐饮"),   row(2, "2026-03-02", 5, "Arvel", "转账"),
            row(1, "2026-3-6", 11, "Selka", "交通")};
}

QByteArray json(const std::vector<Transaction>& rows)
{
    return encode(rows);
}

std::vector<FinanceCategory> categories(const char* foodColor)
{
    // Only the colour of the first category varies, so two calls differ in nothing but what a
    // recolouring changes.
    std::vector<FinanceCategory> out(3);
    out[0] = {1, QStringLiteral("餐饮"), QString::fromUtf8(foodColor), 1, std::nullopt, std::nullopt, std::nullopt};
    out[1] = {2, QStringLiteral("交通"), QStringLiteral("#3B82F6"), 2, std::nullopt, std::nullopt, std::nullopt};
    out[2] = {3, QStringLiteral("购物"), QStringLiteral("#10B981"), 3, std::nullopt, std::nullopt, std::nullopt};
    return out;
}

std::vector<std::int64_t> ids(const std::vector<Transaction>& list)
{
    std::vector<std::int64_t> out;
    for (const Transaction& t : list)
        out.push_back(t.id);
    return out;
}

auto statFields(const StatRollup& s)
{
    // std::tie holds references into s. With a temporary from computeStats() that is fine inside
    // one EXPECT_EQ, as the temporary lives until the comparison is done; a tuple kept in a
    // variable would dangle.
    return std::tie(s.total, s.arvel, s.selka, s.shared, s.count, s.byPerson);
}

auto sliceFields(const std::vector<CategorySlice>& slices)
{
    // Unlike statFields(), this copies the values, so the result may outlive the slices it was
    // made from.
    std::vector<std::tuple<QString, double, std::optional<QString>>> out;
    for (const CategorySlice& s : slices)
        out.emplace_back(s.name, s.amount, s.colorHex);
    return out;
}

//! Everything the screen draws from `model`, against the same worked out from the store afresh.
void expectFreshReading(const FinanceViewModel& model, const std::string& when)
{
    // Adds the step's name to each failure below, as the same checks run many times in one test.
    SCOPED_TRACE(when);
    const FinanceStore& store = model.store();
    const QDate today = model.today();
    // The reference month is computed here from the store's rows and never taken from the model,
    // otherwise a stale month would be compared with itself.
    const std::vector<Transaction> month = computeMonthTx(store.transactions(), model.viewedMonth());
    EXPECT_EQ(ids(model.displayMonthTx()), ids(month));
    EXPECT_EQ(model.monthCount(), month.size());
    EXPECT_EQ(ids(model.filteredTx()), ids(applyTxFilterAndSort(month, model.filters(), today)));
    EXPECT_EQ(statFields(model.monthStats()), statFields(computeStats(month)));
    // The trend depends on today as well as on the rows, so it has to change when only the clock
    // moves.
    EXPECT_EQ(model.weekTrend(), dailyBuckets(month, 7, today));
    EXPECT_EQ(sliceFields(model.monthSlices()), sliceFields(categorySlices(month, store.categories())));
}

class FinanceViewModelKeptMonth : public FakeBackendTest {
protected:
    FinanceViewModelKeptMonth()
    {
        // The user is stored before connectTo(), so that the application it sets up finds the
        // owner signed in.
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        connectTo(server.baseUrl());
        clock.set(QDateTime(QDate(2026, 3, 10), QTime(9, 30), QTimeZone::utc()));
        server.on("GET", "/finance/categories", FakeReply::json(encode(categories("#F97316"))));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
        server.on("GET", "/finance/accounts", FakeReply::json("[]"));
        server.on("GET", "/finance/transactions", FakeReply::json(json(march())));
    }

    std::unique_ptr<FinanceViewModel> open(TxFilters filters = {})
    {
        auto model = std::make_unique<FinanceViewModel>(*app, FinanceScreenContext{&clock, nullptr});
        // Just these four filters are handed on; a test that sets another field of TxFilters needs
        // its setter called here too.
        model->setSortMode(filters.sort);
        model->setDateFilter(filters.date);
        model->setCategoryFilter(filters.category);
        model->setSpenderFilter(filters.spender);
        return model;
    }
    FinanceStore& store() { return app->finance(); }
    // An awaited call may leave other requests travelling; waiting them out means the checks read
    // a store that has come to rest.
    void settle() { WAIT_TRUE(client->requestsInFlight() == 0, 10000); }
};

// Each change comes after a view has worked everything out; the view still open and a view opened
// after it, with other filters, both show the store as it now is.
TEST_F(FinanceViewModelKeptMonth, AfterAStoreChangeTheOpenViewAndANewOneShowAFreshReading)
{
    await(store().refreshAll());
    settle();
    // Guards the test against passing on nothing: over an empty store every comparison would hold.
    ASSERT_EQ(store().transactions().size(), march().size());

    TxFilters amounts;
    amounts.sort = TxSortMode::amtAsc;
    TxFilters thisWeek;
    thisWeek.date = TxDateFilter::week;
    TxFilters food;
    food.category = QStringLiteral("餐饮");
    food.sort = TxSortMode::dateAsc;

    struct Change {
        const char* name;
        std::function<void()> apply;
        TxFilters newViewFilters;
    };
    // The changes run in this order on one store and add up, and so do the scripted replies: row
    // 10 from the second step is still served in the later ones. The last step touches no row at
    // all; only the clock moves from the 10th to the 11th.
    const std::vector<Change> changes{
        {"nothing changed", [] {}, amounts},
        {"a reload brought a row",
         [&] {
             // A tenth row dated today goes in front, so the count, the totals and today's bucket
             // all have to move.
             std::vector<Transaction> rows = march();
             rows.insert(rows.begin(), row(10, "2026-03-10", 7, "Selka", "餐饮"));
             server.on("GET", "/finance/transactions", FakeReply::json(json(rows)));
             await(store().refreshTransactions());
         },
         thisWeek},
        {"an edit moved a row to another day and category",
         [&] {
             // The reply carries no row and the GET route still serves row 9 as it was. The
             // expectation is read from the store, so it fits whichever version the store holds
             // afterwards.
             server.on("PUT", "/finance/transactions/9", FakeReply::json(R"({"ok":true})"));
             UpdateTransactionRequest edit;
             edit.category = QStringLiteral("购物");
             edit.date = QStringLiteral("2026-03-05");
             await(store().updateTransaction(9, edit));
         },
         food},
        {"a row was deleted",
         [&] {
             server.on("DELETE", "/finance/transactions/7", FakeReply::json(R"({"ok":true})"));
             await(store().deleteTransaction(7));
         },
         amounts},
        {"a category took another colour",
         [&] {
             server.on("PUT", "/finance/categories/1", FakeReply::json(R"({"ok":true})"));
             // The list is scripted again before the update, so a reload of the categories brings
             // the new colour too. No transaction changes here: a month kept by its rows alone
             // would still give slices in the old colour.
             server.on("GET", "/finance/categories", FakeReply::json(encode(categories("#000000"))));
             UpdateCategoryRequest recolour;
             recolour.color = QStringLiteral("#000000");
             await(store().updateCategory(1, recolour));
         },
         TxFilters{}},
        {"the next day came",
         [&] { clock.set(QDateTime(QDate(2026, 3, 11), QTime(9, 30), QTimeZone::utc())); },
         thisWeek},
    };
    for (const Change& change : changes) {
        const std::unique_ptr<FinanceViewModel> before = open();
        // More than a check of the starting point: reading every figure makes the view work them
        // out, so there is something to go stale when the change is applied.
        expectFreshReading(*before, std::string(change.name) + ": before");
        change.apply();
        settle();
        expectFreshReading(*before, std::string(change.name) + ": the open view");
        // Opened while the first view is still alive, so both share the store with different
        // filters in most steps.
        const std::unique_ptr<FinanceViewModel> after = open(change.newViewFilters);
        expectFreshReading(*after, std::string(change.name) + ": a new view");
        // The first view's filters were not the second's: its list is still its own.
        expectFreshReading(*before, std::string(change.name) + ": the open view again");
    }
}

// A new store starts its revisions over, and another account's ledger comes in its place: neither
// shows the month a view of the other took.
TEST_F(FinanceViewModelKeptMonth, ANewStoreOrAnotherAccountShowsItsOwnMonth)
{
    const auto snapshot = [](std::vector<Transaction> rows) {
        FinanceStore::TxSnapshot s;
        s.transactions = std::move(rows);
        s.categories = categories("#F97316");
        return s;
    };
    // Adding 100 to each amount makes the totals differ even for rows whose ids appear in both
    // ledgers.
    std::vector<Transaction> other = march();
    for (Transaction& t : other)
        t.amount += 100;
    // Id 9 moves from the 10th to the 3rd, id 8 goes and id 0 comes: 9 - 1 + 1 = 9 rows, so the
    // row count cannot tell the two ledgers apart.
    other[0].date = QStringLiteral("2026-03-03");
    other.erase(other.begin() + 1);
    other.push_back(row(0, "2026-03-07", 3, "Arvel", "交通")); // as many rows as before

    // store() is looked up again inside the wait, since connectTo() puts another store in place.
    // The ids are compared as well as the flag, so a store that has not restored anything yet does
    // not pass.
    const auto restoredFrom = [&](const std::vector<Transaction>& rows) {
        WAIT_TRUE(!store().isRestoringLedger() && ids(store().transactions()) == ids(rows), 10000);
    };
    // The snapshot has to be saved before connectTo(), as the new store restores from it when it
    // starts.
    WidgetCache::saveSync(QStringLiteral("owner"), QStringLiteral("finance-store"), snapshot(march()));
    connectTo(server.baseUrl());
    restoredFrom(march());
    // The view is a temporary that ends with this statement, before the next connectTo() replaces
    // the application it refers to.
    expectFreshReading(*open(), "the first store");

    WidgetCache::saveSync(QStringLiteral("owner"), QStringLiteral("finance-store"), snapshot(other));
    connectTo(server.baseUrl());
    restoredFrom(other);
    // Held in a variable because it must live through the account switch, which keeps the same
    // application object.
    const std::unique_ptr<FinanceViewModel> owners = open();
    expectFreshReading(*owners, "a new store over another snapshot");

    std::vector<Transaction> members = march();
    // Keeps ids 9, 8, 7 and 6, so the member's ledger is told from the owner's by its length
    // alone.
    members.resize(4);
    await(credentials.storeUser(QStringLiteral("member"), QStringLiteral("token-member"), QStringLiteral("Selka"), false));
    WidgetCache::saveSync(QStringLiteral("member"), QStringLiteral("finance-store"), snapshot(members));
    // Scripted before the switch with the same rows as the snapshot, so restoring and fetching
    // both end in the list that restoredFrom() waits for.
    server.on("GET", "/finance/transactions", FakeReply::json(json(members)));
    await(app->switchUser(QStringLiteral("member")));
    settle();
    restoredFrom(members);
    expectFreshReading(*owners, "the owner's view after the switch");
    expectFreshReading(*open(), "a view of the member's ledger");
}

} // namespace
} // namespace kovalt::test
