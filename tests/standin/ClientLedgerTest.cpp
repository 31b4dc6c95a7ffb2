// SPDX-License-Identifier: MIT
// The finance ledger through the client: transactions and their split lines, categories, budgets
// and rates, the review inbox, statement upload and bank reconciliation.
#include "tests/standin/StandinClientFixture.h"

namespace kovalt::standin::test {
namespace {

// Gives the ledger tests a ready-made expense and two ways to look at stored state again. Both
// lookups ask the server each time, so they show what was saved rather than what a call returned.
class ClientLedgerTest : public StandinClientFixture {
protected:
    // The request is filled by position, so the order of the values must follow the struct's
    // fields; the label is used for two neighbouring ones. A positive amount is an expense, and a
    // test that needs another category or split lines changes the returned copy.
    static CreateTransactionRequest expense(const QString& label, double amount)
    {
        return {QStringLiteral("2025-03-12"), amount, label, label, QStringLiteral("餐饮"), QStringLiteral("Arvel"),
                QString(), 1, QStringLiteral("AUD"), std::nullopt};
    }
    // Searches the whole ledger without a date range, so a transaction is found even after its
    // date was changed. The result is a copy that outlives the fetched list, and it is empty when
    // the id is gone, which is how deletion is checked.
    std::optional<Transaction> find(std::int64_t id)
    {
        const std::vector<Transaction> all = run(client->financeTransactions(std::nullopt, std::nullopt));
        const auto it = std::find_if(all.begin(), all.end(), [id](const Transaction& tx) { return tx.id == id; });
        return it == all.end() ? std::nullopt : std::optional(*it);
    }
    // Tests compare this count with one taken at their start, so rows already waiting in the inbox
    // do not disturb them.
    std::int64_t openReviewRows() { return run(client->financePending()).count; }
};

// Follows one transaction through its life. Each step builds on the one before: split lines are
// counted after creation, edited by their ids, and are no longer reachable once the transaction is
// deleted.
TEST_F(ClientLedgerTest, ATransactionIsCreatedSplitChangedAndDeleted)
{
    CreateTransactionRequest request = expense(QStringLiteral("超市"), 42.5);
    // The two lines add up to the transaction's amount: 12.5 + 30 = 42.5.
    request.items = std::vector<CreateTransactionItem>{{QStringLiteral("牛奶"), 12.5, std::nullopt},
                                                       {QStringLiteral("面包"), 30, std::nullopt}};
    const CreateTransactionResponse created = run(client->financeCreateTransaction(request));
    EXPECT_TRUE(created.ok);
    EXPECT_EQ(created.items_created, 2);

    // Start and end are the same day, so the transaction is found only if both ends of the range
    // are inclusive.
    const std::vector<Transaction> day = run(client->financeTransactions(QStringLiteral("2025-03-12"), QStringLiteral("2025-03-12")));
    const auto tx = std::find_if(day.begin(), day.end(), [&](const Transaction& t) { return t.id == created.id; });
    ASSERT_NE(tx, day.end()) << "a day's range holds the day's transaction";
    EXPECT_DOUBLE_EQ(tx->amount, 42.5);
    EXPECT_EQ(tx->desc_cn, QStringLiteral("超市"));
    EXPECT_EQ(tx->items_count, 2);
    EXPECT_EQ(tx->direction, QStringLiteral("expense"));

    std::vector<TransactionItem> lines = run(client->financeTransactionItems(created.id));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, QStringLiteral("牛奶"));
    // Amounts are sent in whole currency units but lines are stored in cents: 12.5 * 100 = 1250.
    EXPECT_EQ(lines[0].amount_cents, 1250);
    EXPECT_EQ(lines[1].transaction_id, created.id);
    // Line order counts from zero, so the second line has 1.
    EXPECT_EQ(lines[1].sort_order, 1);
    EXPECT_TRUE(run(client->financeAddTransactionItem(created.id, QStringLiteral("鸡蛋"), 4.2, std::nullopt)).ok);
    EXPECT_TRUE(run(client->financeDeleteTransactionItem(created.id, lines[0].id)).ok);
    lines = run(client->financeTransactionItems(created.id));
    // Two lines, plus the added one, minus the deleted first one, leaves two. The added line comes
    // last, at index 1.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].name, QStringLiteral("鸡蛋"));
    EXPECT_EQ(failure(client->financeDeleteTransactionItem(created.id, lines[0].id + 100000)).kind(), Kind::NotFound);

