// SPDX-License-Identifier: MIT
// Shared finance and common records exchanged with the backend.
#pragma once

#include "core/records/Hashing.h"
#include "core/records/Json.h"

namespace kovalt {

//! Acknowledgement of most backend writes.
struct GenericOK {
    bool ok = false; //!< "ok", required

    static auto jsonFields() { return std::tuple{json::field("ok", &GenericOK::ok)}; }
};

//! The backend's error body.
struct APIError {
    QString detail; //!< "detail", required

    static auto jsonFields() { return std::tuple{json::field("detail", &APIError::detail)}; }
};

// ---- Transaction ---------------------------------------------------------------------------

//! One booked ledger row.
struct Transaction {
    std::int64_t id = 0;                        //!< "id", required
    QString date;                               //!< "date", required
    double amount = 0;                          //!< "amount", required
    std::optional<double> amount_aud;           //!< "amount_aud", optional
    std::optional<QString> currency;            //!< "currency", optional
    std::optional<double> fx_rate;              //!< "fx_rate", optional
    std::optional<QString> category;            //!< "category", optional
    std::optional<QString> spender;             //!< "spender", optional
    std::optional<QString> desc;                //!< "description", optional
    std::optional<QString> desc_cn;             //!< "description_cn", optional
    std::optional<QString> note;                //!< "note", optional
    std::optional<QString> source;              //!< "source", optional
    std::optional<QString> confirmation_status; //!< "confirmation_status", optional
    std::optional<QString> reconciled_with;     //!< "reconciled_with", optional
    std::optional<std::int64_t> items_count;    //!< "items_count", optional
    std::optional<std::int64_t> account_id;     //!< "account_id", optional
    std::optional<QString> direction;           //!< "direction", optional
    std::optional<QString> owner;               //!< "owner", optional
    std::optional<double> split_ratio;          //!< "split_ratio", optional
    std::optional<double> amount_cny;           //!< "amount_cny", optional

    static auto jsonFields()
    {
        using T = Transaction;
        return std::tuple{json::field("id", &T::id),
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
                          json::field("amount_cny", &T::amount_cny)};
    }
    bool operator==(const Transaction&) const = default;
    friend std::size_t qHash(const Transaction& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

// ---- TimeEntry -----------------------------------------------------------------------------

//! One segment of a day in the time log.
struct TimeEntry {
    std::int64_t id = 0;                     //!< "id", required
    QString date;                            //!< "date", required: yyyy-MM-dd
    QString start_time;                      //!< "start_time", required: clock time
    std::optional<QString> end_time;         //!< "end_time", optional
    std::optional<double> duration_min;      //!< "duration_min", optional
    QString activity;                        //!< "activity", required
    std::optional<std::int64_t> category_id; //!< "category_id", optional
    QString source;                          //!< "source", required
    std::int64_t confirmed = 0;              //!< "confirmed", required
    std::optional<QString> raw_note;         //!< "raw_note", optional
    std::optional<QString> rest_quality;     //!< "rest_quality", optional
    std::optional<QString> place;            //!< "place", optional

    static auto jsonFields()
    {
        using T = TimeEntry;
        return std::tuple{json::field("id", &T::id),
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
                          json::field("place", &T::place)};
    }
    bool operator==(const TimeEntry&) const = default;
    friend std::size_t qHash(const TimeEntry& v, std::size_t seed = 0) noexcept { return hashRecord(v, seed); }
};

} // namespace kovalt
