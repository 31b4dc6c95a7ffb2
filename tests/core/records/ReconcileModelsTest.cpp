// SPDX-License-Identifier: MIT
#include "core/records/ReconcileModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

using test::encodedKeys;
using Keys = std::set<std::string>;

// Pins the wire rules of the bank reconciliation records: which keys may be absent, which bad
// value fails a decode, what an encoded request contains, and how rows form ids, compare and hash.
// Reply tests decode JSON literals and then read fields or encoded keys, while request tests build
// a record in code and compare its encoding. Each test makes its own records, so they share no
// state and may run in any order.
TEST(ReconcileMatch, EmptyReplyAndCountsAsSent)
{
    const auto empty = decode<ReconcileMatchResponse>(R"({"total_csv_rows":0,"matched_count":0,"unmatched_count":0,
        "auto_ignored_count":0,"fuzzy_count":0,"llm_calls":0,"matched":[],"unmatched":[],"auto_ignored":[],
        "fuzzy_suggestions":[]})");
    EXPECT_TRUE(empty.matched.empty() && empty.unmatched.empty() && empty.auto_ignored.empty() &&
                empty.fuzzy_suggestions.empty());

    // The counts are the backend's figures, never checked against the lists.
    const auto counted = decode<ReconcileMatchResponse>(R"({"total_csv_rows":40,"matched_count":30,
        "unmatched_count":5,"auto_ignored_count":3,"fuzzy_count":2,"llm_calls":1,"matched":[],"unmatched":[],
        "auto_ignored":[],"fuzzy_suggestions":[]})");
    EXPECT_EQ(counted.matched_count, 30);
    EXPECT_EQ(counted.llm_calls, 1);
}

TEST(ReconcileMatch, OneBadRowFailsTheWholeReply)
{
    // Each entry spoils one list: the matched row lacks via, the unmatched row has csv_idx as
    // text, the ignored row has rule_id as text, and the suggestion carries just four keys.
    const char* lists[] = {
        R"("matched":[{"csv_idx":0,"bank_ref":"A","amount":1,"currency":"AUD","voice_id":1}])",
        R"("unmatched":[{"csv_idx":"1","bank_ref":"B","amount":2,"currency":"AUD"}])",
        R"("auto_ignored":[{"bank_ref":"C","amount":3,"currency":"AUD","rule_id":"4"}])",
        R"("fuzzy_suggestions":[{"bank_ref":"D","bank_amount":4,"bank_currency":"AUD","voice_id":2}])",
    };
    for (const char* list : lists) {
        Json body = Json::parse(R"({"total_csv_rows":1,"matched_count":0,"unmatched_count":0,"auto_ignored_count":0,
            "fuzzy_count":0,"llm_calls":0,"matched":[],"unmatched":[],"auto_ignored":[],"fuzzy_suggestions":[]})");
        // update replaces a whole top-level key, so the bad list takes the place of the valid
        // empty one and the other nine keys stay valid. The row is then the only possible cause of
        // the exception.
        body.update(Json::parse(std::string("{") + list + "}"));
        EXPECT_THROW(decode<ReconcileMatchResponse>(QByteArray::fromStdString(body.dump())), DecodeError) << list;
    }
}

TEST(ReconcileMatch, MatchedRowOptionalsAndUnknownVia)
{
    const char* withNulls = R"({"csv_idx":3,"bank_ref":"R3","bank_desc":null,"amount":-25.5,"currency":"AUD",
        "voice_id":101,"voice_desc":null,"voice_date":null,"via":"manual-override"})";
    const auto row = decode<MatchedRow>(withNulls);
    EXPECT_FALSE(row.bank_desc || row.voice_desc || row.voice_date);
    // via is kept as plain text, so a value the client does not know still decodes and is not
    // replaced by a default.
    EXPECT_EQ(row.via, QStringLiteral("manual-override"));
    // Nulls are left out on encoding, not written back: nine keys came in, three of them null, and
    // six go out.
    EXPECT_EQ(encodedKeys(row), (Keys{"csv_idx", "bank_ref", "amount", "currency", "voice_id", "via"}));

    const auto ignored = decode<AutoIgnoredRow>(R"({"bank_ref":"R9","amount":-1.5,"currency":"AUD"})");
    EXPECT_FALSE(ignored.rule_id || ignored.rule_reason || ignored.pattern);
}