    UpdateTransactionRequest change;
    // The sign carries the direction: the amount was 42.5 and an expense, and -42.5 turns the same
    // row into income.
    change.amount = -42.5;
    change.note = QStringLiteral("退款");
    // Day first, so this is 11 March and not 3 November. It must be stored as 2025-03-11, since a
    // year-first range is used to look for it below.
    change.date = QStringLiteral("11/03/2025");
    EXPECT_TRUE(run(client->financeUpdateTransaction(created.id, change)).ok);
    const std::optional<Transaction> changed = find(created.id);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->note, QStringLiteral("退款"));
    EXPECT_EQ(changed->direction, QStringLiteral("income"));
    EXPECT_EQ(changed->date, QStringLiteral("2025-03-11")) << "a day-first date is stored year first";
    const std::vector<Transaction> eleventh = run(client->financeTransactions(QStringLiteral("2025-03-11"), QStringLiteral("2025-03-11")));
    EXPECT_TRUE(std::any_of(eleventh.begin(), eleventh.end(), [&](const Transaction& t) { return t.id == created.id; }))
        << "a dd/MM/yyyy date is found by a yyyy-MM-dd range";

    EXPECT_TRUE(run(client->financeDeleteTransaction(created.id)).ok);
    EXPECT_FALSE(find(created.id));
    EXPECT_EQ(failure(client->financeDeleteTransaction(created.id)).kind(), Kind::NotFound);
    EXPECT_EQ(failure(client->financeTransactionItems(created.id)).kind(), Kind::NotFound);
}

// Creates a category, books a transaction under it and renames it, because transactions refer to a
// category by name and have to follow the change.
TEST_F(ClientLedgerTest, CategoriesAreAddedRenamedWithTheirRowsAndRemoved)
{
    EXPECT_TRUE(run(client->financeCreateCategory(CreateCategoryRequest{QStringLiteral("宠物"), QStringLiteral("#F97316")})).ok);
    // Repeats the request unchanged. The name is already taken, so the second call is a conflict
    // and must carry a message for the user.
    const OrvaneAPIError twice =
        failure(client->financeCreateCategory(CreateCategoryRequest{QStringLiteral("宠物"), QStringLiteral("#F97316")}));
    EXPECT_EQ(twice.kind(), Kind::ClientError);
    EXPECT_EQ(twice.statusCode(), 409);
    EXPECT_FALSE(twice.detail().value_or(QString()).isEmpty());

    std::vector<FinanceCategory> categories = run(client->financeCategories());
    const auto pets = std::find_if(categories.begin(), categories.end(), [](const FinanceCategory& c) { return c.name == QStringLiteral("宠物"); });
    ASSERT_NE(pets, categories.end());
    EXPECT_EQ(pets->color, QStringLiteral("#F97316"));
    // Copied out because the list is fetched again into the same vector below, which invalidates
    // the iterator.
    const std::int64_t id = pets->id;

    CreateTransactionRequest food = expense(QStringLiteral("猫粮"), 30);
    food.category = QStringLiteral("宠物");
    const std::int64_t tx = run(client->financeCreateTransaction(food)).id;
    // Sets a new name and a sort order of 0, and leaves the colour unset. The 0 is what brings the
    // category to the front of the next listing.
    EXPECT_TRUE(run(client->financeUpdateCategory(id, UpdateCategoryRequest{QStringLiteral("宠物用品"), std::nullopt, 0})).ok);
    EXPECT_EQ(find(tx)->category, QStringLiteral("宠物用品")) << "the ledger names categories, so a rename carries over";
    categories = run(client->financeCategories());
    EXPECT_EQ(categories.front().name, QStringLiteral("宠物用品")) << "sorted by sort_order";

    EXPECT_TRUE(run(client->financeDeleteCategory(id)).ok);
    EXPECT_EQ(failure(client->financeDeleteCategory(id)).kind(), Kind::NotFound);
    EXPECT_EQ(failure(client->financeUpdateCategory(id, UpdateCategoryRequest{QStringLiteral("x"), std::nullopt, std::nullopt})).kind(),
              Kind::NotFound);
}

