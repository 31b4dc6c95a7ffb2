// SPDX-License-Identifier: MIT
// Accounts, balances, gaps and transfers, physical assets with photos, and the net worth figures
// through the client.
#include "tests/standin/StandinClientFixture.h"

namespace kovalt::standin::test {
namespace {

// The accounts tests share this fixture for a fresh wallet and a lookup by id. The base fixture's
// run() hands back the decoded answer of a call that should succeed, while failure() hands back
// the error of one that should be refused, so each server rule is checked through the same client
// methods that do the work.
class ClientAccountsTest : public StandinClientFixture {
protected:
    // Opens a manual CNY wallet and returns its id. The name is padded with spaces on purpose,
    // because the first test reads it back trimmed. The id is checked with EXPECT, since ASSERT
    // only works in functions returning void; if it is missing the helper returns 0 and the calls
    // that follow run against that id.
    std::int64_t createWallet()
    {
        const CreatedResponse created = run(client->financeCreateAccount(CreateAccountRequest{
            QStringLiteral("  零钱包 "), QStringLiteral("wallet"), QStringLiteral("CNY"), QStringLiteral("split"),
            QStringLiteral("👛"), QStringLiteral("#22C55E"), QStringLiteral("manual")}));
        EXPECT_TRUE(created.id);
        return created.id.value_or(0);
    }
    // Compares ids only, so the same check works on lists fetched with and without archived
    // accounts and does not depend on order.
    static bool holds(const std::vector<Account>& accounts, std::int64_t id)
    {
        return std::any_of(accounts.begin(), accounts.end(), [id](const Account& a) { return a.id == id; });
    }
};

TEST_F(ClientAccountsTest, AnAccountIsOpenedFundedBalancedAndArchived)
{
    const std::int64_t wallet = createWallet();
    Account account = run(client->financeAccount(wallet));
    EXPECT_EQ(account.name, QStringLiteral("零钱包")) << "the name is trimmed";
    EXPECT_EQ(account.currency, QStringLiteral("CNY"));
    EXPECT_FALSE(account.has_baseline);
    EXPECT_DOUBLE_EQ(account.system_balance, 0);
    // This list is kept for the whole test, because the AUD account used further down is a
    // reference into it.
    const std::vector<Account> before = run(client->financeAccounts(false));
    ASSERT_TRUE(holds(before, wallet));
    EXPECT_EQ(before.back().id, wallet) << "a new account goes last";

    // A reported balance of 0 gives the wallet a baseline before any money moves. It is also the
    // older of the two snapshots counted later on.
    EXPECT_TRUE(run(client->financeReportBalance(wallet, ReportBalanceRequest{0, QStringLiteral("2025-03-11"), QStringLiteral("manual"),
                                                                              QString()})).ok);
    // The first listed account has to be the AUD one, hence the ASSERT. As the reference points
    // into the list fetched before the transfer, aud.system_balance stays at the old figure, which
    // the check on from_balance needs.
    const Account& aud = before.front();
    ASSERT_EQ(aud.currency, QStringLiteral("AUD"));
    AccountTransferRequest transfer;
    transfer.from_account_id = aud.id;
    transfer.to_account_id = wallet;
    // Each side is stated in its own account's currency: 50 AUD leaves and 240 CNY arrives. No
    // rate enters the expected balances, so the wallet goes from 0 to exactly 240.
    transfer.from_amount = 50;
    transfer.to_amount = 240;
    transfer.note = QStringLiteral("换人民币");
    const AccountTransferResponse moved = run(client->financeTransfer(transfer));
    // One transfer is booked as two transactions, one per account, tied together by a single group
    // id.
    EXPECT_FALSE(moved.transfer_group_id.isEmpty());
    EXPECT_NE(moved.from_tx_id, moved.to_tx_id);
    EXPECT_NEAR(moved.from_balance, aud.system_balance - 50, 0.001);
    EXPECT_DOUBLE_EQ(moved.to_balance, 240);
    // Reading the account again shows that the balance in the transfer's answer is the one the
    // server now reports, not a figure worked out for the reply alone.
    EXPECT_DOUBLE_EQ(run(client->financeAccount(aud.id)).system_balance, moved.from_balance);

    // The user counts 200 in the wallet: a gap of 40 goes to review and is settled from there.
    EXPECT_TRUE(run(client->financeReportBalance(wallet, ReportBalanceRequest{200, QStringLiteral("2025-03-12"),
                                                                              QStringLiteral("manual"), QStringLiteral("数过了")})).ok);
    // Two snapshots are expected, the opening 0 and the count of 200. Snapshots carry cents, so
    // 200 is read back as 20000.
    const std::vector<BalanceSnapshot> snapshots = run(client->financeAccountSnapshots(wallet));
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[0].balance_cents, 20000) << "newest first";
    EXPECT_EQ(snapshots[0].note, QStringLiteral("数过了"));
    account = run(client->financeAccount(wallet));
    ASSERT_TRUE(account.deviation());
    // The deviation is the booked balance minus the counted one: 240 - 200 = 40. A positive value
    // means the ledger holds more than the user counted, and the same sign is passed on when the
    // gap is sent to review.
    EXPECT_NEAR(*account.deviation(), 40, 0.001);
    const GapToReviewResponse gap = run(client->financeGapToReview(wallet, GapToReviewRequest{40, QStringLiteral("CNY"), std::nullopt, QString()}));
    ASSERT_TRUE(gap.pending_id);
    const PendingListResponse inbox = run(client->financePending());
    // The row is looked up by the id just returned, so other pending rows and their order do not
    // matter.
    const auto row = std::find_if(inbox.items.begin(), inbox.items.end(), [&](const PendingImport& r) { return r.id == *gap.pending_id; });
    ASSERT_NE(row, inbox.items.end());
    EXPECT_TRUE(row->isReconcileGap());
    EXPECT_EQ(row->account_id, wallet);
    // This has to run while the gap is still open. Once it is resolved, a further attempt is
    // refused for a different reason, with 409 instead of 422.
    EXPECT_EQ(failure(client->financeConfirmPending(*gap.pending_id, {})).statusCode(), 422) << "a gap is resolved, not confirmed";
    // Settling books a transaction for the gap, which brings the ledger to the counted 200 and
    // makes the account balanced again.
    const ResolveGapResponse settled = run(client->financeResolveGap(*gap.pending_id, ResolveGapRequest{QStringLiteral("settle")}));
    EXPECT_EQ(settled.action, QStringLiteral("settle"));
    EXPECT_TRUE(settled.transaction_id);
    EXPECT_TRUE(run(client->financeAccount(wallet)).isBalanced());
    // A gap can be resolved once. Asking for another action afterwards does not replace the first
    // outcome but is refused as a conflict.
    EXPECT_EQ(failure(client->financeResolveGap(*gap.pending_id, ResolveGapRequest{QStringLiteral("ignore")})).statusCode(), 409);

