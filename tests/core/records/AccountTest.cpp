// SPDX-License-Identifier: MIT
#include "core/records/FinanceAccountModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kovalt {
namespace {

using test::encodedKeys;
using Keys = std::set<std::string>;

// Supplies the three balance inputs and fixes the rest; tests that need another kind or hint
// overwrite that field afterwards. Members not named here, such as archived_at, keep their
// defaults. The designated initializers must follow the order in which Account declares its
// members, so reordering that struct stops this from compiling.
Account account(double systemBalance, std::optional<double> baseline, bool hasBaseline)
{
    return Account{.id = 1, .name = "招行", .kind = "bank", .currency = "CNY", .owner = "Arvel", .icon = "",
                   .color = "#6366F1", .capture_hint = "manual", .sort_order = 0, .system_balance = systemBalance,
                   .baseline = baseline, .has_baseline = hasBaseline};
}

// An empty deviation means the account is expected to report none at all, which differs from a
// deviation of 0.0.
struct BalanceCase {
    const char* name;
    Account account;
    bool balanced;
    std::optional<double> deviation;
};

class AccountBalance : public ::testing::TestWithParam<BalanceCase> {};

TEST_P(AccountBalance, BalancedBelowOneCent)
{
    const auto& c = GetParam();
    EXPECT_EQ(c.account.isBalanced(), c.balanced);
    const auto deviation = c.account.deviation();
    // Has to be fatal: if only the account had a deviation, the block below would dereference an
    // empty expected value.
    ASSERT_EQ(deviation.has_value(), c.deviation.has_value());
    if (deviation) {
        // The tolerance absorbs binary rounding, since 49.99 - 50 does not give exactly -0.01.
        EXPECT_NEAR(*deviation, *c.deviation, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Balances, AccountBalance,
    ::testing::Values(BalanceCase{"NoBaselineReportedEvenWithValue", account(500, 100, false), true, std::nullopt},
                      BalanceCase{"BaselineAbsent", account(500, std::nullopt, true), true, std::nullopt},
                      BalanceCase{"Equal", account(100, 100, true), true, 0.0},
                      BalanceCase{"HalfCent", account(0.005, 0, true), true, 0.005},
                      BalanceCase{"JustBelowCentUnder", account(100, 100.009, true), true, -0.009},
                      BalanceCase{"ExactCentFromZero", account(0.01, 0, true), false, 0.01},
                      // The raw difference is 0.0099999999999998 here: still a one-cent gap.
                      BalanceCase{"ExactCentAboveTen", account(10.01, 10, true), false, 0.01},
                      BalanceCase{"ExactCentAboveOne", account(1.01, 1, true), false, 0.01},
                      BalanceCase{"ExactCentBelowFifty", account(49.99, 50, true), false, -0.01},
                      BalanceCase{"LargeGap", account(-250, 1000, true), false, -1250}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(AccountBalanceNaN, IsNotBalanced)
{
    // Every ordered comparison with NaN is false, so a check phrased as "not at least one cent"
    // would call these accounts balanced. NaN is tried on each side of the subtraction.
    EXPECT_FALSE(account(kNaN, 0, true).isBalanced());
    EXPECT_FALSE(account(0, kNaN, true).isBalanced());
    // NaN is passed on as a value and not turned into an empty deviation.
    const auto deviation = account(kNaN, 0, true).deviation();
    ASSERT_TRUE(deviation);
    EXPECT_TRUE(std::isnan(*deviation));
}

TEST(AccountLabels, KindsHintsAndSymbolsMatchExactly)
{
    struct Case {
        const char* kind;
        const char* label;
        const char* symbol;
    };
    // Kinds match by exact text, with no trimming or case folding. An unmatched kind is its own
    // label and gets wallet.bifold, the same symbol as the real wallet kind, so only the label
    // tells those two apart.
    const Case kinds[] = {{"wallet", "钱包", "wallet.bifold"}, {"bank", "银行卡", "building.columns"},
                          {"credit", "信用卡", "creditcard"},  {"cash", "现金", "banknote"},
                          {"Bank", "Bank", "wallet.bifold"},   {" cash", " cash", "wallet.bifold"},
                          {"投资", "投资", "wallet.bifold"},   {"", "", "wallet.bifold"}};
    for (const auto& c : kinds) {
        Account a = account(0, std::nullopt, false);
        a.kind = QString::fromUtf8(c.kind);
        EXPECT_EQ(a.kindLabel(), QString::fromUtf8(c.label)) << c.kind;
        EXPECT_EQ(a.fallbackSymbol(), QString::fromUtf8(c.symbol)) << c.kind;
    }

    // Unlike kinds, an unmatched hint is not echoed: "other", the empty string and upper-case
    // "SMS" all get the label of "manual".
    const std::pair<const char*, const char*> hints[] = {{"manual", "手动记账"},   {"sms", "交易短信自动入账"},
                                                         {"screenshot", "截图入账"}, {"other", "手动记账"},
                                                         {"", "手动记账"},           {"SMS", "手动记账"}};
    for (const auto& [hint, label] : hints) {
        Account a = account(0, std::nullopt, false);
        a.capture_hint = QString::fromUtf8(hint);
        EXPECT_EQ(a.captureHintLabel(), QString::fromUtf8(label)) << hint;
    }
}

TEST(AccountCoding, BaselineOptionalButFlagRequired)
{
    // Left without its closing brace so that each check can append its own members and ending.
    constexpr const char* base = R"({"id":1,"name":"现金","kind":"cash","currency":"AUD","owner":"split","icon":"",
        "color":"#112233","capture_hint":"manual","sort_order":0,"system_balance":12.5)";
    const auto a = decode<Account>(QByteArray(base) + R"(,"has_baseline":true,"baseline":null})");
    EXPECT_FALSE(a.baseline);
    EXPECT_FALSE(a.baseline_date);
    EXPECT_TRUE(a.isBalanced());
    // A null baseline on input is not written back as null; the key disappears, as does the date
    // that was never given.
    const Keys keys = encodedKeys(a);
    EXPECT_FALSE(keys.contains("baseline") || keys.contains("baseline_date"));
    EXPECT_THROW(decode<Account>(QByteArray(base) + "}"), DecodeError);
    // The first element is complete and the second lacks the flag, so one bad element fails the
    // whole list.
    EXPECT_THROW(decode<std::vector<Account>>(QByteArray("[") + base + R"(,"has_baseline":false},)" + base + "}]"),
                 DecodeError);
}

TEST(AccountCoding, EqualityAndHashTreatZeroSignsAlike)
{
    // 0.0 and -0.0 compare equal but differ in their bits. Equal values must hash alike, so a hash
    // over the raw bits would break lookups in hashed containers.
    Account a = account(0, 0, true);
    Account b = account(-0.0, -0.0, true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.archived_at = "2024-01-01";
    EXPECT_NE(a, b);

    const BalanceSnapshot s{.id = 1, .account_id = 2, .balance = 0, .balance_cents = 0, .as_of_date = "2024-03-01",
                            .as_of_ts = "t", .source = "manual", .note = ""};
    BalanceSnapshot t = s;
    t.balance = -0.0;
    EXPECT_EQ(s, t);
    EXPECT_EQ(qHash(s), qHash(t));
    t.note = "x";
    EXPECT_NE(s, t);
}

TEST(AccountRequests, OptionalMembersAreLeftOut)
{
    // An empty update encodes to an empty object, so a field that was not set cannot be mistaken
    // for one being cleared.
    EXPECT_EQ(encode(UpdateAccountRequest{}), "{}");
    EXPECT_EQ(json::parse(encode(UpdateAccountRequest{.sort_order = 3})), Json::parse(R"({"sort_order":3})"));
    // An empty note is still written, because empty text is a value and not an absent member.
    // Comparing parsed JSON keeps key order out of the result.
    EXPECT_EQ(json::parse(encode(GapToReviewRequest{.gap_amount = 12.5, .currency = "CNY", .note = ""})),
              Json::parse(R"({"gap_amount":12.5,"currency":"CNY","note":""})"));
    EXPECT_EQ(json::parse(encode(ResolveGapRequest{.action = "ignore"})), Json::parse(R"({"action":"ignore"})"));

    const auto resolved = decode<ResolveGapResponse>(R"({"ok":true})");
    EXPECT_FALSE(resolved.action || resolved.transaction_id || resolved.redirect_account_id);
    // A response with ok false still decodes normally; the flag is data and does not raise an
    // error.
    EXPECT_EQ(decode<ResolveGapResponse>(R"({"ok":false,"redirect_account_id":4})").redirect_account_id, 4);
}

} // namespace
} // namespace kovalt