// Saves budgets and an exchange rate and reads them back through other calls, including as another
// member of the household.
TEST_F(ClientLedgerTest, BudgetsRatesAndMonthFiguresFollowWhatWasSaved)
{
    BudgetUpdateRequest budgets{QStringLiteral("2025-03"), {{QStringLiteral("餐饮"), 500}, {QStringLiteral("交通"), 120.5}}};
    EXPECT_TRUE(run(client->financeUpdateBudgets(budgets)).ok);
    EXPECT_EQ(run(client->financeBudgets(QStringLiteral("2025-03"))).budgets, budgets.budgets);
    // This equals March's budgets only because the fixture's current date lies in 2025-03.
    EXPECT_EQ(run(client->financeBudgets(QString())).budgets, budgets.budgets) << "an empty month is the current one";
    EXPECT_TRUE(run(client->financeBudgets(QStringLiteral("2024-01"))).budgets.empty());
    const AnyDict summary = run(client->financeSummary(QStringLiteral("2025-03")));
    // The total is the sum of the budgets saved above: 500 + 120.5 = 620.5.
    EXPECT_EQ(summary.at(QStringLiteral("budget_total")), AnyCodableValue(620.5));
    EXPECT_EQ(summary.at(QStringLiteral("month")), AnyCodableValue(QStringLiteral("2025-03")));

    EXPECT_FALSE(run(client->financeGetFxRateSetting()).manual);
    const FxRateSetting manual = run(client->financeSetFxRate(FxRateUpdateRequest{0.2}));
    EXPECT_TRUE(manual.manual);
    EXPECT_EQ(manual.rate, 0.2);
    actAs(QStringLiteral("member"));
    EXPECT_EQ(run(client->financeGetFxRateSetting()).rate, 0.2) << "the household shares its rate";
    // An unset rate removes the manual one and goes back to the automatic setting. The member does
    // this to a rate the owner set, so either of them can change it.
    EXPECT_FALSE(run(client->financeSetFxRate(FxRateUpdateRequest{std::nullopt})).manual);
    EXPECT_EQ(failure(client->financeSetFxRate(FxRateUpdateRequest{-1})).kind(), Kind::ClientError);
    // Still not manual after the refused -1, so the invalid rate was not stored.
    EXPECT_FALSE(run(client->financeGetFxRateSetting()).manual);

    const std::vector<QString> months = run(client->financeMonths());
    ASSERT_FALSE(months.empty());
    EXPECT_EQ(months.front(), QStringLiteral("2025-03")) << "newest first";
    const AnyDict days = run(client->financeTrend(QStringLiteral("day"), QStringLiteral("2025-02")));
    // One point for each day of the month, and February 2025 has 28.
    EXPECT_EQ(days.at(QStringLiteral("points")).array()->size(), 28u);
    EXPECT_EQ(failure(client->financeTrend(QStringLiteral("week"), std::nullopt)).kind(), Kind::ClientError);
}

