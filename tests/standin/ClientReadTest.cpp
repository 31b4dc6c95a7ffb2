// SPDX-License-Identifier: MIT
// Every read operation of the client against the stand-in's demo data: each reply must decode into
// the client's strict record and hold something.
#include "tests/standin/StandinClientFixture.h"

#include <functional>

namespace kovalt::standin::test {
namespace {

using ClientReadTest = StandinClientFixture;

// Chosen over the general overload below for vectors, because it is the more specialised template.
// An empty list gives 0, which the loop at the end of the test reports as a failure.
template <class T>
std::size_t held(const std::vector<T>& list)
{
    return list.size();
}

// For a result that is not a vector, decoding is itself the proof: run has already returned a
// record, so it counts as one. A list inside such a record is not looked at, which is why some
// cases count an inner list themselves.
template <class T>
std::size_t held(const T&)
{
    return 1;
}

// Builds a table of deferred reads first and sends them one by one in the loop at the end, so a
// failing operation is reported under its own name and the rest still run.
TEST_F(ClientReadTest, EveryReadDecodesIntoItsRecord)
{
    using Read = std::function<std::size_t()>;
    // Each read awaits one operation and gives the number of records it decoded.
    const auto read = [this](auto operation) -> Read {
        // The operation is captured by copy because the inner lambda outlives this call; a
        // reference to the parameter would dangle by the time the loop runs it. The client is
        // reached through the fixture when the case runs.
        return [this, operation] { return held(run(operation(*client))); };
    };
    // Fetched when a case runs, not while the table is built, so a failing account list is
    // reported inside that case. It needs at least one account in the list without archived ones,
    // since front() of an empty vector is undefined.
    const auto firstAccount = [this] { return run(client->financeAccounts(false)).front().id; };
    // Cases made with read count a vector's elements, or 1 for another record. Where a record
    // wraps a list that must not be empty, the case counts that list itself: the budgets of
    // 2025-03 must hold something, while the budgets of no month only have to decode. The same
    // split applies to the diet of 2025-03-11 and the diet of today.
    const struct {
        // Names the operation in the trace and in failure messages; variants of one operation
        // carry a suffix to tell them apart.
        const char* name;
        // Sends the request when called and gives a count, where 0 means the reply decoded but
        // held nothing.
        Read run;
    } cases[] = {
        {"health", read([](OrvaneAPIClient& c) { return c.health(); })},
        {"me", read([](OrvaneAPIClient& c) { return c.me(); })},
        {"listPending", read([](OrvaneAPIClient& c) { return c.listPending(QStringLiteral("pending"), std::nullopt); })},
        {"listPending of a domain",
         read([](OrvaneAPIClient& c) { return c.listPending(QStringLiteral("pending"), QStringLiteral("finance")); })},
        {"fxLive", read([](OrvaneAPIClient& c) { return c.fxLive(QStringLiteral("AUD"), QStringLiteral("CNY")); })},
        {"financeCategories", read([](OrvaneAPIClient& c) { return c.financeCategories(); })},
        {"financeTransactions", read([](OrvaneAPIClient& c) { return c.financeTransactions(std::nullopt, std::nullopt); })},
        {"financeTransactions of a range", read([](OrvaneAPIClient& c) {
             return c.financeTransactions(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-12"));
         })},
        {"financeTransactionItems",
         [this] {
             // Items belong to a transaction, so one that has some must be found first; a fixed id
             // would tie the test to the numbering of the demo data.
             const std::vector<Transaction> all = run(client->financeTransactions(std::nullopt, std::nullopt));
             // A missing items_count is taken as 0, so such transactions are passed over.
             const auto split = std::find_if(all.begin(), all.end(), [](const Transaction& tx) { return tx.items_count.value_or(0) > 0; });
             // With no split transaction the case gives 0 and fails as "decoded nothing", instead
             // of dereferencing the end iterator.
             if (split == all.end())
                 return std::size_t(0);
             return held(run(client->financeTransactionItems(split->id)));
         }},
        {"financeBudgets", [this] { return run(client->financeBudgets(QStringLiteral("2025-03"))).budgets.size(); }},
        {"financeBudgets of no month", read([](OrvaneAPIClient& c) { return c.financeBudgets(QString()); })},
        {"financeGetFxRateSetting", read([](OrvaneAPIClient& c) { return c.financeGetFxRateSetting(); })},
        {"financeLatestFxRate", read([](OrvaneAPIClient& c) { return c.financeLatestFxRate(); })},
        {"financeSummary", [this] { return run(client->financeSummary(QStringLiteral("2025-03"))).size(); }},
        {"financeMonths", read([](OrvaneAPIClient& c) { return c.financeMonths(); })},
        {"financeTrend", [this] { return run(client->financeTrend(QStringLiteral("month"), std::nullopt)).size(); }},
        {"financePending", [this] { return run(client->financePending()).items.size(); }},
        {"financeReconcileRules", [this] { return run(client->financeReconcileRules()).items.size(); }},
        {"financeAccounts", read([](OrvaneAPIClient& c) { return c.financeAccounts(false); })},
        {"financeAccounts with archived", read([](OrvaneAPIClient& c) { return c.financeAccounts(true); })},
        {"financeAccount", [this, firstAccount] { return held(run(client->financeAccount(firstAccount()))); }},
        {"financeAccountSnapshots",
         [this, firstAccount] { return held(run(client->financeAccountSnapshots(firstAccount()))); }},
        {"financePhysicalAssets", read([](OrvaneAPIClient& c) { return c.financePhysicalAssets(false, true); })},
        {"financePhysicalAssets without disposed", read([](OrvaneAPIClient& c) { return c.financePhysicalAssets(true, false); })},
        {"financeFinancialAssets", read([](OrvaneAPIClient& c) { return c.financeFinancialAssets(); })},
        {"financeNetWorth", read([](OrvaneAPIClient& c) { return c.financeNetWorth(); })},
        {"financeCashFlow", read([](OrvaneAPIClient& c) { return c.financeCashFlow(QStringLiteral("2025-03")); })},
        {"financeFXRate",
         read([](OrvaneAPIClient& c) { return c.financeFXRate(QStringLiteral("CNY"), QStringLiteral("AUD"), std::nullopt); })},
        {"timeCurrent", read([](OrvaneAPIClient& c) { return c.timeCurrent(); })},
        {"timeList", read([](OrvaneAPIClient& c) { return c.timeList(std::nullopt, 1000, 1); })},
        {"timeList of a day", read([](OrvaneAPIClient& c) { return c.timeList(QStringLiteral("2025-03-11"), 100, 1); })},
        {"timeListUnconfirmed", read([](OrvaneAPIClient& c) { return c.timeListUnconfirmed(); })},
        {"timeCategories", read([](OrvaneAPIClient& c) { return c.timeCategories(); })},
        {"timeSummary", [this] {
             // Counts the days inside the summary; through held the summary would count as 1 even
             // without a single day.
             return run(client->timeSummary(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-11"))).days.size();
         }},
        {"financeAnalysis", read([](OrvaneAPIClient& c) {
             return c.financeAnalysis(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-31"));
         })},
        {"timeAnalysis", [this] {
             // The entries are counted for the same reason, so an analysis that decodes but lists
             // none fails.
             return run(client->timeAnalysis(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-11"))).entries.size();
         }},
        {"timeAttribution", read([](OrvaneAPIClient& c) {
             return c.timeAttribution(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-11"));
         })},
        {"weeklyTrend", read([](OrvaneAPIClient& c) { return c.weeklyTrend(QStringLiteral("2025-02-10"), QStringLiteral("2025-03-09")); })},
        {"assetsList", [this] { return run(client->assetsList()).items.size(); }},
        {"asset", read([](OrvaneAPIClient& c) { return c.asset(QStringLiteral("portfolio")); })},
        {"asset with a slash in its slug", read([](OrvaneAPIClient& c) { return c.asset(QStringLiteral("notes/subscriptions")); })},
        {"serversList", read([](OrvaneAPIClient& c) { return c.serversList(); })},
        {"serversHealth", [this] { return run(client->serversHealth()).results.size(); }},
        {"serversOverview", read([](OrvaneAPIClient& c) { return c.serversOverview(); })},
        {"bodyMetrics", read([](OrvaneAPIClient& c) { return c.bodyMetrics(std::nullopt, std::nullopt, std::nullopt, 500); })},
        {"bodyMetrics of a type", read([](OrvaneAPIClient& c) {
             // Sets the type, both dates and the limit, where the case before leaves the three
             // filters open; together they cover the optional parameters both absent and present.
             return c.bodyMetrics(QStringLiteral("weight_kg"), QStringLiteral("2025-03-01"), QStringLiteral("2025-03-12"), 100);
         })},
        {"bodyMetricsLatest", [this] { return run(client->bodyMetricsLatest()).metrics.size(); }},
        {"bodyMetricsSeries", [this] {
             // Asks for one metric over twelve dates in "day" steps and counts the points, so a
             // series that decodes without points fails.
             return run(client->bodyMetricsSeries(QStringLiteral("weight_kg"), QStringLiteral("2025-03-01"),
                                                      QStringLiteral("2025-03-12"), QStringLiteral("day")))
                 .points.size();
         }},
        {"bodyDiet", [this] { return run(client->bodyDiet(QStringLiteral("2025-03-11"))).entries.size(); }},
        {"bodyDiet of today", read([](OrvaneAPIClient& c) { return c.bodyDiet(std::nullopt); })},
        {"bodyDietSummary", [this] {
             // The range stops at 2025-03-11, the same date for which the diet case above expects
             // entries.
             return run(client->bodyDietSummary(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-11"))).days.size();
         }},
        {"bodyDietDashboard", read([](OrvaneAPIClient& c) { return c.bodyDietDashboard(QStringLiteral("2025-03-12")); })},
        {"bodyDietFoods", read([](OrvaneAPIClient& c) { return c.bodyDietFoods(); })},
        {"bodyDietTemplates", read([](OrvaneAPIClient& c) { return c.bodyDietTemplates(); })},
        {"bodyFitness", read([](OrvaneAPIClient& c) { return c.bodyFitness(std::nullopt, std::nullopt, 500); })},
        {"bodyFitness of a range", read([](OrvaneAPIClient& c) {
             // Gives both dates, while the plain bodyFitness case leaves them open; the limit of
             // 500 is the same in both.
             return c.bodyFitness(QStringLiteral("2025-02-11"), QStringLiteral("2025-03-12"), 500);
         })},
        {"bodyFitnessSummary", [this] {
             // The days are counted from inside the record, as in the diet summary.
             return run(client->bodyFitnessSummary(QStringLiteral("2025-03-01"), QStringLiteral("2025-03-11"))).days.size();
         }},
        {"bodyTargets", read([](OrvaneAPIClient& c) { return c.bodyTargets(); })},
        {"bodyOverview", read([](OrvaneAPIClient& c) { return c.bodyOverview(QStringLiteral("2025-03-12")); })},
        {"ddlList", read([](OrvaneAPIClient& c) { return c.ddlList(); })},
        {"ddlCourses", read([](OrvaneAPIClient& c) { return c.ddlCourses(); })},
        {"mailList", [this] { return run(client->mailList(1, std::nullopt, false)).items.size(); }},
        {"mailList with ads", [this] { return run(client->mailList(1, std::nullopt, true)).items.size(); }},
        {"mailList of a status", [this] {
             // Ads are let in here, so the status is the only filter narrowing the list.
             return run(client->mailList(1, QStringLiteral("new"), true)).items.size();
         }},
        {"mailDetail", [this] {
             // Two requests in one case: the list, ads included, supplies an id that is sure to
             // exist, and the detail is then read by it. The list must not be empty, because
             // front() is taken unchecked.
             return held(run(client->mailDetail(run(client->mailList(1, std::nullopt, true)).items.front().id)));
         }},
        {"reportsList", read([](OrvaneAPIClient& c) { return c.reportsList(std::nullopt, 100); })},
        {"reportsList of a period", read([](OrvaneAPIClient& c) { return c.reportsList(QStringLiteral("weekly"), 100); })},
        {"reportHTML", [this] {
             // A report is addressed by its period and key, so both are taken from a listed report
             // instead of being written out here. The limit of 1 keeps the reply to a single item,
             // and front() relies on there being one.
             const ReportListItem newest = run(client->reportsList(QStringLiteral("monthly"), 1)).front();
             // The page is text with no records to count, so non-empty becomes 1 and empty becomes
             // 0, which fits the check in the loop.
             return std::size_t(!run(client->reportHTML(newest.period, newest.key)).isEmpty());
         }},
    };
    for (const auto& c : cases) {
        // Adds the case name to failures raised further down, such as those inside the fixture's
        // helpers.
        SCOPED_TRACE(c.name);
        // The try stands inside the loop so that one refused or undecodable reply does not hide
        // the results of the cases after it. Only the client's own error type is caught; another
        // exception would end the test.
        try {
            EXPECT_GT(c.run(), 0u) << c.name << " decoded nothing";
        } catch (const OrvaneAPIError& e) {
            // A non-fatal failure, so the loop goes on. The detail is optional, and an empty
            // string takes its place when the error has none.
            ADD_FAILURE() << c.name << " failed: " << e.what() << " " << e.text().toStdString() << " "
                          << e.detail().value_or(QString()).toStdString();
        }
    }
}

} // namespace
} // namespace kovalt::standin::test
