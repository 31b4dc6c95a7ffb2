// SPDX-License-Identifier: MIT
// Shared finance and common records exchanged with the backend: ledger rows, pending imports,
// categories, relay intents and drafts, time entries, asset pages, server health and replies.
#pragma once

#include "core/records/AnyCodableValue.h"
#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <QDateTime>
#include <QTimeZone>

namespace kovalt {

// ---- ledger rows ---------------------------------------------------------------------------

//! One booked ledger row.
struct Transaction {
    // Members without std::optional have no absent state: a row built by hand starts with id 0, an
    // empty date and an amount of 0.
    std::int64_t id = 0;
    // Kept as text. parseFinanceDate() turns it into a point in time and gives nullopt when the
    // text fits neither of its two patterns.
    QString date;
    // Counted in `currency`, not in AUD, so rows of mixed currencies have to go through audEquiv()
    // before they are added up.
    double amount = 0;
    // When present it decides the result of audEquiv() alone; `currency` and `fx_rate` are then
    // not looked at.
    std::optional<double> amount_aud;
    // audEquiv() compares this with the exact texts "CNY" and "USD". When it is absent, `amount`
    // is taken as AUD.
    std::optional<QString> currency;
    // Multiplied into `amount`: 50 USD at 1.6 is 80 AUD. Without a rate the compiled-in 1.5
    // applies and the same row gives 75.
    std::optional<double> fx_rate; //!< AUD per one unit of `currency`
    // isReconcileBookkeeping() and isTransfer() recognise their rows by the exact Chinese label
    // held here, so a renamed label would no longer be matched.
    std::optional<QString> category;
    std::optional<QString> spender;
    // The member name is shorter than the JSON key, unlike in the request and pending records
    // below, where both are "description".
    std::optional<QString> desc;    //!< coded as "description"
    std::optional<QString> desc_cn; //!< coded as "description_cn"
    std::optional<QString> note;
    std::optional<QString> source;
    std::optional<QString> confirmation_status;
    std::optional<QString> reconciled_with;
    std::optional<std::int64_t> items_count;
    std::optional<std::int64_t> account_id;
    std::optional<QString> direction;
    std::optional<QString> owner;
    std::optional<double> split_ratio;
    // Not used by audEquiv(), which works from `amount_aud` or from `amount` and its currency.
    std::optional<double> amount_cny;

    //! The amount in AUD: `amount_aud` when given, else `amount` converted by currency.
    double audEquiv() const;
    //! A balance adjustment ("余额调整").
    bool isReconcileBookkeeping() const;
    //! A transfer between accounts ("转账").
    bool isTransfer() const;

