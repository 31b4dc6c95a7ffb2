// SPDX-License-Identifier: MIT
// The finance store's ledger: snapshots per account, the relay probe, the draft queue, ledger
// edits with their rollbacks, and the month reports.
#include "core/client/RelayBearerStore.h"
#include "core/store/RowEdits.h"
#include "core/store/WidgetCache.h"
#include "tests/core/finance/FinanceFixture.h"
#include "tests/support/Gate.h"
#include "tests/support/RowIds.h"

#include <QFile>

#include <atomic>

namespace kovalt::test {
namespace {

using FinanceStoreTest = FinanceTest;

// ---- snapshots ---------------------------------------------------------------------------------

TEST_F(FinanceStoreTest, SnapshotsPaintAtOnceForTheSameAccountOnly)
{
    // The served ledger has transactions 9, 7 and 5 in that order, and one category, one pending
    // import and one account, which is what the counts below rely on.
    serveLedger();
    {
        // The inner scope destroys the first store before the next is made, so what the second one
        // shows can come from the snapshot files alone.
        auto store = makeStore();
        await(store->refreshAll());
    }
    // A restart: the ledger and accounts show before any request.
    server.clearRequests();
    auto again = makeStore();
    EXPECT_EQ(idsOf(again->transactions()), (std::vector<std::int64_t>{9, 7, 5}));
    EXPECT_EQ(again->categories().size(), 1u);
    EXPECT_EQ(again->pendingImports().size(), 1u);
    EXPECT_EQ(again->accounts().size(), 1u);
    EXPECT_FALSE(again->state().lastRefreshedAt); // restored data is never refreshed data
    // With no request sent since clearRequests, the rows above must have been read from disk.
    EXPECT_EQ(server.requestCount(), 0u);

    // Another account on the same device sees none of it, nor after a switch.
    auto bob = makeStore(UserScope{QStringLiteral("bob"), 0});
    EXPECT_TRUE(bob->transactions().empty());
    EXPECT_TRUE(bob->accounts().empty());
    again->resetForUser(UserScope{QStringLiteral("bob"), 1});
    // Checked both before and after the restore: the switch itself must clear the rows at once,
    // and reading bob's snapshots must not bring amy's back.
    EXPECT_TRUE(again->transactions().empty());
    waitForRestore(*again);
    EXPECT_TRUE(again->transactions().empty());
    again->resetForUser(UserScope{QStringLiteral("amy"), 2});
    waitForRestore(*again);
    // Switching back shows amy's three rows again, so a change of user clears the memory and
    // leaves the snapshot files in place.
    EXPECT_EQ(again->transactions().size(), 3u);

    // The files are the account's own.
    const auto file = WidgetCache::snapshotFile(QStringLiteral("amy"), QStringLiteral("finance-store"));
    ASSERT_TRUE(file);
    // The mask keeps the read bits of group and others; an empty result means that neither can
    // read the file.
    EXPECT_EQ(QFile(*file).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(FinanceStoreTest, TheLedgerSnapshotIsReadOffTheGuiThreadAndALoadEndingFirstWins)
{
    serveLedger();
    // The temporary store lives until the end of this full expression, so it outlasts the awaited
    // refresh that fills the snapshot.
    await(makeStore()->refreshAll());

    // Holds back the reading of the ledger snapshot until release(), which lets the test finish a
    // load first. It has to exist before the store starts restoring.
    CacheHold hold;
    // Row 2 is not in the snapshot, which has 9, 7 and 5, so the ids tell which source won.
    server.on("GET", "/finance/transactions", FakeReply::json(transactionRows({{2, "fresh"}})));
    // Returns while the restore is still running, as isRestoringLedger() confirms below; the other
    // tests use makeStore and read restored rows straight away.
    auto store = makeStoreRestoring();
    // The account model shows at once; the ledger once its snapshot has been read.
    EXPECT_EQ(store->accounts().size(), 1u);
    EXPECT_TRUE(store->isRestoringLedger());
    EXPECT_TRUE(store->transactions().empty());
    await(store->refreshTransactions());
    hold.release();
    waitForRestore(*store);
    // The merge goes list by list: transactions were loaded and keep row 2, while categories and
    // pending imports were not and are filled from the snapshot.
    EXPECT_EQ(idsOf(store->transactions()), std::vector<std::int64_t>{2}) << "the snapshot is older than the load";
    EXPECT_EQ(store->categories().size(), 1u) << "what no load brought comes from the snapshot";
    EXPECT_EQ(store->pendingImports().size(), 1u);
}

TEST_F(FinanceStoreTest, TheLedgerSnapshotHoldsTheLatestOfQuickRefreshes)
{
    serveLedger();
    auto store = makeStore();
    // Three refreshes follow each other closely, each with another id. If an older snapshot were
    // written last, the new store below would show 11 or 12 instead of 13.
    for (const int id : {11, 12, 13}) {
        server.on("GET", "/finance/transactions", FakeReply::json(transactionRows({{id, "x"}})));
        await(store->refreshAll());
    }
    EXPECT_EQ(idsOf(makeStore()->transactions()), std::vector<std::int64_t>{13});
}

TEST_F(FinanceStoreTest, BrokenSnapshotsCountAsAbsentEachOnItsOwn)
{
    // An account has two snapshot files: finance-store with transactions, categories and pending
    // imports, and finance-accounts with the account model. They are read independently, so damage
    // to one must not cost the other.
    const auto ledger = WidgetCache::snapshotFile(QStringLiteral("amy"), QStringLiteral("finance-store"));
    const auto accounts = WidgetCache::snapshotFile(QStringLiteral("amy"), QStringLiteral("finance-accounts"));
    ASSERT_TRUE(ledger && accounts);
    // One transaction without "amount" spoils the whole ledger snapshot.
    ASSERT_TRUE(paths::writePrivateFile(*ledger, R"({"transactions":[{"id":1,"date":"x"}],"categories":[],"pendingImports":[]})"));
    ASSERT_TRUE(paths::writePrivateFile(*accounts, R"({"accounts":[)" + accountJson(3) + R"(],"physicalAssets":[]})"));
    auto store = makeStore();
    EXPECT_TRUE(store->transactions().empty());
    ASSERT_EQ(store->accounts().size(), 1u);
    // The accounts snapshot written above has no net worth or cash flow. Their absence leaves
    // these two empty and does not make the file count as broken.
    EXPECT_FALSE(store->netWorth());
    EXPECT_FALSE(store->cashFlow());
}

TEST_F(FinanceStoreTest, AccountsFailingAloneLeaveTheAccountSnapshotAsItWas)
{
    serveLedger(transactionRows({{2, "b"}}));
    // Registered after serveLedger so that it replaces the working accounts handler; the ledger's
    // lists still load.
    server.on("GET", "/finance/accounts", status(404));
    await(makeStore()->refreshAll());

    auto restored = makeStore();
    // The ledger snapshot is written although the accounts failed, which shows that the two files
    // are also saved independently.
    EXPECT_EQ(idsOf(restored->transactions()), std::vector<std::int64_t>{2});
    const auto accounts = WidgetCache::snapshotFile(QStringLiteral("amy"), QStringLiteral("finance-accounts"));
    EXPECT_FALSE(QFile::exists(*accounts)); // not written, not even as an empty list
}

// ---- full refresh and relay probe ---------------------------------------------------------------

TEST_F(FinanceStoreTest, ASecondFullRefreshJoinsTheRunningOne)
{
    // Holding the categories answer keeps the first refresh running while the other two calls
    // arrive.
    Gate gate;
    serveLedger();
    server.on("GET", "/finance/categories", gate.hold(FakeReply::json("[]")));
    auto store = makeStore();
    // An unhealthy relay still gives a result. The wait below therefore asks has_value(): the
    // value itself is false and would never satisfy it.
    relay->healthy = false;
    auto first = store->refreshAll();
    // Makes sure the first refresh is under way before the others are called, so they have
    // something to join.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/finance/categories").size() == 1; }));
    auto second = store->refreshAll();
    auto third = store->refreshAll();
    gate.open();
    // The second caller is awaited before the first to show that joining means waiting for the
    // shared result: the ledger must be filled when this returns, not merely when the first caller
    // is done.
    await(std::move(second));
    // Every caller got the one refresh: each list asked for once, the relay probed once.
    EXPECT_EQ(idsOf(store->transactions()), (std::vector<std::int64_t>{9, 7, 5}));
    await(std::move(first));
    await(std::move(third));
    for (const char* path : {"/finance/categories", "/finance/transactions", "/finance/pending", "/finance/accounts"})
        EXPECT_EQ(requestsTo("GET", path).size(), 1u) << path;
    // The probe's result may arrive after refreshAll has returned, so the test has to wait for it
    // separately.
    ASSERT_TRUE(waitUntil([&] { return store->relayHealthy().has_value(); }));
    // Every request the refreshes started has ended: a stray probe would have run by now.
    ASSERT_TRUE(waitUntil([&] { return client.requestsInFlight() == 0; }));
    EXPECT_EQ(relay->healthCalls, 1);
    EXPECT_EQ(store->relayLastChecked(), clock.now());

    // Once it has ended, the next call asks again.
    await(store->refreshAll());
    // Two in total: one for the three joined calls and one for this later call.
    EXPECT_EQ(requestsTo("GET", "/finance/transactions").size(), 2u);
}

TEST_F(FinanceStoreTest, ARefreshForTheUserBeforeIsNotJoinedAfterASwitch)
{
    Gate gate;
    serveLedger();
    // Amy's refresh stays open on this request, so it is still running when the user changes.
    server.on("GET", "/finance/categories", gate.hold(FakeReply::json("[]")));
    auto store = makeStore();
    auto amys = store->refreshAll();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("GET", "/finance/categories").size() == 1; }));
    store->resetForUser(UserScope{QStringLiteral("bob"), 1});
    // Replaces the handler after amy's request was taken, so hers still gets the held empty list
    // while bob's request gets category 2.
    server.on("GET", "/finance/categories", FakeReply::json(R"([{"id":2,"name":"交通"}])"));
    // Would not finish if it joined amy's refresh, because the gate is still closed here.
    await(store->refreshAll());
    EXPECT_EQ(store->categories().size(), 1u);
    // One request is amy's and one is bob's. Hers went out although her categories were still
    // held, so the refresh does not wait for one list before asking for the next.
    EXPECT_EQ(requestsTo("GET", "/finance/transactions").size(), 2u);
    gate.open();
    // Amy's answer is an empty list; applying it now would wipe out the category that bob sees.
    await(std::move(amys));
    EXPECT_EQ(store->categories()[0].id, 2) << "amy's late answer is not shown to bob";
}

TEST_F(FinanceStoreTest, AFailedRefreshKeepsTheLedgerAndStillProbes)
{
    serveLedger();
    auto store = makeStore();
    await(store->refreshAll());
    // Just one of the lists fails, yet the whole ledger must stay as the first refresh left it.
    server.on("GET", "/finance/pending", status(500));
    // Forgets pauses recorded so far, so the comparison covers the second refresh alone.
    pauses.clear();
    await(store->refreshAll());
    // The retries wait 200, 800 and 2000 ms in turn. When the attempt after the last pause fails
    // as well, the message below is shown.
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(200),
                                                              std::chrono::milliseconds(800),
                                                              std::chrono::milliseconds(2000)}));
    EXPECT_EQ(store->state().errorMessage, QStringLiteral("服务端错误（500）— 稍后重试"));
    EXPECT_EQ(store->transactions().size(), 3u);
    EXPECT_EQ(store->pendingImports().size(), 1u);
    // One probe for each refresh, the failed one included.
    ASSERT_TRUE(waitUntil([&] { return relay->healthCalls == 2; }));
    EXPECT_TRUE(authFailures.empty());
}