    UpdateAccountRequest rename;
    rename.name = QStringLiteral("人民币钱包");
    // The wallet was last when it was opened. A sort order of -1 moves it ahead of the others, so
    // front() below checks the new name and the new position together.
    rename.sort_order = -1;
    EXPECT_EQ(run(client->financeUpdateAccount(wallet, rename)).id, wallet);
    EXPECT_EQ(run(client->financeAccounts(false)).front().name, QStringLiteral("人民币钱包"));

    EXPECT_TRUE(run(client->financeArchiveAccount(wallet)).ok);
    EXPECT_FALSE(holds(run(client->financeAccounts(false)), wallet));
    // Passing true brings archived accounts into the list. Archiving hides the wallet from the
    // default list but keeps the record, now with an archived_at.
    const std::vector<Account> all = run(client->financeAccounts(true));
    const auto archived = std::find_if(all.begin(), all.end(), [&](const Account& a) { return a.id == wallet; });
    ASSERT_NE(archived, all.end());
    EXPECT_TRUE(archived->archived_at);
    // An archived account accepts neither a new balance nor a transfer. Both are refused with 409
    // as conflicts with its state, although the requests themselves are well formed.
    EXPECT_EQ(failure(client->financeReportBalance(wallet, ReportBalanceRequest{1, QStringLiteral("2025-03-12"), QStringLiteral("manual"),
                                                                                QString()})).statusCode(), 409);
    transfer.to_account_id = wallet;
    // The same transfer went through at the start of the test, before the wallet was archived.
    EXPECT_EQ(failure(client->financeTransfer(transfer)).statusCode(), 409);
}

// Here the gap is closed directly on the account, without a detour through the review inbox. With
// 0 as the opening balance and nothing booked since, a count of -88 leaves a deviation of 0 -
// (-88) = 88, which is the positive amount handed to the settlement.
TEST_F(ClientAccountsTest, SettlingAnAccountBooksTheGap)
{
    const std::int64_t wallet = createWallet();
    EXPECT_TRUE(run(client->financeReportBalance(wallet, ReportBalanceRequest{0, QStringLiteral("2025-03-01"), QStringLiteral("manual"),
                                                                              QString()})).ok);
    EXPECT_TRUE(run(client->financeReportBalance(wallet, ReportBalanceRequest{-88, QStringLiteral("2025-03-12"),
                                                                              QStringLiteral("manual"), QString()})).ok);
    // The wallet was opened before this switch. Every call from here to the end of the test is
    // made as the member, including the settlement.
    actAs(QStringLiteral("member"));
    const SettleResponse settled = run(client->financeSettleAccount(wallet, SettleRequest{88, QStringLiteral("CNY"), QStringLiteral("对不上")}));
    ASSERT_TRUE(settled.transaction_id);
    EXPECT_TRUE(run(client->financeAccount(wallet)).isBalanced()) << "the member settles the household's account";
    const std::vector<Transaction> ledger = run(client->financeTransactions(std::nullopt, std::nullopt));
    // The settlement has to appear in the ordinary ledger as a transaction of this account under
    // the adjustment category, not just as a changed balance.
    const auto tx = std::find_if(ledger.begin(), ledger.end(), [&](const Transaction& t) { return t.id == *settled.transaction_id; });
    ASSERT_NE(tx, ledger.end());
    EXPECT_EQ(tx->account_id, wallet);
    EXPECT_EQ(tx->category, QStringLiteral("余额调整"));
    // A settlement of 0 would book nothing, so it is turned down as invalid input.
    EXPECT_EQ(failure(client->financeSettleAccount(wallet, SettleRequest{0, QStringLiteral("CNY"), QString()})).statusCode(), 422);
}

TEST_F(ClientAccountsTest, PhysicalAssetsAndHoldingsMoveTheNetWorth)
{
    // All physical figures below are compared with this starting value, so the test does not
    // depend on what the household already owns.
    const NetWorth before = run(client->financeNetWorth());
    // Of the two amounts, 800 and 500, net worth counts the second: the next check expects a rise
    // of 500.
    CreatePhysicalAssetRequest bike{QStringLiteral("自行车"), QStringLiteral("交通"), 800, 500, QStringLiteral("AUD"),
                                    QStringLiteral("墨尔本"), QStringLiteral("in_use"), std::nullopt, std::nullopt,
                                    QStringLiteral("Facebook"), QStringLiteral("2024-09-01"), QStringLiteral("二手")};
    const CreatedResponse created = run(client->financeCreatePhysicalAsset(bike));
    ASSERT_TRUE(created.id);
    const std::int64_t id = *created.id;
    EXPECT_NEAR(run(client->financeNetWorth()).physical_aud, before.physical_aud + 500, 0.001);

    // Only the valuation is set, and it replaces the old one. The total ends 420 above the start,
    // not 500 + 420.
    UpdatePhysicalAssetRequest worthLess;
    worthLess.valuation = 420;
    EXPECT_EQ(run(client->financeUpdatePhysicalAsset(id, worthLess)).id, id);
    const NetWorth after = run(client->financeNetWorth());
    EXPECT_NEAR(after.physical_aud, before.physical_aud + 420, 0.001);
    // The tolerance of 0.011 lets the total differ from the sum of its parts by one cent of
    // rounding, plus floating point error.
    EXPECT_NEAR(after.net_worth_aud, after.cash_aud + after.financial_aud + after.physical_aud, 0.011);

    // The length covers 8 signature bytes and 12 bytes of text. It has to be changed together with
    // the literal, because a larger number would read past its end.
    const QByteArray png("\x89PNG\r\n\x1a\n-image-bytes", 20);
    const AssetImage image = run(client->financeAddAssetImage(id, png, QStringLiteral("upload.png"), QStringLiteral("image/png"),
                                                              QStringLiteral("photo")));
    EXPECT_EQ(image.asset_id, id);
    EXPECT_EQ(image.kind, QStringLiteral("photo"));
    // The image's address is resolved against the client's base URL, and only its path is
    // requested. The photo is then fetched directly with explicit credentials, which lets the test
    // compare raw bytes and try the same path with none.
    const std::optional<QUrl> photo = image.absoluteURL(client->baseURL());
    ASSERT_TRUE(photo);
    const Reply fetched = get(photo->path().toStdString(), owner);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.text, png.toStdString());
    EXPECT_EQ(get(photo->path().toStdString(), "").status, 401) << "photos are the household's own";
    // An upload that is not an image is refused with 422, and the list below still shows just one
    // image.
    EXPECT_EQ(failure(client->financeAddAssetImage(id, "text", QStringLiteral("a.txt"), QStringLiteral("text/plain"),
                                                   QStringLiteral("photo"))).statusCode(), 422);

