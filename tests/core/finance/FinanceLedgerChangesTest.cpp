// SPDX-License-Identifier: MIT
// The ledger brought up to date by what changed since the store's copy: rows inserted, edited and
// deleted merge in their places, a backend that ignores the question gets a whole read, a full
// refresh asks with the snapshot's cursor and writes the snapshot only when the ledger changed,
// and another user's copy never takes an answer meant for the previous one.
#include "tests/core/finance/FinanceFixture.h"
#include "tests/support/Gate.h"

#include <QFile>
#include <QPointer>

#include <functional>

#include <sys/stat.h>

namespace kovalt::test {
namespace {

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
    // Returns an empty string both for a row that is not there and for one without a description,
    // so it can prove a text but not an absence.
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
    // 0 means that no description is checked in this case.
    std::int64_t editedId = 0;     //!< a row whose description the changes replaced with "edited"
};

TEST_F(FinanceStoreLedgerChanges, InsertsEditsAndDeletesMergeInTheirPlaces)
{
    // Each case starts from the ledger 9, 7, 5, larger ids first, and merges one answer into it.
    // In the last case 12 goes in front, 5 is replaced where it stands and 7 is dropped, which
    // leaves 12, 9, 5. A deleted id the copy never had, such as 100, is passed over.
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
        // A full answer makes up the starting copy. Its rows are out of order, and the cursor c1
        // comes with them.
        serveLedger(changesReply("c1", true, transactionRows({{5, "a"}, {9, "b"}, {7, "c"}})));
        // An account of its own each time, so that no snapshot of an earlier case is read.
        auto store = makeStore(UserScope{QStringLiteral("case%1").arg(++account), 0});
        await(store->refreshAll());
        ASSERT_EQ(store->ledgerCursor(), QStringLiteral("c1"));

        // With full set to false, the rows and deleted ids are changes to be merged and not a new
        // ledger.
        server.on("GET", "/finance/transactions", FakeReply::json(changesReply("c2", false, c.rows, c.deleted)));
        await(store->refreshTransactions());
        EXPECT_FALSE(store->state().errorMessage);
        EXPECT_EQ(idsOf(store->transactions()), c.ids);
        if (c.editedId) {
            EXPECT_EQ(descriptionOf(*store, c.editedId), QStringLiteral("edited"));
        }
        EXPECT_EQ(store->ledgerCursor(), QStringLiteral("c2"));

        // The same answer comes once more. This read is made only so that the cursor c2 shows up
        // in a query.
        await(store->refreshTransactions());
        EXPECT_EQ(ledgerQueries(), (QList<QByteArray>{"since=", "since=c1", "since=c2"}))
            << "a first read asks without a cursor, each later one from where the last ended";
    }
}

TEST_F(FinanceStoreLedgerChanges, ABackendThatIgnoresTheQuestionIsReadWholeEachTime)
{
    // A bare array, without cursor or full flag, is what a backend sends that knows nothing of
    // changes.
    serveLedger(transactionRows({{5, "a"}, {9, "b"}}));
    auto store = makeStore();
    await(store->refreshAll());
    EXPECT_EQ(idsOf(store->transactions()), (std::vector<std::int64_t>{9, 5})) << "sorted, larger ids first";
    EXPECT_FALSE(store->ledgerCursor());

    // Merging would give 9, 5, 3. A bare array is the whole ledger, so only 3 may remain.
    server.on("GET", "/finance/transactions", FakeReply::json(transactionRows({{3, "x"}})));
    await(store->refreshTransactions());
    EXPECT_EQ(idsOf(store->transactions()), std::vector<std::int64_t>{3}) << "the answer replaces the copy";
    EXPECT_EQ(ledgerQueries(), (QList<QByteArray>{"since=", "since="}));

    // Changes answered to a question without a cursor have nothing to merge into.
    server.on("GET", "/finance/transactions", FakeReply::json(changesReply("c9", false, transactionRows({{4, "y"}}))));
    await(store->refreshTransactions());
    // Had the store taken the changes, row 4 would be here and the cursor would be c9. Both are
    // turned down, so the next read again asks for everything.
    EXPECT_EQ(idsOf(store->transactions()), std::vector<std::int64_t>{3});
    EXPECT_FALSE(store->ledgerCursor());
}