// Three rows enter the review inbox and each leaves it another way: the taxi is confirmed singly,
// the coffee skipped, the lunch confirmed in a batch. The counts of inbox and ledger are compared
// with those taken before.
TEST_F(ClientLedgerTest, ReviewRowsAreConfirmedIntoTheLedgerOrSkipped)
{
    const std::int64_t before = openReviewRows();
    const AnyDict voice = run(client->financeVoiceText(QStringLiteral("打车 23.4"), QStringLiteral("AUD"), QStringLiteral("Selka")));
    EXPECT_EQ(voice.at(QStringLiteral("ok")), AnyCodableValue(true));
    run(client->financeVoiceText(QStringLiteral("咖啡 5"), QStringLiteral("AUD"), QString()));
    run(client->financeVoiceText(QStringLiteral("午饭 18"), QStringLiteral("AUD"), QString()));
    PendingListResponse inbox = run(client->financePending());
    ASSERT_EQ(inbox.count, before + 3);
    ASSERT_EQ(inbox.items.size(), std::size_t(inbox.count));
    // The inbox lists the newest row first. Taxi, coffee and lunch were sent in that order, so
    // lunch is at 0, coffee at 1 and taxi at 2.
    const PendingImport taxi = inbox.items[2];
    EXPECT_EQ(taxi.raw_text, QStringLiteral("打车 23.4"));
    EXPECT_EQ(taxi.spender, QStringLiteral("Selka"));

    // Taken before anything is confirmed: the taxi brings the ledger to this size + 1 and the
    // lunch to + 2, while the skipped coffee adds nothing.
    const std::size_t ledger = run(client->financeTransactions(std::nullopt, std::nullopt)).size();
    EXPECT_TRUE(run(client->financeConfirmPending(taxi.id, ConfirmPendingRequest{QStringLiteral("交通"), std::nullopt,
                                                                                  QStringLiteral("去机场")})).ok);
    const std::vector<Transaction> after = run(client->financeTransactions(std::nullopt, std::nullopt));
    ASSERT_EQ(after.size(), ledger + 1);
    // The newly booked row is at the front of the ledger and carries the category and note given
    // at confirmation, with the amount read from the spoken text.
    EXPECT_EQ(after.front().category, QStringLiteral("交通"));
    EXPECT_EQ(after.front().note, QStringLiteral("去机场"));
    EXPECT_DOUBLE_EQ(after.front().amount, 23.4);
    const OrvaneAPIError again = failure(client->financeConfirmPending(taxi.id, {}));
    EXPECT_EQ(again.statusCode(), 409) << "a handled row is not booked twice";

    EXPECT_TRUE(run(client->financeSkipPending(inbox.items[1].id)).ok);
    EXPECT_TRUE(run(client->financeConfirmPendingBatch(BatchIdsRequest{{inbox.items[0].id}})).ok);
    // All three rows have been dealt with, so the inbox is back to its earlier count.
    EXPECT_EQ(openReviewRows(), before);
    EXPECT_EQ(run(client->financeTransactions(std::nullopt, std::nullopt)).size(), ledger + 2);
    // A skipped row counts as handled too, so skipping it again is a conflict, in a batch as well
    // as singly.
    EXPECT_EQ(failure(client->financeSkipPendingBatch(BatchIdsRequest{{inbox.items[1].id}})).statusCode(), 409);
}

// Rows of an uploaded statement go to the review inbox and not straight into the ledger. The same
// file is then sent twice, followed by two uploads that must be refused without queuing anything.
TEST_F(ClientLedgerTest, AnUploadedStatementQueuesNewRowsOnceAndRefusesSpreadsheets)
{
    // Dates are day first, money spent is negative, and the second description holds a comma
    // inside quotes, which a plain split at commas would cut in two.
    const QByteArray csv = "Date,Amount,Description\n11/03/2025,-12.50,NEW CAFE CARLTON\n"
                           "10/03/2025,-3.20,\"PARKING, LOT 4\"\n";
    const std::int64_t before = openReviewRows();
    const ImportResponse first = run(client->financeImport(csv, QStringLiteral("statement.csv"), QStringLiteral("Selka"),
                                                           QStringLiteral("CNY"), 0.21));
    EXPECT_EQ(first.pending_review, 2);
    // Nothing is booked directly and nothing is a duplicate yet, so both rows are pending. Adding
    // the two counts checks both at once, as neither should be negative.
    EXPECT_EQ(first.inserted + first.skipped, 0);
    const PendingListResponse inbox = run(client->financePending());
    ASSERT_EQ(inbox.count, before + 2);
    const auto parking = std::find_if(inbox.items.begin(), inbox.items.end(),
                                      [](const PendingImport& r) { return r.description == QStringLiteral("PARKING, LOT 4"); });
    ASSERT_NE(parking, inbox.items.end()) << "the quoted comma stays in the description";
    EXPECT_EQ(parking->spender, QStringLiteral("Selka"));
    EXPECT_EQ(parking->currency, QStringLiteral("CNY"));
    // The currency and rate given with the upload are stored on each row; the file itself has no
    // column for them.
    EXPECT_EQ(parking->fx_rate, 0.21);
    EXPECT_EQ(parking->date, QStringLiteral("2025-03-10"));
    // The bank's -3.20 becomes a positive 3.2, in line with the ledger, where a positive amount is
    // an expense.
    EXPECT_DOUBLE_EQ(parking->amount.value_or(0), 3.2);

    // The same rows without a rate. They are still recognised as known although the first upload
    // gave 0.21, and are skipped while waiting for review, before any of them was booked.
    const ImportResponse second = run(client->financeImport(csv, QStringLiteral("statement.csv"), QStringLiteral("Selka"),
                                                            QStringLiteral("CNY"), std::nullopt));
    EXPECT_EQ(second.skipped, 2);
    EXPECT_EQ(second.pending_review, 0);

    // The content starts with the signature of a ZIP file, as an XLSX workbook does, and the
    // extension is in capitals.
    const OrvaneAPIError sheet = failure(client->financeImport("PK\x03\x04", QStringLiteral("Book.XLSX"), QStringLiteral("Selka"),
                                                               QStringLiteral("AUD"), std::nullopt));
    EXPECT_EQ(sheet.statusCode(), 422);
    EXPECT_FALSE(sheet.detail().value_or(QString()).isEmpty());
    // The file is the valid one from above, so the unknown currency code is what causes the
    // refusal.
    EXPECT_EQ(failure(client->financeImport(csv, QStringLiteral("s.csv"), QStringLiteral("Selka"), QStringLiteral("XYZ"),
                                            std::nullopt)).statusCode(), 422);
    EXPECT_EQ(openReviewRows(), before + 2) << "refused uploads queue nothing";
}

