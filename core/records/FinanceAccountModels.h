// SPDX-License-Identifier: MIT
// Account, balance and asset records of the finance ledger.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

#include <QUrl>

namespace kovalt {

// ---- accounts and balances -------------------------------------------------------------------

//! One finance account with the backend's running balance and the last reported real one.
struct Account {
    std::int64_t id = 0;
    QString name;
    QString kind;     //!< "wallet", "bank", "credit", "cash" or the backend's own text
    QString currency;
    QString owner;    //!< "Arvel", "Selka", "split" (older rows: "公共", "公有")
    QString icon;     //!< an emoji, or empty
    QString color;    //!< #RRGGBB
    // "manual", "sms" and "screenshot" have labels of their own. captureHintLabel() shows other
    // text, the empty one included, as manual bookkeeping.
    QString capture_hint;
    std::int64_t sort_order = 0;
    std::optional<QString> archived_at;
    std::optional<QString> created_at;
    // The minuend of the gap: deviation() subtracts the baseline from it, so 90 here against a
    // baseline of 100 gives −10, a ledger that stands below the reported balance.
    double system_balance = 0;
    // Counts only while `has_baseline` is true as well. With either one missing, isBalanced()
    // answers true and deviation() is empty, so code that sets a baseline must set both members.
    std::optional<double> baseline;
    std::optional<QString> baseline_date;
    // False by default, so a freshly built Account counts as balanced even when `system_balance`
    // is far from 0.
    bool has_baseline = false;

    //! True without a baseline; otherwise true when the gap is below one cent.
    bool isBalanced() const;
    //! `system_balance` − `baseline`, absent without a baseline.
    std::optional<double> deviation() const;
    // Matches `kind` exactly, case included, and returns the text itself when no row fits:
    // "wallet" gives 钱包, while "Wallet" comes back as "Wallet" and an empty kind stays empty.
    QString kindLabel() const;
    // Unlike kindLabel(), an unknown value isn't passed through but takes the label of "manual",
    // so the result can't tell an unknown hint from a manual one.
    QString captureHintLabel() const;
    //! System symbol name shown when `icon` is empty.
    QString fallbackSymbol() const;