TEST_F(FinanceStoreTest, PendingAndTransactionRefreshesKeepTheirLoadingRules)
{
    serveLedger();
    auto store = makeStore();
    server.on("GET", "/finance/pending", status(500));
    await(store->refreshPending(true));
    EXPECT_EQ(store->state().errorMessage, QStringLiteral("服务端错误（500）— 稍后重试"));
    // The loading flag has to drop on the failure path too, or the screen would go on showing a
    // load that has ended.
    EXPECT_FALSE(store->state().isLoading);

    await(store->refreshTransactions());
    EXPECT_FALSE(store->state().errorMessage); // cleared when it starts
    EXPECT_EQ(idsOf(store->transactions()), (std::vector<std::int64_t>{9, 7, 5}));
    // The time of the last refresh is set by a load that succeeded; rows restored from a snapshot
    // leave it empty, as the first test shows.
    EXPECT_EQ(store->state().lastRefreshedAt, clock.now());
    EXPECT_FALSE(store->state().isLoading);
}

// ---- drafts ------------------------------------------------------------------------------------

struct DraftCase {
    const char* name;
    // Either returns a response or throws, since the store has to turn both into a state of the
    // queued item.
    FakeRelay::Answer answer;
    // Compared in full with the text kept in the Failed state, so a changed wording has to be
    // changed here as well.
    std::optional<QString> failure; // none: ready
};