// Matches one bank statement twice. The first run sorts its four rows into matched, ignored and
// unmatched; the test then settles both unmatched rows, and the second run must leave none of them
// open.
TEST_F(ClientLedgerTest, ReconcilingMatchesBooksIgnoresAndRulesStatementRows)
{
    const std::int64_t dinner = run(client->financeCreateTransaction(expense(QStringLiteral("对账用的晚饭"), 33.3))).id;
    // Each row has its own part: REF-1 equals the dinner of 33.3, REF-2 and REF-4 have no
    // counterpart in the ledger, and REF-3 falls under an ignore rule that is there from the
    // start.
    const QByteArray csv = "Date,Amount,Description,Reference\n2025-03-12,-33.30,DINNER PLACE,REF-1\n"
                           "2025-03-12,-999.99,UNKNOWN SHOP,REF-2\n2025-03-12,-60.00,PAYPAL *STEAM GAMES,REF-3\n"
                           "2025-03-12,-7.00,BAKERY,REF-4\n";
    // Sends the same file on each call, so differences between two results come only from what the
    // server has stored in between.
    const auto match = [&] { return run(client->financeReconcileMatch(csv, QStringLiteral("bank.csv"), QStringLiteral("Arvel"))); };

    ReconcileMatchResponse m = match();
    EXPECT_EQ(m.total_csv_rows, 4);
    ASSERT_EQ(m.matched_count, 1);
    EXPECT_EQ(m.matched[0].voice_id, dinner);
    EXPECT_EQ(m.matched[0].bank_ref, QStringLiteral("REF-1"));
    EXPECT_EQ(m.auto_ignored_count, 1);
    EXPECT_EQ(m.auto_ignored[0].pattern, QStringLiteral("PAYPAL *STEAM"));
    EXPECT_EQ(m.unmatched_count, 2);

    // Matching has already tied the dinner to REF-1, with no separate confirmation, so correcting
    // its amount for another reference is a conflict.
    const OrvaneAPIError fixed = failure(client->financeReconcileFixAmount(ReconcileFixAmountRequest{dinner, QStringLiteral("REF-9"), 34}));
    EXPECT_EQ(fixed.statusCode(), 409) << "a reconciled row is not corrected again";
    // Filled by position with the values of the REF-2 row. The amount is positive although the
    // statement shows -999.99, because it is booked as an expense.
    const ReconcileCreateFromBankRequest shop{QStringLiteral("REF-2"), QStringLiteral("2025-03-12"), 999.99, QStringLiteral("AUD"),
                                              QStringLiteral("UNKNOWN SHOP"), QString(), QStringLiteral("购物"),
                                              QStringLiteral("Arvel"), QString()};
    const ReconcileCreateFromBankResponse booked = run(client->financeReconcileCreateFromBank(shop));
    EXPECT_EQ(booked.bank_ref, QStringLiteral("REF-2"));
    EXPECT_EQ(find(booked.id)->reconciled_with, QStringLiteral("REF-2"));
    // A bank reference can be booked once; sending the same request again must not add a second
    // transaction.
    EXPECT_EQ(failure(client->financeReconcileCreateFromBank(shop)).statusCode(), 409);

    const ReconcileIgnoreItem bakery{QStringLiteral("REF-4"), QStringLiteral("2025-03-12"), -7, QStringLiteral("AUD"), QStringLiteral("BAKERY")};
    EXPECT_EQ(run(client->financeReconcileIgnore(ReconcileIgnoreBatchRequest{{bakery}, QStringLiteral("对账时手动忽略")})).ignored, 1);
    // A prefix rule matches the start of the description, so "UNKNOWN" covers "UNKNOWN SHOP", the
    // REF-2 row that was just booked.
    EXPECT_TRUE(run(client->financeReconcileAddRule(CreateReconcileRuleRequest{QStringLiteral("UNKNOWN"), QStringLiteral("prefix"),
                                                                                QStringLiteral("测试")})).ok);
    // Now REF-1 is matched as before and the other three are ignored: REF-2 by the new rule even
    // though it is booked, REF-3 by the existing rule and REF-4 by hand. That makes 1 + 3 = 4
    // rows.
    m = match();
    EXPECT_EQ(m.matched_count, 1);
    EXPECT_EQ(m.unmatched_count, 0);
    // Keyed by bank reference so that the checks do not depend on the order in which ignored rows
    // are returned.
    std::map<QString, AutoIgnoredRow> ignored;
    for (const AutoIgnoredRow& row : m.auto_ignored)
        ignored.emplace(row.bank_ref, row);
    ASSERT_EQ(ignored.size(), 3u);
    EXPECT_EQ(ignored.at(QStringLiteral("REF-2")).pattern, QStringLiteral("UNKNOWN"));
    EXPECT_EQ(ignored.at(QStringLiteral("REF-2")).rule_reason, QStringLiteral("测试"));
    EXPECT_EQ(ignored.at(QStringLiteral("REF-4")).rule_reason, QStringLiteral("对账时手动忽略"));
    EXPECT_FALSE(ignored.at(QStringLiteral("REF-4")).rule_id) << "ignored by hand, not by a rule";
    // Only the reference identifies the row to take back; the date, amount and description can be
    // left empty.
    const ReconcileIgnoreItem again{QStringLiteral("REF-4"), QString(), 0, QStringLiteral("AUD"), QString()};
    EXPECT_EQ(run(client->financeReconcileUnignore(ReconcileIgnoreBatchRequest{{again}, QString()})).removed, 1);

    const std::vector<ReconcileRule> rules = run(client->financeReconcileRules()).items;
    // Rules are found by their pattern because the list also holds ones the test did not add. The
    // iterator points into a local copy, so its id can still be used after the rule is deleted.
    const auto added = std::find_if(rules.begin(), rules.end(), [](const ReconcileRule& r) { return r.pattern == QStringLiteral("UNKNOWN"); });
    ASSERT_NE(added, rules.end());
    EXPECT_EQ(added->match_type, QStringLiteral("prefix"));
    EXPECT_TRUE(run(client->financeReconcileDeleteRule(added->id)).ok);
    EXPECT_EQ(failure(client->financeReconcileDeleteRule(added->id)).kind(), Kind::NotFound);
    // "regex" is not an accepted way of matching, so the rule is refused with 422.
    EXPECT_EQ(failure(client->financeReconcileAddRule(CreateReconcileRuleRequest{QStringLiteral("X"), QStringLiteral("regex"),
                                                                                  QString()})).statusCode(), 422);
}

} // namespace
} // namespace kovalt::standin::test
