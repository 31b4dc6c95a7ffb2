// SPDX-License-Identifier: MIT
// Bank statements and their form fields from a hostile client: the CSV path holds to the bounds of
// the JSON routes (amounts within ±1e12, texts up to 100 KB, a plausible rate), so nothing it
// brings in can turn a ledger figure into null.
#include "standin/Limits.h"
#include "tests/standin/HostileFixture.h"

namespace kovalt::standin::test {
namespace {

// Uploads CSV bank statements as multipart forms and checks that one bad cell or form field
// refuses the whole file. The statement builder puts a good row ahead of the odd one, and the
// upload helper adds the form fields, so each case varies only an amount, a text, a rate, the
// spender or the route. Refusals are queued as attempts and run by the fixture, which compares the
// ledger and the import inbox around each one. The second test uploads values at the edge of the
// limits and looks for them in the inbox.
class HostileImportTest : public HostileFixture {
protected:
    //! A statement whose first row is fine: a refusal must not keep it either.
    static std::string statement(const std::string& amount, const std::string& description = "Odd",
                                 const std::string& reference = "")
    {
        // Cells are joined without quoting, so a caller whose value holds a comma must quote it,
        // as the "-1,234.50 AUD" case does; otherwise the row would gain a column.
        return "Date,Amount,Description,Reference\n2025-03-10,-12.50,Coffee,\n2025-03-11," + amount + "," + description + "," +
            reference + "\n";
    }

    Reply import(const std::string& csv, const std::optional<std::string>& rate = std::nullopt,
                 const std::string& spender = "Arvel", const std::string& path = "/finance/import")
    {
        httplib::MultipartFormDataItems items{{"file", csv, "statement.csv", "text/csv"},
                                              {"spender", spender, "", ""},
                                              {"currency", "AUD", "", ""}};
        // Without a rate the form has no fx_rate part at all, which is not the same as sending an
        // empty one.
        if (rate)
            items.push_back({"fx_rate", *rate, "", ""});
        return upload(path, owner, items);
    }
};

TEST_F(HostileImportTest, StatementsPastTheLimitsAreRefusedWhole)
{
    // This is -1e308, which a double still holds, so only the amount bound can refuse it. The 400
    // digits below are too large for a double.
    const std::string digits309 = "-1" + std::string(308, '0');
    const std::string digits400 = "-" + std::string(400, '9');
    const std::string twoMegabytes(2u * 1024u * 1024u, 'd');
    const std::string big(200u * 1024u, 'r');
    std::vector<Attempt> attempts;
    // Only queues the upload; nothing is sent until the fixture runs the list at the end. The
    // lambdas may refer to the strings above because those live until the test returns.
    const auto refused = [&](std::string name, std::function<Reply()> send, int status) {
        attempts.push_back({std::move(name), std::move(send), status});
    };
    refused("amount of 309 digits", [&] { return import(statement(digits309)); }, 400);
    refused("amount of 400 digits", [&] { return import(statement(digits400)); }, 400);
    refused("amount of 1e13 in digits", [&] { return import(statement("-10000000000000")); }, 400);
    refused("amount of 1e13 as an exponent", [&] { return import(statement("-1e13")); }, 400);
    refused("2 MB description", [&] { return import(statement("-5", twoMegabytes)); }, 400);
    refused("200 KB reference", [&] { return import(statement("-5", "Odd", big)); }, 400);
    refused("200 KB spender", [&] { return import(statement("-5"), std::nullopt, big); }, 400);
    // Text that is not a finite number expects 422, while a real number outside the rate's range
    // expects 400. The rate is captured by copy because the list it comes from is gone when the
    // attempts run.
    for (const auto& [rate, status] : std::vector<std::pair<std::string, int>>{
             {"nan", 422}, {"inf", 422}, {"-inf", 422}, {"2x", 422}, {"1e300", 400}, {"1e-300", 400}, {"2000000", 400}})
        refused("rate " + rate, [&, rate] { return import(statement("-5"), rate); }, status);
    refused("reconciling an amount of 400 digits",
            [&] { return import(statement(digits400), std::nullopt, "Arvel", "/finance/reconcile/match"); }, 400);
    // The inbox at /finance/pending is part of the state because imported rows appear there, so a
    // kept first row would show up.
    expectRefusedAndNothingStored(attempts, [this] {
        return answers({"/finance/transactions", "/finance/pending", "/finance/summary?month=2025-03",
                        "/finance/cash-flow?month=2025-03", "/finance/trend?granularity=month"},
                       owner);
    });
}

TEST_F(HostileImportTest, StatementsWithinTheLimitsAreStillTaken)
{
    // The bounds are inclusive: exactly 1e12, exactly kMaxText characters, and rates of 0.000001
    // and 1e+06 must all pass.
    const struct {
        const char* name;
        std::string csv;
        std::optional<std::string> rate;
    } cases[] = {
        {"amount at the bound", statement("-1000000000000"), std::nullopt},
        {"amount written with its currency", statement("\"-1,234.50 AUD\""), std::nullopt},
        {"description of 100 KB", statement("-5", std::string(limits::kMaxText, 'd')), std::nullopt},
        {"smallest rate", statement("-6"), "0.000001"},
        {"largest rate as the client writes it", statement("-7"), "1e+06"},
    };
    // The uploads pile up in one ledger, so the Coffee row arrives again with each file and must
    // not make a later one fail.
    for (const auto& c : cases) {
        const Reply r = import(c.csv, c.rate);
        EXPECT_EQ(r.status, 200) << c.name << ": " << r.text.substr(0, 200);
    }
    // The inbox shows spending without its sign: -1000000000000 is looked for as 1e12 and
    // "-1,234.50 AUD" as 1234.5. The flags accumulate, so row order does not matter.
    const Json inbox = get("/finance/pending", owner).json();
    bool sawBound = false, sawCurrency = false;
    for (const auto& row : inbox["items"]) {
        sawBound = sawBound || row["amount"] == 1e12;
        sawCurrency = sawCurrency || row["amount"] == 1234.5;
    }
    EXPECT_TRUE(sawBound) << inbox.dump().substr(0, 400);
    EXPECT_TRUE(sawCurrency) << "the digits of a cell with its currency are the amount";
    EXPECT_EQ(get("/finance/summary?month=2025-03", owner).text.find("null"), std::string::npos);
}

} // namespace
} // namespace kovalt::standin::test