TEST_F(FinanceStoreTest, RelayAnswersBecomeDraftStates)
{
    // The rows fix how an answer is judged. An error wins over an amount: the second row has
    // amount 3 and still fails. Zero, a missing amount and the text "12" in place of a number all
    // count as no amount. A negative amount is valid, so -12.5 gives a ready draft.
    const DraftCase cases[] = {
        {"NoParsedObject", [] { return RelayIntentResponse{true, std::nullopt, {}, {}, {}, {}}; },
         QStringLiteral("brellin 返回没有 parsed 字段")},
        {"ErrorWithAmount", FakeRelay::parsed({{QStringLiteral("error"), QStringLiteral("看不懂")}, {QStringLiteral("amount"), 3}}),
         QStringLiteral("CC 无法解析：看不懂")},
        {"ZeroAmount", FakeRelay::parsed({{QStringLiteral("amount"), 0}}),
         QStringLiteral("CC 没解出金额，请改输入或手动添加")},
        {"NoAmount", FakeRelay::parsed({{QStringLiteral("amount"), QStringLiteral("12")}}),
         QStringLiteral("CC 没解出金额，请改输入或手动添加")},
        {"RelayError", [] () -> RelayIntentResponse { throw RelayError(QStringLiteral("brellin 已紧急停用（~/.brellin-disable）")); },
         QStringLiteral("brellin 已紧急停用（~/.brellin-disable）")},
        {"NoRelayToken", [] () -> RelayIntentResponse { throw RelayBearerStore::StoreError::notFound(); },
         QStringLiteral("brellin token 还没设置。点右上角 ⋯ → 配置 Brellin Token 粘贴一次。")},
        {"OtherError", [] () -> RelayIntentResponse { throw std::runtime_error("boom"); },
         QStringLiteral("内部错误：boom")},
        {"NegativeAmount", FakeRelay::parsed({{QStringLiteral("amount"), -12.5}}), std::nullopt},
    };
    for (const DraftCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case, so the queue holds exactly the one item inspected below.
        auto store = makeStore();
        relay->answers = {c.answer};
        await(store->submitDraft(QStringLiteral("午饭 25")));
        ASSERT_EQ(store->drafts().size(), 1u);
        const DraftQueueItem& item = store->drafts()[0];
        if (c.failure) {
            EXPECT_EQ(item.state, DraftQueueItem::State(DraftQueueItem::Failed{*c.failure}));
            // A draft that never became ready has nothing to edit.
            EXPECT_FALSE(item.edits);
        } else {
            ASSERT_TRUE(std::holds_alternative<DraftQueueItem::Ready>(item.state));
            EXPECT_EQ(std::get<DraftQueueItem::Ready>(item.state).raw, QStringLiteral("raw"));
            ASSERT_TRUE(item.edits);
            // The sign is kept as the relay gave it.
            EXPECT_EQ(item.edits->amount, -12.5);
        }
    }
}

TEST_F(FinanceStoreTest, BlankSentencesAreNotQueuedAndLineBreaksStay)
{
    auto store = makeStore();
    // Space, tab and U+3000, the full-width space of Chinese input, all count as blank. Such a
    // sentence neither enters the queue nor reaches the relay.
    await(store->submitDraft(QStringLiteral(" \t\u3000 ")));
    EXPECT_TRUE(store->drafts().empty());
    EXPECT_TRUE(relay->sent.empty());

    relay->answers = {FakeRelay::parsed({{QStringLiteral("amount"), 5}}, std::nullopt)};
    // Trimming takes spaces and tabs off both ends but stops at a line break: the leading tab and
    // the space after the break go, and the text sent is the sentence with its break.
    await(store->submitDraft(QStringLiteral("\t咖啡 5\n ")));
    ASSERT_EQ(relay->sent.size(), 1u);
    EXPECT_EQ(relay->sent[0].text, QStringLiteral("咖啡 5\n"));
    EXPECT_EQ(relay->sent[0].section, QStringLiteral("finance"));
    EXPECT_FALSE(relay->sent[0].model);
    // The item keeps the trimmed text, the same that was sent to the relay.
    EXPECT_EQ(store->drafts()[0].inputText, QStringLiteral("咖啡 5\n"));
    EXPECT_EQ(std::get<DraftQueueItem::Ready>(store->drafts()[0].state).raw, QString()); // no raw_result
}

//! The relay's reading of a complete lunch line, ready to book.
FakeRelay::Answer lunchDraft()
{
    // The date is part of what makes the draft bookable: the same fields without it are refused as
    // incomplete in DraftsThatCannotBeBookedStayWithTheirMessage.
    return FakeRelay::parsed({{QStringLiteral("amount"), 25},
                              {QStringLiteral("currency"), QStringLiteral("AUD")},
                              {QStringLiteral("category"), QStringLiteral("餐饮")},
                              {QStringLiteral("date"), QStringLiteral("2026-03-10")},
                              {QStringLiteral("description"), QStringLiteral("午饭")}});
}

