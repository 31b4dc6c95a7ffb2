// SPDX-License-Identifier: MIT
#include "core/records/FXModels.h"
#include "core/records/ReconcileModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encodedKeys;
using Keys = std::set<std::string>;

// The category names are the object's own keys, with no wrapper around them, so each value at the
// top level has to be a number. That is why the "wrapped" row fails: budgets is taken for a
// category whose amount is an object. One bad amount, null or text, fails the whole body instead
// of dropping that category.
TEST(BudgetResponse, TheBodyIsTheBareMap)
{
    struct Case {
        const char* name;
        const char* body;
        bool ok;
    };
    const Case cases[] = {
        {"empty", "{}", true},
        {"amounts", R"({"餐饮":800,"交通":120.5,"娱乐":0})", true},
        {"nullAmount", R"({"餐饮":800,"交通":null})", false},
        {"textAmount", R"({"餐饮":"800"})", false},
        {"wrapped", R"({"budgets":{"餐饮":800}})", false},
        {"array", "[]", false},
        {"null", "null", false},
    };
    for (const auto& c : cases) {
        if (!c.ok) {
            EXPECT_THROW(decode<BudgetResponse>(c.body), DecodeError) << c.name;
            continue;
        }
        const auto budgets = decode<BudgetResponse>(c.body);
        // Both sides are parsed so that the values count and not their spelling: 800 in the body
        // and a double written as 800.0 compare equal.
        EXPECT_EQ(json::parse(encode(budgets)), Json::parse(c.body)) << c.name;
    }
    const auto budgets = decode<BudgetResponse>(R"({"餐饮":800,"交通":120.5})");
    EXPECT_EQ(budgets.budgets, (std::map<QString, double>{{"餐饮", 800}, {"交通", 120.5}}));
    EXPECT_EQ(encode(BudgetResponse{}), "{}");
}

TEST(BudgetUpdateRequest, IsAnOrdinaryObject)
{
    const BudgetUpdateRequest r{"2024-03", {{"餐饮", 800}}};
    EXPECT_EQ(json::parse(encode(r)), Json::parse(R"({"month":"2024-03","budgets":{"餐饮":800}})"));
}

TEST(FXRate, TimeStampTravelsAsAsOf)
{
    const auto quote = decode<FXRate>(
        R"({"from":"AUD","to":"CNY","rate":4.71,"date":"2024-03-05","source":"ecb","as_of":"2024-03-05T16:00:00Z"})");
    EXPECT_EQ(quote.asOf, QStringLiteral("2024-03-05T16:00:00Z"));
    EXPECT_EQ(quote.source, QStringLiteral("ecb"));

    // The camel-case key counts as an unknown one and is skipped, so the decode succeeds with asOf
    // absent instead of throwing.
    const auto camel = decode<FXRate>(R"({"from":"AUD","to":"CNY","rate":4.71,"asOf":"2024-03-05T16:00:00Z"})");
    EXPECT_FALSE(camel.asOf);
    EXPECT_FALSE(camel.date || camel.source);

    const auto bare = decode<FXRate>(R"({"from":"AUD","to":"CNY","rate":4.71})");
    EXPECT_EQ(bare, camel);
    EXPECT_NE(bare, quote);
    // Records compare the rate as a number, under which 0 and -0.0 are equal; a comparison of bits
    // or text would tell them apart.
    EXPECT_EQ(decode<FXRate>(R"({"from":"AUD","to":"CNY","rate":0})"),
              decode<FXRate>(R"({"from":"AUD","to":"CNY","rate":-0.0})"));

    // The last body shows that an optional key is strict as well: as_of may be missing, but a
    // number in it fails the record.
    for (const char* body : {R"({"to":"CNY","rate":4.71})", R"({"from":"AUD","to":"CNY","rate":null})",
                             R"({"from":"AUD","to":"CNY","rate":"4.71"})",
                             R"({"from":"AUD","to":"CNY","rate":4.71,"as_of":1})"})
        EXPECT_THROW(decode<FXRate>(body), DecodeError) << body;
}

TEST(FxRateSettings, ManualRateAndItsAbsence)
{
    EXPECT_EQ(encode(FxRateUpdateRequest{}), "{}");
    EXPECT_EQ(json::parse(encode(FxRateUpdateRequest{0.2125})), Json::parse(R"({"rate":0.2125})"));

    // A null rate reads as absent, but manual has no default, so leaving it out throws.
    const auto automatic = decode<FxRateSetting>(R"({"manual":false,"rate":null})");
    EXPECT_FALSE(automatic.manual);
    EXPECT_FALSE(automatic.rate);
    EXPECT_THROW(decode<FxRateSetting>(R"({"rate":0.2})"), DecodeError);

    EXPECT_FALSE(decode<FxRateLatest>(R"({"rate":null,"source":"market"})").rate);
    EXPECT_FALSE(decode<FxRateLatest>(R"({"source":"cache"})").rate);
    EXPECT_THROW(decode<FxRateLatest>(R"({"rate":0.21})"), DecodeError);
}

TEST(SettingsAndImport, Bodies)
{
    const auto reply = decode<TursoConfigResponse>(R"({"ok":true})");
    EXPECT_FALSE(reply.message);
    EXPECT_EQ(encodedKeys(TursoConfigRequest{"libsql://db.example.turso.io", "secret"}), (Keys{"url", "token"}));

    EXPECT_THROW(decode<ImportResponse>(R"({"inserted":1,"skipped":0})"), DecodeError);
    const auto counts = decode<ImportResponse>(R"({"inserted":1,"skipped":0,"pending_review":4})");
    EXPECT_EQ(counts.pending_review, 4);

    // Arrays compare element by element, so 3, 1, 2 must go out in the given order, not sorted. An
    // empty list is still written as [], unlike the absent rate above, which drops its key.
    EXPECT_EQ(json::parse(encode(BatchIdsRequest{{3, 1, 2}})), Json::parse(R"({"ids":[3,1,2]})"));
    EXPECT_EQ(json::parse(encode(BatchIdsRequest{})), Json::parse(R"({"ids":[]})"));
}

} // namespace
} // namespace kovalt
