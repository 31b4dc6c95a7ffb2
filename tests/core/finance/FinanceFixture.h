// SPDX-License-Identifier: MIT
// The finance stores against a fake server, with a relay whose answers the test scripts.
#pragma once

#include "core/finance/FinanceStore.h"
#include "tests/core/finance/FakeRelay.h"
#include "tests/core/store/StoreFixture.h"
#include "core/store/WidgetCache.h"
#include "tests/support/Async.h"

#include <future>

namespace kovalt::test {

// Rows as the backend's JSON array, in the order given; no rows give "[]". Date and amount are the
// same in each, so rows differ by id and description alone. The description is pasted in unescaped
// and must hold no quote or backslash.
inline QByteArray transactionRows(std::initializer_list<std::pair<int, const char*>> rows)
{
    QByteArray out = "[";
    for (const auto& [id, description] : rows) {
        // The opening bracket is one character, so a longer text means a row is already there and
        // needs a comma after it.
        if (out.size() > 1)
            out += ',';
        out += R"({"id":)" + QByteArray::number(id) + R"(,"date":"2026-03-10","amount":-12.5,"description":")" +
               description + R"("})";
    }
    return out + "]";
}

//! The ledger's changes answer: the cursor, and the rows and deleted ids as JSON text.
inline QByteArray changesReply(const char* cursor, bool full, const QByteArray& rows, const QByteArray& deleted = "[]")
{
    // rows and deleted are pasted in as they are and must be JSON arrays themselves, such as the
    // result of transactionRows.
    return QByteArray(R"({"cursor":")") + cursor + R"(","full":)" + (full ? "true" : "false") +
           R"(,"transactions":)" + rows + R"(,"deleted":)" + deleted + "}";
}

// The id is also part of the name, so account 3 is called 钱包3. The balance is written with six
// significant digits, enough for the small round figures used here; a longer one would be rounded.
inline QByteArray accountJson(int id, const char* owner = "Arvel", int sortOrder = 0, double balance = 10)
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"name":"钱包)" + QByteArray::number(id) +
           R"(","kind":"cash","currency":"AUD","owner":")" + owner +
           R"(","icon":"w","color":"#000000","capture_hint":"","sort_order":)" + QByteArray::number(sortOrder) +
           R"(,"system_balance":)" + QByteArray::number(balance) + R"(,"has_baseline":false})";
}

//! Holds the widget cache's thread, and with it every snapshot read and write, until released.
class CacheHold {
public:
    CacheHold()
    {
        // The job blocks until the promise is fulfilled, and jobs queued behind it wait their
        // turn. The future is a shared one because a plain future cannot be copied, which would
        // make the lambda uncopyable too.
        WidgetCache::runInOrder(QStringLiteral("held"), [held = m_release.get_future().share()] { held.wait(); });
    }
    // Releases the thread even when a failed ASSERT leaves the test early. Otherwise the blocked
    // job would stay there for good.
    ~CacheHold() { release(); }
    void release()
    {
        // Fulfilling a promise twice throws, so this flag lets a test release early and the
        // destructor call again.
        if (!m_released) {
            m_released = true;
            m_release.set_value();
        }
    }

private:
    std::promise<void> m_release;
    bool m_released = false;
};

class FinanceTest : public StoreTest {
protected:
    // Sets the four routes a full refresh reads. The default rows come as 5, 9, 7, so a test can
    // see whether the store sorts them. A later call replaces the answers.
    void serveLedger(QByteArray rows = transactionRows({{5, "a"}, {9, "b"}, {7, "c"}}),
                     QByteArray accounts = "[" + accountJson(3) + "]")
    {
        server.on("GET", "/finance/categories", FakeReply::json(R"([{"id":1,"name":"餐饮","color":"#FF0000"}])"));
        server.on("GET", "/finance/transactions", FakeReply::json(rows));
        // The count of 9 does not match the single item, so a test can tell which of the two a
        // value was taken from.
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[{"id":4}],"count":9})"));
        server.on("GET", "/finance/accounts", FakeReply::json(accounts));
    }
    // The routes behind the account model. They do not include the transactions, which a test has
    // to add where it needs them.
    void serveAccountModel(QByteArray accounts = "[" + accountJson(3) + "]")
    {
        server.on("GET", "/finance/accounts", FakeReply::json(accounts));
        server.on("GET", "/finance/physical-assets", FakeReply::json("[]"));
        server.on("GET", "/finance/financial-assets",
                  FakeReply::json(R"({"value":100,"currency":"AUD","updated":"2026-03-01"})"));
        server.on("GET", "/finance/net-worth",
                  FakeReply::json(R"({"net_worth_aud":1,"cash_aud":1,"financial_aud":0,"physical_aud":0,"fx_cny_aud":0.2})"));
        server.on("GET", "/finance/cash-flow", [](const ReceivedRequest& r) {
            // The month asked for is sent back: "month=2026-02" gives "2026-02". The answer thus
            // fits whichever month the store has loaded.
            const QByteArray month = r.query.mid(r.query.indexOf('=') + 1);
            return FakeReply::json(R"({"month":")" + month + R"(","inflow":5,"outflow":3,"net":2})");
        });
    }

    //! A store of `user` whose snapshots have been read.
    std::unique_ptr<FinanceStore> makeStore(UserScope user = UserScope{QStringLiteral("amy"), 0})
    {
        // Waiting here means that a test never sees the empty state before the snapshot has been
        // read.
        auto store = makeStoreRestoring(std::move(user));
        waitForRestore(*store);
        return store;
    }
    //! A store still reading its ledger snapshot.
    std::unique_ptr<FinanceStore> makeStoreRestoring(UserScope user = UserScope{QStringLiteral("amy"), 0})
    {
        StoreContext c = context();
        c.user = std::move(user);
        auto store = std::make_unique<FinanceStore>(c);
        store->setRelay(relay);
        // The callback writes into this fixture, so a store must not outlive it.
        store->setOnAuthFailure([this](const AuthFailure& f) { authFailures.push_back(f); });
        return store;
    }
    static void waitForRestore(const FinanceStore& store)
    {
        EXPECT_TRUE(waitUntil([&] { return !store.isRestoringLedger(); })) << "the ledger snapshot was never read";
    }

    // Keeps the order of the list, so comparing the result checks sorting too.
    static std::vector<std::int64_t> idsOf(const std::vector<Transaction>& list)
    {
        std::vector<std::int64_t> ids;
        for (const Transaction& t : list)
            ids.push_back(t.id);
        return ids;
    }

    std::shared_ptr<FakeRelay> relay = std::make_shared<FakeRelay>();
    std::vector<AuthFailure> authFailures;
};

} // namespace kovalt::test