    std::vector<PhysicalAsset> assets = run(client->financePhysicalAssets(false, true));
    auto listed = std::find_if(assets.begin(), assets.end(), [&](const PhysicalAsset& a) { return a.id == id; });
    ASSERT_NE(listed, assets.end());
    EXPECT_DOUBLE_EQ(listed->valuation, 420);
    EXPECT_EQ(listed->purchase_platform, QStringLiteral("Facebook"));
    ASSERT_EQ(listed->images.size(), 1u);
    EXPECT_EQ(listed->primaryImage()->url, image.url);
    EXPECT_TRUE(run(client->financeDeleteAssetImage(id, image.id)).ok);
    // The second delete finds nothing, and the photo's old path answers 404 even with valid
    // credentials, so both the record and the served file are gone.
    EXPECT_EQ(failure(client->financeDeleteAssetImage(id, image.id)).kind(), Kind::NotFound);
    EXPECT_EQ(get(photo->path().toStdString(), owner).status, 404);

    // Resetting the request drops the valuation of 420 set earlier, so this update sends the
    // status alone.
    worthLess = {};
    worthLess.status = QStringLiteral("disposed");
    run(client->financeUpdatePhysicalAsset(id, worthLess));
    // With both flags false the disposed bike is left out. The later call with both flags true
    // lists it even though it is disposed and archived by then.
    assets = run(client->financePhysicalAssets(false, false));
    EXPECT_TRUE(std::none_of(assets.begin(), assets.end(), [&](const PhysicalAsset& a) { return a.id == id; }));
    EXPECT_NEAR(run(client->financeNetWorth()).physical_aud, before.physical_aud, 0.001) << "a disposed item is worth nothing";
    EXPECT_TRUE(run(client->financeArchivePhysicalAsset(id)).ok);
    assets = run(client->financePhysicalAssets(true, true));
    // The search has to be repeated, because assigning a new list to assets invalidated the
    // earlier iterator.
    listed = std::find_if(assets.begin(), assets.end(), [&](const PhysicalAsset& a) { return a.id == id; });
    ASSERT_NE(listed, assets.end());
    EXPECT_TRUE(listed->archived_at);
    EXPECT_EQ(failure(client->financeUpdatePhysicalAsset(id + 1000, worthLess)).kind(), Kind::NotFound);

