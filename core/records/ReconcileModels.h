// SPDX-License-Identifier: MIT
// Bank-statement reconciliation, ignore rules, budgets, exchange-rate settings and import records.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

namespace kovalt {

// ---- statement match ---------------------------------------------------------------------------

//! A statement row paired with a ledger transaction (`voice_id`).
struct MatchedRow {
    // Numbers start at 0 because a built-in type without an initialiser would hold an
    // indeterminate value in a default-built row.
    std::int64_t csv_idx = 0;
    QString bank_ref;
    // An optional text has two empty states: no value, and a value that is "". They compare
    // unequal, so turning one into the other makes two otherwise equal rows differ.
    std::optional<QString> bank_desc;
    // Compared exactly by `operator==`, with no tolerance: 0.1 + 0.2 and 0.3 count as different
    // amounts.
    double amount = 0;
    QString currency;
    std::int64_t voice_id = 0;
    std::optional<QString> voice_desc;
    std::optional<QString> voice_date;
    QString via; //!< "amount-unique", "amount-pair", "llm" or the backend's own text

    // Pairs each JSON key with a pointer to its member, so one table serves reading and writing.
    // It is static because it describes the type and needs no row. Its return type is deduced, so
    // the body has to stay in the header, ahead of the code that uses it.
    static auto jsonFields()
    {
        using T = MatchedRow;
        return json::fields(json::field("csv_idx", &T::csv_idx),       json::field("bank_ref", &T::bank_ref),
                          json::field("bank_desc", &T::bank_desc),   json::field("amount", &T::amount),
                          json::field("currency", &T::currency),     json::field("voice_id", &T::voice_id),
                          json::field("voice_desc", &T::voice_desc), json::field("voice_date", &T::voice_date),
                          json::field("via", &T::via));
    }
    // Defaulted, so a member added later is compared without further work, while `jsonFields` has
    // to be extended by hand.
    bool operator==(const MatchedRow&) const = default;
    // Declared as a friend inside the struct, it is found through the argument's type, which is
    // how QHash and QSet reach it. Rows that compare equal must hash equal, so a change to what
    // `operator==` compares has to be checked against this too. An exception leaving it would end
    // the program, as it is noexcept.
    friend std::size_t qHash(const MatchedRow& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! A statement row without a ledger counterpart.
struct UnmatchedRow {
    // With `bank_ref` it makes up `id()`, which is built anew on each call, so changing either
    // member changes the row's id.
    std::int64_t csv_idx = 0;
    QString bank_ref;
    double amount = 0;
    QString currency;
    std::optional<QString> description;
    std::optional<QString> date;
    std::optional<QString> reason;

    //! "<csv_idx>|<bank_ref>".
    QString id() const;

    static auto jsonFields()
    {
        using T = UnmatchedRow;
        return json::fields(json::field("csv_idx", &T::csv_idx),         json::field("bank_ref", &T::bank_ref),
                          json::field("amount", &T::amount),           json::field("currency", &T::currency),
                          json::field("description", &T::description), json::field("date", &T::date),
                          json::field("reason", &T::reason));
    }
    // Compares the whole row, whereas `id()` covers two members. Rows with index 3 and reference
    // "X" but amounts 10 and 12 share the id "3|X" and are still unequal, so an id match does not
    // mean unchanged content.
    bool operator==(const UnmatchedRow&) const = default;
    friend std::size_t qHash(const UnmatchedRow& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! A statement row skipped by an auto-ignore rule.
struct AutoIgnoredRow {
    // This row carries no `csv_idx` and offers no `id()`, so unlike an UnmatchedRow it can't be
    // traced to a statement position, only by its reference and content.
    QString bank_ref;
    double amount = 0;
    QString currency;
    std::optional<QString> description;
    std::optional<QString> date;
    // No value means that no rule id came with the row, which differs from an id of 0. Check it
    // before dereferencing, since reading an empty optional is undefined behaviour.
    std::optional<std::int64_t> rule_id;
    std::optional<QString> rule_reason;
    std::optional<QString> pattern;

    static auto jsonFields()
    {
        using T = AutoIgnoredRow;
        return json::fields(json::field("bank_ref", &T::bank_ref),       json::field("amount", &T::amount),
                          json::field("currency", &T::currency),       json::field("description", &T::description),
                          json::field("date", &T::date),               json::field("rule_id", &T::rule_id),
                          json::field("rule_reason", &T::rule_reason), json::field("pattern", &T::pattern));
    }
    bool operator==(const AutoIgnoredRow&) const = default;
    friend std::size_t qHash(const AutoIgnoredRow& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! A statement row that nearly matches a ledger transaction.
struct FuzzySuggestion {
    // The `bank_` members describe the statement side and the `voice_` members the ledger side.
    // Both amounts are kept, so a view can show the gap: 25.00 against 24.50 is 0.50. Only the
    // bank side has a currency.
    QString bank_ref;
    double bank_amount = 0;
    QString bank_currency;
    std::optional<QString> bank_desc;
    std::optional<QString> bank_date;
    std::int64_t voice_id = 0;
    double voice_amount = 0;
    std::optional<QString> voice_desc;
    std::optional<QString> voice_date;
    std::optional<QString> voice_spender;
    std::optional<QString> note;

    //! "<voice_id>|<bank_ref>".
    QString id() const;

    static auto jsonFields()
    {
        using T = FuzzySuggestion;
        // Key and member must be matched by eye: `bank_desc` and `voice_desc` have the same type,
        // so swapping their pointers would still compile and put each text on the wrong side.
        return json::fields(json::field("bank_ref", &T::bank_ref),
                          json::field("bank_amount", &T::bank_amount),
                          json::field("bank_currency", &T::bank_currency),
                          json::field("bank_desc", &T::bank_desc),
                          json::field("bank_date", &T::bank_date),
                          json::field("voice_id", &T::voice_id),
                          json::field("voice_amount", &T::voice_amount),
                          json::field("voice_desc", &T::voice_desc),
                          json::field("voice_date", &T::voice_date),
                          json::field("voice_spender", &T::voice_spender),
                          json::field("note", &T::note));
    }
    bool operator==(const FuzzySuggestion&) const = default;
    friend std::size_t qHash(const FuzzySuggestion& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! The backend's answer to an uploaded statement. The counts are its own figures, never derived
//! from the lists.
struct ReconcileMatchResponse {
    // The counts are signed while `size()` of a list is unsigned. Comparing them directly converts
    // the count, so convert the size to std::int64_t first.
    std::int64_t total_csv_rows = 0;
    std::int64_t matched_count = 0;
    std::int64_t unmatched_count = 0;
    std::int64_t auto_ignored_count = 0;
    std::int64_t fuzzy_count = 0;
    std::int64_t llm_calls = 0;
    // The lists hold their rows by value, so the response owns them, and pointers or references to
    // a row end with it or when its vector reallocates.
    std::vector<MatchedRow> matched;
    std::vector<UnmatchedRow> unmatched;
    std::vector<AutoIgnoredRow> auto_ignored;
    std::vector<FuzzySuggestion> fuzzy_suggestions;

    static auto jsonFields()
    {
        using T = ReconcileMatchResponse;
        return json::fields(json::field("total_csv_rows", &T::total_csv_rows),
                          json::field("matched_count", &T::matched_count),
                          json::field("unmatched_count", &T::unmatched_count),
                          json::field("auto_ignored_count", &T::auto_ignored_count),
                          json::field("fuzzy_count", &T::fuzzy_count),
                          json::field("llm_calls", &T::llm_calls),
                          json::field("matched", &T::matched),
                          json::field("unmatched", &T::unmatched),
                          json::field("auto_ignored", &T::auto_ignored),
                          json::field("fuzzy_suggestions", &T::fuzzy_suggestions));
    }
};

//! Built as {txId, bankRef, newAmount}.
struct ReconcileFixAmountRequest {
    // Brace initialisation fills members by position: {42, ref, 18.5} sets transaction 42 to 18.5.
    // Reordering the members changes what such a list means.
    std::int64_t tx_id = 0;
    QString bank_ref;
    double new_amount = 0;

    static auto jsonFields()
    {
        using T = ReconcileFixAmountRequest;
        return json::fields(json::field("tx_id", &T::tx_id), json::field("bank_ref", &T::bank_ref),
                          json::field("new_amount", &T::new_amount));
    }
};

struct ReconcileFixAmountResponse {
    // Starts false, so a response that was never filled does not pass for a success.
    bool ok = false;
    std::int64_t tx_id = 0;
    double new_amount = 0;

    static auto jsonFields()
    {
        using T = ReconcileFixAmountResponse;
        return json::fields(json::field("ok", &T::ok), json::field("tx_id", &T::tx_id),
                          json::field("new_amount", &T::new_amount));
    }
};

//! Every key is always written; a missing text is sent as "".
struct ReconcileCreateFromBankRequest {
    // These texts are plain strings, not optionals, so the record can't express "no value" apart
    // from an empty text. FxRateUpdateRequest differs here: its empty optional drops the key.
    QString bank_ref;
    QString date;
    double amount = 0;
    QString currency;
    // `description` and `description_cn` are neighbours of one type, so a positional initialiser
    // that swaps them compiles without complaint.
    QString description;
    QString description_cn;
    QString category;
    QString spender;
    QString note;

    static auto jsonFields()
    {
        using T = ReconcileCreateFromBankRequest;
        return json::fields(json::field("bank_ref", &T::bank_ref),
                          json::field("date", &T::date),
                          json::field("amount", &T::amount),
                          json::field("currency", &T::currency),
                          json::field("description", &T::description),
                          json::field("description_cn", &T::description_cn),
                          json::field("category", &T::category),
                          json::field("spender", &T::spender),
                          json::field("note", &T::note));
    }
};

struct ReconcileCreateFromBankResponse {
    bool ok = false;
    // A default-built response has id 0 and `ok` false, so look at `ok` before using the id.
    std::int64_t id = 0;
    QString bank_ref;

    static auto jsonFields()
    {
        using T = ReconcileCreateFromBankResponse;
        return json::fields(json::field("ok", &T::ok), json::field("id", &T::id), json::field("bank_ref", &T::bank_ref));
    }
};

// ---- ignore list and rules -------------------------------------------------------------------

//! One bank row to ignore or un-ignore (`bank_ref` is what the backend keys it by).
struct ReconcileIgnoreItem {
    QString bank_ref;
    QString date;
    double amount = 0;
    QString currency;
    QString description;

    static auto jsonFields()
    {
        using T = ReconcileIgnoreItem;
        return json::fields(json::field("bank_ref", &T::bank_ref), json::field("date", &T::date),
                          json::field("amount", &T::amount), json::field("currency", &T::currency),
                          json::field("description", &T::description));
    }
};

// One reason covers the whole batch, as the items have none of their own. Rows that need different
// reasons go into separate requests.
struct ReconcileIgnoreBatchRequest {
    std::vector<ReconcileIgnoreItem> items;
    QString reason;

    static auto jsonFields()
    {
        return json::fields(json::field("items", &ReconcileIgnoreBatchRequest::items),
                          json::field("reason", &ReconcileIgnoreBatchRequest::reason));
    }
};

struct ReconcileIgnoreResponse {
    bool ok = false;
    // Both counts are optional so that a count left out of the reply stays distinct from a
    // reported 0. Use `value_or(0)` where that difference does not matter.
    std::optional<std::int64_t> ignored;
    std::optional<std::int64_t> removed;

    static auto jsonFields()
    {
        using T = ReconcileIgnoreResponse;
        return json::fields(json::field("ok", &T::ok), json::field("ignored", &T::ignored),
                          json::field("removed", &T::removed));
    }
};

//! A standing rule that ignores matching bank rows.
struct ReconcileRule {
    std::int64_t id = 0;
    QString pattern;
    // With pattern "ABC", "prefix" takes "ABC 12" but not "X ABC", while "substring" takes both.
    // It is kept as text, so the type itself does not limit it to these two values.
    QString match_type; //!< "prefix" or "substring"
    std::optional<QString> reason;
    std::optional<QString> created_at;

    static auto jsonFields()
    {
        using T = ReconcileRule;
        return json::fields(json::field("id", &T::id), json::field("pattern", &T::pattern),
                          json::field("match_type", &T::match_type), json::field("reason", &T::reason),
                          json::field("created_at", &T::created_at));
    }
    // The id and `created_at` count too, so two rules with the same pattern and match type are
    // still unequal.
    bool operator==(const ReconcileRule&) const = default;
    friend std::size_t qHash(const ReconcileRule& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// The list sits under an "items" key rather than being the bare reply, unlike BudgetResponse,
// whose JSON has no wrapping key.
struct ReconcileRulesResponse {
    std::vector<ReconcileRule> items;

    static auto jsonFields() { return json::fields(json::field("items", &ReconcileRulesResponse::items)); }
};

// Has no id or `created_at`, which appear only in ReconcileRule. The reason is a plain text here
// but optional there, so copying a rule into a request needs a fallback for a missing reason.
struct CreateReconcileRuleRequest {
    QString pattern;
    QString match_type;
    QString reason;

    static auto jsonFields()
    {
        using T = CreateReconcileRuleRequest;
        return json::fields(json::field("pattern", &T::pattern), json::field("match_type", &T::match_type),
                          json::field("reason", &T::reason));
    }
};

// ---- budgets, rate settings, database settings, import ----------------------------------------

//! One month's budgets: category name to AUD. Its JSON form is the bare map.
struct BudgetResponse {
    // The map iterates in key order, whatever order the entries arrived in. Look a category up
    // with `find`: `operator[]` would insert a missing one with a budget of 0, and the next write
    // would include it.
    std::map<QString, double> budgets;
};

// Unlike BudgetResponse, it names its month in the body, so the map is nested: {"month":
// "2025-03", "budgets": {"Food": 400}}.
struct BudgetUpdateRequest {
    QString month; //!< yyyy-MM
    std::map<QString, double> budgets;

    static auto jsonFields()
    {
        return json::fields(json::field("month", &BudgetUpdateRequest::month),
                          json::field("budgets", &BudgetUpdateRequest::budgets));
    }
};

//! The CNY to AUD rate setting: a manual rate, or the market rate.
struct FxRateSetting {
    bool manual = false;
    // At 0.21, 100 CNY are 21 AUD; going from AUD to CNY divides instead. Nothing ties this to
    // `manual`, so test for a value whatever the flag says.
    std::optional<double> rate; //!< AUD for one CNY

    static auto jsonFields()
    {
        return json::fields(json::field("manual", &FxRateSetting::manual), json::field("rate", &FxRateSetting::rate));
    }
};

//! Without a rate the body is `{}`, which returns the setting to the market rate.
struct FxRateUpdateRequest {
    // Only an empty optional gives the `{}` body. A rate of 0 is a value and is sent as one, so 0
    // can't stand for "back to market".
    std::optional<double> rate;

    static auto jsonFields() { return json::fields(json::field("rate", &FxRateUpdateRequest::rate)); }
};

// `source` is a plain text beside an optional rate, so a reply can name a source and still have no
// rate to convert with.
struct FxRateLatest {
    std::optional<double> rate; //!< AUD for one CNY
    QString source;

    static auto jsonFields()
    {
        return json::fields(json::field("rate", &FxRateLatest::rate), json::field("source", &FxRateLatest::source));
    }
};

//! Carries a database token: goes to the backend only, never to a log, snapshot or setting.
struct TursoConfigRequest {
    QString url;
    QString token;

    static auto jsonFields()
    {
        // The token is encoded like any other field, so the resulting JSON is as confidential as
        // the record and falls under the same rule.
        return json::fields(json::field("url", &TursoConfigRequest::url),
                          json::field("token", &TursoConfigRequest::token));
    }
};

struct TursoConfigResponse {
    bool ok = false;
    // Independent of `ok`: the type allows a message with success and a failure without one.
    std::optional<QString> message;

    static auto jsonFields()
    {
        return json::fields(json::field("ok", &TursoConfigResponse::ok),
                          json::field("message", &TursoConfigResponse::message));
    }
};

//! Counts of one statement import.
struct ImportResponse {
    std::int64_t inserted = 0;
    std::int64_t skipped = 0;
    std::int64_t pending_review = 0;

    static auto jsonFields()
    {
        using T = ImportResponse;
        return json::fields(json::field("inserted", &T::inserted), json::field("skipped", &T::skipped),
                          json::field("pending_review", &T::pending_review));
    }
};

// The vector keeps order and repeats, so {7, 7, 3} stays as it is. A caller that wants each id
// once has to remove duplicates first.
struct BatchIdsRequest {
    std::vector<std::int64_t> ids;

    static auto jsonFields() { return json::fields(json::field("ids", &BatchIdsRequest::ids)); }
};

namespace json {

// Replaces the field table for this one type, which has no `jsonFields`. The specialisation has to
// be seen before anything uses the codec, so it stays beside the type. Its functions are defined
// in the class and thus implicitly inline, so several units can include them.
template <>
struct Codec<BudgetResponse> {
    // The braces build the record from the decoded map: {"Food": 400} gives `budgets["Food"]` as
    // 400. A second member would be left at its default here and be missing from `write`.
    static BudgetResponse read(const Json& j) { return {Codec<std::map<QString, double>>::read(j)}; }
    // Mirrors `read` by handing on only the map. Both sides must keep the same shape, or a written
    // value could no longer be read back.
    static Json write(const BudgetResponse& v) { return Codec<std::map<QString, double>>::write(v.budgets); }
};

} // namespace json

// Their codecs are compiled once, in ReconcileModels.cpp.
KOVALT_JSON_CODEC_EXTERN(MatchedRow);
// A new record needs its `jsonFields`, a line in this list and the matching
// KOVALT_JSON_CODEC_DEFINE line in the source file.
KOVALT_JSON_CODEC_EXTERN(UnmatchedRow);
KOVALT_JSON_CODEC_EXTERN(AutoIgnoredRow);
KOVALT_JSON_CODEC_EXTERN(FuzzySuggestion);
KOVALT_JSON_CODEC_EXTERN(ReconcileMatchResponse);
KOVALT_JSON_CODEC_EXTERN(ReconcileFixAmountRequest);
KOVALT_JSON_CODEC_EXTERN(ReconcileFixAmountResponse);
KOVALT_JSON_CODEC_EXTERN(ReconcileCreateFromBankRequest);
KOVALT_JSON_CODEC_EXTERN(ReconcileCreateFromBankResponse);
KOVALT_JSON_CODEC_EXTERN(ReconcileIgnoreItem);
KOVALT_JSON_CODEC_EXTERN(ReconcileIgnoreBatchRequest);
KOVALT_JSON_CODEC_EXTERN(ReconcileIgnoreResponse);
KOVALT_JSON_CODEC_EXTERN(ReconcileRule);
KOVALT_JSON_CODEC_EXTERN(ReconcileRulesResponse);
KOVALT_JSON_CODEC_EXTERN(CreateReconcileRuleRequest);
KOVALT_JSON_CODEC_EXTERN(BudgetUpdateRequest);
KOVALT_JSON_CODEC_EXTERN(FxRateSetting);
KOVALT_JSON_CODEC_EXTERN(FxRateUpdateRequest);
KOVALT_JSON_CODEC_EXTERN(FxRateLatest);
KOVALT_JSON_CODEC_EXTERN(TursoConfigRequest);
KOVALT_JSON_CODEC_EXTERN(TursoConfigResponse);
KOVALT_JSON_CODEC_EXTERN(ImportResponse);
KOVALT_JSON_CODEC_EXTERN(BatchIdsRequest);

} // namespace kovalt