TEST_F(FinanceStoreTest, AReadyDraftIsBookedOnceAndLeavesTheQueue)
{
    serveLedger();
    server.on("POST", "/finance/transactions", FakeReply::json(R"({"ok":true,"id":42})"));
    auto store = makeStore();
    relay->answers = {lunchDraft()};
    await(store->submitDraft(QStringLiteral("午饭 25")));
    // The id is copied because the item leaves the queue once it is booked.
    const QUuid id = store->drafts()[0].id;
    // Edits go into a copy beside the parsed draft. The Ready state below still has the relay's
    // description, while the booking sends the edited one.
    store->updateDraftField(id, [](FinanceDraft& d) { d.description = QStringLiteral("和同事午饭"); });
    EXPECT_EQ(std::get<DraftQueueItem::Ready>(store->drafts()[0].state).draft.description, QStringLiteral("午饭"));

    // A QCoro task runs at once up to its first suspension, so the item is already marked as
    // committing when the second call is made.
    auto commit = store->commitDraft(id);
    auto second = store->commitDraft(id); // while committing: nothing
    const StoreReply<CreateTransactionResponse> booked = await(std::move(commit));
    const StoreReply<CreateTransactionResponse> twice = await(std::move(second));
    ASSERT_TRUE(booked.value);
    EXPECT_EQ(booked.value->id, 42);
    // The second call answers with neither value nor error, so a double tap books once and shows
    // no failure.
    EXPECT_FALSE(twice.value);
    EXPECT_FALSE(twice.error);

    const auto posts = requestsTo("POST", "/finance/transactions");
    ASSERT_EQ(posts.size(), 1u);
    // Parsed before comparing: nlohmann then ignores the order of the keys and compares numbers by
    // value, so 25 equals 25.0.
    const auto body = nlohmann::json::parse(posts[0].body.toStdString());
    // The edited description fills both description fields, and the note is "cc:" followed by the
    // sentence as it was submitted, not as it was edited.
    EXPECT_EQ(body, nlohmann::json::parse(R"({"date":"2026-03-10","amount":25,"description":"和同事午饭",
        "description_cn":"和同事午饭","category":"餐饮","spender":"Arvel","note":"cc:午饭 25","reviewed":1,"currency":"AUD"})"));
    EXPECT_TRUE(store->drafts().empty());
    EXPECT_TRUE(received("GET", "/finance/transactions")); // the ledger reloads
}

TEST_F(FinanceStoreTest, DraftsThatCannotBeBookedStayWithTheirMessage)
{
    // Meant for the third draft; the first two must be turned down before a request is sent.
    server.on("POST", "/finance/transactions", status(401));
    auto store = makeStore();
    // Answers are used up in the order of the submissions. The first has an amount but no date and
    // becomes ready; the second has amount 0 and fails at once.
    relay->answers = {FakeRelay::parsed({{QStringLiteral("amount"), 25},
                                         {QStringLiteral("currency"), QStringLiteral("AUD")},
                                         {QStringLiteral("category"), QStringLiteral("餐饮")},
                                         {QStringLiteral("description"), QStringLiteral("午饭")}}),
                      FakeRelay::parsed({{QStringLiteral("amount"), 0}})};
    await(store->submitDraft(QStringLiteral("午饭")));
    await(store->submitDraft(QStringLiteral("坏的")));
    const QUuid noDate = store->drafts()[0].id;
    const QUuid failed = store->drafts()[1].id;

    // Committing an item that is not ready does nothing and returns an empty reply. A ready item
    // with a missing field does get an error, and moves to Failed with the same text.
    const StoreReply<CreateTransactionResponse> notReady = await(store->commitDraft(failed));
    const StoreReply<CreateTransactionResponse> incomplete = await(store->commitDraft(noDate));
    EXPECT_FALSE(notReady.value);
    EXPECT_FALSE(notReady.error);
    EXPECT_FALSE(incomplete.value);
    EXPECT_EQ(incomplete.error, QStringLiteral("草稿字段不全"));
    EXPECT_EQ(store->drafts()[0].state, DraftQueueItem::State(DraftQueueItem::Failed{QStringLiteral("草稿字段不全")}));
    EXPECT_TRUE(store->drafts()[0].edits); // kept for display
    EXPECT_FALSE(received("POST", "/finance/transactions"));

    // A rejected token marks the item and keeps the user signed in.
    relay->answers = {lunchDraft()};
    await(store->submitDraft(QStringLiteral("再来")));
    // Index 2, because the two earlier drafts are still queued and a new one is added at the end.
    const StoreReply<CreateTransactionResponse> rejected = await(store->commitDraft(store->drafts()[2].id));
    EXPECT_FALSE(rejected.value);
    EXPECT_EQ(rejected.error, QStringLiteral("Bearer token 失效，请重新输入"));
    // The item's text has a prefix saying that the booking failed, while the reply has the bare
    // message. Both need updating if the wording changes.
    EXPECT_EQ(store->drafts()[2].state,
              DraftQueueItem::State(DraftQueueItem::Failed{QStringLiteral("入账失败：Bearer token 失效，请重新输入")}));
    // This is where commitDraft differs from createTransaction, which for the same 401 reports the
    // rejected token and sets the ledger's message.
    EXPECT_TRUE(authFailures.empty());
    EXPECT_FALSE(store->state().errorMessage);

    // All three drafts have failed by now, the incomplete one included, so removing the failed
    // ones empties the queue.
    store->removeFailedDrafts();
    EXPECT_TRUE(store->drafts().empty());
}