TEST_F(FinanceStoreLedgerChanges, TheCursorComesBackWithTheSnapshotAndChangesMergeIntoIt)
{
    serveLedger(changesReply("c1", true, transactionRows({{5, "a"}, {9, "b"}})));
    // This store lives only for this line. It leaves behind the snapshot that the next one starts
    // from.
    await(makeStore()->refreshAll());

    server.clearRequests();
    server.on("GET", "/finance/transactions", FakeReply::json(changesReply("c2", false, transactionRows({{11, "n"}}))));
    auto restarted = makeStore();
    // Checked before a refresh is made, so the cursor can have come from the snapshot alone.
    EXPECT_EQ(restarted->ledgerCursor(), QStringLiteral("c1"));
    await(restarted->refreshTransactions());
    // The answer holds row 11 alone. Rows 9 and 5 must come from the snapshot, which shows that
    // cursor and rows were restored together.
    EXPECT_EQ(idsOf(restarted->transactions()), (std::vector<std::int64_t>{11, 9, 5}));
    EXPECT_EQ(ledgerQueries(), QList<QByteArray>{"since=c1"});
}

TEST_F(FinanceStoreLedgerChanges, AFullRefreshStartedWhileTheSnapshotIsReadAsksWithItsCursor)
{
    serveLedger(changesReply("c1", true, transactionRows({{5, "a"}, {9, "b"}})));
    await(makeStore()->refreshAll());
    server.clearRequests();
    // An answer without rows that is not full. It gives the right ledger only if the store already
    // holds the snapshot's rows when it arrives.
    serveLedger(changesReply("c1", false, "[]"));

    // The window's start: the store is made and its refresh starts before the snapshot is read.
    CacheHold hold;
    auto store = makeStoreRestoring();
    // Started but not awaited: the refresh cannot get on until the snapshot is read, and that
    // waits for the release on the next line. Awaiting it here would hang the test.
    auto refreshing = store->refreshAll();
    hold.release();
    await(std::move(refreshing));
    EXPECT_EQ(ledgerQueries(), QList<QByteArray>{"since=c1"}) << "not the whole ledger again";
    EXPECT_EQ(idsOf(store->transactions()), (std::vector<std::int64_t>{9, 5}));
    EXPECT_EQ(store->ledgerCursor(), QStringLiteral("c1"));
}