    // The table that ties JSON keys to members. A member can be renamed freely as long as its key
    // text stays; changing the key text changes the format shared with the backend.
    static auto jsonFields()
    {
        using T = Transaction;
        // Each entry pairs a key with a pointer to member, so the table holds no data of a row and
        // one table serves any instance.
        return json::fields(json::field("id", &T::id),
                          json::field("date", &T::date),
                          json::field("amount", &T::amount),
                          json::field("amount_aud", &T::amount_aud),
                          json::field("currency", &T::currency),
                          json::field("fx_rate", &T::fx_rate),
                          json::field("category", &T::category),
                          json::field("spender", &T::spender),
                          json::field("description", &T::desc),
                          json::field("description_cn", &T::desc_cn),
                          json::field("note", &T::note),
                          json::field("source", &T::source),
                          json::field("confirmation_status", &T::confirmation_status),
                          json::field("reconciled_with", &T::reconciled_with),
                          json::field("items_count", &T::items_count),
                          json::field("account_id", &T::account_id),
                          json::field("direction", &T::direction),
                          json::field("owner", &T::owner),
                          json::field("split_ratio", &T::split_ratio),
                          json::field("amount_cny", &T::amount_cny));
    }
    // Compares member by member, not by id alone: two copies of one row differ as soon as a note
    // or an amount does. Doubles must match exactly.
    bool operator==(const Transaction&) const = default;
    // Being a friend defined in the class, it is found through the argument type, which lets QHash
    // and QSet use the row as a key. Equal rows must give equal hashes, so keep it in step with
    // operator==.
    friend std::size_t qHash(const Transaction& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! The start of a row's date ("dd/MM/yyyy" tried first, then "yyyy-MM-dd") in `zone`, or
//! absent when the text matches neither pattern.
std::optional<QDateTime> parseFinanceDate(const QString& text, const QTimeZone& zone = QTimeZone::systemTimeZone());

//! One split line of a booked row.
struct TransactionItem {
    // Identity of the split line itself; `transaction_id` names the row it belongs to.
    std::int64_t id = 0;
    std::int64_t transaction_id = 0;
    QString name;
    double amount = 0;
    // A whole-number companion to `amount`. Neither is derived from the other in this struct, so
    // code that changes one has to set the other as well.
    std::int64_t amount_cents = 0;
    // Plain here but optional in CreateTransactionItem: a stored line has a position, while a line
    // being created may leave it out.
    std::int64_t sort_order = 0;
    std::optional<QString> created_at;

    // Unlike in Transaction, the keys here are the same as the member names.
    static auto jsonFields()
    {
        using T = TransactionItem;
        return json::fields(json::field("id", &T::id),
                          json::field("transaction_id", &T::transaction_id),
                          json::field("name", &T::name),
                          json::field("amount", &T::amount),
                          json::field("amount_cents", &T::amount_cents),
                          json::field("sort_order", &T::sort_order),
                          json::field("created_at", &T::created_at));
    }
    // Covers the ids and created_at too, so two lines with the same name and amount but different
    // ids are not equal.
    bool operator==(const TransactionItem&) const = default;
    // Takes the caller's seed through to hashRecord, so the result depends on the seed as well as
    // on the item.
    friend std::size_t qHash(const TransactionItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// Wraps the list in an object with the single key "items". It has no comparison or hash of its
// own; its elements do.
struct TransactionItemsResponse {
    std::vector<TransactionItem> items;

    static auto jsonFields() { return json::fields(json::field("items", &TransactionItemsResponse::items)); }
};

//! A split line to create with a new row, or of a finance draft.
struct CreateTransactionItem {
    // No id or parent id here: the line travels inside the `items` of a request or a draft, which
    // is what ties it to its row.
    QString name;
    double amount = 0;
    // Absent is different from 0: a set 0 is a position, an empty optional means that no position
    // was chosen.
    std::optional<std::int64_t> sort_order;

    static auto jsonFields()
    {
        using T = CreateTransactionItem;
        return json::fields(json::field("name", &T::name), json::field("amount", &T::amount),
                          json::field("sort_order", &T::sort_order));
    }
    // FinanceDraft needs this: its defaulted comparison compares a vector of these items and would
    // be deleted if they had no operator==.
    bool operator==(const CreateTransactionItem&) const = default;
    friend std::size_t qHash(const CreateTransactionItem& v, std::size_t seed = 0) noexcept
    {
        return hashRecord(v, seed);
    }
};

// The text fields are plain strings, so a field the user left blank is an empty string here and
// not an absent one. Only `items` can be absent. For changes to an existing row use
// UpdateTransactionRequest, where each field can be left out.
struct CreateTransactionRequest {
    QString date;
    double amount = 0;
    QString description;
    QString description_cn;
    QString category;
    QString spender;
    QString note;
    // An integer flag and not a bool, so set it to 0 or 1; the type itself would accept other
    // numbers.
    std::int64_t reviewed = 0; //!< 0 or 1
    // Starts out empty. Fill it in along with the amount, since the struct supplies no default
    // currency.
    QString currency;
    // Two levels of emptiness: no value means that no split lines are given, while a set but empty
    // vector is a list with no entries. Keep the two apart when filling it.
    std::optional<std::vector<CreateTransactionItem>> items;

    static auto jsonFields()
    {
        using T = CreateTransactionRequest;
        return json::fields(json::field("date", &T::date),
                          json::field("amount", &T::amount),
                          json::field("description", &T::description),
                          json::field("description_cn", &T::description_cn),
                          json::field("category", &T::category),
                          json::field("spender", &T::spender),
                          json::field("note", &T::note),
                          json::field("reviewed", &T::reviewed),
                          json::field("currency", &T::currency),
                          json::field("items", &T::items));
    }
};

// The two item fields are optional, so test that they hold a value before reading them; `ok` and
// `id` can be read directly.
struct CreateTransactionResponse {
    bool ok = false;
    // Starts at 0, so look at `ok` before using it as the id of a new row.
    std::int64_t id = 0;
    std::optional<std::int64_t> items_created;
    // Has three states: absent, false and true. Testing the optional itself tells whether it is
    // present, not whether items were dropped; read the contained value for that.
    std::optional<bool> items_dropped;

    static auto jsonFields()
    {
        using T = CreateTransactionResponse;
        return json::fields(json::field("ok", &T::ok), json::field("id", &T::id),
                          json::field("items_created", &T::items_created),
                          json::field("items_dropped", &T::items_dropped));
    }
};

//! A partial update: only the fields that are set are sent.
struct UpdateTransactionRequest {
    // Setting a field to an empty string still counts as setting it, which is different from
    // leaving the optional empty. This holds for the other text fields here too.
    std::optional<QString> category;
    std::optional<QString> spender;
    std::optional<QString> note;
    // A set 0 is a value to send, so clearing the flag means assigning 0 and not resetting the
    // optional.
    std::optional<std::int64_t> reviewed;
    std::optional<QString> date;
    std::optional<double> amount;
    std::optional<QString> description;
    std::optional<QString> description_cn;
    std::optional<QString> confirmation_status;

    // Lists the fields a booked row can have changed through this request. `currency` and `items`
    // from CreateTransactionRequest have no entry here, and the row's id is not part of the body
    // either.
    static auto jsonFields()
    {
        using T = UpdateTransactionRequest;
        return json::fields(json::field("category", &T::category),
                          json::field("spender", &T::spender),
                          json::field("note", &T::note),
                          json::field("reviewed", &T::reviewed),
                          json::field("date", &T::date),
                          json::field("amount", &T::amount),
                          json::field("description", &T::description),
                          json::field("description_cn", &T::description_cn),
                          json::field("confirmation_status", &T::confirmation_status));
    }
};

// ---- pending imports and finance categories -------------------------------------------------

//! A finance row the backend prepared, waiting for the user to confirm or skip it.
struct PendingImport {
    // Apart from the id, the fields of a pending row are optional, so code that turns one into a
    // ledger row must handle a missing date or amount.
    std::int64_t id = 0;
    std::optional<QString> date;
    // Absent means that there is no amount, which is not the same as an amount of 0. In
    // Transaction this field is a plain double.
    std::optional<double> amount;
    std::optional<double> amount_aud;
    std::optional<QString> currency;
    // Same trio as in Transaction (amount_aud, currency, fx_rate), but this record has no
    // audEquiv(); a caller that wants AUD has to work it out.
    std::optional<double> fx_rate;
    std::optional<QString> description;
    std::optional<QString> description_cn;
    std::optional<QString> category;
    std::optional<QString> spender;
    std::optional<QString> note;
    std::optional<QString> raw_text;
    std::optional<QString> created_at;
    std::optional<std::int64_t> account_id;
    // isReconcileGap() matches this against one exact text; an absent origin makes it return
    // false.
    std::optional<QString> origin;
    // Held as plain text, separate from `origin`; nothing in this record parses it.
    std::optional<QString> origin_meta;

    //! A balance gap found by reconciliation (`origin` exactly "reconcile_gap").
    bool isReconcileGap() const;

    // Here the description keys equal the member names, while Transaction maps the same keys to
    // `desc` and `desc_cn`. Keep that in mind when copying fields between the two.
    static auto jsonFields()
    {
        using T = PendingImport;
        return json::fields(json::field("id", &T::id),
                          json::field("date", &T::date),
                          json::field("amount", &T::amount),
                          json::field("amount_aud", &T::amount_aud),
                          json::field("currency", &T::currency),
                          json::field("fx_rate", &T::fx_rate),
                          json::field("description", &T::description),
                          json::field("description_cn", &T::description_cn),
                          json::field("category", &T::category),
                          json::field("spender", &T::spender),
                          json::field("note", &T::note),
                          json::field("raw_text", &T::raw_text),
                          json::field("created_at", &T::created_at),
                          json::field("account_id", &T::account_id),
                          json::field("origin", &T::origin),
                          json::field("origin_meta", &T::origin_meta));
    }
    // Compares the whole content, so a re-fetched row with the same id but an edited note counts
    // as changed.
    bool operator==(const PendingImport&) const = default;
    friend std::size_t qHash(const PendingImport& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// `count` is a field of its own and is not computed from `items`; use items.size() when walking
// the list.
struct PendingListResponse {
    std::vector<PendingImport> items;
    std::int64_t count = 0;

    static auto jsonFields()
    {
        return json::fields(json::field("items", &PendingListResponse::items),
                          json::field("count", &PendingListResponse::count));
    }
};

// Carries only the three fields that can be given with a confirmation. The id of the pending row
// is not among them, so the caller has to pass it outside this body.
struct ConfirmPendingRequest {
    std::optional<QString> category;
    std::optional<QString> spender;
    std::optional<QString> note;

    static auto jsonFields()
    {
        using T = ConfirmPendingRequest;
        return json::fields(json::field("category", &T::category), json::field("spender", &T::spender),
                          json::field("note", &T::note));
    }
};

// Just `id` and `name` are plain. The other fields need a presence check or a fallback, for
// example when sorting by `sort_order`.
struct FinanceCategory {
    std::int64_t id = 0;
    QString name;
    std::optional<QString> color;
    // std::optional orders an empty value before any set one, so sorting on this member directly
    // puts categories without a position first.
    std::optional<std::int64_t> sort_order;
    std::optional<QString> group_name;
    std::optional<QString> nature;
    std::optional<QString> kind;

    static auto jsonFields()
    {
        using T = FinanceCategory;
        return json::fields(json::field("id", &T::id),
                          json::field("name", &T::name),
                          json::field("color", &T::color),
                          json::field("sort_order", &T::sort_order),
                          json::field("group_name", &T::group_name),
                          json::field("nature", &T::nature),
                          json::field("kind", &T::kind));
    }
    // Includes colour, order and grouping, so a recoloured category is unequal to its earlier copy
    // even though the id is the same.
    bool operator==(const FinanceCategory&) const = default;
    friend std::size_t qHash(const FinanceCategory& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// Both fields are plain strings and therefore have no absent state, in contrast to
// UpdateCategoryRequest, where each can be left out.
struct CreateCategoryRequest {
    QString name;
    QString color;

    static auto jsonFields()
    {
        return json::fields(json::field("name", &CreateCategoryRequest::name),
                          json::field("color", &CreateCategoryRequest::color));
    }
};

// Every member is optional, so a default-built request names no change at all. Set just the fields
// that should differ.
struct UpdateCategoryRequest {
    std::optional<QString> name;
    std::optional<QString> color;
    std::optional<std::int64_t> sort_order;

    static auto jsonFields()
    {
        using T = UpdateCategoryRequest;
        return json::fields(json::field("name", &T::name), json::field("color", &T::color),
                          json::field("sort_order", &T::sort_order));
    }
};

// ---- relay intents and finance drafts --------------------------------------------------------

//! Body of the relay's `intent` operation.
struct RelayIntentRequest {
    QString text;
    // A free string as far as the type goes; the compiler will not catch a misspelt section name.
    QString section; //!< "finance", "time" or "steward"
    std::optional<QString> ts;
    std::optional<QString> model;

    static auto jsonFields()
    {
        using T = RelayIntentRequest;
        return json::fields(json::field("text", &T::text), json::field("section", &T::section),
                          json::field("ts", &T::ts), json::field("model", &T::model));
    }
};

//! Answer of the relay's `intent` operation; `parsed` may hold any JSON.
struct RelayIntentResponse {
    // Starts as false, so a reply object that nothing has filled in reads as a failure.
    bool ok = false;
    // Optional around a dictionary: check that it is present first, then look up keys. An empty
    // dictionary is a present value.
    std::optional<AnyDict> parsed;
    std::optional<QString> raw_result;
    // A fractional number, while `duration_ms` below is a whole one; both may be absent.
    std::optional<double> cost_usd;
    std::optional<std::int64_t> duration_ms;
    std::optional<QString> session_id;

    static auto jsonFields()
    {
        using T = RelayIntentResponse;
        return json::fields(json::field("ok", &T::ok),
                          json::field("parsed", &T::parsed),
                          json::field("raw_result", &T::raw_result),
                          json::field("cost_usd", &T::cost_usd),
                          json::field("duration_ms", &T::duration_ms),
                          json::field("session_id", &T::session_id));
    }
};

//! The editable draft of one ledger transaction.
struct FinanceDraft {
    // Every field of the draft is optional, so it can stand for a half-filled entry.
    // CreateTransactionRequest needs a plain date, amount and currency, so the gaps must be filled
    // before one is built from a draft.
    std::optional<double> amount;
    std::optional<QString> currency;
    std::optional<QString> category;
    std::optional<QString> spender;
    std::optional<QString> date;
    std::optional<QString> description;
    // The type sets no range, and nothing here clamps the value.
    std::optional<double> confidence;
    std::optional<QString> error;
    // Uses the same item type as CreateTransactionRequest, so split lines can be copied across
    // without conversion.
    std::optional<std::vector<CreateTransactionItem>> items;

    static auto jsonFields()
    {
        using T = FinanceDraft;
        return json::fields(json::field("amount", &T::amount),
                          json::field("currency", &T::currency),
                          json::field("category", &T::category),
                          json::field("spender", &T::spender),
                          json::field("date", &T::date),
                          json::field("description", &T::description),
                          json::field("confidence", &T::confidence),
                          json::field("error", &T::error),
                          json::field("items", &T::items));
    }
    // Lets an edited draft be compared with its starting copy. Absent and empty differ: a field
    // set to an empty string is not equal to one that was left unset.
    bool operator==(const FinanceDraft&) const = default;
    friend std::size_t qHash(const FinanceDraft& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// ---- time log --------------------------------------------------------------------------------

//! One segment of a day.
struct TimeEntry {
    std::int64_t id = 0;
    // Day and time are two separate texts. With zero-padded digits in these formats, plain string
    // order is also time order.
    QString date;       //!< yyyy-MM-dd
    QString start_time; //!< HH:mm
    // May be absent, so an entry need not have an end. Check it before working out a length from
    // the two times.
    std::optional<QString> end_time;
    // A stored value in its own right; the record does not compute it from start and end, so
    // changing either time leaves it as it was.
    std::optional<double> duration_min;
    QString activity;
    std::optional<std::int64_t> category_id;
    QString source; //!< "tarnix" for a captured segment
    // An integer and not a bool, so compare it with 0 instead of expecting `true`.
    std::int64_t confirmed = 0;
    std::optional<QString> raw_note;
    std::optional<QString> rest_quality;
    std::optional<QString> place;

    static auto jsonFields()
    {
        using T = TimeEntry;
        return json::fields(json::field("id", &T::id),
                          json::field("date", &T::date),
                          json::field("start_time", &T::start_time),
                          json::field("end_time", &T::end_time),
                          json::field("duration_min", &T::duration_min),
                          json::field("activity", &T::activity),
                          json::field("category_id", &T::category_id),
                          json::field("source", &T::source),
                          json::field("confirmed", &T::confirmed),
                          json::field("raw_note", &T::raw_note),
                          json::field("rest_quality", &T::rest_quality),
                          json::field("place", &T::place));
    }
    bool operator==(const TimeEntry&) const = default;
    // Hashes the record and not its id alone: an entry edited while it is a key in a QHash or QSet
    // can no longer be found there.
    friend std::size_t qHash(const TimeEntry& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! The running timer.
struct TimeCurrent {
    // The one plain field. A default-built value is an inactive timer with no details, and the
    // details stay optional even when this is true.
    bool active = false;
    std::optional<QString> activity;
    std::optional<std::int64_t> category_id;
    // A full timestamp, unlike the HH:mm text of TimeEntry::start_time, so the two cannot be
    // copied into each other without conversion.
    std::optional<QString> start_time; //!< ISO 8601 with offset
    std::optional<QString> source;
    std::optional<QString> updated_at;

    static auto jsonFields()
    {
        using T = TimeCurrent;
        return json::fields(json::field("active", &T::active),
                          json::field("activity", &T::activity),
                          json::field("category_id", &T::category_id),
                          json::field("start_time", &T::start_time),
                          json::field("source", &T::source),
                          json::field("updated_at", &T::updated_at));
    }
};

struct TimeStartRequest {
    QString activity;
    // The category can be given by id here or by name in `category`. Both are optional, and the
    // struct does not enforce that one of them is set.
    std::optional<std::int64_t> category_id;
    std::optional<QString> category;
    // Has no default value, so the caller must set it; left alone it is an empty string.
    QString source; //!< "app" or "voice"
    std::optional<QString> start_time;

    static auto jsonFields()
    {
        using T = TimeStartRequest;
        return json::fields(json::field("activity", &T::activity), json::field("category_id", &T::category_id),
                          json::field("category", &T::category), json::field("source", &T::source),
                          json::field("start_time", &T::start_time));
    }
};

// Both fields are optional, so a default-built request is a stop without a note or an explicit end
// time.
struct TimeStopRequest {
    std::optional<QString> note;
    std::optional<QString> end_time;

    static auto jsonFields()
    {
        return json::fields(json::field("note", &TimeStopRequest::note),
                          json::field("end_time", &TimeStopRequest::end_time));
    }
};

struct TimeCategory {
    std::int64_t id = 0;
    QString name;
    std::optional<QString> color; //!< #RRGGBB
    std::optional<std::int64_t> sort_order;
    // Optional text that this record does not interpret.
    std::optional<QString> value_dim;

    // Keys and members have equal names. The shape is close to FinanceCategory, but the two are
    // separate types and do not convert into each other.
    static auto jsonFields()
    {
        using T = TimeCategory;
        return json::fields(json::field("id", &T::id), json::field("name", &T::name), json::field("color", &T::color),
                          json::field("sort_order", &T::sort_order), json::field("value_dim", &T::value_dim));
    }
    bool operator==(const TimeCategory&) const = default;
    friend std::size_t qHash(const TimeCategory& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// ---- asset pages, servers and generic replies ------------------------------------------------

struct AssetTable {
    // Holds the column order. The rows cannot supply it, because a std::map sorts its keys.
    std::vector<QString> headers;
    // One map per row, from key to cell text. Look cells up with find(): operator[] on a map
    // inserts an empty cell for a missing key, and at() throws.
    std::vector<std::map<QString, QString>> rows;

    static auto jsonFields()
    {
        return json::fields(json::field("headers", &AssetTable::headers), json::field("rows", &AssetTable::rows));
    }
    // Needed by AssetItem, whose defaulted comparison covers an optional AssetTable. Row order
    // counts, and so does header order.
    bool operator==(const AssetTable&) const = default;
    friend std::size_t qHash(const AssetTable& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One asset page; `slug` is its identity.
struct AssetItem {
    QString slug;
    QString mode;
    // A dictionary of arbitrary JSON values, so check both that it is present and what kind a
    // value has before using it.
    std::optional<AnyDict> frontmatter;
    // Independent of `body_md`: the type allows a page to have either, both or neither, so test
    // each one.
    std::optional<AssetTable> table;
    std::optional<QString> body_md;

    static auto jsonFields()
    {
        using T = AssetItem;
        return json::fields(json::field("slug", &T::slug), json::field("mode", &T::mode),
                          json::field("frontmatter", &T::frontmatter), json::field("table", &T::table),
                          json::field("body_md", &T::body_md));
    }
    // Compares the whole page, including frontmatter, table and body. To ask whether two values
    // are the same page, compare `slug`.
    bool operator==(const AssetItem&) const = default;
    friend std::size_t qHash(const AssetItem& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// As in PendingListResponse, `count` is a separate number that nothing here checks against the
// length of `items`.
struct AssetsListResponse {
    std::int64_t count = 0;
    std::vector<AssetItem> items;

    static auto jsonFields()
    {
        return json::fields(json::field("count", &AssetsListResponse::count),
                          json::field("items", &AssetsListResponse::items));
    }
};

struct ServersListResponse {
    // Starts as false. The remaining fields are optional whichever value this has, so each needs
    // its own check.
    bool available = false;
    std::optional<QString> reason;
    // An absent list and an empty list are different states; unwrap the optional before iterating.
    std::optional<std::vector<QString>> headings;
    std::optional<std::int64_t> raw_md_chars;
    std::optional<QString> preview;

    static auto jsonFields()
    {
        using T = ServersListResponse;
        return json::fields(json::field("available", &T::available), json::field("reason", &T::reason),
                          json::field("headings", &T::headings), json::field("raw_md_chars", &T::raw_md_chars),
                          json::field("preview", &T::preview));
    }
};

//! One probed server; `name` is its identity.
struct ServerHealthResult {
    QString name;
    QString url;
    std::optional<QString> host;
    // The plain verdict on the server. `status` and `error` are optional details, so do not infer
    // success from a missing error.
    bool ok = false;
    std::optional<std::int64_t> status;
    std::optional<QString> error;

    static auto jsonFields()
    {
        using T = ServerHealthResult;
        return json::fields(json::field("name", &T::name), json::field("url", &T::url),
                          json::field("host", &T::host),  json::field("ok", &T::ok),
                          json::field("status", &T::status), json::field("error", &T::error));
    }
};

// `summary` is ready-made text beside the individual results; it is not rebuilt when `results`
// changes.
struct ServersHealthResponse {
    QString summary;
    std::vector<ServerHealthResult> results;

    static auto jsonFields()
    {
        return json::fields(json::field("summary", &ServersHealthResponse::summary),
                          json::field("results", &ServersHealthResponse::results));
    }
};

//! Acknowledgement of most backend writes.
struct GenericOK {
    // Starts as false, so an object that has not been filled in does not read as an
    // acknowledgement.
    bool ok = false; //!< "ok", required

    static auto jsonFields() { return json::fields(json::field("ok", &GenericOK::ok)); }
};

//! The backend's error body.
struct APIError {
    QString detail; //!< "detail", required

    // A single key, so the message text is the only thing that can be read from an error through
    // this record.
    static auto jsonFields() { return json::fields(json::field("detail", &APIError::detail)); }
};

// Their codecs are compiled once, in Models.cpp.
KOVALT_JSON_CODEC_EXTERN(Transaction);
// These lines stand after the structs because the codecs need the complete types and their
// jsonFields(). Keep the list in step with the KOVALT_JSON_CODEC_DEFINE lines in Models.cpp, which
// name the same records in the same order.
KOVALT_JSON_CODEC_EXTERN(TransactionItem);
KOVALT_JSON_CODEC_EXTERN(TransactionItemsResponse);
KOVALT_JSON_CODEC_EXTERN(CreateTransactionItem);
KOVALT_JSON_CODEC_EXTERN(CreateTransactionRequest);
KOVALT_JSON_CODEC_EXTERN(CreateTransactionResponse);
KOVALT_JSON_CODEC_EXTERN(UpdateTransactionRequest);
KOVALT_JSON_CODEC_EXTERN(PendingImport);
KOVALT_JSON_CODEC_EXTERN(PendingListResponse);
KOVALT_JSON_CODEC_EXTERN(ConfirmPendingRequest);
KOVALT_JSON_CODEC_EXTERN(FinanceCategory);
KOVALT_JSON_CODEC_EXTERN(CreateCategoryRequest);
KOVALT_JSON_CODEC_EXTERN(UpdateCategoryRequest);
KOVALT_JSON_CODEC_EXTERN(RelayIntentRequest);
KOVALT_JSON_CODEC_EXTERN(RelayIntentResponse);
KOVALT_JSON_CODEC_EXTERN(FinanceDraft);
KOVALT_JSON_CODEC_EXTERN(TimeEntry);
KOVALT_JSON_CODEC_EXTERN(TimeCurrent);
KOVALT_JSON_CODEC_EXTERN(TimeStartRequest);
KOVALT_JSON_CODEC_EXTERN(TimeStopRequest);
KOVALT_JSON_CODEC_EXTERN(TimeCategory);
KOVALT_JSON_CODEC_EXTERN(AssetTable);
KOVALT_JSON_CODEC_EXTERN(AssetItem);
KOVALT_JSON_CODEC_EXTERN(AssetsListResponse);
KOVALT_JSON_CODEC_EXTERN(ServersListResponse);
KOVALT_JSON_CODEC_EXTERN(ServerHealthResult);
KOVALT_JSON_CODEC_EXTERN(ServersHealthResponse);
KOVALT_JSON_CODEC_EXTERN(GenericOK);
// Add the line for a new record inside the namespace, since the records are named here without a
// qualifier.
KOVALT_JSON_CODEC_EXTERN(APIError);

} // namespace kovalt
