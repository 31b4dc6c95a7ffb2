// SPDX-License-Identifier: MIT
// The finance, budget and reconcile stores end to end against the stand-in's demo ledger.
#include "core/finance/BudgetStore.h"
#include "core/finance/FinanceStore.h"
#include "core/finance/ReconcileStore.h"
#include "tests/core/finance/FakeRelay.h"
#include "tests/standin/StandinClientFixture.h"
#include "tests/support/TestClock.h"

namespace kovalt::standin::test {
namespace {

using kovalt::test::waitUntil;

// Drives the finance, budget and reconcile stores through their public calls and checks both what
// they hold afterwards and, for one photo, what the server returns directly. The fixture supplies
// the client, a clock pinned to a fixed time and a fake relay whose answers a test can script.
// Tests build stores from context(), run an operation to its end with run(), or poll with
// waitUntil() where the work goes on in the background, and then read the store's lists and error
// state. Building a second store from the same context stands for a restart.
class FinanceStoresTest : public StandinClientFixture {
protected:
    // Every context carries the same client, clock and user scope, so two stores of one test act
    // for the same user. It holds the address of the fixture's clock, which outlives the stores
    // because they are locals of the test body.
    StoreContext context() { return StoreContext{client.get(), &clock, UserScope{QStringLiteral("owner"), 0}}; }

    std::unique_ptr<FinanceStore> financeStore()
    {
        auto store = std::make_unique<FinanceStore>(context());
        // The relay is set before the store is handed out, so a test can fill relay->answers at
        // any point before the call that needs them.
        store->setRelay(relay);
        return store;
    }

    static int transfersIn(const std::vector<Transaction>& rows)
    {
        return int(std::count_if(rows.begin(), rows.end(),
                                 [](const Transaction& t) { return t.source == QStringLiteral("transfer"); }));
    }

