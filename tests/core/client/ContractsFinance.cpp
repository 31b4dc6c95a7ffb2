// SPDX-License-Identifier: MIT
#include "tests/core/client/OperationContract.h"

namespace kovalt::test {

namespace {

// Shared reply for the rows that create an account, a balance snapshot or a physical asset. The id
// 31 ties to nothing in those requests, so a row that cares about its id or extra reply fields
// spells out its own JSON, as FinanceCreateTransaction does with items_created. Being a
// namespace-scope QByteArray, it is built during static initialization, so financeContracts() must
// not be called from another source file's static initializer, where this value might not exist
// yet.
const QByteArray kCreated = R"({"ok":true,"id":31})";

// Builds a list reply holding exactly one T, using sample<T> for the element and patch for the
// fields a row wants to pin down. T appears in no parameter, so callers have to name it, as in
// listOf<Account>(...). The patch must be a JSON object in text form; the default "{}" names no
// fields. Rows that expect an empty list write "[]" themselves, since this helper cannot produce
// one.
template <class T>
QByteArray listOf(const char* patch = "{}")
{
    // Plain concatenation with no JSON check: an element {"id":1} becomes [{"id":1}], and a
    // malformed element gives a malformed list. The sample in the middle is what makes the + work,
    // because two bare string literals cannot be added.
    return "[" + sample<T>(patch) + "]";
}

} // namespace

// Returns the table of finance calls, one Contract per row. A row reads left to right: a name, the
// client call, the HTTP verb, the path with its query, the JSON body or nullopt, a flag that is
// true throughout this table, the reply JSON, and the Shape of the result. A ninth value appears
// where the result differs from the reply. Requests with many or optional fields are prepared
// first as locals, and lambdas capture them by value because the rows outlive this function;
// capturing by reference would leave them dangling.
std::vector<Contract> financeContracts()
{
    // Sets just the name, so the expected body is {"name":"餐饮"} with no color key: a field left
    // unset in an update has to be missing from the JSON, not sent as null or empty. The Chinese
    // name also checks that non-ASCII text survives encoding.
    UpdateCategoryRequest renameCategory;
    renameCategory.name = text("餐饮");
    // Filled by position, in the same order as the keys of the expected body, so neighbouring
    // strings such as "Lunch" (description) and "午饭" (description_cn) could be swapped without a
    // compile error, and it is the body comparison that tells them apart. The empty QString
    // becomes "note":"" and the 0 becomes "reviewed":0, since both are real values. The closing
    // nullopt adds no key.
    CreateTransactionRequest newTransaction{text("2026-03-10"), 12.5, text("Lunch"), text("午饭"), text("Food"),
                                            text("amy"), QString(), 0, text("AUD"), std::nullopt};
    // A partial update with two fields set. The body must be exactly {"reviewed":1,"note":"ok"};
    // an amount or category key turning up here would mean that unset fields leak into updates and
    // could overwrite stored data. The transaction id, 5, travels in the path and not in the body.
    UpdateTransactionRequest reviewTransaction;
    reviewTransaction.reviewed = 1;
    reviewTransaction.note = text("ok");
    // The inner pair is one budget entry, category to amount, and the braces around it form the
    // collection, so a second category is added as another pair beside it. The request nests the
    // entries under "budgets" next to the month, while the reply in the FinanceBudgets row is the
    // bare object {"Food":500,"Rent":1800.5}, which is why that row uses Shape::BareBudgets.
    BudgetUpdateRequest budgets{text("2026-03"), {{text("Food"), 500.0}}};
    // Overrides the category and leaves the other fields unset, giving {"category":"Food"} for
    // pending item 4. Skipping the same item has nothing to say and sends "{}", and the batch
    // calls send {"ids":[...]}, where an empty selection still goes out as "ids":[] instead of
    // dropping the key.
    ConfirmPendingRequest confirm;
    confirm.category = text("Food");
    // One item in a batch, with the reason given once for the whole batch: the outer braces are
    // the request, the next pair the item list, and the innermost the item. Both the ignore and
    // the unignore row capture this value and expect the same body, differing in path and in the
    // reply's counter (ignored or removed). Any edit here must therefore be copied into two
    // expected bodies.
    ReconcileIgnoreBatchRequest ignore{{{text("b-1"), text("2026-03-01"), -4.5, text("AUD"), text("FEE")}},
                                       text("对账时手动忽略")};
    // Moves an account by setting its position and nothing else, so the body is {"sort_order":2}.
    // A name, color or similar key appearing as well would turn a reorder into an edit of the
    // account.
    UpdateAccountRequest reorder;
    reorder.sort_order = 2;
    // Positional again: 900 is purchase_price and 600 is valuation, two adjacent numbers that
    // would compile just as well the other way round, so they are deliberately unequal. Of the
    // twelve values, the four nullopt ones are left out of the JSON and the final empty QString is
    // kept as "note":"", which leaves eight keys in the expected body.
    CreatePhysicalAssetRequest newAsset{text("单车"), text("vehicle"), 900, 600, text("AUD"), text("garage"),
                                        text("in_use"), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                        QString()};
    // Changes the valuation alone, so the body is {"valuation":550}. The purchase price and status
    // of asset 4 must stay out of the request.
    UpdatePhysicalAssetRequest revalue;
    revalue.valuation = 550;
    // From account 1 to account 2, amount 100. The four nullopt values are optional details that
    // must vanish, leaving from_account_id, to_account_id and from_amount. The two ids differ so
    // that a swapped direction shows up in the body comparison. Both accounts are named in the
    // body, so the path is /finance/accounts/transfer with no id in it.
    AccountTransferRequest transfer{1, 2, 100, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    // The amount keeps its sign: -12.5 goes out as "gap_amount":-12.5. The third value is nullopt
    // and produces no key, whereas the empty QString after it is sent as "note":"". Account 3
    // comes from the call's first argument and ends up in the path.
    GapToReviewRequest gap{-12.5, text("AUD"), std::nullopt, QString()};

    // Expected queries list their keys alphabetically, whatever the argument order: a start and
    // end date give end_date=2026-03-31&start_date=2026-03-01. A nullopt argument drops its key,
    // but an empty string keeps it, as in "month=". The account and asset flags appear when they
    // differ from the usual view, so archived=false with disposed=true yields no query at all. Ids
    // are signed and go into the path unchanged, as in /finance/categories/-7. Upload rows give
    // nullopt for the body because what they send is not JSON. In FinanceTransactionItems the
    // reply wraps the list in "items" and the ninth value is the list without that wrapper.
    return {
        // ledger
        {"FxLive", op([](auto& c) { return c.fxLive(text("AUD"), text("CNY")); }), "GET", "/fx/live?from=AUD&to=CNY",
         std::nullopt, true, R"({"from":"AUD","to":"CNY","rate":4.71,"source":"ecb"})", Shape::Object},
        {"FinanceCategories", op([](auto& c) { return c.financeCategories(); }), "GET", "/finance/categories",
         std::nullopt, true, R"([{"id":1,"name":"Food","color":"#FF9900","sort_order":1}])", Shape::List},
        {"FinanceCreateCategory",
         op([](auto& c) { return c.financeCreateCategory(CreateCategoryRequest{text("Food"), text("#FF9900")}); }),
         "POST", "/finance/categories", R"({"name":"Food","color":"#FF9900"})", true, kOk, Shape::Object},
        {"FinanceUpdateCategory", op([renameCategory](auto& c) { return c.financeUpdateCategory(7, renameCategory); }),
         "PUT", "/finance/categories/7", R"({"name":"餐饮"})", true, kOk, Shape::Object},
        {"FinanceDeleteCategory", op([](auto& c) { return c.financeDeleteCategory(-7); }), "DELETE",
         "/finance/categories/-7", std::nullopt, true, kOk, Shape::Object},
        {"FinanceTransactionsAll", op([](auto& c) { return c.financeTransactions(std::nullopt, std::nullopt); }),
         "GET", "/finance/transactions", std::nullopt, true,
         listOf<Transaction>(R"({"id":5,"date":"10/03/2026","amount":-12.5,"category":"Food"})"), Shape::List},
        {"FinanceTransactionsFromOnly",
         op([](auto& c) { return c.financeTransactions(text("2026-03-01"), std::nullopt); }), "GET",
         "/finance/transactions?start_date=2026-03-01", std::nullopt, true, "[]", Shape::List},
        {"FinanceTransactionsRange",
         op([](auto& c) { return c.financeTransactions(text("2026-03-01"), text("2026-03-31")); }), "GET",
         "/finance/transactions?end_date=2026-03-31&start_date=2026-03-01", std::nullopt, true, "[]", Shape::List},
        {"FinanceCreateTransaction", op([newTransaction](auto& c) { return c.financeCreateTransaction(newTransaction); }),
         "POST", "/finance/transactions",
         R"({"date":"2026-03-10","amount":12.5,"description":"Lunch","description_cn":"午饭","category":"Food",
             "spender":"amy","note":"","reviewed":0,"currency":"AUD"})",
         true, R"({"ok":true,"id":77,"items_created":0})", Shape::Object},
        {"FinanceUpdateTransaction",
         op([reviewTransaction](auto& c) { return c.financeUpdateTransaction(5, reviewTransaction); }), "PUT",
         "/finance/transactions/5", R"({"reviewed":1,"note":"ok"})", true, kOk, Shape::Object},
        {"FinanceDeleteTransaction", op([](auto& c) { return c.financeDeleteTransaction(5); }), "DELETE",
         "/finance/transactions/5", std::nullopt, true, kOk, Shape::Object},
        {"FinanceTransactionItems", op([](auto& c) { return c.financeTransactionItems(12); }), "GET",
         "/finance/transactions/12/items", std::nullopt, true,
         R"({"items":[{"id":1,"transaction_id":12,"name":"面","amount":8.5,"amount_cents":850,"sort_order":0}]})",
         Shape::Object,
         R"([{"id":1,"transaction_id":12,"name":"面","amount":8.5,"amount_cents":850,"sort_order":0}])"},
        {"FinanceAddTransactionItemWithoutOrder",
         op([](auto& c) { return c.financeAddTransactionItem(12, text("面"), 8.5, std::nullopt); }), "POST",
         "/finance/transactions/12/items", R"({"name":"面","amount":8.5})", true, kOk, Shape::Object},
        {"FinanceAddTransactionItemWithOrder",
         op([](auto& c) { return c.financeAddTransactionItem(12, text("汤"), 4, 2); }), "POST",
         "/finance/transactions/12/items", R"({"name":"汤","amount":4,"sort_order":2})", true, kOk, Shape::Object},
        {"FinanceDeleteTransactionItem", op([](auto& c) { return c.financeDeleteTransactionItem(12, 3); }), "DELETE",
         "/finance/transactions/12/items/3", std::nullopt, true, kOk, Shape::Object},
        {"FinanceBudgets", op([](auto& c) { return c.financeBudgets(text("2026-03")); }), "GET",
         "/finance/budgets?month=2026-03", std::nullopt, true, R"({"Food":500,"Rent":1800.5})", Shape::BareBudgets},
        {"FinanceBudgetsEmptyMonthIsSent", op([](auto& c) { return c.financeBudgets(QString()); }), "GET",
         "/finance/budgets?month=", std::nullopt, true, "{}", Shape::BareBudgets},
        {"FinanceUpdateBudgets", op([budgets](auto& c) { return c.financeUpdateBudgets(budgets); }), "PUT",
         "/finance/budgets", R"({"month":"2026-03","budgets":{"Food":500}})", true, kOk, Shape::Object},
        {"FinanceGetFxRateSetting", op([](auto& c) { return c.financeGetFxRateSetting(); }), "GET",
         "/finance/settings/fx-rate", std::nullopt, true, R"({"manual":true,"rate":0.21})", Shape::Object},
        {"FinanceSetFxRateBackToAuto", op([](auto& c) { return c.financeSetFxRate(FxRateUpdateRequest{}); }), "PUT",
         "/finance/settings/fx-rate", "{}", true, R"({"manual":false})", Shape::Object},
        {"FinanceLatestFxRate", op([](auto& c) { return c.financeLatestFxRate(); }), "GET", "/finance/fx-rate/latest",
         std::nullopt, true, R"({"source":"none"})", Shape::Object},
        {"FinanceSetTursoConfig",
         op([](auto& c) { return c.financeSetTursoConfig(TursoConfigRequest{text("libsql://x"), text("s3cret")}); }),
         "POST", "/finance/config/turso", R"({"url":"libsql://x","token":"s3cret"})", true,
         R"({"ok":false,"message":"bad token"})", Shape::Object},
        {"FinanceVoiceText", op([](auto& c) { return c.financeVoiceText(text("午饭 12"), text("AUD"), QString()); }),
         "POST", "/finance/voice/text", R"({"text":"午饭 12","currency":"AUD","spender":""})", true,
         R"({"ok":true,"amount":12})", Shape::Map},
        {"FinanceSummary", op([](auto& c) { return c.financeSummary(QString()); }), "GET", "/finance/summary?month=",
         std::nullopt, true, R"({"total":1.5,"by":[1,"x",null]})", Shape::Map},
        {"FinanceMonths", op([](auto& c) { return c.financeMonths(); }), "GET", "/finance/months", std::nullopt, true,
         R"(["2026-02","2026-03"])", Shape::List},
        {"FinanceTrendWithoutMonth", op([](auto& c) { return c.financeTrend(text("month"), std::nullopt); }), "GET",
         "/finance/trend?granularity=month", std::nullopt, true, R"({"points":[]})", Shape::Map},
        {"FinanceTrendWithMonth", op([](auto& c) { return c.financeTrend(text("day"), text("2026-03")); }), "GET",
         "/finance/trend?granularity=day&month=2026-03", std::nullopt, true, "{}", Shape::Map},
        // pending imports and reconcile
        {"FinancePending", op([](auto& c) { return c.financePending(); }), "GET", "/finance/pending", std::nullopt,
         true, R"({"items":[{"id":4,"amount":-20.0,"origin":"reconcile_gap"}],"count":1})", Shape::Object},
        {"FinanceConfirmPending", op([confirm](auto& c) { return c.financeConfirmPending(4, confirm); }), "POST",
         "/finance/pending/4/confirm", R"({"category":"Food"})", true, kOk, Shape::Object},
        {"FinanceSkipPending", op([](auto& c) { return c.financeSkipPending(4); }), "POST", "/finance/pending/4/skip",
         "{}", true, kOk, Shape::Object},
        {"FinanceConfirmPendingBatch",
         op([](auto& c) { return c.financeConfirmPendingBatch(BatchIdsRequest{{4, 5}}); }), "POST",
         "/finance/pending/confirm-batch", R"({"ids":[4,5]})", true, kOk, Shape::Object},
        {"FinanceSkipPendingBatch", op([](auto& c) { return c.financeSkipPendingBatch(BatchIdsRequest{{}}); }), "POST",
         "/finance/pending/skip-batch", R"({"ids":[]})", true, kOk, Shape::Object},
        {"FinanceImport",
         op([](auto& c) { return c.financeImport("a,b\n", text("bill.csv"), text("amy"), text("CNY"), 5.0); }),
         "POST", "/finance/import", std::nullopt, true, R"({"inserted":3,"skipped":1,"pending_review":2})",
         Shape::Upload},
        {"FinanceReconcileMatch",
         op([](auto& c) { return c.financeReconcileMatch("x", text("bank.xlsx"), text("amy")); }), "POST",
         "/finance/reconcile/match", std::nullopt, true,
         sample<ReconcileMatchResponse>(R"({"total_csv_rows":9,"llm_calls":1})"), Shape::Upload},
        {"FinanceReconcileFixAmount",
         op([](auto& c) {
             // The values map to tx_id, bank_ref and new_amount in that order. The transaction id
             // sits in the body here, unlike the plain update that puts it in the path. The
             // negative amount must arrive as -12.75, neither rounded nor made positive. With so
             // few fields the request is built inside the lambda, so nothing needs capturing.
             return c.financeReconcileFixAmount(ReconcileFixAmountRequest{5, text("b-1"), -12.75});
         }),
         "POST", "/finance/reconcile/fix-amount", R"({"tx_id":5,"bank_ref":"b-1","new_amount":-12.75})", true,
         R"({"ok":true,"tx_id":5,"new_amount":-12.75})", Shape::Object},
        {"FinanceReconcileCreateFromBank",
         op([](auto& c) {
             // Nine positional values, matching the nine keys of the expected body in order. The
             // two empty QStrings stand for description_cn and note, and both must be sent as ""
             // since they are plain strings and not optionals. The bank reference "b-2" comes back
             // in the reply beside the new id 90, so the reply links the bank row to the
             // transaction made from it.
             return c.financeReconcileCreateFromBank(ReconcileCreateFromBankRequest{
                 text("b-2"), text("2026-03-02"), -3, text("AUD"), text("COFFEE"), QString(), text("Food"),
                 text("amy"), QString()});
         }),
         "POST", "/finance/reconcile/create-from-bank",
         R"({"bank_ref":"b-2","date":"2026-03-02","amount":-3,"currency":"AUD","description":"COFFEE",
             "description_cn":"","category":"Food","spender":"amy","note":""})",
         true, R"({"ok":true,"id":90,"bank_ref":"b-2"})", Shape::Object},
        {"FinanceReconcileIgnore", op([ignore](auto& c) { return c.financeReconcileIgnore(ignore); }), "POST",
         "/finance/reconcile/ignore",
         R"({"items":[{"bank_ref":"b-1","date":"2026-03-01","amount":-4.5,"currency":"AUD","description":"FEE"}],
             "reason":"对账时手动忽略"})",
         true, R"({"ok":true,"ignored":1})", Shape::Object},
        {"FinanceReconcileUnignore", op([ignore](auto& c) { return c.financeReconcileUnignore(ignore); }), "POST",
         "/finance/reconcile/unignore",
         R"({"items":[{"bank_ref":"b-1","date":"2026-03-01","amount":-4.5,"currency":"AUD","description":"FEE"}],
             "reason":"对账时手动忽略"})",
         true, R"({"ok":true,"removed":1})", Shape::Object},
        {"FinanceReconcileRules", op([](auto& c) { return c.financeReconcileRules(); }), "GET",
         "/finance/reconcile/rules", std::nullopt, true,
         R"({"items":[{"id":2,"pattern":"FEE","match_type":"contains","reason":"bank fee"}]})", Shape::Object},
        {"FinanceReconcileAddRule",
         op([](auto& c) {
             // Three strings in a row: pattern, match_type, reason. The compiler cannot notice a
             // mix-up, so each has a different value and the body comparison catches it. The
             // rule's id is not part of the request; the delete row addresses a rule by id in the
             // path.
             return c.financeReconcileAddRule(CreateReconcileRuleRequest{text("FEE"), text("contains"), text("x")});
         }),
         "POST", "/finance/reconcile/rules", R"({"pattern":"FEE","match_type":"contains","reason":"x"})", true, kOk,
         Shape::Object},
        {"FinanceReconcileDeleteRule", op([](auto& c) { return c.financeReconcileDeleteRule(2); }), "DELETE",
         "/finance/reconcile/rules/2", std::nullopt, true, kOk, Shape::Object},
        // accounts and assets
        {"FinanceAccounts", op([](auto& c) { return c.financeAccounts(false); }), "GET", "/finance/accounts",
         std::nullopt, true, listOf<Account>(R"({"id":1,"name":"Everyday","system_balance":120.5})"), Shape::List},
        {"FinanceAccountsArchived", op([](auto& c) { return c.financeAccounts(true); }), "GET",
         "/finance/accounts?include_archived=true", std::nullopt, true, "[]", Shape::List},
        {"FinanceAccount", op([](auto& c) { return c.financeAccount(3); }), "GET", "/finance/accounts/3", std::nullopt,
         true, sample<Account>(R"({"id":3,"name":"Saver"})"), Shape::Object},
        {"FinanceCreateAccount",
         op([](auto& c) {
             // Seven strings by position: name, kind, currency, owner, icon, color and
             // capture_hint. The last is empty and still has to appear as "capture_hint":"".
             // Compare the reorder row, where fields that were not set are missing altogether.
             return c.financeCreateAccount(CreateAccountRequest{text("Saver"), text("bank"), text("AUD"), text("amy"),
                                                                text("banknote"), text("#00AA00"), QString()});
         }),
         "POST", "/finance/accounts",
         R"({"name":"Saver","kind":"bank","currency":"AUD","owner":"amy","icon":"banknote","color":"#00AA00",
             "capture_hint":""})",
         true, kCreated, Shape::Object},
        {"FinanceUpdateAccountReorder", op([reorder](auto& c) { return c.financeUpdateAccount(3, reorder); }), "PUT",
         "/finance/accounts/3", R"({"sort_order":2})", true, R"({"ok":true})", Shape::Object},
        {"FinanceArchiveAccount", op([](auto& c) { return c.financeArchiveAccount(7); }), "DELETE",
         "/finance/accounts/7", std::nullopt, true, kOk, Shape::Object},
        {"FinanceDeleteAccount", op([](auto& c) { return c.financeDeleteAccount(7); }), "DELETE",
         "/finance/accounts/7", std::nullopt, true, kOk, Shape::Object},
        {"FinanceAccountSnapshots", op([](auto& c) { return c.financeAccountSnapshots(5); }), "GET",
         "/finance/accounts/5/snapshots", std::nullopt, true, listOf<BalanceSnapshot>(R"({"id":1,"balance":10.5})"),
         Shape::List},
        {"FinanceReportBalance",
         op([](auto& c) {
             // The first argument is the account and goes into the path, giving
             // /finance/accounts/-5/snapshots; the negative id checks that the minus sign is kept.
             // The balance, date, source and empty note form the body, which does not repeat the
             // account id.
             return c.financeReportBalance(
                 -5, ReportBalanceRequest{1234.5, text("2026-03-10"), text("manual"), QString()});
         }),
         "POST", "/finance/accounts/-5/snapshots",
         R"({"balance":1234.5,"as_of_date":"2026-03-10","source":"manual","note":""})", true, kCreated,
         Shape::Object},
        {"FinancePhysicalAssetsDefault", op([](auto& c) { return c.financePhysicalAssets(false, true); }), "GET",
         "/finance/physical-assets", std::nullopt, true,
         listOf<PhysicalAsset>(R"({"id":4,"name":"单车","status":"in_use"})"), Shape::List},
        {"FinancePhysicalAssetsArchived", op([](auto& c) { return c.financePhysicalAssets(true, true); }), "GET",
         "/finance/physical-assets?include_archived=true", std::nullopt, true, "[]", Shape::List},
        {"FinancePhysicalAssetsNoDisposed", op([](auto& c) { return c.financePhysicalAssets(false, false); }), "GET",
         "/finance/physical-assets?include_disposed=false", std::nullopt, true, "[]", Shape::List},
        {"FinancePhysicalAssetsBothFlags", op([](auto& c) { return c.financePhysicalAssets(true, false); }), "GET",
         "/finance/physical-assets?include_archived=true&include_disposed=false", std::nullopt, true, "[]",
         Shape::List},
        {"FinanceCreatePhysicalAsset", op([newAsset](auto& c) { return c.financeCreatePhysicalAsset(newAsset); }),
         "POST", "/finance/physical-assets",
         R"({"name":"单车","category":"vehicle","purchase_price":900,"valuation":600,"currency":"AUD",
             "location":"garage","status":"in_use","note":""})",
         true, kCreated, Shape::Object},
        {"FinanceUpdatePhysicalAsset", op([revalue](auto& c) { return c.financeUpdatePhysicalAsset(4, revalue); }),
         "PUT", "/finance/physical-assets/4", R"({"valuation":550})", true, kOk, Shape::Object},
        {"FinanceArchivePhysicalAsset", op([](auto& c) { return c.financeArchivePhysicalAsset(4); }), "DELETE",
         "/finance/physical-assets/4", std::nullopt, true, kOk, Shape::Object},
        {"FinanceAddAssetImage",
         op([](auto& c) {
             // The content is raw bytes: 0xFF, 0xD8 and the letters jpeg, six in total. 0xFF can
             // never occur in valid UTF-8, so passing the data through a text conversion would
             // damage it. A hex escape swallows as many hex digits as follow it; it ends here
             // because j is not one, but a letter from a to f in that place would be absorbed into
             // the escape.
             return c.financeAddAssetImage(4, "\xff\xd8jpeg", text("upload.jpg"), text("image/jpeg"), text("photo"));
         }),
         "POST", "/finance/physical-assets/4/images", std::nullopt, true,
         R"({"id":6,"asset_id":4,"url":"/photos/6.jpg","kind":"photo","sort_order":0})", Shape::Upload},
        {"FinanceDeleteAssetImage", op([](auto& c) { return c.financeDeleteAssetImage(12, 3); }), "DELETE",
         "/finance/physical-assets/12/images/3", std::nullopt, true, kOk, Shape::Object},
        {"FinanceFinancialAssets", op([](auto& c) { return c.financeFinancialAssets(); }), "GET",
         "/finance/financial-assets", std::nullopt, true, R"({"value":5000,"currency":"AUD","updated":"2026-03-01"})",
         Shape::Object},
        {"FinanceSetFinancialAssets",
         op([](auto& c) { return c.financeSetFinancialAssets(FinancialAssetsRequest{5100, text("AUD"), std::nullopt}); }),
         "PUT", "/finance/financial-assets", R"({"value":5100,"currency":"AUD"})", true, kOk, Shape::Object},
        {"FinanceNetWorth", op([](auto& c) { return c.financeNetWorth(); }), "GET", "/finance/net-worth", std::nullopt,
         true, R"({"net_worth_aud":1,"cash_aud":2,"financial_aud":3,"physical_aud":4,"fx_cny_aud":0.21})",
         Shape::Object},
        {"FinanceCashFlow", op([](auto& c) { return c.financeCashFlow(text("2026-03")); }), "GET",
         "/finance/cash-flow?month=2026-03", std::nullopt, true,
         R"({"month":"2026-03","inflow":10,"outflow":4,"net":6})", Shape::Object},
        {"FinanceSettleAccount",
         op([](auto& c) { return c.financeSettleAccount(3, SettleRequest{-12.5, text("AUD"), text("gap")}); }), "POST",
         "/finance/accounts/3/settle", R"({"gap_amount":-12.5,"currency":"AUD","note":"gap"})", true,
         R"({"ok":true,"transaction_id":88})", Shape::Object},
        {"FinanceGapToReview", op([gap](auto& c) { return c.financeGapToReview(3, gap); }), "POST",
         "/finance/accounts/3/gap-to-review", R"({"gap_amount":-12.5,"currency":"AUD","note":""})", true,
         R"({"ok":true,"pending_id":14})", Shape::Object},
        {"FinanceResolveGap", op([](auto& c) { return c.financeResolveGap(9, ResolveGapRequest{text("import_csv")}); }),
         "POST", "/finance/pending/9/resolve-gap", R"({"action":"import_csv"})", true,
         R"({"ok":true,"action":"import_csv","redirect_account_id":3})", Shape::Object},
        {"FinanceTransfer", op([transfer](auto& c) { return c.financeTransfer(transfer); }), "POST",
         "/finance/accounts/transfer", R"({"from_account_id":1,"to_account_id":2,"from_amount":100})", true,
         R"({"ok":true,"transfer_group_id":"tg-1","from_tx_id":10,"to_tx_id":11,"from_balance":5,"to_balance":105})",
         Shape::Object},
        {"FinanceFXRate", op([](auto& c) { return c.financeFXRate(text("CNY"), text("AUD"), std::nullopt); }), "GET",
         "/finance/fx/rate?from=CNY&to=AUD", std::nullopt, true,
         R"({"from":"CNY","to":"AUD","date":"2026-03-10","rate":0.212})", Shape::Object},
        {"FinanceFXRateOnADay", op([](auto& c) { return c.financeFXRate(text("CNY"), text("AUD"), text("2026-03-01")); }),
         "GET", "/finance/fx/rate?date=2026-03-01&from=CNY&to=AUD", std::nullopt, true,
         R"({"from":"CNY","to":"AUD","date":"2026-03-01","rate":0.21})", Shape::Object},
    };
}

} // namespace kovalt::test