    // Pairs each JSON key with the member it fills. The key is a text of its own, so renaming a
    // member leaves the key as it was, and a new member isn't coded until it is listed here.
    static auto jsonFields()
    {
        using T = Account;
        return json::fields(json::field("id", &T::id),
                          json::field("name", &T::name),
                          json::field("kind", &T::kind),
                          json::field("currency", &T::currency),
                          json::field("owner", &T::owner),
                          json::field("icon", &T::icon),
                          json::field("color", &T::color),
                          json::field("capture_hint", &T::capture_hint),
                          json::field("sort_order", &T::sort_order),
                          json::field("archived_at", &T::archived_at),
                          json::field("created_at", &T::created_at),
                          json::field("system_balance", &T::system_balance),
                          json::field("baseline", &T::baseline),
                          json::field("baseline_date", &T::baseline_date),
                          json::field("has_baseline", &T::has_baseline));
    }
    // Compares every member, and the doubles exactly: balances of 10.00 and 10.001 make two
    // different accounts, although isBalanced() would ignore such a gap. A NaN balance makes a
    // record unequal even to itself.
    bool operator==(const Account&) const = default;
    // A friend defined in the class is found by argument-dependent lookup, which is how QHash and
    // QSet reach it. Records that compare equal must hash equal, so a change to operator== has to
    // be matched by the hash. As it is noexcept, an exception escaping from here would end the
    // program.
    friend std::size_t qHash(const Account& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One reported real balance of an account.
struct BalanceSnapshot {
    std::int64_t id = 0;
    // The account is named by id alone. The snapshot holds no pointer to an Account and doesn't
    // depend on the lifetime of one.
    std::int64_t account_id = 0;
    double balance = 0;
    // Read from its own key. The struct neither derives it from `balance` nor checks that the two
    // agree, so code that changes one must see to the other.
    std::int64_t balance_cents = 0;
    // Kept as text, like `as_of_ts`, so equality compares the spelling: "2024-1-5" and
    // "2024-01-05" make two different snapshots.
    QString as_of_date;
    QString as_of_ts;
    QString source;
    QString note;

    static auto jsonFields()
    {
        using T = BalanceSnapshot;
        return json::fields(json::field("id", &T::id),
                          json::field("account_id", &T::account_id),
                          json::field("balance", &T::balance),
                          json::field("balance_cents", &T::balance_cents),
                          json::field("as_of_date", &T::as_of_date),
                          json::field("as_of_ts", &T::as_of_ts),
                          json::field("source", &T::source),
                          json::field("note", &T::note));
    }
    bool operator==(const BalanceSnapshot&) const = default;
    friend std::size_t qHash(const BalanceSnapshot& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// The fields of a new account. No member is optional, so a text that was never set can't be told
// from one left empty on purpose. An id, a sort order and a balance are not part of it.
struct CreateAccountRequest {
    QString name;
    QString kind;
    QString currency;
    QString owner;
    QString icon;
    QString color;
    QString capture_hint;

    static auto jsonFields()
    {
        using T = CreateAccountRequest;
        return json::fields(json::field("name", &T::name),   json::field("kind", &T::kind),
                          json::field("currency", &T::currency), json::field("owner", &T::owner),
                          json::field("icon", &T::icon),   json::field("color", &T::color),
                          json::field("capture_hint", &T::capture_hint));
    }
};

//! A partial update: only the fields that are set are sent.
struct UpdateAccountRequest {
    // Unset and empty are different requests: an unset name is left out of the body, while a name
    // set to "" is sent as an empty text. The same holds for the other texts below.
    std::optional<QString> name;
    std::optional<QString> kind;
    std::optional<QString> currency;
    std::optional<QString> owner;
    std::optional<QString> icon;
    std::optional<QString> color;
    std::optional<QString> capture_hint;
    // Optional so that position 0 can be sent. With a plain integer, 0 would look the same as a
    // position that isn't to change.
    std::optional<std::int64_t> sort_order;

    static auto jsonFields()
    {
        using T = UpdateAccountRequest;
        return json::fields(json::field("name", &T::name),
                          json::field("kind", &T::kind),
                          json::field("currency", &T::currency),
                          json::field("owner", &T::owner),
                          json::field("icon", &T::icon),
                          json::field("color", &T::color),
                          json::field("capture_hint", &T::capture_hint),
                          json::field("sort_order", &T::sort_order));
    }
};

// Carries no account id, so the account has to be named outside this record.
struct ReportBalanceRequest {
    // Zero is a valid balance as well as the default, so a request whose balance was never filled
    // in looks like a report of an empty account.
    double balance = 0;
    QString as_of_date; //!< yyyy-MM-dd
    QString source;     //!< "manual" from the report screen
    QString note;

    static auto jsonFields()
    {
        using T = ReportBalanceRequest;
        return json::fields(json::field("balance", &T::balance), json::field("as_of_date", &T::as_of_date),
                          json::field("source", &T::source), json::field("note", &T::note));
    }
};

// States a gap as an amount with its currency. As in ReportBalanceRequest, the account isn't among
// the fields and must be named elsewhere.
struct SettleRequest {
    double gap_amount = 0;
    QString currency;
    QString note;

    static auto jsonFields()
    {
        using T = SettleRequest;
        return json::fields(json::field("gap_amount", &T::gap_amount), json::field("currency", &T::currency),
                          json::field("note", &T::note));
    }
};

struct SettleResponse {
    // False until read, so a default-built reply counts as a failure.
    bool ok = false;
    // Test it before use: `ok` being true doesn't by itself guarantee an id, since the two are
    // read as separate fields.
    std::optional<std::int64_t> transaction_id;

    static auto jsonFields()
    {
        return json::fields(json::field("ok", &SettleResponse::ok),
                          json::field("transaction_id", &SettleResponse::transaction_id));
    }
};

// The same gap as in SettleRequest, plus the baseline it may refer to. The reply carries a
// `pending_id` where SettleResponse has a `transaction_id`.
struct GapToReviewRequest {
    double gap_amount = 0;
    QString currency;
    // Unset means that no baseline is named. Don't use 0 for that, as it would be an id like any
    // other.
    std::optional<std::int64_t> baseline_id;
    QString note;

    static auto jsonFields()
    {
        using T = GapToReviewRequest;
        return json::fields(json::field("gap_amount", &T::gap_amount), json::field("currency", &T::currency),
                          json::field("baseline_id", &T::baseline_id), json::field("note", &T::note));
    }
};

struct GapToReviewResponse {
    bool ok = false;
    std::optional<std::int64_t> pending_id;

    static auto jsonFields()
    {
        return json::fields(json::field("ok", &GapToReviewResponse::ok),
                          json::field("pending_id", &GapToReviewResponse::pending_id));
    }
};

struct ResolveGapRequest {
    // Plain text without a check in this type, so a misspelt action is still a well-formed
    // request.
    QString action; //!< "settle", "import_csv" or "ignore"

    static auto jsonFields() { return json::fields(json::field("action", &ResolveGapRequest::action)); }
};

// One reply shape serves the different actions, so everything beyond `ok` is optional and a caller
// must test each member before reading it.
struct ResolveGapResponse {
    bool ok = false;
    std::optional<QString> action;
    std::optional<std::int64_t> transaction_id;
    std::optional<std::int64_t> redirect_account_id;

    static auto jsonFields()
    {
        using T = ResolveGapResponse;
        return json::fields(json::field("ok", &T::ok), json::field("action", &T::action),
                          json::field("transaction_id", &T::transaction_id),
                          json::field("redirect_account_id", &T::redirect_account_id));
    }
};

// ---- physical and financial assets -----------------------------------------------------------

//! One photo of a physical asset.
struct AssetImage {
    std::int64_t id = 0;
    std::int64_t asset_id = 0;
    // absoluteURL() follows the usual rules for relative references: "a.jpg" against a base path
    // of /api/ gives /api/a.jpg, but against /api, without the final slash, it gives /a.jpg. An
    // empty text yields no URL.
    QString url; //!< absolute, or relative to the backend's base address
    QString kind;
    // primaryImage() picks the lowest value, and on a tie the image that comes first in the list:
    // orders 2, 1, 1 pick the second image. Negative values go ahead of 0.
    std::int64_t sort_order = 0;
    std::optional<QString> created_at;

    //! The image's full http(s) URL, `url` resolved against `base` when it is relative; nothing
    //! when it does not form one or names another scheme.
    std::optional<QUrl> absoluteURL(const QUrl& base) const;

    static auto jsonFields()
    {
        using T = AssetImage;
        return json::fields(json::field("id", &T::id),     json::field("asset_id", &T::asset_id),
                          json::field("url", &T::url),   json::field("kind", &T::kind),
                          json::field("sort_order", &T::sort_order), json::field("created_at", &T::created_at));
    }
    bool operator==(const AssetImage&) const = default;
    friend std::size_t qHash(const AssetImage& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One item of the physical-asset register. Past the eight required members it reads leniently:
//! a malformed optional text is absent, a malformed `note` is empty, and a malformed image list
//! (or any malformed image) leaves `images` empty.
struct PhysicalAsset {
    std::int64_t id = 0;
    QString name;
    QString category;
    double purchase_price = 0;
    double valuation = 0;
    QString currency;
    QString location;
    // Held as text, so a status outside these three survives reading and comparison; statusLabel()
    // then shows it unchanged.
    QString status; //!< "in_use", "idle" or "disposed"
    std::optional<QString> acquired_date;
    std::optional<QString> purchase_url;
    std::optional<QString> purchase_platform;
    std::optional<QString> purchase_date;
    QString note;
    std::optional<QString> archived_at;
    std::optional<QString> created_at;
    // Held by value, so AssetImage must be defined above this struct. The list isn't sorted here,
    // and its order decides ties in primaryImage(), which returns a copy, or nothing when the list
    // is empty.
    std::vector<AssetImage> images;

    QString statusLabel() const;
    //! The first image with the smallest `sort_order`.
    std::optional<AssetImage> primaryImage() const;

    static auto jsonFields()
    {
        using T = PhysicalAsset;
        // The choice between field() and lenient() decides how much a bad value costs. A malformed
        // `valuation` fails the whole asset, while a number in `purchase_date` loses only that
        // date. Moving a member from one group to the other changes which records can be read.
        return json::fields(json::field("id", &T::id),
                          json::field("name", &T::name),
                          json::field("category", &T::category),
                          json::field("purchase_price", &T::purchase_price),
                          json::field("valuation", &T::valuation),
                          json::field("currency", &T::currency),
                          json::field("location", &T::location),
                          json::field("status", &T::status),
                          json::lenient("acquired_date", &T::acquired_date),
                          json::lenient("purchase_url", &T::purchase_url),
                          json::lenient("purchase_platform", &T::purchase_platform),
                          json::lenient("purchase_date", &T::purchase_date),
                          json::lenient("note", &T::note),
                          json::lenient("archived_at", &T::archived_at),
                          json::lenient("created_at", &T::created_at),
                          json::lenient("images", &T::images));
    }
    // Covers the images in their order too, so the same photos listed differently make an unequal
    // asset.
    bool operator==(const PhysicalAsset&) const = default;
    friend std::size_t qHash(const PhysicalAsset& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// The fields of a new asset. Its photos aren't among them, nor are the id and the archive and
// creation times found in PhysicalAsset.
struct CreatePhysicalAssetRequest {
    QString name;
    QString category;
    double purchase_price = 0;
    double valuation = 0;
    QString currency;
    QString location;
    QString status;
    // This and the next three may be unset, whereas `note` is a plain text whose blank value is
    // the empty string.
    std::optional<QString> acquired_date;
    std::optional<QString> purchase_url;
    std::optional<QString> purchase_platform;
    std::optional<QString> purchase_date;
    QString note;

    static auto jsonFields()
    {
        using T = CreatePhysicalAssetRequest;
        // All members use field(), including those that PhysicalAsset reads leniently, so the
        // tolerance described there doesn't extend to this record.
        return json::fields(json::field("name", &T::name),
                          json::field("category", &T::category),
                          json::field("purchase_price", &T::purchase_price),
                          json::field("valuation", &T::valuation),
                          json::field("currency", &T::currency),
                          json::field("location", &T::location),
                          json::field("status", &T::status),
                          json::field("acquired_date", &T::acquired_date),
                          json::field("purchase_url", &T::purchase_url),
                          json::field("purchase_platform", &T::purchase_platform),
                          json::field("purchase_date", &T::purchase_date),
                          json::field("note", &T::note));
    }
};

//! A partial update: only the fields that are set are sent.
struct UpdatePhysicalAssetRequest {
    std::optional<QString> name;
    std::optional<QString> category;
    // Optional so that a price of 0 can be sent, as for an item received as a gift; unset leaves
    // the price out of the request. `valuation` works the same way.
    std::optional<double> purchase_price;
    std::optional<double> valuation;
    std::optional<QString> currency;
    std::optional<QString> location;
    std::optional<QString> status;
    // As unset fields aren't sent, this type can replace a date or send an empty text, but it
    // can't send a null.
    std::optional<QString> acquired_date;
    std::optional<QString> purchase_url;
    std::optional<QString> purchase_platform;
    std::optional<QString> purchase_date;
    std::optional<QString> note;

    static auto jsonFields()
    {
        using T = UpdatePhysicalAssetRequest;
        return json::fields(json::field("name", &T::name),
                          json::field("category", &T::category),
                          json::field("purchase_price", &T::purchase_price),
                          json::field("valuation", &T::valuation),
                          json::field("currency", &T::currency),
                          json::field("location", &T::location),
                          json::field("status", &T::status),
                          json::field("acquired_date", &T::acquired_date),
                          json::field("purchase_url", &T::purchase_url),
                          json::field("purchase_platform", &T::purchase_platform),
                          json::field("purchase_date", &T::purchase_date),
                          json::field("note", &T::note));
    }
};

//! The hand-kept total of the share holdings.
struct FinancialAssets {
    // A single amount in `currency`, with no breakdown by holding and no conversion to another
    // currency here.
    double value = 0;
    QString currency;
    QString updated;

    static auto jsonFields()
    {
        using T = FinancialAssets;
        return json::fields(json::field("value", &T::value), json::field("currency", &T::currency),
                          json::field("updated", &T::updated));
    }
    bool operator==(const FinancialAssets&) const = default;
    friend std::size_t qHash(const FinancialAssets& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

struct FinancialAssetsRequest {
    double value = 0;
    QString currency;
    // Optional here, though FinancialAssets has it as a plain text, so a new total can be sent
    // without a date.
    std::optional<QString> updated;

    static auto jsonFields()
    {
        using T = FinancialAssetsRequest;
        return json::fields(json::field("value", &T::value), json::field("currency", &T::currency),
                          json::field("updated", &T::updated));
    }
};

//! The backend's net-worth summary, every amount in AUD.
struct NetWorth {
    // Read as sent, not added up from the three amounts below, so changing one of those leaves
    // this total as it was.
    double net_worth_aud = 0;
    double cash_aud = 0;
    double financial_aud = 0;
    double physical_aud = 0;
    // netWorthCNY() divides by this rate because it is quoted per CNY: 1000 AUD at 0.2 gives 5000
    // CNY. Zero, which is also the default, a negative rate and NaN all give 0, so a result of 0
    // may mean either no usable rate or no net worth.
    double fx_cny_aud = 0; //!< AUD for one CNY

    //! The net worth in CNY; 0 without a positive rate.
    double netWorthCNY() const;

    static auto jsonFields()
    {
        using T = NetWorth;
        return json::fields(json::field("net_worth_aud", &T::net_worth_aud), json::field("cash_aud", &T::cash_aud),
                          json::field("financial_aud", &T::financial_aud),
                          json::field("physical_aud", &T::physical_aud), json::field("fx_cny_aud", &T::fx_cny_aud));
    }
    bool operator==(const NetWorth&) const = default;
    friend std::size_t qHash(const NetWorth& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! One month's money in and out.
struct CashFlow {
    // With a four-digit year and a padded month, comparing these texts also orders them by time:
    // "2024-09" comes before "2024-10".
    QString month; //!< yyyy-MM
    double inflow = 0;
    double outflow = 0;
    // A field of its own that isn't computed from `inflow` and `outflow`, so code that alters
    // either must set it too.
    double net = 0;

    static auto jsonFields()
    {
        using T = CashFlow;
        return json::fields(json::field("month", &T::month), json::field("inflow", &T::inflow),
                          json::field("outflow", &T::outflow), json::field("net", &T::net));
    }
    bool operator==(const CashFlow&) const = default;
    friend std::size_t qHash(const CashFlow& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

//! Acknowledgement of the account and asset writes.
struct CreatedResponse {
    bool ok = false;                //!< "ok", required
    std::optional<std::int64_t> id; //!< "id", optional: the created record's id

    static auto jsonFields()
    {
        return json::fields(json::field("ok", &CreatedResponse::ok), json::field("id", &CreatedResponse::id));
    }
};

// Their codecs are compiled once, in FinanceAccountModels.cpp.
KOVALT_JSON_CODEC_EXTERN(Account);
// Each of these lines has a KOVALT_JSON_CODEC_DEFINE partner in the .cpp, in the same order. Add,
// rename or remove a record in both places.
KOVALT_JSON_CODEC_EXTERN(BalanceSnapshot);
KOVALT_JSON_CODEC_EXTERN(CreateAccountRequest);
KOVALT_JSON_CODEC_EXTERN(UpdateAccountRequest);
KOVALT_JSON_CODEC_EXTERN(ReportBalanceRequest);
KOVALT_JSON_CODEC_EXTERN(SettleRequest);
KOVALT_JSON_CODEC_EXTERN(SettleResponse);
KOVALT_JSON_CODEC_EXTERN(GapToReviewRequest);
KOVALT_JSON_CODEC_EXTERN(GapToReviewResponse);
KOVALT_JSON_CODEC_EXTERN(ResolveGapRequest);
KOVALT_JSON_CODEC_EXTERN(ResolveGapResponse);
KOVALT_JSON_CODEC_EXTERN(AssetImage);
KOVALT_JSON_CODEC_EXTERN(PhysicalAsset);
KOVALT_JSON_CODEC_EXTERN(CreatePhysicalAssetRequest);
KOVALT_JSON_CODEC_EXTERN(UpdatePhysicalAssetRequest);
KOVALT_JSON_CODEC_EXTERN(FinancialAssets);
KOVALT_JSON_CODEC_EXTERN(FinancialAssetsRequest);
KOVALT_JSON_CODEC_EXTERN(NetWorth);
KOVALT_JSON_CODEC_EXTERN(CashFlow);
KOVALT_JSON_CODEC_EXTERN(CreatedResponse);

} // namespace kovalt
