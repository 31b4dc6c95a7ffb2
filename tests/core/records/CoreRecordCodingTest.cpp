// SPDX-License-Identifier: MIT
// The common coding rules, checked over every record with one body per record that sets every
// field. Conventions of the bodies: double fields carry fractions and integer fields whole
// numbers, so each field's number kind is checked too.
#include "core/records/FinanceAccountModels.h"
#include "core/records/Models.h"
#include "core/records/ReconcileModels.h"

#include "tests/core/records/RecordTesting.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kovalt {
namespace {

using test::reencode;

// One row of the table that drives all the tests below. A key of the full body falls into one of
// three groups: listed in required, listed in lenient, or in neither, which makes it optional but
// strict about its type. The groups are checked from both sides: a key wrongly listed as required
// fails the missing-key test, and a required key left off the list fails the null-key test. A new
// record therefore needs only a new row, provided that its lists are exact.
struct RecordCase {
    // Becomes the suffix of the test name, so it must be unique in the table and consist of
    // letters, digits or underscores, as GoogleTest demands.
    const char* name;
    // Decodes the body as the row's record and encodes the result again. The plain function
    // pointer hides the record type, so that one fixture can serve records that share no base
    // class; the rows fill it with &reencode<T>.
    Json (*reencode)(const Json&);
    // JSON text that must follow the number convention above: a double field given as 5 instead of
    // 5.5 would be taken for an integer field by the fraction test and fail there. An empty text
    // counts as set, as with the note of CreateTransactionRequest, and has to come back as an
    // empty text.
    const char* full;                  //!< every field set
    std::vector<std::string> required; //!< keys that must be present and not null
    // Optional keys whose value may have the wrong type without failing the record. Only
    // PhysicalAsset uses this, for example for note and images; for the other rows the empty
    // default means that each key is strict.
    std::vector<std::string> lenient = {};
    // A JSON object, laid over the minimal body to get the expected output. PhysicalAsset gives
    // {"note":"","images":[]}, because it writes those two members even when the body had neither;
    // its other optional keys stay out.
    const char* writtenWhenMissing = "{}"; //!< members a record writes although the body lacked them
};

bool contains(const std::vector<std::string>& keys, const std::string& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

//! A value of another JSON type than `v`.
Json otherType(const Json& v)
{
    // The order of the checks does not matter, since a JSON value has just one type. What matters
    // is that each substitute lies close to the original: a reader that quietly converts between
    // text, numbers and flags would accept 7 for a text, "7" for a number or 1 for a boolean, and
    // the test would show it.
    if (v.is_string())
        return 7;
    if (v.is_number())
        return "7";
    if (v.is_boolean())
        return 1;
    // An array field gets an object, so a reader that merely walks over the children of a
    // container does not pass.
    if (v.is_array())
        return Json::object({{"a", 1}});
    // Reached by objects, such as parsed in RelayIntentResponse or budgets in BudgetUpdateRequest,
    // and by null. The explicit array() keeps the result an array whatever the braces hold.
    return Json::array({1});
}

// Gives each test the row's body and a yes-or-no answer on whether a changed body still decodes.
// The tests share no state beyond the constant row, so they can run in any order or alone.
class CoreRecordCoding : public ::testing::TestWithParam<RecordCase> {
protected:
    // Parses the text anew on each call, so a test may erase or overwrite keys in its copy and
    // still get an untouched body from the next call to compare with.
    Json full() const { return Json::parse(GetParam().full); }
    // Tells whether the record accepts the body; the encoded result is dropped. Only DecodeError
    // counts as a refusal. Any other exception, such as one from the JSON library, leaves this
    // method and is reported by GoogleTest as a failure, so a refusal with the wrong exception
    // type cannot pass for a proper one.
    bool decodes(const Json& body) const
    {
        try {
            GetParam().reencode(body);
            return true;
        } catch (const DecodeError&) {
            return false;
        }
    }
};

TEST_P(CoreRecordCoding, FullBodyEncodesBackUnchanged)
{
    // A field that is forgotten in either direction, or written under another key, shows up as a
    // difference here. Nulls inside free-form parts have to survive too: parsed in
    // RelayIntentResponse holds a null error, and the tags in AssetItem end in null. That differs
    // from a null directly under a record's own optional key, which is dropped on encoding.
    EXPECT_EQ(GetParam().reencode(full()), full());
}

// Proves that the required list is sufficient: if decoding needed one more key, reencode would
// throw here. It also proves that absent optional fields are left out of the output and not
// written as null.
TEST_P(CoreRecordCoding, RequiredKeysAloneDecodeAndNothingElseIsWritten)
{
    // Starts as an empty object because a default Json is null, which records refuse. Rows with no
    // required keys, such as TimeStopRequest, decode exactly this {}.
    Json minimal = Json::object();
    // at() throws if the key is not in the full body, so a misspelled entry in the required list
    // surfaces here instead of adding a null member.
    for (const auto& key : GetParam().required)
        minimal[key] = full().at(key);
    Json expected = minimal;
    // For most rows this merges {} and changes nothing. For PhysicalAsset it turns the eight
    // required members into ten by adding an empty note and an empty images array.
    expected.update(Json::parse(GetParam().writtenWhenMissing));
    EXPECT_EQ(GetParam().reencode(minimal), expected);
}

// Each round starts from the full body and spoils a single key, so a refusal can only come from
// that key. Missing and null are tried separately because a reader could treat them differently,
// for example by taking null for 0 or for an empty text. Rows without required keys pass with no
// round at all.
TEST_P(CoreRecordCoding, MissingOrNullRequiredKeyFailsTheRecord)
{
    for (const auto& key : GetParam().required) {
        Json missing = full();
        missing.erase(key);
        EXPECT_FALSE(decodes(missing)) << "without " << key;
        Json null = full();
        null[key] = nullptr;
        EXPECT_FALSE(decodes(null)) << key << " null";
    }
}

// The counterpart of the test above for the keys in neither list. For TimeStopRequest, a null note
// must give the same output as a body without note, so only end_time remains.
TEST_P(CoreRecordCoding, NullOptionalKeyReadsAbsentAndIsLeftOut)
{
    // Kept in a named variable because items() refers to the object it is called on; looping over
    // full().items() would walk through a temporary that is already destroyed. The loops below do
    // the same.
    const Json original = full();
    for (const auto& [key, value] : original.items()) {
        // Required keys are skipped because null must fail there. Lenient ones are skipped because
        // the expectation below, that the key vanishes, does not hold for them in general:
        // PhysicalAsset writes note and images even when it has no value for them.
        if (contains(GetParam().required, key) || contains(GetParam().lenient, key))
            continue;
        Json body = full();
        body[key] = nullptr;
        Json expected = full();
        // The key is removed, not set to null: on output an absent value has one form only, a key
        // that is not there.
        expected.erase(key);
        EXPECT_EQ(GetParam().reencode(body), expected) << key;
    }
}

// Only the record's own keys are replaced, one at a time; values inside nested records or lists
// stay as they are. For TransactionItem this tries 7 as the name and "7" as the amount, and each
// must fail the whole record although the remaining keys are fine.
TEST_P(CoreRecordCoding, ValueOfAnotherTypeFailsTheRecord)
{
    const Json original = full();
    for (const auto& [key, value] : original.items()) {
        Json body = full();
        body[key] = otherType(value);
        // Compares in both directions: a strict key must be refused, and a lenient key must be
        // accepted, so a lenient field that turns strict is caught just like the opposite. The
        // message prints the substitute, for example date as 7.
        EXPECT_EQ(decodes(body), contains(GetParam().lenient, key)) << key << " as " << body[key].dump();
    }
}

TEST_P(CoreRecordCoding, FractionInIntegerFieldFails)
{
    const Json original = full();
    for (const auto& [key, value] : original.items()) {
        // Picks the integer fields by the way the body spells them, with no list of their own: in
        // TransactionItem, amount_cents with 450 is tried, while amount with 4.5 is passed over.
        // Texts and containers are passed over too.
        if (!value.is_number_integer() && !value.is_number_unsigned())
            continue;
        Json body = full();
        // A value that is still a number, so the type check alone does not refuse it. Decoding
        // must notice that an integer cannot hold 0.5, where a plain conversion would cut it to 0
        // and go on.
        body[key] = 0.5;
        EXPECT_FALSE(decodes(body)) << key;
    }
}

// Lets a server add members without breaking the client that reads its replies. The expected
// output is the plain full body, so the extra member must not be carried through to the encoding
// either.
TEST_P(CoreRecordCoding, UnknownKeysAreIgnored)
{
    Json body = full();
    // Nested on purpose, with an object, an array and a null inside, so that none of the strict
    // rules for known keys can be applied to the content of an unknown one.
    body["unexpected_key"] = Json::object({{"x", Json::array({1, nullptr})}});
    EXPECT_EQ(GetParam().reencode(body), full());
}

// The array holds a complete, valid body, so it fails for its outer type alone and a reader that
// unwraps a single element would be noticed. Null has to fail even for records without required
// keys, for which an empty object is a valid body; a null reply is thus not mistaken for an empty
// record.
TEST_P(CoreRecordCoding, BodyThatIsNotAnObjectFails)
{
    EXPECT_FALSE(decodes(Json::array({full()})));
    EXPECT_FALSE(decodes(nullptr));
}

// clang-format off
const RecordCase kCases[] = {
    // ledger rows
    {"Transaction", &reencode<Transaction>,
     R"({"id":101,"date":"2024-03-05","amount":-42.5,"amount_aud":-9.25,"currency":"CNY","fx_rate":0.2175,
         "category":"餐饮","spender":"Arvel","description":"Lunch","description_cn":"午饭","note":"和同事",
         "source":"voice","confirmation_status":"confirmed","reconciled_with":"CBA-1","items_count":2,
         "account_id":3,"direction":"expense","owner":"shared","split_ratio":0.5,"amount_cny":-42.5})",
     {"id", "date", "amount"}},
    {"TransactionItem", &reencode<TransactionItem>,
     R"({"id":1,"transaction_id":101,"name":"咖啡","amount":4.5,"amount_cents":450,"sort_order":0,
         "created_at":"2024-03-05T12:00:00+11:00"})",
     {"id", "transaction_id", "name", "amount", "amount_cents", "sort_order"}},
    {"TransactionItemsResponse", &reencode<TransactionItemsResponse>,
     R"({"items":[{"id":1,"transaction_id":101,"name":"咖啡","amount":4.5,"amount_cents":450,"sort_order":0}]})",
     {"items"}},
    {"CreateTransactionItem", &reencode<CreateTransactionItem>, R"({"name":"咖啡","amount":4.5,"sort_order":1})",
     {"name", "amount"}},
    {"CreateTransactionRequest", &reencode<CreateTransactionRequest>,
     R"({"date":"2024-03-05","amount":12.5,"description":"Lunch","description_cn":"午饭","category":"餐饮",
         "spender":"split","note":"","reviewed":1,"currency":"AUD","items":[{"name":"咖啡","amount":4.5}]})",
     {"date", "amount", "description", "description_cn", "category", "spender", "note", "reviewed", "currency"}},
    {"CreateTransactionResponse", &reencode<CreateTransactionResponse>,
     R"({"ok":true,"id":202,"items_created":2,"items_dropped":false})", {"ok", "id"}},
    {"UpdateTransactionRequest", &reencode<UpdateTransactionRequest>,
     R"({"category":"交通","spender":"Selka","note":"n","reviewed":0,"date":"2024-03-06","amount":7.5,
         "description":"Bus","description_cn":"公交","confirmation_status":"confirmed"})",
     {}},
    // pending imports and categories
    {"PendingImport", &reencode<PendingImport>,
     R"({"id":7,"date":"2024-03-05","amount":88.5,"amount_aud":18.5,"currency":"CNY","fx_rate":0.21,
         "description":"Taxi","description_cn":"打车","category":"交通","spender":"Arvel","note":"",
         "raw_text":"打车 88.5","created_at":"2024-03-05T10:00:00Z","account_id":2,"origin":"reconcile_gap",
         "origin_meta":"{\"gap\":1.5}"})",
     {"id"}},
    {"PendingListResponse", &reencode<PendingListResponse>, R"({"items":[{"id":7}],"count":1})", {"items", "count"}},
    {"ConfirmPendingRequest", &reencode<ConfirmPendingRequest>, R"({"category":"餐饮","spender":"Arvel","note":"ok"})",
     {}},
    {"FinanceCategory", &reencode<FinanceCategory>,
     R"({"id":3,"name":"餐饮","color":"#FF8800","sort_order":2,"group_name":"生活","nature":"必要","kind":"expense"})",
     {"id", "name"}},
    {"CreateCategoryRequest", &reencode<CreateCategoryRequest>, R"({"name":"宠物","color":"#00AA00"})",
     {"name", "color"}},
    {"UpdateCategoryRequest", &reencode<UpdateCategoryRequest>, R"({"name":"宠物","color":"#00AA00","sort_order":4})",
     {}},
    // relay intents and drafts
    {"RelayIntentRequest", &reencode<RelayIntentRequest>,
     R"({"text":"午饭 25","section":"finance","ts":"2024-03-05T01:02:03Z","model":"haiku"})", {"text", "section"}},
    {"RelayIntentResponse", &reencode<RelayIntentResponse>,
     R"({"ok":true,"parsed":{"amount":25,"items":[{"name":"面","amount":25.5}],"confidence":0.9,"error":null,
         "nested":{"a":[true,false,null,"x"]}},"raw_result":"{}","cost_usd":0.0012,"duration_ms":840,
         "session_id":"s-1"})",
     {"ok"}},
    {"FinanceDraft", &reencode<FinanceDraft>,
     R"({"amount":25.5,"currency":"AUD","category":"餐饮","spender":"Arvel","date":"2024-03-05","description":"午饭",
         "confidence":0.85,"error":"","items":[{"name":"面","amount":20.5,"sort_order":0}]})",
     {}},
    // time log
    {"TimeEntry", &reencode<TimeEntry>,
     R"({"id":501,"date":"2024-03-05","start_time":"09:00","end_time":"10:30","duration_min":90.5,
         "activity":"写代码","category_id":4,"source":"tarnix","confirmed":0,"raw_note":"{\"Xcode\":80}",
         "rest_quality":"active","place":"office"})",
     {"id", "date", "start_time", "activity", "source", "confirmed"}},
    {"TimeCurrent", &reencode<TimeCurrent>,
     R"({"active":true,"activity":"读书","category_id":2,"start_time":"2024-03-05T09:00:00.123+11:00",
         "source":"kovalt-chat","updated_at":"2024-03-05T09:00:00+11:00"})",
     {"active"}},
    {"TimeStartRequest", &reencode<TimeStartRequest>,
     R"({"activity":"读书","category_id":2,"category":"学习","source":"app","start_time":"09:00"})",
     {"activity", "source"}},
    {"TimeStopRequest", &reencode<TimeStopRequest>, R"({"note":"done","end_time":"10:00"})", {}},
    {"TimeCategory", &reencode<TimeCategory>,
     R"({"id":2,"name":"学习","color":"#3366FF","sort_order":1,"value_dim":"消遣"})", {"id", "name"}},
    // asset pages, servers, generic replies
    {"AssetTable", &reencode<AssetTable>, R"({"headers":["名称","价值"],"rows":[{"名称":"MacBook","价值":"12000"}]})",
     {"headers", "rows"}},
    {"AssetItem", &reencode<AssetItem>,
     R"({"slug":"laptops","mode":"table","frontmatter":{"title":"电脑","count":2,"ratio":0.5,"tags":["a",1,null],
         "meta":{"ok":true}},"table":{"headers":["名称"],"rows":[{"名称":"MacBook"}]},"body_md":"# 电脑"})",
     {"slug", "mode"}},
    {"AssetsListResponse", &reencode<AssetsListResponse>, R"({"count":1,"items":[{"slug":"a","mode":"md"}]})",
     {"count", "items"}},
    {"ServersListResponse", &reencode<ServersListResponse>,
     R"({"available":false,"reason":"missing","headings":["Hosts"],"raw_md_chars":1200,"preview":"# Servers"})",
     {"available"}},
    {"ServerHealthResult", &reencode<ServerHealthResult>,
     R"({"name":"api","url":"https://api.example.com/health","host":"api.example.com","ok":false,"status":502,
         "error":"bad gateway"})",
     {"name", "url", "ok"}},
    {"ServersHealthResponse", &reencode<ServersHealthResponse>,
     R"({"summary":"1/2 ok","results":[{"name":"api","url":"https://a.example","ok":true}]})", {"summary", "results"}},
    {"GenericOK", &reencode<GenericOK>, R"({"ok":false})", {"ok"}},
    {"APIError", &reencode<APIError>, R"({"detail":"未找到"})", {"detail"}},
    // accounts and balances
    {"Account", &reencode<Account>,
     R"({"id":1,"name":"招行","kind":"bank","currency":"CNY","owner":"Arvel","icon":"🏦","color":"#6366F1",
         "capture_hint":"sms","sort_order":2,"archived_at":"2024-01-01","created_at":"2023-01-01",
         "system_balance":1200.5,"baseline":1190.25,"baseline_date":"2024-03-01","has_baseline":true})",
     {"id", "name", "kind", "currency", "owner", "icon", "color", "capture_hint", "sort_order", "system_balance",
      "has_baseline"}},
    {"BalanceSnapshot", &reencode<BalanceSnapshot>,
     R"({"id":9,"account_id":1,"balance":1190.25,"balance_cents":119025,"as_of_date":"2024-03-01",
         "as_of_ts":"2024-03-01T09:00:00Z","source":"manual","note":""})",
     {"id", "account_id", "balance", "balance_cents", "as_of_date", "as_of_ts", "source", "note"}},
    {"CreateAccountRequest", &reencode<CreateAccountRequest>,
     R"({"name":"现金","kind":"wallet","currency":"CNY","owner":"Arvel","icon":"","color":"#6366F1",
         "capture_hint":"manual"})",
     {"name", "kind", "currency", "owner", "icon", "color", "capture_hint"}},
    {"UpdateAccountRequest", &reencode<UpdateAccountRequest>,
     R"({"name":"现金","kind":"cash","currency":"AUD","owner":"split","icon":"💵","color":"#112233",
         "capture_hint":"screenshot","sort_order":5})",
     {}},
    {"ReportBalanceRequest", &reencode<ReportBalanceRequest>,
     R"({"balance":100.5,"as_of_date":"2024-03-05","source":"manual","note":"月初"})",
     {"balance", "as_of_date", "source", "note"}},
    {"SettleRequest", &reencode<SettleRequest>, R"({"gap_amount":-10.5,"currency":"AUD","note":""})",
     {"gap_amount", "currency", "note"}},
    {"SettleResponse", &reencode<SettleResponse>, R"({"ok":true,"transaction_id":77})", {"ok"}},
    {"GapToReviewRequest", &reencode<GapToReviewRequest>,
     R"({"gap_amount":10.5,"currency":"CNY","baseline_id":9,"note":""})", {"gap_amount", "currency", "note"}},
    {"GapToReviewResponse", &reencode<GapToReviewResponse>, R"({"ok":true,"pending_id":12})", {"ok"}},
    {"ResolveGapRequest", &reencode<ResolveGapRequest>, R"({"action":"import_csv"})", {"action"}},
    {"ResolveGapResponse", &reencode<ResolveGapResponse>,
     R"({"ok":true,"action":"import_csv","transaction_id":5,"redirect_account_id":1})", {"ok"}},
    // physical and financial assets
    {"AssetImage", &reencode<AssetImage>,
     R"({"id":31,"asset_id":4,"url":"/media/assets/4/a.jpg","kind":"photo","sort_order":0,"created_at":"2024-02-01"})",
     {"id", "asset_id", "url", "kind", "sort_order"}},
    {"PhysicalAsset", &reencode<PhysicalAsset>,
     R"({"id":4,"name":"MacBook Pro","category":"laptop","purchase_price":2999.5,"valuation":1800.5,"currency":"AUD",
         "location":"墨尔本","status":"in_use","acquired_date":"2023-05-01","purchase_url":"https://shop.example/x",
         "purchase_platform":"Apple","purchase_date":"2023-04-28","note":"公司发票","archived_at":"2025-01-01",
         "created_at":"2023-05-02","images":[{"id":31,"asset_id":4,"url":"/a.jpg","kind":"photo","sort_order":0}]})",
     {"id", "name", "category", "purchase_price", "valuation", "currency", "location", "status"},
     {"acquired_date", "purchase_url", "purchase_platform", "purchase_date", "note", "archived_at", "created_at",
      "images"},
     R"({"note":"","images":[]})"},
    {"CreatePhysicalAssetRequest", &reencode<CreatePhysicalAssetRequest>,
     R"({"name":"iPad","category":"tablet","purchase_price":899.5,"valuation":500.5,"currency":"AUD","location":"上海",
         "status":"idle","acquired_date":"2023-05-01","purchase_url":"https://shop.example/y",
         "purchase_platform":"京东","purchase_date":"2023-04-28","note":""})",
     {"name", "category", "purchase_price", "valuation", "currency", "location", "status", "note"}},
    {"UpdatePhysicalAssetRequest", &reencode<UpdatePhysicalAssetRequest>,
     R"({"name":"iPad","category":"tablet","purchase_price":899.5,"valuation":500.5,"currency":"AUD","location":"上海",
         "status":"disposed","acquired_date":"2023-05-01","purchase_url":"https://shop.example/y",
         "purchase_platform":"京东","purchase_date":"2023-04-28","note":"卖了"})",
     {}},
    {"FinancialAssets", &reencode<FinancialAssets>, R"({"value":50000.5,"currency":"AUD","updated":"2024-03-01"})",
     {"value", "currency", "updated"}},
    {"FinancialAssetsRequest", &reencode<FinancialAssetsRequest>,
     R"({"value":50000.5,"currency":"AUD","updated":"2024-03-01"})", {"value", "currency"}},
    {"NetWorth", &reencode<NetWorth>,
     R"({"net_worth_aud":80000.5,"cash_aud":20000.25,"financial_aud":50000.5,"physical_aud":9999.75,
         "fx_cny_aud":0.2125})",
     {"net_worth_aud", "cash_aud", "financial_aud", "physical_aud", "fx_cny_aud"}},
    {"CashFlow", &reencode<CashFlow>, R"({"month":"2024-03","inflow":5000.5,"outflow":3200.25,"net":1800.25})",
     {"month", "inflow", "outflow", "net"}},
    {"CreatedResponse", &reencode<CreatedResponse>, R"({"ok":true,"id":42})", {"ok"}},
    // statement match
    {"MatchedRow", &reencode<MatchedRow>,
     R"({"csv_idx":3,"bank_ref":"R3","bank_desc":"WOOLWORTHS","amount":-25.5,"currency":"AUD","voice_id":101,
         "voice_desc":"超市","voice_date":"2024-03-05","via":"amount-unique"})",
     {"csv_idx", "bank_ref", "amount", "currency", "voice_id", "via"}},
    {"UnmatchedRow", &reencode<UnmatchedRow>,
     R"({"csv_idx":7,"bank_ref":"X1","amount":-9.5,"currency":"AUD","description":"UBER","date":"2024-03-04",
         "reason":"no candidate"})",
     {"csv_idx", "bank_ref", "amount", "currency"}},
    {"AutoIgnoredRow", &reencode<AutoIgnoredRow>,
     R"({"bank_ref":"R9","amount":-1.5,"currency":"AUD","description":"FEE","date":"2024-03-01","rule_id":4,
         "rule_reason":"银行手续费","pattern":"FEE"})",
     {"bank_ref", "amount", "currency"}},
    {"FuzzySuggestion", &reencode<FuzzySuggestion>,
     R"({"bank_ref":"R5","bank_amount":-30.5,"bank_currency":"AUD","bank_desc":"COLES","bank_date":"2024-03-02",
         "voice_id":88,"voice_amount":-30.25,"voice_desc":"超市","voice_date":"2024-03-02","voice_spender":"Selka",
         "note":"金额差 0.25"})",
     {"bank_ref", "bank_amount", "bank_currency", "voice_id", "voice_amount"}},
    {"ReconcileMatchResponse", &reencode<ReconcileMatchResponse>,
     R"({"total_csv_rows":4,"matched_count":1,"unmatched_count":1,"auto_ignored_count":1,"fuzzy_count":1,
         "llm_calls":2,
         "matched":[{"csv_idx":0,"bank_ref":"A","amount":1.5,"currency":"AUD","voice_id":1,"via":"llm"}],
         "unmatched":[{"csv_idx":1,"bank_ref":"B","amount":2.5,"currency":"AUD"}],
         "auto_ignored":[{"bank_ref":"C","amount":3.5,"currency":"AUD"}],
         "fuzzy_suggestions":[{"bank_ref":"D","bank_amount":4.5,"bank_currency":"AUD","voice_id":2,
                               "voice_amount":4.25}]})",
     {"total_csv_rows", "matched_count", "unmatched_count", "auto_ignored_count", "fuzzy_count", "llm_calls",
      "matched", "unmatched", "auto_ignored", "fuzzy_suggestions"}},
    {"ReconcileFixAmountRequest", &reencode<ReconcileFixAmountRequest>,
     R"({"tx_id":88,"bank_ref":"R5","new_amount":-30.5})", {"tx_id", "bank_ref", "new_amount"}},
    {"ReconcileFixAmountResponse", &reencode<ReconcileFixAmountResponse>,
     R"({"ok":true,"tx_id":88,"new_amount":-30.5})", {"ok", "tx_id", "new_amount"}},
    {"ReconcileCreateFromBankRequest", &reencode<ReconcileCreateFromBankRequest>,
     R"({"bank_ref":"X1","date":"2024-03-04","amount":-9.5,"currency":"AUD","description":"UBER",
         "description_cn":"打车","category":"交通","spender":"Arvel","note":""})",
     {"bank_ref", "date", "amount", "currency", "description", "description_cn", "category", "spender", "note"}},
    {"ReconcileCreateFromBankResponse", &reencode<ReconcileCreateFromBankResponse>,
     R"({"ok":true,"id":303,"bank_ref":"X1"})", {"ok", "id", "bank_ref"}},
    // ignore list and rules
    {"ReconcileIgnoreItem", &reencode<ReconcileIgnoreItem>,
     R"({"bank_ref":"X1","date":"2024-03-04","amount":-9.5,"currency":"AUD","description":"UBER"})",
     {"bank_ref", "date", "amount", "currency", "description"}},
    {"ReconcileIgnoreBatchRequest", &reencode<ReconcileIgnoreBatchRequest>,
     R"({"items":[{"bank_ref":"X1","date":"","amount":0.5,"currency":"AUD","description":""}],
         "reason":"对账时手动忽略"})",
     {"items", "reason"}},
    {"ReconcileIgnoreResponse", &reencode<ReconcileIgnoreResponse>, R"({"ok":true,"ignored":1,"removed":0})",
     {"ok"}},
    {"ReconcileRule", &reencode<ReconcileRule>,
     R"({"id":4,"pattern":"FEE","match_type":"prefix","reason":"手续费","created_at":"2024-01-01"})",
     {"id", "pattern", "match_type"}},
    {"ReconcileRulesResponse", &reencode<ReconcileRulesResponse>,
     R"({"items":[{"id":4,"pattern":"FEE","match_type":"substring"}]})", {"items"}},
    {"CreateReconcileRuleRequest", &reencode<CreateReconcileRuleRequest>,
     R"({"pattern":"FEE","match_type":"substring","reason":""})", {"pattern", "match_type", "reason"}},
    // budgets, rate settings, database settings, import
    {"BudgetUpdateRequest", &reencode<BudgetUpdateRequest>,
     R"({"month":"2024-03","budgets":{"餐饮":800.5,"交通":120.25}})", {"month", "budgets"}},
    {"FxRateSetting", &reencode<FxRateSetting>, R"({"manual":true,"rate":0.2125})", {"manual"}},
    {"FxRateUpdateRequest", &reencode<FxRateUpdateRequest>, R"({"rate":0.2125})", {}},
    {"FxRateLatest", &reencode<FxRateLatest>, R"({"rate":0.2125,"source":"market"})", {"source"}},
    {"TursoConfigRequest", &reencode<TursoConfigRequest>, R"({"url":"libsql://db.example.turso.io","token":"t0k"})",
     {"url", "token"}},
    {"TursoConfigResponse", &reencode<TursoConfigResponse>, R"({"ok":true,"message":"重启后生效"})", {"ok"}},
    {"ImportResponse", &reencode<ImportResponse>, R"({"inserted":10,"skipped":2,"pending_review":3})",
     {"inserted", "skipped", "pending_review"}},
    {"BatchIdsRequest", &reencode<BatchIdsRequest>, R"({"ids":[1,2,3]})", {"ids"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Records, CoreRecordCoding, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kovalt
