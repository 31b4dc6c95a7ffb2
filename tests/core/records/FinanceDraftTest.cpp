// SPDX-License-Identifier: MIT
#include "core/records/Models.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encodedKeys;
using test::roundTrip;
using Keys = std::set<std::string>;

// Checks how the relay intent messages and the finance draft map to and from JSON. Responses are
// decoded from literal text and inspected field by field, while requests are encoded and their
// keys compared, so an absent optional must leave no key behind. The draft tests add equality and
// hashing, which have to agree with each other and survive a round trip.
TEST(RelayIntent, AnswerWithOnlyOk)
{
    const auto r = decode<RelayIntentResponse>(R"({"ok":true})");
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.parsed || r.raw_result || r.cost_usd || r.duration_ms || r.session_id);
    EXPECT_THROW(decode<RelayIntentResponse>(R"({"ok":"true"})"), DecodeError);
    EXPECT_THROW(decode<RelayIntentResponse>(R"({"ok":true,"parsed":[1]})"), DecodeError);
    // A duration must be a whole number, while the cost below accepts the integer 1 and reads it
    // as 1.0.
    EXPECT_THROW(decode<RelayIntentResponse>(R"({"ok":true,"duration_ms":12.5})"), DecodeError);
    EXPECT_EQ(decode<RelayIntentResponse>(R"({"ok":true,"cost_usd":1})").cost_usd, 1.0);
}

TEST(RelayIntent, ParsedKeepsEveryValueOfAnyShape)
{
    const auto r = decode<RelayIntentResponse>(R"({"ok":true,"parsed":{
        "amount":25,"price":25.5,"currency":"AUD","confirmed":false,"error":null,
        "items":[{"name":"面","amount":20},{"name":"茶","amount":5.5}],"meta":{"depth":{"n":[1,[2]]}}}})");
    ASSERT_TRUE(r.parsed);
    const AnyDict& p = *r.parsed;
    // The seven keys include "error", whose null is kept as an entry instead of being dropped.
    EXPECT_EQ(p.size(), 7u);
    // The explicit std::int64_t selects the integer form of the dynamic value; price, 25.5, is
    // held as a floating number.
    EXPECT_EQ(p.at("amount"), AnyCodableValue(std::int64_t(25)));
    EXPECT_EQ(p.at("price"), AnyCodableValue(25.5));
    EXPECT_EQ(p.at("currency"), AnyCodableValue("AUD"));
    EXPECT_EQ(p.at("confirmed"), AnyCodableValue(false));
    EXPECT_TRUE(p.at("error").isNull());
    ASSERT_EQ(p.at("items").kind(), AnyCodableValue::Kind::Array);
    EXPECT_EQ(p.at("items").array()->at(1).dict()->at("name"), AnyCodableValue("茶"));
    // Here n is [1,[2]], so element 1 is itself an array holding the integer 2.
    EXPECT_EQ(p.at("meta").dict()->at("depth").dict()->at("n").array()->at(1),
              AnyCodableValue(AnyCodableValue::Array{AnyCodableValue(std::int64_t(2))}));
}

TEST(RelayIntent, RequestLeavesOutAbsentTimestampAndModel)
{
    const RelayIntentRequest withTs{.text = "午饭 25", .section = "finance", .ts = "2024-03-05T01:02:03Z"};
    EXPECT_EQ(encodedKeys(withTs), (Keys{"text", "section", "ts"}));
    EXPECT_EQ(encodedKeys(RelayIntentRequest{.text = "x", .section = "time"}), (Keys{"text", "section"}));
    // Both sides are parsed before comparing, so spacing in the encoded text does not matter.
    EXPECT_EQ(json::parse(encode(RelayIntentRequest{.text = "x", .section = "steward", .model = "opus"})),
              Json::parse(R"({"text":"x","section":"steward","model":"opus"})"));
}

TEST(FinanceDraft, EmptyDraftIsTheEmptyObject)
{
    const FinanceDraft empty{};
    EXPECT_EQ(encode(empty), "{}");
    EXPECT_EQ(decode<FinanceDraft>("{}"), empty);
    EXPECT_EQ(qHash(decode<FinanceDraft>("{}")), qHash(empty));
}

TEST(FinanceDraft, ItemsCompareInOrderAndEmptyIsNotAbsent)
{
    const CreateTransactionItem noodles{.name = "面", .amount = 20};
    const CreateTransactionItem tea{.name = "茶", .amount = 5.5, .sort_order = 1};
    // Both drafts hold the same amount and the same two items, so only the item order can make
    // them differ.
    const FinanceDraft a{.amount = 25.5, .items = std::vector{noodles, tea}};
    const FinanceDraft b{.amount = 25.5, .items = std::vector{tea, noodles}};
    EXPECT_NE(a, b);
    EXPECT_EQ(roundTrip(a), a);

    // A present but empty list is a different value from no list: it encodes as "items":[] and
    // must come back as present.
    const FinanceDraft emptyItems{.items = std::vector<CreateTransactionItem>{}};
    EXPECT_NE(emptyItems, FinanceDraft{});
    // Equal values must hash alike, but unequal ones may collide; this asks for more, that the
    // hash tells an empty list from an absent one.
    EXPECT_NE(qHash(emptyItems), qHash(FinanceDraft{}));
    EXPECT_EQ(json::parse(encode(emptyItems)), Json::parse(R"({"items":[]})"));
    EXPECT_EQ(roundTrip(emptyItems), emptyItems);
}

// 0.0 == -0.0 holds although their bits differ, so a hash taken over the raw bits would give equal
// drafts different hashes.
TEST(FinanceDraft, ConfidenceZeroSignsAreEqual)
{
    const FinanceDraft a{.confidence = 0.0};
    const FinanceDraft b{.confidence = -0.0};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}

} // namespace
} // namespace kovalt