    EXPECT_TRUE(run(client->financeSetFinancialAssets(FinancialAssetsRequest{2000, QStringLiteral("CNY"), std::nullopt})).ok);
    const FinancialAssets holdings = run(client->financeFinancialAssets());
    EXPECT_DOUBLE_EQ(holdings.value, 2000);
    EXPECT_FALSE(holdings.updated.isEmpty()) << "the server dates what the client left undated";
    const NetWorth worth = run(client->financeNetWorth());
    // The expected value uses the rate from the same answer, so no fixed rate is written into the
    // test. At a rate of 0.2, for example, 2000 CNY would count as 400 AUD.
    EXPECT_NEAR(worth.financial_aud, 2000 * worth.fx_cny_aud, 0.01);
}

// Both bookings are measured against the month's earlier totals. A positive amount counts as
// outflow and a negative one as inflow, so the refund of -100 raises inflow by 100 converted to
// AUD and does not reduce outflow.
TEST_F(ClientAccountsTest, CashFlowAndRatesAgreeWithTheLedger)
{
    const CashFlow before = run(client->financeCashFlow(QStringLiteral("2025-03")));
    EXPECT_EQ(before.month, QStringLiteral("2025-03"));
    run(client->financeCreateTransaction(CreateTransactionRequest{QStringLiteral("2025-03-05"), 10, QStringLiteral("Socks"),
                                                                  QStringLiteral("袜子"), QStringLiteral("服饰"),
                                                                  QStringLiteral("Arvel"), QString(), 1, QStringLiteral("AUD"),
                                                                  std::nullopt}));
    run(client->financeCreateTransaction(CreateTransactionRequest{QStringLiteral("2025-03-06"), -100, QStringLiteral("Refund"),
                                                                  QStringLiteral("退款"), QStringLiteral("其他"),
                                                                  QStringLiteral("Arvel"), QString(), 1, QStringLiteral("CNY"),
                                                                  std::nullopt}));
    const CashFlow after = run(client->financeCashFlow(QStringLiteral("2025-03")));
    // The rate is requested for the refund's own date, since that is the day the converted inflow
    // is checked against.
    const FXRateResponse cny = run(client->financeFXRate(QStringLiteral("CNY"), QStringLiteral("AUD"), QStringLiteral("2025-03-06")));
    EXPECT_EQ(cny.date, QStringLiteral("2025-03-06"));
    EXPECT_NEAR(after.outflow, before.outflow + 10, 0.001);
    EXPECT_NEAR(after.inflow, before.inflow + 100 * cny.rate, 0.011);
    EXPECT_NEAR(after.net, after.inflow - after.outflow, 0.011);
    // No date is given here, yet the rate must be the inverse of the dated one to within 0.0001:
    // 0.2 in one direction goes with 5 in the other.
    const FXRateResponse back = run(client->financeFXRate(QStringLiteral("AUD"), QStringLiteral("CNY"), std::nullopt));
    EXPECT_NEAR(back.rate * cny.rate, 1, 0.0001);
    // The month has to be written as year and month, like 2025-03; a month name is rejected.
    EXPECT_EQ(failure(client->financeCashFlow(QStringLiteral("March"))).statusCode(), 422);
}

} // namespace
} // namespace kovalt::standin::test