// A draft booked for one user and answered after the switch is no answer: the new user's ledger
// neither gains nor loses a row, and no item of theirs shows the outcome.
TEST_F(FinanceStoreTest, ABookingAnsweredAfterAChangeOfUserAnswersNothing)
{
    // Both answers are tried because each has its own effect to suppress: a success would reload
    // the ledger, and a refusal would mark the item.
    const struct {
        const char* name;
        FakeReply answer;
    } cases[] = {
        {"taken", FakeReply::json(R"({"ok":true,"id":42})")},
        {"refused", status(500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the wait for the POST in the second round would be satisfied by the request
        // of the first, and the switch could come too early.
        server.clearRequests();
        Gate gate;
        server.on("POST", "/finance/transactions", gate.hold(c.answer));
        auto store = makeStore();
        relay->answers = {lunchDraft()};
        await(store->submitDraft(QStringLiteral("午饭 25")));
        auto commit = store->commitDraft(store->drafts()[0].id);
        // The booking must have reached the server before the user changes, so that its answer
        // really is late.
        ASSERT_TRUE(waitUntil([&] { return received("POST", "/finance/transactions"); }));
        store->resetForUser(UserScope{QStringLiteral("bob"), 1});
        gate.open();
        const StoreReply<CreateTransactionResponse> reply = await(std::move(commit));
        EXPECT_FALSE(reply.value);
        EXPECT_FALSE(reply.error);
        // The switch empties the queue, so there is no item left on which the outcome could be
        // shown.
        EXPECT_TRUE(store->drafts().empty());
        EXPECT_FALSE(received("GET", "/finance/transactions")); // no reload for the new user
        EXPECT_FALSE(store->state().errorMessage);
    }
}

TEST_F(FinanceStoreTest, AnAnswerForADiscardedDraftIsDropped)
{
    auto store = makeStore();
    // Keeps the relay from answering, so the draft stays in its parsing state.
    relay->held = true;
    relay->answers = {FakeRelay::parsed({{QStringLiteral("amount"), 5}})};
    // Not awaited: the item is queued before the relay answers, which is what the next lines look
    // at.
    auto submit = store->submitDraft(QStringLiteral("咖啡"));
    ASSERT_EQ(store->drafts().size(), 1u);
    EXPECT_TRUE(store->hasParsingDraft());
    // Editing is ignored while the draft is being parsed, as there is no edits copy until an
    // amount has been read.
    store->updateDraftField(store->drafts()[0].id, [](FinanceDraft& d) { d.amount = 1; }); // no edits yet
    EXPECT_FALSE(store->drafts()[0].edits);
    store->discardAllDrafts();
    // The relay answers now, but the item is gone; the answer must neither add it again nor keep
    // the queue counted as parsing.
    relay->held = false;
    await(std::move(submit));
    EXPECT_TRUE(store->drafts().empty());
    EXPECT_FALSE(store->hasParsingDraft());
}

// ---- ledger edits ------------------------------------------------------------------------------

TEST_F(FinanceStoreTest, AFailedUpdateRestoresOnlyARowThatStillShowsIt)
{
    // Row 7 is second in the served list, hence index 1 throughout this test.
    serveLedger();
    auto store = makeStore();
    await(store->refreshAll());
    Gate gate;
    // The held failure leaves time to see the change on screen before it is taken back.
    server.on("PUT", "/finance/transactions/7", gate.hold(status(500)));

    UpdateTransactionRequest change;
    change.category = QStringLiteral("交通");
    auto update = store->updateTransaction(7, change);
    EXPECT_EQ(store->transactions()[1].category, QStringLiteral("交通")); // at once, in place
    gate.open();
    await(std::move(update));
    EXPECT_FALSE(store->transactions()[1].category); // back
    EXPECT_EQ(store->state().errorMessage, QStringLiteral("服务端错误（500）— 稍后重试"));

    // A refresh that lands meanwhile is newer than the rollback copy.
    Gate second;
    server.on("PUT", "/finance/transactions/7", second.hold(status(500)));
    auto again = store->updateTransaction(7, change);
    // The new list has row 7 with another description and no category, so the row no longer shows
    // the pending change when the failure arrives.
    serveLedger(transactionRows({{9, "b"}, {7, "server"}}));
    await(store->refreshTransactions());
    second.open();
    await(std::move(again));
    // Putting back the old copy would bring back the old description over what the server has just
    // sent. The rollback therefore applies only while the row still shows the failed change.
    EXPECT_EQ(store->transactions()[1].desc, QStringLiteral("server"));
    EXPECT_FALSE(store->transactions()[1].category);
}

TEST_F(FinanceStoreTest, UpdatesReloadTheLedgerOnlyForAnAmount)
{
    serveLedger();
    server.on("PUT", "/finance/transactions/9", FakeReply::json(R"({"ok":true})"));
    auto store = makeStore();
    await(store->refreshAll());
    // The counts below are then about the updates alone, without the first refresh.
    server.clearRequests();

    UpdateTransactionRequest confirm;
    confirm.confirmation_status = QStringLiteral("confirmed");
    await(store->updateTransaction(9, confirm));
    UpdateTransactionRequest missing;
    missing.amount = 1;
    await(store->updateTransaction(123, missing)); // not cached: nothing sent
    // The one request is the confirmation's PUT. It brought no reload, and the update of the
    // unknown row 123 was not sent.
    EXPECT_EQ(server.requestCount(), 1u);
    // Only the fields that were set go into the body, so the backend cannot take an untouched
    // field for a cleared one.
    EXPECT_EQ(requestsTo("PUT", "/finance/transactions/9")[0].body, R"({"confirmation_status":"confirmed"})");

    UpdateTransactionRequest amount;
    amount.amount = -12.5; // equal to the old one, still reloads
    await(store->updateTransaction(9, amount));
    // The reload goes on after updateTransaction has returned, so the test waits for the request
    // and then for the loading flag to drop.
    EXPECT_TRUE(waitUntil([&] { return received("GET", "/finance/transactions") && !store->state().isLoading; }));
}

TEST_F(FinanceStoreTest, AFailedDeletePutsBackOnlyItsRowAtItsPlace)
{
    // Row 8 sits between others, so its place after the rollback can be checked, and row 6 is
    // there to be deleted for good.
    serveLedger(transactionRows({{9, "a"}, {8, "b"}, {7, "c"}, {6, "d"}}));
    auto store = makeStore();
    await(store->refreshAll());
    Gate gate;
    server.on("DELETE", "/finance/transactions/8", gate.hold(status(500)));
    server.on("DELETE", "/finance/transactions/6", FakeReply::json(R"({"ok":true})"));

    // The row disappears at once while its request is held.
    auto failing = store->deleteTransaction(8);
    await(store->deleteTransaction(6)); // succeeds meanwhile
    EXPECT_EQ(idsOf(store->transactions()), (std::vector<std::int64_t>{9, 7}));
    gate.open();
    await(std::move(failing));
    // Row 8 returns between 9 and 7. Restoring the whole list as it was before the delete would
    // also bring back row 6, which the server has meanwhile removed.
    EXPECT_EQ(idsOf(store->transactions()), (std::vector<std::int64_t>{9, 8, 7}));
    EXPECT_TRUE(store->state().errorMessage);

    // An id that is not cached is still sent.
    server.on("DELETE", "/finance/transactions/55", status(404));
    // The 404 for a row that was not shown has nothing to roll back and leaves the list unchanged.
    await(store->deleteTransaction(55));
    EXPECT_TRUE(received("DELETE", "/finance/transactions/55"));
    EXPECT_EQ(idsOf(store->transactions()), (std::vector<std::int64_t>{9, 8, 7}));
}

// The writes the ledger shows at once answer the screen that awaits them: the value, or the
// failure's message with the change taken back (and the same message in state()); a rejected
// token signs out; nothing at all once the store serves another user, whose ledger keeps none of it.
TEST_F(FinanceStoreTest, OptimisticWritesAnswerWithTheirReply)
{
    // One optimistic write: the request it sends and a check of whether the store currently shows
    // its effect.
    struct Write {
        const char* name;
        const char* method;
        const char* path;
        std::function<QCoro::Task<StoreReply<GenericOK>>(FinanceStore&)> send;
        //! The store shows the write's change.
        std::function<bool(const FinanceStore&)> shown;
    };
    // Looks the row up by id, not by position, and gives false when the row is missing.
    const auto category7 = [](const FinanceStore& s) {
        const auto at = rowIndex(s.transactions(), std::int64_t(7));
        return at && s.transactions()[*at].category == QStringLiteral("交通");
    };
    const Write writes[] = {
        {"update", "PUT", "/finance/transactions/7",
         [](FinanceStore& s) {
             UpdateTransactionRequest change;
             change.category = QStringLiteral("交通");
             return s.updateTransaction(7, change);
         },
         category7},
        {"delete", "DELETE", "/finance/transactions/7", [](FinanceStore& s) { return s.deleteTransaction(7); },
         [](const FinanceStore& s) { return !rowIndex(s.transactions(), std::int64_t(7)); }},
        {"skip", "POST", "/finance/pending/4/skip",
         [](FinanceStore& s) { return s.skipPending(s.pendingImports().at(0)); },
         [](const FinanceStore& s) { return s.pendingImports().empty(); }},
    };
    // The last outcome uses the same refusal as the second; what differs is that the user changes
    // before it arrives.
    enum class Outcome { taken, refused, rejectedToken, refusedAfterAChangeOfUser };
    const struct {
        const char* name;
        Outcome outcome;
        FakeReply answer;
        // Expected in the reply and in state() alike. It is empty for the change of user although
        // the server refused, since that answer belongs to nobody on screen.
        std::optional<QString> error;
    } outcomes[] = {
        {"taken", Outcome::taken, FakeReply::json(R"({"ok":true})"), std::nullopt},
        {"refused", Outcome::refused, status(500), QStringLiteral("服务端错误（500）— 稍后重试")},
        {"rejected token", Outcome::rejectedToken, status(401), QStringLiteral("Bearer token 失效，请重新输入")},
        {"refused after a change of user", Outcome::refusedAfterAChangeOfUser, status(500), std::nullopt},
    };
    // Three writes times four outcomes give twelve runs, each with a store of its own that loads
    // the full lists again, whatever the run before has changed.
    for (const Write& w : writes) {
        for (const auto& o : outcomes) {
            SCOPED_TRACE(std::string(w.name) + ", " + o.name);
            serveLedger();
            auto store = makeStore();
            await(store->refreshAll());
            // The skip reads the first pending row through at(0), so a missing row should end the
            // test here with a clear message.
            ASSERT_EQ(store->pendingImports().size(), 1u);
            // The list of failures outlives a run, and the rejected token of an earlier one would
            // spoil the count.
            authFailures.clear();
            server.clearRequests();
            Gate gate;
            server.on(w.method, w.path, gate.hold(o.answer));

            auto sending = w.send(*store);
            // The gate is still closed, so the change can only come from the store itself.
            EXPECT_TRUE(w.shown(*store)) << "shown at once";
            if (o.outcome == Outcome::refusedAfterAChangeOfUser) {
                // Ensures that the write has left for the server under amy before the switch.
                ASSERT_TRUE(waitUntil([&] { return received(w.method, w.path); }));
                store->resetForUser(UserScope{QStringLiteral("bob"), 1});
            }
            gate.open();
            const StoreReply<GenericOK> reply = await(std::move(sending));
            EXPECT_EQ(reply.value.has_value(), o.outcome == Outcome::taken);
            EXPECT_EQ(reply.error, o.error);
            EXPECT_EQ(store->state().errorMessage, o.error);
            // Only the rejected token signs out; a 500, with or without a change of user, must
            // not.
            EXPECT_EQ(authFailures.size(), o.outcome == Outcome::rejectedToken ? 1u : 0u);
            switch (o.outcome) {
            case Outcome::taken: EXPECT_TRUE(w.shown(*store)); break;
            case Outcome::refused:
            case Outcome::rejectedToken: EXPECT_FALSE(w.shown(*store)) << "put back"; break;
            case Outcome::refusedAfterAChangeOfUser:
                // Taking the change back here would put one of amy's rows into bob's empty lists.
                EXPECT_TRUE(store->transactions().empty());
                EXPECT_TRUE(store->pendingImports().empty());
                break;
            }
        }
    }
}

TEST_F(FinanceStoreTest, PendingRowsConfirmAndSkip)
{
    // Three rows, so that confirming row 1 and failing to skip row 2 leave row 3 as an undisturbed
    // neighbour.
    server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[{"id":1},{"id":2},{"id":3}],"count":3})"));
    server.on("GET", "/finance/transactions", FakeReply::json(transactionRows({{1, "x"}})));
    server.on("POST", "/finance/pending/1/confirm", FakeReply::json(R"({"ok":true})"));
    server.on("POST", "/finance/pending/2/skip", status(500));
    auto store = makeStore();
    await(store->refreshPending(false));
    // Copies, because confirming and skipping change the list these rows come from.
    const PendingImport first = store->pendingImports()[0];
    const PendingImport second = store->pendingImports()[1];
    server.clearRequests();

    ConfirmPendingRequest edits;
    edits.category = QStringLiteral("餐饮");
    await(store->confirmPending(first, edits));
    EXPECT_EQ(requestsTo("POST", "/finance/pending/1/confirm")[0].body, R"({"category":"餐饮"})");
    // A confirmed import becomes a transaction, so the ledger is loaded again. The pending list is
    // not: the store takes the row out itself.
    EXPECT_TRUE(received("GET", "/finance/transactions"));
    EXPECT_FALSE(received("GET", "/finance/pending"));

    await(store->skipPending(second));
    // Rows 3 and 2 remain. The failed skip adds its row at the end, in contrast to a failed
    // delete, which restores the row's place.
    ASSERT_EQ(store->pendingImports().size(), 2u);
    EXPECT_EQ(store->pendingImports()[1].id, 2); // back, at the end
    EXPECT_EQ(requestsTo("POST", "/finance/pending/2/skip")[0].body, "{}");
}