    kovalt::test::TestClock clock{pinnedNow()};
    std::shared_ptr<kovalt::test::FakeRelay> relay = std::make_shared<kovalt::test::FakeRelay>();
};

TEST_F(FinanceStoresTest, TheDemoLedgerLoadsNewestFirstAndPaintsFromItsSnapshot)
{
    auto store = financeStore();
    run(store->refreshAll());
    run(store->refreshAccountModel(store->currentMonth(), false));
    // Ledger and account errors are kept in separate states, so both are checked; the message is
    // printed when one is set.
    ASSERT_FALSE(store->state().errorMessage) << store->state().errorMessage->toStdString();
    ASSERT_FALSE(store->accountState().errorMessage) << store->accountState().errorMessage->toStdString();
    ASSERT_FALSE(store->transactions().empty());
    ASSERT_FALSE(store->categories().empty());
    ASSERT_FALSE(store->accounts().empty());
    // The comparison is on ids, not dates: the check fails as soon as a row has a higher id than
    // the row before it.
    EXPECT_TRUE(std::is_sorted(store->transactions().begin(), store->transactions().end(),
                               [](const Transaction& a, const Transaction& b) { return a.id > b.id; }));
    // Waits until the relay's health is known at all; a value of false would satisfy it as well.
    ASSERT_TRUE(waitUntil([&] { return store->relayHealthy().has_value(); }));

    // No refresh is called on this store, so the rows it shows must have been restored rather than
    // requested by the test.
    auto restarted = financeStore();
    // The ledger's snapshot is read off the GUI thread.
    ASSERT_TRUE(waitUntil([&] { return !restarted->isRestoringLedger(); }));
    EXPECT_EQ(restarted->transactions(), store->transactions());
    EXPECT_EQ(restarted->accounts(), store->accounts());
    EXPECT_EQ(restarted->cashFlow(), store->cashFlow());
}

TEST_F(FinanceStoresTest, ADraftIsBookedOnceAndAppearsInTheLedger)
{
    auto store = financeStore();
    // Scripts the answer for the text submitted below, so the fields of the draft do not depend on
    // any real parsing.
    relay->answers = {kovalt::test::FakeRelay::parsed({{QStringLiteral("amount"), -18.4},
                                                       {QStringLiteral("currency"), QStringLiteral("AUD")},
                                                       {QStringLiteral("category"), QStringLiteral("餐饮")},
                                                       {QStringLiteral("date"), QStringLiteral("2025-03-12")},
                                                       {QStringLiteral("description"), QStringLiteral("拉面")}})};
    run(store->submitDraft(QStringLiteral("拉面 18.4")));
    // at(0) throws when submitDraft left no draft, which fails the test here instead of reading
    // out of range.
    run(store->commitDraft(store->drafts().at(0).id));
    EXPECT_TRUE(store->drafts().empty());
    // The row is found by its note, "cc:" followed by the text as typed, while its description
    // comes from the scripted answer. That tells the two sources apart.
    const auto booked = std::find_if(store->transactions().begin(), store->transactions().end(),
                                     [](const Transaction& t) { return t.note == QStringLiteral("cc:拉面 18.4"); });
    ASSERT_NE(booked, store->transactions().end());
    EXPECT_EQ(booked->desc, QStringLiteral("拉面"));
    // The spender is in neither the typed text nor the scripted answer, so it has to be filled in
    // on the way to the ledger.
    EXPECT_EQ(booked->spender, QStringLiteral("Arvel"));
}

TEST_F(FinanceStoresTest, LedgerEditsAndCategories)
{
    auto store = financeStore();
    run(store->refreshAll());
    // A copy, because the id is still needed after the row has been deleted and the list reloaded.
    const Transaction first = store->transactions().front();
    UpdateTransactionRequest change;
    change.description = QStringLiteral("改过的描述");
    run(store->updateTransaction(first.id, change));
    EXPECT_FALSE(store->state().errorMessage);
    run(store->deleteTransaction(first.id));
    // Reloads the list, so the check that follows does not rest on the store's own removal of the
    // row alone.
    run(store->refreshTransactions());
    EXPECT_TRUE(std::none_of(store->transactions().begin(), store->transactions().end(),
                             [&](const Transaction& t) { return t.id == first.id; }));

    run(store->createCategory(QStringLiteral("宠物"), QStringLiteral("#AA5500")));
    ASSERT_TRUE(store->category(QStringLiteral("宠物")));
    // Deleting a transaction that is already gone fails, and nothing comes back.
    run(store->deleteTransaction(first.id));
    EXPECT_TRUE(store->state().errorMessage);
    EXPECT_TRUE(std::none_of(store->transactions().begin(), store->transactions().end(),
                             [&](const Transaction& t) { return t.id == first.id; }));
}

TEST_F(FinanceStoresTest, ATransferDoubleClickedIsRecordedOnce)
{
    auto store = financeStore();
    run(store->refreshAll());
    run(store->refreshAccountModel(store->currentMonth(), false));
    // The ledger may already hold transfers, so the checks below count from this figure.
    const int before = transfersIn(store->transactions());
    ASSERT_GE(store->accounts().size(), 2u);
    // Both accounts are copied, not referenced: from.system_balance has to stay the balance before
    // the transfer while the store's own list changes.
    const Account from = store->accounts()[0];
    const Account to = store->accounts()[1];

    AccountTransferRequest request;
    request.from_account_id = from.id;
    request.to_account_id = to.id;
    request.from_amount = 25;
    // A second amount is needed only between different currencies. At a rate of 4, for example, 25
    // leaves one account and 100 reaches the other.
    if (from.currency != to.currency) {
        const std::optional<FXRateResponse> rate = run(store->fetchFXRate(from.currency, to.currency)).value;
        ASSERT_TRUE(rate);
        request.rate = rate->rate;
        request.to_amount = 25 * rate->rate;
    }
    // Neither call is wrapped in run(), so the second follows at once, as a double click does,
    // before the test waits for anything.
    store->submitTransfer(request);
    store->submitTransfer(request);
    // The balance must already show one deduction: 100 would read 75 here, and 50 if both calls
    // had counted.
    EXPECT_DOUBLE_EQ(store->accounts()[0].system_balance, from.system_balance - 25);

    // Two rows per transfer: one out, one in.
    ASSERT_TRUE(waitUntil([&] { return transfersIn(store->transactions()) > before; }));
    // Had both calls been recorded, the ledger would grow by four rows.
    EXPECT_EQ(transfersIn(store->transactions()), before + 2);
    EXPECT_NEAR(store->accounts()[0].system_balance, from.system_balance - 25, 0.001);
    EXPECT_FALSE(store->accountState().errorMessage);
}

TEST_F(FinanceStoresTest, AnAssetPhotoRoundTripsByteForByte)
{
    auto store = financeStore();
    CreatePhysicalAssetRequest asset;
    asset.name = QStringLiteral("相机");
    asset.category = QStringLiteral("数码");
    asset.purchase_price = 1200;
    asset.valuation = 900;
    asset.currency = QStringLiteral("AUD");
    asset.location = QStringLiteral("家");
    asset.status = QStringLiteral("in_use");
    const StoreReply<CreatedResponse> made = run(store->createPhysicalAsset(asset));
    ASSERT_TRUE(made.value) << made.error.value_or(QString()).toStdString();
    const auto created = std::find_if(store->physicalAssets().begin(), store->physicalAssets().end(),
                                      [](const PhysicalAsset& a) { return a.name == QStringLiteral("相机"); });
    ASSERT_NE(created, store->physicalAssets().end());
    // The id is copied out and the asset looked up again after the upload, because created points
    // into a list that the store may replace.
    const std::int64_t id = created->id;

    QByteArray image("\x89PNG\r\n\x1a\n", 8);
    // Appends each byte value from 0 to 255 after the 8-byte PNG signature, 264 bytes in all. A
    // step that treated the image as text, or stopped at a zero byte, would change it.
    for (int i = 0; i < 256; ++i)
        image.append(char(i));
    ASSERT_TRUE(run(store->addAssetImage(id, image, QStringLiteral("upload.png"), QStringLiteral("image/png"),
                                         QStringLiteral("photo")))
                    .value);
    const auto withPhoto = std::find_if(store->physicalAssets().begin(), store->physicalAssets().end(),
                                        [id](const PhysicalAsset& a) { return a.id == id; });
    ASSERT_EQ(withPhoto->images.size(), 1u);
    // Fetched without the store, so a mistake in the store's own download can't hide one in what
    // was stored.
    const Reply photo = get(withPhoto->images[0].url.toStdString(), owner);
    ASSERT_EQ(photo.status, 200);
    EXPECT_EQ(QByteArray::fromStdString(photo.text), image);
    // The same bytes through the store, which sends the token to its own backend only.
    const std::optional<QUrl> address = withPhoto->images[0].absoluteURL(store->imageBase());
    ASSERT_TRUE(address);
    const StoreReply<QByteArray> downloaded = run(store->assetImage(*address));
    ASSERT_TRUE(downloaded.value) << downloaded.error.value_or(QString()).toStdString();
    EXPECT_EQ(*downloaded.value, image);

    const StoreReply<AssetImage> refused = run(store->addAssetImage(id, "not an image", QStringLiteral("a.txt"),
                                                                    QStringLiteral("text/plain"), QStringLiteral("photo")));
    EXPECT_FALSE(refused.value);
    EXPECT_TRUE(refused.error);
    // The caller's reply and the state shown to the user must carry the same message.
    EXPECT_EQ(store->accountState().errorMessage, refused.error);
    ASSERT_TRUE(run(store->deleteAssetImage(id, withPhoto->images[0].id)).value);
}

TEST_F(FinanceStoresTest, BudgetsAndReconcileRules)
{
    BudgetStore budgets(context());
    run(budgets.save(QStringLiteral("2025-03"), {{QStringLiteral("餐饮"), 420}, {QStringLiteral("交通"), 80}}));
    ASSERT_FALSE(budgets.state().errorMessage);
    // A second store starts without the first one's memory, so equal budgets show that the saved
    // month can be loaded again.
    BudgetStore fresh(context());
    run(fresh.load(QStringLiteral("2025-03"), false));
    EXPECT_EQ(fresh.budgets(), budgets.budgets());

    ReconcileStore reconcile(context());
    run(reconcile.refreshRules());
    const std::size_t before = reconcile.rules().size();
    // The pattern is sent with blanks around it and looked up below as "OSKO", so the rule must
    // have been stored trimmed.
    run(reconcile.addRule(QStringLiteral("  OSKO  "), QStringLiteral("prefix"), QStringLiteral("转账")));
    ASSERT_EQ(reconcile.rules().size(), before + 1);
    const auto added = std::find_if(reconcile.rules().begin(), reconcile.rules().end(),
                                    [](const ReconcileRule& r) { return r.pattern == QStringLiteral("OSKO"); });
    ASSERT_NE(added, reconcile.rules().end());
    run(reconcile.deleteRule(added->id));
    EXPECT_EQ(reconcile.rules().size(), before);
    EXPECT_FALSE(reconcile.state().errorMessage);

    run(reconcile.uploadAndMatch("Date,Amount,Description\n12/03/2025,-18.40,RAMEN\n", QStringLiteral("bank.csv"),
                                 QStringLiteral("Arvel")));
    // Checks that a match result exists, not which rows were paired.
    ASSERT_TRUE(reconcile.matchResult()) << reconcile.state().errorMessage.value_or(QString()).toStdString();
}

} // namespace
} // namespace kovalt::standin::test