//! The identity of the file: a write replaces it by renaming a new one over it.
ino_t fileNode(const QString& path)
{
    // A write may still be queued. Without this the node could be that of the file about to be
    // replaced.
    WidgetCache::finishJobs();
    struct stat st {};
    // 0 means that there is no such file, which the caller rules out with an ASSERT before it
    // compares nodes.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

struct SnapshotWriteCase {
    const char* name;
    QByteArray first;                                  //!< the ledger's first answer
    std::function<void(FinanceStore&)> between;        //!< what happens before the second full refresh
    // Whether the file was replaced at some point after the first full refresh, be it by the step
    // in between or by the second refresh.
    bool rewritten;
};

TEST_F(FinanceStoreLedgerChanges, AFullRefreshWritesTheSnapshotOnlyWhenTheLedgerChanged)
{
    const QByteArray withCursor = changesReply("c1", true, transactionRows({{5, "a"}, {9, "b"}}));
    const QByteArray plain = transactionRows({{5, "a"}, {9, "b"}});
    // Changes the transactions route alone; categories, pending items and accounts keep the
    // answers of serveLedger.
    const auto answer = [this](const QByteArray& ledger) {
        server.on("GET", "/finance/transactions", FakeReply::json(ledger));
    };
    // The second refresh often brings nothing new by itself, and still the file must be replaced
    // if the store differs from what was last written. In the activation case row 11 and c2 came
    // with a smaller refresh, so the file would otherwise still lack them. A cursor that moved
    // counts as a change as well, or the next start would ask from an old place. Without cursors
    // the whole ledgers are compared.
    const SnapshotWriteCase cases[] = {
        {"nothing changed", withCursor, [&](FinanceStore&) { answer(changesReply("c1", false, "[]")); }, false},
        {"a row came", withCursor, [&](FinanceStore&) { answer(changesReply("c2", false, transactionRows({{11, "n"}}))); },
         true},
        {"only the cursor moved", withCursor, [&](FinanceStore&) { answer(changesReply("c2", false, "[]")); }, true},
        {"a category was renamed", withCursor,
         [&](FinanceStore&) {
             answer(changesReply("c1", false, "[]"));
             server.on("GET", "/finance/categories", FakeReply::json(R"([{"id":1,"name":"外卖","color":"#FF0000"}])"));
         },
         true},
        {"the pending list emptied", withCursor,
         [&](FinanceStore&) {
             answer(changesReply("c1", false, "[]"));
             server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
         },
         true},
        {"an activation merged a row before", withCursor,
         [&](FinanceStore& store) {
             answer(changesReply("c2", false, transactionRows({{11, "n"}})));
             await(store.refreshTransactions());
             answer(changesReply("c2", false, "[]"));
         },
         true},
        {"a row was deleted here", withCursor,
         [&](FinanceStore& store) {
             server.on("DELETE", "/finance/transactions/9", FakeReply::json(R"({"ok":true})"));
             EXPECT_TRUE(await(store.deleteTransaction(9)).value);
             answer(changesReply("c1", false, "[]"));
         },
         true},
        {"the same whole ledger, without a cursor", plain, [&](FinanceStore&) { answer(plain); }, false},
        {"another whole ledger, without a cursor", plain, [&](FinanceStore&) { answer(transactionRows({{5, "a"}})); },
         true},
    };
    const QString file = *WidgetCache::snapshotFile(QStringLiteral("amy"), QStringLiteral("finance-store"));
    for (const SnapshotWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue is emptied before the file is removed, as a late write from the case before
        // would bring it back.
        WidgetCache::finishJobs();
        // With the file gone the store starts without rows or cursor, so each case begins alike
        // although all use the same user.
        QFile::remove(file);
        serveLedger(c.first);
        auto store = makeStore();
        await(store->refreshAll());
        const ino_t first = fileNode(file);
        // Without a first file, any later one would look like a rewrite.
        ASSERT_NE(first, ino_t(0));

        c.between(*store);
        await(store->refreshAll());
        // A replaced file has another node, even when its contents are equal, so this shows a
        // write that a comparison of contents would miss.
        EXPECT_EQ(fileNode(file) != first, c.rewritten);
        // Written or not, the snapshot holds what the store shows.
        auto restarted = makeStore();
        EXPECT_EQ(restarted->transactions(), store->transactions());
        EXPECT_EQ(restarted->ledgerCursor(), store->ledgerCursor());
        EXPECT_EQ(restarted->categories(), store->categories());
        EXPECT_EQ(restarted->pendingImports(), store->pendingImports());
    }
}

// A write that failed leaves the file behind the ledger: the store does not count it saved, and
// the next full refresh writes it, though the ledger did not change.
TEST_F(FinanceStoreLedgerChanges, ASnapshotWriteThatFailedIsMadeAgainByTheNextFullRefresh)
{
    serveLedger();
    SnapshotBlocked blocked(QStringLiteral("finance-store"));
    auto store = makeStore();
    await(store->refreshAll());
    // The failed write is not reported to the user: the refresh itself went well, and its rows are
    // shown.
    ASSERT_FALSE(store->state().errorMessage);
    ASSERT_EQ(store->transactions().size(), 3u);
    // Lifted before the second refresh, which gets the same answers as the first. Only the memory
    // of the failed write can make it write now.
    blocked.lift();
    ASSERT_FALSE(QFile::exists(blocked.file())) << "the write failed";

    await(store->refreshAll());
    // The write is done in the background, so its job has to end before the file is looked for.
    WidgetCache::finishJobsOn(blocked.file());
    EXPECT_TRUE(QFile::exists(blocked.file()));
    auto restarted = makeStore();
    EXPECT_EQ(restarted->transactions(), store->transactions());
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
    // What the coroutine needs is passed as parameters, which are kept in its own frame. Captures
    // would belong to the lambda, a temporary that is gone after this statement, while the
    // coroutine is still waiting. done refers to a local of the test, which therefore must not
    // return before the coroutine has ended.
    auto refreshing = [](QPointer<FinanceStore> s, bool& done) -> QCoro::Task<void> {
        co_await s->refreshTransactions();
        done = true;
    }(store.get(), ended);
    // The first request was that of the full refresh; the second is the one held at the gate.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/finance/transactions").size() == 2; }));
    store->resetForUser(UserScope{QStringLiteral("bob"), 1});
    // Bob's snapshot is read before the gate opens, so amy's answer meets a store that is fully
    // his and is not wiped by the restore afterwards.
    waitForRestore(*store);
    gate.open();
    // Without this wait the checks could run before the old answer was handled, and would pass
    // without proving anything.
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    EXPECT_TRUE(store->transactions().empty()) << "amy's changes stay out of bob's ledger";
    EXPECT_FALSE(store->ledgerCursor());

    server.on("GET", "/finance/transactions", FakeReply::json(changesReply("bob-1", true, transactionRows({{3, "bob"}}))));
    await(store->refreshTransactions());
    // A cursor belongs to one user's ledger. Asked with amy's, the backend would answer with
    // changes to rows that bob does not have.
    EXPECT_EQ(ledgerQueries().back(), QByteArray("since=")) << "bob's first read carries none of amy's cursor";
    EXPECT_EQ(idsOf(store->transactions()), std::vector<std::int64_t>{3});
}

} // namespace
} // namespace kovalt::test
