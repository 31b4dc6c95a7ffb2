// SPDX-License-Identifier: MIT
#include "core/records/Models.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encodedKeys;
using Keys = std::set<std::string>;

// Checks transactions: the amount in AUD, the category flags, the JSON keys, equality with
// hashing, and the request bodies. This helper builds a row with a fixed id and date in which only
// the money fields vary; the conversion table and the flag test both use it. The conversion rows
// run as a parameterized suite, one named test per row, while the remaining tests decode or build
// their own records. Across them, an absent optional must stay distinct from an empty text, zero
// or empty list.
Transaction row(double amount, std::optional<QString> currency = std::nullopt,
                std::optional<double> fx_rate = std::nullopt, std::optional<double> amount_aud = std::nullopt)
{
    Transaction t{.id = 1, .date = "2024-03-05", .amount = amount};
    t.currency = std::move(currency);
    t.fx_rate = fx_rate;
    t.amount_aud = amount_aud;
    return t;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct AudCase {
    const char* name;
    Transaction row;
    double expected;
};

class TransactionAudEquiv : public ::testing::TestWithParam<AudCase> {};

// The comparison allows a few units in the last place, since a product such as 100 times a rate
// need not be exact in binary.
TEST_P(TransactionAudEquiv, ConvertsByCurrency)
{
    EXPECT_DOUBLE_EQ(GetParam().row.audEquiv(), GetParam().expected);
}

// A stored amount_aud wins over everything, even without a currency. Otherwise CNY and USD
// multiply by the row's own rate, or by a fallback when it is absent: 100 CNY gives 21 and 100 USD
// gives 150. A rate of zero or below is present and therefore used. AUD, other codes and
// lower-case codes return the amount unchanged, and the sign is kept throughout.
INSTANTIATE_TEST_SUITE_P(
    Rows, TransactionAudEquiv,
    ::testing::Values(AudCase{"AmountAudWins", row(50, "CNY", 0.3, 10), 10},
                      AudCase{"AmountAudWinsWithoutCurrency", row(50, std::nullopt, std::nullopt, -3.5), -3.5},
                      AudCase{"CnyFallbackRate", row(100, "CNY"), 21},
                      AudCase{"CnyOwnRate", row(100, "CNY", 0.2), 20},
                      AudCase{"UsdFallbackRate", row(100, "USD"), 150},
                      AudCase{"UsdOwnRate", row(100, "USD", 1.4), 140},
                      AudCase{"AudIgnoresRate", row(100, "AUD", 2), 100},
                      AudCase{"LowerCaseCodeUnconverted", row(100, "cny"), 100},
                      AudCase{"OtherCodeUnconverted", row(100, "EUR", 1.6), 100},
                      AudCase{"NoCurrency", row(100), 100},
                      AudCase{"ZeroRateUsedAsIs", row(100, "CNY", 0.0), 0},
                      AudCase{"NegativeRateUsedAsIs", row(100, "USD", -1), -100},
                      AudCase{"IncomeStaysNegative", row(-100, "CNY"), -21}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Transaction, CategoryFlagsCompareWholeText)
{
    struct Case {
        std::optional<QString> category;
        bool bookkeeping;
        bool transfer;
    };
    // One leading or trailing blank is enough to lose the match. A present but null QString and an
    // absent category both leave the two flags false.
    const Case cases[] = {{QStringLiteral("余额调整"), true, false},  {QStringLiteral("转账"), false, true},
                          {QStringLiteral("转账 "), false, false},   {QStringLiteral(" 余额调整"), false, false},
                          {QStringLiteral("餐饮"), false, false},    {QString(), false, false},
                          {std::nullopt, false, false}};
    for (const auto& c : cases) {
        Transaction t = row(1);
        t.category = c.category;
        EXPECT_EQ(t.isReconcileBookkeeping(), c.bookkeeping) << c.category.value_or("<absent>").toStdString();
        EXPECT_EQ(t.isTransfer(), c.transfer) << c.category.value_or("<absent>").toStdString();
    }
}

TEST(Transaction, DescriptionTravelsUnderItsLongKeysOnly)
{
    // Both spellings are sent with different texts, so the result shows which key was read.
    const auto t = decode<Transaction>(
        R"({"id":1,"date":"d","amount":1,"description":"Lunch","description_cn":"午饭","desc":"x","desc_cn":"y"})");
    EXPECT_EQ(t.desc, QStringLiteral("Lunch"));
    EXPECT_EQ(t.desc_cn, QStringLiteral("午饭"));
    // The members are called desc and desc_cn, but the encoded keys must be the long ones.
    EXPECT_EQ(encodedKeys(t), (Keys{"id", "date", "amount", "description", "description_cn"}));

    const auto shortKeysOnly = decode<Transaction>(R"({"id":1,"date":"d","amount":1,"desc":"x","desc_cn":"y"})");
    EXPECT_FALSE(shortKeysOnly.desc);
    EXPECT_FALSE(shortKeysOnly.desc_cn);
    EXPECT_EQ(encodedKeys(shortKeysOnly), (Keys{"id", "date", "amount"}));
}

TEST(Transaction, OneMalformedRowFailsTheList)
{
    EXPECT_EQ(decode<std::vector<Transaction>>(R"([{"id":1,"date":"d","amount":1},{"id":2,"date":"d","amount":2}])")
                  .size(),
              2u);
    // The second row lacks its amount, and the good first row is not returned on its own.
    EXPECT_THROW(decode<std::vector<Transaction>>(R"([{"id":1,"date":"d","amount":1},{"id":2,"date":"d"}])"),
                 DecodeError);
    EXPECT_TRUE(decode<std::vector<Transaction>>("[]").empty());
    // Null is not taken as an empty list, nor is a single object taken as a list of one.
    EXPECT_THROW(decode<std::vector<Transaction>>("null"), DecodeError);
    EXPECT_THROW(decode<std::vector<Transaction>>(R"({"id":1,"date":"d","amount":1})"), DecodeError);
}

TEST(Transaction, EqualityCoversEveryFieldAndHashAgrees)
{
    const Transaction a = decode<Transaction>(R"({"id":1,"date":"2024-03-05","amount":0,"note":"a","owner":"shared"})");
    Transaction b = a;
    // 0.0 and -0.0 compare equal but differ in their bits, so the hash must not depend on the sign
    // of zero.
    b.amount = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The agreement must hold for any seed the caller passes, not just the default.
    EXPECT_EQ(qHash(a, 7), qHash(b, 7));

    b.note = "b";
    EXPECT_NE(a, b);
    b.note = std::nullopt;
    EXPECT_NE(a, b); // absent differs from any text
    b = a;
    b.split_ratio = 0.0;
    EXPECT_NE(a, b); // absent differs from a present zero
    // Unequal values may in general share a hash; this pair is expected not to.
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(TransactionRequests, PartialAndOptionalBodies)
{
    // An update sends only the fields that were set, so an untouched one encodes to an object
    // without keys.
    EXPECT_EQ(encodedKeys(UpdateTransactionRequest{}), Keys{});
    EXPECT_EQ(encodedKeys(UpdateTransactionRequest{.category = "交通"}), Keys{"category"});

    CreateTransactionRequest create{.date = "2024-03-05", .amount = 12, .description = "", .description_cn = "",
                                    .category = "餐饮", .spender = "Arvel", .note = "", .reviewed = 0,
                                    .currency = "AUD"};
    // Unset items leave the key out, whereas the empty list assigned next is written as [].
    EXPECT_FALSE(encodedKeys(create).contains("items"));
    create.items = std::vector<CreateTransactionItem>{};
    const Json withEmpty = json::parse(encode(create));
    EXPECT_EQ(withEmpty.at("items"), Json::array());
    EXPECT_EQ(withEmpty.at("description"), ""); // required texts are written even when empty

    // The first item has no sort_order and must be encoded without that key.
    create.items = {{.name = "咖啡", .amount = 4.5}, {.name = "面包", .amount = 3, .sort_order = 2}};
    EXPECT_EQ(json::parse(encode(create)).at("items"), Json::parse(R"([{"name":"咖啡","amount":4.5},
                                                                         {"name":"面包","amount":3,"sort_order":2}])"));
}

TEST(TransactionRequests, CreateResponseReadsOptionalCounts)
{
    const auto r = decode<CreateTransactionResponse>(R"({"ok":true,"id":9})");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.id, 9);
    EXPECT_FALSE(r.items_created);
    EXPECT_FALSE(r.items_dropped);
    // The dropped marker is a bool, and comparing the optional itself also fails if it is absent.
    EXPECT_EQ(decode<CreateTransactionResponse>(R"({"ok":true,"id":9,"items_dropped":true})").items_dropped, true);
}

} // namespace
} // namespace kovalt