// A list the backend answered before a confirm or skip went through still holds that row; it must
// not come back when that list lands last. A list asked for afterwards is shown as it is.
TEST_F(FinanceStoreTest, AListAnsweredBeforeAConfirmOrSkipDoesNotBringTheRowBack)
{
    // The same three rows serve as the outdated and as the new list, so only the time of the
    // request decides whether the settled row is shown.
    const QByteArray list = R"({"items":[{"id":1},{"id":2},{"id":3}],"count":3})";
    server.on("GET", "/finance/transactions", FakeReply::json(transactionRows({{1, "x"}})));
    server.on("POST", "/finance/pending/1/confirm", FakeReply::json(R"({"ok":true})"));
    server.on("POST", "/finance/pending/2/skip", FakeReply::json(R"({"ok":true})"));
    const struct {
        const char* name;
        // Used as the id and, less one, as the row's position: id 2 is at index 1.
        std::int64_t settled;
        std::function<QCoro::Task<void>(FinanceStore&, const PendingImport&)> write;
    } cases[] = {
        {"confirm", 1,
         [](FinanceStore& store, const PendingImport& row) -> QCoro::Task<void> {
             auto confirming = store.confirmPending(row, ConfirmPendingRequest{});
             const StoreReply<GenericOK> confirmed = co_await std::move(confirming);
             // An EXPECT and not an ASSERT, because ASSERT leaves with a plain return, which a
             // coroutine may not contain.
             EXPECT_TRUE(confirmed.value);
         }},
        {"skip", 2,
         [](FinanceStore& store, const PendingImport& row) -> QCoro::Task<void> {
             auto skipping = store.skipPending(row);
             const StoreReply<GenericOK> skipped = co_await std::move(skipping);
             EXPECT_TRUE(skipped.value);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/finance/pending", FakeReply::json(list));
        auto store = makeStore();
        await(store->refreshPending(false));
        const PendingImport row = store->pendingImports()[std::size_t(c.settled - 1)];
        // The wait below must see the held request, not the first load of the list.
        server.clearRequests();

        Gate gate;
        server.on("GET", "/finance/pending", gate.hold(FakeReply::json(list)));
        // Started before the write and held, so its list still has the row that is settled next.
        auto stale = store->refreshPending(true);
        ASSERT_TRUE(waitUntil([&] { return received("GET", "/finance/pending"); }));
        // The write ends completely while the old list is still on its way, which makes that list
        // the last to land.
        await(c.write(*store, row));
        gate.open();
        await(std::move(stale));
        // Settling row 1 must leave 2 and 3; settling row 2 must leave 1 and 3. The rest of the
        // late list is still used.
        std::vector<std::int64_t> left{1, 2, 3};
        std::erase(left, c.settled);
        EXPECT_EQ(rowIds(store->pendingImports()), left);
        EXPECT_FALSE(store->state().errorMessage);

        server.on("GET", "/finance/pending", FakeReply::json(list));
        // A request made after the write is believed, even though it has the settled row again:
        // the store filters older lists and does not hide the id for good.
        await(store->refreshPending(false));
        EXPECT_EQ(rowIds(store->pendingImports()), (std::vector<std::int64_t>{1, 2, 3}));
    }
}

TEST_F(FinanceStoreTest, CategoryChangesShowTheServersList)
{
    // Atomic so that the count stays correct if the handler runs on another thread than the test.
    std::atomic<int> lists{0};
    server.on("POST", "/finance/categories", FakeReply::json(R"({"ok":true})"));
    server.on("DELETE", "/finance/categories/2", status(401));
    server.on("GET", "/finance/categories", [&](const ReceivedRequest&) {
        ++lists;
        return FakeReply::json(R"([{"id":5,"name":"Z"},{"id":2,"name":"A"}])");
    });
    auto store = makeStore();
    // The reload is part of the awaited call, so the server's list can be read directly
    // afterwards.
    EXPECT_TRUE(await(store->createCategory(QStringLiteral("Z"), QStringLiteral("#00FF00"))).value);
    EXPECT_EQ(nlohmann::json::parse(requestsTo("POST", "/finance/categories")[0].body.toStdString()),
              nlohmann::json::parse(R"({"name":"Z","color":"#00FF00"})"));
    ASSERT_EQ(store->categories().size(), 2u);
    // Z with id 5 comes before A with id 2, so the list is sorted neither by id nor by name.
    EXPECT_EQ(store->categories()[0].id, 5); // the server's order
    EXPECT_EQ(store->category(QStringLiteral("A"))->id, 2);
    // The lookup by name is exact, including upper and lower case, and an absent name finds
    // nothing.
    EXPECT_FALSE(store->category(QStringLiteral("a")));
    EXPECT_FALSE(store->category(std::nullopt));

    EXPECT_FALSE(await(store->deleteCategory(2)).value);
    // The one load came from the accepted create; a refused delete does not ask for the list
    // again.
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(authFailures.size(), 1u);
}

// The outcome is the write's: a reload that fails after an accepted write leaves the list as it
// was and shows only in state().
TEST_F(FinanceStoreTest, CategoryWritesTellWhetherTheBackendTookThem)
{
    struct Case {
        const char* name;
        int writeStatus;
        int listStatus;
        bool ok;
        // The names shown after the write: 旧 is the list before it, 新 the list a successful reload
        // brings.
        std::vector<QString> names;
        std::optional<QString> message;
    };
    // In the third row the write is accepted and the reload gets a 404. The reply must still be a
    // success, since a caller told otherwise might send the write again, while the reload's
    // message appears in state().
    const std::vector<Case> cases{
        {"accepted", 200, 200, true, {QStringLiteral("新")}, std::nullopt},
        {"refused", 409, 200, false, {QStringLiteral("旧")}, QStringLiteral("分类已存在")},
        {"accepted, reload failed", 200, 404, true, {QStringLiteral("旧")}, QStringLiteral("endpoint 不存在")},
    };
    using Write = std::function<QCoro::Task<StoreReply<GenericOK>>(FinanceStore&)>;
    const std::vector<std::pair<const char*, Write>> writes{
        {"create", [](FinanceStore& s) { return s.createCategory(QStringLiteral("新"), QStringLiteral("#00FF00")); }},
        {"update", [](FinanceStore& s) { return s.updateCategory(1, UpdateCategoryRequest{QStringLiteral("新"), {}, {}}); }},
        {"delete", [](FinanceStore& s) { return s.deleteCategory(1); }},
    };
    for (const Case& c : cases) {
        for (const auto& [verb, write] : writes) {
            SCOPED_TRACE(std::string(c.name) + " / " + verb);
            // The backend's own text in a refusal is what the user gets to see, so the 409 row
            // expects exactly this text.
            const FakeReply writeReply = c.writeStatus == 200 ? FakeReply::json(R"({"ok":true})") : status(c.writeStatus, "分类已存在");
            // All three endpoints answer alike, so the inner loop can run each verb without
            // choosing a handler for it.
            server.on("POST", "/finance/categories", writeReply);
            server.on("PUT", "/finance/categories/1", writeReply);
            server.on("DELETE", "/finance/categories/1", writeReply);
            serveLedger();
            // Must follow serveLedger, which registers a categories handler of its own.
            server.on("GET", "/finance/categories", FakeReply::json(R"([{"id":1,"name":"旧"}])"));
            auto store = makeStore();
            await(store->refreshAll());
            ASSERT_FALSE(store->state().errorMessage);
            // Swapped only after the first refresh, so that the old list is on screen when the
            // write begins.
            server.on("GET", "/finance/categories", c.listStatus == 200 ? FakeReply::json(R"([{"id":2,"name":"新"}])") : status(c.listStatus));
            const StoreReply<GenericOK> reply = await(write(*store));
            EXPECT_EQ(reply.value.has_value(), c.ok);
            // The reply's error follows the write alone; in the third row state() has a message
            // and the reply has none.
            EXPECT_EQ(reply.error.has_value(), !c.ok);
            std::vector<QString> names;
            for (const FinanceCategory& category : store->categories())
                names.push_back(category.name);
            EXPECT_EQ(names, c.names);
            EXPECT_EQ(store->state().errorMessage, c.message);
        }
    }
}

// ---- reports -----------------------------------------------------------------------------------

TEST_F(FinanceStoreTest, MonthReportsAreAllOrNothing)
{
    server.on("GET", "/finance/summary", FakeReply::json(R"({"total":12})"));
    server.on("GET", "/finance/trend", FakeReply::json(R"({"points":[]})"));
    server.on("GET", "/finance/months", FakeReply::json(R"(["2026-03","2026-02"])"));
    auto store = makeStore();
    await(store->refreshReports());
    EXPECT_EQ(store->currentMonth(), QStringLiteral("2026-03"));
    // The query is compared as plain text, so the order of its parameters matters as well.
    EXPECT_EQ(requestsTo("GET", "/finance/trend")[0].query, "granularity=month&month=2026-03");
    EXPECT_EQ(store->summary().at(QStringLiteral("total")), AnyCodableValue(12));
    EXPECT_EQ(store->availableMonths(), (std::vector<QString>{QStringLiteral("2026-03"), QStringLiteral("2026-02")}));

    server.on("GET", "/finance/summary", FakeReply::json(R"({"total":99})"));
    // The summary would now load with 99 while the trend fails, which is the half success that
    // must not be shown.
    server.on("GET", "/finance/trend", status(404));
    await(store->refreshReports(QStringLiteral("2026-01")));
    EXPECT_EQ(store->currentMonth(), QStringLiteral("2026-01"));
    // Still 12 and not 99: reports replace the old ones together or not at all. The chosen month
    // has moved to January all the same, so after a failure it can differ from the month of the
    // reports shown.
    EXPECT_EQ(store->summary().at(QStringLiteral("total")), AnyCodableValue(12));
    EXPECT_EQ(store->state().errorMessage, QStringLiteral("endpoint 不存在"));
}

TEST_F(FinanceStoreTest, ThisMonthKeepsBothDateFormsInListOrder)
{
    // A day in the middle of the month, so no time zone can move the clock into February or April.
    clock.set(QDateTime::fromString(QStringLiteral("2025-03-20T12:00:00Z"), Qt::ISODate));
    // Slashed dates have the day first: 05/03/2025 is 5 March and belongs to the month, 05/04/2025
    // is 5 April and does not. The ISO date of row 3 is the same 5 March, and the empty date of
    // row 1 falls into no month.
    server.on("GET", "/finance/transactions", FakeReply::json(R"([
        {"id":4,"date":"05/03/2025","amount":1},{"id":3,"date":"2025-03-05","amount":1},
        {"id":2,"date":"05/04/2025","amount":1},{"id":1,"date":"","amount":1}])"));
    auto store = makeStore();
    await(store->refreshTransactions());
    // Rows 4 and 3 have the same day in different forms and keep the order of the server's list.
    EXPECT_EQ(idsOf(store->thisMonthTransactions()), (std::vector<std::int64_t>{4, 3}));
}

} // namespace
} // namespace kovalt::test
