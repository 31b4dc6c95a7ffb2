// SPDX-License-Identifier: MIT
// The finance store's requests whose screen shows the outcome: one attempt each, the reply or the
// store's Chinese message, a rejected token reported through the store's authentication path (or,
// for the rate card and the finance settings, shown as the message only), and nothing at all once
// the store serves another user.
#include "tests/core/finance/FinanceFixture.h"

#include <functional>

namespace kovalt::test {
namespace {

//! What a screen learns from one request.
struct Outcome {
    // Records just that a value arrived, not what it holds, so the tests below compare presence
    // and leave the decoded contents alone.
    bool value = false;
    std::optional<QString> error;
};

// One row of the request table. The four tests of FinanceRequests each run once per row, so a new
// request gets the success, failure, sign-out and change-of-user checks by adding a row.
struct RequestCase {
    const char* name;
    QByteArray method;
    QByteArray path;
    QByteArray okReply;
    // Takes the store as an argument because each test builds its own. The reply types differ from
    // row to row, and asOutcome turns them into one type that this function can return.
    std::function<QCoro::Task<Outcome>(FinanceStore&)> send;
    // True means a 401 must add exactly one entry to authFailures. Rows that set it to false
    // expect the message in the reply and no entry at all.
    bool rejectedTokenSignsOut = true;
};

// Reduces a typed store reply to what the tests compare. The task is a by-value parameter, so the
// coroutine frame owns it while suspended and the caller may pass a temporary.
template <class T>
QCoro::Task<Outcome> asOutcome(QCoro::Task<StoreReply<T>> task)
{
    const StoreReply<T> reply = co_await std::move(task);
    co_return Outcome{reply.value.has_value(), reply.error};
}

// Paths are given without a query, as requests are matched on method and path alone. The names
// become test names, so they must be unique and made of letters, digits or underscores. The latest
// rate appears twice because the caller chooses how a rejected token is handled: the default signs
// out, ShowOnly does not.
const RequestCase kRequests[] = {
    {"LineItems", "GET", "/finance/transactions/42/items", R"({"items":[]})",
     [](FinanceStore& s) { return asOutcome(s.transactionItems(42)); }},
    {"TransactionsOfADayRange", "GET", "/finance/transactions", "[]",
     [](FinanceStore& s) { return asOutcome(s.transactionsBetween(QStringLiteral("2026-03-04"), QStringLiteral("2026-03-10"))); }},
    {"BillUpload", "POST", "/finance/import", R"({"inserted":1,"skipped":0,"pending_review":0})",
     [](FinanceStore& s) {
         return asOutcome(s.importStatement("a,b\n", QStringLiteral("bill.csv"), QStringLiteral("Arvel"),
                                            QStringLiteral("AUD"), std::nullopt));
     }},
    {"SpendingAnalysis", "GET", "/analysis/finance",
     R"({"start":"2026-03-01","end":"2026-03-31","label":"三月","total_expense":1,"total_income":0,"net":-1,)"
     R"("self_income":0,"self_sufficiency_pct":0,"my_expense":1,"arvel_expense":1,"selka_expense":0,)"
     R"("shared_expense":0,"by_nature":[],"by_group":[],"by_cat":[],"by_income_cat":[],"by_day_expense":[],)"
     R"("expense_count":1,"income_count":0})",
     [](FinanceStore& s) { return asOutcome(s.financeAnalysis(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"))); }},
    {"LatestRate", "GET", "/finance/fx-rate/latest", R"({"rate":0.21,"source":"rba"})",
     [](FinanceStore& s) { return asOutcome(s.latestFxRate()); }},
    {"LatestRateShownOnly", "GET", "/finance/fx-rate/latest", R"({"rate":0.21,"source":"api"})",
     [](FinanceStore& s) { return asOutcome(s.latestFxRate(OnAuthFailure::ShowOnly)); }, false},
    {"LiveQuote", "GET", "/fx/live", R"({"from":"AUD","to":"CNY","rate":4.6})",
     [](FinanceStore& s) { return asOutcome(s.liveFxRate(QStringLiteral("AUD"), QStringLiteral("CNY"))); }, false},
    {"RateSetting", "GET", "/finance/settings/fx-rate", R"({"manual":false})",
     [](FinanceStore& s) { return asOutcome(s.fxRateSetting()); }, false},
    {"ManualRate", "PUT", "/finance/settings/fx-rate", R"({"manual":true,"rate":0.205})",
     [](FinanceStore& s) { return asOutcome(s.setFxRate(0.205)); }, false},
    {"LedgerCredentials", "POST", "/finance/config/turso", R"({"ok":true})",
     [](FinanceStore& s) {
         return asOutcome(s.setTursoConfig(TursoConfigRequest{QStringLiteral("libsql://db"), QStringLiteral("t")}));
     }, false},
    {"BatchConfirm", "POST", "/finance/pending/confirm-batch", R"({"ok":true})",
     [](FinanceStore& s) { return asOutcome(s.confirmPendingBatch({4, 5})); }},
    {"BatchSkip", "POST", "/finance/pending/skip-batch", R"({"ok":true})",
     [](FinanceStore& s) { return asOutcome(s.skipPendingBatch({4, 5})); }},
};

// Runs one table row against the fake server.
class FinanceRequests : public FinanceTest, public ::testing::WithParamInterface<RequestCase> {
protected:
    // Returns once the request has ended. A test that has to act while the request is under way
    // calls GetParam().send itself and keeps the task.
    Outcome send(FinanceStore& store) { return await(GetParam().send(store)); }
    // Counts what reached the fake server, so a hidden retry shows up as a second request.
    std::size_t sent() const { return requestsTo(GetParam().method, GetParam().path).size(); }
};

TEST_P(FinanceRequests, AnAnswerComesBackOnce)
{
    // The handler has to be in place before send, which starts the request at once.
    server.on(GetParam().method, GetParam().path, FakeReply::json(GetParam().okReply));
    auto store = makeStore();
    const Outcome outcome = send(*store);
    EXPECT_TRUE(outcome.value);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(sent(), 1u);
}

TEST_P(FinanceRequests, AServerFailureIsTheStoresMessageForTheScreenAlone)
{
    // The handler keeps answering 500, so a second attempt would be counted below. The ledger's
    // own refresh behaves differently: it pauses and tries again on this status.
    server.on(GetParam().method, GetParam().path, status(500));
    auto store = makeStore();
    const Outcome outcome = send(*store);
    EXPECT_FALSE(outcome.value);
    EXPECT_EQ(outcome.error, QStringLiteral("服务端错误（500）— 稍后重试"));
    EXPECT_EQ(sent(), 1u) << "one attempt: the screen offers its own retry";
    EXPECT_FALSE(store->state().errorMessage) << "the ledger's banner is not the screen's";
    EXPECT_TRUE(authFailures.empty());
}

TEST_P(FinanceRequests, ARejectedTokenSignsOutThroughTheStoreUnlessTheScreenOnlyShowsIt)
{
    server.on(GetParam().method, GetParam().path, status(401));
    auto store = makeStore();
    const Outcome outcome = send(*store);
    // The message is the same for both kinds of row; the difference lies in whether the failure is
    // also reported through authFailures.
    EXPECT_EQ(outcome.error, QStringLiteral("Bearer token 失效，请重新输入"));
    if (!GetParam().rejectedTokenSignsOut) {
        EXPECT_TRUE(authFailures.empty());
        return;
    }
    // Stops the test here if the list is empty, since the next line reads its first entry.
    ASSERT_EQ(authFailures.size(), 1u);
    EXPECT_EQ(authFailures[0].account, QStringLiteral("amy"));
}

TEST_P(FinanceRequests, AnAnswerForThePreviousUserIsDropped)
{
    Gate gate;
    // A held 401 covers two effects in one run: a late answer could leave an error message or sign
    // somebody out, and neither may happen.
    server.on(GetParam().method, GetParam().path, gate.hold(status(401)));
    auto store = makeStore();
    // The task is kept instead of awaited, because waiting here would block on the gate that is
    // opened further down.
    QCoro::Task<Outcome> pending = GetParam().send(*store);
    // The switch has to come after the request reached the server; otherwise there would be no
    // late answer to drop.
    ASSERT_TRUE(waitUntil([&] { return sent() == 1; }));
    store->resetForUser(UserScope{QStringLiteral("bob"), 1});
    gate.open();
    const Outcome outcome = await(std::move(pending));
    // A dropped answer has neither value nor error, so a caller must not take a missing value
    // alone as a failure.
    EXPECT_FALSE(outcome.value);
    EXPECT_FALSE(outcome.error);
    EXPECT_TRUE(authFailures.empty()) << "bob's session is not signed out by amy's rejected token";
}

INSTANTIATE_TEST_SUITE_P(Finance, FinanceRequests, ::testing::ValuesIn(kRequests),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- creating a transaction: its failure belongs to the ledger ---------------------------------

struct CreateCase {
    const char* name;
    FakeReply reply;
    bool created;
    // Expected both in the reply and in state().errorMessage, unlike the requests above, which
    // leave state() alone.
    std::optional<QString> ledgerError;
    std::size_t authFailures;
};

class FinanceCreate : public FinanceTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(FinanceCreate, TheOutcomeOfANewTransaction)
{
    // The same reply is given to each attempt, so the count at the end tells whether the store
    // tried again.
    server.on("POST", "/finance/transactions", GetParam().reply);
    auto store = makeStore();
    CreateTransactionRequest request;
    request.date = QStringLiteral("10/03/2026");
    request.amount = 12.5;
    request.description = QStringLiteral("午饭");
    const StoreReply<CreateTransactionResponse> created = await(store->createTransaction(request));
    EXPECT_EQ(created.value.has_value(), GetParam().created);
    EXPECT_EQ(store->state().errorMessage, GetParam().ledgerError);
    EXPECT_EQ(created.error, GetParam().ledgerError);
    EXPECT_EQ(authFailures.size(), GetParam().authFailures);
    // One POST even after a 500: a repeat could book the same transaction twice if the first had
    // been stored.
    EXPECT_EQ(requestsTo("POST", "/finance/transactions").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Finance, FinanceCreate,
    ::testing::Values(CreateCase{"Booked", FakeReply::json(R"({"ok":true,"id":77})"), true, std::nullopt, 0},
                      CreateCase{"ServerFailure", status(500, "数据库暂时不可用"), false, QStringLiteral("数据库暂时不可用"), 0},
                      CreateCase{"RejectedToken", status(401), false, QStringLiteral("Bearer token 失效，请重新输入"), 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt::test
