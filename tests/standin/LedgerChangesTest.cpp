// SPDX-License-Identifier: MIT
// The ledger brought up to date by its changes: after each kind of write the stand-in answers
// only the rows it touched, and the finance store merged with them holds what a whole read gives.
#include "core/finance/FinanceStore.h"
#include "tests/core/finance/FakeRelay.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"

#include <algorithm>
#include <functional>

namespace kovalt::standin::test {
namespace {

class FinanceStoreLedgerChangesStandin : public StandinClientFixture {
protected:
    // Gives a new, unloaded store on every call. It is handed plain pointers to the fixture's
    // client and clock, so it must not outlive the fixture.
    std::unique_ptr<FinanceStore> financeStore()
    {
        auto store = std::make_unique<FinanceStore>(StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}});
        store->setRelay(std::make_shared<kovalt::test::FakeRelay>());
        return store;
    }
    //! The whole ledger as a read without a cursor gives it, larger ids first.
    std::vector<Transaction> wholeLedger()
    {
        std::vector<Transaction> rows = run(client->financeTransactions(std::nullopt, std::nullopt));
        // The tests compare whole vectors, where order counts, so the rows are put in the order
        // the store keeps.
        std::stable_sort(rows.begin(), rows.end(), [](const Transaction& a, const Transaction& b) { return a.id > b.id; });
        return rows;
    }

    kovalt::test::TestClock clock{pinnedNow()};
};

// One write and the shape of the answer it should cause.
struct LedgerWrite {
    const char* name;
    //! Writes through the client; `rows` is the ledger before, larger ids first.
    std::function<void(OrvaneAPIClient&, const std::vector<Transaction>& rows)> write;
    std::size_t changed; //!< rows the changes hold (npos: any number, at least one)
    // Checked exactly even when the number of changed rows is left open.
    std::size_t deleted;
    // When set, the two counts above are not checked.
    bool full = false; //!< the write changes every row: the whole ledger comes instead
};

// The writes pile up in one database, so each runs on the ledger the earlier ones left. A new
// store and cursor per write keep the earlier changes out of its counts.
TEST_F(FinanceStoreLedgerChangesStandin, AfterEachWriteTheChangesMergeIntoTheWholeLedger)
{
    // The largest size_t, which cannot be a real row count.
    constexpr std::size_t kAny = std::string::npos;
    const LedgerWrite writes[] = {
        {"nothing", [](OrvaneAPIClient&, const auto&) {}, 0, 0},
        {"a new transaction",
         [this](OrvaneAPIClient& c, const auto&) {
             run(c.financeCreateTransaction(CreateTransactionRequest{QStringLiteral("2025-03-12"), 18.4,
                                                                       QStringLiteral("拉面"), QStringLiteral("拉面"),
                                                                       QStringLiteral("餐饮"), QStringLiteral("Arvel"),
                                                                       {}, 0, QStringLiteral("AUD"), std::nullopt}));
         },
         1, 0},
        {"an edited note",
         [this](OrvaneAPIClient& c, const auto& rows) {
             UpdateTransactionRequest edit;
             edit.note = QStringLiteral("改过");
             // Only the note is set in the request. at() throws if the ledger has fewer than four
             // rows, where [] would read past the end.
             run(c.financeUpdateTransaction(rows.at(3).id, edit));
         },
         1, 0},
        {"a deleted transaction",
         [this](OrvaneAPIClient& c, const auto& rows) { run(c.financeDeleteTransaction(rows.at(1).id)); }, 0, 1},
        {"a split line added", // the row's count of lines changes
         [this](OrvaneAPIClient& c, const auto& rows) {
             run(c.financeAddTransactionItem(rows.at(2).id, QStringLiteral("面"), 10, std::nullopt));
         },
         1, 0},
        {"a renamed category", // written into every row of the category
         [this](OrvaneAPIClient& c, const auto& rows) {
             const std::vector<FinanceCategory> categories = run(c.financeCategories());
             // The category is taken from an existing row, so at least one row is sure to be
             // touched by the rename.
             const auto used = std::find_if(categories.begin(), categories.end(),
                                            [&](const FinanceCategory& k) { return k.name == rows.at(0).category; });
             // A failure here leaves only this lambda; the checks in the loop below still run.
             ASSERT_NE(used, categories.end());
             UpdateCategoryRequest rename;
             rename.name = used->name + QStringLiteral("（新）");
             run(c.financeUpdateCategory(used->id, rename));
         },
         kAny, 0},
        {"a manual CNY rate", // every row's CNY amount
         [this](OrvaneAPIClient& c, const auto&) { run(c.financeSetFxRate(FxRateUpdateRequest{0.2})); }, 0, 0,
         true},
    };
    for (const LedgerWrite& w : writes) {
        SCOPED_TRACE(w.name);
        auto store = financeStore();
        run(store->refreshAll());
        ASSERT_TRUE(store->ledgerCursor());
        // Copied before the write, because the store's own cursor changes with the refresh further
        // down.
        const QString cursor = *store->ledgerCursor();
        w.write(*client, store->transactions());

        // Asked past the store, which keeps its old cursor and rows until it refreshes.
        const TransactionChanges changes = run(client->financeTransactionChanges(cursor));
        EXPECT_EQ(changes.full, w.full);
        if (!w.full) {
            if (w.changed == kAny) {
                EXPECT_GE(changes.transactions.size(), 1u);
            } else {
                EXPECT_EQ(changes.transactions.size(), w.changed);
            }
            EXPECT_EQ(changes.deleted.size(), w.deleted);
        }
        run(store->refreshTransactions());
        EXPECT_FALSE(store->state().errorMessage);
        // Equal in content and in order, so a row merged twice, left behind or put in the wrong
        // place fails here.
        EXPECT_EQ(store->transactions(), wholeLedger());
        EXPECT_EQ(store->ledgerCursor(), changes.cursor) << "the next question starts where this answer ends";
    }
}

// Nothing is written in this test, so every answer must carry the same rows and the same cursor.
TEST_F(FinanceStoreLedgerChangesStandin, ACursorOfAnotherDatabaseOrHouseholdGetsTheWholeLedger)
{
    auto store = financeStore();
    run(store->refreshAll());
    ASSERT_TRUE(store->ledgerCursor());
    const QStringList parts = store->ledgerCursor()->split(u':');
    // Guards the indexes up to parts[3] used below.
    ASSERT_EQ(parts.size(), 4);
    const QString rest = parts.mid(1).join(u':');
    // The first three change one part each and keep the others as issued, so one wrong part must
    // be enough. The last two do not have four parts at all.
    for (const QString& foreign : {QStringLiteral("0000000000000000:") + rest,
                                   parts[0] + QStringLiteral(":999:") + parts[2] + u':' + parts[3],
                                   parts[0] + u':' + parts[1] + QStringLiteral(":99999999:") + parts[3],
                                   QStringLiteral("garbage"), QString()}) {
        SCOPED_TRACE(foreign.toStdString());
        const TransactionChanges changes = run(client->financeTransactionChanges(foreign));
        EXPECT_TRUE(changes.full);
        EXPECT_EQ(changes.transactions, wholeLedger());
        // A client with an unusable cursor gets a good one along with the whole ledger.
        EXPECT_EQ(changes.cursor, store->ledgerCursor());
    }
}

} // namespace
} // namespace kovalt::standin::test
