// SPDX-License-Identifier: MIT
// What the stand-in refuses, seen through the client: a bad token is unauthorized everywhere, an
// unknown id is not found, and a malformed body is a clear 4xx with detail that stores nothing.
#include "tests/standin/StandinClientFixture.h"

#include <functional>

namespace kovalt::standin::test {
namespace {

// Wraps client operations as deferred attempts that are expected to fail and give back the error,
// so calls with different result types fit into one table. Each test builds such a table, runs it
// in a loop and checks the kind of error and its detail. The three tables differ in what is wrong:
// the token, the id or the body. The last one also reads the affected data before and after each
// attempt, to show that a refusal left it alone.
class ClientRefusalTest : public StandinClientFixture {
protected:
    //! The error of an operation whose result type does not matter here.
    using Attempt = std::function<OrvaneAPIError()>;
    // Accepts a callable that takes the client and starts one operation. Its result type
    // disappears here, because failure gives back an OrvaneAPIError whatever the operation would
    // have returned.
    template <class Operation>
    Attempt attempt(Operation operation)
    {
        // The operation is copied because the attempt runs long after this call has ended. The
        // fixture is captured by pointer, so an attempt must not outlive its test.
        return [this, operation] { return failure(operation(*client)); };
    }
};

// The day used by the requests of this file. It has static storage, so lambdas with an empty
// capture list can use it too.
const QString kRefusalToday = QStringLiteral("2025-03-12");

// Covers reads, writes and an upload from several domains, so a route that skipped the token check
// would stand out by name.
TEST_F(ClientRefusalTest, ABadTokenIsUnauthorizedInEveryDomain)
{
    // Stores an account with a made-up token. The loop expects refusals to name "ghost", so the
    // requests that follow must go out under this entry and not under the owner's. The await makes
    // sure it is stored before the first attempt.
    kovalt::test::await(credentials.storeUser(QStringLiteral("ghost"), QStringLiteral("not-a-token"), QStringLiteral("Ghost"), true));
    // The lambdas capture nothing: the client arrives as a parameter when the case runs, after the
    // bad token is in place.
    const struct {
        const char* name;
        Attempt run;
    } cases[] = {
        {"me", attempt([](OrvaneAPIClient& c) { return c.me(); })},
        {"listPending", attempt([](OrvaneAPIClient& c) { return c.listPending(QStringLiteral("pending"), std::nullopt); })},
        {"financeTransactions", attempt([](OrvaneAPIClient& c) { return c.financeTransactions(std::nullopt, std::nullopt); })},
        {"financeCreateTransaction", attempt([](OrvaneAPIClient& c) {
             // Filled in with ordinary values, so the token is what is left to refuse and not the
             // body.
             return c.financeCreateTransaction(CreateTransactionRequest{kRefusalToday, 1, QStringLiteral("x"), QStringLiteral("x"),
                                                                        QStringLiteral("餐饮"), QStringLiteral("Arvel"), QString(), 1,
                                                                        QStringLiteral("AUD"), std::nullopt});
         })},
        {"financeImport", attempt([](OrvaneAPIClient& c) {
             // The upload too carries a header, one row and a known currency, for the same reason.
             return c.financeImport("Date,Amount,Description\n2025-03-12,-1,X\n", QStringLiteral("s.csv"), QStringLiteral("Arvel"),
                                    QStringLiteral("AUD"), std::nullopt);
         })},
        {"financeNetWorth", attempt([](OrvaneAPIClient& c) { return c.financeNetWorth(); })},
        {"timeCurrent", attempt([](OrvaneAPIClient& c) { return c.timeCurrent(); })},
        {"timeAnalysis", attempt([](OrvaneAPIClient& c) { return c.timeAnalysis(kRefusalToday, kRefusalToday); })},
        {"bodyOverview", attempt([](OrvaneAPIClient& c) { return c.bodyOverview(kRefusalToday); })},
        {"bodyDietDashboard", attempt([](OrvaneAPIClient& c) { return c.bodyDietDashboard(kRefusalToday); })},
        {"ddlList", attempt([](OrvaneAPIClient& c) { return c.ddlList(); })},
        {"mailList", attempt([](OrvaneAPIClient& c) { return c.mailList(1, std::nullopt, false); })},
        {"reportsList", attempt([](OrvaneAPIClient& c) { return c.reportsList(std::nullopt, 100); })},
        {"reportHTML", attempt([](OrvaneAPIClient& c) { return c.reportHTML(QStringLiteral("daily"), QStringLiteral("2025-03-11")); })},
        {"serversOverview", attempt([](OrvaneAPIClient& c) { return c.serversOverview(); })},
        {"assetsList", attempt([](OrvaneAPIClient& c) { return c.assetsList(); })},
        {"chatSessions", attempt([](OrvaneAPIClient& c) { return c.chatSessions(); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The attempt gives back the error as a value, so no try block is needed here and the loop
        // reaches the remaining cases.
        const OrvaneAPIError e = c.run();
        // The kind must be the same for reads, writes and the upload, so a caller can handle a bad
        // token in one place.
        EXPECT_EQ(e.kind(), Kind::Unauthorized);
        EXPECT_EQ(e.tokenAccount(), QStringLiteral("ghost")) << "the refusal names the account whose token it was";
        EXPECT_FALSE(e.detail().value_or(QString()).isEmpty());
    }
    // Still sent as "ghost": the same bad token that was refused above does not stop the health
    // check.
    EXPECT_EQ(run(client->health()).at(QStringLiteral("status")), QStringLiteral("ok")) << "health needs no token";
}

// Looks up things that do not exist, by numeric id, by text id and by page path, and expects the
// same kind of answer for each form.
TEST_F(ClientRefusalTest, UnknownIdsAreNotFoundWithDetail)
{
    // Must stay an id that the demo data does not use. Being constexpr and only read by value, it
    // can be used in the lambdas below without being captured.
    constexpr std::int64_t none = 987654;
    // Many update requests are left empty on purpose: the expected answer is still NotFound, so
    // the unknown id has to decide the outcome and not the empty body.
    const struct {
        const char* name;
        Attempt run;
    } cases[] = {
        {"getPending", attempt([](OrvaneAPIClient& c) { return c.getPending(QStringLiteral("p-unknown")); })},
        {"commitPending", attempt([](OrvaneAPIClient& c) { return c.commitPending(QStringLiteral("p-unknown")); })},
        {"financeUpdateTransaction", attempt([](OrvaneAPIClient& c) { return c.financeUpdateTransaction(none, UpdateTransactionRequest{}); })},
        {"financeAddTransactionItem",
         attempt([](OrvaneAPIClient& c) { return c.financeAddTransactionItem(none, QStringLiteral("x"), 1, std::nullopt); })},
        {"financeConfirmPending", attempt([](OrvaneAPIClient& c) { return c.financeConfirmPending(none, {}); })},
        {"financeSkipPending", attempt([](OrvaneAPIClient& c) { return c.financeSkipPending(none); })},
        {"financeResolveGap", attempt([](OrvaneAPIClient& c) { return c.financeResolveGap(none, ResolveGapRequest{QStringLiteral("ignore")}); })},
        {"financeReconcileFixAmount",
         attempt([](OrvaneAPIClient& c) { return c.financeReconcileFixAmount(ReconcileFixAmountRequest{none, QStringLiteral("R"), 1}); })},
        {"financeAccount", attempt([](OrvaneAPIClient& c) { return c.financeAccount(none); })},
        {"financeAccountSnapshots", attempt([](OrvaneAPIClient& c) { return c.financeAccountSnapshots(none); })},
        {"financeArchiveAccount", attempt([](OrvaneAPIClient& c) { return c.financeArchiveAccount(none); })},
        {"financeAddAssetImage", attempt([](OrvaneAPIClient& c) {
             // The hex escape ends after 89 because P is not a hex digit, so the literal is that
             // one byte followed by the letters PNG. This is only the beginning of an image, which
             // is enough because the asset id is what must be refused.
             return c.financeAddAssetImage(none, "\x89PNG", QStringLiteral("upload.png"), QStringLiteral("image/png"), QStringLiteral("photo"));
         })},
        {"timeUpdateEntry", attempt([](OrvaneAPIClient& c) { return c.timeUpdateEntry(none, TimeEntryUpdateRequest{}); })},
        {"timeUpdateCategory", attempt([](OrvaneAPIClient& c) { return c.timeUpdateCategory(none, TimeCategoryUpdateRequest{}); })},
        {"bodyUpdateDiet", attempt([](OrvaneAPIClient& c) { return c.bodyUpdateDiet(none, UpdateDietRequest{}); })},
        {"bodyUpdateFitness", attempt([](OrvaneAPIClient& c) { return c.bodyUpdateFitness(none, UpdateFitnessRequest{}); })},
        {"bodyUpdateDietTemplate", attempt([](OrvaneAPIClient& c) {
             // The id is given twice, as an argument and inside the body. Both are the same, so a
             // mismatch between them cannot be the cause of the refusal.
             DietMealTemplate t;
             t.id = QStringLiteral("no-such-template");
             return c.bodyUpdateDietTemplate(t.id, DietMealTemplateRequest{t});
         })},
        {"ddlUpdate", attempt([](OrvaneAPIClient& c) { return c.ddlUpdate(QStringLiteral("manual-unknown"), DDLUpdateRequest{}); })},
        {"mailSetAd", attempt([](OrvaneAPIClient& c) { return c.mailSetAd(none, true); })},
        {"asset", attempt([](OrvaneAPIClient& c) { return c.asset(QStringLiteral("no/such/page")); })},
        {"chatClearMessages", attempt([](OrvaneAPIClient& c) { return c.chatClearMessages(QStringLiteral("NO-SUCH-CHAT")); })},
        {"removeRelation", attempt([](OrvaneAPIClient& c) { return c.removeRelation(none); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OrvaneAPIError e = c.run();
        // An unknown id has its own kind, apart from the ClientError that the next test expects
        // for a malformed body.
        EXPECT_EQ(e.kind(), Kind::NotFound);
        // A missing detail is treated as an empty one, so both fail the check.
        EXPECT_FALSE(e.detail().value_or(QString()).isEmpty());
    }
}

// Pairs each bad request with a reading of the data it would have changed. The request is
// otherwise ordinary, so that the refusal can be put down to the fault in the case name.
TEST_F(ClientRefusalTest, MalformedRequestsAreRefusedWithDetailAndStoreNothing)
{
    // A real account, so that the balance and transfer cases are refused for their own fault and
    // not for an unknown id.
    const std::int64_t account = run(client->financeAccounts(false)).front().id;
    // What each refused request would have changed, read back through the client.
    const auto transactions = [this] { return run(client->financeTransactions(std::nullopt, std::nullopt)).size(); };
    // Archived accounts are included, so a new account would raise the count whether archived or
    // not.
    const auto accounts = [this] { return run(client->financeAccounts(true)).size(); };
    // Captures the account id by value and reads the snapshots of that account only, the one the
    // bad balance report is aimed at.
    const auto snapshots = [this, account] { return run(client->financeAccountSnapshots(account)).size(); };
    // Both flags are set so that neither filter can hide a newly stored asset.
    const auto assets = [this] { return run(client->financePhysicalAssets(true, true)).size(); };
    const auto reviewRows = [this] { return std::size_t(run(client->financePending()).count); };
    const auto rules = [this] { return run(client->financeReconcileRules()).items.size(); };
    // Counts the budgets of 2025-03, for the case with an unreadable month as well: that request
    // must not end up in this month either.
    const auto budgets = [this] { return run(client->financeBudgets(QStringLiteral("2025-03"))).budgets.size(); };
    // The limit has to stay above the number of stored entries; at the limit, an added entry would
    // no longer change the size. The same holds for the metrics and workouts below.
    const auto entries = [this] { return run(client->timeList(std::nullopt, 5000, std::nullopt)).size(); };
    // Looks only at the day that the meal builder writes to.
    const auto meals = [this] { return run(client->bodyDiet(kRefusalToday)).entries.size(); };
    const auto metrics = [this] { return run(client->bodyMetrics(std::nullopt, std::nullopt, std::nullopt, 5000)).size(); };
    const auto workouts = [this] { return run(client->bodyFitness(std::nullopt, std::nullopt, 5000)).size(); };
    const auto deadlines = [this] { return run(client->ddlList()).size(); };
    // Saving targets replaces values instead of adding a record, so the value itself is compared
    // here and not a count. The conversion drops a fraction, so only a change in the whole number
    // shows.
    const auto target = [this] { return std::size_t(run(client->bodyTargets()).calorie_target_kcal); };

    // The single item costs 9.5, the same as the transaction, so the parts add up to the total and
    // only the date or currency passed in can be wrong.
    const auto expense = [](QString date, QString currency) {
        return CreateTransactionRequest{std::move(date), 9.5, QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("餐饮"),
                                        QStringLiteral("Arvel"), QString(), 1, std::move(currency),
                                        std::vector<CreateTransactionItem>{{QStringLiteral("a"), 9.5, std::nullopt}}};
    };
    // Name and currency are the two values under test; each case spoils one and passes a usable
    // other.
    const auto wallet = [](QString name, QString currency) {
        return CreateAccountRequest{std::move(name), QStringLiteral("wallet"), std::move(currency), QStringLiteral("Arvel"),
                                    QString(), QStringLiteral("#6366F1"), QStringLiteral("manual")};
    };
    // The end is fixed at 10:00. A start of 09:00 therefore makes a valid hour and leaves the
    // activity as the fault, while 25:00 is itself the fault.
    const auto manual = [](QString start, QString activity) {
        return TimeManualRequest{kRefusalToday, std::move(start), QStringLiteral("10:00"), std::move(activity), std::nullopt,
                                 QStringLiteral("manual"), std::nullopt};
    };
    // Takes the meal and its calories: "brunch" comes with an acceptable 300, and the -1 comes
    // with the known meal "lunch".
    const auto meal = [](QString name, double kcal) {
        return CreateDietRequest{kRefusalToday, std::move(name), QStringLiteral("面"), std::nullopt, kcal, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    };
    // Only the date varies, so a good and a bad item in one batch differ in nothing else.
    const auto metric = [](QString date) {
        return MetricBatchItem{std::move(date), QStringLiteral("steps"), 100, QStringLiteral("步"), std::nullopt, std::nullopt};
    };
    // Sets just the title and the due date; the remaining fields keep the defaults of the request
    // type.
    const auto deadline = [](QString title, QString due) {
        DDLCreateRequest d;
        d.title = std::move(title);
        d.due_at = std::move(due);
        return d;
    };
    // Cases that use a builder or the account id capture by copy, so they hold what they need
    // themselves; the others capture nothing.
    const struct {
        const char* name;
        Attempt run;
        // Reads the data that the request would have touched. It is called twice per case, so it
        // must not change anything itself.
        std::function<std::size_t()> stored;
    } cases[] = {
        {"unreadable transaction date", attempt([=](OrvaneAPIClient& c) { return c.financeCreateTransaction(expense(QStringLiteral("2025/03/12"), QStringLiteral("AUD"))); }), transactions},
        {"unknown transaction currency", attempt([=](OrvaneAPIClient& c) { return c.financeCreateTransaction(expense(kRefusalToday, QStringLiteral("XYZ"))); }), transactions},
        {"blank account name", attempt([=](OrvaneAPIClient& c) { return c.financeCreateAccount(wallet(QStringLiteral("  "), QStringLiteral("AUD"))); }), accounts},
        {"unknown account currency", attempt([=](OrvaneAPIClient& c) { return c.financeCreateAccount(wallet(QStringLiteral("钱包"), QStringLiteral("XYZ"))); }), accounts},
        {"unreadable balance date", attempt([=](OrvaneAPIClient& c) {
             // The date has the day first, unlike the yyyy-MM-dd form used in the accepted
             // requests; amount and source are ordinary.
             return c.financeReportBalance(account, ReportBalanceRequest{10, QStringLiteral("12/03/2025"), QStringLiteral("manual"), QString()});
         }), snapshots},
        {"transfer to the same account", attempt([=](OrvaneAPIClient& c) {
             // Both ends are the same existing account and the amount is positive, so the refusal
             // concerns the pair. The transaction count is watched because a transfer that went
             // through could leave entries there.
             AccountTransferRequest t;
             t.from_account_id = account;
             t.to_account_id = account;
             t.from_amount = 5;
             return c.financeTransfer(t);
         }), transactions},
        {"unknown asset status", attempt([](OrvaneAPIClient& c) {
             // "broken" is the only unusual value; the prices, the currency and the category are
             // plausible.
             return c.financeCreatePhysicalAsset(CreatePhysicalAssetRequest{QStringLiteral("灯"), QStringLiteral("家具"), 10, 5,
                                                                            QStringLiteral("AUD"), QString(), QStringLiteral("broken"),
                                                                            std::nullopt, std::nullopt, std::nullopt, std::nullopt, QString()});
         }), assets},
        {"statement in an unknown currency", attempt([](OrvaneAPIClient& c) {
             // The text has a header and one readable row, so the currency is what must be
             // refused, and the row must not turn up among those waiting for review.
             return c.financeImport("Date,Amount,Description\n2025-03-11,-4.5,SHOP\n", QStringLiteral("s.csv"), QStringLiteral("Arvel"),
                                    QStringLiteral("XYZ"), std::nullopt);
         }), reviewRows},
        {"statement without rows", attempt([](OrvaneAPIClient& c) {
             // The currency is a known one here, unlike in the case above, which leaves the
             // missing rows as the fault.
             return c.financeImport("", QStringLiteral("s.csv"), QStringLiteral("Arvel"), QStringLiteral("AUD"), std::nullopt);
         }), reviewRows},
        {"unknown rule match type", attempt([](OrvaneAPIClient& c) {
             return c.financeReconcileAddRule(CreateReconcileRuleRequest{QStringLiteral("X"), QStringLiteral("regex"), QString()});
         }), rules},
        {"budget month not yyyy-MM", attempt([](OrvaneAPIClient& c) {
             // The category is a new one, so a stored budget would show as an additional entry and
             // not as a changed amount that the count would miss.
             return c.financeUpdateBudgets(BudgetUpdateRequest{QStringLiteral("March"), {{QStringLiteral("新分类"), 1}}});
         }), budgets},
        {"negative budget", attempt([](OrvaneAPIClient& c) {
             // The month is well formed this time and the category is new again, so the amount of
             // -1 is the only fault.
             return c.financeUpdateBudgets(BudgetUpdateRequest{QStringLiteral("2025-03"), {{QStringLiteral("新分类"), -1}}});
         }), budgets},
        {"clock time out of range", attempt([=](OrvaneAPIClient& c) { return c.timeManual(manual(QStringLiteral("25:00"), QStringLiteral("x"))); }), entries},
        {"blank activity", attempt([=](OrvaneAPIClient& c) { return c.timeManual(manual(QStringLiteral("09:00"), QStringLiteral(" "))); }), entries},
        {"unknown meal", attempt([=](OrvaneAPIClient& c) { return c.bodyCreateDiet(meal(QStringLiteral("brunch"), 300)); }), meals},
        {"negative calories", attempt([=](OrvaneAPIClient& c) { return c.bodyCreateDiet(meal(QStringLiteral("lunch"), -1)); }), meals},
        {"one bad metric in a batch", attempt([=](OrvaneAPIClient& c) {
             // The first item is valid and only the second has a bad date. The count must still
             // stay the same, so the batch is refused as a whole and its good part is not kept.
             return c.bodyBatchMetrics(MetricBatchRequest{{metric(kRefusalToday), metric(QStringLiteral("today"))}});
         }), metrics},
        {"workout without time", attempt([](OrvaneAPIClient& c) {
             // The 0 after the activity name is the fault; date and activity are valid.
             return c.bodyCreateFitness(CreateFitnessRequest{kRefusalToday, QStringLiteral("跑步"), 0, std::nullopt, std::nullopt,
                                                             std::nullopt, std::nullopt, std::nullopt});
         }), workouts},
        {"negative target", attempt([](OrvaneAPIClient& c) {
             // One value is -1 among others that are not negative. The refusal must cover the
             // whole request, so the calorie target read back may not move either.
             return c.bodySaveTargets(SaveTargetsRequest{2500, 100, 200, 60, std::nullopt, -1, 30});
         }), target},
        {"unreadable deadline", attempt([=](OrvaneAPIClient& c) { return c.ddlCreate(deadline(QStringLiteral("交作业"), QStringLiteral("next week"))); }), deadlines},
        {"blank deadline title", attempt([=](OrvaneAPIClient& c) { return c.ddlCreate(deadline(QStringLiteral(""), QStringLiteral("2025-03-20"))); }), deadlines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be read before the attempt. It is taken anew for each case, so a change left by one
        // case is not blamed on the next.
        const std::size_t before = c.stored();
        const OrvaneAPIError e = c.run();
        EXPECT_EQ(e.kind(), Kind::ClientError);
        // The status is checked as well as the kind, so another 4xx answer would fail even if it
        // were of the same kind.
        EXPECT_EQ(e.statusCode(), 422);
        // Trimmed first, so a detail of nothing but spaces does not pass as an explanation.
        EXPECT_FALSE(e.detail().value_or(QString()).trimmed().isEmpty());
        EXPECT_EQ(c.stored(), before) << "a refused request stored something";
    }
}

} // namespace
} // namespace kovalt::standin::test
