// SPDX-License-Identifier: MIT
// The account model: order and reorders, optimistic edits, assets with photos, transfers and the
// live rate.
#include "core/store/WidgetCache.h"
#include "tests/core/finance/FinanceFixture.h"

#include <atomic>

namespace kovalt::test {
namespace {

using FinanceAccountsTest = FinanceTest;

// Keeps the order of the list it is given and sorts nothing, so a comparison with the result
// checks order as well as membership.
std::vector<std::int64_t> accountIds(const std::vector<Account>& list)
{
    std::vector<std::int64_t> ids;
    for (const Account& a : list)
        ids.push_back(a.id);
    return ids;
}

// The PUTs a reorder sent, as (account id, sort_order), in order.
std::vector<std::pair<std::int64_t, std::int64_t>> orderSaves(const std::vector<ReceivedRequest>& requests)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> saves;
    for (const ReceivedRequest& r : requests) {
        // Other traffic of the store, such as the reads of a refresh, is skipped, so a test may
        // count saves without clearing the log of everything else.
        if (r.method != "PUT" || !r.path.startsWith("/finance/accounts/"))
            continue;
        // A body that is not JSON makes parse throw, which fails the running test here instead of
        // yielding a wrong pair.
        const auto body = nlohmann::json::parse(r.body.toStdString());
        EXPECT_EQ(body.size(), 1u) << r.body.toStdString(); // only sort_order
        // The prefix "/finance/accounts/" is 18 characters long, so "/finance/accounts/2" leaves
        // "2", which becomes id 2. Change the prefix and this number together.
        saves.emplace_back(r.path.mid(18).toLongLong(), body.at("sort_order").get<std::int64_t>());
    }
    return saves;
}

// One move and what it must lead to. The accounts are built from sortOrders, the rows at the
// positions in from are moved to the gap to, and then both the order in the store and the PUTs are
// compared.
struct ReorderCase {
    const char* name;
    // The index plus one is the account id: {5, 20, 30} gives account 1 the order 5, account 2 the
    // order 20 and account 3 the order 30.
    std::vector<int> sortOrders; // accounts 1, 2, 3, … of owner Arvel
    // Positions, not ids, counted from 0 in the owner's list as it stands before the move.
    std::set<int> from;
    // A gap in the list before the moved rows are taken out: 0 is in front of the first row, and 3
    // is behind the last of three. Moving row 1 to gap 2 therefore leaves it where it was.
    int to;
    std::vector<std::int64_t> order;                           // ids after the move
    std::vector<std::pair<std::int64_t, std::int64_t>> sent; // PUTs
};

TEST_F(FinanceAccountsTest, ReordersRenumberTheOwnersListAndSaveOnlyChanges)
{
    // After a move the owner's accounts get 10, 20, 30 and so on by position, and only those whose
    // value differs are sent. FirstToEnd turns 1, 2, 3 into 2, 3, 1: account 2 goes from 20 to 10,
    // account 3 from 30 to 20 and account 1 from 10 to 30, so three PUTs. EmptyFromStillRenumbers
    // moves nothing, and only account 1 differs, with 5 instead of 10. In TwoRowsToTheEnd the
    // moved accounts 1 and 3 keep their order among themselves.
    const ReorderCase cases[] = {
        {"FirstToEnd", {10, 20, 30}, {0}, 3, {2, 3, 1}, {{2, 10}, {3, 20}, {1, 30}}},
        {"LastToFront", {10, 20, 30}, {2}, 0, {3, 1, 2}, {{3, 10}, {1, 20}, {2, 30}}},
        {"OntoItsOwnPlace", {10, 20, 30}, {1}, 2, {1, 2, 3}, {}},
        {"AllZeroOrdersById", {0, 0, 0}, {1}, 1, {1, 2, 3}, {{1, 10}, {2, 20}, {3, 30}}},
        {"TwoRowsToTheEnd", {10, 20, 30, 40}, {0, 2}, 4, {2, 4, 1, 3}, {{2, 10}, {4, 20}, {1, 30}, {3, 40}}},
        {"EmptyFromStillRenumbers", {5, 20, 30}, {}, 0, {1, 2, 3}, {{1, 10}}},
        {"PositionsOutsideTheListAreIgnored", {10, 20, 30}, {0, 7, -1}, 3, {2, 3, 1}, {{2, 10}, {3, 20}, {1, 30}}},
    };
    for (const ReorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray list = "[";
        for (std::size_t i = 0; i < c.sortOrders.size(); ++i)
            list += accountJson(int(i + 1), "Arvel", c.sortOrders[i]) + ",";
        // Account 99 has the value 10 as account 1 often does. Were the owner ignored when
        // renumbering, it would turn up among the PUTs or lose its 10. It also closes the array,
        // so the comma after the last account of the loop is never left dangling.
        list += accountJson(99, "Selka", 10) + "]"; // another owner, sharing values
        serveLedger(transactionRows({}), list);
        // The ids that are saved differ from case to case, so one handler accepts each PUT instead
        // of a route per account.
        server.fallback([](const ReceivedRequest& r) {
            return r.method == "PUT" ? FakeReply::json(R"({"ok":true})") : status(404);
        });
        auto store = makeStore();
        await(store->refreshAll());
        // The server lives through all the cases. Without this the PUTs of the case before would
        // be counted in this one.
        server.clearRequests();

        store->reorderAccounts(QStringLiteral("Arvel"), c.from, c.to);
        // Checked right after the call, without waiting: the store must show the new order before
        // a single save has been answered.
        EXPECT_EQ(accountIds(store->accountsInOrder(QStringLiteral("Arvel"))), c.order);
        EXPECT_EQ(store->accounts().back().sort_order, 10); // the other owner's account is untouched
        // Every answer back: a save chained after the last one would have been sent by now.
        ASSERT_TRUE(waitUntil([&] {
            // With >= a surplus PUT also ends the wait, and the comparison below then shows it.
            // Where no PUT is expected the first half holds at once, and only the requests in
            // flight are waited for.
            return orderSaves(server.requests()).size() >= c.sent.size() && client.requestsInFlight() == 0;
        }));
        EXPECT_EQ(orderSaves(server.requests()), c.sent);
    }
}

TEST_F(FinanceAccountsTest, TwoReordersInQuickSuccessionSaveOneAfterTheOther)
{
    serveLedger(transactionRows({}), "[" + accountJson(1, "Arvel", 10) + "," + accountJson(2, "Arvel", 20) + "," +
                                         accountJson(3, "Arvel", 30) + "]");
    Gate gate;
    // Atomic because the server's handler raises it while the test's wait reads it, possibly from
    // different threads.
    std::atomic<int> puts{0};
    server.fallback([&, held = gate.hold(FakeReply::json(R"({"ok":true})"))](const ReceivedRequest& r) {
        if (r.method != "PUT")
            return status(404);
        // The first PUT makes the count 1 and is held until the gate opens. Later ones, from 2 on,
        // are answered at once.
        return ++puts == 1 ? held(r) : FakeReply::json(R"({"ok":true})");
    });
    auto store = makeStore();
    await(store->refreshAll());
    server.clearRequests();

    store->reorderAccounts(QStringLiteral("Arvel"), {0}, 3); // 2, 3, 1
    // The second reorder must come while the first save is unanswered, so the test goes on only
    // when that PUT has reached the server.
    ASSERT_TRUE(waitUntil([&] { return puts == 1; }));
    store->reorderAccounts(QStringLiteral("Arvel"), {0}, 3); // 3, 1, 2, while the first still saves
    EXPECT_EQ(accountIds(store->accountsInOrder(QStringLiteral("Arvel"))), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(orderSaves(server.requests()).size(), 1u) << "the second waits for the first";
    gate.open();

    // The first reorder numbers 2, 3, 1 as 10, 20, 30. The second starts from that result and
    // numbers 3, 1, 2 the same way, so each account changes again: 3 from 20 to 10, 1 from 30 to
    // 20 and 2 from 10 to 30. That makes six saves, with the first three ahead of the last three.
    const std::vector<std::pair<std::int64_t, std::int64_t>> sent{{2, 10}, {3, 20}, {1, 30}, {3, 10}, {1, 20}, {2, 30}};
    ASSERT_TRUE(waitUntil([&] {
        return orderSaves(server.requests()).size() >= sent.size() && client.requestsInFlight() == 0;
    }));
    EXPECT_EQ(orderSaves(server.requests()), sent);
    // Looked at again once all is saved: the late answers to the first reorder must not bring back
    // its order 2, 3, 1.
    EXPECT_EQ(accountIds(store->accountsInOrder(QStringLiteral("Arvel"))), (std::vector<std::int64_t>{3, 1, 2}));
}

TEST_F(FinanceAccountsTest, AFailedReorderSaysSoAndReloadsTheModel)
{
    serveAccountModel("[" + accountJson(1, "Arvel", 10) + "," + accountJson(2, "Arvel", 20) + "]");
    // Account 2 moves to the front and is saved first, as 10, with success. Account 1 follows as
    // 20 and fails, so the backend is left with half of the new order and the store has to read
    // the model again.
    server.on("PUT", "/finance/accounts/2", FakeReply::json(R"({"ok":true})"));
    server.on("PUT", "/finance/accounts/1", status(500));
    auto store = makeStore();
    await(store->refreshAccountModel(QStringLiteral("2026-02"), false));
    server.clearRequests();

    store->reorderAccounts(QStringLiteral("Arvel"), {1}, 0);
    // The reload that follows the failure clears its message again when it ends.
    ASSERT_TRUE(waitUntil([&] { return received("GET", "/finance/cash-flow") && !store->accountState().errorMessage; }));
    EXPECT_EQ(requestsTo("GET", "/finance/cash-flow")[0].query, "month=2026-02"); // the loaded month
    // One PUT for each account, so the save answered with 500 was not tried a second time.
    EXPECT_EQ(orderSaves(server.requests()).size(), 2u); // stopped at the failure
}

TEST_F(FinanceAccountsTest, TheReorderFailureMessageIsExactlyTheText)
{
    serveAccountModel("[" + accountJson(1, "Arvel", 10) + "," + accountJson(2, "Arvel", 20) + "]");
    server.on("PUT", "/finance/accounts/2", status(500));
    server.on("GET", "/finance/net-worth", status(404)); // the reload fails too, after the message
    auto store = makeStore();
    // Each message in turn, where nullopt stands for no message. The store signals more changes
    // than those of the message, so a value equal to the last one is not added again.
    std::vector<std::optional<QString>> messages;
    QObject::connect(store.get(), &StoreBase::changed, [&] {
        if (messages.empty() || messages.back() != store->accountState().errorMessage)
            messages.push_back(store->accountState().errorMessage);
    });
    store->reorderAccounts(QStringLiteral("Arvel"), {1}, 0); // nothing loaded: an owner without accounts
    // An owner without accounts gives nothing to renumber, so the store does not even signal a
    // change.
    EXPECT_TRUE(messages.empty());

    // This sets the net-worth route back to a good answer, which the load on the next line needs.
    // The 404 is put back after it, so that only the reload following the failed save runs into
    // it.
    serveAccountModel("[" + accountJson(1, "Arvel", 10) + "," + accountJson(2, "Arvel", 20) + "]");
    await(store->refreshAccountModel(QStringLiteral("2026-03"), false));
    server.on("GET", "/finance/net-worth", status(404));
    store->reorderAccounts(QStringLiteral("Arvel"), {1}, 0);
    // The reload's own failure replaces the reorder message, which may be gone before a poll sees
    // it. That is why the reorder text is looked up in the recorded list and not in the present
    // state.
    ASSERT_TRUE(waitUntil([&] { return store->accountState().errorMessage == QStringLiteral("endpoint 不存在"); }));
    EXPECT_NE(std::find(messages.begin(), messages.end(), std::optional<QString>(QStringLiteral("排序保存失败"))),
              messages.end());
}

TEST_F(FinanceAccountsTest, OptimisticEditsReachTheSnapshotBeforeTheServer)
{
    serveLedger(transactionRows({}), "[" + accountJson(1) + "," + accountJson(2) + "]");
    Gate gate;
    // The failure is held back, so the account stays deleted in the store and in the snapshot for
    // as long as the test needs to look at both.
    server.on("DELETE", "/finance/accounts/2", gate.hold(status(500)));
    server.on("PUT", "/finance/accounts/1", FakeReply::json(R"({"ok":true})"));
    auto store = makeStore();
    await(store->refreshAll());

    UpdateAccountRequest rename;
    rename.name = QStringLiteral("新名字");
    EXPECT_TRUE(store->updateAccount(1, rename));
    // Read straight after the call: the new name is in the model before the PUT has an answer.
    EXPECT_EQ(store->accounts()[0].name, QStringLiteral("新名字"));
    EXPECT_TRUE(store->deleteAccount(2));
    EXPECT_EQ(accountIds(store->accounts()), std::vector<std::int64_t>{1});
    {
        // What the next start would show, while the delete is still unanswered.
        auto restart = makeStore();
        // A second store of the same user has only the snapshot to go by, as it has not refreshed.
        // Finding both edits there shows they were written without waiting for the server.
        EXPECT_EQ(accountIds(restart->accounts()), std::vector<std::int64_t>{1});
        EXPECT_EQ(restart->accounts()[0].name, QStringLiteral("新名字"));
    }
    // The edit went through: the account list alone is reloaded.
    ASSERT_TRUE(waitUntil([&] { return store->accountState().lastRefreshedAt.has_value(); }));
    // Only the field that was set is sent, so the rename cannot overwrite the account's other
    // values.
    EXPECT_EQ(requestsTo("PUT", "/finance/accounts/1")[0].body, R"({"name":"新名字"})");
    // This also matters for the wait further down, which takes a cash-flow request as the sign of
    // the model reload. One sent already would let that wait end too early.
    EXPECT_FALSE(received("GET", "/finance/cash-flow"));

    // The failed delete brings the account back through the model reload, which clears the message.
    serveAccountModel("[" + accountJson(1) + "," + accountJson(2) + "]");
    gate.open();
    // The message is set before the reload is sent, so once it is gone again the reload has ended.
    ASSERT_TRUE(waitUntil([&] {
        return received("GET", "/finance/cash-flow") && !store->accountState().errorMessage;
    }));
    EXPECT_EQ(store->accounts().size(), 2u);
}

TEST_F(FinanceAccountsTest, AnAssetPhotoGoesAsOneMultipartBodyThenTheModelReloads)
{
    serveAccountModel();
    server.on("POST", "/finance/physical-assets/7/images",
              FakeReply::json(R"({"id":1,"asset_id":7,"url":"/i/1","kind":"photo","sort_order":0})"));
    server.on("DELETE", "/finance/physical-assets/7/images/1", status(500));
    auto store = makeStore();
    // The length is given because the data holds a zero byte, at which a constructor without a
    // length would stop. The 0xff behind it shows whether the body was cut there.
    const QByteArray image("\x89PNG\r\n\x1a\n\x00\xff", 10);
    EXPECT_TRUE(await(store->addAssetImage(7, image, QStringLiteral("upload.png"), QStringLiteral("image/png"),
                                           QStringLiteral("photo")))
                    .value);
    // An empty picture is still sent and accepted. It also supplies the second upload needed to
    // compare boundaries.
    EXPECT_TRUE(await(store->addAssetImage(7, QByteArray(), QStringLiteral("upload.png"), QStringLiteral("image/png"),
                                           QStringLiteral("photo")))
                    .value);
    const auto uploads = requestsTo("POST", "/finance/physical-assets/7/images");
    // An ASSERT, because the checks below index both uploads and would read past the end if one
    // were missing.
    ASSERT_EQ(uploads.size(), 2u);
    std::vector<QByteArray> boundaries;
    for (const ReceivedRequest& r : uploads) {
        const QByteArray type = r.header("content-type");
        ASSERT_TRUE(type.startsWith("multipart/form-data; boundary=KAgentBoundary-")) << type.toStdString();
        boundaries.push_back(type.mid(type.indexOf('=') + 1));
    }
    const QByteArray& b = boundaries[0];
    // The whole body is compared byte for byte: the file part, then the kind part, each opened by
    // "--" and the boundary, with "--" once more after the last one. The line breaks must be CRLF,
    // as multipart demands.
    EXPECT_EQ(uploads[0].body, "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"upload.png\"\r\n" +
                                   "Content-Type: image/png\r\n\r\n" + image + "\r\n--" + b +
                                   "\r\nContent-Disposition: form-data; name=\"kind\"\r\n\r\nphoto\r\n--" + b + "--\r\n");
    // The blank line that ends the headers is followed directly by the CRLF of the next boundary,
    // with zero bytes of picture between them.
    EXPECT_TRUE(uploads[1].body.contains("Content-Type: image/png\r\n\r\n\r\n--" + boundaries[1]));
    EXPECT_NE(boundaries[0], boundaries[1]);
    EXPECT_EQ(store->accountState().lastRefreshedAt, clock.now()); // reloaded before returning

    const StoreReply<CreatedResponse> removed = await(store->deleteAssetImage(7, 1));
    EXPECT_FALSE(removed.value);
    EXPECT_EQ(removed.error, QStringLiteral("服务端错误（500）— 稍后重试"));
    // A failed delete is told twice: in the reply to the caller and in the account state.
    EXPECT_EQ(store->accountState().errorMessage, removed.error);

    server.on("PUT", "/finance/financial-assets", FakeReply::json(R"({"ok":true})"));
    FinancialAssetsRequest total;
    total.value = 1200;
    total.currency = QStringLiteral("AUD");
    EXPECT_TRUE(await(store->setFinancialAssets(total)).value);
    // Both sides are parsed, so neither the order of the keys nor a spelling such as 1200.0 makes
    // a difference.
    EXPECT_EQ(nlohmann::json::parse(requestsTo("PUT", "/finance/financial-assets")[0].body.toStdString()),
              nlohmann::json::parse(R"({"value":1200,"currency":"AUD"})"));
}

TEST_F(FinanceAccountsTest, ATransferMovesBalancesAtOnceAndIsSentOnce)
{
    serveAccountModel("[" + accountJson(1, "Arvel", 10, 500) + "," + accountJson(2, "Arvel", 20, 20) + "]");
    server.on("GET", "/finance/transactions", FakeReply::json("[]"));
    Gate gate;
    server.on("POST", "/finance/accounts/transfer",
              gate.hold(FakeReply::json(R"({"ok":true,"transfer_group_id":"g","from_tx_id":1,"to_tx_id":2,)"
                                        R"("from_balance":400,"to_balance":120})")));
    auto store = makeStore();
    await(store->refreshAccountModel(QStringLiteral("2026-01"), false));
    server.clearRequests();

    AccountTransferRequest request;
    request.from_account_id = 1;
    request.to_account_id = 2;
    // With to_amount left unset, the receiving account gets the same 100: 500 becomes 400 and 20
    // becomes 120.
    request.from_amount = 100;
    EXPECT_TRUE(store->submitTransfer(request));
    // The repeat also returns true but has no effect of its own. Were it applied, the balances
    // below would be 300 and 220, and a second POST would arrive.
    EXPECT_TRUE(store->submitTransfer(request)); // a double click
    EXPECT_EQ(store->accounts()[0].system_balance, 400);
    EXPECT_EQ(store->accounts()[1].system_balance, 120);
    EXPECT_EQ(makeStore()->accounts()[0].system_balance, 400); // in the snapshot too

    gate.open();
    ASSERT_TRUE(waitUntil([&] { return received("GET", "/finance/transactions") && !store->state().isLoading; }));
    EXPECT_EQ(requestsTo("POST", "/finance/accounts/transfer").size(), 1u);
    EXPECT_EQ(requestsTo("GET", "/finance/cash-flow")[0].query, "month=2026-01");
    // The fake server goes on serving 500 for account 1, so seeing 500 here proves that the reload
    // replaced the optimistic 400.
    EXPECT_EQ(store->accounts()[0].system_balance, 500); // the backend's figures again
}

TEST_F(FinanceAccountsTest, ATransferTheBackendRefusesTakesTheFailurePath)
{
    serveAccountModel("[" + accountJson(1, "Arvel", 10, 500) + "]");
    // An HTTP success whose body says ok is false. The store has to read the body to see that the
    // transfer was refused.
    server.on("POST", "/finance/accounts/transfer",
              FakeReply::json(R"({"ok":false,"transfer_group_id":"","from_tx_id":0,"to_tx_id":0,)"
                              R"("from_balance":0,"to_balance":0})"));
    Gate reload;
    auto store = makeStore();
    await(store->refreshAccountModel(QStringLiteral("2026-03"), false));
    // Set only after the first load, which needs this route to succeed. Holding the answer keeps
    // the reload open, so the refusal's message stays in the state until the test has seen it.
    server.on("GET", "/finance/net-worth", reload.hold(status(404)));
    server.clearRequests();

    AccountTransferRequest request;
    request.from_account_id = 1;
    request.to_account_id = 77; // not loaded: that side is not patched
    request.from_amount = 100;
    request.to_amount = 460;
    store->submitTransfer(request);
    EXPECT_EQ(store->accounts()[0].system_balance, 400);
    ASSERT_TRUE(waitUntil([&] { return store->accountState().errorMessage.has_value(); }));
    EXPECT_EQ(store->accountState().errorMessage, OrvaneAPIError::refused().userMessage());
    reload.open();
    ASSERT_TRUE(waitUntil([&] { return store->accountState().errorMessage == QStringLiteral("endpoint 不存在"); }));
    // A transfer that succeeds goes on to read the transactions, as the test before shows. A
    // refused one reloads the account model only.
    EXPECT_FALSE(received("GET", "/finance/transactions"));
}

TEST_F(FinanceAccountsTest, TheLiveRateIsAbsentOnAnyFailure)
{
    server.on("GET", "/finance/fx/rate", FakeReply::json(R"({"from":"CNY","to":"AUD","date":"2026-03-10","rate":0.21})"));
    auto store = makeStore();
    const std::optional<FXRateResponse> rate = await(store->fetchFXRate(QStringLiteral("CNY"), QStringLiteral("AUD"))).value;
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->rate, 0.21);
    EXPECT_EQ(requestsTo("GET", "/finance/fx/rate")[0].query, "from=CNY&to=AUD");

    server.on("GET", "/finance/fx/rate", status(500));
    // Emptied so that the count below belongs to the one call that follows.
    pauses.clear();
    EXPECT_FALSE(await(store->fetchFXRate(QStringLiteral("CNY"), QStringLiteral("AUD"))).value);
    EXPECT_EQ(pauses.size(), 3u);
    server.on("GET", "/finance/fx/rate", status(401));
    EXPECT_FALSE(await(store->fetchFXRate(QStringLiteral("CNY"), QStringLiteral("AUD"))).value);
    // Elsewhere a 401 is reported as a failed sign-in, as for the balance in the next test. For
    // the rate it only means that there is no rate.
    EXPECT_TRUE(authFailures.empty());
    EXPECT_FALSE(store->accountState().errorMessage);
}

TEST_F(FinanceAccountsTest, GapOperationsFollowUpAndReportTheirOutcome)
{
    serveAccountModel();
    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
    server.on("POST", "/finance/pending/5/resolve-gap", FakeReply::json(R"({"ok":true,"action":"import_csv"})"));
    server.on("POST", "/finance/accounts/3/snapshots", status(401));
    server.on("GET", "/finance/accounts/3/snapshots", status(500));
    auto store = makeStore();

    const StoreReply<ResolveGapResponse> resolved = await(store->resolveGap(5, QStringLiteral("import_csv")));
    ASSERT_TRUE(resolved.value);
    // The answer has no such field, and that must arrive as an empty optional, not as account 0.
    EXPECT_FALSE(resolved.value->redirect_account_id);
    // Resolving a gap reads both the account model and the pending list again before it returns.
    EXPECT_TRUE(received("GET", "/finance/cash-flow"));
    EXPECT_TRUE(received("GET", "/finance/pending"));

    ReportBalanceRequest balance;
    balance.balance = 10;
    balance.as_of_date = QStringLiteral("2026-03-10");
    balance.source = QStringLiteral("manual");
    const StoreReply<CreatedResponse> reported = await(store->reportBalance(3, balance));
    EXPECT_FALSE(reported.value);
    EXPECT_TRUE(reported.error);
    EXPECT_EQ(authFailures.size(), 1u);
    const StoreReply<std::vector<BalanceSnapshot>> history = await(store->snapshots(3));
    EXPECT_FALSE(history.value);
    // The caller's reply and the account state carry the same text, so a view may show either.
    EXPECT_EQ(history.error, store->accountState().errorMessage);
    // A read answered with 500 is tried again, three requests in all. The failed reorder PUT above
    // was sent just once.
    EXPECT_EQ(requestsTo("GET", "/finance/accounts/3/snapshots").size(), 3u);
}

} // namespace
} // namespace kovalt::test