TEST(ReconcileMatch, RowIdentitiesJoinTwoFields)
{
    const UnmatchedRow a{.csv_idx = 7, .bank_ref = "X1", .amount = 1, .currency = "AUD"};
    const UnmatchedRow b{.csv_idx = 8, .bank_ref = "X1", .amount = 1, .currency = "AUD"};
    EXPECT_EQ(a.id(), QStringLiteral("7|X1"));
    EXPECT_NE(a.id(), b.id());
    // The separator is not escaped inside bank_ref. The id can still be split, because the index
    // holds no bar and so the first one ends it.
    EXPECT_EQ((UnmatchedRow{.csv_idx = -1, .bank_ref = "流水|2"}).id(), QStringLiteral("-1|流水|2"));

    const FuzzySuggestion s{.bank_ref = "R5", .bank_amount = 1, .bank_currency = "AUD", .voice_id = 88};
    FuzzySuggestion t = s;
    t.voice_id = 89;
    // Here voice_id leads, so two suggestions for the same bank_ref stay apart when they point to
    // different voice ids.
    EXPECT_EQ(s.id(), QStringLiteral("88|R5"));
    EXPECT_NE(s.id(), t.id());
}

TEST(ReconcileMatch, RowsCompareAndHashByAllFields)
{
    const UnmatchedRow a{.csv_idx = 7, .bank_ref = "X1", .amount = 0, .currency = "AUD"};
    UnmatchedRow b = a;
    // 0 and -0.0 compare equal but differ in their bits. A hash taken over the raw bits would
    // break the rule that equal rows hash alike.
    b.amount = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // An unset reason and an empty one are different values.
    b.reason = "";
    EXPECT_NE(a, b);

    const MatchedRow m{.csv_idx = 1, .bank_ref = "A", .amount = 2, .currency = "AUD", .voice_id = 3, .via = "llm"};
    MatchedRow n = m;
    EXPECT_EQ(qHash(m), qHash(n));
    n.via = "amount-pair";
    EXPECT_NE(m, n);
}

TEST(ReconcileRequests, CreateFromBankWritesEmptyTexts)
{
    const ReconcileCreateFromBankRequest r{"X1", "2024-03-04", -9.5, "AUD", "UBER", "", "交通", "Arvel", ""};
    const Json body = json::parse(encode(r));
    EXPECT_EQ(body.at("description_cn"), "");
    EXPECT_EQ(body.at("note"), "");
    // Nine fields give nine keys: the two empty texts are written, not dropped as unset fields
    // would be.
    EXPECT_EQ(body.size(), 9u);

    const ReconcileFixAmountRequest fix{88, "R5", -30.5};
    EXPECT_EQ(json::parse(encode(fix)), Json::parse(R"({"tx_id":88,"bank_ref":"R5","new_amount":-30.5})"));
}

TEST(ReconcileIgnore, UnignoreRequestCarriesPlaceholders)
{
    const ReconcileIgnoreBatchRequest unignore{{ReconcileIgnoreItem{"REF-1", "", 0, "AUD", ""}}, ""};
    EXPECT_EQ(json::parse(encode(unignore)),
              Json::parse(R"({"items":[{"bank_ref":"REF-1","date":"","amount":0,"currency":"AUD","description":""}],
                              "reason":""})"));

    const auto reply = decode<ReconcileIgnoreResponse>(R"({"ok":true})");
    EXPECT_FALSE(reply.ignored || reply.removed);
    // Comparing text is fine for an object with one key, as no key order comes into play. The
    // unset ignored and removed must not show up.
    EXPECT_EQ(encode(reply), R"({"ok":true})");
}

TEST(ReconcileRules, ListAndEquality)
{
    EXPECT_TRUE(decode<ReconcileRulesResponse>(R"({"items":[]})").items.empty());
    // An empty items list is a valid reply, but a missing one is an error and does not default to
    // empty.
    EXPECT_THROW(decode<ReconcileRulesResponse>("{}"), DecodeError);
    // The first rule is complete and the second lacks match_type; the good one is not returned on
    // its own.
    EXPECT_THROW(decode<ReconcileRulesResponse>(
                     R"({"items":[{"id":1,"pattern":"FEE","match_type":"prefix"},{"id":2,"pattern":"X"}]})"),
                 DecodeError);

    const auto rule = decode<ReconcileRule>(R"({"id":4,"pattern":"FEE","match_type":"prefix"})");
    EXPECT_EQ(encodedKeys(rule), (Keys{"id", "pattern", "match_type"}));
    ReconcileRule later = rule;
    later.created_at = "2024-01-01";
    EXPECT_NE(rule, later);
    EXPECT_EQ(qHash(rule), qHash(decode<ReconcileRule>(encode(rule))));

    EXPECT_EQ(json::parse(encode(CreateReconcileRuleRequest{"OSKO", "substring", ""})),
              Json::parse(R"({"pattern":"OSKO","match_type":"substring","reason":""})"));
}

} // namespace
} // namespace kovalt
