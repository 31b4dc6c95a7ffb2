// SPDX-License-Identifier: MIT
// The ledger brought up to date by what changed since the store's copy: rows inserted, edited and
// deleted merge in their places, a backend that ignores the question gets a whole read, and
// another user's copy never takes an answer meant for the previous one.
#include "tests/core/finance/FinanceFixture.h"
#include "tests/support/Gate.h"

#include <QPointer>

namespace kovalt::test {
namespace {

//! The changes answer: the cursor, and the rows and deleted ids as JSON text.
QByteArray changesReply(const char* cursor, bool full, const QByteArray& rows, const QByteArray& deleted = "[]")
{
    return QByteArray(R"({"cursor":")") + cursor + R"(","full":)" + (full ? "true" : "false") +
           R"(,"transactions":)" + rows + R"(,"deleted":)" + deleted + "}";
}

class FinanceStoreLedgerChanges : public FinanceTest {
protected:
    //! The queries the ledger was asked with, in order.
    QList<QByteArray> ledgerQueries()
    {
        QList<QByteArray> out;
        for (const ReceivedRequest& r : requestsTo("GET", "/finance/transactions"))
            out << r.query;
        return out;
    }
    static QString descriptionOf(const FinanceStore& store, std::int64_t id)
    {
        for (const Transaction& t : store.transactions())
            if (t.id == id)
                return t.desc.value_or(QString());
        return {};
    }
};

struct ChangesCase {
    const char* name;
    QByteArray rows;
    QByteArray deleted;
    std::vector<std::int64_t> ids; //!< the ledger after the merge
    std::int64_t editedId = 0;     //!< a row whose description the changes replaced with "edited"
};

TEST_F(FinanceStoreLedgerChanges, InsertsEditsAndDeletesMergeInTheirPlaces)
{
    const ChangesCase cases[] = {
        {"nothing changed", "[]", "[]", {9, 7, 5}},
        {"newer rows", transactionRows({{12, "n"}, {10, "m"}}), "[]", {12, 10, 9, 7, 5}},
        {"a row between two", transactionRows({{8, "b"}}), "[]", {9, 8, 7, 5}},
        {"an older row than all", transactionRows({{2, "o"}}), "[]", {9, 7, 5, 2}},
        {"an edited row", transactionRows({{7, "edited"}}), "[]", {9, 7, 5}, 7},
        {"deletes, one the copy never had", "[]", "[9,100]", {7, 5}},
        {"all at once", transactionRows({{12, "n"}, {5, "edited"}}), "[7]", {12, 9, 5}, 5},
    };
    int account = 0;
    for (const ChangesCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        serveLedger(changesReply("c1", true, transactionRows({{5, "a"}, {9, "b"}, {7, "c"}})));
        // An account of its own each time, so that no snapshot of an earlier case is read.
        auto store = makeStore(UserScope{QStringLiteral("case%1").arg(++account), 0});
        await(store->refreshAll());
        ASSERT_EQ(store->ledgerCursor(), QStringLiteral("c1"));

        server.on("GET", "/finance/transactions", FakeReply::json(changesReply("c2", false, c.rows, c.deleted)));
        await(store->refreshTransactions());
        EXPECT_FALSE(store->state().errorMessage);
        EXPECT_EQ(idsOf(store->transactions()), c.ids);
        if (c.editedId) {
            EXPECT_EQ(descriptionOf(*store, c.editedId), QStringLiteral("edited"));
        }
        EXPECT_EQ(store->ledgerCursor(), QStringLiteral("c2"));

        await(store->refreshTransactions());
        EXPECT_EQ(ledgerQueries(), (QList<QByteArray>{"since=", "since=c1", "since=c2"}))
            << "a first read asks without a cursor, each later one from where the last ended";
    }
}

TEST_F(FinanceStoreLedgerChanges, ABackendThatIgnoresTheQuestionIsReadWholeEachTime)
{
    serveLedger(transactionRows({{5, "a"}, {9, "b"}}));
    auto store = makeStore();
    await(store->refreshAll());
    EXPECT_EQ(idsOf(store->transactions()), (std::vector<std::int64_t>{9, 5})) << "sorted, larger ids first";
    EXPECT_FALSE(store->ledgerCursor());

    server.on("GET", "/finance/transactions", FakeReply::json(transactionRows({{3, "x"}})));
    await(store->refreshTransactions());
    EXPECT_EQ(idsOf(store->transactions()), std::vector<std::int64_t>{3}) << "the answer replaces the copy";
    EXPECT_EQ(ledgerQueries(), (QList<QByteArray>{"since=", "since="}));

    // Changes answered to a question without a cursor have nothing to merge into.
    server.on("GET", "/finance/transactions", FakeReply::json(changesReply("c9", false, transactionRows({{4, "y"}}))));
    await(store->refreshTransactions());
    EXPECT_EQ(idsOf(store->transactions()), std::vector<std::int64_t>{3});
    EXPECT_FALSE(store->ledgerCursor());
}

TEST_F(FinanceStoreLedgerChanges, TheCursorComesBackWithTheSnapshotAndChangesMergeIntoIt)
{
    serveLedger(changesReply("c1", true, transactionRows({{5, "a"}, {9, "b"}})));
    await(makeStore()->refreshAll());

    server.clearRequests();
    server.on("GET", "/finance/transactions", FakeReply::json(changesReply("c2", false, transactionRows({{11, "n"}}))));
    auto restarted = makeStore();
    EXPECT_EQ(restarted->ledgerCursor(), QStringLiteral("c1"));
    await(restarted->refreshTransactions());
    EXPECT_EQ(idsOf(restarted->transactions()), (std::vector<std::int64_t>{11, 9, 5}));
    EXPECT_EQ(ledgerQueries(), QList<QByteArray>{"since=c1"});
}

TEST_F(FinanceStoreLedgerChanges, AnAnswerForThePreviousUserNeverMergesIntoTheNextUsersLedger)
{
    serveLedger(changesReply("amy-1", true, transactionRows({{5, "a"}, {9, "b"}})));
    auto store = makeStore();
    await(store->refreshAll());

    Gate gate;
    server.on("GET", "/finance/transactions",
              gate.hold(FakeReply::json(changesReply("amy-2", false, transactionRows({{12, "amy"}})))));
    bool ended = false;
    auto refreshing = [](QPointer<FinanceStore> s, bool& done) -> QCoro::Task<void> {
        co_await s->refreshTransactions();
        done = true;
    }(store.get(), ended);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/finance/transactions").size() == 2; }));
    store->resetForUser(UserScope{QStringLiteral("bob"), 1});
    waitForRestore(*store);
    gate.open();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(store->transactions().empty()) << "amy's changes stay out of bob's ledger";
    EXPECT_FALSE(store->ledgerCursor());

    server.on("GET", "/finance/transactions", FakeReply::json(changesReply("bob-1", true, transactionRows({{3, "bob"}}))));
    await(store->refreshTransactions());
    EXPECT_EQ(ledgerQueries().back(), QByteArray("since=")) << "bob's first read carries none of amy's cursor";
    EXPECT_EQ(idsOf(store->transactions()), std::vector<std::int64_t>{3});
}

} // namespace
} // namespace kovalt::test
